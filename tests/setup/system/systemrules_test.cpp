// The discount rules page through its widgets: the gauge of twenty rule
// entries, the pairs of volume and combo rules, category discounts with
// their rate, special PLU and exceptions, and the category update of the
// tills.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>

#include "components/recordgrid.h"
#include "tests/setup/system/systemsite.h"
#include "tests/support/accessibility.h"
#include "tillstore/attacheddata.h"
#include "tillstore/tenderrecords.h"

using namespace systemtest;
using components::TOvcCustomTable1;
using tillstore::RuleStruct;

namespace {

// Byte offset of a rule's parameters, whose layout depends on the type. Category rules have a
// 16-bit quantity at P, the special PLU at P + 4 and 16-bit exceptions from P + 8; a percent rule
// has its rate at P + 6. Volume rules have pairs of 32-bit values, 8 bytes a pair.
constexpr size_t P = RuleStruct::Parameters;

// A rule of the type; for category types the special PLU and the
// exception PLUs given.
void putRule(SystemSite& site, uint16_t n, int32_t type, uint16_t special = 0, std::vector<uint16_t> exceptions = {}) {
    tillstore::Record<RuleStruct> r;
    r.Clear();
    r.setNumber(n);
    r.setName(QStringLiteral("Rule %1").arg(n));
    r.setRuleType(type);
    // The reset comes before the special PLU and the exceptions are written, so that it can't wipe
    // them.
    r.ResetParameters();
    r.bytes().setU16(P + 4, special);
    // Exceptions are consecutive 16-bit words: {5, 7} puts 5 at P + 8 and 7 at P + 10.
    for (size_t i = 0; i < exceptions.size(); ++i) r.bytes().setU16(P + 8 + 2 * i, exceptions[i]);
    site.store(StoreKind::Rule).PutRecord(n, r.data(), 0, RuleStruct::Size);
}

// A view into the stored record, so writing through it changes the store. A missing rule gives
// size 0, which callers check before they read fields.
platform::ByteView rule(const SystemSite& site, uint16_t n) {
    uint8_t* p = site.store(StoreKind::Rule).FindRecord(n);
    return platform::ByteView(p, p ? RuleStruct::Size : 0);
}

} // namespace

TEST(RulePage, TheGaugeCountsRulesAndTheExceptionsOfNonSpecialCategoryRulesUpToTwenty) {
    struct Case {
        const char* what;
        uint16_t specialOfRule3;
        int32_t typeOfRule3;
        int gauge;
        bool addRefused;
    };
    // Parentheses matter here: these are five entries of PLU 7 and six of PLU 5. Braces would make
    // lists of two numbers. Repeated PLUs count once per entry.
    const std::vector<uint16_t> five(5, 7), six(6, 5);
    // The gauge adds the rules to the exceptions that count. First case: 3 + 6 + 5 + 6 = 20, which
    // is full. In the other two, rule 3 adds no exceptions: 3 + 6 + 5 = 14, so one more rule fits.
    for (Case c : {Case{"3 rules, 17 exceptions", 0, 2, 20, true},
                   Case{"rule 3 special: its 6 exceptions do not count", 5, 2, 14, false},
                   Case{"rule 3 a volume rule: its words are no exceptions", 0, 0, 14, false}}) {
        SystemSite site;
        putRule(site, 1, 2, 0, std::vector<uint16_t>(6, 5));
        putRule(site, 2, 3, 0, five);
        putRule(site, 3, c.typeOfRule3, c.specialOfRule3, c.typeOfRule3 == 0 ? std::vector<uint16_t>{} : six);
        // Writes the first quantity straight into the store, before the dialog opens. A volume
        // rule uses the same bytes as a category rule's exceptions, and the gauge must not count
        // them.
        if (c.typeOfRule3 == 0) rule(site, 3).setI32(P, 2);   // a pair
        Dialog d(site);
        d.show(47);
        auto* grid = d.find<TOvcCustomTable1>("ggDiscountRules");
        ASSERT_EQ(grid->RowList.size(), 3u) << c.what;
        EXPECT_EQ(d.find<QProgressBar>("pgbDiscountRule")->value(), c.gauge) << c.what;
        grid->btnAdd->click();
        // A refused add leaves the three rows and gives one warning; an accepted one gives a
        // fourth row and none.
        EXPECT_EQ(grid->RowList.size(), c.addRefused ? 3u : 4u) << c.what;
        EXPECT_EQ(d.warnings.size(), c.addRefused ? 1 : 0) << c.what;
        if (c.addRefused) {
            EXPECT_EQ(d.warnings.value(0), QStringLiteral("Warning: Rule limit reached, no more rules can be added."));
        }
    }
}

TEST(RulePage, ACategoryPercentRuleStartsAtMinusTenAndStoresTheRateToTheNearestHundredth) {
    struct Case { double entered; int16_t stored; };
    // The rate is stored in hundredths of a percent. 0.29 is the case that tells rounding from
    // truncation: 0.29 * 100 is slightly below 29 in a double, so cutting it off would store 28.
    // -2.5 checks that the sign is kept.
    for (Case c : {Case{15, 1500}, {12.34, 1234}, {0.29, 29}, {-2.5, -250}}) {
        SystemSite site;
        {
            Dialog d(site);
            d.show(47);
            auto* grid = d.find<TOvcCustomTable1>("ggDiscountRules");
            grid->btnAdd->click();
            ASSERT_EQ(grid->RowList.size(), 1u);
            // The type buttons and the rate fields act on the active rule, so the new row is made
            // active before they are used.
            grid->MoveActiveCell(1, 0);
            // The button numbers are not the stored types: radRuleType0 stores 2, radRuleType1
            // stores 3 and radRuleType2 stores 0.
            d.find<QRadioButton>("radRuleType0")->click();
            auto* rate = d.find<QDoubleSpinBox>("edtCatDiscPerc");
            // Read before a rate is entered, so this is the value that choosing the type puts in
            // the field.
            EXPECT_DOUBLE_EQ(rate->value(), -10.0);
            rate->setValue(c.entered);
            d.find<QSpinBox>("edtCatDiscQuantityPerc")->setValue(3);
            d.ok();
        }
        const platform::ByteView r = rule(site, 1);
        ASSERT_TRUE(r.size()) << c.entered;
        EXPECT_EQ(r.i32(36), 2);
        EXPECT_EQ(r.i16(P + 6), c.stored) << c.entered;
        EXPECT_EQ(r.u16(P), 3);
        for (const tillstore::TillStruct& t : site.tills()) EXPECT_NE(t.update(tillstore::ukCategories), 0);
    }
}

// A rule's type and its special box act on what they show however they were
// changed: chosen through the accessibility interface (no click, no focus).
TEST(RulePage, ATypeAndASpecialChosenThroughAccessibilityAreStored) {
    SystemSite site;
    putRule(site, 1, 0);
    // Two rules and the two exceptions of rule 2 make the gauge show 4 at first. Once rule 2 is
    // special, only the two rules count.
    putRule(site, 2, 3, 0, {5, 7});
    {
        Dialog d(site);
        d.show(47);
        auto* rules = d.find<TOvcCustomTable1>("ggDiscountRules");
        auto* gauge = d.find<QProgressBar>("pgbDiscountRule");
        EXPECT_EQ(gauge->value(), 4);
        rules->MoveActiveCell(rowOfKey(rules, 2), 0);
        auto* box = d.find<QCheckBox>("chkCatDiscAmount");
        ASSERT_FALSE(box->isChecked());
        ASSERT_TRUE(testsupport::toggleByAccessibility(box));
        EXPECT_EQ(d.find<QStackedWidget>("pgeCatDiscAmount")->currentIndex(), 1) << "the special PLU shown";
        EXPECT_EQ(gauge->value(), 2) << "a special rule's exceptions do not count";
        auto* special = d.find<QComboBox>("cbxDiscAmountSpecial");
        // The box is set by index, so PLU 7 is first turned into its position in the list.
        special->setCurrentIndex(tillstore::ComboBoxIndexOfID(special, 7));
        // Moving to rule 1 before OK also checks that the special PLU just chosen for rule 2
        // outlives the change of row.
        rules->MoveActiveCell(rowOfKey(rules, 1), 0);
        auto* amount = d.find<QRadioButton>("radRuleType1");
        ASSERT_FALSE(amount->isChecked());
        ASSERT_TRUE(testsupport::toggleByAccessibility(amount));
        EXPECT_EQ(d.find<QStackedWidget>("pgeRules")->currentIndex(), 1) << "the category amount page";
        d.ok();
    }
    EXPECT_EQ(rule(site, 1).i32(36), 3) << "the category amount type";
    EXPECT_EQ(rule(site, 2).u16(P + 4), 7);
}

TEST(RulePage, VolumeRowsFillThePairsInOrderAndASwitchToComboEmptiesThem) {
    SystemSite site;
    {
        Dialog d(site);
        d.show(47);
        auto* grid = d.find<TOvcCustomTable1>("ggDiscountRules");
        grid->btnAdd->click();
        grid->MoveActiveCell(1, 0);
        auto* volume = d.find<TOvcCustomTable1>("ggRules");
        volume->btnAdd->click();
        // The row from the first click has no quantity yet, so this second click must add nothing.
        volume->btnAdd->click();
        EXPECT_EQ(volume->RowList.size(), 1u) << "no new row while one is empty";
        ASSERT_TRUE(volume->EditCell(1, 0, QStringLiteral("5")));
        volume->btnAdd->click();
        ASSERT_EQ(volume->RowList.size(), 2u);
        ASSERT_TRUE(volume->EditCell(rowOfKey(volume, 2), 0, QStringLiteral("10")));
        // The list index counts from 0 and the stored level from 1, so index 2 is read back as 3.
        ASSERT_TRUE(volume->EditCell(rowOfKey(volume, 2), 1, 2));   // the third price level
        // Deleting key 1 frees it while key 2 stays, so the next add must reuse 1 and not go on to
        // 3.
        volume->MoveActiveCell(rowOfKey(volume, 1), 0);
        volume->btnDelete->click();
        volume->btnAdd->click();
        EXPECT_GT(rowOfKey(volume, 1), 0) << "the lowest free key";
        ASSERT_TRUE(volume->EditCell(rowOfKey(volume, 1), 0, QStringLiteral("5")));
        volume->btnAdd->click();
        ASSERT_TRUE(volume->EditCell(rowOfKey(volume, 3), 0, QStringLiteral("20")));
        volume->btnAdd->click();
        ASSERT_TRUE(volume->EditCell(rowOfKey(volume, 4), 0, QStringLiteral("30")));
        // A fifth add. The record has room for four pairs of 8 bytes, so the grid must stay at
        // four rows.
        volume->btnAdd->click();
        EXPECT_EQ(volume->RowList.size(), 4u) << "four pairs at most";
        d.ok();
    }
    platform::ByteView r = rule(site, 1);
    ASSERT_TRUE(r.size());
    // Row order of the grid: 10 (level 3), then 5, 20, 30.
    EXPECT_EQ(r.i32(P), 10);
    // Pair k starts at P + 8 * k, with its quantity first and its price level 4 bytes later. The
    // quantities of the four pairs are therefore at P, P + 8, P + 16 and P + 24.
    EXPECT_EQ(r.i32(P + 4), 3);
    EXPECT_EQ(r.i32(P + 8), 5);
    EXPECT_EQ(r.i32(P + 16), 20);
    EXPECT_EQ(r.i32(P + 24), 30);
    {
        Dialog d(site);
        d.show(47);
        d.find<TOvcCustomTable1>("ggDiscountRules")->MoveActiveCell(1, 0);
        EXPECT_EQ(d.find<TOvcCustomTable1>("ggRules")->RowList.size(), 4u);
        // Switching to combo and back must not bring the old pairs back, so both grids are checked
        // for being empty.
        d.find<QRadioButton>("radRuleType3")->click();
        EXPECT_TRUE(d.find<TOvcCustomTable1>("ggCombos")->RowList.empty());
        d.find<QRadioButton>("radRuleType2")->click();
        EXPECT_TRUE(d.find<TOvcCustomTable1>("ggRules")->RowList.empty());
        d.ok();
    }
    // The view is taken again after the second OK, so that it doesn't rest on where the record lay
    // before.
    r = rule(site, 1);
    EXPECT_EQ(r.i32(36), 0);
    // 32 bytes are all four pairs, so no quantity or level of the old volume rule is left behind.
    for (size_t b = 0; b < 32; ++b) EXPECT_EQ(r.u8(P + b), 0) << b;
}

TEST(RulePage, SpecialStoresTheChosenPLUAndUncheckingKeepsTheExceptions) {
    SystemSite site;
    // One rule and two exceptions: the gauge starts at 3 and drops to 1 when the rule becomes
    // special.
    putRule(site, 1, 3, 0, {5, 7});
    {
        Dialog d(site);
        d.show(47);
        d.find<TOvcCustomTable1>("ggDiscountRules")->MoveActiveCell(1, 0);
        auto* exceptions = d.find<TOvcCustomTable1>("ggDiscAmountExceptions");
        ASSERT_EQ(exceptions->RowList.size(), 2u);
        EXPECT_EQ(d.find<QProgressBar>("pgbDiscountRule")->value(), 3);
        // Another PLU in the second row leaves the first.
        ASSERT_TRUE(exceptions->EditCell(2, 0, 0));
        auto* special = d.find<QComboBox>("cbxDiscAmountSpecial");
        // The PLU is chosen while the box is still unchecked; checking it afterwards must store
        // that choice.
        special->setCurrentIndex(tillstore::ComboBoxIndexOfID(special, 7));
        d.find<QCheckBox>("chkCatDiscAmount")->click();
        EXPECT_EQ(d.find<QProgressBar>("pgbDiscountRule")->value(), 1) << "a special rule's exceptions do not count";
        d.ok();
    }
    EXPECT_EQ(rule(site, 1).u16(P + 4), 7);
    EXPECT_EQ(rule(site, 1).u16(P + 8), 5);
    // List index 0 is PLU 5, so the second exception changed from 7 to 5. The same PLU twice is
    // accepted, and both entries stay in the record of a special rule.
    EXPECT_EQ(rule(site, 1).u16(P + 10), 5);
    {
        Dialog d(site);
        d.show(47);
        d.find<TOvcCustomTable1>("ggDiscountRules")->MoveActiveCell(1, 0);
        auto* box = d.find<QCheckBox>("chkCatDiscAmount");
        // The record has no flag checked here besides the special PLU word: 7 there shows as a
        // checked box, and unchecking it sets the word back to 0.
        EXPECT_TRUE(box->isChecked());
        box->click();
        d.ok();
    }
    EXPECT_EQ(rule(site, 1).u16(P + 4), 0);
    EXPECT_EQ(rule(site, 1).u16(P + 8), 5) << "exceptions kept";
}
