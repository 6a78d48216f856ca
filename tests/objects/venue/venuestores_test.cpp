/*
 * Checks the stores that hand out numbered batches of venue rows. A create call loads rows and
 * returns a batch number, pops copy out one row at a time until they return false, and a close
 * gives the number back for reuse. The tests save rows through the venue objects or write them
 * with SQL, then follow batches through that cycle, including failed loads, seat ranges, till
 * ports and many threads at once. Messages the stores report are read from the fixture's handler,
 * so tests that compare them clear the list first.
 */
#include <atomic>
#include <limits>
#include <thread>

#include "objects/venue/backofficesource.h"
#include "objects/venue/porttypeid.h"
#include "objects/venue/venuestores.h"
#include "tests/objects/venue/venuefixture.h"

using namespace objects::venue;

namespace venuetest {
namespace {

class VenueStoresTest : public VenueTest {
protected:
    // Saves types whose number and description agree (3 goes with "Type 3"), so a test can tell
    // from one popped row whether both fields came from the same record.
    void clerkTypes(int count) {
        for (int n = 1; n <= count; ++n) {
            TClerkType t;
            t.LogicalID = n;
            t.Description = QStringLiteral("Type %1").arg(n);
            t.Save();
        }
    }
};

TEST_P(VenueStoresTest, BatchNumbersAreTheLowestFreeAndListsTheyCannotReadGiveEmptyBatches) {
    clerkTypes(3);
    TClerkTypeStakkum store;
    EXPECT_EQ(store.CreateStak(), 1);
    EXPECT_EQ(store.CreateStak(), 2);
    EXPECT_EQ(store.CreateStak(), 3);
    // Batches 1 and 3 stay open, so closing 2 leaves a gap that the next create must fill: it
    // returns 2, not 4. The second close in between returns false because the number is no longer
    // open.
    EXPECT_TRUE(store.CloseStack(2));
    EXPECT_FALSE(store.CloseStack(2));
    EXPECT_EQ(store.CreateStak(), 2);

    // Neither entry of this list finds a type, yet the request still yields a batch number; the
    // batch simply has nothing to pop.
    const int none = store.CreateStakSet(QStringLiteral("x,-1"));
    TClerkType out;
    EXPECT_FALSE(store.PopStak(none, &out));
    const int two = store.CreateStakSet(QStringLiteral("3,1"));
    QList<qint32> popped;
    while (store.PopStak(two, &out))
        popped << out.LogicalID;
    EXPECT_EQ(popped, (QList<qint32>{1, 3})); // the reference list's order
    // The loop above has drained this batch, so the call covers a null target together with an
    // empty batch.
    EXPECT_FALSE(store.PopStak(two, nullptr));

    // None of these numbers was ever handed out. Both calls must answer false quietly, since the
    // check after the loop expects no reported message.
    for (int bad : {0, -1, std::numeric_limits<int>::max()}) {
        EXPECT_FALSE(store.PopStak(bad, &out)) << bad;
        EXPECT_FALSE(store.CloseStack(bad)) << bad;
    }
    EXPECT_TRUE(handler().boxes.isEmpty()) << handler().boxes.join('|').toStdString();

    // Locked-creation and plain stores number alike.
    TGLCodeStakkum codes;
    TTillStakkum tills;
    // Each store counts for itself: both start at 1 although the clerk type store still has
    // batches open.
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(codes.CreateStak(), n);
        EXPECT_EQ(tills.CreateStakSet(QStringLiteral("%1").arg(n)), n);
    }
}

// Six reported attempts, then the batch number with the batch open and empty.
TEST_P(VenueStoresTest, FailingLoadsAreReportedByStyleAndTheBatchStaysOpen) {
    // With the tables gone every load below fails, which brings out how each kind of store handles
    // the failure.
    Exec(QStringLiteral("drop table tblClerkType"));
    Exec(QStringLiteral("drop table tblTaxStyle"));
    Exec(QStringLiteral("drop table tblGLCode"));
    handler().boxes.clear();
    TClerkTypeStakkum clerkTypes;
    const int id = clerkTypes.CreateStak();
    EXPECT_EQ(id, 1);
    QStringList expected;
    // The text carries the batch's own number, here 1, so the number is already taken while the
    // load is still being tried.
    for (int a = 1; a <= 6; ++a)
        expected << QStringLiteral("TClerkTypeStakkum.CreateStak ; Error occurred while loading for ID:1  attempt:%1").arg(a);
    EXPECT_EQ(handler().boxes, expected);
    // The failed batch still counts as open, so the caller has to close it like any other.
    EXPECT_EQ(clerkTypes.CountStak(), 1);
    TClerkType t;
    EXPECT_FALSE(clerkTypes.PopStak(id, &t));
    EXPECT_TRUE(clerkTypes.CloseStack(id));

    handler().boxes.clear();
    // This store reports once per request instead of once per attempt, and its set message repeats
    // the requested list. Both failed batches stay open, hence the count of 2.
    TGLCodeStakkum codes;
    EXPECT_EQ(codes.CreateStak(), 1);
    EXPECT_EQ(codes.CreateStakSet(QStringLiteral("4,5")), 2);
    EXPECT_EQ(handler().boxes, (QStringList{QStringLiteral("CreateStak : Error occurred while loading."),
                                            QStringLiteral("CreateStakSet : Error occurred while loading: 4,5")}));
    EXPECT_EQ(codes.CountStak(), 2);

    // A plain store's whole batch fails to the caller and keeps no number;
    // its set request reports and lists the batch.
    handler().boxes.clear();
    TTaxStyleStakkum styles;
    // The exception leaves no batch behind, which is why the set request that follows gets number
    // 1.
    EXPECT_ANY_THROW(styles.CreateStak());
    EXPECT_EQ(styles.CountStak(), 0);
    EXPECT_EQ(styles.CreateStakSet(QStringLiteral("7")), 1);
    EXPECT_EQ(handler().boxes, QStringList{QStringLiteral("CreateStakSet : Error occurred while loading: 7")});
    EXPECT_EQ(styles.CountStak(), 1);
}

// The retrying stores whose set request is keyed by logical ID say so when
// a set batch cannot be numbered; the location and volunteer-group stores
// (and clerk types) name plain ids.
TEST_P(VenueStoresTest, SetBatchNumberingFailuresNameTheKeyOfTheList) {
    EXPECT_FALSE(TClerkTypeStakkum().GeneratingNamesLogicalIDs());
    EXPECT_FALSE(TLocationStakkum().GeneratingNamesLogicalIDs());
    EXPECT_FALSE(TVolunteerGroupStakkum().GeneratingNamesLogicalIDs());
    EXPECT_TRUE(TPriceLevelStakkum().GeneratingNamesLogicalIDs());
    EXPECT_TRUE(TSeatAssignmentStakkum().GeneratingNamesLogicalIDs());
    EXPECT_TRUE(TReportListStakkum().GeneratingNamesLogicalIDs());
    EXPECT_TRUE(TReportListReportStakkum().GeneratingNamesLogicalIDs());
    EXPECT_TRUE(TMediaStakkum().GeneratingNamesLogicalIDs());
}

// A whole batch holds the clerk types as they stand when it is asked for:
// one asked for after a save holds the saved type, and one opened before
// the save keeps what it held.
TEST_P(VenueStoresTest, AWholeBatchHoldsTheClerkTypesAsTheyStandWhenItIsAskedFor) {
    clerkTypes(3);
    TClerkTypeStakkum store;
    TClerkType out;
    // Drains the batch while reading it, so a given batch can be compared only once; the last
    // check therefore opens a new one.
    const auto rest = [&](int id) {
        QStringList d;
        while (store.PopStak(id, &out))
            d << out.Description;
        return d.join(QLatin1Char(','));
    };
    const int before = store.CreateStak();
    ASSERT_TRUE(store.PopStak(before, &out));
    EXPECT_EQ(out.Description, QStringLiteral("Type 1"));
    // Opened before the save but not popped until the end. It must still give all three old types,
    // which shows that its position is separate from that of the first batch, already one row
    // further on.
    const int alsoBefore = store.CreateStak();
    TClerkType added;
    added.LogicalID = 4;
    added.Description = QStringLiteral("Type 4");
    added.Save();
    const int after = store.CreateStak();
    EXPECT_EQ(rest(after), QStringLiteral("Type 1,Type 2,Type 3,Type 4"));
    EXPECT_EQ(rest(before), QStringLiteral("Type 2,Type 3"));
    EXPECT_EQ(rest(alsoBefore), QStringLiteral("Type 1,Type 2,Type 3"));
    EXPECT_EQ(rest(store.CreateStak()), QStringLiteral("Type 1,Type 2,Type 3,Type 4"));
}

// A batch's current assignment gives its ranges level by level.
TEST_P(VenueStoresTest, SeatBatchPopsAnAssignmentThenItsRanges) {
    TSeatAssignment s;
    s.Description = QStringLiteral("Stand");
    s.SectionLength = 3;
    s.ActivateSubjects(true, false);
    for (const char* section : {"A", "B"}) {
        TSeatAssignmentRange* r = s.SectionRanges->Add();
        r->RangeStartQty = QLatin1String(section);
        r->RangeEndQty = QLatin1String(section);
    }
    s.SectionRanges->SetChanged();
    s.Save();
    TSeatAssignmentStakkum store;
    const int id = store.CreateStak();
    // Marker value: a pop that fails must leave the caller's text as it was. It fails here because
    // no assignment has been popped yet, so there is no current one to take ranges from.
    QString start = QStringLiteral("kept"), end, description;
    qint32 length = -5;
    EXPECT_FALSE(store.PopStakSection(id, start, end, description, length));
    EXPECT_EQ(start, QStringLiteral("kept"));
    TSeatAssignment out;
    ASSERT_TRUE(store.PopStak(id, &out));
    EXPECT_EQ(out.Description, QStringLiteral("Stand"));
    EXPECT_TRUE(store.PopStakSection(id, start, end, description, length));
    // Start "A", end "A" and the level's name "Section" joined together; the length of 3 is the
    // assignment's SectionLength.
    EXPECT_EQ(start + end + description, QStringLiteral("AASection"));
    EXPECT_EQ(length, 3);
    EXPECT_TRUE(store.PopStakSection(id, start, end, description, length));
    EXPECT_EQ(start, QStringLiteral("B"));
    EXPECT_FALSE(store.PopStakSection(id, start, end, description, length));
    // Only section ranges were added, so the row level has nothing to give; 99 in the next check
    // is a number this store never issued.
    EXPECT_FALSE(store.PopStakRow(id, start, end, description, length));
    EXPECT_FALSE(store.PopStakSeat(99, start, end, description, length));
}

// The area update of a till reads its location's seat assignment: levels
// that are on and have ranges, sections, rows, seats, with the stored ranges.
TEST_P(VenueStoresTest, SeatUpdateOfATillCarriesTheStoredRanges) {
    TSeatAssignment s;
    s.RowLength = 2;
    // The section level gets a range below but is switched off, so it must be absent from the
    // result. That leaves two entries, rows with code 2 and seats with code 3.
    s.SectionEnabled = false;
    s.ActivateSubjects(true, false);
    for (const auto& [list, start, end] : std::vector<std::tuple<TmgrSeatAssignmentRange*, const char*, const char*>>{
             {s.RowRanges.get(), "A", "K"}, {s.RowRanges.get(), "M", "P"}, {s.SeatRanges.get(), "1", "40"},
             {s.SectionRanges.get(), "N", "N"}}) {
        TSeatAssignmentRange* r = list->Add();
        r->RangeStartQty = QLatin1String(start);
        r->RangeEndQty = QLatin1String(end);
        list->SetChanged();
    }
    s.Save();
    const auto configs = VenueBackOfficeSource().SeatAssignment(nullptr, s.ID);
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(configs[0].code, 2);
    EXPECT_EQ(configs[0].description, QByteArray("Row"));
    EXPECT_EQ(configs[0].width, 2);
    EXPECT_EQ(configs[0].ranges, (std::vector<std::pair<QByteArray, QByteArray>>{{"A", "K"}, {"M", "P"}}));
    EXPECT_EQ(configs[1].code, 3);
    EXPECT_EQ(configs[1].ranges, (std::vector<std::pair<QByteArray, QByteArray>>{{"1", "40"}}));
    EXPECT_TRUE(VenueBackOfficeSource().SeatAssignment(nullptr, s.ID + 100).empty());
}

TEST_P(VenueStoresTest, PortBatchesOfATillOfThePrintersAndOfOnlineTills) {
    for (int n = 1; n <= 3; ++n) {
        TTill t;
        t.LogicalID = n;
        t.Description = QStringLiteral("Till %1").arg(n);
        t.ActivateSubjects(true, false);
        // Of these five ports the printer batch keeps three: number 4 falls outside 1 to 3, and
        // type 5 is not among 1, 9 and 30. Three tills with three ports each give the 9 counted
        // below.
        for (const auto& [number, type] : std::vector<std::pair<int, int>>{{1, 1}, {2, 9}, {3, 30}, {4, 9}, {2, 5}}) {
            TTillPort* p = t.Ports->Add();
            p->PortNumber = number;
            p->PortType.ID = type;
            p->ListPosition = t.Ports->GetCount();
        }
        t.Ports->SetChanged();
        t.Save();
    }
    TTillPortStakkum ports;
    const int printers = ports.CreateStakPrinters();
    auto port = std::make_unique<TTillPort>();
    int count = 0;
    while (ports.PopStak(printers, port.get())) {
        ++count;
        EXPECT_TRUE(port->PortNumber >= 1 && port->PortNumber <= 3);
        EXPECT_TRUE(port->PortType.ID == 1 || port->PortType.ID == 9 || port->PortType.ID == 30);
        ASSERT_NE(port->Till, nullptr);
        EXPECT_EQ(port->Till->ID, 0); // the batch's empty till
    }
    EXPECT_EQ(count, 9);

    const int two = ports.CreateStak(2);
    ASSERT_TRUE(ports.PopStak(two, port.get()));
    // Closed before the port's till is read, to prove that the popped port does not depend on the
    // batch for it.
    EXPECT_TRUE(ports.CloseStack(two));
    ASSERT_NE(port->Till, nullptr);
    EXPECT_EQ(port->Till->LogicalID, 2); // its own copy, alive after the close
    // No till has this number, but the request still opens an empty batch that must be closed.
    const int unknown = ports.CreateStak(42);
    EXPECT_GT(unknown, 0);
    EXPECT_FALSE(ports.PopStak(unknown, port.get()));
    EXPECT_TRUE(ports.CloseStack(unknown));

    // The rows refer to tills by logical number. Till 1 gets none, so it must be missing from the
    // online batch.
    Exec(QStringLiteral("insert into tblTillOnline (ID, TillLogicalID, LastUpdateWorkstationID) values (1, 2, 1)"));
    Exec(QStringLiteral("insert into tblTillOnline (ID, TillLogicalID, LastUpdateWorkstationID) values (2, 3, 1)"));
    TTillOnlineStakkum online;
    const int id = online.CreateStak();
    TTill till;
    QList<qint32> numbers;
    while (online.PopStak(id, &till))
        numbers << till.LogicalID;
    // Sorted because only the set of tills matters here, not the order in which they are popped.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (QList<qint32>{2, 3}));
    // The online status a till list reads comes from the same rows.
    TmgrTill listed;
    listed.LoadFromReferenceFlag = false;
    listed.IncludeOnlineStatus();
    listed.Load();
    QList<qint32> flagged;
    for (const auto& o : listed.GetList())
        if (static_cast<TTill*>(o.get())->Online)
            flagged << static_cast<TTill*>(o.get())->LogicalID;
    std::sort(flagged.begin(), flagged.end());
    EXPECT_EQ(flagged, (QList<qint32>{2, 3}));
    // More tills than the two flagged ones are listed, so the status marks tills without filtering
    // the list.
    EXPECT_GT(listed.GetCount(), 2);
}

// 64 threads open, pop and close batches at once: every batch is whole and
// numbers are never shared while open.
TEST_P(VenueStoresTest, SixtyFourThreadsOpenPopAndCloseBatchesAtOnce) {
    clerkTypes(5);
    TClerkTypeStakkum store;
    // Loads the reference list once on this thread before the workers start.
    ClerkTypeRef->Load();
    // Workers only count mismatches; the assertions run on the main thread after the joins.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 64; ++i)
        threads.emplace_back([&] {
            for (int round = 0; round < 5; ++round) {
                const int id = store.CreateStak();
                TClerkType t;
                // Raised once per popped row inside the condition below, whose left side runs
                // first, so the description is compared with the new value. After a whole batch it
                // stands at 5.
                int n = 0;
                // Whole and in the reference list's order.
                while (store.PopStak(id, &t))
                    if (t.LogicalID != ++n || t.Description != QStringLiteral("Type %1").arg(n))
                        ++wrong;
                // If two threads held the same number, the later close would return false and be
                // counted here.
                if (n != 5 || !store.CloseStack(id))
                    ++wrong;
            }
        });
    // The workers use the store and the counter by reference, so all must finish before either is
    // read or destroyed.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(store.CountStak(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, VenueStoresTest, DB_ENGINES);

} // namespace
} // namespace venuetest
