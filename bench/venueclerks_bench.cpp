// Clerks, tags and clocking beside plain Qt SQL in the same run, on SQLite
// and on the PostgreSQL server of scripts/services:
//   - 10,000 CheckAccess calls against the same prepared count statement;
//   - a 10,000-tag list loaded from the table against a QSqlQuery select of
//     the same columns;
//   - one clerk's clock records and movements (20 rows) while the other
//     clerks' rows grow from 10,000 to 1,000,000: the counter ms should stay
//     flat (the lists select by clerk).
// Counters give the medians and their ratio (target: 1.5 or less).
//   bin/corvix_bench --benchmark_filter=VenueClerk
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
#include "framework/db/schema.h"
#include "objects/venue/clerkclock.h"
#include "objects/venue/tag.h"
#include "objects/venue/venuekind.h"
#include "tests/support/tempfolder.h"

// Its own namespace: the benches compile in batches.
namespace venueclerks_bench {

using namespace framework::db;
using namespace framework::bo;
using namespace objects::venue;

namespace {

// One back office set up on the given backend, plus a second plain Qt connection to the same
// database for the fills and the anchors. The destructor undoes the setup, so a site must end
// before the next one starts: the connection name and the application behind it are process-wide.
struct Site {
    explicit Site(TBackend b) : backend(b) {
        bench::StartBackOfficeApplication(b, folder.file(QStringLiteral("clerks.sqlite")));
        objects::RemoveVenueKinds();
        objects::InstallVenueKinds();
        ok = global()->Connect();
        // A database server keeps its tables from one run to the next, and the fills insert fixed
        // IDs starting at 1. Rows left by an earlier run would collide with them or upset the row
        // counts checked below, so the tables go before the schema is set up.
        for (const char* t : {"tblClerk", "tblClerkTypeAccessArea", "tblTag", "tblClerkClock", "tblClerkMovement"})
            global()->Run(QStringLiteral("drop table if exists %1").arg(QLatin1String(t)));
        ok = ok && SetupBackOfficeSchema(*global()).ok;
        raw = bench::AddRawBackOffice(b, folder.file(QStringLiteral("clerks.sqlite")), QStringLiteral("clerks_raw"));
        ok = ok && raw.open();
        // The journal mode is stored in the SQLite file and so holds for both connections, while
        // the synchronous level applies to this raw connection alone.
        if (ok && b == TBackend::SQLite) {
            QSqlQuery(raw).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            QSqlQuery(raw).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        }
    }
    ~Site() {
        raw.close();
        // Qt wants no live handle to a connection when it is removed by name, so the member is
        // closed and then replaced by an empty one first.
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("clerks_raw"));
        References(kGlobalDirector).ClearList();
        objects::RemoveVenueKinds();
        framework::FreeAppMgr();
        ResetDbServices();
    }
    TQtDatabaseDirector* global() const { return ApplicationDatasource()->Global(); }
    // Rows first..first+n-1 of the statement, the row number bound to each "?".
    void fill(const QString& sql, int n, int first = 1) {
        // Each mark gets the same row number: "values (?, ?, 'Clerk', 1, 'N')" at row 42 stores 42
        // twice. A question mark inside a quoted text would be counted too, so the statements must
        // not hold one.
        const int marks = int(sql.count(QLatin1Char('?')));
        // One transaction spans the whole fill; otherwise each row would be its own commit, which
        // counts with a million rows.
        raw.transaction();
        QSqlQuery q(raw);
        q.prepare(sql);
        for (int i = first; i < first + n; ++i) {
            // Binding is by position and starts again at the first mark after each exec, so a row
            // must bind exactly as many values as there are marks.
            for (int m = 0; m < marks; ++m)
                q.addBindValue(i);
            q.exec();
        }
        raw.commit();
    }
    TBackend backend;
    // Declared before raw, so it is destroyed after it, and the destructor body has closed the
    // connection by then.
    testsupport::TempProgramFolder folder;
    QSqlDatabase raw;
    bool ok = false;
};


void BM_VenueClerkCheckAccess10000(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site)) return;
    site->fill(QStringLiteral("insert into tblClerk (ID, LogicalID, FullName, ClerkTypeID, IsDeleted) values (?, ?, 'Clerk', "
                              "1, 'N')"),
               100);
    site->fill(QStringLiteral("insert into tblClerkTypeAccessArea (ID, ClerkTypeID, AccessAreaID) values (?, 1, ?)"), 20);
    TClerk clerk;
    // One of the 100 clerks stored above, all of type 1, so the anchor's inner select finds a
    // type.
    clerk.ID = 42;
    bench::Paired paired;
    for (auto _ : state) {
        int granted = 0;
        paired.ours(bench::Paired::seconds([&] {
            for (int i = 0; i < 10000; ++i)
                granted += CheckAccess(clerk, 1 + i % 40) ? 1 : 0;
        }));
        // Areas 1 to 20 are granted and 1 to 40 are asked for: 250 passes of 40 calls with 20
        // grants each make 5000. The check has to stay ahead of the anchor, which adds its own
        // grants to the same counter.
        if (granted != 5000) state.SkipWithError("the access answers are wrong");
        paired.anchor(bench::Paired::seconds([&] {
            QSqlQuery q(site->raw);
            // Prepared once per round inside the timed part, then executed 10,000 times with new
            // values.
            q.prepare(QStringLiteral("select count(*) from tblClerkTypeAccessArea where ( AccessAreaID = ? ) and ClerkTypeID "
                                     "in ( select ClerkTypeID from tblClerk where ID = ? and ClerkTypeID <> 0 )"));
            for (int i = 0; i < 10000; ++i) {
                q.addBindValue(1 + i % 40);
                q.addBindValue(42);
                q.exec();
                q.next();
                granted += q.value(0).toInt() > 0;
            }
        }));
    }
    paired.report(state);
}
// With a fixed iteration count the library does not call the function again with growing counts,
// each of which would build and fill a new site.
BENCHMARK(BM_VenueClerkCheckAccess10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_VenueClerkTags10000(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site)) return;
    site->fill(QStringLiteral("insert into tblTag (ID, LogicalID, Name, TagTypeID, TagStatusID, Balance, CreditLimit, "
                              "CC_EnableAuto) values (?, ?, 'Guest', 3, 1, 20, 50, 'N')"),
               10000);
    TTag probe;
    // The anchor's column list is taken from the tag object's own field list, with ID put in
    // front, so both sides read the same columns when a field is added.
    TSQLStrings cols;
    probe.DB->SetFieldStrings(cols);
    const QString columns = QStringLiteral("ID, ") + cols.Lines.join(QStringLiteral(", "));
    bench::Paired paired;
    for (auto _ : state) {
        {
            // The list lives in its own block: it is freed before the anchor starts, and outside
            // either timing.
            TmgrTag tags;
            tags.LoadFromReferenceFlag = false;
            paired.ours(bench::Paired::seconds([&] { tags.Load(); }));
            if (tags.GetCount() != 10000) state.SkipWithError("the list did not hold 10,000 tags");
        }
        std::vector<std::vector<QVariant>> rows;
        paired.anchor(bench::Paired::seconds([&] {
            QSqlQuery q(site->raw);
            // Must be set before exec; it spares the query from keeping rows for moving backwards.
            q.setForwardOnly(true);
            q.exec(QStringLiteral("select ") + columns + QStringLiteral(" from tblTag"));
            const int n = q.record().count();
            while (q.next()) {
                // Every value is copied out, so the anchor also ends up with all rows in memory
                // instead of just stepping through them.
                std::vector<QVariant> r(n);
                for (int i = 0; i < n; ++i)
                    r[i] = q.value(i);
                rows.push_back(std::move(r));
            }
        }));
        benchmark::DoNotOptimize(rows.size());
    }
    paired.report(state);
}
BENCHMARK(BM_VenueClerkTags10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_VenueClerkHistoryFlat(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site)) return;
    const int others = int(state.range(1));
    // The clerk's own 10 clock records and 10 movements, then everyone else's.
    // The clock-on time is left empty: a day number is no timestamp on
    // PostgreSQL, and the load reads an empty time as 0.
    site->fill(QStringLiteral("insert into tblClerkClock (ID, ClerkID, LocationID) values (?, 7, 1)"), 10);
    site->fill(QStringLiteral("insert into tblClerkMovement (ID, ClerkID, MoveTypeID, LocationID, TillID) values (?, 7, 1, 1, 1)"),
               10);
    // Numbering goes on at 11, after the clerk's own ten rows. With 10,000 others the rows are 11
    // to 10,010 and their clerks 1,000,011 to 1,010,010, one row each, so none can be clerk 7.
    site->fill(QStringLiteral("insert into tblClerkClock (ID, ClerkID, LocationID) values (?, 1000000 + ?, 1)"),
               others, 11);
    site->fill(QStringLiteral("insert into tblClerkMovement (ID, ClerkID, MoveTypeID, LocationID, TillID) values (?, 1000000 + ?, "
                              "1, 1, 1)"),
               others, 11);
    double total = 0;
    int rounds = 0;
    for (auto _ : state) {
        // Both lists are created and destroyed inside the timed part, so their teardown counts
        // here, unlike in the tag benchmark.
        total += bench::Paired::seconds([&] {
            TmgrClerkClock clocks;
            clocks.Filter.ClerkID = 7;
            clocks.Load();
            TmgrClerkMovement moves;
            moves.Filter.ClerkID = 7;
            moves.Load();
            if (clocks.GetCount() != 10 || moves.GetCount() != 10) state.SkipWithError("the clerk's rows were not found");
        });
        ++rounds;
    }
    // A mean over the rounds, in milliseconds: 0.05 s in 5 rounds gives 10. With no round run it
    // is 0 instead of a division by zero.
    state.counters["ms"] = rounds ? 1000 * total / rounds : 0;
    // Counted per table: 10,000 here means 10,000 clock records and as many movements.
    state.counters["otherRows"] = others;
}
// The second argument is the number of other rows. Each backend runs at both sizes, so flatness is
// judged by comparing ms between the two runs that share a first argument.
BENCHMARK(BM_VenueClerkHistoryFlat)
    ->Args({0, 10000})->Args({0, 1000000})->Args({1, 10000})->Args({1, 1000000})
    ->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

} // namespace venueclerks_bench
