// The PLU record store with every number in use: load, whole write,
// single-record write and flagged write. The file-layer counters split each
// iteration into its syncs, its folder syncs and the other file calls.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include "bench/fixtures.h"
#include "tillstore/liststruct.h"

namespace {

using bench::StoreFolder;
using bench::TimingFileLayer;
using tillstore::ListStruct;

constexpr uint32_t ChangedOffset = 2;
constexpr uint32_t PriceOffset = 64;

void setFileBytes(benchmark::State& state, const ListStruct& list) {
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(list.FilePath()).size());
}

void BM_PluStoreLoad(benchmark::State& state) {
    ListStruct& list = StoreFolder::shared().plus();
    for (auto _ : state) {
        uint32_t count = 0;
        list.LoadFile(count);
        if (count != bench::PluCount) {
            state.SkipWithError("the PLU store did not load whole");
            break;
        }
    }
    setFileBytes(state, list);
}
BENCHMARK(BM_PluStoreLoad)->Unit(benchmark::kMillisecond);

void BM_PluStoreSaveFile(benchmark::State& state) {
    ListStruct& list = StoreFolder::shared().plus();
    TimingFileLayer layer;
    platform::ScopedFileLayer use(&layer);
    for (auto _ : state) {
        if (!list.SaveFile()) {
            state.SkipWithError("whole write failed");
            break;
        }
    }
    layer.report(state);
    setFileBytes(state, list);
}
BENCHMARK(BM_PluStoreSaveFile)->Unit(benchmark::kMillisecond);

// One PLU's price changed and written through to its place in the file, a
// different PLU each time. Argument 1: syncs answered without syncing, to
// show what the rest of the write costs.
void BM_PluStoreWriteRecord(benchmark::State& state) {
    ListStruct& list = StoreFolder::shared().plus();
    TimingFileLayer layer;
    layer.setSkipSyncs(state.range(0) == 1);
    platform::ScopedFileLayer use(&layer);
    uint32_t n = 0;
    int32_t price = 1000;
    for (auto _ : state) {
        n = n % bench::PluCount + 1;
        ++price;
        if (!list.WriteRecord(n, &price, PriceOffset, sizeof price)) {
            state.SkipWithError("single-record write failed");
            break;
        }
    }
    layer.report(state);
}
BENCHMARK(BM_PluStoreWriteRecord)->ArgName("nosync")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The argument is how many PLUs carry the changed flag, spread evenly over
// the store.
void BM_PluStoreSaveFlagged(benchmark::State& state) {
    ListStruct& list = StoreFolder::shared().plus();
    const uint32_t flagged = uint32_t(state.range(0));
    const uint32_t step = bench::PluCount / flagged;
    auto mark = [&](uint8_t value) {
        for (uint32_t i = 0, n = 1; i < flagged; ++i, n += step) list.PutRecord(n, &value, ChangedOffset, 1);
    };
    mark(1);
    TimingFileLayer layer;
    platform::ScopedFileLayer use(&layer);
    for (auto _ : state) {
        if (!list.SaveFlagged()) {
            state.SkipWithError("flagged write failed");
            break;
        }
    }
    layer.report(state);
    mark(0);
    list.SaveFile();
}
BENCHMARK(BM_PluStoreSaveFlagged)->ArgName("flagged")->Arg(1)->Arg(100)->Arg(bench::PluCount)->Unit(benchmark::kMillisecond);

} // namespace
