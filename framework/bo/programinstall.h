#pragma once
// The business-object framework's part in the running program: every
// application manager made from now on holds the shared progress window's
// director (TddProgress). The program entry calls InstallIntoProgram once,
// on the main thread, before the program runs.

namespace framework::bo {

void InstallIntoProgram();

} // namespace framework::bo
