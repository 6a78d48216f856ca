// The sold-quantity functions of the back office inside SQL and through
// their look-ups, the usage estimates and ordering figures of events, and
// the employee-sale payment procedure, on both engines.
#include <cmath>
#include <map>

#include "framework/db/appservices.h"
#include "framework/db/procedures.h"
#include "framework/db/zavaruviager.h"
#include "objects/events/eventinstall.h"
#include "objects/events/eventlocation.h"
#include "objects/events/eventlocationstock.h"
#include "tests/objects/suites/suitefixture.h"

using namespace framework::db;
using namespace objects;

namespace suitetest {
namespace {

// Fixture for the sold-quantity tests. Its helpers come in two kinds: some write rows straight
// into the tables (event, sold, stock), the others read results back (call with rows, scalar). A
// test first lays down its lines, then compares what the database functions and procedures make of
// them with figures worked out by hand. Forecasts builds on it with a fixed set of events.
class SoldQty : public SuiteTest {
protected:
    // The event objects are installed before the base fixture sets itself up and removed after it
    // is torn down, so they are in place for as long as the base fixture is. Keep the two methods
    // mirror images of each other.
    void SetUp() override {
        objects::InstallEventObjects();
        SuiteTest::SetUp();
    }
    void TearDown() override {
        SuiteTest::TearDown();
        objects::RemoveEventObjects();
    }
    // Runs a procedure of the host; its rows by the first column, each row
    // its columns by name.
    std::unique_ptr<TBASEQuery> call(const QString& name, TSqlValues args) {
        // The procedure has to be set on the query before it is connected and run. Success is not
        // checked here: the caller gets the query either way, which lets the payment test look at
        // IsSuccessful for calls that must be refused.
        auto q = global()->CreateQuery();
        q->SetProcedure(PlainCall(name, QStringLiteral("execute ") + name + QLatin1Char(' '), std::move(args)));
        global()->ConnectQuery(*q);
        global()->ExecuteQuery(q.get());
        return q;
    }
    // Copies the values out, so the map outlives the query. Tests pass *call(...) directly, and
    // that temporary query is gone at the end of the statement. The first column must be a whole
    // number, as it becomes the key; if two rows share it, the later one overwrites the earlier.
    std::map<qint64, std::map<QString, QVariant>> rows(TBASEQuery& q, const QStringList& columns) {
        std::map<qint64, std::map<QString, QVariant>> out;
        // A failed query gives an empty map, just as a successful one without rows does.
        if (!q.IsSuccessful())
            return out;
        for (q.First(); !q.GetEOF(); q.Next())
            for (const QString& c : columns)
                out[q.Field(0).AsInt64()][c] = q.FieldByName(c).Value();
        return out;
    }
    // Gives NaN when the query fails or has no row. EXPECT_DOUBLE_EQ never accepts NaN, so a
    // broken statement cannot pass for an expected 0.
    double scalar(const QString& sql) {
        auto q = global()->Run(sql);
        return q && q->IsSuccessful() && !q->IsEmpty() ? q->Field(0).AsFloat() : std::nan("");
    }
    // Noon of a day in 2026, the same hour at which the events of Forecasts start. A day given as
    // the current time can therefore be compared with the start dates by day alone, except where
    // both fall on one day.
    static TSqlValue day(int month, int dayOfMonth) {
        return SqlDate(platform::toDateTimeValue(QDateTime(QDate(2026, month, dayOfMonth), QTime(12, 0))));
    }
    // The ID serves as logical ID and in the description too, because %1 stands three times in the
    // statement and one arg call fills them all. The start is pasted in as text and must be a
    // timestamp both engines can read.
    void event(int id, int type, const char* start) {
        Exec(QStringLiteral("insert into tblEvent (ID, LogicalID, Description, EventTypeID, TimeStart, ProgressStateID) "
                            "values (%1, %1, 'Event %1', %2, '%3', 1)")
                 .arg(id)
                 .arg(type)
                 .arg(QLatin1String(start)));
    }
    // A stand-sheet line selling start - end.
    void sold(int event, int location, int stock, double start, double end) {
        // Transfers, adjustments and the manager's count are left unset, so the sold quantity
        // comes down to start less end: 10 and 4 give 6. No event-location row is written either,
        // and such a stand is reckoned from StartQty, as stand 6 in the first test shows.
        Exec(QStringLiteral("insert into tblEventLocationStock (EventID, LocationID, StockID, StartQty, PhysicalEndQty) "
                            "values (%1, %2, %3, %4, %5)")
                 .arg(event)
                 .arg(location)
                 .arg(stock)
                 .arg(start)
                 .arg(end));
    }
    void stock(int id, const char* code, int category, const char* type = "S", const char* deleted = "N") {
        // The ID doubles as PLU and as quantity on hand, so items 201 and 202 have 201 and 202 in
        // stock and a figure taken from the wrong item shows at once. Reorder level 12, supplier
        // 7, order unit quantity 24 and units 1, 2 and 3 are the same for each item; the ordering
        // test expects them back.
        Exec(QStringLiteral("insert into tblStock (ID, Code, Description, PLU, StockType, CategoryID, IsDeleted, TotalQuantityOnHand, "
                            "ReorderLevel, DS_SupplierID, DS_OrderUnitQty, BaseUnitID, TransferUnitID, StockUnitID) "
                            "values (%1, '%2', 'Item %2', %1, '%3', %4, '%5', %1, 12, 7, 24, 1, 2, 3)")
                 .arg(id)
                 .arg(QLatin1String(code), QLatin1String(type))
                 .arg(category)
                 .arg(QLatin1String(deleted)));
    }
};

// The same line is worked out by the SQL function and by TEventLocationStock, and both must give
// the figure in the table. This guards against a change to the formula on one side only.
TEST_P(SoldQty, TheFunctionsAgreeWithTheStandSheetLineInsideSQLAndThroughTheLookUps) {
    // One line at each stand: begin count 8, manager's count 10, pre-event
    // transfers +5 -1, event transfers +3 -2, meals 1, spoilage 0.5,
    // inventory +2 -1, closing count 6.
    struct Case {
        int location;
        const char* countType; // nullptr: the stand has no event-location row
        bool posted;
        // With count type N the begin count 8 is used: 8 + 5 - 1 + 3 - 2 - 1 - 0.5 + 2 - 1 - 6 =
        // 6.5. Y puts the manager's 10 in its place and gives 8.5. E starts from 10 too but leaves
        // out the pre-event transfers, 10 + 3 - 2 - 1 - 0.5 + 2 - 1 - 6 = 4.5, and does so only
        // once the count is posted; until then it gives the 6.5 of N. Case does not matter, and a
        // missing row counts as N.
        double sold;
    } cases[] = {{1, "N", true, 6.5},  {2, "Y", true, 8.5},  {3, "E", true, 4.5},
                 {4, "E", false, 6.5}, {5, "y", true, 8.5},  {6, nullptr, true, 6.5}};
    double total = 0;
    for (const Case& c : cases) {
        if (c.countType)
            Exec(QStringLiteral("insert into tblEventLocation (EventID, LocationID, ManagerCountBased, Status) values (70, %1, '%2', 'O')")
                     .arg(c.location)
                     .arg(QLatin1String(c.countType)));
        Exec(QStringLiteral("insert into tblEventLocationStock (EventID, LocationID, StockID, StartQty, PhysicalStartQty, "
                            "PhysicalStartQtyPosted, PreTransferInQty, PreTransferOutQty, EventTransferInQty, EventTransferOutQty, "
                            "AdjustMealsQty, AdjustSpoilageQty, AdjustInvInQty, AdjustInvOutQty, PhysicalEndQty) "
                            "values (70, %1, 301, 8, 10, '%2', 5, 1, 3, 2, 1, 0.5, 2, 1, 6)")
                 .arg(c.location)
                 .arg(c.posted ? "Y" : "N"));
        const double inSql =
            scalar(QStringLiteral("select func_EventLocationStock_PhysicalSoldQty( 70, %1, 301 ) as PhysicalSoldQty").arg(c.location));
        EXPECT_DOUBLE_EQ(inSql, c.sold) << c.location;
        // The stand sheet's own figure for the same line.
        TEventLocation stand;
        // The object has no missing row to fall back on, so a stand without one is given the N
        // that the SQL function is expected to assume.
        stand.CalculationType.SetAsChar(QLatin1String(c.countType ? c.countType : "N"));
        TEventLocationStock line;
        // The line takes its count type from the stand it points to. The stand is declared first
        // and so is destroyed after the line.
        line.EventLocation = &stand;
        line.StartQty = 8, line.PhysicalStartQty = 10, line.PhysicalStartQtyPosted = c.posted;
        line.PreTransferInQty = 5, line.PreTransferOutQty = 1, line.EventTransferInQty = 3, line.EventTransferOutQty = 2;
        line.AdjustMealsQty = 1, line.AdjustSpoilageQty = 0.5, line.AdjustInvInQty = 2, line.AdjustInvOutQty = 1;
        line.PhysicalEndQty = 6;
        EXPECT_DOUBLE_EQ(line.GetPhysicalSoldQty(), c.sold) << c.location;
        // Adds up to 41 over the six stands: 6.5 + 8.5 + 4.5 + 6.5 + 8.5 + 6.5. The event-wide
        // function and the look-up with location 0 are checked against it below.
        total += c.sold;
    }
    // A line of nothing but its keys sold nothing; an item without a line too.
    Exec(QStringLiteral("insert into tblEventLocationStock (EventID, LocationID, StockID) values (70, 9, 302)"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select func_EventLocationStock_PhysicalSoldQty( 70, 9, 302 )")), 0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select func_EventStock_PhysicalSoldQty( 70, 303 )")), 0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select func_EventStock_PhysicalSoldQty( 70, 301 )")), total);

    // Over rows, as the history of a multi-location transfer reads it.
    auto q = global()->Run(QStringLiteral("select LocationID, func_EventLocationStock_PhysicalSoldQty( EventID, LocationID, StockID ) "
                                          "as Event1Qty from tblEventLocationStock where StockID in ( 301, 302 ) and EventID = 70 "
                                          "order by LocationID"));
    // An assertion that stops the test, since the loop below dereferences the query.
    ASSERT_TRUE(q && q->IsSuccessful());
    std::vector<double> overRows;
    for (q->First(); !q->GetEOF(); q->Next())
        overRows.push_back(q->FieldByName(QStringLiteral("Event1Qty")).AsFloat());
    // Stands 1 to 6 in order, then stand 9, whose line has only its keys and must come out as 0
    // rather than null or a missing row.
    EXPECT_EQ(overRows, (std::vector<double>{6.5, 8.5, 4.5, 6.5, 8.5, 6.5, 0}));
    q.reset();

    // The look-ups: a stand, or every stand with location 0.
    TdsdZavarUviager* ds = ApplicationDatasource();
    // Starts at a value that no expected result has, so a look-up that reports success without
    // setting it is noticed.
    double qty = -1;
    ASSERT_TRUE(ds->Query_tblEventLocationStock_PhysicalSoldQty(70, 3, 301, qty));
    EXPECT_DOUBLE_EQ(qty, 4.5);
    ASSERT_TRUE(ds->Query_tblEventLocationStock_PhysicalSoldQty(70, 0, 301, qty));
    EXPECT_DOUBLE_EQ(qty, total);
}

// Adds a fixed calendar to SoldQty. With 20 March as the current day, events 50, 51 and 52 are
// past, 59 is still to come before event 60, and 60 is the one asked about. Stock 201 and 202 are
// the items that should appear in results; 203 and 204 are there to be left out.
class Forecasts : public SoldQty {
protected:
    void SetUp() override {
        SoldQty::SetUp();
        // Departments 1 and 2, one category each.
        Exec(QStringLiteral("insert into tblGroup (ID, LogicalID, Description, DepartmentID, IsDeleted) values (1, 1, 'Drinks', 1, 'N'), "
                            "(2, 2, 'Food', 2, 'N')"));
        Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description, GroupID, IsDeleted) values (11, 11, 'Beer', 1, 'N'), "
                            "(12, 12, 'Pies', 2, 'N')"));
        Exec(QStringLiteral("insert into tblUnit (ID, Description) values (1, 'Bottle'), (2, 'Case'), (3, 'Pallet')"));
        Exec(QStringLiteral("insert into tblSupplier (ID, LogicalID, Code, Description) values (7, 7, 'BR', 'Brewery')"));
        // The items belong to a department by way of category and group: 201 to department 1
        // through category 11, 202 to department 2 through category 12. That is what the
        // department argument of the procedures is tested on.
        stock(201, "A", 11);
        stock(202, "B", 12);
        stock(203, "C", 11, "S", "Y"); // deleted
        stock(204, "R", 11, "R");      // a recipe
        // Type 8 has two past events, one in between and the one ordered
        // for; type 9 a past event that sold a lot.
        event(50, 8, "2026-03-01 12:00:00");
        event(51, 8, "2026-03-10 12:00:00");
        event(52, 9, "2026-03-05 12:00:00");
        event(59, 9, "2026-03-25 12:00:00");
        event(60, 8, "2026-03-30 12:00:00");
        event(61, 8, "2026-04-05 12:00:00");
        sold(50, 2, 201, 10, 4); // A 6
        sold(50, 2, 202, 5, 3);  // B 2
        sold(51, 2, 201, 12, 6); // A 6 + 4
        sold(51, 3, 201, 4, 0);
        sold(51, 3, 203, 9, 0);  // deleted: no estimate
        sold(51, 3, 204, 9, 0);  // recipe: no estimate
        sold(52, 2, 201, 100, 0);
        sold(52, 2, 202, 30, 0);
        // The deleted item and the recipe get a row here as well, and they have sales in event 51.
        // If they are missing from a result, it is because of their deleted mark or stock type and
        // not for want of data.
        for (int s : {201, 202, 203, 204})
            Exec(QStringLiteral("insert into tblEventTypeStock (EventTypeID, StockID, PerPersonAmount) values (8, %1, 0.5)").arg(s));
    }
};

TEST_P(Forecasts, AnEventsEstimateIsTheMeanSoldInEarlierEventsOfItsType) {
    const QStringList columns{QStringLiteral("StockID"), QStringLiteral("EstimatedPhysicalSoldQty")};
    const QString name = QStringLiteral("sp_tblEvent_GetStocksPhysicalSoldQtyEstimate_Select");
    // The arguments are the event, the department with 0 for all of them, and the moment taken as
    // now.
    auto all = rows(*call(name, {SqlInt(60), SqlInt(0), day(3, 20)}), columns);
    // The size is asserted before the entries are read, because operator[] on a map adds a missing
    // key and its empty value would read as 0.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_DOUBLE_EQ(all[201][columns[1]].toDouble(), 8); // (6 + 10) / 2
    // The divisor is the number of earlier events of the type, not of those that sold the item:
    // 202 sold 2 in event 50 and has no line in event 51, which makes 1 and not 2.
    EXPECT_DOUBLE_EQ(all[202][columns[1]].toDouble(), 1); // (2 + 0) / 2
    auto drinks = rows(*call(name, {SqlInt(60), SqlInt(1), day(3, 20)}), columns);
    EXPECT_EQ(drinks.size(), 1u);
    EXPECT_EQ(drinks.count(201), 1u);
    // Before either earlier event started there is nothing to judge by.
    EXPECT_TRUE(rows(*call(name, {SqlInt(60), SqlInt(0), day(2, 1)}), columns).empty());
    // Only events that began before now: with 51 still to come, 50 alone.
    auto early = rows(*call(name, {SqlInt(60), SqlInt(0), day(3, 5)}), columns);
    EXPECT_DOUBLE_EQ(early[201][columns[1]].toDouble(), 6);
    EXPECT_TRUE(rows(*call(name, {SqlInt(999), SqlInt(0), day(3, 20)}), columns).empty());
}

TEST_P(Forecasts, OrderingDataGivesStockDuesAndTheUsageBeforeAndDuringTheEvent) {
    Exec(QStringLiteral("insert into tblPurchaseOrder (ID, Ref, OrderState, IsDeleted) values (1, 'P1', 'N', NULL), "
                        "(2, 'P2', 'C', 'N'), (3, 'P3', 'N', 'Y')"));
    // Order 1 has 24 - 4 = 20 outstanding before event 60 starts on 30 March, and 12 due on 2
    // April, where a null delivered quantity counts as 0. The 50s on orders 2 and 3 must not be
    // counted, as one order is in state C and the other is deleted.
    Exec(QStringLiteral("insert into tblPurchaseOrderItem (PurchaseOrderID, StockID, BaseUnitQuantity, BaseUnitQuantityDelivered, DateDue) "
                        "values (1, 201, 24, 4, '2026-03-28 09:00:00'), (1, 201, 12, NULL, '2026-04-02 09:00:00'), "
                        "(2, 201, 50, 0, '2026-03-28 09:00:00'), (3, 201, 50, 0, '2026-03-28 09:00:00')"));
    // This line has no due date. Its 6 are expected among the deliveries before the event, and
    // none after it.
    Exec(QStringLiteral("insert into tblPurchaseOrderItem (PurchaseOrderID, StockID, BaseUnitQuantity, BaseUnitQuantityDelivered) "
                        "values (1, 202, 6, 0)"));
    const QStringList columns{QStringLiteral("StockID"),         QStringLiteral("StockCode"),
                              QStringLiteral("StockDescription"), QStringLiteral("BaseUnitID"),
                              QStringLiteral("BaseUnitDescription"), QStringLiteral("TransferUnitDescription"),
                              QStringLiteral("StockUnitDescription"), QStringLiteral("QOHBefore"),
                              QStringLiteral("DeliveredBefore"),  QStringLiteral("QOHRequired"),
                              QStringLiteral("SupplierID"),       QStringLiteral("SupplierDescription"),
                              QStringLiteral("SupplierParcelQty"), QStringLiteral("EventsBefore"),
                              QStringLiteral("UsedBefore"),       QStringLiteral("UsedDuring"),
                              QStringLiteral("DeliveredAfter")};
    const QString name = QStringLiteral("sp_tblEvent_GetAutoPurchaseOrderData");
    auto data = rows(*call(name, {SqlInt(60), SqlInt(0), day(3, 20), SqlConst(QStringLiteral("0"))}), columns);
    ASSERT_EQ(data.size(), 2u) << "the deleted item and the recipe are not ordered";
    // The reference stays valid while data[202] is looked up further down, since a std::map does
    // not move its entries.
    auto& a = data[201];
    EXPECT_EQ(a[QStringLiteral("StockCode")].toString(), QStringLiteral("A"));
    EXPECT_EQ(a[QStringLiteral("StockDescription")].toString(), QStringLiteral("Item A"));
    EXPECT_EQ(a[QStringLiteral("BaseUnitDescription")].toString(), QStringLiteral("Bottle"));
    EXPECT_EQ(a[QStringLiteral("TransferUnitDescription")].toString(), QStringLiteral("Case"));
    EXPECT_EQ(a[QStringLiteral("StockUnitDescription")].toString(), QStringLiteral("Pallet"));
    EXPECT_EQ(a[QStringLiteral("SupplierDescription")].toString(), QStringLiteral("Brewery"));
    // One column with its expected value for stock 201 in a and for stock 202 in b.
    struct Figure {
        const char* column;
        double a, b;
    } figures[] = {{"QOHBefore", 201, 202},     {"QOHRequired", 12, 12}, {"SupplierID", 7, 7}, {"SupplierParcelQty", 24, 24},
                   // order 1 only (its IsDeleted unset): 24 - 4 due by the start, 12 after it
                   {"DeliveredBefore", 20, 6},  {"DeliveredAfter", 12, 0},
                   // event 59 lies between now and the start; its type (9) sold 100 and 30
                   {"EventsBefore", 1, 1},      {"UsedBefore", 100, 30},
                   {"UsedDuring", 8, 1}};
    for (const Figure& f : figures) {
        EXPECT_DOUBLE_EQ(a[QLatin1String(f.column)].toDouble(), f.a) << f.column;
        EXPECT_DOUBLE_EQ(data[202][QLatin1String(f.column)].toDouble(), f.b) << f.column;
    }
    auto food = rows(*call(name, {SqlInt(60), SqlInt(2), day(3, 20), SqlConst(QStringLiteral("0"))}), columns);
    EXPECT_EQ(food.size(), 1u);
    EXPECT_EQ(food.count(202), 1u);
    EXPECT_TRUE(rows(*call(name, {SqlInt(999), SqlInt(0), day(3, 20), SqlConst(QStringLiteral("0"))}), columns).empty());
}

TEST_P(SoldQty, AnEmployeeSalePaymentIsRecordedAndBadIDsAreRefused) {
    const QString name = QStringLiteral("sp_tblEmployeeSaleTransaction_Add");
    // Only the sale, the media and the amount are passed. The date of the payment must come from
    // the procedure, which the check for null dates below confirms.
    EXPECT_TRUE(call(name, {SqlInt(5), SqlInt(3), SqlFloat(12.5)})->IsSuccessful());
    EXPECT_EQ(Text(QStringLiteral("select EmployeeSaleID || ':' || MediaID || ':' || Amount from tblEmployeeSaleTransaction")),
              QStringLiteral("5:3:12.5"));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEmployeeSaleTransaction where TransactionDate is null")), 0);
    // A zero ID, a negative ID and an amount that is not a number must each make the call fail.
    // The count afterwards is still 1, so a refused call leaves no row behind.
    for (const TSqlValues& bad : {TSqlValues{SqlInt(0), SqlInt(3), SqlFloat(1)}, TSqlValues{SqlInt(5), SqlInt(-1), SqlFloat(1)},
                                  TSqlValues{SqlInt(5), SqlInt(3), SqlFloat(std::nan(""))}})
        EXPECT_FALSE(call(name, bad)->IsSuccessful());
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEmployeeSaleTransaction")), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, SoldQty, DB_ENGINES);
// Forecasts inherits the helpers of SoldQty but is a suite of its own to the test framework, so it
// needs its own instantiation. The tests written for SoldQty are not repeated under it.
INSTANTIATE_TEST_SUITE_P(Engines, Forecasts, DB_ENGINES);

} // namespace
} // namespace suitetest
