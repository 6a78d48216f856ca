/*
 * Maps historical event groups to their table and loads the events they refer to only when one is
 * asked for. Reading a row brings in just the event IDs; IsEventSet turns an ID into a loaded
 * event at its first use and notes that ID in resolved_. The lookups of averaging and default
 * percentage events go through it, so a plain query may read from the database. Reading a row or
 * clearing the group resets the notes. Constructors here take HistoricalEventGroupRef, which is
 * created and destroyed by the last two functions.
 */
#include "objects/suites/historicaleventgroup.h"

#include "objects/suites/servicecharge.h"
#include "objects/venue/venuekind.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::suites {

TmgrHistoricalEventGroup* HistoricalEventGroupRef = nullptr;

namespace {
// Sizes resolved_ and bounds eventAt, so it must stay in step with the event members and the
// column list below.
constexpr int kEvents = 13; // three percentage events, ten averaged
const char* const kAvgEventColumns[10] = {"AvgEvent1ID", "AvgEvent2ID", "AvgEvent3ID", "AvgEvent4ID", "AvgEvent5ID",
                                          "AvgEvent6ID", "AvgEvent7ID", "AvgEvent8ID", "AvgEvent9ID", "AvgEvent10ID"};
} // namespace

// The group type is stored as its letter and the default mark set only by
// "Y"; the events are held by their IDs, each cleared as a row is read;
// the percentages are written with two decimals.
const TKindDecl<THistoricalEventGroup>& THistoricalEventGroup::Kind() {
    using G = THistoricalEventGroup;
    static const TKindDecl<G> k{
        kHistoricalEventGroupTable,
        Joined<G>({{Column<&G::Description>("Description"),
                    Coded<&G::GroupType, &G::GetGroupTypeAsChar, &G::SetGroupTypeAsChar>("GroupType", 1),
                    Column<&G::PercEventDefault>("PercEventDefault"), Reference<&G::PercEvent1>("PercEvent1ID"),
                    Rounded<&G::PercEvent1Percent, 2>("PercEvent1Percent"), Reference<&G::PercEvent2>("PercEvent2ID"),
                    Rounded<&G::PercEvent2Percent, 2>("PercEvent2Percent"), Reference<&G::PercEvent3>("PercEvent3ID"),
                    Rounded<&G::PercEvent3Percent, 2>("PercEvent3Percent")},
                   ElementReferences<&G::AvgEvents>(kAvgEventColumns),
                   {Column<&G::IsDefault>("IsDefault", 1, crExactlyY, TColumnKind::Text)}}),
        {},
        {.deletedByCode = true}};
    return k;
}

QString ReturnHistoricalEventGroupTypeAsChar(int type) { return type == gtAverage ? QStringLiteral("A") : QStringLiteral("P"); }

// Only an exact "A" gives the average type; an empty text or "a" loads as percentage and would be
// written back as "P".
THistoricalEventGroupType ReturnCharAsHistoricalEventGroupType(const QString& text) {
    return text == QLatin1String("A") ? gtAverage : gtPercentage;
}

THistoricalEventGroup::THistoricalEventGroup() : TKindObject(HistoricalEventGroupRef), resolved_(kEvents, 0) {}

// Indexes match the slots of resolved_: 3 gives AvgEvents[0], 12 gives AvgEvents[9], and 13 or a
// negative index gives null.
rows::TEvent* THistoricalEventGroup::eventAt(int index) {
    if (index == 0)
        return &PercEvent1;
    if (index == 1)
        return &PercEvent2;
    if (index == 2)
        return &PercEvent3;
    return index >= 3 && index < kEvents ? &AvgEvents[size_t(index - 3)] : nullptr;
}

// The event is found by address, not by ID, so two members with the same ID are loaded separately.
// An event that is not a member of this group is only checked, never loaded.
bool THistoricalEventGroup::IsEventSet(rows::TEvent& event) {
    for (int k = 0; k < kEvents; ++k) {
        rows::TEvent* e = eventAt(k);
        if (e != &event)
            continue;
        // One attempt per ID: changing a member from 7 to 9 loads again, while a failed load is
        // noted too and not repeated at each call.
        if (e->ID != 0 && resolved_[size_t(k)] != e->ID) {
            const qint32 id = e->ID;
            if (!e->LoadByID(id)) {
                // The ID is put back so that the group keeps its reference whatever the failed
                // load left there.
                e->ID = id;
                e->DB->SetLoadErr();
            }
            resolved_[size_t(k)] = id;
        }
        return e->ID != 0 && e->DB->IsLoaded();
    }
    return event.ID != 0 && event.DB->IsLoaded();
}

// Counts from 1 over the valid events only: with just the first and third set, n = 2 gives the
// third. Loading stops at the match.
rows::TEvent* THistoricalEventGroup::AvgEventValid(int n) {
    int found = 0;
    for (rows::TEvent& e : AvgEvents)
        if (IsEventSet(e) && ++found == n)
            return &e;
    return nullptr;
}

rows::TEvent* THistoricalEventGroup::PercEventDefaultEvent() {
    rows::TEvent* e = PercEventDefault == 1 ? &PercEvent1 : PercEventDefault == 2 ? &PercEvent2 : PercEventDefault == 3 ? &PercEvent3 : nullptr;
    return e && IsEventSet(*e) ? e : nullptr;
}

double THistoricalEventGroup::PercEventDefaultPercentage() {
    // The stored percentage counts only while its event loads. Past this check the default is 1, 2
    // or 3, so the last branch below means 3.
    if (!PercEventDefaultEvent())
        return 0;
    return PercEventDefault == 1 ? PercEvent1Percent : PercEventDefault == 2 ? PercEvent2Percent : PercEvent3Percent;
}

// No ID to be loaded equals 0, so each slot counts as untried again.
void THistoricalEventGroup::ClearRest() { std::fill(resolved_.begin(), resolved_.end(), 0); }

void THistoricalEventGroupDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    auto* g = static_cast<THistoricalEventGroup*>(OwnerObject());
    // All three are checked, including those whose event is not set.
    for (double p : {g->PercEvent1Percent, g->PercEvent2Percent, g->PercEvent3Percent})
        CheckAmount(lines, p, QStringLiteral("A historical event group's percentage"));
}

// A row read tries each event's load again on its next use.
void THistoricalEventGroupDB::LoadObject(TBASEQuery& query) {
    TKindDB::LoadObject(query);
    // Needed even when the new row has the same IDs: the read clears the events, and an old note
    // would stop them loading again.
    if (auto* g = static_cast<THistoricalEventGroup*>(OwnerObject()))
        g->ClearRest();
}

void THistoricalEventGroupDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrHistoricalEventGroup*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrHistoricalEventGroup::TmgrHistoricalEventGroup() : TKindManager(HistoricalEventGroupRef) {}

// The in-memory counterpart of GetWhereFilterSQL; change both together. An empty list matches
// every group.
bool TmgrHistoricalEventGroup::Matches(const THistoricalEventGroup& g) const {
    return Filter.IDList.isEmpty() || NumberInList(g.ID, Filter.IDList);
}

THistoricalEventGroup* TmgrHistoricalEventGroup::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const THistoricalEventGroup& x) { return x.Description == text; });
}

THistoricalEventGroup* TmgrHistoricalEventGroup::DefaultObject() {
    Load();
    // The lock ends on return, but the list still owns the group handed out.
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<THistoricalEventGroup*>(o.get())->IsDefault)
            return static_cast<THistoricalEventGroup*>(o.get());
    return nullptr;
}

void TmgrHistoricalEventGroup::SetDefaultById(qint32 id) {
    {
        // Each group is marked changed, even if its mark stays the same. An ID that no group has
        // leaves none as default. The inner block releases the lock before Save.
        auto g = LockList();
        for (const auto& o : GetList()) {
            auto* group = static_cast<THistoricalEventGroup*>(o.get());
            group->IsDefault = group->ID == id;
            group->DB->SetChanged();
        }
    }
    SetChanged();
    DB->SetChanged();
    Save();
}

bool HistoricalEventGroupNameExists(qint32 id, const QString& name) {
    THistoricalEventGroup probe;
    return NameExistsElsewhere(*probe.DB, QStringLiteral("Description"), name, id);
}

void InstallHistoricalEventGroupKind() {
    DeclareOwnTable(THistoricalEventGroup::Kind().Table());
    MakeReference<TmgrHistoricalEventGroup>(HistoricalEventGroupRef);
}

void RemoveHistoricalEventGroupKind() {
    delete HistoricalEventGroupRef;
    // Groups constructed later then pass null to their base instead of a dangling pointer.
    HistoricalEventGroupRef = nullptr;
}

} // namespace objects::suites
