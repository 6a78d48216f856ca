#include "tillstore/daterecords.h"

#include <algorithm>
#include "platform/clock.h"
#include "platform/datetime.h"

namespace tillstore {

namespace {
uint16_t word(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
void putWord(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
int monthLength(int year, int month) { return platform::daysInMonth(year, month); }
void stepMonth(DateRecord& date) {
    ++date.month;
    if (date.month > 12) {
        date.month = 1;
        ++date.year;
    }
}
} // namespace

DateRecord DateRecord::read(const uint8_t* p) { return {word(p), word(p + 2), word(p + 4)}; }
void DateRecord::write(uint8_t* p) const {
    putWord(p, day);
    putWord(p + 2, month);
    putWord(p + 4, year);
}
TimeRecord TimeRecord::read(const uint8_t* p) { return {word(p), word(p + 2), word(p + 4)}; }
void TimeRecord::write(uint8_t* p) const {
    putWord(p, second);
    putWord(p + 2, minute);
    putWord(p + 4, hour);
}

void GetCurrentDateRecord(DateRecord& date) {
    const QDate d = platform::clock().now().date();
    date = {uint16_t(d.day()), uint16_t(d.month()), uint16_t(d.year())};
}

void GetCurrentTimeRecord(TimeRecord& time) {
    const QTime t = platform::clock().now().time();
    time = {uint16_t(t.second()), uint16_t(t.minute()), uint16_t(t.hour())};
}

int LeapYearsBetween(int firstYear, int endYear) {
    int n = 0;
    for (int y = firstYear; y < endYear; ++y)
        if (platform::isLeapYear(y)) ++n;
    return n;
}

int DayOfWeek(const DateRecord& date) {
    if (date.year <= 1900 || date.month < 1 || date.month > 12) return -1;
    int dayOfYear = date.day;
    for (int m = 1; m < date.month; ++m) dayOfYear += monthLength(date.year, m);
    const long sum = long(dayOfYear) + LeapYearsBetween(1900, date.year) + 365L * (date.year - 1900);
    return int(sum % 7);
}

void NextDay(DateRecord& date) {
    ++date.day;
    if (date.day > monthLength(date.year, date.month)) {
        date.day = 1;
        stepMonth(date);
    }
}

void StepToPreviousMonthEnd(DateRecord& date) {
    if (date.month > 1) {
        --date.month;
        date.day = uint16_t(monthLength(date.year, date.month));
    } else {
        --date.year;
        date.month = 12;
        date.day = 31;
    }
}

void PreviousDay(DateRecord& date) {
    if (date.day > 1)
        --date.day;
    else
        StepToPreviousMonthEnd(date);
}

void NextMonthSameDay(DateRecord& date) {
    stepMonth(date);
    // A day the next month lacks becomes the first of the month after.
    if (date.day > monthLength(date.year, date.month)) {
        date.day = 1;
        stepMonth(date);
    }
}

bool NextDayNotAfter(DateRecord& date, const DateRecord& end) {
    NextDay(date);
    return DateIsBefore(date, end, false);
}

namespace {
int compareDates(const DateRecord& a, const DateRecord& b) {
    if (a.year != b.year) return a.year < b.year ? -1 : 1;
    if (a.month != b.month) return a.month < b.month ? -1 : 1;
    if (a.day != b.day) return a.day < b.day ? -1 : 1;
    return 0;
}
int compareTimes(const TimeRecord& a, const TimeRecord& b) {
    if (a.hour != b.hour) return a.hour < b.hour ? -1 : 1;
    if (a.minute != b.minute) return a.minute < b.minute ? -1 : 1;
    if (a.second != b.second) return a.second < b.second ? -1 : 1;
    return 0;
}
int compareStamps(const TimeRecord& t1, const DateRecord& d1, const TimeRecord& t2, const DateRecord& d2) {
    const int c = compareDates(d1, d2);
    return c != 0 ? c : compareTimes(t1, t2);
}
} // namespace

bool DateIsBefore(const DateRecord& a, const DateRecord& b, bool strict) {
    const int c = compareDates(a, b);
    return c < 0 || (c == 0 && !strict);
}

int CompareDateTime(const TimeRecord& t1, const DateRecord& d1, const TimeRecord& t2, const DateRecord& d2) {
    const int c = compareStamps(t1, d1, t2, d2);
    return c < 0 ? 1 : c > 0 ? 0 : 2;
}

bool DateTimeInRange(const TimeRecord& t, const DateRecord& d, const TimeRecord& endTime, const DateRecord& endDate,
                     const TimeRecord& startTime, const DateRecord& startDate) {
    return compareStamps(t, d, startTime, startDate) >= 0 && compareStamps(t, d, endTime, endDate) < 0;
}

bool SameTime(TimeRecord a, TimeRecord b) {
    return a.second == b.second && a.minute == b.minute && a.hour == b.hour;
}

bool SameDate(DateRecord a, DateRecord b) { return a.day == b.day && a.month == b.month && a.year == b.year; }

bool StepNestedCounter(int& outer, int outerLimit, int& inner, int innerLimit) {
    ++inner;
    if (inner >= innerLimit) {
        inner = 0;
        ++outer;
        if (outer >= outerLimit) return false;
    }
    return true;
}

void DecodeTillDateTime(TimeRecord& time, DateRecord& date, uint32_t a, uint32_t c) {
    if ((a & 0xFFFF) != TillTimeStampMark) {
        GetCurrentDateRecord(date);
        GetCurrentTimeRecord(time);
        return;
    }
    auto byteOf = [](uint32_t v, int n) { return uint16_t((v >> (8 * n)) & 0xFF); };
    // An hour of 24 is no time of day: the latest valid hour is 23.
    time.hour = std::min<uint16_t>(byteOf(c, 0), 23);
    time.second = std::min<uint16_t>(byteOf(a, 2), 59);
    time.minute = std::min<uint16_t>(byteOf(a, 3), 59);
    const uint16_t day = byteOf(c, 1);
    date.day = day == 0 ? 1 : std::min<uint16_t>(day, 31);
    const uint16_t month = byteOf(c, 2);
    date.month = month == 0 ? 1 : std::min<uint16_t>(month, 12);
    const uint16_t year = byteOf(c, 3);
    date.year = uint16_t(1900 + year + (year < 90 ? 100 : 0));
}

} // namespace tillstore
