#pragma once
// The framework's part in the running program: the program-wide utility
// object Common() is made before anything else runs, so every later user
// (the back-office units, the data-access module) finds it ready; the
// about box is registered for Help > About. The program entry calls
// InstallIntoProgram once, on the main thread, before the program runs. The application manager itself is made by its
// creators (the data-access and location modules), not here.

namespace framework {

void InstallIntoProgram();

} // namespace framework
