// What saving a transfer item posts: location movements and stand-sheet
// adjustments from the state pair and the snapshot of the last save.
#include <gtest/gtest.h>

#include "objects/stock/transferposting.h"

using namespace objects;

namespace {

// The values all differ, so a swapped location, event or item shows up in a comparison.
constexpr qint32 S = 10, D = 20, T = 99, E1 = 7, E2 = 8, Stock = 5;

// The braces hold the id, the warehouse flag and the external flag, in that order.
TPostingLocation plain(qint32 id) { return {id, false, false}; }
TPostingLocation warehouse(qint32 id) { return {id, true, false}; }

// Builds one half of a state pair. Transit is a plain location T in every case, and the removed
// flag and the events keep their defaults until a test sets them.
TPostingSide side(TStockTransferState state, TPostingLocation s, TPostingLocation d, double q) {
    TPostingSide x;
    x.state = state;
    x.source = s;
    x.dest = d;
    x.transit = plain(T);
    x.quantity = q;
    return x;
}

// Quantities in movement lines are positive and the flag gives the direction, so taking back an
// Out is written as an In of the same amount.
TMovementLine In(qint32 at, double n) { return {at, true, n}; }
TMovementLine Out(qint32 at, double n) { return {at, false, n}; }

// The posted side is the snapshot of the last save and now is the side being saved. Expected lines
// are compared in order, with what is taken back ahead of what is posted anew.
struct MovementCase {
    const char* name;
    TPostingSide now, posted;
    std::vector<TMovementLine> expected;
};

std::string describe(const std::vector<TMovementLine>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += (l.in ? "In(" : "Out(") + std::to_string(l.locationID) + "," + std::to_string(l.quantity) + ") ";
    return out;
}

} // namespace

TEST(TransferPosting, LocationMovementsFollowTheStatePairAndTakeBackExactlyWhatWasPosted) {
    // The state stays tsComplete with quantity 4, so it is the removed flag alone that turns this
    // save into a pure take-back.
    TPostingSide removedComplete = side(tsComplete, plain(S), plain(D), 4);
    removedComplete.removed = true;
    // A changed Transit is reversed in full and posted again: from 5 to 3 gives In(S, 5), Out(T,
    // 5), Out(S, 3), In(T, 3), a net return of 2 to S. A changed Complete posts the difference
    // instead, so 4 to 6 gives Out(S, 2), In(D, 2). Transit moves stock at the warehouse end
    // against T, which is why cancelling a transit towards warehouse D leaves the plain source S
    // alone.
    const MovementCase cases[] = {
        {"Pending new posts nothing", side(tsPending, plain(S), plain(D), 4), side(tsNew, plain(S), plain(D), 0), {}},
        {"Pending to Complete", side(tsComplete, plain(S), plain(D), 4), side(tsPending, plain(S), plain(D), 0),
         {Out(S, 4), In(D, 4)}},
        {"Pending to Transit from a warehouse", side(tsTransit, warehouse(S), plain(D), 4),
         side(tsPending, warehouse(S), plain(D), 0), {Out(S, 4), In(T, 4)}},
        {"warehouse Transit 5 to 3", side(tsTransit, warehouse(S), plain(D), 3), side(tsTransit, warehouse(S), plain(D), 5),
         {In(S, 5), Out(T, 5), Out(S, 3), In(T, 3)}},
        {"Complete to Cancelled", side(tsCancelled, plain(S), plain(D), 4), side(tsComplete, plain(S), plain(D), 4),
         {In(S, 4), Out(D, 4)}},
        // Complete saved again: only the difference.
        {"Complete 4 to 6", side(tsComplete, plain(S), plain(D), 6), side(tsComplete, plain(S), plain(D), 4),
         {Out(S, 2), In(D, 2)}},
        {"Complete 4 to 4", side(tsComplete, plain(S), plain(D), 4), side(tsComplete, plain(S), plain(D), 4), {}},
        {"Complete zeroed", side(tsComplete, plain(S), plain(D), 0), side(tsComplete, plain(S), plain(D), 4),
         {In(S, 4), Out(D, 4)}},
        {"Complete item deleted", removedComplete, side(tsComplete, plain(S), plain(D), 4), {In(S, 4), Out(D, 4)}},
        // Through transit from a warehouse: the transit leg is taken back,
        // then Complete posts both ends like a direct completion.
        {"warehouse Transit to Complete", side(tsComplete, warehouse(S), plain(D), 4),
         side(tsTransit, warehouse(S), plain(D), 4), {In(S, 4), Out(T, 4), Out(S, 4), In(D, 4)}},
        {"Transit to a warehouse cancelled", side(tsCancelled, plain(S), warehouse(D), 4),
         side(tsTransit, plain(S), warehouse(D), 4), {Out(D, 4), In(T, 4)}},
        {"external destination", side(tsComplete, plain(S), TPostingLocation{D, false, true}, 4),
         side(tsPending, plain(S), plain(D), 0), {Out(S, 4)}},
        {"amount as stored", side(tsComplete, plain(S), plain(D), 2.456), side(tsPending, plain(S), plain(D), 0),
         {Out(S, 2.46), In(D, 2.46)}},
    };
    for (const MovementCase& c : cases) {
        TTransferPosting p{c.now, c.posted, Stock};
        const auto got = TransferLocationMovements(p);
        // The message is built only when the comparison fails.
        EXPECT_EQ(got, c.expected) << c.name << ": " << describe(got);
    }
}

TEST(TransferPosting, AReSavedTransferLeavesNoResidueAtAnyLocation) {
    // Post a third, change it, complete it, cancel it: the net at every
    // location is zero.
    const TPostingSide steps[] = {side(tsPending, warehouse(S), plain(D), 1.0 / 3), side(tsTransit, warehouse(S), plain(D), 1.0 / 3),
                                  side(tsTransit, warehouse(S), plain(D), 2.0 / 3), side(tsComplete, warehouse(S), plain(D), 2.0 / 3),
                                  side(tsComplete, warehouse(S), plain(D), 0.7), side(tsCancelled, warehouse(S), plain(D), 0.7)};
    // At S the steps give 0, then -0.33, then +0.33 - 0.67, then +0.67 - 0.67 as the transit leg
    // turns into a completion, then -0.03 for the rise to 0.7, and finally +0.70. The sum is zero,
    // and T and D cancel out in the same way.
    std::map<qint32, double> net;
    // The chain starts from a new transfer with quantity 0, so the first step has nothing to take
    // back.
    TPostingSide posted = side(tsNew, warehouse(S), plain(D), 0);
    for (const TPostingSide& now : steps) {
        for (const auto& m : TransferLocationMovements({now, posted, Stock}))
            net[m.locationID] += m.in ? m.quantity : -m.quantity;
        posted = now;
        // The next step must see the amount as a saved row holds it, 0.33 and not 1/3. This
        // follows the copy above, which would otherwise overwrite it.
        posted.quantity = StoredTransferQuantity(now.quantity);
    }
    // Sums of decimals such as 0.33 and 0.67 are not exact in binary, hence a tolerance instead of
    // equality.
    for (const auto& [location, quantity] : net)
        EXPECT_NEAR(quantity, 0, 1e-9) << "location " << location;
}

TEST(TransferPosting, StandSheetsTakeBackOnlyWhatATransitOrCompleteSavePosted) {
    // Takes the side by value, so the caller's side is unchanged. The flags say for each end
    // whether its event is a pre-event.
    auto withEvents = [](TPostingSide s, bool sourcePrecede, bool destPrecede) {
        s.sourceEvent = {E1, sourcePrecede, false};
        s.destEvent = {E2, destPrecede, false};
        return s;
    };
    using A = TAdjustmentCall;
    // An expected call reads: pre-event flag, event, location, item, amount in, amount out. The
    // source fills the last field and the destination the one before it. A take-back keeps the
    // field and turns the sign, so cancelling 4 gives -4. In "Pending to Complete" the posted 3 is
    // ignored, because a pending save put nothing on the sheets, and the full 4 is posted.
    struct Case {
        const char* name;
        TPostingSide now, posted;
        std::vector<A> expected;
    } cases[] = {
        {"Pending posts nothing", withEvents(side(tsPending, plain(S), plain(D), 4), false, false),
         withEvents(side(tsNew, plain(S), plain(D), 0), false, false), {}},
        {"Pending to Complete reaches the sheets", withEvents(side(tsComplete, plain(S), plain(D), 4), false, false),
         withEvents(side(tsPending, plain(S), plain(D), 3), false, false),
         {A{false, E1, S, Stock, 0, 4}, A{false, E2, D, Stock, 4, 0}}},
        {"cancelling takes it off", withEvents(side(tsCancelled, plain(S), plain(D), 4), false, false),
         withEvents(side(tsComplete, plain(S), plain(D), 4), false, false),
         {A{false, E1, S, Stock, 0, -4}, A{false, E2, D, Stock, -4, 0}}},
        {"pre-event at a plain source and destination", withEvents(side(tsComplete, plain(S), plain(D), 4), true, true),
         withEvents(side(tsPending, plain(S), plain(D), 0), true, true),
         {A{true, E1, S, Stock, 0, 4}, A{true, E2, D, Stock, 4, 0}}},
        // The source side tests the source end, not the destination.
        {"pre-event from a warehouse to a plain stand", withEvents(side(tsComplete, warehouse(S), plain(D), 4), true, true),
         withEvents(side(tsPending, warehouse(S), plain(D), 0), true, true), {A{true, E2, D, Stock, 4, 0}}},
        {"removed item takes back only", [&] {
             // The lambda is called on the spot because the flag has to be set after the side is
             // built. Had the flag been ignored, an unchanged 4 would not give these negative
             // calls.
             auto s = withEvents(side(tsComplete, plain(S), plain(D), 4), false, false);
             s.removed = true;
             return s;
         }(),
         withEvents(side(tsComplete, plain(S), plain(D), 4), false, false),
         {A{false, E1, S, Stock, 0, -4}, A{false, E2, D, Stock, -4, 0}}},
        {"external destination event", [&] {
             // An external event at the destination drops that call, while the source is still
             // posted.
             auto s = withEvents(side(tsComplete, plain(S), plain(D), 4), false, false);
             s.destEvent.external = true;
             return s;
         }(),
         withEvents(side(tsPending, plain(S), plain(D), 0), false, false), {A{false, E1, S, Stock, 0, 4}}},
        {"no events", side(tsComplete, plain(S), plain(D), 4), side(tsPending, plain(S), plain(D), 0), {}},
    };
    for (const Case& c : cases) {
        const auto got = TransferStandSheetAdjustments({c.now, c.posted, Stock});
        EXPECT_EQ(got, c.expected) << c.name << ": " << got.size() << " calls";
    }
    // Stock 0: nothing.
    EXPECT_TRUE(TransferStandSheetAdjustments({withEvents(side(tsComplete, plain(S), plain(D), 4), false, false),
                                               side(tsPending, plain(S), plain(D), 0), 0})
                    .empty());
}

TEST(TransferPosting, PreTransferLocationWriteTouchesTransitOnlyForATransferThatPassedThroughIt) {
    const TPostingSide bothWarehouses = side(tsComplete, warehouse(S), warehouse(D), 3);
    // Warehouse ends get no adjustment here, so without a transit leg nothing is left to write.
    EXPECT_TRUE(PreTransferLocationAdjustments(bothWarehouses, false).empty());
    // With the second argument true, T is lowered by the quantity. The sign carries the direction
    // here, as there is no in or out flag.
    EXPECT_EQ(PreTransferLocationAdjustments(bothWarehouses, true), (std::vector<TLocationAdjustment>{{T, -3}}));
    EXPECT_EQ(PreTransferLocationAdjustments(side(tsComplete, plain(S), plain(D), 3), false),
              (std::vector<TLocationAdjustment>{{S, -3}, {D, 3}}));
}

TEST(TransferPosting, StateCodesRoundTripAndUnknownTextIsNew) {
    // Reading back all six states also proves that no two of them share a code.
    for (TStockTransferState s : {tsNew, tsRequested, tsPending, tsTransit, tsComplete, tsCancelled})
        EXPECT_EQ(ReturnCharAsStockTransferState(ReturnStockTransferStateAsChar(s)), s);
    EXPECT_EQ(ReturnCharAsStockTransferState(QStringLiteral("X")), tsNew);
    EXPECT_EQ(StoredTransferQuantity(1.0 / 3), 0.33);
    // NaN becomes 0, since a stored NaN would turn every later sum into NaN.
    EXPECT_EQ(StoredTransferQuantity(std::nan("")), 0);
}
