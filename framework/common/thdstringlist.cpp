/*
 * Passes texts from adding threads to one detached worker through a mutex-guarded list. Adding
 * appends under the lock, then signals the worker's condition variable, which the list reaches
 * through a pointer set by Run. The worker takes one text per round and processes it with the lock
 * released.
 */
#include "framework/common/thdstringlist.h"

#include <chrono>
#include <exception>

#include "framework/common/exceptions.h"
#include "framework/common/worklog.h"

namespace framework {

void TThdStringList::AddObject(const QString& text, void* object) {
    {
        std::lock_guard lk(lock_);
        lines_.append(Line{text, object});
    }
    // Null until Run is called; lines added before that wait in the list for the first round.
    if (std::condition_variable* w = wake_.load()) w->notify_one();
}

void TThdStringList::Clear() {
    std::lock_guard lk(lock_);
    lines_.clear();
}

int TThdStringList::Count() const {
    std::lock_guard lk(lock_);
    return int(lines_.size());
}

QString TThdStringList::TakeFirst(bool* taken) {
    std::lock_guard lk(lock_);
    // Tells a stored empty text from an empty list, since both return an empty string.
    if (taken) *taken = !lines_.isEmpty();
    if (lines_.isEmpty()) return QString();
    return lines_.takeFirst().text;
}

TThdStringList::Lines& TThdStringList::LockList() {
    // The mutex is not recursive, so the holding thread must not call Count, AddObject or
    // TakeFirst before UnlockList.
    lock_.lock();
    return lines_;
}

void TThdStringList::UnlockList() { lock_.unlock(); }

TBASEStringListThread::~TBASEStringListThread() = default;

void TBASEStringListThread::Run(std::atomic<TBASEStringListThread*>* reference) {
    reference_ = reference;
    List.wake_ = &wake_;
    // Execute ends in delete this, so the object must come from new.
    std::thread([this] { Execute(); }).detach();
}

void TBASEStringListThread::AddXML(const QString& text) {
    List.Add(text);
    delay_ = 0;
}

void TBASEStringListThread::SetTerminating() {
    {
        // Without the lock the flag could change between the worker's test and its sleep, losing
        // the notify until the wait times out.
        std::lock_guard lk(List.lock_);
        terminate_ = true;
    }
    wake_.notify_all();
}

void TBASEStringListThread::Execute() {
    delay_ = 0;
    while (!terminate_.load()) {
        const QString text = Next();
        if (!text.isEmpty()) {
            busy_ = true;
            try {
                ProcessXML(text);
            } catch (const Exception& e) {
                WorkLog(QStringLiteral("TBASEStringListThread"),
                        QStringLiteral("ProcessXML failed: ") + e.Message());
            } catch (const std::exception& e) {
                WorkLog(QStringLiteral("TBASEStringListThread"),
                        QStringLiteral("ProcessXML failed: ") + QString::fromLocal8Bit(e.what()));
            } catch (...) {
                WorkLog(QStringLiteral("TBASEStringListThread"), QStringLiteral("ProcessXML failed"));
            }
            busy_ = false;
            delay_ = 0;
        }
        if (delay_ < 1000) ++delay_;
        std::unique_lock lk(List.lock_);
        if (!List.lines_.isEmpty() || terminate_) continue;
        wake_.wait_for(lk, std::chrono::milliseconds(delay_.load()),
                       [this] { return !List.lines_.isEmpty() || terminate_.load(); });
    }
    const int left = List.Count();
    if (left > 0)
        WorkLog(QStringLiteral("TBASEStringListThread"),
                QStringLiteral("Stopped with %1 texts not processed").arg(left));
    List.wake_ = nullptr;
    // Copied to a local because the member is gone after delete this.
    std::atomic<TBASEStringListThread*>* reference = reference_;
    delete this;
    if (reference) reference->store(nullptr);
}

} // namespace framework
