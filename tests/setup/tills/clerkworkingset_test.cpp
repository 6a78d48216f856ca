// The clerk dialog's working set without its form: the till flags a clerk
// edit sets in the till copy, adding and renumbering clerks, and OK's part
// for the tills, on the real record stores of a temp program folder.
#include <gtest/gtest.h>

#include "components/workingstores.h"
#include "setup/tills/clerkworkingset.h"
#include "tests/setup/tills/productsite.h"
#include "tillstore/staffrecords.h"
#include "tillstore/updateflags.h"

using namespace tillstest;
using setup::tills::ClerkWorkingSet;
using tillstore::TillStruct;

namespace {

// The list counts as "all clerks" when slot 0 holds -1 and every later slot holds 0, so a clerk
// number left behind the -1 fails the check.
bool clerkListReadsAll(const TillStruct& t) {
    if (t.pending(TillStruct::PendingClerks, 0) != -1) return false;
    for (int i = 1; i < TillStruct::PendingListLength; ++i)
        if (t.pending(TillStruct::PendingClerks, i) != 0) return false;
    return true;
}

// Looks in every slot, so the position of the clerk is free and other entries don't matter. A list
// reduced to the -1 marker doesn't count as holding a clerk.
bool clerkListHolds(const TillStruct& t, int32_t clerk) {
    for (int i = 0; i < TillStruct::PendingListLength; ++i)
        if (t.pending(TillStruct::PendingClerks, i) == clerk) return true;
    return false;
}

// The view lies over the caller's bytes, so a set call through it changes the record itself. The
// pointer must cover ClerkStruct::Size bytes and stay valid while the view is used.
tillstore::ClerkStruct clerkView(uint8_t* p) {
    return tillstore::ClerkStruct(platform::ByteView(p, tillstore::ClerkStruct::Size));
}

} // namespace

TEST(ClerkWorkingSet, AClerkEditFlagsEveryTillAndAWiderOneReloadsIt) {
    struct Case {
        const char* name;
        int scope;
        bool reload;
    };
    const Case cases[] = {{"a plain edit", 0, false}, {"a wider edit", 1, true}};
    // These kinds must read 1 on every till after the wider edit and 0 after the plain one, so
    // flagging too much fails as well as flagging too little.
    const int reloadKinds[] = {tillstore::ukLevy,  tillstore::ukButtons,  tillstore::ukKeypad, tillstore::ukPLUs,
                               tillstore::ukCategories, tillstore::ukMembers, tillstore::ukPLUReset};
    for (const Case& c : cases) {
        ProductSite site;
        ClerkWorkingSet ws;
        ws.NewClerks();
        const uint32_t clerk = ws.AddClerk();
        ASSERT_NE(clerk, 0u);
        uint8_t* record = ws.Clerks()->FindRecord(clerk);
        // Cleared first, so that the 1 expected below can only come from ClerkEdited and not from
        // AddClerk.
        clerkView(record).setChanged(0);
        ws.ClerkEdited(clerk, record, c.scope);
        EXPECT_EQ(clerkView(record).changed(), 1) << c.name;
        for (uint16_t id = 1; id <= 3; ++id) {
            const TillStruct t = tillView(ws.Tills()->FindRecord(id));
            EXPECT_EQ(t.update(tillstore::ukClerks), 1) << c.name << ", till " << id;
            // With scope 0 the list names the edited clerk; with scope 1 it is -1 followed by
            // zeros.
            EXPECT_TRUE(c.reload ? clerkListReadsAll(t) : clerkListHolds(t, int32_t(clerk))) << c.name << ", till " << id;
            for (int k : reloadKinds) EXPECT_EQ(t.update(k), c.reload ? 1 : 0) << c.name << ", till " << id << ", kind " << k;
        }
        for (const TillStruct& t : site.tillRecords())
            EXPECT_EQ(t.update(tillstore::ukClerks), 0) << c.name << ": the live till waits for OK";

        // OK makes the flags live.
        components::DialogCommit commit(nullptr);
        // This only hands the tills' part to the commit; the live flags are read again after Run
        // has succeeded.
        ws.MakeTillsLive(commit, site.stores());
        ASSERT_TRUE(commit.Run()) << c.name;
        for (const TillStruct& t : site.tillRecords()) EXPECT_EQ(t.update(tillstore::ukClerks), 1) << c.name;
    }
}

TEST(ClerkWorkingSet, OKWithoutAnEditLeavesTheTillStore) {
    ProductSite site;
    ClerkWorkingSet ws;
    ws.NewClerks();
    // A clerk is added but ClerkEdited isn't called, and that call is what sets till flags in the
    // test above.
    ws.AddClerk();
    // The address is compared, not the content: putting a copy in place of the live store would
    // show even if its records were equal.
    ListStruct* before = &site.tills();
    components::DialogCommit commit(nullptr);
    ws.MakeTillsLive(commit, site.stores());
    ASSERT_TRUE(commit.Run());
    EXPECT_EQ(&site.tills(), before) << "no till copy was made, so none went live";
}

TEST(ClerkWorkingSet, RenumberingTakesOnlyAFreeNumber) {
    struct Case {
        const char* name;
        uint32_t to;   // clerks 1 and 2 exist; 1 moves
        bool moved;
    };
    const Case cases[] = {
        {"to a free number", 7, true},
        {"to 0", 0, false},
        {"to a number in use", 2, false},
        {"to the capacity", ClerkWorkingSet::Capacity, false},
    };
    for (const Case& c : cases) {
        ProductSite site;
        ClerkWorkingSet ws;
        // Without a clerk store the result is 0, which is also why 0 can't serve as a clerk number
        // in the cases above.
        EXPECT_EQ(ws.AddClerk(), 0u) << "no clerk store yet";
        ws.NewClerks();
        // The first free numbers are handed out in order. The cases depend on it: clerk 1 is the
        // one that moves and 2 is the number in use.
        ASSERT_EQ(ws.AddClerk(), 1u);
        ASSERT_EQ(ws.AddClerk(), 2u);
        EXPECT_EQ(ws.RenumberClerk(1, c.to), c.moved) << c.name;
        if (c.moved) {
            EXPECT_EQ(clerkView(ws.Clerks()->FindRecord(c.to)).ID(), c.to) << c.name;
            EXPECT_EQ(clerkView(ws.Clerks()->FindRecord(1)).ID(), 0) << c.name << ": the old number is free";
            // The row stays in the store with ID 0 and its changed mark set; removing it at once
            // would leave OK nothing to tell it which row to delete.
            EXPECT_EQ(clerkView(ws.Clerks()->FindRecord(1)).changed(), 1) << c.name << ": and its row is deleted at OK";
        } else {
            EXPECT_EQ(clerkView(ws.Clerks()->FindRecord(1)).ID(), 1) << c.name << ": the clerk stays";
        }
    }
}
