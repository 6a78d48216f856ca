// The business-object core beside plain Qt SQL in the same run, on SQLite
// and on the PostgreSQL server of scripts/services (CORVIX_PG_* in the
// environment), with the tests' sample kind as the business unit:
//   - a manager loading 20,000 rows against a QSqlQuery select of the same
//     columns into plain structs;
//   - 1,000 inserts through Save (two-part key) against 1,000 prepared
//     inserts with keys counted by the caller into a table of the same
//     definition, each committing on its own and, the batch form, all in
//     one transaction on each side;
//   - PopStak emptying staks of 1,000, 10,000 and 100,000 objects: the
//     counter per_object_ns should stay flat as the stak grows.
// Each round times ours, then the anchor; counters give the medians and
// their ratio (target: 1.5 or less).
//   bin/corvix_bench --benchmark_filter=BoCore
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>
#include <benchmark/benchmark.h>

#include "bench/backofficesite.h"
#include "bench/fixtures.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "framework/app/appmgr.h"
#include "framework/bo/filters.h"
#include "framework/db/appservices.h"
#include "framework/db/dbservices.h"
#include "framework/db/director.h"
#include "framework/db/procedures.h"
#include "framework/db/registrydirector.h"
#include "framework/db/schema.h"
#include "platform/settings.h"
#include "tests/framework/bo/samplekind.h"
#include "tests/support/tempfolder.h"

// Its own namespace: the benches compile in batches.
namespace bocore_bench {

using namespace framework::db;
using namespace framework::bo;
using botest::TmgrSample;
using botest::TSample;

namespace {

using Clock = std::chrono::steady_clock;

template <class F>
double nanos(F&& f) {
    const auto t0 = Clock::now();
    f();
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count());
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}



// One engine's back office as the program's set-up step makes it, reached
// through the application manager's "GLOBAL", and a plain connection to
// the same database for the anchors.
struct Site {
    explicit Site(TBackend b) : backend(b) {
        bench::StartBackOfficeApplication(b, folder.file(QStringLiteral("bench.sqlite")));
        botest::InstallSampleKind();
        ok = global()->Connect();
        global()->Run(QStringLiteral("drop table if exists tblSample"));
        ok = ok && SetupBackOfficeSchema(*global()).ok;

        raw = bench::AddRawBackOffice(b, folder.file(QStringLiteral("bench.sqlite")), QStringLiteral("bocore_raw"));
        ok = ok && raw.open();
        if (ok && b == TBackend::SQLite) {
            // The director's own settings of the file.
            QSqlQuery(raw).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            QSqlQuery(raw).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        }
        // The insert anchor writes a table of its own, made as tblSample is:
        // in one shared table its keys would lie above the two-part keys,
        // and only the anchor would append at the end of the key order.
        if (ok) {
            QSqlQuery q(raw);
            q.exec(QStringLiteral("drop table if exists tblSampleRaw"));
            if (b == TBackend::SQLite) {
                ok = q.exec(QStringLiteral("select sql from sqlite_master where type = 'table' and name = 'tblSample'")) &&
                     q.next();
                const QString made = ok ? q.value(0).toString() : QString();
                q.finish();
                const qsizetype at = made.indexOf(QLatin1String("tblSample"));
                ok = ok && at >= 0 && q.exec(QString(made).replace(at, 9, QStringLiteral("tblSampleRaw")));
            } else {
                ok = q.exec(QStringLiteral("create table tblSampleRaw (like tblSample including all)"));
            }
        }
    }
    ~Site() {
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bocore_raw"));
        References(kGlobalDirector).ClearList();
        botest::RemoveSampleKind();
        framework::FreeAppMgr();
        ResetDbServices();
    }
    TQtDatabaseDirector* global() const { return ApplicationDatasource()->Global(); }
    // Rows 1..n of tblSample written by the plain connection in one transaction.
    void fill(int n) {
        raw.transaction();
        QSqlQuery q(raw);
        q.prepare(QStringLiteral("insert into tblSample ( ID, LogicalID, Name, StartDate, Active ) values ( ?, ?, ?, ?, ? )"));
        for (int i = 1; i <= n; ++i) {
            q.addBindValue(i);
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("Sample %1").arg(i));
            q.addBindValue(backend == TBackend::SQLite ? QVariant(QStringLiteral("2023-03-15 12:00:00"))
                                                       : QVariant(QDateTime(QDate(2023, 3, 15), QTime(12, 0))));
            q.addBindValue(QStringLiteral("Y"));
            q.exec();
        }
        raw.commit();
    }
    TBackend backend;
    testsupport::TempProgramFolder folder;
    QSqlDatabase raw;
    bool ok = false;
};


struct PlainSample {
    qint64 id;
    qint32 logicalID;
    QString name;
    QDateTime start;
    bool active;
};

void BM_BoCoreManagerLoad20000(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site)) return;
    site->fill(20000);
    bench::Paired paired;
    for (auto _ : state) {
        {
            TmgrSample m;
            m.ReferenceManager = nullptr;
            m.LoadFromReferenceFlag = false;
            paired.ours(bench::Paired::seconds([&] { m.LoadFromDB(); }));
            if (m.GetCount() != 20000) state.SkipWithError("the manager did not load every row");
        }
        std::vector<PlainSample> rows;
        paired.anchor(bench::Paired::seconds([&] {
            QSqlQuery q(site->raw);
            q.setForwardOnly(true);
            q.exec(QStringLiteral("select ID, LogicalID, Name, StartDate, Active from tblSample order by ID"));
            while (q.next())
                rows.push_back(PlainSample{q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(),
                                           q.value(3).toDateTime(), q.value(4).toString() == QLatin1String("Y")});
        }));
        benchmark::DoNotOptimize(rows.size());
    }
    paired.report(state);
}
BENCHMARK(BM_BoCoreManagerLoad20000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BoCoreSaveInsert1000(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site)) return;
    // range(1): both sides in one transaction each (the batch form), else
    // each insert commits on its own.
    const bool batch = state.range(1) != 0;
    state.SetLabel(std::string(site->backend == TBackend::PostgreSQL ? "PostgreSQL" : "SQLite") +
                   (batch ? ", one transaction" : ", autocommit"));
    qint64 rawKey = 100000000;
    bench::Paired paired;
    for (auto _ : state) {
        paired.ours(bench::Paired::seconds([&] {
            std::unique_ptr<TDbTransaction> txn;
            if (batch)
                txn = std::make_unique<TDbTransaction>(*site->global());
            for (int i = 0; i < 1000; ++i) {
                TSample s;
                static_cast<botest::TSampleDB*>(s.DB.get())->Method = TIDGenerationType::itTwoPartKey;
                s.LogicalID = i;
                s.Name = QStringLiteral("Saved %1").arg(i);
                s.StartDate = 45000.5;
                s.Active = true;
                s.Save();
                if (s.DB->State != psLoaded) state.SkipWithError("a save failed");
            }
            if (txn)
                txn->Commit();
        }));
        paired.anchor(bench::Paired::seconds([&] {
            if (batch)
                site->raw.transaction();
            QSqlQuery q(site->raw);
            q.prepare(QStringLiteral("insert into tblSampleRaw ( ID, LogicalID, Name, StartDate, Active ) values ( ?, ?, ?, ?, ? )"));
            for (int i = 0; i < 1000; ++i) {
                q.addBindValue(++rawKey);
                q.addBindValue(i);
                q.addBindValue(QStringLiteral("Raw %1").arg(i));
                q.addBindValue(site->backend == TBackend::SQLite ? QVariant(QStringLiteral("2023-03-15 12:00:00"))
                                                                 : QVariant(QDateTime(QDate(2023, 3, 15), QTime(12, 0))));
                q.addBindValue(QStringLiteral("Y"));
                q.exec();
            }
            if (batch)
                site->raw.commit();
        }));
    }
    paired.report(state);
}
// Nine rounds: a PostgreSQL round trip per insert makes the autocommit form
// as noisy as the server's machine.
BENCHMARK(BM_BoCoreSaveInsert1000)
    ->Args({0, 0})->Args({1, 0})
    ->Unit(benchmark::kMillisecond)->Iterations(9);
// The batch form's rounds last a few milliseconds: more of them, so the
// median does not turn on a moment of the machine's load.
BENCHMARK(BM_BoCoreSaveInsert1000)
    ->Args({0, 1})->Args({1, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(25);

// The stak is filled in memory (its table is empty), so the pops alone are timed.
void BM_BoCorePopStak(benchmark::State& state) {
    // SQLite only: the pops never reach the database.
    auto site = std::make_unique<Site>(TBackend::SQLite);
    if (!site->ok) {
        state.SkipWithError("the back office could not be set up");
        return;
    }
    const int n = int(state.range(0));
    botest::TSampleStakkum store(QStringLiteral("TSampleStakkum"), TStakLock::List);
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        const int id = store.CreateStak();
        auto stak = store.StakByID(id);
        for (int i = 0; i < n; ++i) {
            TSample* s = stak->Manager.Add();
            s->ID = i + 1;
            s->Name = QStringLiteral("Popped %1").arg(i);
        }
        stak.reset();
        state.ResumeTiming();
        TSample target;
        int popped = 0;
        times.push_back(nanos([&] {
            while (store.PopStak(id, &target)) ++popped;
        }));
        if (popped != n) state.SkipWithError("the stak did not give every object");
        state.PauseTiming();
        store.CloseStack(id);
        state.ResumeTiming();
    }
    state.counters["per_object_ns"] = median(times) / n;
    state.counters["objects"] = n;
}
BENCHMARK(BM_BoCorePopStak)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

} // namespace bocore_bench
