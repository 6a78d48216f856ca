#pragma once
// The stock categories a vendor type may carry (tblVendorTypeCategory),
// each active or not, with the commission group its sales pay through.
// The list belongs to its vendor type (vending.h) and is saved with it;
// removing an entry deletes its row.
//
// Threads: as bobject.h.

#include "framework/bo/bmanager.h"
#include "objects/stock/stockcategory.h"
#include "objects/venue/commission.h"

namespace objects::suites {

using namespace framework::bo;

inline const QString kVendorTypeCategoryTable = QStringLiteral("tblVendorTypeCategory");

class TVendorType;

class TVendorTypeCategory : public TBASEObject {
public:
    TVendorTypeCategory();
    TVendorType* VendorType = nullptr; // the owner, not owned
    objects::TStockCategory Category;
    bool CategoryActive = false;
    venue::TCommissionGroup CommissionGroup;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Category.Description; }
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return true; }
};

class TVendorTypeCategoryDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kVendorTypeCategoryTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void ObjectsLoaded() override;
    void GetWhereFilterSQL(TSQLStrings& lines) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
};

class TmgrVendorTypeCategory : public TBASEObjectManagerOf<TVendorTypeCategory> {
public:
    explicit TmgrVendorTypeCategory(TVendorType* owner = nullptr);
    TVendorType* VendorType;
    TVendorTypeCategory* Add();
    TBASEObject* AddObject() override { return Add(); }
    void LoadFromReferenceObject(const TBASEObject* object) override;
    // Without loading.
    TVendorTypeCategory* ObjectByCategory(const TBASEObject* category) const;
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
};

void InstallVendorTypeCategoryKind();

} // namespace objects::suites
