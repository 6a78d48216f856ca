/*
 * Stores events with their stands, runs and forecast lines, and finds them by state, place or
 * time. The column table in TEvent::Kind describes the row, TEventDB turns the owning manager's
 * Filter into SQL, and TmgrEvent::Matches applies that filter to events already in memory.
 * LoadSubjects reads the stands and runs and rebuilds the stock records in between, unless
 * SkipReconcile is set, as the look-ups and filters do. A save compares the state and the
 * cash-room flag with the values last loaded or stored and calls the e-mail hook for what has just
 * closed.
 */
#include "objects/events/event.h"
#include "objects/events/eventvalues.h"

#include <cmath>
#include <QDateTime>

#include "framework/bo/boservices.h"
#include "framework/db/director.h"
#include "framework/db/schema.h"
#include "objects/events/eventhistory.h"
#include "objects/events/eventlocation.h"
#include "objects/stock/stock.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/till.h"
#include "objects/venue/venuequery.h"
#include "platform/datetime.h"
#include "objects/venue/venuekind.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

// While this is null the description functions answer empty text, and new managers are built with
// loading from a reference list switched off.
TmgrEvent* EventRef = nullptr;

// The hook is a function-local static, built on the first call, so code that installs a handler
// during static initialisation finds it already constructed.
platform::Hook<TEventEmailTriggerFn>& EventEmailTrigger() {
    static platform::Hook<TEventEmailTriggerFn> hook("objects.eventEmailTrigger");
    return hook;
}

platform::Hook<TEventStockReconcileFn>& EventStockReconcile() {
    static platform::Hook<TEventStockReconcileFn> hook("objects.eventStockReconcile");
    return hook;
}

platform::Hook<TEventAdvanceOrdersCompleteFn>& EventAdvanceOrdersComplete() {
    static platform::Hook<TEventAdvanceOrdersCompleteFn> hook("objects.eventAdvanceOrdersComplete");
    return hook;
}

// These numbers are stored in ProgressStateID and stand as literals in the filter SQL (0 pending,
// 1 open, 2 closed), so the enumerators must keep their values.
qint32 EventStateAsInteger(TEventState state) { return qint32(state); }

QString EventStateAsString(TEventState state) {
    switch (state) {
    case esPending: return QStringLiteral("Pending");
    case esProgress: return QStringLiteral("Open");
    case esComplete: return QStringLiteral("Closed");
    }
    return {};
}

// Any number other than 1 or 2 becomes pending, so 7 or -1 still gives a usable state.
TEventState IntegerAsEventState(qint64 value) {
    return value == 1 ? esProgress : value == 2 ? esComplete : esPending;
}

namespace {
QString formatDate(double t, const char* form) {
    // The C locale keeps day and month names in English whatever the machine's language is.
    return QLocale::c().toString(platform::fromDateTimeValue(t), QLatin1String(form));
}
// The long date form of the date texts.
QString longDate(double t) { return formatDate(t, "ddd dd MMM yyyy"); }
QString hoursMinutes(double t) { return formatDate(t, "hh:mm"); }

// An Open event whose run started is filtered by its run's start.
double filterStart(TEvent& e) {
    if (e.IsStateProgress()) {
        e.ActivateSubjects_SkipReconcile();
        // The first run in the list supplies the start; an Open event with no run falls back to
        // its planned TimeStart.
        if (e.History && e.History->GetCount() > 0)
            return e.History->GetItem(0)->StartTime;
    }
    return e.TimeStart;
}

// An unfiltered flag accepts both values; otherwise the value must agree with the choice. With
// bfFilterYes and false the test is true == false, so the event fails; with a "no" filter it is
// false == false, so it passes.
bool triState(TBooleanFilter f, bool value) { return f == bfUnfiltered || (f == bfFilterYes) == value; }

// The first event ID the query answers, 0 when none.
qint32 firstEventID(TBASEObjectDB& db, const QString& sql, const TSqlValues& values) {
    // min(ID) over no rows still answers one row holding NULL. A null variant converts to 0, so
    // that case and an empty result end the same way.
    const QVariant v = venue::QueryScalar(db, sql, values);
    return v.isValid() ? v.toInt() : 0;
}
} // namespace

void ReloadFromDB(TBASEObjectManager& list) {
    if (list.DB)
        list.DB->SetNew();
    list.LoadFromDB();
}

void ReloadFromDB(TBASEObject& object) {
    if (object.DB)
        object.DB->SetNew();
    object.LoadFromDB();
}

// ---- TEvent ---------------------------------------------------------------

// Reading the state and the cash-room flag also makes them the ones
// loaded; a display flag stored as NULL reads as shown.
const TKindDecl<TEvent>& TEvent::Kind() {
    using E = TEvent;
    using K = TColumnKind;
    // Built once on first use and shared by all events, so the readers keep no state and work on
    // the event they are handed. GetSelectSQL takes its column names from this table, so a column
    // added here also joins the manager's select.
    static const TKindDecl<E> k = [] {
        auto cashroom = Column<&E::CashroomClosed>("CashroomClosed");
        cashroom.read = [](E& e, const TFieldValue& f) { e.LoadedCashroomClosed = e.CashroomClosed = f.AsBoolean(); };
        auto display = Column<&E::WantDisplay>("WantDisplay");
        display.read = [](E& e, const TFieldValue& f) { e.WantDisplay = f.IsNull() || f.AsBoolean(); };
        return TKindDecl<E>{
            kEventTable,
            {Column<&E::LogicalID>("LogicalID"), Column<&E::Description>("Description"),
             Column<&E::EventTypeID>("EventTypeID"), Column<&E::TimeStart>("TimeStart", 0, crPlain, K::DateTime),
             Column<&E::TimeEnd>("TimeEnd", 0, crPlain, K::DateTime),
             Column<&E::DeliveryLeadTimeDays>("DeliveryLeadTimeDays"),
             Custom<E>(
                 "ProgressStateID", K::Integer, 0, [](const E& e) { return SqlInt(e.GetProgressStateAsInteger()); },
                 [](E& e, const TFieldValue& f) {
                     // The baseline is copied from the converted member and not from the raw
                     // number, so the next Save compares one state with another.
                     e.SetProgressStateAsInteger(f.AsInteger());
                     e.LoadedProgressState = e.ProgressState;
                 },
                 [](E& to, const E& from) { to.ProgressState = from.ProgressState; },
                 [](E& e) { e.ProgressState = esPending; }),
             Column<&E::PostedTime>("PostedTime", 0, crPlain, K::DateTime), Column<&E::PostedBy>("PostedBy"), cashroom,
             Column<&E::PrintChargeableOnly>("PrintChargeableOnly"), Column<&E::Budget>("Budget"), display},
            {{},
             {{QStringLiteral("SuiteADOClosed"), K::Flag},
              {QStringLiteral("SuiteADOPrinted"), K::Flag},
              {QStringLiteral("Code"), K::Text, 20}},
             {},
             {{QStringLiteral("ProgressStateID")}, {QStringLiteral("LogicalID")}}},
            {.deletedByCode = true}};
    }();
    return k;
}

TEvent::TEvent() : TKindObject(EventRef) {}

// Defined here, where the list classes are complete, because a unique_ptr needs the full type to
// delete what it owns.
TEvent::~TEvent() = default;

namespace {
// Each list the event has, in turn: its stands, its runs, its forecast lines.
template <class F>
void eachSubjectList(TEvent& e, F f) {
    // A list that does not exist is passed over, so the callers need not activate the subjects
    // first.
    if (e.Locations)
        f(*e.Locations);
    if (e.History)
        f(*e.History);
    if (e.Stocks)
        f(*e.Stocks);
}
} // namespace

// WantDisplay goes back to true, the same value a NULL column reads as. The lists are emptied but
// not destroyed, so pointers to the lists themselves stay valid and SubjectState is left as it
// was.
void TEvent::ClearRest() {
    WantDisplay = true;
    Code.clear();
    eachSubjectList(*this, [](auto& l) { l.Clear(); });
}

// Any key other than "ID" compares logical IDs. A null pointer or an object of another class fails
// the cast and so never matches there.
bool TEvent::ObjectMatch(const TBASEObject* other, const QString& key) const {
    if (key == QLatin1String("ID"))
        return TBASEObject::ObjectMatch(other, key);
    auto* e = dynamic_cast<const TEvent*>(other);
    return e && e->LogicalID == LogicalID;
}

// Lists that already exist are kept, so this can be called again. The director code is handed on
// each time, so the lists follow a change made on the event's DB side. Stocks is not created here.
void TEvent::CreateSubjects() {
    if (!Locations)
        Locations = std::make_unique<TmgrEventLocation>(this);
    if (!History)
        History = std::make_unique<TmgrEventHistory>(this);
    Locations->DB->DirectorCode = DB->DirectorCode;
    History->DB->DirectorCode = DB->DirectorCode;
    SubjectState = sbCreated;
}

void TEvent::LoadSubjects() {
    if (!Locations)
        CreateSubjects();
    // An event with ID 0 has no stored rows to read, yet it still ends up activated with whatever
    // its lists hold.
    if (ID != 0) {
        ReloadFromDB(*Locations);
        // The rebuild comes after the stands are read, so the hook sees the current ones. The runs
        // are read only after it, so a hook that looks at History here sees what an earlier load
        // left.
        if (!SkipReconcile)
            ReconcileStockRecords();
        ReloadFromDB(*History);
    }
    SubjectState = sbActivated;
}

void TEvent::ReconcileStockRecords() { ReconcileStockRecordsByDepartment(0); }

// Does nothing while no hook is installed. ReconcileStockRecords comes through here with
// department 0.
void TEvent::ReconcileStockRecordsByDepartment(qint32 departmentID) {
    if (auto& hook = EventStockReconcile())
        hook(*this, departmentID);
}

// Every pointer taken from these lists, such as the run GetHistoryItemStarted returns, is dangling
// after this. The next LoadSubjects finds Locations null and builds the stands and runs afresh.
void TEvent::DestroySubjects() {
    Locations.reset();
    History.reset();
    Stocks.reset();
    SubjectState = sbUncreated;
}

// The event must have its ID before this runs, because each stand is given that ID just before it
// is stored; with ID 0 the stands would be written as belonging to no event. Runs receive only the
// owner pointer, and Stocks is not saved here.
void TEvent::SaveSubjects() {
    if (Locations) {
        for (int i = 0; i < Locations->GetCount(); ++i) {
            Locations->GetItem(i)->Event = this;
            Locations->GetItem(i)->EventID = ID;
        }
        Locations->Save();
    }
    if (History) {
        for (int i = 0; i < History->GetCount(); ++i)
            History->GetItem(i)->Event = this;
        History->Save();
    }
}

void TEvent::SetSubjectsNew() {
    eachSubjectList(*this, [](auto& l) { l.SetAllNew(); });
    // Falling back from activated makes the next activation go through LoadSubjects again, which
    // reads rows only when ID is not 0.
    SubjectState = sbCreated;
}

void TEvent::SetSubjectsRemoved() {
    eachSubjectList(*this, [](auto& l) { l.SetAllRemoved(); });
}

// A row that was loaded and then edited counts as well, as long as the event has an ID.
bool TEvent::IsLoadedFromDB() const { return ID != 0 && (DB->IsLoaded() || DB->IsChanged()); }

// Makes sure the stands and runs are present without rebuilding stock records. Once activated it
// returns without a query, unless reload asks for fresh rows. The earlier value of SkipReconcile
// is put back on the normal and the exception path, so a caller that had already set it keeps it
// set.
void TEvent::ActivateSubjects_SkipReconcile(bool reload) {
    const bool was = SkipReconcile;
    SkipReconcile = true;
    try {
        if (reload || SubjectState != sbActivated)
            LoadSubjects();
    } catch (...) {
        SkipReconcile = was;
        throw;
    }
    SkipReconcile = was;
}

void TEvent::Save() {
    // Measured before the save: storing the row may read it back.
    const bool closing = IsStateComplete() && LoadedProgressState != esComplete;
    const bool cashroom = CashroomClosed && !LoadedCashroomClosed;
    TBASEObject::Save();
    // A failed store fires nothing and does not move the baselines forward, so closing is still
    // seen as a change when the save is tried again.
    if (DB->IsSaveErr())
        return;
    fireTriggers(closing, cashroom);
}

// The baselines move forward even with no hook installed, so a hook added later is not told of
// closings that were stored before it. A second Save of an unchanged closed event fires nothing.
void TEvent::fireTriggers(bool closing, bool cashroom) {
    auto& hook = EventEmailTrigger();
    if (hook) {
        if (closing)
            hook(etEventClose, LogicalID, EventTypeID);
        if (cashroom)
            hook(etCashroomClose, LogicalID, EventTypeID);
        // Needs both to be closed and at least one of them closed by this save. If the event was
        // closed by an earlier save and the cash room closes now, cashroom is true and closing
        // false, so the hook is called for the cash room and for the pair. When both close in one
        // save it is called three times.
        if (CashroomClosed && IsStateComplete() && (closing || cashroom))
            hook(etEventCashroomClose, LogicalID, EventTypeID);
    }
    // What was stored is what the next save is measured against.
    LoadedProgressState = ProgressState;
    LoadedCashroomClosed = CashroomClosed;
}

bool TEvent::LogicalIDExistsInIDList(const QString& text) const {
    for (const QString& item : text.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 n = item.trimmed().toLongLong(&ok);
        // A failed conversion leaves 0 in n, which would match an event whose logical ID is 0, so
        // such items become -1 and are skipped. In "3, x,12" the x is passed over and logical ID
        // 12 matches on the third item.
        const qint64 v = ok ? n : -1;
        if (v >= 0 && v == LogicalID)
            return true;
    }
    return false;
}

// Both comparisons are strict, so periods that only touch do not overlap: an event from 10.0 to
// 11.0 is not in the period 11.0 to 12.0, since 11.0 < 11.0 is false.
bool TEvent::CalculatedOccurringDuringPeriod(double from, double to) const { return TimeStart < to && from < TimeEnd; }

// Times are day numbers with the time of day as the fraction. A start of 45000.75 with 2 lead days
// gives 45000 + 0.99999999 - 2 = 44998.99999999, the last moment of the day two days before the
// start.
double TEvent::CalculatedLatestDeliveryDateTime() const {
    return std::floor(TimeStart) + 0.99999999 - DeliveryLeadTimeDays;
}

QString TEvent::DatesAsString() const {
    if (TimeStart == TimeEnd)
        return longDate(TimeStart) + QStringLiteral(" , ") + hoursMinutes(TimeStart);
    // Equal whole parts mean the same calendar day, so the date is written once: 45000.5 to
    // 45000.75 shows one date followed by "12:00 to 18:00".
    if (std::floor(TimeStart) == std::floor(TimeEnd))
        return longDate(TimeStart) + QStringLiteral(" , ") + hoursMinutes(TimeStart) + QStringLiteral(" to ") +
               hoursMinutes(TimeEnd);
    return longDate(TimeStart) + QLatin1Char(' ') + hoursMinutes(TimeStart) + QStringLiteral(" to ") + longDate(TimeEnd) +
           QLatin1Char(' ') + hoursMinutes(TimeEnd);
}

// A start of 1 or less counts as not set and gives empty text. StartTimeAsString makes no such
// test and formats whatever it holds.
QString TEvent::StartDateAsString() const { return TimeStart > 1 ? longDate(TimeStart) : QString(); }
QString TEvent::StartTimeAsString() const { return hoursMinutes(TimeStart); }
QString TEvent::PostedDateAsString() const { return PostedTime > 0 ? formatDate(PostedTime, "dd MMM yy") : QString(); }
QString TEvent::PostedTimeAsString() const { return PostedTime > 0 ? hoursMinutes(PostedTime) : QString(); }

// The runs are read again even when the subjects were already activated, so a run started
// elsewhere is noticed. The result belongs to History; do not keep it beyond the next reload.
TEventHistory* TEvent::GetHistoryItemStarted() {
    ActivateSubjects_SkipReconcile();
    ReloadFromDB(*History);
    return History->ObjectByStart();
}

// Unlike GetHistoryItemStarted, this relies on the runs already in memory when the subjects are
// activated.
bool TEvent::HasBeenClosedBefore() {
    ActivateSubjects_SkipReconcile();
    return History->ObjectByStop() != nullptr;
}

namespace {
// Reads the flag straight from the row, because the event keeps no member for it. A column name
// cannot be a bound value, so it is pasted into the statement and must be a fixed name from the
// code, as it is in both callers. An event without an ID, a missing row and a NULL all answer
// false.
bool flagColumn(TEvent& e, const char* column) {
    if (e.ID == 0)
        return false;
    const QVariant v = venue::QueryScalar(
        *e.DB, QStringLiteral("select COALESCE(%1, 'N') from tblEvent where ID = ?").arg(QLatin1String(column)), {SqlInt(e.ID)});
    return v.toString().startsWith(QLatin1Char('Y'));
}
} // namespace

bool TEvent::DB_GetSuiteADOClosed() { return flagColumn(*this, "SuiteADOClosed"); }
bool TEvent::DB_GetSuiteADOPrinted() { return flagColumn(*this, "SuiteADOPrinted"); }

namespace {
// Writes "Y" or "N", the form flagColumn tests for. The outcome of the statement becomes the
// result of the transaction's function, and an event without an ID is refused before a transaction
// starts.
bool setFlagColumn(TEvent& e, const char* column, bool flag) {
    if (e.ID == 0)
        return false;
    return venue::InOneTransaction(*e.DB, [&] {
        TSQLStrings lines;
        lines.Add(QStringLiteral("update tblEvent set %1 = ?").arg(QLatin1String(column)), {SqlText(flag ? "Y" : "N")});
        lines.Add(QStringLiteral("where ID = ?"), {SqlInt(e.ID)});
        auto q = e.DB->ExecuteSQL(lines);
        return q && q->IsSuccessful();
    });
}
} // namespace

bool TEvent::DB_SetSuiteADOClosed(bool flag) { return setFlagColumn(*this, "SuiteADOClosed", flag); }
bool TEvent::DB_SetSuiteADOPrinted(bool flag) { return setFlagColumn(*this, "SuiteADOPrinted", flag); }

// ---- look-ups ---------------------------------------------------------------

namespace {
// The event is emptied before the ID is tested, so a search that finds nothing cannot leave the
// values of the previous event behind.
bool loadFound(TEvent& e, qint32 id) {
    e.SetNew();
    e.Clear();
    e.DB->SetNew();
    if (id < 1)
        return false;
    e.ID = id;
    // Switched off so that the load reads the row itself and not the copy in the reference list.
    // Afterwards the flag is set from EventRef, not put back to its earlier value.
    e.LoadFromReferenceFlag = false;
    // A look-up of the sale road: the subjects a load refreshes are read
    // without rebuilding the forecast lines.
    const bool skip = e.SkipReconcile;
    e.SkipReconcile = true;
    try {
        e.Load();
    } catch (...) {
        e.SkipReconcile = skip;
        throw;
    }
    e.SkipReconcile = skip;
    e.LoadFromReferenceFlag = EventRef != nullptr;
    return e.DB->IsLoaded();
}

// Till 0 and an unknown till both give location 0, which the location look-ups answer with a
// cleared event and false.
qint32 locationOfTill(TBASEObjectDB& db, qint32 tillID) {
    if (tillID == 0)
        return 0;
    const QVariant v = venue::QueryScalar(db, QStringLiteral("select LocationID from tblTill where ID = ?"), {SqlInt(tillID)});
    return v.isValid() ? v.toInt() : 0;
}
} // namespace

// "First" here means the lowest ID, not the earliest start; the other look-ups in this group
// choose in the same way.
bool TEvent::LoadFirstActiveEvent() {
    return loadFound(*this, firstEventID(*DB,
                                         QStringLiteral("select min(ID) from tblEvent where ProgressStateID = ?"),
                                         {SqlInt(esProgress)}));
}

namespace {
// The first event in that progress state with a stand at the location;
// none (the event cleared) for location 0.
bool loadFirstAtLocation(TEvent& e, qint32 locationID, qint32 state) {
    if (locationID == 0) {
        e.Clear();
        return false;
    }
    return loadFound(e, firstEventID(*e.DB,
                                     QStringLiteral("select min(E.ID) from tblEvent E join tblEventLocation EL on "
                                                    "EL.EventID = E.ID where EL.LocationID = ? and E.ProgressStateID = ?"),
                                     {SqlInt(locationID), SqlInt(state)}));
}
} // namespace

bool TEvent::LoadFirstActiveEventAtLocation(qint32 locationID) { return loadFirstAtLocation(*this, locationID, esProgress); }

bool TEvent::LoadFirstPendingEventAtLocation(qint32 locationID) { return loadFirstAtLocation(*this, locationID, esPending); }

bool TEvent::LoadFirstActiveEventAtTill(qint32 tillID) { return LoadFirstActiveEventAtLocation(locationOfTill(*DB, tillID)); }

// Goes by the recorded runs and not by the progress state, so a closed event is found when one of
// its runs covers the time. A run that started at 45000.4 with an end of 0 covers 45000.6, because
// 0 lies before day 1.
bool TEvent::LoadFirstDatedEventAtLocation(qint32 locationID, double time) {
    // NaN or infinity cannot be compared as a date, so it is turned away before it is bound into
    // the query.
    if (locationID == 0 || !std::isfinite(time)) {
        Clear();
        return false;
    }
    // A run with an end before day 1 (or none) is still open.
    return loadFound(*this, firstEventID(*DB,
                                         QStringLiteral("select min(EH.EventID) from tblEventHistory EH join tblEventLocation EL "
                                                        "on EL.EventID = EH.EventID where EL.LocationID = ? and "
                                                        "EH.StartTime <= ? and (EH.EndTime is null or EH.EndTime < ? or "
                                                        "EH.EndTime > ?)"),
                                         {SqlInt(locationID), SqlDate(time), SqlDate(1.0), SqlDate(time)}));
}

bool TEvent::LoadFirstDatedEventAtTill(qint32 tillID, double time) {
    return LoadFirstDatedEventAtLocation(locationOfTill(*DB, tillID), time);
}

// ---- TEventDB ---------------------------------------------------------------

void TEventDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    // Must follow the base call, because it works on the lines that call has just filled.
    RefuseImpossibleValues(lines, TableName());
}

void TEventDB::GetSelectSQL(TSQLStrings& lines) {
    // Only an event owned by a TmgrEvent has a Filter to serve; any other gets the plain select of
    // its kind.
    auto* m = dynamic_cast<TmgrEvent*>(OwnerManager());
    if (!m) {
        TKindDB::GetSelectSQL(lines);
        return;
    }
    Places().NewStatement();
    QStringList cols;
    for (const char* c : TEvent::Kind().Names())
        cols << QStringLiteral("E.") + QLatin1String(c);
    // The join to the runs gives one row per run, so without DISTINCT an event with three runs
    // would appear three times.
    lines.Add(QStringLiteral("select DISTINCT ") + cols.join(QStringLiteral(", ")));
    lines.Add(QStringLiteral("from tblEvent E"));
    // An outer join keeps events that have no run yet; an inner join would drop those pending
    // events before the filter could test their planned start.
    if (m->Filter.UseHistoryStart)
        lines.Add(QStringLiteral("left outer join tblEventHistory EH on ( EH.EventID = E.ID)"));
}

void TEventDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrEvent*>(OwnerManager());
    if (!m)
        return;
    const TfltEvent& f = m->Filter;
    // Bounds are cut to whole days, and an upper bound is the following midnight, excluded. A
    // StartDateTo of 45010.3 becomes "< 45011", so a start at 45010.99 is still inside.
    auto day = [](double d) { return SqlDate(std::floor(d)); };
    auto nextDay = [](double d) { return SqlDate(std::floor(d) + 1); };
    // A pending event is judged by its planned start and any other by the start of a run. The
    // recorded end is used only for closed events, since the run of an open one may have no end
    // yet.
    if (f.UseHistoryStart) {
        if (f.StartDateFrom > 1)
            lines.Add(QStringLiteral("(( E.ProgressStateID = 0 and E.TimeStart >= ? ) OR (E.ProgressStateID <> 0 and EH.StartTime >= ? ))"),
                      {day(f.StartDateFrom), day(f.StartDateFrom)});
        if (f.StartDateTo > 1)
            lines.Add(QStringLiteral("(( E.ProgressStateID = 0 and E.TimeStart < ? ) OR (E.ProgressStateID <> 0 and EH.StartTime < ? ))"),
                      {nextDay(f.StartDateTo), nextDay(f.StartDateTo)});
        if (f.EndDateFrom > 1)
            lines.Add(QStringLiteral("(( E.ProgressStateID <> 2 and E.TimeEnd >= ? ) OR (E.ProgressStateID = 2 and EH.EndTime >= ? ))"),
                      {day(f.EndDateFrom), day(f.EndDateFrom)});
    } else {
        if (f.StartDateFrom > 1)
            lines.Add(QStringLiteral("  ( E.TimeStart >= ? )"), {day(f.StartDateFrom)});
        if (f.StartDateTo > 1)
            lines.Add(QStringLiteral("  ( E.TimeStart < ? )"), {nextDay(f.StartDateTo)});
        if (f.EndDateFrom > 1)
            lines.Add(QStringLiteral("  ( E.TimeEnd >= ? )"), {day(f.EndDateFrom)});
        // Runs from the exact time given, without cutting it to midnight, to one minute short of a
        // full day later, a minute being 1/1440 of a day: 45000.0 covers 00:00 to 23:59.
        if (f.StartDateBetween > 1)
            lines.Add(QStringLiteral("  ( E.TimeStart Between ? AND ? )"),
                      {SqlDate(f.StartDateBetween), SqlDate(f.StartDateBetween + 1 - 1.0 / 1440)});
    }
    if (f.EventTypeSet)
        lines.Add(QStringLiteral("  ( E.EventTypeID = ? )"), {SqlInt(f.EventTypeID)});
    AddPartOfTextCondition(*this, lines, QStringLiteral("E.Description"), f.Description);
    if (f.ExceptEventID != 0)
        lines.Add(QStringLiteral("E.ID <> ?"), {SqlInt(f.ExceptEventID)});
    QStringList terms;
    TSqlValues termValues;
    const TBooleanFilter states[] = {f.StatePending, f.StateProgress, f.StateComplete};
    // The index is also the state number that is bound, so the array must stay in the order
    // pending, open, closed. Each value is pushed together with its term, which keeps the question
    // marks and values in step. "Yes" for pending and open gives "= 0 OR = 1".
    for (int n = 0; n < 3; ++n) {
        if (states[n] == bfUnfiltered)
            continue;
        terms << (states[n] == bfFilterYes ? QStringLiteral("( E.ProgressStateID = ? )") : QStringLiteral("( E.ProgressStateID <> ? )"));
        termValues.push_back(SqlInt(n));
    }
    if (!terms.isEmpty())
        lines.Add(QStringLiteral(" ( ") + terms.join(QStringLiteral(" OR ")) + QStringLiteral(" ) "), termValues);
    // Lists are parsed and bound; anything but digits and commas refuses the load.
    AddIDListCondition(lines, QStringLiteral("E.LogicalID"), f.LogicalIDList);
    if (!f.LocationIDList.isEmpty()) {
        // The condition is built apart from the main lines so that its own refusal can be seen
        // before it is placed inside the subquery.
        TSQLStrings inner;
        AddIDListCondition(inner, QStringLiteral("LocationID"), f.LocationIDList);
        // A list that yields no condition refuses the whole load. Leaving the condition out would
        // widen the result to events at every location.
        if (inner.IsRefused() || inner.IsEmpty()) {
            lines.Refuse(QStringLiteral("location list: ") + f.LocationIDList);
        } else {
            lines.Add(QStringLiteral(" ( E.ID in ( select EventID from tblEventLocation where ") + inner.Lines.join(QLatin1Char(' ')) +
                          QStringLiteral(" ) )"),
                      inner.Values);
        }
    }
    // NULL <> 'Y' is not true in SQL, so without COALESCE a row whose flag was never set would be
    // missing from the "no" side.
    if (f.CashroomClosed != bfUnfiltered)
        lines.Add(f.CashroomClosed == bfFilterYes ? QStringLiteral("COALESCE(E.CashroomClosed, 'N') = 'Y'")
                                                  : QStringLiteral("COALESCE(E.CashroomClosed, 'N') <> 'Y'"));
    if (f.SuiteADOClosed != bfUnfiltered)
        lines.Add(f.SuiteADOClosed == bfFilterYes ? QStringLiteral("COALESCE(E.SuiteADOClosed, 'N') = 'Y'")
                                                  : QStringLiteral("COALESCE(E.SuiteADOClosed, 'N') <> 'Y'"));
}

void TfltEvent::Clear() {
    Description.clear();
    // Zero dates fall below the limits tested in the SQL and in Matches, so they put no condition
    // on the load.
    StartDateFrom = StartDateTo = EndDateFrom = StartDateBetween = 0;
    EventTypeID = 0;
    EventTypeSet = false;
    ExceptEventID = 0;
    StatePending = StateProgress = StateComplete = bfUnfiltered;
    StatesEither = false;
    LogicalIDList.clear();
    LocationIDList.clear();
    CashroomClosed = SuiteADOClosed = bfUnfiltered;
    DBQueryLimit = 0;
    UseHistoryStart = false;
}

// ---- TmgrEvent --------------------------------------------------------------

TmgrEvent::TmgrEvent() {
    DB = std::make_unique<TEventDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    // The pointer is copied at construction, so assigning EventRef later does not reach a manager
    // that already exists.
    ReferenceManager = EventRef;
    LoadFromReferenceFlag = EventRef != nullptr;
}

// The counterpart in memory of GetWhereFilterSQL, used for events offered by the reference list.
// The event is not const because some tests load its subjects. The tests on stands and on
// SuiteADOClosed may need queries, so they come after the tests on plain fields.
bool TmgrEvent::Matches(TEvent& e) const {
    const TfltEvent& f = Filter;
    if (f.StartDateFrom >= 1 && !(filterStart(e) > std::floor(f.StartDateFrom)))
        return false;
    if (f.StartDateTo >= 1 && !(filterStart(e) < std::floor(f.StartDateTo) + 1))
        return false;
    if (f.EndDateFrom >= 1 && !(e.TimeEnd > std::floor(f.EndDateFrom)))
        return false;
    if (f.EventTypeSet && f.EventTypeID != 0 && e.EventTypeID != f.EventTypeID)
        return false;
    if (!TObjectFilter::MatchSubstring(f.Description, e.Description))
        return false;
    if (f.ExceptEventID != 0 && f.ExceptEventID == e.ID)
        return false;
    if (f.StartDateBetween >= 1 && !(f.StartDateBetween <= e.TimeStart && e.TimeStart < f.StartDateBetween + 1))
        return false;
    const bool pending = triState(f.StatePending, e.IsStatePending());
    const bool progress = triState(f.StateProgress, e.IsStateProgress());
    const bool complete = triState(f.StateComplete, e.IsStateComplete());
    // Without StatesEither all three answers must hold, so "yes" for both pending and open fits no
    // event. With it, one requested state is enough.
    if (!f.StatesEither) {
        if (!(pending && progress && complete))
            return false;
    } else if (f.StatePending || f.StateProgress || f.StateComplete) {
        // triState answers true for a state that is not filtered, so each state counts only when
        // it was asked for; otherwise the unfiltered ones would let every event through.
        if (!((f.StatePending && pending) || (f.StateProgress && progress) || (f.StateComplete && complete)))
            return false;
    }
    if (!f.LogicalIDList.isEmpty() && !e.LogicalIDExistsInIDList(f.LogicalIDList))
        return false;
    if (!f.LocationIDList.isEmpty()) {
        // The stands must be loaded before the next test, because Locations is null until the
        // subjects have been created.
        e.ActivateSubjects_SkipReconcile();
        if (!e.Locations->LocationIDExistsInIDList(f.LocationIDList))
            return false;
    }
    if (!triState(f.CashroomClosed, e.CashroomClosed))
        return false;
    // The flag costs a query for each event, so it is read only when the filter asks about it.
    if (f.SuiteADOClosed != bfUnfiltered && !triState(f.SuiteADOClosed, e.DB_GetSuiteADOClosed()))
        return false;
    return true;
}

void TmgrEvent::LoadFromReferenceObject(const TBASEObject* object) {
    auto* s = dynamic_cast<const TEvent*>(object);
    if (!s)
        return;
    // Matches may load subjects into the event it tests. The source is const and belongs to
    // another list, so the test runs on a copy and the source stays untouched. Objects of another
    // class are ignored.
    TEvent probe;
    probe.Assign(s);
    if (!Matches(probe))
        return;
    Add()->Assign(s);
}

TEvent* TmgrEvent::ObjectByCode(const QString& code) {
    Load();
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->Code == code)
            return GetItem(i);
    return nullptr;
}

// Loads the list before searching. The first event in list order wins, and the pointer returned
// belongs to the manager.
TEvent* TmgrEvent::ObjectByLogicalID(qint32 logicalID) {
    Load();
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->LogicalID == logicalID)
            return GetItem(i);
    return nullptr;
}

TEvent* TmgrEvent::ObjectByLocationAndTime(qint32 locationID, double time) {
    Load();
    for (int i = 0; i < GetCount(); ++i) {
        TEvent* e = GetItem(i);
        // The forced reload makes the answer follow runs and stands as they are stored now, at the
        // cost of fresh reads for each event tried.
        e->ActivateSubjects_SkipReconcile(true);
        if (e->History->ObjectByTime(time) && e->Locations->ObjectByLocationID(locationID))
            return e;
    }
    return nullptr;
}

// Replaces the list with the events that had a run at the sale's location at the time of the sale,
// and returns how many were added. An invalid ID, an unknown sale, a sale without a date or one
// without a location leaves the list empty and returns 0.
int TmgrEvent::LoadCapturedSaleOverlapping(qint64 capturedSaleID) {
    Clear();
    if (capturedSaleID < 1)
        return 0;
    framework::db::TQtDatabaseDirector* director = venue::QtDirectorOf(*DB);
    if (!director)
        return 0;
    // The sale's location and time: its location by logical ID when that
    // location is there and not deleted (a NULL flag is not deleted), else
    // its till's location.
    auto sale = director->Run(
        QStringLiteral("select CS.SaleDate, CASE WHEN COALESCE(L.ID, 0) = 0 THEN COALESCE(T.LocationID, 0) ELSE L.ID END "
                       "from tblCapturedSaleNew CS "
                       "left outer join tblTill T on ( CS.TillLogicalID = T.LogicalID ) "
                       "left outer join tblLocation L on ( CS.LocationLogicalID = L.LogicalID ) and "
                       "( COALESCE(L.IsDeleted, 'N') <> 'Y' ) "
                       "where CS.ID = ? order by T.ID, L.ID"),
        {SqlInt(capturedSaleID)});
    if (!sale || !sale->IsSuccessful() || sale->GetEOF() || sale->Field(0).IsNull())
        return 0;
    const double saleDate = sale->Field(0).AsDateTime();
    const qint32 locationID = sale->Field(1).AsInteger();
    // Drops the first result before the next query, so the two are not open together.
    sale.reset();
    if (locationID == 0)
        return 0;
    // A run whose end is NULL or before day 1 has no end.
    const QList<QVariant> ids = venue::QueryColumn(
        *DB,
        QStringLiteral("select EL.EventID from tblEventLocation EL join tblEventHistory EH on EL.EventID = EH.EventID "
                       "where EL.LocationID = ? and EH.StartTime <= ? and "
                       "( EH.EndTime >= ? or EH.EndTime is null or EH.EndTime < ? ) order by EH.StartTime, EL.EventID"),
        {SqlInt(locationID), SqlDate(saleDate), SqlDate(saleDate), SqlDate(1.0)});
    int added = 0;
    // There is one entry for each row found, so an event with two runs covering the sale is added
    // and counted twice.
    for (const QVariant& id : ids) {
        TEvent* e = Add();
        e->ID = id.toInt();
        // Each event is read from its own row, without the reference list and without rebuilding
        // stock records. Both flags are then set for ordinary later loads.
        e->LoadFromReferenceFlag = false;
        e->SkipReconcile = true;
        e->Load();
        e->SkipReconcile = false;
        e->LoadFromReferenceFlag = EventRef != nullptr;
        ++added;
    }
    return added;
}

// Searches only the events already in this list, without loading it, and returns the first that
// shares a stand location with the given event while their planned times overlap.
TEvent* TmgrEvent::ObjectByPeriodOverlap(TEvent* event) {
    if (!event)
        return nullptr;
    event->ActivateSubjects_SkipReconcile();
    for (int i = 0; i < GetCount(); ++i) {
        TEvent* other = GetItem(i);
        // Unsaved events all have ID 0, so equal IDs mean the same event only when they are not 0;
        // the pointer comparison covers the unsaved one.
        if (other == event || (other->ID != 0 && other->ID == event->ID))
            continue;
        other->ActivateSubjects_SkipReconcile();
        for (int s = 0; s < event->Locations->GetCount(); ++s) {
            TEventLocation* stand = event->Locations->GetItem(s);
            // A stand marked for removal no longer ties the event to its location, so it cannot
            // cause a clash.
            if (stand->IsRemoved())
                continue;
            if (other->Locations->ObjectByLocationID(stand->LocationID) &&
                other->CalculatedOccurringDuringPeriod(event->TimeStart, event->TimeEnd))
                return other;
        }
    }
    return nullptr;
}

namespace {
void exportInState(const TmgrEvent& from, TmgrEvent* target, TEventState state) {
    if (!target)
        return;
    // The lock is held until the copying ends, so the count and the items stay in step. Copies are
    // added to what the target already holds.
    auto lock = from.LockList();
    for (int i = 0; i < from.GetCount(); ++i)
        if (from.GetItem(i)->ProgressState == state)
            target->Add()->Assign(from.GetItem(i));
}
int startCompare(const TBASEObject* a, const TBASEObject* b) {
    const double x = static_cast<const TEvent*>(a)->TimeStart, y = static_cast<const TEvent*>(b)->TimeStart;
    // Compared and not subtracted, because a difference within one day would be cut to 0 as an
    // int: 45000.25 - 45000.75 is -0.5, which would read as equal.
    return x < y ? -1 : x > y ? 1 : 0;
}
} // namespace

void TmgrEvent::ExportOpenEvents(TmgrEvent* target) const { exportInState(*this, target, esProgress); }
void TmgrEvent::ExportPendingEvents(TmgrEvent* target) const { exportInState(*this, target, esPending); }
void TmgrEvent::ExportClosedEvents(TmgrEvent* target) const { exportInState(*this, target, esComplete); }
void TmgrEvent::SortByStartDateAsc() { Sort(startCompare); }
// Swapping the arguments reverses the order and leaves events with equal starts comparing as
// equal.
void TmgrEvent::SortByStartDateDesc() { Sort([](const TBASEObject* a, const TBASEObject* b) { return startCompare(b, a); }); }

void TmgrEvent::SetStakList(const QString& list, bool byDatabaseID) {
    // Earlier conditions are dropped, so the list alone decides which events are taken.
    Filter.Clear();
    if (byDatabaseID) {
        // Not a filter of this kind: the IDs are taken as logical IDs.
        Filter.LogicalIDList = list;
    } else {
        Filter.LogicalIDList = list;
    }
}

// ---- unit functions -----------------------------------------------------------

QString EventDescriptionByID(qint32 id) {
    if (!EventRef)
        return {};
    EventRef->Load();
    auto* e = EventRef->ByID(id);
    return e ? e->Description : QString();
}

QString EventDescriptionByLogicalID(qint32 logicalID) {
    if (!EventRef)
        return {};
    // No separate Load is needed here, since ObjectByLogicalID loads the list itself.
    auto* e = EventRef->ObjectByLogicalID(logicalID);
    return e ? e->Description : QString();
}

bool EventNameExists(qint32 id, const QString& name) {
    // The probe is never loaded; it only gives access to the event table's DB side.
    TEvent probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(name), id);
}

bool EventLogicalIDExists(qint32 id, qint32 logicalID) {
    TEvent probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

// Empty or non-numeric text converts to 0, so the mode is off unless the option holds a number
// other than 0.
bool IsAutoCreateEventMode() { return SystemOptionValueByID(125).trimmed().toInt() != 0; }

} // namespace objects
