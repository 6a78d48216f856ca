/*
 * Keeps customers, each with three owned lists (suites, credit cards and escrow payments), and
 * finds them by filter, number or name. The Kind functions tie fields to columns, and the
 * companions add the conditions and amount checks. The default card is held twice, as a stored ID
 * and as a pointer into the card list, and the two are brought together after loading, copying and
 * saving. A filter works as SQL when rows are read and through Match when a list is filled from
 * the reference list CustomerRef. InstallCustomerKinds creates that list, which the constructors
 * pick up at the moment they run.
 */
#include "objects/suites/customer.h"

#include <QDate>

#include "framework/db/dialect.h"
#include "framework/db/director.h"
#include "objects/suites/customersuite.h"
#include "objects/suites/suiteorder.h"
#include "objects/venue/fieldname.h"
#include "platform/datetime.h"
#include "services/cardmask.h"
#include "objects/venue/venuekind.h"

using namespace framework::db;

namespace objects::suites {

// Null before InstallCustomerKinds and again after RemoveCustomerKinds. It is owned here and
// deleted by the latter.
TmgrCustomer* CustomerRef = nullptr;

namespace {
// Indexed by the payment type itself, so the texts must stay in the order of the enumeration from
// ptCash to ptADO.
const char* const kPaymentTexts[] = {"Cash", "Credit Card", "Invoice", "Escrow", "Credit", "Other", "Complimentary", "Paid to ADO"};

// Comma-list entries read as integers; entries that are not, or negative, are skipped.
QList<qint64> integerItems(const QString& list) {
    // Blanks around an entry do not matter: "4, x, -2, 9" gives 4 and 9.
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

// The stored code is one above the enumeration value, which leaves 0 for a type out of range.
int ReturnPaymentTypeAsInteger(int type) { return type >= ptCash && type <= ptADO ? type + 1 : 0; }
// Codes outside 1 to 8 read as ptCash. An out-of-range type written as 0 therefore comes back as
// cash.
TPaymentType ReturnIntegerAsPaymentType(qint64 code) { return code >= 1 && code <= 8 ? TPaymentType(code - 1) : ptCash; }
QString ReturnPaymentTypeAsString(int type) {
    return type >= ptCash && type <= ptADO ? QString::fromLatin1(kPaymentTexts[type]) : QString();
}
int ReturnCustomerTaxStatusAsInteger(int status) { return status == ctTaxed ? 1 : status == ctNotTaxed ? 2 : 0; }
// Only 2 means not taxed; 0 and unknown codes read as taxed.
TCustomerTaxStatus ReturnIntegerAsCustomerTaxStatus(qint64 code) { return code == 2 ? ctNotTaxed : ctTaxed; }
QString ReturnCustomerTaxStatusAsString(int status) {
    return status == ctTaxed ? QStringLiteral("Taxed") : status == ctNotTaxed ? QStringLiteral("Not Taxed") : QString();
}

QString ReturnCreditCardMasked(const QString& number) { return services::MaskedCardNumber(number); }

// ---- cards ----------------------------------------------------------------------

// A card's owner stays through Assign and Clear.
const TKindDecl<TCustomerCreditCard>& TCustomerCreditCard::Kind() {
    using C = TCustomerCreditCard;
    static const TKindDecl<C> k{kCustomerCreditCardTable,
                                {Owner<&C::Customer>("CustomerID", ocKeepOwn), Column<&C::CardType>("CardType"),
                                 Column<&C::CardName>("CardName", 100), Column<&C::CardNumber>("CardNumber", 50, crSecret),
                                 Column<&C::CardExpiryDate>("CardExpiryDate", 0, crPlain, TColumnKind::DateTime)},
                                {{}, {{QStringLiteral("Code"), TColumnKind::Text, 20}}, {}, {{QStringLiteral("CustomerID")}}},
                                {.deletedByCode = true}};
    return k;
}

TCustomerCreditCard::TCustomerCreditCard() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }

// Month first, then the two-digit year: an expiry in March 2027 gives 0327.
QString TCustomerCreditCard::ExpirySpecial() const {
    return platform::fromDateTimeValue(CardExpiryDate).date().toString(QStringLiteral("MMyy"));
}

// A list without a customer gets no condition and so covers the cards of all customers.
void TCustomerCreditCardDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrCustomerCreditCard*>(OwnerManager()); m && m->Customer)
        lines.Add(QStringLiteral("  ( CustomerID = ? )"), {SqlInt(m->Customer->ID)});
}

// The comparison is exact, so the number must be written as it is stored, spaces included. Null
// when no card has it.
TCustomerCreditCard* TmgrCustomerCreditCard::ObjectByCardNumber(const QString& number) const {
    return FirstWhere([&](const TCustomerCreditCard& x) { return x.CardNumber == number; });
}

// ---- escrow payments ----------------------------------------------------------------

// An entry's owner stays through Assign and Clear; amounts keep ten decimals.
const TKindDecl<TCustomerEscrowPayment>& TCustomerEscrowPayment::Kind() {
    using P = TCustomerEscrowPayment;
    static const TKindDecl<P> k{kCustomerEscrowPaymentTable,
                                {Owner<&P::Customer>("CustomerID", ocKeepOwn), PaymentTypeColumn<P>(),
                                 Column<&P::PaymentCCType>("PaymentCCType"), Column<&P::PaymentCCName>("PaymentCCName", 100),
                                 Column<&P::PaymentCCNumber>("PaymentCCNumber", 50, crSecret),
                                 Column<&P::PaymentCCExpiry>("PaymentCCExpiry", 0, crPlain, TColumnKind::DateTime),
                                 Rounded<&P::Amount, 10>("Amount"),
                                 Column<&P::DateCreated>("DateCreated", 0, crPlain, TColumnKind::DateTime),
                                 Column<&P::Comments>("Comments", 1000)},
                                {{}, {{QStringLiteral("Code"), TColumnKind::Text, 20}}, {}, {{QStringLiteral("CustomerID")}}},
                                {.deletedByCode = true}};
    return k;
}

TCustomerEscrowPayment::TCustomerEscrowPayment() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }

// Uses the customer's default card pointer, not its ID, so the customer's cards have to be loaded
// and reconciled first. Without a customer the entry stays as it is.
void TCustomerEscrowPayment::ImportPaymentDetailsFromCustomer() {
    if (!Customer)
        return;
    PaymentType = Customer->PaymentType;
    CopyPaymentCard(*this, Customer->DefaultCreditCard);
}

void TCustomerEscrowPaymentDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    CheckAmount(lines, static_cast<TCustomerEscrowPayment*>(OwnerObject())->Amount, QStringLiteral("An escrow payment's amount"));
}

void TCustomerEscrowPaymentDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrCustomerEscrowPayment*>(OwnerManager()); m && m->Customer)
        lines.Add(QStringLiteral("  ( CustomerID = ? )"), {SqlInt(m->Customer->ID)});
}

TCustomerEscrowPayment* TmgrCustomerEscrowPayment::ObjectByPaymentCCNumber(const QString& number) const {
    return FirstWhere([&](const TCustomerEscrowPayment& x) { return x.PaymentCCNumber == number; });
}

// Entries marked removed count until they leave the list. An empty list gives 0.
double TmgrCustomerEscrowPayment::CalculatedTotalAmount() const {
    auto g = LockList();
    double sum = 0;
    for (const auto& o : GetList())
        sum += static_cast<TCustomerEscrowPayment*>(o.get())->Amount;
    return sum;
}

// ---- TCustomer ------------------------------------------------------------------------

TCustomer::TCustomer() : TKindObject(CustomerRef) {
    GUI->SetDisplayStringShort();
    GUI->ShowRemovedAsInactive = true;
    // Gives a new customer the same defaults as a cleared one, those of ClearRest among them.
    Clear();
}

// The lists and their entries point back to this customer, so they are dropped while it is still
// whole.
TCustomer::~TCustomer() { DestroySubjects(); }

// Text that is no number, or too large for 32 bits, becomes 0, which GetWhereSQL treats as having
// no logical ID.
void TCustomer::SetLogicalIDAsString(const QString& text) {
    bool ok = false;
    const qint32 n = text.trimmed().toInt(&ok);
    LogicalID = ok ? n : 0;
}

// Compares numbers, not text, so an entry "007" matches customer 7. A negative logical ID is never
// found, because such entries are skipped.
bool TCustomer::LogicalIDExistsInIDList(const QString& list) const {
    return integerItems(list).contains(LogicalID);
}

void TCustomer::setAddressLine(int i, const QString& text) {
    while (MailAddress.size() <= i)
        MailAddress << QString();
    MailAddress[i] = text;
}

// Activates the lists first, since the pointer must lead to a card in them. An ID of 0, or one
// that no card has, gives no default card.
void TCustomer::ReconcileDefaultCreditCardPFromID() {
    ActivateSubjects(true, false);
    DefaultCreditCard = DefaultCreditCardID > 0 && CreditCards ? CreditCards->ByID(DefaultCreditCardID) : nullptr;
}

// Sets the pointer only. DefaultCreditCardID keeps its old value until
// ReconcileDefaultCreditCardIDFromP runs, as it does when the subjects are saved.
void TCustomer::ReconcileDefaultCreditCardPFromNumber(const QString& number) {
    ActivateSubjects(true, false);
    DefaultCreditCard = CreditCards ? CreditCards->ObjectByCardNumber(number) : nullptr;
}

// Without a pointer the ID is left alone, so a stored default survives when the cards were not
// loaded. Taking the default away therefore means setting the ID to 0 as well.
void TCustomer::ReconcileDefaultCreditCardIDFromP() {
    if (DefaultCreditCard)
        DefaultCreditCardID = DefaultCreditCard->ID;
}

double TCustomer::CalculatedEscrowPayments() {
    ActivateSubjects(true, false);
    return EscrowPayments ? EscrowPayments->CalculatedTotalAmount() : 0;
}

// Builds a list of its own and reads it at each call, so the result reflects stored transactions
// and not unsaved ones. The list works under the customer's DirectorCode.
double TCustomer::CalculatedEscrowTransactions() {
    TmgrSuiteOrderTransaction list;
    list.DB->DirectorCode = DB->DirectorCode;
    list.Filter.Customer = this;
    list.Filter.EscrowMode = 1;
    list.Reload();
    return list.CalculatedTotalAmount();
}

// The caller owns the result, which is never null: without a discount ID it is a blank discount
// that was not loaded. Each call loads it again.
std::unique_ptr<TSuiteDiscount> TCustomer::GetSuiteDiscount() const {
    auto d = std::make_unique<TSuiteDiscount>();
    if (SuiteDiscountID > 0) {
        d->ID = SuiteDiscountID;
        d->Load();
    }
    return d;
}

// The order kind is used directly as the array index, so it must be a real kind. An ID of 0 gives
// a blank charge, not null.
std::unique_ptr<TServiceCharge> TCustomer::GetServiceCharge(TCustomerOrderKind kind) const {
    auto c = std::make_unique<TServiceCharge>();
    if (const qint32 id = ServiceChargeID[kind]; id > 0) {
        c->ID = id;
        c->Load();
    }
    return c;
}

// The restock stock family is no column: it is copied and cleared here. The
// default card is the copy's entry of the source's.
void TCustomer::AssignRest(const TCustomer& s) {
    StockFamilyID[okRestock] = s.StockFamilyID[okRestock];
    // The pointer must lead into this customer's own cards; one into the source's list would
    // dangle once the source is destroyed.
    DefaultCreditCard = nullptr;
    if (CreditCards) {
        // The ID decides when there is one. A default card that has not been saved yet has no ID,
        // so it is found by its number instead.
        if (s.DefaultCreditCardID >= 1)
            DefaultCreditCard = CreditCards->ByID(s.DefaultCreditCardID);
        else if (s.DefaultCreditCard)
            DefaultCreditCard = CreditCards->ObjectByCardNumber(s.DefaultCreditCard->CardNumber);
    }
}

// A cleared customer is on the mail list, pays commission and has the
// usual credit limit.
void TCustomer::ClearRest() {
    MailList = true;
    CommissionPayable = true;
    CreditLimit = 1000000.0;
    StockFamilyID[okRestock] = 0;
    DefaultCreditCard = nullptr;
}

QString TCustomer::DisplayString() const {
    return GUI && GUI->IsDisplayStringBoth() ? QStringLiteral("* ") + Name : Name;
}

// Compares the logical ID alone; the database ID and the name do not count, and two customers with
// logical ID 0 match.
bool TCustomer::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* c = dynamic_cast<const TCustomer*>(other);
    return c && c->LogicalID == LogicalID;
}

void TCustomer::CreateSubjects() {
    // The three lists are created together and destroyed together, which is why other methods test
    // Suites alone before using all three. Lists that exist are kept, so a repeated call only
    // renews their links.
    if (!Suites) {
        Suites = std::make_unique<TmgrCustomerSuite>();
        CreditCards = std::make_unique<TmgrCustomerCreditCard>();
        EscrowPayments = std::make_unique<TmgrCustomerEscrowPayment>();
    }
    // These links restrict what the lists load to this customer's rows.
    Suites->Filter.Customer = this;
    CreditCards->Customer = this;
    EscrowPayments->Customer = this;
    for (TBASEObjectManager* m : std::initializer_list<TBASEObjectManager*>{Suites.get(), CreditCards.get(), EscrowPayments.get()})
        m->DB->DirectorCode = DB->DirectorCode;
    TBASEObject::CreateSubjects();
}

void TCustomer::DestroySubjects() {
    // The default card belongs to the card list, so the pointer goes before the list does.
    DefaultCreditCard = nullptr;
    Suites.reset();
    CreditCards.reset();
    EscrowPayments.reset();
    TBASEObject::DestroySubjects();
}

// Makes this customer's own lists, then copies those the source has. A source list that was never
// created leaves the one here as it was.
void TCustomer::AssignSubjects(const TBASEObject* source) {
    CreateSubjects();
    if (auto* s = dynamic_cast<const TCustomer*>(source)) {
        if (s->Suites)
            Suites->Assign(s->Suites.get());
        if (s->CreditCards)
            CreditCards->Assign(s->CreditCards.get());
        if (s->EscrowPayments)
            EscrowPayments->Assign(s->EscrowPayments.get());
        // A copied entry must name this customer as its owner, because the owner's ID is what gets
        // stored; one still naming the source would be saved under the source.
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
        // Filling the card list may have replaced the entry the old pointer led to, so it is
        // looked up again among the copies.
        DefaultCreditCard = DefaultCreditCardID > 0 ? CreditCards->ByID(DefaultCreditCardID) : nullptr;
    }
    TBASEObject::AssignSubjects(source);
}

void TCustomer::LoadSubjects() {
    // A customer with ID 0 has no stored rows to read, so its lists keep their entries and only
    // the base's step runs. Without lists nothing happens.
    if (ID == 0 || !Suites) {
        if (Suites)
            TBASEObject::LoadSubjects();
        return;
    }
    Suites->Reload();
    CreditCards->Reload();
    // Reloading the cards can destroy the entry pointed to, so the pointer is renewed straight
    // after it, from the stored ID.
    DefaultCreditCard = DefaultCreditCardID > 0 ? CreditCards->ByID(DefaultCreditCardID) : nullptr;
    EscrowPayments->Reload();
    TBASEObject::LoadSubjects();
}

// Needs the customer's own row to be saved already, because the entries store its ID. Each list's
// entries are given this customer as owner just before the list is saved.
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
    // Remembered to see whether saving the cards gave the default card its first ID. A change from
    // 0 to, say, 58 means the customer's row was written without it and has to be written once
    // more.
    const qint32 before = DefaultCreditCardID;
    {
        auto g = CreditCards->LockList();
        for (const auto& o : CreditCards->GetList())
            static_cast<TCustomerCreditCard*>(o.get())->Customer = this;
    }
    CreditCards->Save();
    // Has to follow the saving of the cards, as a new card has no ID before that.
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

// Only marks the entries; the lists and the default card pointer stay in place.
void TCustomer::SetSubjectsRemoved() {
    if (Suites) {
        Suites->SetAllRemoved();
        CreditCards->SetAllRemoved();
        EscrowPayments->SetAllRemoved();
    }
}

// ---- TCustomerDB ------------------------------------------------------------------------

// The mail address is kept as its lines, each ended by a line break; the
// flags are 'Y'/'N' texts, set only by "Y"; amounts keep two decimals.
const TKindDecl<TCustomer>& TCustomer::Kind() {
    using C = TCustomer;
    // One row per contact, and the names in a row must keep the order of the members given to
    // ElementRows below. The first row belongs to array index 0, whose e-mail address is the one
    // the filter tests.
    static const char* const kContacts[3][5] = {
        {"ContactName", "ContactPhone", "ContactMobile", "ContactFax", "ContactEmail"},
        {"ContactName2", "ContactPhone2", "ContactMobile2", "ContactFax2", "ContactEmail2"},
        {"ContactName3", "ContactPhone3", "ContactMobile3", "ContactFax3", "ContactEmail3"}};
    // Lines "Box 4" and "Town" are stored as one text with a line break after each, the last
    // included.
    auto address = Column<&C::MailAddress>("MailAddress", 1000);
    address.value = [](const C& c) {
        QString text;
        for (const QString& l : c.MailAddress)
            text += l + QStringLiteral("\r\n");
        return SqlText(text);
    };
    // The break after the last line makes the split yield one empty piece too many, which is
    // dropped; otherwise each load and save would add a blank line. A blank line that was really
    // last is kept, and an empty text gives no lines.
    address.read = [](C& c, const TFieldValue& f) {
        c.MailAddress = f.AsString().split(QStringLiteral("\r\n"));
        if (!c.MailAddress.isEmpty() && c.MailAddress.last().isEmpty())
            c.MailAddress.removeLast();
    };
    // Goes through the customer's integer accessors so that the column holds the status code and
    // not the enumeration's value.
    auto taxStatus = Column<&C::TaxStatus>("TaxStatusID");
    taxStatus.value = [](const C& c) { return SqlInt(c.GetTaxStatusAsInteger()); };
    taxStatus.read = [](C& c, const TFieldValue& f) { c.SetTaxStatusAsInteger(f.AsInteger()); };
    // Built once, on the first call, with copies of the two adjusted columns above. Joined puts
    // the three column groups into one list.
    static const TKindDecl<C> k{
        kCustomerTable,
        Joined<C>(
            {{Column<&C::LogicalID>("LogicalID"), Column<&C::Name>("Name"), address,
              Column<&C::MailList>("MailList", 1, crExactlyY, TColumnKind::Text)},
             ElementRows<&C::ContactName, &C::ContactPhone, &C::ContactMobile, &C::ContactFax, &C::ContactEmail>(kContacts),
             {taxStatus, Rounded<&C::CreditLimit, 2>("CreditLimit"), Column<&C::SuiteDiscountID>("SuiteDiscountID"),
              PaymentTypeColumn<C>(), Column<&C::PaymentComment>("PaymentComment", 1000),
              Column<&C::PaymentInvDaysDue>("PaymentInvDaysDue"), Column<&C::DefaultCreditCardID>("DefaultCreditCardID"),
              Column<&C::ReportApprovers>("ReportApprovers"), Column<&C::ReportOmitTip>("ReportOmitTip", 1, crExactlyY, TColumnKind::Text),
              Column<&C::CommissionPayable>("CommissionPayable", 1, crExactlyY, TColumnKind::Text), Column<&C::Temporary>("Temporary", 1, crExactlyY, TColumnKind::Text),
              Element<&C::PriceLevelID, okADO>("ADOPriceLevelID"), Element<&C::PriceLevelID, okEDO>("EDOPriceLevelID"),
              Element<&C::PriceLevelID, okRestock>("RestockPriceLevelID"),
              Element<&C::PriceLevelID, okBanquet>("BanquetPriceLevelID"),
              Element<&C::PriceLevelID, okOther>("OtherPriceLevelID"),
              Element<&C::StockFamilyID, okADO>("ADOStockFamilyID"), Element<&C::StockFamilyID, okEDO>("EDOStockFamilyID"),
              Element<&C::StockFamilyID, okBanquet>("BanquetStockFamilyID"),
              Element<&C::StockFamilyID, okOther>("OtherStockFamilyID"),
              Element<&C::ServiceChargeID, okADO>("ADOServiceChargeID"),
              Element<&C::ServiceChargeID, okEDO>("EDOServiceChargeID"),
              Element<&C::ServiceChargeID, okRestock>("RestockServiceChargeID"),
              Element<&C::ServiceChargeID, okBanquet>("BanquetServiceChargeID"),
              Element<&C::ServiceChargeID, okOther>("OtherServiceChargeID"),
              Column<&C::CaptainComments>("CaptainComments", 1000), Column<&C::OrderComments>("OrderComments", 1000),
              Column<&C::Password>("Password", 50, crSecret), Column<&C::EventTypeID>("EventTypeID"),
              Rounded<&C::Balance, 2>("Balance"), Column<&C::EventID>("EventID"), Column<&C::IsDeleted>("IsDeleted", 1, crExactlyY, TColumnKind::Text),
              Column<&C::Code>("Code"), Column<&C::PreAuthItems>("PreAuthItems", 1, crExactlyY, TColumnKind::Text),
              Column<&C::ServiceDescriptionID>("ServiceDescriptionID")}}),
        {{}, {}, {}, {{QStringLiteral("LogicalID")}}}};
    return k;
}

// Both amounts are checked in addition to what the base does, each with a text that names it.
void TCustomerDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    auto* c = static_cast<TCustomer*>(OwnerObject());
    CheckAmount(lines, c->CreditLimit, QStringLiteral("A customer's credit limit"));
    CheckAmount(lines, c->Balance, QStringLiteral("A customer's balance"));
}

// Deleting keeps the row and sets its flag, so records that refer to the customer still find it.
// Without an owner object the ID is 0.
void TCustomerDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("update tblCustomer set IsDeleted = 'Y'"));
    lines.Add(QStringLiteral("WHERE ID = ?"), {SqlInt(OwnerObject() ? OwnerObject()->ID : 0)});
}

// With MatchByKey set, a customer can be loaded by its logical ID while its database ID is
// unknown. A logical ID of 0 identifies nobody, so the base's condition is used then.
void TCustomerDB::GetWhereSQL(TSQLStrings& lines) {
    auto* c = dynamic_cast<TCustomer*>(OwnerObject());
    if (c && c->MatchByKey && c->LogicalID != 0) {
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(c->LogicalID)});
        return;
    }
    TBASEObjectDB::GetWhereSQL(lines);
}

// Each filter field that is set adds one condition; fields at their neutral value add none. A
// companion without a customer list leaves the conditions empty.
void TCustomerDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrCustomer*>(OwnerManager());
    if (!m)
        return;
    const TfltCustomer& f = m->Filter;
    if (!f.LogicalIDList.trimmed().isEmpty()) {
        QStringList numbers;
        // The list is turned into numbers and back, so only digits from it reach the SQL text.
        for (qint64 n : integerItems(f.LogicalIDList))
            numbers << QString::number(n);
        // A list with no number in it matches nobody.
        AddIDListCondition(lines, QStringLiteral("LogicalID"), numbers.isEmpty() ? QStringLiteral("-1") : numbers.join(QLatin1Char(',')));
        // Added because -1 alone would still match a customer whose logical ID is -1.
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
    // A row whose flag is null counts as not deleted.
    if (f.Deleted != bfUnfiltered)
        lines.Add(QStringLiteral("  ( COALESCE(IsDeleted, 'N') = ? )"), {SqlText(f.Deleted == bfFilterYes ? QStringLiteral("Y") : QStringLiteral("N"))});
    // A null address and an empty one both count as having no e-mail.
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
    // Deleted customers are hidden unless the caller asks for them, so a cleared filter is not one
    // that passes everybody.
    Deleted = bfFilterNo;
    Email = bfUnfiltered;
}

// Tests a customer in memory, stopping at the first condition that fails. It may load the
// customer's suites, which is why the parameter is not const.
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
    // Exclusive matching needs both a type and an event. For type 2 and event 9 it passes
    // customers with neither, with type 2 and no event, or with event 9 and no type; one that has
    // both 2 and 9 fails.
    if (ExclusiveEventMatch && pass && EventTypeID != 0 && EventID != 0) {
        pass = (et == 0 && ev == 0) || (et == EventTypeID && ev == 0) || (ev == EventID && et == 0);
    } else {
        // In the ordinary test each value stands alone, and 0 in the customer means that it fits
        // any. For type 2 and event 9, customers with 2 and 9, 2 and 0, or 0 and 9 all pass, while
        // type 3 fails.
        if (pass && EventTypeID != 0)
            pass = et == EventTypeID || et == 0;
        if (pass && EventID != 0)
            pass = ev == EventID || ev == 0;
    }
    if (pass)
        pass = MatchBoolean(Deleted, c.IsDeleted);
    // Looks at the first contact's address only; an address of the second or third contact does
    // not count.
    if (pass)
        pass = MatchBoolean(Email, !c.ContactEmail[0].isEmpty());
    return pass;
}

TmgrCustomer::TmgrCustomer() : TKindManager(CustomerRef) {}

void TmgrCustomer::LoadFromReferenceObject(const TBASEObject* object) {
    auto* c = dynamic_cast<const TCustomer*>(object);
    if (!c)
        return;
    // The suite test activates the candidate's own list, so it runs on a copy.
    if (Filter.Suite) {
        // The probe takes the activation, so the reference list's object stays unchanged. Without
        // a suite filter Match only reads, which is what the const_cast in the other branch relies
        // on.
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
    return LoadedFirstWhere([&](const TCustomer& x) { return x.LogicalID == n; });
}

QString TmgrCustomer::DescriptionList() const {
    auto g = LockList();
    QStringList names;
    for (const auto& o : GetList())
        names << static_cast<TCustomer*>(o.get())->Name;
    return names.join(QStringLiteral(", "));
}

// Appends copies of the customers that the other list lacks or holds only as removed, compared by
// ID. With 1, 2 and 3 here, and 2 and a removed 3 there, the target gets 1 and 3. The target must
// be a different list from this one, which is being walked while the target grows.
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

// The ID names the customer to leave out, so that one being edited does not clash with its own
// stored name. The blank probe only supplies the database companion; the logical ID check below
// works the same way.
bool CustomerNameExists(qint32 id, const QString& name) {
    TCustomer probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Name"), SqlText(name), id);
}

bool CustomerLogicalIDExists(qint32 id, qint32 logicalID) {
    TCustomer probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

void InstallCustomerKinds() {
    DeclareOwnTable(TCustomer::Kind().Table());
    DeclareOwnTable(TCustomerCreditCard::Kind().Table());
    DeclareOwnTable(TCustomerEscrowPayment::Kind().Table());
    // A second call keeps the existing reference list, so pointers to it stay valid.
    if (!CustomerRef) {
        CustomerRef = new TmgrCustomer();
        // The reference list has to include deleted customers, because older records may still
        // refer to them; lists filled from it apply their own filter.
        CustomerRef->Filter.Deleted = bfUnfiltered;
        CustomerRef->SetAsReference();
    }
}

// Can be called twice, since deleting a null pointer does nothing. Objects constructed earlier
// were given the old pointer, while later ones get null.
void RemoveCustomerKinds() {
    delete CustomerRef;
    CustomerRef = nullptr;
}

} // namespace objects::suites
