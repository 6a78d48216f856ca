#pragma once
// The main window's lifecycle: construction, creation (SQL edition, local
// tables, version upgrades, the settings save, communications, the
// one-second timer), the close rules and the destruction that stops every
// thread and port before anything they use is freed.
//
// The window's controls (menus, tool bars, tray icon, activity lists) are
// built on top of this; the states they show are kept here as plain values.
//
// Main thread only. Created by the program's start-up after the record
// stores exist, creation run once by FormCreate; FormDestroy runs from the
// destructor (once).

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <QMainWindow>

#include "services/mainstate.h"

class QTimer;

namespace tillstore { class ListStruct; }

namespace shell {

class MainWindowLaunch;

// The Ethernet message type bytes the message handling accepts.
const std::bitset<256>& EthernetMessageTypeSet();

// 1 from the start of the main window's destruction (the program state's).
inline std::atomic<uint8_t>& ShuttingDown = services::MainState().shuttingDown;

// Guards the local clerk data for the clerk look-ups and clock updates, which
// may run on worker threads.
std::recursive_mutex& ClerksLock();

// Writes the global settings block to its file (SQL mode reports the update
// state first). A file that cannot be written is skipped without a message.
void SaveGlobalSettings();

// The longest the destruction waits for the worker threads in all.
constexpr int WorkerJoinLimitMs = 5000;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* owner = nullptr);
    ~TfrmMain() override;

    void FormCreate();
    void FormDestroy();
    // Starts communications; answers their result.
    int StartServer();
    // The Update menu's ticks from the update-enable word in force.
    void ShowUpdateMenuChecks();
    // Its four selective items from bits 1 to 4 of the given word.
    void CheckSelectiveUpdateItems(uint16_t word);
    // Carries out a launch command (1 to 7 dialogs, 9 quit, 10 activity window).
    void OpenDialog(int32_t command, int32_t data);
    // Launch commands, module libraries, tool buttons and bridges.
    MainWindowLaunch* launch() const { return launch_.get(); }

    // The three ways to end the program.
    void Exit1Click();
    void Exit2Click();
    // The close question of the window; true lets it close.
    bool FormCloseQuery();

    // How the close rules ask: the confirmation and the warning. Tests and
    // a headless run put their own in place.
    std::function<bool(const QString& text)> confirm;
    std::function<void(const QString& text, const QString& caption)> warn;

    // ---- states the window's controls show; those the layers below read
    // live in the program's state object
    services::MainWindowState& state;
    bool& noTillResets = state.noTillResets;            // "No Till Resets"
    bool& noRamUpdates = state.noRamUpdates;            // "No RAM Updates"
    bool trayEnabled = false;                           // tray icon active
    bool& forceDeviceOnline = state.forceDeviceOnline;  // "Force Device Online" (SQL mode)
    bool forceDeviceOnlineVisible = false;
    bool splitATW = false;           // "Split ATW"
    std::array<bool, 5> updateChecks{};  // "&Update", "&Keypad", "&PLU", "&Member", "&Other"
    bool& salesChecked = state.salesChecked;  // "&Sales"
    uint32_t salesMenuSyncCounter = 0;
    bool& detailChecked = state.detailChecked;  // "&Detail"
    bool pluNotesVisible = true;     // "PLU Notes"
    bool tableRestoreVisible = false;
    bool requestUpdatesVisible = false;
    QString trayHint;
    int32_t timeAttendanceInterval = 0;
    int32_t& statusbarResetTime = state.statusbarResetTime;
    int64_t& statusbarLastReset = state.statusbarLastReset;
    double& saleStatsTotal = state.saleStatsTotal;
    int32_t& saleStatsSales = state.saleStatsSales;
    bool kitchenMonitorAnswered = false;
    int communicationsResult = 0;

    QTimer* Timer1 = nullptr;
    // The locks the communication, dispatch and update code take; member 3
    // is the send lock of the till message queue.
    std::mutex& criticalSection(int member) { return sections_[size_t(member - 1)]; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ApplySQLEditionSettings();
    void WalkTillRecords(tillstore::ListStruct& tills);
    void onTimer();

    std::array<std::mutex, 4> sections_;
    std::unique_ptr<MainWindowLaunch> launch_;
    std::unique_ptr<services::MainWindowView> view_;
    bool created_ = false;
    bool destroyed_ = false;
    bool closeAllowed_ = false;
};

// The process's main window; null outside its life.
TfrmMain* MainWindow();

// False on the offscreen (headless) platform, where a box would wait for a
// click nobody can give.
bool DisplayPresent();

// The SQL edition's step of the creation, usable without a window.
void ApplySQLEditionSettings(TfrmMain* window);

} // namespace shell
