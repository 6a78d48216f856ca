// The clerk-type and discount-type pages of the system setup dialog, driven
// through their grids: numbering, renumbering, the access bits and bytes,
// the clerk updates of the tills, and the tblPLV rows of discount types.
#include <gtest/gtest.h>

#include "components/recordgrid.h"
#include "localdb/tabledefs.h"
#include "platform/localtables.h"
#include "tillstore/clerkclock.h"
#include "tests/setup/system/systemsite.h"
#include "tillstore/staffrecords.h"
#include "tillstore/tenderrecords.h"

using namespace systemtest;
using components::TOvcCustomTable1;
using tillstore::ClerkTypeStruct;
using tillstore::DiscountTypeStruct;

namespace {

// A missing type gives a view with null data and size 0, so the tests check data() before they
// trust a field, or use it to prove that a record is gone.
ClerkTypeStruct clerkType(const SystemSite& site, uint16_t n) {
    uint8_t* p = site.store(StoreKind::ClerkType).FindRecord(n);
    return ClerkTypeStruct(platform::ByteView(p, p ? ClerkTypeStruct::Size : 0));
}

// Slot and number are separate so that a test can place a deleted marker, a slot whose number is
// 0. This changes only the store in memory; the tests call SaveFile afterwards to put it on disk.
void putClerkType(SystemSite& site, uint16_t slot, uint16_t number, const char* name) {
    tillstore::Record<ClerkTypeStruct> r;
    r.Clear();
    r.setNumber(number);
    r.setName(QString::fromLatin1(name));
    site.store(StoreKind::ClerkType).PutRecord(slot, r.data(), 0, ClerkTypeStruct::Size);
}

bool clerkFlagged(const tillstore::TillStruct& t) { return t.update(tillstore::ukClerks) != 0; }
// Whether the clerk stands in the till's pending clerk list.
bool pendingClerk(const tillstore::TillStruct& t, int32_t clerk) {
    for (int i = 0; i < tillstore::TillStruct::PendingListLength; ++i)
        if (t.pending(tillstore::TillStruct::PendingClerks, i) == clerk) return true;
    return false;
}

// The main window's clerk table, with the clerks given as (ID, Type).
struct ClerkTable {
    platform::LocalDatabase db;
    // Builds the table from the program's own definition inside the site's folder, then registers
    // the address of the db member. The site must therefore outlive this object, and the object
    // must exist before a dialog needs to know which clerks have a type.
    ClerkTable(const SystemSite& site, std::initializer_list<std::pair<int, int>> clerks)
        : db(QStringLiteral("clerks"), site.folder.path()) {
        platform::LocalTable t(db, QStringLiteral("Clerks"));
        t.fieldDefs = localdb::NewTableFields(*localdb::FindTableDefinition(QStringLiteral("Clerks")));
        t.createTable();
        for (auto [id, type] : clerks) {
            platform::LocalQuery q(db);
            q.add(QStringLiteral("insert into Clerks (ID, Name, Type) values (%1, 'Clerk', %2)").arg(id).arg(type));
            q.ExecSQL();
        }
        tillstore::SetClerkDatabase(&db);
    }
    // Takes the registered pointer back before db is destroyed, so later code does not reach a
    // dead database.
    ~ClerkTable() { tillstore::SetClerkDatabase(nullptr); }
};

} // namespace

// Slot 2 holds a deleted marker between two live types, so the gap has to be reused before any
// slot after 3.
TEST(ClerkTypePage, AddTakesTheFirstFreeSlotAndRenumberRefusesANumberInUse) {
    SystemSite site;
    putClerkType(site, 1, 1, "Managers");
    putClerkType(site, 2, 0, "");   // a deleted marker
    putClerkType(site, 3, 3, "Bar staff");
    ASSERT_TRUE(site.store(StoreKind::ClerkType).SaveFile());
    {
        // The dialog lives in a block of its own, so the store is read only after OK and after the
        // dialog is gone.
        Dialog d(site);
        d.show(44);
        auto* grid = d.find<TOvcCustomTable1>("ggCTList");
        // The deleted marker gets no row: three slots are filled but two rows show.
        ASSERT_EQ(grid->RowList.size(), 2u);
        grid->btnAdd->click();
        ASSERT_EQ(grid->RowList.size(), 3u);
        const int added = rowOfKey(grid, 2);
        ASSERT_GT(added, 0);
        // Grid rows count the header as row 0 while the model does not, hence the minus one. The
        // new type is named after its number.
        EXPECT_EQ(grid->model()->displayText(added - 1, 1), QStringLiteral("Clerk type 2"));
        // Column 0 is the number. 1 belongs to Managers and is refused, whereas 5 is free, so the
        // record moves from 3 to 5.
        EXPECT_FALSE(grid->EditCell(rowOfKey(grid, 3), 0, QStringLiteral("1"))) << "number in use";
        EXPECT_TRUE(grid->EditCell(rowOfKey(grid, 3), 0, QStringLiteral("5")));
        d.ok();
    }
    EXPECT_EQ(clerkType(site, 3).data(), nullptr) << "nothing left at the old number";
    EXPECT_EQ(clerkType(site, 5).name(), QStringLiteral("Bar staff"));
    EXPECT_EQ(clerkType(site, 2).name(), QStringLiteral("Clerk type 2"));
    EXPECT_EQ(clerkType(site, 1).name(), QStringLiteral("Managers"));
}

// Clerk 11 has the type that is edited and clerk 12 the one that is only visited, so a flag set
// too widely shows up as clerk 12 in a pending list.
TEST(ClerkTypePage, AccessBitsAndModuleBytesReachTheRecordAndFlagTheClerksOfThatTypeOnly) {
    SystemSite site;
    putClerkType(site, 1, 1, "Managers");
    putClerkType(site, 2, 2, "Bar staff");
    ASSERT_TRUE(site.store(StoreKind::ClerkType).SaveFile());
    ClerkTable clerks(site, {{11, 2}, {12, 1}});
    // The module panel depends on this setting, so it is set before the dialog is built.
    tillstore::SystemSettings().setClerkLogonAtServer(1);
    {
        Dialog d(site);
        d.show(44);
        auto* types = d.find<TOvcCustomTable1>("ggCTList");
        auto* access = d.find<TOvcCustomTable1>("ggAccessList");
        auto* modules = d.find<TOvcCustomTable1>("ggPDataList");
        // isHidden reports the panel's own state and does not need the window to be on screen, as
        // isVisible would.
        EXPECT_FALSE(d.find<QWidget>("Panel44")->isHidden()) << "clerk logon on, file mode";
        ASSERT_EQ(access->RowList.size(), 7u);
        // The access and module grids show the active type, so type 2 must be selected before
        // anything is edited in them.
        types->MoveActiveCell(rowOfKey(types, 2), 1);
        // Nine server areas, keyed area + 1.
        ASSERT_EQ(modules->RowList.size(), 9u);
        EXPECT_EQ(modules->model()->displayText(rowOfKey(modules, 5) - 1, 0), QStringLiteral("Locations"));
        ASSERT_TRUE(access->EditCell(3, 0, 1));
        // Key 5 is area 4, so the value 2 must turn up in accessRight(4) below.
        ASSERT_TRUE(modules->EditCell(rowOfKey(modules, 5), 1, 2));   // Read-Only
        // Leaving the row takes the edits into type 2, not into type 1.
        types->MoveActiveCell(rowOfKey(types, 1), 1);
        // Model row 2 is grid row 3, the one just ticked for type 2. Unchecked here shows that the
        // grid was loaded again for type 1.
        EXPECT_EQ(access->model()->data(access->model()->index(2, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
        d.ok();
    }
    // The third access row sets 1 << 2, which is 4.
    EXPECT_EQ(clerkType(site, 2).userGroups(), 4) << "row 3 is bit 2";
    EXPECT_EQ(clerkType(site, 2).accessRight(4), 2);
    EXPECT_EQ(clerkType(site, 1).userGroups(), 0);
    EXPECT_EQ(clerkType(site, 1).accessRight(4), 0);
    // The list is the same for every till: the clerk update goes to all of them, but names only
    // the clerk whose type changed.
    for (const tillstore::TillStruct& t : site.tills()) {
        EXPECT_TRUE(clerkFlagged(t)) << "clerk 11 is of type 2";
        EXPECT_TRUE(pendingClerk(t, 11));
        EXPECT_FALSE(pendingClerk(t, 12));
    }
}

// The clerk himself is not edited here. Losing his type is enough to put him in the pending list
// of every till.
TEST(ClerkTypePage, DeletingFlagsTheTypesClerksAndTheModulePanelHidesWithoutClerkLogon) {
    SystemSite site;
    putClerkType(site, 4, 4, "Door");
    ASSERT_TRUE(site.store(StoreKind::ClerkType).SaveFile());
    ClerkTable clerks(site, {{21, 4}});
    tillstore::SystemSettings().setClerkLogonAtServer(0);
    {
        Dialog d(site);
        d.show(44);
        EXPECT_TRUE(d.find<QWidget>("Panel44")->isHidden());
        auto* types = d.find<TOvcCustomTable1>("ggCTList");
        types->MoveActiveCell(rowOfKey(types, 4), 1);
        // The delete button works on the active row, so the row is selected first. It leaves the
        // grid at once, while the store is checked only after OK.
        types->btnDelete->click();
        EXPECT_TRUE(types->RowList.empty());
        d.ok();
    }
    EXPECT_EQ(clerkType(site, 4).data(), nullptr);
    for (const tillstore::TillStruct& t : site.tills()) {
        EXPECT_TRUE(clerkFlagged(t));
        EXPECT_TRUE(pendingClerk(t, 21));
    }
}

// An added row must stay in the dialog's own copy: neither the files nor the store in memory may
// know of it after Cancel.
TEST(ClerkTypePage, CancelLeavesTheStoreAsItWas) {
    SystemSite site;
    const Files before = site.Snapshot();
    {
        Dialog d(site);
        d.show(44);
        d.find<TOvcCustomTable1>("ggCTList")->btnAdd->click();
        d.cancel();
    }
    EXPECT_TRUE(SystemSite::Changed(before, site.Snapshot()).isEmpty());
    EXPECT_EQ(clerkType(site, 1).data(), nullptr);
}

namespace {

// As with clerkType, a missing record gives null data instead of a view over nothing.
DiscountTypeStruct discountType(const SystemSite& site, uint16_t n) {
    uint8_t* p = site.store(StoreKind::DiscountType).FindRecord(n);
    return DiscountTypeStruct(platform::ByteView(p, p ? DiscountTypeStruct::Size : 0));
}

// Discount type n has its row at ID 20 + n, so type 3 is row 23. The lower IDs are left out of the
// result.
QVariantList plvIds(const SystemSite& site) {
    return site.column(QStringLiteral("select ID from tblPLV where ID > 20 order by ID"));
}

} // namespace

TEST(DiscountTypePage, TheStoreHoldsTwentyAndNewTypesStartAtLevelOneWithoutPercentage) {
    SystemSite site;
    {
        Dialog d(site);
        d.show(33);
        auto* grid = d.find<TOvcCustomTable1>("ggDTList");
        // Numbers are given in order from 1, so twenty-one clicks fill all twenty places and the
        // last one finds none free.
        for (int i = 0; i < 21; ++i) grid->btnAdd->click();
        EXPECT_EQ(grid->RowList.size(), 20u) << "the twenty-first add gives no row";
        d.ok();
    }
    // Type 7 stands as a sample for the twenty, since each is made by the same click.
    const DiscountTypeStruct t = discountType(site, 7);
    ASSERT_NE(t.data(), nullptr);
    EXPECT_EQ(t.name(), QStringLiteral("Discount type 7"));
    EXPECT_EQ(t.priceLevel(), 1);
    EXPECT_EQ(t.percentage(), 0.0);
    EXPECT_EQ(plvIds(site).size(), 20);
    for (const tillstore::TillStruct& t2 : site.tills()) EXPECT_NE(t2.update(7), 0) << "settings update";
}

TEST(DiscountTypePage, RenumberAndDeleteWriteOnlyTheRowsOfTheTypesTheyTouch) {
    SystemSite site;
    {
        Dialog d(site);
        d.show(33);
        auto* grid = d.find<TOvcCustomTable1>("ggDTList");
        for (int i = 0; i < 4; ++i) grid->btnAdd->click();
        d.ok();
    }
    ASSERT_EQ(plvIds(site), (QVariantList{21, 22, 23, 24}));
    // A row the dialog does not touch keeps what stands in it.
    site.exec(QStringLiteral("update tblPLV set Description = 'kept' where ID = 21"));
    {
        Dialog d(site);
        d.show(33);
        auto* grid = d.find<TOvcCustomTable1>("ggDTList");
        // Renumbering 3 to 5 must remove row 23 and write row 25. The next edit is refused because
        // 5 is already taken in the grid, although nothing has been saved yet.
        ASSERT_TRUE(grid->EditCell(rowOfKey(grid, 3), 0, QStringLiteral("5")));
        EXPECT_FALSE(grid->EditCell(rowOfKey(grid, 2), 0, QStringLiteral("5")));
        grid->MoveActiveCell(rowOfKey(grid, 4), 1);
        grid->btnDelete->click();
        d.ok();
    }
    // Row 24 went with the deleted type 4 and row 23 with the old number, which leaves 21, 22 and
    // 25.
    EXPECT_EQ(plvIds(site), (QVariantList{21, 22, 25}));
    EXPECT_EQ(site.column(QStringLiteral("select Description from tblPLV where ID = 21")).value(0).toString(),
              QStringLiteral("kept"));
    EXPECT_EQ(discountType(site, 5).name(), QStringLiteral("Discount type 3"));
    EXPECT_EQ(discountType(site, 3).data(), nullptr);
    EXPECT_EQ(discountType(site, 4).data(), nullptr);
}

TEST(DiscountTypePage, NamesEditedAloneWriteNoTypeRowsAndTheLevelChoicesKeepTheOpeningNames) {
    SystemSite site;
    {
        Dialog d(site);
        d.show(33);
        d.find<TOvcCustomTable1>("ggDTList")->btnAdd->click();
        d.ok();
    }
    // With its row removed, type 1 would betray any write by bringing ID 21 back.
    site.exec(QStringLiteral("delete from tblPLV where ID = 21"));
    {
        Dialog d(site);
        d.show(33);
        auto* names = d.find<TOvcCustomTable1>("ggPLVList");
        ASSERT_TRUE(names->EditCell(rowOfKey(names, 2), 1, QStringLiteral("Happy hour")));
        // Commits the new name inside the dialog, so the level choices below are tested against an
        // edit that has really been made.
        names->CommitChanges();
        auto* grid = d.find<TOvcCustomTable1>("ggDTList");
        // The cell takes a choice index counted from 0, so 1 is level 2. Its text still equals the
        // name in the settings, which the edit has not reached.
        ASSERT_TRUE(grid->EditCell(rowOfKey(grid, 1), 2, 1));   // the second level
        EXPECT_EQ(grid->model()->displayText(rowOfKey(grid, 1) - 1, 2), tillstore::SystemSettings().priceLevelName(2));
        // Cancelled because the level edit touched the discount type. The third dialog changes a
        // name alone, as the last check requires.
        d.cancel();
    }
    {
        Dialog d(site);
        d.show(33);
        auto* names = d.find<TOvcCustomTable1>("ggPLVList");
        ASSERT_TRUE(names->EditCell(rowOfKey(names, 2), 1, QStringLiteral("Happy hour")));
        d.ok();
    }
    EXPECT_TRUE(plvIds(site).isEmpty()) << "an untouched type writes no row";
}
