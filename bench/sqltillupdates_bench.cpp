// The SQL update job's full PLU update (update type 24) with the stock cache
// stale, so all 20,000 PLUs are reloaded from the back office, copied into
// the PLU store and packed into till messages, beside a raw anchor: the same
// rows read by one prepared QSqlQuery into plain structs, copied into the
// store and packed by the same PLU sender; the two take turns in each
// iteration and the ratio is of their medians. And an unchanged cache beside one
// raw read of its tblTABLESTATES row. Both engines (PostgreSQL through
// CORVIX_PG_* of scripts/services). Goal: within 1.5 times the anchor.
//   bin/corvix_bench --benchmark_filter=SqlTillUpdates
#include <array>
#include <memory>
#include <benchmark/benchmark.h>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "backoffice/builders.h"
#include "backoffice/recordimages.h"
#include "backoffice/sqlupdatethread.h"
#include "backoffice/tillrecords.h"
#include "bench/backofficesite.h"
#include "bench/fixtures.h"
#include "objects/events/eventkinds.h"
#include "objects/stock/stockinstall.h"
#include "objects/stock/stockkinds.h"
#include "objects/stock/stockmini.h"
#include "objects/venue/tillkinds.h"
#include "objects/venue/venuekind.h"
#include "platform/programfolder.h"
#include "tests/tillstore/tillfakes.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "updates/plusources.h"
#include "updates/senders.h"

// Its own namespace: the benches compile in batches.
namespace sqltillupdates_bench {

using namespace framework::db;

namespace {

// This is both the number of stock rows seeded and the highest PLU the anchor accepts, since the
// seeded PLUs run from 1 to this value without gaps.
constexpr int PLUs = 20000;

// One folder serves every site of the process and is removed when the process ends. The sites
// share it, so the database file's name carries the backend's number.
QTemporaryDir& dir() {
    static QTemporaryDir d;
    return d;
}

// The anchor reads these columns by position: 0 to 5 are PLU to Saleable, 6 to 15 the ten prices
// and 16 the category's LogicalID. A column added or moved here must be moved in RawReload::run
// too. The left join keeps stock without a category, whose LogicalID then reads as 0.
const char* const StockSelect =
    "select S.PLU, S.ShortDescription, S.Barcode, S.StringPLU, S.Base, S.Saleable, S.PriceLevel01, S.PriceLevel02, "
    "S.PriceLevel03, S.PriceLevel04, S.PriceLevel05, S.PriceLevel06, S.PriceLevel07, S.PriceLevel08, S.PriceLevel09, "
    "S.PriceLevel10, C.LogicalID from tblStock S left join tblCategory C on (S.CategoryID = C.ID) "
    "where COALESCE(S.PLU, 0) <> 0 and COALESCE(S.IsDeleted, 'N') = 'N' and COALESCE(S.StockType, '') <> 'G'";

// A seeded back office on one backend, with a second, raw connection to the same data. The
// constructor leaves early at the first step that fails, so ok turns true only when everything,
// down to the till record, is in place.
struct Site {
    TBackend backend;
    QSqlDatabase raw;
    bool ok = false;
    tillfakes::RecordingQueue queue;
    explicit Site(TBackend b) : backend(b) {
        // The settings and program folders are pointed at the temporary folder before the
        // application starts, so that the start finds these and not the user's own.
        qputenv("CORVIX_SETTINGS", dir().path().toLocal8Bit());
        qputenv("CORVIX_HOME", dir().path().toLocal8Bit());
        platform::setProgramFolder(dir().path() + QLatin1Char('/'));
        const QString file = dir().filePath(QStringLiteral("tillupdates%1.sqlite").arg(int(b)));
        // A site of the same backend may have been built earlier in this process, because each
        // benchmark goes through both backends; its file would still be here.
        QFile::remove(file);
        bench::StartBackOfficeApplication(b, file);
        objects::InstallVenueKinds();
        objects::InstallStockObjects();
        objects::rows::InstallTillKinds();
        objects::rows::InstallStockKinds();
        objects::rows::InstallEventKinds();
        backoffice::DeclareBackOfficeRows();
        backoffice::DeclareBuilderRows();
        TQtDatabaseDirector& d = *ApplicationDatasource()->Global();
        if (!d.Connect()) { fprintf(stderr, "connect failed\n"); return; }
        if (!SetupBackOfficeSchema(d).ok) { fprintf(stderr, "schema failed %s\n", qPrintable(d.LastError)); return; }
        // A server database keeps its rows between runs. Left in place, they would clash with the
        // fixed IDs inserted below or add to the stock that is measured.
        for (const char* t : {"tblLocation", "tblTill", "tblStock", "tblCategory", "tblTABLESTATES"})
            d.Run(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        d.Run(QStringLiteral("insert into tblLocation (ID, LogicalID, Description) values (101, 1, 'Bar')"));
        d.Run(QStringLiteral("insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, TerminalTypeID, "
                             "MemoryTotal, MemoryAvailable, Snoopy, RAMFile, RAMVersion) values (207, 7, 'Till', 101, 0, '600', 1, "
                             "0, 0, 'N', '', 0)"));
        // Categories get IDs 301 to 320 with LogicalIDs 1 to 20; the stock rows refer to the IDs,
        // the select gives back the LogicalIDs.
        for (int c = 1; c <= 20; ++c)
            d.Run(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (?, ?, 'Category')"),
                  {SqlInt(300 + c), SqlInt(c)});
        raw = bench::AddRawBackOffice(b, file, QStringLiteral("bench.tillupdates.raw.%1").arg(int(b)));
        if (!raw.open()) { fprintf(stderr, "raw failed\n"); return; }
        // One transaction holds all the inserts, so that the seeding does not pay for a commit on
        // every row.
        raw.transaction();
        QSqlQuery q(raw);
        q.prepare(QStringLiteral("insert into tblStock (ID, Code, Description, ShortDescription, PLU, CategoryID, Saleable, "
                                 "Base, StringPLU, Barcode, StockType, IsDeleted, PriceLevel01, PriceLevel02, PriceLevel03, "
                                 "PriceLevel04) values (?, ?, ?, ?, ?, ?, 'Y', 'N', 'N', ?, 'S', 'N', ?, ?, ?, ?)"));
        // For i = 1 this gives ID 1001, code C1, barcode 9300000001; (with its semicolon),
        // category 302 and prices 1.01, 2.01, 3.25 and 4.5. The category is 300 + i % 20 + 1, so i
        // = 19 gives 320 and i = 20 gives 301, always one of the twenty made above. The values are
        // bound by position and must keep the order of the question marks.
        for (int i = 1; i <= PLUs; ++i) {
            for (const QVariant& v : {QVariant(1000 + i), QVariant(QStringLiteral("C%1").arg(i)),
                                      QVariant(QStringLiteral("Item number %1").arg(i)), QVariant(QStringLiteral("Item %1").arg(i)),
                                      QVariant(i), QVariant(300 + i % 20 + 1), QVariant(QStringLiteral("93%1;").arg(i, 8, 10, QLatin1Char('0'))),
                                      QVariant(i * 0.01 + 1), QVariant(i * 0.01 + 2), QVariant(3.25), QVariant(4.5)})
                q.addBindValue(v);
            if (!q.exec()) { fprintf(stderr, "insert failed %s\n", qPrintable(q.lastError().text())); return; }
        }
        raw.commit();
        // SQL mode first: as at the program's SQL-mode start, the PLU store
        // (and the others the back office fills) is kept in memory only.
        tillstore::SystemSettings().setSqlMode(1);
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        tillstore::RecordStores::instance()->SetSqlModeMemoryOnly();
        backoffice::InstallUpdateJobServices({{}, {}, {}, {}, {}, [] {}});
        // The till store needs the same till 7 that tblTill holds as LogicalID 7 and that
        // request() names.
        tillstore::Record<tillstore::TillStruct> till;
        till.SetDefaults();
        till.setTillId(7);
        tillstore::RecordStores::instance()->tills().AddRecord(till.data(), till.data(), true);
        ok = true;
    }
    // Update 55 for till 7, online, as the anchor sends it too; only the update type differs
    // between the benchmarks.
    updates::SQLTillUpdateRequest request(int32_t type) const {
        updates::SQLTillUpdateRequest r;
        r.updateId = 55;
        r.tillId = 7;
        r.tillVersion = 600;
        r.terminalType = 1;
        r.updateType = type;
        r.endpoint.TillID = 7;
        r.endpoint.Online = 1;
        return r;
    }
};

// Keeps one site at a time, reused while the backend stays the same. The old one is deleted before
// the next is built, because the constructor replaces process-wide state such as the program
// folder and the record stores. A pointer from here is therefore good only until a call with the
// other backend. A site that failed is kept as well, so later calls answer null without trying
// again.
Site* site(TBackend b) {
    static Site* current = nullptr;
    if (!current || current->backend != b) {
        delete current;
        current = new Site(b);
    }
    return current->ok ? current : nullptr;
}

// Looked up afresh on each call, since every new site installs new record stores.
tillstore::ListStruct& pluStore() { return tillstore::RecordStores::instance()->store(tillstore::StoreKind::PLU); }

// The anchor: one prepared select into structs, the records copied into the
// store, the sorted list dropped and the same PLU sender.
struct Row {
    qint32 plu = 0, category = 0;
    QString shortDescription, barcode;
    bool stringPLU = false, base = false, saleable = false;
    std::array<double, 10> prices{};
};

// Everything that does not depend on the rows is prepared once here, outside the timed run: the
// statement, the till, the area's category links and the price levels. It holds a query on the
// site's raw connection, so it must go before the site does.
struct RawReload {
    explicit RawReload(Site& s) : site(s), q(s.raw) {
        // The rows are read once, from first to last, so the driver need not keep them for going
        // back.
        q.setForwardOnly(true);
        q.prepare(QString::fromLatin1(StockSelect));
        till.SetDefaults();
        till.setTillId(7);
        till.setUpdate(tillstore::ukPLUReset, 1);
        // The links are written straight into the area record's bytes, at the offset of its
        // category set.
        backoffice::FillLocationLinkSet(QStringLiteral("GLOBAL"), 7, backoffice::lkCategory,
                                        area.data() + tillstore::AreaStruct::CategorySet);
        levels = tillstore::GetActivePriceLevels(0);
    }
    // Answers false only when the select cannot be executed; the caller then takes the reason from
    // q.
    bool run() {
        if (!q.exec()) return false;
        std::vector<Row> rows;
        rows.reserve(PLUs);
        while (q.next()) {
            Row r;
            r.plu = q.value(0).toInt();
            r.shortDescription = q.value(1).toString();
            r.barcode = q.value(2).toString();
            r.stringPLU = q.value(3).toString() == QLatin1String("Y");
            r.base = q.value(4).toString() == QLatin1String("Y");
            r.saleable = q.value(5).toString() == QLatin1String("Y");
            for (int i = 0; i < 10; ++i) r.prices[size_t(i)] = q.value(6 + i).toDouble();
            r.category = q.value(16).toInt();
            rows.push_back(std::move(r));
        }
        tillstore::ListStruct& store = pluStore();
        // The store still holds the records of the run before, ours or the anchor's, so it is
        // emptied before it is filled.
        store.FreeRecords();
        tillstore::Record<tillstore::ProdStruct> rec;
        for (const Row& r : rows) {
            if (r.plu < 1 || r.plu > PLUs) continue;
            objects::TStockMini m;
            m.PLU = r.plu;
            m.ShortDescription = r.shortDescription;
            m.Barcode = r.barcode;
            m.StringPLU = r.stringPLU;
            m.Base = r.base;
            m.Saleable = r.saleable;
            m.Prices = r.prices;
            m.CategoryLogicalID = r.category;
            // One record buffer serves all rows; zeroing it keeps bytes of the previous product
            // out of the next.
            rec.bytes().fill(0, tillstore::ProdStruct::Size, 0);
            backoffice::CopyStockMiniToProduct(m, rec);
            store.PutRecord(uint32_t(r.plu), rec.data(), 0, tillstore::ProdStruct::Size);
        }
        {
            // The lock covers only the drop and is released at the end of this block, before the
            // sending starts.
            std::lock_guard<std::recursive_mutex> g(updates::PLUListLock());
            updates::DropAllPLUList();
        }
        tillstore::SRMStruct endpoint;
        endpoint.TillID = 7;
        endpoint.Online = 1;
        updates::SendPLUUpdate(nullptr, 55, till, area, levels, &endpoint);
        return true;
    }
    Site& site;
    QSqlQuery q;
    tillstore::Record<tillstore::TillStruct> till;
    tillstore::Record<tillstore::AreaStruct> area;
    tillstore::PriceLevelSet levels;
};

// Ours and the anchor take turns in each iteration, so a change of the
// machine's load meets both alike; the ratio is of their medians.
void BM_SqlTillUpdatesFullPLUReload(benchmark::State& state) {
    Site* s = site(TBackend(state.range(0)));
    if (!s) return state.SkipWithError("no back office");
    updates::TillUpdateThreadSlot slot;
    RawReload anchor(*s);
    bench::Paired paired;
    size_t messages = 0, anchorMessages = 0;
    for (auto _ : state) {
        // Set back before every iteration, untimed: without it a later iteration could find the
        // stock cache current and skip the reload being measured.
        pluStore().CacheStamp = -1;
        s->queue.messages.clear();
        paired.ours(bench::Paired::seconds([&] {
            backoffice::TThreadSQLTillUpdate job(slot, s->request(24));
            job.OpenDirector();
            job.RunUpdate();
        }));
        messages = s->queue.messages.size();
        // Both sides record into the same queue, so it is emptied between them and each count
        // covers one side only.
        s->queue.messages.clear();
        bool ok = true;
        paired.anchor(bench::Paired::seconds([&] { ok = anchor.run(); }));
        if (!ok) return state.SkipWithError(anchor.q.lastError().text().toStdString().c_str());
        anchorMessages = s->queue.messages.size();
    }
    // A ratio means something only if both did the same amount of sending. The counts compared are
    // those of the last iteration, and the messages' contents are not compared.
    if (messages != anchorMessages) return state.SkipWithError("ours and the anchor sent different messages");
    paired.report(state, "raw_ms");
    state.counters["messages"] = double(messages);
    state.SetLabel(state.range(0) ? "PostgreSQL" : "SQLite");
}
// The argument is the backend's number, 0 for SQLite and 1 for PostgreSQL. The fixed count gives
// each median 15 pairs to draw on.
BENCHMARK(BM_SqlTillUpdatesFullPLUReload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(15);

// A cache whose table has not changed since its last load.
void BM_SqlTillUpdatesUnchangedCache(benchmark::State& state) {
    Site* s = site(TBackend(state.range(0)));
    if (!s) return state.SkipWithError("no back office");
    updates::TillUpdateThreadSlot slot;
    backoffice::TThreadSQLTillUpdate job(slot, s->request(10));
    job.OpenDirector();
    backoffice::RefreshCategoryCache(job);
    for (auto _ : state)
        if (!backoffice::RefreshCategoryCache(job)) return state.SkipWithError("the cache failed");
    state.SetLabel(state.range(0) ? "PostgreSQL" : "SQLite");
}
BENCHMARK(BM_SqlTillUpdatesUnchangedCache)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The statement is prepared once and only bound, executed and read in the loop, to set beside a
// refresh on a director that is already open.
void BM_SqlTillUpdatesUnchangedCacheRawAnchor(benchmark::State& state) {
    Site* s = site(TBackend(state.range(0)));
    if (!s) return state.SkipWithError("no back office");
    QSqlQuery q(s->raw);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select LastUpdate from tblTABLESTATES where TableName = ?"));
    for (auto _ : state) {
        // After an execution, binding by position starts again at the first question mark, so the
        // name is bound anew each time.
        q.addBindValue(QStringLiteral("tblCategory"));
        q.exec();
        while (q.next()) benchmark::DoNotOptimize(q.value(0));
    }
    state.SetLabel(state.range(0) ? "PostgreSQL" : "SQLite");
}
BENCHMARK(BM_SqlTillUpdatesUnchangedCacheRawAnchor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace sqltillupdates_bench
