#pragma once
// The location module's part in the running program: its back-office tables
// are declared for the set-up step; the SQL-mode start-up step starts the
// module (LocalInit) after the data-access library is bound and before the
// data-access module initialises; the window's last destruction step
// finalises it (LocalFinit). The module itself is libCorvix.so, which the
// program links; the main window opens its dialog through the module
// launcher. The program entry calls InstallIntoProgram once, on the main
// thread, before the data-access folder installs its start-up step.

namespace modules::location {

void InstallIntoProgram();

} // namespace modules::location
