#pragma once
// The event rows the data-access calls use: events, their stands (an event
// at a location, with the stand's open and close times), the stand sheet
// (one line per stock of a stand, quantities in base units), the stand
// adjustments and the clerk media figures of an event.
//
// Finding the event of a location: the first Open event (by ID) with a
// stand there; else the first event with a stand there whose run
// (tblEventHistory) covers the given time. One indexed query each.

#include "objects/stock/stockkinds.h"

namespace objects::rows {

const TRowSpec& EventSpec();
const TRowSpec& EventLocationSpec();
const TRowSpec& EventLocationStockSpec();
const TRowSpec& EventLocationStockAdjustmentSpec();
const TRowSpec& EventHistorySpec();
const TRowSpec& EventTillClerkMediaSpec();

class TEvent : public TRow<EventSpec> {
public:
    // Progress state 2: the event is closed.
    bool IsStateComplete() const { return Int(QStringLiteral("ProgressStateID")) == 2; }
    QString DisplayString() const override { return Description().trimmed(); }
};
using TEventLocation = TRow<EventLocationSpec>;
class TEventLocationStock : public TRow<EventLocationStockSpec> {
public:
    // The end quantity the stand should hold: the opening count (the
    // counted one once posted) with the transfers and adjustments, less
    // what the tills sold.
    double GetEndQtyDynamicAdjusted() const;
};
using TEventLocationStockAdjustment = TRow<EventLocationStockAdjustmentSpec>;
using TEventTillClerkMedia = TRow<EventTillClerkMediaSpec>;

bool LoadFirstActiveEventAtLocation(qint32 locationID, TEvent& event);
bool LoadFirstDatedEventAtLocation(qint32 locationID, double time, TEvent& event);
// The first, else the second.
bool LoadEventAtLocation(qint32 locationID, double time, TEvent& event);
bool IsInOpenEvent(qint32 locationID);

// The stand sheet of an event and location, in ID order.
std::vector<std::unique_ptr<TEventLocationStock>> LoadStandSheet(qint32 eventID, qint32 locationID);

void InstallEventKinds();

} // namespace objects::rows
