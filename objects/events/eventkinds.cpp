/*
 * Reads the event rows that the data-access calls work on and finds the event a location belongs
 * to. Each spec function names the columns its row type carries, and InstallEventKinds declares
 * the six row tables from those specs. The event look-ups build a query answering one event ID and
 * pass it to loadFirst, which fills the caller's event. LoadEventAtLocation chains the look-ups:
 * an open event wins, and the dated one is asked when there is none.
 */
#include "objects/events/eventkinds.h"

#include <cmath>

#include "objects/events/event.h"
#include "objects/events/eventhistory.h"
#include "objects/events/eventlocation.h"
#include "objects/events/eventtill.h"
#include "objects/events/eventlocationstock.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::rows {

// The columns of the event objects (event.h, eventlocation.h,
// eventlocationstock.h, eventhistory.h, eventtill.h) these rows read and
// write, as those kinds declare them.
const TRowSpec& EventSpec() {
    // Built on the first call and kept, so each later caller gets the same spec object.
    static const TRowSpec s = DeclaredRowSpec<objects::TEvent>(
        {"LogicalID", "Description", "EventTypeID", "TimeStart", "TimeEnd", "ProgressStateID"});
    return s;
}
const TRowSpec& EventLocationSpec() {
    static const TRowSpec s = DeclaredRowSpec<objects::TEventLocation>(
        {"EventID", "LocationID", "CashCount", "CreditCount", "ClerkCount", "ManagerCountBased", "Status"});
    return s;
}
const TRowSpec& EventLocationStockSpec() {
    // GetEndQtyDynamicAdjusted reads its figures from this list by name, so a column dropped or
    // renamed here has to be changed there too.
    static const TRowSpec s = DeclaredRowSpec<objects::TEventLocationStock>(
        {"EventID", "LocationID", "StockID", "StartQty", "PhysicalStartQty", "PhysicalStartQtyPosted", "PreTransferInQty",
         "PreTransferOutQty", "EventTransferInQty", "EventTransferOutQty", "AdjustMealsQty", "AdjustSpoilageQty",
         "AdjustInvInQty", "AdjustInvOutQty", "EndQty", "PhysicalEndQty", "PhysicalEndQtyPosted", "TillSoldQty"});
    return s;
}
const TRowSpec& EventLocationStockAdjustmentSpec() {
    static const TRowSpec s = DeclaredRowSpec<objects::TEventLocationStockAdjustment>(
        {"EventLocationStockID", "AdjustmentTypeID", "Quantity"});
    return s;
}
const TRowSpec& EventHistorySpec() {
    static const TRowSpec s = DeclaredRowSpec<objects::TEventHistory>({"EventID", "StartTime", "EndTime"});
    return s;
}
const TRowSpec& EventTillClerkMediaSpec() {
    static const TRowSpec s = DeclaredRowSpec<objects::TEventTillClerkMedia>(
        {"EventID", "TillID", "LocationID", "ClerkID", "MediaID", "Qty", "Amount", "FirstSale", "LastSale"});
    return s;
}

// Example: StartQty 20, a posted PhysicalStartQty of 18, 6 in before the event, 2 out during it, 1
// meal and 15 sold give 18 + 6 - 2 - 1 - 15 = 6. Without the posted flag the same line starts from
// 20 and gives 8. The result is not held at zero, so it goes negative when more left the stand
// than came in.
double TEventLocationStock::GetEndQtyDynamicAdjusted() const {
    auto f = [this](const char* c) { return Float(QLatin1String(c)); };
    const double opening = Flag(QStringLiteral("PhysicalStartQtyPosted")) ? f("PhysicalStartQty") : f("StartQty");
    return opening + f("PreTransferInQty") - f("PreTransferOutQty") + f("EventTransferInQty") - f("EventTransferOutQty") -
           f("AdjustMealsQty") - f("AdjustSpoilageQty") + f("AdjustInvInQty") - f("AdjustInvOutQty") - f("TillSoldQty");
}

namespace {
// The row of the first event ID the look-up answers: the event's select
// with the look-up as its condition, one statement. Should that statement
// fail, the look-up runs alone and the row is read by its ID, so a failure
// answers as it always did (none found, or the row's read error).
bool loadFirst(TEvent& event, const QString& sql, const TSqlValues& values) {
    {
        TSQLStrings lines;
        event.DB->GetSelectSQL(lines);
        // The look-ups select a min(), which answers null when no row matches; ID = null is true
        // for no row, so the statement then comes back empty instead of failing.
        lines.Add(QStringLiteral("where ID = (") + sql + QStringLiteral(") and ID > 0"), values);
        if (auto q = event.DB->ExecuteSQL(lines); q && q->IsSuccessful()) {
            // Cleared before the empty test, so a caller never keeps the previous event's values
            // after a "none found".
            event.Clear();
            if (q->IsEmpty())
                return false;
            event.DB->LoadObject(*q);
            return event.ID > 0;
        }
    }
    TSQLStrings lines;
    lines.Add(sql, values);
    // Stays 0 when the look-up fails or answers no row, and 0 stops the read below.
    qint32 id = 0;
    if (auto q = event.DB->ExecuteSQL(lines); q && q->IsSuccessful() && !q->IsEmpty())
        id = q->Field(0).AsInteger();
    event.Clear();
    return id > 0 && event.LoadByID(id);
}
} // namespace

// Location 0 stands for no location: the event is cleared and no query runs. With several open
// events at the location the lowest event ID wins, whatever their start times.
bool LoadFirstActiveEventAtLocation(qint32 locationID, TEvent& event) {
    if (locationID == 0) {
        event.Clear();
        return false;
    }
    return loadFirst(event,
                     QStringLiteral("select min(E.ID) from tblEvent E join tblEventLocation EL on EL.EventID = E.ID "
                                    "where EL.LocationID = ? and E.ProgressStateID = 1"),
                     {SqlInt(locationID)});
}

// A time that is NaN or infinite cannot be put in the query, so it is answered like location 0.
// The start counts as inside the run and the end does not: a run from 100.25 to 100.75 covers
// 100.25 but not 100.75. The lowest event ID is taken, not the latest run.
bool LoadFirstDatedEventAtLocation(qint32 locationID, double time, TEvent& event) {
    if (locationID == 0 || !std::isfinite(time)) {
        event.Clear();
        return false;
    }
    // A run whose end is before day 1 (or missing) has not ended.
    return loadFirst(event,
                     QStringLiteral("select min(EH.EventID) from tblEventHistory EH join tblEventLocation EL on "
                                    "EL.EventID = EH.EventID where EL.LocationID = ? and EH.StartTime <= ? and "
                                    "(EH.EndTime is null or EH.EndTime < ? or EH.EndTime > ?)"),
                     {SqlInt(locationID), SqlDate(time), SqlDate(1.0), SqlDate(time)});
}

// The open event is taken without looking at the time, so it also wins over another event whose
// run covers that time.
bool LoadEventAtLocation(qint32 locationID, double time, TEvent& event) {
    return LoadFirstActiveEventAtLocation(locationID, event) || LoadFirstDatedEventAtLocation(locationID, time, event);
}

// A query that fails answers false as well, the same as no open event.
bool IsInOpenEvent(qint32 locationID) {
    TEvent e;
    return LoadFirstActiveEventAtLocation(locationID, e);
}

std::vector<std::unique_ptr<TEventLocationStock>> LoadStandSheet(qint32 eventID, qint32 locationID) {
    return LoadRows<TEventLocationStock>(
        {{QStringLiteral("EventID"), SqlInt(eventID)}, {QStringLiteral("LocationID"), SqlInt(locationID)}});
}

void InstallEventKinds() {
    // The list holds the functions themselves; each spec is built when the loop calls it.
    for (auto spec : {EventSpec, EventLocationSpec, EventLocationStockSpec, EventLocationStockAdjustmentSpec,
                      EventHistorySpec, EventTillClerkMediaSpec})
        DeclareRowTable(spec());
}

} // namespace objects::rows
