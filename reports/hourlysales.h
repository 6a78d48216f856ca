#pragma once
// The hourly table behind the labour-percentage report: per hour of the
// day the tenders, the PLUs sold and the labour cost per job type, filled
// from the trading date's daily sales file and from the shift costs; the job
// groups over it; and the labour table text.
//
// Sales amounts are hundredths (held as doubles), costs currency units. A
// media key is a tender's media number, or -2 tips (negative, per tips PLU
// sold), -1 an account-charged remainder, 1 the change given (negative).
//
// Plain objects of one report, used on its thread.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>
#include <QByteArray>
#include <QString>

#include "reports/reportdata.h"

namespace reports {

struct TTAPLUData {
    uint32_t PLU = 0;
    double Quantity = 0, Amount = 0;
    int32_t ListPrice = 0;  // at the area's default price level, when first met
};

struct TClerkTypeData {
    int32_t JobType = 0;
    int32_t Count = 0;
    double Cost = 0;
};

struct THourSalesStruct {
    std::vector<TMediaData> Media;
    std::vector<TTAPLUData> PLUs;
    std::vector<TClerkTypeData> JobTypes;
    double SalesTotal = 0;
};

// The list price of a PLU for a sale of an area (0 when the PLU has no
// record); the thread reads the record stores on the main thread.
using ListPriceLookup = std::function<int32_t(uint16_t area, uint32_t plu)>;

struct THourlySalesData {
    std::array<THourSalesStruct, 24> Hours;
    double DaySalesTotal = 0;
};

void AddHourMedia(THourlySalesData& table, const TimeRecord& time, int32_t key, double amount);
void AddHourPLU(THourlySalesData& table, const TimeRecord& time, uint16_t area, uint32_t plu, double quantity,
                double amount, const ListPriceLookup& price);
void AddHourJobCost(THourlySalesData& table, int hour, int32_t jobType, double cost);

// The trading date's sales file, its sales in [start, end) of the location
// (0 all), into the table. tipsPlu 0: no tips PLU.
struct SalesScan {
    Event start, end;
    uint32_t location = 0;
    uint32_t tipsPlu = 0;
    ListPriceLookup price;
};
void ScanDailySales(THourlySalesData& table, const QByteArray& salesFile, const SalesScan& scan);

double HourSalesTotal(THourlySalesData& table, int hour, bool net);
void DaySalesTotals(THourlySalesData& table, bool net);

struct TJobGroupData {
    int32_t ID = 0;
    QString Name;
    std::vector<int32_t> JobCodes;
    std::array<double, 24> HourlyCost{};
    double DayCost = 0;
};
struct TJobGroupList {
    std::vector<TJobGroupData> Groups;
    std::array<double, 24> HourlyCost{};  // every job code once
    double DayCost = 0;
};
void AddJobGroup(TJobGroupList& list, int32_t jobCode, int32_t groupId, const QString& name);
void AddJobCode(TJobGroupData& group, int32_t jobCode);
void AddJobGroupCost(TJobGroupList& list, int hour, int32_t jobCode, double cost);
void AddJobGroupCosts(TJobGroupList& list, const THourlySalesData& table);

// The labour table: an hour row for each hour with costs or sales, then the
// day's totals. A job code in two groups shows in both columns but counts
// once in the total percentage. fixedCostPerHour in currency units.
QString LabourTableText(const TJobGroupList& list, const THourlySalesData& table, double fixedCostPerHour);

} // namespace reports
