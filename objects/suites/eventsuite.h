#pragma once
// Event suites (tblEventSuite): a suite taking part in an event, whether it
// is available, the clerk who captains it and which customers may use it
// (tblEventSuiteCustomer). With DefaultCustomers the suite's own customers
// may use it; without, only the listed ones. Removing either deletes its
// row.
//
// Threads: as bobject.h.

#include <memory>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/events/event.h"
#include "objects/suites/customer.h"
#include "objects/venue/clerk.h"
#include "objects/venue/suite.h"

namespace objects::suites {

inline const QString kEventSuiteTable = QStringLiteral("tblEventSuite");
inline const QString kEventSuiteCustomerTable = QStringLiteral("tblEventSuiteCustomer");

class TEventSuite;

class TEventSuiteCustomer;
class TEventSuiteCustomerDB : public framework::bo::TKindDB<TEventSuiteCustomer> {
public:
    using TKindDB::TKindDB;
    void ObjectsLoaded() override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TEventSuiteCustomer : public framework::bo::TKindObject<TEventSuiteCustomer, TEventSuiteCustomerDB> {
public:
    static const framework::bo::TKindDecl<TEventSuiteCustomer>& Kind();
    TEventSuiteCustomer() : TKindObject(nullptr) {}
    TEventSuite* EventSuite = nullptr; // the owner, not owned
    TCustomer Customer;
    QString DisplayString() const override { return QString(); }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return false; }
};

class TmgrEventSuiteCustomer : public framework::bo::TKindManager<TEventSuiteCustomer, TEventSuiteCustomerDB> {
public:
    explicit TmgrEventSuiteCustomer(TEventSuite* owner = nullptr);
    TEventSuite* EventSuite;
    // None for a customer of ID 0.
    TEventSuiteCustomer* ObjectByCustomer(const TCustomer& customer) const;
    // The suite's customers (not deleted) whose event type is none or the
    // event's; added as new entries, the list not searched first.
    void PopulateDefault(TEventSuite& eventSuite);
    QString CustomersCommaDelimeted() const;

protected:
    // A new entry is the list's suite's, read through the list's director.
    void Added(TEventSuiteCustomer& c) override;
};

class TEventSuiteDB : public framework::bo::TKindDB<TEventSuite> {
public:
    using TKindDB::TKindDB;
    void ObjectsLoaded() override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TEventSuite : public framework::bo::TKindObject<TEventSuite, TEventSuiteDB> {
public:
    static const framework::bo::TKindDecl<TEventSuite>& Kind();
    TEventSuite();
    ~TEventSuite() override;
    objects::TEvent* Event = nullptr; // the owner, not owned
    venue::TSuite Suite;
    venue::TClerk CaptainClerk;
    bool UnAvailable = false;
    bool DefaultCustomers = true;
    std::unique_ptr<TmgrEventSuiteCustomer> Customers;

    QString DisplayString() const override { return QString(); }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return false; }
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
    TmgrEventSuiteCustomer& GetCustomers();

    // The event's orders for this suite take this captain; false (nothing
    // changed) unless both the event and the suite are loaded.
    bool DB_OverrideSuiteOrderCaptains();

protected:
    void ClearRest() override { DefaultCustomers = true; }
};

class TfltEventSuite : public framework::bo::TObjectFilter {
public:
    objects::TEvent* Event = nullptr;
    const venue::TSuite* Suite = nullptr;
    void Clear() {
        Event = nullptr;
        Suite = nullptr;
    }
};

class TmgrEventSuite : public framework::bo::TKindManager<TEventSuite, TEventSuiteDB> {
public:
    TmgrEventSuite();
    TfltEventSuite Filter;
    // None when either ID is 0; entries without an event never match.
    TEventSuite* ObjectByEventSuite(const framework::bo::TBASEObject* event, const framework::bo::TBASEObject* suite) const;
    void ImportEventSuites(objects::TEvent* event, const venue::TmgrSuite* suites);
    bool ExportSuites(venue::TmgrSuite* target) const;
    bool ExportSuitesAppend(venue::TmgrSuite* target) const;
    // The suites the customer may use: available ones, by the customer's
    // own suites or by the listed customers.
    bool ExportSuitesByCustomerAvailable(venue::TmgrSuite* target, TCustomer& customer);
    void SortBySuiteCode();
    QString GetSuiteLogicalIDList() const;

protected:
    // A new entry reads through the list's director and is the filter's event's.
    void Added(TEventSuite& s) override;
    bool Matches(const TEventSuite& s) const override;
};

extern TmgrEventSuite* EventSuiteRef;
extern TmgrEventSuiteCustomer* EventSuiteCustomerRef;

void InstallEventSuiteKinds();
void RemoveEventSuiteKinds();

} // namespace objects::suites
