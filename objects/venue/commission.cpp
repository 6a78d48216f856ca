/*
 * Loads, orders, checks and saves commission groups together with their quantity ranges. A group
 * owns a range manager whose filter points back at the group; that one pointer limits the SQL and
 * gives each range read its owner. Reconciling first makes sure an open-ended range exists, then
 * walks the ranges by rising end and rewrites their starts, using the Reconciled marks as scratch
 * state. The shared group reference exists between InstallCommissionKinds and
 * RemoveCommissionKinds.
 */
#include "objects/venue/commission.h"

#include <cmath>
#include <QStringList>

#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrCommissionGroup* CommissionGroupRef = nullptr;

namespace {

// The cast is unchecked and the result is not owned: the callers keep the list locked and i below
// its size.
TCommissionGroupRange* rangeAt(const TObjectList& list, size_t i) { return static_cast<TCommissionGroupRange*>(list[i].get()); }

} // namespace

// ---- ranges -----------------------------------------------------------------

const TKindDecl<TCommissionGroupRange>& TCommissionGroupRange::Kind() {
    using R = TCommissionGroupRange;
    // An infinite end (-1) stays -1 when rounded.
    static const TKindDecl<R> k{kCommissionGroupRangeTable,
                                {Owner<&R::CommissionGroup>("CommissionGroupID", ocNone),
                                 Column<&R::RangeStartQty>("RangeStartQty", 0, crHundredths),
                                 Column<&R::RangeEndQty>("RangeEndQty", 0, crHundredths),
                                 Column<&R::CommissionRate>("CommissionRate", 0, crHundredths)},
                                {{}, {}, {}, {{QStringLiteral("CommissionGroupID")}}},
                                {.deletedByCode = true}};
    return k;
}

TCommissionGroupRange::TCommissionGroupRange() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }

// A range that has no range manager as owner, or whose manager has no group in its filter, gets no
// condition at all.
void TCommissionGroupRangeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrCommissionGroupRange*>(OwnerManager()); m && m->Filter.CommissionGroup)
        lines.Add(QStringLiteral("  CommissionGroupID = ?"), {SqlInt(m->Filter.CommissionGroup->ID)});
}

// Rounds to whole numbers for display only: a finite end of 12.75 shows as "13".
QString TCommissionGroupRange::RangeEndQtyDisplayString() const {
    if (IsRangeEndQtyInfinite())
        return QString::number(RangeStartQty, 'f', 0) + QLatin1Char('+');
    return QString::number(RangeEndQty, 'f', 0);
}

// Orders by end with the infinite range last, although its stored -1 is below every finite end. A
// null on either side counts as equal.
int RangeEndQtyCompare(const TCommissionGroupRange* a, const TCommissionGroupRange* b) {
    // Two infinite ends are equal here already, so the tests below meet at most one infinite
    // range.
    if (!a || !b || a->RangeEndQty == b->RangeEndQty)
        return 0;
    if (a->IsRangeEndQtyInfinite())
        return 1;
    if (b->IsRangeEndQtyInfinite())
        return -1;
    return a->RangeEndQty > b->RangeEndQty ? 1 : -1;
}

TmgrCommissionGroupRange::TmgrCommissionGroupRange() : TKindManager(nullptr) { GUI->ShowRemovedAsInactive = true; }

void TmgrCommissionGroupRange::SortByRangeEndQty() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        return RangeEndQtyCompare(static_cast<const TCommissionGroupRange*>(a), static_cast<const TCommissionGroupRange*>(b));
    });
}

TCommissionGroupRange* TmgrCommissionGroupRange::ObjectByInfiniteRangeEndQty() const {
    auto g = LockList();
    for (size_t i = 0; i < GetList().size(); ++i)
        if (rangeAt(GetList(), i)->IsRangeEndQtyInfinite())
            return rangeAt(GetList(), i);
    return nullptr;
}

// Finds the unremoved range with the lowest end above quantity, else the infinite one. With ends
// 10, 20 and -1, quantity 10 gives the range ending at 20, and quantity 20 gives the infinite
// range. A quantity of -1 means the infinite range has been passed, so nothing follows.
TCommissionGroupRange* TmgrCommissionGroupRange::ObjectByNextHighestRangeEndQty(double quantity, bool followOn) const {
    if (quantity == -1)
        return nullptr;
    auto g = LockList();
    TCommissionGroupRange* best = nullptr;
    for (size_t i = 0; i < GetList().size(); ++i) {
        TCommissionGroupRange* r = rangeAt(GetList(), i);
        if (r->IsRemoved())
            continue;
        // A follow-on step also accepts an end equal to quantity but skips marked ranges, so a
        // second range with the same end still gets its turn. For quantities from 0 up, an
        // infinite range's -1 never qualifies here; it comes in through the fallback below.
        const bool qualifies = followOn ? (r->RangeEndQty >= quantity && !r->Reconciled) : r->RangeEndQty > quantity;
        if (qualifies && (!best || r->RangeEndQty < best->RangeEndQty))
            best = r;
    }
    return best ? best : ObjectByInfiniteRangeEndQty();
}

double TmgrCommissionGroupRange::GetHighestRangeStartQty() const {
    auto g = LockList();
    double high = 0;
    for (size_t i = 0; i < GetList().size(); ++i)
        high = std::max(high, rangeAt(GetList(), i)->RangeStartQty);
    return high;
}

// Starting at 0 keeps the infinite range out, as its -1 can never be the maximum. An empty list
// gives 0.
double TmgrCommissionGroupRange::GetHighestFiniteRangeEndQty() const {
    auto g = LockList();
    double high = 0;
    for (size_t i = 0; i < GetList().size(); ++i)
        high = std::max(high, rangeAt(GetList(), i)->RangeEndQty);
    return high;
}

// Works in list order, so call SortByRangeEndQty first if the order is not certain. 1-10, 11-20,
// 21+ passes; 1-10, 12-20 fails because 12 is not 10 + 1. The start of the first range is not
// compared with anything.
bool TmgrCommissionGroupRange::ValidateRanges() const {
    auto g = LockList();
    const TCommissionGroupRange* previous = nullptr;
    for (size_t i = 0; i < GetList().size(); ++i) {
        const TCommissionGroupRange* r = rangeAt(GetList(), i);
        if (r->IsRemoved())
            continue;
        // With -1 replaced by the large quantity, an infinite range passes the end-before-start
        // test, and an ordinary range listed after it fails the follow-on test.
        const double end = r->IsRangeEndQtyInfinite() ? kInfiniteRangeQty : r->RangeEndQty;
        if (end < r->RangeStartQty)
            return false;
        if (previous) {
            const double previousEnd = previous->IsRangeEndQtyInfinite() ? kInfiniteRangeQty : previous->RangeEndQty;
            if (r->RangeStartQty != previousEnd + 1)
                return false;
        }
        previous = r;
    }
    return true;
}

// The infinite range has to be there before the starts are set: the walk ends on it and gives it
// its start.
void TmgrCommissionGroupRange::ReconcileRanges() {
    ReconcileRanges_Infinity();
    ReconcileRanges_StartQtys();
}

void TmgrCommissionGroupRange::ReconcileRanges_Infinity() {
    if (ObjectByInfiniteRangeEndQty())
        return;
    const double start = GetHighestRangeStartQty();
    TCommissionGroupRange* r = Add();
    r->CommissionGroup = Filter.CommissionGroup;
    // A provisional start: ReconcileRanges_StartQtys replaces it when the walk reaches this range.
    r->RangeStartQty = start;
    r->RangeEndQty = -1;
    r->CommissionRate = 0;
}

// Chains the ranges by rising end. Ends 10, 20 and -1 get the starts 1, 11 and 21; previousEnd is
// then -1, for which the lookup returns null, and the walk stops. Ends and rates are left alone.
void TmgrCommissionGroupRange::ReconcileRanges_StartQtys() {
    // Marks left from elsewhere would make the follow-on lookup pass over ranges.
    ClearAllReconciledFlags();
    double previousEnd = 0;
    bool followOn = false;
    // Every pass marks one range, so the walk ends after at most one pass per range.
    for (int guard = GetCount() + 1; guard > 0; --guard) {
        TCommissionGroupRange* r = ObjectByNextHighestRangeEndQty(previousEnd, followOn);
        if (!r || r->Reconciled)
            break;
        r->RangeStartQty = previousEnd + 1;
        r->Reconciled = true;
        // Called for each range the walk reaches, even if its start was already right.
        r->SetChanged();
        previousEnd = r->RangeEndQty;
        followOn = true;
    }
    ClearAllReconciledFlags();
}

void TmgrCommissionGroupRange::ClearAllReconciledFlags() {
    auto g = LockList();
    for (size_t i = 0; i < GetList().size(); ++i)
        rangeAt(GetList(), i)->Reconciled = false;
}

// ---- groups -----------------------------------------------------------------

const TKindDecl<TCommissionGroup>& TCommissionGroup::Kind() {
    static const TKindDecl<TCommissionGroup> k{
        kCommissionGroupTable, {Column<&TCommissionGroup::Description>("Description", 100)}, {}, {.deletedByCode = true}};
    return k;
}

TCommissionGroup::TCommissionGroup() : TKindObject(CommissionGroupRef) { GUI->ShowRemovedAsInactive = true; }

void TCommissionGroupDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrCommissionGroup*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

// The ranges point back at this group, so they go while its members still exist.
TCommissionGroup::~TCommissionGroup() { Ranges.reset(); }

// Replaces any earlier range manager together with its ranges. The new one starts without loading;
// its filter must be set before Load, which takes both the SQL condition and the owner of the
// ranges from it.
void TCommissionGroup::CreateSubjects() {
    TBASEObject::CreateSubjects();
    Ranges = std::make_unique<TmgrCommissionGroupRange>();
    Ranges->Filter.CommissionGroup = this;
}

void TCommissionGroup::DestroySubjects() {
    TBASEObject::DestroySubjects();
    Ranges.reset();
}

void TCommissionGroup::LoadSubjects() {
    TBASEObject::LoadSubjects();
    if (Ranges)
        Ranges->Load();
}

// A source of another type, or one without ranges, leaves this group's ranges as they are.
void TCommissionGroup::AssignSubjects(const TBASEObject* source) {
    TBASEObject::AssignSubjects(source);
    auto* s = dynamic_cast<const TCommissionGroup*>(source);
    if (!s || !s->Ranges)
        return;
    if (!Ranges)
        CreateSubjects();
    // Set by hand, since these ranges come from the source and not through LoadSubjects.
    SubjectState = sbActivated;
    Ranges->Assign(s->Ranges.get());
}

// CommissionGroupID is written from each range's owner pointer, so the ranges are pointed at this
// group first; copied ones may have no owner or another. The lock taken here is released before
// Save begins.
void TCommissionGroup::SaveSubjects() {
    TBASEObject::SaveSubjects();
    if (!Ranges)
        return;
    {
        auto g = Ranges->LockList();
        for (const auto& o : Ranges->GetList())
            static_cast<TCommissionGroupRange*>(o.get())->CommissionGroup = this;
    }
    Ranges->Save();
}

void TCommissionGroup::SetSubjectsNew() {
    TBASEObject::SetSubjectsNew();
    if (Ranges)
        Ranges->SetNew();
}

void TCommissionGroup::SetSubjectsRemoved() {
    TBASEObject::SetSubjectsRemoved();
    if (Ranges)
        Ranges->SetAllRemoved();
}

TmgrCommissionGroup::TmgrCommissionGroup() : TKindManager(CommissionGroupRef) { GUI->ShowRemovedAsInactive = true; }

// The in-memory counterpart of the IDList condition in GetWhereFilterSQL; change the two together.
// An empty list lets every group through.
bool TmgrCommissionGroup::Matches(const TCommissionGroup& group) const {
    return Filter.IDList.isEmpty() || NumberInList(group.ID, Filter.IDList);
}

TCommissionGroup* TmgrCommissionGroup::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const TCommissionGroup& g) { return g.Description == text; });
}

// Exports the list as it stands, without loading it first. Old entries of the target are dropped;
// a null target gives false.
bool TmgrCommissionGroup::ExportDescriptionsToStrings(QStringList* list) const {
    if (!list)
        return false;
    list->clear();
    auto g = LockList();
    for (const auto& o : GetList())
        *list << static_cast<TCommissionGroup*>(o.get())->Description;
    return true;
}

// The probe only lends its DB for the query. The row with this id does not count, so a group can
// keep its own name.
bool CommissionGroupNameExists(qint32 id, const QString& description) {
    TCommissionGroup probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

void InstallCommissionKinds() {
    DeclareKindTable<TCommissionGroup>();
    DeclareKindTable<TCommissionGroupRange>();
    MakeReference<TmgrCommissionGroup>(CommissionGroupRef);
}

// Nulling the pointer matters: group constructors pass it to their base and would otherwise hand
// on a deleted manager.
void RemoveCommissionKinds() {
    delete CommissionGroupRef;
    CommissionGroupRef = nullptr;
}

} // namespace objects::venue
