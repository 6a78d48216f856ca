#pragma once
// The keypad update: one till's whole keypad. Every physical key with its
// function, texts and display attributes; the virtual keys the server adds
// behind them (price-level keys, the member-level key, credit item, no
// sale, keys borrowed from the location's master till); the keypad
// options; the security map; for the graphic touch till (device type 12)
// the key pictures and picture maps; then 'J'. Menu keypads (device types
// 9 and 15) go first through the menu conversion (updates/menukeypad.h).
//
// Kind 6 is the keypad update, kind 16 a keypad change, announced on the
// till's printer when asked. A true answer means every message up to and
// including the closing 'J' was queued. A keypad whose layout does not suit
// the device type sends nothing: the activity line names the till, the
// kind's counter in the caller's record becomes 0 and the answer is false.
//
// The caller's till record is a copy the caller writes back: the graphics
// list of a device type 12 till is rewritten there. File mode on the main
// thread; in SQL mode on the update thread given, whose sends cross to the
// main thread.

#include <cstdint>

#include "tillstore/tillrecords.h"
#include "updates/tillarea.h"
#include "updates/updateframe.h"

namespace updates {

bool SendKeypadUpdate(UpdateThread* thread, int tag2, const tillstore::TillStruct& till, const SRMStruct& endpoint,
                      const PriceLevelSet& levels, const tillstore::AreaStruct& area, int kind, bool announce);

} // namespace updates
