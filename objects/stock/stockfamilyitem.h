#pragma once
// A stock family's resolved members (tblStockFamilyItem): one row per stock
// item the back office found in the family through its group, category,
// family and single-item links. This unit reads the list and never writes
// it: a member's Save does nothing, and a removed member is never deleted
// from here.
//
// A member's stock is a stub read through the shared stock-stub cache: a
// list's rows get their stubs once every row is read; a member read alone
// gets it on first use (GetStub).

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockstockfamily.h"

namespace objects {

class TStockFamily;

class TStockFamilyItem;

class TStockFamilyItemDB : public framework::bo::TKindDB<TStockFamilyItem> {
public:
    using TKindDB::TKindDB;
    // A list's members read their stubs once every row is read.
    void ObjectsLoaded() override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TStockFamilyItem : public framework::bo::TKindObject<TStockFamilyItem, TStockFamilyItemDB> {
public:
    static const framework::bo::TKindDecl<TStockFamilyItem>& Kind();
    TStockFamilyItem();
    // The owning family (not owned); null: "0" is written. An assigned
    // member takes the source's family only when it has none.
    const TStockFamily* Family = nullptr;
    // The member's stock, read through the stub cache.
    TStock Stub;
    // The stub, read first when its ID is set and it is not read yet.
    TStock& GetStub();
    void MarkStubRead() { stubRead_ = Stub.ID; }
    void Save() override {}
    QString DisplayString() const override { return Stub.Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

protected:
    void AssignRest(const TStockFamilyItem& source) override { stubRead_ = source.stubRead_; }
    void ClearRest() override { stubRead_ = 0; }

private:
    qint32 stubRead_ = 0;
};

class TfltStockFamilyItem : public framework::bo::TObjectFilter {
public:
    // The family whose members are listed; null: every row.
    const TStockFamily* Family = nullptr;
};

class TmgrStockFamilyItem : public framework::bo::TKindManager<TStockFamilyItem, TStockFamilyItemDB> {
public:
    TmgrStockFamilyItem() : TKindManager(nullptr) {}
    TfltStockFamilyItem Filter;
    // Load the list, then the first member whose stub has the object's ID.
    TStockFamilyItem* ObjectByStock(const framework::bo::TBASEObject* stock);
    TStockFamilyItem* ObjectByStockBase(const framework::bo::TBASEObject* object) { return ObjectByStock(object); }
    // The same without loading.
    TStockFamilyItem* ObjectByStockStub(const framework::bo::TBASEObject* stub) const;
    // Loads the list; members have no code.
    TStockFamilyItem* ObjectByCode(const QString& code);

protected:
    // Each member added belongs to the family listed.
    void Added(TStockFamilyItem& item) override { item.Family = Filter.Family; }
};

} // namespace objects
