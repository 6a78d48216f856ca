// The help file, the set-up program, the autostart entry, the about box and
// the generic grid.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "corvixversion.h"
#include "framework/app/appinterfaces.h"
#include "framework/app/fAbout.h"
#include "framework/app/genericgrid.h"
#include "framework/common/prompter.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/attacheddata.h"

using namespace framework;

namespace {
// Stands in for the message boxes, so that no test waits for a user. A confirmation is answered
// with no and adds a text but no delay, so the two lists run in step only while nothing asks for
// confirmation.
class RecordingPrompter : public Prompter {
public:
    void show(BoxKind, const QString& text, int seconds) override {
        shown << text;
        delays << seconds;
    }
    bool confirm(const QString& text, ConfirmButtons) override {
        shown << text;
        return false;
    }
    QStringList shown;
    QList<int> delays;
};
} // namespace

TEST(HelpInterface, AMissingHelpFileIsNamedOncePerCall) {
    testsupport::TempProgramFolder home;
    RecordingPrompter prompts;
    ScopedPrompter scoped(&prompts);
    THelpInterface help(home.file(QStringLiteral("CorvixManual.chm")));
    EXPECT_FALSE(help.HelpFileExists());
    // Each of the three calls gives its own message, the existence check included. Once the file
    // is there, the check succeeds and the count stays at 3.
    help.CallTopic(QString());
    help.CallContext(12);
    ASSERT_EQ(prompts.shown.size(), 3);
    EXPECT_EQ(prompts.shown[1], QStringLiteral("Could not find help file.\r") + home.file(QStringLiteral("CorvixManual.chm")));
    home.write(QStringLiteral("CorvixManual.chm"), "help");
    EXPECT_TRUE(help.HelpFileExists());
    EXPECT_EQ(prompts.shown.size(), 3);
}

// The set-up program is waited for and told its mode; a program that is
// not there gives the 3-second message and false.
TEST(SQLSetupInterface, RunsTheSetUpStepInTheModeAndWaits) {
    testsupport::TempProgramFolder home;
    RecordingPrompter prompts;
    ScopedPrompter scoped(&prompts);
    const QString script = home.file(QStringLiteral("setup.sh"));
    // The script sleeps before it writes its arguments, so they are found in args.txt only if
    // Direct waited for it to end. Appending keeps one line per run, which also shows the order of
    // the runs.
    home.write(QStringLiteral("setup.sh"), "#!/bin/sh\nsleep 0.2\necho \"$@\" >> \"$(dirname \"$0\")/args.txt\"\n");
    // A newly written file is not executable, and without this the script could not be started.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TSQLSetupInterface setup;
    setup.Program = script;
    for (int kind : {1, 2, 3}) EXPECT_TRUE(setup.Direct(kind));
    // A kind outside 1 to 3 is refused before anything runs: args.txt below has three lines, and
    // no message is shown.
    EXPECT_FALSE(setup.Direct(4));
    EXPECT_EQ(home.read(QStringLiteral("args.txt")),
              "--setup-back-office --mode=connection\n--setup-back-office --mode=kill\n"
              "--setup-back-office --mode=loyalty\n");
    EXPECT_TRUE(prompts.shown.isEmpty());

    // A kill that does not end is stopped after its wait.
    home.write(QStringLiteral("hang.sh"), "#!/bin/sh\nexec sleep 60\n");
    // The script uses exec so that the sleep takes the place of the shell, and stopping the
    // started process stops the sleep itself.
    QFile::setPermissions(home.file(QStringLiteral("hang.sh")), QFile::ReadOwner | QFile::ExeOwner);
    setup.Program = home.file(QStringLiteral("hang.sh"));
    // Keeps the test short: the script would run for 60 seconds, and the kill step gives up on it
    // after 200 ms and still returns true.
    setup.KillWaitMs = 200;
    EXPECT_TRUE(setup.Direct(TSQLSetupInterface::Kill));

    setup.Program = home.file(QStringLiteral("Dunvale"));
    EXPECT_FALSE(setup.Direct(1));
    ASSERT_EQ(prompts.shown.size(), 1);
    // The message adds .exe to the name, although Program was set without it.
    EXPECT_TRUE(prompts.shown[0].startsWith("Could not find Dunvale.exe"));
    EXPECT_EQ(prompts.delays[0], 3);
}

TEST(ApplicationAutoRun, AnAutostartEntryNamedAfterTheTitle) {
    testsupport::TempProgramFolder home;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Sends the autostart entry to the temporary folder, so the test leaves the user's own
    // autostart folder alone.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    TApplicationAutoRun autorun;
    autorun.Title = QStringLiteral("Corvix");
    autorun.ExeName = QStringLiteral("/opt/corvix/corvix");
    EXPECT_FALSE(autorun.GetAutorun());
    EXPECT_TRUE(autorun.SetAutorun(true));
    EXPECT_TRUE(autorun.GetAutorun());
    // The path is quoted in the Exec line, so that a path with spaces stays one argument.
    EXPECT_TRUE(home.read(QStringLiteral("autostart/Corvix.desktop")).contains("Exec=\"/opt/corvix/corvix\""));
    EXPECT_TRUE(autorun.SetAutorun(false));
    EXPECT_FALSE(autorun.GetAutorun());
    // Switching off an entry that is already gone also counts as success.
    EXPECT_TRUE(autorun.SetAutorun(false));
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing, so the state before the test is restored exactly.
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

TEST(AboutBox, OneBoxWithTheVersionThatClosingFrees) {
    OpenAboutBox(nullptr);
    // A QPointer turns null when its object is destroyed, which is how the end of the test sees
    // that the box was freed.
    QPointer<TfrmAbout> box = AboutBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), "About");
    EXPECT_TRUE(box->lblProgram->text().endsWith(" v" CORVIX_VERSION_TEXT)) << box->lblProgram->text().toStdString();
    EXPECT_EQ(box->lblInterface->text(), "Ethernet v2.00");
    EXPECT_EQ(box->lblRelease->text(), "Release date 08/2004");
    // A second request while the box is open must not create another one.
    OpenAboutBox(nullptr);
    EXPECT_EQ(AboutBox(), box.data());
    box->btnOK->click();
    // Waited for, since the box may be freed only some time after the click has returned.
    EXPECT_TRUE(testsupport::waitFor([&] { return box.isNull(); }));
    EXPECT_EQ(AboutBox(), nullptr);
}

TEST(GenericGrid, OnlyColumnTwoOfAnAttachedRowTakesAClick) {
    TGenericGrid grid;
    EXPECT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(grid.rowCount(), 2);
    ASSERT_EQ(grid.PopupMenu->actions().size(), 5);
    EXPECT_EQ(grid.PopupMenu->actions()[0]->shortcut(), QKeySequence(QStringLiteral("Shift+Ins")));
    grid.setRowCount(4);
    // The cells hold only the addresses of these two, so they must stay alive while the grid is
    // clicked.
    tillstore::TAttachedData first(11), second(22);
    for (int r = 1; r < 4; ++r)
        for (int c = 0; c < 3; ++c) grid.setItem(r, c, new QTableWidgetItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
    // The record hangs on column 0 of its row, although it is column 2 that takes the click. Row 2
    // gets none, which makes it the row without a record.
    grid.item(1, 0)->setData(Qt::UserRole, QVariant::fromValue(&first));
    grid.item(3, 0)->setData(Qt::UserRole, QVariant::fromValue(&second));
    QList<QList<int>> changes;
    grid.OnRowChange = [&](TGenericGrid*, int exitRow, int32_t exitData, int enterRow, int32_t enterData) {
        changes << QList<int>{exitRow, exitData, enterRow, enterData};
    };
    // The click helper aims at the centre of a cell by its place on screen, so the grid needs a
    // size and must be shown first.
    grid.resize(400, 300);
    grid.show();
    auto click = [&](int row, int column) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(row, column)).center());
    };
    click(1, 1);  // column 1
    click(2, 2);  // no record on the row
    EXPECT_TRUE(changes.isEmpty());
    click(1, 2);
    click(1, 2);  // the current row again
    click(3, 2);
    ASSERT_EQ(changes.size(), 2);
    // The first change has no row to leave, hence -1 and 0. The second click on row 1 reports
    // nothing, so the next change goes from row 1 with record 11 to row 3 with record 22.
    EXPECT_EQ(changes[0], (QList<int>{-1, 0, 1, 11}));
    EXPECT_EQ(changes[1], (QList<int>{1, 11, 3, 22}));
    EXPECT_EQ(grid.Row(), 3);
}
