/*
 * Sends a till its keypad. SendKeypadUpdate loads the keypad, checks its layout against the
 * terminal, sends menus first where the device has them, then has BuildKeypadKey turn the layout's
 * keys, the server's own keys and the borrowed keys into entries in the shared KeypadSend. These
 * steps also share the virtual key codes: the first ones are reserved for the server's keys and
 * the rest are handed out in order, so the steps must keep their sequence. Buffers are flushed
 * before the closing message, apart from the captions of keys 256 to 261, which follow it.
 */
#include "updates/keypadupdate.h"
#include "updates/devicetypes.h"

#include <array>

#include "dispatch/schedules.h"
#include "platform/translate.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/tilllookup.h"
#include "updates/backoffice.h"
#include "updates/keypadkey.h"
#include "updates/keypadrecord.h"
#include "updates/menukeypad.h"
#include "updates/senders.h"

namespace updates {

using tillstore::AreaStruct;
using tillstore::KeypadKey;
using tillstore::KeypadStruct;
using tillstore::Record;
using tillstore::TillStruct;
namespace km = keypadmsg;

namespace {
constexpr uint8_t Gateway = 9, Handheld = 15, GraphicTouch = 12, LargeTouch = 7;
using devicetype::LoyaltyNode;
constexpr uint16_t PriceLevelKey = 18, CreditItemKey = 51, NoSaleKey = 6;
// Numbers from 256 up do not fit the one-byte key number of the 'K' and 'M' entries; these keys
// appear only in the captions and the second picture map.
constexpr int LastKeyNumber = 254, CaptionOnlyFirst = 256, CaptionOnlyLast = 261;

QString priceLevelName(int level) { return tillstore::SystemSettings().priceLevelName(level); }

// The name a price level key shows for a level: levels 1 to 10 and 49, 50
// by the settings; none for the others.
std::optional<QString> settingsLevelName(int level) {
    if (level >= 1 && level <= 10) return priceLevelName(level);
    if (level == 49) return priceLevelName(11);
    if (level == 50) return priceLevelName(0);
    return std::nullopt;
}

void setKeyText(const KeypadKey& k, const QString& text) { k.bytes().setText(48, 41, text.left(40)); }

bool queueSetting(KeypadSend& s, int tag2, uint8_t sub, uint8_t value) {
    return s.queue.Send(s.kind, tag2, TillSettingByte(sub, value));
}

// The keys of the master till's keypad lent to this till (file mode).
bool sendBorrowedKeys(KeypadSend& s, int tag2, const PriceLevelSet& levels) {
    const uint16_t master = s.area.masterTill();
    const uint8_t dt = s.deviceType;
    // Having nothing to borrow counts as success, here and below, because false makes the whole
    // keypad send fail.
    if (ServingBackOffice() || master == 0 || master == s.tillId || dt == 1 || dt == 4) return true;
    auto inFamily = [dt](uint8_t other) { return (dt == 21 || dt == 24) ? (other == 21 || other == 24) : other == dt; };
    tillstore::RecordStores* rs = tillstore::RecordStores::instance();
    if (!rs) return true;
    tillstore::ListStruct& tills = rs->store(tillstore::StoreKind::Till);
    Record<KeypadStruct> lender;
    bool found = false;
    int32_t cursor = 0;
    tills.First(cursor);
    for (uint8_t* p = tills.Next(cursor); p && !found; p = tills.Next(cursor)) {
        const TillStruct other(platform::ByteView(p, TillStruct::Size));
        if (!inFamily(other.deviceType())) continue;
        Record<AreaStruct> otherArea;
        if (!GetTillAreaRecord(other, otherArea) || otherArea.masterTill() != master) continue;
        found = GetTillKeypadRecord(s.queue.thread(), other, lender);
    }
    if (!found) return true;
    UpdateMessage pairs(km::BorrowedKeys);
    int n = 0;
    for (int key = 240; key >= 0 && n < km::MaxBorrowedKeys; --key) {
        const uint16_t type = lender.key(key).keyType();
        if (type != 4 && type != 18 && type != 25 && type != 36 && type != 37) continue;
        // BuildKeypadKey may change its record, so it works on a copy. With the password cleared,
        // the key does not need the additional virtual key that a protected key takes.
        Record<KeypadKey> copy;
        copy.bytes().copyIn(0, lender.key(key).data(), KeypadKey::Size);
        copy.setPasswordSet(0);
        copy.setConversionRate(0);
        const uint8_t v = s.AllocateVirtualKey();
        if (!BuildKeypadKey(s, false, v, copy, levels)) continue;
        pairs.v().setU8(1 + 2 * size_t(n), uint8_t(key));
        pairs.v().setU8(2 + 2 * size_t(n), v);
        ++n;
    }
    if (n == 0) return true;
    pairs.setLength(1 + 2 * n);
    return s.queue.Send(s.kind, tag2, pairs);
}

// The server's own keys behind the physical ones.
bool sendVirtualKeys(KeypadSend& s, int tag2, const PriceLevelSet& levels) {
    // The price level keys are built against the plain list 1, 2, 3, 4 because their key data
    // already holds till-side numbers (101 for the first position), not the editor's price levels.
    const PriceLevelSet levelList{levels.count, {1, 2, 3, 4}};
    // Key 0 of the working copy serves as scratch space and is overwritten, so this function must
    // run after the layout's own keys have been built.
    const KeypadKey scratch = s.keypad.key(0);
    const bool sql = ServingBackOffice() != nullptr;
    tillstore::ClearKeypadKey(scratch);
    for (int i = 1; i <= s.priceKeyCount; ++i) {
        scratch.setKeyType(PriceLevelKey);
        scratch.setKeyData(uint16_t(100 + i));
        QString text;
        if (s.priceKeyCount == 4) {
            const int level = i <= 4 ? levels.levels[size_t(i - 1)] : 0;
            text = level >= 1 && level <= 10 ? priceLevelName(level) : QStringLiteral("Members Price%1").arg(i);
        } else if (!sql) {
            text = QStringLiteral("Members Price");
        }
        setKeyText(scratch, text);
        if (!BuildKeypadKey(s, false, s.virtualKeyCodes[i - 1], scratch, levelList)) return false;
    }

    uint8_t memberKey = 0xFF;
    if (s.area.memberLookupMode() == 2) {
        tillstore::ClearKeypadKey(scratch);
        scratch.setKeyType(PriceLevelKey);
        uint16_t value = 0;
        const int32_t undefinedMembers = s.area.memberTypePriceLevel(0);
        if (undefinedMembers != 0) {
            value = MapPriceLevelToTill(undefinedMembers, levels);
            if (const std::optional<QString> name = settingsLevelName(value)) {
                setKeyText(scratch, *name);
            } else {
                tillstore::RecordStores* rs = tillstore::RecordStores::instance();
                // Values above 20 without a settings name stand for discount type value - 20: 25
                // looks up type 5, and the key data becomes 125. When no name is found the key
                // type is 0, yet the key is still built.
                uint8_t* p = rs && value > 20 ? rs->store(tillstore::StoreKind::DiscountType).FindRecord(value - 20u) : nullptr;
                const tillstore::DiscountTypeStruct d(platform::ByteView(p, p ? tillstore::DiscountTypeStruct::Size : 0));
                if (p && d.number() != 0)
                    setKeyText(scratch, d.name());
                else
                    scratch.setKeyType(0);
            }
        } else {
            scratch.setKeyType(0);
        }
        scratch.setKeyData(uint16_t(value + 100));
        memberKey = s.virtualKeyCodes[1];
        if (!BuildKeypadKey(s, false, memberKey, scratch, levelList)) return false;
    }
    if (!queueSetting(s, tag2, km::MemberLevelKey, memberKey)) return false;

    // The credit item and no sale keys take the codes right behind the price keys, the two places
    // SendKeypadUpdate reserves with priceKeyCount + 2; a change to one must be made in the other.
    scratch.setKeyData(0);
    scratch.setKeyType(CreditItemKey);
    setKeyText(scratch, platform::TranslateText(QStringLiteral("Credit item")).left(16));
    if (!BuildKeypadKey(s, false, s.virtualKeyCodes[s.priceKeyCount], scratch, levels)) return false;
    scratch.setKeyData(99);
    scratch.setKeyType(NoSaleKey);
    setKeyText(scratch, platform::TranslateText(QStringLiteral("No sale")).left(16));
    if (!BuildKeypadKey(s, false, s.virtualKeyCodes[s.priceKeyCount + 1], scratch, levels)) return false;
    if (s.deviceType == 21 || s.deviceType == 24) {
        scratch.setKeyData(0);
        scratch.setKeyType(199);
        if (!BuildKeypadKey(s, false, 3, scratch, levels)) return false;
    }
    return true;
}
} // namespace

bool SendKeypadUpdate(UpdateThread* thread, int tag2, const TillStruct& till, const SRMStruct& endpoint,
                      const PriceLevelSet& levels, const AreaStruct& area, int kind, bool announce) {
    const uint8_t dt = till.deviceType();
    const int family = dispatch::KeypadFamilyOfTerminal(dt);
    Record<KeypadStruct> keypad;
    std::optional<BackOfficeKeypad> backOffice;
    if (!GetTillKeypadRecord(thread, till, keypad, &backOffice)) {
        // A failed load can leave a partly filled image, so it is reset. The till then gets a
        // blank keypad of its own family, which passes the layout check below.
        keypad.InitNew(nullptr);
        keypad.setLayoutType(uint8_t(family));
        keypad.ClearKeys();
    }
    if (keypad.layoutType() != family) {
        PostUpdateLine(QStringLiteral("%1 Invalid keypad type - Till#%2")
                           .arg(kind == tillstore::ukKeypadChange ? QStringLiteral("No keypad change.")
                                                                  : QStringLiteral("No keypad update."))
                           .arg(till.tillId()));
        till.setUpdate(kind, 0);
        return false;
    }
    if (dt == Gateway || dt == Handheld) {
        Record<KeypadStruct> plain;
        // Only the header is carried over: the menus go out from the full record, and a Handheld
        // continues below with the plain one as an ordinary keypad of layout type 1.
        plain.bytes().copyIn(0, keypad.data(), KeypadStruct::HeaderSize);
        plain.setLayoutType(1);
        plain.ClearKeys();
        if (!SendMenuKeypad(thread, till.tillId(), &keypad.view(), plain, &endpoint,
                            area.bytes().sub(AreaStruct::CategorySet, 32), 0, dt, kind))
            return false;
        if (dt == Gateway) return true;
        keypad = plain;
    }

    KeypadSend s(thread, area, till, keypad, &endpoint, kind);
    s.backOfficeKeypad = backOffice;
    s.priceKeyCount = (till.codeVersion() >= 586 ? 1 : 4) + (area.memberLookupMode() == 2 ? 1 : 0);
    // Set before any key is built, since BuildKeypadKey may already take virtual codes in the loop
    // below while sendVirtualKeys runs after it. With version 586 and lookup mode 2 there are 2
    // price keys at indexes 0 and 1, indexes 2 and 3 go to credit item and no sale, and allocation
    // starts at 4.
    s.nextVirtualKey = s.priceKeyCount + 2;
    // Fresh slots start from the counter stored with the till's list; the lower limit of 1 covers
    // a stored 0, as slot 0 means none.
    if (dt == GraphicTouch) s.graphics.slotCounter = std::max<uint8_t>(1, till.graphicListState());
    const int layout = keypad.layoutType();
    const KeypadLayoutKeys keys = KeypadLayoutKeysOf(layout);
    s.virtualKeyCodes = keys.virtualCodes;
    s.virtualKeyLimit = keys.virtualCount;

    if (layout == 3 || layout == 5 || layout == 6 || layout == 7 || layout == 12) {
        int32_t codes[15];
        // These layouts must have at least 15 virtual codes. The send takes the queue's counter by
        // pointer so that the numbering runs on.
        for (int i = 0; i < 15; ++i) codes[i] = keys.virtualCodes[i];
        if (!SendCategorySet(thread, tag2, s.queue.counterRef(), till.tillId(), dt, &endpoint, codes, 15)) return false;
    }
    if (!queueSetting(s, tag2, km::FastClerkKey, uint8_t(keypad.fastClerkKey())) ||
        !queueSetting(s, tag2, km::Sticky, keypad.sticky()) ||
        !queueSetting(s, tag2, km::RecordVoids, keypad.recordVoids()) ||
        (till.codeVersion() < 580 && !queueSetting(s, tag2, km::Option27, keypad.option27())) ||
        !queueSetting(s, tag2, km::KeypadOptions, 1))
        return false;

    for (int m = 0; m < keys.positions; ++m) {
        const uint8_t code = keys.keyAt(m);
        // Virtual codes belong to the server; an editor key stored under one would compete with
        // the key assigned there.
        if (IsAllocatedVirtualCode(code, keys.virtualCodes, keys.virtualCount)) continue;
        Record<KeypadKey> copy;
        copy.bytes().copyIn(0, keypad.key(code).data(), KeypadKey::Size);
        if (!BuildKeypadKey(s, true, code, copy, levels)) return false;
    }
    if (layout != 10) {
        if (!sendVirtualKeys(s, tag2, levels)) return false;
        if (!sendBorrowedKeys(s, tag2, levels)) return false;
    }
    // Runs after the borrowed keys, the last step that allocates, so that nextVirtualKey now marks
    // the first unused code.
    if (backOffice)
        if (BackOfficeUpdateSource* src = ServingBackOffice())
            for (int i = s.nextVirtualKey; i < s.virtualKeyLimit; ++i)
                src->ResetKeypadKey(thread, *backOffice, keys.virtualCodes[i]);

    if (till.codeVersion() >= 580 && dt != LoyaltyNode) {
        const int length = SerialLineKind(&endpoint) == 5 ? km::ShortSecurityMapLength : km::SecurityMapLength;
        // Key n has byte 1 + n. Numbers behind the layout's positions are zeroed up to 254, and
        // the shorter map stops at key 250.
        for (int n = keys.positions; n <= LastKeyNumber; ++n) platform::ByteView(s.security).setU8(1 + size_t(n), 0);
        if (!s.queue.Send(kind, tag2, s.security.left(1 + length))) return false;
    }
    if (!s.SendTexts(tag2) || !s.SendKeys(tag2)) return false;
    // Only the touch tills show captions; the others' entries are dropped.
    const bool captionTill = dt == LargeTouch || dt == GraphicTouch;
    if (captionTill && !s.SendCaptions(kind, tag2)) return false;
    // Needed for tills without captions too: otherwise the loop below would write behind a
    // leftover count.
    s.captionCount = 0;

    for (int key = CaptionOnlyFirst; key <= CaptionOnlyLast; ++key) {
        const KeypadKey k = keypad.key(key);
        if (dt == GraphicTouch) s.pictureMaps.Set(key, GraphicImageNumber(k.graphic(), 5, s.graphics, till));
        const platform::ByteView e = s.captions.v().sub(1 + size_t(km::CaptionEntrySize) * size_t(s.captionCount),
                                                        km::CaptionEntrySize);
        e.setU16(0, uint16_t(key));
        e.setRawText(2, km::TextWidth, k.bytes().rawText(3, 41).left(km::TextWidth).leftJustified(km::TextWidth, ' '));
        e.setU8(18, uint8_t(k.fontSize()));
        e.setU8(19, CaptionStyle(k));
        e.setU8(20, k.colour());
        // Six keys starting from a count of 0 do not fill a message of 11, so their captions wait
        // for the send after the closing message.
        if (++s.captionCount == km::CaptionsPerMessage) {
            if (captionTill && !s.SendCaptions(kind, tag2)) return false;
            s.captionCount = 0;
        }
    }
    // Comes after the loop above, which can still add pictures to the table and the second map.
    if (dt == GraphicTouch &&
        !SendKeypadPictures(s.queue, kind, tag2, keypad.blankLockedKeys(), till, s.graphics, s.pictureMaps))
        return false;
    if (!s.queue.Close(kind, tag2)) return false;
    if (dt == Handheld) {
        // An empty menu stream: prefix, doubled stream code, continuation byte 0 and no values.
        const uint8_t end[4] = {km::HandheldPrefix, km::MenuStream, km::MenuStream, 0};
        if (!s.queue.Send(OneOffKind, tag2, end, 4)) return false;
    }
    if (captionTill && !s.SendCaptions(OneOffKind, tag2)) return false;
    if (announce)
        SendTillPrinterLine(thread, till.tillId(), endpoint, dt, QStringLiteral("Keypad change: ") + keypad.name());
    return true;
}

} // namespace updates
