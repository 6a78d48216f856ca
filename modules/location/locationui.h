#pragma once
// The boxes and small helpers the location module's dialogs share. Errors go
// to the error handler (no time-out), questions and information boxes to the
// back office's prompter. Main thread.

#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

namespace modules::framework {
class TOrpheusComponentStateDirector;
}

namespace modules::location {

void ShowError(const QString& text);
bool Confirm(const QString& text);
void Inform(const QString& text);
// The text in single quotes, its own single quotes doubled.
QString Quoted(const QString& text);
// A label and a control side by side, added to the widget's form layout.
void AddRow(QWidget* host, const QString& label, const char* labelName, QWidget* control);
// "Software\Kelvo POS\Palomir\LocationModule\" + the sub-key.
QString ModuleKey(const QString& sub = {});
// The display date and time of a TDateTime, as the lists show it.
QString DisplayDateTime(double value);
// A filter combo box's item index kept in a tab's component state as its
// "Tag": KeepComboIndex records the index at the time of the call,
// RestoreComboIndex selects the restored one (a Tag naming no entry leaves
// the selection as it is).
void KeepComboIndex(modules::framework::TOrpheusComponentStateDirector& state, QComboBox* box);
void RestoreComboIndex(QComboBox* box);
// The same for a line edit's "Text".
void KeepEditText(modules::framework::TOrpheusComponentStateDirector& state, QLineEdit* edit);
void RestoreEditText(QLineEdit* edit);

} // namespace modules::location
