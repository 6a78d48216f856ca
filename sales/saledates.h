#pragma once
// Date, time and daily-file helpers of sale posting: time differences, day
// numbers, stepping back through the daily files, the daily sales file of a
// record, the next stored sale in a daily sales file, and the launchers of
// the report threads a till's report request asks for.
//
// Main thread (the report launchers hand their request to a thread of the
// reports layer and return at once). Dates follow the real calendar.

#include <cstdint>
#include <functional>
#include <QString>
#include "tillstore/datedfiles.h"
#include "tillstore/daterecords.h"

namespace sales {

// (A as seconds of the day) - (B as seconds of the day); no wrap at midnight.
int32_t TimeDifferenceSeconds(const tillstore::TimeRecord& a, const tillstore::TimeRecord& b);
// 1 for 1 January.
int DayOfYear(const tillstore::DateRecord& date);
// Steps the date one calendar day back; false when the new date lies before
// the limit (the date stays stepped), else the day's file name with the
// three-letter extension.
bool PreviousDayFileName(tillstore::DateRecord& date, const tillstore::DateRecord& limit, QString& name,
                         const QString& extension);
// The daily sales file name for a time stamp record's date, today's for any
// other record. The record is 8 bytes.
QString SalesFileNameForRecord(const uint8_t* record);

// Moves the cursor onto the record before the next sale header, refilling
// the buffer from the file as it runs out; at the end of the file cursor and
// count become 0. A cursor of 65535 wraps to 0 on the next step.
void SeekNextSaleHeader(tillstore::EightByteBuffer& buffer, uint16_t& count, uint16_t& cursor, int handle);

// A report request of a till (answered by the report thread itself).
struct ReportRequest {
    uint16_t requestingClerk = 0;
    tillstore::TimeRecord time;
    tillstore::DateRecord date;
    int32_t number = 0;  // clerk or location number
    uint16_t tillId = 0;
    uint8_t optionA = 0, optionB = 0;
    int kind = 0;
};
// The report threads live in the reports layer; it installs its starters
// here. An empty starter starts nothing and says so in the journal.
struct ReportLaunchers {
    std::function<void(const ReportRequest&)> consolidated;
    std::function<void(const ReportRequest&)> timeAttendance;
};
void InstallReportLaunchers(ReportLaunchers launchers);
void LaunchConsolidatedReport(const ReportRequest& request);
void LaunchTimeAttendanceReport(const ReportRequest& request);

} // namespace sales
