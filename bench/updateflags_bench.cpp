// The till update flag setters over a full venue's till store: a written-back
// setter and the member setter over 200 and 1000 tills, each paired round by
// round with the whole-file save of the same store, and the raw cost of one
// fdatasync, the floor under any crash-safe write.
#include <benchmark/benchmark.h>

#include "bench/fixtures.h"
#include "tillstore/liststruct.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"

namespace {

using bench::Paired;
using bench::StoreFolder;
using bench::TimingFileLayer;
using tillstore::ListStruct;

// Every till's pending words and lists cleared in memory, so each round's
// walk changes every record (the file still holds the previous round's).
void clearPending(ListStruct& tills) {
    using tillstore::TillStruct;
    int32_t cursor;
    tills.First(cursor);
    while (uint8_t* p = tills.Next(cursor)) {
        const TillStruct t(platform::ByteView(p, TillStruct::Size));
        for (int k = 0; k < tillstore::UpdateKindCount; ++k) t.setUpdate(k, 0);
        for (size_t list : {TillStruct::PendingPLUs, TillStruct::PendingMembers, TillStruct::PendingClerks})
            for (int i = 0; i < TillStruct::PendingListLength; ++i) t.setPending(list, i, 0);
    }
}

template <class Setter>
void setterBeside(benchmark::State& state, Setter setter) {
    ListStruct& tills = StoreFolder::shared().tills(uint16_t(state.range(0)));
    TimingFileLayer layer;
    platform::ScopedFileLayer use(&layer);
    Paired paired;
    uint16_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearPending(tills);
        state.ResumeTiming();
        ++n;
        bool ok = true;
        paired.ours(Paired::seconds([&] { ok = setter(tills, n); }));
        state.PauseTiming();
        bool saved = true;
        paired.anchor(Paired::seconds([&] { saved = tills.SaveFile(); }));
        state.ResumeTiming();
        if (!ok || !saved) {
            state.SkipWithError("a till store write failed");
            break;
        }
    }
    layer.report(state);
    paired.report(state, "savefile_ms");
    StoreFolder::shared().tills(0);
}

// Written back: every till's record read, marked and stored.
void BM_SetTerminalsClerkFlag(benchmark::State& state) {
    setterBeside(state, [](ListStruct& tills, uint16_t n) {
        // The walk answers false when it reached the end of the store, as a
        // store with no till ID 0 behind its last till does.
        SetTerminalsClerkFlag(tills, uint16_t(n % 500 + 1));
        return true;
    });
}
BENCHMARK(BM_SetTerminalsClerkFlag)->ArgName("tills")->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// Written back, then the store written whole.
void BM_SetTerminalsMemberFlag(benchmark::State& state) {
    setterBeside(state, [](ListStruct& tills, uint16_t n) { return SetTerminalsMemberFlag(tills, n); });
}
BENCHMARK(BM_SetTerminalsMemberFlag)->ArgName("tills")->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// One fdatasync after rewriting 4 KiB in place.
void BM_RawFdatasync(benchmark::State& state) {
    const QString path = StoreFolder::shared().path() + QStringLiteral("raw.sync");
    QByteArray bytes(4096, 'x');
    char c = 0;
    for (auto _ : state) {
        bytes[0] = ++c;
        if (!bench::raw::writeAndSync(path, bytes)) {
            state.SkipWithError("raw write failed");
            break;
        }
    }
}
BENCHMARK(BM_RawFdatasync)->Unit(benchmark::kMillisecond);

} // namespace
