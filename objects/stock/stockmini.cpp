/*
 * Builds one joined select over stock rows and their categories from a filter, and fills light
 * records that are never written back. The column declaration names both the select expressions
 * and the fields they fill, so the two stay in step. The manager holds the filter, and the
 * database companion fetches it through its owning manager while the where clause is built, so the
 * filter must be set before a load. Lookup by PLU and sorting then work on the records already in
 * the list.
 */
#include "objects/stock/stockmini.h"

#include <algorithm>

#include "framework/common/exceptions.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

namespace {
// The stock-type part of the filter: supplied and recipe criteria joined
// by OR when both are set.
QString stockTypePart(int supplied, int recipe, TSqlValues& values) {
    // In either argument 1 asks for the type and 2 for every other type; other values add nothing,
    // so the result can be empty. Each value is pushed as its placeholder is written, which keeps
    // both in the same order: supplied 1 and recipe 1 give two "= ?" terms bound to S, then R.
    QString line;
    if (supplied == 1 || supplied == 2) {
        line = QStringLiteral("( S.StockType ") + (supplied == 1 ? QStringLiteral("=") : QStringLiteral("<>")) +
               QStringLiteral(" ? ) ");
        values.push_back(SqlText(QStringLiteral("S")));
    }
    if (recipe == 1 || recipe == 2) {
        if (!line.isEmpty())
            line += QStringLiteral(" OR ");
        line += QStringLiteral(" ( S.StockType ") + (recipe == 1 ? QStringLiteral("=") : QStringLiteral("<>")) +
                QStringLiteral(" ? ) ");
        values.push_back(SqlText(QStringLiteral("R")));
    }
    return line;
}

// Holds one placeholder, so the caller binds one family ID for each use. A subselect, unlike a
// join, cannot repeat an item in the result.
QString familyCondition() { return QStringLiteral("( S.ID in ( select StockID from tblStockFamilyItem where FamilyID = ? ) )"); }
} // namespace

// ---- TStockMini ---------------------------------------------------------------

namespace {
using M = TStockMini;
const char* const kPriceColumns[kStockPriceLevels] = {"PriceLevel01", "PriceLevel02", "PriceLevel03", "PriceLevel04",
                                                      "PriceLevel05", "PriceLevel06", "PriceLevel07", "PriceLevel08",
                                                      "PriceLevel09", "PriceLevel10"};
// Runs parallel to kPriceColumns: priceColumns pairs the entries by index, so a level must stand
// at the same place in both.
const char* const kPriceSelects[kStockPriceLevels] = {"S.PriceLevel01", "S.PriceLevel02", "S.PriceLevel03", "S.PriceLevel04",
                                                      "S.PriceLevel05", "S.PriceLevel06", "S.PriceLevel07", "S.PriceLevel08",
                                                      "S.PriceLevel09", "S.PriceLevel10"};
template <size_t... I>
std::vector<TKindColumn<M>> priceColumns(std::index_sequence<I...>) {
    // Element takes the index as a template argument, so a fold over the index sequence stands in
    // for a loop. The comma fold runs left to right, which puts the columns in level order.
    std::vector<TKindColumn<M>> out;
    (out.push_back([] {
        auto c = Element<&M::Prices, I>(kPriceColumns[I]);
        c.expression = kPriceSelects[I];
        return c;
    }()),
     ...);
    return out;
}
// A column the select names and no row reads.
TKindColumn<M> selectedOnly(const char* name, const char* expression) {
    auto c = Custom<M>(name, TColumnKind::Text, 0, nullptr, nullptr, [](M&, const M&) {}, [](M&) {});
    c.expression = expression;
    return c;
}
} // namespace

// Read-only and joined: every column is selected as the stock row's or its
// category's, none is written, and the kind declares no table of its own.
const TKindDecl<TStockMini>& TStockMini::Kind() {
    static const TKindDecl<M> k{
        kStockTable,
        Joined<M>({{Computed<&M::Code>("Code", "S.Code"),
                    Computed<&M::ShortDescription>("ShortDescription", "S.ShortDescription"),
                    Computed<&M::Description>("Description", "S.Description"), Computed<&M::PLU>("PLU", "S.PLU"),
                    Computed<&M::Barcode>("Barcode", "S.Barcode"), selectedOnly("CategoryID", "S.CategoryID"),
                    selectedOnly("StockType", "S.StockType"), Computed<&M::StringPLU>("StringPLU", "S.StringPLU"),
                    Computed<&M::Base>("Base", "S.Base"), Computed<&M::Saleable>("Saleable", "S.Saleable")},
                   priceColumns(std::make_index_sequence<kStockPriceLevels>{}),
                   {Computed<&M::CategoryLogicalID>("LogicalID", "SC.LogicalID")}})};
    return k;
}

TStockMini::TStockMini() : TKindObject(nullptr) { Clear(); }

void TStockMini::SetPriceListAsString(const QString& text) { Prices = PriceListFromText(text); }

double TStockMini::PriceByPriceLevelID(qint32 id) const {
    // Levels count from 1 and entries from 0, so level 10 is Prices[9]. The range test must come
    // first: level 0 would otherwise turn into a huge unsigned index.
    return id >= 1 && id <= kStockPriceLevels ? Prices[size_t(id - 1)] : 0;
}

// ---- TStockMiniDB ---------------------------------------------------------------

void TStockMiniDB::SetFieldStrings(TSQLStrings& lines) { TStockMini::Kind().FieldStrings(lines, true, true); }

void TStockMiniDB::GetSelectSQL(TSQLStrings& lines) {
    Places().NewStatement();
    // The columns are gathered apart from the statement so that the last one can go without a
    // comma, as "from" follows it.
    TSQLStrings fields;
    SetFieldStrings(fields);
    lines.Add(QStringLiteral("select"));
    lines.Add(QStringLiteral("S.ID,"));
    for (int i = 0; i < fields.Count(); ++i)
        lines.Add(fields.Lines[i] + (i + 1 < fields.Count() ? QStringLiteral(",") : QString()));
    // The left join keeps items without a category; their SC columns are null, so a category
    // filter drops them.
    lines.Add(QStringLiteral("from tblStock S LEFT JOIN tblCategory SC ON (S.CategoryID = SC.ID)"));
}

void TStockMiniDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrStockMini*>(OwnerManager());
    if (!m)
        return;
    const TfltStockMini& f = m->Filter;
    AddIDListCondition(lines, QStringLiteral("S.ID"), f.IDList);
    AddIDListCondition(lines, QStringLiteral("S.PLU"), f.PLUList);
    if (f.Saleable)
        lines.Add(QStringLiteral("  ( S.Saleable = ? )"), {SqlText(QStringLiteral("Y"))});
    if (f.HasPLU)
        lines.Add(QStringLiteral("  ( COALESCE( S.PLU, 0 ) <> 0 )"));
    if (!f.IncludeDeleted)
        lines.Add(QStringLiteral("  COALESCE(S.IsDeleted, 'N') = ?"), {SqlText(QStringLiteral("N"))});
    // 0 means no limit. With a limit set, items whose PLU is null drop out too, as the comparison
    // is not true for them.
    if (f.MaxPLU != 0)
        lines.Add(QStringLiteral("  S.PLU <= ?"), {SqlInt(f.MaxPLU)});
    AddIDListCondition(lines, QStringLiteral("S.ID"), f.NotInIDList, true);
    if (f.CategoryID != 0)
        lines.Add(QStringLiteral("  ( SC.ID = ? )"), {SqlInt(f.CategoryID)});
    // OR needs both families. With 3 and 7 set it takes items in either one, while the other
    // branch adds two separate conditions and takes only items in both. With a single family set,
    // FamiliesOr makes no difference.
    if (f.FamiliesOr && f.FamilyID != 0 && f.Family2ID != 0) {
        lines.Add(QStringLiteral("( ") + familyCondition() + QStringLiteral(" OR ") + familyCondition() + QStringLiteral(" )"),
                  {SqlInt(f.FamilyID), SqlInt(f.Family2ID)});
    } else {
        for (qint32 family : {f.FamilyID, f.Family2ID})
            if (family != 0)
                lines.Add(QStringLiteral("  ") + familyCondition(), {SqlInt(family)});
    }
    // An item without a stock type is no Generic item.
    if (f.GenericType == 1)
        lines.Add(QStringLiteral("  COALESCE(S.StockType, '') = ?"), {SqlText(QStringLiteral("G"))});
    else if (f.GenericType == 2)
        lines.Add(QStringLiteral("  COALESCE(S.StockType, '') <> ?"), {SqlText(QStringLiteral("G"))});
    TSqlValues values;
    const QString types = stockTypePart(f.SuppliedType, f.RecipeType, values);
    // The outer brackets keep an OR between the two type terms from spilling into the conditions
    // around it.
    if (!types.trimmed().isEmpty())
        lines.Add(QStringLiteral("( ") + types + QStringLiteral(")"), values);
}

void TStockMiniDB::LoadObject(TBASEQuery& query) {
    try {
        TKindDB::LoadObject(query);
    } catch (const std::exception& e) {
        // Callers see a framework::Exception whatever standard exception was thrown; only its text
        // is carried over.
        throw framework::Exception(QStringLiteral("Error loading stockmin ; ") + QString::fromLocal8Bit(e.what()));
    }
}

// ---- TfltStockMini / TmgrStockMini ------------------------------------------

void TfltStockMini::Clear() {
    // The constructor relies on this for its starting state, so a new filter field has to be reset
    // here as well.
    IDList.clear(); PLUList.clear(); NotInIDList.clear();
    SuppliedType = RecipeType = 0;
    GenericType = 2;
    Saleable = HasPLU = IncludeDeleted = FamiliesOr = false;
    CategoryID = FamilyID = Family2ID = 0;
    MaxPLU = 0;
}

TmgrStockMini::TmgrStockMini() : TKindManager(nullptr) {}

TStockMini* TmgrStockMini::AddToTop() {
    TStockMini* s = Add();
    auto g = LockList();
    // Moves the last entry to the front and shifts the others back by one, keeping their order: A,
    // B, C, new becomes new, A, B, C. Only list entries move, so the returned pointer stays valid.
    std::rotate(list_.begin(), list_.end() - 1, list_.end());
    return s;
}

void TmgrStockMini::SortByDescription() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        if (!a || !b)
            return 0;
        return static_cast<const TStockMini*>(a)->Description.compare(static_cast<const TStockMini*>(b)->Description,
                                                                      Qt::CaseInsensitive);
    });
}

TStockMini* TmgrStockMini::ObjectByPLU(qint32 plu) {
    auto g = LockList();
    for (int i = 0; i < GetCount(); ++i)
        if (TStockMini* s = GetItem(i); s && s->PLU == plu)
            return s;
    return nullptr;
}

} // namespace objects
