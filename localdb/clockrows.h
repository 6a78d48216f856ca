#pragma once
// Clock entries of clerks and the boot log of tills. Writers as in
// writers.h (query first, nothing reported, query left closed and
// unprepared). Main thread.

#include <cstdint>
#include "platform/localtables.h"
#include "tillstore/clerkclock.h"

namespace tillstore { class TillStruct; }

namespace localdb {

// ClerkID 0 deletes the row rowId; otherwise the row rowId is updated, and a
// row inserted when none changed. An impossible date writes nothing (false).
bool SaveClerkClockDataToDB(platform::LocalQuery& q, const tillstore::ClerkClockStruct& entry, int32_t rowId);
// One boot-log row for the till: now, its ID, code version text, last sale
// and last clerk, and the reset type. False for a null till or till ID 0.
bool InsertBootLogToDB(platform::LocalQuery& q, const tillstore::TillStruct* till, int32_t resetType);

// Till record fields the boot log reads.
namespace bootlog {
constexpr size_t LastSaleOffset = 5567;
constexpr size_t LastClerkOffset = 5626;
}

} // namespace localdb
