#pragma once
// Stocktakes (tblStockTake): a dated count of stock at one or more
// locations. Each stocktake location (tblStockTakeLocation) holds the
// counted lines of one location (tblStockTakeLocationItem): one stock item,
// the quantity expected at the snapshot, its costs, and the count in up to
// four units, each with its posted flag; the total in base units is
// computed on every save of a line. The back office's procedures create
// the locations and lines, take the snapshots and adjust the stock on hand
// when a stocktake is committed (procedures below). The stocktake store
// TStocktakeStakkum hands stocktakes to the data-access batch calls.
//
// Committing: the save that moves the state into Committed from any other
// state (also from Reopened) runs sp_tblStockTake_StockQtyAdj once, in the
// save's transaction; saving again while committed does not repeat it.
//
// The current stocktake of a location is the newest uncommitted one whose
// ActualDate lies in today's window: from the day start (system option 106,
// "hhnnss" and "a" or "p"; any other text is midnight) to the same time the
// next day, with an available entry for the location.
//
// Procedures (procedure host, one transaction each):
//   sp_tblStockTake_Generate (stocktake)   an entry per location not deleted
//                                          that has none, available.
//   sp_tblStockTake_Generate_LocationItems (stocktake, location)
//                                          a line per supplied item not
//                                          deleted that the entry lacks, its
//                                          expected quantity and costs from
//                                          the location's stock; the entry's
//                                          ItemsCreated set. Answers rows.
//   sp_tblStockTake_Generate_LocationItems_SnapShot (stocktake),
//   sp_tblStockTakeLocation_TakeSnapshot (entry),
//   sp_tblStockTake_TakeSnapshot (stocktake, source table)
//                                          expected quantities from
//                                          tblLocationStock (or, for a past
//                                          date, tblLocationStockTemp; no
//                                          other table is read).
//   sp_tblRepLocationStockDate (date, location numbers, 1, stocktake)
//                                          tblLocationStockTemp for that
//                                          stocktake: each location's stock
//                                          less the movements after the date.
//   sp_tblStockTake_StockQtyAdj (stocktake) the counted lines become the
//                                          locations' quantity on hand (the
//                                          difference also on the item's
//                                          total); Adjusted set.
//
// Threads: an object belongs to the thread that uses it; StockTakeRef and
// the store are locked, any thread, each on its own connection.

#include <memory>
#include <vector>
#include <QStringList>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "framework/bo/stakkum.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockunits.h"
#include "objects/venue/location.h"

namespace objects {

inline const QString kStockTakeTable = QStringLiteral("tblStockTake");
inline const QString kStockTakeLocationTable = QStringLiteral("tblStockTakeLocation");
inline const QString kStockTakeLocationItemTable = QStringLiteral("tblStockTakeLocationItem");
constexpr qint32 kStockTakeDayStartOption = 106;

enum TEnumStockTakeState : quint8 { stNew = 0, stPending = 1, stCommitted = 2, stReopened = 3 };

class TStockTakeState {
public:
    TEnumStockTakeState Value = stNew;
    QString GetAsChar() const;
    // "N", "P", "C", "R" in any letter case; anything else is new.
    void SetAsChar(const QString& text);
    QString GetAsString() const;
    void Assign(const TStockTakeState& other) { Value = other.Value; }
};

class TStockTakeLocation;
class TStockTakeLocationItem;
class TStockTake;

class TStockTakeLocationItemDB : public framework::bo::TKindDB<TStockTakeLocationItem> {
public:
    using TKindDB::TKindDB;
    framework::bo::TIDGenerationType DBDIDGenType() override { return framework::bo::TIDGenerationType::itAutoNumberIdentity; }
    // The total in base units is worked out before the values.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("  order by ID ")); }
};

class TStockTakeLocationItem : public framework::bo::TKindObject<TStockTakeLocationItem, TStockTakeLocationItemDB> {
public:
    static const framework::bo::TKindDecl<TStockTakeLocationItem>& Kind();
    TStockTakeLocationItem();
    TStockTakeLocation* StockTakeLocation = nullptr;
    // The item and the expected quantity in base units.
    TStockQuantity Quantity;
    double BaseUnitAverageCost = 0, BaseUnitPurchaseCost = 0;
    double CountStockUnitQuantity = 0, CountTransferUnitQuantity = 0, CountBaseUnitQuantity = 0,
           CountPurchaseUnitQuantity = 0;
    bool CountStockUnitQuantityPosted = false, CountTransferUnitQuantityPosted = false,
         CountBaseUnitQuantityPosted = false, CountPurchaseUnitQuantityPosted = false;
    double CountTotalBaseUnitQuantity = 0;

    QString DisplayString() const override { return Quantity.Stock->Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    double TotalCountAsBaseUnit() const;
    void BlankEnteredValues();
    bool HasPostedCount() const {
        return CountStockUnitQuantityPosted || CountTransferUnitQuantityPosted || CountBaseUnitQuantityPosted ||
               CountPurchaseUnitQuantityPosted;
    }
    qint32 PendingStockID = 0;
    void ResolveLoaded();
    // The line's stock as far as its count needs it, from a stock row its
    // caller read: the ID and the base units in a transfer, stock and
    // supply unit (what TotalCountAsBaseUnit reads). The rest of the stock
    // is left unread.
    void TakeStockUnits(qint32 stockID, double transferUnitBaseQty, double stockUnitBaseQty, double supplyUnitBaseQty);

protected:
    // The quantity (its amount cleared to 0) and the pending item.
    void AssignRest(const TStockTakeLocationItem& s) override;
    void ClearRest() override;
};

class TfltStockTakeLocationItem : public framework::bo::TObjectFilter {
public:
    void Clear() { StockFamilyID = StockID = 0; DateFrom = DateTo = 0; }
    TStockTakeLocation* StockTakeLocation = nullptr;
    qint32 StockFamilyID = 0, StockID = 0;
    // On the stocktake's DateDue.
    double DateFrom = 0, DateTo = 0;
    bool MatchDateDue(double date) const {
        return (DateFrom <= 0 || date >= DateFrom) && (DateTo <= 0 || date <= DateTo);
    }
};

class TmgrStockTakeLocationItem : public framework::bo::TKindManager<TStockTakeLocationItem, TStockTakeLocationItemDB> {
public:
    TmgrStockTakeLocationItem();
    TfltStockTakeLocationItem Filter;
    // The rows, then each line's stock item.
    void Load();
    // False: a load reads the rows alone and each line keeps only its
    // stock's ID (PendingStockID), for a caller that holds the stock rows
    // itself (TStockTakeLocationItem::TakeStockUnits).
    bool LoadsStock = true;
    TStockTakeLocationItem* ObjectByStock(qint32 stockID) const;
    TStockTakeLocationItem* ObjectByStockUnremoved(qint32 stockID) const;
    TStockTakeLocationItem* ObjectByPLU(const QString& plu) const;
    bool ContainsDuplicates() const;
    void SortByCategoryAndStock();

protected:
    // A new line belongs to the filter's entry.
    void Added(TStockTakeLocationItem& i) override { i.StockTakeLocation = Filter.StockTakeLocation; }
    bool Matches(const TStockTakeLocationItem& i) const override;
};

class TStockTakeLocationDB : public framework::bo::TKindDB<TStockTakeLocation> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("  order by ID ")); }
};

class TStockTakeLocation : public framework::bo::TKindObject<TStockTakeLocation, TStockTakeLocationDB> {
public:
    static const framework::bo::TKindDecl<TStockTakeLocation>& Kind();
    TStockTakeLocation();
    ~TStockTakeLocation() override;
    TStockTake* Stocktake = nullptr;
    venue::TLocation Location;
    std::unique_ptr<TmgrStockTakeLocationItem> Items;
    bool Available = false, SnapShotTaken = false, ItemsCreated = false, DataEntered = false;

    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
    TmgrStockTakeLocationItem& GetItems();

    bool HasDataEntered();
    int StockIndex(qint32 stockID);
    bool PerformCheckRefresh();
    void PerformSnapShot();
    void WriteZeros() { writeUntouched(false); }
    void WriteExpected() { writeUntouched(true); }

    // A document's count of one item: the count in the unit the item is
    // counted in, and the item's base units in its transfer, stock and
    // supply unit (as the document's stock row holds them).
    struct TCount {
        enum TUnit { Base, Transfer, Stock, Purchase };
        qint32 stockID = 0;
        TUnit unit = Base;
        double counted = 0, transferUnitBaseQty = 0, stockUnitBaseQty = 0, supplyUnitBaseQty = 0;
    };
    // Each count replaces what its item's line held, as counting on the
    // loaded line and saving it does: the count of its unit set and posted,
    // the others 0 and not posted, the total in base units worked out. An
    // item the entry lacks gets a new line first (its units from its stock
    // item); of an item counted twice the later count stands. The lines are
    // read in the columns this needs and written a few hundred to a
    // statement. Throws when a line is not stored.
    void PostCounts(const std::vector<TCount>& counts);

    qint32 PendingLocationID = 0;
    void ResolveLoaded();

protected:
    void AssignRest(const TStockTakeLocation& s) override { PendingLocationID = s.PendingLocationID; }
    // A clear empties the lines held.
    void ClearRest() override;

private:
    void writeUntouched(bool expected);
};

class TfltStockTakeLocation : public framework::bo::TObjectFilter {
public:
    void Clear() { LocationID = 0; WarehouseFilter = framework::bo::bfUnfiltered; }
    TStockTake* Stocktake = nullptr;
    qint32 LocationID = 0;
    framework::bo::TBooleanFilter WarehouseFilter = framework::bo::bfUnfiltered;
};

class TmgrStockTakeLocation : public framework::bo::TKindManager<TStockTakeLocation, TStockTakeLocationDB> {
public:
    TmgrStockTakeLocation();
    TfltStockTakeLocation Filter;
    // The rows, then each entry's location.
    void Load();
    TStockTakeLocation* ObjectByLocation(qint32 locationID) const;
    QString LocationNamesWithData();
    void SetUpdateForLocationsWithData();
    QString LocationLogicalIDList() const;

protected:
    // A new entry belongs to the filter's stocktake.
    void Added(TStockTakeLocation& l) override { l.Stocktake = Filter.Stocktake; }
    bool Matches(const TStockTakeLocation& l) const override;
};

class TStockTakeDB : public framework::bo::TKindDB<TStockTake> {
public:
    explicit TStockTakeDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { AuditDelete = true; }
    // The row, then the state it was loaded in.
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override;
};

class TStockTake : public framework::bo::TKindObject<TStockTake, TStockTakeDB> {
public:
    static const framework::bo::TKindDecl<TStockTake>& Kind();
    TStockTake();
    ~TStockTake() override;
    qint32 ClerkID = 0;
    QString ExtraText;
    double DateDue = 0, DateStarted = 0, DateCommitted = 0;
    QStringList ExtraList;
    TStockTakeState State;
    TStockTakeState LoadedState;
    std::unique_ptr<TmgrStockTakeLocation> Locations;
    bool WarehouseOnly = false, ExtraFlag = false;
    bool SnapShotTaken = false;
    double ActualDate = 0;
    QString Description;
    bool Adjusted = false;
    double SnapShotDate = 0;
    bool IsDeleted = false;

    void Save() override;
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override {}
    TmgrStockTakeLocation& GetLocations(bool reload = false);

    bool IsStockTakeCommitted() const { return State.Value == stCommitted; }
    void GenerateItems();
    bool GenerateLocationItems(TStockTakeLocation& location);
    void GenerateLocationItemsSnapShot();
    void Generate_QOH(double date);
    // Both keep the location entries they read to find the stocktake as
    // its loaded locations (GetLocations() answers them unread).
    bool LoadLastPendingStockTakeWithLocation(qint32 locationID);
    bool LoadCurrentStockTakeWithLocation(qint32 locationID);
    // The ID of the entry of the location that the stocktake
    // LoadCurrentStockTakeWithLocation finds answers to ObjectByLocation,
    // read in one select instead of loading the day's stocktakes, their
    // entries and each entry's location; 0 when there is none, its lines
    // are not made yet or the select fails (a full load answers then).
    static qint32 CurrentEntryWithItems(qint32 locationID);
    int LocationIndex(qint32 locationID);
    // Each movement: its location and stock item.
    struct TMovement {
        qint32 locationID = 0, stockID = 0;
    };
    bool CanSatisfyMovements(const std::vector<TMovement>& movements);
    void ReloadItems();
    QString LocationNamesWithData();
    void SetUpdateForLocationsWithData();

protected:
    // The extra text and list and the loaded state are assigned and cleared
    // with the columns; a clear also clears the locations.
    void AssignRest(const TStockTake& s) override;
    void ClearRest() override;

private:
    bool loadFirstWithLocation(qint32 locationID, double windowStart, double windowEnd);
};

class TfltStockTake : public framework::bo::TObjectFilter {
public:
    TfltStockTake() { Clear(); }
    void Clear() {
        IDs.clear();
        CommittedFilter = framework::bo::bfUnfiltered;
        DateFrom = DateTo = 0;
        OrderByDateDue = false;
        DeletedFilter = framework::bo::bfFilterNo;
    }
    // Digits and commas; anything else selects nothing.
    QString IDs;
    framework::bo::TBooleanFilter CommittedFilter = framework::bo::bfUnfiltered;
    double DateFrom = 0, DateTo = 0;
    bool OrderByDateDue = false;
    framework::bo::TBooleanFilter DeletedFilter = framework::bo::bfFilterNo;
};

class TmgrStockTake : public framework::bo::TKindManager<TStockTake, TStockTakeDB> {
public:
    TmgrStockTake();
    TfltStockTake Filter;
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    void SetStakList(const QString& list, bool) { Filter.IDs = list; }
};

extern TmgrStockTake* StockTakeRef;

class TStocktakeStakkum : public framework::bo::TStakkum<TmgrStockTake> {
public:
    TStocktakeStakkum() : framework::bo::TStakkum<TmgrStockTake>(QStringLiteral("TStocktakeStakkum"), framework::bo::TStakLock::List) {}
};
TStocktakeStakkum& StocktakeStakkum();

// The start of today's stocktake window from option 106's text.
double StockTakeDayStart(const QString& optionText, double today);

void InstallStockTakeKinds();
void RemoveStockTakeKinds();

} // namespace objects
