#pragma once
// The stock categories a vendor type may carry (tblVendorTypeCategory),
// each active or not, with the commission group its sales pay through.
// The list belongs to its vendor type (vending.h) and is saved with it;
// removing an entry deletes its row.
//
// Threads: as bobject.h.

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"
#include "objects/stock/stockcategory.h"
#include "objects/venue/commission.h"

namespace objects::suites {

inline const QString kVendorTypeCategoryTable = QStringLiteral("tblVendorTypeCategory");

class TVendorType;

class TVendorTypeCategory;

class TVendorTypeCategoryDB : public framework::bo::TKindDB<TVendorTypeCategory> {
public:
    using TKindDB::TKindDB;
    // The categories and commission groups, once the rows are read.
    void ObjectsLoaded() override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TVendorTypeCategory : public framework::bo::TKindObject<TVendorTypeCategory, TVendorTypeCategoryDB> {
public:
    static const framework::bo::TKindDecl<TVendorTypeCategory>& Kind();
    TVendorTypeCategory();
    TVendorType* VendorType = nullptr; // the owner, not owned
    objects::TStockCategory Category;
    bool CategoryActive = false;
    venue::TCommissionGroup CommissionGroup;
    QString DisplayString() const override { return Category.Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrVendorTypeCategory : public framework::bo::TKindManager<TVendorTypeCategory, TVendorTypeCategoryDB> {
public:
    explicit TmgrVendorTypeCategory(TVendorType* owner = nullptr);
    TVendorType* VendorType;
    // Without loading.
    TVendorTypeCategory* ObjectByCategory(const framework::bo::TBASEObject* category) const;
    // Removed entries included; "," between.
    QString GetCategoryIDList() const;
    QString GetCategoryActiveIDList() const;
    // A new entry for the category of that logical number, unless an entry
    // (removed or not) has it already or no category has the number.
    void AddCategoryByLogicalID(qint32 logicalID);
    // New entries (inactive) for categories missing, removed ones back.
    void ImportCategories(const objects::TmgrStockCategory* categories);
    // The same, then entries of categories not in the list are removed.
    void ImportCategoriesExclusive(const objects::TmgrStockCategory* categories);
    // Active first, then by description, any letter case.
    void SortByCategoryActiveAndDescription();

protected:
    // A new entry reads through the list's director.
    void Added(TVendorTypeCategory& entry) override { entry.DB->DirectorCode = DB->DirectorCode; }
};

void InstallVendorTypeCategoryKind();

} // namespace objects::suites
