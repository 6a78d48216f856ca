// Scheduled and triggered e-mail reports: the schedule rules, each minute
// evaluated once however the ticks fall, the trigger selection, and a due
// report reaching the docket module's stand-in as its 3872-byte record.

#include <gtest/gtest.h>
#include <mutex>
#include <QFile>

#include "platform/libraries.h"
#include "reports/docketmanager.h"
#include "reports/emailreports.h"
#include "tests/support/tempfolder.h"

namespace {

using reports::TEmailReport;

TEmailReport scheduled(char type, int hour, int minute, int weekDay = 0, int monthDay = 0) {
    TEmailReport r;
    r.ID = 9;
    r.ReportName = QStringLiteral("Takings");
    r.EmailTrigger = 'D';
    r.ScheduleType = type;
    r.ScheduleTime = QDateTime(QDate(2000, 1, 1), QTime(hour, minute, 45));
    r.ScheduleWeekDay = weekDay;
    r.ScheduleMonthDay = monthDay;
    return r;
}

QDateTime at(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi)); }

TEST(EmailReportRules, EachScheduleKindIsDueOnlyInItsMinute) {
    const struct {
        const char* what;
        TEmailReport report;
        QDateTime minute;
        bool due;
    } cases[] = {
        {"daily, its minute", scheduled('D', 14, 30), at(2024, 3, 5, 14, 30), true},
        {"daily, the next minute", scheduled('D', 14, 30), at(2024, 3, 5, 14, 31), false},
        {"weekly Sunday on a Sunday", scheduled('W', 8, 0, 7), at(2024, 3, 10, 8, 0), true},
        {"weekly Sunday on a Monday", scheduled('W', 8, 0, 7), at(2024, 3, 11, 8, 0), false},
        {"weekly day 8", scheduled('W', 8, 0, 8), at(2024, 3, 10, 8, 0), false},
        {"last day, leap February 29", scheduled('M', 6, 0, 0, -1), at(2024, 2, 29, 6, 0), true},
        {"last day, leap February 28", scheduled('M', 6, 0, 0, -1), at(2024, 2, 28, 6, 0), false},
        {"last day, February 28", scheduled('M', 6, 0, 0, -1), at(2023, 2, 28, 6, 0), true},
        {"day 31 in April", scheduled('M', 6, 0, 0, 31), at(2024, 4, 30, 6, 0), false},
        {"lower-case d", scheduled('d', 14, 30), at(2024, 3, 5, 14, 30), false},
    };
    for (const auto& c : cases) EXPECT_EQ(reports::EmailReportDue(c.report, c.minute), c.due) << c.what;
}

struct Sent {
    std::mutex mu;
    QList<int> ids;
    void add(int id) {
        std::lock_guard lk(mu);
        ids << id;
    }
};

TEST(EmailReportSchedule, EveryMinuteSinceTheLastTickIsEvaluatedOnce) {
    QList<TEmailReport> rows = {scheduled('D', 10, 1), scheduled('D', 10, 2), scheduled('D', 10, 4)};
    rows[0].ID = 1;
    rows[1].ID = 2;
    rows[2].ID = 4;
    Sent sent;
    int loads = 0;
    reports::TEmailReportSchedule schedule(
        [&](char trigger, int32_t) {
            EXPECT_EQ(trigger, 'D');
            ++loads;
            return rows;
        },
        [&](int32_t event, const reports::TIOEmailReport& r) {
            EXPECT_EQ(event, 0);
            sent.add(platform::ByteView(const_cast<uint8_t*>(r.bytes), r.Size).i32(0));
            return 0;
        });
    schedule.Tick(at(2024, 3, 5, 10, 0).addSecs(59));  // first tick: 10:00 only
    schedule.Tick(at(2024, 3, 5, 10, 2).addSecs(1));   // a late tick: 10:01 and 10:02
    schedule.Tick(at(2024, 3, 5, 10, 2).addSecs(30));  // the same minute again
    schedule.Tick(at(2024, 3, 5, 10, 3));
    schedule.Tick(at(2024, 3, 5, 10, 4).addSecs(59));
    schedule.Wait();
    EXPECT_EQ(sent.ids, QList<int>({1, 2, 4}));
    EXPECT_EQ(loads, 4);  // the repeated minute loads nothing
}

TEST(EmailReportTrigger, TheTriggerSelectsTheRowsAndEveryOneIsSent) {
    const struct {
        reports::TEmailReportTrigger trigger;
        char code;
    } cases[] = {{reports::etEventClose, 'S'}, {reports::etCashroomClose, 'C'},
                 {reports::etEventCashroomClose, 'B'}, {reports::etDateRange, 0}};
    for (const auto& c : cases) {
        char asked = '?';
        int32_t askedType = -1;
        QList<int> events;
        reports::ProcessEmailTrigger(
            c.trigger, 17, 3,
            [&](char trigger, int32_t type) {
                asked = trigger;
                askedType = type;
                return QList<TEmailReport>{scheduled('D', 1, 1), scheduled('W', 1, 1)};
            },
            [&](int32_t event, const reports::TIOEmailReport&) {
                events << event;
                return 1;  // a failed send does not stop the others
            });
        EXPECT_EQ(asked, c.code);
        EXPECT_EQ(askedType, 3);
        EXPECT_EQ(events, QList<int>({17, 17}));
    }
}

TEST(EmailReportSchedule, ADueReportReachesTheDocketModuleAsItsRecord) {
    testsupport::TempProgramFolder home;
    ASSERT_TRUE(QFile::copy(QStringLiteral(TIRROW_STANDIN), home.file("libTirrow.so")));
    qputenv("STANDIN_LOG", QFile::encodeName(home.file("calls.log")));
    reports::TDocketManager manager;
    const QDateTime now = QDateTime::currentDateTime();
    TEmailReport row = scheduled('D', now.time().hour(), now.time().minute());
    row.ID = 321;
    row.ReportID = 55;
    {
        reports::TEmailReportSchedule schedule([&](char, int32_t) { return QList<TEmailReport>{row}; },
                                               [&](int32_t event, const reports::TIOEmailReport& r) {
                                                   return manager.EmailReport(event, r);
                                               });
        schedule.Tick(now);
    }
    EXPECT_EQ(QString::fromLatin1(home.read("calls.log")), QString("Tirrow:AutoEmailObject:0:0\n"));
    const QByteArray rec = home.read("calls.log.rec");
    ASSERT_EQ(rec.size(), 3872);
    EXPECT_EQ(platform::ByteView(reinterpret_cast<uint8_t*>(const_cast<char*>(rec.data())), 3872).i32(0), 321);
    EXPECT_EQ(rec.mid(4, 8), QByteArray("Takings\0", 8));
    EXPECT_EQ(rec.at(1800), 'D');
    EXPECT_EQ(rec.at(3849), 'D');
    qunsetenv("STANDIN_LOG");
    platform::unloadLibraries();
}

} // namespace
