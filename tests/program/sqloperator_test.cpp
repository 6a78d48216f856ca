// The operator's commands of the running program in SQL mode that take their
// lists from the back office: the credit setup's four item lists and the
// table covers list hold the back office's saleable stock items (not the PLU
// records the program still keeps in its files). On SQLite and on the
// PostgreSQL server that scripts/services starts.

#include <gtest/gtest.h>
#include <memory>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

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
#include "shell/fMainUi.h"
#include "tests/program/inprocess.h"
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
        if (window) programtest::endInProcess(window);
        tillstore::SystemSettings().SetDefaults();
        if (!baseName.isEmpty()) tillstore::SetBaseName(baseName);
        director.reset();
        programtest::DropSqlBackOffice(QStringLiteral("sqlop"), database);
        qunsetenv("CORVIX_HOME");
        qunsetenv("CORVIX_SETTINGS");
        platform::SettingsStore::reset();
    }
    // Opens a modal dialog and runs `body` once it is up; true when it was
    // driven and has gone again.
    template <class Dialog>
    bool drive(const std::function<void()>& open, const std::function<void(Dialog&)>& body) {
        bool driven = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            Dialog* d = Dialog::Instance();
            if (!d || !d->isVisible()) return;
            poll.stop();
            body(*d);
            driven = true;
        });
        poll.start();
        open();
        return waitFor([&] { return driven && !Dialog::Instance(); }, 20000);
    }

    testsupport::TempProgramFolder home;
    std::unique_ptr<framework::db::TADODatabaseDirector> director;
    QString database, baseName;
    std::unique_ptr<shell::TfrmMain> window;
};

TEST_P(ProgramSqlOperator, CreditItemListsHoldTheSaleableSuppliedAndOtherItemsOfTheBackOffice) {
    const Items expected = {{QStringLiteral(" <None>"), 0}, {QStringLiteral("Cover charge"), 200}, {QStringLiteral("Lager"), 100}};
    ASSERT_TRUE(drive<comms::setup::TfrmCredit>(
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
    ASSERT_TRUE(drive<setup::system::TfrmSystem>(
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

INSTANTIATE_TEST_SUITE_P(Engines, ProgramSqlOperator, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) { return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL"; });

} // namespace
