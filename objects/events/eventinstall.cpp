/*
 * Brings the event kinds into the program and takes them out again. Installing registers the
 * display companions, declares the tables, provides bodies for the stored procedures that event
 * start, stop and stock transfers call by name, and then makes the global event reference. The
 * procedure bodies take their arguments by position and work straight on the tables through the
 * context they are given, past any event objects in memory. Two helpers carry the shared stock
 * arithmetic: one for an event's stock lines, one for a location's stock. Removal drops the hook
 * and the reference managers.
 */
#include "objects/events/eventinstall.h"
#include "objects/events/eventgui.h"
#include "objects/events/eventlocationcalc.h"
#include "objects/events/eventtill.h"

#include "framework/db/procedures.h"
#include "framework/db/schema.h"
#include "objects/events/event.h"
#include "objects/events/eventhistory.h"
#include "objects/events/eventkinds.h"
#include "objects/events/eventlocation.h"
#include "objects/events/eventlocationstock.h"
#include "objects/events/eventvolunteergroup.h"
#include "objects/venue/cashroom.h"
#include "objects/venue/tillkinds.h"
#include "objects/venue/venuerow.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

extern TmgrDeposit* DepositRef;

namespace {
// A missing argument reads as 0, which several of the bodies below take as a reason to do nothing.
qint64 intArg(const TSqlValues& a, size_t i) { return i < a.size() ? a[i].value.toLongLong() : 0; }
double floatArg(const TSqlValues& a, size_t i) { return i < a.size() ? a[i].value.toDouble() : 0; }
TRows none() { return {}; }

// Holds the replace choice for the provide calls of one RegisterEventProcedures run, which sets it
// at its start and puts it back to false at its end.
bool replaceBodies = false;
// Without replace, a name that already has a procedure keeps it; a body is registered just for
// names still without one.
void provide(const char* name, TProcBody body) {
    if (replaceBodies || !ProcedureProvided(QLatin1String(name)))
        RegisterProcedure(QLatin1String(name), std::move(body));
}

// Must run before the event reference is made. The tables that have no kind here are declared
// column by column.
void declareEventTable() {
    using K = TColumnKind;
    DeclareKindTable<TEvent>();
    // The captured sale's till, location and time, which the events of a
    // captured sale are found by.
    rows::DeclareRowTable(rows::CapturedSaleNewColumns({"TillLogicalID", "LocationLogicalID", "SaleDate"}));
    DeclareTable({QStringLiteral("tblEventTillOnline"),
                  {{QStringLiteral("EventID"), K::Integer}, {QStringLiteral("TillID"), K::Integer}},
                  {},
                  {{QStringLiteral("EventID")}}});
    // A started event's own tax rules, by tax level, price level and
    // category, which orders priced at a started event read in place of the
    // tax levels; the switches are numbers, 1 for on.
    DeclareTable({QStringLiteral("tblEventTaxPriceLevel"),
                  {{QStringLiteral("EventID"), K::Integer}, {QStringLiteral("TaxLevelID"), K::Integer},
                   {QStringLiteral("PriceLevelID"), K::Integer}, {QStringLiteral("CategoryID"), K::Integer},
                   {QStringLiteral("DiscountTypeID"), K::Integer}, {QStringLiteral("Percentage"), K::Float},
                   {QStringLiteral("IsIncluded"), K::Integer}, {QStringLiteral("IsAlternative"), K::Integer},
                   {QStringLiteral("IsGross"), K::Integer}, {QStringLiteral("IsTaxActive"), K::Integer},
                   {QStringLiteral("IsPriceLevelActive"), K::Integer}, {QStringLiteral("IsCategoryActive"), K::Integer}},
                  {},
                  {{QStringLiteral("EventID"), QStringLiteral("TaxLevelID"), QStringLiteral("PriceLevelID"),
                    QStringLiteral("CategoryID")}}});
}

// Adds the quantities to two columns of one event stock line, making the line when it is missing.
// The arguments are event, location, stock, in and out. A zero key, or two zero quantities, writes
// nothing, so no empty line appears. The column names go into the statement text, since a
// placeholder cannot stand for a name; they must stay fixed names from the callers.
void transferAdj(TProcContext& c, const TSqlValues& a, const char* inColumn, const char* outColumn) {
    const qint64 e = intArg(a, 0), l = intArg(a, 1), s = intArg(a, 2);
    const double in = floatArg(a, 3), out = floatArg(a, 4);
    if (e == 0 || l == 0 || s == 0 || (in == 0 && out == 0))
        return;
    const TSqlValues key{SqlInt(e), SqlInt(l), SqlInt(s)};
    if (c.Scalar(QStringLiteral("select count(ID) from tblEventLocationStock where EventID = ? and LocationID = ? and StockID = ?"), key)
            .toLongLong() == 0)
        c.Exec(QStringLiteral("insert into tblEventLocationStock (EventID, LocationID, StockID) values (?, ?, ?)"), key);
    // A line just inserted was given no quantities, and NULL + 5 would stay NULL; COALESCE makes
    // it 5. A later call with 3 then gives 8, so the same transfer must not be passed in twice.
    c.Exec(QStringLiteral("update tblEventLocationStock set %1 = COALESCE(%1, 0) + ?, %2 = COALESCE(%2, 0) + ? "
                          "where EventID = ? and LocationID = ? and StockID = ?")
               .arg(QLatin1String(inColumn), QLatin1String(outColumn)),
           {SqlFloat(in), SqlFloat(out), key[0], key[1], key[2]});
}

// With add the quantity is a change, without it the new total: for a location holding 12, a
// quantity of 5 gives 17 or 5. A missing row is first inserted with 0, so the update below finds a
// row in both forms.
void setLocationStock(TProcContext& c, qint64 location, qint64 stock, double quantity, bool add) {
    const TSqlValues key{SqlInt(location), SqlInt(stock)};
    if (c.Scalar(QStringLiteral("select count(ID) from tblLocationStock where LocationID = ? and StockID = ?"), key).toLongLong() == 0)
        c.Exec(QStringLiteral("insert into tblLocationStock (LocationID, StockID, Quantity, QuantityOnOrder) values (?, ?, 0, 0)"),
               key);
    c.Exec(add ? QStringLiteral("update tblLocationStock set Quantity = COALESCE(Quantity, 0) + ? where LocationID = ? and StockID = ?")
               : QStringLiteral("update tblLocationStock set Quantity = ? where LocationID = ? and StockID = ?"),
           {SqlFloat(quantity), key[0], key[1]});
}

} // namespace

void RegisterEventProcedures(bool replace) {
    replaceBodies = replace;
    // The event's own tax rules, fixed when it first starts: one row per tax
    // level, price level and category (0 standing for none of either; the
    // price levels of the locations and the categories of the stock items
    // count even when their own rows are gone), as the tax levels price an
    // order then. A started event's orders read
    // them in place of the tax levels (a style of ID 3 included in the
    // price is the alternative form). Rules the event has already, from
    // an earlier start or another program, stay as they are, so the stop
    // and a start again change nothing.
    provide("sp_tblEventLocationTillStock_StoreTax", [](TProcContext& c, const TSqlValues& a) {
        const qint64 event = intArg(a, 0);
        // Event 0 would otherwise get a set of rules of its own, stored under no real event.
        if (event == 0)
            return none();
        // The cross joins give one row for every combination: 2 tax levels, price levels 0, 1, 2
        // and categories 0, 1 make 2 x 3 x 2 = 12 rows. Each union drops duplicates, so a level
        // named by several locations counts once. A row in an exclusion table turns the matching
        // switch to 0. The left join keeps tax levels without a style, as not included in the
        // price. The last condition is all or nothing: a single rule stored for the event stops
        // the whole insert.
        c.Exec(QStringLiteral(
                   "insert into tblEventTaxPriceLevel (EventID, TaxLevelID, PriceLevelID, CategoryID, DiscountTypeID, "
                   "Percentage, IsIncluded, IsAlternative, IsGross, IsTaxActive, IsPriceLevelActive, IsCategoryActive) "
                   "select ?, T.ID, P.ID, C.ID, 0, COALESCE(T.Rate, 0), "
                   "case when upper(S.IncludedInItemPrice) = 'Y' then 1 else 0 end, "
                   "case when T.TaxStyleID = 3 then 1 else 0 end, "
                   "case when upper(T.IsGross) = 'Y' then 1 else 0 end, "
                   "case when upper(T.Active) = 'Y' then 1 else 0 end, "
                   "case when exists (select 1 from tblTaxLevelPriceLevelEx X where X.TaxLevelID = T.ID and "
                   "X.PriceLevelID = P.ID) then 0 else 1 end, "
                   "case when exists (select 1 from tblTaxLevelCategoryEx X where X.TaxLevelID = T.ID and "
                   "X.CategoryID = C.ID) then 0 else 1 end "
                   "from tblTaxLevel T left join tblTaxStyle S on S.ID = T.TaxStyleID "
                   "cross join (select 0 as ID union select ID from tblPriceLevel union select DefaultPriceLevelID "
                   "from tblLocation where DefaultPriceLevelID is not null) P "
                   "cross join (select 0 as ID union select ID from tblCategory union select CategoryID from tblStock "
                   "where CategoryID is not null) C "
                   "where not exists (select 1 from tblEventTaxPriceLevel E where E.EventID = ?)"),
               {SqlInt(event), SqlInt(event)});
        return none();
    });
    provide("sp_tblEventLocationStock_UnitPriceSet", [](TProcContext&, const TSqlValues&) { return none(); });
    provide("sp_tblEventLocationStock_StartQtyPostAutoAll", [](TProcContext& c, const TSqlValues& a) {
        const qint64 event = intArg(a, 0);
        // Copies the present stock of each stand's location into the event's opening counts.
        // StartQty is set, not added to, so running it again before the stock changes gives the
        // same figures. A location holding 24 of an item gives a StartQty of 24, and a NULL
        // quantity counts as 0. Event lines for items the location has no stock row for are left
        // as they are.
        const TRows stands = c.Select(QStringLiteral("select LocationID from tblEventLocation where EventID = ?"), {SqlInt(event)});
        for (const auto& s : stands.rows) {
            const qint64 location = s.value(0).toLongLong();
            const TRows stocks = c.Select(QStringLiteral("select StockID, Quantity from tblLocationStock where LocationID = ?"),
                                          {SqlInt(location)});
            for (const auto& st : stocks.rows) {
                const TSqlValues key{SqlInt(event), SqlInt(location), SqlInt(st.value(0).toLongLong())};
                // The item may not have a line at this stand yet; without the insert, the update
                // below would match nothing and its opening count would be lost.
                if (c.Scalar(QStringLiteral("select count(ID) from tblEventLocationStock where EventID = ? and LocationID = ? "
                                            "and StockID = ?"),
                             key)
                        .toLongLong() == 0)
                    c.Exec(QStringLiteral("insert into tblEventLocationStock (EventID, LocationID, StockID) values (?, ?, ?)"), key);
                c.Exec(QStringLiteral("update tblEventLocationStock set StartQty = ? where EventID = ? and LocationID = ? and StockID = ?"),
                       {SqlFloat(st.value(1).toDouble()), key[0], key[1], key[2]});
            }
        }
        return none();
    });
    provide("sp_tblEventTillOnline_Generate", [](TProcContext& c, const TSqlValues& a) {
        const qint64 event = intArg(a, 0);
        // Old rows go first, so generating twice leaves one set and drops tills that have since
        // moved to other locations.
        c.Exec(QStringLiteral("delete from tblEventTillOnline where EventID = ?"), {SqlInt(event)});
        // Distinct keeps a till to one row even when the event has more than one stand row at its
        // location.
        c.Exec(QStringLiteral("insert into tblEventTillOnline (EventID, TillID) select distinct EL.EventID, T.ID from "
                              "tblEventLocation EL join tblTill T on T.LocationID = EL.LocationID where EL.EventID = ?"),
               {SqlInt(event)});
        return none();
    });
    provide("sp_tblEventTillOnline_Delete", [](TProcContext& c, const TSqlValues& a) {
        c.Exec(QStringLiteral("delete from tblEventTillOnline where EventID = ?"), {SqlInt(intArg(a, 0))});
        return none();
    });
    provide("sp_tblEventLocation_StockQtyAdj", [](TProcContext& c, const TSqlValues& a) {
        const qint64 event = intArg(a, 0), location = intArg(a, 1);
        // Counted closing quantities become the location's stock. Lines not marked as posted are
        // passed over, so an item nobody has posted keeps its present stock.
        const TRows lines = c.Select(QStringLiteral("select StockID, PhysicalEndQty from tblEventLocationStock where EventID = ? and "
                                                    "LocationID = ? and PhysicalEndQtyPosted = 'Y'"),
                                     {SqlInt(event), SqlInt(location)});
        for (const auto& l : lines.rows)
            setLocationStock(c, location, l.value(0).toLongLong(), l.value(1).toDouble(), false);
        return none();
    });
    provide("sp_tblEventLocationStock_PreTransferAdj", [](TProcContext& c, const TSqlValues& a) {
        // Transfers made before the event and those made during it go through the same helper but
        // into separate column pairs, so the two can be told apart afterwards.
        transferAdj(c, a, "PreTransferInQty", "PreTransferOutQty");
        return none();
    });
    provide("sp_tblEventLocationStock_EventTransferAdj", [](TProcContext& c, const TSqlValues& a) {
        transferAdj(c, a, "EventTransferInQty", "EventTransferOutQty");
        return none();
    });
    provide("sp_tblLocationStock_QtyAdj", [](TProcContext& c, const TSqlValues& a) {
        const qint64 location = intArg(a, 0), stock = intArg(a, 1);
        const double q = floatArg(a, 2);
        // The quantity is a signed change: -4 on a stock of 10 leaves 6. A change of 0 returns
        // without making a stock row.
        if (location != 0 && stock != 0 && q != 0)
            setLocationStock(c, location, stock, q, true);
        return none();
    });
    // The event whose run at the location covers the time. A run without
    // an end holds NULL or a date before day 1: compared as a date, so the
    // same statement runs on both engines.
    provide("Query_tblEvent_LocationAndTime", [](TProcContext& c, const TSqlValues& a) {
        // Without a time argument the search runs with date value 0.
        const TSqlValue time = a.size() > 1 ? a[1] : SqlDate(0);
        // The four placeholders are location, time, day 1 and time again, in that order. A run
        // from 100.5 to 100.75 covers 100.5 but not 100.75. The latest start comes first, and
        // among equal starts the lowest event ID, so the order matters to a caller taking the
        // first row. An event comes back more than once when several of its runs or stand rows
        // match.
        return c.Select(QStringLiteral("select E.ID as EventID from tblEvent E join tblEventLocation EL on EL.EventID = E.ID "
                                       "join tblEventHistory EH on EH.EventID = E.ID where EL.LocationID = ? and "
                                       "EH.StartTime <= ? and ( EH.EndTime is null or EH.EndTime < ? or EH.EndTime > ? ) "
                                       "order by EH.StartTime desc, E.ID"),
                        {SqlInt(intArg(a, 0)), time, SqlDate(1.0), time});
    });
    replaceBodies = false;
}

void InstallEventObjects() {
    // Before any reference manager: each companion finds its declaration when made.
    InstallEventCompanions();
    // Table declarations come before the reference managers that rely on them; keep that order
    // when adding a kind.
    declareEventTable();
    InstallEventHistoryKinds();
    InstallEventLocationKind();
    InstallEventVolunteerGroupKind();
    InstallEventLocationStockKinds();
    InstallEventTillKinds();
    InstallEventLocationCalcKinds();
    // The data-access rows read the same tables: their columns join these.
    rows::InstallEventKinds();
    // Passing false keeps any procedure that was provided before this install.
    RegisterEventProcedures(false);
    // Made after the event table is declared and its procedures are registered. EventRef must
    // exist before code reads events through it.
    MakeReference<TmgrEvent>(EventRef);
    // A cash-room drop owns one of these events, read through EventRef.
    venue::CashroomEventKind() = [] {
        auto event = std::make_unique<TEvent>();
        // Loading the event of a drop then does not rebuild its forecast lines. The caller
        // receives a new event each time and owns it.
        event->SkipReconcile = true;
        return std::unique_ptr<TBASEObject>(std::move(event));
    };
}

void RemoveEventObjects() {
    // The hook is emptied first, so no further events are made through it while the references go.
    // Both pointers are set to null after their delete, which keeps a second delete of them
    // harmless. Table declarations and registered procedures are not undone here.
    venue::CashroomEventKind() = nullptr;
    RemoveEventTillKinds();
    delete EventRef;
    EventRef = nullptr;
    delete DepositRef;
    DepositRef = nullptr;
}

void InstallEventsIntoProgram() { InstallEventObjects(); }

} // namespace objects
