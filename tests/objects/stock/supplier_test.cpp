/*
 * Checks suppliers, the terms on which they supply an item, and numbered supplier batches. The
 * plain tests work on objects in memory, while the SupplierTest ones store rows through fixture
 * helpers and run on the engines in DB_ENGINES. Several of those read results back both through
 * the classes and by direct SQL, so a value that is right in memory but wrong in the table still
 * fails. A batch is opened, popped until empty and closed, and closing is what frees its number.
 */
#include <atomic>
#include <set>
#include <thread>

#include "objects/stock/stocksupplier.h"
#include "objects/stock/supplier.h"
#include "tests/objects/stock/purchasingfixture.h"

using namespace framework::bo;
using namespace objects;

namespace stocktest {
namespace {

TEST(Supplier, AssignKeepsTheTargetsDeletedMarkAndListsMatchTheirNumericPieces) {
    TSupplier gone, fresh;
    gone.IsDeleted = true;
    gone.Code = QStringLiteral("ACME");
    fresh.Assign(&gone);
    EXPECT_FALSE(fresh.IsDeleted);
    EXPECT_EQ(fresh.Code, QStringLiteral("ACME"));
    gone.Clear();
    EXPECT_TRUE(gone.IsDeleted);

    // The 0 and -1 rows show that the piece "x" is skipped: reading it as 0 or as an error number
    // would make one of them match.
    const struct { qint32 logical; bool in; } cases[] = {{3, true}, {7, true}, {0, false}, {-1, false}, {4, false}};
    for (const auto& c : cases) {
        TSupplier s;
        s.LogicalID = c.logical;
        EXPECT_EQ(s.LogicalIDExistsInIDList(QStringLiteral("3,x,7")), c.in) << c.logical;
    }
}

TEST(StockSupplierTerms, CharactersAndUnitArithmetic) {
    TStockSupplier s;
    EXPECT_EQ(s.TaxType, ttExempt); // before Clear
    s.Clear();
    EXPECT_EQ(s.TaxType, ttInclusive);
    // Both setters get the same text, so a row also tests a code that one of them does not know.
    // "e" sets ttExclusive but falls back to sfStock, and "t" sets sfTransferMultiple but falls
    // back to ttExempt.
    const struct { const char* text; TSupplyUnitType unit; TSupplierTaxType tax; } cases[] = {
        {"t", sfTransferMultiple, ttExempt}, {"X", sfStock, ttExempt}, {"e", sfStock, ttExclusive},
        {"", sfStock, ttExempt},           {"b", sfBaseMultiple, ttExempt}, {"I", sfStock, ttInclusive}};
    for (const auto& c : cases) {
        s.SetSupplyUnitTypeAsString(QLatin1String(c.text));
        s.SetTaxTypeAsChar(QLatin1String(c.text));
        EXPECT_EQ(s.SupplyUnitType, c.unit) << c.text;
        EXPECT_EQ(s.TaxType, c.tax) << c.text;
    }
    s.SupplyUnitCost = 18;
    // A zero base quantity is the divisor in both conversions, and they answer 0 instead of
    // infinity.
    s.SupplyUnitBaseQty = 0;
    EXPECT_EQ(s.GetBaseUnitCost(), 0);
    EXPECT_EQ(s.GetOrderUnitQtyAsSupplyUnit(), 0);
    // The unit cost is 18 / 12 = 1.5, the order is 24 / 12 = 2 supply units, and the total is 2 *
    // 18 = 36.
    s.SupplyUnitBaseQty = 12;
    s.OrderUnitQty = 24;
    EXPECT_DOUBLE_EQ(s.GetBaseUnitCost(), 1.5);
    EXPECT_DOUBLE_EQ(s.GetOrderUnitQtyAsSupplyUnit(), 2);
    EXPECT_DOUBLE_EQ(s.GetOrderUnitTotal(), 36);
    // The setter works backwards and stores the supply unit cost: 2 * 12 = 24.
    s.SetBaseUnitCost(2);
    EXPECT_DOUBLE_EQ(s.SupplyUnitCost, 24);
}

class SupplierTest : public PurchasingTest {};

TEST_P(SupplierTest, DeletingMarksTheRowAndRemovesItsTermsInOneSave) {
    auto acme = storeSupplier(QStringLiteral("ACME"), 3);
    auto other = storeSupplier(QStringLiteral("OTHER"), 4);
    auto ale = storeUnitItem(QStringLiteral("ALE"), 1);
    // Both suppliers have terms on the same item, so a delete that went by item instead of
    // supplier would also lose OTHER's row.
    storeTerms(*ale, *acme, 12, 6);
    storeTerms(*ale, *other, 10, 6);
    acme->SetRemoved();
    acme->Save();
    EXPECT_EQ(Text(QStringLiteral("select IsDeleted from tblSupplier where ID = %1").arg(acme->ID)), QStringLiteral("Y"));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockSupplier where SupplierID = %1").arg(acme->ID)), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockSupplier where SupplierID = %1").arg(other->ID)), 1);

    // The reference holds suppliers not deleted: a list of deleted ones from it stays empty.
    TmgrSupplier deleted;
    deleted.Filter.DeletedMode = bfFilterYes;
    deleted.Load();
    EXPECT_EQ(deleted.GetCount(), 0);
    TmgrSupplier live;
    live.Load();
    ASSERT_EQ(live.GetCount(), 1);
    EXPECT_EQ(live.GetItem(0)->Code, QStringLiteral("OTHER"));
    // Deletion treats the two lookups differently: number 3 stays taken, while the name is
    // reported as free.
    EXPECT_TRUE(SupplierLogicalIDExists(0, 3));  // deleted rows count
    EXPECT_FALSE(SupplierNameExists(0, QStringLiteral("Supplier ACME")));
}

TEST_P(SupplierTest, BatchesServeLogicalNumbersAndRefuseListsWithLetters) {
    for (int n : {3, 5, 7})
        storeSupplier(QStringLiteral("S%1").arg(n), n);
    TSupplierStakkum store;
    const int all = store.CreateStak();
    const int some = store.CreateStakSet(QStringLiteral("3,7"));
    // The refused text still gets a batch number, 3, but its batch is empty. Callers see the
    // refusal as a first pop that returns false.
    const int bad = store.CreateStakSet(QStringLiteral("3;drop table tblSupplier"));
    EXPECT_EQ(std::vector<int>({all, some, bad}), std::vector<int>({1, 2, 3}));
    QStringList codes;
    TSupplier s;
    while (store.PopStak(some, &s))
        codes << s.Code;
    EXPECT_EQ(codes, QStringList({QStringLiteral("S3"), QStringLiteral("S7")}));
    EXPECT_FALSE(store.PopStak(bad, &s));
    EXPECT_EQ(s.Code, QStringLiteral("S7")); // an empty batch leaves the object as it was
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSupplier")), 3);
    // Popping to the end does not close a batch, so this first close still succeeds. The second
    // one finds nothing open and returns false.
    EXPECT_TRUE(store.CloseStack(some));
    EXPECT_FALSE(store.CloseStack(some));
    EXPECT_FALSE(store.PopStak(99, &s));
    EXPECT_EQ(store.CreateStak(), 2); // the lowest free number
}

TEST_P(SupplierTest, ParallelBatchRequestsEachGetTheirOwnNumberAndEverySupplier) {
    for (int n = 1; n <= 6; ++n)
        storeSupplier(QStringLiteral("P%1").arg(n), n);
    TSupplierStakkum store;
    // The vectors get their full size before any thread starts, and a thread writes just its own
    // element, so they need no lock.
    std::vector<int> ids(4), counts(4);
    std::vector<std::thread> threads;
    std::atomic<int> open{0};
    // The index is captured by value because the loop changes it while threads run; the rest is
    // shared by reference.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            ids[size_t(t)] = store.CreateStak();
            // All four open at once: numbers are unique among open batches.
            ++open;
            // Without this wait a fast thread could close batch 1 before a slow one asks, and both
            // would rightly be given 1.
            while (open.load() < 4)
                std::this_thread::yield();
            TSupplier s;
            while (store.PopStak(ids[size_t(t)], &s))
                ++counts[size_t(t)];
            store.CloseStack(ids[size_t(t)]);
        });
    for (auto& t : threads)
        t.join();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 4u);
    // Batches do not share a queue: four threads pop six suppliers each, 24 pops in all.
    EXPECT_EQ(counts, std::vector<int>(4, 6));
}

TEST_P(SupplierTest, TermsKeepTwoDecimalsAndTheirHistoryNamesTheNewRow) {
    auto acme = storeSupplier(QStringLiteral("ACME"));
    auto ale = storeUnitItem(QStringLiteral("ALE"), 1);
    // The inputs round to 12.35 and 2.00. The base unit cost is 12.35 / 2 = 6.175 and is not
    // rounded again.
    auto terms = storeTerms(*ale, *acme, 12.346, 2.004);
    EXPECT_DOUBLE_EQ(terms->SupplyUnitCost, 12.35);
    EXPECT_DOUBLE_EQ(terms->GetBaseUnitCost(), 12.35 / 2.0);
    auto again = LoadStockSupplier(ale->ID, acme->ID);
    ASSERT_TRUE(again);
    EXPECT_DOUBLE_EQ(again->SupplyUnitCost, 12.35);
    EXPECT_DOUBLE_EQ(again->SupplyUnitBaseQty, 2.0);
    EXPECT_DOUBLE_EQ(again->GetBaseUnitCost(), terms->GetBaseUnitCost());
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockCostHistory where StockSupplierID = %1").arg(terms->ID)), 1);
    // A history row with 0 would mean it was written before the new terms row had its ID.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockCostHistory where StockSupplierID = 0")), 0);
    EXPECT_EQ(again->GetSupplier().Code, QStringLiteral("ACME"));
}

TEST_P(SupplierTest, SupplyUnitTextsAndTheCompletedSet) {
    // Carton has no plural on purpose: the plural text then falls back to "Carton(s)".
    Exec(QStringLiteral("insert into tblUnit (ID, Description, PluralDescription) values (1, 'Bottle', 'Bottles'), (2, 'Carton', '')"));
    auto acme = storeSupplier(QStringLiteral("ACME"));
    storeSupplier(QStringLiteral("BETA"));
    TStock wine;
    wine.Code = QStringLiteral("WINE");
    wine.BaseUnitID = 1;
    wine.StockUnitBaseQty = 6;
    wine.Save();
    TStockSupplier t;
    t.Clear();
    t.Stock = &wine;
    t.SupplyUnitType = sfBaseMultiple;
    t.SupplyUnitID = 2;
    t.SupplyUnitBaseQty = 24;
    EXPECT_EQ(t.SupplyUnitDisplayStringSingular(), QStringLiteral("Carton of 24 Bottles"));
    EXPECT_EQ(t.SupplyUnitDisplayStringPlural(), QStringLiteral("Carton(s) of 24 Bottles"));
    t.SupplyUnitBaseQty = 1;
    EXPECT_EQ(t.SupplyUnitDisplayStringSingular(), QStringLiteral("Carton of 1 Bottle"));
    t.ResetSupplyUnit();
    EXPECT_EQ(t.SupplyUnitBaseQty, 1); // only stock-unit terms follow the item

    TmgrStockSupplier list;
    list.Stock = &wine;
    list.Load();
    list.CompleteSupplierSet();
    ASSERT_EQ(list.GetCount(), 2);
    TStockSupplier* added = list.ObjectBySupplier(*acme);
    ASSERT_TRUE(added);
    // The terms added for a missing supplier take the item's stock unit of 6 and are ttExempt,
    // unlike the ttInclusive that Clear sets.
    EXPECT_EQ(added->SupplyUnitType, sfStock);
    EXPECT_DOUBLE_EQ(added->SupplyUnitBaseQty, 6);
    EXPECT_EQ(added->OrderUnitQty, 0);
    EXPECT_EQ(added->TaxType, ttExempt);
    TSupplier byCode;
    byCode.Code = QStringLiteral("BETA");
    EXPECT_TRUE(list.ObjectBySupplier(byCode));
}

INSTANTIATE_TEST_SUITE_P(Engines, SupplierTest, DB_ENGINES);

} // namespace
} // namespace stocktest
