// The combo wizard driven through its grids and Next/Back, alone over
// working copies and from the product dialog's "Combo wizard" button, whose
// OK writes what the wizard made into the record files.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include "components/treelistwrapper.h"
#include "components/workingstores.h"
#include "setup/tills/fComboWizard.h"
#include "tests/setup/tills/productsite.h"
#include "tillstore/tenderrecords.h"

using namespace tillstest;
using setup::tills::ComboWData;
using setup::tills::TfrmComboWizard;

namespace {

// Owns the copies the wizard works on. The wizard gets bare pointers to them, so a test declares
// its Copies before its Wizard, and they are then destroyed after it.
struct Copies {
    explicit Copies(ProductSite& site) {
        tillstore::RecordStores& st = site.stores();
        plus = components::WorkingCopy(st.store(tillstore::StoreKind::PLU));
        cats = components::WorkingCopy(st.store(tillstore::StoreKind::Category));
        tills = components::WorkingTillCopy(st.tills());
        rules = components::WorkingCopy(st.store(tillstore::StoreKind::Rule));
        upsizes = components::WorkingCopy(st.store(tillstore::StoreKind::Upsize));
    }
    std::unique_ptr<ListStruct> plus, cats, tills, rules, upsizes;
};

// Replaces the wizard's question and message boxes with recorders, so a click on Finish returns at
// once instead of waiting for a user. The callbacks hold this object's address, so it must stay
// where it was built.
struct Wizard {
    explicit Wizard(Copies& c) {
        w.SetLists(c.plus.get(), c.cats.get(), c.tills.get(), c.rules.get(), c.upsizes.get());
        w.Confirm = [this](const QString& q) {
            questions << q;
            // Read when the question is asked, so a test can switch from No to Yes between two
            // clicks on Finish.
            return answer;
        };
        w.ShowMessage = [this](const QString& t) { messages << t; };
        w.show();
    }
    void next() { QTest::mouseClick(w.btnNext, Qt::LeftButton); }
    // Four clicks lead from the first page to the summary, provided each page passes its check. A
    // failed assertion here ends only this helper, not the test that called it.
    void toSummary() {
        for (int i = 0; i < 4; ++i) next();
        ASSERT_EQ(w.pgeComboWizard->currentWidget(), w.tabSummary) << w.StatusText().toStdString();
    }
    TfrmComboWizard w;
    bool answer = true;
    QStringList questions, messages;
};

// Takes an index from 0, while the grids' own cell calls count data rows from 1. The cast is
// unchecked, so use it only on grids whose rows hold ComboWData.
const ComboWData* row(components::TOvcCustomTable1* g, int i) {
    return reinterpret_cast<const ComboWData*>(g->RowList.at(size_t(i))->Item);
}
tillstore::CategoryStruct catView(uint8_t* p) {
    return tillstore::CategoryStruct(platform::ByteView(p, tillstore::CategoryStruct::Size));
}
// An unknown number gives an empty name, so a missing category shows up as a failed comparison and
// not as a crash.
QString categoryName(const ListStruct& cats, uint16_t n) {
    uint8_t* p = cats.FindRecord(n);
    return p ? catView(p).name() : QString();
}

struct PluRow {
    int number;
    const char *name, *category;
};
// What the defaults produce with start number 1 and offset 10. The item is 1 and its combo sizes
// follow at 1 + size, so Med is 3. Each option then takes a block of ten for its plain sizes and
// the next for its combo sizes: Med of option 2 is 32 alone and 42 in a combo. The order matters,
// because a test compares the table with PLUList entry by entry.
const PluRow DefaultPLUs[] = {
    {1, "Item1", "Item"},
    {2, "SmlItem1Combo", "SmlCombo"},
    {3, "MedItem1Combo", "MedCombo"},
    {4, "LrgItem1Combo", "LrgCombo"},
    {11, "SmlOption1", "SmlOption 1"},
    {12, "MedOption1", "MedOption 1"},
    {13, "LrgOption1", "LrgOption 1"},
    {21, "SmlOption1(C)", "SmlOption 1Combo"},
    {22, "MedOption1(C)", "MedOption 1Combo"},
    {23, "LrgOption1(C)", "LrgOption 1Combo"},
    {31, "SmlOption1", "SmlOption 2"},
    {32, "MedOption1", "MedOption 2"},
    {33, "LrgOption1", "LrgOption 2"},
    {41, "SmlOption1(C)", "SmlOption 2Combo"},
    {42, "MedOption1(C)", "MedOption 2Combo"},
    {43, "LrgOption1(C)", "LrgOption 2Combo"},
};

} // namespace

TEST(ComboWizard, AFreshWizardHoldsTheDefaultRowsAndCategories) {
    ProductSite site;
    Copies c(site);
    Wizard d(c);
    ASSERT_EQ(d.w.ggPLU->RowList.size(), 1u);
    EXPECT_EQ(row(d.w.ggPLU, 0)->name(), QStringLiteral("Item1"));
    EXPECT_EQ(row(d.w.ggPLU, 0)->prefix(), QStringLiteral("Item1"));
    ASSERT_EQ(d.w.ggPLUSize->RowList.size(), 3u);
    EXPECT_EQ(row(d.w.ggPLUSize, 2)->name(), QStringLiteral("Lrg"));
    EXPECT_EQ(row(d.w.ggPLUSize, 2)->Number, 3);
    EXPECT_EQ(row(d.w.ggOption2, 0)->prefix(), QStringLiteral("Option1(C)"));
    EXPECT_EQ(d.w.txtOption2Category->text(), QStringLiteral("Option 2"));
    EXPECT_EQ(d.w.btnNext->text(), QStringLiteral("Next >>"));
    // Numbers count the deleted rows.
    d.w.ggPLU->ConfirmDelete = [](const QString&) { return true; };
    d.w.ggPLU->MoveActiveCell(1, 1);
    d.w.ggPLU->Delete();
    d.w.ggPLU->Add();
    ASSERT_EQ(d.w.ggPLU->RowList.size(), 1u);
    // One row is left, yet it is called Item2: the deleted Item1 still counts, so a name isn't
    // handed out twice.
    EXPECT_EQ(row(d.w.ggPLU, 0)->name(), QStringLiteral("Item2"));
}

TEST(ComboWizard, PageChecksKeepThePageWithTheirStatus) {
    ProductSite site;
    Copies c(site);
    Wizard d(c);
    d.w.txtItemCategory->clear();
    d.next();
    EXPECT_EQ(d.w.pgeComboWizard->currentWidget(), d.w.tabPrimary);
    EXPECT_EQ(d.w.StatusText(), QStringLiteral("Enter category name..."));
    EXPECT_TRUE(d.w.StatusIsRed());
    d.w.txtItemCategory->setText(QStringLiteral("Item"));
    // The first click now leaves the primary page, and the second passes option 1 with its default
    // values.
    d.next();
    d.next();
    ASSERT_EQ(d.w.pgeComboWizard->currentWidget(), d.w.tabOption2);
    // Option 2 may stay empty, with or without a category; items need one.
    d.w.txtOption2Category->clear();
    // The default option row is still there, so the missing category fails the check. Once that
    // row is deleted, the same empty category passes.
    EXPECT_FALSE(d.w.CheckPage());
    d.w.ggOption2->ConfirmDelete = [](const QString&) { return true; };
    d.w.ggOption2->MoveActiveCell(1, 1);
    d.w.ggOption2->Delete();
    EXPECT_TRUE(d.w.CheckPage());
    // Set below the limit before its page is shown. Entering the page raises the minimum to 4, and
    // the value follows from 2 to 4.
    d.w.edtPLUOffset->setValue(2);
    d.next();
    ASSERT_EQ(d.w.pgeComboWizard->currentWidget(), d.w.tabPLUOptions);
    EXPECT_EQ(d.w.edtPLUOffset->value(), 4);
    EXPECT_EQ(d.w.edtPLUOffset->minimum(), 4);
    EXPECT_EQ(d.w.lblOffsetLimit->text(), QStringLiteral("(must be greater than 4)"));
    d.next();
    // The one button serves both purposes, so its caption has to change on reaching the last page
    // and change back on leaving it.
    EXPECT_EQ(d.w.btnNext->text(), QStringLiteral("Finish"));
    QTest::mouseClick(d.w.btnBack, Qt::LeftButton);
    EXPECT_EQ(d.w.btnNext->text(), QStringLiteral("Next >>"));
}

TEST(ComboWizard, SizePricesBelongToTheActiveItem) {
    ProductSite site;
    Copies c(site);
    Wizard d(c);
    d.w.ggPLU->Add();
    ASSERT_EQ(d.w.ggPLU->RowList.size(), 2u);
    // The size grid shows the prices of whichever item is active, so the second item must be
    // active before the edit.
    d.w.ggPLU->MoveActiveCell(2, 1);
    ASSERT_TRUE(editCell(d.w.ggPLUSize, 2, 2, QStringLiteral("4.50")));   // Med, PLV1
    d.w.ggPLU->MoveActiveCell(1, 1);
    // The first index of SizePrices is the size number, not the row index: Med is size 2 and sits
    // in row 1 of the list. The second index counts price levels from 0, so PLV1 is 0.
    EXPECT_EQ(row(d.w.ggPLU, 1)->SizePrices[2][0], 4.5);
    EXPECT_EQ(row(d.w.ggPLU, 0)->SizePrices[2][0], 0.0);
    // The model counts rows from 0, so index(1, 2) is the cell edited above as row 2, column 2. It
    // must now show the first item's price, not the 4.50 of the second.
    EXPECT_EQ(d.w.ggPLUSize->model()->data(d.w.ggPLUSize->model()->index(1, 2), Qt::EditRole).toDouble(), 0.0);
}

TEST(ComboWizard, AFiftiethSizeIsRefused) {
    ProductSite site;
    Copies c(site);
    Wizard d(c);
    // Far more than needed: with the three default sizes, 60 additions would give 63 rows if
    // nothing stopped them.
    for (int i = 0; i < 60; ++i) d.w.ggPLUSize->Add();
    EXPECT_EQ(d.w.ggPLUSize->RowList.size(), size_t(ComboWData::MaxSizes));
    // The last row's number equals the row count, so the refused additions left no gap in the
    // numbering.
    EXPECT_EQ(row(d.w.ggPLUSize, ComboWData::MaxSizes - 1)->Number, ComboWData::MaxSizes);
}

TEST(ComboWizard, DefaultsGiveTheFamilysPLUsRulesAndUpsizes) {
    // Starts without any PLU, so none of the numbers the wizard picks is taken and Finish has
    // nothing to ask.
    ProductSite site(std::vector<uint16_t>{});
    Copies c(site);
    Wizard d(c);
    // A price of 1.15 is cut, never rounded: 114.
    d.w.ggPLU->MoveActiveCell(1, 1);
    ASSERT_TRUE(editCell(d.w.ggPLU, 1, 3, QStringLiteral("1.15")));
    ASSERT_TRUE(editCell(d.w.ggPLUSize, 1, 2, QStringLiteral("2.50")));
    d.toSummary();
    // Asserted, not just expected, because the loop below indexes PLUList by the table's length.
    ASSERT_EQ(d.w.PLUList().size(), std::size(DefaultPLUs));
    for (size_t i = 0; i < std::size(DefaultPLUs); ++i) {
        EXPECT_EQ(d.w.PLUList()[i]->Number, DefaultPLUs[i].number);
        EXPECT_EQ(d.w.PLUList()[i]->Name, QLatin1String(DefaultPLUs[i].name));
        EXPECT_EQ(d.w.PLUList()[i]->Category, QLatin1String(DefaultPLUs[i].category));
    }
    EXPECT_FALSE(d.w.FoundExisting());
    ASSERT_EQ(d.w.ggCW->topLevelItemCount(), 16);
    // The summary tree runs opposite to PLUList, which the loop above has just checked in
    // ascending order.
    EXPECT_EQ(d.w.ggCW->topLevelItem(0)->text(0), QStringLiteral("43")) << "by PLU number, descending";
    EXPECT_EQ(d.w.ggCW->topLevelItem(15)->text(0), QStringLiteral("1"));
    d.next();  // Finish
    EXPECT_EQ(d.w.result(), QDialog::Accepted);
    EXPECT_TRUE(d.questions.isEmpty());
    for (const PluRow& r : DefaultPLUs) {
        uint8_t* p = c.plus->FindRecord(uint32_t(r.number));
        ASSERT_TRUE(p) << r.number;
        EXPECT_EQ(prodView(p).description(), QLatin1String(r.name));
        // A PLU stores its category as a number, which the wizard assigns, so the test looks the
        // name up and doesn't rely on the number.
        EXPECT_EQ(categoryName(*c.cats, prodView(p).CategoryID()), QLatin1String(r.category));
    }
    // As a double, 1.15 times 100 comes out just under 115, so cutting leaves 114. The 2.50 is
    // exact and gives 250, stored on PLU 2 because it was entered for the Sml size.
    EXPECT_EQ(prodView(c.plus->FindRecord(1)).PLV(1), 114);
    EXPECT_EQ(prodView(c.plus->FindRecord(2)).PLV(1), 250);
    EXPECT_EQ(prodView(c.plus->FindRecord(21)).PLV(1), 0);
    // Combo-option categories are instruction categories.
    EXPECT_EQ(catView(c.cats->FindRecord(prodView(c.plus->FindRecord(21)).CategoryID())).instruction(), 1);

    // Each pair holds a category and the offset from the plain PLU to its combo PLU. For SmlCombo,
    // item 1 + 1 gives 2, option 11 + 10 gives 21 and option 31 + 10 gives 41; for MedCombo, 1 + 2
    // gives 3 and 12 + 10 gives 22.
    struct RuleRow {
        const char* name;
        int offsets[3];
        const char* categories[3];
    } rules[] = {{"SmlCombo", {1, 10, 10}, {"Item", "SmlOption 1", "SmlOption 2"}},
                 {"MedCombo", {2, 10, 10}, {"Item", "MedOption 1", "MedOption 2"}},
                 {"LrgCombo", {3, 10, 10}, {"Item", "LrgOption 1", "LrgOption 2"}}};
    for (size_t i = 0; i < std::size(rules); ++i) {
        const tillstore::RuleStruct r(platform::ByteView(c.rules->FindRecord(uint32_t(i + 1)), tillstore::RuleStruct::Size));
        EXPECT_EQ(r.name(), QLatin1String(rules[i].name));
        EXPECT_EQ(r.ruleType(), 1);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(r.pairValue(k, 1), rules[i].offsets[k]) << rules[i].name;
            EXPECT_EQ(categoryName(*c.cats, uint16_t(r.pairValue(k, 0))), QLatin1String(rules[i].categories[k]));
        }
    }
    // The offset is the distance between two sizes inside a block, so one upsize fits the item and
    // both options: Sml to Lrg is 2, which takes 2 to 4, 21 to 23 and 41 to 43.
    struct UpsizeRow {
        const char* name;
        int offset;
    } upsizes[] = {{"ComboSml->Med", 1}, {"ComboSml->Lrg", 2}, {"ComboMed->Lrg", 1}};
    for (size_t i = 0; i < std::size(upsizes); ++i) {
        const tillstore::UpsizeStruct u(
            platform::ByteView(c.upsizes->FindRecord(uint32_t(i + 1)), tillstore::UpsizeStruct::Size));
        EXPECT_EQ(u.name(), QLatin1String(upsizes[i].name));
        EXPECT_EQ(u.offset(), upsizes[i].offset);
    }
    // Every till is told of the new PLUs.
    const tillstore::TillStruct t(platform::ByteView(c.tills->FindRecord(1), tillstore::TillStruct::Size));
    EXPECT_EQ(t.bytes().i32(56), 1);
}

TEST(ComboWizard, ExistingRecordsAreMarkedAndNoKeepsTheWizardWithNothingWritten) {
    ProductSite site({12});
    Copies c(site);
    Wizard d(c);
    d.answer = false;
    d.w.edtStartPLU->setValue(12);   // the item PLU is 12, which exists
    d.toSummary();
    EXPECT_TRUE(d.w.FoundExisting());
    // The first entry is the item itself, whose number 12 is already taken.
    EXPECT_EQ(d.w.PLUList().front()->States[0].colour, QColor(255, 0, 0));
    d.next();
    EXPECT_EQ(d.questions.size(), 1);
    EXPECT_TRUE(d.w.isVisible());
    EXPECT_EQ(prodView(c.plus->FindRecord(12)).description(), QStringLiteral("PLU 12"));
    // The No must hold back the whole family, so the rules are checked as well as the PLU that was
    // in the way.
    EXPECT_EQ(c.rules->FindRecord(1), nullptr);
    d.answer = true;
    d.next();
    // The first No isn't remembered: the second Finish asks again, and only the Yes lets Item1
    // replace PLU 12.
    EXPECT_EQ(d.questions.size(), 2);
    EXPECT_EQ(prodView(c.plus->FindRecord(12)).description(), QStringLiteral("Item1"));
}

TEST(ComboWizard, FinishStopsBeforeWritingWhenNewCategoriesWouldPassTheLastNumber) {
    ProductSite site(std::vector<uint16_t>{});
    Copies c(site);
    // The default family uses 16 different categories. With 4 to 250 filled, at most three numbers
    // below 251 are free, so at least 13 would have to go above 250.
    for (uint16_t n = 4; n <= 250; ++n) {
        tillstore::Record<tillstore::CategoryStruct> cat;
        cat.Construct();
        cat.InitNew(*c.cats);
        cat.setNumber(n);
        cat.setName(QStringLiteral("Cat %1").arg(n));
        c.cats->PutRecord(n, cat.data(), 0, tillstore::CategoryStruct::Size);
    }
    Wizard d(c);
    d.toSummary();
    d.next();
    EXPECT_EQ(d.messages.size(), 1);
    EXPECT_TRUE(d.w.isVisible());
    // PLU 1 would be the first of the family; its absence shows that the category count is checked
    // before any PLU is written.
    EXPECT_EQ(c.plus->FindRecord(1), nullptr);
    EXPECT_EQ(c.cats->FindRecord(251), nullptr) << "no category was added";
}

TEST(ComboWizard, TheProductDialogsButtonRunsItAndOKWritesTheFiles) {
    ProductSite site(std::vector<uint16_t>{});
    // The hook is shared by the whole program, not held by one dialog, so the test empties it
    // again at the end to keep later tests from running this wizard.
    setup::tills::SetComboWizard([](QWidget* owner, ListStruct& plus, ListStruct& cats, ListStruct& tills,
                                    ListStruct& rules, ListStruct& upsizes) {
        TfrmComboWizard w(owner);
        w.SetLists(&plus, &cats, &tills, &rules, &upsizes);
        w.show();
        // Four clicks reach the summary and the fifth is Finish. The wizard is shown and not
        // executed, so the clicks run straight through and the result can be read right after.
        for (int i = 0; i < 5; ++i) QTest::mouseClick(w.btnNext, Qt::LeftButton);
        return w.result() == QDialog::Accepted;
    });
    {
        setup::tills::TfrmPLU dlg(nullptr, site.data.get());
        setup::tills::PLUFormControls& ui = testsupport::PLUControls(dlg);
        QStringList errors;
        dlg.ShowSaveError = [&](const QString& t) { errors << t; };
        dlg.show();
        ASSERT_TRUE(ui.btnUpgrade->isEnabled());
        QTest::mouseClick(ui.btnUpgrade, Qt::LeftButton);
        // The dialog's list already shows the 16 new PLUs, taken from the working copies it lent
        // to the wizard.
        EXPECT_EQ(ui.ggPLUList->RowList.size(), 16u);
        // Nothing reaches the files before OK.
        EXPECT_TRUE(site.pluFileKeys().empty());
        QTest::mouseClick(dlg.cmbOK, Qt::LeftButton);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(';').toStdString();
    }
    setup::tills::SetComboWizard({});
    std::vector<uint16_t> expected;
    for (const PluRow& r : DefaultPLUs) expected.push_back(uint16_t(r.number));
    // The file keys are compared in ascending order; sorting keeps the test right if the table is
    // ever rearranged.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(site.pluFileKeys(), expected);
    // Record 3 is the last of the three rules, and likewise of the three upsizes below, so finding
    // it shows that OK wrote more than the PLUs.
    const tillstore::RuleStruct r(platform::ByteView(
        site.stores().store(tillstore::StoreKind::Rule).FindRecord(3), tillstore::RuleStruct::Size));
    EXPECT_EQ(r.name(), QStringLiteral("LrgCombo"));
    const tillstore::UpsizeStruct u(platform::ByteView(
        site.stores().store(tillstore::StoreKind::Upsize).FindRecord(3), tillstore::UpsizeStruct::Size));
    EXPECT_EQ(u.name(), QStringLiteral("ComboMed->Lrg"));
    EXPECT_EQ(site.rows("select count(*) from tblPLU"), QStringList{"16"});
}

TEST(ComboWizard, OptionSizeNamesAreCopiedAgainOnlyWhenTheNumberOfSizesChanges) {
    ProductSite site;
    Copies c(site);
    Wizard d(c);
    d.next();
    ASSERT_EQ(d.w.ggOption1Size->RowList.size(), 3u);
    ASSERT_TRUE(editCell(d.w.ggOption1Size, 1, 1, QStringLiteral("Small")));
    // Ends the cell edit, so that the new name is in the row's data before the page is left.
    d.w.ggOption1Size->CommitChanges();
    QTest::mouseClick(d.w.btnBack, Qt::LeftButton);
    d.next();
    EXPECT_EQ(row(d.w.ggOption1Size, 0)->name(), QStringLiteral("Small")) << "the same number of sizes";
    QTest::mouseClick(d.w.btnBack, Qt::LeftButton);
    // A fourth size makes the count differ from the three option sizes. Entering the page then
    // rebuilds the whole list, which gives four rows and loses the name "Small".
    d.w.ggPLUSize->Add();
    d.next();
    ASSERT_EQ(d.w.ggOption1Size->RowList.size(), 4u);
    EXPECT_EQ(row(d.w.ggOption1Size, 0)->name(), QStringLiteral("Sml")) << "copied again from the combo sizes";
}
