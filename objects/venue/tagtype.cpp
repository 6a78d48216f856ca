#include "objects/venue/tagtype.h"

#include <QComboBox>
#include <QSet>

#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrTagType* TagTypeRef = nullptr;
TmgrTagStatus* TagStatusRef = nullptr;

namespace {
void codeDeleted(TBASEObjectDB& db, TSQLStrings& lines) {
    AuditDeleteByCode(db, lines);
}
} // namespace

// ---- tag types ----------------------------------------------------------------

const TKindDecl<TTagType>& TTagType::Kind() {
    using T = TTagType;
    static const TKindDecl<T> k{kTagTypeTable,
                                {Column<&T::Description>("Description"), Column<&T::HasCredit>("HasCredit"),
                                 Column<&T::ResetBalance>("ResetBalance"), Column<&T::ResetAmount>("ResetAmount"),
                                 Reference<&T::EventType>("EventTypeID")},
                                {{}, {{QStringLiteral("Code"), TColumnKind::Text, 50}}},
                                {.deletedByCode = true}};
    return k;
}

TTagType::TTagType() : TKindObject(TagTypeRef) {
    GUI = std::make_unique<TTagTypeGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TTagTypeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrTagType*>(OwnerManager());
    if (!m)
        return;
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
    if (m->Filter.EventTypeID != 0)
        lines.Add(QStringLiteral("( EventTypeID = ? or EventTypeID = 0 ) "), {SqlInt(m->Filter.EventTypeID)});
}

void TTagTypeGUI::LoadComboBox(QComboBox* box) {
    auto* m = dynamic_cast<TBASEObjectManager*>(Owner);
    if (!box || !m)
        return;
    const QSignalBlocker block(box);
    auto g = m->LockList();
    for (const auto& o : m->GetList())
        box->addItem(static_cast<TTagType*>(o.get())->Description, QVariant::fromValue(static_cast<void*>(o.get())));
}

void TTagTypeGUI::LoadClerkFilteredComboBox(const TBASEObjectManager& manager, QComboBox* box) {
    if (!box)
        return;
    box->clear();
    {
        const QSignalBlocker block(box);
        auto g = manager.LockList();
        for (const auto& o : manager.GetList())
            if (o->ID != kClerkTagType)
                box->addItem(static_cast<TTagType*>(o.get())->Description,
                             QVariant::fromValue(static_cast<void*>(o.get())));
    }
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

TmgrTagType::TmgrTagType() : TKindManager(TagTypeRef) {
    GUI = std::make_unique<TTagTypeGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

bool TmgrTagType::Matches(const TTagType& t) const {
    if (!Filter.IDList.isEmpty() && !NumberInList(t.ID, Filter.IDList))
        return false;
    return Filter.EventTypeID == 0 || t.EventType.ID == Filter.EventTypeID || t.EventType.ID == 0;
}

// ---- tag statuses -------------------------------------------------------------

TTagStatus::TTagStatus() {
    DB = std::make_unique<TTagStatusDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = TagStatusRef;
    LoadFromReferenceFlag = TagStatusRef != nullptr;
}

void TTagStatus::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TTagStatus*>(source)) {
        Description = s->Description;
        IsActive = s->IsActive;
    }
}

void TTagStatus::Clear() {
    TBASEObject::Clear();
    Description.clear();
    IsActive = true;
}

void TTagStatusDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("Description"));
    lines.Add(QStringLiteral("IsActive"));
}

void TTagStatusDB::SetObjectStrings(TSQLStrings& lines) {
    auto* t = static_cast<TTagStatus*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlText(t->Description));
    lines.AddValue(SqlBool(t->IsActive));
}

void TTagStatusDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* t = static_cast<TTagStatus*>(OwnerObject());
    t->Description = q.FieldByName(QStringLiteral("Description")).AsString();
    t->IsActive = q.FieldByName(QStringLiteral("IsActive")).AsBoolean();
}

void TTagStatusDB::NextObject(TBASEQuery& q) { static_cast<TmgrTagStatus*>(OwnerManager())->Add()->DB->LoadObject(q); }

void TTagStatusDB::GetAuditDeleteSQL(TSQLStrings& lines) { codeDeleted(*this, lines); }

void TTagStatusDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrTagStatus*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrTagStatus::TmgrTagStatus() {
    DB = std::make_unique<TTagStatusDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = TagStatusRef;
    LoadFromReferenceFlag = TagStatusRef != nullptr;
}

void TmgrTagStatus::LoadFromReferenceObject(const TBASEObject* object) {
    auto* t = dynamic_cast<const TTagStatus*>(object);
    if (t && (Filter.IDList.isEmpty() || NumberInList(t->ID, Filter.IDList)))
        Add()->Assign(t);
}

// ---- tag history ----------------------------------------------------------------

TTagHistory::TTagHistory() {
    DB = std::make_unique<TTagHistoryDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TTagHistory::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TTagHistory*>(source)) {
        TagID = s->TagID;
        Sale.Assign(&s->Sale);
        PointsBefore = s->PointsBefore;
        Amount = s->Amount;
    }
}

void TTagHistory::Clear() {
    TBASEObject::Clear();
    TagID = 0;
    Sale.Clear();
    PointsBefore = Amount = 0;
}

void TTagHistoryDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"TagID", "SaleID", "PointsBefore", "Amount"})
        lines.Add(QLatin1String(c));
}

void TTagHistoryDB::SetObjectStrings(TSQLStrings& lines) {
    auto* h = static_cast<TTagHistory*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(h->TagID));
    lines.AddValue(SqlInt(h->Sale.ID));
    lines.AddValue(SqlAmount(h->PointsBefore));
    lines.AddValue(SqlAmount(h->Amount));
}

void TTagHistoryDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* h = static_cast<TTagHistory*>(OwnerObject());
    h->TagID = q.FieldByName(QStringLiteral("TagID")).AsInteger();
    h->Sale.Clear();
    h->Sale.ID = q.FieldByName(QStringLiteral("SaleID")).AsInteger();
    h->PointsBefore = q.FieldByName(QStringLiteral("PointsBefore")).AsFloat();
    h->Amount = q.FieldByName(QStringLiteral("Amount")).AsFloat();
}

void TTagHistoryDB::NextObject(TBASEQuery& q) { static_cast<TmgrTagHistory*>(OwnerManager())->Add()->DB->LoadObject(q); }

void TTagHistoryDB::GetAuditDeleteSQL(TSQLStrings& lines) { codeDeleted(*this, lines); }

void TTagHistoryDB::GetWhereSQL(TSQLStrings& lines) {
    auto* h = dynamic_cast<TTagHistory*>(OwnerObject());
    if (h && h->MatchByKey && h->Sale.ID != 0)
        lines.Add(QStringLiteral("  (SaleID = ?)"), {SqlInt(h->Sale.ID)});
    else
        TFieldListObjectDB::GetWhereSQL(lines);
}

void TTagHistoryDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrTagHistory*>(OwnerManager());
    if (!m)
        return;
    if (m->Filter.AfterID != 0)
        lines.Add(QStringLiteral(" ID > ?"), {SqlInt(m->Filter.AfterID)});
    if (m->Filter.TagID != 0)
        lines.Add(QStringLiteral(" TagID = ?"), {SqlInt(m->Filter.TagID)});
}

void TTagHistoryDB::GetOrderSQL(TSQLStrings& lines) {
    if (OwnerManager()) {
        lines.Add(QStringLiteral("ORDER BY"));
        lines.Add(QStringLiteral("  ID"));
    }
}

TmgrTagHistory::TmgrTagHistory() {
    DB = std::make_unique<TTagHistoryDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

bool TmgrTagHistory::ResyncPointsBefore(double start) {
    auto g = LockList();
    QSet<qint32> tags;
    for (const auto& o : GetList())
        tags.insert(static_cast<TTagHistory*>(o.get())->TagID);
    if (tags.size() > 1)
        return false;
    double running = start;
    for (const auto& o : GetList()) {
        auto* h = static_cast<TTagHistory*>(o.get());
        h->PointsBefore = running;
        h->SetChanged();
        running -= h->Amount;
    }
    SetChanged();
    Save();
    return true;
}

bool TagTypeNameExists(qint32 id, const QString& description) {
    TTagType probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool TagStatusNameExists(qint32 id, const QString& description) {
    TTagStatus probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

void InstallTagTypeKinds() {
    using K = TColumnKind;
    DeclareKindTable<TTagType>();
    DeclareMergedTable({kTagStatusTable,
                        {{QStringLiteral("Description"), K::Text, 50},
                         {QStringLiteral("IsActive"), K::Flag},
                         {QStringLiteral("Code"), K::Text, 50}},
                        {}});
    DeclareMergedTable({kTagHistoryTable,
                        {{QStringLiteral("TagID"), K::Integer},
                         {QStringLiteral("SaleID"), K::Integer},
                         {QStringLiteral("PointsBefore"), K::Float},
                         {QStringLiteral("Amount"), K::Float},
                         {QStringLiteral("Adjusted"), K::Flag},
                         {QStringLiteral("ClerkID"), K::Integer},
                         {QStringLiteral("MachineName"), K::Text, 50},
                         {QStringLiteral("Code"), K::Text, 50},
                         // A sale's charge names the sale's date and till.
                         {QStringLiteral("SaleDate"), K::DateTime},
                         {QStringLiteral("TillLogicalID"), K::Integer}},
                        {},
                        {{QStringLiteral("TagID"), QStringLiteral("ID")}}});
    if (!TagTypeRef) {
        TagTypeRef = new TmgrTagType();
        TagTypeRef->SetAsReference();
    }
    if (!TagStatusRef) {
        TagStatusRef = new TmgrTagStatus();
        TagStatusRef->SetAsReference();
    }
}

void RemoveTagTypeKinds() {
    delete TagStatusRef;
    TagStatusRef = nullptr;
    delete TagTypeRef;
    TagTypeRef = nullptr;
}

} // namespace objects::venue
