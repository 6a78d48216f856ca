// Framework foundations beside their plain anchors, measured in the same
// run: the string library's replace, split and SQL join on 1 MB against
// QString's own replace, split and join; a log line with trace on and no
// viewer against a bare QString format of the same line; the queue worker's
// hand-over against a raw std::condition_variable queue. Each round times
// ours, then the anchor; counters give the medians and their ratio.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>
#include <benchmark/benchmark.h>
#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include "framework/app/logdirector.h"
#include "framework/common/common.h"
#include "framework/common/thdstringlist.h"
#include "platform/localipc.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class F>
double nanos(F&& f) {
    const auto t0 = Clock::now();
    f();
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count());
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

void report(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& anchor) {
    const double o = median(ours), a = median(anchor);
    state.counters["ours_us"] = o / 1000.0;
    state.counters["anchor_us"] = a / 1000.0;
    state.counters["ratio"] = a > 0 ? o / a : 0;
}

// 1 MB of text in lines of about 40 characters, with a quote now and then.
QString megabyteText(const QString& lineEnd) {
    QString s;
    s.reserve(1 << 20);
    int n = 0;
    while (s.size() < (1 << 20)) {
        s += QStringLiteral("line %1 of O'Neil's order, item a").arg(n++);
        s += lineEnd;
    }
    return s;
}

void BM_ReplaceMegabyte(benchmark::State& state) {
    const framework::TStringCollection str;
    const QString text = megabyteText(QStringLiteral("\n"));
    std::vector<double> ours, anchor;
    for (auto _ : state) {
        QString a, b;
        ours.push_back(nanos([&] { a = str.Replace(QStringLiteral("item"), QStringLiteral("article"), text); }));
        anchor.push_back(nanos([&] { b = QString(text).replace(QStringLiteral("item"), QStringLiteral("article")); }));
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
    report(state, ours, anchor);
}
BENCHMARK(BM_ReplaceMegabyte)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_SplitMegabyte(benchmark::State& state) {
    const framework::TCommonConvert convert;
    const QString text = megabyteText(framework::kLineMark);
    std::vector<double> ours, anchor;
    for (auto _ : state) {
        QStringList a, b;
        ours.push_back(nanos([&] { convert.DelimStringToStrings(text, framework::kLineMark, a); }));
        anchor.push_back(nanos([&] { b = text.split(framework::kLineMark, Qt::SkipEmptyParts); }));
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
    report(state, ours, anchor);
}
BENCHMARK(BM_SplitMegabyte)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_SQLStringMegabyte(benchmark::State& state) {
    const framework::TCommonConvert convert;
    QStringList lines = megabyteText(QStringLiteral("\n")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::vector<double> ours, anchor;
    for (auto _ : state) {
        QString a, b;
        ours.push_back(nanos([&] { a = convert.StringsToSQLString(lines); }));
        // The anchor: join with the line mark after each line, double the
        // quotes, wrap in quotes.
        anchor.push_back(nanos([&] {
            QString joined = lines.join(framework::kLineMark) + framework::kLineMark;
            b = QLatin1Char('\'') + joined.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
        }));
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
    report(state, ours, anchor);
}
BENCHMARK(BM_SQLStringMegabyte)->Unit(benchmark::kMillisecond)->Iterations(30);

// A log line as the database director writes one, trace on, no viewer
// listening, beside formatting the same record line by hand.
void BM_LogLineTraceNoViewer(benchmark::State& state) {
    QTemporaryDir empty;
    platform::setLocalEndpointFolder(empty.path());
    framework::TLogDirector log;
    log.Active = true;
    log.SetTrace();
    const QString sql = QStringLiteral("select ID, Description from tblStock where LogicalID = 1234");
    constexpr int kBatch = 1000;
    std::vector<double> ours, anchor;
    for (auto _ : state) {
        ours.push_back(nanos([&] {
                           for (int i = 0; i < kBatch; ++i) log.Write(QStringLiteral("DB"), sql);
                       }) / kBatch);
        anchor.push_back(nanos([&] {
                             for (int i = 0; i < kBatch; ++i) {
                                 const QDateTime now = QDateTime::currentDateTime();
                                 QString line = now.toString(QStringLiteral("dd/MM/yyyy|hh:mm:ss")) +
                                                QStringLiteral("|3|DB|") + sql;
                                 benchmark::DoNotOptimize(line);
                             }
                         }) / kBatch);
        framework::TraceFlush(10000);  // the sender's work stays out of both
    }
    state.counters["ours_ns"] = median(ours);
    state.counters["anchor_ns"] = median(anchor);
    state.counters["ratio"] = median(anchor) > 0 ? median(ours) / median(anchor) : 0;
    platform::setLocalEndpointFolder(QString());
}
BENCHMARK(BM_LogLineTraceNoViewer)->Unit(benchmark::kMillisecond)->Iterations(50);

// One text handed to the worker and the time until ProcessXML has it, one
// at a time (the worker idle in between), beside a raw queue with a
// condition variable doing the same.
class Echo : public framework::TBASEStringListThread {
public:
    std::atomic<int64_t> seenAt{0};
protected:
    void ProcessXML(const QString&) override { seenAt = Clock::now().time_since_epoch().count(); }
};

void BM_QueueHandOver(benchmark::State& state) {
    auto* worker = new Echo;
    std::atomic<framework::TBASEStringListThread*> owner{worker};
    worker->Run(&owner);

    std::mutex mu;
    std::condition_variable cv;
    std::deque<QString> raw;
    std::atomic<int64_t> rawSeen{0};
    bool stop = false;
    std::thread rawWorker([&] {
        std::unique_lock lk(mu);
        for (;;) {
            cv.wait(lk, [&] { return stop || !raw.empty(); });
            if (stop) return;
            raw.pop_front();
            rawSeen = Clock::now().time_since_epoch().count();
        }
    });

    const QString text = QStringLiteral("<Sale Till=\"1\"/>");
    std::vector<double> ours, anchor;
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            worker->seenAt = 0;
            int64_t t0 = Clock::now().time_since_epoch().count();
            worker->AddXML(text);
            while (worker->seenAt.load() == 0) std::this_thread::yield();
            ours.push_back(double(worker->seenAt.load() - t0));

            rawSeen = 0;
            t0 = Clock::now().time_since_epoch().count();
            {
                std::lock_guard lk(mu);
                raw.push_back(text);
            }
            cv.notify_one();
            while (rawSeen.load() == 0) std::this_thread::yield();
            anchor.push_back(double(rawSeen.load() - t0));
            std::this_thread::sleep_for(std::chrono::microseconds(200));  // both idle again
        }
    }
    state.counters["ours_p50_us"] = percentile(ours, 0.5) / 1000.0;
    state.counters["ours_p99_us"] = percentile(ours, 0.99) / 1000.0;
    state.counters["anchor_p50_us"] = percentile(anchor, 0.5) / 1000.0;
    state.counters["anchor_p99_us"] = percentile(anchor, 0.99) / 1000.0;
    {
        std::lock_guard lk(mu);
        stop = true;
    }
    cv.notify_one();
    rawWorker.join();
    worker->SetTerminating();
    while (owner.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
BENCHMARK(BM_QueueHandOver)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
