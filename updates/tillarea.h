#pragma once
// The till's area (location) record and its price levels, as every update
// sender needs them, and the small till-record readers of the area update.
//
// File mode reads the area and till stores (main thread). SQL mode builds
// the area from the back-office location through BackOfficeSource(); the
// till-record readers then answer their neutral values (the till record is
// the back office's there).

#include <array>
#include <cstdint>

#include "tillstore/tillrecords.h"

namespace updates {

class UpdateThread;

// Count of active price levels (1 to 4) and the levels (1 to 10) in
// ascending order; unused places 0.
struct PriceLevelSet {
    uint8_t count = 4;
    std::array<uint8_t, 4> levels{1, 2, 3, 4};
};

// Levels 1 to 10 whose bit is set in the word, at most four; none set gives
// 1, 2, 3, 4.
PriceLevelSet GetActivePriceLevels(uint16_t activeWord);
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
