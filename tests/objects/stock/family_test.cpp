#include "objects/stock/stockcategory.h"
#include "objects/stock/stockfamily.h"
#include "tests/objects/stock/stockfixture.h"

using namespace objects;

namespace stocktest {
namespace {

// A list of ids "1,2,3,…" at least that long.
QString idList(int length) {
    QString s;
    for (int i = 1; s.size() < length; ++i)
        s += (s.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(i);
    return s;
}

TEST(FamilyLists, PartsAreCutAtTheFirstCommaFromPositionThreeThousand) {
    bool more = true;
    const QString short_ = idList(2999).left(2999);
    QStringList parts = FamilyListParts(short_, &more);
    EXPECT_EQ(parts[0], short_);
    EXPECT_TRUE(parts[1].isEmpty());
    EXPECT_FALSE(more);

    const QString long_ = idList(7000);
    parts = FamilyListParts(long_, &more);
    const qsizetype comma = long_.indexOf(QLatin1Char(','), 2999);
    EXPECT_EQ(parts[0], long_.left(comma));
    EXPECT_TRUE(parts[3].isEmpty());
    parts.removeAll(QString());
    EXPECT_EQ(parts.join(QLatin1Char(',')), long_);
    EXPECT_FALSE(more);

    const QString huge = idList(14000);
    parts = FamilyListParts(huge, &more);
    EXPECT_TRUE(more);
    EXPECT_LT(parts.join(QLatin1Char(',')).size(), huge.size());
}

class FamilyTest : public StockTest {};

TEST_P(FamilyTest, SavedLinksResolveIntoMembersAndEveryIdOfALongListArrives) {
    addTills({1});
    TGroup g;
    g.LogicalID = 3;
    g.Description = QStringLiteral("Drinks");
    g.Save();
    auto beer = std::make_unique<TStockCategory>();
    beer->LogicalID = 1;
    beer->Description = QStringLiteral("Beer");
    beer->GroupID = g.ID;
    beer->Save();
    auto ale = storeItem(QStringLiteral("ALE"), 1, beer->ID);
    auto single = storeItem(QStringLiteral("ONE"), 2);
    auto gone = storeItem(QStringLiteral("GONE"), 3);
    gone->SetRemoved();
    gone->Save();

    TStockFamily f;
    f.Description = QStringLiteral("Bar");
    f.GroupIDs = QString::number(g.ID);
    // Far more than four parts: the single item sits at the end.
    f.StockIDs = QStringLiteral("abc,") + idList(14000) + QStringLiteral(",%1,%2").arg(single->ID).arg(gone->ID);
    f.LinksChanged = true;
    Exec("delete from tblTillUpdate");
    f.Save();
    ASSERT_TRUE(f.DB->IsLoaded());
    EXPECT_TRUE(handler().boxes.isEmpty()) << handler().boxes.join(QLatin1Char('\n')).left(600).toStdString();
    EXPECT_TRUE(rec_.logs.filter(QStringLiteral("Error in")).isEmpty()) << rec_.logs.filter(QStringLiteral("Error in")).join(QLatin1Char(10)).left(900).toStdString();
    EXPECT_EQ(f.GetStockFamilyGroupIDs(), QString::number(g.ID));
    // Every id of the list arrives, the last one too.
    const QString lastOfList = idList(14000).section(QLatin1Char(','), -1);
    EXPECT_TRUE(f.GetStockFamilyStockIDs().split(QLatin1Char(',')).contains(lastOfList));
    EXPECT_EQ(f.MemberStockIDs(), (QList<qint32>{ale->ID, single->ID}));
    EXPECT_EQ(queued(1), QStringList{QStringLiteral("50:%1").arg(f.ID)});
    const QString log = logLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("(more ids followed the fourth part)"))) << log.right(300).toStdString();

    // An item put into a category of the family's group queues the family.
    Exec("delete from tblTillUpdate");
    storeItem(QStringLiteral("STOUT"), 4, beer->ID);
    EXPECT_EQ(queued(1), QStringList{QStringLiteral("50:%1").arg(f.ID)});

    // A category moved to another group queues the families of both groups.
    Exec("delete from tblTillUpdate");
    beer->GroupID = 5;
    beer->SetChanged();
    beer->Save();
    EXPECT_EQ(queued(1), QStringList{QStringLiteral("50:%1").arg(f.ID)});

    // Removing clears every link: one till update, three empty lists.
    Exec("delete from tblTillUpdate");
    f.SetRemoved();
    f.Save();
    EXPECT_EQ(Number("select count(*) from tblStockFamily"), 0);
    EXPECT_EQ(queued(1).size(), 1);
    EXPECT_EQ(f.GetStockFamilyGroupIDs(), QString());
    EXPECT_EQ(f.GetStockFamilyCategoryIDs(), QString());
    EXPECT_EQ(f.GetStockFamilyStockIDs(), QString());
}

INSTANTIATE_TEST_SUITE_P(Engines, FamilyTest, DB_ENGINES);

} // namespace
} // namespace stocktest
