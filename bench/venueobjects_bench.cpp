// The venue objects beside plain Qt SQL in the same run, on SQLite and on
// the PostgreSQL server of scripts/services (CORVIX_PG_* in the
// environment):
//   - a 100 kB receipt queued as printer rows (about 100) against the same
//     rows as prepared inserts in one transaction;
//   - 1,000 locations loaded through a filter, and a 10,000-till list,
//     against QSqlQuery selects of the same columns into plain structs;
//   - the pending-update and message-queue loads (reference off) while the
//     rows already sent, or of other tills, grow from 10,000 to 1,000,000:
//     the counter ms should stay flat;
//   - a 20,000-tip list load followed by VerifyDownloaded over 1,000 of its
//     tips (each finds its sale, checks the card payment and saves), against
//     a select of the same columns and, per tip, the same two look-ups and
//     the update as prepared QSqlQuery statements, on a table of its own
//     made as tblTips is.
// Each round times ours, then the anchor; counters give the medians and
// their ratio (target: 1.5 or less).
//   bin/corvix_bench --benchmark_filter=Venue
#include <algorithm>
#include <cmath>
#include <map>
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
#include "objects/venue/tip.h"
#include "objects/venue/till.h"
#include "objects/venue/tillmessages.h"
#include "objects/venue/tillupdate.h"
#include "objects/venue/venuekind.h"
#include "platform/settings.h"
#include "tests/support/tempfolder.h"

// Its own namespace: the benches compile in batches.
namespace venueobjects_bench {

using namespace framework::db;
using namespace framework::bo;
using namespace objects::venue;

namespace {


// One benchmark's database with two ways into it: the framework's global director, which the venue
// objects are timed through, and raw, a plain Qt connection that fills the tables and runs the
// anchor. The constructor reports failure through ok instead of throwing, so ok must be read
// before the site is used.
struct Site {
    explicit Site(TBackend b) : backend(b) {
        bench::StartBackOfficeApplication(b, folder.file(QStringLiteral("venue.sqlite")));
        objects::RemoveVenueKinds();
        objects::InstallVenueKinds();
        ok = global()->Connect();
        // The PostgreSQL server keeps its tables from one run to the next, and the benchmarks
        // insert fixed IDs from 1 and count exact rows, so the tables are dropped before the
        // schema is set up. tblTipsRaw is in the list because copyTipTable creates it with a plain
        // create table, which fails if the table exists.
        for (const char* t : {"tblTill", "tblTillPort", "tblLocation", "tblTillUpdate", "tblTillMessageQueue", "tblTips",
                              "tblTipsRaw", "tblSale", "tblSaleItem", "tblSaleTransaction", "tblStock", "tblMedia",
                              "tblClerk"})
            global()->Run(QStringLiteral("drop table if exists %1").arg(QLatin1String(t)));
        // The chain of ok && stops at the first failure: without a connection no schema is set up,
        // and raw is not opened on a half-made database.
        ok = ok && SetupBackOfficeSchema(*global()).ok;
        raw = bench::AddRawBackOffice(b, folder.file(QStringLiteral("venue.sqlite")), QStringLiteral("venue_raw"));
        ok = ok && raw.open();
        // Two connections share the SQLite file, and with a write-ahead log a reader and a writer
        // do not block each other. The journal mode is stored in the file and so holds for both
        // connections, while synchronous applies to this connection alone.
        if (ok && b == TBackend::SQLite) {
            QSqlQuery(raw).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            QSqlQuery(raw).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        }
    }
    ~Site() {
        raw.close();
        // Qt warns that a connection is still in use if it is removed while a QSqlDatabase handle
        // refers to it, so the member is emptied before removeDatabase. All this happens in the
        // destructor's body, before the members, the temporary folder with the database file among
        // them, are destroyed.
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
        // One transaction covers all n rows. Without it each insert would commit by itself, which
        // would make the fills of up to 1,000,000 rows very slow.
        raw.transaction();
        QSqlQuery q(raw);
        q.prepare(sql);
        // The numbers run from first to first + n - 1, so n = 1000 with first = 1001 binds 1001 to
        // 2000. A second fill of the same table continues the IDs in this way.
        for (int i = first; i < first + n; ++i) {
            // Each exec starts the positional binding afresh, so the statement must have exactly
            // one placeholder, the row number.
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
    // Nothing below may touch site unless PrepareSite answered true.
    if (!bench::PrepareSite(state, site)) return;
    site->fill(QStringLiteral("insert into tblTill (ID, LogicalID, Description) values (?, 1, 'Till')"), 1);
    TTill till;
    till.LoadFromReferenceFlag = false;
    till.ID = 1;
    till.Load();
    const QString text(100 * 1024, QLatin1Char('r'));
    const QByteArray chunk = QByteArray("2") + QByteArray(1023, 'r');
    // The row count comes from ReceiptRows with the same till, text and last argument as the timed
    // call, so the anchor inserts as many rows as the receipt is split into. It is worked out
    // before the timing starts.
    const int rows = int(ReceiptRows(till, text, 2).size());
    state.counters["rows"] = rows;
    bench::Paired paired;
    for (auto _ : state) {
        paired.ours(bench::Paired::seconds([&] { TillUpdateSendReceipt(till, text, false, false, 2); }));
        paired.anchor(bench::Paired::seconds([&] {
            // All the rows go in under one transaction and one prepared statement, so the anchor
            // pays for a single commit. The rows stay in the table, which therefore grows from
            // round to round.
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
    // SetFieldStrings lists the columns without ID, so ID is put in front. In every row read with
    // this list, ID is value 0 and field k of the list is value k + 1, which BM_VenueTipsVerified
    // relies on when it picks out columns.
    TSQLStrings cols;
    db.SetFieldStrings(cols);
    return QStringLiteral("ID, ") + cols.Lines.join(QStringLiteral(", "));
}

// Appends to rows without clearing it, so callers pass an empty vector. The column count is read
// once, after exec and before the first row. A query that failed gives no rows and leaves the
// vector as it was.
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
    // These rows take IDs 1001 to 2000, after those of the first fill, and differ in Warehouse,
    // the column the filter tests.
    site->fill(QStringLiteral("insert into tblLocation (ID, LogicalID, Description, Warehouse, IsDeleted) values (?, 0, "
                              "'Bar', 'N', 'N')"),
               1000, 1001);
    bench::Paired paired;
    for (auto _ : state) {
        {
            // The manager lives in its own block, so its rows are freed before the anchor starts
            // and outside both timings. The count is checked after the clock has stopped too.
            TmgrLocation m;
            m.LoadFromReferenceFlag = false;
            m.Filter.Warehouse = bfFilterYes;
            paired.ours(bench::Paired::seconds([&] { m.Load(); }));
            if (m.GetCount() != 1000) state.SkipWithError("the filter did not keep 1,000 locations");
        }
        std::vector<PlainRow> rows;
        // The probe is never loaded. It only lends its column list, so the anchor reads the same
        // columns as the kind even when the kind's list changes.
        TLocation probe;
        const QString columns = columnsOf(*probe.DB);
        paired.anchor(bench::Paired::seconds([&] {
            QSqlQuery q(site->raw);
            q.setForwardOnly(true);
            // COALESCE makes a location with a null IsDeleted count as not deleted. Every row
            // filled above has 'N', so here Warehouse alone decides and 1,000 rows come back.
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
    // Every till gets LogicalID 0, so the anchor's order by LogicalID sorts 10,000 equal keys and
    // the order of the rows is not fixed. Only the number of rows is checked.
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
    // The filler rows fail both filter conditions used below: Updating is 'Y', and priority 0 is
    // under the minimum of 100.
    site->fill(QStringLiteral("insert into tblTillUpdate (ID, TillID, UpdateTypeID, Updating, Priority) values (?, 1, 8, "
                              "'Y', 0)"),
               other);
    // The 20 rows to be found take the IDs after the filler, for example 10,001 to 10,020. Their
    // priority is exactly 100, so the count check also depends on the minimum being inclusive.
    site->fill(QStringLiteral("insert into tblTillUpdate (ID, TillID, UpdateTypeID, Updating, Priority) values (?, 1, 5, "
                              "'N', 100)"),
               20, other + 1);
    // The filler differs from the wanted rows in both filtered columns: till 9 and profile 1 here,
    // against till 5 and profile 2 in the 20 rows that follow.
    site->fill(QStringLiteral("insert into tblTillMessageQueue (ID, TillLogicalID, OrderID, ProfileID) values (?, 9, 1, 1)"),
               other);
    site->fill(QStringLiteral("insert into tblTillMessageQueue (ID, TillLogicalID, OrderID, ProfileID) values (?, 5, 1, 2)"),
               20, other + 1);
    std::vector<double> times;
    for (auto _ : state) {
        // Both managers are made and destroyed inside the timed body, so each figure covers
        // building, loading and freeing the two lists. There is no anchor: the figures are
        // compared across the sizes of range(1).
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
    // The median is the middle of the sorted times: with five rounds, index 5 / 2 = 2, the third
    // smallest, in milliseconds after the factor of 1000.
    std::sort(times.begin(), times.end());
    state.counters["ms"] = times[times.size() / 2] * 1000;
    state.counters["other_rows"] = other;
}
// Each pair is a run of its own that builds its site and fills its tables anew, so the filler of
// one size never adds to that of the next.
BENCHMARK(BM_VenuePendingLoads)
    ->Args({0, 10000})->Args({0, 100000})->Args({0, 1000000})
    ->Args({1, 10000})->Args({1, 100000})->Args({1, 1000000})
    ->Unit(benchmark::kMillisecond)->Iterations(5);

// Sale and tip dates in the engine's own type: text on SQLite, a timestamp
// on PostgreSQL.
QVariant benchDate(TBackend backend, int hour) {
    // The hour is padded to two digits, so 0 gives "2026-03-15 00:00:00". With this fixed width
    // SQLite's text comparison follows the order of time, which the anchor's SaleDate >= ? needs.
    return backend == TBackend::SQLite ? QVariant(QStringLiteral("2026-03-15 %1:00:00").arg(hour, 2, 10, QLatin1Char('0')))
                                       : QVariant(QDateTime(QDate(2026, 3, 15), QTime(hour, 0)));
}

// Prepares `sql` and runs it once per row of values; false at the first
// statement that fails.
bool execRows(QSqlDatabase& db, const QString& sql, const std::vector<std::vector<QVariant>>& rows) {
    // Binding by position replaces the values of the row before, so one prepared statement serves
    // all rows. Each row must hold one value per placeholder, in the order of the statement. No
    // transaction is opened here: the caller owns it and must roll back on false. No rows at all
    // answers true.
    QSqlQuery q(db);
    if (!q.prepare(sql))
        return false;
    for (const auto& row : rows) {
        for (int i = 0; i < int(row.size()); ++i)
            q.bindValue(i, row[i]);
        if (!q.exec())
            return false;
    }
    return true;
}

// Tips with RefID up to kVerified are the ones with a matching sale, so both sides must find
// exactly kVerified matches each round. RefID is written as five digits in the sale's tip line,
// and 20,000 still fits.
constexpr int kTips = 20000;
constexpr int kVerified = 1000;

// tblTipsRaw made as tblTips is (indexes too) and holding its rows.
bool copyTipTable(Site& site) {
    QSqlQuery q(site.raw);
    // "including all" brings the indexes, defaults and constraints along, so updates of the copy
    // carry the same index work as those of tblTips.
    if (site.backend == TBackend::PostgreSQL)
        return q.exec(QStringLiteral("create table tblTipsRaw (like tblTips including all)")) &&
               q.exec(QStringLiteral("insert into tblTipsRaw select * from tblTips"));
    // The sort key is 0 for the table and 1 for an index, so the table is created before its
    // indexes. Indexes that SQLite makes itself for a constraint have no sql text; they are left
    // out here and come back with the create table statement.
    if (!q.exec(QStringLiteral("select sql from sqlite_master where tbl_name = 'tblTips' and sql is not null "
                               "order by type = 'index'")))
        return false;
    QStringList made;
    // The statements are gathered first because the same query object then runs them. The
    // replacement changes the name wherever it occurs, in index names as well, which matters
    // because an index name can be used only once in a SQLite database.
    while (q.next())
        made << q.value(0).toString().replace(QLatin1String("tblTips"), QLatin1String("tblTipsRaw"));
    q.finish();
    if (made.isEmpty())
        return false;
    for (const QString& sql : made)
        if (!q.exec(sql))
            return false;
    // select * matches columns by position, which works because the copy was made from the same
    // column definitions.
    return q.exec(QStringLiteral("insert into tblTipsRaw select * from tblTips"));
}

// One till (number 7), one location, one clerk; 20,000 card tips of the
// till, RefID 1 to 20,000; tips 1 to 1,000 have a sale carrying their tip
// line and a card payment of tendered plus tip.
bool fillTips(Site& site) {
    const TBackend b = site.backend;
    std::vector<std::vector<QVariant>> tips, sales, items, payments;
    // The values stand in the order of the column list in the tblTips insert below. Tip amounts
    // are in hundredths while payments are in whole units: tendered 5000 plus tip 500 is 5500, or
    // 55.00, the amount each payment below is given.
    for (int i = 1; i <= kTips; ++i)
        tips.push_back({i, benchDate(b, 12), 0, i, 1, 1, 1, QStringLiteral("4111111111111111"), QStringLiteral("12/29"),
                        100000 + i, 6000, 5000, 600, 500, 0, 0, 14, QStringLiteral("N"), QStringLiteral("N"),
                        QStringLiteral("N"), 0, QStringLiteral("N")});
    for (int i = 1; i <= kVerified; ++i) {
        sales.push_back({i, 5000 + i, benchDate(b, 18)});
        // The tip line has six characters before the key, then till number and RefID in five
        // digits each, then six spaces. For i = 42 that is "TIP   0000700042      ", and
        // substr(StringData, 7, 16) without its trailing spaces gives "0000700042", the key the
        // anchor builds.
        items.push_back({i, i, 1,
                         QStringLiteral("TIP   00007%1      ").arg(i, 5, 10, QLatin1Char('0'))});
        payments.push_back({i, i, 1, 55.0});
    }
    if (!site.raw.transaction())
        return false;
    QSqlQuery q(site.raw);
    // The && chain stops at the first statement that fails, and the rollback then removes whatever
    // went in before it, so no half-filled site is measured.
    const bool ok =
        q.exec(QStringLiteral("insert into tblLocation (ID, LogicalID, Description) values (1, 2, 'Bar')")) &&
        q.exec(QStringLiteral("insert into tblTill (ID, LogicalID, Description, LocationID) values (1, 7, 'Till 7', 1)")) &&
        q.exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FirstName, LastName) values (1, 5, 'Ann', 'Lee')")) &&
        q.exec(QStringLiteral("insert into tblStock (ID, PLU) values (1, 19502)")) &&
        q.exec(QStringLiteral("insert into tblMedia (ID, LogicalID) values (1, 3)")) &&
        execRows(site.raw,
                 QStringLiteral("insert into tblTips (ID, DateTime, State, RefID, TillID, LocationID, ClerkID, CardNumber, "
                                "ExpiryString, Authorisation, SaleTotal, Tendered, TaxTotal, TipAmount, PriorAuthAmount, "
                                "TipType, TableID, TipEntered, Downloaded, MediaMatch, SaleID, Handled) values (?, ?, ?, ?, "
                                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 tips) &&
        execRows(site.raw, QStringLiteral("insert into tblSale (ID, SaleNumber, SaleDate) values (?, ?, ?)"), sales) &&
        execRows(site.raw, QStringLiteral("insert into tblSaleItem (ID, SaleID, StockID, StringData) values (?, ?, ?, ?)"),
                 items) &&
        execRows(site.raw, QStringLiteral("insert into tblSaleTransaction (ID, SaleID, MediaID, Amount) values (?, ?, ?, ?)"),
                 payments);
    if (!ok) {
        site.raw.rollback();
        return false;
    }
    // The copy is made after the commit, when tblTips holds all its rows. With a table for each
    // side, the updates of one do not touch the rows the other reads.
    return site.raw.commit() && copyTipTable(site);
}

void BM_VenueTipsVerified(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site)) return;
    if (!fillTips(*site)) {
        state.SkipWithError("the tips were not written");
        return;
    }
    const TBackend b = site->backend;
    TTip probe;
    const QString columns = columnsOf(*probe.DB);
    // The kind's save writes every column of the row.
    TSQLStrings fields;
    probe.DB->SetFieldStrings(fields);
    // The join puts " = ?, " between the names and the last one gets its " = ?" from the text
    // after it, so the placeholders follow the field list and the ID comes last.
    const QString update = QStringLiteral("update tblTipsRaw set ") + fields.Lines.join(QStringLiteral(" = ?, ")) +
                           QStringLiteral(" = ? where ID = ?");
    // Gives a field's place in a row read with columns, one past its place in the field list
    // because ID comes first. The names must be spelled exactly as SetFieldStrings gives them.
    const auto at = [&](const char* name) { return int(fields.Lines.indexOf(QLatin1String(name))) + 1; };
    const int refAt = at("RefID"), tillAt = at("TillID"), tenderedAt = at("Tendered"), tipAt = at("TipAmount"),
              downloadedAt = at("Downloaded"), matchAt = at("MediaMatch"), saleAt = at("SaleID");
    bench::Paired paired;
    // The list loads alone, to show where the time goes.
    std::vector<double> oursLoad, anchorLoad;
    for (auto _ : state) {
        {
            TmgrTip m;
            int found = 0;
            paired.ours(bench::Paired::seconds([&] {
                // The load is timed inside the outer timing, so its time is part of ours as well
                // as being kept separately.
                oursLoad.push_back(bench::Paired::seconds([&] { m.Load(); }));
                for (int i = 0; i < m.GetCount(); ++i) {
                    TTip* tip = m.GetItem(i);
                    // The RefID test comes first, so the other 19,000 tips are loaded but not
                    // verified. A tip counts when VerifyDownloaded succeeds and sets MediaMatch.
                    // Tips saved in an earlier round are verified again, and the anchor repeats
                    // its tips in the same way.
                    if (tip->RefID <= kVerified && tip->VerifyDownloaded() && tip->MediaMatch)
                        ++found;
                }
            }));
            if (m.GetCount() != kTips || found != kVerified) {
                state.SkipWithError("the list did not load and reconcile its tips");
                break;
            }
        }
        std::vector<PlainRow> rows;
        int found = 0;
        bool ran = true;
        paired.anchor(bench::Paired::seconds([&] {
            QSqlQuery list(site->raw);
            list.setForwardOnly(true);
            anchorLoad.push_back(bench::Paired::seconds([&] {
                ran = list.exec(QStringLiteral("select ") + columns + QStringLiteral(" from tblTipsRaw"));
                readRows(list, rows);
            }));
            // The four statements are prepared once a round, inside the timing, and then run with
            // new values for each tip.
            QSqlQuery till(site->raw), sale(site->raw), payment(site->raw), save(site->raw);
            ran = ran && till.prepare(QStringLiteral("select LogicalID from tblTill where ID = ?")) &&
                  sale.prepare(QStringLiteral("select SA.ID as SaleID from tblSaleItem SI "
                                              "left outer join tblStock S on (S.ID = SI.StockID) "
                                              "left outer join tblSale SA on (SA.ID = SI.SaleID) "
                                              "where S.PLU = 19502 and rtrim(substr(SI.StringData, 7, 16)) = rtrim(?) "
                                              "and SA.SaleDate >= ? order by SA.SaleDate, SA.ID")) &&
                  payment.prepare(QStringLiteral("select Amount, M.LogicalID as LogID from tblSaleTransaction ST "
                                                 "left outer join tblMedia M on (M.ID = ST.MediaID) "
                                                 "where M.LogicalID in ( 65524, 3, 65503 ) and SaleID = ? order by ST.ID")) &&
                  save.prepare(update);
            // Till numbers are remembered by till ID, so with one till the look-up runs once a
            // round and not 1,000 times.
            std::map<qint64, qint64> tillNumbers;
            for (const PlainRow& r : rows) {
                if (!ran)
                    break;
                const qint64 ref = r[refAt].toLongLong();
                if (ref > kVerified)
                    continue;
                const qint64 tillID = r[tillAt].toLongLong();
                auto number = tillNumbers.find(tillID);
                if (number == tillNumbers.end()) {
                    till.bindValue(0, tillID);
                    ran = till.exec() && till.next();
                    if (!ran)
                        break;
                    number = tillNumbers.emplace(tillID, till.value(0).toLongLong()).first;
                    till.finish();
                }
                // The key is till number and RefID, each padded to five digits: till 7 and RefID
                // 42 give "0000700042".
                const QString key = QString::number(number->second).rightJustified(5, QLatin1Char('0')) +
                                    QString::number(ref).rightJustified(5, QLatin1Char('0'));
                sale.bindValue(0, key);
                // Sales count from midnight of the tip's day. The tips are dated 12:00 and their
                // sales 18:00 on that day, so each sale qualifies.
                sale.bindValue(1, benchDate(b, 0));
                ran = sale.exec();
                // A tip without a sale is passed over and neither saved nor counted. If the query
                // itself failed, ran is false and the next pass leaves the loop.
                if (!ran || !sale.next())
                    continue;
                const qint64 saleID = sale.value(0).toLongLong();
                // Only the first row, the earliest sale, is used. finish ends the select, which on
                // SQLite could otherwise hold its read lock while the tip is saved.
                sale.finish();
                payment.bindValue(0, saleID);
                ran = payment.exec();
                // A card payment less the tips paid on the sale equals
                // tendered plus tip.
                const double due = (r[tenderedAt].toDouble() + r[tipAt].toDouble()) / 100.0;
                // The payments are kept in a list because the total of the tips is known only
                // after the last row, and each amount is compared less that total.
                std::vector<std::pair<double, qint64>> paid;
                double tips = 0;
                while (ran && payment.next()) {
                    paid.emplace_back(payment.value(0).toDouble(), payment.value(1).toLongLong());
                    if (paid.back().second == 65503)
                        tips += paid.back().first;
                }
                payment.finish();
                bool match = false;
                // With the rows of fillTips there is one payment of 55.0 and no tip payment, so
                // due is 55.0, the difference is 0 and the tip matches. A payment of 60.0 beside a
                // tip payment of 5.0 would match as well. The margin of 0.02 absorbs the rounding
                // of doubles.
                for (const auto& [amount, media] : paid)
                    match = match || (media != 65503 && std::fabs(due - (amount - tips)) < 0.02);
                // The copy leaves out the ID, so each column now sits one place lower than in the
                // row, hence the - 1 below, and the positions agree with the placeholders of the
                // update.
                PlainRow values(r.begin() + 1, r.end());
                values[downloadedAt - 1] = QStringLiteral("Y");
                values[matchAt - 1] = match ? QStringLiteral("Y") : QStringLiteral("N");
                values[saleAt - 1] = saleID;
                for (int i = 0; i < int(values.size()); ++i)
                    save.bindValue(i, values[i]);
                save.bindValue(int(values.size()), r[0]);
                // No transaction is open on this connection, so each tip's update commits by
                // itself.
                ran = ran && save.exec();
                if (ran && match)
                    ++found;
            }
        }));
        // The anchor must pass the same test as ours, all tips read and all 1,000 matched, or the
        // ratio would compare unequal work.
        if (!ran || rows.size() != size_t(kTips) || found != kVerified) {
            state.SkipWithError("the anchor did not load and reconcile its tips");
            break;
        }
    }
    paired.report(state);
    // The vector is taken by value because it is sorted. An empty one gives 0, which happens to
    // anchorLoad when ours fails in the first round and the loop ends before the anchor has run.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2] * 1000;
    };
    state.counters["ours_load_ms"] = median(oursLoad);
    state.counters["anchor_load_ms"] = median(anchorLoad);
}
BENCHMARK(BM_VenueTipsVerified)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

} // namespace venueobjects_bench
