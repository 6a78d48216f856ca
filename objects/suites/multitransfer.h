#pragma once
// Multi-location stock transfers: one transfer number sending stock from
// one source location to several destinations (the locations of a location
// type, of an event, or one location). There is no table: the object is
// built from the stored transfers (stocktransfer.h) that share a Ref,
// edited in memory, and written back as one TStockTransfer per
// destination, every one carrying the same Ref. Saving an entry or an item
// stores nothing.
//
// The source list holds the source location's entry (one not removed once
// a source is set), whose items hold the totals to send; the destination
// list holds one entry per destination location with its quantities.
// Locations, events and location types are held by ID as the transfer
// holds them.
//
// It sits with the event types because its default quantities come from
// the event's par levels (eventforecast.h).
//
// Threads: the caller's; queries run on that thread's "GLOBAL" connection.

#include <memory>
#include <vector>
#include <QStringList>

#include "framework/bo/bobject.h"
#include "objects/stock/stock.h"
#include "objects/stock/stocktransfer.h"
#include "objects/stock/transferworklist.h"
#include "objects/stock/stockunits.h"

namespace objects::suites {

class TStockMultiTransfer;
class TStockMultiTransferLocation;

class TStockMultiTransferItem : public framework::bo::TBASEObject {
public:
    TStockMultiTransferItem();
    TStockMultiTransferLocation* Entry = nullptr; // not owned
    // The stock item, the base-unit amount and the alternative price.
    TStockStubQuantity Quantity;
    // Unit of display and entry (transfer units unless set).
    TStockUnitType UnitType;
    double PostedAmount = 0;
    double SourceQuantity = 0, DestQuantity = 0;
    bool QuantitiesKnown = false;
    double Event1Qty = 0, Event2Qty = 0, Event3Qty = 0;

    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    void Save() override { PostedAmount = Quantity.Amount; }
    QString DisplayString() const override { return Quantity.Stub->Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    qint32 StockID() const { return Quantity.Stub->ID; }
    double BaseAmount() const { return Quantity.Amount; }
    double GetVirtualUnitAmount() const { return Quantity.AmountFromDisplay(UnitType); }
    void SetVirtualUnitAmount(double v) { Quantity.AmountSetFromDisplay(UnitType, v); }
    double CalculatedDestLocationQuantityOnHand() const;
    double CalculatedSourceLocationQuantityOnHand() const;
    void ImportItem(const TStockTransferItem& item);
    void ExportItem(TStockTransferItem& item);
    TStockMultiTransfer* StockMultiTransferBP() const;
    QString DebugString() const;
};

// The items of one entry (in memory; loading empties the list).
class TmgrStockMultiTransferItem {
public:
    explicit TmgrStockMultiTransferItem(TStockMultiTransferLocation* entry) : Entry(entry) {}
    TStockMultiTransferLocation* Entry;
    std::vector<std::unique_ptr<TStockMultiTransferItem>> Items;
    bool Changed = false;

    TStockMultiTransferItem* Add();
    TStockMultiTransferItem* ObjectByStockID(qint32 stockID) const;
    void SetAllEmptyRemoved();
    void SetAllAmountsZero();
    // Empty items drop out; every item of the family is back (amount 0 when new).
    void ResetByFamily(qint32 familyID);
    QString StockIDList() const;
    // One query over the items' stock IDs on the source and this entry's
    // location; nothing when either is unknown or there is no item.
    void QueryQuantityOnHand();
    QString DebugString() const;
};

class TStockMultiTransferLocation : public framework::bo::TBASEObject {
public:
    explicit TStockMultiTransferLocation(TStockMultiTransfer* transfer = nullptr);
    TStockMultiTransfer* Transfer = nullptr; // not owned
    qint32 LocationID = 0;
    QString LocationDescription;
    TmgrStockMultiTransferItem Items{this};

    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    void Save() override {
        for (auto& i : Items.Items)
            i->Save();
    }
    QString DisplayString() const override { return LocationDescription; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void SetSubjectsRemoved() override;
    void SetLocation(qint32 locationID);

    // The item of the stock item (removed ones included): appended when
    // missing, un-removed when removed; a given unit type becomes its own.
    TStockMultiTransferItem* StockAdd(const TStockStub& stub, const TStockUnitType* unitType = nullptr);
    bool StockRemove(qint32 stockID);
    double GetStockVirtualQuantity(const TStockStub& stub);
    bool SetStockVirtualQuantity(const TStockStub& stub, double value);
    double GetStockQuantity(const TStockStub& stub, const TStockUnitType& unitType);
    bool SetStockQuantity(const TStockStub& stub, const TStockUnitType& unitType, double value);
    double GetStockBaseQuantity(const TStockStub& stub);
    bool SetStockBaseQuantity(const TStockStub& stub, double value);
    bool SetAllAmountsZero();
    bool ReconcileStockItems(const TmgrStockMultiTransferItem& reference);
    bool ImportTransfer(TStockTransfer& transfer, bool loadItems);
    bool ImportTransferTotals(TStockTransfer& transfer, bool loadItems);
    // Writes this entry into the transfer: its destination, its items
    // (recipes replaced by their ingredients, a "RECIPE ADDED: " line each).
    void ExportTransfer(TStockTransfer& transfer);
    bool HistoryEventAdd(qint32 stockID, qint32 event1, double qty1, qint32 event2, double qty2, qint32 event3,
                         double qty3, int kind);
    bool HistoryEventRemoveAll();
    QString DebugString() const;
};

class TmgrStockMultiTransferLocation {
public:
    explicit TmgrStockMultiTransferLocation(TStockMultiTransfer* transfer) : Transfer(transfer) {}
    TStockMultiTransfer* Transfer;
    std::vector<std::unique_ptr<TStockMultiTransferLocation>> Entries;
    bool Changed = false;

    TStockMultiTransferLocation* Add();
    TStockMultiTransferLocation* ObjectByLocationID(qint32 locationID) const;
    TStockMultiTransferLocation* ObjectByLocationUnremoved(qint32 locationID) const;
    bool SetAllAmountsZero();
    double GetTotalStockBaseQuantity(const TStockStub& stub);
    void TransferItemAdd(const TStockStub& stub, const TStockUnitType* unitType);
    QString DebugString() const;
};

class TStockMultiTransfer : public framework::bo::TBASEObject {
public:
    TStockMultiTransfer();
    QString Ref;
    qint32 SourceLocationID = 0, SourceTillID = 0, SourceClerkID = 0, SourceEventID = 0;
    double SourceDate = 0;
    bool SourceEventPrecede = false;
    QStringList SourceComments;
    qint32 DestLocationID = 0, DestLocationTypeID = 0, DestTillID = 0, DestClerkID = 0, DestEventID = 0;
    double DestDate = 0;
    bool DestEventPrecede = false, DestEventPrecedeRetro = false, DestEventExternal = false, DestEventInternal = false;
    QStringList DestComments;
    TStockTransferState TransferState = tsNew;
    double ActualDate = 0;
    qint32 PostedSourceLocationID = 0, PostedDestLocationID = 0, PostedSourceEventID = 0, PostedDestEventID = 0;
    bool PostedSourceEventPrecede = false, PostedDestEventPrecede = false;
    TStockTransferState PostedTransferState = tsNew;

    TmgrStockMultiTransferLocation Sources{this};
    TmgrStockMultiTransferLocation Destinations{this};

    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    // No table: the entries' items take their posted amounts, nothing is stored.
    void Save() override;
    QString DisplayString() const override { return Ref; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void SetSubjectsRemoved() override;

    void GenerateUniqueTransferNumber();
    bool IsMultiLocation() const { return DestLocationTypeID != 0; }
    bool HasItems() const;
    bool IsDestLocationOutsideDestEvent() const;

    bool SourceTransferLocationSet(qint32 locationID);
    // Throws std::runtime_error when no source can be established.
    TStockMultiTransferLocation* GetSourceTransferLocation();
    TStockMultiTransferLocation* DestTransferLocationAdd(qint32 locationID);
    bool DestTransferLocationRemove(qint32 locationID);

    bool TransferItemAdd(const TStockStub& stub, const TStockUnitType* unitType = nullptr);
    bool TransferItemRemove(qint32 stockID);
    bool TransferItemUpdate(qint32 oldStockID, const TStockStub& stub);
    bool TransferItemRemoveAll();
    bool TransferItemUnremoveAll();
    bool TransferItemRemoveZeros();
    bool RemoveEmptyItems();

    double GetSourceStockVirtualQuantity(const TStockStub& stub);
    void SetSourceStockVirtualQuantity(const TStockStub& stub, double value);
    double GetDestStockVirtualQuantity(qint32 locationID, const TStockStub& stub);
    void SetDestStockVirtualQuantity(qint32 locationID, const TStockStub& stub, double value);
    double GetSourceStockQuantity(const TStockStub& stub, const TStockUnitType& unitType);
    void SetSourceStockQuantity(const TStockStub& stub, const TStockUnitType& unitType, double value);
    double GetDestStockQuantity(qint32 locationID, const TStockStub& stub, const TStockUnitType& unitType);
    void SetDestStockQuantity(qint32 locationID, const TStockStub& stub, const TStockUnitType& unitType, double value);
    bool ReconcileSourceTotals();
    bool ReconcileDestTransferLocationQuantities(qint32 locationA, qint32 locationB);

    // True when it cleared the destination.
    bool ReconcileSourceLocation();
    bool ReconcileDestLocation();
    bool ReconcileSourceLocationFromDestLocation();
    void UpdateSourceTransferLocationFromSourceLocation();
    void UpdateSourceEventFromDestEvent();
    void UpdateSourceEventFromSourceLocation();
    bool ReconcileDestEvent() { return true; }
    bool ReconcileDestTransferLocations();
    bool ReconcileFamilyItems(qint32 familyID);

    void ImportTransfers(TmgrStockTransfer& transfers);
    void ImportTransfer(TStockTransfer& transfer, bool takeHeader, bool loadItems);
    void ImportTransferDetail(const TStockTransfer& transfer);
    bool ExportTransferDetail(TStockTransfer& transfer) const;
    void ExportTransfers(TmgrStockTransfer& transfers);

    // The flat work list: one work item per source item with a line per
    // destination holding it, and the destinations' locations once each.
    void ExportTempTransferItems(TmgrTempTransferItem* list);
    // Back from the work list: each line's amount into its destination's
    // item; false when a line found no item to take it.
    bool ImportTempTransferItems(TmgrTempTransferItem* list);

    bool HistoryEventAdd(qint32 locationID, qint32 stockID, qint32 event1, double qty1, qint32 event2, double qty2,
                         qint32 event3, double qty3, int kind);
    bool HistoryEventRemoveAll();
    // The sold quantities of the entries' items at their locations in up
    // to three past events (first event: all three histories set).
    bool ReconcileHistoryEvents(const std::vector<qint32>& eventIDs);
    // Amounts in transfer units from the destination event's par levels.
    void GenerateDefaultHistoricalEventValues();
    QString GetStockIDList();
    QString GetLocationIDList() const;
    QString DebugString() const;

private:
    template <typename F> void eachItem(F f);
};

// The multi-location transfers a screen has open. There is no table: a
// list loads copies of the unit's reference list (StockMultiTransferRef),
// which holds what was added to it.
class TmgrStockMultiTransfer : public framework::bo::TBASEObjectManagerOf<TStockMultiTransfer> {
public:
    TmgrStockMultiTransfer();
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    // Loads; the first transfer of exactly that number, or none.
    TStockMultiTransfer* ObjectByTransferNumber(const QString& ref);
    // No load; the first transfer to that location. Throws
    // std::runtime_error for a nil location.
    TStockMultiTransfer* ObjectByDestLocation(const qint32* locationID) const;
    // Loads; a transfer has no code: none.
    TStockMultiTransfer* ObjectByCode(const QString& code);
    // The transfer at the index takes a copy of the given one.
    void SetItem(int index, const TStockMultiTransfer& transfer);
};

extern TmgrStockMultiTransfer* StockMultiTransferRef;
void InstallStockMultiTransferReference();
void RemoveStockMultiTransferReference();

// A stored transfer of that number is Complete.
bool IsTransferAlreadyClosed(const QString& ref);

// The transfers of one number, for a multi-location transfer to import.
void LoadMultiTransfers(TmgrStockTransfer& transfers, const QString& ref);

} // namespace objects::suites
