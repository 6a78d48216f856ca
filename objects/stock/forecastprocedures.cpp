/*
 * Sums physical sold quantities from stand sheets inside the database and turns them into sales
 * estimates and ordering figures. One SQL expression for a stand-sheet line feeds both declared
 * functions; the look-up procedures call these directly, while estimates runs the event-wide one
 * over past events. The estimate procedure returns that result as rows, and the ordering procedure
 * joins it with stock, supplier and open-order figures. RegisterForecastProcedures declares the
 * functions along with the procedures whose SQL calls them. Nothing is kept between calls: a
 * procedure works from its context and arguments alone.
 */
#include "objects/stock/forecastprocedures.h"

#include <cmath>
#include <map>

#include "framework/db/procedures.h"
#include "framework/db/schema.h"
#include "platform/clock.h"
#include "platform/datetime.h"

using namespace framework::db;

namespace objects {

namespace {

// A missing argument reads as 0, as does a null one. For a department that means no restriction;
// for an event it means an ID to look up like another.
qint64 intArg(const TSqlValues& a, size_t i) { return i < a.size() ? a[i].value.toLongLong() : 0; }

// Reads a time argument in whichever form the caller sent it. A missing or null one becomes the
// present time, so a caller may leave "now" out.
platform::TDateTime dateArg(TProcContext& c, const TSqlValues& a, size_t i) {
    if (i >= a.size() || a[i].form == TArgForm::Null)
        return platform::toDateTimeValue(platform::clock().now());
    // A value in DateTime form is already the day number as a double; other forms go through the
    // dialect, since the text of a date is the engine's matter.
    if (a[i].form == TArgForm::DateTime)
        return a[i].value.toDouble();
    return c.Dialect().ReadDateTime(a[i].value);
}

// One stand-sheet line (ELS) of tblEventLocationStock: what it says was
// physically sold. The stand's count type comes from its event location
// ('Y' manager's count, 'E' manager's count after the pre-event transfers,
// anything else the begin count), compared without regard to letter case.
const QString kCountType = QStringLiteral(
    "upper( COALESCE( ( select max( EL.ManagerCountBased ) from tblEventLocation EL "
    "where EL.EventID = ELS.EventID and EL.LocationID = ELS.LocationID ), 'N' ) )");
// A null flag counts as not posted, so the line falls back to the begin count.
const QString kPosted = QStringLiteral("upper( COALESCE( ELS.PhysicalStartQtyPosted, 'N' ) ) = 'Y'");

// Builds the SQL for one line; null quantities count as 0. Begin count 100, pre-event transfers 20
// in and 5 out, 10 in during the event, meals 2, spoilage 3, closing count 40: 100 + 15 + 10 - 5 -
// 40 = 80. With type 'E' and a posted manager's count of 115, the 15 is already counted, so 115 +
// 0 + 10 - 5 - 40 gives 80 again. Both case expressions test the posted flag: an 'E' stand not yet
// posted must use the begin count and still add the transfers.
QString linePhysicalSold() {
    return QStringLiteral("( case when %1 in ( 'Y', 'E' ) and %2 then COALESCE( ELS.PhysicalStartQty, 0 ) "
                          "else COALESCE( ELS.StartQty, 0 ) end "
                          "+ case when %1 = 'E' and %2 then 0 "
                          "else COALESCE( ELS.PreTransferInQty, 0 ) - COALESCE( ELS.PreTransferOutQty, 0 ) end "
                          "+ COALESCE( ELS.EventTransferInQty, 0 ) - COALESCE( ELS.EventTransferOutQty, 0 ) "
                          "- COALESCE( ELS.AdjustMealsQty, 0 ) - COALESCE( ELS.AdjustSpoilageQty, 0 ) "
                          "+ COALESCE( ELS.AdjustInvInQty, 0 ) - COALESCE( ELS.AdjustInvOutQty, 0 ) "
                          "- COALESCE( ELS.PhysicalEndQty, 0 ) )")
        .arg(kCountType, kPosted);
}

// The tables the function bodies read: the lines themselves, and the event locations for the count
// type.
const QStringList kSoldTables{QStringLiteral("tblEventLocationStock"), QStringLiteral("tblEventLocation")};

// Both functions sum the same line expression and differ only in their where clause. That
// expression refers to the alias ELS, so the from clause must keep it. The outer COALESCE turns
// the null sum of no lines into 0.
void declareFunctions() {
    const QString sum = QStringLiteral("select COALESCE( sum( %1 ), 0 ) from tblEventLocationStock ELS where ").arg(linePhysicalSold());
    // The number is the argument count and must agree with the $ placeholders; callers pass the
    // event first and the stock last.
    DeclareFunction({QStringLiteral("func_EventLocationStock_PhysicalSoldQty"), 3,
                     sum + QStringLiteral("ELS.EventID = $1 and ELS.LocationID = $2 and ELS.StockID = $3"), kSoldTables});
    DeclareFunction({QStringLiteral("func_EventStock_PhysicalSoldQty"), 2,
                     sum + QStringLiteral("ELS.EventID = $1 and ELS.StockID = $2"), kSoldTables});
}

// The supplied items that are not deleted, of a department when it is not 0
// (appended to a where clause over tblStock S).
QString suppliedOf(qint64 department, TSqlValues& values) {
    // A null IsDeleted counts as not deleted.
    QString sql = QStringLiteral(" and S.StockType = 'S' and COALESCE( S.IsDeleted, 'N' ) <> 'Y'");
    if (department > 0) {
        sql += QStringLiteral(" and S.CategoryID in ( select C.ID from tblCategory C join tblGroup G on G.ID = C.GroupID "
                              "where G.DepartmentID = ? )");
        // The value is pushed as its placeholder is added. The caller must therefore have pushed
        // the values of all earlier placeholders already, and must append this text after them.
        values.push_back(SqlInt(department));
    }
    return sql;
}

// The expected physical sold quantity of each item in an event, by stock ID
// (see the header).
std::map<qint64, double> estimates(TProcContext& c, qint64 event, qint64 department, platform::TDateTime now) {
    std::map<qint64, double> out;
    // Null covers both an unknown event and an event without a type; neither has a history to
    // judge by.
    const QVariant type = c.Scalar(QStringLiteral("select EventTypeID from tblEvent where ID = ?"), {SqlInt(event)});
    if (type.isNull())
        return out;
    // The ID breaks ties between events with the same start, so the limit picks the same five each
    // time. The event itself is excluded by ID because it may have started before now too.
    const TRows history = c.Select(QStringLiteral("select ID from tblEvent where EventTypeID = ? and ID <> ? and TimeStart < ? "
                                                  "order by TimeStart desc, ID desc") +
                                       c.Dialect().Limit(5),
                                   {SqlInt(type.toLongLong()), SqlInt(event), SqlDate(now)});
    if (history.rows.isEmpty())
        return out;
    for (const auto& h : history.rows) {
        // The event ID is bound twice: once as the function's argument, once for the subquery that
        // keeps the select to items with a line in that event. suppliedOf may add the department
        // as a third value.
        TSqlValues values{SqlInt(h.value(0).toLongLong()), SqlInt(h.value(0).toLongLong())};
        const QString supplied = suppliedOf(department, values);
        const TRows sold = c.Select(QStringLiteral("select S.ID, func_EventStock_PhysicalSoldQty( ?, S.ID ) from tblStock S "
                                                   "where S.ID in ( select ELS.StockID from tblEventLocationStock ELS "
                                                   "where ELS.EventID = ? )") +
                                        supplied,
                                    values);
        // An item absent from this event adds nothing here, but the event still counts in the
        // divisor below.
        for (const auto& row : sold.rows)
            out[row.value(0).toLongLong()] += row.value(1).toDouble();
    }
    // Divides by the number of events found, not by five and not by the events that had the item.
    // With three events where an item sold 30, had no line, and sold 60, the estimate is 90 / 3 =
    // 30.
    for (auto& [stock, quantity] : out)
        quantity /= double(history.rows.size());
    return out;
}

// The map is ordered by its key, which gives the rows their order by stock ID without a sort.
TRows estimateSelect(TProcContext& c, const TSqlValues& a) {
    TRows rows;
    rows.columns = {QStringLiteral("StockID"), QStringLiteral("EstimatedPhysicalSoldQty")};
    for (const auto& [stock, quantity] : estimates(c, intArg(a, 0), intArg(a, 1), dateArg(c, a, 2)))
        rows.rows.push_back({QVariant::fromValue(stock), quantity});
    return rows;
}

// Gathers the figures in separate passes (items, open orders, events in between, estimates) and
// joins them by stock ID at the end. The item list decides which rows appear; orders or estimates
// for other items are dropped.
TRows autoPurchaseOrderData(TProcContext& c, const TSqlValues& a) {
    const qint64 event = intArg(a, 0), department = intArg(a, 1);
    const platform::TDateTime now = dateArg(c, a, 2);
    const TRows head = c.Select(QStringLiteral("select EventTypeID, TimeStart from tblEvent where ID = ?"), {SqlInt(event)});
    TRows out;
    // The order here must match the order in which the row values are pushed at the end of the
    // method.
    out.columns = {QStringLiteral("StockID"),         QStringLiteral("StockCode"),
                   QStringLiteral("StockDescription"), QStringLiteral("BaseUnitID"),
                   QStringLiteral("BaseUnitDescription"), QStringLiteral("TransferUnitID"),
                   QStringLiteral("TransferUnitDescription"), QStringLiteral("StockUnitID"),
                   QStringLiteral("StockUnitDescription"), QStringLiteral("QOHBefore"),
                   QStringLiteral("DeliveredBefore"), QStringLiteral("QOHRequired"),
                   QStringLiteral("SupplierID"),       QStringLiteral("SupplierDescription"),
                   QStringLiteral("SupplierParcelQty"), QStringLiteral("EventsBefore"),
                   QStringLiteral("UsedBefore"),       QStringLiteral("UsedDuring"),
                   QStringLiteral("DeliveredAfter")};
    // An empty answer still carries its column names.
    if (head.rows.isEmpty())
        return out;
    const qint64 type = head.rows.front().value(0).toLongLong();
    const platform::TDateTime start = c.Dialect().ReadDateTime(head.rows.front().value(1));

    TSqlValues values{SqlInt(type)};
    const QString supplied = suppliedOf(department, values);
    // The left joins keep an item that lacks a unit or a supplier; its descriptions are then null
    // and its supplier ID 0.
    const TRows items = c.Select(
        QStringLiteral("select S.ID, S.Code, S.Description, S.BaseUnitID, BU.Description, S.TransferUnitID, TU.Description, "
                       "S.StockUnitID, SU.Description, COALESCE( S.TotalQuantityOnHand, 0 ), COALESCE( S.ReorderLevel, 0 ), "
                       "COALESCE( S.DS_SupplierID, 0 ), SP.Description, COALESCE( S.DS_OrderUnitQty, 0 ) "
                       "from tblStock S left join tblUnit BU on BU.ID = S.BaseUnitID "
                       "left join tblUnit TU on TU.ID = S.TransferUnitID left join tblUnit SU on SU.ID = S.StockUnitID "
                       "left join tblSupplier SP on SP.ID = S.DS_SupplierID "
                       "where S.ID in ( select ETS.StockID from tblEventTypeStock ETS where ETS.EventTypeID = ? )") +
            supplied + QStringLiteral(" order by S.ID"),
        values);
    if (items.rows.isEmpty())
        return out;

    // What open orders still have to bring, due by the start or after it.
    std::map<qint64, std::pair<double, double>> due;
    // What is left to deliver on an order line, never below 0: 48 ordered and 12 delivered leaves
    // 36, while 48 ordered and 50 delivered leaves 0 and does not reduce what other lines bring.
    const QString open = QStringLiteral("case when i.BaseUnitQuantity > COALESCE( i.BaseUnitQuantityDelivered, 0 ) "
                                        "then i.BaseUnitQuantity - COALESCE( i.BaseUnitQuantityDelivered, 0 ) else 0 end");
    // The open-quantity expression replaces both %1 marks. The values follow the placeholders: the
    // start for each of the two sums, then the event type. A line without a due date falls in the
    // first sum only.
    const TRows orders = c.Select(
        QStringLiteral("select i.StockID, sum( case when i.DateDue is null or i.DateDue <= ? then %1 else 0 end ), "
                       "sum( case when i.DateDue > ? then %1 else 0 end ) "
                       "from tblPurchaseOrderItem i join tblPurchaseOrder o on o.ID = i.PurchaseOrderID "
                       "where COALESCE( o.OrderState, '' ) not in ( 'C', 'A' ) and COALESCE( o.IsDeleted, 'N' ) = 'N' "
                       "and i.StockID in ( select ETS.StockID from tblEventTypeStock ETS where ETS.EventTypeID = ? ) "
                       "group by i.StockID")
            .arg(open),
        {SqlDate(start), SqlDate(start), SqlInt(type)});
    for (const auto& row : orders.rows)
        due[row.value(0).toLongLong()] = {row.value(1).toDouble(), row.value(2).toDouble()};

    // The events in between and what each is expected to use.
    const TRows between = c.Select(QStringLiteral("select ID from tblEvent where ID <> ? and TimeStart >= ? and TimeStart < ? "
                                                  "order by TimeStart, ID"),
                                   {SqlInt(event), SqlDate(now), SqlDate(start)});
    std::map<qint64, double> usedBefore;
    // Each event in between is judged by its own type's history, still as of now. Two such events
    // expected to use 30 and 45 of an item give 75. When the event starts at or before now the
    // range is empty and the sums stay 0.
    for (const auto& e : between.rows)
        for (const auto& [stock, quantity] : estimates(c, e.value(0).toLongLong(), department, now))
            usedBefore[stock] += quantity;
    const std::map<qint64, double> during = estimates(c, event, department, now);

    // An item without history is missing from the map and reads as 0.
    auto figure = [](const std::map<qint64, double>& m, qint64 stock) {
        const auto it = m.find(stock);
        return it == m.end() ? 0.0 : it->second;
    };
    for (const auto& item : items.rows) {
        const qint64 stock = item.value(0).toLongLong();
        const auto d = due.find(stock);
        const double before = d == due.end() ? 0 : d->second.first, after = d == due.end() ? 0 : d->second.second;
        out.rows.push_back({QVariant::fromValue(stock), item.value(1), item.value(2), item.value(3), item.value(4), item.value(5),
                            item.value(6), item.value(7), item.value(8), item.value(9), before, item.value(10), item.value(11),
                            item.value(12), item.value(13), QVariant::fromValue(qint64(between.rows.size())),
                            figure(usedBefore, stock), figure(during, stock), after});
    }
    return out;
}

// The SQL text and the number of bound values must change together: three with a location, two
// without.
TRows physicalSold(TProcContext& c, const TSqlValues& a, bool atLocation) {
    TSqlValues values{SqlInt(intArg(a, 0)), SqlInt(intArg(a, 1))};
    if (atLocation)
        values.push_back(SqlInt(intArg(a, 2)));
    return SingleValue(QStringLiteral("PhysicalSoldQty"),
                       c.Scalar(atLocation ? QStringLiteral("select func_EventLocationStock_PhysicalSoldQty( ?, ?, ? )")
                                           : QStringLiteral("select func_EventStock_PhysicalSoldQty( ?, ? )"),
                                values)
                           .toDouble());
}

} // namespace

void RegisterForecastProcedures() {
    declareFunctions();
    using K = TColumnKind;
    // Declares the four columns that the insert of sp_tblEmployeeSaleTransaction_Add fills.
    DeclareTable({QStringLiteral("tblEmployeeSaleTransaction"),
                  {{QStringLiteral("EmployeeSaleID"), K::Integer, 0}, {QStringLiteral("MediaID"), K::Integer, 0},
                   {QStringLiteral("Amount"), K::Float, 0}, {QStringLiteral("TransactionDate"), K::DateTime, 0}},
                  {},
                  {{QStringLiteral("EmployeeSaleID")}}});
    RegisterProcedure(QStringLiteral("Query_tblEventLocationStock_PhysicalSoldQty"),
                      [](TProcContext& c, const TSqlValues& a) { return physicalSold(c, a, true); });
    RegisterProcedure(QStringLiteral("Query_tblEventStock_PhysicalSoldQty"),
                      [](TProcContext& c, const TSqlValues& a) { return physicalSold(c, a, false); });
    RegisterProcedure(QStringLiteral("sp_tblEvent_GetStocksPhysicalSoldQtyEstimate_Select"), estimateSelect);
    RegisterProcedure(QStringLiteral("sp_tblEvent_GetAutoPurchaseOrderData"), autoPurchaseOrderData);
    RegisterProcedure(QStringLiteral("sp_tblEmployeeSaleTransaction_Add"), [](TProcContext& c, const TSqlValues& a) {
        const qint64 sale = intArg(a, 0), media = intArg(a, 1);
        const double amount = a.size() > 2 ? a[2].value.toDouble() : 0;
        // Checked before the insert. A missing amount reads as 0 and is accepted, as is a negative
        // one.
        if (sale < 1 || media < 1 || !std::isfinite(amount))
            c.Fail(QStringLiteral("sp_tblEmployeeSaleTransaction_Add : no payment recorded for employee sale %1, media %2")
                       .arg(sale)
                       .arg(media));
        // The time comes from the platform clock, not from the caller or the database.
        c.Exec(QStringLiteral("insert into tblEmployeeSaleTransaction ( EmployeeSaleID, MediaID, Amount, TransactionDate ) "
                              "values ( ?, ?, ?, ? )"),
               {SqlInt(sale), SqlInt(media), SqlFloat(amount), SqlDate(platform::toDateTimeValue(platform::clock().now()))});
        return TRows{};
    });
}

} // namespace objects
