#pragma once
// Till and area records and the area schedules (price level and keypad
// changes). Offsets are those of the record files.

#include <functional>

#include "tillstore/recordview.h"

namespace tillstore {

class ListStruct;

// Update kinds: index k of the pending word at 20 + 4k of a till record.
enum UpdateKind : int {
    ukTillPrompts = 0, ukCodeUpgrade = 1, ukTax = 2, ukButtons = 3, ukLevy = 4, ukArea = 5,
    ukKeypad = 6, ukSystem = 7, ukTill = 8, ukPLUs = 9, ukCategories = 10, ukMembers = 11,
    ukClerks = 12, ukPriceLevelChange = 13, ukCodeReset = 14, ukSalesReset = 15,
    ukKeypadChange = 16, uk17 = 17, ukForceUpdate = 18, ukDelayedSaleReminder = 19, uk20 = 20,
    ukPLUReset = 21, uk22 = 22,
    UpdateKindCount = 23
};
// The name the activity window shows for a kind ("Till prompts" ...); empty
// for kinds that have none. sqlMode names kind 9 "Stock".
QString UpdateKindName(int kind, bool sqlMode = false);

class TillPortStruct : public RecordView {
public:
    static constexpr size_t Size = 341;
    using RecordView::RecordView;

    TS_U16(inUse, setInUse, 0)
    TS_I32(port, setPort, 2)
    TS_I32(deviceKind, setDeviceKind, 6)
    TS_I32(baudRate, setBaudRate, 10)
    TS_U16(parityDataStop, setParityDataStop, 14)
    TS_U16(errorDetection, setErrorDetection, 16)
    TS_U16(delay, setDelay, 18)
    TS_U16(timeout, setTimeout, 20)
    TS_U8(cts, setCts, 22)
    TS_U8(rts, setRts, 23)
    static constexpr size_t OptionSet = 24;  // 256-bit set
    bool option(unsigned n) const { return v_.setBit(OptionSet, n); }
    void setOption(unsigned n, bool on) const { v_.setSetBit(OptionSet, n, on); }
    TS_I32(secondaryPrinter, setSecondaryPrinter, 60)
    TS_I32(sharedPaymentTerminal, setSharedPaymentTerminal, 64)
    TS_TEXT(description, setDescription, 68, 17)
    TS_TEXT(printerName, setPrinterName, 85, 256)

    void Clear() const;
};

class TillStruct : public RecordView {
public:
    static constexpr size_t Size = 5726;
    static constexpr int16_t Code = 4;
    static constexpr int PendingListLength = 100;
    static constexpr size_t PendingPLUs = 519, PendingMembers = 1319, PendingClerks = 1719;
    static constexpr size_t PortsOffset = 2141;
    static constexpr int PortCount = 10;
    static constexpr size_t GraphicList = 950;
    static constexpr int GraphicListLength = 50;
    using RecordView::RecordView;

    TS_U16(tillId, setTillId, 0)
    TS_TEXT(name, setName, 2, 17)
    TS_U8(snoop, setSnoop, 19)
    int32_t update(int kind) const { return v_.i32(20 + 4 * size_t(kind)); }
    void setUpdate(int kind, int32_t value) const { v_.setI32(20 + 4 * size_t(kind), value); }
    TS_I32(deviceOption, setDeviceOption, 176)
    TS_U16(buttonUpdatePosition, setButtonUpdatePosition, 260)
    TS_TEXT(codeFile, setCodeFile, 262, 255)
    TS_U16(requiredCodeVersion, setRequiredCodeVersion, 517)
    // Pending lists: entry 0 = -1 means "all".
    int32_t pending(size_t list, int i) const { return v_.i32(list + 4 * size_t(i)); }
    void setPending(size_t list, int i, int32_t value) const { v_.setI32(list + 4 * size_t(i), value); }
    // 1 after the graphic list is cleared; a keypad's picture update keeps its
    // slot counter here.
    TS_U8(graphicListState, setGraphicListState, 949)
    // Graphic list entry i: graphic number, a byte, changed flag.
    uint8_t graphicNumber(int i) const { return v_.u8(GraphicList + 3 * size_t(i)); }
    void setGraphicNumber(int i, uint8_t n) const { v_.setU8(GraphicList + 3 * size_t(i), n); }
    uint8_t graphicByte(int i) const { return v_.u8(GraphicList + 3 * size_t(i) + 1); }
    void setGraphicByte(int i, uint8_t n) const { v_.setU8(GraphicList + 3 * size_t(i) + 1, n); }
    uint8_t graphicChanged(int i) const { return v_.u8(GraphicList + 3 * size_t(i) + 2); }
    void setGraphicChanged(int i, uint8_t n) const { v_.setU8(GraphicList + 3 * size_t(i) + 2, n); }
    // The "DSale Exists" reminder counter: the pending-update word of kind 19.
    TS_I32(dSaleCounter, setDSaleCounter, 96)
    // 0 off, 1 on, 2 auto.
    TS_U16(kitchenMode, setKitchenMode, 1100)
    TS_I32(scheduledPriceLevel, setScheduledPriceLevel, 2119)
    TS_U8(deviceType, setDeviceTypeByte, 2123)
    TS_I32(areaNumber, setAreaNumber, 2124)
    TS_I32(keypadNumber, setKeypadNumber, 2128)
    // Non-zero: the till has a magnetic-stripe reader.
    TS_U8(magStripe, setMagStripe, 2132)
    TS_I32(receiptMode, setReceiptMode, 2133)
    TS_I32(journalMode, setJournalMode, 2137)
    TillPortStruct port(int k) const { return TillPortStruct(v_.sub(PortsOffset + TillPortStruct::Size * size_t(k), TillPortStruct::Size)); }
    TS_U16(codeVersion, setCodeVersion, 5555)
    // Run-time state the message dispatch keeps: the next card request's
    // reference number, the last sale number the till sent, the two further
    // version words of its start message and its message-profile counter.
    TS_U32(cardReference, setCardReference, 5563)
    TS_U16(lastSaleNumber, setLastSaleNumber, 5567)
    TS_U16(firstFurtherVersion, setFirstFurtherVersion, 5581)
    TS_U16(secondFurtherVersion, setSecondFurtherVersion, 5583)
    TS_U8(profileCounter, setProfileCounter, 5621)
    TS_U16(totalMemory, setTotalMemory, 5557)
    TS_U16(availableMemory, setAvailableMemory, 5559)
    // The last posted sale: number (0 = none), date and time words, clerk.
    TS_U16(lastSaleId, setLastSaleId, 5567)
    static constexpr size_t LastSaleDateOffset = 5569, LastSaleTimeOffset = 5575;
    TS_U16(lastClerkId, setLastClerkId, 5626)
    QDate date() const { return dateWords(v_, 5593); }
    void setDate(const QDate& d) const { setDateWords(v_, 5593, d); }
    TS_U8(lastPriceLevel, setLastPriceLevel, 5599)
    TS_U16(build, setBuild, 5622)
    // A timed member session on the till's member ports: its start (seconds
    // since 1970) and the member swiped.
    TS_U32(memberSessionStart, setMemberSessionStart, 5605)
    TS_U32(memberSessionNumber, setMemberSessionNumber, 5617)
    TS_U16(requiredSubVersion, setRequiredSubVersion, 5624)
    TS_I32(scheduledKeypad, setScheduledKeypad, 5628)
    TS_I32(setting85, setSetting85, 5601)
    TS_U8(roundingOverride, setRoundingOverride, 5682)
    TS_U8(roundingMode, setRoundingMode, 5683)
    TS_U16(roundingAmount, setRoundingAmount, 5684)
    static constexpr int ForcedPLUCount = 10;
    int32_t forcedPLU(int i) const { return v_.i32(5686 + 4 * size_t(i)); }
    void setForcedPLU(int i, int32_t plu) const { v_.setI32(5686 + 4 * size_t(i), plu); }

    void SetDefaults() const;
    void FormatName() const;
    void SetAllUpdateFlags() const;
    void ClearUpdateFlags() const;
    void SetDeviceType(uint8_t type) const;
};

// Called by SetAllUpdateFlags with the till ID before the flags change; the
// online-till list installs it to drop the till's queued messages and
// refresh its port panel when the till is online (a no-op otherwise).
using TillResetHook = std::function<void(uint16_t tillId)>;
void setTillResetHook(TillResetHook hook);

// The number of serial ports a device type has: ports 1 to n are serial,
// n + 1 is remote, n + 2 a Windows printer, 10 the display.
int SerialPortCount(uint8_t deviceType);

// Code version text: "1.02.03(12.34)", "1.02.03(ROM)", "ROMA(AUS&NZ)" ...
QString FormatCodeVersion(uint16_t ramVersion, uint16_t build);
QString FormatTillCodeVersion(const TillStruct& till);

// Every till of a till store, in order, up to the first of till ID 0 (where
// the store's tills end): f(const TillStruct&).
template <class List, class F>
void ForEachTill(List& tills, F&& f) {
    int32_t cursor;
    tills.First(cursor);
    while (uint8_t* p = tills.Next(cursor)) {
        const TillStruct t(platform::ByteView(p, TillStruct::Size));
        if (t.tillId() == 0) break;
        f(t);
    }
}

class AreaStruct : public RecordView {
public:
    static constexpr size_t Size = 2776;
    static constexpr int16_t Code = 3;
    static constexpr size_t MemberTypeSet = 2080, CategorySet = 2112, ClerkTypeSet = 2144;
    using RecordView::RecordView;

    TS_U16(number, setNumber, 0)
    TS_U8(changed, setChanged, 2)
    TS_TEXT(name, setName, 3, 17)
    TS_U8(defaultPriceLevel, setDefaultPriceLevel, 20)
    TS_U8(clerkMode, setClerkMode, 21)
    TS_TEXT(idleText, setIdleText, 22, 110)
    TS_I32(idleDelay, setIdleDelay, 132)
    TS_U8(displayMode, setDisplayMode, 136)
    TS_U8(scrollMode, setScrollMode, 137)
    TS_I32(scrollRate, setScrollRate, 140)
    TS_TEXT(receiptHeader, setReceiptHeader, 144, 257)
    TS_TEXT(receiptTrailer, setReceiptTrailer, 401, 257)
    TS_U8(runningSubtotal, setRunningSubtotal, 914)
    TS_U8(memberLookupMode, setMemberLookupMode, 915)
    TS_TEXT(dataInputMask, setDataInputMask, 916, 41)
    TS_U16(masterTill, setMasterTill, 958)
    TS_U16(activePriceLevels, setActivePriceLevels, 962)
    TS_U8(printPLUNumbers, setPrintPLUNumbers, 964)
    TS_TEXT(instructionEscape, setInstructionEscape, 966, 41)
    TS_TEXT(normalEscape, setNormalEscape, 1007, 41)
    TS_I32(cashWarning, setCashWarning, 1052)
    TS_U8(dataInputMode, setDataInputMode, 1056)
    TS_U8(sleepMode, setSleepMode, 1057)
    TS_U8(itemOverride, setItemOverride, 1058)
    TS_U8(groupHeaders, setGroupHeaders, 1059)
    int32_t memberTypePriceLevel(int type) const { return v_.i32(1060 + 4 * size_t(type)); }
    void setMemberTypePriceLevel(int type, int32_t level) const { v_.setI32(1060 + 4 * size_t(type), level); }
    bool inSet(size_t set, unsigned n) const { return v_.setBit(set, n); }
    void setInSet(size_t set, unsigned n, bool on) const { v_.setSetBit(set, n, on); }
    TS_U8(accounts, setAccounts, 2176)
    TS_U8(tipMode, setTipMode, 2177)
    TS_U8(useGlobalMemberSettings, setUseGlobalMemberSettings, 2178)
    TS_U8(memberData, setMemberData, 2179)
    TS_U8(memberLink1On, setMemberLink1On, 2180)
    TS_U8(memberLink0On, setMemberLink0On, 2181)
    TS_TEXT(memberLink1Path, setMemberLink1Path, 2182, 260)
    TS_TEXT(memberLink0Path, setMemberLink0Path, 2442, 260)
    TS_U8(compulsoryLevel, setCompulsoryLevel, 2702)
    TS_U16(familyNumber, setFamilyNumber, 2704)
    TS_U16(pluPromoNumber, setPluPromoNumber, 2706)
    TS_U8(memberLink1SendAdjustments, setMemberLink1SendAdjustments, 2717)
    TS_U8(loyaltyLineFormat, setLoyaltyLineFormat, 2718)
    TS_U8(memberLink0SendAdjustments, setMemberLink0SendAdjustments, 2719)
    TS_I32(seatConfiguration, setSeatConfiguration, 2720)
    TS_U8(ageHourlyLimit, setAgeHourlyLimit, 2725)
    TS_U8(ageDefaultLimit, setAgeDefaultLimit, 2726)
    TS_U8(ageVerificationMode, setAgeVerificationMode, 2727)
    TS_U8(roundingOverride, setRoundingOverride, 2728)
    TS_U8(roundingMode, setRoundingMode, 2729)
    TS_U16(roundingAmount, setRoundingAmount, 2730)
    static constexpr int ForcedPLUCount = 10;
    int32_t forcedPLU(int i) const { return v_.i32(2732 + 4 * size_t(i)); }
    void setForcedPLU(int i, int32_t plu) const { v_.setI32(2732 + 4 * size_t(i), plu); }
    TS_U8(ageSaleLimit, setAgeSaleLimit, 2772)
    // The texts as the till gets them: bytes up to the field's terminator.
    QByteArray idleTextBytes() const { return v_.rawText(22, 109); }
    QByteArray receiptHeaderBytes() const { return v_.rawText(144, 257); }
    QByteArray receiptTrailerBytes() const { return v_.rawText(401, 513); }
    QByteArray instructionEscapeBytes() const { return v_.rawText(966, 41); }
    QByteArray normalEscapeBytes() const { return v_.rawText(1007, 41); }

    void Clear() const;
    void SetDefaults() const;
    void FormatName() const;
    void InitNew(const ListStruct& store) const;
};

// A schedule that gives an area's tills another price level (price level
// change) or keypad (keypad change) for a span of the week or of dates.
class ScheduleChangeStruct : public RecordView {
public:
    using RecordView::RecordView;
    TS_U16(number, setNumber, 0)
    TS_U16(changed, setChanged, 2)
    TS_U8(inForce, setInForce, 4)
    TS_I32(startDay, setStartDay, 5)
    TS_I32(endDay, setEndDay, 9)
    TS_I32(startTime, setStartTime, 13)
    TS_I32(endTime, setEndTime, 17)
    TS_U16(areaNumber, setAreaNumber, 21)
    TS_U8(repeat, setRepeat, 23)
    TS_I32(value, setValue, 25)  // price level or keypad number

protected:
    void setScheduleDefaults() const;
};

class PriceLevelChangeStruct : public ScheduleChangeStruct {
public:
    static constexpr size_t Size = 33;
    static constexpr int16_t Code = 11;
    using ScheduleChangeStruct::ScheduleChangeStruct;
    int32_t priceLevel() const { return value(); }
    void setPriceLevel(int32_t l) const { setValue(l); }
    void SetDefaults() const { setScheduleDefaults(); }
    void InitNew(const ListStruct& store) const;
};

class KeypadChangeStruct : public ScheduleChangeStruct {
public:
    static constexpr size_t Size = 41;
    static constexpr int16_t Code = 54;
    using ScheduleChangeStruct::ScheduleChangeStruct;
    int32_t keypad() const { return value(); }
    void setKeypad(int32_t k) const { setValue(k); }
    // Days counted from 1 January 1600.
    TS_I32(startDate, setStartDate, 33)
    TS_I32(endDate, setEndDate, 37)
    void SetDefaults() const;
    void InitNew(const ListStruct& store) const;
};

} // namespace tillstore
