#pragma once
// The main window's private messages: launch commands sent by other
// programs through the dialog launcher library, and the two messages the
// program posts to itself.
//
// The wire format of a launch command is services/launchmessage.h. One
// connection may carry several frames. The sender learns nothing of the
// outcome; it only knows whether the frame was written. Frames of any other
// kind, and launch frames whose payload is not 8 bytes, are ignored.
//
// Launch commands: 1 keypads, 2 tills, 3 locations, 4 products, 5 clerks,
// 6 members, 7 system setup, 9 quit (data 0 asks first), 10 activity window
// on its own (data not 0) or back in the main window (data 0). In SQL mode no
// command is carried out; there, and for any other number, the line
// "Invalid Launch Dialog Command, <command> ,<data>" goes to the activity
// window and its journal.
//
// 0x8066 (reset a modem's call, data = port object index) and 0x8067 (the
// window menu changed) are never read from the endpoint: the program posts
// them to itself as queued calls, so they run from the event loop after the
// handler that posted them has returned.
//
// Threads: everything here runs on the main thread. A command is carried out
// from the event loop, never inside the socket's read handler, so a dialog's
// modal loop never runs inside a socket event. While a command has a dialog
// or box open, the next is carried out inside that form's loop and finds it
// active: a setup dialog's command brings the modal form to the front and
// does nothing else, quit shows its warning. At most one command runs inside
// another; the rest wait for it (a flood beyond kPendingLaunchLimit is
// dropped with one journal line).

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <QByteArray>
#include <QObject>
#include <QString>

#include "services/launchmessage.h"

namespace platform {
class LocalEndpoint;
}

namespace shell {

using services::WM_APP;
using services::WM_LAUNCH_DIALOG;
constexpr uint32_t WM_RESET_MODEM = WM_APP + 102;    // 0x8066
constexpr uint32_t WM_MENU_CHANGED = WM_APP + 103;   // 0x8067

using services::kMainWindowClass;
// Commands from the endpoint waiting for the one being carried out.
constexpr int kPendingLaunchLimit = 64;

namespace launchmessage = services::launchmessage;

enum LaunchCommand : int32_t {
    lcKeypads = 1, lcTills = 2, lcLocations = 3, lcProducts = 4, lcClerks = 5, lcMembers = 6, lcSystem = 7,
    lcQuit = 9, lcActivityWindow = 10
};

using services::DecodeLaunchDialog;
using services::EncodeLaunchDialog;
using services::SendLaunchDialog;

// True for the numbers OpenDialog carries out (1 to 7, 9, 10).
bool IsLaunchCommand(int32_t command);
// "Invalid Launch Dialog Command, " + command + " ," + data, both decimal.
QString InvalidLaunchDialogText(int32_t command, int32_t data);

// What the launch commands need of the main window. Texts handed to the
// message boxes are already translated.
class LaunchCommandHost {
public:
    virtual ~LaunchCommandHost() = default;
    virtual bool sqlMode() const = 0;
    // Commands 1 to 7: when a modal form is active bring it to the front and
    // open nothing; else bring the dialog's single instance to the front when
    // it exists; else create the dialog and show it modally.
    virtual void openSetupDialog(int32_t command) = 0;
    // Quit: the module dialogs are asked first (false: one refused).
    virtual bool closeModuleDialogs() = 0;
    virtual bool modalFormActive() const = 0;
    virtual void showWarning(const QString& text, const QString& caption) = 0;
    // Yes/No confirmation; true only for Yes.
    virtual bool confirm(const QString& text) = 0;
    virtual void saveWindowLayout() = 0;
    // Lets pending events run once and ends the application; the normal
    // shutdown follows.
    virtual void terminateApplication() = 0;
    // Command 10: the activity panel floats on its own (true) or goes back
    // into the main window (false).
    virtual void setActivityWindowAlone(bool alone) = 0;
    // 0x8066: cancel the call of the port object's modem and answer again.
    virtual void modemReset(int32_t portIndex) = 0;
};

class LaunchCommands : public QObject {
    Q_OBJECT
public:
    explicit LaunchCommands(LaunchCommandHost& host, QObject* parent = nullptr);
    ~LaunchCommands() override;

    // Starts listening on the "TfrmMain" endpoint. False when it cannot (the
    // folder is unsafe or another instance already answers).
    bool listen();
    void close();
    bool isListening() const;

    // The 0x8065 handler: in SQL mode, or for a number OpenDialog does not
    // carry out, the invalid-command line; otherwise OpenDialog.
    void LaunchDialogMsg(int32_t command, int32_t data);
    // Carries out a launch command; the menus and tool buttons call it too.
    void OpenDialog(int32_t command, int32_t data);

    // Queued calls of the program to itself.
    void PostModemReset(int32_t portIndex);
    void PostMenuChanged();

    platform::LocalEndpoint& endpoint() { return *endpoint_; }

private:
    void onMessage(quint32 kind, const QByteArray& payload);
    void quit(int32_t data);
    // Carries out the oldest waiting command unless one is running.
    void runPending();

    LaunchCommandHost& host_;
    std::unique_ptr<platform::LocalEndpoint> endpoint_;
    std::deque<std::pair<int32_t, int32_t>> pending_;
    bool running_ = false;
    bool runningInside_ = false;  // a command inside the running one's modal form
    bool runScheduled_ = false;
    int dropped_ = 0;
};

// Menu commands of the main window without a dialog of their own.
// "Request Exchange Sales": the data-access export
// "RequestKelvoSQLExchangeSalesProcess", bound on first use (a miss is
// reported once) and called without arguments.
void RequestExchangeSales();
// "Force Device Online": the new check state as "ForceDeviceOnline" of
// "System Settings" (machine), 1 checked, 0 not; false when not stored.
bool WriteForceDeviceOnline(bool checked);
// "Language setup" opens the language editor of this library through
// ModuleLauncher::InvokeModuleDialog with the clerk entry.
inline constexpr const char* kLanguageLibrary = "Lexwyn.dll";

} // namespace shell
