#pragma once
// Stock suppliers (tblStockSupplier): the terms on which one supplier
// delivers one stock item — the supplier's code, the supply unit and its
// base and transfer quantities, the supply-unit cost, the usual order
// quantity (in base units) and how the supplier's prices treat sales tax.
// A stock item's list of them is a TmgrStockSupplier with its Stock set.
//
// The table keeps the cost and the three quantities with two decimals; a
// save rounds the object's own fields to what it stores, so every figure
// computed afterwards (base-unit cost, parcels) comes from the stored
// values. Each save records the cost in the cost history
// (sp_tblStockCostHistory_Update, after the row is written, with its ID).
//
// Threads: the caller's thread and its "GLOBAL" connection.

#include <memory>
#include <QString>

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"
#include "objects/stock/supplier.h"

namespace objects {

class TStock;
class TStockSupplier;

inline const QString kStockSupplierTable = QStringLiteral("tblStockSupplier");

enum TSupplyUnitType : quint8 { sfStock = 0, sfBaseMultiple = 1, sfTransferMultiple = 2 };
enum TSupplierTaxType : quint8 { ttExempt = 0, ttInclusive = 1, ttExclusive = 2 };

QString ReturnSupplyUnitTypeAsChar(TSupplyUnitType type);
TSupplyUnitType ReturnCharAsSupplyUnitType(const QString& text);
QString ReturnSupplierTaxTypeAsChar(TSupplierTaxType type);
TSupplierTaxType ReturnCharAsSupplierTaxType(const QString& text);

class TStockSupplierDB : public framework::bo::TKindDB<TStockSupplier> {
public:
    using TKindDB::TKindDB;
    // The object first keeps what the row will keep (its figures rounded,
    // its item's ID, its supplier loaded).
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void NextObject(framework::bo::TBASEQuery& query) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("  order by ID ")); }
};

class TStockSupplier : public framework::bo::TKindObject<TStockSupplier, TStockSupplierDB> {
public:
    static const framework::bo::TKindDecl<TStockSupplier>& Kind();
    TStockSupplier();
    ~TStockSupplier() override;
    // Not owned: set by the owning list (or the item). A clear keeps both.
    TStock* Stock = nullptr;
    qint32 StockID = 0;
    TSupplier Supplier;
    QString SupplierCode;
    qint32 SupplyUnitID = 0;
    double SupplyUnitBaseQty = 0, SupplyUnitTransferQty = 0;
    TSupplyUnitType SupplyUnitType = sfStock;
    double SupplyUnitCost = 0;
    double OrderUnitQty = 0;
    TSupplierTaxType TaxType = ttExempt;
    QString StockDescription;

    void Save() override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

    void InitializeStock();
    void ResetSupplyUnit();
    double GetBaseUnitCost() const;
    void SetBaseUnitCost(double cost) { SupplyUnitCost = cost * SupplyUnitBaseQty; }
    double GetOrderUnitTotal() const { return GetBaseUnitCost() * OrderUnitQty; }
    double GetOrderUnitQtyAsSupplyUnit() const;
    void SetOrderUnitQtyAsSupplyUnit(double q) { OrderUnitQty = q * SupplyUnitBaseQty; }
    QString GetSupplyUnitTypeAsString() const { return ReturnSupplyUnitTypeAsChar(SupplyUnitType); }
    void SetSupplyUnitTypeAsString(const QString& t) { SupplyUnitType = ReturnCharAsSupplyUnitType(t); }
    QString GetTaxTypeAsChar() const { return ReturnSupplierTaxTypeAsChar(TaxType); }
    void SetTaxTypeAsChar(const QString& t) { TaxType = ReturnCharAsSupplierTaxType(t); }
    // Loads the supplier (from SupplierRef) on first use.
    TSupplier& GetSupplier();
    void SetSupplier(const TSupplier& supplier) { Supplier.Assign(&supplier); }
    qint32 SupplierID() const { return Supplier.ID; }

    QString BaseQtySuffix() const;
    QString TransferQtySuffix() const;
    QString SupplyUnitDisplayStringSingular() const;
    QString SupplyUnitDisplayStringPlural() const;

protected:
    void AssignRest(const TStockSupplier& s) override;
    // The quantities clear to one, the tax type to inclusive.
    void ClearRest() override;

private:
    bool supplierLoaded_ = false;
};

class TmgrStockSupplier : public framework::bo::TBASEObjectManager {
public:
    TmgrStockSupplier();
    // The item whose terms are listed; not owned.
    TStock* Stock = nullptr;
    TStockSupplier* Add();
    framework::bo::TBASEObject* AddObject() override { return Add(); }
    TStockSupplier* GetItem(int i) const { return static_cast<TStockSupplier*>(ObjectByIndex(i)); }
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override { Add()->Assign(object); }
    // By the supplier's ID, or by its code when the given one has ID 0.
    TStockSupplier* ObjectBySupplier(const TSupplier& supplier) const;
    TStockSupplier* ObjectBySupplierID(qint32 supplierID) const;
    void CompleteSupplierSet();
    void ResetAllSupplyUnit();
    // A new line of this list as a row is read into it.
    framework::bo::TBASEObject* adoptLoaded();
};

// The terms of one supplier for one item, loaded (null when there are none).
std::unique_ptr<TStockSupplier> LoadStockSupplier(qint32 stockID, qint32 supplierID);

void InstallStockSupplierKind();

} // namespace objects
