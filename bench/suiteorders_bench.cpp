// Suite orders and the customer batch store beside plain Qt SQL in the same
// run, on SQLite and on the PostgreSQL server of scripts/services
// (CORVIX_PG_* in the environment):
//   - an event-day order made, given 10, 40 or 160 lines, repriced, paid and
//     saved complete (its row, lines, payment, the sale with its lines and
//     payments, the customer's balance) against the same rows written by
//     prepared statements in one transaction; the time per line should stay
//     flat from 10 to 160 lines (target: ours within 1.5 of the anchor);
//   - PopStak draining a customer batch of 1,000, 10,000 and 100,000: the
//     time per customer should stay flat.
//   bin/corvix_bench --benchmark_filter=SuiteOrder
#include <algorithm>
#include <memory>
#include <benchmark/benchmark.h>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "bench/backofficesite.h"
#include "bench/fixtures.h"
#include "objects/events/eventkinds.h"
#include "objects/stock/stockinstall.h"
#include "objects/stock/stockkinds.h"
#include "objects/suites/customersuite.h"
#include "objects/suites/suiteinstall.h"
#include "objects/suites/suiteorder.h"
#include "objects/venue/venuekind.h"
#include "tests/support/tempfolder.h"

using namespace framework::db;
using namespace framework::bo;
using namespace objects::suites;

namespace {

// One back-office database reached two ways: through the application's director, global(), and
// through raw, a second plain Qt connection to the same data. Both sides of a benchmark therefore
// write to the same tables, and each sees the rows the other has committed. The constructor
// registers kinds and services for the whole process, and the destructor takes them down again so
// that the next run can build its own site.
struct OrderSite {
    explicit OrderSite(TBackend b) : backend(b) {
        bench::StartBackOfficeApplication(b, folder.file(QStringLiteral("orders.sqlite")));
        objects::RemoveVenueKinds();
        objects::InstallVenueKinds();
        objects::RemoveStockObjects();
        objects::InstallStockObjects();
        objects::rows::InstallStockKinds();
        objects::rows::InstallEventKinds();
        RemoveSuiteKinds();
        InstallSuiteKinds();
        // From here ok only narrows: each later step is joined with "ok &&", so the first failure
        // skips the checks after it and stays visible. The drops and the seed rows run regardless,
        // and their results are not looked at.
        ok = global()->Connect();
        // A PostgreSQL database outlives the run, whereas the SQLite file sits in the temporary
        // folder. Leftover orders or sales would shift the max(ID) and order number lookups, so
        // the tables go before the schema is set up.
        for (const char* t : {"tblSuiteOrder", "tblSuiteOrderItem", "tblSuiteOrderTransaction", "tblSale", "tblSaleItem",
                              "tblSaleTransaction", "tblCustomer", "tblStock", "tblMedia", "tblTill", "tblSuite", "tblSuiteFamily"})
            global()->Run(QStringLiteral("drop table if exists %1").arg(QLatin1String(t)));
        ok = ok && SetupBackOfficeSchema(*global()).ok;
        // Same file name as the application was started with, so on SQLite both connections share
        // one file. The connection name must match the one the destructor removes.
        raw = bench::AddRawBackOffice(b, folder.file(QStringLiteral("orders.sqlite")), QStringLiteral("orders_raw"));
        ok = ok && raw.open();
        // The raw SQLite connection commits as ours does (WAL, synchronous
        // NORMAL: no sync at each commit).
        if (ok && b == TBackend::SQLite)
            ok = QSqlQuery(raw).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // rawOrder repeats these values as literals: stock 1 with PLU 101 and price 4.5, media 1
        // for cash, media 2 for the account. A change here must be made there too, or the two
        // sides stop writing comparable rows.
        for (const char* sql :
             {"insert into tblMedia (ID, LogicalID, Description, CashTypeID, IsDeleted) values (1, 1, 'Cash', 1, 'N')",
              "insert into tblMedia (ID, LogicalID, Description, CashTypeID, IsDeleted) values (2, 9997, 'Account', 0, 'N')",
              "insert into tblTill (ID, LogicalID, Description, LocationID) values (1, 3, 'Till 3', 1)",
              "insert into tblSuiteFamily (ID, Description, ClerkID, LocationID) values (1, 'Level 2', 0, 1)",
              "insert into tblSuite (ID, LogicalID, Code, Description, SuiteFamilyID, TransferFromLocationID, StockFamilyID, "
              "CaptainClerkID, CustomerOwnedStock) values (1, 1, 'S1', 'Suite One', 1, 0, 0, 0, 'N')",
              "insert into tblStock (ID, PLU, Code, Description, ShortDescription, CategoryID, PriceLevel01) values (1, 101, 'A', "
              "'Pie', 'Pie', 4, 4.5)"})
            QSqlQuery(raw).exec(QString::fromLatin1(sql));
        // Saved through the application rather than by raw SQL, so the key is whatever the save
        // gives it. Code that needs the key reads customer.ID afterwards.
        customer.LogicalID = 1;
        customer.Name = QStringLiteral("Acme");
        customer.Save();
        ok = ok && customer.DB->IsLoaded();
        stock.ID = 1;
        stock.Load();
    }
    // Qt wants no live handle on a connection when it is removed by name, so raw is closed and
    // replaced by an empty handle before removeDatabase. The kinds then go in the reverse of the
    // order they were installed in, while the application and its database services still exist;
    // those two go last.
    ~OrderSite() {
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("orders_raw"));
        References(kGlobalDirector).ClearList();
        RemoveSuiteKinds();
        objects::RemoveStockObjects();
        objects::RemoveVenueKinds();
        framework::FreeAppMgr();
        ResetDbServices();
    }
    TQtDatabaseDirector* global() const { return ApplicationDatasource()->Global(); }
    // SQLite has no date type, so the value is bound as text. Year first, with fixed widths down
    // to the millisecond, such text sorts in time order, which max(DateCreated) in rawOrder relies
    // on. PostgreSQL gets the QDateTime itself.
    QVariant date(double value) const {
        return backend == TBackend::SQLite ? QVariant(platform::fromDateTimeValue(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
                                           : QVariant(platform::fromDateTimeValue(value));
    }
    TBackend backend;
    // Declared ahead of raw, customer and stock: members are destroyed in reverse order, so the
    // folder with the SQLite file goes after them.
    testsupport::TempProgramFolder folder;
    QSqlDatabase raw;
    TCustomer customer;
    objects::TStock stock;
    bool ok = false;
};

// The same reads and rows as one completed order, by prepared statements
// in one transaction: the order's number follows the last order's and its
// table number the highest, taken under the order table's lock; the sale
// takes the highest sale ID plus one under the sale table's lock; the
// order's key comes from its insert (keys taken as ours takes them, so
// neither side's rows stand in the other's way); then the order's lines and
// payment, the sale's lines and payments and the customer's balance.
void rawOrder(OrderSite& site, int lines) {
    const bool pg = site.backend == TBackend::PostgreSQL;
    // Everything up to the commit is one transaction: there is one commit to pay for, and the
    // PostgreSQL table locks taken below are held until it ends.
    site.raw.transaction();
    // Gives the first column of the first row, or an invalid QVariant if there is no row. An
    // invalid or NULL value converts to 0, so max() over an empty table leads to number 1 once one
    // is added. The default bind is invalid and is not bound, which suits statements without a
    // placeholder.
    auto scalar = [&](const QString& sql, const QVariant& bind = {}) {
        QSqlQuery q(site.raw);
        q.setForwardOnly(true);
        q.prepare(sql);
        if (bind.isValid())
            q.addBindValue(bind);
        q.exec();
        return q.next() ? q.value(0) : QVariant();
    };
    // Taken before the numbers are read, so no other writer can insert an order between the read
    // and our insert. Plain reads are not held up by this lock mode. SQLite has no such statement.
    if (pg)
        QSqlQuery(site.raw).exec(QStringLiteral("LOCK TABLE tblSuiteOrder IN SHARE ROW EXCLUSIVE MODE"));
    // Looks for the newest DateCreated and, among the orders of that moment, the highest ID. The
    // orders written here all carry 46000.5, so between them the ID decides. Text that is not a
    // number converts to 0.
    qint64 last = scalar(QStringLiteral("select OrderNumber from tblSuiteOrder where ID in (select max(ID) from tblSuiteOrder "
                                        "where DateCreated in (select max(DateCreated) from tblSuiteOrder ) )"))
                      .toString()
                      .toLongLong();
    QString number = QString::number(last + 1);
    // Steps on while the number is taken. With a last order of 41 the first try is 42; if that
    // exists, last becomes 42 and the next try is 43.
    while (scalar(QStringLiteral("select count(ID) from tblSuiteOrder where OrderNumber = ?"), number).toLongLong() > 0)
        number = QString::number(++last + 1);
    const qint64 table = scalar(QStringLiteral("select max(TableNumber) from tblSuiteOrder")).toLongLong() + 1;
    QSqlQuery o(site.raw);
    o.prepare(QStringLiteral("insert into tblSuiteOrder (OrderNumberPrefix, OrderNumber, OrderType, RequestType, CustomerID, "
                             "CustomerTaxStatus, EventID, SuiteID, ClerkID, CaptainClerkID, DateCreated, OrderState, "
                             "CustomerInvoiceID, ServiceChargeID, ServiceChargeAmount, ServiceTip, SuiteDiscountID, "
                             "SuiteDiscountAmount, ActiveTaxLevel1, ActiveTaxLevel2, ActiveTaxLevel3, ActiveTaxLevel4, "
                             "SummaryPrinted, Comments, InternalOrder, Adjusted, MasterLocationID, ActualDate, IsRefund, SaleID, "
                             "ServiceChargeTaxInclusive, ServiceChargeTaxExclusive, TableNumber) values ('', ?, 'E', 'T', 1, 1, "
                             "0, 1, 0, 0, ?, 'C', 0, 0, 0, 0, 0, 0, 'N', 'N', 'N', 'N', 'N', '', 'N', 'Y', 1, ?, 'N', ?, 0, 0, ?)") +
              (pg ? QStringLiteral(" returning ID") : QString()));
    // Second lock, always after the one on the order table. Code that takes both in the opposite
    // order at the same time could deadlock with this.
    if (pg)
        QSqlQuery(site.raw).exec(QStringLiteral("LOCK TABLE tblSale IN SHARE ROW EXCLUSIVE MODE"));
    // Read before the order is inserted, because the order's row already carries the SaleID of a
    // sale that is written further down.
    const qint64 sale = scalar(QStringLiteral("select max(ID) from tblSale")).toLongLong() + 1;
    // Follows the placeholders from left to right: OrderNumber, DateCreated, ActualDate, SaleID,
    // TableNumber.
    for (const QVariant& v : {QVariant(number), site.date(46000.5), site.date(46000.5), QVariant(sale), QVariant(table)})
        o.addBindValue(v);
    o.exec();
    // On PostgreSQL the key is the row returned by the insert itself, or 0 if nothing came back;
    // on SQLite the driver reports it. The lines and the payment below need it, so the order has
    // to go in first.
    const qint64 id = pg ? (o.next() ? o.value(0).toLongLong() : 0) : o.lastInsertId().toLongLong();
    QSqlQuery l(site.raw);
    l.prepare(QStringLiteral("insert into tblSuiteOrderItem (SuiteOrderID, StockID, BaseUnitQty, BaseUnitPrice, GenericCategoryID, "
                             "GenericStockDescription, VirtualUnitType, SellUnitQty, SellUnitPrice, TotalPrice, TaxInclusive, "
                             "TaxExclusive, BaseUnitQOH, BaseUnitPAR, UnitCost, LineTotalBaseQty, ServiceDescriptionID, "
                             "DiscountAmount, CanGeneratePrice, GenericPantryID, Printed) values (?, 1, 1, 4.5, 0, '', 'B', 1, 4.5, "
                             "4.5, 0, 0, 0, 0, 0, 1, 0, 0, 'Y', 0, 'N')"));
    // The statement is prepared once, so a line costs one bind and one execution. Binding starts
    // afresh after each exec, which is why the key is bound on every pass.
    for (int i = 0; i < lines; ++i) {
        l.addBindValue(id);
        l.exec();
    }
    QSqlQuery t(site.raw);
    t.prepare(QStringLiteral("insert into tblSuiteOrderTransaction (SuiteOrderID, InvoicePayment, PaymentTypeID, PaymentCCType, "
                             "PaymentCCName, PaymentCCNumber, PaymentCCExpiry, Amount, DateCreated, Adjusted, TipAmount, Comments, "
                             "Authorisation, ExpiryStr, LogicalID, PriorAuthed, TagID, AddedToSale) values (?, 'Y', 1, '', '', '', "
                             "?, 10, ?, 'Y', 0, '', '', '', 0, 'N', 0, 'Y')"));
    // The three placeholders are SuiteOrderID, PaymentCCExpiry and DateCreated; the amount of 10
    // is a literal.
    t.addBindValue(id);
    t.addBindValue(site.date(0));
    t.addBindValue(site.date(46000.5));
    t.exec();
    QSqlQuery s(site.raw);
    s.prepare(QStringLiteral("insert into tblSale (ID, LogicalID, SaleNumber, SaleDate, EventID, LocationID, TillID, ClerkID, "
                             "MemberID, TableNumber, Notes, AccountID) values (?, 0, ?, ?, 0, 1, 1, 0, 0, 0, '', 0)"));
    s.addBindValue(sale);
    // The sale's number is the order's key as text, not the order's own number.
    s.addBindValue(QString::number(id));
    s.addBindValue(site.date(46000.5));
    s.exec();
    QSqlQuery si(site.raw);
    si.prepare(QStringLiteral("insert into tblSaleItem (SaleID, StockID, ClerkID, PriceLevelID, UnitPrice, UnitQuantity, TotalPrice, "
                              "StringData, TaxInclusive, TaxExclusive, Adjusted, StockPLU) values (?, 1, 0, 1, 4.5, 1, 4.5, '', 0, 0, "
                              "'N', 101)"));
    for (int i = 0; i < lines; ++i) {
        si.addBindValue(sale);
        si.exec();
    }
    QSqlQuery p(site.raw);
    p.prepare(QStringLiteral("insert into tblSaleTransaction (SaleID, MediaID, Amount, Adjusted) values (?, ?, ?, 'N')"));
    // The goods are charged to the account, 10 is taken in cash, and the same 10 is credited to
    // the account. For 10 lines that is 45, 10 and -10: the sum is 45, the value of the lines, and
    // the account is left with 35.
    for (auto [media, amount] : {std::pair<int, double>{2, 4.5 * lines}, {1, 10}, {2, -10}}) {
        p.addBindValue(sale);
        p.addBindValue(media);
        p.addBindValue(amount);
        p.exec();
    }
    QSqlQuery b(site.raw);
    // NULL plus a number is NULL in SQL, so an unset balance counts as 0. The amount is the
    // account's net from the payments above: 4.5 * 10 - 10 = 35 for 10 lines.
    b.prepare(QStringLiteral("update tblCustomer set Balance = COALESCE(Balance, 0) + ? where ID = ?"));
    b.addBindValue(4.5 * lines - 10);
    b.addBindValue(site.customer.ID);
    b.exec();
    site.raw.commit();
}

// The anchor's rows are its own and whole: its order, lines and sale stand
// beside ours.
bool rawOrderStored(OrderSite& site, int lines) {
    // Looks only at the order with the highest ID, so it has to run straight after rawOrder,
    // before another order is saved. For 10 lines the counts must be 1, 10 and 10; an empty table
    // gives no row and so false.
    QSqlQuery q(site.raw);
    q.exec(QStringLiteral("select o.ID, (select count(*) from tblSale s where s.ID = o.SaleID), (select count(*) from "
                          "tblSuiteOrderItem i where i.SuiteOrderID = o.ID), (select count(*) from tblSaleItem si where si.SaleID = "
                          "o.SaleID) from tblSuiteOrder o where o.ID = (select max(ID) from tblSuiteOrder)"));
    return q.next() && q.value(1).toInt() == 1 && q.value(2).toInt() == lines && q.value(3).toInt() == lines;
}

// Each round makes a new order and saves it through the objects, then writes the anchor's order,
// and checks the anchor outside the timed part. range(1) is the number of lines; range(0) is left
// to PrepareSite.
void BM_SuiteOrderCompleted(benchmark::State& state) {
    std::unique_ptr<OrderSite> site;
    if (!bench::PrepareSite(state, site)) return;
    const int lines = int(state.range(1));
    bench::Paired paired;
    for (auto _ : state) {
        // The order is created and destroyed inside the lambda, so its construction and cleanup
        // count towards our time.
        paired.ours(bench::Paired::seconds([&] {
            TSuiteOrder o;
            o.LoadFromReferenceFlag = false;
            o.ActivateSubjects(true, false);
            o.Customer.Assign(&site->customer);
            o.Suite.ID = 1;
            o.Suite.Load();
            // The same date as the anchor binds, so that orders from both sides tie on DateCreated
            // in the lookup of the last number.
            o.ActualDate = o.DateCreated = 46000.5;
            o.GenerateUniqueOrderNumber();
            o.GenerateUniqueTableNumber();
            // Each line takes its stock from the site's object, loaded once in the constructor, so
            // the loop itself calls no Load per line.
            for (int i = 0; i < lines; ++i) {
                TSuiteOrderItem* l = o.Items->Add();
                l->Stock().Assign(&site->stock);
                l->Quantity.Amount = 1;
            }
            // The order of steps matters: the level has to be determined before prices are
            // generated from it, and prices must stand before the tax is reconciled and the
            // payment added.
            objects::TPriceLevel level;
            o.DeterminePriceLevelByCustomerAndOrderType(level);
            o.GeneratePriceLevelPrices(level);
            o.ReconcileTax(false);
            o.PostDynamicTransaction(true, ptCash, {}, {}, {}, 0, 10, true, false, 0);
            // Set before the only Save, so that this one call stores the order as complete
            // together with its sale. Adjusted is read afterwards as the sign that posting took
            // place.
            o.OrderState = ssComplete;
            o.Save();
            if (!o.Adjusted)
                state.SkipWithError("the order was not posted");
        }));
        paired.anchor(bench::Paired::seconds([&] { rawOrder(*site, lines); }));
        if (!rawOrderStored(*site, lines))
            state.SkipWithError("the anchor's order was not stored whole");
    }
    paired.report(state);
    // Seconds to milliseconds, then per line: a median of 0.08 s for 160 lines gives 0.5 ms.
    state.counters["per_line_ms"] = paired.oursMedian() * 1000.0 / lines;
}
// The count is fixed because every round leaves two more orders in the tables; 10 rounds add 20
// orders in each configuration, so the sizes stay comparable.
BENCHMARK(BM_SuiteOrderCompleted)
    ->ArgsProduct({{0, 1}, {10, 40, 160}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_SuiteOrderCustomerBatch(benchmark::State& state) {
    std::unique_ptr<OrderSite> site;
    if (!bench::PrepareSite(state, site)) return;
    const int n = int(state.range(1));
    // The rows take keys above the site's own customer, whose key the
    // server's key source may have numbered anywhere.
    const int first = std::max(10, site->customer.ID + 1);
    bool stored = true;
    site->raw.transaction();
    {
        QSqlQuery q(site->raw);
        q.prepare(QStringLiteral("insert into tblCustomer (ID, LogicalID, Name, IsDeleted) values (?, ?, ?, 'N')"));
        for (int i = first; i < first + n && stored; ++i) {
            q.addBindValue(i);
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("Customer %1").arg(i));
            stored = q.exec();
        }
    }
    // commit stands on the left so that it runs even after a failed insert and the transaction is
    // not left open. The query has already gone out of scope by then.
    stored = site->raw.commit() && stored;
    if (!stored) {
        state.SkipWithError("the customers were not stored");
        return;
    }
    // The rows came in through the raw connection, past the application's objects, so the customer
    // reference is told to read again before a batch is made.
    CustomerRef->MarkForReload();
    TCustomerStakkum store;
    double popped = 0, seconds = 0;
    for (auto _ : state) {
        const int stak = store.CreateStak();
        TCustomer out;
        // Only the popping is measured here; creating and closing the batch stay out of
        // per_customer_us. PopStak returns false once the batch is drained.
        seconds += bench::Paired::seconds([&] {
            while (store.PopStak(stak, &out))
                ++popped;
        });
        store.CloseStack(stak);
    }
    // The site's own customer is in the batch as well: for 1,000 rows and 3 rounds, 1,001 * 3 =
    // 3,003 pops are expected.
    if (popped != double(n + 1) * double(state.iterations()))
        state.SkipWithError("a batch did not hold every customer");
    // Averaged over the pops of all rounds; the test for zero avoids a division by 0 when nothing
    // was popped.
    state.counters["per_customer_us"] = popped > 0 ? seconds * 1e6 / popped : 0;
}
BENCHMARK(BM_SuiteOrderCustomerBatch)
    ->ArgsProduct({{0, 1}, {1000, 10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
