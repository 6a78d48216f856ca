#pragma once
// Date values as the tills and the older record files hold them.
//   TDateTime: days since 30 December 1899 as a double, the fraction is the
//              time of day (negative values count back with a positive
//              fraction, as the original date type did).
//   Grid day:  days since 1 January 1600 (day 0), used by the grid components.
// Both over the proleptic Gregorian calendar.

#include <cstdint>
#include <QDate>
#include <QDateTime>
#include <QTime>

namespace platform {

using TDateTime = double;

bool isLeapYear(int year);
int daysInMonth(int year, int month);
bool isValidDate(int year, int month, int day);

// Whole days; answers false for an impossible date.
bool encodeDate(int year, int month, int day, TDateTime& out);
// Time of day as a fraction; false outside 0:00:00.000 .. 23:59:59.999.
bool encodeTime(int hour, int minute, int second, int msec, TDateTime& out);
void decodeDate(TDateTime value, int& year, int& month, int& day);
void decodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);

TDateTime toDateTimeValue(const QDateTime& dt);
QDateTime fromDateTimeValue(TDateTime value);
TDateTime toDateValue(const QDate& d);
QDate fromDateValue(TDateTime value);

// Day of the week, 1 = Sunday .. 7 = Saturday, as the original DayOfWeek.
int dayOfWeekSundayFirst(const QDate& d);

int32_t toGridDay(const QDate& d);
QDate fromGridDay(int32_t day);

} // namespace platform
