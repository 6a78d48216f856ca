#include "objects/stock/stockcategory.h"
#include "objects/stock/stockfamily.h"
#include "objects/stock/stockfamilyitem.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <QTreeView>

#include "framework/bo/companion.h"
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

// A family's resolved members are read, never written: each member's stock
// comes from the stub cache, the list row shows its description as a
// sub-item, the look-ups find a member by its stock, and saving a member,
// changed or removed, leaves the table as it was.
TEST_P(FamilyTest, MembersAreReadWithTheirStubsAndNeverWritten) {
    auto ale = storeItem(QStringLiteral("ALE"), 1);
    auto one = storeItem(QStringLiteral("ONE"), 2);
    TStockFamily bar;
    bar.Description = QStringLiteral("Bar");
    bar.Save();
    ASSERT_GT(bar.ID, 0);
    Exec(QStringLiteral("insert into tblStockFamilyItem (FamilyID, StockID) values (%1, %2), (%1, %3), (%4, %2)")
             .arg(bar.ID)
             .arg(ale->ID)
             .arg(one->ID)
             .arg(bar.ID + 1));

    TmgrStockFamilyItem members;
    members.Filter.Family = &bar;
    TStockFamilyItem* found = members.ObjectByStock(one.get());
    ASSERT_EQ(members.GetCount(), 2) << "the other family's member is not listed";
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Stub.Description, one->Description);
    EXPECT_EQ(found->DisplayString(), one->Description);
    EXPECT_EQ(found->Family, &bar);
    EXPECT_EQ(members.ObjectByStockStub(ale.get())->Stub.Description, ale->Description);
    objects::TStock stranger;
    stranger.ID = 999;
    EXPECT_EQ(members.ObjectByStockStub(&stranger), nullptr);
    EXPECT_EQ(members.ObjectByCode(QStringLiteral("ALE")), nullptr);

    // The companion: the stub's description as the one sub-item, the
    // member as the row's data, no code combo, removed ones inactive.
    ASSERT_NE(found->GUI->Declared(), nullptr);
    EXPECT_STREQ(found->GUI->Declared()->name, "TStockFamilyItemGUI");
    QTreeView view;
    members.GUI->LoadListview(&view);
    auto* model = qobject_cast<QStandardItemModel*>(view.model());
    ASSERT_EQ(model->rowCount(), 2);
    ASSERT_EQ(model->columnCount(), 2);
    QStringList shown;
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(model->item(r, 0)->text(), QString());
        shown << model->item(r, 1)->text();
        EXPECT_EQ(framework::bo::ObjectOfItem(model->item(r, 0)), members.GetItem(r));
    }
    shown.sort();
    QStringList want{ale->Description, one->Description};
    want.sort();
    EXPECT_EQ(shown, want);
    QComboBox box;
    members.GUI->LoadComboBoxWithCode(&box, ale->Description);
    EXPECT_EQ(box.count(), 0);

    // A member read alone gets its stub on first use.
    TStockFamilyItem alone;
    alone.ID = found->ID;
    alone.Load();
    ASSERT_TRUE(alone.DB->IsLoaded());
    EXPECT_EQ(alone.GetStub().Description, one->Description);

    const qint64 rows = Number("select count(*) from tblStockFamilyItem");
    found->Stub.ID = ale->ID;
    found->SetChanged();
    found->Save();
    found->SetRemoved();
    EXPECT_TRUE(found->GUI->IsInactive());
    found->Save();
    members.Save();
    EXPECT_EQ(Number("select count(*) from tblStockFamilyItem"), rows);
    EXPECT_EQ(Number(QStringLiteral("select StockID from tblStockFamilyItem where ID = %1").arg(found->ID)), one->ID);
}

INSTANTIATE_TEST_SUITE_P(Engines, FamilyTest, DB_ENGINES);

} // namespace
} // namespace stocktest
