/*
 * Walks a day's sale records once and books each tender and PLU under the hour of its sale, then
 * turns those hours and the labour costs into a percentage table. ScanDailySales and
 * AddHourJobCost build the hourly table; DaySalesTotals must follow the scan, because
 * LabourTableText reads the stored SalesTotal and DaySalesTotal and does not work them out. Job
 * groups are built apart from this, with their codes in place before AddJobGroupCosts spreads the
 * hourly job costs over them. The adders accumulate, so a second pass over the same input counts
 * it twice.
 */
#include "reports/hourlysales.h"

#include <cmath>

#include "platform/bytes.h"
#include "reports/reporttext.h"
#include "sales/salerecords.h"
#include "tillstore/saleamounts.h"

namespace reports {

namespace {
namespace rec = sales::salerecord;

// Wraps hour 24 to 0, which keeps the index inside the 24-entry Hours array.
int hourOf(const TimeRecord& t) { return t.hour % 24; }

// Cuts the fraction off, so 33.9 prints as 33. Above 100 the blank text of equal width is used,
// which keeps the columns aligned. Callers must rule out zero sales first, since 0 / 0 would reach
// the int conversion as NaN.
QString percent(double cost, double sales, const char* format, const char* blank) {
    const double p = cost / sales * 100;
    if (p > 100) return QString::fromLatin1(blank);
    return QString::asprintf(format, int(std::trunc(p)));
}
} // namespace

void AddHourMedia(THourlySalesData& table, const TimeRecord& time, int32_t key, double amount) {
    auto& media = table.Hours[size_t(hourOf(time))].Media;
    for (TMediaData& m : media)
        if (m.MediaID == key) {
            m.Total += amount;
            ++m.Count;
            return;
        }
    // A first amount starts with Count 1, the default of TMediaData, so Count is the number of
    // bookings under the key.
    media.emplace_back(key, amount);
}

void AddHourPLU(THourlySalesData& table, const TimeRecord& time, uint16_t area, uint32_t plu, double quantity,
                double amount, const ListPriceLookup& price) {
    auto& plus = table.Hours[size_t(hourOf(time))].PLUs;
    for (TTAPLUData& p : plus)
        if (p.PLU == plu) {
            p.Quantity += quantity;
            p.Amount += amount;
            return;
        }
    // The price is asked for once per PLU and hour. Later sales of that PLU in the hour keep it,
    // even from another area, because entries are matched by PLU alone. An empty lookup gives 0.
    plus.push_back(TTAPLUData{plu, quantity, amount, price ? price(area, plu) : 0});
}

void AddHourJobCost(THourlySalesData& table, int hour, int32_t jobType, double cost) {
    // This hour is signed, so a plain remainder could be negative. The extra 24 turns -1 into 23,
    // and 25 becomes 1.
    auto& jobs = table.Hours[size_t(((hour % 24) + 24) % 24)].JobTypes;
    for (TClerkTypeData& j : jobs)
        if (j.JobType == jobType) {
            j.Cost += cost;
            return;
        }
    jobs.push_back(TClerkTypeData{jobType, 0, cost});
}

void ScanDailySales(THourlySalesData& table, const QByteArray& file, const SalesScan& scan) {
    auto* base = reinterpret_cast<uint8_t*>(const_cast<char*>(file.constData()));
    // Whole records only; a partial record at the end of the file is left out by the division.
    const qsizetype n = file.size() / qsizetype(rec::Size);
    double total = 0, account = 0;
    bool stopped = false;
    uint32_t textLength = 0, textUsed = 0;
    // Holds the last stamp read. Items, tenders and the closing entry of a sale are all booked
    // under it, so the stamp has to come before them in the file.
    TimeRecord time;
    DateRecord date;
    uint16_t area = 0;

    // Books what the tenders exceed the items by. Items of 800 paid with 1000 leave total at -200,
    // and with no account amount key 1 gets -200, so the hour's tenders add up to 800 again.
    auto saleEnd = [&] {
        if (total >= 0) return;
        if (account != 0)
            AddHourMedia(table, time, -1, -total);
        else
            AddHourMedia(table, time, 1, total);
    };
    auto reset = [&] {
        total = 0;
        account = 0;
        stopped = false;
        textLength = textUsed = 0;
    };
    // Stops on the last record before the next header, so the loop's own ++i lands on that header
    // and its branch still runs.
    auto skipSale = [&](qsizetype& i) {
        while (i + 1 < n && platform::ByteView(base + (i + 1) * rec::Size, rec::Size).u16(0) != rec::SaleHeader) ++i;
    };

    for (qsizetype i = 0; i < n; ++i) {
        const sales::SaleRecord r(platform::ByteView(base + i * rec::Size, rec::Size));
        const uint16_t code = r.code(), sub = r.value();
        const int32_t value = r.amount();
        if (code == rec::SaleHeader) {
            // The previous sale must be closed before reset clears its total and before a new
            // stamp changes the hour.
            saleEnd();
            reset();
            // The area sits in the upper 16 bits of the value: 0x00030000 gives area 3.
            area = uint16_t(uint32_t(value) >> 16);
            if (scan.location != 0 && area != scan.location) skipSale(i);
        } else if (code == rec::TimeStamp) {
            tillstore::DecodeTillDateTime(time, date, r.bytes().u32(0), r.bytes().u32(4));
            if (!tillstore::DateTimeInRange(time, date, scan.end.time, scan.end.date, scan.start.time,
                                            scan.start.date)) {
                // Clearing the total first keeps the next header's saleEnd from booking anything
                // for the sale passed over.
                reset();
                skipSale(i);
            }
        } else if (code == rec::Media) {
            const int16_t media = int16_t(sub);
            // These two reach neither the total nor the table.
            if (media == -6 || media == -2) continue;
            if (media == -1) {
                account = value;
                // Later tenders of this sale are ignored until the next header resets the flag;
                // PLU records still count.
                stopped = true;
                continue;
            }
            if (stopped) continue;
            // A NotCounted tender is listed in the hour but does not pay off the items, so it has
            // no part in the change.
            if (sub != sales::media::NotCounted) total -= value;
            AddHourMedia(table, time, media, value);
        } else if (code == rec::TextItem) {
            textLength = uint32_t(value);
            textUsed = 0;
        } else if (code < rec::Media) {
            // Records after a text item carry its text, not PLUs. Each uses up rec::Size bytes of
            // the announced length, and a last, partly filled one still takes a whole record.
            if (textLength > textUsed) {
                textUsed += rec::Size;
                continue;
            }
            const double amount = tillstore::ScaleByEncodedQuantity(sub, value);
            const double quantity = tillstore::DecodeScaledNumber(sub, value);
            // The tip is booked negative beside its normal PLU entry, so HourSalesTotal takes it
            // back out of the tenders that paid for it.
            if (scan.tipsPlu != 0 && code == scan.tipsPlu) AddHourMedia(table, time, -2, -amount);
            AddHourPLU(table, time, area, code, quantity, amount, scan.price);
            total += amount;
        }
    }
    // No header follows the last sale, so it is closed here.
    saleEnd();
}

// Sums the hour's tenders and stores the result in the table as well as returning it. With net
// set, media 0 is left out and reductions below list price are added back. The hour must be 0 to
// 23, as it is not wrapped here.
double HourSalesTotal(THourlySalesData& table, int hour, bool net) {
    THourSalesStruct& h = table.Hours[size_t(hour)];
    double t = 0;
    for (const TMediaData& m : h.Media)
        if (!(net && m.MediaID == 0)) t += m.Total;
    if (net)
        for (const TTAPLUData& p : h.PLUs) {
            const double listed = double(p.ListPrice) * p.Quantity;
            // A list price of 500 with quantity 2 and amount 900 adds 100. PLUs sold at or above
            // list add nothing, and neither do positive sales of a PLU with list price 0.
            if (listed > p.Amount) t += listed - p.Amount;
        }
    h.SalesTotal = t;
    return t;
}

void DaySalesTotals(THourlySalesData& table, bool net) {
    table.DaySalesTotal = 0;
    for (int h = 0; h < 24; ++h) table.DaySalesTotal += HourSalesTotal(table, h, net);
}

void AddJobCode(TJobGroupData& group, int32_t jobCode) {
    if (jobCode == 0) return;
    for (int32_t c : group.JobCodes)
        if (c == jobCode) return;
    group.JobCodes.push_back(jobCode);
}

// A group is created only by a call with job code 0; a code for an unknown group is dropped. The
// creating call therefore has to come first, and its name stays, as later calls ignore theirs.
void AddJobGroup(TJobGroupList& list, int32_t jobCode, int32_t groupId, const QString& name) {
    for (TJobGroupData& g : list.Groups)
        if (g.ID == groupId) {
            AddJobCode(g, jobCode);
            return;
        }
    if (jobCode != 0) return;
    TJobGroupData g;
    g.ID = groupId;
    g.Name = name;
    list.Groups.push_back(std::move(g));
}

void AddJobGroupCost(TJobGroupList& list, int hour, int32_t jobCode, double cost) {
    bool held = false;
    for (TJobGroupData& g : list.Groups)
        if (std::find(g.JobCodes.begin(), g.JobCodes.end(), jobCode) != g.JobCodes.end()) {
            g.HourlyCost[size_t(hour)] += cost;
            g.DayCost += cost;
            held = true;
        }
    // A cost of 30 whose code is in two groups adds 30 to each but 30 once here. A code in no
    // group is left out of the totals too.
    if (held) {
        list.HourlyCost[size_t(hour)] += cost;
        list.DayCost += cost;
    }
}

void AddJobGroupCosts(TJobGroupList& list, const THourlySalesData& table) {
    for (int h = 0; h < 24; ++h)
        for (const TClerkTypeData& j : table.Hours[size_t(h)].JobTypes) AddJobGroupCost(list, h, j.JobType, j.Cost);
}

// The fixed cost f enters only the total column, once for each printed hour.
QString LabourTableText(const TJobGroupList& list, const THourlySalesData& table, double f) {
    QString t = QStringLiteral("\r\n              Sales ");
    // Three letters and a space match the four characters of a group's percentage below.
    for (const TJobGroupData& g : list.Groups) t += g.Name.left(3) + QLatin1Char(' ');
    t += QStringLiteral("Total\r\n");
    int printed = 0;
    for (int h = 0; h < 24; ++h) {
        const double salesTotal = table.Hours[size_t(h)].SalesTotal;
        if (list.HourlyCost[size_t(h)] == 0 && salesTotal == 0) continue;
        // The day's fixed cost depends on this count, so hours without a row carry none.
        ++printed;
        // Sales are hundredths and costs are currency units; both must be in units before they are
        // divided.
        const double sales = salesTotal * 0.01;
        t += QString::asprintf("%.2i:00-%.2i:00", h, h + 1) + Field(CurrencyText(sales, 0), -8) + QLatin1Char(' ');
        if (sales != 0) {
            for (const TJobGroupData& g : list.Groups) t += percent(g.HourlyCost[size_t(h)], sales, "%3i%%", "   %");
            t += percent(list.HourlyCost[size_t(h)] + f, sales, "%5i%%\r\n", "     %\r\n");
        } else {
            for (size_t g = 0; g < list.Groups.size(); ++g) t += QStringLiteral("   %");
            t += QStringLiteral("     %\r\n");
        }
    }
    const double daySales = table.DaySalesTotal * 0.01;
    t += QStringLiteral("\r\nTotals     ") + Field(CurrencyText(daySales, 2), -8) + QLatin1Char(' ');
    if (daySales != 0) {
        for (const TJobGroupData& g : list.Groups) t += percent(g.DayCost, daySales, "%3i%%", "   %");
        // With 3 printed hours, f 20, labour 140 and sales 1000, this is 200 / 1000, printed as
        // 20%.
        t += percent(printed * f + list.DayCost, daySales, "%5i%%\r\n", "     %\r\n");
    } else {
        for (size_t g = 0; g < list.Groups.size(); ++g) t += QStringLiteral("   %");
        t += QStringLiteral("     %\r\n");
    }
    return t;
}

} // namespace reports
