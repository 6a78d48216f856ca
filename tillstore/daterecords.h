#pragma once
// The till side's date and time values: three unsigned 16-bit words each,
// {day, month, year (four digits)} and {second, minute, hour}, as till
// messages, sale records and daily file names carry them. Gregorian leap
// years throughout.

#include <cstdint>

namespace tillstore {

struct DateRecord {
    uint16_t day = 0;
    uint16_t month = 0;
    uint16_t year = 0;
    // Three little-endian words at p, in the order above.
    static DateRecord read(const uint8_t* p);
    void write(uint8_t* p) const;
};

struct TimeRecord {
    uint16_t second = 0;
    uint16_t minute = 0;
    uint16_t hour = 0;
    static TimeRecord read(const uint8_t* p);
    void write(uint8_t* p) const;
};

// Today's local date and the local time, from the system clock.
void GetCurrentDateRecord(DateRecord& date);
void GetCurrentTimeRecord(TimeRecord& time);

// 0 = Sunday .. 6 = Saturday; -1 for a year of 1900 or earlier (or a month
// outside 1 to 12).
int DayOfWeek(const DateRecord& date);

void NextDay(DateRecord& date);
void PreviousDay(DateRecord& date);
void StepToPreviousMonthEnd(DateRecord& date);
// Same day next month; when that month is too short, the 1st of the month
// after it.
void NextMonthSameDay(DateRecord& date);
// NextDay, then true while the new date is not after `end`.
bool NextDayNotAfter(DateRecord& date, const DateRecord& end);
// Leap years from firstYear up to, not including, endYear.
int LeapYearsBetween(int firstYear, int endYear);
// a earlier than b; equal dates answer !strict.
bool DateIsBefore(const DateRecord& a, const DateRecord& b, bool strict);
// 1 when (d1, t1) is earlier than (d2, t2), 0 when later, 2 when equal.
int CompareDateTime(const TimeRecord& t1, const DateRecord& d1, const TimeRecord& t2, const DateRecord& d2);
// start <= (d, t) < end
bool DateTimeInRange(const TimeRecord& t, const DateRecord& d, const TimeRecord& endTime, const DateRecord& endDate,
                     const TimeRecord& startTime, const DateRecord& startDate);
bool SameTime(TimeRecord a, TimeRecord b);
bool SameDate(DateRecord a, DateRecord b);
// inner + 1; at the inner limit inner restarts at 0 and outer + 1. False
// once outer reaches its limit.
bool StepNestedCounter(int& outer, int outerLimit, int& inner, int innerLimit);

// Marks a till sale record that carries a time stamp (low word of a).
constexpr uint16_t TillTimeStampMark = 0xFFF5;
// Decodes the time stamp of a till sale record read as two 32-bit words:
// second and minute in bytes 2, 3 of a; hour, day, month and two-digit year
// in bytes 0-3 of c. Without the mark: the current date and time.
void DecodeTillDateTime(TimeRecord& time, DateRecord& date, uint32_t a, uint32_t c);

} // namespace tillstore
