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

#include "framework/bo/kind.h"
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

class TCustomerSuiteStock;
class TCustomerSuiteStockDB : public framework::bo::TKindDB<TCustomerSuiteStock> {
public:
    using TKindDB::TKindDB;
    // A quantity or level that is no number refuses the statement.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TCustomerSuiteStock : public framework::bo::TKindObject<TCustomerSuiteStock, TCustomerSuiteStockDB> {
public:
    static const framework::bo::TKindDecl<TCustomerSuiteStock>& Kind();
    TCustomerSuiteStock();
    const TCustomer* Customer = nullptr;  // not owned
    const venue::TSuite* Suite = nullptr; // not owned
    TStockRef Stock;
    double Quantity = 0;
    double MinimumLevel = 0;
    double CalculatedRestockQuantity() const { return MinimumLevel - Quantity >= 0 ? MinimumLevel - Quantity : 0; }
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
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

class TmgrCustomerSuiteStock : public framework::bo::TKindManager<TCustomerSuiteStock, TCustomerSuiteStockDB> {
public:
    TmgrCustomerSuiteStock() : TKindManager(nullptr) {}
    TfltCustomerSuiteStock Filter;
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

protected:
    // A new row is the filter's customer's and suite's.
    void Added(TCustomerSuiteStock& s) override {
        s.Customer = Filter.Customer;
        s.Suite = Filter.Suite;
    }
    bool Matches(const TCustomerSuiteStock& s) const override;
};

// The customer's side of a link.
class TCustomerSuite;
class TCustomerSuiteDB : public framework::bo::TKindDB<TCustomerSuite> {
public:
    using TKindDB::TKindDB;
    void ObjectsLoaded() override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TCustomerSuite : public framework::bo::TKindObject<TCustomerSuite, TCustomerSuiteDB> {
public:
    static const framework::bo::TKindDecl<TCustomerSuite>& Kind();
    TCustomerSuite() : TKindObject(nullptr) {}
    ~TCustomerSuite() override;
    TCustomer* Customer = nullptr; // the owner
    venue::TSuite Suite;
    std::unique_ptr<TmgrCustomerSuiteStock> Stocks;
    void ActivateSubjectsWithoutLoad();
    bool ValidateStocks() { return false; }
    void CompleteStocks() {}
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

class TfltCustomerSuite : public framework::bo::TObjectFilter {
public:
    TCustomer* Customer = nullptr;
    const framework::bo::TBASEObject* Suite = nullptr;
    void Clear() {
        Customer = nullptr;
        Suite = nullptr;
    }
};

class TmgrCustomerSuite : public framework::bo::TKindManager<TCustomerSuite, TCustomerSuiteDB> {
public:
    TmgrCustomerSuite() : TKindManager(nullptr) {}
    TfltCustomerSuite Filter;
    // None for a suite of ID 0; the list is not loaded first.
    TCustomerSuite* ObjectBySuite(const framework::bo::TBASEObject* suite) const;
    bool ExportSuitesAppend(venue::TmgrSuite* target) const;
    bool ExportSuites(venue::TmgrSuite* target) const;
    bool ImportSuites(const venue::TmgrSuite* source);
    void SortBySuiteCode();
    QString GetSuiteLogicalIDList() const;

protected:
    // A new link is the filter's customer's, when it has one.
    void Added(TCustomerSuite& l) override {
        if (Filter.Customer)
            l.Customer = Filter.Customer;
    }
    bool Matches(const TCustomerSuite& l) const override;
};

// The suite's side of a link.
class TSuiteCustomer;
class TSuiteCustomerDB : public framework::bo::TKindDB<TSuiteCustomer> {
public:
    using TKindDB::TKindDB;
    void ObjectsLoaded() override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TSuiteCustomer : public framework::bo::TKindObject<TSuiteCustomer, TSuiteCustomerDB> {
public:
    static const framework::bo::TKindDecl<TSuiteCustomer>& Kind();
    TSuiteCustomer() : TKindObject(nullptr) {}
    ~TSuiteCustomer() override;
    const venue::TSuite* Suite = nullptr; // the owner
    TCustomer Customer;
    QStringList Comments;
    std::unique_ptr<TmgrCustomerSuiteStock> Stocks;
    QString DisplayString() const override { return Customer.DisplayString(); }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return false; }
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void SaveSubjects() override;
};

class TmgrSuiteCustomer : public framework::bo::TKindManager<TSuiteCustomer, TSuiteCustomerDB> {
public:
    TmgrSuiteCustomer() : TKindManager(nullptr) {}
    const venue::TSuite* Suite = nullptr;
    TSuiteCustomer* ObjectByCustomer(const framework::bo::TBASEObject* customer) const;
    void SortByCustomerName();
    QString GetCustomerLogicalIDList() const;

protected:
    // A new link is the list's suite's.
    void Added(TSuiteCustomer& l) override { l.Suite = Suite; }
};

class TCustomerSummary;
class TCustomerSummaryDB : public framework::bo::TKindDB<TCustomerSummary> {
public:
    using TKindDB::TKindDB;
    void ObjectsLoaded() override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TCustomerSummary : public framework::bo::TKindObject<TCustomerSummary, TCustomerSummaryDB> {
public:
    static const framework::bo::TKindDecl<TCustomerSummary>& Kind();
    TCustomerSummary() : TKindObject(nullptr) {}
    TEvent Event;
    TCustomer Customer;
    venue::TSuite Suite;
    bool Returned = false;
    QString DisplayString() const override { return Customer.DisplayString(); }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrCustomerSummary : public framework::bo::TKindManager<TCustomerSummary, TCustomerSummaryDB> {
public:
    TmgrCustomerSummary() : TKindManager(nullptr) {}
    const framework::bo::TBASEObject* FilterEvent = nullptr;
    TCustomerSummary* ObjectByCustomerSuite(const TCustomer& customer, const venue::TSuite& suite) const;
    // One summary per customer and suite of the orders (whose event and
    // customer are loaded).
    void ImportSuiteOrders(TmgrSuiteOrder* orders);

protected:
    bool Matches(const TCustomerSummary& s) const override;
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
