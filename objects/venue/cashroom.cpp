#include "objects/venue/cashroom.h"

#include "framework/db/director.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrCashroom* CashroomRef = nullptr;
TmgrCashroomLog* CashroomLogRef = nullptr;
TmgrBankTemplate* BankTemplateRef = nullptr;

namespace {

template <class T>
TKindColumn<T> cashMediaColumn() {
    return CopiedReference<&T::CashMedia, &CashMediaRef, T>("CashMediaID", crPlain);
}

// An owned object the drop or template makes itself (its event or event
// type), kept as its ID: a read sets the ID only.
template <auto M, class C>
TKindColumn<C> madeObjectColumn(const char* name) {
    return Custom<C>(
        name, TColumnKind::Integer, 0, [](const C& o) { return SqlInt((o.*M)->ID); },
        [](C& o, const TFieldValue& f) { (o.*M)->ID = f.AsInteger(); },
        [](C& to, const C& from) { (to.*M)->Assign((from.*M).get()); }, [](C& o) { (o.*M)->Clear(); });
}

// A column Assign copies and Clear leaves as it is.
template <class C>
TKindColumn<C> notCleared(TKindColumn<C> c) {
    c.clear = [](C&) {};
    return c;
}

template <class O>
void shownInactive(O& o) {
    o.GUI->ShowRemovedAsInactive = true;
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

// The owned objects are read by ID only (LoadOwned loads them).
const TKindDecl<TCashroom>& TCashroom::Kind() {
    using C = TCashroom;
    static const TKindDecl<C> k{
        kCashroomTable,
        {madeObjectColumn<&C::Event, C>("EventID"), Reference<&C::Till>("TillID", crPlain),
         Reference<&C::Location>("LocationID", crPlain), Reference<&C::Clerk>("ClerkID", crPlain),
         Reference<&C::Cashier>("CashierID", crPlain), notCleared(Column<&C::CashDrop>("CashDrop", 0, crHundredths)),
         notCleared(Column<&C::CashFloat>("CashFloat", 0, crHundredths)),
         notCleared(Column<&C::Created>("Created", 0, crPlain, TColumnKind::DateTime)),
         notCleared(Column<&C::DropNumber>("DropNumber")), notCleared(Column<&C::DropIssue>("DropIssue", 255))},
        {{}, {}, {}, {{QStringLiteral("EventID"), QStringLiteral("LocationID"), QStringLiteral("TillID")}}},
        {.deletedByCode = true}};
    return k;
}

TCashroom::TCashroom() : TKindObject(CashroomRef), Event(makeCashroomEvent()) { shownInactive(*this); }

TCashroom::~TCashroom() {
    Media.reset();
    TillMedia.reset();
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

void TCashroomDB::LoadObject(TBASEQuery& query) {
    TKindDB::LoadObject(query);
    auto* c = static_cast<TCashroom*>(OwnerObject());
    if (!c)
        return;
    c->OwnedPending = true;
    if (!c->OwnerManager) // a single row, not a list's
        c->LoadOwned();
}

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

TmgrCashroom::TmgrCashroom() : TKindManager(CashroomRef) { shownInactive(*this); }

bool TmgrCashroom::Matches(const TCashroom& c) const {
    const TfltCashroom& f = Filter;
    return (f.IDList.isEmpty() || NumberInList(c.ID, f.IDList)) && TObjectFilter::MatchInteger(f.TillID, c.Till.ID) &&
           TObjectFilter::MatchInteger(f.EventID, c.Event->ID) &&
           TObjectFilter::MatchInteger(f.LocationID, c.Location.ID) &&
           TObjectFilter::MatchInteger(f.ClerkID, c.Clerk.ID) && TObjectFilter::MatchInteger(f.CashierID, c.Cashier.ID);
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

const TKindDecl<TCashroomLog>& TCashroomLog::Kind() {
    using L = TCashroomLog;
    static const TKindDecl<L> k{
        kCashroomLogTable,
        {Reference<&L::Cashroom>("CashroomID", crPlain), Reference<&L::Clerk>("ClerkID", crPlain),
         notCleared(Column<&L::LoggedDate>("LoggedDate", 0, crPlain, TColumnKind::DateTime)),
         notCleared(Column<&L::Description>("Description", 255))},
        {},
        {.deletedByCode = true}};
    return k;
}

TCashroomLog::TCashroomLog() : TKindObject(CashroomLogRef) { shownInactive(*this); }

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

void TCashroomLogDB::LoadObject(TBASEQuery& query) {
    TKindDB::LoadObject(query);
    auto* l = static_cast<TCashroomLog*>(OwnerObject());
    if (!l)
        return;
    l->OwnedPending = true;
    if (!l->OwnerManager) // a single row, not a list's
        l->LoadOwned();
}

void TCashroomLogDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrCashroomLog*>(OwnerManager());
    if (!m)
        return;
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
    AddIntegerCondition(lines, QStringLiteral("CashroomID"), m->Filter.CashroomID);
    AddIntegerCondition(lines, QStringLiteral("ClerkID"), m->Filter.ClerkID);
}

TmgrCashroomLog::TmgrCashroomLog() : TKindManager(CashroomLogRef) { shownInactive(*this); }

bool TmgrCashroomLog::Matches(const TCashroomLog& l) const {
    return (Filter.IDList.isEmpty() || NumberInList(l.ID, Filter.IDList)) &&
           TObjectFilter::MatchInteger(Filter.CashroomID, l.Cashroom.ID) &&
           TObjectFilter::MatchInteger(Filter.ClerkID, l.Clerk.ID);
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

// The owned objects are read by ID only (LoadOwned loads them).
const TKindDecl<TBankTemplate>& TBankTemplate::Kind() {
    using B = TBankTemplate;
    static const TKindDecl<B> k{kBankTemplateTable,
                                {madeObjectColumn<&B::EventType, B>("EventTypeID"), Reference<&B::Till>("TillID", crPlain),
                                 Reference<&B::Location>("LocationID", crPlain),
                                 notCleared(Column<&B::CashFloat>("CashFloat", 0, crHundredths))},
                                {},
                                {.deletedByCode = true}};
    return k;
}

TBankTemplate::TBankTemplate() : TKindObject(BankTemplateRef), EventType(makeBankTemplateEventType()) {
    shownInactive(*this);
}

TBankTemplate::~TBankTemplate() { Media.reset(); }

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

void TBankTemplateDB::LoadObject(TBASEQuery& query) {
    TKindDB::LoadObject(query);
    auto* b = static_cast<TBankTemplate*>(OwnerObject());
    if (!b)
        return;
    b->OwnedPending = true;
    if (!b->OwnerManager) // a single row, not a list's
        b->LoadOwned();
}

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

TmgrBankTemplate::TmgrBankTemplate() : TKindManager(BankTemplateRef) { shownInactive(*this); }

bool TmgrBankTemplate::Matches(const TBankTemplate& b) const {
    return (Filter.IDList.isEmpty() || NumberInList(b.ID, Filter.IDList)) &&
           TObjectFilter::MatchInteger(Filter.TillID, b.Till.ID) &&
           TObjectFilter::MatchInteger(Filter.EventTypeID, b.EventType->ID) &&
           TObjectFilter::MatchInteger(Filter.LocationID, b.Location.ID);
}

bool CashroomNameExists(qint32, const QString&) { return false; }

void InstallCashroomKinds() {
    DeclareVenueDoubleTables();
    DeclareKindTable<TCashroom>();
    DeclareKindTable<TCashroomMedia>();
    DeclareKindTable<TCashroomTillMedia>();
    DeclareKindTable<TCashroomLog>();
    DeclareKindTable<TBankTemplate>();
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
