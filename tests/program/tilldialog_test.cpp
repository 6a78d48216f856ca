// The till setup dialog in the real program: opened by launch command 2 over
// the main window's local endpoint; its OK makes the copies the program's
// live stores.
#include <gtest/gtest.h>
#include <memory>
#include <QLocalSocket>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/bytes.h"
#include "platform/localipc.h"
#include "platform/settings.h"
#include "setup/tills/fTills.h"
#include "shell/fMainUi.h"
#include "tests/program/inprocess.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/recordstores.h"

namespace {

class TillDialogInProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(endpoints.isValid());
        platform::setLocalEndpointFolder(endpoints.path());
        platform::SettingsStore::reset();
        programtest::startInProcess(window);
    }
    void TearDown() override {
        programtest::endInProcess(window);
        platform::setLocalEndpointFolder(QString());
    }
    QTemporaryDir endpoints;
    testsupport::TempProgramFolder home;
    std::unique_ptr<shell::TfrmMain> window;
};

} // namespace

TEST_F(TillDialogInProgram, LaunchCommandTwoOpensItAndItsOKMakesTheCopiesLive) {
    const tillstore::ListStruct* before = &tillstore::RecordStores::instance()->tills();
    bool driven = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        setup::tills::TfrmTills* d = setup::tills::TfrmTills::Instance();
        if (!d || !d->isVisible()) return;
        poll.stop();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Till Setup"));
        d->cmbOK->click();
        driven = true;
    });
    poll.start();
    QLocalSocket sender;
    QByteArray payload(8, '\0');
    platform::ByteView(payload).setI32(0, 2);
    sender.connectToServer(platform::localEndpointPath(QStringLiteral("TfrmMain")));
    ASSERT_TRUE(sender.waitForConnected(2000));
    sender.write(platform::encodeLocalMessage(0x8065, payload));
    sender.flush();
    ASSERT_TRUE(testsupport::waitFor([&] { return driven && !setup::tills::TfrmTills::Instance(); }, 20000));
    EXPECT_NE(&tillstore::RecordStores::instance()->tills(), before) << "the copy became the live store";
}
