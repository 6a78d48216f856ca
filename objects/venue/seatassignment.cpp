/*
 * Loads, checks and saves seat numbering schemes, each with three lists of value ranges for seat,
 * row and section. The lists share one table and are told apart by a stored letter: LoadSubjects
 * filters by owner and letter, and SaveSubjects sets both again from the list a range sits in.
 * Save first marks the ranges of switched-off levels as removed, then writes, then queues the
 * location update. CheckRanges only reports bad ranges and Save here does not call it, so a caller
 * has to run it beforehand.
 */
#include "objects/venue/seatassignment.h"

#include "framework/bo/managerthread.h"
#include "framework/common/commonconvert.h"
#include "objects/venue/location.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrSeatAssignment* SeatAssignmentRef = nullptr;

namespace {
// Counts increments, not values: 100 steps from the start value reach the 101st value.
constexpr int kRangeSteps = 100;

} // namespace

// S means seat, not section, whose letter is C. LoadSubjects filters by the same letters, so a
// changed letter has to change there too, and rows already stored would no longer be found.
QString TSeatAssignmentRangeType::GetAsChar() const {
    switch (Value) {
    case saSeat:
        return QStringLiteral("S");
    case saRow:
        return QStringLiteral("R");
    case saSection:
        return QStringLiteral("C");
    }
    return {};
}

void TSeatAssignmentRangeType::SetAsChar(const QString& text) {
    const QString t = text.toUpper();
    Value = t == QLatin1String("R") ? saRow : t == QLatin1String("C") ? saSection : saSeat;
}

const TKindDecl<TSeatAssignmentRange>& TSeatAssignmentRange::Kind() {
    using R = TSeatAssignmentRange;
    // The level has no plain column type, so four functions write it as its letter, read it back,
    // copy it and clear it to saSeat.
    static const TKindDecl<R> k{
        kSeatAssignmentRangeTable,
        {Owner<&R::SeatAssignment>("SeatAssignmentID", ocKeepOwn),
         Custom<R>(
             "RangeType", TColumnKind::Text, 1, [](const R& r) { return SqlText(r.RangeType.GetAsChar()); },
             [](R& r, const TFieldValue& f) { r.RangeType.SetAsChar(f.AsString()); },
             [](R& r, const R& s) { r.RangeType.Assign(s.RangeType); }, [](R& r) { r.RangeType.Value = saSeat; }),
         Column<&R::RangeStartQty>("RangeStartQty"), Column<&R::RangeEndQty>("RangeEndQty")},
        {{}, {}, {}, {{QStringLiteral("SeatAssignmentID"), QStringLiteral("RangeType")}}},
        {.deletedByCode = true}};
    return k;
}

// The reference is null: ranges have no shared manager and live in the lists of their seat
// assignment.
TSeatAssignmentRange::TSeatAssignmentRange() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }

void TSeatAssignmentRangeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrSeatAssignmentRange*>(OwnerManager());
    // Without a range manager as owner there is no filter to read, and the condition stays empty.
    if (!m)
        return;
    // Each filter field that is set adds its own condition. LoadSubjects sets both, which narrows
    // the rows to one level of one seat assignment.
    if (m->Filter.SeatAssignment)
        lines.Add(QStringLiteral("  SeatAssignmentID = ?"), {SqlInt(m->Filter.SeatAssignment->ID)});
    if (!m->Filter.RangeType.isEmpty())
        lines.Add(QStringLiteral("  RangeType = ?"), {SqlText(m->Filter.RangeType)});
}

// Counts the increments from start to end. Equal values take 0 steps and pass; an end 100
// increments away stops the loop with steps at 100 and passes; one 101 away leaves it with steps
// at 101 and fails. An end that the increments do not reach, such as one lying before the start,
// fails by the same limit, which also keeps the loop finite.
QString TSeatAssignmentRange::CheckRange() const {
    static const framework::TCommonConvert convert;
    QString text = RangeStartQty;
    int steps = 0;
    while (steps <= kRangeSteps && text != RangeEndQty) {
        text = convert.AlphaNumericIncrement(text);
        ++steps;
    }
    if (steps <= kRangeSteps)
        return {};
    return QStringLiteral("(") + RangeStartQty + QLatin1Char(' ') + RangeEndQty + QLatin1Char(')');
}

TmgrSeatAssignmentRange::TmgrSeatAssignmentRange() : TKindManager(nullptr) { GUI->ShowRemovedAsInactive = true; }

QString TmgrSeatAssignmentRange::CheckRanges() const {
    QString result;
    // The lock is held for the whole walk, as the loop uses the list's objects in place.
    auto g = LockList();
    for (const auto& o : GetList()) {
        const QString r = static_cast<TSeatAssignmentRange*>(o.get())->CheckRange();
        if (!r.isEmpty())
            result = r;
    }
    return result;
}

const TKindDecl<TSeatAssignment>& TSeatAssignment::Kind() {
    using S = TSeatAssignment;
    static const TKindDecl<S> k{kSeatAssignmentTable,
                                {Column<&S::Description>("Description", 100), Column<&S::SeatEnabled>("SeatEnabled"),
                                 Column<&S::RowEnabled>("RowEnabled"), Column<&S::SectionEnabled>("SectionEnabled"),
                                 Column<&S::SeatLength>("SeatLength"), Column<&S::RowLength>("RowLength"),
                                 Column<&S::SectionLength>("SectionLength"), Column<&S::SeatDescription>("SeatDescription"),
                                 Column<&S::RowDescription>("RowDescription"),
                                 Column<&S::SectionDescription>("SectionDescription")},
                                {},
                                {.deletedByCode = true}};
    return k;
}

TSeatAssignment::TSeatAssignment() : TKindObject(SeatAssignmentRef) {
    GUI->ShowRemovedAsInactive = true;
    // Gives a new object its default captions and levels through ClearRest; the three range lists
    // do not exist yet at this point.
    Clear();
}

// The lists go while this object is still whole, because their filters and ranges point back to
// it.
TSeatAssignment::~TSeatAssignment() {
    SeatRanges.reset();
    RowRanges.reset();
    SectionRanges.reset();
}

void TSeatAssignment::ClearRest() {
    SeatEnabled = RowEnabled = SectionEnabled = true;
    SeatDescription = QStringLiteral("Seat");
    RowDescription = QStringLiteral("Row");
    SectionDescription = QStringLiteral("Section");
    LocationUpdatePending = false;
    // The lists exist only after CreateSubjects, so each is tested before it is emptied.
    for (auto* list : {SeatRanges.get(), RowRanges.get(), SectionRanges.get()})
        if (list)
            list->Clear();
}

void TSeatAssignment::CreateSubjects() {
    TBASEObject::CreateSubjects();
    SeatRanges = std::make_unique<TmgrSeatAssignmentRange>();
    RowRanges = std::make_unique<TmgrSeatAssignmentRange>();
    SectionRanges = std::make_unique<TmgrSeatAssignmentRange>();
}

void TSeatAssignment::DestroySubjects() {
    TBASEObject::DestroySubjects();
    SeatRanges.reset();
    RowRanges.reset();
    SectionRanges.reset();
}

void TSeatAssignment::LoadSubjects() {
    TBASEObject::LoadSubjects();
    const std::pair<TmgrSeatAssignmentRange*, const char*> levels[] = {
        {SeatRanges.get(), "S"}, {RowRanges.get(), "R"}, {SectionRanges.get(), "C"}};
    for (const auto& [list, code] : levels) {
        if (!list)
            continue;
        // The code and both filter fields must be set before Load: the filter builds the
        // condition, and each range read takes its owner from Filter.SeatAssignment.
        list->DB->DirectorCode = DB->DirectorCode;
        list->Filter.RangeType = QLatin1String(code);
        list->Filter.SeatAssignment = this;
        list->Load();
    }
}

void TSeatAssignment::AssignSubjects(const TBASEObject* source) {
    TBASEObject::AssignSubjects(source);
    auto* s = dynamic_cast<const TSeatAssignment*>(source);
    // A source whose lists were never created has no ranges to give, and this object's own lists
    // stay as they are. Testing SeatRanges is enough, since CreateSubjects makes all three
    // together.
    if (!s || !s->SeatRanges)
        return;
    if (!SeatRanges)
        CreateSubjects();
    SubjectState = sbActivated;
    SeatRanges->Assign(s->SeatRanges.get());
    RowRanges->Assign(s->RowRanges.get());
    SectionRanges->Assign(s->SectionRanges.get());
}

// The ranges of switched-off levels are marked before the base save so that this same save takes
// them out. With SeatEnabled and RowEnabled on and SectionEnabled off, only SectionRanges is
// marked. A level whose list was never created is passed over.
void TSeatAssignment::Save() {
    const std::pair<bool, TmgrSeatAssignmentRange*> levels[] = {
        {SeatEnabled, SeatRanges.get()}, {RowEnabled, RowRanges.get()}, {SectionEnabled, SectionRanges.get()}};
    for (const auto& [on, list] : levels)
        if (!on && list)
            list->SetAllRemoved();
    TBASEObject::Save();
    if (LocationUpdatePending)
        DoLocationUpdate();
    // The request lasts for one save; it has to be set again before the next save that should
    // queue an update.
    LocationUpdatePending = false;
}

void TSeatAssignment::SaveSubjects() {
    TBASEObject::SaveSubjects();
    const std::pair<TmgrSeatAssignmentRange*, TEnumSeatAssignmentRangeType> levels[] = {
        {SeatRanges.get(), saSeat}, {RowRanges.get(), saRow}, {SectionRanges.get(), saSection}};
    for (const auto& [list, type] : levels) {
        if (!list)
            continue;
        {
            // Ranges take owner and level from the list that holds them, whatever they held
            // before, so a caller can add one to RowRanges without setting its type. The lock ends
            // with this block, before the list is saved.
            auto g = list->LockList();
            for (const auto& o : list->GetList()) {
                auto* r = static_cast<TSeatAssignmentRange*>(o.get());
                r->SeatAssignment = this;
                r->RangeType.Value = type;
            }
        }
        list->Save();
    }
}

// The ranges are marked new along with their owner, so that a seat assignment turned into a new
// one does not go on using the old range rows.
void TSeatAssignment::SetSubjectsNew() {
    TBASEObject::SetSubjectsNew();
    for (auto* list : {SeatRanges.get(), RowRanges.get(), SectionRanges.get()})
        if (list)
            list->SetNew();
}

void TSeatAssignment::SetSubjectsRemoved() {
    TBASEObject::SetSubjectsRemoved();
    for (auto* list : {SeatRanges.get(), RowRanges.get(), SectionRanges.get()})
        if (list)
            list->SetAllRemoved();
}

// Levels are checked whether switched on or not, and a missing list counts as good. A bad row
// range from 1 to 500 gives "Row range must be with 100 characters (1 500)".
QStringList TSeatAssignment::CheckRanges() const {
    QStringList lines;
    const std::pair<const TmgrSeatAssignmentRange*, const char*> levels[] = {
        {SeatRanges.get(), "Seat"}, {RowRanges.get(), "Row"}, {SectionRanges.get(), "Section"}};
    for (const auto& [list, level] : levels) {
        const QString r = list ? list->CheckRanges() : QString();
        if (!r.isEmpty())
            lines << QLatin1String(level) + QStringLiteral(" range must be with 100 characters ") + r;
    }
    return lines;
}

void TSeatAssignment::DoLocationUpdate() { PostLocationSeatAssignmentUpdate(ID); }

void TSeatAssignmentDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrSeatAssignment*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrSeatAssignment::TmgrSeatAssignment() : TKindManager(SeatAssignmentRef) { GUI->ShowRemovedAsInactive = true; }

void TmgrSeatAssignment::LoadFromReferenceObject(const TBASEObject* object) {
    auto* s = dynamic_cast<const TSeatAssignment*>(object);
    // An empty IDList takes every seat assignment; otherwise only those whose ID is in the list
    // are copied.
    if (!s || (!Filter.IDList.isEmpty() && !NumberInList(s->ID, Filter.IDList)))
        return;
    Add()->Assign(s);
    // The loader thread, when there is one, gets the reference's own object and not the copy,
    // hence the const_cast.
    if (TManagerThread* thread = LoaderThread())
        thread->PerformUpdateProcedure(const_cast<TSeatAssignment*>(s));
}

TSeatAssignment* TmgrSeatAssignment::ObjectByDescription(const QString& text) {
    // The comparison is exact, upper and lower case included.
    return LoadedFirstWhere([&](const TSeatAssignment& s) { return s.Description == text; });
}

bool SeatAssignmentNameExists(qint32 id, const QString& name) {
    // The probe only lends its database companion to the query; nothing is read into it.
    TSeatAssignment probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(name), id);
}

void InstallSeatAssignmentKinds() {
    DeclareKindTable<TSeatAssignment>();
    DeclareKindTable<TSeatAssignmentRange>();
    MakeReference<TmgrSeatAssignment>(SeatAssignmentRef);
}

void RemoveSeatAssignmentKinds() {
    delete SeatAssignmentRef;
    // Cleared because objects built later pass this pointer to their base, which must not get the
    // deleted manager.
    SeatAssignmentRef = nullptr;
}

} // namespace objects::venue
