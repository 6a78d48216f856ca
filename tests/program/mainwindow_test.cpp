// The main window's routes in the real program: launch commands over its
// local endpoint while a modal dialog is open, the activity window on its
// own on a fresh installation, the keypad dialog's menu entry, and the tool
// buttons' pictures and captions.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include "components/fFloatSite.h"
#include "components/menutoolbar.h"
#include "components/nubospanel.h"
#include "components/toolbuttons.h"
#include "services/activityqueue.h"
#include "setup/keypad/fKeypad.h"
#include "setup/tills/fPLU.h"
#include "setup/tills/fTills.h"
#include "shell/fMainUi.h"
#include "shell/toolbuttontable.h"
#include "tests/program/dialoginprogram.h"
#include "tests/support/waitfor.h"

namespace {

QString journal(const testsupport::TempProgramFolder& home) {
    services::FlushActivityWindowQueue(false);
    return QString::fromLatin1(home.read(QFileInfo(services::ActivityJournalPath()).fileName()));
}

class ProductSetupOpen : public programtest::DialogInProgram<setup::tills::TfrmPLU> {
protected:
    void sendLaunchCommand(int32_t command, int32_t data) {
        if (sender.state() != QLocalSocket::ConnectedState) {
            sender.connectToServer(
                platform::localEndpointPath(QString::fromLatin1(services::kMainWindowClass)));
            ASSERT_TRUE(sender.waitForConnected(testsupport::WaitLimitMs));
        }
        sender.write(
            platform::encodeLocalMessage(services::WM_LAUNCH_DIALOG, services::EncodeLaunchDialog(command, data)));
        sender.flush();
    }
    // An invalid command is carried out after those sent before it: its line
    // in the journal says they have been.
    bool handled(int32_t marker) {
        sendLaunchCommand(marker, 0);
        const QString line = QStringLiteral("Invalid Launch Dialog Command, %1 ,0").arg(marker);
        return testsupport::waitFor([&] { return journal(home).contains(line); });
    }
};

} // namespace

// Launch commands that arrive while a modal dialog is open bring it to the
// front and do nothing else, then or after it closes.
TEST_F(ProductSetupOpen, LaunchCommandsWhileAModalDialogIsOpenOnlyRaiseIt) {
    int plusOpen = 0;
    bool tillsOpened = false;
    bool drivenInside = false;
    const bool opened = whenOpen([&] { sendLaunchCommand(4, 0); },
                                 [&](setup::tills::TfrmPLU& d) {
                                     sendLaunchCommand(4, 0);
                                     sendLaunchCommand(2, 0);
                                     ASSERT_TRUE(handled(0));
                                     plusOpen = int(window->findChildren<setup::tills::TfrmPLU*>().size());
                                     tillsOpened = setup::tills::TfrmTills::Instance() != nullptr;
                                     EXPECT_EQ(QApplication::activeModalWidget(), &d);
                                     drivenInside = true;
                                     d.cmbCancel->click();
                                 });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(drivenInside);
    EXPECT_EQ(plusOpen, 1);
    EXPECT_FALSE(tillsOpened);
    // Nothing waited for the dialog to close: the next command is the next.
    QTimer watch;
    bool openedAfter = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (setup::tills::TfrmTills* t = setup::tills::TfrmTills::Instance(); t && t->isVisible()) {
            openedAfter = true;
            t->reject();
        }
        if (setup::tills::TfrmPLU* p = setup::tills::TfrmPLU::Instance(); p && p->isVisible()) {
            openedAfter = true;
            p->reject();
        }
    });
    watch.start(20);
    ASSERT_TRUE(handled(11));
    EXPECT_FALSE(openedAfter);
    EXPECT_EQ(setup::tills::TfrmPLU::Instance(), nullptr);
}

// Quit while a modal dialog is open warns and quits nothing.
TEST_F(ProductSetupOpen, QuitWhileAModalDialogIsOpenWarns) {
    QStringList warnings;
    window->warn = [&](const QString& text, const QString& caption) { warnings << caption + ": " + text; };
    const bool opened = whenOpen([&] { sendLaunchCommand(4, 0); },
                                 [&](setup::tills::TfrmPLU& d) {
                                     sendLaunchCommand(9, 1);
                                     ASSERT_TRUE(handled(0));
                                     d.cmbCancel->click();
                                 });
    ASSERT_TRUE(opened);
    EXPECT_EQ(warnings, QStringList{"Warning: Close all dialogs before exiting!"});
    EXPECT_NE(shell::MainUi(), nullptr);
}

// Command 10 with data 1 on a fresh installation (no place ever saved)
// floats the activity window where it stands; data 0 docks it again.
TEST_F(ProductSetupOpen, ActivityWindowAloneOnAFreshInstallationAndBack) {
    window->show();
    shell::TfrmMainUi* ui = shell::MainUi();
    ASSERT_NE(ui, nullptr);
    sendLaunchCommand(10, 1);
    ASSERT_TRUE(handled(0));
    QWidget* host = components::FloatingHostOf(ui->pnlActivity);
    EXPECT_TRUE(host->isWindow());
    EXPECT_GT(host->width(), 0);
    EXPECT_GT(host->height(), 0);
    EXPECT_FALSE(ui->item(QStringLiteral("mngFile"))->isVisible());
    EXPECT_FALSE(ui->item(QStringLiteral("Window1"))->isVisible());
    EXPECT_TRUE(ui->MenuToolBar1->isVisible());
    sendLaunchCommand(10, 0);
    ASSERT_TRUE(handled(12));
    EXPECT_FALSE(components::FloatingHostOf(ui->pnlActivity)->isWindow());
    EXPECT_TRUE(ui->item(QStringLiteral("mngFile"))->isVisible());
    EXPECT_TRUE(ui->item(QStringLiteral("Window1"))->isVisible());
    EXPECT_FALSE(ui->MenuToolBar1->isVisible());
    // The place it floated at is kept for the next time.
    EXPECT_GT(platform::SettingsStore::user()
                  .readInteger(QLatin1String(components::kMainPropertiesKey), QStringLiteral("Activity_Width"))
                  .value_or(0),
              0);
}

namespace {
class KeypadSetupOpen : public programtest::DialogInProgram<setup::keypad::TfrmKeypad> {};
} // namespace

// The "&Edit" menu carries the keypad dialog's entry, and it opens it.
TEST_F(KeypadSetupOpen, TheEditMenusKeypadsEntryOpensTheKeypadDialog) {
    QMenu* edit = shell::MainUi()->mnuMain->actions().at(1)->menu();
    ASSERT_NE(edit, nullptr);
    QAction* keypads = nullptr;
    for (QAction* a : edit->actions())
        if (a->property("Tag").toInt() == 101) keypads = a;
    ASSERT_NE(keypads, nullptr);
    EXPECT_EQ(keypads->text(), QStringLiteral("Keypads"));
    EXPECT_TRUE(keypads->isVisible());
    ASSERT_TRUE(whenOpen([&] { keypads->trigger(); },
                         [](setup::keypad::TfrmKeypad& d) {
                             EXPECT_TRUE(d.windowTitle().startsWith(QStringLiteral("Keypad setup")));
                             d.cmbCancel->click();
                         }));
}

// Every button of a fresh start has its picture, and its caption fits it,
// with the text below the pictures and beside them.
TEST_F(KeypadSetupOpen, ToolButtonsHavePicturesAndCaptionsThatFit) {
    const QList<components::TToolbarButton97*> buttons = window->findChildren<components::TToolbarButton97*>();
    ASSERT_EQ(buttons.size(), 9);
    for (bool below : {true, false}) {
        shell::ApplyDisplayTextBelow(window.get(), below, false);
        for (components::TToolbarButton97* b : buttons) {
            SCOPED_TRACE(b->text().toStdString() + (below ? " below" : " beside"));
            EXPECT_FALSE(b->icon().isNull());
            const int room = b->width() - shell::kToolButtonFrame -
                             (below ? 0 : shell::ToolButtonPictureSize(false).width() + 4);
            EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), room);
            EXPECT_GE(b->font().pointSizeF(), 6);
        }
    }
}
