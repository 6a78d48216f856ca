// The Reports tool command of the running program: it loads the report
// library beside the program by its file name and the report form appears.

#include <gtest/gtest.h>
#include <memory>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include "components/toolbuttons.h"
#include "platform/libraries.h"
#include "platform/settings.h"
#include "shell/fMainUi.h"
#include "shell/fmain.h"
#include "tests/program/inprocess.h"
#include "tests/program/programrun.h"
#include "tests/support/tempfolder.h"
#include "tillstore/systemsettings.h"

namespace {

TEST(ProgramReports, TheReportsButtonLoadsTheReportLibraryAndShowsItsForm) {
    testsupport::TempProgramFolder home;
    // The library finds the program folder as the program does.
    qputenv("CORVIX_HOME", home.path().toLocal8Bit());
    const QString built = programtest::besideProgram("libBrekkon.so");
    ASSERT_TRUE(QFile::copy(built, home.file("libBrekkon.so"))) << built.toStdString();
    platform::SettingsStore::reset();
    std::unique_ptr<shell::TfrmMain> window;
    programtest::startInProcess(window);

    components::TToolbarButton97* reports = nullptr;
    for (auto* b : shell::MainUi()->tbrToolButtons->findChildren<components::TToolbarButton97*>())
        if (b->objectName() == QLatin1String("ToolButton108")) reports = b;
    ASSERT_NE(reports, nullptr);

    QString title;
    int nodes = -1;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("frmReportMain") || !w->isVisible()) continue;
            title = w->windowTitle();
            nodes = w->findChild<QTreeWidget*>("trvReports")->topLevelItemCount();
            w->findChild<QPushButton*>("btnClose")->click();
        }
    });
    reports->click();
    EXPECT_EQ(title, QString("Reports v0.2.17"));
    // The settings block's stock-features byte is the report-list mode.
    EXPECT_EQ(nodes, tillstore::SystemSettings().stockFeatures() == 1 ? 27 : 5);
    EXPECT_TRUE(platform::loadedLibraryPaths().filter("libBrekkon.so").size() == 1);

    programtest::endInProcess(window);
    qunsetenv("CORVIX_HOME");
}

} // namespace
