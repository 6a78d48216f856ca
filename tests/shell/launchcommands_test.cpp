/*
 * Follows launch commands from the encoded payload over the local endpoint into LaunchCommands and
 * out to a recording host. The host turns actions into strings in one list, so a test compares
 * both which calls came and their order. Refused commands leave a line in the activity queue
 * instead, which the endpoint fixture empties with queued(). A command sent over the endpoint is
 * carried out from the event loop, so a test sends, waits with waitFor and then compares. Tests
 * that listen point the endpoint at a temporary folder first, and close the listener before they
 * clear that setting.
 */
#include <gtest/gtest.h>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTimer>

#include "platform/activity.h"
#include "platform/localipc.h"
#include "services/activityqueue.h"
#include "shell/launchcommands.h"
#include "services/modulebinder.h"
#include "services/registry.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

using namespace shell;
using namespace services;

namespace {

// Records the actions asked of it in calls. The two state queries, sqlMode and modalFormActive,
// answer from plain fields and leave no entry, so an expected list says nothing about how often
// they were asked.
struct Host : LaunchCommandHost {
    bool sqlMode() const override { return sql; }
    void openSetupDialog(int32_t command) override { calls << QStringLiteral("open %1").arg(command); }
    bool closeModuleDialogs() override {
        // Recorded before the answer is given, so a refused quit still starts its list with this
        // entry.
        calls << "closeModuleDialogs";
        return modulesReady;
    }
    bool modalFormActive() const override { return modal; }
    void showWarning(const QString& text, const QString& caption) override {
        // The bar parts text from caption, as in "warning Close all dialogs before
        // exiting!|Warning".
        calls << QStringLiteral("warning %1|%2").arg(text, caption);
    }
    bool confirm(const QString& text) override {
        calls << QStringLiteral("confirm %1").arg(text);
        return answerYes;
    }
    void saveWindowLayout() override { calls << "saveWindowLayout"; }
    void terminateApplication() override { calls << "terminate"; }
    // arg takes the bool as a number: true gives "activity 1", false gives "activity 0".
    void setActivityWindowAlone(bool alone) override { calls << QStringLiteral("activity %1").arg(alone); }
    void modemReset(int32_t index) override { calls << QStringLiteral("modemReset %1").arg(index); }

    // With these defaults a quit passes the dialog checks but gets no for an answer, so with data
    // 0 it ends at the question until a test sets answerYes.
    bool sql = false, modulesReady = true, modal = false, answerYes = false;
    QStringList calls;
};

// Gives a test a listening LaunchCommands, a host to record what it does and an activity queue for
// refused commands, with the endpoint in a temporary folder.
class LaunchEndpoint : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before listen, because the listener and the sender find each other through this
        // folder.
        platform::setLocalEndpointFolder(home.file("ipc"));
        services::CreateActivityQueue();
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(commands.listen());
    }
    void TearDown() override {
        // Listening ends first, so that no command can arrive after the queue for its refusal is
        // gone.
        commands.close();
        services::DestroyActivityQueue();
        platform::setActivitySink(nullptr);
        platform::setLocalEndpointFolder(QString());
    }
    // Lines the activity queue holds now.
    std::vector<services::ActivityLine> queued() { return ActivityQueue()->TakeAll(); }
    // Hands the message over and returns; host and queue change only when an event loop runs
    // later.
    bool send(int32_t command, int32_t data) { return SendLaunchDialog(command, data); }
    // Sends, then waits until the host saw something or a line was queued.
    void deliver(int32_t command, int32_t data) {
        // Counted before the send, so entries from earlier deliveries do not end the wait at once.
        // The queue has no such mark: a line left in it would end the next wait immediately, so
        // tests that deliver several refused commands call queued() in between.
        const qsizetype before = host.calls.size();
        // ASSERT_TRUE needs a void function, and on failure it leaves just this helper; the
        // calling test goes on with its next line.
        ASSERT_TRUE(send(command, data));
        ASSERT_TRUE(testsupport::waitFor([&] { return host.calls.size() > before || services::ActivityQueue()->Count() > 0; }));
    }

    // Members are destroyed in reverse order: commands goes before the host it calls, and the
    // folder that holds the endpoint goes last.
    testsupport::TempProgramFolder home;
    Host host;
    LaunchCommands commands{host};
};

} // namespace

TEST(LaunchMessage, PayloadIsTwoLittleEndianLongs) {
    // Four bytes a number, lowest byte first: 11 becomes 0b 00 00 00 and 5 becomes 05 00 00 00.
    EXPECT_EQ(EncodeLaunchDialog(11, 5), QByteArray::fromHex("0b00000005000000"));
    // -1 has all bits set. 258 is 0x0102 and so gives 02 01 00 00, which a swapped byte order
    // would change.
    EXPECT_EQ(EncodeLaunchDialog(-1, 258), QByteArray::fromHex("ffffffff02010000"));
    int32_t c = 0, d = 0;
    ASSERT_TRUE(DecodeLaunchDialog(QByteArray::fromHex("0900000001000000"), c, d));
    EXPECT_EQ(c, 9);
    EXPECT_EQ(d, 1);
    // The length has to be exactly eight bytes: "09000000" holds four, and the last sample nine, a
    // valid payload with one byte too many.
    for (const char* bad : {"", "09000000", "090000000100000000"})
        EXPECT_FALSE(DecodeLaunchDialog(QByteArray::fromHex(bad), c, d)) << bad;
    // The message numbers travel with the frames, so after a change here a program built with the
    // old values would no longer be understood.
    EXPECT_EQ(WM_LAUNCH_DIALOG, 0x8065u);
    EXPECT_EQ(WM_RESET_MODEM, 0x8066u);
    EXPECT_EQ(WM_MENU_CHANGED, 0x8067u);
}

TEST(LaunchMessage, InvalidCommandText) {
    // The second comma has its blank before it, not after it. The text goes to the activity list
    // and the journal in this form.
    EXPECT_EQ(InvalidLaunchDialogText(11, 5), "Invalid Launch Dialog Command, 11 ,5");
    EXPECT_EQ(InvalidLaunchDialogText(0, 0), "Invalid Launch Dialog Command, 0 ,0");
    EXPECT_EQ(InvalidLaunchDialogText(-3, -70000), "Invalid Launch Dialog Command, -3 ,-70000");
}

TEST_F(LaunchEndpoint, UnknownCommandIsJournalledAndOpensNothing) {
    deliver(11, 5);
    const auto lines = queued();
    // Fatal on a wrong count, since the lines below index the first element.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Text, "Invalid Launch Dialog Command, 11 ,5");
    EXPECT_FALSE(lines[0].Transient);
    EXPECT_FALSE(lines[0].ReplacePrevious);
    EXPECT_TRUE(lines[0].Show);
    EXPECT_FALSE(lines[0].MainList);
    EXPECT_TRUE(host.calls.isEmpty());

    // queued() has already taken the first line out, so the flush below writes just this second
    // command to the journal.
    deliver(8, 2);
    services::FlushActivityWindowQueue(false);
    const QString journal = QString::fromLatin1(home.read(QFileInfo(services::ActivityJournalPath()).fileName()));
    // The pattern is anchored at both ends, so the journal must be this one line: a time in
    // brackets, the text and a CRLF.
    EXPECT_TRUE(journal.contains(QRegularExpression(R"(^\[\d\d:\d\d:\d\d\] Invalid Launch Dialog Command, 8 ,2\r\n$)")))
        << journal.toStdString();
}

TEST_F(LaunchEndpoint, NumbersOutsideTheTableAreInvalid) {
    // 0, 8 and 11 border on the valid numbers 1 to 7, 9 and 10. 65536 has to come back in full:
    // cut to 16 bits, the text would say 0.
    for (int32_t command : {0, 8, 11, -1, 65536}) {
        deliver(command, 1);
        const auto lines = queued();
        ASSERT_EQ(lines.size(), 1u) << command;
        EXPECT_EQ(lines[0].Text, InvalidLaunchDialogText(command, 1));
    }
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(LaunchEndpoint, SqlModeCarriesOutNoCommand) {
    host.sql = true;
    // One of each kind that is carried out in file mode: a dialog, the quit and the activity
    // window. In SQL mode they end in the same line as an unknown number.
    for (int32_t command : {4, 9, 10}) {
        deliver(command, 1);
        const auto lines = queued();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].Text, InvalidLaunchDialogText(command, 1));
    }
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(LaunchEndpoint, DialogCommandsOpenTheirDialog) {
    // The data value 99 leaves no trace, as the host is given the command number alone.
    for (int32_t command = 1; command <= 7; ++command) deliver(command, 99);
    EXPECT_EQ(host.calls, (QStringList{"open 1", "open 2", "open 3", "open 4", "open 5", "open 6", "open 7"}));
    EXPECT_EQ(services::ActivityQueue()->Count(), 0u);
}

TEST_F(LaunchEndpoint, QuitWithDataQuitsWithoutAsking) {
    // Data 1 leaves out the question, so no confirm entry stands between closing the module
    // dialogs and saving the layout. The save has to come before the program ends.
    deliver(9, 1);
    EXPECT_EQ(host.calls, (QStringList{"closeModuleDialogs", "saveWindowLayout", "terminate"}));
}

TEST_F(LaunchEndpoint, ActivityWindowModes) {
    deliver(10, 1);
    deliver(10, 0);
    EXPECT_EQ(host.calls, (QStringList{"activity 1", "activity 0"}));
}

TEST_F(LaunchEndpoint, MalformedAndForeignFramesAreIgnored) {
    for (const char* fixture : {"launch-payload-cut-short.bin", "launch-payload-overlong.bin"}) {
        QFile f(QStringLiteral(SHELL_FIXTURES) + fixture);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << fixture;
        // The send succeeds even with a malformed payload; it is the receiving side that drops it.
        ASSERT_TRUE(platform::sendLocalMessage(kMainWindowClass, WM_LAUNCH_DIALOG, f.readAll()));
    }
    // A well-formed payload under another message number: the endpoint must not reset the modem
    // for it.
    ASSERT_TRUE(platform::sendLocalMessage(kMainWindowClass, WM_RESET_MODEM, EncodeLaunchDialog(0, 3)));
    // Ignored frames leave nothing to wait for, so a valid command is sent last to give the wait
    // its end. Its entry must then be the only one.
    deliver(4, 0);
    EXPECT_EQ(host.calls, QStringList{"open 4"});
}

TEST_F(LaunchEndpoint, CommandRunsFromTheEventLoopNotInsideTheRead) {
    // Called directly, the command is carried out before the call returns, unlike the one sent
    // below.
    commands.LaunchDialogMsg(2, 0);
    EXPECT_EQ(host.calls, QStringList{"open 2"});
    ASSERT_TRUE(send(3, 0));
    // Nothing runs before the event loop does.
    EXPECT_EQ(host.calls, QStringList{"open 2"});
    // waitFor runs the event loop, and the sent command arrives as the second entry.
    ASSERT_TRUE(testsupport::waitFor([&] { return host.calls.size() == 2; }));
}

TEST(LaunchQuit, AsksFirstWithDataZero) {
    Host host;
    LaunchCommands commands(host);
    // OpenDialog is called directly, so neither endpoint nor event loop is needed here.
    commands.OpenDialog(9, 0);
    EXPECT_EQ(host.calls, (QStringList{"closeModuleDialogs", "confirm Are you sure you wish to Quit?"}));
    host.calls.clear();
    // The same object is asked again after a no: the refused quit must leave nothing behind that
    // blocks the next one.
    host.answerYes = true;
    commands.OpenDialog(9, 0);
    EXPECT_EQ(host.calls, (QStringList{"closeModuleDialogs", "confirm Are you sure you wish to Quit?",
                                       "saveWindowLayout", "terminate"}));
}

TEST(LaunchQuit, RefusedWhileAModuleOrAModalDialogIsOpen) {
    Host host;
    LaunchCommands commands(host);
    host.modulesReady = false;
    // Either condition refuses the quit by itself: first module dialogs that did not close, then a
    // modal form with the modules ready. Data 1 skips the question but not these checks.
    commands.OpenDialog(9, 1);
    host.modulesReady = true;
    host.modal = true;
    commands.OpenDialog(9, 1);
    const QString warning = "warning Close all dialogs before exiting!|Warning";
    EXPECT_EQ(host.calls, (QStringList{"closeModuleDialogs", warning, "closeModuleDialogs", warning}));
}

TEST(LaunchQueuedCalls, ModemResetRunsLaterFromTheEventLoop) {
    Host host;
    LaunchCommands commands(host);
    commands.PostModemReset(4);
    // Leaves no entry in the host, so the modem reset stays the only one expected.
    commands.PostMenuChanged();
    EXPECT_TRUE(host.calls.isEmpty());
    ASSERT_TRUE(testsupport::waitFor([&] { return !host.calls.isEmpty(); }));
    EXPECT_EQ(host.calls, QStringList{"modemReset 4"});
}

TEST(MenuCommands, RequestExchangeSalesReportsAMissingExportOnce) {
    testsupport::TempProgramFolder home;
    // The failure is reported once, so the binder starts afresh to make the first request below
    // count as the first.
    services::ResetModuleBinder();
    platform::setActivitySink(nullptr);
    // Taken and thrown away, so that lines kept from earlier tests do not get into the comparison.
    platform::takeUnsunkActivity();
    RequestExchangeSales();
    RequestExchangeSales();
    EXPECT_EQ(platform::takeUnsunkActivity(),
              QStringList{"Unable to load function RequestKelvoSQLExchangeSalesProcess: no library libQuenby.so is installed"});
}

TEST(MenuCommands, ForceDeviceOnlineIsStoredInTheMachineSettings) {
    testsupport::TempProgramFolder home;
    ASSERT_TRUE(WriteForceDeviceOnline(true));
    // The default of -1 tells a missing value from a stored 0 or 1.
    EXPECT_EQ(services::ReadRegInteger("ForceDeviceOnline", services::regsection::SystemSettings, services::HKEY_LOCAL_MACHINE, -1), 1);
    ASSERT_TRUE(WriteForceDeviceOnline(false));
    EXPECT_EQ(services::ReadRegInteger("ForceDeviceOnline", services::regsection::SystemSettings, services::HKEY_LOCAL_MACHINE, -1), 0);
}

namespace {
// A quit question that stays open, as a box on a display does, running its
// own loop while more commands arrive.
struct BoxHost : Host {
    bool confirm(const QString& text) override {
        // depth counts the questions open now. A quit carried out inside box.exec() would raise it
        // to 2, and deepest would keep that after depth is back at 0.
        ++depth;
        deepest = std::max(deepest, depth);
        Host::confirm(text);
        QEventLoop box;
        // The box closes by itself after 300 ms, which leaves time for the commands sent behind it
        // to arrive while it is open.
        QTimer::singleShot(300, &box, &QEventLoop::quit);
        box.exec();
        --depth;
        // A no keeps the quit from going on, so the next quit command asks again.
        return false;
    }
    int depth = 0, deepest = 0;
};
} // namespace

TEST(LaunchFlood, ABoxOpenAtATimeAndTheRestWaitForIt) {
    testsupport::TempProgramFolder home;
    platform::setLocalEndpointFolder(home.file("ipc"));
    BoxHost host;
    LaunchCommands commands(host);
    ASSERT_TRUE(commands.listen());
    // With data 0 the three quits each open a box; the activity command behind them marks the end
    // of the wait.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(SendLaunchDialog(9, 0));
    ASSERT_TRUE(SendLaunchDialog(10, 1));
    ASSERT_TRUE(testsupport::waitFor([&] { return host.calls.contains("activity 1"); }));
    EXPECT_EQ(host.deepest, 1) << "no box opened inside another";
    EXPECT_EQ(host.calls.count("confirm Are you sure you wish to Quit?"), 3);
    EXPECT_EQ(host.calls.last(), "activity 1") << "later commands wait their turn";
    // Listening ends while the folder setting is still in place, and before host goes out of
    // scope.
    commands.close();
    platform::setLocalEndpointFolder(QString());
}

TEST(LaunchFlood, MoreThanCanWaitIsDroppedWithALine) {
    testsupport::TempProgramFolder home;
    platform::setLocalEndpointFolder(home.file("ipc"));
    platform::setActivitySink(nullptr);
    platform::takeUnsunkActivity();
    BoxHost host;
    LaunchCommands commands(host);
    ASSERT_TRUE(commands.listen());
    // A bare socket instead of SendLaunchDialog, so the whole flood can go out in one write.
    QLocalSocket s;
    s.connectToServer(platform::localEndpointPath(kMainWindowClass));
    ASSERT_TRUE(s.waitForConnected(testsupport::WaitLimitMs));
    QByteArray flood;
    // Three times the limit, so the frames outnumber what may wait by far. Command 99 is not a
    // valid one and opens no box, which the depth of 0 below confirms.
    for (int i = 0; i < 3 * kPendingLaunchLimit; ++i)
        flood += platform::encodeLocalMessage(WM_LAUNCH_DIALOG, EncodeLaunchDialog(99, i));
    s.write(flood);
    ASSERT_TRUE(s.waitForBytesWritten(testsupport::WaitLimitMs));
    // Each poll takes the kept lines away, so the search has to be made on the very list that the
    // call returns.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return platform::takeUnsunkActivity().filter("launch commands were dropped").size() > 0; }));
    EXPECT_EQ(host.deepest, 0);
    commands.close();
    platform::setLocalEndpointFolder(QString());
}

namespace {
// A setup dialog that stays open as a modal form, running its own loop;
// whileOpen runs inside that loop and the dialog closes when it returns.
struct DialogHost : Host {
    void openSetupDialog(int32_t command) override {
        Host::openSetupDialog(command);
        // A second open while the form is up records its attempt and returns, without starting
        // another loop.
        if (modal) {
            calls << "raise modal";
            return;
        }
        modal = true;
        QEventLoop dialog;
        // A timer of 0 fires only once a loop runs, so whileOpen is called inside dialog.exec()
        // and not before it.
        QTimer::singleShot(0, &dialog, [&] {
            if (whileOpen) whileOpen();
            dialog.quit();
        });
        dialog.exec();
        modal = false;
        calls << "closed";
    }
    std::function<void()> whileOpen;
};
} // namespace

// Commands that arrive while a command's modal dialog is open are carried out
// inside it and find the modal form active: the dialogs' commands only bring
// it to the front, quit warns; none waits for the dialog to close.
TEST(LaunchWhileModal, CommandsAreCarriedOutInsideTheModalForm) {
    testsupport::TempProgramFolder home;
    platform::setLocalEndpointFolder(home.file("ipc"));
    DialogHost host;
    LaunchCommands commands(host);
    ASSERT_TRUE(commands.listen());
    bool inside = false;
    // A failed send leaves the lambda early, so inside stays false and the check after the wait
    // reports it.
    host.whileOpen = [&] {
        ASSERT_TRUE(SendLaunchDialog(4, 0));
        ASSERT_TRUE(SendLaunchDialog(2, 0));
        ASSERT_TRUE(SendLaunchDialog(9, 1));
        ASSERT_TRUE(SendLaunchDialog(10, 1));
        // Waits in the nested loop while the form is still open: commands held back until it
        // closes would let this time out.
        inside = testsupport::waitFor([&] { return host.calls.contains("activity 1"); });
    };
    ASSERT_TRUE(SendLaunchDialog(4, 0));
    ASSERT_TRUE(testsupport::waitFor([&] { return host.calls.contains("closed"); }));
    EXPECT_TRUE(inside);
    // Read as a trace: the outer open, two opens that just raise the form, a quit stopped by the
    // active modal form, and the activity command. "closed" comes last, so all of them ran inside
    // the dialog.
    EXPECT_EQ(host.calls, QStringList({"open 4", "open 4", "raise modal", "open 2", "raise modal", "closeModuleDialogs",
                                       "warning Close all dialogs before exiting!|Warning", "activity 1", "closed"}));
    commands.close();
    platform::setLocalEndpointFolder(QString());
}
