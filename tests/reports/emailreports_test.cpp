// Scheduled and triggered e-mail reports: the schedule rules, each minute
// evaluated once however the ticks fall, the trigger selection, and a due
// report reaching the docket module's stand-in as its 3872-byte record.

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <QFile>

#include "platform/datetime.h"
#include "platform/libraries.h"
#include "reports/docketmanager.h"
#include "reports/emailreports.h"
#include "services/workers.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

namespace {

using reports::TEmailReport;

// Sets up a scheduled report with 45 seconds in its time, so the tests also show that seconds do
// not affect when it is due. The ID is 9 until a caller overwrites it, which must happen after
// this call. The record test below relies on the name "Takings".
void fill(TEmailReport& r, char type, int hour, int minute, int weekDay = 0, int monthDay = 0) {
    r.ID = 9;
    r.ReportName = QStringLiteral("Takings");
    r.EmailTrigger = 'D';
    r.ScheduleType = type;
    r.ScheduleTime = platform::toDateTimeValue(QDateTime(QDate(2000, 1, 1), QTime(hour, minute, 45)));
    r.ScheduleWeekDay = weekDay;
    r.ScheduleMonthDay = monthDay;
}

// Weekday and month day default to 0, so a daily case needs only its type, hour and minute.
struct Scheduled {
    char type;
    int hour, minute, weekDay = 0, monthDay = 0;
};

QDateTime at(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi)); }

// Weekday 7 is Sunday (10 March 2024 was one), and month day -1 is the last day of whichever month
// it is: the 29th in February 2024, the 28th in 2023. A day the month lacks is skipped rather than
// moved, so day 31 is not due on 30 April. Type letters must be upper case.
TEST(EmailReportRules, EachScheduleKindIsDueOnlyInItsMinute) {
    const struct {
        const char* what;
        Scheduled report;
        QDateTime minute;
        bool due;
    } cases[] = {
        {"daily, its minute", {'D', 14, 30}, at(2024, 3, 5, 14, 30), true},
        {"daily, the next minute", {'D', 14, 30}, at(2024, 3, 5, 14, 31), false},
        {"weekly Sunday on a Sunday", {'W', 8, 0, 7}, at(2024, 3, 10, 8, 0), true},
        {"weekly Sunday on a Monday", {'W', 8, 0, 7}, at(2024, 3, 11, 8, 0), false},
        {"weekly day 8", {'W', 8, 0, 8}, at(2024, 3, 10, 8, 0), false},
        {"last day, leap February 29", {'M', 6, 0, 0, -1}, at(2024, 2, 29, 6, 0), true},
        {"last day, leap February 28", {'M', 6, 0, 0, -1}, at(2024, 2, 28, 6, 0), false},
        {"last day, February 28", {'M', 6, 0, 0, -1}, at(2023, 2, 28, 6, 0), true},
        {"day 31 in April", {'M', 6, 0, 0, 31}, at(2024, 4, 30, 6, 0), false},
        {"lower-case d", {'d', 14, 30}, at(2024, 3, 5, 14, 30), false},
    };
    for (const auto& c : cases) {
        TEmailReport r;
        fill(r, c.report.type, c.report.hour, c.report.minute, c.report.weekDay, c.report.monthDay);
        EXPECT_EQ(reports::EmailReportDue(r, c.minute), c.due) << c.what;
    }
}

// Collects IDs from several worker threads, hence the lock in add. A test may read ids directly
// only after the schedule's Wait has returned.
struct Sent {
    std::mutex mu;
    QList<int> ids;
    void add(int id) {
        std::lock_guard lk(mu);
        ids << id;
    }
};

// Reports are due at 10:01, 10:02 and 10:04. The tick at 10:02:01 covers two minutes with a single
// load, the one at 10:02:30 loads nothing, and the one at 10:03 loads but finds nothing due. Five
// ticks therefore make four loads and three sends.
TEST(EmailReportSchedule, EveryMinuteSinceTheLastTickIsEvaluatedOnce) {
    // Atomic because the loader runs on the ticks' workers, which may overlap.
    std::atomic<int> loads{0};
    Sent sent;
    reports::TEmailReportSchedule schedule(
        [&] {
            ++loads;
            auto m = std::make_unique<reports::TmgrEmailReport>();
            for (int minute : {1, 2, 4}) {
                TEmailReport* r = m->Add();
                fill(*r, 'D', 10, minute);
                // Set after fill, which would overwrite it with 9. Using the minute as the ID
                // shows in the result which minute was sent.
                r->ID = minute;
            }
            return m;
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
    // Without this, workers could still be adding to ids while it is sorted, and loads might not
    // have reached its final value.
    schedule.Wait();
    std::sort(sent.ids.begin(), sent.ids.end());  // each tick sends from a worker of its own
    EXPECT_EQ(sent.ids, QList<int>({1, 2, 4}));
    EXPECT_EQ(loads, 4);  // the repeated minute reads nothing
}

// A tick's worker reads through the back office, which the program frees
// at its end: while it runs it is one of the program's workers, so the
// end's join waits for it (the schedule outlives the program's runs).
TEST(EmailReportSchedule, ATicksWorkerIsJoinedWithTheProgramsWorkers) {
    // Guards started and release, the two flags through which the test and the loader signal each
    // other.
    std::mutex mu;
    std::condition_variable changed;
    bool started = false, release = false;
    std::atomic<bool> loaded{false};
    // The loader stops halfway until release is set. That holds the worker in the middle of its
    // read for as long as the test needs to count it.
    reports::TEmailReportSchedule schedule(
        [&] {
            std::unique_lock lk(mu);
            started = true;
            changed.notify_all();
            // Waiting gives up the mutex, so the test can lock it to see started and later to set
            // release.
            changed.wait(lk, [&] { return release; });
            loaded = true;
            return std::make_unique<reports::TmgrEmailReport>();
        },
        [](int32_t, const reports::TIOEmailReport&) { return 0; });
    // Taken before the tick, so that the comparison below measures the one worker the tick adds.
    const int before = services::RegisteredWorkerCount();
    schedule.Tick(at(2024, 3, 5, 10, 0));
    {
        std::unique_lock lk(mu);
        ASSERT_TRUE(changed.wait_for(lk, std::chrono::milliseconds(testsupport::WaitLimitMs), [&] { return started; }));
    }
    EXPECT_EQ(services::RegisteredWorkerCount(), before + 1) << "the pass under way is a worker";
    {
        // The flag is changed under the mutex. Otherwise the change could fall between the
        // worker's check of release and its going to sleep, and the notification would be lost.
        std::lock_guard lk(mu);
        release = true;
    }
    changed.notify_all();
    EXPECT_TRUE(services::StopAllWorkers(std::chrono::milliseconds(testsupport::WaitLimitMs)).isEmpty());
    EXPECT_TRUE(loaded) << "joined once its read was done";
    schedule.Wait();
    EXPECT_EQ(services::RegisteredWorkerCount(), 0);
}

TEST(EmailReportSchedule, ADueReportReachesTheDocketModuleAsItsRecord) {
    testsupport::TempProgramFolder home;
    ASSERT_TRUE(QFile::copy(QStringLiteral(TIRROW_STANDIN), home.file("libTirrow.so")));
    qputenv("STANDIN_LOG", QFile::encodeName(home.file("calls.log")));
    // Declared before the schedule so that it is destroyed after it: the send callback holds a
    // reference to the manager and runs on the schedule's worker.
    reports::TDocketManager manager;
    const QDateTime now = QDateTime::currentDateTime();
    {
        reports::TEmailReportSchedule schedule([&] {
                                                   auto m = std::make_unique<reports::TmgrEmailReport>();
                                                   TEmailReport* row = m->Add();
                                                   fill(*row, 'D', now.time().hour(), now.time().minute());
                                                   // Different from ReportID 55, so the first four
                                                   // bytes of the record show which of the two was
                                                   // sent.
                                                   row->ID = 321;
                                                   row->ReportID = 55;
                                                   return m;
                                               },
                                               [&](int32_t event, const reports::TIOEmailReport& r) {
                                                   return manager.EmailReport(event, r);
                                               });
        // Nothing waits explicitly here; the files are read after the block has ended and the
        // schedule is gone.
        schedule.Tick(now);
    }
    EXPECT_EQ(QString::fromLatin1(home.read("calls.log")), QString("Tirrow:AutoEmailObject:0:0\n"));
    const QByteArray rec = home.read("calls.log.rec");
    ASSERT_EQ(rec.size(), 3872);
    EXPECT_EQ(platform::ByteView(reinterpret_cast<uint8_t*>(const_cast<char*>(rec.data())), 3872).i32(0), 321);
    // The name starts at offset 4, right after the 32-bit ID. The length of 8 is passed so that
    // the comparison includes the closing zero byte as well as the seven letters.
    EXPECT_EQ(rec.mid(4, 8), QByteArray("Takings\0", 8));
    EXPECT_EQ(rec.at(1800), 'D');
    EXPECT_EQ(rec.at(3849), 'D');
    // The variable and the loaded library belong to the whole process, so both are undone for the
    // tests that run after this one.
    qunsetenv("STANDIN_LOG");
    platform::unloadLibraries();
}

} // namespace
