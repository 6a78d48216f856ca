/*
 * Drives the handling of a till's start message, and the reset and sync of its update flags,
 * against till records made by the DispatchTest fixture. startMessage builds the raw bytes that
 * HandleTillStart reads; the sync and the plain reset are called directly. Outcomes are read in
 * two places: the till record, through a TillStruct handle, and the log lines collected by the
 * fixture. Tests that compare flags clear them first, so that a value seen afterwards comes from
 * the call under test.
 */
#include <gtest/gtest.h>

#include "dispatch/processstruct.h"
#include "dispatch/tillstart.h"
#include "tests/dispatch/fixture.h"

using namespace dispatch;
using namespace tillstore;

namespace {
// A start message: version, two further words, device type, build.
Process_Struct startMessage(uint16_t tillId, uint16_t version, uint16_t first, uint16_t second, uint8_t type,
                            uint16_t build) {
    // Words go low byte first: version 612 is 0x0264 and is sent as 0x64, 0x02. The byte after the
    // three words is a plain 0, which puts the device type at offset 8 and the build at 9 and 10.
    const QByteArray b = dispatchtest::bytes({'T', version & 0xFF, version >> 8, first & 0xFF, first >> 8,
                                              second & 0xFF, second >> 8, 0, type, build & 0xFF, build >> 8});
    return Process_Struct(tillId, reinterpret_cast<const uint8_t*>(b.constData()), int(b.size()), 0, 0, QString());
}
} // namespace

class TillStartTest : public dispatchtest::DispatchTest {};

TEST_F(TillStartTest, SyncTurnsUpdatesBeingSentBackIntoPendingOnes) {
    // The handle refers to the stored record: the sync below finds the till by its number alone,
    // and its changes are read back through t.
    const TillStruct t = addTill(7);
    t.ClearUpdateFlags();
    t.setUpdate(ukTax, 3);
    t.setUpdate(ukLevy, 1);
    t.setUpdate(ukCodeReset, 2);
    t.setUpdate(ukCodeUpgrade, 4);
    t.setUpdate(ukPLUs, 1);
    t.setUpdate(ukPLUReset, 2);
    SyncTillUpdateFlagsById(7);
    // Tax goes from 3 to 1 and the PLU reset from 2 to 1, while a code reset of 2 is dropped to 0
    // and a code upgrade of 4 is left alone. The levy was already 1 and is not logged; the count
    // in a logged line is the value before the change.
    EXPECT_EQ(t.update(ukTax), 1);
    EXPECT_EQ(t.update(ukLevy), 1);
    EXPECT_EQ(t.update(ukCodeReset), 0);
    EXPECT_EQ(t.update(ukCodeUpgrade), 4);
    EXPECT_EQ(t.update(ukPLUReset), 1);
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("Synch Update Flag 2 - Count 3, Till 7"),
                                    QStringLiteral("Synch Update Flag 21 - Count 2, Till 7")}));
}

TEST_F(TillStartTest, ResetMarksEverythingButCodeUpgradeAndResetForResending) {
    const TillStruct t = addTill(7);
    t.ClearUpdateFlags();
    // Already 1 before the reset, so the loop's expectation of 1 holds for this kind without the
    // reset marking it.
    t.setUpdate(ukCodeUpgrade, 1);
    t.setPending(TillStruct::PendingPLUs, 0, 12);
    t.setPending(TillStruct::PendingPLUs, 5, 13);
    // A kind outside the range checked by the loop; the reset clears it instead of marking it.
    t.setUpdate(23, 1);
    ResetTillFlags(t);
    for (int k = 0; k <= ukSalesReset; ++k)
        EXPECT_EQ(t.update(k), k == ukCodeReset ? 0 : 1) << "kind " << k;
    EXPECT_EQ(t.update(ukPLUReset), 1);
    EXPECT_EQ(t.update(23), 0);
    // The first pending PLU slot restarts at -1 and a later one at 0, whatever they held before
    // (12 and 13 here).
    EXPECT_EQ(t.pending(TillStruct::PendingPLUs, 0), -1);
    EXPECT_EQ(t.pending(TillStruct::PendingPLUs, 5), 0);
    EXPECT_EQ(lines(), QStringList{QStringLiteral("ResetTillFlags - all_f, Till 7")});
}

TEST_F(TillStartTest, ResetRestartsTheButtonUpdateAndSnoopButKeepsTheTillsSettings) {
    const TillStruct t = addTill(7);
    t.setKitchenMode(2);
    t.setMagStripe(1);
    t.setButtonUpdatePosition(40);
    t.setSnoop(1);
    ResetTillFlags(t);
    // The button position falls from 40 to 0 and snoop from 1 to 0. Kitchen mode and mag stripe
    // are given non-zero values above so that a reset which wiped the whole record would show.
    EXPECT_EQ(t.buttonUpdatePosition(), 0);
    EXPECT_EQ(t.snoop(), 0);
    EXPECT_EQ(t.kitchenMode(), 2);
    EXPECT_EQ(t.magStripe(), 1);
}

TEST_F(TillStartTest, AStartFromAnUnknownTillAddsItsRecord) {
    Process_Struct m = startMessage(2005, 612, 3, 4, 5, 10203);
    TillStartInfo info;
    const TillStruct t = HandleTillStart(2005, &m, info, false, true, 1);
    ASSERT_TRUE(t.data());
    EXPECT_EQ(t.tillId(), 2005);
    EXPECT_EQ(t.deviceType(), 6) << "tills 2000 to 2019 reporting type 5 are of type 6";
    EXPECT_EQ(t.codeVersion(), 612);
    EXPECT_EQ(t.build(), 10203);
    EXPECT_EQ(t.firstFurtherVersion(), 3);
    EXPECT_EQ(t.secondFurtherVersion(), 4);
    EXPECT_EQ(info.Name, t.name());
    EXPECT_TRUE(lines().contains(QStringLiteral(">Till #2005 \"%1\" added").arg(t.name())));

    // Known now: an existing till 2005 keeps its type.
    t.SetDeviceType(3);
    // The same message still reports type 5, so a type of 3 afterwards shows that the type is
    // taken from the message only when the record is added. The record is fetched anew by its
    // number.
    HandleTillStart(2005, &m, info, false, true, 1);
    EXPECT_EQ(till(2005).deviceType(), 3);
}

TEST_F(TillStartTest, NoRecordIsAddedWithoutAStartOrForTillZero) {
    TillStartInfo info;
    // Without a message there is nothing to build a record from, so the handle comes back empty,
    // and the last check confirms that no till 9 was stored on the way.
    EXPECT_FALSE(HandleTillStart(9, nullptr, info, false, true, 1).data());
    Process_Struct m = startMessage(0, 612, 0, 0, 1, 0);
    EXPECT_FALSE(HandleTillStart(0, &m, info, false, true, 1).data());
    EXPECT_FALSE(till(9).data());
}

TEST_F(TillStartTest, FirmwareMismatchWarnsExceptForExemptDeviceTypes) {
    struct Case {
        uint16_t recordVersion;
        uint8_t type;
        bool warns;
    } cases[] = {{0, 1, false}, {611, 1, true}, {611, 2, false}, {611, 9, false}, {611, 12, true}, {611, 250, false}};
    // The message reports 612 throughout. A record at 0 has no version to differ from, so it gives
    // no warning; a record at 611 warns for types 1 and 12 but not for 2, 9 and 250.
    for (const Case& c : cases) {
        const TillStruct t = addTill(8, c.type);
        t.setCodeVersion(c.recordVersion);
        // Equal to the build in the message, so that the version is the only difference.
        t.setBuild(0);
        Process_Struct m = startMessage(8, 612, 0, 0, c.type, 0);
        TillStartInfo info;
        // The result is dropped on purpose: the call takes away the lines logged so far, so that a
        // warning from the case before is not counted for this one.
        lines();
        HandleTillStart(8, &m, info, false, true, 1);
        EXPECT_EQ(lines().contains(QStringLiteral("Warning: %1 Firmware mismatch!").arg(t.name())), c.warns)
            << "version " << c.recordVersion << " type " << int(c.type);
    }
}

TEST_F(TillStartTest, ASorrelAskingForAnUpgradeKeepsItsFlagsOnAReset) {
    const TillStruct t = addTill(9, 12);
    t.ClearUpdateFlags();
    Process_Struct m = startMessage(9, 612, 3, 4, 12, 0);
    TillStartInfo info;
    // The fourth argument, true only in this test, is the request for an upgrade. A flag reset
    // would have set ukTax to 1, so the 0 below shows that it was skipped.
    HandleTillStart(9, &m, info, true, true, 1);
    EXPECT_EQ(t.update(ukTax), 0);
    EXPECT_TRUE(lines().contains(QStringLiteral("Sorrel requires code upgrade!, %1").arg(t.name())));
}
