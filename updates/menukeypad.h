#pragma once
// The menu keypads of the Vedevaz gateway (device type 9) and the Rovane
// handheld (device type 15): a layout-9 keypad's menus and menu keys turned
// into the menu link tree (updates/menulinks.h) and sent as a stream of
// 16-bit values with a separate list of names. For the handheld the menu
// keys that act as keys are also copied into a plain keypad image, which
// the keypad update then sends as an ordinary keypad of layout 1.
//
// Messages are counted sends of their own counter from 0 (kind tag = the
// update kind); the gateway's series ends with its own 'J', the handheld's
// is closed by the keypad update. A failed queueing answers false at once;
// what was queued stays queued. Runs on the sender's thread (file mode: the
// main thread, for the PLU and category stores).

#include <cstdint>

#include "platform/bytes.h"
#include "tillstore/keypadrecord.h"
#include "updates/updateframe.h"

namespace updates {

// No source keypad: true, nothing sent. The plain image is the caller's
// (cleared, layout 1); only the handheld's key items are written into it.
bool SendMenuKeypad(UpdateThread* thread, uint16_t tillId, const tillstore::KeypadStruct* source,
                    const tillstore::KeypadStruct& plain, const SRMStruct* endpoint, platform::ByteView categorySet,
                    int tag2, int deviceType, int kind);

} // namespace updates
