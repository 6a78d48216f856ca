// The stock-group batch store: groups pop in ascending logical number,
// whatever the order of the stored rows or of the list, on both engines.
#include "objects/stock/groupstore.h"
#include "tests/objects/stock/stockfixture.h"

using namespace objects;

namespace stocktest {
namespace {

class GroupStoreTest : public StockTest {};

TEST_P(GroupStoreTest, GroupsPopInAscendingLogicalNumberAndTheListKeepsOnlyItsNumbers) {
    for (int n : {9, 2, 5, 7}) {
        TGroup g;
        g.LogicalID = n;
        g.Description = QStringLiteral("Group %1").arg(n);
        g.Save();
    }
    TGroupStakkum store;
    const auto drain = [&](int id) {
        QList<qint32> out;
        TGroup g;
        while (store.PopStak(id, &g))
            out << g.LogicalID;
        return out;
    };
    EXPECT_EQ(drain(store.CreateStak()), (QList<qint32>{2, 5, 7, 9}));
    EXPECT_EQ(drain(store.CreateStakSet(QStringLiteral("9,2,x,5"))), (QList<qint32>{2, 5, 9}));
    EXPECT_TRUE(drain(store.CreateStakSet(QStringLiteral("x,-1"))).isEmpty());
    EXPECT_EQ(store.CountStak(), 3);
    EXPECT_TRUE(store.CloseStack(2));
    EXPECT_EQ(store.CreateStak(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, GroupStoreTest, DB_ENGINES);

} // namespace
} // namespace stocktest
