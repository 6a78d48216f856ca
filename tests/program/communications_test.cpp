#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "dispatch/processqueue.h"
#include "links/ethernetservers.h"
#include "links/atmodem.h"
#include "links/dialup.h"
#include "links/fcom.h"
#include "links/fsalestats.h"
#include "links/ftraffic.h"
#include "links/jkelvonet2.h"
#include "links/portslots.h"
#include "links/wtcpipserver.h"
#include "platform/activity.h"
#include "platform/clock.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "shell/activityqueue.h"
#include "shell/dialogregistry.h"
#include "shell/editions.h"
#include "shell/entry/programinstall.h"
#include "shell/fMainUi.h"
#include "shell/fmain.h"
#include "shell/registry.h"
#include "shell/startup.h"
#include "tillstore/activetills.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/recordview.h"
#include "tillstore/programvalues.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"
#include "tests/support/hex.h"
#include "tests/support/interfacesim.h"
#include "tests/support/loopback.h"
#include "tests/support/modemsim.h"
#include "tests/support/pty.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

using testsupport::waitFor;

namespace {

const QString SystemKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");

// The real program with COM1 configured as a direct line on a pseudo-
// terminal and the Ethernet till servers switched on (the till interface
// server on its own loopback address and a free port).
class ProgramCommunications : public ::testing::Test {
protected:
    void SetUp() override {
        baseName = tillstore::BaseName();
        platform::SettingsStore::reset();
        platform::SettingsStore::machine().writeString(QLatin1String(platform::SerialPort::ComDevicesKey), "COM1",
                                                       line.slaveName());
        platform::SettingsStore::machine().writeString(SystemKey, "EthernetInterfaceAddress", address.toString());
        platform::SettingsStore::machine().writeInteger(SystemKey, "EthernetInterfacePort", 0);
        // The ECM server and discovery on the same address, on free ports.
        for (const char* name : {"ECMServerAddress", "ECMDiscoveryAddress"})
            platform::SettingsStore::machine().writeString(SystemKey, name, address.toString());
        for (const char* name : {"ECMServerPort", "ECMDiscoveryPort"})
            platform::SettingsStore::machine().writeInteger(SystemKey, name, 0);
        // Not a first start of this version: the port records stay as written.
        platform::SettingsStore::machine().writeString(SystemKey, "Version", tillstore::ProgramVersionText());
    }
    // The settings block as the program will read it.
    void configure(const std::function<void(tillstore::SystemSettingsStruct&)>& edit) {
        // The file the start-up reads is named after the program.
        tillstore::SetBaseName(
            shell::EditionOf(shell::ExecutableBaseName(QCoreApplication::applicationFilePath())).baseName);
        tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
        s.SetDefaults();
        edit(s);
        tillstore::SaveSystemSettings(s);
    }
    void start() {
        shell::InstallProgram();
        window = shell::StartProgram({QStringLiteral("corvix")});
        ASSERT_NE(shell::MainUi(), nullptr);
    }
    void TearDown() override {
        window.reset();
        shell::EndProgram();
        shell::DestroyActivityQueue();
        platform::setActivitySink(nullptr);
        tillstore::SystemSettings().SetDefaults();
        tillstore::SetBaseName(baseName);
    }
    QString label(const char* name) const {
        auto* l = window->findChild<QLabel*>(QLatin1String(name));
        return l ? l->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
    }
    QString journal() const {
        shell::FlushActivityWindowQueue(false);
        return QString::fromLatin1(home.read(QFileInfo(shell::ActivityJournalPath()).fileName()));
    }
    QStringList panelNames() const {
        QStringList names;
        for (QWidget* w : shell::MainUi()->StatusBarControls())
            if (!w->objectName().isEmpty()) names << w->objectName();
        return names;
    }

    testsupport::TempProgramFolder home;
    testsupport::PtyPair line;
    QHostAddress address = testsupport::nextLoopbackAddress();
    std::unique_ptr<shell::TfrmMain> window;
    QString baseName;
};

void directLine(tillstore::CommPortStruct port) {
    port.setPortType(1);
    port.setStatusPollRate(700);
    port.setAckTimeout(180);
    port.setMessagePollRate(120);
    port.setMessageRetries(3);
    port.setTimeoutFactor(2);
}

} // namespace

TEST_F(ProgramCommunications, OpensThePortAndTheServersAndShowsThemInTheStatusBar) {
    configure([](tillstore::SystemSettingsStruct& s) {
        directLine(s.portSlot(1));
        s.setEthernetTills(1);
    });
    start();

    // COM1 in slot 0 with its record's timings, polled on the line.
    links::TBKelvoNet2* port = links::PortSlots().at(0);
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(port->PortKind, 0) << journal().toStdString();
    EXPECT_EQ(port->PortKind, 0);
    EXPECT_EQ(port->GetComPort(), 1);
    ASSERT_TRUE(port->GetOpen());
    EXPECT_EQ(port->Net->StatusPollRate(), 700);
    EXPECT_EQ(port->Net->AckResponseTimeout(), 180);
    EXPECT_EQ(port->Net->MessagePollRate(), 120);
    EXPECT_EQ(port->Net->Attempts(), 3);
    EXPECT_EQ(port->Net->TimeoutFactor(), 2);
    EXPECT_EQ(tillstore::SystemSettings().portSlot(1).portObjectIndex(), 0);
    EXPECT_FALSE(line.readExactly(1, 5000).isEmpty());

    // The Ethernet slot after it; the till interface server listens.
    ASSERT_NE(links::PortSlots().at(1), nullptr);
    EXPECT_EQ(links::PortSlots().at(1)->PortKind, links::TBKelvoNet2::EthernetKind);
    EXPECT_EQ(links::PortSlots().EthernetPortNumber(), 2);
    EXPECT_EQ(links::PortSlots().at(2), nullptr);
    links::TWTCPIPServer* server = links::Ethernet().InterfaceServer();
    ASSERT_TRUE(server && server->listening());
    ASSERT_NE(dispatch::ProcessingThread(), nullptr);
    ASSERT_NE(tillstore::OnlineTills(), nullptr);
    ASSERT_NE(tillstore::SeenTills(), nullptr);

    EXPECT_EQ(panelNames(), (QStringList{"zpnlCom1", "zpnlEthernet", "zpnlTillsOnline", "zpnlSales", "zpnlTransactions",
                                         "zpnlTransactionsPSec", "pnlLogoff"}));
    EXPECT_EQ(label("zlblCom1"), "Com1-0");
    EXPECT_EQ(label("zlblEthernet"), "Ethernet - 0:0");
    EXPECT_EQ(label("stxtTillsOnline"), "Till(s) online-0");
    EXPECT_EQ(label("stxtTransactions"), "0");
    EXPECT_EQ(label("stxtTransactionsPSec"), "0");
    EXPECT_EQ(window->findChild<QLabel*>("zlblCom1")->toolTip(), "Com 1");

    // The port's panel: "+" after the ICM-plus event, the messages queued on
    // it, and both gone when the port goes offline.
    QFrame* comPanel = window->findChild<QFrame*>("zpnlCom1");
    ASSERT_NE(comPanel, nullptr);
    EXPECT_EQ(comPanel->frameShadow(), QFrame::Sunken);
    links::TKelvoNet2* net = port->Net;
    net->OnOnline(net);
    EXPECT_EQ(comPanel->frameShadow(), QFrame::Raised);
    net->OnICMplus(net);
    EXPECT_EQ(label("zlblCom1"), "+Com1-0");
    const uint8_t hello[] = {'R'};
    ASSERT_TRUE(net->SendRx(0, 0, 18, 301, 0, 1, hello));
    ASSERT_TRUE(net->SendRx(0, 0, 18, 302, 0, 1, hello));
    net->OnMsgCountRefresh(net);
    EXPECT_EQ(label("zlblCom1"), QStringLiteral("+Com1-%1").arg(net->GetMessageCount()));
    EXPECT_GE(net->GetMessageCount(), 1);
    net->OnOffline(net);
    EXPECT_EQ(label("zlblCom1"), "Com1-0");
    EXPECT_EQ(comPanel->frameShadow(), QFrame::Sunken);

    // One till interface with two tills up: one connection, and the two
    // information requests wait in its queues until the send timer's tick.
    testsupport::InterfaceSimulator sim(testsupport::nextLoopbackAddress());
    sim.connectTo(address, server->serverPort());
    ASSERT_TRUE(waitFor([&] { return sim.connected() && server->clients().size() == 1; }));
    sim.deviceUp(7, 1);
    sim.deviceUp(8, 2);
    ASSERT_TRUE(waitFor([&] { return label("stxtTillsOnline") == "Till(s) online-2"; })) << label("stxtTillsOnline").toStdString();
    EXPECT_TRUE(label("zlblEthernet").startsWith("Ethernet - 1:")) << label("zlblEthernet").toStdString();
    ASSERT_TRUE(waitFor([&] { return sim.records().size() == 2; }, 5000));
    ASSERT_TRUE(waitFor([&] { return label("zlblEthernet") == "Ethernet - 1:0"; }, 5000)) << label("zlblEthernet").toStdString();

    // Every message of a till counts in the traffic window, which the
    // "Till Traffic" command opens.
    sim.message(7, 1, testsupport::hex("0A"));
    ASSERT_TRUE(waitFor([&] {
        const auto e = links::Traffic()->Entries();
        return !e.empty() && e[0].TillID == 7 && e[0].Messages == 1;
    }));
    QAction* trafficItem = shell::MainUi()->item("TillTraffic1");
    ASSERT_NE(trafficItem, nullptr);
    ASSERT_TRUE(shell::IsDialogRegistered(shell::DialogId::TillTraffic));
    shell::OpenDialog(shell::DialogId::TillTraffic, window.get());
    auto* traffic = window->findChild<links::TfrmTraffic*>("frmTraffic");
    ASSERT_NE(traffic, nullptr);
    EXPECT_TRUE(traffic->isModal());
    ASSERT_EQ(traffic->ListBox1->count(), 2);
    EXPECT_EQ(traffic->ListBox1->item(0)->text(), "7\t1\t0\t0");
    EXPECT_EQ(traffic->ListBox1->item(1)->text(), "Total\t1\t0\t0");
    traffic->btnOK->click();

    // Exit: the servers, the processing thread and the ports all go.
    window.reset();
    for (int i = 0; i < links::PortSlotTable::Count; ++i) EXPECT_EQ(links::PortSlots().at(i), nullptr) << i;
    EXPECT_EQ(links::PortSlots().EthernetPortNumber(), 0);
    EXPECT_FALSE(server->listening());
    EXPECT_EQ(dispatch::ProcessingThread(), nullptr);
    EXPECT_TRUE(waitFor([&] { return sim.disconnected(); }));
}

// A configured port whose device cannot be opened says so and keeps its
// panel; the next configured port takes its slot, and the program goes on.
TEST_F(ProgramCommunications, APortThatCannotBeOpenedIsReportedAndTheNextTakesItsSlot) {
    testsupport::PtyPair third;
    platform::SettingsStore::machine().writeString(QLatin1String(platform::SerialPort::ComDevicesKey), "COM2",
                                                   home.file("no-such-device"));
    platform::SettingsStore::machine().writeString(QLatin1String(platform::SerialPort::ComDevicesKey), "COM4",
                                                   third.slaveName());
    configure([](tillstore::SystemSettingsStruct& s) {
        directLine(s.portSlot(1));
        directLine(s.portSlot(2));
        directLine(s.portSlot(4));
        s.portSlot(3).setPortType(4);
    });
    start();
    ASSERT_NE(links::PortSlots().at(1), nullptr);
    EXPECT_EQ(links::PortSlots().at(1)->GetComPort(), 4);
    EXPECT_TRUE(links::PortSlots().at(1)->GetOpen());
    EXPECT_EQ(links::PortSlots().EthernetPortNumber(), 3);
    EXPECT_EQ(panelNames().mid(0, 4), (QStringList{"zpnlCom1", "zpnlCom2", "zpnlCom4", "zpnlEthernet"}));
    EXPECT_EQ(label("zlblCom2"), "Com2-!");
    EXPECT_EQ(label("zlblCom4"), "Com4-0");
    const QString text = journal();
    EXPECT_TRUE(text.contains("Error: Unable to open port#2")) << text.toStdString();
    EXPECT_FALSE(text.contains("Error: Unable to open port#4"));
}

namespace {
// Wall time from a given moment on, at the real pace; the test may move it
// on by whole minutes to reach the minute jobs sooner.
class ClockFrom final : public platform::Clock {
public:
    explicit ClockFrom(const QDateTime& start) : start_(start) { real_.start(); }
    QDateTime now() const override { return start_.addMSecs(real_.elapsed() + skipped_.load()); }
    void skip(int64_t ms) { skipped_ += ms; }

private:
    QDateTime start_;
    QElapsedTimer real_;
    std::atomic<int64_t> skipped_{0};
};

// COM3 a modem port ("Office modem") on a pseudo-terminal with a modem
// simulator, till 7 behind it, and dial-up record 1 due daily at 08:30 with
// the default idle time; the program starts at 08:29:57.
class ProgramDialOut : public ProgramCommunications {
protected:
    void SetUp() override {
        ProgramCommunications::SetUp();
        modem.setOutcome("5551234", testsupport::ModemSimulator::Outcome::Connect, 28800);
        modem.remote().setDevices({7});
        platform::SettingsStore::machine().writeString(QLatin1String(platform::SerialPort::ComDevicesKey), "COM3",
                                                       modemLine.slaveName());
        platform::SettingsStore::machine().writeInteger(QLatin1String(links::AtModemDevice::ModemsKey), "Office modem",
                                                        3);
        platform::SettingsStore::user().writeString(shell::RegSectionKey(shell::regsection::CommSettings), "3",
                                                    "Office modem");
        configure([](tillstore::SystemSettingsStruct& s) {
            s.portSlot(3).setPortType(2);
            s.portSlot(3).SetTimings(true);
        });
        auto stores = tillstore::RecordStores::Create();
        tillstore::Record<tillstore::DialupStruct> r;
        r.SetDefaults();
        r.setNumber(1);
        r.setPhone("555-1234");
        r.setDay(7);
        r.setTime(8 * 3600 + 30 * 60);
        tillstore::ListStruct& dialups = stores->store(tillstore::StoreKind::Dialup);
        ASSERT_TRUE(dialups.AddRecord(r.data(), r.data(), true));
        ASSERT_TRUE(dialups.SaveFile());
        // Till 7 is one of the site's tills, with nothing to be sent to it.
        tillstore::Record<tillstore::TillStruct> t;
        t.setTillId(7);
        t.setName(QStringLiteral("Till 7"));
        t.setDeviceTypeByte(1);
        t.setDate(QDate::currentDate());
        ASSERT_TRUE(stores->tills().AddRecord(t.data(), t.data(), true));
        ASSERT_TRUE(stores->tills().SaveFile());
    }
    void TearDown() override {
        ProgramCommunications::TearDown();
        installed.reset();
    }
    // Starts the program and waits for the 08:30 call to be up.
    links::TBKelvoNet2* startAndConnect() {
        installed = std::make_unique<platform::ScopedClock>(&clock);
        start();
        links::TBKelvoNet2* port = links::PortSlots().at(0);
        if (!port || port->GetComPort() != 3 || port->GetOpen() || !port->TapiDevice) {
            ADD_FAILURE() << "the modem port waits for its call: " << journal().toStdString();
            return nullptr;
        }
        EXPECT_EQ(label("zlblCom3"), "Com3-0");
        if (!waitFor([&] { return modem.dialled().size() == 1; }, 15000) ||
            !waitFor([&] { return port->GetOpen() && port->TapiDevice && port->TapiDevice->Connected(); }, 10000)) {
            ADD_FAILURE() << "no call: " << journal().toStdString();
            return nullptr;
        }
        EXPECT_EQ(modem.dialled()[0], "5551234");
        return port;
    }
    // The till record's sale-exists reminder counter (-1 without a record).
    static int32_t reminderCounter(uint16_t tillId) {
        uint8_t* record = nullptr;
        tillstore::FindTillRecord(record, tillId);
        return record ? tillstore::TillStruct(platform::ByteView(record, tillstore::TillStruct::Size)).dSaleCounter() : -1;
    }

    testsupport::PtyPair modemLine;
    testsupport::ModemSimulator modem{modemLine};
    ClockFrom clock{QDateTime(QDate(2026, 12, 15), QTime(8, 29, 57))};
    std::unique_ptr<platform::ScopedClock> installed;
};

} // namespace

// At the default scale the hang-up timer runs 90 s from the dial until the
// call carries traffic, then the record's idle time.
TEST_F(ProgramDialOut, TheHangupTimerIsArmedWithTheDialAndTheRecordsIntervals) {
    links::TBKelvoNet2* port = startAndConnect();
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(port->HangupTimer);
    EXPECT_TRUE(port->HangupTimer->isActive());
    EXPECT_EQ(port->HangupTimer->interval(), 90000);
    EXPECT_EQ(port->HangupInterval, 60000u);
    modem.remote().queueFrame(7, "F\x01");
    ASSERT_TRUE(waitFor([&] { return port->HangupTimer && port->HangupTimer->interval() == 60000; }, 10000));
    EXPECT_TRUE(port->HangupTimer->isActive());
    EXPECT_EQ(modem.hangups(), 0);
}

// With sales intake on, a till that comes online may still hold a sale, so
// its line is kept up past the idle time until the till, asked by the
// second minute's reminder, reports its sale buffer empty; then the idle
// line is dropped. The hang-up intervals run at a twentieth.
TEST_F(ProgramDialOut, AnIdleLineIsHungUpOnceItsTillHasNoSaleLeft) {
    platform::SettingsStore::machine().writeDouble(shell::RegSectionKey(shell::regsection::SystemSettings),
                                                   QLatin1String(links::HangupTimeScaleName), 0.05);
    // The till answers the reminder as a till without a sale in progress.
    modem.remote().onFrame = [this](const testsupport::TillSimulator::HostFrame& f) {
        if (f.deviceId == 7 && f.payload == "h") modem.remote().queueFrame(7, QByteArray("h\x00", 2));
    };
    links::TBKelvoNet2* port = startAndConnect();
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(tillstore::SystemSettings().salesIntake());
    ASSERT_TRUE(port->HangupTimer);
    EXPECT_EQ(port->HangupTimer->interval(), 4500);

    // Its first frame brings the till online and re-arms the timer with the
    // record's 60 s, scaled.
    modem.remote().queueFrame(7, "F\x01");
    ASSERT_TRUE(waitFor([&] { return reminderCounter(7) == 1 && port->HangupTimer && port->HangupTimer->interval() == 3000; },
                        15000))
        << journal().toStdString();
    // Idle time over, twice: the line stays up while the till may hold a sale.
    QElapsedTimer held;
    held.start();
    ASSERT_TRUE(waitFor([&] { return held.elapsed() > 7000; }, 15000));
    EXPECT_EQ(modem.hangups(), 0);
    EXPECT_TRUE(port->GetOpen());

    // The minute jobs: the first advances the counter, the second asks the till.
    clock.skip(60000);
    ASSERT_TRUE(waitFor([&] { return reminderCounter(7) == 2; }, 10000)) << reminderCounter(7);
    clock.skip(60000);
    ASSERT_TRUE(waitFor([&] { return modem.remote().framePayloadsFor(7).contains("h"); }, 15000)) << journal().toStdString();
    ASSERT_TRUE(waitFor([&] { return reminderCounter(7) == 0; }, 15000)) << journal().toStdString();

    ASSERT_TRUE(waitFor([&] { return modem.hangups() == 1; }, 30000)) << journal().toStdString();
    ASSERT_TRUE(waitFor([&] { return !port->GetOpen(); }, 10000));
    const QString text = journal();
    for (const char* line : {"Found available remote port3", "Selected tapi device - Office modem on port3",
                             "Dialling 555-1234", "Connected at 28800", "Sending DSale Exists, To 7",
                             "Cleared sale buffer, Till 7", "Connection terminated"})
        EXPECT_TRUE(text.contains(line)) << line << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("Unexpected modem hangup"));
    EXPECT_TRUE(modem.violations().isEmpty()) << modem.violations().join('\n').toStdString();
    EXPECT_FALSE(modem.inCall());
}
