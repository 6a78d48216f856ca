#pragma once
// The module framework's part in the running program: the error list box
// becomes the dialog the program's prompter shows for a list question (the
// event close's locations without sales). The program entry calls
// InstallIntoProgram once, on the main thread, before the program runs.

namespace modules::framework {

void InstallIntoProgram();

} // namespace modules::framework
