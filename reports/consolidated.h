#pragma once
// The consolidated report of a till: hours worked and tenders taken per
// clerk over the current or the previous shift, and for a clerk who clocks
// out the cash and tips figures. A till's report request or a clock-out
// starts one TConsolidatedReportsThread; it reads the daily clerk and sales
// files (which the sales intake may append to meanwhile) and the takings and
// tips tables, composes the text and prints it on the requesting till's
// printer (or the till one of its ports redirects to), 250 characters a
// message.
//
// Threads: StartReport is called on the main thread; the report runs on a
// worker of its own (reportworker.h), with its own local-table connection,
// and reaches the till links and the record stores only through the main
// thread. It writes no file and no table. A stale request (another day, or
// more than 180 seconds from now) ends without output; so does any failure.

#include <atomic>
#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>

#include "reports/reportdata.h"
#include "tillstore/srmstruct.h"

namespace reports {

enum ConsolidatedKind : uint8_t {
    HoursByClerk = 0, MediaByClerk = 1, MediaByLocation = 2, HoursByLocation = 3, AllMedia = 4, AllHours = 5,
    ClockOutDeclared = 6, ClockOutRemit = 7,
};

class TConsolidatedReportsThread {
public:
    // Stores the request (the till record is a copy; none when the till has
    // no record) and, unless `run` is off, starts the report on a worker.
    // Kinds 0, 1, 6 and 7 take the number as the clerk, kind 2 the till's
    // area as the location; the other kinds ignore it.
    static bool StartReport(int32_t requestClerk, std::optional<QByteArray> till, const TimeRecord& requestTime,
                            const DateRecord& requestDate, uint8_t dayStartToday, uint8_t previousShift, uint8_t kind,
                            uint32_t number);

    TConsolidatedReportsThread(int32_t requestClerk, std::optional<QByteArray> till, const TimeRecord& requestTime,
                               const DateRecord& requestDate, uint8_t dayStartToday, uint8_t previousShift,
                               uint8_t kind, uint32_t number);

    // The whole report: freshness, collection, text, printer, sending.
    void Execute(const std::atomic<bool>& stop);

    // The steps, in the order Execute runs them.
    bool Fresh() const;
    Event PeriodStart() const;
    // Clerk files from today back to the period start, the windows, then
    // the sales files of the days the windows cover.
    void Collect(TReportData& data);
    QString Compose(TReportData& data);
    // Sums over (start, end] in hundredths; what was added before a table
    // error, 0 when nothing was.
    int32_t SumTakings(uint32_t clerk, const Event& end, const Event& start);
    int32_t SumDeclaredTips(uint32_t clerk, const Event& end, const Event& start);
    int32_t SumOtherTips(uint32_t clerk, const Event& end, const Event& start);
    // The printer of the requesting till; false when there is none or its
    // till is not online.
    bool ChoosePrinter();

    std::optional<QByteArray> Till;
    uint32_t ClerkNumber = 0;
    uint32_t LocationNumber = 0;
    uint8_t ReportKind = 0;
    uint8_t DayStartToday = 0;
    uint8_t PreviousShift = 0;
    TimeRecord RequestTime;
    DateRecord RequestDate;
    tillstore::SRMStruct Endpoint;
    uint16_t TargetTill = 0;
    uint32_t TargetPort = 0;
    int32_t RequestClerk = 0;

private:
    void walkClerkFile(TReportData& data, const DateRecord& day);
    void walkSalesFile(TReportData& data, const DateRecord& day);
    int32_t sum(const QString& column, const QString& sql, uint32_t clerk, const Event& end, const Event& start);
    uint16_t tillId() const;
    uint16_t tillArea() const;
    DateRecord today_;
};

} // namespace reports
