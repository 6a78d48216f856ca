#pragma once
// A setup dialog in the real program started inside the test's process:
// opened the way the operator or another program opens it, driven through
// its widgets once it is up, and gone again.

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/bytes.h"
#include "platform/localipc.h"
#include "platform/settings.h"
#include "services/launchmessage.h"
#include "tests/program/inprocess.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

namespace programtest {

// Runs `open` and then `drive` on the dialog once it is up (a modal dialog's
// opening call returns only when it closes); true when it was driven and has
// gone again. Dialog: the dialog class, with its static Instance() (null
// when none is open).
template <class Dialog>
bool DriveWhenOpen(const std::function<void()>& open, const std::function<void(Dialog&)>& drive) {
    bool driven = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        Dialog* d = Dialog::Instance();
        if (!d || !d->isVisible()) return;
        poll.stop();
        drive(*d);
        driven = true;
    });
    poll.start();
    open();
    return testsupport::waitFor([&] { return driven && !Dialog::Instance(); });
}

// Dialog: the dialog class, with its static Instance() (null when none is open).
template <class Dialog>
class DialogInProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(endpoints.isValid());
        platform::setLocalEndpointFolder(endpointFolder());
        platform::SettingsStore::reset();
        startInProcess(window);
    }
    void TearDown() override {
        endInProcess(window);
        platform::setLocalEndpointFolder(QString());
    }
    // Where the program's local endpoint listens.
    virtual QString endpointFolder() const { return endpoints.path(); }
    // Runs `drive` on the dialog once it is up (it is modal: the call that
    // opened it returns only when it closes); true when it was driven and
    // has gone again.
    bool whenOpen(const std::function<void()>& open, const std::function<void(Dialog&)>& drive) {
        return DriveWhenOpen<Dialog>(open, drive);
    }
    // Writes one launch command to the program's endpoint, as the dialog
    // launcher of another program does.
    void sendLaunchCommand(int32_t command) {
        sender.connectToServer(platform::localEndpointPath(QString::fromLatin1(services::kMainWindowClass)));
        ASSERT_TRUE(sender.waitForConnected(testsupport::WaitLimitMs));
        sender.write(platform::encodeLocalMessage(services::WM_LAUNCH_DIALOG, services::EncodeLaunchDialog(command, 0)));
        sender.flush();
    }

    QTemporaryDir endpoints;
    testsupport::TempProgramFolder home;
    std::unique_ptr<shell::TfrmMain> window;
    QLocalSocket sender;
};

} // namespace programtest
