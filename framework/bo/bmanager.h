#pragma once
// Object managers: an owning, locked list of business objects of one class
// and the rules that fill it: from the database (all rows the manager's
// companion and filter select), from a reference manager (a global cache of
// the same class, filtered per manager), or from a named reference of the
// director. A reference cache reads its table again only when the table is
// dirty (another process or this one wrote it) or a save marked it.
//
// Threads: every list operation takes the manager's recursive lock; GetList
// hands out the bare list (callers that iterate it hold LockList). Load
// waits while another thread loads the same manager; a thread must not load
// a manager it is loading. Objects are owned by the list and freed with it.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>
#include <QString>
#include <QStringList>

#include "framework/bo/bobject.h"
#include "framework/bo/bobjectdb.h"

namespace framework::bo {

class TManagerThread;

enum TManagerState : uint8_t {
    msNew = 0, msLoading = 1, msLoaded = 2, msChanged = 3, msRefLoading = 4, msRefLoaded = 5, msRefMarked = 6
};

using TObjectList = std::vector<std::unique_ptr<TBASEObject>>;
using TObjectSortCompare = std::function<int(const TBASEObject*, const TBASEObject*)>;

class TABSTRACTObjectManager : public TABSTRACTObject {
public:
    ~TABSTRACTObjectManager() override;

    virtual void LoadObjects() {}

    // Appends the object; the list owns it from now on.
    void AddObject(std::unique_ptr<TBASEObject> object);
    void Clear();
    int GetCount() const;
    void Load();
    void Reload();
    void RemoveObject(TBASEObject* object);
    void RemoveLastObject();
    // Takes it out of the list without freeing it.
    std::unique_ptr<TBASEObject> DeleteObject(TBASEObject* object);
    // Takes the last object out (null when empty).
    std::unique_ptr<TBASEObject> TakeLast();
    void Sort(const TObjectSortCompare& compare);
    void Reverse();

    std::unique_lock<std::recursive_mutex> LockList() const { return std::unique_lock<std::recursive_mutex>(lock_); }
    const TObjectList& GetList() const { return list_; }
    bool Loaded() const { return loaded_; }
    // Counts the changes of the list made through the manager (objects
    // added, removed or reordered, the list cleared or loaded, every object
    // marked at once): read under the list lock with a copy of the list, it
    // tells whether the copy still is the list. Changes made to one object
    // in place are not counted. Each manager counts from a stamp of its
    // own, so a count seen once never stands for another manager's list
    // (one made later at the same address included).
    quint64 Changes() const { return changes_.load(std::memory_order_acquire); }

protected:
    void listChanged() { changes_.fetch_add(1, std::memory_order_acq_rel); }
    mutable std::recursive_mutex lock_;
    TObjectList list_;
    bool loaded_ = false;

private:
    static quint64 firstChange();
    std::atomic<quint64> changes_{firstChange()};
};

class TBASEObjectManager : public TABSTRACTObjectManager {
public:
    TBASEObjectManager();
    ~TBASEObjectManager() override;

    std::unique_ptr<TBASEObjectDB> DB;
    std::unique_ptr<TBASEObjectGUI> GUI;
    TBASEObjectManager* ReferenceManager = nullptr;
    bool LoadFromReferenceFlag = false;
    bool NamedReferenceFlag = false;
    QString ReferenceName;
    bool SortedByID = false;

    TManagerState State() const { return state_.load(); }

    // A new object of the manager's class, appended (its Add); null in the base.
    virtual TBASEObject* AddObject() { return nullptr; }
    using TABSTRACTObjectManager::AddObject;
    virtual void LoadFromReferenceObject(const TBASEObject*) {}
    virtual void Assign(const TBASEObjectManager* source) { AssignIterate(source, false); }
    virtual void SetFilter() {}
    virtual void Save();
    virtual void SaveIndex(int index);

    TBASEObject* ObjectByID(qint32 id) const;
    TBASEObject* ObjectByDisplayString(const QString& text) const;
    TBASEObject* ObjectByIndex(int i) const;
    TBASEObject* ObjectByObject(const TBASEObject* object, const QString& key) const;
    TBASEObject* ObjectByRandom() const;
    void AssignIterate(const TBASEObjectManager* source, bool skipRemoved);
    void AssignTerse(const TBASEObjectManager* source) { AssignIterate(source, true); }
    void AssignNew(const TBASEObjectManager* source);
    bool IsLoading() const { return State() == msLoading || State() == msRefLoading; }
    bool IsLoaded() const { return State() == msLoaded; }
    bool IsChanged() const { return State() == msChanged; }
    bool IsReference() const {
        const TManagerState s = State();
        return s == msRefLoading || s == msRefLoaded || s == msRefMarked;
    }
    void SetNew();
    void SetLoading();
    void SetLoaded();
    void SetChanged();
    void SetAllNew();
    void SetAllRemoved();
    void SetAllUnremoved();
    void SetAsReference();
    void MarkForReload();
    void MarkForReloadFromReference();
    qint32 LoadCount();
    void Load();
    void Reload();
    void LoadFromDB();
    void LoadFromDBIfDirty();
    void LoadFromReference();
    void LoadFromRuvodReference();
    // The two halves of LoadFromReference, for a caller that copies the
    // reference first: the reference loaded under this manager's director
    // code (raises when there is none), and this manager filled from a copy
    // of it that no thread changes meanwhile (the copy's list lock is not
    // taken); loaded is the reference's CopiesLoaded.
    TBASEObjectManager* LoadReference();
    void LoadFromCopies(const TBASEObjectManager& copies, bool loaded);
    // Whether a list that has just copied this reference holds it whole, so
    // is loaded: always when no table stands behind the reference, else when
    // its table loaded (a failed read leaves the copy new, tried again).
    bool CopiesLoaded() const { return !DB || DB->IsLoaded(); }
    bool IsTerminated() const;
    void StripRemoved();
    void StripRemovedWithNoID();
    void RemoveDuplicates();
    void ClearItems();
    QString GetIDList() const;
    void GetDisplayStrings(QStringList* list) const;
    int CountActual() const;
    int CountVisible() const;
    static int IDCompare(const TBASEObject* a, const TBASEObject* b);
    static int DisplayStringCompare(const TBASEObject* a, const TBASEObject* b);
    void SortByID() { Sort(IDCompare); }
    void SortByDisplayString() { Sort(DisplayStringCompare); }
    void InitializeThreadManager(TManagerThread* thread) { loader_.store(thread); }
    TManagerThread* LoaderThread() const { return loader_.load(); }
    QString GetDirectorCode() const { return DB ? DB->GetDirectorCode() : kGlobalDirector; }

protected:
    // Gives a new object the manager's director code, appends it and makes
    // the manager its owner.
    TBASEObject* adopt(std::unique_ptr<TBASEObject> object);

private:
    void loadFromCopies(TBASEObjectManager* reference);
    std::atomic<TManagerState> state_{msNew};
    std::atomic<TManagerThread*> loader_{nullptr};
};

// The manager of one object class: Add makes a T and appends it.
template <class T>
class TBASEObjectManagerOf : public TBASEObjectManager {
public:
    T* Add() { return static_cast<T*>(adopt(std::make_unique<T>())); }
    TBASEObject* AddObject() override { return Add(); }
    T* GetItem(int i) const { return static_cast<T*>(ObjectByIndex(i)); }
    T* ByID(qint32 id) const { return static_cast<T*>(ObjectByID(id)); }
};

} // namespace framework::bo
