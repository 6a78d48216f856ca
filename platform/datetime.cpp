/*
 * Converts calendar dates and times to and from day-count values, using Qt's Julian day numbers as
 * the common scale. Each format is the Julian day minus that of its own day 0. Decoding goes
 * through split, which must agree with the sign rule in toDateTimeValue for values to survive a
 * round trip.
 */
#include "platform/datetime.h"

#include <cmath>

namespace platform {

namespace {
constexpr qint64 kJulianOf18991230 = 2415019;
constexpr qint64 kJulianOf16000101 = 2305448;
constexpr double kMsPerDay = 86400000.0;
} // namespace

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

bool isValidDate(int y, int m, int d) { return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m); }

bool encodeDate(int y, int m, int d, TDateTime& out) {
    // On failure `out` keeps its earlier value.
    if (!isValidDate(y, m, d)) return false;
    // 1 January 1900 is Julian day 2415021, so it gives 2.
    out = double(QDate(y, m, d).toJulianDay() - kJulianOf18991230);
    return true;
}

bool encodeTime(int h, int mi, int s, int ms, TDateTime& out) {
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) return false;
    // 06:00 is 21600000 ms, giving 0.25.
    out = (((h * 60 + mi) * 60 + s) * 1000.0 + ms) / kMsPerDay;
    return true;
}

namespace {
// Splits a value into whole days and milliseconds of the day; negative
// values keep a positive time part, as the original type does.
void split(TDateTime v, qint64& days, qint64& ms) {
    // Truncation goes towards zero, so -1.25 is day -1 at 06:00, which is 29 December 1899.
    days = qint64(std::trunc(v));
    double frac = std::fabs(v - std::trunc(v));
    ms = qint64(std::llround(frac * kMsPerDay));
    // Rounding can reach a full day: 1.9999999999 becomes day 2 at 0 ms. Negative values carry
    // away from zero.
    if (ms >= qint64(kMsPerDay)) { ms -= qint64(kMsPerDay); days += v < 0 ? -1 : 1; }
}
} // namespace

void decodeDate(TDateTime v, int& y, int& m, int& d) {
    qint64 days, ms;
    split(v, days, ms);
    const QDate q = QDate::fromJulianDay(days + kJulianOf18991230);
    // One calendar conversion for all three parts.
    if (q.isValid())
        q.getDate(&y, &m, &d);
    else
        y = m = d = 0;
}

void decodeTime(TDateTime v, int& h, int& mi, int& s, int& ms) {
    qint64 days, msOfDay;
    split(v, days, msOfDay);
    h = int(msOfDay / 3600000);
    mi = int(msOfDay / 60000 % 60);
    s = int(msOfDay / 1000 % 60);
    ms = int(msOfDay % 1000);
}

TDateTime toDateValue(const QDate& d) { return double(d.toJulianDay() - kJulianOf18991230); }
QDate fromDateValue(TDateTime v) { int y, m, d; decodeDate(v, y, m, d); return QDate(y, m, d); }

TDateTime toDateTimeValue(const QDateTime& dt) {
    double days = toDateValue(dt.date());
    double frac = dt.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before day 0 the time is subtracted, so 29 December 1899 06:00 gives -1.25, as split
    // expects.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime fromDateTimeValue(TDateTime v) {
    int h, mi, s, ms;
    decodeTime(v, h, mi, s, ms);
    return QDateTime(fromDateValue(v), QTime(h, mi, s, ms));
}

// Qt counts Monday as 1 and Sunday as 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday 7.
int dayOfWeekSundayFirst(const QDate& d) { return d.dayOfWeek() % 7 + 1; }

int32_t toGridDay(const QDate& d) { return int32_t(d.toJulianDay() - kJulianOf16000101); }
QDate fromGridDay(int32_t day) { return QDate::fromJulianDay(day + kJulianOf16000101); }

} // namespace platform
