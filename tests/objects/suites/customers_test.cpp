/*
 * Exercises customers and what hangs on them (credit cards, escrow payments, suite stock,
 * summaries, invoices, batches) against a real database, once for each engine in DB_ENGINES. A
 * test typically changes an object, calls SetChanged and Save, then checks the result through a
 * second object or plain SQL, so that the stored row is judged and not the object in memory.
 * Clearing LoadFromReferenceFlag before Load sends the read to the database; left alone, the
 * filters work in memory, and some tests compare the two ways.
 */
#include <QDate>

#include "objects/suites/customerinvoice.h"
#include "objects/suites/customersuite.h"
#include "tests/objects/suites/orderfixture.h"

using namespace framework::bo;
using namespace objects::suites;

namespace suitetest {
namespace {

class CustomerTest : public OrderTest {};

TEST_P(CustomerTest, StoredCodesReadLeniently) {
    // Codes 3 and 8 have payment types of their own; 0 and 9 come back as ptCash, so a row with
    // such a code can still be loaded.
    for (auto [code, type] : std::initializer_list<std::pair<int, TPaymentType>>{{0, ptCash}, {9, ptCash}, {3, ptInvoice}, {8, ptADO}})
        EXPECT_EQ(ReturnIntegerAsPaymentType(code), type) << code;
    // Plain SQL puts codes into the row without going through a customer object. With no where
    // clause it changes every customer.
    Exec(QStringLiteral("update tblCustomer set PaymentTypeID = 9, TaxStatusID = 0"));
    TCustomer c;
    // Must be cleared before Load, so that the row just updated is read from the database.
    c.LoadFromReferenceFlag = false;
    c.LogicalID = 12;
    // The ID is never set here: the customer is found by LogicalID 12.
    c.MatchByKey = true;
    c.Load();
    EXPECT_EQ(c.Name, QStringLiteral("Acme"));
    EXPECT_EQ(c.PaymentType, ptCash);
    EXPECT_EQ(c.TaxStatus, ctTaxed);
    // Never loaded, so the credit limit and the two flags checked below are the defaults of a new
    // customer.
    TCustomer fresh;
    EXPECT_DOUBLE_EQ(fresh.CreditLimit, 1000000.0);
    EXPECT_TRUE(fresh.MailList && fresh.CommissionPayable);
    fresh.LogicalID = 7;
    // The x is no number, yet it does not end the search: the 7 behind it is still found.
    EXPECT_TRUE(fresh.LogicalIDExistsInIDList(QStringLiteral("3,x,-1,7")));
    // The list does contain -1, but a customer with that LogicalID does not count as listed.
    fresh.LogicalID = -1;
    EXPECT_FALSE(fresh.LogicalIDExistsInIDList(QStringLiteral("3,x,-1,7")));
}

TEST_P(CustomerTest, MailAddressLinesAndTemporaryRoundTrip) {
    customer_->SetMailAddressCountry(QStringLiteral("NZ"));
    // Setting the country on an empty address fills up the four lines before it, so the country
    // sits at index 4 whatever else is missing.
    EXPECT_EQ(customer_->MailAddress, (QStringList{{}, {}, {}, {}, QStringLiteral("NZ")}));
    customer_->SetMailAddressState(QStringLiteral("Otago"));
    customer_->SetMailAddressPostcode(QStringLiteral("9016"));
    customer_->Temporary = true;
    // The quote has to survive the way into SQL and back. It also gives the password two spellings
    // to look for in the log: as typed and with the quote doubled.
    customer_->Password = QStringLiteral("p'w");
    customer_->SetChanged();
    venuetest::StatementLog statements;
    customer_->Save();
    TCustomer back;
    back.LoadFromReferenceFlag = false;
    back.ID = customer_->ID;
    back.Load();
    // Line 3 is the state and line 4 the postcode, read and written alike.
    EXPECT_EQ(back.GetMailAddressState(), QStringLiteral("Otago"));
    EXPECT_EQ(back.GetMailAddressPostcode(), QStringLiteral("9016"));
    EXPECT_EQ(back.GetMailAddressCountry(), QStringLiteral("NZ"));
    EXPECT_TRUE(back.Temporary);
    EXPECT_EQ(back.Password, QStringLiteral("p'w"));
    const QString log = statements.Lines().join(QString()) + logLines().join(QString());
    // Without this check the two below would also pass on an empty log.
    EXPECT_TRUE(log.contains(QStringLiteral("tblCustomer"))) << "the customer is stored through a logged statement";
    EXPECT_FALSE(log.contains(QStringLiteral("p''w"))) << "the password is never logged";
    EXPECT_FALSE(log.contains(QStringLiteral("p'w"))) << "the password is never logged";
}

TEST_P(CustomerTest, ANewDefaultCardIsStoredWithTheCustomer) {
    customer_->ActivateSubjects(true, false);
    TCustomerCreditCard* card = customer_->CreditCards->Add();
    card->CardName = QStringLiteral("Corporate");
    card->CardNumber = QStringLiteral("4111111111111234");
    card->CardExpiryDate = platform::toDateTimeValue(QDateTime(QDate(2027, 5, 31), QTime(0, 0)));
    card->SetChanged();
    // The card has not been saved yet. The single Save below has to store it and have its new ID
    // by the time DefaultCreditCardID is written.
    customer_->DefaultCreditCard = card;
    customer_->SetChanged();
    customer_->Save();
    EXPECT_NE(card->ID, 0);
    EXPECT_EQ(Number(QStringLiteral("select DefaultCreditCardID from tblCustomer where ID = %1").arg(customer_->ID)), card->ID);
    // Of 16 digits the first 12 become stars and the last four stay.
    EXPECT_EQ(card->CardNumberMasked(), QString(12, QLatin1Char('*')) + QStringLiteral("1234"));
    // Month first, then the last two digits of the year: May 2027 gives 0527.
    EXPECT_EQ(card->ExpirySpecial(), QStringLiteral("0527"));
    TCustomerEscrowPayment p;
    p.Customer = customer_.get();
    // Needs Customer to be set first. The payment receives the full card number, not the masked
    // one.
    p.ImportPaymentDetailsFromCustomer();
    EXPECT_EQ(p.PaymentCCNumber, card->CardNumber);
    // The statements that store and change the card, the escrow payment
    // and an order's card payment show the numbers masked in the log.
    venuetest::StatementLog statements;
    // The card was first stored before this statement log began, so here 4111... belongs to the
    // escrow payment, 5500... to the changed card and 4000... to the order's payment.
    p.Amount = 25;
    p.SetChanged();
    p.Save();
    EXPECT_TRUE(p.DB->IsLoaded());
    card->CardNumber = QStringLiteral("5500000000009876");
    card->SetChanged();
    card->Save();
    auto o = order();
    o->PostDynamicTransaction(true, ptCreditCard, QStringLiteral("VISA"), QStringLiteral("Corporate"),
                              QStringLiteral("4000000000005555"), 0, 10, true, false, 0);
    o->Save();
    // Masking concerns the log alone: the column holds the whole number.
    EXPECT_EQ(Text(QStringLiteral("select PaymentCCNumber from tblSuiteOrderTransaction")), QStringLiteral("4000000000005555"));
    const QString log = statements.Lines().join(QLatin1Char('\n')) + logLines().join(QLatin1Char('\n'));
    // Proves that each of the three statements was logged, without which a missing number would
    // mean nothing.
    for (const char* table : {"tblCustomerCreditCard", "tblCustomerEscrowPayment", "tblSuiteOrderTransaction"})
        EXPECT_TRUE(log.contains(QLatin1String(table))) << table << " is stored through a logged statement";
    for (const char* number : {"4111111111111234", "5500000000009876", "4000000000005555"})
        EXPECT_FALSE(log.contains(QLatin1String(number))) << number;
}

TEST_P(CustomerTest, EventFiltersDifferInMemoryAndInTheDatabase) {
    auto tied = customer(30, QStringLiteral("Tied"));
    // Tied has both the event type and the event, Typed below only the type. Acme is given neither
    // here.
    tied->EventTypeID = 5;
    tied->EventID = kEvent;
    tied->SetChanged();
    tied->Save();
    auto typed = customer(31, QStringLiteral("Typed"));
    typed->EventTypeID = 5;
    typed->SetChanged();
    typed->Save();
    // Sorted, so that the comparisons do not depend on the order of loading.
    auto names = [](TmgrCustomer& m) {
        QStringList n;
        for (int i = 0; i < m.GetCount(); ++i)
            n << m.GetItem(i)->Name;
        n.sort();
        return n;
    };
    TmgrCustomer inMemory;
    inMemory.Filter.EventTypeID = 5;
    inMemory.Load();
    // Acme was not given type 5 and still passes the filter in memory, while the database query
    // below leaves it out.
    EXPECT_EQ(names(inMemory), (QStringList{QStringLiteral("Acme"), QStringLiteral("Tied"), QStringLiteral("Typed")}));
    TmgrCustomer fromSql;
    fromSql.LoadFromReferenceFlag = false;
    fromSql.Filter.EventTypeID = 5;
    fromSql.Load();
    EXPECT_EQ(names(fromSql), (QStringList{QStringLiteral("Tied"), QStringLiteral("Typed")}));
    TmgrCustomer exclusive;
    exclusive.Filter.EventTypeID = 5;
    exclusive.Filter.EventID = kEvent;
    // With this flag a customer matching both type and event is dropped: Tied goes, Typed matches
    // the type alone and stays.
    exclusive.Filter.ExclusiveEventMatch = true;
    exclusive.Load();
    EXPECT_EQ(names(exclusive), (QStringList{QStringLiteral("Acme"), QStringLiteral("Typed")})) << "tied to both: left out";
    TmgrCustomer quoted;
    quoted.LoadFromReferenceFlag = false;
    // The name holds a wildcard and a quote, the list an entry that is no number. Acme has
    // LogicalID 12 but not this name, so nothing is found.
    quoted.Filter.Name = QStringLiteral("%'");
    quoted.Filter.LogicalIDList = QStringLiteral("12,x");
    quoted.Load();
    EXPECT_EQ(quoted.GetCount(), 0);
}

TEST_P(CustomerTest, SuiteStockAndSummaries) {
    TCustomerSuiteStock s;
    s.Quantity = 8;
    s.MinimumLevel = 12;
    // The minimum less the quantity: 12 - 8 = 4. With 15 in stock the result stops at 0 instead of
    // going to -3.
    EXPECT_DOUBLE_EQ(s.CalculatedRestockQuantity(), 4);
    s.Quantity = 15;
    EXPECT_DOUBLE_EQ(s.CalculatedRestockQuantity(), 0);

    TmgrSuiteOrder orders;
    orders.LoadFromReferenceFlag = false;
    // Three orders of the same customer, suite and event have to fold into one summary.
    for (int n = 0; n < 3; ++n) {
        TSuiteOrder* o = orders.Add();
        o->Customer.Assign(customer_.get());
        o->Suite.ID = kSuite;
        o->Suite.Load();
        o->Event.ID = kEvent;
        o->Event.Load();
    }
    // An order whose customer has only an ID adds no summary, so the count stays at 1.
    orders.Add()->Customer.ID = 999; // not loaded
    TmgrCustomerSummary summaries;
    summaries.ImportSuiteOrders(&orders);
    EXPECT_EQ(summaries.GetCount(), 1);
    summaries.Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCustomerSummary")), 1);
}

TEST_P(CustomerTest, InvoiceBalancesStatesAndCredits) {
    // The line costs 10 plus the balance and 10 is paid, which leaves exactly the balance. One
    // cent either way still counts as satisfied, two cents do not.
    struct {
        double balance;
        bool satisfied;
    } cases[] = {{0.004, true}, {0.01, true}, {-0.01, true}, {0.02, false}};
    auto stock = priced(QStringLiteral("A"), 101, 1);
    for (const auto& c : cases) {
        TCustomerInvoice inv;
        inv.CreateSubjects();
        TSuiteOrder* o = inv.SuiteOrders->Add();
        o->ActivateSubjects(true, false);
        line(*o, *stock, 1, 10 + c.balance);
        o->PostOrderTransaction(ptCash, 10)->Adjusted = true;
        // The orders were built in memory, so the state is set by hand rather than by
        // ActivateSubjects.
        inv.SubjectState = sbActivated;
        EXPECT_EQ(inv.IsInvoiceSatisfied(), c.satisfied) << c.balance;
    }

    // One invoice for each state. Every %1 is replaced at once, so ID 2 also gets the number N2.
    for (auto [id, state] : std::initializer_list<std::pair<int, const char*>>{{1, "O"}, {2, "I"}, {3, "C"}})
        Exec(QStringLiteral("insert into tblCustomerInvoice (ID, CustomerID, SuiteID, EventID, InvoiceNumber, InvoiceState) "
                            "values (%1, 0, 0, 0, 'N%1', '%2')")
                 .arg(id)
                 .arg(QLatin1String(state)));
    // Asks for open and issued together; the arguments choose where the filter runs and whether
    // one matching state is enough.
    auto count = [&](bool fromReference, bool anyOf) {
        TmgrCustomerInvoice m;
        m.LoadFromReferenceFlag = fromReference;
        m.Filter.StateOpen = bfFilterYes;
        m.Filter.StateIssued = bfFilterYes;
        m.Filter.StatesAnyOf = anyOf;
        m.Load();
        return m.GetCount();
    };
    EXPECT_EQ(count(false, false), 2) << "the database joins states by OR";
    EXPECT_EQ(count(true, false), 0) << "in memory an invoice is never open and issued at once";
    EXPECT_EQ(count(true, true), 2);

    // Order A paid 30 too much; order B owes 20.
    TmgrCustomerInvoice invoices;
    invoices.LoadFromReferenceFlag = false;
    TCustomerInvoice* inv = invoices.Add();
    inv->ID = 9;
    inv->CreateSubjects();
    // Again set by hand, as the orders below are added in memory and not loaded.
    inv->SubjectState = sbActivated;
    TSuiteOrder* a = inv->SuiteOrders->Add();
    a->ID = 101;
    a->ActivateSubjects(true, false);
    line(*a, *stock, 1, 10);
    a->PostOrderTransaction(ptCash, 40)->Adjusted = true;
    TSuiteOrder* b = inv->SuiteOrders->Add();
    b->ID = 102;
    b->ActivateSubjects(true, false);
    line(*b, *stock, 1, 20);
    // A negative balance is an overpayment: 10 of goods less 40 paid.
    EXPECT_DOUBLE_EQ(a->CalculatedTotalBalance(), -30);
    // Moves the smaller of the 30 overpaid and the 20 owed. The two orders get opposite credits of
    // 20, and A's subtotal becomes 10 - 20 = -10.
    EXPECT_DOUBLE_EQ(invoices.PostCredits(), 20);
    EXPECT_DOUBLE_EQ(b->CalculatedCredits(), 20);
    EXPECT_DOUBLE_EQ(a->CalculatedCredits(), -20);
    EXPECT_DOUBLE_EQ(a->CalculatedSubTotal(), -10);
}

TEST_P(CustomerTest, BatchesHoldTheListedCustomersAndReuseNumbers) {
    auto forty = customer(40, QStringLiteral("Forty"));
    auto gone = customer(41, QStringLiteral("Gone"));
    // Removed before the batches are made, so 41 is missing from the second one although its list
    // names it.
    gone->SetRemoved();
    gone->Save();
    TCustomerStakkum store;
    const int all = store.CreateStak();
    const int set = store.CreateStakSet(QStringLiteral("12,40,41"));
    EXPECT_EQ(all, 1);
    EXPECT_EQ(set, 2);
    EXPECT_EQ(store.StakByID(all)->Manager.GetCount(), 2) << "deleted customers stay out";
    EXPECT_EQ(store.StakByID(set)->Manager.GetCount(), 2);
    TCustomer out;
    int popped = 0;
    // PopStak hands over one customer at a time and returns false once the batch is empty.
    while (store.PopStak(set, &out))
        ++popped;
    EXPECT_EQ(popped, 2);
    EXPECT_TRUE(store.CloseStack(all));
    // The number is already free, so closing it again fails.
    EXPECT_FALSE(store.CloseStack(all));
    // Number 1 was freed by CloseStack and is handed out again, rather than 3.
    EXPECT_EQ(store.CreateStak(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, CustomerTest, DB_ENGINES);

} // namespace
} // namespace suitetest
