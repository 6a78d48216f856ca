// The pages of the system setup dialog driven through their widgets: the
// tax page, the RPL file pages with the journal viewer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "components/recordgrid.h"
#include "services/registry.h"
#include "setup/system/rplexport.h"
#include "tests/setup/system/systemsite.h"
#include "tillstore/tenderrecords.h"

using namespace systemtest;
using components::TOvcCustomTable1;
using tillstore::TaxStruct;

namespace {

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
            if (b < 16 || b >= 33) EXPECT_EQ(t.bytes().u8(b), defaults.bytes().u8(b)) << "tax " << n << " byte " << b;
    }
    EXPECT_EQ(site.store(StoreKind::Tax).FindRecord(5), nullptr);
    for (const tillstore::TillStruct& t : site.tills()) EXPECT_EQ(t.update(2), 0);
    // The file holds them too.
    tillstore::ListStruct reread(site.store(StoreKind::Tax));
    reread.FreeRecords();
    reread.LoadFile();
    EXPECT_NE(reread.FindRecord(4), nullptr);
}

TEST(TaxPage, PanelEditsRoundTheRateToTheNearestHundredthAndFlagEveryTill) {
    struct Case { double percent; uint16_t stored; };
    for (Case c : {Case{0.29, 29}, {8.25, 825}, {12.5, 1250}}) {
        SystemSite site;
        {
            Dialog d(site);
            d.show(34);
            auto* grid = d.find<TOvcCustomTable1>("ggTaxList");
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
    EXPECT_FALSE(d.dlg.state().flags.tax) << "filling the panel is no edit";
    categories->item(2)->setCheckState(Qt::Checked);
    levels->item(1)->setCheckState(Qt::Unchecked);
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
    EXPECT_EQ(exported, setup::system::BuildRPLExport({false, false, false, false, false, true, false, false, false, false}));
    EXPECT_TRUE(d.dlg.Panel5->isEnabled() && d.dlg.Panel6->isEnabled());
    d.show(7);
    d.find<QComboBox>("cbxSExArea")->setCurrentIndex(1);
    d.find<QPushButton>("btnSExport")->click();
    EXPECT_EQ(site.folder.read(QStringLiteral("SExport.RPL")),
              setup::system::BuildRPLExport({false, true, true, false, false, true, true, false, false, true}, 2, 0));
}

TEST(RplPages, AnImportRefreshesTheTaxCopySoOKKeepsWhatItImported) {
    SystemSite site;
    site.folder.write(QStringLiteral("in.rpl"), QByteArray("eT,1,\"Imported\",\"VAT\",\"NET\",10,0,1\n"));
    Dialog d(site);
    d.show(34);
    d.show(6);
    auto* file = d.find<QComboBox>("txtImFileName");
    file->setEditText(site.folder.file(QStringLiteral("in.rpl")));
    d.find<QCheckBox>("chkImTax")->setChecked(true);
    d.find<QPushButton>("chkImAction")->click();
    EXPECT_EQ(taxAt(site, 1).name(), QStringLiteral("Imported"));
    d.show(34);
    auto* grid = d.find<TOvcCustomTable1>("ggTaxList");
    ASSERT_FALSE(grid->RowList.empty());
    EXPECT_EQ(TaxStruct(platform::ByteView(grid->RowList[0]->Item, TaxStruct::Size)).name(), QStringLiteral("Imported"));
    d.ok();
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
