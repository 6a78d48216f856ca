// The SQL update job on a back office of either engine: what each update
// type sends to the till, the rows it queues and how it closes its row.

#include <gtest/gtest.h>

#include "backoffice/sqlupdatethread.h"
#include "tests/backoffice/fixture.h"
#include "tests/support/hex.h"
#include "tests/support/waitfor.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"

// The bytes as the protocol tables print them.
static std::string hx(const QByteArray& b) { return b.toHex(' ').toUpper().toStdString(); }

namespace backofficetest {
namespace {

class Job : public JobTest {};

bool has(const QStringList& lines, const QString& text) { return lines.contains(text); }

TEST_P(Job, TillOneIsClosedAsPassedWithNothingSentAndUnknownTypesWarnBelowAThousand) {
    run(12, QStringLiteral("0"), 1);
    EXPECT_TRUE(queue.messages.empty());
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("UpdateClose(55,1)")});
    EXPECT_EQ(updateRequests, 1);

    run(33);
    EXPECT_TRUE(has(takeLines(), QStringLiteral("Warning: Unknown update type 33")));
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("UpdateClose(55,1)")});
    run(1000);
    for (const QString& l : takeLines()) EXPECT_FALSE(l.startsWith(QStringLiteral("Warning"))) << l.toStdString();
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("UpdateClose(55,1)")});
    EXPECT_TRUE(queue.messages.empty());
}

TEST_P(Job, CardSettingsReloadForTillOneToo) {
    run(27, QString(), 1);
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("UpdateClose(55,1)")});
}

TEST_P(Job, CardSettingsTakeTheFiveOptionsAsNumbersWithZeroForMissingOrText) {
    Exec(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (146, '2', 'Card type')"));
    Exec(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (147, ' 3 ', 'Authorisation')"));
    Exec(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (148, 'x', 'Expiry')"));
    Exec(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (172, '45', 'Approval delay')"));
    auto& ss = tillstore::SystemSettings();
    ss.setCardTipsChoice(9);
    ss.setCardExpiryChoice(9);
    run(27, QString(), 7);
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("UpdateClose(55,1)")});
    EXPECT_TRUE(queue.messages.empty());
    EXPECT_EQ(ss.cardTypeChoice(), 2);
    EXPECT_EQ(ss.cardAuthorisationChoice(), 3);
    EXPECT_EQ(ss.cardExpiryChoice(), 0) << "not a number";
    EXPECT_EQ(ss.cardTipsChoice(), 0) << "no option 119";
    EXPECT_EQ(ss.cardApprovalDelay(), 45);
}

TEST_P(Job, HandheldStartGivesTheLocationListWithTheClerksRowOrTheLocationMessages) {
    int lists = 0;
    backoffice::InstallUpdateJobServices(
        {[&](const tillstore::SRMStruct&) { ++lists; }, {}, {}, {}, {}, [this] { ++updateRequests; }});
    addLocation(1);
    addTill(7, 16, 1);
    run(18, QString(), 7, 16);
    EXPECT_EQ(lists, 1);
    EXPECT_TRUE(queue.messages.empty());
    EXPECT_EQ(takeCalls(), QStringList({QStringLiteral("SetTillUpdate2(7,25,,0)"), QStringLiteral("UpdateClose(55,1)")}));
    run(5, QString(), 7, 16);
    EXPECT_EQ(lists, 2);
    ASSERT_FALSE(queue.messages.empty()) << takeLines().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(hx(queue.messages.back().payload), "4A");
    for (const QString& c : takeCalls()) EXPECT_FALSE(c.startsWith(QStringLiteral("SetTillUpdate2"))) << c.toStdString();
}

TEST_P(Job, DownloadCompletedReachesTheDisplayAfterTheRowsOfThePLUReset) {
    addLocation(1);
    addTill(7, 1, 1);
    storeTill(7);
    // The rows as the back office hands them out: in ID order, each row
    // queued behind those already waiting.
    QList<int> waiting{29}, ran;
    size_t messagesBeforeCompleted = 0;
    while (!waiting.isEmpty()) {
        const int type = waiting.takeFirst();
        ran << type;
        run(type, QString(), 7, 1, 600, 1);
        if (type == 32) messagesBeforeCompleted = queue.messages.size();
        for (const QString& c : takeCalls())
            if (c.startsWith(QStringLiteral("SetTillUpdate2(7,"))) waiting << c.section(QLatin1Char(','), 1, 1).toInt();
        ASSERT_LT(ran.size(), 40) << "the chain ends";
    }
    takeLines();
    for (int t : {21, 24, 10, 25, 5}) EXPECT_TRUE(ran.contains(t)) << t;
    EXPECT_EQ(ran.last(), 32);
    for (int t : {24, 10, 25, 5}) EXPECT_LT(ran.indexOf(t), ran.indexOf(32)) << t;
    ASSERT_FALSE(queue.localTexts.empty());
    EXPECT_EQ(queue.localTexts.back().text, QStringLiteral("Download        Completed").leftJustified(32));
    EXPECT_EQ(queue.messages.size(), messagesBeforeCompleted) << "nothing sent behind the display line";
}

TEST_P(Job, SorrelInRomGetsNoUpdateUnlessAvailableMemoryIsNotAboveTotal) {
    addLocation(1);
    addTill(5, 12, 1, 100, 100);
    run(22, QString(), 5, 12);
    EXPECT_EQ(queue.messages.size(), 1u) << "equal memory words: not in ROM, the time goes";
    takeCalls();
    takeLines();
    queue.messages.clear();
    Exec(QStringLiteral("update tblTill set MemoryAvailable = 101 where LogicalID = 5"));
    run(9, QStringLiteral("1"), 5, 12);
    EXPECT_TRUE(queue.messages.empty());
    EXPECT_TRUE(has(takeLines(), QStringLiteral("Sorrel running in ROM, no update, Till:5, Type: #9-Stock")));
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("UpdateClose(55,1)")});
}

TEST_P(Job, FollowUpRowsByTerminalType) {
    struct Case {
        int type;
        uint16_t terminal;
        QStringList calls;
    } cases[] = {
        {21, 13, {QStringLiteral("UpdateClose(55,1)")}},
        {21, 11, {QStringLiteral("SetTillUpdate2(7,5,,0)"), QStringLiteral("UpdateClose(55,1)")}},
        {28, 1, {QStringLiteral("SetTillUpdate2(7,6,,0)"), QStringLiteral("UpdateClose(55,1)")}},
        {18, 13, {QStringLiteral("SetTillUpdate2(7,8,,0)"), QStringLiteral("UpdateClose(55,1)")}},
        {18, 15,
         {QStringLiteral("SetTillUpdate2(7,21,,0)"), QStringLiteral("SetTillUpdate2(7,2,,0)"),
          QStringLiteral("SetTillUpdate2(7,3,,0)"), QStringLiteral("SetTillUpdate2(7,7,,0)"),
          QStringLiteral("SetTillUpdate2(7,8,,0)"), QStringLiteral("UpdateClose(55,1)")}},
        {30, 1, {QStringLiteral("SetTillUpdate2(7,31,,0)"), QStringLiteral("UpdateClose(55,1)")}},
    };
    for (const Case& c : cases) {
        run(c.type, QString(), 7, c.terminal);
        EXPECT_EQ(takeCalls(), c.calls) << c.type << " for terminal " << c.terminal;
        EXPECT_TRUE(queue.messages.empty());
    }
    // A full update with the download display: the rows of a full update,
    // the display line, then the chain's next row behind them.
    run(29, QString(), 7, 1, 600, 1);
    EXPECT_EQ(takeCalls(), QStringList({QStringLiteral("SetTillUpdate2(7,21,,100)"), QStringLiteral("SetTillUpdate2(7,2,,100)"),
                                        QStringLiteral("SetTillUpdate2(7,3,,100)"), QStringLiteral("SetTillUpdate2(7,6,,100)"),
                                        QStringLiteral("SetTillUpdate2(7,7,,100)"), QStringLiteral("SetTillUpdate2(7,8,,100)"),
                                        QStringLiteral("UpdateClose(55,1)"), QStringLiteral("SetTillUpdate2(7,30,,100)")}));
    ASSERT_EQ(queue.localTexts.size(), 1u);
    EXPECT_EQ(queue.localTexts[0].text, QStringLiteral(" Downloading...                 "));
}

TEST_P(Job, PriceLevelChangeCarriesTheLevelAsFirstTagAndNoLevelClosesAtOnce) {
    run(13, QStringLiteral("3"), 7, 1, 600, 0, 55, QStringLiteral("1,3,5"));
    ASSERT_EQ(queue.messages.size(), 2u);
    EXPECT_EQ(hx(queue.messages[0].payload), "4C 02");
    EXPECT_EQ(queue.messages[0].tag1, 3);
    EXPECT_EQ(queue.messages[0].tag2, 55);
    EXPECT_EQ(queue.messages[0].kind, 13);
    EXPECT_EQ(hx(queue.messages[1].payload), "4A");
    EXPECT_EQ(queue.messages[1].tag1, 0);
    EXPECT_EQ(queue.messages[1].priority, 2);
    EXPECT_TRUE(takeCalls().isEmpty()) << "the 'J' confirmation closes the row";
    queue.messages.clear();
    // The location's price-level list read up to its first bad field: none
    // read gives levels 1 to 4, where level 3 is the third slot.
    struct Levels {
        const char* list;
        const char* message;
    } levels[] = {{"11,x", "4C 03"}, {"", "4C 03"}, {"x,1", "4C 03"}, {"3,x,5", "4C 01"}, {"2,3,99", "4C 02"}};
    for (const Levels& l : levels) {
        run(13, QStringLiteral("3"), 7, 1, 600, 0, 55, QString::fromLatin1(l.list));
        ASSERT_EQ(queue.messages.size(), 2u) << l.list;
        EXPECT_EQ(hx(queue.messages[0].payload), l.message) << l.list;
        EXPECT_EQ(queue.messages[0].tag1, 3) << l.list;
        queue.messages.clear();
    }
    for (const QString& list : {QString(), QStringLiteral("x"), QStringLiteral("11,x")}) {
        run(13, list);
        ASSERT_EQ(queue.messages.size(), 1u) << list.toStdString();
        EXPECT_EQ(hx(queue.messages[0].payload), "4C 01");
        EXPECT_EQ(queue.messages[0].tag1, 0);
        EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("UpdateClose(55,1)")});
        queue.messages.clear();
    }
}

TEST_P(Job, CodeUpgradeAndRamResetRequests) {
    run(1, QString(), 7, 1, 600, 0);
    ASSERT_EQ(queue.messages.size(), 1u);
    EXPECT_EQ(hx(queue.messages[0].payload), "21 00 00 A5 A5");
    EXPECT_EQ(queue.messages[0].tag1, 10000);
    EXPECT_EQ(queue.messages[0].tag2, 55);
    EXPECT_EQ(queue.messages[0].priority, 1);
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("TillInformationSet(7,0,,,,,,)")}) << "the row waits for the upload";
    queue.messages.clear();

    // Refused by the link: no upload can follow, the row closes as failed.
    queue.answer = false;
    run(1);
    EXPECT_EQ(takeCalls(), QStringList({QStringLiteral("TillInformationSet(7,0,,,,,,)"), QStringLiteral("UpdateClose(55,0)")}));
    // A refused RAM reset records no version "0".
    run(14);
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("UpdateClose(55,1)")});
    queue.answer = true;
    queue.messages.clear();

    noRamUpdates = true;
    run(14);
    EXPECT_TRUE(queue.messages.empty());
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("UpdateClose(55,1)")});
    EXPECT_TRUE(has(takeLines(), QStringLiteral("No RAM Reset Msg, No RAM Updates is active")));
    run(1);
    EXPECT_TRUE(queue.messages.empty());
    EXPECT_TRUE(has(takeLines(), QStringLiteral("ERROR: No Code upgrade to 7, allow RAM code upgrades is disabled")));
    EXPECT_EQ(takeCalls(), QStringList({QStringLiteral("TillInformationSet(7,0,,,,,,)"), QStringLiteral("UpdateClose(55,0)")}));
}

TEST_P(Job, ResetPLUsUnderNoTillResetsSendsNothingAndStillQueuesTheFollowUps) {
    noTillResets = true;
    run(21);
    EXPECT_TRUE(queue.messages.empty());
    EXPECT_EQ(takeCalls(), QStringList({QStringLiteral("SetTillUpdate2(7,24,,0)"), QStringLiteral("SetTillUpdate2(7,10,,0)"),
                                        QStringLiteral("SetTillUpdate2(7,25,,0)"), QStringLiteral("SetTillUpdate2(7,5,,0)"),
                                        QStringLiteral("UpdateClose(55,1)")}));
    noTillResets = false;
    run(21, QString(), 7, 1, 600, 0, 55, QStringLiteral("2,4"));
    ASSERT_EQ(queue.messages.size(), 1u);
    EXPECT_EQ(hx(queue.messages[0].payload), "7A A5 A5 02");
    EXPECT_EQ(queue.messages[0].kind, 18);
    EXPECT_EQ(queue.messages[0].tag1, 1);
    EXPECT_EQ(queue.messages[0].tag2, 0);
}

TEST_P(Job, DisplayTextAndPrinterText) {
    run(37, QStringLiteral("Hello"));
    ASSERT_EQ(queue.localTexts.size(), 1u);
    EXPECT_EQ(queue.localTexts[0].text, QStringLiteral("Hello").leftJustified(32));
    EXPECT_EQ(queue.localTexts[0].deviceType, 0);
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("UpdateClose(55,1)")});
    queue.localTexts.clear();

    run(26, QStringLiteral("2Kitchen note"));
    ASSERT_EQ(queue.localTexts.size(), 1u);
    EXPECT_EQ(queue.localTexts[0].subCode, 3) << "printer 2 is local port 3";
    EXPECT_EQ(queue.localTexts[0].text, QStringLiteral("Kitchen note"));
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("UpdateClose(55,1)")});
    queue.localTexts.clear();
    // Not a printer number: refused with a line, closed as failed.
    run(26, QStringLiteral("xKitchen"));
    EXPECT_TRUE(queue.localTexts.empty());
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("UpdateClose(55,0)")});
}

// The snoop switch reads the list's last field whole: a final comma is part
// of it, so the field is no number and the feature goes off.
TEST_P(Job, SnoopSwitchReadsTheLastFieldWhole) {
    const struct {
        const char* list;
        const char* bytes;
        const char* line;
    } cases[] = {
        {"1", "70 56 0A", "Enabled snoop feature, Till 7"},
        {"3,1", "70 56 0A", "Enabled snoop feature, Till 7"},
        {"1,0", "70 56 63", "Disabled snoop feature, Till 7"},
        {"7,", "70 56 63", "Disabled snoop feature, Till 7"},
        {"1,7,", "70 56 63", "Disabled snoop feature, Till 7"},
        {"x", "70 56 63", "Disabled snoop feature, Till 7"},
        {"", "70 56 63", "Disabled snoop feature, Till 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        queue.messages.clear();
        run(23, QString::fromLatin1(c.list));
        ASSERT_EQ(queue.messages.size(), 1u);
        EXPECT_EQ(hx(queue.messages[0].payload), c.bytes);
        EXPECT_EQ(queue.messages[0].kind, 18);
        EXPECT_TRUE(has(takeLines(), QString::fromLatin1(c.line)));
        EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("UpdateClose(55,1)")});
    }
}

TEST_P(Job, TheThreadRunsTheJobOnAWorkerAndFreesItsSlot) {
    updates::SQLTillUpdateRequest r;
    r.updateId = 56;
    r.tillId = 7;
    r.updateType = 13;
    r.idList = QStringLiteral("2");
    r.endpoint.TillID = 7;
    updates::TillUpdateThreadSlot slot;
    ASSERT_TRUE(slot.TryTake());
    ASSERT_TRUE(backoffice::TThreadSQLTillUpdate::Start(slot, r));
    // The worker's sends wait for this (the main) thread's event loop.
    ASSERT_TRUE(testsupport::waitFor([&] { return !slot.busy() && updateRequests == 1; }));
    ASSERT_EQ(queue.messages.size(), 2u);
    EXPECT_EQ(queue.messages[0].tag1, 2);
    EXPECT_EQ(updateRequests, 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Job, DB_ENGINES);

} // namespace
} // namespace backofficetest
