// The venue objects beside plain Qt SQL in the same run, on SQLite and on
// the PostgreSQL server of scripts/services (CORVIX_PG_* in the
// environment):
//   - a 100 kB receipt queued as printer rows (about 100) against the same
//     rows as prepared inserts in one transaction;
//   - 1,000 locations loaded through a filter, and a 10,000-till list,
//     against QSqlQuery selects of the same columns into plain structs;
//   - the pending-update and message-queue loads (reference off) while the
//     rows already sent, or of other tills, grow from 10,000 to 1,000,000:
//     the counter ms should stay flat.
// Each round times ours, then the anchor; counters give the medians and
// their ratio (target: 1.5 or less).
//   bin/corvix_bench --benchmark_filter=Venue
#include <memory>
#include <vector>
#include <benchmark/benchmark.h>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "bench/backofficesite.h"
#include "bench/fixtures.h"
#include "framework/app/appmgr.h"
#include "framework/db/appservices.h"
#include "framework/db/dbservices.h"
#include "framework/db/director.h"
#include "framework/db/procedures.h"
#include "framework/db/registrydirector.h"
#include "framework/db/schema.h"
#include "objects/venue/location.h"
#include "objects/venue/till.h"
#include "objects/venue/tillmessages.h"
#include "objects/venue/tillupdate.h"
#include "objects/venue/venuekind.h"
#include "platform/settings.h"
#include "tests/support/tempfolder.h"

using namespace framework::db;
using namespace framework::bo;
using namespace objects::venue;

namespace {


struct Site {
    explicit Site(TBackend b) : backend(b) {
        bench::StartBackOfficeApplication(b, folder.file(QStringLiteral("venue.sqlite")));
        objects::RemoveVenueKinds();
        objects::InstallVenueKinds();
        ok = global()->Connect();
        for (const char* t : {"tblTill", "tblTillPort", "tblLocation", "tblTillUpdate", "tblTillMessageQueue"})
            global()->Run(QStringLiteral("drop table if exists %1").arg(QLatin1String(t)));
        ok = ok && SetupBackOfficeSchema(*global()).ok;
        raw = bench::AddRawBackOffice(b, folder.file(QStringLiteral("venue.sqlite")), QStringLiteral("venue_raw"));
        ok = ok && raw.open();
        if (ok && b == TBackend::SQLite) {
            QSqlQuery(raw).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            QSqlQuery(raw).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        }
    }
    ~Site() {
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("venue_raw"));
        References(kGlobalDirector).ClearList();
        objects::RemoveVenueKinds();
        framework::FreeAppMgr();
        ResetDbServices();
    }
    TQtDatabaseDirector* global() const { return ApplicationDatasource()->Global(); }
    // Runs the statement n times with the row number bound, in one transaction.
    void fill(const QString& sql, int n, int first = 1) {
        raw.transaction();
        QSqlQuery q(raw);
        q.prepare(sql);
        for (int i = first; i < first + n; ++i) {
            q.addBindValue(i);
            q.exec();
        }
        raw.commit();
    }
    TBackend backend;
    testsupport::TempProgramFolder folder;
    QSqlDatabase raw;
    bool ok = false;
};


void BM_VenueReceipt100kB(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site)) return;
    site->fill(QStringLiteral("insert into tblTill (ID, LogicalID, Description) values (?, 1, 'Till')"), 1);
    TTill till;
    till.LoadFromReferenceFlag = false;
    till.ID = 1;
    till.Load();
    const QString text(100 * 1024, QLatin1Char('r'));
    const QByteArray chunk = QByteArray("2") + QByteArray(1023, 'r');
    const int rows = int(ReceiptRows(till, text, 2).size());
    state.counters["rows"] = rows;
    bench::Paired paired;
    for (auto _ : state) {
        paired.ours(bench::Paired::seconds([&] { TillUpdateSendReceipt(till, text, false, false, 2); }));
        paired.anchor(bench::Paired::seconds([&] {
            site->raw.transaction();
            QSqlQuery q(site->raw);
            q.prepare(QStringLiteral("insert into tblTillUpdate (TillID, UpdateTypeID, Updating, IDList, Priority, Data, "
                                     "Created) values (?, 26, 'N', ?, 150, '', ?)"));
            for (int i = 0; i < rows; ++i) {
                q.addBindValue(1);
                q.addBindValue(chunk);
                q.addBindValue(site->backend == TBackend::SQLite ? QVariant(QStringLiteral("2026-03-15 12:00:00"))
                                                                 : QVariant(QDateTime(QDate(2026, 3, 15), QTime(12, 0))));
                q.exec();
            }
            site->raw.commit();
        }));
    }
    paired.report(state);
}
BENCHMARK(BM_VenueReceipt100kB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The anchor's row: every column the kind reads, as read.
using PlainRow = std::vector<QVariant>;

// The kind's own select columns, for the anchor's statement.
template <class Companion>
QString columnsOf(Companion& db) {
    TSQLStrings cols;
    db.SetFieldStrings(cols);
    return QStringLiteral("ID, ") + cols.Lines.join(QStringLiteral(", "));
}

void readRows(QSqlQuery& q, std::vector<PlainRow>& rows) {
    const int n = q.record().count();
    while (q.next()) {
        PlainRow r(n);
        for (int i = 0; i < n; ++i)
            r[i] = q.value(i);
        rows.push_back(std::move(r));
    }
}

void BM_VenueLocationsFiltered1000(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site)) return;
    // 2,000 rows, half of them warehouses: the filter keeps 1,000.
    site->fill(QStringLiteral("insert into tblLocation (ID, LogicalID, Description, HeaderText, TrailerText, Warehouse, "
                              "IsDeleted, ClerkMode, IdleMode) values (?, 0, 'Location', 'Header', 'Trailer', 'Y', 'N', 'S', 'A')"),
               1000);
    site->fill(QStringLiteral("insert into tblLocation (ID, LogicalID, Description, Warehouse, IsDeleted) values (?, 0, "
                              "'Bar', 'N', 'N')"),
               1000, 1001);
    bench::Paired paired;
    for (auto _ : state) {
        {
            TmgrLocation m;
            m.LoadFromReferenceFlag = false;
            m.Filter.Warehouse = bfFilterYes;
            paired.ours(bench::Paired::seconds([&] { m.Load(); }));
            if (m.GetCount() != 1000) state.SkipWithError("the filter did not keep 1,000 locations");
        }
        std::vector<PlainRow> rows;
        TLocation probe;
        const QString columns = columnsOf(*probe.DB);
        paired.anchor(bench::Paired::seconds([&] {
            QSqlQuery q(site->raw);
            q.setForwardOnly(true);
            q.exec(QStringLiteral("select ") + columns +
                   QStringLiteral(" from tblLocation where Warehouse = 'Y' and COALESCE(IsDeleted, 'N') = 'N'"));
            readRows(q, rows);
        }));
        benchmark::DoNotOptimize(rows.size());
    }
    paired.report(state);
}
BENCHMARK(BM_VenueLocationsFiltered1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_VenueTillList10000(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site)) return;
    site->fill(QStringLiteral("insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, RAMFile) "
                              "values (?, 0, 'Till', 1, 1, 1234, 'ram.bin')"),
               10000);
    bench::Paired paired;
    for (auto _ : state) {
        {
            TmgrTill m;
            m.LoadFromReferenceFlag = false;
            paired.ours(bench::Paired::seconds([&] { m.Load(); }));
            if (m.GetCount() != 10000) state.SkipWithError("the list did not hold every till");
        }
        std::vector<PlainRow> rows;
        TTill probe;
        const QString columns = columnsOf(*probe.DB);
        paired.anchor(bench::Paired::seconds([&] {
            QSqlQuery q(site->raw);
            q.setForwardOnly(true);
            q.exec(QStringLiteral("select ") + columns + QStringLiteral(" from tblTill order by LogicalID"));
            readRows(q, rows);
        }));
        benchmark::DoNotOptimize(rows.size());
    }
    paired.report(state);
}
BENCHMARK(BM_VenueTillList10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// range(1): the rows already sent (queue) or of other tills (message queue).
void BM_VenuePendingLoads(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site)) return;
    const int other = int(state.range(1));
    site->fill(QStringLiteral("insert into tblTillUpdate (ID, TillID, UpdateTypeID, Updating, Priority) values (?, 1, 8, "
                              "'Y', 0)"),
               other);
    site->fill(QStringLiteral("insert into tblTillUpdate (ID, TillID, UpdateTypeID, Updating, Priority) values (?, 1, 5, "
                              "'N', 100)"),
               20, other + 1);
    site->fill(QStringLiteral("insert into tblTillMessageQueue (ID, TillLogicalID, OrderID, ProfileID) values (?, 9, 1, 1)"),
               other);
    site->fill(QStringLiteral("insert into tblTillMessageQueue (ID, TillLogicalID, OrderID, ProfileID) values (?, 5, 1, 2)"),
               20, other + 1);
    std::vector<double> times;
    for (auto _ : state) {
        times.push_back(bench::Paired::seconds([&] {
            TmgrTillUpdate pending;
            pending.LoadFromReferenceFlag = false;
            pending.Filter.Updating = bfFilterNo;
            pending.Filter.MinimumPriority = 100;
            pending.Load();
            TmgrTillMessageQueue blocks;
            blocks.LoadFromReferenceFlag = false;
            blocks.Filter.TillLogicalID = 5;
            blocks.Filter.ProfileID = 2;
            blocks.Load();
            if (pending.GetCount() != 20 || blocks.GetCount() != 20) state.SkipWithError("a load missed its rows");
        }));
    }
    std::sort(times.begin(), times.end());
    state.counters["ms"] = times[times.size() / 2] * 1000;
    state.counters["other_rows"] = other;
}
BENCHMARK(BM_VenuePendingLoads)
    ->Args({0, 10000})->Args({0, 100000})->Args({0, 1000000})
    ->Args({1, 10000})->Args({1, 100000})->Args({1, 1000000})
    ->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
