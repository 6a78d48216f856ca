// The operator's commands of the running program in SQL mode that take their
// lists from the back office or hand the work to a program of the suite:
// the credit setup's four item lists and the table covers list hold the
// back office's saleable stock items (not the PLU records the program still
// keeps in its files), and "Cash Up" starts the suite's cash-up program from
// the program folder with the logged-on clerk. On SQLite and on the
// PostgreSQL server that scripts/services starts.

#include <gtest/gtest.h>
#include <memory>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "comms/setup/fCredit.h"
#include "framework/db/director.h"
#include "framework/db/schema.h"
#include "objects/stock/stockinstall.h"
#include "objects/stock/stockkinds.h"
#include "objects/venue/venuekind.h"
#include "platform/settings.h"
#include "services/dialogregistry.h"
#include "setup/system/fSystem.h"
#include "shell/editions.h"
#include "shell/fMainLaunch.h"
#include "shell/fMainUi.h"
#include "shell/logon.h"
#include "tests/program/dialoginprogram.h"
#include "tests/program/inprocess.h"
#include "tests/program/programrun.h"
#include "tests/program/sqlbackoffice.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"

namespace {

using framework::db::TBackend;
using testsupport::waitFor;

QTemporaryDir& settingsDir() {
    static QTemporaryDir dir;
    return dir;
}

// A combo box's items as (text, number), in order.
std::vector<std::pair<QString, int32_t>> itemsOf(const QComboBox* box) {
    std::vector<std::pair<QString, int32_t>> out;
    for (int i = 0; i < box->count(); ++i) {
        const tillstore::TAttachedData* d = tillstore::AttachedDataOf(box, i);
        out.emplace_back(box->itemText(i), d ? d->ID : -1);
    }
    return out;
}

using Items = std::vector<std::pair<QString, int32_t>>;

class ProgramSqlOperator : public ::testing::TestWithParam<TBackend> {
protected:
    void SetUp() override {
        qputenv("CORVIX_HOME", home.path().toLocal8Bit());
        qputenv("CORVIX_SETTINGS", settingsDir().path().toLocal8Bit());
        platform::SettingsStore::reset();
        if (const QString why = programtest::MakeSqlBackOffice(GetParam(), home.file(QStringLiteral("backoffice.sqlite")),
                                                               QStringLiteral("sqlop"), director, database);
            !why.isEmpty())
            FAIL() << why.toStdString();
        framework::db::DeclareFrameworkTables();
        objects::InstallVenueKinds();
        objects::InstallStockObjects();
        objects::rows::InstallStockKinds();
        ASSERT_TRUE(director->Connect()) << director->LastError.toStdString();
        const framework::db::TSetupResult r = framework::db::SetupBackOfficeSchema(*director);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // Saleable items of each stock type, one not saleable, one without a
        // PLU and one deleted.
        for (const char* sql :
             {"insert into tblStock (ID, Code, Description, PLU, StockType, Saleable, IsDeleted) "
              "values (401, 'L1', 'Lager', 100, 'S', 'Y', 'N')",
              "insert into tblStock (ID, Code, Description, PLU, StockType, Saleable, IsDeleted) "
              "values (402, 'C1', 'Cover charge', 200, 'O', 'Y', 'N')",
              "insert into tblStock (ID, Code, Description, PLU, StockType, Saleable, IsDeleted) "
              "values (403, 'R1', 'House red', 300, 'R', 'Y', 'N')",
              "insert into tblStock (ID, Code, Description, PLU, StockType, Saleable, IsDeleted) "
              "values (404, 'M1', 'Mixer', 400, 'S', 'N', 'N')",
              "insert into tblStock (ID, Code, Description, PLU, StockType, Saleable, IsDeleted) "
              "values (405, 'N1', 'Napkins', 0, 'O', 'Y', 'N')",
              "insert into tblStock (ID, Code, Description, PLU, StockType, Saleable, IsDeleted) "
              "values (406, 'D1', 'Old cider', 500, 'S', 'Y', 'Y')"})
            ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
        baseName = tillstore::BaseName();
        tillstore::SetBaseName(shell::EditionOf(shell::ExecutableBaseName(QCoreApplication::applicationFilePath())).baseName);
        tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
        block.SetDefaults();
        block.setSqlMode(1);
        block.setTableCoversPLU(200);
        ASSERT_TRUE(tillstore::SaveSystemSettings(block));
        programtest::startInProcess(window);
        // A PLU record the program keeps in its own store: SQL mode's lists
        // do not offer it.
        if (tillstore::RecordStores* stores = tillstore::RecordStores::instance()) {
            tillstore::Record<tillstore::ProdStruct> plu;
            plu.Clear();
            plu.setNumber(900);
            plu.setDescription(QStringLiteral("Kept PLU"));
            stores->store(tillstore::StoreKind::PLU).PutRecord(900, plu.data(), 0, 0, false);
        }
    }
    void TearDown() override {
        shell::LogOffClerk();
        if (window) programtest::endInProcess(window);
        tillstore::SystemSettings().SetDefaults();
        if (!baseName.isEmpty()) tillstore::SetBaseName(baseName);
        director.reset();
        programtest::DropSqlBackOffice(QStringLiteral("sqlop"), database);
        qunsetenv("CORVIX_HOME");
        qunsetenv("CORVIX_SETTINGS");
        platform::SettingsStore::reset();
    }
    testsupport::TempProgramFolder home;
    std::unique_ptr<framework::db::TADODatabaseDirector> director;
    QString database, baseName;
    std::unique_ptr<shell::TfrmMain> window;
};

TEST_P(ProgramSqlOperator, CreditItemListsHoldTheSaleableSuppliedAndOtherItemsOfTheBackOffice) {
    const Items expected = {{QStringLiteral(" <None>"), 0}, {QStringLiteral("Cover charge"), 200}, {QStringLiteral("Lager"), 100}};
    ASSERT_TRUE(programtest::DriveWhenOpen<comms::setup::TfrmCredit>(
        [] { shell::MainUi()->item(QStringLiteral("CreditData"))->trigger(); },
        [&](comms::setup::TfrmCredit& d) {
            for (const char* name : {"cbxCard", "cbxAuth", "cbxExpiry", "cbxTips"}) {
                const auto* box = d.findChild<QComboBox*>(QLatin1String(name));
                ASSERT_TRUE(box) << name;
                EXPECT_EQ(itemsOf(box), expected) << name;
            }
            d.close();
        }));
}

TEST_P(ProgramSqlOperator, TheTableCoversListHoldsEverySaleableItemOfTheBackOffice) {
    Items shown;
    ASSERT_TRUE(programtest::DriveWhenOpen<setup::system::TfrmSystem>(
        [this] { services::OpenDialog(services::DialogId::SystemSetup, window.get()); },
        [&](setup::system::TfrmSystem& d) {
            d.SelectNode(d.FindNode(35));
            const auto* covers = d.findChild<QComboBox*>(QStringLiteral("cboCovers"));
            ASSERT_TRUE(covers);
            shown = itemsOf(covers);
            EXPECT_EQ(covers->currentText(), QStringLiteral("Cover charge")) << "the stored covers PLU";
            d.close();
        }));
    EXPECT_EQ(shown, (Items{{QStringLiteral(" <None>"), 0},
                            {QStringLiteral("Cover charge"), 200},
                            {QStringLiteral("House red"), 300},
                            {QStringLiteral("Lager"), 100}}));
}

// The suite's cash-up program (the stand-in records its arguments and runs
// until told to stop): started from the program folder with the logged-on
// clerk and the suite's switch; a second "Cash Up" while it runs starts no
// second copy, and no cash-up dialog opens. A missing program is named in
// the journal.
TEST_P(ProgramSqlOperator, CashUpStartsTheSuitesCashUpProgramWithTheLoggedOnClerk) {
    QAction* cashUp = shell::MainUi()->item(QStringLiteral("CashUp1"));
    ASSERT_TRUE(cashUp && cashUp->isEnabled());
    const QString program = home.file(QLatin1String(shell::CashUpProgram));
    // Without the program the command says so.
    cashUp->trigger();
    EXPECT_TRUE(programtest::journalHas(home.path(), QStringLiteral("Cash Up: no cash-up program ") + program))
        << programtest::journalOf(home.path()).toStdString();

    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_SUPPORT_DIR "/cashup/CXCashUp"), program));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    shell::BackOfficeClerk clerk;
    clerk.ID = 4;
    shell::LogonClerk().Clerk = clerk;
    shell::LogonClerk().Rights = shell::MasterRights();

    cashUp->trigger();
    ASSERT_TRUE(waitFor([&] { return home.read(QStringLiteral("CXCashUp.args")).contains("---"); }));
    EXPECT_EQ(home.read(QStringLiteral("CXCashUp.args")), QByteArray("\\ClerkID=4\n\\Palomir\n---\n"));
    components::StartedPrograms& programs = window->launch()->startedPrograms();
    ASSERT_TRUE(waitFor([&] { return programs.findRunning(QLatin1String(shell::CashUpProgram)) != nullptr; }));

    cashUp->trigger();
    EXPECT_EQ(programs.entries().size(), 1u) << "one copy while it runs";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no cash-up dialog in SQL mode";

    QFile stop(home.file(QStringLiteral("CXCashUp.stop")));
    ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
    stop.close();
    ASSERT_TRUE(waitFor([&] { return programs.findRunning(QLatin1String(shell::CashUpProgram)) == nullptr; }));
    EXPECT_EQ(home.read(QStringLiteral("CXCashUp.args")).count("---"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, ProgramSqlOperator, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) { return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL"; });

} // namespace
