#pragma once
// The data-access layer's part in the running program: the one binder of
// module libraries, the data-access library's path, loading and release,
// the screen library, the back-office till reports and the main window's
// switches the update senders obey, the main timer's till update pass,
// the update engine's share of the dispatch (the member entries of the
// member ports among it), the links' port slots as the senders see them,
// and the screen library's mirror windows with their keypad panels. The program entry
// calls InstallIntoProgram once, before the program runs. Main thread.

namespace updates {

void InstallIntoProgram();

} // namespace updates
