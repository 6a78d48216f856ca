#pragma once
// TThdStringList: a string list behind one lock, so several threads add
// lines while one consumer takes them. LockList hands out the inner list
// with the lock held; every LockList is paired with UnlockList (use
// TThdStringList::Locked for a scope that always pairs them).
//
// TBASEStringListThread: a worker that takes texts in arrival order and
// hands each to ProcessXML (overridden by a subclass) on its own thread,
// one at a time. AddXML (any thread) wakes it at once; idle, it waits with
// a delay that grows by 1 ms per round up to one second, without spinning.
// Lifecycle: made suspended, started by Run(&owner) where owner is the
// caller's atomic pointer to it; SetTerminating asks it to stop at the next
// round (after the current ProcessXML). When its loop ends it sets the
// owner's pointer to null and frees itself: the owner never deletes it and
// reads it only through that pointer. Texts still waiting are dropped and
// counted in one log line; a ProcessXML that raises is logged and the loop
// goes on with the next text. The log is the application manager's when
// there is one, else the activity journal. Busy is true while ProcessXML
// runs.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <QList>
#include <QString>

namespace framework {

class TThdStringList {
public:
    struct Line {
        QString text;
        void* object = nullptr;
    };
    using Lines = QList<Line>;

    TThdStringList() = default;
    virtual ~TThdStringList() = default;
    TThdStringList(const TThdStringList&) = delete;
    TThdStringList& operator=(const TThdStringList&) = delete;

    void Add(const QString& text) { AddObject(text, nullptr); }
    void AddObject(const QString& text, void* object);
    virtual void Clear();
    int Count() const;
    // Removes and returns the oldest line's text; empty when there is none.
    QString TakeFirst(bool* taken = nullptr);

    Lines& LockList();
    void UnlockList();

    class Locked {
    public:
        explicit Locked(TThdStringList& l) : list_(l), lines_(l.LockList()) {}
        ~Locked() { list_.UnlockList(); }
        Lines& operator*() { return lines_; }
        Lines* operator->() { return &lines_; }
    private:
        TThdStringList& list_;
        Lines& lines_;
    };

private:
    friend class TBASEStringListThread;
    mutable std::mutex lock_;
    Lines lines_;
    std::atomic<std::condition_variable*> wake_{nullptr};  // the worker waiting on this list
};

class TBASEStringListThread {
public:
    TBASEStringListThread() = default;
    virtual ~TBASEStringListThread();
    TBASEStringListThread(const TBASEStringListThread&) = delete;
    TBASEStringListThread& operator=(const TBASEStringListThread&) = delete;

    void Run(std::atomic<TBASEStringListThread*>* reference);
    void AddXML(const QString& text);
    int Count() const { return List.Count(); }
    QString Next() { return List.TakeFirst(); }
    void SetTerminating();
    bool Busy() const { return busy_.load(); }
    int Delay() const { return delay_.load(); }

protected:
    virtual void ProcessXML(const QString& text) {}
    bool Terminated() const { return terminate_.load(); }

    TThdStringList List;

private:
    void Execute();
    std::condition_variable wake_;
    std::atomic<bool> terminate_{false};
    std::atomic<bool> busy_{false};
    std::atomic<int> delay_{0};
    std::atomic<TBASEStringListThread*>* reference_ = nullptr;
};

} // namespace framework
