#pragma once
// The drawer-open message: tells a till, known by its ID and endpoint, to
// open its cash drawer output (a door opener's drawer output drives its
// door). Main thread.

#include <cstdint>

#include "tillstore/srmstruct.h"

namespace setup::system {

// Queues the message (kind 18, tags 0, the one byte 'O', priority 1) for
// the till at that endpoint; the queue's answer. Needs no till record.
bool SendOpenDrawerByID(uint16_t tillId, const tillstore::SRMStruct& endpoint);

} // namespace setup::system
