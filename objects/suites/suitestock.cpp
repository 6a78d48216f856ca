#include "objects/suites/suitestock.h"

#include "framework/db/dialect.h"
#include "framework/db/director.h"
#include "objects/venue/venuekind.h"

using namespace framework::db;

namespace objects::suites {

TmgrSuiteStockLink* SuiteStockLinkRef = nullptr;
TmgrSuiteType* SuiteTypeRef = nullptr;

TStock& TStockRef::Get() {
    if (Stock.ID != 0 && Stock.ID != loaded_) {
        const qint32 id = Stock.ID;
        Stock.Load();
        if (Stock.ID == 0)
            Stock.ID = id;
        loaded_ = id;
    }
    return Stock;
}

void TStockRef::Assign(const TStockRef& other) {
    Stock.Assign(&other.Stock);
    loaded_ = other.loaded_;
}

void TStockRef::Clear() {
    Stock.Clear();
    loaded_ = 0;
}

// ---- suite stock -------------------------------------------------------------------

TSuiteStock::TSuiteStock() {
    DB = std::make_unique<TSuiteStockDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

venue::TSuite& TSuiteStock::GetSuite() {
    if (Suite.ID != 0 && Suite.ID != suiteLoaded_) {
        const qint32 id = Suite.ID;
        Suite.Load();
        if (Suite.ID == 0)
            Suite.ID = id;
        suiteLoaded_ = id;
    }
    return Suite;
}

void TSuiteStock::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TSuiteStock*>(source)) {
        Suite.Assign(&s->Suite);
        Stock.Assign(s->Stock);
        Quantity = s->Quantity;
        MinimumLevel = s->MinimumLevel;
        Active = s->Active;
        suiteLoaded_ = s->suiteLoaded_;
    }
}

void TSuiteStock::Clear() {
    TBASEObject::Clear();
    Suite.Clear();
    Stock.Clear();
    Quantity = MinimumLevel = 0;
    Active = true;
    suiteLoaded_ = 0;
}

QString TSuiteStock::DisplayString() const { return Suite.Description + QLatin1Char(',') + Stock.Stock.Description; }

void TSuiteStockDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"SuiteID", "StockID", "Quantity", "MinimumLevel", "Active"})
        lines.Add(QString::fromLatin1(c));
}

void TSuiteStockDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    auto* s = static_cast<TSuiteStock*>(OwnerObject());
    CheckAmount(lines, s->Quantity, QStringLiteral("A suite stock quantity"));
    CheckAmount(lines, s->MinimumLevel, QStringLiteral("A suite stock minimum level"));
    lines.AddValue(SqlInt(s->Suite.ID));
    lines.AddValue(SqlInt(s->Stock.Stock.ID));
    lines.AddValue(SqlPlaces(s->Quantity, 2));
    lines.AddValue(SqlPlaces(s->MinimumLevel, 2));
    lines.AddValue(SqlBool(s->Active));
}

void TSuiteStockDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* s = static_cast<TSuiteStock*>(OwnerObject());
    s->Suite.Clear();
    s->Suite.ID = query.FieldByName(QStringLiteral("SuiteID")).AsInteger();
    s->Stock.Clear();
    s->Stock.Stock.ID = query.FieldByName(QStringLiteral("StockID")).AsInteger();
    s->Quantity = query.FieldByName(QStringLiteral("Quantity")).AsFloat();
    s->MinimumLevel = query.FieldByName(QStringLiteral("MinimumLevel")).AsFloat();
    s->Active = query.FieldByName(QStringLiteral("Active")).AsString() == QLatin1String("Y");
}

void TSuiteStockDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrSuiteStock*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TSuiteStockDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrSuiteStock*>(OwnerManager());
    if (!m)
        return;
    if (m->Filter.Suite)
        lines.Add(QStringLiteral("  ( SuiteID = ? )"), {SqlInt(m->Filter.Suite->ID)});
    if (m->Filter.Stock)
        lines.Add(QStringLiteral("  ( StockID = ? )"), {SqlInt(m->Filter.Stock->ID)});
    if (m->Filter.Family)
        lines.Add(QStringLiteral("  ( StockID IN (select StockID from tblStockFamilyItem where FamilyID = ?))"),
                  {SqlInt(m->Filter.Family->ID)});
}

TmgrSuiteStock::TmgrSuiteStock() {
    DB = std::make_unique<TSuiteStockDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

void TmgrSuiteStock::LoadFromReferenceObject(const TBASEObject* object) {
    auto* s = dynamic_cast<const TSuiteStock*>(object);
    if (!s || !TObjectFilter::MatchBASE(Filter.Suite, &s->Suite) || !TObjectFilter::MatchBASE(Filter.Stock, &s->Stock.Stock))
        return;
    if (Filter.Family && !const_cast<TStockFamily*>(Filter.Family)->MemberStockIDs().contains(s->Stock.Stock.ID))
        return;
    Add()->Assign(s);
}

TSuiteStock* TmgrSuiteStock::ObjectByStock(const TBASEObject* stock) {
    if (!stock)
        return nullptr;
    if (State() == msNew)
        Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TSuiteStock*>(o.get())->Stock.Stock.ID == stock->ID)
            return static_cast<TSuiteStock*>(o.get());
    return nullptr;
}

double TmgrSuiteStock::CalculatedQuantityOnHand() const {
    double sum = 0;
    auto g = LockList();
    for (const auto& o : GetList())
        sum += static_cast<TSuiteStock*>(o.get())->Quantity;
    return sum;
}

void TmgrSuiteStock::GenerateFamilyStock(TStockFamily* family) {
    if (!family || !Filter.Suite)
        return;
    for (qint32 stockID : family->MemberStockIDs()) {
        TStockStub stub;
        stub.ID = stockID;
        if (ObjectByStockStub(&stub))
            continue;
        TSuiteStock* row = Add();
        row->Suite.Assign(Filter.Suite);
        row->Stock.Stock.ID = stockID;
        row->Stock.Get();
        row->Quantity = row->MinimumLevel = 0;
    }
}

void TmgrSuiteStock::ImportSuiteStocks(TmgrSuiteStock* other) {
    if (!other)
        return;
    std::vector<const TSuiteStock*> rows;
    {
        auto g = other->LockList();
        for (const auto& o : other->GetList())
            rows.push_back(static_cast<const TSuiteStock*>(o.get()));
    }
    for (const TSuiteStock* r : rows) {
        TSuiteStock* mine = ObjectByStock(&r->Stock.Stock);
        if (!mine)
            Add()->Assign(r);
        else if (mine->IsRemoved())
            mine->SetUnRemoved();
    }
    SetChanged();
}

void TmgrSuiteStock::SetSuite(const venue::TSuite& suite) {
    auto g = LockList();
    for (const auto& o : GetList())
        static_cast<TSuiteStock*>(o.get())->Suite.Assign(&suite);
}

// ---- stock links --------------------------------------------------------------------

TSuiteStockLink::TSuiteStockLink() {
    DB = std::make_unique<TSuiteStockLinkDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = SuiteStockLinkRef;
    LoadFromReferenceFlag = SuiteStockLinkRef != nullptr;
}

void TSuiteStockLink::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TSuiteStockLink*>(source)) {
        Stock.Assign(s->Stock);
        StockLink1.Assign(s->StockLink1);
        StockLink2.Assign(s->StockLink2);
        StockQuantityFamilyID = s->StockQuantityFamilyID;
        IncludeItemPrices = s->IncludeItemPrices;
    }
}

void TSuiteStockLink::Clear() {
    TBASEObject::Clear();
    Stock.Clear();
    StockLink1.Clear();
    StockLink2.Clear();
    StockQuantityFamilyID = 0;
    IncludeItemPrices = false;
}

void TSuiteStockLinkDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"StockID", "StockLink1ID", "StockLink2ID", "StockQuantityFamilyID", "IncludeItemPrices"})
        lines.Add(QString::fromLatin1(c));
}

void TSuiteStockLinkDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    auto* l = static_cast<TSuiteStockLink*>(OwnerObject());
    lines.AddValue(SqlInt(l->Stock.Stock.ID));
    lines.AddValue(SqlInt(l->StockLink1.Stock.ID));
    lines.AddValue(SqlInt(l->StockLink2.Stock.ID));
    lines.AddValue(SqlInt(l->StockQuantityFamilyID));
    lines.AddValue(SqlBool(l->IncludeItemPrices));
}

void TSuiteStockLinkDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* l = static_cast<TSuiteStockLink*>(OwnerObject());
    l->Stock.Clear();
    l->Stock.Stock.ID = query.FieldByName(QStringLiteral("StockID")).AsInteger();
    l->StockLink1.Clear();
    l->StockLink1.Stock.ID = query.FieldByName(QStringLiteral("StockLink1ID")).AsInteger();
    l->StockLink2.Clear();
    l->StockLink2.Stock.ID = query.FieldByName(QStringLiteral("StockLink2ID")).AsInteger();
    l->StockQuantityFamilyID = query.FieldByName(QStringLiteral("StockQuantityFamilyID")).AsInteger();
    l->IncludeItemPrices = query.FieldByName(QStringLiteral("IncludeItemPrices")).AsString() == QLatin1String("Y");
}

void TSuiteStockLinkDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrSuiteStockLink*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TSuiteStockLinkDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrSuiteStockLink*>(OwnerManager());
    if (!m)
        return;
    const TfltSuiteStockLink& f = m->Filter;
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), f.IDList);
    if (f.Stock)
        lines.Add(QStringLiteral("  ( StockID = ? )"), {SqlInt(f.Stock->ID)});
    if (f.Category)
        lines.Add(QStringLiteral("  ( StockID IN (select ID from tblStock where CategoryID = ?))"), {SqlInt(f.Category->ID)});
    if (!f.CodeOrDesc.isEmpty()) {
        TDatabaseDirector* d = DatabaseDirector();
        const TSqlDialect& dialect = d ? d->Dialect() : DialectOf(TBackend::SQLite);
        QString escaped;
        for (QChar c : f.CodeOrDesc) {
            if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
                escaped += QLatin1Char('!');
            escaped += c;
        }
        const QString pattern = QLatin1Char('%') + escaped + QLatin1Char('%');
        lines.Add(QStringLiteral("  ( StockID IN (select ID from tblStock where ") + dialect.LikeNoCase(QStringLiteral("Code")) +
                      QStringLiteral(" ESCAPE '!' or ") + dialect.LikeNoCase(QStringLiteral("Description")) +
                      QStringLiteral(" ESCAPE '!'))"),
                  {SqlText(pattern), SqlText(pattern)});
    }
}

bool TfltSuiteStockLink::MatchCodeOrDesc(const TStock& stock) const {
    return CodeOrDesc.isEmpty() || stock.Code.contains(CodeOrDesc, Qt::CaseInsensitive) ||
           stock.Description.contains(CodeOrDesc, Qt::CaseInsensitive);
}

TmgrSuiteStockLink::TmgrSuiteStockLink() {
    DB = std::make_unique<TSuiteStockLinkDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = SuiteStockLinkRef;
    LoadFromReferenceFlag = SuiteStockLinkRef != nullptr;
}

void TmgrSuiteStockLink::LoadFromReferenceObject(const TBASEObject* object) {
    auto* l = dynamic_cast<const TSuiteStockLink*>(object);
    if (!l || (!Filter.IDList.isEmpty() && !NumberInList(l->ID, Filter.IDList)))
        return;
    if (Filter.Stock && l->Stock.Stock.ID != Filter.Stock->ID)
        return;
    TSuiteStockLink* copy = Add();
    copy->Assign(l);
    TStock& stock = copy->Stock.Get();
    if ((Filter.Category && stock.CategoryID != Filter.Category->ID) || !Filter.MatchCodeOrDesc(stock))
        RemoveObject(copy);
}

// ---- stock family items --------------------------------------------------------------

TSuiteStockFamilyItemEx::TSuiteStockFamilyItemEx() {
    DB = std::make_unique<TSuiteStockFamilyItemExDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

void TSuiteStockFamilyItemEx::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TSuiteStockFamilyItemEx*>(source)) {
        if (!Family)
            Family = s->Family;
        Stock.Assign(s->Stock);
    }
}

void TSuiteStockFamilyItemEx::Clear() {
    TBASEObject::Clear();
    Family = nullptr;
    Stock.Clear();
}

void TSuiteStockFamilyItemExDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("StockFamilyID"));
    lines.Add(QStringLiteral("StockID"));
}

void TSuiteStockFamilyItemExDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    auto* i = static_cast<TSuiteStockFamilyItemEx*>(OwnerObject());
    lines.AddValue(SqlInt(i->Family ? i->Family->ID : 0));
    lines.AddValue(SqlInt(i->Stock.Stock.ID));
}

void TSuiteStockFamilyItemExDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* i = static_cast<TSuiteStockFamilyItemEx*>(OwnerObject());
    i->Stock.Clear();
    i->Stock.Stock.ID = query.FieldByName(QStringLiteral("StockID")).AsInteger();
}

void TSuiteStockFamilyItemExDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrSuiteStockFamilyItemEx*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TSuiteStockFamilyItemExDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrSuiteStockFamilyItemEx*>(OwnerManager()))
        lines.Add(QStringLiteral("  ( StockFamilyID = ? )"), {SqlInt(m->StockFamily.ID)});
}

TmgrSuiteStockFamilyItemEx::TmgrSuiteStockFamilyItemEx() {
    DB = std::make_unique<TSuiteStockFamilyItemExDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

TSuiteStockFamilyItemEx* TmgrSuiteStockFamilyItemEx::Add() {
    TSuiteStockFamilyItemEx* i = TBASEObjectManagerOf<TSuiteStockFamilyItemEx>::Add();
    i->Family = &StockFamily;
    return i;
}

void TmgrSuiteStockFamilyItemEx::LoadFromReferenceObject(const TBASEObject* object) {
    if (object)
        Add()->Assign(object);
}

TSuiteStockFamilyItemEx* TmgrSuiteStockFamilyItemEx::ObjectByStock(const TBASEObject* stock) const {
    if (!stock)
        return nullptr;
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TSuiteStockFamilyItemEx*>(o.get())->Stock.Stock.ID == stock->ID)
            return static_cast<TSuiteStockFamilyItemEx*>(o.get());
    return nullptr;
}

void TmgrSuiteStockFamilyItemEx::AddStockStubByID(qint32 id) {
    TStockStub probe;
    probe.ID = id;
    if (ObjectByStock(&probe))
        return;
    TSuiteStockFamilyItemEx* i = Add();
    i->Stock.Stock.ID = id;
    i->Stock.Get();
}

// ---- suite types ------------------------------------------------------------------------

const TKindDecl<TSuiteType>& TSuiteType::Kind() {
    static const TKindDecl<TSuiteType> k{
        kSuiteTypeTable, {Column<&TSuiteType::Description>("Description")}, {}, {.deletedByCode = true}};
    return k;
}

TSuiteType::TSuiteType() : TKindObject(SuiteTypeRef) { GUI->SetDisplayStringShort(); }

TmgrSuiteType::TmgrSuiteType() : TKindManager(SuiteTypeRef) {}

TSuiteType* TmgrSuiteType::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const TSuiteType& t) { return t.Description == text; });
}

bool SuiteTypeNameExists(qint32 id, const QString& name) {
    TSuiteType probe;
    return NameExistsElsewhere(*probe.DB, QStringLiteral("Description"), name, id);
}

void InstallSuiteStockKinds() {
    using C = TColumnDecl;
    const TColumnKind I = TColumnKind::Integer, F = TColumnKind::Float, T = TColumnKind::Text;
    DeclareOwnTable({kSuiteStockTable,
                     {C{QStringLiteral("SuiteID"), I}, C{QStringLiteral("StockID"), I}, C{QStringLiteral("Quantity"), F},
                      C{QStringLiteral("MinimumLevel"), F}, C{QStringLiteral("Active"), T, 1}},
                     {}, {{QStringLiteral("SuiteID")}, {QStringLiteral("StockID")}}});
    DeclareOwnTable({kSuiteStockLinkTable,
                     {C{QStringLiteral("StockID"), I}, C{QStringLiteral("StockLink1ID"), I}, C{QStringLiteral("StockLink2ID"), I},
                      C{QStringLiteral("StockQuantityFamilyID"), I}, C{QStringLiteral("IncludeItemPrices"), T, 1}},
                     {}, {}});
    DeclareOwnTable({kSuiteStockFamilyItemExTable,
                     {C{QStringLiteral("StockFamilyID"), I}, C{QStringLiteral("StockID"), I}}, {}, {{QStringLiteral("StockFamilyID")}}});
    DeclareOwnTable(TSuiteType::Kind().Table());
    if (!SuiteStockLinkRef) {
        SuiteStockLinkRef = new TmgrSuiteStockLink();
        SuiteStockLinkRef->SetAsReference();
    }
    if (!SuiteTypeRef) {
        SuiteTypeRef = new TmgrSuiteType();
        SuiteTypeRef->SetAsReference();
    }
}

void RemoveSuiteStockKinds() {
    delete SuiteStockLinkRef;
    SuiteStockLinkRef = nullptr;
    delete SuiteTypeRef;
    SuiteTypeRef = nullptr;
}

} // namespace objects::suites
