#pragma once
// The main window's switches and figures that the layers below the shell
// read or set, and the few things they ask of the window itself.
//
// The program entry owns one MainWindowState and installs it before the
// main window is made (ScopedMainState); the window shows and changes it,
// the links, dispatch and update code read it through MainState(). Without
// an installed one, MainState() answers a process-wide default, so a folder's
// own tests need no window.
//
// Main thread only, apart from shuttingDown (atomic) and clerksLock.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include <QString>

class QWidget;

namespace services {

// What the code below the shell asks of the main window. The window installs
// its own while it has controls; none installed: each answers as a window
// without controls would.
class MainWindowView {
public:
    virtual ~MainWindowView() = default;
    // The parent of the port objects.
    virtual QWidget* widget() = 0;
    // The status bar of the links' panels; false while the window has none.
    virtual bool hasStatusBar() const = 0;
    virtual void clearStatusBar() = 0;
    virtual void addStatusBarControl(QWidget* control, int stretch = 0) = 0;
    // The commands that act on the links' figures, and a refresh of the
    // commands' enabled states.
    virtual void setLinkCommands(std::function<void()> resetSaleStats,
                                 std::function<void(bool detailed)> setReceiptDetailed) = 0;
    // Sets the check mark of a named menu item.
    virtual void setMenuChecked(const QString& itemName, bool checked) = 0;
    // Queues a modem reset of a port slot behind the window's pending events;
    // false when the window cannot take it.
    virtual bool postModemReset(int slot) = 0;
    // Repaints the window.
    virtual void refresh() = 0;
};

struct MainWindowState {
    // 1 from the start of the main window's destruction; socket handlers that
    // still get events skip their work.
    std::atomic<uint8_t> shuttingDown{0};
    // Guards the local clerk data for the clerk look-ups and clock updates,
    // which may run on worker threads.
    std::recursive_mutex clerksLock;

    // ---- the update menu's switches
    bool noTillResets = false;       // "No Till Resets"
    bool noRamUpdates = false;       // "No RAM Updates"
    bool forceDeviceOnline = false;  // "Force Device Online" (SQL mode)
    bool salesChecked = false;       // "&Sales"
    bool detailChecked = false;      // "&Detail"

    // ---- the status bar's sale figures and their daily reset
    int32_t statusbarResetTime = 0;
    int64_t statusbarLastReset = 0;
    double saleStatsTotal = 0;
    int32_t saleStatsSales = 0;

    // The window's controls; null while it has none.
    MainWindowView* view = nullptr;
};

// The installed state, or the process-wide default.
MainWindowState& MainState();

// Installs a state for its life and puts the one before it back.
class ScopedMainState {
public:
    explicit ScopedMainState(MainWindowState& state);
    ~ScopedMainState();
    ScopedMainState(const ScopedMainState&) = delete;
    ScopedMainState& operator=(const ScopedMainState&) = delete;

private:
    MainWindowState* previous_;
};

} // namespace services
