// Multi-location transfers: built from the stored transfers of one number,
// edited in memory, written back as one transfer per destination with one
// Ref; recipes go out as their ingredients.
#include "objects/events/eventinstall.h"
#include "objects/stock/stockfamily.h"
#include "objects/suites/multitransfer.h"
#include "objects/venue/systemoption.h"
#include "tests/objects/suites/suitefixture.h"

using namespace objects;
using namespace objects::suites;

namespace suitetest {
namespace {

class MultiTransferTest : public SuiteTest {
protected:
    void SetUp() override {
        objects::InstallEventObjects();
        SuiteTest::SetUp();
        addLocation(1, QStringLiteral("Store"));
        addLocation(2, QStringLiteral("Stand A"));
        addLocation(3, QStringLiteral("Stand B"));
        addLocation(4, QStringLiteral("Stand C"));
        Exec(QStringLiteral("update tblLocation set Warehouse = 'Y'"));
        x = item(QStringLiteral("X"), 11, 0, QStringLiteral("X"));
        y = item(QStringLiteral("Y"), 12, 0, QStringLiteral("Y"));
    }
    void TearDown() override {
        SuiteTest::TearDown();
        objects::RemoveEventObjects();
    }
    // A light copy of the item (held by the fixture for the test's run).
    const TStockStub& stub(const TStock& s) {
        stubs.push_back(std::make_unique<TStockStub>());
        stubs.back()->AssignFromStock(s);
        return *stubs.back();
    }
    std::vector<std::unique_ptr<TStockStub>> stubs;
    std::unique_ptr<TStockTransfer> stored(const QString& ref, qint32 dest, std::initializer_list<std::pair<qint32, double>> items) {
        auto t = std::make_unique<TStockTransfer>();
        t->Ref = ref;
        t->SourceLocationID = 1;
        t->DestLocationID = dest;
        t->TransferState = tsTransit;
        for (auto [stock, amount] : items) {
            TStockTransferItem* i = t->GetItems().Add();
            i->StockID = stock;
            i->Amount = amount;
        }
        t->GetItems().SetChanged();
        t->Save();
        EXPECT_TRUE(t->DB->IsLoaded());
        return t;
    }
    static double amountOf(TStockTransfer& t, qint32 stockID) {
        TStockTransferItem* i = t.GetItems().ObjectByStock(stockID);
        return i && !i->IsRemoved() ? i->Amount : -1;
    }
    std::unique_ptr<TStock> x, y;
};

TEST_P(MultiTransferTest, TransfersOfOneNumberImportAsEntriesAndExportWithOneRef) {
    stored(QStringLiteral("M7"), 2, {{x->ID, 5}});
    stored(QStringLiteral("M7"), 3, {{x->ID, 3}, {y->ID, 2}});
    stored(QStringLiteral("M7"), 4, {});
    stored(QStringLiteral("M70"), 2, {{x->ID, 99}}); // another number, never taken in

    TmgrStockTransfer list;
    LoadMultiTransfers(list, QStringLiteral("M7"));
    ASSERT_EQ(list.GetCount(), 3);
    TStockMultiTransfer m;
    m.ImportTransfers(list);
    EXPECT_EQ(m.Ref, QStringLiteral("M7"));
    ASSERT_EQ(m.Destinations.Entries.size(), 3u);
    EXPECT_EQ(m.Destinations.Entries[0]->LocationID, 2);
    EXPECT_EQ(m.Destinations.Entries[1]->LocationID, 3);
    EXPECT_EQ(m.Destinations.Entries[2]->LocationID, 4);
    EXPECT_EQ(m.Destinations.Entries[2]->LocationDescription, QStringLiteral("Stand C"));
    TStockMultiTransferLocation* source = m.GetSourceTransferLocation();
    EXPECT_EQ(source->LocationID, 1);
    EXPECT_DOUBLE_EQ(source->GetStockBaseQuantity(stub(*x)), 8);
    EXPECT_DOUBLE_EQ(source->GetStockBaseQuantity(stub(*y)), 2);
    EXPECT_EQ(m.GetLocationIDList(), QStringLiteral("1,2,3,4"));

    // C gets its 4 X; B is taken off: its stored transfer stays as it was.
    m.SetDestStockQuantity(4, stub(*x), TStockUnitType(), 4); // base units
    m.DestTransferLocationRemove(3);
    m.ReconcileSourceTotals();
    EXPECT_DOUBLE_EQ(source->GetStockBaseQuantity(stub(*x)), 9);
    // Through the flat work list and back: C's line is edited there.
    TmgrTempTransferItem work;
    m.ExportTempTransferItems(&work);
    ASSERT_EQ(work.GetCount(), 2); // X and Y
    EXPECT_EQ(work.Locations.GetCount(), 2); // A and C
    TTempTransferItem* wx = work.ObjectByStockID(x->ID);
    ASSERT_NE(wx, nullptr);
    ASSERT_EQ(wx->GetLines().GetCount(), 2);
    wx->GetLines().ObjectByLocation(4)->Quantity.Amount = 6;
    EXPECT_TRUE(m.ImportTempTransferItems(&work));
    EXPECT_DOUBLE_EQ(source->GetStockBaseQuantity(stub(*x)), 11);
    m.SetDestStockQuantity(4, stub(*x), TStockUnitType(), 4);
    m.ReconcileSourceTotals();
    m.ExportTransfers(list);
    list.Save();

    TmgrStockTransfer back;
    LoadMultiTransfers(back, QStringLiteral("M7"));
    ASSERT_EQ(back.GetCount(), 3);
    std::map<qint32, TStockTransfer*> byDest;
    {
        auto g = back.LockList();
        for (const auto& o : back.GetList())
            byDest[static_cast<TStockTransfer*>(o.get())->DestLocationID] = static_cast<TStockTransfer*>(o.get());
    }
    EXPECT_DOUBLE_EQ(amountOf(*byDest[2], x->ID), 5);
    EXPECT_DOUBLE_EQ(amountOf(*byDest[3], x->ID), 3);
    EXPECT_DOUBLE_EQ(amountOf(*byDest[3], y->ID), 2);
    EXPECT_DOUBLE_EQ(amountOf(*byDest[4], x->ID), 4);
    // A's zero Y is not written; the number is one.
    EXPECT_DOUBLE_EQ(amountOf(*byDest[2], y->ID), -1);
    EXPECT_EQ(Number(QStringLiteral("select count(distinct Ref) from tblStockTransfer where Ref like 'M7%' and Ref <> 'M70'")), 1);
    EXPECT_FALSE(IsTransferAlreadyClosed(QStringLiteral("M7"))); // all in transit
}

TEST_P(MultiTransferTest, ARecipeGoesOutAsItsIngredientsAndAZeroTakesAnItemOff) {
    auto a = item(QStringLiteral("A"), 13, 0, QStringLiteral("A"));
    auto b = item(QStringLiteral("B"), 14, 0, QStringLiteral("B"));
    auto r = item(QStringLiteral("R"), 15, 0, QStringLiteral("R"));
    Exec(QStringLiteral("update tblStock set StockType = 1 where ID = %1").arg(r->ID));
    r->StockType = stRecipe;
    Exec(QStringLiteral("insert into tblStockRecipe (ParentStockID, StockID, Amount, DoPrint) values (%1, %2, 0.5, 'N')").arg(r->ID).arg(a->ID));
    Exec(QStringLiteral("insert into tblStockRecipe (ParentStockID, StockID, Amount, DoPrint) values (%1, %2, 1, 'N')").arg(r->ID).arg(b->ID));

    TStockMultiTransfer m;
    m.SourceLocationID = 1;
    TStockMultiTransferLocation* entry = m.DestTransferLocationAdd(2);
    entry->SetStockBaseQuantity(stub(*x), 5);
    entry->SetStockBaseQuantity(stub(*r), 2);
    TStockTransfer t;
    t.SourceLocationID = 1;
    entry->ExportTransfer(t);
    EXPECT_DOUBLE_EQ(amountOf(t, x->ID), 5);
    EXPECT_DOUBLE_EQ(amountOf(t, a->ID), 1);
    EXPECT_DOUBLE_EQ(amountOf(t, b->ID), 2);
    EXPECT_DOUBLE_EQ(amountOf(t, r->ID), -1);
    EXPECT_TRUE(entry->Items.ObjectByStockID(r->ID)->IsRemoved());
    EXPECT_EQ(t.SourceComments, QStringList{QStringLiteral("RECIPE ADDED: Item R")});
    t.Save();
    ASSERT_TRUE(t.DB->IsLoaded());

    // X set to 0 at the next export: the stored item goes.
    entry->SetStockBaseQuantity(stub(*x), 0);
    TStockTransfer again;
    again.ID = t.ID;
    again.Load();
    entry->ExportTransfer(again);
    EXPECT_DOUBLE_EQ(amountOf(again, x->ID), -1);
    EXPECT_DOUBLE_EQ(amountOf(again, a->ID), 1);
}

TEST_P(MultiTransferTest, ItemsAcrossEntriesZerosAndTheParLevelInTransferUnits) {
    TStockMultiTransfer m;
    m.SourceLocationID = 1;
    m.SourceTransferLocationSet(1);
    m.TransferItemAdd(stub(*x));
    m.TransferItemAdd(stub(*y));
    m.DestTransferLocationAdd(2);
    m.DestTransferLocationAdd(3);
    // Every entry holds both items after the source took them.
    for (auto& e : m.Destinations.Entries)
        EXPECT_EQ(e->Items.Items.size(), 2u);
    m.Destinations.Entries[0]->SetStockBaseQuantity(stub(*x), 0);
    m.Destinations.Entries[0]->SetStockBaseQuantity(stub(*y), -2);
    m.TransferItemRemoveZeros();
    EXPECT_TRUE(m.Destinations.Entries[0]->Items.ObjectByStockID(x->ID)->IsRemoved());
    EXPECT_FALSE(m.Destinations.Entries[0]->Items.ObjectByStockID(y->ID)->IsRemoved());
    // Empty source totals take the item off everywhere, negatives included.
    m.GetSourceTransferLocation()->SetStockBaseQuantity(stub(*y), -2);
    m.RemoveEmptyItems();
    EXPECT_TRUE(m.Destinations.Entries[1]->Items.ObjectByStockID(y->ID)->IsRemoved());

    // Same logical location on both sides: the destination goes.
    m.DestLocationID = 1;
    m.DestLocationTypeID = 5;
    EXPECT_TRUE(m.ReconcileSourceLocation());
    EXPECT_EQ(m.DestLocationID, 0);
    EXPECT_EQ(m.DestLocationTypeID, 0);

    // History: kind 2 touches only the second quantity; kind 0 sets all three.
    TStockMultiTransferItem* hx = m.Destinations.Entries[1]->Items.ObjectByStockID(x->ID);
    m.HistoryEventAdd(3, x->ID, 1, 7, 2, 8, 3, 9, 0);
    m.HistoryEventAdd(3, x->ID, 1, 1, 2, 2, 3, 3, 2);
    EXPECT_EQ((std::vector<double>{hx->Event1Qty, hx->Event2Qty, hx->Event3Qty}), (std::vector<double>{7, 2, 9}));

    // A par level of 25 with a transfer unit of 12: 3 units, 36 base units.
    auto case12 = item(QStringLiteral("C12"), 16, 0, QStringLiteral("C12"), QStringLiteral("B"), 12);
    Exec(QStringLiteral("insert into tblEventType (ID, Code, Description) values (8, 'T', 'Type')"));
    Exec(QStringLiteral("insert into tblEvent (ID, LogicalID, Description, EventTypeID, ProgressStateID) values (9, 9, 'Match', 8, 2)"));
    Exec(QStringLiteral("insert into tblEventTypeLocationStock (EventTypeID, LocationID, StockID, ParLevel, Active) values (8, 4, %1, 25, 'Y')")
             .arg(case12->ID));
    TStockMultiTransfer par;
    par.SourceLocationID = 1;
    par.DestLocationID = 4;
    par.DestEventID = 9;
    par.SourceTransferLocationSet(1);
    par.TransferItemAdd(stub(*case12));
    TStockMultiTransferLocation* e = par.DestTransferLocationAdd(4);
    par.GenerateDefaultHistoricalEventValues();
    EXPECT_DOUBLE_EQ(e->Items.ObjectByStockID(case12->ID)->BaseAmount(), 36);
    EXPECT_DOUBLE_EQ(e->Items.ObjectByStockID(case12->ID)->GetVirtualUnitAmount(), 3);

    // Sold quantities of past events at the stand: the first sets all three.
    Exec(QStringLiteral("insert into tblEventLocationStock (EventID, LocationID, StockID, PhysicalEndQty) values (50, 4, %1, -7), "
                        "(51, 4, %1, -4)")
             .arg(case12->ID));
    TStockMultiTransferItem* h = e->Items.ObjectByStockID(case12->ID);
    h->Event3Qty = 99;
    EXPECT_TRUE(par.ReconcileHistoryEvents({50, 51}));
    EXPECT_EQ((std::vector<double>{h->Event1Qty, h->Event2Qty, h->Event3Qty}), (std::vector<double>{7, 4, 0}));

    // On-hand quantities in one query; without a source nothing is asked.
    Exec(QStringLiteral("insert into tblLocationStock (LocationID, StockID, Quantity, QuantityOnOrder) values (1, %1, 40, 0)").arg(case12->ID));
    e->Items.QueryQuantityOnHand();
    EXPECT_TRUE(e->Items.ObjectByStockID(case12->ID)->QuantitiesKnown);
    EXPECT_DOUBLE_EQ(e->Items.ObjectByStockID(case12->ID)->SourceQuantity, 40);
    TStockMultiTransferLocation lone;
    lone.LocationID = 4;
    lone.StockAdd(stub(*case12));
    lone.Items.QueryQuantityOnHand();
    EXPECT_FALSE(lone.Items.Items[0]->QuantitiesKnown);

    TStockMultiTransfer none;
    EXPECT_THROW(none.GetSourceTransferLocation(), std::runtime_error);
}

// An entry's items follow a reference list; a quantity asked of an item
// the entry lacks adds it at 0; an external destination event keeps only
// the external location as destination.
TEST_P(MultiTransferTest, EntriesFollowTheSourceAndAnExternalEventKeepsOnlyTheExternalLocation) {
    auto z = item(QStringLiteral("Z"), 13, 0, QStringLiteral("Z"));
    TStockMultiTransferLocation reference, entry;
    reference.LocationID = 1;
    reference.SetStockBaseQuantity(stub(*x), 1);
    reference.SetStockBaseQuantity(stub(*y), 1);
    entry.LocationID = 2;
    entry.SetStockBaseQuantity(stub(*y), 4);
    entry.SetStockBaseQuantity(stub(*z), 6);
    entry.ReconcileStockItems(reference.Items);
    EXPECT_TRUE(entry.Items.ObjectByStockID(z->ID)->IsRemoved());
    EXPECT_FALSE(entry.Items.ObjectByStockID(y->ID)->IsRemoved());
    EXPECT_DOUBLE_EQ(entry.Items.ObjectByStockID(y->ID)->BaseAmount(), 4);
    ASSERT_NE(entry.Items.ObjectByStockID(x->ID), nullptr);
    EXPECT_DOUBLE_EQ(entry.Items.ObjectByStockID(x->ID)->BaseAmount(), 0);
    TStockMultiTransferLocation bare;
    EXPECT_DOUBLE_EQ(bare.GetStockBaseQuantity(stub(*x)), 0);
    EXPECT_EQ(bare.Items.Items.size(), 1u);

    addLocation(9, QStringLiteral("Outside"));
    if (Number(QStringLiteral("select count(*) from tblSystemOption where ID = 30")) == 0)
        Exec(QStringLiteral("insert into tblSystemOption (ID, Value) values (30, '')"));
    ASSERT_TRUE(objects::SetSystemOptionValueByID(30, QStringLiteral("9")));
    TStockMultiTransfer m;
    m.SourceLocationID = 1;
    m.SourceTransferLocationSet(1);
    m.DestTransferLocationAdd(2);
    m.DestLocationID = 3;
    m.DestEventExternal = true;
    m.ReconcileDestTransferLocations();
    QList<qint32> live;
    for (auto& e : m.Destinations.Entries)
        if (!e->IsRemoved())
            live << e->LocationID;
    EXPECT_EQ(live, QList<qint32>{9});
}

// The list of open transfers has no table: a list loads copies of what the
// reference list holds; a transfer is found by its exact number, by its
// destination (never loading), and never by a code.
TEST_P(MultiTransferTest, TheOpenTransfersListServesCopiesOfItsReference) {
    ASSERT_NE(StockMultiTransferRef, nullptr);
    TStockMultiTransfer* open = StockMultiTransferRef->Add();
    open->Ref = QStringLiteral("M7");
    open->SourceLocationID = 1;
    open->DestLocationID = 3;
    open->DestTransferLocationAdd(3);
    TmgrStockMultiTransfer list;
    TStockMultiTransfer* found = list.ObjectByTransferNumber(QStringLiteral("M7"));
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found, open);
    EXPECT_EQ(found->Destinations.Entries.size(), 1u);
    EXPECT_EQ(list.ObjectByTransferNumber(QStringLiteral("M70")), nullptr);
    const qint32 standB = 3, standC = 4;
    EXPECT_EQ(list.ObjectByDestLocation(&standB), found);
    EXPECT_EQ(list.ObjectByDestLocation(&standC), nullptr);
    EXPECT_THROW(list.ObjectByDestLocation(nullptr), std::runtime_error);
    EXPECT_EQ(list.ObjectByCode(QStringLiteral("M7")), nullptr);
    TStockMultiTransfer other;
    other.Ref = QStringLiteral("M8");
    list.SetItem(0, other);
    EXPECT_EQ(list.GetItem(0)->Ref, QStringLiteral("M8"));
    EXPECT_EQ(open->Ref, QStringLiteral("M7"));
    // Lookups keep the list's copies: the edit stays, found by its new number.
    EXPECT_EQ(list.ObjectByTransferNumber(QStringLiteral("M8")), list.GetItem(0));
    EXPECT_EQ(list.ObjectByTransferNumber(QStringLiteral("M7")), nullptr);
    EXPECT_EQ(list.GetCount(), 1);
    StockMultiTransferRef->Clear();
}


// A family gives a multi-transfer its members, however they joined it (here
// through a category: no single-item link), and a family that is not stored
// gives nothing.
TEST_P(MultiTransferTest, AFamilysMembersResetAndReconcileTheItems) {
    objects::TStockFamily family;
    family.Description = QStringLiteral("Stand stock");
    family.Save();
    ASSERT_GT(family.ID, 0);
    for (const TStock* s : {x.get(), y.get()})
        Exec(QStringLiteral("insert into tblStockFamilyItem (FamilyID, StockID) values (%1, %2)").arg(family.ID).arg(s->ID));
    auto z = item(QStringLiteral("Z"), 13, 0, QStringLiteral("Z"));

    TStockMultiTransfer m;
    m.SourceLocationID = 1;
    TStockMultiTransferLocation* entry = m.DestTransferLocationAdd(2);
    entry->SetStockBaseQuantity(stub(*y), 3);
    entry->SetStockBaseQuantity(stub(*z), 0);
    entry->Items.ResetByFamily(family.ID);
    ASSERT_NE(entry->Items.ObjectByStockID(x->ID), nullptr);
    EXPECT_FALSE(entry->Items.ObjectByStockID(x->ID)->IsRemoved());
    EXPECT_DOUBLE_EQ(entry->Items.ObjectByStockID(x->ID)->BaseAmount(), 0);
    EXPECT_DOUBLE_EQ(entry->Items.ObjectByStockID(y->ID)->BaseAmount(), 3);
    EXPECT_TRUE(entry->Items.ObjectByStockID(z->ID)->IsRemoved()) << "an empty item not in the family goes";

    // No family: every empty item goes, the rest stay.
    entry->Items.ResetByFamily(0);
    EXPECT_TRUE(entry->Items.ObjectByStockID(x->ID)->IsRemoved());
    EXPECT_FALSE(entry->Items.ObjectByStockID(y->ID)->IsRemoved());

    TStockMultiTransfer r;
    r.SourceLocationID = 1;
    TStockMultiTransferLocation* dest = r.DestTransferLocationAdd(3);
    r.ReconcileFamilyItems(family.ID);
    for (const TStock* s : {x.get(), y.get()}) {
        ASSERT_NE(dest->Items.ObjectByStockID(s->ID), nullptr) << s->Description.toStdString();
        EXPECT_FALSE(dest->Items.ObjectByStockID(s->ID)->IsRemoved());
    }
    EXPECT_EQ(dest->Items.ObjectByStockID(z->ID), nullptr);
    // A family that is not stored: the empty items go.
    r.ReconcileFamilyItems(family.ID + 100);
    EXPECT_TRUE(dest->Items.ObjectByStockID(x->ID)->IsRemoved());
}

INSTANTIATE_TEST_SUITE_P(Engines, MultiTransferTest, DB_ENGINES);

} // namespace
} // namespace suitetest
