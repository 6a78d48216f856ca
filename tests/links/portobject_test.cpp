/*
 * Drives a TBKelvoNet2 slot directly, with the callbacks in portServices() replaced by lambdas and
 * the modem by a fake that records what it is told. Most tests need no device and watch the slot
 * through its public fields, the queue layer in Net and the hangup timer. The last one opens a
 * pseudo-terminal and lets a simulated till send a real frame. Much of the behaviour turns on
 * whether Net exists yet, so the order of SetComPort, CreateNet and the other calls matters.
 * portServices() is global, so the fixture empties it before and after each test.
 */
#include <gtest/gtest.h>
#include <QTimer>
#include "links/fcom.h"
#include "platform/activity.h"
#include "platform/serialport.h"
#include "tests/support/pty.h"
#include "tests/support/tillsim.h"
#include "tests/support/waitfor.h"

using namespace links;
using testsupport::waitFor;

namespace {

// Records dialled numbers and cancelled calls, and reports Connected or Idle from a flag the test
// sets. The remaining overrides only satisfy the interface.
class FakeTapi : public TTapiDevice {
public:
    bool connected = false;
    int cancels = 0;
    QString dialled;
    // Points at a bool owned by the test, because the device itself can't be asked once the slot
    // has deleted it. Left null, the destructor reports nothing.
    bool* freed = nullptr;
    ~FakeTapi() override {
        if (freed) *freed = true;
    }
    TapiState State() const override { return connected ? TapiState::Connected : TapiState::Idle; }
    void Dial(const QString& n) override { dialled = n; }
    void AutoAnswer() override {}
    void CancelCall() override { ++cancels; }
    void SetComPort(platform::SerialPort*) override {}
    void SetSelectedDevice(const QString&) override {}
    QString SelectedDevice() const override { return {}; }
    int GetComNumber() const override { return 0; }
    uint32_t GetBPSRate() const override { return 0; }
    int32_t FailureCode() const override { return 0; }
    bool CancelledFromHere() const override { return false; }
};

class PortObject : public ::testing::Test {
protected:
    QList<int> panels;
    bool intake = false;
    // The lambdas capture this, so TearDown must drop them before the fixture dies. Taking the
    // pending activity lines here lets a test compare the whole list without lines left over from
    // an earlier one.
    void SetUp() override {
        portServices() = {};
        portServices().showPortStatus = [this](int slot) { panels.append(slot); };
        portServices().salesIntakeOn = [this] { return intake; };
        platform::takeUnsunkActivity();
    }
    void TearDown() override { portServices() = {}; }
};

// Builds a frame for till 0x1234 with a three-byte payload. The type is the first payload byte, at
// offset 3 of the frame, and fifth the last, at offset 5, so frame('F', 'S') has an 'S' that is
// not the type.
QByteArray frame(char type, char fifth = 'x') {
    QByteArray f = testsupport::TillSimulator::encodeTillFrame(0x1234, QByteArray(1, type) + 'y' + fifth);
    return f;
}

} // namespace

TEST_F(PortObject, EthernetDequeueWithoutEndpointOnlyRefreshesThePanel) {
    TBKelvoNet2 slot;
    slot.Tag = 11;
    slot.PortKind = TBKelvoNet2::EthernetKind;
    int dequeued = 0, cleared = 0;
    portServices().dequeueEthernetTill = [&](uint16_t, const tillstore::SRMStruct*, int) { ++dequeued; };
    portServices().clearAllEthernetQueues = [&] { ++cleared; };
    slot.DeviceDeQueue(5, nullptr);
    EXPECT_EQ(dequeued, 0);
    const tillstore::SRMStruct endpoint{5, 12, 1, {QStringLiteral("127.0.0.2"), 0}};
    slot.DeviceDeQueue(5, &endpoint);
    EXPECT_EQ(dequeued, 1);
    slot.DeQueueAll();
    EXPECT_EQ(cleared, 1);
    // Three calls give three refreshes: the dequeue with a null endpoint counts too, although it
    // never reached the Ethernet callback.
    EXPECT_EQ(panels, (QList<int>{11, 11, 11}));
    EXPECT_EQ(slot.GetMessageCount(), 0);
    EXPECT_EQ(slot.GetComPort(), 0);
    EXPECT_EQ(slot.GetApdComPort(), nullptr);
}

TEST_F(PortObject, SettingsBeforeTheQueueLayerExistsHaveNoEffect) {
    TBKelvoNet2 slot;
    slot.Tag = 3;
    // Without Net the setters drop their values and do not save them for later. The Net that
    // SetComPort creates therefore starts with 300 and 2, not with 77 and 4.
    slot.SetMessagePollRate(77);
    slot.SetAttempts(4);
    slot.SetOnDeviceUp([](TKelvoNet2*, uint16_t) {});
    EXPECT_EQ(slot.Net, nullptr);
    slot.SetComPort(2);
    ASSERT_TRUE(slot.Net);
    EXPECT_EQ(slot.Net->Tag, 3);
    EXPECT_EQ(slot.Net->MessagePollRate(), 300);
    EXPECT_EQ(slot.Net->Attempts(), 2);
    EXPECT_FALSE(slot.Net->OnDeviceUp);
    EXPECT_EQ(slot.GetComPort(), 2);
    slot.SetAttempts(4);
    EXPECT_EQ(slot.Net->Attempts(), 4);
    // The 9 given here is the one DeviceTagDeQueue names below, so the single waiting message goes
    // and the count returns to 0.
    slot.Net->SendRx(1, 0, 0, 9, 0, QByteArray("Q"));
    EXPECT_EQ(slot.GetMessageCount(), 1);
    slot.DeviceTagDeQueue(9, 0, nullptr);
    EXPECT_EQ(slot.GetMessageCount(), 0);
}

TEST_F(PortObject, ClosingAModemSlotKeepsAnUnconnectedDevice) {
    TBKelvoNet2 slot;
    slot.CreateNet();
    bool freed = false;
    auto* tapi = new FakeTapi;
    tapi->freed = &freed;
    slot.TapiDevice = tapi;
    // Switched off first, so that the check below can tell that SetOpen(false) turned it on again.
    slot.GetApdComPort()->setTapiMode(false);
    slot.SetOpen(false);
    EXPECT_EQ(slot.TapiDevice, tapi);
    EXPECT_FALSE(freed);
    EXPECT_TRUE(slot.GetApdComPort()->tapiMode());
    tapi->connected = true;
    // With a connected device the same call deletes it and clears the pointer. From here on tapi
    // dangles, and only the freed flag may be read.
    slot.SetOpen(false);
    EXPECT_EQ(slot.TapiDevice, nullptr);
    EXPECT_TRUE(freed);
}

TEST_F(PortObject, DialPostsTheNumberAndLeavesTheHangupTimerOff) {
    TBKelvoNet2 slot;
    auto* tapi = new FakeTapi;
    slot.TapiDevice = tapi;
    slot.Dial("5551234");
    EXPECT_TRUE(tapi->dialled.isEmpty()) << "nothing without a queue layer";
    slot.CreateNet();
    slot.Dial("5551234");
    EXPECT_EQ(tapi->dialled, QStringLiteral("5551234"));
    // The list holds exactly one line, which also shows that the earlier Dial without Net logged
    // nothing.
    EXPECT_EQ(platform::takeUnsunkActivity(), QStringList{QStringLiteral("Dialling 5551234")});
    ASSERT_TRUE(slot.HangupTimer);
    EXPECT_FALSE(slot.HangupTimer->isActive());
    EXPECT_EQ(slot.HangupTimer->interval(), 90000);
    slot.StartHangupTimer(30000);   // an existing timer keeps its interval
    EXPECT_TRUE(slot.HangupTimer->isActive());
    EXPECT_EQ(slot.HangupTimer->interval(), 90000);
}

TEST_F(PortObject, NewHangupTimerTakesTheLongerInterval) {
    // A new timer gets the larger of the asked interval and 60000: 30000 is raised to 60000, while
    // 90000 stays.
    struct { uint32_t asked; int interval; } cases[] = {{0, 60000}, {30000, 60000}, {90000, 90000}};
    for (auto c : cases) {
        TBKelvoNet2 slot;
        slot.StartHangupTimer(c.asked);
        ASSERT_TRUE(slot.HangupTimer);
        EXPECT_EQ(slot.HangupTimer->interval(), c.interval) << c.asked;
        EXPECT_TRUE(slot.HangupTimer->isActive());
    }
}

TEST_F(PortObject, TrafficRearmsTheHangupTimer) {
    TBKelvoNet2 slot;
    slot.CreateNet();
    int forwarded = 0;
    slot.OnMessage = [&](TKelvoNet2*, const QByteArray&) { ++forwarded; };
    slot.NetMessage(slot.Net, frame('S'));   // no timer yet: nothing to re-arm
    slot.StartHangupTimer(0);
    // Sales intake off: a sale frame (type at offset 3) leaves the timer alone,
    // a frame with 'S' further in does not count as a sale.
    slot.HangupTimer->stop();
    // Each step stops the timer first, so isActive() afterwards tells whether that one frame
    // started it again.
    slot.NetMessage(slot.Net, frame('S'));
    EXPECT_FALSE(slot.HangupTimer->isActive());
    slot.NetMessage(slot.Net, frame('F', 'S'));
    EXPECT_TRUE(slot.HangupTimer->isActive());
    // Sales intake on: every frame and confirmation re-arms it.
    intake = true;
    slot.HangupTimer->stop();
    slot.NetMessage(slot.Net, frame('S'));
    EXPECT_TRUE(slot.HangupTimer->isActive());
    slot.HangupTimer->stop();
    // Re-arming applies HangupInterval even to an existing timer, whereas StartHangupTimer leaves
    // the interval of such a timer alone.
    slot.HangupInterval = 1234;
    int oks = 0;
    slot.OnSendOK = [&](TKelvoNet2*, uint32_t, uint32_t, uint32_t, uint16_t, uint32_t, uint32_t) { ++oks; };
    slot.NetSendOK(slot.Net, 1, 2, 3, 4, 5, 6);
    EXPECT_TRUE(slot.HangupTimer->isActive());
    EXPECT_EQ(slot.HangupTimer->interval(), 1234);
    EXPECT_EQ(oks, 1);
    // All four frames were passed on, including the sale that left the timer stopped: forwarding
    // does not depend on re-arming.
    EXPECT_EQ(forwarded, 4);
}

TEST_F(PortObject, HangupUnlessSalesAreStillComingIn) {
    TBKelvoNet2 slot;
    slot.Tag = 2;
    auto* tapi = new FakeTapi;
    slot.TapiDevice = tapi;
    slot.DialRecord = 7;
    slot.DialParam = 3;
    bool unsent = true;
    portServices().ethernetSlot = [] { return 11; };
    // The visitor receives a slot number, a till ID and the modem device. Here slot and device are
    // those of the slot under test, so till 100 counts as its own.
    portServices().forEachOnlineTill = [&](const auto& visit) { visit(2, 100, tapi); };
    portServices().tillHasUnsentSales = [&](uint16_t id) { return id == 100 && unsent; };

    intake = true;
    EXPECT_TRUE(slot.TillsStillOnline());
    slot.HangupTimerTimer();
    EXPECT_EQ(tapi->cancels, 0);
    EXPECT_EQ(slot.DialRecord, 7u);

    unsent = false;
    // The till is still online and intake still on; only the unsent sales are gone. That is enough
    // to cancel the call, clear the dial record and parameter, and set the interval to 5000.
    slot.HangupTimerTimer();
    EXPECT_EQ(tapi->cancels, 1);
    EXPECT_EQ(slot.DialRecord, 0u);
    EXPECT_EQ(slot.DialParam, 0);
    EXPECT_EQ(slot.HangupInterval, 5000u);

    // Tills on the Ethernet slot or behind another modem do not hold the line.
    unsent = true;
    FakeTapi other;
    portServices().forEachOnlineTill = [&](const auto& visit) {
        visit(11, 100, tapi);
        visit(3, 100, &other);
    };
    EXPECT_FALSE(slot.TillsStillOnline());
}

TEST_F(PortObject, PendingRamStartsZeroed) {
    // Declared without braces on purpose of the check: the zeros have to come from the type
    // itself, not from value initialisation here.
    PendingRAM p;
    EXPECT_EQ(p.Value1, 0u);
    EXPECT_EQ(p.Value2, 0u);
    EXPECT_EQ(p.Flag, 0);
    EXPECT_EQ(p.Count, 0);
}

TEST_F(PortObject, OpensItsLineAndForwardsFrames) {
    testsupport::PtyPair pty;
    testsupport::TillSimulator sim(pty);
    // Each com port number now leads to the pseudo-terminal. The lambda refers to the local pty,
    // so the map is reset at the end, after the inner block has destroyed the slot that uses it.
    platform::SerialPort::setComDeviceMap([&](int) { return pty.slaveName(); });
    {
        TBKelvoNet2 slot;
        slot.Tag = 4;
        QList<QByteArray> got;
        slot.OnMessage = [&](TKelvoNet2* sender, const QByteArray& f) {
            EXPECT_EQ(sender->Tag, 4);
            got.append(f);
        };
        slot.SetOpen(true);
        EXPECT_TRUE(slot.GetOpen());
        sim.queueFrame(0x1234, QByteArray("\x0A", 1));
        EXPECT_TRUE(waitFor([&] { return got.size() == 1; }));
    }
    platform::SerialPort::setComDeviceMap(nullptr);
}
