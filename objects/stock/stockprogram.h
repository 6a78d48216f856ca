#pragma once
// The stock objects' part in the running program (see stockinstall.h): the
// program entry calls InstallStockIntoProgram once, on the main thread,
// before the back-office set-up step or the program runs.

namespace objects {

void InstallStockIntoProgram();

} // namespace objects
