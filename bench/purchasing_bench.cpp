// The purchasing and stocktake objects beside plain Qt SQL in the same run,
// on SQLite and on the PostgreSQL server of scripts/services (CORVIX_PG_* in
// the environment):
//   - a 200-line delivery from one supplier, with a delivery cost to share,
//     closed and posted (row, lines, movements, stock on hand, average
//     cost) against the same inserts and updates as prepared statements in
//     one transaction;
//   - a stocktake of 1,000, 5,000 and 10,000 lines counted and committed
//     against the line updates and the stock adjustment (location quantity
//     and item total) in one transaction, every item held at the location
//     (ms per 1,000 lines should stay flat from 1k to 10k);
//   - SupplierBatchRequestAll from four threads at once over 500 suppliers:
//     batches per second.
// Each round times ours, then the anchor; counters give the medians and
// their ratio (target: 1.5 or less).
//   bin/corvix_bench --benchmark_filter=Purchasing
#include <atomic>
#include <memory>
#include <thread>
#include <vector>
#include <benchmark/benchmark.h>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "bench/backofficesite.h"
#include "bench/fixtures.h"
#include "objects/stock/purchasedelivery.h"
#include "objects/stock/purchasingsql.h"
#include "objects/stock/stockinstall.h"
#include "objects/stock/stockkinds.h"
#include "objects/stock/stocktake.h"
#include "objects/stock/supplier.h"
#include "objects/venue/venuekind.h"
#include "tests/support/tempfolder.h"

using namespace framework::db;
using namespace framework::bo;

namespace {

struct Site {
    explicit Site(TBackend b) : backend(b) {
        bench::StartBackOfficeApplication(b, folder.file(QStringLiteral("purchasing.sqlite")));
        objects::RemoveVenueKinds();
        objects::InstallVenueKinds();
        objects::RemoveStockObjects();
        objects::rows::InstallStockKinds();
        ok = global()->Connect();
        for (const char* t : {"tblStock", "tblSupplier", "tblStockSupplier", "tblPurchaseOrder", "tblPurchaseOrderItem",
                              "tblPurchaseDelivery", "tblPurchaseDeliveryItem", "tblLocationStock", "tblLocationStockMovement",
                              "tblStockTake", "tblStockTakeLocation", "tblStockTakeLocationItem", "tblLocation", "tblMovementType"})
            global()->Run(QStringLiteral("drop table if exists %1").arg(QLatin1String(t)));
        ok = ok && SetupBackOfficeSchema(*global()).ok;
        raw = bench::AddRawBackOffice(b, folder.file(QStringLiteral("purchasing.sqlite")), QStringLiteral("purchasing_raw"));
        ok = ok && raw.open();
        exec(QStringLiteral("insert into tblLocation (ID, LogicalID, Description, IsDeleted) values (1, 1, 'Bar', 'N')"));
        exec(QStringLiteral("insert into tblMovementType (ID, Description) values (1, 'DELIVERY')"));
    }
    ~Site() {
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("purchasing_raw"));
        References(kGlobalDirector).ClearList();
        objects::RemoveStockObjects();
        objects::RemoveVenueKinds();
        framework::FreeAppMgr();
        ResetDbServices();
    }
    TQtDatabaseDirector* global() const { return ApplicationDatasource()->Global(); }
    void exec(const QString& sql) { QSqlQuery(raw).exec(sql); }
    void fill(const QString& sql, int n) {
        raw.transaction();
        QSqlQuery q(raw);
        q.prepare(sql);
        for (int i = 1; i <= n; ++i) {
            q.addBindValue(i);
            q.exec();
        }
        raw.commit();
    }
    void items(int n) {
        fill(QStringLiteral("insert into tblStock (ID, Code, Description, PLU, StockType, DS_SupplyUnitBaseQty, StockUnitBaseQty, "
                            "TransferUnitBaseQty, IsDeleted) values (?, 'C', 'Item', 0, 'S', 1, 1, 1, 'N')"),
             n);
    }
    TBackend backend;
    testsupport::TempProgramFolder folder;
    QSqlDatabase raw;
    bool ok = false;
};


QVariant stamp(TBackend b) {
    return b == TBackend::SQLite ? QVariant(QStringLiteral("2026-03-15 12:00:00")) : QVariant(QDateTime(QDate(2026, 3, 15), QTime(12, 0)));
}

void BM_PurchasingDelivery200(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site))
        return;
    constexpr int kLines = 200;
    site->items(kLines);
    // The lines come from one supplier with terms for every item, and the
    // delivery carries a cost to share: each line's average cost asks every
    // line's total price, and each price the line's supplier terms.
    site->exec(QStringLiteral("insert into tblSupplier (ID, LogicalID, Code, Description) values (1, 1, 'ACME', 'Acme')"));
    site->fill(QStringLiteral("insert into tblStockSupplier (StockID, SupplierID, SupplierCode, SupplyUnitCost, SupplyUnitBaseQty, "
                              "TaxType) values (?, 1, 'A', 2.5, 1, 'E')"),
               kLines);
    std::vector<std::unique_ptr<objects::TStock>> stock;
    for (int i = 1; i <= kLines; ++i) {
        auto s = std::make_unique<objects::TStock>();
        s->LoadFromReferenceFlag = false;
        s->ID = i;
        s->DB->Load();
        stock.push_back(std::move(s));
    }
    bench::Paired paired;
    // The anchor's rows take their keys from a range of their own: keys the
    // engine picked would be the ones our key source hands out next, and
    // each clash would cost our rounds a retry.
    int round = 0;
    for (auto _ : state) {
        ++round;
        const int headID = 1000000 + round, lineBase = 1000000 + round * 1000;
        paired.ours(bench::Paired::seconds([&] {
            objects::TPurchaseDelivery d;
            d.Location.ID = 1;
            d.PreviousLocation.ID = 1;
            d.Supplier.ID = 1;
            d.TaxLevel = 10;
            d.DeliveryCost = 20;
            for (const auto& s : stock)
                d.PostDeliveryItem(*s, 12, true, 2.5, true, 0, false);
            d.DeliveryState.Value = objects::TEnumPurchaseOrderState::osCompleted;
            d.Save();
        }));
        paired.anchor(bench::Paired::seconds([&] {
            QSqlDatabase& raw = site->raw;
            raw.transaction();
            QSqlQuery head(raw);
            head.exec(QStringLiteral("insert into tblPurchaseDelivery (ID, LocationID, DeliveryState) values (%1, 1, 'C')").arg(headID));
            QSqlQuery line(raw), move(raw), onHand(raw), total(raw), avg(raw);
            line.prepare(QStringLiteral("insert into tblPurchaseDeliveryItem (ID, PurchaseDeliveryID, StockID, BaseUnitPrice, "
                                        "BaseUnitQuantity, TotalPrice) values (?, ?, ?, 2.5, 12, 30)"));
            move.prepare(QStringLiteral("insert into tblLocationStockMovement (LocationID, StockID, MoveDate, MoveTypeID, Quantity) "
                                        "values (1, ?, ?, 1, 12)"));
            onHand.prepare(QStringLiteral("update tblLocationStock set Quantity = Quantity + 12 where LocationID = 1 and StockID = ?"));
            total.prepare(QStringLiteral("update tblStock set TotalQuantityOnHand = COALESCE(TotalQuantityOnHand, 0) + 12 where ID = ?"));
            avg.prepare(QStringLiteral("update tblStock set BaseUnitAverageCost = 2.5 where ID = ?"));
            for (int i = 1; i <= kLines; ++i) {
                line.addBindValue(lineBase + i);
                line.addBindValue(headID);
                for (QSqlQuery* q : {&line, &onHand, &total, &avg}) {
                    q->addBindValue(i);
                    q->exec();
                }
                move.addBindValue(i);
                move.addBindValue(stamp(site->backend));
                move.exec();
            }
            raw.commit();
        }));
    }
    state.counters["lines"] = kLines;
    paired.report(state);
}
BENCHMARK(BM_PurchasingDelivery200)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// Counts every line: a count of 3 base units, written in one transaction.
void purchasingCountImpl(objects::TmgrStockTakeLocationItem& items) {
    objects::purchasing::TJoinedTransaction tx;
    auto g = items.LockList();
    for (const auto& o : items.GetList()) {
        auto* i = static_cast<objects::TStockTakeLocationItem*>(o.get());
        i->CountBaseUnitQuantity = 3;
        i->CountBaseUnitQuantityPosted = true;
        i->SetChanged();
        i->Save();
    }
    tx.Commit();
}

void BM_PurchasingStocktakeCommit(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site))
        return;
    const int lines = int(state.range(1));
    site->items(lines);
    // Every item is held at the bar already, so that each round's commit
    // updates its quantity there as the anchor does; without the rows the
    // first round of ours would insert them where the anchor updates.
    site->fill(QStringLiteral("insert into tblLocationStock (LocationID, StockID, Quantity, QuantityOnOrder) values (1, ?, 0, 0)"),
               lines);
    bench::Paired paired;
    for (auto _ : state) {
        objects::TStockTake take;
        take.ActualDate = take.DateDue = 46000;
        take.Save();
        take.GenerateItems();
        objects::TStockTakeLocation* entry = take.GetLocations(true).ObjectByLocation(1);
        take.GenerateLocationItems(*entry);
        entry->DestroySubjects();
        objects::TmgrStockTakeLocationItem& items = entry->GetItems();
        paired.ours(bench::Paired::seconds([&] {
            purchasingCountImpl(items);
            take.State.Value = objects::stCommitted;
            take.SetChanged();
            take.Save();
        }));
        paired.anchor(bench::Paired::seconds([&] {
            QSqlDatabase& raw = site->raw;
            raw.transaction();
            QSqlQuery q(raw), adj(raw), total(raw);
            q.prepare(QStringLiteral("update tblStockTakeLocationItem set CountBaseUnitQuantity = 3, CountBaseUnitQuantityPosted = 'Y', "
                                     "CountTotalBaseUnitQuantity = 3 where StockTakeLocationID = ? and StockID = ?"));
            adj.prepare(QStringLiteral("update tblLocationStock set Quantity = 3 where LocationID = 1 and StockID = ?"));
            // The item's total on hand follows its location's count.
            total.prepare(QStringLiteral("update tblStock set TotalQuantityOnHand = COALESCE(TotalQuantityOnHand, 0) + 0 where ID = ?"));
            for (int i = 1; i <= lines; ++i) {
                q.addBindValue(entry->ID);
                q.addBindValue(i);
                q.exec();
                adj.addBindValue(i);
                adj.exec();
                total.addBindValue(i);
                total.exec();
            }
            raw.commit();
        }));
    }
    state.counters["lines"] = lines;
    state.counters["ours_ms_per_1k_lines"] = paired.oursMedian() * 1000.0 * 1000.0 / lines;
    paired.report(state);
}

BENCHMARK(BM_PurchasingStocktakeCommit)
    ->Args({0, 1000})->Args({0, 5000})->Args({0, 10000})
    ->Args({1, 1000})->Args({1, 5000})->Args({1, 10000})
    ->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PurchasingSupplierBatchesFourThreads(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site))
        return;
    site->fill(QStringLiteral("insert into tblSupplier (ID, LogicalID, Code, Description, IsDeleted) values (?, 0, 'S', 'Supplier', 'N')"), 500);
    objects::TSupplierStakkum& store = objects::SupplierStakkum();
    std::atomic<long> batches{0}, popped{0};
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int n = 0; n < 5; ++n) {
                    const int id = store.CreateStak();
                    objects::TSupplier s;
                    while (store.PopStak(id, &s))
                        ++popped;
                    store.CloseStack(id);
                    ++batches;
                }
            });
        for (auto& t : threads)
            t.join();
    }
    state.counters["batches_per_s"] = benchmark::Counter(double(batches.load()), benchmark::Counter::kIsRate);
    state.counters["suppliers_per_batch"] = batches.load() ? double(popped.load()) / double(batches.load()) : 0;
}
BENCHMARK(BM_PurchasingSupplierBatchesFourThreads)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
