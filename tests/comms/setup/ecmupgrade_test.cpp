// The ECM code upgrade against a TFTP server on loopback started by the
// test: the code file arrives whole, a missing file sends nothing, and a
// refused transfer is reported as failed.
#include <gtest/gtest.h>

#include <QProcess>

#include "comms/setup/ecmupgrade.h"
#include "platform/activity.h"
#include "services/registry.h"
#include "services/workers.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

using namespace comms::setup;

namespace {

class TftpServer {
public:
    explicit TftpServer(const QString& folder, bool refuse = false) {
        QStringList args{QStringLiteral(TFTP_SERVER), QStringLiteral("127.0.0.1"), folder};
        if (refuse) args << QStringLiteral("--refuse");
        process.start(QStringLiteral("/usr/bin/python3"), args);
        if (!process.waitForStarted(testsupport::WaitLimitMs) || !testsupport::waitFor([this] { return process.canReadLine(); }))
            return;
        port = process.readLine().trimmed().toInt();
    }
    ~TftpServer() {
        process.kill();
        process.waitForFinished(2000);
    }
    QProcess process;
    int port = 0;
};

struct Upgrade {
    bool ended = false;
    EcmUpgradeResult result;
    EcmUpgradeDone done() {
        return [this](const EcmUpgradeResult& r) {
            ended = true;
            result = r;
        };
    }
};

void useTftpPort(int port) {
    services::WriteRegInteger(QLatin1String(EcmTftpPortName), port, services::regsection::SystemSettings,
                              services::HKEY_LOCAL_MACHINE);
}

} // namespace

TEST(EcmCodeUpgrade, TheCodeFileReachesTheEcmWholeByTftpAndTheSentLineIsPosted) {
    testsupport::TempProgramFolder home;
    platform::SettingsStore::reset();
    platform::takeUnsunkActivity();
    QTemporaryDir received;
    TftpServer server(received.path());
    ASSERT_GT(server.port, 0) << server.process.readAllStandardError().toStdString();
    useTftpPort(server.port);
    // Several blocks and a last short one.
    QByteArray code;
    for (int i = 0; i < 1300; ++i) code.append(char(i * 7));
    home.write("ecm210.bin", code);

    // Workers of the tests before this one may still be there.
    const int workers = services::RegisteredWorkerCount();
    Upgrade u;
    ASSERT_TRUE(StartEcmCodeUpgrade("127.0.0.1", home.file("ecm210.bin") + " {ROM}", u.done()));
    ASSERT_TRUE(testsupport::waitFor([&] { return u.ended; }));
    EXPECT_TRUE(u.result.sent) << u.result.reason.toStdString();
    QFile got(received.path() + "/ecm210.bin");
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), code);
    EXPECT_TRUE(platform::takeUnsunkActivity().contains("Sent ECM Code upgrade"));
    EXPECT_EQ(services::RegisteredWorkerCount(), workers) << "the upgrade's worker is gone";
}

TEST(EcmCodeUpgrade, AMissingOrEmptyCodeFileFailsAtOnceAndSendsNothing) {
    testsupport::TempProgramFolder home;
    platform::SettingsStore::reset();
    QTemporaryDir received;
    TftpServer server(received.path());
    ASSERT_GT(server.port, 0);
    useTftpPort(server.port);
    home.write("empty.bin", QByteArray());
    for (const QString& ram : {home.file("gone.bin") + " {ROM}", home.file("empty.bin") + " {ROM}", QString()}) {
        platform::takeUnsunkActivity();
        Upgrade u;
        EXPECT_FALSE(StartEcmCodeUpgrade("127.0.0.1", ram, u.done())) << ram.toStdString();
        EXPECT_TRUE(u.ended);
        EXPECT_FALSE(u.result.sent);
        const QStringList lines = platform::takeUnsunkActivity();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith("Failed ECM Code upgrade, ")) << lines[0].toStdString();
    }
    EXPECT_TRUE(QDir(received.path()).entryList(QDir::Files).isEmpty());
}

TEST(EcmCodeUpgrade, ATransferTheEcmRefusesIsReportedAsFailed) {
    testsupport::TempProgramFolder home;
    platform::SettingsStore::reset();
    platform::takeUnsunkActivity();
    QTemporaryDir received;
    TftpServer server(received.path(), true);
    ASSERT_GT(server.port, 0);
    useTftpPort(server.port);
    home.write("ecm.bin", QByteArray(100, 'x'));
    Upgrade u;
    ASSERT_TRUE(StartEcmCodeUpgrade("127.0.0.1", home.file("ecm.bin"), u.done()));
    ASSERT_TRUE(testsupport::waitFor([&] { return u.ended; }));
    EXPECT_FALSE(u.result.sent);
    const QStringList lines = platform::takeUnsunkActivity();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith("Failed ECM Code upgrade")) << lines.last().toStdString();
}
