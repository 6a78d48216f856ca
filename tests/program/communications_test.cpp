#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <memory>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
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
#include "links/mainlinks.h"
#include "links/portslots.h"
#include "links/wtcpipserver.h"
#include "platform/activity.h"
#include "platform/clock.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "services/activityqueue.h"
#include "services/dialogregistry.h"
#include "shell/editions.h"
#include "shell/entry/programinstall.h"
#include "shell/fMainUi.h"
#include "shell/fmain.h"
#include "services/registry.h"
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
#include "tillstore/updateflags.h"
#include "tests/program/inprocess.h"
#include "tests/support/fixedclock.h"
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
        // The status bar starts from nothing: no totals an earlier run of
        // the window kept for the next.
        platform::SettingsStore::machine().writeInteger(SystemKey, "SystemStatusbarResetTime", 0);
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
        programtest::startInProcess(window);
    }
    void TearDown() override {
        programtest::endInProcess(window);
        tillstore::SystemSettings().SetDefaults();
        tillstore::SetBaseName(baseName);
    }
    QString label(const char* name) const {
        auto* l = window->findChild<QLabel*>(QLatin1String(name));
        return l ? l->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
    }
    QString journal() const {
        services::FlushActivityWindowQueue(false);
        return QString::fromLatin1(home.read(QFileInfo(services::ActivityJournalPath()).fileName()));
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

// Edits a till's stored record (made when missing) before the program
// starts; the base name is the one configure() set.
void editStoredTill(uint16_t id, const std::function<void(const tillstore::TillStruct&)>& edit) {
    auto stores = tillstore::RecordStores::Create();
    tillstore::Record<tillstore::TillStruct> t;
    if (const uint8_t* stored = stores->tills().FindRecord(id))
        t.bytes().copyIn(0, stored, tillstore::TillStruct::Size);
    t.setTillId(id);
    edit(t);
    ASSERT_TRUE(stores->tills().AddRecord(t.data(), t.data(), true));
    ASSERT_TRUE(stores->tills().SaveFile());
}

// The running program's record of a till (a null view without one).
tillstore::TillStruct liveTill(uint16_t id) {
    uint8_t* record = nullptr;
    tillstore::FindTillRecord(record, id);
    return record ? tillstore::TillStruct(platform::ByteView(record, tillstore::TillStruct::Size))
                  : tillstore::TillStruct();
}

// A code image of 1000 bytes with its version tag, as the till's code file.
QByteArray writeCodeImage(testsupport::TempProgramFolder& home) {
    QByteArray image(1000, '\0');
    for (int i = 0; i < image.size(); ++i) image[i] = char(i * 7);
    image.replace(100, 10, QByteArray("6.00\x01KELVO", 10));
    home.write("code.bin", image);
    return image;
}

// A till's replies on a serial line, where every update message awaits one:
// the reset code restarts the till in its loader, which reports version 0;
// the go code starts the new code, which reports 600; the sale-buffer query
// gets "no sale held"; anything else the one-byte acknowledgement 0x01.
void answerAsATill(testsupport::TillSimulator& till) {
    using testsupport::TillSimulator;
    till.onFrame = [&till](const TillSimulator::HostFrame& f) {
        const char type = f.payload.isEmpty() ? '\0' : f.payload[0];
        if (type == '!')
            till.queueFrame(f.deviceId, TillSimulator::infoPayload(0, 0, 0, 0, 1));
        else if (type == '@')
            till.queueFrame(f.deviceId, TillSimulator::infoPayload(600, 0, 0, 0, 1));
        else if (type == 'h')
            till.queueFrame(f.deviceId, QByteArray("h\x00", 2));
        else
            till.queueFrame(f.deviceId, QByteArray(1, '\x01'));
    };
}

// Till 7 on its line reports code version 600; then the operator asks for a
// code upgrade. Its messages from the reset code on, once the go code came.
QList<QByteArray> upgradeTill7(testsupport::TillSimulator& till, const std::function<QString()>& journal) {
    answerAsATill(till);
    till.queueFrame(7, testsupport::TillSimulator::infoPayload(600, 0, 0, 0, 1));
    if (!waitFor([] { return liveTill(7).data() && liveTill(7).codeVersion() == 600; })) {
        ADD_FAILURE() << "no version reported: " << journal().toStdString();
        return {};
    }
    liveTill(7).setUpdate(tillstore::ukCodeUpgrade, 1);
    // The upload's own messages (a reminder the minute jobs send may come
    // between them).
    auto fromReset = [&] {
        QList<QByteArray> out;
        for (const QByteArray& m : till.framePayloadsFor(7))
            if (m == testsupport::hex("21 00 00 A5 A5") || (!out.isEmpty() && (m.startsWith('#') || m.startsWith('@') ||
                                                                               m.startsWith(QByteArray("p\x5F", 2)))))
                out << m;
        return out;
    };
    if (!waitFor([&] { return !fromReset().isEmpty() && fromReset().last().startsWith('@'); }))
        ADD_FAILURE() << "no go code: " << journal().toStdString();
    return fromReset();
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
    EXPECT_FALSE(line.readExactly(1).isEmpty());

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
    // The Ethernet panel is painted shortly after the servers open.
    EXPECT_TRUE(waitFor([&] { return label("zlblEthernet") == "Ethernet - 0:0"; })) << label("zlblEthernet").toStdString();
    EXPECT_EQ(label("stxtTillsOnline"), "Till(s) online-0");
    EXPECT_EQ(label("stxtTransactions"), "0");
    EXPECT_EQ(label("stxtTransactionsPSec"), "0");
    EXPECT_EQ(window->findChild<QLabel*>("zlblCom1")->toolTip(), "Com 1");

    // A figure's label fills its panel, follows the panel's width, and a
    // longer text repaints the label alone: nothing is laid out again for it.
    {
        QLabel* figure = window->findChild<QLabel*>("stxtSales");
        QFrame* figurePanel = window->findChild<QFrame*>("zpnlSales");
        ASSERT_TRUE(figure && figurePanel);
        figurePanel->setFixedWidth(80);
        // The new width is laid out up to the window, a level at a time.
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        EXPECT_EQ(figure->geometry(), figurePanel->contentsRect().adjusted(1, 0, -1, 0));
        EXPECT_GT(figure->height(), 0);
        struct LayoutRequests : QObject {
            int seen = 0;
            QStringList at;
            bool eventFilter(QObject* o, QEvent* e) override {
                if (e->type() == QEvent::LayoutRequest) {
                    ++seen;
                    at << QString::fromLatin1(o->metaObject()->className()) + ":" + o->objectName();
                }
                return false;
            }
        } requests;
        qApp->installEventFilter(&requests);
        figure->setText("$1,234,567.89");
        figure->setText("$1");
        QApplication::processEvents();
        qApp->removeEventFilter(&requests);
        EXPECT_EQ(requests.seen, 0) << requests.at.join(", ").toStdString();
        EXPECT_EQ(figure->geometry(), figurePanel->contentsRect().adjusted(1, 0, -1, 0));

        // A burst of posted sales is shown once, just after it.
        for (int i = 0; i < 3; ++i) links::CountPostedSale(250);
        EXPECT_EQ(label("stxtTransactions"), "0");
        EXPECT_TRUE(waitFor([&] { return label("stxtTransactions") == "3"; })) << label("stxtTransactions").toStdString();
        links::SaleStats()->Reset();
        links::UpdateSaleStatsPanels();
        EXPECT_EQ(label("stxtTransactions"), "0");
    }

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
    // The Ethernet panel is painted a tenth of a second after it is asked for.
    EXPECT_TRUE(waitFor([&] { return label("zlblEthernet").startsWith("Ethernet - 1:"); }))
        << label("zlblEthernet").toStdString();
    ASSERT_TRUE(waitFor([&] { return sim.records().size() == 2; }));
    ASSERT_TRUE(waitFor([&] { return label("zlblEthernet") == "Ethernet - 1:0"; })) << label("zlblEthernet").toStdString();

    // Every message of a till counts in the traffic window, which the
    // "Till Traffic" command opens.
    sim.message(7, 1, testsupport::hex("0A"));
    ASSERT_TRUE(waitFor([&] {
        const auto e = links::Traffic()->Entries();
        return !e.empty() && e[0].TillID == 7 && e[0].Messages == 1;
    }));
    QAction* trafficItem = shell::MainUi()->item("TillTraffic1");
    ASSERT_NE(trafficItem, nullptr);
    ASSERT_TRUE(services::IsDialogRegistered(services::DialogId::TillTraffic));
    services::OpenDialog(services::DialogId::TillTraffic, window.get());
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

// A code upgrade on a direct line: the till confirms the reset code, and the
// upload that starts sends the code of a till at version 600 in numbered
// blocks of 200 bytes, then the go code naming the last block.
TEST_F(ProgramCommunications, ACodeUpgradeOnADirectLineSendsBlocksOfTwoHundred) {
    configure([](tillstore::SystemSettingsStruct& s) { directLine(s.portSlot(1)); });
    const QByteArray image = writeCodeImage(home);
    editStoredTill(7, [&](const tillstore::TillStruct& t) {
        t.setName(QStringLiteral("Till 7"));
        t.setDeviceTypeByte(1);
        t.setAreaNumber(1);
        t.setDate(QDate::currentDate());  // its clock set today already
        t.setCodeFile(home.file("code.bin"));
    });
    testsupport::TillSimulator till(line);
    till.setDevices({7});
    start();

    const QList<QByteArray> upload = upgradeTill7(till, [this] { return journal(); });
    ASSERT_EQ(upload.size(), 8);
    EXPECT_EQ(upload[1], testsupport::hex("70 5F 01"));
    for (int b = 0; b < 5; ++b)
        EXPECT_EQ(upload[2 + b], QByteArray("#") + char(b) + '\0' + image.mid(200 * b, 200)) << b;
    EXPECT_EQ(upload[7], testsupport::hex("40 04 00 A5 A5"));
    // The go code's confirmation completes the upgrade.
    ASSERT_TRUE(waitFor([&] { return journal().contains("Code upgrade to Till 7(#7)"); }))
        << journal().toStdString();
    EXPECT_EQ(liveTill(7).update(tillstore::ukCodeUpgrade), 0);
    EXPECT_TRUE(till.violations().isEmpty()) << till.violations().join('\n').toStdString();
}

// At 23:50:30 on 31 December the day's time message to a till behind an
// interface whose ECM record carries +15 minutes reads 00:05:30 on 1 January
// of the next year.
TEST_F(ProgramCommunications, TheDaysTimeMessageCarriesTheLinesOffsetIntoTheNextYear) {
    testsupport::InterfaceSimulator sim(testsupport::nextLoopbackAddress());
    configure([](tillstore::SystemSettingsStruct& s) { s.setEthernetTills(1); });
    {
        auto stores = tillstore::RecordStores::Create();
        tillstore::Record<tillstore::ECMStruct> ecm;
        ecm.SetDefaults();
        ecm.setEcmId(1);
        const quint32 ip = sim.localAddress().toIPv4Address();
        const uint8_t octets[] = {uint8_t(ip >> 24), uint8_t(ip >> 16), uint8_t(ip >> 8), uint8_t(ip)};
        ecm.bytes().copyIn(tillstore::ECMStruct::StaticIP, octets, 4);
        ecm.setTimeOffset(15);
        ASSERT_TRUE(stores->store(tillstore::StoreKind::ECM).AddRecord(ecm.data(), ecm.data(), true));
        ASSERT_TRUE(stores->store(tillstore::StoreKind::ECM).SaveFile());
    }
    editStoredTill(7, [](const tillstore::TillStruct& t) {
        t.setName(QStringLiteral("Till 7"));
        t.setDeviceTypeByte(1);
        t.setDate(QDate(2026, 12, 30));
    });
    testsupport::FixedClock clock(QDateTime(QDate(2026, 12, 31), QTime(23, 50, 30)));
    platform::ScopedClock scoped(&clock);
    start();
    links::TWTCPIPServer* server = links::Ethernet().InterfaceServer();
    ASSERT_TRUE(server && server->listening());
    sim.connectTo(address, server->serverPort());
    ASSERT_TRUE(waitFor([&] { return sim.connected(); }));
    sim.deviceUp(7, 1);
    auto timeMessage = [&] {
        for (const auto& r : sim.records())
            if (r.kind == 9 && r.tillId == 7 && r.message.startsWith(QByteArray("p\x06", 2))) return r.message;
        return QByteArray();
    };
    ASSERT_TRUE(waitFor([&] { return !timeMessage().isEmpty(); })) << journal().toStdString();
    EXPECT_EQ(timeMessage(), testsupport::hex("70 06 05 00 01 01 7F 1E"));
    EXPECT_TRUE(journal().contains("Time synchronisation, Till 7(#7)"));
    EXPECT_EQ(liveTill(7).date(), QDate(2026, 12, 31)) << "the program's own date, unshifted";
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
        platform::SettingsStore::user().writeString(services::RegSectionKey(services::regsection::CommSettings), "3",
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
        // Its clock set today by the program's clock: no day's time message.
        t.setDate(clock.now().date());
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
        if (!waitFor([&] { return modem.dialled().size() == 1; }) ||
            !waitFor([&] { return port->GetOpen() && port->TapiDevice && port->TapiDevice->Connected(); })) {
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
    ASSERT_TRUE(waitFor([&] { return port->HangupTimer && port->HangupTimer->interval() == 60000; }));
    EXPECT_TRUE(port->HangupTimer->isActive());
    EXPECT_EQ(modem.hangups(), 0);
}

// With sales intake on, a till that comes online may still hold a sale, so
// its line is kept up past the idle time until the till, asked by the
// second minute's reminder, reports its sale buffer empty; then the idle
// line is dropped. The hang-up intervals run at a twentieth.
TEST_F(ProgramDialOut, AnIdleLineIsHungUpOnceItsTillHasNoSaleLeft) {
    platform::SettingsStore::machine().writeDouble(services::RegSectionKey(services::regsection::SystemSettings),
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
    ASSERT_TRUE(waitFor([&] { return reminderCounter(7) == 1 && port->HangupTimer && port->HangupTimer->interval() == 3000; }))
        << journal().toStdString();
    // Idle time over, twice: the line stays up while the till may hold a sale.
    int idleEnds = 0;
    const QMetaObject::Connection counting =
        QObject::connect(port->HangupTimer, &QTimer::timeout, [&] { ++idleEnds; });
    ASSERT_TRUE(waitFor([&] { return idleEnds >= 2; }, testsupport::WaitLimitAfter(2 * 3000)));
    QObject::disconnect(counting);
    EXPECT_EQ(modem.hangups(), 0);
    EXPECT_TRUE(port->GetOpen());

    // The minute jobs: the first advances the counter, the second asks the till.
    clock.skip(60000);
    ASSERT_TRUE(waitFor([&] { return reminderCounter(7) == 2; })) << reminderCounter(7);
    clock.skip(60000);
    ASSERT_TRUE(waitFor([&] { return modem.remote().framePayloadsFor(7).contains("h"); })) << journal().toStdString();
    ASSERT_TRUE(waitFor([&] { return reminderCounter(7) == 0; })) << journal().toStdString();

    ASSERT_TRUE(waitFor([&] { return modem.hangups() == 1; })) << journal().toStdString();
    ASSERT_TRUE(waitFor([&] { return !port->GetOpen(); }));
    const QString text = journal();
    for (const char* line : {"Found available remote port3", "Selected tapi device - Office modem on port3",
                             "Dialling 555-1234", "Connected at 28800", "Sending DSale Exists, To 7",
                             "Cleared sale buffer, Till 7", "Connection terminated"})
        EXPECT_TRUE(text.contains(line)) << line << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("Unexpected modem hangup"));
    EXPECT_TRUE(modem.violations().isEmpty()) << modem.violations().join('\n').toStdString();
    EXPECT_FALSE(modem.inCall());
}

// A prompt update on the modem line, whose slot carries messages of at most
// 100 bytes: 94 prompt records make 90 entries (the character entry, and
// every text but prompts 85 and 90), sent five to a message of 86 bytes:
// 18 messages, then 'J'.
TEST_F(ProgramDialOut, APromptUpdateOnTheModemLineSendsFivePromptsToAMessage) {
    QByteArray prompts;
    for (int n = 0; n < 94; ++n) {
        const QByteArray text = n == 0 ? "$A" : n == 1 ? "." : n == 2 ? "x" : "Prompt " + QByteArray::number(n);
        prompts += text + QByteArray(16 - text.size(), '\0');
    }
    home.write(tillstore::BaseName() + ".int", prompts);
    editStoredTill(7, [](const tillstore::TillStruct& t) {
        t.setAreaNumber(1);
        t.setUpdate(tillstore::ukTillPrompts, 1);
    });
    links::TBKelvoNet2* port = startAndConnect();
    ASSERT_NE(port, nullptr);
    answerAsATill(modem.remote());
    modem.remote().queueFrame(7, testsupport::TillSimulator::infoPayload(600, 0, 0, 0, 1));
    auto update = [&] {
        QList<QByteArray> out;
        for (const QByteArray& m : modem.remote().framePayloadsFor(7))
            if (m.startsWith('w') || m == "J") out << m;
        return out;
    };
    ASSERT_TRUE(waitFor([&] { return update().contains("J"); })) << journal().toStdString();
    const QList<QByteArray> got = update();
    ASSERT_EQ(got.size(), 19);
    EXPECT_EQ(got.last(), "J");
    auto entry = [](int number, const QByteArray& text) { return char(number) + text.leftJustified(16, ' '); };
    EXPECT_EQ(got[0], "w" + entry(0, "$.xA") + entry(1, "Prompt 3") + entry(2, "Prompt 4") + entry(3, "Prompt 5") +
                          entry(4, "Prompt 6"));
    QList<int> numbers, expected;
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(got[i].size(), 86) << i;
        for (qsizetype at = 1; at < got[i].size(); at += 17) numbers << uint8_t(got[i][at]);
    }
    for (int n = 0; n <= 91; ++n)
        if (n != 83 && n != 88) expected << n;  // prompts 85 and 90
    EXPECT_EQ(numbers, expected);
    EXPECT_TRUE(modem.violations().isEmpty()) << modem.violations().join('\n').toStdString();
}

// The same code upgrade as on a direct line, on the modem line: ten blocks
// of 100 bytes.
TEST_F(ProgramDialOut, ACodeUpgradeOnTheModemLineSendsBlocksOfOneHundred) {
    const QByteArray image = writeCodeImage(home);
    editStoredTill(7, [&](const tillstore::TillStruct& t) {
        t.setAreaNumber(1);
        t.setCodeFile(home.file("code.bin"));
    });
    ASSERT_NE(startAndConnect(), nullptr);
    const QList<QByteArray> upload = upgradeTill7(modem.remote(), [this] { return journal(); });
    ASSERT_EQ(upload.size(), 13);
    EXPECT_EQ(upload[1], testsupport::hex("70 5F 01"));
    for (int b = 0; b < 10; ++b)
        EXPECT_EQ(upload[2 + b], QByteArray("#") + char(b) + '\0' + image.mid(100 * b, 100)) << b;
    EXPECT_EQ(upload[12], testsupport::hex("40 09 00 A5 A5"));
}
