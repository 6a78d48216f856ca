#pragma once
// Suite customers (tblCustomer): the companies and people that hold suites,
// with their contacts, mail address, tax status, usual payment type, the
// price level, stock family and service charge they name for each kind of
// suite order, and their running balance. A customer's cards
// (tblCustomerCreditCard) and escrow payments (tblCustomerEscrowPayment)
// are its owned child lists; its suites are a third (customersuite.h).
//
// Records a customer names (price levels, families, service charges, its
// suite discount, event type, event, service description) are held by ID;
// the getters load them on first use.
//
// Removing a customer marks its row IsDeleted = 'Y'. Customers are read
// through CustomerRef (deleted ones included); a list leaves them out by
// its filter's deleted condition, which Clear sets to "not deleted".
//
// Card numbers are stored whole and shown only masked (services'
// MaskedCardNumber); the password is read and written, never logged.
//
// Threads: as bobject.h; CustomerRef is a locked manager.

#include <array>
#include <memory>
#include <QStringList>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/suites/servicecharge.h"
#include "objects/suites/suitecommon.h"
#include "objects/suites/suitediscount.h"

namespace objects::suites {

inline const QString kCustomerTable = QStringLiteral("tblCustomer");
inline const QString kCustomerCreditCardTable = QStringLiteral("tblCustomerCreditCard");
inline const QString kCustomerEscrowPaymentTable = QStringLiteral("tblCustomerEscrowPayment");

// Stored in every PaymentTypeID column as its ordinal plus one.
enum TPaymentType : uint8_t { ptCash = 0, ptCreditCard, ptInvoice, ptEscrow, ptCredit, ptOther, ptComp, ptADO };
enum TCustomerTaxStatus : uint8_t { ctTaxed = 0, ctNotTaxed = 1 };

int ReturnPaymentTypeAsInteger(int type);          // 1-8, else 0
TPaymentType ReturnIntegerAsPaymentType(qint64 code); // anything but 1-8: cash
QString ReturnPaymentTypeAsString(int type);
int ReturnCustomerTaxStatusAsInteger(int status);  // 1, 2, else 0
TCustomerTaxStatus ReturnIntegerAsCustomerTaxStatus(qint64 code); // 2: not taxed
QString ReturnCustomerTaxStatusAsString(int status);
// One "*" per character but the last four; four or fewer as they are.
QString ReturnCreditCardMasked(const QString& number);

class TCustomer;
class TmgrCustomerSuite;

// The payment type column of a customer and its rows: the ordinal plus one.
template <class C>
framework::bo::TKindColumn<C> PaymentTypeColumn() {
    auto c = framework::bo::Column<&C::PaymentType, C>("PaymentTypeID");
    c.value = [](const C& o) { return framework::db::SqlInt(ReturnPaymentTypeAsInteger(o.PaymentType)); };
    c.read = [](C& o, const framework::bo::TFieldValue& f) { o.PaymentType = ReturnIntegerAsPaymentType(f.AsInteger()); };
    return c;
}

class TCustomerCreditCard;
class TCustomerCreditCardDB : public framework::bo::TKindDB<TCustomerCreditCard> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TCustomerCreditCard : public framework::bo::TKindObject<TCustomerCreditCard, TCustomerCreditCardDB> {
public:
    static const framework::bo::TKindDecl<TCustomerCreditCard>& Kind();
    TCustomerCreditCard();
    TCustomer* Customer = nullptr; // not owned
    QString CardType, CardName, CardNumber;
    double CardExpiryDate = 0;
    QString CardNumberMasked() const { return ReturnCreditCardMasked(CardNumber); }
    // "MMYY".
    QString ExpirySpecial() const;
    QString DisplayString() const override { return CardName; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return false; }
};

// A payment's card details (P: a kind with PaymentCCType, PaymentCCName,
// PaymentCCNumber and PaymentCCExpiry) taken from the card, emptied
// without one.
template <class P>
void CopyPaymentCard(P& payment, const TCustomerCreditCard* card) {
    if (card) {
        payment.PaymentCCType = card->CardType;
        payment.PaymentCCName = card->CardName;
        payment.PaymentCCNumber = card->CardNumber;
        payment.PaymentCCExpiry = card->CardExpiryDate;
    } else {
        payment.PaymentCCType.clear();
        payment.PaymentCCName.clear();
        payment.PaymentCCNumber.clear();
        payment.PaymentCCExpiry = 0;
    }
}

class TmgrCustomerCreditCard : public framework::bo::TKindManager<TCustomerCreditCard, TCustomerCreditCardDB> {
public:
    TmgrCustomerCreditCard() : TKindManager(nullptr) {}
    TCustomer* Customer = nullptr; // none: every row
    // Exact number; the list is not loaded first.
    TCustomerCreditCard* ObjectByCardNumber(const QString& number) const;

protected:
    void Added(TCustomerCreditCard& c) override { c.Customer = Customer; }
};

class TCustomerEscrowPayment;
class TCustomerEscrowPaymentDB : public framework::bo::TKindDB<TCustomerEscrowPayment> {
public:
    using TKindDB::TKindDB;
    // An amount that is no number refuses the statement.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TCustomerEscrowPayment : public framework::bo::TKindObject<TCustomerEscrowPayment, TCustomerEscrowPaymentDB> {
public:
    static const framework::bo::TKindDecl<TCustomerEscrowPayment>& Kind();
    TCustomerEscrowPayment();
    TCustomer* Customer = nullptr; // not owned
    TPaymentType PaymentType = ptCash;
    QString PaymentCCType, PaymentCCName, PaymentCCNumber;
    double PaymentCCExpiry = 0;
    double Amount = 0;
    double DateCreated = 0;
    QString Comments;
    int GetPaymentTypeAsInteger() const { return ReturnPaymentTypeAsInteger(PaymentType); }
    void SetPaymentTypeAsInteger(qint64 code) { PaymentType = ReturnIntegerAsPaymentType(code); }
    QString GetPaymentTypeAsString() const { return ReturnPaymentTypeAsString(PaymentType); }
    bool IsPaymentTypeCash() const { return PaymentType == ptCash; }
    bool IsPaymentTypeCreditCard() const { return PaymentType == ptCreditCard; }
    void ImportPaymentDetailsFromCustomer();
    QString DisplayString() const override { return PaymentCCName; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return false; }
};

class TmgrCustomerEscrowPayment : public framework::bo::TKindManager<TCustomerEscrowPayment, TCustomerEscrowPaymentDB> {
public:
    TmgrCustomerEscrowPayment() : TKindManager(nullptr) {}
    TCustomer* Customer = nullptr;
    TCustomerEscrowPayment* ObjectByPaymentCCNumber(const QString& number) const;
    // Every entry, removed ones included.
    double CalculatedTotalAmount() const;

protected:
    void Added(TCustomerEscrowPayment& p) override { p.Customer = Customer; }
};

// The order kinds a customer names a price level, family and charge for.
enum TCustomerOrderKind : uint8_t { okADO = 0, okEDO = 1, okRestock = 2, okBanquet = 3, okOther = 4 };

class TCustomerDB : public framework::bo::TKindDB<TCustomer> {
public:
    explicit TCustomerDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { AuditDelete = true; }
    // An amount that is no number refuses the statement.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override;
    // By logical number when the customer matches by key and has one.
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TCustomer : public framework::bo::TKindObject<TCustomer, TCustomerDB> {
public:
    static const framework::bo::TKindDecl<TCustomer>& Kind();
    TCustomer();
    ~TCustomer() override;

    qint32 LogicalID = 0;
    QString Name;
    QStringList MailAddress;
    bool MailList = true;
    // Contacts 1 to 3.
    std::array<QString, 3> ContactName, ContactPhone, ContactMobile, ContactFax, ContactEmail;
    TCustomerTaxStatus TaxStatus = ctTaxed;
    double CreditLimit = 1000000.0;
    qint32 SuiteDiscountID = 0;
    TPaymentType PaymentType = ptCash;
    QString PaymentComment;
    qint32 PaymentInvDaysDue = 0;
    qint32 DefaultCreditCardID = 0;
    QString ReportApprovers;
    bool ReportOmitTip = false;
    bool CommissionPayable = true;
    bool Temporary = false;
    // By TCustomerOrderKind; restock orders have no stock family.
    std::array<qint32, 5> PriceLevelID{}, StockFamilyID{}, ServiceChargeID{};
    QString CaptainComments, OrderComments;
    QString Password;
    qint32 EventTypeID = 0;
    double Balance = 0;
    qint32 EventID = 0;
    bool IsDeleted = false;
    QString Code;
    bool PreAuthItems = false;
    qint32 ServiceDescriptionID = 0;

    // Subjects.
    std::unique_ptr<TmgrCustomerSuite> Suites;
    std::unique_ptr<TmgrCustomerCreditCard> CreditCards;
    std::unique_ptr<TmgrCustomerEscrowPayment> EscrowPayments;
    TCustomerCreditCard* DefaultCreditCard = nullptr; // an entry of CreditCards

    int GetPaymentTypeAsInteger() const { return ReturnPaymentTypeAsInteger(PaymentType); }
    void SetPaymentTypeAsInteger(qint64 code) { PaymentType = ReturnIntegerAsPaymentType(code); }
    int GetTaxStatusAsInteger() const { return ReturnCustomerTaxStatusAsInteger(TaxStatus); }
    void SetTaxStatusAsInteger(qint64 code) { TaxStatus = ReturnIntegerAsCustomerTaxStatus(code); }
    QString GetLogicalIDAsString() const { return QString::number(LogicalID); }
    void SetLogicalIDAsString(const QString& text);
    // Items that are no integer or negative are skipped.
    bool LogicalIDExistsInIDList(const QString& list) const;

    // Lines 1 street, 2 city, 3 state, 4 postcode, 5 country.
    QString GetMailAddressStreet() const { return addressLine(0); }
    QString GetMailAddressCity() const { return addressLine(1); }
    QString GetMailAddressState() const { return addressLine(2); }
    QString GetMailAddressPostcode() const { return addressLine(3); }
    QString GetMailAddressCountry() const { return addressLine(4); }
    void SetMailAddressStreet(const QString& t) { setAddressLine(0, t); }
    void SetMailAddressCity(const QString& t) { setAddressLine(1, t); }
    void SetMailAddressState(const QString& t) { setAddressLine(2, t); }
    void SetMailAddressPostcode(const QString& t) { setAddressLine(3, t); }
    void SetMailAddressCountry(const QString& t) { setAddressLine(4, t); }

    void ReconcileDefaultCreditCardPFromID();
    void ReconcileDefaultCreditCardPFromNumber(const QString& number);
    void ReconcileDefaultCreditCardIDFromP();

    double CalculatedEscrowPayments();
    double CalculatedEscrowTransactions();
    double CalculatedEscrowBalance() { return CalculatedEscrowPayments() - CalculatedEscrowTransactions(); }

    // The customer's suite discount and service description, loaded.
    std::unique_ptr<TSuiteDiscount> GetSuiteDiscount() const;
    std::unique_ptr<TServiceCharge> GetServiceCharge(TCustomerOrderKind kind) const;

    QString DisplayString() const override;
    // Same logical number.
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    void CreateSubjects() override;
    void DestroySubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void LoadSubjects() override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;

protected:
    void AssignRest(const TCustomer& s) override;
    void ClearRest() override;

private:
    QString addressLine(int i) const { return i < MailAddress.size() ? MailAddress.at(i) : QString(); }
    void setAddressLine(int i, const QString& text);
};

class TfltCustomer : public framework::bo::TObjectFilter {
public:
    QString LogicalIDList;
    QString Name;
    const framework::bo::TBASEObject* Suite = nullptr;
    qint32 EventTypeID = 0;
    qint32 EventID = 0;
    bool ExclusiveEventMatch = false;
    framework::bo::TBooleanFilter Deleted = framework::bo::bfFilterNo;
    framework::bo::TBooleanFilter Email = framework::bo::bfUnfiltered;
    void Clear();
    bool Match(TCustomer& c) const;
};

class TmgrCustomer : public framework::bo::TKindManager<TCustomer, TCustomerDB> {
public:
    TmgrCustomer();
    TfltCustomer Filter;
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    TCustomer* ObjectByLogicalID(qint32 n);
    TCustomer* ObjectByCode(const QString&) {
        Load();
        return nullptr;
    }
    QString DescriptionList() const;
    bool ExportExclusiveCustomers(const TmgrCustomer* other, TmgrCustomer* target) const;
};

extern TmgrCustomer* CustomerRef;

bool CustomerNameExists(qint32 id, const QString& name);
bool CustomerLogicalIDExists(qint32 id, qint32 logicalID);

void InstallCustomerKinds();
void RemoveCustomerKinds();

} // namespace objects::suites
