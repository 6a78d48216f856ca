/*
 * Takes a till's sale message, has its block buffered and answers the till, and later hands the
 * buffered sale to the installed store. HandleTillSaleMessage does the first half: it cuts out the
 * block, calls BufferSalePart and builds the answer, at once or through a callback when the buffer
 * holds it back. PostTillSale does the second half through DispatchTillSale and, in file mode,
 * updates the till record after success. The two halves meet in the sales buffer, so an answered
 * sale need not be posted yet.
 */
#include "sales/saleintake.h"

#include <atomic>
#include <exception>
#include "sales/salerecords.h"
#include "sales/sharedsyncs.h"
#include "sales/tempsalesbuffer.h"
#include "tillstore/datedfiles.h"
#include "tillstore/daterecords.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"
#include "tillstore/tilltexts.h"

namespace sales {

namespace {
std::atomic<SaleStores*> installedStores{nullptr};

tillstore::TillStruct tillView(uint8_t* record) {
    return tillstore::TillStruct(platform::ByteView(record, tillstore::TillStruct::Size));
}

bool queueReply(uint16_t tillId, const uint8_t* data, int length, const tillstore::SRMStruct& endpoint,
                int deviceType) {
    // With shared syncs the block's buffer is not synced yet: its answer
    // waits for the round that syncs it.
    if (SharedSaleSyncs* shared = InstalledSharedSaleSyncs())
        if (shared->Hold({tillId, QByteArray(reinterpret_cast<const char*>(data), length), endpoint, deviceType}))
            return true;
    return tillstore::QueueTillMessage(SaleReplyKind, 0, 0, tillId, length, data, &endpoint, SaleReplyPriority,
                                       deviceType);
}

// The sale-number sequence is broken when the new number is neither the
// last one again, nor the next, nor a restart at 1 (65535 + 1 is 65536,
// never a sale number, so a wrap to 0 is a gap).
bool saleMissing(uint16_t last, uint16_t next) {
    // A last number of 0 means there is nothing to compare with. After 41, the numbers 41, 42 and
    // 1 pass, while 43 or 40 count as a gap.
    return last != 0 && next != last && uint32_t(next) != uint32_t(last) + 1 && next != 1;
}
} // namespace

void InstallSaleStores(SaleStores* stores) { installedStores.store(stores); }
SaleStores* InstalledSaleStores() { return installedStores.load(); }

// Recursive, so a thread that already holds the lock can enter posting again without blocking
// itself.
std::recursive_mutex& SaleLock() {
    static std::recursive_mutex lock;
    return lock;
}

bool HandleTillSaleMessage(uint32_t messageTillId, const QByteArray& data, const TillContext& till,
                           const tillstore::SRMStruct& endpoint) {
    const bool sqlMode = tillstore::SqlModeActive();
    // In file mode a till without an area gets no answer at all, just the activity line; true
    // tells the caller that the message is dealt with.
    if (!sqlMode && (!till.areaNumber || *till.areaNumber == 0)) {
        tillstore::PostActivityLine(
            QStringLiteral("Sales not downloaded. %1, %2").arg(QStringLiteral("Location not assigned"), till.tillName),
            platform::OrdinaryMain);
        return true;
    }
    QByteArray block = data.mid(int(saleblock::MessageBlockOffset), int(saleblock::Size));
    // Zero-filled to full size, so the fields read through the view below lie inside the block
    // even when the message was short.
    if (block.size() < int(saleblock::Size)) block.append(QByteArray(int(saleblock::Size) - block.size(), '\0'));
    const SaleBlock view{platform::ByteView(block)};
    const uint16_t tillId = uint16_t(messageTillId);

    // A block whose buffer waits for its stored sale to reach the disk is
    // answered once the buffer took it (LaterAnswer, tempsalesbuffer.h).
    if (view.partNumber() != 0) {
        // Captures copies, because the callback may run after this call has returned. The till
        // record is looked up when the answer goes out, and without one the device type falls back
        // to 1.
        const auto answerPart = [tillId, endpoint] {
            uint8_t* record = nullptr;
            tillstore::FindTillRecord(record, tillId);
            const uint8_t reply[1] = {PartStoredReply};
            return queueReply(tillId, reply, 1, endpoint, record ? tillView(record).deviceType() : 1);
        };
        LaterAnswer later{[answerPart](std::optional<uint32_t>) { answerPart(); }};
        // False has two meanings, told apart by later.held: set, the answer follows through the
        // callback and the message counts as handled; not set, buffering failed and the caller
        // gets false.
        if (!BufferSalePart(messageTillId, block, till, nullptr, &later)) return later.held;
        return answerPart();
    }

    const uint16_t saleNumber = view.saleNumber();
    // Builds the five-byte acknowledgement: the tag in byte 0, the sale number in bytes 1 and 2,
    // the record count in bytes 3 and 4. Like the part answer, it may run later and so holds its
    // values by copy.
    const auto answerSale = [tillId, saleNumber, endpoint](std::optional<uint32_t> counted) {
        uint8_t reply[SaleAckSize] = {};
        const platform::ByteView r(reply, SaleAckSize);
        r.setU8(0, SaleAckReply);
        r.setU16(1, saleNumber);
        uint8_t* record = nullptr;
        tillstore::FindTillRecord(record, tillId);
        if (record) tillView(record).setDSaleCounter(1);
        uint32_t total = counted.value_or(0);
        // Without a count from the buffer step, the sale's blocks are counted in the buffer, so
        // this must run while the sale is still there.
        if (!counted) CountBufferedSaleRecords(total, tillId, saleNumber);
        r.setU16(3, uint16_t(total));  // at most 256 blocks of 31 records: always fits
        queueReply(tillId, reply, SaleAckSize, endpoint, record ? tillView(record).deviceType() : 1);
    };
    // A sale of one block is counted from the block just stored; a longer
    // one from its blocks in the buffer.
    std::optional<uint32_t> counted;
    LaterAnswer later{answerSale};
    if (!BufferSalePart(messageTillId, block, till, &counted, &later)) return later.held;
    // Unlike the part answer, the result of queueing this reply is not passed on: the sale is
    // buffered, and the message counts as handled.
    answerSale(counted);
    return true;
}

bool DispatchTillSale(const SaleToPost& sale, uint16_t& clerk) {
    SaleStores* stores = installedStores.load();
    if (!stores) {
        tillstore::PostActivityLine(
            QStringLiteral("Sale not posted, no sale store: Till ID %1, Sale ID %2")
                .arg(sale.tillId)
                .arg(sale.saleNumber),
            platform::ActivityFlags{.transient = false, .replacePrevious = false, .show = false, .mainList = true});
        return false;
    }
    // The store writes the sale's clerk through this pointer into the caller's variable, which
    // PostTillSale later puts in the till record.
    SaleToStore s{sale, &clerk};
    try {
        return tillstore::SqlModeActive() ? stores->ExportSqlModeSale(s) : stores->StoreFileModeSale(s);
    } catch (const std::exception&) {
        // The store posts its own lines; the sale stays buffered for a retry.
        return false;
    }
}

bool PostTillSale(const SaleToPost& sale) {
    uint16_t clerk = 0;
    bool posted = false;
    uint8_t* record = nullptr;
    const bool sqlMode = tillstore::SqlModeActive();
    {
        // Covers the store's work and the record lookup; the lock is released before the
        // bookkeeping below.
        std::lock_guard lock(SaleLock());
        posted = DispatchTillSale(sale, clerk);
        if (posted && !sqlMode) tillstore::FindTillRecord(record, sale.tillId);
    }
    if (!posted) return false;
    // In SQL mode, or for a till without a record, a posted sale needs no bookkeeping, and the
    // sequence is not checked.
    if (sqlMode || !record) return true;

    const tillstore::TillStruct t = tillView(record);
    const platform::ByteView v = t.bytes();
    tillstore::DateRecord today;
    tillstore::TimeRecord now;
    tillstore::GetCurrentDateRecord(today);
    tillstore::GetCurrentTimeRecord(now);
    const uint16_t last = t.lastSaleId();
    // Must come before the setters below, which overwrite the last number, date and time that the
    // report quotes. A gap is reported but does not undo the post.
    if (saleMissing(last, sale.saleNumber)) {
        const tillstore::DateRecord lastDate = tillstore::DateRecord::read(v.data() + t.LastSaleDateOffset);
        const tillstore::TimeRecord lastTime = tillstore::TimeRecord::read(v.data() + t.LastSaleTimeOffset);
        const uint16_t tillId = sale.tillId, next = sale.saleNumber;
        tillstore::LogSaleSequenceError(0, &tillId, &last, &next, &lastDate, &today, &lastTime, &now);
        tillstore::PostActivityLine(QStringLiteral("Sale missing, %1, %2 - %3")
                                        .arg(sale.till ? sale.till->tillName : QString())
                                        .arg(last)
                                        .arg(next),
                                    platform::OrdinaryMain);
    }
    // Stored after a gap too, so the gap is reported once: after 41 and 43, sale 44 is in sequence
    // again.
    t.setLastSaleId(sale.saleNumber);
    t.setLastClerkId(clerk);
    today.write(v.data() + t.LastSaleDateOffset);
    now.write(v.data() + t.LastSaleTimeOffset);
    return true;
}

} // namespace sales
