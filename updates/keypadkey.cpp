/*
 * Turns one keypad key record into the key, text and caption entries of the till messages.
 * BuildKeypadKey rewrites the record into till terms, writes extra entries for keys that need
 * several steps, and ends with the key's own entries. A key that needs more than one step takes
 * codes from the virtual key list, and each entry leads to the next through such a code. The
 * entries gather in the buffers of KeypadSend, where the counts mark the next free slot;
 * flushCheck sends full buffers after each finished entry. A false result means that a send
 * failed.
 */
#include "updates/keypadkey.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/cp1252.h"
#include "tillstore/liststruct.h"
#include "tillstore/medianumbers.h"
#include "tillstore/prodrecords.h"
#include "tillstore/receipttext.h"
#include "tillstore/recordstores.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/tilllookup.h"
#include "updates/backoffice.h"
#include "updates/plusources.h"

namespace updates {

using tillstore::KeypadKey;
namespace km = keypadmsg;

namespace {
// Till key types the conversions produce or test.
enum : uint16_t {
    // The values are compared with the key type stored in the record. Types that appear only
    // inside convertKeyType are written there as plain numbers.
    FastProduct = 1, PLUKey = 3, Media = 4, NoSale = 6, ClearKey = 7, DeleteKey = 10, RecallHold = 15,
    PriceLevel = 18, CancelSale = 24, FastMedia = 25, FastCash = 26, Currency = 30, DiscountPercent = 36,
    DiscountAmount = 37, CreditItem = 51, MultiKey = 60, ModifierKey = 62, ModifierBase = 63, MultiKeyList = 64,
    Loyalty = 65, FastClerk = 67, Category = 74, PasswordKey = 75, StockEntry = 80, MultiPLU = 82, Upsize = 83,
    MultiMediaList = 84, MultiMedia = 264, StockCategories = 263
};
// NoPlace ends the list of a multi media key, and EmptyPlace fills the unused places of a Multi
// PLU key built from a family.
constexpr uint16_t NoPlace = 65535, EmptyPlace = 60000;
constexpr int Places = 9;  // Data and the eight numbers at the key text
// Byte offsets and widths within the key record. The text field doubles as number storage: places
// 1 to 8 lie at bytes 48 to 63, so writing a place overwrites the start of the text, and the other
// way round.
constexpr size_t TextField = 48, TextFieldWidth = 41, CaptionField = 3, CaptionFieldWidth = 41;
constexpr int KeptText = 40;

tillstore::ListStruct* store(tillstore::StoreKind kind) {
    tillstore::RecordStores* rs = tillstore::RecordStores::instance();
    return rs ? &rs->store(kind) : nullptr;
}
uint8_t* stored(tillstore::StoreKind kind, uint32_t number) {
    tillstore::ListStruct* s = store(kind);
    // Number 0 counts as no record and is never looked up; callers must expect null.
    return s && number ? s->FindRecord(number) : nullptr;
}

QByteArray padded(const QByteArray& text) { return text.left(km::TextWidth).leftJustified(km::TextWidth, ' '); }
QByteArray keyText(const KeypadKey& k) { return k.bytes().rawText(TextField, TextFieldWidth); }
void setKeyText(const KeypadKey& k, const QByteArray& t) { k.bytes().setRawText(TextField, TextFieldWidth, t.left(KeptText)); }
QByteArray caption(const KeypadKey& k) { return k.bytes().rawText(CaptionField, CaptionFieldWidth); }
// Adds the mark only once, so a text that already starts with it does not grow on a second
// conversion.
void prefix(const KeypadKey& k, char c) {
    const QByteArray t = keyText(k);
    if (!t.startsWith(c)) setKeyText(k, c + t);
}

// Place 0 is the key data itself; place 1 is at byte 48, place 2 at 50 and place 8 at 62.
uint16_t place(const KeypadKey& k, int i) { return i == 0 ? k.keyData() : k.bytes().u16(TextField + 2 * size_t(i - 1)); }
void setPlace(const KeypadKey& k, int i, uint16_t v) {
    if (i == 0)
        k.setKeyData(v);
    else
        k.bytes().setU16(TextField + 2 * size_t(i - 1), v);
}

QByteArray mediaName(uint16_t media) {
    QString name;
    tillstore::ListStruct* medias = store(tillstore::StoreKind::Media);
    tillstore::ListStruct* taxes = store(tillstore::StoreKind::Tax);
    // Both stores are needed for a name; without them the result is an empty text.
    if (medias && taxes) tillstore::MediaName(name, media, *medias, true, *taxes);
    return platform::toCp1252(name);
}

// The entries of the current key.
platform::ByteView keyEntry(KeypadSend& s) { return s.keys.v().sub(1 + size_t(km::KeyEntrySize) * size_t(s.keyCount), km::KeyEntrySize); }
platform::ByteView textEntry(KeypadSend& s) { return s.texts.v().sub(1 + size_t(km::TextEntrySize) * size_t(s.textCount), km::TextEntrySize); }
platform::ByteView captionEntry(KeypadSend& s) {
    return s.captions.v().sub(1 + size_t(km::CaptionEntrySize) * size_t(s.captionCount), km::CaptionEntrySize);
}

void numberEntries(KeypadSend& s, int keyNumber) {
    // Must run again after each flush or count step, since the slots are new and carry no key
    // number yet. Key and text entries hold the number in one byte, captions in two.
    keyEntry(s).setU8(0, uint8_t(keyNumber));
    textEntry(s).setU8(0, uint8_t(keyNumber));
    captionEntry(s).setU16(0, uint16_t(keyNumber));
}
void setText(KeypadSend& s, const QByteArray& text) { textEntry(s).setRawText(1, km::TextWidth, padded(text)); }
void setCaption(KeypadSend& s, const QByteArray& text, const KeypadKey& k, uint8_t style) {
    const platform::ByteView e = captionEntry(s);
    e.setRawText(2, km::TextWidth, padded(text));
    // The text occupies bytes 2 to 17, so the font size, style and colour follow at 18 to 20.
    e.setU8(18, uint8_t(k.fontSize()));
    e.setU8(19, style);
    e.setU8(20, k.colour());
}
void setKeyFunction(KeypadSend& s, uint8_t type, uint16_t value) {
    keyEntry(s).setU8(1, type);
    keyEntry(s).setU16(2, value);
}

bool flushCheck(KeypadSend& s) {
    // Called after each finished entry, so the next one always has a free slot. Both counts are
    // tested because some key types write no text, which lets the two run apart.
    if (s.keyCount >= s.maxKeys || s.textCount >= s.maxTexts) {
        if (!s.SendKeyEntries()) return false;
    }
    // An eleventh caption triggers this. For layout type 7 the pending keys and texts go out
    // first, then the captions; for other layouts the captions gathered so far are dropped by the
    // reset.
    if (s.captionCount > 10) {
        if (s.keypad.layoutType() == 7) {
            if (!s.SendKeyEntries() || !s.SendCaptions(s.kind, 0)) return false;
        }
        s.captionCount = 0;
    }
    return true;
}

// Rewrites the record behind k in place, although k is const: the reference protects the view, not
// the bytes. The switch looks at the original type once, so a type set here is not converted
// again. BuildKeypadKey relies on the result to choose its expansions.
void convertKeyType(KeypadSend& s, const KeypadKey& k, const PriceLevelSet& levels) {
    const uint16_t data = k.keyData();
    const uint16_t spare = k.spare();
    const bool blendedArea = s.area.familyNumber() > 255;
    switch (k.keyType()) {
    case FastProduct:
        // A product key without a number becomes one that asks for it, with a matching prompt as
        // its text.
        if (data == 0) {
            k.setKeyType(PLUKey);
            setKeyText(k, "Enter PLU number");
        }
        break;
    case NoSale: k.setKeyData(99); break;
    case ClearKey:
        if (blendedArea) k.setKeyData(data & 0xFF00);
        break;
    case DeleteKey:
        if (blendedArea) {
            k.setKeyType(CreditItem);
            // Data 0 keeps this key out of the credit expansion in BuildKeypadKey, which wants a
            // product number.
            k.setKeyData(0);
            setKeyText(k, "_" + keyText(k));
        }
        break;
    case PriceLevel:
        // Only the last two digits are a price level; the hundreds pass through. For 203, level 3
        // is mapped and 200 is added back.
        k.setKeyData(uint16_t(data / 100 * 100 + MapPriceLevelToTill(data % 100, levels)));
        if (spare == 1) prefix(k, '*');
        if (spare == 2) prefix(k, '!');
        break;
    case CancelSale:
        if (s.keypad.recordCancelledSales()) k.setKeyData(100);
        break;
    case Currency: {
        const uint8_t* r = stored(tillstore::StoreKind::ExchangeRate, data);
        // Without a record the view has size 0, so r must be tested before a field of rate is
        // read.
        const tillstore::ExchangeRateStruct rate(platform::ByteView(const_cast<uint8_t*>(r), r ? tillstore::ExchangeRateStruct::Size : 0));
        // Newer tills get the rate itself in encoded form, older ones the currency number times
        // 100. A missing rate gives 100.
        if (r && rate.number() != 0)
            k.setKeyData(s.codeVersion >= 568 ? tillstore::EncodeFourDigitValue(rate.rate()) : uint16_t(data * 100));
        else
            k.setKeyData(100);
        break;
    }
    case CreditItem:
        if (spare != 0) prefix(k, '_');
        break;
    case MultiKey:
        // A multi key with a spare value is sent as the list variant; mainEntries copies the same
        // numbers for both.
        if (spare > 0) k.setKeyType(MultiKeyList);
        break;
    case Loyalty: {
        const QByteArray t = keyText(k);
        if (spare != 0 && !t.startsWith('*')) k.bytes().setRawText(TextField, TextFieldWidth, ("*" + t).left(16));
        break;
    }
    case FastClerk:
        // Data 1, 2 and 3 select separate key types on these tills; other data keeps the type. The
        // data is cleared after the choice, since the type now carries it.
        if (s.codeVersion >= 521) {
            if (data == 1) k.setKeyType(69);
            if (data == 2) k.setKeyType(72);
            if (data == 3) k.setKeyType(73);
            k.setKeyData(0);
        }
        break;
    case Category: {
        QByteArray t = keyText(k);
        if (spare != 0 && (t.size() < 16 || t[15] != ' ')) {
            t = (" " + t).left(KeptText);
            setKeyText(k, t);
        }
        if (k.conversionRate() != 0 && (t.size() < 16 || t[15] != '!')) {
            // Filled up with spaces first so that index 15 exists even when the text is short. The
            // mark is then the sixteenth character, the last one that fits the text entry.
            t = t.leftJustified(KeptText, ' ');
            t[15] = '!';
            setKeyText(k, t);
        }
        break;
    }
    case StockEntry: k.setKeyData(s.codeVersion >= 587 ? 2 : 0); break;
    case Upsize:
        if (const uint8_t* u = stored(tillstore::StoreKind::Upsize, data)) {
            const platform::ByteView v(const_cast<uint8_t*>(u), tillstore::UpsizeStruct::Size);
            // Packs two numbers into one: the first goes to the high byte, the low byte of the
            // second below it. For 3 and 5 that is 3 * 256 + 5 = 773.
            k.setKeyData(uint16_t((v.u16(36) << 8) + (v.u16(38) & 0xFF)));
        }
        break;
    case 100: k.setKeyType(FastCash); break;
    case 200: k.setKeyType(28), k.setKeyData(99); break;
    case 201: k.setKeyType(38), k.setKeyData(99); break;
    case 244:
        if (data != 0)
            k.setKeyType(13);
        else
            k.setKeyType(33), k.setKeyData(0xFE00);
        break;
    case 245: k.setKeyType(80), k.setKeyData(1); break;
    case 246: k.setKeyType(22), k.setKeyData(65529); break;
    case 247:
        k.setKeyType(22);
        // Data 1 and 2 have codes of their own; everything else shares the last one.
        k.setKeyData(data == 1 ? 65487 : data == 2 ? 65486 : 65530);
        break;
    case 248: k.setKeyType(20), k.setKeyData(2); break;
    case 249: k.setKeyType(71); break;
    case 251: k.setKeyType(17), k.setKeyData(1); break;
    case 252: k.setKeyType(16), k.setKeyData(1); break;
    case 253: k.setKeyType(FastCash); break;
    case 254: k.setKeyType(20), k.setKeyData(1); break;
    case 255: k.setKeyType(14); break;
    case 256: k.setKeyType(32); break;
    case 257:
    case 258: {
        // The data itself stays as it is; it only decides between types 14 and 22.
        static constexpr uint16_t resets[] = {65495, 65496, 65499, 65500, 65501, 65502, 65505, 65506,
                                              65507, 65508, 65511, 65512, 65513, 65514, 65517};
        k.setKeyType(std::find(std::begin(resets), std::end(resets), data) != std::end(resets) ? 14 : 22);
        break;
    }
    // Here the spare field holds the till key type to use.
    case 259: k.setKeyType(spare); break;
    case 260: k.setKeyType(14); break;
    case 261:
        k.setKeyType(13);
        // Moves the numbers down so that 768 becomes 0; 770, for example, is sent as 2.
        k.setKeyData(uint16_t(data - 768));
        setKeyText(k, "Keypad Change");
        break;
    case 262:
        k.setKeyType(14);
        k.setKeyData(47659);
        setKeyText(k, "KM backup mode");
        break;
    case StockCategories:
        if (BackOfficeUpdateSource* src = ServingBackOffice(); src && blendedArea) {
            k.setKeyType(MultiPLU);
            // All nine places are filled first, because the family may supply fewer products and
            // the old bytes of the text field would otherwise be read as product numbers.
            for (int i = 0; i < Places; ++i) setPlace(k, i, EmptyPlace);
            {
                bool numeric = false;
                // An option that is missing or not a number selects family 0.
                const int32_t family = src->SystemOption(s.queue.thread(), 72).value_or(QString()).toInt(&numeric);
                int i = 0;
                for (uint16_t plu : src->FamilyDefaultPLUs(s.queue.thread(), numeric ? family : 0)) {
                    // Products beyond the ninth are left out, as the record has no room for them.
                    if (i == Places) break;
                    setPlace(k, i++, plu);
                }
            }
        } else {
            // Without a back office or outside a blended area there is nothing to show, so the key
            // gets type 0.
            k.setKeyType(0);
        }
        break;
    default: break;
    }
}

// Gives each media of the key a virtual key of its own and replaces the media number in its place
// by that key's code. Media 5 and 8 on codes 240 and 241 leave the places 240, 241, 65535 and so
// on. The main key then becomes a list of these codes, which mainEntries copies out. False means
// that a flush failed.
bool multiMediaExpansion(KeypadSend& s, const KeypadKey& k, int keyNumber) {
    const uint8_t tillType = k.spare() != 0 ? FastMedia : Media;
    int i = 0;
    for (; i < Places && place(k, i) != NoPlace; ++i) {
        // Read before setPlace below overwrites the same place with the virtual key's code.
        const uint16_t media = place(k, i);
        const uint8_t v = s.AllocateVirtualKey();
        // Clears the security of the virtual key; code 255 is left out of the map.
        if (v < 255) platform::ByteView(s.security).setU8(1 + size_t(v), 0);
        const QByteArray name = padded(mediaName(media));
        numberEntries(s, v);
        setKeyFunction(s, tillType, media);
        setText(s, name);
        setCaption(s, name, k, 0);
        // A back office keypad also gets the virtual key stored as a key record. The result of
        // saving is ignored, so a failure there does not stop the send.
        if (s.backOfficeKeypad)
            if (BackOfficeUpdateSource* src = ServingBackOffice()) {
                tillstore::Record<KeypadKey> bo;
                tillstore::ClearKeypadKey(bo);
                bo.setKeyType(tillType);
                bo.setKeyData(media);
                bo.bytes().setRawText(CaptionField, CaptionFieldWidth, mediaName(media));
                bo.bytes().setRawText(TextField, TextFieldWidth, mediaName(media));
                (void)src->SaveKeypadKey(s.queue.thread(), *s.backOfficeKeypad, v, bo);
            }
        setPlace(k, i, v);
        ++s.keyCount, ++s.textCount, ++s.captionCount;
        if (!flushCheck(s)) return false;
    }
    for (; i < Places; ++i) setPlace(k, i, NoPlace);
    // The loop has moved on to new slots or flushed them, so the main key's number has to be
    // written again.
    numberEntries(s, keyNumber);
    k.setKeyType(MultiMediaList);
    return true;
}

// The products of a Multi PLU key that are stored, in name order.
std::vector<uint16_t> productsByName(const KeypadKey& k) {
    std::vector<TSendPLUData> found;
    for (int i = 0; i < Places; ++i) {
        const uint16_t plu = place(k, i);
        // A zero ends the list from place 1 on. Place 0 may be zero without ending it, because
        // stored finds nothing for that number.
        if (i > 0 && plu == 0) break;
        if (const uint8_t* p = stored(tillstore::StoreKind::PLU, plu)) {
            TSendPLUData d;
            d.number = plu;
            d.name = platform::ByteView(const_cast<uint8_t*>(p), tillstore::ProdStruct::Size).text(6, 20);
            found.push_back(d);
        }
    }
    // The stable sort keeps products of equal name in the order of their places.
    std::stable_sort(found.begin(), found.end(), CompareSendPLUDataByName);
    std::vector<uint16_t> out;
    for (const TSendPLUData& d : found) out.push_back(uint16_t(d.number));
    return out;
}

// The key's own entries, after its expansions.
bool mainEntries(KeypadSend& s, const KeypadKey& k) {
    const uint16_t type = k.keyType(), data = k.keyData();
    switch (type) {
    case ModifierBase: {
        const uint8_t* p = stored(tillstore::StoreKind::PLU, data);
        const uint16_t category = p ? platform::ByteView(const_cast<uint8_t*>(p), tillstore::ProdStruct::Size).u16(26) : 0;
        // Sends a product key whose number is moved up by the category's default modifier: product
        // 500 with default 2 is sent as 502.
        setKeyFunction(s, FastProduct, uint16_t(data + CategoryModifierBase(category)));
        break;
    }
    case ModifierKey: {
        // The data holds the category in its high byte and the modifier in the low one. For
        // category 5, modifier 3 and default 2, 1283 - 2 + 128 = 1409; with a spare value only the
        // low byte, 129, is sent.
        uint16_t value = uint16_t(data - CategoryModifierBase(data / 256) + 128);
        if (k.spare() != 0) value &= 0xFF;
        setKeyFunction(s, ModifierKey, value);
        break;
    }
    case RecallHold:
        // The two groups of hold keys are numbered apart, the second from 8 up. The counter is
        // read here and advanced only with the text below, so this order must stay.
        setKeyFunction(s, RecallHold, data == 0 ? uint16_t(s.recallHold[0]) : uint16_t(s.recallHold[1] + 8));
        break;
    default: setKeyFunction(s, uint8_t(type), data); break;
    }

    // These types are sent without a text entry, so textCount may fall behind keyCount.
    if (type != 0 && type != 1 && type != 2 && type != ClearKey && type != DeleteKey) {
        const platform::ByteView e = textEntry(s);
        switch (type) {
        case MultiKey:
        case MultiKeyList:
        case MultiPLU:
        case MultiMediaList:
            // For these types the field holds key or product numbers, not characters, so the bytes
            // are copied raw, without padding by spaces.
            e.copyIn(1, k.data() + TextField, km::TextWidth);
            if (type == MultiPLU && k.spare() != 0) {
                const std::vector<uint16_t> order = productsByName(k);
                // The first product goes to the key entry and the rest to the text entry. With the
                // order 12, 7, 30 the key gets 12 and the text 7, 30 and six zeros. Products that
                // are not stored drop out here.
                if (!order.empty()) keyEntry(s).setU16(2, order.front());
                for (int i = 0; i < 8; ++i) e.setU16(1 + 2 * size_t(i), i + 1 < int(order.size()) ? order[size_t(i) + 1] : 0);
            }
            break;
        case ModifierKey:
            setText(s, ServingBackOffice() ? caption(k) : CategoryModifierName(data / 256, data % 256));
            break;
        case RecallHold: {
            setText(s, "Sale Held");
            int& counter = s.recallHold[data == 0 ? 0 : 1];
            // Runs from 0 to 7 and starts over, so a ninth hold key in a group gets the number of
            // the first again.
            counter = (counter + 1) % 8;
            break;
        }
        default: setText(s, keyText(k)); break;
        }
        ++s.textCount;
    }
    ++s.keyCount;
    setCaption(s, caption(k), k, CaptionStyle(k));
    ++s.captionCount;
    return flushCheck(s);
}
} // namespace

namespace {
constexpr uint8_t Layout3Codes[] = {184, 185, 186, 140, 188, 189, 190, 141, 164, 165, 166, 142, 160, 161, 162};
constexpr uint8_t Layout5Codes[] = {149, 150, 151, 224, 145, 146, 147, 232, 141, 142, 143, 240, 137, 138, 139};
constexpr uint8_t Layout7Codes[] = {215, 213, 211, 209, 207, 205, 203, 201, 199, 197, 195, 193, 191, 189, 187};
constexpr uint8_t HighCodes[] = {240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254};

constexpr std::array<uint8_t, 101> layout21Codes() {
    std::array<uint8_t, 101> c{};
    // The runs add up to exactly 101 codes. As the table is built at compile time, one code more
    // would fail to compile, while one fewer would leave a zero at the end; change the array size
    // along with the runs.
    int n = 0;
    auto run = [&](int from, int to) {
        for (int k = from; k <= to; ++k) c[size_t(n++)] = uint8_t(k);
    };
    run(28, 34), run(36, 38), run(40, 42), run(44, 46), run(48, 50), run(52, 54), run(56, 58), run(60, 79);
    for (int k : {87, 95, 103, 111, 119, 127}) run(k, k);
    run(156, 162), run(164, 166), run(168, 171), run(173, 174), run(176, 178), run(180, 182), run(184, 186),
        run(188, 207);
    for (int k : {213, 223, 231, 239, 247}) run(k, k);
    return c;
}
constexpr std::array<uint8_t, 154> layout21Order() {
    std::array<uint8_t, 154> o{};
    int n = 0;
    // Six runs of seven from 80, one run from 35 in steps of 4 and four columns of seven from 0
    // make 42 + 7 + 28 = 77 numbers.
    for (int run = 0; run < 6; ++run)
        for (int k = 0; k < 7; ++k) o[size_t(n++)] = uint8_t(80 + 8 * run + k);
    for (int k = 0; k < 7; ++k) o[size_t(n++)] = uint8_t(35 + 4 * k);
    for (int column = 0; column < 4; ++column)
        for (int k = 0; k < 7; ++k) o[size_t(n++)] = uint8_t(column + 4 * k);
    // The second half repeats the first 128 higher. The largest number, 126, becomes 254 and still
    // fits in a byte.
    for (int m = 0; m < 77; ++m) o[size_t(n++)] = uint8_t(o[size_t(m)] + 128);
    return o;
}
constexpr std::array<uint8_t, 101> Layout21Codes = layout21Codes();
constexpr std::array<uint8_t, 154> Layout21Order = layout21Order();

} // namespace

// The pointers lead to constant tables that live as long as the program, so callers may keep them
// and must not free them. Layout 21 alone has an order table; the others return null for it.
// Unknown layouts get the default row.
KeypadLayoutKeys KeypadLayoutKeysOf(int layout) {
    switch (layout) {
    case 3: return {nullptr, 254, Layout3Codes, 15};
    case 5:
    case 6: return {nullptr, 254, Layout5Codes, 15};
    case 7:
    case 12: return {nullptr, 255, Layout7Codes, 15};
    case 10: return {nullptr, 11, HighCodes, 15};
    case 21: return {Layout21Order.data(), int(Layout21Order.size()), Layout21Codes.data(), int(Layout21Codes.size())};
    default: return {nullptr, 240, HighCodes, 15};
    }
}

KeypadSend::KeypadSend(UpdateThread* thread, const tillstore::AreaStruct& a, const tillstore::TillStruct& t,
                       const tillstore::KeypadStruct& k, const SRMStruct* endpoint, int updateKind)
    : area(a),
      till(t),
      keypad(k),
      kind(updateKind),
      tillId(t.tillId()),
      codeVersion(t.codeVersion()),
      deviceType(t.deviceType()),
      queue(thread, t.tillId(), endpoint, t.deviceType()),
      maxKeys(std::max<int>(1, MaxRecordsPerMessage(1, km::KeyEntrySize, endpoint))),
      maxTexts(std::max<int>(1, MaxRecordsPerMessage(1, km::TextEntrySize, endpoint))),
      security(1 + km::SecurityMapLength, '\0') {
    // The first byte marks the message; the byte for key code n is therefore at 1 + n.
    security[0] = char(km::Security);
}

void KeypadSend::ApplyVirtualKeyLimit() {
    // Holds the index on the last code once the list is used up, so further keys share that code
    // and reading the list stays within bounds. With a limit of 15, index 15 goes back to 14.
    if (nextVirtualKey >= virtualKeyLimit) {
        nextVirtualKey = virtualKeyLimit - 1;
        PostUpdateLine(QStringLiteral("Warning: Number of virtual keys exceeded!"));
    }
}

uint8_t KeypadSend::AllocateVirtualKey() {
    ApplyVirtualKeyLimit();
    const uint8_t v = virtualKeyCodes[nextVirtualKey++];
    // Checked again after the step so that nextVirtualKey is a valid index between calls too:
    // BuildKeypadKey reads the coming code before it allocates it.
    ApplyVirtualKeyLimit();
    return v;
}

bool KeypadSend::SendKeys(int tag2) {
    if (keyCount == 0) return true;
    // Cuts the message to the entries in use, so that leftovers of an earlier, longer one are not
    // sent.
    keys.setLength(1 + km::KeyEntrySize * keyCount);
    // Reset before sending, so the buffer counts as empty even when Send fails; the entries are
    // not kept for another try.
    keyCount = 0;
    return queue.Send(kind, tag2, keys);
}

bool KeypadSend::SendTexts(int tag2) {
    if (textCount == 0) return true;
    texts.setLength(1 + km::TextEntrySize * textCount);
    textCount = 0;
    return queue.Send(kind, tag2, texts);
}

// Keys go before their texts, and a failed key message keeps the texts from being sent.
bool KeypadSend::SendKeyEntries() { return SendKeys(0) && SendTexts(0); }

bool KeypadSend::SendCaptions(int captionKind, int tag2) {
    if (captionCount == 0) return true;
    captions.setLength(1 + km::CaptionEntrySize * captionCount);
    captionCount = 0;
    return queue.Send(captionKind, tag2, captions);
}

uint8_t CaptionStyle(const KeypadKey& k) {
    // Bold is one bit and the key size adds its own flag to it, so a bold wide key carries both.
    // Sizes other than 2, 3 and 4 add nothing.
    uint8_t style = k.bold() ? 1 : 0;
    switch (k.keySize()) {
    case 2: style |= km::StyleWide; break;
    case 3: style |= km::StyleHigh; break;
    case 4: style |= km::StyleWideHigh; break;
    default: break;
    }
    return style;
}

int32_t CategoryModifierBase(uint32_t number) {
    const uint8_t* p = stored(tillstore::StoreKind::Category, number);
    if (!p) return 0;
    const tillstore::CategoryStruct c(platform::ByteView(const_cast<uint8_t*>(p), tillstore::CategoryStruct::Size));
    const int32_t base = c.defaultModifier();
    // A default outside the category's modifiers counts as 0, as does a missing category, so
    // callers can add or subtract the result without a test.
    return c.modifierCount() > 0 && base >= 0 && base < c.modifierCount() ? base : 0;
}

QByteArray CategoryModifierName(uint32_t number, int index) {
    tillstore::ListStruct* cats = store(tillstore::StoreKind::Category);
    uint8_t* p = cats && number ? cats->FindRecord(number) : nullptr;
    if (p) {
        const uint32_t size = cats->RecordSize(number);
        const platform::ByteView v(p, size);
        const tillstore::CategoryStruct c(v);
        const size_t at = tillstore::CategoryStruct::Size + tillstore::CategoryStruct::ElementSize * size_t(index);
        // The modifiers follow the fixed part of the record, and its real size is checked as well
        // as the count. A count larger than the stored data thus gives "Unknown" instead of a read
        // past the end.
        if (index >= 0 && index < c.modifierCount() && at + tillstore::CategoryStruct::ElementSize <= size)
            return v.rawText(at, 16);
    }
    return "Unknown";
}

bool IsAllocatedVirtualCode(int code, const uint8_t* codes, int count) {
    for (int i = 0; i < count; ++i)
        if (codes[i] == code) return true;
    return false;
}

// Steps in order: skip, number, convert, expand, main entries. In each expansion the entry at the
// key's own number points to the next virtual code, and the allocation after it returns that same
// code for the entry that follows. Expansions can stack: a credit key with a password uses two
// virtual codes. The record behind k is changed, so pass a copy if the original is still needed.
bool BuildKeypadKey(KeypadSend& s, bool firstPass, int keyNumber, const KeypadKey& k, const PriceLevelSet& levels) {
    constexpr uint8_t GraphicTouch = 12;
    if (s.deviceType == GraphicTouch && k.keySize() == 1) return true;
    s.ApplyVirtualKeyLimit();
    // On the first pass a number already given out as a virtual key is left alone, otherwise its
    // entry would be replaced by this key's.
    if (firstPass && IsAllocatedVirtualCode(keyNumber, s.virtualKeyCodes, s.nextVirtualKey)) return true;
    if (keyNumber < 255) platform::ByteView(s.security).setU8(1 + size_t(keyNumber), k.security());
    numberEntries(s, keyNumber);
    convertKeyType(s, k, levels);
    if (s.deviceType == GraphicTouch)
        s.pictureMaps.Set(keyNumber, GraphicImageNumber(k.graphic(), k.keySize(), s.graphics, s.till));
    // Uses the type after conversion. Types 202 to 206 turn into Media only on the next line, so
    // they keep the text of their record.
    if (k.keyType() == Media || k.keyType() == FastMedia) setKeyText(k, mediaName(k.keyData()));
    if (k.keyType() >= 202 && k.keyType() <= 206) k.setKeyType(Media);

    if (k.keyType() == MultiMedia && !multiMediaExpansion(s, k, keyNumber)) return false;
    if (k.passwordSet() && s.codeVersion >= 447) {
        // The code is only read here; AllocateVirtualKey below takes it. Nothing in between may
        // allocate, or the password key would lead to the wrong entry.
        setKeyFunction(s, PasswordKey, s.virtualKeyCodes[s.nextVirtualKey]);
        ++s.keyCount;
        setText(s, k.bytes().rawText(94, 41));
        ++s.textCount;
        setCaption(s, caption(k), k, CaptionStyle(k));
        ++s.captionCount;
        // The caption has gone out with the password entry; the entries that follow on virtual
        // codes get a blank one.
        k.bytes().setRawText(CaptionField, CaptionFieldWidth, QByteArray());
        if (!flushCheck(s)) return false;
        numberEntries(s, s.AllocateVirtualKey());
    }
    if (k.keyType() == CreditItem && k.keyData() != 0) {
        // The product itself is sold by the last entry of the chain, so mainEntries must see a
        // plain product key.
        k.setKeyType(FastProduct);
        setKeyFunction(s, MultiKey, s.virtualKeyCodes[s.priceKeyCount]);
        ++s.keyCount;
        const platform::ByteView e = textEntry(s);
        // The text entry carries 16-bit numbers here, so it is cleared with zeros, not spaces,
        // before the next virtual code and 255 are put in.
        e.fill(1, km::TextWidth, 0);
        e.setU16(1, s.virtualKeyCodes[s.nextVirtualKey]);
        e.setU16(3, 255);
        ++s.textCount;
        setCaption(s, caption(k), k, CaptionStyle(k));
        ++s.captionCount;
        if (!flushCheck(s)) return false;
        numberEntries(s, s.AllocateVirtualKey());
    }
    if ((k.keyType() == DiscountPercent || k.keyType() == DiscountAmount) && k.conversionRate() != 0) {
        setKeyFunction(s, FastCash, s.virtualKeyCodes[s.nextVirtualKey]);
        ++s.keyCount;
        // The stored value is in hundredths: 1250 is sent as the text "12.50".
        setText(s, QByteArray::number(k.conversionRate() / 100.0, 'f', 2));
        ++s.textCount;
        setCaption(s, caption(k), k, CaptionStyle(k));
        ++s.captionCount;
        if (!flushCheck(s)) return false;
        numberEntries(s, s.AllocateVirtualKey());
    }
    return mainEntries(s, k);
}

} // namespace updates
