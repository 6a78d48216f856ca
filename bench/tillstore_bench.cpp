// The PLU record store: load, whole write, single-record write and flagged
// write. The writes are paired round by round with their raw anchors (the
// same bytes written with plain POSIX calls and the same journal protocol),
// and the file-layer counters split each iteration into its syncs, its
// folder syncs and the other file calls.
#include <benchmark/benchmark.h>

#include <optional>
#include <QFile>
#include <QFileInfo>
#include "bench/fixtures.h"
#include "tillstore/liststruct.h"

namespace {

using bench::Paired;
using bench::StoreFolder;
using bench::TimingFileLayer;
using tillstore::ListStruct;

constexpr uint32_t ChangedOffset = 2;
constexpr uint32_t PriceOffset = 64;

void setFileBytes(benchmark::State& state, const ListStruct& list) {
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(list.FilePath()).size());
}

// A copy of the record file for the anchor to write, removed at scope end.
struct AnchorCopy {
    QString path;
    explicit AnchorCopy(const ListStruct& list) : path(list.FilePath() + QStringLiteral(".anchor")) {
        const std::optional<QByteArray> bytes = platform::readWholeFile(list.FilePath());
        if (!bytes || !bench::raw::replaceFile(path, *bytes)) path.clear();
    }
    ~AnchorCopy() {
        if (!path.isEmpty()) QFile::remove(path);
    }
};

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

// The whole write of a store of n PLUs, beside the same bytes written to a
// temporary file, synced and renamed over the target.
void BM_PluStoreSaveFile(benchmark::State& state) {
    const auto n = uint16_t(state.range(0));
    ListStruct& list = StoreFolder::shared().plus(n);
    const std::optional<QByteArray> bytes = platform::readWholeFile(list.FilePath());
    const QString anchorPath = list.FilePath() + QStringLiteral(".anchor");
    TimingFileLayer layer;
    Paired paired;
    {
        platform::ScopedFileLayer use(&layer);
        for (auto _ : state) {
            bool ok = true;
            paired.ours(Paired::seconds([&] { ok = list.SaveFile(); }));
            state.PauseTiming();
            bool raw = true;
            paired.anchor(Paired::seconds([&] { raw = bytes && bench::raw::replaceFile(anchorPath, *bytes); }));
            state.ResumeTiming();
            if (!ok || !raw) {
                state.SkipWithError("whole write failed");
                break;
            }
        }
    }
    layer.report(state);
    paired.report(state);
    setFileBytes(state, list);
    state.SetComplexityN(n);
    QFile::remove(anchorPath);
    StoreFolder::shared().plus(bench::PluCount);
}
BENCHMARK(BM_PluStoreSaveFile)
    ->ArgName("records")
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(bench::PluCount)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// One PLU's price changed and written through to its place in the file, a
// different PLU each time, beside the same four bytes patched in a copy of
// the file under the raw journal protocol. Argument 1: syncs answered
// without syncing, to show what the rest of the write costs (no anchor).
// The price keeps rising across runs and repetitions, so every write
// changes bytes the file holds: a write of what is already there is skipped
// by the store and would time nothing.
void BM_PluStoreWriteRecord(benchmark::State& state) {
    static int32_t nextPrice = 1000;
    ListStruct& list = StoreFolder::shared().plus();
    const bool paired = state.range(0) == 0;
    const AnchorCopy anchor(list);
    TimingFileLayer layer;
    layer.setSkipSyncs(!paired);
    Paired pairs;
    {
        platform::ScopedFileLayer use(&layer);
        uint32_t n = 0;
        for (auto _ : state) {
            n = n % bench::PluCount + 1;
            const int32_t price = ++nextPrice;
            bool ok = true;
            pairs.ours(Paired::seconds([&] { ok = list.WriteRecord(n, &price, PriceOffset, sizeof price); }));
            if (paired) {
                state.PauseTiming();
                const std::vector<bench::raw::Region> regions{
                    {qint64(list.FileOffsetOf(n)) + PriceOffset, QByteArray(reinterpret_cast<const char*>(&price), 4)}};
                pairs.anchor(Paired::seconds([&] { ok = bench::raw::patchFile(anchor.path, regions) && ok; }));
                state.ResumeTiming();
            }
            if (!ok) {
                state.SkipWithError("single-record write failed");
                break;
            }
        }
    }
    layer.report(state);
    if (paired) pairs.report(state);
}
BENCHMARK(BM_PluStoreWriteRecord)->ArgName("nosync")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The argument is how many PLUs carry the changed flag, spread evenly over
// the store; each round gives them a new price and writes them, beside the
// same price bytes patched in a copy of the file under the raw journal
// protocol.
void BM_PluStoreSaveFlagged(benchmark::State& state) {
    ListStruct& list = StoreFolder::shared().plus();
    const uint32_t flagged = uint32_t(state.range(0));
    const uint32_t step = bench::PluCount / flagged;
    auto each = [&](auto&& f) {
        for (uint32_t i = 0, n = 1; i < flagged; ++i, n += step) f(n);
    };
    const uint8_t on = 1, off = 0;
    each([&](uint32_t n) { list.PutRecord(n, &on, ChangedOffset, 1); });
    list.SaveFile();
    const AnchorCopy anchor(list);
    TimingFileLayer layer;
    Paired paired;
    {
        platform::ScopedFileLayer use(&layer);
        int32_t price = 5000;
        for (auto _ : state) {
            state.PauseTiming();
            ++price;
            std::vector<bench::raw::Region> regions;
            regions.reserve(flagged);
            const QByteArray bytes(reinterpret_cast<const char*>(&price), sizeof price);
            each([&](uint32_t n) {
                list.PutRecord(n, &price, PriceOffset, sizeof price);
                regions.push_back({qint64(list.FileOffsetOf(n)) + PriceOffset, bytes});
            });
            state.ResumeTiming();
            bool ok = true;
            paired.ours(Paired::seconds([&] { ok = list.SaveFlagged(); }));
            state.PauseTiming();
            paired.anchor(Paired::seconds([&] { ok = bench::raw::patchFile(anchor.path, regions) && ok; }));
            state.ResumeTiming();
            if (!ok) {
                state.SkipWithError("flagged write failed");
                break;
            }
        }
    }
    layer.report(state);
    paired.report(state);
    each([&](uint32_t n) { list.PutRecord(n, &off, ChangedOffset, 1); });
    StoreFolder::shared().plus(bench::PluCount);
}
BENCHMARK(BM_PluStoreSaveFlagged)
    ->ArgName("flagged")
    ->Arg(1)
    ->Arg(100)
    ->Arg(bench::PluCount)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

} // namespace
