#pragma once
// The file-mode walk over one complete buffered sale (ScanSaleInfo): the
// receipt lines, the sale's totals, clerk, member, account, table and price
// levels, the statements of the local sale tables with their values bound,
// the stock updates of the items, and the till events inside the sale.
//
// The walk reads the sale's blocks from the buffer into memory and mends only
// that copy (time stamp moved to the front, table records stored as
// 65527, clerk amounts of refused clock events cleared, log-on key
// indexes); the buffer on disk is never changed, so a sale posted again
// after a failed store is walked from the same bytes. The store writes the
// daily files from `blocks`.
//
// Everything the walk would do outside the sale (answers and prompts to the
// till, report requests, till exceptions, the kitchen monitor, removal of
// acknowledged button updates) is queued in `afterCommit`; the store runs it
// once the sale is committed and drops it when storing fails. The records
// of the day's clerk files are handed to the store as `fileAppends`, which
// it writes with the sale's own files, exactly once. Two things run during
// the walk because the stored records depend on their answer: the clerk
// clock-on/off of the clerk table (the store runs the walk inside the
// sale's transaction, so they are kept only with the sale) and the next
// linked key index of a log-on.
//
// Card numbers: the text of the card-number PLU reaches the sale rows and
// the shown lines with every digit but the last four masked.
//
// Main thread, inside SaleLock(). Money is platform::Money throughout; the
// loyalty points base and redemption total keep the doubles of the loyalty
// helpers they come from.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>
#include <QByteArray>
#include <QString>
#include <QVariantList>
#include "platform/bytes.h"
#include "platform/money.h"
#include "sales/saleobjects.h"
#include "tillstore/daterecords.h"
#include "tillstore/srmstruct.h"

namespace tillstore { class TillStruct; }

namespace sales {

// One statement of the local sale tables: text with '?' placeholders and the
// values in order. Item and media rows need the new local sale ID, which the
// store binds in place of SaleIdSlot (value 0) after it inserted the header.
struct SaleStatement {
    QString sql;
    QVariantList values;
    bool needsSaleId = false;
    static constexpr int SaleIdSlot = 0;
};

class AfterCommit {
public:
    void add(std::function<void()> action) { actions_.push_back(std::move(action)); }
    // Runs every action once, in the order queued, and forgets them.
    void run();
    void drop() { actions_.clear(); }
    size_t size() const { return actions_.size(); }

private:
    std::vector<std::function<void()>> actions_;
};

struct ScanInput {
    uint8_t* tillRecord = nullptr;   // the till's record in the till store
    int bufferHandle = -1;           // at the sale's first slot
    uint32_t blockCount = 0;
    // The sale's slots as the caller has read them already, blockCount of
    // them end to end; the walk then reads nothing from the handle.
    const QByteArray* readSlots = nullptr;
    QString tillName;
    bool showSaleLines = false;
    uint16_t* areaNumber = nullptr;  // in: the till's; out: the sale's
    platform::ByteView loyaltyEntries;  // 8 bytes per sale record
};

struct SaleToStore;
// The input for a sale handed to a store: its buffer, blocks, till name and
// area; the till record and the sale-lines switch are the caller's.
ScanInput ScanInputFor(const SaleToStore& sale, platform::ByteView loyaltyEntries);

// Bytes to append to a file of the program folder with the sale.
struct FileAppend {
    QString name;
    QByteArray bytes;
};

struct ScanResult {
    std::vector<QByteArray> blocks;  // the sale's 255-byte slots, mended
    std::vector<TQOHUpdateStruct> stockUpdates;
    std::vector<SaleStatement> itemStatements;
    std::vector<SaleStatement> mediaStatements;
    SaleStatement header;
    std::optional<SaleStatement> drinkLog;  // when the sale sold drinks
    double drinkCount = 0;
    tillstore::TimeRecord time;
    tillstore::DateRecord date;
    platform::Money saleTotal, tenderTotal, memberCreditDebit;
    double pointsBase = 0, redeemTotal = 0;  // cents
    int32_t accountNumber = 0, accountBalance = 0;
    int32_t memberNumber = 0;
    double memberPoints = 0;
    uint8_t memberCollectsPoints = 0;
    uint16_t clerk = 0;
    bool tableSeen = false, clockInSeen = false, clockOutSeen = false;
    uint8_t saleType = 0;
    AfterCommit afterCommit;
    std::vector<FileAppend> fileAppends;
};

// False when the sale's blocks cannot be read whole from the buffer (nothing
// is queued then).
bool ScanSaleInfo(const ScanInput& input, ScanResult& result);

// The services of higher layers the walk queues work for. Empty ones are
// skipped with a journal line when their work comes due.
struct SaleWalkServices {
    // A till exception: number, till, time, date, location, clerk, text.
    std::function<void(int32_t number, uint16_t till, const tillstore::TimeRecord& time,
                       const tillstore::DateRecord& date, uint16_t location, uint16_t clerk, const QString& text)>
        processPriorityMessage;
    // The journal-mode update of a kitchen-monitor till.
    std::function<void(uint8_t* tillRecord, const tillstore::SRMStruct& endpoint, uint16_t area)> sendJournalMode;
};
void InstallSaleWalkServices(SaleWalkServices services);
// The journal-mode sender alone, for the update engine's install step, which
// runs after the sales' own.
void InstallJournalModeSender(
    std::function<void(uint8_t* tillRecord, const tillstore::SRMStruct& endpoint, uint16_t area)> send);


} // namespace sales
