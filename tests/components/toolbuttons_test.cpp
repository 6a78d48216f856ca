/*
 * Checks the functions that turn rows of the button table into toolbar buttons and menu entries,
 * and those that act on a click. A ToolHost supplies the database, bar, menus, clerk and rights,
 * and records which handler, dialog, module or program was reached. Loading takes the displayed
 * rows in position order, leaves out those the clerk may not use and rebuilds the bar and the
 * menus. A click carries just the ID; the row is looked up again and its kind decides what runs.
 * Host state counts at the next load, so tests change it and load again.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSqlQuery>

#include "components/toolbuttons.h"
#include "components/toolpictures.h"
#include "tests/support/tempfolder.h"
#include "platform/activity.h"
#include "tests/components/toolhost.h"
#include "tests/support/waitfor.h"

using namespace components;
using componentstest::ToolHost;

namespace {

// QImage::save does not create directories, so they are made first.
void writeBitmap(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(path, "BMP"));
}

// A tool program that records its arguments, one a line, and keeps running
// until the test removes its "run" file.
QString writeToolProgram(const QString& folder, const QString& name) {
    QDir().mkpath(folder);
    // The folder must end in a slash, because the name is simply appended.
    const QString path = folder + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The script finds its own directory through $0, so "run" and args.txt lie beside it. "run" is
    // created before the arguments are written and "---" comes after them. A test that sees "---"
    // therefore knows that the arguments are complete and that the program stays until "run" is
    // removed.
    f.write("#!/bin/sh\n"
            "dir=$(dirname \"$0\")\n"
            "touch \"$dir/run\"\n"
            "for a in \"$@\"; do echo \"$a\"; done >> \"$dir/args.txt\"\n"
            "echo --- >> \"$dir/args.txt\"\n"
            "while [ -f \"$dir/run\" ]; do sleep 0.05; done\n");
    // The file has to be closed before it is started: Linux refuses to execute a file that is
    // still open for writing. The owner's execute permission is needed as well.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QStringList readLines(const QString& path) {
    QFile f(path);
    // A file that is not there yet gives an empty list, so a waiting loop can poll before the
    // program has written anything.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(ToolButtonAccessRight, MapsButtonsToRightNumbers) {
    // In file mode 101 to 106 give the ID less 99, so 101 is right 2 and 106 is right 7. 107 and
    // 109 give 9 and 10. The other IDs tried from 100 to 199 give the ID less 100: 108 is 8 and
    // 150 is 50. IDs outside that range give 0. In SQL mode the ID itself is the right.
    struct Case {
        int id;
        bool sql;
        int right;
    } cases[] = {{101, false, 2}, {102, false, 3}, {103, false, 4}, {104, false, 5}, {105, false, 6},
                 {106, false, 7}, {107, false, 9}, {109, false, 10}, {100, false, 0}, {108, false, 8},
                 {110, false, 10}, {150, false, 50}, {199, false, 99}, {99, false, 0}, {200, false, 0},
                 {-5, false, 0}, {23, true, 23}, {102, true, 102}, {250, true, 250}};
    for (const Case& c : cases) EXPECT_EQ(MapButtonToAccessRight(c.id, c.sql), c.right) << c.id << " sql " << c.sql;
}

TEST(ToolButtonPaths, PathRuleFileNameAndArguments) {
    testsupport::TempProgramFolder folder;
    // Backslashes become slashes, and a path that is not absolute is put after the program folder.
    EXPECT_EQ(ApplyToolPathRule(QStringLiteral("Tools\\Cash.exe")), folder.path() + "Tools/Cash.exe");
    // The folder already ends in a slash and the path's own leading one is kept, hence two in a
    // row. File systems on Unix read them as one.
    EXPECT_EQ(ApplyToolPathRule(QStringLiteral("\\Tools\\Cash.exe")), folder.path() + "/Tools/Cash.exe");
    EXPECT_EQ(ApplyToolPathRule(QStringLiteral("/opt/tools/cash")), "/opt/tools/cash");
    // A drive letter marks a full path, so the folder is not put in front, whatever system the
    // test runs on.
    EXPECT_EQ(ApplyToolPathRule(QStringLiteral("C:\\Tools\\Cash.exe")), "C:/Tools/Cash.exe");
    // An empty path gives the program folder itself, which is what a click on a removed row ends
    // up trying to start.
    EXPECT_EQ(ApplyToolPathRule(QString()), folder.path());

    EXPECT_EQ(ToolProgramFileName(QStringLiteral("C:\\Program Files\\Kelvo\\Cash.exe")), "Cash.exe");
    EXPECT_EQ(ToolProgramFileName(QStringLiteral("/opt/a b/cash")), "cash");
    // The colon after a drive letter ends the directory part just as a slash does.
    EXPECT_EQ(ToolProgramFileName(QStringLiteral("D:cash")), "cash");

    EXPECT_EQ(ToolProgramArguments(5, false), (QStringList{"\\ClerkID=5", "\\Palomir"}));
    // Without a clerk the argument is left out altogether instead of being passed with an empty
    // number.
    EXPECT_EQ(ToolProgramArguments(std::nullopt, false), (QStringList{"\\Palomir"}));
    EXPECT_EQ(ToolProgramArguments(12, true), (QStringList{"\\ClerkID=12", "\\Palomir", "\\OrvaneCorporate"}));
}

TEST(BTSRecord, DefaultsFollowTheApplicationType) {
    // ApplicationType gives 2 for two true flags and 1 for the first alone; without the first it
    // is 0 even if the second is set. The new record takes the 2 as its SQLDefault.
    BTS b(ApplicationType(true, true));
    EXPECT_EQ(b.ID, 0);
    EXPECT_EQ(b.Name, "Button");
    EXPECT_TRUE(b.Path.isEmpty());
    EXPECT_TRUE(b.Displayed);
    EXPECT_FALSE(b.CXDefault);
    EXPECT_EQ(b.FunctionName, "DialogInvokeHandleClerk");
    EXPECT_EQ(b.SQLDefault, 2);
    EXPECT_EQ(b.Type, 2);
    EXPECT_FALSE(b.Changed || b.Deleted);
    EXPECT_EQ(ApplicationType(false, true), 0);
    EXPECT_EQ(ApplicationType(true, false), 1);
}

class LoadToolButtons : public ::testing::Test {
protected:
    ToolHost host;
    void load() { LoadUserToolButtons(host, host.menu, host.tray); }
};

TEST_F(LoadToolButtons, BuildsBarAndMenuEntriesInPositionOrder) {
    host.addRow({102, QStringLiteral("&Tills"), 1, 2});
    host.addRow({101, QStringLiteral("Keypads"), 1, 1});
    host.addRow({103, QStringLiteral("Hidden"), 0, 0});
    // Two ampersands tell the bar from the menus: the bar drops the first and shows "AB&C", while
    // the menu entries keep the text as stored.
    host.addRow({104, QStringLiteral("A&B&C"), 1, 3});
    host.bar->show();
    load();

    EXPECT_EQ(host.barCaptions(), (QStringList{"Keypads", "Tills", "AB&C"}));
    auto* tills = host.bar->findChild<TToolbarButton97*>(QStringLiteral("ToolButton102"));
    ASSERT_NE(tills, nullptr);
    EXPECT_EQ(tills->toolTip(), "Tills...");
    EXPECT_EQ(tills->Tag(), 102);
    // Loading hides the bar while it works, as the database error test shows, so a successful load
    // must have made it visible again.
    EXPECT_FALSE(host.bar->isHidden());

    using Entries = std::vector<std::pair<QString, int>>;
    EXPECT_EQ(ToolHost::toolEntries(host.edit), (Entries{{"Keypads", 101}, {"&Tills", 102}, {"A&B&C", 104}}));
    EXPECT_EQ(ToolHost::toolEntries(host.tray), (Entries{{"Keypads", 101}, {"&Tills", 102}, {"A&B&C", 104}}));

    // Tool entries stand before the menu's own actions, so index 1 is the second button in
    // position order.
    QAction* mainTills = host.edit->actions().at(1);
    // The shortcut is Ctrl with the letter after the first ampersand: T for "&Tills", B for
    // "A&B&C" and none for "Keypads". Entries of the tray menu get no shortcut.
    EXPECT_EQ(mainTills->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    EXPECT_EQ(mainTills->toolTip(), "Tills...");
    EXPECT_TRUE(host.edit->actions().at(0)->shortcut().isEmpty());
    EXPECT_EQ(host.edit->actions().at(2)->shortcut(), QKeySequence(QStringLiteral("Ctrl+B")));
    EXPECT_TRUE(host.tray->actions().at(1)->shortcut().isEmpty());

    // Clicks of the bar and of both menus reach the window's one handler.
    tills->click();
    mainTills->trigger();
    host.tray->actions().at(0)->trigger();
    EXPECT_EQ(host.clicked, (std::vector<int>{102, 102, 101}));

    // A rebuild replaces everything; nothing is doubled.
    load();
    EXPECT_EQ(host.barCaptions().size(), 3);
    EXPECT_EQ(ToolHost::toolEntries(host.edit).size(), 3u);
    EXPECT_EQ(ToolHost::toolEntries(host.tray).size(), 3u);
    // Three tool entries and the two actions that belong to the host's menu. Entries left over
    // from the first load would make it eight.
    EXPECT_EQ(host.edit->actions().size(), 3 + 2);
    EXPECT_EQ(host.tray->actions().size(), 3 + 2);
}

TEST_F(LoadToolButtons, ClerkRightsFilterButtons) {
    host.addRow({101, QStringLiteral("Keypads"), 1, 0});
    host.addRow({102, QStringLiteral("Tills"), 1, 1});
    host.addRow({250, QStringLiteral("Own"), 1, 2, 0, 2});
    host.logonRequired = true;

    // A logon is required and there are no rights to consult, so all buttons are withheld, even
    // the one outside 100 to 199.
    load();  // nobody logged on
    EXPECT_TRUE(host.barCaptions().isEmpty());
    EXPECT_TRUE(ToolHost::toolEntries(host.edit).empty());
    EXPECT_TRUE(ToolHost::toolEntries(host.tray).empty());

    host.clerk = 7;
    std::array<uint8_t, 50> rights{};
    // Button 102 is governed by right 3, and the value 1 hides it. Button 101 looks at right 2 and
    // button 250 at right 0; both are 0, which does not restrict.
    rights[3] = 1;
    host.rights = rights;
    load();
    EXPECT_EQ(host.barCaptions(), (QStringList{"Keypads", "Own"}));

    rights[3] = 2;  // read only still shows the button
    // The host holds a copy of the array, so each change has to be assigned again before the next
    // load.
    host.rights = rights;
    load();
    EXPECT_EQ(host.barCaptions(), (QStringList{"Keypads", "Tills", "Own"}));

    // Right 0 governs the buttons outside 100 to 199 in file mode.
    rights[0] = 1;
    host.rights = rights;
    load();
    EXPECT_EQ(host.barCaptions(), (QStringList{"Keypads", "Tills"}));

    // In SQL mode the ID is the right number; one outside the table restricts nothing.
    host.sql = true;
    rights = {};
    host.rights = rights;
    load();
    EXPECT_EQ(host.barCaptions(), (QStringList{"Keypads", "Tills", "Own"}));

    // With no logon required, absent rights no longer hide anything, in contrast to the first load
    // of this test.
    host.logonRequired = false;
    host.clerk.reset();
    host.rights.reset();
    load();
    EXPECT_EQ(host.barCaptions().size(), 3);
}

TEST_F(LoadToolButtons, TraySwitchKeepsEntriesOutOfThePopupMenu) {
    host.addRow({101, QStringLiteral("Keypads"), 1, 0});
    load();
    ASSERT_EQ(ToolHost::toolEntries(host.tray).size(), 1u);

    // The setting is looked at when loading, so the entries already in the tray menu go with the
    // load that follows.
    platform::SettingsStore::machine().writeInteger(QLatin1String(kSystemSettingsKey),
                                                    QStringLiteral("SystemTrayUserInterfaceDisabled"), 1);
    load();
    EXPECT_TRUE(ToolHost::toolEntries(host.tray).empty());
    EXPECT_EQ(ToolHost::toolEntries(host.edit).size(), 1u);
    // The two actions that are not tool entries stay, so the menu can be filled again later.
    EXPECT_EQ(host.tray->actions().size(), 2);
}

TEST_F(LoadToolButtons, IconsAreFoundUnderTheProgramFolder) {
    writeBitmap(host.folder.path() + "Bitmaps/Keypads.bmp");
    writeBitmap(host.folder.path() + "elsewhere.bmp");
    host.addRow({101, QStringLiteral("Keypads"), 1, 0, 0, 0, {}, {}, QStringLiteral("\\Bitmaps\\Keypads.bmp")});
    host.addRow({102, QStringLiteral("Tills"), 1, 1, 0, 0, {}, {}, QStringLiteral("\\Bitmaps\\Missing.bmp")});
    host.addRow({103, QStringLiteral("Full"), 1, 2, 0, 0, {}, {}, host.folder.path() + "elsewhere.bmp"});
    load();
    EXPECT_FALSE(host.bar->findChild<QToolButton*>(QStringLiteral("ToolButton101"))->icon().isNull());
    // The button exists although its picture is missing: the lookup by name has to find it before
    // its icon can be tested for null.
    EXPECT_TRUE(host.bar->findChild<QToolButton*>(QStringLiteral("ToolButton102"))->icon().isNull());
    EXPECT_FALSE(host.bar->findChild<QToolButton*>(QStringLiteral("ToolButton103"))->icon().isNull());
}

TEST_F(LoadToolButtons, DatabaseErrorReachesTheCallerAndLeavesTheBarHidden) {
    host.addRow({101, QStringLiteral("Keypads"), 1, 0});
    host.bar->show();
    // The text matches the query for the displayed rows, so the failure strikes after the bar has
    // been hidden and before it is filled.
    host.db.setFaultHook([](const QString& sql) {
        return sql.contains(QLatin1String("where Displayed > 0")) ? QStringLiteral("disk I/O error") : QString();
    });
    EXPECT_THROW(load(), ToolButtonTableError);
    EXPECT_TRUE(host.bar->isHidden());
    // The host's query is shared by successive loads. It must be closed on the error path too, and
    // the load below shows that nothing left behind stops the next one.
    EXPECT_FALSE(host.query.isOpen());

    host.db.setFaultHook(nullptr);
    host.bar->show();
    load();
    EXPECT_EQ(host.barCaptions(), QStringList{"Keypads"});
}

TEST(ToolMenuEntries, MenusWithoutAnchorsGetNoEntries) {
    ToolHost host;
    QMenuBar bare;
    bare.addMenu(QStringLiteral("&File"));
    QMenu* edit = bare.addMenu(QStringLiteral("&Edit"));
    edit->addAction(QStringLiteral("Undo"));
    QMenu tray;
    tray.addAction(QStringLiteral("Exit"));
    // Entries are placed relative to the anchors in each menu. Neither menu has them, so nothing
    // is added, though a caption and an ID were given.
    AddToolMenuEntries(host, QStringLiteral("&Tills"), QStringLiteral("Tills..."), true, 102, &bare, &tray);
    EXPECT_EQ(edit->actions().size(), 1);
    EXPECT_EQ(tray.actions().size(), 1);
    // A popup menu without its anchor is emptied of tool entries without
    // running past its end.
    RemoveToolMenuEntries(&bare, &tray);
    EXPECT_EQ(edit->actions().size(), 1);
    // With no anchor to stop at, removal takes every action of the popup menu, "Exit" included.
    // "Undo" in the main menu stays.
    EXPECT_TRUE(tray.actions().isEmpty());
    // Null is accepted for either menu and simply leaves nothing to do.
    RemoveToolMenuEntries(nullptr, nullptr);
}

class ClickToolButton : public ::testing::Test {
protected:
    ToolHost host;
};

TEST_F(ClickToolButton, RoutesByKind) {
    host.addRow({5, QStringLiteral("Locations"), 1, 0, 1, 1, QStringLiteral("Modules\\Areas.dll"),
                 QStringLiteral("DialogInvokeHandleClerk")});
    host.addRow({4, QStringLiteral("System"), 1, 1, 1, 0});
    host.addRow({40, QStringLiteral("System"), 1, 1, 2, 0});
    host.addRow({17, QStringLiteral("Exit"), 1, 2, 1, 0});
    host.addRow({48, QStringLiteral("Exit"), 1, 2, 2, 0});
    host.addRow({30, QStringLiteral("Odd"), 1, 3, 1, 7});

    ToolButtonClick(host, 5);
    ASSERT_EQ(host.modules.size(), 1u);
    // Kind 1 calls a function in a module. The host receives the function's name and the path
    // after the path rule, here with its backslash turned and the program folder in front.
    EXPECT_EQ(host.modules[0].first, "DialogInvokeHandleClerk");
    EXPECT_EQ(host.modules[0].second, host.folder.path() + "Modules/Areas.dll");

    // Rows of kind 0 open built-in dialogs chosen by ID: 4 and 40 lead to the same one, as do 17
    // and 48. Row 30 has kind 7, which matches no route, so five clicks record four dialogs.
    for (int id : {4, 40, 17, 48, 30}) ToolButtonClick(host, id);
    EXPECT_EQ(host.dialogs, (std::vector<std::pair<int, int>>{{7, 0}, {7, 0}, {9, 0}, {9, 0}}));

    // A row removed meanwhile runs the default record: the program folder
    // itself cannot be started, and nothing is reported.
    ToolButtonClick(host, 999);
    EXPECT_TRUE(host.programs.entries().empty());
    EXPECT_EQ(host.modules.size(), 1u);
}

TEST_F(ClickToolButton, StartsToolProgramsWithTheClerkAndOnlyOnce) {
    // The space in the folder name checks that the path is passed to the process whole and not
    // split into a program and an argument.
    const QString folder = host.folder.path() + "Tool Programs/";
    writeToolProgram(folder, QStringLiteral("cashup"));
    host.addRow({201, QStringLiteral("Cash up"), 1, 0, 0, 2, QStringLiteral("Tool Programs\\cashup")});
    host.clerk = 5;

    ToolButtonClick(host, 201);
    ASSERT_TRUE(testsupport::waitFor([&] { return readLines(folder + "args.txt").contains("---"); }));
    EXPECT_EQ(readLines(folder + "args.txt"), (QStringList{"\\ClerkID=5", "\\Palomir", "---"}));
    ASSERT_EQ(host.programs.entries().size(), 1u);
    EXPECT_EQ(host.programs.entries()[0]->FileName, "cashup");
    // The entry is there before the process has reported its number, so the number is waited for.
    EXPECT_TRUE(testsupport::waitFor([&] { return host.programs.entries()[0]->ProcessId > 0; }));

    // Still running: a second click, by another clerk, starts no second copy.
    host.clerk = 9;
    // The running program is recognised by its file name, so the changed clerk makes no
    // difference.
    ToolButtonClick(host, 201);
    EXPECT_EQ(host.programs.entries().size(), 1u);

    // Once it has ended, the next click starts it again, now without a clerk.
    QFile::remove(folder + "run");
    QProcess* first = host.programs.entries()[0]->Process;
    ASSERT_TRUE(testsupport::waitFor([&] { return first->state() == QProcess::NotRunning; }));
    host.clerk.reset();
    host.corporate = true;
    LaunchToolProgram(host, folder + "cashup");
    ASSERT_TRUE(testsupport::waitFor([&] { return readLines(folder + "args.txt").count("---") == 2; }));
    // The first run wrote three lines, so mid(3) is where the second begins. The clerk's argument
    // is gone and the corporate one has been added.
    EXPECT_EQ(readLines(folder + "args.txt").mid(3), (QStringList{"\\Palomir", "\\OrvaneCorporate", "---"}));
    // The ended program keeps its entry, so the restart makes two. An entry alone does not block a
    // start; its process has to be running.
    EXPECT_EQ(host.programs.entries().size(), 2u);

    // At exit the programs still running are asked to close.
    QProcess* second = host.programs.entries()[1]->Process;
    host.programs.closeAll();
    EXPECT_EQ(second->state(), QProcess::NotRunning);
}

TEST_F(ClickToolButton, MissingProgramIsNotReported) {
    LaunchToolProgram(host, host.folder.path() + "absent");
    EXPECT_TRUE(host.programs.entries().empty());
    // A failed start leaves no entry in the program list and no message in the activity log
    // either.
    EXPECT_TRUE(platform::takeUnsunkActivity().isEmpty());
}

// The default buttons' pictures are drawn when their files are not
// installed; an installed file wins, and any other name has none.
TEST(ToolButtonPictures, DefaultPicturesAreDrawnAndAnInstalledFileWins) {
    testsupport::TempProgramFolder home;
    for (const char* name : {"Keypads", "Tills", "Areas", "Products", "Clerks", "Members", "System", "Reports", "Exit",
                             "KMSetup"}) {
        SCOPED_TRACE(name);
        const QString path = QStringLiteral("\\Bitmaps\\%1.bmp").arg(QLatin1String(name));
        const QPixmap drawn = DrawnToolButtonPicture(QStringLiteral("%1.bmp").arg(QLatin1String(name)));
        ASSERT_FALSE(drawn.isNull());
        EXPECT_EQ(drawn.size(), QSize(32, 32));
        // Not blank: some of it is painted.
        const QImage image = drawn.toImage();
        // Counts the pixels that are not fully transparent. A 32 by 32 picture has 1024, and more
        // than 150 of them must be painted.
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(painted, 150);
        EXPECT_FALSE(ToolButtonPicture(path).isNull());
        // The folder holds no bitmap during this loop, so the file lookup comes back empty while
        // the picture asked for just above is still found: it is the drawn one.
        EXPECT_TRUE(ToolButtonPictureFile(path).isEmpty());
    }
    EXPECT_TRUE(DrawnToolButtonPicture(QStringLiteral("Other.bmp")).isNull());
    EXPECT_TRUE(ToolButtonPicture(QStringLiteral("\\Bitmaps\\Other.bmp")).isNull());
    EXPECT_TRUE(ToolButtonPicture(QString()).isNull());

    // Created after the loop, so that the drawn pictures were checked with no file installed.
    ASSERT_TRUE(QDir().mkpath(home.file("Bitmaps")));
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(home.file("Bitmaps/Tills.bmp"), "BMP"));
    EXPECT_EQ(ToolButtonPictureFile(QStringLiteral("\\Bitmaps\\Tills.bmp")), home.file("Bitmaps/Tills.bmp"));
    const QIcon installed = ToolButtonPicture(QStringLiteral("\\Bitmaps\\Tills.bmp"));
    // A red centre shows that the icon was loaded from the installed file and not drawn.
    EXPECT_EQ(installed.pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::red).rgb());
}
