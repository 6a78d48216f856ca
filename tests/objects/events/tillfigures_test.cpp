// The tills' figures of an event (clerks, media takings, counted media,
// floats) and a stand's cash reconciliation from them, on both engines.
#include <gtest/gtest.h>

#include "objects/events/eventlocationcalc.h"
#include "objects/events/eventtill.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "tests/objects/events/eventfixture.h"

using namespace objects;

namespace eventtest {
namespace {

// Gives one constant moment, 14:05 on 3 March 2026, so that a header printed with the current time
// can be compared as exact text.
class FixedClock : public platform::Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 3), QTime(14, 5)); }
};

// Fixture for the figures tests. Master data and cash room rows go in by SQL, while takings,
// clerks, counted media and floats go through their own objects, so that the rules of their saves
// take part.
class TillFigures : public EventTest {
protected:
    // ID and LogicalID are separate: takings refer to a media by ID, while the calculations sort
    // it by LogicalID. The text repeats %2, so media(2, 65500) is described as M65500.
    void media(qint32 id, qint32 logicalID, bool credit = false, bool inCash = false) {
        Exec(QStringLiteral("insert into tblMedia (ID, LogicalID, Description, IsCreditCard, IsIncludedInCashCount) values "
                            "(%1, %2, 'M%2', '%3', '%4')")
                 .arg(id)
                 .arg(logicalID)
                 .arg(credit ? "Y" : "N", inCash ? "Y" : "N"));
    }
    // The key runs event, till, location, clerk, with till 12 and clerk 3 fixed. Two calls with
    // one event, location and media therefore differ in quantity and amount alone.
    void takings(qint32 event, qint32 location, qint32 mediaID, int qty, double amount) {
        TEventTillClerkMedia row;
        row.Key = {event, 12, location, 3};
        row.MediaID = mediaID;
        row.Qty = qty;
        row.Amount = amount;
        row.Save();
    }
};

TEST_P(TillFigures, TakingsRowsOfNoTendersGoAndTheTotalLeavesOutBookkeepingMedia) {
    media(1, 1);
    media(2, 65500);
    takings(700, 101, 1, 2, 50);
    takings(700, 101, 2, 1, 20);
    takings(700, 101, 1, 0, 99);  // no tenders: not stored
    // Three saves leave two rows, because the one with a quantity of 0 was dropped in spite of its
    // amount of 99.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventTillClerkMedia")), 2);
    // A stored row saved again with no tenders is deleted.
    TmgrEventTillClerkMedia list;
    list.Filter.Key.EventID = 700;
    list.Load();
    ASSERT_EQ(list.GetCount(), 2);
    // The 20.00 of media 2 is in the list but not in the total, as its LogicalID is 65500.
    EXPECT_DOUBLE_EQ(list.CalculatedTotal(), 50.00);
    // Starting from -1 shows that the call writes both results, and that a media without takings
    // sets them to 0 instead of leaving the earlier 2 and 50.
    double q = -1, a = -1;
    EXPECT_TRUE(list.CalculationsByMedia(1, q, a));
    EXPECT_DOUBLE_EQ(q, 2);
    EXPECT_DOUBLE_EQ(a, 50);
    EXPECT_FALSE(list.CalculationsByMedia(9, q, a));
    EXPECT_DOUBLE_EQ(q, 0);
    EXPECT_DOUBLE_EQ(a, 0);
    TEventTillClerkMedia* second = list.ObjectByMedia(2);
    ASSERT_NE(second, nullptr);
    second->Qty = 0;
    second->SetChanged();
    second->Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventTillClerkMedia")), 1);
    // Filters: the media range and an unreadable list keeps nothing.
    TmgrEventTillClerkMedia ranged;
    // The one row left is of media 1, below the start of the range.
    ranged.Filter.MediaIDFrom = 2;
    ranged.Load();
    EXPECT_EQ(ranged.GetCount(), 0);
    TmgrEventTillClerkMedia bad;
    bad.Filter.IDList = QStringLiteral("1;drop table tblMedia");
    bad.Load();
    // A row is still stored, so a count of 0 means that the bad list blocks the load and is not
    // just ignored as a filter.
    EXPECT_EQ(bad.GetCount(), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblMedia")), 2);
}

TEST_P(TillFigures, TheCashCountHeaderNamesTheTillAndTheTime) {
    const qint32 bar = location(101, QStringLiteral("Bar"));
    Exec(QStringLiteral("insert into tblTill (ID, LogicalID, Description, LocationID) values (40, 12, 'Till Twelve', %1)").arg(bar));
    auto e = event(1, QStringLiteral("Derby"), esProgress, {bar});
    FixedClock fixed;
    // The clock is replaced only while this object lives, so it must span the receipt call. The
    // fixed clock is declared before it and so is destroyed after it.
    platform::ScopedClock scoped(&fixed);
    TEventTillClerk clerk;
    // The key holds the till's ID, 40, while the header prints its LogicalID, 12.
    clerk.Key = {e->ID, 40, bar, 0};
    QStringList lines;
    ASSERT_TRUE(clerk.WriteReceiptDetailed(lines));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Cash Count  (Till 12)  14:05, 03-03-2026"),
                                  QStringLiteral("    -------------------------------")}));
    clerk.WriteReceiptSummary(lines);
    // Clerk 0 has no name to print, so the line ends right after its label.
    EXPECT_EQ(lines.last(), QStringLiteral("Event:Derby Till:Till Twelve Locn:Bar Clerk:"));
    clerk.Save();
    TEventTillClerk found;
    // The row is found by the four key parts alone. The ID is not set beforehand and comes from
    // the loaded row.
    found.Key = {e->ID, 40, bar, 0};
    EXPECT_TRUE(found.LoadByEventTillLocationClerk());
    EXPECT_EQ(found.ID, clerk.ID);
}

TEST_P(TillFigures, CountedMediaAndFloatsKeepTheirRowsAndFigures) {
    TmgrEventTillMedia counted;
    counted.ListEventID = 700;
    // The new row gets its event from the list's ListEventID: no EventID is set here, yet 700 is
    // stored.
    TEventTillMedia* row = counted.Add();
    row->LocationID = 3;
    row->TillID = 12;
    row->CashMediaID = 5;
    row->Quantity = 4;
    row->Save();
    EXPECT_EQ(Text(QStringLiteral("select LocationID || '/' || TillID || '/' || EventID from tblEventTillMedia")), QStringLiteral("3/12/700"));
    TmgrEventTillMedia byLocation;
    byLocation.LocationID = 3;
    byLocation.Load();
    EXPECT_EQ(byLocation.GetCount(), 1);
    byLocation.LocationID = 4;
    // Empties the list of the row from the first load, so that the count below speaks for location
    // 4 alone.
    byLocation.Clear();
    byLocation.Load();
    EXPECT_EQ(byLocation.GetCount(), 0);

    // Till 4 appears under two events and till 5 under one, so a filter on till 4 alone must find
    // two floats.
    for (auto [event, till] : {std::pair{700, 4}, std::pair{701, 4}, std::pair{700, 5}}) {
        TFloat f;
        f.EventID = event;
        f.TillID = till;
        f.LocationID = 3;
        f.CashFloat = 100;
        f.Created = 46000.5;
        TFloatMedia* m = f.Media->Add();
        m->CashMediaID = 5;
        m->LooseQuantity = 12;
        // The media row is not saved by itself: the marked list is stored along with its float.
        f.Media->SetChanged();
        f.Save();
    }
    EXPECT_EQ(Text(QStringLiteral("select LooseQuantity from tblEventLocationTillFloatMedia order by ID")).toDouble(), 12.0);
    TmgrFloat ofTill4;
    ofTill4.TillID = 4;
    ofTill4.Load();
    EXPECT_EQ(ofTill4.GetCount(), 2);
    TFloat* first = ofTill4.GetItem(0);
    // Clear resets the event but leaves the float amount and the creation time, so a cleared float
    // is not the same as a new one.
    first->Clear();
    EXPECT_EQ(first->EventID, 0);
    EXPECT_DOUBLE_EQ(first->CashFloat, 100);
    EXPECT_DOUBLE_EQ(first->Created, 46000.5);
    TmgrFloatMedia all;
    all.Load();
    // Without a filter the rows of the three floats are loaded, one from each.
    EXPECT_EQ(all.GetCount(), 3);
}

// The reconciliation figures of one stand, as a table of cases.
TEST_P(TillFigures, TheStandIsReconciledFromItsSheetTheCashRoomTheTillsAndTheFloats) {
    const qint32 bar = location(101, QStringLiteral("Bar"));
    auto e = event(2, QStringLiteral("Final"), esProgress, {bar});
    // Media 1 gets no takings. The other four each stand for one way of sorting takings: reserved,
    // bookkeeping, credit card and other.
    media(1, 1);
    media(2, 100);
    media(3, 65500);
    media(4, 7, true);
    media(5, 8);
    takings(e->ID, bar, 2, 1, 11);   // reserved range: never other takings
    takings(e->ID, bar, 3, 1, 13);   // bookkeeping media: never other takings
    takings(e->ID, bar, 4, 2, 40);   // credit card
    takings(e->ID, bar, 5, 1, 7.5);  // other media
    // The second item carries the tip PLU, which sends its 5.00 to the tip sales and keeps it out
    // of the till sales of 12.00.
    const qint32 beer = storeItem(QStringLiteral("BEER"), 300)->ID, tip = storeItem(QStringLiteral("TIP"), kTipPLU)->ID;
    Exec(QStringLiteral("insert into tblEventLocationStock (EventID, LocationID, StockID, StartQty, EndQty, PhysicalEndQty, "
                        "PhysicalEndQtyPosted, UnitPrice, TillSoldQty, TillSoldValue, TillSoldValueTaxExc) values "
                        "(%1, %2, %3, 10, 4, 4, 'Y', 2, 6, 12, 0), (%1, %2, %4, 0, 0, 0, 'N', 0, 1, 5, 0)")
             .arg(e->ID)
             .arg(bar)
             .arg(beer)
             .arg(tip));
    // The cash room counted 3 x 20.00 bankable notes with a float of 10.00.
    Exec(QStringLiteral("insert into tblCashMedia (ID, LogicalID, Description, Denomination, Bankable, DenominationAmount) values "
                        "(1, 1, 'Twenty', 'Y', 'Y', 20)"));
    Exec(QStringLiteral("insert into tblCashroom (ID, EventID, TillID, LocationID, ClerkID, CashierID, CashFloat) values "
                        "(1, %1, 40, %2, 0, 9, 10)")
             .arg(e->ID)
             .arg(bar));
    // Three notes of 20 make 60, and the cash room's own float of 10 brings the cash count to 50.
    Exec(QStringLiteral("insert into tblCashroomMedia (ID, CashroomID, CashMediaID, LooseQuantity) values (1, 1, 1, 3)"));
    TFloat f;
    f.EventID = e->ID;
    f.TillID = 40;
    f.LocationID = bar;
    f.CashFloat = 25.004;  // stored as 25.00
    f.Save();

    e->ActivateSubjects_SkipReconcile(true);
    TEventLocation* stand = e->Locations->ObjectByLocationID(bar);
    ASSERT_NE(stand, nullptr);
    // One calculator serves the whole test. It reads the stand's CashCount and the cash room rows
    // again on each call, so changes made between calls show up.
    TEventLocationCalc calc(stand);
    struct Case {
        double entered;
        double cashCountValue;
    };
    // Entered counts stand, 0 included; -1 falls back to the cash room,
    // whose recorded float comes off once.
    for (Case c : {Case{-1, 50}, Case{0, 0}, Case{30, 30}}) {
        stand->CashCount = c.entered;
        const TEventLocationFigures fig = calc.Recalculations();
        SCOPED_TRACE(c.entered);
        EXPECT_DOUBLE_EQ(fig.TipSalesValue, 5);
        EXPECT_DOUBLE_EQ(fig.TillSalesValue, 12);
        EXPECT_DOUBLE_EQ(fig.CashCountValue, c.cashCountValue);
        EXPECT_DOUBLE_EQ(fig.CreditCountValue, 40);
        EXPECT_DOUBLE_EQ(fig.OtherCountValue, 7.5);
        // The same in the three cases, so an entered count does not reach this figure.
        EXPECT_DOUBLE_EQ(fig.CashroomBankCount, 25);
        // Tips come off the total. With -1 entered it is 50 + 40 + 7.5 - 5 = 92.5, which is 80.5
        // above the till sales of 12.
        EXPECT_DOUBLE_EQ(fig.CashTotal, c.cashCountValue + 40 + 7.5 - 5);
        EXPECT_DOUBLE_EQ(fig.CashAndTillDiff, fig.CashTotal - 12);
        EXPECT_DOUBLE_EQ(fig.CashAndPhysicalDiff, -fig.PhysicalAndCashDiff);
        EXPECT_DOUBLE_EQ(calc.GetCashCountValue(), c.cashCountValue);
    }
    // Vouchers counted in the same cash room (not bankable) are other
    // takings; the float the cash count took off is not taken off them too.
    Exec(QStringLiteral("insert into tblCashMedia (ID, LogicalID, Description, Denomination, Bankable, DenominationAmount) values "
                        "(2, 2, 'Voucher', 'N', 'N', 5)"));
    Exec(QStringLiteral("insert into tblCashroomMedia (ID, CashroomID, CashMediaID, LooseQuantity) values (2, 1, 2, 2)"));
    // The loop left 30 entered, which would hide the cash room's count.
    stand->CashCount = -1;
    TEventLocationFigures fig = calc.Recalculations();
    EXPECT_DOUBLE_EQ(fig.CashCountValue, 50);
    EXPECT_DOUBLE_EQ(fig.OtherCountValue, 7.5 + 10);
    // A cash room that counted only vouchers takes its float off them, and
    // the tills' floats do not come off the cash as well.
    Exec(QStringLiteral("delete from tblCashroomMedia where CashMediaID = 1"));
    fig = calc.Recalculations();
    // A result of -25 here would mean that the tills' float had been taken off a cash count of
    // nothing.
    EXPECT_DOUBLE_EQ(fig.CashCountValue, 0);
    EXPECT_DOUBLE_EQ(fig.OtherCountValue, 7.5 + 10 - 10);
    Exec(QStringLiteral("insert into tblCashroomMedia (ID, CashroomID, CashMediaID, LooseQuantity) values (3, 1, 1, 3)"));
    // Without a float recorded in the cash room the tills' floats come off.
    Exec(QStringLiteral("update tblCashroom set CashFloat = 0"));
    stand->CashCount = -1;
    // The notes give 60 again and the stored till float of 25 comes off. The vouchers still
    // counted there do not enter the cash.
    EXPECT_DOUBLE_EQ(calc.GetCashCountValue(), 60 - 25);
    // The stand's save stores the credit count as the tills give it now.
    stand->SetChanged();
    stand->Save();
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select CreditCount from tblEventLocation where ID = %1").arg(stand->ID)).toDouble(), 40);
    QString missing;
    // Till 40 has a cash room row and till 41 has none, so the second is reported, by its
    // LogicalID 13 and not by its ID.
    Exec(QStringLiteral("insert into tblTill (ID, LogicalID, Description, LocationID) values (40, 12, 'T12', %1), (41, 13, 'T13', %1)")
             .arg(bar));
    EXPECT_FALSE(ValidateCashroomsEntered(*stand, missing));
    EXPECT_EQ(missing, QStringLiteral("13"));
    EXPECT_TRUE(ValidateCashroomEntered(*stand));
    // A stand without an event counts nothing.
    TEventLocation lonely;
    // Takings exist at this location, but without an event there is nothing to select them by.
    lonely.LocationID = bar;
    TEventLocationCalc none(&lonely);
    EXPECT_DOUBLE_EQ(none.GetCashCountValue(), 0);
    EXPECT_DOUBLE_EQ(none.GetCreditCountValue(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, TillFigures, DB_ENGINES);

} // namespace
} // namespace eventtest
