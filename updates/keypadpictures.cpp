/*
 * Gives the key pictures of a keypad send their image numbers and sends the picture files the till
 * lacks. While keys are built, GraphicImageNumber fills the KeypadGraphicsTable, one entry per
 * picture, keeping the slot the till's list already has for it where possible. SendKeypadPictures
 * then sends what TillNeedsGraphic asks for, replaces the till's list from the table and ends with
 * the two maps. Table entries fill from the front, so the first one with graphic 0 ends the table;
 * the till's list is read the same way.
 */
#include "updates/keypadpictures.h"

#include <algorithm>
#include <fcntl.h>
#include <vector>

#include "platform/files.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/tilllookup.h"
#include "updates/backoffice.h"
#include "updates/keypadgraphiccache.h"

namespace updates {

using tillstore::GraphicStruct;
using tillstore::TillStruct;

namespace {
constexpr int SizeCount = 6;

std::optional<GraphicStruct> storedGraphic(uint16_t number) {
    tillstore::RecordStores* rs = tillstore::RecordStores::instance();
    uint8_t* p = rs && number ? rs->store(tillstore::StoreKind::Graphic).FindRecord(number) : nullptr;
    if (!p) return std::nullopt;
    const GraphicStruct g(platform::ByteView(p, GraphicStruct::Size));
    if (g.number() == 0) return std::nullopt;
    return g;
}

// A slot owns six consecutive numbers: slot 1 has 1 to 6, slot 3 with size index 5 gives 2 * 6 + 5
// + 1 = 18, and slot 42 ends at 252. Slot 43 would reach 258 and wrap in the byte. Valid slots
// start at 1, so number 0 stays free to mean no picture.
uint8_t imageNumber(int slot, int sizeIndex) { return uint8_t((slot - 1) * SizeCount + sizeIndex + 1); }

bool slotTaken(const KeypadGraphicsTable& table, int slot) {
    for (const KeypadGraphicsEntry& e : table.entries) {
        if (e.graphic == 0) break;
        if (e.slot == slot) return true;
    }
    return false;
}

// A slot for a picture the till does not list: the next one while image
// numbers fit a byte, then the first one this keypad leaves free (the till
// forgets what it held there once the send is stored).
int newSlot(KeypadGraphicsTable& table, uint16_t graphic) {
    // Returns the counter before raising it: at 42 the last fresh slot goes out and the counter
    // stays at 43, so later calls take the search below.
    if (table.slotCounter <= KeypadGraphicsTable::MaxSlot) return table.slotCounter++;
    for (int s = 1; s <= KeypadGraphicsTable::MaxSlot; ++s)
        if (!slotTaken(table, s)) {
            PostUpdateLine(QStringLiteral("Warning: Key picture slot %1 reused for picture %2").arg(s).arg(graphic));
            return s;
        }
    PostUpdateLine(QStringLiteral("Warning: Number of key pictures exceeded! Picture %1 not sent").arg(graphic));
    return 0;
}
} // namespace

void InitGraphicsTable(KeypadGraphicsTable& table) { table = KeypadGraphicsTable{}; }

int GraphicSizeIndex(uint16_t graphic, int keySize) {
    // Back office mode does not look at the graphic store, so there the index is 1 to 5 by key
    // size alone.
    if (!ServingBackOffice()) {
        const std::optional<GraphicStruct> g = storedGraphic(graphic);
        if (!g || g->multiSize() == 0) return 0;
    }
    switch (keySize) {
    case 2: return 3;
    case 3: return 4;
    case 4: return 5;
    case 5: return 1;
    default: return 2;
    }
}

uint8_t GraphicImageNumber(uint16_t graphic, int keySize, KeypadGraphicsTable& table, const TillStruct& till) {
    if (graphic == 0) return 0;
    const int d = GraphicSizeIndex(graphic, keySize);
    for (KeypadGraphicsEntry& e : table.entries) {
        if (e.graphic == uint8_t(graphic)) {
            // Same picture at a size not used before: the slot stays, and the number added here
            // also marks this size for sending.
            if (e.image[size_t(d)] == 0) e.image[size_t(d)] = imageNumber(e.slot, d);
            return e.image[size_t(d)];
        }
        if (e.graphic == 0) {
            int slot = TillGraphicSlot(graphic, till);
            // The till's own slot is kept so that image numbers it already holds stay valid; it is
            // given up when it is 0, above 42 or already used by another picture in this table.
            if (slot == 0 || slot > KeypadGraphicsTable::MaxSlot || slotTaken(table, slot)) slot = newSlot(table, graphic);
            // Leaving before the entry is filled keeps it free, so a picture without a slot is
            // neither sent nor listed as held.
            if (slot == 0) return 0;
            e.graphic = uint8_t(graphic);
            e.slot = uint8_t(slot);
            e.image[size_t(d)] = imageNumber(slot, d);
            // Index 0 repeats the number of the first size used, because SendKeypadGraphic sends a
            // single-size picture under index 0. In back office mode a key of size 1 gets index 2,
            // so slot 1 gives image 3, and the file must go out as image 3 too.
            e.image[0] = e.image[size_t(d)];
            return e.image[size_t(d)];
        }
    }
    return 0;
}

bool TillNeedsGraphic(uint16_t graphic, const TillStruct& till) {
    for (int i = 0; i < TillStruct::GraphicListLength && till.graphicNumber(i) != 0; ++i)
        if (till.graphicNumber(i) == uint8_t(graphic)) return till.graphicChanged(i) != 0;
    return true;
}

uint8_t TillGraphicSlot(uint16_t graphic, const TillStruct& till) {
    for (int i = 0; i < TillStruct::GraphicListLength && till.graphicNumber(i) != 0; ++i)
        if (till.graphicNumber(i) == uint8_t(graphic)) return till.graphicByte(i);
    return 0;
}

void StoreTillGraphics(const TillStruct& till, const KeypadGraphicsTable& table) {
    for (int i = 0; i < TillStruct::GraphicListLength; ++i) {
        const KeypadGraphicsEntry& e = table.entries[size_t(i)];
        till.setGraphicNumber(i, e.graphic);
        till.setGraphicByte(i, e.slot);
        till.setGraphicChanged(i, 0);
        // The entry with graphic 0 is written before the loop stops, because that zero ends the
        // list for its readers; older entries behind it are then out of reach.
        if (e.graphic == 0) break;
    }
    till.setGraphicListState(table.slotCounter);
}

QString GraphicSizePrefix(int sizeIndex, int fallback) {
    static const char* const prefixes[] = {"", "M", "N", "W", "H", "HW"};
    if (sizeIndex >= 1 && sizeIndex <= 5) return QString::fromLatin1(prefixes[sizeIndex]);
    if (fallback >= 1 && fallback <= 5) return QString::fromLatin1(prefixes[fallback]);
    return QString();
}

QString GraphicFileFor(int sizeIndex, const GraphicStruct& graphic) {
    const QString stored = graphic.text();
    const QString prefix = GraphicSizePrefix(sizeIndex, graphic.multiSize());
    if (prefix.isEmpty()) return stored;
    const QString cached = CachedGraphicPath(prefix, stored);
    if (platform::files().exists(cached)) return cached;
    CacheKeypadGraphic(graphic);
    return platform::files().exists(cached) ? cached : stored;
}

bool SendGraphicFile(int sizeIndex, KeypadMessageQueue& queue, int tag2, const GraphicStruct& graphic,
                     const KeypadGraphicsEntry& entry) {
    using namespace keypadmsg;
    const uint8_t image = entry.image[size_t(sizeIndex)];
    const QString path = GraphicFileFor(sizeIndex, graphic);
    auto unreadable = [&] {
        PostUpdateLine(QStringLiteral("Unable to open graphics file %1").arg(graphic.text()));
        return false;
    };
    platform::FileHandle file(platform::files().open(path, O_RDONLY, platform::ShareMode::DenyWrite));
    if (!file.valid()) return unreadable();
    const qint64 size = platform::files().size(file.get());
    if (size < 0) return unreadable();
    // A file of 600 bytes goes out as 251, 251 and 98 bytes at positions 0, 251 and 502. A short
    // read leaves no gap because the position moves by the bytes read; an empty file sends only
    // the end message.
    for (qint64 at = 0; at < size;) {
        UpdateMessage m(Picture, PictureData);
        m.v().setU8(2, image);
        m.v().setU16(3, uint16_t(at));  // positions past 65535 wrap, as the till counts them
        const qint64 n = platform::files().read(file.get(), m.data() + PictureChunkHeader,
                                                std::min<qint64>(PictureChunk, size - at));
        if (n <= 0) return unreadable();
        m.setLength(PictureChunkHeader + int(n));
        if (!queue.Send(tillstore::ukKeypad, tag2, m)) return false;
        at += n;
    }
    file.reset();
    const uint8_t end[3] = {Picture, PictureData, image};
    return queue.Send(tillstore::ukKeypad, tag2, end, 3);
}

bool SendKeypadGraphic(KeypadMessageQueue& queue, int tag2, const GraphicStruct& graphic,
                       const KeypadGraphicsEntry& entry) {
    if (graphic.multiSize() == 0) return SendGraphicFile(0, queue, tag2, graphic, entry);
    bool ok = true;
    // A size that fails does not keep the others from being sent. Index 0 is passed over since it
    // only repeats another size's number.
    for (int d = 1; d < SizeCount; ++d)
        if (entry.image[size_t(d)] != 0 && !SendGraphicFile(d, queue, tag2, graphic, entry)) ok = false;
    return ok;
}

KeypadPictureMaps::KeypadPictureMaps()
    : first(keypadmsg::MapHeader + keypadmsg::FirstMapKeys, '\0'),
      second(keypadmsg::MapHeader + keypadmsg::SecondMapKeys, '\0') {
    Clear();
}

void KeypadPictureMaps::Clear() {
    using namespace keypadmsg;
    first.fill('\0');
    second.fill('\0');
    platform::ByteView a(first), b(second);
    a.setU8(0, Picture);
    a.setU8(1, PictureMap);
    a.setU16(2, 0);
    b.setU8(0, Picture);
    b.setU8(1, PictureMap);
    b.setU16(2, SecondMapFirstKey);
}

void KeypadPictureMaps::Set(int keyNumber, uint8_t image) {
    using namespace keypadmsg;
    // Key 251 lands in byte 255 of the first map, key 252 in byte 4 of the second and key 261 in
    // byte 13; other numbers are ignored.
    if (keyNumber >= 0 && keyNumber < FirstMapKeys)
        platform::ByteView(first).setU8(size_t(MapHeader + keyNumber), image);
    else if (keyNumber >= SecondMapFirstKey && keyNumber < SecondMapFirstKey + SecondMapKeys)
        platform::ByteView(second).setU8(size_t(MapHeader + keyNumber - SecondMapFirstKey), image);
}

bool SendKeypadPictures(KeypadMessageQueue& queue, int kind, int tag2, uint8_t blankLockedKeys, const TillStruct& till,
                        const KeypadGraphicsTable& table, const KeypadPictureMaps& maps) {
    using namespace keypadmsg;
    const uint8_t options[4] = {Picture, PictureOptions, PictureData, blankLockedKeys};
    if (!queue.Send(kind, tag2, options, 4)) return false;
    const bool fullResend = till.update(tillstore::ukPLUReset) == 1;
    std::vector<uint8_t> failed;
    for (const KeypadGraphicsEntry& e : table.entries) {
        if (e.graphic == 0) break;
        if (!fullResend && !TillNeedsGraphic(e.graphic, till)) continue;
        if (const std::optional<GraphicStruct> g = storedGraphic(e.graphic))
            if (!SendKeypadGraphic(queue, 0, *g, e)) failed.push_back(e.graphic);
    }
    // Must follow the loop above, which still asks the till's old list what is needed, and precede
    // the loop below, since storing clears the resend flags.
    StoreTillGraphics(till, table);
    // The till does not hold a picture that failed: the next send tries again.
    for (int i = 0; i < TillStruct::GraphicListLength && till.graphicNumber(i) != 0; ++i)
        if (std::find(failed.begin(), failed.end(), till.graphicNumber(i)) != failed.end()) till.setGraphicChanged(i, 1);
    return queue.Send(kind, tag2, maps.first) && queue.Send(kind, tag2, maps.second);
}

} // namespace updates
