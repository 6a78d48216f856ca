#pragma once
// Sale intake: the road of a till's sale message into the stores.
//
// HandleTillSaleMessage takes one sale message (type byte 0x53 and a sale
// block), keeps the block in the till's temporary sales buffer and answers
// the till: 'Q' for a block before the last, 'A' with the sale number and
// the sale's record count once the last block is in the buffer (synced to
// disk first: at once, or with the blocks of other tills in a shared sync
// that holds the answers until it is done, see sharedsyncs.h). A buffered sale is posted through PostTillSale when the
// till's next sale starts or when the buffer is flushed; PostTillSale holds
// SaleLock() around DispatchTillSale, which hands the sale to the store of
// the mode in force, then keeps the till record's last-sale bookkeeping and
// checks the sale-number sequence (file mode).
//
// The stores live above this layer (the file-mode sale store and the
// back-office export); they install themselves with InstallSaleStores. With
// none installed a sale is never posted: it stays in the buffer and the
// journal says why.
//
// Main thread only. The stores are called with the buffer file open and
// positioned at the sale's first slot; they must not close it.

#include <cstdint>
#include <functional>
#include <mutex>
#include <QByteArray>
#include <QString>
#include "tillstore/srmstruct.h"

namespace sales {

// The till's name and area as the message processor looked them up; handed
// unchanged to the stores. areaNumber may be changed by a store (the sale's
// own area).
struct TillContext {
    QString tillName;
    uint16_t* areaNumber = nullptr;
    QString areaName;
};

struct SaleToPost {
    uint16_t tillId = 0;
    uint16_t saleNumber = 0;
    uint32_t blockCount = 0;
    int bufferHandle = -1;       // open buffer, at the first slot
    // The sale's slots as the buffer read them already (blockCount of them,
    // end to end), or null; a store may take them from here instead of
    // reading them from the handle, which is at the first slot either way.
    const QByteArray* readSlots = nullptr;
    QString* nameBuffer = nullptr;  // the store names the daily file here
    const TillContext* till = nullptr;
    // Set by a store that refuses the sale for good (a value no field of it
    // can hold): offered again, it would be refused again.
    bool* refused = nullptr;
    // A caller that can take the outcome later gives both: the store may then
    // answer true before the sale is on disk, setting *held, and calls
    // whenDone on the main thread once the sale is on disk and its work done
    // (ok false: the work failed, and the sale stays where it is). The buffer
    // must not move on before that. A run that ends first calls it with false.
    std::function<void(bool ok)> whenDone;
    bool* held = nullptr;
};

// What a store gets: the sale and where to put the sale's clerk.
struct SaleToStore {
    SaleToPost sale;
    uint16_t* clerk = nullptr;
};

class SaleStores {
public:
    virtual ~SaleStores() = default;
    // File mode: walk the sale and write it to the daily files and local
    // tables; true once it is committed.
    virtual bool StoreFileModeSale(const SaleToStore& sale) = 0;
    // SQL mode: submit the sale to the back office.
    virtual bool ExportSqlModeSale(const SaleToStore& sale) = 0;
};
// The installed object outlives every call of this layer; null removes it.
void InstallSaleStores(SaleStores* stores);
SaleStores* InstalledSaleStores();

// Serialises sale posting.
std::recursive_mutex& SaleLock();

// Reply kind tag, tags and priority of the answers to the till.
constexpr int SaleReplyKind = 18;
constexpr int SaleReplyPriority = 1;
constexpr uint8_t PartStoredReply = 0x51;  // 'Q'
constexpr uint8_t SaleAckReply = 0x41;     // 'A'
constexpr int SaleAckSize = 5;

// data: the message bytes (type byte, then the 253-byte block; shorter
// messages are zero-filled). True when handled (stored and answered, or
// refused for a till without an area in file mode); false when buffering
// or the part reply failed.
bool HandleTillSaleMessage(uint32_t messageTillId, const QByteArray& data, const TillContext& till,
                           const tillstore::SRMStruct& endpoint);

// True when the store took the sale.
bool PostTillSale(const SaleToPost& sale);
bool DispatchTillSale(const SaleToPost& sale, uint16_t& clerk);

} // namespace sales
