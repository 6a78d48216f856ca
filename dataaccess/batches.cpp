/*
 * Serves rows in numbered batches: a request opens a stack in a TStakkum store, and its number is
 * then used to pop rows one by one into raw records and to close the batch. TRowBatch loads the
 * rows and applies the identifier list; TRowBatchKind puts that behind the TBatchKind interface,
 * with a fill function that converts a row to its record form. One table, built on first use, maps
 * kind names to these objects.
 */
#include "dataaccess/batches.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <QRegularExpression>

#include "dataaccess/ioconverter.h"
#include "dataaccess/module.h"
#include "framework/app/appmgr.h"
#include "framework/bo/stakkum.h"

namespace dataaccess {

using namespace objects::rows;
using namespace io;
using framework::bo::TBASEObject;
using framework::bo::TStakkum;
using framework::bo::TStakLock;

// An empty list and bare commas such as ",," match too; SetStakList skips the empty parts.
bool IdentifierListValid(const QString& list) {
    static const QRegularExpression digits(QStringLiteral("^[0-9,]*$"));
    return digits.match(list).hasMatch();
}

// The reason goes to the log alone; the result and the error handler get the text without it.
void RequestFailed(const QString& requestName, const QString& reason) {
    const QString text = QStringLiteral("Error occurred in ") + requestName;
    TDataAccessModuleInterface& m = globalinterface();
    m.Log(text + QStringLiteral(" : ") + reason);
    m.SetResult(text, rSaveFailed);
    if (framework::AppMgr && framework::AppMgr->ErrorHandler)
        framework::AppMgr->ErrorHandler->Show(text, 5);
}

// A null list means no restriction and is never refused. After true the failure is already
// reported, so the caller has only to return.
bool ListRefused(const QString& requestName, const QString* list) {
    if (!list || IdentifierListValid(*list))
        return false;
    RequestFailed(requestName, *list);
    return true;
}

namespace {

// The manager of one batch: the kind's rows as one load made them, in row
// order, restricted to the identifier list.
// Which column a list names and whether the kind applies it.
struct TByLogicalID {
    static constexpr const char* Column = "LogicalID";
    static constexpr bool Apply = true;
};

template <class T, class Key>
class TRowBatch {
public:
    // Rows are read whole each time: there is no table-state check to force.
    struct TNoCheck {
        void ResetDirtyCheck() {}
    };
    std::unique_ptr<TNoCheck> DB;

    // "3,,7" gives 3 and 7. A list without numbers leaves restricted_ false, so Load keeps every
    // row.
    void SetStakList(const QString& list, bool byDatabaseID) {
        list_.clear();
        for (const QString& s : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
            list_.push_back(s.toLongLong());
        byID_ = byDatabaseID;
        restricted_ = !list_.empty();
    }
    void Load() {
        // Cleared first, so a load that throws leaves IsLoaded false.
        loaded_ = false;
        rows_.clear();
        for (auto& r : LoadRows<T>()) {
            const qint64 key = byID_ ? r->ID : r->Get(QLatin1String(Key::Column)).toLongLong();
            if (Key::Apply && restricted_ && std::find(list_.begin(), list_.end(), key) == list_.end())
                continue;
            rows_.push_back(std::move(r));
        }
        loaded_ = true;
    }
    bool IsLoaded() const { return loaded_; }
    // Takes from the back and passes ownership to the caller: rows loaded as 1, 2, 3 come out 3
    // first, or 1 first after Reverse.
    std::unique_ptr<TBASEObject> TakeLast() {
        if (rows_.empty())
            return nullptr;
        std::unique_ptr<TBASEObject> last(rows_.back().release());
        rows_.pop_back();
        return last;
    }
    void Reverse() { std::reverse(rows_.begin(), rows_.end()); }
    // Leaves loaded_ as it was: an emptied batch can still count as loaded.
    void Clear() { rows_.clear(); }
    int GetCount() const { return int(rows_.size()); }

private:
    std::vector<std::unique_ptr<T>> rows_;
    std::vector<qint64> list_;
    bool byID_ = false, restricted_ = false, loaded_ = false;
};

template <class T, class Key = TByLogicalID>
class TRowBatchKind : public TBatchKind {
public:
    using Fill = std::function<void(void* record, const T& object)>;
    TRowBatchKind(const QString& storeName, TStakLock lock, Fill fill)
        : store_(storeName, lock), fill_(std::move(fill)) {}

    // Answers 0 for a refused list, before the store is touched.
    int32_t Request(const QString& requestName, const QString* list, bool byDatabaseID) override {
        if (ListRefused(requestName, list))
            return 0;
        return list ? store_.CreateStakSet(*list, byDatabaseID) : store_.CreateStak();
    }
    bool Get(int32_t batch, void* record) override {
        T object;
        const bool ok = store_.PopStak(batch, &object);
        // Filled even when the pop failed, so the caller must go by the return value and not by
        // the record. With a null record the pop still takes place.
        if (record)
            fill_(record, object);
        return ok;
    }
    bool Close(int32_t batch) override { return store_.CloseStack(batch); }
    // Only sets the mark; no rows are loaded here.
    void Reload() override { store_.ReloadMark = true; }
    void ClearAll() override { store_.ClearList(); }

private:
    TStakkum<TRowBatch<T, Key>> store_;
    Fill fill_;
};

std::map<QString, std::unique_ptr<TBatchKind>>& kinds() {
    static std::map<QString, std::unique_ptr<TBatchKind>> k = [] {
        std::map<QString, std::unique_ptr<TBatchKind>> m;
        // Captured by value below, since the fill functions outlive this local.
        const TIOConverter c;
        m[QStringLiteral("Clerk")] = std::make_unique<TRowBatchKind<TClerkRecord>>(
            QStringLiteral("TClerkStakkum"), TStakLock::List,
            [c](void* r, const TClerkRecord& o) { c.IOClerkFromClerk(TIOView(r, TIOClerk::Size), o); });
        m[QStringLiteral("CashMedia")] = std::make_unique<TRowBatchKind<TCashMedia>>(
            QStringLiteral("TCashMediaStakkum"), TStakLock::Numbering,
            [c](void* r, const TCashMedia& o) { c.IOCashMediaFromCashMedia(TIOView(r, TIOCashMedia::Size), o); });
        m[QStringLiteral("Suite")] = MakeSuiteBatchKind();
        m[QStringLiteral("SuitePantry")] = MakeSuitePantryBatchKind();
        // Clerk types, tills, online tills, locations, media and the rest:
        // the objects folders' stores.
        AddStoreBatchKinds(m);
        return m;
    }();
    return k;
}

} // namespace

// The name must match a key exactly, case included; an unknown one throws. The table is not
// changed once built, so the reference stays good.
TBatchKind& BatchKind(const char* kind) {
    auto& k = kinds();
    auto it = k.find(QLatin1String(kind));
    if (it == k.end())
        throw std::logic_error("no batch kind of that name");
    return *it->second;
}

// Builds the table first if no batch was ever asked for.
void CloseAllBatches() {
    for (auto& [name, kind] : kinds())
        kind->ClearAll();
}

} // namespace dataaccess
