#pragma once
// The data-access library's part in the running program: the stock and
// event tables its calls use are declared for the back-office set-up step,
// and the SQL-mode start-up step, after the binder has bound the library
// and registered the update procedure, adds the module's start (LocalInit)
// to the back-office start (services/backofficestart.h): on a worker, tried
// again by itself until the back office takes it. The program entry calls
// InstallIntoProgram once, on the main thread, after updates/ installed its
// own start-up step.

namespace dataaccess {

void InstallIntoProgram();

// The module's SQL-mode start: initialises the module and, once it has its
// back office, widens one of an older version to the program's tables
// (framework/db/setupstep.h) and switches the module's update timer on.
// Waits on the back office (the program runs it on a worker); true when the
// module serves.
bool StartDataAccessModule();

} // namespace dataaccess
