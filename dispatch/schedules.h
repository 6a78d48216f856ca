#pragma once
// Time-of-day schedules of the areas: price-level and keypad schedule
// entries open a window in the week (or, for keypads, between two dated
// moments); while it is open the area's tills use the scheduled level or
// keypad. Applying one only changes the till records and raises their
// pending-update flag; the update engine sends the change.
//
// Week times are (day of the week 0 Sunday .. 6 Saturday, seconds since
// midnight); dates are day numbers from 1 January 1600. Main thread only:
// the records are changed in place in the stores.

#include <cstdint>
#include <QDateTime>

namespace tillstore {
class ListStruct;
class ScheduleChangeStruct;
class PriceLevelChangeStruct;
class KeypadChangeStruct;
class TillStruct;
}

namespace dispatch {

constexpr int DailyDay = 7, DatedDay = 8;

bool WeekTimeLess(int32_t day1, int32_t time1, int32_t day2, int32_t time2);
// (day number + 6) mod 7, 0 Sunday.
int DayOfWeek(int32_t dayNumber);
int32_t DayNumber(const QDate& date);
// Setting 7 (daily) or the date's day of the week.
bool DayMatches(int32_t day, const QDate& date);
// The same minute of a matching day.
bool IsDialUpDue(int32_t day, int32_t time, const QDateTime& now);

bool WeeklyWindowOpen(int32_t startDay, int32_t startTime, int32_t endDay, int32_t endTime, const QDateTime& now);
bool AreaHasPriceLevel(uint16_t area, int32_t level);
bool IsPriceLevelScheduleOpen(const tillstore::PriceLevelChangeStruct& entry, const QDateTime& now);
bool IsKeypadScheduleOpen(const tillstore::KeypadChangeStruct& entry, const QDateTime& now);

// Level -1 is the area's default level (false when the area is missing).
bool ResolvePriceLevel(int32_t& out, int32_t level, uint16_t area);
int KeypadFamilyOfTerminal(uint8_t terminalType);
bool SetScheduledKeypad(const tillstore::TillStruct& till, int32_t keypad);
void SetAreaTillsPriceLevel(uint16_t area, int32_t level);
bool ApplyPriceLevelSchedule(const tillstore::ScheduleChangeStruct& entry, int32_t level, tillstore::ListStruct& tills);
bool ApplyKeypadSchedule(const tillstore::ScheduleChangeStruct& entry, int32_t keypad, tillstore::ListStruct& tills);

// Once a minute (file mode).
void RunPriceLevelSchedules(const QDateTime& now);
void RunKeypadSchedules(const QDateTime& now);
// At the start of communications: the active entries again, no window test.
void ApplyPriceLevelSchedules();
void ApplyKeypadSchedules();

} // namespace dispatch
