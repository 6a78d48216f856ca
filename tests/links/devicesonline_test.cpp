/*
 * Feeds hand-made presence records and information replies to a TMyDeviceList and checks which
 * devices it then reports. A device's credit carries the state between calls: a record lowers it,
 * a listing or an information reply can raise it, and at zero the device leaves the list. A first
 * listing only enters a device and a second brings it on; RawInput returns true when a device came
 * on or went down. GetUp and GetDown tell of the last record, so they are read before the next
 * one.
 */
#include <gtest/gtest.h>
#include "links/devicesonline.h"

using namespace links;

namespace {

QByteArray record(std::initializer_list<uint16_t> ids) {
    // The count is one byte and the ids follow low byte first, so record({0x1234}) is 01 34 12 and
    // record({}) is the single byte 00.
    QByteArray r(1, char(ids.size()));
    for (uint16_t id : ids) {
        r.append(char(id & 0xFF));
        r.append(char(id >> 8));
    }
    return r;
}

// Takes the view over and frees it on return, so the ids are copied out first.
QList<uint16_t> ids(std::unique_ptr<TDeviceList> view) {
    QList<uint16_t> out;
    for (int i = 0; i < view->GetCount(); ++i) out.append(view->GetDevice(i)->DeviceID);
    return out;
}

// Thirteen bytes: id at 1, version at 4, card at 10, type at 11. Cutting it with left(11)
// therefore loses the type and the sum.
QByteArray info(uint16_t id, uint16_t version, uint16_t total, uint16_t good, uint8_t card, uint8_t type) {
    QByteArray f;
    f.append(char(9));
    f.append(char(id & 0xFF)).append(char(id >> 8));
    f.append('R');
    f.append(char(version & 0xFF)).append(char(version >> 8));
    f.append(char(total & 0xFF)).append(char(total >> 8));
    f.append(char(good & 0xFF)).append(char(good >> 8));
    f.append(char(card)).append(char(type));
    f.append(char(0));   // sum, not checked here
    return f;
}

} // namespace

TEST(DevicePresence, UpWithTheSecondRecordAndOnlyOnce) {
    TMyDeviceList list;
    EXPECT_FALSE(list.RawInput(record({0x1234})));
    EXPECT_FALSE(list.IsOn(0x1234));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(list.RawInput(record({0x1234})));
    EXPECT_EQ(ids(list.GetUp()), QList<uint16_t>{0x1234});
    EXPECT_EQ(ids(list.GetOnline()), QList<uint16_t>{0x1234});
    EXPECT_TRUE(list.IsOn(0x1234));
    EXPECT_FALSE(list.RawInput(record({0x1234})));
    EXPECT_TRUE(ids(list.GetUp()).isEmpty());
    EXPECT_EQ(ids(list.GetOnline()), QList<uint16_t>{0x1234});
}

TEST(DevicePresence, DownTwoOrThreeRecordsAfterTheLastListing) {
    // Each record costs one credit and a listing adds two while below two, so
    // a steadily listed device holds 2 or 3.
    struct { int listings; int recordsToDown; } cases[] = {{2, 2}, {3, 3}, {4, 2}, {5, 3}};
    for (auto c : cases) {
        TMyDeviceList list;
        // Two listings leave credit 2, a third makes it 2 - 1 + 2 = 3, a fourth 3 - 1 = 2, hence
        // the alternating counts.
        for (int i = 0; i < c.listings; ++i) list.RawInput(record({7}));
        ASSERT_TRUE(list.IsOn(7));
        int n = 0;
        bool changed = false;
        // The bound of ten ends the loop should the device never go down.
        while (!changed && n < 10) {
            changed = list.RawInput(record({}));
            ++n;
        }
        EXPECT_EQ(n, c.recordsToDown) << c.listings;
        EXPECT_EQ(ids(list.GetDown()), QList<uint16_t>{7});
        EXPECT_EQ(list.GetDown()->GetDevice(0)->DeviceID, 7);   // still valid until the next record
        EXPECT_FALSE(list.IsOn(7));
        EXPECT_EQ(list.GetCount(), 0);
    }
}

TEST(DevicePresence, EmptyRecordAgesEveryDevice) {
    TMyDeviceList list;
    list.RawInput(record({1, 2}));
    list.RawInput(record({1, 2}));
    const int before = list.Find(1)->Credit;
    EXPECT_FALSE(list.RawInput(record({})));
    EXPECT_EQ(list.Find(1)->Credit, before - 1);
    EXPECT_EQ(list.Find(2)->Credit, before - 1);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(DevicePresence, ListedOnceIsDroppedSilently) {
    TMyDeviceList list;
    list.RawInput(record({9}));
    // One listing gave a single credit, which this record uses up; the device was never on, so no
    // change is reported.
    EXPECT_FALSE(list.RawInput(record({})));
    EXPECT_TRUE(ids(list.GetDown()).isEmpty());
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(DevicePresence, TakenDownDeviceNeedsTwoListingsAgain) {
    TMyDeviceList list;
    list.RawInput(record({5}));
    list.RawInput(record({5}));
    ASSERT_TRUE(list.IsOn(5));
    EXPECT_TRUE(list.TakeDown(5));
    EXPECT_FALSE(list.IsOn(5));
    EXPECT_TRUE(list.TakeDown(5));   // unknown: still true
    list.RawInput(record({5}));
    EXPECT_FALSE(list.IsOn(5));
    EXPECT_TRUE(list.RawInput(record({5})));
    EXPECT_TRUE(list.IsOn(5));
}

TEST(DevicePresence, InformationReplies) {
    TMyDeviceList list;
    list.AddInfo(info(0x1234, 150, 100, 95, 1, 3));   // unknown: not added
    EXPECT_EQ(list.GetCount(), 0);
    list.RawInput(record({0x1234}));
    list.RawInput(record({0x1234}));
    list.AddInfo(info(0x1234, 150, 100, 95, 1, 3).left(11));   // too short
    EXPECT_EQ(list.Find(0x1234)->Version, 0);
    EXPECT_EQ(list.Find(0x1234)->GetStatus(), QStringLiteral("4660: No Status"));
    list.AddInfo(info(0x1234, 150, 100, 95, 1, 3));
    TDevice* d = list.Find(0x1234);
    EXPECT_EQ(d->Credit, 4);
    EXPECT_DOUBLE_EQ(d->GetVersion(), 1.5);
    // 0x1234 is 4660, version 150 is shown as 1.50, and 95 good of 100 gives 95%.
    EXPECT_EQ(d->GetStatus(), QStringLiteral("4660: v1.50  95% Card Reader: Present DevType: 3"));
    // Four records after the reply it goes down.
    int n = 0;
    while (!list.RawInput(record({})) && n < 10) ++n;
    // The loop counts only records that returned false; the one that reported the change ended it
    // uncounted, hence the added one.
    EXPECT_EQ(n + 1, 4);
}

TEST(DevicePresence, InformationIsAskedAtMostEveryTenSeconds) {
    TDevice d(1);
    EXPECT_TRUE(d.GetGetInfo());
    EXPECT_FALSE(d.GetGetInfo());
    // Moves the last request eleven seconds back instead of waiting.
    d.InfoAskedAt = d.InfoAskedAt.addSecs(-11);
    EXPECT_TRUE(d.GetGetInfo());
    d.InfoAskedAt = d.InfoAskedAt.addSecs(-11);
    d.Version = 100;
    // A known version ends the asking, even with the interval over.
    EXPECT_FALSE(d.GetGetInfo());
}

TEST(DevicePresence, ClearAndCounts) {
    const int before = TMyDeviceList::GetTotal();
    {
        TMyDeviceList list;
        EXPECT_EQ(TMyDeviceList::GetTotal(), before + 1);
        list.RawInput(record({1, 2, 3}));
        EXPECT_EQ(list.GetCount(), 3);
        list.Clear();
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_FALSE(list.IsOn(1));
    }
    EXPECT_EQ(TMyDeviceList::GetTotal(), before);
}
