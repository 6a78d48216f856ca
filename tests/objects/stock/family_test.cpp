/*
 * Tests stock families: how the stored links to groups, categories and items resolve into members,
 * and how those members are read, searched and combined. Saving a family writes its link lists and
 * queues an update for the tills. The member objects themselves are only read, so the tests place
 * rows in tblStockFamilyItem with SQL and check that saves leave them alone. Lists and departments
 * are read on first use, and several tests depend on that order. Set operations change the members
 * in memory, and a reload brings the stored ones back.
 */
#include "objects/stock/stockcategory.h"
#include "objects/stock/stockfamily.h"
#include "objects/stock/stockfamilyitem.h"
#include "objects/venue/department.h"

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
    // Whole numbers are added until the length is reached, so the result can run over it but never
    // ends in half an id: idList(4) gives "1,2,3", five characters.
    for (int i = 1; s.size() < length; ++i)
        s += (s.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(i);
    return s;
}

TEST(FamilyLists, PartsAreCutAtTheFirstCommaFromPositionThreeThousand) {
    // Starts as true so that the false expected below proves the function wrote it.
    bool more = true;
    // Exactly 2999 characters, one short of the cutting position, so everything has to stay in the
    // first part.
    const QString short_ = idList(2999).left(2999);
    QStringList parts = FamilyListParts(short_, &more);
    EXPECT_EQ(parts[0], short_);
    EXPECT_TRUE(parts[1].isEmpty());
    EXPECT_FALSE(more);

    const QString long_ = idList(7000);
    parts = FamilyListParts(long_, &more);
    // Index 2999 counts from 0 and is therefore position 3000. The comma found there belongs to
    // neither part.
    const qsizetype comma = long_.indexOf(QLatin1Char(','), 2999);
    EXPECT_EQ(parts[0], long_.left(comma));
    // Each cut falls a little after 3000 characters, so about 7000 need three parts and leave the
    // fourth empty. Joining the filled parts with commas must give back the full list.
    EXPECT_TRUE(parts[3].isEmpty());
    parts.removeAll(QString());
    EXPECT_EQ(parts.join(QLatin1Char(',')), long_);
    EXPECT_FALSE(more);

    // Four parts hold little more than 12000 characters. The rest of a 14000 character list does
    // not fit, and the flag has to say so.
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
    // ALE becomes a member by way of its category and the family's group, ONE by its own id in the
    // item list.
    auto ale = storeItem(QStringLiteral("ALE"), 1, beer->ID);
    auto single = storeItem(QStringLiteral("ONE"), 2);
    auto gone = storeItem(QStringLiteral("GONE"), 3);
    // This item is named in the list as well, but a removed item must not appear among the
    // members.
    gone->SetRemoved();
    gone->Save();

    TStockFamily f;
    f.Description = QStringLiteral("Bar");
    f.GroupIDs = QString::number(g.ID);
    // Far more than four parts: the single item sits at the end.
    f.StockIDs = QStringLiteral("abc,") + idList(14000) + QStringLiteral(",%1,%2").arg(single->ID).arg(gone->ID);
    // The lists are assigned directly, so the test itself marks the links as changed.
    f.LinksChanged = true;
    // Storing the items above may have queued updates of its own. The queue is emptied so that
    // only the family's save shows below.
    Exec("delete from tblTillUpdate");
    f.Save();
    ASSERT_TRUE(f.DB->IsLoaded());
    EXPECT_TRUE(handler().boxes.isEmpty()) << handler().boxes.join(QLatin1Char('\n')).left(600).toStdString();
    EXPECT_TRUE(rec_.logs.filter(QStringLiteral("Error in")).isEmpty()) << rec_.logs.filter(QStringLiteral("Error in")).join(QLatin1Char(10)).left(900).toStdString();
    EXPECT_EQ(f.GetStockFamilyGroupIDs(), QString::number(g.ID));
    // Every id of the list arrives, the last one too.
    const QString lastOfList = idList(14000).section(QLatin1Char(','), -1);
    EXPECT_TRUE(f.GetStockFamilyStockIDs().split(QLatin1Char(',')).contains(lastOfList));
    // Exactly two items: the removed one is left out, and ids that match no item add nothing.
    EXPECT_EQ(f.MemberStockIDs(), (QList<qint32>{ale->ID, single->ID}));
    EXPECT_EQ(queued(1), QStringList{QStringLiteral("50:%1").arg(f.ID)});
    // The log notes the overflow although every id was stored.
    const QString log = logLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("(more ids followed the fourth part)"))) << log.right(300).toStdString();

    // An item put into a category of the family's group queues the family.
    Exec("delete from tblTillUpdate");
    storeItem(QStringLiteral("STOUT"), 4, beer->ID);
    EXPECT_EQ(queued(1), QStringList{QStringLiteral("50:%1").arg(f.ID)});

    // A category moved to another group queues the families of both groups.
    Exec("delete from tblTillUpdate");
    // Group 5 is linked to no family, so the single entry comes from the group the category left,
    // whose family has just lost its members.
    beer->GroupID = 5;
    beer->SetChanged();
    beer->Save();
    EXPECT_EQ(queued(1), QStringList{QStringLiteral("50:%1").arg(f.ID)});

    // Removing clears every link: one till update, three empty lists.
    Exec("delete from tblTillUpdate");
    f.SetRemoved();
    f.Save();
    EXPECT_EQ(Number("select count(*) from tblStockFamily"), 0);
    // One entry for the family, however many links were cleared.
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
    // The third row puts ALE into another family id. It would show up in the list if the family
    // filter were not applied.
    Exec(QStringLiteral("insert into tblStockFamilyItem (FamilyID, StockID) values (%1, %2), (%1, %3), (%4, %2)")
             .arg(bar.ID)
             .arg(ale->ID)
             .arg(one->ID)
             .arg(bar.ID + 1));

    TmgrStockFamilyItem members;
    members.Filter.Family = &bar;
    // No Load comes before this: the look-up reads the list itself, using the filter set above.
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
    // A look-up by code finds nothing here, even for the code of an item that is a member.
    EXPECT_EQ(members.ObjectByCode(QStringLiteral("ALE")), nullptr);

    // The companion: the stub's description as the one sub-item, the
    // member as the row's data, no code combo, removed ones inactive.
    ASSERT_NE(found->GUI->Declared(), nullptr);
    EXPECT_STREQ(found->GUI->Declared()->name, "TStockFamilyItemGUI");
    QTreeView view;
    members.GUI->LoadListview(&view);
    auto* model = qobject_cast<QStandardItemModel*>(view.model());
    ASSERT_EQ(model->rowCount(), 2);
    // Column 0 is the row's own text, which stays empty, and column 1 is the description. The
    // row's object hangs on the item in column 0.
    ASSERT_EQ(model->columnCount(), 2);
    QStringList shown;
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(model->item(r, 0)->text(), QString());
        shown << model->item(r, 1)->text();
        EXPECT_EQ(framework::bo::ObjectOfItem(model->item(r, 0)), members.GetItem(r));
    }
    // Both sides are sorted because only the set of descriptions matters; the loop above has
    // already tied each row to its member.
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
    // The stub is pointed at another item on purpose. If any save below wrote the member, either
    // the row count or the StockID checked at the end would change.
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

TEST_P(FamilyTest, FamilyLinksAreReadInRowOrderAndAListFindsAFamilyByItsExactDescription) {
    TStockFamily bar, spirits;
    bar.Description = QStringLiteral("Bar");
    bar.Save();
    spirits.Description = QStringLiteral("Spirits");
    spirits.Save();
    ASSERT_GT(spirits.ID, 0);
    EXPECT_EQ(bar.GetStockFamilyFamilyIDs(), QString());
    // The expected texts follow the order in which the rows are inserted. The 7 needs no stored
    // family, since the links are returned as plain ids.
    Exec(QStringLiteral("insert into tblStockFamilyFamily (StockFamilyID, FamilyID) values (%1, %2), (%1, 7), (%2, %1)")
             .arg(bar.ID)
             .arg(spirits.ID));
    EXPECT_EQ(bar.GetStockFamilyFamilyIDs(), QStringLiteral("%1,7").arg(spirits.ID));
    EXPECT_EQ(spirits.GetStockFamilyFamilyIDs(), QString::number(bar.ID));

    TmgrStockFamily families;
    EXPECT_EQ(families.ObjectByDescription(QStringLiteral("Bar")), nullptr) << "the list is not loaded for it";
    families.Load();
    TStockFamily* found = families.ObjectByDescription(QStringLiteral("Bar"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ID, bar.ID);
    // Other case, a mere beginning and a trailing blank must all miss.
    for (const char* other : {"bar", "BAR", "Ba", "Bar "})
        EXPECT_EQ(families.ObjectByDescription(QLatin1String(other)), nullptr) << other;
}

TEST_P(FamilyTest, TheDepartmentIsReadOnFirstUseAndFollowsItsId) {
    venue::TDepartment bars, kiosks;
    bars.Description = QStringLiteral("Bars");
    bars.Save();
    kiosks.Description = QStringLiteral("Kiosks");
    kiosks.Save();
    ASSERT_GT(kiosks.ID, 0);

    TStockFamily f;
    // Without an id the getter still returns a department, an empty one, so callers need no null
    // check.
    EXPECT_EQ(f.GetDepartment().ID, 0);
    EXPECT_EQ(f.GetDepartment().Description, QString());
    f.Description = QStringLiteral("Bar");
    f.DepartmentID = bars.ID;
    f.Save();
    EXPECT_EQ(f.GetDepartment().Description, QStringLiteral("Bars"));

    TStockFamily read;
    read.ID = f.ID;
    // Reads the row through the DB part directly, so the department has to come from the getter on
    // first use.
    read.DB->SetNew();
    read.DB->Load();
    ASSERT_TRUE(read.DB->IsLoaded());
    EXPECT_EQ(read.GetDepartment().ID, bars.ID);
    EXPECT_EQ(read.GetDepartment().Description, QStringLiteral("Bars"));
    // Only the id is assigned. The getter has to notice that the department it holds belongs to
    // another id.
    read.DepartmentID = kiosks.ID;
    EXPECT_EQ(read.GetDepartment().Description, QStringLiteral("Kiosks")) << "a changed id reads the department again";

    // Goes the other way: handing over a department also sets the id.
    f.SetDepartment(kiosks);
    EXPECT_EQ(f.DepartmentID, kiosks.ID);
    EXPECT_EQ(f.GetDepartment().Description, QStringLiteral("Kiosks"));
    TStockFamily copy;
    copy.Assign(&f);
    EXPECT_EQ(copy.DepartmentID, kiosks.ID);
    EXPECT_EQ(copy.GetDepartment().Description, QStringLiteral("Kiosks"));
    // A source whose id moved on since its department was read passes on
    // the id, not the department read before.
    f.DepartmentID = bars.ID;
    // The source now has the id of Bars but still holds Kiosks from the last read. Copying both as
    // they stand would give the target a department that does not match its id.
    TStockFamily second;
    second.Assign(&f);
    EXPECT_EQ(second.DepartmentID, bars.ID);
    EXPECT_EQ(second.GetDepartment().Description, QStringLiteral("Bars"));
    // Clear has to drop the department as well as the id, or the getter would go on showing
    // Kiosks.
    copy.Clear();
    EXPECT_EQ(copy.DepartmentID, 0);
    EXPECT_EQ(copy.GetDepartment().ID, 0);
    EXPECT_EQ(copy.GetDepartment().Description, QString());
}

INSTANTIATE_TEST_SUITE_P(Engines, FamilyTest, DB_ENGINES);

// The family's members as its subject: read when asked, looked up by
// position and by stub, summarised, and reshaped by the set operations in
// memory only (the member table keeps its rows).
class FamilyMembersTest : public StockTest {
protected:
    // A stored family holding the stocks as members, in this order.
    std::unique_ptr<TStockFamily> family(const QString& name, const std::vector<const objects::TStock*>& stocks) {
        // Checked with EXPECT because the ASSERT macros return without a value and cannot be used
        // in a function that returns one.
        auto f = std::make_unique<TStockFamily>();
        f->Description = name;
        f->Save();
        EXPECT_GT(f->ID, 0);
        // One insert per item keeps the rows in the given order, on which the expected names in
        // the tests rely.
        for (const objects::TStock* s : stocks)
            Exec(QStringLiteral("insert into tblStockFamilyItem (FamilyID, StockID) values (%1, %2)").arg(f->ID).arg(s->ID));
        return f;
    }
    static QStringList names(TStockFamily& f) {
        QStringList out;
        // Positions count from 1, and the first null ends the walk.
        for (int n = 1; f.StockItem(n); ++n)
            out << f.StockStubName(n);
        return out;
    }
};

TEST_P(FamilyMembersTest, SubjectReadsTheMembersAndAnswersByPositionAndStub) {
    std::vector<std::unique_ptr<objects::TStock>> s;
    for (int i = 1; i <= 6; ++i)
        s.push_back(storeItem(QStringLiteral("S%1").arg(i), i));
    auto six = family(QStringLiteral("Six"), {s[0].get(), s[1].get(), s[2].get(), s[3].get(), s[4].get(), s[5].get()});
    auto five = family(QStringLiteral("Five"), {s[0].get(), s[1].get(), s[2].get(), s[3].get(), s[4].get()});
    auto none = family(QStringLiteral("None"), {});

    TStockFamily f;
    // Only the id is given. The members are read when GetItems is first asked for them.
    f.ID = six->ID;
    f.Load();
    ASSERT_TRUE(f.DB->IsLoaded());
    EXPECT_EQ(f.GetItems().GetCount(), 6);
    EXPECT_EQ(f.StockItem(1)->Family, &f);
    EXPECT_EQ(f.StockStub(6)->ID, s[5]->ID);
    // Both ends of the range: 0 and -1 lie before the first member, 7 just after the sixth. Each
    // gives null or an empty text.
    for (int n : {0, -1, 7}) {
        EXPECT_EQ(f.StockItem(n), nullptr) << n;
        EXPECT_EQ(f.StockStub(n), nullptr) << n;
        EXPECT_EQ(f.StockStubName(n), QString()) << n;
    }
    EXPECT_TRUE(f.HasStockStub(s[2].get()));
    objects::TStock stranger;
    // An id well above the stored ones, so it cannot belong to a member.
    stranger.ID = s[5]->ID + 100;
    EXPECT_FALSE(f.HasStockStub(&stranger));
    EXPECT_FALSE(f.HasStockStub(nullptr));
    EXPECT_TRUE(f.StockExistsInItems(s[0]->ID));
    EXPECT_FALSE(f.StockExistsInItems(stranger.ID));

    const QString firstFive = QStringList{s[0]->Description, s[1]->Description, s[2]->Description, s[3]->Description,
                                          s[4]->Description}
                                  .join(QStringLiteral(" , "));
    // Six members with a limit of five: the dots stand for the one not shown. The family of
    // exactly five below gets none.
    EXPECT_EQ(f.StockStubNames(5), firstFive + QStringLiteral(" ..."));
    TStockFamily f5;
    f5.ID = five->ID;
    f5.Load();
    EXPECT_EQ(f5.StockStubNames(5), firstFive);
    // A removed member is passed over, and one removed at the end ends the
    // summary without the dots.
    f.StockItem(2)->SetRemoved();
    f.StockItem(6)->SetRemoved();
    const QString skipping =
        QStringList{s[0]->Description, s[2]->Description, s[3]->Description, s[4]->Description}.join(QStringLiteral(" , "));
    // Four members are left after the two removals, and all four fit the limit, so there are no
    // dots. With a limit of 2 more would follow, and the dots return.
    EXPECT_EQ(f.StockStubNames(4), skipping);
    EXPECT_EQ(f.StockStubNames(2), s[0]->Description + QStringLiteral(" , ") + s[2]->Description + QStringLiteral(" ..."));

    // A reload reads the rows again: edits in memory are gone.
    f.Load();
    // Load reads the family, and this call brings its members up again from the rows.
    f.ActivateSubjects(true, true);
    EXPECT_EQ(f.GetItems().GetCount(), 6);
    EXPECT_FALSE(f.StockItem(2)->IsRemoved());

    // No members, and a family never stored.
    TStockFamily empty;
    empty.ID = none->ID;
    empty.Load();
    EXPECT_EQ(empty.StockItem(1), nullptr);
    EXPECT_EQ(empty.StockStubNames(5), QString());
    EXPECT_FALSE(empty.HasStockStub(s[0].get()));
    TStockFamily fresh;
    EXPECT_EQ(fresh.GetItems().GetCount(), 0);

    // A copy takes the members; a clear empties them.
    TStockFamily copy;
    copy.Assign(&f);
    EXPECT_EQ(names(copy), names(f));
    // The copied members must point to their new family. A pointer to the source would dangle once
    // the source is gone.
    EXPECT_EQ(copy.StockItem(1)->Family, &copy);
    copy.Clear();
    // Looks at Items directly, because GetItems may read the members first.
    EXPECT_EQ(copy.Items->GetCount(), 0);
}

TEST_P(FamilyMembersTest, SetOperationsReshapeTheMembersInMemoryOnly) {
    auto a = storeItem(QStringLiteral("A"), 1);
    auto b = storeItem(QStringLiteral("B"), 2);
    auto c = storeItem(QStringLiteral("C"), 3);
    auto d = storeItem(QStringLiteral("D"), 4);
    // A recipe among the members: not supplied.
    Exec(QStringLiteral("update tblStock set StockType = 'R' where ID = %1").arg(c->ID));
    auto fa = family(QStringLiteral("FA"), {a.get(), b.get(), c.get(), d.get()});
    auto fb = family(QStringLiteral("FB"), {d.get(), b.get(), c.get()});
    auto fc = family(QStringLiteral("FC"), {c.get(), d.get()});
    const qint64 rows = Number("select count(*) from tblStockFamilyItem");
    // Each block loads its own family, so what one operation removes or adds in memory does not
    // reach the next block.
    auto loaded = [](qint32 id) {
        auto f = std::make_unique<TStockFamily>();
        f->ID = id;
        f->Load();
        return f;
    };

    {
        auto f = loaded(fa->ID);
        f->StripNonSuppliedItems();
        EXPECT_EQ(names(*f), (QStringList{a->Description, b->Description, d->Description}));
    }
    {
        // Intersection with another family; a null family does nothing.
        auto f = loaded(fa->ID);
        auto other = loaded(fb->ID);
        // The result keeps the order of the receiving family: B, C, D, although the other one
        // lists D, B, C.
        f->ImportInclusiveFamily(other.get());
        EXPECT_EQ(names(*f), (QStringList{b->Description, c->Description, d->Description}));
        f->ImportInclusiveFamily(nullptr);
        EXPECT_EQ(f->GetItems().GetCount(), 3);
    }
    {
        // Every member of the other, duplicates included, as new members.
        auto f = loaded(fc->ID);
        f->ImportFamily(fb.get());
        // The two own members stay in front, then the other family's three follow in their order:
        // 2 + 3 = 5, with C and D now there twice.
        EXPECT_EQ(names(*f), (QStringList{c->Description, d->Description, d->Description, b->Description, c->Description}));
        EXPECT_TRUE(f->StockItem(3)->IsNew());
        EXPECT_EQ(f->StockItem(3)->Family, f.get());
        f->ImportFamily(nullptr);
        EXPECT_EQ(f->GetItems().GetCount(), 5);
        // Five members are in memory, three of them new. The row count at the end of the test
        // shows that this save stored none of them.
        f->Save();
    }
    struct Case {
        const char* what;
        std::vector<qint32> families;
        QStringList want;
    };
    // The first family gives the order and the later ones only narrow it down. FA holds all four
    // items, so after FC it takes nothing away.
    const std::vector<Case> cases{
        {"in every further family", {fa->ID, fb->ID, fc->ID}, {c->Description, d->Description}},
        {"a further family holding every stub", {fc->ID, fa->ID}, {c->Description, d->Description}},
        {"a single family copies all", {fb->ID}, {d->Description, b->Description, c->Description}},
        {"no families", {}, {}},
    };
    for (const Case& k : cases) {
        TmgrStockFamily list;
        for (qint32 id : k.families) {
            TStockFamily* f = list.Add();
            f->ID = id;
            f->Load();
            // Reads the members now, so that the import below finds them in each family of the
            // list.
            f->GetItems();
        }
        TStockFamily target;
        target.ImportInclusiveFamilies(&list);
        EXPECT_EQ(names(target), k.want) << k.what;
    }
    TStockFamily target;
    target.ImportInclusiveFamilies(nullptr);
    EXPECT_EQ(target.GetItems().GetCount(), 0);
    // Compared with the count taken before the first operation: none of them added or deleted a
    // member row.
    EXPECT_EQ(Number("select count(*) from tblStockFamilyItem"), rows);
}

TEST_P(FamilyMembersTest, MembersCategoriesAreAddedOrRestoredInTheList) {
    auto beer = std::make_unique<TStockCategory>();
    beer->LogicalID = 1;
    beer->Description = QStringLiteral("Beer");
    beer->Save();
    auto wine = std::make_unique<TStockCategory>();
    wine->LogicalID = 2;
    wine->Description = QStringLiteral("Wine");
    wine->Save();
    auto ale = storeItem(QStringLiteral("ALE"), 1, beer->ID);
    auto lager = storeItem(QStringLiteral("LAGER"), 2, beer->ID);
    auto red = storeItem(QStringLiteral("RED"), 3, wine->ID);
    auto loose = storeItem(QStringLiteral("LOOSE"), 4);
    auto f = family(QStringLiteral("Bar"), {ale.get(), lager.get(), red.get(), loose.get()});

    TmgrStockCategory list;
    TStockCategory* known = list.Add();
    // The id is set separately after the copy, since the export has to recognise this entry as the
    // stored wine category.
    known->Assign(wine.get());
    known->ID = wine->ID;
    known->SetRemoved();
    TStockFamily bar;
    bar.ID = f->ID;
    bar.Load();
    bar.ExportCategories(&list);
    // Beer is added once although two members share it, wine is restored and not added a second
    // time, and the item without a category adds nothing.
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_FALSE(known->IsRemoved());
    ASSERT_NE(list.ByID(beer->ID), nullptr);
    EXPECT_EQ(list.ByID(beer->ID)->Description, beer->Description);
    // Without a list there is nothing to fill, and the call only has to return.
    bar.ExportCategories(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, FamilyMembersTest, DB_ENGINES);

} // namespace
} // namespace stocktest
