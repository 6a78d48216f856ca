/*
 * Keeps movement types, adjustment groups and adjustment types in memory and finds them by ID,
 * description, code or link. The free look-ups go through inReference, which loads the kind's
 * global manager and searches it, so they give null until InstallMovementTypeKinds has run. The
 * name checks ask the database through a throwaway object instead. An adjustment type gets its
 * group in a second step after its own row, through loadGroup, which the single load and the list
 * load share.
 */
#include "objects/stock/movementtype.h"


#include "framework/db/director.h"
#include "objects/stock/stockkinds.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

TmgrMovementType* MovementTypeRef = nullptr;
TmgrAdjustmentGroup* AdjustmentGroupRef = nullptr;
TmgrAdjustmentType* AdjustmentTypeRef = nullptr;

namespace {
// Loads the reference and asks it; null without one.
template <class M, class F>
auto inReference(M* ref, F f) -> decltype(f(*ref)) {
    if (!ref)
        return nullptr;
    // Loads first, so f has the rows to search whichever look-up it makes.
    ref->Load();
    return f(*ref);
}

TMovementType* typeByDescription(const char* text) {
    return inReference(MovementTypeRef, [&](TmgrMovementType& m) { return m.ObjectByDescription(QLatin1String(text)); });
}

// With row 5 named "Sale", the name "SALE" gives false for id 5 and true for id 6. False also
// comes back when there is no director to ask, so it does not prove that the name is free.
bool descriptionElsewhere(TBASEObjectDB& db, const QString& name, qint32 id) {
    TDatabaseDirector* d = db.DatabaseDirector();
    if (!d)
        return false;
    TSQLStrings where;
    where.Add(QStringLiteral("(") + d->Dialect().EqualsNoCase(QStringLiteral("Description")) + QStringLiteral(")"),
              {SqlText(name)});
    where.Add(QStringLiteral("and (ID <> ?)"), {SqlInt(id)});
    return db.DataInstancesWhereSQL(where) > 0;
}
} // namespace

QString ReturnAdjustmentDirectionAsChar(TAdjustmentDirection direction) {
    switch (direction) {
    case atUp: return QStringLiteral("U");
    case atDown: return QStringLiteral("D");
    // Also takes a value outside the enum, so the column gets one of the three letters.
    default: return QStringLiteral("N");
    }
}

// A "d" is raised to "D" and gives atDown; "N", an empty or a null text falls through to atNone.
TAdjustmentDirection ReturnCharAsAdjustmentDirection(const QString& code) {
    const QString c = code.toUpper();
    if (c == QLatin1String("U"))
        return atUp;
    if (c == QLatin1String("D"))
        return atDown;
    return atNone;
}

// ---- movement types ----------------------------------------------------------

const TKindDecl<TMovementType>& TMovementType::Kind() {
    using C = TMovementType;
    // The direction is stored as its letter.
    static const TKindDecl<C> k{kMovementTypeTable,
                                {Column<&C::Description>("Description"),
                                 Custom<C>(
                                     "Adjust", TColumnKind::Text, 1,
                                     [](const C& t) { return SqlText(ReturnAdjustmentDirectionAsChar(t.Adjust)); },
                                     [](C& t, const TFieldValue& f) { t.Adjust = ReturnCharAsAdjustmentDirection(f.AsString()); },
                                     [](C& to, const C& from) { to.Adjust = from.Adjust; },
                                     [](C& t) { t.Adjust = atNone; })}};
    return k;
}

TMovementType::TMovementType() : TKindObject(MovementTypeRef) {}

// A null or an object of another kind fails the cast and does not match. Two empty codes do match,
// and reading a row leaves Code unfilled because it has no column.
bool TMovementType::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* t = dynamic_cast<const TMovementType*>(other);
    return t && t->Code == Code;
}

TmgrMovementType::TmgrMovementType() : TKindManager(MovementTypeRef) {}

TMovementType* TmgrMovementType::ObjectByCode(const QString& code) {
    Load();
    // Held for the whole scan, so no other holder of the lock changes the list under the loop. It
    // is released on return, while the list still owns the object handed out.
    auto g = LockList();
    for (const auto& o : GetList())
        if (auto* t = static_cast<TMovementType*>(o.get()); t->Code == code)
            return t;
    return nullptr;
}

TMovementType* TmgrMovementType::ObjectByDescription(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (auto* t = static_cast<TMovementType*>(o.get()); t->Description == text)
            return t;
    return nullptr;
}

// ---- adjustment groups -------------------------------------------------------

const TKindDecl<TAdjustmentGroup>& TAdjustmentGroup::Kind() {
    using C = TAdjustmentGroup;
    static const TKindDecl<C> k{kAdjustmentGroupTable,
                                {Column<&C::Description>("Description"), Column<&C::DefaultTypeID>("DefaultTypeID"),
                                 Column<&C::MovementTypeID>("MovementTypeID")}};
    return k;
}

TAdjustmentGroup::TAdjustmentGroup() : TKindObject(AdjustmentGroupRef) {}

TmgrAdjustmentGroup::TmgrAdjustmentGroup() : TKindManager(AdjustmentGroupRef) {}

// Nothing here stops two groups from sharing a movement type; the first in list order wins.
TAdjustmentGroup* TmgrAdjustmentGroup::ObjectByMovementTypeID(qint32 movementTypeID) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (auto* a = static_cast<TAdjustmentGroup*>(o.get()); a->MovementTypeID == movementTypeID)
            return a;
    return nullptr;
}

// ---- adjustment types --------------------------------------------------------

const TKindDecl<TAdjustmentType>& TAdjustmentType::Kind() {
    using C = TAdjustmentType;
    // The group itself is read once the row's statement is done.
    static const TKindDecl<C> k{kAdjustmentTypeTable,
                                {Column<&C::Description>("Description"), Reference<&C::Group>("AdjustmentGroupID")}};
    return k;
}

TAdjustmentType::TAdjustmentType() : TKindObject(AdjustmentTypeRef) {}

namespace {
// The group of a loaded row: from the group reference, under the type's
// director; a group that is not there keeps the row's ID.
void loadGroup(TAdjustmentType& t, const QString& directorCode) {
    // Clear would wipe the ID that the row's read left here, so it is set aside and put back.
    // Group ID 7 without such a row ends as ID 7 with an empty description; ID 0 leaves a cleared
    // group and reads nothing.
    const qint32 id = t.Group.ID;
    t.Group.Clear();
    t.Group.ID = id;
    if (id == 0)
        return;
    // Must be set before Load, so that the group is read through the same director as its type.
    t.Group.DB->DirectorCode = directorCode;
    t.Group.Load();
    t.Group.ID = id;
}
} // namespace

void TAdjustmentType::Load() {
    // Worked out before the base Load, so it reflects the flags as they stood when the caller
    // asked. One of the three is enough: reference loading is off, there is no reference manager,
    // or a reload is marked.
    const bool fromDB = !LoadFromReferenceFlag || !ReferenceManager || ReloadMark;
    TBASEObject::Load();
    // A copy out of the reference has its group already.
    if (fromDB && DB->IsLoaded())
        loadGroup(*this, DB->DirectorCode);
}

// Serves whole lists. Without an owning manager there is no list to fill, and a single object gets
// its group in Load.
void TAdjustmentTypeDB::ObjectsLoaded() {
    TBASEObjectManager* m = OwnerManager();
    if (!m)
        return;
    // Held through every group load, so another thread that wants this list waits until the last
    // group is in.
    auto g = m->LockList();
    for (const auto& o : m->GetList())
        loadGroup(*static_cast<TAdjustmentType*>(o.get()), o->DB->DirectorCode);
}

TmgrAdjustmentType::TmgrAdjustmentType() : TKindManager(AdjustmentTypeRef) {}

// Compares the group's ID alone, so a type whose group row is absent is still found. Asking for 0
// finds the first type without a group.
TAdjustmentType* TmgrAdjustmentType::ObjectByGroupID(qint32 groupID) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (auto* t = static_cast<TAdjustmentType*>(o.get()); t->Group.ID == groupID)
            return t;
    return nullptr;
}

// ---- unit functions ----------------------------------------------------------

TMovementType* MovementTypeReorder() { return typeByDescription("REORDER"); }
// Each call searches the reference again and keeps no pointer between calls. Once a row's
// description is changed in the table and reloaded, its function no longer finds it.
TMovementType* MovementTypeMovementIn() { return typeByDescription("MOVEMENT IN"); }
TMovementType* MovementTypeMovementOut() { return typeByDescription("MOVEMENT OUT"); }
TMovementType* MovementTypeStockTakeEntry() { return typeByDescription("STOCKTAKE ENTRY"); }
TMovementType* MovementTypeStockTakeGain() { return typeByDescription("STOCKTAKE GAIN"); }
TMovementType* MovementTypeStockTakeLoss() { return typeByDescription("STOCKTAKE LOSS"); }
TMovementType* MovementTypeDelivery() { return typeByDescription("DELIVERY"); }
TMovementType* MovementTypeSale() { return typeByDescription("SALE"); }

TAdjustmentGroup* AdjustmentGroupByID(qint32 id) {
    return inReference(AdjustmentGroupRef, [&](TmgrAdjustmentGroup& m) { return m.ByID(id); });
}
TAdjustmentGroup* AdjustmentGroupMeals() { return AdjustmentGroupByID(rows::agMeals); }
TAdjustmentGroup* AdjustmentGroupSpoilage() { return AdjustmentGroupByID(rows::agSpoilage); }
TAdjustmentGroup* AdjustmentGroupInventoryIn() { return AdjustmentGroupByID(rows::agInventoryIn); }
TAdjustmentGroup* AdjustmentGroupInventoryOut() { return AdjustmentGroupByID(rows::agInventoryOut); }

TAdjustmentType* AdjustmentTypeByID(qint32 id) {
    return inReference(AdjustmentTypeRef, [&](TmgrAdjustmentType& m) { return m.ByID(id); });
}

TAdjustmentGroup* AdjustmentGroupByMovementTypeID(qint32 movementTypeID) {
    return inReference(AdjustmentGroupRef,
                       [&](TmgrAdjustmentGroup& m) { return m.ObjectByMovementTypeID(movementTypeID); });
}

TAdjustmentType* AdjustmentTypeByGroupID(qint32 groupID) {
    return inReference(AdjustmentTypeRef, [&](TmgrAdjustmentType& m) { return m.ObjectByGroupID(groupID); });
}

// The probe is never loaded; it only lends the database object of its kind, which decides the
// table that is asked. The two checks below work the same way.
bool MovementTypeNameExists(qint32 id, const QString& name) {
    TMovementType probe;
    return descriptionElsewhere(*probe.DB, name, id);
}

bool AdjustmentGroupNameExists(qint32 id, const QString& name) {
    TAdjustmentGroup probe;
    return descriptionElsewhere(*probe.DB, name, id);
}

bool AdjustmentTypeNameExists(qint32 id, const QString& name) {
    TAdjustmentType probe;
    return descriptionElsewhere(*probe.DB, name, id);
}

// Can be called again: the row tables are declared each time, but an existing reference stays, and
// with it the objects callers got from it.
void InstallMovementTypeKinds() {
    for (auto spec : {rows::MovementTypeSpec, rows::AdjustmentGroupSpec, rows::AdjustmentTypeSpec})
        rows::DeclareRowTable(spec());
    if (!MovementTypeRef) {
        // Its own link to a reference is cut and reference loading turned off before it becomes
        // the reference, so that its Load does not turn back to itself. The two blocks below keep
        // this order.
        MovementTypeRef = new TmgrMovementType();
        MovementTypeRef->ReferenceManager = nullptr;
        MovementTypeRef->LoadFromReferenceFlag = false;
        MovementTypeRef->SetAsReference();
    }
    if (!AdjustmentGroupRef) {
        AdjustmentGroupRef = new TmgrAdjustmentGroup();
        AdjustmentGroupRef->ReferenceManager = nullptr;
        AdjustmentGroupRef->LoadFromReferenceFlag = false;
        AdjustmentGroupRef->SetAsReference();
    }
    if (!AdjustmentTypeRef) {
        AdjustmentTypeRef = new TmgrAdjustmentType();
        AdjustmentTypeRef->ReferenceManager = nullptr;
        AdjustmentTypeRef->LoadFromReferenceFlag = false;
        AdjustmentTypeRef->SetAsReference();
    }
}

// Deletes in the reverse order of the install. Objects handed out by the look-ups belong to these
// managers, so callers must have dropped them by now. The null pointers make later look-ups return
// null and let the install build new managers.
void RemoveMovementTypeKinds() {
    delete AdjustmentTypeRef;
    AdjustmentTypeRef = nullptr;
    delete AdjustmentGroupRef;
    AdjustmentGroupRef = nullptr;
    delete MovementTypeRef;
    MovementTypeRef = nullptr;
}

} // namespace objects
