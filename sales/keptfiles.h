#pragma once
// Files the sale path touches on every sale (the tills' buffers, the day's
// sales file, the audit journals), kept open between sales so a sale costs
// no open, lock or close of them.
//
// A kept handle is lent to one caller at a time; while it is lent a second
// taker is refused, as a second exclusive open would be. Its lock either
// stays held from the open until the handle is closed (Lock::Held: files no
// other opener asks for) or is taken again for each loan and given up when
// the loan ends (Lock::PerLoan: files other writers open for their own
// exclusive use between sales), so other openers see the file locked exactly
// when they did while it was opened for each sale.
//
// A handle is given up (closed and forgotten) when its caller says a
// transfer on it failed, when the file has lost its name (removed, or
// replaced by a rename: the next loan opens the name afresh), when the file layer in
// force changes, and, oldest first, past the limit of handles kept. Each loan
// costs one fstat (the size, and whether the file still has a name).
//
// Thread-safe; a loan is used on the taker's thread.

#include <cstdint>
#include <functional>
#include <mutex>
#include <QHash>
#include <QString>

namespace platform {
class FileLayer;
}

namespace sales {

// Handles a keeper of files holds open at most by default: a quarter of the
// process's descriptor limit, between 16 and 1024.
size_t DefaultKeptHandles();

class KeptFiles {
public:
    enum class Lock { Held, PerLoan };
    // limit: handles kept at most; 0 takes a quarter of the process's
    // descriptor limit, between 16 and 1024.
    explicit KeptFiles(Lock lock, size_t limit = 0);
    ~KeptFiles();
    KeptFiles(const KeptFiles&) = delete;
    KeptFiles& operator=(const KeptFiles&) = delete;

    // Lends the handle of `path`, opened by `open` (a file-layer open with
    // the file's share mode, or -1) when none is kept; size (when given)
    // gets the file's size. -1 when it cannot be opened, is lent, or its
    // lock is held by another opener.
    int take(const QString& path, const std::function<int()>& open, qint64* size = nullptr);
    // Ends the loan; ok false closes the handle and forgets it.
    void give(const QString& path, bool ok);
    // Whether a handle of path is kept (lent or not).
    bool holds(const QString& path);
    // Closes the handle of path now (it is not lent); e.g. before a rename.
    void drop(const QString& path);
    void dropAll();

private:
    struct Kept {
        int fd = -1;
        bool lent = false;
        uint64_t used = 0;
    };
    void closeLocked(const QString& path);
    void trimLocked();

    Lock lock_;
    size_t limit_;
    std::mutex mu_;
    platform::FileLayer* layer_ = nullptr;
    QHash<QString, Kept> kept_;
    uint64_t clock_ = 0;
};

} // namespace sales
