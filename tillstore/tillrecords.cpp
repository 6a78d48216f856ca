/*
 * Fills till, port, area and schedule records with starting values, raises and clears a till's
 * pending-update words, and turns update kinds and code versions into display text. The record
 * methods write through a byte view, so they are const although they change the record.
 * TillStruct::SetDefaults calls SetAllUpdateFlags and FormatName and then overrides part of the
 * result, so its order matters. Both read the till ID, which has to be in the record beforehand.
 */
#include "tillstore/tillrecords.h"

#include <mutex>

#include "platform/datetime.h"
#include "platform/hooks.h"
#include "platform/translate.h"

namespace tillstore {

namespace {
// Guards tillResetHook, both when it is replaced and when SetAllUpdateFlags copies it.
std::mutex hookMutex;
platform::Hook<void(uint16_t tillId)> tillResetHook{"tillstore.tillReset"};
} // namespace

void setTillResetHook(TillResetHook hook) {
    std::lock_guard lk(hookMutex);
    tillResetHook = std::move(hook);
}

QString UpdateKindName(int kind, bool sqlMode) {
    static const char* const names[UpdateKindCount] = {
        "Till prompts", "Code upgrade", "Tax", "Button", "Levy", "Location", "Keypad", "System",
        "Terminal", "Product", "Category", "Member", "Clerk", "Price level change", "Code reset",
        "Sales", "Keypad change", "", "", "", "", "", ""};
    if (kind < 0 || kind >= UpdateKindCount) return {};
    if (kind == ukPLUs && sqlMode) return QStringLiteral("Stock");
    return QString::fromLatin1(names[kind]);
}

void TillPortStruct::Clear() const {
    setInUse(0);
    setPort(0);
    setDeviceKind(0);
    setBaudRate(9600);
    setParityDataStop(0);
    setErrorDetection(0);
    setDelay(0);
    setTimeout(9);
    setCts(0);
    setRts(0);
    v_.fill(OptionSet, 32, 0);
    // Has to follow the fill, which zeroes the whole 256-bit set: a cleared port ends with option
    // 0 as its single option on.
    setOption(0, true);
    v_.setU16(56, 0);
    v_.setU16(58, 0);
    setSecondaryPrinter(0);
    setSharedPaymentTerminal(0);
    setDescription(QString());
    setPrinterName(QString());
}

void TillStruct::FormatName() const {
    setName(numberedName(platform::TranslateText(QStringLiteral("Till")), tillId(), true));
}

void TillStruct::SetAllUpdateFlags() const {
    TillResetHook hook;
    {
        // The hook is copied under the lock and called after its release. A hook that itself
        // called setTillResetHook would otherwise block on this non-recursive mutex.
        std::lock_guard lk(hookMutex);
        hook = tillResetHook.function();
    }
    if (hook) hook(tillId());
    // Kinds 13, 16, 17 and 22 are in neither this list nor the one below, so they keep their
    // values.
    for (int k : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 18, 21}) setUpdate(k, 1);
    for (size_t list : {PendingPLUs, PendingMembers, PendingClerks}) {
        // Entry 0 asks for everything, so the remaining entries are zeroed to leave no single
        // numbers behind it.
        setPending(list, 0, -1);
        for (int i = 1; i < PendingListLength; ++i) setPending(list, i, 0);
    }
    for (int k : {1, 14, 15, 19, 20}) setUpdate(k, 0);
}

// Kinds 13, 15, 17 and 22 stay as they are, and so do the three pending lists.
void TillStruct::ClearUpdateFlags() const {
    for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 19, 20, 21}) setUpdate(k, 0);
}

void TillStruct::SetDefaults() const {
    v_.setU8(5600, 32);
    // This also runs the reset hook for the record's till ID, so setting defaults can have effects
    // outside the record.
    SetAllUpdateFlags();
    setButtonUpdatePosition(0);
    FormatName();
    setSnoop(0);
    setDeviceTypeByte(1);
    setAreaNumber(0);
    setKeypadNumber(0);
    setUpdate(ukPriceLevelChange, 0);
    setUpdate(ukKeypadChange, 0);
    setUpdate(uk17, 0);
    v_.fill(2132, 9, 0);  // 2132 to 2140: the byte and the receipt and journal modes
    setScheduledPriceLevel(-1);
    for (int k = 0; k < PortCount; ++k) port(k).Clear();
    setDeviceOption(0);
    setCodeFile(QString());
    setRequiredCodeVersion(0);
    v_.setU8(919, 0);
    setGraphicListState(1);
    // 50 entries of 3 bytes fill 950 to 1099 and end right before the kitchen mode at 1100.
    v_.fill(GraphicList, 3 * GraphicListLength, 0);
    setKitchenMode(0);
    v_.setI32(5551, 0);
    for (size_t off : {5555, 5557, 5559, 5561, 5567, 5569, 5571, 5573, 5581, 5583, 5585}) v_.setU16(off, 0);
    setDate(today());
    setLastPriceLevel(1);
    v_.setI32(5601, 0);
    v_.setI32(5605, 0);
    // Covers 5609 to 5621, which takes in the member session number (5617) and the profile counter
    // (5621) and stops short of the build at 5622.
    v_.fill(5609, 13, 0);
    setBuild(0);
    setRequiredSubVersion(0);
    v_.setU16(5626, 0);
    setScheduledKeypad(0);
    v_.setU8(5682, 0);
    v_.setU8(5683, 2);
    v_.setU16(5684, 5);
    // The ten forced PLUs of 4 bytes each, 5686 to 5725, the last bytes of the 5726-byte record.
    v_.fill(5686, 40, 0);
    // Comes after SetAllUpdateFlags on purpose of the result: it replaces the -1 put in entry 0,
    // so a defaulted till has its update kinds raised but empty lists.
    for (size_t list : {PendingPLUs, PendingMembers, PendingClerks})
        for (int i = 0; i < PendingListLength; ++i) setPending(list, i, 0);
}

void TillStruct::SetDeviceType(uint8_t type) const {
    // Setting the type the till already has leaves port 0 and the device option alone, so settings
    // edited there survive.
    if (type != deviceType()) {
        TillPortStruct first = port(0);
        auto optionsAllButEnds = [&] {
            // Sets all 256 bits and then drops three, which leaves options 1 to 253 on.
            first.bytes().fill(TillPortStruct::OptionSet, 32, 0xFF);
            first.setOption(0, false);
            first.setOption(254, false);
            first.setOption(255, false);
        };
        switch (type) {
        case 8:
            first.setInUse(1);
            first.setDeviceKind(30);
            optionsAllButEnds();
            break;
        case 13:
            first.setInUse(1);
            first.setPort(10);
            first.setDeviceKind(9);
            optionsAllButEnds();
            break;
        case 11:
            setDeviceOption(300);
            break;
        case 2:
            // Unlike types 8 and 13, which keep the other settings of port 0, this type starts
            // from a cleared port.
            first.Clear();
            first.setInUse(1);
            first.setDeviceKind(1);
            break;
        default:
            break;
        }
    }
    // Stays last, because the test at the top compares against the old type.
    setDeviceTypeByte(type);
}

int SerialPortCount(uint8_t deviceType) {
    switch (deviceType) {
    case 7: return 4;
    case 21:
    case 24: return 2;
    case 2:
    case 8:
    case 10:
    case 11:
    case 15: return 1;
    case 253: return 0;
    // Type 1, which SetDefaults gives a new till, lands here and has 3 serial ports.
    default: return 3;
    }
}

QString FormatCodeVersion(uint16_t ramVersion, uint16_t build) {
    QString s;
    // Build 10203 splits into 1, 02 and 03; with RAM version 1234 the result is "1.02.03(12.34)".
    // The bracket opened here is closed below under the same build >= 10000 test.
    if (build >= 10000)
        s = QString::asprintf("%i.%02i.%02i(", build / 10000, build % 10000 / 100, build % 100);
    if (ramVersion != 0) {
        // "####.00": no leading zero, always two decimals.
        if (ramVersion / 100 != 0) s += QString::number(ramVersion / 100);
        s += QString::asprintf(".%02u", unsigned(ramVersion % 100));
    } else {
        s += QStringLiteral("ROM");
    }
    if (build != 0) {
        if (build >= 10000) {
            s += QLatin1Char(')');
        } else {
            // Below 10000 the build is two bytes: the low one, first in memory on a little-endian
            // machine, is a letter, and the high one picks the suffix. Build 577 is 2 * 256 + 65,
            // so with RAM version 0 the text is "ROMA(AUS&NZ)".
            s += platform::ByteView(reinterpret_cast<uint8_t*>(&build), 1).text(0, 1);
            if (build >= 256) {
                switch (build >> 8) {
                case 1: s += QStringLiteral("(Roziz)"); break;
                case 2: s += QStringLiteral("(AUS&NZ)"); break;
                case 3: s += QStringLiteral("(US)"); break;
                case 4: s += QStringLiteral("(Ostlake)"); break;
                default: break;
                }
            }
        }
    }
    return s;
}

QString FormatTillCodeVersion(const TillStruct& till) { return FormatCodeVersion(till.codeVersion(), till.build()); }

namespace {
QString locationWord() {
    // Translated at the first call and kept for the rest of the run, whereas
    // TillStruct::FormatName translates each time.
    static const QString word = platform::TranslateText(QStringLiteral("Location"));
    return word;
}
} // namespace

void AreaStruct::FormatName() const { setName(numberedName(locationWord(), number(), true)); }

void AreaStruct::Clear() const {
    // The number is zeroed first because FormatName builds the name from it. SetDefaults touches
    // neither, so it can also reset an area that keeps its number and name.
    setNumber(0);
    FormatName();
    SetDefaults();
}

void AreaStruct::SetDefaults() const {
    setChanged(0);
    setDefaultPriceLevel(1);
    setClerkMode(0);
    setIdleText(QString::asprintf("    %s   \r\n   %s", "<Time>", "<Date>"));
    setIdleDelay(10);
    setDisplayMode(2);
    setScrollMode(0);
    setScrollRate(5);
    setReceiptHeader(QStringLiteral("Enter Printer Header Here\r\n"));
    setReceiptTrailer(QStringLiteral("Enter Printer Trailer Here\r\n"));
    setRunningSubtotal(0);
    setMemberLookupMode(1);
    setDataInputMask(QStringLiteral("-XXXXXXXX-------------------"));
    setMasterTill(0);
    v_.setU8(960, 4);
    setActivePriceLevels(0x1E);
    setInstructionEscape(QString());
    setNormalEscape(QString());
    v_.setU16(1048, 0);
    setCashWarning(200000000);
    setDataInputMode(4);
    setSleepMode(1);
    setItemOverride(0);
    // 255 levels of 4 bytes from 1060 end exactly at 2080, where the member type set begins; one
    // more would overwrite that set.
    for (int t = 0; t < 255; ++t) setMemberTypePriceLevel(t, -1);
    for (size_t set : {MemberTypeSet, CategorySet, ClerkTypeSet})
        for (unsigned n = 0; n < 255; ++n) setInSet(set, n, false);
    setAccounts(1);
    setTipMode(0);
    setUseGlobalMemberSettings(1);
    setMemberData(1);
    setMemberLink1On(0);
    setMemberLink0On(0);
    setMemberLink1Path(QString());
    setMemberLink0Path(QString());
    setFamilyNumber(0);
    setPluPromoNumber(0);
    v_.setI32(2708, 0);
    v_.setI32(2712, 0);
    v_.setU8(2716, 0);
    setMemberLink1SendAdjustments(0);
    setLoyaltyLineFormat(0);
    setMemberLink0SendAdjustments(0);
    setSeatConfiguration(0);
    v_.setU8(2724, 0);
    setAgeHourlyLimit(0);
    setAgeDefaultLimit(0);
    setAgeVerificationMode(0);
    v_.setU8(2728, 0);
    v_.setU8(2729, 2);
    v_.setU16(2730, 5);
    // Ten forced PLUs, 2732 to 2771, ending just before the age sale limit at 2772.
    v_.fill(2732, 40, 0);
}

void ScheduleChangeStruct::setScheduleDefaults() const {
    setInForce(0);
    setStartDay(0);
    setEndDay(1);
    setStartTime(0);
    setEndTime(0);
    setAreaNumber(0);
    setRepeat(0);
    v_.setU8(24, 0);
    setValue(0);
    // Bytes 29 to 32 close the 33-byte part both schedule kinds share; a keypad change has its
    // start date right after, at 33.
    v_.setI32(29, 0);
}

void KeypadChangeStruct::SetDefaults() const {
    setScheduleDefaults();
    // Read once, so that both dates hold the same day even if midnight passes in between.
    const int32_t day = platform::toGridDay(today());
    setStartDate(day);
    setEndDate(day);
}

} // namespace tillstore
