#pragma once
// Stock levels by location (tblLocationStock): one row per location and
// stock item with the quantity on hand and on order and the reorder
// settings. The location's stock cache and the stock item's location
// figures load them through TmgrLocationStock; rows have no reference list.
//
// The row names its location by a stub (resolved through LocationRef) and
// its stock item by ID; the item's description is read when asked for.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/location.h"
#include "platform/hooks.h"

namespace objects::venue {

inline const QString kLocationStockTable = QStringLiteral("tblLocationStock");

class TLocationStock;

class TLocationStockDB : public framework::bo::TKindDB<TLocationStock> {
public:
    using TKindDB::TKindDB;
    // By location and stock item when MatchByKey is on and both are set.
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TLocationStock : public framework::bo::TKindObject<TLocationStock, TLocationStockDB> {
public:
    static const framework::bo::TKindDecl<TLocationStock>& Kind();
    TLocationStock();
    TLocationStub Location;
    TIDStub Stock;
    double Quantity = 0;
    double QuantityOnOrder = 0;
    double ReorderQuantity = 0;
    double ReorderLevel = 0;
    double MinimumLevel = 0;
    double MaximumLevel = 0;
    bool ReorderLevelActive = false;
    // "location,stock item".
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    // The par level of the default event type for this row's location and
    // item; 0 without a default event type or a par-level row, and 0 while
    // the event-type kinds are not installed.
    double ParLevelDefault();
};

// The default event type's par level of a location's stock item, asked of
// the event-type objects. Filled and emptied by their install steps, before
// and after other threads read rows; called on any thread.
using TParLevelDefaultFn = double(qint32 locationID, qint32 stockID);
platform::Hook<TParLevelDefaultFn>& LocationStockParLevelDefault();

class TfltLocationStock : public framework::bo::TObjectFilter {
public:
    bool ByLocation = false;
    qint32 LocationID = 0;
    qint32 StockID = 0;
    framework::bo::TBooleanFilter Warehouse = framework::bo::bfUnfiltered;
    void Clear() {
        ByLocation = false;
        LocationID = StockID = 0;
        Warehouse = framework::bo::bfUnfiltered;
    }
};

class TmgrLocationStock : public framework::bo::TKindManager<TLocationStock, TLocationStockDB> {
public:
    TmgrLocationStock() : TKindManager(nullptr) {}
    TfltLocationStock Filter;
    double CalculatedQuantityOnHand() const;
    double CalculatedQuantityOnOrder() const;
};

void InstallLocationStockKind();

} // namespace objects::venue
