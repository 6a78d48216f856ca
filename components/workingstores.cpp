#include "components/workingstores.h"

#include <condition_variable>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <QThreadPool>

#include "platform/files.h"
#include "platform/localtables.h"
#include "platform/programfolder.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordpatch.h"
#include "tillstore/tillcommit.h"
#include "tillstore/updateflags.h"

namespace components {

using tillstore::ListStruct;

std::unique_ptr<ListStruct> WorkingCopy(const ListStruct& live, const ListStruct::EachCopied& eachCopied) {
    return std::make_unique<ListStruct>(live, eachCopied);
}

std::unique_ptr<ListStruct> WorkingTillCopy(const ListStruct& live) {
    auto copy = std::make_unique<ListStruct>(live);
    tillstore::ClearTillStoreUpdateFlags(*copy);
    return copy;
}

// What the worker and the dialog share: the worker fills the copy (or the
// error) and says it is done.
struct CopyAhead::Job {
    const ListStruct* live = nullptr;
    bool tills = false;
    ListStruct::EachCopied eachCopied;
    std::mutex mutex;
    std::condition_variable doneSignal;
    bool done = false;
    std::unique_ptr<ListStruct> copy;
    std::exception_ptr error;

    void run() {
        std::unique_ptr<ListStruct> made;
        std::exception_ptr failed;
        try {
            made = tills ? WorkingTillCopy(*live) : WorkingCopy(*live, eachCopied);
        } catch (...) {
            failed = std::current_exception();
        }
        std::lock_guard<std::mutex> hold(mutex);
        copy = std::move(made);
        error = failed;
        done = true;
        doneSignal.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> hold(mutex);
        doneSignal.wait(hold, [this] { return done; });
    }
};

namespace {
// The workers are kept for the life of the process: a copy is then cut
// from the same memory arena open after open, with no thread to start.
QThreadPool& copyWorkers() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}
} // namespace

CopyAhead::~CopyAhead() {
    if (job_) job_->wait();
}

void CopyAhead::start(const ListStruct& live, ListStruct::EachCopied eachCopied) {
    if (job_) job_->wait();
    job_ = std::make_shared<Job>();
    job_->live = &live;
    job_->tills = tills_;
    job_->eachCopied = std::move(eachCopied);
    copyWorkers().start([job = job_] { job->run(); });
}

std::unique_ptr<ListStruct> CopyAhead::take(const ListStruct& live) {
    std::shared_ptr<Job> job = std::move(job_);
    if (job) job->wait();
    if (!job || job->live != &live) return tills_ ? WorkingTillCopy(live) : WorkingCopy(live);
    if (job->error) std::rethrow_exception(job->error);
    return std::move(job->copy);
}

DialogCommit::DialogCommit(platform::LocalDatabase* db) : db_(db) {}
DialogCommit::~DialogCommit() = default;

void DialogCommit::writeTables(std::function<bool()> writes) { tables_.push_back(std::move(writes)); }

void DialogCommit::makeLive(std::unique_ptr<ListStruct>& live, std::unique_ptr<ListStruct>& copy) {
    stores_.push_back({&live, &copy, false});
}

void DialogCommit::makeTillsLive(std::unique_ptr<ListStruct>& live, std::unique_ptr<ListStruct>& copy) {
    stores_.push_back({&live, &copy, true});
}

void DialogCommit::replaceFile(const QString& path, const QByteArray& content) { files_.push_back({path, content}); }

void DialogCommit::writeSettings(const tillstore::SystemSettingsStruct& block) { settings_ = block; }

void DialogCommit::whileSwapping(std::function<void()> step) { swapping_.push_back(std::move(step)); }

namespace {

// The records of the copy that differ from the live store's, when the two
// hold the same slots with the same sizes, no changed slot of the copy is
// deleted and every changed record has a known place in the file: then the
// file changes only where those records lie. Nullopt when the file must be
// written whole.
struct ChangedRecord {
    uint32_t slot;
    qint64 at;
};
std::optional<std::vector<ChangedRecord>> changedInPlace(const ListStruct& live, const ListStruct& copy) {
    if (live.Capacity() != copy.Capacity() || live.BaseSize() != copy.BaseSize()) return std::nullopt;
    std::vector<ChangedRecord> changed;
    for (uint32_t n = 0; n < live.Capacity(); ++n) {
        uint8_t *a = nullptr, *b = nullptr;
        live.GetRecordPointer(n, a);
        copy.GetRecordPointer(n, b);
        if (!a && !b) continue;
        if (!a || !b) return std::nullopt;
        const uint32_t size = live.RecordSize(n);
        if (copy.RecordSize(n) != size) return std::nullopt;
        if (std::memcmp(a, b, size) == 0) continue;
        if (copy.KeyValue(b + copy.KeyOffset()) == 0) return std::nullopt;   // deleted: the whole write drops it
        // A record with a variable part is written as it lies only when its
        // count says what its size says.
        if (live.ElementSize() != 0 && size > live.BaseSize() &&
            std::memcmp(a + live.CountOffset(), b + live.CountOffset(), 2) != 0)
            return std::nullopt;
        const int32_t at = live.FileOffsetOf(n);
        if (at < 0) return std::nullopt;
        changed.push_back({n, at});
    }
    return changed;
}

} // namespace

bool DialogCommit::writeFile(const Store& s, std::vector<Written>& written) {
    ListStruct& live = **s.live;
    ListStruct& copy = **s.copy;
    // A live store that found its file unreadable never writes over it.
    if (live.HoldsUnreadFile()) {
        failure_ = QStringLiteral("%1 was not read at start-up and is not written").arg(live.FileName());
        return false;
    }
    if (live.IsMemoryOnly()) return true;   // SQL mode: such stores have no file of their own
    const QString path = live.FilePath();
    if (platform::files().exists(path) && writeChangedRecords(live, copy, path, written)) return true;
    if (!failure_.isEmpty()) return false;
    written.push_back({path, platform::files().exists(path) ? platform::readWholeFile(path) : std::nullopt, {}});
    if (platform::files().exists(path) && !written.back().before) {
        written.pop_back();
        failure_ = QStringLiteral("%1 could not be read before it was replaced").arg(path);
        return false;
    }
    // A scratch copy writes the file, so the working copy keeps its deleted
    // slots (and their table deletions) should a later step fail.
    ListStruct scratch(copy);
    scratch.SetMemoryOnly(false);
    if (!scratch.SaveFile()) {
        failure_ = QStringLiteral("%1 could not be written").arg(path);
        return false;
    }
    return true;
}

bool DialogCommit::writeChangedRecords(const ListStruct& live, const ListStruct& copy, const QString& path,
                                       std::vector<Written>& written) {
    const std::optional<std::vector<ChangedRecord>> changed = changedInPlace(live, copy);
    if (!changed) return false;
    if (changed->empty()) return true;   // the file holds the copy already
    // The file must hold the live records where the changed ones go: their
    // old bytes are read there (and kept to put back), and a place that holds
    // anything else means the file is written whole.
    platform::FileHandle fh(platform::files().open(path, O_RDONLY, platform::ShareMode::DenyNone));
    if (!fh.valid()) return false;
    std::vector<tillstore::FilePatch> patches, undo;
    patches.reserve(changed->size());
    undo.reserve(changed->size());
    for (const ChangedRecord& c : *changed) {
        uint8_t *was = nullptr, *now = nullptr;
        live.GetRecordPointer(c.slot, was);
        copy.GetRecordPointer(c.slot, now);
        const uint32_t size = live.RecordSize(c.slot);
        QByteArray old(qsizetype(size), Qt::Uninitialized);
        if (!platform::readExactAt(fh.get(), old.data(), size, c.at) || std::memcmp(old.constData(), was, size) != 0)
            return false;
        undo.push_back({c.at, old});
        patches.push_back({c.at, QByteArray(reinterpret_cast<const char*>(now), qsizetype(size))});
    }
    fh.reset();
    // Every changed record in one journalled write: one sync for the lot.
    if (!tillstore::PatchRecordFile(path, patches)) {
        failure_ = QStringLiteral("%1 could not be written").arg(path);
        return false;
    }
    written.push_back({path, std::nullopt, std::move(undo)});
    return true;
}

void DialogCommit::putBack(std::vector<Written>& written) {
    for (auto it = written.rbegin(); it != written.rend(); ++it) {
        if (!it->undo.empty()) tillstore::PatchRecordFile(it->path, it->undo);
        else if (it->before) platform::replaceFileAtomic(it->path, *it->before);
        else platform::files().remove(it->path);
    }
    written.clear();
}

bool DialogCommit::Run() {
    failure_.clear();
    std::vector<Written> written;
    std::optional<tillstore::SystemSettingsStruct> settingsBefore;
    std::unique_ptr<platform::LocalTransaction> transaction;
    try {
        if (db_ && !tables_.empty()) transaction = std::make_unique<platform::LocalTransaction>(*db_);
        for (const auto& w : tables_)
            if (!w()) {
                failure_ = QStringLiteral("a local table could not be written");
                throw std::runtime_error("table write");
            }
        for (const Store& s : stores_)
            if (s.tills && *s.live && *s.copy) tillstore::MergeTillStoreState(**s.copy, **s.live);
        for (const Store& s : stores_)
            if (!*s.live || !*s.copy || !writeFile(s, written)) {
                if (failure_.isEmpty()) failure_ = QStringLiteral("a record store is missing");
                throw std::runtime_error("record file");
            }
        for (const auto& [path, content] : files_) {
            written.push_back(
                {path, platform::files().exists(path) ? platform::readWholeFile(path) : std::nullopt, {}});
            if (platform::files().exists(path) && !written.back().before) {
                written.pop_back();
                failure_ = QStringLiteral("%1 could not be read before it was replaced").arg(path);
                throw std::runtime_error("file");
            }
            if (!platform::replaceFileAtomic(path, content)) {
                failure_ = QStringLiteral("%1 could not be written").arg(path);
                throw std::runtime_error("file");
            }
        }
        if (settings_) {
            settingsBefore = tillstore::SystemSettings();
            if (!tillstore::SaveSystemSettings(*settings_)) {
                failure_ = QStringLiteral("the settings file could not be written");
                settingsBefore.reset();
                throw std::runtime_error("settings file");
            }
        }
        if (transaction) transaction->commit();
    } catch (const std::exception& e) {
        if (failure_.isEmpty()) failure_ = QString::fromStdString(e.what());
        transaction.reset();   // rolls back
        putBack(written);
        if (settingsBefore) tillstore::SaveSystemSettings(*settingsBefore);
        return false;
    }

    std::unique_lock<std::recursive_mutex> hold;
    if (lock_) hold = std::unique_lock<std::recursive_mutex>(*lock_);
    for (const auto& step : swapping_) step();
    for (const Store& s : stores_) {
        ListStruct* before = s.live->get();
        tillstore::SwapRecordStores(*s.live, *s.copy);
        if (s.tills) tillstore::RetargetTillStoreSave(before, s.live->get());
        if ((*s.live)->IsKeyed()) FreeDeletedSlots(**s.live);
    }
    if (settings_) tillstore::SystemSettings() = *settings_;
    return true;
}

void FreeDeletedSlots(ListStruct& store) {
    if (!store.IsKeyed()) return;
    for (uint32_t n = 1; n < store.Capacity(); ++n) {
        uint8_t* p = nullptr;
        if (!store.GetRecordPointer(n, p) || !p) continue;
        if (store.KeyValue(p + store.KeyOffset()) != 0) continue;
        const uint16_t key = uint16_t(n);
        uint8_t bytes[4] = {uint8_t(key), uint8_t(key >> 8), 0, 0};
        store.DeleteRecord(bytes);
    }
}

namespace {
void runBound(platform::LocalQuery& q, const QStringList& lines, const QVariantMap& values) {
    q.Close();
    q.clear();
    for (const QString& l : lines) q.add(l);
    for (auto it = values.cbegin(); it != values.cend(); ++it) q.bind(it.key(), it.value());
    q.Prepare();
}
struct Finish {
    platform::LocalQuery& q;
    ~Finish() {
        q.Close();
        q.UnPrepare();
    }
};
} // namespace

int ExecBound(platform::LocalQuery& q, const QStringList& lines, const QVariantMap& values) {
    Finish finish{q};
    runBound(q, lines, values);
    q.ExecSQL();
    return q.RowsAffected();
}

void ForEachBoundRow(platform::LocalQuery& q, const QStringList& lines, const QVariantMap& values,
                     const std::function<void(platform::LocalQuery&)>& row) {
    Finish finish{q};
    runBound(q, lines, values);
    q.Open();
    for (; !q.eof(); q.Next()) row(q);
}

} // namespace components
