#pragma once
// The time-attendance reports of a till: clock-in and clock-out times with
// pay cost per clerk (kind 0), labour cost as a percentage of sales per hour
// and job group (1), clerks approaching overtime (2), clerks clocked in now
// (3), and the automatic check of minors' working rules that the minute job
// starts (4). One TTimeAttendanceReportThread per report; it reads the clock
// data of the local tables and the trading date's sales file, builds the
// text and prints it on a till printer; for the automatic check it also
// shows the minor alert on the server and mails it.
//
// Threads: started from the main thread; runs on a worker of its own with
// its own local-table connection. The till links, the record stores and the
// alert window are reached only through the main thread (reportworker.h);
// the mail is sent from the worker. A stale till request (another day or
// more than 180 seconds off) ends without output; so does any failure.
// While one automatic check runs, the next one is not started.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <QByteArray>
#include <QString>

#include "platform/hooks.h"
#include "reports/hourlysales.h"
#include "reports/reportdata.h"
#include "reports/shiftcosts.h"
#include "tillstore/srmstruct.h"

namespace reports {

// The settings of the "TimeAttendance" section (missing values read 0 or
// empty), and the mail server of "System Settings".
struct TimeAttendanceSettings {
    int OT_Schema = 0;
    double OT_Hours = 0, OT_Rate = 0, OT_Hours2 = 0, OT_Rate2 = 0, OT_Warning = 0;
    int M_Schema = 0;
    double M_Hours1 = 0, M_Hours2 = 0, M_Age1 = 0, M_Age2 = 0, M_Start1 = 0, M_Start2 = 0, M_Finish1 = 0,
           M_Finish2 = 0;
    int M_AutoClockOut = 0;
    QString M_Email, TradingName;
    double FE_Cost = 0, FE_Duration = 0;
    int SalesType = 0;
    QString SmtpServer;
    static TimeAttendanceSettings Read();
    // The current settings over the limits a clock record was stored with.
    void ApplyTo(ClerkClockRulesStruct& r) const;
};

// The minor alert mail.
struct MinorAlertMail {
    QString server, from, to, subject, text;
};
// Sends the minor alert through the one mail sender, within its own time
// limits; the server setting may name a port after a colon ("host:587").
// True when the mail went out; a failure is posted to the activity window.
// Called on the report's worker.
bool SendMinorAlertMail(const MinorAlertMail& mail);
// What the automatic minors' check needs of the program above it, filled by
// the program entry before communications start and read by the report
// workers afterwards: the server's minor-error window (called on the main
// thread).
struct MinorAlertServices {
    platform::Hook<void(const QString& text)> showMinorError{"reports.showMinorError"};
};
MinorAlertServices& MinorAlerts();

enum TimeAttendanceKind : uint8_t {
    ClockInClockOut = 0, LabourPercent = 1, ApproachingOvertime = 2, CurrentClockIn = 3, AutomaticMinor = 4,
};

class TTimeAttendanceReportThread {
public:
    // Starts the report on a worker; the till record is a copy (none for
    // the automatic check). False when it was not started (an automatic
    // check still running).
    static bool StartReport(int32_t requestClerk, std::optional<QByteArray> till, const TimeRecord& requestTime,
                            const DateRecord& requestDate, uint8_t kind, uint32_t number);

    TTimeAttendanceReportThread(int32_t requestClerk, std::optional<QByteArray> till, const TimeRecord& requestTime,
                                const DateRecord& requestDate, uint8_t kind, uint32_t number);

    void Execute(const std::atomic<bool>& stop);

    // The steps, public for tests.
    bool Fresh() const;
    void LoadShiftsOpenAtStart(uint32_t location, TReportData& data, const DateRecord& periodStartDate);
    void LoadClockedInClerks(uint32_t location, TReportData& data);
    void LoadPeriodClockEvents(uint32_t location, TReportData& data);
    Event LoadEarlierWeekShifts(TReportData& week);
    void AddEarlierWeekHours(TReportData& data, TReportData& week, const Event& weekStart);
    // The report text (empty when there is nothing to send) from the data.
    QString BuildText(TReportData& data, THourlySalesData& table);
    // The printer, then the pieces and the extra minors' message.
    bool Deliver(const QString& text);

    std::optional<QByteArray> Till;
    int32_t RequestClerk = 0;
    uint32_t Number = 0;
    uint32_t Location = 0;
    uint8_t ReportKind = 0;
    TimeRecord RequestTime;
    DateRecord RequestDate;
    tillstore::SRMStruct Endpoint;
    uint16_t TargetTill = 0;
    uint32_t TargetPort = 0;
    QString MinorAlertText;
    uint32_t MinorLocation = 0;

    TimeAttendanceSettings Settings;
    Event Now, PeriodStart;
    DateRecord TradingDate;
    ShiftWalkResult Walk;

private:
    QString jobDescription(int32_t jobCode);
    void labourGroups(TJobGroupList& list);
    uint16_t tillId() const;
    uint16_t tillArea() const;
};

} // namespace reports
