// The time offsets of the till lines: the ECM record of an interface
// address, the live till connections from it, and serial lines.
#include <gtest/gtest.h>

#include "links/ethernetlinks.h"
#include "tests/support/fixedclock.h"
#include "tests/updates/senderfixture.h"
#include "tillstore/devicerecords.h"
#include "updates/lineoffsets.h"

using namespace updates;
using senderfixture::hex;
using senderfixture::SenderTest;
using tillstore::Record;

namespace {

// A registered connection with no queues, as routing sees one.
struct Connection : links::EthernetConnection {
    Connection(tillstore::EthernetServerKind server, const QString& address) : EthernetConnection(server, address) {
        links::EthernetConnections().add(this);
    }
    ~Connection() override { links::EthernetConnections().remove(this); }
    links::TCPIPQueueBase* queue(int) override { return nullptr; }
    int queueSlots() const override { return 0; }
};

class LineOffsetTest : public SenderTest {
protected:
    LineOffsetTest() {
        lines_.ethernet(3);   // the TCP slot
        lines_.serial(0, 1);  // a serial line
        ecm(1, {127, 0, 0, 21}, 90);
        ecm(2, {127, 0, 0, 22}, -20);
        tcp.TillID = 7;
        tcp.Port = 3;
        tcp.Socket.Address = QStringLiteral("127.0.0.21");
    }
    void ecm(uint32_t id, std::array<uint8_t, 4> ip, int32_t minutes) {
        Record<tillstore::ECMStruct> e;
        e.SetDefaults();
        e.setEcmId(id);
        e.bytes().copyIn(tillstore::ECMStruct::StaticIP, ip.data(), 4);
        e.setTimeOffset(minutes);
        store(tillstore::StoreKind::ECM).AddRecord(e.data(), e.data(), true);
    }
    LinkLineTimeOffsets offsets;
    tillstore::SRMStruct tcp;
};

TEST_F(LineOffsetTest, ATillOnTheTcpSlotTakesTheOffsetOfItsInterfaceAddress) {
    EXPECT_EQ(offsets.OffsetMinutes(tcp), 0) << "no connection from the address";
    Connection live(tillstore::esInterface, QStringLiteral("127.0.0.21"));
    Connection superseded(tillstore::esInterface, QStringLiteral("127.0.0.21"));
    superseded.Tag = 1;
    Connection ecmLink(tillstore::esEcm, QStringLiteral("127.0.0.21"));
    Connection elsewhere(tillstore::esInterface, QStringLiteral("127.0.0.22"));
    EXPECT_EQ(offsets.OffsetMinutes(tcp), 90);
    tcp.Socket.Address = QStringLiteral("127.0.0.22");
    EXPECT_EQ(offsets.OffsetMinutes(tcp), -20);
    tcp.Socket.Address = QStringLiteral("127.0.0.23");
    EXPECT_EQ(offsets.OffsetMinutes(tcp), 0) << "no ECM record for the address";
}

TEST_F(LineOffsetTest, SerialLinesAndEmptySlotsAddNothing) {
    Connection live(tillstore::esInterface, QStringLiteral("127.0.0.21"));
    tcp.Port = 0;
    EXPECT_EQ(offsets.OffsetMinutes(tcp), 0);
    tcp.Port = 5;
    EXPECT_EQ(offsets.OffsetMinutes(tcp), 0);
}

// The time message of a till behind an interface whose ECM runs 90 minutes
// ahead, across midnight.
TEST_F(LineOffsetTest, TheTimeMessageCarriesTheOffset) {
    Connection live(tillstore::esThreaded, QStringLiteral("127.0.0.21"));
    InstallLineTimeOffsets(&offsets);
    testsupport::FixedClock clock(QDateTime(QDate(2023, 12, 31), QTime(23, 50, 7)));
    platform::ScopedClock scoped(&clock);
    EXPECT_TRUE(SendTimeSync(nullptr, 7, &tcp, 1));
    InstallLineTimeOffsets(nullptr);
    ASSERT_EQ(queue.messages.size(), 1u);
    EXPECT_EQ(queue.messages[0].payload, hex("70 06 14 01 01 01 7C 07"));
}

} // namespace
