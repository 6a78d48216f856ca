#pragma once
// The controls of the main window and what they do: the main menu and the
// three popup menus, the activity area with its tool-bar docks, the two
// activity lists with their splitter, the status bar with the logoff button,
// the tray icon; the logon check, the views and their last-view rule, the
// floating panels, and the window layout kept per user ("MainProperties",
// "StatusBar").
//
// Every control and menu item is named as the window's components are, so a
// test finds it with findChild. Menu commands that open a dialog of another
// part of the program go through OpenDialog (shell/dialogregistry.h); while
// no dialog is registered for one, its items are disabled. The work of other
// layers (settings save, till updates, sales statistics ...) comes in through
// MainUiHost; a command whose host function is empty is disabled too.
//
// Main thread only. The window owns this object; build it after the window's
// own construction and before its creation handler lays the lists out.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include "components/fFloatSite.h"
#include "services/activityqueue.h"

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPushButton;
class QRubberBand;
class QSystemTrayIcon;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QWidget;

namespace components {
class TMenuToolBar;
class TNubosPanel;
class TNuboPanelStatus;
}
namespace platform {
class LocalDatabase;
class SettingsStore;
}

namespace shell {

class AlignHost;
class AlignSplitter;
class TfrmVELLogon;

// What the controls need of the rest of the program.
struct MainUiHost {
    std::function<platform::LocalDatabase*()> localDatabase;  // file-mode logon
    std::function<bool()> modifyDialogsOpen;                  // a module dialog cannot close yet
    std::function<void()> loadUserToolButtons;                // rebuilds the tool bar and its menu entries
    std::function<void()> saveGlobalSettings;                 // the settings block to its file
    std::function<void()> requestTillUpdatesNow;
    std::function<void(bool detailed)> setReceiptDetailed;    // SQL mode, "&Detail" changed
    std::function<void()> forceUpdateToAll;
    std::function<void()> cashSales;
    std::function<void()> cashUpProgram;                      // SQL mode "Cash Up": starts the suite's cash-up program
    std::function<void()> resetTillReportFlags;               // SetTerminalsResetSalesFlag over the tills
    std::function<void()> resetSaleStats;                     // the status bar's totals and their panels
    std::function<void(bool below)> displayTextBelow;         // tool button captions below the icons
    std::function<void()> menuChanged;                        // the window's menu was put back or removed
    std::function<void()> terminateApplication;               // logon "Shutdown", tray "Exit"
    std::function<void()> exitProgram;                        // File "E&xit" (asks first)
    std::function<void()> trayExit;                           // tray "Exit"
    int32_t* statusbarResetTime = nullptr;                    // the window's reset time field
    // How questions and warnings are asked; tests put their own.
    std::function<bool(const QString& text, const QString& caption)> confirm;
    std::function<void(const QString& text, const QString& caption)> warn;
    // Runs the logon window modally; tests drive it instead.
    std::function<void(TfrmVELLogon& window)> runLogonWindow;
};

// The rectangle a drop frame covers, edges as drawn (right and bottom
// exclusive); all zero for no frame.
struct DockRect {
    int L = 0, T = 0, R = 0, B = 0;
    bool isZero() const { return L == 0 && T == 0 && R == 0 && B == 0; }
    bool operator==(const DockRect&) const = default;
};

class TfrmMainUi : public QObject, public components::FloatSiteHost {
    Q_OBJECT
public:
    TfrmMainUi(QMainWindow* window, MainUiHost host);
    ~TfrmMainUi() override;

    QMainWindow* window() const { return window_; }
    MainUiHost& host() { return host_; }

    // ---- logon (the window's logon check, logoff button, tray click)
    void ShowLogon();
    void btnLogoffClick();
    void tiKelvoClick();
    void BringMainWindowUp();
    // Whether clerk logon at the server is on (settings block).
    bool clerkLogonRequired() const;

    // ---- activity lists
    void LayoutActivityPanels();
    void PlaceActivitySplitter(QWidget* panel);
    DockRect ComputeDockFrame(QWidget* panel, int X, int Y);
    void DrawDockFrame(QWidget* panel, bool hide, DockRect& rect);
    bool dockFrameShown() const { return frameShown_; }
    // Writes the six layout values of the two lists ("System Settings").
    void SaveActivityPanelLayout();
    void SplitATW1Click();

    // ---- views and layout
    void UpdateViewMenus();
    void CheckShowMenuItems(bool v);
    void CheckShowActivityItems(bool v);
    void CheckShowStatusBarItems(bool v);
    void CheckShowToolbarItems(bool v);
    bool viewVisible(int view) const;  // 1 menu, 2 activity, 3 status bar, 4 tool bar
    void SaveWindowLayout();
    void LoadWindowLayout();
    // The activity window on its own (true: floating at its remembered place,
    // carrying the menu as a tool bar) or back inside the main window.
    void SetActivityWindowAlone(bool alone);
    // With the corporate link the page tabs show and the sites page gets its
    // panel.
    void ShowCorporatePage();
    bool RestoreFloatingControl(platform::SettingsStore& store, QWidget* panel, const QString& name, bool force);
    static QRect ReadSavedBounds(platform::SettingsStore& store, const QString& name);
    // The width of every named control of the status bar under "StatusBar"
    // (user).
    void SaveStatusBarLayout();
    // The status bar's controls left to right; the logoff panel is the last.
    // The links fill the rest: ClearStatusBar frees every control but the
    // logoff panel, from the last to the first, and AddStatusBarControl puts
    // one more in front of the logoff panel.
    QList<QWidget*> StatusBarControls() const;
    void ClearStatusBar();
    void AddStatusBarControl(QWidget* control, int stretch = 0);
    // The tool bar's dock, null while it floats.
    QWidget* toolBarDock() const;
    void DockToolBar(QWidget* dock);
    void FloatToolBar(const QRect& bounds);
    bool toolBarFloating() const;
    bool hasMenu() const;
    void SetTrayIconActive(bool active);
    bool trayIconActive() const { return trayActive_; }
    void ApplicationMinimize();

    // ---- menus
    void ShowUpdateMenuChecks();
    // Ticks "&Keypad", "&PLU", "&Member" and "&Other" from bits 1 to 4
    // of an update-enable word; "&Update" is left as it is.
    void CheckSelectiveUpdateItems(uint16_t word);
    // Enables the items whose dialog or host function exists.
    void UpdateCommandStates();

    // FloatSiteHost
    QWidget* activityPanel() override;
    QWidget* activitySite() override;

    // ---- controls
    QMenuBar* mnuMain = nullptr;
    QMenu* pmuATW = nullptr;
    QMenu* pmuViews = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QWidget* pnlActivitySite = nullptr;
    components::TNubosPanel* pnlActivity = nullptr;
    components::TMenuToolBar* MenuToolBar1 = nullptr;
    QWidget* docTop = nullptr;
    QWidget* docRight = nullptr;
    QWidget* docBottom = nullptr;
    QWidget* docLeft = nullptr;
    QToolBar* tbrToolButtons = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* tabATW = nullptr;
    QWidget* tabCorporate = nullptr;
    QWidget* pnlCorp = nullptr;
    QTabWidget* pgeCorp = nullptr;
    AlignHost* pnlATWHost = nullptr;
    components::TNubosPanel* pnlATW = nullptr;
    components::TNubosPanel* pnlUpdateATW = nullptr;
    QTreeWidget* lstATW = nullptr;
    QTreeWidget* lstUpdateATW = nullptr;
    AlignSplitter* sptATW = nullptr;
    QWidget* pnlStatusDock = nullptr;  // the status bar's parent while it is docked
    components::TNuboPanelStatus* pnlStatus = nullptr;
    QWidget* pnlLogoff = nullptr;
    QPushButton* btnLogoff = nullptr;
    QSystemTrayIcon* tiKelvo = nullptr;

    // Finds a menu item by its name (the first of that name, searched once and
    // then kept while it lives under that name).
    QAction* item(const QString& name) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    mutable QHash<QString, QPointer<QAction>> foundItems_;
    void buildMenus();
    void buildActivityArea();
    void buildStatusBar();
    QAction* addItem(QMenu* menu, const char* name, const char* caption, void (TfrmMainUi::*slot)() = nullptr);
    QMenu* addSubmenu(QWidget* parent, const char* name, const char* caption);
    void viewItemClicked(QAction* item, int view);
    void showMenuClick(bool wasChecked);
    void showActivityClick(bool wasChecked);
    void showStatusBarClick(bool wasChecked);
    void showToolbarClick(bool wasChecked);
    void updateOptionClick();
    void selectiveUpdateClick(QAction* item, int bit);
    void salesClick();
    void detailClick();
    void resetTillReportDataClick();
    void clearSaleTotalsClick();
    void autoResetClick();
    void openDialogItem(QAction* item);
    QWidget* panelOf(QObject* control) const;
    void mouseDown(QObject* control, const QPoint& p);
    void mouseMove(QObject* control, const QPoint& p, Qt::MouseButtons buttons);
    void mouseUp(QObject* control, const QPoint& p, Qt::MouseButton button);
    bool confirm(const QString& text, const QString& caption);
    void warn(const QString& text, const QString& caption);

    QMainWindow* window_;
    MainUiHost host_;
    services::ActivityWindowLists lists_;
    bool trayActive_ = false;
    // A logoff changed the clerk before the logon is shown again.
    bool clerkLoggedOff_ = false;
    // Drag state of the activity lists.
    QPoint pressPoint_;
    QPointer<QWidget> dragPanel_;
    DockRect frame_;
    bool frameShown_ = false;
    QRubberBand* frameBand_ = nullptr;
};

// The window's controls; null outside their life.
TfrmMainUi* MainUi();

} // namespace shell
