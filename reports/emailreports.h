#pragma once
// Scheduled and triggered e-mail reports: the rows of tblEmailReport as
// plain records, their record for the docket launcher module, the schedule
// rules of the trigger-D reports and the trigger selection of an event's
// close. Rows come through EmailReportSource (the back office's table
// reader); every send goes through the one docket manager.
//
// The schedule is evaluated per minute: the scheduler remembers the last
// minute it processed and, on each tick, evaluates every minute after it up
// to the tick's own minute exactly once, so a late or early tick neither
// skips a due report nor sends it twice.
//
// Threads: a scheduler belongs to the thread that ticks it; each tick's
// sends run on a worker thread of their own, with a copy of the reports.

#include <cstdint>
#include <functional>
#include <QDateTime>
#include <QList>
#include <QString>

#include "reports/docketrecords.h"

namespace reports {

struct TEmailReport {
    int32_t ID = 0;
    int32_t ReportID = 0;
    QString ReportName;
    int32_t EventTypeLogicalID = 0;
    QString EmailTo, EmailCC, EmailSubject;
    char EmailTrigger = ' ';  // S, C, B or D
    QString ReportParameters, FileName;
    char ScheduleType = ' ';  // D, W or M
    QDateTime ScheduleTime;   // only hour and minute count
    int32_t ScheduleWeekDay = 0;   // 1 Monday .. 7 Sunday
    int32_t ScheduleMonthDay = 0;  // 1..31, -1 the month's last day
};

enum TEmailReportTrigger { etEventClose = 0, etCashroomClose = 1, etEventCashroomClose = 2, etDateRange = 3 };

// The record the module's automatic e-mail export receives (ID, not ReportID).
TIOEmailReport IOEmailReportFromEmailReport(const TEmailReport& report);

// Reads tblEmailReport: the rows whose trigger is `trigger` (0: any), of one
// event type (0: any). Throws on a failed read.
using EmailReportSource = std::function<QList<TEmailReport>(char trigger, int32_t eventType)>;
// One send: the docket manager's EmailReport by default.
using EmailReportSender = std::function<int32_t(int32_t event, const TIOEmailReport& record)>;

// Whether a trigger-D report is due in the minute `minute` (local time).
bool EmailReportDue(const TEmailReport& report, const QDateTime& minute);

// Sends every report the trigger selects for an event of `eventType`.
void ProcessEmailTrigger(TEmailReportTrigger trigger, int32_t event, int32_t eventType,
                         const EmailReportSource& source, const EmailReportSender& send = {});

class TEmailReportSchedule {
public:
    // At most this many minutes are caught up after a gap (a stopped clock,
    // a suspended machine): a day.
    static constexpr int MaxCatchUpMinutes = 24 * 60;

    TEmailReportSchedule(EmailReportSource source, EmailReportSender send = {});
    ~TEmailReportSchedule();
    // One tick: loads the trigger-D reports and, when there are any, sends
    // on a worker those due in the minutes after the last one processed up
    // to now's minute. The first tick evaluates its own minute only.
    void Tick(const QDateTime& now);
    // Waits for the sends of earlier ticks (shutdown, tests).
    void Wait();

private:
    struct Pass;
    EmailReportSource source_;
    EmailReportSender send_;
    QDateTime last_;
    QList<std::shared_ptr<Pass>> passes_;
};

} // namespace reports
