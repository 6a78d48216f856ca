/*
 * Holds the column maps, filters and list operations for suite stock, stock links, family items
 * and suite types. A row names its stock item through TStockRef, which starts as a bare ID and is
 * filled by Get, so code that needs a description, code or category calls Get first. Filters exist
 * as SQL conditions and, for suite stock and links, also as in-memory tests that have to select
 * the same rows. The list operations change rows in memory only. Links and types have shared
 * references, made by InstallSuiteStockKinds and deleted by RemoveSuiteStockKinds.
 */
#include "objects/suites/suitestock.h"

#include "framework/db/dialect.h"
#include "framework/db/director.h"
#include "objects/venue/venuekind.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::suites {

TmgrSuiteStockLink* SuiteStockLinkRef = nullptr;
TmgrSuiteType* SuiteTypeRef = nullptr;

TStock& TStockRef::Get() { return LoadedOnce(Stock, loaded_); }

// Copies the item together with its load mark, so a copy of a loaded item counts as loaded and a
// copy of a bare ID still loads on its first Get.
void TStockRef::Assign(const TStockRef& other) {
    Stock.Assign(&other.Stock);
    loaded_ = other.loaded_;
}

// The mark is reset along with the item; otherwise a reused holder could keep the mark of the item
// it held before.
void TStockRef::Clear() {
    Stock.Clear();
    loaded_ = 0;
}

// ---- suite stock -------------------------------------------------------------------

// The suite and item are held by their IDs, cleared as a row is read; the
// figures are written to cents; the active mark is set only by "Y".
const TKindDecl<TSuiteStock>& TSuiteStock::Kind() {
    using S = TSuiteStock;
    static const TKindDecl<S> k{kSuiteStockTable,
                                {Reference<&S::Suite>("SuiteID"), StockColumn<&S::Stock>("StockID"),
                                 Rounded<&S::Quantity, 2>("Quantity"), Rounded<&S::MinimumLevel, 2>("MinimumLevel"),
                                 Column<&S::Active>("Active", 1, crExactlyY, TColumnKind::Text)},
                                {{}, {}, {}, {{QStringLiteral("SuiteID")}, {QStringLiteral("StockID")}}},
                                {.deletedByCode = true}};
    return k;
}

venue::TSuite& TSuiteStock::GetSuite() { return LoadedOnce(Suite, suiteLoaded_); }

// Loads nothing: a row whose suite and item are held only by ID can show little more than the
// comma.
QString TSuiteStock::DisplayString() const { return Suite.Description + QLatin1Char(',') + Stock.Stock.Description; }

void TSuiteStockDB::SetObjectStrings(TSQLStrings& lines) {
    // The base call fills in the column values first; the two amount checks then work on the same
    // lines.
    TKindDB::SetObjectStrings(lines);
    auto* s = static_cast<TSuiteStock*>(OwnerObject());
    CheckAmount(lines, s->Quantity, QStringLiteral("A suite stock quantity"));
    CheckAmount(lines, s->MinimumLevel, QStringLiteral("A suite stock minimum level"));
}

void TSuiteStockDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrSuiteStock*>(OwnerManager());
    if (!m)
        return;
    // Each filter that is set adds its own condition, compared by ID; with none set the lines stay
    // empty.
    if (m->Filter.Suite)
        lines.Add(QStringLiteral("  ( SuiteID = ? )"), {SqlInt(m->Filter.Suite->ID)});
    if (m->Filter.Stock)
        lines.Add(QStringLiteral("  ( StockID = ? )"), {SqlInt(m->Filter.Stock->ID)});
    if (m->Filter.Family)
        lines.Add(QStringLiteral("  ( StockID IN (select StockID from tblStockFamilyItem where FamilyID = ?))"),
                  {SqlInt(m->Filter.Family->ID)});
}

bool TmgrSuiteStock::Matches(const TSuiteStock& s) const {
    if (!TObjectFilter::MatchBASE(Filter.Suite, &s.Suite) || !TObjectFilter::MatchBASE(Filter.Stock, &s.Stock.Stock))
        return false;
    // Counterpart of the family subquery in GetWhereFilterSQL: the item's ID must be among the
    // family's members, and no family lets every item pass.
    return !Filter.Family || const_cast<TStockFamily*>(Filter.Family)->MemberStockIDs().contains(s.Stock.Stock.ID);
}

TSuiteStock* TmgrSuiteStock::ObjectByStock(const TBASEObject* stock) {
    if (!stock)
        return nullptr;
    // Only a list still in its new state is loaded. In other states the rows in hand are searched
    // as they are, so unsaved additions are found and not replaced by a reload.
    if (State() == msNew)
        Load();
    return FirstWhere([&](const TSuiteStock& s) { return s.Stock.Stock.ID == stock->ID; });
}

double TmgrSuiteStock::CalculatedQuantityOnHand() const {
    double sum = 0;
    // The guard keeps the list steady while its rows are summed.
    auto g = LockList();
    for (const auto& o : GetList())
        sum += static_cast<TSuiteStock*>(o.get())->Quantity;
    return sum;
}

void TmgrSuiteStock::GenerateFamilyStock(TStockFamily* family) {
    if (!family || !Filter.Suite)
        return;
    // With members 4, 7 and 9 and an existing row for 7, rows are added for 4 and 9 only. Running
    // it again adds nothing, because the lookup then finds all three.
    for (qint32 stockID : family->MemberStockIDs()) {
        // A stub with just the ID is enough, since the lookup compares nothing else.
        TStockStub stub;
        stub.ID = stockID;
        if (ObjectByStockStub(&stub))
            continue;
        TSuiteStock* row = Add();
        row->Suite.Assign(Filter.Suite);
        row->Stock.Stock.ID = stockID;
        // Loads the item at once, so the new row has its description and not only its ID.
        row->Stock.Get();
        row->Quantity = row->MinimumLevel = 0;
    }
}

// Adds the other list's items that are missing here and restores those marked removed. A row
// already here keeps its own quantity and level: with 5 here and 8 in the other list, 5 stays.
void TmgrSuiteStock::ImportSuiteStocks(TmgrSuiteStock* other) {
    if (!other)
        return;
    // Row pointers are gathered under the other list's lock and used after its release, so that
    // lock is not held while this list loads or adds. The rows still belong to the other list,
    // which must keep them until the loop ends.
    std::vector<const TSuiteStock*> rows;
    {
        auto g = other->LockList();
        for (const auto& o : other->GetList())
            rows.push_back(static_cast<const TSuiteStock*>(o.get()));
    }
    for (const TSuiteStock* r : rows) {
        TSuiteStock* mine = ObjectByStock(&r->Stock.Stock);
        // Assign brings the other row's suite along with its figures; SetSuite can then move the
        // rows to this list's suite.
        if (!mine)
            Add()->Assign(r);
        else if (mine->IsRemoved())
            mine->SetUnRemoved();
    }
    // Reached for any non-null list, even when no row was added or restored.
    SetChanged();
}

// Gives every row in the list its own copy of the suite; Filter.Suite is left as it is.
void TmgrSuiteStock::SetSuite(const venue::TSuite& suite) {
    auto g = LockList();
    for (const auto& o : GetList())
        static_cast<TSuiteStock*>(o.get())->Suite.Assign(&suite);
}

// ---- stock links --------------------------------------------------------------------

// The three items are held by their IDs, cleared as a row is read; the
// price mark is set only by "Y".
const TKindDecl<TSuiteStockLink>& TSuiteStockLink::Kind() {
    using L = TSuiteStockLink;
    static const TKindDecl<L> k{kSuiteStockLinkTable,
                                {StockColumn<&L::Stock>("StockID"), StockColumn<&L::StockLink1>("StockLink1ID"),
                                 StockColumn<&L::StockLink2>("StockLink2ID"), Column<&L::StockQuantityFamilyID>("StockQuantityFamilyID"),
                                 Column<&L::IncludeItemPrices>("IncludeItemPrices", 1, crExactlyY, TColumnKind::Text)},
                                {},
                                {.deletedByCode = true}};
    return k;
}

TSuiteStockLink::TSuiteStockLink() : TKindObject(SuiteStockLinkRef) {}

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
        // Without a director the SQLite dialect is used, so the condition can still be built.
        const TSqlDialect& dialect = d ? d->Dialect() : DialectOf(TBackend::SQLite);
        QString escaped;
        // The text is matched literally, so both wildcards get the escape sign "!" in front, and
        // so does "!" itself. For example, "50%" becomes "50!%" and the whole pattern "%50!%%".
        for (QChar c : f.CodeOrDesc) {
            if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
                escaped += QLatin1Char('!');
            escaped += c;
        }
        const QString pattern = QLatin1Char('%') + escaped + QLatin1Char('%');
        // The pattern is bound twice, once for Code and once for Description.
        lines.Add(QStringLiteral("  ( StockID IN (select ID from tblStock where ") + dialect.LikeNoCase(QStringLiteral("Code")) +
                      QStringLiteral(" ESCAPE '!' or ") + dialect.LikeNoCase(QStringLiteral("Description")) +
                      QStringLiteral(" ESCAPE '!'))"),
                  {SqlText(pattern), SqlText(pattern)});
    }
}

// In-memory counterpart of the LIKE condition; contains has no wildcards, so nothing is escaped.
// Empty text matches every item.
bool TfltSuiteStockLink::MatchCodeOrDesc(const TStock& stock) const {
    return CodeOrDesc.isEmpty() || stock.Code.contains(CodeOrDesc, Qt::CaseInsensitive) ||
           stock.Description.contains(CodeOrDesc, Qt::CaseInsensitive);
}

TmgrSuiteStockLink::TmgrSuiteStockLink() : TKindManager(SuiteStockLinkRef) {}

// Applies the filter to one record of the reference list. The ID and item tests need only what the
// link itself holds, so they run before a copy is made; an object of another type, or null, is
// ignored.
void TmgrSuiteStockLink::LoadFromReferenceObject(const TBASEObject* object) {
    auto* l = dynamic_cast<const TSuiteStockLink*>(object);
    if (!l || (!Filter.IDList.isEmpty() && !NumberInList(l->ID, Filter.IDList)))
        return;
    if (Filter.Stock && l->Stock.Stock.ID != Filter.Stock->ID)
        return;
    TSuiteStockLink* copy = Add();
    copy->Assign(l);
    // Category and text need the loaded item, so it is loaded through the copy and the const
    // source stays untouched. A copy that fails is taken out again and must not be used after
    // that.
    TStock& stock = copy->Stock.Get();
    if ((Filter.Category && stock.CategoryID != Filter.Category->ID) || !Filter.MatchCodeOrDesc(stock))
        RemoveObject(copy);
}

// ---- stock family items --------------------------------------------------------------

// The family is the list's (a copy keeps its own, a clear drops it); the
// item is held by its ID, cleared as a row is read.
const TKindDecl<TSuiteStockFamilyItemEx>& TSuiteStockFamilyItemEx::Kind() {
    using I = TSuiteStockFamilyItemEx;
    static const TKindDecl<I> k{kSuiteStockFamilyItemExTable,
                                {Owner<&I::Family>("StockFamilyID"), StockColumn<&I::Stock>("StockID")},
                                {{}, {}, {}, {{QStringLiteral("StockFamilyID")}}}};
    return k;
}

void TSuiteStockFamilyItemExDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    // The condition is added even when the family ID is 0, so a list whose family was not set does
    // not select the items of all families.
    if (auto* m = dynamic_cast<TmgrSuiteStockFamilyItemEx*>(OwnerManager()))
        lines.Add(QStringLiteral("  ( StockFamilyID = ? )"), {SqlInt(m->StockFamily.ID)});
}

TSuiteStockFamilyItemEx* TmgrSuiteStockFamilyItemEx::ObjectByStock(const TBASEObject* stock) const {
    if (!stock)
        return nullptr;
    // Unlike the suite stock lookup, this has no load step: stored rows count only once the caller
    // has loaded the list.
    return FirstWhere([&](const TSuiteStockFamilyItemEx& i) { return i.Stock.Stock.ID == stock->ID; });
}

void TmgrSuiteStockFamilyItemEx::AddStockStubByID(qint32 id) {
    TStockStub probe;
    probe.ID = id;
    if (ObjectByStock(&probe))
        return;
    // Add also ties the row to this list's family through Added, so only the item is set here.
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
    // An exact comparison: "Lounge" is not found by "lounge", although SuiteTypeNameExists treats
    // the two as the same name.
    return LoadedFirstWhere([&](const TSuiteType& t) { return t.Description == text; });
}

bool SuiteTypeNameExists(qint32 id, const QString& name) {
    TSuiteType probe;
    return NameExistsElsewhere(*probe.DB, QStringLiteral("Description"), name, id);
}

void InstallSuiteStockKinds() {
    DeclareOwnTable(TSuiteStock::Kind().Table());
    DeclareOwnTable(TSuiteStockLink::Kind().Table());
    DeclareOwnTable(TSuiteStockFamilyItemEx::Kind().Table());
    DeclareOwnTable(TSuiteType::Kind().Table());
    // Only links and types get a reference; suite stock and family items pass null to their base,
    // as their lists belong to one suite or family.
    MakeReference<TmgrSuiteStockLink>(SuiteStockLinkRef);
    MakeReference<TmgrSuiteType>(SuiteTypeRef);
}

void RemoveSuiteStockKinds() {
    delete SuiteStockLinkRef;
    // The pointer is global and read by the constructors, so it is nulled and never left pointing
    // at the deleted manager.
    SuiteStockLinkRef = nullptr;
    delete SuiteTypeRef;
    SuiteTypeRef = nullptr;
}

} // namespace objects::suites
