/*
 * Checks how cash drops are numbered and saved with their media, how their log is filtered, and
 * which event type object a bank template holds. A drop number counts within one event, location
 * and till, and taking a number also writes the drop, so that parallel counters cannot get the
 * same one. The fixture supplies the location, event and media that the drops refer to by ID. Each
 * test reads the tables directly as well as through the objects.
 */
#include <thread>
#include <tuple>

#include "objects/venue/cashroom.h"
#include "objects/venue/location.h"
#include "tests/objects/venue/venuefixture.h"

using namespace objects::venue;

namespace venuetest {
namespace {

class CashroomTest : public VenueTest {
protected:
    void SetUp() override {
        VenueTest::SetUp();
        TLocation l;
        l.LogicalID = 2;
        l.Description = QStringLiteral("Bar");
        l.Save();
        location = l.ID;
        Exec(QStringLiteral("insert into tblEvent (ID, Description) values (70, 'Final')"));
        for (int n : {1, 2}) {
            TCashMedia m;
            m.LogicalID = 19000 + n;
            m.Description = QStringLiteral("Media %1").arg(n);
            m.Save();
            media[n] = m.ID;
        }
    }
    // Stores a drop with a given number. It returns nothing because a fatal assertion is allowed
    // only in a void function.
    void drop(qint32 number, qint32 till = 0) {
        TCashroom c;
        c.Event->ID = 70;
        c.Location.ID = location;
        c.Till.ID = till;
        c.DropNumber = number;
        c.Save();
        ASSERT_FALSE(c.DB->IsSaveErr());
    }
    qint32 location = 0;
    std::map<int, qint32> media;
};

TEST_P(CashroomTest, DropNumberIsOneMoreThanTheHighestOfItsEventLocationAndTill) {
    TCashroom first;
    first.Event->ID = 70;
    first.Location.ID = location;
    ASSERT_TRUE(first.GenerateDropNumber());
    EXPECT_EQ(first.DropNumber, 1);
    EXPECT_GT(first.ID, 0); // numbered and written together
    EXPECT_EQ(Number(QStringLiteral("select DropNumber from tblCashroom where ID = %1").arg(first.ID)), 1);

    // The drop numbered above is in the table already and belongs to the same group, so it is
    // cleared before new ones are laid out.
    Exec(QStringLiteral("delete from tblCashroom"));
    drop(1);
    drop(3);
    drop(9, 5); // another till
    TCashroom next;
    next.Event->ID = 70;
    next.Location.ID = location;
    // The highest number without a till is 3, so the next is 4: the gap at 2 is not filled, and
    // the 9 of till 5 does not count.
    ASSERT_TRUE(next.GenerateDropNumber());
    EXPECT_EQ(next.DropNumber, 4);

    TCashroom noLocation;
    noLocation.Event->ID = 70;
    noLocation.DropNumber = 6;
    // Without a location there is no group to number in. The call fails and leaves the drop as it
    // was, with its old number 6 and unsaved.
    EXPECT_FALSE(noLocation.GenerateDropNumber());
    EXPECT_EQ(noLocation.DropNumber, 6);
    EXPECT_TRUE(noLocation.IsNew());
    EXPECT_EQ(noLocation.ID, 0);

    TmgrCashroom drops;
    TEventDouble event;
    event.ID = 70;
    TLocationStub at;
    at.ID = location;
    ASSERT_NE(drops.ObjectByEventLocationTill(&event, &at, nullptr, 3), nullptr);
    EXPECT_EQ(drops.ObjectByEventLocationTill(&event, &at, nullptr, 9), nullptr); // only drops without a till
    // A null event or location sets no limit, whereas a null till matches only drops that have
    // none.
    EXPECT_EQ(drops.ObjectByEventLocationTill(nullptr, nullptr, nullptr, 4)->ID, next.ID);
}

// Eight counters numbering drops of one till at once each get a number at
// the first call, and never share one.
TEST_P(CashroomTest, ConcurrentDropsOfOneTillNeverShareANumber) {
    std::vector<std::thread> threads;
    std::vector<qint32> numbers(8, 0);
    // Holds char, not bool, because vector<bool> packs its elements into shared bits and threads
    // writing to neighbours would race.
    std::vector<char> numbered(8, 0);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            TCashroom c;
            // Each thread has its own drop and writes only to its own index, so the vectors need
            // no lock.
            c.LoadFromReferenceFlag = false;
            c.Event->ID = 70;
            c.Location.ID = location;
            numbered[size_t(i)] = c.GenerateDropNumber();
            numbers[size_t(i)] = c.DropNumber;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(numbered, std::vector<char>(8, 1)) << "a counter's call failed while the others numbered theirs";
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<qint32>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Counted in the table too, since the numbers the objects hold do not prove what was stored.
    EXPECT_EQ(Number(QStringLiteral("select count(distinct DropNumber) from tblCashroom")), 8);
}

TEST_P(CashroomTest, TillMediaMergeOverridesByMediaAndDropsSaveTheirMediaWithTheirNewID) {
    TCashroom c;
    c.Event->ID = 70;
    c.Location.ID = location;
    // Has a third decimal on purpose: the amount is stored to two, as 123.46.
    c.CashDrop = 123.456;
    c.ActivateSubjects(true, false);
    TCashroomTillMedia* a = c.TillMedia->Add();
    a->CashMedia.ID = media[1];
    a->Quantity = 2;
    TCashroomTillMedia* b = c.TillMedia->Add();
    b->CashMedia.ID = media[2];
    b->Quantity = 7;
    TCashroomMedia* counted = c.Media->Add();
    counted->CashMedia.ID = media[1];
    counted->LooseQuantity = 3;
    // Both lists were filled while the drop had no ID. Saving the drop gives it one and then
    // writes the media rows under it, which the counts by CashroomID confirm.
    c.Media->SetChanged();
    c.TillMedia->SetChanged();
    c.Save();
    ASSERT_GT(c.ID, 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCashroomTillMedia where CashroomID = %1").arg(c.ID)), 2);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCashroomMedia where CashroomID = %1").arg(c.ID)), 1);
    EXPECT_NEAR(Raw(QStringLiteral("select CashDrop from tblCashroom")).toDouble(), 123.46, 1e-9);

    // Read back, A at 2 and B at 7; A 5 merged in: A 5 (changed), B 7.
    TCashroom back;
    back.LoadFromReferenceFlag = false;
    back.ID = c.ID;
    back.Load();
    // Brings in the media rows of the stored drop; the test makes no separate load for them.
    back.ActivateSubjects(true, true);
    ASSERT_EQ(back.TillMedia->GetCount(), 2);
    TmgrCashroomTillMedia source;
    TCashroomTillMedia* s = source.Add();
    s->CashMedia.ID = media[1];
    s->Quantity = 5;
    // Entries are matched by media, not by position. Media 1 goes from 2 to 5 and is marked
    // changed, while media 2 is not in the source and stays at 7, unmarked.
    back.TillMedia->AssignOverriding(&source);
    ASSERT_EQ(back.TillMedia->GetCount(), 2);
    TCashMedia first;
    first.ID = media[1];
    TCashMedia second;
    second.ID = media[2];
    EXPECT_EQ(back.TillMedia->ObjectByCashMedia(&first)->Quantity, 5);
    EXPECT_TRUE(back.TillMedia->ObjectByCashMedia(&first)->DB->IsChanged());
    EXPECT_EQ(back.TillMedia->ObjectByCashMedia(&second)->Quantity, 7);
    EXPECT_FALSE(back.TillMedia->ObjectByCashMedia(&second)->DB->IsChanged());
    back.Save();
    EXPECT_EQ(Number(QStringLiteral("select Quantity from tblCashroomTillMedia where CashMediaID = %1").arg(media[1])), 5);

    // Removing the drop deletes its row (and its media rows).
    c.SetRemoved();
    // c still has the drop's ID, so removing through it works even though the rows were last saved
    // through back.
    c.Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCashroom")), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCashroomTillMedia")), 0);

    // Clear keeps the drop number; a media row's clear zeroes its quantities.
    TCashroom kept;
    kept.DropNumber = 4;
    kept.Clear();
    EXPECT_EQ(kept.DropNumber, 4);
    TCashroomMedia row;
    row.LooseQuantity = row.RollQuantity = 2;
    row.Clear();
    EXPECT_EQ(row.LooseQuantity + row.RollQuantity, 0);
}

TEST_P(CashroomTest, LogFilterByClerkAgreesOnTableAndReference) {
    Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FirstName, LastName) values (31, 5, 'Ann', 'Lee')"));
    drop(1);
    const qint32 dropID = qint32(Number(QStringLiteral("select ID from tblCashroom")));
    // Clerk 32 has no row in tblClerk; its entry is there to be filtered out, leaving two of
    // three.
    for (qint32 clerk : {31, 32, 31}) {
        TCashroomLog l;
        l.Cashroom.ID = dropID;
        l.Clerk.ID = clerk;
        l.Description = QStringLiteral("counted");
        l.Save();
    }
    for (bool fromReference : {true, false}) {
        TmgrCashroomLog m;
        m.LoadFromReferenceFlag = fromReference;
        m.Filter.ClerkID = 31;
        m.Load();
        ASSERT_EQ(m.GetCount(), 2) << fromReference;
        // The clerk's name is there straight after loading, while the drop number is read only
        // after the owned objects are loaded.
        EXPECT_EQ(m.GetItem(0)->InformationString(), QStringLiteral("Cashroom:%1 Clerk:Ann Lee").arg(dropID));
        m.GetItem(0)->LoadOwned();
        EXPECT_EQ(m.GetItem(0)->Cashroom.DropNumber, 1);
    }
}

// Without the suite kinds a bank template holds the light event type
// stand-in, read alone or in a list; a missing event type keeps its number.
TEST_P(CashroomTest, ABankTemplateHoldsTheEventTypeStandInWithoutTheSuiteKinds) {
    Exec(QStringLiteral("insert into tblEventType (ID, Description) values (4, 'Derby')"));
    // Saves a template and returns its ID. As a lambda that returns a value it cannot use a fatal
    // assertion, so it uses EXPECT.
    auto store = [&](qint32 eventTypeID) {
        TBankTemplate b;
        b.EventType->ID = eventTypeID;
        b.Location.ID = location;
        b.Save();
        EXPECT_FALSE(b.DB->IsSaveErr());
        return b.ID;
    };
    // Event type 999 has no row, so the second template points at nothing.
    const qint32 withType = store(4), missing = store(999);
    for (bool inList : {false, true})
        for (auto [id, eventTypeID, description] : {std::tuple{withType, 4, "Derby"}, std::tuple{missing, 999, ""}}) {
            SCOPED_TRACE(testing::Message() << (inList ? "list" : "alone") << ", template " << id);
            TBankTemplate single;
            // Both holders are declared ahead of the branch, because b points into one of them
            // until the end of the pass.
            TmgrBankTemplate list;
            TBankTemplate* b = &single;
            if (inList) {
                list.Filter.IDList = QString::number(id);
                list.Load();
                ASSERT_EQ(list.GetCount(), 1);
                b = list.GetItem(0);
            } else {
                single.ID = id;
                single.Load();
            }
            // The cast gives null if the template holds another kind of event type, so it checks
            // which kind was created.
            auto* owned = dynamic_cast<TEventTypeDouble*>(b->EventType.get());
            ASSERT_NE(owned, nullptr);
            // For the missing type the description is empty while the ID stays 999, so saving the
            // template again need not lose the reference. No till was set, hence the blank after
            // Till.
            EXPECT_EQ(b->InformationString(), QStringLiteral("EventType:%1 Till: Locn:Bar").arg(QLatin1String(description)));
            EXPECT_EQ(owned->ID, eventTypeID);
            EXPECT_EQ(owned->Description(), QLatin1String(description));
        }
}

INSTANTIATE_TEST_SUITE_P(Engines, CashroomTest, DB_ENGINES);

} // namespace
} // namespace venuetest
