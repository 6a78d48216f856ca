/*
 * Keeps the links between customers and suites, the stock held for each link, and a summary per
 * customer and suite for an event. One link table is read from two sides: TCustomerSuite belongs
 * to a customer and holds the suite, TSuiteCustomer belongs to a suite and holds the customer.
 * Either link owns a stock list whose filter points at its customer and suite, so CreateSubjects
 * has to run before that list is loaded. Stock rows get their customer and suite from the link
 * again just before saving, because both are written but never read back.
 */
#include "objects/suites/customersuite.h"

#include <set>

#include "objects/suites/suiteorder.h"
#include "objects/suites/suiteorderhelpers.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::suites {

using detail::loadHeld;

// ---- customer suite stock ---------------------------------------------------------------

// The customer and suite are the list's, written and never read back; the
// item is held by its ID; the figures are written to ten places.
const TKindDecl<TCustomerSuiteStock>& TCustomerSuiteStock::Kind() {
    using S = TCustomerSuiteStock;
    // The Code column has no field in the class, so it is declared apart from the mapped columns.
    static const TKindDecl<S> k{
        kCustomerSuiteStockTable,
        {Owner<&S::Customer>("CustomerID", ocNone), Owner<&S::Suite>("SuiteID", ocNone), StockColumn<&S::Stock>("StockID", false),
         Rounded<&S::Quantity, 10>("Quantity"), Rounded<&S::MinimumLevel, 10>("MinimumLevel")},
        {{}, {{QStringLiteral("Code"), TColumnKind::Text, 20}}, {}, {{QStringLiteral("CustomerID"), QStringLiteral("SuiteID")}}},
        {.deletedByCode = true}};
    return k;
}

TCustomerSuiteStock::TCustomerSuiteStock() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }

QString TCustomerSuiteStock::DisplayString() const {
    // A row read from the table has neither pointer until a link sets it, so the text can be
    // empty. With both set it reads like "Hill,Box 12,Cola".
    if (!Customer || !Suite)
        return {};
    return Customer->Name + QLatin1Char(',') + Suite->Description + QLatin1Char(',') + Stock.Stock.Description;
}

void TCustomerSuiteStockDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    auto* s = static_cast<TCustomerSuiteStock*>(OwnerObject());
    CheckAmount(lines, s->Quantity, QStringLiteral("A suite stock quantity"));
    CheckAmount(lines, s->MinimumLevel, QStringLiteral("A suite stock level"));
}

// Each filter that is set adds one condition with its ID bound as a parameter. Only a null pointer
// leaves a condition out; an object with ID 0 is still bound, as 0.
void TCustomerSuiteStockDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrCustomerSuiteStock*>(OwnerManager());
    if (!m)
        return;
    const auto& f = m->Filter;
    if (f.Customer)
        lines.Add(QStringLiteral("  ( CustomerID = ? )"), {SqlInt(f.Customer->ID)});
    if (f.Suite)
        lines.Add(QStringLiteral("  ( SuiteID = ? )"), {SqlInt(f.Suite->ID)});
    if (f.Stock)
        lines.Add(QStringLiteral("  ( StockID = ? )"), {SqlInt(f.Stock->ID)});
    // The family is resolved by the database here, while Matches asks the family object for its
    // member IDs.
    if (f.StockFamily)
        lines.Add(QStringLiteral("  ( StockID in ( select StockID from tblStockFamilyItem where FamilyID = ? ) )"),
                  {SqlInt(f.StockFamily->ID)});
}

// The in-memory test: a customer, suite or stock filter that is null or has ID 0 lets every row
// through. A row without a suite counts as suite 0, so it fails a filter on suite 7. The family
// filter has no such exception for ID 0 and applies whenever it is set.
bool TmgrCustomerSuiteStock::Matches(const TCustomerSuiteStock& s) const {
    auto idMatch = [](const TBASEObject* f, qint32 id) { return !f || f->ID == 0 || f->ID == id; };
    if (!idMatch(Filter.Customer, s.Customer ? s.Customer->ID : 0) || !idMatch(Filter.Suite, s.Suite ? s.Suite->ID : 0) ||
        !idMatch(Filter.Stock, s.Stock.Stock.ID))
        return false;
    return !Filter.StockFamily || Filter.StockFamily->MemberStockIDs().contains(s.Stock.Stock.ID);
}

// Only the stock's ID is compared, so GenerateFamilyStock can search with a probe that has nothing
// else filled in.
TCustomerSuiteStock* TmgrCustomerSuiteStock::ObjectByStock(const TBASEObject* stock) {
    if (!stock)
        return nullptr;
    return LoadedFirstWhere([&](const TCustomerSuiteStock& s) { return s.Stock.Stock.ID == stock->ID; });
}

// Adds up the rows under the list's lock without testing the removed mark. Quantities 2.5 and 4
// give 6.5, and an empty list gives 0.
double TmgrCustomerSuiteStock::CalculatedQuantityOnHand() const {
    double sum = 0;
    auto g = LockList();
    for (const auto& o : GetList())
        sum += static_cast<TCustomerSuiteStock*>(o.get())->Quantity;
    return sum;
}

// Adds a zero row for each family member not yet in the list. With members 3, 5 and 8 and a row
// for 5, it adds 3 and 8; a second run adds nothing. Without a family, or with no customer or
// suite in the filter, it does nothing.
void TmgrCustomerSuiteStock::GenerateFamilyStock(TStockFamily* family) {
    if (!family || !Filter.Customer || !Filter.Suite)
        return;
    // The existing rows must be in memory first, or members already stored would be added a second
    // time.
    Load();
    for (qint32 id : family->MemberStockIDs()) {
        TStock probe;
        probe.ID = id;
        if (id == 0 || ObjectByStock(&probe))
            continue;
        TCustomerSuiteStock* row = Add();
        // The ID is set before Get so that the reference knows which stock to fetch. Customer and
        // Suite are not set here; the link's SaveSubjects fills them in.
        row->Stock.Stock.ID = id;
        row->Stock.Get();
        row->Quantity = row->MinimumLevel = 0;
        SetChanged();
    }
}

// Works in both directions: rows outside the family are marked removed, and removed rows of
// members are restored. GenerateFamilyStock skips a member whose row it finds, so restoring is
// left to this method. A null family changes nothing, but a family with no members marks every
// row.
void TmgrCustomerSuiteStock::RemoveNonFamilyStock(TStockFamily* family) {
    if (!family)
        return;
    const QList<qint32> members = family->MemberStockIDs();
    EachRow<TCustomerSuiteStock>(this, [&](TCustomerSuiteStock* row) {
        const bool inFamily = members.contains(row->Stock.Stock.ID);
        if (inFamily)
            row->SetUnRemoved();
        else
            row->SetRemoved();
    });
}

// Merges by stock: missing rows are copied with their figures, removed ones restored, and rows
// that only this list has stay. A row already here keeps its own figures, so 3 on hand stays 3
// even if the other list says 10.
void TmgrCustomerSuiteStock::ImportCustomerSuiteStocks(TmgrCustomerSuiteStock* other) {
    if (!other)
        return;
    // The rows are gathered first so that nothing is added during the walk. The pointers still
    // belong to the other list, which must keep its rows until the loop ends.
    std::vector<TCustomerSuiteStock*> rows;
    EachRow<TCustomerSuiteStock>(other, [&](TCustomerSuiteStock* r) { rows.push_back(r); });
    for (TCustomerSuiteStock* r : rows) {
        TCustomerSuiteStock* mine = ObjectByStock(&r->Stock.Stock);
        if (!mine) {
            mine = Add();
            mine->Stock.Assign(r->Stock);
            mine->Quantity = r->Quantity;
            mine->MinimumLevel = r->MinimumLevel;
        } else if (mine->IsRemoved()) {
            mine->SetUnRemoved();
        }
    }
    SetChanged();
}

// ---- TCustomerSuite --------------------------------------------------------------------

// The customer is the owner (a copy keeps its own); the suite is held by
// its ID and loaded with the list.
const TKindDecl<TCustomerSuite>& TCustomerSuite::Kind() {
    using L = TCustomerSuite;
    static const TKindDecl<L> k{kCustomerSuiteTable,
                                {Owner<&L::Customer>("CustomerID", ocKeepOwn), Reference<&L::Suite>("SuiteID", crPlain)},
                                {},
                                {.deletedByCode = true}};
    return k;
}

// The destructor body runs before the members are destroyed, so the stock list goes while the
// Suite its filter and rows point at still exists.
TCustomerSuite::~TCustomerSuite() { DestroySubjects(); }

// Gives the link an empty, filtered stock list without reading the table, and leaves subjects that
// already exist as they are.
void TCustomerSuite::ActivateSubjectsWithoutLoad() {
    if (!subjectsExist())
        CreateSubjects();
}

// May be called repeatedly: an existing list is kept and only its director code and filter are set
// again. The filter holds the address of Suite, so a later change of its ID is seen by the next
// query. The Customer pointer is copied, so a new customer needs another call.
void TCustomerSuite::CreateSubjects() {
    if (!Stocks)
        Stocks = std::make_unique<TmgrCustomerSuiteStock>();
    Stocks->DB->DirectorCode = DB->DirectorCode;
    Stocks->Filter.Customer = Customer;
    Stocks->Filter.Suite = &Suite;
    TBASEObject::CreateSubjects();
}

void TCustomerSuite::DestroySubjects() {
    Stocks.reset();
    TBASEObject::DestroySubjects();
}

void TCustomerSuite::AssignSubjects(const TBASEObject* source) {
    CreateSubjects();
    if (auto* s = dynamic_cast<const TCustomerSuite*>(source); s && s->Stocks)
        Stocks->Assign(s->Stocks.get());
    // The copied rows must point at this link's customer and suite, not at those of the source, or
    // a save would write the source's IDs.
    EachRow<TCustomerSuiteStock>(Stocks.get(), [&](TCustomerSuiteStock* r) {
        r->Customer = Customer;
        r->Suite = &Suite;
    });
    TBASEObject::AssignSubjects(source);
}

void TCustomerSuite::LoadSubjects() {
    CreateSubjects();
    Stocks->Reload();
    TBASEObject::LoadSubjects();
}

void TCustomerSuite::SaveSubjects() {
    if (!Stocks)
        return;
    // CustomerID and SuiteID are written through these pointers, so they are set last, after any
    // rows were added without them.
    EachRow<TCustomerSuiteStock>(Stocks.get(), [&](TCustomerSuiteStock* r) {
        r->Customer = Customer;
        r->Suite = &Suite;
    });
    Stocks->Save();
}

void TCustomerSuite::SetSubjectsNew() {
    if (Stocks)
        Stocks->SetAllNew();
    TBASEObject::SetSubjectsNew();
}

void TCustomerSuite::SetSubjectsRemoved() {
    if (Stocks)
        Stocks->SetAllRemoved();
}

// A link is read with only the suite's ID. Sorting and the logical ID list need its description
// and LogicalID, so each suite is loaded once the list is in.
void TCustomerSuiteDB::ObjectsLoaded() {
    EachRow<TCustomerSuite>(OwnerManager(), [&](TCustomerSuite* l) { loadHeld(l->Suite, l->DB->DirectorCode); });
}

void TCustomerSuiteDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrCustomerSuite*>(OwnerManager());
    if (!m)
        return;
    if (m->Filter.Customer)
        lines.Add(QStringLiteral("  ( CustomerID = ? )"), {SqlInt(m->Filter.Customer->ID)});
    if (m->Filter.Suite)
        lines.Add(QStringLiteral("  ( SuiteID = ? )"), {SqlInt(m->Filter.Suite->ID)});
}

// Unlike the stock list's test, a filter object with ID 0 still filters here, and a link without a
// customer fails any customer filter.
bool TmgrCustomerSuite::Matches(const TCustomerSuite& l) const {
    if (Filter.Customer && (!l.Customer || l.Customer->ID != Filter.Customer->ID))
        return false;
    return !Filter.Suite || l.Suite.ID == Filter.Suite->ID;
}

// ID 0 is refused, since suites without an ID would otherwise all match one another.
TCustomerSuite* TmgrCustomerSuite::ObjectBySuite(const TBASEObject* suite) const {
    if (!suite || suite->ID == 0)
        return nullptr;
    return FirstWhere([&](const TCustomerSuite& l) { return l.Suite.ID == suite->ID; });
}

// Adds the suites of links not marked removed to those the target already has. Suites are matched
// by LogicalID, not ID; one found there is kept and restored if it was removed.
bool TmgrCustomerSuite::ExportSuitesAppend(venue::TmgrSuite* target) const {
    if (!target)
        return false;
    // The target is loaded first so that suites it has stored are found and not added twice.
    target->Load();
    auto g = LockList();
    for (const auto& o : GetList()) {
        if (o->IsRemoved())
            continue;
        const venue::TSuite& s = static_cast<TCustomerSuite*>(o.get())->Suite;
        if (venue::TSuite* there = target->ObjectByLogicalID(s.LogicalID)) {
            if (there->IsRemoved())
                there->SetUnRemoved();
        } else {
            target->Add()->Assign(&s);
        }
    }
    return true;
}

bool TmgrCustomerSuite::ExportSuites(venue::TmgrSuite* target) const {
    if (!target)
        return false;
    // Here the target is emptied and rebuilt, so no search for existing suites is needed.
    target->Clear();
    auto g = LockList();
    for (const auto& o : GetList())
        if (!o->IsRemoved())
            target->Add()->Assign(&static_cast<TCustomerSuite*>(o.get())->Suite);
    return true;
}

// Makes the links follow the source list. With links to suites 1 and 2 and a source of 2 and 3,
// link 1 is marked removed, 2 stays and 3 is added. An empty source marks every link removed.
bool TmgrCustomerSuite::ImportSuites(const venue::TmgrSuite* source) {
    if (!source)
        return false;
    std::set<qint32> ids;
    std::vector<const venue::TSuite*> suites;
    {
        // The source's lock is held only while IDs and pointers are gathered. The pointers are
        // used after it is released, so the source must keep its rows until the import returns.
        auto g = source->LockList();
        for (const auto& o : source->GetList()) {
            ids.insert(o->ID);
            suites.push_back(static_cast<const venue::TSuite*>(o.get()));
        }
    }
    EachRow<TCustomerSuite>(this, [&](TCustomerSuite* l) {
        if (!ids.count(l->Suite.ID))
            l->SetRemoved();
    });
    for (const venue::TSuite* s : suites) {
        TCustomerSuite* l = ObjectBySuite(s);
        if (!l) {
            l = Add();
            l->Suite.Assign(s);
            l->SetChanged();
        } else if (l->IsRemoved()) {
            l->SetUnRemoved();
        }
    }
    return true;
}

// The order comes from the suite's description, compared as text without regard to case, so "Box
// 10" comes before "Box 2".
void TmgrCustomerSuite::SortBySuiteCode() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        return static_cast<const TCustomerSuite*>(a)->Suite.Description.compare(
            static_cast<const TCustomerSuite*>(b)->Suite.Description, Qt::CaseInsensitive);
    });
}

// Gives logical IDs in list order, such as "4,9", including those of links marked removed. An
// empty list gives an empty string.
QString TmgrCustomerSuite::GetSuiteLogicalIDList() const {
    QStringList ids;
    auto g = LockList();
    for (const auto& o : GetList())
        ids << QString::number(static_cast<TCustomerSuite*>(o.get())->Suite.LogicalID);
    return ids.join(QLatin1Char(','));
}

// ---- TSuiteCustomer -------------------------------------------------------------------

// The customer is held by its ID and loaded with the list; the suite is the
// owner (a copy keeps its own); the comments are lines each followed by the
// line mark, empty lines not read back. Its declaration is the whole table.
const TKindDecl<TSuiteCustomer>& TSuiteCustomer::Kind() {
    using C = TSuiteCustomer;
    // Built in a lambda because the comments column needs its own reader before the constant is
    // made. Lines "a", "" and "b" come back as "a" and "b".
    static const TKindDecl<C> k = [] {
        auto comments = Lines<&C::Comments>("Comments", 1000);
        comments.read = [](C& c, const TFieldValue& f) { c.Comments = f.AsString().split(framework::kLineMark, Qt::SkipEmptyParts); };
        return TKindDecl<C>{kCustomerSuiteTable,
                            {Reference<&C::Customer>("CustomerID", crPlain), Owner<&C::Suite>("SuiteID", ocKeepOwn), comments},
                            {{}, {{QStringLiteral("Code"), TColumnKind::Text, 20}}, {}, {{QStringLiteral("CustomerID")}, {QStringLiteral("SuiteID")}}},
                            {.deletedByCode = true}};
    }();
    return k;
}

TSuiteCustomer::~TSuiteCustomer() { DestroySubjects(); }

// The mirror of TCustomerSuite: here the customer is the link's own member and the suite is the
// owner's pointer, so Suite must be set before this runs.
void TSuiteCustomer::CreateSubjects() {
    if (!Stocks)
        Stocks = std::make_unique<TmgrCustomerSuiteStock>();
    Stocks->DB->DirectorCode = DB->DirectorCode;
    Stocks->Filter.Customer = &Customer;
    Stocks->Filter.Suite = Suite;
    TBASEObject::CreateSubjects();
}

void TSuiteCustomer::DestroySubjects() {
    Stocks.reset();
    TBASEObject::DestroySubjects();
}

void TSuiteCustomer::LoadSubjects() {
    CreateSubjects();
    Stocks->Reload();
    TBASEObject::LoadSubjects();
}

void TSuiteCustomer::SaveSubjects() {
    if (!Stocks)
        return;
    // New rows may lack both pointers, and the saved IDs come from them.
    EachRow<TCustomerSuiteStock>(Stocks.get(), [&](TCustomerSuiteStock* r) {
        r->Customer = &Customer;
        r->Suite = Suite;
    });
    Stocks->Save();
}

void TSuiteCustomerDB::ObjectsLoaded() {
    EachRow<TSuiteCustomer>(OwnerManager(), [&](TSuiteCustomer* l) { loadHeld(l->Customer, l->DB->DirectorCode); });
}

// Without a suite on the manager no condition is added, and the links of all suites are selected.
void TSuiteCustomerDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrSuiteCustomer*>(OwnerManager()); m && m->Suite)
        lines.Add(QStringLiteral("  ( SuiteID = ? )"), {SqlInt(m->Suite->ID)});
}

TSuiteCustomer* TmgrSuiteCustomer::ObjectByCustomer(const TBASEObject* customer) const {
    if (!customer || customer->ID == 0)
        return nullptr;
    return FirstWhere([&](const TSuiteCustomer& l) { return l.Customer.ID == customer->ID; });
}

void TmgrSuiteCustomer::SortByCustomerName() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        return static_cast<const TSuiteCustomer*>(a)->Customer.Name.compare(static_cast<const TSuiteCustomer*>(b)->Customer.Name,
                                                                             Qt::CaseInsensitive);
    });
}

QString TmgrSuiteCustomer::GetCustomerLogicalIDList() const {
    QStringList ids;
    auto g = LockList();
    for (const auto& o : GetList())
        ids << QString::number(static_cast<TSuiteCustomer*>(o.get())->Customer.LogicalID);
    return ids.join(QLatin1Char(','));
}

// ---- customer summaries -------------------------------------------------------------------

// The event, customer and suite are held by their IDs and loaded with the
// list; the returned mark is set only by "Y".
const TKindDecl<TCustomerSummary>& TCustomerSummary::Kind() {
    using S = TCustomerSummary;
    static const TKindDecl<S> k{kCustomerSummaryTable,
                                {Reference<&S::Event>("EventID", crPlain), Reference<&S::Customer>("CustomerID", crPlain),
                                 Reference<&S::Suite>("SuiteID", crPlain),
                                 Column<&S::Returned>("Returned", 1, crExactlyY, TColumnKind::Text)},
                                {{}, {{QStringLiteral("Code"), TColumnKind::Text, 20}}, {}, {{QStringLiteral("EventID")}}},
                                {.deletedByCode = true}};
    return k;
}

void TCustomerSummaryDB::ObjectsLoaded() {
    EachRow<TCustomerSummary>(OwnerManager(), [&](TCustomerSummary* s) {
        loadHeld(s->Event, s->DB->DirectorCode);
        loadHeld(s->Customer, s->DB->DirectorCode);
        loadHeld(s->Suite, s->DB->DirectorCode);
    });
}

void TCustomerSummaryDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrCustomerSummary*>(OwnerManager()); m && m->FilterEvent)
        lines.Add(QStringLiteral("  ( EventID = ? )"), {SqlInt(m->FilterEvent->ID)});
}

// No event, or one with ID 0, lets every summary through.
bool TmgrCustomerSummary::Matches(const TCustomerSummary& s) const {
    return !FilterEvent || FilterEvent->ID == 0 || FilterEvent->ID == s.Event.ID;
}

// Compares through ObjectMatch, not by ID, and ignores the event. In a list covering several
// events the first row for the pair is returned, whichever event it belongs to.
TCustomerSummary* TmgrCustomerSummary::ObjectByCustomerSuite(const TCustomer& customer, const venue::TSuite& suite) const {
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* s = static_cast<TCustomerSummary*>(o.get());
        if (s->Customer.ObjectMatch(&customer, QString()) && s->Suite.ObjectMatch(&suite, QString()))
            return s;
    }
    return nullptr;
}

// Creates one summary per customer and suite: three orders by one customer for one suite give a
// single row, because the search also sees rows just added. Existing summaries are left as they
// are, including their returned mark.
void TmgrCustomerSummary::ImportSuiteOrders(TmgrSuiteOrder* orders) {
    if (!orders)
        return;
    std::vector<TSuiteOrder*> list;
    EachRow<TSuiteOrder>(orders, [&](TSuiteOrder* o) { list.push_back(o); });
    for (TSuiteOrder* o : list) {
        // An order without an event, or whose customer was not loaded, cannot give a complete
        // summary and is passed over.
        if (o->Event.ID == 0 || !o->Customer.DB->IsLoaded())
            continue;
        if (ObjectByCustomerSuite(o->Customer, o->Suite))
            continue;
        TCustomerSummary* s = Add();
        s->Event.Assign(&o->Event);
        s->Customer.Assign(&o->Customer);
        s->Suite.Assign(&o->Suite);
        s->Returned = false;
        SetChanged();
    }
}

// Four kinds share three tables: TCustomerSuite declares none, because TSuiteCustomer's
// declaration of the same table also has the Comments and Code columns.
void InstallCustomerSuiteKinds() {
    // The customer's side of a link reads part of the suite side's table.
    DeclareOwnTable(TSuiteCustomer::Kind().Table());
    DeclareOwnTable(TCustomerSuiteStock::Kind().Table());
    DeclareOwnTable(TCustomerSummary::Kind().Table());
}

} // namespace objects::suites
