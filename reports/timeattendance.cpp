/*
 * Builds a time-attendance report on a worker thread, prints it at a till and raises the alert for
 * minors in breach. StartReport hands Execute to a worker; Execute fixes the report time and
 * trading period, loads clock events and sales, sorts the events, and then calls BuildText and
 * Deliver. The steps share the thread object's members: BuildText leaves its findings in Walk and
 * MinorLocation, which Deliver and the alert read afterwards, so their order matters. Clerk
 * queries run on the worker, while the record stores and the alert window are reached through
 * platform::runOnMain.
 */
#include "reports/timeattendance.h"

#include <cmath>
#include <mutex>

#include <QRegularExpression>

#include "framework/common/tpsmtp.h"
#include "platform/activity.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/localtables.h"
#include "platform/mainthread.h"
#include "platform/programfolder.h"
#include "reports/reporttext.h"
#include "reports/reportworker.h"
#include "sales/saledates.h"
#include "services/programhooks.h"
#include "services/registry.h"
#include "tillstore/clerkclock.h"
#include "tillstore/datedfiles.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tillrecords.h"

namespace reports {

namespace {

// The largest gap, in either direction, that Fresh() accepts between the request time and the
// report time.
constexpr int32_t AttendanceFreshSeconds = 180;
// Number of the system option whose text Execute reads as the PLU number of tips for the sales
// scan.
constexpr int TipsPluOption = 119;


const char* attendanceTitle(uint8_t kind) {
    switch (kind) {
    case ClockInClockOut: return "--------- Clock In/Clock Out ----------\r\n";
    case LabourPercent: return "--------------- Labour % --------------\r\n";
    case ApproachingOvertime: return "---------- Approaching Overtime ---------\r\n";
    case CurrentClockIn: return "------------ Current Clock In -----------\r\n";
    case AutomaticMinor: return "----------- Automatic Minor ------------\r\n";
    default: return "---------- Unknown Report ---------\r\n";
    }
}

const QString MinorAlertHead = QStringLiteral("\r\n************* MINOR ALERT **************");
// Ends a list of clerks who are still on shift. ClockedOut ends a list of clerks this report has
// itself clocked out, so the two must not be swapped.
const QString ClockOutNow = QStringLiteral("\r\n********* CLOCKOUT IMMEDIATELY *********\r\n\r\n");
const QString ClockedOut = QStringLiteral("\r\n****** CLERKS HAVE BEEN CLOCKED OUT ******\r\n\r\n");

// The moment the trading day starts on date d. TimeRecord is filled in the order second, minute,
// hour.
Event tradingStartOn(const DateRecord& d) {
    int hour = 0, minute = 0;
    tillstore::GetTradingDayStart(hour, minute);
    return Event{TimeRecord{0, uint16_t(minute), uint16_t(hour)}, d};
}

QDateTime qdt(const Event& e) { return QDateTime(QDate(e.date.year, e.date.month, e.date.day), QTime(e.time.hour, e.time.minute, e.time.second)); }

platform::LocalDatabase* database() { return tillstore::ClerkDatabase(); }

// Runs row once for each result row. The values in binds become p0, p1 and so on in list order, so
// the SQL must use those names. Without a database no row is seen, and an std::exception thrown by
// the query or by row itself ends the loop quietly. Callers therefore cannot tell a failed query
// from an empty one.
template <typename Row>
void eachRow(const QString& sql, const QVariantList& binds, Row row) {
    platform::LocalDatabase* db = database();
    if (!db) return;
    try {
        platform::LocalQuery q(*db);
        q.add(sql);
        for (int i = 0; i < binds.size(); ++i) q.bind(QStringLiteral("p%1").arg(i), binds[i]);
        q.Open();
        for (; !q.eof(); q.Next()) row(q);
        q.Close();
    } catch (const std::exception&) {
        // The rows read so far stay; the report goes on.
    }
}

} // namespace

// Execute calls this for each report, so one report works with one set of values throughout. The
// mail server comes from the system settings section, the rest from the time-attendance section.
TimeAttendanceSettings TimeAttendanceSettings::Read() {
    using namespace services;
    const QString ta = regsection::TimeAttendance;
    auto f = [&](const char* name) { return ReadRegFloat(QLatin1String(name), ta, HKEY_LOCAL_MACHINE); };
    auto i = [&](const char* name) { return int(ReadRegInteger(QLatin1String(name), ta, HKEY_LOCAL_MACHINE, 0)); };
    auto s = [&](const char* name) { return ReadRegString(QLatin1String(name), ta, HKEY_LOCAL_MACHINE); };
    TimeAttendanceSettings t;
    t.OT_Schema = i("OT_Schema");
    t.OT_Hours = f("OT_Hours");
    t.OT_Rate = f("OT_Rate");
    t.OT_Hours2 = f("OT_Hours2");
    t.OT_Rate2 = f("OT_Rate2");
    t.OT_Warning = f("OT_Warning");
    t.M_Schema = i("M_Schema");
    t.M_Hours1 = f("M_Hours1");
    t.M_Hours2 = f("M_Hours2");
    t.M_Age1 = f("M_Age1");
    t.M_Age2 = f("M_Age2");
    t.M_Start1 = f("M_Start1");
    t.M_Start2 = f("M_Start2");
    t.M_Finish1 = f("M_Finish1");
    t.M_Finish2 = f("M_Finish2");
    t.M_AutoClockOut = i("M_AutoClockOut");
    t.M_Email = s("M_Email");
    t.TradingName = s("TradingName");
    t.FE_Cost = f("FE_Cost");
    t.FE_Duration = f("FE_Duration");
    t.SalesType = i("SalesType");
    t.SmtpServer = ReadRegString(QStringLiteral("SMTP Server"), regsection::SystemSettings, HKEY_LOCAL_MACHINE);
    return t;
}

// Replaces the overtime and minors' rules of a clock record with the present settings; OT_Hours
// and OT_Rate become level 1. Rate, job and earlier hours stay as the caller set them. The loaders
// of the report's own shifts call it before adding a record, since the walk reads the rules from
// the clock-in.
void TimeAttendanceSettings::ApplyTo(ClerkClockRulesStruct& r) const {
    r.OT_Hours1 = OT_Hours;
    r.OT_Rate1 = OT_Rate;
    r.OT_Hours2 = OT_Hours2;
    r.OT_Rate2 = OT_Rate2;
    r.M_Hours1 = M_Hours1;
    r.M_Age1 = M_Age1;
    r.M_Hours2 = M_Hours2;
    r.M_Age2 = M_Age2;
    r.M_Start1 = M_Start1;
    r.M_Start2 = M_Start2;
    r.M_Finish1 = M_Finish1;
    r.M_Finish2 = M_Finish2;
}

// Answers whether the mail was sent and posts the server's text to the activity list when it was
// not. Execute also guards the call against exceptions.
bool SendMinorAlertMail(const MinorAlertMail& mail) {
    framework::TPSMTP m;
    m.MailServer = mail.server;
    // A port may follow the last colon: mailhost:2525 gives server mailhost and port 2525. When
    // the part after the colon is no number or lies outside 1 to 65535, the whole text stays the
    // server name and the port is left alone.
    const qsizetype colon = mail.server.lastIndexOf(QLatin1Char(':'));
    bool numeric = false;
    const int port = colon > 0 ? mail.server.mid(colon + 1).toInt(&numeric) : 0;
    if (numeric && port > 0 && port < 65536) {
        m.MailServer = mail.server.left(colon);
        m.Port = port;
    }
    m.MessageFrom = mail.from;
    m.MessageTo = mail.to;
    m.MessageSubject = mail.subject;
    // The two-character line ends come first in the pattern; otherwise each CR LF would be split
    // twice and put an empty line between the lines.
    m.SetMessageText(mail.text.split(QRegularExpression(QStringLiteral("\\r\\n|\\n\\r|\\n|\\r"))));
    const services::SmtpResult r = m.SendMail();
    if (!r.sent) platform::postActivity(QStringLiteral("Minor alert mail not sent: ") + r.serverText);
    return r.sent;
}

// One instance for the whole program, built on first use. Execute reads it on the worker without a
// lock, so its callbacks belong in place before a report starts.
MinorAlertServices& MinorAlerts() {
    static MinorAlertServices s;
    return s;
}

// ---- the thread

bool TTimeAttendanceReportThread::StartReport(int32_t requestClerk, std::optional<QByteArray> till,
                                              const TimeRecord& requestTime, const DateRecord& requestDate,
                                              uint8_t kind, uint32_t number) {
    // The worker's body holds this shared pointer, so the report object lives until Execute has
    // returned, whatever the caller does meanwhile.
    auto report = std::make_shared<TTimeAttendanceReportThread>(requestClerk, std::move(till), requestTime,
                                                                requestDate, kind, number);
    // A check that outlasts its interval (a mail server that hangs) is not
    // joined by the next one.
    const QString slot = kind == AutomaticMinor ? QStringLiteral("automatic minors' check") : QString();
    // False means that nothing was started. Besides a refused start in general, that happens when
    // an automatic check is still running, because only that kind names a slot; other kinds may
    // run side by side.
    return StartReportWorker(QStringLiteral("Time attendance report"),
                             [report](const std::atomic<bool>& stop) { report->Execute(stop); }, slot);
}

TTimeAttendanceReportThread::TTimeAttendanceReportThread(int32_t requestClerk, std::optional<QByteArray> till,
                                                         const TimeRecord& requestTime,
                                                         const DateRecord& requestDate, uint8_t kind, uint32_t number)
    : Till(std::move(till)), RequestClerk(requestClerk), Number(number), ReportKind(kind), RequestTime(requestTime),
      RequestDate(requestDate) {
    // A record shorter than a till structure is dropped here, so the readers below can rely on its
    // full size. The report then runs as if no till had been given, with Location 0.
    if (Till && Till->size() < int(tillstore::TillStruct::Size)) Till.reset();
}

// The id is the first 16-bit value of the record. 0 stands for no till, and Deliver treats it that
// way.
uint16_t TTimeAttendanceReportThread::tillId() const {
    return Till ? platform::ByteView(reinterpret_cast<uint8_t*>(const_cast<char*>(Till->constData())), Till->size()).u16(0)
                : 0;
}

uint16_t TTimeAttendanceReportThread::tillArea() const {
    if (!Till) return 0;
    return uint16_t(tillstore::TillStruct(platform::ByteView(reinterpret_cast<uint8_t*>(const_cast<char*>(Till->constData())),
                                                             Till->size()))
                        .areaNumber());
}

// Needs Now to be set. Both the date and the time must fit: a request of 10:00:00 is still served
// at 10:03:00 but not at 10:03:01.
bool TTimeAttendanceReportThread::Fresh() const {
    if (!tillstore::SameDate(RequestDate, Now.date)) return false;
    return std::abs(sales::TimeDifferenceSeconds(Now.time, RequestTime)) <= AttendanceFreshSeconds;
}

// The name of a job code, cut to the length a clock record allows. It is empty when the code has
// no row or the query fails. eachRow handles its own failure, so a failed look-up does not end the
// row loop of a caller.
QString TTimeAttendanceReportThread::jobDescription(int32_t jobCode) {
    QString name;
    eachRow(QStringLiteral("select Name from JobCode where ID = :p0"), {jobCode},
            [&](platform::LocalQuery& q) {
                if (name.isEmpty()) name = q.field(0).toString();
            });
    return name.left(tillstore::ClockJobDescriptionLength);
}

// Adds the shifts that began before the period and were still running when it started. The clerk
// must either be clocked on now or have clocked off after the start.
void TTimeAttendanceReportThread::LoadShiftsOpenAtStart(uint32_t location, TReportData& data,
                                                        const DateRecord& periodStartDate) {
    const Event p = tradingStartOn(periodStartDate);
    const double pv = EventValue(p);
    eachRow(QStringLiteral("select * from Clerks where LastClockOnLocation = :p0 and TALastClockOn < :p1 and "
                           "((ClockOnLocation > 0) or ((ClockOnLocation < 1) and (TALastClockOff > :p2)))"),
            {qint64(location), pv, pv}, [&](platform::LocalQuery& q) {
                ClerkClockRulesStruct r;
                const double on = q.field(QStringLiteral("TALastClockOn")).toDouble();
                const Event e = EventFromValue(on);
                r.ClerkID = q.field(QStringLiteral("ID")).toInt();
                r.Second = e.time.second, r.Minute = e.time.minute, r.Hour = e.time.hour;
                r.Day = e.date.day, r.Month = e.date.month, r.Year = e.date.year;
                r.JobTypeID = q.field(QStringLiteral("LastJobCode")).toInt();
                r.LocationID = q.field(QStringLiteral("LastClockOnLocation")).toInt();
                r.Rate = q.field(QStringLiteral("TALastRate")).toDouble();
                r.JobDescription = jobDescription(r.JobTypeID);
                // The time before the period start is carried in days, despite the name, and the
                // clock-in is entered at the start itself. Clocked on at 22:00 with a trading day
                // from 05:00, a clerk brings 7 hours along (about 0.292 days). These count toward
                // overtime but are not priced in this report.
                r.PreviousHoursWorked = pv - on;
                Settings.ApplyTo(r);
                data.AddClockIn(pv, r);
            });
}

// Adds the clerks who are clocked on at this moment, from one location or, when location is 0,
// from all of them. No clock-outs are loaded, so the walk sees each of these shifts as still open.
void TTimeAttendanceReportThread::LoadClockedInClerks(uint32_t location, TReportData& data) {
    const double t = EventValue(tradingStartOn(Now.date));
    const QString sql = location != 0 ? QStringLiteral("select * from Clerks where ClockOnLocation = :p0")
                                      : QStringLiteral("select * from Clerks where ClockOnLocation > 0");
    eachRow(sql, location != 0 ? QVariantList{qint64(location)} : QVariantList{}, [&](platform::LocalQuery& q) {
        ClerkClockRulesStruct r;
        const double on = q.field(QStringLiteral("TALastClockOn")).toDouble();
        const Event e = EventFromValue(on);
        r.ClerkID = q.field(QStringLiteral("ID")).toInt();
        r.Second = e.time.second, r.Minute = e.time.minute, r.Hour = e.time.hour;
        r.Day = e.date.day, r.Month = e.date.month, r.Year = e.date.year;
        r.JobTypeID = q.field(QStringLiteral("LastJobCode")).toInt();
        r.LocationID = q.field(QStringLiteral("LastClockOnLocation")).toInt();
        r.Rate = q.field(QStringLiteral("TALastRate")).toDouble();
        r.JobDescription = jobDescription(r.JobTypeID);
        Settings.ApplyTo(r);
        // A shift from before t is split there: the part before it counts only as earlier time,
        // and the clock-in is entered at t.
        if (on < t) {
            r.PreviousHoursWorked = t - on;
            data.AddClockIn(t, r);
        } else {
            data.AddClockIn(on, r);
        }
    });
}

namespace {
// One tblClerkClockData row as a clock record.
ClerkClockRulesStruct clockRecord(platform::LocalQuery& q, double& at) {
    // at receives the row's time as a day value, because the report data is keyed by that and not
    // by the separate date and time fields. Type 0 is a clock-in and the callers take any other
    // value as a clock-out.
    ClerkClockRulesStruct r;
    r.ClerkID = q.field(QStringLiteral("ClerkID")).toInt();
    r.TillID = q.field(QStringLiteral("TillID")).toInt();
    r.LocationID = q.field(QStringLiteral("LocationID")).toInt();
    r.Type = q.field(QStringLiteral("Type")).toInt();
    const QDateTime dt = platform::timestampFromText(q.field(QStringLiteral("DateTime")).toString());
    at = platform::toDateTimeValue(dt);
    r.Second = uint16_t(dt.time().second()), r.Minute = uint16_t(dt.time().minute()), r.Hour = uint16_t(dt.time().hour());
    r.Day = uint16_t(dt.date().day()), r.Month = uint16_t(dt.date().month()), r.Year = uint16_t(dt.date().year());
    r.JobTypeID = q.field(QStringLiteral("JobTypeID")).toInt();
    r.PreviousHoursWorked = q.field(QStringLiteral("PreviousHoursWorked")).toDouble();
    r.JobDescription = q.field(QStringLiteral("JobDescription")).toString().left(tillstore::ClockJobDescriptionLength);
    r.Rate = q.field(QStringLiteral("Rate")).toDouble();
    r.OT_Hours1 = q.field(QStringLiteral("OT_Hours1")).toDouble();
    r.OT_Rate1 = q.field(QStringLiteral("OT_Rate1")).toDouble();
    r.OT_Hours2 = q.field(QStringLiteral("OT_Hours2")).toDouble();
    r.OT_Rate2 = q.field(QStringLiteral("OT_Rate2")).toDouble();
    return r;
}
} // namespace

// Adds the location's clock-ins and clock-outs from the period start up to Now, both ends
// included. They arrive in order of ID, which need not be time order; Execute sorts them
// afterwards.
void TTimeAttendanceReportThread::LoadPeriodClockEvents(uint32_t location, TReportData& data) {
    std::vector<std::pair<double, ClerkClockRulesStruct>> rows;
    eachRow(QStringLiteral("select * from tblClerkClockData where LocationID = :p0 and DateTime >= :p1 and "
                           "DateTime <= :p2 order by ID"),
            {qint64(location), qdt(PeriodStart), qdt(Now)}, [&](platform::LocalQuery& q) {
                double at = 0;
                ClerkClockRulesStruct r = clockRecord(q, at);
                rows.emplace_back(at, r);
            });
    // Runs after the query has finished, since each row needs a query of its own for the job name.
    // That name and the present settings replace what was stored with the clock record.
    for (auto& [at, r] : rows) {
        r.JobDescription = jobDescription(r.JobTypeID);
        Settings.ApplyTo(r);
        if (r.Type == 0)
            data.AddClockIn(at, r);
        else
            data.AddClockOut(at, r);
    }
}

// Loads the shifts from the start of the week up to midnight before today, for all locations, so
// hours worked elsewhere count too. Today is left out because the report data covers it. The
// returned week start is needed by AddEarlierWeekHours.
Event TTimeAttendanceReportThread::LoadEarlierWeekShifts(TReportData& week) {
    const QDate d(Now.date.year, Now.date.month, Now.date.day);
    // The day number counts from 1 for Sunday, so a Wednesday (4) goes back three days.
    const QDate w = d.addDays(-(platform::dayOfWeekSundayFirst(d) - 1));
    const QDate y = d.addDays(-1);
    const Event weekStart{TimeRecord{}, DateRecord{uint16_t(w.day()), uint16_t(w.month()), uint16_t(w.year())}};
    if (!(w < y)) return weekStart;
    eachRow(QStringLiteral("select * from tblClerkClockData where ClerkID > 0 and DateTime >= :p0 and DateTime < :p1 "
                           "order by ID"),
            {QDateTime(w, QTime(0, 0)), QDateTime(d, QTime(0, 0))}, [&](platform::LocalQuery& q) {
                double at = 0;
                const ClerkClockRulesStruct r = clockRecord(q, at);
                if (r.Type == 0)
                    week.AddClockIn(at, r);
                else
                    week.AddClockOut(at, r);
            });
    return weekStart;
}

// Adds the time each clerk worked earlier in the week to the clerk's clock events in data. Both
// lists must be sorted first, because clock-ins and clock-outs are paired in the order they stand.
void TTimeAttendanceReportThread::AddEarlierWeekHours(TReportData& data, TReportData& week, const Event& weekStart) {
    for (const auto& clerk : data.Clerks()) {
        if (clerk->ClockTimes.empty()) continue;
        TClerkObject* w = week.FindClerk(clerk->ClerkID);
        if (!w || w->ClockTimes.empty()) continue;
        double cursor = EventValue(weekStart), sum = 0;
        bool open = false, seen = false;
        for (const TClockTimeData& c : w->ClockTimes) {
            if (c.Kind == 0) {
                // A clock-in while a shift is open ends that shift at the new time, the same rule
                // as in the clerk walk.
                if (open) sum += c.DateTime - cursor;
                seen = open = true;
                cursor = c.DateTime;
            } else {
                // A clock-out before any clock-in belongs to a shift from before the week, so it
                // counts from the week start: a first event at 02:00 on the first day adds 2
                // hours. A second clock-out in a row adds nothing.
                if (open || !seen) sum += c.DateTime - cursor;
                seen = true;
                open = false;
                cursor = 0;
            }
        }
        // A shift left open at the end adds nothing to sum. Each event gets the same sum, in days,
        // so whichever clock-in opens a shift carries the whole earlier time into pricing.
        for (TClockTimeData& c : clerk->ClockTimes) c.PreviousHoursWorked += sum;
    }
}

// Enters the groups first, with job code 0 and their names, and then the links that tie job codes
// to groups. Rows with ID 0 are left out.
void TTimeAttendanceReportThread::labourGroups(TJobGroupList& list) {
    std::vector<std::pair<int32_t, QString>> groups;
    eachRow(QStringLiteral("select ID, Name from JobGroup order by ID"), {}, [&](platform::LocalQuery& q) {
        groups.emplace_back(q.field(0).toInt(), q.field(1).toString());
    });
    for (const auto& [id, name] : groups)
        if (id != 0) AddJobGroup(list, 0, id, name);
    eachRow(QStringLiteral("select ID, JobGroupID, JobCodeID from JobGroupData order by ID"), {},
            [&](platform::LocalQuery& q) {
                if (q.field(0).toInt() != 0)
                    AddJobGroup(list, q.field(2).toInt(), q.field(1).toInt(), QStringLiteral("Unknown"));
            });
}

// Does more than make text: the walk inside can clock clerks out and fills the hourly table, so it
// must run once per report. It needs Now, the period, Location and Settings, and sets Walk and
// MinorLocation.
QString TTimeAttendanceReportThread::BuildText(TReportData& data, THourlySalesData& table) {
    // A. Heading.
    QString head = QString::fromLatin1(attendanceTitle(ReportKind));
    head += GeneratedLine(Now);
    head += PeriodLine(PeriodStart, Now);
    if (Location != 0)
        head += QStringLiteral("Location: %1(#%2)\r\n").arg(AreaNameOnMain(tillArea())).arg(Location);
    else
        head += QStringLiteral("Location: All\r\n");
    head += QStringLiteral("Requested by: %1\r\n")
                .arg(RequestClerk < 0 ? QStringLiteral("Auto") : tillstore::ClerkName(RequestClerk));

    // B. Bodies.
    ShiftWalkInput in;
    in.kind = ReportKind;
    in.now = EventValue(Now);
    in.tradingDate = TradingDate;
    in.otWarningHours = Settings.OT_Warning;
    // Only the automatic check may clock clerks out; the other kinds just list the breaches.
    in.autoClockOut = ReportKind == AutomaticMinor && Settings.M_AutoClockOut != 0;
    in.clerkName = [](uint32_t clerk, QDate& birth) { return tillstore::ClerkName(int32_t(clerk), &birth); };
    const Event now = Now;
    // Uses the report's own time, so the recorded clock-out matches the end the walk priced. Any
    // answer other than ClockDone lists the clerk as not clocked out.
    in.clockOut = [now](uint32_t clerk, int32_t till, int32_t location) {
        return tillstore::RecordClerkClock(1, 0, now.time, now.date, int32_t(clerk), till, location) ==
               tillstore::ClockDone;
    };
    Walk = WalkClerks(data, table, in);
    MinorLocation = Walk.minorLocation;
    QString body = Walk.body;
    if (ReportKind == ClockInClockOut) body += QString::asprintf("\r\nTotal Cost: $%.2f\r\n", Walk.reportCost);
    QString labour;
    if (ReportKind == LabourPercent) {
        TJobGroupList list;
        labourGroups(list);
        // Needs the walk to have run, because the walk puts the job costs into the table.
        AddJobGroupCosts(list, table);
        DaySalesTotals(table, Settings.SalesType != 0);
        // A duration of 0 becomes 1 to avoid dividing by zero. A cost of 700 over a duration of 7
        // gives 100.
        const double duration = Settings.FE_Duration != 0 ? Settings.FE_Duration : 1;
        labour = LabourTableText(list, table, Settings.FE_Cost / duration);
    }

    // C. Assembly.
    const bool anyMinor = !Walk.minorText.isEmpty() || !Walk.minorNotClockedOut.isEmpty();
    QString text;
    switch (ReportKind) {
    case ClockInClockOut:
    case ApproachingOvertime:
    case CurrentClockIn:
        text = head + body;
        // These kinds never clock out, so all breaches are in minorText and the closing line tells
        // staff to act.
        if (anyMinor) text += MinorAlertHead + Walk.minorText + Walk.minorNotClockedOut + ClockOutNow;
        break;
    case LabourPercent: text = head + labour; break;
    case AutomaticMinor:
        // Without a breach the text stays empty, and Deliver then sends nothing.
        if (!anyMinor) break;
        text = head;
        if (!in.autoClockOut) {
            text += MinorAlertHead + Walk.minorText + ClockOutNow;
        } else {
            if (!Walk.minorText.isEmpty()) text += MinorAlertHead + Walk.minorText + ClockedOut;
            // Clerks whose clock-out was refused are still on shift.
            if (!Walk.minorNotClockedOut.isEmpty()) text += MinorAlertHead + Walk.minorNotClockedOut + ClockOutNow;
        }
        break;
    default: break;
    }
    if (!(ReportKind == AutomaticMinor && !anyMinor)) text += QStringLiteral("-------------- End Report --------------\r\n");
    if (Till && !text.isEmpty()) text += ReceiptHeaderOnMain(tillArea(), tillId());
    return text;
}

// Tries the requesting till first and otherwise looks for another till in the area. True means the
// report text was handed over in full.
bool TTimeAttendanceReportThread::Deliver(const QString& text) {
    if (text.isEmpty()) return false;
    // A local printer wins and leaves targetTill as it was, so the caller must set it beforehand.
    // A redirection replaces both the till and the port.
    auto printerOf = [](const QByteArray& till, uint16_t& targetTill, uint32_t& targetPort) {
        if (const uint32_t port = LocalPrinterPort(till)) {
            targetPort = port;
            return true;
        }
        return RedirectedPrinter(till, targetTill, targetPort);
    };
    if (Till && tillId() != 0) {
        TargetTill = tillId();
        TargetPort = 0;
        bool printer = false;
        // The till itself must be online, even when its printer is a redirected one.
        if (OnlineEndpoint(TargetTill)) printer = printerOf(*Till, TargetTill, TargetPort);
        if (!printer) {
            // The search below then covers the requesting till's area, in place of the location of
            // the first minor in breach.
            MinorLocation = Location;
            Till.reset();
        }
    }
    if (!Till) {
        // For a report without a till this is the location the walk noted. 0 accepts tills of any
        // area.
        const uint32_t area = MinorLocation;
        // The first online till of the area with a printer, from the store.
        Till = [&]() -> std::optional<QByteArray> {
            std::optional<QByteArray> found;
            platform::runOnMain([&] {
                tillstore::RecordStores* stores = tillstore::RecordStores::instance();
                if (!stores) return;
                const tillstore::ListStruct& tills = stores->tills();
                int32_t cursor;
                tills.First(cursor);
                while (const uint8_t* rec = tills.Next(cursor)) {
                    // The record is copied because found is used on the worker, after the main
                    // thread has left the store.
                    const QByteArray copy(reinterpret_cast<const char*>(rec), int(tillstore::TillStruct::Size));
                    const tillstore::TillStruct t(
                        platform::ByteView(reinterpret_cast<uint8_t*>(const_cast<char*>(copy.constData())), copy.size()));
                    // A till id of 0 ends the scan.
                    if (t.tillId() == 0) break;
                    if (area != 0 && uint32_t(t.areaNumber()) != area) continue;
                    uint16_t tt = t.tillId();
                    uint32_t tp = 0;
                    if (OnlineEndpoint(t.tillId()) && printerOf(copy, tt, tp)) {
                        found = copy;
                        return;
                    }
                }
            });
            return found;
        }();
        if (!Till) return false;
        TargetTill = tillId();
        TargetPort = 0;
        // The search kept only the till record, so its port and any redirection are worked out
        // again here.
        printerOf(*Till, TargetTill, TargetPort);
    }
    if (TargetPort == 0 || TargetTill == 0) return false;
    // After a redirection TargetTill is another till with an endpoint of its own, which must be
    // online as well.
    const auto endpoint = OnlineEndpoint(TargetTill);
    if (!endpoint) return false;
    Endpoint = *endpoint;
    if (!SendReportText(TargetTill, Endpoint, TargetPort, text)) return false;
    if (!Walk.minorText.isEmpty() || !Walk.minorNotClockedOut.isEmpty()) {
        // With minors in breach, 200 digits follow to port 6 of the same till, whatever the report
        // kind. They fit in one piece of 250 characters, and their failure does not change the
        // answer.
        TargetPort = 6;
        QString filler;
        for (int i = 0; i < 20; ++i) filler += QStringLiteral("1234567890");
        SendReportText(TargetTill, Endpoint, TargetPort, filler);
    }
    return true;
}

// The body of the worker. Now is taken once, so freshness, period, pricing and clock-outs all use
// the same moment.
void TTimeAttendanceReportThread::Execute(const std::atomic<bool>& stop) {
    Now = CurrentEvent();
    if (Till) Location = tillArea();
    if (!Fresh()) return;
    Settings = TimeAttendanceSettings::Read();

    TradingDate = Now.date;
    int startHour = 0, startMinute = 0;
    tillstore::GetTradingDayStart(startHour, startMinute);
    // Before the start time the previous trading day is still running: with a start of 05:00, a
    // report at 02:30 compares 150 with 300 minutes and covers the period from 05:00 yesterday.
    if (Now.time.hour * 60 + Now.time.minute < startHour * 60 + startMinute) tillstore::PreviousDay(TradingDate);
    PeriodStart = tradingStartOn(TradingDate);

    TReportData data(Number, true, false, PeriodStart, PeriodStart);
    data.Close(nullptr, nullptr);
    THourlySalesData table;

    // These kinds look only at who is on shift now. The others need the whole period's events and
    // the day's sales.
    if (ReportKind == ApproachingOvertime || ReportKind == CurrentClockIn || ReportKind == AutomaticMinor) {
        LoadClockedInClerks(Location, data);
    } else {
        LoadShiftsOpenAtStart(Location, data, PeriodStart.date);
        LoadPeriodClockEvents(Location, data);
        const auto file =
            platform::readWholeFile(platform::programPath(tillstore::FormatDailySalesFileName(TradingDate)));
        // Without a sales file the report goes on with labour costs alone.
        if (file) {
            SalesScan scan;
            scan.start = PeriodStart;
            scan.end = Now;
            scan.location = Location;
            std::optional<QString> tips;
            platform::runOnMain([&] {
                if (services::Hooks().systemOption) tips = services::Hooks().systemOption(TipsPluOption);
            });
            // No hook, no answer or a text that is not a number all give 0.
            scan.tipsPlu = tips ? tips->trimmed().toUInt() : 0;
            // The scan calls this on the worker and each call waits for the main thread. The price
            // stays 0 when the hand-over fails or the product is not found.
            scan.price = [](uint16_t area, uint32_t plu) {
                int32_t price = 0;
                platform::runOnMain([&] {
                    tillstore::RecordStores* stores = tillstore::RecordStores::instance();
                    // Numbers above 65535 are refused because the cast below would turn them into
                    // another product: 65537 would become 1.
                    if (!stores || plu > 0xFFFF) return;
                    int level = 1;
                    if (const uint8_t* a = tillstore::FindRecordByNumber(area, stores->store(tillstore::StoreKind::Area)))
                        level = tillstore::AreaStruct(platform::ByteView(const_cast<uint8_t*>(a), tillstore::AreaStruct::Size))
                                    .defaultPriceLevel();
                    // An area that is not found or has a level out of range uses price level 1.
                    if (level < 1 || level > tillstore::ProdStruct::PriceLevels) level = 1;
                    if (const uint8_t* p = tillstore::FindRecordByNumber(uint16_t(plu), stores->store(tillstore::StoreKind::PLU)))
                        price = tillstore::ProdStruct(platform::ByteView(const_cast<uint8_t*>(p), tillstore::ProdStruct::Size))
                                    .PLV(level);
                    // PriceNotSet is a marker and must not enter the sales sums as an amount.
                    if (price == tillstore::ProdStruct::PriceNotSet) price = 0;
                });
                return price;
            };
            ScanDailySales(table, *file, scan);
        }
    }
    // The walk and the weekly sums pair events in order, so sorting has to come before both.
    data.SortClockTimes();
    // With either schema at 1 the earlier days of the week count. Overtime and the minors' hours
    // both read them from PreviousHoursWorked.
    if (Settings.OT_Schema == 1 || Settings.M_Schema == 1) {
        TReportData week(Number, true, false, PeriodStart, PeriodStart);
        week.Close(nullptr, nullptr);
        const Event w = LoadEarlierWeekShifts(week);
        week.SortClockTimes();
        AddEarlierWeekHours(data, week, w);
    }
    // The last point at which a stopped report leaves no trace, since BuildText may clock clerks
    // out.
    if (stop) return;

    const QString text = BuildText(data, table);
    if (stop) return;
    // The answer is not used: the alert and the mail below go out even when no printer was found.
    Deliver(text);

    if (ReportKind == AutomaticMinor && (!Walk.minorText.isEmpty() || !Walk.minorNotClockedOut.isEmpty())) {
        MinorAlertText = text;
        const MinorAlertServices& services = MinorAlerts();
        const QString alert = MinorAlertText;
        // The hand-over waits for the callback to return, so capturing local variables by
        // reference is fine here.
        if (services.showMinorError) platform::runOnMain([&] { services.showMinorError(alert); });
        // The mail comes last, so a slow mail server holds up neither the print nor the alert
        // window.
        if (!Settings.SmtpServer.isEmpty() && !Settings.M_Email.isEmpty()) {
            try {
                SendMinorAlertMail(MinorAlertMail{Settings.SmtpServer, Settings.TradingName, Settings.M_Email,
                                                  QStringLiteral("Minor Alert"), text});
            } catch (...) {
                // A failing mail changes nothing else of the report.
            }
        }
    }
}

} // namespace reports
