// Event suites: which suites take part in an event, who may use them, and
// the captain their orders carry.
#include "objects/suites/customersuite.h"
#include "objects/suites/eventsuite.h"
#include "tests/objects/suites/orderfixture.h"

using namespace objects::suites;

namespace suitetest {
namespace {

// Runs event suites against a database through one shared fixture: SetUp stores two more suites
// and loads the event, suites() fills a suite list, and offered() gives the codes a customer may
// choose. The tests build rows with ImportEventSuites, save them, and check the tables or a second
// manager loaded from them. Managers and event suites point at the fixture's event member, so it
// has to be loaded before a test body starts.
class EventSuiteTest : public OrderTest {
protected:
    void SetUp() override {
        OrderTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the inserts would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // The lower-case b matters to the sorting test: a case-sensitive order would put 'banquet
        // room' after 'Suite One' and give 3,1,2 instead of 3,2,1.
        Exec(QStringLiteral("insert into tblSuite (ID, LogicalID, Code, Description) values (2, 2, 'S2', 'banquet room'), "
                            "(3, 3, 'S3', 'Atrium')"));
        event.ID = kEvent;
        event.LoadFromReferenceFlag = false;
        event.SkipReconcile = true;
        event.Load();
        ASSERT_TRUE(event.DB->IsLoaded());
    }
    // Items are added in the order of ids, which lets tests address them by position: with {1, 2,
    // 3}, GetItem(0) is suite 1.
    void suites(objects::venue::TmgrSuite& list, std::initializer_list<int> ids) {
        list.LoadFromReferenceFlag = false;
        for (int id : ids) {
            auto* s = list.Add();
            s->ID = id;
            s->LoadFromReferenceFlag = false;
            s->Load();
        }
    }
    // The export has to return true even when it offers nothing; an empty result is a valid
    // answer.
    QStringList offered(TmgrEventSuite& m, TCustomer& c) {
        objects::venue::TmgrSuite out;
        out.LoadFromReferenceFlag = false;
        EXPECT_TRUE(m.ExportSuitesByCustomerAvailable(&out, c));
        QStringList codes;
        auto g = out.LockList();
        for (const auto& o : out.GetList())
            codes << static_cast<objects::venue::TSuite*>(o.get())->Code;
        return codes;
    }
    objects::TEvent event;
};

TEST_P(EventSuiteTest, ImportRemovesAndReimportBringsBackWithoutNewRows) {
    TmgrEventSuite m;
    m.LoadFromReferenceFlag = false;
    m.Filter.Event = &event;
    objects::venue::TmgrSuite three;
    suites(three, {1, 2, 3});
    m.ImportEventSuites(&event, &three);
    m.Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventSuite where EventID = %1").arg(kEvent)), 3);

    TmgrEventSuite back;
    back.LoadFromReferenceFlag = false;
    back.Filter.Event = &event;
    back.Load();
    ASSERT_EQ(back.GetCount(), 3);
    back.SortBySuiteCode();
    EXPECT_EQ(back.GetSuiteLogicalIDList(), QStringLiteral("3,2,1")); // Atrium, banquet room, Suite One
    objects::venue::TmgrSuite none;
    none.LoadFromReferenceFlag = false;
    // Importing an empty list marks the rows as removed but leaves them in the manager, where the
    // next import finds them again.
    back.ImportEventSuites(&event, &none);
    for (int n = 0; n < back.GetCount(); ++n)
        EXPECT_TRUE(back.GetItem(n)->IsRemoved());
    back.ImportEventSuites(&event, &three);
    for (int n = 0; n < back.GetCount(); ++n)
        EXPECT_FALSE(back.GetItem(n)->IsRemoved());
    back.Save();
    // Counts the whole table, without an event filter, so leftover or doubled rows would show up
    // here.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventSuite")), 3);
    EXPECT_EQ(back.ObjectByEventSuite(&event, nullptr), nullptr);
}

TEST_P(EventSuiteTest, ACustomerIsOfferedTheAvailableSuitesItMayUse) {
    // Acme belongs to suite 1; Bravo to none.
    Exec(QStringLiteral("insert into tblCustomerSuite (CustomerID, SuiteID) values (%1, 1)").arg(customer_->ID));
    auto bravo = customer(13, QStringLiteral("Bravo"));
    TmgrEventSuite m;
    m.LoadFromReferenceFlag = false;
    m.Filter.Event = &event;
    objects::venue::TmgrSuite all;
    suites(all, {1, 2, 3});
    m.ImportEventSuites(&event, &all);
    TEventSuite* s1 = m.ObjectByEventSuite(&event, all.GetItem(0));
    TEventSuite* s2 = m.ObjectByEventSuite(&event, all.GetItem(1));
    TEventSuite* s3 = m.ObjectByEventSuite(&event, all.GetItem(2));
    ASSERT_TRUE(s1 && s2 && s3);
    // s1 keeps its default setting, so tblCustomerSuite decides for it and only Acme gets S1.
    s2->DefaultCustomers = false; // only its listed customers: Bravo
    s2->GetCustomers().Add()->Customer.Assign(bravo.get());
    s3->DefaultCustomers = false; // nobody listed: nobody
    m.Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventSuiteCustomer where EventSuiteID = %1").arg(s2->ID)), 1);

    // A fresh manager makes the offers depend on what was saved, not on the objects edited above.
    TmgrEventSuite stored;
    stored.LoadFromReferenceFlag = false;
    stored.Filter.Event = &event;
    stored.Load();
    EXPECT_EQ(offered(stored, *customer_), QStringList{QStringLiteral("S1")});
    EXPECT_EQ(offered(stored, *bravo), QStringList{QStringLiteral("S2")});
    // Unavailable: never offered, whoever may use it.
    for (int n = 0; n < stored.GetCount(); ++n)
        stored.GetItem(n)->UnAvailable = true;
    EXPECT_TRUE(offered(stored, *customer_).isEmpty());
    EXPECT_TRUE(offered(stored, *bravo).isEmpty());
}

TEST_P(EventSuiteTest, DefaultCustomersFollowTheEventTypeAndOrdersTakeTheCaptain) {
    Exec(QStringLiteral("insert into tblEventType (ID, Code, Description) values (21, 'A', 'Type A'), (22, 'B', 'Type B')"));
    Exec(QStringLiteral("update tblEvent set EventTypeID = 21 where ID = %1").arg(kEvent));
    // The event was loaded in SetUp, so the update of its row does not reach this object.
    event.EventTypeID = 21;
    auto own = customer(14, QStringLiteral("Own type"));
    auto other = customer(15, QStringLiteral("Other type"));
    Exec(QStringLiteral("update tblCustomer set EventTypeID = 21 where ID = %1").arg(own->ID));
    Exec(QStringLiteral("update tblCustomer set EventTypeID = 22 where ID = %1").arg(other->ID));
    // All three customers belong to the suite, so only the event type can keep the type 22
    // customer out of the defaults.
    for (qint32 id : {customer_->ID, own->ID, other->ID})
        Exec(QStringLiteral("insert into tblCustomerSuite (CustomerID, SuiteID) values (%1, %2)").arg(id).arg(kSuite));

    TEventSuite es;
    es.Event = &event;
    es.Suite.ID = kSuite;
    es.Suite.Load();
    es.GetCustomers().PopulateDefault(es);
    EXPECT_EQ(es.Customers->CustomersCommaDelimeted(), customer_->DisplayString() + QStringLiteral(",") + own->DisplayString());

    // Orders of the event and suite take the captain; an unloaded event or
    // suite changes nothing.
    auto o = order();
    // The order must be stored first, because the captain is checked in its table row and not in
    // o.
    o->Save();
    ASSERT_TRUE(o->DB->IsLoaded());
    es.CaptainClerk.ID = kClerk;
    es.CaptainClerk.Load();
    TEventSuite unloaded;
    unloaded.Event = &event;
    // Only the ID is set, with no Load(), which is what makes the override return false.
    unloaded.Suite.ID = kSuite;
    EXPECT_FALSE(unloaded.DB_OverrideSuiteOrderCaptains());
    EXPECT_TRUE(es.DB_OverrideSuiteOrderCaptains());
    EXPECT_EQ(Number(QStringLiteral("select CaptainClerkID from tblSuiteOrder where ID = %1").arg(o->ID)), kClerk);
}

// Runs each TEST_P above once per entry of DB_ENGINES.
INSTANTIATE_TEST_SUITE_P(Engines, EventSuiteTest, DB_ENGINES);

} // namespace
} // namespace suitetest
