/*
 * Hands hand-built till messages to ProcessTillMessage and checks what each one leaves behind:
 * replies in the fixture's queue, posted activity lines, journal text, till record fields and the
 * returned bool. A test usually adds a till, builds the bytes with msgOf, processes them and then
 * reads those results. The queue keeps its entries between calls, so a test that sends more than
 * one message clears it or looks at the newest entry. Services outside the dispatcher, here the
 * sale intake and the boot-log hook, are replaced by small recorders.
 */
#include <gtest/gtest.h>

#include "dispatch/families.h"
#include "dispatch/processor.h"
#include "dispatch/processstruct.h"
#include "services/programhooks.h"
#include "tests/dispatch/fixture.h"
#include "tests/support/waitfor.h"

using namespace dispatch;
using namespace tillstore;
using dispatchtest::bytes;

namespace {
// The length comes from the array and not from a terminator, because the messages contain zero
// bytes, as in a destination's high byte.
Process_Struct msgOf(uint32_t till, const QByteArray& b, int32_t port = 0, const QString& address = {}) {
    return Process_Struct(till, reinterpret_cast<const uint8_t*>(b.constData()), int(b.size()), port, 0, address);
}
} // namespace

class ProcessorTest : public dispatchtest::DispatchTest {};

TEST_F(ProcessorTest, AMessageForAnOfflineTillBouncesWithTheSenderInBytesOneAndTwo) {
    addTill(5);
    // The destination is in bytes 1 and 2, low byte first: 0x2C, 0x01 is 0x012C, till 300. On the
    // way out the same two bytes carry the sender, so 5 appears as 0x05, 0x00, while the type byte
    // and what follows stay as they were.
    Process_Struct m = msgOf(5, bytes({0x00, 0x2C, 0x01, 0x78, 1, 2, 3}));
    EXPECT_TRUE(ProcessTillMessage(m));
    ASSERT_EQ(queue.sent.size(), 1u);
    EXPECT_EQ(queue.sent[0].bytes, bytes({0x00, 0x05, 0x00, 0x78, 1, 2, 3}));
    EXPECT_EQ(queue.sent[0].endpoint.TillID, 5);
    EXPECT_EQ(queue.sent[0].priority, 2);
    EXPECT_EQ(queue.sent[0].kind, 18);
    EXPECT_TRUE(lines().contains(QStringLiteral("Bounce Msg, till not online # 300, Send back to 5")));

    // Online now: forwarded to it.
    online(300, 3);
    queue.sent.clear();
    Process_Struct again = msgOf(5, bytes({0x00, 0x2C, 0x01, 0x78}));
    ProcessTillMessage(again);
    ASSERT_EQ(queue.sent.size(), 1u);
    EXPECT_EQ(queue.sent[0].endpoint.TillID, 300);
    EXPECT_EQ(queue.sent[0].endpoint.Port, 3);
    EXPECT_EQ(queue.sent[0].bytes, bytes({0x00, 0x05, 0x00, 0x78}));
    EXPECT_TRUE(lines().contains(QStringLiteral("Sent Msg to Destination 300")));
}

TEST_F(ProcessorTest, TableMessagesStayHereInFileMode) {
    // The destination bytes name till 255, which is not online here either, yet a message of type
    // 'n' is neither bounced nor forwarded.
    Process_Struct m = msgOf(5, bytes({0x00, 0xFF, 0x00, 'n', 1}));
    EXPECT_TRUE(ProcessTillMessage(m));
    EXPECT_TRUE(queue.sent.empty());
}

TEST_F(ProcessorTest, ModuleAnnouncements) {
    // The version is read low byte first and shown in hundredths: 123, 0 becomes v1.23. An address
    // turns ICM into ECM, a last byte of 1 suppresses the answer but not the line, and a till
    // number other than 0 makes the announcement unexpected.
    struct Case {
        uint32_t till;
        int d3;
        QString address;
        bool answered;
        QString line;
    } cases[] = {
        {0, 0, {}, true, QStringLiteral("online, ICM Kelvonet v1.23")},
        {0, 0, QStringLiteral("127.0.0.5"), true, QStringLiteral("online, ECM Kelvonet v1.23")},
        {0, 1, {}, false, QStringLiteral("online, ICM Kelvonet v1.23")},
        {7, 0, {}, false, QStringLiteral("Unexpected Msg, Msg Type 9, Length 4, Till 7")},
    };
    for (const Case& c : cases) {
        queue.sent.clear();
        // Reading the lines also discards them, so a line left by the previous case cannot satisfy
        // this one.
        lines();
        Process_Struct m = msgOf(c.till, bytes({0x09, 123, 0, c.d3}), 4, c.address);
        EXPECT_TRUE(ProcessTillMessage(m));
        EXPECT_EQ(lines().contains(c.line), true) << c.line.toStdString();
        ASSERT_EQ(queue.sent.size(), c.answered ? 1u : 0u);
        if (c.answered) {
            EXPECT_EQ(queue.sent[0].bytes, bytes({0x0A, 0x01}));
            // The answer has to return to the port and address the announcement came from, since
            // till 0 does not identify the module.
            EXPECT_EQ(queue.sent[0].endpoint.Port, 4);
            EXPECT_EQ(queue.sent[0].endpoint.Socket.Address, c.address);
        }
    }
}

TEST_F(ProcessorTest, QuietTypes) {
    // 'y' is accepted silently; a power up of till 0 has no record and no line.
    for (const QByteArray& b : {bytes({'y', 1}), bytes({'T', 100, 2, 0, 0, 0, 0, 0, 1})}) {
        Process_Struct m = msgOf(0, b);
        EXPECT_TRUE(ProcessTillMessage(m));
    }
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_TRUE(queue.sent.empty());
}

TEST_F(ProcessorTest, KeypadChangeIsJournalledOnlyWhenItsReplyWasQueued) {
    addTill(5);
    // The same message object is processed twice, so the refused attempt must leave it fit for
    // another try.
    Process_Struct m = msgOf(5, bytes({'E', 3}));
    queue.refuse = true;
    EXPECT_FALSE(ProcessTillMessage(m));
    EXPECT_TRUE(journal().isEmpty());
    queue.refuse = false;
    EXPECT_TRUE(ProcessTillMessage(m));
    EXPECT_EQ(journal(), "KP, 5, 3\r\n");  // a text file: each line ends CR LF
    EXPECT_EQ(queue.sent.back().bytes, bytes({'Q'}));
}

TEST_F(ProcessorTest, AJournalledFunctionIsAnsweredQAndWritten) {
    addTill(5);
    // The function number is low byte first: 0x99, 0xFC is 0xFC99, the 64665 of the K line. The
    // remaining bytes are its text.
    Process_Struct m = msgOf(5, bytes({'F', 0x99, 0xFC, 'A', 'B', 'C'}));
    EXPECT_TRUE(ProcessTillMessage(m));
    ASSERT_EQ(queue.sent.size(), 1u);
    EXPECT_EQ(queue.sent[0].bytes, bytes({0x51}));
    const QStringList j = QString::fromLatin1(journal()).split("\r\n");  // a text file
    ASSERT_GE(j.size(), 2);
    EXPECT_TRUE(j[0].startsWith("H, 5, -1, "));
    EXPECT_EQ(j[1], "K, 64665, \"ABC\"");
}

TEST_F(ProcessorTest, PowerUpAndColdBoot) {
    // This view reads the stored record, so the later checks through it see what the handlers
    // wrote.
    const TillStruct t = addTill(5);
    t.setName(QStringLiteral("Bar"));
    t.ClearUpdateFlags();
    t.setUpdate(ukTax, 3);
    t.setLastSaleNumber(40);
    // The version is 0x64, 0x02, low byte first: 0x0264, or 612.
    Process_Struct power = msgOf(5, bytes({'T', 0x64, 0x02, 0, 0, 0, 0, 0, 1}));
    ProcessTillMessage(power);
    EXPECT_EQ(t.update(ukTax), 1) << "being sent when the till restarted: pending again";
    EXPECT_EQ(t.update(ukLevy), 0);
    EXPECT_TRUE(lines().contains(QStringLiteral("power up Bar (v%1)").arg(FormatCodeVersion(612, 0))));

    Process_Struct cold = msgOf(5, bytes({'U', 0x64, 0x02, 0, 0, 0, 0, 0, 1}));
    ProcessTillMessage(cold);
    EXPECT_EQ(t.update(ukLevy), 1) << "a cold boot resends everything";
    EXPECT_EQ(t.lastSaleNumber(), 0);
    EXPECT_TRUE(lines().contains(QStringLiteral("cold boot Bar (v%1)").arg(FormatCodeVersion(612, 0))));
}

TEST_F(ProcessorTest, KitchenItemCountTruncatesTowardZero) {
    // The count is written into the message itself, over bytes 3 and 4. The 9s placed there show
    // that a count of 0 is really stored and not merely left over.
    Process_Struct m = msgOf(5, bytes({'~', 0, 0, 9, 9, 0, 0}));
    EXPECT_TRUE(ProcessTillMessage(m));
    EXPECT_EQ(m.u16(3), 0);
    Process_Struct two = msgOf(5, QByteArray(24, '\x01').prepend('~'));
    ProcessTillMessage(two);
    EXPECT_EQ(two.u16(3), 2);
}

TEST_F(ProcessorTest, FamiliesThatAreNotThereAnswerUnexpectedAndSaySo) {
    addTill(5);
    Process_Struct sale = msgOf(5, bytes({'S', 1, 0, 2, 0, 0}));
    // The result is still true with no intake registered; the missing acknowledgement and the
    // reminder flag on the till's record are what show the sale was not taken.
    EXPECT_TRUE(ProcessTillMessage(sale));
    const QStringList l = lines();
    EXPECT_TRUE(l.contains(QStringLiteral("Unexpected Msg, Msg Type 83, Length 6, Till 5")));
    EXPECT_TRUE(l.contains(QStringLiteral("No sales intake handler for Msg Type 83, Till 5")));
    EXPECT_TRUE(queue.sent.empty()) << "an untaken sale is never acknowledged";
    EXPECT_EQ(till(5).update(ukDelayedSaleReminder), 1);
}

TEST_F(ProcessorTest, ASaleGoesToTheRegisteredIntake) {
    struct Intake : SaleIntake {
        bool HandleTillSaleMessage(const Process_Struct& msg, const TillContext& t, int) override {
            seen.push_back(t.Name);
            return ok;
        }
        QStringList seen;
        bool ok = true;
    } intake;
    RegisterSaleIntake(&intake);
    addTill(5).setName(QStringLiteral("Bar"));
    Process_Struct sale = msgOf(5, bytes({'S', 1, 0, 2, 0, 0}));
    EXPECT_TRUE(ProcessTillMessage(sale));
    // The intake's own result becomes the result of ProcessTillMessage, so a failed sale is
    // reported to the caller.
    intake.ok = false;
    EXPECT_FALSE(ProcessTillMessage(sale));
    EXPECT_EQ(intake.seen, (QStringList{QStringLiteral("Bar"), QStringLiteral("Bar")}));
    // The registration holds a pointer to a local object, so it must be withdrawn before the test
    // returns.
    RegisterSaleIntake(nullptr);
}

// Each cold boot leaves a boot-log row whose reset type says where the reset
// came from: 0 for the till's own (cold boot with reset), 1 for the back
// office's (cold boot with record reload).
TEST_F(ProcessorTest, ColdBootsWriteBootLogRowsWithTheirResetType) {
    std::vector<std::pair<uint16_t, int32_t>> rows;
    services::Hooks().insertBootLog = [&](const TillStruct* till, int32_t type) {
        rows.emplace_back(till ? till->tillId() : 0, type);
        return true;
    };
    addTill(5);
    const struct {
        int type;
        int32_t resetType;
    } cases[] = {{'U', 0}, {0xC0, 1}};
    for (const auto& c : cases) {
        rows.clear();
        Process_Struct m = msgOf(5, bytes({c.type, 0x64, 0x02, 0, 0, 0, 0, 0, 1, 7, 0}));
        ProcessTillMessage(m);
        // The row may arrive after ProcessTillMessage has returned, so the test waits for it
        // before counting.
        EXPECT_TRUE(testsupport::waitFor([&] { return !rows.empty(); })) << c.type;
        ASSERT_EQ(rows.size(), 1u) << c.type;
        EXPECT_EQ(rows[0], std::make_pair(uint16_t(5), c.resetType)) << c.type;
    }
    services::Hooks().insertBootLog = nullptr;
}
