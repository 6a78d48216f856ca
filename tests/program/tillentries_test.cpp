#include <gtest/gtest.h>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/bytes.h"
#include "tests/program/tillrun.h"
#include "tests/program/databaserows.h"
#include "tests/support/hex.h"
#include "tillstore/tilltexts.h"

using namespace programtest;
using testsupport::hex;

namespace {

constexpr uint16_t Till = 9;

class ProgramTillEntries : public TillInterfaceRun {
protected:
    // 'H', the entry kind, the amount text in its 32-byte field, the clerk.
    static QByteArray tipOrTakings(uint16_t kind, const QByteArray& amount, uint32_t clerk) {
        QByteArray m(39, '\0');
        platform::ByteView v(m);
        v.setU8(0, 'H');
        v.setU16(1, kind);
        m.replace(3, amount.size(), amount);
        v.setU32(35, clerk);
        return m;
    }
    // Rows of the local database once the program has ended.
    QList<QStringList> rows(const QString& sql) {
        return testsupport::DatabaseRows(home->file("Corvix32DB/CorvixDB.db"), sql);
    }
    // What the till got besides the 'Q' that acknowledged its message (sent
    // once, but on a lower priority than the answers, which may pass it).
    QList<QByteArray> answersTo(uint16_t tillId) const {
        QList<QByteArray> m = messagesTo(tillId);
        EXPECT_EQ(m.removeAll(hex("51")), 1);
        return m;
    }
    bool hasClerkFile() const { return !QDir(home->path()).entryList({"*.crs"}, QDir::Files).isEmpty(); }
};

} // namespace

// A cash tip is stored final as a cash tip, in cents truncated toward zero,
// and the till is asked for its takings.
TEST_F(ProgramTillEntries, CashTipIsStoredAndTheTakingsAreAskedFor) {
    start();
    sim->deviceUp(Till, 3);
    sim->message(Till, 3, tipOrTakings(0, "12.345", 7));
    ASSERT_TRUE(waitForMessages(Till, 2)) << stderrText();
    EXPECT_EQ(answersTo(Till), QList<QByteArray>{tillstore::InputPromptPayload(1, 7, QStringLiteral("Enter Takings?"))});
    stop();
    EXPECT_EQ(rows("select TipAmount, TipType, State, TillID, ClerkID, RefID, CardNumber from tblTips"),
              (QList<QStringList>{{"1234", "1", "1", "9", "7", "0", ""}}));
}

// Takings that are no number are refused on the till's display, and the
// clerk is not clocked off.
TEST_F(ProgramTillEntries, TakingsThatAreNoNumberAreRefusedOnTheDisplay) {
    start();
    sim->deviceUp(Till, 3);
    sim->message(Till, 3, tipOrTakings(1, "abc", 7));
    ASSERT_TRUE(waitForMessages(Till, 2)) << stderrText();
    EXPECT_EQ(answersTo(Till), QList<QByteArray>{hex("44 01") + "Invalid Takings Entered. Action "});
    stop();
    EXPECT_TRUE(rows("select * from tblTakings").isEmpty());
    EXPECT_FALSE(hasClerkFile());
}

// Takings that are a number are stored, the till shows "Successful" and a
// blank line, and the clerk is clocked off.
TEST_F(ProgramTillEntries, TakingsAreStoredAndTheClerkClockedOff) {
    start();
    sim->deviceUp(Till, 3);
    sim->message(Till, 3, tipOrTakings(1, "250.5", 4));
    ASSERT_TRUE(waitForMessages(Till, 3)) << stderrText();
    EXPECT_EQ(answersTo(Till), (QList<QByteArray>{hex("44 01") + QByteArray("Successful").leftJustified(32),
                                                  hex("44 01") + QByteArray(32, ' ')}));
    stop();
    EXPECT_EQ(rows("select TillID, ClerkID, Takings, SaleID from tblTakings"),
              (QList<QStringList>{{"9", "4", "25050", "0"}}));
    EXPECT_TRUE(hasClerkFile());
}

// A text from one of an ordinary till's own ports is acknowledged and
// journalled with its unprintable bytes escaped.
TEST_F(ProgramTillEntries, PortTextIsAcknowledgedAndJournalledEscaped) {
    start();
    sim->deviceUp(Till, 3);
    sim->message(Till, 3, hex("44 03") + "AB\x01");
    ASSERT_TRUE(waitForMessages(Till, 1)) << stderrText();
    EXPECT_EQ(messagesTo(Till), QList<QByteArray>{hex("51")});
    ASSERT_TRUE(testsupport::waitFor([&] { return auditJournal().contains("V, "); }));
    const QList<QByteArray> lines = auditJournal().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("H, 9, -1, ")) << lines[0].toStdString();
    EXPECT_EQ(lines[1].trimmed(), QByteArray(R"(V, 9, 3, "AB\01")"));
    stop();
}

// A request for the block of members 120 to 129 is answered with the price
// level notice and the members with their price levels, then plainly; the
// link takes eight entries a message, and unknown members come as "Unknown".
TEST_F(ProgramTillEntries, MemberBlockRequestIsAnsweredWithBothKindsOfEntries) {
    start();
    sim->deviceUp(Till, 3);
    // A power up (code version 6.01) gives the till its record.
    sim->message(Till, 3, hex("54 59 02 00 00 00 00 00 01 00 00"));
    ASSERT_TRUE(journalHas(home->path(), "power up Till 9 ")) << activityJournal().toStdString();
    sim->message(Till, 3, hex("44 0A") + "12*" + hex("00 00 00"));
    ASSERT_TRUE(waitForMessages(Till, 6)) << stderrText();
    const QList<QByteArray> m = messagesTo(Till);
    ASSERT_EQ(m.size(), 6);
    EXPECT_EQ(m[0], hex("51"));
    EXPECT_EQ(m[1].left(2), hex("70 4F"));
    EXPECT_EQ(m[1].size(), 4);
    const int counts[] = {8, 2, 8, 2};
    const char kinds[] = {2, 2, 1, 1};
    uint32_t expected[] = {120, 128, 120, 128};
    for (int i = 0; i < 4; ++i) {
        const QByteArray& r = m[2 + i];
        EXPECT_EQ(r.left(5), hex("00 55 55 61") + char(kinds[i])) << i;
        ASSERT_EQ(r.size(), 5 + 28 * counts[i]) << i;
        for (int e = 0; e < counts[i]; ++e) {
            QByteArray entry = r.mid(5 + 28 * e, 28);
            EXPECT_EQ(platform::ByteView(entry).u32(0), expected[i] + uint32_t(e)) << i << " " << e;
            EXPECT_EQ(entry.mid(4, 16), QByteArray("Unknown").leftJustified(16)) << i << " " << e;
        }
    }
    stop();
}
