#pragma once
// Batch stores. The data-access API hands lists of business objects to
// outside callers one object at a time: a caller asks for a batch, gets its
// number, pops objects until the batch is empty and closes it. A batch is a
// stak (a numbered, loaded manager); a stakkum is the store of all open
// staks of one kind. Stak numbers are the lowest free integer from 1.
//
// One template serves every kind; its lock policy is one of three:
//   TStakLock::Store      the store lock is held for the whole of CreateStak,
//                         CreateStakSet, PopStak and CloseStack; the stores
//                         of this variant write log lines (category: the
//                         kind's name);
//   TStakLock::Numbering  the store lock is held only while a new stak gets
//                         its number and joins the store;
//   TStakLock::List       the list lock only; CreateStak loads through
//                         LoadStak, honours the reload mark and tries six
//                         times (the retrying stores);
//   TStakLock::Creation   the store lock is held while a new stak is made,
//                         numbered and listed; it loads once outside every
//                         lock, and a failure is reported with "CreateStak :
//                         Error occurred while loading." or "CreateStakSet :
//                         Error occurred while loading: " and the list (the
//                         locked-creation stores);
//   TStakLock::Plain      CreateStak lists a stak only once it loaded: a
//                         failed load reaches the caller and the number is
//                         free again; CreateStakSet reports a failed load
//                         ("CreateStakSet : Error occurred while loading: "
//                         and the list) and lists the stak anyway (the plain
//                         stores). The number is held for the stak from the
//                         start (a stak not yet listed is found by no one),
//                         so a concurrent request never takes it.
// In every variant a number is taken and the stak added in one hold of the
// list lock, so two callers never share a batch number. A load that fails
// (raises, or leaves the manager not loaded) is reported each time through
// the error handler; the batch number is still answered, with the batch
// open and empty.
//
// TMgr is the kind's manager (a TBASEObjectManager whose constructor clears
// its filter and points it at the kind's global reference); for
// CreateStakSet it provides SetStakList(list, byDatabaseID), which puts the
// list into its filter as the ID or the logical-ID list.
//
// Threads: any thread may call a store. A stak lives until its last user
// lets go: closing a stak while another thread pops from it is safe, and a
// pop that comes after the close answers false.

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>
#include <QString>

#include "framework/bo/bmanager.h"
#include "framework/common/exceptions.h"

namespace framework::bo {

enum class TStakLock { Store, Numbering, List, Creation, Plain };

class TBaseStak {
public:
    explicit TBaseStak(int id) : StakID(id) {}
    virtual ~TBaseStak() = default;
    const int StakID;
    std::mutex StakLock;
    bool Closed = false; // under StakLock
    // False while a plain store's stak loads: it holds its number but is
    // found by no look-up (under the store's list lock).
    bool Listed = true;
};

template <class TMgr>
class TStak : public TBaseStak {
public:
    using TBaseStak::TBaseStak;
    TMgr Manager;
};

// Messages and log lines of the stores (one kind name, one variant).
class TStakkumTexts {
public:
    TStakkumTexts(const QString& kind, TStakLock lock) : Kind(kind), Lock(lock) {}
    const QString Kind;
    const TStakLock Lock;
    void Log(const QString& text) const;
    void Show(const QString& text) const;
};

// Opens this thread's connection of the manager's director when it has
// none yet (a failure is left for the load to meet and report).
void OpenThreadConnection(TBASEObjectManager& manager);

class TBaseStakkum {
public:
    virtual ~TBaseStakkum() { ClearList(); }
    int CountStak() const {
        std::lock_guard<std::recursive_mutex> g(listLock_);
        return int(std::count_if(staks_.begin(), staks_.end(), [](const auto& s) { return s->Listed; }));
    }
    // Frees every stak (a stak still in use elsewhere goes when that use ends).
    void ClearList() {
        std::vector<std::shared_ptr<TBaseStak>> gone;
        {
            std::lock_guard<std::recursive_mutex> g(listLock_);
            gone.swap(staks_);
        }
        for (auto& s : gone)
            closeStak(*s);
    }
    // Set by the API's batch-request reload; nothing clears it.
    std::atomic<bool> ReloadMark{false};

protected:
    virtual void closeStak(TBaseStak& stak) = 0;
    mutable std::recursive_mutex listLock_;
    std::vector<std::shared_ptr<TBaseStak>> staks_;
    std::mutex loadLock_;
};

template <class TMgr>
class TStakkum : public TBaseStakkum {
public:
    using Stak = TStak<TMgr>;
    static constexpr int kLoadAttempts = 6;

    TStakkum(const QString& kindName, TStakLock lock) : texts_(kindName, lock) {}
    ~TStakkum() override { ClearList(); }

    const QString& KindName() const { return texts_.Kind; }
    TStakLock LockPolicy() const { return texts_.Lock; }
    // True when a set request that cannot be numbered and listed says its
    // list holds logical IDs ("... generating stak for logical ids:").
    bool GeneratingNamesLogicalIDs() const { return generatingLogical_; }
    // ... and whether its load failure names them too ("... loading stak
    // for logical ids:").
    bool LoadingNamesLogicalIDs() const { return loadingLogical_; }

    int GenerateUniqueStakID() const {
        std::lock_guard<std::recursive_mutex> g(listLock_);
        return lowestFree();
    }
    std::shared_ptr<Stak> StakByPos(int index) const {
        std::lock_guard<std::recursive_mutex> g(listLock_);
        return index >= 0 && size_t(index) < staks_.size() ? std::static_pointer_cast<Stak>(staks_[size_t(index)]) : nullptr;
    }
    std::shared_ptr<Stak> StakByID(int id) const {
        if (id < 1)
            return nullptr;
        std::lock_guard<std::recursive_mutex> g(listLock_);
        for (const auto& s : staks_)
            if (s->StakID == id && s->Listed)
                return std::static_pointer_cast<Stak>(s);
        return nullptr;
    }

    // Under the load lock: a dirty check is forced first when the reload
    // mark is set; then the stak's manager loads (holding the stak's lock).
    // Raises what the load raises. The thread's connection opens before the
    // lock: a thread's first load would otherwise hold every other thread's
    // load for as long as it takes to connect.
    //
    // A store that fills from a copy of the reference (FillFromReferenceCopy)
    // loads the reference under the load lock and, when its list changed
    // since the last copy, copies it once there; the stak is then filled
    // from that copy holding only its own lock, so the batches of several
    // threads fill at once instead of one after another. A copy is never
    // changed after it is made and lives while a stak fills from it.
    void LoadStak(Stak* stak) {
        if (!stak)
            return;
        if constexpr (std::is_base_of_v<TBASEObjectManager, TMgr>) {
            OpenThreadConnection(stak->Manager);
            if (fillFromCopy_) {
                loadFromReferenceCopy(*stak);
                return;
            }
        }
        std::lock_guard<std::mutex> load(loadLock_);
        std::lock_guard<std::mutex> own(stak->StakLock);
        if (ReloadMark.load()) {
            if (stak->Manager.DB)
                stak->Manager.DB->ResetDirtyCheck();
        }
        stak->Manager.Load();
    }

    int CreateStak() { return create(QString(), false, false); }
    int CreateStakSet(const QString& list, bool byDatabaseID = false) { return create(list, byDatabaseID, true); }

    // A stak filled by the store's own load (true when it holds the batch),
    // in the store's style; the Creation and Plain styles only. The list is
    // the set request's text (its messages), empty for a whole batch.
    // A locked-creation store may name its own failure text.
    using TStakLoad = std::function<bool(Stak&)>;
    int CreateStakWith(const TStakLoad& load, const QString& list = QString(), bool isSet = false,
                       const QString& failureText = QString()) {
        return texts_.Lock == TStakLock::Plain ? createPlain(load, list, isSet)
                                               : createLocked(load, list, isSet, failureText);
    }

    // A whole batch of the retrying style (TStakLock::List) whose manager
    // gets the request's own criteria before every attempt; its messages
    // name the operation ("<Kind>.<operation> ; Error occurred while
    // loading for ID:" …).
    int CreateStakRetried(const std::function<void(TMgr&)>& criteria, const QString& operation) {
        std::shared_ptr<Stak> stak;
        try {
            std::lock_guard<std::recursive_mutex> g(listLock_);
            stak = std::make_shared<Stak>(lowestFree());
            staks_.push_back(stak);
        } catch (...) {
            texts_.Show(texts_.Kind + QStringLiteral(".") + operation + QStringLiteral(" ; Error occurred while generating."));
            return 0;
        }
        bool loaded = false;
        for (int attempt = 1; attempt <= kLoadAttempts && !loaded; ++attempt) {
            try {
                {
                    std::lock_guard<std::mutex> own(stak->StakLock);
                    criteria(stak->Manager);
                }
                loaded = loadOnce(*stak, true);
            } catch (...) {
                loaded = false;
            }
            if (!loaded)
                texts_.Show(texts_.Kind + QStringLiteral(".") + operation + QStringLiteral(" ; Error occurred while loading for ID:") +
                            QString::number(stak->StakID) + QStringLiteral("  attempt:") + QString::number(attempt));
        }
        finish(*stak, loaded);
        return stak->StakID;
    }

    bool PopStak(int stakID, TBASEObject* target) {
        std::unique_lock<std::mutex> store = storeLock(true);
        const bool logs = texts_.Lock == TStakLock::Store;
        if (logs)
            texts_.Log(QStringLiteral("Pop Stak stack:") + QString::number(stakID));
        std::shared_ptr<Stak> stak = target ? stakForPop(stakID) : nullptr;
        if (!stak || !target) {
            if (logs)
                texts_.Log(QStringLiteral("PopStak: data or stack is nil for stak:") + QString::number(stakID));
            return false;
        }
        bool ok = false;
        {
            std::lock_guard<std::mutex> own(stak->StakLock);
            std::unique_ptr<TBASEObject> first = stak->Closed ? nullptr : stak->Manager.TakeLast();
            if (!first) {
                if (logs)
                    texts_.Log(QStringLiteral("PopStak: stack empty for stak:") + QString::number(stakID));
                return false;
            }
            try {
                target->Assign(first.get());
                ok = true;
            } catch (...) {
                texts_.Show(texts_.Kind + QStringLiteral(".PopStak : Error occurred popping stak:") + QString::number(stakID) +
                            QStringLiteral(" id:") + QString::number(target->ID));
            }
        }
        if (logs)
            texts_.Log(QStringLiteral("PopStak stak:") + QString::number(stakID) + QStringLiteral(" id:") +
                       QString::number(target->ID) + QStringLiteral(" success:") + (ok ? QStringLiteral("Y") : QStringLiteral("N")));
        return ok;
    }

    bool CloseStack(int stakID) {
        std::unique_lock<std::mutex> store = storeLock(true);
        const bool logs = texts_.Lock == TStakLock::Store;
        if (logs)
            texts_.Log(QStringLiteral("CloseStack ; closing stak:") + QString::number(stakID));
        std::shared_ptr<TBaseStak> gone;
        {
            std::lock_guard<std::recursive_mutex> g(listLock_);
            auto it = std::find_if(staks_.begin(), staks_.end(),
                                   [&](const auto& s) { return s->StakID == stakID && s->Listed; });
            if (it != staks_.end()) {
                gone = *it;
                staks_.erase(it);
            }
        }
        bool ok = false;
        if (gone) {
            try {
                closeStak(*gone);
                ok = true;
            } catch (...) {
                texts_.Show(texts_.Kind + QStringLiteral(".CloseStack stak:") + QString::number(stakID) +
                            QStringLiteral(" Error occurred."));
            }
        }
        if (logs)
            texts_.Log(QStringLiteral("CloseStack stak:") + QString::number(stakID) + QStringLiteral(" success:") +
                       (ok ? QStringLiteral("Y") : QStringLiteral("N")));
        return ok;
    }

protected:
    // Set by a store (retrying style) whose managers copy every object of
    // the reference they keep (LoadFromReferenceObject) by the object's
    // Assign: a copy of a copy is then the same batch.
    void FillFromReferenceCopy() { fillFromCopy_ = true; }
    // Set by a retrying store whose set request is keyed by logical ID: its
    // numbering failure then names "logical ids" (the load failure does not).
    void GeneratingForLogicalIDs() { generatingLogical_ = true; }
    // Set by a store whose set request's load failure names "logical ids"
    // as well.
    void LoadingForLogicalIDs() { loadingLogical_ = true; }

    void closeStak(TBaseStak& stak) override {
        std::lock_guard<std::mutex> own(stak.StakLock);
        stak.Closed = true;
        static_cast<Stak&>(stak).Manager.Clear();
    }

private:
    // The open stak of that number for a pop. A batch's pops come one after
    // another from one thread, so the stak this thread popped from last is
    // tried first, without the store's list lock: it is the batch while it
    // is not closed (a closed stak's number may belong to a new batch, which
    // the list then finds).
    std::shared_ptr<Stak> stakForPop(int stakID) {
        struct TLastPop {
            const TStakkum* store = nullptr;
            int id = 0;
            std::weak_ptr<Stak> stak;
        };
        static thread_local TLastPop last;
        if (last.store == this && last.id == stakID) {
            if (std::shared_ptr<Stak> s = last.stak.lock()) {
                std::lock_guard<std::mutex> own(s->StakLock);
                if (!s->Closed)
                    return s;
            }
        }
        std::shared_ptr<Stak> s = StakByID(stakID);
        last.store = this;
        last.id = stakID;
        last.stak = s;
        return s;
    }

    // One pass over the open staks (the lowest free number is at most one
    // above their count), so numbering grows linearly with the open staks.
    int lowestFree() const {
        std::vector<char> used(staks_.size() + 2, 0);
        for (const auto& s : staks_)
            if (s->StakID > 0 && size_t(s->StakID) < used.size())
                used[size_t(s->StakID)] = 1;
        int n = 1;
        while (used[size_t(n)])
            ++n;
        return n;
    }
    // The store lock of the whole-operation variant (the numbering variant
    // takes it only around the numbering).
    std::unique_lock<std::mutex> storeLock(bool wholeOperation) {
        if (texts_.Lock == TStakLock::Store && wholeOperation)
            return std::unique_lock<std::mutex>(storeLock_);
        return {};
    }

    // Loads once; true when the manager holds the batch.
    bool loadOnce(Stak& stak, bool honourMark) {
        if (honourMark) {
            LoadStak(&stak);
        } else {
            std::lock_guard<std::mutex> own(stak.StakLock);
            stak.Manager.Load();
        }
        return stak.Manager.IsLoaded();
    }

    void finish(Stak& stak, bool loaded) {
        std::lock_guard<std::mutex> own(stak.StakLock);
        if (!loaded)
            stak.Manager.Clear(); // a failed batch is open and empty, never partial
        // Pops take from the back: the first object comes out first.
        stak.Manager.Reverse();
    }

    TStakLoad managerLoad(const QString& list, bool byDatabaseID, bool isSet) {
        return [list, byDatabaseID, isSet](Stak& stak) {
            if (isSet)
                stak.Manager.SetStakList(list, byDatabaseID);
            stak.Manager.Load();
            return stak.Manager.IsLoaded();
        };
    }

    // The locked-creation style.
    int createLocked(const TStakLoad& load, const QString& list, bool isSet, const QString& failureText = QString()) {
        std::shared_ptr<Stak> stak;
        {
            std::lock_guard<std::mutex> creating(storeLock_);
            std::lock_guard<std::recursive_mutex> g(listLock_);
            stak = std::make_shared<Stak>(lowestFree());
            staks_.push_back(stak);
        }
        bool loaded = false;
        try {
            std::lock_guard<std::mutex> own(stak->StakLock);
            loaded = load(*stak);
        } catch (...) {
            loaded = false;
        }
        if (!loaded)
            texts_.Show(!failureText.isEmpty() ? failureText
                        : isSet               ? QStringLiteral("CreateStakSet : Error occurred while loading: ") + list
                                              : QStringLiteral("CreateStak : Error occurred while loading."));
        finish(*stak, loaded);
        return stak->StakID;
    }

    // The plain style: the number is held from the start, the stak listed
    // after its load (a whole batch only when it loaded).
    // A set request whose stak cannot join the list (the list cannot grow)
    // still loads, reports "CreateStakSet : Error adding stock items to
    // stack" and answers 0: the number it was given is not held, and may
    // already be another caller's batch, which this caller must not pop or
    // close.
    int createPlain(const TStakLoad& load, const QString& list, bool isSet) {
        std::shared_ptr<Stak> stak;
        bool reserved = false;
        {
            std::lock_guard<std::recursive_mutex> g(listLock_);
            stak = std::make_shared<Stak>(lowestFree());
            stak->Listed = false;
            try {
                staks_.push_back(stak);
                reserved = true;
            } catch (...) {
                if (!isSet)
                    throw;
            }
        }
        const auto unlist = [&] {
            if (!reserved)
                return;
            std::lock_guard<std::recursive_mutex> g(listLock_);
            staks_.erase(std::remove(staks_.begin(), staks_.end(), std::static_pointer_cast<TBaseStak>(stak)), staks_.end());
        };
        bool loaded = false;
        try {
            std::lock_guard<std::mutex> own(stak->StakLock);
            loaded = load(*stak);
        } catch (...) {
            if (!isSet) {
                unlist();
                throw;
            }
            loaded = false;
        }
        if (!loaded && !isSet) {
            unlist();
            throw framework::Exception(QStringLiteral("CreateStak : Error occurred while loading."));
        }
        if (!loaded)
            texts_.Show(QStringLiteral("CreateStakSet : Error occurred while loading: ") + list);
        finish(*stak, loaded);
        if (!reserved) {
            texts_.Show(QStringLiteral("CreateStakSet : Error adding stock items to stack"));
            return 0;
        }
        std::lock_guard<std::recursive_mutex> g(listLock_);
        stak->Listed = true;
        return stak->StakID;
    }

    int create(const QString& list, bool byDatabaseID, bool isSet) {
        if (texts_.Lock == TStakLock::Plain)
            return createPlain(managerLoad(list, byDatabaseID, isSet), list, isSet);
        if (texts_.Lock == TStakLock::Creation)
            return createLocked(managerLoad(list, byDatabaseID, isSet), list, isSet);
        const bool logs = texts_.Lock == TStakLock::Store;
        if (logs)
            texts_.Log(isSet ? QStringLiteral("CreateStakSet ; start for ids:") + list : QStringLiteral("CreateStak ; started"));
        std::unique_lock<std::mutex> store = storeLock(true);
        if (logs && !isSet)
            texts_.Log(QStringLiteral("CreateStak; entered"));
        std::shared_ptr<Stak> stak;
        try {
            std::unique_lock<std::mutex> numbering;
            if (texts_.Lock == TStakLock::Numbering)
                numbering = std::unique_lock<std::mutex>(storeLock_);
            std::lock_guard<std::recursive_mutex> g(listLock_);
            stak = std::make_shared<Stak>(lowestFree());
            if (isSet)
                stak->Manager.SetStakList(list, byDatabaseID);
            staks_.push_back(stak);
        } catch (...) {
            if (texts_.Lock == TStakLock::Numbering && isSet)
                texts_.Show(QStringLiteral("CreateStakSet : Error occurred while loading: ") + list);
            else if (texts_.Lock == TStakLock::Numbering)
                throw;
            else if (isSet)
                texts_.Show(texts_.Kind + (texts_.Lock == TStakLock::Store
                                               ? QStringLiteral(".CreateStakSet ; Error occurred while generating: ")
                                               : generatingLogical_
                                                     ? QStringLiteral(".CreateStakSet ; Error occurred while generating stak for logical ids:")
                                                     : QStringLiteral(".CreateStakSet ; Error occurred while generating stak for ids:")) +
                            list);
            else
                texts_.Show(texts_.Kind + QStringLiteral(".CreateStak ; Error occurred while generating."));
            if (!stak)
                return 0;
        }
        const int id = stak->StakID;
        const bool retried = texts_.Lock == TStakLock::List && !isSet;
        const int attempts = retried ? kLoadAttempts : 1;
        bool loaded = false;
        for (int attempt = 1; attempt <= attempts && !loaded; ++attempt) {
            bool raised = false;
            try {
                loaded = loadOnce(*stak, texts_.Lock == TStakLock::List);
            } catch (...) {
                if (texts_.Lock == TStakLock::Numbering && !isSet)
                    throw;
                raised = true;
            }
            if (loaded)
                break;
            if (texts_.Lock == TStakLock::Numbering && !isSet && !raised)
                break; // the category batch reports nothing of its own
            if (retried)
                texts_.Show(texts_.Kind + QStringLiteral(".CreateStak ; Error occurred while loading for ID:") +
                            QString::number(id) + QStringLiteral("  attempt:") + QString::number(attempt));
            else if (texts_.Lock == TStakLock::Numbering)
                texts_.Show(QStringLiteral("CreateStakSet : Error occurred while loading: ") + list);
            else if (isSet)
                texts_.Show(texts_.Kind + (texts_.Lock == TStakLock::Store
                                               ? QStringLiteral(".CreateStakSet ; Error occurred while loading: ")
                                               : loadingLogical_
                                                     ? QStringLiteral(".CreateStakSet ; Error occurred while loading stak for logical ids:")
                                                     : QStringLiteral(".CreateStakSet ; Error occurred while loading stak for ids:")) +
                            list);
            else
                texts_.Show(texts_.Kind + QStringLiteral(".CreateStak ; Error occurred while loading for ID:") + QString::number(id));
        }
        finish(*stak, loaded);
        if (logs) {
            const QString size = QString::number(stak->Manager.GetCount());
            texts_.Log(isSet ? QStringLiteral("CreateStakSet ; ended stak :") + QString::number(id) + QStringLiteral(" ids: ") +
                                   list + QStringLiteral(" size: ") + size
                             : QStringLiteral("CreateStak ended for stak :") + QString::number(id) + QStringLiteral(" size: ") +
                                   size);
        }
        return id;
    }

    void loadFromReferenceCopy(Stak& stak) {
        TMgr& m = stak.Manager;
        std::shared_ptr<const TMgr> copies;
        bool loaded = false;
        {
            std::lock_guard<std::mutex> load(loadLock_);
            std::lock_guard<std::mutex> own(stak.StakLock);
            if (ReloadMark.load()) {
                if (m.DB)
                    m.DB->ResetDirtyCheck();
            }
            if (m.State() != msNew || !m.LoadFromReferenceFlag || m.NamedReferenceFlag) {
                m.Load();
                return;
            }
            TBASEObjectManager* ref = m.LoadReference();
            auto g = ref->LockList();
            const quint64 changes = ref->Changes();
            if (!copy_ || copyChanges_ != changes) {
                auto fresh = std::make_shared<TMgr>();
                for (const auto& o : ref->GetList())
                    if (TBASEObject* c = fresh->AddObject())
                        c->Assign(o.get());
                copy_ = std::move(fresh);
                copyChanges_ = changes;
            }
            copies = copy_;
            loaded = ref->CopiesLoaded();
        }
        std::lock_guard<std::mutex> own(stak.StakLock);
        m.LoadFromCopies(*copies, loaded);
    }

    TStakkumTexts texts_;
    std::mutex storeLock_;
    bool fillFromCopy_ = false;
    bool generatingLogical_ = false;
    bool loadingLogical_ = false;
    // The last copy of the reference and the reference's count of changes
    // it was made at (under the load lock).
    std::shared_ptr<const TMgr> copy_;
    quint64 copyChanges_ = 0;
};

} // namespace framework::bo
