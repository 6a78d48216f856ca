/*
 * Maps event runs and deposits to their tables and answers questions about loaded lists of them.
 * Each kind declares its columns once, and its DB class narrows a list's select by what the owning
 * manager holds: the event for runs, an ID list and event ID for deposits. Runs are searched in
 * memory in list order. A deposit's event is read in two steps: the row reader notes the ID and
 * sets EventPending, and LoadEvent fetches the rest after the statement has ended.
 * InstallEventHistoryKinds must run before deposits are used, since it makes their reference
 * manager.
 */
#include "objects/events/eventhistory.h"
#include "objects/events/eventvalues.h"
#include "objects/venue/venuequery.h"

#include "framework/db/schema.h"
#include "objects/events/event.h"
#include "platform/datetime.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

// Null until InstallEventHistoryKinds makes the manager; RemoveEventObjects deletes it and sets it
// back to null.
TmgrDeposit* DepositRef = nullptr;

const TKindDecl<TEventHistory>& TEventHistory::Kind() {
    using H = TEventHistory;
    auto event = Owner<&H::Event>("EventID");
    // Clearing a run leaves its Event pointer alone. The pointer is set when the run is added to
    // its list, so a cleared run still belongs to that event.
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

// A list made without an event asks for EventID = 0 instead of dropping the condition, so it does
// not read the runs of all events. Without an owning TmgrEventHistory no condition is added.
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

// The first match in list order wins. For a run from 100.5 to 100.75, the time 100.6 matches, but
// 100.5 and 100.75 do not. With an EndTime of 0 the run covers every time after its start.
TEventHistory* TmgrEventHistory::ObjectByTime(double time) {
    for (int i = 0; i < GetCount(); ++i) {
        TEventHistory* h = GetItem(i);
        if (h->StartTime < time && (h->EndTime < 1 || h->EndTime > time))
            return h;
    }
    return nullptr;
}

// ---- deposits ---------------------------------------------------------------

const TKindDecl<TDeposit>& TDeposit::Kind() {
    using D = TDeposit;
    // The event is read as its ID; the rest of it once the row (or the
    // list's statement) is done.
    auto event = Reference<&D::Event>("EventID");
    // Clear comes before the ID is set, so nothing of a formerly read event remains beside the new
    // number.
    event.read = [](D& d, const TFieldValue& f) {
        d.Event.Clear();
        d.Event.ID = f.AsInteger();
        d.EventPending = true;
    };
    static const TKindDecl<D> k{kEventDepositTable,
                                {event, Column<&D::Description>("Description"), Column<&D::Deposit>("Deposit", 0, crHundredths),
                                 Column<&D::Created>("Created", 0, crPlain, TColumnKind::DateTime)},
                                {{}, {{QStringLiteral("Code"), TColumnKind::Text, 20}}, {}, {{QStringLiteral("EventID")}}},
                                {.deletedByCode = true}};
    return k;
}

// The event is wanted for its own fields, so loading it must not rebuild its forecast lines.
TDeposit::TDeposit() : TKindObject(DepositRef) { Event.SkipReconcile = true; }

void TDeposit::Load() {
    TBASEObject::Load();
    LoadEvent();
}

void TDeposit::LoadEvent() {
    if (!EventPending)
        return;
    // The flag drops before the load, so one row read leads to one event load at most, and a
    // repeated call returns at once.
    EventPending = false;
    // Kept aside because a load that finds no event leaves Event.ID at 0. For a deposit with
    // EventID 57 whose event is gone, 57 is put back below.
    const qint32 id = Event.ID;
    if (id == 0)
        return;
    Event.DB->DirectorCode = DB->DirectorCode;
    Event.Load();
    if (Event.ID == 0) // no such event: the deposit keeps its number
        Event.ID = id;
}

QString TDeposit::InformationString() const { return QStringLiteral("Event:") + Event.Description; }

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

TmgrDeposit::TmgrDeposit() : TKindManager(DepositRef) {}

// Must agree with GetWhereFilterSQL, which applies the same two limits in the database. With
// IDList "3, 7" deposit 7 passes and 5 does not; items that are no integer are skipped, so a list
// holding nothing but such items matches no deposit.
bool TmgrDeposit::Matches(const TDeposit& d) const {
    if (!IDList.isEmpty()) {
        bool listed = false;
        for (const QString& item : IDList.split(QLatin1Char(','))) {
            bool ok = false;
            const qint32 n = item.trimmed().toInt(&ok);
            listed = listed || (ok && n == d.ID);
        }
        if (!listed)
            return false;
    }
    return EventID == 0 || d.Event.ID == EventID;
}

void InstallEventHistoryKinds() {
    DeclareTable(TEventHistory::Kind().Table());
    DeclareTable(TDeposit::Kind().Table());
    MakeReference<TmgrDeposit>(DepositRef);
}

} // namespace objects
