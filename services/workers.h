#pragma once
// The program's worker threads. Every worker the program starts registers
// here with a way to ask it to stop and a way to wait for it. At shutdown the
// main window's destruction asks them all to stop first, then waits for each
// within one shared time limit, before any store they use is freed; a worker
// that does not end in time is named in the journal and reported to the
// caller (it is never freed under the thread).
//
// Register and unregister from any thread; StopAllWorkers from the main
// thread. A worker's stop callable must return at once; its join callable
// waits at most the time it is given and answers whether the thread ended.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <QString>
#include <QStringList>

class QThread;

namespace services {

struct WorkerEntry {
    QString name;
    std::function<void()> requestStop;
    std::function<bool(std::chrono::milliseconds)> join;
};

// Answers an id for Unregister.
int RegisterWorker(WorkerEntry entry);
// A QThread: stop = requestInterruption + quit, join = wait.
int RegisterWorker(const QString& name, QThread* thread);
// A worker that ended by itself and was freed by its owner.
void UnregisterWorker(int id);

// Starts `body` on a new thread named `name`, registered as a worker while
// it runs. The thread unregisters and frees itself when `body` returns; a
// join at shutdown after that answers at once. `requestStop` (may be empty)
// must return at once. False when no thread could be made.
bool StartRegisteredWorker(const QString& name, std::function<void()> body,
                           std::function<void()> requestStop = {});
int RegisteredWorkerCount();

// A worker that makes the calls handed to it one at a time, in the order
// they were handed, on one thread of its own, so a connection a call opens
// there serves the calls after it. Hand never waits, from any thread. The
// thread starts with the first call handed (again after a stop) and is
// registered as `name` while it runs. Told to stop (StopAllWorkers), it
// makes the calls already handed, then ends; once shutdown has begun
// (platform::beginShutdown) no call starts it again. An exception of a
// handed call is named in the journal with the worker's name.
class SerialWorker {
public:
    explicit SerialWorker(QString name);
    // Tells the thread to stop; it keeps what it needs until it ends.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // False, and the call is not made, when no thread could be made or
    // shutdown has begun with the thread ended.
    bool Hand(std::function<void()> call);
    // Hands the call and waits until it has been made; its exception is
    // rethrown here. On the worker's own thread the call is made at once.
    // A worker's road, never the main thread's. False when not handed.
    bool HandAndWait(const std::function<void()>& call);
    bool OnWorkerThread() const;
    // Calls handed and not yet made, the one under way among them.
    size_t Waiting() const;

private:
    struct Run;
    const QString name_;
    mutable std::mutex mu_;
    std::shared_ptr<Run> run_;
};

// Asks every worker to stop, then joins them within `limit` in all. The
// registry is empty afterwards. Answers the names of the workers that did
// not end in time.
QStringList StopAllWorkers(std::chrono::milliseconds limit);

} // namespace services
