#include <gtest/gtest.h>
#include <QFile>
#include <termios.h>

#include "comms/roomcharge.h"
#include "platform/activity.h"
#include "platform/serialport.h"
#include "tests/support/pty.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/tillrecords.h"

using namespace comms;
using testsupport::waitFor;

namespace {

QByteArray framed(const QByteArray& body, bool etx = true) {
    QByteArray f = char(room::STX) + body;
    if (etx) f += char(room::ETX);
    f += '\0';
    f[f.size() - 1] = char(room::CheckByte(f));
    return f;
}

QByteArray guest(const char* name, const char* account, const char* amount) {
    QByteArray g = QByteArray(name).leftJustified(16, ' ');
    g += QByteArray(9, ' ');
    g += QByteArray(account).leftJustified(6, ' ');
    g += QByteArray(6, ' ');
    g += QByteArray(amount).rightJustified(10, ' ');
    return g;
}

QByteArray tillRecord(uint16_t id) {
    QByteArray t(int(tillstore::TillStruct::Size), '\0');
    t[0] = char(id);
    return t;
}

struct Reply {
    QByteArray till, message;
    int count;
};

class RoomLink : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SerialPort::setComDeviceMap([this](int) { return pty.slaveName(); });
        platform::takeUnsunkActivity();
    }
    void TearDown() override { platform::SerialPort::setComDeviceMap(nullptr); }
    std::unique_ptr<MessageStateMachine> open() {
        auto link = std::make_unique<MessageStateMachine>(nullptr, 3, 7, 500);
        link->OnReply = [this](const QByteArray& till, const tillstore::SRMStruct&, const QByteArray& m, int n) {
            replies.push_back({till, m, n});
        };
        return link;
    }
    QByteArray read(int n, int ms = testsupport::WaitLimitMs) { return pty.readExactly(n, ms); }
    bool journalHas(const QString& line) {
        for (const QString& l : platform::takeUnsunkActivity()) {
            seen << l;
        }
        return seen.contains(line);
    }
    testsupport::TempProgramFolder home;
    testsupport::PtyPair pty;
    std::vector<Reply> replies;
    QStringList seen;
};

// A look-up for room 12 goes out as the inquiry frame; the hotel system's
// ACK and its guest list of three give the till both member lists.
TEST_F(RoomLink, RoomLookUpGivesTheTillTheGuestsAsMembers) {
    auto link = open();
    ASSERT_TRUE(link->portOpen());
    link->QueueMessage(tillRecord(7), {}, 1, 12);
    EXPECT_EQ(read(20), framed("001" "00" "12    " "000012"));
    QByteArray reply = QByteArray("0012") + "0" + "12    " + "3" + guest("SMITH J", "", "1250") +
                       guest("SMITH A", "", "0") + guest("SMITH K", "", "-300");
    // The reply right behind the ACK, in the same chunk.
    pty.write(QByteArray(1, char(room::ACK)) + framed(reply));
    EXPECT_EQ(read(1), QByteArray(1, char(room::ACK)));
    ASSERT_TRUE(waitFor([&] { return replies.size() == 2; }));
    // Kind 1: the list with price levels first.
    EXPECT_EQ(replies[0].message.left(5), QByteArray("\x00\x55\x55" "a\x02", 5));
    EXPECT_EQ(replies[1].message.left(5), QByteArray("\x00\x55\x55" "a\x01", 5));
    for (const Reply& r : replies) {
        ASSERT_EQ(r.count, 3);
        ASSERT_EQ(r.message.size(), 5 + 3 * 28);
        EXPECT_EQ(uint8_t(r.till[0]), 7);
        for (int i = 0; i < 3; ++i) {
            const uint8_t* e = reinterpret_cast<const uint8_t*>(r.message.constData()) + 5 + 28 * i;
            EXPECT_EQ(uint32_t(e[0] | e[1] << 8 | e[2] << 16 | uint32_t(e[3]) << 24), uint32_t(120 + i));
        }
    }
    EXPECT_EQ(replies[0].message.mid(5 + 4, 7), QByteArray("SMITH J"));
    EXPECT_EQ(link->state(), MessageStateMachine::Idle);
}

// No acknowledgement: the frame goes three times, 3 s apart, then is given up.
TEST_F(RoomLink, UnacknowledgedFrameIsSentThreeTimesThenGivenUp) {
    auto link = open();
    // Started before the first send: each send is at least 3 s after the
    // one before, so the n-th arrives no sooner than (n - 1) * 3 s on it.
    QElapsedTimer clock;
    clock.start();
    link->QueueMessage(tillRecord(7), {}, 0, 12);
    const QByteArray frame = framed("001" "00" "12    " "000012");
    EXPECT_EQ(read(20), frame);
    EXPECT_EQ(read(20, testsupport::WaitLimitAfter(comms::room::ResendMs)), frame);
    EXPECT_GE(clock.elapsed(), comms::room::ResendMs);
    EXPECT_EQ(read(20, testsupport::WaitLimitAfter(comms::room::ResendMs)), frame);
    EXPECT_GE(clock.elapsed(), 2 * comms::room::ResendMs);
    EXPECT_TRUE(waitFor([&] { return journalHas("Room Interface: Error waiting for Hi Ack from Msg Type0"); },
                        testsupport::WaitLimitAfter(comms::room::ResendMs)));
    // Nothing more of it: the next message's frame is the next on the line.
    link->QueueMessage(tillRecord(7), {}, 0, 13);
    EXPECT_EQ(read(20), framed("002" "00" "13    " "000013"));
}

// A frame whose check is wrong is answered NAK and the outstanding frame
// is sent again as one of its tries; a bad length is refused the same way.
TEST_F(RoomLink, BadFramesAreAnsweredNak) {
    auto link = open();
    link->QueueMessage(tillRecord(7), {}, 1, 12);
    const QByteArray frame = read(20);
    pty.write(QByteArray(1, char(room::ACK)));
    ASSERT_TRUE(waitFor([&] { return link->state() == MessageStateMachine::Idle; }));
    QByteArray bad = framed(QByteArray("0023") + "0" + "12    " + "0");
    bad[bad.size() - 1] = char(bad[bad.size() - 1] ^ 0x55);
    pty.write(bad);
    EXPECT_EQ(read(1), QByteArray(1, char(room::NAK)));
    EXPECT_TRUE(replies.empty());
    // An ACK with the start of a bad reply behind it, while the next frame
    // has just gone out: the reply is assembled, refused with NAK, and the
    // outstanding frame is sent again as one of its tries.
    link->QueueMessage(tillRecord(7), {}, 1, 13);
    link->QueueMessage(tillRecord(7), {}, 1, 14);
    read(20);
    pty.write(QByteArray(1, char(room::ACK)) + bad.left(5));
    const QByteArray second = read(20);
    EXPECT_EQ(second.mid(6, 2), QByteArray("14"));
    pty.write(bad.mid(5));
    EXPECT_EQ(read(21), QByteArray(1, char(room::NAK)) + second);
    EXPECT_EQ(link->state(), MessageStateMachine::AwaitAck);
}

// The hotel system's error report reaches the journal with its text.
TEST_F(RoomLink, ErrorReportIsJournalled) {
    auto link = open();
    link->QueueMessage(tillRecord(7), {}, 1, 12);
    read(20);
    pty.write(QByteArray(1, char(room::ACK)));
    ASSERT_TRUE(waitFor([&] { return link->state() == MessageStateMachine::Idle; }));
    pty.write(framed("0054P4", false));
    EXPECT_EQ(read(1), QByteArray(1, char(room::ACK)));
    EXPECT_TRUE(waitFor([&] { return journalHas("Room Interface:    Error: Vacant room number received"); }));
    EXPECT_TRUE(journalHas("Room Interface:   SeqNum: 005"));
    EXPECT_TRUE(journalHas("Room Interface:   Funct: P"));
}

// A posting waits in the queue file until it is acknowledged: a link made
// after a restart sends it again, and the ACK takes it off the file.
TEST_F(RoomLink, UnacknowledgedPostingSurvivesARestart) {
    const QByteArray posting = room::PostingFrame(1, 1012, 500, 7, -250);
    {
        auto link = open();
        link->QueuePosting(tillRecord(7), {}, -250, 1012);
        EXPECT_EQ(read(147), posting);
        EXPECT_EQ(link->keptPostings(), 1);
    }
    auto again = open();
    EXPECT_EQ(again->keptPostings(), 1);
    EXPECT_EQ(read(147), posting);
    pty.write(QByteArray(1, char(room::ACK)));
    ASSERT_TRUE(waitFor([&] { return again->keptPostings() == 0; }));
    QFile file(MessageStateMachine::PostingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().trimmed().isEmpty());
}

TEST_F(RoomLink, SequenceRunsFrom001AndWrapsAfter998) {
    auto link = open();
    for (int i = 1; i <= 1000; ++i) {
        link->QueueMessage(tillRecord(7), {}, 1, 12);
        const QByteArray f = read(20);
        const QByteArray expected = i < 999 ? QByteArray::number(i).rightJustified(3, '0')
                                            : QByteArray::number(i % 999).rightJustified(3, '0');
        ASSERT_EQ(f.mid(1, 3), expected) << i;
        pty.write(QByteArray(1, char(room::ACK)));
        ASSERT_TRUE(waitFor([&] { return link->state() == MessageStateMachine::Idle; })) << i;
    }
}

} // namespace

// The link opens its line at the rate its baud index names, the slow rates
// of the hotel systems included, and talks at it.
TEST_F(RoomLink, LinkRunsAtTheRateOfItsBaudIndex) {
    struct Case {
        int index;
        speed_t speed;
    };
    for (Case c : {Case{0, B1200}, Case{1, B2400}, Case{2, B4800}, Case{3, B9600}, Case{5, B9600}, Case{6, B9600},
                   Case{4, B19200}, Case{7, B115200}}) {
        SCOPED_TRACE(c.index);
        auto link = std::make_unique<MessageStateMachine>(nullptr, 3, c.index, 500);
        ASSERT_TRUE(link->portOpen());
        termios t{};
        ASSERT_EQ(tcgetattr(pty.slaveFd(), &t), 0);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        link->QueueMessage(tillRecord(7), {}, 1, 12);
        EXPECT_EQ(read(20), framed("001" "00" "12    " "000012"));
        link.reset();
        pty.readAvailable();
    }
}
