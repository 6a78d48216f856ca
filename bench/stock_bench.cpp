// The stock objects beside plain Qt SQL in the same run, on SQLite and on
// the PostgreSQL server of scripts/services (CORVIX_PG_* in the environment):
//   - 20,000 items loaded into a TmgrStock against the same select read
//     with a QSqlQuery into plain structs of the same columns;
//   - CreateStak + PopStak of the stock minis at 1,000, 10,000 and 100,000
//     items against a QSqlQuery of the mini's columns into plain structs,
//     each then copied out one by one (ms per 1,000 items should stay flat
//     from 1k to 100k);
//   - a display pass of 1,000 items: the figures a stock list shows (cost
//     of a selling unit, quantity on hand, margin, markup, cost of sale and
//     the reorder amount), each read recalculating, as the calculator's
//     mode always does. No anchor: its time is stated.
// Each round times ours, then the anchor; counters give the medians and
// their ratio (target: 1.5 or less).
//   bin/corvix_bench --benchmark_filter=Stock
#include <algorithm>
#include <array>
#include <memory>
#include <vector>
#include <benchmark/benchmark.h>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>
#include <QVariant>

#include "bench/backofficesite.h"
#include "bench/fixtures.h"
#include "framework/bo/sqlstrings.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockcalc.h"
#include "objects/stock/stockinstall.h"
#include "objects/stock/stockmini.h"
#include "objects/venue/venuekind.h"
#include "tests/support/tempfolder.h"

// Its own namespace: the benches compile in batches.
namespace stock_bench {

using namespace framework::db;
using namespace framework::bo;

namespace {

constexpr int kCategories = 20;

struct Site {
    explicit Site(TBackend b) : backend(b) {
        bench::StartBackOfficeApplication(b, folder.file(QStringLiteral("stock.sqlite")));
        objects::RemoveVenueKinds();
        objects::InstallVenueKinds();
        objects::RemoveStockObjects();
        objects::InstallStockObjects();
        ok = global()->Connect();
        for (const char* t : {"tblStock", "tblCategory", "tblGroup", "tblLocationStock", "tblStockFamilyStock"})
            global()->Run(QStringLiteral("drop table if exists %1").arg(QLatin1String(t)));
        ok = ok && SetupBackOfficeSchema(*global()).ok;
        raw = bench::AddRawBackOffice(b, folder.file(QStringLiteral("stock.sqlite")), QStringLiteral("stock_raw"));
        ok = ok && raw.open();
        if (!ok)
            return;
        QSqlQuery q(raw);
        for (int c = 1; c <= kCategories; ++c)
            q.exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description, GroupID, IsDeleted) "
                                  "values (%1, %1, 'Category %1', 1, 'N')")
                       .arg(c));
    }
    ~Site() {
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("stock_raw"));
        References(kGlobalDirector).ClearList();
        objects::RemoveStockObjects();
        objects::RemoveVenueKinds();
        framework::FreeAppMgr();
        ResetDbServices();
    }
    TQtDatabaseDirector* global() const { return ApplicationDatasource()->Global(); }

    // Items 1 to n as the product dialog leaves supplied, saleable items:
    // a category, supply terms, three units and three prices. Written 500
    // rows a statement, in one transaction.
    void items(int n) {
        QSqlQuery(raw).exec(QStringLiteral("delete from tblStock"));
        QSqlQuery(raw).exec(QStringLiteral("delete from tblLocationStock"));
        raw.transaction();
        QSqlQuery q(raw);
        for (int from = 1; from <= n; from += 500) {
            QStringList rows;
            for (int i = from; i < from + 500 && i <= n; ++i)
                rows << QStringLiteral("(%1, 'C%1', 'S%1', 'Item %1', %1, '%1;', %2, 'S', 3, 3, 'Supplier code', 24, 'S', 12, 1, 2, "
                                       "1, 1, 12, 1, 12, 'B', 'Y', 'N', 'N', 'N', 0, 0, 0, 6, 0, 0, 50, 'N', 2, 2, 2.5, 2.75, 3)")
                            .arg(i)
                            .arg(i % kCategories + 1);
            q.exec(QStringLiteral("insert into tblStock (ID, Code, ShortDescription, Description, PLU, Barcode, CategoryID, "
                                  "StockType, DefaultSupplierID, DS_SupplierID, DS_SupplierCode, DS_SupplyUnitCost, "
                                  "DS_SupplyUnitType, DS_SupplyUnitBaseQty, DS_SupplyUnitTransferQty, DS_OrderUnitQty, BaseUnitID, "
                                  "TransferUnitID, TransferUnitBaseQty, StockUnitID, StockUnitBaseQty, SellingUnitType, Saleable, "
                                  "StringPLU, OpenPrice, Base, ChargeableItemID, ChargeableParentID, ChargeableRecipeID, "
                                  "ReorderLevel, TotalQuantityOnHand, TotalQuantityOnOrder, CriticalFactor, IsDeleted, "
                                  "BaseUnitAverageCost, BaseUnitCurrentCost, PriceLevel01, PriceLevel02, PriceLevel03) values ") +
                   rows.join(QStringLiteral(", ")));
        }
        // Two locations hold each of the first thousand items.
        for (int i = 1; i <= n && i <= 1000; ++i)
            q.exec(QStringLiteral("insert into tblLocationStock (LocationID, StockID, Quantity, QuantityOnOrder) values "
                                  "(1, %1, 10, 0), (2, %1, 5, 0)")
                       .arg(i));
        raw.commit();
    }

    TBackend backend;
    testsupport::TempProgramFolder folder;
    QSqlDatabase raw;
    bool ok = false;
};

// A stock row as plain values: the columns in the order of the select, each
// kept in the kind the object keeps it.
struct PlainRow {
    std::array<qint64, 16> ints{};
    std::array<double, 32> reals{};
    std::array<QString, 16> texts{};
};

enum class Kind { Int, Real, Text };

// Reads a select into plain rows; the kinds of its columns come from the
// first row's record.
void readPlain(QSqlQuery& q, std::vector<PlainRow>& out) {
    std::vector<Kind> kinds;
    while (q.next()) {
        if (kinds.empty()) {
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i) {
                const int t = r.field(i).metaType().id();
                kinds.push_back(t == QMetaType::Double ? Kind::Real
                                : t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt ||
                                        t == QMetaType::ULongLong
                                    ? Kind::Int
                                    : Kind::Text);
            }
        }
        PlainRow row;
        size_t ni = 0, nr = 0, nt = 0;
        for (size_t i = 0; i < kinds.size(); ++i) {
            const QVariant v = q.value(int(i));
            switch (kinds[i]) {
            case Kind::Int: if (ni < row.ints.size()) row.ints[ni++] = v.toLongLong(); break;
            case Kind::Real: if (nr < row.reals.size()) row.reals[nr++] = v.toDouble(); break;
            case Kind::Text: if (nt < row.texts.size()) row.texts[nt++] = v.toString(); break;
            }
        }
        out.push_back(std::move(row));
    }
}

// The statement the item list runs for a whole load.
QString stockSelect() {
    objects::TStock probe;
    TSQLStrings lines;
    probe.DB->GetSelectSQL(lines);
    return lines.Lines.join(QLatin1Char(' ')) + QStringLiteral(" order by ID");
}

QString miniSelect() {
    QString s = QStringLiteral("select S.ID, S.Code, S.ShortDescription, S.Description, S.PLU, S.Barcode, S.CategoryID, "
                               "S.StockType, S.StringPLU, S.Base, S.Saleable");
    for (int i = 1; i <= objects::kStockPriceLevels; ++i)
        s += QStringLiteral(", S.PriceLevel%1").arg(i, 2, 10, QLatin1Char('0'));
    return s + QStringLiteral(", SC.LogicalID from tblStock S LEFT JOIN tblCategory SC ON (S.CategoryID = SC.ID) "
                              "where COALESCE(S.IsDeleted, 'N') = 'N' and COALESCE(S.StockType, 'S') <> 'G' order by S.ID");
}

void BM_StockManagerLoad20000(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site))
        return;
    constexpr int kItems = 20000;
    site->items(kItems);
    const QString select = stockSelect();
    bench::Paired paired;
    for (auto _ : state) {
        {
            objects::TmgrStock m;
            m.ReferenceManager = nullptr;
            m.LoadFromReferenceFlag = false;
            paired.ours(bench::Paired::seconds([&] { m.LoadFromDB(); }));
            if (m.GetCount() != kItems)
                state.SkipWithError("the manager did not load every item");
        }
        std::vector<PlainRow> rows;
        rows.reserve(kItems);
        paired.anchor(bench::Paired::seconds([&] {
            QSqlQuery q(site->raw);
            q.setForwardOnly(true);
            q.exec(select);
            readPlain(q, rows);
        }));
        if (rows.size() != size_t(kItems))
            state.SkipWithError("the anchor did not read every item");
    }
    paired.report(state);
}
BENCHMARK(BM_StockManagerLoad20000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StockMiniStak(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site))
        return;
    const int n = int(state.range(1));
    site->items(n);
    const QString select = miniSelect();
    objects::TStockMiniStakkum store;
    bench::Paired paired;
    for (auto _ : state) {
        int popped = 0;
        paired.ours(bench::Paired::seconds([&] {
            const int id = store.CreateStak();
            objects::TStockMini target;
            while (store.PopStak(id, &target))
                ++popped;
            store.CloseStack(id);
        }));
        if (popped != n)
            state.SkipWithError("the stak did not give every mini");
        int copied = 0;
        paired.anchor(bench::Paired::seconds([&] {
            std::vector<PlainRow> rows;
            rows.reserve(size_t(n));
            QSqlQuery q(site->raw);
            q.setForwardOnly(true);
            q.exec(select);
            readPlain(q, rows);
            PlainRow target;
            while (!rows.empty()) {
                target = rows.back();
                rows.pop_back();
                ++copied;
            }
        }));
        if (copied != n)
            state.SkipWithError("the anchor did not read every mini");
    }
    paired.report(state);
    state.counters["ours_ms_per_1000"] = paired.oursMedian() * 1000.0 / n * 1000.0;
}
BENCHMARK(BM_StockMiniStak)
    ->ArgsProduct({{0, 1}, {1000, 10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_StockDisplayPass1000(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site))
        return;
    constexpr int kItems = 1000;
    site->items(kItems);
    objects::TmgrStock m;
    m.ReferenceManager = nullptr;
    m.LoadFromReferenceFlag = false;
    m.LoadFromDB();
    if (m.GetCount() != kItems) {
        state.SkipWithError("the manager did not load every item");
        return;
    }
    std::vector<double> times;
    double sink = 0;
    int recalculations = 0;
    for (auto _ : state) {
        int before = 0;
        for (int i = 0; i < m.GetCount(); ++i)
            before += m.GetItem(i)->Calc->Recalculations;
        times.push_back(bench::Paired::seconds([&] {
            for (int i = 0; i < m.GetCount(); ++i) {
                objects::TStock* s = m.GetItem(i);
                sink += s->CalculatedSellingUnitCost() + s->CalculatedQuantityOnHand() + s->PriceGrossMargin(1) +
                        s->PriceMarkup(1) + s->PriceCostOfSale(1) + s->CalculatedReorderAmount(30);
            }
        }));
        int after = 0;
        for (int i = 0; i < m.GetCount(); ++i)
            after += m.GetItem(i)->Calc->Recalculations;
        recalculations = after - before;
    }
    benchmark::DoNotOptimize(sink);
    std::sort(times.begin(), times.end());
    state.counters["pass_ms"] = times.empty() ? 0 : times[times.size() / 2] * 1000;
    state.counters["recalculations"] = recalculations;
}
BENCHMARK(BM_StockDisplayPass1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

} // namespace stock_bench
