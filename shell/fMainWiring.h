#pragma once
// Puts the window's controls (TfrmMainUi) on the main window and keeps the
// window's plain state values and its controls in step at the points of the
// window's life that need it.
//
// Main thread only; each is called once by TfrmMain at the place named.

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class LocalDatabase;
}
namespace tillstore {
class TillStruct;
}

namespace services {
class MainWindowView;
}

namespace shell {

class TfrmMain;

// What the layers below the shell ask of this window (its status bar, menu
// marks, modem resets); the window hands it to the program state.
std::unique_ptr<services::MainWindowView> MakeMainWindowView(TfrmMain& window);

// The local database whose Clerks table the file-mode logon reads; the
// program entry installs it (none: the logon is asked and only the service
// password opens it).
void SetLogonDatabase(std::function<platform::LocalDatabase*()> database);

// End of the constructor: builds the controls, the tray icon when enabled,
// the check marks read from the settings.
void AttachMainUi(TfrmMain& window);
// FormCreate, after communications started and before the timer: the update,
// sales and detail checks, the start-up visibilities, the saved layout, the
// split of the activity lists.
void MainUiCreated(TfrmMain& window);
// Timer1, before its periodic work: when the "&Sales" check mark and the
// sales-intake setting differ, the mark follows the setting on the second
// tick that finds them different (the counter lives in the window).
void SyncSalesMenuCheck(TfrmMain& window);
// Every orderly quit, before the application ends.
void SaveMainWindowLayout();
// Start of FormDestroy: status-bar widths, the activity-list layout, and the
// check marks back into the window's values, which the destruction saves.
void MainUiDestroying(TfrmMain& window);

} // namespace shell
