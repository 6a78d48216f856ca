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

class TStockFamilyItem : public framework::bo::TBASEObject {
public:
    TStockFamilyItem();
    // The owning family (not owned); null: "0" is written.
    const TStockFamily* Family = nullptr;
    // The member's stock, read through the stub cache.
    TStock Stub;
    // The stub, read first when its ID is set and it is not read yet.
    TStock& GetStub();
    void MarkStubRead() { stubRead_ = Stub.ID; }
    void Save() override {}
    QString DisplayString() const override { return Stub.Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    // Copies the stub (and takes the family when this member has none).
    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;

private:
    qint32 stubRead_ = 0;
};

class TStockFamilyItemDB : public framework::bo::TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kStockFamilyItemTable; }
    void SetFieldStrings(framework::bo::TSQLStrings& lines) override;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void NextObject(framework::bo::TBASEQuery& query) override;
    void ObjectsLoaded() override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override;
};

class TfltStockFamilyItem : public framework::bo::TObjectFilter {
public:
    // The family whose members are listed; null: every row.
    const TStockFamily* Family = nullptr;
};

class TmgrStockFamilyItem : public framework::bo::TBASEObjectManagerOf<TStockFamilyItem> {
public:
    TmgrStockFamilyItem();
    TfltStockFamilyItem Filter;
    TStockFamilyItem* Add();
    framework::bo::TBASEObject* AddObject() override { return Add(); }
    // Load the list, then the first member whose stub has the object's ID.
    TStockFamilyItem* ObjectByStock(const framework::bo::TBASEObject* stock);
    TStockFamilyItem* ObjectByStockBase(const framework::bo::TBASEObject* object) { return ObjectByStock(object); }
    // The same without loading.
    TStockFamilyItem* ObjectByStockStub(const framework::bo::TBASEObject* stub) const;
    // Loads the list; members have no code.
    TStockFamilyItem* ObjectByCode(const QString& code);
};

} // namespace objects
