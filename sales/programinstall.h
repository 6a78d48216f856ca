#pragma once
// The sales intake's part in the running program: the file-mode sale store
// over the main window's local database, and the sales family of the message
// dispatch ('S' sale messages reach HandleTillSaleMessage through it), and
// the shared syncs of the tills' sales buffers (sharedsyncs.h), and the
// minute jobs' periodic time-attendance report. The
// program entry calls InstallIntoProgram once, after the dispatch's install
// and before communications start. Main thread.

namespace sales {

void InstallIntoProgram();

} // namespace sales
