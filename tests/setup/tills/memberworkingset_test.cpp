// The member dialog's working set without its form: the till flags a member
// edit sets in the till copy, the box edits and what they ask of the list,
// the member-number check, renumbering, and OK's commit, on the real record
// stores and local tables of a temp program folder.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "components/workingstores.h"
#include "setup/tills/memberworkingset.h"
#include "tests/setup/tills/membersite.h"
#include "tillstore/updateflags.h"

using namespace tillstest;
using setup::tills::MemberWorkingSet;
using tillstore::TillStruct;

namespace {

// Checks MemberWorkingSet without its form: edits go into copies of the member and till stores,
// and the live stores change when a commit runs. The static edit functions act on a raw record and
// report whether it changed; for the active flags and the member number they also say whether
// tills must be told and with what scope. MemberEdited() takes such a scope and sets the flags in
// the till copy. Commit() hands the work to a DialogCommit, whose Run() carries it out, and
// RebuildMemberIndex() comes after that.
bool memberListHolds(const TillStruct& t, int32_t member) {
    for (int i = 0; i < TillStruct::PendingListLength; ++i)
        if (t.pending(TillStruct::PendingMembers, i) == member) return true;
    return false;
}

// The mark for all members is -1 in the first slot and 0 in the others, so a single member number
// left in a later slot makes this false.
bool memberListReadsAll(const TillStruct& t) {
    if (t.pending(TillStruct::PendingMembers, 0) != -1) return false;
    for (int i = 1; i < TillStruct::PendingListLength; ++i)
        if (t.pending(TillStruct::PendingMembers, i) != 0) return false;
    return true;
}

// Setting a field through this view writes into the store that p came from.
tillstore::AreaStruct areaView(uint8_t* p) {
    return tillstore::AreaStruct(platform::ByteView(p, tillstore::AreaStruct::Size));
}

// A working set whose member copy is taken, as the member list's load takes it.
struct Working {
    // Takes the member copy at once, so member() can be used from the start. The site must outlive
    // this object, which works on its stores.
    explicit Working(MemberSite& site) : ws(&site.stores()) { ws.TakeMembers(); }
    // Looks in the copy, so edits through the result stay out of the live store until a commit.
    uint8_t* member(uint32_t n) const { return ws.Members()->FindRecord(n); }
    MemberWorkingSet ws;
};

} // namespace

// Tills 1 and 2 are in location 1, till 3 in location 2. Location 1 has its
// own member-data setting, location 2 uses the system's.
TEST(MemberWorkingSet, AMemberEditFlagsTheTillsItConcernsAndAWiderOneReloadsThoseWithMemberDataAtTheTills) {
    // Scope 0 puts just this member on the tills' lists, and only if it is in loyalty or account.
    // Scope 1 makes a till reload when the member data setting that applies to it is 0, even for a
    // member in neither. With the system at 1 and location 1 at 0, tills 1 and 2 reload, while
    // till 3 follows the system and just gets 1012 on its list.
    struct Case {
        const char* name;
        bool loyalty, account;
        int scope;
        uint8_t systemFromHost, location1FromHost;
        bool flagged;          // members pending and the member on the list
        bool reload12, reload3;
    };
    const Case cases[] = {
        {"a loyalty member's plain edit", true, false, 0, 0, 0, true, false, false},
        {"an account holder's plain edit", false, true, 0, 0, 0, true, false, false},
        {"a plain edit of a member in neither", false, false, 0, 0, 0, false, false, false},
        {"a wider edit, member data at every till", true, false, 1, 0, 0, true, true, true},
        {"a wider edit of a member in neither", false, false, 1, 0, 0, false, true, true},
        {"a wider edit, the system's member data from the host", true, true, 1, 1, 0, true, true, false},
        {"a wider edit, location 1's member data from the host", true, false, 1, 0, 1, true, false, true},
    };
    // The kinds a reload sets along with ukMembers; without a reload they must stay 0.
    const int reloadKinds[] = {tillstore::ukLevy, tillstore::ukButtons, tillstore::ukKeypad, tillstore::ukPLUs,
                               tillstore::ukCategories, tillstore::ukClerks, tillstore::ukPLUReset};
    for (const Case& c : cases) {
        MemberSite site;
        tillstore::SystemSettings().setMemberData(c.systemFromHost);
        ListStruct& areas = site.stores().store(tillstore::StoreKind::Area);
        areaView(areas.FindRecord(1)).setUseGlobalMemberSettings(0);
        areaView(areas.FindRecord(1)).setMemberData(c.location1FromHost);
        areaView(areas.FindRecord(2)).setUseGlobalMemberSettings(1);
        // Location 2 gets a value of its own that must be ignored: with the system at 0, till 3
        // has to reload although this field says 1.
        areaView(areas.FindRecord(2)).setMemberData(1);
        Working w(site);
        uint8_t* record = w.member(12);
        memberView(record).setLoyaltyMember(c.loyalty ? 1 : 0);
        memberView(record).setAccountHolder(c.account ? 1 : 0);
        w.ws.MemberEdited(record, c.scope);
        // The member is marked even when no till has to know, because OK writes the members that
        // carry this mark.
        EXPECT_EQ(memberView(record).changed(), 1) << c.name;
        for (uint16_t id = 1; id <= 3; ++id) {
            const std::string label = std::string(c.name) + ", till " + std::to_string(id);
            const TillStruct t = tillView(w.ws.Tills()->FindRecord(id));
            const bool reload = id == 3 ? c.reload3 : c.reload12;
            EXPECT_EQ(t.update(tillstore::ukMembers), c.flagged || reload ? 1 : 0) << label;
            if (reload) {
                EXPECT_TRUE(memberListReadsAll(t)) << label;
            } else {
                // The list holds member numbers, so it is searched for 1012 and not for record
                // number 12.
                EXPECT_EQ(memberListHolds(t, 1012), c.flagged) << label;
            }
            for (int k : reloadKinds) EXPECT_EQ(t.update(k), reload ? 1 : 0) << label << ", kind " << k;
        }
        for (const TillStruct& t : site.tillRecords())
            EXPECT_EQ(t.update(tillstore::ukMembers), 0) << c.name << ": the live till waits for OK";
    }
}

TEST(MemberWorkingSet, BoxEditsMarkTheMemberAndSayHowTheTillsLearnOfIt) {
    using Change = MemberWorkingSet::Change;
    struct Case {
        const char* name;
        // Member 12: loyalty on, account off, member number 1012.
        std::function<Change(uint8_t*)> edit;
        // In order: record changed, tills to be told, scope. Turning loyalty off gives scope 1,
        // turning account on gives 0, and a new member number gives the old one, 1012.
        Change want;
    };
    // The second argument of SetActive() picks the flag, true for loyalty and false for account;
    // the third is the new state.
    const Case cases[] = {
        {"loyalty turned off", [](uint8_t* p) { return MemberWorkingSet::SetActive(p, true, false); }, {true, true, 1}},
        {"account turned on", [](uint8_t* p) { return MemberWorkingSet::SetActive(p, false, true); }, {true, true, 0}},
        {"loyalty left on", [](uint8_t* p) { return MemberWorkingSet::SetActive(p, true, true); }, {false, false, 0}},
        {"account turned on without a member number",
         [](uint8_t* p) {
             // Without a member number the tills have nothing to know the member by, so the record
             // changes but no till is flagged.
             memberView(p).setMemberID(0);
             return MemberWorkingSet::SetActive(p, false, true);
         },
         {true, false, 0}},
        {"a new member number", [](uint8_t* p) { return MemberWorkingSet::SetMemberNumber(p, 4321); }, {true, true, 1012}},
        {"the same member number", [](uint8_t* p) { return MemberWorkingSet::SetMemberNumber(p, 1012); },
         {false, false, 0}},
        {"a new number, then loyalty turned off: the switch's scope",
         [](uint8_t* p) {
             // The first call alone would give scope 1012. A Change describes its own call and not
             // the ones before it, so the result here is 1.
             MemberWorkingSet::SetMemberNumber(p, 4321);
             return MemberWorkingSet::SetActive(p, true, false);
         },
         {true, true, 1}},
        {"a new number of a member in neither",
         [](uint8_t* p) {
             // Account is off from the start, so this puts the member in neither. The new number
             // is still a change to save, but it concerns no till.
             memberView(p).setLoyaltyMember(0);
             return MemberWorkingSet::SetMemberNumber(p, 4321);
         },
         {true, false, 1012}},
        {"no member", [](uint8_t*) { return MemberWorkingSet::SetActive(nullptr, true, false); }, {false, false, 0}},
    };
    for (const Case& c : cases) {
        MemberSite site;
        Working w(site);
        uint8_t* record = w.member(12);
        // Leaves the changed mark at 0, so a 1 found after the edit comes from the edit.
        MemberWorkingSet::MarkListed(record);
        const Change got = c.edit(record);
        EXPECT_EQ(got.changed, c.want.changed) << c.name;
        EXPECT_EQ(got.flagTills, c.want.flagTills) << c.name;
        // The scope has no use when no till is told, so the 1012 listed for the member in neither
        // is not compared.
        if (c.want.flagTills) {
            EXPECT_EQ(got.scope, c.want.scope) << c.name;
        }
        EXPECT_EQ(memberView(record).changed(), c.want.changed ? 1 : 0) << c.name;
    }
}

TEST(MemberWorkingSet, PlainFieldEditsMarkTheMemberOnlyWhenTheyChangeIt) {
    using Detail = MemberWorkingSet::Detail;
    struct Case {
        const char* name;
        std::function<bool(uint8_t*)> edit;
        bool changed;
    };
    // Longer than both kinds of field tested with it: an address keeps the first 100 characters
    // and a phone the first 20.
    const QString longText(150, QLatin1Char('x'));
    const Case cases[] = {
        {"a new limit", [](uint8_t* p) { return MemberWorkingSet::SetAccountLimit(p, -1234); }, true},
        {"the same limit", [](uint8_t* p) { return MemberWorkingSet::SetAccountLimit(p, 0); }, false},
        {"a new member type", [](uint8_t* p) { return MemberWorkingSet::SetMemberType(p, 2); }, true},
        {"the same member type", [](uint8_t* p) { return MemberWorkingSet::SetMemberType(p, 0); }, false},
        {"an address", [&](uint8_t* p) { return MemberWorkingSet::SetDetail(p, Detail::Address, longText); }, true},
        {"the address cut to 100 as stored",
         [&](uint8_t* p) {
             // The stored address is already the first 100 characters, so the new text has to be
             // cut before it is compared. Comparing all 150 would report a change each time the
             // same long text was entered.
             memberView(p).setAddress(longText.left(100));
             return MemberWorkingSet::SetDetail(p, Detail::Address, longText);
         },
         false},
        {"a home phone", [](uint8_t* p) { return MemberWorkingSet::SetDetail(p, Detail::HomePhone, "555"); }, true},
        {"the same other phone",
         [](uint8_t* p) {
             memberView(p).setOtherPhone(QStringLiteral("555"));
             return MemberWorkingSet::SetDetail(p, Detail::OtherPhone, QStringLiteral("555"));
         },
         false},
    };
    for (const Case& c : cases) {
        MemberSite site;
        Working w(site);
        uint8_t* record = w.member(12);
        MemberWorkingSet::MarkListed(record);
        // The return value and the mark must agree: an edit that returns false leaves the mark at
        // 0, which gives OK no reason to write the member.
        EXPECT_EQ(c.edit(record), c.changed) << c.name;
        EXPECT_EQ(memberView(record).changed(), c.changed ? 1 : 0) << c.name;
    }
    MemberSite site;
    Working w(site);
    uint8_t* record = w.member(12);
    MemberWorkingSet::SetDetail(record, Detail::Address, longText);
    MemberWorkingSet::SetDetail(record, Detail::HomePhone, longText);
    EXPECT_EQ(memberView(record).address(), longText.left(100));
    EXPECT_EQ(memberView(record).homePhone(), longText.left(20));
}

TEST(MemberWorkingSet, TheMemberNumberCheckRefusesOutOfRangeAndTakenNumbers) {
    struct Case {
        int64_t number;
        const char* refusal;   // null: valid
    };
    // -1 and 1000000000 lie just outside the accepted range, and 0 and 999999999 are its ends.
    // 1020 is taken by member 20, but 1012 passes because it is the number of the very record
    // being checked.
    const Case cases[] = {
        {-1, "Invalid ID (Range:1 - 999999999)"}, {1000000000, "Invalid ID (Range:1 - 999999999)"},
        {1020, "ID already exists"},              {1012, nullptr},
        {0, nullptr},                             {999999999, nullptr},
    };
    MemberSite site;
    Working w(site);
    for (const Case& c : cases)
        EXPECT_EQ(w.ws.CheckMemberNumber(c.number, w.member(12)),
                  c.refusal ? QString::fromLatin1(c.refusal) : QString())
            << c.number;
    // A deleted member's number is free again.
    MemberWorkingSet::DeleteMember(w.member(20));
    // Member 20 was deleted in the copy while the live store still has it with 1020, so passing
    // here shows that the check goes by the copy.
    EXPECT_EQ(w.ws.CheckMemberNumber(1020, w.member(12)), QString());
}

TEST(MemberWorkingSet, RenumberingTakesOnlyAFreeNumberAndAddingTheFirstFree) {
    struct Case {
        const char* name;
        uint32_t to;   // members 12 and 20 exist; 12 moves
        bool moved;
    };
    // This site serves to read the capacity, which the case table needs before the loop makes a
    // fresh site for each case.
    MemberSite probe;
    const uint32_t capacity = probe.customers().Capacity();
    // Record numbers end at capacity - 1, so the capacity itself is the first one too high.
    const Case cases[] = {
        {"to a free number", 30, true},
        {"to 0", 0, false},
        {"to a number in use", 20, false},
        {"to the capacity", capacity, false},
    };
    for (const Case& c : cases) {
        MemberSite site;
        Working w(site);
        EXPECT_EQ(w.ws.RenumberMember(12, c.to), c.moved) << c.name;
        if (c.moved) {
            EXPECT_EQ(memberView(w.member(c.to)).name(), QStringLiteral("Member 12")) << c.name;
            // In the copy FindRecord() still returns the slot of a moved member, now with number
            // 0. Once OK has run, the live store gives null for it.
            EXPECT_EQ(memberView(w.member(12)).number(), 0) << c.name << ": the old number is free";
            EXPECT_EQ(memberView(w.member(12)).changed(), 1) << c.name << ": and its row is deleted at OK";
            EXPECT_EQ(memberView(w.member(c.to)).number(), c.to) << c.name;
            EXPECT_EQ(memberView(w.member(c.to)).changed(), 1) << c.name;
        } else {
            EXPECT_EQ(memberView(w.member(12)).name(), QStringLiteral("Member 12")) << c.name << ": the member stays";
        }
    }
    MemberSite site;
    Working w(site);
    // The result is the new member's record number, so 0, which no member can have, would mean
    // that nothing was added.
    const uint32_t added = w.ws.AddMember();
    ASSERT_NE(added, 0u);
    EXPECT_NE(added, 12u);
    EXPECT_NE(added, 20u);
    // A new member is marked from the start, so OK writes it even if no field is edited
    // afterwards.
    EXPECT_EQ(memberView(w.member(added)).changed(), 1);
}

// OK writes each changed member over the live store with the points and
// balance its live counterpart has now: the tills post to it all day.
TEST(MemberWorkingSet, OKKeepsTheTillsPointsAndBalanceOfEachEditedMember) {
    // Each case must lead back to the live member 12 behind the edited record. After 12 to 30 to
    // 31 the points still have to come from 12, since the live store has never had a member 30.
    struct Case {
        const char* name;
        std::function<void(Working&)> edit;
        uint32_t at;           // where member 12 ends up
    };
    const Case cases[] = {
        {"edited in place", [](Working& w) { MemberWorkingSet::SetAccountLimit(w.member(12), -500); }, 12},
        {"renumbered", [](Working& w) { w.ws.RenumberMember(12, 30); }, 30},
        {"renumbered twice",
         [](Working& w) {
             w.ws.RenumberMember(12, 30);
             w.ws.RenumberMember(30, 31);
         },
         31},
    };
    for (const Case& c : cases) {
        MemberSite site;
        {
            Working w(site);
            // The edit comes before the till's posting, so the copy holds the old 120 points and
            // the balance of 6000. Saving it as it stands would undo the posting.
            c.edit(w);
            // A till posts to member 12 meanwhile.
            memberView(site.customers().FindRecord(12)).setPointsBalance(777.0);
            memberView(site.customers().FindRecord(12)).setAccountBalance(4242);
            components::DialogCommit commit(&site.data->Database1);
            w.ws.Commit(commit, &site.data->qryGeneral);
            ASSERT_TRUE(commit.Run()) << c.name << ": " << commit.failure().toStdString();
            // Comes after Run(), so that the index is built from the members as saved; built
            // earlier, it would still lead from 1012 to 12 after a move.
            w.ws.RebuildMemberIndex();
        }
        // Looked up by the final number and only now, because the commit may have put another
        // store in place of the one read before.
        uint8_t* live = site.customers().FindRecord(c.at);
        ASSERT_NE(live, nullptr) << c.name;
        EXPECT_EQ(memberView(live).name(), QStringLiteral("Member 12")) << c.name;
        EXPECT_EQ(memberView(live).pointsBalance(), 777.0) << c.name;
        EXPECT_EQ(memberView(live).accountBalance(), 4242) << c.name;
        // The number a member had first matters to the working copy alone, so these two bytes must
        // read 0 in the live record, after a renumbering too.
        EXPECT_EQ(memberView(live).bytes().u16(4), 0) << c.name << ": the first number is not stored";
        EXPECT_EQ(site.stores().memberIndex().Lookup(1012), int(c.at)) << c.name;
        // A move must not leave two rows for one member. 20 sorts first, as both 30 and 31 lie
        // above it.
        if (c.at != 12) {
            EXPECT_EQ(site.customers().FindRecord(12), nullptr) << c.name;
            EXPECT_EQ(site.rows("select ID from tblCustomer order by ID"),
                      (QStringList{"20", QString::number(c.at)}))
                << c.name;
        }
    }
}

TEST(MemberWorkingSet, OKWithoutAnEditThatFlagsATillLeavesTheTillStore) {
    MemberSite site;
    // Kept to compare identity: a till copy gone live would be a different object even with equal
    // contents.
    const ListStruct* before = &site.tills();
    Working w(site);
    // Reports just whether the record changed and gives no scope, so there is no call to
    // MemberEdited() and no till is flagged.
    MemberWorkingSet::SetDetail(w.member(20), MemberWorkingSet::Detail::HomePhone, QStringLiteral("555"));
    // Runs without a database and a query, so this test covers the record stores alone.
    components::DialogCommit commit(nullptr);
    w.ws.Commit(commit, nullptr);
    ASSERT_TRUE(commit.Run());
    EXPECT_EQ(&site.tills(), before) << "no till copy was made, so none went live";
    EXPECT_EQ(memberView(site.customers().FindRecord(20)).homePhone(), QStringLiteral("555"));
}
