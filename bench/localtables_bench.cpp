// The local tables: the first start-up's creation and seeding from record
// stores holding a full PLU store, and one record writer called 10000 times,
// each paired round by round with its raw anchor (the same statements run
// through the SQLite C API on a database of the same schema, journal mode
// and synchronous setting).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include "bench/fixtures.h"
#include "localdb/localdata.h"
#include "localdb/localtablemaint.h"
#include "localdb/seedsources.h"
#include "localdb/writers.h"
#include "platform/activity.h"

namespace {

using bench::Paired;
using bench::StoreFolder;
using localdb::LocalData;

constexpr int WriterCalls = 10000;
constexpr int SeedRounds = 5;

int rowCount(platform::LocalDatabase& db, const QString& table) {
    platform::LocalQuery q(db);
    q.add(QStringLiteral("select count(*) from ") + table);
    q.Open();
    const int n = q.field(0).toInt();
    q.Close();
    return n;
}

struct Sources : localdb::StoreSources {
    QByteArray settings = QByteArray(4152, '\0');
    explicit Sources(const tillstore::RecordStores& stores) {
        SetEditionLevel(3);
        UseRecordStores(stores);
        SetSettingsBlock(platform::ByteView(settings));
    }
};

void removeDatabase(const QString& file) {
    for (const char* end : {"", "-wal", "-shm"}) QFile::remove(file + QLatin1String(end));
}

// A first start-up's local tables in a folder of their own: made, seeded
// and checked; answers the database file, empty on failure.
QString seedOnce(Sources& sources, const QString& alias, double* seconds = nullptr) {
    auto data = std::make_unique<LocalData>(alias);
    data->Connect();
    bool ok = false;
    const double s = Paired::seconds([&] { ok = localdb::UpgradeLocalTables(*data, sources); });
    if (seconds) *seconds = s;
    const bool whole = ok && rowCount(data->Database1, QStringLiteral("tblPLU")) == bench::PluCount;
    const QString file = data->Database1.filePath();
    data.reset();
    platform::takeUnsunkActivity();
    return whole ? file : QString();
}

// The anchor of a first start-up: every table of the schema made in its own
// transaction with its indexes, the PLU table filled from the store with
// one prepared insert.
bool seedRaw(const QString& file, const std::vector<std::vector<QString>>& schema, const tillstore::ListStruct& plus) {
    bench::raw::Sqlite db(file);
    if (!db.ok()) return false;
    for (const std::vector<QString>& table : schema) {
        if (!db.exec(QStringLiteral("begin"))) return false;
        for (const QString& sql : table)
            if (!db.exec(sql)) return false;
        if (table.front().contains(QLatin1String("\"tblPLU\""))) {
            bench::raw::PluRows rows(db);
            int32_t cursor;
            plus.First(cursor);
            while (uint8_t* r = plus.Next(cursor))
                if (!rows.insert(QByteArray::fromRawData(reinterpret_cast<const char*>(r), plus.BaseSize())))
                    return false;
        }
        if (!db.exec(QStringLiteral("commit"))) return false;
    }
    return true;
}

// Every round starts from a database folder that does not exist yet.
void BM_UpgradeLocalTablesSeeding(benchmark::State& state) {
    StoreFolder& folder = StoreFolder::shared();
    Sources sources(folder.stores());
    const QString first = seedOnce(sources, folder.path() + QStringLiteral("seed0/"));
    const auto schema = bench::raw::schemaOf(first);
    if (first.isEmpty() || schema.empty()) {
        state.SkipWithError("the PLU table was not seeded whole");
        return;
    }
    QDir(folder.path() + QStringLiteral("seed0/")).removeRecursively();
    Paired paired;
    int round = 0;
    for (auto _ : state) {
        const QString alias = folder.path() + QStringLiteral("seed%1/").arg(++round);
        double ours = 0;
        const bool ok = !seedOnce(sources, alias, &ours).isEmpty();
        paired.ours(ours);
        state.PauseTiming();
        const QString rawFile = folder.path() + QStringLiteral("rawseed%1.db").arg(round);
        bool raw = false;
        paired.anchor(Paired::seconds([&] { raw = seedRaw(rawFile, schema, folder.plus()); }));
        QDir(alias).removeRecursively();
        removeDatabase(rawFile);
        state.ResumeTiming();
        if (!ok || !raw) {
            state.SkipWithError("the PLU table was not seeded whole");
            break;
        }
    }
    paired.report(state);
    state.counters["plus"] = bench::PluCount;
}
BENCHMARK(BM_UpgradeLocalTablesSeeding)->Unit(benchmark::kMillisecond)->Iterations(SeedRounds);

// SavePLUToDB called 10000 times with different PLUs. Argument 0: every
// row new, in one transaction (as seeding runs); 1: every row there already,
// in one transaction; 2: every row there already, each call committing on
// its own (as a dialog's save outside a transaction does).
void BM_SavePLUToDB(benchmark::State& state) {
    StoreFolder& folder = StoreFolder::shared();
    const int mode = int(state.range(0));
    const QString alias = folder.path() + QStringLiteral("writer%1/").arg(mode);
    LocalData data(alias);
    data.Connect();
    {
        localdb::StoreSources none;
        none.SetEditionLevel(3);
        for (auto s : {localdb::SourceStore::Customer, localdb::SourceStore::MemberType, localdb::SourceStore::PLU,
                       localdb::SourceStore::Till, localdb::SourceStore::Group, localdb::SourceStore::Area,
                       localdb::SourceStore::Media, localdb::SourceStore::Category, localdb::SourceStore::Tax,
                       localdb::SourceStore::DiscountType})
            none.SetStore(s, nullptr);
        QByteArray settings(4152, '\0');
        none.SetSettingsBlock(platform::ByteView(settings));
        if (!localdb::UpgradeLocalTables(data, none)) {
            state.SkipWithError("local tables not made");
            return;
        }
    }
    // The anchor's database: the PLU table as ours has it. (The benchmark
    // runs more than once; each run starts it afresh.)
    const QString rawFile = folder.path() + QStringLiteral("rawwriter%1.db").arg(mode);
    removeDatabase(rawFile);
    bench::raw::Sqlite raw(rawFile);
    bool made = raw.ok();
    for (const auto& table : bench::raw::schemaOf(data.Database1.filePath()))
        if (table.front().contains(QLatin1String("\"tblPLU\"")))
            for (const QString& sql : table) made = raw.exec(sql) && made;
    if (!made) {
        state.SkipWithError("anchor table not made");
        return;
    }
    bench::raw::PluRows rawRows(raw);

    std::vector<QByteArray> records;
    records.reserve(WriterCalls);
    for (int n = 1; n <= WriterCalls; ++n) records.push_back(bench::PluRecord(uint16_t(n)));
    bool ok = true;
    auto writeAll = [&] {
        for (QByteArray& r : records) ok = localdb::SavePLUToDB(data.qryGeneral, platform::ByteView(r), 0) && ok;
    };
    auto writeRaw = [&] {
        for (const QByteArray& r : records) ok = rawRows.save(r) && ok;
    };
    if (mode != 0) {
        writeAll();
        writeRaw();
    }
    Paired paired;
    int32_t price = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (mode == 0) {
            localdb::ClearPLUsInDB(data.qryGeneral);
            raw.exec(QStringLiteral("delete from tblPLU"));
        }
        ++price;
        for (QByteArray& r : records) platform::ByteView(r).setI32(64, price);
        state.ResumeTiming();
        paired.ours(Paired::seconds([&] {
            if (mode == 2) {
                writeAll();
            } else {
                platform::LocalTransaction tx(data.Database1);
                writeAll();
                tx.commit();
            }
        }));
        state.PauseTiming();
        paired.anchor(Paired::seconds([&] {
            if (mode == 2) {
                writeRaw();
            } else {
                ok = raw.exec(QStringLiteral("begin")) && ok;
                writeRaw();
                ok = raw.exec(QStringLiteral("commit")) && ok;
            }
        }));
        state.ResumeTiming();
    }
    if (!ok || rowCount(data.Database1, QStringLiteral("tblPLU")) != WriterCalls) state.SkipWithError("rows missing");
    paired.report(state);
    state.counters["per_call_us"] = paired.oursMedian() * 1e6 / WriterCalls;
    platform::takeUnsunkActivity();
}
BENCHMARK(BM_SavePLUToDB)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
