// The sale objects beside plain Qt SQL in the same run, on SQLite and on
// the PostgreSQL server of scripts/services (CORVIX_PG_* in the
// environment):
//   - a sale of 10 lines and 3 payments saved (header, lines, payments in
//     one transaction) against the same rows as prepared inserts in one
//     transaction;
//   - a sale filter by stock and dates over 100,000 stored sales against a
//     QSqlQuery of the same columns and conditions;
//   - SendReceipt of a sale on a till with 4 printer ports against the
//     same rows inserted by prepared statements;
//   - PopStak draining a batch of 1,000, 10,000 and 100,000 suites: the
//     time per suite should stay flat (linear in the batch);
//   - a suite's 20,000 stock rows, and a customer's 20,000 stock rows in a
//     suite, loaded as the list does against a QSqlQuery reading the same
//     columns and rows.
// Each round times ours, then the anchor; counters give the medians and
// their ratio (target: 1.5 or less).
//   bin/corvix_bench --benchmark_filter=Suites
#include <memory>
#include <vector>
#include <benchmark/benchmark.h>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "bench/backofficesite.h"
#include "bench/fixtures.h"
#include "framework/bo/filters.h"
#include "objects/events/eventkinds.h"
#include "objects/stock/stockinstall.h"
#include "objects/suites/customersuite.h"
#include "objects/suites/sale.h"
#include "objects/suites/suiteinstall.h"
#include "objects/suites/suitestores.h"
#include "objects/venue/venuekind.h"
#include "tests/support/tempfolder.h"

// Its own namespace: the benches compile in batches.
namespace suites_bench {

using namespace framework::db;
using namespace framework::bo;
using namespace objects::suites;

namespace {

// Sets up a fresh database with one cash medium, one location and one stock item, open both to the
// application's objects and to a plain Qt connection. The benchmarks add their own rows through
// the plain connection with exec and fill, then time the objects against hand-written SQL on the
// same tables. Kinds and services are registered for the whole process, so one site must be gone
// before the next is built.
struct Site {
    explicit Site(TBackend b) : backend(b) {
        bench::StartBackOfficeApplication(b, folder.file(QStringLiteral("suites.sqlite")));
        objects::RemoveVenueKinds();
        objects::InstallVenueKinds();
        objects::RemoveStockObjects();
        objects::InstallStockObjects();
        objects::rows::InstallEventKinds();
        RemoveSuiteKinds();
        InstallSuiteKinds();
        ok = global()->Connect();
        // On a lasting PostgreSQL server these tables may still hold rows of an earlier run. The
        // benchmarks count on starting without them: the receipt run reads all of tblTillUpdate,
        // and the suite batch is taken to hold just the suites it inserted.
        for (const char* t : {"tblSale", "tblSaleItem", "tblSaleTransaction", "tblTill", "tblTillPort", "tblTillUpdate",
                              "tblStock", "tblMedia", "tblLocation", "tblSuite"})
            global()->Run(QStringLiteral("drop table if exists %1").arg(QLatin1String(t)));
        ok = ok && SetupBackOfficeSchema(*global()).ok;
        raw = bench::AddRawBackOffice(b, folder.file(QStringLiteral("suites.sqlite")), QStringLiteral("suites_raw"));
        ok = ok && raw.open();
        // WAL lets one connection read while the other writes, and with synchronous NORMAL a
        // commit in that mode does not wait for a sync. Both are set on the plain connection
        // before anything is timed on it.
        if (ok && b == TBackend::SQLite) {
            QSqlQuery(raw).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            QSqlQuery(raw).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        }
        // newSale points at these rows by ID 1 alone. PLU 101 returns as a literal in the anchors'
        // sale lines, and category 4 is the one the receipt benchmark ties to a printer port.
        exec(QStringLiteral("insert into tblMedia (ID, LogicalID, Description, CashTypeID, IsDeleted) values (1, 1, 'Cash', 1, 'N')"));
        exec(QStringLiteral("insert into tblLocation (ID, LogicalID, Description, TrailerText) values (1, 1, 'Bar', 'Thanks')"));
        exec(QStringLiteral("insert into tblStock (ID, PLU, Code, Description, ShortDescription, CategoryID) values (1, 101, 'A', 'Pie', 'Pie', 4)"));
    }
    ~Site() {
        // The handle is closed and emptied before the connection is removed by name, since Qt
        // complains about connections still in use. The kinds follow in the reverse of their
        // installation, and the application and database services go last.
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("suites_raw"));
        References(kGlobalDirector).ClearList();
        RemoveSuiteKinds();
        objects::RemoveStockObjects();
        objects::RemoveVenueKinds();
        framework::FreeAppMgr();
        ResetDbServices();
    }
    TQtDatabaseDirector* global() const { return ApplicationDatasource()->Global(); }
    // The result is dropped, so a failed statement shows only through the row checks of the
    // benchmark that needed it.
    void exec(const QString& sql) { QSqlQuery(raw).exec(sql); }
    // Expects a statement with exactly one placeholder, which receives first, first + 1 and so on
    // up to first + n - 1; n = 1000 gives keys 1 to 1000. A single transaction spares a commit per
    // row, which would dominate the setup at 100,000 rows. Failed inserts are not reported.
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
    // The text form for SQLite has fixed widths with the year first, so comparing strings compares
    // times. The date range filter depends on this, and stored dates and bounds must both pass
    // through here. PostgreSQL is given a real date and time.
    QVariant date(double value) const {
        return backend == TBackend::SQLite ? QVariant(platform::fromDateTimeValue(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
                                           : QVariant(platform::fromDateTimeValue(value));
    }
    TBackend backend;
    // Stands before raw so that it is destroyed after it; the SQLite file lives in this folder.
    testsupport::TempProgramFolder folder;
    QSqlDatabase raw;
    bool ok = false;
};


// Builds a sale in memory only; saving or sending it is up to the caller. Till, location, stock
// and media are given as bare IDs without a load, so they must match rows the site or the
// benchmark has inserted.
std::unique_ptr<TSale> newSale(int lines, int payments) {
    auto s = std::make_unique<TSale>();
    s->CreateSubjects();
    s->SaleNumber = QStringLiteral("1");
    s->SaleDate = 46000.5;
    s->Till.ID = 1;
    s->Location.ID = 1;
    for (int i = 0; i < lines; ++i) {
        TSaleItem* l = s->Items->Add();
        l->Quantity.Stock->ID = 1;
        l->Quantity.Amount = 1;
        // Each line gets its own price: 2.5 for the first and 11.5 for the tenth. The save anchor
        // uses the same formula for its rows.
        l->Quantity.AltPrice = 2.5 + i;
    }
    for (int i = 0; i < payments; ++i) {
        TSaleTransaction* t = s->Transactions->Add();
        t->Media.ID = 1;
        t->Amount = 10;
    }
    s->Items->SetChanged();
    s->Transactions->SetChanged();
    return s;
}

// Times the save of a new sale with its 10 lines and 3 payments, then the same number of rows
// written by hand. Both write to tblSale in turn, so the table grows by two sales a round for
// either side.
void BM_SuitesSaleSave(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site)) return;
    bench::Paired paired;
    const bool pg = site->backend == TBackend::PostgreSQL;
    for (auto _ : state) {
        // Built outside the timed part, and anew each round: saving the same object again would no
        // longer be the insert of a new sale.
        auto s = newSale(10, 3);
        paired.ours(bench::Paired::seconds([&] { s->Save(); }));
        if (!s->DB->IsLoaded()) state.SkipWithError("the sale was not saved");
        // Lives outside the lambda because the check after the timing uses it to find the anchor's
        // rows.
        qint64 id = 0;
        paired.anchor(bench::Paired::seconds([&] {
            site->raw.transaction();
            // The sale's key as ours takes it: the highest ID plus one, under
            // the table's lock.
            if (pg)
                QSqlQuery(site->raw).exec(QStringLiteral("LOCK TABLE tblSale IN SHARE ROW EXCLUSIVE MODE"));
            {
                // max() over an empty table yields one row holding NULL, which converts to 0, so
                // the first key would be 1; if our sale has just taken 7, the anchor takes 8. The
                // block ends this query before the inserts start.
                QSqlQuery m(site->raw);
                m.setForwardOnly(true);
                m.prepare(QStringLiteral("select max(ID) from tblSale"));
                m.exec();
                id = (m.next() ? m.value(0).toLongLong() : 0) + 1;
            }
            QSqlQuery h(site->raw);
            h.prepare(QStringLiteral("insert into tblSale (ID, LogicalID, SaleNumber, SaleDate, EventID, LocationID, TillID, "
                                     "ClerkID, MemberID, TableNumber, Notes, AccountID) values (?, 0, '1', ?, 0, 1, 1, 0, 0, 0, '', 0)"));
            h.addBindValue(id);
            h.addBindValue(site->date(46000.5));
            h.exec();
            QSqlQuery l(site->raw);
            l.prepare(QStringLiteral("insert into tblSaleItem (SaleID, StockID, ClerkID, PriceLevelID, UnitPrice, UnitQuantity, "
                                     "TotalPrice, StringData, TaxInclusive, TaxExclusive, Adjusted, StockPLU) values "
                                     "(?, 1, 0, 0, ?, 1, ?, '', 0, 0, 'N', 101)"));
            // Price and total are bound to the same value because the quantity is 1.
            for (int i = 0; i < 10; ++i) {
                l.addBindValue(id);
                l.addBindValue(2.5 + i);
                l.addBindValue(2.5 + i);
                l.exec();
            }
            QSqlQuery p(site->raw);
            p.prepare(QStringLiteral("insert into tblSaleTransaction (SaleID, MediaID, Amount, Adjusted, MediaLogicalID) values (?, 1, 10, 'N', 1)"));
            // Medium and amount are literals equal to those in newSale, so only the sale's key
            // changes.
            for (int i = 0; i < 3; ++i) {
                p.addBindValue(id);
                p.exec();
            }
            site->raw.commit();
        }));
        // Runs after the timed part. arg replaces every %1 with the anchor's key, so the three
        // counts belong to that one sale and must be 1, 10 and 3.
        QSqlQuery check(site->raw);
        check.exec(QStringLiteral("select (select count(*) from tblSale where ID = %1), (select count(*) from tblSaleItem "
                                  "where SaleID = %1), (select count(*) from tblSaleTransaction where SaleID = %1)")
                       .arg(id));
        if (!check.next() || check.value(0).toInt() != 1 || check.value(1).toInt() != 10 || check.value(2).toInt() != 3)
            state.SkipWithError("the anchor's sale was not stored whole");
    }
    paired.report(state);
}
BENCHMARK(BM_SuitesSaleSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(30);

// Times a load filtered by stock and date range on a large table. The stock and date conditions
// each cut the table down, and neither alone gives the result, so both parts of the filter have to
// work for the row counts to agree.
void BM_SuitesFilterByStockAndDates(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site)) return;
    constexpr int kSales = 100000;
    // One transaction for all 200,000 inserts, which is setup and not timed.
    site->raw.transaction();
    {
        QSqlQuery h(site->raw), l(site->raw);
        h.prepare(QStringLiteral("insert into tblSale (ID, LogicalID, SaleNumber, SaleDate, EventID, LocationID, TillID, ClerkID, "
                                 "MemberID, TableNumber, Notes, AccountID) values (?, ?, ?, ?, 0, 1, 1, 0, 0, 0, '', 0)"));
        l.prepare(QStringLiteral("insert into tblSaleItem (SaleID, StockID, ClerkID, PriceLevelID, UnitPrice, UnitQuantity, "
                                 "TotalPrice, StringData, TaxInclusive, TaxExclusive, Adjusted, StockPLU) values "
                                 "(?, ?, 0, 0, 1, 1, 1, '', 0, 0, 'N', 101)"));
        for (int i = 1; i <= kSales; ++i) {
            h.addBindValue(i);
            h.addBindValue(i);
            h.addBindValue(QString::number(i));
            // A hundred sales to a day: sale 100 falls on 45001 and sale 100,000 on 46000, so the
            // table spans 1,000 days.
            h.addBindValue(site->date(45000 + i / 100.0));
            h.exec();
            l.addBindValue(i);
            // Every fiftieth sale holds stock 1, which makes 2,000 of the 100,000; the others hold
            // stock 2, for which the filter must return nothing.
            l.addBindValue(i % 50 == 0 ? 1 : 2);
            l.exec();
        }
    }
    site->raw.commit();
    TBASEObject stock;
    stock.ID = 1;
    // Sales 20,000 to 80,000 lie within these bounds, both ends included. One in fifty of them has
    // stock 1, so 1,201 sales are expected.
    const double from = 45000 + 200, to = 45000 + 800;
    bench::Paired paired;
    for (auto _ : state) {
        int loaded = 0;
        {
            // A new manager each round, so every Load fills an empty list. The block also destroys
            // it before the anchor is timed, which keeps its cleanup out of both measurements.
            TmgrSale m;
            m.Filter.Stock = &stock;
            m.Filter.DateFrom = from;
            m.Filter.DateTo = to;
            paired.ours(bench::Paired::seconds([&] { m.Load(); }));
            loaded = m.GetCount();
        }
        int rows = 0;
        paired.anchor(bench::Paired::seconds([&] {
            QSqlQuery q(site->raw);
            // Has to be set before the query runs; it tells the driver that rows are read once in
            // order, so they need not be cached for going back.
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("select ID, LogicalID, SaleNumber, SaleDate, EventID, LocationID, TillID, ClerkID, MemberID, "
                                     "TableNumber, Notes, AccountID from tblSale where ID IN (select SaleID from tblSaleItem "
                                     "where StockID = ?) and SaleDate >= ? and SaleDate <= ? order by ID"));
            q.addBindValue(1);
            q.addBindValue(site->date(from));
            q.addBindValue(site->date(to));
            q.exec();
            std::vector<std::vector<QVariant>> out;
            // The values are copied into vectors because our side ends up with a list in memory
            // too; merely stepping through the rows would be less work.
            while (q.next()) {
                std::vector<QVariant> r(12);
                for (int i = 0; i < 12; ++i)
                    r[size_t(i)] = q.value(i);
                out.push_back(std::move(r));
            }
            rows = int(out.size());
        }));
        // Equal counts are not enough: two empty results would agree as well, so zero rows is
        // treated as an error.
        if (loaded != rows || rows == 0) state.SkipWithError("ours and the anchor read different sales");
        state.counters["sales"] = loaded;
    }
    paired.report(state);
}
BENCHMARK(BM_SuitesFilterByStockAndDates)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// Times the sending of one receipt to a till with four ports. The anchor replays what the first
// call stored, so it inserts the same IDList values without the work of composing them.
void BM_SuitesSendReceipt4Ports(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site)) return;
    site->exec(QStringLiteral("insert into tblTerminalType (ID, Description) values (1, 'Till')"));
    site->exec(QStringLiteral("insert into tblTill (ID, LogicalID, Description, LocationID, TerminalTypeID) values (1, 1, 'Till', 1, 1)"));
    // The key and the port number are both p, and the list position is one less. For p = 2 the row
    // reads ID 2, till 1, position 1, port 2, type 1; only the first port has type 9. The fourth
    // port is added below at position 3.
    for (int p = 1; p <= 3; ++p)
        site->exec(QStringLiteral("insert into tblTillPort (ID, TillID, ListPosition, PortNumber, PortTypeID) values (%1, 1, %2, %1, %3)")
                       .arg(p)
                       .arg(p - 1)
                       .arg(p == 1 ? 9 : 1));
    site->exec(QStringLiteral("insert into tblTillPort (ID, TillID, ListPosition, PortNumber, PortTypeID) values (4, 1, 3, 4, 5)"));
    // Links port 1 to category 4, the category of the stock item on every line of the sale.
    site->exec(QStringLiteral("insert into tblTillPortCategory (ID, TillPortID, CategoryID) values (1, 1, 4)"));
    auto s = newSale(10, 3);
    QStringList lines;
    // This untimed call comes first to produce the rows the anchor will copy. They must be read
    // back before the loop, since each later call adds more rows to the same table.
    s->SendReceipt(lines);
    QList<QByteArray> texts;
    {
        QSqlQuery q(site->raw);
        q.exec(QStringLiteral("select IDList from tblTillUpdate order by ID"));
        while (q.next())
            texts << q.value(0).toByteArray();
    }
    // Shows how many rows one receipt produces, which is also how many the anchor inserts per
    // round.
    state.counters["rows"] = texts.size();
    bench::Paired paired;
    for (auto _ : state) {
        paired.ours(bench::Paired::seconds([&] { s->SendReceipt(lines); }));
        paired.anchor(bench::Paired::seconds([&] {
            QSqlQuery q(site->raw);
            q.prepare(QStringLiteral("insert into tblTillUpdate (TillID, UpdateTypeID, Updating, IDList, Priority, Data) "
                                     "values (1, 26, 'N', ?, 150, '')"));
            // Each row has its own transaction, unlike the anchor of the sale benchmark, so the
            // time here includes one commit per row. The statement is prepared once and reused
            // across them.
            for (const QByteArray& t : texts) {
                site->raw.transaction();
                q.addBindValue(t);
                q.exec();
                site->raw.commit();
            }
        }));
    }
    paired.report(state);
}
BENCHMARK(BM_SuitesSendReceipt4Ports)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// Measures draining a batch of suites at three sizes. There is no anchor: the result is the time
// per suite, to be compared between the sizes.
void BM_SuitesPopStak(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site)) return;
    const int n = int(state.range(1));
    // Only the key differs from row to row; code, description and LogicalID are the same for every
    // suite.
    site->fill(QStringLiteral("insert into tblSuite (ID, LogicalID, Code, Description) values (?, 1, 'S', 'Suite')"), n);
    TSuiteStakkum store;
    double perSuite = 0;
    for (auto _ : state) {
        // Creating and closing the batch is kept out of the benchmark's own clock, so both that
        // clock and the counter cover the popping.
        state.PauseTiming();
        const int id = store.CreateStak();
        objects::venue::TSuite target;
        state.ResumeTiming();
        const double s = bench::Paired::seconds([&] {
            // The condition does all the work: each call fills the same target, and false ends the
            // loop when the batch is empty.
            while (store.PopStak(id, &target)) {
            }
        });
        // Divides by the number of rows inserted rather than by a count of pops; 0.01 s for 1,000
        // suites gives 10 microseconds. Each round overwrites the value, so the counter shows the
        // last one.
        perSuite = s / n * 1e6;
        state.PauseTiming();
        store.CloseStack(id);
        state.ResumeTiming();
    }
    state.counters["us_per_suite"] = perSuite;
}
BENCHMARK(BM_SuitesPopStak)
    ->Args({0, 1000})->Args({0, 10000})->Args({0, 100000})
    ->Args({1, 1000})->Args({1, 10000})->Args({1, 100000})
    ->Unit(benchmark::kMillisecond)->Iterations(3);

// Ours loads the list; the anchor reads the same columns of the same rows.
template <class F>
void stockRowsLoad(benchmark::State& state, const QString& fill, const QString& select, int columns, F&& load) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site)) return;
    const int n = int(state.range(1));
    // The statement takes the key as its only placeholder and fixes everything else, so all n rows
    // belong to the same owner with ID 1.
    site->fill(fill, n);
    bench::Paired paired;
    for (auto _ : state) {
        int loaded = 0;
        // load creates the manager, fills it and returns its count, so construction and
        // destruction are timed along with the load itself.
        paired.ours(bench::Paired::seconds([&] { loaded = load(); }));
        int rows = 0;
        paired.anchor(bench::Paired::seconds([&] {
            QSqlQuery q(site->raw);
            q.setForwardOnly(true);
            q.prepare(select);
            // The select must have one placeholder, which is bound to owner 1, and must return as
            // many columns as the caller passes in columns.
            q.addBindValue(1);
            q.exec();
            std::vector<std::vector<QVariant>> out;
            while (q.next()) {
                std::vector<QVariant> r(static_cast<size_t>(columns));
                for (int i = 0; i < columns; ++i)
                    r[size_t(i)] = q.value(i);
                out.push_back(std::move(r));
            }
            rows = int(out.size());
        }));
        // Comparing with n as well catches rows lost during the fill, which would leave both sides
        // equal but short of the 20,000 meant to be loaded.
        if (loaded != rows || rows != n) state.SkipWithError("ours and the anchor read different rows");
    }
    paired.report(state);
}

void BM_SuitesSuiteStockLoad(benchmark::State& state) {
    stockRowsLoad(state,
                  QStringLiteral("insert into tblSuiteStock (ID, SuiteID, StockID, Quantity, MinimumLevel, Active) "
                                 "values (?, 1, 1, 2.5, 4, 'Y')"),
                  QStringLiteral("select ID, SuiteID, StockID, Quantity, MinimumLevel, Active from tblSuiteStock where SuiteID = ?"), 6,
                  [] {
                      // The suite is never loaded; its ID is set by hand, and the manager holds a
                      // pointer to it, so it is declared first and outlives the manager.
                      objects::venue::TSuite suite;
                      suite.ID = 1;
                      TmgrSuiteStock m;
                      m.Filter.Suite = &suite;
                      m.Load();
                      return m.GetCount();
                  });
}
// The second argument is the number of rows and reaches fill as n; the first is left to
// PrepareSite, as in the other benchmarks.
BENCHMARK(BM_SuitesSuiteStockLoad)->ArgsProduct({{0, 1}, {20000}})->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SuitesCustomerSuiteStockLoad(benchmark::State& state) {
    stockRowsLoad(state,
                  QStringLiteral("insert into tblCustomerSuiteStock (ID, CustomerID, SuiteID, StockID, Quantity, MinimumLevel) "
                                 "values (?, 1, 1, 1, 2.5, 4)"),
                  QStringLiteral("select ID, CustomerID, SuiteID, StockID, Quantity, MinimumLevel from tblCustomerSuiteStock "
                                 "where CustomerID = ?"),
                  6, [] {
                      // Filters by customer alone and leaves the suite unset, which matches the
                      // anchor's condition on CustomerID. As with the suite, only the key is
                      // filled in and no customer row is read.
                      TCustomer customer;
                      customer.ID = 1;
                      TmgrCustomerSuiteStock m;
                      m.Filter.Customer = &customer;
                      m.Load();
                      return m.GetCount();
                  });
}
BENCHMARK(BM_SuitesCustomerSuiteStockLoad)->ArgsProduct({{0, 1}, {20000}})->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

} // namespace suites_bench
