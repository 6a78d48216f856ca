// The local tables: the first start-up's creation and seeding from record
// stores holding a full PLU store, and one record writer called 10000 times.
#include <benchmark/benchmark.h>

#include <QDir>
#include "bench/fixtures.h"
#include "localdb/localdata.h"
#include "localdb/localtablemaint.h"
#include "localdb/seedsources.h"
#include "localdb/writers.h"
#include "platform/activity.h"

namespace {

using bench::StoreFolder;
using localdb::LocalData;

constexpr int WriterCalls = 10000;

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

// Every iteration starts from a database folder that does not exist yet.
void BM_UpgradeLocalTablesSeeding(benchmark::State& state) {
    StoreFolder& folder = StoreFolder::shared();
    Sources sources(folder.stores());
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString alias = folder.path() + QStringLiteral("seed%1/").arg(++round);
        auto data = std::make_unique<LocalData>(alias);
        data->Connect();
        state.ResumeTiming();

        const bool ok = localdb::UpgradeLocalTables(*data, sources);

        state.PauseTiming();
        const int rows = ok ? rowCount(data->Database1, QStringLiteral("tblPLU")) : -1;
        data.reset();
        QDir(alias).removeRecursively();
        platform::takeUnsunkActivity();
        if (rows != bench::PluCount) {
            state.SkipWithError("the PLU table was not seeded whole");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["plus"] = bench::PluCount;
}
BENCHMARK(BM_UpgradeLocalTablesSeeding)->Unit(benchmark::kMillisecond)->Iterations(3);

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
    std::vector<QByteArray> records;
    records.reserve(WriterCalls);
    for (int n = 1; n <= WriterCalls; ++n) records.push_back(bench::PluRecord(uint16_t(n)));
    auto writeAll = [&] {
        for (QByteArray& r : records) localdb::SavePLUToDB(data.qryGeneral, platform::ByteView(r), 0);
    };
    if (mode != 0) writeAll();
    int32_t price = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (mode == 0) localdb::ClearPLUsInDB(data.qryGeneral);
        ++price;
        for (QByteArray& r : records) platform::ByteView(r).setI32(64, price);
        state.ResumeTiming();
        if (mode == 2) {
            writeAll();
        } else {
            platform::LocalTransaction tx(data.Database1);
            writeAll();
            tx.commit();
        }
    }
    if (rowCount(data.Database1, QStringLiteral("tblPLU")) != WriterCalls) state.SkipWithError("rows missing");
    state.counters["per_call"] =
        benchmark::Counter(double(state.iterations()) * WriterCalls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    platform::takeUnsunkActivity();
}
BENCHMARK(BM_SavePLUToDB)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
