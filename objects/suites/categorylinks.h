#pragma once
// The stock-category link lists of the suite kinds: the categories a suite
// discount excludes (tblSuiteDiscountCategoryEx), a suite family's printer
// categories (tblSuiteFamilyCategory) and a pantry's categories
// (tblSuitePantryCategory). One link names its owner record by ID and one
// stock category; the list of an owner loads that owner's links. Categories
// are copied out of StockCategoryRef (venue/stockcategory.h).
//
// SetLogicalIDList compares and adds by number: "03" keeps the link of
// category 3, entries that are no positive number are left out.
//
// Threads: as bobject.h.

#include "framework/bo/bmanager.h"
#include "objects/suites/suitecommon.h"
#include "objects/venue/stockcategory.h"

namespace objects::suites {

struct TCategoryLinkTable {
    QString table;
    QString ownerColumn;
    bool printerType = false; // a PrinterTypeID column after CategoryID
};

class TCategoryLink : public framework::bo::TBASEObject {
public:
    explicit TCategoryLink(const TCategoryLinkTable& table);
    const TCategoryLinkTable& Table;
    framework::bo::TBASEObject* Owner = nullptr; // the owning record (not owned)
    venue::TStockCategory Category;
    qint32 PrinterTypeID = 0;
    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Category.Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TCategoryLinkDB : public framework::bo::TFieldListObjectDB {
public:
    TCategoryLinkDB(framework::bo::TABSTRACTObject* owner, const TCategoryLinkTable& table) : TFieldListObjectDB(owner), table_(table) {}
    QString TableName() const override { return table_.table; }
    void SetFieldStrings(framework::bo::TSQLStrings& lines) override;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void NextObject(framework::bo::TBASEQuery& query) override;
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override { lines.Clear(); }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;

private:
    const TCategoryLinkTable& table_;
};

class TCategoryLinkList : public framework::bo::TBASEObjectManager {
public:
    explicit TCategoryLinkList(const TCategoryLinkTable& table);
    const TCategoryLinkTable& Table;
    framework::bo::TBASEObject* Owner = nullptr; // the owning record; none: every row
    TCategoryLink* Add();
    framework::bo::TBASEObject* AddObject() override { return Add(); }
    TCategoryLink* GetItem(int i) const { return static_cast<TCategoryLink*>(ObjectByIndex(i)); }
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    // No load; the first link whose category has the category's ID.
    TCategoryLink* ObjectByCategory(const venue::TStockCategory& category) const;
    QString GetLogicalIDList() const;
    void SetLogicalIDList(const QString& text);
    void AddCategoryStubByLogicalID(qint32 logicalID);
    // Every link's owner becomes the list's owner, then the list is saved.
    void SaveForOwner();
};

const TCategoryLinkTable& SuiteDiscountCategoryTable();
const TCategoryLinkTable& SuiteFamilyCategoryTable();
const TCategoryLinkTable& SuitePantryCategoryTable();

class TSuiteDiscountCategoryEx : public TCategoryLink {
public:
    TSuiteDiscountCategoryEx() : TCategoryLink(SuiteDiscountCategoryTable()) {}
};
class TmgrSuiteDiscountCategoryEx : public TCategoryLinkList {
public:
    TmgrSuiteDiscountCategoryEx() : TCategoryLinkList(SuiteDiscountCategoryTable()) {}
};
class TSuiteFamilyCategory : public TCategoryLink {
public:
    TSuiteFamilyCategory() : TCategoryLink(SuiteFamilyCategoryTable()) {}
};
class TmgrSuiteFamilyCategory : public TCategoryLinkList {
public:
    TmgrSuiteFamilyCategory() : TCategoryLinkList(SuiteFamilyCategoryTable()) {}
};
class TSuitePantryCategory : public TCategoryLink {
public:
    TSuitePantryCategory() : TCategoryLink(SuitePantryCategoryTable()) {}
};
class TmgrSuitePantryCategory : public TCategoryLinkList {
public:
    TmgrSuitePantryCategory() : TCategoryLinkList(SuitePantryCategoryTable()) {}
};

void InstallCategoryLinkTables();

} // namespace objects::suites
