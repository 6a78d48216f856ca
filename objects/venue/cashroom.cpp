/*
 * Keeps cash drops, their log and bank templates in the database, with the media rows counted for
 * each. Each kind has a column declaration that the shared base uses to read, write, copy and
 * clear it. A list row is read with the IDs of its event, till, location and clerks only, and
 * LoadOwned fetches the rest later. Drops and templates own lists of media rows, which are made,
 * loaded, saved and copied through the TMediaLists helpers. The shared list pointers are set by
 * InstallCashroomKinds and deleted by RemoveCashroomKinds, so use of them belongs between those
 * two calls.
 */
#include "objects/venue/cashroom.h"

#include "framework/db/director.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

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
    // No lambda here tests the pointer, so the member must hold an object from construction on.
    // The two make functions further down ensure this by falling back to a double.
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

// A list filter of IDs (IDList) and numbered columns: each number, when
// not 0, against its column in the where text and against the row's own
// value (of) in memory.
template <class O, class F>
struct TNumberFilter {
    const char* column;
    qint32 F::*field;
    // A plain function pointer, so the tables below can use only lambdas without captures.
    qint32 (*of)(const O&);
};

// The array is taken by reference so that N is deduced: a row added to a table is picked up here
// and in matchesFilter with no count to update.
template <class O, class F, size_t N>
void addFilterSQL(TBASEObjectDB& db, TSQLStrings& lines, const F& filter, const TNumberFilter<O, F> (&numbers)[N]) {
    AddNumberListCondition(db, lines, QStringLiteral("ID"), filter.IDList);
    for (const auto& n : numbers)
        db.AddIntegerCondition(lines, QString::fromLatin1(n.column), filter.*n.field);
}

template <class O, class F, size_t N>
bool matchesFilter(const F& filter, const O& o, const TNumberFilter<O, F> (&numbers)[N]) {
    // An empty IDList sets no condition; otherwise the row's ID has to be in the list before the
    // numbers are looked at.
    if (!filter.IDList.isEmpty() && !NumberInList(o.ID, filter.IDList))
        return false;
    for (const auto& n : numbers)
        if (!TObjectFilter::MatchInteger(filter.*n.field, n.of(o)))
            return false;
    return true;
}

// One table feeds both the where text and the in-memory test, so the two agree on which fields
// count. With TillID = 7 and the other fields 0, the query is limited to TillID 7 and Matches
// compares only Till.ID with 7. A new filter field needs its row here, or it is ignored in both
// places.
const TNumberFilter<TCashroom, TfltCashroom> kCashroomFilter[] = {
    {"TillID", &TfltCashroom::TillID, [](const TCashroom& c) { return c.Till.ID; }},
    {"EventID", &TfltCashroom::EventID, [](const TCashroom& c) { return c.Event->ID; }},
    {"LocationID", &TfltCashroom::LocationID, [](const TCashroom& c) { return c.Location.ID; }},
    {"ClerkID", &TfltCashroom::ClerkID, [](const TCashroom& c) { return c.Clerk.ID; }},
    {"CashierID", &TfltCashroom::CashierID, [](const TCashroom& c) { return c.Cashier.ID; }}};
const TNumberFilter<TCashroomLog, TfltCashroomLog> kCashroomLogFilter[] = {
    {"CashroomID", &TfltCashroomLog::CashroomID, [](const TCashroomLog& l) { return l.Cashroom.ID; }},
    {"ClerkID", &TfltCashroomLog::ClerkID, [](const TCashroomLog& l) { return l.Clerk.ID; }}};
const TNumberFilter<TBankTemplate, TfltBankTemplate> kBankTemplateFilter[] = {
    {"TillID", &TfltBankTemplate::TillID, [](const TBankTemplate& b) { return b.Till.ID; }},
    {"EventTypeID", &TfltBankTemplate::EventTypeID, [](const TBankTemplate& b) { return b.EventType->ID; }},
    {"LocationID", &TfltBankTemplate::LocationID, [](const TBankTemplate& b) { return b.Location.ID; }}};

// One media list of a drop or template (L, a std::unique_ptr to it), each
// row pointing at the owner through its member R; the owner's subject
// overrides run them for all its lists (TMediaLists).
template <auto L, auto R>
struct TMediaList {
    using TRow = typename kinddetail::MemberOf<decltype(R)>::Class;
    template <class O>
    static bool Has(const O& o) {
        return o.*L != nullptr;
    }
    template <class O>
    static void Create(O& o) {
        using M = typename std::remove_reference_t<decltype(o.*L)>::element_type;
        // Replaces a list that is already there, with its rows. Owner has to be set before the
        // list loads, because the where text of a media list takes the owner's ID from it.
        o.*L = std::make_unique<M>();
        (o.*L)->Owner = &o;
    }
    template <class O>
    static void Destroy(O& o) {
        (o.*L).reset();
    }
    template <class O>
    static void Load(O& o) {
        if (o.*L)
            (o.*L)->Load();
    }
    // Both pointers are used without a test. TMediaLists::Assign looks at the first list only,
    // which is enough because Create makes all the lists of an owner together.
    template <class O>
    static void Assign(O& o, const O& source) {
        (o.*L)->Assign((source.*L).get());
    }
    template <class O>
    static void Save(O& o) {
        if (!(o.*L))
            return;
        {
            // Each row is pointed at this owner before the save, since the owner column is written
            // from that pointer; a row that was just added or copied would otherwise not be stored
            // under this owner. The inner block releases the list lock before Save runs.
            auto g = (o.*L)->LockList();
            for (const auto& row : (o.*L)->GetList())
                static_cast<TRow*>(row.get())->*R = &o;
        }
        (o.*L)->Save();
    }
    template <class O>
    static void SetNew(O& o) {
        if (o.*L)
            (o.*L)->SetNew();
    }
    template <class O>
    static void SetRemoved(O& o) {
        if (o.*L)
            (o.*L)->SetAllRemoved();
    }
};

// The lists of an owner in turn, after TBASEObject's own step; the first
// stands for all: a source without it gives nothing to copy.
template <class First, class... Rest>
struct TMediaLists {
    // The lists run in the order they are named in TMediaLists. With a single list, as for bank
    // templates, Rest is empty and the fold does nothing.
    template <class O> static void Create(O& o) { o.TBASEObject::CreateSubjects(); First::Create(o); (Rest::Create(o), ...); }
    template <class O> static void Destroy(O& o) { o.TBASEObject::DestroySubjects(); First::Destroy(o); (Rest::Destroy(o), ...); }
    template <class O> static void Load(O& o) { o.TBASEObject::LoadSubjects(); First::Load(o); (Rest::Load(o), ...); }
    template <class O> static void Save(O& o) { o.TBASEObject::SaveSubjects(); First::Save(o); (Rest::Save(o), ...); }
    template <class O> static void SetNew(O& o) { o.TBASEObject::SetSubjectsNew(); First::SetNew(o); (Rest::SetNew(o), ...); }
    template <class O> static void SetRemoved(O& o) { o.TBASEObject::SetSubjectsRemoved(); First::SetRemoved(o); (Rest::SetRemoved(o), ...); }
    template <class O>
    static void Assign(O& o, const TBASEObject* source) {
        // A source that is null or of another type fails the cast, and a source whose lists were
        // never made fails Has. In both cases this object's own lists stay as they are.
        o.TBASEObject::AssignSubjects(source);
        auto* s = dynamic_cast<const O*>(source);
        if (!s || !First::Has(*s))
            return;
        // Made only when missing, because CreateSubjects would replace lists that are already
        // there.
        if (!First::Has(o))
            o.CreateSubjects();
        // Set by hand because the lists are filled by copying here, not by loading.
        o.SubjectState = sbActivated;
        First::Assign(o, *s);
        (Rest::Assign(o, *s), ...);
    }
};

} // namespace

// The base step reads the columns, which leaves only IDs in the owned objects. A single row then
// loads them at once; a list row stays pending until something such as InformationString calls
// LoadOwned.
template <class T>
void TOwnedOnReadDB<T>::LoadObject(TBASEQuery& query) {
    TKindDB<T>::LoadObject(query);
    auto* o = static_cast<T*>(this->OwnerObject());
    if (!o)
        return;
    // Has to come before the call below, as LoadOwned returns at once when nothing is pending.
    o->OwnedPending = true;
    if (!o->OwnerManager) // a single row, not a list's
        o->LoadOwned();
}

// The template's body is in this source file, so each kind that uses it needs a line here; without
// one the program does not link.
template class TOwnedOnReadDB<TCashroom>;
template class TOwnedOnReadDB<TCashroomLog>;
template class TOwnedOnReadDB<TBankTemplate>;

// The media row kinds: owner column, media column and quantities; a list
// loads its owner's rows.
template <class T, class TOwner>
class TCashMediaRowsDB : public TKindDB<T> {
public:
    using TKindDB<T>::TKindDB;
    // The owner column is taken as the first entry of the kind's column list, so CashroomID or
    // BankTemplateID must stay first in the three declarations below. For a list whose owner has
    // ID 12 the condition is "CashroomID = ?" with 12 bound. A list without an owner gets no
    // condition.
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
    // Built once, on the first call, and shared by all rows of the kind. The owner column comes
    // first because TCashMediaRowsDB filters on entry 0.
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

// Compares by media ID, not by object, so a media object from another list finds its row too. The
// first match wins; null media or no match gives null. The row still belongs to the list, and the
// lock ends on return, so the pointer is good only while the row stays in the list.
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

// Merges the source into this list by media: quantities of media found in both are overwritten,
// missing media are added, and rows the source lacks are kept. With A 5 and B 2 here and B 7 and C
// 1 in the source, the result is A 5, B 7 and C 1. A null source changes nothing.
void TmgrCashroomTillMedia::AssignOverriding(const TmgrCashroomTillMedia* source) {
    if (!source)
        return;
    // Held for the whole loop, while ObjectByCashMedia takes this list's own lock inside it: the
    // order is source first, then this list.
    auto g = source->LockList();
    for (const auto& o : source->GetList()) {
        auto* s = static_cast<TCashroomTillMedia*>(o.get());
        if (TCashroomTillMedia* mine = ObjectByCashMedia(&s->CashMedia)) {
            mine->Quantity = s->Quantity;
            // Marks the row as changed so that the next save writes the new quantity.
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
    // A static inside the function is made on first use, so other units can set the hook during
    // their own start-up, whatever the order. It is asked each time a drop is constructed; a drop
    // made before it is set keeps the double.
    static platform::Hook<TCashroomEventKindFn> hook("CashroomEventKind");
    return hook;
}

namespace {
// Never returns null: with no hook set, or a hook that returns nothing, the drop gets a
// TEventDouble. The column code, DisplayString and LoadOwned all use Event without a test.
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
    // Clear leaves the amounts, Created, DropNumber and DropIssue standing, so code that reuses a
    // cleared drop has to set those itself.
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

// The lists go first, while the drop is still whole, because they and their rows hold pointers
// back to it.
TCashroom::~TCashroom() {
    Media.reset();
    TillMedia.reset();
}

// Shows the event and till as they stand and loads nothing, so a list row that is still pending
// has only its IDs behind this text. Call LoadOwned or InformationString first when the full text
// is needed.
QString TCashroom::DisplayString() const { return Event->DisplayString() + QStringLiteral(": ") + Till.Description; }

namespace {
using TDropMedia = TMediaLists<TMediaList<&TCashroom::Media, &TCashroomMedia::Cashroom>,
                               TMediaList<&TCashroom::TillMedia, &TCashroomTillMedia::Cashroom>>;
} // namespace

void TCashroom::CreateSubjects() { TDropMedia::Create(*this); }
void TCashroom::DestroySubjects() { TDropMedia::Destroy(*this); }
void TCashroom::LoadSubjects() { TDropMedia::Load(*this); }
void TCashroom::AssignSubjects(const TBASEObject* source) { TDropMedia::Assign(*this, source); }
void TCashroom::SaveSubjects() { TDropMedia::Save(*this); }
void TCashroom::SetSubjectsNew() { TDropMedia::SetNew(*this); }
void TCashroom::SetSubjectsRemoved() { TDropMedia::SetRemoved(*this); }

void TCashroom::LoadOwned() {
    if (!OwnedPending)
        return;
    // Reset before the loads, so a second call does no queries even if one of these loads finds
    // nothing.
    OwnedPending = false;
    const qint32 eventID = Event->ID;
    Event->Load();
    // With EventID 42 and no such event, Load leaves the ID at 0; putting 42 back keeps a later
    // save of the drop from writing 0 over it.
    if (Event->ID == 0) // not found: the drop keeps its number
        Event->ID = eventID;
    // ID 0 stands for a drop without a till, so there is nothing to query.
    if (Till.ID != 0)
        Till.Load();
    Location.LoadFromLocationReference();
    Clerk.Load();
    Cashier.Load();
}

// Not const, because the first call on a pending row runs the queries of LoadOwned.
QString TCashroom::InformationString() {
    LoadOwned();
    return QStringLiteral("Event:") + Event->DisplayString() + QStringLiteral(" Till:") + Till.Description +
           QStringLiteral(" Locn:") + Location.Description + QStringLiteral(" Clerk:") + Clerk.FullName() +
           QStringLiteral(" Cashier:") + Cashier.FullName();
}

// Gives the drop the next number for its event, location and till, and saves it in the same
// transaction. If the highest stored number is 4 it becomes 5; with no rows COALESCE gives 0 and
// it becomes 1. An event and a location are required, but till 0 is allowed and has its own
// sequence. On false the number, states and ID are as they were before the call.
bool TCashroom::GenerateDropNumber() {
    if (Event->ID == 0 || Location.ID == 0)
        return false;
    // Save can change the states and, for a new drop, the ID. Undoing the transaction does not
    // touch these members, so they are noted here and put back by hand on failure.
    const qint32 before = DropNumber;
    const TObjectState state = ObjectState;
    const TPersistentState persisted = DB->State;
    const qint32 id = ID;
    const bool ok = InOneTransaction(*DB, [&] {
        TQtDatabaseDirector* d = QtDirectorOf(*DB);
        if (!d)
            return false;
        // Taken before the maximum is read, so that two stations numbering at the same time do not
        // arrive at the same number. A dialect may return an empty text, and the step is then
        // skipped.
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
        // Numbers start at 1. A stored maximum of -3, for example, would give -2, which is refused
        // before the drop is touched.
        if (next <= 0)
            return false;
        DropNumber = next;
        // A stored drop must be marked as changed for Save to write the number. A new one keeps
        // its new state, so that it is inserted.
        if (!IsNew())
            SetChanged();
        Save();
        // The outcome of Save is read from the DB object; returning false here makes the whole
        // transaction count as failed.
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

void TCashroomDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    // Only a TmgrCashroom list carries a filter. For a drop outside such a list the cast gives
    // null and no condition is added.
    if (auto* m = dynamic_cast<TmgrCashroom*>(OwnerManager()))
        addFilterSQL(*this, lines, m->Filter, kCashroomFilter);
}

TmgrCashroom::TmgrCashroom() : TKindManager(CashroomRef) { shownInactive(*this); }

bool TmgrCashroom::Matches(const TCashroom& c) const { return matchesFilter(Filter, c, kCashroomFilter); }

// Null means different things per argument: a null event or location matches any, while a null
// till matches only drops without a till. The drop number always has to be equal, so 0 finds a
// drop with number 0. Returns the first match in list order, still owned by the list, or null.
TCashroom* TmgrCashroom::ObjectByEventLocationTill(const TBASEObject* event, const TBASEObject* location,
                                                   const TBASEObject* till, qint32 dropNumber) {
    // Loaded before the lock is taken; the lock then covers only the search.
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

// Loads the drop and clerk behind a log row once; later calls return at the first test.
void TCashroomLog::LoadOwned() {
    if (!OwnedPending)
        return;
    OwnedPending = false;
    if (Cashroom.ID != 0)
        Cashroom.Load();
    // Fetches the drop's own event, till, location and clerks if its read left them pending, and
    // returns at once otherwise.
    Cashroom.LoadOwned();
    Clerk.Load();
}

QString TCashroomLog::InformationString() {
    LoadOwned();
    return QStringLiteral("Cashroom:") + QString::number(Cashroom.ID) + QStringLiteral(" Clerk:") + Clerk.FullName();
}

void TCashroomLogDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrCashroomLog*>(OwnerManager()))
        addFilterSQL(*this, lines, m->Filter, kCashroomLogFilter);
}

TmgrCashroomLog::TmgrCashroomLog() : TKindManager(CashroomLogRef) { shownInactive(*this); }

bool TmgrCashroomLog::Matches(const TCashroomLog& l) const { return matchesFilter(Filter, l, kCashroomLogFilter); }

// ---- bank templates ---------------------------------------------------------

platform::Hook<TBankTemplateEventTypeKindFn>& BankTemplateEventTypeKind() {
    // Works like the drop's hook: it is asked when a template is constructed, so it has to be set
    // before the templates that should use it are made.
    static platform::Hook<TBankTemplateEventTypeKindFn> hook("BankTemplateEventTypeKind");
    return hook;
}

namespace {
// Falls back to a TEventTypeDouble, so EventType is never null and is used below without a test.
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

// Media points back at the template, so it is released while the template's other members still
// exist.
TBankTemplate::~TBankTemplate() { Media.reset(); }

QString TBankTemplate::DisplayString() const { return EventType->DisplayString() + QStringLiteral(": ") + Till.Description; }

namespace {
using TTemplateMedia = TMediaLists<TMediaList<&TBankTemplate::Media, &TBankTemplateMedia::BankTemplate>>;
} // namespace

// With only one list, Media alone decides in AssignSubjects whether the source has anything to
// copy.
void TBankTemplate::CreateSubjects() { TTemplateMedia::Create(*this); }
void TBankTemplate::DestroySubjects() { TTemplateMedia::Destroy(*this); }
void TBankTemplate::LoadSubjects() { TTemplateMedia::Load(*this); }
void TBankTemplate::AssignSubjects(const TBASEObject* source) { TTemplateMedia::Assign(*this, source); }
void TBankTemplate::SaveSubjects() { TTemplateMedia::Save(*this); }
void TBankTemplate::SetSubjectsNew() { TTemplateMedia::SetNew(*this); }
void TBankTemplate::SetSubjectsRemoved() { TTemplateMedia::SetRemoved(*this); }

void TBankTemplate::LoadOwned() {
    if (!OwnedPending)
        return;
    OwnedPending = false;
    // Event type 0 is not queried at all, unlike the drop's event, which is loaded whatever its
    // ID. A number whose event type is not found is put back, so saving the template does not lose
    // it.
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

void TBankTemplateDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrBankTemplate*>(OwnerManager()))
        addFilterSQL(*this, lines, m->Filter, kBankTemplateFilter);
}

TmgrBankTemplate::TmgrBankTemplate() : TKindManager(BankTemplateRef) { shownInactive(*this); }

bool TmgrBankTemplate::Matches(const TBankTemplate& b) const { return matchesFilter(Filter, b, kBankTemplateFilter); }

// Drops have no name column, so no name can be taken already, whatever is passed.
bool CashroomNameExists(qint32, const QString&) { return false; }

// Declares the tables first, then makes the three shared lists. The constructors of drops, log
// rows and templates pass these pointers to their base, so run this before making such objects.
void InstallCashroomKinds() {
    DeclareVenueDoubleTables();
    DeclareKindTable<TCashroom>();
    DeclareKindTable<TCashroomMedia>();
    DeclareKindTable<TCashroomTillMedia>();
    DeclareKindTable<TCashroomLog>();
    DeclareKindTable<TBankTemplate>();
    DeclareKindTable<TBankTemplateMedia>();
    MakeReference<TmgrCashroom>(CashroomRef);
    MakeReference<TmgrCashroomLog>(CashroomLogRef);
    MakeReference<TmgrBankTemplate>(BankTemplateRef);
}

// Deletes in the reverse order of the install. Each pointer is set to null after its delete, so a
// second call, or one without an install before it, does nothing.
void RemoveCashroomKinds() {
    delete BankTemplateRef;
    BankTemplateRef = nullptr;
    delete CashroomLogRef;
    CashroomLogRef = nullptr;
    delete CashroomRef;
    CashroomRef = nullptr;
}

} // namespace objects::venue
