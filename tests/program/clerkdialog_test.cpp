// The clerk dialog in the real program: opened by launch command 5 over the
// main window's local endpoint, its OK saving a new clerk into the program's
// Clerks table and flagging the clerk on every till.
#include <gtest/gtest.h>
#include <memory>
#include <QLocalSocket>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "components/recordgrid.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "platform/bytes.h"
#include "platform/localipc.h"
#include "platform/settings.h"
#include "setup/tills/fClerk.h"
#include "shell/fMainUi.h"
#include "tests/program/inprocess.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

namespace {

class ClerkDialogInProgram : public ::testing::Test {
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

TEST_F(ClerkDialogInProgram, LaunchCommandFiveOpensItAndItsOKWritesTheClerksTable) {
    bool driven = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        setup::tills::TfrmClerk* d = setup::tills::TfrmClerk::Instance();
        if (!d || !d->isVisible()) return;
        poll.stop();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Clerk Setup"));
        d->ggClerkList->btnAdd->click();
        EXPECT_EQ(d->ggClerkList->RowList.size(), 1u);
        d->cmbOK->click();
        driven = true;
    });
    poll.start();
    QLocalSocket sender;
    QByteArray payload(8, '\0');
    platform::ByteView(payload).setI32(0, 5);
    sender.connectToServer(platform::localEndpointPath(QStringLiteral("TfrmMain")));
    ASSERT_TRUE(sender.waitForConnected(2000));
    sender.write(platform::encodeLocalMessage(0x8065, payload));
    sender.flush();
    ASSERT_TRUE(testsupport::waitFor([&] { return driven && !setup::tills::TfrmClerk::Instance(); }, 20000));
    localdb::LocalData* data = localdb::ProgramLocalData();
    ASSERT_NE(data, nullptr);
    platform::LocalQuery q(data->Database1);
    q.add(QStringLiteral("select ID, Name from Clerks"));
    q.Open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).toInt(), 1);
    EXPECT_EQ(q.field(1).toString(), QStringLiteral("Clerk 1"));
    q.Close();
}
