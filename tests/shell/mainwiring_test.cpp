/*
 * Checks how launch commands, tool buttons and a menu item reach the main window's actions and
 * dialogs. The fixture seeds a tool-button table in a temporary folder, hands its query to the
 * window through MainServices and only then creates the window. Commands arrive in three ways:
 * sent with SendLaunchDialog and handled once events run, passed straight to OpenDialog, or raised
 * by a button click. Results are read from the journal, the recorded questions, the registered
 * dialog callbacks or the window's child objects.
 */
#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTimer>
#include <QToolBar>

#include "components/fToolbarConfig.h"
#include "components/toolbuttons.h"
#include "platform/activity.h"
#include "platform/localipc.h"
#include "platform/localtables.h"
#include "platform/mainthread.h"
#include "platform/settings.h"
#include "services/activityqueue.h"
#include "services/dialogregistry.h"
#include "shell/fMainLaunch.h"
#include "shell/fMainUi.h"
#include "shell/fmain.h"
#include "services/kmbridge.h"
#include "shell/launchcommands.h"
#include "services/programhooks.h"
#include "shell/toolbuttontable.h"
#include "tests/shell/programstate.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"

using namespace shell;
using namespace services;

namespace {

// The real main window, created, in a program folder whose local database
// holds the seeded tool-button table.
class MainWindowWiring : public ::testing::Test {
protected:
    void SetUp() override {
        mainwindowtest::startProgramState();
        services::ResetModuleBridgesForTests();
        // Keeps the local endpoints inside this test's temporary folder; TearDown sets the folder
        // back to an empty string.
        platform::setLocalEndpointFolder(home.file("ipc"));

        db.exec(QStringLiteral(
            "create table tblToolButtons (ID integer primary key, Name char(50), Path char(255), Displayed integer, "
            "CXDefault integer, Posi integer, IconPath char(255), Type integer, FunctionName char(255), "
            "SQLDefault integer)"));
        // The rows must be there before FormCreate, since the tests expect a filled bar without
        // any further call.
        ASSERT_TRUE(AddDefaultToolButtons(q, false, 0));
        // Starts from default services so that nothing set by an earlier test remains; the one
        // service added returns a pointer to the fixture's own query.
        MainServices() = MainWindowServices{};
        MainServices().generalQuery = [this] { return &q; };

        window = std::make_unique<TfrmMain>();
        window->confirm = [this](const QString& text) {
            questions << text;
            return true;
        };
        window->warn = [this](const QString& text, const QString&) { warnings << text; };
        window->FormCreate();
    }
    void TearDown() override {
        // The window goes first, while the query it gets through MainServices still exists; the
        // next line then drops the callback that captured this fixture.
        window.reset();
        MainServices() = MainWindowServices{};
        platform::setLocalEndpointFolder(QString());
        mainwindowtest::endProgramState();
    }
    // Flushes the queue before reading, so entries still waiting in it are part of the returned
    // text.
    QString journal() {
        services::FlushActivityWindowQueue(false);
        return QString::fromLatin1(home.read(QFileInfo(services::ActivityJournalPath()).fileName()));
    }
    // Builds the object names the bar should carry, in Posi order: a displayed row with ID 102
    // gives "ToolButton102".
    QStringList displayedIds() {
        QStringList out;
        QSqlQuery rows(db.connection());
        rows.exec(QStringLiteral("select ID from tblToolButtons where Displayed > 0 order by Posi"));
        while (rows.next()) out << QStringLiteral("ToolButton") + rows.value(0).toString();
        return out;
    }
    // Children come back in the order they were added to the bar, so comparing with displayedIds()
    // checks the sequence as well as the names.
    QStringList barButtons() {
        QStringList out;
        for (auto* b : MainUi()->tbrToolButtons->findChildren<components::TToolbarButton97*>())
            out << b->objectName();
        return out;
    }

    // Order matters: the database file lies in the folder and the query uses the database, and
    // members are destroyed in reverse, so each goes before what it depends on.
    testsupport::TempProgramFolder home;
    platform::LocalDatabase db{QStringLiteral("CorvixDB"), home.file("CXDB")};
    platform::LocalQuery q{db};
    std::unique_ptr<TfrmMain> window;
    QStringList questions, warnings;
};

} // namespace

TEST_F(MainWindowWiring, UnknownLaunchCommandIsJournalled) {
    ASSERT_TRUE(SendLaunchDialog(11, 5));
    QString text;
    // The command is handled only while events run, so the journal is read afresh on each poll.
    // The match starts at the closing bracket and leaves whatever precedes it open.
    EXPECT_TRUE(testsupport::waitFor([&] {
        text = journal();
        return text.contains(QStringLiteral("] Invalid Launch Dialog Command, 11 ,5\r\n"));
    })) << text.toStdString();
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(MainWindowWiring, QuitCommandWithDataEndsTheProgramWithoutAsking) {
    QTimer guard;
    guard.setSingleShot(true);
    // If the quit command has no effect, the guard ends the event loop with code 1 after five
    // seconds, so the test fails instead of hanging.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    ASSERT_TRUE(SendLaunchDialog(lcQuit, 1));
    EXPECT_EQ(QCoreApplication::exec(), 0);
    guard.stop();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(warnings.isEmpty());
}

// The bar shows the displayed rows of the table this fixture seeds; the
// seeding of a first start from an empty program folder is the program
// window test's (FirstStartSeedsTheToolButtonsAndShowsTheFileModeSet).
TEST_F(MainWindowWiring, ToolBarShowsTheDisplayedRowsOfTheToolButtonTable) {
    const QStringList expected = displayedIds();
    // Makes sure the expected list really holds 101 to 109; two empty lists would otherwise
    // compare equal below.
    for (int id = 101; id <= 109; ++id) EXPECT_TRUE(expected.contains(QStringLiteral("ToolButton%1").arg(id))) << id;
    EXPECT_EQ(barButtons(), expected);
    // The window's destruction takes them off again.
    QToolBar* bar = MainUi()->tbrToolButtons;
    // Called by hand while the window object still exists, so the bar can be searched afterwards.
    window->FormDestroy();
    EXPECT_TRUE(bar->findChildren<components::TToolbarButton97*>().isEmpty());
}

// Commands 1 to 7 open the registered set-up dialog; without one nothing opens.
TEST_F(MainWindowWiring, SetupCommandsOpenTheirRegisteredDialog) {
    QList<QWidget*> owners;
    services::RegisterDialog(services::DialogId::Products, [&](QWidget* owner) { owners << owner; });
    window->OpenDialog(lcProducts, 0);
    window->OpenDialog(lcClerks, 0);
    // An empty callback takes the registration away. It also keeps the lambda, which refers to the
    // local list, from being called after the test ends.
    RegisterDialog(services::DialogId::Products, {});
    window->OpenDialog(lcProducts, 0);
    // Of the three calls only the first finds a dialog: clerks has none registered and products
    // has lost its own, so the list holds the window exactly once.
    EXPECT_EQ(owners, QList<QWidget*>{window.get()});
}

// A click on the bar's own buttons (IDs 101 to 107) is the launch command of
// the same number.
TEST_F(MainWindowWiring, ToolButtonClickRunsItsLaunchCommand) {
    int opened = 0;
    services::RegisterDialog(services::DialogId::Tills, [&](QWidget*) { ++opened; });
    auto* button = MainUi()->tbrToolButtons->findChild<components::TToolbarButton97*>(QStringLiteral("ToolButton102"));
    ASSERT_NE(button, nullptr);
    button->click();
    RegisterDialog(services::DialogId::Tills, {});
    // The count is read without running events, so the click must have opened the dialog directly,
    // and only once.
    EXPECT_EQ(opened, 1);
}

// The window's own tool-bar dialog is there from the start: its menu item is
// enabled and opens it over the window.
TEST_F(MainWindowWiring, ToolbarConfigurationItemOpensTheDialog) {
    QAction* item = MainUi()->item(QStringLiteral("ToolBarConfiguration1"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    components::TfrmToolbarConfig* dialog = components::TfrmToolbarConfig::instance();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), window.get());
    EXPECT_TRUE(dialog->isVisible());
    // A second click brings the same one to the front.
    item->trigger();
    // The same pointer and a single child together show that the second trigger created no further
    // dialog.
    EXPECT_EQ(components::TfrmToolbarConfig::instance(), dialog);
    EXPECT_EQ(window->findChildren<components::TfrmToolbarConfig*>().size(), 1);
}
