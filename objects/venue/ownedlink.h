#pragma once
// Link rows that an owner keeps as a subject list: a clerk type's access
// areas, levels and tag types, a member's interest groups, a member type's
// loyalty conditions, a loyalty condition's locations, categories and
// media, and the link lists of a location.
//
// Every link kind has one shape: the owner (not owned, written as its ID,
// 0 when none), the linked object (owned, read by ID and loaded from its
// kind's reference at once) and one flag. The flag is either in memory
// (Selected / Active: every row read is set, and saving a link with the
// flag off deletes its row or, for a new link, writes nothing) or a stored
// column (DefaultAdded). The owner stamps itself into every link before it
// saves the list. Deletion is the plain delete.
//
// Threads: as bobject.h; a list belongs to its owner's thread.

#include <functional>
#include <optional>

#include "framework/bo/bmanager.h"
#include "objects/venue/location.h"

namespace objects::venue {

struct TLinkSpec {
    QString table;
    QString ownerColumn;
    QString linkedColumn;
    // A stored flag column after the two IDs; empty for none.
    QString flagColumn{};
    // The flag is Selected / Active: in memory, and off deletes the row.
    bool flagInMemory = true;
    // A column the list is ordered by; empty for the database's order.
    QString orderColumn{};
};

class TLinkBase : public framework::bo::TBASEObject {
public:
    explicit TLinkBase(const TLinkSpec& spec);
    const TLinkSpec& Spec() const { return *spec_; }
    bool Flag = false;
    virtual qint32 OwnerID() const = 0;
    virtual framework::bo::TBASEObject& LinkedObject() = 0;
    const framework::bo::TBASEObject& LinkedObject() const { return const_cast<TLinkBase*>(this)->LinkedObject(); }
    void Save() override;
    void Load() override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    QString DisplayString() const override;
    // Loads the linked object (and any other owned one) a row named; a row
    // read sets IDs only (bobjectdb.h: ObjectsLoaded).
    virtual void ResolveOwned();

private:
    const TLinkSpec* spec_;
};

class TLinkDB : public framework::bo::TFieldListObjectDB {
public:
    TLinkDB(framework::bo::TABSTRACTObject* owner, const TLinkSpec& spec) : framework::bo::TFieldListObjectDB(owner), spec_(&spec) {}
    QString TableName() const override { return spec_->table; }
    void SetFieldStrings(framework::bo::TSQLStrings& lines) override;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void LoadObject(framework::db::TBASEQuery& query) override;
    void NextObject(framework::db::TBASEQuery& query) override;
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override { lines.Clear(); }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override;
    void ObjectsLoaded() override;
    // The owner a list loads for; none selects every owner's rows.
    std::function<std::optional<qint32>()> FilterOwner;

private:
    const TLinkSpec* spec_;
};

template <class TOwner, class TLinked, const TLinkSpec& (*S)()>
class TOwnedLink : public TLinkBase {
public:
    static const TLinkSpec& LinkSpec() { return S(); }
    TOwnedLink() : TLinkBase(S()) {
        DB = std::make_unique<TLinkDB>(this, S());
        GUI = std::make_unique<framework::bo::TBASEObjectGUI>(this);
        GUI->ShowRemovedAsInactive = true;
    }
    TOwner* Owner = nullptr; // not owned
    TLinked Linked;
    qint32 OwnerID() const override { return Owner ? Owner->ID : 0; }
    framework::bo::TBASEObject& LinkedObject() override { return Linked; }
    void Assign(const framework::bo::TBASEObject* source) override {
        framework::bo::TBASEObject::Assign(source);
        if (auto* s = dynamic_cast<const TOwnedLink*>(source)) {
            if (!Owner)
                Owner = s->Owner;
            Linked.Assign(&s->Linked);
            Flag = s->Flag;
        }
    }
    void Clear() override {
        framework::bo::TBASEObject::Clear();
        Owner = nullptr;
        Linked.Clear();
        Flag = false;
    }
};

template <class TLink, class TOwner>
class TLinkManager : public framework::bo::TBASEObjectManagerOf<TLink> {
public:
    TLinkManager() {
        UseDB<TLinkDB>();
        this->GUI = std::make_unique<framework::bo::TBASEObjectGUI>(this);
        this->GUI->ShowRemovedAsInactive = true;
    }
    // A kind with columns of its own gives its manager its own companion.
    template <class TDB>
    void UseDB() {
        auto db = std::make_unique<TDB>(this, TLink::LinkSpec());
        db->FilterOwner = [this]() -> std::optional<qint32> {
            if (!Owner)
                return std::nullopt;
            return Owner->ID;
        };
        this->DB = std::move(db);
    }
    TOwner* Owner = nullptr; // not owned
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override {
        if (auto* l = dynamic_cast<const TLink*>(object))
            this->Add()->Assign(l);
    }
    TLink* Add() {
        TLink* l = framework::bo::TBASEObjectManagerOf<TLink>::Add();
        l->Owner = Owner;
        return l;
    }
    framework::bo::TBASEObject* AddObject() override { return Add(); }
    TLink* Item(int i) const { return static_cast<TLink*>(this->ObjectByIndex(i)); }
    // No load; removed links are found too.
    TLink* ObjectByLinkedID(qint32 id) const {
        auto g = this->LockList();
        for (const auto& o : this->GetList())
            if (static_cast<TLink*>(o.get())->Linked.ID == id)
                return static_cast<TLink*>(o.get());
        return nullptr;
    }
    // Every link takes the owner, then the list is saved (when changed).
    void SaveWithOwner(TOwner* owner) {
        Owner = owner;
        {
            auto g = this->LockList();
            for (const auto& o : this->GetList())
                static_cast<TLink*>(o.get())->Owner = owner;
        }
        this->Save();
    }
    bool AnySaveFailed() const {
        auto g = this->LockList();
        for (const auto& o : this->GetList())
            if (o->DB->IsSaveErr())
                return true;
        return false;
    }
    // The IDs of the selected links' objects, joined by ", " in list order.
    template <class F>
    QString Joined(const F& numberOf, bool selectedOnly, const QString& separator) const {
        QStringList parts;
        auto g = this->LockList();
        for (const auto& o : this->GetList()) {
            auto* l = static_cast<TLink*>(o.get());
            if (!selectedOnly || l->Flag)
                parts << QString::number(numberOf(*l));
        }
        return parts.join(separator);
    }
};

// After a manager's rows are read: each object loads what its row named.
template <class T>
void ResolveOwnedOf(framework::bo::TBASEObjectManager* manager) {
    if (!manager)
        return;
    auto g = manager->LockList();
    for (const auto& o : manager->GetList())
        if (auto* t = dynamic_cast<T*>(o.get()))
            t->ResolveOwned();
}

// A location's link list as a registered kind: the manager belongs to the
// list, the list to the location.
template <class TMgr>
class TLocationLinks : public TLocationLinkList {
public:
    TLocationLinks() { List.LoadFromReferenceFlag = false; }
    TMgr List;
    void Load(TLocation& owner) override {
        List.Owner = &owner;
        List.Clear();
        List.LoadFromDB();
    }
    bool Save(TLocation& owner) override {
        List.SetChanged();
        List.SaveWithOwner(&owner);
        return !List.AnySaveFailed();
    }
    void Assign(const TLocationLinkList& source) override {
        List.Clear();
        copyRows(static_cast<const TLocationLinks&>(source), false);
    }
    void SetAllNew() override { List.SetAllNew(); }
    void SetAllRemoved() override { List.SetAllRemoved(); }
    void CopyFrom(const TLocationLinkList& master) override {
        List.SetAllRemoved();
        copyRows(static_cast<const TLocationLinks&>(master), true);
        List.SetChanged();
    }
    void Clear() override { List.Clear(); }

private:
    void copyRows(const TLocationLinks& from, bool asNew) {
        auto g = from.List.LockList();
        for (const auto& o : from.List.GetList()) {
            if (asNew && o->IsRemoved())
                continue;
            auto* l = List.Add();
            if (asNew) {
                l->AssignNew(o.get());
                l->Owner = List.Owner;
            } else {
                l->Assign(o.get());
            }
        }
    }
};

// Registers a location link kind whose list is TMgr.
template <class TMgr>
void RegisterLocationLinks(const QString& name, bool copiedInCorporateMode = true) {
    RegisterLocationLinkKind({name, [] { return std::make_unique<TLocationLinks<TMgr>>(); }, copiedInCorporateMode});
}

// The list of a registered kind of the location (null when the kind is
// not registered or the subjects are not created).
template <class TMgr>
TMgr* LocationLinksOf(const TLocation& location, const QString& name) {
    auto* l = dynamic_cast<TLocationLinks<TMgr>*>(location.LinkList(name));
    return l ? &l->List : nullptr;
}

} // namespace objects::venue
