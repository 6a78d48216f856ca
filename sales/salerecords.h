#pragma once
// The till sale record format: the 253-byte sale block a sale message
// carries, the 255-byte slot in which a till's sale buffer keeps a block, and
// the 8-byte sale record with its kinds, media numbers, event codes and
// levy codes. The buffer writer, the sale walk, the daily-file writer and
// every reader of the records use these offsets and nothing else.
//
// Views over caller-owned bytes (platform::ByteView): no copies, no
// ownership, any thread. An offset outside the view throws (bytes.h).

#include <cstdint>
#include <QByteArray>
#include "platform/bytes.h"
#include "tillstore/daterecords.h"

namespace sales {

// ---- the 8-byte sale record
namespace salerecord {
constexpr size_t CodeOffset = 0;    // u16: a kind code, or the PLU of an item
constexpr size_t ValueOffset = 2;   // u16, by kind
constexpr size_t AmountOffset = 4;  // i32, by kind; money in cents
constexpr size_t Size = 8;

// Kind codes (read as signed 16-bit: -17 .. -1).
constexpr uint16_t Loyalty = 65519;
constexpr uint16_t Media = 65520;
constexpr uint16_t Event = 65521;
constexpr uint16_t Unused14 = 65522;
constexpr uint16_t Table = 65523;        // in till messages and the sale buffer
constexpr uint16_t SaleHeader = 65523;   // the same code in daily sales files
constexpr uint16_t PriceLevel = 65524;
constexpr uint16_t TimeStamp = 65525;
constexpr uint16_t ClerkMember = 65526;
constexpr uint16_t StoredTable = 65527;
constexpr uint16_t ButtonLevy = 65528;
constexpr uint16_t TextItem = 65529;
constexpr uint16_t LoyaltyEntry = 65530;  // daily sales files only
constexpr uint16_t MemberPoints = 65534;  // store-made, after the sale's records
constexpr uint16_t FirstKind = 65519;     // codes below are PLU numbers

// Loyalty record values.
constexpr uint16_t LoyaltyPointsAwarded = 65535;
constexpr uint16_t LoyaltyBalance = 65534;

// Bytes of a text item's text that the walk takes (two records).
constexpr int TextItemBytes = 16;
} // namespace salerecord

enum class RecordKind {
    Item, Loyalty, Media, Event, Table, PriceLevel, TimeStamp, ClerkMember, StoredTable, ButtonLevy, TextItem,
    LoyaltyEntry, Nothing,
};
// The kind of a record in a till message or the sale buffer (65523 is a
// table record there; in a daily file it opens a stored sale).
RecordKind KindOfCode(uint16_t code);

// ---- media numbers (a media record's Value)
namespace media {
constexpr uint16_t Discount = 0;
constexpr uint16_t DiscountStored = 9995;     // media 0 in the local sale tables
constexpr uint16_t SaleChangeStored = 9996;   // the end-of-sale change row
constexpr uint16_t NotCounted = 100;
constexpr uint16_t ForeignFirst = 50000, ForeignLast = 50256;
constexpr uint16_t CountedTaxFirst = 65488, CountedTaxLast = 65495;
constexpr uint16_t ShownTaxFirst = 65496, ShownTaxLast = 65503;
constexpr uint16_t MemberCredit = 65525;
constexpr uint16_t MemberDebit = 65526;
constexpr uint16_t MemberRedeem = 65529;
constexpr uint16_t MemberPointsBalance = 65530;
constexpr uint16_t Rounding = 65533;
constexpr uint16_t AccountBalance = 65534;
constexpr uint16_t Account = 65535;
} // namespace media

// ---- event codes (an event record's Value)
namespace event {
constexpr uint16_t JournalMode = 47659;
constexpr uint16_t ReservedFirst = 64769, ReservedLast = 65023;
constexpr uint16_t ClockInJobFirst = 65025, ClockInJobLast = 65279;
constexpr uint16_t JobCodeBase = 65024;
constexpr uint16_t ClockOut = 65486;
constexpr uint16_t ClockOutTips = 65487;
constexpr uint16_t TimeAttendanceFirst = 65488, TimeAttendanceLast = 65492;
constexpr uint16_t ConsolidatedFirst = 65493, ConsolidatedLast = 65516;
constexpr uint16_t ClockKind2 = 65517, ClockKind1 = 65518, ClockKind0 = 65519;
constexpr uint16_t ClockIn = 65529;
constexpr uint16_t ClockOutPlain = 65530;
constexpr uint16_t LogOff = 65531;
constexpr uint16_t LogOn = 65532;
// An event's Amount is a clerk number taken modulo this where it is one.
constexpr int32_t ClerkModulus = 60001;
} // namespace event

// ---- the record after a button levy record: its Value
namespace levy {
constexpr uint16_t Cancelled = 65519;
constexpr uint16_t Unverified = 65518;
constexpr uint16_t ChargeFirst = 65504, ChargeLast = 65510;  // levy = code + 32
constexpr uint16_t UpdateFirst = 65511, UpdateLast = 65515;  // levy = code + 25
} // namespace levy

// Sale type codes in the Value of the last record of a sale's last block.
namespace saletype {
constexpr uint16_t First = 65025;
} // namespace saletype

class SaleRecord {
public:
    explicit SaleRecord(platform::ByteView v) : v_(v) {}
    uint16_t code() const { return v_.u16(salerecord::CodeOffset); }
    uint16_t value() const { return v_.u16(salerecord::ValueOffset); }
    int32_t amount() const { return v_.i32(salerecord::AmountOffset); }
    void setCode(uint16_t c) const { v_.setU16(salerecord::CodeOffset, c); }
    void setValue(uint16_t c) const { v_.setU16(salerecord::ValueOffset, c); }
    void setAmount(int32_t a) const { v_.setI32(salerecord::AmountOffset, a); }
    RecordKind kind() const { return KindOfCode(code()); }
    platform::ByteView bytes() const { return v_; }

    // A time stamp record's time and date, clamped as the tills need; any
    // other record gives the current date and time.
    void timeStamp(tillstore::TimeRecord& time, tillstore::DateRecord& date) const;
    static void encodeTimeStamp(platform::ByteView record, const tillstore::TimeRecord& time,
                                const tillstore::DateRecord& date);

private:
    platform::ByteView v_;
};

// ---- the 253-byte sale block
namespace saleblock {
constexpr size_t SaleNumberOffset = 0;   // u16
constexpr size_t RecordCountOffset = 2;  // u8; bits 0-4 are walked
constexpr size_t AreaNumberOffset = 3;   // u8, 0 = the till's own area
constexpr size_t PartNumberOffset = 4;   // u8, 0 = last or only block
constexpr size_t RecordsOffset = 5;
constexpr int MaxRecords = 31;
constexpr uint8_t RecordCountMask = 0x1F;
constexpr size_t Size = RecordsOffset + salerecord::Size * MaxRecords;  // 253
// A sale message: the type byte, then the block.
constexpr uint8_t MessageType = 0x53;
constexpr size_t MessageBlockOffset = 1;
} // namespace saleblock

class SaleBlock {
public:
    explicit SaleBlock(platform::ByteView v) : v_(v.sub(0, saleblock::Size)) {}
    uint16_t saleNumber() const { return v_.u16(saleblock::SaleNumberOffset); }
    uint8_t recordCountByte() const { return v_.u8(saleblock::RecordCountOffset); }
    // The records the readers walk (bits 0 to 4 of the count byte).
    int recordCount() const { return recordCountByte() & saleblock::RecordCountMask; }
    uint8_t areaNumber() const { return v_.u8(saleblock::AreaNumberOffset); }
    uint8_t partNumber() const { return v_.u8(saleblock::PartNumberOffset); }
    void setSaleNumber(uint16_t n) const { v_.setU16(saleblock::SaleNumberOffset, n); }
    void setRecordCount(uint8_t n) const { v_.setU8(saleblock::RecordCountOffset, n); }
    void setAreaNumber(uint8_t n) const { v_.setU8(saleblock::AreaNumberOffset, n); }
    void setPartNumber(uint8_t n) const { v_.setU8(saleblock::PartNumberOffset, n); }
    SaleRecord record(int i) const {
        return SaleRecord(v_.sub(saleblock::RecordsOffset + salerecord::Size * size_t(i), salerecord::Size));
    }
    platform::ByteView bytes() const { return v_; }

private:
    platform::ByteView v_;
};

// ---- the 255-byte buffered block: the till ID, then the sale block
namespace bufferedblock {
constexpr size_t TillIdOffset = 0;  // u16
constexpr size_t BlockOffset = 2;
constexpr size_t Size = BlockOffset + saleblock::Size;  // 255
} // namespace bufferedblock

class BufferedSaleBlock {
public:
    explicit BufferedSaleBlock(platform::ByteView v) : v_(v.sub(0, bufferedblock::Size)) {}
    uint16_t tillId() const { return v_.u16(bufferedblock::TillIdOffset); }
    void setTillId(uint16_t id) const { v_.setU16(bufferedblock::TillIdOffset, id); }
    SaleBlock block() const { return SaleBlock(v_.sub(bufferedblock::BlockOffset, saleblock::Size)); }
    platform::ByteView bytes() const { return v_; }

private:
    platform::ByteView v_;
};

// A buffered block made from a till ID and a block of 253 bytes (shorter
// input is zero-filled, longer is cut at the block's end).
QByteArray MakeBufferedSaleBlock(uint16_t tillId, const QByteArray& block);

} // namespace sales
