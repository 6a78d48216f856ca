// The running program's Help > About: the one about box with the program's
// version; the framework's language binding sharing the library the
// program's texts come through; the progress window of its managers.

#include <gtest/gtest.h>
#include <memory>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include "framework/app/fAbout.h"
#include "framework/app/appmgr.h"
#include "framework/app/languagedll.h"
#include "framework/bo/progress.h"
#include "platform/libraries.h"
#include "platform/settings.h"
#include "platform/translate.h"
#include "services/languagebinding.h"
#include "tests/program/inprocess.h"
#include "tests/program/programrun.h"
#include "tests/program/projectversion.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

namespace {

// Gives the in-process program a temporary home with its own copy of the language library.
class ProgramAbout : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("CORVIX_HOME", home.path().toLocal8Bit());
        const QString built = QFileInfo(programtest::programPath()).absolutePath() + "/libLexwyn.so";
        ASSERT_TRUE(QFile::copy(built, home.file("libLexwyn.so"))) << built.toStdString();
        platform::SettingsStore::reset();
        // The bindings and the library belong to the whole process, so one loaded earlier from
        // another folder is dropped before the program starts.
        forget();
    }
    void TearDown() override {
        // The window is closed while the library is still loaded, as its texts come from there.
        if (window) programtest::endInProcess(window);
        forget();
        qunsetenv("CORVIX_HOME");
    }
    // Both bindings let go before the library is unloaded, so neither is left pointing into code
    // that is no longer mapped.
    static void forget() {
        framework::ForgetLanguageDLL();
        services::ForgetLanguageLibrary();
        platform::unloadLibrary(QStringLiteral("Lexwyn.dll"));
    }
    testsupport::TempProgramFolder home;
    std::unique_ptr<shell::TfrmMain> window;
};

} // namespace

TEST_F(ProgramAbout, HelpAboutShowsTheVersionInOneBox) {
    programtest::startInProcess(window);
    QAction* about = shell::MainUi()->item("About1");
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isEnabled());
    about->trigger();
    // A QPointer turns null when its object is destroyed, which is how the test sees further down
    // that the closed box is really gone.
    QPointer<framework::TfrmAbout> box = framework::AboutBox();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->lblProgram->text(), tillstore::BaseName() + " v" + programtest::projectVersion());
    EXPECT_EQ(box->lblInterface->text(), "Ethernet v2.00");
    EXPECT_EQ(box->lblRelease->text(), "Release date 08/2004");
    about->trigger();
    // Asking again while the box is open brings back the same one.
    EXPECT_EQ(framework::AboutBox(), box.data());
    box->btnOK->click();
    // The box is not deleted within the click itself, so the test waits for it.
    ASSERT_TRUE(testsupport::waitFor([&] { return box.isNull(); }));
    about->trigger();
    EXPECT_NE(framework::AboutBox(), nullptr);
    framework::AboutBox()->close();

    // Both bindings reach the library the program loaded, mapped once.
    EXPECT_EQ(framework::GetLanguageStringDLL(QStringLiteral("About")), "About");
    EXPECT_EQ(platform::TranslateText(QStringLiteral("About")), "About");
    // Two bindings that each loaded a copy from a different path would show up here as two
    // entries.
    EXPECT_EQ(platform::loadedLibraryPaths().filter(QStringLiteral("libLexwyn.so")).size(), 1)
        << platform::loadedLibraryPaths().join(' ').toStdString();

    // An application manager the program makes holds the progress window.
    framework::TApplicationManager manager;
    // The cast gives null if the manager holds another kind of director.
    auto* progress = dynamic_cast<framework::bo::TddProgress*>(manager.ProgressDirector.get());
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->Form->isVisible());
}
