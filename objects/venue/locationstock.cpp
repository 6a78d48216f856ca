#include "objects/venue/locationstock.h"

#include "objects/venue/fieldname.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TLocationStock::TLocationStock() {
    DB = std::make_unique<TLocationStockDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TLocationStock::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TLocationStock*>(source);
    if (!s)
        return;
    Location.Assign(&s->Location);
    Stock.Assign(&s->Stock);
    Quantity = s->Quantity;
    QuantityOnOrder = s->QuantityOnOrder;
    ReorderQuantity = s->ReorderQuantity;
    ReorderLevel = s->ReorderLevel;
    MinimumLevel = s->MinimumLevel;
    MaximumLevel = s->MaximumLevel;
    ReorderLevelActive = s->ReorderLevelActive;
}

void TLocationStock::Clear() {
    TBASEObject::Clear();
    Location.Clear();
    Stock.Clear();
    Quantity = QuantityOnOrder = ReorderQuantity = ReorderLevel = MinimumLevel = MaximumLevel = 0;
    ReorderLevelActive = false;
}

QString TLocationStock::DisplayString() const {
    const TLocation* l = Location.LocationReference();
    TLocationStock* self = const_cast<TLocationStock*>(this);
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
    return parLevel ? parLevel(Location.ID, Stock.ID) : 0;
}

void TLocationStockDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LocationID", "StockID", "Quantity", "QuantityOnOrder", "ReorderQuantity", "ReorderLevel",
                          "MinimumLevel", "MaximumLevel", "ReorderLevelActive"})
        lines.Add(QLatin1String(c));
}

void TLocationStockDB::SetObjectStrings(TSQLStrings& lines) {
    auto* r = static_cast<TLocationStock*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(r->Location.ID));
    lines.AddValue(SqlInt(r->Stock.ID));
    for (double v : {r->Quantity, r->QuantityOnOrder, r->ReorderQuantity, r->ReorderLevel, r->MinimumLevel,
                     r->MaximumLevel})
        lines.AddValue(SqlAmount(v));
    lines.AddValue(SqlBool(r->ReorderLevelActive));
}

void TLocationStockDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* r = static_cast<TLocationStock*>(OwnerObject());
    const auto F = [&](const char* c) { return FieldByLatin1Name(q, c).AsFloat(); };
    r->Location.Clear();
    r->Location.ID = q.FieldByName(QStringLiteral("LocationID")).AsInteger();
    r->Stock.Clear();
    r->Stock.ID = q.FieldByName(QStringLiteral("StockID")).AsInteger();
    r->Quantity = F("Quantity");
    r->QuantityOnOrder = F("QuantityOnOrder");
    r->ReorderQuantity = F("ReorderQuantity");
    r->ReorderLevel = F("ReorderLevel");
    r->MinimumLevel = F("MinimumLevel");
    r->MaximumLevel = F("MaximumLevel");
    r->ReorderLevelActive = q.FieldByName(QStringLiteral("ReorderLevelActive")).AsBoolean();
}

void TLocationStockDB::NextObject(TBASEQuery& q) {
    static_cast<TmgrLocationStock*>(OwnerManager())->Add()->DB->LoadObject(q);
}

void TLocationStockDB::GetWhereSQL(TSQLStrings& lines) {
    auto* r = dynamic_cast<TLocationStock*>(OwnerObject());
    if (r && r->MatchByKey && r->Location.ID != 0 && r->Stock.ID != 0) {
        // The condition keeps its blank before "and".
        lines.Add(QStringLiteral("  (LocationID = ? and StockID = ?)"), {SqlInt(r->Location.ID), SqlInt(r->Stock.ID)});
        return;
    }
    TFieldListObjectDB::GetWhereSQL(lines);
}

void TLocationStockDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrLocationStock*>(OwnerManager());
    if (!m)
        return;
    const TfltLocationStock& f = m->Filter;
    if (f.ByLocation || f.LocationID != 0)
        lines.Add(QStringLiteral("  ( LocationID = ? ) "), {SqlInt(f.LocationID)});
    if (f.StockID != 0)
        lines.Add(QStringLiteral("  ( StockID = ? ) "), {SqlInt(f.StockID)});
    if (f.Warehouse == bfFilterYes)
        lines.Add(QStringLiteral("  ( LocationID IN ( select ID from tblLocation where WareHouse = 'Y' ) ) "));
    else if (f.Warehouse == bfFilterNo)
        lines.Add(QStringLiteral("  ( LocationID IN ( select ID from tblLocation where WareHouse = 'N' ) ) "));
}

TmgrLocationStock::TmgrLocationStock() {
    DB = std::make_unique<TLocationStockDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

double TmgrLocationStock::CalculatedQuantityOnHand() const {
    double sum = 0;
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
    using K = TColumnKind;
    const auto F = [](const char* n) { return TColumnDecl{QLatin1String(n), K::Float}; };
    DeclareMergedTable({kLocationStockTable,
                        {{QStringLiteral("LocationID"), K::Integer},
                         {QStringLiteral("StockID"), K::Integer},
                         F("Quantity"), F("QuantityOnOrder"), F("ReorderQuantity"), F("ReorderLevel"),
                         F("MinimumLevel"), F("MaximumLevel"),
                         {QStringLiteral("ReorderLevelActive"), K::Flag}},
                        {},
                        // Every posting and count finds its row by location and item;
                        // an item's figures (its stock over every location) by item alone.
                        {{QStringLiteral("LocationID"), QStringLiteral("StockID")}, {QStringLiteral("StockID")}}});
}

} // namespace objects::venue
