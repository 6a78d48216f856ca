// The help and the tool windows the real program's menus open.
#include <gtest/gtest.h>
#include <memory>
#include <QAction>
#include <QUrl>

#include "components/htmlhelp.h"
#include "platform/activity.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "shell/activityqueue.h"
#include "shell/entry/programinstall.h"
#include "shell/fMainUi.h"
#include "shell/fmain.h"
#include "shell/startup.h"
#include "tests/support/tempfolder.h"

namespace {

struct RecordingViewer : components::HelpViewer {
    QList<QUrl> opened;
    QString viewerPath() override { return QStringLiteral("/bin/sh"); }
    bool open(const QUrl& file) override {
        opened << file;
        return true;
    }
};

class ToolWindows : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SettingsStore::reset();
        components::ResetHtmlHelpBinding();
        shell::InstallProgram();
        window = shell::StartProgram({QStringLiteral("corvix")});
        ASSERT_NE(shell::MainUi(), nullptr);
    }
    void TearDown() override {
        window.reset();
        shell::EndProgram();
        shell::DestroyActivityQueue();
        platform::setActivitySink(nullptr);
        components::ResetHtmlHelpBinding();
    }
    QAction* item(const char* name) const { return shell::MainUi()->item(QLatin1String(name)); }

    testsupport::TempProgramFolder home;
    RecordingViewer viewer;
    components::ScopedHelpViewer scopedViewer{&viewer};
    std::unique_ptr<shell::TfrmMain> window;
};

} // namespace

TEST_F(ToolWindows, HelpMenuShowsTheProgramsHelpFile) {
    ASSERT_TRUE(item("Contents1")->isEnabled());
    item("Contents1")->trigger();
    item("SearchforHelpOn1")->trigger();
    const QUrl file = QUrl::fromLocalFile(platform::programFolder() + QStringLiteral("CorvixHelp.chm"));
    EXPECT_EQ(viewer.opened, (QList<QUrl>{file, file}));
}
