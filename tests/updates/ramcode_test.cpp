// The code upload: its messages for each line and code version, its
// failures, and the worker the confirmed reset-code starts.
#include <gtest/gtest.h>

#include "platform/activity.h"
#include "tests/support/fixedclock.h"
#include "tests/support/waitfor.h"
#include "tests/updates/senderfixture.h"
#include "tillstore/activetills.h"
#include "tillstore/liststruct.h"
#include "dispatch/families.h"
#include "dispatch/sendresults.h"
#include "updates/processtillupdates.h"
#include "updates/ramcode.h"
#include "updates/updateengine.h"

using namespace updates;
using senderfixture::hex;
using senderfixture::SenderTest;

namespace {

// The code file is 1000 bytes long, which gives whole blocks at both sizes: five of 200 on a
// direct line and ten of 100 on a modem line.
class RamCodeTest : public SenderTest {
protected:
    RamCodeTest() {
        // A code image of 1000 bytes with its version tag.
        QByteArray image(1000, '\x55');
        // Ten bytes replace ten, so the tag does not change the length of the image or the number
        // of blocks.
        image.replace(100, 10, QByteArray("6.00\x01KELVO", 10));
        home.write("code.bin", image);
        // Slot 0 needs a port object, as an upload to a slot without one fails.
        lines_.serial(0, 1);
        till.setTillId(7);
        till.setDeviceTypeByte(1);
        till.setCodeVersion(600);
        till.setCodeFile(home.file("code.bin"));
        // Discards activity lines left from before, so that a test finds only those its own upload
        // wrote.
        platform::takeUnsunkActivity();
    }
    tillstore::Record<tillstore::TillStruct> till;

    // The till in the store and online on slot 0 while it lives.
    struct OnlineTill {
        // The former lists are remembered before the new one is installed. The destructor puts
        // them back before its members are destroyed, so the global does not outlive the list it
        // points to.
        explicit OnlineTill(const tillstore::Record<tillstore::TillStruct>& t)
            : tills(tillstore::RecordStores::instance()->tills()),
              online(tillstore::TActiveTills::OnlineList, tillstore::TActiveTills::Setup{&tills}),
              previousOnline(tillstore::OnlineTills()), previousSeen(tillstore::SeenTills()) {
            tills.AddRecord(t.data(), t.data(), true);
            tillstore::InstallActiveTills(&online, previousSeen);
            tillstore::SRMStruct e;
            online.TillOnline(e, t.tillId(), 0, false, 0, QString());
        }
        ~OnlineTill() { tillstore::InstallActiveTills(previousOnline, previousSeen); }
        tillstore::ListStruct& tills;
        tillstore::TActiveTills online;
        tillstore::TActiveTills* previousOnline;
        tillstore::TActiveTills* previousSeen;
    };
};

TEST_F(RamCodeTest, DirectLineSendsFiveNumberedBlocks) {
    ASSERT_TRUE(UploadRAMCode(nullptr, 0, till, &endpoint));
    const QList<QByteArray> p = payloads();
    ASSERT_EQ(p.size(), 7);
    EXPECT_EQ(p[0], hex("70 5F 01"));
    for (int b = 0; b < 5; ++b) {
        // 203 bytes are a header of three, the mark and the block number in two bytes, followed by
        // 200 bytes of code.
        EXPECT_EQ(p[1 + b].size(), 203);
        EXPECT_EQ(p[1 + b].left(3), QByteArray("#") + char(b) + '\0');
    }
    // The second byte of the go-code is the number of the last block: five blocks from 0 make 04
    // here, and the ten blocks of a modem line make 09.
    EXPECT_EQ(p[6], hex("40 04 00 A5 A5"));
    EXPECT_EQ(tag1s(), (QList<int>{1, 2, 3, 4, 5, 6, 0}));
    for (const auto& m : queue.messages) {
        EXPECT_EQ(m.kind, 1);
        EXPECT_EQ(m.priority, 1);
    }
}

TEST_F(RamCodeTest, ModemLineSendsBlocksOfOneHundred) {
    // Turns slot 0's line into one with blocks of 100, so 1000 bytes need ten blocks and twelve
    // messages with the opening and the go-code.
    serialLine(2, 100);
    ASSERT_TRUE(UploadRAMCode(nullptr, 0, till, &endpoint));
    const QList<QByteArray> p = payloads();
    ASSERT_EQ(p.size(), 12);
    for (int b = 0; b < 10; ++b) EXPECT_EQ(p[1 + b].size(), 103) << b;
    EXPECT_EQ(p[11], hex("40 09 00 A5 A5"));
}

TEST_F(RamCodeTest, OldCodeGetsUnnumberedBlocks) {
    till.setCodeVersion(585);
    ASSERT_TRUE(UploadRAMCode(nullptr, 0, till, &endpoint));
    const QList<QByteArray> p = payloads();
    // The old format has no opening message and a header of one byte, so there are five blocks of
    // 201 bytes and the go-code, whose block number stays 0.
    ASSERT_EQ(p.size(), 6);
    EXPECT_EQ(p[0].size(), 201);
    // The cast matters where char is signed: 0xA3 would then compare as a negative number.
    EXPECT_EQ(uint8_t(p[0][0]), 0xA3);
    EXPECT_EQ(p[5], hex("40 00 00 A5 A5"));
}

TEST_F(RamCodeTest, FailuresSendNoGoCode) {
    till.setDeviceTypeByte(12);  // needs a family image
    EXPECT_FALSE(UploadRAMCode(nullptr, 0, till, &endpoint));
    // The image is checked before anything is sent, so the till receives no opening message for a
    // file it cannot use.
    EXPECT_TRUE(queue.messages.empty());
    EXPECT_TRUE(platform::takeUnsunkActivity().contains(QStringLiteral("Code file error, invalid file format")));

    till.setDeviceTypeByte(1);
    {
        // The queue refuses from the third message on, so the opening and the first block get
        // through. The upload stops there and sends no go-code, which would start incomplete code.
        senderfixture::RefuseFrom refuse(3);
        EXPECT_FALSE(UploadRAMCode(nullptr, 0, till, &endpoint));
        EXPECT_EQ(refuse.payloads.size(), 2);
    }
    // Puts the fixture's own queue back after the refusing one.
    tillstore::InstallTillMessageQueue(&queue);

    EXPECT_FALSE(SendRAMCodeFile(nullptr, 1, 0, 7, 1, 600, home.file("missing.bin"), &endpoint));
    EXPECT_TRUE(platform::takeUnsunkActivity().contains(
        QStringLiteral("Unable to open RAM file %1").arg(home.file("missing.bin"))));

    lines_.clear();  // the slot has no port object
    EXPECT_FALSE(UploadRAMCode(nullptr, 0, till, &endpoint));
}

TEST_F(RamCodeTest, SendResultOfTheResetCodeStartsTheUploadWorker) {
    OnlineTill online(till);
    RegisterUpdateEngine();

    // Only the confirmation of the reset-code (count 10000) of an online
    // till starts the upload.
    dispatch::TillMessageSent(0, 1, 0, 1, 7, 5, 5, 0, QString());
    tillstore::ListStruct& tills = tillstore::RecordStores::instance()->tills();
    tillstore::Record<tillstore::TillStruct> offline;
    offline.bytes().copyIn(0, till.data(), tillstore::TillStruct::Size);
    offline.setTillId(8);
    tills.AddRecord(offline.data(), offline.data(), true);
    // Till 8 has the right count and a stored record but is not in the online list.
    dispatch::TillMessageSent(0, 10000, 0, 1, 8, 5, 5, 0, QString());
    EXPECT_EQ(TRAMCode_Thread::Running(), 0);
    EXPECT_TRUE(payloads().isEmpty());
    dispatch::TillMessageSent(0, 10000, 0, 1, 7, 5, 5, 0, QString());
    // The worker sends from its own thread, so the messages are read only after the number of
    // running workers is back at 0.
    EXPECT_TRUE(testsupport::waitFor([] { return TRAMCode_Thread::Running() == 0; }));
    dispatch::RegisterUpdateEngine(nullptr);
    const QList<QByteArray> p = payloads();
    // Seven messages are exactly one upload, so the two earlier confirmations added nothing.
    ASSERT_EQ(p.size(), 7);
    EXPECT_EQ(p[6], hex("40 04 00 A5 A5"));
}

// The dispatcher's upgrade step clears the reported version in the record
// before the reset-code goes out; the upload still sends in the format of
// the version the till had reported.
TEST_F(RamCodeTest, TheUpgradeStepsVersionDecidesTheUploadFormat) {
    auto& ss = tillstore::SystemSettings();
    ss.setUpdateOptions(0x1E);
    for (int g = 1; g <= 4; ++g) ss.setUpdateTime(g, -1);
    // Date and ticks are both fixed, so the dispatcher's decisions do not depend on when the test
    // runs. The clock is declared before the object that installs it and therefore outlives it.
    struct Clock : testsupport::FixedClock {
        using FixedClock::FixedClock;
        uint32_t ticks() const override { return 5000; }
    } clock(QDateTime(QDate(2026, 5, 4), QTime(10, 30)));
    platform::ScopedClock scoped(&clock);
    till.setDate(QDate(2026, 5, 4));  // synchronised today
    till.setAreaNumber(2);
    till.setUpdate(tillstore::ukCodeUpgrade, 1);
    TillUpdateDispatcher dispatcher;
    bool changed = false, proceed = false;
    EXPECT_TRUE(dispatcher.ProcessTillUpdates(endpoint, 0, till, changed, proceed));
    EXPECT_EQ(till.codeVersion(), 0);
    // Kept for its size too: the upload's messages are those that follow the dispatcher's own in
    // the same queue.
    const QList<QByteArray> step = payloads();
    ASSERT_FALSE(step.isEmpty());
    EXPECT_EQ(step.back(), hex("21 00 00 A5 A5"));

    // The till goes into the store only now, with its version already cleared to 0, so the upload
    // cannot learn the version 600 from the record.
    OnlineTill online(till);
    RegisterUpdateEngine();
    dispatch::TillMessageSent(0, 10000, 0, 1, 7, 5, 5, 0, QString());
    EXPECT_TRUE(testsupport::waitFor([] { return TRAMCode_Thread::Running() == 0; }));
    dispatch::RegisterUpdateEngine(nullptr);
    const QList<QByteArray> p = payloads().mid(step.size());
    // Seven messages with an opening and numbered blocks are the format of version 600. The old
    // format would give six, without the opening.
    ASSERT_EQ(p.size(), 7);
    EXPECT_EQ(p[0], hex("70 5F 01"));
    EXPECT_EQ(p[1].left(3), hex("23 00 00"));
    EXPECT_EQ(p[6], hex("40 04 00 A5 A5"));
}

} // namespace
