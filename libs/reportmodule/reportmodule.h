#pragma once
// The report library's own state and services: the stored trade-day start
// and text, the one report form, the report engine shared by the forms, the
// library's message boxes and exception display, its journal line and the
// local database it reads.
//
// Everything here runs on the calling program's user-interface thread.

#include <functional>
#include <memory>
#include <QString>

#include "platform/datetime.h"

class QWidget;

namespace reportmodule {

namespace engine { class ReportEngine; }
class TfrmReportMain;
class TfrmSelector;

// ---- library globals
extern TfrmReportMain* frmReportMain;
extern TfrmSelector* frmSelector;
extern platform::TDateTime StoredTradeDayStart;
QString& StoredReportText();  // "<DLL ERROR - None Entered>" until set
// The library's one engine, made by the first form that needs it.
extern std::unique_ptr<engine::ReportEngine> ReportEngine;

// ---- the exports' work (brekkon.cpp wraps them as C entry points)
void LaunchReportModule(int32_t mode, platform::TDateTime tradeDayStart, const QString& text);
void SetTradeDayStart(platform::TDateTime tradeDayStart, const QString& text);
void DialogInvokeHandle();
const char* ModuleVersion();  // "0.0.1"

// ---- message boxes and the exception display
// A message box with an OK button (the caption as its title). Tests replace
// the box to read what it would have said; nullptr puts the box back.
using MessageBoxFn = std::function<void(const QString& text, const QString& caption)>;
void SetMessageBox(MessageBoxFn box);
void ShowMessage(const QString& text, const QString& caption);
// The application's exception display: the message in a box.
void ShowException(const std::exception& e);

// One line of the library's journal ("log.txt" in the program folder, as
// "Brekkon|<text>").
void JournalLine(const QString& text);

// ---- the local database
// The alias of the main program's local database: "CXDB" when the program
// was started with "/maud" or "/novel", else "Corvix32DB" (the same rule as
// the program's own start-up). A test sets another; empty goes back to the
// rule.
QString ActiveAlias();
void SetActiveAlias(const QString& alias);
// The database file of an alias: <program folder>/<alias>/CorvixDB.db.
QString AliasDatabaseFile(const QString& alias);

} // namespace reportmodule
