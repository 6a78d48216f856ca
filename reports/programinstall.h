#pragma once
// The till reports' part in the running program: the report starters of the
// sales intake (a till's report request, a clock-out, the minute job's
// automatic minors' check) and the e-mail reports an event's save fires. The
// program entry calls InstallIntoProgram once after the sales intake's
// install, and fills MinorAlerts() (timeattendance.h) with the main window's
// minor-error window. Main thread.

namespace reports {

void InstallIntoProgram();

} // namespace reports
