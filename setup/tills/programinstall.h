#pragma once
// What the till setup dialogs put into the running program: the product
// and location dialogs, opened from the dialog registry by launch commands
// 4 and 3, their menu commands and tool buttons. The program entry calls this once.

class QWidget;

namespace setup::tills {

void InstallIntoProgram();

// Opens the product dialog as the registry does: the open one (or any
// active modal window) to the front, else a new one, shown modally; it
// frees itself when it closes.
void OpenProductDialog(QWidget* owner);
void OpenLocationDialog(QWidget* owner);

} // namespace setup::tills
