#pragma once
// One keypad key as the till receives it. The till knows its own key
// functions, not the editor's: BuildKeypadKey converts each key type into
// the till's function number, value and texts, and where one editor key
// needs several till keys (a multi-media key, a password-protected key, a
// credit item with a product, a discount with a preset amount) it adds
// keys on the layout's unused key numbers, the virtual key codes.
//
// Entries collect in the buffers of the caller's KeypadSend and go out as
// counted messages (kind tag = the update kind, no tag2) whenever a buffer
// fills; the caller sends what is left. Runs on the sender's thread: file
// mode reads the PLU, category, media, exchange-rate, upsize and graphic
// stores on the main thread.

#include <cstdint>
#include <optional>

#include "tillstore/keypadrecord.h"
#include "tillstore/tillrecords.h"
#include "updates/backoffice.h"
#include "updates/keypadmessages.h"
#include "updates/keypadpictures.h"
#include "updates/tillarea.h"

namespace updates {

// The key number sent at each position of a keypad layout, and the
// layout's virtual key codes in their order of assignment.
struct KeypadLayoutKeys {
    const uint8_t* order;  // null: position m is key m
    int positions;
    const uint8_t* virtualCodes;
    int virtualCount;
    uint8_t keyAt(int position) const { return order ? order[position] : uint8_t(position); }
};
KeypadLayoutKeys KeypadLayoutKeysOf(int layout);

// The working state of one keypad send.
struct KeypadSend {
    KeypadSend(UpdateThread* thread, const tillstore::AreaStruct& area, const tillstore::TillStruct& till,
               const tillstore::KeypadStruct& keypad, const SRMStruct* endpoint, int kind);

    // context
    const tillstore::AreaStruct& area;
    const tillstore::TillStruct& till;  // the caller's copy: its graphics list is rewritten
    tillstore::KeypadStruct keypad;     // the working copy
    int kind;
    uint16_t tillId, codeVersion;
    uint8_t deviceType;
    KeypadMessageQueue queue;
    std::optional<BackOfficeKeypad> backOfficeKeypad;

    // entry buffers and their counts
    UpdateMessage keys{keypadmsg::Keys}, texts{keypadmsg::Texts}, captions{keypadmsg::Captions};
    int keyCount = 0, textCount = 0, captionCount = 0;
    int maxKeys, maxTexts;
    QByteArray security;  // 'v' and 255 bytes
    KeypadPictureMaps pictureMaps;
    KeypadGraphicsTable graphics;

    // virtual keys
    const uint8_t* virtualKeyCodes = nullptr;
    int virtualKeyLimit = 0;
    int nextVirtualKey = 0;
    int priceKeyCount = 4;
    int recallHold[2] = {0, 0};  // Recall/Hold keys without and with a value

    // The next virtual key code, advancing NextVirtualKey; past the last
    // code the last one is used again, with a warning.
    uint8_t AllocateVirtualKey();
    void ApplyVirtualKeyLimit();
    // Queue the pending entries (nothing when there are none); the count
    // returns to 0 whether the send succeeded or not.
    bool SendKeys(int tag2);
    bool SendTexts(int tag2);
    bool SendKeyEntries();  // 'K' then 'M', no tag2
    bool SendCaptions(int kind, int tag2);
};

// False only when a queued message failed. The key record is the caller's
// copy and is changed freely.
bool BuildKeypadKey(KeypadSend& send, bool firstPass, int keyNumber, const tillstore::KeypadKey& key,
                    const PriceLevelSet& levels);

// The category's default modifier when it has that many modifiers, else 0.
int32_t CategoryModifierBase(uint32_t category);
// The 16-character name of modifier `index` of the category, or "Unknown".
QByteArray CategoryModifierName(uint32_t category, int index);
bool IsAllocatedVirtualCode(int code, const uint8_t* codes, int count);

// The caption entry's style byte: bold, and the wide/high marks of key
// sizes 2, 3 and 4.
uint8_t CaptionStyle(const tillstore::KeypadKey& key);

} // namespace updates
