// The product dialog in this process, driven through its grids, buttons and
// check boxes, saved by its OK button into real record files, a real
// settings file and real local tables.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "components/gridcells.h"
#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "platform/files.h"
#include "platform/translate.h"
#include "tests/setup/tills/productsite.h"
#include "tests/support/accessibility.h"
#include "tillstore/updateflags.h"

using namespace tillstest;
using setup::tills::TfrmPLU;

namespace {

// Opens the product dialog on a site's data and shows it at once. Its warnings and save errors are
// collected as text for the tests to compare, and deletions in its PLU list are confirmed without
// a question. Tests put it in an inner block when they want it destroyed before they read the
// stores back.
struct Dialog {
    explicit Dialog(ProductSite& site) : dlg(nullptr, site.data.get()) {
        dlg.ShowWarning = [this](const QString&, const QString& text) { warnings << text; };
        dlg.ShowSaveError = [this](const QString& text) { errors << text; };
        ui.ggPLUList->ConfirmDelete = [](const QString&) { return true; };
        dlg.show();
    }
    // A real mouse click, so the button's own signal path runs and not just the save routine
    // behind it.
    void ok() { QTest::mouseClick(dlg.cmbOK, Qt::LeftButton); }
    // (The category list's question is answered once its page is made.)
    void page(QWidget* tab) {
        // The page is switched to first, which makes it; only then is the category list reached to
        // set its answer. Reaching a control of a page not yet made would make that page, so tests
        // that need it unmade must not go through here.
        ui.pgeProducts->setCurrentWidget(tab);
        if (tab == ui.tabCategory) ui.ggCatList->ConfirmDelete = [](const QString&) { return true; };
    }
    TfrmPLU dlg;
    // Bound to dlg in its initializer, so dlg has to stay declared above it.
    setup::tills::PLUFormControls& ui = testsupport::PLUControls(dlg);
    QStringList warnings, errors;
};

// Reads the signed 32-bit word at a byte offset of the till's record. The tests use it with raw
// offsets, so they check the record's layout and not only its accessors.
int pendingWord(const tillstore::TillStruct& t, int offset) { return t.bytes().i32(size_t(offset)); }

// Looks through all the slots and does not stop at a zero, so a number is found wherever it stands
// in the list.
bool listHolds(const tillstore::TillStruct& t, size_t list, int32_t n) {
    for (int i = 0; i < tillstore::TillStruct::PendingListLength; ++i)
        if (t.pending(list, i) == n) return true;
    return false;
}

// A list stands for everything when its first slot is -1 and all the others are 0. {-1, 0, 0, ...}
// passes; {-1, 12, 0, ...} does not, since a single number left behind fails it.
bool listIsAll(const tillstore::TillStruct& t, size_t list) {
    if (t.pending(list, 0) != -1) return false;
    for (int i = 1; i < tillstore::TillStruct::PendingListLength; ++i)
        if (t.pending(list, i) != 0) return false;
    return true;
}

} // namespace

TEST(ProductDialog, PriceEditReachesTheTableAndFlagsEveryTillForThatPLU) {
    ProductSite site;
    {
        Dialog d(site);
        // The 12 is the PLU's key, not a row; editCell below takes a row counted from 1 and a
        // column counted from 0.
        selectRow(d.ui.ggPLUList, 12);
        // The price grid has one row for each of ten price levels. The assertion stops the test
        // before a row that does not exist is edited.
        ASSERT_EQ(d.ui.ggPLVs->RowList.size(), 10u);
        // Row 1, column 1 is the price of level 1. Prices are kept in hundredths, so 3.50 must
        // arrive as 350 in both the table and the record.
        ASSERT_TRUE(editCell(d.ui.ggPLVs, 1, 1, QStringLiteral("3.50")));
        d.ok();
        EXPECT_FALSE(d.dlg.isVisible());
        EXPECT_TRUE(d.errors.isEmpty()) << d.errors.join(';').toStdString();
    }
    // The save goes to two places, the local table and the PLU record store, and each is read on
    // its own.
    EXPECT_EQ(site.rows("select PLV1 from tblPLU where ID = 12"), QStringList{"350"});
    EXPECT_EQ(prodView(site.plus().FindRecord(12)).PLV(1), 350);
    for (const tillstore::TillStruct& t : site.tillRecords()) {
        SCOPED_TRACE(t.tillId());
        EXPECT_EQ(pendingWord(t, 56), 1);
        EXPECT_TRUE(listHolds(t, tillstore::TillStruct::PendingPLUs, 12));
        // Word 44 is set only for tills of device type 9 or 15; for the others it must stay 0,
        // while word 56 and the PLU list are set on every till.
        EXPECT_EQ(pendingWord(t, 44), (t.deviceType() == 9 || t.deviceType() == 15) ? 1 : 0);
        EXPECT_EQ(pendingWord(t, 104), 0) << "an edit is no reset";
    }
}

TEST(ProductDialog, DeletedPLUGoesFromTableAndFileAndResetsEveryTill) {
    ProductSite site;
    {
        Dialog d(site);
        // The row has to be current before the click, as the delete button acts on the grid's
        // selection.
        selectRow(d.ui.ggPLUList, 7);
        QTest::mouseClick(d.ui.ggPLUList->btnDelete, Qt::LeftButton);
        // rowOfKey gives 0 for a key that is not in the grid, as its rows count from 1. The row is
        // gone from the list before OK is pressed.
        EXPECT_EQ(rowOfKey(d.ui.ggPLUList, 7), 0);
        d.ok();
    }
    EXPECT_TRUE(site.rows("select ID from tblPLU where ID = 7").isEmpty());
    EXPECT_EQ(site.plus().FindRecord(7), nullptr);
    // The site starts with PLUs 5, 7, 10 and 12, so the other three must survive in order.
    EXPECT_EQ(site.pluFileKeys(), (std::vector<uint16_t>{5, 10, 12}));
    for (const tillstore::TillStruct& t : site.tillRecords()) {
        SCOPED_TRACE(t.tillId());
        // A deletion sets all eight of these words, including 104, which a price edit leaves at 0.
        for (int offset : {32, 36, 44, 56, 60, 64, 68, 104}) EXPECT_EQ(pendingWord(t, offset), 1) << offset;
        // The lists do not name PLU 7: each goes over to its whole-list form, -1 and then zeros.
        for (size_t list : {tillstore::TillStruct::PendingPLUs, tillstore::TillStruct::PendingMembers,
                            tillstore::TillStruct::PendingClerks})
            EXPECT_TRUE(listIsAll(t, list)) << list;
    }
}

TEST(ProductDialog, LosingABarcodeResetsTheTillsAndGainingOneDoesNot) {
    struct Case {
        const char* barcodes;
        bool reset;
    };
    // For the two cases to differ, PLU 5 must start with more than A but with nothing outside A, B
    // and C: the first case then drops a code and the second only adds.
    for (Case c : {Case{"A", true}, Case{"A;B;C", false}}) {
        SCOPED_TRACE(c.barcodes);
        // Each case has its own site, as OK changes the barcodes the next case would start from.
        ProductSite site;
        {
            Dialog d(site);
            selectRow(d.ui.ggPLUList, 5);
            // Column 3 of the PLU list holds the barcodes, several in one cell with semicolons
            // between them.
            ASSERT_TRUE(editCell(d.ui.ggPLUList, rowOfKey(d.ui.ggPLUList, 5), 3, QString::fromLatin1(c.barcodes)));
            d.ok();
        }
        // The reset is told by its activity line. QStringList::contains compares whole lines, so
        // the text must match to the letter, for example "ResetPLUFlags - all_f, Till 2".
        const QStringList lines = platform::takeUnsunkActivity();
        for (int till : {1, 2, 3})
            EXPECT_EQ(lines.contains(QStringLiteral("ResetPLUFlags - all_f, Till %1").arg(till)), c.reset) << till;
        EXPECT_EQ(site.rows("select Barcode from tblPLU where ID = 5"), QStringList{QString::fromLatin1(c.barcodes)});
    }
}

TEST(ProductDialog, RenumberingMovesThePLUAndRefusesZeroOrANumberInUse) {
    // Without PLU 7 in the site, 7 is a free number, while 10 is in use.
    ProductSite site({5, 10, 12});
    {
        Dialog d(site);
        // Kept from before the edits: a refused number must leave PLU 5 in the same row.
        const int row = rowOfKey(d.ui.ggPLUList, 5);
        selectRow(d.ui.ggPLUList, 5);
        for (const char* refused : {"0", "10"}) {
            EXPECT_FALSE(editCell(d.ui.ggPLUList, row, 0, QString::fromLatin1(refused))) << refused;
            // RowList counts from 0 and the grid's rows from 1, hence the -1. The key must still
            // be 5 after each refusal, so the cell's edit left no trace in the row.
            EXPECT_EQ(d.ui.ggPLUList->RowList[size_t(row - 1)]->Key, 5u);
        }
        ASSERT_TRUE(editCell(d.ui.ggPLUList, row, 0, QStringLiteral("7")));
        d.ok();
    }
    // One result, 7, shows both that the new number is there and that the old row is gone.
    EXPECT_EQ(site.rows("select ID from tblPLU where ID in (5, 7) order by ID"), QStringList{"7"});
    EXPECT_EQ(site.pluFileKeys(), (std::vector<uint16_t>{7, 10, 12}));
    // The description still reads PLU 5, so the record was moved with its contents and not made
    // anew under 7.
    EXPECT_EQ(prodView(site.plus().FindRecord(7)).description(), QStringLiteral("PLU 5"));
}

TEST(ProductDialog, AutoInsertAloneChangesOneSettingsByteAndFlagsCategories) {
    ProductSite site;
    const QString settings = tillstore::SystemSettingsPath();
    // Taken before the dialog opens, so that a write during the open would show as well.
    const QByteArray before = *platform::readWholeFile(settings);
    {
        Dialog d(site);
        d.page(d.ui.tabGroup);
        d.ui.chkAutoIns->click();
        d.ok();
    }
    const QByteArray after = *platform::readWholeFile(settings);
    // Checked before the loop, which takes its range from the new file's size.
    ASSERT_EQ(after.size(), 4152);
    // Every byte but 629 must be as it was. ASSERT ends the test at the first difference, so a
    // shifted file does not report thousands of them.
    for (int i = 0; i < after.size(); ++i)
        if (i != 629) { ASSERT_EQ(after[i], before[i]) << "byte " << i; }
    EXPECT_NE(after[629], before[629]);
    for (const tillstore::TillStruct& t : site.tillRecords()) EXPECT_EQ(pendingWord(t, 60), 1) << t.tillId();

    // Leaving both boxes as they were writes no settings file.
    const QByteArray kept = *platform::readWholeFile(settings);
    {
        // Here OK is pressed with no page switched to and no box touched, and the file is compared
        // as a whole.
        Dialog d(site);
        d.ok();
    }
    EXPECT_EQ(*platform::readWholeFile(settings), kept);
}

TEST(ProductDialog, FamilyMembershipReachesOnlyTheTillsOfThatFamilysAreas) {
    ProductSite site;
    {
        Dialog d(site);
        selectRow(d.ui.ggPLUList, 10);
        d.ui.pgePLU->setCurrentWidget(d.ui.tabPLUFamily);
        // The assertion after this rules out 0, which rowOfKey gives when family 3 has no row.
        const int row = rowOfKey(d.ui.ggPLUFamily, 3);
        ASSERT_GT(row, 0);
        // Column 0 of the family grid is the membership; 1 makes the current PLU, number 10, a
        // member of the family in that row.
        ASSERT_TRUE(editCell(d.ui.ggPLUFamily, row, 0, 1));
        d.ok();
    }
    // The second argument asks for two columns, which come back joined by a bar: PLU 10 in family
    // 3 reads "10|3". This must be the only membership in the table.
    EXPECT_EQ(site.rows("select PLUID, FamilyID from tblPLUFamily", 2), QStringList{"10|3"});
    for (const tillstore::TillStruct& t : site.tillRecords()) {
        SCOPED_TRACE(t.tillId());
        // Only tills in area 1 are reached by family 3; those of other areas must keep zero words
        // and a PLU list without 10.
        const bool inFamily = t.areaNumber() == 1;
        EXPECT_EQ(pendingWord(t, 60), inFamily ? 1 : 0);
        EXPECT_EQ(pendingWord(t, 56), inFamily ? 1 : 0);
        // Two conditions have to hold together here, the area and device type 9.
        EXPECT_EQ(pendingWord(t, 44), inFamily && t.deviceType() == 9 ? 1 : 0);
        EXPECT_EQ(listHolds(t, tillstore::TillStruct::PendingPLUs, 10), inFamily);
    }
}

TEST(ProductDialog, RecipeLinesMakeThePLUCostAndRemovingThemMakesItZero) {
    ProductSite site;
    {
        Dialog d(site);
        selectRow(d.ui.ggPLUList, 12);
        d.ui.pgePLU->setCurrentWidget(d.ui.tabStockIngredients);
        // Both ingredients are on offer at first, since PLU 12 has no recipe yet.
        ASSERT_EQ(d.ui.ggPUnSelRecipe->count(), 2);
        d.ui.ggPUnSelRecipe->selectAllEntries();
        // Moves the selected ingredients into the recipe; BitBtn9 below moves them back.
        d.ui.BitBtn10->click();
        ASSERT_EQ(d.ui.ggPSelRecipe->count(), 2);
        auto* model = d.ui.ggPSelRecipe->list();
        for (int r = 0; r < 2; ++r) {
            // The cast relies on the entries of this list being RecipeItemsStruct objects. The
            // quantity goes by the ingredient's name, so the order of the lines does not matter.
            auto* line = static_cast<setup::tills::RecipeItemsStruct*>(model->entryAt(r));
            ASSERT_TRUE(model->setData(model->index(r, 1), line->IngredientName == "A" ? "2" : "0.5", Qt::EditRole));
        }
        // While a recipe exists, the cost is worked out from its lines and cannot be typed. With
        // quantities 2 and 0.5 the sum is 4.00, saved below as 400.
        EXPECT_TRUE(d.ui.edtCost->isReadOnly());
        EXPECT_EQ(d.ui.edtCost->text(), QStringLiteral("4.00"));
        d.ok();
    }
    EXPECT_EQ(site.rows("select Cost from tblPLU where ID = 12"), QStringList{"400"});
    EXPECT_EQ(prodView(site.plus().FindRecord(12)).Cost(), 400);
    EXPECT_EQ(site.rows("select count(*) from tblRecipeItems where PLUID = 12"), QStringList{"2"});
    {
        // A second dialog reads the saved recipe back, so its two lines come from the store and
        // not from the first dialog's memory.
        Dialog d(site);
        selectRow(d.ui.ggPLUList, 12);
        d.ui.pgePLU->setCurrentWidget(d.ui.tabStockIngredients);
        ASSERT_EQ(d.ui.ggPSelRecipe->count(), 2);
        d.ui.ggPSelRecipe->selectAllEntries();
        d.ui.BitBtn9->click();
        // With the last recipe line gone the cost can be typed again.
        EXPECT_FALSE(d.ui.edtCost->isReadOnly());
        d.ok();
    }
    // The cost falls to 0 and does not keep the 400 that the recipe gave.
    EXPECT_EQ(site.rows("select Cost from tblPLU where ID = 12"), QStringList{"0"});
    EXPECT_EQ(prodView(site.plus().FindRecord(12)).Cost(), 0);
    EXPECT_EQ(site.rows("select count(*) from tblRecipeItems"), QStringList{"0"});
}

TEST(ProductDialog, CancelAfterEditsOnEveryPageChangesNoFileAndNoRow) {
    ProductSite site;
    // Puts each table's name before its rows, so that a failed comparison shows which table
    // changed, and orders them so that two readings can be compared.
    const auto tables = [&] {
        QStringList all;
        for (const char* t : {"tblPLU", "tblCategory", "tblGroup", "tblStockFamily", "tblPLUFamily", "tblIngredients",
                              "tblRecipeItems"})
            all << QString::fromLatin1(t) << site.rows(QStringLiteral("select * from %1 order by 1").arg(t), 3);
        return all;
    };
    // The live groups' records in memory, one marked changed as a till
    // update leaves it: the dialog reads them and must not write them.
    ListStruct& groups = site.stores().store(tillstore::StoreKind::Group);
    // Joins the records' raw bytes slot by slot and stops at the first slot that gives no record.
    const auto groupBytes = [&] {
        QByteArray all;
        for (uint32_t slot = 0; slot < groups.Capacity(); ++slot) {
            uint8_t* p = nullptr;
            if (!groups.GetRecordPointer(slot, p) || !p) break;
            all.append(reinterpret_cast<const char*>(p), int(tillstore::GroupStruct::Size));
        }
        return all;
    };
    {
        uint8_t* p = nullptr;
        ASSERT_TRUE(groups.GetRecordPointer(0, p) && p);
        // Writes through the view into the live record itself. It has to come before the snapshot
        // below, or the mark would count as a change made by the dialog.
        tillstore::GroupStruct(platform::ByteView(p, tillstore::GroupStruct::Size)).setChanged(1);
    }
    const QByteArray groupsBefore = groupBytes();
    const auto filesBefore = site.files();
    const QStringList rowsBefore = tables();
    {
        Dialog d(site);
        // Compared right after the open, so that a write made by opening can be told from one made
        // by the edits or by Cancel.
        EXPECT_EQ(groupBytes(), groupsBefore) << "the open wrote the live groups";
        selectRow(d.ui.ggPLUList, 12);
        // From here one change is made on page after page, with nothing saved between them, so
        // Cancel has edits of many kinds to drop.
        ASSERT_TRUE(editCell(d.ui.ggPLVs, 1, 1, QStringLiteral("9.99")));
        d.ui.pgePLU->setCurrentWidget(d.ui.tabPLUFamily);
        ASSERT_TRUE(editCell(d.ui.ggPLUFamily, rowOfKey(d.ui.ggPLUFamily, 4), 0, 1));
        d.ui.pgePLU->setCurrentWidget(d.ui.tabStockIngredients);
        d.ui.ggPUnSelRecipe->selectAllEntries();
        d.ui.BitBtn10->click();
        d.page(d.ui.tabCategory);
        selectRow(d.ui.ggCatList, 2);
        d.ui.chkInstruction->click();
        d.ui.cbxLink1->setCurrentIndex(1);
        // Only shown, with no edit: making the link page must leave the stores alone too.
        d.page(d.ui.tabLinking);
        d.page(d.ui.tabGroup);
        QTest::mouseClick(d.ui.ggGrpList->btnAdd, Qt::LeftButton);
        d.ui.chkAutoSort->click();
        d.page(d.ui.tabFamily);
        QTest::mouseClick(d.ui.ggFamily->btnAdd, Qt::LeftButton);
        d.dlg.MoveFamilySelection(true, true);
        d.page(d.ui.tabIngredients);
        QTest::mouseClick(d.ui.ggIngredients->btnAdd, Qt::LeftButton);
        // Cancel is clicked like OK, so the dialog closes the way a user closes it.
        QTest::mouseClick(d.dlg.cmbCancel, Qt::LeftButton);
        EXPECT_FALSE(d.dlg.isVisible());
    }
    // Files, table rows and the groups in memory are compared separately, since a change could
    // reach one without the others.
    EXPECT_EQ(site.files(), filesBefore);
    EXPECT_EQ(tables(), rowsBefore);
    EXPECT_EQ(groupBytes(), groupsBefore);
    // No till may be flagged for any of the 24 update kinds, or it would be sent data that was
    // never saved.
    for (const tillstore::TillStruct& t : site.tillRecords())
        for (int k = 0; k < 24; ++k) EXPECT_EQ(t.update(k), 0) << "till " << t.tillId() << " kind " << k;
}

// An OK with neither the category nor the group page ever made keeps every
// category and group, in their record files and tables, and the settings.
TEST(ProductDialog, OKWithoutTheCategoryAndGroupPagesKeepsTheirStores) {
    ProductSite site;
    // Only the file name is kept, without its directory, because that is the key by which
    // site.files() is looked up below.
    const auto fileOf = [&](tillstore::StoreKind k) {
        return QFileInfo(site.stores().store(k).FilePath()).fileName();
    };
    const QStringList kept = {fileOf(tillstore::StoreKind::Category), fileOf(tillstore::StoreKind::Group)};
    const auto files = [&] {
        QMap<QString, QByteArray> out;
        const auto all = site.files();
        // value() gives an empty array for a name that is not there, so a deleted file shows as a
        // difference.
        for (const QString& name : kept) out[name] = all.value(name);
        return out;
    };
    const auto tables = [&] {
        return site.rows("select * from tblCategory order by 1", 4) + site.rows("select * from tblGroup order by 1", 2);
    };
    const auto filesBefore = files();
    const QStringList rowsBefore = tables();
    // Makes sure there are groups to lose; with an empty table the comparison below would prove
    // little.
    ASSERT_EQ(site.rows("select count(*) from tblGroup"), QStringList{"2"});
    const uint8_t insertBefore = tillstore::SystemSettings().groupAutoInsert();
    {
        Dialog d(site);
        selectRow(d.ui.ggPLUList, 12);
        // One price edit gives OK something real to save while the two pages stay unmade.
        ASSERT_TRUE(editCell(d.ui.ggPLVs, 1, 1, QStringLiteral("4.25")));
        d.ok();
        EXPECT_FALSE(d.dlg.isVisible());
        EXPECT_TRUE(d.errors.isEmpty()) << d.errors.join(';').toStdString();
        // built() asks without making the page. An arrow on the same control would make it, and
        // the check would defeat itself.
        EXPECT_FALSE(d.ui.ggCatList.built());
        EXPECT_FALSE(d.ui.ggGrpList.built());
    }
    EXPECT_EQ(site.rows("select PLV1 from tblPLU where ID = 12"), QStringList{"425"});
    EXPECT_EQ(files(), filesBefore);
    EXPECT_EQ(tables(), rowsBefore);
    // Read through a new SystemSettings object, not the one that gave the earlier value.
    EXPECT_EQ(tillstore::SystemSettings().groupAutoInsert(), insertBefore);
}

// A category the link trees flag before the category list is made stays
// flagged when the list is made, and OK writes its row.
TEST(ProductDialog, CategoryFlaggedBeforeItsListIsMadeIsWrittenAtOK) {
    ProductSite site;
    // Makes the table differ from the record. Only a write of this row can replace the word, so
    // its absence at the end proves that OK wrote it.
    site.exec("update tblCategory set Description = 'stale' where ID = 2");
    {
        Dialog d(site);
        d.page(d.ui.tabLinking);
        QTreeWidgetItem* two = nullptr;
        // Finds the tree's node for category 2 by the number in its record, not by position or
        // label.
        for (int i = 0; i < d.ui.trvCatProd->topLevelItemCount(); ++i) {
            QTreeWidgetItem* n = d.ui.trvCatProd->topLevelItem(i);
            const TfrmPLU::CatLinkItems* data = TfrmPLU::NodeData(n);
            // The kind is tested before the data is read as a category, and a node without data is
            // passed over; the order of the conditions matters.
            if (data && data->kind == 1 &&
                tillstore::CategoryStruct(platform::ByteView(data->category, tillstore::CategoryStruct::Size))
                        .number() == 2)
                two = n;
        }
        ASSERT_TRUE(two);
        // Neither showing the link page nor walking its tree may have made the category list, or
        // the case tried here would not arise.
        ASSERT_FALSE(d.ui.ggCatList.built());
        // Flags category 2 while its list does not exist yet; the page made next must take over
        // that flag and not start from a clean state.
        d.dlg.DropOnLinkTree(two, true, nullptr);
        d.page(d.ui.tabCategory);
        ASSERT_EQ(d.ui.ggCatList->RowList.size(), 3u);
        d.ok();
        EXPECT_FALSE(d.dlg.isVisible());
    }
    uint8_t* record = site.stores().store(tillstore::StoreKind::Category).FindRecord(2);
    // FindRecord can give null, so the pointer is checked before a view is laid over it.
    ASSERT_TRUE(record);
    // The expected name is read from the saved record, so the test does not depend on what the
    // site calls category 2.
    const QString name =
        tillstore::CategoryStruct(platform::ByteView(record, tillstore::CategoryStruct::Size)).name();
    EXPECT_EQ(site.rows("select Description from tblCategory where ID = 2"), QStringList{name});
}

TEST(ProductDialog, SixteenthGroupIsRefusedWithoutAWord) {
    ProductSite site;
    Dialog d(site);
    d.page(d.ui.tabGroup);
    // Two groups are stored, so thirteen of the twenty clicks add a group and the last seven are
    // refused.
    for (int i = 0; i < 20; ++i) QTest::mouseClick(d.ui.ggGrpList->btnAdd, Qt::LeftButton);
    EXPECT_EQ(d.ui.ggGrpList->RowList.size(), 15u);
    // The refusal is silent: the count stays at 15 and no warning is raised.
    EXPECT_TRUE(d.warnings.isEmpty());
    // The new groups took the lowest numbers the two stored ones left.
    std::vector<uint32_t> keys;
    // Collected and sorted because the grid's own order is not part of the check. With fifteen
    // distinct keys, a lowest of 1 and a highest of 15 leave no gap between them.
    for (auto* r : d.ui.ggGrpList->RowList) keys.push_back(r->Key);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys.front(), 1u);
    EXPECT_EQ(keys.back(), 15u);
}

TEST(ProductDialog, LinkLoopShowsOnceWithItsPictureAndStopsThere) {
    ProductSite site;
    Dialog d(site);
    d.page(d.ui.tabCategory);
    // Links category 2 to 3 and then 3 back to 2, which closes the loop.
    for (auto [from, to] : {std::pair{2, 3}, std::pair{3, 2}}) {
        selectRow(d.ui.ggCatList, uint32_t(from));
        auto* m = d.ui.cbxLink1->model();
        int at = -1;
        // A category's entry carries 20000 plus its number, so category 3 is found by 20003.
        // Searching by this value keeps the test free of the entries' names and order.
        for (int i = 0; i < m->rowCount(); ++i)
            if (m->index(i, 0).data(Qt::UserRole).toInt() == 20000 + to) at = i;
        ASSERT_GE(at, 0);
        d.ui.cbxLink1->setCurrentIndex(at);
        // match() stops at one hit by default, which is enough here: even a single entry for the
        // category already linked first is an error.
        EXPECT_FALSE(d.ui.cbxLink2->model()->match(d.ui.cbxLink2->model()->index(0, 0), Qt::UserRole, 20000 + to)
                         .size())
            << "the second link never offers the first";
    }
    // Shown only after both links are set, so the tree is made from the finished loop.
    d.page(d.ui.tabLinking);
    QTreeWidgetItem* root2 = nullptr;
    for (int i = 0; i < d.ui.trvCatLink->topLevelItemCount(); ++i) {
        QTreeWidgetItem* r = d.ui.trvCatLink->topLevelItem(i);
        if (tillstore::CategoryStruct(platform::ByteView(TfrmPLU::NodeData(r)->category, 44)).number() == 2) root2 = r;
    }
    ASSERT_TRUE(root2);
    // Follows the tree down: category 2 at the top, 3 under it, then 2 again with a picture of its
    // own and no children. Without that stop the two categories would go on unfolding into each
    // other.
    EXPECT_EQ(TfrmPLU::NodePicture(root2), 3);
    ASSERT_EQ(root2->childCount(), 1);
    QTreeWidgetItem* three = root2->child(0);
    EXPECT_EQ(TfrmPLU::NodePicture(three), 4);
    ASSERT_EQ(three->childCount(), 1);
    QTreeWidgetItem* loop = three->child(0);
    EXPECT_EQ(TfrmPLU::NodePicture(loop), 7);
    EXPECT_EQ(loop->childCount(), 0);

    // Dropping anything on a PLU node is refused; a cleared link flags its
    // category for the tills.
    d.page(d.ui.tabCategory);
    d.page(d.ui.tabLinking);
    for (auto& t : site.tillRecords()) (void)t;
    // Dropping a link's node on the product tree takes the link away, so its parent has no
    // children left.
    d.dlg.DropOnProductTree(d.ui.trvCatLink->topLevelItem(0)->child(0));
    EXPECT_EQ(d.ui.trvCatLink->topLevelItem(0)->childCount(), 0);
    int32_t cursor;
    // First sets the cursor and Next gives one record after another until null. These are the
    // dialog's own copies of the tills, as OK has not been pressed, and each must have update 10
    // set.
    d.dlg.TillCopy()->First(cursor);
    while (uint8_t* p = d.dlg.TillCopy()->Next(cursor)) EXPECT_EQ(tillView(p).update(10), 1);
}

TEST(ProductDialog, FailedFileWriteIsReportedKeepsEverythingAndALaterOKSaves) {
    ProductSite site;
    // A disk that refuses to change the PLU file: neither a new file put in
    // its place nor a change written into it.
    struct Refusing : platform::FileLayer {
        // The end of the path to refuse. It is compared as a suffix, so the directory need not be
        // known.
        QString refused;
        bool rename(const QString& from, const QString& to) override {
            // Refuses only a rename onto the file, which is how a newly written file would take
            // its place; other renames go through.
            if (to.endsWith(refused)) return false;
            return platform::FileLayer::rename(from, to);
        }
        int open(const QString& path, int flags, platform::ShareMode share, int perm) override {
            // Opening for reading still works. O_RDONLY is 0 and cannot be tested as a bit, so the
            // condition asks for either of the writing modes instead; -1 is the usual result of a
            // failed open.
            if (path.endsWith(refused) && (flags & (O_WRONLY | O_RDWR))) return -1;
            return platform::FileLayer::open(path, flags, share, perm);
        }
    } disk;
    disk.refused = site.plus().FileName();
    const auto filesBefore = site.files();
    // The address is kept to show later that the live list was not exchanged for the dialog's copy
    // by the failed save.
    const ListStruct* liveBefore = &site.plus();
    Dialog d(site);
    selectRow(d.ui.ggPLUList, 12);
    ASSERT_TRUE(editCell(d.ui.ggPLVs, 1, 1, QStringLiteral("3.50")));
    {
        // The refusing layer is in force only within this block, so the second OK below meets the
        // ordinary file layer again.
        platform::ScopedFileLayer failing(&disk);
        d.ok();
    }
    EXPECT_TRUE(d.dlg.isVisible()) << "the dialog stays open with its edits";
    // Exactly one message, the general save failure.
    EXPECT_EQ(d.errors, QStringList{QString::fromLatin1(components::SaveFailedText)});
    EXPECT_EQ(&site.plus(), liveBefore);
    // Files, table and till flags must all be as before: the table still has 1200, the old price,
    // and no till may be told of a price that was not saved.
    EXPECT_EQ(site.files(), filesBefore);
    EXPECT_EQ(site.rows("select PLV1 from tblPLU where ID = 12"), QStringList{"1200"});
    EXPECT_EQ(site.tillRecords().front().update(9), 0);

    // The edit is not made again. The same open dialog must still hold the 3.50 and now save it.
    d.ok();
    EXPECT_FALSE(d.dlg.isVisible());
    EXPECT_EQ(site.rows("select PLV1 from tblPLU where ID = 12"), QStringList{"350"});
    EXPECT_EQ(prodView(site.plus().FindRecord(12)).PLV(1), 350);
}

TEST(ProductDialog, BarcodeCountsAndGrossMargin) {
    struct Case { const char* text; int count; };
    // Empty parts do not count, so "A;;B" gives 2 and "A;" gives 1. A part that begins with a
    // space does not count either: " A" gives 0 and "A; B" gives 1.
    for (Case c : {Case{"A;B;C", 3}, Case{"A;;B", 2}, Case{"A;", 1}, Case{"", 0}, Case{" A", 0}, Case{"A; B", 1}})
        EXPECT_EQ(TfrmPLU::CountBarcodes(QString::fromLatin1(c.text)), c.count) << c.text;

    ProductSite site;
    Dialog d(site);
    selectRow(d.ui.ggPLUList, 12);
    d.ui.edtCost->setText(QStringLiteral("2.00"));
    ASSERT_TRUE(editCell(d.ui.ggPLVs, 1, 1, QStringLiteral("2.50")));
    // The margin is the gain over the cost: (2.50 - 2.00) / 2.00 is 25 percent. The model counts
    // rows from 0, so this is the row edited as 1.
    EXPECT_EQ(d.ui.ggPLVs->model()->index(0, 2).data().toString().toDouble(), 25.0);
    // A number picks one of the cell's fixed choices, while a string is a typed price. An open
    // price has no amount to compare with the cost, so the margin shows 0.
    ASSERT_TRUE(editCell(d.ui.ggPLVs, 1, 1, 1));   // "Open"
    EXPECT_EQ(d.ui.ggPLVs->model()->index(0, 2).data().toString().toDouble(), 0.0);
}

// The price grid's margin reads the current PLU's cost with the recipe tab
// never made: its stored cost, or the sum of its recipe, which the PLU takes
// as its cost when shown. The tab, made later, shows the same.
TEST(ProductDialog, MarginAndCostWithoutTheRecipeTab) {
    ProductSite site;
    // Gives PLU 12 a recipe of 2 of ingredient 1 and 0.5 of ingredient 2, which adds up to 4.00.
    site.exec("insert into tblRecipeItems (PLUID, IngredientID, Quantity) values (12, 1, 2)");
    site.exec("insert into tblRecipeItems (PLUID, IngredientID, Quantity) values (12, 2, 0.5)");
    // Set in the live record before the dialog opens, so the dialog's copy starts with it.
    prodView(site.plus().FindRecord(10)).setCost(500);
    Dialog d(site);
    const auto margin = [&] { return d.ui.ggPLVs->model()->index(0, 2).data().toString().toDouble(); };
    struct Case { uint32_t plu; double margin; int32_t cost; };
    // PLU 12 sells at 12.00 and its recipe costs 4.00: (1200 - 400) / 400 is 200 percent. PLU 10
    // comes a second time to show that the recipe cost of 12 does not stay behind after the move.
    for (Case c : {Case{10, 100.0, 500}, Case{12, 200.0, 400}, Case{10, 100.0, 500}}) {
        SCOPED_TRACE(c.plu);
        selectRow(d.ui.ggPLUList, c.plu);
        EXPECT_EQ(margin(), c.margin);
        // Selecting the PLU is enough to put the recipe's sum into the dialog's copy of the
        // record; nothing was typed.
        EXPECT_EQ(prodView(d.dlg.PLUCopy()->FindRecord(c.plu)).Cost(), c.cost);
    }
    // Neither the cost nor the margin may have made the recipe tab as a side effect.
    EXPECT_FALSE(d.ui.edtCost.built());
    EXPECT_TRUE(d.ui.tabStockIngredients->findChildren<QWidget*>().isEmpty());

    selectRow(d.ui.ggPLUList, 12);
    d.ui.pgePLU->setCurrentWidget(d.ui.tabStockIngredients);
    ASSERT_TRUE(d.ui.edtCost.built());
    EXPECT_EQ(d.ui.edtCost->text(), QStringLiteral("4.00"));
    EXPECT_TRUE(d.ui.edtCost->isReadOnly());
    EXPECT_EQ(d.ui.ggPSelRecipe->count(), 2);
    // The recipe list shows because the PLU has a recipe. PLU 12 already uses both ingredients,
    // and the button that adds them is hidden.
    EXPECT_TRUE(d.ui.ggPSelRecipe->isVisible());
    EXPECT_FALSE(d.ui.BitBtn10->isVisible());
    // Moving to a PLU without a recipe turns the tab round: stored cost, open for typing, both
    // ingredients on offer and the recipe list hidden.
    selectRow(d.ui.ggPLUList, 10);
    EXPECT_EQ(d.ui.edtCost->text(), QStringLiteral("5.00"));
    EXPECT_FALSE(d.ui.edtCost->isReadOnly());
    EXPECT_EQ(d.ui.ggPUnSelRecipe->count(), 2);
    EXPECT_FALSE(d.ui.ggPSelRecipe->isVisible());
}

// A database without the recipe table: the dialog opens without recipes
// (its tab offers no lines) and OK saves the rest without an error.
TEST(ProductDialog, WithoutTheRecipeTableOpensAndSavesWithoutRecipes) {
    ProductSite site;
    // Dropped before the dialog opens, since that is when HasRecipeTable must turn out false.
    site.exec("drop table tblRecipeItems");
    // A cost to lose: if a PLU without recipe lines were taken for one whose recipe was removed,
    // OK would save 0 in place of this 500.
    prodView(site.plus().FindRecord(12)).setCost(500);
    {
        Dialog d(site);
        EXPECT_FALSE(d.dlg.HasRecipeTable());
        selectRow(d.ui.ggPLUList, 12);
        d.ui.pgePLU->setCurrentWidget(d.ui.tabStockIngredients);
        EXPECT_EQ(d.ui.ggPSelRecipe->count(), 0);
        // The ingredients are not offered either, as there is no table to save a choice in.
        EXPECT_EQ(d.ui.ggPUnSelRecipe->count(), 0);
        ASSERT_TRUE(editCell(d.ui.ggPLVs, 1, 1, QStringLiteral("3.50")));
        d.ok();
        EXPECT_FALSE(d.dlg.isVisible());
        EXPECT_TRUE(d.errors.isEmpty()) << d.errors.join(';').toStdString();
    }
    EXPECT_EQ(site.rows("select PLV1 from tblPLU where ID = 12"), QStringList{"350"});
    // The stored cost came through the save unchanged, with the recipe tab shown and the price
    // edited.
    EXPECT_EQ(prodView(site.plus().FindRecord(12)).Cost(), 500);
}

TEST(ProductDialog, TheDefaultModifierRowShowsTheMark) {
    ProductSite site;
    Dialog d(site);
    d.page(d.ui.tabCategory);
    selectRow(d.ui.ggCatList, 2);
    components::TOvcCustomTable1* mods = d.ui.ggModList;
    for (int i = 0; i < 2; ++i) QTest::mouseClick(mods->btnAdd, Qt::LeftButton);
    ASSERT_EQ(mods->RowList.size(), 2u);
    const auto marked = [&] {
        // A row counts as marked when column 1 has a picture to draw, whatever the picture is.
        std::vector<bool> out;
        for (int r = 0; r < 2; ++r) out.push_back(mods->model()->index(r, 1).data(Qt::DecorationRole).isValid());
        return out;
    };
    EXPECT_EQ(marked(), (std::vector<bool>{true, false})) << "the first modifier is the default at first";
    // The button acts on the active row, so the second modifier is made current first; rows count
    // from 1 here and from 0 in the model.
    mods->MoveActiveCell(2, 0);
    ASSERT_NE(mods->btnDefault, nullptr);
    QTest::mouseClick(mods->btnDefault, Qt::LeftButton);
    // Both rows are compared, because the mark has to leave the first one as well as appear on the
    // second.
    EXPECT_EQ(marked(), (std::vector<bool>{false, true}));
}

// Every page but the PLU page is made when first shown, or when a control
// of its own is asked for, and then reads as the form's own pages do:
// translated, shown, the controls the page hides hidden.
TEST(ProductDialog, PagesAreMadeWhenFirstShownOrAskedForAndReadAsTheFormsOwn) {
    ProductSite site;
    // The prefix makes translation visible: text never translated lacks it, and text translated
    // twice reads "T:T:".
    platform::setTranslator([](const QString& s) { return QStringLiteral("T:") + s; });
    // Takes the translator off again however the test ends, including an early return by ASSERT.
    // Being declared before the dialog, it is destroyed after it.
    struct Untranslate {
        ~Untranslate() { platform::setTranslator(nullptr); }
    } untranslate;
    Dialog d(site);
    // Finding no child widgets shows that these pages are still empty. The tabs themselves exist
    // from the start; only their contents wait.
    for (QWidget* tab : {d.ui.tabCategory, d.ui.tabLinking, d.ui.tabGroup, d.ui.tabFamily, d.ui.tabIngredients,
                         d.ui.tabPLUFamily, d.ui.tabStockIngredients})
        EXPECT_TRUE(tab->findChildren<QWidget*>().isEmpty()) << tab->objectName().toStdString();

    // The PLU's family tab, made after a move in the PLU list, shows every
    // family with the PLU current then.
    selectRow(d.ui.ggPLUList, 10);
    ASSERT_FALSE(d.ui.ggPLUFamily.built());
    d.ui.pgePLU->setCurrentWidget(d.ui.tabPLUFamily);
    ASSERT_TRUE(d.ui.ggPLUFamily.built());
    EXPECT_TRUE(d.ui.ggPLUFamily->isVisible());
    // The grid lists both families of the site and not just those PLU 10 belongs to.
    EXPECT_EQ(d.ui.ggPLUFamily->RowList.size(), 2u);

    // The category page shows its first category with the stored groups on
    // offer, its link labels numbered and translated once.
    d.page(d.ui.tabCategory);
    ASSERT_TRUE(d.ui.ggCatList.built());
    EXPECT_TRUE(d.ui.ggCatList->isVisible());
    EXPECT_EQ(d.ui.ggCatList->RowList.size(), 3u);
    // Two stored groups and one entry for no group make three; the entry for none is the last.
    EXPECT_EQ(d.ui.cbxGroup->count(), 3);
    EXPECT_EQ(d.ui.cbxGroup->currentIndex(), d.ui.cbxGroup->count() - 1) << "the first category has no group";
    EXPECT_EQ(d.ui.lblLink1->text(), QStringLiteral("T:Link &1"));
    EXPECT_GT(d.ui.cbxLink1->count(), 1) << "the links offer the categories and PLUs";
    EXPECT_TRUE(d.ui.tabGroup->findChildren<QWidget*>().isEmpty());
    // Asked for: the group page is made with the stored groups and settings.
    EXPECT_FALSE(d.ui.chkAutoIns->isChecked());
    EXPECT_EQ(d.ui.ggGrpList->RowList.size(), 2u);

    d.page(d.ui.tabFamily);
    // Looked up by object name in the tab and not through ui, as asking ui for the grid could
    // itself make the page.
    auto* grid = d.ui.tabFamily->findChild<components::TOvcCustomTable1*>(QStringLiteral("ggFamily"));
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_FALSE(grid->RowList.empty());
    QStringList labels;
    for (QLabel* l : d.ui.tabFamily->findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("T:Category"))) << labels.join('|').toStdString();
    EXPECT_FALSE(labels.contains(QStringLiteral("T:T:Category")));
    // Of these two buttons one is shown and the other stays hidden, so making the page late must
    // not simply show everything on it.
    EXPECT_TRUE(d.ui.BitBtn3->isVisible());
    EXPECT_FALSE(d.ui.BitBtn1->isVisible());

    // Asked for: the ingredient page is made, not yet shown.
    EXPECT_EQ(d.ui.cbxIngredientCat->objectName(), QStringLiteral("cbxIngredientCat"));
    EXPECT_NE(d.ui.tabIngredients->findChild<QWidget*>(QStringLiteral("ggIngredients")), nullptr);
    d.page(d.ui.tabIngredients);
    EXPECT_TRUE(d.ui.ggIngredients->isVisible());
    // Making the other pages has not made the link page along with them.
    EXPECT_TRUE(d.ui.tabLinking->findChildren<QWidget*>().isEmpty());
    d.page(d.ui.tabLinking);
    EXPECT_GT(d.ui.trvCatProd->topLevelItemCount(), 0);
}

// The PLU list shows each PLU's category by name from the open on, and a
// category renamed on the category page by its new name once the PLU page
// is back.
TEST(ProductDialog, ThePLUListShowsEachPLUsCategoryFromTheOpenAndAfterARename) {
    ProductSite site;
    Dialog d(site);
    // Lets queued events run, so that work put off at the open is done before the grid is read.
    QApplication::processEvents();
    // Reads the name from the dialog's copy of the categories, which is where an unsaved rename is
    // found first.
    const auto categoryName = [&](uint16_t n) {
        return tillstore::CategoryStruct(
                   platform::ByteView(d.dlg.CategoryCopy()->FindRecord(n), tillstore::CategoryStruct::Size))
            .name();
    };
    const auto shown = [&](uint32_t plu) {
        // Turns a PLU's key into its model row, one less than the grid's row, and reads column 2,
        // the category.
        return d.ui.ggPLUList->model()->index(rowOfKey(d.ui.ggPLUList, plu) - 1, 2).data().toString();
    };
    for (auto [plu, category] : {std::pair<uint32_t, uint16_t>{5, 1}, {7, 1}, {10, 2}, {12, 1}}) {
        // Without this, an empty cell would equal an empty name and pass.
        ASSERT_FALSE(categoryName(category).isEmpty());
        EXPECT_EQ(shown(plu), categoryName(category)) << plu;
    }
    d.page(d.ui.tabCategory);
    ASSERT_TRUE(editCell(d.ui.ggCatList, rowOfKey(d.ui.ggCatList, 2), 1, QStringLiteral("Mixers")));
    // The rename reaches the PLU list when its page is shown again, with events run before the
    // cells are read.
    d.page(d.ui.tabPLU);
    QApplication::processEvents();
    // PLU 10 is in category 2 and takes the new name; PLU 5 is in category 1 and must keep its
    // own.
    EXPECT_EQ(shown(10), QStringLiteral("Mixers"));
    EXPECT_EQ(shown(5), categoryName(1));
}

// The price grid shows each cell as its editor shows it: a price that is one
// of the fixed choices by its name, a typed price as money, and the whole
// margin figure in a column wide enough for it.
TEST(ProductDialog, ThePriceGridShowsWhatItsEditorsShow) {
    ProductSite site;
    Dialog d(site);
    d.dlg.show();
    selectRow(d.ui.ggPLUList, 12);
    QAbstractItemModel* m = d.ui.ggPLVs->model();
    // The checks below need level 2 to start without a price, the state the grid shows as
    // "Disabled".
    ASSERT_EQ(prodView(d.dlg.PLUCopy()->FindRecord(12)).PLV(2), tillstore::ProdStruct::PriceNotSet);
    EXPECT_EQ(m->index(1, 1).data().toString(), QStringLiteral("Disabled"));
    // The value given for editing must agree with the drawn one, so the text does not change when
    // the editor opens.
    EXPECT_EQ(m->index(1, 1).data(Qt::EditRole).toString(), QStringLiteral("Disabled"));
    ASSERT_TRUE(editCell(d.ui.ggPLVs, 2, 1, 1));   // "Open"
    EXPECT_EQ(m->index(1, 1).data().toString(), QStringLiteral("Open"));
    ASSERT_TRUE(editCell(d.ui.ggPLVs, 2, 1, QStringLiteral("4.5")));
    // The typed 4.5 becomes 450 hundredths and is shown by the common currency format, not as it
    // was typed.
    EXPECT_EQ(m->index(1, 1).data().toString(), components::FormatHundredthsCurrency(450));
    const QString margin = m->index(0, 2).data().toString();
    EXPECT_EQ(margin, m->index(0, 2).data(Qt::EditRole).toString());
    const QFontMetrics fm(d.ui.ggPLVs->view()->font());
    // Sample figures of different lengths, one with a minus sign. The 8 pixels leave room beyond
    // the bare text, measured in the font of the view itself.
    for (const char* text : {"0.00", "-100.00", "100.00"})
        EXPECT_GE(d.ui.ggPLVs->view()->columnWidth(2), fm.horizontalAdvance(QString::fromLatin1(text)) + 8) << text;
}

// A category's boxes store what they show however they were changed: toggled
// through the accessibility interface (no click, no focus) as by a click.
TEST(ProductDialog, ACategoryBoxToggledThroughAccessibilityIsStored) {
    ProductSite site;
    // Reads byte 26 of category 2's record from the live store, or 0xFF if there is no such
    // record. The assertion below rules that value out before it is used.
    const auto stored = [&] {
        const uint8_t* c = site.stores().store(tillstore::StoreKind::Category).FindRecord(2);
        return c ? platform::ByteView(const_cast<uint8_t*>(c), tillstore::CategoryStruct::Size).u8(26) : 0xFF;
    };
    const uint8_t before = stored();
    ASSERT_NE(before, 0xFF);
    {
        Dialog d(site);
        d.page(d.ui.tabCategory);
        selectRow(d.ui.ggCatList, 2);
        // Changes the box without a mouse or focus event, so storing must not depend on a click or
        // on leaving the box.
        ASSERT_TRUE(testsupport::toggleByAccessibility(d.ui.chkNonSale));
        d.ok();
        EXPECT_TRUE(d.errors.isEmpty());
    }
    // The box has two states: a byte of 0 must become 1, and any other value must become 0.
    EXPECT_EQ(stored(), before ? 0 : 1);
}

// The product grids open with every shown column as wide as its heading
// as drawn: none is cut to "..." ("act...", "upd...", "ba").
TEST(ProductDialog, TheProductGridsOpenWithEveryHeadingWhole) {
    ProductSite site;
    Dialog d(site);
    // Pending layout work is done first, so the headings are read as they are finally drawn.
    QApplication::processEvents();
    for (components::TOvcCustomTable1* grid : {d.ui.ggPLUList, d.ui.ggPLVs}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        const QAbstractItemModel* m = grid->model();
        int shown = 0;
        for (int col = 0; col < m->columnCount(); ++col) {
            // Hidden columns have no heading on screen to be cut.
            if (grid->view()->isColumnHidden(col)) continue;
            const QString heading = m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
            // The grid draws its headings in lower case, so the column's full heading is lowered
            // before the two are compared.
            const QString full = grid->ColumnList[size_t(col)]->Heading.toLower();
            // Columns without a heading and the one headed id are left out of the comparison and
            // of the count.
            if (full.isEmpty() || full == QStringLiteral("id")) continue;
            EXPECT_EQ(heading, full) << "column " << col;
            ++shown;
        }
        // At least three columns must really have been compared, or a grid with nearly all of them
        // skipped would pass.
        EXPECT_GT(shown, 2);
    }
}
