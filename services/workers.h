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
#include <functional>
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

// Asks every worker to stop, then joins them within `limit` in all. The
// registry is empty afterwards. Answers the names of the workers that did
// not end in time.
QStringList StopAllWorkers(std::chrono::milliseconds limit);

} // namespace services
