#include "objects/events/eventhistory.h"
#include "objects/events/eventvalues.h"
#include "objects/venue/venuequery.h"

#include "framework/db/schema.h"
#include "objects/events/event.h"
#include "platform/datetime.h"

using namespace framework::db;

namespace objects {

TmgrDeposit* DepositRef = nullptr;

const TKindDecl<TEventHistory>& TEventHistory::Kind() {
    using H = TEventHistory;
    auto event = Owner<&H::Event>("EventID");
    event.clear = [](H&) {};
    static const TKindDecl<H> k{kEventHistoryTable,
                                {event, Column<&H::StartTime>("StartTime", 0, crPlain, TColumnKind::DateTime),
                                 Column<&H::EndTime>("EndTime", 0, crPlain, TColumnKind::DateTime)},
                                {{}, {{QStringLiteral("Code"), TColumnKind::Text, 20}}, {}, {{QStringLiteral("EventID")}}},
                                {.deletedByCode = true}};
    return k;
}

TEventHistory::TEventHistory() : TKindObject(nullptr) {}

QString TEventHistory::DisplayString() const {
    return QLocale::c().toString(platform::fromDateTimeValue(StartTime), QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

void TEventHistoryDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    RefuseImpossibleValues(lines, TableName());
}

void TEventHistoryDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrEventHistory*>(OwnerManager()))
        lines.Add(QStringLiteral("  EventID = ?"), {SqlInt(m->Event ? m->Event->ID : 0)});
}

TmgrEventHistory::TmgrEventHistory(TEvent* event) : TKindManager(nullptr), Event(event) {}

TEventHistory* TmgrEventHistory::ObjectByStart() {
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->IsOpenRun())
            return GetItem(i);
    return nullptr;
}

TEventHistory* TmgrEventHistory::ObjectByStop() {
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->EndTime > 1)
            return GetItem(i);
    return nullptr;
}

TEventHistory* TmgrEventHistory::ObjectByTime(double time) {
    for (int i = 0; i < GetCount(); ++i) {
        TEventHistory* h = GetItem(i);
        if (h->StartTime < time && (h->EndTime < 1 || h->EndTime > time))
            return h;
    }
    return nullptr;
}

// ---- deposits ---------------------------------------------------------------

TDeposit::TDeposit() {
    DB = std::make_unique<TDepositDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = DepositRef;
    LoadFromReferenceFlag = DepositRef != nullptr;
    Event.SkipReconcile = true;
}

void TDeposit::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* d = dynamic_cast<const TDeposit*>(source)) {
        Event.Assign(&d->Event);
        Description = d->Description;
        Deposit = d->Deposit;
        Created = d->Created;
        EventPending = d->EventPending;
    }
}

void TDeposit::Clear() {
    TBASEObject::Clear();
    Event.Clear();
    Description.clear();
    Deposit = Created = 0;
    EventPending = false;
}

void TDeposit::Load() {
    TBASEObject::Load();
    LoadEvent();
}

void TDeposit::LoadEvent() {
    if (!EventPending)
        return;
    EventPending = false;
    const qint32 id = Event.ID;
    if (id == 0)
        return;
    Event.DB->DirectorCode = DB->DirectorCode;
    Event.Load();
    if (Event.ID == 0) // no such event: the deposit keeps its number
        Event.ID = id;
}

QString TDeposit::InformationString() const { return QStringLiteral("Event:") + Event.Description; }

void TDepositDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"EventID", "Description", "Deposit", "Created"})
        lines.Add(QLatin1String(c));
}

void TDepositDB::SetObjectStrings(TSQLStrings& lines) {
    auto* d = static_cast<TDeposit*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(d->Event.ID));
    lines.AddValue(SqlText(d->Description));
    lines.AddValue(venue::SqlAmount(d->Deposit));
    lines.AddValue(SqlDate(d->Created));
    RefuseImpossibleValues(lines, TableName());
}

void TDepositDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* d = static_cast<TDeposit*>(OwnerObject());
    d->Event.Clear();
    d->Event.ID = query.FieldByName(QStringLiteral("EventID")).AsInteger();
    d->EventPending = true;
    d->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    d->Deposit = query.FieldByName(QStringLiteral("Deposit")).AsFloat();
    d->Created = query.FieldByName(QStringLiteral("Created")).AsDateTime();
}

void TDepositDB::NextObject(TBASEQuery& query) {
    auto* d = static_cast<TmgrDeposit*>(OwnerManager())->Add();
    d->DB->LoadObject(query);
    d->DB->SetLoaded();
}

// The list's statement is done: each row's event is read now.
void TDepositDB::ObjectsLoaded() {
    auto* m = OwnerManager();
    for (int i = 0; i < m->GetCount(); ++i)
        if (auto* d = dynamic_cast<TDeposit*>(m->ObjectByIndex(i)))
            d->LoadEvent();
}

void TDepositDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrDeposit*>(OwnerManager())) {
        AddIDListCondition(lines, QStringLiteral("ID"), m->IDList);
        AddIntegerCondition(lines, QStringLiteral("EventID"), m->EventID);
    }
}

void TDepositDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Add(QStringLiteral("update tblEventDeposit set "));
    lines.Add(QStringLiteral(" Code = 'DELETED' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject()->ID)});
}

TmgrDeposit::TmgrDeposit() {
    DB = std::make_unique<TDepositDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = DepositRef;
    LoadFromReferenceFlag = DepositRef != nullptr;
}

void TmgrDeposit::LoadFromReferenceObject(const TBASEObject* object) {
    auto* d = dynamic_cast<const TDeposit*>(object);
    if (!d)
        return;
    if (!IDList.isEmpty()) {
        bool listed = false;
        for (const QString& item : IDList.split(QLatin1Char(','))) {
            bool ok = false;
            const qint32 n = item.trimmed().toInt(&ok);
            listed = listed || (ok && n == d->ID);
        }
        if (!listed)
            return;
    }
    if (EventID != 0 && d->Event.ID != EventID)
        return;
    Add()->Assign(d);
}

void InstallEventHistoryKinds() {
    using K = TColumnKind;
    DeclareTable(TEventHistory::Kind().Table());
    DeclareTable({kEventDepositTable,
                  {{QStringLiteral("EventID"), K::Integer}, {QStringLiteral("Description"), K::Text, 50},
                   {QStringLiteral("Deposit"), K::Float}, {QStringLiteral("Created"), K::DateTime},
                   {QStringLiteral("Code"), K::Text, 20}},
                  {},
                  {{QStringLiteral("EventID")}}});
    if (!DepositRef) {
        DepositRef = new TmgrDeposit();
        DepositRef->SetAsReference();
    }
}

} // namespace objects
