/*
 * Turns delivered Paradox sale tables into back-office sales, one delivery folder at a time.
 * ImportOrvaneSales walks stores and deliveries and gives each to a TOrvaneSalesQueue, which
 * copies it to the temporary folder, reads the three tables into memory, builds the sales, saves
 * them and then outputs the receipts. A false answer at any of these steps leaves the delivery
 * where it is. The temporary folder, the count of running imports and the stop flag are shared by
 * the process, so a lock lets one import work at a time.
 */
#include "dataaccess/orvanesales.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "dataaccess/module.h"
#include "dataaccess/paradoxtable.h"
#include "dataaccess/runningthreads.h"
#include "dataaccess/venueaccess.h"
#include "framework/bo/threaddirector.h"
#include "framework/app/appmgr.h"
#include "framework/app/errorhandler.h"
#include "framework/bo/managerthread.h"
#include "framework/db/director.h"
#include "framework/db/procedures.h"
#include "objects/suites/sale.h"
#include "objects/venue/locationpricing.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/programfolder.h"
#include "platform/settings.h"

namespace dataaccess {

using framework::db::SqlDate;
using framework::db::SqlInt;
using framework::db::TQtDatabaseDirector;
using objects::suites::TSale;
using objects::suites::TSaleItem;
using objects::suites::TSaleTransaction;

namespace {

// Imports share the temporary folder: one runs at a time.
std::mutex& importLock() {
    // A local static is built on first use, and C++ makes that safe when two threads arrive
    // together.
    static std::mutex m;
    return m;
}

// Counts the threads begun by StartOrvaneSalesImport; WaitForOrvaneSalesImports blocks on it,
// since detached threads cannot be joined.
TRunningThreads& running() {
    static TRunningThreads r;
    return r;
}
// Set while the library ends: an import stops before its next folder.
std::atomic<bool>& stopping() {
    // Atomic because the waiting thread writes it while import threads read it between deliveries.
    static std::atomic<bool> stop{false};
    return stop;
}

// The log gets the text in any case; the error handler gets it too, but only once the application
// manager and its handler exist.
void show(const QString& text) {
    globalinterface().Log(text);
    if (framework::AppMgr && framework::AppMgr->ErrorHandler)
        framework::AppMgr->ErrorHandler->Show(text, 5);
}

// A line of OVtblSaleItems; the key to its header is held by the multimap, not here.
struct TItemRow {
    qint32 priceLevel = 0;
    qint32 plu = 0;
    double quantity = 0;
    double linePrice = 0; // hundredths
};
// A payment of OVtblSaleMedia, keyed in the same way as an item.
struct TMediaRow {
    qint32 media = 0;
    double amount = 0; // hundredths
};
// Two identifiers that are easily mixed up: id is the number the item and media rows refer to,
// while saleID is the text that becomes the sale number.
struct THeaderRow {
    qint64 id = 0;
    double dateTime = 0;
    QString saleID;
    qint32 locationID = 0;
};

// Multimaps let the item and media tables list their rows in any order. Rows with an equal key
// keep the order they were inserted in, so a sale's lines follow the table's order.
struct TFolderTables {
    std::vector<THeaderRow> headers;
    std::multimap<qint64, TItemRow> items;
    std::multimap<qint64, TMediaRow> media;
};

// The table of that name in the folder, whatever the case of its file name.
QString tableFile(const QString& folder, const QString& table) {
    const QString wanted = table + QStringLiteral(".db");
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (f.fileName().compare(wanted, Qt::CaseInsensitive) == 0)
            return f.filePath();
    // An empty path is how openTable learns that the table is missing.
    return {};
}

// Sets why on both failures, so the message tells a missing table from one that is there but does
// not read.
bool openTable(TParadoxTable& t, const QString& folder, const QString& name, QString& why) {
    const QString file = tableFile(folder, name);
    if (file.isEmpty()) {
        why = QStringLiteral("the table %1 is missing").arg(name);
        return false;
    }
    if (!t.Open(file)) {
        why = QStringLiteral("the table %1 does not read: %2").arg(name, t.Error());
        return false;
    }
    return true;
}

// Fills out with the rows of all three tables. On false, out may be partly filled and must not be
// used.
bool readTables(const QString& folder, TFolderTables& out, QString& why) {
    TParadoxTable header, items, media;
    // All three tables must open before a row is read, so a delivery lacking one of them stops
    // here.
    if (!openTable(header, folder, QStringLiteral("OVtblSaleHeader"), why) ||
        !openTable(items, folder, QStringLiteral("OVtblSaleItems"), why) ||
        !openTable(media, folder, QStringLiteral("OVtblSaleMedia"), why))
        return false;
    auto failed = [&](const TParadoxTable& t, const QString& name) {
        why = QStringLiteral("the table %1 does not read: %2").arg(name, t.Error());
        return false;
    };
    {
        // Column positions are looked up once per table, ahead of the record loop.
        const int id = header.Column("ID"), date = header.Column("DateTime"), sale = header.Column("SaleID"),
                  location = header.Column("LocationID");
        for (int n = 0; n < header.RecordCount(); ++n) {
            if (!header.Read(n))
                return failed(header, QStringLiteral("OVtblSaleHeader"));
            // The order of the values must match the fields of THeaderRow, as this is aggregate
            // initialisation.
            out.headers.push_back({header.Integer(id), header.DateTime(date), header.Text(sale).trimmed(),
                                   qint32(header.Integer(location))});
        }
    }
    {
        // SaleID in the item table holds the header's ID and not the header's own SaleID text; the
        // media table does the same.
        const int sale = items.Column("SaleID"), level = items.Column("PriceLevel"), plu = items.Column("PLU"),
                  quantity = items.Column("Quantity"), price = items.Column("LinePrice");
        for (int n = 0; n < items.RecordCount(); ++n) {
            if (!items.Read(n))
                return failed(items, QStringLiteral("OVtblSaleItems"));
            out.items.emplace(items.Integer(sale), TItemRow{qint32(items.Integer(level)), qint32(items.Integer(plu)),
                                                            items.Float(quantity), items.Float(price)});
        }
    }
    {
        const int sale = media.Column("SaleID"), id = media.Column("MediaID"), amount = media.Column("Amount");
        for (int n = 0; n < media.RecordCount(); ++n) {
            if (!media.Read(n))
                return failed(media, QStringLiteral("OVtblSaleMedia"));
            out.media.emplace(media.Integer(sale), TMediaRow{qint32(media.Integer(id)), media.Float(amount)});
        }
    }
    return true;
}

// Empties the temporary folder of the files a previous sale folder left;
// only plain files go, so a folder set by mistake loses no folders.
bool emptyTemporaryFolder(const QString& temp, QString& why) {
    // A folder that does not exist is created, so after true the folder exists and holds no plain
    // files.
    QDir dir(temp);
    if (!dir.exists() && !QDir().mkpath(temp)) {
        why = QStringLiteral("the temporary folder %1 cannot be made").arg(temp);
        return false;
    }
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(f.filePath());
        // Copies inherit the permissions of their source, and Windows does not delete a read-only
        // file, so write permission is added before the removal.
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
        if (!file.remove()) {
            why = QStringLiteral("the temporary file %1 cannot be removed").arg(f.filePath());
            return false;
        }
    }
    return true;
}

// The import of one import folder on the calling thread.
class TOrvaneSalesQueue {
public:
    // Made once per import and used for all its deliveries; the director is held by reference and
    // must outlive the queue.
    TOrvaneSalesQueue(TQtDatabaseDirector& d, TSaleOutputProcedure out) : d_(d), out_(out) {}

    // Answers whether the folder's sales are all stored.
    bool ProcessSaleFolder(const QString& folder, const QString& temp, int& stored) {
        // Both caches belong to a single delivery. A delivery that failed earlier may have left
        // locations in touched_, and they must not be updated along with this one.
        touched_.clear();
        stockIDs_.clear();
        QString why;
        if (!emptyTemporaryFolder(temp, why)) {
            show(QStringLiteral("ProcessSales : the sale folder %1 is kept: %2").arg(folder, why));
            return false;
        }
        int copied = 0;
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            // QFile::copy does not overwrite an existing file, which is another reason why the
            // temporary folder is emptied first.
            if (!QFile::copy(f.filePath(), QDir(temp).filePath(f.fileName()))) {
                show(QStringLiteral("ProcessSales : the sale folder %1 is kept: %2 does not copy").arg(folder, f.fileName()));
                return false;
            }
            ++copied;
        }
        if (copied == 0)
            return false; // an empty delivery waits for its files
        TFolderTables tables;
        if (!readTables(temp, tables, why)) {
            show(QStringLiteral("ProcessSales : the sale folder %1 is kept: %2").arg(folder, why));
            return false;
        }
        objects::suites::TmgrSale sales;
        // A single sale that does not build gives up the whole delivery, and nothing has been
        // written to the database by then.
        for (const THeaderRow& h : tables.headers) {
            TSale* sale = ProcessSale(sales, h, tables);
            if (!sale) {
                show(QStringLiteral("ProcessSales : Error processing Orvane Corporate sales") +
                     QStringLiteral(" (the sale folder %1 is kept)").arg(folder));
                return false;
            }
        }
        if (!save(sales)) {
            show(QStringLiteral("ProcessSales : Error processing Orvane Corporate sales") +
                 QStringLiteral(" (the sale folder %1 is kept: its sales could not be saved)").arg(folder));
            return false;
        }
        // Added only after the save has succeeded. Two deliveries of 40 and 25 headers give 65,
        // and a kept one adds nothing.
        stored += int(tables.headers.size());
        // Receipts only for sales that are stored: a kept folder comes again.
        if (out_) {
            // The guard is held while the receipts are written and handed out, so out_ runs with
            // the sale list locked.
            auto g = sales.LockList();
            for (const auto& o : sales.GetList()) {
                auto* sale = static_cast<TSale*>(o.get());
                QStringList lines;
                sale->WriteReceipt(lines);
                output(lines, sale->CalculatedTotalPrice());
            }
        }
        return true;
    }

private:
    void output(const QStringList& lines, double total) {
        // The converted lines are a local that lives until out_ has returned.
        const TCp1252LineArray text(lines);
        out_(text.Lines(), text.Count(), total);
    }

    // The stock row of a PLU, looked up once per sale folder: a folder's
    // sales sell the same items over and over.
    qint32 stockIDOf(qint32 plu) {
        // A PLU without a stock row is remembered as 0, so it too is queried only once per
        // delivery.
        auto it = stockIDs_.find(plu);
        if (it == stockIDs_.end())
            it = stockIDs_.emplace(plu, idOf(QStringLiteral("select ID from tblStock where PLU = ?"), plu)).first;
        return it->second;
    }

    // Runs a query with one key and takes the first column of the first row. 0 means no row, and a
    // failed query gives the same answer.
    qint32 idOf(const QString& sql, qint64 key) {
        auto q = d_.Run(sql, {SqlInt(key)});
        return q && q->IsSuccessful() && !q->IsEmpty() ? q->Field(0).AsInteger() : 0;
    }

    // The location of an Orvane location number, with its price levels; null
    // when there is none.
    struct TSite {
        // Kept for the whole import, unlike the stock cache. When loaded is false, levels stays
        // null and the location must not be used.
        objects::venue::TLocation location;
        objects::venue::TmgrLocationPriceLevel* levels = nullptr;
        bool loaded = false;
    };
    // Loads a location the first time its number is met. A failed load is remembered as well, so
    // later sales with that number do not try again.
    TSite& site(qint32 orvaneLocation) {
        std::unique_ptr<TSite>& s = sites_[orvaneLocation];
        if (!s) {
            s = std::make_unique<TSite>();
            // Orvane numbers are offset by 1000 in the back office: location 7 is looked up as
            // LogicalID 1007.
            s->loaded = LoadVenueByLogicalID(s->location, orvaneLocation + 1000);
            if (s->loaded) {
                s->location.ActivateSubjects(true, true);
                s->levels = objects::venue::LocationLinksOf<objects::venue::TmgrLocationPriceLevel>(
                    s->location, objects::venue::kLocationPriceLevelLinks);
            }
        }
        return *s;
    }

    // The date is bound twice, against the start and the end of the event. The start is inclusive
    // and the end is not: for an event from 18:00 to 23:00, a sale at 18:00 belongs to it and one
    // at 23:00 does not. 0 means no event.
    qint32 eventOf(qint32 locationID, double date) {
        auto q = d_.Run(kEventByDateLocationSql, {SqlInt(locationID), SqlDate(date), SqlDate(date)});
        return q && q->IsSuccessful() && !q->IsEmpty() ? q->Field(0).AsInteger() : 0;
    }

    // Builds a sale in memory, with its items and payments, and adds it to sales. On an exception
    // it answers null while the half-built sale stays in the list, so the caller must drop the
    // whole list and not save it.
    TSale* ProcessSale(objects::suites::TmgrSale& sales, const THeaderRow& h, const TFolderTables& tables) {
        try {
            TSale* sale = sales.Add();
            sale->CreateSubjects();
            sale->SaleDate = h.dateTime;
            sale->SaleNumber = h.saleID;
            TSite& s = site(h.locationID);
            // An unknown location does not stop the sale. It is built without location and event,
            // and its lines are marked E below.
            if (s.loaded) {
                sale->Location.Assign(&s.location);
                // Remembered so that save can update the location's last sale date.
                touched_.insert(s.location.ID);
            }
            // The till is found by the same number as the location, again with 1000 added.
            LoadVenueByLogicalID(sale->Till, h.locationID + 1000);
            const bool locationMissing = !s.loaded;
            if (s.loaded)
                sale->Event.ID = eventOf(s.location.ID, sale->SaleDate);
            // An empty range is allowed: a header without items or payments still becomes a sale.
            auto [firstItem, endItem] = tables.items.equal_range(h.id);
            for (auto it = firstItem; it != endItem; ++it)
                ProcessSaleItem(*sale, it->second, s, locationMissing);
            auto [firstMedia, endMedia] = tables.media.equal_range(h.id);
            for (auto it = firstMedia; it != endMedia; ++it)
                ProcessSaleTransaction(*sale, it->second, locationMissing);
            sale->Items->SetChanged();
            sale->Transactions->SetChanged();
            sale->DetailedReceipt = true;
            return sale;
        } catch (const std::exception& e) {
            show(QStringLiteral("ProcessSale : Error processing Orvane Corporate sale") + QStringLiteral(" (%1)").arg(
                                                                                            QString::fromLocal8Bit(e.what())));
            return nullptr;
        }
    }

    // Adds an item line to the sale. Adjusted ends as N when both the location and the stock were
    // found, and as E otherwise.
    void ProcessSaleItem(TSale& sale, const TItemRow& r, TSite& s, bool locationMissing) {
        TSaleItem* i = sale.Items->Add();
        // The level in the table is a position among the location's active price levels, not a row
        // ID. Without a loaded location it becomes 0.
        i->PriceLevelID = s.levels ? s.levels->IDByActiveIndex(r.priceLevel) : 0;
        // PLU 0 skips the query and goes on as stock 0.
        const qint32 stock = r.plu != 0 ? stockIDOf(r.plu) : 0;
        const bool stockLoaded = LoadVenueByID(*i->Quantity.Stock, stock);
        i->Quantity.SetAmountAsSellingUnit(r.quantity);
        // The table holds hundredths: a line price of 750 is a total of 7.50.
        const double total = r.linePrice / 100.0;
        // The divisor is the amount read back from the quantity, so the price per unit fits the
        // amount the sale really holds.
        const double sold = i->Quantity.GetAmountAsSellingUnit();
        // The table gives the price of the line, the sale wants the price per unit: 7.50 for 3
        // units becomes 2.50. The test for 0 avoids a division by zero.
        i->Quantity.SetAltPriceAsSellingUnit(sold != 0 ? total / sold : 0);
        i->Adjusted = QStringLiteral("N");
        if (locationMissing || !stockLoaded) {
            // The line keeps the PLU the store sent in its own column; no
            // stock row is named by it, since a PLU is no row key.
            i->Adjusted = QStringLiteral("E");
            if (!stockLoaded) {
                i->Quantity.Stock->ID = 0;
                i->Quantity.Stock->PLU = r.plu;
            }
        }
    }

    // Adds a payment, with the same N and E marks as an item line.
    void ProcessSaleTransaction(TSale& sale, const TMediaRow& r, bool locationMissing) {
        TSaleTransaction* t = sale.Transactions->Add();
        const bool mediaLoaded = LoadVenueByLogicalID(t->Media, r.media);
        t->Amount = r.amount / 100.0;
        t->Adjusted = QStringLiteral("N");
        if (locationMissing || !mediaLoaded) {
            t->Adjusted = QStringLiteral("E");
            // An unknown media keeps its number as LogicalID with row ID 0, so the payment still
            // shows what the store sent.
            if (!mediaLoaded) {
                t->Media.ID = 0;
                t->Media.LogicalID = r.media;
            }
        }
    }

    // Every sale of the folder and its locations' last sale date, or none.
    bool save(objects::suites::TmgrSale& sales) {
        try {
            // Spans the location updates and all the sales. Each early return leaves before
            // Commit, so a failure halfway does not commit the rows written so far.
            framework::db::TDbTransaction tx(d_);
            // Read once, so all locations of the delivery get the same time.
            const double now = platform::toDateTimeValue(platform::clock().now());
            for (qint32 location : touched_) {
                auto q = d_.Run(QStringLiteral("update tblLocation set LastSaleDate = ? where ID = ?"),
                                {SqlDate(now), SqlInt(location)});
                if (!q || !q->IsSuccessful())
                    return false;
            }
            auto g = sales.LockList();
            for (const auto& o : sales.GetList()) {
                auto* sale = static_cast<TSale*>(o.get());
                sale->SetNew();
                sale->Save();
                // Save gives no result here, so the outcome is asked of the sale afterwards.
                if (SaveFailed(*sale))
                    return false;
            }
            tx.Commit();
            touched_.clear();
            return true;
        } catch (const std::exception& e) {
            globalinterface().Log(QStringLiteral("ProcessSales : %1").arg(QString::fromLocal8Bit(e.what())));
            touched_.clear();
            return false;
        }
    }

    TQtDatabaseDirector& d_;
    TSaleOutputProcedure out_;
    // Orvane location number -> site; the pointer keeps each TSite at a fixed address while sales
    // are built from it.
    std::map<qint32, std::unique_ptr<TSite>> sites_;
    // Back-office location IDs; being a set, a location with many sales is updated once per
    // delivery.
    std::set<qint32> touched_;
    std::map<qint32, qint32> stockIDs_; // PLU -> stock row, for the folder being read
};

QString withoutTrailingSeparator(QString path) {
    path = QDir::fromNativeSeparators(path);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

// A setting that is missing or blank falls back to the default folder.
QString OrvaneTemporaryFolder() {
    const std::optional<QString> set =
        platform::SettingsStore::machine().readString(kDataAccessKey, kOrvaneTemporaryFolderValue);
    if (set && !set->trimmed().isEmpty())
        return withoutTrailingSeparator(set->trimmed());
    return QDir(platform::programFolder()).filePath(QStringLiteral("PQ_Temp"));
}

TOrvaneImportCounts ImportOrvaneSales(const QString& importFolder, TSaleOutputProcedure out) {
    TOrvaneImportCounts counts;
    // Taken before the folders are looked at, so a second import sees them as the first one left
    // them.
    std::lock_guard<std::mutex> one(importLock());
    const QString root = withoutTrailingSeparator(importFolder);
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return counts; // nothing to import, nothing deleted
    const QString temp = OrvaneTemporaryFolder();
    const QString rootPath = QFileInfo(root).absoluteFilePath();
    const QString tempPath = QFileInfo(temp).absoluteFilePath();
    // Inside the import folder, the temporary folder could be taken for a store or a delivery, and
    // emptying it could delete sales not yet imported. The added slash compares whole names: with
    // root /in, /in/tmp is refused and /in2 is accepted.
    if (tempPath == rootPath || tempPath.startsWith(rootPath + QLatin1Char('/'))) {
        show(QStringLiteral("ProcessSales : the temporary folder %1 lies in the import folder; nothing is imported").arg(temp));
        return counts;
    }
    auto* d = dynamic_cast<TQtDatabaseDirector*>(framework::bo::InitializeNewDB(kOrvaneSalesDirector));
    if (!d) {
        show(QStringLiteral("ProcessSales : Error processing Orvane Corporate sales (no back-office connection)"));
        return counts;
    }
    // Asked before the first delivery, because emptyTemporaryFolder creates the folder.
    const bool tempExisted = QFileInfo(temp).isDir();
    {
        // Everything the import loads reads through its own director.
        framework::bo::TThreadDirector own(kOrvaneSalesDirector);
        // Declared after the thread director, so the queue and the locations it loaded are
        // destroyed first. Both are gone before the connection is dropped below.
        TOrvaneSalesQueue queue(*d, out);
        const QDir::Filters folders = QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden;
        // Stores and their deliveries are taken in name order, hidden folders included.
        for (const QFileInfo& store : QDir(root).entryInfoList(folders, QDir::Name)) {
            for (const QFileInfo& delivery : QDir(store.filePath()).entryInfoList(folders, QDir::Name)) {
                // Leaves only the inner loop; the remaining stores are still listed, but each
                // stops here at its first delivery while the flag is set.
                if (stopping().load())
                    break; // the rest waits for the next import
                ++counts.saleFolders;
                if (queue.ProcessSaleFolder(delivery.filePath(), temp, counts.sales)) {
                    ++counts.imported;
                    if (!QDir(delivery.filePath()).removeRecursively())
                        globalinterface().Log(
                            QStringLiteral("ProcessSales : the imported sale folder %1 could not be removed").arg(delivery.filePath()));
                } else {
                    // Counts empty deliveries too, so imported and kept add up to saleFolders.
                    ++counts.kept;
                }
            }
        }
    }
    QString why;
    // Clears the copies of the last delivery. A failure is not reported here, as the next delivery
    // empties the folder again and reports it then.
    emptyTemporaryFolder(temp, why);
    // A folder that was there before is left in place. rmdir removes only an empty folder, so one
    // with remaining content stays.
    if (!tempExisted)
        QDir().rmdir(temp);
    // This thread's connection goes with the thread.
    d->DropThreadConnection();
    return counts;
}

void StartOrvaneSalesImport(const QString& importFolder, TSaleOutputProcedure out) {
    // Counted before the thread exists, so a wait that begins right after this call cannot miss
    // the import.
    running().Started();
    // Folder and procedure are captured by value, because the caller may have returned long before
    // the thread uses them.
    std::thread([importFolder, out] {
        try {
            const TOrvaneImportCounts c = ImportOrvaneSales(importFolder, out);
            globalinterface().Log(QStringLiteral("ProcessOrvaneSales : %1 of %2 sale folders imported, %3 sales")
                                      .arg(c.imported)
                                      .arg(c.saleFolders)
                                      .arg(c.sales));
        } catch (const std::exception& e) {
            show(QStringLiteral("ProcessSales : Error processing Orvane Corporate sales (%1)").arg(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            // An exception that left the thread function would end the whole process, so those of
            // other types are caught as well.
            show(QStringLiteral("ProcessSales : Error processing Orvane Corporate sales"));
        }
        // Placed after the handlers, so the count also drops when the import failed and the wait
        // can end.
        running().Ended();
    }).detach();
}

int32_t OrvaneSalesImportsRunning() { return running().Count(); }

void WaitForOrvaneSalesImports() {
    // The flag is set before waiting, so a running import finishes its current delivery and starts
    // no other. It is cleared only once none is running, and later imports then work normally.
    stopping().store(true);
    running().WaitUntilNone();
    stopping().store(false);
}

} // namespace dataaccess
