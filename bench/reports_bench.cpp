// The consolidated report of all media, previous shift with the day start
// yesterday (three days of clerk files), over a day's sales file of 50,000
// sales of 40 clerks: the walk and the text, against reading the same files
// raw in the same run (every file read whole and its records summed).
// Goal: the report within three times the raw read.
#include <benchmark/benchmark.h>

#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/programfolder.h"
#include "reports/consolidated.h"
#include "tests/support/tempfolder.h"
#include "tillstore/clerkclock.h"
#include "tillstore/datedfiles.h"

// Its own namespace: the benches compile in batches.
namespace reports_bench {

namespace {

using tillstore::DateRecord;
using tillstore::TimeRecord;

// Sales must stay at or below 65,536: each sale writes its index into a 16-bit field, and higher
// ones would wrap round to numbers already used.
constexpr int Sales = 50000, Clerks = 40;

DateRecord dayOf(const QDate& d) { return {uint16_t(d.day()), uint16_t(d.month()), uint16_t(d.year())}; }

// Builds one 8-byte record: two 16-bit numbers at 0 and 2, then a signed 32-bit value at 4.
QByteArray rec(uint16_t code, uint16_t sub, int32_t value) {
    QByteArray r(8, '\0');
    platform::ByteView v(r);
    v.setU16(0, code);
    v.setU16(2, sub);
    v.setI32(4, value);
    return r;
}

struct Site {
    testsupport::TempProgramFolder folder;
    QStringList files;
    Site() {
        const QDate today = QDate::currentDate();
        // Today and the two days before it. Each day's file gets two entries per clerk, at 7 and
        // at 15 hours, so 80 entries.
        for (int back = 0; back < 3; ++back) {
            const QDate d = today.addDays(-back);
            QByteArray crs;
            for (int c = 1; c <= Clerks; ++c)
                for (int h : {7, 15})
                    crs += tillstore::clerkfile::Encode(0, TimeRecord{0, 0, uint16_t(h)}, dayOf(d), c);
            const QString name = tillstore::ClerkClockFileName(dayOf(d));
            folder.write(name, crs);
            files << name;
        }
        QByteArray sls;
        // Six records of 8 bytes per sale, 2,400,000 bytes in all. The factor 6 has to follow the
        // number of records appended per sale below.
        sls.reserve(Sales * 6 * 8);
        for (int i = 0; i < Sales; ++i) {
            // 7 and 1440 share no factor, so any 1,440 sales in a row hit every minute of the day
            // once, out of time order: sale 206 gives 1442 % 1440 = 2, two minutes past midnight.
            const int minute = (i * 7) % 1440;
            // Built by hand because its last five bytes hold separate values, where rec() would
            // write one 32-bit number: minute, hour, day, month and two-digit year.
            QByteArray stamp(8, '\0');
            platform::ByteView v(stamp);
            v.setU16(0, 0xFFF5);
            v.setU8(3, uint8_t(minute % 60));
            v.setU8(4, uint8_t(minute / 60));
            v.setU8(5, uint8_t(today.day()));
            v.setU8(6, uint8_t(today.month()));
            v.setU8(7, uint8_t(today.year() % 100));
            // The clerk number runs from 1 to 40, the same clerks that have entries in the clock
            // files.
            sls += rec(0xFFF3, uint16_t(i), 1 << 16) + stamp + rec(0xFFF6, uint16_t(1 + i % Clerks), 0) +
                   rec(uint16_t(1 + i % 500), 1, 450) + rec(uint16_t(1 + i % 300), 2, 125) +
                   rec(0xFFF0, uint16_t(1 + i % 4), 1000);
        }
        const QString name = tillstore::FormatDailySalesFileName(dayOf(today));
        folder.write(name, sls);
        files << name;
    }
};

// Built on the first call and kept until the program ends, so both benchmarks read the same files
// and the writing stays outside the timing loops.
Site& site() {
    static Site s;
    return s;
}

void BM_ConsolidatedReport(benchmark::State& state) {
    // Called only for its effect: the report finds the files by itself, but they must exist before
    // it runs.
    Site& s = site();
    (void)s;
    // Read once before the loop, so that every iteration asks for the same period.
    const QDateTime now = QDateTime::currentDateTime();
    const TimeRecord t{uint16_t(now.time().second()), uint16_t(now.time().minute()), uint16_t(now.time().hour())};
    for (auto _ : state) {
        reports::TConsolidatedReportsThread r(1, std::nullopt, t, dayOf(now.date()), 0, 1, reports::AllMedia, 0);
        // The period start comes from the report object, which must therefore be built first. The
        // data is new in each iteration, so nothing adds up from one to the next; Collect() fills
        // it before Compose() turns it into text.
        reports::TReportData data(0, false, true, r.PeriodStart(), r.PeriodStart());
        r.Collect(data);
        benchmark::DoNotOptimize(r.Compose(data));
    }
}
BENCHMARK(BM_ConsolidatedReport)->Unit(benchmark::kMillisecond);

void BM_ConsolidatedReportRawRead(benchmark::State& state) {
    Site& s = site();
    for (auto _ : state) {
        int64_t sum = 0;
        for (const QString& f : s.files) {
            const auto bytes = platform::readWholeFile(platform::programPath(f));
            if (!bytes) continue;
            const auto* p = reinterpret_cast<const uint8_t*>(bytes->constData());
            // Reads two bytes of every 8-byte step, enough to touch the whole file. The bound
            // keeps p[i + 4] inside the buffer and leaves out an incomplete tail; the sum has no
            // meaning and only keeps the reads from being optimised away.
            for (qsizetype i = 0; i + 8 <= bytes->size(); i += 8) sum += p[i] + p[i + 4];
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ConsolidatedReportRawRead)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace reports_bench
