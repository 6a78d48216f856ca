#pragma once
// What saving one transfer item posts, as data: the location stock
// movements (tblLocationStockMovement) at the source, destination and
// transit locations, and the stand-sheet adjustments at the source and
// destination events, from the transfer's state and ends now and from the
// snapshot of what its last save posted.
//
// Rules (q the item's amount now, p the amount the last save posted, both
// as stored: two decimals):
//  - What the snapshot posted is taken back exactly (the same rule run on
//    the snapshot, signs turned), then the current state posts; a
//    Complete transfer saved again with the same ends posts only q − p.
//  - Transit posts at the warehouse ends against the transit location;
//    Complete posts Out at the source and In at the destination; any
//    other state posts nothing. A removed item posts nothing, so zeroing
//    or deleting an item of a Complete transfer takes its movements back.
//  - Stand sheets: only a Transit or Complete state posts, and a take-back
//    only takes back what a Transit or Complete save posted. The source
//    side tests the source end (S now, PS for the take-back); a pre-event
//    transfer goes to the pre-event figures, others to the during-event
//    ones; a warehouse destination or an external destination event posts
//    nothing at the destination.
//  - No movement at a missing (ID 0) or external location; no adjustment
//    for an ID-0 event, location or stock, nor for two zero quantities.
//
// Plain functions; no database. The caller writes what they answer.

#include <vector>
#include <QString>

namespace objects {

enum TStockTransferState : char {
    tsNew = 'N', tsRequested = 'R', tsPending = 'P', tsTransit = 'T', tsComplete = 'C', tsCancelled = 'A'
};
QString ReturnStockTransferStateAsChar(TStockTransferState state);
// Unknown text is New.
TStockTransferState ReturnCharAsStockTransferState(const QString& text);

struct TPostingLocation {
    qint32 id = 0;
    bool warehouse = false;
    bool external = false;
};

struct TPostingEvent {
    qint32 id = 0;
    // The transfer precedes the event (its figures are pre-event ones).
    bool precede = false;
    // The destination event is outside this system.
    bool external = false;
};

// One side of the posting: the transfer as it is now, or as its last save
// posted it.
struct TPostingSide {
    TStockTransferState state = tsNew;
    TPostingLocation source, dest, transit;
    TPostingEvent sourceEvent, destEvent;
    double quantity = 0;
    bool removed = false;
};

struct TTransferPosting {
    TPostingSide now, posted;
    qint32 stockID = 0;
};

struct TMovementLine {
    qint32 locationID = 0;
    bool in = false;
    double quantity = 0;
    bool operator==(const TMovementLine& o) const {
        return locationID == o.locationID && in == o.in && quantity == o.quantity;
    }
};

// Pre-event (pre-transfer) or during-event adjustment of a stand-sheet line.
struct TAdjustmentCall {
    bool preEvent = false;
    qint32 eventID = 0, locationID = 0, stockID = 0;
    double quantityIn = 0, quantityOut = 0;
    bool operator==(const TAdjustmentCall& o) const {
        return preEvent == o.preEvent && eventID == o.eventID && locationID == o.locationID && stockID == o.stockID &&
               quantityIn == o.quantityIn && quantityOut == o.quantityOut;
    }
};

// A quantity as the two-decimal column stores it (half away from zero).
double StoredTransferQuantity(double quantity);

std::vector<TMovementLine> TransferLocationMovements(const TTransferPosting& posting);
std::vector<TAdjustmentCall> TransferStandSheetAdjustments(const TTransferPosting& posting);

// The location stock adjustments of a transfer completed before an event:
// the non-warehouse ends, and the transit location only when the transfer
// went through it (it was in Transit).
struct TLocationAdjustment {
    qint32 locationID = 0;
    double quantity = 0;
    bool operator==(const TLocationAdjustment& o) const { return locationID == o.locationID && quantity == o.quantity; }
};
std::vector<TLocationAdjustment> PreTransferLocationAdjustments(const TPostingSide& transfer, bool passedTransit);

} // namespace objects
