// The product dialog's working set without its form: the till flags each
// edit sets in the till copy, PLU numbering, and OK's part for the PLUs and
// the group flags, on the real record stores of a temp program folder.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "components/workingstores.h"
#include "setup/tills/productworkingset.h"
#include "tests/setup/tills/productsite.h"
#include "tillstore/updateflags.h"

using namespace tillstest;
using setup::tills::ProductWorkingSet;
using tillstore::TillStruct;

namespace {

// A fourth till, of the kind that holds the categories as PLUs.
void addCategoriesAsPLUsTill(ProductSite& site) {
    tillstore::Record<TillStruct> r;
    r.setTillId(4);
    r.setName(QStringLiteral("Till 4"));
    r.setDeviceTypeByte(253);
    r.setAreaNumber(2);
    site.tills().AddRecord(r.data(), r.data(), false);
}

// What one till is left with.
struct Pending {
    // Not explicit, so that the case table can write {{ukPLUs}, {}, 7}: only the PLU kind set, no
    // list reading "all", and PLU 7 somewhere on the PLU list.
    Pending(std::set<int> k, std::set<size_t> all = {}, int32_t plu = 0)
        : kinds(std::move(k)), allLists(std::move(all)), onPLUList(plu) {}
    std::set<int> kinds;          // the kinds set to 1; every other is 0
    std::set<size_t> allLists;    // the pending lists that read "all"
    int32_t onPLUList = 0;        // a PLU the PLU list holds (0: none asked)
};

// Together with kAllLists this is what an edit of the wider sort must leave on a till: all eight
// kinds set and all three lists reading "all".
const std::set<int> kReload = {tillstore::ukLevy,  tillstore::ukButtons,    tillstore::ukKeypad,
                               tillstore::ukPLUs,  tillstore::ukCategories, tillstore::ukMembers,
                               tillstore::ukClerks, tillstore::ukPLUReset};
const std::set<size_t> kAllLists = {TillStruct::PendingPLUs, TillStruct::PendingMembers, TillStruct::PendingClerks};

// "All" is -1 in the first slot and 0 in every other. A list of -1, 7, 0 and so on does not count,
// as a number is still waiting behind the marker.
bool readsAll(const TillStruct& t, size_t list) {
    if (t.pending(list, 0) != -1) return false;
    for (int i = 1; i < TillStruct::PendingListLength; ++i)
        if (t.pending(list, i) != 0) return false;
    return true;
}

// Checks both ways: a kind that is set without being wanted fails just as one that is wanted and
// not set.
void expectPending(const TillStruct& t, const Pending& want, const std::string& label) {
    for (int k = 0; k < tillstore::UpdateKindCount; ++k)
        EXPECT_EQ(t.update(k), want.kinds.count(k) ? 1 : 0) << label << ", kind " << k;
    // A list that should not read "all" may still hold single numbers; only the check below looks
    // for one, and it accepts any slot.
    for (size_t list : kAllLists)
        EXPECT_EQ(readsAll(t, list), want.allLists.count(list) != 0) << label << ", list at " << list;
    if (want.onPLUList) {
        bool holds = false;
        for (int i = 0; i < TillStruct::PendingListLength; ++i) holds = holds || t.pending(TillStruct::PendingPLUs, i) == want.onPLUList;
        EXPECT_TRUE(holds) << label << ", PLU " << want.onPLUList << " on the PLU list";
    }
}

// Finds the record in the working set's categories, not in the site's live store, since
// CategoryEdited is to be given the working copy.
uint8_t* categoryRecord(ProductWorkingSet& ws, uint32_t n) { return ws.Categories()->FindRecord(n); }

} // namespace

// Tills 1 to 4 are of kinds 1, 9, 15 and 253.
TEST(ProductWorkingSet, EachEditFlagsTheTillsByTheirKind) {
    using tillstore::ukCategories;
    using tillstore::ukKeypad;
    using tillstore::ukPLUs;
    const size_t plusList = TillStruct::PendingPLUs;
    struct Case {
        const char* name;
        std::function<void(ProductWorkingSet&)> edit;
        Pending kind1, kind9, kind15, kind253;
    };
    // Each case lists its results for kinds 1, 9, 15 and 253 in that order. The last argument of
    // an edit gives its reach: 0 is a plain edit, 1 a wider one, and 2 a category edit that moves
    // PLUs. Kind 253 holds categories as PLUs, so its till gets the same result from all three
    // category edits: PLUs and categories flagged and the whole PLU list pending.
    const Case cases[] = {
        {"a PLU edit", [](ProductWorkingSet& ws) { ws.PLUEdited(7, ws.PLU(7), 0); },
         {{ukPLUs}, {}, 7}, {{ukKeypad, ukPLUs}, {}, 7}, {{ukKeypad, ukPLUs}, {}, 7}, {{ukPLUs}, {}, 7}},
        {"a wider PLU edit", [](ProductWorkingSet& ws) { ws.PLUEdited(7, ws.PLU(7), 1); },
         {kReload, kAllLists}, {kReload, kAllLists}, {kReload, kAllLists}, {kReload, kAllLists}},
        {"a category edit", [](ProductWorkingSet& ws) { ws.CategoryEdited(categoryRecord(ws, 2), 0); },
         {{ukCategories}}, {{ukKeypad, ukCategories}}, {{ukKeypad, ukCategories}},
         {{ukPLUs, ukCategories}, {plusList}}},
        {"a category edit that moves PLUs", [](ProductWorkingSet& ws) { ws.CategoryEdited(categoryRecord(ws, 2), 2); },
         {{ukCategories, ukPLUs}, {plusList}}, {{ukKeypad, ukCategories, ukPLUs}, {plusList}},
         {{ukKeypad, ukCategories, ukPLUs}, {plusList}}, {{ukPLUs, ukCategories}, {plusList}}},
        {"a wider category edit", [](ProductWorkingSet& ws) { ws.CategoryEdited(categoryRecord(ws, 2), 1); },
         {kReload, kAllLists}, {kReload, kAllLists}, {kReload, kAllLists}, {{ukPLUs, ukCategories}, {plusList}}},
        {"a modifier edit", [](ProductWorkingSet& ws) { ws.ModifiersEdited(); },
         {{ukKeypad, ukPLUs}, {plusList}}, {{ukKeypad, ukPLUs}, {plusList}}, {{ukKeypad, ukPLUs}, {plusList}},
         {{ukKeypad, ukPLUs}, {plusList}}},
    };
    for (const Case& c : cases) {
        // A new site for each case, as flags left by one edit would otherwise add to the next.
        ProductSite site;
        addCategoriesAsPLUsTill(site);
        // Keeps only the part after the last slash, because the folder reads its files by bare
        // name.
        const QByteArray tillFile = site.folder.read(site.tills().FileName().section('/', -1));
        ProductWorkingSet ws(&site.stores());
        // Needed before the PLU edits, which look PLU 7 up in the copy this takes.
        ws.TakePLUs();
        c.edit(ws);
        // In till ID order, so that want[id - 1] fits the loop: till 1 is kind 1 and till 4 is
        // kind 253.
        const Pending* want[] = {&c.kind1, &c.kind9, &c.kind15, &c.kind253};
        for (uint16_t id = 1; id <= 4; ++id)
            expectPending(tillView(ws.Tills()->FindRecord(id)), *want[id - 1],
                          std::string(c.name) + ", till " + std::to_string(id));
        // The same edit must leave the live tills alone, both in memory and, by the comparison
        // after this loop, on file.
        for (const TillStruct& t : site.tillRecords())
            for (int k = 0; k < tillstore::UpdateKindCount; ++k)
                EXPECT_EQ(t.update(k), 0) << c.name << ": the live till " << t.tillId() << " waits for OK";
        EXPECT_EQ(site.folder.read(site.tills().FileName().section('/', -1)), tillFile) << c.name;
    }
}

TEST(ProductWorkingSet, EditsMarkTheirRecordChanged) {
    ProductSite site;
    ProductWorkingSet ws(&site.stores());
    ws.TakePLUs();
    EXPECT_EQ(tillstore::CategoryStruct(platform::ByteView(categoryRecord(ws, 2), tillstore::CategoryStruct::Size))
                  .changed(),
              0)
        << "nothing is edited at the open";
    ws.PLUEdited(10, ws.PLU(10), 0);
    ws.CategoryEdited(categoryRecord(ws, 2), 0);
    EXPECT_EQ(prodView(ws.PLU(10)).changed(), 1);
    // PLU 12 was not edited and shows that the mark goes to the edited record alone.
    EXPECT_EQ(prodView(ws.PLU(12)).changed(), 0);
    EXPECT_EQ(tillstore::CategoryStruct(platform::ByteView(categoryRecord(ws, 2), tillstore::CategoryStruct::Size))
                  .changed(),
              1);
    EXPECT_EQ(prodView(site.plus().FindRecord(10)).changed(), 0) << "the live store is not touched";
}

TEST(ProductWorkingSet, RenumberingTakesOnlyAFreeNumberAndSaysWhenTheTillsKnewTheOld) {
    // moved is the return value expected of RenumberPLU, and wider what it should report through
    // its last argument.
    struct Case {
        const char* name;
        bool fresh;   // the PLU is one added in the dialog (the tills never had it)
        uint32_t to;
        bool moved, wider;
    };
    // The site has PLUs 5, 7, 10 and 12, so 8 and 9 are free and 10 is taken. The last number lies
    // beyond what the store can hold.
    const Case cases[] = {
        {"to a free number", false, 8, true, true},
        {"an added PLU to a free number", true, 9, true, false},
        {"to 0", false, 0, false, false},
        {"to a number in use", false, 10, false, false},
        {"past the store", false, 0xFFFFFFFFu, false, false},
    };
    for (const Case& c : cases) {
        ProductSite site;
        ProductWorkingSet ws(&site.stores());
        ws.TakePLUs();
        const uint32_t from = c.fresh ? ws.AddPLU() : 7;
        ASSERT_NE(from, 0u) << c.name;
        // Starts as the opposite of the expected value, so the check below passes only if
        // RenumberPLU writes its result, also when it refuses the move.
        bool wider = !c.wider;
        EXPECT_EQ(ws.RenumberPLU(from, c.to, wider), c.moved) << c.name;
        EXPECT_EQ(wider, c.wider) << c.name;
        if (c.moved) {
            EXPECT_EQ(ws.PLU(from), nullptr) << c.name << ": the old number is free";
            ASSERT_NE(ws.PLU(c.to), nullptr) << c.name;
            EXPECT_EQ(prodView(ws.PLU(c.to)).number(), c.to) << c.name;
            // PLU(from) gives null by now, yet the store still finds the slot. It must be marked
            // changed, or the save would leave the old PLU behind.
            EXPECT_EQ(prodView(ws.PLUs()->FindRecord(from)).changed(), 1) << c.name << ": the emptied slot is written";
        } else {
            EXPECT_NE(ws.PLU(from), nullptr) << c.name << ": the PLU stays";
        }
    }
}

TEST(ProductWorkingSet, AddingGivesTheFirstFreeNumberAndNoneWhenFull) {
    ProductSite site;
    ProductWorkingSet ws(&site.stores());
    // The order is the point here: this call must come ahead of TakePLUs.
    EXPECT_EQ(ws.AddPLU(), 0u) << "before the PLU copy is taken there is nothing to add to";
    ws.TakePLUs();
    const uint32_t n = ws.AddPLU();
    ASSERT_NE(n, 0u);
    EXPECT_NE(ws.PLU(n), nullptr);
    for (uint32_t taken : {5u, 7u, 10u, 12u}) EXPECT_NE(n, taken);
}

// OK's part: the PLUs written, the till copy made live with what it carries.
TEST(ProductWorkingSet, OKResetsTheTillsOnlyWhenAPLULostABarcode) {
    struct Case {
        const char* barcode;   // PLU 5 had "A;B"
        bool reset;
    };
    // Going by these results, it is the count of codes that matters and not which they are: "C;D"
    // replaces both codes of "A;B" without a reset, while "A" and the empty text have fewer and
    // need one. "A;'B" needs one too, although it still has two parts.
    const Case cases[] = {{"A", true}, {"", true}, {"A;'B", true}, {"A;B", false}, {"A;B;C", false}, {"C;D", false}};
    for (const Case& c : cases) {
        ProductSite site;
        ProductWorkingSet ws(&site.stores());
        ws.TakePLUs();
        // Written straight into the working copy; PLUEdited then has to be told, as the setter
        // alone flags no till.
        prodView(ws.PLU(5)).setBarcode(QString::fromLatin1(c.barcode));
        ws.PLUEdited(5, ws.PLU(5), 0);
        components::DialogCommit commit(nullptr);
        const tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
        // Stays in scope until after commit.Run(), so whatever CommitEdits puts in it is still
        // there when the commit is carried out.
        std::vector<std::unique_ptr<QByteArray>> groups;
        // The group flags are passed as they now stand, so this commit changes nothing but the
        // PLU.
        ws.CommitEdits(commit, nullptr, groups, s.groupAutoInsert(), s.groupAutoSort());
        ws.MakeLive(commit, false);
        ASSERT_TRUE(commit.Run()) << c.barcode << ": " << commit.failure().toStdString();
        // Read afresh from the live store after the commit. The PLU kind is due in every case, the
        // reset only where a code was lost.
        for (const TillStruct& t : site.tillRecords()) {
            EXPECT_EQ(t.update(tillstore::ukPLUReset), c.reset ? 1 : 0) << c.barcode << ", till " << t.tillId();
            EXPECT_EQ(t.update(tillstore::ukPLUs), 1) << c.barcode << ", till " << t.tillId();
        }
        EXPECT_EQ(prodView(site.plus().FindRecord(5)).Barcode(), QString::fromLatin1(c.barcode));
    }
}

TEST(ProductWorkingSet, OKFlagsTheCategoriesOnlyWhenAGroupFlagChanges) {
    struct Case {
        const char* name;
        bool flipInsert, flipSort, flagged;
    };
    const Case cases[] = {
        {"neither", false, false, false},
        {"auto insert", true, false, true},
        {"auto sort", false, true, true},
        {"both", true, true, true},
    };
    for (const Case& c : cases) {
        ProductSite site;
        ProductWorkingSet ws(&site.stores());
        ws.TakePLUs();
        const tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
        // Flips from whatever the setting is, so the case does not depend on the defaults: a
        // stored 1 becomes 0 and anything else passes through unchanged when no flip is asked.
        // Both values are taken before the commit, since s refers to the live settings.
        const uint8_t ins = c.flipInsert ? uint8_t(s.groupAutoInsert() ? 0 : 1) : s.groupAutoInsert();
        const uint8_t sort = c.flipSort ? uint8_t(s.groupAutoSort() ? 0 : 1) : s.groupAutoSort();
        components::DialogCommit commit(nullptr);
        std::vector<std::unique_ptr<QByteArray>> groups;
        ws.CommitEdits(commit, nullptr, groups, ins, sort);
        ws.MakeLive(commit, false);
        ASSERT_TRUE(commit.Run()) << c.name;
        EXPECT_EQ(tillstore::SystemSettings().groupAutoInsert(), ins) << c.name;
        EXPECT_EQ(tillstore::SystemSettings().groupAutoSort(), sort) << c.name;
        // One changed flag is enough, and it reaches all three tills whatever their kind.
        for (const TillStruct& t : site.tillRecords())
            EXPECT_EQ(t.update(tillstore::ukCategories), c.flagged ? 1 : 0) << c.name << ", till " << t.tillId();
    }
}
