// Card approval round trips with the stand-in approval program answering at
// once: 20 tills ask at the same moment, each request through a worker of
// its own, and each round trip is timed from the request to its reply. The
// anchor, in the same run: 20 copies of the stand-in started at once and
// waited for, with nothing of ours around them. The server's own part is
// the difference of the two at the 99th percentile.
// Goal: the server's own part at most 20 ms at p99.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "cards/cardrequest.h"
#include "cards/cardworkers.h"
#include "dispatch/localport.h"
#include "platform/activity.h"
#include "tests/support/tempfolder.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilltexts.h"

extern char** environ;

// Its own namespace: the benches compile in batches.
namespace cards_bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Tills = 20;

class NoQueue : public tillstore::TillMessageQueue {
public:
    bool QueueTillMessage(int, int, int, uint16_t, int, const uint8_t*, const tillstore::SRMStruct*, int, int) override {
        return true;
    }
};

struct Site {
    testsupport::TempProgramFolder folder;
    NoQueue queue;
    QString pb, program, answer;
    Site() {
        tillstore::SystemSettings().SetDefaults();
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        tillstore::InstallTillMessageQueue(&queue);
        dispatch::InstallLocalPortTextSender();
        pb = folder.path() + QStringLiteral("pb/");
        QDir().mkpath(pb);
        program = pb + QStringLiteral("approval");
        QFile::copy(QStringLiteral(CARDS_STANDIN_DIR "/approval"), program);
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        answer = folder.path() + QStringLiteral("answer.txt");
        QFile f(answer);
        if (f.open(QIODevice::WriteOnly)) f.write("1003,0\r\n3,4111111111111111\r\n4,1226\r\n6,123456\r\n7,17\r\n");
        qputenv("STANDIN_ANSWER", answer.toLocal8Bit());
        qunsetenv("STANDIN_CAPTURE");
        qunsetenv("STANDIN_SLEEP_MS");
        qunsetenv("STANDIN_MODE");
    }
    ~Site() {
        tillstore::InstallTillMessageQueue(nullptr);
        tillstore::RecordStores::install(nullptr);
        platform::takeUnsunkActivity();
    }
};

cards::RequestBlock tableRequest(uint16_t ref) {
    using namespace cards;
    RequestBlock b;
    b.setU16(0, msg::TableNumber);
    b.setU16(table::CardRef, ref);
    b.setU16(table::Clerk, 5);
    b.setU16(table::Table, 12);
    b.setI32(table::Total, 5000);
    b.setI32(table::Tendered, 5000);
    b.setI32(table::Tax, 500);
    b.setText(table::CardNumber, CardNumberWidth, "4111111111111111");
    b.setText(table::Expiry, ExpiryWidth, "1226");
    return b;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void BM_CardApproval_20TillsAtOnce(benchmark::State& state) {
    Site site;
    cards::CardWorkers workers;
    std::mutex mu;
    std::vector<double> trips;  // ms
    std::vector<Clock::time_point> started(Tills + 1);
    std::atomic<int> answered{0};
    for (auto _ : state) {
        answered = 0;
        for (uint16_t till = 1; till <= Tills; ++till) {
            cards::Thread_Struct r;
            r.ReplyCallback = [&, till](int, int, int, uint16_t, int, const uint8_t*, const tillstore::SRMStruct*, int,
                                        uint32_t, int) {
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started[till]).count();
                std::lock_guard lock(mu);
                trips.push_back(ms);
                ++answered;
                return true;
            };
            r.Endpoint.TillID = till;
            r.Endpoint.Port = 0;
            r.TillNumber = till;
            r.CardRefNumber = till;
            r.ApprovalSoftwareType = 0;
            r.ApprovalProgramFile = site.program;
            r.ItemText = "bar";
            r.Block = tableRequest(till);
            started[till] = Clock::now();
            workers.Start(r);
        }
        // The workers hand their log lines to the main thread: keep it turning.
        while (answered < Tills || workers.Running() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    platform::takeUnsunkActivity();

    // The anchor: the same program started 20 times at once, nothing else.
    std::vector<double> raw;
    for (int round = 0; round < int(state.iterations()); ++round) {
        std::vector<std::pair<pid_t, Clock::time_point>> children;
        for (int i = 0; i < Tills; ++i) {
            const QByteArray in = ("-i" + site.answer).toLocal8Bit();
            const QByteArray out = ("-o" + site.pb + QStringLiteral("raw%1.out").arg(i)).toLocal8Bit();
            const QByteArray exe = site.program.toLocal8Bit();
            char* argv[] = {const_cast<char*>(exe.constData()), const_cast<char*>(in.constData()),
                            const_cast<char*>(out.constData()), nullptr};
            pid_t pid = 0;
            const auto at = Clock::now();
            if (posix_spawn(&pid, exe.constData(), nullptr, nullptr, argv, environ) == 0) children.push_back({pid, at});
        }
        for (auto& [pid, at] : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            raw.push_back(std::chrono::duration<double, std::milli>(Clock::now() - at).count());
        }
    }
    const double p99 = percentile(trips, 0.99), rawP99 = percentile(raw, 0.99);
    state.counters["trip_p50_ms"] = percentile(trips, 0.5);
    state.counters["trip_p99_ms"] = p99;
    state.counters["raw_p99_ms"] = rawP99;
    state.counters["own_p99_ms"] = p99 - rawP99;
}
BENCHMARK(BM_CardApproval_20TillsAtOnce)->Unit(benchmark::kMillisecond)->Iterations(25)->UseRealTime();

} // namespace

} // namespace cards_bench
