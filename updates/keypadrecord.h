#pragma once
// The keypad a till is to receive, as a keypad record image: in file mode
// the record of the keypad store (the till's pending keypad change first),
// in SQL mode built from the back-office keypad through ServingBackOffice().
//
// File mode runs on the main thread (it reads the keypad store). SQL mode
// runs on the SQL update thread with that thread; the source reads under
// the thread's own database context.

#include <cstdint>
#include <optional>

#include "tillstore/keypadrecord.h"
#include "tillstore/tillrecords.h"
#include "updates/backoffice.h"

namespace updates {

class UpdateThread;

// True when a keypad was found; the image is written only then (in file
// mode also for an empty store slot, whose image then has number 0). The
// back-office keypad is handed out when asked for and found, even when its
// menus then fail to load.
bool GetTillKeypadRecord(UpdateThread* thread, const tillstore::TillStruct& till,
                         const tillstore::KeypadStruct& out, std::optional<BackOfficeKeypad>* keypad = nullptr);
bool LoadKeypadFromBackOffice(UpdateThread* thread, int32_t keypadNumber, const tillstore::KeypadStruct& out,
                              std::optional<BackOfficeKeypad>* keypad = nullptr);

// The keypad store's record of that number; none for number 0, a missing
// store or an empty slot.
std::optional<tillstore::KeypadStruct> StoredKeypad(int32_t number);

} // namespace updates
