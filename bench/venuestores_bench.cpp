// The batch-store template with many open batches, beside a plain vector
// under a mutex:
//   - numbering: with N batches open (100, 1,000, 10,000), the cost of one
//     more CreateStak and its CloseStack (per_batch_ns, with the anchor's
//     push and erase beside it); the numbering takes one pass over the open
//     batches, so the cost grows with N, not with its square;
//   - pops: 1,000 batches of 100 objects opened, emptied and closed from
//     eight threads at once, against eight threads taking 100 items each
//     out of vectors under one mutex (ratio, target 1.5 or less).
// The manager is an in-memory one, so the figures are the store's own.
//   bin/corvix_bench --benchmark_filter=VenueStores
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>
#include <benchmark/benchmark.h>

#include "framework/bo/stakkum.h"

using namespace framework::bo;

namespace {

class TBenchObject : public TBASEObject {};

// A manager that "loads" a fixed number of objects without a database.
class TBenchManager : public TBASEObjectManagerOf<TBenchObject> {
public:
    static inline int Size = 100;
    void SetStakList(const QString&, bool) {}
    void Load() {
        Clear();
        for (int i = 0; i < Size; ++i)
            Add()->ID = i + 1;
        SetLoaded();
    }
};

using TBenchStakkum = TStakkum<TBenchManager>;

void BM_VenueStoresNumbering(benchmark::State& state) {
    const int open = int(state.range(0));
    TBenchManager::Size = 1;
    TBenchStakkum store(QStringLiteral("TBenchStakkum"), TStakLock::Plain);
    for (int i = 0; i < open; ++i)
        store.CreateStak();
    std::vector<std::vector<int>> anchor(size_t(open), std::vector<int>(1, 1));
    std::mutex anchorLock;
    double ours = 0, theirs = 0;
    long rounds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        const int id = store.CreateStak();
        store.CloseStack(id);
        auto t1 = std::chrono::steady_clock::now();
        {
            std::lock_guard<std::mutex> g(anchorLock);
            anchor.push_back(std::vector<int>(1, 1));
            anchor.pop_back();
        }
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double, std::nano>(t1 - t0).count();
        theirs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        ++rounds;
    }
    state.counters["per_batch_ns"] = ours / double(rounds);
    state.counters["anchor_ns"] = theirs / double(rounds);
}
BENCHMARK(BM_VenueStoresNumbering)->Arg(100)->Arg(1000)->Arg(10000);

void BM_VenueStoresPopsFromEightThreads(benchmark::State& state) {
    TBenchManager::Size = 100;
    constexpr int kThreads = 8, kBatches = 1000;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        TBenchStakkum store(QStringLiteral("TBenchStakkum"), TStakLock::List);
        auto t0 = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                TBenchObject out;
                for (int b = 0; b < kBatches / kThreads; ++b) {
                    const int id = store.CreateStak();
                    while (store.PopStak(id, &out)) {
                    }
                    store.CloseStack(id);
                }
            });
        for (auto& t : threads)
            t.join();
        auto t1 = std::chrono::steady_clock::now();
        std::mutex lock;
        std::vector<std::vector<int>> batches;
        threads.clear();
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                for (int b = 0; b < kBatches / kThreads; ++b) {
                    size_t at;
                    {
                        std::lock_guard<std::mutex> g(lock);
                        batches.emplace_back(100, 1);
                        at = batches.size() - 1;
                    }
                    for (int i = 0; i < 100; ++i) {
                        std::lock_guard<std::mutex> g(lock);
                        batches[at].pop_back();
                    }
                }
            });
        for (auto& t : threads)
            t.join();
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
        theirs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    state.counters["ours_ms"] = ours / double(state.iterations());
    state.counters["anchor_ms"] = theirs / double(state.iterations());
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_VenueStoresPopsFromEightThreads)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
