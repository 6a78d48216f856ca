#pragma once
// How a setup dialog edits till data: on working copies, committed whole or
// not at all.
//
// Opening, a dialog takes memory-only deep copies of the record stores it
// edits (WorkingCopy) and a copy of the till store with nothing pending
// (WorkingTillCopy), which it may leave until the first edit that flags a
// till (a dialog with no till copy at OK leaves the till store as it is);
// every edit, and every till flag an edit calls for, goes to the copies.
// Cancel just drops them.
//
// OK builds a DialogCommit: the local-table writes, the copies to make
// live, a new settings block, and the cache drops to make while the stores
// change hands. Run() then, in this order:
//   1. runs every table write inside one local transaction (not yet
//      committed);
//   2. carries the run-time state the live tills gained meanwhile into the
//      till copy (MergeTillStoreState);
//   3. writes each copy's record file: nothing when the copy holds what the
//      live store holds; only the changed records, in place, in one
//      journalled write (one sync), when the copy has the live store's slots
//      and sizes and the file holds the live records where they go;
//      otherwise the file whole, atomically, from a scratch copy (the working
//      copy itself keeps its deleted slots until the end); then the other
//      files it was given (replaceFile);
//   4. writes the settings file;
//   5. commits the transaction;
//   6. under the given lock: the cache drops, then every copy swapped with
//      its live store (SwapRecordStores), the new settings block put in
//      force, and the deleted slots freed from the now live stores.
// Any failure in 1 to 5 rolls the transaction back, puts every file already
// written back byte for byte as it was, changes nothing live, and answers
// false with the one error text; the dialog then stays open with its
// edits. After a true answer each copy variable holds the former live
// store, which the dialog frees.
//
// Main thread only. The lock is the one the update threads take to read the
// live stores and their caches.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "tillstore/liststruct.h"
#include "tillstore/recordpatch.h"
#include "tillstore/systemsettings.h"

namespace platform {
class LocalDatabase;
class LocalQuery;
}

namespace components {

// The text every failed save shows.
inline constexpr const char* SaveFailedText = "Error has occurred in saving a system file, check disk space";

// A memory-only deep copy of the store; each record copied is handed to
// `eachCopied`, when given, as the copy is made (see ListStruct).
std::unique_ptr<tillstore::ListStruct> WorkingCopy(const tillstore::ListStruct& live,
                                                   const tillstore::ListStruct::EachCopied& eachCopied = {});
// The same for the till store, every pending-update flag of the copy cleared.
std::unique_ptr<tillstore::ListStruct> WorkingTillCopy(const tillstore::ListStruct& live);

// A working copy made on a worker thread while the dialog builds its form,
// for a store big enough that copying it is a good part of an open. Start
// it where the dialog would copy, as early as it can, and take it where the
// dialog first needs it: nothing between the two may change the live store
// (its writers all run on the main thread, which is busy making the dialog
// meanwhile and handles no events; a dialog that changes that store itself
// before its take may not start one). A take of a store other than the one
// started, or a second take, copies there and then, as WorkingCopy does.
// `eachCopied`, when given, is the dialog's first walk of the copy (a
// list's rows gathered, its load's marks cleared), made on the worker
// record by record as the copy is made. It may touch only the copy's
// records and what its caller set aside for it until the take. A copy made
// at the take is made without it: the caller walks that one itself. Not
// for till copies.
// Main thread only; the copy is waited for before the object goes.
class CopyAhead {
public:
    // `tills`: the copies are WorkingTillCopy's.
    explicit CopyAhead(bool tills = false) : tills_(tills) {}
    CopyAhead(const CopyAhead&) = delete;
    CopyAhead& operator=(const CopyAhead&) = delete;
    ~CopyAhead();

    void start(const tillstore::ListStruct& live, tillstore::ListStruct::EachCopied eachCopied = {});
    // The copy of `live` (waited for, or made now); a copy that failed
    // throws here what it threw.
    std::unique_ptr<tillstore::ListStruct> take(const tillstore::ListStruct& live);

private:
    struct Job;
    bool tills_;
    std::shared_ptr<Job> job_;
};

class DialogCommit {
public:
    // Null database: the commit has no table writes.
    explicit DialogCommit(platform::LocalDatabase* db);
    ~DialogCommit();

    // A group of table writes; false (or a thrown error) fails the commit.
    void writeTables(std::function<bool()> writes);
    // The copy becomes the store in `live` (a till store is merged first).
    void makeLive(std::unique_ptr<tillstore::ListStruct>& live, std::unique_ptr<tillstore::ListStruct>& copy);
    void makeTillsLive(std::unique_ptr<tillstore::ListStruct>& live, std::unique_ptr<tillstore::ListStruct>& copy);
    // The file (a full path) is replaced whole by the content, atomically,
    // with the store files; put back as it was when the commit fails.
    void replaceFile(const QString& path, const QByteArray& content);
    // The process-wide settings block becomes this one; its file is written.
    void writeSettings(const tillstore::SystemSettingsStruct& block);
    // Runs under the lock, before the swap.
    void whileSwapping(std::function<void()> step);
    void setLock(std::recursive_mutex* lock) { lock_ = lock; }

    bool Run();
    // Empty after a successful run; otherwise what failed (for the journal).
    const QString& failure() const { return failure_; }

private:
    struct Store {
        std::unique_ptr<tillstore::ListStruct>* live;
        std::unique_ptr<tillstore::ListStruct>* copy;
        bool tills;
    };
    struct Written {
        QString path;
        std::optional<QByteArray> before;        // none: there was no file (or it was patched)
        std::vector<tillstore::FilePatch> undo;  // a patched file: the bytes it held
    };
    bool writeFile(const Store& s, std::vector<Written>& written);
    // The changed records only, in place, when the file allows it (false:
    // the file is to be written whole, unless failure_ says it failed).
    bool writeChangedRecords(const tillstore::ListStruct& live, const tillstore::ListStruct& copy,
                             const QString& path, std::vector<Written>& written);
    void putBack(std::vector<Written>& written);

    platform::LocalDatabase* db_;
    std::vector<std::function<bool()>> tables_;
    std::vector<Store> stores_;
    std::vector<std::pair<QString, QByteArray>> files_;
    std::optional<tillstore::SystemSettingsStruct> settings_;
    std::vector<std::function<void()>> swapping_;
    std::recursive_mutex* lock_ = nullptr;
    QString failure_;
};

// Frees the records of a keyed store whose number is 0 (the deleted slots a
// dialog's copy keeps until OK).
void FreeDeletedSlots(tillstore::ListStruct& store);

// The dialogs' one way to run SQL: the text as lines, every value bound by
// name (":name" in the text), never spliced into it. Throws
// platform::LocalTableError. The query is left closed and unprepared.
int ExecBound(platform::LocalQuery& q, const QStringList& lines, const QVariantMap& values = {});
// Runs a select the same way and hands each row to `row`.
void ForEachBoundRow(platform::LocalQuery& q, const QStringList& lines, const QVariantMap& values,
                     const std::function<void(platform::LocalQuery&)>& row);

} // namespace components
