/*
 * Keeps an owned list of business objects and decides where its contents come from: the database,
 * a reference manager held by pointer, or one found by name. The base class guards the list with
 * LockList and reports changes through listChanged. On top of it a state value drives loading:
 * Load acts on new, marked or dirty reference managers and leaves loaded or changed ones alone,
 * while Save acts on changed ones. Reference managers move through their own set of states, so the
 * state also tells the two kinds apart.
 */
#include "framework/bo/bmanager.h"

#include "framework/bo/directorcodeswap.h"

#include <algorithm>
#include <random>
#include <thread>

#include "framework/bo/filters.h"
#include "framework/bo/managerthread.h"
#include "framework/common/exceptions.h"
#include "framework/db/dbservices.h"

namespace framework::bo {

namespace {
const QString kNoReference = QStringLiteral("Attempted to load from non existing reference");

} // namespace

// ---- TABSTRACTObjectManager --------------------------------------------------

quint64 TABSTRACTObjectManager::firstChange() {
    // Each call returns a start value 2^32 above the last (0, 4294967296, ...), so counters
    // starting from different values stay apart for 2^32 steps. Relaxed order is enough, as only
    // uniqueness matters.
    static std::atomic<quint64> next{0};
    return next.fetch_add(quint64(1) << 32, std::memory_order_relaxed);
}

TABSTRACTObjectManager::~TABSTRACTObjectManager() {
    auto g = LockList();
    // Objects are destroyed one at a time, the last added first.
    while (!list_.empty())
        list_.pop_back();
}

void TABSTRACTObjectManager::AddObject(std::unique_ptr<TBASEObject> object) {
    if (!object)
        return;
    auto g = LockList();
    list_.push_back(std::move(object));
    listChanged();
}

void TABSTRACTObjectManager::Clear() {
    auto g = LockList();
    while (!list_.empty())
        list_.pop_back();
    loaded_ = false;
    listChanged();
}

int TABSTRACTObjectManager::GetCount() const {
    auto g = LockList();
    return int(list_.size());
}

void TABSTRACTObjectManager::Load() {
    if (loaded_)
        return;
    // loaded_ becomes true only after LoadObjects returns, so an exception leaves the manager
    // unloaded and the next Load starts over from an empty list.
    Clear();
    LoadObjects();
    loaded_ = true;
}

void TABSTRACTObjectManager::Reload() {
    loaded_ = false;
    Load();
}

// DeleteObject takes the object out of the list and hands over ownership; the object is destroyed
// here, after that method has released its lock.
void TABSTRACTObjectManager::RemoveObject(TBASEObject* object) { DeleteObject(object).reset(); }

void TABSTRACTObjectManager::RemoveLastObject() { TakeLast().reset(); }

std::unique_ptr<TBASEObject> TABSTRACTObjectManager::DeleteObject(TBASEObject* object) {
    auto g = LockList();
    for (auto it = list_.begin(); it != list_.end(); ++it) {
        if (it->get() == object) {
            std::unique_ptr<TBASEObject> taken = std::move(*it);
            list_.erase(it);
            listChanged();
            return taken;
        }
    }
    return nullptr;
}

std::unique_ptr<TBASEObject> TABSTRACTObjectManager::TakeLast() {
    auto g = LockList();
    if (list_.empty())
        return nullptr;
    std::unique_ptr<TBASEObject> taken = std::move(list_.back());
    list_.pop_back();
    listChanged();
    return taken;
}

void TABSTRACTObjectManager::Sort(const TObjectSortCompare& compare) {
    auto g = LockList();
    // compare answers below, equal to or above zero; objects that compare equal keep their order.
    std::stable_sort(list_.begin(), list_.end(),
                     [&](const auto& a, const auto& b) { return compare(a.get(), b.get()) < 0; });
    listChanged();
}

void TABSTRACTObjectManager::Reverse() {
    auto g = LockList();
    std::reverse(list_.begin(), list_.end());
    listChanged();
}

// ---- TBASEObjectManager ------------------------------------------------------

TBASEObjectManager::TBASEObjectManager() = default;

// Clearing here destroys the objects while this part of the manager still exists; in the base
// destructor their OwnerManager would already be partly gone.
TBASEObjectManager::~TBASEObjectManager() { Clear(); }

TBASEObject* TBASEObjectManager::adopt(std::unique_ptr<TBASEObject> object) {
    // The object must not be null. The raw pointer is taken before the move, and the director code
    // and owner are set before other threads can find the object in the list.
    TBASEObject* o = object.get();
    if (o->DB && DB)
        o->DB->DirectorCode = DB->DirectorCode;
    o->OwnerManager = this;
    AddObject(std::move(object));
    return o;
}

TBASEObject* TBASEObjectManager::ObjectByID(qint32 id) const {
    auto g = LockList();
    if (SortedByID) {
        // The binary search needs the list in ascending ID order whenever SortedByID is set. The
        // pointer returned is not owned and lasts only while the object stays alive.
        auto it = std::lower_bound(list_.begin(), list_.end(), id, [](const auto& o, qint32 v) { return o->ID < v; });
        return it != list_.end() && (*it)->ID == id ? it->get() : nullptr;
    }
    for (const auto& o : list_)
        if (o->ID == id)
            return o.get();
    return nullptr;
}

TBASEObject* TBASEObjectManager::ObjectByDisplayString(const QString& text) const {
    auto g = LockList();
    for (const auto& o : list_)
        if (o->DisplayString() == text)
            return o.get();
    return nullptr;
}

TBASEObject* TBASEObjectManager::ObjectByIndex(int i) const {
    auto g = LockList();
    return i >= 0 && size_t(i) < list_.size() ? list_[size_t(i)].get() : nullptr;
}

TBASEObject* TBASEObjectManager::ObjectByObject(const TBASEObject* object, const QString& key) const {
    auto g = LockList();
    for (const auto& o : list_)
        if (o->ObjectMatch(object, key))
            return o.get();
    return nullptr;
}

TBASEObject* TBASEObjectManager::ObjectByRandom() const {
    auto g = LockList();
    if (list_.empty())
        return nullptr;
    // One generator per thread, so drawing a number needs no lock of its own.
    static thread_local std::mt19937 gen{std::random_device{}()};
    return list_[std::uniform_int_distribution<size_t>(0, list_.size() - 1)(gen)].get();
}

void TBASEObjectManager::AssignIterate(const TBASEObjectManager* source, bool skipRemoved) {
    // Assigning from itself must stop here, since Clear would empty the source.
    if (!source || source == this)
        return;
    Clear();
    state_.store(source->State());
    LoadFromReferenceFlag = source->LoadFromReferenceFlag;
    NamedReferenceFlag = source->NamedReferenceFlag;
    {
        // The source stays locked for the whole copy, so its list cannot change under the loop.
        auto from = source->LockList();
        auto own = LockList();
        for (const auto& s : source->GetList()) {
            if (skipRemoved && s->IsRemoved())
                continue;
            TBASEObject* o = AddObject();
            if (!o)
                continue;
            if (s->SubjectState >= sbCreated && s->SubjectState != sbActivatedLock)
                o->ActivateSubjects(true, false);
            o->Assign(s.get());
        }
    }
    SetFilter();
}

void TBASEObjectManager::AssignNew(const TBASEObjectManager* source) {
    Assign(source);
    {
        auto g = LockList();
        // Runs after Assign so that any IDs and states it brought along are overwritten: each
        // object ends as new with ID 0, and the manager as msNew.
        for (auto& o : list_) {
            o->SetNew();
            o->ID = 0;
        }
    }
    SetNew();
}

void TBASEObjectManager::SetNew() {
    state_.store(msNew);
    if (DB)
        DB->SetNew();
}

void TBASEObjectManager::SetLoading() {
    // Both families keep their own loading state; a manager that is already loading is left as it
    // is.
    const TManagerState s = State();
    if (s == msNew || s == msLoaded || s == msChanged)
        state_.store(msLoading);
    else if (s == msRefLoaded || s == msRefMarked)
        state_.store(msRefLoading);
}

void TBASEObjectManager::SetLoaded() {
    state_.store(IsReference() ? msRefLoaded : msLoaded);
    if (DB)
        DB->SetLoaded();
}

void TBASEObjectManager::SetChanged() {
    // A reference never becomes msChanged, so Save does nothing on it.
    if (IsReference())
        return;
    state_.store(msChanged);
    if (DB)
        DB->SetChanged();
}

void TBASEObjectManager::SetAllNew() {
    auto g = LockList();
    for (auto& o : list_)
        o->SetNew();
    listChanged();
}

void TBASEObjectManager::SetAllRemoved() {
    auto g = LockList();
    for (auto& o : list_)
        o->SetRemoved();
    listChanged();
}

void TBASEObjectManager::SetAllUnremoved() {
    auto g = LockList();
    for (auto& o : list_)
        o->SetUnRemoved();
    listChanged();
}

void TBASEObjectManager::SetAsReference() {
    // Dropping its own reference settings leaves the database as its source; msRefMarked makes the
    // next Load read it.
    state_.store(msRefMarked);
    if (DB)
        DB->SetNew();
    ReferenceManager = nullptr;
    LoadFromReferenceFlag = false;
    NamedReferenceFlag = false;
}

void TBASEObjectManager::MarkForReload() {
    const TManagerState s = State();
    // Only a reference that is loading or loaded can be marked; the next Load then reads the
    // database again.
    if (s != msRefLoading && s != msRefLoaded)
        return;
    state_.store(msRefMarked);
    if (DB)
        DB->SetChanged();
}

void TBASEObjectManager::MarkForReloadFromReference() {
    // Marks the named reference of this director code, not this manager; without such a reference
    // nothing happens.
    if (TBASEObjectManager* m = References(GetDirectorCode()).FullReference(ReferenceName))
        m->MarkForReload();
}

qint32 TBASEObjectManager::LoadCount() { return DB ? DB->LoadManagerCount() : 0; }

void TBASEObjectManager::Load() {
    // Another thread may be loading this manager. After the wait its result is normally found as
    // loaded and the switch below does nothing. Load must not be called from inside this manager's
    // own load, or the wait would not end.
    while (IsLoading())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // A loader thread leaves the cursor alone.
    const bool cursor = LoaderThread() == nullptr;
    auto& services = framework::db::DbServices();
    if (cursor && services.SetSQLCursor)
        services.SetSQLCursor();
    // The destructor puts the cursor back on each way out, including the exception for a missing
    // reference.
    struct CursorBack {
        bool on;
        ~CursorBack() {
            auto& s = framework::db::DbServices();
            if (on && s.ResetCursor)
                s.ResetCursor();
        }
    } back{cursor};
    switch (State()) {
    case msNew:
        // A named reference takes precedence over the pointer, and the database is used when
        // neither flag is set.
        if (NamedReferenceFlag)
            LoadFromRuvodReference();
        else if (LoadFromReferenceFlag)
            LoadFromReference();
        else
            LoadFromDB();
        break;
    case msRefLoaded:
        LoadFromDBIfDirty();
        break;
    case msRefMarked:
        LoadFromDB();
        break;
    // msLoaded and msChanged end here, so Load never overwrites unsaved changes.
    default:
        break;
    }
}

void TBASEObjectManager::Reload() {
    // Load ignores a loaded or changed manager; going back to msNew is what makes it read again.
    SetNew();
    Load();
}

void TBASEObjectManager::LoadFromDB() {
    Clear();
    // A reference keeps its state, so that SetLoading moves it to msRefLoading and not to
    // msLoading.
    if (!IsReference())
        state_.store(msNew);
    if (!DB)
        return;
    SetLoading();
    DB->Load();
    if (DB->IsLoaded())
        SetLoaded();
    // Still loading means that DB did not finish. The state goes back to msRefMarked or msNew, so
    // the next Load tries again and waiting threads are let go.
    if (IsLoading())
        state_.store(State() == msRefLoading ? msRefMarked : msNew);
    // Restores the order that the binary search in ObjectByID relies on.
    if (IsReference() && SortedByID)
        SortByID();
}

void TBASEObjectManager::LoadFromDBIfDirty() {
    if (DB && DB->IsDirty()) {
        // The mark moves msRefLoaded to msRefMarked, from which SetLoading can begin a reference
        // load.
        MarkForReload();
        LoadFromDB();
    }
}

void TBASEObjectManager::loadFromCopies(TBASEObjectManager* reference) {
    {
        auto g = reference->LockList();
        for (const auto& o : reference->GetList()) {
            if (IsTerminated())
                break;
            LoadFromReferenceObject(o.get());
        }
    }
    // When the reference says no, this manager keeps its state; from msNew the next Load copies
    // again.
    if (reference->CopiesLoaded())
        SetLoaded();
}

TBASEObjectManager* TBASEObjectManager::LoadReference() {
    TBASEObjectManager* ref = ReferenceManager;
    if (!ref)
        throw framework::Exception(kNoReference);
    // The swap object lives until the method returns, so it spans ref->Load().
    DirectorCodeSwap swap(ref, GetDirectorCode());
    ref->Load();
    return ref;
}

void TBASEObjectManager::LoadFromCopies(const TBASEObjectManager& copies, bool loaded) {
    Clear();
    // Takes no lock on copies; the caller must keep that list unchanged during the call.
    for (const auto& o : copies.GetList()) {
        if (IsTerminated())
            break;
        LoadFromReferenceObject(o.get());
    }
    if (loaded)
        SetLoaded();
}

void TBASEObjectManager::LoadFromReference() {
    Clear();
    loadFromCopies(LoadReference());
}

void TBASEObjectManager::LoadFromRuvodReference() {
    Clear();
    if (!NamedReferenceFlag)
        return;
    TBASEObjectManager* ref = References(GetDirectorCode()).FullReference(ReferenceName);
    if (!ref)
        throw framework::Exception(kNoReference);
    ref->Load();
    loadFromCopies(ref);
}

bool TBASEObjectManager::IsTerminated() const {
    // Outside a loader thread this is false, so loads there run to the end.
    TManagerThread* t = LoaderThread();
    return t && t->IsTerminated();
}

void TBASEObjectManager::Save() {
    if (State() != msChanged)
        return;
    // The list is not locked while objects save. The count is fixed at the start, and an index
    // that has gone by then gives null and is skipped.
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        SaveIndex(i);
    // Reached only when no Save threw; otherwise the manager stays msChanged and can be saved
    // again.
    SetLoaded();
}

void TBASEObjectManager::SaveIndex(int index) {
    if (TBASEObject* o = ObjectByIndex(index))
        o->Save();
}

void TBASEObjectManager::StripRemoved() {
    auto g = LockList();
    // Going backwards, an erase moves only entries already visited. The test before the decrement
    // also handles an empty list.
    for (size_t i = list_.size(); i-- > 0;)
        if (list_[i]->IsRemoved())
            list_.erase(list_.begin() + long(i));
    listChanged();
}

void TBASEObjectManager::StripRemovedWithNoID() {
    auto g = LockList();
    // Removed objects that have an ID stay in the list, so a later Save still reaches them.
    for (size_t i = list_.size(); i-- > 0;)
        if (list_[i]->IsRemoved() && list_[i]->ID == 0)
            list_.erase(list_.begin() + long(i));
    listChanged();
}

void TBASEObjectManager::RemoveDuplicates() {
    auto g = LockList();
    // The last object with an ID wins and earlier ones are marked removed, not erased: with IDs 5,
    // 7, 5 the first is marked. Objects with ID 0 are never treated as duplicates.
    for (size_t i = list_.size(); i-- > 1;) {
        const qint32 id = list_[i]->ID;
        if (id == 0)
            continue;
        for (size_t j = 0; j < i; ++j)
            if (list_[j]->ID == id && !list_[j]->IsRemoved())
                list_[j]->SetRemoved();
    }
    listChanged();
}

void TBASEObjectManager::ClearItems() {
    auto g = LockList();
    // Empties each object but keeps it in the list, unlike Clear.
    for (auto& o : list_)
        o->Clear();
    listChanged();
}

QString TBASEObjectManager::GetIDList() const {
    auto g = LockList();
    QStringList ids;
    ids.reserve(qsizetype(list_.size()));
    // Removed objects and IDs of 0 are listed too; an empty list gives an empty string.
    for (const auto& o : list_)
        ids << QString::number(o->ID);
    return ids.join(QLatin1Char(','));
}

void TBASEObjectManager::GetDisplayStrings(QStringList* list) const {
    if (!list)
        return;
    auto g = LockList();
    for (const auto& o : list_)
        *list << o->DisplayString();
}

int TBASEObjectManager::CountActual() const {
    auto g = LockList();
    return int(std::count_if(list_.begin(), list_.end(), [](const auto& o) { return !o->IsRemoved(); }));
}

int TBASEObjectManager::CountVisible() const {
    auto g = LockList();
    // Objects without a GUI part count as not visible.
    return int(std::count_if(list_.begin(), list_.end(), [](const auto& o) { return o->GUI && o->GUI->IsVisible(); }));
}

int TBASEObjectManager::IDCompare(const TBASEObject* a, const TBASEObject* b) {
    // Compares instead of subtracting, which could overflow: 2147483647 - (-1) does not fit in 32
    // bits.
    return a->ID < b->ID ? -1 : (a->ID > b->ID ? 1 : 0);
}

int TBASEObjectManager::DisplayStringCompare(const TBASEObject* a, const TBASEObject* b) {
    // Texts that differ only in case compare equal, so Sort leaves them in their present order.
    return QString::compare(a->DisplayString(), b->DisplayString(), Qt::CaseInsensitive);
}

} // namespace framework::bo
