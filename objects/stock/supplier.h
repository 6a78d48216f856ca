#pragma once
// Suppliers (tblSupplier): the firms the site buys stock from. TSupplier
// with its companion, the filter TfltSupplier, the manager TmgrSupplier,
// the global reference SupplierRef (suppliers not deleted) and the batch
// store TSupplierStakkum that the data-access batch calls use
// (SupplierBatchRequestAll / IDs / Get / Close are CreateStak,
// CreateStakSet with logical numbers, PopStak and CloseStack).
//
// Deleting a supplier marks its row deleted and removes its stock-supplier
// rows (tblStockSupplier) in one transaction.
//
// Threads: an object belongs to the thread that uses it; SupplierRef and
// the store are locked and may be used from any thread, each thread on its
// own "GLOBAL" connection.

#include <QStringList>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "framework/bo/stakkum.h"

namespace objects {

inline const QString kSupplierTable = QStringLiteral("tblSupplier");

class TSupplier;
class TSupplierDB : public framework::bo::TKindDB<TSupplier> {
public:
    explicit TSupplierDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { AuditDelete = true; }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override;
};

class TSupplier : public framework::bo::TKindObject<TSupplier, TSupplierDB> {
public:
    static const framework::bo::TKindDecl<TSupplier>& Kind();
    TSupplier();
    qint32 LogicalID = 0;
    QString Code, Description;
    qint32 DepartmentID = 0;
    QString AddressLine1, AddressLine2, AddressLine3, State, Postcode;
    // Name, Phone, Fax, Mobile, Pager, Email, Web of contacts 1 to 3.
    QString Contact[3][7];
    QString ABN, GeneralLedger;
    qint32 LeadTimeDays = 1;
    double LastDelivery = 0;
    bool RetailOrder = false;
    QStringList Notes;
    // Kept by Clear and Assign.
    bool IsDeleted = false;

    // Deleting marks the row IsDeleted; its stock-supplier rows go in the same save.
    void Save() override;
    QString DisplayString() const override { return Description; }
    // Equal codes, exact.
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    // Pieces that are no number count as -1.
    bool LogicalIDExistsInIDList(const QString& list) const;

protected:
    // A cleared supplier's lead time is one day.
    void ClearRest() override { LeadTimeDays = 1; }
};

class TfltSupplier : public framework::bo::TObjectFilter {
public:
    TfltSupplier() { Clear(); }
    void Clear() {
        LogicalIDList.clear();
        DepartmentID = 0;
        DeletedMode = framework::bo::bfFilterNo;
    }
    // Logical numbers, digits and commas; anything else selects nothing.
    QString LogicalIDList;
    // 0: every department.
    qint32 DepartmentID = 0;
    framework::bo::TBooleanFilter DeletedMode = framework::bo::bfFilterNo;
    bool Matches(const TSupplier& s) const;
};

class TmgrSupplier : public framework::bo::TKindManager<TSupplier, TSupplierDB> {
public:
    TmgrSupplier();
    // The copy takes the reference's deleted mark too.
    TfltSupplier Filter;
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    TSupplier* ObjectByCode(const QString& code);
    // The batch store's set: the list holds logical numbers.
    void SetStakList(const QString& list, bool) { Filter.LogicalIDList = list; }
};

extern TmgrSupplier* SupplierRef;

bool SupplierNameExists(qint32 id, const QString& name);
bool SupplierLogicalIDExists(qint32 id, qint32 logicalID);

class TSupplierStakkum : public framework::bo::TStakkum<TmgrSupplier> {
public:
    TSupplierStakkum() : framework::bo::TStakkum<TmgrSupplier>(QStringLiteral("TSupplierStakkum"), framework::bo::TStakLock::List) {}
};
// The data-access library's supplier store.
TSupplierStakkum& SupplierStakkum();

void InstallSupplierKind();
void RemoveSupplierKind();

} // namespace objects
