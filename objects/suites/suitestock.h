#pragma once
// Suite stock (tblSuiteStock): per suite and stock item the quantity held,
// its par level and whether the row is in use; suite stock links
// (tblSuiteStockLink): a stock item and the quantity family that comes with
// it; suite stock family items (tblSuiteStockFamilyItemEx); and suite types
// (tblSuiteType). Links and types are read through their references. The
// records a row names (suite, stock items, quantity family) are held by ID
// and load on first use. Name checks ignore letter case.
//
// Threads: as bobject.h.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockfamily.h"
#include "objects/suites/suitecommon.h"
#include "objects/venue/suite.h"

namespace objects::suites {

inline const QString kSuiteStockTable = QStringLiteral("tblSuiteStock");
inline const QString kSuiteStockLinkTable = QStringLiteral("tblSuiteStockLink");
inline const QString kSuiteStockFamilyItemExTable = QStringLiteral("tblSuiteStockFamilyItemEx");
inline const QString kSuiteTypeTable = QStringLiteral("tblSuiteType");

// A stock item held by ID, loaded on first use.
class TStockRef {
public:
    TStock Stock;
    TStock& Get();
    void Assign(const TStockRef& other);
    void Clear();

private:
    qint32 loaded_ = 0;
};

class TSuiteStock : public framework::bo::TBASEObject {
public:
    TSuiteStock();
    venue::TSuite Suite;
    TStockRef Stock;
    double Quantity = 0;
    double MinimumLevel = 0;
    bool Active = false; // a row made by Add stays inactive until set
    venue::TSuite& GetSuite();
    double CalculatedRestockQuantity() const { return MinimumLevel - Quantity > 0 ? MinimumLevel - Quantity : 0; }
    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

private:
    qint32 suiteLoaded_ = 0;
};

class TSuiteStockDB : public framework::bo::TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kSuiteStockTable; }
    void SetFieldStrings(framework::bo::TSQLStrings& lines) override;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void NextObject(framework::bo::TBASEQuery& query) override;
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override { SoftDeleteLines(*this, lines); }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TfltSuiteStock : public framework::bo::TObjectFilter {
public:
    const venue::TSuite* Suite = nullptr;
    const framework::bo::TBASEObject* Stock = nullptr;
    const TStockFamily* Family = nullptr;
    void Clear() {
        Suite = nullptr;
        Stock = nullptr;
        Family = nullptr;
    }
};

class TmgrSuiteStock : public framework::bo::TBASEObjectManagerOf<TSuiteStock> {
public:
    TmgrSuiteStock();
    TfltSuiteStock Filter;
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    // Load the list, then the first row of the item.
    TSuiteStock* ObjectByStock(const framework::bo::TBASEObject* stock);
    TSuiteStock* ObjectByStockStub(const framework::bo::TBASEObject* stub) { return ObjectByStock(stub); }
    TSuiteStock* ObjectByCode(const QString&) {
        Load();
        return nullptr;
    }
    // Every row, removed ones included; no load.
    double CalculatedQuantityOnHand() const;
    // A row for every member of the family that has none (quantities 0);
    // nothing without a family or a filter suite; nothing is saved.
    void GenerateFamilyStock(TStockFamily* family);
    void ImportSuiteStocks(TmgrSuiteStock* other);
    void SetSuite(const venue::TSuite& suite);
};

class TSuiteStockLink : public framework::bo::TBASEObject {
public:
    TSuiteStockLink();
    TStockRef Stock;
    TStockRef StockLink1; // stored and copied; only the ID is read
    TStockRef StockLink2;
    qint32 StockQuantityFamilyID = 0;
    bool IncludeItemPrices = false;
    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TSuiteStockLinkDB : public framework::bo::TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kSuiteStockLinkTable; }
    void SetFieldStrings(framework::bo::TSQLStrings& lines) override;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void NextObject(framework::bo::TBASEQuery& query) override;
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override { SoftDeleteLines(*this, lines); }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TfltSuiteStockLink : public framework::bo::TObjectFilter {
public:
    QString IDList;
    const framework::bo::TBASEObject* Stock = nullptr;
    const framework::bo::TBASEObject* Category = nullptr;
    // Part of the item's code or description, any letter case; "%" and "_" stand for themselves.
    QString CodeOrDesc;
    void Clear() {
        IDList.clear();
        Stock = Category = nullptr;
        CodeOrDesc.clear();
    }
    bool MatchCodeOrDesc(const TStock& stock) const;
};

class TmgrSuiteStockLink : public framework::bo::TBASEObjectManagerOf<TSuiteStockLink> {
public:
    TmgrSuiteStockLink();
    TfltSuiteStockLink Filter;
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    TSuiteStockLink* ObjectByCode(const QString&) {
        Load();
        return nullptr;
    }
};

class TSuiteStockFamilyItemEx : public framework::bo::TBASEObject {
public:
    TSuiteStockFamilyItemEx();
    const TStockFamily* Family = nullptr; // the family of its list
    TStockRef Stock;
    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Stock.Stock.Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TSuiteStockFamilyItemExDB : public framework::bo::TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kSuiteStockFamilyItemExTable; }
    void SetFieldStrings(framework::bo::TSQLStrings& lines) override;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void NextObject(framework::bo::TBASEQuery& query) override;
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override { lines.Clear(); }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TmgrSuiteStockFamilyItemEx : public framework::bo::TBASEObjectManagerOf<TSuiteStockFamilyItemEx> {
public:
    TmgrSuiteStockFamilyItemEx();
    TStockFamily StockFamily; // its ID is set by the caller
    TSuiteStockFamilyItemEx* Add();
    framework::bo::TBASEObject* AddObject() override { return Add(); }
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    TSuiteStockFamilyItemEx* ObjectByStock(const framework::bo::TBASEObject* stock) const;
    TSuiteStockFamilyItemEx* ObjectByStockStub(const framework::bo::TBASEObject* stub) const { return ObjectByStock(stub); }
    void AddStockStubByID(qint32 id);
};

class TSuiteType;
using TSuiteTypeDB = framework::bo::TKindDB<TSuiteType>;

class TSuiteType : public framework::bo::TKindObject<TSuiteType> {
public:
    static const framework::bo::TKindDecl<TSuiteType>& Kind();
    TSuiteType();
    QString Description;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrSuiteType : public framework::bo::TKindManager<TSuiteType> {
public:
    TmgrSuiteType();
    TSuiteType* ObjectByDescription(const QString& text);
};

extern TmgrSuiteStockLink* SuiteStockLinkRef;
extern TmgrSuiteType* SuiteTypeRef;

bool SuiteTypeNameExists(qint32 id, const QString& name);

void InstallSuiteStockKinds();
void RemoveSuiteStockKinds();

} // namespace objects::suites
