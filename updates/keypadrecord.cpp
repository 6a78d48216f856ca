/*
 * Fetches the keypad for a till into the caller's record image, from the keypad store or from the
 * back office. GetTillKeypadRecord picks the source and the keypad number; StoredKeypad and
 * LoadKeypadFromBackOffice do the reading. A false result can come after the image was partly
 * written, so callers must not use the image then.
 */
#include "updates/keypadrecord.h"

#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/tilllookup.h"
#include "updates/backoffice.h"

namespace updates {

using tillstore::KeypadStruct;

namespace {
constexpr uint8_t MenuLayout = 9, LargeMenuLayout = 15;
}

std::optional<KeypadStruct> StoredKeypad(int32_t number) {
    tillstore::RecordStores* rs = tillstore::RecordStores::instance();
    // The test for a positive number comes before the cast: -1 would turn into a huge record
    // number.
    uint8_t* p = rs && number > 0 ? rs->store(tillstore::StoreKind::Keypad).FindRecord(uint32_t(number)) : nullptr;
    if (!p) return std::nullopt;
    return KeypadStruct(platform::ByteView(p, KeypadStruct::Size));
}

bool LoadKeypadFromBackOffice(UpdateThread* thread, int32_t keypadNumber, const KeypadStruct& out,
                              std::optional<BackOfficeKeypad>* handOut) {
    BackOfficeUpdateSource* src = ServingBackOffice();
    if (!src) return false;
    const std::optional<BackOfficeKeypad> keypad = src->KeypadByLogicalID(thread, keypadNumber);
    if (!keypad) return false;
    if (handOut) *handOut = keypad;
    out.setLayoutType(uint8_t(keypad->terminalTypeId & 0xFF));
    // Cleared first, so that a key the copy below does not write is blank and not left over from
    // the caller's image.
    out.ClearKeys();
    src->CopyKeypadFields(thread, *keypad, out);
    if (out.layoutType() == LargeMenuLayout || out.layoutType() == MenuLayout)
        return src->CopyKeypadMenus(thread, *keypad, out);
    src->CopyKeypadKeys(thread, *keypad, out);
    return true;
}

bool GetTillKeypadRecord(UpdateThread* thread, const tillstore::TillStruct& till, const KeypadStruct& out,
                         std::optional<BackOfficeKeypad>* keypad) {
    if (BackOfficeUpdateSource* src = ServingBackOffice()) {
        tillstore::Record<tillstore::TillStruct> stored;
        // The keypad number comes from the till record loaded here, not from the caller's till,
        // which supplies only its id.
        if (!src->LoadTillRecord(thread, till.tillId(), stored)) return false;
        return LoadKeypadFromBackOffice(thread, stored.bytes().u16(2128), out, keypad);
    }
    const int32_t number = till.scheduledKeypad() != 0 ? till.scheduledKeypad() : till.keypadNumber();
    const std::optional<KeypadStruct> stored = StoredKeypad(number);
    if (!stored) return false;
    out.bytes().copyIn(0, stored->data(), KeypadStruct::Size);
    return out.number() != 0;
}

} // namespace updates
