// System options read from memory and a keypad saved with its keys, beside
// plain anchors in the same run, on SQLite and on the PostgreSQL server of
// scripts/services (CORVIX_PG_* in the environment):
//   - 1,000,000 option reads from five threads (200,000 each, over 200
//     options) against a std::map look-up under a mutex from five threads;
//   - a new keypad with 200 keys saved (one keypad row, 200 key rows)
//     against the same rows as raw prepared inserts in one transaction;
//   - the keys of 200 and of 2,000 keypads of 100 keys (20,000 and 200,000
//     rows) loaded into a key list (reference off) against a QSqlQuery
//     select of the same columns into plain structs: the ratio should hold
//     and the time grow linearly.
// Counters give the medians and their ratio (target: 1.5 or less).
//   bin/corvix_bench --benchmark_filter=VenueParts
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <benchmark/benchmark.h>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "bench/backofficesite.h"
#include "bench/fixtures.h"
#include "framework/bo/filters.h"
#include "objects/venue/keypad.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/venuekind.h"
#include "tests/support/tempfolder.h"

using namespace framework::db;
using namespace framework::bo;

namespace {

// One benchmark's surroundings: the application's global connection and a second raw one on the
// same database. The destructor body runs before the members go, so both are shut down while
// folder still exists.
struct PartsSite {
    explicit PartsSite(TBackend b) : backend(b) {
        bench::StartBackOfficeApplication(b, folder.file(QStringLiteral("parts.sqlite")));
        objects::RemoveVenueKinds();
        objects::InstallVenueKinds();
        ok = global()->Connect();
        // A server keeps its tables between runs, and the benchmarks insert fixed IDs such as 1 to
        // 200, so leftover rows would collide or be counted. The drop therefore comes before the
        // schema is set up again.
        for (const char* t : {"tblSystemOption", "tblKeypad", "tblKeypadKey"})
            global()->Run(QStringLiteral("drop table if exists %1").arg(QLatin1String(t)));
        ok = ok && SetupBackOfficeSchema(*global()).ok;
        raw = bench::AddRawBackOffice(b, folder.file(QStringLiteral("parts.sqlite")), QStringLiteral("parts_raw"));
        // The short circuit opens the raw connection only when connecting and the schema setup
        // both succeeded; ok ends up true only if every step did.
        ok = ok && raw.open();
    }
    ~PartsSite() {
        // Qt wants no handle left on a connection when it is removed by name. The member is
        // closed, then overwritten with an empty QSqlDatabase, and only then is the name removed.
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("parts_raw"));
        References(kGlobalDirector).ClearList();
        objects::RemoveVenueKinds();
        framework::FreeAppMgr();
        ResetDbServices();
    }
    TQtDatabaseDirector* global() const { return ApplicationDatasource()->Global(); }
    TBackend backend;
    testsupport::TempProgramFolder folder;
    QSqlDatabase raw;
    bool ok = false;
};

constexpr int kOptions = 200;
constexpr int kThreads = 5;
constexpr int kReadsPerThread = 200000;

// Times kThreads threads that call read at once. They share one read object by reference, so it
// must stand concurrent calls and return something with size(). Starting and joining the threads
// is part of the time, equally for both sides.
template <class Read>
double readFromThreads(Read read) {
    return bench::Paired::seconds([&] {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                qsizetype sum = 0;
                // 7 and 200 share no factor, so 200 reads in a row touch every ID from 1 to 200
                // once. Thread 0 reads 1, 8, 15 and so on, thread 1 reads 2, 9, 16. The largest
                // product, about 1.4 million, fits an int.
                for (int i = 0; i < kReadsPerThread; ++i)
                    sum += read(1 + (i * 7 + t) % kOptions).size();
                // Keeps the sum alive, otherwise the compiler could drop the reads as having no
                // effect.
                benchmark::DoNotOptimize(sum);
            });
        for (auto& th : threads)
            th.join();
    });
}

void BM_VenuePartsOptionReads(benchmark::State& state) {
    // Declared ahead of the queries so that it is destroyed after them: a query must be gone
    // before its connection is removed.
    std::unique_ptr<PartsSite> site;
    if (!bench::PrepareSite(state, site)) return;
    site->raw.transaction();
    QSqlQuery q(site->raw);
    q.prepare(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (?, ?, ?)"));
    std::map<int, QString> plain;
    for (int i = 1; i <= kOptions; ++i) {
        // The values bind by position, and after exec the next addBindValue starts again at the
        // first placeholder, so one prepared statement serves all rows.
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("value %1").arg(i));
        q.addBindValue(QStringLiteral("Option %1").arg(i));
        q.exec();
        // The map holds the same texts as the table, so both sides hand back strings of equal
        // length.
        plain[i] = QStringLiteral("value %1").arg(i);
    }
    // The application reads over its own connection and cannot see these rows until they are
    // committed, so the commit comes before the reload.
    site->raw.commit();
    objects::SystemOptionRef->MarkForReload();
    objects::SystemOptionValueByID(1); // the one load, on this thread
    std::mutex mu;
    bench::Paired paired;
    for (auto _ : state) {
        paired.ours(readFromThreads([](int id) { return objects::SystemOptionValueByID(id); }));
        // The result is built before the guard is released, so the string is copied under the
        // lock. find is used because operator[] would insert a missing ID.
        paired.anchor(readFromThreads([&](int id) {
            std::lock_guard<std::mutex> g(mu);
            auto it = plain.find(id);
            return it == plain.end() ? QString() : it->second;
        }));
    }
    paired.report(state);
}
// Wall-clock time is what counts here: the reads run in other threads, whose work the main
// thread's CPU time would not show.
BENCHMARK(BM_VenuePartsOptionReads)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

constexpr int kKeys = 200;

void BM_VenuePartsKeypadSave200Keys(benchmark::State& state) {
    std::unique_ptr<PartsSite> site;
    if (!bench::PrepareSite(state, site)) return;
    // Gives each iteration its own logical ID and keypad ID, so the rows of earlier iterations can
    // stay in the tables.
    int round = 0;
    bench::Paired paired;
    for (auto _ : state) {
        ++round;
        paired.ours(bench::Paired::seconds([&] {
            objects::venue::TKeypad k;
            k.LogicalID = round;
            k.Description = QStringLiteral("Bench %1").arg(round);
            k.TerminalType.ID = 1;
            k.ActivateSubjects(true, false);
            for (int n = 0; n < kKeys; ++n) {
                objects::venue::TKeypadKey* key = k.Keys->Add();
                key->LogicalID = n;
                key->Description = QStringLiteral("Key %1").arg(n);
                key->KeyType.SetID(1);
                key->Data = n;
            }
            k.Keys->SetChanged();
            k.Save();
        }));
        paired.anchor(bench::Paired::seconds([&] {
            // The anchor's keypads start at 100001, which lets the counts below tell its rows from
            // ours by KeypadID alone.
            const int keypadId = 100000 + round;
            site->raw.transaction();
            QSqlQuery pad(site->raw);
            pad.prepare(QStringLiteral("insert into tblKeypad (ID, LogicalID, Description, TermTypeID, FastClerkKeyLogicalID, "
                                       "Sticky, KeypadEntry, Voids, CS, DefaultFinaliser) values (?, ?, ?, 1, 0, 'N', 'N', "
                                       "'N', 'N', 0)"));
            pad.addBindValue(keypadId);
            pad.addBindValue(1000 + round);
            pad.addBindValue(QStringLiteral("Raw %1").arg(round));
            pad.exec();
            QSqlQuery key(site->raw);
            key.prepare(QStringLiteral("insert into tblKeypadKey (ID, LogicalID, KeypadID, Description, TillDescription, "
                                       "KeyTypeID, DiscountAmount, Spare, Data, HasPassword, PasswordText, FontSize, "
                                       "FontBold, FontColourID, Security, KeypadGraphicID, KeySize) values (?, ?, ?, ?, '', "
                                       "1, 0, 0, ?, 'N', '', 0, 'N', 0, 0, 0, 0)"));
            for (int n = 0; n < kKeys; ++n) {
                // Leaves room for 1,000 keys per keypad: round 1 uses 100001000 to 100001199,
                // round 2 starts at 100002000. All of it fits a 32-bit int.
                key.addBindValue(keypadId * 1000 + n);
                key.addBindValue(n);
                key.addBindValue(keypadId);
                key.addBindValue(QStringLiteral("Key %1").arg(n));
                key.addBindValue(n);
                key.exec();
            }
            site->raw.commit();
        }));
    }
    state.counters["keys"] = kKeys;
    // Both sides wrote every row (a failed anchor insert would flatter it).
    QSqlQuery count(site->raw);
    // Five iterations of 200 keys should give 1,000 on each side; -1 means the count itself
    // returned no row.
    count.exec(QStringLiteral("select count(*) from tblKeypadKey where KeypadID >= 100000"));
    state.counters["anchor_rows"] = count.next() ? count.value(0).toDouble() : -1;
    count.exec(QStringLiteral("select count(*) from tblKeypadKey where KeypadID < 100000"));
    state.counters["our_rows"] = count.next() ? count.value(0).toDouble() : -1;
    paired.report(state);
}
BENCHMARK(BM_VenuePartsKeypadSave200Keys)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Filled by aggregate initialisation in the load below, so the order of the fields here and of the
// values there must change together.
struct PlainKey {
    int id, logicalId, keypadId, keyTypeId, data, fontSize, security, graphicId, keySize;
    QString description, tillDescription, passwordText;
    double discount;
    bool hasPassword, fontBold;
};

void BM_VenuePartsKeyLoads(benchmark::State& state) {
    std::unique_ptr<PartsSite> site;
    if (!bench::PrepareSite(state, site)) return;
    const int keypads = int(state.range(1));
    site->raw.transaction();
    QSqlQuery key(site->raw);
    key.prepare(QStringLiteral("insert into tblKeypadKey (ID, LogicalID, KeypadID, Description, TillDescription, KeyTypeID, "
                               "DiscountAmount, Spare, Data, HasPassword, PasswordText, FontSize, FontBold, FontColourID, "
                               "Security, KeypadGraphicID, KeySize) values (?, ?, ?, ?, '', 1, 0, 0, ?, 'N', '', 0, 'N', 0, "
                               "0, 0, 0)"));
    // Key IDs do not overlap: keypad 1 owns 100 to 199, keypad 2 owns 200 to 299, and keypad 2,000
    // ends at 200099.
    for (int p = 1; p <= keypads; ++p)
        for (int n = 0; n < 100; ++n) {
            key.addBindValue(p * 100 + n);
            key.addBindValue(n);
            key.addBindValue(p);
            key.addBindValue(QStringLiteral("Key %1").arg(n));
            key.addBindValue(n);
            key.exec();
        }
    site->raw.commit();
    bench::Paired paired;
    for (auto _ : state) {
        // Lives outside the closure because the key list itself is gone when the timed part
        // returns.
        int ours = 0;
        paired.ours(bench::Paired::seconds([&] {
            objects::venue::TmgrKeypadKey keys;
            keys.LoadFromReferenceFlag = false;
            keys.Load();
            ours = keys.GetCount();
        }));
        // Starts empty in each iteration, so the anchor pays for growing its vector every time.
        std::vector<PlainKey> plain;
        paired.anchor(bench::Paired::seconds([&] {
            QSqlQuery q(site->raw);
            // Must be set before exec; it lets the driver avoid caching rows already passed.
            q.setForwardOnly(true);
            q.exec(QStringLiteral("select ID, LogicalID, KeypadID, Description, TillDescription, KeyTypeID, DiscountAmount, "
                                  "Spare, Data, HasPassword, PasswordText, FontSize, FontBold, FontColourID, Security, "
                                  "KeypadGraphicID, KeySize from tblKeypadKey"));
            // The columns are read out of order because PlainKey groups its fields by type: column
            // 5, KeyTypeID, fills the fourth field and column 3, Description, the tenth. The Y/N
            // columns 9 and 12 become bools.
            while (q.next())
                plain.push_back(PlainKey{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(5).toInt(),
                                         q.value(8).toInt(), q.value(11).toInt(), q.value(14).toInt(), q.value(15).toInt(),
                                         q.value(16).toInt(), q.value(3).toString(), q.value(4).toString(),
                                         q.value(10).toString(), q.value(6).toDouble(),
                                         q.value(9).toString().startsWith(QLatin1Char('Y')),
                                         q.value(12).toString().startsWith(QLatin1Char('Y'))});
        }));
        // Both counters should equal 100 times the keypads, 20,000 for 200 of them; a difference
        // means the two sides did not load the same rows.
        state.counters["rows"] = ours;
        state.counters["anchor_rows"] = double(plain.size());
    }
    paired.report(state);
}
// The second argument is the number of keypads. Going from 200 to 2,000 multiplies the rows by
// ten, which is what shows whether the time grows linearly.
BENCHMARK(BM_VenuePartsKeyLoads)
    ->Args({0, 200})
    ->Args({0, 2000})
    ->Args({1, 200})
    ->Args({1, 2000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace
