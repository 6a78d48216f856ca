#pragma once
// What happens when a till announces itself (power up, cold boot,
// information reply): its record is found or added, the versions and device
// type it reports are taken over, and the update flags decide what is sent
// to it again. ResetTillFlags marks everything for resending;
// SyncTillUpdateFlags turns updates that were being sent when the till
// restarted back into pending ones.
//
// Main thread only; the till records are changed in place in the till store.

#include <cstdint>
#include <QString>

#include "tillstore/tillrecords.h"

namespace dispatch {

struct Process_Struct;

void ResetTillFlags(const tillstore::TillStruct& till);
// An empty view does nothing.
void SyncTillUpdateFlags(const tillstore::TillStruct& till);
void SyncTillUpdateFlagsById(uint16_t tillId);

struct TillStartInfo {
    QString Name;
    uint16_t AreaNumber = 0;
    QString AreaName;
};

// The till's record in the till store (an empty view when there is none
// and none was added). Without a start message it only fills the info.
tillstore::TillStruct HandleTillStart(uint16_t tillId, Process_Struct* start, TillStartInfo& info, bool resetFlags,
                                      bool clearFurtherFlag, uint8_t updateByte);
tillstore::TillStruct FindOrAddStartingTill(uint16_t tillId, Process_Struct* start, TillStartInfo& info,
                                            bool resetFlags, bool clearFurtherFlag, uint8_t updateByte);

} // namespace dispatch
