#pragma once
// The platform's part in the running program: the wall clock a test of the
// time-of-day jobs asks for. CORVIX_TEST_CLOCK="yyyy-MM-ddTHH:mm:ss[*rate]"
// starts the program's wall clock at that local time, running rate times as
// fast as the real one (once); the tick count stays real. A setting that
// does not read is reported on standard error and the real clock stays.
// The program entry calls InstallIntoProgram first of all. Main thread.

namespace platform {

void InstallIntoProgram();

} // namespace platform
