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

class TCustomerSuiteStock : public framework::bo::TBASEObject {
public:
    TCustomerSuiteStock();
    const TCustomer* Customer = nullptr;  // not owned
    const venue::TSuite* Suite = nullptr; // not owned
    TStockRef Stock;
    double Quantity = 0;
    double MinimumLevel = 0;
    double CalculatedRestockQuantity() const { return MinimumLevel - Quantity >= 0 ? MinimumLevel - Quantity : 0; }
    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TCustomerSuiteStockDB : public framework::bo::TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kCustomerSuiteStockTable; }
    void SetFieldStrings(framework::bo::TSQLStrings& lines) override;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void NextObject(framework::bo::TBASEQuery& query) override;
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override { SoftDeleteLines(*this, lines); }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TfltCustomerSuiteStock : public framework::bo::TObjectFilter {
public:
    const TCustomer* Customer = nullptr;
    const venue::TSuite* Suite = nullptr;
    const framework::bo::TBASEObject* Stock = nullptr;
    TStockFamily* StockFamily = nullptr;
    void Clear() {
        Customer = nullptr;
        Suite = nullptr;
        Stock = nullptr;
        StockFamily = nullptr;
    }
};

class TmgrCustomerSuiteStock : public framework::bo::TBASEObjectManagerOf<TCustomerSuiteStock> {
public:
    TmgrCustomerSuiteStock();
    TfltCustomerSuiteStock Filter;
    TCustomerSuiteStock* Add();
    framework::bo::TBASEObject* AddObject() override { return Add(); }
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    TCustomerSuiteStock* ObjectByStock(const framework::bo::TBASEObject* stock);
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
class TCustomerSuite : public framework::bo::TBASEObject {
public:
    TCustomerSuite();
    ~TCustomerSuite() override;
    TCustomer* Customer = nullptr; // the owner
    venue::TSuite Suite;
    std::unique_ptr<TmgrCustomerSuiteStock> Stocks;
    void ActivateSubjectsWithoutLoad();
    bool ValidateStocks() { return false; }
    void CompleteStocks() {}
    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Suite.DisplayString(); }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return false; }
    void CreateSubjects() override;
    void DestroySubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void LoadSubjects() override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
};

class TCustomerSuiteDB : public framework::bo::TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kCustomerSuiteTable; }
    void SetFieldStrings(framework::bo::TSQLStrings& lines) override;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void NextObject(framework::bo::TBASEQuery& query) override;
    void ObjectsLoaded() override;
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override { SoftDeleteLines(*this, lines); }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TfltCustomerSuite : public framework::bo::TObjectFilter {
public:
    TCustomer* Customer = nullptr;
    const framework::bo::TBASEObject* Suite = nullptr;
    void Clear() {
        Customer = nullptr;
        Suite = nullptr;
    }
};

class TmgrCustomerSuite : public framework::bo::TBASEObjectManagerOf<TCustomerSuite> {
public:
    TmgrCustomerSuite();
    TfltCustomerSuite Filter;
    TCustomerSuite* Add();
    framework::bo::TBASEObject* AddObject() override { return Add(); }
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    // None for a suite of ID 0; the list is not loaded first.
    TCustomerSuite* ObjectBySuite(const framework::bo::TBASEObject* suite) const;
    bool ExportSuitesAppend(venue::TmgrSuite* target) const;
    bool ExportSuites(venue::TmgrSuite* target) const;
    bool ImportSuites(const venue::TmgrSuite* source);
    void SortBySuiteCode();
    QString GetSuiteLogicalIDList() const;
};

// The suite's side of a link.
class TSuiteCustomer : public framework::bo::TBASEObject {
public:
    TSuiteCustomer();
    ~TSuiteCustomer() override;
    const venue::TSuite* Suite = nullptr; // the owner
    TCustomer Customer;
    QStringList Comments;
    std::unique_ptr<TmgrCustomerSuiteStock> Stocks;
    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Customer.DisplayString(); }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return false; }
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void SaveSubjects() override;
};

class TSuiteCustomerDB : public framework::bo::TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kCustomerSuiteTable; }
    void SetFieldStrings(framework::bo::TSQLStrings& lines) override;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void NextObject(framework::bo::TBASEQuery& query) override;
    void ObjectsLoaded() override;
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override { SoftDeleteLines(*this, lines); }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TmgrSuiteCustomer : public framework::bo::TBASEObjectManagerOf<TSuiteCustomer> {
public:
    TmgrSuiteCustomer();
    const venue::TSuite* Suite = nullptr;
    TSuiteCustomer* Add();
    framework::bo::TBASEObject* AddObject() override { return Add(); }
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    TSuiteCustomer* ObjectByCustomer(const framework::bo::TBASEObject* customer) const;
    void SortByCustomerName();
    QString GetCustomerLogicalIDList() const;
};

class TCustomerSummary : public framework::bo::TBASEObject {
public:
    TCustomerSummary();
    TEvent Event;
    TCustomer Customer;
    venue::TSuite Suite;
    bool Returned = false;
    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Customer.DisplayString(); }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TCustomerSummaryDB : public framework::bo::TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kCustomerSummaryTable; }
    void SetFieldStrings(framework::bo::TSQLStrings& lines) override;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void NextObject(framework::bo::TBASEQuery& query) override;
    void ObjectsLoaded() override;
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override { SoftDeleteLines(*this, lines); }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TmgrCustomerSummary : public framework::bo::TBASEObjectManagerOf<TCustomerSummary> {
public:
    TmgrCustomerSummary();
    const framework::bo::TBASEObject* FilterEvent = nullptr;
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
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
using TCustomerStak = framework::bo::TStak<TCustomerStakList>;

class TCustomerStakkum : public framework::bo::TStakkum<TCustomerStakList> {
public:
    TCustomerStakkum() : TStakkum(QStringLiteral("TCustomerStakkum"), framework::bo::TStakLock::List) {
        GeneratingForLogicalIDs();
        LoadingForLogicalIDs();
    }
};

void InstallCustomerSuiteKinds();

} // namespace objects::suites
