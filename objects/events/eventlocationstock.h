#pragma once
// Stand sheets: one line per stock item of a stand (tblEventLocationStock),
// its figures in base units, its calculation and its adjustments by type
// (tblEventLocationStockAdjustment).
//
// The table takes its IDs itself (identity, read back after the insert); an
// insert first looks for the line of the same stock, event and location and
// takes that row instead, and a unique index on (EventID, LocationID,
// StockID) keeps two writers from making two lines.
//
// EndQty is written on every save as the adjusted dynamic end quantity
// (what should be left at the stand).
//
// Threads: as bobject.h.

#include <memory>

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"
#include "framework/bo/filters.h"

namespace objects {

inline const QString kEventLocationStockTable = QStringLiteral("tblEventLocationStock");
inline const QString kEventLocationStockAdjustmentTable = QStringLiteral("tblEventLocationStockAdjustment");
// The tip item's PLU.
constexpr qint32 kTipPLU = 19503;

class TEventLocation;
class TmgrEventLocationStockAdjustment;

class TEventLocationStock;
class TEventLocationStockDB : public framework::bo::TKindDB<TEventLocationStock> {
public:
    using TKindDB::TKindDB;
    framework::bo::TIDGenerationType DBDIDGenType() override { return framework::bo::TIDGenerationType::itAutoNumberIdentity; }
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    // A list joins the stock item's code, description and PLU.
    void GetSelectSQL(framework::bo::TSQLStrings& lines) override;
    void GetValidateSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("order by ELS.ID")); }
};

class TEventLocationStock : public framework::bo::TKindObject<TEventLocationStock, TEventLocationStockDB> {
public:
    static const framework::bo::TKindDecl<TEventLocationStock>& Kind();
    TEventLocationStock();
    ~TEventLocationStock() override;

    TEventLocation* EventLocation = nullptr;
    qint32 EventID = 0, LocationID = 0, StockID = 0;
    double StartQty = 0, PhysicalStartQty = 0;
    bool PhysicalStartQtyPosted = false;
    double PreTransferInQty = 0, PreTransferOutQty = 0, EventTransferInQty = 0, EventTransferOutQty = 0;
    double AdjustMealsQty = 0, AdjustSpoilageQty = 0, AdjustInvInQty = 0, AdjustInvOutQty = 0;
    double EndQty = 0, PhysicalEndQty = 0;
    bool PhysicalEndQtyPosted = false;
    double DiscountValue = 0, UnitPrice = 0, RecipeUnitQty = 0;
    double TillSoldQty = 0, TillSoldValue = 0, TillSoldValueTaxExc = 0, CloseOutQty = 0;
    // Of the stock item, read with the line.
    QString StockCode, StockDescription;
    qint32 StockPLU = 0;
    std::unique_ptr<TmgrEventLocationStockAdjustment> Adjustments;

    QString DisplayString() const override { return StockDescription; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void CreateSubjects() override;
    void LoadSubjects() override;
    void DestroySubjects() override;
    void SaveSubjects() override;
    void Save() override;

    // ---- the calculation (recomputed on every call) --------------------
    // The stand's calculation type decides the opening count; ManagerExt
    // leaves pre-event transfers out of the end figures.
    double OpeningCount() const;
    bool PreEventTransfersLeftOut() const;
    double GetTotalAvailable() const;
    double GetEndQtyDynamicAdjusted() const;
    double GetPhysicalSoldQty() const;
    double GetPhysicalSoldValue() const;
    double GetTillSoldValueTotal() const { return TillSoldValue + TillSoldValueTaxExc; }
    double GetPhysTillDiffSoldQty() const { return GetPhysicalSoldQty() - TillSoldQty; }
    double GetPhysTillDiffSoldValue() const { return GetPhysicalSoldValue() - GetTillSoldValueTotal(); }
    bool ValidateEndQuantity() const { return PhysicalEndQty >= 0; }

protected:
    void AssignRest(const TEventLocationStock& s) override;
    void ClearRest() override;
};

class TfltEventLocationStock : public framework::bo::TObjectFilter {
public:
    TEventLocation* EventLocation = nullptr;
    qint32 EventID = 0, LocationID = 0, StockID = 0, FamilyID = 0;
    framework::bo::TBooleanFilter HasActivity = framework::bo::bfUnfiltered;
    bool ActivityOrFamily = false;
    framework::bo::TBooleanFilter AvailableQty = framework::bo::bfUnfiltered;
    void Clear() {
        EventLocation = nullptr;
        EventID = LocationID = StockID = FamilyID = 0;
        HasActivity = AvailableQty = framework::bo::bfUnfiltered;
        ActivityOrFamily = false;
    }
};

class TmgrEventLocationStock : public framework::bo::TKindManager<TEventLocationStock, TEventLocationStockDB> {
public:
    TmgrEventLocationStock();
    TfltEventLocationStock Filter;
    TEventLocationStock* ObjectByStockID(qint32 stockID) const;
    double CalculatedPhysicalSalesValue() const;
    double CalculatedTillSalesValue() const;
    double CalculatedTipSalesValue() const;
    // Removed lines never block.
    bool ValidateAllEndQuantity() const;
    bool ValidateCashCount() const;

protected:
    // A new line is of the filter's stand, event and location.
    void Added(TEventLocationStock& l) override;
};

class TEventLocationStockAdjustment;

class TEventLocationStockAdjustmentDB : public framework::bo::TKindDB<TEventLocationStockAdjustment> {
public:
    using TKindDB::TKindDB;
    // Refuses values the engines cannot store.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TEventLocationStockAdjustment
    : public framework::bo::TKindObject<TEventLocationStockAdjustment, TEventLocationStockAdjustmentDB> {
public:
    static const framework::bo::TKindDecl<TEventLocationStockAdjustment>& Kind();
    TEventLocationStockAdjustment();
    // The line adjusted (not owned; kept by a clear).
    TEventLocationStock* EventLocationStock = nullptr;
    qint32 AdjustmentTypeID = 0;
    double Quantity = 1;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return false; }

protected:
    // A cleared adjustment is of one.
    void ClearRest() override { Quantity = 1; }
};

class TmgrEventLocationStockAdjustment
    : public framework::bo::TKindManager<TEventLocationStockAdjustment, TEventLocationStockAdjustmentDB> {
public:
    explicit TmgrEventLocationStockAdjustment(TEventLocationStock* line = nullptr);
    TEventLocationStock* Line;
    TEventLocationStockAdjustment* ObjectByAdjustmentType(qint32 typeID);

protected:
    void Added(TEventLocationStockAdjustment& a) override { a.EventLocationStock = Line; }
};

void InstallEventLocationStockKinds();

} // namespace objects
