#pragma once
// The program's local time zone.

namespace platform {

// Called once at the start of the program, before any thread is started.
// Without TZ in the environment the C library looks at the system's zone
// file again on every local-time conversion (a stat of /etc/localtime per
// wall-clock read); naming that file in TZ makes it read once. Daylight
// saving changes stay as they were: the rules come from the file either way.
// A change of the system's zone is seen at the next start. A TZ already set
// is left as it is.
void settleLocalTimeZone();

} // namespace platform
