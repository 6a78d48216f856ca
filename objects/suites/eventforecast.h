#pragma once
// Event stock forecasting: how much of each supplied item an event will use
// and how much to order or send to a stand.
//
// The figures are plain functions of their inputs (the normal table look-
// ups of TConfidenceCalculator, the usage statistics, the confidence and
// reorder figures, the par-level transfer quantity). Two loads feed them:
// the usage of the five most recent earlier events of the same type
// (LoadHistoricalUsages) and the par level, quantity on hand and pre-event
// transfers of a stand (LoadParLevelInputs). TEventStockCalcHist caches its
// figures; once the main recalculation has run they live 2000 ms before
// they are worked out again.
//
// An event's forecast list (TmgrEventStock) has no table: it is rebuilt
// from the event type's per-person list by ReconcileEventStockRecords,
// which the program runs whenever an event read from the database loads
// its subjects without SkipReconcile (TEvent::Stocks, through the
// EventStockReconcile hook that InstallEventStockForecasting fills). The
// attendance forecast is the event's "Attendance Forecast" value when it has
// one (eventattribute.h), else the caller's input (TEventStock::Attendance).
//
// Threads: the caller's.

#include <chrono>
#include <vector>

#include "framework/app/basebatchcalc.h"
#include "framework/bo/bmanager.h"
#include "objects/events/event.h"
#include "objects/suites/eventtype.h"

namespace objects::suites {

class TConfidenceCalculator {
public:
    static constexpr int kEntries = 35;
    static double GetZValue(int index);
    static double GetPValue(int index);
    // The nearest entry; the lower index on a tie.
    static int GetPValueIndex(double p);
    static int GetZValueIndex(double z);
    static double LookupPValue(double z) { return GetPValue(GetZValueIndex(z)); }
    static double LookupZValue(double p) { return GetZValue(GetPValueIndex(p)); }
    // (P((x - m) / s) + 0.5) x 100; a deviation of 0 gives z 0, so 50.
    static double Percentage(double stdDev, double mean, double value);
    static double Value(double stdDev, double mean, double percentage);
};

struct THistoricalUsage {
    int Events = 0;
    double Sum = 0, Mean = 0, StdDev = 0;
};
// Per-person samples (usage / attendance; attendance 0 gives 0) and their
// sample statistics; one sample is its own deviation. Samples that are no
// number count 0.
THistoricalUsage HistoricalUsageOf(const std::vector<double>& usages, double attendance);

struct TConfidenceFigures {
    double DesiredConfidence = 0, InitialConfidence = 0, EstimatedPerPersonUsage = 0, QuantityToReorderForCnf = 0,
           FinalConfidence = 0;
};
// Percentages capped at 99.99.
TConfidenceFigures ConfidenceOf(const THistoricalUsage& usage, double perPersonAmount, double desiredConfidence,
                                double attendance);

struct TReorderInputs {
    double QOHBefore = 0, DeliveredBefore = 0, UsedBefore = 0, UsedDuring = 0, QOHRequired = 0;
    bool ManualOrderQuantity = false;
    double OrderQuantity = 0;        // base units; kept when manual
    double QuantityToReorderForCnf = 0;
    double ReorderParcel = 0;        // the supplier's parcel (0: none)
};
struct TReorderFigures {
    double QuantityAfterEvent = 0, QuantityToReorderForAdj = 0, QuantityAfterEventIncAdj = 0, QuantityToReorderTotal = 0,
           QuantityAfterEventIncAdjCnf = 0;
    double OrderQuantity = 0;
};
TReorderFigures ReorderOf(const TReorderInputs& in);

// P - Q - T, never below 0; 0 without a par level above 0.
double ParLevelTransferQuantity(double parLevel, double onHand, double transferred);

// ---- the loads ---------------------------------------------------------------------------

// The till-sold quantity of the stock in each of the five most recent events
// of the type that started before `before` (newest first; none: 0).
std::vector<double> LoadHistoricalUsages(framework::bo::TBASEObjectDB& db, qint32 eventTypeID, double before, qint32 stockID);
struct TParLevelInputs {
    double ParLevel = 0, OnHand = 0, Transferred = 0;
};
// The active par level of the type, stand and stock, what the location holds
// and what pre-event transfers of the event already send there.
TParLevelInputs LoadParLevelInputs(framework::bo::TBASEObjectDB& db, qint32 eventTypeID, qint32 eventID, qint32 locationID, qint32 stockID);
// The physical sold quantity of the stock in an event (at a location; 0:
// all its stands), from the stand sheets.
double PhysicalSoldQuantity(qint32 eventID, qint32 locationID, qint32 stockID);

// ---- the forecast list -----------------------------------------------------------------------

class TEventStock;

class TEventStockCalcHist {
public:
    explicit TEventStockCalcHist(TEventStock& line) : line_(line) {}
    // Every read recalculates until SetCached; then figures live `lifetime`.
    void SetCached(std::chrono::milliseconds lifetime) { cached_ = true, lifetime_ = lifetime; }
    bool Cached() const { return cached_; }
    void Recalculations();
    const THistoricalUsage& Usage();
    const TConfidenceFigures& Confidence();
    int Recalculated() const { return recalculated_; }

private:
    void ensure();
    TEventStock& line_;
    bool cached_ = false, valid_ = false;
    std::chrono::milliseconds lifetime_{0};
    std::chrono::steady_clock::time_point at_{};
    THistoricalUsage usage_;
    TConfidenceFigures confidence_;
    int recalculated_ = 0;
};

// The main recalculation of a forecast line, a batch calculation that works
// its figures out again on every read: the history figures cached for
// 2000 ms first, then the quantities after the event and to reorder; unless
// the line's order is manual, its order quantity becomes the total to
// reorder.
class TEventStockCalcMain : public framework::TBaseBatchCalc {
public:
    explicit TEventStockCalcMain(TEventStock& line) : line_(line) { SetAlways(); }
    double QuantityAfterEvent() { return read().QuantityAfterEvent; }
    double QuantityToReorderForAdj() { return read().QuantityToReorderForAdj; }
    double QuantityAfterEventIncAdj() { return read().QuantityAfterEventIncAdj; }
    double QuantityToReorderTotal() { return read().QuantityToReorderTotal; }
    double QuantityAfterEventIncAdjCnf() { return read().QuantityAfterEventIncAdjCnf; }
    // Offered to the screens; no step of the recalculation fills them.
    double EventAttendance() const { return 0; }
    double DeclaredPerPersonUsage() const { return 0; }
    // The figures of the last recalculation, not worked out again.
    const TReorderFigures& Figures() const { return figures_; }
    // The line's usage before its event: UsedBefore becomes the estimated
    // usage of its item (CalculatedEstimatedStockUsage, at each event's own
    // attendance) summed over the events other than its own that start
    // from now up to its event's start, EventsBefore their count. The list
    // of those events is made once for the lines of one list. Any failure
    // is raised as "Error in TEventStockCalcMain.RecalculatePrecedingEvents"
    // and leaves both as they were.
    void RecalculatePrecedingEvents();

protected:
    void Recalculations() override;

private:
    const TReorderFigures& read() {
        RecalculateIfRequired();
        return figures_;
    }
    TEventStock& line_;
    TReorderFigures figures_;
};

class TEventStock : public framework::bo::TBASEObject {
public:
    TEventStock();
    TEvent* Event = nullptr; // the owner, not owned
    qint32 StockID = 0;
    QString StockCode, StockDescription;
    double PerPersonAmount = 0;
    double CriticalFactor = 50; // the stock item's desired confidence
    double Attendance = 0;      // the event's attendance forecast
    bool ManualOrderQuantity = false;
    double OrderQuantity = 0;   // base units
    double ReorderParcel = 0;
    double QOHBefore = 0, QOHRequired = 0, DeliveredBefore = 0, DeliveredAfter = 0, UsedBefore = 0, UsedDuring = 0;
    int EventsBefore = 0;
    double TotalQuantityOnHand = 0, TotalQuantityOnOrder = 0;
    double OldConfidence = 0;
    TEventStockCalcHist CalcHist{*this};
    TEventStockCalcMain CalcMain{*this};

    // Runs CalcMain's recalculation and answers its figures.
    TReorderFigures RecalculateMain();
    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return StockDescription; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrEventStock : public framework::bo::TBASEObjectManagerOf<TEventStock> {
public:
    explicit TmgrEventStock(TEvent* event = nullptr) : Event(event) {}
    TEvent* Event;
    TEventStock* Add();
    framework::bo::TBASEObject* AddObject() override { return Add(); }
    TEventStock* ObjectByStockID(qint32 stockID) const;
    // The events other than the list's that start from `from` up to its
    // event's start, loaded; made by the first call (null before).
    std::unique_ptr<objects::TmgrEvent> PreviousEvents;
    objects::TmgrEvent& CreatePreviousEvents(double from);
};

// The event's forecast list from its type's per-person list (the type
// reconciled with the supplied stock first): a line per row, its amount
// copied and manual order cleared, lines of items no longer listed
// removed. Quantities on hand and on order come in one query.
void ReconcileEventStockRecords(TEvent& event, TEventType& type, TmgrEventStock& lines, qint32 departmentID = 0);
// The event's forecast lines (null before its first rebuild).
TmgrEventStock* EventStocks(TEvent& event);
// Fills the EventStockReconcile hook: the event's lines rebuilt from its
// event type (read by ID; an event without one reconciles with a type of
// no rows, so every supplied item is listed at 0 per person).
void InstallEventStockForecasting();
void RemoveEventStockForecasting();

// By the type's historical group when it has one loaded, else attendance x
// per-person amount.
double CalculatedEstimatedStockUsage(TEvent& event, TEventType& type, qint32 stockID, double attendance);
double CalculatedLocationStockParLevelTransferQuantity(TEvent& event, TEventType& type, qint32 locationID, qint32 stockID);

} // namespace objects::suites
