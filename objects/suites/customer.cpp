#include "objects/suites/customer.h"

#include <QDate>

#include "framework/db/dialect.h"
#include "framework/db/director.h"
#include "objects/suites/customersuite.h"
#include "objects/suites/suiteorder.h"
#include "objects/venue/fieldname.h"
#include "platform/datetime.h"
#include "services/cardmask.h"

using namespace framework::db;

namespace objects::suites {

TmgrCustomer* CustomerRef = nullptr;

namespace {
const char* const kPaymentTexts[] = {"Cash", "Credit Card", "Invoice", "Escrow", "Credit", "Other", "Complimentary", "Paid to ADO"};

bool flag(TBASEQuery& q, const char* column) { return FieldByLatin1Name(q, column).AsString() == QLatin1String("Y"); }
QString text(TBASEQuery& q, const char* column) { return FieldByLatin1Name(q, column).AsString(); }
qint32 integer(TBASEQuery& q, const char* column) { return FieldByLatin1Name(q, column).AsInteger(); }
double real(TBASEQuery& q, const char* column) { return FieldByLatin1Name(q, column).AsFloat(); }
double date(TBASEQuery& q, const char* column) { return FieldByLatin1Name(q, column).AsDateTime(); }

// Comma-list entries read as integers; entries that are not, or negative, are skipped.
QList<qint64> integerItems(const QString& list) {
    QList<qint64> out;
    for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 n = item.trimmed().toLongLong(&ok);
        if (ok && n >= 0)
            out << n;
    }
    return out;
}
} // namespace

int ReturnPaymentTypeAsInteger(int type) { return type >= ptCash && type <= ptADO ? type + 1 : 0; }
TPaymentType ReturnIntegerAsPaymentType(qint64 code) { return code >= 1 && code <= 8 ? TPaymentType(code - 1) : ptCash; }
QString ReturnPaymentTypeAsString(int type) {
    return type >= ptCash && type <= ptADO ? QString::fromLatin1(kPaymentTexts[type]) : QString();
}
int ReturnCustomerTaxStatusAsInteger(int status) { return status == ctTaxed ? 1 : status == ctNotTaxed ? 2 : 0; }
TCustomerTaxStatus ReturnIntegerAsCustomerTaxStatus(qint64 code) { return code == 2 ? ctNotTaxed : ctTaxed; }
QString ReturnCustomerTaxStatusAsString(int status) {
    return status == ctTaxed ? QStringLiteral("Taxed") : status == ctNotTaxed ? QStringLiteral("Not Taxed") : QString();
}

QString ReturnCreditCardMasked(const QString& number) { return services::MaskedCardNumber(number); }

// ---- cards ----------------------------------------------------------------------

TCustomerCreditCard::TCustomerCreditCard() {
    DB = std::make_unique<TCustomerCreditCardDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

QString TCustomerCreditCard::ExpirySpecial() const {
    return platform::fromDateTimeValue(CardExpiryDate).date().toString(QStringLiteral("MMyy"));
}

void TCustomerCreditCard::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TCustomerCreditCard*>(source)) {
        if (!Customer)
            Customer = s->Customer;
        CardType = s->CardType;
        CardName = s->CardName;
        CardNumber = s->CardNumber;
        CardExpiryDate = s->CardExpiryDate;
    }
}

void TCustomerCreditCard::Clear() {
    TBASEObject::Clear();
    CardType.clear();
    CardName.clear();
    CardNumber.clear();
    CardExpiryDate = 0;
}

void TCustomerCreditCardDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"CustomerID", "CardType", "CardName", "CardNumber", "CardExpiryDate"})
        lines.Add(QString::fromLatin1(c));
}

void TCustomerCreditCardDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    auto* c = static_cast<TCustomerCreditCard*>(OwnerObject());
    lines.AddValue(SqlInt(c->Customer ? c->Customer->ID : 0));
    lines.AddValue(SqlText(c->CardType));
    lines.AddValue(SqlText(c->CardName));
    lines.AddValue(SqlText(c->CardNumber));
    lines.AddValue(SqlDate(c->CardExpiryDate));
}

void TCustomerCreditCardDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* c = static_cast<TCustomerCreditCard*>(OwnerObject());
    c->CardType = text(q, "CardType");
    c->CardName = text(q, "CardName");
    c->CardNumber = text(q, "CardNumber");
    c->CardExpiryDate = date(q, "CardExpiryDate");
}

void TCustomerCreditCardDB::NextObject(TBASEQuery& q) {
    static_cast<TmgrCustomerCreditCard*>(OwnerManager())->Add()->DB->LoadObject(q);
}

void TCustomerCreditCardDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrCustomerCreditCard*>(OwnerManager()); m && m->Customer)
        lines.Add(QStringLiteral("  ( CustomerID = ? )"), {SqlInt(m->Customer->ID)});
}

TmgrCustomerCreditCard::TmgrCustomerCreditCard() {
    DB = std::make_unique<TCustomerCreditCardDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

TCustomerCreditCard* TmgrCustomerCreditCard::Add() {
    TCustomerCreditCard* c = TBASEObjectManagerOf<TCustomerCreditCard>::Add();
    c->Customer = Customer;
    return c;
}

void TmgrCustomerCreditCard::LoadFromReferenceObject(const TBASEObject* object) {
    if (object)
        Add()->Assign(object);
}

TCustomerCreditCard* TmgrCustomerCreditCard::ObjectByCardNumber(const QString& number) const {
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TCustomerCreditCard*>(o.get())->CardNumber == number)
            return static_cast<TCustomerCreditCard*>(o.get());
    return nullptr;
}

// ---- escrow payments ----------------------------------------------------------------

TCustomerEscrowPayment::TCustomerEscrowPayment() {
    DB = std::make_unique<TCustomerEscrowPaymentDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TCustomerEscrowPayment::ImportPaymentDetailsFromCustomer() {
    if (!Customer)
        return;
    PaymentType = Customer->PaymentType;
    if (TCustomerCreditCard* card = Customer->DefaultCreditCard) {
        PaymentCCType = card->CardType;
        PaymentCCName = card->CardName;
        PaymentCCNumber = card->CardNumber;
        PaymentCCExpiry = card->CardExpiryDate;
    } else {
        PaymentCCType.clear();
        PaymentCCName.clear();
        PaymentCCNumber.clear();
        PaymentCCExpiry = 0;
    }
}

void TCustomerEscrowPayment::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TCustomerEscrowPayment*>(source)) {
        if (!Customer)
            Customer = s->Customer;
        PaymentType = s->PaymentType;
        PaymentCCType = s->PaymentCCType;
        PaymentCCName = s->PaymentCCName;
        PaymentCCNumber = s->PaymentCCNumber;
        PaymentCCExpiry = s->PaymentCCExpiry;
        Amount = s->Amount;
        DateCreated = s->DateCreated;
        Comments = s->Comments;
    }
}

void TCustomerEscrowPayment::Clear() {
    TBASEObject::Clear();
    PaymentType = ptCash;
    PaymentCCType.clear();
    PaymentCCName.clear();
    PaymentCCNumber.clear();
    PaymentCCExpiry = Amount = DateCreated = 0;
    Comments.clear();
}

void TCustomerEscrowPaymentDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"CustomerID", "PaymentTypeID", "PaymentCCType", "PaymentCCName", "PaymentCCNumber",
                          "PaymentCCExpiry", "Amount", "DateCreated", "Comments"})
        lines.Add(QString::fromLatin1(c));
}

void TCustomerEscrowPaymentDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    auto* p = static_cast<TCustomerEscrowPayment*>(OwnerObject());
    CheckAmount(lines, p->Amount, QStringLiteral("An escrow payment's amount"));
    lines.AddValue(SqlInt(p->Customer ? p->Customer->ID : 0));
    lines.AddValue(SqlInt(p->GetPaymentTypeAsInteger()));
    lines.AddValue(SqlText(p->PaymentCCType));
    lines.AddValue(SqlText(p->PaymentCCName));
    lines.AddValue(SqlText(p->PaymentCCNumber));
    lines.AddValue(SqlDate(p->PaymentCCExpiry));
    lines.AddValue(SqlPlaces(p->Amount, 10));
    lines.AddValue(SqlDate(p->DateCreated));
    lines.AddValue(SqlText(p->Comments));
}

void TCustomerEscrowPaymentDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* p = static_cast<TCustomerEscrowPayment*>(OwnerObject());
    p->SetPaymentTypeAsInteger(integer(q, "PaymentTypeID"));
    p->PaymentCCType = text(q, "PaymentCCType");
    p->PaymentCCName = text(q, "PaymentCCName");
    p->PaymentCCNumber = text(q, "PaymentCCNumber");
    p->PaymentCCExpiry = date(q, "PaymentCCExpiry");
    p->Amount = real(q, "Amount");
    p->DateCreated = date(q, "DateCreated");
    p->Comments = text(q, "Comments");
}

void TCustomerEscrowPaymentDB::NextObject(TBASEQuery& q) {
    static_cast<TmgrCustomerEscrowPayment*>(OwnerManager())->Add()->DB->LoadObject(q);
}

void TCustomerEscrowPaymentDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrCustomerEscrowPayment*>(OwnerManager()); m && m->Customer)
        lines.Add(QStringLiteral("  ( CustomerID = ? )"), {SqlInt(m->Customer->ID)});
}

TmgrCustomerEscrowPayment::TmgrCustomerEscrowPayment() {
    DB = std::make_unique<TCustomerEscrowPaymentDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

TCustomerEscrowPayment* TmgrCustomerEscrowPayment::Add() {
    TCustomerEscrowPayment* p = TBASEObjectManagerOf<TCustomerEscrowPayment>::Add();
    p->Customer = Customer;
    return p;
}

void TmgrCustomerEscrowPayment::LoadFromReferenceObject(const TBASEObject* object) {
    if (object)
        Add()->Assign(object);
}

TCustomerEscrowPayment* TmgrCustomerEscrowPayment::ObjectByPaymentCCNumber(const QString& number) const {
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TCustomerEscrowPayment*>(o.get())->PaymentCCNumber == number)
            return static_cast<TCustomerEscrowPayment*>(o.get());
    return nullptr;
}

double TmgrCustomerEscrowPayment::CalculatedTotalAmount() const {
    auto g = LockList();
    double sum = 0;
    for (const auto& o : GetList())
        sum += static_cast<TCustomerEscrowPayment*>(o.get())->Amount;
    return sum;
}

// ---- TCustomer ------------------------------------------------------------------------

TCustomer::TCustomer() {
    DB = std::make_unique<TCustomerDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->SetDisplayStringShort();
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = CustomerRef;
    LoadFromReferenceFlag = CustomerRef != nullptr;
    Clear();
}

TCustomer::~TCustomer() { DestroySubjects(); }

void TCustomer::SetLogicalIDAsString(const QString& text) {
    bool ok = false;
    const qint32 n = text.trimmed().toInt(&ok);
    LogicalID = ok ? n : 0;
}

bool TCustomer::LogicalIDExistsInIDList(const QString& list) const {
    return integerItems(list).contains(LogicalID);
}

void TCustomer::setAddressLine(int i, const QString& text) {
    while (MailAddress.size() <= i)
        MailAddress << QString();
    MailAddress[i] = text;
}

void TCustomer::ReconcileDefaultCreditCardPFromID() {
    ActivateSubjects(true, false);
    DefaultCreditCard = DefaultCreditCardID > 0 && CreditCards ? CreditCards->ByID(DefaultCreditCardID) : nullptr;
}

void TCustomer::ReconcileDefaultCreditCardPFromNumber(const QString& number) {
    ActivateSubjects(true, false);
    DefaultCreditCard = CreditCards ? CreditCards->ObjectByCardNumber(number) : nullptr;
}

void TCustomer::ReconcileDefaultCreditCardIDFromP() {
    if (DefaultCreditCard)
        DefaultCreditCardID = DefaultCreditCard->ID;
}

double TCustomer::CalculatedEscrowPayments() {
    ActivateSubjects(true, false);
    return EscrowPayments ? EscrowPayments->CalculatedTotalAmount() : 0;
}

double TCustomer::CalculatedEscrowTransactions() {
    TmgrSuiteOrderTransaction list;
    list.DB->DirectorCode = DB->DirectorCode;
    list.Filter.Customer = this;
    list.Filter.EscrowMode = 1;
    list.Reload();
    return list.CalculatedTotalAmount();
}

std::unique_ptr<TSuiteDiscount> TCustomer::GetSuiteDiscount() const {
    auto d = std::make_unique<TSuiteDiscount>();
    if (SuiteDiscountID > 0) {
        d->ID = SuiteDiscountID;
        d->Load();
    }
    return d;
}

std::unique_ptr<TServiceCharge> TCustomer::GetServiceCharge(TCustomerOrderKind kind) const {
    auto c = std::make_unique<TServiceCharge>();
    if (const qint32 id = ServiceChargeID[kind]; id > 0) {
        c->ID = id;
        c->Load();
    }
    return c;
}

void TCustomer::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TCustomer*>(source);
    if (!s)
        return;
    LogicalID = s->LogicalID;
    Name = s->Name;
    MailAddress = s->MailAddress;
    MailList = s->MailList;
    ContactName = s->ContactName;
    ContactPhone = s->ContactPhone;
    ContactMobile = s->ContactMobile;
    ContactFax = s->ContactFax;
    ContactEmail = s->ContactEmail;
    TaxStatus = s->TaxStatus;
    CreditLimit = s->CreditLimit;
    SuiteDiscountID = s->SuiteDiscountID;
    PaymentType = s->PaymentType;
    PaymentComment = s->PaymentComment;
    PaymentInvDaysDue = s->PaymentInvDaysDue;
    DefaultCreditCardID = s->DefaultCreditCardID;
    ReportApprovers = s->ReportApprovers;
    ReportOmitTip = s->ReportOmitTip;
    CommissionPayable = s->CommissionPayable;
    Temporary = s->Temporary;
    PriceLevelID = s->PriceLevelID;
    StockFamilyID = s->StockFamilyID;
    ServiceChargeID = s->ServiceChargeID;
    CaptainComments = s->CaptainComments;
    OrderComments = s->OrderComments;
    Password = s->Password;
    EventTypeID = s->EventTypeID;
    Balance = s->Balance;
    EventID = s->EventID;
    IsDeleted = s->IsDeleted;
    Code = s->Code;
    PreAuthItems = s->PreAuthItems;
    ServiceDescriptionID = s->ServiceDescriptionID;
    DefaultCreditCard = nullptr;
    if (CreditCards) {
        if (s->DefaultCreditCardID >= 1)
            DefaultCreditCard = CreditCards->ByID(s->DefaultCreditCardID);
        else if (s->DefaultCreditCard)
            DefaultCreditCard = CreditCards->ObjectByCardNumber(s->DefaultCreditCard->CardNumber);
    }
}

void TCustomer::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Name.clear();
    MailAddress.clear();
    MailList = true;
    for (auto* a : {&ContactName, &ContactPhone, &ContactMobile, &ContactFax, &ContactEmail})
        a->fill(QString());
    TaxStatus = ctTaxed;
    CreditLimit = 1000000.0;
    SuiteDiscountID = 0;
    PaymentType = ptCash;
    PaymentComment.clear();
    PaymentInvDaysDue = 0;
    DefaultCreditCardID = 0;
    ReportApprovers.clear();
    ReportOmitTip = false;
    CommissionPayable = true;
    Temporary = false;
    PriceLevelID.fill(0);
    StockFamilyID.fill(0);
    ServiceChargeID.fill(0);
    CaptainComments.clear();
    OrderComments.clear();
    Password.clear();
    EventTypeID = 0;
    Balance = 0;
    EventID = 0;
    IsDeleted = false;
    Code.clear();
    PreAuthItems = false;
    ServiceDescriptionID = 0;
    DefaultCreditCard = nullptr;
}

QString TCustomer::DisplayString() const {
    return GUI && GUI->IsDisplayStringBoth() ? QStringLiteral("* ") + Name : Name;
}

bool TCustomer::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* c = dynamic_cast<const TCustomer*>(other);
    return c && c->LogicalID == LogicalID;
}

void TCustomer::CreateSubjects() {
    if (!Suites) {
        Suites = std::make_unique<TmgrCustomerSuite>();
        CreditCards = std::make_unique<TmgrCustomerCreditCard>();
        EscrowPayments = std::make_unique<TmgrCustomerEscrowPayment>();
    }
    Suites->Filter.Customer = this;
    CreditCards->Customer = this;
    EscrowPayments->Customer = this;
    for (TBASEObjectManager* m : std::initializer_list<TBASEObjectManager*>{Suites.get(), CreditCards.get(), EscrowPayments.get()})
        m->DB->DirectorCode = DB->DirectorCode;
    TBASEObject::CreateSubjects();
}

void TCustomer::DestroySubjects() {
    DefaultCreditCard = nullptr;
    Suites.reset();
    CreditCards.reset();
    EscrowPayments.reset();
    TBASEObject::DestroySubjects();
}

void TCustomer::AssignSubjects(const TBASEObject* source) {
    CreateSubjects();
    if (auto* s = dynamic_cast<const TCustomer*>(source)) {
        if (s->Suites)
            Suites->Assign(s->Suites.get());
        if (s->CreditCards)
            CreditCards->Assign(s->CreditCards.get());
        if (s->EscrowPayments)
            EscrowPayments->Assign(s->EscrowPayments.get());
        for (TBASEObjectManager* m : std::initializer_list<TBASEObjectManager*>{Suites.get(), CreditCards.get(), EscrowPayments.get()}) {
            auto g = m->LockList();
            for (const auto& o : m->GetList()) {
                if (auto* c = dynamic_cast<TCustomerCreditCard*>(o.get()))
                    c->Customer = this;
                else if (auto* p = dynamic_cast<TCustomerEscrowPayment*>(o.get()))
                    p->Customer = this;
                else if (auto* l = dynamic_cast<TCustomerSuite*>(o.get()))
                    l->Customer = this;
            }
        }
        DefaultCreditCard = DefaultCreditCardID > 0 ? CreditCards->ByID(DefaultCreditCardID) : nullptr;
    }
    TBASEObject::AssignSubjects(source);
}

void TCustomer::LoadSubjects() {
    if (ID == 0 || !Suites) {
        if (Suites)
            TBASEObject::LoadSubjects();
        return;
    }
    Suites->Reload();
    CreditCards->Reload();
    DefaultCreditCard = DefaultCreditCardID > 0 ? CreditCards->ByID(DefaultCreditCardID) : nullptr;
    EscrowPayments->Reload();
    TBASEObject::LoadSubjects();
}

void TCustomer::SaveSubjects() {
    if (!Suites)
        return;
    Suites->Filter.Customer = this;
    {
        auto g = Suites->LockList();
        for (const auto& o : Suites->GetList())
            static_cast<TCustomerSuite*>(o.get())->Customer = this;
    }
    Suites->Save();
    const qint32 before = DefaultCreditCardID;
    {
        auto g = CreditCards->LockList();
        for (const auto& o : CreditCards->GetList())
            static_cast<TCustomerCreditCard*>(o.get())->Customer = this;
    }
    CreditCards->Save();
    ReconcileDefaultCreditCardIDFromP();
    if (before == 0 && DefaultCreditCardID != 0) {
        // The default card was new: its ID is known only now.
        SetChanged();
        DB->Save();
    }
    {
        auto g = EscrowPayments->LockList();
        for (const auto& o : EscrowPayments->GetList())
            static_cast<TCustomerEscrowPayment*>(o.get())->Customer = this;
    }
    EscrowPayments->Save();
}

void TCustomer::SetSubjectsNew() {
    if (Suites) {
        Suites->SetAllNew();
        CreditCards->SetAllNew();
        EscrowPayments->SetAllNew();
    }
    TBASEObject::SetSubjectsNew();
}

void TCustomer::SetSubjectsRemoved() {
    if (Suites) {
        Suites->SetAllRemoved();
        CreditCards->SetAllRemoved();
        EscrowPayments->SetAllRemoved();
    }
}

// ---- TCustomerDB ------------------------------------------------------------------------

namespace {
const char* const kKinds[] = {"ADO", "EDO", "Restock", "Banquet", "Other"};
QStringList customerColumns() {
    QStringList c{QStringLiteral("LogicalID"), QStringLiteral("Name"), QStringLiteral("MailAddress"), QStringLiteral("MailList")};
    for (const char* suffix : {"", "2", "3"})
        for (const char* field : {"ContactName", "ContactPhone", "ContactMobile", "ContactFax", "ContactEmail"})
            c << QString::fromLatin1(field) + QString::fromLatin1(suffix);
    c << QStringLiteral("TaxStatusID") << QStringLiteral("CreditLimit") << QStringLiteral("SuiteDiscountID")
      << QStringLiteral("PaymentTypeID") << QStringLiteral("PaymentComment") << QStringLiteral("PaymentInvDaysDue")
      << QStringLiteral("DefaultCreditCardID") << QStringLiteral("ReportApprovers") << QStringLiteral("ReportOmitTip")
      << QStringLiteral("CommissionPayable") << QStringLiteral("Temporary");
    for (const char* k : kKinds)
        c << QString::fromLatin1(k) + QStringLiteral("PriceLevelID");
    for (int k : {0, 1, 3, 4})
        c << QString::fromLatin1(kKinds[k]) + QStringLiteral("StockFamilyID");
    for (const char* k : kKinds)
        c << QString::fromLatin1(k) + QStringLiteral("ServiceChargeID");
    c << QStringLiteral("CaptainComments") << QStringLiteral("OrderComments") << QStringLiteral("Password")
      << QStringLiteral("EventTypeID") << QStringLiteral("Balance") << QStringLiteral("EventID") << QStringLiteral("IsDeleted")
      << QStringLiteral("Code") << QStringLiteral("PreAuthItems") << QStringLiteral("ServiceDescriptionID");
    return c;
}
const QStringList& columns() {
    static const QStringList c = customerColumns();
    return c;
}
} // namespace

void TCustomerDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const QString& c : columns())
        lines.Add(c);
}

void TCustomerDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    auto* c = static_cast<TCustomer*>(OwnerObject());
    CheckAmount(lines, c->CreditLimit, QStringLiteral("A customer's credit limit"));
    CheckAmount(lines, c->Balance, QStringLiteral("A customer's balance"));
    lines.AddValue(SqlInt(c->LogicalID));
    lines.AddValue(SqlText(c->Name));
    QString address;
    for (const QString& l : c->MailAddress)
        address += l + QStringLiteral("\r\n");
    lines.AddValue(SqlText(address));
    lines.AddValue(SqlBool(c->MailList));
    for (int i = 0; i < 3; ++i)
        for (const QString* f : {&c->ContactName[i], &c->ContactPhone[i], &c->ContactMobile[i], &c->ContactFax[i], &c->ContactEmail[i]})
            lines.AddValue(SqlText(*f));
    lines.AddValue(SqlInt(c->GetTaxStatusAsInteger()));
    lines.AddValue(SqlPlaces(c->CreditLimit, 2));
    lines.AddValue(SqlInt(c->SuiteDiscountID));
    lines.AddValue(SqlInt(c->GetPaymentTypeAsInteger()));
    lines.AddValue(SqlText(c->PaymentComment));
    lines.AddValue(SqlInt(c->PaymentInvDaysDue));
    lines.AddValue(SqlInt(c->DefaultCreditCardID));
    lines.AddValue(SqlText(c->ReportApprovers));
    lines.AddValue(SqlBool(c->ReportOmitTip));
    lines.AddValue(SqlBool(c->CommissionPayable));
    lines.AddValue(SqlBool(c->Temporary));
    for (qint32 id : c->PriceLevelID)
        lines.AddValue(SqlInt(id));
    for (int k : {0, 1, 3, 4})
        lines.AddValue(SqlInt(c->StockFamilyID[k]));
    for (qint32 id : c->ServiceChargeID)
        lines.AddValue(SqlInt(id));
    lines.AddValue(SqlText(c->CaptainComments));
    lines.AddValue(SqlText(c->OrderComments));
    lines.AddValue(SqlText(c->Password));
    lines.AddValue(SqlInt(c->EventTypeID));
    lines.AddValue(SqlPlaces(c->Balance, 2));
    lines.AddValue(SqlInt(c->EventID));
    lines.AddValue(SqlBool(c->IsDeleted));
    lines.AddValue(SqlText(c->Code));
    lines.AddValue(SqlBool(c->PreAuthItems));
    lines.AddValue(SqlInt(c->ServiceDescriptionID));
}

void TCustomerDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* c = static_cast<TCustomer*>(OwnerObject());
    c->LogicalID = integer(q, "LogicalID");
    c->Name = text(q, "Name");
    c->MailAddress = text(q, "MailAddress").split(QStringLiteral("\r\n"));
    if (!c->MailAddress.isEmpty() && c->MailAddress.last().isEmpty())
        c->MailAddress.removeLast();
    c->MailList = flag(q, "MailList");
    for (int i = 0; i < 3; ++i) {
        const QString suffix = i == 0 ? QString() : QString::number(i + 1);
        c->ContactName[i] = q.FieldByName(QStringLiteral("ContactName") + suffix).AsString();
        c->ContactPhone[i] = q.FieldByName(QStringLiteral("ContactPhone") + suffix).AsString();
        c->ContactMobile[i] = q.FieldByName(QStringLiteral("ContactMobile") + suffix).AsString();
        c->ContactFax[i] = q.FieldByName(QStringLiteral("ContactFax") + suffix).AsString();
        c->ContactEmail[i] = q.FieldByName(QStringLiteral("ContactEmail") + suffix).AsString();
    }
    c->SetTaxStatusAsInteger(integer(q, "TaxStatusID"));
    c->CreditLimit = real(q, "CreditLimit");
    c->SuiteDiscountID = integer(q, "SuiteDiscountID");
    c->SetPaymentTypeAsInteger(integer(q, "PaymentTypeID"));
    c->PaymentComment = text(q, "PaymentComment");
    c->PaymentInvDaysDue = integer(q, "PaymentInvDaysDue");
    c->DefaultCreditCardID = integer(q, "DefaultCreditCardID");
    c->ReportApprovers = text(q, "ReportApprovers");
    c->ReportOmitTip = flag(q, "ReportOmitTip");
    c->CommissionPayable = flag(q, "CommissionPayable");
    c->Temporary = flag(q, "Temporary");
    for (int k = 0; k < 5; ++k) {
        c->PriceLevelID[k] = q.FieldByName(QString::fromLatin1(kKinds[k]) + QStringLiteral("PriceLevelID")).AsInteger();
        c->ServiceChargeID[k] = q.FieldByName(QString::fromLatin1(kKinds[k]) + QStringLiteral("ServiceChargeID")).AsInteger();
        if (k != okRestock)
            c->StockFamilyID[k] = q.FieldByName(QString::fromLatin1(kKinds[k]) + QStringLiteral("StockFamilyID")).AsInteger();
    }
    c->CaptainComments = text(q, "CaptainComments");
    c->OrderComments = text(q, "OrderComments");
    c->Password = text(q, "Password");
    c->EventTypeID = integer(q, "EventTypeID");
    c->Balance = real(q, "Balance");
    c->EventID = integer(q, "EventID");
    c->IsDeleted = flag(q, "IsDeleted");
    c->Code = text(q, "Code");
    c->PreAuthItems = flag(q, "PreAuthItems");
    c->ServiceDescriptionID = integer(q, "ServiceDescriptionID");
}

void TCustomerDB::NextObject(TBASEQuery& q) { static_cast<TmgrCustomer*>(OwnerManager())->Add()->DB->LoadObject(q); }

void TCustomerDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("update tblCustomer set IsDeleted = 'Y'"));
    lines.Add(QStringLiteral("WHERE ID = ?"), {SqlInt(OwnerObject() ? OwnerObject()->ID : 0)});
}

void TCustomerDB::GetWhereSQL(TSQLStrings& lines) {
    auto* c = dynamic_cast<TCustomer*>(OwnerObject());
    if (c && c->MatchByKey && c->LogicalID != 0) {
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(c->LogicalID)});
        return;
    }
    TBASEObjectDB::GetWhereSQL(lines);
}

void TCustomerDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrCustomer*>(OwnerManager());
    if (!m)
        return;
    const TfltCustomer& f = m->Filter;
    if (!f.LogicalIDList.trimmed().isEmpty()) {
        QStringList numbers;
        for (qint64 n : integerItems(f.LogicalIDList))
            numbers << QString::number(n);
        // A list with no number in it matches nobody.
        AddIDListCondition(lines, QStringLiteral("LogicalID"), numbers.isEmpty() ? QStringLiteral("-1") : numbers.join(QLatin1Char(',')));
        if (numbers.isEmpty())
            lines.Add(QStringLiteral("  ( 1 = 0 )"));
    }
    AddSubstringCondition(lines, QStringLiteral("Name"), f.Name);
    if (f.Suite)
        lines.Add(QStringLiteral("  ( ID in ( select CustomerID from tblCustomerSuite where SuiteID = ? ) )"), {SqlInt(f.Suite->ID)});
    if (f.EventTypeID != 0)
        lines.Add(QStringLiteral("  ( EventTypeID = ? )"), {SqlInt(f.EventTypeID)});
    if (f.EventID != 0)
        lines.Add(QStringLiteral("  ( EventID = ? )"), {SqlInt(f.EventID)});
    if (f.Deleted != bfUnfiltered)
        lines.Add(QStringLiteral("  ( COALESCE(IsDeleted, 'N') = ? )"), {SqlText(f.Deleted == bfFilterYes ? QStringLiteral("Y") : QStringLiteral("N"))});
    if (f.Email == bfFilterYes)
        lines.Add(QStringLiteral("  ( COALESCE(ContactEmail, '') <> '' )"));
    else if (f.Email == bfFilterNo)
        lines.Add(QStringLiteral("  ( COALESCE(ContactEmail, '') = '' )"));
}

void TfltCustomer::Clear() {
    LogicalIDList.clear();
    Name.clear();
    Suite = nullptr;
    EventTypeID = EventID = 0;
    ExclusiveEventMatch = false;
    Deleted = bfFilterNo;
    Email = bfUnfiltered;
}

bool TfltCustomer::Match(TCustomer& c) const {
    bool pass = true;
    if (!LogicalIDList.isEmpty())
        pass = c.LogicalIDExistsInIDList(LogicalIDList);
    if (pass && !Name.isEmpty())
        pass = c.Name.contains(Name, Qt::CaseInsensitive);
    if (pass && Suite) {
        c.ActivateSubjects(true, false);
        pass = c.Suites && c.Suites->ObjectBySuite(Suite) != nullptr;
    }
    const qint32 et = c.EventTypeID, ev = c.EventID;
    if (ExclusiveEventMatch && pass && EventTypeID != 0 && EventID != 0) {
        pass = (et == 0 && ev == 0) || (et == EventTypeID && ev == 0) || (ev == EventID && et == 0);
    } else {
        if (pass && EventTypeID != 0)
            pass = et == EventTypeID || et == 0;
        if (pass && EventID != 0)
            pass = ev == EventID || ev == 0;
    }
    if (pass)
        pass = MatchBoolean(Deleted, c.IsDeleted);
    if (pass)
        pass = MatchBoolean(Email, !c.ContactEmail[0].isEmpty());
    return pass;
}

TmgrCustomer::TmgrCustomer() {
    DB = std::make_unique<TCustomerDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = CustomerRef;
    LoadFromReferenceFlag = CustomerRef != nullptr;
}

void TmgrCustomer::LoadFromReferenceObject(const TBASEObject* object) {
    auto* c = dynamic_cast<const TCustomer*>(object);
    if (!c)
        return;
    // The suite test activates the candidate's own list, so it runs on a copy.
    if (Filter.Suite) {
        TCustomer probe;
        probe.Assign(c);
        if (!Filter.Match(probe))
            return;
    } else if (!Filter.Match(const_cast<TCustomer&>(*c))) {
        return;
    }
    Add()->Assign(c);
}

TCustomer* TmgrCustomer::ObjectByLogicalID(qint32 n) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TCustomer*>(o.get())->LogicalID == n)
            return static_cast<TCustomer*>(o.get());
    return nullptr;
}

QString TmgrCustomer::DescriptionList() const {
    auto g = LockList();
    QStringList names;
    for (const auto& o : GetList())
        names << static_cast<TCustomer*>(o.get())->Name;
    return names.join(QStringLiteral(", "));
}

bool TmgrCustomer::ExportExclusiveCustomers(const TmgrCustomer* other, TmgrCustomer* target) const {
    if (!other || !target)
        return false;
    auto g = LockList();
    for (const auto& o : GetList()) {
        TBASEObject* there = other->ObjectByID(o->ID);
        if (!there || there->IsRemoved())
            target->Add()->Assign(o.get());
    }
    return true;
}

bool CustomerNameExists(qint32 id, const QString& name) {
    TCustomer probe;
    TSQLStrings lines;
    lines.Add(QStringLiteral("(Name = ?)"), {SqlText(name)});
    lines.Add(QStringLiteral("and (ID <> ?)"), {SqlInt(id)});
    return probe.DB->DataInstancesWhereSQL(lines) > 0;
}

bool CustomerLogicalIDExists(qint32 id, qint32 logicalID) {
    TCustomer probe;
    TSQLStrings lines;
    lines.Add(QStringLiteral("(LogicalID = ?)"), {SqlInt(logicalID)});
    lines.Add(QStringLiteral("and (ID <> ?)"), {SqlInt(id)});
    return probe.DB->DataInstancesWhereSQL(lines) > 0;
}

void InstallCustomerKinds() {
    using C = TColumnDecl;
    const TColumnKind I = TColumnKind::Integer, F = TColumnKind::Float, T = TColumnKind::Text, D = TColumnKind::DateTime;
    std::vector<C> cols;
    for (const QString& c : columns()) {
        TColumnKind kind = T;
        int width = 50;
        if (c.endsWith(QLatin1String("ID")) || c == QLatin1String("PaymentInvDaysDue"))
            kind = I, width = 0;
        else if (c == QLatin1String("CreditLimit") || c == QLatin1String("Balance"))
            kind = F, width = 0;
        else if (c == QLatin1String("MailList") || c == QLatin1String("ReportOmitTip") || c == QLatin1String("CommissionPayable") ||
                 c == QLatin1String("Temporary") || c == QLatin1String("IsDeleted") || c == QLatin1String("PreAuthItems"))
            width = 1;
        else if (c == QLatin1String("MailAddress") || c.endsWith(QLatin1String("Comments")) || c == QLatin1String("PaymentComment"))
            width = 1000;
        cols.push_back(C{c, kind, width});
    }
    DeclareOwnTable({kCustomerTable, cols, {}, {{QStringLiteral("LogicalID")}}});
    DeclareOwnTable({kCustomerCreditCardTable,
                     {C{QStringLiteral("CustomerID"), I}, C{QStringLiteral("CardType"), T, 50}, C{QStringLiteral("CardName"), T, 100},
                      C{QStringLiteral("CardNumber"), T, 50}, C{QStringLiteral("CardExpiryDate"), D}, C{QStringLiteral("Code"), T, 20}},
                     {}, {{QStringLiteral("CustomerID")}}});
    DeclareOwnTable({kCustomerEscrowPaymentTable,
                     {C{QStringLiteral("CustomerID"), I}, C{QStringLiteral("PaymentTypeID"), I}, C{QStringLiteral("PaymentCCType"), T, 50},
                      C{QStringLiteral("PaymentCCName"), T, 100}, C{QStringLiteral("PaymentCCNumber"), T, 50},
                      C{QStringLiteral("PaymentCCExpiry"), D}, C{QStringLiteral("Amount"), F}, C{QStringLiteral("DateCreated"), D},
                      C{QStringLiteral("Comments"), T, 1000}, C{QStringLiteral("Code"), T, 20}},
                     {}, {{QStringLiteral("CustomerID")}}});
    if (!CustomerRef) {
        CustomerRef = new TmgrCustomer();
        CustomerRef->Filter.Deleted = bfUnfiltered;
        CustomerRef->SetAsReference();
    }
}

void RemoveCustomerKinds() {
    delete CustomerRef;
    CustomerRef = nullptr;
}

} // namespace objects::suites
