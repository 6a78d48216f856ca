/*
 * Turns each clerk's clock events into priced shifts and report lines. WalkClerks runs one
 * ClerkWalk over the clerks: walk opens a shift at a clock-in, and shiftLine closes it, has
 * AccrueShiftCost price it and then adds its length to the clerk's total. A shift still open after
 * the last event is closed at the report time and checked by minors. The events must already be in
 * time order. Lengths are in days and rates are per hour, so pricing multiplies by 24.
 */
#include "reports/shiftcosts.h"

#include <algorithm>
#include <cmath>

#include "reports/reporttext.h"

namespace reports {

namespace {

constexpr double Hour = 1.0 / 24.0;

double timeOfDay(platform::TDateTime v) { return v - std::floor(v); }

QString hm(const Event& e) { return QString::asprintf("%.2u:%.2u", unsigned(e.time.hour), unsigned(e.time.minute)); }

} // namespace

// The extra year keeps a level in force until the birthday after its age: born 10 May 2010 with
// age 15 gives 10 May 2026. Born 29 February 2008 with age 17 gives the year 2026, where day 29
// would make the date invalid.
QDate AgeLimitDate(const QDate& birth, double age) {
    if (!birth.isValid()) return {};
    const int year = int(std::trunc(birth.year() + age + 1));
    int day = birth.day();
    if (birth.month() == 2 && day == 29 && !QDate::isLeapYear(year)) day = 28;
    return QDate(year, birth.month(), day);
}

// Adds to cost instead of setting it, so a clerk's cost grows from shift to shift. counted must
// not yet include this shift.
bool AccrueShiftCost(THourlySalesData& table, platform::TDateTime start, platform::TDateTime end,
                     const TClockTimeData& c, double counted, double& cost) {
    const double M = c.OT_Hours1 / 24, N = c.OT_Hours2 / 24;
    const double R = c.Rate;
    // Level 1 paid at its multiplier only while it is on.
    const double r1 = (c.OT_Rate1 != 0 ? c.OT_Rate1 : 1.0) * R, r2 = c.OT_Rate2 * R;
    double S = c.PreviousHoursWorked + counted;
    bool overtime = false;
    double s = start;
    // A shift whose first slice ends in day 0 of the date-time scale, as with times left at 0, is
    // not priced.
    if (std::floor(std::min(s + Hour, end)) == 0) return false;
    while (s < end) {
        const double e = std::min(s + Hour, end);
        const double seg = e - s;
        double slice;
        // Level 2 is tried before level 1, so a slice that reaches both is split three ways. With
        // limits of 8 and 8.5 hours and 7.75 hours worked, a one-hour slice gives t2 0.25, t1 0.5
        // and t0 0.25 hours.
        if (c.OT_Rate2 != 0 && S + seg > N) {
            overtime = true;
            double t2, t1, t0;
            if (S > N) {
                t2 = seg;
                t1 = t0 = 0;
            } else {
                t2 = S + seg - N;
                if (S > M) {
                    t1 = N - S;
                    t0 = 0;
                } else {
                    t1 = std::abs(N - M);
                    t0 = seg - t1 - t2;
                }
            }
            slice = 24 * (t2 * r2 + t1 * r1 + t0 * R);
        } else if (c.OT_Rate1 != 0 && S + seg > M) {
            overtime = true;
            double u1, u0;
            if (S > M) {
                u1 = seg;
                u0 = 0;
            } else {
                // With a limit of 8 hours and 7.5 worked, half of a one-hour slice is overtime; at
                // rate 20 and multiplier 1.5 that costs 15 + 10 = 25.
                u1 = S + seg - M;
                u0 = seg - u1;
            }
            slice = 24 * (u1 * r1 + u0 * R);
        } else {
            slice = 24 * seg * R;
        }
        cost += slice;
        // The whole slice is booked in the hour in which it starts: 09:40 to 11:10 gives one slice
        // for hour 9 and a half-hour slice for hour 10.
        const Event se = EventFromValue(s);
        AddHourJobCost(table, se.time.hour % 24, c.JobTypeID, slice);
        S += seg;
        if (e >= end) break;
        s = e;
    }
    return overtime;
}

namespace {

// Works on one clerk at a time. walk resets the clerk's days (J_), cost (K_) and open shift, while
// print_ keeps its last value.
class ClerkWalk {
public:
    ClerkWalk(THourlySalesData& table, const ShiftWalkInput& in, ShiftWalkResult& out)
        : table_(table), in_(in), out_(out) {}

    void walk(const TClerkObject& clerk) {
        clerk_ = clerk.ClerkID;
        QDate birth;
        const QString name = in_.clerkName ? in_.clerkName(clerk_, birth) : QStringLiteral("Unknown");
        birth_ = birth;
        pending_ = QStringLiteral("\r\n%1(#%2)\r\n").arg(name).arg(clerk_);
        // pending_ is emptied once the heading is printed, so minors() needs a copy of its own.
        headingCopy_ = pending_;
        J_ = K_ = 0;
        open_ = false;
        openIn_ = TClockTimeData();
        shiftStart_ = 0;
        hoursToOvertime_ = 0;
        for (const TClockTimeData& c : clerk.ClockTimes) {
            if (c.Kind == 0) {
                // A second clock-in without a clock-out between ends the earlier shift at the new
                // time, so its hours still count.
                if (open_) shiftLine(c.DateTime, false);
                open_ = true;
                openIn_ = c;
                shiftStart_ = c.DateTime;
                limit1_ = AgeLimitDate(birth_, c.M_Age1);
                limit2_ = AgeLimitDate(birth_, c.M_Age2);
                const double worked = (in_.now - shiftStart_) + c.PreviousHoursWorked;
                hoursToOvertime_ = 0;
                if (in_.kind == 2) {
                    const double M = c.OT_Hours1 / 24, N = c.OT_Hours2 / 24;
                    double T = 0;
                    if (M != 0 && N != 0)
                        T = std::min(M, N);
                    else
                        T = M != 0 ? M : N;
                    // Held in days despite the name. With limits of 38 and 45 hours and 34 hours
                    // worked, T is 38 hours and shiftLine prints 4.00hrs to OT.
                    if (T != 0 && worked < T) hoursToOvertime_ = T - worked;
                    print_ = worked > in_.otWarningHours / 24 && (c.OT_Rate1 != 0 || c.OT_Rate2 != 0);
                } else {
                    print_ = true;
                }
                if (print_) {
                    out_.body += pending_;
                    pending_.clear();
                    out_.body += QStringLiteral("  ") + hm(EventFromValue(c.DateTime));
                }
            } else {
                shiftLine(c.DateTime, false);
                shiftStart_ = 0;
            }
        }
        if (open_) shiftLine(in_.now, true);
        out_.reportHours += J_;
        out_.reportCost += K_;
        if (in_.kind == 0 || print_) out_.body += QString::asprintf("Total: %.2f hrs, Cost $%.2f\r\n", J_ * 24, K_);
    }

    bool print_ = true;  // carries from clerk to clerk

private:
    void shiftLine(platform::TDateTime end, bool stillOpen) {
        QString marker;
        if (!open_) {
            if (print_) {
                out_.body += pending_;
                pending_.clear();
                out_.body += QStringLiteral("  Unknown");
            }
        } else {
            // J_ is passed before this shift is added, or the shift would count twice toward
            // overtime. minors() needs J_ with the shift included, so it runs after the addition.
            if (AccrueShiftCost(table_, shiftStart_, end, openIn_, J_, K_)) marker = QStringLiteral("OT");
            J_ += end - shiftStart_;
            if (stillOpen) minors();
            open_ = false;
        }
        if (!print_) return;
        const Event e = EventFromValue(end);
        const QString tail = Field(marker, -2) + QLatin1Char(' ') + openIn_.JobDescription;
        if (tillstore::SameDate(e.date, in_.tradingDate))
            out_.body += QStringLiteral(" - ") + hm(e) + (stillOpen ? QStringLiteral("*") : QStringLiteral(" ")) + tail;
        else
            out_.body += QStringLiteral(" - ") + hm(e) + QLatin1Char(' ') + DayMonth(e.date) +
                         (stillOpen ? QStringLiteral(" *") : QStringLiteral("  ")) + tail;
        if (hoursToOvertime_ != 0)
            out_.body += QString::asprintf("\r\n                   (%.2fhrs to OT)", hoursToOvertime_ * 24);
        out_.body += QStringLiteral("\r\n");
    }

    void minors() {
        if (!birth_.isValid()) return;  // no date of birth: not treated as a minor
        const QDate trading(in_.tradingDate.year, in_.tradingDate.month, in_.tradingDate.day);
        struct Level { double age, hours, start, finish; QDate limit; };
        const Level l1{openIn_.M_Age1, openIn_.M_Hours1, openIn_.M_Start1, openIn_.M_Finish1, limit1_};
        const Level l2{openIn_.M_Age2, openIn_.M_Hours2, openIn_.M_Start2, openIn_.M_Finish2, limit2_};
        // The level with the earlier limit date is tried first, and a level with age 0 is off.
        // With ages 15 and 17, a clerk of 16 is past the first limit and gets the second level.
        const bool firstIsOne = limit1_ < limit2_;
        const Level* order[2] = {firstIsOne ? &l1 : &l2, firstIsOne ? &l2 : &l1};
        const Level* level = nullptr;
        for (const Level* l : order)
            if (l->age != 0 && trading < l->limit) {
                level = l;
                break;
            }
        if (!level) return;
        QString messages;
        if (J_ + openIn_.PreviousHoursWorked > level->hours / 24)
            messages += QStringLiteral("    has exceeded allowed hours\r\n");
        // start and finish are compared as fractions of a day, so 0.75 means 18:00, unlike the
        // allowed hours above, which are divided by 24.
        if (timeOfDay(shiftStart_) < level->start || timeOfDay(in_.now) > level->finish)
            messages += QStringLiteral("    is clocked in outside allowed times\r\n");
        if (messages.isEmpty()) return;
        if (out_.minorLocation == 0) out_.minorLocation = uint32_t(openIn_.LocationID);
        // Stays true when no automatic clock-out applies, so the breach goes to minorText. An
        // empty or refusing clockOut sends it to minorNotClockedOut.
        bool clockedOut = true;
        if (in_.kind == 4 && in_.autoClockOut)
            clockedOut = in_.clockOut && in_.clockOut(clerk_, openIn_.TillID, openIn_.LocationID);
        (clockedOut ? out_.minorText : out_.minorNotClockedOut) += headingCopy_ + messages;
    }

    THourlySalesData& table_;
    const ShiftWalkInput& in_;
    ShiftWalkResult& out_;
    uint32_t clerk_ = 0;
    QDate birth_, limit1_, limit2_;
    QString pending_, headingCopy_;
    double J_ = 0, K_ = 0;
    bool open_ = false;
    TClockTimeData openIn_;
    platform::TDateTime shiftStart_ = 0;
    double hoursToOvertime_ = 0;
};

} // namespace

ShiftWalkResult WalkClerks(TReportData& data, THourlySalesData& table, const ShiftWalkInput& in) {
    ShiftWalkResult out;
    ClerkWalk walk(table, in, out);
    for (const auto& clerk : data.Clerks())
        if (!clerk->ClockTimes.empty()) walk.walk(*clerk);
    return out;
}

} // namespace reports
