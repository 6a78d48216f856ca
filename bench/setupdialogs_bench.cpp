// The setup dialogs over full stores: 20,000 PLUs, 254 categories, 999
// locations, 999 tills, 20,000 members and a day of 20,000 clock records.
// Each dialog's open (made, shown and painted once) is timed against the
// same dialog's open over the same stores holding no data: the same widget
// tree, its lists empty (the stores' records set aside untimed and put back
// after; the clerk dialog's clerks and clock rows deleted inside a
// transaction that is rolled back), and nothing else: an open reads no
// record file. The clerk dialog's anchor also reads the day's clock rows
// and the clerks with plain SQLite calls, as its open does. Its OK, after one edit, is
// timed against writing the same files raw, whole and synced. The product
// dialog's category row change is timed on its own, and the member index
// rebuild the member dialog's OK ends with at four store sizes (per member:
// flat when linear).
// The working copy of the PLUs the product dialog's copy workers make at
// its open is timed against the same copy made in place.
// Goals: open and OK at most twice their anchors; a row change at most
// 50 ms. Resident memory per open dialog is reported (rss_kb), and the
// make's own CPU time on the main thread beside its wall time; the open's
// parts (make, show, first paint) are given for both sides.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QPushButton>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include "bench/dialogsite.h"
#include "bench/fixtures.h"
#include "components/fDialog.h"
#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "localdb/localdata.h"
#include "localdb/localtablemaint.h"
#include "localdb/seedsources.h"
#include "platform/activity.h"
#include "platform/bytes.h"
#include "platform/localtables.h"
#include "platform/settings.h"
#include "setup/tills/fArea.h"
#include "setup/tills/fClerk.h"
#include "setup/tills/fMember.h"
#include "setup/tills/fPLU.h"
#include "setup/tills/fTills.h"
#include "tests/support/productform.h"
#include "tests/support/tempfolder.h"
#include "tillstore/hashstruct.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"

// Its own namespace: the benches compile in batches.
namespace setupdialogs_bench {

namespace {

using tillstore::ListStruct;
using tillstore::StoreKind;

constexpr int Categories = bench::DialogCategories, ClockRecords = 20000;
constexpr auto memberNumber = bench::DialogMemberNumber;

long residentKb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The site, made once for the run: the dialogs' stores, and a day of
// clock records for the clerk dialog.
struct Site : bench::DialogSite {
    Site() {
        // A day of clock records of 40 clerks.
        exec("begin");
        for (int c = 1; c <= 40; ++c)
            exec(QStringLiteral("insert into Clerks (ID, Name) values (%1, 'Clerk %1')").arg(c));
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        for (int i = 0; i < ClockRecords; ++i)
            exec(QStringLiteral("insert into tblClerkClockData (ClerkID, TillID, LocationID, Type, DateTime) "
                                "values (%1, 1, 1, %2, '%3 %4:%5:%6')")
                     .arg(1 + i % 40).arg(i % 2).arg(day)
                     .arg((i / 3600) % 24, 2, 10, QChar('0')).arg((i / 60) % 60, 2, 10, QChar('0'))
                     .arg(i % 60, 2, 10, QChar('0')));
        exec("commit");
        platform::takeUnsunkActivity();
    }
    void exec(const QString& sql) {
        platform::LocalQuery q(data->Database1);
        q.add(sql);
        q.ExecSQL();
        q.Close();
    }
    // The full path in the site's folder: a bare file name would be read
    // from (and the anchors written to) the working folder instead.
    QString file(StoreKind k) const { return tillstore::RecordStores::instance()->store(k).FilePath(); }
    static Site& shared() {
        static Site site;
        return site;
    }
};

// What a dialog reads at open and writes at OK, for the anchors.
struct DialogCase {
    std::vector<StoreKind> files;
    std::function<components::TfrmDialog*(localdb::LocalData*)> make;
    std::function<void(components::TfrmDialog*)> afterShow;  // loads what the open shows
    std::function<void(components::TfrmDialog*, int)> edit;  // one edit before OK, new each round
    // Rows the open reads, by plain SQLite: the select and its columns' kinds.
    std::vector<std::pair<QString, QByteArray>> rawReads{};
    // Where the edit lands when no record file changes (the clerks' table):
    // true when the round's edit is stored.
    std::function<bool(Site&, int)> stored{};
    // The rows the open showed of those it read raw (the day's clock rows).
    std::function<size_t(components::TfrmDialog*)> shownRows{};
};

void selectKey(components::TOvcCustomTable1* grid, uint32_t key) {
    for (size_t i = 0; i < grid->RowList.size(); ++i)
        if (grid->RowList[i]->Key == key) grid->MoveActiveCell(int(i) + 1, std::max(grid->ActiveCol(), 0));
}
bool editCell(components::TOvcCustomTable1* grid, int row, int col, const QVariant& v) {
    return grid->model()->setData(grid->model()->index(row - 1, col), v, Qt::EditRole);
}

DialogCase caseOf(int which) {
    using namespace setup::tills;
    switch (which) {
    case 0:
        return {{StoreKind::PLU, StoreKind::Category, StoreKind::Till},
                [](localdb::LocalData* d) { return new TfrmPLU(nullptr, d); }, {},
                [](components::TfrmDialog* w, int round) {
                    PLUFormControls& ui = testsupport::PLUControls(*static_cast<TfrmPLU*>(w));
                    selectKey(ui.ggPLUList, 12);
                    editCell(ui.ggPLVs, 1, 1, QStringLiteral("3.%1").arg(round % 100, 2, 10, QChar('0')));
                }};
    case 1:
        return {{StoreKind::Area, StoreKind::Till}, [](localdb::LocalData* d) { return new TfrmArea(nullptr, d); }, {},
                [](components::TfrmDialog* w, int round) {
                    editCell(static_cast<TfrmArea*>(w)->ggAreaList, 1, 1, QStringLiteral("Renamed %1").arg(round));
                }};
    case 2:
        return {{StoreKind::Till, StoreKind::Area}, [](localdb::LocalData* d) { return new TfrmTills(nullptr, d); }, {},
                [](components::TfrmDialog* w, int round) {
                    editCell(static_cast<TfrmTills*>(w)->ggTillList, 1, 3, QStringLiteral("Renamed %1").arg(round));
                }};
    case 3:
        return {{StoreKind::Customer, StoreKind::Till},
                [](localdb::LocalData* d) { return new TfrmMember(nullptr, d); }, {},
                [](components::TfrmDialog* w, int round) {
                    editCell(static_cast<TfrmMember*>(w)->tblMember, 1, 1, QStringLiteral("Renamed %1").arg(round));
                }};
    default: {
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        const QString next = QDate::currentDate().addDays(1).toString(Qt::ISODate);
        return {{StoreKind::Till},
                [](localdb::LocalData* d) { return new TfrmClerk(nullptr, d); },
                [](components::TfrmDialog* w) { static_cast<TfrmClerk*>(w)->SetLoadedDate(QDate::currentDate()); },
                [](components::TfrmDialog* w, int round) {
                    editCell(static_cast<TfrmClerk*>(w)->ggClerkList, 1, 1, QStringLiteral("Renamed %1").arg(round));
                },
                {{QStringLiteral("select * from Clerks"), QByteArray()},
                 {QStringLiteral("select ID, ClerkID, TillID, LocationID, Type, JobTypeID, PreviousHoursWorked, "
                                 "JobDescription, Rate, OT_Hours1, OT_Rate1, OT_Hours2, OT_Rate2, DateTime "
                                 "from tblClerkClockData where DateTime >= '%1 00:00:00' and DateTime < '%2 00:00:00'")
                      .arg(day, next),
                  QByteArrayLiteral("iiiiiirtrrrrrt")}},
                [](Site& site, int round) {
                    platform::LocalQuery q(site.data->Database1);
                    q.add(QStringLiteral("select Name from Clerks where ID = 1"));
                    q.Open();
                    const bool ok = !q.eof() && q.field(0).toString() == QStringLiteral("Renamed %1").arg(round);
                    q.Close();
                    return ok;
                },
                [](components::TfrmDialog* w) { return static_cast<TfrmClerk*>(w)->ggClockIn->RowList.size(); }};
    }
    }
}

// Steps the statement through every row, taking each column once as the
// dialog's reader takes it: by `kinds` ('i' whole number, 'r' real, 't'
// text), or by the column's stored type where no kind is given. The rows
// read.
int64_t readRows(bench::raw::Sqlite& db, const QString& sql, const QByteArray& kinds) {
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) return 0;
    int64_t rows = 0, sum = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int i = 0; i < columns; ++i) {
            char kind = i < kinds.size() ? kinds[i] : 0;
            if (!kind) {
                const int t = sqlite3_column_type(st, i);
                kind = t == SQLITE_INTEGER ? 'i' : t == SQLITE_FLOAT ? 'r' : t == SQLITE_TEXT ? 't' : 0;
            }
            switch (kind) {
            case 'i': sum += sqlite3_column_int(st, i); break;
            case 'r': sum += int64_t(sqlite3_column_double(st, i)); break;
            case 't': sum += sqlite3_column_bytes(st, i) + (sqlite3_column_text(st, i) ? 1 : 0); break;
            default: break;
            }
        }
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    return rows;
}

const char* const Names[] = {"product", "location", "till", "member", "clerk"};

// The local tables a dialog's open reads rows of.
std::vector<QString> tablesRead(int which) {
    if (which == 4) return {QStringLiteral("Clerks"), QStringLiteral("tblClerkClockData")};
    return {};
}

void BM_SetupDialog_Open(benchmark::State& state) {
    Site& site = Site::shared();
    const DialogCase c = caseOf(int(state.range(0)));
    state.SetLabel(std::string(Names[state.range(0)]) + "; ours: made, shown, painted over full stores; anchor: the same "
                   "over the stores emptied" + (c.rawReads.empty() ? "" : ", its rows read by plain SQLite"));
    bench::Paired paired;
    long rss = 0;
    std::unique_ptr<bench::raw::Sqlite> db;
    if (!c.rawReads.empty()) db = std::make_unique<bench::raw::Sqlite>(site.data->Database1.filePath());
    int64_t rawRows = 0;
    size_t shown = 0;
    // Resident memory of one open dialog, taken untimed before the rounds:
    // the pages earlier dialogs freed go back first, so that this one's
    // memory is counted instead of landing in them (the timed rounds reuse
    // freed pages, as a running program does).
    {
        malloc_trim(0);
        const long before = residentKb();
        std::unique_ptr<components::TfrmDialog> dlg(c.make(site.data.get()));
        dlg->show();
        if (c.afterShow) c.afterShow(dlg.get());
        QApplication::processEvents();
        rss = residentKb() - before;
    }
    // The open's parts (made; shown; the first paint and what afterShow
    // loads) and its page faults, medians, to say where its time goes.
    std::vector<double> made, madeCpu, shownAt, painted, faults, anchorMade, anchorShown, anchorPainted;
    const auto minorFaults = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return double(u.ru_minflt);
    };
    const auto now = [] { return std::chrono::steady_clock::now(); };
    const auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    // The main thread's own CPU time: the make without the waits for a
    // worker and without the time other processes took the core.
    const auto threadCpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    for (auto _ : state) {
        std::unique_ptr<components::TfrmDialog> dlg;
        paired.ours(bench::Paired::seconds([&] {
            const double faultsBefore = minorFaults();
            const double cpu0 = threadCpuMs();
            const auto t0 = now();
            dlg.reset(c.make(site.data.get()));
            const auto t1 = now();
            const double cpu1 = threadCpuMs();
            dlg->show();
            const auto t2 = now();
            if (c.afterShow) c.afterShow(dlg.get());
            QApplication::processEvents();
            const auto t3 = now();
            made.push_back(ms(t0, t1));
            madeCpu.push_back(cpu1 - cpu0);
            shownAt.push_back(ms(t1, t2));
            painted.push_back(ms(t2, t3));
            faults.push_back(minorFaults() - faultsBefore);
        }));
        if (c.shownRows) shown = c.shownRows(dlg.get());
        dlg.reset();
        // The raw reads first, while the tables still hold their rows. An
        // open reads no record file (it works on the stores in memory), so
        // the anchor reads none either.
        double reads = bench::Paired::seconds([&] {
            for (const auto& [sql, kinds] : c.rawReads) rawRows += readRows(*db, sql, kinds);
        });
        {
            bench::EmptiedStores emptied(c.files);
            platform::LocalTransaction undone(site.data->Database1);
            for (const QString& table : tablesRead(int(state.range(0)))) site.exec(QStringLiteral("delete from ") + table);
            std::unique_ptr<components::TfrmDialog> bare;
            reads += bench::Paired::seconds([&] {
                const auto t0 = now();
                bare.reset(c.make(site.data.get()));
                const auto t1 = now();
                bare->show();
                const auto t2 = now();
                if (c.afterShow) c.afterShow(bare.get());
                QApplication::processEvents();
                const auto t3 = now();
                anchorMade.push_back(ms(t0, t1));
                anchorShown.push_back(ms(t1, t2));
                anchorPainted.push_back(ms(t2, t3));
            });
            bare.reset();
        }
        paired.anchor(reads);
    }
    paired.report(state);
    const auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    state.counters["make_ms"] = median(made);
    state.counters["make_cpu_ms"] = median(madeCpu);
    state.counters["show_ms"] = median(shownAt);
    state.counters["paint_ms"] = median(painted);
    state.counters["anchor_make_ms"] = median(anchorMade);
    state.counters["anchor_show_ms"] = median(anchorShown);
    state.counters["anchor_paint_ms"] = median(anchorPainted);
    state.counters["page_faults"] = median(faults);
    state.counters["rss_kb"] = double(rss);
    if (!c.rawReads.empty()) state.counters["raw_rows"] = double(rawRows) / double(state.iterations());
    if (c.shownRows) state.counters["rows_shown"] = double(shown);
}
BENCHMARK(BM_SetupDialog_Open)->DenseRange(0, 4)->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_SetupDialog_OK(benchmark::State& state) {
    Site& site = Site::shared();
    const DialogCase c = caseOf(int(state.range(0)));
    state.SetLabel(Names[state.range(0)]);
    bench::Paired paired;
    static int round = 0;   // every run's edit differs from the last one committed
    for (auto _ : state) {
        std::unique_ptr<components::TfrmDialog> dlg(c.make(site.data.get()));
        dlg->show();
        if (c.afterShow) c.afterShow(dlg.get());
        if (c.edit) c.edit(dlg.get(), ++round);
        QApplication::processEvents();
        const auto read = [&] {
            std::vector<QByteArray> contents;
            for (StoreKind k : c.files) {
                QFile f(site.file(k));
                contents.push_back(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
            }
            return contents;
        };
        const std::vector<QByteArray> before = read();
        paired.ours(bench::Paired::seconds([&] { dlg->cmbOK->click(); }));
        const bool closed = !dlg->isVisible();
        dlg.reset();
        const std::vector<QByteArray> contents = read();
        if (!closed || (c.stored ? !c.stored(site, round) : contents == before)) {
            state.SkipWithError(closed ? "the OK did not store the edit" : "the OK left the dialog open");
            break;
        }
        paired.anchor(bench::Paired::seconds([&] {
            for (size_t i = 0; i < c.files.size(); ++i)
                bench::raw::replaceFile(site.file(c.files[i]) + QStringLiteral(".anchor"), contents[i]);
        }));
    }
    paired.report(state);
}
BENCHMARK(BM_SetupDialog_OK)->DenseRange(0, 4)->Iterations(9)->Unit(benchmark::kMillisecond);

// The working copy of the 20,000 PLUs the product dialog takes at its open:
// made by the copy workers (started and taken at once, so the take waits
// for the whole copy) against the same copy made in place on this thread.
void BM_SetupDialog_PLUCopy(benchmark::State& state) {
    Site::shared();
    const tillstore::ListStruct& live = tillstore::RecordStores::instance()->store(StoreKind::PLU);
    bench::Paired paired;
    for (auto _ : state) {
        std::unique_ptr<tillstore::ListStruct> copy;
        paired.ours(bench::Paired::seconds([&] {
            components::CopyAhead ahead;
            ahead.start(live);
            copy = ahead.take(live);
        }));
        copy.reset();
        paired.anchor(bench::Paired::seconds([&] { copy = components::WorkingCopy(live); }));
        copy.reset();
    }
    paired.report(state, "in_place_ms");
}
BENCHMARK(BM_SetupDialog_PLUCopy)->Iterations(30)->Unit(benchmark::kMillisecond);

// The product dialog's category list: moving from one row to the next shows
// that category's page.
void BM_ProductDialog_CategoryRowChange(benchmark::State& state) {
    Site& site = Site::shared();
    setup::tills::TfrmPLU dlg(nullptr, site.data.get());
    setup::tills::PLUFormControls& ui = testsupport::PLUControls(dlg);
    dlg.show();
    ui.pgeProducts->setCurrentWidget(ui.tabCategory);
    QApplication::processEvents();
    uint32_t key = 1;
    for (auto _ : state) {
        key = key % Categories + 1;
        const double s = bench::Paired::seconds([&] {
            selectKey(ui.ggCatList, key);
            QApplication::processEvents();
        });
        state.SetIterationTime(s);
    }
}
BENCHMARK(BM_ProductDialog_CategoryRowChange)->Iterations(50)->Unit(benchmark::kMillisecond)->UseManualTime();

// The member index rebuilt from a store of n members (Clear, then every
// indexed member inserted), beside the same walk of the same records into a
// plain reserved std::unordered_map. ns_per_member stays flat when the
// rebuild is linear.
void BM_MemberIndexRebuild(benchmark::State& state) {
    Site::shared();
    const auto n = uint16_t(state.range(0));
    const tillstore::ListStruct& live = tillstore::RecordStores::instance()->customers();
    tillstore::ListStruct store(live.Capacity(), tillstore::CustomerStruct::Size, live.RecordCode(), true, 0, 2, 2, 2,
                                0, 0);
    for (uint16_t i = 1; i <= n; ++i)
        if (uint8_t* p = live.FindRecord(i)) store.PutRecord(i, p, 0, tillstore::CustomerStruct::Size);
    tillstore::HashStruct index;
    std::unordered_map<uint32_t, uint16_t> plain;
    bench::Paired paired;
    for (auto _ : state) {
        paired.ours(bench::Paired::seconds([&] {
            index.Clear();
            tillstore::FillMemberIndex(index, store);
        }));
        paired.anchor(bench::Paired::seconds([&] {
            plain.clear();
            plain.reserve(tillstore::HashStruct::SlotCount);
            int32_t cursor;
            store.First(cursor);
            while (uint8_t* p = store.Next(cursor)) {
                const tillstore::CustomerStruct c(platform::ByteView(p, tillstore::CustomerStruct::Size));
                if (c.indexed() && c.MemberID() != 0) plain.emplace(c.MemberID(), c.number());
            }
        }));
    }
    if (index.Lookup(memberNumber(n)) != n) state.SkipWithError("the rebuilt index does not find the last member");
    paired.report(state);
    state.counters["ns_per_member"] = paired.oursMedian() * 1e9 / n;
}
BENCHMARK(BM_MemberIndexRebuild)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(19999)->Iterations(21)
    ->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace setupdialogs_bench
