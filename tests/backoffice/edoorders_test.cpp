// Event-day orders made, recreated and closed by the order worker, on both
// engines: the orders and till tables it stores, the texts the till sees and
// the credit a close moves onto the customer's advance day orders.

#include <gtest/gtest.h>
#include <atomic>
#include <mutex>

#include "backoffice/edothread.h"
#include "backoffice/tablemessages.h"
#include "dispatch/processstruct.h"
#include "backoffice/tillrecords.h"
#include "objects/suites/customersuite.h"
#include "objects/suites/servicecharge.h"
#include "objects/venue/keypad.h"
#include "objects/venue/taxlevel.h"
#include "objects/venue/tillkinds.h"
#include "objects/venue/tilltable.h"
#include "platform/activity.h"
#include "platform/datetime.h"
#include "platform/mainthread.h"
#include "tests/backoffice/tablebytes.h"
#include "tests/objects/suites/orderfixture.h"
#include "tests/support/waitfor.h"
#include "tillstore/systemsettings.h"

namespace backofficetest {
namespace {

using namespace objects::suites;

class EDOOrders : public suitetest::OrderTest {
protected:
    void SetUp() override {
        objects::rows::InstallTillKinds();
        backoffice::DeclareBackOfficeRows();
        OrderTest::SetUp();
        if (HasFatalFailure()) return;
        tillstore::SystemSettings().SetDefaults();
        tillstore::SystemSettings().setSqlMode(1);
        Exec(QStringLiteral("update tblEvent set ProgressStateID = 1 where ID = %1").arg(kEvent));
        backoffice::SetCloseEDOWaitStep(1);
        backoffice::TEDOADOThread::SetTraceSink([this](const backoffice::TEDOADOThread::Trace& t) {
            std::lock_guard<std::mutex> g(m);
            traces.push_back(t);
        });
        bolt_ = customer(13, QStringLiteral("Bolt"));
        for (int id : {12, 13})
            Exec(QStringLiteral("insert into tblCustomerSuite (ID, CustomerID, SuiteID, Comments) values (%1, %2, %3, '')")
                     .arg(id)
                     .arg(id == 12 ? customer_->ID : bolt_->ID)
                     .arg(kSuite));
        stock_ = priced(QStringLiteral("W"), 101, 5);
    }
    void TearDown() override {
        backoffice::TEDOADOThread::SetTraceSink({});
        backoffice::SetCloseEDOWaitStep(1000);
        OrderTest::TearDown();
    }
    // Runs one request to its end: the till texts it showed.
    QStringList run(int kind, int32_t suite, int32_t customer, int32_t table = 0) {
        backoffice::EDORequest r;
        r.Data.Kind = kind;
        r.Data.A = suite;
        r.Data.B = customer;
        r.Data.C = kLocation;
        r.Data.D = 44;
        r.Data.E = table;
        return run(std::move(r));
    }
    QStringList run(backoffice::EDORequest r) {
        // The sale record after its till ID: the tables belong to till 5.
        if (r.Data.TableMessage.isEmpty()) r.Data.TableMessage = QByteArray("\0\0\0\0\5\0", 6);
        size_t before = 0;
        {
            std::lock_guard<std::mutex> g(m);
            before = traces.size();
        }
        EXPECT_TRUE(backoffice::TEDOADOThread::Start(std::move(r)));
        EXPECT_TRUE(testsupport::waitFor([&] {
            std::lock_guard<std::mutex> g(m);
            return traces.size() > before;
        }));
        std::lock_guard<std::mutex> g(m);
        if (traces.size() <= before) return {};
        const auto& t = traces.back();
        for (const QString& l : t.logLines) ADD_FAILURE() << l.toStdString();
        return t.tillTexts;
    }
    // "PLU/Quantity/Price" of a till table's rows.
    QStringList tableRows(qint64 table, int till = 5) {
        QStringList out;
        auto q = global()->Run(QStringLiteral("select i.PLU, i.Quantity, i.Price from tblTableItem i, tblTable t where "
                                              "i.TableID = t.ID and t.LogicalID = %1 and t.TillLogicalID = %2 order by i.ID")
                                   .arg(table)
                                   .arg(till));
        for (; q && !q->GetEOF(); q->Next())
            out << QStringLiteral("%1/%2/%3").arg(q->Field(0).AsInteger()).arg(q->Field(1).AsInteger()).arg(q->Field(2).AsInteger());
        return out;
    }
    qint64 tableOf(const TCustomer& c) {
        return Number(QStringLiteral("select TableNumber from tblSuiteOrder where CustomerID = %1 and OrderType = 'E'")
                          .arg(c.ID));
    }
    // A stored order of the customer with one line and (when given) a cash payment.
    std::unique_ptr<TSuiteOrder> stored(TEnumSuiteOrderType type, const TCustomer& who, double amount, double price,
                                        double paid = 0) {
        auto o = order(type);
        o->Customer.Assign(&who);
        o->RequestType = rtTill;
        line(*o, *stock_, amount, price);
        if (paid != 0) o->PostOrderTransaction(ptCash, paid)->Adjusted = true;
        o->Transactions->SetChanged();
        o->SetChanged();
        o->Save();
        EXPECT_NE(o->ID, 0);
        return o;
    }

    std::mutex m;
    std::vector<backoffice::TEDOADOThread::Trace> traces;
    std::unique_ptr<TCustomer> bolt_;
    std::unique_ptr<objects::TStock> stock_;
};

TEST_P(EDOOrders, OpeningForAllMakesAnOrderAndATillTableForEachCustomerWithout) {
    EXPECT_EQ(run(backoffice::OpenEDO, kSuite, 0), QStringList{"No customer selected!"});
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrder")), 0);
    // Bolt ordered ahead: one item, paid in part.
    stored(soAdvanceDayOrder, *bolt_, 2, 5, 4);
    EXPECT_EQ(run(backoffice::OpenEDO, kSuite, 500), (QStringList{"EDO(s) created", "No Customer Summary to print!"}));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrder where OrderType = 'E' and OrderState = 'P'")), 2);
    const qint64 acme = tableOf(*customer_), bolt = tableOf(*bolt_);
    EXPECT_NE(acme, 0);
    EXPECT_NE(bolt, 0);
    EXPECT_NE(acme, bolt);
    // Clerk, suite 1, customer 12, no ADO lines, their end.
    EXPECT_EQ(tableRows(acme), (QStringList{"65526/44/0", "58999/1/0", "58488/1/0", "65526/0/0"}));
    // Bolt's ADO: its item (2 x 5.00) and its cash payment on media key 1.
    const QStringList b = tableRows(bolt);
    ASSERT_GE(b.size(), 6);
    EXPECT_EQ(b.mid(0, 3), (QStringList{"65526/44/0", "58999/1/0", "58487/1/0"}));
    EXPECT_EQ(b[3], QStringLiteral("101/2/500"));
    EXPECT_TRUE(b.contains(QStringLiteral("65520/%1/400").arg(objects::venue::KeypadKeyLogicalIDFromTillMedia(0, 1))))
        << b.join(' ').toStdString();
    EXPECT_EQ(b.last(), QStringLiteral("65526/0/0"));
    // Opened again: both tables exist, nothing is made.
    EXPECT_EQ(run(backoffice::OpenEDO, kSuite, 12), QStringList{"EDO already active"});
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrder where OrderType = 'E'")), 2);
    // Bolt's order is closed: all customers again makes Bolt a new one and
    // leaves Acme's.
    Exec(QStringLiteral("update tblSuiteOrder set OrderState = 'C' where CustomerID = %1").arg(bolt_->ID));
    EXPECT_EQ(run(backoffice::OpenEDO, kSuite, 500),
              (QStringList{"EDO already active", "EDO(s) created", "No Customer Summary to print!"}));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrder where OrderType = 'E' and OrderState = 'P'")), 2);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrder where OrderType = 'E' and CustomerID = %1").arg(bolt_->ID)), 2);
    EXPECT_EQ(tableOf(*customer_), acme);
}

TEST_P(EDOOrders, LostTablesAreRecreatedForEveryCustomerOfTheRequest) {
    run(backoffice::OpenEDO, kSuite, 500);
    const qint64 acme = tableOf(*customer_), bolt = tableOf(*bolt_);
    Exec(QStringLiteral("delete from tblTableItem"));
    Exec(QStringLiteral("delete from tblTable"));
    // Without the access area, a recreation is refused when option 206 says so.
    option(206, QStringLiteral("Y"));
    EXPECT_EQ(run(backoffice::OpenEDO, kSuite, 12), QStringList{"Error:Recreating EDO - No Access"});
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTable")), 0);
    option(206, QStringLiteral("N"));
    // Both customers' orders come back, under their own table numbers.
    const QStringList texts = run(backoffice::OpenEDO, kSuite, 500);
    EXPECT_EQ(texts, (QStringList{"Recreating EDO", "Recreating EDO", "EDO(s) created"})) << texts.join('|').toStdString();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrder where OrderType = 'E'")), 2);
    EXPECT_EQ(tableOf(*customer_), acme);
    EXPECT_EQ(tableOf(*bolt_), bolt);
    EXPECT_EQ(tableRows(acme).size(), 4);
    EXPECT_EQ(tableRows(bolt).value(2), QStringLiteral("58487/1/0"));
    // The suite module's recreation by order IDs does the same.
    Exec(QStringLiteral("delete from tblTableItem"));
    Exec(QStringLiteral("delete from tblTable"));
    const qint64 id = Number(QStringLiteral("select ID from tblSuiteOrder where CustomerID = %1").arg(customer_->ID));
    backoffice::EDORequest r;
    r.Data.Kind = backoffice::RecreateEDOs;
    r.OrderIDs = QStringList{QString::number(id), QStringLiteral("x"), QStringLiteral("99999")};
    EXPECT_EQ(run(std::move(r)), QStringList{"EDO(s) created"}) << "a recreation prints nothing";
    EXPECT_EQ(tableRows(acme).size(), 4);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTable")), 1);
}

TEST_P(EDOOrders, CreditIsMovedOntoTheAdvanceOrdersInLoadOrder) {
    // ADOs owing 4 and 3, the second with a 3.00 card pre-authorisation; the
    // cases run one after the other on the same orders.
    auto first = stored(soAdvanceDayOrder, *customer_, 1, 4);
    auto second = stored(soAdvanceDayOrder, *customer_, 1, 3);
    TSuiteOrderTransaction* card = second->PostOrderTransaction(ptCreditCard, 3);
    card->PriorAuthed = true;
    second->Transactions->SetChanged();
    second->SetChanged();
    second->Save();
    struct Case {
        double balance, moved;
    };
    for (const Case& c : {Case{5, 0}, Case{0, 0}, Case{-2, -2}, Case{-10, -5}}) {
        TmgrSuiteOrder ados;
        ados.LoadFromReferenceFlag = false;
        ados.Filter.Clear();
        ados.Filter.Customer = customer_.get();
        ados.Filter.OrderTypes.AddAdvanceDayOrder();
        ados.Load();
        ASSERT_EQ(ados.GetCount(), 2);
        const double before = ados.GetItem(0)->CalculatedTotalBalance() + ados.GetItem(1)->CalculatedTotalBalance();
        EXPECT_DOUBLE_EQ(backoffice::TransferCreditToADOs(c.balance, ados, ptCash), c.moved) << c.balance;
        EXPECT_NEAR(before + c.moved, ados.GetItem(0)->CalculatedTotalBalance() + ados.GetItem(1)->CalculatedTotalBalance(), 1e-9);
        if (c.balance == -2) { EXPECT_DOUBLE_EQ(ados.GetItem(0)->CalculatedTotalBalance(), 2) << "the first is filled first"; }
    }
    // The card pre-authorisation of the second went down by what it received.
    EXPECT_NEAR(Raw(QStringLiteral("select Amount from tblSuiteOrderTransaction where ID = %1").arg(card->ID)).toDouble(), 0, 1e-9);
}

TEST_P(EDOOrders, ClosingCompletesTheOrderAndKeepsTheCreditTheAdvanceOrdersCannotTake) {
    stored(soAdvanceDayOrder, *customer_, 1, 4);
    // The EDO: 5.00 ordered, 15.00 paid.
    auto edo = stored(soEventDayOrder, *customer_, 1, 5, 15);
    edo->TableNumber = 321;
    edo->SetChanged();
    edo->Save();
    // A table nobody has closes nothing.
    EXPECT_EQ(run(backoffice::CloseEDO, kSuite, 12, 322), QStringList{});
    EXPECT_EQ(run(backoffice::CloseEDO, kSuite, 12, 321), QStringList{"No Customer Summary to print!"});
    EXPECT_EQ(Raw(QStringLiteral("select OrderState from tblSuiteOrder where ID = %1").arg(edo->ID)).toString(), QStringLiteral("C"));
    // 4.00 went to the ADO; the other 6.00 stays on the EDO.
    TSuiteOrder reloaded;
    reloaded.LoadFromReferenceFlag = false;
    reloaded.ID = edo->ID;
    reloaded.Load();
    reloaded.ActivateSubjects(true, true);
    EXPECT_NEAR(reloaded.CalculatedTotalBalance(), -6, 1e-9);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrderTransaction where SuiteOrderID = %1").arg(edo->ID)), 2);
    // Without an active event or a location the close is refused.
    Exec(QStringLiteral("update tblEvent set ProgressStateID = 2"));
    EXPECT_EQ(run(backoffice::CloseEDO, kSuite, 12, 321), QStringList{"No Suite Event Active"});
}

// The card approval as the worker's request step answers: each request's
// payload kept, the reply given (none: no reply).
struct CardsStandIn : dispatch::CardApproval {
    void StartCardRequest(const dispatch::CardRequest&) override {}
    std::optional<QByteArray> RunCardRequest(const dispatch::CardRequest& r) override {
        // The card worker's steps that reach the till run on the main thread.
        if (viaMain) platform::runOnMain([this] { ranOnMain = platform::isMainThread(); });
        std::lock_guard<std::mutex> g(lock);
        requests.push_back(r);
        return reply;
    }
    std::mutex lock;
    std::vector<dispatch::CardRequest> requests;
    std::optional<QByteArray> reply;
    bool viaMain = false;
    std::atomic<bool> ranOnMain{false};
};

// Suite tables posted into their orders: the table handler stores each
// packet of the suites' till (number 2) and hands it to the order worker.
class EDOPosting : public EDOOrders {
protected:
    static constexpr uint16_t Till = 3; // the fixture's till, at the suites' location
    static constexpr int CashKey = 11, CardKey = 13, AccountKey = 40;
    static constexpr int CardNumberPLU = 5001, CardAuthPLU = 5002, CardExpiryPLU = 5003, TipsPLU = 5004;
    void SetUp() override {
        EDOOrders::SetUp();
        if (HasFatalFailure()) return;
        tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
        s.setCardTypeChoice(CardNumberPLU);
        s.setCardAuthorisationChoice(CardAuthPLU);
        s.setCardExpiryChoice(CardExpiryPLU);
        s.setCardTipsChoice(TipsPLU);
        for (auto [plu, name] : std::initializer_list<std::pair<int, const char*>>{
                 {CardNumberPLU, "CardNo"}, {CardAuthPLU, "Auth"}, {CardExpiryPLU, "Expiry"}, {TipsPLU, "Tips"}})
            extras_.push_back(priced(QString::fromLatin1(name), plu, 0));
        // The till's keypad: cash, card and account keys.
        Exec(QStringLiteral("insert into tblKeypad (ID, LogicalID, Description, TermTypeID) values (61, 1, 'Pad', 1)"));
        Exec(QStringLiteral("update tblTill set KeypadID = 61 where ID = %1").arg(kTill));
        for (auto [id, key, type, media] : std::initializer_list<std::tuple<int, int, int, int>>{
                 {71, CashKey, 4, 1}, {72, CardKey, 4, 3}, {73, AccountKey, 40, 0}})
            Exec(QStringLiteral("insert into tblKeypadKey (ID, KeypadID, LogicalID, KeyTypeID, Data) values (%1, 61, %2, %3, %4)")
                     .arg(id).arg(key).arg(type).arg(media));
        backoffice::EDORequest open;
        open.Data.Kind = backoffice::OpenEDO;
        open.Data.A = kSuite;
        open.Data.B = 12;
        open.Data.C = kLocation;
        open.Data.D = 44;
        // The suites' tables belong to till number 2.
        open.Data.TableMessage = QByteArray("\0\0\0\0\2\0", 6);
        ASSERT_EQ(run(std::move(open)).value(0), QStringLiteral("EDO(s) created"));
        table_ = uint16_t(tableOf(*customer_));
        ASSERT_NE(table_, 0);
    }
    // One packet of the suite table from till 3, through the table handler
    // and the worker it starts: the texts the worker showed.
    QStringList submit(uint8_t packet, const QByteArray& items, bool finalised = false) {
        backoffice::TableMessages handler([](const dispatch::EventDayOrderRequestData& r, int n,
                                             std::unique_ptr<objects::venue::TTillTable> t) {
            backoffice::EDORequest request;
            request.Data = r;
            request.ItemCount = n;
            request.Table = std::move(t);
            return backoffice::TEDOADOThread::Start(std::move(request));
        });
        const int count = int(items.size()) / 8;
        const QByteArray d = QByteArray(1, '\0') + u16(2) + QByteArray(1, 'n') + u16(table_) +
                             QByteArray(1, char((finalised ? 0x80 : 0) | (count & 0x7F))) + QByteArray(1, char(packet)) + items;
        const dispatch::Process_Struct msg(Till, reinterpret_cast<const uint8_t*>(d.constData()), int(d.size()), 0, 0, QString());
        tillstore::SRMStruct ep;
        ep.TillID = Till;
        size_t before = 0;
        {
            std::lock_guard<std::mutex> g(m);
            before = traces.size();
        }
        handler.Handle('n', msg, ep);
        EXPECT_TRUE(testsupport::waitFor([&] {
            std::lock_guard<std::mutex> g(m);
            return traces.size() > before;
        }));
        std::lock_guard<std::mutex> g(m);
        if (traces.size() <= before) return {};
        lastLog_ = traces.back().logLines;
        return traces.back().tillTexts;
    }
    // PLU/Quantity/Price/Printed of the order's lines.
    QStringList items() {
        QStringList out;
        auto q = global()->Run(QStringLiteral("select (select s.PLU from tblStock s where s.ID = i.StockID), i.SellUnitQty, "
                                              "i.SellUnitPrice, i.Printed from tblSuiteOrderItem i where i.SuiteOrderID = "
                                              "(select o.ID from tblSuiteOrder o where o.TableNumber = %1) order by i.ID")
                                   .arg(table_));
        EXPECT_TRUE(q && q->IsSuccessful());
        for (; q && !q->GetEOF(); q->Next())
            out << QStringLiteral("%1/%2/%3/%4").arg(q->Field(0).AsInteger()).arg(q->Field(1).AsFloat()).arg(q->Field(2).AsFloat())
                       .arg(q->Field(3).AsString());
        return out;
    }
    // Type/Amount/Tip/Adjusted/PriorAuthed of the order's payments.
    QStringList payments() {
        QStringList out;
        auto q = global()->Run(QStringLiteral("select t.PaymentTypeID, t.Amount, t.TipAmount, t.Adjusted, t.PriorAuthed from "
                                              "tblSuiteOrderTransaction t, tblSuiteOrder o where t.SuiteOrderID = o.ID and "
                                              "o.TableNumber = %1 order by t.ID").arg(table_));
        for (; q && !q->GetEOF(); q->Next())
            out << QStringLiteral("%1/%2/%3/%4/%5").arg(q->Field(0).AsInteger()).arg(q->Field(1).AsFloat()).arg(q->Field(2).AsFloat())
                       .arg(q->Field(3).AsString()).arg(q->Field(4).AsString());
        return out;
    }
    static QString committed() { return QStringLiteral("EDO Committed, Suite One/Acme"); }

    std::vector<std::unique_ptr<objects::TStock>> extras_;
    uint16_t table_ = 0;
    QStringList lastLog_;
};

TEST_P(EDOPosting, NewItemsAndPaymentsArePostedAndTheLastPacketWritesTheTotals) {
    // A full packet: the new item and 27 lines the till had before.
    QByteArray full = entry(20101, 2, 500);
    for (int i = 0; i < 27; ++i) full += entry(101, 1, 500);
    EXPECT_EQ(submit(1, full), QStringList{committed()});
    EXPECT_TRUE(lastLog_.contains(QStringLiteral("Sending Msg Ack, Packet 1"))) << lastLog_.join('|').toStdString();
    EXPECT_EQ(items(), QStringList{"101/2/5/N"}) << "not the last packet: nothing recomputed, nothing printed";

    // The last packet: a cash payment and its refund, then the account key,
    // which settles the whole balance whatever the till sent.
    EXPECT_EQ(submit(2, entry(65520, 0x100 | CashKey, 400) + entry(65520, 0x100 | CashKey, -400) +
                            entry(65520, 0x100 | AccountKey, 1)),
              QStringList{committed()});
    EXPECT_EQ(payments(), QStringList{QStringLiteral("%1/10/0/Y/N").arg(ReturnPaymentTypeAsInteger(ptEscrow))}) << payments().join(' ').toStdString();
    // The item is printed now; the repeated last packet finds nothing new.
    EXPECT_EQ(items(), QStringList{"101/2/5/Y"});
    EXPECT_EQ(submit(3, entry(101, 2, 500)), QStringList{committed()});
    EXPECT_EQ(items(), QStringList{"101/2/5/Y"});
    EXPECT_EQ(payments().size(), 1);
}

TEST_P(EDOPosting, TheTillsDiscountAndServiceChargeLinesBecomeTheTablesTotalLines) {
    extras_.push_back(priced(QStringLiteral("Disc"), 19497, 0));
    extras_.push_back(priced(QStringLiteral("Svc"), 19499, 0));
    // 10.00 of items, a 1.00 discount and a 2.50 service charge.
    EXPECT_EQ(submit(1, entry(20101, 2, 500) + entry(39497, 1, -100) + entry(39499, 1, 250)), QStringList{committed()});
    EXPECT_EQ(items(), QStringList{"101/2/5/Y"}) << "the two lines are the order's amounts, not its items";
    EXPECT_NEAR(Raw(QStringLiteral("select SuiteDiscountAmount from tblSuiteOrder where TableNumber = %1").arg(table_)).toDouble(), 1, 1e-9);
    EXPECT_NEAR(Raw(QStringLiteral("select ServiceChargeAmount from tblSuiteOrder where TableNumber = %1").arg(table_)).toDouble(), 2.5,
                1e-9);
    const QStringList rows = tableRows(table_, 2);
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows.mid(rows.size() - 2), (QStringList{"59497/1/-100", "59499/1/250"})) << rows.join(' ').toStdString();
    // A last packet with nothing new works nothing out: the total lines stay.
    EXPECT_EQ(submit(2, entry(101, 2, 500)), QStringList{committed()});
    EXPECT_EQ(tableRows(table_, 2), rows + QStringList{"101/2/500"});
    EXPECT_EQ(items(), QStringList{"101/2/5/Y"});
    // The next post works them out again from the customer (who has
    // neither): the old total lines go and none is written.
    EXPECT_EQ(submit(3, entry(20101, 1, 500)), QStringList{committed()});
    const QStringList after = tableRows(table_, 2);
    EXPECT_FALSE(after.contains(QStringLiteral("59497/1/-100")) || after.contains(QStringLiteral("59499/1/250")))
        << after.join(' ').toStdString();
    EXPECT_EQ(after.last(), QStringLiteral("101/1/500"));
}

TEST_P(EDOPosting, ACardBeforeTheTipIsPreAuthorisedAndFinalisingRemovesTheCardLines) {
    Exec(QStringLiteral("update tblLocation set EnableTip = 1 where ID = %1").arg(kLocation));
    // The customer does not pay by pre-authorised card: no card request.
    CardsStandIn cards;
    dispatch::RegisterCardApproval(&cards);
    struct Unregister {
        ~Unregister() { dispatch::RegisterCardApproval(nullptr); }
    } unregister;
    // An item, a tip, the card's number and expiry, and the card payment
    // with the tip not last: a pre-authorisation, no tip taken.
    const QByteArray card = entry(20101, 1, 500) + entry(20000 + TipsPLU, 1, 100) +
                            textGroup(20000 + CardNumberPLU, "4111111111111234") + textGroup(20000 + CardExpiryPLU, "1229") +
                            entry(65520, 0x100 | CardKey, 500);
    EXPECT_EQ(submit(1, card), QStringList{committed()});
    EXPECT_EQ(payments(), QStringList{QStringLiteral("%1/5/0/N/Y").arg(ReturnPaymentTypeAsInteger(ptCreditCard))}) << payments().join(' ').toStdString();
    EXPECT_EQ(Raw(QStringLiteral("select PaymentCCNumber from tblSuiteOrderTransaction")).toString(), QStringLiteral("4111111111111234"));
    // The tip, card-number and expiry lines are on the order, printed.
    EXPECT_EQ(items(), (QStringList{"101/1/5/Y", QStringLiteral("%1/1/1/Y").arg(TipsPLU), QStringLiteral("%1/0/0/Y").arg(CardNumberPLU),
                                    QStringLiteral("%1/0/0/Y").arg(CardExpiryPLU)}));

    // Finalised in one packet: the card and tip lines go from the order,
    // the table is deleted and not written again.
    const QStringList texts = submit(2, entry(101, 1, 500), true);
    EXPECT_EQ(texts.value(0), committed()) << texts.join('|').toStdString();
    EXPECT_EQ(items(), QStringList{"101/1/5/Y"});
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTable where LogicalID = %1").arg(table_)), 0);
    EXPECT_TRUE(cards.requests.empty());
}

// An approval of the table form: type, reference, result, card number,
// expiry and authorisation fields of 16 characters.
QByteArray approval(const QByteArray& card, const QByteArray& expiry, const QByteArray& auth) {
    return QByteArray(1, '\0') + u16(1) + u16(0xFF46) + card.leftJustified(16, ' ') + expiry.leftJustified(16, ' ') +
           auth.leftJustified(16, ' ') + QByteArray(16, ' ');
}
// A text group's three rows as the table stores them: PLU/Quantity/Price.
QStringList group(int plu, const QByteArray& text) {
    QStringList g{QStringLiteral("%1/65524/16").arg(plu)};
    const QByteArray t = text.leftJustified(16, '\0', true);
    for (int k = 0; k < 2; ++k) {
        const auto* b = reinterpret_cast<const uint8_t*>(t.constData() + 8 * k);
        g << QStringLiteral("%1/%2/%3").arg(b[0] | (b[1] << 8)).arg(b[2] | (b[3] << 8))
                 .arg(int32_t(uint32_t(b[4]) | (uint32_t(b[5]) << 8) | (uint32_t(b[6]) << 16) | (uint32_t(b[7]) << 24)));
    }
    return g;
}
QByteArray refusal(const QByteArray& text) {
    return QByteArray(1, '\0') + u16(1) + u16(0x0046) + QByteArray(1, '\0') + text.leftJustified(33, ' ');
}

class EDOCards : public EDOPosting {
protected:
    void SetUp() override {
        EDOPosting::SetUp();
        if (HasFatalFailure()) return;
        dispatch::RegisterCardApproval(&cards);
        Exec(QStringLiteral("update tblCustomer set PreAuthItems = 'Y' where ID = %1").arg(customer_->ID));
        option(202, QStringLiteral("10"));
    }
    void TearDown() override {
        dispatch::RegisterCardApproval(nullptr);
        EDOPosting::TearDown();
    }
    // The table's card block as the till sends it: number and expiry.
    static QByteArray cardBlock() {
        return textGroup(20000 + CardNumberPLU, "4111111111111234") + textGroup(20000 + CardExpiryPLU, "1229");
    }
    CardsStandIn cards;
};

TEST_P(EDOCards, TheOutstandingAmountAndItsMarginArePreAuthorisedOnTheTablesCard) {
    cards.reply = approval("4111111111111234", "1229", "AB12 34");
    EXPECT_EQ(submit(1, entry(20101, 2, 500) + cardBlock()), QStringList{committed()});
    ASSERT_EQ(cards.requests.size(), 1u);
    // 10.00 and option 202's 10 %: 11.00, twice; no tax; the card and expiry.
    const QByteArray p = cards.requests[0].Payload;
    EXPECT_EQ(p.left(2), u16(61448));
    EXPECT_EQ(p.mid(4, 4), u16(44) + u16(60000)) << "the captain clerk and the server's table";
    const auto i32At = [&](int at) {
        return int32_t(uint32_t(uint8_t(p[at])) | (uint32_t(uint8_t(p[at + 1])) << 8) | (uint32_t(uint8_t(p[at + 2])) << 16) |
                       (uint32_t(uint8_t(p[at + 3])) << 24));
    };
    EXPECT_EQ(i32At(8), 1100);
    EXPECT_EQ(i32At(12), 1100);
    EXPECT_EQ(i32At(16), 0) << "no tax";
    EXPECT_EQ(p.mid(20, 20), QByteArray("4111111111111234") + QByteArray("1229"));
    EXPECT_EQ(cards.requests[0].TillID, Till);
    EXPECT_EQ(payments(), QStringList{QStringLiteral("%1/11/0/N/Y").arg(ReturnPaymentTypeAsInteger(ptCreditCard))});
    EXPECT_EQ(Raw(QStringLiteral("select ExpiryStr from tblSuiteOrderTransaction")).toString(), QStringLiteral("1229            "));
    EXPECT_EQ(Raw(QStringLiteral("select Authorisation from tblSuiteOrderTransaction")).toString(), QStringLiteral("AB1234"));
    // The till's card block went; the approved one stands at the end, in
    // the standard layout, its media line of 11.00.
    const QStringList rows = tableRows(table_, 2).mid(4);
    const QStringList expected = QStringList{"101/2/500"} + group(CardNumberPLU, "4111111111111234") +
                                 group(CardExpiryPLU, "1229            ") + group(CardAuthPLU, "AB1234") +
                                 QStringList{QStringLiteral("65520/%1/1100").arg(CardKey)};
    EXPECT_EQ(rows, expected) << rows.join(' ').toStdString();

    // Paid in full by the pre-authorisation: the next last packet asks nothing.
    EXPECT_EQ(submit(2, entry(20101, 1, 0)), QStringList{committed()});
    EXPECT_EQ(cards.requests.size(), 1u);
}

TEST_P(EDOCards, ACardBlockWithATipIsReusedAndLeftAndTheApprovalFollowsIt) {
    cards.reply = approval("4111111111111234", "1229", "NEW1");
    // Paid 3.00 by card earlier, with its authorisation and a 1.00 tip.
    EXPECT_EQ(submit(1, entry(20101, 2, 500) + cardBlock() + textGroup(20000 + CardAuthPLU, "OLD1") +
                            entry(20000 + TipsPLU, 1, 100) + entry(65520, 0x100 | CardKey, 300)),
              QStringList{committed()});
    ASSERT_EQ(cards.requests.size(), 1u);
    const QStringList rows = tableRows(table_, 2).mid(4);
    const QStringList kept = QStringList{"101/2/500"} + group(CardNumberPLU, "4111111111111234") + group(CardExpiryPLU, "1229") +
                             group(CardAuthPLU, "OLD1") +
                             QStringList{QStringLiteral("%1/1/100").arg(TipsPLU), QStringLiteral("65520/%1/300").arg(CardKey)};
    EXPECT_EQ(rows.mid(0, kept.size()), kept) << rows.join(' ').toStdString();
    // The approval follows it: the 11.00 of the lines (the tip line among
    // them, since no tip is split off here) less the 3.00 paid, and 10 %.
    EXPECT_EQ(rows.mid(kept.size()), group(CardNumberPLU, "4111111111111234") + group(CardExpiryPLU, "1229            ") +
                                         group(CardAuthPLU, "NEW1") + QStringList{QStringLiteral("65520/%1/880").arg(CardKey)})
        << rows.join(' ').toStdString();
}

TEST_P(EDOCards, AnAdvanceOrdersUnsettledCardIsPreAuthorisedWhenItsTableIsMade) {
    cards.reply = approval("4111111111111234", "1229", "AUTH99");
    // Bolt pays by pre-authorised card and ordered ahead for 123.45 with a
    // card not yet settled.
    bolt_->PreAuthItems = true;
    bolt_->SetChanged();
    bolt_->Save();
    auto ado = stored(soAdvanceDayOrder, *bolt_, 1, 123.45);
    TSuiteOrderTransaction* card = ado->PostOrderTransaction(ptCreditCard, 0);
    card->PaymentCCNumber = QStringLiteral("4111111111111234");
    card->PaymentCCExpiry = platform::toDateTimeValue(QDateTime(QDate(2029, 12, 1), QTime(0, 0)));
    ado->Transactions->SetChanged();
    ado->SetChanged();
    ado->Save();
    backoffice::EDORequest open;
    open.Data.Kind = backoffice::OpenEDO;
    open.Data.A = kSuite;
    open.Data.B = 13;
    open.Data.C = kLocation;
    open.Data.D = 44;
    open.Data.Endpoint.TillID = Till;
    open.Data.TableMessage = QByteArray("\0\0\0\0\2\0", 6);
    const QStringList texts = run(std::move(open));
    EXPECT_EQ(texts.value(0), QStringLiteral("Pre-authorising ADO CC...")) << texts.join('|').toStdString();
    ASSERT_EQ(cards.requests.size(), 1u);
    const QByteArray p = cards.requests[0].Payload;
    EXPECT_EQ(p.left(2), u16(61448));
    EXPECT_EQ(p.mid(6, 2), u16(60000));
    EXPECT_EQ(p.mid(8, 8), QByteArray::fromHex("3930000039300000")) << "12345 cents, twice";
    EXPECT_EQ(p.mid(20, 20), QByteArray("4111111111111234") + QByteArray("1229"));
    EXPECT_EQ(cards.requests[0].TillID, Till);
    EXPECT_TRUE(cards.requests[0].ApprovalToTips);
    // The card is pre-authorised for the outstanding 123.45; the table
    // shows its card groups (modifier headers) and a card payment line.
    EXPECT_EQ(Raw(QStringLiteral("select PriorAuthed from tblSuiteOrderTransaction where ID = %1").arg(card->ID)).toString(),
              QStringLiteral("Y"));
    EXPECT_NEAR(Raw(QStringLiteral("select Amount from tblSuiteOrderTransaction where ID = %1").arg(card->ID)).toDouble(), 123.45,
                1e-9);
    EXPECT_EQ(Raw(QStringLiteral("select ExpiryStr from tblSuiteOrderTransaction where ID = %1").arg(card->ID)).toString().size(), 16);
    const QStringList rows = tableRows(tableOf(*bolt_), 2);
    EXPECT_TRUE(rows.contains(QStringLiteral("%1/65524/16").arg(20000 + CardNumberPLU))) << rows.join(' ').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("65520/%1/12345").arg(CardKey))) << rows.join(' ').toStdString();
}

// The suite module asks for a recreation on the main thread and waits: the
// card request of the customer's advance order hands a step to the main
// thread, which runs it while it waits, and the call returns.
TEST_P(EDOCards, ARestoreCalledOnTheMainThreadRunsTheCardRequestsMainThreadStep) {
    cards.reply = approval("4111111111111234", "1229", "AUTH99");
    cards.viaMain = true;
    bolt_->PreAuthItems = true;
    bolt_->SetChanged();
    bolt_->Save();
    auto ado = stored(soAdvanceDayOrder, *bolt_, 1, 20);
    TSuiteOrderTransaction* card = ado->PostOrderTransaction(ptCreditCard, 0);
    card->PaymentCCNumber = QStringLiteral("4111111111111234");
    card->PaymentCCExpiry = platform::toDateTimeValue(QDateTime(QDate(2029, 12, 1), QTime(0, 0)));
    ado->Transactions->SetChanged();
    ado->SetChanged();
    ado->Save();
    auto edo = stored(soEventDayOrder, *bolt_, 1, 0);
    backoffice::SuiteRestoreCallback(QByteArray::number(edo->ID).append("\r\n").constData(), 0);
    ASSERT_EQ(cards.requests.size(), 1u);
    EXPECT_TRUE(cards.ranOnMain.load());
    EXPECT_EQ(Raw(QStringLiteral("select PriorAuthed from tblSuiteOrderTransaction where ID = %1").arg(card->ID)).toString(),
              QStringLiteral("Y"));
    EXPECT_NE(tableOf(*bolt_), 0);
}

TEST_P(EDOCards, ARefusalIsAReceiptWithTheLastFourDigitsAndTheReasonOnTheTill) {
    cards.reply = refusal("DECLINED");
    // The till's receipt printer, on its port 1.
    addPort(900, kTill, 0, 1, 1);
    const QStringList texts = submit(1, entry(20101, 2, 500) + cardBlock());
    ASSERT_EQ(cards.requests.size(), 1u);
    EXPECT_EQ(texts, QStringList{"DECLINED\r\nSuite One/Acme"});
    EXPECT_TRUE(payments().isEmpty());
    EXPECT_TRUE(Raw(QStringLiteral("select Comments from tblSuiteOrder where TableNumber = %1").arg(table_))
                    .toString().contains(QStringLiteral("DECLINED")));
    // The receipt's rows for printer 1, their texts joined.
    QString receipt;
    for (const QString& row : receiptRows(kTill)) receipt += row.mid(2);
    EXPECT_TRUE(receipt.contains(QStringLiteral("Creditcard pre-authorisation FAILED!"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("Card# ************1234"))) << receipt.toStdString();
    EXPECT_FALSE(receipt.contains(QStringLiteral("411111111111"))) << "only the last four digits";
    // The card block stays where the till put it; no log line shows its number.
    EXPECT_EQ(tableRows(table_, 2).value(5), QStringLiteral("%1/65524/16").arg(CardNumberPLU));
    for (const QString& l : lastLog_ + platform::takeUnsunkActivity())
        EXPECT_FALSE(l.contains(QStringLiteral("11111111"))) << l.toStdString();
}

// A table made again for an order: its advance order's lines as the till
// shows them (an invoiced order's items at PLU + 40000, a zero-priced,
// zero-quantity item with a description as a text group, none without one,
// PLU 19501 left out, an unsettled card of a customer who needs no
// pre-authorisation as its two card texts under PLU + 20000 and no payment
// line), then the order's own; its items are marked printed, 19501 too, and
// a recreation prints nothing. Option 205 "Y" prints no summary either.
TEST_P(EDOOrders, ATablesLinesShowItsAdvanceOrderAndItsOrderAsTheTillReadsThem) {
    tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    s.setCardTypeChoice(5001);
    s.setCardAuthorisationChoice(5002);
    s.setCardExpiryChoice(5003);
    s.setCardTipsChoice(5004);
    auto pin = priced(QStringLiteral("Pin"), 19501, 0);
    auto note = priced(QStringLiteral("Note"), 102, 0);
    auto ado = order(soAdvanceDayOrder);
    ado->Customer.Assign(bolt_.get());
    ado->RequestType = rtTill;
    ado->OrderState = ssInvoiced;
    line(*ado, *stock_, 2, 5);
    line(*ado, *pin, 1, 0);
    line(*ado, *note, 0, 0)->GenericStockDescription = QStringLiteral("Window seat");
    line(*ado, *note, 0, 0);
    TSuiteOrderTransaction* card = ado->PostOrderTransaction(ptCreditCard, 0);
    card->PaymentCCNumber = QStringLiteral("4111111111111234");
    card->PaymentCCExpiry = platform::toDateTimeValue(QDateTime(QDate(2029, 12, 1), QTime(0, 0)));
    ado->Transactions->SetChanged();
    ado->SetChanged();
    ado->Save();
    ASSERT_NE(ado->ID, 0);
    // Bolt's pending order, its table lost: one item and a 19501 line.
    auto edo = stored(soEventDayOrder, *bolt_, 1, 5);
    line(*edo, *pin, 1, 0);
    edo->SetChanged();
    edo->Save();
    backoffice::EDORequest r;
    r.Data.Kind = backoffice::RecreateEDOs;
    r.OrderIDs = QStringList{QString::number(edo->ID)};
    EXPECT_EQ(run(std::move(r)), QStringList{"EDO(s) created"}) << "a recreation prints nothing";
    const QStringList rows = tableRows(tableOf(*bolt_));
    const QStringList expected = QStringList{"58999/1/0", "58487/1/0", "40101/2/500"} + group(102, "Window seat") +
                                 group(25001, "4111111111111234") + group(25003, "1229            ") +
                                 QStringList{"65526/0/0", "101/1/500"};
    const qsizetype at = rows.indexOf(QStringLiteral("58999/1/0"));
    ASSERT_GE(at, 0) << rows.join(' ').toStdString();
    EXPECT_EQ(rows.mid(at), expected) << rows.join(' ').toStdString();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrderItem where SuiteOrderID = %1 and Printed = 'Y'").arg(edo->ID)),
              2);

    option(205, QStringLiteral("Y"));
    EXPECT_EQ(run(backoffice::OpenEDO, kSuite, 12), QStringList{"EDO(s) created"});
}

// An order and its till table are stored together: when the table cannot
// be saved, the order keeps neither its table number nor its printed marks,
// and the customer's advance order keeps its clerk.
TEST_P(EDOOrders, AnOrderAndItsTillTableAreSavedTogetherOrNotAtAll) {
    // The advance order was taken by clerk 49; the order's clerk is 44.
    addClerk(9, 49, QStringLiteral("Kim"), QStringLiteral("Taker"));
    auto ado = order(soAdvanceDayOrder);
    ado->RequestType = rtTill;
    ado->Clerk.ID = 9;
    ado->Clerk.Load();
    ado->CaptainClerk.Assign(&ado->Clerk);
    line(*ado, *stock_, 1, 4);
    ado->SetChanged();
    ado->Save();
    ASSERT_NE(ado->ID, 0);
    const QString adoClerks = QStringLiteral("select ClerkID, CaptainClerkID from tblSuiteOrder where ID = %1").arg(ado->ID);
    const auto clerks = [&] {
        auto q = global()->Run(adoClerks);
        return q && !q->GetEOF() ? QStringLiteral("%1/%2").arg(q->Field(0).AsInteger()).arg(q->Field(1).AsInteger()) : QString();
    };
    ASSERT_EQ(clerks(), QStringLiteral("9/9"));
    auto edo = stored(soEventDayOrder, *customer_, 1, 5);
    const auto recreate = [&] {
        backoffice::EDORequest r;
        r.Data.Kind = backoffice::RecreateEDOs;
        r.OrderIDs = QStringList{QString::number(edo->ID)};
        r.Data.TableMessage = QByteArray("\0\0\0\0\5\0", 6);
        size_t before = 0;
        {
            std::lock_guard<std::mutex> g(m);
            before = traces.size();
        }
        EXPECT_TRUE(backoffice::TEDOADOThread::Start(std::move(r)));
        EXPECT_TRUE(testsupport::waitFor([&] {
            std::lock_guard<std::mutex> g(m);
            return traces.size() > before;
        }));
        std::lock_guard<std::mutex> g(m);
        return traces.empty() ? backoffice::TEDOADOThread::Trace{} : traces.back();
    };
    const QString printed =
        QStringLiteral("select count(*) from tblSuiteOrderItem where SuiteOrderID = %1 and Printed = 'Y'").arg(edo->ID);
    // The table's items cannot be written.
    Exec(QStringLiteral("alter table tblTableItem rename to tblTableItemAway"));
    const backoffice::TEDOADOThread::Trace failed = recreate();
    Exec(QStringLiteral("alter table tblTableItemAway rename to tblTableItem"));
    EXPECT_EQ(failed.tillTexts, QStringList{"EDO not saved"}) << failed.tillTexts.join('|').toStdString();
    EXPECT_EQ(failed.logLines.filter(QStringLiteral("not saved")).size(), 1) << failed.logLines.join('|').toStdString();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTable")), 0);
    EXPECT_EQ(Number(QStringLiteral("select TableNumber from tblSuiteOrder where ID = %1").arg(edo->ID)), 0);
    EXPECT_EQ(Number(printed), 0);
    EXPECT_EQ(clerks(), QStringLiteral("9/9")) << "the advance order keeps its clerk";
    // Once it can, both halves are stored.
    const backoffice::TEDOADOThread::Trace made = recreate();
    EXPECT_EQ(made.tillTexts, QStringList{"EDO(s) created"}) << made.logLines.join('|').toStdString();
    const qint64 table = Number(QStringLiteral("select TableNumber from tblSuiteOrder where ID = %1").arg(edo->ID));
    EXPECT_NE(table, 0);
    EXPECT_EQ(tableRows(table).value(tableRows(table).size() - 1), QStringLiteral("101/1/500"));
    EXPECT_EQ(Number(printed), 1);
    EXPECT_EQ(clerks(), QStringLiteral("%1/%1").arg(kClerk)) << "the advance order went to the order's clerk";
}

// The finalise step moves what the advance orders owe onto them and books
// the credit they cannot take as a Credit; the order ends at 0, still open.
TEST_P(EDOPosting, FinalisingMovesCreditToTheAdvanceOrdersAndBooksTheRestAsCredit) {
    auto ado = stored(soAdvanceDayOrder, *customer_, 1, 4);
    // 5.00 ordered, 15.00 paid in cash.
    EXPECT_EQ(submit(1, entry(20101, 1, 500) + entry(65520, 0x100 | CashKey, 1500)), QStringList{committed()});
    const QStringList texts = submit(2, entry(101, 1, 500), true);
    EXPECT_EQ(texts.value(0), committed()) << texts.join('|').toStdString();
    const int cash = ReturnPaymentTypeAsInteger(ptCash), credit = ReturnPaymentTypeAsInteger(ptCredit);
    EXPECT_EQ(payments(), (QStringList{QStringLiteral("%1/15/0/Y/N").arg(cash), QStringLiteral("%1/-4/0/Y/N").arg(credit),
                                       QStringLiteral("%1/-6/0/Y/N").arg(credit)}))
        << payments().join(' ').toStdString();
    EXPECT_EQ(Raw(QStringLiteral("select OrderState from tblSuiteOrder where TableNumber = %1").arg(table_)).toString(),
              QStringLiteral("P"));
    // The advance order received the 4.00 it owed.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrderTransaction where SuiteOrderID = %1 and PaymentTypeID = %2 "
                                    "and Amount = 4 and Adjusted = 'Y'")
                         .arg(ado->ID)
                         .arg(ReturnPaymentTypeAsInteger(ptOther))),
              1);
    TSuiteOrder reloaded;
    reloaded.LoadFromReferenceFlag = false;
    reloaded.ID = ado->ID;
    reloaded.Load();
    reloaded.ActivateSubjects(true, true);
    EXPECT_NEAR(reloaded.CalculatedTotalBalance(), 0, 1e-9);
}

// A payment of the tip takes it off the tip line; its refund of the same
// amount with the tip takes the payment off; a refund that matches no
// payment is a negative payment and never a tip, whatever the tip line holds.
TEST_P(EDOPosting, ARefundTakesOffAPaymentWithItsTipAndNeverBooksATipOfItsOwn) {
    const int cash = ReturnPaymentTypeAsInteger(ptCash);
    // 10.00 of items and a 1.00 tip paid by 11.00 cash.
    EXPECT_EQ(submit(1, entry(20101, 2, 500) + entry(20000 + TipsPLU, 1, 100) + entry(65520, 0x100 | CashKey, 1100)),
              QStringList{committed()});
    EXPECT_EQ(payments(), QStringList{QStringLiteral("%1/10/1/Y/N").arg(cash)}) << payments().join(' ').toStdString();
    EXPECT_EQ(submit(2, entry(65520, 0x100 | CashKey, -1100)), QStringList{committed()});
    EXPECT_TRUE(payments().isEmpty()) << payments().join(' ').toStdString();
    // The tip line is paid off (0): a refund of 5.00 is only that.
    EXPECT_EQ(submit(3, entry(65520, 0x100 | CashKey, -500)), QStringList{committed()});
    EXPECT_EQ(payments(), QStringList{QStringLiteral("%1/-5/0/Y/N").arg(cash)}) << payments().join(' ').toStdString();
    EXPECT_NEAR(Raw(QStringLiteral("select ServiceTip from tblSuiteOrder where TableNumber = %1").arg(table_)).toDouble(), 1, 1e-9);
    // With a tip still owed, a refund takes none of it either.
    EXPECT_EQ(submit(4, entry(20000 + TipsPLU, 1, 200) + entry(65520, 0x100 | CashKey, -300)), QStringList{committed()});
    EXPECT_EQ(payments().value(1), QStringLiteral("%1/-3/0/Y/N").arg(cash)) << payments().join(' ').toStdString();
    EXPECT_NEAR(Raw(QStringLiteral("select ServiceTip from tblSuiteOrder where TableNumber = %1").arg(table_)).toDouble(), 1, 1e-9);
}

// A posted table's card request carries the table's tax as a positive
// amount, while the table shows it as its till does: minus the amount.
TEST_P(EDOCards, APostedTablesCardRequestSendsItsTaxAsAPositiveAmount) {
    cards.reply = approval("4111111111111234", "1229", "AB12");
    // Event-day orders take a 10 % service charge, taxed 10 % on top by level 1.
    taxLevel(1, 10, false, 4);
    Exec(QStringLiteral("insert into tblServiceCharge (ID, Description, ChargeType, PercentValue, FixedValue, ApplyTaxLevel1, "
                        "ApplyTaxLevel2, ApplyTaxLevel3, ApplyTaxLevel4) values (1, 'Service', 'P', 10, 0, 'Y', 'N', 'N', 'N')"));
    option(87, QStringLiteral("1"));
    // The worker reads levels and charges from the shared lists, loaded
    // before these rows were written.
    if (objects::venue::TaxLevelRef) objects::venue::TaxLevelRef->MarkForReload();
    if (ServiceChargeRef) ServiceChargeRef->MarkForReload();
    EXPECT_EQ(submit(1, entry(20101, 2, 500) + cardBlock()), QStringList{committed()});
    ASSERT_EQ(cards.requests.size(), 1u);
    const QByteArray p = cards.requests[0].Payload;
    const auto i32At = [&](int at) {
        return int32_t(uint32_t(uint8_t(p[at])) | (uint32_t(uint8_t(p[at + 1])) << 8) | (uint32_t(uint8_t(p[at + 2])) << 16) |
                       (uint32_t(uint8_t(p[at + 3])) << 24));
    };
    // 10 % of the 1.00 charge on 10.00 of items.
    EXPECT_EQ(i32At(16), 10) << "the tax, positive";
    const QStringList rows = tableRows(table_, 2);
    EXPECT_TRUE(rows.contains(QStringLiteral("65520/65488/-10"))) << rows.join(' ').toStdString();
}

// An advance order's card request carries minus the order's tax (a posted
// table's request carries it positive).
TEST_P(EDOCards, AnAdvanceOrdersCardRequestSendsMinusItsTax) {
    cards.reply = approval("4111111111111234", "1229", "AB12");
    // Bolt's advance order of 100.00 and 10.00 tax, its card not settled.
    bolt_->PreAuthItems = true;
    bolt_->SetChanged();
    bolt_->Save();
    auto ado = order(soAdvanceDayOrder);
    ado->Customer.Assign(bolt_.get());
    ado->RequestType = rtTill;
    line(*ado, *stock_, 1, 100);
    ado->ServiceChargeTaxExclusive = 10;
    TSuiteOrderTransaction* card = ado->PostOrderTransaction(ptCreditCard, 0);
    card->PaymentCCNumber = QStringLiteral("4111111111111234");
    card->PaymentCCExpiry = platform::toDateTimeValue(QDateTime(QDate(2029, 12, 1), QTime(0, 0)));
    ado->Transactions->SetChanged();
    ado->SetChanged();
    ado->Save();
    auto edo = stored(soEventDayOrder, *bolt_, 1, 0);
    backoffice::EDORequest r;
    r.Data.Kind = backoffice::RecreateEDOs;
    r.Data.Endpoint.TillID = Till;
    r.Data.TableMessage = QByteArray("\0\0\0\0\2\0", 6);
    r.OrderIDs = QStringList{QString::number(edo->ID)};
    const QStringList texts = run(std::move(r));
    EXPECT_EQ(texts.value(0), QStringLiteral("Pre-authorising ADO CC...")) << texts.join('|').toStdString();
    ASSERT_EQ(cards.requests.size(), 1u);
    const QByteArray p = cards.requests[0].Payload;
    const auto i32At = [&](int at) {
        return int32_t(uint32_t(uint8_t(p[at])) | (uint32_t(uint8_t(p[at + 1])) << 8) | (uint32_t(uint8_t(p[at + 2])) << 16) |
                       (uint32_t(uint8_t(p[at + 3])) << 24));
    };
    EXPECT_EQ(i32At(8), 11000);
    EXPECT_EQ(i32At(16), -1000) << "minus the tax";
    // The table shows the tax as its till does: minus the amount.
    EXPECT_TRUE(tableRows(tableOf(*bolt_), 2).contains(QStringLiteral("65520/65488/-1000")))
        << tableRows(tableOf(*bolt_), 2).join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, EDOOrders, DB_ENGINES);
INSTANTIATE_TEST_SUITE_P(Engines, EDOCards, DB_ENGINES);
INSTANTIATE_TEST_SUITE_P(Engines, EDOPosting, DB_ENGINES);

} // namespace
} // namespace backofficetest
