#pragma once
// The buttons along the bottom of the forms' own dialogs: each one named,
// its caption translated, and none of them pressed by the Enter key unless
// its form makes it the default.

#include <QPushButton>

class QBoxLayout;
class QWidget;

namespace components {

QPushButton* AddDialogButton(QBoxLayout* row, QWidget* owner, const char* name, const char* text);

} // namespace components
