#pragma once
// What ties customers to suites: the links of tblCustomerSuite from either
// side (TCustomerSuite, the customer's list of its suites; TSuiteCustomer,
// a suite's list of its customers), the stock a customer keeps in a suite
// (tblCustomerSuiteStock, TCustomerSuiteStock), the per-event record of the
// customer-and-suite pairs that ordered (tblCustomerSummary,
// TCustomerSummary), and the customer batch store of the data-access calls
// (TCustomerStakkum).
//
// A link's owner column is written, never read back: a loaded link takes
// its owner from its list.
//
// Threads: as bobject.h; the batch store may be called from any thread.

#include <memory>
#include <QStringList>

#include "framework/bo/stakkum.h"
#include "objects/events/event.h"
#include "objects/stock/stockfamily.h"
#include "objects/suites/customer.h"
#include "objects/suites/suitestock.h"
#include "objects/venue/suite.h"

namespace objects::suites {

inline const QString kCustomerSuiteTable = QStringLiteral("tblCustomerSuite");
inline const QString kCustomerSuiteStockTable = QStringLiteral("tblCustomerSuiteStock");
inline const QString kCustomerSummaryTable = QStringLiteral("tblCustomerSummary");

class TmgrCustomerSuiteStock;
class TmgrSuiteOrder;

class TCustomerSuiteStock : public TBASEObject {
public:
    TCustomerSuiteStock();
    const TCustomer* Customer = nullptr;  // not owned
    const venue::TSuite* Suite = nullptr; // not owned
    TStockRef Stock;
    double Quantity = 0;
    double MinimumLevel = 0;
    double CalculatedRestockQuantity() const { return MinimumLevel - Quantity >= 0 ? MinimumLevel - Quantity : 0; }
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override;
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return true; }
};

class TCustomerSuiteStockDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kCustomerSuiteStockTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { SoftDeleteLines(*this, lines); }
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TfltCustomerSuiteStock : public TObjectFilter {
public:
    const TCustomer* Customer = nullptr;
    const venue::TSuite* Suite = nullptr;
    const TBASEObject* Stock = nullptr;
    TStockFamily* StockFamily = nullptr;
    void Clear() {
        Customer = nullptr;
        Suite = nullptr;
        Stock = nullptr;
        StockFamily = nullptr;
    }
};

class TmgrCustomerSuiteStock : public TBASEObjectManagerOf<TCustomerSuiteStock> {
public:
    TmgrCustomerSuiteStock();
    TfltCustomerSuiteStock Filter;
    TCustomerSuiteStock* Add();
    TBASEObject* AddObject() override { return Add(); }
    void LoadFromReferenceObject(const TBASEObject* object) override;
    TCustomerSuiteStock* ObjectByStock(const TBASEObject* stock);
    TCustomerSuiteStock* ObjectByCode(const QString&) {
        Load();
        return nullptr;
    }
    // Every row, removed ones included.
    double CalculatedQuantityOnHand() const;
    void GenerateFamilyStock(TStockFamily* family);
    void RemoveNonFamilyStock(TStockFamily* family);
    void ImportCustomerSuiteStocks(TmgrCustomerSuiteStock* other);
};

// The customer's side of a link.
class TCustomerSuite : public TBASEObject {
public:
    TCustomerSuite();
    ~TCustomerSuite() override;
    TCustomer* Customer = nullptr; // the owner
    venue::TSuite Suite;
    std::unique_ptr<TmgrCustomerSuiteStock> Stocks;
    void ActivateSubjectsWithoutLoad();
    bool ValidateStocks() { return false; }
    void CompleteStocks() {}
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Suite.DisplayString(); }
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return false; }
    void CreateSubjects() override;
    void DestroySubjects() override;
    void AssignSubjects(const TBASEObject* source) override;
    void LoadSubjects() override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
};

class TCustomerSuiteDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kCustomerSuiteTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void ObjectsLoaded() override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { SoftDeleteLines(*this, lines); }
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TfltCustomerSuite : public TObjectFilter {
public:
    TCustomer* Customer = nullptr;
    const TBASEObject* Suite = nullptr;
    void Clear() {
        Customer = nullptr;
        Suite = nullptr;
    }
};

class TmgrCustomerSuite : public TBASEObjectManagerOf<TCustomerSuite> {
public:
    TmgrCustomerSuite();
    TfltCustomerSuite Filter;
    TCustomerSuite* Add();
    TBASEObject* AddObject() override { return Add(); }
    void LoadFromReferenceObject(const TBASEObject* object) override;
    // None for a suite of ID 0; the list is not loaded first.
    TCustomerSuite* ObjectBySuite(const TBASEObject* suite) const;
    bool ExportSuitesAppend(venue::TmgrSuite* target) const;
    bool ExportSuites(venue::TmgrSuite* target) const;
    bool ImportSuites(const venue::TmgrSuite* source);
    void SortBySuiteCode();
    QString GetSuiteLogicalIDList() const;
};

// The suite's side of a link.
class TSuiteCustomer : public TBASEObject {
public:
    TSuiteCustomer();
    ~TSuiteCustomer() override;
    const venue::TSuite* Suite = nullptr; // the owner
    TCustomer Customer;
    QStringList Comments;
    std::unique_ptr<TmgrCustomerSuiteStock> Stocks;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Customer.DisplayString(); }
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return false; }
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void SaveSubjects() override;
};

class TSuiteCustomerDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kCustomerSuiteTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void ObjectsLoaded() override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { SoftDeleteLines(*this, lines); }
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TmgrSuiteCustomer : public TBASEObjectManagerOf<TSuiteCustomer> {
public:
    TmgrSuiteCustomer();
    const venue::TSuite* Suite = nullptr;
    TSuiteCustomer* Add();
    TBASEObject* AddObject() override { return Add(); }
    void LoadFromReferenceObject(const TBASEObject* object) override;
    TSuiteCustomer* ObjectByCustomer(const TBASEObject* customer) const;
    void SortByCustomerName();
    QString GetCustomerLogicalIDList() const;
};

class TCustomerSummary : public TBASEObject {
public:
    TCustomerSummary();
    TEvent Event;
    TCustomer Customer;
    venue::TSuite Suite;
    bool Returned = false;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Customer.DisplayString(); }
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return true; }
};

class TCustomerSummaryDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kCustomerSummaryTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void ObjectsLoaded() override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { SoftDeleteLines(*this, lines); }
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TmgrCustomerSummary : public TBASEObjectManagerOf<TCustomerSummary> {
public:
    TmgrCustomerSummary();
    const TBASEObject* FilterEvent = nullptr;
    void LoadFromReferenceObject(const TBASEObject* object) override;
    TCustomerSummary* ObjectByCustomerSuite(const TCustomer& customer, const venue::TSuite& suite) const;
    // One summary per customer and suite of the orders (whose event and
    // customer are loaded).
    void ImportSuiteOrders(TmgrSuiteOrder* orders);
};

// The customer list of a batch: not deleted, selected by logical IDs.
class TCustomerStakList : public TmgrCustomer {
public:
    void SetStakList(const QString& list, bool) { Filter.LogicalIDList = list; }
};
using TCustomerStak = TStak<TCustomerStakList>;

class TCustomerStakkum : public TStakkum<TCustomerStakList> {
public:
    TCustomerStakkum() : TStakkum(QStringLiteral("TCustomerStakkum"), TStakLock::List) {
        GeneratingForLogicalIDs();
        LoadingForLogicalIDs();
    }
};

void InstallCustomerSuiteKinds();

} // namespace objects::suites
