/*
 * Checks stock categories and their groups: which ones lists show, how links to products or other
 * categories are read and refused, what is queued for the tills, and when a name counts as taken.
 * A category list can load from the shared reference or from the database, chosen by
 * LoadFromReferenceFlag, and the filter tests run both ways because the two must agree. Filters
 * have to be set before the list is loaded. Where a test changes rows with plain SQL, it reads
 * them back from the database.
 */
#include "objects/stock/stockcategory.h"
#include "tests/objects/stock/stockfixture.h"

using namespace framework::bo;
using namespace objects;

namespace stocktest {
namespace {

class CategoryTest : public StockTest {
protected:
    // Saves a category and hands ownership to the caller, who can go on changing and saving the
    // same object; callers that need only the row drop the result.
    std::unique_ptr<TStockCategory> storeCategory(qint32 logicalID, const QString& description, qint32 group = 0) {
        auto c = std::make_unique<TStockCategory>();
        c->LogicalID = logicalID;
        c->Description = description;
        c->GroupID = group;
        c->Save();
        EXPECT_TRUE(c->DB->IsLoaded()) << description.toStdString();
        return c;
    }
    // Loads the list itself, so flags and filters must be set before the call. The IDs are sorted,
    // so tests do not depend on load order.
    static QList<qint32> logicalIDs(TmgrStockCategory& m) {
        m.Load();
        QList<qint32> out;
        for (const auto& o : m.GetList())
            out << static_cast<TStockCategory*>(o.get())->LogicalID;
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_P(CategoryTest, TillConstantsAreHiddenExceptInTheReference) {
    for (int n : {1, 254, 0, 7})
        storeCategory(n, QStringLiteral("Cat %1").arg(n));
    // Logical IDs 0 and 254 are left out of lists on either path, while CategoryRef further down
    // still holds all four.
    TmgrStockCategory fromRef;
    EXPECT_EQ(logicalIDs(fromRef), (QList<qint32>{1, 7}));
    TmgrStockCategory fromDB;
    fromDB.LoadFromReferenceFlag = false;
    EXPECT_EQ(logicalIDs(fromDB), (QList<qint32>{1, 7}));
    CategoryRef->Load();
    EXPECT_EQ(CategoryRef->GetCount(), 4);

    // Lenient lists: entries that are no number never match, on both paths.
    for (bool db : {false, true}) {
        TmgrStockCategory listed;
        listed.LoadFromReferenceFlag = !db;
        listed.Filter.LogicalIDs = QStringLiteral("1,abc,7");
        EXPECT_EQ(logicalIDs(listed), (QList<qint32>{1, 7})) << db;
        TmgrStockCategory notListed;
        notListed.LoadFromReferenceFlag = !db;
        notListed.Filter.LogicalIDs = QStringLiteral("1,abc");
        // bfFilterNo turns the ID list into an exclusion: 1 is dropped, "abc" excludes nothing,
        // and 7 is left. The hidden 0 and 254 stay hidden.
        notListed.Filter.LogicalIDFilter = bfFilterNo;
        EXPECT_EQ(logicalIDs(notListed), (QList<qint32>{7})) << db;
    }
    TStockCategory probe;
    probe.LogicalID = 7;
    EXPECT_TRUE(probe.LogicalIDExistsInIDList(QStringLiteral("1,abc,7")));
    // QString::toInt gives 0 for text such as "abc", so a careless comparison would match logical
    // ID 0 here.
    probe.LogicalID = 0;
    EXPECT_FALSE(probe.LogicalIDExistsInIDList(QStringLiteral("1,abc,7")));
}

TEST_P(CategoryTest, LinkCodesReadInAnyCaseAndUnknownLinksAreWrittenEmpty) {
    auto c = storeCategory(3, QStringLiteral("Wine"));
    Exec(QStringLiteral("update tblCategory set Link1Type = 'c', Link1ID = 9, Link2Type = 'X', Link2ID = 5 where ID = %1").arg(c->ID));
    TStockCategory back;
    back.ID = c->ID;
    // The update above went past the objects, so the category is loaded from its row and not from
    // the reference.
    back.LoadFromReferenceFlag = false;
    back.Load();
    EXPECT_EQ(back.Link1.LinkType, ltCategory);
    EXPECT_EQ(back.Link1.LinkID, 9);
    EXPECT_EQ(back.Link2.LinkType, ltUnknown);
    // Nothing was edited, so the record is marked changed to have it written. The save then blanks
    // the unknown code X and also sets its ID from 5 to 0.
    back.SetChanged();
    back.Save();
    EXPECT_EQ(Text(QStringLiteral("select Link2Type from tblCategory where ID = %1").arg(c->ID)), QString());
    EXPECT_EQ(Number(QStringLiteral("select Link2ID from tblCategory where ID = %1").arg(c->ID)), 0);
}

TEST_P(CategoryTest, AProductOfTheCategoryItselfIsRefusedAsItsLink) {
    auto c = storeCategory(3, QStringLiteral("Beer"));
    auto own = storeItem(QStringLiteral("B1"), 10, c->ID);
    auto other = storeCategory(4, QStringLiteral("Wine"));
    auto foreign = storeItem(QStringLiteral("W1"), 11, other->ID);
    // A product of another category is a valid link; only one that belongs to c itself is refused.
    c->Link1 = {ltStock, foreign->ID};
    EXPECT_TRUE(c->ValidateStockLinks());
    c->Link1 = {ltStock, own->ID};
    EXPECT_FALSE(c->ValidateStockLinks());
    TStockCategory copy;
    try {
        // Assign checks the source's links as well and throws, so a refused link cannot spread by
        // copying.
        copy.Assign(c.get());
        ADD_FAILURE() << "assigned";
    } catch (const ECategoryLinks& e) {
        EXPECT_EQ(e.Text, QStringLiteral("Error in assigning stock links"));
    }
    // A chain of category links that comes back is refused too.
    other->Link1 = {ltCategory, c->ID};
    other->SetChanged();
    // c will hold only the other category's ID, so the link back to c has to be stored before the
    // chain can be followed: c to Wine to c.
    other->Save();
    c->Link1 = {ltCategory, other->ID};
    EXPECT_FALSE(c->ValidateCategoryLinks());
}

TEST_P(CategoryTest, TillUpdatesOfAGroupAndACategoryAndTheNamesThatCount) {
    addTills({1});
    TGroup g;
    g.LogicalID = 3;
    g.Description = QStringLiteral("Drinks");
    g.Save();
    auto a = storeCategory(1, QStringLiteral("Beer"), g.ID);
    auto b = storeCategory(2, QStringLiteral("Wine"), g.ID);
    storeCategory(254, QStringLiteral("Constant"), g.ID);
    // The saves above may have queued updates of their own; the table is emptied so that only the
    // next save is measured.
    Exec(QStringLiteral("delete from tblTillUpdate"));
    // Saving the group with this flag queues its categories for the till, one entry each for Beer
    // and Wine. The constant 254 is in the group too but gets none.
    g.TillUpdateRequired = true;
    g.SetChanged();
    g.Save();
    EXPECT_EQ(queued(1), (QStringList{QStringLiteral("10:%1").arg(a->ID), QStringLiteral("10:%1").arg(b->ID)}));

    Exec(QStringLiteral("delete from tblTillUpdate"));
    // Only the moved category is queued this time. After the save PreviousGroupID holds the new
    // group, ready for comparison with the next move.
    a->GroupID = 5;
    a->TillUpdateRequired = true;
    a->SetChanged();
    a->Save();
    EXPECT_EQ(queued(1), QStringList{QStringLiteral("10:%1").arg(a->ID)});
    EXPECT_EQ(a->PreviousGroupID, 5);

    // Names are compared without regard to case. The first argument is the ID of a record to leave
    // out, so a group does not clash with its own name below, while 0 leaves out none.
    EXPECT_TRUE(CategoryNameExists(0, QStringLiteral("wine")));
    // Removal keeps the row and marks it IsDeleted, and from then on the name is free again.
    b->SetRemoved();
    b->Save();
    EXPECT_EQ(Text(QStringLiteral("select IsDeleted from tblCategory where ID = %1").arg(b->ID)), QStringLiteral("Y"));
    EXPECT_FALSE(CategoryNameExists(0, QStringLiteral("Wine")));
    EXPECT_FALSE(GroupNameExists(g.ID, QStringLiteral("drinks")));
    EXPECT_TRUE(GroupNameExists(0, QStringLiteral("drinks")));
}

TEST_P(CategoryTest, AnExcludedDepartmentListsTheCategoriesOfEveryOtherDepartment) {
    TGroup food, drink;
    // A category has no department of its own here; it comes through the group. Mains belongs to
    // department 1 through Food and is dropped, which leaves Beer with logical ID 2.
    food.LogicalID = 1; food.Description = QStringLiteral("Food"); food.DepartmentID = 1; food.Save();
    drink.LogicalID = 2; drink.Description = QStringLiteral("Drink"); drink.DepartmentID = 2; drink.Save();
    storeCategory(1, QStringLiteral("Mains"), food.ID);
    storeCategory(2, QStringLiteral("Beer"), drink.ID);
    for (bool db : {false, true}) {
        TmgrStockCategory m;
        m.LoadFromReferenceFlag = !db;
        m.Filter.ExcludeDepartmentID = 1;
        EXPECT_EQ(logicalIDs(m), (QList<qint32>{2})) << db;
    }
}

// Runs each TEST_P above once for every engine in DB_ENGINES; without this line they would have no
// parameter to run with.
INSTANTIATE_TEST_SUITE_P(Engines, CategoryTest, DB_ENGINES);

} // namespace
} // namespace stocktest
