// The e-mail report objects on a back office of either engine: every column
// stored and read back, the trigger selection by code and event type, the
// scheduled reports, and what reaches the docket module (the row's ID).
#include <gtest/gtest.h>
#include <QList>

#include "platform/bytes.h"
#include "platform/datetime.h"
#include "reports/emailreports.h"
#include "tests/framework/bo/bofixture.h"

using namespace reports;

namespace {

class EmailReportObjects : public botest::BoTest {
protected:
    void SetUp() override {
        // Removing first gives the same starting point whether or not the kind is already
        // installed. The kind goes in before the base SetUp and comes out after the base TearDown,
        // so the base fixture works with it in place at both ends.
        RemoveEmailReportKind();
        InstallEmailReportKind();
        BoTest::SetUp();
    }
    void TearDown() override {
        BoTest::TearDown();
        RemoveEmailReportKind();
    }
    // Saves one row and returns the ID it was stored under, which is read after Save. ReportID is
    // 500 in each of these rows, so a test can tell a row's ID from its ReportID. The check is an
    // EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    qint32 store(const QString& name, char trigger, int32_t eventType, char type = 'D') {
        TEmailReport r;
        r.ReportID = 500;
        r.ReportName = name;
        r.EventTypeLogicalID = eventType;
        r.EmailTo = QStringLiteral("office@venue.test");
        r.EmailTrigger = trigger;
        r.ScheduleType = type;
        r.Save();
        EXPECT_FALSE(r.DB->IsSaveErr()) << name.toStdString();
        return r.ID;
    }
    // The names and events of what one trigger sends, in order of ID.
    QStringList sent(TEmailReportTrigger trigger, const TBASEObject* eventType, QList<int32_t>* ids = nullptr) {
        QList<std::pair<int32_t, QString>> got;
        // Event 17 is an arbitrary number; the callback checks that it arrives unchanged with each
        // record.
        ProcessEmailTrigger(trigger, 17, eventType, [&](int32_t event, const TIOEmailReport& r) {
            EXPECT_EQ(event, 17);
            const auto* b = r.bytes;
            // ByteView takes a pointer to writable bytes, hence the const_cast, although the
            // record is only read here. The name is taken up to its first zero byte.
            got.append({platform::ByteView(const_cast<uint8_t*>(b), r.Size).i32(TIOEmailReport::ID),
                        QString::fromLatin1(reinterpret_cast<const char*>(b + TIOEmailReport::ReportName))});
            return 1;  // a failed send does not stop the others
        });
        // Pairs compare by ID first. The expected lists below are written in the order the rows
        // were stored, which relies on later rows getting higher IDs.
        std::sort(got.begin(), got.end());
        QStringList names;
        for (const auto& [id, name] : got) {
            names << name;
            if (ids) *ids << id;
        }
        return names;
    }
};

// The name and the subject contain apostrophes, which would end a quoted SQL text early if they
// were not escaped. The month day is negative to show that the sign survives storing.
TEST_P(EmailReportObjects, EveryColumnIsStoredAndReadBack) {
    TEmailReport r;
    r.ReportID = 42;
    r.ReportName = QStringLiteral("Manager's takings");
    r.EventTypeLogicalID = 3;
    r.EmailTo = QStringLiteral("a@venue.test;b@venue.test");
    r.EmailCC = QStringLiteral("c@venue.test");
    r.EmailSubject = QStringLiteral("Takings for 'today'");
    r.EmailTrigger = 'D';
    r.ReportParameters = QStringLiteral("Location=1,2");
    r.FileName = QStringLiteral("takings.pdf");
    r.ScheduleType = 'M';
    // The time of day is what is compared after reading back; the date beside it is not checked.
    r.ScheduleTime = platform::toDateTimeValue(QDateTime(QDate(2024, 1, 1), QTime(14, 30)));
    r.ScheduleWeekDay = 7;
    r.ScheduleMonthDay = -1;
    r.Save();
    ASSERT_FALSE(r.DB->IsSaveErr());

    // A fresh manager does the reading, so the values compared below come from the database and
    // not from the object that was saved.
    TmgrEmailReport m;
    m.ReadFromDatabase();
    m.Load();
    // This has to be an ASSERT: with no row there would be no item 0 to dereference below.
    ASSERT_EQ(m.GetCount(), 1);
    const TEmailReport* back = m.GetItem(0);
    EXPECT_EQ(back->ID, r.ID);
    EXPECT_EQ(back->ReportID, 42);
    EXPECT_EQ(back->ReportName, r.ReportName);
    EXPECT_EQ(back->EventTypeLogicalID, 3);
    EXPECT_EQ(back->EmailTo, r.EmailTo);
    EXPECT_EQ(back->EmailCC, r.EmailCC);
    EXPECT_EQ(back->EmailSubject, r.EmailSubject);
    EXPECT_EQ(back->EmailTrigger, 'D');
    EXPECT_EQ(back->ReportParameters, r.ReportParameters);
    EXPECT_EQ(back->FileName, r.FileName);
    EXPECT_EQ(back->ScheduleType, 'M');
    EXPECT_EQ(platform::fromDateTimeValue(back->ScheduleTime).time(), QTime(14, 30));
    EXPECT_EQ(back->ScheduleWeekDay, 7);
    EXPECT_EQ(back->ScheduleMonthDay, -1);

    // Names match exactly, letter case included.
    TEmailReport other;
    other.ReportName = QStringLiteral("manager's takings");
    EXPECT_FALSE(back->ObjectMatch(&other, {}));
    other.ReportName = r.ReportName;
    EXPECT_TRUE(back->ObjectMatch(&other, {}));
}

// Five rows belong to event type 1, with the codes S, C, B, D and blank, and S2 belongs to type 2.
// The first three triggers each pick one code, while etDateRange takes any code, the blank
// included, but still keeps to the event type and so leaves S2 out.
TEST_P(EmailReportObjects, TriggersSelectByTheirCodeAndTheEventType) {
    const qint32 s1 = store(QStringLiteral("S1"), 'S', 1);
    store(QStringLiteral("C1"), 'C', 1);
    store(QStringLiteral("B1"), 'B', 1);
    store(QStringLiteral("D1"), 'D', 1);
    store(QStringLiteral("S2"), 'S', 2);
    store(QStringLiteral("Blank1"), ' ', 1, ' ');
    // Only the ID is set, as that is what the rows' EventTypeLogicalID is matched against.
    TBASEObject type1;
    type1.ID = 1;

    QList<int32_t> ids;
    EXPECT_EQ(sent(etEventClose, &type1, &ids), QStringList({"S1"}));
    EXPECT_EQ(ids, QList<int32_t>({s1}));  // the row's ID, not ReportID (500)
    EXPECT_EQ(sent(etCashroomClose, &type1), QStringList({"C1"}));
    EXPECT_EQ(sent(etEventCashroomClose, &type1), QStringList({"B1"}));
    EXPECT_EQ(sent(etDateRange, &type1), QStringList({"S1", "C1", "B1", "D1", "Blank1"}));
    // Without an event type the code alone selects, across types.
    EXPECT_EQ(sent(etEventClose, nullptr), QStringList({"S1", "S2"}));

    // The trigger column decides what counts as scheduled, not ScheduleType: S1, C1, B1 and S2
    // were also stored with schedule type 'D', yet D1 is the one row returned.
    const auto scheduled = LoadScheduledEmailReports();
    ASSERT_EQ(scheduled->GetCount(), 1);
    EXPECT_EQ(scheduled->GetItem(0)->ReportName, QStringLiteral("D1"));
    // A blank trigger column reads as the blank and matches no condition.
    TmgrEmailReport all;
    all.ReadFromDatabase();
    all.Load();
    // The row is looked up by name so that the test does not depend on the order of the list. The
    // list holds base class pointers, hence the casts.
    auto blank = std::find_if(all.GetList().begin(), all.GetList().end(),
                              [](const auto& o) { return static_cast<TEmailReport*>(o.get())->ReportName == "Blank1"; });
    ASSERT_NE(blank, all.GetList().end());
    EXPECT_EQ(static_cast<TEmailReport*>(blank->get())->EmailTrigger, ' ');
}

TEST_P(EmailReportObjects, ATickSendsTheDueScheduledReportFromTheBackOffice) {
    const QDateTime now = QDateTime::currentDateTime();
    TEmailReport r;
    r.ReportName = QStringLiteral("Daily");
    r.EmailTrigger = 'D';
    r.ScheduleType = 'D';
    // The hour and minute come from the same moment that is passed to Tick, so the test cannot
    // fail because the clock moved on in between. The 45 seconds play no part: at 14:30:10 a
    // report set for 14:30:45 is already due.
    r.ScheduleTime = platform::toDateTimeValue(QDateTime(QDate(2000, 1, 1), QTime(now.time().hour(), now.time().minute(), 45)));
    r.Save();
    ASSERT_FALSE(r.DB->IsSaveErr());
    store(QStringLiteral("Not due"), 'D', 0, 'W');  // weekday 0 never matches
    QList<int32_t> ids;
    // The callback runs on the schedule's worker thread, so the list it appends to needs a lock.
    std::mutex mu;
    {
        // The empty loader makes the schedule read its reports from the back office. No Wait is
        // called: the test relies on the end of this block, where the schedule is destroyed, to
        // finish the pass before ids is read.
        TEmailReportSchedule schedule({}, [&](int32_t event, const TIOEmailReport& rec) {
            EXPECT_EQ(event, 0);
            std::lock_guard g(mu);
            ids << platform::ByteView(const_cast<uint8_t*>(rec.bytes), rec.Size).i32(TIOEmailReport::ID);
            return 0;
        });
        schedule.Tick(now);
    }
    EXPECT_EQ(ids, QList<int32_t>({r.ID}));
}

// Runs each TEST_P above once for each engine in DB_ENGINES.
INSTANTIATE_TEST_SUITE_P(Engines, EmailReportObjects, DB_ENGINES);

} // namespace
