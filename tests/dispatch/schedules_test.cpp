#include <gtest/gtest.h>
#include <vector>

#include "dispatch/maintimer.h"
#include "dispatch/functions.h"
#include "dispatch/printredirection.h"
#include "dispatch/processstruct.h"
#include "dispatch/schedules.h"
#include "links/fsalestats.h"
#include "platform/activity.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "services/mainstate.h"
#include "tests/dispatch/fixture.h"
#include "tillstore/devicerecords.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"

using namespace dispatch;
using namespace tillstore;

namespace {
QDateTime at(int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }
constexpr int32_t hms(int h, int m, int s = 0) { return h * 3600 + m * 60 + s; }
enum Day { Sun, Mon, Tue, Wed, Thu, Fri, Sat };

class SettableClock : public platform::Clock {
public:
    QDateTime now() const override { return now_; }
    uint32_t ticks() const override { return ticks_; }
    QDateTime now_;
    uint32_t ticks_ = 1000;
};
} // namespace

// 14 December 2026 is a Monday.
TEST(WeekWindows, OpenAndClosedAtTheirEdges) {
    struct Case {
        int startDay, startTime, endDay, endTime;
        QDateTime now;
        bool open;
    } cases[] = {
        {Mon, hms(9, 0), Mon, hms(17, 0), at(2026, 12, 14, 9, 0, 0), false},
        {Mon, hms(9, 0), Mon, hms(17, 0), at(2026, 12, 14, 9, 0, 1), true},
        {Mon, hms(9, 0), Mon, hms(17, 0), at(2026, 12, 14, 16, 59, 59), true},
        {Mon, hms(9, 0), Mon, hms(17, 0), at(2026, 12, 14, 17, 0, 0), false},
        {Mon, hms(9, 0), Mon, hms(17, 0), at(2026, 12, 15, 12, 0, 0), false},
        // Friday 22:00 to Monday 06:00 wraps over the end of the week.
        {Fri, hms(22, 0), Mon, hms(6, 0), at(2026, 12, 12, 12, 0, 0), true},
        {Fri, hms(22, 0), Mon, hms(6, 0), at(2026, 12, 14, 5, 59, 59), true},
        {Fri, hms(22, 0), Mon, hms(6, 0), at(2026, 12, 14, 6, 0, 1), false},
        {Fri, hms(22, 0), Mon, hms(6, 0), at(2026, 12, 16, 12, 0, 0), false},
        // Saturday night into Sunday: the wrapped window includes its ends.
        {Sat, hms(23, 0), Sun, hms(1, 0), at(2026, 12, 12, 23, 0, 0), true},
        {Sat, hms(23, 0), Sun, hms(1, 0), at(2026, 12, 13, 1, 0, 0), true},
        {Sat, hms(23, 0), Sun, hms(1, 0), at(2026, 12, 13, 1, 0, 1), false},
        {Sat, hms(23, 0), Sun, hms(1, 0), at(2026, 12, 12, 22, 59, 59), false},
        // Sunday into Monday does not wrap: both ends excluded.
        {Sun, hms(23, 0), Mon, hms(1, 0), at(2026, 12, 13, 23, 59, 59), true},
        {Sun, hms(23, 0), Mon, hms(1, 0), at(2026, 12, 14, 0, 0, 0), true},
        {Sun, hms(23, 0), Mon, hms(1, 0), at(2026, 12, 14, 1, 0, 0), false},
        // Start and end equal: always open.
        {Wed, hms(8, 0), Wed, hms(8, 0), at(2026, 12, 14, 3, 0, 0), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WeeklyWindowOpen(c.startDay, c.startTime, c.endDay, c.endTime, c.now), c.open)
            << c.startDay << " " << c.startTime << " " << c.endDay << " " << c.endTime << " "
            << c.now.toString(Qt::ISODate).toStdString();
}

TEST(WeekWindows, DialUpIsDueForTheWholeMinuteOnMatchingDays) {
    EXPECT_TRUE(IsDialUpDue(Mon, hms(7, 30), at(2026, 12, 14, 7, 30, 0)));
    EXPECT_TRUE(IsDialUpDue(Mon, hms(7, 30), at(2026, 12, 14, 7, 30, 59)));
    EXPECT_FALSE(IsDialUpDue(Mon, hms(7, 30), at(2026, 12, 14, 7, 31, 0)));
    EXPECT_FALSE(IsDialUpDue(Tue, hms(7, 30), at(2026, 12, 14, 7, 30, 0)));
    EXPECT_TRUE(IsDialUpDue(DailyDay, hms(7, 30), at(2026, 12, 15, 7, 30, 10)));
}

class ScheduleTest : public dispatchtest::DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        addArea(1, 1, 0b0110);
        addArea(300, 3, 0b1010);
        for (uint16_t id : {11, 12}) addTill(id).setAreaNumber(1);
        addTill(13).setAreaNumber(2);
        addTill(14).setAreaNumber(300);
        for (uint16_t id : {11, 12, 13, 14}) till(id).setScheduledPriceLevel(1);
    }
    static void addArea(uint16_t number, uint8_t defaultLevel, uint16_t levels) {
        std::vector<uint8_t> rec(AreaStruct::Size, 0);
        AreaStruct a(platform::ByteView(rec.data(), rec.size()));
        a.setNumber(number);
        a.setDefaultPriceLevel(defaultLevel);
        a.setActivePriceLevels(levels);
        RecordStores::instance()->store(StoreKind::Area).AddRecord(rec.data(), rec.data(), true);
    }
    static PriceLevelChangeStruct addPriceLevelEntry(uint16_t number, uint16_t area, int level, int startDay,
                                                     int startTime, int endDay, int endTime, bool permanent) {
        std::vector<uint8_t> rec(PriceLevelChangeStruct::Size, 0);
        PriceLevelChangeStruct e(platform::ByteView(rec.data(), rec.size()));
        e.setNumber(number);
        e.setAreaNumber(area);
        e.setPriceLevel(level);
        e.setStartDay(startDay);
        e.setStartTime(startTime);
        e.setEndDay(endDay);
        e.setEndTime(endTime);
        e.setRepeat(permanent ? 1 : 0);
        ListStruct& s = RecordStores::instance()->store(StoreKind::PriceLevelChange);
        s.AddRecord(rec.data(), rec.data(), true);
        return PriceLevelChangeStruct(platform::ByteView(s.FindRecord(number), PriceLevelChangeStruct::Size));
    }
    static KeypadChangeStruct addKeypadEntry(uint16_t number, uint16_t area, int keypad, int startDay, int startTime,
                                             int endDay, int endTime, QDate startDate, QDate endDate) {
        std::vector<uint8_t> rec(KeypadChangeStruct::Size, 0);
        KeypadChangeStruct e(platform::ByteView(rec.data(), rec.size()));
        e.setNumber(number);
        e.setAreaNumber(area);
        e.setKeypad(keypad);
        e.setStartDay(startDay);
        e.setStartTime(startTime);
        e.setEndDay(endDay);
        e.setEndTime(endTime);
        e.setStartDate(platform::toGridDay(startDate));
        e.setEndDate(platform::toGridDay(endDate));
        ListStruct& s = RecordStores::instance()->store(StoreKind::KeypadChange);
        s.AddRecord(rec.data(), rec.data(), true);
        return KeypadChangeStruct(platform::ByteView(s.FindRecord(number), KeypadChangeStruct::Size));
    }
    static void addKeypad(uint16_t number, uint8_t layout) {
        std::vector<uint8_t> rec(KeypadStruct::Size, 0);
        KeypadStruct k(platform::ByteView(rec.data(), rec.size()));
        k.setNumber(number);
        k.setLayoutType(layout);
        RecordStores::instance()->store(StoreKind::Keypad).AddRecord(rec.data(), rec.data(), true);
    }
};

// Monday 09:00 to 17:00, level 2: the area's tills take the level while the
// window is open and go back to the area's default after it; a
// non-permanent entry then leaves the schedule file.
TEST_F(ScheduleTest, PriceLevelScheduleSetsTheAreasTillsAndEnds) {
    const PriceLevelChangeStruct e = addPriceLevelEntry(1, 1, 2, Mon, hms(9, 0), Mon, hms(17, 0), false);
    RunPriceLevelSchedules(at(2026, 12, 14, 9, 0, 0));
    EXPECT_EQ(e.inForce(), 0);
    EXPECT_EQ(till(11).update(ukPriceLevelChange), 0);
    RunPriceLevelSchedules(at(2026, 12, 14, 9, 0, 1));
    EXPECT_EQ(e.inForce(), 1);
    for (uint16_t id : {11, 12}) {
        EXPECT_EQ(till(id).scheduledPriceLevel(), 2) << id;
        EXPECT_EQ(till(id).update(ukPriceLevelChange), 1) << id;
        till(id).setUpdate(ukPriceLevelChange, 0);
    }
    EXPECT_EQ(till(13).update(ukPriceLevelChange), 0);
    RunPriceLevelSchedules(at(2026, 12, 14, 12, 0, 0));
    EXPECT_EQ(till(11).update(ukPriceLevelChange), 0);   // nothing changes while it stays open
    RunPriceLevelSchedules(at(2026, 12, 14, 17, 0, 0));
    for (uint16_t id : {11, 12}) {
        EXPECT_EQ(till(id).scheduledPriceLevel(), 1) << id;
        EXPECT_EQ(till(id).update(ukPriceLevelChange), 1) << id;
    }
    EXPECT_EQ(RecordStores::instance()->store(StoreKind::PriceLevelChange).FindRecord(1), nullptr);
}

// An area numbered above 255 has a schedule of its own; a level the area
// does not offer never opens.
TEST_F(ScheduleTest, AreasAboveTwoHundredFiftyFiveAndLevelsTheAreaLacks) {
    addPriceLevelEntry(1, 300, 3, Sun, 0, Sun, 0, true);
    addPriceLevelEntry(2, 1, 7, Sun, 0, Sun, 0, true);
    RunPriceLevelSchedules(at(2026, 12, 14, 10, 0, 0));
    EXPECT_EQ(till(14).scheduledPriceLevel(), 3);
    EXPECT_EQ(till(11).scheduledPriceLevel(), 1);
    EXPECT_EQ(till(11).update(ukPriceLevelChange), 0);
}

// Two entries of one area, one starting and one ending in the same minute:
// the starting one wins.
TEST_F(ScheduleTest, AStartWinsOverAnEndInTheSameMinute) {
    const PriceLevelChangeStruct ending = addPriceLevelEntry(1, 1, 2, Mon, hms(8, 0), Mon, hms(9, 0), true);
    ending.setInForce(1);
    addPriceLevelEntry(2, 1, 2, Mon, hms(8, 59), Mon, hms(17, 0), true);
    // Level 2 is also the start; use the default-ending path for the other.
    RunPriceLevelSchedules(at(2026, 12, 14, 9, 0, 30));
    EXPECT_EQ(till(11).scheduledPriceLevel(), 2);
    EXPECT_EQ(ending.inForce(), 0);
}

// A dated keypad window from 3 March 2026 10:00 to the next Monday ends at
// midnight at the start of Monday 9 March; tills of another keypad family
// are left as they are, and ending the schedule clears every till's keypad.
TEST_F(ScheduleTest, DatedKeypadWindowAndKeypadFamilies) {
    addKeypad(3, 1);
    till(12).setDeviceTypeByte(7);   // keypad family 7
    const KeypadChangeStruct e =
        addKeypadEntry(1, 1, 3, DatedDay, hms(10, 0), Mon, 0, QDate(2026, 3, 3), QDate(2026, 3, 20));
    struct Case {
        QDateTime now;
        bool open;
    } cases[] = {{at(2026, 3, 3, 9, 59, 59), false},
                 {at(2026, 3, 3, 10, 0, 0), true},
                 {at(2026, 3, 8, 23, 59, 59), true},
                 {at(2026, 3, 9, 0, 0, 0), true},
                 {at(2026, 3, 9, 0, 0, 1), false}};
    for (const Case& c : cases) EXPECT_EQ(IsKeypadScheduleOpen(e, c.now), c.open) << c.now.toString().toStdString();

    RunKeypadSchedules(at(2026, 3, 4, 12, 0, 0));
    EXPECT_EQ(till(11).scheduledKeypad(), 3);
    EXPECT_EQ(till(11).update(ukKeypadChange), 1);
    EXPECT_EQ(till(12).scheduledKeypad(), 0);
    EXPECT_EQ(till(12).update(ukKeypadChange), 0);
    RunKeypadSchedules(at(2026, 3, 9, 0, 1, 0));
    EXPECT_EQ(till(11).scheduledKeypad(), 0);
    EXPECT_EQ(till(12).update(ukKeypadChange), 1);
}

// A dated window over the last minute of the year, both ends included.
TEST_F(ScheduleTest, DatedKeypadWindowOverTheYearEnd) {
    addKeypad(3, 1);
    const KeypadChangeStruct e =
        addKeypadEntry(1, 1, 3, DatedDay, hms(23, 59), DatedDay, 0, QDate(2026, 12, 31), QDate(2027, 1, 1));
    EXPECT_FALSE(IsKeypadScheduleOpen(e, at(2026, 12, 31, 23, 58, 59)));
    EXPECT_TRUE(IsKeypadScheduleOpen(e, at(2026, 12, 31, 23, 59, 0)));
    EXPECT_TRUE(IsKeypadScheduleOpen(e, at(2027, 1, 1, 0, 0, 0)));
    EXPECT_FALSE(IsKeypadScheduleOpen(e, at(2027, 1, 1, 0, 0, 1)));
}

// The till queue of the minute jobs' test: the print job's text reaching
// the printer till is the print re-send of the minute (its parts one job).
struct PrintResends : tillstore::TillMessageQueue {
    PrintResends(std::vector<std::string>& order, uint16_t printer) : order_(order), printer_(printer) {}
    bool QueueTillMessage(int, int, int, uint16_t tillId, int length, const uint8_t* data, const SRMStruct*, int,
                          int) override {
        const bool job = QByteArray(reinterpret_cast<const char*>(data), length).contains(QByteArray(50, 'x'));
        if (tillId == printer_ && job && (order_.empty() || order_.back() != "prints")) order_.push_back("prints");
        return true;
    }
    std::vector<std::string>& order_;
    uint16_t printer_;
};

// The minute jobs run once per change of minute, in their order, and a
// stall of three minutes runs them once. The print re-sends and the
// dial-out are the real ones: an unfinished print job older than the re-send
// time goes to its printer till, and a dial-up record due in the minute is
// dialled (with no modem port the schedule says so).
TEST_F(ScheduleTest, MinuteJobsRunOncePerMinuteChangeInOrder) {
    SettableClock clock;
    platform::ScopedClock installed(&clock);
    std::vector<std::string> order;
    // Till 21's unfinished print job for printer till 22, online, made
    // longer ago than the re-send time.
    constexpr uint16_t Source = 21, Printer = 22;
    PrintResends resends(order, Printer);
    tillstore::InstallTillMessageQueue(&resends);
    platform::setActivitySink([&](const QString& text, const platform::ActivityFlags&) {
        if (text == QStringLiteral("No tapi devices found")) order.push_back("dial-out");
    });
    RedirectedPrints().Clear();
    addTill(Source);
    addTill(Printer);
    online(Printer);
    const auto unfinishedPrintJob = [&] {
        QByteArray part = dispatchtest::bytes({0x00, Printer, 0, 'D', 2});
        part += QByteArray(250, 'x');   // a full part: more of the job is to come
        Process_Struct msg(Source, reinterpret_cast<const uint8_t*>(part.constData()), int(part.size()), 0, 0,
                           QString());
        HandleRedirectedPrint(msg, SRMStruct{});
        clock.ticks_ += RedirectedPrintResendMs + 1;
    };
    // Dial-up records due daily at 10:01 and at 10:04.
    for (const auto& [number, minute] : {std::pair{1, 1}, std::pair{2, 4}}) {
        Record<DialupStruct> r;
        r.SetDefaults();
        r.setNumber(uint16_t(number));
        r.setPhone(QStringLiteral("5550100"));
        r.setDay(DailyDay);
        r.setTime(hms(10, minute));
        RecordStores::instance()->store(StoreKind::Dialup).AddRecord(r.data(), r.data(), true);
    }
    MinuteJobServices& jobs = MinuteJobs();
    jobs.startTimeAttendanceReport = [&](const QDateTime&) { order.push_back("time-attendance"); };
    jobs.runFtpSchedule = [&] { order.push_back("ftp"); };
    jobs.runProgramRPLFile = [] {};
    SystemSettings().setFtpExchange(1);
    MainTimer timer(2);
    clock.now_ = at(2026, 12, 14, 10, 0, 5);
    timer.Tick();   // minute 0 is the minute the timer starts with
    EXPECT_EQ(timer.minuteRuns(), 0u);
    unfinishedPrintJob();
    clock.now_ = at(2026, 12, 14, 10, 1, 0);
    timer.Tick();
    timer.Tick();
    EXPECT_EQ(timer.minuteRuns(), 1u);
    EXPECT_EQ(order, (std::vector<std::string>{"prints", "dial-out", "ftp"}));
    order.clear();
    unfinishedPrintJob();
    clock.now_ = at(2026, 12, 14, 10, 4, 0);   // three minutes later
    timer.Tick();
    EXPECT_EQ(timer.minuteRuns(), 2u);
    EXPECT_EQ(order, (std::vector<std::string>{"prints", "dial-out", "time-attendance", "ftp"}));
    platform::setActivitySink(nullptr);
    tillstore::InstallTillMessageQueue(&queue);
    RedirectedPrints().Clear();
    jobs.startTimeAttendanceReport = nullptr;
    jobs.runFtpSchedule = nullptr;
    jobs.runProgramRPLFile = nullptr;
}

// The status bar's sale figures start again once a day, at the first minute
// past their reset moment.
TEST_F(ScheduleTest, TheSaleFiguresResetOnceADayPastTheirMoment) {
    SettableClock clock;
    platform::ScopedClock installed(&clock);
    const bool hadStatistics = links::SaleStats() != nullptr;
    links::CreateStatistics();
    links::TSaleStats& stats = *links::SaleStats();
    services::MainWindowState& w = services::MainState();
    const int32_t resetTimeBefore = w.statusbarResetTime;
    const int64_t lastResetBefore = w.statusbarLastReset;
    w.statusbarResetTime = 1 + 3600 / 4;   // 06:00
    w.statusbarLastReset = 0;
    MinuteJobs().runProgramRPLFile = [] {};
    MainTimer timer;
    struct Case {
        QDateTime now;
        bool reset;
    };
    const Case cases[] = {
        {at(2026, 12, 14, 5, 59, 0), false},
        {at(2026, 12, 14, 6, 1, 0), true},
        {at(2026, 12, 14, 6, 2, 0), false},   // once a day
        {at(2026, 12, 15, 6, 1, 0), true},
    };
    for (const Case& c : cases) {
        stats.AddSale(250);
        clock.now_ = c.now;
        timer.EveryMinute();
        EXPECT_EQ(stats.Transactions == 0, c.reset) << c.now.toString().toStdString();
    }
    w.statusbarResetTime = resetTimeBefore;
    w.statusbarLastReset = lastResetBefore;
    if (!hadStatistics) links::FreeStatistics();
    MinuteJobs().runProgramRPLFile = nullptr;
}

TEST(StatusBarReset, OneUnitIsAThreeThousandSixHundredthOfADay) {
    EXPECT_EQ(StatusBarResetMoment(1, QDate(2026, 12, 14)), at(2026, 12, 14, 0, 0, 0));
    EXPECT_EQ(StatusBarResetMoment(151, QDate(2026, 12, 14)), at(2026, 12, 14, 1, 0, 0));
}
