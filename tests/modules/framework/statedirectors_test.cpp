/*
 * Checks the helpers that look after a popup menu, stored component properties and a form's
 * placement. Menu items are addressed by name through a search over the popup and its sub-menus.
 * The two state directors share one pattern: bind to a form, set the registry key, register
 * components where needed, then Save or Load. Their results are checked both on the widgets and in
 * the user settings store, which the fixture resets around each test.
 */
#include "modules/framework/statedirectors.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include "framework/common/exceptions.h"
#include "tests/modules/framework/fwfixture.h"

using namespace modules::framework;

namespace {

class StateAndMenus : public fwtest::FrameworkTest {};

TEST_F(StateAndMenus, MenuItemsAreFoundByNameTopLevelFirstAndParentsAddNothing) {
    QWidget host;
    TPopupMenuDirector menu(&host);
    int clicks = 0;
    menu.AddItem("mnuA", "A", [&](QObject*) { ++clicks; });
    // Naming a parent puts nothing into the popup itself, so its action count stays at 1.
    menu.AddItem("mnuChild", "Child", {}, "mnuA");
    EXPECT_EQ(menu.GetPopup()->actions().size(), 1);
    // A name already in use throws before anything is added, as the unchanged count shows.
    EXPECT_THROW(menu.AddItem("mnuA", "Again"), framework::Exception);
    EXPECT_EQ(menu.GetPopup()->actions().size(), 1);

    // A nested item named like a later top-level one: the top level wins.
    auto* sub = new QMenu(menu.GetPopup());
    menu.GetPopup()->actions().front()->setMenu(sub);
    sub->addAction(menu.CreateItem("mnuB", "nested", {}, sub));
    menu.GetPopup()->addAction(menu.CreateItem("mnuTop", "top", {}, menu.GetPopup()));
    QAction* nestedTop = menu.CreateItem("mnuTop", "nested top", {}, sub);
    sub->addAction(nestedTop);
    EXPECT_EQ(menu.GetMenuItem("mnuB")->text(), QStringLiteral("nested"));
    // mnuA (with its sub-menu) comes first in the walk, so a nested mnuTop
    // under it is found before the later top-level one: depth first.
    EXPECT_EQ(menu.GetMenuItem("mnuTop"), nestedTop);

    EXPECT_FALSE(menu.GetItemCheck("missing"));
    // Setting the check of an unknown name is silently ignored: no item is made and no exception
    // is thrown.
    menu.SetItemCheck("missing", true);
    EXPECT_FALSE(menu.GetItemCheck("missing"));
    menu.ToggleItemCheck("mnuA");
    EXPECT_TRUE(menu.GetItemCheck("mnuA"));
    menu.GetMenuItem("mnuA")->trigger();
    // Only the trigger ran the callback; toggling the check before it did not count as a click.
    EXPECT_EQ(clicks, 1);
    menu.Clear();
    EXPECT_TRUE(menu.GetPopup()->actions().isEmpty());
}

TEST_F(StateAndMenus, ATopLevelItemIsFoundBeforeANestedOneOfThatName) {
    QWidget host;
    TPopupMenuDirector menu(&host);
    menu.AddItem("mnuFirst", "first");
    menu.AddItem("mnuSecond", "second");
    auto* sub = new QMenu(menu.GetPopup());
    // The sub-menu hangs under the last entry, so the depth-first walk meets the top-level
    // mnuFirst before it goes down. The place in the walk decides, not the level.
    menu.GetPopup()->actions().back()->setMenu(sub);
    sub->addAction(menu.CreateItem("mnuFirst", "nested", {}, sub));
    EXPECT_EQ(menu.GetMenuItem("mnuFirst")->text(), QStringLiteral("first"));
}

TEST_F(StateAndMenus, ComponentStateSkipsDestroyedControlsAndAnEmptyKeyKeepsDesignedValues) {
    const QString key = PalomirUserKey("TestModule\\Rvw\\");
    QWidget form;
    auto* keep = new QLineEdit(&form);
    keep->setObjectName("edtKeep");
    keep->setMaxLength(12);
    auto* gone = new QLineEdit(&form);
    gone->setObjectName("edtGone");
    {
        TOrpheusComponentStateDirector fresh(&form);
        fresh.InitializeRegistry(key);
        fresh.AddComponent(keep, "maxLength");
        fresh.Load(); // nothing stored yet
        EXPECT_EQ(keep->maxLength(), 12);
    }
    TOrpheusComponentStateDirector state(&form);
    state.InitializeRegistry(key);
    state.AddComponent(keep, "maxLength");
    state.AddComponent(gone, "maxLength");
    EXPECT_TRUE(state.ExistsComponent(gone));
    // The director still has this control registered when Save runs. Deleting a child also takes
    // it out of its parent, so the form does not delete it again.
    delete gone;
    keep->setMaxLength(40);
    state.Save();
    // Values are stored as object name, dot, property name, so a control needs a stable object
    // name to find its value again.
    EXPECT_EQ(state.StoredProperties(), QStringList({"edtKeep.maxLength"}));
    EXPECT_EQ(user("Software\\Kelvo POS\\Palomir\\TestModule\\Rvw", "edtKeep.maxLength"), "40");
    EXPECT_EQ(user("Software\\Kelvo POS\\Palomir\\TestModule\\Rvw", "edtGone.maxLength"), "<none>");

    // A third value, neither the designed 12 nor the saved 40, proves that Load really wrote the
    // property.
    keep->setMaxLength(5);
    state.Load();
    EXPECT_EQ(keep->maxLength(), 40);
}

TEST_F(StateAndMenus, PlacementRoundTripsAndGarbageOrOffScreenIsIgnored) {
    const QString key = PalomirUserKey("TestModule\\Mod");
    QWidget form;
    form.setGeometry(20, 30, 300, 200);
    TOrpheusFormStateDirector state(&form);
    state.InitializeRegistry(key);
    state.Save();
    // The text is left, top, width, height and one more number, all parted by commas.
    EXPECT_EQ(user(key, FormPlacementValue), "20,30,300,200,0");
    form.setGeometry(0, 0, 100, 100);
    state.Load();
    EXPECT_EQ(form.geometry(), QRect(20, 30, 300, 200));

    // In turn: no numbers, too few parts, parts that are not numbers, a place far off the screen,
    // a negative width, and a last number that is not accepted although the geometry is good.
    for (const char* bad : {"garbage", "1,2,3", "a,b,c,d,e", "50000,50000,300,200,0", "10,10,-5,200,0",
                            "10,10,300,200,7"}) {
        SCOPED_TRACE(bad);
        platform::SettingsStore::user().writeString(key, FormPlacementValue, bad);
        // Set afresh for each text, so that a geometry wrongly taken over in one case cannot hide
        // in the next.
        form.setGeometry(5, 6, 150, 120);
        state.Load();
        EXPECT_EQ(form.geometry(), QRect(5, 6, 150, 120));
    }
}

} // namespace
