// A burst of 1,000 mixed till messages from 50 tills, taken in by the
// receiving handler on the main thread and processed by the processing
// thread through the main-thread hand-over. The main thread must never be
// blocked for more than one message's work: the longest gap between two
// turns of its event loop is set against the longest single processing.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include "dispatch/incoming.h"
#include "dispatch/processor.h"
#include "dispatch/processqueue.h"
#include "platform/activity.h"
#include "tests/support/tempfolder.h"
#include "tillstore/activetills.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilltexts.h"
#include "tillstore/tillrecords.h"

namespace {

struct CountingQueue : tillstore::TillMessageQueue {
    bool QueueTillMessage(int, int, int, uint16_t, int, const uint8_t*, const tillstore::SRMStruct*, int,
                          int) override {
        ++count;
        return true;
    }
    std::atomic<int> count{0};
};

QByteArray messageFor(int i) {
    const char type = "SFEZTF"[i % 6];
    switch (type) {
    case 'S': return QByteArray("S\x01\x00\x02\x00\x00", 6);
    case 'F': return QByteArray("F\x99\xFC" "ABC", 6);
    case 'E': return QByteArray("E\x03", 2);
    case 'T': return QByteArray("T\x64\x02\x00\x00\x00\x00\x00\x01\x00\x00", 11);
    default: return QByteArray("Z", 1);
    }
}

void BM_BurstOfMixedMessages(benchmark::State& state) {
    testsupport::TempProgramFolder folder;
    tillstore::SystemSettings().SetDefaults();
    tillstore::SystemSettings().setSalesIntake(1);
    tillstore::RecordStores::install(tillstore::RecordStores::Create());
    tillstore::TActiveTills seen(tillstore::TActiveTills::SeenList), online(tillstore::TActiveTills::OnlineList);
    online.setSeenTills(&seen);
    tillstore::InstallActiveTills(&online, &seen);
    CountingQueue queue;
    tillstore::InstallTillMessageQueue(&queue);
    platform::setActivitySink([](const QString&, const platform::ActivityFlags&) {});

    std::atomic<int64_t> longestWorkNs{0};
    std::atomic<int> processed{0};
    dispatch::StartProcessingThread([&](dispatch::Process_Struct& m) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool r = dispatch::ProcessTillMessage(m);
        const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
        int64_t prev = longestWorkNs.load();
        while (ns > prev && !longestWorkNs.compare_exchange_weak(prev, ns)) {
        }
        ++processed;
        return r;
    });

    constexpr int Messages = 1000, Tills = 50;
    int64_t longestStallNs = 0;
    for (auto _ : state) {
        processed = 0;
        for (int i = 0; i < Messages; ++i) {
            const QByteArray b = messageFor(i);
            dispatch::TillMessageReceived(0, uint32_t(1 + i % Tills), reinterpret_cast<const uint8_t*>(b.constData()),
                                          int(b.size()), 0, QString());
        }
        // The main loop turns while the thread works; each turn's gap is a stall.
        QElapsedTimer turn;
        turn.start();
        while (processed.load() < Messages) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            longestStallNs = std::max<int64_t>(longestStallNs, turn.nsecsElapsed());
            turn.restart();
        }
    }
    state.counters["longest_main_thread_stall_us"] = double(longestStallNs) / 1000.0;
    state.counters["longest_single_message_us"] = double(longestWorkNs.load()) / 1000.0;
    state.counters["messages_answered"] = double(queue.count.load());
    state.SetItemsProcessed(state.iterations() * Messages);

    dispatch::TerminateProcessingThread();
    tillstore::InstallTillMessageQueue(nullptr);
    tillstore::InstallActiveTills(nullptr, nullptr);
    tillstore::RecordStores::install(nullptr);
    platform::setActivitySink(nullptr);
}
BENCHMARK(BM_BurstOfMixedMessages)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
