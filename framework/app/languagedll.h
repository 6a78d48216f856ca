#pragma once
// The framework's binding of the language library ("Lexwyn.dll"): the
// texts of the business units, the dialog directors and the module dialogs.
// It loads the library through a TDynamicDLLManager, i.e. the program's one
// loader, so it and the till side's binding (services/languagebinding.h)
// call the same mapped library.
//
// The binding is tried once, on the first call of any function here: with
// the library loaded, each of GetLanguageString, GetLanguageFirst and
// GetLanguageNext that is missing is reported once ("Could not load method
// <export> in Lexwyn.dll"); the binding is complete only with all three.
// A library that does not load is not reported. Without a complete binding
// every text comes back as it was given, and no language is listed.
//
// Texts are looked up in the language of this computer's workstation row,
// "English" when it names none (and always for the atDurazoVavizod
// application type). An answer longer than 255 characters is cut to 255; a
// null or empty answer means the text itself.
//
// Main thread.

#include <QString>
#include <QStringList>

class QWidget;

namespace framework {

QString GetLanguageStringDLL(const QString& text);
// Clears the list; then the library's languages, first to last.
void GetLanguagesDLL(QStringList& list);
// Translates the captions of a control's children, recursively. The class
// map (exact classes, no inheritance):
//   TLabel QLabel, TButton QPushButton, TRadioButton QRadioButton,
//   TCheckBox QCheckBox: their text;
//   TTabSheet: the tab texts of a QTabWidget (its pages are walked);
//   TPanel QFrame: its "text" property, when not blank;
//   TdxTreeList / TOvcDataReportView QTreeView, QTreeWidget, QTableView,
//   QTableWidget: the caption of each column;
//   any other control with children (a QGroupBox, whose own title is not
//   translated, a QWidget holding controls) is walked the same way.
// A child that raises is reported and the walk goes on.
void AssignObjectProperties(QWidget* control);

// Forgets the binding, so the next call tries it again (tests; the library
// itself is released by its loader).
void ForgetLanguageDLL();

inline constexpr const char* LanguageDLLName = "Lexwyn.dll";

} // namespace framework
