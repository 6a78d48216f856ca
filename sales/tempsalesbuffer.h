#pragma once
// A till's temporary sales buffer "<till>.sls" in the program folder: the
// till's last received sale, block by block, and the ".cps" copies of sales
// that never completed.
//
// File layout (little-endian): BlockCount u32 at 0 (valid slots),
// SaleComplete u8 at 4 (1 once the block numbered 0 arrived), then 255-byte
// slots (BufferedSaleBlock, salerecords.h) from offset 5. The file is never
// shortened: slots past BlockCount are left-overs, zeroed once the sale that
// filled them has left the buffer (so its bytes, card numbers among them,
// stay only where it was stored). A ".cps" copy has the same layout with
// exactly BlockCount slots.
//
// Main thread only. A till's buffer stays open with its exclusive lock from
// call to call (nothing else opens it), so a call reads what the buffer
// holds once and hands the stored sale's slots on as read; no bytes are
// kept in memory between calls. A write is ordered so that a crash
// part-way leaves either the old buffer or an empty one, never a header that
// counts a slot not yet written, and the file is synced before the caller
// answers the till (here, or by the shared syncs of sharedsyncs.h, which
// then hold the answer until the sync is done).

#include <cstdint>
#include <functional>
#include <optional>
#include <QByteArray>
#include <QString>

class QDateTime;

namespace sales {

struct TillContext;

namespace salesbuffer {
constexpr size_t BlockCountOffset = 0;   // u32
constexpr size_t SaleCompleteOffset = 4; // u8
constexpr size_t HeaderSize = 5;
constexpr size_t FirstSlotOffset = HeaderSize;
} // namespace salesbuffer

// "12.sls"
QString TempSalesBufferName(uint16_t tillId);
// "12_4711.cps"
QString IncompleteSaleCopyName(uint16_t tillId, uint16_t saleNumber);

// "12_4711_20240301-140509.lost": the dated copy of an abandoned sale,
// header and slots as the buffer held them.
QString LostSaleCopyName(uint16_t tillId, uint16_t saleNumber, const QDateTime& when);
// "12_4711_20240301-140509.refused": the dated copy of a complete sale the
// store refused for good (a value that does not fit its field), header and
// slots as the buffer held them. The sale leaves the buffer with a journal
// line naming the copy, so the till's later sales are taken; a copy that
// cannot be written keeps the sale in the buffer.
QString RefusedSaleCopyName(uint16_t tillId, uint16_t saleNumber, const QDateTime& when);

// Stores one sale block (253 bytes) of the till into its buffer, posting a
// complete stored sale first when a new sale starts. False when the buffer
// cannot be opened, read or written, when a block is missing before this
// one, when the stored sale could not be posted (but was not refused for
// good, see RefusedSaleCopyName), or when a first block
// numbered above 1 arrives in an empty buffer (it is kept, but counts for
// nothing until block 1 arrives). The till gets no reply then and sends the
// block again.
// When the buffer then holds this block alone, `records` (if given) gets
// the sale's record count as CountBufferedSaleRecords would read it back.
//
// A caller that answers later gives `later`: when the stored sale's posting
// is held until it is on disk, the call answers false with later->held set,
// writes nothing yet, and once the posting's work is done writes the block
// and calls later->answer on the main thread with the record count as
// `records` would have had it (not at all when the block is not written).
// Until then the till's blocks are refused (answered false, held not set),
// and its buffer is neither cleared nor counted.
struct LaterAnswer {
    std::function<void(std::optional<uint32_t> records)> answer;
    bool held = false;
};
bool BufferSalePart(uint32_t messageTillId, const QByteArray& block, const TillContext& till,
                    std::optional<uint32_t>* records = nullptr, LaterAnswer* later = nullptr);

// Adds the record counts of the buffered blocks of that sale (from slot 0,
// while the sale number matches) to total. A buffer that cannot be read
// leaves total as it is.
void CountBufferedSaleRecords(uint32_t& total, uint16_t tillId, uint16_t saleNumber);

// The till holds no further sale: a complete stored sale is posted, an
// incomplete one kept in its dated lost-sale copy with a "FW_LostSale"
// journal line, and the buffer emptied (left as it is when the copy cannot
// be written). True when the buffer is empty afterwards or there was none (or
// another opener holds it); a failed posting leaves the buffer unchanged,
// journals "FW_Sale" and answers false, as does a buffer too short for the
// slot its header counts. In SQL mode a posting the store holds until the
// back office answers (SaleToPost::whenDone) answers false too: the buffer
// is emptied once the sale is posted ("FW_Sale" when it was not), takes
// nothing until then, and is found empty by the next call.
bool ClearTillSaleBuffer(uint16_t tillId, const TillContext& till);

} // namespace sales
