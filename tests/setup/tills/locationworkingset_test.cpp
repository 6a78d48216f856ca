// The location dialog's working set without its form: the update kinds a
// location edit sets on its tills, adding, copying, renumbering and
// deleting locations, and OK's commit with the schedule entries it undoes,
// on the real record stores and local tables of a temp program folder.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "components/workingstores.h"
#include "setup/tills/locationworkingset.h"
#include "tests/setup/tills/productsite.h"
#include "tillstore/updateflags.h"

using namespace tillstest;
using setup::tills::LocationWorkingSet;
using tillstore::AreaStruct;
using tillstore::TillStruct;

namespace {

// The view writes through to the bytes at p instead of holding a copy: a name or flag set through
// one temporary view is read back through the next.
AreaStruct locView(uint8_t* p) { return AreaStruct(platform::ByteView(p, AreaStruct::Size)); }

// A pending list reads "all" when its first entry is -1 and the rest are 0. A real number left
// behind the -1 makes this false, so a list that was marked but not cleared does not pass.
bool pendingReadsAll(const TillStruct& t, size_t list) {
    if (t.pending(list, 0) != -1) return false;
    for (int i = 1; i < TillStruct::PendingListLength; ++i)
        if (t.pending(list, i) != 0) return false;
    return true;
}

// A working set whose copies are taken, as the location list's load takes
// them.
struct LocWork {
    // The working set is given a pointer to the site's stores, so the site is declared first and
    // must outlive this object. Tills are not taken here, only locations and schedules; the last
    // test depends on that when it expects no till copy.
    explicit LocWork(ProductSite& site) : ws(&site.stores()) {
        ws.TakeAreas();
        ws.TakeSchedules();
    }
    uint8_t* location(uint32_t n) const { return ws.Areas()->FindRecord(n); }
    TillStruct till(uint16_t id) const { return tillView(ws.Tills()->FindRecord(id)); }
    // Gathers each update kind whose flag is not 0. Comparing the whole set catches a surplus flag
    // as well as a missing one: a settings edit must give exactly {ukArea} on till 1.
    std::set<int> kinds(uint16_t id) const {
        std::set<int> out;
        for (int k = 0; k < tillstore::UpdateKindCount; ++k)
            if (till(id).update(k) != 0) out.insert(k);
        return out;
    }
    LocationWorkingSet ws;
};

} // namespace

// Tills 1 and 2 are in location 1, till 3 in location 2.
TEST(LocationWorkingSet, AnEditTellsTheLocationsTillsWhatItTouched) {
    using L = LocationWorkingSet;
    struct Case {
        const char* name;
        int learn;
        std::set<int> kinds;
        // Holds the list's offset as an int, so that -1 can stand for no list and never equals a
        // real one.
        int allList;   // the pending list that reads "all" (-1: none)
    };
    const Case cases[] = {
        {"settings", L::Settings, {tillstore::ukArea}, -1},
        {"a PLU reset", L::PLUReset, {tillstore::ukPLUReset}, -1},
        {"PLUs", L::PLUs, {tillstore::ukPLUs}, int(TillStruct::PendingPLUs)},
        {"members", L::Members, {tillstore::ukMembers}, int(TillStruct::PendingMembers)},
        {"clerks", L::Clerks, {tillstore::ukClerks}, int(TillStruct::PendingClerks)},
        {"price levels", L::PriceLevels, {tillstore::uk22}, -1},
        {"keypads", L::Keypads, {tillstore::ukKeypad}, -1},
    };
    // A new site for each case keeps the flags of one edit out of the next case's exact sets.
    for (const Case& c : cases) {
        ProductSite site;
        LocWork w(site);
        uint8_t* record = w.location(1);
        LocationWorkingSet::MarkListed(record);
        // The number and the record do separate jobs: the number finds the tills to flag, the
        // record gets the changed mark. The call with a null record further down shows them apart.
        w.ws.LocationEdited(1, record, c.learn);
        EXPECT_EQ(locView(record).changed(), 1) << c.name;
        for (uint16_t id : {1, 2}) {
            const std::string label = std::string(c.name) + ", till " + std::to_string(id);
            EXPECT_EQ(w.kinds(id), c.kinds) << label;
            // Checked in both directions: for "members" the members list must read "all" and the
            // other two must not. With allList at -1 none of the three may.
            for (size_t list : {TillStruct::PendingPLUs, TillStruct::PendingMembers, TillStruct::PendingClerks})
                EXPECT_EQ(pendingReadsAll(w.till(id), list), int(list) == c.allList) << label << ", list at " << list;
        }
        EXPECT_EQ(w.kinds(3), std::set<int>{}) << c.name << ": a till of another location";
        for (const TillStruct& t : site.tillRecords())
            EXPECT_EQ(t.update(tillstore::ukArea), 0) << c.name << ": the live till waits for OK";
    }
    // An edit of no row still tells the tills, and marks nothing.
    ProductSite site;
    LocWork w(site);
    // Number 2 alone leads to till 3. With no record passed, the changed mark of location 2 has to
    // stay 0.
    w.ws.LocationEdited(2, nullptr, LocationWorkingSet::Members);
    EXPECT_EQ(w.kinds(3), std::set<int>{tillstore::ukMembers});
    EXPECT_EQ(locView(w.location(2)).changed(), 0);
}

TEST(LocationWorkingSet, RenumberingTakesOnlyAFreeNumberAndTheLocationsTillsAlong) {
    struct Case {
        const char* name;
        uint32_t to;   // locations 1 and 2 exist; 1 moves
        bool moved;
    };
    ProductSite probe;
    // Read from the store so that the last case sits exactly on the limit: a location number must
    // be above 0 and below the capacity.
    const uint32_t capacity = probe.stores().store(tillstore::StoreKind::Area).Capacity();
    const Case cases[] = {
        {"to a free number", 7, true},
        {"to 0", 0, false},
        {"to a number in use", 2, false},
        {"to the capacity", capacity, false},
    };
    for (const Case& c : cases) {
        ProductSite site;
        LocWork w(site);
        EXPECT_EQ(w.ws.RenumberLocation(1, c.to), c.moved) << c.name;
        if (c.moved) {
            // Family number 3 is a setting of location 1, so finding it under 7 shows that the
            // contents moved along with the number.
            EXPECT_EQ(locView(w.location(c.to)).familyNumber(), 3) << c.name;
            EXPECT_EQ(locView(w.location(1)).number(), 0) << c.name << ": the old number is free";
            EXPECT_EQ(locView(w.location(1)).changed(), 1) << c.name << ": and its row is deleted at OK";
            for (uint16_t id : {1, 2}) {
                EXPECT_EQ(w.till(id).areaNumber(), int32_t(c.to)) << c.name << ", till " << id;
                EXPECT_EQ(w.kinds(id), std::set<int>{tillstore::ukArea}) << c.name << ", till " << id;
            }
        } else {
            EXPECT_EQ(locView(w.location(1)).number(), 1) << c.name << ": the location stays";
            EXPECT_EQ(w.till(1).areaNumber(), 1) << c.name;
        }
        // Till 3 belongs to location 2 and must stay there in each case, including the refused
        // move of location 1 onto number 2.
        EXPECT_EQ(w.till(3).areaNumber(), 2) << c.name;
    }
}

TEST(LocationWorkingSet, AddingAndCopyingTakeTheFirstFreeNumber) {
    ProductSite site;
    LocWork w(site);
    // 0 means that nothing was copied. It cannot be mistaken for a location, since 0 is not
    // accepted as a number.
    EXPECT_EQ(w.ws.CopyLocation(nullptr), 0u);
    // Puts a nonzero value in the source first. The copy must read 0 at this offset, which proves
    // that copying clears it; without the 99 the check would pass even if the value were simply
    // carried over.
    locView(w.location(1)).bytes().setI32(2708, 99);
    const uint32_t copied = w.ws.CopyLocation(w.location(1));
    // Numbers 1 and 2 are in use, so 3 is the first free one. The test stops here on a mismatch
    // because the following lines look the record up by this number.
    ASSERT_EQ(copied, 3u);
    const AreaStruct c = locView(w.location(copied));
    EXPECT_EQ(c.number(), 3);
    EXPECT_EQ(c.familyNumber(), 3) << "the settings come along";
    EXPECT_EQ(c.changed(), 1) << "a copy is new to the table";
    EXPECT_EQ(c.bytes().i32(2708), 0);
    // The copy now holds 3, so the next free number is 4.
    const uint32_t added = w.ws.AddLocation();
    EXPECT_EQ(added, 4u);
    EXPECT_EQ(locView(w.location(added)).changed(), 1);
    LocationWorkingSet::DeleteLocation(w.location(2));
    EXPECT_EQ(locView(w.location(2)).number(), 0);
    EXPECT_EQ(locView(w.location(2)).changed(), 1) << "the slot stays for OK to delete its row";
}

// OK undoes a deleted schedule entry that is in force on the location's
// tills; one not in force, or kept, changes no till.
TEST(LocationWorkingSet, OKUndoesDeletedScheduleEntriesInForce) {
    struct Case {
        const char* name;
        bool keypad, inForce, deleted;
        bool undone;
    };
    const Case cases[] = {
        {"a deleted price level entry in force", false, true, true, true},
        {"a deleted price level entry not in force", false, false, true, false},
        {"a kept price level entry in force", false, true, false, false},
        {"a deleted keypad entry in force", true, true, true, true},
        {"a kept keypad entry in force", true, true, false, false},
    };
    for (const Case& c : cases) {
        ProductSite site;
        const tillstore::StoreKind kind =
            c.keypad ? tillstore::StoreKind::KeypadChange : tillstore::StoreKind::PriceLevelChange;
        const size_t size = c.keypad ? tillstore::KeypadChangeStruct::Size : tillstore::PriceLevelChangeStruct::Size;
        // One record type serves both kinds, with the size of the kind under test. Only the
        // number, location and in-force fields are set, and both kinds are read through the same
        // schedule view below.
        tillstore::Record<tillstore::KeypadChangeStruct> e(size);
        e.setNumber(1);
        e.setAreaNumber(2);
        e.setInForce(c.inForce ? 1 : 0);
        // Stored before the working set exists, because its constructor copies the schedules at
        // that moment.
        site.stores().store(kind).PutRecord(1, e.data(), 0, size);
        // The values differ so that an undo shows: the price level goes from 2 to the default 3,
        // the keypad from 5 to 0. Had the default also been 2, undone and untouched would look
        // alike.
        locView(site.stores().store(tillstore::StoreKind::Area).FindRecord(2)).setDefaultPriceLevel(3);
        tillView(site.tills().FindRecord(3)).setScheduledPriceLevel(2);
        tillView(site.tills().FindRecord(3)).setScheduledKeypad(5);
        {
            LocWork w(site);
            ListStruct* entries = c.keypad ? w.ws.KeypadSchedules() : w.ws.PriceLevelSchedules();
            // Deleting an entry means setting its number to 0 in the working copy; its location
            // and in-force fields are left as they were.
            if (c.deleted) tillstore::ScheduleChangeStruct(platform::ByteView(entries->FindRecord(1), size)).setNumber(0);
            components::DialogCommit commit(nullptr);
            // Commit is handed the commit object, and Run then reports whether OK succeeded. No
            // database or query is passed, so these cases look only at the record stores.
            w.ws.Commit(commit, nullptr);
            ASSERT_TRUE(commit.Run()) << c.name;
        }
        // Looked up again after the commit, since a till copy may have gone live and a pointer
        // from before could belong to the replaced store.
        const TillStruct t = tillView(site.tills().FindRecord(3));
        if (c.keypad) {
            EXPECT_EQ(t.scheduledKeypad(), c.undone ? 0 : 5) << c.name;
        } else {
            EXPECT_EQ(t.scheduledPriceLevel(), c.undone ? 3 : 2) << c.name << ": the location's default";
        }
        EXPECT_EQ(t.update(c.keypad ? tillstore::ukKeypadChange : tillstore::ukPriceLevelChange), c.undone ? 1 : 0)
            << c.name;
    }
}

TEST(LocationWorkingSet, OKWritesTheChangedLocationsAndLeavesTheTillsWithoutAFlaggingEdit) {
    ProductSite site;
    site.exec("delete from tblLocation");
    for (int n : {1, 2}) site.exec(QStringLiteral("insert into tblLocation (ID, Description) values (%1, 'L%1')").arg(n));
    // Comparing the address, not the contents, reveals a store that was swapped for an identical
    // copy.
    const ListStruct* tillsBefore = &site.tills();
    {
        LocWork w(site);
        for (uint32_t n : {1, 2}) LocationWorkingSet::MarkListed(w.location(n));
        locView(w.location(1)).setName(QStringLiteral("Bar"));
        // Set directly, because LocationEdited would also flag tills 1 and 2, and this test needs
        // a changed location with no flagged till.
        locView(w.location(1)).setChanged(1);
        LocationWorkingSet::DeleteLocation(w.location(2));
        components::DialogCommit commit(&site.data->Database1);
        w.ws.Commit(commit, &site.data->qryGeneral);
        ASSERT_TRUE(commit.Run()) << commit.failure().toStdString();
    }
    // Both outcomes show in one result: row 1 changes from L1 to Bar, and row 2 is gone.
    EXPECT_EQ(site.rows("select ID, Description from tblLocation order by ID", 2), QStringList{"1|Bar"});
    EXPECT_EQ(&site.tills(), tillsBefore) << "no till copy was made, so none went live";
    EXPECT_EQ(locView(site.stores().store(tillstore::StoreKind::Area).FindRecord(1)).name(), QStringLiteral("Bar"));
}
