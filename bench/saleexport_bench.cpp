// SQL-mode sales from a till's buffer to committed back-office rows, beside
// the same inserts by raw prepared QSqlQuery in one transaction, on SQLite
// and on the PostgreSQL server of scripts/services (CORVIX_PG_*): a 10-item
// ordinary sale (the export's walk, the sale record, SubmitKLSSale's captured
// sale) and a 100-line stock MOVEMENT document (the walk, MovementXMLAdd's
// reader and movement calls). Target: within 1.5 times the raw anchor;
// p99_ms is the tail of one sale (one document) posted. Beside them, a
// 10-item sale datapacket through XMLSaleAdd, beside QXmlStreamReader and the
// same inserts in one raw prepared transaction; and an Orvane store's sale
// folder (100 sales of 10 items and a payment) through ProcessOrvaneSales,
// rows/s, beside reading its tables with pxlib and the same inserts.
// The export's two benches and their anchors take turns in each iteration
// (bench::Paired), the buffer written before the export is timed. Their
// anchors wrote less than the export does: the sale's wrote the 12 captured
// rows only, while SubmitKLSSale also posts the back office's sale (its row,
// 10 lines, payment and the posted count: 25 rows in 7 tables, with the
// look-ups of the till, clerk, member, location, stock, media and event);
// it now does that work (RawXMLSale::store). The stocktake's wrote 100
// tblLocationStockMovement rows, a table a stocktake never writes, while
// the export posted nothing at all (system option 94 was not "N"); the site
// now posts stocktake requests (option 94 "N"), so each document counts the
// 100 lines of the day's stocktake, and the anchor reads that stocktake and
// updates the same 100 items (RawStocktake). Ours and anchors each commit
// once a sale or document. Figures: see the end of this comment.
// XMLSaleAdd and its anchor take turns in each iteration (bench::Paired). Its
// anchor's inserts on PostgreSQL were refused before (the table's identity
// handed out keys the library's rows held) and it timed a failed
// transaction; its rows now take keys of their own. Release, load about 18,
// medians of 5, ms ours / raw: SQLite 1.55 / 0.26, PostgreSQL 9.6 / 1.5.
// On PostgreSQL the call sent 55 statements against the anchor's 14 (strace,
// one round trip each): it posts the sale as well as capturing it (a second
// sale row, its items and payment), looks up the till, location, clerk,
// media, stock and the event, and locked and read the first free key of
// each captured table, renewing the statement savepoint after each lock.
// The captured tables are now locked and read together: 49 statements,
// PostgreSQL 7.5 and 6.2 / 1.1 and 1.2 ms in two runs.
// That anchor wrote the 12 captured rows only: it did not do what the call
// does. It now reads and writes what the call does (RawXMLSale): the till,
// its location, its price levels and the check for a sale stored before;
// then in one transaction the till's row ID, the captured sale, its items
// and payment, the look-ups of the back office's sale (till, clerk, member,
// location, the items' stock in one statement, media, event), that sale
// with its lines and payment and the posted count; its keys are its own,
// without the tables' lock and highest-ID reads the call makes its keys
// with. On PostgreSQL it sends 39 statements. Ours now writes a sale's
// items several rows to an insert (8 and 2 for ten) and takes the till's
// row ID its reader found: 40 statements. Release, load 2-17, medians of 5
// in each of three runs, ms ours / raw: SQLite 1.66 / 1.33, 1.28 / 1.08,
// 1.29 / 1.10 (1.2x), PostgreSQL 5.2 / 3.5, 6.3 / 3.8, 4.9 / 3.4 (1.5-1.7x);
// two runs after the till's row ID is taken from the reader: SQLite 1.2x,
// PostgreSQL 5.2 / 3.1 and 5.0 / 2.9 (1.6x, 1.7x). The packet's
// StockIDs (401-410) are no PLU of this site, so every line posts as an
// unknown PLU ('E') and no stock row is read for it.
// The export's figures, release, medians of 5, ms ours / raw. Before, with
// the old anchors and apart: sale SQLite 1.72 / 0.198, PostgreSQL 5.04 /
// 0.86; stocktake (posting nothing) SQLite 2.08 / 0.194, PostgreSQL 3.2 /
// 5.0. With the anchors above, in turns: sale SQLite 1.21 / 0.85 (1.4x),
// PostgreSQL 4.85 / 2.60 (1.8x); stocktake SQLite 7.75 / 0.50 (15x),
// PostgreSQL 24.5 / 7.9 (3.6x). After an entry's lines read their stock
// rows together and no receipt is built without an output procedure, three
// runs: stocktake SQLite 4.06 / 0.52, 3.36 / 0.43, 4.42 / 0.58 (7.7-8.1x),
// PostgreSQL 15.3 / 6.8, 19.5 / 7.5, 20.4 / 9.5 (2.1-2.3x); sale SQLite
// 1.90 / 1.22, 1.25 / 0.87, 1.36 / 0.99 (1.4-1.55x), PostgreSQL 5.1 / 3.1,
// 6.2 / 3.6, 7.5 / 4.6 (1.6-1.7x). What ours does beyond the anchors: the
// captured tables' lock and first free IDs (two statements), the sale
// table's lock and highest ID and the sale's savepoint (four more), and on
// PostgreSQL a statement savepoint renewed with each write; the stocktake
// reads the day's stocktake's location entries (and their locations) twice
// and every line's stock twice (as the document's row and as the item's
// stock object). Now the entries the search read are the stocktake's own,
// the entry's lines are read without their stock items (a counted line
// takes its units from the document's stock row) and the MOVEMENT reader
// checks its numbers without a pattern match. Stocktake, three runs each,
// before ratio 8.1x (SQLite) and 2.2x (PostgreSQL); after: SQLite 1.83 /
// 0.34, 1.88 / 0.35, 2.43 / 0.40 (5.3-5.5x), PostgreSQL 15.6 / 7.9,
// 14.7 / 7.3, 10.9 / 6.3 (1.8-2.0x). What is left on SQLite is the object
// layer: the document's stock rows as row objects, a line object for each
// document line and its log text, the entry's 100 line objects and one
// update of 14 columns a line through the object save; on PostgreSQL the
// statement savepoint renewed with each write. Timed per statement on
// SQLite, the sale's prepare of the captured tables' first-free-ID read
// took 60-100 us and the sale table's highest-ID read 15-25 us of each
// sale (statements without values were prepared afresh each time). Now a
// select without values a thread runs again is kept prepared, a stocktake
// line's load reads its columns by place, the export appends a priced
// stock line in place and the code-page read of a document writes its
// text in place. Before, one run: sale SQLite 0.90 / 0.58 (1.55x),
// PostgreSQL 7.1 / 5.0 (1.42x); stocktake SQLite 2.86 / 0.56 (5.1x),
// PostgreSQL 18.7 / 10.0 (1.9x). After, medians of eight runs: sale SQLite
// 1.38x (1.36-1.39), PostgreSQL 1.59x (1.32-1.83, the server's load);
// stocktake SQLite 4.7x (4.6-5.0), PostgreSQL 1.86x (1.44-2.12). On
// PostgreSQL the sale sends as many round trips as its anchor (34); what
// is left there is the server's work for the statement savepoint each
// write renews, and the sale's savepoint, lock and highest-ID read.
// XMLSaleAdd on PostgreSQL, perf of ours beside the anchor: a fifth of our
// CPU went to the driver's general conversions writing each value of a
// kept write into its EXECUTE text, and to indexing the returned key's
// column at each write; both are cut (values written directly, the same
// text; the column index kept with the statement), and the last 64
// statement shapes' texts are kept instead of 16. Paired perf samples, ours
// / anchor: 18,700 / 12,800 (1.46x) before, 10,100 / 8,000 (1.26x) after.
// The wall-clock ratio swings with the server's load: before (one run of 5,
// load 1.4) SQLite 0.57 / 0.55 ms (1.05x), PostgreSQL 4.39 / 3.08 (1.47x);
// after, three runs of 5 (load 1.9-3.6): SQLite 0.93 / 0.95 / 0.91x,
// PostgreSQL 1.30 / 1.52 / 1.61x. What is left: the back office's sale
// writes its ten lines one statement each (the captured sale's go eight and
// two to a statement), and the sale's own savepoint and its release take a
// round trip each.
// On PostgreSQL the back office's sale now writes its new lines (and
// payments) several to an insert answering their keys: ten lines in two
// statements instead of ten, each under one statement savepoint. SQLite
// keeps one insert a line (such an insert there goes through the driver's
// binding, which cost more than the ten inserts on the engine's own
// statement: 1.86x went to 2.37x in one run). Release, load 30-60, five
// runs each, medians of the runs' medians, ms ours / raw (ratio, range):
// before, sale PostgreSQL 5.21 / 2.79 (1.90x, 1.84-2.57), SQLite 1.38 /
// 0.74 (1.86x, 1.83-1.96), XMLSaleAdd PostgreSQL 4.27 / 2.68 (1.56x,
// 1.55-1.66), SQLite 0.61 / 0.59 (1.04x); after, sale PostgreSQL 4.39 /
// 2.57 (1.68x, 1.62-1.77), SQLite (unchanged path) 1.15 / 0.67 (1.75x,
// 1.61-1.94), XMLSaleAdd PostgreSQL 3.83 / 2.57 (1.47x, 1.40-1.55), SQLite
// 0.62 / 0.60 (1.04x). Under strace (each system call slowed alike) the
// PostgreSQL sale runs at 0.93x of its anchor: what is left is our own CPU
// in the object layer, not round trips. SQLite then writes its lines
// several to an insert as well, without RETURNING, on the engine's own
// statement (the rows take the keys up to the last row's): five runs, sale
// SQLite 0.95 / 0.59 (1.63x, 1.60-1.84), PostgreSQL 3.98 / 2.32 (1.67x,
// 1.52-2.26), XMLSaleAdd SQLite 0.57 / 0.55 (1.04x), PostgreSQL 3.72 /
// 2.53 (1.46x, 1.44-1.56).
// Each side's CPU a sale is given beside its wall clock: ours_cpu_ms and
// raw_cpu_ms (the bench thread, XMLSaleAdd), server_cpu_ms and
// raw_server_cpu_ms (their server sessions, PostgreSQL). The server's
// statement log of the PostgreSQL XMLSaleAdd (load about 7) gave ours
// 1.77 ms of statement time a sale against the anchor's 1.32, in 28
// round trips against 39; 0.51 ms of ours were the two highest-ID reads
// (the captured tables' three in one statement, the sale table's), sent as
// text and planned at every sale, and stepping over the index entries of
// the rows each bench deletes at its start, which autovacuum cannot clear
// while the sales hold their tables' locks. Such a read is now kept
// prepared inside a transaction (0.10 and 0.06 ms down to 0.04 and 0.035
// on their own). Release, load 6-12 (other benches writing 120 MB/s),
// the tree before and after built side by side and run in turns, five
// runs each, medians of the runs' medians, ms ours / raw (ratio, range):
// XMLSaleAdd PostgreSQL before 9.43 / 4.18 (1.77x, 0.72-2.76), after
// 6.76 / 10.03 (0.74x, 0.59-0.97); the sale PostgreSQL before 8.03 / 3.65
// (2.48x, 1.27-2.77), after 7.35 / 7.14 (1.03x, 0.91-1.36); SQLite (path
// unchanged) XMLSaleAdd 1.00x and 1.00x, the sale 1.63x and 1.66x. Server
// CPU a sale, ours / raw: XMLSaleAdd 4.34 / 3.03 before, 3.85 / 4.22
// after; the sale 4.24 / 2.96 before, 3.55 / 3.55 after. The anchor ran
// slower beside the new tree in nearly every run (raw 2.9-4.2 ms against
// 5-10, its own thread's and server session's CPU up alike), a cause not
// found: most of the ratio's fall is the anchor's. Ours itself fell 28 %
// (XMLSaleAdd) and 8 % (the sale) in these runs, and in four more of the
// tree before against three after it stayed 6.52 / 6.60 ms (XMLSaleAdd)
// and fell 25 % (the sale, 6.99 / 5.23), ratios 2.02x / 0.92x and 2.54x /
// 1.30x. At this load single PostgreSQL runs swing from 0.5x to 2.8x, and
// only a quiet machine's figures decide.
// The anchor's slower turns beside that tree were not the tables' state
// ours leaves: with the server's per-statement counts (shared buffers hit
// a statement), the anchor's sale took the same buffers beside the trees
// before and after (about 157 and 160 a sale) and 153 on its own; no lock
// is held and no transaction left open between the turns, and its time
// over a run does not grow with the tables. Beside ours (one run each,
// load 15-19) its statements ran a fifth to a third slower for the same
// buffers, its client thread 6-18 % slower: the two sessions and the bench
// thread take turns in the same caches. The state both sides did meet is the bench's own: each run
// deleted the earlier runs' rows, which a vacuum could not clear while the
// sales held their tables' locks (the server logs "lock not available",
// and cancels the vacuum's truncation when a sale waits on it a second),
// so the anchor stepped over dead entries of the keys it takes again and
// ours' highest-ID reads over the dead rows above its IDs (16-56 buffers,
// 0.10-0.26 ms a sale, against 8-9 and 0.07-0.10 ms on new tables). The
// tables are now truncated on PostgreSQL. Buffers a sale, anchor / ours,
// three runs of each (load 6-14): before, XMLSaleAdd 155-171 / 175-238,
// the sale 141-152 / 170-178; after, 137-138 / 156-159 and 130 / 154.
// Server statement time a sale, ms anchor / ours: before 0.69-1.06 /
// 0.91-1.27 and 0.67-0.94 / 0.95-1.31; after 0.59-1.14 / 0.77-1.24 and
// 0.67-0.74 / 0.93-1.09. The wall clock gave 0.66x to 1.61x either way at
// this load (the anchor 5-21 ms), which decides nothing.
// Then, load 2-6, the trees with the delete and with the truncate in
// turns, three runs each, PostgreSQL ratios (ours / raw ms): the sale,
// delete 2.27x (5.82 / 2.49), 1.29x (2.59 / 2.01), 2.24x (4.70 / 2.03),
// truncate 1.96x (2.76 / 1.40), 1.32x (4.10 / 3.10), 1.25x (2.25 / 1.61);
// XMLSaleAdd, delete 2.17x (5.33 / 2.40), 1.59x (3.10 / 2.12), 0.80x
// (3.58 / 4.47), truncate 0.48x (1.66 / 3.17), 1.98x (5.01 / 2.53), 1.95x
// (2.98 / 1.50). One binary's client CPU a sale swung from run to run
// (XMLSaleAdd ours 0.69-1.72 ms, raw 0.66-1.37), so these decide nothing
// either; the server's counts above do. What ours does beyond the anchor
// on the server, on new tables at load 4: the captured tables' lock and
// highest IDs and the sale table's (0.07 of 0.36 ms of statement time a
// sale, the anchor's 0.27); its inserts take the anchor's time.
// The sale on SQLite, perf beside the anchor: nearly every sale made,
// wrote and removed a temporary file. The back office's sale was saved
// under a savepoint of the posting's transaction, and SQLite copies each
// page first written under a savepoint into its journal, which beyond
// 64 KiB goes to a file: the sale's header, lines and payments wrote more.
// A failed save takes the whole posting back, so the sale is now saved
// without a savepoint of its own. Release, the trees before and after in
// turns, medians of 5, ratio (ours ms): load 20, before 1.64, 1.51, 1.53
// (1.38-1.48 ms), after 1.33, 1.16, 1.38 (1.10-1.35 ms); load 2-8, before
// 1.38, 1.41, 1.40 (0.84-1.31 ms), after 1.09, 1.08, 1.09 (0.58-0.63 ms).
// ours_cpu_ms went from 1.02-1.54 to 0.67-1.37; the SQLite work and the
// system calls of ours now take what the anchor's take.
//   bin/corvix_bench --benchmark_filter='SaleExport|XMLSaleAdd|OrvaneImport'
#include <algorithm>
#include <chrono>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <unistd.h>
#include <ctime>
#include <benchmark/benchmark.h>
#include <QByteArray>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>
#include <QFileInfo>
// pxlib declares its functions without C linkage for C++.
extern "C" {
#include <paradox.h>
}

#include "backoffice/salebindings.h"
#include "backoffice/sqlsaleexport.h"
#include "bench/backofficesite.h"
#include "bench/fixtures.h"
#include "dataaccess/iokinds.h"
#include "dataaccess/orvanesales.h"
#include "dataaccess/quenby.h"
#include "objects/events/eventkinds.h"
#include "objects/suites/suiteinstall.h"
#include "objects/venue/venuekind.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/programfolder.h"
#include "sales/saleintake.h"
#include "sales/salerecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"
#include "tests/dataaccess/paradoxwriter.h"

using namespace framework::db;

namespace {

QTemporaryDir& dir() {
    static QTemporaryDir d;
    return d;
}

// The library's exports the export reaches, bound by dlsym.
struct Quenby final : backoffice::SaleLibraries {
    void* h = nullptr;
    decltype(&::Initialize) initialize = nullptr;
    decltype(&::Finalize) finalize = nullptr;
    decltype(&::MovementXMLAdd) movement = nullptr;
    decltype(&::SubmitKLSSale) submit = nullptr;
    decltype(&::XMLSaleAdd) xmlSale = nullptr;
    decltype(&::ProcessOrvaneSales) orvane = nullptr;
    decltype(&::OrvaneSalesImportsRunning) orvaneRunning = nullptr;
    bool load() {
        if (h) return true;
        h = dlopen(QDir(QStringLiteral(CORVIX_BENCH_BIN)).filePath(QStringLiteral("libQuenby.so")).toLocal8Bit().constData(),
                   RTLD_NOW);
        if (!h) return false;
        initialize = reinterpret_cast<decltype(initialize)>(dlsym(h, "Initialize"));
        finalize = reinterpret_cast<decltype(finalize)>(dlsym(h, "Finalize"));
        movement = reinterpret_cast<decltype(movement)>(dlsym(h, "MovementXMLAdd"));
        submit = reinterpret_cast<decltype(submit)>(dlsym(h, "SubmitKLSSale"));
        xmlSale = reinterpret_cast<decltype(xmlSale)>(dlsym(h, "XMLSaleAdd"));
        orvane = reinterpret_cast<decltype(orvane)>(dlsym(h, "ProcessOrvaneSales"));
        orvaneRunning = reinterpret_cast<decltype(orvaneRunning)>(dlsym(h, "OrvaneSalesImportsRunning"));
        return initialize && movement && submit && xmlSale && orvane && orvaneRunning;
    }
    bool MovementXMLAdd(const QByteArray& d) override { return movement(d.constData()) == 0; }
    bool SubmitKLSSale(const KelvoSaleRecord& s) override { return submit(&s) == 0; }
    int32_t SubmitSQLSale(const KelvoSaleRecord&, int32_t) override { return 0; }
    bool CashCountOpen(int32_t, double) override { return true; }
    bool CashCountAddMedia(int32_t, double) override { return true; }
    bool CashCountAddClerk(int32_t) override { return true; }
    bool CashCountClose() override { return true; }
    void ConsolidatedTillReport(int32_t, double, int32_t, int32_t, int32_t) override {}
} lib;

QByteArray record(uint16_t code, uint16_t value, int32_t amount) {
    QByteArray r(8, '\0');
    platform::ByteView v(r);
    v.setU16(0, code);
    v.setU16(2, value);
    v.setI32(4, amount);
    return r;
}

// A sale's buffered slots: the records in blocks of 31.
QByteArray saleSlots(uint16_t sale, const std::vector<QByteArray>& records) {
    QByteArray out;
    const size_t blocks = (records.size() + 30) / 31;
    for (size_t k = 0; k < blocks; ++k) {
        QByteArray b(int(sales::saleblock::Size), '\0');
        const sales::SaleBlock v{platform::ByteView(b)};
        v.setSaleNumber(sale);
        v.setAreaNumber(1);
        v.setPartNumber(uint8_t(blocks - 1 - k));
        const size_t n = std::min<size_t>(31, records.size() - k * 31);
        v.setRecordCount(uint8_t(n));
        for (size_t i = 0; i < n; ++i) v.record(int(i)).bytes().copyIn(0, records[k * 31 + i].constData(), 8);
        out += sales::MakeBufferedSaleBlock(7, b);
    }
    return out;
}

struct Site {
    TBackend backend;
    QSqlDatabase raw;
    bool ok = false;
    explicit Site(TBackend b) : backend(b) {
        qputenv("CORVIX_SETTINGS", dir().path().toLocal8Bit());
        qputenv("CORVIX_HOME", dir().path().toLocal8Bit());
        platform::setProgramFolder(dir().path() + QLatin1Char('/'));
        const QString file = dir().filePath(QStringLiteral("sales%1.sqlite").arg(int(b)));
        QFile::remove(file);
        bench::StartBackOfficeApplication(b, file);
        objects::InstallVenueKinds();
        objects::rows::InstallTillKinds();
        objects::rows::InstallStockKinds();
        objects::rows::InstallEventKinds();
        // The captured-sale and sale tables SubmitKLSSale writes.
        dataaccess::InstallDataAccessKinds();
        objects::suites::InstallSuiteKinds();
        TQtDatabaseDirector& d = *ApplicationDatasource()->Global();
        if (!d.Connect() || !SetupBackOfficeSchema(d).ok) return;
        // The tables start empty and new. On PostgreSQL a delete leaves the
        // earlier runs' rows in the tables and their indexes until a vacuum,
        // which the sales' table locks keep turning away ("lock not
        // available"), and every sale then steps over them: the anchor where
        // it takes the same keys again, ours also in its highest-ID reads,
        // which walk down the dead entries above the IDs it takes again. A
        // site whose IDs only grow meets neither. Truncated, both sides meet
        // the same new tables.
        const QStringList emptied{QStringLiteral("tblLocation"), QStringLiteral("tblTill"), QStringLiteral("tblMovementType"),
                                  QStringLiteral("tblStock"), QStringLiteral("tblLocationStockMovement"),
                                  QStringLiteral("tblCapturedSaleNew"), QStringLiteral("tblCapturedSaleNewItem"),
                                  QStringLiteral("tblCapturedSaleNewTransaction"), QStringLiteral("tblSaleItem"),
                                  QStringLiteral("tblSaleTransaction"), QStringLiteral("tblSale")};
        if (b != TBackend::PostgreSQL || !d.Run(QStringLiteral("truncate table ") + emptied.join(QStringLiteral(", ")))->IsSuccessful())
            for (const QString& t : emptied)
                d.Run(QStringLiteral("delete from ") + t);
        d.Run(QStringLiteral("insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, "
                             "TransferFromLocationID2, StockFamilyID, TrailerText) values (101, 1, 'Bar', 0, 0, 0, '')"));
        d.Run(QStringLiteral("insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, TerminalTypeID, "
                             "MemoryTotal, MemoryAvailable, Snoopy, RAMFile, RAMVersion) values (207, 7, 'Till', 101, 0, '1', 1, "
                             "0, 0, 'N', '', 0)"));
        // Orvane store 12: location and till 1012.
        d.Run(QStringLiteral("insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, "
                             "TransferFromLocationID2, StockFamilyID, TrailerText) values (110, 1012, 'Site 12', 0, 0, 0, '')"));
        d.Run(QStringLiteral("insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, TerminalTypeID, "
                             "MemoryTotal, MemoryAvailable, Snoopy, RAMFile, RAMVersion) values (210, 1012, 'Site 12 Till', 110, "
                             "0, '1', 1, 0, 0, 'N', '', 0)"));
        d.Run(QStringLiteral("insert into tblMovementType (ID, Description) values (8, 'Stocktake')"));
        // Stocktake requests are posted (without it a stocktake document
        // posts nothing).
        d.Run(QStringLiteral("delete from tblSystemOption where ID = 94"));
        d.Run(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (94, 'N', 'Stocktake requests')"));
        for (int i = 1; i <= 100; ++i)
            d.Run(QStringLiteral("insert into tblStock (ID, PLU, Description, ShortDescription, StockType, DataInputUnitType, "
                                 "SellingUnitType, StockUnitBaseQty, TransferUnitBaseQty, BaseUnitID, TransferUnitID, "
                                 "ChargeableItemID, ChargeableRecipeID, TotalQuantityOnHand, TotalQuantityOnOrder) values "
                                 "(?, ?, 'Item', 'Item', 'S', 'B', 'B', 1, 1, 0, 0, 0, 0, 0, 0)"),
                  {SqlInt(400 + i), SqlInt(i)});
        raw = bench::AddRawBackOffice(b, file, QStringLiteral("bench.sale.raw.%1").arg(int(b)));
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        tillstore::SystemSettings().setSqlMode(1);
        platform::SettingsStore::machine().writeString(QStringLiteral("Software\\Kelvo POS\\Corvix\\DataAccess"),
                                                       dataaccess::kOrvaneTemporaryFolderValue, dir().filePath(QStringLiteral("PQ_Temp")));
        // The library serves one back office at a time: the last engine's let go.
        if (lib.load()) lib.finalize();
        // The raw SQLite connection commits as the library's does (WAL,
        // synchronous NORMAL: no sync at each commit).
        ok = raw.open() && (b != TBackend::SQLite || QSqlQuery(raw).exec(QStringLiteral("PRAGMA synchronous=NORMAL"))) &&
             lib.load() && lib.initialize();
    }
};
Site* site(TBackend b) {
    static Site* current = nullptr;
    if (!current || current->backend != b) {
        delete current;
        current = new Site(b);
    }
    return current->ok ? current : nullptr;
}

// A till's buffer holding a sale's slots, written and opened before the
// export is timed: the export reads the sale from it and posts it.
struct Buffer {
    int fd = -1;
    uint32_t blocks = 0;
    explicit Buffer(const QByteArray& bytes) : blocks(uint32_t(bytes.size() / int(sales::bufferedblock::Size))) {
        const QString path = platform::programPath(QStringLiteral("7.sls"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        f.close();
        fd = platform::files().open(path, O_RDONLY, platform::ShareMode::DenyNone);
    }
    ~Buffer() {
        if (fd >= 0) platform::files().close(fd);
    }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    // The export of the buffer's sale; the handle's position is kept.
    bool post() {
        sales::SaleToPost sale;
        sale.tillId = 7;
        sale.blockCount = blocks;
        sale.bufferHandle = fd;
        uint16_t clerk = 0;
        backoffice::SqlSaleExport e(lib, {[](uint16_t, tillstore::SRMStruct&) { return false; }, {}, {}, {}, {},
                                          [](int) { return QString(); }, {}, {}});
        return e.ExportSQLSale({sale, &clerk});
    }
};

// Each iteration's time, for the p99 of one sale (or document) posted.
struct Latencies {
    std::vector<double> ms;
    std::chrono::steady_clock::time_point t0;
    void start() { t0 = std::chrono::steady_clock::now(); }
    void stop() { ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count()); }
    void report(benchmark::State& state, const char* name = "p99_ms") {
        std::sort(ms.begin(), ms.end());
        if (!ms.empty()) state.counters[name] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    }
    // Sales a second over the iterations' whole time.
    double perSecond() const {
        double total = 0;
        for (double m : ms) total += m;
        return total > 0 ? double(ms.size()) * 1e3 / total : 0;
    }
};

// The XMLSaleAdd anchor: what the call reads and writes for one sale, by
// raw prepared QSqlQuery. Before the transaction: the packet's till and its
// location, the location's price levels (a till names a line's level by its
// place among them) and the check for the same sale stored before. In one
// transaction: the till's row ID, the captured sale with its items and its
// payment; the look-ups of the back office's own sale (the till, the clerk,
// the member, the location, the items' stock rows by PLU in one statement,
// the payment's media, the event of the location at the sale's time); that
// sale with its lines and its payment; the posted count. Its rows take keys
// of their own below zero (the library makes its keys under a lock of the
// tables and a read of their highest IDs, which the anchor leaves out).
struct RawXMLSale {
    QSqlDatabase& db;
    QSqlQuery till, location, levels, same, tillRow, capture, captureItem, captureTender, saleTill, clerk, member,
        saleLocation, stock, media, event, sale, saleItem, saleTender, posted;
    struct Item {
        int plu, level;
        double quantity, price;
        QString text;
    };
    struct Tender {
        int media;
        double amount;
        int tag, member;
    };
    struct Sale {
        int number = 0, till = 0, location = 0, clerk = 0;
        double date = 0;
        std::vector<Item> items;
        std::vector<Tender> tenders;
    };
    static inline qint64 key = -1000000;
    explicit RawXMLSale(QSqlDatabase& d)
        : db(d), till(d), location(d), levels(d), same(d), tillRow(d), capture(d), captureItem(d), captureTender(d),
          saleTill(d), clerk(d), member(d), saleLocation(d), stock(d), media(d), event(d), sale(d), saleItem(d),
          saleTender(d), posted(d) {
        till.prepare(QStringLiteral("select ID, LocationID from tblTill where LogicalID = ?"));
        location.prepare(QStringLiteral("select ID from tblLocation where ID = ?"));
        levels.prepare(QStringLiteral("select ID, PriceLevelID from tblLocationPriceLevel where LocationID = ? order by PriceLevelID"));
        same.prepare(QStringLiteral("select ID from tblCapturedSaleNew where TillLogicalID = ? and SaleNumber = ? and SaleDate = ?"));
        tillRow.prepare(QStringLiteral("select ID from tblTill where LogicalID = ?"));
        capture.prepare(QStringLiteral(
            "insert into tblCapturedSaleNew (ID, TillID, SaleNumber, SaleDate, ConvertState, TillLogicalID, LocationLogicalID, "
            "ClerkLogicalID, TableNumber, AccountID, MemberID, TagCharge, CreditCard, Posted, TagBalance, PointsBalance, "
            "PointsEarned, Notes, Reserved) values (?, ?, ?, ?, 'N', ?, ?, ?, 0, 0, 0, 0, NULL, 'N', 0, 0, 0, '', 0)"));
        captureItem.prepare(QStringLiteral(
            "insert into tblCapturedSaleNewItem (ID, CapturedSaleID, ClerkID, StockID, PriceLevelID, Quantity, Price, "
            "TaxInclusive, TaxExclusive, Discount, StringData, Points) values (?, ?, 0, ?, ?, ?, ?, 0, 0, 0, ?, 0)"));
        captureTender.prepare(QStringLiteral("insert into tblCapturedSaleNewTransaction (ID, CapturedSaleID, MediaID, Amount, "
                                             "TagID, MemberID, Points) values (?, ?, ?, ?, ?, ?, 0)"));
        saleTill.prepare(QStringLiteral("select ID, LocationID, Description from tblTill where LogicalID = ?"));
        clerk.prepare(QStringLiteral("select ID from tblClerk where LogicalID = ?"));
        member.prepare(QStringLiteral("select ID from tblMember where LogicalID = ?"));
        saleLocation.prepare(QStringLiteral("select ID from tblLocation where LogicalID = ?"));
        QStringList marks;
        for (int i = 0; i < 10; ++i) marks << QStringLiteral("?");
        stock.prepare(QStringLiteral("select PLU, min(ID) from tblStock where PLU in (%1) group by PLU").arg(marks.join(QStringLiteral(", "))));
        media.prepare(QStringLiteral("select ID, LogicalID from tblMedia where LogicalID = ? and COALESCE(IsDeleted, 'N') = 'N'"));
        event.prepare(QStringLiteral("select E.ID from tblEvent E join tblEventLocation EL on EL.EventID = E.ID join "
                                     "tblEventHistory EH on EH.EventID = E.ID where EL.LocationID = ? and EH.StartTime <= ? "
                                     "and (EH.EndTime is null or EH.EndTime < ? or EH.EndTime > ?) order by E.ID"));
        sale.prepare(QStringLiteral("insert into tblSale (ID, LogicalID, SaleNumber, SaleDate, EventID, LocationID, TillID, "
                                    "ClerkID, MemberID, TableNumber, Notes, AccountID) values (?, 0, ?, ?, ?, ?, ?, ?, ?, 0, NULL, 0)"));
        saleItem.prepare(QStringLiteral("insert into tblSaleItem (ID, SaleID, StockID, ClerkID, PriceLevelID, UnitPrice, "
                                        "UnitQuantity, TotalPrice, StringData, TaxInclusive, TaxExclusive, Adjusted, StockPLU) "
                                        "values (?, ?, ?, 0, ?, ?, ?, ?, ?, 0, 0, ?, ?)"));
        saleTender.prepare(QStringLiteral("insert into tblSaleTransaction (ID, SaleID, MediaID, Amount, Adjusted, MediaLogicalID) "
                                          "values (?, ?, ?, ?, 'N', ?)"));
        posted.prepare(QStringLiteral("update tblCapturedSaleState set Posted = Posted + 1, LastUpdate = ? where ID = 1"));
    }
    // The first column of the first row of a look-up of one value, 0 for none.
    static qint64 first(QSqlQuery& q, const std::vector<QVariant>& values, int column = 0) {
        for (const QVariant& v : values) q.addBindValue(v);
        q.exec();
        const qint64 v = q.next() ? q.value(column).toLongLong() : 0;
        q.finish();
        return v;
    }
    // False when a statement was refused.
    bool post(Sale& s) {
        const QDateTime date = platform::fromDateTimeValue(s.date);
        till.addBindValue(s.till);
        till.exec();
        const bool tillFound = till.next();
        const qint64 locationOfTill = tillFound ? till.value(1).toLongLong() : 0;
        till.finish();
        if (!tillFound || first(location, {locationOfTill}) == 0) return false;
        levels.addBindValue(locationOfTill);
        levels.exec();
        std::vector<int> active;
        while (levels.next()) active.push_back(levels.value(1).toInt());
        levels.finish();
        for (Item& i : s.items)
            if ((i.level < 21 || i.level > 40) && i.level >= 1 && i.level <= int(active.size())) i.level = active[size_t(i.level - 1)];
        return store(s);
    }
    // The sale once its lines' levels are known: the check for the same sale
    // stored before, then the transaction (SubmitKLSSale's work whole).
    bool store(Sale& s) {
        const QDateTime date = platform::fromDateTimeValue(s.date);
        if (first(same, {s.till, s.number, date}) != 0) return true;
        bool ok = db.transaction();
        const qint64 tillID = first(tillRow, {s.till});
        const qint64 captured = --key;
        for (const QVariant& v : {QVariant(captured), QVariant(tillID), QVariant(s.number), QVariant(date), QVariant(s.till),
                                  QVariant(s.location), QVariant(s.clerk)})
            capture.addBindValue(v);
        ok = capture.exec() && ok;
        for (const Item& i : s.items) {
            for (const QVariant& v : {QVariant(--key), QVariant(captured), QVariant(i.plu), QVariant(i.level), QVariant(i.quantity),
                                      QVariant(i.price), QVariant(i.text)})
                captureItem.addBindValue(v);
            ok = captureItem.exec() && ok;
        }
        for (const Tender& t : s.tenders) {
            for (const QVariant& v : {QVariant(--key), QVariant(captured), QVariant(t.media), QVariant(t.amount), QVariant(t.tag),
                                      QVariant(t.member)})
                captureTender.addBindValue(v);
            ok = captureTender.exec() && ok;
        }
        // The back office's own sale.
        saleTill.addBindValue(s.till);
        saleTill.exec();
        const qint64 saleTillID = saleTill.next() ? saleTill.value(0).toLongLong() : 0;
        saleTill.finish();
        const qint64 clerkID = first(clerk, {s.clerk});
        const qint64 memberID = first(member, {QVariant(0)});
        const qint64 locationID = first(saleLocation, {s.location});
        std::map<int, qint64> stockRows;
        for (const Item& i : s.items) stock.addBindValue(i.plu);
        stock.exec();
        while (stock.next()) stockRows[stock.value(0).toInt()] = stock.value(1).toLongLong();
        stock.finish();
        std::vector<std::pair<qint64, int>> tenderMedia;
        for (const Tender& t : s.tenders) {
            media.addBindValue(t.media);
            media.exec();
            tenderMedia.emplace_back(media.next() ? media.value(0).toLongLong() : 0, t.media);
            media.finish();
        }
        const qint64 eventID = first(event, {locationID, date, platform::fromDateTimeValue(1.0), date});
        const qint64 saleID = --key;
        for (const QVariant& v : {QVariant(saleID), QVariant(QString::number(s.number)), QVariant(date), QVariant(eventID),
                                  QVariant(locationID), QVariant(saleTillID), QVariant(clerkID), QVariant(memberID)})
            sale.addBindValue(v);
        ok = sale.exec() && ok;
        for (const Item& i : s.items) {
            const qint64 stockID = stockRows.count(i.plu) ? stockRows[i.plu] : 0;
            for (const QVariant& v :
                 {QVariant(--key), QVariant(saleID), QVariant(stockID), QVariant(i.level), QVariant(i.quantity != 0 ? i.price / i.quantity : 0),
                  QVariant(i.quantity), QVariant(i.price), QVariant(i.text),
                  QVariant(stockID != 0 ? QStringLiteral("N") : QStringLiteral("E")), QVariant(i.plu)})
                saleItem.addBindValue(v);
            ok = saleItem.exec() && ok;
        }
        for (size_t n = 0; n < s.tenders.size(); ++n) {
            for (const QVariant& v : {QVariant(--key), QVariant(saleID), QVariant(tenderMedia[n].first), QVariant(s.tenders[n].amount),
                                      QVariant(tenderMedia[n].second)})
                saleTender.addBindValue(v);
            ok = saleTender.exec() && ok;
        }
        posted.addBindValue(QDateTime::currentDateTime());
        ok = posted.exec() && ok;
        return db.commit() && ok;
    }
    QString lastError() const {
        QString e;
        for (const QSqlQuery* q : {&capture, &captureItem, &captureTender, &sale, &saleItem, &saleTender, &posted})
            e += q->lastError().text();
        return e;
    }
};


// This thread's CPU time, seconds.
double threadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The CPU time the PostgreSQL server spent for ours and for the anchor
// (their sessions' processes on this machine, read from /proc in clock
// ticks), which the machine's load does not change as it changes the wall
// clock. The anchor's session is the raw connection's; ours are the
// database's other client sessions (the library's and the site's idle
// one), found once ours has connected.
struct ServerCpu {
    std::vector<int> ours, raw;
    double oursStart = 0, rawStart = 0;
    int64_t startIteration = -1;
    static double seconds(const std::vector<int>& pids) {
        double ticks = 0;
        for (int pid : pids) {
            QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QByteArray line = f.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            // utime and stime: the stat line's 14th and 15th fields.
            if (fields.size() > 12) ticks += fields[11].toDouble() + fields[12].toDouble();
        }
        return ticks / double(sysconf(_SC_CLK_TCK));
    }
    // At the end of an iteration: the first one finds the sessions.
    void mark(QSqlDatabase& db, int64_t iteration) {
        if (startIteration >= 0 || db.driverName() != QLatin1String("QPSQL")) return;
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("select pg_backend_pid()")) && q.next()) raw.push_back(q.value(0).toInt());
        if (q.exec(QStringLiteral("select pid from pg_stat_activity where datname = current_database() and "
                                  "backend_type = 'client backend' and pid <> pg_backend_pid()")))
            while (q.next()) ours.push_back(q.value(0).toInt());
        oursStart = seconds(ours);
        rawStart = seconds(raw);
        startIteration = iteration;
    }
    void report(benchmark::State& state) const {
        const int64_t n = int64_t(state.iterations()) - startIteration;
        if (startIteration < 0 || n <= 0) return;
        state.counters["server_cpu_ms"] = (seconds(ours) - oursStart) * 1e3 / double(n);
        state.counters["raw_server_cpu_ms"] = (seconds(raw) - rawStart) * 1e3 / double(n);
    }
};

// A till's 10-item sale datapacket (till 7 at the bar) with one payment.
QByteArray tenItemPacket(int number) {
    QByteArray items;
    for (int i = 1; i <= 10; ++i)
        items += QStringLiteral("<SALEITEM StockID=\"%1\" PriceLevelID=\"1\" Price=\"%2\" Quantity=\"1\" StringData=\"\"/>")
                     .arg(400 + i)
                     .arg(100 * i)
                     .toLatin1();
    return QStringLiteral("<DATAPACKET><PARAMETERS></PARAMETERS><SALEDATA><SALE SaleID=\"%1\" TillID=\"7\" LocationID=\"1\" "
                          "SaleDate=\"46082.5\" ClerkID=\"5\"><SALEITEMDATA>")
               .arg(number)
               .toLatin1() +
           items +
           QByteArrayLiteral("</SALEITEMDATA><SALETRANSACTIONDATA><SALETRANSACTION MediaID=\"1\" Amount=\"5500\" "
                             "TagID=\"0\" MemberID=\"NA\"/></SALETRANSACTIONDATA></SALE></SALEDATA></DATAPACKET>");
}

// XMLSaleAdd of a 10-item sale and its anchor (QXmlStreamReader and the same
// look-ups and inserts in one raw transaction, RawXMLSale) take turns in each
// iteration, so a change of the machine's load meets both alike: ours_ms and
// raw_ms are medians of one sale, p99_ms and sales/s ours, raw_p99_ms and
// raw_sales/s the anchor's.
void BM_XMLSaleAddTenItemSale(benchmark::State& state) {
    Site* s = site(TBackend(state.range(0)));
    if (!s) return state.SkipWithError("no back office");
    RawXMLSale raw(s->raw);
    static int number = 0, rawNumber = 200000;
    bench::Paired paired;
    Latencies l, rawL;
    double oursSeconds = 0, oursCpu = 0, rawCpu = 0;
    ServerCpu server;
    int64_t done = 0;
    for (auto _ : state) {
        const QByteArray packet = tenItemPacket(++number);
        int32_t result = 0;
        l.start();
        const double c0 = threadCpu();
        const double t = bench::Paired::seconds([&] { result = lib.xmlSale(packet.constData()); });
        oursCpu += threadCpu() - c0;
        l.stop();
        if (result != 0) return state.SkipWithError("sale refused");
        paired.ours(t);
        oursSeconds += t;
        const QByteArray rawPacket = tenItemPacket(++rawNumber);
        bool read = true, posted = true;
        const double a0 = threadCpu();
        rawL.start();
        paired.anchor(bench::Paired::seconds([&] {
            QXmlStreamReader x(rawPacket);
            RawXMLSale::Sale sale;
            while (!x.atEnd()) {
                if (x.readNext() != QXmlStreamReader::StartElement) continue;
                const QXmlStreamAttributes a = x.attributes();
                if (x.name() == QLatin1String("SALE")) {
                    sale.number = a.value(QLatin1String("SaleID")).toInt();
                    sale.till = a.value(QLatin1String("TillID")).toInt();
                    sale.location = a.value(QLatin1String("LocationID")).toInt();
                    sale.date = a.value(QLatin1String("SaleDate")).toDouble();
                    sale.clerk = a.value(QLatin1String("ClerkID")).toInt();
                } else if (x.name() == QLatin1String("SALEITEM")) {
                    sale.items.push_back({a.value(QLatin1String("StockID")).toInt(), a.value(QLatin1String("PriceLevelID")).toInt(),
                                          a.value(QLatin1String("Quantity")).toDouble(),
                                          a.value(QLatin1String("Price")).toDouble() / 100,
                                          a.value(QLatin1String("StringData")).toString()});
                } else if (x.name() == QLatin1String("SALETRANSACTION")) {
                    sale.tenders.push_back({a.value(QLatin1String("MediaID")).toInt(), a.value(QLatin1String("Amount")).toDouble() / 100,
                                            a.value(QLatin1String("TagID")).toInt(), a.value(QLatin1String("MemberID")).toInt()});
                }
            }
            read = !x.hasError() && sale.items.size() == 10;
            posted = read && raw.post(sale);
        }));
        rawL.stop();
        rawCpu += threadCpu() - a0;
        if (!read) return state.SkipWithError("packet misread");
        if (!posted) return state.SkipWithError(raw.lastError().toStdString().c_str());
        server.mark(s->raw, ++done);
    }
    l.report(state);
    rawL.report(state, "raw_p99_ms");
    paired.report(state, "raw_ms");
    server.report(state);
    if (oursSeconds > 0) state.counters["sales/s"] = double(state.iterations()) / oursSeconds;
    state.counters["raw_sales/s"] = rawL.perSecond();
    state.counters["ours_cpu_ms"] = oursCpu * 1e3 / double(state.iterations());
    state.counters["raw_cpu_ms"] = rawCpu * 1e3 / double(state.iterations());
}

// A till's ordinary sale of 10 items (PLUs 1 to 10 at 1.00 to 10.00) paid
// by media 1, from the buffer to committed rows, and its anchor take turns
// in each iteration (bench::Paired). The export walks the sale and hands it
// to SubmitKLSSale, which stores the captured sale, its items and payment
// and posts the back office's own sale with its lines, payment and the
// posted count. The anchor does that work by raw prepared QSqlQuery
// (RawXMLSale::store, the datapacket's price-level reads left out): the
// check for the same sale stored before, then in one transaction the till's
// row ID, the captured rows, the look-ups of the back office's sale and its
// rows. ours_ms and raw_ms are medians of one sale, p99_ms and sales/s
// ours, raw_p99_ms and raw_sales/s the anchor's; ours_cpu_ms and raw_cpu_ms
// each side's CPU a sale on the bench thread.
void BM_SaleExportTenItemSale(benchmark::State& state) {
    Site* s = site(TBackend(state.range(0)));
    if (!s) return state.SkipWithError("no back office");
    RawXMLSale raw(s->raw);
    // Numbers go on across runs: a sale number stored before within the
    // same second would be answered as stored, not posted again.
    static uint16_t number = 0;
    static int rawNumber = 300000;
    bench::Paired paired;
    Latencies l, rawL;
    double oursSeconds = 0, oursCpu = 0, rawCpu = 0;
    ServerCpu server;
    int64_t done = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (++number == 0) ++number;
        std::vector<QByteArray> records;
        for (int i = 1; i <= 10; ++i) records.push_back(record(uint16_t(i), 1, 100 * i));
        records.push_back(record(sales::salerecord::Media, 1, 5500));
        Buffer buffer(saleSlots(number, records));
        state.ResumeTiming();
        bool posted = false;
        const double c0 = threadCpu();
        l.start();
        const double t = bench::Paired::seconds([&] { posted = buffer.post(); });
        l.stop();
        oursCpu += threadCpu() - c0;
        if (!posted) return state.SkipWithError("sale refused");
        paired.ours(t);
        oursSeconds += t;
        RawXMLSale::Sale sale;
        sale.number = ++rawNumber;
        sale.till = 7;
        sale.location = 1;
        sale.date = platform::toDateTimeValue(QDateTime::currentDateTime());
        for (int i = 1; i <= 10; ++i) sale.items.push_back({i, 1, 1.0, double(i), QString()});
        sale.tenders.push_back({1, 55.0, 0, 0});
        bool stored = false;
        const double a0 = threadCpu();
        rawL.start();
        paired.anchor(bench::Paired::seconds([&] { stored = raw.store(sale); }));
        rawL.stop();
        rawCpu += threadCpu() - a0;
        if (!stored) return state.SkipWithError(raw.lastError().toStdString().c_str());
        server.mark(s->raw, ++done);
    }
    l.report(state);
    rawL.report(state, "raw_p99_ms");
    paired.report(state, "raw_ms");
    server.report(state);
    if (oursSeconds > 0) state.counters["sales/s"] = double(state.iterations()) / oursSeconds;
    state.counters["raw_sales/s"] = rawL.perSecond();
    state.counters["ours_cpu_ms"] = oursCpu * 1e3 / double(state.iterations());
    state.counters["raw_cpu_ms"] = rawCpu * 1e3 / double(state.iterations());
}

// The stocktake anchor: what posting a counted stocktake document writes,
// by raw prepared QSqlQuery in one transaction: the location's current
// stocktake and its entry, the entry's items, the document's stock rows by
// PLU in one statement (their data-input unit), then each line's item with
// its counts (the count of its unit set and posted, the others 0 and not
// posted) and its counted total.
struct RawStocktake {
    QSqlDatabase& db;
    QSqlQuery take, entry, items, stock, item;
    explicit RawStocktake(QSqlDatabase& d) : db(d), take(d), entry(d), items(d), stock(d), item(d) {
        take.prepare(QStringLiteral("select T.ID from tblStockTake T join tblStockTakeLocation L on L.StockTakeID = T.ID "
                                    "where L.LocationID = ? and L.Available = 'Y' and COALESCE(T.StockTakeState, '') <> 'C' order by T.DateDue"));
        entry.prepare(QStringLiteral("select ID from tblStockTakeLocation where StockTakeID = ? and LocationID = ?"));
        items.prepare(QStringLiteral("select ID, StockID from tblStockTakeLocationItem where StockTakeLocationID = ?"));
        QStringList marks;
        for (int i = 0; i < 100; ++i) marks << QStringLiteral("?");
        stock.prepare(QStringLiteral("select PLU, ID, DataInputUnitType from tblStock where PLU in (%1)").arg(marks.join(QStringLiteral(", "))));
        item.prepare(QStringLiteral("update tblStockTakeLocationItem set CountBaseUnitQuantity = ?, CountBaseUnitQuantityPosted = 'Y', "
                                    "CountTransferUnitQuantity = 0, CountTransferUnitQuantityPosted = 'N', CountStockUnitQuantity = 0, "
                                    "CountStockUnitQuantityPosted = 'N', CountPurchaseUnitQuantity = 0, "
                                    "CountPurchaseUnitQuantityPosted = 'N', CountTotalBaseUnitQuantity = ? where ID = ?"));
    }
    // False when a statement was refused or an item is missing.
    bool post(const std::vector<std::pair<int, double>>& lines) {
        bool ok = db.transaction();
        take.addBindValue(101);
        ok = take.exec() && ok;
        const qint64 takeID = take.next() ? take.value(0).toLongLong() : 0;
        take.finish();
        entry.addBindValue(takeID);
        entry.addBindValue(101);
        ok = entry.exec() && ok;
        const qint64 entryID = entry.next() ? entry.value(0).toLongLong() : 0;
        entry.finish();
        items.addBindValue(entryID);
        ok = items.exec() && ok;
        std::map<qint64, qint64> itemOfStock;
        while (items.next()) itemOfStock[items.value(1).toLongLong()] = items.value(0).toLongLong();
        items.finish();
        for (const auto& [plu, quantity] : lines) stock.addBindValue(plu);
        ok = stock.exec() && ok;
        std::map<int, qint64> stockOfPLU;
        while (stock.next()) stockOfPLU[stock.value(0).toInt()] = stock.value(1).toLongLong();
        stock.finish();
        for (const auto& [plu, quantity] : lines) {
            const auto found = itemOfStock.find(stockOfPLU[plu]);
            if (found == itemOfStock.end()) ok = false;
            item.addBindValue(quantity);
            item.addBindValue(quantity);
            item.addBindValue(found == itemOfStock.end() ? 0 : found->second);
            ok = item.exec() && ok;
        }
        return db.commit() && ok;
    }
    QString lastError() const { return take.lastError().text() + items.lastError().text() + item.lastError().text(); }
};

// A counted stocktake document of 100 lines (PLUs 1 to 100, 2 each) at the
// bar, from the buffer to committed rows, and its anchor take turns in each
// iteration. The export sends it as one MOVEMENT document; MovementXMLAdd
// reads it and posts it through the movement calls: the location's current
// stocktake (made with its items by the first document), each line's item
// with its counts. ours_ms and raw_ms are medians of one document;
// ours_cpu_ms and raw_cpu_ms each side's mean CPU a document on the bench
// thread, which the load sways less than the wall clock.
//
// Figures (release, 3 alternating runs of two build trees, each 5 repeats,
// medians; machine loaded, load 6-9, so the anchor reads 0.50-0.56 ms
// where it reads 0.27-0.29 quiet):
//   stock rows read lean for a stocktake document (the columns its counts
//   and receipts read), instead of whole row objects and a whole movement
//   line per document line:
//     SQLite      3.78x 3.60x 3.67x -> 2.48x 2.25x 2.19x
//                 (ours 1.87-2.13 ms -> 1.15-1.40 ms)
//     PostgreSQL  0.31x 0.30x 0.41x -> 0.20x 0.20x 0.22x
//                 (ours 5.8-7.0 ms -> 4.7-6.4 ms)
//   the stock rows and the entry's lines read into sinks, the entry's lines
//   in ID order without the engine's sort, and the per-line log text built
//   in one text (ratio, CPU ratio; load 5-6.6):
//     SQLite      1.86x 1.80x 1.76x (1.84x 1.80x 1.77x)
//              -> 1.61x 1.57x 1.61x (1.58x 1.55x 1.59x)
//                 (ours 0.80-0.83 ms -> 0.69-0.71 ms in the two quieter rounds)
void BM_SaleExportStocktakeHundredLines(benchmark::State& state) {
    Site* s = site(TBackend(state.range(0)));
    if (!s) return state.SkipWithError("no back office");
    std::vector<QByteArray> records;
    for (int i = 1; i <= 100; ++i) records.push_back(record(uint16_t(i), 2, 100));
    // The marker closes the last block: a stock take kept as counted.
    records.push_back(record(65535, 65025, 0));
    const QByteArray b = saleSlots(1, records);
    std::vector<std::pair<int, double>> lines;
    for (int i = 1; i <= 100; ++i) lines.emplace_back(i, 2.0);
    RawStocktake raw(s->raw);
    {
        // The first document makes the day's stocktake and its items.
        Buffer first(b);
        if (!first.post()) return state.SkipWithError("movement refused");
    }
    bench::Paired paired;
    Latencies l;
    double oursCpu = 0, rawCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Buffer buffer(b);
        state.ResumeTiming();
        bool posted = false;
        l.start();
        const double c0 = threadCpu();
        paired.ours(bench::Paired::seconds([&] { posted = buffer.post(); }));
        oursCpu += threadCpu() - c0;
        l.stop();
        if (!posted) return state.SkipWithError("movement refused");
        bool stored = false;
        const double a0 = threadCpu();
        paired.anchor(bench::Paired::seconds([&] { stored = raw.post(lines); }));
        rawCpu += threadCpu() - a0;
        if (!stored) return state.SkipWithError(raw.lastError().toStdString().c_str());
    }
    l.report(state);
    paired.report(state, "raw_ms");
    state.counters["ours_cpu_ms"] = oursCpu * 1e3 / double(state.iterations());
    state.counters["raw_cpu_ms"] = rawCpu * 1e3 / double(state.iterations());
}

// An Orvane store's sale folder: 100 sales of 10 items and one payment.
constexpr int kOrvaneSales = 100, kOrvaneRows = kOrvaneSales * 12;
bool writeOrvaneFolder(const QString& folder) {
    static const paradoxtest::TSaleFolder f = [] {
        paradoxtest::TSaleFolder f;
        static std::vector<QByteArray> numbers;
        for (int n = 1; n <= kOrvaneSales; ++n) numbers.push_back(QByteArray::number(n));
        const QDateTime noon(QDate(2026, 3, 1), QTime(12, 30));
        for (int n = 1; n <= kOrvaneSales; ++n) {
            f.headers.push_back({n, noon, numbers[size_t(n - 1)].constData(), 12});
            for (int i = 1; i <= 10; ++i) f.items.push_back({n, 1, i, 1.0, 100.0 * i});
            f.media.push_back({n, 1, 5500.0});
        }
        return f;
    }();
    return f.Write(folder);
}

void orvaneRate(benchmark::State& state, double seconds) {
    state.counters["rows/s"] = seconds > 0 ? double(state.iterations()) * kOrvaneRows / seconds : 0;
}

void BM_OrvaneImportSaleFolder(benchmark::State& state) {
    Site* s = site(TBackend(state.range(0)));
    if (!s) return state.SkipWithError("no back office");
    const QString imports = dir().filePath(QStringLiteral("orvane"));
    int delivery = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool written = writeOrvaneFolder(imports + QStringLiteral("/12/%1").arg(++delivery));
        state.ResumeTiming();
        if (!written) return state.SkipWithError("pxlib refused the folder");
        const auto t0 = std::chrono::steady_clock::now();
        if (lib.orvane(QFile::encodeName(imports).constData()) != 1) return state.SkipWithError("import not started");
        while (lib.orvaneRunning() > 0) QThread::usleep(200);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (QFileInfo::exists(imports + QStringLiteral("/12/%1").arg(delivery))) return state.SkipWithError("folder kept");
    }
    orvaneRate(state, seconds);
}

// Every record of one table through pxlib, each column by its kind.
bool readTable(const QString& file, std::vector<std::vector<double>>& rows) {
    rows.clear();
    pxdoc_t* doc = PX_new();
    if (!doc || PX_open_file(doc, QFile::encodeName(file).constData()) < 0) return false;
    const int fields = PX_get_num_fields(doc);
    std::vector<char> record(size_t(doc->px_head->px_recordsize));
    for (int n = 0; n < PX_get_num_records(doc); ++n) {
        if (!PX_get_record(doc, n, record.data())) break;
        std::vector<double> row;
        char* data = record.data();
        for (int c = 0; c < fields; ++c) {
            const pxfield_t* f = PX_get_field(doc, c);
            double v = 0;
            long l = 0;
            char* text = nullptr;
            if (f->px_ftype == pxfLong && PX_get_data_long(doc, data, f->px_flen, &l) > 0) v = double(l);
            else if ((f->px_ftype == pxfNumber || f->px_ftype == pxfTimestamp) && PX_get_data_double(doc, data, f->px_flen, &v) <= 0) v = 0;
            else if (f->px_ftype == pxfAlpha && PX_get_data_alpha(doc, data, f->px_flen, &text) > 0) {
                v = atof(text);
                doc->free(doc, text);
            }
            row.push_back(v);
            data += f->px_flen;
        }
        rows.push_back(std::move(row));
    }
    PX_close(doc);
    PX_delete(doc);
    return true;
}

void BM_OrvaneImportSaleFolderRaw(benchmark::State& state) {
    Site* s = site(TBackend(state.range(0)));
    if (!s) return state.SkipWithError("no back office");
    static bool booted = [] { return PX_boot(), true; }();
    (void)booted;
    QSqlQuery sale(s->raw), item(s->raw), tender(s->raw);
    sale.prepare(QStringLiteral("insert into tblSale (ID, LocationID, TillID, SaleNumber) values (?, 110, 210, ?)"));
    item.prepare(QStringLiteral("insert into tblSaleItem (SaleID, StockPLU, UnitQuantity, UnitPrice, TotalPrice, Adjusted) "
                                "values (?, ?, ?, ?, ?, 'N')"));
    tender.prepare(QStringLiteral("insert into tblSaleTransaction (SaleID, MediaID, Amount, Adjusted) values (?, ?, ?, 'N')"));
    const QString folder = dir().filePath(QStringLiteral("orvaneraw"));
    std::vector<std::vector<double>> headers, items, media;
    static int base = 500000;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool written = writeOrvaneFolder(folder);
        state.ResumeTiming();
        if (!written) return state.SkipWithError("pxlib refused the folder");
        const auto t0 = std::chrono::steady_clock::now();
        if (!readTable(folder + QStringLiteral("/OVtblSaleHeader.db"), headers) ||
            !readTable(folder + QStringLiteral("/OVtblSaleItems.db"), items) ||
            !readTable(folder + QStringLiteral("/OVtblSaleMedia.db"), media))
            return state.SkipWithError("pxlib could not read the folder");
        bool ok = s->raw.transaction();
        for (const auto& h : headers) {
            sale.addBindValue(base + int(h[0]));
            sale.addBindValue(QString::number(h[2]));
            ok = sale.exec() && ok;
        }
        for (const auto& i : items) {
            item.addBindValue(base + int(i[0]));
            item.addBindValue(int(i[2]));
            item.addBindValue(i[3]);
            item.addBindValue(i[4] / 100 / i[3]);
            item.addBindValue(i[4] / 100);
            ok = item.exec() && ok;
        }
        for (const auto& m : media) {
            tender.addBindValue(base + int(m[0]));
            tender.addBindValue(int(m[1]));
            tender.addBindValue(m[2] / 100);
            ok = tender.exec() && ok;
        }
        ok = s->raw.commit() && ok;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!ok)
            return state.SkipWithError(
                (sale.lastError().text() + item.lastError().text() + tender.lastError().text()).toStdString().c_str());
        base += kOrvaneSales;
    }
    orvaneRate(state, seconds);
}

void engines(benchmark::internal::Benchmark* b) {
    b->Arg(int(TBackend::SQLite));
    if (bench::PostgreSQLAvailable()) b->Arg(int(TBackend::PostgreSQL));
    b->Unit(benchmark::kMillisecond)->ComputeStatistics("p99", [](const std::vector<double>& v) {
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0.0 : s[std::min(s.size() - 1, size_t(double(s.size()) * 0.99))];
    });
    b->Repetitions(5);
}

BENCHMARK(BM_SaleExportTenItemSale)->Apply(engines);
BENCHMARK(BM_SaleExportStocktakeHundredLines)->Apply(engines);
BENCHMARK(BM_XMLSaleAddTenItemSale)->Apply(engines);
BENCHMARK(BM_OrvaneImportSaleFolder)->Apply(engines);
BENCHMARK(BM_OrvaneImportSaleFolderRaw)->Apply(engines);

} // namespace
