/*
 * Helpers for posting sales: they compare times, step dates back through the dated files, find the
 * next sale header in a buffered file and start reports. SeekNextSaleHeader keeps its place in the
 * caller's buffer, count and cursor, so a caller hands the same three back on the next call. The
 * launch functions go through one shared set of starters, and a request without a starter ends as
 * an activity line.
 */
#include "sales/saledates.h"

#include "platform/files.h"
#include "sales/salerecords.h"
#include "tillstore/sharedhelpers.h"

namespace sales {

namespace {
// Built on first use, so a launch that comes before the install finds empty starters.
ReportLaunchers& launchers() {
    static ReportLaunchers l;
    return l;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
} // namespace

int32_t TimeDifferenceSeconds(const tillstore::TimeRecord& a, const tillstore::TimeRecord& b) {
    auto secs = [](const tillstore::TimeRecord& t) { return 3600 * int32_t(t.hour) + 60 * int32_t(t.minute) + t.second; };
    return secs(a) - secs(b);
}

// Sums the full months before the date, adds the day, and from March on the leap day: 1 March 2024
// is 31 + 28 + 1 + 1 = 61.
int DayOfYear(const tillstore::DateRecord& date) {
    static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int n = 0;
    for (int m = 1; m < date.month && m <= 12; ++m) n += lengths[m - 1];
    n += date.day;
    if (date.month > 2 && leapYear(date.year)) ++n;
    return n;
}

bool PreviousDayFileName(tillstore::DateRecord& date, const tillstore::DateRecord& limit, QString& name,
                         const QString& extension) {
    tillstore::PreviousDay(date);
    // On false the name keeps its old value.
    if (tillstore::DateIsBefore(date, limit, true)) return false;
    name = tillstore::FormatDatedFileName(date, extension);
    return true;
}

QString SalesFileNameForRecord(const uint8_t* record) {
    tillstore::TimeRecord time;
    tillstore::DateRecord date;
    uint8_t copy[salerecord::Size];
    // SaleRecord works on a writable view, so the const record is copied first.
    std::memcpy(copy, record, sizeof copy);
    const SaleRecord r(platform::ByteView(copy, sizeof copy));
    if (r.code() == salerecord::TimeStamp)
        r.timeStamp(time, date);
    else
        tillstore::GetCurrentDateRecord(date);
    return tillstore::FormatDailySalesFileName(date);
}

void SeekNextSaleHeader(tillstore::EightByteBuffer& buffer, uint16_t& count, uint16_t& cursor, int handle) {
    for (;;) {
        cursor = uint16_t(cursor + 1);
        for (uint16_t i = cursor; i < count; ++i) {
            if (platform::ByteView(buffer.data(), buffer.size()).u16(size_t(i) * salerecord::Size) ==
                salerecord::SaleHeader) {
                // A header in slot 0 leaves 65535 here. The caller must step onto the header
                // before it seeks again, or the search finds the same one.
                cursor = uint16_t(i - 1);
                return;
            }
        }
        // The increment at the top turns this into 0, the first slot of the refilled buffer.
        cursor = 65535;
        int n = 0;
        if (!tillstore::ReadEightByteRecords(buffer, n, handle)) {
            cursor = 0;
            count = 0;
            return;
        }
        count = uint16_t(n);
    }
}

void InstallReportLaunchers(ReportLaunchers l) { launchers() = std::move(l); }

namespace {
void launch(const std::function<void(const ReportRequest&)>& starter, const char* report, const ReportRequest& q) {
    if (starter) {
        starter(q);
        return;
    }
    tillstore::PostActivityLine(QStringLiteral("%1 not started: no report service, till %2, kind %3")
                                    .arg(QLatin1String(report))
                                    .arg(q.tillId)
                                    .arg(q.kind),
                                platform::JournalOnly);
}
} // namespace

void LaunchConsolidatedReport(const ReportRequest& request) {
    launch(launchers().consolidated, "Consolidated report", request);
}

void LaunchTimeAttendanceReport(const ReportRequest& request) {
    launch(launchers().timeAttendance, "Time attendance report", request);
}

} // namespace sales
