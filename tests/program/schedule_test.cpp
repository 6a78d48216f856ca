#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "platform/datetime.h"
#include "tests/program/tillrun.h"
#include "tillstore/liststruct.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordstores.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"

using namespace programtest;
using namespace tillstore;

namespace {

constexpr uint16_t Area = 1, Entry = 1;
constexpr uint8_t DefaultLevel = 3, ScheduledLevel = 2;
const uint16_t Tills[] = {21, 22};

class ProgramSchedules : public TillInterfaceRun {
protected:
    // Area 1 (levels 2 and 3 active, default 3), two of its tills on level
    // 3, and Monday 09:00 to 17:00 on level 2, not permanent.
    void seed() {
        // The record files of the program's own edition, whatever an
        // in-process run of another edition left in this process.
        SetBaseName(QStringLiteral("Corvix"));
        auto stores = RecordStores::Create();
        std::vector<uint8_t> a(AreaStruct::Size, 0);
        const AreaStruct area(platform::ByteView(a.data(), a.size()));
        area.setNumber(Area);
        area.setDefaultPriceLevel(DefaultLevel);
        area.setActivePriceLevels(1u << 2 | 1u << 3);
        stores->store(StoreKind::Area).AddRecord(a.data(), a.data(), true);
        for (uint16_t id : Tills) {
            std::vector<uint8_t> t(TillStruct::Size, 0);
            const TillStruct till(platform::ByteView(t.data(), t.size()));
            till.setTillId(id);
            till.SetDefaults();
            till.setAreaNumber(Area);
            till.setScheduledPriceLevel(DefaultLevel);
            stores->tills().AddRecord(t.data(), t.data(), true);
        }
        std::vector<uint8_t> e(PriceLevelChangeStruct::Size, 0);
        const PriceLevelChangeStruct entry(platform::ByteView(e.data(), e.size()));
        entry.setNumber(Entry);
        entry.setAreaNumber(Area);
        entry.setPriceLevel(ScheduledLevel);
        entry.setStartDay(1);
        entry.setStartTime(9 * 3600);
        entry.setEndDay(1);
        entry.setEndTime(17 * 3600);
        entry.setRepeat(0);
        stores->store(StoreKind::PriceLevelChange).AddRecord(e.data(), e.data(), true);
        for (StoreKind k : {StoreKind::Area, StoreKind::Till, StoreKind::PriceLevelChange})
            ASSERT_TRUE(stores->store(k).SaveFile());
    }
    // A run of the program whose clock starts at `at` and runs 30 times as
    // fast, until its minute run has saved the schedule file with the entry
    // as `done` wants it (the tills it changed then are saved at the end).
    void runFrom(const QString& at, const std::function<bool(const PriceLevelChangeStruct*)>& done) {
        start({"CORVIX_TEST_CLOCK=" + at + "*30"});
        EXPECT_TRUE(scheduleFileShows(done)) << "the schedule file did not change";
        stop();
        sim.reset();
        run.reset();
    }
    // Waits until a minute run of the program has saved the schedule file
    // with the entry as `done` wants it (null: the entry has left it).
    static bool scheduleFileShows(const std::function<bool(const PriceLevelChangeStruct*)>& done) {
        return testsupport::waitFor([&] {
            auto stores = RecordStores::Create();
            uint8_t* e = stores->store(StoreKind::PriceLevelChange).FindRecord(Entry);
            const PriceLevelChangeStruct entry(platform::ByteView(e, e ? PriceLevelChangeStruct::Size : 0));
            return done(e ? &entry : nullptr);
        });
    }
};

} // namespace

// 14 December 2026 is a Monday. Past 09:00:01 the area's tills are on the
// scheduled level with their price-level change flagged; a start during the
// window keeps it, and past 17:00 they are back on the area's default and
// the entry has left the schedule file.
TEST_F(ProgramSchedules, PriceLevelScheduleOpensAndEndsOnTheProgramsClock) {
    seed();
    runFrom("2026-12-14T09:00:30", [](const PriceLevelChangeStruct* e) { return e && e->inForce() == 1; });
    {
        auto stores = RecordStores::Create();
        for (uint16_t id : Tills) {
            const TillStruct t(platform::ByteView(stores->tills().FindRecord(id), TillStruct::Size));
            ASSERT_TRUE(t.data()) << id;
            EXPECT_EQ(t.scheduledPriceLevel(), ScheduledLevel) << id;
            EXPECT_EQ(t.update(ukPriceLevelChange), 1) << id;
        }
        const uint8_t* e = stores->store(StoreKind::PriceLevelChange).FindRecord(Entry);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(PriceLevelChangeStruct(platform::ByteView(const_cast<uint8_t*>(e), PriceLevelChangeStruct::Size)).inForce(), 1);
        for (uint16_t id : Tills) TillStruct(platform::ByteView(stores->tills().FindRecord(id), TillStruct::Size)).setUpdate(ukPriceLevelChange, 0);
        ASSERT_TRUE(stores->tills().SaveFile());
    }
    runFrom("2026-12-14T16:59:30", [](const PriceLevelChangeStruct* e) { return e == nullptr; });
    auto stores = RecordStores::Create();
    for (uint16_t id : Tills) {
        const TillStruct t(platform::ByteView(stores->tills().FindRecord(id), TillStruct::Size));
        EXPECT_EQ(t.scheduledPriceLevel(), DefaultLevel) << id;
        EXPECT_EQ(t.update(ukPriceLevelChange), 1) << id;
    }
    EXPECT_EQ(stores->store(StoreKind::PriceLevelChange).FindRecord(Entry), nullptr);
}

namespace {

// The same site in SQL mode, its entry already in force from an earlier run.
class ProgramSchedulesSqlMode : public ProgramSchedules {
protected:
    void configure(SystemSettingsStruct& block) override { block.setSqlMode(1); }
};

} // namespace

// The start of communications puts the schedules in force back on the
// tills in SQL mode as in file mode: the area's tills are on the entry's
// level with their price-level change flagged, with no window tested.
TEST_F(ProgramSchedulesSqlMode, AScheduleInForceIsAppliedAtTheStartInSqlModeToo) {
    seed();
    {
        auto stores = RecordStores::Create();
        uint8_t* e = stores->store(StoreKind::PriceLevelChange).FindRecord(Entry);
        ASSERT_NE(e, nullptr);
        PriceLevelChangeStruct(platform::ByteView(e, PriceLevelChangeStruct::Size)).setInForce(1);
        ASSERT_TRUE(stores->store(StoreKind::PriceLevelChange).SaveFile());
    }
    // A Sunday: the entry's window is shut, so only the start can apply it.
    start({"CORVIX_TEST_CLOCK=2026-12-13T12:00:00"});
    stop();
    auto stores = RecordStores::Create();
    for (uint16_t id : Tills) {
        const TillStruct t(platform::ByteView(stores->tills().FindRecord(id), TillStruct::Size));
        ASSERT_TRUE(t.data()) << id;
        EXPECT_EQ(t.scheduledPriceLevel(), ScheduledLevel) << id;
        EXPECT_EQ(t.update(ukPriceLevelChange), 1) << id;
    }
}

namespace {

const QString SystemKey = "Software\\Kelvo POS\\Corvix\\System Settings";

// The status-bar sales totals of an earlier run, reset daily at the first
// minute run of the day (reset time 1), last reset long ago. The schedule's
// entry, open since 09:00, goes in force at that same minute run and shows
// it ran.
class ProgramStatusBarReset : public ProgramSchedules {
protected:
    void configureMachine() override {
        platform::SettingsStore& m = platform::SettingsStore::machine();
        m.writeInteger(SystemKey, "SystemStatusbarResetTime", 1);
        m.writeCurrency(SystemKey, "SystemStatusbarLastReset", 0);
        m.writeInteger(SystemKey, "SystemSaleStatsSales", 7);
        m.writeDouble(SystemKey, "SystemSaleStatsSaleTotal", 123.45);
    }
};

} // namespace

// The first minute run resets the totals the program started with and
// keeps the moment, which the program saves at its end.
TEST_F(ProgramStatusBarReset, TotalsResetAtTheFirstMinuteRunOfTheDay) {
    seed();
    start({"CORVIX_TEST_CLOCK=2026-12-14T09:00:50*10"});
    EXPECT_TRUE(scheduleFileShows([](const PriceLevelChangeStruct* e) { return e && e->inForce() == 1; }))
        << "no minute run";
    stop();
    platform::SettingsStore::reset();
    const platform::SettingsStore& m = platform::SettingsStore::machine();
    EXPECT_EQ(m.readInteger(SystemKey, "SystemSaleStatsSales"), 0);
    EXPECT_EQ(m.readDouble(SystemKey, "SystemSaleStatsSaleTotal"), 0.0);
    const std::optional<int64_t> last = m.readCurrency(SystemKey, "SystemStatusbarLastReset");
    ASSERT_TRUE(last.has_value());
    const QDateTime at = platform::fromDateTimeValue(double(*last) / 10000.0);
    EXPECT_EQ(at.date(), QDate(2026, 12, 14));
    EXPECT_GE(at.time(), QTime(9, 1, 0));
}
