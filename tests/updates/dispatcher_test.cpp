// One step of the per-till update dispatcher over the real senders.
#include <gtest/gtest.h>

#include "platform/activity.h"
#include "tests/support/fixedclock.h"
#include "tests/updates/senderfixture.h"
#include "updates/processtillupdates.h"

using namespace updates;
using senderfixture::SenderTest;
using tillstore::Record;

namespace {

// A wall clock standing still and a tick the test moves.
struct SteppedClock : testsupport::FixedClock {
    using FixedClock::FixedClock;
    uint32_t ticks() const override { return tick; }
    uint32_t tick = 5000;
};

class DispatcherTest : public SenderTest {
protected:
    DispatcherTest() : clock(QDateTime(QDate(2026, 5, 4), QTime(10, 30))), scoped(&clock) {
        auto& ss = tillstore::SystemSettings();
        ss.setUpdateOptions(0x1E);
        for (int g = 1; g <= 4; ++g) ss.setUpdateTime(g, -1);
        home.write("Corvix.int", QByteArray(16 * 5, 'p'));
        Record<tillstore::AreaStruct> area;
        area.SetDefaults();
        area.setNumber(2);
        put(tillstore::StoreKind::Area, area);
        till.setTillId(7);
        till.setName(QStringLiteral("Bar"));
        till.setDeviceTypeByte(1);
        till.setAreaNumber(2);
        till.setCodeVersion(600);
        till.setDate(QDate(2026, 5, 4));  // synchronised today
        platform::takeUnsunkActivity();
    }
    // The kind tags of the messages queued, with their closing 'J's.
    QList<int> kinds() const {
        QList<int> out;
        for (const auto& m : queue.messages)
            if (m.tag1 == 0 && m.payload == "J") out << m.kind;
        return out;
    }
    SteppedClock clock;
    platform::ScopedClock scoped;
    Record<tillstore::TillStruct> till;
    TillUpdateDispatcher dispatcher;
};

TEST_F(DispatcherTest, TillLocationPromptsAndSystemInOneStep) {
    for (int k : {tillstore::ukTill, tillstore::ukArea, tillstore::ukTillPrompts, tillstore::ukSystem}) till.setUpdate(k, 1);
    bool changed = false, proceed = false;
    EXPECT_FALSE(dispatcher.ProcessTillUpdates(endpoint, 0, till, changed, proceed));
    EXPECT_TRUE(changed);
    EXPECT_TRUE(proceed);
    EXPECT_EQ(kinds(), (QList<int>{8, 5, 0, 7}));
    for (int k : {tillstore::ukTill, tillstore::ukArea, tillstore::ukTillPrompts, tillstore::ukSystem})
        EXPECT_EQ(till.update(k), 2) << k;
}

TEST_F(DispatcherTest, FailedLocationLeavesTheLaterKindsPending) {
    for (int k : {tillstore::ukArea, tillstore::ukTillPrompts, tillstore::ukSystem}) till.setUpdate(k, 1);
    senderfixture::RefuseFrom refuse(1);
    bool changed = false, proceed = false;
    dispatcher.ProcessTillUpdates(endpoint, 0, till, changed, proceed);
    EXPECT_FALSE(proceed);
    EXPECT_EQ(till.update(tillstore::ukArea), 0);
    EXPECT_EQ(till.update(tillstore::ukTillPrompts), 1);
    EXPECT_EQ(till.update(tillstore::ukSystem), 1);
    EXPECT_TRUE(platform::takeUnsunkActivity().contains(QStringLiteral("Fail:Location update to Bar")));
}

TEST_F(DispatcherTest, TimeSynchronisationOnceADayAndGroupMinutes) {
    till.setDate(QDate(2026, 5, 3));
    till.setUpdate(tillstore::ukTill, 1);
    tillstore::SystemSettings().setUpdateTime(4, 0);  // other group at 00:00 only
    bool changed = false, proceed = false;
    dispatcher.ProcessTillUpdates(endpoint, 0, till, changed, proceed);
    ASSERT_EQ(queue.messages.size(), 1u);
    EXPECT_EQ(queue.messages[0].payload.left(2), senderfixture::hex("70 06"));
    EXPECT_EQ(till.date(), QDate(2026, 5, 4));
    EXPECT_EQ(till.update(tillstore::ukTill), 1);
    dispatcher.ProcessTillUpdates(endpoint, 0, till, changed, proceed);
    EXPECT_EQ(queue.messages.size(), 1u);
}

TEST_F(DispatcherTest, UnreachableTillKeepsItsTimeSynchronisationPending) {
    till.setDate(QDate(2026, 5, 3));
    senderfixture::RefuseFrom refuse(1);
    bool changed = false, proceed = false;
    dispatcher.ProcessTillUpdates(endpoint, 0, till, changed, proceed);
    EXPECT_EQ(till.date(), QDate(2026, 5, 3));
}

TEST_F(DispatcherTest, DeviceFiltersOfAFullUpdate) {
    struct Case { uint8_t device; QList<int> kept; };
    const Case cases[] = {
        {8, {tillstore::ukTill}},
        {10, {tillstore::ukTillPrompts, tillstore::ukArea, tillstore::ukKeypad, tillstore::ukTill}},
        {11, {tillstore::ukArea, tillstore::ukKeypad, tillstore::ukTill}},
    };
    for (const Case& c : cases) {
        Record<tillstore::TillStruct> t;
        t.setTillId(9);
        t.setDeviceTypeByte(c.device);
        t.setAreaNumber(2);
        t.setDate(QDate(2026, 5, 4));
        t.setUpdate(tillstore::ukForceUpdate, 1);
        tillstore::SystemSettings().setUpdateOptions(1);  // nothing sent: the counters show the filter
        bool changed = false, proceed = false;
        dispatcher.ProcessTillUpdates(endpoint, 0, t, changed, proceed);
        QList<int> pending;
        for (int k = 0; k < tillstore::UpdateKindCount; ++k)
            if (t.update(k) != 0) pending << k;
        EXPECT_EQ(pending, c.kept) << int(c.device);
    }
}

TEST_F(DispatcherTest, CategoriesFollowThePLUsInOneStep) {
    for (int k : {tillstore::ukPLUs, tillstore::ukCategories, tillstore::ukTax}) till.setUpdate(k, 1);
    bool changed = false, proceed = false;
    dispatcher.ProcessTillUpdates(endpoint, 0, till, changed, proceed);
    EXPECT_EQ(kinds(), (QList<int>{9, 10, 2}));
    for (int k : {tillstore::ukPLUs, tillstore::ukCategories, tillstore::ukTax}) EXPECT_EQ(till.update(k), 2) << k;
}

TEST_F(DispatcherTest, AFailedCategoryUpdateIsDroppedWithItsLine) {
    till.setUpdate(tillstore::ukCategories, 1);
    till.setUpdate(tillstore::ukTax, 1);
    senderfixture::RefuseFrom refuse(1);
    bool changed = false, proceed = false;
    dispatcher.ProcessTillUpdates(endpoint, 0, till, changed, proceed);
    EXPECT_EQ(till.update(tillstore::ukCategories), 0);
    EXPECT_EQ(till.update(tillstore::ukTax), 1);
    EXPECT_TRUE(platform::takeUnsunkActivity().contains(QStringLiteral("Fail:Category update to Bar")));
}

// A delayed sale at the till holds its keypad back.
TEST_F(DispatcherTest, ADelayedSaleHoldsTheKeypad) {
    till.setUpdate(tillstore::ukKeypad, 1);
    till.setUpdate(tillstore::ukKeypadChange, 1);
    till.setUpdate(tillstore::ukDelayedSaleReminder, 3);
    bool changed = false, proceed = false;
    EXPECT_FALSE(dispatcher.ProcessTillUpdates(endpoint, 0, till, changed, proceed));
    EXPECT_TRUE(queue.messages.empty());
    EXPECT_EQ(till.update(tillstore::ukKeypad), 1);
    EXPECT_EQ(till.update(tillstore::ukKeypadChange), 1);
}

TEST_F(DispatcherTest, ExclusiveUpdateWarnsOncePerQuarterHourOverAllTills) {
    tillstore::SystemSettings().setExclusiveUpdateSelection(99);
    till.setUpdate(tillstore::ukTill, 1);
    Record<tillstore::TillStruct> other;
    other.bytes().copyIn(0, till.data(), tillstore::TillStruct::Size);
    other.setTillId(8);
    auto lines = [&] {
        const QString a = platform::takeUnsunkActivity().join(QLatin1Char(0x0A));
        return std::make_pair(int(a.count(QStringLiteral("Active Till(s) pending updates!"))),
                              int(a.count(QStringLiteral("Error: Active Till(s) pending updates"))));
    };
    bool changed = false, proceed = false;
    auto both = [&] {
        dispatcher.ProcessTillUpdates(endpoint, 0, till, changed, proceed);
        dispatcher.ProcessTillUpdates(endpoint, 1, other, changed, proceed);
    };
    both();  // the first call starts the pacing: nothing is due yet
    clock.tick += 1;
    both();
    EXPECT_EQ(lines(), std::make_pair(1, 1));
    clock.tick += 900000;
    both();
    EXPECT_EQ(lines(), std::make_pair(0, 0));
    clock.tick += 1;
    both();
    EXPECT_EQ(lines(), std::make_pair(1, 0));
    clock.tick += 28800000;
    both();
    EXPECT_EQ(lines(), std::make_pair(1, 1));
    EXPECT_TRUE(queue.messages.empty());
    EXPECT_EQ(till.update(tillstore::ukTill), 1);
}

TEST_F(DispatcherTest, ASorrelBelowItsRequiredFirmwareLosesItsUpdates) {
    till.setDeviceTypeByte(12);
    till.setTotalMemory(3);      // the firmware level it reports
    till.setAvailableMemory(4);  // the level it needs
    for (int k : {tillstore::ukTill, tillstore::ukKeypad, tillstore::ukPLUs}) till.setUpdate(k, 1);
    tillstore::SystemSettings().setUpdateOptions(1);
    bool changed = false, proceed = false;
    dispatcher.ProcessTillUpdates(endpoint, 0, till, changed, proceed);
    for (int k : {tillstore::ukTill, tillstore::ukKeypad, tillstore::ukPLUs}) EXPECT_EQ(till.update(k), 0) << k;
    // ... but not while a code upgrade is pending.
    till.setUpdate(tillstore::ukTill, 1);
    till.setUpdate(tillstore::ukCodeUpgrade, 1);
    dispatcher.ProcessTillUpdates(endpoint, 0, till, changed, proceed);
    EXPECT_EQ(till.update(tillstore::ukTill), 1);
}

TEST_F(DispatcherTest, GroupMinuteAtTheEndOfTheDay) {
    tillstore::SystemSettings().setUpdateTime(4, 1439);
    till.setUpdate(tillstore::ukTax, 1);
    bool changed = false, proceed = false;
    dispatcher.ProcessTillUpdates(endpoint, 0, till, changed, proceed);
    EXPECT_EQ(till.update(tillstore::ukTax), 1);
    SteppedClock late(QDateTime(QDate(2026, 5, 4), QTime(23, 59, 30)));
    platform::ScopedClock at(&late);
    dispatcher.ProcessTillUpdates(endpoint, 0, till, changed, proceed);
    EXPECT_EQ(till.update(tillstore::ukTax), 2);
}

} // namespace
