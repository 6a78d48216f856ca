// The table, tender, kitchen-monitor and age-limit pages through their
// controls.
#include <gtest/gtest.h>

#include <functional>

#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>

#include "tests/setup/system/systemsite.h"
#include "tests/support/accessibility.h"
#include "tillstore/attacheddata.h"

using namespace systemtest;

namespace {

// Finds a tree node by the three numbers stored with it. As the tests use it, scope 1 with number
// 0 is the node for all tills, scope 2 a location and scope 3 a single till. Null comes back when
// no node matches.
QTreeWidgetItem* scopeNode(Dialog& d, uint16_t kind, uint16_t scope, uint16_t number) {
    QTreeWidgetItemIterator it(d.dlg.otlSystem);
    for (; *it; ++it) {
        const setup::system::ListItem item = setup::system::TfrmSystem::ItemOf(*it);
        if (item.Kind == kind && item.Scope == scope && item.Number == number) return *it;
    }
    return nullptr;
}

void choose(QComboBox* box, int index) {
    // setCurrentIndex alone does not emit activated, which Qt keeps for a choice by the user, so
    // the signal is sent by hand once the new index is in place.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// One flagged till is enough for true. A false result therefore says that no till is flagged,
// while a true one does not say that all are.
bool systemFlagged(const SystemSite& site) {
    for (const tillstore::TillStruct& t : site.tills())
        if (t.update(tillstore::ukSystem) != 0) return true;
    return false;
}

} // namespace

TEST(MaxTenderPage, AnAmountOffTheHundredsIsRoundedDownAfterTheWarningAndKeptInHundreds) {
    SystemSite site;
    // The setting counts hundreds: 50 here is shown as 5000 in the box.
    tillstore::SystemSettings().setMaximumTender(50);
    {
        Dialog d(site);
        d.show(17);
        auto* tender = d.find<QSpinBox>("txtMaxTender");
        EXPECT_EQ(tender->value(), 5000);
        tender->setValue(1250);
        // setValue does not emit editingFinished, which Qt sends when the user leaves the box or
        // presses Enter. 1250 holds 12 whole hundreds, so 1200 stays on screen and 12 is stored.
        emit tender->editingFinished();
        EXPECT_EQ(tender->value(), 1200);
        EXPECT_EQ(d.warnings, QStringList{QStringLiteral("Warning: Note: The maximum tender amount must be in multiples of $100.")});
        d.ok();
    }
    EXPECT_EQ(tillstore::SystemSettings().maximumTender(), 12);
    EXPECT_TRUE(systemFlagged(site));
}

// The dollar entry stores what its buttons show however they were changed:
// by a click, or through the accessibility interface (no click, no focus).
TEST(MaxTenderPage, TheDollarEntryChosenByAClickOrThroughAccessibilityIsStored) {
    const struct {
        const char* how;
        std::function<bool(QRadioButton*)> choose;
    } ways[] = {{"click", [](QRadioButton* b) { b->click(); return true; }},
                {"accessibility", [](QRadioButton* b) { return testsupport::toggleByAccessibility(b); }}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        SystemSite site;
        // Starting from mode 1 leaves the cents button, mode 0, unchecked, so either way of
        // choosing it is a real change.
        tillstore::SystemSettings().setDollarEntryMode(1);
        {
            Dialog d(site);
            d.show(17);
            auto* cents = d.find<QRadioButton>("rgbDollarEntry1");
            ASSERT_FALSE(cents->isChecked());
            ASSERT_TRUE(way.choose(cents));
            EXPECT_TRUE(cents->isChecked());
            d.ok();
        }
        EXPECT_EQ(tillstore::SystemSettings().dollarEntryMode(), 0) << "cents";
        EXPECT_TRUE(systemFlagged(site));
    }
}

TEST(MaxTablePage, TheSameNumberAgainSetsNoFlagAndANewOneReachesTheSettings) {
    SystemSite site;
    const uint16_t stored = tillstore::SystemSettings().maximumTableNumber();
    {
        Dialog d(site);
        d.show(67);
        auto* table = d.find<QSpinBox>("txtMaxTable");
        table->setValue(stored);
        d.ok();
    }
    EXPECT_FALSE(systemFlagged(site));
    {
        Dialog d(site);
        d.show(67);
        // 500, or 501 if 500 is what is stored, so the entry differs from the old number whatever
        // the site starts with.
        d.find<QSpinBox>("txtMaxTable")->setValue(stored == 500 ? 501 : 500);
        d.ok();
    }
    EXPECT_EQ(tillstore::SystemSettings().maximumTableNumber(), stored == 500 ? 501 : 500);
    EXPECT_TRUE(systemFlagged(site));
}

TEST(KitchenModePage, AModeOnAScopeChangesOnlyTheTillsThatDifferAndMixedTillsSelectNothing) {
    SystemSite site;
    // Location 1 holds tills 1 and 2: modes 0 and 1.
    int32_t c;
    site.store(StoreKind::Till).First(c);
    while (uint8_t* p = site.store(StoreKind::Till).Next(c))
        if (tillView(p).tillId() == 2) tillView(p).setKitchenMode(1);
    {
        Dialog d(site);
        auto* mode = d.find<QComboBox>("cboKMCMode");
        d.dlg.SelectNode(scopeNode(d, 72, 2, 1));
        EXPECT_EQ(mode->currentIndex(), -1) << "modes 0 and 1";
        // Location 1 goes to mode 0. Till 1 has it already and must stay unflagged; till 2 moves
        // from 1 to 0 and gets its flag.
        choose(mode, tillstore::ComboBoxIndexOfID(mode, 0));
        d.dlg.SelectNode(scopeNode(d, 72, 3, 3));
        choose(mode, tillstore::ComboBoxIndexOfID(mode, 3));
        d.dlg.SelectNode(scopeNode(d, 72, 1, 0));
        // Tills 1 and 2 now hold 0 and till 3 holds 3, so the node for all tills has no common
        // mode to show, even before OK.
        EXPECT_EQ(mode->currentIndex(), -1);
        d.ok();
    }
    for (const tillstore::TillStruct& t : site.tills()) {
        EXPECT_EQ(t.kitchenMode(), t.tillId() == 3 ? 3 : 0) << t.tillId();
        EXPECT_EQ(t.update(tillstore::ukTill) != 0, t.tillId() != 1) << t.tillId();
    }
    {
        Dialog d(site);
        auto* mode = d.find<QComboBox>("cboKMCMode");
        d.dlg.SelectNode(scopeNode(d, 72, 1, 0));
        choose(mode, tillstore::ComboBoxIndexOfID(mode, 3));
        d.dlg.SelectNode(scopeNode(d, 72, 2, 2));
        EXPECT_EQ(mode->currentText(), QStringLiteral("Auto"));
        d.ok();
    }
    for (const tillstore::TillStruct& t : site.tills()) EXPECT_EQ(t.kitchenMode(), 3);
}

TEST(AgeLimitPage, ANewLimitFlagsOnlyTheTillsOfLocationsWithADrinkModeAndNoSettingsUpdate) {
    SystemSite site;
    uint8_t* lounge = site.store(StoreKind::Area).FindRecord(2);
    // The view lies over the store's own bytes, so setting the mode edits location 2 in place,
    // without a PutRecord.
    tillstore::AreaStruct(platform::ByteView(lounge, tillstore::AreaStruct::Size)).setAgeVerificationMode(1);
    tillstore::SystemSettings().setDrinkingAgeLimit(18);
    {
        Dialog d(site);
        d.show(76);
        auto* age = d.find<QSpinBox>("numAgeLimit");
        EXPECT_EQ(age->value(), 18);
        age->setValue(21);
        d.ok();
    }
    EXPECT_EQ(tillstore::SystemSettings().drinkingAgeLimit(), 21);
    for (const tillstore::TillStruct& t : site.tills()) {
        // Only location 2 was given a mode, so its tills alone carry the area flag. The new limit
        // is in the settings all the same, yet no till gets the system flag.
        EXPECT_EQ(t.update(tillstore::ukArea) != 0, t.areaNumber() == 2) << t.tillId();
        EXPECT_EQ(t.update(tillstore::ukSystem), 0);
    }
}

TEST(DrawerPage, AllLocationsStoresTheModeAndFlagsOnlyTheTillsThatDifferAnEmptyLocationShowsOff) {
    SystemSite site;
    // A location without tills.
    tillstore::Record<tillstore::AreaStruct> a;
    a.Clear();
    a.setNumber(3);
    a.setName(QStringLiteral("Garden"));
    site.store(StoreKind::Area).PutRecord(3, a.data(), 0, tillstore::AreaStruct::Size);
    int32_t c;
    site.store(StoreKind::Till).First(c);
    // The drawer mode is handled here as a 32-bit number at byte 5601 of the till record. Till 1
    // starts at 3, which makes location 1 mixed.
    while (uint8_t* p = site.store(StoreKind::Till).Next(c))
        if (tillView(p).tillId() == 1) tillView(p).bytes().setI32(5601, 3);
    {
        Dialog d(site);
        auto* mode = d.find<QComboBox>("cboDrawerMode");
        ASSERT_EQ(mode->count(), 3);
        d.dlg.SelectNode(scopeNode(d, 46, 2, 3));
        EXPECT_EQ(mode->currentText(), QStringLiteral("Off"));
        // Location 3 has no tills, so this choice has nothing to change: location 1 still shows 3
        // against 0 next.
        choose(mode, 1);
        d.dlg.SelectNode(scopeNode(d, 46, 2, 1));
        EXPECT_EQ(mode->currentIndex(), -1) << "modes 3 and 0";
        d.dlg.SelectNode(scopeNode(d, 46, 1, 0));
        choose(mode, tillstore::ComboBoxIndexOfID(mode, 3));
        // The node itself applies nothing.
        d.show(46);
        d.ok();
    }
    for (const tillstore::TillStruct& t : site.tills()) {
        EXPECT_EQ(t.bytes().i32(5601), 3) << t.tillId();
        // Till 1 held 3 from the start, so setting 3 everywhere leaves it alone unflagged.
        EXPECT_EQ(t.update(tillstore::ukTill) != 0, t.tillId() != 1) << t.tillId();
    }
}
