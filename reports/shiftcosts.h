#pragma once
// The clerk walk of a time-attendance report: pairs each clerk's clock-ins
// and clock-outs into shifts, prices every shift in slices of at most an
// hour with the clerk's rate and the two overtime levels (spreading the cost
// over the hourly table by job type), lists the clerks near overtime, checks
// minors still on shift against their allowed hours and times and, for the
// automatic check, clocks minors in breach out.
//
// Worked times are date-time differences in days; hour settings are turned
// into days (divided by 24) before use. Costs are currency units. One walk
// per report, on the report's thread.

#include <cstdint>
#include <functional>
#include <QDate>
#include <QString>

#include "reports/hourlysales.h"
#include "reports/reportdata.h"

namespace reports {

struct ShiftWalkInput {
    uint8_t kind = 0;             // the report kind (0 to 4)
    platform::TDateTime now = 0;  // the moment the report runs
    DateRecord tradingDate;
    double otWarningHours = 0;    // OT_Warning
    bool autoClockOut = false;    // M_AutoClockOut, kind 4
    // The clerk's name and date of birth (invalid when none is known).
    std::function<QString(uint32_t clerk, QDate& birth)> clerkName;
    // The automatic clock-out; true when the clock-out was recorded.
    std::function<bool(uint32_t clerk, int32_t till, int32_t location)> clockOut;
};

struct ShiftWalkResult {
    QString body;          // clerk lines
    QString minorText;     // breaches of clerks still on shift
    // Breaches of clerks the automatic clock-out could not clock out (they
    // are not in minorText).
    QString minorNotClockedOut;
    uint32_t minorLocation = 0;
    double reportHours = 0;  // days
    double reportCost = 0;
};

// The age limit date of a minors' level: the birthday in the year (birth
// year + age + 1, whole part); a 29 February birthday falls on 28 February
// in a year without one.
QDate AgeLimitDate(const QDate& birth, double age);

// Prices one shift from start to end into the clerk cost and the hourly
// table; `counted` is the clerk's hours already counted in this report.
// Answers whether the shift reached overtime.
bool AccrueShiftCost(THourlySalesData& table, platform::TDateTime start, platform::TDateTime end,
                     const TClockTimeData& clockIn, double counted, double& cost);

ShiftWalkResult WalkClerks(TReportData& data, THourlySalesData& table, const ShiftWalkInput& in);

} // namespace reports
