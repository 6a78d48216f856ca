#pragma once
// What the keypad editor puts into the running program: the "Keypad Setup"
// dialog, opened from the dialog registry by launch command 1 and its tool
// button. The program entry calls this once.

namespace setup::keypad {

void InstallIntoProgram();

} // namespace setup::keypad
