/*
 * Maps the stock levels of locations to their table and builds the conditions that find the rows.
 * Kind() gives the columns and indexes, and the DB class selects either one row by location and
 * item or a list by the manager's filter. The manager's totals are added up from the rows it holds
 * in memory, not asked of the database. A par level is no column of the row: it comes through a
 * hook.
 */
#include "objects/venue/locationstock.h"

#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

const TKindDecl<TLocationStock>& TLocationStock::Kind() {
    using S = TLocationStock;
    static const TKindDecl<S> k{
        kLocationStockTable,
        {Reference<&S::Location>("LocationID"), Reference<&S::Stock>("StockID"),
         Column<&S::Quantity>("Quantity", 0, crHundredths), Column<&S::QuantityOnOrder>("QuantityOnOrder", 0, crHundredths),
         Column<&S::ReorderQuantity>("ReorderQuantity", 0, crHundredths),
         Column<&S::ReorderLevel>("ReorderLevel", 0, crHundredths),
         Column<&S::MinimumLevel>("MinimumLevel", 0, crHundredths),
         Column<&S::MaximumLevel>("MaximumLevel", 0, crHundredths), Column<&S::ReorderLevelActive>("ReorderLevelActive")},
        // Every posting and count finds its row by location and item; an
        // item's figures (its stock over every location) by item alone.
        {{}, {}, {}, {{QStringLiteral("LocationID"), QStringLiteral("StockID")}, {QStringLiteral("StockID")}}}};
    return k;
}

TLocationStock::TLocationStock() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }

QString TLocationStock::DisplayString() const {
    // A location that cannot be resolved leaves the part before the comma empty, so the result is
    // then ",item".
    const TLocation* l = Location.LocationReference();
    TLocationStock* self = const_cast<TLocationStock*>(this);
    // The row holds only the item's ID, so each call runs this query; showing many rows costs one
    // read per row.
    const QString item = QueryScalar(*self->DB, QStringLiteral("select Description from tblStock where ID = ?"),
                                     {SqlInt(Stock.ID)})
                             .toString();
    return (l ? l->Description : QString()) + QLatin1Char(',') + item;
}

platform::Hook<TParLevelDefaultFn>& LocationStockParLevelDefault() {
    static platform::Hook<TParLevelDefaultFn> hook("LocationStockParLevelDefault");
    return hook;
}

double TLocationStock::ParLevelDefault() {
    const auto& parLevel = LocationStockParLevelDefault();
    // While the hook is empty the answer is 0, which a caller cannot tell from a par level of 0.
    return parLevel ? parLevel(Location.ID, Stock.ID) : 0;
}

void TLocationStockDB::GetWhereSQL(TSQLStrings& lines) {
    auto* r = dynamic_cast<TLocationStock*>(OwnerObject());
    // A half-filled key, say location 7 with item 0, falls through to the base class's condition.
    if (r && r->MatchByKey && r->Location.ID != 0 && r->Stock.ID != 0) {
        // The condition keeps its blank before "and".
        lines.Add(QStringLiteral("  (LocationID = ? and StockID = ?)"), {SqlInt(r->Location.ID), SqlInt(r->Stock.ID)});
        return;
    }
    TKindDB::GetWhereSQL(lines);
}

void TLocationStockDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrLocationStock*>(OwnerManager());
    if (!m)
        return;
    const TfltLocationStock& f = m->Filter;
    // ByLocation makes 0 count as a location: with it on and LocationID 0 only rows of location 0
    // match, while with it off 0 means no limit.
    if (f.ByLocation || f.LocationID != 0)
        lines.Add(QStringLiteral("  ( LocationID = ? ) "), {SqlInt(f.LocationID)});
    if (f.StockID != 0)
        lines.Add(QStringLiteral("  ( StockID = ? ) "), {SqlInt(f.StockID)});
    // The setting belongs to the location, hence the subquery. A location whose WareHouse is
    // neither 'Y' nor 'N' matches neither choice; unfiltered adds no condition.
    if (f.Warehouse == bfFilterYes)
        lines.Add(QStringLiteral("  ( LocationID IN ( select ID from tblLocation where WareHouse = 'Y' ) ) "));
    else if (f.Warehouse == bfFilterNo)
        lines.Add(QStringLiteral("  ( LocationID IN ( select ID from tblLocation where WareHouse = 'N' ) ) "));
}

double TmgrLocationStock::CalculatedQuantityOnHand() const {
    double sum = 0;
    // Held for the whole loop, so the list stays put while it is summed. Rows marked removed count
    // for as long as they are in the list.
    auto g = LockList();
    for (const auto& o : GetList())
        sum += static_cast<TLocationStock*>(o.get())->Quantity;
    return sum;
}

double TmgrLocationStock::CalculatedQuantityOnOrder() const {
    double sum = 0;
    auto g = LockList();
    for (const auto& o : GetList())
        sum += static_cast<TLocationStock*>(o.get())->QuantityOnOrder;
    return sum;
}

void InstallLocationStockKind() {
    DeclareKindTable<TLocationStock>();
}

} // namespace objects::venue
