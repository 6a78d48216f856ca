/*
 * Works out which location movements and stand sheet adjustments a stock transfer calls for, and
 * returns them as lists without storing anything. A posting holds the side already posted and the
 * side wanted now; in general the first is reversed and the second applied. Quantities are rounded
 * to two decimals before use, so a reversal cancels exactly what was posted.
 */
#include "objects/stock/transferposting.h"

#include <cmath>

using namespace framework::bo;

namespace objects {

// The enum values are themselves the character codes, so the cast is the whole conversion.
QString ReturnStockTransferStateAsChar(TStockTransferState state) { return QString(QLatin1Char(char(state))); }

TStockTransferState ReturnCharAsStockTransferState(const QString& text) {
    const QString t = text.trimmed().toUpper();
    // A state missing from this list would be written correctly but read back as tsNew, as any
    // unknown text is.
    for (TStockTransferState s : {tsNew, tsRequested, tsPending, tsTransit, tsComplete, tsCancelled})
        if (t == QLatin1String(QByteArray(1, char(s))))
            return s;
    return tsNew;
}

double StoredTransferQuantity(double quantity) {
    if (!std::isfinite(quantity))
        return 0;
    // Halves round away from zero: 0.125 becomes 0.13 and -0.125 becomes -0.13.
    return std::round(quantity * 100.0) / 100.0;
}

namespace {
// A removed transfer posts nothing, so removing one leaves just the reversal of its earlier
// posting.
bool posts(const TPostingSide& s) { return (s.state == tsTransit || s.state == tsComplete) && !s.removed; }

// What one side posts, in order, with the sign given.
void movementsOf(const TPostingSide& s, double sign, std::vector<TMovementLine>& out) {
    if (!posts(s))
        return;
    const double q = StoredTransferQuantity(s.quantity) * sign;
    auto add = [&](const TPostingLocation& at, bool in, double n) {
        if (at.id == 0 || at.external || n == 0)
            return;
        // A negative amount is the opposite movement.
        out.push_back({at.id, n < 0 ? !in : in, std::fabs(n)});
    };
    // In transit, only warehouse ends are booked, each against the transit location. Completion
    // books both ends directly. Moving 5 from a warehouse to a non-warehouse location and then
    // completing it reverses the transit booking first, which leaves transit at 0, the source at
    // -5 and the destination at +5.
    if (s.state == tsTransit) {
        if (s.source.warehouse) {
            add(s.source, false, q);
            add(s.transit, true, q);
        }
        if (s.dest.warehouse) {
            add(s.dest, true, q);
            add(s.transit, false, q);
        }
    } else {
        add(s.source, false, q);
        add(s.dest, true, q);
    }
}

// The transit location is not compared, because completed transfers book nothing there.
bool sameEnds(const TPostingSide& a, const TPostingSide& b) {
    return a.source.id == b.source.id && a.dest.id == b.dest.id && a.source.warehouse == b.source.warehouse &&
           a.dest.warehouse == b.dest.warehouse && a.source.external == b.source.external && a.dest.external == b.dest.external;
}

void sourceAdjustment(const TPostingSide& s, qint32 stock, double q, std::vector<TAdjustmentCall>& out) {
    // A preceding source event gives a pre call when the source is no warehouse, and no call when
    // it is. An event that does not precede gives a call either way.
    const bool pre = !s.source.warehouse && s.sourceEvent.precede;
    if (!pre && s.sourceEvent.precede)
        return;
    out.push_back({pre, s.sourceEvent.id, s.source.id, stock, 0, q});
}

void destAdjustment(const TPostingSide& s, qint32 stock, double q, std::vector<TAdjustmentCall>& out) {
    if (s.dest.warehouse || s.destEvent.external)
        return;
    out.push_back({s.destEvent.precede, s.destEvent.id, s.dest.id, stock, q, 0});
}
} // namespace

std::vector<TMovementLine> TransferLocationMovements(const TTransferPosting& posting) {
    std::vector<TMovementLine> out;
    const TPostingSide& now = posting.now;
    const TPostingSide& was = posting.posted;
    // A completed transfer that keeps its ends posts only the difference: 5 changed to 8 moves 3
    // more, 8 changed to 5 moves 3 back, and an unchanged quantity gives no lines.
    if (now.state == tsComplete && was.state == tsComplete && !now.removed && !was.removed && sameEnds(now, was)) {
        TPostingSide delta = now;
        delta.quantity = StoredTransferQuantity(now.quantity) - StoredTransferQuantity(was.quantity);
        movementsOf(delta, 1, out);
        return out;
    }
    movementsOf(was, -1, out);
    movementsOf(now, 1, out);
    return out;
}

std::vector<TAdjustmentCall> TransferStandSheetAdjustments(const TTransferPosting& posting) {
    std::vector<TAdjustmentCall> all, out;
    const TPostingSide& now = posting.now;
    const TPostingSide& was = posting.posted;
    const double p = StoredTransferQuantity(was.quantity), q = StoredTransferQuantity(now.quantity);
    // Source calls come before destination calls, and within each the reversal before the new
    // quantity. A reversal keeps its column with a negative number: 5 changed to 8 gives out -5,
    // then out 8.
    if (posts(was))
        sourceAdjustment(was, posting.stockID, -p, all);
    if (posts(now))
        sourceAdjustment(now, posting.stockID, q, all);
    if (posts(was))
        destAdjustment(was, posting.stockID, -p, all);
    if (posts(now))
        destAdjustment(now, posting.stockID, q, all);
    for (const TAdjustmentCall& c : all)
        if (c.eventID != 0 && c.locationID != 0 && c.stockID != 0 && (c.quantityIn != 0 || c.quantityOut != 0))
            out.push_back(c);
    return out;
}

// Neither state nor removed is looked at, so the caller decides when this applies. With quantity
// 4, a warehouse source, a non-warehouse destination and passedTransit set, the destination gets
// +4 and transit -4.
std::vector<TLocationAdjustment> PreTransferLocationAdjustments(const TPostingSide& t, bool passedTransit) {
    std::vector<TLocationAdjustment> out;
    const double q = StoredTransferQuantity(t.quantity);
    if (q == 0)
        return out;
    if (!t.source.warehouse && t.source.id != 0)
        out.push_back({t.source.id, -q});
    if (!t.dest.warehouse && t.dest.id != 0)
        out.push_back({t.dest.id, q});
    if (passedTransit && t.transit.id != 0)
        out.push_back({t.transit.id, -q});
    return out;
}

} // namespace objects
