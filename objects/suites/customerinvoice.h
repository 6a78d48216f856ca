#pragma once
// Customer invoices (tblCustomerInvoice): a bill to a customer for a suite
// at an event. Its content is the suite orders whose CustomerInvoiceID
// names it; its totals, balance and credits are sums over them, and a
// payment is spread over them as their dynamic payments. Deleting an
// invoice marks its row Code = 'DELETED'.
//
// Threads: as bobject.h; CustomerInvoiceRef is a locked manager.

#include <memory>
#include <QStringList>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/suites/customer.h"

namespace objects::suites {

inline const QString kCustomerInvoiceTable = QStringLiteral("tblCustomerInvoice");

class TmgrSuiteOrder;

enum TCustomerInvoiceState : uint8_t { isOpen = 0, isIssued = 1, isComplete = 2 };
QString InvoiceStateToChar(int state);
QString InvoiceStateToString(int state);
TCustomerInvoiceState CharToInvoiceState(const QString& code);

class TCustomerInvoice;
class TCustomerInvoiceDB : public framework::bo::TKindDB<TCustomerInvoice> {
public:
    explicit TCustomerInvoiceDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { AuditDelete = true; }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TCustomerInvoice : public framework::bo::TKindObject<TCustomerInvoice, TCustomerInvoiceDB> {
public:
    static const framework::bo::TKindDecl<TCustomerInvoice>& Kind();
    TCustomerInvoice();
    ~TCustomerInvoice() override;
    qint32 CustomerID = 0, SuiteID = 0, EventID = 0;
    QString InvoiceNumber;
    TCustomerInvoiceState InvoiceState = isOpen;
    double DateCreated = 0, DateDue = 0;
    QStringList Comments;
    std::unique_ptr<TmgrSuiteOrder> SuiteOrders;

    void SetInvoiceStateAsChar(const QString& code) { InvoiceState = CharToInvoiceState(code); }
    QString GetInvoiceStateAsChar() const { return InvoiceStateToChar(InvoiceState); }
    QString GetInvoiceStateAsString() const { return InvoiceStateToString(InvoiceState); }
    bool IsInvoiceIssued() const { return InvoiceState == isIssued; }
    bool IsInvoiceComplete() const { return InvoiceState == isComplete; }
    // Proposes the number after the last; a new invoice's save takes it
    // again under the table's lock, in the transaction that stores it, so
    // two takers never store one number.
    void GenerateUniqueInvoiceNumber();
    // Rounded to cents; a cent either way counts as settled.
    double CalculatedTotalBalance();
    bool IsInvoiceSatisfied() { return CalculatedTotalBalance() == 0; }
    bool IsInvoiceOverSatisfied() { return CalculatedTotalBalance() < 0; }
    double CalculatedTotalPriceMinusTip();
    double CalculatedCredits();
    double PostDynamicTransactions(bool setDetails, TPaymentType type, const QString& cardType, const QString& cardName,
                                   const QString& cardNumber, double cardExpiry, double amount, bool replace, bool keepRemainder,
                                   qint32 excludedID);
    // Copies of the orders that paid more than their total.
    bool GetCreditOrders(TmgrSuiteOrder& out);
    qint32 GetSaleID() const;

    QString DisplayString() const override { return InvoiceNumber; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void SaveSubjects() override;
    void Save() override;

protected:
    // A clear empties the order list.
    void ClearRest() override;

private:
    bool numberProposed_ = false;
};

class TfltCustomerInvoice : public framework::bo::TObjectFilter {
public:
    qint32 CustomerID = 0, SuiteID = 0, EventID = 0;
    QString InvoiceNumberText;
    double DateFrom = 0, DateTo = 0;
    framework::bo::TBooleanFilter StateOpen = framework::bo::bfUnfiltered, StateIssued = framework::bo::bfUnfiltered, StateComplete = framework::bo::bfUnfiltered;
    // In memory only: the set state conditions are joined by OR.
    bool StatesAnyOf = false;
    void Clear();
    bool Match(const TCustomerInvoice& invoice) const;
};

class TmgrCustomerInvoice : public framework::bo::TKindManager<TCustomerInvoice, TCustomerInvoiceDB> {
public:
    TmgrCustomerInvoice();
    TfltCustomerInvoice Filter;
    double PostDynamicTransactions(bool setDetails, TPaymentType type, const QString& cardType, const QString& cardName,
                                   const QString& cardNumber, double cardExpiry, double amount, bool replace, bool keepRemainder,
                                   qint32 excludedID);
    // The credit moved from the orders that paid too much to the others.
    double PostCredits();
    bool HasCredits();

protected:
    bool Matches(const TCustomerInvoice& i) const override { return Filter.Match(i); }
};

extern TmgrCustomerInvoice* CustomerInvoiceRef;

bool CustomerInvoiceNumberExists(qint32 id, const QString& number);
QString CustomerInvoiceLastInvoiceNumber();

void InstallCustomerInvoiceKind();
void RemoveCustomerInvoiceKind();

} // namespace objects::suites
