#include "dispatch/processqueue.h"
#include "dispatch/processor.h"

#include <chrono>

#include "platform/clock.h"
#include "platform/mainthread.h"
#include "platform/threadpriority.h"
#include "tillstore/sharedhelpers.h"

namespace dispatch {

namespace {

TThreadProcessMsg* processingThread = nullptr;
} // namespace

// ---- TProcessQueue

int TProcessQueue::Push(std::unique_ptr<Process_Struct> msg, int priority) {
    const uint32_t till = msg ? msg->TillID : 0;
    const unsigned type = msg ? msg->type() : 0;
    try {
        List& list = priority == 1 ? PriorityList : priority >= 2 ? CardList : NormalList;
        std::lock_guard<std::mutex> lock(list.mu);
        list.items.push_back(std::move(msg));
    } catch (...) {
        try {
            LogState(QStringLiteral("Hit exception in Push Msg in queue, Till ID:%1 Type:%2").arg(till).arg(type));
        } catch (...) {
            LogState(QStringLiteral("Exception within Push Msg in exception, Till ID:%1 Type:%2").arg(till).arg(type));
        }
    }
    {
        std::lock_guard<std::mutex> lock(eventMu_);
        present_ = true;
    }
    eventCv_.notify_all();
    return 1;
}

std::unique_ptr<Process_Struct> TProcessQueue::TakeFirst(List& list) {
    std::lock_guard<std::mutex> lock(list.mu);
    if (list.items.empty()) return nullptr;
    std::unique_ptr<Process_Struct> m = std::move(list.items.front());
    list.items.pop_front();
    return m;
}

std::unique_ptr<Process_Struct> TProcessQueue::Pop() {
    try {
        if (auto m = TakeFirst(CardList)) {
            LogState(QStringLiteral("Popping cc priority msg"));
            return m;
        }
        if (auto m = TakeFirst(PriorityList)) {
            LogState(QStringLiteral("Popping priority msg"));
            return m;
        }
        return TakeFirst(NormalList);
    } catch (...) {
        LogState(QStringLiteral("Hit exception in Pop Msg in queue"));
        return nullptr;
    }
}

void TProcessQueue::ResetPresent() {
    std::lock_guard<std::mutex> lock(eventMu_);
    present_ = false;
}

TProcessQueue::WaitResult TProcessQueue::WaitPresent(int timeoutMs) {
    std::unique_lock<std::mutex> lock(eventMu_);
    const bool got = eventCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return present_ || woken_; });
    woken_ = false;
    return got ? WaitResult::Signaled : WaitResult::Timeout;
}

void TProcessQueue::Wake() {
    {
        std::lock_guard<std::mutex> lock(eventMu_);
        woken_ = true;
    }
    eventCv_.notify_all();
}

size_t TProcessQueue::Count() const {
    size_t n = 0;
    for (const List* l : {&NormalList, &PriorityList, &CardList}) {
        std::lock_guard<std::mutex> lock(l->mu);
        n += l->items.size();
    }
    return n;
}

QString TProcessQueue::LogText() const {
    std::lock_guard<std::mutex> lock(logMu_);
    return logText_;
}

void TProcessQueue::LogState(const QString& text) {
    {
        std::lock_guard<std::mutex> lock(logMu_);
        logText_ = text;
    }
    platform::postJournalOnly(text);
}

// ---- TThreadProcessMsg

TThreadProcessMsg::TThreadProcessMsg(MessageProcessor processor, QObject* parent, int idleWaitMs)
    : QThread(parent), processor_(std::move(processor)), idleWaitMs_(idleWaitMs) {
    setObjectName(QStringLiteral("TThreadProcessMsg"));
}

TThreadProcessMsg::~TThreadProcessMsg() {
    Terminate();
    wait();
}

void TThreadProcessMsg::Terminate() {
    terminated_.store(true);
    queue_.Wake();
}

QString TThreadProcessMsg::ErrorText() const {
    std::lock_guard<std::mutex> lock(errorMu_);
    return errorText_;
}

void TThreadProcessMsg::LogError(const QString& text) {
    {
        std::lock_guard<std::mutex> lock(errorMu_);
        errorText_ = text;
    }
    platform::postJournalOnly(text);
}

void TThreadProcessMsg::ProcessOnMainThread(Process_Struct& msg) {
    if (processor_) processor_(msg);
}

// Waits for a push, or for termination, at most the idle wait; the caller
// then looks at the queue again. Present is set under the event's lock
// after the message is listed, and reset before the pop that found nothing,
// so a push made at any point of the look ends this wait at once.
void TThreadProcessMsg::IdleWait() {
    platform::LowerThreadPriority();
    if (Terminated()) return;
    queue_.WaitPresent(idleWaitMs_);
}

void TThreadProcessMsg::run() {
    platform::LowerThreadPriority();
    while (!Terminated()) {
        try {
            queue_.ResetPresent();
            std::unique_ptr<Process_Struct> current = queue_.Pop();
            if (current) {
                try {
                    Process_Struct* m = current.get();
                    platform::runOnMain([this, m] { ProcessOnMainThread(*m); });
                } catch (...) {
                    current.reset();
                    processed_.fetch_add(1);
                    throw;
                }
                current.reset();
                processed_.fetch_add(1);
                continue;
            }
            IdleWait();
        } catch (...) {
            LogError(QString::number(platform::tickCount()) + QStringLiteral(" Exception in ProcessMsg Loop thread"));
        }
    }
}

// ---- the program's thread

TThreadProcessMsg* ProcessingThread() { return processingThread; }

TThreadProcessMsg* StartProcessingThread(MessageProcessor processor) {
    if (processingThread) return processingThread;
    if (!processor) processor = [](Process_Struct& m) { return ProcessTillMessage(m); };
    processingThread = new TThreadProcessMsg(std::move(processor));
    processingThread->start();
    return processingThread;
}

void TerminateProcessingThread(int limitMs) {
    TThreadProcessMsg* t = processingThread;
    if (!t) return;
    processingThread = nullptr;
    t->Terminate();
    if (t->wait(QDeadlineTimer(limitMs))) {
        delete t;
        return;
    }
    platform::postJournalOnly(QStringLiteral("The message processing thread did not end in time"));
}

bool PushToProcessQueue(std::unique_ptr<Process_Struct> msg, int priority) {
    TThreadProcessMsg* t = processingThread;
    if (!t) return false;
    t->Queue().Push(std::move(msg), priority);
    return true;
}

} // namespace dispatch
