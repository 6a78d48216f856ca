// The pages of the system setup dialog driven through their widgets: the
// tax page, the RPL file pages with the journal viewer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "components/recordgrid.h"
#include "services/registry.h"
#include "setup/rpl/rplexport.h"
#include "tests/setup/system/systemsite.h"
#include "tillstore/attacheddata.h"
#include "tillstore/staffrecords.h"
#include "tillstore/tenderrecords.h"

using namespace systemtest;
using components::TOvcCustomTable1;
using tillstore::TaxStruct;

namespace {

// Returns a view over the store's own bytes, not a copy. A missing record gives a view with null
// data and size 0, so a caller that cannot be sure of the record checks data() first.
TaxStruct taxAt(const SystemSite& site, uint16_t n) {
    uint8_t* p = site.store(StoreKind::Tax).FindRecord(n);
    return TaxStruct(platform::ByteView(p, p ? TaxStruct::Size : 0));
}

QString reg(const char* name) {
    return services::ReadRegString(QString::fromLatin1(name), services::regsection::SystemSettings,
                                   services::HKEY_LOCAL_MACHINE);
}

} // namespace

TEST(TaxPage, AnEmptyStoreShownAndConfirmedHoldsFourDefaultRatesAndFlagsNoTill) {
    SystemSite site;
    {
        Dialog d(site);
        d.show(34);
        auto* grid = d.find<TOvcCustomTable1>("ggTaxList");
        EXPECT_EQ(grid->RowList.size(), 4u);
        d.ok();
    }
    tillstore::Record<TaxStruct> defaults;
    defaults.Clear();
    for (uint16_t n = 1; n <= 4; ++n) {
        const TaxStruct t = taxAt(site, n);
        ASSERT_NE(t.data(), nullptr) << n;
        EXPECT_EQ(t.number(), n);
        EXPECT_EQ(t.name(), QStringLiteral("Tax %1").arg(n));
        // Every byte but the number and the name is the record's default.
        for (size_t b = 2; b < TaxStruct::Size; ++b)
            if (b < 16 || b >= 33) { EXPECT_EQ(t.bytes().u8(b), defaults.bytes().u8(b)) << "tax " << n << " byte " << b; }
    }
    EXPECT_EQ(site.store(StoreKind::Tax).FindRecord(5), nullptr);
    for (const tillstore::TillStruct& t : site.tills()) EXPECT_EQ(t.update(2), 0);
    // The file holds them too.
    tillstore::ListStruct reread(site.store(StoreKind::Tax));
    // Dropping the records in memory first makes the last lookup depend on what LoadFile finds.
    reread.FreeRecords();
    reread.LoadFile();
    EXPECT_NE(reread.FindRecord(4), nullptr);
}

TEST(TaxPage, PanelEditsRoundTheRateToTheNearestHundredthAndFlagEveryTill) {
    struct Case { double percent; uint16_t stored; };
    // 0.29 times 100 comes out just below 29 in binary floating point, so cutting off the decimals
    // would store 28. The other two are exact and give 825 and 1250.
    for (Case c : {Case{0.29, 29}, {8.25, 825}, {12.5, 1250}}) {
        SystemSite site;
        {
            Dialog d(site);
            d.show(34);
            auto* grid = d.find<TOvcCustomTable1>("ggTaxList");
            // The panel edits the record of the active row. Grid rows count from 1, so this is tax
            // 2, and tax 1 must keep its rate of 0.
            grid->MoveActiveCell(2, 1);
            d.find<QDoubleSpinBox>("nedTaxPercentage")->setValue(c.percent);
            d.ok();
        }
        EXPECT_EQ(taxAt(site, 2).rate(), c.stored) << c.percent;
        EXPECT_EQ(taxAt(site, 1).rate(), 0);
        for (const tillstore::TillStruct& t : site.tills()) EXPECT_NE(t.update(2), 0) << c.percent;
    }
}

TEST(TaxPage, PanelShowsTheRowsRecordWithoutFlaggingAndItsListsSetTheBits) {
    SystemSite site;
    Dialog d(site);
    d.show(34);
    auto* grid = d.find<TOvcCustomTable1>("ggTaxList");
    auto* categories = d.find<QListWidget>("clbTaxCategories");
    auto* levels = d.find<QListWidget>("clbTaxPLV");
    ASSERT_EQ(categories->count(), 3);
    EXPECT_EQ(categories->item(0)->text(), QStringLiteral(" <All>"));
    ASSERT_GE(levels->count(), 10);
    EXPECT_EQ(levels->item(0)->text(), QStringLiteral("Price Level 1"));
    EXPECT_EQ(categories->item(0)->checkState(), Qt::Checked) << "a new rate holds only bit 0";
    grid->MoveActiveCell(3, 1);
    // Moving to another row puts that record's values into the widgets. If their change signals
    // were taken for edits, merely looking at the rates would flag the tills.
    EXPECT_FALSE(d.dlg.state().flags.tax) << "filling the panel is no edit";
    categories->item(2)->setCheckState(Qt::Checked);
    // The two lists count differently: row 2 of the categories is category bit 2, while row 1 of
    // the levels is price level 2, as the level rows start at level 1.
    levels->item(1)->setCheckState(Qt::Unchecked);
    // The radio button sets what the record calls style, with 0 for gross, and the box named
    // cbxTaxStyle sets its type, so index 2 is read back from type().
    d.find<QRadioButton>("rdbTaxGross")->setChecked(true);
    d.find<QComboBox>("cbxTaxStyle")->setCurrentIndex(2);
    EXPECT_TRUE(d.dlg.state().flags.tax);
    d.ok();
    const TaxStruct t = taxAt(site, 3);
    EXPECT_TRUE(t.taxesCategory(0));
    EXPECT_TRUE(t.taxesCategory(2));
    EXPECT_FALSE(t.taxesCategory(1));
    EXPECT_FALSE(t.taxesPriceLevel(2));
    EXPECT_TRUE(t.taxesPriceLevel(1));
    EXPECT_EQ(t.style(), 0) << "gross";
    EXPECT_EQ(t.type(), 2) << "VAT (alternative)";
}

TEST(RplPages, NothingStoredGivesTheDefaultNamesAndClosingKeepsThemUnderTheirCrossedValueNames) {
    SystemSite site;
    {
        Dialog d(site);
        EXPECT_EQ(d.find<QComboBox>("txtImFileName")->currentText(), site.folder.file(QStringLiteral("Import.RPL")));
        EXPECT_EQ(d.find<QComboBox>("txtExFileName")->currentText(), site.folder.file(QStringLiteral("Export.RPL")));
        EXPECT_EQ(d.find<QComboBox>("txtSExFileName")->currentText(), site.folder.file(QStringLiteral("SExport.RPL")));
        d.cancel();
    }
    // The names are stored even though the dialog was cancelled. The import name lies under
    // LastSExportFile and the site export name under LastImportFile; only the export name has its
    // own. Reading crosses them the same way, so a change on one side alone would swap the two
    // files at the next opening.
    EXPECT_EQ(reg("LastSExportFile"), site.folder.file(QStringLiteral("Import.RPL")));
    EXPECT_EQ(reg("LastImportFile"), site.folder.file(QStringLiteral("SExport.RPL")));
    EXPECT_EQ(reg("LastExportFile"), site.folder.file(QStringLiteral("Export.RPL")));
    // The next opening shows them again, each once in its recent list.
    Dialog again(site);
    auto* import = again.find<QComboBox>("txtImFileName");
    EXPECT_EQ(import->currentText(), site.folder.file(QStringLiteral("Import.RPL")));
    EXPECT_EQ(import->count(), 1);
}

TEST(RplPages, BrowsingToANameAlreadyListedAddsNoSecondEntryButAnotherCaseDoes) {
    SystemSite site;
    Dialog d(site);
    d.show(5);
    auto* edit = d.find<QComboBox>("txtExFileName");
    QString answer = edit->currentText();
    d.dlg.ChooseFile = [&](const QString&, const QString&) { return answer; };
    ASSERT_EQ(edit->count(), 1);
    d.find<QPushButton>("ManBackUp")->click();
    EXPECT_EQ(edit->count(), 1);
    // Names are compared with their case, so the same path in capitals counts as a new entry.
    answer = answer.toUpper();
    d.find<QPushButton>("ManBackUp")->click();
    EXPECT_EQ(edit->count(), 2);
    EXPECT_EQ(edit->currentText(), answer);
}

TEST(RplPages, ExportWritesTheTickedSectionsAndSiteExportItsFixedOnes) {
    SystemSite site;
    Dialog d(site);
    d.show(5);
    d.find<QCheckBox>("chkExTax")->setChecked(true);
    d.find<QPushButton>("btnExAction")->click();
    const QByteArray exported = site.folder.read(QStringLiteral("Export.RPL"));
    // The sixth flag is the tax section, set alone to match the one box ticked on the page.
    EXPECT_EQ(exported, setup::rpl::BuildRPLExport({false, false, false, false, false, true, false, false, false, false}));
    EXPECT_TRUE(d.dlg.Panel5->isEnabled() && d.dlg.Panel6->isEnabled());
    EXPECT_EQ(d.find<QLabel>("lblExResult")->text(), "Exported to " + site.folder.file(QStringLiteral("Export.RPL")));
    // A folder that is not there: the page says the file was not written.
    d.find<QComboBox>("txtExFileName")->setEditText(site.folder.file(QStringLiteral("none/Export.RPL")));
    d.find<QPushButton>("btnExAction")->click();
    EXPECT_EQ(d.find<QLabel>("lblExResult")->text(),
              "Not exported: " + site.folder.file(QStringLiteral("none/Export.RPL")) + " could not be written");
    d.show(7);
    d.find<QComboBox>("cbxSExArea")->setCurrentIndex(1);
    d.find<QPushButton>("btnSExport")->click();
    // No box is ticked on this page: the sections are fixed, and the entry picked in the area list
    // supplies the 2.
    EXPECT_EQ(site.folder.read(QStringLiteral("SExport.RPL")),
              setup::rpl::BuildRPLExport({false, true, true, false, false, true, true, false, false, true}, 2, 0));
}

TEST(RplPages, AnImportRefreshesTheTaxCopySoOKKeepsWhatItImported) {
    SystemSite site;
    site.folder.write(QStringLiteral("in.rpl"), QByteArray("eT,1,\"Imported\",\"VAT\",\"NET\",10,0,1\n"));
    Dialog d(site);
    // The tax page is opened first so that the dialog has its own copy of the rates before the
    // import changes the store.
    d.show(34);
    d.show(6);
    auto* file = d.find<QComboBox>("txtImFileName");
    file->setEditText(site.folder.file(QStringLiteral("in.rpl")));
    d.find<QCheckBox>("chkImTax")->setChecked(true);
    d.find<QPushButton>("chkImAction")->click();
    EXPECT_EQ(taxAt(site, 1).name(), QStringLiteral("Imported"));
    EXPECT_EQ(d.find<QLabel>("lblImResult")->text(), "Imported from " + site.folder.file(QStringLiteral("in.rpl")));
    d.show(34);
    auto* grid = d.find<TOvcCustomTable1>("ggTaxList");
    ASSERT_FALSE(grid->RowList.empty());
    EXPECT_EQ(TaxStruct(platform::ByteView(grid->RowList[0]->Item, TaxStruct::Size)).name(), QStringLiteral("Imported"));
    d.ok();
    // OK writes the dialog's copy back. Had the import not refreshed it, the old name would
    // overwrite the imported one here.
    EXPECT_EQ(taxAt(site, 1).name(), QStringLiteral("Imported"));
}

TEST(RplPages, TheViewerShowsTodaysJournalAndFollowsATypedPath) {
    SystemSite site;
    site.folder.write(QStringLiteral("other.atw"), QByteArray("line one\n"));
    Dialog d(site);
    d.show(8);
    EXPECT_TRUE(d.find<QPlainTextEdit>("mmoATWViewer")->toPlainText().isEmpty()) << "no journal yet";
    d.find<QComboBox>("txtATWFileName")->setEditText(site.folder.file(QStringLiteral("other.atw")));
    EXPECT_EQ(d.find<QPlainTextEdit>("mmoATWViewer")->toPlainText(), QStringLiteral("line one\n"));
}

namespace {

// Gives the row as the grid counts it, from 1, or -1 if no row has the key. The grid's model
// counts from 0, so callers subtract 1 for it. Renumbering a row changes its key, after which it
// must be looked up by the new number.
int rowOf(const TOvcCustomTable1* grid, uint32_t key) {
    for (size_t i = 0; i < grid->RowList.size(); ++i)
        if (grid->RowList[i]->Key == key) return int(i) + 1;
    return -1;
}

} // namespace

TEST(PriceLevelPage, ARenameReachesTheSettingsBlockTheLevelTableAndTheTills) {
    SystemSite site;
    {
        Dialog d(site);
        d.show(33);
        auto* grid = d.find<TOvcCustomTable1>("ggPLVList");
        ASSERT_EQ(grid->RowList.size(), 12u);
        EXPECT_EQ(grid->model()->displayText(rowOf(grid, 12) - 1, 0), QStringLiteral("Open"));
        // The levels in their order, as the names read: Level 1, 2 ... 10.
        QStringList shown;
        for (int row = 0; row < 12; ++row) shown << grid->model()->displayText(row, 0);
        // Sorting the names as text would put Level 10 right after Level 1; here it has to follow
        // Level 9.
        EXPECT_EQ(shown, (QStringList{"Level 1", "Level 2", "Level 3", "Level 4", "Level 5", "Level 6", "Level 7",
                                      "Level 8", "Level 9", "Level 10", "Open", "Zero"}));
        // This name has 19 characters and is refused; the ten of "Happy hour" fit.
        EXPECT_FALSE(grid->EditCell(rowOf(grid, 5), 1, QStringLiteral("A name of seventeen")));
        ASSERT_TRUE(grid->EditCell(rowOf(grid, 5), 1, QStringLiteral("Happy hour")));
        d.ok();
    }
    // Reads the settings block directly: the name of price level 5 lies in the 21 bytes from 502
    // on.
    EXPECT_EQ(tillstore::SystemSettings().view().text(502, 21), QStringLiteral("Happy hour"));
    EXPECT_EQ(site.column(QStringLiteral("select Description from tblPLV where ID = 5")).value(0).toString(),
              QStringLiteral("Happy hour"));
    for (const tillstore::TillStruct& t : site.tills()) EXPECT_NE(t.update(7), 0) << "the tills get the new names";
}

TEST(CoversPage, EachNodeKeepsItsOwnPLUAndTheSameChoiceAgainSetsNoFlag) {
    SystemSite site;
    Dialog d(site);
    d.show(35);
    auto* covers = d.find<QComboBox>("cboCovers");
    EXPECT_EQ(covers->currentText(), QStringLiteral(" <None>"));
    const int plu7 = tillstore::ComboBoxIndexOfID(covers, 7);
    covers->setCurrentIndex(plu7);
    emit covers->activated(plu7);
    // Pages 35 and 75 share one combo box. Going to page 75 must load that page's own PLU and
    // label, so the 7 just chosen must not carry over.
    d.show(75);
    EXPECT_EQ(d.find<QLabel>("Label19")->text(), QStringLiteral("&Seat PLU"));
    EXPECT_EQ(covers->currentText(), QStringLiteral(" <None>"));
    // Choosing the entry already shown sends the signal without changing the value, so the seat
    // PLU stays 0.
    emit covers->activated(covers->currentIndex());
    d.ok();
    EXPECT_EQ(tillstore::SystemSettings().tableCoversPLU(), 7);
    EXPECT_EQ(tillstore::SystemSettings().seatPLU(), 0);
    for (const tillstore::TillStruct& t : site.tills()) EXPECT_NE(t.update(8), 0);
}

TEST(MediaPage, NumbersOutsideTheNormalClassOrInUseAreRefusedAndOKFlagsTheKeypadsAndRewritesTblMedia) {
    SystemSite site;
    {
        Dialog d(site);
        d.show(37);
        auto* grid = d.find<TOvcCustomTable1>("ggMediaList");
        const size_t rows = grid->RowList.size();
        grid->btnAdd->click();
        ASSERT_EQ(grid->RowList.size(), rows + 1);
        uint32_t added = 0;
        // Picks out the new row as the highest number among ordinary media: 99, 100 and everything
        // from 9995 up count as 0 here, or a system row would win.
        for (auto* r : grid->RowList) added = std::max(added, r->Key < 9995 && r->Key != 99 && r->Key != 100 ? r->Key : 0u);
        const int row = rowOf(grid, added);
        ASSERT_GT(row, 0);
        EXPECT_FALSE(grid->EditCell(row, 0, QStringLiteral("65024"))) << "a system number";
        EXPECT_FALSE(grid->EditCell(row, 0, QStringLiteral("65025")));
        // 99 already belongs to a system row of the list, whereas 700 below is free and within the
        // allowed range.
        EXPECT_FALSE(grid->EditCell(row, 0, QStringLiteral("99")));
        EXPECT_TRUE(grid->EditCell(row, 0, QStringLiteral("700")));
        EXPECT_TRUE(grid->EditCell(rowOf(grid, 700), 1, QStringLiteral("Vouchers")));
        grid->MoveActiveCell(rowOf(grid, 99), 0);
        EXPECT_FALSE(grid->model()->flags(grid->model()->index(rowOf(grid, 99) - 1, 0)) & Qt::ItemIsEditable)
            << "system rows keep their number";
        d.ok();
    }
    uint8_t* m = site.store(StoreKind::Media).FindRecord(700);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(tillstore::MediaStruct(platform::ByteView(m, tillstore::MediaStruct::Size)).name(), QStringLiteral("Vouchers"));
    for (const tillstore::TillStruct& t : site.tills()) EXPECT_NE(t.update(6), 0);
    EXPECT_EQ(site.column(QStringLiteral("select Description from tblMedia where ID = 700")).value(0).toString(),
              QStringLiteral("Vouchers"));
}

TEST(MediaPage, AnEditedTaxAloneRebuildsTblMediaFromTheLiveMediaAndTheTaxCopy) {
    SystemSite site;
    {
        Dialog d(site);
        d.show(34);
        auto* grid = d.find<TOvcCustomTable1>("ggTaxList");
        // Editing only a tax still has to rebuild the media table, since the rates appear in it as
        // rows of their own. The new name must come from the dialog's tax copy.
        ASSERT_TRUE(grid->EditCell(1, 2, QStringLiteral("Sales tax")));
        d.find<QComboBox>("cbxTaxStyle")->setCurrentIndex(0);
        d.ok();
    }
    EXPECT_EQ(site.column(QStringLiteral("select Description from tblMedia where ID = 65488")).value(0).toString(),
              QStringLiteral("Sales tax"));
    EXPECT_EQ(site.column(QStringLiteral("select Description from tblMedia where ID = 65497")).value(0).toString(),
              QStringLiteral("Tax 2")) << "tax 2 stays VAT";
    // The media page was not opened, so the rebuild has to take row 99 from the stored media and
    // must not drop it.
    EXPECT_FALSE(site.column(QStringLiteral("select ID from tblMedia where ID = 99")).isEmpty());
    for (const tillstore::TillStruct& t : site.tills()) EXPECT_EQ(t.update(6), 0) << "no media change";
}

TEST(MemberTypePage, DeletingAndRenumberingReachTheStoreAndTblMemberType) {
    SystemSite site;
    {
        Dialog d(site);
        d.show(38);
        auto* grid = d.find<TOvcCustomTable1>("ggMTList");
        // Each added type takes the next number, which gives 1 to 4 in a store that starts empty.
        for (int i = 0; i < 4; ++i) grid->btnAdd->click();
        d.ok();
    }
    EXPECT_EQ(site.column(QStringLiteral("select count(*) from tblMemberType where ID between 1 and 4")).value(0).toInt(), 4);
    {
        Dialog d(site);
        d.show(38);
        auto* grid = d.find<TOvcCustomTable1>("ggMTList");
        ASSERT_EQ(grid->RowList.size(), 4u);
        EXPECT_FALSE(grid->EditCell(rowOf(grid, 2), 0, QStringLiteral("1"))) << "number in use";
        ASSERT_TRUE(grid->EditCell(rowOf(grid, 2), 0, QStringLiteral("7")));
        // Delete works on the active row, so the row of type 3 is made active first. With 2 turned
        // into 7 and 3 deleted, 1, 4 and 7 remain.
        grid->MoveActiveCell(rowOf(grid, 3), 1);
        grid->btnDelete->click();
        d.ok();
    }
    const ListStruct& types = site.store(StoreKind::MemberType);
    EXPECT_EQ(types.FindRecord(2), nullptr);
    EXPECT_EQ(types.FindRecord(3), nullptr);
    EXPECT_NE(types.FindRecord(7), nullptr);
    QVariantList ids = site.column(QStringLiteral("select ID from tblMemberType order by ID"));
    EXPECT_EQ(ids, (QVariantList{1, 4, 7}));
}

TEST(PromoPage, AmountsRoundToTheHundredthAndAnEditFlagsTheTillsOfItsLocations) {
    SystemSite site;
    uint8_t* lounge = site.store(StoreKind::Area).FindRecord(2);
    // Ties location 2 to promotion 2, which is why till 3 alone is flagged at the end.
    tillstore::AreaStruct(platform::ByteView(lounge, tillstore::AreaStruct::Size)).setPluPromoNumber(2);
    {
        Dialog d(site);
        d.show(61);
        auto* grid = d.find<TOvcCustomTable1>("ggPPList");
        grid->btnAdd->click();
        grid->btnAdd->click();
        ASSERT_EQ(grid->RowList.size(), 2u);
        grid->MoveActiveCell(rowOf(grid, 2), 1);
        EXPECT_EQ(d.find<QComboBox>("cbxPPPLU")->currentText(), QStringLiteral("PLU 5")) << "first PLU";
        // 1.15 times 100 falls just short of 115 in binary floating point, so cutting off the
        // decimals would store 114.
        d.find<QDoubleSpinBox>("txtPPAmount")->setValue(1.15);
        auto* categories = d.find<QListWidget>("chkPPCategories");
        ASSERT_EQ(categories->count(), 3);
        categories->item(2)->setCheckState(Qt::Checked);   // " <All>"
        // The row for all categories works as a command: ticking it ticks the other rows and
        // clears itself, so the record holds bits 1 and 2 but not bit 0.
        EXPECT_EQ(categories->item(2)->checkState(), Qt::Unchecked);
        EXPECT_EQ(categories->item(0)->checkState(), Qt::Checked);
        // Leaving the row refills the panel for promotion 1, so the values entered for promotion 2
        // must already be in its record by then.
        grid->MoveActiveCell(rowOf(grid, 1), 1);
        d.ok();
    }
    uint8_t* p = site.store(StoreKind::PLUPromo).FindRecord(2);
    ASSERT_NE(p, nullptr);
    const tillstore::PLUPromoStruct promo(platform::ByteView(p, tillstore::PLUPromoStruct::Size));
    EXPECT_EQ(promo.long64(), 115);
    EXPECT_EQ(promo.long60(), 5);
    EXPECT_TRUE(promo.inSet(1) && promo.inSet(2));
    EXPECT_FALSE(promo.inSet(0));
    for (const tillstore::TillStruct& t : site.tills()) EXPECT_EQ(t.update(5) != 0, t.tillId() == 3) << t.tillId();
}
