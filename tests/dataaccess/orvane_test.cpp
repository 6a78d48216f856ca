// The Orvane link through the library: sale folders of Paradox tables
// (written here with pxlib) imported by ProcessOrvaneSales, and the queued
// till updates of Orvane sites written as RPL scripts by
// ProcessOrvaneUpdates.
#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "dataaccess/orvanesales.h"
#include "dataaccess/orvaneupdates.h"
#include "platform/settings.h"
#include "tests/dataaccess/hostfixture.h"
#include "tests/dataaccess/paradoxwriter.h"
#include "tests/support/waitfor.h"

namespace hosttest {
namespace {

using namespace paradoxtest;

const QDateTime kNoon(QDate(2026, 3, 1), QTime(12, 30, 15));

std::atomic<int> outputs{0};
std::atomic<double> lastTotal{0};
void saleOutput(const char* const*, int32_t, double total) {
    lastTotal = total;
    ++outputs;
}

class OrvaneSales : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        if (HasFatalFailure())
            return;
        // Orvane site 12 is location and till 1012, with two active levels.
        Exec("insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, TransferFromLocationID2, "
             "StockFamilyID, TrailerText) values (110, 1012, 'Site 12', 0, 0, 0, '')");
        Exec("insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, TerminalTypeID, MemoryTotal, "
             "MemoryAvailable, Snoopy, RAMFile, RAMVersion) values (210, 1012, 'Site 12 Till', 110, 0, '1', 1, 100, 50, 'N', '', 0)");
        Exec("insert into tblPriceLevel (ID, Description) values (3, 'Happy'), (5, 'Members')");
        Exec("insert into tblLocationPriceLevel (LocationID, PriceLevelID) values (110, 3), (110, 5)");
        Exec("insert into tblEventLocation (ID, EventID, LocationID, Status) values (712, 701, 110, 'O')");
        imports.reset(new QTemporaryDir);
        temp.reset(new QTemporaryDir);
        platform::SettingsStore::machine().writeString(QStringLiteral("Software\\Kelvo POS\\Corvix\\DataAccess"),
                                                       dataaccess::kOrvaneTemporaryFolderValue, temp->filePath("PQ_Temp"));
        outputs = 0;
        q().fn<void (*)(TSaleOutputProcedure)>("SetSaleOutputProcedure")(saleOutput);
    }
    void TearDown() override {
        q().fn<void (*)(TSaleOutputProcedure)>("SetSaleOutputProcedure")(nullptr);
        HostTest::TearDown();
    }
    QString folder(const char* store, const char* delivery) const {
        return imports->filePath(QString::fromLatin1(store) + "/" + QString::fromLatin1(delivery));
    }
    // Runs the import through the export and waits for its thread.
    void import() {
        EXPECT_EQ(q().fn<uint8_t (*)(const char*)>("ProcessOrvaneSales")(imports->path().toLocal8Bit().constData()), 1);
        auto running = q().fn<int32_t (*)()>("OrvaneSalesImportsRunning");
        ASSERT_TRUE(testsupport::waitFor([&] { return running() == 0; })) << "the import did not end";
    }
    qint64 Sales() { return Number("select count(*) from tblSale"); }
    std::unique_ptr<QTemporaryDir> imports, temp;
};

// One sale of site 12: its location, till and event; a known PLU at its
// line price, an unknown PLU kept with its number, payments in currency.
TEST_P(OrvaneSales, ASaleOfSiteTwelveIsStoredAtLocationAndTill1012) {
    TSaleFolder f;
    f.headers = {{7, kNoon, "4711", 12}};
    f.items = {{7, 1, 200, 3.0, 1500.0}, {7, 2, 999, 1.0, 250.0}};
    f.media = {{7, 1, 1500.0}, {7, 77, 250.0}};
    ASSERT_TRUE(f.Write(folder("12", "20260301")));
    import();
    ASSERT_EQ(Sales(), 1);
    EXPECT_EQ(Number("select LocationID from tblSale"), 110);
    EXPECT_EQ(Number("select TillID from tblSale"), 210);
    EXPECT_EQ(Text("select SaleNumber from tblSale"), "4711");
    EXPECT_EQ(Number("select EventID from tblSale"), 701);
    // 1500 hundredths for three: 15.00, 5.00 each.
    EXPECT_DOUBLE_EQ(Real("select TotalPrice from tblSaleItem where StockPLU = 200"), 15.0);
    EXPECT_DOUBLE_EQ(Real("select UnitPrice from tblSaleItem where StockPLU = 200"), 5.0);
    EXPECT_DOUBLE_EQ(Real("select UnitQuantity from tblSaleItem where StockPLU = 200"), 3.0);
    EXPECT_EQ(Text("select Adjusted from tblSaleItem where StockPLU = 200"), "N");
    EXPECT_EQ(Number("select StockID from tblSaleItem where StockPLU = 200"), 402);
    EXPECT_EQ(Number("select PriceLevelID from tblSaleItem where StockPLU = 200"), 3) << "the first active level";
    EXPECT_EQ(Number("select PriceLevelID from tblSaleItem where StockPLU = 999"), 5);
    EXPECT_EQ(Text("select Adjusted from tblSaleItem where StockPLU = 999"), "E");
    EXPECT_EQ(Number("select StockID from tblSaleItem where StockPLU = 999"), 0) << "a PLU is no stock row key";
    EXPECT_DOUBLE_EQ(Real("select Amount from tblSaleTransaction where MediaID = 501"), 15.0);
    EXPECT_EQ(Text("select Adjusted from tblSaleTransaction where MediaID = 501"), "N");
    EXPECT_EQ(Text("select Adjusted from tblSaleTransaction where MediaLogicalID = 77"), "E");
    EXPECT_DOUBLE_EQ(Real("select Amount from tblSaleTransaction where MediaLogicalID = 77"), 2.5);
    EXPECT_EQ(Number("select count(*) from tblLocation where ID = 110 and LastSaleDate is not null"), 1);
    EXPECT_FALSE(QFileInfo::exists(folder("12", "20260301"))) << "an imported folder is deleted";
    EXPECT_TRUE(QFileInfo::exists(imports->filePath("12"))) << "the store's folder stays";
    EXPECT_EQ(outputs.load(), 1);
    EXPECT_DOUBLE_EQ(lastTotal.load(), 0.0) << "the sale's balance: paid in full";
    EXPECT_FALSE(QFileInfo::exists(temp->filePath("PQ_Temp"))) << "the temporary folder goes when the import made it";
}

// A location the back office lacks: the sale still posts, every line marked.
TEST_P(OrvaneSales, ASaleOfAnUnknownSitePostsWithEveryLineMarked) {
    TSaleFolder f;
    f.headers = {{1, kNoon, "1", 44}};
    f.items = {{1, 1, 200, 1.0, 100.0}};
    f.media = {{1, 1, 100.0}};
    ASSERT_TRUE(f.Write(folder("44", "a")));
    import();
    ASSERT_EQ(Sales(), 1);
    EXPECT_EQ(Number("select LocationID from tblSale"), 0);
    EXPECT_EQ(Text("select Adjusted from tblSaleItem"), "E");
    EXPECT_EQ(Number("select StockID from tblSaleItem"), 402);
    EXPECT_EQ(Text("select Adjusted from tblSaleTransaction"), "E");
}

// Folders that cannot be imported are kept with a line each; the others
// import. The temporary folder is emptied per folder, so a delivery
// lacking a table never reads the table of the delivery before it.
TEST_P(OrvaneSales, BadFoldersAreKeptAndTheOthersImport) {
    TSaleFolder good;
    good.headers = {{1, kNoon, "100", 12}};
    good.items = {{1, 1, 200, 1.0, 300.0}};
    good.media = {{1, 1, 300.0}};
    ASSERT_TRUE(good.Write(folder("12", "1-first")));
    TSaleFolder lacking = good;
    lacking.headers = {{1, kNoon, "101", 12}};
    ASSERT_TRUE(lacking.Write(folder("12", "2-lacking"), true, false));
    good.headers = {{1, kNoon, "102", 12}};
    ASSERT_TRUE(good.Write(folder("12", "3-cut")));
    {
        QFile cut(folder("12", "3-cut") + "/OVtblSaleItems.db");
        ASSERT_TRUE(cut.resize(cut.size() / 2));
    }
    good.headers = {{1, kNoon, "103", 12}};
    ASSERT_TRUE(good.Write(folder("12", "4-noise")));
    {
        QFile noise(folder("12", "4-noise") + "/OVtblSaleMedia.db");
        ASSERT_TRUE(noise.open(QIODevice::WriteOnly | QIODevice::Truncate));
        noise.write(QByteArray(3000, '\x5a'));
    }
    ASSERT_TRUE(QDir().mkpath(folder("12", "5-empty")));
    good.headers = {{1, kNoon, "105", 12}};
    ASSERT_TRUE(good.Write(folder("13", "1-other")));
    import();
    EXPECT_EQ(Text("select SaleNumber from tblSale order by SaleNumber"), "100");
    EXPECT_EQ(Sales(), 2);
    EXPECT_EQ(Number("select count(*) from tblSale where SaleNumber = '105'"), 1);
    EXPECT_FALSE(QFileInfo::exists(folder("12", "1-first")));
    EXPECT_FALSE(QFileInfo::exists(folder("13", "1-other")));
    for (const char* kept : {"2-lacking", "3-cut", "4-noise", "5-empty"})
        EXPECT_TRUE(QFileInfo::exists(folder("12", kept))) << kept;
    EXPECT_TRUE(QFileInfo::exists(folder("12", "3-cut") + "/OVtblSaleItems.db")) << "a kept folder keeps its files";
    EXPECT_EQ(outputs.load(), 2);
}

// A folder whose sales do not save stores none of them and is kept; the
// next import stores them once.
TEST_P(OrvaneSales, AFolderThatDoesNotSaveIsKeptWholeAndImportsLater) {
    TSaleFolder f;
    f.headers = {{1, kNoon, "200", 12}, {2, kNoon, "201", 12}};
    f.items = {{1, 1, 200, 1.0, 300.0}, {2, 1, 200, 1.0, 400.0}};
    f.media = {{1, 1, 300.0}, {2, 1, 400.0}};
    ASSERT_TRUE(f.Write(folder("12", "x")));
    // The payments' table is away: the first sale's header and line would go in.
    Exec("alter table tblSaleTransaction rename to tblSaleTransactionAway");
    import();
    Exec("alter table tblSaleTransactionAway rename to tblSaleTransaction");
    EXPECT_EQ(Sales(), 0) << "no sale of a folder that did not save";
    EXPECT_EQ(Number("select count(*) from tblSaleItem"), 0);
    EXPECT_TRUE(QFileInfo::exists(folder("12", "x")));
    EXPECT_EQ(outputs.load(), 0) << "no receipt of a sale not stored";
    import();
    EXPECT_EQ(Sales(), 2);
    EXPECT_EQ(Number("select count(*) from tblSaleTransaction"), 2);
    EXPECT_FALSE(QFileInfo::exists(folder("12", "x")));
    EXPECT_EQ(outputs.load(), 2);
}

TEST_P(OrvaneSales, AMissingImportFolderImportsAndDeletesNothing) {
    imports->remove();
    import();
    EXPECT_EQ(Sales(), 0);
    EXPECT_FALSE(QFileInfo::exists(temp->filePath("PQ_Temp")));
}

INSTANTIATE_TEST_SUITE_P(Engines, OrvaneSales, DB_ENGINES);

// ---- update scripts ------------------------------------------------------------------

std::atomic<int> completions{0};
void completed() { ++completions; }

class OrvaneUpdates : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        if (HasFatalFailure())
            return;
        // Site 3 (location 1003) with its till; location 900 is no Orvane site.
        Exec("insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, TransferFromLocationID2, "
             "StockFamilyID, TrailerText) values (130, 1003, 'Site 3', 0, 0, 0, 'Bye'), (190, 900, 'Hall', 0, 0, 0, '')");
        Exec("insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, TerminalTypeID, MemoryTotal, "
             "MemoryAvailable, Snoopy, RAMFile, RAMVersion) values (230, 1003, 'Site 3 Till', 130, 0, '1', 1, 100, 50, 'N', '', 0), "
             "(290, 900, 'Hall Till', 190, 0, '1', 1, 100, 50, 'N', '', 0)");
        Exec("insert into tblPriceLevel (ID, Description) values (1, 'Normal'), (2, 'Happy')");
        Exec("insert into tblLocationPriceLevel (LocationID, PriceLevelID) values (130, 2), (130, 1)");
        Exec("insert into tblGroup (ID, LogicalID, Description, DepartmentID, IsDeleted) values (901, 1, 'Drinks', 0, 'N')");
        Exec("insert into tblCategory (ID, LogicalID, Description, GroupID, AutoAdd, Fractional, NonSale, Instruction, "
             "IsDeleted) values (911, 2, 'Beer', 901, 'Y', 'N', 'N', 'N', 'N')");
        Exec("insert into tblTaxStyle (ID, Description, IncludedInItemPrice) values (1, 'Inclusive', 'Y')");
        Exec("insert into tblTaxLevel (ID, LogicalID, Description, TaxStyleID, Rate, MinThreshold, DisplayTax, Active, "
             "IsGross) values (1, 1, 'VAT', 1, 20, 2.5, 'Y', 'Y', 'N')");
        updates.reset(new QTemporaryDir);
        completions = 0;
    }
    void queue(int till, int type, const char* idList) {
        Exec(QStringLiteral("insert into tblTillUpdate (TillID, UpdateTypeID, Updating, Data, Priority) values (%1, %2, 'N', '%3', 0)")
                 .arg(till)
                 .arg(type)
                 .arg(QLatin1String(idList)));
    }
    // Runs the scripts through the export and waits for the completion.
    void write(const QString& folder) {
        q().fn<void (*)(const char*, TCompletionProcedure)>("ProcessOrvaneUpdates")(folder.toLocal8Bit().constData(), completed);
        ASSERT_TRUE(testsupport::waitFor([&] { return completions.load() > 0; })) << "the completion procedure was not called";
        ASSERT_EQ(completions.load(), 1) << "the completion procedure was not called";
    }
    QString script(const char* name = "site_update_1") const {
        QFile f(updates->filePath(QStringLiteral("3/%1.rpl").arg(QLatin1String(name))));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    // The section headers of a script, in order.
    static QStringList sections(const QString& text) {
        QStringList heads;
        for (const QString& l : text.split(QStringLiteral("\r\n")))
            if (l.startsWith(';') && !l.startsWith(";*") && !l.startsWith(";Generated"))
                heads << l;
        return heads;
    }
    std::unique_ptr<QTemporaryDir> updates;
};

const QStringList kAllSections = {";Group Updates",    ";Catgeory Updates", ";PLU Updates",        ";Location Updates",
                                  ";Keypad Updates",   ";Tax Updates",      ";Price Level Updates"};

// PLU and tax updates give those two sections; the Orvane site's script
// lies in its site folder; only the updates written leave the queue.
TEST_P(OrvaneUpdates, PLUAndTaxUpdatesGiveTheirSectionsInTheSiteFolder) {
    queue(230, 9, "100,200");
    queue(230, 2, "0");
    queue(290, 9, "100");
    write(updates->path() + "/");
    const QString text = script();
    EXPECT_EQ(sections(text), (QStringList{";PLU Updates", ";Tax Updates"})) << text.toStdString();
    EXPECT_TRUE(text.contains("\r\n;Generated by Palomir for OrvaneCorporate\r\n"));
    EXPECT_FALSE(text.contains("dP, -1"));
    EXPECT_EQ(text.count("\n"), text.count("\r\n")) << "every line ends in CR LF";
    EXPECT_EQ(QDir(updates->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"3"})
        << "location 900 is no Orvane site";
    EXPECT_EQ(QDir(updates->filePath("3")).entryList(QDir::Files), QStringList{"site_update_1.rpl"})
        << "no temporary file is left";
    EXPECT_EQ(Number("select count(*) from tblTillUpdate where TillID = 230"), 0);
    EXPECT_EQ(Number("select count(*) from tblTillUpdate where TillID = 290"), 1) << "another site's update stays";
}

// The tax section, byte for byte: each level that applies at one of the
// location's price levels, with the categories and the price levels it is
// not excepted from; a level excepted at every level of the location is
// left out.
TEST_P(OrvaneUpdates, TaxLinesCarryEachLevelThatAppliesWithItsCategoriesAndPriceLevels) {
    Exec("insert into tblCategory (ID, LogicalID, Description, GroupID, AutoAdd, Fractional, NonSale, Instruction, "
         "IsDeleted) values (912, 3, 'Wine', 901, 'N', 'N', 'N', 'N', 'N')");
    Exec("insert into tblTaxLevel (ID, LogicalID, Description, TaxStyleID, Rate, MinThreshold, DisplayTax, Active, "
         "IsGross) values (2, 2, 'Zero', 1, 0, 0, 'Y', 'Y', 'N'), (3, 3, 'Duty', 0, 12.5, 0, 'N', 'Y', 'Y')");
    Exec("insert into tblTaxLevelCategoryEx (ID, TaxLevelID, CategoryID) values (1, 1, 912)");
    Exec("insert into tblTaxLevelPriceLevelEx (ID, TaxLevelID, PriceLevelID) values (1, 1, 2), (2, 2, 1), (3, 2, 2)");
    queue(230, 2, "0");
    write(updates->path() + "/");
    EXPECT_EQ(script(), QString(";*******************************************\r\n"
                                ";Tax Updates\r\n"
                                ";Generated by Palomir for OrvaneCorporate\r\n"
                                ";*******************************************\r\n"
                                "\r\n"
                                "eT, 1, \"VAT\", \"Inclusive\", \"NET\", 20.00, 2.50, 1, \"\"\r\n"
                                "eTT, 1, \"Beer\"\r\n"
                                "eTP , 1, 1\r\n"
                                "eT, 3, \"Duty\", \"\", \"GROSS\", 12.50, 0.00, 0, \"\"\r\n"
                                "eTT, 3, \"Beer\"\r\n"
                                "eTT, 3, \"Wine\"\r\n"
                                "eTP , 3, 1,2\r\n"
                                "\r\n"));
}

// Type 21 writes every section, each after its head with its delete-all
// line; type 18 every section without them. A second script takes the
// next name.
TEST_P(OrvaneUpdates, DeleteAllAndAllSectionsByTheirTypes) {
    queue(230, 21, "");
    write(updates->path() + "/");
    const QString all = script();
    EXPECT_EQ(sections(all), kAllSections) << all.toStdString();
    const QStringList lines = all.split(QStringLiteral("\r\n"));
    const QStringList deletes = {"dJ, -1", "dG, -1", "dP, -1", "dR, -1", "dK, -1", "dT, -1", "dPL, -1"};
    for (int s = 0; s < kAllSections.size(); ++s) {
        const int at = int(lines.indexOf(kAllSections[s]));
        ASSERT_GE(at, 0);
        EXPECT_EQ(lines.value(at + 1), ";Generated by Palomir for OrvaneCorporate");
        EXPECT_EQ(lines.value(at + 3), QString());
        EXPECT_EQ(lines.value(at + 4), deletes[s]) << kAllSections[s].toStdString();
    }
    EXPECT_TRUE(all.contains("eJ,  1,  \"Drinks\"\r\n")) << all.toStdString();
    EXPECT_TRUE(all.contains("eGC,   2, \"Beer\", , ,  , ,a, ,\"Drinks\"\r\n")) << all.toStdString();
    EXPECT_TRUE(all.contains("ePL, 0, 1\r\nePL, 1, 2\r\n")) << all.toStdString();
    EXPECT_TRUE(all.contains("eR,     3, \"Site 3\", ")) << all.toStdString();

    completions = 0;
    queue(230, 18, "");
    write(updates->path() + "/");
    const QString every = script("site_update_2");
    EXPECT_EQ(sections(every), kAllSections);
    for (const QString& d : deletes)
        EXPECT_FALSE(every.split(QStringLiteral("\r\n")).contains(d)) << d.toStdString();
    EXPECT_EQ(script(), all) << "the earlier script is not overwritten";
}

// A script that cannot be written keeps its updates queued, and the
// completion is still called; so is it with no update folder at all.
TEST_P(OrvaneUpdates, AFailedScriptKeepsTheQueueAndStillCompletes) {
    queue(230, 9, "");
    QFile blocker(updates->filePath("3"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    write(updates->path() + "/");
    EXPECT_EQ(Number("select count(*) from tblTillUpdate"), 1);
    completions = 0;
    write(QString());
    EXPECT_EQ(Number("select count(*) from tblTillUpdate"), 1) << "nothing written, nothing deleted";
}

// While it lives, no file of the process may grow past `bytes`: a write
// beyond fails (EFBIG) instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before_);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, signal_);
    }

private:
    rlimit before_{};
    void (*signal_)(int) = nullptr;
};

// A script the disk takes only part of leaves nothing of itself: the
// earlier script stays as it was, and its updates stay queued until a
// script is written whole.
TEST_P(OrvaneUpdates, AScriptCutShortOnTheDiskLeavesNoPartOfItAndTheEarlierScriptStays) {
    queue(230, 2, "0");
    write(updates->path() + "/");
    const QString earlier = script();
    ASSERT_FALSE(earlier.isEmpty());
    completions = 0;
    queue(230, 21, "");
    {
        FileSizeLimit limit(64);
        write(updates->path() + "/");
    }
    EXPECT_EQ(QDir(updates->filePath("3")).entryList(QDir::Files | QDir::Hidden), QStringList{"site_update_1.rpl"})
        << "neither a part-written script nor its temporary file";
    EXPECT_EQ(script(), earlier);
    EXPECT_EQ(Number("select count(*) from tblTillUpdate"), 1);

    completions = 0;
    write(updates->path() + "/");
    EXPECT_EQ(sections(script("site_update_2")), kAllSections) << "written whole once the disk takes it";
    EXPECT_EQ(Number("select count(*) from tblTillUpdate"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, OrvaneUpdates, DB_ENGINES);

TEST(OrvaneTillUpdate, AnIDListOfZeroIsKeptEmptyAndOthersAsTheyCame) {
    dataaccess::TOrvaneUpdateTypes u;
    u.SetUpdate(9, 1);
    u.SetIDList(9, "0");
    EXPECT_EQ(u.GetIDList(9), QString());
    u.SetIDList(2, "10,0");
    EXPECT_EQ(u.GetIDList(2), "10,0");
    u.SetIDList(24, "5");
    u.SetUpdate(0, 1);
    EXPECT_EQ(u.GetIDList(24), QString()) << "only types 1 to 23";
    EXPECT_EQ(u.GetUpdate(0), 0);
    EXPECT_TRUE(u.Due({5, 9}));
    EXPECT_FALSE(u.Due({2, 18, 21}));
}

} // namespace
} // namespace hosttest
