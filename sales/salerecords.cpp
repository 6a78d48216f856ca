/*
 * Classifies sale records, converts their time stamps and builds buffered blocks. Reading goes
 * through KindOfCode and timeStamp, writing through encodeTimeStamp and MakeBufferedSaleBlock.
 * Nothing is kept between calls; results land in the caller's variables or bytes, or in a new
 * array.
 */
#include "sales/salerecords.h"

namespace sales {

RecordKind KindOfCode(uint16_t code) {
    using namespace salerecord;
    // Codes 65522 and 65534 pass this test and reach the default, so they are not taken for PLU
    // numbers.
    if (code < FirstKind) return RecordKind::Item;
    switch (code) {
    case Loyalty: return RecordKind::Loyalty;
    case Media: return RecordKind::Media;
    case Event: return RecordKind::Event;
    case Table: return RecordKind::Table;
    case PriceLevel: return RecordKind::PriceLevel;
    case TimeStamp: return RecordKind::TimeStamp;
    case ClerkMember: return RecordKind::ClerkMember;
    case StoredTable: return RecordKind::StoredTable;
    case ButtonLevy: return RecordKind::ButtonLevy;
    case TextItem: return RecordKind::TextItem;
    case LoyaltyEntry: return RecordKind::LoyaltyEntry;
    default: return RecordKind::Nothing;
    }
}

void SaleRecord::timeStamp(tillstore::TimeRecord& time, tillstore::DateRecord& date) const {
    // Both halves of the record go to the decoder, the code included.
    tillstore::DecodeTillDateTime(time, date, v_.u32(0), v_.u32(4));
}

void SaleRecord::encodeTimeStamp(platform::ByteView record, const tillstore::TimeRecord& time,
                                 const tillstore::DateRecord& date) {
    record.setU16(salerecord::CodeOffset, salerecord::TimeStamp);
    record.setU8(2, uint8_t(time.second));
    record.setU8(3, uint8_t(time.minute));
    record.setU8(4, uint8_t(time.hour));
    record.setU8(5, uint8_t(date.day));
    record.setU8(6, uint8_t(date.month));
    // The year fits one byte: 1999 gives 99, 2024 gives 24, and 2090, past the folded range, gives
    // 190.
    record.setU8(7, uint8_t(date.year - 1900 - (date.year >= 2000 && date.year < 2090 ? 100 : 0)));
}

QByteArray MakeBufferedSaleBlock(uint16_t tillId, const QByteArray& block) {
    QByteArray out(int(bufferedblock::Size), '\0');
    platform::ByteView v(out);
    v.setU16(bufferedblock::TillIdOffset, tillId);
    v.copyIn(bufferedblock::BlockOffset, block.constData(), size_t(std::min<qsizetype>(block.size(), saleblock::Size)));
    return out;
}

} // namespace sales
