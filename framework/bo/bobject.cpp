/*
 * Counts live framework objects and carries one business object through its life: load, copy, save
 * and removal. Load picks a source by the object's flags and ends either in the DB companion or in
 * Assign from a cached object, which also rebuilds the child subjects. The setters keep
 * ObjectState, the companion's State and the subjects in step, and Save later acts on what they
 * recorded. Save also tells the caches that their copy is old. Only the counters and the debug set
 * are shared between threads here.
 */
#include "framework/bo/bobject.h"

#include <atomic>
#include <mutex>
#include <set>
#include <vector>
#include <QCoreApplication>

#include "framework/bo/bmanager.h"
#include "framework/bo/directorcodeswap.h"
#include "framework/bo/bobjectdb.h"
#include "framework/bo/filters.h"

namespace framework::bo {

namespace {
// The live-object count. Threads that make and drop objects at once would
// all write one shared counter, so each thread counts on a slot of its own
// (a cache line apart from the others) and the count is the sum of the
// slots and of what ended threads left. An object may end on another
// thread than the one that made it: the sum is still right. A thread's slot
// is folded into the ended total and handed to a later thread when the
// thread ends; anything the thread still makes or drops after that (its
// last destructors) goes on the same slot, which stays counted.
struct alignas(64) TLiveSlot {
    // A slot can go below zero: if one thread makes 3 objects and another drops 2 of them, the
    // slots hold 3 and -2 and the sum is 1.
    std::atomic<int32_t> count{0};
};
// The lock guards both lists and the ended total, while a slot's own count changes without it.
// Slots are never freed, so a thread's pointer to one stays valid.
struct TLiveCounts {
    std::mutex lock;
    std::vector<TLiveSlot*> every; // every slot, in use or free
    std::vector<TLiveSlot*> free;
    int64_t ended = 0;
};
TLiveCounts& liveCounts() {
    static TLiveCounts* counts = new TLiveCounts; // outlives every thread's last destructors
    return *counts;
}
thread_local TLiveSlot* liveSlot = nullptr;
struct TLiveSlotHolder {
    TLiveSlotHolder() {
        TLiveCounts& c = liveCounts();
        std::lock_guard<std::mutex> g(c.lock);
        if (c.free.empty()) {
            c.every.push_back(new TLiveSlot);
            liveSlot = c.every.back();
        } else {
            liveSlot = c.free.back();
            c.free.pop_back();
        }
    }
    ~TLiveSlotHolder() {
        TLiveCounts& c = liveCounts();
        std::lock_guard<std::mutex> g(c.lock);
        // Moving the count under the lock keeps the sum whole: with 10 ended and 5 on the slot, a
        // reader finds 15 before and after.
        c.ended += liveSlot->count.exchange(0);
        c.free.push_back(liveSlot);
    }
};
std::atomic<int32_t>& liveCount() {
    // The pointer is tested first, so the holder is built at a thread's first use only, and a
    // destructor that runs after the holder's end still finds its slot.
    if (!liveSlot) {
        thread_local TLiveSlotHolder holder;
        (void)holder;
    }
    return liveSlot->count;
}
int32_t liveObjectTotal() {
    TLiveCounts& c = liveCounts();
    std::lock_guard<std::mutex> g(c.lock);
    int64_t total = c.ended;
    for (const TLiveSlot* s : c.every)
        total += s->count.load(std::memory_order_relaxed);
    return int32_t(total);
}
std::atomic<int> debugState{-1}; // -1: not read yet
std::mutex createdMu;
// Set once and never cleared, so objects listed earlier are still erased after debugging is
// switched off.
std::atomic<bool> everListed{false};
std::set<const TABSTRACTObject*>& created() {
    static std::set<const TABSTRACTObject*> s;
    return s;
}

} // namespace

// The answer is worked out at the first call and kept until SetIsDebug replaces it. The program's
// own name is args[0], so a first argument needs a list longer than one.
bool IsDebug() {
    int s = debugState.load();
    if (s < 0) {
        const QStringList args = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
        s = args.size() > 1 && args[1].compare(QLatin1String("DEBUG"), Qt::CaseInsensitive) == 0 ? 1 : 0;
        debugState.store(s);
    }
    return s == 1;
}

void SetIsDebug(bool on) { debugState.store(on ? 1 : 0); }

int32_t ObjectCount_TABSTRACTObject() { return liveObjectTotal(); }

int CreatedObjectCount() {
    std::lock_guard<std::mutex> g(createdMu);
    return int(created().size());
}

TABSTRACTObject::TABSTRACTObject() {
    liveCount().fetch_add(1, std::memory_order_relaxed);
    if (IsDebug()) {
        std::lock_guard<std::mutex> g(createdMu);
        created().insert(this);
        everListed.store(true);
    }
}

TABSTRACTObject::~TABSTRACTObject() {
    liveCount().fetch_sub(1, std::memory_order_relaxed);
    // Until the debug set held an object, no destructor needs its lock.
    if (!everListed.load())
        return;
    std::lock_guard<std::mutex> g(createdMu);
    // Erasing a pointer that was never listed does nothing, so objects made with debugging off
    // need no test.
    created().erase(this);
}

// Copies the display settings only; the owner and the remembered selection stay this companion's
// own.
void TBASEObjectGUI::Assign(const TBASEObjectGUI* other) {
    if (!other)
        return;
    Visibility = other->Visibility;
    ShowRemovedAsInactive = other->ShowRemovedAsInactive;
    ListViewMode = other->ListViewMode;
    DisplayMode = other->DisplayMode;
}

TBASEObject::TBASEObject() = default;

TBASEObject::~TBASEObject() = default;

void TBASEObject::Create(bool createSubjects) {
    SubjectState = sbUncreated;
    if (createSubjects)
        CreateSubjects();
}

void TBASEObject::Assign(const TBASEObject* source) {
    // The reference lookups pass their result straight in, so a miss arrives as null and leaves
    // the object as it was.
    if (!source || source == this)
        return;
    ID = source->ID;
    ObjectState = source->ObjectState;
    InsertExists = source->InsertExists;
    LoadFromReferenceFlag = source->LoadFromReferenceFlag;
    DynReferenceFlag = source->DynReferenceFlag;
    NamedReferenceFlag = source->NamedReferenceFlag;
    if (DB && source->DB) {
        DB->Assign(source->DB.get());
        DB->Owner = this;
    }
    if (GUI && source->GUI) {
        GUI->Assign(source->GUI.get());
        GUI->Owner = this;
    }
    const TSubjectState from = source->SubjectState;
    const bool sourceHas = from == sbCreated || from == sbActivated;
    // A source without children empties this object's own: they are destroyed and made anew, with
    // nothing copied into them.
    if ((from == sbNone || from == sbUncreated) && subjectsExist()) {
        DestroySubjects();
        CreateSubjects();
    } else if (sourceHas && (SubjectState == sbUncreated || subjectsExist())) {
        // Children are copied only into an object that already takes part in subjects. A target in
        // sbNone reaches neither branch and gets none.
        DestroySubjects();
        CreateSubjects();
        AssignSubjects(source);
    }
}

void TBASEObject::AssignNew(const TBASEObject* source) {
    Assign(source);
    SetNew();
    if (DB)
        DB->SetNew();
    if (GUI)
        GUI->SetActive();
    // Cleared after Assign, which copied the source's ID; with ID 0 the next Save inserts a row
    // instead of updating the source's.
    ID = 0;
}

// The create flag matters only in sbNone and refresh only once subjects exist. LoadFromDB passes
// false for both, so sbNone stays without children and activated ones are not read again.
void TBASEObject::ActivateSubjects(bool create, bool refresh) {
    switch (SubjectState) {
    case sbNone:
        if (create) {
            CreateSubjects();
            LoadSubjects();
        }
        break;
    case sbUncreated:
        CreateSubjects();
        LoadSubjects();
        break;
    case sbCreated:
        if (refresh) {
            DestroySubjects();
            CreateSubjects();
        }
        LoadSubjects();
        break;
    case sbActivated:
        if (refresh) {
            DestroySubjects();
            CreateSubjects();
            LoadSubjects();
        }
        break;
    case sbActivatedLock:
        break;
    }
}

void TBASEObject::Load() {
    // The mark overrides the reference flags and works once: it is cleared before the read.
    if (ReloadMark) {
        ReloadMark = false;
        // A copy out of a cache counts as loaded: the mark must reach the row.
        if (DB && DB->IsLoaded())
            DB->SetNew();
        LoadFromDB();
    } else if (NamedReferenceFlag) {
        LoadFromRuvodReference();
    } else if (LoadFromReferenceFlag) {
        LoadFromReference();
    } else if (DynReferenceFlag) {
        LoadFromDynReference();
    } else {
        LoadFromDB();
    }
}

void TBASEObject::LoadFromDB() {
    if (DB)
        DB->Load();
    ActivateSubjects(false, false);
}

void TBASEObject::LoadFromReference() {
    TBASEObjectManager* ref = ReferenceManager;
    if (!ref)
        return;
    // With an ID the cached object is found by ID, otherwise by the kind's own key when MatchByKey
    // is set. With neither, nothing is loaded.
    ref->SortedByID = ReferenceSorted;
    const QString code = DB ? DB->GetDirectorCode() : kGlobalDirector;
    if (ID != 0) {
        {
            DirectorCodeSwap swap(ref, code);
            ref->Load();
        }
        Assign(ref->ObjectByID(ID));
    } else if (MatchByKey) {
        {
            DirectorCodeSwap swap(ref, code);
            ref->Load();
        }
        Assign(ref->ObjectByObject(this, QStringLiteral("NONID")));
    }
}

void TBASEObject::LoadFromRuvodReference() {
    if (!NamedReferenceFlag || !DB)
        return;
    TBASEObjectManager* ref = References(DB->GetDirectorCode()).FullReference(ReferenceName);
    if (!ref)
        return;
    ref->SortedByID = ReferenceSorted;
    ref->Load();
    if (ID != 0)
        Assign(ref->ObjectByID(ID));
    else if (MatchByKey)
        Assign(ref->ObjectByObject(this, QStringLiteral("NONID")));
}

void TBASEObject::LoadFromDynReference() {
    if (!DynReferenceFlag || !DynReferenceManager)
        return;
    // A hit is copied and the database left alone; a miss reads the row and then adds it to the
    // cache for the next object.
    TBASEObject* found = ID != 0 ? DynReferenceManager->ObjectByID(ID)
                                 : DynReferenceManager->ObjectByObject(this, QStringLiteral("NONID"));
    if (found) {
        Assign(found);
        return;
    }
    LoadFromDB();
    if (DB && DB->IsLoaded())
        AddToDynReference();
}

void TBASEObject::AddToDynReference() {
    if (!DynReferenceFlag || !DynReferenceManager)
        return;
    // Held over both the test and the append, so two threads cannot both add the same ID.
    auto lock = DynReferenceManager->LockList();
    if (DynReferenceManager->ObjectByID(ID))
        return;
    if (TBASEObject* copy = DynReferenceManager->AddObject())
        copy->Assign(this);
}

void TBASEObject::RemoveFromDynReference() {
    if (!DynReferenceFlag || !DynReferenceManager || ID == 0)
        return;
    auto lock = DynReferenceManager->LockList();
    // Loops because the list may hold the ID more than once.
    while (TBASEObject* o = DynReferenceManager->ObjectByID(ID))
        DynReferenceManager->RemoveObject(o);
}

void TBASEObject::Reload() {
    // Dropping the loaded state first matters, since the companion's Load returns at once while
    // State is psLoaded.
    SetNew();
    Load();
}

void TBASEObject::Save() {
    if (!DB)
        return;
    // Taken before the save, which changes State: saving an object that was already loaded must
    // not make the reference read its table again.
    const TPersistentState before = DB->State;
    if (ObjectState == osChanged)
        RemoveFromDynReference();
    DB->Save();
    if (LoadFromReferenceFlag && ReferenceManager && before != psLoaded)
        ReferenceManager->MarkForReload();
    if (NamedReferenceFlag)
        if (TBASEObjectManager* named = References(DB->GetDirectorCode()).FullReference(ReferenceName))
            named->MarkForReload();
    if (subjectsExist())
        SaveSubjects();
}

void TBASEObject::Clear() {
    ID = 0;
    SetNew();
}

void TBASEObject::SetRemoved() {
    // Only marks the object; the row itself goes when Save runs.
    ObjectState = osRemoved;
    if (DB)
        DB->SetDeleted();
    if (GUI) {
        if (GUI->ShowRemovedAsInactive)
            GUI->SetInactive();
        else
            GUI->SetHidden();
    }
    if (OwnerManager)
        OwnerManager->SetChanged();
    if (subjectsExist())
        SetSubjectsRemoved();
}

bool TBASEObject::ObjectMatch(const TBASEObject* other, const QString& key) const {
    // The base knows the key "ID" alone, so a "NONID" lookup finds nothing unless the kind
    // overrides this.
    return other && key == QLatin1String("ID") && other->ID == ID;
}

void TBASEObject::SetNew() {
    ObjectState = osNew;
    if (DB)
        DB->SetNew();
    if (subjectsExist())
        SetSubjectsNew();
}

void TBASEObject::SetChanged() {
    // A new object stays new when edited, because its row has yet to be inserted.
    if (ObjectState != osNew)
        ObjectState = osChanged;
    if (DB)
        DB->SetChanged();
    if (OwnerManager)
        OwnerManager->SetChanged();
}

void TBASEObject::SetUnRemoved() {
    ObjectState = osChanged;
    if (DB) {
        // Reverses SetDeleted: a stored row goes back to needing an update, one never stored to
        // needing an insert.
        if (DB->State == psDeleted)
            DB->State = psChanged;
        else if (DB->State == psLogicallyDeleted)
            DB->State = psNew;
    }
    if (GUI)
        GUI->SetActive();
}

bool TBASEObject::IDExistsInIDList(const QString& list) const {
    // With ID 7 the list "3, 7,x" matches at its second entry; entries that are not numbers are
    // skipped, and an empty list gives false.
    for (const QString& entry : list.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 n = entry.trimmed().toLongLong(&ok);
        if (ok && n >= 0 && n == ID)
            return true;
    }
    return false;
}

} // namespace framework::bo
