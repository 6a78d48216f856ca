// Sales from 200 tills taken in and posted in file mode: each till sends a
// sale (time stamp, three items, a tender) and its previous sale is posted
// as the new one starts, exactly as the intake does on the main thread.
// Measured: sales per second, and the p50/p99 of the handler call that takes
// a sale's last block (HandleTillSaleMessage, up to its 'A' reply queued;
// no socket and no send pump are in it). A one-block sale's path holds the store of the
// till's previous sale, then the buffer write and sync; with two blocks the
// store lies on the first block's 'Q' path and the last block's 'A' path
// holds the buffer write and sync alone.
//
// Beside it, in the same run and on the same disk, the raw anchors: the same
// daily-file and journal bytes written with one fdatasync and the same rows
// inserted into SQLite in one transaction, per sale: into plain tables with
// the commit left to the log's checkpoints (synchronous=NORMAL, as the rest
// of the program runs) or synced (the engine's default, as the store
// commits); and into the store's own tables with their indexes, synced. Then
// the cost of one fdatasync (with the disk's own p99) and of one loopback
// round trip alone. Goal: at least half the raw rate, and the p99 within
// twice one fdatasync plus a loopback round trip.
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include "localdb/localtablemaint.h"
#include "platform/activity.h"
#include "sales/filemodestore.h"
#include "sales/saleintake.h"
#include "sales/salerecords.h"
#include "tests/localdb/fixture.h"
#include "tests/sales/salefixture.h"
#include "tests/tillstore/tillfakes.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"

// Its own namespace: the benches compile in batches.
namespace sales_bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Tills = 200;


// One block of a sale: part 0 is its last (or only) block.
QByteArray saleMessage(uint16_t sale, uint8_t part = 0) {
    QByteArray b(int(sales::saleblock::Size), '\0');
    const sales::SaleBlock v{platform::ByteView(b)};
    const QDateTime now = QDateTime::currentDateTime();
    QByteArray stamp(8, '\0');
    sales::SaleRecord::encodeTimeStamp(
        platform::ByteView(stamp),
        {uint16_t(now.time().second()), uint16_t(now.time().minute()), uint16_t(now.time().hour())},
        {uint16_t(now.date().day()), uint16_t(now.date().month()), uint16_t(now.date().year())});
    const QByteArray records[] = {stamp, salestest::rec(12, 20150, 200), salestest::rec(13, 1, 450),
                                  salestest::rec(14, 2, 125), salestest::media(1, 1000)};
    v.setSaleNumber(sale);
    v.setPartNumber(part);
    v.setRecordCount(uint8_t(std::size(records)));
    for (int i = 0; i < int(std::size(records)); ++i) v.record(i).bytes().copyIn(0, records[i].constData(), 8);
    return QByteArray(1, char(sales::saleblock::MessageType)) + b;
}

double percentile(std::vector<int64_t> ns, double p) {
    if (ns.empty()) return 0;
    std::sort(ns.begin(), ns.end());
    return double(ns[std::min(ns.size() - 1, size_t(p * double(ns.size())))]) / 1000.0;
}

// range(0): the blocks of each sale (1 or 2).
void BM_FileModeSalesFrom200Tills(benchmark::State& state) {
    const bool twoBlocks = state.range(0) == 2;
    localdbtest::Db db;
    localdbtest::FakeSources src;
    localdb::UpgradeLocalTables(*db.data, src);
    testsupport::TempProgramFolder folder;
    tillstore::SystemSettings().SetDefaults();
    tillstore::RecordStores::install(tillstore::RecordStores::Create());
    for (int t = 1; t <= Tills; ++t) tillfakes::addTill(tillstore::RecordStores::instance()->tills(), uint16_t(t), 1, 1);
    tillfakes::RecordingQueue queue;
    platform::setActivitySink([](const QString&, const platform::ActivityFlags&) {});
    sales::FileModeSaleStore store([&] { return &db.db(); });
    sales::InstallSaleStores(&store);
    uint16_t area = 1;
    const sales::TillContext till{QStringLiteral("Till"), &area, QStringLiteral("Bar")};
    tillstore::SRMStruct endpoint;

    std::vector<int64_t> latencies;
    uint16_t sale = 1;
    int64_t sales = 0, answered = 0;
    for (auto _ : state) {
        for (int t = 1; t <= Tills; ++t) {
            if (twoBlocks) sales::HandleTillSaleMessage(uint32_t(t), saleMessage(sale, 1), till, endpoint);
            const QByteArray m = saleMessage(sale);
            const size_t before = queue.messages.size();
            const auto t0 = Clock::now();
            sales::HandleTillSaleMessage(uint32_t(t), m, till, endpoint);
            latencies.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count());
            for (size_t i = before; i < queue.messages.size(); ++i)
                if (queue.messages[i].payload.left(1) == "A") ++answered;
            ++sales;
        }
        ++sale;
        queue.messages.clear();
    }
    state.counters["sales_per_s"] = benchmark::Counter(double(sales), benchmark::Counter::kIsRate);
    state.counters["p99_last_block_handler_us"] = percentile(latencies, 0.99);
    state.counters["p50_last_block_handler_us"] = percentile(latencies, 0.50);
    state.counters["answered"] = double(answered);
    sales::InstallSaleStores(nullptr);
    tillstore::RecordStores::install(nullptr);
    platform::setActivitySink(nullptr);
}
BENCHMARK(BM_FileModeSalesFrom200Tills)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The same bytes (daily-file records and journal text of one sale) appended
// with one fdatasync, and the same rows (header, three items, two media) in
// one SQLite transaction, per sale, into plain tables; the transaction
// synced at its commit (the engine's default) or only at checkpoints (as the
// rest of the program runs).
void rawAppendSyncAndOneTransaction(benchmark::State& state, bool syncedCommit) {
    testsupport::TempProgramFolder folder;
    const QByteArray bytes(8 * 8 + 120, 'x');
    const int fd = ::open(folder.file("raw.sls").toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    sqlite3* db = nullptr;
    sqlite3_open_v2(folder.file("raw.db").toLocal8Bit().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    "unix");
    sqlite3_exec(db, syncedCommit ? "PRAGMA synchronous=FULL;" : "PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL;"
                     "create table h (ID integer primary key, SaleID, TillID, LocationID, DateTime);"
                     "create table i (ID integer primary key, SaleID, PLU, Quantity, LinePrice);"
                     "create table m (ID integer primary key, SaleID, MediaID, Amount);",
                 nullptr, nullptr, nullptr);
    int64_t sales = 0;
    for (auto _ : state) {
        for (int t = 1; t <= Tills; ++t) {
            (void)!::write(fd, bytes.constData(), size_t(bytes.size()));
            ::fdatasync(fd);
            sqlite3_exec(db,
                         "begin; insert into h (SaleID, TillID, LocationID, DateTime) values (1, 2, 1, '2024-01-01');"
                         "insert into i (SaleID, PLU, Quantity, LinePrice) values (last_insert_rowid(), 12, 1.5, 300);"
                         "insert into i (SaleID, PLU, Quantity, LinePrice) values (1, 13, 1, 450);"
                         "insert into i (SaleID, PLU, Quantity, LinePrice) values (1, 14, 2, 250);"
                         "insert into m (SaleID, MediaID, Amount) values (1, 1, 1000);"
                         "insert into m (SaleID, MediaID, Amount) values (1, 9996, 0); commit;",
                         nullptr, nullptr, nullptr);
            ++sales;
        }
    }
    state.counters["sales_per_s"] = benchmark::Counter(double(sales), benchmark::Counter::kIsRate);
    sqlite3_close(db);
    ::close(fd);
}
void BM_RawAppendSyncAndOneTransaction(benchmark::State& state) { rawAppendSyncAndOneTransaction(state, false); }
BENCHMARK(BM_RawAppendSyncAndOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
// The store syncs its commits (an acknowledged sale's buffered copy is gone
// once the next sale is in): this is the raw cost of that.
void BM_RawAppendSyncAndOneSyncedTransaction(benchmark::State& state) { rawAppendSyncAndOneTransaction(state, true); }
BENCHMARK(BM_RawAppendSyncAndOneSyncedTransaction)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The same bytes appended with one fdatasync, and the same rows inserted in
// one transaction with its commit synced (the engine's default) into the
// store's own tables, with their indexes, through prepared statements of the
// SQLite C API: the raw cost of the work the store's schema asks for.
void BM_RawAppendSyncAndOneTransactionInTheSaleTables(benchmark::State& state) {
    localdbtest::Db tables;
    localdbtest::FakeSources src;
    localdb::UpgradeLocalTables(*tables.data, src);
    testsupport::TempProgramFolder folder;
    const QByteArray bytes(8 * 8 + 120, 'x');
    const int fd = ::open(folder.file("raw.sls").toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    sqlite3* db = nullptr;
    sqlite3_open_v2(tables.db().filePath().toLocal8Bit().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    "unix");
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    auto prepare = [db](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        return st;
    };
    sqlite3_stmt* begin = prepare("begin");
    sqlite3_stmt* commit = prepare("commit");
    sqlite3_stmt* header = prepare("insert into tblsaleheader(DateTime, SaleID, TillID, LocationID, PLV, ClerkID, "
                                   "MemberID, AccountID, AwardedPoints, TableID, PreviousBalance) "
                                   "values(?, ?, ?, 1, 1, 7, 0, 0, 0, 0, 0)");
    sqlite3_stmt* item = prepare("insert into tblsaleitems(SaleID, PLU, Quantity, LinePrice, ClerkID, PriceLevel, "
                                 "LoyaltyMultiplier, StringPLU) values(?, ?, ?, ?, 7, 1, 100, '')");
    sqlite3_stmt* medium = prepare("insert into tblsalemedia(SaleID, MediaID, Amount) values(?, ?, ?)");
    auto run = [](sqlite3_stmt* st) {
        sqlite3_step(st);
        sqlite3_reset(st);
    };
    const struct { int plu; double quantity; int price; } items[] = {{12, 1.5, 300}, {13, 1, 450}, {14, 2, 250}};
    const struct { int id; int amount; } media[] = {{1, 1000}, {9996, 0}};
    int64_t sales = 0;
    int sale = 1;
    for (auto _ : state) {
        for (int t = 1; t <= Tills; ++t) {
            (void)!::write(fd, bytes.constData(), size_t(bytes.size()));
            ::fdatasync(fd);
            run(begin);
            sqlite3_bind_text(header, 1, "2026-12-15 20:57:15.000", -1, SQLITE_STATIC);
            sqlite3_bind_int(header, 2, sale);
            sqlite3_bind_int(header, 3, t);
            run(header);
            const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
            for (const auto& i : items) {
                sqlite3_bind_int64(item, 1, id);
                sqlite3_bind_int(item, 2, i.plu);
                sqlite3_bind_double(item, 3, i.quantity);
                sqlite3_bind_int(item, 4, i.price);
                run(item);
            }
            for (const auto& m : media) {
                sqlite3_bind_int64(medium, 1, id);
                sqlite3_bind_int(medium, 2, m.id);
                sqlite3_bind_int(medium, 3, m.amount);
                run(medium);
            }
            run(commit);
            ++sales;
        }
        ++sale;
    }
    state.counters["sales_per_s"] = benchmark::Counter(double(sales), benchmark::Counter::kIsRate);
    for (sqlite3_stmt* st : {begin, commit, header, item, medium}) sqlite3_finalize(st);
    sqlite3_close(db);
    ::close(fd);
}
BENCHMARK(BM_RawAppendSyncAndOneTransactionInTheSaleTables)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_OneFdatasync(benchmark::State& state) {
    testsupport::TempProgramFolder folder;
    const int fd = ::open(folder.file("sync.bin").toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<int64_t> latencies;
    for (auto _ : state) {
        (void)!::write(fd, "12345678", 8);
        const auto t0 = Clock::now();
        ::fdatasync(fd);
        latencies.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count());
    }
    // The disk's own tail, beside the store's.
    state.counters["p99_us"] = percentile(latencies, 0.99);
    state.counters["p50_us"] = percentile(latencies, 0.50);
    ::close(fd);
}
BENCHMARK(BM_OneFdatasync)->Unit(benchmark::kMicrosecond)->Iterations(500)->UseRealTime();

// One byte there and back over a loopback TCP connection.
void BM_LoopbackRoundTrip(benchmark::State& state) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len);
    ::listen(server, 1);
    std::thread echo([server] {
        const int c = ::accept(server, nullptr, nullptr);
        char b;
        while (::read(c, &b, 1) == 1) (void)!::write(c, &b, 1);
        ::close(c);
    });
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    char b = 'x';
    for (auto _ : state) {
        (void)!::write(client, &b, 1);
        (void)!::read(client, &b, 1);
    }
    ::close(client);
    echo.join();
    ::close(server);
}
BENCHMARK(BM_LoopbackRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(2000)->UseRealTime();

} // namespace

} // namespace sales_bench
