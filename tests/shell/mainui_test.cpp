/*
 * Drives a real main window through its menu items, panels and mouse events, then compares
 * widgets, geometry and stored settings. The window comes from MainUiFixture; tests that need a
 * host callback close it and open it again with a changed host. Items are triggered as a user
 * would, so a disabled one does nothing. Settings link one opening to the next: layout tests save,
 * close, open and load, or read and write the stored values directly. Dialog registry, activity
 * queue and sink outlive a window, so tests that use them put them back at the end.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>

#include "components/menutoolbar.h"
#include "components/nubospanel.h"
#include "platform/activity.h"
#include "services/activityqueue.h"
#include "services/dialogregistry.h"
#include "shell/mainlayout.h"
#include "services/registry.h"
#include "tests/shell/mainui_fixture.h"
#include "tests/support/waitfor.h"

using components::PanelAlign;
using components::PanelAlignment;
using mainuitest::MainUiFixture;
using namespace shell;
using namespace services;

namespace {

// Expected state of one menu item right after the window opens. The checked value is compared only
// for checkable items.
struct ItemState {
    const char* name;
    const char* caption;
    bool visible;
    bool checkable;
    bool checked;
};

// The designed menus: captions, hidden items and check marks.
const ItemState kItems[] = {
    {"mngFile", "&File", true, false, false},
    {"Exit1", "E&xit", true, false, false},
    {"mngEdit", "&Edit", true, false, false},
    {"ToolBarConfiguration1", "Toolbar Configuration", true, false, false},
    {"CashUp1", "Cash Up", true, false, false},
    {"mitCommunications", "Communications", true, false, false},
    {"CreditData", "Credit Cards", true, false, false},
    {"LoyaltyData1", "Member Data", true, false, false},
    {"Languagesetup1", "Language setup", true, false, false},
    {"PreparationInstructions1", "PLU Notes", true, false, false},
    {"ResetTillReportData1", "Reset Till Report Data", true, false, false},
    {"ResetStatusbarTotals1", "Statusbar Options", true, false, false},
    {"g1", "Clear sale totals", true, false, false},
    {"Autoreset2", "Auto reset", true, false, false},
    {"TillTraffic1", "Till Traffic", false, false, false},
    {"TableManager1", "Table Manager", false, false, false},
    {"TableRestore1", "Table Restore", true, false, false},
    {"TillTest1", "Till Test", true, false, false},
    {"UpdateManager1", "Till Manager", true, false, false},
    {"Window1", "&Window", true, false, false},
    {"ShowMain1", "Show Menu", true, true, true},
    {"ShowActivity1", "Show Activity", true, true, true},
    {"ShowStatusBar1", "Show StatusBar", true, true, true},
    {"ShowToolbar1", "Show Toolbar", true, true, true},
    {"Help1", "&Help", true, false, false},
    {"Contents1", "&Contents", true, false, false},
    {"SearchforHelpOn1", "&Search for Help On...", true, false, false},
    {"About1", "&About...", true, false, false},
    {"Views1", "Views", true, false, false},
    {"ShowMain3", "Show Menu", true, true, true},
    {"ShowToolbar3", "Show Toolbar", true, true, true},
    {"Update1", "&Update", false, true, true},
    {"RequestUpdates1", "Request Updates", true, false, false},
    {"NoResetTills1", "No Till Resets", false, true, false},
    {"NoRAMUpdates1", "No RAM Updates", false, true, false},
    {"SelectiveUpdate1", "Selective U&pdate", false, false, false},
    {"smuKeypad", "&Keypad", true, true, false},
    {"smuOther", "&Other", true, true, false},
    {"Sales2", "&Sales", false, true, true},
    {"ForceUpdateToAll1", "Force Update", false, false, false},
    {"RequestExchangeSales1", "Request Exchange Sales", false, false, false},
    {"CashSales1", "Cash Sales", false, false, false},
    {"ATWSettings1", "ATW Settings", true, false, false},
    {"Detail1", "&Detail", true, true, true},
    {"SplitATW1", "Split ATW", true, true, false},
    {"TillManager1", "Till Manager", true, false, false},
    {"miForceDeviceOnline", "Force Device Online", true, true, false},
    {"ShowMain2", "Show Menu", true, true, true},
    {"Displaytextbelow1", "Display text below", true, true, true},
    {"Status1", "Statusbar Options", true, false, false},
    {"Clearsaletotals1", "Clear sale totals", true, false, false},
    {"Autoreset1", "Auto reset", true, false, false},
    {"Exit2", "Exit", true, false, false},
};

// Holds for both modes, and so has to run before UpdateViewMenus, which in SQL mode can change the
// caption of RequestUpdates1.
void checkMenuTree(MainUiFixture& f) {
    for (const ItemState& s : kItems) {
        // Adds the item's name to a failure message; otherwise a failure in this loop would not
        // tell which row it belongs to.
        SCOPED_TRACE(s.name);
        QAction* a = f.item(s.name);
        // Ends the walk at a missing item, since the next lines use the pointer.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromLatin1(s.caption));
        EXPECT_EQ(a->isVisible(), s.visible);
        EXPECT_EQ(a->isCheckable(), s.checkable);
        if (s.checkable) {
            EXPECT_EQ(a->isChecked(), s.checked);
        }
    }
    EXPECT_EQ(f.item("Exit1")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
    EXPECT_EQ(f.item("TillTraffic1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // The main menu's top level, in order.
    QStringList top;
    // Compared by object name, which is free of the ampersands in the captions, and as a list, so
    // a changed order fails too.
    for (QAction* a : f.window->findChild<QMenuBar*>("mnuMain")->actions()) top << a->objectName();
    EXPECT_EQ(top, (QStringList{"mngFile", "mngEdit", "Window1", "Help1"}));
}

} // namespace

TEST(MainUi, MenuTreeInFileMode) {
    MainUiFixture f(false);
    checkMenuTree(f);
    f.ui->UpdateViewMenus();
    EXPECT_EQ(f.item("RequestUpdates1")->text(), "Request Updates");
    // No dialog registered and no host work: the commands are disabled, not faked.
    for (const char* n : {"CreditData", "CashUp1", "UpdateManager1", "About1", "RequestUpdates1", "g1", "Exit1"})
        EXPECT_FALSE(f.item(n)->isEnabled()) << n;
}

TEST(MainUi, MenuTreeInSqlMode) {
    MainUiFixture f(true);
    checkMenuTree(f);
    // With an empty options word the command requests priority messages. 0x1E, four bits set,
    // brings the update caption back. The caption follows the word only when UpdateViewMenus runs.
    tillstore::SystemSettings().setUpdateOptions(0);
    f.ui->UpdateViewMenus();
    EXPECT_EQ(f.item("RequestUpdates1")->text(), "Request Priority Msgs");
    tillstore::SystemSettings().setUpdateOptions(0x1E);
    f.ui->UpdateViewMenus();
    EXPECT_EQ(f.item("RequestUpdates1")->text(), "Request Updates");
}

TEST(MainUi, RegisteredDialogEnablesItsCommand) {
    MainUiFixture f;
    int opened = 0;
    QWidget* owner = nullptr;
    services::RegisterDialog(services::DialogId::Credit, [&](QWidget* w) {
        ++opened;
        owner = w;
    });
    // No refresh is called in between: registering the dialog is enough to enable the item, and
    // removing it below disables it again.
    EXPECT_TRUE(f.item("CreditData")->isEnabled());
    f.item("CreditData")->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(owner, f.window.get());
    // The registry outlives this test, while the callback refers to opened and owner on its stack,
    // so it has to be taken out before they go.
    RegisterDialog(services::DialogId::Credit, nullptr);
    EXPECT_FALSE(f.item("CreditData")->isEnabled());
    EXPECT_FALSE(services::OpenDialog(services::DialogId::Credit, nullptr));
}

TEST(MainUi, SelectiveUpdateItemsKeepTheSettingsWord) {
    MainUiFixture f;
    int saves = 0;
    // The host is handed over when the window is built, so an added callback takes a close and a
    // new open.
    MainUiHost h = f.host();
    h.saveGlobalSettings = [&] { ++saves; };
    f.close();
    f.open(h);
    tillstore::SystemSettings().setUpdateOptions(0);
    // The word was changed behind the window's back, so the check marks have to be brought in line
    // with it first.
    f.ui->ShowUpdateMenuChecks();
    EXPECT_FALSE(f.item("Update1")->isChecked());
    for (const char* n : {"smuKeypad", "smuPLU", "smuMember"}) f.item(n)->trigger();
    // Three items give three bits: 2 + 4 + 8 = 14, or 0x0E. Update1 stays unchecked until the
    // fourth item is on as well.
    EXPECT_EQ(tillstore::SystemSettings().updateOptions(), 0x0E);
    EXPECT_FALSE(f.item("Update1")->isChecked());
    f.item("smuOther")->trigger();
    EXPECT_TRUE(f.item("Update1")->isChecked());
    f.item("Update1")->trigger();  // unchecks
    EXPECT_EQ(tillstore::SystemSettings().updateOptions(), 0);
    for (const char* n : {"smuKeypad", "smuPLU", "smuMember", "smuOther"}) EXPECT_FALSE(f.item(n)->isChecked());
    f.item("Update1")->trigger();
    // Checking Update1 stores 255, all eight bits, and not just those of the four items.
    EXPECT_EQ(tillstore::SystemSettings().updateOptions(), 255);
    // One save for each trigger: keypad, PLU, member, other, then Update1 off and on. Setting the
    // word directly at the start counts for none.
    EXPECT_EQ(saves, 6);
}

TEST(MainUi, ClearSaleTotalsAsksFirst) {
    MainUiFixture f;
    int resets = 0;
    MainUiHost h = f.host();
    h.resetSaleStats = [&] { ++resets; };
    f.close();
    f.open(h);
    f.answer = false;
    // g1 and Clearsaletotals1 are two entries for one command, so the refusal is tried on the
    // first and the consent on the second.
    f.item("g1")->trigger();
    EXPECT_EQ(resets, 0);
    f.answer = true;
    f.item("Clearsaletotals1")->trigger();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(f.questions.value(0), "Are you sure you wish to clear the sales totals from the statusbar ?");
}

// ---------------------------------------------------------------- activity lists

TEST(MainUi, ActivityListsTrimAndReplaceOnScreen) {
    MainUiFixture f;
    services::CreateActivityQueue();
    // One line more than the 1000 allowed on screen, and all stay: the list is not cut until
    // another line comes.
    for (int i = 0; i < 1001; ++i) services::PostActivityLine(QStringLiteral("line %1").arg(i), platform::MainListed);
    services::FlushActivityWindowQueue(true);
    QTreeWidget* lst = f.window->findChild<QTreeWidget*>("lstATW");
    ASSERT_NE(lst, nullptr);
    EXPECT_EQ(lst->topLevelItemCount(), 1001);
    // More than 1000 on screen: the next line cuts the list back to 900 first.
    services::PostActivityLine(QStringLiteral("waiting"), platform::StatusMain);
    FlushActivityWindowQueue(true);
    EXPECT_EQ(lst->topLevelItemCount(), 901);
    EXPECT_EQ(lst->topLevelItem(0)->text(0), "line 101");
    EXPECT_EQ(lst->topLevelItem(900)->text(0), "waiting");
    PostActivityLine(QStringLiteral("done"), platform::OrdinaryMain);
    FlushActivityWindowQueue(true);
    EXPECT_EQ(lst->topLevelItemCount(), 901);
    EXPECT_EQ(lst->topLevelItem(lst->topLevelItemCount() - 1)->text(0), "done");
    EXPECT_EQ(lst->topLevelItem(lst->topLevelItemCount() - 2)->text(0), "line 1000");
    services::DestroyActivityQueue();
    // The sink outlives the test, so it is cleared along with the queue it fed.
    platform::setActivitySink(nullptr);
}

TEST(MainUi, ActivityPanelsLaidOutFromTheSettings) {
    MainUiFixture f;
    f.window->resize(1024, 768);
    f.window->show();
    // setChecked does not emit triggered, so the mark is set without a user's click and the test
    // calls LayoutActivityPanels itself.
    f.item("SplitATW1")->setChecked(true);
    f.ui->LayoutActivityPanels();
    QWidget* host = f.ui->pnlATWHost;
    // First start: the update list right, 250 wide, the main list fills the rest.
    EXPECT_EQ(PanelAlignment(f.ui->pnlUpdateATW), PanelAlign::Right);
    EXPECT_EQ(f.ui->pnlUpdateATW->width(), 250);
    EXPECT_EQ(f.ui->pnlUpdateATW->geometry().right(), host->contentsRect().right());
    EXPECT_EQ(PanelAlignment(f.ui->pnlATW), PanelAlign::Client);
    EXPECT_TRUE(f.ui->sptATW->isVisible());
    EXPECT_EQ(f.ui->sptATW->width(), 3);
    // QRect::right() is the last column inside, left + width - 1, so two widgets that touch
    // satisfy right() + 1 == x(). From left to right come the main list, the splitter and the
    // update list.
    EXPECT_EQ(f.ui->sptATW->geometry().right() + 1, f.ui->pnlUpdateATW->x());
    EXPECT_EQ(f.ui->pnlATW->geometry().right() + 1, f.ui->sptATW->x());

    // 5 stands for filling the host. With both lists stored that way the update list keeps it and
    // the main list is docked left instead.
    services::WriteRegInteger("ATWUpdatePanelAlign", 5, services::regsection::SystemSettings, services::HKEY_LOCAL_MACHINE);
    WriteRegInteger("ATWPanelAlign", 5, services::regsection::SystemSettings, HKEY_LOCAL_MACHINE);
    f.ui->LayoutActivityPanels();
    EXPECT_EQ(PanelAlignment(f.ui->pnlATW), PanelAlign::Left);
    EXPECT_EQ(f.ui->pnlATW->x(), host->contentsRect().left());

    // Split off: the six values stored, one list filling the host.
    f.item("SplitATW1")->trigger();
    EXPECT_EQ(services::ReadRegInteger("SplitATW", services::regsection::SystemSettings, HKEY_LOCAL_MACHINE, -1), 0);
    // 3 is the left alignment that the main list had on screen, not the 5 written above: what is
    // stored is the layout in use.
    EXPECT_EQ(services::ReadRegInteger("ATWPanelAlign", services::regsection::SystemSettings, HKEY_LOCAL_MACHINE, -1), 3);
    EXPECT_EQ(services::ReadRegInteger("ATWUpdatePanelAlign", services::regsection::SystemSettings, HKEY_LOCAL_MACHINE, -1), 5);
    EXPECT_FALSE(f.ui->pnlUpdateATW->isVisible());
    EXPECT_EQ(f.ui->pnlATW->geometry(), host->contentsRect());
    // Split on stores only the switch.
    WriteRegInteger("ATWPanelAlign", 4, services::regsection::SystemSettings, HKEY_LOCAL_MACHINE);
    f.item("SplitATW1")->trigger();
    EXPECT_EQ(services::ReadRegInteger("SplitATW", services::regsection::SystemSettings, HKEY_LOCAL_MACHINE, -1), 1);
    EXPECT_EQ(services::ReadRegInteger("ATWPanelAlign", services::regsection::SystemSettings, HKEY_LOCAL_MACHINE, -1), 4);
}

// A host too small for its side panels (as before the window is shown)
// gives them less for the time being; with room again each has its own
// size back, and a size set by hand afterwards is the one kept.
TEST(AlignHost, APanelCutByASmallHostGetsItsSizeBackWithRoom) {
    AlignHost host;
    host.resize(0, 0);
    struct Side { PanelAlign align; QSize size; };
    // Just one dimension of each size counts, the width for left and right and the height for top
    // and bottom. The host sets the other one, so the 10 is arbitrary.
    const Side sides[] = {{PanelAlign::Left, {120, 10}}, {PanelAlign::Right, {250, 10}},
                          {PanelAlign::Top, {10, 40}}, {PanelAlign::Bottom, {10, 30}}};
    std::vector<QWidget*> panels;
    for (const Side& s : sides) {
        auto* w = new QWidget(&host);
        components::SetPanelAlignment(w, s.align);
        w->resize(s.size);
        panels.push_back(w);
    }
    auto* client = new QWidget(&host);
    components::SetPanelAlignment(client, PanelAlign::Client);
    host.Realign();
    EXPECT_EQ(panels[1]->width(), 0) << "no room yet";
    // The actual width has dropped to 0 while the wanted one is kept apart from it. That is what
    // lets the panel grow back later.
    EXPECT_EQ(AlignHost::WantedSize(panels[1]).width(), 250);

    host.resize(800, 600);  // the window shown
    host.Realign();
    EXPECT_EQ(panels[0]->width(), 120);
    EXPECT_EQ(panels[1]->width(), 250);
    EXPECT_EQ(panels[1]->geometry().right(), host.contentsRect().right());
    EXPECT_EQ(panels[2]->height(), 40);
    EXPECT_EQ(panels[3]->height(), 30);
    // The centre gets what the sides leave over: 800 - 120 - 250 = 430 wide and 600 - 40 - 30 =
    // 530 high.
    EXPECT_EQ(client->width(), 800 - 120 - 250);
    EXPECT_EQ(client->height(), 600 - 40 - 30);

    // 100 is less than the 120 + 250 the side panels want, so the resize below meets a panel that
    // is already cut.
    host.resize(100, 600);
    host.Realign();
    panels[1]->resize(60, panels[1]->height());  // a splitter drag
    host.resize(800, 600);
    host.Realign();
    // There is room for 250 again, so 60 shows that the resize from outside replaced the wanted
    // size, which a cut made by Realign does not.
    EXPECT_EQ(panels[1]->width(), 60);
    EXPECT_EQ(AlignHost::WantedSize(panels[1]).width(), 60);
}

// The activity lists split while the window was too small to show them
// store the sizes they want, not what the host had room for.
TEST(MainUi, ActivityPanelSizesAreStoredAsWantedNotAsCut) {
    MainUiFixture f;
    f.item("SplitATW1")->setChecked(true);
    f.ui->LayoutActivityPanels();  // never shown: the host has no room
    f.ui->SaveActivityPanelLayout();
    // A result of -1 would mean that nothing was stored, and a small number that the cut width was
    // stored instead of the wanted one.
    EXPECT_EQ(services::ReadRegInteger("ATWUpdatePanelWidth", services::regsection::SystemSettings, HKEY_LOCAL_MACHINE, -1),
              250);
}

// Only a main list that would fill the host as well is put left; the
// stored sizes are applied after the splitter's limits, as stored.
TEST(MainUi, ActivityPanelsKeepAStoredAlignmentOfNoneAndTheStoredSizes) {
    MainUiFixture f;
    f.window->resize(1024, 768);
    f.window->show();
    f.item("SplitATW1")->setChecked(true);
    services::WriteRegInteger("ATWUpdatePanelAlign", 5, services::regsection::SystemSettings, services::HKEY_LOCAL_MACHINE);
    // 0 stands for no alignment. The update list alone fills the host here, so there is no clash
    // and the 0 is kept, unlike a second 5.
    WriteRegInteger("ATWPanelAlign", 0, services::regsection::SystemSettings, HKEY_LOCAL_MACHINE);
    f.ui->LayoutActivityPanels();
    EXPECT_EQ(PanelAlignment(f.ui->pnlATW), PanelAlign::None);

    WriteRegInteger("ATWUpdatePanelAlign", 4, services::regsection::SystemSettings, HKEY_LOCAL_MACHINE);
    // 6 lies below the ten pixels that the splitter enforces. It survives because the stored size
    // is set after the splitter has been placed.
    WriteRegInteger("ATWUpdatePanelWidth", 6, services::regsection::SystemSettings, HKEY_LOCAL_MACHINE);
    // Moves the panel well away from 6, so the width checked below can only come from the
    // settings.
    f.ui->pnlUpdateATW->resize(300, f.ui->pnlUpdateATW->height());
    f.ui->LayoutActivityPanels();
    EXPECT_EQ(PanelAlignment(f.ui->pnlUpdateATW), PanelAlign::Right);
    EXPECT_EQ(f.ui->pnlUpdateATW->width(), 6);
}

TEST(MainUi, SplitterKeepsANarrowPanelAtTenPixels) {
    MainUiFixture f;
    f.window->resize(800, 600);
    f.window->show();
    components::SetPanelAlignment(f.ui->pnlATW, PanelAlign::Left);
    f.ui->pnlATW->resize(4, 100);
    // The splitter takes over the alignment of the panel it is given and widens it from 4 to 10.
    // No stored size is applied afterwards here, so the 10 remains.
    f.ui->PlaceActivitySplitter(f.ui->pnlATW);
    EXPECT_EQ(f.ui->pnlATW->width(), 10);
    EXPECT_EQ(PanelAlignment(f.ui->sptATW), PanelAlign::Left);
}

namespace {
// Delivers one mouse event with its position in the widget and on the screen. sendEvent calls the
// handler directly, so its effect is there on return, without an event loop.
void send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
// A whole drag in three events, with one jump to the target. Both points are in the widget's own
// coordinates. The buttons argument is the state after the event, so none is held at the release.
void drag(QWidget* w, QPoint from, QPoint to) {
    send(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(w, QEvent::MouseMove, to, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}
} // namespace

TEST(MainUi, DraggingTheUpdateListDocksItLeft) {
    MainUiFixture f;
    f.window->resize(1024, 768);
    f.window->show();
    f.item("SplitATW1")->setChecked(true);
    f.ui->LayoutActivityPanels();
    QWidget* host = f.ui->pnlATWHost;
    // An item view gets its mouse events through its viewport, so the drag is sent there and not
    // to the list itself.
    QWidget* upd = f.ui->lstUpdateATW->viewport();
    const QRect before = f.ui->pnlUpdateATW->geometry();

    // Ten pixels or less: no frame, no change.
    drag(upd, QPoint(50, 200), QPoint(60, 205));
    EXPECT_EQ(f.ui->pnlUpdateATW->geometry(), before);
    // Released in the middle of the host: no frame.
    const QPoint middle = upd->mapFrom(host, QPoint(host->width() / 2, host->height() / 2));
    drag(upd, QPoint(50, 200), middle);
    EXPECT_EQ(f.ui->pnlUpdateATW->geometry(), before);

    // Into the left quarter: the frame runs from the host's left edge to the
    // panel's left edge, and the panel docks left in it.
    const QPoint leftQuarter = upd->mapFrom(host, QPoint(host->width() / 8, host->height() / 2));
    drag(upd, QPoint(50, 200), leftQuarter);
    EXPECT_EQ(PanelAlignment(f.ui->pnlUpdateATW), PanelAlign::Left);
    EXPECT_EQ(f.ui->pnlUpdateATW->width(), before.left());
    EXPECT_EQ(f.ui->pnlUpdateATW->x(), 0);
    // A full-height panel dragged to the top quarter takes half the height.
    const QPoint topQuarter = upd->mapFrom(host, QPoint(host->width() / 2, host->height() / 8));
    drag(upd, QPoint(50, 200), topQuarter);
    EXPECT_EQ(PanelAlignment(f.ui->pnlUpdateATW), PanelAlign::Top);
    EXPECT_EQ(f.ui->pnlUpdateATW->height(), host->height() / 2);
    EXPECT_EQ(f.ui->pnlUpdateATW->width(), host->width());
    // The main list has no docked side of its own and fills what the moved panel leaves free.
    EXPECT_EQ(PanelAlignment(f.ui->pnlATW), PanelAlign::Client);
    EXPECT_FALSE(f.ui->dockFrameShown());

    // Without the split, dragging does nothing.
    f.item("SplitATW1")->trigger();
    const QRect main = f.ui->pnlATW->geometry();
    // Goes far to the left, a move that could dock a panel while the split is on.
    drag(f.ui->lstATW->viewport(), QPoint(300, 200), QPoint(5, 200));
    EXPECT_EQ(f.ui->pnlATW->geometry(), main);
}

// ---------------------------------------------------------------- views and layout

TEST(MainUi, LastVisibleViewCannotBeHidden) {
    MainUiFixture f;
    f.window->show();
    f.item("ShowMain1")->trigger();  // the menu goes, the window stays
    EXPECT_FALSE(f.ui->hasMenu());
    f.item("ShowActivity1")->trigger();
    // The activity area is gone, so the status bar in it is too; the tool bar
    // floats on.
    EXPECT_FALSE(f.ui->viewVisible(2));
    EXPECT_FALSE(f.ui->viewVisible(3));
    EXPECT_TRUE(f.ui->toolBarFloating());
    EXPECT_TRUE(f.ui->viewVisible(4));
    // The tool bar was the last view still shown besides the bare window. Any of the menus' copies
    // of an item can hide it, here the second one.
    f.item("ShowToolbar2")->trigger();
    // Enabled states and check marks are brought up to date by this call, so it has to come before
    // they are compared.
    f.ui->UpdateViewMenus();
    for (const char* n : {"ShowMain1", "ShowMain2", "ShowMain3"}) EXPECT_FALSE(f.item(n)->isEnabled()) << n;
    EXPECT_FALSE(f.item("ShowMain1")->isChecked());
    f.item("ShowMain1")->trigger();  // disabled: nothing happens
    EXPECT_FALSE(f.ui->hasMenu());

    // One view back is enough to enable the items again. The status bar returns with the area it
    // lies in, while the tool bar, hidden through its own item, stays away.
    f.item("ShowActivity1")->trigger();
    f.ui->UpdateViewMenus();
    for (const char* n : {"ShowMain1", "ShowActivity2", "ShowStatusBar3", "ShowToolbar1"})
        EXPECT_TRUE(f.item(n)->isEnabled()) << n;
    EXPECT_TRUE(f.item("ShowStatusBar1")->isChecked());
    EXPECT_FALSE(f.item("ShowToolbar1")->isChecked());
}

TEST(MainUi, LayoutSavedAndRestoredAcrossTwoStarts) {
    MainUiFixture f;
    // No layout key yet: the designed layout, 600 high.
    f.ui->LoadWindowLayout();
    EXPECT_EQ(f.window->height(), 600);
    EXPECT_EQ(f.ui->toolBarDock(), f.ui->docLeft);

    f.window->show();
    // Place, size, dock and menu all differ from the designed layout, so a load that did nothing
    // would be noticed.
    f.window->move(40, 30);
    f.window->resize(900, 700);
    f.ui->DockToolBar(f.ui->docTop);
    f.item("ShowMain1")->trigger();
    // The links fill the status bar; a named control of it keeps its width.
    auto* panel = new QLabel();
    panel->setObjectName("zpnlTillsOnline");
    f.ui->AddStatusBarControl(panel);
    panel->setFixedWidth(123);
    f.ui->SaveWindowLayout();
    // The status bar is saved by a call of its own; SaveWindowLayout is not relied on for the
    // control widths.
    f.ui->SaveStatusBarLayout();
    f.close();

    f.open();
    // Loaded before the window is shown, so it comes up in its saved state.
    f.ui->LoadWindowLayout();
    f.window->show();
    EXPECT_EQ(f.window->size(), QSize(900, 700));
    EXPECT_EQ(f.window->pos(), QPoint(40, 30));
    EXPECT_EQ(f.ui->toolBarDock(), f.ui->docTop);
    EXPECT_FALSE(f.ui->hasMenu());
    EXPECT_TRUE(f.item("ShowToolbar2")->isChecked());
    // The width is stored under the control's object name, which is why the label was given one.
    EXPECT_EQ(services::ReadRegInteger("zpnlTillsOnline", services::regsection::StatusBar, services::HKEY_CURRENT_USER, -1), 123);
    platform::SettingsStore& user = platform::SettingsStore::user();
    const QString key = QLatin1String(components::kMainPropertiesKey);
    // The dock is stored by name, not as a number. In the values below, -1 would mean that nothing
    // was written.
    EXPECT_EQ(user.readString(key, "Docked_To").value_or(""), "docTop");
    EXPECT_EQ(user.readInteger(key, "Main_Floating").value_or(-1), 1);
    EXPECT_EQ(user.readInteger(key, "Activity_Floating").value_or(-1), 0);
    EXPECT_EQ(user.readInteger(key, "Activity_Visible").value_or(-1), 1);
    EXPECT_EQ(user.readInteger(key, "Status_Visible").value_or(-1), 1);

    // A floating tool bar comes back floating at its place and width.
    f.ui->FloatToolBar(QRect(200, 150, 300, 40));
    f.ui->SaveWindowLayout();
    f.close();
    f.open();
    f.ui->LoadWindowLayout();
    EXPECT_TRUE(f.ui->toolBarFloating());
    EXPECT_EQ(f.ui->tbrToolButtons->pos(), QPoint(200, 150));
    EXPECT_EQ(f.ui->tbrToolButtons->width(), 300);
}

TEST(MainUi, TrayQuitKeepsTheFloatingPlaces) {
    MainUiFixture f;
    f.ui->SetTrayIconActive(true);
    f.ui->SaveWindowLayout();
    const QString key = QLatin1String(components::kMainPropertiesKey);
    // The settings are fresh, so a missing value means that the save left it out. With the tray
    // icon active the activity panel's place is skipped, while that of the main window is still
    // written.
    EXPECT_FALSE(platform::SettingsStore::user().readInteger(key, "Activity_Floating").has_value());
    EXPECT_TRUE(platform::SettingsStore::user().readInteger(key, "Main_Floating").has_value());
}

TEST(MainUi, ActivityPanelFloatsAtItsSavedPlace) {
    MainUiFixture f;
    f.window->show();
    platform::SettingsStore& user = platform::SettingsStore::user();
    const QString key = QLatin1String(components::kMainPropertiesKey);
    EXPECT_FALSE(f.ui->RestoreFloatingControl(user, f.ui->pnlActivity, "Activity", false));  // nothing saved
    // 0 means that the panel was docked at the last save. The place is still kept with it, for a
    // call that forces it to float.
    user.writeInteger(key, "Activity_Floating", 0);
    user.writeInteger(key, "Activity_Left", 70);
    user.writeInteger(key, "Activity_Top", 80);
    user.writeInteger(key, "Activity_Width", 500);
    user.writeInteger(key, "Activity_Height", 300);
    // With false as the last argument the stored 0 decides and the panel stays docked. With true,
    // as in the next call, it floats at the saved place regardless.
    EXPECT_FALSE(f.ui->RestoreFloatingControl(user, f.ui->pnlActivity, "Activity", false));
    ASSERT_TRUE(f.ui->RestoreFloatingControl(user, f.ui->pnlActivity, "Activity", true));
    // The panel floats inside another widget, so place, size and closing are checked on that one
    // and not on the panel.
    QWidget* site = components::FloatingHostOf(f.ui->pnlActivity);
    ASSERT_NE(site, f.ui->pnlActivity);
    EXPECT_EQ(site->pos(), QPoint(70, 80));
    EXPECT_EQ(site->size(), QSize(500, 300));
    // Closing the floating window docks the panel back and saves its place.
    site->close();
    EXPECT_FALSE(site->isWindow());
    // The carrying widget is not destroyed by the close. It becomes a child of the panel's site
    // again, so the pointer can still be used here.
    EXPECT_EQ(site->parentWidget(), f.ui->pnlActivitySite);
    EXPECT_TRUE(f.ui->viewVisible(2));
    // Saved as 1, since the panel was still floating when its window was closed.
    EXPECT_EQ(user.readInteger(key, "Activity_Floating").value_or(-1), 1);
    // It floats again from the docked site.
    ASSERT_TRUE(f.ui->RestoreFloatingControl(user, f.ui->pnlActivity, "Activity", true));
    EXPECT_TRUE(components::FloatingHostOf(f.ui->pnlActivity)->isWindow());
}

// ---------------------------------------------------------------- screenshot

namespace {
// Collects the names of sibling widgets that cover each other, at every depth below parent. Hidden
// and empty widgets take no space, and windows may lie over others, so they are left out.
void collectOverlaps(QWidget* parent, QStringList& overlaps) {
    QList<QWidget*> kids;
    for (QObject* o : parent->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && w->isVisible() && !w->size().isEmpty())
            kids << w;
    for (int i = 0; i < kids.size(); ++i) {
        // Starts at i + 1, so a pair is compared once and no widget with itself. Siblings share
        // their parent's coordinates, so their geometries can be compared directly.
        for (int j = i + 1; j < kids.size(); ++j)
            if (kids[i]->geometry().intersects(kids[j]->geometry()))
                overlaps << kids[i]->objectName() + " / " + kids[j]->objectName();
        collectOverlaps(kids[i], overlaps);
    }
}
} // namespace

TEST(MainUi, WindowLaysOutWithoutOverlapsAt1024x768) {
    MainUiFixture f;
    tillstore::SystemSettings().setClerkLogonAtServer(1);
    // Nobody logs on in this test, so the logoff panel is shown by hand to take part in the
    // layout.
    f.ui->pnlLogoff->show();
    f.item("SplitATW1")->setChecked(true);
    f.window->resize(1024, 768);
    f.window->show();
    f.ui->LayoutActivityPanels();
    // Gives the tool bar some buttons, so it takes up space as it does in use.
    f.ui->tbrToolButtons->addAction("Keypads");
    f.ui->tbrToolButtons->addAction("Tills");
    ASSERT_TRUE(testsupport::waitFor([&] { return f.window->isVisible(); }));
    // Lets pending layout requests finish before the picture is taken and the geometry read.
    QCoreApplication::processEvents();

    const QImage shot = f.window->grab().toImage();
    // The grabbed image counts device pixels: with a ratio of 2 it would be 2048 by 1536.
    EXPECT_EQ(shot.size(), QSize(1024, 768) * f.window->devicePixelRatioF());
    const QString png = f.folder.file("mainwindow-1024x768.png");
    ASSERT_TRUE(shot.save(png, "PNG"));
    // Read back from the file, so the check covers what was written and not just the image in
    // memory.
    EXPECT_TRUE(QImage(png).size() == shot.size());

    QStringList overlaps;
    collectOverlaps(f.window.get(), overlaps);
    EXPECT_TRUE(overlaps.isEmpty()) << overlaps.join(", ").toStdString();
    for (const char* n : {"pnlATW", "pnlUpdateATW", "pnlStatus", "btnLogoff", "tbrToolButtons", "mnuMain"}) {
        QWidget* w = f.window->findChild<QWidget*>(n);
        ASSERT_NE(w, nullptr) << n;
        EXPECT_TRUE(w->isVisible()) << n;
        // geometry() would be relative to the parent, which differs from widget to widget, so the
        // corner is converted to window coordinates.
        const QRect inWindow(w->mapTo(f.window.get(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(f.window->rect().contains(inWindow)) << n;
    }
}

TEST(MainUi, ActivityWindowOnItsOwnAndBack) {
    MainUiFixture f;
    f.window->show();
    const QString key = QLatin1String(components::kMainPropertiesKey);
    platform::SettingsStore& user = platform::SettingsStore::user();
    // No place saved yet (a fresh installation): it floats where it stands.
    EXPECT_FALSE(user.readInteger(key, "Activity_Floating").has_value());
    f.ui->SetActivityWindowAlone(true);
    QWidget* fresh = components::FloatingHostOf(f.ui->pnlActivity);
    EXPECT_TRUE(fresh->isWindow());
    // No size was saved, so only a usable minimum is asked for, not exact numbers.
    EXPECT_GE(fresh->width(), 200);
    EXPECT_GE(fresh->height(), 150);
    EXPECT_FALSE(f.item("mngFile")->isVisible());
    EXPECT_TRUE(f.ui->MenuToolBar1->isVisible());
    f.ui->SetActivityWindowAlone(false);
    EXPECT_FALSE(components::FloatingHostOf(f.ui->pnlActivity)->isWindow());
    EXPECT_TRUE(f.item("mngFile")->isVisible());
    EXPECT_FALSE(f.ui->MenuToolBar1->isVisible());

    // Docked at the last save: forced to float at the saved place.
    user.writeInteger(key, "Activity_Floating", 0);
    user.writeInteger(key, "Activity_Left", 40);
    user.writeInteger(key, "Activity_Top", 30);
    user.writeInteger(key, "Activity_Width", 500);
    user.writeInteger(key, "Activity_Height", 300);
    f.ui->SetActivityWindowAlone(true);
    QWidget* site = components::FloatingHostOf(f.ui->pnlActivity);
    EXPECT_TRUE(site->isWindow());
    EXPECT_FALSE(f.item("mngFile")->isVisible());
    EXPECT_FALSE(f.item("Window1")->isVisible());
    EXPECT_FALSE(f.item("Views1")->isVisible());
    EXPECT_TRUE(f.ui->MenuToolBar1->isVisible());
    // While the activity window stands alone the menus move to this bar: it borrows mnuMain and
    // gives it back below, where Menu() is null again.
    EXPECT_EQ(f.ui->MenuToolBar1->Menu(), f.ui->mnuMain);

    f.ui->SetActivityWindowAlone(false);
    EXPECT_FALSE(components::FloatingHostOf(f.ui->pnlActivity)->isWindow());
    EXPECT_TRUE(f.item("mngFile")->isVisible());
    EXPECT_TRUE(f.item("Window1")->isVisible());
    EXPECT_FALSE(f.ui->MenuToolBar1->isVisible());
    EXPECT_EQ(f.ui->MenuToolBar1->Menu(), nullptr);
    EXPECT_TRUE(f.ui->viewVisible(2));
    // The 0 written above has become 1: going back to the dock saves the panel as floating, the
    // state it was in until then.
    EXPECT_EQ(user.readInteger(key, "Activity_Floating").value_or(-1), 1);
}

TEST(MainUi, CorporateLinkShowsThePageTabs) {
    MainUiFixture f;
    f.window->show();
    // The tabs stay out of sight until the corporate page gives them something to choose between.
    EXPECT_FALSE(f.ui->PageControl1->tabBar()->isVisible());
    f.ui->ShowCorporatePage();
    EXPECT_TRUE(f.ui->PageControl1->tabBar()->isVisible());
    EXPECT_EQ(f.ui->PageControl1->tabText(1), "Corporate");
    EXPECT_NE(f.window->findChild<QTabWidget*>("pgeCorp"), nullptr);
}

TEST(MainUi, TrayIconClickAndMinimise) {
    MainUiFixture f;
    // Switched on before the window is minimised, since it is the tray icon that turns minimising
    // into hiding.
    f.ui->SetTrayIconActive(true);
    f.window->show();
    f.window->showMinimized();
    // A window that is merely minimised still counts as visible in Qt, so this waits until it is
    // really hidden.
    ASSERT_TRUE(testsupport::waitFor([&] { return !f.window->isVisible(); }));
    // With the tray user interface disabled a click brings nothing up.
    services::WriteRegInteger("SystemTrayUserInterfaceDisabled", 1, services::regsection::SystemSettings, services::HKEY_LOCAL_MACHINE);
    // The click handler is called directly, so the test does not depend on a system tray on the
    // desktop. The setting is read at each click: the same call brings the window up once the
    // value is 0.
    f.ui->tiKelvoClick();
    EXPECT_FALSE(f.window->isVisible());
    WriteRegInteger("SystemTrayUserInterfaceDisabled", 0, services::regsection::SystemSettings, HKEY_LOCAL_MACHINE);
    f.ui->tiKelvoClick();
    EXPECT_TRUE(f.window->isVisible());
    EXPECT_EQ(f.ui->tiKelvo->contextMenu(), f.ui->PopupMenu2);
}
