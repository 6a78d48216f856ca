#pragma once
// Stock family membership seen from the stock side: the families one stock
// item belongs to. TStockStockFamily (one membership) with its companions,
// its filter and the list TmgrStockStockFamily, which a stock item makes
// on demand (TStock::CreateFamilies) and the family filters of stock,
// stocktake, transfer and order lists ask.
//
// The list reads the resolved members (tblStockFamilyItem). Saving a
// membership never writes that table: it keeps the item's direct link in
// tblStockFamilyStock in line (a new membership without a link inserts
// one, a removed one deletes it), and writes nothing for an item that is a
// member only through a group, category or family link. The members
// themselves change when the back office next resolves the family's links.
//
// A recipe passes its families down to its ingredients (the memberships it
// adds are marked ByRecipe). A direct link such a membership inserts is
// noted in tblStockFamilyRecipeStock as the recipe's: when the item stops
// being an ingredient of every recipe that holds the family, the link goes
// again (TakeBackRecipeFamilyLinks). A link the item had before, or that an
// editor gives it afterwards, is the item's own and stays.
//
// Threads: as bobject.h; the list locks itself.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/stock/stockfamily.h"

namespace framework::db { class TQtDatabaseDirector; }

namespace objects {

inline const QString kStockFamilyItemTable = QStringLiteral("tblStockFamilyItem");
// (StockFamilyID, StockID): direct links that a recipe gave an ingredient.
inline const QString kStockFamilyRecipeStockTable = QStringLiteral("tblStockFamilyRecipeStock");

class TStockStockFamily;

// The rows are written by the membership's own save (TStockStockFamily::Save).
class TStockStockFamilyDB : public framework::bo::TKindDB<TStockStockFamily> {
public:
    using TKindDB::TKindDB;
    void GetSelectSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("order by ID")); }
};

class TStockStockFamily : public framework::bo::TKindObject<TStockStockFamily, TStockStockFamilyDB> {
public:
    static const framework::bo::TKindDecl<TStockStockFamily>& Kind();
    TStockStockFamily();
    // The stock record whose membership this is, a TStock or a TStockMini
    // (not owned).
    framework::bo::TBASEObject* Stock = nullptr;
    TStockFamily Family;
    // Added or restored because a recipe holding the family uses the item.
    bool ByRecipe = false;
    // A statement that fails leaves the companion in psSaveErr.
    void Save() override;
    QString DisplayString() const override { return Family.Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

protected:
    void AssignRest(const TStockStockFamily& s) override { ByRecipe = s.ByRecipe; }
    void ClearRest() override { ByRecipe = false; }
};

class TfltStockStockFamily : public framework::bo::TObjectFilter {
public:
    // Either or both narrow the list (not owned).
    const framework::bo::TBASEObject* Family = nullptr;
    framework::bo::TBASEObject* Stock = nullptr;
    void Clear() { Family = Stock = nullptr; }
};

class TmgrStockStockFamily : public framework::bo::TKindManager<TStockStockFamily, TStockStockFamilyDB> {
public:
    TmgrStockStockFamily();
    TfltStockStockFamily Filter;
    // Each loads the list first; null when none matches.
    TStockStockFamily* ObjectByFamily(const framework::bo::TBASEObject* family);
    TStockStockFamily* ObjectByFamilyID(qint32 familyID);
    TStockStockFamily* ObjectByDepartment(const framework::bo::TBASEObject* department);
    TStockStockFamily* ObjectByCode(const QString&) {
        Load();
        return nullptr;
    }
    // Adds a membership of the family for the filter's stock, or restores a
    // removed one, marked ByRecipe; false when an active one was there.
    bool JoinByRecipe(const TStockFamily& family);
    // True when no membership's last save failed.
    bool Saved();

protected:
    // A new membership of the filter's stock.
    void Added(TStockStockFamily& m) override { m.Stock = Filter.Stock; }
};

// The links that recipes gave these items and that no recipe holding the
// family still justifies go, with their notes; call after the recipe rows
// are written, on the connection whose transaction holds them. For each
// family concerned the items the family holds of its own (direct links it
// did not get from a recipe, items of its categories and groups) are
// followed down the recipe rows; a recipe-given link that is not reached
// goes. False when a statement failed.
bool TakeBackRecipeFamilyLinks(framework::db::TQtDatabaseDirector& director, const QList<qint32>& stockIDs);
// The same for one family (after a link of it went).
bool TakeBackRecipeFamilyLinksOf(framework::db::TQtDatabaseDirector& director, qint32 familyID);

} // namespace objects
