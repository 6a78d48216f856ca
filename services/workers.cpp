#include "services/workers.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <QThread>

#include "platform/activity.h"

namespace services {

namespace {
std::mutex mu;
std::map<int, WorkerEntry> workers;
int nextId = 1;
} // namespace

int RegisterWorker(WorkerEntry entry) {
    std::lock_guard lk(mu);
    const int id = nextId++;
    workers.emplace(id, std::move(entry));
    return id;
}

int RegisterWorker(const QString& name, QThread* thread) {
    return RegisterWorker(WorkerEntry{
        name,
        [thread] {
            thread->requestInterruption();
            thread->quit();
        },
        [thread](std::chrono::milliseconds limit) { return thread->wait(QDeadlineTimer(limit.count())); },
    });
}

void UnregisterWorker(int id) {
    std::lock_guard lk(mu);
    workers.erase(id);
}

bool StartRegisteredWorker(const QString& name, std::function<void()> body, std::function<void()> requestStop) {
    // 0: not yet registered, -1: body ended, else the registry id.
    auto workerId = std::make_shared<std::atomic<int>>(0);
    QThread* thread = QThread::create([body = std::move(body), workerId] {
        body();
        const int id = workerId->exchange(-1);
        if (id > 0) UnregisterWorker(id);
    });
    if (!thread) return false;
    thread->setObjectName(name);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    const int id = RegisterWorker(WorkerEntry{
        name,
        [stop = std::move(requestStop)] {
            if (stop) stop();
        },
        [thread, workerId](std::chrono::milliseconds limit) {
            if (workerId->load() < 0) return true;
            return thread->wait(QDeadlineTimer(limit.count()));
        }});
    int expected = 0;
    if (!workerId->compare_exchange_strong(expected, id)) UnregisterWorker(id);
    thread->start();
    return true;
}

int RegisteredWorkerCount() {
    std::lock_guard lk(mu);
    return int(workers.size());
}

QStringList StopAllWorkers(std::chrono::milliseconds limit) {
    std::map<int, WorkerEntry> stopping;
    {
        std::lock_guard lk(mu);
        stopping.swap(workers);
    }
    for (auto& [id, w] : stopping)
        if (w.requestStop) w.requestStop();

    const auto deadline = std::chrono::steady_clock::now() + limit;
    QStringList late;
    for (auto& [id, w] : stopping) {
        if (!w.join) continue;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0) left = std::chrono::milliseconds(0);
        if (!w.join(left)) late << w.name;
    }
    for (const QString& name : late) {
        platform::postActivity(name + QStringLiteral(" did not stop in time"), platform::JournalOnly);
    }
    return late;
}

} // namespace services
