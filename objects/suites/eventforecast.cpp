/*
 * Turns past till sales and an event type's per-person amounts into the quantities to order or to
 * send to a stand. Usage samples become a mean and deviation, these become confidence figures
 * through the normal table, and ReorderOf joins the confidence extra with the shortage after the
 * event. A forecast line does this through two calculators: CalcMain pulls from CalcHist, which
 * reads the database, and writes the order quantity back to the line. The lines come from a
 * rebuild that gathers items, quantities and type rows into one entry per item and then updates
 * the list in place. Database reads go to the director named by DirectorCode, so the code copies
 * it to a new type or event list before loading.
 */
#include "objects/suites/eventforecast.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "framework/common/exceptions.h"
#include "framework/db/appservices.h"
#include "framework/db/director.h"
#include "framework/db/zavaruviager.h"
#include "objects/events/eventlocationstock.h"
#include "objects/stock/stockcalc.h"
#include "objects/suites/eventattribute.h"
#include "objects/venue/venuequery.h"
#include "platform/clock.h"
#include "platform/datetime.h"

using namespace framework::db;

namespace objects::suites {

namespace {

// kZ and kP are read in pairs: entry i of kP is the area under the normal curve between the mean
// and kZ[i] deviations. Both must keep the same order and length. The step is 0.1 up to 3.0 and
// 0.5 from there.
constexpr double kZ[TConfidenceCalculator::kEntries] = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1,
                                                        1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 2.0, 2.1, 2.2, 2.3,
                                                        2.4, 2.5, 2.6, 2.7, 2.8, 2.9, 3.0, 3.5, 4.0, 4.5, 5.0};
constexpr double kP[TConfidenceCalculator::kEntries] = {
    0.0,    0.0398, 0.0793, 0.1179, 0.1554, 0.1915, 0.2257, 0.258,  0.2881,  0.3159,   0.3413,   0.3643,
    0.3849, 0.4032, 0.4192, 0.4332, 0.4452, 0.4554, 0.4641, 0.4713, 0.4772,  0.4821,   0.4861,   0.4893,
    0.4918, 0.4938, 0.4953, 0.4965, 0.4974, 0.4981, 0.4987, 0.4998, 0.49997, 0.499997, 0.4999997};

// A plain scan, so the table's uneven steps do not matter. The tables start at 0, so a negative x
// ends at entry 0. NaN is turned away first, as no comparison with it holds.
int nearest(const double* table, double x) {
    if (std::isnan(x))
        return 0;
    int best = 0;
    for (int i = 1; i < TConfidenceCalculator::kEntries; ++i)
        if (std::fabs(table[i] - x) < std::fabs(table[best] - x))
            best = i;
    return best;
}

// Turns NaN and both infinities into 0, so that one bad input cannot spread through a sum or
// product.
double finite(double v) { return std::isfinite(v) ? v : 0; }
// The last table entry gives 99.99997, which would show as full certainty when rounded; the cap
// holds it at 99.99.
double cap(double v) { return std::min(v, 99.99); }

// A stock item in a forecast rebuild: its figures (when it is a supplied
// item), its line and whether the type lists it.
struct TItemEntry {
    qint32 id = 0;
    bool supplied = false, listed = false;
    // 50 is also the default of TEventStock::CriticalFactor; it stands for an item whose factor is
    // null.
    double onHand = 0, onOrder = 0, critical = 50;
    QString code;
    // Borrowed from the list being rebuilt, which owns the line; null until a line of the item is
    // found or added.
    TEventStock* line = nullptr;
};

// The entries of a rebuild: the supplied items as their read brings them,
// in ascending ID, in one array (found by their place when the IDs run
// without gaps, else by halving), any other item in a map beside it.
class TItemEntries {
public:
    // An item of the read; one out of order goes to the map.
    TItemEntry& Append(qint32 id) {
        // Keeps the array strictly ascending, which the halving in Find depends on. A repeated ID
        // gets its existing entry back.
        if (!sorted_.empty() && id <= sorted_.back().id)
            return At(id);
        sorted_.push_back(TItemEntry{});
        sorted_.back().id = id;
        return sorted_.back();
    }
    TItemEntry* Find(qint32 id) {
        if (!sorted_.empty()) {
            // Taken in 64 bits, as the difference of two 32-bit IDs can overflow. With IDs 5, 6, 7
            // the item 7 is at place 2 at once; with 5, 6, 9 the item 9 would be at place 4, past
            // the end, so the search below finds it.
            const qint64 k = qint64(id) - sorted_.front().id;
            if (k >= 0 && k < qint64(sorted_.size()) && sorted_[size_t(k)].id == id)
                return &sorted_[size_t(k)];
            const auto it =
                std::lower_bound(sorted_.begin(), sorted_.end(), id, [](const TItemEntry& e, qint32 v) { return e.id < v; });
            if (it != sorted_.end() && it->id == id)
                return &*it;
        }
        const auto o = others_.find(id);
        return o == others_.end() ? nullptr : &o->second;
    }
    // The entry of an item, made when there is none. Appending again
    // afterwards may move the entries of the array.
    TItemEntry& At(qint32 id) {
        // Looking in both stores first keeps an item of the array from getting a second entry in
        // the map.
        if (TItemEntry* e = Find(id))
            return *e;
        TItemEntry& e = others_[id];
        e.id = id;
        return e;
    }

private:
    // All appending belongs before the first At for an unread item: Append looks only at the
    // array's last ID and would not see an entry already in the map.
    std::vector<TItemEntry> sorted_;
    // Entries of the map keep their address when others are added, so references from At stay good
    // while further items are added through At.
    std::unordered_map<qint32, TItemEntry> others_;
};

} // namespace

// An index outside the table answers 0 instead of reading past its end.
double TConfidenceCalculator::GetZValue(int index) { return index >= 0 && index < kEntries ? kZ[index] : 0; }
double TConfidenceCalculator::GetPValue(int index) { return index >= 0 && index < kEntries ? kP[index] : 0; }
int TConfidenceCalculator::GetPValueIndex(double p) { return nearest(kP, p); }
int TConfidenceCalculator::GetZValueIndex(double z) { return nearest(kZ, z); }

// With mean 2, deviation 0.5 and value 2.6, z is 1.2, the area 0.3849 and the result 88.49. A
// value below the mean finds entry 0, so it gives 50 as well.
double TConfidenceCalculator::Percentage(double stdDev, double mean, double value) {
    const double z = stdDev == 0 ? 0 : (value - mean) / stdDev;
    return (LookupPValue(z) + 0.5) * 100;
}

// The reverse look-up, only as fine as the table: 90 asks for an area of 0.4, the nearest entry is
// 0.4032 at z 1.3, and mean 2 with deviation 0.5 gives 2.65. Percentages of 50 or less give the
// mean itself.
double TConfidenceCalculator::Value(double stdDev, double mean, double percentage) {
    return mean + stdDev * LookupZValue(percentage / 100 - 0.5);
}

// The one given attendance divides each usage. Usages of 100 and 200 at attendance 100 give
// samples 1 and 2, mean 1.5 and deviation 0.7071. With no usages all figures stay 0.
THistoricalUsage HistoricalUsageOf(const std::vector<double>& usages, double attendance) {
    THistoricalUsage u;
    u.Events = int(usages.size());
    if (usages.empty())
        return u;
    std::vector<double> samples;
    samples.reserve(usages.size());
    // The inner check catches a bad usage, the outer one a quotient that overflows when the
    // attendance is tiny.
    for (double usage : usages)
        samples.push_back(attendance == 0 || !std::isfinite(attendance) ? 0 : finite(finite(usage) / attendance));
    for (double s : samples)
        u.Sum += s;
    u.Mean = u.Sum / double(samples.size());
    // The sample formula divides by the count less one, which would be 0 here.
    if (samples.size() == 1) {
        u.StdDev = samples.front();
    } else {
        double squares = 0;
        for (double s : samples)
            squares += (s - u.Mean) * (s - u.Mean);
        u.StdDev = std::sqrt(squares / double(samples.size() - 1));
    }
    return u;
}

// Compares the planned per-person amount with the one the desired confidence calls for. With mean
// 2, deviation 0.5, planned 2, desired 90 and attendance 100: initial confidence 50, estimated
// usage 2.65, extra 0.65 a head, so 65 to reorder.
TConfidenceFigures ConfidenceOf(const THistoricalUsage& usage, double perPersonAmount, double desiredConfidence, double attendance) {
    const double s = usage.StdDev, m = usage.Mean, d = finite(perPersonAmount);
    TConfidenceFigures c;
    c.DesiredConfidence = finite(desiredConfidence);
    c.InitialConfidence = cap(TConfidenceCalculator::Percentage(s, m, d));
    c.EstimatedPerPersonUsage = TConfidenceCalculator::Value(s, m, c.DesiredConfidence);
    const double extra = c.EstimatedPerPersonUsage - d;
    // A plan already above the estimate orders nothing extra; it does not reduce the order.
    c.QuantityToReorderForCnf = extra > 0 ? extra * finite(attendance) : 0;
    // Worked out from the estimate, so it shows the confidence the table really reaches: 90.32 for
    // a desired 90 in the example above.
    c.FinalConfidence = cap(TConfidenceCalculator::Percentage(s, m, c.EstimatedPerPersonUsage));
    return c;
}

TReorderFigures ReorderOf(const TReorderInputs& in) {
    TReorderFigures r;
    // Goes below 0 when more is used than held. 100 held, 20 delivered, 30 used before and 60
    // during leave 30; with 50 required the adjustment is 20.
    r.QuantityAfterEvent = in.QOHBefore + in.DeliveredBefore - in.UsedBefore - in.UsedDuring;
    const double short_ = in.QOHRequired - r.QuantityAfterEvent;
    r.QuantityToReorderForAdj = short_ > 0 ? short_ : 0;
    r.QuantityAfterEventIncAdj = r.QuantityAfterEvent + r.QuantityToReorderForAdj;
    // A manual quantity replaces the whole total, so neither the shortage nor the confidence extra
    // is added to it. The adjustment figures above are still filled in.
    if (in.ManualOrderQuantity) {
        r.OrderQuantity = in.OrderQuantity;
        r.QuantityToReorderTotal = in.OrderQuantity;
    } else {
        // The parcel applies to the confidence part alone; the shortage is added afterwards as it
        // is.
        r.QuantityToReorderTotal = ReorderAmount(in.QuantityToReorderForCnf, in.ReorderParcel) + r.QuantityToReorderForAdj;
        r.OrderQuantity = r.QuantityToReorderTotal;
    }
    // Uses the total, so a manual order of 10 on the 30 left gives 40.
    r.QuantityAfterEventIncAdjCnf = r.QuantityAfterEvent + r.QuantityToReorderTotal;
    return r;
}

double ParLevelTransferQuantity(double parLevel, double onHand, double transferred) {
    // Written as a negated test so that a NaN par level also ends here.
    if (!(parLevel > 0))
        return 0;
    // A par level of 50 with 20 on hand and 10 already transferred sends 20.
    const double q = parLevel - finite(onHand) - finite(transferred);
    return q > 0 ? q : 0;
}

// ---- the loads ---------------------------------------------------------------------------

std::vector<double> LoadHistoricalUsages(TBASEObjectDB& db, qint32 eventTypeID, double before, qint32 stockID) {
    std::vector<double> usages;
    // Without a director, or when the query fails, the list is empty, which HistoricalUsageOf
    // turns into figures of 0.
    TQtDatabaseDirector* d = venue::QtDirectorOf(db);
    if (!d)
        return usages;
    // The sum is a subselect so that an event without sales of the item still yields a row and
    // takes one of the five places. The stock parameter comes first because its placeholder stands
    // in the select list.
    auto q = d->Run(QStringLiteral("select E.ID, ( select sum( ELS.TillSoldQty ) from tblEventLocationStock ELS "
                                   "where ELS.EventID = E.ID and ELS.StockID = ? ) as Usage from tblEvent E "
                                   "where ( E.EventTypeID = ? ) and ( E.TimeStart < ? ) order by E.TimeStart desc") +
                        d->Dialect().Limit(5),
                    {SqlInt(stockID), SqlInt(eventTypeID), SqlDate(before)});
    if (!q || !q->IsSuccessful())
        return usages;
    for (q->First(); !q->GetEOF(); q->Next())
        usages.push_back(q->FieldByName(QStringLiteral("Usage")).AsFloat());
    return usages;
}

TParLevelInputs LoadParLevelInputs(TBASEObjectDB& db, qint32 eventTypeID, qint32 eventID, qint32 locationID, qint32 stockID) {
    TParLevelInputs in;
    // A null Active counts as not active, so such a row gives no par level.
    in.ParLevel = venue::QueryScalar(db,
                                     QStringLiteral("select ParLevel from tblEventTypeLocationStock where EventTypeID = ? and "
                                                    "LocationID = ? and StockID = ? and COALESCE(Active, 'N') = 'Y'"),
                                     {SqlInt(eventTypeID), SqlInt(locationID), SqlInt(stockID)})
                      .toDouble();
    // What the location holds now, whatever the event.
    in.OnHand = venue::QueryScalar(db, QStringLiteral("select Quantity from tblLocationStock where LocationID = ? and StockID = ?"),
                                   {SqlInt(locationID), SqlInt(stockID)})
                    .toDouble();
    // Every pre-event transfer of the event to the stand counts (no transfer
    // is left out by an ID that happens to equal the event's).
    in.Transferred = venue::QueryScalar(db,
                                        QStringLiteral("select sum(I.BaseUnitQty) from tblStockTransferItem I join tblStockTransfer T "
                                                       "on T.ID = I.StockTransferID where I.StockID = ? and T.DestEventID = ? and "
                                                       "T.DestEventPrecede = 'Y' and T.DestLocationID = ?"),
                                        {SqlInt(stockID), SqlInt(eventID), SqlInt(locationID)})
                         .toDouble();
    return in;
}

double PhysicalSoldQuantity(qint32 eventID, qint32 locationID, qint32 stockID) {
    // The back office's sold-quantity functions: the stand's count type
    // (its event location) decides the opening count, as on the stand sheet.
    double quantity = 0;
    // With no application datasource the quantity stays 0, which callers cannot tell from nothing
    // sold.
    if (TdsdZavarUviager* ds = ApplicationDatasource())
        ds->Query_tblEventLocationStock_PhysicalSoldQty(eventID, locationID, stockID, quantity);
    return quantity;
}

// ---- the forecast list -----------------------------------------------------------------------

void TEventStockCalcHist::ensure() {
    // The steady clock keeps a change of the system time from stretching or ending the lifetime.
    // Age alone makes cached figures stale: a change to the line's inputs shows only after the
    // lifetime or a direct call of Recalculations.
    const auto now = std::chrono::steady_clock::now();
    if (cached_ && valid_ && now - at_ < lifetime_)
        return;
    Recalculations();
}

void TEventStockCalcHist::Recalculations() {
    std::vector<double> usages;
    // A line without an event, or an event without a type, has no history to read and works on
    // with an empty list.
    if (line_.Event && line_.Event->EventTypeID != 0)
        usages = LoadHistoricalUsages(*line_.Event->DB, line_.Event->EventTypeID, line_.Event->TimeStart, line_.StockID);
    usage_ = HistoricalUsageOf(usages, line_.Attendance);
    confidence_ = ConfidenceOf(usage_, line_.PerPersonAmount, line_.CriticalFactor, line_.Attendance);
    // Stamped after the database read, so a slow read does not eat into the lifetime. If the read
    // throws, neither the stamp nor valid_ changes.
    at_ = std::chrono::steady_clock::now();
    valid_ = true;
    ++recalculated_;
}

const THistoricalUsage& TEventStockCalcHist::Usage() {
    ensure();
    return usage_;
}

const TConfidenceFigures& TEventStockCalcHist::Confidence() {
    ensure();
    return confidence_;
}

TEventStock::TEventStock() { GUI = std::make_unique<TBASEObjectGUI>(this); }

void TEventStockCalcMain::Recalculations() {
    TEventStock& l = line_;
    // Must come before Confidence below: CalcMain works its figures out on each read, and without
    // the cache each of its getters would query the history again.
    l.CalcHist.SetCached(std::chrono::milliseconds(2000));
    TReorderInputs in;
    in.QOHBefore = l.QOHBefore;
    in.DeliveredBefore = l.DeliveredBefore;
    in.UsedBefore = l.UsedBefore;
    in.UsedDuring = l.UsedDuring;
    in.QOHRequired = l.QOHRequired;
    in.ManualOrderQuantity = l.ManualOrderQuantity;
    in.OrderQuantity = l.OrderQuantity;
    in.ReorderParcel = l.ReorderParcel;
    in.QuantityToReorderForCnf = l.CalcHist.Confidence().QuantityToReorderForCnf;
    figures_ = ReorderOf(in);
    // Feeds the result back into the line. For a manual order ReorderOf returns the quantity it
    // was given, so the line's own figure survives.
    l.OrderQuantity = figures_.OrderQuantity;
}

void TEventStockCalcMain::RecalculatePrecedingEvents() {
    TEventStock& l = line_;
    try {
        double used = 0;
        int count = 0;
        if (l.Event) {
            // The list the line is in keeps the events for its other lines.
            auto* owner = dynamic_cast<TmgrEventStock*>(l.OwnerManager);
            // Stands in when the line is in no list, or in the list of another event; its previous
            // events then serve this call alone.
            TmgrEventStock alone(l.Event);
            TmgrEventStock& lines = owner && owner->Event == l.Event ? *owner : alone;
            // The first line to ask fixes the current time for the whole list; later lines reuse
            // the events until CreatePreviousEvents is called again.
            if (!lines.PreviousEvents)
                lines.CreatePreviousEvents(platform::toDateTimeValue(platform::clock().now()));
            // The pointers are copied under the lock and the usage is worked out after it is
            // released. The events still belong to PreviousEvents, which must not be refilled
            // during the loop.
            std::vector<TEvent*> events;
            {
                auto g = lines.PreviousEvents->LockList();
                for (const auto& o : lines.PreviousEvents->GetList())
                    events.push_back(static_cast<TEvent*>(o.get()));
            }
            for (TEvent* e : events) {
                // A new type for each event, as the events may differ in type. One with type 0
                // keeps an unloaded type.
                TEventType type;
                type.DB->DirectorCode = e->DB->DirectorCode;
                if (e->EventTypeID != 0) {
                    type.ID = e->EventTypeID;
                    type.Load();
                }
                used += CalculatedEstimatedStockUsage(*e, type, l.StockID, EventCalculatedAttendance(e->ID));
                ++count;
            }
        }
        // Set only after the loop has finished, so a failure halfway leaves no partial sum. A line
        // without an event gets 0 for both.
        l.UsedBefore = used;
        l.EventsBefore = count;
    } catch (...) {
        throw framework::Exception(QStringLiteral("Error in TEventStockCalcMain.RecalculatePrecedingEvents"));
    }
}

TReorderFigures TEventStock::RecalculateMain() {
    CalcMain.Recalculate();
    return CalcMain.Figures();
}

// Another kind of object passes through the base part only. CalcHist and CalcMain are not copied,
// as each is bound by reference to its own line.
void TEventStock::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TEventStock*>(source)) {
        StockID = s->StockID;
        StockCode = s->StockCode;
        StockDescription = s->StockDescription;
        PerPersonAmount = s->PerPersonAmount;
        CriticalFactor = s->CriticalFactor;
        Attendance = s->Attendance;
        ManualOrderQuantity = s->ManualOrderQuantity;
        OrderQuantity = s->OrderQuantity;
        ReorderParcel = s->ReorderParcel;
        QOHBefore = s->QOHBefore;
        QOHRequired = s->QOHRequired;
        DeliveredBefore = s->DeliveredBefore;
        DeliveredAfter = s->DeliveredAfter;
        UsedBefore = s->UsedBefore;
        UsedDuring = s->UsedDuring;
        EventsBefore = s->EventsBefore;
        TotalQuantityOnHand = s->TotalQuantityOnHand;
        TotalQuantityOnOrder = s->TotalQuantityOnOrder;
        OldConfidence = s->OldConfidence;
        // A line that already has an event keeps it, so copying figures from another event's line
        // does not move it.
        if (!Event)
            Event = s->Event;
    }
}

void TEventStock::Clear() {
    // OldConfidence is carried across the clearing, so the earlier confidence can still be
    // compared afterwards.
    const double old = OldConfidence;
    TBASEObject::Clear();
    StockID = 0;
    StockCode.clear();
    StockDescription.clear();
    PerPersonAmount = Attendance = OrderQuantity = ReorderParcel = 0;
    // Back to the member's default and not 0; at 50 the table gives z 0, so the estimate is the
    // plain mean.
    CriticalFactor = 50;
    ManualOrderQuantity = false;
    QOHBefore = QOHRequired = DeliveredBefore = DeliveredAfter = UsedBefore = UsedDuring = 0;
    EventsBefore = 0;
    TotalQuantityOnHand = TotalQuantityOnOrder = 0;
    OldConfidence = old;
}

TEventStock* TmgrEventStock::Add() {
    // The event is set here because the line's calculators reach the type, start time and database
    // through it.
    auto* s = TBASEObjectManagerOf<TEventStock>::Add();
    s->Event = Event;
    return s;
}

objects::TmgrEvent& TmgrEventStock::CreatePreviousEvents(double from) {
    // The manager is kept and refilled, so a reference returned earlier stays good, but pointers
    // to its events should not be held across a call.
    if (PreviousEvents)
        PreviousEvents->Clear();
    else
        PreviousEvents = std::make_unique<objects::TmgrEvent>();
    objects::TfltEvent& f = PreviousEvents->Filter;
    // Cleared first so that no condition of an earlier call narrows this load; all conditions must
    // be set before Load.
    f.Clear();
    f.ExceptEventID = Event ? Event->ID : 0;
    f.StartDateFrom = from;
    f.StartDateTo = Event ? Event->TimeStart : 0;
    if (Event)
        PreviousEvents->DB->DirectorCode = Event->DB->DirectorCode;
    PreviousEvents->Load();
    return *PreviousEvents;
}

TEventStock* TmgrEventStock::ObjectByStockID(qint32 stockID) const {
    // A linear search that gives the first match. The lock ends with the call, while the line
    // stays owned by the list.
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TEventStock*>(o.get())->StockID == stockID)
            return static_cast<TEventStock*>(o.get());
    return nullptr;
}

namespace {

// The event's "Attendance Forecast" value, when it has one: the lines'
// attendance (otherwise the caller's stands).
std::optional<double> attendanceForecastOf(const TEvent& event) {
    TmgrEventAttributeValue values;
    values.Filter.EventID = event.ID;
    // The value's presence is tested separately because the forecast comes back as a plain number,
    // where a missing value would look like 0. An unsaved event, with ID 0, is not looked up.
    if (event.ID != 0 && values.ObjectByAttributeName(kAttendanceForecastAttribute))
        return EventCalculatedAttendanceForecast(event.ID);
    return std::nullopt;
}

// Two plain reads (the items, then the location stock summed per item), so
// the cost grows with the rows and not with their square. The items' read
// carries their descriptions and deleted flags too: with `supplied` it
// gives the supplied items that are not deleted, by ID, which a reconcile
// of the type takes instead of reading them once more. False when the
// items could not be read.
bool readItems(TQtDatabaseDirector* d, TItemEntries& items, std::vector<std::pair<qint32, QString>>* supplied) {
    if (!d)
        return false;
    // The order by ID is what lets Append fill the array; the field numbers below follow the
    // select list.
    auto q = d->Run(QStringLiteral("select S.ID, S.Code, S.CriticalFactor, S.Description, S.IsDeleted from tblStock S "
                                   "where S.StockType = 'S' order by S.ID"));
    const bool read = q && q->IsSuccessful();
    if (read)
        for (q->First(); !q->GetEOF(); q->Next()) {
            const qint32 id = q->Field(0).AsInteger();
            TItemEntry& e = items.Append(id);
            e.supplied = true;
            e.code = q->Field(1).AsString();
            e.critical = q->Field(2).IsNull() ? 50 : q->Field(2).AsFloat();
            // A deleted item still keeps its entry, so a stored row that names it gets its code
            // and quantities; it is only left out of the items to be offered.
            if (supplied && q->Field(4).AsString() != QLatin1String("Y"))
                supplied->emplace_back(id, q->Field(3).AsString());
        }
    auto held = d->Run(QStringLiteral("select StockID, sum(Quantity), sum(QuantityOnOrder) from tblLocationStock group by StockID"));
    // A failed read of the quantities does not fail the whole: they stay 0, and the result tells
    // only of the items' read.
    if (held && held->IsSuccessful())
        for (held->First(); !held->GetEOF(); held->Next()) {
            TItemEntry* e = items.Find(held->Field(0).AsInteger());
            if (!e || !e->supplied)
                continue;
            e->onHand = held->Field(1).AsFloat();
            e->onOrder = held->Field(2).AsFloat();
        }
    return read;
}

// A per-person row of the type, as the lines take it.
struct TListedRow {
    qint32 stock = 0;
    QString description;
    double perPerson = 0;
};

// A line per listed row (the first line of an item is the one kept up to
// date), its amount copied and manual order cleared; lines of items no
// longer listed removed.
void buildLines(TmgrEventStock& lines, TItemEntries& items, const std::vector<TListedRow>& rows,
                const std::optional<double>& forecast) {
    {
        // First pass: notes which items already have a line, so that these are updated in place.
        // The guard ends with this block, before lines are added.
        auto g = lines.LockList();
        for (const auto& o : lines.GetList()) {
            TItemEntry& e = items.At(static_cast<TEventStock*>(o.get())->StockID);
            if (!e.line)
                e.line = static_cast<TEventStock*>(o.get());
        }
    }
    for (const TListedRow& r : rows) {
        TItemEntry& e = items.At(r.stock);
        e.listed = true;
        // A reference into the entry, so a new line is noted there at once. Two rows of item 7
        // with amounts 0.5 and 0.8 thus share one line, which ends with 0.8.
        TEventStock*& line = e.line;
        // The description is taken only for a new line; an existing one keeps its own.
        if (!line) {
            line = lines.Add();
            line->StockID = r.stock;
            line->StockDescription = r.description;
        }
        // Items that are not supplied have no figures here, so their lines keep the code,
        // quantities and factor they had.
        if (e.supplied) {
            line->StockCode = e.code;
            line->TotalQuantityOnHand = e.onHand;
            line->TotalQuantityOnOrder = e.onOrder;
            line->CriticalFactor = e.critical;
        }
        // OrderQuantity is left alone; with the flag off the next main recalculation replaces it.
        line->ManualOrderQuantity = false;
        line->PerPersonAmount = r.perPerson;
        if (forecast)
            line->Attendance = *forecast;
    }
    // Last pass: must follow the rows, since the listed flags are complete only then. Extra lines
    // of a listed item stay as well, because the flag belongs to the item.
    auto gl = lines.LockList();
    for (const auto& o : lines.GetList()) {
        const TItemEntry* e = items.Find(static_cast<TEventStock*>(o.get())->StockID);
        if (!e || !e->listed)
            o->SetRemoved();
    }
}

// The rebuild of an event's lines from its type's stored rows, as a
// reconcile over every department leaves the type (the stored rows in
// their order, then a row of 0 for each supplied item not deleted that has
// none, by ID), without making the type's row objects: the type is read by
// its ID and left as it is.
void rebuildFromStoredRows(TEvent& event, TEventType& type, TmgrEventStock& lines) {
    // Set before buildLines, as Add hands this event to each new line.
    lines.Event = &event;
    const std::optional<double> forecast = attendanceForecastOf(event);
    TQtDatabaseDirector* d = venue::QtDirectorOf(*type.DB);
    TItemEntries items;
    std::vector<std::pair<qint32, QString>> supplied;
    if (!readItems(d, items, &supplied)) {
        // The items unread: the type's own reconcile, as without this path.
        ReconcileEventStockRecords(event, type, lines, 0);
        return;
    }
    std::vector<TListedRow> rows;
    rows.reserve(supplied.size());
    std::unordered_set<qint32> stored;
    if (type.ID != 0) {
        // The left join keeps a stored row whose stock item no longer exists; it is listed with an
        // empty description.
        auto q = d->Run(QStringLiteral("select ETS.StockID, S.Description, ETS.PerPersonAmount from tblEventTypeStock ETS "
                                       "left join tblStock S on S.ID = ETS.StockID where ETS.EventTypeID = ? order by ETS.ID"),
                        {SqlInt(type.ID)});
        if (q && q->IsSuccessful())
            for (q->First(); !q->GetEOF(); q->Next()) {
                TListedRow r;
                r.stock = q->Field(0).AsInteger();
                r.description = q->Field(1).AsString();
                r.perPerson = q->Field(2).AsFloat();
                stored.insert(r.stock);
                rows.push_back(std::move(r));
            }
    }
    // The insert both tests and records the ID. With rows stored for 3 and 8 and supplied items 3,
    // 5 and 8, only 5 is added.
    for (const auto& [id, name] : supplied)
        if (stored.insert(id).second)
            rows.push_back(TListedRow{id, name, 0});
    buildLines(lines, items, rows, forecast);
}

} // namespace

void ReconcileEventStockRecords(TEvent& event, TEventType& type, TmgrEventStock& lines, qint32 departmentID) {
    lines.Event = &event;
    const std::optional<double> forecast = attendanceForecastOf(event);
    // Per stock item one entry, so the work grows with the rows.
    TItemEntries items;
    // The supplied items that are not deleted, by ID, for the type's own
    // reconcile over every department.
    std::vector<std::pair<qint32, QString>> supplied;
    // The supplied items are collected only when the whole type is reconciled; the department path
    // has no use for them.
    const bool read = readItems(venue::QtDirectorOf(*type.DB), items, departmentID <= 0 ? &supplied : nullptr);
    if (departmentID > 0) {
        type.ActivateSubjects_LocationsOnly();
        type.ReconcileStockRecordsByDepartment(departmentID);
    } else {
        // Lends the type a pointer to a local vector. It has to be null again before this function
        // ends, on an exception too, because the type outlives the vector. After a failed read it
        // is not lent, so an empty list is not taken for the truth.
        if (read)
            type.KnownSuppliedStock = &supplied;
        try {
            type.ActivateSubjects(true, false);
        } catch (...) {
            type.KnownSuppliedStock = nullptr;
            throw;
        }
        type.KnownSuppliedStock = nullptr;
    }
    std::vector<TListedRow> rows;
    {
        TmgrEventTypeStock& stocks = *type.Stocks;
        // The rows are copied under the type's lock, leaving out removed ones, and the lines are
        // built after it is released.
        auto g = stocks.LockList();
        rows.reserve(size_t(stocks.GetCount()));
        for (const auto& o : stocks.GetList()) {
            auto* r = static_cast<TEventTypeStock*>(o.get());
            if (!r->IsRemoved())
                rows.push_back(TListedRow{r->StockID, r->StockDescription, r->PerPersonAmount});
        }
    }
    buildLines(lines, items, rows, forecast);
}

// An unchecked cast, right only while event.Stocks holds a TmgrEventStock, as the hook below makes
// it.
TmgrEventStock* EventStocks(TEvent& event) { return static_cast<TmgrEventStock*>(event.Stocks.get()); }

void InstallEventStockForecasting() {
    objects::EventStockReconcile() = [](TEvent& event, qint32 departmentID) {
        // Made once and kept, so later rebuilds update the same lines, and figures entered on
        // them, such as the quantities before the event, are not lost.
        if (!event.Stocks)
            event.Stocks = std::make_unique<TmgrEventStock>(&event);
        TEventType type;
        type.DB->DirectorCode = event.DB->DirectorCode;
        if (event.EventTypeID != 0) {
            type.ID = event.EventTypeID;
            type.Load();
        }
        // The type lives for this rebuild alone: over every department its
        // rows are read as they are stored, not made into its objects.
        if (departmentID > 0)
            ReconcileEventStockRecords(event, type, *EventStocks(event), departmentID);
        else
            rebuildFromStoredRows(event, type, *EventStocks(event));
    };
}

void RemoveEventStockForecasting() { objects::EventStockReconcile() = nullptr; }

// A loaded historical group decides alone, even when its answer is 0. A group that is set but not
// loaded falls through to the per-person amount.
double CalculatedEstimatedStockUsage(TEvent& event, TEventType& type, qint32 stockID, double attendance) {
    if (type.HistoricalEventGroupID > 0) {
        THistoricalEventGroup& group = type.CreateHistoricalEventGroup();
        if (group.DB->IsLoaded()) {
            // A share of one past event over all its stands: 80 percent of 250 sold gives 200.
            if (group.GroupType == gtPercentage) {
                rows::TEvent* e = group.PercEventDefaultEvent();
                return e ? group.PercEventDefaultPercentage() / 100 * PhysicalSoldQuantity(e->ID, 0, stockID) : 0;
            }
            double sum = 0;
            int count = 0;
            // Slots without a valid event are left out of the count too: sales of 100, 200 and 300
            // in three valid slots average 200, not 60.
            for (int n = 1; n <= 10; ++n)
                if (rows::TEvent* e = group.AvgEventValid(n)) {
                    sum += PhysicalSoldQuantity(e->ID, 0, stockID);
                    ++count;
                }
            return count > 0 ? sum / count : 0;
        }
    }
    // The type's stock rows must be brought in before the look-up below. An attendance of 200 at
    // 0.25 per person gives 50; an item with no row, or a removed one, gives 0.
    type.ActivateSubjects(true, false);
    TEventTypeStock* row = type.Stocks->ObjectByStock(stockID);
    (void)event;
    return row && !row->IsRemoved() ? finite(attendance) * row->PerPersonAmount : 0;
}

double CalculatedLocationStockParLevelTransferQuantity(TEvent& event, TEventType& type, qint32 locationID, qint32 stockID) {
    THistoricalEventGroup& group = type.CreateHistoricalEventGroup();
    // Read in every case, since the stock on hand and the transfers are taken off whichever par
    // level is used.
    const TParLevelInputs in = LoadParLevelInputs(*type.DB, type.ID, event.ID, locationID, stockID);
    double par = 0;
    if (group.DB->IsLoaded() && group.GroupType == gtPercentage) {
        const double pct = group.PercEventDefaultPercentage();
        rows::TEvent* e = group.PercEventDefaultEvent();
        // Rounds up to whole units; the small subtraction keeps floating-point noise from adding
        // one. 7 percent of 100 comes out just above 7 and stays 7, while 3.2 becomes 4. Without a
        // percentage or an event the par level stays 0 and nothing is sent.
        if (pct != 0 && e)
            par = std::ceil(pct / 100 * PhysicalSoldQuantity(e->ID, locationID, stockID) - 1e-9);
    } else {
        // An average group, or none: the type's par level for the stand.
        par = in.ParLevel;
    }
    return ParLevelTransferQuantity(par, in.OnHand, in.Transferred);
}

} // namespace objects::suites
