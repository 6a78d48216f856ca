// The location-modify binding: libOstrin.so from the program folder through
// platform/libraries, never the working folder; the export of the variant;
// missing library and missing export reported and answered 0.

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "framework/app/appmgr.h"
#include "framework/db/dbservices.h"
#include "modules/location/locationmodify.h"
#include "modules/location/moduleinterface.h"
#include "platform/libraries.h"
#include "platform/settings.h"
#include "tests/support/tempfolder.h"

using namespace modules::location;

namespace {

class LocationModify : public ::testing::Test {
protected:
    void SetUp() override {
        framework::FreeAppMgr();
        platform::SettingsStore::reset();
        // The handler captures this fixture, so TearDown resets the services while errors still
        // exists.
        framework::db::DbServices().Show = [this](const QString& text, int) { errors << text; };
        qputenv("OSTRIN_LOG", folder.file("calls.log").toLocal8Bit());
        // The test library answers this number as the saved ID, which tells a real call apart from
        // the 0 of a failure.
        qputenv("OSTRIN_RESULT", "42");
        // Drops a library bound by an earlier test; otherwise the missing-library tests could
        // still reach it.
        ResetLocationModifyBinding();
        SetApplicationType(1);
    }
    void TearDown() override {
        ResetLocationModifyBinding();
        framework::db::ResetDbServices();
        qunsetenv("OSTRIN_LOG");
        qunsetenv("OSTRIN_RESULT");
        SetApplicationType(0);
        platform::SettingsStore::reset();
    }
    // Kind names the build to copy: "full" has both exports, "plain" lacks the corporate one. A
    // failed ASSERT leaves only this helper, and the test runs on.
    void install(const char* kind) {
        const QString from = QStringLiteral(OSTRIN_STANDIN_DIR "/%1/libOstrin.so").arg(QLatin1String(kind));
        ASSERT_TRUE(QFile::copy(from, folder.file("libOstrin.so"))) << from.toStdString();
    }
    // A log that does not exist reads as empty, so "" means that no call reached the library.
    QString calls() {
        QFile f(folder.file("calls.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    testsupport::TempProgramFolder folder;
    QStringList errors;
};

TEST_F(LocationModify, AMissingLibraryIsReportedOnEveryCall) {
    // A copy in the working folder is never taken.
    QTemporaryDir work;
    QFile::copy(QStringLiteral(OSTRIN_STANDIN_DIR "/full/libOstrin.so"), work.filePath("libOstrin.so"));
    const QString was = QDir::currentPath();
    QDir::setCurrent(work.path());
    EXPECT_EQ(InvokeModule(0, 0), 0);
    EXPECT_EQ(InvokeModule(0, 7), 0);
    // Goes back before work is deleted at the end of the test, so later tests do not run in a
    // removed folder.
    QDir::setCurrent(was);
    EXPECT_EQ(errors, QStringList({"Could not find Ostrin.dll", "Could not find Ostrin.dll"}));
    EXPECT_EQ(calls(), "");
}

TEST_F(LocationModify, EachVariantCallsItsExportAndAnswersTheSavedID) {
    install("full");
    EXPECT_EQ(InvokeModule(11, 0), 42);
    SetApplicationType(2);
    EXPECT_EQ(InvokeModule(11, 5), 42);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
    // One line per call: the export's name, then the two arguments unchanged. Type 1 with (11, 0)
    // takes the plain export, type 2 with (11, 5) the corporate one.
    EXPECT_EQ(calls(), "LocationInvokeDialogHandle 11 0\nLocationInvokeDialogHandleOVCorporate 11 5\n");
}

TEST_F(LocationModify, ALibraryWithoutTheCorporateExportIsReportedInTheCorporateVariant) {
    install("plain");
    SetApplicationType(2);
    EXPECT_EQ(InvokeModule(0, 3), 0);
    EXPECT_EQ(errors, QStringList({"Error finding procedure LocationInvokeDialogHandleOVCorporate"}));
    // The same installed file then answers 42 without a reset, so one missing export does not
    // spoil the binding for the other variant.
    SetApplicationType(1);
    EXPECT_EQ(InvokeModule(0, 3), 42);
}

// A failed search must not be remembered: the first call answers 0, and the second finds the new
// file with no reset between them.
TEST_F(LocationModify, ALibraryInstalledLaterIsFoundAtTheNextCall) {
    EXPECT_EQ(InvokeModule(0, 0), 0);
    install("full");
    EXPECT_EQ(InvokeModule(0, 0), 42);
}

} // namespace
