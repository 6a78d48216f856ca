#pragma once
// The one owned list of an owner read on demand (a family's members): kept
// by the owner as a std::unique_ptr<TMgr>, made when first asked for, read
// through the owner's director and only for a stored owner, copied row by
// row with each row pointed at the owner, saved after it, marked new or
// removed with it. The owner's subject overrides call these, and the
// owner's SubjectState follows as TBASEObject's defaults keep it.
//
//   const TOwnedItems<TmgrMember, TTeam> kMembers{
//       [](TTeam& t) { return std::make_unique<TmgrMember>(&t); },
//       [](TMember& m, TTeam& t) { m.Team = &t; }};
//   void TTeam::LoadSubjects() { kMembers.Load(*this, Members); }
//
// Threads: as the owner's.

#include <memory>
#include <type_traits>
#include <utility>

#include "framework/bo/bobject.h"

namespace framework::bo {

template <class TMgr, class TOwner>
struct TOwnedItems {
    using TRow = std::remove_pointer_t<decltype(std::declval<TMgr&>().GetItem(0))>;
    // A new list pointed at the owner (its filter or its owner pointer).
    std::unique_ptr<TMgr> (*make)(TOwner& owner);
    // Points a row at the owner.
    void (*own)(TRow& row, TOwner& owner);

    void Create(TOwner& owner, std::unique_ptr<TMgr>& list) const {
        list = make(owner);
        list->DB->DirectorCode = owner.DB->DirectorCode;
        owner.SubjectState = sbCreated;
    }
    // The stored rows of the owner, none for one not stored.
    void Load(TOwner& owner, std::unique_ptr<TMgr>& list) const {
        if (!list)
            Create(owner, list);
        list->DB->DirectorCode = owner.DB->DirectorCode;
        list->Clear();
        if (owner.ID != 0)
            list->Load();
        owner.SubjectState = sbActivated;
    }
    void Destroy(TOwner& owner, std::unique_ptr<TMgr>& list) const {
        list.reset();
        owner.SubjectState = sbUncreated;
    }
    // The source's rows, when it has a list, each then the owner's.
    void Assign(TOwner& owner, std::unique_ptr<TMgr>& list, const TMgr* source) const {
        if (source) {
            if (!list)
                Create(owner, list);
            list->Assign(source);
            ownRows(owner, *list);
        }
        owner.SubjectState = sbActivated;
    }
    void Save(TOwner& owner, TMgr* list) const {
        if (!list)
            return;
        ownRows(owner, *list);
        list->Save();
    }
    void SetNew(TOwner& owner, TMgr* list) const {
        if (list) {
            list->SetAllNew();
            list->SetNew();
        }
        owner.SubjectState = sbCreated;
    }
    // Every row removed; the list marked changed so that its save deletes them.
    void SetRemoved(TMgr* list) const {
        if (list) {
            list->SetAllRemoved();
            list->SetChanged();
        }
    }
    // The list, read first when the owner's subjects are not active.
    TMgr& Get(TOwner& owner, std::unique_ptr<TMgr>& list) const {
        if (owner.SubjectState != sbActivated || !list)
            Load(owner, list);
        return *list;
    }

private:
    void ownRows(TOwner& owner, TMgr& list) const {
        for (int i = 0; i < list.GetCount(); ++i)
            own(*list.GetItem(i), owner);
    }
};

} // namespace framework::bo
