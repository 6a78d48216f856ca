#pragma once
// Transfer work lists: the flat, per-item view of a multi-location
// transfer for editing on a screen. One work item (TTempTransferItem) per
// stock item holds the source location, one destination line
// (TTempTransferItemLocation) per destination location with the base-unit
// amount to send there, the quantities on hand and the quantities of up to
// three past events. Nothing is stored: saving writes nothing and loading a
// list empties it.
//
// QueryQuantityOnHand fills the quantities on hand of every work item with
// one query over the list's stock IDs (all items share the first item's
// source and destination locations); an empty list runs none.
//
// Plain values, the caller's thread and connection.

#include <memory>
#include <QString>

#include "framework/bo/bmanager.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockunits.h"
#include "objects/venue/location.h"

namespace objects {

class TTempTransferItem;

class TTempTransferItemLocation : public framework::bo::TBASEObject {
public:
    TTempTransferItemLocation();
    TTempTransferItem* WorkItem = nullptr;
    venue::TLocation Location;
    TStockQuantity Quantity;
    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    void Save() override {}
    QString DisplayString() const override { return Location.Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    double CalculatedDestLocationQuantityOnHand();
    double CalculatedLocationTransferQuantity() const { return Quantity.Amount; }
    QString DebugString() const;
};

class TmgrTempTransferItemLocation : public framework::bo::TBASEObjectManagerOf<TTempTransferItemLocation> {
public:
    TmgrTempTransferItemLocation();
    TTempTransferItem* WorkItem = nullptr;
    TTempTransferItemLocation* Add();
    framework::bo::TBASEObject* AddObject() override { return Add(); }
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override { Add()->Assign(object); }
    TTempTransferItemLocation* ObjectByLocation(qint32 locationID) const;
    QString DebugString() const;
};

class TTempTransferItem : public framework::bo::TBASEObject {
public:
    TTempTransferItem();
    ~TTempTransferItem() override;
    TStock& Stock();
    const TStock& Stock() const;
    TStockUnitType UnitType;
    TTempTransferItemLocation Source;
    std::unique_ptr<TmgrTempTransferItemLocation> Lines;
    double SourceQuantity = 0, DestQuantity = 0;
    bool QuantitiesKnown = false;
    double Event1Qty = 0, Event2Qty = 0, Event3Qty = 0;

    void Assign(const framework::bo::TBASEObject* source) override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    void Save() override {}
    void CreateSubjects() override;
    void DestroySubjects() override;
    void SaveSubjects() override {}
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    TmgrTempTransferItemLocation& GetLines();

    void ClearData();
    void DestLocationAdd(const venue::TLocation& location);
    double CalculatedSourceLocationQuantityOnHand();
    double CalculatedDestLocationsQuantityOnHand();
    double CalculatedSourceLocationTransferQuantity();
    QString DebugString();

private:
    TStockQuantity stock_;
};

class TmgrTempTransferItem : public framework::bo::TBASEObjectManagerOf<TTempTransferItem> {
public:
    TmgrTempTransferItem();
    venue::TmgrLocation Locations;
    TStockUnitType UnitType;
    TTempTransferItem* Add();
    framework::bo::TBASEObject* AddObject() override { return Add(); }
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override { Add()->Assign(object); }
    void Assign(const framework::bo::TBASEObjectManager* source) override;
    TTempTransferItem* ObjectByStockID(qint32 stockID) const;
    QString StockIDList() const;
    // Runs the query (when there is something to ask); the queries run so far.
    void QueryQuantityOnHand();
    int QueriesRun = 0;
    QString DebugString();
};

// The quantity on hand of an item at a location (0 when that cannot be read).
double QuantityOnHandAtLocation(framework::bo::TBASEObjectDB& db, qint32 stockID, qint32 locationID);

} // namespace objects
