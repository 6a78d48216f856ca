#pragma once
// Recipe ingredients (tblStockRecipe) and barcode lists.
//
// An ingredient row names the recipe (ParentStockID), the ingredient item
// (StockID) and the ingredient's base units that one base unit of the
// recipe uses (Amount, six decimals). A recipe's Ingredients list
// (TStock::GetIngredients) is one of its subjects: loaded for recipes and
// coupons, saved after the recipe's row with every ingredient pointing at
// it. Removed ingredients are deleted, not marked.
//
// The ingredient items load after the rows are read (from the stock
// reference while it is loaded, else from the database): a statement run
// while the rows are still being read would cut them short on PostgreSQL.
//
// TBarcodes: the barcodes of one item as a list; as text each barcode is
// followed by ";" except the last, and empty entries are kept.
//
// Threads: as bobject.h.

#include <memory>
#include <QStringList>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/stock/stockunits.h"

namespace objects {

inline const QString kStockRecipeTable = QStringLiteral("tblStockRecipe");

class TStock;
class TStockIngredient;

class TStockIngredientDB : public framework::bo::TKindDB<TStockIngredient> {
public:
    using TKindDB::TKindDB;
    void ObjectsLoaded() override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TStockIngredient : public framework::bo::TKindObject<TStockIngredient, TStockIngredientDB> {
public:
    static const framework::bo::TKindDecl<TStockIngredient>& Kind();
    TStockIngredient();
    ~TStockIngredient() override;
    // The recipe (not owned; kept by a clear).
    TStock* ParentStock = nullptr;
    // The ingredient item and its amount in base units.
    TStockQuantity Quantity;
    qint32 ParentStockID = 0;
    bool DoPrint = false;
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    // The ingredient item joins every family the recipe belongs to and its
    // memberships are saved, in one transaction. Nothing without a recipe;
    // any failure raises "Error adding ingredient to parent families.".
    void Save_ParentFamilies();

protected:
    void AssignRest(const TStockIngredient& s) override { Quantity.Assign(s.Quantity); }
    void ClearRest() override;
};

class TfltStockIngredient : public framework::bo::TObjectFilter {
public:
    const TStock* ParentStock = nullptr;
    const TStock* NotParentStock = nullptr;
    const TStock* Stock = nullptr;
    void Clear() { ParentStock = NotParentStock = Stock = nullptr; }
    bool MatchParentStock(const framework::bo::TBASEObject* object) const;
    bool MatchNotParentStock(const framework::bo::TBASEObject* object) const;
    bool MatchStock(const framework::bo::TBASEObject* object) const;
};

class TmgrStockIngredient : public framework::bo::TKindManager<TStockIngredient, TStockIngredientDB> {
public:
    TmgrStockIngredient();
    TfltStockIngredient Filter;
    // Over the ingredients not removed, in list order: the item's base-unit
    // cost times the amount; Rounded rounds each term to two places first.
    double CalculatedCost();
    double CalculatedCostRounded();
    QString CalculatedCostAsString();

protected:
    // Its recipe the filter's ParentStock.
    void Added(TStockIngredient& i) override { i.ParentStock = const_cast<TStock*>(Filter.ParentStock); }
};

class TBarcodes : public QStringList {
public:
    QString GetAsString() const { return join(QLatin1Char(';')); }
    void SetAsString(const QString& text);
};

} // namespace objects
