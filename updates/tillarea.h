#pragma once
// The till's area (location) record and its price levels, as every update
// sender needs them, and the small till-record readers of the area update.
//
// File mode reads the area and till stores (main thread). SQL mode builds
// the area from the back-office location through ServingBackOffice(); the
// till-record readers then answer their neutral values (the till record is
// the back office's there).

#include <array>
#include <cstdint>

#include "tillstore/saleamounts.h"
#include "tillstore/tillrecords.h"

namespace updates {

class UpdateThread;

using tillstore::GetActivePriceLevels;
using tillstore::PriceLevelSet;

// 21 to 40 and 48 to 50 unchanged; else the level's 1-based place among the
// set's levels, 1 when absent.
uint8_t MapPriceLevelToTill(int level, const PriceLevelSet& set);

bool GetTillAreaRecord(const tillstore::TillStruct& till, const tillstore::AreaStruct& out);
bool LoadTillArea(UpdateThread* thread, const tillstore::TillStruct& till, const tillstore::AreaStruct& out);
// No area: the set is 1 to 4 and the record gets the area defaults.
void GetTillAreaAndPriceLevels(const tillstore::TillStruct& till, const tillstore::AreaStruct& out,
                               PriceLevelSet& levels, UpdateThread* thread = nullptr);

uint32_t GetTillOpenDelay(UpdateThread* thread, uint16_t tillId);
bool TillHasMonitorPort(UpdateThread* thread, uint16_t tillId);
int32_t GetTillPriceLevel(UpdateThread* thread, uint16_t tillId);
// Stores the level as the till's price level last sent (file mode only);
// answers whether the stored record changed.
bool SetTillLastPriceLevel(UpdateThread* thread, uint16_t tillId, uint8_t level);

// The device type of a peripheral port that is a customer monitor.
constexpr int32_t MonitorPortDevice = 30;

} // namespace updates

namespace updates {
// True when the area is not stored, for levels 49 and 50, and otherwise
// when the level (21 to 40 first taken to the base level of discount type
// level - 20, when that type is stored) is active in the area.
bool AreaHasPriceLevel(int32_t areaNumber, int32_t level);
} // namespace updates
