#pragma once
// The program's start-up and exit around the main window's life: the
// single-instance check, the names of every data file, the command line, the
// plain data files, the activity queue, the record stores, the main window
// and the message loop; afterwards the till store written back, the programs
// started from the tool buttons closed and the loaded libraries released.
// Main thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <QString>
#include <QStringList>

#include "tillstore/workrecords.h"

class QApplication;

namespace components { class StartedPrograms; }

namespace shell {

class TfrmMain;

// ---- command line
struct CommandLineSwitches {
    bool shortAuditJournals = false;  // "/maud"
    bool cxdbAlias = false;           // "/maud" or "/novel"
    bool settingsInSystemFolder = false;  // "/localreg"
};
// Every argument from the program path on, without regard to case.
CommandLineSwitches ParseCommandLine(const QStringList& arguments);

// ---- process-wide values set at start-up
// The local database's alias folder ("Corvix32DB/" or "CXDB/" under the
// program folder).
QString AliasFolder();
// The process-wide trading-date record.
tillstore::TradingDateStruct TradingDateRecord();
// The programs started from the tool buttons; null outside the program's run.
components::StartedPrograms* LaunchedPrograms();

// The executable's base name (file name without extension).
QString ExecutableBaseName(const QString& executablePath);

// ---- the data files
// The till text file: entries first to end - 1 get their default texts.
void FillTillTextDefaults(int first, int end, int handle);
// The entries a short till text file lacks get their defaults (-1: nothing).
void ExtendTillTextFile(int handle);
// Entry 0 of the till text file, the currency symbol (at most 16
// characters). A file that cannot be read gives "$", and every later call
// answers "$" without reading it again.
QString GetCurrencySymbol();
// Start-up step of the till text file (created, completed, "No remote till").
void PrepareTillTextFile();
// Start-up step of the trading-date file: read when it exists, created with
// the cleared record when it does not.
void PrepareTradingDateFile();
// Start-up step of the button-update file: exists afterwards.
void PrepareButtonUpdateFile();

// ---- the whole run
// The start-up steps up to the created main window, shown unless the tray or
// the server logon keeps it hidden; the message loop is the caller's.
// Throws what a step throws.
std::unique_ptr<TfrmMain> StartProgram(const QStringList& arguments);
// The exit steps, once the main window is gone.
void EndProgram();
// Runs the program in the application given; answers the exit code (0).
int RunProgram(QApplication& app);
// The platform's close request (SIGTERM, SIGINT), from the event loop: ends
// every loop running now (a logon window or dialog open before or inside the
// message loop), and a message loop not yet begun is never entered, so the
// program ends in the orderly way whenever the request comes.
void RequestProgramClose();
bool ProgramCloseRequested();

// Start of the error-output line naming a hook the started program left
// empty (one line per hook, after the main window was created).
inline constexpr char EmptyHookText[] = "Hook not installed: ";

// Text shown when a second copy starts.
inline constexpr char AlreadyRunningText[] = "Application is already running";

} // namespace shell
