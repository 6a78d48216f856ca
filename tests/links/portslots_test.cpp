/*
 * Runs OpenPortsAndServers and ClosePorts against settings written by the test and looks at the
 * resulting slot table. Configured ports fill the table from the front, and the Ethernet slot
 * takes the entry after them. Further tests run the opening again to see which objects survive,
 * and call the handlers installed on each Net to follow messages into the sink and till changes
 * into the active till lists. Settings, slots, sink and till lists are shared by the whole
 * process, so each test has to put them back.
 */
#include <gtest/gtest.h>
#include <vector>

#include "links/fcom.h"
#include "links/jkelvonet2.h"
#include "links/mainlinks.h"
#include "links/portslots.h"
#include "links/tillevents.h"
#include "platform/activity.h"
#include "platform/settings.h"
#include "services/registry.h"
#include "tillstore/activetills.h"
#include "tillstore/devicerecords.h"
#include "tillstore/systemsettings.h"
#include "tests/support/tempfolder.h"

using namespace links;

namespace {

struct Received {
    int port;
    uint16_t till;
    QByteArray message;
};

class RecordingSink : public TillEventSink {
public:
    std::vector<Received> messages;
    // Copies the bytes at m into a QByteArray, so a recorded message stays valid after the
    // caller's buffer has gone.
    void TillMessageReceived(int port, uint16_t till, const tillstore::EthernetSocket&, int length,
                             const uint8_t* m) override {
        messages.push_back({port, till, QByteArray(reinterpret_cast<const char*>(m), length)});
    }
    void TillSendFailed(int, uint32_t, uint32_t, uint32_t, uint16_t, uint8_t) override {}
    void TillMessageSent(int, uint32_t, uint32_t, uint32_t, uint16_t, uint32_t, uint32_t, uint8_t,
                         const QString&) override {}
    void SyncTillUpdateFlags(uint8_t*) override {}
};

// The port slots as OpenPortsAndServers fills them from the settings block,
// without a main window. Modem ports (type 2) get their slot but stay
// closed, so no device is needed.
class PortSlotFilling : public ::testing::Test {
protected:
    testsupport::TempProgramFolder home;
    RecordingSink sink;

    void SetUp() override {
        platform::SettingsStore::reset();
        platform::setActivitySink(nullptr);
        platform::takeUnsunkActivity();
        tillstore::SystemSettings().SetDefaults();
        InstallTillEventSink(&sink);
    }
    // Ports are closed while the sink is still installed. The sink is a member of the fixture, so
    // it must be uninstalled before the fixture is destroyed.
    void TearDown() override {
        ClosePorts();
        InstallTillEventSink(nullptr);
        tillstore::SystemSettings().SetDefaults();
        platform::takeUnsunkActivity();
    }
    static void setType(int comPort, uint8_t type) { tillstore::SystemSettings().portSlot(comPort).setPortType(type); }
    // Reduces the table to one number per entry: 0 for no object, -1 for the Ethernet slot,
    // otherwise the com port. A whole layout can then be compared at once.
    static std::vector<int> comPortsInSlots() {
        std::vector<int> ports;
        for (int i = 0; i < PortSlotTable::Count; ++i) {
            TBKelvoNet2* p = PortSlots().at(i);
            ports.push_back(!p ? 0 : p->PortKind == TBKelvoNet2::EthernetKind ? -1 : p->GetComPort());
        }
        return ports;
    }
};

} // namespace

TEST_F(PortSlotFilling, ConfiguredPortsTakeTheFirstSlotsAndTheEthernetSlotFollows) {
    struct Case {
        std::vector<std::pair<int, uint8_t>> records;  // com port, type
        std::vector<int> expected;                       // com port per slot, -1 Ethernet, 0 empty
    };
    const std::vector<Case> cases = {
        {{}, {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Unconfigured records between take no slot; types other than 1, 2
        // and 5 take none either.
        {{{1, 2}, {4, 2}, {8, 2}}, {1, 4, 8, -1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{{2, 4}, {3, 3}, {5, 2}}, {5, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Only the settings go back to their defaults. The slots of the previous case stay, so the
        // third case also shows four filled entries shrinking to two.
        tillstore::SystemSettings().SetDefaults();
        for (auto [port, type] : c.records) setType(port, type);
        OpenPortsAndServers();
        EXPECT_EQ(comPortsInSlots(), c.expected);
        const int ethernet = int(std::find(c.expected.begin(), c.expected.end(), -1) - c.expected.begin());
        // The Ethernet port number counts from 1, while table entries and Tag count from 0. With
        // ports 1, 4 and 8 the Ethernet slot is entry 3 and its number is 4.
        EXPECT_EQ(PortSlots().EthernetPortNumber(), ethernet + 1);
        for (int i = 0; i < ethernet; ++i) {
            EXPECT_FALSE(PortSlots().at(i)->GetOpen());
            EXPECT_EQ(PortSlots().at(i)->Tag, i);
            EXPECT_EQ(PortSlots().at(i)->Net->Tag, i);
        }
        EXPECT_FALSE(PortSlots().ServersClosing());
    }
}

TEST_F(PortSlotFilling, ASecondRunKeepsThePortObjectsAndTheirQueues) {
    setType(3, 2);
    setType(6, 2);
    OpenPortsAndServers();
    TBKelvoNet2* first = PortSlots().at(0);
    TKelvoNet2* net = first->Net;
    OpenPortsAndServers();
    // Comparing pointers shows that the objects were reused, not rebuilt with equal settings.
    // Whatever waits in the queues of Net hangs on that.
    EXPECT_EQ(PortSlots().at(0), first);
    EXPECT_EQ(PortSlots().at(0)->Net, net);
    EXPECT_EQ(comPortsInSlots(), (std::vector<int>{3, 6, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Fewer ports on the next run: the objects left over are freed.
    setType(6, 0);
    OpenPortsAndServers();
    EXPECT_EQ(comPortsInSlots(), (std::vector<int>{3, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Twelve configured ports would leave the Ethernet slot no entry: the
// twelfth gets no slot and says so.
TEST_F(PortSlotFilling, TwelveConfiguredPortsLeaveTheLastEntryToEthernet) {
    for (int port = 1; port <= 12; ++port) setType(port, 2);
    OpenPortsAndServers();
    // Ports 1 to 11 take entries 0 to 10, which leaves entry 11, number 12, for Ethernet.
    EXPECT_EQ(comPortsInSlots(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1}));
    EXPECT_EQ(PortSlots().EthernetPortNumber(), 12);
    EXPECT_TRUE(platform::takeUnsunkActivity().contains("Error: Unable to open port#12"));
}

TEST_F(PortSlotFilling, AModemPortTakesItsModemNameFromTheValueNamedByItsNumber) {
    setType(12, 2);
    const QString key = services::RegSectionKey(services::regsection::CommSettings);
    platform::SettingsStore& user = platform::SettingsStore::user();
    // The entries for "modem" and "1" are decoys. The port sits in slot 0 but has com port 12, so
    // only a lookup by com port finds the expected name.
    user.writeString(key, "modem", "not a number");
    user.writeString(key, "1", "Modem on 1");
    user.writeString(key, "12", "Modem on 12");
    OpenPortsAndServers();
    ASSERT_EQ(PortSlots().at(0)->GetComPort(), 12);
    EXPECT_EQ(PortSlots().at(0)->ModemName, "Modem on 12");

    // Without a value the name stays as it was.
    user.removeValue(key, "12");
    OpenPortsAndServers();
    EXPECT_EQ(PortSlots().at(0)->ModemName, "Modem on 12");
}

TEST_F(PortSlotFilling, PortMessagesCarryTheirPayloadAndOfflineRemovesOnlyThatPortsTills) {
    setType(1, 2);
    setType(2, 2);
    // The online list gets the seen list through its setup, so seen has to be created first. The
    // test owns both lists and deletes them itself.
    auto* seen = new tillstore::TActiveTills(tillstore::TActiveTills::SeenList);
    tillstore::TActiveTills::Setup setup;
    setup.seenTills = seen;
    auto* online = new tillstore::TActiveTills(tillstore::TActiveTills::OnlineList, setup);
    tillstore::InstallActiveTills(online, seen);
    OpenPortsAndServers();
    TKelvoNet2* port0 = PortSlots().at(0)->Net;
    TKelvoNet2* port1 = PortSlots().at(1)->Net;

    // A length byte of 0 stands for 256 payload bytes.
    QByteArray frame("\x00\x34\x12", 3);
    for (int i = 0; i < 256; ++i) frame.append(char(i));
    frame.append('\x00');
    port1->OnMessage(port1, frame);
    ASSERT_EQ(sink.messages.size(), 1u);
    // The port reported is the slot index 1, not the com port 2 configured for it.
    EXPECT_EQ(sink.messages[0].port, 1);
    EXPECT_EQ(sink.messages[0].till, 0x1234);
    EXPECT_EQ(sink.messages[0].message, frame.mid(3, 256));

    // Device up on both ports; till 0 is ignored.
    port0->OnDeviceUp(port0, 0);
    port0->OnDeviceUp(port0, 11);
    port1->OnDeviceUp(port1, 21);
    port1->OnDeviceUp(port1, 22);
    // Tills 11, 21 and 22 are online. Had till 0 been taken, the count would be 4.
    EXPECT_EQ(online->Count(), 3);
    port1->OnOffline(port1);
    tillstore::SRMStruct e;
    EXPECT_TRUE(online->FindTill(11, e));
    EXPECT_FALSE(online->FindTill(21, e));
    EXPECT_FALSE(online->FindTill(22, e));
    const QStringList lines = platform::takeUnsunkActivity();
    EXPECT_TRUE(lines.contains("Port Offline 1")) << lines.join('\n').toStdString();

    // A device down for a till that is not online changes nothing else.
    port0->OnDeviceDown(port0, 99);
    EXPECT_EQ(online->Count(), 1);
    port0->OnDeviceDown(port0, 11);
    EXPECT_EQ(online->Count(), 0);

    // The port handlers work on the installed lists, so the ports close before the lists are
    // uninstalled and deleted. TearDown calls ClosePorts once more, which therefore has to accept
    // ports already closed.
    ClosePorts();
    tillstore::InstallActiveTills(nullptr, nullptr);
    delete online;
    delete seen;
}
