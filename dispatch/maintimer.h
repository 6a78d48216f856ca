#pragma once
// The dispatch's share of the main window's Timer1: once a second the
// periodic work (the RPL drop-file import), and when the minute of the hour
// has changed the once-a-minute jobs, in this order: printer-redirection
// re-sends, the daily reset of the status-bar totals, the price-level and
// keypad schedules, the scheduled dial-out and the periodic time-attendance
// report (those three in file mode only), the FTP schedule and the reminder
// of unsent sales. Minute jobs never catch up: after a stall of several
// minutes they run once.
//
// Main thread only, inside the Timer1 handler (which holds the timer off
// while it runs, so ticks never overlap). The print re-sends, the sale
// figures and the dial-out are called directly; the jobs of the folders
// above are named hooks their installs fill; an empty one is journalled once.

#include <cstdint>
#include <QDateTime>

#include "platform/hooks.h"

namespace dispatch {

struct MinuteJobServices {
    platform::Hook<void()> runProgramRPLFile{"dispatch.rplDropFileImport"};
    platform::Hook<void(const QDateTime& now)> startTimeAttendanceReport{"dispatch.timeAttendanceReport"};
    platform::Hook<void()> runFtpSchedule{"dispatch.ftpSchedule"};
};
MinuteJobServices& MinuteJobs();

class MainTimer {
public:
    // The time-attendance interval in minutes (0 off), as the main window
    // read it at its creation.
    explicit MainTimer(int timeAttendanceInterval = 0);
    void Tick();
    void EveryMinute();
    uint32_t minuteRuns() const { return minuteRuns_; }
    // The clerk dialog's OK puts a newly saved interval in force.
    void setTimeAttendanceInterval(int minutes) { timeAttendanceInterval_ = minutes; }
    int timeAttendanceInterval() const { return timeAttendanceInterval_; }

private:
    void resetStatusBarTotals(const QDateTime& now);
    int lastMinute_ = 0;
    uint32_t minuteRuns_ = 0;
    int timeAttendanceInterval_ = 0;
    bool rplReported_ = false, ftpReported_ = false;
};

// The program's one timer state (made on first use, reading "M_Interval").
MainTimer& ProgramMainTimer();

// The moment the status-bar totals reset today: v = 0 never, otherwise
// (v - 1) / 3600 of a day after midnight.
QDateTime StatusBarResetMoment(int32_t resetTime, const QDate& today);

} // namespace dispatch
