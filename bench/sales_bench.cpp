// Sales from 200 tills taken in and posted in file mode: each till sends a
// one-block sale (time stamp, three items, a tender) and its previous sale
// is posted as the new one arrives, exactly as the intake does on the main
// thread. Measured: sales per second, and the p99 of the time from a sale's
// last block to its 'A' reply (the buffer write and sync, and the store of
// the till's previous sale).
//
// Beside it, in the same run and on the same disk, the raw anchor: the same
// daily-file and journal bytes written with one fdatasync and the same rows
// inserted into SQLite in one transaction, per sale (once as the log syncs
// by default, once with the commit synced, as the store commits); and the
// cost of one fdatasync (with the disk's own p99) and of one loopback round
// trip alone. Goal: at least half the raw rate, and the p99 within twice one
// fdatasync plus a loopback round trip.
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

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Tills = 200;


QByteArray saleMessage(uint16_t sale) {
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
    v.setRecordCount(uint8_t(std::size(records)));
    for (int i = 0; i < int(std::size(records)); ++i) v.record(i).bytes().copyIn(0, records[i].constData(), 8);
    return QByteArray(1, char(sales::saleblock::MessageType)) + b;
}

double percentile(std::vector<int64_t> ns, double p) {
    if (ns.empty()) return 0;
    std::sort(ns.begin(), ns.end());
    return double(ns[std::min(ns.size() - 1, size_t(p * double(ns.size())))]) / 1000.0;
}

void BM_FileModeSalesFrom200Tills(benchmark::State& state) {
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
    state.counters["p99_last_block_to_A_us"] = percentile(latencies, 0.99);
    state.counters["p50_last_block_to_A_us"] = percentile(latencies, 0.50);
    state.counters["answered"] = double(answered);
    sales::InstallSaleStores(nullptr);
    tillstore::RecordStores::install(nullptr);
    platform::setActivitySink(nullptr);
}
BENCHMARK(BM_FileModeSalesFrom200Tills)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The same bytes (daily-file records and journal text of one sale) appended
// with one fdatasync, and the same rows (header, three items, two media) in
// one SQLite transaction, per sale; the transaction synced at its commit or
// (the log's default) only at checkpoints.
void rawAppendSyncAndOneTransaction(benchmark::State& state, bool syncedCommit) {
    testsupport::TempProgramFolder folder;
    const QByteArray bytes(8 * 8 + 120, 'x');
    const int fd = ::open(folder.file("raw.sls").toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    sqlite3* db = nullptr;
    sqlite3_open(folder.file("raw.db").toLocal8Bit().constData(), &db);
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
