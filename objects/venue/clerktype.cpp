/*
 * Maps clerk types, access areas and access levels to their tables and gives each clerk type three
 * owned link lists: levels, areas and tag types. The lists do not exist in a new clerk type;
 * CreateSubjects makes them, and the load, assign and save steps after it use them without a null
 * check. Filters work twice, as a SQL condition in GetWhereFilterSQL and as an in-memory test in
 * Matches, and the two must stay in step. The shared reference managers are made by
 * InstallClerkTypeKinds and handed to each object's base class on construction.
 */
#include "objects/venue/clerktype.h"

#include "framework/bo/boservices.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

// Null until InstallClerkTypeKinds runs and again after RemoveClerkTypeKinds. The constructors
// below read these pointers at the moment an object is made.
TmgrClerkType* ClerkTypeRef = nullptr;
TmgrAccessArea* AccessAreaRef = nullptr;
TmgrAccessLevel* AccessLevelRef = nullptr;

// The header passes this function itself as a template argument of the link class, so its
// signature is part of that type. The static local is built on the first call, which keeps it
// independent of initialisation order between source files.
const TLinkSpec& ClerkTypeAccessAreaSpec() {
    static const TLinkSpec s{QStringLiteral("tblClerkTypeAccessArea"), QStringLiteral("ClerkTypeID"),
                             QStringLiteral("AccessAreaID")};
    return s;
}
const TLinkSpec& ClerkTypeAccessLevelSpec() {
    static const TLinkSpec s{QStringLiteral("tblClerkTypeAccessLevel"), QStringLiteral("ClerkTypeID"),
                             QStringLiteral("AccessLevelID")};
    return s;
}
const TLinkSpec& ClerkTypeTagTypeSpec() {
    static const TLinkSpec s{QStringLiteral("tblClerkTypeTagType"), QStringLiteral("ClerkTypeID"),
                             QStringLiteral("TagTypeID")};
    return s;
}

// ---- access areas and levels ------------------------------------------------

const TKindDecl<TAccessArea>& TAccessArea::Kind() {
    // Code is not a column, so loading a row does not fill it; AssignRest and ClearRest deal with
    // it instead.
    static const TKindDecl<TAccessArea> k{kAccessAreaTable, {Column<&TAccessArea::Description>("Description")}};
    return k;
}

TAccessArea::TAccessArea() : TKindObject(AccessAreaRef) { GUI->ShowRemovedAsInactive = true; }

bool TAccessArea::ObjectMatch(const TBASEObject* other, const QString& key) const {
    // Loading by ID from the reference finds the area by its ID.
    if (key == QLatin1String("ID"))
        return TBASEObject::ObjectMatch(other, key);
    // A null or differently typed object gives a null cast and so no match.
    auto* a = dynamic_cast<const TAccessArea*>(other);
    return a && a->Code == Code;
}

void TAccessAreaDB::GetWhereFilterSQL(TSQLStrings& lines) {
    // Cleared first, so without an owning manager of this type the filter ends up with no
    // condition.
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrAccessArea*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrAccessArea::TmgrAccessArea() : TKindManager(AccessAreaRef) { GUI->ShowRemovedAsInactive = true; }

bool TmgrAccessArea::Matches(const TAccessArea& a) const {
    // In-memory counterpart of the SQL filter above: both test ID against Filter.IDList. An empty
    // list lets each area through.
    return Filter.IDList.isEmpty() || NumberInList(a.ID, Filter.IDList);
}

TAccessArea* TmgrAccessArea::ObjectByCode(const QString& code) {
    return LoadedFirstWhere([&](const TAccessArea& a) { return a.Code == code; });
}

const TKindDecl<TAccessLevel>& TAccessLevel::Kind() {
    using L = TAccessLevel;
    static const TKindDecl<L> k{kAccessLevelTable,
                                {Column<&L::LogicalID>("LogicalID"), Column<&L::Description>("Description")}};
    return k;
}

TAccessLevel::TAccessLevel() : TKindObject(AccessLevelRef) { GUI->ShowRemovedAsInactive = true; }

bool TAccessLevel::ObjectMatch(const TBASEObject* other, const QString& key) const {
    if (key == QLatin1String("ID"))
        return TBASEObject::ObjectMatch(other, key);
    auto* a = dynamic_cast<const TAccessLevel*>(other);
    return a && a->Code == Code;
}

// Levels are filtered by LogicalID, not by ID as areas are. Matches below tests the same field.
void TAccessLevelDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrAccessLevel*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
}

TmgrAccessLevel::TmgrAccessLevel() : TKindManager(AccessLevelRef) { GUI->ShowRemovedAsInactive = true; }

bool TmgrAccessLevel::Matches(const TAccessLevel& a) const {
    return Filter.LogicalIDList.isEmpty() || NumberInList(a.LogicalID, Filter.LogicalIDList);
}

TAccessLevel* TmgrAccessLevel::ObjectByCode(const QString& code) {
    return LoadedFirstWhere([&](const TAccessLevel& a) { return a.Code == code; });
}

// Lists areas by ID, while the level version below uses LogicalID. The masks further down make the
// same choice of number for each kind.
QString TmgrClerkTypeAccessArea::ListAsString() const {
    return Joined([](const TClerkTypeAccessArea& l) { return l.Linked.ID; }, true, QStringLiteral(", "));
}
QString TmgrClerkTypeAccessLevel::ListAsString() const {
    return Joined([](const TClerkTypeAccessLevel& l) { return l.Linked.LogicalID; }, true, QStringLiteral(", "));
}
QString TmgrClerkTypeTagType::ListAsString() const {
    return Joined([](const TClerkTypeTagType& l) { return l.Linked.ID; }, true, QStringLiteral(", "));
}

// Numbers 1, 3, 3 and 40 give 5: 1 sets bit 0 (value 1), 3 sets bit 2 (value 4), the repeated 3
// changes nothing because bits are ORed, and 40 is logged and skipped. An empty list gives 0.
// Number 32 sets the top bit, so the returned signed value is then negative; compare bits, not
// size.
qint32 LinkNumbersAsMask(const QList<qint32>& numbers, const QString& what) {
    quint32 mask = 0;
    for (qint32 n : numbers) {
        // The check must come before the shift: shifting a 32-bit value by a negative count or by
        // 32 or more is undefined.
        if (n < 1 || n > 32) {
            LogLine(QStringLiteral("Clerk type"), what + QStringLiteral(" %1 has no bit of the mask (1-32): left out").arg(n));
            continue;
        }
        mask |= quint32(1) << (n - 1);
    }
    return qint32(mask);
}

// ---- clerk types ----------------------------------------------------------------

const TKindDecl<TClerkType>& TClerkType::Kind() {
    using T = TClerkType;
    // Holds just the columns of the clerk type's own row. Code and the three link lists are
    // outside it, so the Rest and Subjects methods have to carry them.
    static const TKindDecl<T> k{kClerkTypeTable,
                                {Column<&T::LogicalID>("LogicalID"), Column<&T::Description>("Description"),
                                 Column<&T::Allowance>("Allowance", 0, crHundredths),
                                 Column<&T::CreditLimit>("CreditLimit", 0, crHundredths),
                                 Reference<&T::Department>("DepartmentID")}};
    return k;
}

TClerkType::TClerkType() : TKindObject(ClerkTypeRef) {
    GUI->ShowRemovedAsInactive = true;
    // The three list pointers are still null here; this state records that they have yet to be
    // created.
    SubjectState = sbUncreated;
}

TClerkType::~TClerkType() = default;

// Resets what the column declaration does not cover. The lists may not have been created yet,
// hence the null checks; existing ones are emptied but kept, so their Owner stays set.
void TClerkType::ClearRest() {
    Code.clear();
    if (AccessLevels)
        AccessLevels->Clear();
    if (AccessAreas)
        AccessAreas->Clear();
    if (TagTypes)
        TagTypes->Clear();
}

bool TClerkType::ObjectMatch(const TBASEObject* other, const QString& key) const {
    if (key == QLatin1String("ID"))
        return TBASEObject::ObjectMatch(other, key);
    // For keys other than "ID", two clerk types are the same when their LogicalID is equal,
    // whatever their ID or description.
    auto* t = dynamic_cast<const TClerkType*>(other);
    return t && t->LogicalID == LogicalID;
}

void TClerkType::CreateSubjects() {
    AccessLevels = std::make_unique<TmgrClerkTypeAccessLevel>();
    AccessAreas = std::make_unique<TmgrClerkTypeAccessArea>();
    TagTypes = std::make_unique<TmgrClerkTypeTagType>();
    // Each list points back to this clerk type, so the pointer holds only as long as the lists
    // stay with this object.
    AccessLevels->Owner = AccessAreas->Owner = TagTypes->Owner = this;
    TBASEObject::CreateSubjects();
}

void TClerkType::DestroySubjects() {
    AccessLevels.reset();
    AccessAreas.reset();
    TagTypes.reset();
    TBASEObject::DestroySubjects();
}

void TClerkType::LoadSubjects() {
    // The element type is spelled out because the three pointers have different types and a plain
    // braced list could not deduce one. Each list is emptied before it is read, so links held from
    // before do not linger. The lists must already exist.
    for (TBASEObjectManager* m : std::initializer_list<TBASEObjectManager*>{AccessLevels.get(), AccessAreas.get(), TagTypes.get()}) {
        m->Clear();
        m->LoadFromDB();
    }
    TBASEObject::LoadSubjects();
}

void TClerkType::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TClerkType*>(source);
    // Testing one list is enough, since CreateSubjects and DestroySubjects make and drop the three
    // together. A source without lists leaves this object's links as they are. The target's own
    // lists are not tested and must have been created.
    if (s && s->AccessLevels) {
        AccessLevels->Assign(s->AccessLevels.get());
        AccessAreas->Assign(s->AccessAreas.get());
        TagTypes->Assign(s->TagTypes.get());
    }
    TBASEObject::AssignSubjects(source);
}

// Passes this clerk type to each list as the owner of the links being saved. The lists must exist
// by now.
void TClerkType::SaveSubjects() {
    AccessLevels->SaveWithOwner(this);
    AccessAreas->SaveWithOwner(this);
    TagTypes->SaveWithOwner(this);
}

void TClerkType::SetSubjectsNew() {
    AccessLevels->SetAllNew();
    AccessAreas->SetAllNew();
    TagTypes->SetAllNew();
    TBASEObject::SetSubjectsNew();
}

void TClerkType::SetSubjectsRemoved() {
    AccessLevels->SetAllRemoved();
    AccessAreas->SetAllRemoved();
    TagTypes->SetAllRemoved();
}

void TClerkType::SetLogicalIDAsString(const QString& text) { LogicalID = LogicalIDFromText(text); }

bool TClerkType::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

QString TClerkType::AccessAreasAsString() {
    // Has to run before the list is touched, because the pointer is null in a newly made clerk
    // type. The other three accessors below start the same way.
    ActivateSubjects(true, false);
    return AccessAreas->ListAsString();
}

QString TClerkType::AccessLevelsAsString() {
    ActivateSubjects(true, false);
    return AccessLevels->ListAsString();
}

qint32 TClerkType::AccessAreasAsInteger() {
    ActivateSubjects(true, false);
    QList<qint32> numbers;
    // The guard lives until the method returns, so the list stays locked while it is walked and
    // while the mask is built.
    auto g = AccessAreas->LockList();
    // Selection is not looked at: a link to area 2 that is not selected still adds 2 to the mask,
    // though AccessAreasAsString leaves it out.
    for (const auto& o : AccessAreas->GetList())
        numbers << static_cast<TClerkTypeAccessArea*>(o.get())->Linked.ID;
    return LinkNumbersAsMask(numbers, QStringLiteral("Access area"));
}

qint32 TClerkType::AccessLevelsAsInteger() {
    ActivateSubjects(true, false);
    QList<qint32> numbers;
    auto g = AccessLevels->LockList();
    for (const auto& o : AccessLevels->GetList())
        numbers << static_cast<TClerkTypeAccessLevel*>(o.get())->Linked.LogicalID;
    return LinkNumbersAsMask(numbers, QStringLiteral("Access level"));
}

void TClerkTypeDB::GetWhereSQL(TSQLStrings& lines) {
    auto* t = dynamic_cast<TClerkType*>(OwnerObject());
    // Looks the row up by LogicalID when MatchByKey is set. A LogicalID of 0 counts as not set and
    // falls back to the base class condition, so it cannot pick up rows that store 0.
    if (t && t->MatchByKey && t->LogicalID != 0)
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(t->LogicalID)});
    else
        TKindDB::GetWhereSQL(lines);
}

void TClerkTypeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrClerkType*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
}

TmgrClerkType::TmgrClerkType() : TKindManager(ClerkTypeRef) {
    GUI->ShowRemovedAsInactive = true;
    ReferenceName = QStringLiteral("CLERKTYPE");
}

bool TmgrClerkType::Matches(const TClerkType& t) const {
    return Filter.LogicalIDList.isEmpty() || t.LogicalIDExistsInIDList(Filter.LogicalIDList);
}

// Code is not loaded from the table, so this finds clerk types whose Code was set in memory.
TClerkType* TmgrClerkType::ObjectByCode(const QString& code) {
    return LoadedFirstWhere([&](const TClerkType& t) { return t.Code == code; });
}

TClerkType* TmgrClerkType::ObjectByLogicalID(qint32 logicalID) {
    return LoadedFirstWhere([&](const TClerkType& t) { return t.LogicalID == logicalID; });
}

bool ClerkTypeNameExists(qint32 id, const QString& description) {
    // The probe is an empty clerk type made for its DB member, which the check needs to query the
    // table; no row is loaded into it. The four checks below work the same way.
    TClerkType probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool ClerkTypeLogicalIDExists(qint32 id, qint32 logicalID) {
    TClerkType probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

bool AccessAreaNameExists(qint32 id, const QString& description) {
    TAccessArea probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool AccessLevelNameExists(qint32 id, const QString& description) {
    TAccessLevel probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool AccessLevelLogicalIDExists(qint32 id, qint32 logicalID) {
    TAccessLevel probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

void InstallClerkTypeKinds() {
    using K = TColumnKind;
    DeclareKindTable<TClerkType>();
    DeclareKindTable<TAccessArea>();
    DeclareKindTable<TAccessLevel>();
    // The three link tables have the same shape, two integer columns named by their spec, so one
    // loop declares them. A new link table needs its spec added here.
    for (auto spec : {ClerkTypeAccessAreaSpec, ClerkTypeAccessLevelSpec, ClerkTypeTagTypeSpec}) {
        const TLinkSpec& s = spec();
        DeclareMergedTable({s.table,
                            {{s.ownerColumn, K::Integer}, {s.linkedColumn, K::Integer}},
                            {},
                            {{s.ownerColumn}}});
    }
    // The references come after the table declarations, with clerk types last.
    MakeReference<TmgrAccessArea>(AccessAreaRef);
    MakeReference<TmgrAccessLevel>(AccessLevelRef);
    MakeReference<TmgrClerkType>(ClerkTypeRef);
}

// Deletes in the reverse order of creation. Each pointer is set to null afterwards, so an object
// constructed later gets null and not a dangling manager, and a second call does nothing.
void RemoveClerkTypeKinds() {
    delete ClerkTypeRef;
    ClerkTypeRef = nullptr;
    delete AccessLevelRef;
    AccessLevelRef = nullptr;
    delete AccessAreaRef;
    AccessAreaRef = nullptr;
}

} // namespace objects::venue
