#pragma once
// Key pictures of the graphic touch till (device type 12). During a keypad
// send every picture a key uses gets a slot of six image numbers (one per
// size index), the picture files the till does not hold yet are sent in
// the sizes its keys need, and the till record's graphics list remembers
// what the till holds, with its slots, so later sends skip it and keep its
// image numbers.
//
// Size index 0 is the stored file itself; 1 to 5 are the cached copies in
// the program folder's "Cache" folder, named by the size prefix and the
// file name of the stored path (see keypadgraphiccache.h).
//
// Runs on the sender's thread; the graphic store is read there (file mode:
// the main thread).

#include <array>
#include <cstdint>
#include <QByteArray>
#include <QString>

#include "tillstore/devicerecords.h"
#include "tillstore/tillrecords.h"
#include "updates/keypadmessages.h"

namespace updates {

struct KeypadGraphicsEntry {
    uint8_t graphic = 0;
    uint8_t slot = 0;
    std::array<uint8_t, 6> image{};  // by size index
};

// Built anew for every keypad send.
struct KeypadGraphicsTable {
    static constexpr int Entries = 100;
    uint8_t slotCounter = 1;
    std::array<KeypadGraphicsEntry, Entries> entries{};
    // Slots beyond this would give image numbers past 255: their pictures
    // get no image number.
    static constexpr int MaxSlot = 42;
};

void InitGraphicsTable(KeypadGraphicsTable& table);
// In file mode 0 for a picture that is missing or single-size; otherwise
// key size 2 -> 3, 3 -> 4, 4 -> 5, 5 -> 1, any other -> 2.
int GraphicSizeIndex(uint16_t graphic, int keySize);
// The image number of the picture at the key size; 0 for graphic 0, a full
// table or a slot past the last one that fits an image number.
uint8_t GraphicImageNumber(uint16_t graphic, int keySize, KeypadGraphicsTable& table,
                           const tillstore::TillStruct& till);
bool TillNeedsGraphic(uint16_t graphic, const tillstore::TillStruct& till);
uint8_t TillGraphicSlot(uint16_t graphic, const tillstore::TillStruct& till);
// The first 50 entries of the table into the till's graphics list, resend
// flags cleared, and the slot counter as its count.
void StoreTillGraphics(const tillstore::TillStruct& till, const KeypadGraphicsTable& table);
// "M", "N", "W", "H", "HW" for 1 to 5; another index takes the fallback's
// prefix, or none for fallback 0.
QString GraphicSizePrefix(int sizeIndex, int fallback);
// The file a size is sent from: the cached copy when there is (or can be
// made) one, else the stored path.
QString GraphicFileFor(int sizeIndex, const tillstore::GraphicStruct& graphic);

// The picture in each size its entry has an image number for (multi-size),
// or once as stored. False when a size failed.
bool SendKeypadGraphic(KeypadMessageQueue& queue, int tag2, const tillstore::GraphicStruct& graphic,
                       const KeypadGraphicsEntry& entry);
// Chunks of 251 bytes then the end message, counted with kind tag 6. An
// unreadable file posts "Unable to open graphics file <path>".
bool SendGraphicFile(int sizeIndex, KeypadMessageQueue& queue, int tag2, const tillstore::GraphicStruct& graphic,
                     const KeypadGraphicsEntry& entry);

// The two picture maps; image number 0 = no picture.
struct KeypadPictureMaps {
    KeypadPictureMaps();
    void Clear();
    void Set(int keyNumber, uint8_t image);
    QByteArray first;   // 256 bytes: key numbers 0 to 251
    QByteArray second;  // 14 bytes: key numbers 252 to 261
};

// After the keys: the blank-locked-keys message, the pictures the till
// needs (a full resend sends every one), the till's graphics list in the
// caller's record, then the two maps. False only when a map or the first
// message could not be queued; a picture that fails is left for the next
// send.
bool SendKeypadPictures(KeypadMessageQueue& queue, int kind, int tag2, uint8_t blankLockedKeys,
                        const tillstore::TillStruct& till, const KeypadGraphicsTable& table,
                        const KeypadPictureMaps& maps);

} // namespace updates
