#pragma once
// Event types (tblEventType): the template of a kind of event, with its five
// order price levels, the historical event group its forecasts come from,
// the per-person usage of each supplied stock item (tblEventTypeStock), its
// default stands (tblEventTypeLocation) and the par level of a stock item at
// a stand (tblEventTypeLocationStock). Read through EventTypeRef; the
// data-access batch calls go through TEventTypeStakkum.
//
// Loading a type's subjects reconciles its per-person list with the supplied
// stock (a row of 0 for each supplied item without one) unless the caller
// asked for the stands only (ActivateSubjects_LocationsOnly). The supplied
// items and the stored rows come in one query each, whatever their number.
//
// A per-person amount or a par level that would store as 0 (six decimals)
// is deleted at that save: a row of 0 is never kept.
//
// These kinds live beside the sale objects because their forecasts read
// the historical event groups kept there.
//
// Threads: as bobject.h; the stak store is thread-safe (stakkum.h).

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "framework/bo/stakkum.h"
#include "objects/events/event.h"
#include "objects/suites/historicaleventgroup.h"

namespace objects {
class TStockFamily;
}
namespace objects::venue {
class TmgrLocation;
}

namespace objects::suites {

inline const QString kEventTypeTable = QStringLiteral("tblEventType");
inline const QString kEventTypeStockTable = QStringLiteral("tblEventTypeStock");
inline const QString kEventTypeLocationTable = QStringLiteral("tblEventTypeLocation");
inline const QString kEventTypeLocationStockTable = QStringLiteral("tblEventTypeLocationStock");

class TEventType;

// ---- per-person amounts ----------------------------------------------------------

class TEventTypeStock;
class TEventTypeStockDB : public framework::bo::TKindDB<TEventTypeStock> {
public:
    explicit TEventTypeStockDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { WithComputed = true; }
    // An amount that is no number refuses the statement.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void GetSelectSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("order by ETS.ID")); }
};

class TEventTypeStock : public framework::bo::TKindObject<TEventTypeStock, TEventTypeStockDB> {
public:
    static const framework::bo::TKindDecl<TEventTypeStock>& Kind();
    TEventTypeStock() : TKindObject(nullptr) {}
    TEventType* EventType = nullptr; // the owner, not owned
    qint32 StockID = 0;
    QString StockDescription; // read with the row
    double PerPersonAmount = 0;
    QString DisplayString() const override { return StockDescription; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrEventTypeStock : public framework::bo::TKindManager<TEventTypeStock, TEventTypeStockDB> {
public:
    explicit TmgrEventTypeStock(TEventType* owner = nullptr) : TKindManager(nullptr), EventType(owner) {}
    TEventType* EventType;
    // Rows of 0 (at six decimals) are marked removed first, so none is kept.
    void Save() override;
    TEventTypeStock* ObjectByStock(qint32 stockID) const;

protected:
    void Added(TEventTypeStock& s) override { s.EventType = EventType; }
};

// ---- default stands ------------------------------------------------------------------

class TEventTypeLocation;
class TEventTypeLocationDB : public framework::bo::TKindDB<TEventTypeLocation> {
public:
    explicit TEventTypeLocationDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { WithComputed = true; }
    void GetSelectSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("order by ETL.ID")); }
};

class TEventTypeLocation : public framework::bo::TKindObject<TEventTypeLocation, TEventTypeLocationDB> {
public:
    static const framework::bo::TKindDecl<TEventTypeLocation>& Kind();
    TEventTypeLocation() : TKindObject(nullptr) {}
    TEventType* EventType = nullptr;
    qint32 LocationID = 0;
    QString LocationDescription; // read with the row
    QString DisplayString() const override { return LocationDescription; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrEventTypeLocation : public framework::bo::TKindManager<TEventTypeLocation, TEventTypeLocationDB> {
public:
    explicit TmgrEventTypeLocation(TEventType* owner = nullptr) : TKindManager(nullptr), EventType(owner) {}
    TEventType* EventType;
    TEventTypeLocation* ObjectByLocation(qint32 locationID) const;
    // The live rows' locations.
    QList<qint32> ExportLocationIDs() const;
    // Rows for exactly these locations (others removed, missing added,
    // removed ones taken back).
    void ImportLocationIDs(const QList<qint32>& ids);
    // The list is emptied and takes a copy of the location of every live
    // row, read from the database. False without a list.
    bool ExportLocations(venue::TmgrLocation* locations) const;
    // Rows for exactly the list's locations (by ID): others removed, missing
    // ones added with the location's description, removed ones taken back.
    // Answers false, also without a list (where nothing changes).
    bool ImportLocations(const venue::TmgrLocation* locations);

protected:
    void Added(TEventTypeLocation& l) override { l.EventType = EventType; }
};

// ---- par levels -------------------------------------------------------------------------

class TEventTypeLocationStock;
class TEventTypeLocationStockDB : public framework::bo::TKindDB<TEventTypeLocationStock> {
public:
    explicit TEventTypeLocationStockDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { WithComputed = true; }
    // An amount that is no number refuses the statement.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void GetSelectSQL(framework::bo::TSQLStrings& lines) override;
    // A row of a stock that is no longer supplied, or is deleted, stays out of lists.
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("order by ETLS.ID")); }
};

class TEventTypeLocationStock : public framework::bo::TKindObject<TEventTypeLocationStock, TEventTypeLocationStockDB> {
public:
    static const framework::bo::TKindDecl<TEventTypeLocationStock>& Kind();
    TEventTypeLocationStock() : TKindObject(nullptr) {}
    TEventType* EventType = nullptr;
    qint32 StockID = 0;
    qint32 LocationID = 0;
    double ParLevel = 0;
    bool Active = false;
    // Read with the row.
    QString StockDescription;
    bool StockSupplied = true, StockDeleted = false;
    // Not stored.
    std::array<QString, 3> HistoricalEventName;
    std::array<bool, 10> HistoricalEventValid{};
    std::array<double, 10> HistoricalEventQuantity{};
    double AverageHistoricalEventQuantity = 0;

    // The physical sold quantities of the type's averaging events at this
    // stand (a loaded event without a line counts 0) and their mean.
    void LoadHistoricalEventQuantities();
    void GenerateParLevelFromAverageHistoricalEventQuantity();
    QString DisplayString() const override { return StockDescription; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

protected:
    void AssignRest(const TEventTypeLocationStock& s) override;
    void ClearRest() override;
};

class TmgrEventTypeLocationStock : public framework::bo::TKindManager<TEventTypeLocationStock, TEventTypeLocationStockDB> {
public:
    TmgrEventTypeLocationStock() : TKindManager(nullptr) {}
    // The filter (0: any).
    TEventType* EventType = nullptr;
    qint32 LocationID = 0, StockID = 0;
    void Save() override;
    TEventTypeLocationStock* ObjectByStock(qint32 stockID) const;
    TEventTypeLocationStock* ObjectByLocation(qint32 locationID) const;
    // The family's supplied items get a row (a removed one comes back; a new
    // one at par 0, not active, at the filter's stand); the rows of its other
    // items are removed. Nothing without a family.
    void ImportStockFamilyStock(TStockFamily* family);
    void LoadAllHistoricalEventQuantities();
    void GenerateAllParLevelFromAverageHistoricalEventQuantity();
    // Every row takes the filter's event type as its owner.
    void ReconcileEventTypePointers();

protected:
    // A new row is the filter's event type's, at the filter's stand.
    void Added(TEventTypeLocationStock& s) override;
};

// ---- event types ------------------------------------------------------------------------

class TEventType;
class TEventTypeDB : public framework::bo::TKindDB<TEventType> {
public:
    using TKindDB::TKindDB;
    // An amount that is no number refuses the statement.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    // A group made already follows the new row.
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("order by ID")); }
};

class TEventType : public framework::bo::TKindObject<TEventType, TEventTypeDB> {
public:
    static const framework::bo::TKindDecl<TEventType>& Kind();
    TEventType();
    ~TEventType() override;
    QString Code, Description;
    qint32 HistoricalEventGroupID = 0;
    // Advance-day, event-day, restock, banquet, other.
    std::array<qint32, 5> OrderPriceLevelID{};
    double NonProfitStaffRate = 0;
    bool IsDefault = false, PrintChargeableOnly = false;
    double Budget = 0;
    bool LocationsOnly = false;
    // The supplied items that are not deleted (ID and description, by ID),
    // when the caller has read them already: a reconcile over every
    // department takes them instead of reading them again. Null: it reads
    // them. The list must outlive the reconcile that takes it.
    const std::vector<std::pair<qint32, QString>>* KnownSuppliedStock = nullptr;

    std::unique_ptr<TmgrEventTypeStock> Stocks;
    std::unique_ptr<TmgrEventTypeLocation> Locations;
    std::unique_ptr<THistoricalEventGroup> HistoricalEventGroup;

    // Makes the group when there is none and loads it for an ID above 0.
    THistoricalEventGroup& CreateHistoricalEventGroup();
    void FreeHistoricalEventGroup() { HistoricalEventGroup.reset(); }
    void ActivateSubjects_LocationsOnly();
    // A row of 0 for each supplied item without one; removed rows back.
    void ReconcileStockRecords();
    // The same over the supplied items of one department (0: all).
    void ReconcileStockRecordsByDepartment(qint32 departmentID);
    // The group's first three valid averaging events, or its loaded
    // percentage events, as events; false always (nothing for no list).
    bool ExportHistoricalEvents(TmgrEvent* events);

    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    void CreateSubjects() override;
    void LoadSubjects() override;
    void DestroySubjects() override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;

protected:
    void AssignRest(const TEventType& t) override;
    void ClearRest() override;
};

class TfltEventType : public framework::bo::TObjectFilter {
public:
    QString IDList;
    framework::bo::TBooleanFilter HEGTypeAverage = framework::bo::bfUnfiltered;
    void Clear() {
        IDList.clear();
        HEGTypeAverage = framework::bo::bfUnfiltered;
    }
};

class TmgrEventType : public framework::bo::TKindManager<TEventType, TEventTypeDB> {
public:
    TmgrEventType();
    TfltEventType Filter;
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    TEventType* ObjectByCode(const QString& code);
    TEventType* DefaultEventType();
    // The one type with the ID is the default; every type is saved.
    void SetDefaultByID(qint32 id);
    void SetStakList(const QString& list, bool byDatabaseID);
};

extern TmgrEventType* EventTypeRef;

bool EventTypeNameExists(qint32 id, const QString& name);
// The par level of the default event type for a location's stock item; 0
// without a default type or a row for the pair.
double DefaultEventTypeParLevel(qint32 locationID, qint32 stockID);

class TEventTypeStakkum : public framework::bo::TStakkum<TmgrEventType> {
public:
    TEventTypeStakkum() : framework::bo::TStakkum<TmgrEventType>(QStringLiteral("TEventTypeStakkum"), framework::bo::TStakLock::Creation) {}
};
// The store the data-access batch calls use.
TEventTypeStakkum& EventTypeStore();

void InstallEventTypeKinds();
void RemoveEventTypeKinds();

} // namespace objects::suites
