// Till requests answered from the back office (SQL mode), on SQLite and on
// the PostgreSQL server of scripts/services (CORVIX_PG_*):
// - a stock handheld's search (kind 8, mode 1) that finds 5,000 items, from
//   the request to the last chunk handed to the send, beside a raw QSqlQuery
//   select of the same rows packed into the same chunks. Target: within 1.5
//   times the raw anchor.
// - a receipt asked for by sale number (ten lines and a tender): the
//   captured sale read, the receipt built and queued as the till's printer
//   rows; p50 and p99, beside the raw reads and one raw insert.
// The search runs without a clerk, so no quantity is read per item.
//   bin/corvix_bench --benchmark_filter=TillRequests
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <benchmark/benchmark.h>
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "backoffice/builders.h"
#include "backoffice/salereceipt.h"
#include "backoffice/stockhandheld.h"
#include "backoffice/tillrecords.h"
#include "bench/backofficesite.h"
#include "dataaccess/iokinds.h"
#include "objects/events/eventkinds.h"
#include "objects/stock/stockinstall.h"
#include "objects/stock/stockkinds.h"
#include "objects/suites/suiteinstall.h"
#include "objects/venue/venuekind.h"
#include "platform/activity.h"
#include "platform/bytes.h"
#include "platform/programfolder.h"
#include "tillstore/systemsettings.h"

// Its own namespace: the benches compile in batches.
namespace tillrequests_bench {

using namespace framework::db;

namespace {

// The sale's tender below is written as 25, which is Lines times the price of 2.5; change one and
// the other no longer adds up.
constexpr int Items = 5000, Lines = 10;
using Clock = std::chrono::steady_clock;

// The folder is made on first call and shared by every site, so the settings, the program folder
// and the SQLite files of one run lie together; it is removed when the process ends.
QTemporaryDir& dir() {
    static QTemporaryDir d;
    return d;
}

// Takes its own copy, so sorting leaves the caller's samples in order. The index is p times the
// count, cut down and held to the last sample: 300 samples at 0.99 give index 297, with two slower
// ones above it. No samples answer 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// A back office filled with known rows, and a second, raw connection to the same database for the
// anchors. The constructor returns early when a step fails, and ok turns true only at its end, so
// a half-filled site is never handed out by site().
struct Site {
    TBackend backend;
    QSqlDatabase raw;
    bool ok = false;
    explicit Site(TBackend b) : backend(b) {
        qputenv("CORVIX_SETTINGS", dir().path().toLocal8Bit());
        qputenv("CORVIX_HOME", dir().path().toLocal8Bit());
        platform::setProgramFolder(dir().path() + QLatin1Char('/'));
        const QString file = dir().filePath(QStringLiteral("requests%1.sqlite").arg(int(b)));
        // A leftover file would bring its old rows along. This clears SQLite only; a server's
        // database keeps its rows, which is why the tables are emptied again below.
        QFile::remove(file);
        bench::StartBackOfficeApplication(b, file);
        objects::InstallVenueKinds();
        objects::InstallStockObjects();
        objects::rows::InstallTillKinds();
        objects::rows::InstallStockKinds();
        objects::rows::InstallEventKinds();
        dataaccess::InstallDataAccessKinds();
        objects::suites::InstallSuiteKinds();
        backoffice::DeclareBackOfficeRows();
        backoffice::DeclareBuilderRows();
        TQtDatabaseDirector& d = *ApplicationDatasource()->Global();
        if (!d.Connect() || !SetupBackOfficeSchema(d).ok) return;
        raw = bench::AddRawBackOffice(b, file, QStringLiteral("bench.tillrequests.raw.%1").arg(int(b)));
        if (!raw.open()) return;
        QSqlQuery q(raw);
        // The inserts below give fixed IDs, which rows left from an earlier run would collide
        // with. Emptying tblTillUpdate also drops the receipt rows that earlier benchmarks piled
        // up.
        for (const char* t : {"tblLocation", "tblTill", "tblUnit", "tblStock", "tblMedia", "tblTillUpdate",
                              "tblCapturedSaleNew", "tblCapturedSaleNewItem", "tblCapturedSaleNewTransaction"})
            q.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        q.exec(QStringLiteral("insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, "
                              "TransferFromLocationID2, StockFamilyID, TrailerText) values (101, 1, 'Bar', 0, 0, 0, '')"));
        // Row IDs differ from logical numbers on purpose of the lookups: a request names till 7,
        // while sales and queued rows refer to it as 207. The location is likewise 101 with number
        // 1, and the units 1 and 2 carry the numbers 3 and 4.
        q.exec(QStringLiteral("insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, TerminalTypeID, "
                              "MemoryTotal, MemoryAvailable, Snoopy, RAMFile, RAMVersion) values (207, 7, 'Till', 101, 0, '600', "
                              "1, 0, 0, 'N', '', 0)"));
        q.exec(QStringLiteral("insert into tblUnit (ID, LogicalID, Description) values (1, 3, 'Bottle'), (2, 4, 'Case')"));
        q.exec(QStringLiteral("insert into tblMedia (ID, LogicalID, Description) values (501, 1, 'Cash')"));
        // One transaction spans the stock and the sale; without it each of the 5,000 inserts would
        // commit by itself.
        raw.transaction();
        QSqlQuery stock(raw);
        stock.prepare(QStringLiteral("insert into tblStock (ID, PLU, Code, Description, ShortDescription, StockType, Barcode, "
                                     "BaseUnitID, TransferUnitID, StockUnitID, TransferUnitBaseQty, StockUnitBaseQty, "
                                     "BaseUnitCurrentCost) values (?, ?, ?, ?, ?, 'S', ?, 1, 2, 1, 24, 1, 1.25)"));
        // Each description holds "Item", so the search finds all the rows, while the codes ("C12")
        // do not match it. The barcode is 50, the number padded to eight digits and a closing
        // semicolon: item 12 gets "5000000012;".
        for (int i = 1; i <= Items; ++i) {
            stock.addBindValue(i);
            stock.addBindValue(i);
            stock.addBindValue(QStringLiteral("C%1").arg(i));
            stock.addBindValue(QStringLiteral("Item %1").arg(i));
            stock.addBindValue(QStringLiteral("Item %1").arg(i));
            stock.addBindValue(QStringLiteral("50%1;").arg(i, 8, 10, QLatin1Char('0')));
            if (!stock.exec()) return;
        }
        // Sale 12 of till 7: ten items and a cash tender.
        q.exec(QStringLiteral("insert into tblCapturedSaleNew (ID, TillID, SaleNumber, SaleDate, MemberID) values "
                              "(1, 207, 12, '2026-01-05 12:00:00', 0)"));
        // arg() fills both places of %1, so line i of the sale sells stock row i.
        for (int i = 1; i <= Lines; ++i)
            q.exec(QStringLiteral("insert into tblCapturedSaleNewItem (ID, CapturedSaleID, StockID, Quantity, Price, "
                                  "StringData) values (%1, 1, %1, 1, 2.5, '')")
                       .arg(i));
        q.exec(QStringLiteral("insert into tblCapturedSaleNewTransaction (ID, CapturedSaleID, MediaID, Amount) values "
                              "(1, 1, 1, 25)"));
        // The application reads through its own connection and sees these rows only once they are
        // committed.
        raw.commit();
        tillstore::SystemSettings().setSqlMode(1);
        ok = true;
    }
    // Qt wants no handle left on a connection when it is removed, so the name is kept first and
    // raw is cleared before the call. The name is empty when the constructor gave up before adding
    // the connection.
    ~Site() {
        const QString name = raw.connectionName();
        raw = QSqlDatabase();
        if (!name.isEmpty()) QSqlDatabase::removeDatabase(name);
    }
};
// Keeps one site at a time and builds a new one when the backend changes, deleting the old one
// first; a pointer from an earlier call is then dead, so each benchmark asks again. Repeated runs
// on one backend share the site. A failed site is kept too and answers null without another try
// until the backend changes.
Site* site(TBackend b) {
    static Site* current = nullptr;
    if (!current || current->backend != b) {
        delete current;
        current = new Site(b);
    }
    return current->ok ? current : nullptr;
}

QByteArray searchRecord(const QByteArray& text) {
    QByteArray m(41, '\0');
    m[0] = 7;
    m[1] = 8;
    m[2] = 1;
    // Replaces as many bytes as it brings, so the record stays 41 long: "Item" takes bytes 7 to 10
    // and the rest stay zero. A text over 32 bytes would run into byte 39, which is set
    // afterwards.
    m.replace(7, int(text.size()), text);
    m[39] = 1;
    return backoffice::HandheldRecord(9, reinterpret_cast<const uint8_t*>(m.constData()), int(m.size()));
}

void BM_TillRequests_HandheldSearch5000(benchmark::State& state) {
    Site* s = site(TBackend(state.range(0)));
    if (!s) return state.SkipWithError("no back office");
    backoffice::StockHandheldRequest r;
    r.Kind = 8;
    r.Record = searchRecord("Item");
    r.Endpoint.TillID = 9;
    size_t messages = 0, entries = 0;
    for (auto _ : state) {
        std::vector<QByteArray> queued;
        backoffice::RunStockHandheldRequest(r, [&](const tillstore::SRMStruct&, const QByteArray& m) {
            queued.push_back(m);
            return true;
        });
        messages = queued.size();
        entries = 0;
        // Only type 2 chunks, the item list, are counted: three header bytes, then 39 for each
        // entry. A full chunk of six is 237 bytes, and (237 - 3) / 39 gives 6. The anchor counts
        // the same way inside its own loop, so both bear the cost.
        for (const QByteArray& m : queued)
            if (m.size() > 3 && m[1] == 2) entries += size_t(m.size() - 3) / 39;
    }
    if (entries != size_t(Items)) state.SkipWithError("the search did not find every item");
    state.counters["messages"] = double(messages);
}
BENCHMARK(BM_TillRequests_HandheldSearch5000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The anchor: one select of the rows and the units, packed into the same
// three lists of chunks.
void BM_TillRequests_HandheldSearch5000RawQt(benchmark::State& state) {
    Site* s = site(TBackend(state.range(0)));
    if (!s) return state.SkipWithError("no back office");
    const bool pg = s->backend == TBackend::PostgreSQL;
    // ILIKE is PostgreSQL's own operator and SQLite does not know it, so there both sides are
    // lowered instead.
    const QString like = pg ? QStringLiteral("Code ILIKE ? or Description ILIKE ?")
                            : QStringLiteral("lower(Code) LIKE lower(?) or lower(Description) LIKE lower(?)");
    size_t entries = 0;
    for (auto _ : state) {
        std::vector<QByteArray> queued;
        // Makes the packer of one list: entries of size bytes, per of them to a chunk. Fill the
        // view from next(), then call commit(), and end the list with flush(2). It writes into
        // this round's queued and must not outlive it.
        auto chunker = [&](uint8_t type, int size, int per) {
            struct Chunk {
                std::vector<QByteArray>* out;
                uint8_t type;
                int size, per, count = 0;
                // 2 here means that no chunk has gone out yet; commit() turns it to 0 after the
                // first.
                uint8_t flag = 2;
                QByteArray body{};
                // Adds a zeroed entry and answers a view into body. The view holds only until the
                // next append or flush, as either may move or free the bytes.
                platform::ByteView next() {
                    body.append(QByteArray(size, '\0'));
                    ++count;
                    return platform::ByteView(reinterpret_cast<uint8_t*>(body.data()) + size_t(size) * size_t(count - 1),
                                              size_t(size));
                }
                void flush(uint8_t f) {
                    out->push_back(QByteArray(1, 7) + char(type) + char(f) + body);
                    body.clear();
                    count = 0;
                }
                // Sends a chunk once it is full, the first flagged 1 and later ones 0; the closing
                // flush(2) marks the last. 5,000 items at six each make one chunk flagged 1, 832
                // flagged 0 and a last one of two entries flagged 2. A list that fits without
                // filling a chunk goes out as a single 2, and one that ends on a full chunk is
                // closed by a bare header.
                void commit() {
                    if (count < per) return;
                    flush(flag == 2 ? 1 : 0);
                    flag = 0;
                }
            };
            return Chunk{&queued, type, size, per};
        };
        // With the header, full chunks come to 237, 255 and 241 bytes.
        auto items = chunker(2, 39, 6), codes = chunker(3, 18, 14), units = chunker(4, 17, 14);
        std::map<int, std::pair<int, QByteArray>> unit;
        QSqlQuery u(s->raw);
        u.exec(QStringLiteral("select ID, LogicalID, Description from tblUnit"));
        while (u.next()) unit[u.value(0).toInt()] = {u.value(1).toInt(), u.value(2).toString().toLatin1()};
        QSqlQuery q(s->raw);
        q.prepare(QStringLiteral("select ID, ShortDescription, Barcode, BaseUnitID, TransferUnitID, StockUnitID, "
                                 "TransferUnitBaseQty, StockUnitBaseQty, BaseUnitCurrentCost from tblStock where ") +
                  like + QStringLiteral(" order by ID"));
        q.addBindValue(QStringLiteral("%Item%"));
        q.addBindValue(QStringLiteral("%Item%"));
        q.exec();
        // Unit rows in the order of first use, each once and without 0. Every item here has the
        // units 1, 2 and 1, so the list ends as 1, 2.
        std::vector<int> seen;
        while (q.next()) {
            const uint32_t id = q.value(0).toUInt();
            // One field can hold several codes; skipping empty parts drops the one after the
            // closing semicolon.
            for (const QString& code : q.value(2).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const platform::ByteView b = codes.next();
                b.setU32(0, id);
                b.copyIn(4, code.toLatin1().left(14).leftJustified(14, '\0').constData(), 14);
                codes.commit();
            }
            // The entry holds the ID at 0, the name at 4 padded with spaces to 16, the cost at 24,
            // the two unit quantities at 28 and 32 and the unit numbers at 36 to 38. Bytes 20 to
            // 23 are not written and stay zero.
            const platform::ByteView e = items.next();
            e.setU32(0, id);
            e.copyIn(4, q.value(1).toString().toLatin1().left(16).leftJustified(16, ' ').constData(), 16);
            // Rounded, not cut, because a decimal times 100 can fall just short: 0.29 gives
            // 28.999… and would lose a penny. The cost of 1.25 becomes 125.
            e.setI32(24, int32_t(std::llround(q.value(8).toDouble() * 100)));
            e.setI32(28, int32_t(q.value(6).toDouble()));
            e.setI32(32, int32_t(q.value(7).toDouble()));
            for (int k = 0; k < 3; ++k) {
                const int row = q.value(3 + k).toInt();
                // Writes the unit's logical number, not its row ID: the units 1, 2, 1 go out as 3,
                // 4, 3. An ID missing from the map is added by the lookup and writes 0.
                e.setU8(size_t(36 + k), uint8_t(unit[row].first));
                if (row && std::find(seen.begin(), seen.end(), row) == seen.end()) seen.push_back(row);
            }
            items.commit();
        }
        items.flush(2);
        codes.flush(2);
        // The units come last because seen is complete only after the final item row. Item and
        // code chunks, by contrast, mix in queued as each fills.
        for (int row : seen) {
            const platform::ByteView e = units.next();
            e.setU8(0, uint8_t(unit[row].first));
            e.copyIn(1, unit[row].second.left(16).leftJustified(16, '\0').constData(), 16);
            units.commit();
        }
        units.flush(2);
        entries = 0;
        for (const QByteArray& m : queued)
            if (m.size() > 3 && m[1] == 2) entries += size_t(m.size() - 3) / 39;
    }
    if (entries != size_t(Items)) state.SkipWithError("the select did not find every item");
}
BENCHMARK(BM_TillRequests_HandheldSearch5000RawQt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Receipt of sale 12 asked for by till 7: read, built and queued as the
// till's printer rows, each call timed.
void BM_TillRequests_ReceiptBuiltAndQueued(benchmark::State& state) {
    Site* s = site(TBackend(state.range(0)));
    if (!s) return state.SkipWithError("no back office");
    backoffice::TSaleReceiptThread worker;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto at = Clock::now();
        // A failed request ends the benchmark at once, so the percentiles never include a receipt
        // that was not made.
        if (!worker.ProcessRequest(7, 12)) return state.SkipWithError("no receipt");
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - at).count());
    }
    platform::takeUnsunkActivity();
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
}
// The fixed count gives this and its anchor the same 300 samples, so both p99 values are read at
// the same index.
BENCHMARK(BM_TillRequests_ReceiptBuiltAndQueued)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(300);

// The anchor: the same reads and one insert of the receipt's text, raw.
void BM_TillRequests_ReceiptRawQt(benchmark::State& state) {
    Site* s = site(TBackend(state.range(0)));
    if (!s) return state.SkipWithError("no back office");
    std::vector<double> ms;
    for (auto _ : state) {
        const auto at = Clock::now();
        QSqlQuery q(s->raw);
        // The answer is not used, since the later statements carry 207 and sale ID 1 as literals;
        // the query runs for its cost alone.
        q.exec(QStringLiteral("select ID from tblTill where LogicalID = 7"));
        q.next();
        q.exec(QStringLiteral("select ID, SaleDate, MemberID from tblCapturedSaleNew where TillID = 207 and SaleNumber = 12 "
                              "order by ID desc"));
        q.next();
        QString text;
        // Every row's values are fetched into the text, so the anchor pays for reading them and
        // not just for running the select.
        q.exec(QStringLiteral("select StockID, Quantity, Price, StringData from tblCapturedSaleNewItem where "
                              "CapturedSaleID = 1 order by ID"));
        while (q.next()) text += q.value(0).toString() + QLatin1Char(' ') + q.value(2).toString() + QStringLiteral("\r\n");
        q.exec(QStringLiteral("select MediaID, Amount from tblCapturedSaleNewTransaction where CapturedSaleID = 1 order by ID"));
        while (q.next()) text += q.value(1).toString() + QStringLiteral("\r\n");
        QSqlQuery ins(s->raw);
        ins.prepare(QStringLiteral("insert into tblTillUpdate (TillID, UpdateTypeID, Data) values (207, 26, ?)"));
        ins.addBindValue(QStringLiteral("1") + text);
        // No transaction is open, so the insert commits by itself and that commit is part of the
        // time taken. The rows stay in the table through all the rounds.
        ins.exec();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - at).count());
    }
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
}
BENCHMARK(BM_TillRequests_ReceiptRawQt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

} // namespace tillrequests_bench
