#include "objects/suites/customersuite.h"

#include <set>

#include "objects/suites/suiteorder.h"

using namespace framework::db;

namespace objects::suites {

namespace {
// Loads a held record by its ID, keeping the ID when the row is gone.
void loadHeld(TBASEObject& o, const QString& directorCode) {
    const qint32 id = o.ID;
    if (id == 0)
        return;
    o.DB->DirectorCode = directorCode;
    o.Load();
    if (o.ID == 0)
        o.ID = id;
}

template <class T>
void eachRow(TBASEObjectManager* m, const std::function<void(T*)>& f) {
    if (!m)
        return;
    auto g = m->LockList();
    for (const auto& o : m->GetList())
        f(static_cast<T*>(o.get()));
}
} // namespace

// ---- customer suite stock ---------------------------------------------------------------

TCustomerSuiteStock::TCustomerSuiteStock() {
    DB = std::make_unique<TCustomerSuiteStockDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TCustomerSuiteStock::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TCustomerSuiteStock*>(source)) {
        Stock.Assign(s->Stock);
        Quantity = s->Quantity;
        MinimumLevel = s->MinimumLevel;
    }
}

void TCustomerSuiteStock::Clear() {
    TBASEObject::Clear();
    Stock.Clear();
    Quantity = MinimumLevel = 0;
}

QString TCustomerSuiteStock::DisplayString() const {
    if (!Customer || !Suite)
        return {};
    return Customer->Name + QLatin1Char(',') + Suite->Description + QLatin1Char(',') + Stock.Stock.Description;
}

void TCustomerSuiteStockDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"CustomerID", "SuiteID", "StockID", "Quantity", "MinimumLevel"})
        lines.Add(QString::fromLatin1(c));
}

void TCustomerSuiteStockDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    auto* s = static_cast<TCustomerSuiteStock*>(OwnerObject());
    CheckAmount(lines, s->Quantity, QStringLiteral("A suite stock quantity"));
    CheckAmount(lines, s->MinimumLevel, QStringLiteral("A suite stock level"));
    lines.AddValue(SqlInt(s->Customer ? s->Customer->ID : 0));
    lines.AddValue(SqlInt(s->Suite ? s->Suite->ID : 0));
    lines.AddValue(SqlInt(s->Stock.Stock.ID));
    lines.AddValue(SqlPlaces(s->Quantity, 10));
    lines.AddValue(SqlPlaces(s->MinimumLevel, 10));
}

void TCustomerSuiteStockDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* s = static_cast<TCustomerSuiteStock*>(OwnerObject());
    s->Stock.Stock.ID = q.FieldByName(QStringLiteral("StockID")).AsInteger();
    s->Quantity = q.FieldByName(QStringLiteral("Quantity")).AsFloat();
    s->MinimumLevel = q.FieldByName(QStringLiteral("MinimumLevel")).AsFloat();
}

void TCustomerSuiteStockDB::NextObject(TBASEQuery& q) {
    static_cast<TmgrCustomerSuiteStock*>(OwnerManager())->Add()->DB->LoadObject(q);
}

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
    if (f.StockFamily)
        lines.Add(QStringLiteral("  ( StockID in ( select StockID from tblStockFamilyItem where FamilyID = ? ) )"),
                  {SqlInt(f.StockFamily->ID)});
}

TmgrCustomerSuiteStock::TmgrCustomerSuiteStock() {
    DB = std::make_unique<TCustomerSuiteStockDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

TCustomerSuiteStock* TmgrCustomerSuiteStock::Add() {
    TCustomerSuiteStock* s = TBASEObjectManagerOf<TCustomerSuiteStock>::Add();
    s->Customer = Filter.Customer;
    s->Suite = Filter.Suite;
    return s;
}

void TmgrCustomerSuiteStock::LoadFromReferenceObject(const TBASEObject* object) {
    auto* s = dynamic_cast<const TCustomerSuiteStock*>(object);
    if (!s)
        return;
    auto idMatch = [](const TBASEObject* f, qint32 id) { return !f || f->ID == 0 || f->ID == id; };
    if (!idMatch(Filter.Customer, s->Customer ? s->Customer->ID : 0) || !idMatch(Filter.Suite, s->Suite ? s->Suite->ID : 0) ||
        !idMatch(Filter.Stock, s->Stock.Stock.ID))
        return;
    if (Filter.StockFamily && !Filter.StockFamily->MemberStockIDs().contains(s->Stock.Stock.ID))
        return;
    Add()->Assign(s);
}

TCustomerSuiteStock* TmgrCustomerSuiteStock::ObjectByStock(const TBASEObject* stock) {
    if (!stock)
        return nullptr;
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TCustomerSuiteStock*>(o.get())->Stock.Stock.ID == stock->ID)
            return static_cast<TCustomerSuiteStock*>(o.get());
    return nullptr;
}

double TmgrCustomerSuiteStock::CalculatedQuantityOnHand() const {
    double sum = 0;
    auto g = LockList();
    for (const auto& o : GetList())
        sum += static_cast<TCustomerSuiteStock*>(o.get())->Quantity;
    return sum;
}

void TmgrCustomerSuiteStock::GenerateFamilyStock(TStockFamily* family) {
    if (!family || !Filter.Customer || !Filter.Suite)
        return;
    Load();
    for (qint32 id : family->MemberStockIDs()) {
        TStock probe;
        probe.ID = id;
        if (id == 0 || ObjectByStock(&probe))
            continue;
        TCustomerSuiteStock* row = Add();
        row->Stock.Stock.ID = id;
        row->Stock.Get();
        row->Quantity = row->MinimumLevel = 0;
        SetChanged();
    }
}

void TmgrCustomerSuiteStock::RemoveNonFamilyStock(TStockFamily* family) {
    if (!family)
        return;
    const QList<qint32> members = family->MemberStockIDs();
    eachRow<TCustomerSuiteStock>(this, [&](TCustomerSuiteStock* row) {
        const bool inFamily = members.contains(row->Stock.Stock.ID);
        if (inFamily)
            row->SetUnRemoved();
        else
            row->SetRemoved();
    });
}

void TmgrCustomerSuiteStock::ImportCustomerSuiteStocks(TmgrCustomerSuiteStock* other) {
    if (!other)
        return;
    std::vector<TCustomerSuiteStock*> rows;
    eachRow<TCustomerSuiteStock>(other, [&](TCustomerSuiteStock* r) { rows.push_back(r); });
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

TCustomerSuite::TCustomerSuite() {
    DB = std::make_unique<TCustomerSuiteDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

TCustomerSuite::~TCustomerSuite() { DestroySubjects(); }

void TCustomerSuite::ActivateSubjectsWithoutLoad() {
    if (!subjectsExist())
        CreateSubjects();
}

void TCustomerSuite::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TCustomerSuite*>(source)) {
        if (!Customer)
            Customer = s->Customer;
        Suite.Assign(&s->Suite);
    }
}

void TCustomerSuite::Clear() {
    TBASEObject::Clear();
    Suite.Clear();
}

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
    eachRow<TCustomerSuiteStock>(Stocks.get(), [&](TCustomerSuiteStock* r) {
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
    eachRow<TCustomerSuiteStock>(Stocks.get(), [&](TCustomerSuiteStock* r) {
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

void TCustomerSuiteDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("CustomerID"));
    lines.Add(QStringLiteral("SuiteID"));
}

void TCustomerSuiteDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    auto* l = static_cast<TCustomerSuite*>(OwnerObject());
    lines.AddValue(SqlInt(l->Customer ? l->Customer->ID : 0));
    lines.AddValue(SqlInt(l->Suite.ID));
}

void TCustomerSuiteDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    static_cast<TCustomerSuite*>(OwnerObject())->Suite.ID = q.FieldByName(QStringLiteral("SuiteID")).AsInteger();
}

void TCustomerSuiteDB::NextObject(TBASEQuery& q) {
    static_cast<TmgrCustomerSuite*>(OwnerManager())->Add()->DB->LoadObject(q);
}

void TCustomerSuiteDB::ObjectsLoaded() {
    eachRow<TCustomerSuite>(OwnerManager(), [&](TCustomerSuite* l) { loadHeld(l->Suite, l->DB->DirectorCode); });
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

TmgrCustomerSuite::TmgrCustomerSuite() {
    DB = std::make_unique<TCustomerSuiteDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

TCustomerSuite* TmgrCustomerSuite::Add() {
    TCustomerSuite* l = TBASEObjectManagerOf<TCustomerSuite>::Add();
    if (Filter.Customer)
        l->Customer = Filter.Customer;
    return l;
}

void TmgrCustomerSuite::LoadFromReferenceObject(const TBASEObject* object) {
    auto* l = dynamic_cast<const TCustomerSuite*>(object);
    if (!l)
        return;
    if (Filter.Customer && (!l->Customer || l->Customer->ID != Filter.Customer->ID))
        return;
    if (Filter.Suite && l->Suite.ID != Filter.Suite->ID)
        return;
    Add()->Assign(l);
}

TCustomerSuite* TmgrCustomerSuite::ObjectBySuite(const TBASEObject* suite) const {
    if (!suite || suite->ID == 0)
        return nullptr;
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TCustomerSuite*>(o.get())->Suite.ID == suite->ID)
            return static_cast<TCustomerSuite*>(o.get());
    return nullptr;
}

bool TmgrCustomerSuite::ExportSuitesAppend(venue::TmgrSuite* target) const {
    if (!target)
        return false;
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
    target->Clear();
    auto g = LockList();
    for (const auto& o : GetList())
        if (!o->IsRemoved())
            target->Add()->Assign(&static_cast<TCustomerSuite*>(o.get())->Suite);
    return true;
}

bool TmgrCustomerSuite::ImportSuites(const venue::TmgrSuite* source) {
    if (!source)
        return false;
    std::set<qint32> ids;
    std::vector<const venue::TSuite*> suites;
    {
        auto g = source->LockList();
        for (const auto& o : source->GetList()) {
            ids.insert(o->ID);
            suites.push_back(static_cast<const venue::TSuite*>(o.get()));
        }
    }
    eachRow<TCustomerSuite>(this, [&](TCustomerSuite* l) {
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

void TmgrCustomerSuite::SortBySuiteCode() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        return static_cast<const TCustomerSuite*>(a)->Suite.Description.compare(
            static_cast<const TCustomerSuite*>(b)->Suite.Description, Qt::CaseInsensitive);
    });
}

QString TmgrCustomerSuite::GetSuiteLogicalIDList() const {
    QStringList ids;
    auto g = LockList();
    for (const auto& o : GetList())
        ids << QString::number(static_cast<TCustomerSuite*>(o.get())->Suite.LogicalID);
    return ids.join(QLatin1Char(','));
}

// ---- TSuiteCustomer -------------------------------------------------------------------

TSuiteCustomer::TSuiteCustomer() {
    DB = std::make_unique<TSuiteCustomerDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

TSuiteCustomer::~TSuiteCustomer() { DestroySubjects(); }

void TSuiteCustomer::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TSuiteCustomer*>(source)) {
        if (!Suite)
            Suite = s->Suite;
        Customer.Assign(&s->Customer);
        Comments = s->Comments;
    }
}

void TSuiteCustomer::Clear() {
    TBASEObject::Clear();
    Customer.Clear();
    Comments.clear();
}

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
    eachRow<TCustomerSuiteStock>(Stocks.get(), [&](TCustomerSuiteStock* r) {
        r->Customer = &Customer;
        r->Suite = Suite;
    });
    Stocks->Save();
}

void TSuiteCustomerDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"CustomerID", "SuiteID", "Comments"})
        lines.Add(QString::fromLatin1(c));
}

void TSuiteCustomerDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    auto* l = static_cast<TSuiteCustomer*>(OwnerObject());
    QString comments;
    for (const QString& c : l->Comments)
        comments += c + QStringLiteral("<C!R>");
    lines.AddValue(SqlInt(l->Customer.ID));
    lines.AddValue(SqlInt(l->Suite ? l->Suite->ID : 0));
    lines.AddValue(SqlText(comments));
}

void TSuiteCustomerDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* l = static_cast<TSuiteCustomer*>(OwnerObject());
    l->Customer.ID = q.FieldByName(QStringLiteral("CustomerID")).AsInteger();
    l->Comments = q.FieldByName(QStringLiteral("Comments")).AsString().split(QStringLiteral("<C!R>"), Qt::SkipEmptyParts);
}

void TSuiteCustomerDB::NextObject(TBASEQuery& q) {
    static_cast<TmgrSuiteCustomer*>(OwnerManager())->Add()->DB->LoadObject(q);
}

void TSuiteCustomerDB::ObjectsLoaded() {
    eachRow<TSuiteCustomer>(OwnerManager(), [&](TSuiteCustomer* l) { loadHeld(l->Customer, l->DB->DirectorCode); });
}

void TSuiteCustomerDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrSuiteCustomer*>(OwnerManager()); m && m->Suite)
        lines.Add(QStringLiteral("  ( SuiteID = ? )"), {SqlInt(m->Suite->ID)});
}

TmgrSuiteCustomer::TmgrSuiteCustomer() {
    DB = std::make_unique<TSuiteCustomerDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

TSuiteCustomer* TmgrSuiteCustomer::Add() {
    TSuiteCustomer* l = TBASEObjectManagerOf<TSuiteCustomer>::Add();
    l->Suite = Suite;
    return l;
}

void TmgrSuiteCustomer::LoadFromReferenceObject(const TBASEObject* object) {
    if (object)
        Add()->Assign(object);
}

TSuiteCustomer* TmgrSuiteCustomer::ObjectByCustomer(const TBASEObject* customer) const {
    if (!customer || customer->ID == 0)
        return nullptr;
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TSuiteCustomer*>(o.get())->Customer.ID == customer->ID)
            return static_cast<TSuiteCustomer*>(o.get());
    return nullptr;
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

TCustomerSummary::TCustomerSummary() {
    DB = std::make_unique<TCustomerSummaryDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

void TCustomerSummary::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TCustomerSummary*>(source)) {
        Event.Assign(&s->Event);
        Customer.Assign(&s->Customer);
        Suite.Assign(&s->Suite);
        Returned = s->Returned;
    }
}

void TCustomerSummary::Clear() {
    TBASEObject::Clear();
    Event.Clear();
    Customer.Clear();
    Suite.Clear();
    Returned = false;
}

void TCustomerSummaryDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"EventID", "CustomerID", "SuiteID", "Returned"})
        lines.Add(QString::fromLatin1(c));
}

void TCustomerSummaryDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    auto* s = static_cast<TCustomerSummary*>(OwnerObject());
    lines.AddValue(SqlInt(s->Event.ID));
    lines.AddValue(SqlInt(s->Customer.ID));
    lines.AddValue(SqlInt(s->Suite.ID));
    lines.AddValue(SqlBool(s->Returned));
}

void TCustomerSummaryDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* s = static_cast<TCustomerSummary*>(OwnerObject());
    s->Event.ID = q.FieldByName(QStringLiteral("EventID")).AsInteger();
    s->Customer.ID = q.FieldByName(QStringLiteral("CustomerID")).AsInteger();
    s->Suite.ID = q.FieldByName(QStringLiteral("SuiteID")).AsInteger();
    s->Returned = q.FieldByName(QStringLiteral("Returned")).AsString() == QLatin1String("Y");
}

void TCustomerSummaryDB::NextObject(TBASEQuery& q) {
    static_cast<TmgrCustomerSummary*>(OwnerManager())->Add()->DB->LoadObject(q);
}

void TCustomerSummaryDB::ObjectsLoaded() {
    eachRow<TCustomerSummary>(OwnerManager(), [&](TCustomerSummary* s) {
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

TmgrCustomerSummary::TmgrCustomerSummary() {
    DB = std::make_unique<TCustomerSummaryDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

void TmgrCustomerSummary::LoadFromReferenceObject(const TBASEObject* object) {
    auto* s = dynamic_cast<const TCustomerSummary*>(object);
    if (s && (!FilterEvent || FilterEvent->ID == 0 || FilterEvent->ID == s->Event.ID))
        Add()->Assign(s);
}

TCustomerSummary* TmgrCustomerSummary::ObjectByCustomerSuite(const TCustomer& customer, const venue::TSuite& suite) const {
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* s = static_cast<TCustomerSummary*>(o.get());
        if (s->Customer.ObjectMatch(&customer, QString()) && s->Suite.ObjectMatch(&suite, QString()))
            return s;
    }
    return nullptr;
}

void TmgrCustomerSummary::ImportSuiteOrders(TmgrSuiteOrder* orders) {
    if (!orders)
        return;
    std::vector<TSuiteOrder*> list;
    eachRow<TSuiteOrder>(orders, [&](TSuiteOrder* o) { list.push_back(o); });
    for (TSuiteOrder* o : list) {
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

void InstallCustomerSuiteKinds() {
    using C = TColumnDecl;
    const TColumnKind I = TColumnKind::Integer, F = TColumnKind::Float, T = TColumnKind::Text;
    DeclareOwnTable({kCustomerSuiteTable,
                     {C{QStringLiteral("CustomerID"), I}, C{QStringLiteral("SuiteID"), I}, C{QStringLiteral("Comments"), T, 1000},
                      C{QStringLiteral("Code"), T, 20}},
                     {}, {{QStringLiteral("CustomerID")}, {QStringLiteral("SuiteID")}}});
    DeclareOwnTable({kCustomerSuiteStockTable,
                     {C{QStringLiteral("CustomerID"), I}, C{QStringLiteral("SuiteID"), I}, C{QStringLiteral("StockID"), I},
                      C{QStringLiteral("Quantity"), F}, C{QStringLiteral("MinimumLevel"), F}, C{QStringLiteral("Code"), T, 20}},
                     {}, {{QStringLiteral("CustomerID"), QStringLiteral("SuiteID")}}});
    DeclareOwnTable({kCustomerSummaryTable,
                     {C{QStringLiteral("EventID"), I}, C{QStringLiteral("CustomerID"), I}, C{QStringLiteral("SuiteID"), I},
                      C{QStringLiteral("Returned"), T, 1}, C{QStringLiteral("Code"), T, 20}},
                     {}, {{QStringLiteral("EventID")}}});
}

} // namespace objects::suites
