#include "objects/venue/cashroom.h"

#include <cmath>

#include "framework/db/director.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrCashroom* CashroomRef = nullptr;
TmgrCashroomLog* CashroomLogRef = nullptr;
TmgrBankTemplate* BankTemplateRef = nullptr;

namespace {

double Round2(double v) { return std::round(v * 100.0) / 100.0; }

void auditForm(TBASEObjectDB& db, TSQLStrings& lines) {
    AuditDeleteByCode(db, lines);
}

template <class O, class D>
void companions(O* o) {
    o->DB = std::make_unique<D>(o);
    o->GUI = std::make_unique<TBASEObjectGUI>(o);
    o->GUI->ShowRemovedAsInactive = true;
}

template <class T>
TKindColumn<T> cashMediaColumn() {
    return CopiedReference<&T::CashMedia, &CashMediaRef, T>("CashMediaID", crPlain);
}

} // namespace

// The media row kinds: owner column, media column and quantities; a list
// loads its owner's rows.
template <class T, class TOwner>
class TCashMediaRowsDB : public TKindDB<T> {
public:
    using TKindDB<T>::TKindDB;
    void GetWhereFilterSQL(TSQLStrings& lines) override {
        lines.Clear();
        if (auto* m = dynamic_cast<TmgrCashMediaRows<T, TOwner>*>(this->OwnerManager()); m && m->Owner)
            lines.Add(QStringLiteral("  ( %1 = ?)").arg(QLatin1String(T::Kind().ColumnList()[0].name)),
                      {SqlInt(m->Owner->ID)});
    }
};

// ---- media rows -------------------------------------------------------------

const TKindDecl<TCashroomMedia>& TCashroomMedia::Kind() {
    using M = TCashroomMedia;
    static const TKindDecl<M> k{kCashroomMediaTable,
                                {Owner<&M::Cashroom>("CashroomID"), cashMediaColumn<M>(),
                                 Column<&M::LooseQuantity>("LooseQuantity", 0, crHundredths),
                                 Column<&M::RollQuantity>("RollQuantity", 0, crHundredths)},
                                {{}, {}, {}, {{QStringLiteral("CashroomID")}}}};
    return k;
}

const TKindDecl<TCashroomTillMedia>& TCashroomTillMedia::Kind() {
    using M = TCashroomTillMedia;
    static const TKindDecl<M> k{kCashroomTillMediaTable,
                                {Owner<&M::Cashroom>("CashroomID"), cashMediaColumn<M>(),
                                 Column<&M::Quantity>("Quantity", 0, crHundredths)},
                                {{}, {}, {}, {{QStringLiteral("CashroomID")}}}};
    return k;
}

const TKindDecl<TBankTemplateMedia>& TBankTemplateMedia::Kind() {
    using M = TBankTemplateMedia;
    static const TKindDecl<M> k{kBankTemplateMediaTable,
                                {Owner<&M::BankTemplate>("BankTemplateID"), cashMediaColumn<M>(),
                                 Column<&M::LooseQuantity>("LooseQuantity", 0, crHundredths)},
                                {{}, {}, {}, {{QStringLiteral("BankTemplateID")}}}};
    return k;
}

TCashroomMedia::TCashroomMedia() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }
TCashroomTillMedia::TCashroomTillMedia() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }
TBankTemplateMedia::TBankTemplateMedia() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }

template <class T, class TOwner>
TmgrCashMediaRows<T, TOwner>::TmgrCashMediaRows() : TKindManager<T, TCashMediaRowsDB<T, TOwner>>(nullptr) {
    this->GUI->ShowRemovedAsInactive = true;
}

template <class T, class TOwner>
T* TmgrCashMediaRows<T, TOwner>::ObjectByCashMedia(const TCashMedia* media) const {
    if (!media)
        return nullptr;
    auto g = this->LockList();
    for (const auto& o : this->GetList())
        if (static_cast<T*>(o.get())->CashMedia.ID == media->ID)
            return static_cast<T*>(o.get());
    return nullptr;
}

template class TmgrCashMediaRows<TCashroomMedia, TCashroom>;
template class TmgrCashMediaRows<TCashroomTillMedia, TCashroom>;
template class TmgrCashMediaRows<TBankTemplateMedia, TBankTemplate>;

void TmgrCashroomTillMedia::AssignOverriding(const TmgrCashroomTillMedia* source) {
    if (!source)
        return;
    auto g = source->LockList();
    for (const auto& o : source->GetList()) {
        auto* s = static_cast<TCashroomTillMedia*>(o.get());
        if (TCashroomTillMedia* mine = ObjectByCashMedia(&s->CashMedia)) {
            mine->Quantity = s->Quantity;
            mine->SetChanged();
        } else {
            TCashroomTillMedia* added = Add();
            added->CashMedia.Assign(&s->CashMedia);
            added->Quantity = s->Quantity;
        }
    }
    SetChanged();
}

// ---- drops ------------------------------------------------------------------

platform::Hook<TCashroomEventKindFn>& CashroomEventKind() {
    static platform::Hook<TCashroomEventKindFn> hook("CashroomEventKind");
    return hook;
}

namespace {
std::unique_ptr<TBASEObject> makeCashroomEvent() {
    if (const auto& make = CashroomEventKind())
        if (auto event = make())
            return event;
    return std::make_unique<TEventDouble>();
}
} // namespace

TCashroom::TCashroom() : Event(makeCashroomEvent()) {
    companions<TCashroom, TCashroomDB>(this);
    ReferenceManager = CashroomRef;
    LoadFromReferenceFlag = CashroomRef != nullptr;
}

TCashroom::~TCashroom() {
    Media.reset();
    TillMedia.reset();
}

void TCashroom::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TCashroom*>(source);
    if (!s)
        return;
    Event->Assign(s->Event.get());
    Till.Assign(&s->Till);
    Location.Assign(&s->Location);
    Clerk.Assign(&s->Clerk);
    Cashier.Assign(&s->Cashier);
    CashDrop = s->CashDrop;
    CashFloat = s->CashFloat;
    Created = s->Created;
    DropNumber = s->DropNumber;
    DropIssue = s->DropIssue;
    OwnedPending = s->OwnedPending;
}

void TCashroom::Clear() {
    TBASEObject::Clear();
    Event->Clear();
    Till.Clear();
    Location.Clear();
    Clerk.Clear();
    Cashier.Clear();
}

QString TCashroom::DisplayString() const { return Event->DisplayString() + QStringLiteral(": ") + Till.Description; }

void TCashroom::CreateSubjects() {
    TBASEObject::CreateSubjects();
    Media = std::make_unique<TmgrCashroomMedia>();
    Media->Owner = this;
    TillMedia = std::make_unique<TmgrCashroomTillMedia>();
    TillMedia->Owner = this;
}

void TCashroom::DestroySubjects() {
    TBASEObject::DestroySubjects();
    Media.reset();
    TillMedia.reset();
}

void TCashroom::LoadSubjects() {
    TBASEObject::LoadSubjects();
    if (Media)
        Media->Load();
    if (TillMedia)
        TillMedia->Load();
}

void TCashroom::AssignSubjects(const TBASEObject* source) {
    TBASEObject::AssignSubjects(source);
    auto* s = dynamic_cast<const TCashroom*>(source);
    if (!s || !s->Media)
        return;
    if (!Media)
        CreateSubjects();
    SubjectState = sbActivated;
    Media->Assign(s->Media.get());
    TillMedia->Assign(s->TillMedia.get());
}

void TCashroom::SaveSubjects() {
    TBASEObject::SaveSubjects();
    if (Media) {
        auto g = Media->LockList();
        for (const auto& o : Media->GetList())
            static_cast<TCashroomMedia*>(o.get())->Cashroom = this;
        Media->Save();
    }
    if (TillMedia) {
        auto g = TillMedia->LockList();
        for (const auto& o : TillMedia->GetList())
            static_cast<TCashroomTillMedia*>(o.get())->Cashroom = this;
        TillMedia->Save();
    }
}

void TCashroom::SetSubjectsNew() {
    TBASEObject::SetSubjectsNew();
    if (Media)
        Media->SetNew();
    if (TillMedia)
        TillMedia->SetNew();
}

void TCashroom::SetSubjectsRemoved() {
    TBASEObject::SetSubjectsRemoved();
    if (Media)
        Media->SetAllRemoved();
    if (TillMedia)
        TillMedia->SetAllRemoved();
}

void TCashroom::LoadOwned() {
    if (!OwnedPending)
        return;
    OwnedPending = false;
    const qint32 eventID = Event->ID;
    Event->Load();
    if (Event->ID == 0) // not found: the drop keeps its number
        Event->ID = eventID;
    if (Till.ID != 0)
        Till.Load();
    Location.LoadFromLocationReference();
    Clerk.Load();
    Cashier.Load();
}

QString TCashroom::InformationString() {
    LoadOwned();
    return QStringLiteral("Event:") + Event->DisplayString() + QStringLiteral(" Till:") + Till.Description +
           QStringLiteral(" Locn:") + Location.Description + QStringLiteral(" Clerk:") + Clerk.FullName() +
           QStringLiteral(" Cashier:") + Cashier.FullName();
}

bool TCashroom::GenerateDropNumber() {
    if (Event->ID == 0 || Location.ID == 0)
        return false;
    const qint32 before = DropNumber;
    const TObjectState state = ObjectState;
    const TPersistentState persisted = DB->State;
    const qint32 id = ID;
    const bool ok = InOneTransaction(*DB, [&] {
        TQtDatabaseDirector* d = QtDirectorOf(*DB);
        if (!d)
            return false;
        const QString lock = d->Dialect().LockTable(kCashroomTable);
        if (!lock.isEmpty()) {
            auto q = d->Run(lock);
            if (!q || !q->IsSuccessful())
                return false;
        }
        auto q = d->Run(QStringLiteral("select COALESCE( max( DropNumber ), 0 ) + 1 from tblCashroom "
                                       "where ( EventID = ? ) and ( LocationID = ? ) and ( TillID = ? )"),
                        {SqlInt(Event->ID), SqlInt(Location.ID), SqlInt(Till.ID)});
        if (!q || !q->IsSuccessful() || q->GetEOF())
            return false;
        const qint32 next = q->Field(0).AsInteger();
        if (next <= 0)
            return false;
        DropNumber = next;
        if (!IsNew())
            SetChanged();
        Save();
        return !DB->IsSaveErr();
    });
    if (ok)
        return true;
    DropNumber = before;
    ObjectState = state;
    DB->State = persisted;
    ID = id;
    return false;
}

void TCashroomDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"EventID", "TillID", "LocationID", "ClerkID", "CashierID", "CashDrop", "CashFloat", "Created",
                          "DropNumber", "DropIssue"})
        lines.Add(QLatin1String(c));
}

void TCashroomDB::SetObjectStrings(TSQLStrings& lines) {
    auto* c = static_cast<TCashroom*>(OwnerObject());
    lines.Clear();
    for (qint32 v : {c->Event->ID, c->Till.ID, c->Location.ID, c->Clerk.ID, c->Cashier.ID})
        lines.AddValue(SqlInt(v));
    lines.AddValue(SqlFloat2(Round2(c->CashDrop)));
    lines.AddValue(SqlFloat2(Round2(c->CashFloat)));
    lines.AddValue(SqlDate(c->Created));
    lines.AddValue(SqlInt(c->DropNumber));
    lines.AddValue(SqlText(c->DropIssue));
}

void TCashroomDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* c = static_cast<TCashroom*>(OwnerObject());
    auto id = [&](const char* column) { return FieldByLatin1Name(query, column).AsInteger(); };
    c->Event->ID = id("EventID");
    c->Till.ID = id("TillID");
    c->Location.ID = id("LocationID");
    c->Clerk.ID = id("ClerkID");
    c->Cashier.ID = id("CashierID");
    c->OwnedPending = true;
    c->CashDrop = query.FieldByName(QStringLiteral("CashDrop")).AsFloat();
    c->CashFloat = query.FieldByName(QStringLiteral("CashFloat")).AsFloat();
    c->Created = query.FieldByName(QStringLiteral("Created")).AsDateTime();
    c->DropNumber = id("DropNumber");
    c->DropIssue = query.FieldByName(QStringLiteral("DropIssue")).AsString();
    if (!OwnerObject()->OwnerManager) // a single row, not a list's
        c->LoadOwned();
}

void TCashroomDB::NextObject(TBASEQuery& query) { static_cast<TmgrCashroom*>(OwnerManager())->Add()->DB->LoadObject(query); }
void TCashroomDB::GetAuditDeleteSQL(TSQLStrings& lines) { auditForm(*this, lines); }

void TCashroomDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrCashroom*>(OwnerManager());
    if (!m)
        return;
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
    AddIntegerCondition(lines, QStringLiteral("TillID"), m->Filter.TillID);
    AddIntegerCondition(lines, QStringLiteral("EventID"), m->Filter.EventID);
    AddIntegerCondition(lines, QStringLiteral("LocationID"), m->Filter.LocationID);
    AddIntegerCondition(lines, QStringLiteral("ClerkID"), m->Filter.ClerkID);
    AddIntegerCondition(lines, QStringLiteral("CashierID"), m->Filter.CashierID);
}

TmgrCashroom::TmgrCashroom() {
    companions<TmgrCashroom, TCashroomDB>(this);
    ReferenceManager = CashroomRef;
    LoadFromReferenceFlag = CashroomRef != nullptr;
}

void TmgrCashroom::LoadFromReferenceObject(const TBASEObject* object) {
    auto* c = dynamic_cast<const TCashroom*>(object);
    if (!c)
        return;
    const TfltCashroom& f = Filter;
    if ((!f.IDList.isEmpty() && !NumberInList(c->ID, f.IDList)) || !TObjectFilter::MatchInteger(f.TillID, c->Till.ID) ||
        !TObjectFilter::MatchInteger(f.EventID, c->Event->ID) || !TObjectFilter::MatchInteger(f.LocationID, c->Location.ID) ||
        !TObjectFilter::MatchInteger(f.ClerkID, c->Clerk.ID) || !TObjectFilter::MatchInteger(f.CashierID, c->Cashier.ID))
        return;
    Add()->Assign(c);
}

TCashroom* TmgrCashroom::ObjectByEventLocationTill(const TBASEObject* event, const TBASEObject* location,
                                                   const TBASEObject* till, qint32 dropNumber) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* c = static_cast<TCashroom*>(o.get());
        if (event && c->Event->ID != event->ID)
            continue;
        if (location && c->Location.ID != location->ID)
            continue;
        if (till ? c->Till.ID != till->ID : c->Till.ID != 0)
            continue;
        if (c->DropNumber == dropNumber)
            return c;
    }
    return nullptr;
}

// ---- drop log ---------------------------------------------------------------

TCashroomLog::TCashroomLog() {
    companions<TCashroomLog, TCashroomLogDB>(this);
    ReferenceManager = CashroomLogRef;
    LoadFromReferenceFlag = CashroomLogRef != nullptr;
}

void TCashroomLog::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TCashroomLog*>(source)) {
        LoggedDate = s->LoggedDate;
        Cashroom.Assign(&s->Cashroom);
        Clerk.Assign(&s->Clerk);
        Description = s->Description;
        OwnedPending = s->OwnedPending;
    }
}

void TCashroomLog::Clear() {
    TBASEObject::Clear();
    Cashroom.Clear();
    Clerk.Clear();
}

void TCashroomLog::LoadOwned() {
    if (!OwnedPending)
        return;
    OwnedPending = false;
    if (Cashroom.ID != 0)
        Cashroom.Load();
    Cashroom.LoadOwned();
    Clerk.Load();
}

QString TCashroomLog::InformationString() {
    LoadOwned();
    return QStringLiteral("Cashroom:") + QString::number(Cashroom.ID) + QStringLiteral(" Clerk:") + Clerk.FullName();
}

void TCashroomLogDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"CashroomID", "ClerkID", "LoggedDate", "Description"})
        lines.Add(QLatin1String(c));
}

void TCashroomLogDB::SetObjectStrings(TSQLStrings& lines) {
    auto* l = static_cast<TCashroomLog*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(l->Cashroom.ID));
    lines.AddValue(SqlInt(l->Clerk.ID));
    lines.AddValue(SqlDate(l->LoggedDate));
    lines.AddValue(SqlText(l->Description));
}

void TCashroomLogDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* l = static_cast<TCashroomLog*>(OwnerObject());
    l->Cashroom.ID = query.FieldByName(QStringLiteral("CashroomID")).AsInteger();
    l->Clerk.ID = query.FieldByName(QStringLiteral("ClerkID")).AsInteger();
    l->OwnedPending = true;
    l->LoggedDate = query.FieldByName(QStringLiteral("LoggedDate")).AsDateTime();
    l->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    if (!OwnerObject()->OwnerManager) // a single row, not a list's
        l->LoadOwned();
}

void TCashroomLogDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrCashroomLog*>(OwnerManager())->Add()->DB->LoadObject(query);
}
void TCashroomLogDB::GetAuditDeleteSQL(TSQLStrings& lines) { auditForm(*this, lines); }

void TCashroomLogDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrCashroomLog*>(OwnerManager());
    if (!m)
        return;
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
    AddIntegerCondition(lines, QStringLiteral("CashroomID"), m->Filter.CashroomID);
    AddIntegerCondition(lines, QStringLiteral("ClerkID"), m->Filter.ClerkID);
}

TmgrCashroomLog::TmgrCashroomLog() {
    companions<TmgrCashroomLog, TCashroomLogDB>(this);
    ReferenceManager = CashroomLogRef;
    LoadFromReferenceFlag = CashroomLogRef != nullptr;
}

void TmgrCashroomLog::LoadFromReferenceObject(const TBASEObject* object) {
    auto* l = dynamic_cast<const TCashroomLog*>(object);
    if (!l)
        return;
    if ((!Filter.IDList.isEmpty() && !NumberInList(l->ID, Filter.IDList)) ||
        !TObjectFilter::MatchInteger(Filter.CashroomID, l->Cashroom.ID) ||
        !TObjectFilter::MatchInteger(Filter.ClerkID, l->Clerk.ID))
        return;
    Add()->Assign(l);
}

// ---- bank templates ---------------------------------------------------------

platform::Hook<TBankTemplateEventTypeKindFn>& BankTemplateEventTypeKind() {
    static platform::Hook<TBankTemplateEventTypeKindFn> hook("BankTemplateEventTypeKind");
    return hook;
}

namespace {
std::unique_ptr<TBASEObject> makeBankTemplateEventType() {
    if (const auto& make = BankTemplateEventTypeKind())
        if (auto eventType = make())
            return eventType;
    return std::make_unique<TEventTypeDouble>();
}
} // namespace

TBankTemplate::TBankTemplate() : EventType(makeBankTemplateEventType()) {
    companions<TBankTemplate, TBankTemplateDB>(this);
    ReferenceManager = BankTemplateRef;
    LoadFromReferenceFlag = BankTemplateRef != nullptr;
}

TBankTemplate::~TBankTemplate() { Media.reset(); }

void TBankTemplate::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TBankTemplate*>(source)) {
        EventType->Assign(s->EventType.get());
        Till.Assign(&s->Till);
        Location.Assign(&s->Location);
        CashFloat = s->CashFloat;
        OwnedPending = s->OwnedPending;
    }
}

void TBankTemplate::Clear() {
    TBASEObject::Clear();
    EventType->Clear();
    Till.Clear();
    Location.Clear();
}

QString TBankTemplate::DisplayString() const { return EventType->DisplayString() + QStringLiteral(": ") + Till.Description; }

void TBankTemplate::CreateSubjects() {
    TBASEObject::CreateSubjects();
    Media = std::make_unique<TmgrBankTemplateMedia>();
    Media->Owner = this;
}

void TBankTemplate::DestroySubjects() {
    TBASEObject::DestroySubjects();
    Media.reset();
}

void TBankTemplate::LoadSubjects() {
    TBASEObject::LoadSubjects();
    if (Media)
        Media->Load();
}

void TBankTemplate::AssignSubjects(const TBASEObject* source) {
    TBASEObject::AssignSubjects(source);
    auto* s = dynamic_cast<const TBankTemplate*>(source);
    if (!s || !s->Media)
        return;
    if (!Media)
        CreateSubjects();
    SubjectState = sbActivated;
    Media->Assign(s->Media.get());
}

void TBankTemplate::SaveSubjects() {
    TBASEObject::SaveSubjects();
    if (!Media)
        return;
    {
        auto g = Media->LockList();
        for (const auto& o : Media->GetList())
            static_cast<TBankTemplateMedia*>(o.get())->BankTemplate = this;
    }
    Media->Save();
}

void TBankTemplate::SetSubjectsNew() {
    TBASEObject::SetSubjectsNew();
    if (Media)
        Media->SetNew();
}

void TBankTemplate::SetSubjectsRemoved() {
    TBASEObject::SetSubjectsRemoved();
    if (Media)
        Media->SetAllRemoved();
}

void TBankTemplate::LoadOwned() {
    if (!OwnedPending)
        return;
    OwnedPending = false;
    if (const qint32 eventTypeID = EventType->ID; eventTypeID != 0) {
        EventType->Load();
        if (EventType->ID == 0) // not found: the template keeps its number
            EventType->ID = eventTypeID;
    }
    if (Till.ID != 0)
        Till.Load();
    Location.LoadFromLocationReference();
}

QString TBankTemplate::InformationString() {
    LoadOwned();
    return QStringLiteral("EventType:") + EventType->DisplayString() + QStringLiteral(" Till:") + Till.Description +
           QStringLiteral(" Locn:") + Location.Description;
}

void TBankTemplateDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"EventTypeID", "TillID", "LocationID", "CashFloat"})
        lines.Add(QLatin1String(c));
}

void TBankTemplateDB::SetObjectStrings(TSQLStrings& lines) {
    auto* b = static_cast<TBankTemplate*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(b->EventType->ID));
    lines.AddValue(SqlInt(b->Till.ID));
    lines.AddValue(SqlInt(b->Location.ID));
    lines.AddValue(SqlFloat2(Round2(b->CashFloat)));
}

void TBankTemplateDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* b = static_cast<TBankTemplate*>(OwnerObject());
    b->EventType->ID = query.FieldByName(QStringLiteral("EventTypeID")).AsInteger();
    b->Till.ID = query.FieldByName(QStringLiteral("TillID")).AsInteger();
    b->Location.ID = query.FieldByName(QStringLiteral("LocationID")).AsInteger();
    b->CashFloat = query.FieldByName(QStringLiteral("CashFloat")).AsFloat();
    b->OwnedPending = true;
    if (!OwnerObject()->OwnerManager) // a single row, not a list's
        b->LoadOwned();
}

void TBankTemplateDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrBankTemplate*>(OwnerManager())->Add()->DB->LoadObject(query);
}
void TBankTemplateDB::GetAuditDeleteSQL(TSQLStrings& lines) { auditForm(*this, lines); }

void TBankTemplateDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrBankTemplate*>(OwnerManager());
    if (!m)
        return;
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
    AddIntegerCondition(lines, QStringLiteral("TillID"), m->Filter.TillID);
    AddIntegerCondition(lines, QStringLiteral("EventTypeID"), m->Filter.EventTypeID);
    AddIntegerCondition(lines, QStringLiteral("LocationID"), m->Filter.LocationID);
}

TmgrBankTemplate::TmgrBankTemplate() {
    companions<TmgrBankTemplate, TBankTemplateDB>(this);
    ReferenceManager = BankTemplateRef;
    LoadFromReferenceFlag = BankTemplateRef != nullptr;
}

void TmgrBankTemplate::LoadFromReferenceObject(const TBASEObject* object) {
    auto* b = dynamic_cast<const TBankTemplate*>(object);
    if (!b)
        return;
    if ((!Filter.IDList.isEmpty() && !NumberInList(b->ID, Filter.IDList)) ||
        !TObjectFilter::MatchInteger(Filter.TillID, b->Till.ID) ||
        !TObjectFilter::MatchInteger(Filter.EventTypeID, b->EventType->ID) ||
        !TObjectFilter::MatchInteger(Filter.LocationID, b->Location.ID))
        return;
    Add()->Assign(b);
}

bool CashroomNameExists(qint32, const QString&) { return false; }

void InstallCashroomKinds() {
    DeclareVenueDoubleTables();
    using K = TColumnKind;
    auto I = [](const char* n) { return TColumnDecl{QLatin1String(n), K::Integer}; };
    auto F = [](const char* n) { return TColumnDecl{QLatin1String(n), K::Float}; };
    DeclareMergedTable({kCashroomTable,
                        {I("EventID"), I("TillID"), I("LocationID"), I("ClerkID"), I("CashierID"), F("CashDrop"),
                         F("CashFloat"), {QStringLiteral("Created"), K::DateTime}, I("DropNumber"),
                         {QStringLiteral("DropIssue"), K::Text, 255}},
                        {},
                        {{QStringLiteral("EventID"), QStringLiteral("LocationID"), QStringLiteral("TillID")}}});
    DeclareKindTable<TCashroomMedia>();
    DeclareKindTable<TCashroomTillMedia>();
    DeclareMergedTable({kCashroomLogTable,
                        {I("CashroomID"), I("ClerkID"), {QStringLiteral("LoggedDate"), K::DateTime},
                         {QStringLiteral("Description"), K::Text, 255}},
                        {}});
    DeclareMergedTable({kBankTemplateTable, {I("EventTypeID"), I("TillID"), I("LocationID"), F("CashFloat")}, {}});
    DeclareKindTable<TBankTemplateMedia>();
    if (!CashroomRef) {
        CashroomRef = new TmgrCashroom();
        CashroomRef->SetAsReference();
    }
    if (!CashroomLogRef) {
        CashroomLogRef = new TmgrCashroomLog();
        CashroomLogRef->SetAsReference();
    }
    if (!BankTemplateRef) {
        BankTemplateRef = new TmgrBankTemplate();
        BankTemplateRef->SetAsReference();
    }
}

void RemoveCashroomKinds() {
    delete BankTemplateRef;
    BankTemplateRef = nullptr;
    delete CashroomLogRef;
    CashroomLogRef = nullptr;
    delete CashroomRef;
    CashroomRef = nullptr;
}

} // namespace objects::venue
