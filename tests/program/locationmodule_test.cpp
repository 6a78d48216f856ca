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
#include "tests/program/sqlbackoffice.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

#include "corvixversion.h"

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
        if (const QString why = programtest::MakeSqlBackOffice(GetParam(), home.file(QStringLiteral("backoffice.sqlite")),
                                                               QStringLiteral("loc"), director, database);
            !why.isEmpty())
            FAIL() << why.toStdString();
        if (GetParam() == TBackend::SQLite) {
            qputenv("OSTRIN_DRIVER", "QSQLITE");
            qputenv("OSTRIN_DATABASE", home.file(QStringLiteral("backoffice.sqlite")).toLocal8Bit());
        } else {
            qputenv("OSTRIN_DRIVER", "QPSQL");
            qputenv("OSTRIN_DATABASE", database.toLocal8Bit());
            for (const char* v : {"HOST", "PORT", "USER", "PASSWORD"})
                qputenv((QByteArray("OSTRIN_") + v).constData(), qgetenv((QByteArray("CORVIX_PG_") + v).constData()));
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
        programtest::DropSqlBackOffice(QStringLiteral("loc"), database);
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
    // Its title carries the build's version, as the program's about box does.
    EXPECT_TRUE(dialog->windowTitle().endsWith(QStringLiteral("  (v" CORVIX_VERSION_TEXT ".0)")))
        << dialog->windowTitle().toStdString();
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
    QTRY_VERIFY_WITH_TIMEOUT(moduleDialog() == nullptr, testsupport::WaitLimitAfter(3000));

    // The window's end finalises the module.
    programtest::endInProcess(window);
    GetResult(&id, message);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(QString::fromLatin1(message + 1, uint8_t(message[0])), QStringLiteral("Finalized"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ProgramLocationModule, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) { return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL"; });

} // namespace
