// The running program in SQL mode starts the location module (libCorvix.so)
// at start-up; its "Locations" command opens the module's dialog through the
// module launcher; a location added through the location-modify library is
// listed; the window's end finalises the module. On SQLite and on the
// PostgreSQL server that scripts/services starts.

#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "dataaccess/quenby.h"
#include "framework/db/director.h"
#include "framework/db/registrydirector.h"
#include "framework/db/schema.h"
#include "modules/location/corvixmodule.h"
#include "modules/location/locationdata.h"
#include "objects/events/eventkinds.h"
#include "objects/venue/venuekind.h"
#include "platform/libraries.h"
#include "platform/settings.h"
#include "services/dialogregistry.h"
#include "shell/editions.h"
#include "tests/program/inprocess.h"
#include "tests/support/tempfolder.h"

namespace {

using framework::db::TBackend;

// The libraries keep the settings folder they first read: both runs share one.
QTemporaryDir& settingsDir() {
    static QTemporaryDir dir;
    return dir;
}

class ProgramLocationModule : public ::testing::TestWithParam<TBackend> {
protected:
    void SetUp() override {
        qputenv("CORVIX_HOME", home.path().toLocal8Bit());
        qputenv("CORVIX_SETTINGS", settingsDir().path().toLocal8Bit());
        platform::SettingsStore::reset();
        director = std::make_unique<framework::db::TADODatabaseDirector>(QStringLiteral("SETUP"));
        auto& m = platform::SettingsStore::machine();
        using framework::db::kPalomirKey;
        if (GetParam() == TBackend::SQLite) {
            const QString file = home.file(QStringLiteral("backoffice.sqlite"));
            m.writeString(kPalomirKey, QStringLiteral("Backend"), QStringLiteral("SQLite"));
            m.writeString(kPalomirKey, QStringLiteral("ServerName"), QStringLiteral("localhost"));
            m.writeString(kPalomirKey, QStringLiteral("File"), file);
            m.writeString(kPalomirKey, QStringLiteral("DatabaseName"), QStringLiteral("backoffice"));
            m.writeString(kPalomirKey, QStringLiteral("DatabaseLogin"), QStringLiteral("corvix"));
            m.writeString(kPalomirKey, QStringLiteral("DatabasePassword"), framework::db::Encrypt(QStringLiteral("x")));
            director->Backend = TBackend::SQLite;
            director->Location = QStringLiteral("localhost;backoffice");
            director->File = file;
            qputenv("OSTRIN_DRIVER", "QSQLITE");
            qputenv("OSTRIN_DATABASE", file.toLocal8Bit());
        } else {
            const QString host = qEnvironmentVariable("CORVIX_PG_HOST"), port = qEnvironmentVariable("CORVIX_PG_PORT");
            const QString user = qEnvironmentVariable("CORVIX_PG_USER"), password = qEnvironmentVariable("CORVIX_PG_PASSWORD");
            ASSERT_FALSE(host.isEmpty() || port.isEmpty()) << "no PostgreSQL server: scripts/services start sets CORVIX_PG_*";
            database = QStringLiteral("corvix_loc_%1").arg(::getpid());
            {
                QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("loc.admin"));
                admin.setHostName(host);
                admin.setPort(port.toInt());
                admin.setUserName(user);
                admin.setPassword(password);
                admin.setDatabaseName(qEnvironmentVariable("CORVIX_PG_DATABASE"));
                ASSERT_TRUE(admin.open()) << admin.lastError().text().toStdString();
                QSqlQuery q(admin);
                q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
                ASSERT_TRUE(q.exec(QStringLiteral("CREATE DATABASE %1").arg(database))) << q.lastError().text().toStdString();
            }
            m.writeString(kPalomirKey, QStringLiteral("Backend"), QStringLiteral("PostgreSQL"));
            m.writeString(kPalomirKey, QStringLiteral("ServerName"), host + QLatin1Char(':') + port);
            m.writeString(kPalomirKey, QStringLiteral("File"), QString());
            m.writeString(kPalomirKey, QStringLiteral("DatabaseName"), database);
            m.writeString(kPalomirKey, QStringLiteral("DatabaseLogin"), user);
            m.writeString(kPalomirKey, QStringLiteral("DatabasePassword"), framework::db::Encrypt(password));
            director->Backend = TBackend::PostgreSQL;
            director->Location = host + QLatin1Char(':') + port + QLatin1Char(';') + database;
            director->Parameters = QStringLiteral("UID=%1;PWD=%2;").arg(user, password);
            qputenv("OSTRIN_DRIVER", "QPSQL");
            qputenv("OSTRIN_DATABASE", database.toLocal8Bit());
            qputenv("OSTRIN_HOST", host.toLocal8Bit());
            qputenv("OSTRIN_PORT", port.toLocal8Bit());
            qputenv("OSTRIN_USER", user.toLocal8Bit());
            qputenv("OSTRIN_PASSWORD", password.toLocal8Bit());
        }
        // The back office as the set-up step makes it, with one location.
        framework::db::DeclareFrameworkTables();
        objects::InstallVenueKinds();
        objects::rows::InstallTillKinds();
        objects::rows::InstallStockKinds();
        objects::rows::InstallEventKinds();
        modules::location::DeclareLocationTables();
        ASSERT_TRUE(director->Connect()) << director->LastError.toStdString();
        const framework::db::TSetupResult r = framework::db::SetupBackOfficeSchema(*director);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_TRUE(director->Run(QStringLiteral("insert into tblLocation (ID, LogicalID, Description, IsDeleted) "
                                                 "values (101, 1, 'Bar', 'N')"))->IsSuccessful());
        // The location-modify library in the program folder; its dialog
        // stores a new location and answers its ID.
        ASSERT_TRUE(QFile::copy(QStringLiteral(OSTRIN_STANDIN_DIR "/full/libOstrin.so"), home.file("libOstrin.so")));
        qputenv("OSTRIN_SQL", "insert into tblLocation (ID, LogicalID, Description, IsDeleted) values (102, 2, 'Terrace', 'N')");
        qputenv("OSTRIN_RESULT", "102");
        baseName = tillstore::BaseName();
        tillstore::SetBaseName(shell::EditionOf(shell::ExecutableBaseName(QCoreApplication::applicationFilePath())).baseName);
        tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
        block.SetDefaults();
        block.setSqlMode(1);
        ASSERT_TRUE(tillstore::SaveSystemSettings(block));
    }
    void TearDown() override {
        Finalize();
        if (window)
            programtest::endInProcess(window);
        tillstore::SystemSettings().SetDefaults();
        if (!baseName.isEmpty())
            tillstore::SetBaseName(baseName);
        director.reset();
        if (!database.isEmpty()) {
            QSqlQuery(QSqlDatabase::database(QStringLiteral("loc.admin"))).exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
            QSqlDatabase::removeDatabase(QStringLiteral("loc.admin"));
        }
        for (const char* v : {"CORVIX_HOME", "CORVIX_SETTINGS", "OSTRIN_DRIVER", "OSTRIN_DATABASE", "OSTRIN_HOST", "OSTRIN_PORT",
                              "OSTRIN_USER", "OSTRIN_PASSWORD", "OSTRIN_SQL", "OSTRIN_RESULT"})
            qunsetenv(v);
        platform::SettingsStore::reset();
    }
    static QWidget* moduleDialog() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmLocationModuleRvw") && w->isVisible())
                return w;
        return nullptr;
    }
    static QStringList listed(QWidget* page) {
        QStringList out;
        // The module's own classes are its library's: the list is read as a tree view.
        auto* view = page->findChild<QTreeView*>(QStringLiteral("odvReview"));
        if (!view)
            return {QStringLiteral("<no list>")};
        for (int r = 0; r < view->model()->rowCount(); ++r)
            out << view->model()->index(r, 0).data().toString();
        return out;
    }

    testsupport::TempProgramFolder home;
    std::unique_ptr<framework::db::TADODatabaseDirector> director;
    QString database;
    QString baseName;
    std::unique_ptr<shell::TfrmMain> window;
};

TEST_P(ProgramLocationModule, TheLocationsCommandOpensTheModuleAndALocationAddedThroughTheLibraryIsListed) {
    programtest::startInProcess(window);
    // Start-up initialised the module: a second start is refused.
    EXPECT_EQ(LocationModuleLocalInit(), 0);
    int32_t id = 0;
    char message[256] = {};
    GetResult(&id, message);
    EXPECT_EQ(id, 1002);

    ASSERT_TRUE(services::OpenDialog(services::DialogId::Locations, window.get()));
    QWidget* dialog = moduleDialog();
    ASSERT_NE(dialog, nullptr);
    // The launcher bound the module by its library name: the one the program links.
    EXPECT_EQ(platform::resolveFunction<decltype(&::GetResult)>(QStringLiteral("Corvix.dll"), "GetResult"), &::GetResult);
    auto* pages = dialog->findChild<QTabWidget*>(QStringLiteral("pgcPseudoForms"));
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->tabText(0), QStringLiteral("Locations"));
    QWidget* locations = pages->widget(0);
    EXPECT_EQ(listed(locations), QStringList({QStringLiteral("Bar")}));
    locations->findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();
    EXPECT_EQ(listed(locations), QStringList({QStringLiteral("Bar"), QStringLiteral("Terrace")}));

    // Before log-off the launcher asks the module, which is ready and closes.
    EXPECT_EQ(DialogUnloadReady(), 1);
    EXPECT_EQ(DialogClose(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(moduleDialog() == nullptr, 3000);

    // The window's end finalises the module.
    programtest::endInProcess(window);
    GetResult(&id, message);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(QString::fromLatin1(message + 1, uint8_t(message[0])), QStringLiteral("Finalized"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ProgramLocationModule, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) { return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL"; });

} // namespace
