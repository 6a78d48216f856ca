#pragma once
// Scheduled and triggered e-mail reports: the record of a report for the
// docket launcher module, the schedule rules of the trigger-D reports, the
// trigger of an event's close, and the scheduler the program ticks once a
// minute. Every send goes through the one docket manager.
//
// The schedule is evaluated per minute: the scheduler remembers the last
// minute it processed and, on each tick, evaluates every minute after it up
// to the tick's own minute exactly once, so a late or early tick neither
// skips a due report nor sends it twice.
//
// Threads: a scheduler belongs to the thread that ticks it (the main
// thread in the program); each tick reads the reports and sends on a worker
// thread of its own, with a database connection of that thread.
// ProcessEmailTrigger runs on the thread that saves the event.

#include <cstdint>
#include <functional>
#include <memory>
#include <QDateTime>
#include <QList>

#include "reports/docketrecords.h"
#include "reports/emailreportobjects.h"

namespace reports {

enum TEmailReportTrigger { etEventClose = 0, etCashroomClose = 1, etEventCashroomClose = 2, etDateRange = 3 };
enum TEmailReportScheduleType { stDaily = 0, stWeekly = 1, stMonthly = 2 };

// The record the module's automatic e-mail export receives (ID, not ReportID).
TIOEmailReport IOEmailReportFromEmailReport(const TEmailReport& report);

// One send: the docket manager's EmailReport by default.
using EmailReportSender = std::function<int32_t(int32_t event, const TIOEmailReport& record)>;
// The trigger-D reports, read when a tick's worker runs: by default from the
// back office (an empty list when the read fails).
using EmailReportLoader = std::function<std::unique_ptr<TmgrEmailReport>()>;

// Whether a trigger-D report is due in the minute `minute` (local time).
bool EmailReportDue(const TEmailReport& report, const QDateTime& minute);

// Sends every report the trigger selects: of the event type (by its ID;
// none: every type), with the trigger's code (etDateRange: any code).
void ProcessEmailTrigger(TEmailReportTrigger trigger, int32_t event, const framework::bo::TBASEObject* eventType,
                         const EmailReportSender& send = {});

// The trigger-D reports of the back office.
std::unique_ptr<TmgrEmailReport> LoadScheduledEmailReports();

class TEmailReportSchedule {
public:
    // At most this many minutes are caught up after a gap (a stopped clock,
    // a suspended machine): a day.
    static constexpr int MaxCatchUpMinutes = 24 * 60;
    // The program's tick.
    static constexpr int TickMs = 60000;

    explicit TEmailReportSchedule(EmailReportLoader load = {}, EmailReportSender send = {});
    ~TEmailReportSchedule();
    // One tick: a worker reads the trigger-D reports and sends those due in
    // the minutes after the last one processed up to now's minute. The first
    // tick evaluates its own minute only.
    void Tick(const QDateTime& now);
    // Waits for the workers of earlier ticks (shutdown, tests).
    void Wait();

private:
    struct Pass;
    EmailReportLoader load_;
    EmailReportSender send_;
    QDateTime last_;
    QList<std::shared_ptr<Pass>> passes_;
};

// The program's scheduler: a main-thread timer ticking every minute while a
// back office is connected in SQL mode. Each tick's worker is one of the
// program's workers while it runs (joined at the program's end, before the
// back office goes); the schedule joins the rest at exit.
void InstallEmailReportSchedule();

} // namespace reports
