/*
 * Maps tag types, tag statuses and tag history rows to their tables, builds the conditions their
 * lists load by, and fills combo boxes with tag types. For types and statuses a filter is applied
 * in two forms, as SQL in GetWhereFilterSQL and in memory in Matches, so a change to one needs the
 * same change in the other. The object and manager constructors pass the current TagTypeRef or
 * TagStatusRef to their base, so InstallTagTypeKinds has to run before code that relies on those
 * shared lists. History rows have no shared list; they are loaded by filter and can have their
 * balances recomputed.
 */
#include "objects/venue/tagtype.h"

#include <QComboBox>
#include <QSet>

#include "framework/bo/companion.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrTagType* TagTypeRef = nullptr;
TmgrTagStatus* TagStatusRef = nullptr;

// ---- tag types ----------------------------------------------------------------

const TKindDecl<TTagType>& TTagType::Kind() {
    using T = TTagType;
    // Code is declared as a column of the table but has no member in TTagType.
    static const TKindDecl<T> k{kTagTypeTable,
                                {Column<&T::Description>("Description"), Column<&T::HasCredit>("HasCredit"),
                                 Column<&T::ResetBalance>("ResetBalance"), Column<&T::ResetAmount>("ResetAmount"),
                                 Reference<&T::EventType>("EventTypeID")},
                                {{}, {{QStringLiteral("Code"), TColumnKind::Text, 50}}},
                                {.deletedByCode = true}};
    return k;
}

TTagType::TTagType() : TKindObject(TagTypeRef) {
    // The flag lives on the GUI object, so it is set after the new GUI is in place; set earlier,
    // it would go with the GUI being replaced.
    GUI = std::make_unique<TTagTypeGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TTagTypeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrTagType*>(OwnerManager());
    if (!m)
        return;
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
    // Rows of event type 0 belong to every event type: a filter of 5 selects the rows holding 5
    // and those holding 0.
    if (m->Filter.EventTypeID != 0)
        lines.Add(QStringLiteral("( EventTypeID = ? or EventTypeID = 0 ) "), {SqlInt(m->Filter.EventTypeID)});
}

void TTagTypeGUI::LoadComboBox(QComboBox* box) {
    auto* m = dynamic_cast<TBASEObjectManager*>(Owner);
    if (!box || !m)
        return;
    // Adding the first item to an empty box changes its current index, so signals are held back
    // while it fills.
    const QSignalBlocker block(box);
    auto g = m->LockList();
    for (const auto& o : m->GetList())
        framework::bo::AddComboEntry(box, static_cast<TTagType*>(o.get())->Description, o.get());
}

void TTagTypeGUI::LoadClerkFilteredComboBox(const TBASEObjectManager& manager, QComboBox* box) {
    if (!box)
        return;
    box->clear();
    {
        // The inner scope ends the signal block and the list lock before the selection is set
        // below.
        const QSignalBlocker block(box);
        auto g = manager.LockList();
        for (const auto& o : manager.GetList())
            if (o->ID != kClerkTagType)
                framework::bo::AddComboEntry(box, static_cast<TTagType*>(o.get())->Description, o.get());
    }
    // Qt takes -1 as no current item, the case when the manager holds nothing but the clerk type.
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

TmgrTagType::TmgrTagType() : TKindManager(TagTypeRef) {
    GUI = std::make_unique<TTagTypeGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

bool TmgrTagType::Matches(const TTagType& t) const {
    if (!Filter.IDList.isEmpty() && !NumberInList(t.ID, Filter.IDList))
        return false;
    // Same rule as the SQL filter: with EventTypeID 5, types of event type 5 or 0 pass and one of
    // event type 7 does not.
    return Filter.EventTypeID == 0 || t.EventType.ID == Filter.EventTypeID || t.EventType.ID == 0;
}

// ---- tag statuses -------------------------------------------------------------

const TKindDecl<TTagStatus>& TTagStatus::Kind() {
    using S = TTagStatus;
    static const TKindDecl<S> k{kTagStatusTable, {Column<&S::Description>("Description"), Column<&S::IsActive>("IsActive")},
                                {{}, {{QStringLiteral("Code"), TColumnKind::Text, 50}}},
                                {.deletedByCode = true}};
    return k;
}

TTagStatus::TTagStatus() : TKindObject(TagStatusRef) { GUI->ShowRemovedAsInactive = true; }

void TTagStatusDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrTagStatus*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrTagStatus::TmgrTagStatus() : TKindManager(TagStatusRef) { GUI->ShowRemovedAsInactive = true; }

bool TmgrTagStatus::Matches(const TTagStatus& t) const {
    return Filter.IDList.isEmpty() || NumberInList(t.ID, Filter.IDList);
}

// ---- tag history ----------------------------------------------------------------

const TKindDecl<TTagHistory>& TTagHistory::Kind() {
    using H = TTagHistory;
    using K = TColumnKind;
    // The columns from Adjusted to TillLogicalID have no member in TTagHistory. The TagID, ID pair
    // at the end fits how the list is read: one tag's rows, in ID order.
    static const TKindDecl<H> k{
        kTagHistoryTable,
        {Column<&H::TagID>("TagID"), Reference<&H::Sale>("SaleID"),
         Column<&H::PointsBefore>("PointsBefore", 0, crHundredths), Column<&H::Amount>("Amount", 0, crHundredths)},
        {{},
         {{QStringLiteral("Adjusted"), K::Flag},
          {QStringLiteral("ClerkID"), K::Integer},
          {QStringLiteral("MachineName"), K::Text, 50},
          {QStringLiteral("Code"), K::Text, 50},
          // A sale's charge names the sale's date and till.
          {QStringLiteral("SaleDate"), K::DateTime},
          {QStringLiteral("TillLogicalID"), K::Integer}},
         {},
         {{QStringLiteral("TagID"), QStringLiteral("ID")}}},
        {.deletedByCode = true}};
    return k;
}

TTagHistory::TTagHistory() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }

void TTagHistoryDB::GetWhereSQL(TSQLStrings& lines) {
    auto* h = dynamic_cast<TTagHistory*>(OwnerObject());
    // A key match looks the row up by its sale; without a sale ID the base condition is used.
    if (h && h->MatchByKey && h->Sale.ID != 0)
        lines.Add(QStringLiteral("  (SaleID = ?)"), {SqlInt(h->Sale.ID)});
    else
        TKindDB::GetWhereSQL(lines);
}

void TTagHistoryDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrTagHistory*>(OwnerManager());
    if (!m)
        return;
    // Strictly greater, so a caller passes the last ID it already has: AfterID 120 starts at 121.
    if (m->Filter.AfterID != 0)
        lines.Add(QStringLiteral(" ID > ?"), {SqlInt(m->Filter.AfterID)});
    if (m->Filter.TagID != 0)
        lines.Add(QStringLiteral(" TagID = ?"), {SqlInt(m->Filter.TagID)});
}

void TTagHistoryDB::GetOrderSQL(TSQLStrings& lines) {
    // Order matters for lists alone, and ResyncPointsBefore depends on it, since it carries the
    // balance from row to row.
    if (OwnerManager()) {
        lines.Add(QStringLiteral("ORDER BY"));
        lines.Add(QStringLiteral("  ID"));
    }
}

TmgrTagHistory::TmgrTagHistory() : TKindManager(nullptr) { GUI->ShowRemovedAsInactive = true; }

bool TmgrTagHistory::ResyncPointsBefore(double start) {
    // Held to the end of the method, so the tag check, the rewrite and the save work under one
    // lock.
    auto g = LockList();
    QSet<qint32> tags;
    for (const auto& o : GetList())
        tags.insert(static_cast<TTagHistory*>(o.get())->TagID);
    // Tested before the first write, so a refusal leaves the rows as they were. An empty list
    // passes and returns true.
    if (tags.size() > 1)
        return false;
    double running = start;
    for (const auto& o : GetList()) {
        auto* h = static_cast<TTagHistory*>(o.get());
        // With start 100 and amounts 30, -20 and 10, the rows get 100, 70 and 90. The closing 80
        // is not stored.
        h->PointsBefore = running;
        h->SetChanged();
        running -= h->Amount;
    }
    SetChanged();
    Save();
    return true;
}

bool TagTypeNameExists(qint32 id, const QString& description) {
    // The probe is not loaded; it lends its DB object, which stands for the table to search.
    TTagType probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool TagStatusNameExists(qint32 id, const QString& description) {
    TTagStatus probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

void InstallTagTypeKinds() {
    DeclareKindTable<TTagType>();
    DeclareKindTable<TTagStatus>();
    DeclareKindTable<TTagHistory>();
    MakeReference<TmgrTagType>(TagTypeRef);
    MakeReference<TmgrTagStatus>(TagStatusRef);
}

// Both pointers are reset to null, so an object constructed afterwards passes null to its base and
// not a deleted manager.
void RemoveTagTypeKinds() {
    delete TagStatusRef;
    TagStatusRef = nullptr;
    delete TagTypeRef;
    TagTypeRef = nullptr;
}

} // namespace objects::venue
