#pragma once
// The process queue and the one processing thread. Every till message that
// the receiving handler does not answer at once is pushed with a priority;
// the thread pops them, card requests first, then priority requests, then
// the rest, first in first out within each list, and has each processed on
// the main thread, one at a time, through the platform's main-thread runner
// (the caller of runOnMain waits; the main thread runs no nested loop).
//
// Threads: Push from any thread (the main thread's link handlers and the
// threaded server's reader thread); Pop on the processing thread. Each list
// has its own lock and no operation holds two. The processor runs on the
// main thread, never concurrently with the link handlers or the timers.
//
// Ownership: a pushed message belongs to the queue, then from its pop to the
// thread, which frees it after processing whether processing returned or
// threw. Messages still queued when the thread ends are freed unprocessed.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <QString>
#include <QThread>

#include "dispatch/processstruct.h"

namespace dispatch {

class TProcessQueue {
public:
    enum class WaitResult { Signaled, Timeout };

    TProcessQueue() = default;
    ~TProcessQueue() = default;
    TProcessQueue(const TProcessQueue&) = delete;
    TProcessQueue& operator=(const TProcessQueue&) = delete;

    // Priority 1 to the priority list, 2 and above to the card list, any
    // other to the normal list; then sets the present event. Always 1: the
    // queue owns the message from now on.
    int Push(std::unique_ptr<Process_Struct> msg, int priority);
    // The first message of the card list, else the priority list, else the
    // normal list; null when all three are empty.
    std::unique_ptr<Process_Struct> Pop();
    void ResetPresent();
    WaitResult WaitPresent(int timeoutMs);
    // Wakes a waiter without a message (termination).
    void Wake();

    // Messages queued now (diagnostics).
    size_t Count() const;
    // The last queue log line.
    QString LogText() const;

private:
    struct List {
        mutable std::mutex mu;
        std::deque<std::unique_ptr<Process_Struct>> items;
    };
    void LogState(const QString& text);
    static std::unique_ptr<Process_Struct> TakeFirst(List& list);

    List NormalList, PriorityList, CardList;
    mutable std::mutex eventMu_;
    std::condition_variable eventCv_;
    bool present_ = false;
    bool woken_ = false;
    mutable std::mutex logMu_;
    QString logText_;
};

// Processes one message on the main thread; its result is ignored here.
using MessageProcessor = std::function<bool(Process_Struct&)>;

class TThreadProcessMsg : public QThread {
    Q_OBJECT
public:
    // The longest wait of an idle thread before it looks at the queue again
    // without a push having woken it.
    static constexpr int IdleWaitMs = 100;

    // The thread runs below the main thread once started, and again each
    // time it finds the queue empty (platform::LowerThreadPriority). An
    // idle thread wakes at once on a push, and looks again after idleWaitMs
    // without one.
    explicit TThreadProcessMsg(MessageProcessor processor, QObject* parent = nullptr, int idleWaitMs = IdleWaitMs);
    // Waits for the thread (Terminate first).
    ~TThreadProcessMsg() override;

    TProcessQueue& Queue() { return queue_; }
    // Asks the loop to end; it ends after the message it is processing.
    void Terminate();
    bool Terminated() const { return terminated_.load(); }
    // The last loop exception line.
    QString ErrorText() const;
    // Messages processed so far (diagnostics).
    uint64_t Processed() const { return processed_.load(); }

protected:
    void run() override;

private:
    void ProcessOnMainThread(Process_Struct& msg);
    void IdleWait();
    void LogError(const QString& text);

    MessageProcessor processor_;
    TProcessQueue queue_;
    std::atomic<bool> terminated_{false};
    std::atomic<uint64_t> processed_{0};
    const int idleWaitMs_;
    mutable std::mutex errorMu_;
    QString errorText_;
};

// The program's one processing thread (null before it is started and after
// it has ended). Main thread.
TThreadProcessMsg* ProcessingThread();
// Creates and starts the thread with the processor (the central processor
// when none is given); a second start keeps the running thread.
TThreadProcessMsg* StartProcessingThread(MessageProcessor processor = {});
// Ends the thread within the time limit and frees it with the messages
// still queued. A thread that does not end in time is named in the journal
// and left running rather than freed under it.
void TerminateProcessingThread(int limitMs = 5000);
// Pushes to the program's queue; false (the message freed) without a thread.
bool PushToProcessQueue(std::unique_ptr<Process_Struct> msg, int priority);

} // namespace dispatch
