/*
 * Produces the consolidated report of hours, media and clock-out figures as plain text and sends
 * it to a till's printer from a worker. StartReport creates the object and hands it to the worker,
 * whose Execute collects, composes and prints in that order. Collect reads the clerk files first,
 * because the clerk times they yield decide which sales and clock events of the daily sales files
 * count. A clerk or location number of 0 means no filter on it. Amounts are carried in hundredths
 * until they are formatted, and times as fractions of a day.
 */
#include "reports/consolidated.h"

#include <cmath>
#include <cstdlib>

#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/localtables.h"
#include "platform/programfolder.h"
#include "reports/reporttext.h"
#include "reports/reportworker.h"
#include "sales/saledates.h"
#include "sales/salerecords.h"
#include "tillstore/clerkclock.h"
#include "tillstore/datedfiles.h"
#include "tillstore/saleamounts.h"
#include "tillstore/reportdata.h"
#include "tillstore/tillrecords.h"

namespace reports {

namespace {

namespace rec = sales::salerecord;
namespace ev = sales::event;
namespace md = sales::media;

// Largest gap, in seconds, between the time of the request and the start of the work.
constexpr int32_t FreshSeconds = 180;

const char* title(uint8_t kind) {
    switch (kind) {
    case HoursByClerk: return "******** Hours Worked by Clerk *********\r\n";
    case MediaByClerk: return "*********** Media by Clerk *************\r\n";
    case MediaByLocation: return "********** Media by Location ***********\r\n";
    case HoursByLocation: return "****** Hours Worked by Location ********\r\n";
    case AllMedia: return "**************** Media *****************\r\n";
    case AllHours: return "************ Hours Worked **************\r\n";
    case ClockOutDeclared:
    case ClockOutRemit: return "*************** Clock Out***************\r\n";
    default: return "********** Consolidated Report *********\r\n";
    }
}

// Together these two tests decide the sections Compose prints: kinds 0, 3 and 5 show hours, 1, 2
// and 4 show media, 6 and 7 show both. A number beyond 7 gets neither, only heading and footer.
bool hoursSection(uint8_t k) { return k == 0 || k == 3 || k == 5 || k == 6 || k == 7; }
bool tenderSection(uint8_t k) { return k == 1 || k == 2 || k == 4 || k == 6 || k == 7; }

// The format must hold exactly two unsigned conversions, hour first.
QString hm(const char* format, const Event& e) {
    return QString::asprintf(format, unsigned(e.time.hour), unsigned(e.time.minute));
}

} // namespace

bool TConsolidatedReportsThread::StartReport(int32_t requestClerk, std::optional<QByteArray> till,
                                             const TimeRecord& requestTime, const DateRecord& requestDate,
                                             uint8_t dayStartToday, uint8_t previousShift, uint8_t kind,
                                             uint32_t number) {
    auto report = std::make_shared<TConsolidatedReportsThread>(requestClerk, std::move(till), requestTime,
                                                               requestDate, dayStartToday, previousShift, kind,
                                                               number);
    // The lambda holds a share in the report object, so the object lives for as long as the worker
    // keeps the lambda, although this method returns at once.
    return StartReportWorker(QStringLiteral("Consolidated report"),
                             [report](const std::atomic<bool>& stop) { report->Execute(stop); });
}

TConsolidatedReportsThread::TConsolidatedReportsThread(int32_t requestClerk, std::optional<QByteArray> till,
                                                       const TimeRecord& requestTime, const DateRecord& requestDate,
                                                       uint8_t dayStartToday, uint8_t previousShift, uint8_t kind,
                                                       uint32_t number)
    : Till(std::move(till)), ReportKind(kind), DayStartToday(dayStartToday), PreviousShift(previousShift),
      RequestTime(requestTime), RequestDate(requestDate), RequestClerk(requestClerk) {
    // A till record that is too short is dropped, so that later reads at fixed offsets stay inside
    // it. Without a till the report cannot be printed, as ChoosePrinter then returns false.
    if (Till && Till->size() < int(tillstore::TillStruct::Size)) Till.reset();
    // The number is used only by the clerk kinds. The location kind takes its location from the
    // area of the requesting till and ignores the number.
    if (kind == HoursByClerk || kind == MediaByClerk || kind == ClockOutDeclared || kind == ClockOutRemit)
        ClerkNumber = number;
    else if (kind == MediaByLocation)
        LocationNumber = tillArea();
    // Today is fixed once, so a report that runs past midnight still works with one and the same
    // day throughout.
    tillstore::GetCurrentDateRecord(today_);
}

uint16_t TConsolidatedReportsThread::tillId() const {
    if (!Till) return 0;
    return platform::ByteView(reinterpret_cast<uint8_t*>(const_cast<char*>(Till->constData())), Till->size()).u16(0);
}

uint16_t TConsolidatedReportsThread::tillArea() const {
    if (!Till) return 0;
    const tillstore::TillStruct t(
        platform::ByteView(reinterpret_cast<uint8_t*>(const_cast<char*>(Till->constData())), Till->size()));
    return uint16_t(t.areaNumber());
}

// The request must carry today's date and lie within 180 seconds of now in either direction: one
// made at 10:00:00 is accepted until 10:03:00. One made just before midnight and picked up after
// it is refused, because the dates differ.
bool TConsolidatedReportsThread::Fresh() const {
    const Event now = CurrentEvent();
    if (!tillstore::SameDate(RequestDate, now.date)) return false;
    return std::abs(sales::TimeDifferenceSeconds(RequestTime, now.time)) <= FreshSeconds;
}

// Goes back one day if the day did not start today and one more for the previous shift. On 10
// March with both, the period starts on 8 March at the hour and minute set for the trading day.
Event TConsolidatedReportsThread::PeriodStart() const {
    Event p;
    p.date = today_;
    if (!DayStartToday) tillstore::PreviousDay(p.date);
    if (PreviousShift) tillstore::PreviousDay(p.date);
    int hour = 0, minute = 0;
    tillstore::GetTradingDayStart(hour, minute);
    p.time = {0, uint16_t(minute), uint16_t(hour)};
    return p;
}

void TConsolidatedReportsThread::walkClerkFile(TReportData& data, const DateRecord& day) {
    const auto bytes = platform::readWholeFile(platform::programPath(tillstore::ClerkClockFileName(day)));
    // A day without a file simply adds nothing.
    if (!bytes) return;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes->constData());
    // The division drops an incomplete record at the end of the file, so no read goes past its
    // last byte.
    const qsizetype n = bytes->size() / tillstore::clerkfile::RecordSize;
    for (qsizetype i = 0; i < n; ++i) {
        const ClerkEventStruct e = ClerkEventStruct::Decode(p + i * tillstore::clerkfile::RecordSize);
        const bool clerkKind = e.Kind == 0 || e.Kind == 1 || e.Kind == 6 || e.Kind == 7;
        if (!clerkKind || e.ClerkID == ClerkNumber) data.AddClerkEvent(e);
    }
}

// Walks the fixed-size records of one day as a stream: a header opens a sale, and the records
// after it add to that sale until the next header. Clock events are picked up on the way.
void TConsolidatedReportsThread::walkSalesFile(TReportData& data, const DateRecord& day) {
    const auto bytes = platform::readWholeFile(platform::programPath(tillstore::FormatDailySalesFileName(day)));
    if (!bytes) return;
    auto* base = reinterpret_cast<uint8_t*>(const_cast<char*>(bytes->constData()));
    const qsizetype n = bytes->size() / qsizetype(rec::Size);

    uint32_t saleClerk = 0;
    double total = 0;
    int32_t accountValue = 0;
    bool accountSeen = false;
    // Unlike the values above, the stamp is not cleared between sales. It holds for the records
    // after it until the next one is read.
    std::optional<Event> stamp;  // none before the first time stamp of the file
    uint32_t blockLength = 0, blockSkipped = 0;

    auto reset = [&] {
        saleClerk = 0;
        total = 0;
        accountValue = 0;
        accountSeen = false;
    };
    // Closes a sale. The total is items less payments, so a negative rest means more was paid than
    // due. Items of 1000 paid with 2000 in cash leave -1000, which is posted to media 1; with the
    // 2000 already posted there, 1000 remains as cash.
    auto flush = [&] {
        if (total < 0 && (ClerkNumber == 0 || saleClerk == ClerkNumber)) {
            if (accountValue != 0)
                data.AddMedia(-1, -total, saleClerk);
            else
                data.AddMedia(1, total, saleClerk);
        }
    };
    // Each clerk has an own period, so the limits are looked up per clerk. Before the first stamp
    // of the file nothing can be placed in time, and the answer is no.
    auto inWindow = [&](uint32_t clerk) {
        if (!stamp) return false;
        TimeRecord endT, startT;
        DateRecord endD, startD;
        data.GetClerkTimes(clerk, endT, endD, startT, startD);
        return tillstore::DateTimeInRange(stamp->time, stamp->date, endT, endD, startT, startD);
    };

    for (qsizetype i = 0; i < n; ++i) {
        const sales::SaleRecord r(platform::ByteView(base + i * rec::Size, rec::Size));
        const uint16_t code = r.code(), sub = r.value();
        const int32_t value = r.amount();
        bool skip = false;
        if (code < rec::Media) {
            // While a data block announced by a text item is running, these records hold its
            // contents and not sold items, so they must not be added up. A partly used last record
            // counts in full. Otherwise values below 10000 are whole quantities, multiplied in 64
            // bits so the product cannot overflow, and higher ones are encoded.
            if (blockLength > blockSkipped)
                blockSkipped += rec::Size;
            else if (sub < 10000)
                total += double(int64_t(value) * sub);  // whole quantities: exact, no rounding
            else
                total += tillstore::ScaleByEncodedQuantity(sub, value);
        } else if (code == rec::Media) {
            if (sub == md::MemberPointsBalance || sub == md::AccountBalance) continue;
            if (sub == md::Account) {
                // Once this record is seen, the sale's later media records are passed over until
                // the next header resets the flag.
                accountValue = value;
                accountSeen = true;
                continue;
            }
            if (accountSeen) continue;
            if (sub >= md::ShownTaxFirst && sub <= md::ShownTaxLast) continue;
            // The order of these tests matters. The shown taxes have already left without touching
            // the total; the not-counted medium skips the total but is still listed; the counted
            // taxes below reduce the total but are not listed as media.
            if (sub != md::NotCounted) total -= value;
            if (ClerkNumber != 0 && saleClerk != ClerkNumber) continue;
            if (sub >= md::CountedTaxFirst && sub <= md::CountedTaxLast) continue;
            data.AddMedia(sub, value, saleClerk);
        } else if (code == rec::Event) {
            const bool in = sub == ev::ClockIn;
            const bool out = sub == ev::ClockOutTips || sub == ev::ClockOutPlain;
            if (!in && !out) continue;
            // The clerk number is the remainder of the value, so whatever is packed above it is
            // ignored.
            const uint32_t clerk = uint32_t(value % ev::ClerkModulus);
            if (ClerkNumber != 0 && clerk != ClerkNumber) continue;
            if (!inWindow(clerk)) continue;
            ClerkClockRulesStruct c;
            c.ClerkID = int32_t(clerk);
            // The stamp is certain to be set here, because inWindow returned true.
            const platform::TDateTime at = EventValue(*stamp);
            if (in)
                data.AddClockIn(at, c);
            else
                data.AddClockOut(at, c);
        } else if (code == rec::SaleHeader) {
            // The previous sale has no end record, so the next header closes it. Posting must come
            // before the reset, which wipes the clerk and the total it needs.
            flush();
            reset();
            // The location sits in the upper 16 bits of the amount: 0x00030000 is location 3.
            const int32_t location = int16_t(uint32_t(value) >> 16);
            skip = LocationNumber != 0 && uint32_t(location) != LocationNumber;
        } else if (code == rec::TimeStamp) {
            Event e;
            tillstore::DecodeTillDateTime(e.time, e.date, r.bytes().u32(0), r.bytes().u32(4));
            stamp = e;
        } else if (code == rec::ClerkMember) {
            // The first clerk of a sale owns it; later clerk records in the same sale change
            // nothing.
            if (saleClerk != 0) continue;
            saleClerk = sub;
            // Judged by the latest stamp read, so the sale's own stamp has to come before its
            // clerk record in the file.
            skip = (ClerkNumber != 0 && saleClerk != ClerkNumber) || !inWindow(saleClerk);
        } else if (code == rec::TextItem) {
            blockLength = uint32_t(value);
            blockSkipped = 0;
        }
        if (skip) {
            // With the total at zero, the flush at the next header posts nothing for the sale
            // being left out.
            reset();
            // The rest of the sale, its data block with it, is passed over.
            blockSkipped = blockLength;
            // Stops one record short of the next header, because the loop's own step then lands on
            // it. At the end of the file it stops at the last record.
            while (i + 1 < n &&
                   platform::ByteView(base + (i + 1) * rec::Size, rec::Size).u16(rec::CodeOffset) != rec::SaleHeader)
                ++i;
        }
    }
    // The last sale of the file has no header after it to close it.
    flush();
}

// Two passes, both from the newest day backwards. The clerk files must be finished and Close
// called before a sales file is read, since walkSalesFile asks for each clerk's times.
void TConsolidatedReportsThread::Collect(TReportData& data) {
    const Event p = PeriodStart();
    DateRecord day = today_;
    for (;;) {
        walkClerkFile(data, day);
        tillstore::PreviousDay(day);
        if (tillstore::DateIsBefore(day, p.date, true)) break;
    }

    DateRecord endDate = today_, startDate = p.date;
    // Close gets the addresses of both dates, and the sales walk below goes by what they hold
    // afterwards, not by the period start used above.
    data.Close(&endDate, &startDate);

    day = endDate;
    // The counter bounds the walk to 400 daily files, whatever the start date is.
    for (int guard = 0; guard < 400; ++guard) {
        walkSalesFile(data, day);
        tillstore::PreviousDay(day);
        if (tillstore::DateIsBefore(day, startDate, true)) break;
    }
}

QString TConsolidatedReportsThread::Compose(TReportData& data) {
    const Event now = CurrentEvent();
    Event start, end;
    data.GetClerkTimes(ClerkNumber, end.time, end.date, start.time, start.date);

    QString t = QString::fromLatin1(title(ReportKind));
    t += QStringLiteral("Type: ") + (PreviousShift ? QStringLiteral(" Previous shift") : QStringLiteral(" Current shift")) +
         (DayStartToday ? QStringLiteral("\r\n      (Default day start = Today)")
                        : QStringLiteral("\r\n      (Default day start = Yesterday)")) +
         QStringLiteral("\r\n");
    t += GeneratedLine(Event{now.time, today_});
    t += PeriodLine(start, end);

    if (Till) {
        const tillstore::TillStruct till(
            platform::ByteView(reinterpret_cast<uint8_t*>(Till->data()), Till->size()));
        t += QStringLiteral("Requested from till: %1(%2)\n\r").arg(till.name()).arg(till.tillId());
    }
    t += QStringLiteral("Requested by: %1\r\n\r\n").arg(tillstore::ClerkName(RequestClerk));
    if (LocationNumber != 0)
        t += QStringLiteral("Location: %1(#%2)\r\n").arg(AreaNameOnMain(uint16_t(LocationNumber))).arg(LocationNumber);
    if (ClerkNumber != 0) t += QStringLiteral("Clerk: %1\r\n").arg(tillstore::ClerkName(int32_t(ClerkNumber)));
    if (LocationNumber != 0 || ClerkNumber != 0) t += QStringLiteral("\r\n");

    if (hoursSection(ReportKind)) {
        t += QStringLiteral("Hours worked:\r\n");
        // The files were read newest day first, while the pairing below needs each clerk's times
        // in ascending order.
        data.SortClockTimes();
        double grand = 0;
        const platform::TDateTime nowValue = EventValue(now);
        for (const auto& clerk : data.Clerks()) {
            if (clerk->ClockTimes.empty()) continue;
            // The name is left out when the report is for this one clerk, as the heading already
            // shows it.
            if (clerk->ClerkID != ClerkNumber) t += tillstore::ClerkName(int32_t(clerk->ClerkID)) + QStringLiteral("\r\n");
            bool in = false;
            platform::TDateTime inTime = 0;
            double hours = 0;
            for (const TClockTimeData& c : clerk->ClockTimes) {
                const Event e = EventFromValue(c.DateTime);
                const bool onToday = tillstore::SameDate(e.date, today_);
                if (c.Kind == 0) {
                    // A second clock-in without a clock-out between them ends the open line with
                    // "Unknown" and earns no hours for it. Likewise a clock-out without a clock-in
                    // prints "Unknown" in front and adds nothing.
                    if (in) t += QStringLiteral("Unknown\r\n");
                    in = true;
                    t += onToday ? hm("         %.2u:%.2u - ", e)
                                 : QString::asprintf("  (%.2u/%.2u)%.2u:%.2u - ", unsigned(e.date.day),
                                                     unsigned(e.date.month), unsigned(e.time.hour),
                                                     unsigned(e.time.minute));
                    inTime = c.DateTime;
                } else {
                    if (!in)
                        t += QStringLiteral("       Unknown - ");
                    else
                        hours += c.DateTime - inTime;
                    in = false;
                    t += onToday ? hm("%.2u:%.2u\r\n", e)
                                 : QString::asprintf("%.2u:%.2u(%.2u/%.2u)\r\n", unsigned(e.time.hour),
                                                     unsigned(e.time.minute), unsigned(e.date.day),
                                                     unsigned(e.date.month));
                    inTime = 0;
                }
            }
            // The clerk is still clocked in: the time up to now is counted, and the asterisk marks
            // it as provisional.
            if (in) {
                t += hm("%.2u:%.2u*\r\n", now);
                hours += nowValue - inTime;
            }
            // Differences of time values are fractions of a day. From 09:00 to 17:30 is 0.354167,
            // and times 24 that gives 8.50 hours.
            t += QString::asprintf("Total: %.2f hrs\r\n", hours * 24);
            grand += hours;
        }
        if (ClerkNumber == 0) t += QString::asprintf("Grand Total: %.2f hrs\r\n", grand * 24);
        t += QStringLiteral("\r\n");
    }

    int64_t cash = 0;
    double salesTotal = 0;  // currency units
    if (tenderSection(ReportKind)) {
        t += QStringLiteral("Sales:\r\n");
        for (const auto& clerk : data.Clerks()) {
            if (clerk->Media.empty()) continue;
            if (clerk->ClerkID != ClerkNumber) t += tillstore::ClerkName(int32_t(clerk->ClerkID)) + QStringLiteral("\r\n");
            for (const TMediaData& m : clerk->Media) {
                // Media 1 is the cash that the clock-out section below compares with the declared
                // takings.
                if (m.MediaID == 1) cash += std::llround(m.Total);
                t += QString::asprintf("%4ux ", unsigned(m.Count)) + Field(MediaNameOnMain(m.MediaID), 16) +
                     Field(Amount(m.Total), -11) + QStringLiteral("\r\n");
                salesTotal += m.Total * 0.01;
            }
        }
        t += QStringLiteral("Total                 ") + Field(Amount(salesTotal * 100), -11) + QStringLiteral("\r\n\r\n");
    }

    if (ReportKind == ClockOutDeclared || ReportKind == ClockOutRemit) {
        const int32_t tips0 = SumOtherTips(ClerkNumber, end, start);
        if (ReportKind == ClockOutDeclared) {
            const int64_t declared = SumTakings(ClerkNumber, end, start);
            // Negative when less was declared than sold: cash of 50000 and 49500 declared give
            // -500, which is 1.00 percent. The percentage is taken without its sign, and a cash
            // total of zero has its own branch to avoid a division by zero.
            const int64_t variance = declared - cash;
            const int64_t tips1 = SumDeclaredTips(ClerkNumber, end, start);
            t += QStringLiteral("      Cash sales:     ") + Field(Amount(double(cash)), -11) + QStringLiteral("\r\n");
            t += QStringLiteral("      Cash declared:  ") + Field(Amount(double(declared)), -11) + QStringLiteral("\r\n");
            t += QStringLiteral("             VARIANCE ") + Field(Amount(double(variance)), -11) + QStringLiteral("\r\n");
            const double pct = cash != 0 ? std::abs(double(variance)) / std::abs(double(cash)) * 100
                                         : std::abs(double(variance)) * 0.01 * 100;
            t += QStringLiteral("           PERCENTAGE ") + QString::asprintf("%11.2f", pct) + QStringLiteral("%\r\n\r\n");
            t += QStringLiteral("      Tips declared:  ") + Field(Amount(double(tips1)), -11) + QStringLiteral("\r\n");
            t += QStringLiteral("      Other tips:     ") + Field(Amount(double(tips0)), -11) + QStringLiteral("\r\n");
            t += QStringLiteral("           TIPS TOTAL ") + Field(Amount(double(tips1 + tips0)), -11) + QStringLiteral("\r\n");
            const double tips = double(tips1 + tips0);
            // Tips are in hundredths and the sales total in whole units, so the quotient is
            // already a percentage: 1500 / 100.00 = 15.00.
            t += QString::asprintf("           PERCENTAGE  %10.2f%%\r\n", salesTotal != 0 ? tips / salesTotal : tips);
        } else {
            t += QStringLiteral("      CC tips:        ") + Field(Amount(double(tips0)), -11) + QStringLiteral("\r\n\r\n");
            // What the clerk hands in is the cash taken less the tips of type 0: 50000 less 3000
            // leaves 47000.
            t += QStringLiteral("      Cash Remit:     ") + Field(Amount(double(cash - tips0)), -11) +
                 QStringLiteral("\r\n\r\n");
        }
    }

    t += QString(40, QLatin1Char('*')) + QStringLiteral("\r\n");
    if (Till) t += ReceiptHeaderOnMain(tillArea(), tillId());
    return t;
}

// Adds up one column for a clerk. The SQL passed in must already have a where clause and a :clerk
// parameter, because the period is appended with "and", and the column name must match its alias.
// The start is excluded and the end included, so adjoining periods do not count an entry twice.
// With no database the sum is 0.
int32_t TConsolidatedReportsThread::sum(const QString& column, const QString& sql, uint32_t clerk, const Event& end,
                                        const Event& start) {
    int64_t total = 0;
    platform::LocalDatabase* db = tillstore::ClerkDatabase();
    if (!db) return 0;
    try {
        platform::LocalQuery q(*db);
        q.add(sql + QStringLiteral(" and DateTime > :start and DateTime <= :end"));
        q.bind(QStringLiteral("clerk"), qint64(clerk));
        q.bind(QStringLiteral("start"), tillstore::ToQDateTime(start.date, start.time));
        q.bind(QStringLiteral("end"), tillstore::ToQDateTime(end.date, end.time));
        if (!q.prepared()) q.Prepare();
        q.Open();
        while (!q.eof()) {
            total += q.field(column).toLongLong();
            q.Next();
        }
        q.Close();
        // An error is not reported; the report goes on with whatever was added up before it,
        // normally 0.
        if (q.prepared()) q.UnPrepare();
    } catch (const std::exception&) {
    }
    return int32_t(total);
}

int32_t TConsolidatedReportsThread::SumTakings(uint32_t clerk, const Event& end, const Event& start) {
    return sum(QStringLiteral("Takings"),
               QStringLiteral("select sum(Takings) as Takings from tblTakings where ClerkID = :clerk"), clerk, end,
               start);
}

int32_t TConsolidatedReportsThread::SumDeclaredTips(uint32_t clerk, const Event& end, const Event& start) {
    // Differs from SumOtherTips only in the tip type: 1 for declared tips here, 0 there.
    return sum(QStringLiteral("TipAmount"),
               QStringLiteral("select sum(TipAmount) as TipAmount from tblTips where TipAmount > -100000100 and "
                              "ClerkID = :clerk and TipType = 1"),
               clerk, end, start);
}

int32_t TConsolidatedReportsThread::SumOtherTips(uint32_t clerk, const Event& end, const Event& start) {
    return sum(QStringLiteral("TipAmount"),
               QStringLiteral("select sum(TipAmount) as TipAmount from tblTips where TipAmount > -100000100 and "
                              "ClerkID = :clerk and TipType = 0"),
               clerk, end, start);
}

// Settles TargetTill, TargetPort and Endpoint, which are fit for use only after a true result. The
// requesting till's own printer comes first; only if it has none is a redirected one tried. The
// till that prints must be online.
bool TConsolidatedReportsThread::ChoosePrinter() {
    if (!Till || tillId() == 0) return false;
    TargetTill = tillId();
    TargetPort = LocalPrinterPort(*Till);
    if (TargetPort == 0 || TargetTill == 0) {
        uint16_t till = 0;
        uint32_t port = 0;
        if (RedirectedPrinter(*Till, till, port)) {
            TargetTill = till;
            TargetPort = port;
        }
    }
    if (TargetPort == 0 || TargetTill == 0) return false;
    const auto endpoint = OnlineEndpoint(TargetTill);
    if (!endpoint) return false;
    Endpoint = *endpoint;
    return true;
}

// Runs on the worker. The stop flag is looked at only between the steps, so a stop during Collect
// takes effect once the files are read. The printer is chosen last, so that its online state is as
// recent as possible when the text is sent.
void TConsolidatedReportsThread::Execute(const std::atomic<bool>& stop) {
    if (!Fresh()) return;
    TReportData data(ClerkNumber, DayStartToday, PreviousShift, PeriodStart(), PeriodStart());
    Collect(data);
    if (stop) return;
    const QString text = Compose(data);
    if (stop || !ChoosePrinter()) return;
    SendReportText(TargetTill, Endpoint, TargetPort, text);
}

} // namespace reports
