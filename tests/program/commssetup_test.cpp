// The communications, credit and member settings dialogs in the real
// program started in this process, opened from the main window's menu
// entries: an ECM on the ECM server programmed from the ECMs page, and the
// ports grid's settings taken by the program's next start.
#include <gtest/gtest.h>
#include <functional>
#include <tuple>
#include <memory>
#include <QAction>
#include <QTcpSocket>
#include <QTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTabWidget>
#include <QTreeWidget>
#include <QCheckBox>

#include "comms/setup/fCommunications.h"
#include "comms/setup/fCredit.h"
#include "comms/setup/fOLoyalty.h"
#include "comms/roomcharge.h"
#include "comms/ftparchive.h"
#include "comms/ftpclient.h"
#include "comms/ftpexchange.h"
#include "comms/ftpsites.h"
#include "comms/ftpstaging.h"
#include "localdb/programinstall.h"
#include "platform/localtables.h"
#include "tests/support/ftpserver.h"
#include "tillstore/devicerecords.h"
#include <QSqlError>
#include <QSqlQuery>
#include "components/recordgrid.h"
#include "links/ecmserver.h"
#include "links/ethernetservers.h"
#include "links/atmodem.h"
#include "links/fcom.h"
#include "links/jkelvonet2.h"
#include "links/portslots.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "services/dialogregistry.h"
#include "services/registry.h"
#include "services/activityqueue.h"
#include "links/ethernetrecord.h"
#include "shell/editions.h"
#include "tests/program/inprocess.h"
#include "tests/support/hex.h"
#include "tests/support/loopback.h"
#include "tests/support/modemsim.h"
#include "tests/support/pty.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordstores.h"
#include "tillstore/liststruct.h"
#include "tillstore/sharedhelpers.h"

using comms::setup::TfrmCommunications;
using testsupport::waitFor;

namespace {

const QString SystemKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");

class ProgramCommsSetup : public ::testing::Test {
protected:
    void SetUp() override {
        baseName = tillstore::BaseName();
        platform::SettingsStore::reset();
        auto& m = platform::SettingsStore::machine();
        m.writeString(QLatin1String(platform::SerialPort::ComDevicesKey), "COM1", line.slaveName());
        for (const char* name : {"ECMServerAddress", "ECMDiscoveryAddress"}) m.writeString(SystemKey, name, address.toString());
        for (const char* name : {"ECMServerPort", "ECMDiscoveryPort"}) m.writeInteger(SystemKey, name, 0);
        m.writeString(SystemKey, "Version", tillstore::ProgramVersionText());
        tillstore::SetBaseName(shell::EditionOf(shell::ExecutableBaseName(QCoreApplication::applicationFilePath())).baseName);
        tillstore::SystemSettings().SetDefaults();
        tillstore::SaveSystemSettings(tillstore::SystemSettings());
    }
    void TearDown() override {
        if (window) programtest::endInProcess(window);
        tillstore::SystemSettings().SetDefaults();
        tillstore::SetBaseName(baseName);
    }
    void start() { programtest::startInProcess(window); }
    void restart() {
        programtest::endInProcess(window);
        tillstore::SetBaseName(shell::EditionOf(shell::ExecutableBaseName(QCoreApplication::applicationFilePath())).baseName);
        start();
    }
    // Triggers the menu entry and drives the modal dialog once it is up;
    // true when it was driven and has gone again.
    template <class Dialog>
    bool drive(const char* item, const std::function<void(Dialog&)>& body) {
        QAction* action = shell::MainUi()->item(QLatin1String(item));
        if (!action || !action->isEnabled()) return false;
        bool driven = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            Dialog* d = Dialog::Instance();
            if (!d || !d->isVisible()) return;
            poll.stop();
            body(*d);
            driven = true;
        });
        poll.start();
        action->trigger();
        return waitFor([&] { return driven && !Dialog::Instance(); });
    }

    testsupport::TempProgramFolder home;
    testsupport::PtyPair line;
    QHostAddress address = testsupport::nextLoopbackAddress();
    std::unique_ptr<shell::TfrmMain> window;
    QString baseName;
};

// An ECM as far as programming needs: it connects from its own loopback
// address, identifies itself and keeps every byte the server sends.
struct FakeEcm {
    explicit FakeEcm(const QHostAddress& local) : local(local) {
        socket.bind(local);
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
    }
    QHostAddress local;
    QTcpSocket socket;
    QByteArray received;
};

} // namespace

TEST_F(ProgramCommsSetup, ProgramSendsTheEcmItsConfigurationFrameAndClosesTheConnection) {
    start();
    links::TWEZUZuvuro* server = links::Ethernet().EcmServer();
    ASSERT_TRUE(server && server->listening());
    FakeEcm ecm(testsupport::nextLoopbackAddress());
    ecm.socket.connectToHost(address, server->serverPort());
    ASSERT_TRUE(ecm.socket.waitForConnected(testsupport::WaitLimitMs));
    links::ecm::Identity id;
    id.version = 150;
    id.id = 42;
    id.name = QByteArray("OLD NAME").leftJustified(16, '\0');
    const uint8_t own[4] = {192, 168, 1, 20};
    std::copy(own, own + 4, id.ownAddress);
    ecm.socket.write(links::ecm::MakeIdentity(id));
    ASSERT_TRUE(waitFor([&] {
        return !server->clients().empty() && server->clients().front()->ECMID == 42 && !ecm.received.isEmpty();
    }));
    const int before = ecm.received.size();

    std::vector<QString> questions;
    ASSERT_TRUE(drive<TfrmCommunications>("mitCommunications", [&](TfrmCommunications& d) {
        d.Confirm = [&](const QString& q) {
            questions.push_back(q);
            return true;
        };
        d.pgeComms->setCurrentWidget(d.tabECMs);
        ASSERT_EQ(d.ggECM->topLevelItemCount(), 1);
        QTreeWidgetItem* row = d.ggECM->topLevelItem(0);
        // Online: the cell's picture, its value kept for the filter.
        EXPECT_EQ(row->text(TfrmCommunications::ecOnline), "1");
        EXPECT_FALSE(row->icon(TfrmCommunications::ecOnline).isNull());
        EXPECT_EQ(row->text(TfrmCommunications::ecStaticIP), ecm.local.toString());
        const std::pair<int, const char*> edits[] = {
            {TfrmCommunications::ecName, "BAR1"},
            {TfrmCommunications::ecSubnet, "255.255.255.0"}, {TfrmCommunications::ecGateway, "10.0.0.1"},
            {TfrmCommunications::ecHostIP, "10.0.0.5"},
            {TfrmCommunications::ecHostIP2, "0.0.0.0"},  {TfrmCommunications::ecPassword, "Bar1Pass"},
        };
        for (auto [column, text] : edits) row->setText(column, QLatin1String(text));
        // DHCP and broadcast are check boxes.
        for (int column : {TfrmCommunications::ecDHCP, TfrmCommunications::ecBroadcast}) row->setCheckState(column, Qt::Checked);
        d.ggECM->setCurrentItem(row);
        row->setSelected(true);
        EXPECT_TRUE(d.btnProgram->isEnabled());
        d.btnProgram->click();
        d.cmbCancel->click();
    }));
    ASSERT_EQ(questions, std::vector<QString>{"Are you sure you wish to program the selected ECM's ?"});
    ASSERT_TRUE(waitFor([&] { return ecm.socket.state() == QAbstractSocket::UnconnectedState; }));
    const QByteArray frame = ecm.received.mid(before);
    ASSERT_EQ(frame.size(), 54) << frame.toHex().toStdString();
    EXPECT_EQ(frame.left(38), testsupport::hex("0C 42415231000000000000000000000000 00000000 FFFFFF00 0A000001 "
                                               "0A000005 00000000 01"));
    QByteArray password = frame.mid(38);
    links::ecm::UnscramblePassword(reinterpret_cast<uint8_t*>(password.data()), 16);
    EXPECT_EQ(password, QByteArray("bar1pass").append(QByteArray(8, '\0')));
}

// The FTP page of the running program sets a site's password and the
// archive password, and the store's next exchange takes its new sale to
// head office's server in an archive that password opens.
namespace {
// The store's exchange with a permanent site 3 on the server at host.
void seedFtpSite(const QString& host) {
    tillstore::SystemSettings().setFtpExchange(1);
    tillstore::SystemSettings().setFtpSiteNumber(12);
    tillstore::SystemSettings().setCorporateLink(0);
    ASSERT_TRUE(tillstore::SaveSystemSettings(tillstore::SystemSettings()));
    auto stores = tillstore::RecordStores::Create();
    std::vector<uint8_t> b(tillstore::FTPStruct::Size, 0);
    const tillstore::FTPStruct site(platform::ByteView(b.data(), b.size()));
    site.setNumber(3);
    site.setStartDay(9);
    site.setEndDay(10);
    site.setHost(host);
    site.setUser(QStringLiteral("store"));
    site.setExchangeMinutes(60);
    stores->store(tillstore::StoreKind::FTPSite).AddRecord(b.data(), b.data(), true);
    ASSERT_TRUE(stores->store(tillstore::StoreKind::FTPSite).SaveFile());
}

// One new sale in the running program's local tables.
void addLocalSale() {
    platform::LocalDatabase* local = localdb::ProgramDatabaseConnection();
    ASSERT_NE(local, nullptr);
    QSqlQuery q(local->connection());
    ASSERT_TRUE(q.exec("insert into tblSaleHeader (ID, DateTime, SaleID, TillID, LocationID, ClerkID) "
                       "values (1, '2026-12-01 10:00:00', 501, 7, 1, 9)"))
        << q.lastError().text().toStdString();
}
} // namespace

TEST_F(ProgramCommsSetup, TheFtpPageSetsThePasswordsAndTheSalesArchiveReachesTheServer) {
    testsupport::FtpServer ftp;
    ASSERT_NO_FATAL_FAILURE(seedFtpSite(ftp.address()));
    start();
    ASSERT_FALSE(comms::FtpArchivePassword());
    ASSERT_NO_FATAL_FAILURE(addLocalSale());
    ASSERT_TRUE(drive<TfrmCommunications>("mitCommunications", [&](TfrmCommunications& d) {
        d.pgeComms->setCurrentWidget(d.tabFTP);
        components::TOvcCustomTable1* g = d.ggFTP;
        ASSERT_EQ(g->RowList.size(), 1u);
        g->MoveActiveCell(1, 7);
        ASSERT_TRUE(g->model()->setData(g->model()->index(0, 7), "secret", Qt::EditRole));   // "Password"
        QTest::keyClicks(d.edtArchivePassword, "123456");
        d.cmbOK->click();
    }));
    EXPECT_EQ(comms::FtpArchivePassword().value_or(QString()), "123456");
    EXPECT_EQ(comms::FtpSiteSecretOf(3).password, "secret");
    // "Connect" on the page starts the exchange at once (the minute's
    // schedule would start it too).
    ASSERT_TRUE(drive<TfrmCommunications>("mitCommunications", [&](TfrmCommunications& d) {
        d.pgeComms->setCurrentWidget(d.tabFTP);
        d.ggFTP->MoveActiveCell(1, 0);
        d.btnFTPConnect->click();
        d.cmbOK->click();
    }));
    const QString zip = "/DevazOdur/Sales/12/" + QDate::currentDate().toString("yyyyMMdd") + "/Devazodur.zip";
    ASSERT_TRUE(waitFor([&] { return ftp.exists(zip); }, 150000));
    ASSERT_TRUE(waitFor([&] { return comms::FtpSalesMarker() == 1; }));
    QTemporaryDir out;
    QString why;
    EXPECT_EQ(comms::UnpackArchive(ftp.local(zip), out.path(), "123456", why), comms::ArchiveResult::Ok)
        << why.toStdString();
}

// A site set to TLS, the server's certificate the one the settings trust:
// "Connect" on the FTP page sends the new sale's archive to an FTPS server
// that takes no unprotected session or transfer, and it opens with the
// archive password.
TEST_F(ProgramCommsSetup, TheSalesArchiveReachesAnFtpsServerOverProtectedConnections) {
    QTemporaryDir keys;
    const QString pem = testsupport::FtpServer::makeCertificate(keys.path());
    ASSERT_FALSE(pem.isEmpty()) << "openssl is needed";
    testsupport::FtpServer ftp(pem);
    ASSERT_NO_FATAL_FAILURE(seedFtpSite(ftp.address()));
    start();
    ASSERT_TRUE(comms::SetFtpSiteSecret(3, {QStringLiteral("secret"), true}));
    ASSERT_TRUE(comms::SetFtpArchivePassword(QStringLiteral("123456")));
    platform::SettingsStore::machine().writeString(services::RegSectionKey(services::regsection::SystemSettings),
                                                   "FtpTlsCaFile", keys.filePath("server.crt"));
    ASSERT_NO_FATAL_FAILURE(addLocalSale());
    ASSERT_TRUE(drive<TfrmCommunications>("mitCommunications", [&](TfrmCommunications& d) {
        d.pgeComms->setCurrentWidget(d.tabFTP);
        d.ggFTP->MoveActiveCell(1, 0);
        d.btnFTPConnect->click();
        d.cmbOK->click();
    }));
    const QString zip = "/DevazOdur/Sales/12/" + QDate::currentDate().toString("yyyyMMdd") + "/Devazodur.zip";
    ASSERT_TRUE(waitFor([&] { return ftp.exists(zip); }, 150000));
    ASSERT_TRUE(waitFor([&] { return comms::FtpSalesMarker() == 1; }));
    QTemporaryDir out;
    QString why;
    QStringList names;
    EXPECT_EQ(comms::UnpackArchive(ftp.local(zip), out.path(), "123456", why, &names), comms::ArchiveResult::Ok)
        << why.toStdString();
    EXPECT_EQ(names, QStringList{"Devazodur.db"});
}

namespace {
// The running program's activity journal so far.
QString journalText(const testsupport::TempProgramFolder& home) {
    const QStringList files = QDir(home.path()).entryList({"*.atw"}, QDir::Files);
    QFile f(QDir(home.path()).filePath(files.value(0)));
    return !files.isEmpty() && f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}
} // namespace

// A permanent site the schedule keeps connected over a plain session; on
// the FTP page the operator ticks "Use TLS" and names the certificate
// file: at OK the session is opened again, protected, and the new sale
// travels over it.
TEST_F(ProgramCommsSetup, ATlsChangeOnTheConnectedSiteTakesEffectAtOk) {
    QTemporaryDir keys;
    const QString pem = testsupport::FtpServer::makeCertificate(keys.path());
    ASSERT_FALSE(pem.isEmpty()) << "openssl is needed";
    testsupport::FtpServer ftp(testsupport::FtpServer::Options{pem, true, -1});
    ftp.mkdir("/DevazOdur/Updates/12");
    ASSERT_NO_FATAL_FAILURE(seedFtpSite(ftp.address()));
    start();
    ASSERT_TRUE(comms::SetFtpSiteSecret(3, {QStringLiteral("secret"), false}));
    ASSERT_TRUE(comms::SetFtpArchivePassword(QStringLiteral("123456")));
    // The minute's schedule connects the permanent site (its timer, at once).
    comms::RunFtpSchedule();
    comms::TFtpClient* client = comms::ProgramFtpClient();
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(waitFor([&] { return journalText(home).contains("Processed sales data..."); }));
    ASSERT_TRUE(waitFor([&] { return client->Connected() && client->UserSubMode == 0 && !client->Busy(); }));
    EXPECT_EQ(ftp.protectedSessions(), 0);
    ASSERT_NO_FATAL_FAILURE(addLocalSale());
    ASSERT_TRUE(drive<TfrmCommunications>("mitCommunications", [&](TfrmCommunications& d) {
        d.pgeComms->setCurrentWidget(d.tabFTP);
        d.ggFTP->MoveActiveCell(1, 0);
        EXPECT_EQ(d.btnFTPConnect->text(), "Disconnect");
        QTest::mouseClick(d.chkFtpTls, Qt::LeftButton);
        d.edtFtpTlsCaFile->setText(keys.filePath("server.crt"));
        d.cmbOK->click();
    }));
    const QString zip = "/DevazOdur/Sales/12/" + QDate::currentDate().toString("yyyyMMdd") + "/Devazodur.zip";
    ASSERT_TRUE(waitFor([&] { return ftp.protectedSessions() == 1 && ftp.exists(zip); })) << journalText(home).toStdString();
    ASSERT_TRUE(waitFor([&] { return comms::FtpSalesMarker() == 1; }));
    EXPECT_TRUE(client->Connected());
    EXPECT_TRUE(client->UseTls);
}

// A server that cuts the first download short and reports it complete:
// "Connect" fetches the update short, which is a failed download, kept on
// the server and never refused; the next "Connect" fetches it whole and
// runs it.
TEST_F(ProgramCommsSetup, AnUpdateFetchedShortIsFetchedAgainOnTheNextRun) {
    testsupport::FtpServer ftp(testsupport::FtpServer::Options{QString(), false, 60});
    ASSERT_NO_FATAL_FAILURE(seedFtpSite(ftp.address()));
    QTemporaryDir scratch;
    {
        QFile rpl(scratch.filePath("a.rpl"));
        ASSERT_TRUE(rpl.open(QIODevice::WriteOnly));
    }
    QString why;
    ASSERT_EQ(comms::PackArchive(scratch.filePath("a.zip"), {scratch.filePath("a.rpl")}, "123456", why),
              comms::ArchiveResult::Ok);
    QFile zip(scratch.filePath("a.zip"));
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    const QByteArray bytes = zip.readAll();
    ASSERT_GT(bytes.size(), 60);
    ftp.put("/DevazOdur/Updates/12/20261201/a.zip", bytes);
    start();
    ASSERT_TRUE(comms::SetFtpSiteSecret(3, {QStringLiteral("secret"), false}));
    ASSERT_TRUE(comms::SetFtpArchivePassword(QStringLiteral("123456")));
    auto connect = [&] {
        return drive<TfrmCommunications>("mitCommunications", [&](TfrmCommunications& d) {
            d.pgeComms->setCurrentWidget(d.tabFTP);
            d.ggFTP->MoveActiveCell(1, 0);
            d.btnFTPConnect->click();
            d.cmbOK->click();
        });
    };
    ASSERT_TRUE(connect());
    const QString cut = QStringLiteral("FTP: /DevazOdur/Updates/12/20261201/a.zip came short, 60 of %1 bytes").arg(bytes.size());
    ASSERT_TRUE(waitFor([&] { return journalText(home).contains(cut); })) << journalText(home).toStdString();
    comms::TFtpClient* client = comms::ProgramFtpClient();
    // The run is over once the client is idle. Whether the session then
    // stays connected and runs again by itself is the permanent site's
    // schedule's to say, not this test's: the next run is either that one
    // or the one a second Connect starts.
    ASSERT_TRUE(waitFor([&] { return !client->Busy() && client->UserSubMode == comms::ftpmode::Idle; }));
    EXPECT_FALSE(QFileInfo::exists(comms::FtpRefusedArchivesPath()));
    if (!client->Connected() && ftp.exists("/DevazOdur/Updates/12/20261201")) {
        ASSERT_TRUE(connect());
    }
    ASSERT_TRUE(waitFor([&] { return !ftp.exists("/DevazOdur/Updates/12/20261201"); })) << journalText(home).toStdString();
    EXPECT_EQ(journalText(home).count(cut), 1) << journalText(home).toStdString();
    // The whole update is unpacked and run, then its file goes.
    EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(home.file("DevazOdur/Updates/12/20261201/a.rpl")); }));
    EXPECT_FALSE(QFileInfo::exists(comms::FtpRefusedArchivesPath()));
}

TEST_F(ProgramCommsSetup, TheNextStartOpensThePortsAsTheGridSavedThem) {
    start();
    EXPECT_EQ(links::PortSlots().EthernetPortNumber(), 1);   // no serial port yet
    ASSERT_TRUE(drive<TfrmCommunications>("mitCommunications", [&](TfrmCommunications& d) {
        components::TOvcCustomTable1* g = d.ggPorts;
        ASSERT_EQ(g->RowList.size(), 1u);
        EXPECT_EQ(g->RowList[0]->Key, 1u);
        g->MoveActiveCell(1, 1);
        ASSERT_TRUE(g->model()->setData(g->model()->index(0, 1), 1, Qt::EditRole));   // "Local"
        g->MoveActiveCell(1, 2);
        ASSERT_TRUE(g->model()->setData(g->model()->index(0, 2), 700, Qt::EditRole));  // status poll rate
        d.cmbOK->click();
    }));
    // OK reopened the ports: COM1 is polled in slot 0 now.
    ASSERT_NE(links::PortSlots().at(0), nullptr);
    EXPECT_TRUE(links::PortSlots().at(0)->GetOpen());
    restart();
    links::TBKelvoNet2* port = links::PortSlots().at(0);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->GetComPort(), 1);
    EXPECT_TRUE(port->GetOpen());
    EXPECT_EQ(port->Net->StatusPollRate(), 700);
    EXPECT_EQ(port->Net->AckResponseTimeout(), 150);
    EXPECT_EQ(port->Net->MessagePollRate(), 100);
    EXPECT_EQ(tillstore::SystemSettings().portSlot(1).portType(), 1);
    EXPECT_FALSE(line.readExactly(1).isEmpty());
}

TEST_F(ProgramCommsSetup, TheCreditAndMemberCommandsOpenTheirDialogs) {
    start();
    ASSERT_TRUE(drive<comms::setup::TfrmCredit>("CreditData", [](comms::setup::TfrmCredit& d) {
        d.txtADelay->setText("75");
        d.cmbOK->click();
    }));
    EXPECT_EQ(tillstore::SystemSettings().cardApprovalDelay(), 75);
    ASSERT_TRUE(drive<comms::setup::TfrmOLoyalty>("LoyaltyData1", [](comms::setup::TfrmOLoyalty& d) {
        EXPECT_EQ(d.txtTimeout->text(), "75");   // the same setting
        d.txtTimeout->setText("40");
        d.cmbOK->click();
    }));
    restart();
    EXPECT_EQ(tillstore::SystemSettings().cardApprovalDelay(), 40);
}

// "Dial" on the modem page dials the entry from the modem port at once and
// "HangUp" ends the call.
TEST_F(ProgramCommsSetup, DialAndHangUpDriveTheModemOfTheModemPort) {
    testsupport::PtyPair modemLine;
    testsupport::ModemSimulator modem{modemLine};
    modem.setOutcome("5551234", testsupport::ModemSimulator::Outcome::Connect, 28800);
    auto& m = platform::SettingsStore::machine();
    m.writeString(QLatin1String(platform::SerialPort::ComDevicesKey), "COM3", modemLine.slaveName());
    m.writeInteger(QLatin1String(links::AtModemDevice::ModemsKey), "Office modem", 3);
    platform::SettingsStore::user().writeString(services::RegSectionKey(services::regsection::CommSettings), "3",
                                                "Office modem");
    tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    s.portSlot(3).setPortType(2);
    s.portSlot(3).SetTimings(true);
    ASSERT_TRUE(tillstore::SaveSystemSettings(s));
    {
        auto stores = tillstore::RecordStores::Create();
        tillstore::Record<tillstore::DialupStruct> r;
        r.SetDefaults();
        r.setNumber(1);
        r.setName("Office");
        r.setPhone("555-1234");
        // Not due while the test runs: three days from today.
        r.setDay((QDate::currentDate().dayOfWeek() % 7 + 3) % 7);
        r.setTime(3 * 3600);
        tillstore::ListStruct& dialups = stores->store(tillstore::StoreKind::Dialup);
        ASSERT_TRUE(dialups.AddRecord(r.data(), r.data(), true));
        ASSERT_TRUE(dialups.SaveFile());
    }
    start();
    ASSERT_TRUE(drive<TfrmCommunications>("mitCommunications", [&](TfrmCommunications& d) {
        d.pgeComms->setCurrentWidget(d.tabModem);
        ASSERT_EQ(d.ggModemList->RowList.size(), 1u);
        d.ggModemList->MoveActiveCell(1, 0);
        EXPECT_EQ(d.btnModem->text(), "&Dial");
        d.btnModem->click();
        EXPECT_EQ(d.btnModem->text(), "&HangUp");
        EXPECT_TRUE(waitFor([&] { return modem.online(); }));
        ASSERT_FALSE(modem.dialled().isEmpty());
        EXPECT_EQ(modem.dialled().last(), "5551234");
        d.btnModem->click();
        EXPECT_EQ(d.btnModem->text(), "&Dial");
        EXPECT_TRUE(waitFor([&] { return modem.hangups() >= 1 && !modem.inCall(); }));
        d.cmbCancel->click();
    }));
}

namespace {
void identify(FakeEcm& ecm, uint32_t ecmId, const char* name) {
    links::ecm::Identity id;
    id.version = 150;
    id.id = ecmId;
    id.name = QByteArray(name).leftJustified(16, '\0');
    ecm.socket.write(links::ecm::MakeIdentity(id));
}
} // namespace

// While the dialog is open an ECM that connects and identifies itself shows
// online with what it reported; the operator's Allow stays as edited.
TEST_F(ProgramCommsSetup, AnEcmThatIdentifiesWhileTheDialogIsOpenIsShownOnlineWithItsReport) {
    {
        auto stores = tillstore::RecordStores::Create();
        tillstore::Record<tillstore::ECMStruct> r;
        r.SetDefaults();
        r.setEcmId(42);
        r.setName("OLD");
        r.setAllowed(1);
        ASSERT_TRUE(stores->store(tillstore::StoreKind::ECM).AddRecord(r.data(), r.data(), true));
        ASSERT_TRUE(stores->store(tillstore::StoreKind::ECM).SaveFile());
    }
    start();
    links::TWEZUZuvuro* server = links::Ethernet().EcmServer();
    ASSERT_TRUE(server && server->listening());
    FakeEcm ecm(testsupport::nextLoopbackAddress());
    ASSERT_TRUE(drive<TfrmCommunications>("mitCommunications", [&](TfrmCommunications& d) {
        d.pgeComms->setCurrentWidget(d.tabECMs);
        ASSERT_EQ(d.ggECM->topLevelItemCount(), 1);
        QTreeWidgetItem* row = d.ggECM->topLevelItem(0);
        EXPECT_EQ(row->text(TfrmCommunications::ecOnline), "0");
        EXPECT_EQ(row->text(TfrmCommunications::ecName), "OLD");
        row->setCheckState(TfrmCommunications::ecAllow, Qt::Unchecked);
        ecm.socket.connectToHost(address, server->serverPort());
        ASSERT_TRUE(ecm.socket.waitForConnected(testsupport::WaitLimitMs));
        identify(ecm, 42, "BAR7");
        EXPECT_TRUE(waitFor([&] { return row->text(TfrmCommunications::ecName) == "BAR7"; }));
        EXPECT_EQ(row->text(TfrmCommunications::ecOnline), "1");
        EXPECT_EQ(row->text(TfrmCommunications::ecStaticIP), ecm.local.toString());
        EXPECT_EQ(row->text(TfrmCommunications::ecAllow), "0");
        EXPECT_EQ(d.EcmList()[0].State, 1);
        // OK keeps the refusal and drops the ECM's connection.
        d.cmbOK->click();
    }));
    EXPECT_TRUE(waitFor([&] { return ecm.socket.state() == QAbstractSocket::UnconnectedState; }));
    const uint8_t* record = tillstore::RecordStores::instance()->store(tillstore::StoreKind::ECM).FindRecord(42);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(tillstore::ECMStruct(platform::ByteView(const_cast<uint8_t*>(record), tillstore::ECMStruct::Size)).allowed(),
              0);
}

// "Code upgrade" sends the ECM's code file by TFTP to the ECM's own address
// and closes its connection; the journal has the outcome.
TEST_F(ProgramCommsSetup, CodeUpgradeSendsTheCodeFileToTheEcmByTftp) {
    start();
    links::TWEZUZuvuro* server = links::Ethernet().EcmServer();
    ASSERT_TRUE(server && server->listening());
    FakeEcm ecm(testsupport::nextLoopbackAddress());
    QTemporaryDir received;
    QProcess tftp;
    tftp.start("/usr/bin/python3", {QStringLiteral(TEST_SUPPORT_DIR "/tftpserver.py"),
                                    ecm.local.toString(), received.path()});
    ASSERT_TRUE(tftp.waitForStarted(testsupport::WaitLimitMs));
    // Python's start-up can take seconds on a machine busy with other test shards.
    ASSERT_TRUE(waitFor([&] { return tftp.canReadLine() || tftp.state() == QProcess::NotRunning; }) &&
                tftp.canReadLine())
        << tftp.readAllStandardError().constData();
    platform::SettingsStore::machine().writeInteger(SystemKey, "ECMTftpPort", tftp.readLine().trimmed().toInt());
    home.write("ecm300.bin", QByteArray(700, 'c'));
    ecm.socket.connectToHost(address, server->serverPort());
    ASSERT_TRUE(ecm.socket.waitForConnected(testsupport::WaitLimitMs));
    identify(ecm, 43, "BAR8");
    ASSERT_TRUE(waitFor([&] { return !server->clients().empty() && server->clients().front()->ECMID == 43; }));
    ASSERT_TRUE(drive<TfrmCommunications>("mitCommunications", [&](TfrmCommunications& d) {
        d.Confirm = [](const QString&) { return true; };
        d.pgeComms->setCurrentWidget(d.tabECMs);
        ASSERT_EQ(d.ggECM->topLevelItemCount(), 1);
        QTreeWidgetItem* row = d.ggECM->topLevelItem(0);
        d.ggECM->setCurrentItem(row);
        row->setSelected(true);
        d.txtVCodeVers->setEditText(home.file("ecm300.bin") + " {ROM}");
        EXPECT_EQ(d.EcmList()[0].RAMFile, home.file("ecm300.bin") + " {ROM}");
        d.btnCodeUpgrade->click();
        EXPECT_TRUE(waitFor([&] { return QFile::exists(received.path() + "/ecm300.bin"); }));
        d.cmbOK->click();
    }));
    EXPECT_TRUE(waitFor([&] { return ecm.socket.state() == QAbstractSocket::UnconnectedState; }));
    QFile got(received.path() + "/ecm300.bin");
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), QByteArray(700, 'c'));
    services::FlushActivityWindowQueue(false);
    EXPECT_TRUE(waitFor([&] {
        services::FlushActivityWindowQueue(false);
        return home.read(QFileInfo(services::ActivityJournalPath()).fileName()).contains("Sent ECM Code upgrade");
    }));
    // The RAM file went to the ECM's record with OK.
    const uint8_t* record = tillstore::RecordStores::instance()->store(tillstore::StoreKind::ECM).FindRecord(43);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(tillstore::ECMStruct(platform::ByteView(const_cast<uint8_t*>(record), tillstore::ECMStruct::Size)).ramFile(),
              home.file("ecm300.bin") + " {ROM}");
    tftp.kill();
    tftp.waitForFinished(2000);
}

// A new room interface port set in "Member Data" is opened at once by a new
// room link.
TEST_F(ProgramCommsSetup, TheMemberSettingsRebuildTheRoomLinkOnTheNewPort) {
    tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    s.setMemberLink1On(2);
    s.setRoomInterfacePort(9);   // no device: the link cannot open it
    s.setRoomInterfaceBaudIndex(3);
    ASSERT_TRUE(tillstore::SaveSystemSettings(s));
    start();
    ASSERT_NE(comms::ProgramRoomLink(), nullptr);
    EXPECT_FALSE(comms::ProgramRoomLink()->portOpen());
    ASSERT_TRUE(drive<comms::setup::TfrmOLoyalty>("LoyaltyData1", [](comms::setup::TfrmOLoyalty& d) {
        EXPECT_EQ(d.cbxComPort->currentIndex(), -1);
        d.cbxComPort->setCurrentIndex(d.cbxComPort->findText("COM1"));
        d.cmbOK->click();
    }));
    EXPECT_EQ(tillstore::SystemSettings().roomInterfacePort(), 1);
    ASSERT_NE(comms::ProgramRoomLink(), nullptr);
    EXPECT_TRUE(comms::ProgramRoomLink()->portOpen());
}

// "Disconnect secondary connections" drops the ECMs that have this server
// only as their second host, whether selected or not.
TEST_F(ProgramCommsSetup, DisconnectSecondaryDropsOnlyTheEcmsForWhichThisServerIsTheSecondHost) {
    start();
    links::TWEZUZuvuro* server = links::Ethernet().EcmServer();
    ASSERT_TRUE(server && server->listening());
    const quint32 self = address.toIPv4Address();
    const uint8_t here[4] = {uint8_t(self >> 24), uint8_t(self >> 16), uint8_t(self >> 8), uint8_t(self)};
    const uint8_t other[4] = {10, 9, 9, 9};
    FakeEcm secondary(testsupport::nextLoopbackAddress()), primary(testsupport::nextLoopbackAddress());
    for (auto [ecm, id, host, host2] : {std::tuple{&secondary, 51u, other, here}, std::tuple{&primary, 52u, here, here}}) {
        ecm->socket.connectToHost(address, server->serverPort());
        ASSERT_TRUE(ecm->socket.waitForConnected(testsupport::WaitLimitMs));
        links::ecm::Identity identity;
        identity.version = 150;
        identity.id = id;
        identity.name = QByteArray(16, '\0');
        std::copy(host, host + 4, identity.host);
        std::copy(host2, host2 + 4, identity.host2);
        ecm->socket.write(links::ecm::MakeIdentity(identity));
    }
    ASSERT_TRUE(waitFor([&] {
        int identified = 0;
        for (links::TTcpECMClient* c : server->clients()) identified += c->ECMID != 0;
        return identified == 2;
    }));
    ASSERT_TRUE(drive<TfrmCommunications>("mitCommunications", [&](TfrmCommunications& d) {
        d.Confirm = [](const QString& q) { return q == "Are you sure you wish to disconnect secondary assigned ECM's ?"; };
        d.pgeComms->setCurrentWidget(d.tabECMs);
        ASSERT_EQ(d.ggECM->topLevelItemCount(), 2);
        d.btnDisconnectSecondary->click();
        EXPECT_TRUE(waitFor([&] { return secondary.socket.state() == QAbstractSocket::UnconnectedState; }));
        d.cmbCancel->click();
    }));
    EXPECT_EQ(primary.socket.state(), QAbstractSocket::ConnectedState);
}

// Switching "Support ECMs" off reopens the ports and servers without the
// ECM server, and the next start keeps it off.
TEST_F(ProgramCommsSetup, SupportEcmsOffClosesTheEcmServerAtOnceAndForTheNextStart) {
    start();
    ASSERT_TRUE(links::Ethernet().EcmServer() && links::Ethernet().EcmServer()->listening());
    ASSERT_TRUE(drive<TfrmCommunications>("mitCommunications", [&](TfrmCommunications& d) {
        d.pgeComms->setCurrentWidget(d.tabECMs);
        EXPECT_TRUE(d.chkSupportECMs->isChecked());
        d.chkSupportECMs->setChecked(false);
        d.cmbOK->click();
    }));
    EXPECT_FALSE(links::Ethernet().EcmServer() && links::Ethernet().EcmServer()->listening());
    EXPECT_EQ(platform::SettingsStore::machine().readInteger(SystemKey, "SystemSupportECMs").value_or(-1), 0);
    restart();
    EXPECT_FALSE(links::Ethernet().EcmServer() && links::Ethernet().EcmServer()->listening());
}
