#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/fFloatSite.h"
#include "components/menutoolbar.h"
#include "components/nubospanel.h"
#include "platform/settings.h"
#include "tests/support/tempfolder.h"

using namespace components;

namespace {

QStringList captions(const TMenuToolBar& bar) {
    QStringList out;
    for (QToolButton* b : bar.menuButtons()) out << b->text();
    return out;
}

struct MainMenu {
    QMenuBar bar;
    MainMenu() {
        bar.addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("Exit"));
        bar.addMenu(QStringLiteral("&Edit"));
        bar.addMenu(QStringLiteral("&Window"));
    }
};

} // namespace

TEST(MenuToolBar, MirrorsTheTopLevelItems) {
    MainMenu menu;
    TMenuToolBar bar;
    EXPECT_EQ(bar.Menu(), nullptr);
    EXPECT_TRUE(bar.menuButtons().isEmpty());

    bar.SetMenu(&menu.bar);
    EXPECT_EQ(bar.Menu(), &menu.bar);
    // The captions keep their ampersands, so the buttons carry the same mnemonics as the menu
    // items.
    EXPECT_EQ(captions(bar), (QStringList{"&File", "&Edit", "&Window"}));
    EXPECT_EQ(bar.toolButtonStyle(), Qt::ToolButtonTextOnly);
    // The button opens the menu bar's own QMenu, not a copy.
    EXPECT_EQ(bar.menuButtons().at(0)->menu(), menu.bar.actions().at(0)->menu());
    EXPECT_EQ(bar.menuButtons().at(0)->popupMode(), QToolButton::InstantPopup);
    // The saved form stores none of the generated buttons.
    EXPECT_TRUE(bar.GetChildren().isEmpty());

    // The same menu again touches nothing.
    const QList<QToolButton*> before = bar.menuButtons();
    bar.SetMenu(&menu.bar);
    EXPECT_EQ(bar.menuButtons(), before);

    bar.SetMenu(nullptr);
    EXPECT_TRUE(bar.menuButtons().isEmpty());
    EXPECT_TRUE(bar.findChildren<QToolButton*>(QStringLiteral(""), Qt::FindDirectChildrenOnly).size() <= 1);

    // The buttons follow the items as they are when the menu is assigned again.
    menu.bar.actions().at(1)->setText(QStringLiteral("&Change"));
    menu.bar.addMenu(QStringLiteral("&Help"));
    bar.SetMenu(&menu.bar);
    EXPECT_EQ(captions(bar), (QStringList{"&File", "&Change", "&Window", "&Help"}));

    // A hidden item's button is hidden with it.
    menu.bar.actions().at(2)->setVisible(false);
    // Assigning the menu it already has would be skipped, so the menu is taken away first to have
    // the buttons made again.
    bar.SetMenu(nullptr);
    bar.SetMenu(&menu.bar);
    EXPECT_FALSE(bar.actions().at(2)->isVisible());
    EXPECT_TRUE(bar.actions().at(1)->isVisible());
}

TEST(MenuToolBar, EmptyMenuAndOtherWidgets) {
    QMenuBar empty;
    TMenuToolBar bar;
    auto* extra = new QToolButton;
    bar.addWidget(extra);
    EXPECT_EQ(bar.GetChildren().size(), 1);
    bar.SetMenu(&empty);
    EXPECT_TRUE(bar.menuButtons().isEmpty());
    // While a menu is assigned, even an empty one, the bar lists no children; the extra button is
    // listed again once the menu is taken away.
    EXPECT_TRUE(bar.GetChildren().isEmpty());

    MainMenu menu;
    bar.SetMenu(&menu.bar);
    bar.SetMenu(nullptr);
    // A widget that was not made for the menu stays on the bar.
    EXPECT_EQ(bar.GetChildren(), QWidgetList{extra});
}

TEST(NubosPanels, ArePanelsOfTheirOwnClass) {
    TNubosPanel activity;
    TNuboPanelStatus status;
    EXPECT_NE(qobject_cast<QFrame*>(&activity), nullptr);
    // The casts start from QObject* so that the run-time meta-object decides, which needs each
    // class to have one of its own.
    EXPECT_EQ(qobject_cast<TNuboPanelStatus*>(static_cast<QObject*>(&activity)), nullptr);
    EXPECT_NE(qobject_cast<TNuboPanelStatus*>(static_cast<QObject*>(&status)), nullptr);
}

namespace {

// The main window's side of the float site: the activity panel and its site.
class MainWindowStandIn : public FloatSiteHost {
public:
    MainWindowStandIn() {
        window.resize(800, 600);
        auto* layout = new QVBoxLayout(&window);
        site = new QWidget(&window);
        site->setObjectName(QStringLiteral("pnlActivitySite"));
        layout->addWidget(site);
        panel = new TNubosPanel(site);
        panel->setObjectName(QStringLiteral("pnlActivity"));
        (new QVBoxLayout(site))->addWidget(panel);
        window.show();
        // Registered last, when the panel and its site exist, because the float site may ask for
        // both through frmMain().
        setFrmMain(this);
    }
    // The body runs before the members are destroyed, so frmMain() does not point at a
    // half-destroyed window.
    ~MainWindowStandIn() override { setFrmMain(nullptr); }
    QWidget* activityPanel() override { return panel; }
    QWidget* activitySite() override { return site; }

    testsupport::TempProgramFolder folder;
    QWidget window;
    QWidget* site = nullptr;
    TNubosPanel* panel = nullptr;
};

// An empty result means the value was never stored, which is different from a stored 0.
std::optional<int32_t> saved(const char* name) {
    return platform::SettingsStore::user().readInteger(QLatin1String(kMainPropertiesKey), QLatin1String(name));
}

} // namespace

class FloatSite : public ::testing::Test {
protected:
    void SetUp() override { platform::SettingsStore::reset(); }
    void TearDown() override { platform::SettingsStore::reset(); }
};

TEST_F(FloatSite, DropSizesTheWindowToTheControl) {
    TfrmFloatSite site;
    EXPECT_TRUE(site.isWindow());
    EXPECT_EQ(site.size(), QSize(247, 200));
    EXPECT_TRUE(site.windowFlags() & Qt::Tool);
    QWidget control;
    control.resize(400, 300);
    site.FormDockDrop(&control);
    EXPECT_EQ(site.size(), QSize(400, 300));
    EXPECT_EQ(site.dockedControl(), &control);
    EXPECT_EQ(PanelAlignment(&control), PanelAlign::Client);
    EXPECT_TRUE(site.isVisible());
    control.setParent(nullptr);
}

TEST_F(FloatSite, ClosingSavesThePlaceAndDocksBack) {
    platform::SettingsStore::reset();
    MainWindowStandIn main;
    platform::SettingsStore::reset();
    // Made on the heap because closing docks the window into the main window's site, whose child
    // it then is and which deletes it. The guard shows whether closing deleted it instead.
    auto* site = new TfrmFloatSite;
    QPointer<TfrmFloatSite> guard(site);
    // The size set here is the one the drop gives the window, and so the 400 by 300 that closing
    // stores.
    main.panel->resize(400, 300);
    site->FormDockDrop(main.panel);
    site->move(120, 80);
    ASSERT_EQ(FloatingHostOf(main.panel), site);

    site->close();
    EXPECT_EQ(saved("Activity_Floating"), 1);
    EXPECT_EQ(saved("Activity_Left"), 120);
    EXPECT_EQ(saved("Activity_Top"), 80);
    EXPECT_EQ(saved("Activity_Width"), 400);
    EXPECT_EQ(saved("Activity_Height"), 300);

    // The site itself, with the panel in it, now sits in pnlActivitySite.
    ASSERT_FALSE(guard.isNull());
    EXPECT_FALSE(site->isWindow());
    EXPECT_EQ(site->parentWidget(), main.site);
    EXPECT_EQ(main.panel->parentWidget(), site);
    EXPECT_TRUE(site->isVisible());
    EXPECT_TRUE(main.panel->isVisible());
    EXPECT_EQ(PanelAlignment(site), PanelAlign::None);
    EXPECT_EQ(PanelAlignment(main.panel), PanelAlign::Client);
}

TEST_F(FloatSite, EmptySiteClosesWhenItLosesTheFocus) {
    MainWindowStandIn main;
    TfrmFloatSite site;
    QWidget control;
    site.FormDockDrop(&control);
    // The handler is called directly, so the test does not depend on real focus changes.
    site.FormDeactivate();
    EXPECT_TRUE(site.isVisible());  // still holds its control

    // Docked back elsewhere by dragging: the next deactivation closes it.
    control.setParent(nullptr);
    site.FormDeactivate();
    EXPECT_FALSE(site.isVisible());
    // A main window is registered, yet an emptied site stores no place when it closes.
    EXPECT_FALSE(saved("Activity_Left").has_value());
}

TEST_F(FloatSite, WithoutTheMainWindowItClosesWithoutSaving) {
    testsupport::TempProgramFolder folder;
    platform::SettingsStore::reset();
    ASSERT_EQ(frmMain(), nullptr);
    TfrmFloatSite site;
    QWidget control;
    site.FormDockDrop(&control);
    site.close();
    EXPECT_FALSE(site.isVisible());
    EXPECT_FALSE(saved("Activity_Floating").has_value());
    control.setParent(nullptr);
}
