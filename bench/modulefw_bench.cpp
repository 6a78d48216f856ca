// The module dialog framework: what a fake-modal module dialog costs the
// CPU while it waits (beside a processEvents spin, the way such waits were
// once written), and a report view and a tree list filled from a select of
// 6 columns and sorted by a float column, beside a QStandardItemModel with
// a QSortFilterProxyModel filled from the same select, on either engine.
#include <benchmark/benchmark.h>

#include <ctime>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTimer>

#include "bench/backofficesite.h"
#include "modules/framework/modulervw.h"
#include "modules/framework/reportview.h"
#include "modules/framework/treelist.h"

using namespace modules::framework;

namespace {

// Returns the CPU time the whole process has used so far, summed over its threads. Time spent
// blocked adds nothing to it, so the difference of two readings taken around a wait tells what the
// waiting itself burned.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Seconds and nanoseconds join into one fraction: 2 s and 500000000 ns give 2.5.
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The smallest module that can be waited on: one form with one page. CreateForm() must come first,
// because form is null until then and the next lines go through it.
class WaitingModule : public TddBASEModuleRvw {
public:
    WaitingModule() {
        CreateForm(form);
        form->pgcPseudoForms->addTab(new QWidget, QStringLiteral("Page"));
        InitializeFormStateSimple(form);
    }
    // The module here owns its form. Deleting it also cancels a single-shot timer that still has
    // the form as its context, so a late hide() can't reach a dead object.
    ~WaitingModule() override { delete form; }
    TfrmBASEPageControlDialog* form = nullptr;
};

// Times one wait from just before DirectFakeModal() to its return, in CPU time and in wall time.
// The module is built before the first reading and so stays out of both sums.
void BM_FakeModalWait(benchmark::State& state) {
    const int ms = int(state.range(0));
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        WaitingModule m;
        // Has to be armed before DirectFakeModal(), which holds this thread while it waits; this
        // hide() is the only thing in the benchmark that takes the form down.
        QTimer::singleShot(ms, m.form, [&] { m.form->hide(); });
        QElapsedTimer w;
        w.start();
        const double c0 = cpuSeconds();
        benchmark::DoNotOptimize(m.DirectFakeModal());
        cpu += cpuSeconds() - c0;
        wall += double(w.nsecsElapsed()) / 1e9;
    }
    // CPU time as a share of elapsed time: 0.05 s of CPU in a 5 s wait gives 1 percent. The clock
    // covers every thread, so several busy threads could push it above 100.
    state.counters["cpu_share_pct"] = 100.0 * cpu / wall;
    state.counters["cpu_ms"] = 1000.0 * cpu / double(state.iterations());
}
// The timer sets the length of the wait, so one iteration is enough. Real time is reported because
// a wait that sleeps would hardly show in CPU time.
BENCHMARK(BM_FakeModalWait)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: the same wait as a processEvents spin.
void BM_FakeModalSpinAnchor(benchmark::State& state) {
    const int ms = int(state.range(0));
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        WaitingModule m;
        // The form must be visible before the loop below tests it, or the loop would end at once
        // and measure nothing.
        m.form->show();
        QTimer::singleShot(ms, m.form, [&] { m.form->hide(); });
        QElapsedTimer w;
        w.start();
        const double c0 = cpuSeconds();
        while (m.form->isVisible()) QCoreApplication::processEvents();
        cpu += cpuSeconds() - c0;
        wall += double(w.nsecsElapsed()) / 1e9;
    }
    state.counters["cpu_share_pct"] = 100.0 * cpu / wall;
    state.counters["cpu_ms"] = 1000.0 * cpu / double(state.iterations());
}
// This wait lasts 1 s and the other 5 s, so compare the two by cpu_share_pct; cpu_ms grows with
// the length of the wait.
BENCHMARK(BM_FakeModalSpinAnchor)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rows of the fill benchmarks in a back office of either engine (0
// SQLite, 1 the PostgreSQL server of scripts/services), made again when the
// count changes. Null when that engine is not to be had.
QSqlDatabase* rowsDatabase(benchmark::State& state) {
    // Both arrays are indexed by engine and live as long as the process. A call that finds the
    // wanted count in made returns the filled table at once, so the fill benchmarks can share it
    // and repeated calls for one size cost nothing.
    static QSqlDatabase db[2];
    static int made[2] = {-1, -1};
    const int engine = int(state.range(0)), rows = int(state.range(1));
    state.SetLabel(engine ? "PostgreSQL" : "SQLite");
    if (engine == 1 && !bench::PostgreSQLAvailable()) {
        // The caller must return on null without entering its timing loop; the skip message is
        // already set here.
        state.SkipWithError("no PostgreSQL server (scripts/services start)");
        return nullptr;
    }
    QSqlDatabase& d = db[engine];
    if (made[engine] == rows) return &d;
    // The connection is registered once per engine. Later calls with another count close and
    // reopen the same one, since adding a name again would replace a connection still held here.
    if (!d.isValid())
        d = engine ? bench::AddRawBackOffice(framework::db::TBackend::PostgreSQL, {}, QStringLiteral("modulefw_bench_pg"))
                   : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("modulefw_bench"));
    d.close();
    // An in-memory SQLite database vanishes when its connection closes, so each reopening starts
    // empty. The PostgreSQL table outlives the connection, which is why the DROP below is needed.
    if (!engine) d.setDatabaseName(QStringLiteral(":memory:"));
    if (!d.open()) {
        state.SkipWithError(d.lastError().text().toStdString().c_str());
        return nullptr;
    }
    QSqlQuery q(d);
    q.exec(QStringLiteral("DROP TABLE IF EXISTS tblBenchLocation"));
    q.exec(QStringLiteral("CREATE TABLE tblBenchLocation (ID INTEGER PRIMARY KEY, Name TEXT, Code TEXT, "
                          "Seats INTEGER, Rate %1, Opened TEXT)")
               .arg(engine ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL")));
    // One transaction around all the inserts; otherwise each row would be committed on its own,
    // and 100,000 rows would take far longer to prepare.
    d.transaction();
    q.prepare(QStringLiteral("INSERT INTO tblBenchLocation VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < rows; ++i) {
        q.addBindValue(i + 1);
        // 7919 shares no factor with the row counts used here, so each number below rows comes up
        // exactly once, in scattered order: with 1,000 rows, i = 1 gives 919 and i = 2 gives 838.
        q.addBindValue(QStringLiteral("Location %1").arg((i * 7919) % rows));
        q.addBindValue(QStringLiteral("L%1").arg(i));
        q.addBindValue(i % 500);
        q.addBindValue(double((i * 104729) % 100000) / 100.0 - 300.0);
        // The day runs from 01 to 28, padded to two digits: i = 30 gives 2024-01-03.
        q.addBindValue(QStringLiteral("2024-01-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        q.exec();
    }
    d.commit();
    // Set only after the fill, so a failed open above leaves the old count and the next call tries
    // again.
    made[engine] = rows;
    return &d;
}

// The order of the columns is part of the contract: the benchmarks read them by index 0 to 5, and
// the proxy sorts by index 4, Rate.
const char* kSelect = "SELECT ID, Name, Code, Seats, Rate, Opened FROM tblBenchLocation";

// Fields, view and sort column are set up once, outside the timing. Each iteration then clears the
// previous rows, runs the select and fills the view again, so the query and the clearing are part
// of the measured time.
void BM_ReportViewFillSort(benchmark::State& state) {
    QSqlDatabase* rows = rowsDatabase(state);
    if (!rows) return;
    QSqlDatabase& db = *rows;
    TOvcDataReportView view;
    TOrpheusReportViewDirector dir(&view);
    dir.AddFieldInteger("ID", "ID", 40, false);
    dir.AddField("Name", "Name", 120, false);
    dir.AddField("Code", "Code", 60, false);
    dir.AddFieldInteger("Seats", "Seats", 40, false);
    dir.AddFieldFloat("Rate", "Rate", 60, 2);
    dir.AddField("Opened", "Opened", 80, false);
    dir.AddView("Default", "Default");
    dir.AddViewAllFields("Default");
    dir.SetView("Default");
    dir.SortField("Rate", false);
    for (auto _ : state) {
        // Every change to the rows stays between BeginUpdate() and EndUpdate(true); the first row
        // is read only after the update has ended.
        dir.BeginUpdate();
        dir.ClearRows();
        QSqlQuery q(db);
        // Must be set before exec(). The rows are read once from front to back, so the driver
        // needn't keep those already passed.
        q.setForwardOnly(true);
        q.exec(QString::fromLatin1(kSelect));
        while (q.next()) {
            dir.AddRow();
            dir.AddRowValueAsInteger("ID", q.value(0).toLongLong());
            dir.AddRowValue("Name", q.value(1).toString());
            dir.AddRowValue("Code", q.value(2).toString());
            dir.AddRowValueAsInteger("Seats", q.value(3).toLongLong());
            dir.AddRowValueAsFloat("Rate", q.value(4).toDouble());
            dir.AddRowValue("Opened", q.value(5).toString());
            dir.SetRowData(nullptr);
        }
        dir.EndUpdate(true);
        benchmark::DoNotOptimize(view.RowAt(0));
    }
    state.SetComplexityN(state.range(1));
}
// Six runs: both engines, each with three row counts. The first list reaches rowsDatabase() as
// range(0), the second as range(1).
BENCHMARK(BM_ReportViewFillSort)->ArgsProduct({{0, 1}, {1000, 10000, 100000}})->Unit(benchmark::kMillisecond);

// The same fields, select and sort column as the report view benchmark, so that the two times can
// be compared; a change to one belongs in the other too. The list needs no view definition.
void BM_TreeListFillSort(benchmark::State& state) {
    QSqlDatabase* rows = rowsDatabase(state);
    if (!rows) return;
    QSqlDatabase& db = *rows;
    TdxTreeList list;
    TDevExTreeListDirector dir(&list);
    dir.AddFieldInteger("ID", "ID", 40, false);
    dir.AddField("Name", "Name", 120, false);
    dir.AddField("Code", "Code", 60, false);
    dir.AddFieldInteger("Seats", "Seats", 40, false);
    dir.AddFieldFloat("Rate", "Rate", 60, 2);
    dir.AddField("Opened", "Opened", 80, false);
    dir.SortField("Rate", false);
    for (auto _ : state) {
        dir.BeginUpdate();
        dir.ClearRows();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QString::fromLatin1(kSelect));
        while (q.next()) {
            dir.AddRow();
            dir.AddRowValueAsInteger("ID", q.value(0).toLongLong());
            dir.AddRowValue("Name", q.value(1).toString());
            dir.AddRowValue("Code", q.value(2).toString());
            dir.AddRowValueAsInteger("Seats", q.value(3).toLongLong());
            dir.AddRowValueAsFloat("Rate", q.value(4).toDouble());
            dir.AddRowValue("Opened", q.value(5).toString());
        }
        dir.EndUpdate(true);
        benchmark::DoNotOptimize(list.TopNode());
    }
    state.SetComplexityN(state.range(1));
}
BENCHMARK(BM_TreeListFillSort)->ArgsProduct({{0, 1}, {1000, 10000, 100000}})->Unit(benchmark::kMillisecond);

// The anchor: the same select into a QStandardItemModel behind a proxy.
void BM_RawStandardModelFillSort(benchmark::State& state) {
    QSqlDatabase* rows = rowsDatabase(state);
    if (!rows) return;
    QSqlDatabase& db = *rows;
    QStandardItemModel model;
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setSortRole(Qt::EditRole);
    // With dynamic sorting on, the proxy would place each appended row in order as it arrives.
    // Off, the rows stay as they come until the single sort() after the fill.
    proxy.setDynamicSortFilter(false);
    for (auto _ : state) {
        // clear() drops the columns along with the rows, so the column count is set again each
        // time.
        model.clear();
        model.setColumnCount(6);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QString::fromLatin1(kSelect));
        while (q.next()) {
            QList<QStandardItem*> row;
            for (int c = 0; c < 6; ++c) {
                auto* item = new QStandardItem;
                // The value keeps its database type, so Rate is compared as a number and not as
                // text.
                item->setData(q.value(c), Qt::EditRole);
                row << item;
            }
            // The model takes ownership of the items, and the next clear() deletes them.
            model.appendRow(row);
        }
        proxy.sort(4);
        benchmark::DoNotOptimize(proxy.index(0, 0));
    }
    state.SetComplexityN(state.range(1));
}
BENCHMARK(BM_RawStandardModelFillSort)->ArgsProduct({{0, 1}, {1000, 10000, 100000}})->Unit(benchmark::kMillisecond);

} // namespace
