#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "objects/events/eventinstall.h"
#include "objects/stock/stockfamily.h"
#include "objects/suites/eventattribute.h"
#include "objects/suites/eventforecast.h"
#include "objects/suites/eventtype.h"
#include "objects/venue/cashroom.h"
#include "objects/venue/location.h"
#include "objects/venue/locationstock.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "tests/objects/suites/suitefixture.h"
#include "tests/support/fixedclock.h"

using namespace framework::bo;
using namespace objects::suites;

namespace suitetest {
namespace {

// ---- the figures, no database -----------------------------------------------------------

TEST(ForecastFigures, ConfidenceFollowsTheNormalTable) {
    // No history: all 0, initial confidence 50, estimated usage 0.
    const THistoricalUsage none = HistoricalUsageOf({}, 100);
    EXPECT_EQ(none.Events, 0);
    EXPECT_EQ(none.Mean, 0);
    TConfidenceFigures c = ConfidenceOf(none, 0.2, 90, 100);
    EXPECT_DOUBLE_EQ(c.InitialConfidence, 50);
    EXPECT_DOUBLE_EQ(c.EstimatedPerPersonUsage, 0);
    EXPECT_DOUBLE_EQ(c.QuantityToReorderForCnf, 0);

    // One event: mean and deviation both its per-person usage.
    const THistoricalUsage one = HistoricalUsageOf({50}, 100);
    EXPECT_DOUBLE_EQ(one.Mean, 0.5);
    EXPECT_DOUBLE_EQ(one.StdDev, 0.5);

    // Samples 1, 2, 3 per person: mean 2, sample deviation 1.
    const THistoricalUsage three = HistoricalUsageOf({100, 200, 300}, 100);
    EXPECT_DOUBLE_EQ(three.Mean, 2);
    EXPECT_DOUBLE_EQ(three.StdDev, 1);
    struct Case {
        double declared, initial;
    } cases[] = {{1.0, 50}, {2.0, 50}, {3.0, 84.13}, {6.0, 99.99}, {20.0, 99.99}};
    for (const Case& k : cases)
        EXPECT_NEAR(ConfidenceOf(three, k.declared, 50, 100).InitialConfidence, k.initial, 1e-9) << k.declared;
    // A desired confidence of 50 or less (a critical factor of 0 too) is the mean.
    EXPECT_DOUBLE_EQ(ConfidenceOf(three, 0, 0, 100).EstimatedPerPersonUsage, 2);
    EXPECT_DOUBLE_EQ(ConfidenceOf(three, 0, 50, 100).EstimatedPerPersonUsage, 2);
    // 84.13 % is one deviation above: 3 per person, 1 more than declared 2 → 100 to reorder.
    c = ConfidenceOf(three, 2, 84.13, 100);
    EXPECT_DOUBLE_EQ(c.EstimatedPerPersonUsage, 3);
    EXPECT_DOUBLE_EQ(c.QuantityToReorderForCnf, 100);

    // Attendance 0, a deviation of 0 and amounts that are no number stay numbers.
    EXPECT_EQ(HistoricalUsageOf({5, 7}, 0).Mean, 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_DOUBLE_EQ(TConfidenceCalculator::Percentage(0, 1, 5), 50);
    const TConfidenceFigures bad = ConfidenceOf(three, nan, nan, nan);
    EXPECT_TRUE(std::isfinite(bad.InitialConfidence));
    EXPECT_TRUE(std::isfinite(bad.QuantityToReorderForCnf));
    EXPECT_EQ(TConfidenceCalculator::GetZValueIndex(0.05), 0); // a tie takes the lower entry
    EXPECT_EQ(TConfidenceCalculator::GetZValueIndex(-3), 0);
}

TEST(ForecastFigures, ReorderAndParLevelQuantities) {
    TReorderInputs in;
    in.QOHBefore = 10;
    in.DeliveredBefore = 5;
    in.UsedBefore = 4;
    in.UsedDuring = 6;
    in.QOHRequired = 8;
    in.QuantityToReorderForCnf = 7;
    in.ReorderParcel = 6;
    TReorderFigures r = ReorderOf(in);
    EXPECT_DOUBLE_EQ(r.QuantityAfterEvent, 5);
    EXPECT_DOUBLE_EQ(r.QuantityToReorderForAdj, 3);
    EXPECT_DOUBLE_EQ(r.QuantityAfterEventIncAdj, 8);
    EXPECT_DOUBLE_EQ(r.QuantityToReorderTotal, 12 + 3);
    EXPECT_DOUBLE_EQ(r.OrderQuantity, 15);
    EXPECT_DOUBLE_EQ(r.QuantityAfterEventIncAdjCnf, 20);
    // A manual quantity stays and the total follows it.
    in.ManualOrderQuantity = true;
    in.OrderQuantity = 40;
    r = ReorderOf(in);
    EXPECT_DOUBLE_EQ(r.OrderQuantity, 40);
    EXPECT_DOUBLE_EQ(r.QuantityToReorderTotal, 40);

    EXPECT_DOUBLE_EQ(ParLevelTransferQuantity(10, 4, 3), 3);
    EXPECT_DOUBLE_EQ(ParLevelTransferQuantity(10, 8, 3), 0);
    EXPECT_DOUBLE_EQ(ParLevelTransferQuantity(0, -5, 0), 0);
}

// ---- on the back office ----------------------------------------------------------------------

class EventTypeTest : public SuiteTest {
protected:
    void SetUp() override {
        objects::InstallEventObjects();
        SuiteTest::SetUp();
        if (HasFatalFailure())
            return;
        addLocation(1, QStringLiteral("Stand One"));
        Exec(QStringLiteral("insert into tblEventType (ID, Code, Description, HistoricalEventGroupID, IsDefault) values "
                            "(1, 'HM', 'Home match', 0, 'N'), (2, 'CN', 'Concert', 5, 'N'), (3, 'BQ', 'Banquet', 6, 'Y')"));
        Exec(QStringLiteral("insert into tblHistoricalEventGroup (ID, Description, GroupType, PercEventDefault, AvgEvent1ID, "
                            "AvgEvent2ID, AvgEvent3ID, AvgEvent4ID, AvgEvent5ID) values (5, 'Five', 'A', 1, 11, 12, 13, 14, 15)"));
        Exec(QStringLiteral("insert into tblHistoricalEventGroup (ID, Description, GroupType, PercEventDefault) values (6, 'Pct', 'P', 1)"));
        for (int id = 11; id <= 15; ++id)
            event(id, 1, 45000 + id);
    }
    void TearDown() override {
        RemoveEventStockForecasting();
        SuiteTest::TearDown();
        objects::RemoveEventObjects();
    }
    void event(int id, int typeID, double start) {
        Exec(QStringLiteral("insert into tblEvent (ID, LogicalID, Description, EventTypeID, ProgressStateID) "
                            "values (%1, %1, 'Event %1', %2, 2)")
                 .arg(id)
                 .arg(typeID));
        // The start as the engine keeps dates, through the event's own save.
        objects::TEvent e;
        e.LoadFromReferenceFlag = false;
        e.SkipReconcile = true;
        e.ID = id;
        e.LoadFromDB();
        ASSERT_TRUE(e.DB->IsLoaded());
        e.TimeStart = start;
        e.SetChanged();
        e.Save();
    }
    std::unique_ptr<TEventType> type(int id) {
        auto t = std::make_unique<TEventType>();
        t->LoadFromReferenceFlag = false;
        t->ID = id;
        t->LoadFromDB();
        return t;
    }
};

TEST_P(EventTypeTest, GroupsFilterAndExportTheirEvents) {
    auto home = type(1);
    THistoricalEventGroup& g = home->CreateHistoricalEventGroup();
    EXPECT_FALSE(g.DB->IsLoaded());
    EXPECT_EQ(g.ID, 0);
    for (bool fromReference : {true, false}) {
        TmgrEventType average;
        average.LoadFromReferenceFlag = fromReference;
        average.Filter.HEGTypeAverage = bfFilterYes;
        average.Load();
        ASSERT_EQ(average.GetCount(), 1) << fromReference;
        EXPECT_EQ(average.GetItem(0)->Code, QStringLiteral("CN"));
        TmgrEventType other;
        other.LoadFromReferenceFlag = fromReference;
        other.Filter.HEGTypeAverage = bfFilterNo;
        other.Filter.IDList = QStringLiteral("1,3,x");
        other.Load();
        // In memory the type without a group passes "not average"; the
        // database clause only knows types with a group.
        EXPECT_EQ(other.GetCount(), fromReference ? 2 : 1) << fromReference;
    }
    // Five valid averaging events export three.
    auto concert = type(2);
    objects::TmgrEvent events;
    EXPECT_FALSE(concert->ExportHistoricalEvents(&events));
    ASSERT_EQ(events.GetCount(), 3);
    EXPECT_EQ(events.GetItem(0)->ID, 11);
    EXPECT_EQ(events.GetItem(2)->ID, 13);
}

TEST_P(EventTypeTest, TheDefaultIsOneTypeAndAnUnknownIDLeavesNone) {
    TmgrEventType types;
    types.LoadFromReferenceFlag = false;
    EXPECT_EQ(types.DefaultEventType()->Code, QStringLiteral("BQ"));
    types.SetDefaultByID(2);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventType where IsDefault = 'Y'")), 1);
    EXPECT_EQ(Text(QStringLiteral("select Code from tblEventType where IsDefault = 'Y'")), QStringLiteral("CN"));
    types.SetDefaultByID(99);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventType where IsDefault = 'Y'")), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventType where IsDefault = 'N'")), 3);
    EXPECT_EQ(types.ObjectByCode(QStringLiteral("hm")), nullptr);
    EXPECT_NE(types.ObjectByCode(QStringLiteral("HM")), nullptr);
    EXPECT_TRUE(EventTypeNameExists(0, QStringLiteral("concert")));
    EXPECT_FALSE(EventTypeNameExists(2, QStringLiteral("Concert")));
    // The batch store serves a set by IDs.
    const int stak = EventTypeStore().CreateStakSet(QStringLiteral("2,3"));
    TEventType popped;
    popped.LoadFromReferenceFlag = false;
    EXPECT_TRUE(EventTypeStore().PopStak(stak, &popped));
    EXPECT_EQ(popped.ID, 2);
    EXPECT_TRUE(EventTypeStore().CloseStack(stak));
}

// A stand's stock row takes its default par level from the default event
// type's row for that stand and item: none for another type's row, another
// stand's, or when no type is the default.
TEST_P(EventTypeTest, AStockRowsDefaultParLevelIsTheDefaultTypesRowForItsStandAndItem) {
    auto pie = item(QStringLiteral("PIE"), 101, 4, QStringLiteral("Pie"));
    auto tea = item(QStringLiteral("TEA"), 102, 4, QStringLiteral("Tea"));
    addLocation(2, QStringLiteral("Stand Two"));
    Exec(QStringLiteral("insert into tblEventTypeLocationStock (ID, EventTypeID, StockID, LocationID, ParLevel, Active) values "
                        "(1, 1, %1, 1, 99, 'Y'), (2, 3, %1, 1, 12, 'Y'), (3, 3, %1, 2, 50, 'Y'), (4, 3, %1, 1, 7, 'Y')")
             .arg(pie->ID));
    const auto par = [](qint32 location, qint32 stock) {
        objects::venue::TLocationStock row;
        row.Location.ID = location;
        row.Stock.ID = stock;
        return row.ParLevelDefault();
    };
    EXPECT_DOUBLE_EQ(par(1, pie->ID), 12) << "the first row of the default type";
    EXPECT_DOUBLE_EQ(par(2, pie->ID), 50);
    EXPECT_DOUBLE_EQ(par(1, tea->ID), 0) << "no row for the item";
    EXPECT_DOUBLE_EQ(par(0, pie->ID), 0) << "no stand";
    ASSERT_NE(EventTypeRef, nullptr);
    EventTypeRef->SetDefaultByID(99);
    EXPECT_DOUBLE_EQ(par(1, pie->ID), 0) << "no default type";
}

TEST_P(EventTypeTest, PerPersonRowsFollowSuppliedStockAndZerosAreNeverKept) {
    auto pie = item(QStringLiteral("PIE"), 101, 4, QStringLiteral("Pie"));
    auto t = type(1);
    t->ActivateSubjects(true, false);
    ASSERT_EQ(t->Stocks->GetCount(), 1);
    EXPECT_EQ(t->Stocks->GetItem(0)->PerPersonAmount, 0);
    t->Stocks->GetItem(0)->PerPersonAmount = 0.25;
    t->Stocks->SetChanged();
    t->SaveSubjects();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventTypeStock where EventTypeID = 1")), 1);
    // A new supplied item gets a row of 0 at the next load; not stored.
    auto cola = item(QStringLiteral("COLA"), 102, 4, QStringLiteral("Cola"));
    auto again = type(1);
    again->ActivateSubjects(true, false);
    ASSERT_EQ(again->Stocks->GetCount(), 2);
    EXPECT_DOUBLE_EQ(again->Stocks->ObjectByStock(pie->ID)->PerPersonAmount, 0.25);
    EXPECT_EQ(again->Stocks->ObjectByStock(cola->ID)->PerPersonAmount, 0);
    again->Stocks->SetChanged();
    again->SaveSubjects();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventTypeStock where EventTypeID = 1")), 1);
    // A value that stores as 0 goes at that save.
    again->Stocks->ObjectByStock(pie->ID)->PerPersonAmount = 0.0000001;
    again->Stocks->ObjectByStock(pie->ID)->SetChanged();
    again->Stocks->SetChanged();
    again->SaveSubjects();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventTypeStock where EventTypeID = 1")), 0);
    // Amounts that are no number are refused before the server: nothing stored, the stored row kept.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        again = type(1);
        again->ActivateSubjects(true, false);
        again->Stocks->ObjectByStock(cola->ID)->PerPersonAmount = 0.5;
        again->Stocks->ObjectByStock(cola->ID)->SetChanged();
        again->Stocks->SetChanged();
        again->SaveSubjects();
        ASSERT_EQ(Number(QStringLiteral("select count(*) from tblEventTypeStock where EventTypeID = 1")), 1);
        again->Stocks->ObjectByStock(cola->ID)->PerPersonAmount = bad;
        again->Stocks->ObjectByStock(cola->ID)->SetChanged();
        again->Stocks->SetChanged();
        again->SaveSubjects();
        EXPECT_TRUE(again->Stocks->ObjectByStock(cola->ID)->DB->IsSaveErr());
        EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select PerPersonAmount from tblEventTypeStock where EventTypeID = 1")).toDouble(), 0.5);
        Exec(QStringLiteral("delete from tblEventTypeStock"));
    }
    // Stands only: no per-person list read.
    auto stands = type(1);
    stands->ActivateSubjects_LocationsOnly();
    EXPECT_EQ(stands->Stocks->GetCount(), 0);
    EXPECT_FALSE(stands->LocationsOnly);
}

TEST_P(EventTypeTest, ParLevelsFromHistoryAndZeroLevelsDeleted) {
    auto pie = item(QStringLiteral("PIE"), 101, 4, QStringLiteral("Pie"));
    Exec(QStringLiteral("insert into tblEventTypeLocationStock (ID, EventTypeID, StockID, LocationID, ParLevel, Active) values "
                        "(1, 1, %1, 1, 12, 'Y'), (2, 2, %1, 1, 30, 'Y')")
             .arg(pie->ID));
    // Type 1 has no group: no averaging events, average 0, par 0, deleted.
    auto home = type(1);
    TmgrEventTypeLocationStock levels;
    levels.EventType = home.get();
    levels.Load();
    ASSERT_EQ(levels.GetCount(), 1);
    levels.LoadAllHistoricalEventQuantities();
    EXPECT_EQ(levels.GetItem(0)->AverageHistoricalEventQuantity, 0);
    levels.GenerateAllParLevelFromAverageHistoricalEventQuantity();
    EXPECT_EQ(levels.GetItem(0)->ParLevel, 0);
    levels.Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventTypeLocationStock where EventTypeID = 1")), 0);
    // Type 2 averages its five events; a loaded event without a line counts 0.
    Exec(QStringLiteral("insert into tblEventLocationStock (ID, EventID, LocationID, StockID, StartQty, PhysicalEndQty) values "
                        "(1, 11, 1, %1, 10, 0), (2, 12, 1, %1, 20, 0)")
             .arg(pie->ID));
    auto concert = type(2);
    TmgrEventTypeLocationStock concertLevels;
    concertLevels.EventType = concert.get();
    concertLevels.Load();
    ASSERT_EQ(concertLevels.GetCount(), 1);
    concertLevels.LoadAllHistoricalEventQuantities();
    TEventTypeLocationStock* row = concertLevels.GetItem(0);
    EXPECT_TRUE(row->HistoricalEventValid[4]);
    EXPECT_FALSE(row->HistoricalEventValid[5]);
    EXPECT_EQ(row->HistoricalEventName[0], QStringLiteral("Event 11"));
    EXPECT_DOUBLE_EQ(row->AverageHistoricalEventQuantity, 6);

    // A family of the pie, a new supplied item and a recipe: the supplied
    // items get their rows at the stand, the recipe's row goes.
    auto cola = item(QStringLiteral("COLA"), 102, 4, QStringLiteral("Cola"));
    auto meal = item(QStringLiteral("MEAL"), 103, 4, QStringLiteral("Meal"));
    Exec(QStringLiteral("insert into tblEventTypeLocationStock (ID, EventTypeID, StockID, LocationID, ParLevel, Active) values "
                        "(3, 2, %1, 1, 8, 'Y')")
             .arg(meal->ID));
    Exec(QStringLiteral("update tblStock set StockType = 1 where ID = %1").arg(meal->ID));
    Exec(QStringLiteral("insert into tblStockFamily (ID, Description) values (1, 'Stand')"));
    Exec(QStringLiteral("insert into tblStockFamilyItem (ID, FamilyID, StockID) values (1, 1, %1), (2, 1, %2), (3, 1, %3)")
             .arg(pie->ID)
             .arg(cola->ID)
             .arg(meal->ID));
    objects::TStockFamily family;
    family.ID = 1;
    TmgrEventTypeLocationStock stand;
    stand.EventType = concert.get();
    stand.LocationID = 1;
    stand.Load();
    ASSERT_EQ(stand.GetCount(), 2);
    stand.ImportStockFamilyStock(nullptr);
    stand.ImportStockFamilyStock(&family);
    ASSERT_EQ(stand.GetCount(), 3);
    EXPECT_FALSE(stand.ObjectByStock(pie->ID)->IsRemoved());
    EXPECT_DOUBLE_EQ(stand.ObjectByStock(pie->ID)->ParLevel, 30);
    EXPECT_TRUE(stand.ObjectByStock(meal->ID)->IsRemoved());
    TEventTypeLocationStock* added = stand.ObjectByStock(cola->ID);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->LocationID, 1);
    EXPECT_EQ(added->EventType, concert.get());
    EXPECT_FALSE(added->Active);
    EXPECT_EQ(stand.ObjectByLocation(1), stand.GetItem(0));
    // Saved: the recipe's row goes, the new row at par 0 is not kept.
    stand.Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventTypeLocationStock where EventTypeID = 2")), 1);
}

// Default stands to and from a location list, and par-level rows handed
// to another type.
TEST_P(EventTypeTest, StandsGoToAndComeFromALocationListAndParRowsTakeTheFiltersType) {
    addLocation(2, QStringLiteral("Stand Two"));
    addLocation(3, QStringLiteral("Stand Three"));
    Exec(QStringLiteral("insert into tblEventTypeLocation (ID, EventTypeID, LocationID) values (1, 1, 1), (2, 1, 2), (3, 2, 3)"));
    auto idsOf = [](const objects::venue::TmgrLocation& list) {
        QList<qint32> ids;
        QStringList names;
        for (int i = 0; i < list.GetCount(); ++i) {
            ids << list.GetItem(i)->ID;
            names << list.GetItem(i)->Description;
        }
        return std::make_pair(ids, names);
    };
    auto home = type(1);
    TmgrEventTypeLocation stands(home.get());
    stands.Load();
    ASSERT_EQ(stands.GetCount(), 2);
    objects::venue::TmgrLocation out;
    out.Add()->ID = 3;   // emptied first
    EXPECT_FALSE(stands.ExportLocations(nullptr));
    EXPECT_TRUE(stands.ExportLocations(&out));
    EXPECT_EQ(idsOf(out).first, (QList<qint32>{1, 2}));
    EXPECT_EQ(idsOf(out).second, (QStringList{QStringLiteral("Stand One"), QStringLiteral("Stand Two")}));

    // Stands 1 and 3: 2 is removed, 3 added with its description.
    objects::venue::TmgrLocation wanted;
    for (int id : {1, 3}) {
        auto* l = wanted.Add();
        l->ID = id;
        l->Description = id == 1 ? QStringLiteral("Stand One") : QStringLiteral("Stand Three");
    }
    EXPECT_FALSE(stands.ImportLocations(nullptr));
    EXPECT_EQ(stands.GetCount(), 2);
    EXPECT_FALSE(stands.ObjectByLocation(2)->IsRemoved());
    EXPECT_FALSE(stands.ImportLocations(&wanted));
    ASSERT_EQ(stands.GetCount(), 3);
    EXPECT_TRUE(stands.ObjectByLocation(2)->IsRemoved());
    ASSERT_NE(stands.ObjectByLocation(3), nullptr);
    EXPECT_EQ(stands.ObjectByLocation(3)->LocationDescription, QStringLiteral("Stand Three"));
    EXPECT_EQ(stands.ObjectByLocation(3)->EventType, home.get());
    EXPECT_TRUE(stands.ExportLocations(&out));
    EXPECT_EQ(idsOf(out).first, (QList<qint32>{1, 3}));
    // Taking 2 back un-removes its row instead of adding another.
    TEventTypeLocation* two = stands.ObjectByLocation(2);
    wanted.Add()->ID = 2;
    EXPECT_FALSE(stands.ImportLocations(&wanted));
    EXPECT_EQ(stands.GetCount(), 3);
    EXPECT_EQ(stands.ObjectByLocation(2), two);
    EXPECT_FALSE(two->IsRemoved());
    // Without 1, saved: the type keeps 2 and 3, the other type's row stays.
    wanted.Clear();
    for (int id : {2, 3})
        wanted.Add()->ID = id;
    stands.ImportLocations(&wanted);
    stands.Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventTypeLocation where EventTypeID = 1")), 2);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventTypeLocation where EventTypeID = 1 and LocationID in (2, 3)")), 2);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventTypeLocation where EventTypeID = 2")), 1);
    TmgrEventTypeLocation again(home.get());
    again.Load();
    EXPECT_TRUE(again.ExportLocations(&out));
    auto [ids, names] = idsOf(out);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<qint32>{2, 3}));
    EXPECT_TRUE(names.contains(QStringLiteral("Stand Three")));

    // Par-level rows of the concert, handed to the home match, save under it.
    auto pie = item(QStringLiteral("PIE"), 101, 4, QStringLiteral("Pie"));
    Exec(QStringLiteral("insert into tblEventTypeLocationStock (ID, EventTypeID, StockID, LocationID, ParLevel, Active) values "
                        "(1, 2, %1, 1, 12, 'Y'), (2, 2, %1, 2, 8, 'Y')")
             .arg(pie->ID));
    auto concert = type(2);
    TmgrEventTypeLocationStock levels;
    levels.EventType = concert.get();
    levels.Load();
    ASSERT_EQ(levels.GetCount(), 2);
    levels.EventType = home.get();
    levels.ReconcileEventTypePointers();
    for (int i = 0; i < levels.GetCount(); ++i)
        EXPECT_EQ(levels.GetItem(i)->EventType, home.get()) << i;
    levels.GetItem(0)->SetChanged();
    levels.GetItem(1)->SetChanged();
    levels.Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventTypeLocationStock where EventTypeID = 1")), 2);
}

TEST_P(EventTypeTest, EventForecastLinesAndTheParLevelTransfer) {
    auto pie = item(QStringLiteral("PIE"), 101, 4, QStringLiteral("Pie"));
    auto cola = item(QStringLiteral("COLA"), 102, 4, QStringLiteral("Cola"));
    Exec(QStringLiteral("insert into tblEventTypeStock (ID, EventTypeID, StockID, PerPersonAmount) values (1, 1, %1, 0.5)").arg(pie->ID));
    Exec(QStringLiteral("insert into tblEventTypeLocationStock (ID, EventTypeID, StockID, LocationID, ParLevel, Active) values "
                        "(1, 1, %1, 1, 10, 'Y')")
             .arg(pie->ID));
    Exec(QStringLiteral("insert into tblLocationStock (ID, LocationID, StockID, Quantity, QuantityOnOrder) values (1, 1, %1, 4, 0)")
             .arg(pie->ID));
    // Cola is held at two stands; its desired confidence is its own.
    Exec(QStringLiteral("insert into tblLocationStock (ID, LocationID, StockID, Quantity, QuantityOnOrder) values (2, 1, %1, 2, 1), "
                        "(3, 2, %1, 5, 2)")
             .arg(cola->ID));
    Exec(QStringLiteral("update tblStock set CriticalFactor = 95 where ID = %1").arg(cola->ID));
    // Earlier events of the type sold 100, 200 and 300 pies at their tills.
    for (int n = 0; n < 3; ++n)
        Exec(QStringLiteral("insert into tblEventLocationStock (ID, EventID, LocationID, StockID, TillSoldQty) values (%1, %2, 1, %3, %4)")
                 .arg(10 + n)
                 .arg(11 + n)
                 .arg(pie->ID)
                 .arg(100 * (n + 1)));
    event(20, 1, 46000);
    objects::TEvent coming;
    coming.LoadFromReferenceFlag = false;
    coming.ID = 20;
    coming.SkipReconcile = true;
    coming.LoadFromDB();
    auto t = type(1);
    TmgrEventStock lines(&coming);
    ReconcileEventStockRecords(coming, *t, lines);
    ASSERT_EQ(lines.GetCount(), 2);
    TEventStock* line = lines.ObjectByStockID(pie->ID);
    ASSERT_NE(line, nullptr);
    EXPECT_DOUBLE_EQ(line->PerPersonAmount, 0.5);
    EXPECT_DOUBLE_EQ(line->TotalQuantityOnHand, 4);
    EXPECT_EQ(line->StockCode, QStringLiteral("PIE"));
    TEventStock* colaLine = lines.ObjectByStockID(cola->ID);
    ASSERT_NE(colaLine, nullptr);
    EXPECT_EQ(colaLine->StockCode, QStringLiteral("COLA"));
    EXPECT_DOUBLE_EQ(colaLine->TotalQuantityOnHand, 7);
    EXPECT_DOUBLE_EQ(colaLine->TotalQuantityOnOrder, 3);
    EXPECT_DOUBLE_EQ(colaLine->CriticalFactor, 95);
    EXPECT_DOUBLE_EQ(colaLine->PerPersonAmount, 0); // no row of the type: listed at 0
    line->Attendance = 100;
    EXPECT_EQ(line->CalcHist.Usage().Events, 5);
    EXPECT_DOUBLE_EQ(line->CalcHist.Usage().Sum, 6);
    const int before = line->CalcHist.Recalculated();
    line->RecalculateMain();
    line->CalcHist.Confidence();
    line->CalcHist.Usage();
    // Cached once the main recalculation ran: read again within 2000 ms, nothing is worked out anew.
    EXPECT_TRUE(line->CalcHist.Cached());
    EXPECT_EQ(line->CalcHist.Recalculated(), before);
    // The main figures are worked out again on every read.
    line->QOHBefore = 10;
    line->DeliveredBefore = 5;
    line->UsedBefore = 4;
    line->UsedDuring = 6;
    line->QOHRequired = 8;
    EXPECT_DOUBLE_EQ(line->CalcMain.QuantityAfterEvent(), 5);
    EXPECT_DOUBLE_EQ(line->CalcMain.QuantityToReorderForAdj(), 3);
    EXPECT_DOUBLE_EQ(line->CalcMain.QuantityAfterEventIncAdj(), 8);
    line->UsedDuring = 1;
    EXPECT_DOUBLE_EQ(line->CalcMain.QuantityAfterEvent(), 10);
    EXPECT_DOUBLE_EQ(line->CalcMain.QuantityToReorderForAdj(), 0);
    const double total = line->CalcMain.QuantityToReorderTotal();
    EXPECT_DOUBLE_EQ(line->CalcMain.QuantityAfterEventIncAdjCnf(), 10 + total);
    EXPECT_DOUBLE_EQ(line->OrderQuantity, total) << "an order that is not manual takes the total";
    EXPECT_EQ(line->CalcMain.EventAttendance(), 0);
    EXPECT_EQ(line->CalcMain.DeclaredPerPersonUsage(), 0);
    // Cola is no longer on the type's list: removed at the next reconcile.
    Exec(QStringLiteral("update tblStock set StockType = 'R' where ID = %1").arg(cola->ID));
    Exec(QStringLiteral("delete from tblEventTypeStock where StockID = %1").arg(cola->ID));
    auto fresh = type(1);
    ReconcileEventStockRecords(coming, *fresh, lines);
    EXPECT_TRUE(lines.ObjectByStockID(cola->ID)->IsRemoved());
    EXPECT_FALSE(lines.ObjectByStockID(pie->ID)->IsRemoved());
    EXPECT_DOUBLE_EQ(lines.ObjectByStockID(pie->ID)->Attendance, 100); // the event has no forecast value
    // The event's own forecast value becomes the lines' attendance.
    Exec(QStringLiteral("insert into tblEventAttribute (ID, Description, AttributeType) values (1, 'Attendance Forecast', 'N')"));
    Exec(QStringLiteral("insert into tblEventAttributeValue (EventID, AttributeID, Value, Weight) values (20, 1, '2500', 100)"));
    EventAttributeRef->Clear();
    ReconcileEventStockRecords(coming, *type(1), lines);
    EXPECT_DOUBLE_EQ(lines.ObjectByStockID(pie->ID)->Attendance, 2500);

    // Par 10, 4 on hand, 3 on pre-event transfers → 3; 8 on hand → 0.
    Exec(QStringLiteral("insert into tblStockTransfer (ID, DestEventID, DestEventPrecede, DestLocationID) values (1, 20, 'Y', 1)"));
    Exec(QStringLiteral("insert into tblStockTransferItem (ID, StockTransferID, StockID, BaseUnitQty) values (1, 1, %1, 3)").arg(pie->ID));
    EXPECT_DOUBLE_EQ(CalculatedLocationStockParLevelTransferQuantity(coming, *fresh, 1, pie->ID), 3);
    Exec(QStringLiteral("update tblLocationStock set Quantity = 8 where ID = 1"));
    EXPECT_DOUBLE_EQ(CalculatedLocationStockParLevelTransferQuantity(coming, *fresh, 1, pie->ID), 0);
    EXPECT_DOUBLE_EQ(CalculatedEstimatedStockUsage(coming, *fresh, pie->ID, 100), 50);
}

// A line's usage before its event is its item's estimate summed over the
// events other than its own that start from now up to its event's start,
// each at its own attendance (actual, else forecast); the lines of one list
// share one list of those events.
TEST_P(EventTypeTest, ALinesUsageBeforeItsEventSumsTheEventsStartingFromNowUpToIt) {
    auto pie = item(QStringLiteral("PIE"), 101, 4, QStringLiteral("Pie"));
    auto cola = item(QStringLiteral("COLA"), 102, 4, QStringLiteral("Cola"));
    Exec(QStringLiteral("insert into tblEventTypeStock (ID, EventTypeID, StockID, PerPersonAmount) values (1, 1, %1, 0.5)").arg(pie->ID));
    Exec(QStringLiteral("insert into tblEventAttribute (ID, Description, AttributeType) values (1, 'Attendance', 'N'), "
                        "(2, 'Attendance Forecast', 'N')"));
    testsupport::FixedClock now(platform::fromDateTimeValue(45990.5));
    platform::ScopedClock clock(&now);
    // The line's own event; two events between now and it, one before now
    // and one after it (the events of the fixture are long past).
    event(20, 1, 46000);
    event(21, 1, 45993);
    event(22, 1, 45997);
    event(23, 1, 45985);
    event(24, 1, 46004);
    Exec(QStringLiteral("insert into tblEventAttributeValue (EventID, AttributeID, Value, Weight) values "
                        "(21, 1, '200', 100), (21, 2, '900', 0), (22, 2, '300', 100), (23, 1, '999', 100), (24, 1, '999', 100)"));
    EventAttributeRef->Clear();
    objects::EventRef->Clear();

    objects::TEvent coming;
    coming.LoadFromReferenceFlag = false;
    coming.ID = 20;
    coming.SkipReconcile = true;
    coming.LoadFromDB();
    ASSERT_TRUE(coming.DB->IsLoaded());
    TmgrEventStock lines(&coming);
    ReconcileEventStockRecords(coming, *type(1), lines);
    TEventStock* pieLine = lines.ObjectByStockID(pie->ID);
    TEventStock* colaLine = lines.ObjectByStockID(cola->ID);
    ASSERT_NE(pieLine, nullptr);
    ASSERT_NE(colaLine, nullptr);
    pieLine->UsedBefore = 7;
    pieLine->EventsBefore = 9;

    pieLine->CalcMain.RecalculatePrecedingEvents();
    EXPECT_DOUBLE_EQ(pieLine->UsedBefore, 0.5 * 200 + 0.5 * 300);
    EXPECT_EQ(pieLine->EventsBefore, 2);
    ASSERT_NE(lines.PreviousEvents, nullptr);
    std::vector<qint32> ids;
    for (int i = 0; i < lines.PreviousEvents->GetCount(); ++i)
        ids.push_back(lines.PreviousEvents->GetItem(i)->ID);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<qint32>{21, 22}));
    // The figures follow: 10 on hand, 250 used before, none during.
    pieLine->QOHBefore = 260;
    EXPECT_DOUBLE_EQ(pieLine->CalcMain.QuantityAfterEvent(), 10);

    // An item the events' type does not list: the events count, no usage.
    // The list of events is the one made for the first line.
    const objects::TmgrEvent* made = lines.PreviousEvents.get();
    colaLine->UsedBefore = 5;
    colaLine->CalcMain.RecalculatePrecedingEvents();
    EXPECT_DOUBLE_EQ(colaLine->UsedBefore, 0);
    EXPECT_EQ(colaLine->EventsBefore, 2);
    EXPECT_EQ(lines.PreviousEvents.get(), made);

    // A line of no event has nothing before it.
    TEventStock loose;
    loose.StockID = pie->ID;
    loose.UsedBefore = 3;
    loose.EventsBefore = 1;
    loose.CalcMain.RecalculatePrecedingEvents();
    EXPECT_DOUBLE_EQ(loose.UsedBefore, 0);
    EXPECT_EQ(loose.EventsBefore, 0);
}

// The rebuild reads the items once for the lines' figures and the type's own
// reconcile: the type ends with the rows a reconcile reading the items
// itself gives (a row of 0 per supplied item not deleted, stored rows kept),
// whatever the IDs' gaps and order, and each line carries its item's
// figures; a listed item no longer supplied keeps its line without them.
TEST_P(EventTypeTest, ARebuildsTypeRowsMatchTheTypesOwnReconcile) {
    Exec(QStringLiteral("insert into tblStock (ID, PLU, Code, Description, ShortDescription, StockType, CriticalFactor, IsDeleted) "
                        "values (40, 40, 'C40', 'Forty', 'Forty', 'S', 70, NULL), (3, 3, 'C3', 'Three', 'Three', 'S', NULL, 'N'), "
                        "(9, 9, 'C9', 'Nine', 'Nine', 'S', 80, 'Y'), (4, 4, 'C4', 'Four', 'Four', 'S', 60, 'N'), "
                        "(7, 7, 'C7', 'Seven', 'Seven', 'S', 65, 'Y'), (50, 50, 'C50', 'Fifty', 'Fifty', 'R', 90, 'N')"));
    // A stored row of a deleted item and one of an item no longer supplied.
    Exec(QStringLiteral("insert into tblEventTypeStock (ID, EventTypeID, StockID, PerPersonAmount) values "
                        "(1, 1, 9, 0.5), (2, 1, 50, 0.25), (3, 1, 4, 1.5)"));
    Exec(QStringLiteral("insert into tblLocationStock (ID, LocationID, StockID, Quantity, QuantityOnOrder) values "
                        "(1, 1, 40, 2, 1), (2, 2, 40, 3, 4), (3, 1, 9, 6, 0), (4, 1, 50, 8, 8)"));
    event(20, 1, 46000);
    objects::TEvent coming;
    coming.LoadFromReferenceFlag = false;
    coming.ID = 20;
    coming.SkipReconcile = true;
    coming.LoadFromDB();

    auto own = type(1);
    own->ActivateSubjects(true, false);
    auto rebuilt = type(1);
    TmgrEventStock lines(&coming);
    ReconcileEventStockRecords(coming, *rebuilt, lines);
    auto rowsOf = [](TEventType& t) {
        QStringList out;
        auto g = t.Stocks->LockList();
        for (const auto& o : t.Stocks->GetList()) {
            auto* r = static_cast<TEventTypeStock*>(o.get());
            if (!r->IsRemoved())
                out << QStringLiteral("%1 %2 %3").arg(r->StockID).arg(r->StockDescription).arg(r->PerPersonAmount);
        }
        return out;
    };
    const QStringList expected{QStringLiteral("9 Nine 0.5"), QStringLiteral("50 Fifty 0.25"), QStringLiteral("4 Four 1.5"),
                               QStringLiteral("3 Three 0"), QStringLiteral("40 Forty 0")};
    EXPECT_EQ(rowsOf(*own), expected);
    EXPECT_EQ(rowsOf(*rebuilt), expected);
    EXPECT_EQ(rebuilt->KnownSuppliedStock, nullptr);

    struct Line {
        int stock;
        const char* code;
        double onHand, onOrder, critical, perPerson;
    } want[] = {{9, "C9", 6, 0, 80, 0.5}, {50, "", 0, 0, 50, 0.25}, {4, "C4", 0, 0, 60, 1.5},
                {3, "C3", 0, 0, 50, 0},   {40, "C40", 5, 5, 70, 0}};
    auto check = [&](TmgrEventStock& got) {
        ASSERT_EQ(got.GetCount(), int(std::size(want)));
        for (size_t n = 0; n < std::size(want); ++n) {
            const Line& w = want[n];
            SCOPED_TRACE(w.stock);
            TEventStock* l = got.GetItem(int(n)); // in the type's row order
            EXPECT_EQ(l->StockID, w.stock);
            EXPECT_FALSE(l->IsRemoved());
            EXPECT_EQ(l->StockCode, QLatin1String(w.code));
            EXPECT_DOUBLE_EQ(l->TotalQuantityOnHand, w.onHand);
            EXPECT_DOUBLE_EQ(l->TotalQuantityOnOrder, w.onOrder);
            EXPECT_DOUBLE_EQ(l->CriticalFactor, w.critical);
            EXPECT_DOUBLE_EQ(l->PerPersonAmount, w.perPerson);
        }
        EXPECT_EQ(got.ObjectByStockID(7), nullptr); // deleted and never listed
    };
    check(lines);

    // The program's own rebuild (an event's subject load) reads the type's
    // stored rows without making them objects: the same lines.
    InstallEventStockForecasting();
    objects::TEvent loaded;
    loaded.LoadFromReferenceFlag = false;
    loaded.ID = 20;
    loaded.LoadFromDB();
    loaded.ActivateSubjects(true, false);
    ASSERT_NE(EventStocks(loaded), nullptr);
    check(*EventStocks(loaded));
}

// With the forecasting installed as the program installs it, an event's
// plain subject load lists its type's per-person rows with the stock
// figures; a load that skips reconciling lists nothing; an event without a
// type lists every supplied item at 0 per person.
TEST_P(EventTypeTest, AnEventsSubjectLoadBuildsItsForecastLinesFromItsType) {
    auto pie = item(QStringLiteral("PIE"), 101, 4, QStringLiteral("Pie"));
    auto cola = item(QStringLiteral("COLA"), 102, 4, QStringLiteral("Cola"));
    Exec(QStringLiteral("insert into tblEventTypeStock (ID, EventTypeID, StockID, PerPersonAmount) values (1, 1, %1, 0.5)").arg(pie->ID));
    Exec(QStringLiteral("insert into tblLocationStock (ID, LocationID, StockID, Quantity, QuantityOnOrder) values (1, 1, %1, 4, 2)")
             .arg(pie->ID));
    event(20, 1, 46000);
    event(21, 0, 46001);
    InstallEventStockForecasting();
    auto load = [](qint32 id) {
        auto e = std::make_unique<objects::TEvent>();
        e->LoadFromReferenceFlag = false;
        e->ID = id;
        e->LoadFromDB();
        return e;
    };

    auto typed = load(20);
    typed->ActivateSubjects(true, false);
    TmgrEventStock* lines = EventStocks(*typed);
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->GetCount(), 2);
    TEventStock* line = lines->ObjectByStockID(pie->ID);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Event, typed.get());
    EXPECT_DOUBLE_EQ(line->PerPersonAmount, 0.5);
    EXPECT_DOUBLE_EQ(line->TotalQuantityOnHand, 4);
    EXPECT_DOUBLE_EQ(line->TotalQuantityOnOrder, 2);
    EXPECT_DOUBLE_EQ(lines->ObjectByStockID(cola->ID)->PerPersonAmount, 0);

    auto skipped = load(20);
    skipped->ActivateSubjects_SkipReconcile();
    EXPECT_EQ(EventStocks(*skipped), nullptr);

    auto untyped = load(21);
    untyped->ActivateSubjects(true, false);
    ASSERT_NE(EventStocks(*untyped), nullptr);
    EXPECT_EQ(EventStocks(*untyped)->GetCount(), 2);
    EXPECT_DOUBLE_EQ(EventStocks(*untyped)->ObjectByStockID(pie->ID)->PerPersonAmount, 0);
}

// With the suite kinds installed a bank template owns a whole event type,
// read through the event type reference, whether the template is read
// alone, in a list from the database or copied from the template
// reference; a template whose event type is missing keeps its number.
TEST_P(EventTypeTest, ABankTemplateOwnsTheEventTypeKind) {
    auto store = [&](qint32 eventTypeID) {
        objects::venue::TBankTemplate b;
        EXPECT_NE(dynamic_cast<TEventType*>(b.EventType.get()), nullptr);
        b.EventType->ID = eventTypeID;
        b.Location.ID = 1;
        b.CashFloat = 150;
        b.Save();
        EXPECT_FALSE(b.DB->IsSaveErr());
        return b.ID;
    };
    const qint32 withType = store(1), missing = store(999);
    enum Read { alone, fromTable, fromReference };
    for (Read read : {alone, fromTable, fromReference})
        for (auto [id, eventTypeID, code, description] :
             {std::tuple{withType, 1, "HM", "Home match"}, std::tuple{missing, 999, "", ""}}) {
            SCOPED_TRACE(testing::Message() << "read " << int(read) << ", template " << id);
            objects::venue::TBankTemplate single;
            objects::venue::TmgrBankTemplate list;
            objects::venue::TBankTemplate* b = &single;
            if (read == alone) {
                single.ID = id;
                single.LoadFromReferenceFlag = false;
                single.Load();
            } else {
                if (read == fromReference) {
                    ASSERT_NE(objects::venue::BankTemplateRef, nullptr);
                }
                list.LoadFromReferenceFlag = read == fromReference;
                list.Filter.IDList = QString::number(id);
                list.Load();
                ASSERT_EQ(list.GetCount(), 1);
                b = list.GetItem(0);
                b->LoadOwned();
            }
            auto* owned = dynamic_cast<TEventType*>(b->EventType.get());
            ASSERT_NE(owned, nullptr);
            EXPECT_EQ(owned->ID, eventTypeID);
            EXPECT_EQ(owned->Code, QLatin1String(code));
            EXPECT_EQ(owned->Description, QLatin1String(description));
            EXPECT_DOUBLE_EQ(b->CashFloat, 150);
            EXPECT_EQ(b->InformationString(), QStringLiteral("EventType:%1 Till: Locn:Stand One").arg(QLatin1String(description)));
            EXPECT_EQ(b->DisplayString(), QStringLiteral("%1: ").arg(QLatin1String(description)));
        }
}

INSTANTIATE_TEST_SUITE_P(Engines, EventTypeTest, DB_ENGINES);

} // namespace
} // namespace suitetest
