// The event objects on the sale road, beside plain Qt SQL in the same run,
// on SQLite and on the PostgreSQL server of scripts/services
// (CORVIX_PG_* in the environment):
//   - a 10-line sale's movements booked to the open event of the till's
//     location, with 1, 50 and 500 open events of 20 stands each: the
//     event's look-up (one indexed query) and the ten movement rows in one
//     transaction, against a prepared look-up and ten prepared inserts in
//     one transaction. Target: within 1.5 times the anchor, flat in events.
//   - the 11 figures of every line of a 100-line stand sheet, read in one
//     pass (one select of the sheet, the figures computed from the lines).
// Each round times ours, then the anchor; counters give the medians and
// their ratio.
//   bin/corvix_bench --benchmark_filter=Event
#include <memory>
#include <benchmark/benchmark.h>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "bench/backofficesite.h"
#include "bench/fixtures.h"
#include "framework/bo/filters.h"
#include "objects/events/event.h"
#include "objects/events/eventinstall.h"
#include "objects/events/eventkinds.h"
#include "objects/events/eventlocation.h"
#include "objects/events/eventlocationstock.h"
#include "objects/stock/stockinstall.h"
#include "objects/stock/stockkinds.h"
#include "objects/venue/venuekind.h"
#include "tests/support/tempfolder.h"
#include "framework/db/procedures.h"

// Its own namespace: the benches compile in batches.
namespace events_bench {

using namespace framework::db;
using namespace framework::bo;

namespace {

constexpr int kStands = 20;
constexpr int kSaleLines = 10;
constexpr int kSheetLines = 100;

struct Site {
    Site(TBackend b, int openEvents) : backend(b) {
        bench::StartBackOfficeApplication(b, folder.file(QStringLiteral("events.sqlite")));
        objects::RemoveVenueKinds();
        objects::InstallVenueKinds();
        objects::RemoveStockObjects();
        objects::InstallStockObjects();
        objects::rows::InstallStockKinds();
        objects::RemoveEventObjects();
        objects::InstallEventObjects();
        ok = global()->Connect();
        for (const char* t : {"tblEvent", "tblEventLocation", "tblEventLocationStock", "tblEventHistory", "tblLocationStockMovement"})
            global()->Run(QStringLiteral("drop table if exists %1").arg(QLatin1String(t)));
        ok = ok && SetupBackOfficeSchema(*global()).ok;
        raw = bench::AddRawBackOffice(b, folder.file(QStringLiteral("events.sqlite")), QStringLiteral("events_raw"));
        // The raw SQLite connection commits as ours does (WAL, synchronous
        // NORMAL: no sync at each commit).
        ok = ok && raw.open() && (b != TBackend::SQLite || QSqlQuery(raw).exec(QStringLiteral("PRAGMA synchronous=NORMAL")));
        if (!ok)
            return;
        // Open events of 20 stands each; the sale's location (1) is a stand
        // of the last one only.
        raw.transaction();
        QSqlQuery e(raw), s(raw);
        e.prepare(QStringLiteral("insert into tblEvent (ID, LogicalID, Description, ProgressStateID) values (?, ?, 'Event', 1)"));
        s.prepare(QStringLiteral("insert into tblEventLocation (ID, EventID, LocationID, Status) values (?, ?, ?, 'O')"));
        int stand = 0;
        for (int i = 1; i <= openEvents; ++i) {
            e.addBindValue(i);
            e.addBindValue(i);
            e.exec();
            for (int k = 0; k < kStands; ++k) {
                s.addBindValue(++stand);
                s.addBindValue(i);
                s.addBindValue(i == openEvents && k == 0 ? 1 : 1000 + stand);
                s.exec();
            }
        }
        QSqlQuery l(raw);
        l.prepare(QStringLiteral("insert into tblEventLocationStock (ID, EventID, LocationID, StockID, StartQty, PhysicalStartQty, "
                                 "PreTransferInQty, TillSoldQty, TillSoldValue, UnitPrice, PhysicalEndQty, PhysicalStartQtyPosted, "
                                 "PhysicalEndQtyPosted) values (?, ?, 1, ?, 10, 12, 3, 4, 8, 2, 5, 'Y', 'Y')"));
        for (int i = 1; i <= kSheetLines; ++i) {
            l.addBindValue(i);
            l.addBindValue(openEvents);
            l.addBindValue(i);
            l.exec();
        }
        raw.commit();
    }
    ~Site() {
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("events_raw"));
        References(kGlobalDirector).ClearList();
        objects::RemoveEventObjects();
        objects::RemoveStockObjects();
        objects::RemoveVenueKinds();
        framework::FreeAppMgr();
        ResetDbServices();
    }
    TQtDatabaseDirector* global() const { return ApplicationDatasource()->Global(); }
    QVariant when() const {
        return backend == TBackend::SQLite ? QVariant(QStringLiteral("2026-03-15 12:00:00"))
                                           : QVariant(QDateTime(QDate(2026, 3, 15), QTime(12, 0)));
    }
    TBackend backend;
    testsupport::TempProgramFolder folder;
    QSqlDatabase raw;
    bool ok = false;
};

void BM_EventSaleMovements(benchmark::State& state) {
    std::unique_ptr<Site> site;
    const int events = int(state.range(1));
    if (!bench::PrepareSite(state, site, events))
        return;
    state.counters["events"] = events;
    bench::Paired paired;
    // The anchor binds its row IDs, as ours does, from a range of its own:
    // the engine's next row ID would be the key ours hands out next, and
    // every round of ours would then meet ten taken keys.
    qint64 anchorID = 1900000000;
    for (auto _ : state) {
        paired.ours(bench::Paired::seconds([&] {
            TDbTransaction t(*site->global());
            objects::rows::TEvent event;
            if (!objects::rows::LoadEventAtLocation(1, 46000.5, event))
                state.SkipWithError("no event found");
            for (int i = 1; i <= kSaleLines; ++i) {
                objects::rows::TLocationStockMovement m;
                m.Set(QStringLiteral("LocationID"), 1);
                m.Set(QStringLiteral("StockID"), i);
                m.Set(QStringLiteral("MoveTypeID"), 1);
                m.Set(QStringLiteral("Quantity"), 2.0);
                m.Set(QStringLiteral("MoveDate"), 46000.5);
                m.Set(QStringLiteral("EventID"), event.ID);
                m.Store();
            }
            t.Commit();
        }));
        paired.anchor(bench::Paired::seconds([&] {
            site->raw.transaction();
            QSqlQuery look(site->raw), ins(site->raw);
            look.prepare(QStringLiteral("select min(E.ID) from tblEvent E join tblEventLocation EL on EL.EventID = E.ID "
                                        "where EL.LocationID = ? and E.ProgressStateID = 1"));
            look.addBindValue(1);
            look.exec();
            look.next();
            const int event = look.value(0).toInt();
            ins.prepare(QStringLiteral("insert into tblLocationStockMovement (ID, LocationID, StockID, MoveTypeID, Quantity, "
                                       "MoveDate, EventID) values (?, 1, ?, 1, 2, ?, ?)"));
            for (int i = 1; i <= kSaleLines; ++i) {
                ins.addBindValue(++anchorID);
                ins.addBindValue(i);
                ins.addBindValue(site->when());
                ins.addBindValue(event);
                ins.exec();
            }
            site->raw.commit();
        }));
    }
    paired.report(state);
}
BENCHMARK(BM_EventSaleMovements)
    ->ArgsProduct({{0, 1}, {1, 50, 500}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The 11 figures of each line: total available, adjusted end, physical sold
// quantity and value, till value, the two differences, and the four sums
// of the sheet (physical, till, tip value, end-count validation).
void BM_EventStandFiguresOnePass(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!bench::PrepareSite(state, site, 1))
        return;
    bench::Paired paired;
    double sink = 0;
    for (auto _ : state) {
        paired.ours(bench::Paired::seconds([&] {
            objects::TEventLocation stand;
            stand.EventID = 1;
            stand.LocationID = 1;
            stand.CalculationType.Value = objects::elcManager;
            stand.LoadSubjects();
            const auto& sheet = *stand.Stocks;
            for (int i = 0; i < sheet.GetCount(); ++i) {
                const objects::TEventLocationStock* l = sheet.GetItem(i);
                sink += l->GetTotalAvailable() + l->GetEndQtyDynamicAdjusted() + l->GetPhysicalSoldQty() +
                        l->GetPhysicalSoldValue() + l->GetTillSoldValueTotal() + l->GetPhysTillDiffSoldQty() +
                        l->GetPhysTillDiffSoldValue();
            }
            sink += sheet.CalculatedPhysicalSalesValue() + sheet.CalculatedTillSalesValue() + sheet.CalculatedTipSalesValue() +
                    (sheet.ValidateAllEndQuantity() ? 1 : 0);
        }));
        paired.anchor(bench::Paired::seconds([&] {
            QSqlQuery q(site->raw);
            q.prepare(QStringLiteral("select StartQty, PhysicalStartQty, PreTransferInQty, PreTransferOutQty, TillSoldQty, "
                                     "TillSoldValue, UnitPrice, PhysicalEndQty from tblEventLocationStock where EventID = ? and "
                                     "LocationID = ?"));
            q.addBindValue(1);
            q.addBindValue(1);
            q.exec();
            while (q.next()) {
                const double open = q.value(1).toDouble(), end = open + q.value(2).toDouble() - q.value(3).toDouble();
                sink += end - q.value(4).toDouble() + (end - q.value(7).toDouble()) * q.value(6).toDouble() + q.value(5).toDouble();
            }
        }));
    }
    benchmark::DoNotOptimize(sink);
    state.counters["lines"] = kSheetLines;
    paired.report(state);
}
BENCHMARK(BM_EventStandFiguresOnePass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

} // namespace events_bench
