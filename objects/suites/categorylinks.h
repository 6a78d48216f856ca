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
#include "framework/bo/kind.h"
#include "objects/suites/suitecommon.h"
#include "objects/venue/stockcategory.h"

namespace objects::suites {

// What the link kinds share: the owning record and one stock category.
// PrinterTypeID is stored by the family categories only; every link copies
// it, and a clear sets it to 1.
class TCategoryLink : public framework::bo::TBASEObject {
public:
    framework::bo::TBASEObject* Owner = nullptr; // the owning record (not owned)
    venue::TStockCategory Category;
    qint32 PrinterTypeID = 0;
    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Category.Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

template <class T>
class TCategoryLinkList;

// A link kind's companion: the list's owner's links (every row without one).
template <class T>
class TCategoryLinkDB : public framework::bo::TKindDB<T> {
public:
    using framework::bo::TKindDB<T>::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override {
        lines.Clear();
        if (auto* m = dynamic_cast<TCategoryLinkList<T>*>(this->OwnerManager()); m && m->Owner)
            lines.Add(QStringLiteral("  ( ") + QLatin1String(T::Kind().ColumnList()[0].name) + QStringLiteral(" = ? )"),
                      {framework::db::SqlInt(m->Owner->ID)});
    }
};

template <class T>
using TCategoryLinkOf = framework::bo::TKindObject<T, TCategoryLinkDB<T>, TCategoryLink>;

// An owner's links; a new link is the list's owner's.
template <class T>
class TCategoryLinkList : public framework::bo::TKindManager<T, TCategoryLinkDB<T>> {
public:
    TCategoryLinkList() : framework::bo::TKindManager<T, TCategoryLinkDB<T>>(nullptr) {}
    framework::bo::TBASEObject* Owner = nullptr; // the owning record; none: every row
    T* GetItem(int i) const { return static_cast<T*>(this->ObjectByIndex(i)); }
    // No load; the first link whose category has the category's ID.
    T* ObjectByCategory(const venue::TStockCategory& category) const {
        return this->FirstWhere([&](const T& l) { return l.Category.ID == category.ID; });
    }
    QString GetLogicalIDList() const;
    void SetLogicalIDList(const QString& text);
    void AddCategoryStubByLogicalID(qint32 logicalID);
    // Every link's owner becomes the list's owner, then the list is saved.
    void SaveForOwner();

protected:
    void Added(T& l) override { l.Owner = Owner; }
};

class TSuiteDiscountCategoryEx : public TCategoryLinkOf<TSuiteDiscountCategoryEx> {
public:
    static const framework::bo::TKindDecl<TSuiteDiscountCategoryEx>& Kind();
    TSuiteDiscountCategoryEx() : TKindObject(nullptr) {}
};
class TmgrSuiteDiscountCategoryEx : public TCategoryLinkList<TSuiteDiscountCategoryEx> {};

class TSuiteFamilyCategory : public TCategoryLinkOf<TSuiteFamilyCategory> {
public:
    static const framework::bo::TKindDecl<TSuiteFamilyCategory>& Kind();
    TSuiteFamilyCategory() : TKindObject(nullptr) {}
};
class TmgrSuiteFamilyCategory : public TCategoryLinkList<TSuiteFamilyCategory> {};

class TSuitePantryCategory : public TCategoryLinkOf<TSuitePantryCategory> {
public:
    static const framework::bo::TKindDecl<TSuitePantryCategory>& Kind();
    TSuitePantryCategory() : TKindObject(nullptr) {}
};
class TmgrSuitePantryCategory : public TCategoryLinkList<TSuitePantryCategory> {};

void InstallCategoryLinkTables();

} // namespace objects::suites
