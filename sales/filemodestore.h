#pragma once
// The file-mode sale store: walks one complete buffered sale, appends its
// records to the day's daily sales file and writes its rows to the local
// sale tables, then carries out what the walk queued and updates the account
// and member records.
//
// Exactly once: every posted sale leaves a posting row (till, sale number,
// daily file, digest of its buffered blocks) in the transaction of its
// rows, together with the offset and bytes of its daily-file append. The
// append follows the commit; until it is known whole the row keeps its
// bytes, and the first sale of the next run (or the next sale after a failed
// append) completes it. A sale that finds its posting row is answered from
// it and nothing of it is done again, so a sale offered again after a crash
// is neither appended nor deducted twice.
//
// Order of the work: the disk-space check, the posting look-up, the walk,
// the daily-file records assembled in memory, the local rows and the posting
// in one transaction, the commit, the daily file written in one write and
// synced, then the walk's queued actions and the account and member updates.
// A failure before the commit leaves nothing of the sale anywhere, and the
// sale stays in the buffer for the next try.
//
// Main thread, inside SaleLock(); the local database is the main window's
// (its connection on this thread).

#include <cstdint>
#include <functional>
#include <vector>
#include <QByteArray>
#include "sales/saleintake.h"
#include "sales/salewalk.h"

namespace platform { class LocalDatabase; }

namespace sales {

// Disk room a sale needs per buffered block before anything is written.
constexpr double DiskBytesPerBlock = 1275.0;

// The daily-file records of one walked sale: the header, the time stamp,
// the account, member and price-level records, the sale's records with the
// loyalty entries before the records they belong to, and the member points
// record. tillPriceLevel 0 or below is written as 1.
struct DailySaleRecordsInput {
    const ScanResult* walk = nullptr;
    uint16_t tillId = 0;
    uint16_t area = 0;
    bool tillKnown = false;
    int32_t tillPriceLevel = 0;
    platform::ByteView loyaltyEntries;
    bool memberPointsRecord = false;
};
QByteArray BuildDailySaleRecords(const DailySaleRecordsInput& in);

class FileModeSaleStore : public SaleStores {
public:
    // The local database, looked up at each sale (null: rows cannot be
    // written and the sale is not stored). freeBytes answers the free space
    // of the program folder's file system, or a negative number when that
    // cannot be told (tests substitute it).
    explicit FileModeSaleStore(std::function<platform::LocalDatabase*()> database,
                               std::function<double()> freeBytes = {});
    bool StoreFileModeSale(const SaleToStore& sale) override;
    bool ExportSqlModeSale(const SaleToStore& sale) override;

    // One committed sale's daily-file append: posting row, file, where it
    // begins and its bytes.
    struct Append {
        qint64 id = 0;
        QString file;
        qint64 offset = 0;
        QByteArray bytes;
    };

private:
    bool CompletePendingAppends(platform::LocalDatabase& db);

    std::function<platform::LocalDatabase*()> database_;
    std::function<double()> freeBytes_;
    bool pendingChecked_ = false;
    std::vector<Append> pending_;   // committed, daily-file append not known whole
    std::vector<qint64> appended_;  // whole; their bytes dropped in the next commit
};

} // namespace sales
