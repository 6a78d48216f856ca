// The data-access library through its C exports beside the same look-ups and
// inserts by raw prepared QSqlQuery in one transaction, on SQLite and on the
// PostgreSQL server of scripts/services (CORVIX_PG_* in the environment): a
// movement of ten lines (open, ten adds, close) and a cash-count cycle (open,
// three media, close). Target: the library within 1.5 times the raw anchor.
// What a cycle sends on PostgreSQL (counted with strace, one round trip
// each): a cash count 14 against the anchor's 12, a movement 27 against 25;
// one commit each. The difference is the look-ups the calls make beyond the
// anchor's (the location, the clerk 0 of a count without a clerk). Each
// write inside the transaction renews the statement savepoint in the write's
// own round trip (so that a write that waited too long for a lock can be
// tried again) and the first savepoint goes with the BEGIN; before, the savepoint
// was set and let go around every write, 22 and 47 round trips. The set-up
// fills every stock column the calls read, and a set-up statement that
// fails stops the bench.
// Where the rest of the PostgreSQL time went (release; strace, perf): no
// Nagle wait, sleep, retry or lock, and the one commit is the anchor's too.
// Each call's log line woke the trace sender thread, which then looked for
// an absent viewer (a wake and a failed connect per call; on a virtual
// machine the wake alone cost more than a round trip), and every statement
// was written out with its values for a statement log nothing kept. Now the
// sender gathers 10 ms of records into a batch, and the module makes no
// statement lines. Release, load 16-19, medians of 5, wall us library / raw,
// before -> after (two rounds, same run): movement PostgreSQL 6062 / 1419 ->
// 3621 / 1445 and 4165 / 2723 -> 3832 / 2192; cash count PostgreSQL 3282 /
// 633 -> 1981 / 800 and 3175 / 939 -> 1714 / 841; SQLite movement 741 /
// 5367, cash count 406 / 4167. What is left on PostgreSQL is the calls' own
// work (0.5-0.8 ms of CPU per cash count against the anchor's 0.3) and the
// two look-ups the anchor does not make.
// Debug build, load average about 18 (wall ms, library / raw), before: movement
// SQLite 3.3 / 4.3, PostgreSQL 17.2 / 2.8; cash count SQLite 1.5 / 3.6,
// PostgreSQL 9.7 / 1.0 (PostgreSQL figures swing several times between runs
// on this load). A batch of all stock, SQLite 28 / 4.8, 300 / 38, 2903 / 254
// ms at 1k/10k/100k items; PostgreSQL 24 / 4.5, 280 / 51, 3614 / 292: linear.
// Ours and the anchor now take turns in each iteration (bench::Paired), the
// anchor's SQLite connection commits as the library's does (WAL, NORMAL:
// it synced each commit before, which made its figure the larger one) and
// the anchor's rows take keys below zero, apart from the library's. Release,
// load 16-18, medians of 5, ms ours / raw: movement SQLite 0.77 / 0.25
// (3.1x), PostgreSQL 5.2 / 2.9 (1.8x); cash count SQLite 0.41 / 0.20 (2.0x),
// PostgreSQL 2.3 / 0.98 (2.3x). The round trips are as counted above; on
// SQLite the gap is the calls' own CPU work.
// The movement's anchor did not look up the event its lines are booked to
// and wrote EventID 0, where the calls find the location's open event and
// store it on every line: it now reads that event by one prepared select
// and writes its ID. The calls read the event's row in one statement now,
// not its ID and then its row: on PostgreSQL a movement sends 26 against
// the anchor's 26 (it was 27 against 25), a cash count 13 against 12.
// Release, load 2-17, medians of 5 in each of three runs, ms ours / raw:
// movement SQLite 0.56 / 0.20, 0.53 / 0.19, 0.49 / 0.17 (2.8-2.9x),
// PostgreSQL 3.8 / 2.5, 2.7 / 2.1, 2.7 / 2.0 (1.3-1.4x); cash count SQLite
// 0.31 / 0.16, 0.38 / 0.19, 0.25 / 0.14 (1.9-2.0x), PostgreSQL 2.5 / 1.3,
// 1.6 / 2.6, 1.1 / 0.84 (1.1-1.4x). On SQLite the gap is CPU (callgrind,
// instructions per movement: ours 2.6 million, the anchor 0.8): 30% of ours
// is the SQLite driver describing every column of a result at each run of
// a kept statement (a stock row has 22), which the anchor pays for its 2 to
// 4 columns; reading the rows on the engine's own statement cut a movement
// to 2.0 million (2.2x) but kept only the first run's rows for a result
// gone back over, which a result read live runs again, so it is not in.
// On PostgreSQL a cash count's own CPU (perf, ours against the anchor's)
// went mostly to the object and query layers around the driver, and a
// fifth of it to the driver's general conversions writing each value of a
// kept write into its EXECUTE text; those values are now written directly
// (the same text), and the call log lines are made without a printf format.
// Release, load 1.9-3.6, three runs of 5, median ratios: before (one run)
// movement SQLite 1.22x, PostgreSQL 1.43x, cash count SQLite 1.16x,
// PostgreSQL 1.54x; after: movement SQLite 1.16 / 1.17 / 1.18x, PostgreSQL
// 1.38 / 1.24 / 1.25x, cash count SQLite 1.15 / 1.08 / 1.09x, PostgreSQL
// 1.42 / 1.23 / 1.31x and a fourth run 1.37x (single runs of a set reach
// 1.62x on this machine). A cash count still sends 13 statements to the
// anchor's 12 (the clerk 0 of a count without a clerk, looked up at each
// close); per round trip the waits are the anchor's.
// The movement is now the host's MovementOpen3 (till, location by its
// logical ID, type, member), ten MovementAddStock and MovementClose, timed
// against a raw C anchor on the engine's own interface (sqlite3, libpq)
// doing the same look-ups and inserts with statements prepared once
// (RawCMovement); ratio and cpu_ratio are against it, the process's CPU
// time beside the wall time, and qsql_ms is the same work by prepared
// QSqlQuery. Release, load 23-24, five runs, medians: SQLite 0.31-0.36 ms
// against 0.14-0.16 (wall 2.20-2.33x, CPU 2.20-2.28x; QSqlQuery 0.25-0.28
// ms), PostgreSQL 2.26-2.77 ms against 1.21-1.54 (wall 1.79-1.86x, CPU
// 2.54-2.74x). Callgrind, SQLite: 1.12 million instructions a movement
// against the anchor's 0.27; SQLite's own share of ours is 0.28, the rest is
// spread over the row objects, the statement layer and Qt's values (no one
// part above a tenth).
// Then (callgrind, instructions a movement, ours; the sqlite3 anchor 0.27
// million): SQLite 1.21 -> 1.01 million, PostgreSQL 1.62 -> 1.42 million.
// On PostgreSQL every statement had woken the answer watch's thread
// (futex calls 37,543 -> 1,942 in a one-second run); each bound value had a
// byte array of its own; a row kind's load made a value of every cell
// three times over and read its result to the end. Release, pinned to four
// cores, medians of 5, load 15-47: SQLite 2.42x -> 2.16x (0.31 ms against
// 0.14), PostgreSQL 2.07x -> 1.52-1.94x (the anchor's own time swings
// 1.2-1.8 ms with the machine's load; ours' process CPU 1.68 -> 1.1 ms,
// the anchor's 0.45).
// Then (callgrind, SQLite, instructions a movement, ours): 0.97 -> 0.78
// million (the anchor 0.27). A line the normal close posts reads six of
// its stock's columns, not twenty-one; a row cleared again with nothing
// written since copies no values; one-character texts are shared; the
// trace stamps no longer went through a local-time conversion on every
// call line (the real clock had become a kind of its own, which the
// sender's check for a clock put in place no longer knew). Release,
// cores 4-7, alternating with the code before, three runs each, load
// 7-8: SQLite 2.11-2.20x -> 1.88-1.92x (0.25 ms against 0.13),
// PostgreSQL 1.46-1.56x -> 1.40-1.48x (our process CPU 0.93-0.99 ->
// 0.88-0.92 ms, the anchor's 0.40-0.48).
//   bin/corvix_bench --benchmark_filter=DataAccess
#include <cstdio>
#include <ctime>
#include <string>
#include <dlfcn.h>
#include <memory>
#include <vector>
#include <unistd.h>
#include <benchmark/benchmark.h>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "bench/fixtures.h"
#include "dataaccess/quenby.h"
#include "framework/db/director.h"
#include "framework/db/registrydirector.h"
#include "framework/db/schema.h"
#include "objects/events/eventkinds.h"
#include "objects/venue/venuekind.h"
#include "platform/datetime.h"
#include "platform/settings.h"

// Its own namespace: the benches compile in batches.
namespace dataaccess_bench {

using namespace framework::db;

namespace {

QTemporaryDir& benchDir() {
    static QTemporaryDir dir;
    return dir;
}

struct Lib {
    void* h = nullptr;
    template <class F>
    F fn(const char* n) { return reinterpret_cast<F>(dlsym(h, n)); }
    decltype(&::Initialize) initialize = nullptr;
    decltype(&::Finalize) finalize = nullptr;
    decltype(&::MovementOpen) open = nullptr;
    decltype(&::MovementOpen3) open3 = nullptr;
    decltype(&::MovementAddStock) add = nullptr;
    decltype(&::MovementClose) close = nullptr;
    decltype(&::CashCountOpen) countOpen = nullptr;
    decltype(&::CashCountAddMedia) countAdd = nullptr;
    decltype(&::CashCountClose) countClose = nullptr;
    decltype(&::StockBatchRequestAll) stockAll = nullptr;
    decltype(&::StockBatchGet) stockGet = nullptr;
    decltype(&::StockBatchClose) stockClose = nullptr;
    bool load() {
        if (h)
            return true;
        h = dlopen((QDir(QStringLiteral(CORVIX_BENCH_BIN)).filePath(QStringLiteral("libQuenby.so"))).toLocal8Bit().constData(),
                   RTLD_NOW);
        if (!h)
            return false;
        initialize = fn<decltype(initialize)>("Initialize");
        finalize = fn<decltype(finalize)>("Finalize");
        open = fn<decltype(open)>("MovementOpen");
        open3 = fn<decltype(open3)>("MovementOpen3");
        add = fn<decltype(add)>("MovementAddStock");
        close = fn<decltype(close)>("MovementClose");
        countOpen = fn<decltype(countOpen)>("CashCountOpen");
        countAdd = fn<decltype(countAdd)>("CashCountAddMedia");
        countClose = fn<decltype(countClose)>("CashCountClose");
        stockAll = fn<decltype(stockAll)>("StockBatchRequestAll");
        stockGet = fn<decltype(stockGet)>("StockBatchGet");
        stockClose = fn<decltype(stockClose)>("StockBatchClose");
        return true;
    }
} lib;

// One engine's back office with a till, ten stocks, cash media and an event,
// and the library initialised on it.
struct Site {
    TBackend backend;
    QString database, file;
    std::unique_ptr<TADODatabaseDirector> director;
    QSqlDatabase raw;
    bool ok = false;
    int stockRows = 10;
    // The library makes its keys before the insert (on SQLite the next one
    // past the highest it knows, on PostgreSQL from its key counter); the
    // anchor's rows take keys of their own below zero, so the two taking
    // turns never meet on a key (the table's identity would hand out the
    // library's next keys) and the library never has to try again.
    qint64 rawKey = 0;
    // The insert's column list and values with the anchor's own key in front.
    static QString rawInsert(const QString& table, const QString& columns, const QString& values) {
        return QStringLiteral("insert into %1 (ID, %2) values (?, %3)").arg(table, columns, values);
    }
    void bindKey(QSqlQuery& q) { q.addBindValue(--rawKey); }
    // Stock rows up to n (never fewer than the ten of the movements).
    bool growStock(int n) {
        if (n <= stockRows)
            return true;
        raw.transaction();
        QSqlQuery insert(raw);
        if (!insert.prepare(QStringLiteral("insert into tblStock (") + stockColumns() +
                            QStringLiteral(", Saleable, Barcode, PriceLevel01, PriceLevel02) values (?, ?, ?, ?, ?, 'S', "
                                           "'B', 'B', 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 'N', 'Y', ?, 2.5, 3)")))
            return false;
        for (int i = stockRows + 1; i <= n; ++i) {
            for (const QVariant& v : {QVariant(10000 + i), QVariant(i), QVariant(QStringLiteral("C%1").arg(i)),
                                      QVariant(QStringLiteral("Item %1").arg(i)), QVariant(QStringLiteral("It%1").arg(i)),
                                      QVariant(QStringLiteral("%1;").arg(500000 + i))})
                insert.addBindValue(v);
            if (!insert.exec())
                return false;
        }
        stockRows = n;
        return raw.commit();
    }

    // The stock columns the movement and batch calls read (the stock row
    // kind's), each given a value as the stock dialog would store it.
    static QString stockColumns() {
        return QStringLiteral("ID, PLU, Code, Description, ShortDescription, StockType, DataInputUnitType, "
                              "SellingUnitType, StockUnitBaseQty, TransferUnitBaseQty, BaseUnitID, TransferUnitID, "
                              "StockUnitID, CategoryID, ChargeableItemID, ChargeableParentID, ChargeableRecipeID, "
                              "DS_SupplyUnitID, DS_SupplyUnitBaseQty, TotalQuantityOnHand, TotalQuantityOnOrder, IsDeleted");
    }
    // A set-up statement that fails leaves the site down (no figures on a
    // back office the calls would find empty).
    bool run(const QString& sql, const TSqlValues& values = {}) {
        return director->Run(sql, values)->IsSuccessful();
    }

    explicit Site(TBackend b) : backend(b) {
        qputenv("CORVIX_SETTINGS", benchDir().path().toLocal8Bit());
        platform::SettingsStore::reset();
        auto& m = platform::SettingsStore::machine();
        director = std::make_unique<TADODatabaseDirector>(QStringLiteral("BENCH"));
        director->Backend = b;
        raw = QSqlDatabase::addDatabase(b == TBackend::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
                                        QStringLiteral("bench.da.raw.%1").arg(int(b)));
        if (b == TBackend::SQLite) {
            file = benchDir().filePath(QStringLiteral("da.sqlite"));
            QFile::remove(file);
            m.writeString(kPalomirKey, QStringLiteral("Backend"), QStringLiteral("SQLite"));
            m.writeString(kPalomirKey, QStringLiteral("ServerName"), QStringLiteral("localhost"));
            m.writeString(kPalomirKey, QStringLiteral("File"), file);
            m.writeString(kPalomirKey, QStringLiteral("DatabaseName"), QStringLiteral("bench"));
            m.writeString(kPalomirKey, QStringLiteral("DatabaseLogin"), QStringLiteral("corvix"));
            m.writeString(kPalomirKey, QStringLiteral("DatabasePassword"), Encrypt(QStringLiteral("x")));
            director->Location = QStringLiteral("localhost;bench");
            director->File = file;
            raw.setDatabaseName(file);
        } else {
            const QString host = qEnvironmentVariable("CORVIX_PG_HOST"), port = qEnvironmentVariable("CORVIX_PG_PORT");
            const QString user = qEnvironmentVariable("CORVIX_PG_USER"), password = qEnvironmentVariable("CORVIX_PG_PASSWORD");
            database = QStringLiteral("corvix_bench_da_%1").arg(::getpid());
            {
                QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench.da.admin"));
                admin.setHostName(host);
                admin.setPort(port.toInt());
                admin.setUserName(user);
                admin.setPassword(password);
                admin.setDatabaseName(qEnvironmentVariable("CORVIX_PG_DATABASE"));
                if (!admin.open()) {
                    std::fprintf(stderr, "dataaccess bench: no PostgreSQL server: %s\n", qPrintable(admin.lastError().text()));
                    return;
                }
                QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
                QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE %1").arg(database));
            }
            m.writeString(kPalomirKey, QStringLiteral("Backend"), QStringLiteral("PostgreSQL"));
            m.writeString(kPalomirKey, QStringLiteral("ServerName"), host + QLatin1Char(':') + port);
            m.writeString(kPalomirKey, QStringLiteral("File"), QString());
            m.writeString(kPalomirKey, QStringLiteral("DatabaseName"), database);
            m.writeString(kPalomirKey, QStringLiteral("DatabaseLogin"), user);
            m.writeString(kPalomirKey, QStringLiteral("DatabasePassword"), Encrypt(password));
            director->Location = host + QLatin1Char(':') + port + QLatin1Char(';') + database;
            director->Parameters = QStringLiteral("UID=%1;PWD=%2;").arg(user, password);
            raw.setHostName(host);
            raw.setPort(port.toInt());
            raw.setUserName(user);
            raw.setPassword(password);
            raw.setDatabaseName(database);
        }
        DeclareFrameworkTables();
        objects::InstallVenueKinds();
        objects::rows::InstallTillKinds();
        objects::rows::InstallStockKinds();
        objects::rows::InstallEventKinds();
        if (!director->Connect() || !SetupBackOfficeSchema(*director).ok) {
            std::fprintf(stderr, "dataaccess bench: the back office could not be set up\n");
            return;
        }
        bool made = run(QStringLiteral("insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, "
                                       "TransferFromLocationID2, StockFamilyID, TrailerText) values (101, 1, 'Bar', 0, 0, 0, '')")) &&
                    run(QStringLiteral("insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, "
                                       "TerminalTypeID, MemoryTotal, MemoryAvailable, Snoopy, RAMFile, RAMVersion) values "
                                       "(201, 1, 'Till', 101, 0, '1', 1, 0, 0, 'N', '', 0)")) &&
                    run(QStringLiteral("insert into tblMovementType (ID, Description) values (1, 'Sale')"));
        for (int i = 1; i <= 10 && made; ++i)
            made = run(QStringLiteral("insert into tblStock (") + stockColumns() +
                           QStringLiteral(") values (?, ?, ?, 'Item', 'Item', 'S', 'B', 'B', 1, 1, 0, 0, 0, 0, 0, 0, 0, "
                                          "0, 1, 0, 0, 'N')"),
                       {SqlInt(400 + i), SqlInt(i), SqlText(QStringLiteral("C%1").arg(i))});
        for (int i = 1; i <= 3 && made; ++i)
            made = run(QStringLiteral("insert into tblCashMedia (ID, LogicalID, Description, Denomination, MediaID) "
                                      "values (?, ?, 'Note', 'Y', 0)"),
                       {SqlInt(600 + i), SqlInt(i)});
        made = made &&
               run(QStringLiteral("insert into tblEvent (ID, LogicalID, Description, ProgressStateID, TimeStart, TimeEnd) "
                                  "values (701, 1, 'Event', 1, '2026-03-01 00:00:00', '2026-03-02 00:00:00')")) &&
               run(QStringLiteral("insert into tblEventLocation (ID, EventID, LocationID, Status) values (711, 701, 101, 'O')"));
        if (!made) {
            std::fprintf(stderr, "dataaccess bench: a set-up row was refused\n");
            return;
        }
        // The raw SQLite connection commits as the library's does (WAL,
        // synchronous NORMAL: no sync at each commit).
        ok = raw.open() && (b != TBackend::SQLite || QSqlQuery(raw).exec(QStringLiteral("PRAGMA synchronous=NORMAL"))) &&
             lib.load() && lib.initialize();
        if (!ok)
            std::fprintf(stderr, "dataaccess bench: the raw connection or the library did not start\n");
    }
    ~Site() {
        if (lib.finalize)
            lib.finalize();
        raw.close();
        director.reset();
        const QString name = raw.connectionName();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
};

// The site of the engine asked for; the last one stays up until the process
// ends (its connections close with it).
Site* site(TBackend b) {
    static Site* current = nullptr;
    if (!current || current->backend != b) {
        delete current;
        current = new Site(b);
    }
    return current->ok ? current : nullptr;
}

double now() { return platform::toDateTimeValue(QDateTime::currentDateTime()); }

bool prepared(QSqlQuery& q, const QString& sql) { return q.prepare(sql); }

// The same work by prepared QSqlQuery: the look-ups the calls make (till,
// location, type, member, each line's stock, the open event of the location
// the lines are booked to) and the ten inserts carrying that event, in one
// transaction.
struct RawMovement {
    Site& s;
    QSqlQuery till, location, type, member, stock, event, insert;
    QVariant date;
    explicit RawMovement(Site& site)
        : s(site), till(site.raw), location(site.raw), type(site.raw), member(site.raw), stock(site.raw),
          event(site.raw), insert(site.raw) {
        prepared(till, QStringLiteral("select ID, LocationID from tblTill where LogicalID = ?"));
        prepared(location, QStringLiteral("select ID, Description from tblLocation where LogicalID = ?"));
        prepared(type, QStringLiteral("select ID, Description from tblMovementType where ID = ?"));
        prepared(member, QStringLiteral("select ID from tblClerk where LogicalID = ?"));
        prepared(event, QStringLiteral("select E.ID from tblEvent E join tblEventLocation EL on EL.EventID = E.ID "
                                       "where EL.LocationID = ? and E.ProgressStateID = 1 order by E.ID"));
        prepared(stock, QStringLiteral("select ID, SellingUnitType, StockUnitBaseQty, TransferUnitBaseQty from tblStock where PLU = ?"));
        prepared(insert, s.rawInsert(QStringLiteral("tblLocationStockMovement"),
                                     QStringLiteral("LocationID, StockID, ClerkID, TillID, MoveDate, MoveTypeID, Quantity, "
                                                    "MediaID, PriceLevelID, TotalPrice, MemberID, AccountID, SaleNumber, EventID"),
                                     QStringLiteral("?, ?, 0, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0, ?")));
        date = s.backend == TBackend::SQLite ? QVariant(QStringLiteral("2026-03-01 12:00:00.000"))
                                             : QVariant(QDateTime::currentDateTime());
    }
    bool run() {
        till.addBindValue(1);
        till.exec();
        till.next();
        const qint64 tillID = till.value(0).toLongLong();
        // Each look-up is let go once read, as the library's calls are: they
        // are separate calls of the host, so none of them shares the read
        // transaction of another.
        till.finish();
        location.addBindValue(1);
        location.exec();
        location.next();
        const qint64 locationID = location.value(0).toLongLong();
        location.finish();
        type.addBindValue(1);
        type.exec();
        type.next();
        type.finish();
        member.addBindValue(0);
        member.exec();
        member.next();
        member.finish();
        std::vector<std::pair<qint64, double>> lines;
        for (int i = 1; i <= 10; ++i) {
            stock.addBindValue(i);
            stock.exec();
            stock.next();
            // The selling unit's size in base units, as the movement call reads it.
            const QString unit = stock.value(1).toString();
            const double size = unit == QLatin1String("S")   ? stock.value(2).toDouble()
                                : unit == QLatin1String("T") ? stock.value(3).toDouble()
                                                             : 1.0;
            lines.emplace_back(stock.value(0).toLongLong(), size > 0 ? size : 1.0);
            stock.finish();
        }
        event.addBindValue(locationID);
        event.exec();
        const qint64 eventID = event.next() ? event.value(0).toLongLong() : 0;
        // An SQLite reader left open would also hold its snapshot into the
        // write.
        event.finish();
        bool ok = s.raw.transaction();
        for (auto& [id, q] : lines) {
            s.bindKey(insert);
            for (const QVariant& v : {QVariant(locationID), QVariant(id), QVariant(tillID), date, QVariant(1), QVariant(q),
                                      QVariant(eventID)})
                insert.addBindValue(v);
            ok = insert.exec() && ok;
        }
        return s.raw.commit() && ok;
    }
};

// The movement's raw anchor on the engine's own C interface, doing the
// physical work a movement needs: the till (ID, location), the location by
// its logical ID, the movement type, the member, each line's stock by PLU,
// and inside one transaction the open event of the location and the ten
// rows into the same table (so the same indexes). Each statement is
// prepared once; SQLite's connection takes the library's settings (WAL,
// synchronous NORMAL), and on PostgreSQL each statement is one round trip.
class RawCMovement {
public:
    virtual ~RawCMovement() = default;
    virtual bool run() = 0;
    virtual std::string error() const = 0;
    static std::unique_ptr<RawCMovement> make(Site& s);

protected:
    struct Line {
        qint64 id;
        double quantity;
    };
    // The selling unit's size in base units, as the movement call reads it.
    static double sellingSize(const char* unit, double stockUnit, double transferUnit) {
        const double size = unit && unit[0] == 'S' ? stockUnit : unit && unit[0] == 'T' ? transferUnit : 1.0;
        return size > 0 ? size : 1.0;
    }
};

constexpr const char* kRawTill = "select ID, LocationID from tblTill where LogicalID = ?";
constexpr const char* kRawLocation = "select ID, Description from tblLocation where LogicalID = ?";
constexpr const char* kRawType = "select ID, Description from tblMovementType where ID = ?";
constexpr const char* kRawMember = "select ID from tblClerk where LogicalID = ?";
constexpr const char* kRawStock =
    "select ID, SellingUnitType, StockUnitBaseQty, TransferUnitBaseQty from tblStock where PLU = ?";
constexpr const char* kRawEvent = "select E.ID from tblEvent E join tblEventLocation EL on EL.EventID = E.ID "
                                  "where EL.LocationID = ? and E.ProgressStateID = 1 order by E.ID";
constexpr const char* kRawInsert =
    "insert into tblLocationStockMovement (ID, LocationID, StockID, ClerkID, TillID, MoveDate, MoveTypeID, Quantity, "
    "MediaID, PriceLevelID, TotalPrice, MemberID, AccountID, SaleNumber, EventID) "
    "values (?, ?, ?, 0, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0, ?)";

// PostgreSQL numbers its markers.
std::string numberedMarks(const char* sql) {
    std::string out;
    int n = 0;
    for (const char* p = sql; *p; ++p)
        if (*p == '?') out += '$' + std::to_string(++n);
        else out += *p;
    return out;
}

class RawSqliteMovement : public RawCMovement {
public:
    explicit RawSqliteMovement(Site& s) : s_(s) {
        ok_ = sqlite3_open_v2(QFile::encodeName(s.file).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              sqlite3_busy_timeout(db_, 5000) == SQLITE_OK &&
              sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) ==
                  SQLITE_OK;
        for (auto [st, sql] : {std::pair{&till_, kRawTill}, {&location_, kRawLocation}, {&type_, kRawType},
                               {&member_, kRawMember}, {&stock_, kRawStock}, {&event_, kRawEvent},
                               {&insert_, kRawInsert}, {&begin_, "BEGIN IMMEDIATE"}, {&commit_, "COMMIT"}})
            ok_ = ok_ && sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr) == SQLITE_OK;
    }
    ~RawSqliteMovement() override {
        for (sqlite3_stmt* st : {till_, location_, type_, member_, stock_, event_, insert_, begin_, commit_})
            sqlite3_finalize(st);
        sqlite3_close(db_);
    }
    std::string error() const override { return db_ ? sqlite3_errmsg(db_) : "no connection"; }
    bool run() override {
        if (!ok_) return false;
        // Each look-up is let go once read, as the library's separate calls are.
        sqlite3_bind_int(till_, 1, 1);
        if (sqlite3_step(till_) != SQLITE_ROW) return false;
        const qint64 tillID = sqlite3_column_int64(till_, 0);
        sqlite3_reset(till_);
        sqlite3_bind_int(location_, 1, 1);
        if (sqlite3_step(location_) != SQLITE_ROW) return false;
        const qint64 locationID = sqlite3_column_int64(location_, 0);
        benchmark::DoNotOptimize(sqlite3_column_text(location_, 1));
        sqlite3_reset(location_);
        sqlite3_bind_int(type_, 1, 1);
        if (sqlite3_step(type_) != SQLITE_ROW) return false;
        benchmark::DoNotOptimize(sqlite3_column_text(type_, 1));
        sqlite3_reset(type_);
        sqlite3_bind_int(member_, 1, 0);
        sqlite3_step(member_);
        sqlite3_reset(member_);
        Line lines[10];
        for (int i = 0; i < 10; ++i) {
            sqlite3_bind_int(stock_, 1, i + 1);
            if (sqlite3_step(stock_) != SQLITE_ROW) return false;
            lines[i] = {sqlite3_column_int64(stock_, 0),
                        sellingSize(reinterpret_cast<const char*>(sqlite3_column_text(stock_, 1)),
                                    sqlite3_column_double(stock_, 2), sqlite3_column_double(stock_, 3))};
            sqlite3_reset(stock_);
        }
        bool ok = sqlite3_step(begin_) == SQLITE_DONE;
        sqlite3_reset(begin_);
        sqlite3_bind_int64(event_, 1, locationID);
        const qint64 eventID = sqlite3_step(event_) == SQLITE_ROW ? sqlite3_column_int64(event_, 0) : 0;
        sqlite3_reset(event_);
        for (const Line& l : lines) {
            sqlite3_bind_int64(insert_, 1, --s_.rawKey);
            sqlite3_bind_int64(insert_, 2, locationID);
            sqlite3_bind_int64(insert_, 3, l.id);
            sqlite3_bind_int64(insert_, 4, tillID);
            sqlite3_bind_text(insert_, 5, "2026-03-01 12:00:00.000", -1, SQLITE_STATIC);
            sqlite3_bind_int(insert_, 6, 1);
            sqlite3_bind_double(insert_, 7, l.quantity);
            sqlite3_bind_int64(insert_, 8, eventID);
            ok = sqlite3_step(insert_) == SQLITE_DONE && ok;
            sqlite3_reset(insert_);
        }
        ok = sqlite3_step(commit_) == SQLITE_DONE && ok;
        sqlite3_reset(commit_);
        return ok;
    }

private:
    Site& s_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt *till_ = nullptr, *location_ = nullptr, *type_ = nullptr, *member_ = nullptr, *stock_ = nullptr,
                 *event_ = nullptr, *insert_ = nullptr, *begin_ = nullptr, *commit_ = nullptr;
    bool ok_ = false;
};

class RawPgMovement : public RawCMovement {
public:
    explicit RawPgMovement(Site& s) : s_(s) {
        const QByteArray info = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5")
                                    .arg(qEnvironmentVariable("CORVIX_PG_HOST"), qEnvironmentVariable("CORVIX_PG_PORT"),
                                         s.database, qEnvironmentVariable("CORVIX_PG_USER"),
                                         qEnvironmentVariable("CORVIX_PG_PASSWORD"))
                                    .toUtf8();
        c_ = PQconnectdb(info.constData());
        ok_ = PQstatus(c_) == CONNECTION_OK;
        for (auto [name, sql] : {std::pair{"till", kRawTill}, {"location", kRawLocation}, {"type", kRawType},
                                 {"member", kRawMember}, {"stock", kRawStock}, {"event", kRawEvent},
                                 {"insert", kRawInsert}}) {
            if (!ok_) break;
            PGresult* r = PQprepare(c_, name, numberedMarks(sql).c_str(), 0, nullptr);
            ok_ = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
    }
    ~RawPgMovement() override { PQfinish(c_); }
    std::string error() const override { return PQerrorMessage(c_); }
    bool run() override {
        if (!ok_) return false;
        const std::string one = "1", zero = "0";
        PGresult* r = exec("till", {one});
        if (PQntuples(r) != 1) return PQclear(r), false;
        const std::string tillID = PQgetvalue(r, 0, 0);
        PQclear(r);
        r = exec("location", {one});
        if (PQntuples(r) != 1) return PQclear(r), false;
        const std::string locationID = PQgetvalue(r, 0, 0);
        PQclear(r);
        r = exec("type", {one});
        if (PQntuples(r) != 1) return PQclear(r), false;
        PQclear(r);
        PQclear(exec("member", {zero}));
        std::string ids[10], quantities[10];
        for (int i = 0; i < 10; ++i) {
            r = exec("stock", {std::to_string(i + 1)});
            if (PQntuples(r) != 1) return PQclear(r), false;
            ids[i] = PQgetvalue(r, 0, 0);
            quantities[i] = std::to_string(sellingSize(PQgetvalue(r, 0, 1), std::atof(PQgetvalue(r, 0, 2)),
                                                       std::atof(PQgetvalue(r, 0, 3))));
            PQclear(r);
        }
        bool ok = command("BEGIN");
        r = exec("event", {locationID});
        const std::string eventID = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "0";
        PQclear(r);
        for (int i = 0; i < 10; ++i) {
            r = exec("insert", {std::to_string(--s_.rawKey), locationID, ids[i], tillID, "2026-03-01 12:00:00", one,
                                quantities[i], eventID});
            ok = PQresultStatus(r) == PGRES_COMMAND_OK && ok;
            PQclear(r);
        }
        return command("COMMIT") && ok;
    }

private:
    PGresult* exec(const char* name, std::initializer_list<std::string> values) {
        const char* v[8];
        int n = 0;
        for (const std::string& s : values) v[n++] = s.c_str();
        return PQexecPrepared(c_, name, n, v, nullptr, nullptr, 0);
    }
    bool command(const char* sql) {
        PGresult* r = PQexec(c_, sql);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return ok;
    }
    Site& s_;
    PGconn* c_ = nullptr;
    bool ok_ = false;
};

std::unique_ptr<RawCMovement> RawCMovement::make(Site& s) {
    if (s.backend == TBackend::SQLite) return std::make_unique<RawSqliteMovement>(s);
    return std::make_unique<RawPgMovement>(s);
}

// The cash-count anchor: till, the event at its location, each media, and
// the count's row with its three media rows in one transaction.
struct RawCashCount {
    Site& s;
    QSqlQuery till, stand, event, media, count, row;
    QVariant date;
    explicit RawCashCount(Site& site)
        : s(site), till(site.raw), stand(site.raw), event(site.raw), media(site.raw), count(site.raw), row(site.raw) {
        prepared(till, QStringLiteral("select ID, LocationID from tblTill where LogicalID = ?"));
        prepared(stand, QStringLiteral("select EventID from tblEventLocation where LocationID = ?"));
        prepared(event, QStringLiteral("select ID, ProgressStateID from tblEvent where ID = ?"));
        prepared(media, QStringLiteral("select ID, Denomination from tblCashMedia where LogicalID = ?"));
        prepared(count, s.rawInsert(QStringLiteral("tblCashroom"),
                                    QStringLiteral("EventID, TillID, LocationID, ClerkID, CashierID, Created"),
                                    QStringLiteral("?, ?, ?, 0, 0, ?")));
        prepared(row, s.rawInsert(QStringLiteral("tblCashroomMedia"),
                                  QStringLiteral("CashroomID, CashMediaID, LooseQuantity, RollQuantity"),
                                  QStringLiteral("?, ?, ?, 0")));
        date = s.backend == TBackend::SQLite ? QVariant(QStringLiteral("2026-03-01 12:00:00.000"))
                                             : QVariant(QDateTime::currentDateTime());
    }
    bool run() {
        till.addBindValue(1);
        till.exec();
        till.next();
        const qint64 tillID = till.value(0).toLongLong(), locationID = till.value(1).toLongLong();
        // Each look-up let go once read, as the library's separate calls are.
        till.finish();
        stand.addBindValue(locationID);
        stand.exec();
        stand.next();
        const QVariant standEvent = stand.value(0);
        stand.finish();
        event.addBindValue(standEvent);
        event.exec();
        event.next();
        const QVariant eventID = event.value(0);
        event.finish();
        std::vector<qint64> ids;
        for (int i = 1; i <= 3; ++i) {
            media.addBindValue(i);
            media.exec();
            media.next();
            ids.push_back(media.value(0).toLongLong());
            media.finish();
        }
        bool ok = s.raw.transaction();
        s.bindKey(count);
        for (const QVariant& v : {eventID, QVariant(tillID), QVariant(locationID), date})
            count.addBindValue(v);
        ok = count.exec() && ok;
        const qint64 countID = s.rawKey;
        for (qint64 id : ids) {
            s.bindKey(row);
            for (const QVariant& v : {QVariant(countID), QVariant(id), QVariant(5.0)})
                row.addBindValue(v);
            ok = row.exec() && ok;
        }
        return s.raw.commit() && ok;
    }
};

// The process's CPU time and the wall time of one run of f.
template <class F>
std::pair<double, double> cpuAndWall(F&& f) {
    timespec a{}, b{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
    const double wall = bench::Paired::seconds(f);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
    return {double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) / 1e9, wall};
}

// Ours and the anchors take turns in each iteration, so a change of the
// machine's load meets all alike; the ratios are of their medians. Ours is
// MovementOpen3, ten MovementAddStock and MovementClose through the
// library's exports; the anchor (ratio, cpu_ratio) is the raw C one above;
// qsql_ms is the same work by prepared QSqlQuery, for the driver's share.
void BM_DataAccessMovementTenLines(benchmark::State& state) {
    Site* s = site(TBackend(state.range(0)));
    if (!s) return state.SkipWithError("no back office");
    std::unique_ptr<RawCMovement> anchor = RawCMovement::make(*s);
    RawMovement qsql(*s);
    bench::Paired wall, cpu, qt;
    for (auto _ : state) {
        int32_t closed = 0;
        auto [oursCpu, oursWall] = cpuAndWall([&] {
            lib.open3(1, 1, 1, 0, 0, 0, now(), 1);
            for (int i = 1; i <= 10; ++i)
                lib.add(i, 1);
            closed = lib.close();
        });
        if (closed != 0) return state.SkipWithError("close failed");
        wall.ours(oursWall);
        cpu.ours(oursCpu);
        bool ok = true;
        auto [rawCpu, rawWall] = cpuAndWall([&] { ok = anchor->run(); });
        if (!ok) return state.SkipWithError(anchor->error().c_str());
        wall.anchor(rawWall);
        cpu.anchor(rawCpu);
        qt.anchor(bench::Paired::seconds([&] { ok = qsql.run(); }));
        if (!ok) return state.SkipWithError(qsql.insert.lastError().text().toStdString().c_str());
    }
    wall.report(state, "raw_ms");
    state.counters["qsql_ms"] = qt.anchorMedian() * 1000;
    state.counters["ours_cpu_ms"] = cpu.oursMedian() * 1000;
    state.counters["raw_cpu_ms"] = cpu.anchorMedian() * 1000;
    if (cpu.anchorMedian() > 0) state.counters["cpu_ratio"] = cpu.oursMedian() / cpu.anchorMedian();
    state.SetLabel(state.range(0) ? "PostgreSQL; ours: MovementOpen3, 10 MovementAddStock, MovementClose; raw: libpq, "
                                    "16 prepared look-ups, the event and 10 prepared inserts in one transaction"
                                  : "SQLite; ours: MovementOpen3, 10 MovementAddStock, MovementClose; raw: sqlite3, "
                                    "16 prepared look-ups, the event and 10 prepared inserts in one transaction");
}

void BM_DataAccessCashCount(benchmark::State& state) {
    Site* s = site(TBackend(state.range(0)));
    if (!s) return state.SkipWithError("no back office");
    RawCashCount anchor(*s);
    bench::Paired paired;
    for (auto _ : state) {
        int32_t closed = 0;
        paired.ours(bench::Paired::seconds([&] {
            lib.countOpen(1, now());
            for (int i = 1; i <= 3; ++i)
                lib.countAdd(i, 5);
            closed = lib.countClose();
        }));
        if (closed != 0) return state.SkipWithError("close failed");
        bool ok = true;
        paired.anchor(bench::Paired::seconds([&] { ok = anchor.run(); }));
        if (!ok) return state.SkipWithError(anchor.row.lastError().text().toStdString().c_str());
    }
    paired.report(state, "raw_ms");
    state.SetLabel(state.range(0) ? "PostgreSQL" : "SQLite");
}

// A batch of all stock made and read out record by record, at 1k, 10k and
// 100k items (target: linear), beside the same select read into plain
// values.
void BM_DataAccessStockBatchAll(benchmark::State& state) {
    Site* s = site(TBackend(state.range(0)));
    if (!s || !s->growStock(int(state.range(1)))) {
        state.SkipWithError("no back office");
        return;
    }
    std::vector<char> record(2576);
    int64_t items = 0;
    for (auto _ : state) {
        const int32_t batch = lib.stockAll();
        while (lib.stockGet(batch, record.data()))
            ++items;
        lib.stockClose(batch);
    }
    state.SetItemsProcessed(items);
}

void BM_DataAccessStockBatchAllRaw(benchmark::State& state) {
    Site* s = site(TBackend(state.range(0)));
    if (!s || !s->growStock(int(state.range(1)))) {
        state.SkipWithError("no back office");
        return;
    }
    struct Row {
        qint64 id, plu, category;
        QString code, shortText, text, barcode;
        double prices[10];
    };
    int64_t items = 0;
    // The same rows as the batch of that size (the table may hold more).
    for (auto _ : state) {
        QSqlQuery q(s->raw);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select S.ID, S.Code, S.ShortDescription, S.Description, S.PLU, S.Barcode, S.PriceLevel01, "
                              "S.PriceLevel02, S.PriceLevel03, S.PriceLevel04, S.PriceLevel05, S.PriceLevel06, "
                              "S.PriceLevel07, S.PriceLevel08, S.PriceLevel09, S.PriceLevel10, SC.LogicalID from tblStock S "
                              "left join tblCategory SC on (S.CategoryID = SC.ID) where COALESCE(S.IsDeleted, 'N') = 'N' "
                              "and COALESCE(S.StockType, '') <> 'G' and S.ID <= ") +
               QString::number(10000 + state.range(1)));
        std::vector<Row> rows;
        while (q.next()) {
            Row r{q.value(0).toLongLong(), q.value(4).toLongLong(), q.value(16).toLongLong(), q.value(1).toString(),
                  q.value(2).toString(), q.value(3).toString(), q.value(5).toString(), {}};
            for (int i = 0; i < 10; ++i)
                r.prices[i] = q.value(6 + i).toDouble();
            rows.push_back(std::move(r));
        }
        items += int64_t(rows.size());
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(items);
}

void stockSizes(benchmark::internal::Benchmark* b) {
    for (int n : {1000, 10000, 100000})
        b->Args({int(TBackend::SQLite), n});
    if (!qEnvironmentVariableIsEmpty("CORVIX_PG_HOST"))
        for (int n : {1000, 10000, 100000})
            b->Args({int(TBackend::PostgreSQL), n});
    b->Unit(benchmark::kMillisecond);
}

void engines(benchmark::internal::Benchmark* b) {
    b->Arg(int(TBackend::SQLite));
    if (!qEnvironmentVariableIsEmpty("CORVIX_PG_HOST"))
        b->Arg(int(TBackend::PostgreSQL));
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_DataAccessMovementTenLines)->Apply(engines);
BENCHMARK(BM_DataAccessCashCount)->Apply(engines);
BENCHMARK(BM_DataAccessStockBatchAll)->Apply(stockSizes);
BENCHMARK(BM_DataAccessStockBatchAllRaw)->Apply(stockSizes);

} // namespace

} // namespace dataaccess_bench
