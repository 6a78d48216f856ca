/*
 * Keeps the suites of an event and the customers listed for each, and copies them to and from
 * plain suite lists. A suite owns its customer list as a subject, so creating, loading, saving and
 * removing the suite are passed down to that list, and the entries point back to the suite. The
 * managers build their where clause from their own owner or filter at load time, so these must be
 * set before a load. The shared reference managers exist only between InstallEventSuiteKinds and
 * RemoveEventSuiteKinds.
 */
#include "objects/suites/eventsuite.h"

#include <functional>
#include <set>

#include "framework/db/schema.h"
#include "objects/suites/customersuite.h"
#include "objects/suites/suitecommon.h"
#include "objects/suites/suiteorder.h"
#include "objects/suites/suiteorderhelpers.h"
#include "objects/venue/venuequery.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::suites {

TmgrEventSuite* EventSuiteRef = nullptr;
TmgrEventSuiteCustomer* EventSuiteCustomerRef = nullptr;

using detail::loadHeld;

// ---- customers of an event suite --------------------------------------------------------

// The owner stays through Assign and Clear; the customer is held by its ID
// and loaded with the list.
const TKindDecl<TEventSuiteCustomer>& TEventSuiteCustomer::Kind() {
    using C = TEventSuiteCustomer;
    // Built once, on the first call; later calls return the same declaration.
    static const TKindDecl<C> k{kEventSuiteCustomerTable,
                                {Owner<&C::EventSuite>("EventSuiteID", ocKeepOwn), Reference<&C::Customer>("CustomerID", crPlain)},
                                {{}, {}, {}, {{QStringLiteral("EventSuiteID")}}}};
    return k;
}

void TEventSuiteCustomerDB::ObjectsLoaded() {
    EachRow<TEventSuiteCustomer>(OwnerManager(), [&](TEventSuiteCustomer* c) { loadHeld(c->Customer, GetDirectorCode()); });
}

void TEventSuiteCustomerDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    // A list without an owner adds no condition and is not limited to one suite. An owner not yet
    // stored still filters, on EventSuiteID = 0.
    if (auto* m = dynamic_cast<TmgrEventSuiteCustomer*>(OwnerManager()); m && m->EventSuite)
        lines.Add(QStringLiteral("  EventSuiteID = ?"), {SqlInt(m->EventSuite->ID)});
}

TmgrEventSuiteCustomer::TmgrEventSuiteCustomer(TEventSuite* owner)
    : TKindManager(EventSuiteCustomerRef, false), EventSuite(owner) {}

// The owner is set even when the list has none, so an entry added to such a list gets a null
// EventSuite.
void TmgrEventSuiteCustomer::Added(TEventSuiteCustomer& c) {
    c.DB->DirectorCode = DB->DirectorCode;
    c.EventSuite = EventSuite;
}

TEventSuiteCustomer* TmgrEventSuiteCustomer::ObjectByCustomer(const TCustomer& customer) const {
    // Entries whose customer was never set carry ID 0 too; without this test an unsaved customer
    // would match the first of them.
    if (customer.ID == 0)
        return nullptr;
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TEventSuiteCustomer*>(o.get())->Customer.ID == customer.ID)
            return static_cast<TEventSuiteCustomer*>(o.get());
    return nullptr;
}

// Reads the suite's customers into a list of its own, picks those that fit under that list's lock,
// and adds the entries after the lock is released. Nothing is saved here.
void TmgrEventSuiteCustomer::PopulateDefault(TEventSuite& eventSuite) {
    TmgrCustomer customers;
    customers.LoadFromReferenceFlag = false;
    customers.Filter.Clear();
    customers.Filter.Suite = &eventSuite.Suite;
    customers.Filter.Deleted = bfFilterNo;
    customers.Load();
    // With no event the type is 0, so only customers without an event type of their own are taken.
    const qint32 eventType = eventSuite.Event ? eventSuite.Event->EventTypeID : 0;
    // These pointers belong to the local customers list, which lives to the end of the method;
    // Assign below copies from them.
    std::vector<TCustomer*> taken;
    {
        auto g = customers.LockList();
        for (const auto& o : customers.GetList()) {
            auto* c = static_cast<TCustomer*>(o.get());
            // No event type of its own: the type row does not load.
            const bool ownType = c->EventTypeID != 0 &&
                                 venue::QueryScalar(*customers.DB, QStringLiteral("select count(*) from tblEventType where ID = ?"),
                                                    {SqlInt(c->EventTypeID)})
                                         .toInt() > 0;
            // For an event of type 3, a customer of type 0 or 3 is taken and one of type 5 is
            // skipped, unless type 5 has no row in tblEventType: then it counts as having no type
            // and is taken.
            if (!ownType || c->EventTypeID == eventType)
                taken.push_back(c);
        }
    }
    for (TCustomer* c : taken) {
        TEventSuiteCustomer* e = Add();
        // Added has already set the list's own suite; the one passed in replaces it, as the two
        // need not be the same object.
        e->EventSuite = &eventSuite;
        e->Customer.Assign(c);
        e->SetNew();
    }
}

// Removed entries are left out and an empty list gives an empty string. Names are joined as they
// are, so the text is for display and cannot be split back reliably.
QString TmgrEventSuiteCustomer::CustomersCommaDelimeted() const {
    QStringList names;
    EachRow<TEventSuiteCustomer>(this, [&](TEventSuiteCustomer* c) {
        if (!c->IsRemoved())
            names << c->Customer.DisplayString();
    });
    return names.join(QLatin1Char(','));
}

// ---- event suites ------------------------------------------------------------------------

TEventSuite::TEventSuite() : TKindObject(nullptr) { Clear(); }

// Called here because a virtual call made from a base destructor would no longer reach this
// class's DestroySubjects.
TEventSuite::~TEventSuite() { DestroySubjects(); }

// An existing list is kept with its entries; only its owner and director code are refreshed, so
// repeated calls do no harm to loaded data.
void TEventSuite::CreateSubjects() {
    if (!Customers)
        Customers = std::make_unique<TmgrEventSuiteCustomer>(this);
    Customers->EventSuite = this;
    Customers->DB->DirectorCode = DB->DirectorCode;
    TBASEObject::CreateSubjects();
}

void TEventSuite::DestroySubjects() {
    Customers.reset();
    TBASEObject::DestroySubjects();
}

void TEventSuite::LoadSubjects() {
    if (!Customers)
        CreateSubjects();
    // A suite not read from the database, or with ID 0, has no stored customers, so its list is
    // left as it stands. The owner is set before Reload because the where clause takes the ID from
    // it.
    if (DB->IsLoaded() && ID != 0) {
        Customers->EventSuite = this;
        Customers->Reload();
    }
    TBASEObject::LoadSubjects();
}

void TEventSuite::AssignSubjects(const TBASEObject* source) {
    CreateSubjects();
    if (auto* s = dynamic_cast<const TEventSuite*>(source); s && s->Customers) {
        Customers->Assign(s->Customers.get());
        // The copied entries must belong to this suite, not to the source, as their EventSuiteID
        // column follows the owner. A source of another type or without a list leaves the entries
        // here unchanged.
        EachRow<TEventSuiteCustomer>(Customers.get(), [&](TEventSuiteCustomer* c) { c->EventSuite = this; });
    }
    TBASEObject::AssignSubjects(source);
}

// If the customer list was never created there is nothing to store. Otherwise each entry is
// pointed at this suite first, since the owner supplies its EventSuiteID.
void TEventSuite::SaveSubjects() {
    if (!Customers)
        return;
    EachRow<TEventSuiteCustomer>(Customers.get(), [&](TEventSuiteCustomer* c) { c->EventSuite = this; });
    // Entries added to the list are saved with it (unchanged rows store nothing).
    Customers->SetChanged();
    Customers->Save();
}

void TEventSuite::SetSubjectsNew() {
    if (Customers)
        Customers->SetAllNew();
    TBASEObject::SetSubjectsNew();
}

void TEventSuite::SetSubjectsRemoved() {
    if (Customers)
        Customers->SetAllRemoved();
}

// Activation normally brings the list in; the test after it makes sure there is an object to refer
// to. The reference is good until DestroySubjects frees the list.
TmgrEventSuiteCustomer& TEventSuite::GetCustomers() {
    ActivateSubjects(true, false);
    if (!Customers)
        CreateSubjects();
    return *Customers;
}

// Works through an order list of its own, filtered by event and suite, and writes this suite's
// captain over whatever each order had, even if no captain is set here.
bool TEventSuite::DB_OverrideSuiteOrderCaptains() {
    if (!Event || !Event->DB->IsLoaded() || !Suite.DB->IsLoaded())
        return false;
    TmgrSuiteOrder orders;
    orders.LoadFromReferenceFlag = false;
    orders.Filter.Clear();
    orders.Filter.Event = Event;
    orders.Filter.Suite = &Suite;
    orders.Reload();
    EachRow<TSuiteOrder>(&orders, [&](TSuiteOrder* o) {
        o->CaptainClerk.Assign(&CaptainClerk);
        o->SetChanged();
    });
    orders.SetChanged();
    orders.Save();
    return true;
}

// The owner stays through Assign and Clear; the suite and captain are held
// by their IDs and loaded with the list; the marks are flags.
const TKindDecl<TEventSuite>& TEventSuite::Kind() {
    using S = TEventSuite;
    static const TKindDecl<S> k{kEventSuiteTable,
                                {Owner<&S::Event>("EventID", ocKeepOwn), Reference<&S::Suite>("SuiteID", crPlain),
                                 Reference<&S::CaptainClerk>("CaptainClerkID", crPlain), Column<&S::UnAvailable>("UnAvailable"),
                                 Column<&S::DefaultCustomers>("DefaultCustomers")},
                                {{}, {}, {}, {{QStringLiteral("EventID")}}}};
    return k;
}

void TEventSuiteDB::ObjectsLoaded() {
    EachRow<TEventSuite>(OwnerManager(), [&](TEventSuite* s) {
        loadHeld(s->Suite, GetDirectorCode());
        loadHeld(s->CaptainClerk, GetDirectorCode());
    });
}

// Each condition is added only when its filter is set, so an empty filter leaves the statement
// unrestricted. Matches applies the same two tests in memory.
void TEventSuiteDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrEventSuite*>(OwnerManager());
    if (!m)
        return;
    if (m->Filter.Event)
        lines.Add(QStringLiteral("  EventID = ?"), {SqlInt(m->Filter.Event->ID)});
    if (m->Filter.Suite)
        lines.Add(QStringLiteral("  SuiteID = ?"), {SqlInt(m->Filter.Suite->ID)});
}

TmgrEventSuite::TmgrEventSuite() : TKindManager(EventSuiteRef, false) { Filter.Clear(); }

void TmgrEventSuite::Added(TEventSuite& s) {
    s.DB->DirectorCode = DB->DirectorCode;
    // Without a filter event the entry's own event is left alone, which is why ImportEventSuites
    // sets it itself.
    if (Filter.Event)
        s.Event = Filter.Event;
}

// With only event 7 in the filter, an entry of event 7 passes whatever its suite, while one of
// event 8 or without an event fails.
bool TmgrEventSuite::Matches(const TEventSuite& s) const {
    if (Filter.Event && (!s.Event || s.Event->ID != Filter.Event->ID))
        return false;
    return !Filter.Suite || s.Suite.ID == Filter.Suite->ID;
}

TEventSuite* TmgrEventSuite::ObjectByEventSuite(const TBASEObject* event, const TBASEObject* suite) const {
    if (!event || !suite || event->ID == 0 || suite->ID == 0)
        return nullptr;
    auto g = LockList();
    // Entries marked removed are returned as well; ImportEventSuites relies on that to revive one
    // instead of adding a second.
    for (const auto& o : GetList()) {
        auto* s = static_cast<TEventSuite*>(o.get());
        if (s->Event && s->Event->ID == event->ID && s->Suite.ID == suite->ID)
            return s;
    }
    return nullptr;
}

// Makes the list follow the given suites. With suites 1 and 2 here and 2 and 3 given, 1 is marked
// removed, 2 is kept or revived and 3 is added. A null list changes nothing, while an empty one
// removes all entries.
void TmgrEventSuite::ImportEventSuites(objects::TEvent* event, const venue::TmgrSuite* suites) {
    if (!suites)
        return;
    std::set<qint32> ids;
    std::vector<const venue::TSuite*> list;
    EachRow<venue::TSuite>(suites, [&](venue::TSuite* s) {
        ids.insert(s->ID);
        list.push_back(s);
    });
    EachRow<TEventSuite>(this, [&](TEventSuite* s) {
        if (!ids.count(s->Suite.ID))
            s->SetRemoved();
    });
    for (const venue::TSuite* s : list) {
        if (TEventSuite* found = ObjectByEventSuite(event, s)) {
            if (found->IsRemoved())
                found->SetUnRemoved();
        } else {
            TEventSuite* n = Add();
            n->Event = event;
            n->Suite.Assign(s);
        }
    }
    // Only marks the list; storing is left to a later Save.
    SetChanged();
}

bool TmgrEventSuite::ExportSuites(venue::TmgrSuite* target) const {
    if (!target)
        return false;
    target->Clear();
    EachRow<TEventSuite>(this, [&](TEventSuite* s) {
        if (!s->IsRemoved())
            target->Add()->Assign(&s->Suite);
    });
    return true;
}

// Unlike ExportSuites this keeps what the target holds and compares by LogicalID, not ID. A suite
// whose LogicalID is already there is not added again, only revived if it was marked removed.
bool TmgrEventSuite::ExportSuitesAppend(venue::TmgrSuite* target) const {
    if (!target)
        return false;
    EachRow<TEventSuite>(this, [&](TEventSuite* s) {
        if (s->IsRemoved())
            return;
        if (venue::TSuite* there = target->ObjectByLogicalID(s->Suite.LogicalID)) {
            if (there->IsRemoved())
                there->SetUnRemoved();
        } else {
            target->Add()->Assign(&s->Suite);
        }
    });
    return true;
}

bool TmgrEventSuite::ExportSuitesByCustomerAvailable(venue::TmgrSuite* target, TCustomer& customer) {
    if (!target)
        return false;
    target->Clear();
    // Candidates are gathered first, so the customer lists are loaded after the walk over this
    // list has ended.
    std::vector<TEventSuite*> suites;
    EachRow<TEventSuite>(this, [&](TEventSuite* s) {
        if (!s->IsRemoved() && !s->UnAvailable)
            suites.push_back(s);
    });
    for (TEventSuite* s : suites) {
        bool include = false;
        // The default case looks for the suite among the customer's own suites, the other for the
        // customer among the suite's entries. A customer with ID 0 gets nothing from the second.
        if (s->DefaultCustomers) {
            customer.ActivateSubjects(true, false);
            include = customer.Suites && customer.Suites->ObjectBySuite(&s->Suite) != nullptr;
        } else {
            include = s->GetCustomers().ObjectByCustomer(customer) != nullptr;
        }
        if (include)
            target->Add()->Assign(&s->Suite);
    }
    return true;
}

void TmgrEventSuite::SortBySuiteCode() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        // The key is the suite's description compared as text without regard to case, so "box 10"
        // comes before "Box 2".
        return static_cast<const TEventSuite*>(a)->Suite.Description.compare(static_cast<const TEventSuite*>(b)->Suite.Description,
                                                                            Qt::CaseInsensitive);
    });
}

QString TmgrEventSuite::GetSuiteLogicalIDList() const {
    QStringList ids;
    // Removed entries are included here, unlike in the exports.
    EachRow<TEventSuite>(this, [&](TEventSuite* s) { ids << QString::number(s->Suite.LogicalID); });
    return ids.join(QLatin1Char(','));
}

void InstallEventSuiteKinds() {
    DeclareOwnTable(TEventSuite::Kind().Table());
    DeclareOwnTable(TEventSuiteCustomer::Kind().Table());
    MakeReference<TmgrEventSuite>(EventSuiteRef);
    MakeReference<TmgrEventSuiteCustomer>(EventSuiteCustomerRef);
}

void RemoveEventSuiteKinds() {
    delete EventSuiteRef;
    // Reset to null so that managers built later are not handed a dangling pointer.
    EventSuiteRef = nullptr;
    delete EventSuiteCustomerRef;
    EventSuiteCustomerRef = nullptr;
}

} // namespace objects::suites
