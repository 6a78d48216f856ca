// Event forecasting and vendor receipts, on SQLite and on the PostgreSQL
// server of scripts/services (CORVIX_PG_* in the environment):
//   - an event's forecast list built from its type as the program builds it
//     (TEvent::ReconcileStockRecords through the installed forecasting: the
//     type read, its per-person rows read and reconciled with every supplied
//     item, then the stock figures), for a type of 500, 2,000 and 8,000
//     supplied items and 10 past events of the type, beside raw QSqlQuery
//     reads of the same rows (the supplied items, the type's rows, the
//     figures). Target: within 1.5 times the anchor; linear in items.
//   - a 60-line settlement receipt sent twice to a pseudo-terminal: time to
//     the last byte, with the time the same bytes take at 9600 baud (ten bits
//     a byte) as the counter line_ms.
//   bin/corvix_bench --benchmark_filter=Forecast
#include <memory>
#include <optional>
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "bench/backofficesite.h"
#include "bench/fixtures.h"
#include "framework/db/procedures.h"
#include "objects/events/event.h"
#include "objects/events/eventinstall.h"
#include "objects/events/eventkinds.h"
#include "objects/stock/stockinstall.h"
#include "objects/stock/stockkinds.h"
#include "objects/suites/eventforecast.h"
#include "objects/suites/eventtype.h"
#include "objects/suites/suiteinstall.h"
#include "objects/suites/vending.h"
#include "objects/suites/vendorreceipt.h"
#include "objects/venue/venuekind.h"
#include "platform/serialport.h"
#include "tests/support/pty.h"
#include "tests/support/tempfolder.h"

// Its own namespace: the benches compile in batches.
namespace events_forecast_bench {

using namespace framework::db;
using namespace framework::bo;

namespace {

// Times the building of an event's stock forecast against plain queries, and the printing of a
// vendor's settlement receipt through a serial port. Both benchmarks start from a Site, which sets
// up the application, recreates the tables and fills them over a second, raw connection to the
// same database; the objects then work through the application's own connection. The forecast
// benchmark times both sides in turn within a round, while the receipt benchmark saves one order
// and prints it again each round. A Site must outlive the queries made on its raw connection,
// because its destructor removes that connection.
struct Site {
    // Installs the kinds, connects, rebuilds the schema and then inserts the rows. If connecting,
    // the schema or the raw connection fails, it returns with ok false and no rows inserted.
    Site(TBackend b, int items) : backend(b) {
        bench::StartBackOfficeApplication(b, folder.file(QStringLiteral("forecast.sqlite")));
        objects::RemoveVenueKinds();
        objects::InstallVenueKinds();
        objects::RemoveStockObjects();
        objects::InstallStockObjects();
        objects::rows::InstallStockKinds();
        objects::rows::InstallEventKinds();
        objects::RemoveEventObjects();
        objects::InstallEventObjects();
        objects::suites::RemoveSuiteKinds();
        objects::suites::InstallSuiteKinds();
        objects::suites::InstallEventStockForecasting();
        ok = global()->Connect();
        // The SQLite file lies in this Site's own folder, but a PostgreSQL server keeps its tables
        // between runs. Without the drop, the fixed IDs inserted below would meet the rows of an
        // earlier run.
        for (const char* t : {"tblEvent", "tblEventType", "tblEventTypeStock", "tblStock", "tblLocationStock", "tblEventLocationStock",
                              "tblVendorEventOrder", "tblVendorEventOrderItem", "tblVendorClerk", "tblVendingWorkstation", "tblSale",
                              "tblSaleItem", "tblSaleTransaction", "tblClerk", "tblLocation", "tblCommissionGroup"})
            global()->Run(QStringLiteral("drop table if exists %1").arg(QLatin1String(t)));
        ok = ok && SetupBackOfficeSchema(*global()).ok;
        raw = bench::AddRawBackOffice(b, folder.file(QStringLiteral("forecast.sqlite")), QStringLiteral("forecast_raw"));
        ok = ok && raw.open();
        if (!ok)
            return;
        // One transaction spares a commit for each insert: 8,000 items take 20,012 of them. The
        // application's connection sees the rows only after the commit.
        raw.transaction();
        QSqlQuery q(raw);
        q.exec(QStringLiteral("insert into tblEventType (ID, Code, Description, HistoricalEventGroupID, IsDefault) values (1, 'HM', 'Home', 0, 'Y')"));
        q.prepare(QStringLiteral("insert into tblStock (ID, PLU, Code, Description, ShortDescription, StockType, CriticalFactor, IsDeleted) "
                                 "values (?, ?, ?, ?, ?, 'S', 90, 'N')"));
        for (int i = 1; i <= items; ++i) {
            q.addBindValue(i);
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("S%1").arg(i));
            q.addBindValue(QStringLiteral("Stock %1").arg(i));
            q.addBindValue(QStringLiteral("Stock %1").arg(i));
            q.exec();
        }
        // Half the items have a stored per-person amount.
        q.prepare(QStringLiteral("insert into tblEventTypeStock (ID, EventTypeID, StockID, PerPersonAmount) values (?, 1, ?, 0.25)"));
        // The step of 2 gives the odd IDs a row, so 500 items get 250 rows (1, 3, ... 499) and the
        // even ones have none to reconcile with.
        for (int i = 1; i <= items; i += 2) {
            q.addBindValue(i);
            q.addBindValue(i);
            q.exec();
        }
        q.prepare(QStringLiteral("insert into tblLocationStock (ID, LocationID, StockID, Quantity, QuantityOnOrder) values (?, 1, ?, 5, 1)"));
        for (int i = 1; i <= items; ++i) {
            q.addBindValue(i);
            q.addBindValue(i);
            q.exec();
        }
        q.prepare(QStringLiteral("insert into tblEvent (ID, LogicalID, Description, EventTypeID, ProgressStateID) values (?, ?, 'Past', 1, 2)"));
        // Events 1 to 10 are the type's past. Number 11, inserted alike, is the one the forecast
        // benchmark loads and the settlement order names.
        for (int e = 1; e <= 11; ++e) {
            q.addBindValue(e);
            q.addBindValue(e);
            q.exec();
        }
        raw.commit();
    }
    // Takes things down in the reverse order of the constructor: the forecasting first, then the
    // suite, event, stock and venue kinds, and the application last.
    ~Site() {
        raw.close();
        // Qt wants no QSqlDatabase object left on a connection when it is removed, so the member
        // is emptied before removeDatabase().
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("forecast_raw"));
        References(kGlobalDirector).ClearList();
        objects::suites::RemoveEventStockForecasting();
        objects::suites::RemoveSuiteKinds();
        objects::RemoveEventObjects();
        objects::RemoveStockObjects();
        objects::RemoveVenueKinds();
        framework::FreeAppMgr();
        ResetDbServices();
    }
    TQtDatabaseDirector* global() const { return ApplicationDatasource()->Global(); }
    TBackend backend;
    // Declared before raw and destroyed after the destructor's body, so the folder is still there
    // while the SQLite file is being closed.
    testsupport::TempProgramFolder folder;
    QSqlDatabase raw;
    // True only after the application's connection, the schema and the raw connection have all
    // succeeded.
    bool ok = false;
};

// Loads event 11 once, outside the timing. Each round then times the object's rebuilding of its
// stock list, followed by the raw reads.
void BM_ForecastReconcileStockRecords(benchmark::State& state) {
    std::unique_ptr<Site> site;
    const int items = int(state.range(1));
    if (!bench::PrepareSite(state, site, items))
        return;
    state.counters["items"] = items;
    objects::TEvent event;
    // LoadFromDB() takes no arguments, so the flags and the ID must be set before it. The
    // reconciling is called directly in the timed part.
    event.LoadFromReferenceFlag = false;
    event.SkipReconcile = true;
    event.ID = 11;
    event.LoadFromDB();
    bench::Paired paired;
    size_t sink = 0;
    for (auto _ : state) {
        paired.ours(bench::Paired::seconds([&] {
            // Drops the list of the round before, so that every round builds it from nothing.
            event.Stocks.reset();
            event.ReconcileStockRecords();
            sink += size_t(objects::suites::EventStocks(event)->GetCount());
        }));
        // Reads one value from every row of four results. On the rows as inserted, 500 items give
        // 500 + 250 + 500 + 500 = 1750 rows. The queries are created inside the timed part, so
        // preparing them counts too.
        paired.anchor(bench::Paired::seconds([&] {
            QSqlQuery s(site->raw), r(site->raw), f(site->raw);
            s.exec(QStringLiteral("select ID, Description from tblStock where StockType = 'S' and IsDeleted <> 'Y' order by ID"));
            while (s.next())
                sink += size_t(s.value(0).toInt());
            r.prepare(QStringLiteral("select ETS.ID, ETS.StockID, ETS.PerPersonAmount, S.Description from tblEventTypeStock ETS "
                                     "left join tblStock S on S.ID = ETS.StockID where ETS.EventTypeID = ?"));
            r.addBindValue(1);
            r.exec();
            while (r.next())
                sink += size_t(r.value(1).toInt());
            f.exec(QStringLiteral("select S.ID, S.Code, S.CriticalFactor from tblStock S where S.StockType = 'S'"));
            while (f.next())
                sink += size_t(f.value(0).toInt());
            QSqlQuery h(site->raw);
            h.exec(QStringLiteral("select StockID, sum(Quantity), sum(QuantityOnOrder) from tblLocationStock group by StockID"));
            while (h.next())
                sink += size_t(h.value(0).toInt());
        }));
    }
    // Keeps the compiler from dropping the sums, which nothing else uses.
    benchmark::DoNotOptimize(sink);
    paired.report(state);
}
// Two first arguments by three item counts make six runs, each with a Site of its own.
BENCHMARK(BM_ForecastReconcileStockRecords)
    ->ArgsProduct({{0, 1}, {500, 2000, 8000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// Saves one order of 60 lines, works out the bytes of one copy, then times each printing until
// both copies are read and the callback has reported. The Site gets 60 items so that every line's
// stock ID exists.
void BM_ForecastSettlementOnThePrinter(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site, 60))
        return;
    testsupport::PtyPair pty;
    // Port 3 leads to the pseudo-terminal and any other number to an empty name. The lambda holds
    // pty by reference, so the map must be cleared before this function ends.
    platform::SerialPort::setComDeviceMap([&](int n) { return n == 3 ? pty.slaveName() : QString(); });
    QSqlQuery q(site->raw);
    // These IDs must agree with the order below: location 1, and vendor clerk 3, who points to
    // clerk 5.
    q.exec(QStringLiteral("insert into tblLocation (ID, LogicalID, Description) values (1, 1, 'Stand')"));
    q.exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FullName) values (5, 12, 'Ann Lee')"));
    q.exec(QStringLiteral("insert into tblVendorClerk (ID, ClerkID, VendorTypeID, BadgeNumber, TotalBalance) values (3, 5, 0, 'B12', 0)"));
    // An ID already set is kept; 41 stands in only for 0. This comes before the port is stored,
    // since that is done by workstation.
    if (ApplicationDatasource()->WorkstationID == 0)
        ApplicationDatasource()->WorkstationID = 41;
    objects::suites::SetVendingWorkstationComPort(objects::suites::ThisWorkstationID(), 3);
    objects::suites::TVendorEventOrder order;
    order.LoadFromReferenceFlag = false;
    order.VendorClerkID = 3;
    order.EventID = 11;
    order.LocationID = 1;
    order.ensureSubjects();
    for (int i = 1; i <= 60; ++i) {
        auto* l = order.Items->Add();
        l->OrderQuantity.Stock->ID = i;
        l->ReturnQuantity.Stock->ID = i;
        l->OrderQuantity.Amount = 10;
        l->ReturnQuantity.Amount = 2;
        l->OrderQuantity.AltPrice = l->ReturnQuantity.AltPrice = 1.5;
    }
    order.Items->SetChanged();
    order.Save();
    // Encoded with the same false argument as the printing below, so its length is that of one
    // printed copy.
    const QByteArray copy = objects::suites::TAproComPortDirector::Encode(order.ReceiptText(false));
    state.counters["bytes"] = double(copy.size() * 2);
    // A copy of 2,400 bytes, for example, gives 4,800 * 10 * 1000 / 9600 = 5000 ms. The sum is
    // done in double, so no fraction is cut off.
    state.counters["line_ms"] = double(copy.size() * 2) * 10 * 1000 / 9600;
    for (auto _ : state) {
        // Empty until the callback runs, which tells "not finished yet" from a reported failure.
        std::optional<bool> done;
        order.PrintReceipt(false, [&](bool ok) { done = ok; });
        const QByteArray got = pty.readExactly(copy.size() * 2, 10000);
        // The last byte can be read before the callback has run. The callback writes to this
        // round's done by reference, so the round must not end before it.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Both the number of bytes and the reported result must be right; the contents are not
        // compared.
        if (got.size() != copy.size() * 2 || !*done)
            state.SkipWithError("the printer did not get both copies");
    }
    platform::SerialPort::setComDeviceMap(nullptr);
}
BENCHMARK(BM_ForecastSettlementOnThePrinter)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

} // namespace events_forecast_bench
