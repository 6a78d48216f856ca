// Stock transfers as stored objects: numbering under the unique Ref, the
// retro pre-event rule, receipt and XML, what a save posts into location
// stock and the stand sheets, and what event start and stop do with them.
#include <gtest/gtest.h>

#include "framework/common/prompter.h"
#include "framework/db/appservices.h"
#include "framework/db/zavaruviager.h"
#include "objects/events/eventtransfers.h"
#include "objects/stock/purchasingsql.h"
#include "objects/stock/stockfamily.h"
#include "objects/stock/stocktransfer.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/venuequery.h"
#include "tests/objects/events/eventfixture.h"

using namespace objects;

namespace eventtest {
namespace {

// Fixture for the transfer tests. Most of them store a transfer, change something, save again and
// compare the movement rows and stock totals that each save leaves behind.
class Transfers : public EventTest {
protected:
    // The base set-up must come first, because storeItem already writes to the database.
    void SetUp() override {
        EventTest::SetUp();
        stock = storeItem(QStringLiteral("BEER"), 300)->ID;
    }
    // Creates a location and sets its Warehouse flag directly in the table. Returns the ID it was
    // given, so that it reads like location().
    qint32 warehouse(qint32 id, const QString& name) {
        location(id, name);
        Exec(QStringLiteral("update tblLocation set Warehouse = 'Y' where ID = %1").arg(id));
        return id;
    }
    // Stores a transfer with one item of the current stock and hands it to the caller. The save
    // posts at once, so a test reads moves() right afterwards to start the next step from an empty
    // movement table.
    std::unique_ptr<TStockTransfer> transfer(qint32 source, qint32 dest, TStockTransferState state, double amount) {
        auto t = std::make_unique<TStockTransfer>();
        t->SourceLocationID = source;
        t->DestLocationID = dest;
        // moves() expects clerk 77 on each movement, so a transfer built by hand without this
        // clerk cannot be checked with it.
        t->SourceClerkID = 77;
        t->TransferState = state;
        TStockTransferItem* item = t->GetItems().Add();
        item->StockID = stock;
        item->Amount = amount;
        // Marks the item list, so that the transfer's save stores the new item too.
        t->GetItems().SetChanged();
        t->Save();
        EXPECT_TRUE(t->DB->IsLoaded());
        return t;
    }
    // Loads into a new object that shares no memory with the one that saved. What it knows of
    // earlier postings can come only from the stored columns.
    std::unique_ptr<TStockTransfer> stored(qint32 id) {
        auto t = std::make_unique<TStockTransfer>();
        t->ID = id;
        t->Load();
        EXPECT_TRUE(t->DB->IsLoaded());
        return t;
    }
    // "IN 101 5" per movement row, in order; then cleared.
    QStringList moves() {
        TStockTransfer probe;
        // The four queries share this text and its order by M.ID, so position i means the same
        // movement in each result.
        const QString from = QStringLiteral(" from tblLocationStockMovement M join tblMovementType T on T.ID = M.MoveTypeID order by M.ID");
        const auto kinds = venue::QueryColumn(*probe.DB, QStringLiteral("select T.Description") + from);
        const auto at = venue::QueryColumn(*probe.DB, QStringLiteral("select M.LocationID") + from);
        const auto q = venue::QueryColumn(*probe.DB, QStringLiteral("select M.Quantity") + from);
        const auto clerks = venue::QueryColumn(*probe.DB, QStringLiteral("select M.ClerkID") + from);
        QStringList out;
        for (int i = 0; i < kinds.size(); ++i) {
            EXPECT_EQ(clerks.value(i).toInt(), 77);
            // Cuts the first nine characters off the type's description, leaving the direction. A
            // whole quantity prints without decimals, so 5.0 gives "5", while 0.33 stays "0.33".
            out << kinds[i].toString().mid(9) + QLatin1Char(' ') + at[i].toString() + QLatin1Char(' ') +
                       QString::number(q[i].toDouble());
        }
        // Only the movements go. The totals in tblLocationStock stay, so onHand() keeps adding up
        // over the whole test while moves() shows one step.
        Exec(QStringLiteral("delete from tblLocationStockMovement"));
        return out;
    }
    // The sum is made 0 where the location has no row for the stock, so a place never posted to
    // compares equal to 0.
    double onHand(qint32 location) {
        return Raw(QStringLiteral("select COALESCE(sum(Quantity), 0) from tblLocationStock where LocationID = %1 and StockID = %2")
                       .arg(location)
                       .arg(stock))
            .toDouble();
    }
    // Reads one quantity column of the stand sheet for the current stock. The column name fills %1
    // first, and the three IDs then take the remaining places in order.
    double sheet(qint32 event, qint32 location, const char* column) {
        return Raw(QStringLiteral("select %1 from tblEventLocationStock where EventID = %2 and LocationID = %3 and StockID = %4")
                       .arg(QLatin1String(column))
                       .arg(event)
                       .arg(location)
                       .arg(stock))
            .toDouble();
    }
    // The stock that transfer(), onHand() and sheet() work with. A test that moves another item
    // changes this for a while and puts it back.
    qint32 stock = 0;
};

TEST_P(Transfers, NumbersStartAtOneStepPastTakenNumbersAndNeverRepeat) {
    TStockTransfer first;
    first.GenerateUniqueTransferNumber();
    // With no transfer stored the numbering begins at 1.
    EXPECT_EQ(first.Ref, QStringLiteral("1"));
    const qint32 bar = location(101, QStringLiteral("Bar")), cellar = location(102, QStringLiteral("Cellar"));
    // Two transfers numbered before either is stored: the second save steps on.
    TStockTransfer a, b;
    a.GenerateUniqueTransferNumber();
    b.GenerateUniqueTransferNumber();
    // Generating a number does not reserve it: both objects saw the same empty table. The clash is
    // settled when they are saved.
    ASSERT_EQ(a.Ref, b.Ref);
    // Saved in this order, a keeps 1. The second has the same number, source and destination, so
    // its save moves it on to 2.
    for (TStockTransfer* t : {&a, &b}) {
        t->SourceLocationID = cellar;
        t->DestLocationID = bar;
        t->DestDate = 46000.5;
        t->Save();
    }
    EXPECT_EQ(a.Ref, QStringLiteral("1"));
    EXPECT_EQ(b.Ref, QStringLiteral("2"));
    // The next number follows the latest transfer's, alphanumerically.
    Exec(QStringLiteral("update tblStockTransfer set Ref = 'A9' where ID = %1").arg(b.ID));
    TStockTransfer c;
    c.GenerateUniqueTransferNumber();
    // The step carries from right to left: the 9 rolls over to 0 and the letter before it goes
    // from A to B.
    EXPECT_EQ(c.Ref, QStringLiteral("B0"));
    // The columns refuse a second row of a number to one destination; the
    // destinations of one multi-location transfer share it.
    EXPECT_ANY_THROW(purchasing::RunBound(
        *c.DB, QStringLiteral("insert into tblStockTransfer (ID, Ref, DestLocationID) values (900, '1', %1)").arg(bar)));
    // The refused row left nothing behind.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockTransfer where Ref = '1'")), 1);
    TStockTransfer other;
    other.Ref = QStringLiteral("1");
    // Same source as the stored transfer 1 but another destination, so it counts as a part of the
    // same transfer and keeps the number.
    other.SourceLocationID = cellar;
    other.DestLocationID = location(103, QStringLiteral("Kiosk"));
    other.Save();
    EXPECT_EQ(other.Ref, QStringLiteral("1"));
    TStockTransfer elsewhere; // the number from another source is taken
    elsewhere.Ref = QStringLiteral("1");
    // The destination is new here as well, so it is the different source alone that costs this
    // transfer its number.
    elsewhere.SourceLocationID = bar;
    elsewhere.DestLocationID = location(104, QStringLiteral("Bin"));
    elsewhere.Save();
    EXPECT_NE(elsewhere.Ref, QStringLiteral("1"));
}

TEST_P(Transfers, RetroPreEventTransfersAreStoredCompleteAndTheStateTextSaysWhichSide) {
    const qint32 bar = location(101, QStringLiteral("Bar")), cellar = location(102, QStringLiteral("Cellar"));
    auto t = std::make_unique<TStockTransfer>();
    t->SourceLocationID = cellar;
    t->DestLocationID = bar;
    t->TransferState = tsTransit;
    t->DestEventPrecede = true;
    EXPECT_EQ(t->TransferStateAsString(), QStringLiteral("Pre-Event Transfer"));
    t->Save();
    // The pre-event mark alone does not complete a transfer: the state is stored as it was set.
    EXPECT_EQ(stored(t->ID)->TransferState, tsTransit);
    // With the retro mark added to the pre-event mark, the save turns Transit into Complete.
    t->DestEventPrecedeRetro = true;
    t->SetChanged();
    t->Save();
    auto back = stored(t->ID);
    EXPECT_EQ(back->TransferState, tsComplete);
    EXPECT_EQ(back->TransferStateAsString(), QStringLiteral("Complete (Pre-Event)"));
    // Changed in memory only. The text is worked out from the current fields on each call, so no
    // save is needed to see the other wording.
    back->DestEventPrecede = false;
    EXPECT_EQ(back->TransferStateAsString(), QStringLiteral("Complete (Mid-Event)"));
    // A lower-case letter is read like its capital, and a letter that stands for no state gives
    // tsNew.
    EXPECT_EQ(ReturnCharAsStockTransferState(QStringLiteral("t")), tsTransit);
    EXPECT_EQ(ReturnCharAsStockTransferState(QStringLiteral("X")), tsNew);
    TStockTransferStates states;
    states.AddTransit();
    states.AddPending();
    // The states come out in a fixed order, not the order they were added in, and quoted so that
    // the text can stand in an SQL list.
    EXPECT_EQ(states.GetAsString(), QStringLiteral("'P','T'"));
}

TEST_P(Transfers, ReceiptAndXMLAreWrittenToTheLetter) {
    const qint32 bar = location(101, QStringLiteral("Main Bar")), cellar = location(102, QStringLiteral("A very long cellar name indeed"));
    Exec(QStringLiteral("insert into tblTill (ID, LogicalID, Description, LocationID) values (12, 12, 'Till Twelve', 101)"));
    TStockTransfer t;
    t.SourceLocationID = cellar;
    t.DestLocationID = bar;
    t.DestTillID = 12;
    // The time in the receipt's heading comes from this date. No clock is replaced in this test,
    // so a heading that used the current time would not match.
    t.DestDate = platform::toDateTimeValue(QDateTime(QDate(2026, 3, 3), QTime(14, 5)));
    // No number was generated beforehand, so the #1 on the receipt was given by this save.
    t.Save();
    QStringList receipt;
    t.WriteReceipt(receipt);
    ASSERT_EQ(receipt.size(), 3) << receipt.join('|').toStdString();
    EXPECT_EQ(receipt[0], QStringLiteral("Stock Transfer #1  14:05, 03-03-2026"));
    // Names are cut to 20 characters and shorter ones are padded, which keeps the columns in line.
    // The missing source till and clerk print as blanks.
    EXPECT_EQ(receipt[1], QStringLiteral("  From: A very long cellar n Till:                      Clerk: "));
    EXPECT_EQ(receipt[2], QStringLiteral("  To  : Main Bar             Till: Till Twelve          Clerk: "));
    EXPECT_EQ(t.ObjectXML(), QStringLiteral("<STOCKTRANSFER><ID>%1</ID><SOURCELOCID>102</SOURCELOCID><DESTLOCID>101</DESTLOCID>"
                                            "</STOCKTRANSFER>")
                                 .arg(t.ID));
    TStockTransferItem* item = t.GetItems().Add();
    item->StockID = stock;
    item->Amount = 2.5;
    t.GetItems().SetChanged();
    t.Save();
    t.WriteReceipt(receipt);
    // The list still held three lines when it was passed in again. Four lines now, not seven, show
    // that WriteReceipt replaces its content.
    ASSERT_EQ(receipt.size(), 4);
    EXPECT_EQ(receipt[3], QStringLiteral("  Item BEER") + QString(18, QLatin1Char(' ')) + QStringLiteral("2.50 "));
    // Writes the mark to the row by itself: no save follows, and the query already finds Y.
    t.WriteTransferPrinted();
    EXPECT_EQ(Text(QStringLiteral("select Printed from tblStockTransfer where ID = %1").arg(t.ID)), QStringLiteral("Y"));
}

// What each save posts, as location movements, with the rows it leaves.
TEST_P(Transfers, EachSaveTakesBackWhatWasPostedAndPostsTheStateItIsIn) {
    const qint32 bar = location(101, QStringLiteral("Bar")), kiosk = location(102, QStringLiteral("Kiosk"));
    const qint32 store = warehouse(103, QStringLiteral("Store")), transit = location(104, QStringLiteral("Transit"));
    // Option 5 holds the ID of the transit location. The row is added only if it is absent, so
    // that the setter has something to update and the ID is not inserted twice.
    if (Number(QStringLiteral("select count(*) from tblSystemOption where ID = 5")) == 0)
        Exec(QStringLiteral("insert into tblSystemOption (ID, Value) values (5, '')"));
    ASSERT_TRUE(SetSystemOptionValueByID(5, QString::number(transit)));
    // Pending, new: nothing.
    auto t = transfer(kiosk, bar, tsPending, 4);
    EXPECT_EQ(moves(), QStringList{});
    // Pending to Complete: out at the source, in at the destination, the source clerk on both.
    t->TransferState = tsComplete;
    t->SetChanged();
    t->Save();
    EXPECT_EQ(moves(), (QStringList{"OUT 102 4", "IN 101 4"}));
    // The amount reaches the destination once, although the transfer has been saved twice by now.
    EXPECT_DOUBLE_EQ(onHand(bar), 4);
    // Saved again unchanged: nothing more.
    t->Save();
    EXPECT_EQ(moves(), QStringList{});
    // Complete with a changed amount: only the difference.
    t->GetItems().GetItem(0)->Amount = 6;
    // The item, its list and then the transfer are involved: the first two are marked, and the
    // save of the transfer stores and posts the change.
    t->GetItems().GetItem(0)->SetChanged();
    t->GetItems().SetChanged();
    t->Save();
    // The amount went from 4 to 6, so 2 more leave the kiosk and 2 more reach the bar.
    EXPECT_EQ(moves(), (QStringList{"OUT 102 2", "IN 101 2"}));
    // Cancelled: both ends taken back.
    t->TransferState = tsCancelled;
    t->SetChanged();
    t->Save();
    EXPECT_EQ(moves(), (QStringList{"IN 102 6", "OUT 101 6"}));
    EXPECT_DOUBLE_EQ(onHand(bar), 0);
    EXPECT_DOUBLE_EQ(onHand(kiosk), 0);

    // From a warehouse in Transit, its amount changed 5 to 3.
    auto w = transfer(store, bar, tsTransit, 5);
    // Out of a warehouse the goods wait at the transit location, 104. The bar gets nothing until
    // the transfer is complete.
    EXPECT_EQ(moves(), (QStringList{"OUT 103 5", "IN 104 5"}));
    w->GetItems().GetItem(0)->Amount = 3;
    w->GetItems().GetItem(0)->SetChanged();
    w->GetItems().SetChanged();
    w->Save();
    // Unlike the Complete transfer above, the change is not posted as a difference of 2: the old 5
    // is taken back in full and then the 3 is posted.
    EXPECT_EQ(moves(), (QStringList{"IN 103 5", "OUT 104 5", "OUT 103 3", "IN 104 3"}));
    // Deleted: what it posted goes, the row stays soft-deleted.
    w->SetRemoved();
    w->Save();
    EXPECT_EQ(moves(), (QStringList{"IN 103 3", "OUT 104 3"}));
    EXPECT_DOUBLE_EQ(onHand(store), 0);
    EXPECT_DOUBLE_EQ(onHand(transit), 0);
    EXPECT_EQ(Text(QStringLiteral("select IsDeleted from tblStockTransfer where ID = %1").arg(w->ID)), QStringLiteral("Y"));
    // The item rows are really deleted, while the transfer keeps its row with the IsDeleted mark.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockTransferItem where StockTransferID = %1").arg(w->ID)), 0);

    // A third of a unit is stored, posted and read back as 0.33.
    auto third = transfer(kiosk, bar, tsComplete, 1.0 / 3);
    EXPECT_EQ(moves(), (QStringList{"OUT 102 0.33", "IN 101 0.33"}));
    auto back = stored(third->ID);
    const TStockTransferItem* item = back->GetItems().GetItem(0);
    EXPECT_DOUBLE_EQ(item->Amount, 0.33);
    // The posted quantity is kept rounded like the amount. With 0.3333 kept here, taking it back
    // would leave a remainder of about 0.0033 at both ends.
    EXPECT_DOUBLE_EQ(item->PostedBaseUnitQty, 0.33);
    // Zeroing it takes its movements back, exactly.
    back->GetItems().GetItem(0)->Amount = 0;
    back->GetItems().GetItem(0)->SetChanged();
    back->GetItems().SetChanged();
    back->Save();
    EXPECT_EQ(moves(), (QStringList{"IN 102 0.33", "OUT 101 0.33"}));
    // The bar ends at exactly 0 after the whole chain of postings.
    EXPECT_DOUBLE_EQ(onHand(bar), 0);
}

// A Transit transfer out of a warehouse, whose Warehouse flag is then taken
// off: the next save takes back exactly what was posted, under the flag it
// was posted under, whether the same object saves again, a fresh load of
// it does, or it is saved untouched; a row stored before the flags were
// kept takes back under the flags as they are.
TEST_P(Transfers, AWarehouseFlagChangedBetweenSavesTakesBackWhatWasPosted) {
    const qint32 bar = location(101, QStringLiteral("Bar")), transit = location(104, QStringLiteral("Transit"));
    const qint32 store = warehouse(103, QStringLiteral("Store"));
    if (Number(QStringLiteral("select count(*) from tblSystemOption where ID = 5")) == 0)
        Exec(QStringLiteral("insert into tblSystemOption (ID, Value) values (5, '')"));
    ASSERT_TRUE(SetSystemOptionValueByID(5, QString::number(transit)));
    // The trace prints these as numbers, from 0 for sameObject to 3 for the last.
    enum Way { sameObject, reloaded, untouchedFirst, storedBeforeFlagsWereKept };
    for (Way way : {sameObject, reloaded, untouchedFirst, storedBeforeFlagsWereKept}) {
        SCOPED_TRACE(int(way));
        // The rounds share one database. Without this the totals of the earlier round would add to
        // those checked at the end.
        Exec(QStringLiteral("delete from tblLocationStock"));
        // An earlier round may have taken the flag off, and the transfer must be posted while the
        // store is a warehouse.
        Exec(QStringLiteral("update tblLocation set Warehouse = 'Y' where ID = %1").arg(store));
        auto t = transfer(store, bar, tsTransit, 5);
        EXPECT_EQ(moves(), (QStringList{"OUT 103 5", "IN 104 5"}));
        // With the posted flags emptied, the take-back has just the location's present flag to go
        // by. The flag therefore stays Y in this round, and the expected movements are the same as
        // in the other ways.
        if (way == storedBeforeFlagsWereKept)
            Exec(QStringLiteral("update tblStockTransfer set PostedSourceWarehouse = NULL, PostedDestWarehouse = NULL where ID = %1")
                     .arg(t->ID));
        else
            Exec(QStringLiteral("update tblLocation set Warehouse = 'N' where ID = %1").arg(store));
        // The new object replaces the old one, so nothing remembered in memory can help the next
        // save.
        if (way == reloaded || way == storedBeforeFlagsWereKept)
            t = stored(t->ID);
        if (way == untouchedFirst) {
            // Nothing changed but the flag: what was posted goes, a Transit
            // transfer out of a plain location posts nothing.
            t->Save();
            // Saving an untouched transfer still compares the flags it was posted under with the
            // present ones, and corrects the stock if they differ.
            EXPECT_EQ(moves(), (QStringList{"IN 103 5", "OUT 104 5"}));
            EXPECT_DOUBLE_EQ(onHand(store), 0);
            EXPECT_DOUBLE_EQ(onHand(transit), 0);
            t->TransferState = tsComplete;
            t->SetChanged();
            t->Save();
            // The previous save already took everything back, so completing posts just the two new
            // movements.
            EXPECT_EQ(moves(), (QStringList{"OUT 103 5", "IN 101 5"}));
        } else {
            t->TransferState = tsComplete;
            t->SetChanged();
            t->Save();
            // Taking back comes first and posting second. The first pair undoes the warehouse
            // posting through 104, the second goes straight to the bar.
            EXPECT_EQ(moves(), (QStringList{"IN 103 5", "OUT 104 5", "OUT 103 5", "IN 101 5"}));
        }
        // The end result is the same for the four ways: 5 out of the store, 5 in the bar and
        // nothing left in transit.
        EXPECT_DOUBLE_EQ(onHand(store), -5);
        EXPECT_DOUBLE_EQ(onHand(transit), 0);
        EXPECT_DOUBLE_EQ(onHand(bar), 5);
        // Saved again: nothing more.
        t->Save();
        EXPECT_EQ(moves(), QStringList{});
    }
}

// An item saved on its own after an end's flag changed posts under the
// flags its transfer was posted under, like the transfer's other items, so
// the transfer's next save takes back exactly what is there and posts under
// the new flag; an item of a fresh load of the transfer does the same.
TEST_P(Transfers, AnItemSavedOnItsOwnAfterAFlagChangePostsUnderItsTransfersFlags) {
    const qint32 bar = location(101, QStringLiteral("Bar")), transit = location(104, QStringLiteral("Transit"));
    const qint32 store = warehouse(103, QStringLiteral("Store"));
    if (Number(QStringLiteral("select count(*) from tblSystemOption where ID = 5")) == 0)
        Exec(QStringLiteral("insert into tblSystemOption (ID, Value) values (5, '')"));
    ASSERT_TRUE(SetSystemOptionValueByID(5, QString::number(transit)));
    // Four rounds: the same object or a fresh load, each with and without an untouched save
    // between the item's save and the completion.
    for (bool reloaded : {false, true})
        for (bool untouchedFirst : {false, true}) {
            SCOPED_TRACE(testing::Message() << "reloaded " << reloaded << ", untouched save first " << untouchedFirst);
            Exec(QStringLiteral("delete from tblLocationStock"));
            Exec(QStringLiteral("update tblLocation set Warehouse = 'Y' where ID = %1").arg(store));
            auto t = transfer(store, bar, tsTransit, 5);
            EXPECT_EQ(moves(), (QStringList{"OUT 103 5", "IN 104 5"}));
            Exec(QStringLiteral("update tblLocation set Warehouse = 'N' where ID = %1").arg(store));
            if (reloaded)
                t = stored(t->ID);
            // Fetched after the reload on purpose: the item belongs to its transfer, so a pointer
            // taken before would have gone with the old object.
            TStockTransferItem* item = t->GetItems().GetItem(0);
            item->Amount = 3;
            item->SetChanged();
            // Saves the item without its transfer, so the flags the transfer was posted under stay
            // in force.
            item->Save();
            // The store is no longer a warehouse, yet the new 3 still goes to transit. Posting
            // nothing here would leave the item at odds with what its transfer believes was
            // posted.
            EXPECT_EQ(moves(), (QStringList{"IN 103 5", "OUT 104 5", "OUT 103 3", "IN 104 3"}));
            EXPECT_DOUBLE_EQ(onHand(store), -3);
            EXPECT_DOUBLE_EQ(onHand(transit), 3);
            if (untouchedFirst) {
                t->Save();
                // This save moves the transfer to the new flag. The 3 comes back, and Transit out
                // of a plain location posts nothing in its place.
                EXPECT_EQ(moves(), (QStringList{"IN 103 3", "OUT 104 3"}));
                EXPECT_DOUBLE_EQ(onHand(store), 0);
                EXPECT_DOUBLE_EQ(onHand(transit), 0);
            }
            t->TransferState = tsComplete;
            t->SetChanged();
            t->Save();
            if (untouchedFirst)
                EXPECT_EQ(moves(), (QStringList{"OUT 103 3", "IN 101 3"}));
            else
                EXPECT_EQ(moves(), (QStringList{"IN 103 3", "OUT 104 3", "OUT 103 3", "IN 101 3"}));
            // Both branches meet at the same totals, so the extra save changes the path but not
            // the stock.
            EXPECT_DOUBLE_EQ(onHand(store), -3);
            EXPECT_DOUBLE_EQ(onHand(transit), 0);
            EXPECT_DOUBLE_EQ(onHand(bar), 3);
            t->Save();
            EXPECT_EQ(moves(), QStringList{});
        }
}

// The transit location set elsewhere between two saves of a Transit
// transfer: the take-back goes to the transit location it was posted at,
// on the same object, a fresh load, or after an untouched save (which
// moves it to the new one); a row stored before the setting was kept takes
// back at the transit location as it is now.
TEST_P(Transfers, ATransitLocationChangedBetweenSavesTakesBackWhereItWasPosted) {
    const qint32 bar = location(101, QStringLiteral("Bar")), store = warehouse(103, QStringLiteral("Store"));
    const qint32 oldTransit = location(104, QStringLiteral("Transit")), newTransit = location(105, QStringLiteral("Lorry"));
    if (Number(QStringLiteral("select count(*) from tblSystemOption where ID = 5")) == 0)
        Exec(QStringLiteral("insert into tblSystemOption (ID, Value) values (5, '')"));
    enum Way { sameObject, reloaded, untouchedFirst, storedBeforeItWasKept };
    for (Way way : {sameObject, reloaded, untouchedFirst, storedBeforeItWasKept}) {
        SCOPED_TRACE(int(way));
        Exec(QStringLiteral("delete from tblLocationStock"));
        // The previous round left the new transit location set, so the old one is put back before
        // the transfer is posted.
        ASSERT_TRUE(SetSystemOptionValueByID(5, QString::number(oldTransit)));
        auto t = transfer(store, bar, tsTransit, 5);
        EXPECT_EQ(moves(), (QStringList{"OUT 103 5", "IN 104 5"}));
        // Empties what the row knows of the locations it was posted under, which leaves the
        // present setting as the one source for the take-back.
        if (way == storedBeforeItWasKept)
            Exec(QStringLiteral("update tblStockTransfer set PostedTransitLocationID = NULL, PostedExternalLocationID = NULL "
                                "where ID = %1")
                     .arg(t->ID));
        // Set after the posting: from here on the location that holds the goods and the one in the
        // setting differ.
        ASSERT_TRUE(SetSystemOptionValueByID(5, QString::number(newTransit)));
        if (way == reloaded || way == storedBeforeItWasKept)
            t = stored(t->ID);
        QString takenBackAt = QStringLiteral("104");
        if (way == untouchedFirst) {
            t->Save();
            // The store is still a warehouse, so the goods are posted again, now at 105. After
            // this save the transfer counts as posted there.
            EXPECT_EQ(moves(), (QStringList{"IN 103 5", "OUT 104 5", "OUT 103 5", "IN 105 5"}));
            EXPECT_DOUBLE_EQ(onHand(oldTransit), 0);
            EXPECT_DOUBLE_EQ(onHand(newTransit), 5);
            takenBackAt = QStringLiteral("105");
        }
        if (way == storedBeforeItWasKept)
            takenBackAt = QStringLiteral("105");
        // Completing ends the wait in transit, so the take-back must name the location where the 5
        // were last posted.
        t->TransferState = tsComplete;
        t->SetChanged();
        t->Save();
        EXPECT_EQ(moves(), (QStringList{"IN 103 5", "OUT " + takenBackAt + " 5", "OUT 103 5", "IN 101 5"}));
        EXPECT_DOUBLE_EQ(onHand(store), -5);
        EXPECT_DOUBLE_EQ(onHand(bar), 5);
        if (way == storedBeforeItWasKept) {
            // As before the setting was kept: the old transit keeps what went in.
            EXPECT_DOUBLE_EQ(onHand(oldTransit), 5);
            // The 5 were put in at 104 but taken out at 105. The two errors cancel in the sum but
            // remain at each location.
            EXPECT_DOUBLE_EQ(onHand(newTransit), -5);
        } else {
            EXPECT_DOUBLE_EQ(onHand(oldTransit), 0);
            EXPECT_DOUBLE_EQ(onHand(newTransit), 0);
        }
        t->Save();
        EXPECT_EQ(moves(), QStringList{});
    }
}

// An end made the external location between two saves of a Complete
// transfer: the take-back still takes back the movement posted there, and
// the new post leaves it out; an item saved on its own keeps posting under
// the setting its transfer was posted under until the transfer is saved.
TEST_P(Transfers, AnEndMadeExternalBetweenSavesTakesBackWhatWasPostedThere) {
    const qint32 bar = location(101, QStringLiteral("Bar")), kiosk = location(102, QStringLiteral("Kiosk"));
    // Option 30 holds the ID of the external location. As with option 5, its row is added only
    // when absent.
    if (Number(QStringLiteral("select count(*) from tblSystemOption where ID = 30")) == 0)
        Exec(QStringLiteral("insert into tblSystemOption (ID, Value) values (30, '')"));
    enum Way { sameObject, reloaded, itemAlone, untouchedFirst };
    for (Way way : {sameObject, reloaded, itemAlone, untouchedFirst}) {
        SCOPED_TRACE(int(way));
        Exec(QStringLiteral("delete from tblLocationStock"));
        // An empty value means that no location is external, so the kiosk gets its movement like
        // any other destination.
        ASSERT_TRUE(SetSystemOptionValueByID(30, QString()));
        auto t = transfer(bar, kiosk, tsComplete, 5);
        EXPECT_EQ(moves(), (QStringList{"OUT 101 5", "IN 102 5"}));
        ASSERT_TRUE(SetSystemOptionValueByID(30, QString::number(kiosk)));
        if (way == reloaded)
            t = stored(t->ID);
        if (way == untouchedFirst) {
            t->Save();
            // The 5 are taken back at both ends, but posted again only at the bar, because the
            // kiosk is now external.
            EXPECT_EQ(moves(), (QStringList{"IN 101 5", "OUT 102 5", "OUT 101 5"}));
            EXPECT_DOUBLE_EQ(onHand(kiosk), 0);
        }
        // In each of the four ways the amount then goes from 5 to 3; they differ in what has been
        // posted before and in which object is saved.
        TStockTransferItem* item = t->GetItems().GetItem(0);
        item->Amount = 3;
        item->SetChanged();
        if (way == itemAlone) {
            item->Save();
            // The item alone posts the difference of 2 at both ends, as if the kiosk were not yet
            // external.
            EXPECT_EQ(moves(), (QStringList{"IN 101 2", "OUT 102 2"}));
            EXPECT_DOUBLE_EQ(onHand(kiosk), 3);
            t->Save();
            // Nothing in the transfer was changed, but its save finds the setting different: it
            // takes back the remaining 3 at both ends and posts the bar's side alone.
            EXPECT_EQ(moves(), (QStringList{"IN 101 3", "OUT 102 3", "OUT 101 3"}));
        } else {
            t->GetItems().SetChanged();
            t->Save();
            if (way == untouchedFirst)
                EXPECT_EQ(moves(), (QStringList{"IN 101 2"}));
            else
                EXPECT_EQ(moves(), (QStringList{"IN 101 5", "OUT 102 5", "OUT 101 3"}));
        }
        // The four ways agree in the end: 3 out of the bar and nothing at the kiosk.
        EXPECT_DOUBLE_EQ(onHand(bar), -3);
        EXPECT_DOUBLE_EQ(onHand(kiosk), 0);
        t->Save();
        EXPECT_EQ(moves(), QStringList{});
    }
    // Leaves the option empty, as each round found it.
    ASSERT_TRUE(SetSystemOptionValueByID(30, QString()));
}

// The destination event's external flag set between two saves of the same
// object: the destination's sheet gives back what it was given.
TEST_P(Transfers, ADestinationEventMadeExternalBetweenSavesTakesBackItsSheet) {
    const qint32 bar = location(101, QStringLiteral("Bar")), kiosk = location(102, QStringLiteral("Kiosk"));
    auto e = event(1, QStringLiteral("Derby"), esProgress, {bar, kiosk});
    auto t = std::make_unique<TStockTransfer>();
    t->SourceLocationID = kiosk;
    t->DestLocationID = bar;
    // These two look up the events at the locations, so the locations must be set first, and both
    // must run before the save that writes the stand sheets.
    ReconcileSourceEvent(*t);
    ReconcileDestEvent(*t);
    t->TransferState = tsComplete;
    TStockTransferItem* item = t->GetItems().Add();
    item->StockID = stock;
    item->Amount = 5;
    t->GetItems().SetChanged();
    t->Save();
    EXPECT_DOUBLE_EQ(sheet(e->ID, bar, "EventTransferInQty"), 5);
    t->DestEventExternal = true;
    t->SetChanged();
    t->Save();
    // The bar's sheet goes back to 0 while the kiosk's keeps its 5: the flag concerns the
    // destination alone.
    EXPECT_DOUBLE_EQ(sheet(e->ID, bar, "EventTransferInQty"), 0);
    EXPECT_DOUBLE_EQ(sheet(e->ID, kiosk, "EventTransferOutQty"), 5);
    // A fresh load takes back under the stored flag.
    t = stored(t->ID);
    t->TransferState = tsCancelled;
    t->SetChanged();
    t->Save();
    // A value of -5 here would mean that the cancelled transfer took back a quantity which the
    // previous save had already removed.
    EXPECT_DOUBLE_EQ(sheet(e->ID, bar, "EventTransferInQty"), 0);
    EXPECT_DOUBLE_EQ(sheet(e->ID, kiosk, "EventTransferOutQty"), 0);
}

TEST_P(Transfers, StandSheetsFollowTheEventsAtEitherEndAndAnExternalEventGetsNothing) {
    const qint32 bar = location(101, QStringLiteral("Bar")), kiosk = location(102, QStringLiteral("Kiosk"));
    auto e = event(1, QStringLiteral("Derby"), esProgress, {bar, kiosk});
    auto t = std::make_unique<TStockTransfer>();
    t->SourceLocationID = kiosk;
    t->DestLocationID = bar;
    ReconcileSourceEvent(*t);
    ReconcileDestEvent(*t);
    EXPECT_EQ(t->DestEventID, e->ID);
    // The event is already in progress, so the transfer belongs to the event itself and not to the
    // time before it.
    EXPECT_FALSE(t->DestEventPrecede);
    t->TransferState = tsComplete;
    // Set before the first save, so the bar's sheet gets nothing from the start, while the kiosk's
    // side is still written.
    t->DestEventExternal = true;
    TStockTransferItem* item = t->GetItems().Add();
    item->StockID = stock;
    item->Amount = 5;
    t->GetItems().SetChanged();
    t->Save();
    EXPECT_DOUBLE_EQ(sheet(e->ID, kiosk, "EventTransferOutQty"), 5);
    EXPECT_DOUBLE_EQ(sheet(e->ID, bar, "EventTransferInQty"), 0);
    // Cancelled: the source side taken back.
    t->TransferState = tsCancelled;
    t->SetChanged();
    t->Save();
    EXPECT_DOUBLE_EQ(sheet(e->ID, kiosk, "EventTransferOutQty"), 0);
}

TEST_P(Transfers, EventStartCompletesPendingTransfersIntoItsStandsOnce) {
    const qint32 bar = location(101, QStringLiteral("Bar")), kiosk = location(102, QStringLiteral("Kiosk"));
    auto e = event(2, QStringLiteral("Final"), esPending, {bar});
    auto t = std::make_unique<TStockTransfer>();
    t->SourceLocationID = kiosk;
    t->DestLocationID = bar;
    t->TransferState = tsPending;
    // With the event still pending, the same look-up finds it and marks the transfer as coming
    // before it.
    ReconcileDestEvent(*t);
    ASSERT_EQ(t->DestEventID, e->ID);
    EXPECT_TRUE(t->DestEventPrecede);
    TStockTransferItem* item = t->GetItems().Add();
    item->StockID = stock;
    item->Amount = 8;
    t->GetItems().SetChanged();
    t->Save();
    // Starting the event completes the transfer through another object, so the result is read from
    // a fresh load and not from t.
    ASSERT_TRUE(e->PerformEventStart()) << handler().boxes.join('\n').toStdString();
    auto back = stored(t->ID);
    EXPECT_EQ(back->TransferState, tsComplete);
    EXPECT_TRUE(back->DestEventPrecede);
    // No source date was set above; completing the transfer filled it in.
    EXPECT_GT(back->SourceDate, 1);
    // A transfer from before the event lands in the sheet's pre-event column, not in
    // EventTransferInQty.
    EXPECT_DOUBLE_EQ(sheet(e->ID, bar, "PreTransferInQty"), 8);
    // The destination's stock moves by the amount once, not twice.
    EXPECT_DOUBLE_EQ(onHand(bar), 8);
    // The kiosk is not a stand of this event, but its stock still goes down by the 8 it sent.
    EXPECT_DOUBLE_EQ(onHand(kiosk), -8);
    EXPECT_TRUE(logLines().join('\n').contains(QStringLiteral("transfers to close = 1")));
}

TEST_P(Transfers, EventStopReturnsCloseOutStockToTheSupplyLocation) {
    const qint32 store = warehouse(103, QStringLiteral("Store"));
    const qint32 bar = location(101, QStringLiteral("Bar")), kiosk = location(102, QStringLiteral("Kiosk"));
    // Each stand names the store as its supplier, and this is where its close-out stock goes back
    // to.
    Exec(QStringLiteral("update tblLocation set TransferFromLocationID = %1 where ID in (%2, %3)").arg(store).arg(bar).arg(kiosk));
    auto e = event(3, QStringLiteral("Cup"), esProgress, {bar, kiosk});
    const qint32 other = storeItem(QStringLiteral("WINE"), 301)->ID;
    // Of the three sheet rows only the bar's first stock has something left. The zero rows must
    // give neither an item for the bar nor a transfer for the kiosk.
    for (auto [at, s, q] : {std::tuple{bar, stock, 3.0}, std::tuple{bar, other, 0.0}, std::tuple{kiosk, stock, 0.0}})
        Exec(QStringLiteral("insert into tblEventLocationStock (EventID, LocationID, StockID, CloseOutQty) values (%1, %2, %3, %4)")
                 .arg(e->ID)
                 .arg(at)
                 .arg(s)
                 .arg(q));
    EXPECT_EQ(e->PerformEventStop_EndEventTransfers(), 1);
    ASSERT_EQ(Number(QStringLiteral("select count(*) from tblStockTransfer")), 1);
    // The return is stored as Complete, so the 3 are in the store's stock at once and no one has
    // to receive them.
    EXPECT_EQ(Text(QStringLiteral("select TransferState from tblStockTransfer")), QStringLiteral("C"));
    EXPECT_EQ(Text(QStringLiteral("select DestEventInternal from tblStockTransfer")), QStringLiteral("Y"));
    EXPECT_EQ(Number(QStringLiteral("select SourceLocationID from tblStockTransfer")), bar);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockTransferItem")), 1);
    EXPECT_DOUBLE_EQ(onHand(store), 3);
}

TEST_P(Transfers, EventStartResetsTheBalancesOfTagTypesThatResetForItsType) {
    const qint32 bar = location(101, QStringLiteral("Bar"));
    auto e = event(4, QStringLiteral("Gala"), esPending, {bar});
    Exec(QStringLiteral("update tblEvent set EventTypeID = 7 where ID = %1").arg(e->ID));
    // The type was changed in the table behind the object's back, so the event is loaded again
    // before it is started.
    e = reload(e->ID);
    // The event is of type 7. A tag type with EventTypeID 0 is not tied to one type and resets to
    // 20, one tied to type 8 does not, and the third has resetting turned off.
    Exec(QStringLiteral("insert into tblTagType (ID, Description, ResetBalance, ResetAmount, EventTypeID) values "
                        "(1, 'Staff', 'Y', 20, 0)"));
    Exec(QStringLiteral("insert into tblTagType (ID, Description, ResetBalance, ResetAmount, EventTypeID) values "
                        "(2, 'Other type', 'Y', 30, 8)"));
    Exec(QStringLiteral("insert into tblTagType (ID, Description, ResetBalance, ResetAmount, EventTypeID) values "
                        "(3, 'Kept', 'N', 40, 0)"));
    // Tag i is of tag type i, and the three start with a balance of 5, so a 5 at the end means
    // untouched.
    for (int i = 1; i <= 3; ++i)
        Exec(QStringLiteral("insert into tblTag (ID, LogicalID, Name, TagTypeID, Balance) values (%1, %1, 'T%1', %1, 5)").arg(i));
    ASSERT_TRUE(e->PerformEventStart()) << handler().boxes.join('\n').toStdString();
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select Balance from tblTag where ID = 1")).toDouble(), 20);
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select Balance from tblTag where ID = 2")).toDouble(), 5);
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select Balance from tblTag where ID = 3")).toDouble(), 5);
    // A history row is written for the balance that was reset and none for the two left alone.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTagHistory")), 1);
}

TEST_P(Transfers, StopAsksBeforeClosingAnEventWithStandsThatSoldNothing) {
    const qint32 bar = location(101, QStringLiteral("Bar"), false), kiosk = location(102, QStringLiteral("Kiosk"), false);
    auto e = event(5, QStringLiteral("Derby"), esProgress, {bar, kiosk});
    // The one sale is at the bar, so the kiosk is the stand that the question must name.
    Exec(QStringLiteral("insert into tblSale (ID, TillID, LocationID, EventID) values (1, 1, %1, %2)").arg(bar).arg(e->ID));
    for (bool answer : {false, true}) {
        // A new prompter for each round, so that one question is counted each time. It is declared
        // before the scope that uses it and so outlives it.
        Answering prompter(answer);
        framework::ScopedPrompter scoped(&prompter);
        QString message;
        // The answer given to the question becomes the result of the validation.
        EXPECT_EQ(e->ValidateEventStop(message), answer);
        ASSERT_EQ(prompter.asked.size(), 1);
        EXPECT_TRUE(prompter.asked[0].startsWith(QStringLiteral("Before the event is closed, please note that there are no sales")));
        EXPECT_TRUE(prompter.asked[0].endsWith(QStringLiteral("Do you want to continue closing this event?\n\nKiosk")));
    }
    Exec(QStringLiteral("insert into tblSale (ID, TillID, LocationID, EventID) values (2, 1, %1, %2)").arg(kiosk).arg(e->ID));
    // This one would answer no, so a result of true can only mean that nothing was asked.
    Answering never(false);
    framework::ScopedPrompter scoped(&never);
    QString message;
    EXPECT_TRUE(e->ValidateEventStop(message));
    EXPECT_TRUE(never.asked.isEmpty());
}

// The dated look-up of the data layer: a run without an end covers every
// later time on both engines.
TEST_P(Transfers, TheDatedEventLookUpTreatsARunWithoutAnEndAsOpen) {
    const qint32 bar = location(101, QStringLiteral("Bar"));
    auto open = event(6, QStringLiteral("Open"), esProgress, {bar});
    // An end time of 0 stands for a run that is still open. Further down the same is checked with
    // NULL.
    run(open->ID, 46000.5, 0);
    auto* ds = framework::db::ApplicationDatasource();
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->Query_tblEvent_LocationAndTime(bar, 46001.0), open->ID);
    // The start still limits an open run: 46000.4 is earlier than 46000.5.
    EXPECT_EQ(ds->Query_tblEvent_LocationAndTime(bar, 46000.4), 0);
    Exec(QStringLiteral("update tblEventHistory set EndTime = NULL"));
    EXPECT_EQ(ds->Query_tblEvent_LocationAndTime(bar, 46001.0), open->ID);
    Exec(QStringLiteral("delete from tblEventHistory"));
    // Now a run with an end: 46000.6 lies inside it and 46000.9 after it. The latter finds
    // nothing, although the event's state still says that it is in progress.
    run(open->ID, 46000.5, 46000.8);
    EXPECT_EQ(ds->Query_tblEvent_LocationAndTime(bar, 46000.6), open->ID);
    EXPECT_EQ(ds->Query_tblEvent_LocationAndTime(bar, 46000.9), 0);
}


// A transfer into a location with a stock family brings the stock it moves
// into the family: a stock the family lacks gets its single-item link once,
// a member already there gets none, and a location without a family gets
// nothing.
TEST_P(Transfers, ATransferBringsItsStockIntoTheDestinationsFamily) {
    const qint32 cellar = location(102, QStringLiteral("Cellar")), bar = location(101, QStringLiteral("Bar"));
    const qint32 kiosk = location(103, QStringLiteral("Kiosk"));
    TStockFamily family;
    family.Description = QStringLiteral("Bar stock");
    // Saved first, because the rows below need the family's ID.
    family.Save();
    ASSERT_GT(family.ID, 0);
    auto ale = storeItem(QStringLiteral("ALE"), 302);
    // Ale becomes a member through the family's item table, while the links that transfers add are
    // counted in tblStockFamilyStock.
    Exec(QStringLiteral("insert into tblStockFamilyItem (FamilyID, StockID) values (%1, %2)").arg(family.ID).arg(ale->ID));
    Exec(QStringLiteral("update tblLocation set StockFamilyID = %1 where ID = %2").arg(family.ID).arg(bar));
    auto links = [&](qint32 s) {
        return Number(QStringLiteral("select count(*) from tblStockFamilyStock where StockFamilyID = %1 and StockID = %2").arg(family.ID).arg(s));
    };

    transfer(cellar, bar, tsComplete, 4);
    EXPECT_EQ(links(stock), 1);
    transfer(cellar, bar, tsComplete, 2);
    EXPECT_EQ(links(stock), 1) << "a stock is linked once";
    const qint32 aleStock = stock;
    // transfer() moves whatever this member names, so it is switched to the ale for one call and
    // restored below.
    stock = ale->ID;
    transfer(cellar, bar, tsComplete, 1);
    EXPECT_EQ(links(ale->ID), 0) << "a member needs no link of its own";
    stock = aleStock;
    // The family row is saved with its members' summary.
    EXPECT_EQ(Text(QStringLiteral("select ItemDescriptions from tblStockFamily where ID = %1").arg(family.ID)), ale->Description);

    // Counts the whole table and not one family, because the kiosk has no family whose links could
    // be looked up.
    const qint64 before = Number(QStringLiteral("select count(*) from tblStockFamilyStock"));
    transfer(cellar, kiosk, tsComplete, 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockFamilyStock")), before);
}

INSTANTIATE_TEST_SUITE_P(Engines, Transfers, DB_ENGINES);

} // namespace
} // namespace eventtest
