#pragma once
// The global settings block: 4152 bytes held in one process-wide copy and
// stored whole in the settings file. Fields are read and written at their
// offsets through the accessors; bytes no accessor names are kept as read.
// The block belongs to the main thread; other threads only read it.

#include <array>
#include <cstdint>
#include "platform/bytes.h"
#include <functional>
#include <optional>
#include <QString>
#include "tillstore/devicerecords.h"

namespace tillstore {

class SystemSettingsStruct {
public:
    static constexpr size_t Size = 4152;

    // Field offsets.
    static constexpr size_t DayFirstDatesOffset = 497;  // 1 = DD-MM-YY, 0 = MM-DD-YY

    SystemSettingsStruct() { bytes_.fill(0); }

    platform::ByteView view() { return platform::ByteView(bytes_.data(), Size); }
    const uint8_t* data() const { return bytes_.data(); }
    uint8_t* data() { return bytes_.data(); }

    // Date order of texts the server writes (record file headers, dated
    // names): day first when non-zero.
    bool DayFirstDates() const { return bytes_[DayFirstDatesOffset] != 0; }
    void SetDayFirstDates(bool on) { bytes_[DayFirstDatesOffset] = on ? 1 : 0; }


    // ---- every named field (offsets of the settings file)
#define SS_FIELD(type, g, s, off, rd, wr) \
    type g() const { return type(cv().rd(off)); } \
    void s(type x) { cv().wr(off, x); }
#define SS_TEXT(g, s, off, width) \
    QString g() const { return cv().text(off, width); } \
    void s(const QString& x) { cv().setTextZ(off, width, x); }
    SS_FIELD(float, reservedFloat, setReservedFloat, 0, f32, setF32)
    SS_FIELD(uint8_t, tillSideMemberPoints, setTillSideMemberPoints, 4, u8, setU8)
    SS_FIELD(uint8_t, accountInterfaceOff, setAccountInterfaceOff, 5, u8, setU8)
    SS_FIELD(uint8_t, roomInterfacePort, setRoomInterfacePort, 6, u8, setU8)
    SS_FIELD(uint8_t, drinkDefault, setDrinkDefault, 25, u8, setU8)
    SS_FIELD(uint8_t, drinkingAgeLimit, setDrinkingAgeLimit, 26, u8, setU8)
    SS_FIELD(uint8_t, refuseUnknownClockOnOff, setRefuseUnknownClockOnOff, 27, u8, setU8)
    // 0 1200, 1 2400, 2 4800, 4 19200, 7 115200, any other 9600.
    SS_FIELD(uint8_t, roomInterfaceBaudIndex, setRoomInterfaceBaudIndex, 28, u8, setU8)
    int32_t roomInterfaceBaudRate() const {
        switch (roomInterfaceBaudIndex()) {
        case 0: return 1200;
        case 1: return 2400;
        case 2: return 4800;
        case 4: return 19200;
        case 7: return 115200;
        default: return 9600;
        }
    }
    SS_FIELD(uint8_t, memberLink1SendAdjustments, setMemberLink1SendAdjustments, 50, u8, setU8)
    SS_FIELD(uint8_t, loyaltyDialogChoice, setLoyaltyDialogChoice, 51, u8, setU8)
    SS_FIELD(uint8_t, memberLink0SendAdjustments, setMemberLink0SendAdjustments, 73, u8, setU8)
    SS_FIELD(uint8_t, priceLevelRecording, setPriceLevelRecording, 74, u8, setU8)
    SS_FIELD(uint8_t, dollarEntryMode, setDollarEntryMode, 97, u8, setU8)
    SS_FIELD(uint8_t, roundingMode, setRoundingMode, 98, u8, setU8)  // 0 none, 1 up/down, 2 down
    SS_FIELD(uint16_t, roundingAmount, setRoundingAmount, 100, u16, setU16)  // cents
    SS_TEXT(noneText, setNoneText, 228, 21)
    SS_FIELD(uint16_t, updatePassCursor, setUpdatePassCursor, 250, u16, setU16)
    // Bit 1 keypads, 2 PLUs and categories, 3 members, 4 other till data;
    // 255 all, 0 till updates off.
    SS_FIELD(uint16_t, updateOptions, setUpdateOptions, 252, u16, setU16)
    // Group g (1 to 4): minutes after midnight, -1 any time.
    int16_t updateTime(int g) const { return cv().i16(256 + 2 * size_t(g - 1)); }
    void setUpdateTime(int g, int16_t minutes) { cv().setI16(256 + 2 * size_t(g - 1), minutes); }
    SS_FIELD(uint8_t, detailedReceipts, setDetailedReceipts, 270, u8, setU8)
    SS_FIELD(uint16_t, siteNumber, setSiteNumber, 312, u16, setU16)
    // 497: DayFirstDates above.
    SS_FIELD(uint8_t, yearFirstFileNames, setYearFirstFileNames, 500, u8, setU8)
    SS_FIELD(uint8_t, groupAutoSort, setGroupAutoSort, 628, u8, setU8)  // 0 off, 1 on, 3 not on the master
    SS_FIELD(uint8_t, groupAutoInsert, setGroupAutoInsert, 629, u8, setU8)
    SS_FIELD(uint8_t, salesIntake, setSalesIntake, 630, u8, setU8)
    SS_FIELD(uint16_t, tableCoversPLU, setTableCoversPLU, 680, u16, setU16)
    SS_FIELD(uint8_t, tableIndexing, setTableIndexing, 682, u8, setU8)
    SS_FIELD(uint8_t, locationHoldRecall, setLocationHoldRecall, 683, u8, setU8)
    // Port slots 1 to 12.
    CommPortStruct portSlot(int n) { return CommPortStruct(cv().sub(PortSlots + CommPortStruct::Size * size_t(n - 1), CommPortStruct::Size)); }
    SS_TEXT(languageName, setLanguageName, 1758, 21)
    SS_FIELD(uint8_t, openDrawerOnSplitPayment, setOpenDrawerOnSplitPayment, 1863, u8, setU8)
    // Edition settings: installation settings the program only reads.
    SS_FIELD(uint32_t, editionFlags, setEditionFlags, 1864, u32, setU32)
    // Bit 10 of the edition flags: the banquet bridge gets the connection count.
    uint16_t banquetBridgeCount() const { return (editionFlags() & (1u << 10)) ? banquetConnections() : 0; }
    SS_FIELD(uint8_t, clerkLogonAtServer, setClerkLogonAtServer, 1872, u8, setU8)
    SS_FIELD(uint8_t, ethernetTills, setEthernetTills, 1873, u8, setU8)
    SS_FIELD(uint8_t, sqlMode, setSqlMode, 1874, u8, setU8)
    SS_FIELD(uint8_t, pagerActions, setPagerActions, 1875, u8, setU8)
    SS_FIELD(uint8_t, stockFeatures, setStockFeatures, 1879, u8, setU8)
    SS_FIELD(uint8_t, timeAndAttendance, setTimeAndAttendance, 1880, u8, setU8)
    SS_FIELD(uint8_t, corporateLink, setCorporateLink, 1881, u8, setU8)
    // 0 file mode, 1 SQL mode, 2 SQL mode with the corporate link.
    int applicationType() const { return sqlMode() + corporateLink(); }
    SS_FIELD(uint16_t, banquetConnections, setBanquetConnections, 1938, u16, setU16)
    SS_FIELD(uint8_t, ftpExchange, setFtpExchange, 1940, u8, setU8)
    SS_FIELD(uint16_t, ftpSiteNumber, setFtpSiteNumber, 1942, u16, setU16)
    ModemStruct modem() { return ModemStruct(cv().sub(ModemOffset, ModemStruct::Size)); }
    SS_FIELD(uint16_t, pointsRedemptionDivisor, setPointsRedemptionDivisor, 2084, u16, setU16)
    // Security level n (1 to 10).
    QString securityLevelName(int n) const { return cv().text(2086 + 21 * size_t(n - 1), 21); }
    void setSecurityLevelName(int n, const QString& s) { cv().setTextZ(2086 + 21 * size_t(n - 1), 21, s); }
    SS_FIELD(uint8_t, sentWithSystemSettings, setSentWithSystemSettings, 2296, u8, setU8)
    SS_FIELD(uint8_t, memberLink1On, setMemberLink1On, 2299, u8, setU8)
    SS_FIELD(int32_t, cardApprovalDelay, setCardApprovalDelay, 2300, i32, setI32)
    SS_TEXT(cardRequestFile, setCardRequestFile, 2304, 260)
    SS_FIELD(int32_t, cardTypeChoice, setCardTypeChoice, 2564, i32, setI32)
    SS_FIELD(int32_t, cardAuthorisationChoice, setCardAuthorisationChoice, 2568, i32, setI32)
    SS_FIELD(int32_t, cardExpiryChoice, setCardExpiryChoice, 2572, i32, setI32)
    SS_TEXT(cardBatchPath, setCardBatchPath, 2576, 260)
    SS_FIELD(int32_t, ethernetPortSlot, setEthernetPortSlot, 2940, i32, setI32)
    SS_TEXT(cardItemText, setCardItemText, 2944, 44)
    SS_FIELD(int32_t, cardItemCode, setCardItemCode, 2988, i32, setI32)
    SS_TEXT(cardNumberMask, setCardNumberMask, 2992, 41)
    // The field would run to 3299; it stops short of the reserved long at 3296.
    SS_TEXT(memberLink1Path, setMemberLink1Path, 3033, 263)
    SS_FIELD(uint8_t, cardSoftwareChoice, setCardSoftwareChoice, 3300, u8, setU8)
    SS_FIELD(int32_t, cardMerchantNumber, setCardMerchantNumber, 3304, i32, setI32)
    SS_TEXT(cardPaymentFile, setCardPaymentFile, 3308, 260)
    SS_FIELD(int32_t, tillTestMessageSize, setTillTestMessageSize, 3568, i32, setI32)
    SS_FIELD(int32_t, tillTestSizeIncrement, setTillTestSizeIncrement, 3572, i32, setI32)
    SS_FIELD(uint16_t, linkVersion, setLinkVersion, 3576, u16, setU16)
    SS_FIELD(uint16_t, forceKeypadUpdates, setForceKeypadUpdates, 3578, u16, setU16)
    // Access level n (1 to 8).
    QString accessLevelName(int n) const { return cv().text(3580 + 33 * size_t(n - 1), 33); }
    void setAccessLevelName(int n, const QString& s) { cv().setTextZ(3580 + 33 * size_t(n - 1), 33, s); }
    SS_FIELD(uint8_t, memberData, setMemberData, 3848, u8, setU8)  // 1 from the host, 0 at the tills
    SS_TEXT(memberLink0Path, setMemberLink0Path, 3849, 260)
    SS_FIELD(uint8_t, memberLink0On, setMemberLink0On, 4109, u8, setU8)
    SS_FIELD(int32_t, cardTipsChoice, setCardTipsChoice, 4112, i32, setI32)
    SS_FIELD(double, pluPromoMinimum, setPluPromoMinimum, 4120, f64, setF64)
    // The same double read as the charge per whole minute a member stays
    // signed on at a till (ports 5 and 9, the member balance line).
    SS_FIELD(double, timeChargeRate, setTimeChargeRate, 4120, f64, setF64)
    SS_FIELD(uint8_t, toolbarCaptionsBelow, setToolbarCaptionsBelow, 4128, u8, setU8)
    SS_FIELD(uint16_t, euroFont, setEuroFont, 4130, u16, setU16)
    SS_FIELD(uint8_t, saleTimeSeconds, setSaleTimeSeconds, 4132, u8, setU8)
    SS_FIELD(uint16_t, exclusiveUpdateSelection, setExclusiveUpdateSelection, 4134, u16, setU16)
    SS_FIELD(uint8_t, timeFormat24, setTimeFormat24, 4136, u8, setU8)
    SS_FIELD(int32_t, maximumTender, setMaximumTender, 4140, i32, setI32)
    SS_FIELD(int32_t, roomInterfaceAmountLimit, setRoomInterfaceAmountLimit, 4144, i32, setI32)
    SS_FIELD(uint16_t, maximumTableNumber, setMaximumTableNumber, 4148, u16, setU16)
    SS_FIELD(uint16_t, seatPLU, setSeatPLU, 4150, u16, setU16)
#undef SS_FIELD
#undef SS_TEXT

    static constexpr size_t PortSlots = 692;
    static constexpr int PortSlotCount = 12;
    static constexpr size_t ModemOffset = 1956;

    // Price level names: level 0 ("Zero"), 1 to 10, 11 ("Open"). The offset
    // of a level's 21-byte field; none for any other level.
    static std::optional<size_t> PriceLevelNameOffset(int level);
    // Pointer to the level's name field; null for a level without one.
    uint8_t* PriceLevelName(int level);
    QString priceLevelName(int level) const;
    // Below 0: every level's default name; 0 to 11: that level's default
    // name; the names also go to the price level sink when one is installed.
    void SetPriceLevelName(int level);

    // The defaults of every field (reserved fields with a default included).
    void SetDefaults();

private:
    platform::ByteView cv() const { return platform::ByteView(const_cast<uint8_t*>(bytes_.data()), Size); }
    std::array<uint8_t, Size> bytes_;
};

// The process-wide block.
SystemSettingsStruct& SystemSettings();

// Where price level names are kept besides the block: the analysis edition
// installs the local price level table's writer here (level, name, alias;
// alias -1 leaves the stored alias as it is). Level 0 is handed on too.
using PriceLevelNameSink = std::function<void(int level, const QString& name, int alias)>;
void setPriceLevelNameSink(PriceLevelNameSink sink);

// The settings file: base name + ".sys", in the program folder or, with
// the settings in the system folder, there.
QString SystemSettingsPath();
// Reads an open settings file into the block: up to 4152 bytes from 0; an
// empty file gives the defaults; a short file of an older layout is upgraded
// (bytes beyond what was read keep their defaults). Answers the count read.
int ReadSystemSettings(SystemSettingsStruct& block, int handle);
// Start-up: defaults, then the file; a missing file is created holding the
// defaults. A file that cannot be opened or read leaves the defaults in
// force and is never saved over. A file holding values no block has (a mode,
// link or date-order byte other than 0 or 1) is copied aside and the
// defaults are used; a shorter (older) or longer file is copied aside and
// read up to the block. Each of these is journalled with the copy's name.
void LoadSystemSettings(SystemSettingsStruct& block);
// How many bytes of the block the last LoadSystemSettings took from the
// file: 4152 for a whole block, less for an older, shorter one, 0 when the
// block holds the defaults (no file, an empty one, or one given up).
size_t SettingsBytesLoaded();
// Replaces the settings file with the whole block; false while the file is
// one start-up could not read.
bool SaveSystemSettings(const SystemSettingsStruct& block);
// SQL mode: the card settings come from back-office system options (172,
// 146, 147, 148, 118, 119) and the "System Settings" values "CC_CreditFile"
// and "CC_CreditBatch". An option the look-up does not answer reads as its
// default: 172 as 30, the card mask (118) as empty, the others as 0.
void ApplyBackOfficeCardSettings(SystemSettingsStruct& block,
                                 const std::function<std::optional<QString>(int option)>& option);


} // namespace tillstore
