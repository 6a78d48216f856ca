// Volunteer groups with their category links, report lists with their
// entries, and the batch stores of departments, volunteer groups, report
// lists and their entries, keypad keys and keypad menus, on both engines.

#include "objects/venue/venuestores.h"
#include "tests/objects/venue/venuefixture.h"

using namespace framework::bo;
using namespace objects::venue;

namespace venuetest {
namespace {

// The fixture for this suite. Its helpers put rows in place by SQL or through Save, and turn a
// link list into text, so a test can compare a whole list, order and removals included, in one
// line.
class VolunteerGroupTest : public VenueTest {
protected:
    // The numbers have gaps on purpose: a list naming 44 finds no category. Both %1 marks take the
    // same number, so category 3 is described as "Cat 3".
    void categories() {
        for (int n : {3, 7, 9, 12})
            Exec(QStringLiteral("insert into tblCategory (LogicalID, Description) values (%1, 'Cat %1')").arg(n));
    }
    // Saves a new group and hands back the ID that Save put into the object; the tests use it as a
    // key in their SQL. A department of 0 stands for a group without one.
    qint32 group(const QString& name, bool deleted = false, qint32 department = 0) {
        TVolunteerGroup g;
        g.Description = name;
        g.IsDeleted = deleted;
        g.Department.ID = department;
        g.Save();
        return g.ID;
    }
    // The links' numbers, removed ones marked with a minus.
    static QStringList links(const TmgrVolunteerGroupCategory& list) {
        QStringList out;
        // Kept in a variable so that it lives until the return, past the last use of the raw
        // pointers below.
        auto g = list.LockList();
        for (const auto& o : list.GetList()) {
            // An unchecked cast: it holds as long as the list has no objects of another type.
            auto* l = static_cast<TVolunteerGroupCategory*>(o.get());
            out << (l->IsRemoved() ? QStringLiteral("-") : QString()) + QString::number(l->Category.LogicalID);
        }
        return out;
    }
};

TEST_P(VolunteerGroupTest, NamesCountDeletedGroupsAndListsComeByNameWithoutDeletedOnes) {
    Exec(QStringLiteral("insert into tblDepartment (Description, IsDeleted) values ('Clubs', 'N')"));
    const qint32 clubs = qint32(Number(QStringLiteral("select ID from tblDepartment")));
    const qint32 five = group(QStringLiteral("Rotary"), false, clubs);
    group(QStringLiteral("Lions"));
    // The first argument is the group asking. It is the sole holder of the name here, in either
    // spelling of the case, so its own row must not count as a clash.
    EXPECT_FALSE(VolunteerGroupNameExists(five, QStringLiteral("Rotary")));
    EXPECT_FALSE(VolunteerGroupNameExists(five, QStringLiteral("rotary")));
    // The quotes in the name also take Save through text that would break an SQL string if it were
    // pasted in raw. The update then gives this deleted row the same name as group five.
    const qint32 six = group(QStringLiteral("Rotary 'old'"), true);
    Exec(QStringLiteral("update tblVolunteerGroup set Description = 'Rotary' where ID = %1").arg(six));
    EXPECT_TRUE(VolunteerGroupNameExists(five, QStringLiteral("Rotary")));

    TmgrVolunteerGroup fromDB;
    // With the flag off, Load reads the table instead of the shared reference list.
    fromDB.LoadFromReferenceFlag = false;
    fromDB.Load();
    // Three rows exist, but the deleted one is left out. Lions comes before Rotary although it was
    // saved later, and the department's description is filled in from an ID alone.
    ASSERT_EQ(fromDB.GetCount(), 2);
    EXPECT_EQ(fromDB.GetItem(0)->Description, QStringLiteral("Lions"));
    EXPECT_EQ(fromDB.GetItem(1)->Department.Description, QStringLiteral("Clubs"));

    // Deleted ones: only a database load can give them.
    TmgrVolunteerGroup deleted;
    deleted.Filter.Deleted = bfFilterYes;
    deleted.Load();
    EXPECT_EQ(deleted.GetCount(), 0);
    TmgrVolunteerGroup deletedDB;
    deletedDB.LoadFromReferenceFlag = false;
    deletedDB.Filter.Deleted = bfFilterYes;
    deletedDB.Load();
    ASSERT_EQ(deletedDB.GetCount(), 1);
    EXPECT_EQ(deletedDB.GetItem(0)->ID, six);

    // A removed group keeps its row.
    TVolunteerGroup lions;
    lions.ID = qint32(Number(QStringLiteral("select ID from tblVolunteerGroup where Description = 'Lions'")));
    lions.Load();
    lions.SetRemoved();
    lions.Save();
    EXPECT_EQ(Text(QStringLiteral("select IsDeleted from tblVolunteerGroup where ID = %1").arg(lions.ID)), QStringLiteral("Y"));
}

// Numbers compare by value: "03" keeps the link of category 3.
TEST_P(VolunteerGroupTest, LogicalIDListsCompareByValueAndLinkOnlyCategoriesThatExist) {
    categories();
    TVolunteerGroup g;
    g.Description = QStringLiteral("Scouts");
    // Comes before Categories is dereferenced. With false as second argument the new group starts
    // with an empty list; the call with true on "back" below is followed by the stored links being
    // there.
    g.ActivateSubjects(true, false);
    TmgrVolunteerGroupCategory& list = *g.Categories;
    list.SetLogicalIDList(QStringLiteral("3,7,9"));
    EXPECT_EQ(list.GetLogicalIDList(), QStringLiteral("3,7,9"));

    // The cases run in turn on one list, so each result builds on the one before. A number left
    // out keeps its place and is marked removed: "3,9" turns 3,7,9 into 3,-7,9. In "0,x,,12" only
    // 12 names a category, so 3 goes too and 12 is added at the end.
    const struct {
        const char* text;
        QStringList after;
    } cases[] = {
        {"3,9", {"3", "-7", "9"}},
        {"03,9", {"3", "-7", "9"}},
        {"03", {"3", "-7", "-9"}},
        {"0,x,,12", {"-3", "-7", "-9", "12"}},
        {"7,12,44", {"-3", "7", "-9", "12"}}, // 7 listed again comes back; no category 44
    };
    for (const auto& c : cases) {
        list.SetLogicalIDList(QString::fromLatin1(c.text));
        EXPECT_EQ(links(list), c.after) << c.text;
    }
    list.GetItem(0)->CommissionPercentage = 12.345;
    g.Save();
    ASSERT_GT(g.ID, 0);
    // After the last case the list is -3,7,-9,12, so rows for 7 and 12 are expected and none for
    // the removed links. The next check makes sure that no link was stored for a number without a
    // category.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblVolunteerGroupCategory where VolunteerGroupID = %1").arg(g.ID)), 2);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblVolunteerGroupCategory where CategoryID = 0")), 0);

    TVolunteerGroup back;
    back.LoadFromReferenceFlag = false;
    back.ID = g.ID;
    back.Load();
    back.ActivateSubjects(true, true);
    ASSERT_EQ(back.Categories->GetCount(), 2);
    // The order is that of the text, not the number: "Cat 12" sorts before "Cat 7", which gives
    // "12,7".
    back.Categories->SortByCategoryDescription();
    EXPECT_EQ(back.Categories->GetLogicalIDList(), QStringLiteral("12,7"));

    // Imports add each category once and take removed links back.
    TmgrStockCategory all;
    all.Load();
    TVolunteerGroup fresh;
    fresh.ActivateSubjects(true, false);
    fresh.Categories->ImportCategories(&all);
    // Item 1 is category 7. The second import must revive this link; adding a new one would give
    // 3,-7,9,12,7.
    fresh.Categories->GetItem(1)->SetRemoved();
    fresh.Categories->ImportCategories(&all);
    EXPECT_EQ(links(*fresh.Categories), (QStringList{"3", "7", "9", "12"}));
    // Never loaded, so it is empty: an exclusive import from it has nothing to keep and marks each
    // link removed.
    TmgrStockCategory none;
    none.LoadFromReferenceFlag = false;
    fresh.Categories->ImportCategoriesExclusive(&none);
    EXPECT_EQ(links(*fresh.Categories), (QStringList{"-3", "-7", "-9", "-12"}));
}

TEST_P(VolunteerGroupTest, ReportListsReadByNumberAndEntriesOnlyOfTheirOwnList) {
    // Saves a list with two entries in a chain: entry 1 has parent 0, entry 2 has parent 1. The
    // entries are not saved one by one; they are marked changed and go in with their owner's Save.
    auto list = [&](qint32 logical, const QString& name) {
        TReportList l;
        l.LogicalID = logical;
        l.Description = name;
        l.ActivateSubjects(true, false);
        for (int n = 1; n <= 2; ++n) {
            TReportListReport* r = l.Reports->Add();
            r->Description = QStringLiteral("%1 entry %2").arg(name).arg(n);
            r->NodeIndex = n;
            r->ParentNodeIndex = n - 1;
            r->Data = 100 + n;
        }
        l.Reports->SetChanged();
        l.Save();
        return l.ID;
    };
    const qint32 first = list(7, QStringLiteral("Daily"));
    const qint32 second = list(8, QStringLiteral("Weekly"));
    EXPECT_FALSE(ReportListNameExists(first, QStringLiteral("Daily")));
    EXPECT_TRUE(ReportListNameExists(second, QStringLiteral("Daily")));

    TReportList byNumber;
    // The ID is left unset. MatchByKey makes Load look the row up by LogicalID 7, and the ID must
    // come out of that load.
    byNumber.LoadFromReferenceFlag = false;
    byNumber.LogicalID = 7;
    byNumber.MatchByKey = true;
    byNumber.Load();
    EXPECT_EQ(byNumber.ID, first);
    byNumber.ActivateSubjects(true, true);
    ASSERT_EQ(byNumber.Reports->GetCount(), 2);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblReportListReport where ReportListID = %1").arg(first)), 2);

    // An entry list of one list and a list of IDs: only the IDs of that list.
    const QString weeklyEntry = QString::number(Number(
        QStringLiteral("select min(ID) from tblReportListReport where ReportListID = %1").arg(second)));
    TmgrReportListReport entries;
    EXPECT_EQ(entries.ObjectByDescription(QStringLiteral("Daily entry 1")), nullptr); // not loaded
    entries.ReportList = &byNumber;
    // One ID from each list goes into the filter, while ReportList names only the first. Both
    // conditions must hold, so one entry is left; the filter alone would give two.
    entries.Filter.IDList = QString::number(byNumber.Reports->GetItem(0)->ID) + QLatin1Char(',') + weeklyEntry;
    entries.Load();
    ASSERT_EQ(entries.GetCount(), 1);
    EXPECT_EQ(entries.GetItem(0)->Description, QStringLiteral("Daily entry 1"));
    EXPECT_EQ(entries.GetItem(0)->ReportListID, first);

    // Removing a list removes its entries.
    byNumber.SetRemoved();
    byNumber.Save();
    // Unlike a volunteer group, a removed report list loses its row. Of two lists with two entries
    // each, one list and its two entries stay.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblReportList")), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblReportListReport")), 2);
}

TEST_P(VolunteerGroupTest, StoresOfDepartmentsGroupsAndReportListsTakeTheirLists) {
    for (const char* d : {"Bars", "Food", "Old"})
        Exec(QStringLiteral("insert into tblDepartment (Description, IsDeleted) values ('%1', '%2')")
                 .arg(QLatin1String(d), QLatin1String(qstrcmp(d, "Old") == 0 ? "Y" : "N")));
    const qint32 food = qint32(Number(QStringLiteral("select ID from tblDepartment where Description = 'Food'")));
    TDepartmentStakkum departments;
    QStringList popped;
    TDepartment d;
    // CreateStak gives a number for the batch, and PopStak fills the passed object from it until
    // it answers false. The same object is reused for each pop, so its values must be taken inside
    // the loop.
    const int all = departments.CreateStak();
    while (departments.PopStak(all, &d))
        popped << d.Description;
    EXPECT_EQ(popped, (QStringList{"Bars", "Food"}));
    // The "x" is no number and is passed over, so the batch holds one department and the second
    // pop answers false.
    const int one = departments.CreateStakSet(QString::number(food) + QStringLiteral(",x"));
    ASSERT_TRUE(departments.PopStak(one, &d));
    EXPECT_EQ(d.ID, food);
    EXPECT_FALSE(departments.PopStak(one, &d));

    const qint32 a = group(QStringLiteral("A")), b = group(QStringLiteral("B"));
    group(QStringLiteral("C"));
    TVolunteerGroupStakkum groups;
    // Group C is there to show that a set batch leaves out what it does not name.
    const int two = groups.CreateStakSet(QStringLiteral("%1,%2").arg(a).arg(b));
    TVolunteerGroup g;
    int count = 0;
    while (groups.PopStak(two, &g))
        ++count;
    EXPECT_EQ(count, 2);

    TReportList l1, l2;
    for (TReportList* l : {&l1, &l2}) {
        l->Description = l == &l1 ? QStringLiteral("One") : QStringLiteral("Two");
        l->ActivateSubjects(true, false);
        l->Reports->Add()->Description = QStringLiteral("entry");
        l->Reports->SetChanged();
        l->Save();
    }
    // The whole batch reads the table even once the reference list is loaded.
    ReportListRef->Load();
    // Inserted by SQL after the reference list was loaded, so that list knows two report lists. A
    // count of 3 below proves that the batch came from the table.
    Exec(QStringLiteral("insert into tblReportList (LogicalID, Description) values (3, 'Three')"));
    TReportListStakkum lists;
    TReportList out;
    const int whole = lists.CreateStak();
    count = 0;
    while (lists.PopStak(whole, &out))
        ++count;
    EXPECT_EQ(count, 3);
    const int set = lists.CreateStakSet(QStringLiteral("%1,%2").arg(l1.ID).arg(l2.ID));
    count = 0;
    while (lists.PopStak(set, &out))
        ++count;
    EXPECT_EQ(count, 2);

    TReportListReportStakkum reports;
    // Both lists have an entry with the same description, so only ReportListID can tell whose
    // entry was popped.
    const int ofTwo = reports.CreateStakByReportList(l2.ID);
    TReportListReport r;
    ASSERT_TRUE(reports.PopStak(ofTwo, &r));
    EXPECT_EQ(r.ReportListID, l2.ID);
    EXPECT_FALSE(reports.PopStak(ofTwo, &r));
    const int ofNone = reports.CreateStakByReportList(9999);
    EXPECT_FALSE(reports.PopStak(ofNone, &r));
    EXPECT_TRUE(handler().boxes.isEmpty()) << handler().boxes.join('|').toStdString();
}

TEST_P(VolunteerGroupTest, KeypadKeyAndMenuBatchesHoldOneKeypadsKeysAndNodes) {
    TKeypad k;
    // The key and menu stores below are asked for keypad 3, which is this number and not the row's
    // ID.
    k.LogicalID = 3;
    k.Description = QStringLiteral("Bar");
    k.ActivateSubjects(true, false);
    for (int n : {12, 200, 5}) {
        TKeypadKey* key = k.Keys->Add();
        key->LogicalID = n;
        key->Description = QStringLiteral("Key %1").arg(n);
    }
    k.Keys->SetChanged();
    k.Save();
    ASSERT_GT(k.ID, 0);
    TmgrKeypadMenu nodes;
    nodes.Keypad = &k;
    // The pairs make a small tree: 1 at the top, 2 and 3 under 1, and 4 under 2.
    for (auto [node, root] : {std::pair{1, 0}, {2, 1}, {3, 1}, {4, 2}}) {
        TKeypadMenu* m = nodes.Add();
        m->NodeIndex = node;
        m->RootNodeIndex = root;
        m->Description = QStringLiteral("Node %1").arg(node);
    }
    nodes.SetChanged();
    nodes.Save();

    TKeypadKeyStakkum keys;
    // Empties a batch and collects one field of each object. The target comes by value, so every
    // call works on its own object.
    const auto drain = [](auto& store, int id, auto target, auto field) {
        QList<qint32> out;
        while (store.PopStak(id, &target))
            out << target.*field;
        return out;
    };
    EXPECT_EQ(drain(keys, keys.CreateStak(3), TKeypadKey(), &TKeypadKey::LogicalID).size(), 3);
    EXPECT_EQ(drain(keys, keys.CreateStakSet(3, QStringLiteral("5,200,x")), TKeypadKey(), &TKeypadKey::LogicalID).size(), 2);
    // A keypad that does not exist still gets a batch, only an empty one. The count of 3 includes
    // the two batches already drained: running empty does not close them.
    const int unknown = keys.CreateStak(77);
    EXPECT_EQ(keys.CountStak(), 3);
    EXPECT_TRUE(drain(keys, unknown, TKeypadKey(), &TKeypadKey::LogicalID).isEmpty());

    TKeypadMenuStakkum menus;
    EXPECT_EQ(drain(menus, menus.CreateStak(3), TKeypadMenu(), &TKeypadMenu::NodeIndex).size(), 4);
    // Parent 0 gives the whole tree, node 4 included, while parent 1 gives just its direct
    // children 2 and 3.
    EXPECT_EQ(drain(menus, menus.CreateStakParentNode(3, 0), TKeypadMenu(), &TKeypadMenu::NodeIndex).size(), 4);
    QList<qint32> under = drain(menus, menus.CreateStakParentNode(3, 1), TKeypadMenu(), &TKeypadMenu::NodeIndex);
    std::sort(under.begin(), under.end());
    EXPECT_EQ(under, (QList<qint32>{2, 3}));
    EXPECT_TRUE(drain(menus, menus.CreateStak(77), TKeypadMenu(), &TKeypadMenu::NodeIndex).isEmpty());
    EXPECT_TRUE(handler().boxes.isEmpty()) << handler().boxes.join('|').toStdString();

    // Makes the next load fail. It has to come after the check that no box was shown so far. A
    // failed load still returns a batch number, shows exactly one box, and leaves a batch that can
    // be closed.
    Exec(QStringLiteral("drop table tblKeypadMenu"));
    const int failed = menus.CreateStakParentNode(3, 1);
    EXPECT_GT(failed, 0);
    EXPECT_EQ(handler().boxes, QStringList{QStringLiteral("CreateStakParentNode : Error occurred while loading.")});
    EXPECT_TRUE(menus.CloseStack(failed));
}

// Runs each test above once per engine in DB_ENGINES.
INSTANTIATE_TEST_SUITE_P(Engines, VolunteerGroupTest, DB_ENGINES);

} // namespace
} // namespace venuetest
