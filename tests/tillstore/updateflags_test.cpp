/*
 * Checks the functions that mark tills for an update and those that tidy up after deleted items. A
 * table runs each flag setter on three tills that differ in area, keypad and type, then compares
 * memory with a second store opened on the same file. Further tests cover the pending lists,
 * graphics, categories, keypad keys, the button update file with each till's position in it, the
 * sale reminder and the postponed save of the whole store. SQL mode, the installed services and
 * the file layer are process-wide, so they are changed for a limited scope and then put back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "platform/activity.h"
#include "tests/support/tempfolder.h"
#include "tests/tillstore/storefixtures.h"
#include "tests/tillstore/tillfakes.h"
#include "tillstore/bitsets.h"
#include "tillstore/filehelpers.h"
#include "tillstore/buttonupdatefile.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/prodrecords.h"
#include "tillstore/programvalues.h"
#include "tillstore/updateflags.h"

using namespace tillstore;

namespace {

// The list is const but the view is not: tests also write through it. The id must be in the list,
// as the search result is not checked.
TillStruct at(const ListStruct& s, uint16_t id) {
    return TillStruct(platform::ByteView(s.FindRecord(id), TillStruct::Size));
}

// Opens the store on its file. Called a second time it reads what the first one wrote, so a
// temporary program folder has to exist before either call.
std::unique_ptr<ListStruct> fileTillStore() {
    const auto& s = SpecOf(StoreKind::Till);
    return std::make_unique<ListStruct>(QStringLiteral("TP_till.tmp"), s.capacity, s.recordSize, s.code,
                                        QStringLiteral("test.trm"), s.keyed, s.keyOffset, s.keyLength, nullptr,
                                        s.flagOffset, s.flagLength, s.countOffset, s.elementSize);
}

// Tills: 1 (area 3, keypad 2, type 9), 2 (area 0, keypad 2, type 1),
// 3 (area 5, keypad 4, type 9).
void addThreeTills(ListStruct& s) {
    tillfakes::addTill(s, 1, 9, 3).setKeypadNumber(2);
    tillfakes::addTill(s, 2, 1, 0).setKeypadNumber(2);
    tillfakes::addTill(s, 3, 9, 5).setKeypadNumber(4);
    // Stored again so the file holds the keypads too.
    for (uint16_t id : {1, 2, 3}) s.AddRecord(s.FindRecord(id), s.FindRecord(id), true);
}

// Tells whether the flag must also be found in the file after the call, or in memory alone.
enum class Storing { WrittenBack, InPlace };

// One row of the setter table. Tills outside the expected set must keep a 0 in the word.
struct SetterCase {
    const char* name;
    std::function<void(ListStruct&)> call;
    int kind;
    std::set<uint16_t> tills;
    Storing storing;
    // Runs for all three tills, also those outside the set, so a check that differs by till has to
    // look at the id itself. Null means that the word alone is checked.
    std::function<void(const TillStruct&)> alsoCheck = nullptr;
};

// Compares the leading entries and then expects a 0 behind them, so it takes at most 99 values for
// a list of 100.
void listIs(const TillStruct& t, size_t list, std::vector<int32_t> first) {
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(t.pending(list, int(i)), first[i]) << "entry " << i;
    EXPECT_EQ(t.pending(list, int(first.size())), 0);
}

} // namespace

// Each row gets a new folder and new stores, so no flag or file carries over from the row before.
TEST(UpdateFlagSetters, WordsListsAndStoringPerKind) {
    const auto all = [](const TillStruct& t) { return t; };
    (void)all;
    // The selections follow from the three tills: area 3 picks till 1, keypad 2 picks tills 1 and
    // 2, type 9 picks tills 1 and 3, and 0 as area or type picks all three. A single number goes
    // into the pending list, while -1 asks for everything.
    const SetterCase cases[] = {
        {"SetTerminals_SystemFlag", [](ListStruct& s) { SetTerminals_SystemFlag(s); }, ukSystem, {1, 2, 3}, Storing::WrittenBack},
        {"SetTerminals_SystemFlag2", [](ListStruct& s) { SetTerminals_SystemFlag2(s); }, ukSystem, {1, 2, 3}, Storing::WrittenBack},
        {"SetTerminalsInterFlag", [](ListStruct& s) { SetTerminalsInterFlag(s); }, ukTillPrompts, {1, 2, 3}, Storing::WrittenBack},
        {"SetTerminalsTaxFlag", [](ListStruct& s) { SetTerminalsTaxFlag(s); }, ukTax, {1, 2, 3}, Storing::WrittenBack},
        {"SetTerminalsButtonFlag", [](ListStruct& s) { SetTerminalsButtonFlag(s); }, ukButtons, {1, 2, 3}, Storing::WrittenBack},
        {"SetTerminalsLevyFlag", [](ListStruct& s) { SetTerminalsLevyFlag(s); }, ukLevy, {1, 2, 3}, Storing::WrittenBack},
        {"SetTerminalsCategoryFlag", [](ListStruct& s) { SetTerminalsCategoryFlag(s); }, ukCategories, {1, 2, 3}, Storing::WrittenBack},
        {"SetTerminalsResetSalesFlag", [](ListStruct& s) { SetTerminalsResetSalesFlag(s); }, ukSalesReset, {1, 2, 3}, Storing::WrittenBack},
        {"SetTerminalsTillFlag", [](ListStruct& s) { SetTerminalsTillFlag(s); }, ukTill, {1, 2, 3}, Storing::InPlace},
        {"SetTerminalsPLUFlag", [](ListStruct& s) { SetTerminalsPLUFlag(55, s); }, ukPLUs, {1, 2, 3}, Storing::InPlace,
         [](const TillStruct& t) { listIs(t, TillStruct::PendingPLUs, {55}); }},
        {"SetTerminalsMemberFlag", [](ListStruct& s) { SetTerminalsMemberFlag(s, 70000); }, ukMembers, {1, 2, 3}, Storing::WrittenBack,
         [](const TillStruct& t) { listIs(t, TillStruct::PendingMembers, {70000}); }},
        {"SetTerminalsAllMembersFlag", [](ListStruct& s) { SetTerminalsAllMembersFlag(s); }, ukMembers, {1, 2, 3}, Storing::WrittenBack,
         [](const TillStruct& t) { listIs(t, TillStruct::PendingMembers, {-1}); }},
        {"SetTerminalsClerkFlag", [](ListStruct& s) { SetTerminalsClerkFlag(s, 5); }, ukClerks, {1, 2, 3}, Storing::WrittenBack,
         [](const TillStruct& t) { listIs(t, TillStruct::PendingClerks, {5}); }},
        {"SetTerminalsAllClerksFlag", [](ListStruct& s) { SetTerminalsAllClerksFlag(s); }, ukClerks, {1, 2, 3}, Storing::InPlace,
         [](const TillStruct& t) { listIs(t, TillStruct::PendingClerks, {-1}); }},
        {"SetTerminalsAreaFlag 3", [](ListStruct& s) { SetTerminalsAreaFlag(3, s); }, ukArea, {1}, Storing::WrittenBack},
        {"SetTerminalsAreaFlag 0", [](ListStruct& s) { SetTerminalsAreaFlag(0, s); }, ukArea, {1, 2, 3}, Storing::WrittenBack},
        {"SetTerminalsKeypadFlag", [](ListStruct& s) { SetTerminalsKeypadFlag(s, 2); }, ukKeypad, {1, 2}, Storing::WrittenBack},
        {"SetTerminalsKeypadFlagForKind 9", [](ListStruct& s) { SetTerminalsKeypadFlagForKind(s, 9); }, ukKeypad, {1, 3}, Storing::InPlace},
        {"SetTerminalsKeypadFlagForKind 0", [](ListStruct& s) { SetTerminalsKeypadFlagForKind(s, 0); }, ukKeypad, {1, 2, 3}, Storing::InPlace},
        {"RemoveKeypadFromTerminals", [](ListStruct& s) { RemoveKeypadFromTerminals(s, 2); }, ukKeypad, {1, 2}, Storing::WrittenBack,
         [](const TillStruct& t) { EXPECT_EQ(t.keypadNumber(), t.tillId() == 3 ? 4 : 0); }},
        {"ClearTerminalsKeypad", [](ListStruct& s) { ClearTerminalsKeypad(s); }, ukKeypad, {1, 2, 3}, Storing::WrittenBack,
         [](const TillStruct& t) { EXPECT_EQ(t.keypadNumber(), 0); }},
        {"SetTerminalsKind18Flag 9", [](ListStruct& s) { SetTerminalsKind18Flag(s, 9); }, ukForceUpdate, {1, 3}, Storing::WrittenBack},
        {"SetTerminalsKind18Flag 0", [](ListStruct& s) { SetTerminalsKind18Flag(s, 0); }, ukForceUpdate, {1, 2, 3}, Storing::WrittenBack},
        {"ResetPLUFlags", [](ListStruct& s) { ResetPLUFlags(s); }, ukPLUReset, {1, 2, 3}, Storing::WrittenBack,
         [](const TillStruct& t) {
             // This setter raises four more words and fills all three lists, which is why the loop
             // below leaves out its check of the other kinds.
             for (int k : {int(ukPLUs), int(ukCategories), int(ukMembers), int(ukClerks)}) EXPECT_EQ(t.update(k), 1);
             for (size_t l : {TillStruct::PendingPLUs, TillStruct::PendingMembers, TillStruct::PendingClerks})
                 listIs(t, l, {-1});
         }},
    };
    // In SQL mode the sales reset goes elsewhere and leaves the records alone, so its row holds in
    // file mode only.
    tillfakes::ScopedSqlMode fileMode(false);
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempProgramFolder folder;
        auto store = fileTillStore();
        addThreeTills(*store);
        c.call(*store);
        // Opened after the call and while the first store still exists, so it shows what the
        // setter itself wrote and not what closing might add.
        auto reread = fileTillStore();
        for (uint16_t id : {1, 2, 3}) {
            const int32_t want = c.tills.count(id) ? 1 : 0;
            EXPECT_EQ(at(*store, id).update(c.kind), want) << "till " << id;
            const bool onDisk = c.storing == Storing::WrittenBack;
            // For an in-place setter the file must still hold 0, even for the selected tills.
            EXPECT_EQ(at(*reread, id).update(c.kind), onDisk ? want : 0) << "till " << id << " in the file";
            for (int k = 0; k < UpdateKindCount; ++k) {
                if (k == c.kind || (c.alsoCheck && c.kind == ukPLUReset)) continue;
                EXPECT_EQ(at(*store, id).update(k), 0) << "kind " << k << " till " << id;
            }
            if (c.alsoCheck) c.alsoCheck(at(*store, id));
        }
    }
}

// The result tells how the walk over the store ended, not whether a flag was set.
TEST(UpdateFlagSetters, LastReadResult) {
    auto store = tillfakes::tillStore();
    tillfakes::addTill(*store, 1);
    EXPECT_FALSE(SetTerminalsTaxFlag(*store));  // ended at the end of the store
    Record<TillStruct> r;
    // Overwrites the first till with a blank record of id 0 and puts till 3 behind it. The walk
    // stops at the blank one and never reaches till 3.
    store->PutRecord(1, r.data());
    r.setTillId(3);
    store->PutRecord(2, r.data());
    EXPECT_TRUE(SetTerminalsTaxFlag(*store));   // stopped at till ID 0
    EXPECT_EQ(at(*store, 3).update(ukTax), 0);
}

TEST(UpdateFlagSetters, ResetPLUFlagsPostsOneLinePerTill) {
    auto store = tillfakes::tillStore();
    tillfakes::addTill(*store, 4);
    tillfakes::addTill(*store, 9);
    // Drops lines from earlier tests, as the whole list is compared below.
    platform::takeUnsunkActivity();
    ResetPLUFlags(*store);
    EXPECT_EQ(platform::takeUnsunkActivity(),
              (QStringList{"ResetPLUFlags - all_f, Till 4", "ResetPLUFlags - all_f, Till 9"}));
}

// In SQL mode the setter asks for a type 15 update for all tills and then for updates at once, in
// that order, and changes no till record.
TEST(UpdateFlagSetters, ResetSalesInSqlModeGoesToTheBackOffice) {
    struct Requests : TillUpdateRequests {
        QStringList calls;
        void SetTillUpdateForAllTills(int type, const QString& text) override {
            calls << QStringLiteral("update %1 '%2'").arg(type).arg(text);
        }
        void RequestTillUpdatesNow() override { calls << QStringLiteral("now"); }
    } requests;
    InstallTillUpdateRequests(&requests);
    tillfakes::ScopedSqlMode sql(true);
    auto store = tillfakes::tillStore();
    tillfakes::addTill(*store, 1);
    // A copy of the record's bytes, so a change to any field would show.
    const QByteArray before(reinterpret_cast<const char*>(store->FindRecord(1)), TillStruct::Size);
    SetTerminalsResetSalesFlag(*store);
    // The receiver is a local object, so it is uninstalled as soon as the call is done.
    InstallTillUpdateRequests(nullptr);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(store->FindRecord(1)), TillStruct::Size), before);
    EXPECT_EQ(requests.calls, (QStringList{"update 15 ''", "now"}));
}

// Lists hold 100 entries. Numbers 1 to 99 fill entries 0 to 98, the repeated 50 adds nothing, and
// 100 takes the last place.
TEST(PendingLists, FillUpBecomeAllAndIgnoreRepeats) {
    Record<TillStruct> t;
    for (int i = 1; i <= 99; ++i) AddToPLUPendingList(t, uint16_t(i));
    AddToPLUPendingList(t, 50);  // already listed
    EXPECT_EQ(t.pending(TillStruct::PendingPLUs, 99), 0);
    AddToPLUPendingList(t, 100);
    EXPECT_EQ(t.pending(TillStruct::PendingPLUs, 99), 100);
    // There is no room for 101, so the list turns into a single -1 for everything and the other
    // entries go to 0. After that, new numbers are already covered and ignored.
    AddToPLUPendingList(t, 101);
    listIs(t, TillStruct::PendingPLUs, {-1});
    for (int i = 1; i < 100; ++i) ASSERT_EQ(t.pending(TillStruct::PendingPLUs, i), 0);
    AddToPLUPendingList(t, 7);
    listIs(t, TillStruct::PendingPLUs, {-1});

    // 0 marks a free entry, so it cannot be added as a number.
    AddToClerkPendingList(t, 0);
    EXPECT_EQ(t.pending(TillStruct::PendingClerks, 0), 0);
    AddToClerkPendingList(t, 3);
    AddToClerkPendingList(t, 3);
    listIs(t, TillStruct::PendingClerks, {3});

    AddToMemberPendingList(t, 0x10001);
    AddToMemberPendingList(t, 1);  // members compare all 32 bits
    listIs(t, TillStruct::PendingMembers, {0x10001, 1});
    // 0x10005 has 5 in its low 16 bits, so adding PLU 5 counts as a repeat.
    t.setPending(TillStruct::PendingPLUs, 0, 0x10005);
    for (int i = 1; i < 100; ++i) t.setPending(TillStruct::PendingPLUs, i, 0);
    AddToPLUPendingList(t, 5);  // PLUs compare the low 16 bits
    listIs(t, TillStruct::PendingPLUs, {0x10005});
}

// Two areas with different family, seat configuration and mode let each call pick one of them; the
// tills follow through their area number.
TEST(UpdateFlagSetters, AreaPLUFlagsAndAreaSelections) {
    auto tills = tillfakes::tillStore();
    auto areas = tillfakes::memoryStore(StoreKind::Area);
    Record<AreaStruct> area;
    area.setNumber(3);
    area.setFamilyNumber(7);
    area.setSeatConfiguration(0x10022);  // compared as 16 bits
    area.setAgeVerificationMode(1);
    areas->PutRecord(3, area.data());
    area.setNumber(5);
    area.setFamilyNumber(8);
    area.setSeatConfiguration(0);
    area.setAgeVerificationMode(0);
    areas->PutRecord(5, area.data());
    tillfakes::addTill(*tills, 1, 9, 3);
    tillfakes::addTill(*tills, 2, 1, 0);   // no area
    tillfakes::addTill(*tills, 3, 1, 5);
    tillfakes::addTill(*tills, 4, 15, 6);  // unknown area

    // Family 0 takes in both areas, and PLU 0 asks for the whole list, hence the -1.
    SetTerminalsAreaPLUFlags(false, 0, 0, *tills, areas.get());
    EXPECT_EQ(at(*tills, 1).update(ukKeypad), 1);
    EXPECT_EQ(at(*tills, 3).update(ukKeypad), 0);
    for (uint16_t id : {1, 3}) {
        EXPECT_EQ(at(*tills, id).update(ukPLUs), 1);
        EXPECT_EQ(at(*tills, id).update(ukCategories), 1);
        listIs(at(*tills, id), TillStruct::PendingPLUs, {-1});
    }
    // Till 2 has no area and till 4 one that is not in the store; both must be left untouched.
    for (uint16_t id : {2, 4}) {
        for (int k = 0; k < UpdateKindCount; ++k) EXPECT_EQ(at(*tills, id).update(k), 0);
        EXPECT_EQ(at(*tills, id).pending(TillStruct::PendingPLUs, 0), 0);
    }

    // A new store, since the flags set above would hide what the next calls do.
    auto fresh = tillfakes::tillStore();
    tillfakes::addTill(*fresh, 1, 9, 3);
    tillfakes::addTill(*fresh, 3, 1, 5);
    // Family 8 belongs to area 5, so just till 3 gets PLU 44.
    SetTerminalsAreaPLUFlags(false, 8, 44, *fresh, areas.get());
    EXPECT_EQ(at(*fresh, 1).update(ukPLUs), 0);
    listIs(at(*fresh, 3), TillStruct::PendingPLUs, {44});
    // With the first argument true, till 1 gets the force-update word and its PLU word stays 0.
    SetTerminalsAreaPLUFlags(true, 0, 44, *fresh, areas.get());
    EXPECT_EQ(at(*fresh, 1).update(ukForceUpdate), 1);
    EXPECT_EQ(at(*fresh, 1).update(ukPLUs), 0);

    auto byKey = tillfakes::tillStore();
    tillfakes::addTill(*byKey, 1, 1, 3);
    tillfakes::addTill(*byKey, 3, 1, 5);
    // 0x22 matches the stored 0x10022, as the upper half is ignored.
    SetTerminalsAreaFlagByAreaKey(0x22, *byKey, areas.get());
    EXPECT_EQ(at(*byKey, 1).update(ukArea), 1);
    EXPECT_EQ(at(*byKey, 3).update(ukArea), 0);
    // Cleared so that the next call has to set it again.
    at(*byKey, 1).setUpdate(ukArea, 0);
    SetTerminalsAreaFlagForMarkedAreas(*byKey, areas.get());
    EXPECT_EQ(at(*byKey, 1).update(ukArea), 1);
    EXPECT_EQ(at(*byKey, 3).update(ukArea), 0);
}

// Forgetting a graphic takes out each place that holds it, moves later entries up and fills the
// end with zeros.
TEST(TillGraphics, ForgetClosesGapsAndFlagMarksFirstEntry) {
    auto tills = tillfakes::tillStore();
    const TillStruct a = tillfakes::addTill(*tills, 1);
    const TillStruct b = tillfakes::addTill(*tills, 2);
    for (int i = 0; i < TillStruct::GraphicListLength; ++i) {
        // Places 1, 2 and 49 hold graphic 9; any other place holds 20 plus its index, so a moved
        // entry tells where it came from.
        a.setGraphicNumber(i, uint8_t(i == 1 || i == 2 || i == 49 ? 9 : 20 + i));
        a.setGraphicByte(i, uint8_t(i));
        b.setGraphicNumber(i, i < 2 ? 9 : 0);
    }
    ForgetTillGraphic(*tills, 9, 1);
    EXPECT_EQ(a.graphicNumber(0), 20);
    // 23 stood at place 3, and its byte 3 must have moved along with it. Likewise 68 came from
    // place 48 to 46, leaving the last three places free.
    EXPECT_EQ(a.graphicNumber(1), 23);
    EXPECT_EQ(a.graphicByte(1), 3);
    EXPECT_EQ(a.graphicNumber(46), 68);
    for (int i = 47; i < 50; ++i) {
        EXPECT_EQ(a.graphicNumber(i), 0);
        EXPECT_EQ(a.graphicByte(i), 0);
    }
    EXPECT_EQ(b.graphicNumber(0), 9);  // another till
    // Till id 0 stands for every till.
    ForgetTillGraphic(*tills, 9, 0);
    EXPECT_EQ(b.graphicNumber(0), 0);

    // Now 23 stands at places 1 and 3, and just the first of them may be marked.
    a.setGraphicNumber(3, 23);
    FlagTillGraphicChanged(*tills, 23);
    EXPECT_EQ(a.graphicChanged(1), 1);
    EXPECT_EQ(a.graphicChanged(3), 0);
}

// PLUs of a removed category fall back to category 0, and a renamed category is looked up in a
// table.
TEST(CategoryCleanUp, RemoveAndRenameCategoriesOfPLUs) {
    testsupport::TempProgramFolder folder;
    auto plus = tillfakes::memoryStore(StoreKind::PLU);
    Record<ProdStruct> p;
    for (auto [n, cat] : {std::pair{1, 4}, {2, 5}, {3, 0}, {4, 200}}) {
        p.setNumber(uint16_t(n));
        p.setCategoryID(uint16_t(cat));
        plus->PutRecord(uint32_t(n), p.data());
    }
    auto catOf = [&](uint32_t n) { return ProdStruct(platform::ByteView(plus->FindRecord(n), ProdStruct::Size)).CategoryID(); };
    // 32 bytes hold one bit for each of 256 categories.
    uint8_t set[32] = {};
    SetBit(5, set);
    SetBit(200, set);
    uint8_t changed = 0;
    RemoveCatFromProducts(*plus, set, changed);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(catOf(1), 4);
    EXPECT_EQ(catOf(2), 0);
    EXPECT_EQ(catOf(4), 0);
    // Reset by hand, so the second run shows that nothing is reported when no PLU has a category
    // from the set.
    changed = 0;
    RemoveCatFromProducts(*plus, set, changed);
    EXPECT_EQ(changed, 0);

    // The index is the old category and the value the new one: PLU 1 goes from 4 to 9. The entry
    // for 0 must have no effect, or PLUs without a category would get one.
    uint8_t map[256] = {};
    map[4] = 9;
    map[0] = 3;  // category 0 never renamed
    RenameCatInProducts(*plus, map);
    EXPECT_EQ(catOf(1), 9);
    EXPECT_EQ(catOf(3), 0);
}

// A key is cleared when its type is 62 and the high byte of its data is the value. 0x0301 matches
// 3, 0x0403 has the 3 in the low byte, and 0x0300 sits on a key of type 30.
TEST(KeypadCleanUp, KeysOfType62WithTheValueAreCleared) {
    auto keypads = tillfakes::memoryStore(StoreKind::Keypad);
    Record<KeypadStruct> k;
    k.setNumber(2);
    k.key(0).setKeyType(62);
    k.key(0).setKeyData(0x0301);
    k.key(0).setPrintLabel(QStringLiteral("Pic"));
    k.key(1).setKeyType(62);
    k.key(1).setKeyData(0x0403);
    k.key(2).setKeyType(30);
    k.key(2).setKeyData(0x0300);
    keypads->PutRecord(2, k.data());
    uint8_t changed = 0;
    ClearKeypadKeysOfType62(*keypads, 3, changed);
    EXPECT_EQ(changed, 1);
    const KeypadStruct stored(platform::ByteView(keypads->FindRecord(2), KeypadStruct::Size));
    EXPECT_EQ(stored.key(0).keyType(), 0);
    // The label has to go with the type, so that no text is left on an empty key.
    EXPECT_TRUE(stored.key(0).printLabel().isEmpty());
    EXPECT_EQ(stored.key(1).keyType(), 62);
    EXPECT_EQ(stored.key(2).keyType(), 30);
    changed = 0;
    ClearKeypadKeysOfType62(*keypads, 3, changed);
    EXPECT_EQ(changed, 0);
}

namespace {
// Builds one record of the button update file. The fill character covers the bytes outside the
// three fields, so each record can be recognised after a move.
QByteArray buttonRecord(int32_t key, int16_t kind, uint16_t seq, char fill) {
    QByteArray r(ButtonUpdateRecord::Size, fill);
    const ButtonUpdateRecord v{platform::ByteView(r)};
    v.setKey(key);
    v.setKind(kind);
    v.setSequence(seq);
    return r;
}
} // namespace

// The filter looks for key 7. Kind 999 takes any record of that key and 997 just records of kind
// 997, while a record of kind 999 matches even the unrelated filter -17.
TEST(ButtonUpdates, FilterTable) {
    struct Case {
        int32_t recKey;
        int16_t recKind;
        uint16_t seq;
        int kind, limit;
        bool useLimit, match;
    };
    const Case cases[] = {
        {7, 3, 10, 999, 0, false, true},   {8, 3, 10, 999, 0, false, false}, {7, 3, 10, 997, 0, false, false},
        {7, 997, 10, 997, 0, false, true}, {7, 3, 10, 3, 10, true, true},    {7, 3, 11, 3, 10, true, false},
        {7, 3, 1, 3, 10, false, false},    {7, 999, 1, -17, 0, false, true}, {7, 3, 1, -17, 0, false, false},
    };
    // For kind 3 the limit decides: sequence 10 still matches a limit of 10, 11 does not, and
    // without the limit the kind does not match at all.
    for (const Case& c : cases) {
        const QByteArray r = buttonRecord(c.recKey, c.recKind, c.seq, 0);
        EXPECT_EQ(ButtonUpdateMatches(reinterpret_cast<const uint8_t*>(r.constData()), 7, c.kind, c.limit, c.useLimit),
                  c.match)
            << c.recKey << " " << c.recKind << " " << c.seq << " " << c.kind;
    }
}

// A till's position counts the records before its next one, so it must drop by the number of
// removed records in front of it. Records 4 to 6 go: 10 becomes 7, 5 becomes 4, 7 becomes 4, and 4
// stays.
TEST(ButtonUpdates, RemovalMovesTillPositionsBackByTheRecordsDroppedBeforeThem) {
    testsupport::TempProgramFolder folder;
    SetBaseName(QStringLiteral("Corvix"));
    QByteArray file;
    for (int i = 0; i < 12; ++i) file += buttonRecord(i >= 4 && i <= 6 ? 7 : 100 + i, 3, uint16_t(i), char('a' + i));
    folder.write(QStringLiteral("Corvix.cnb"), file);
    auto tills = tillfakes::tillStore();
    tillfakes::addTill(*tills, 1).setButtonUpdatePosition(10);
    tillfakes::addTill(*tills, 2).setButtonUpdatePosition(4);
    tillfakes::addTill(*tills, 3).setButtonUpdatePosition(5);
    tillfakes::addTill(*tills, 4).setButtonUpdatePosition(7);
    // The removal gets the open handle by address, because it replaces the file and must hand back
    // a handle to the new one.
    int handle = OpenProgramFile(QStringLiteral("Corvix.cnb"), O_RDWR, ShareMode::Exclusive);
    ASSERT_GE(handle, 0);
    ASSERT_TRUE(RemoveButtonUpdates(7, 999, 0, *tills, &handle, false));
    EXPECT_GE(handle, 0);  // reopened on the new file
    platform::files().close(handle);
    // Records are 44 bytes, so the result is the first four and everything from the eighth on,
    // byte for byte.
    EXPECT_EQ(folder.read(QStringLiteral("Corvix.cnb")), file.left(4 * 44) + file.mid(7 * 44));
    EXPECT_EQ(at(*tills, 1).buttonUpdatePosition(), 7);
    EXPECT_EQ(at(*tills, 2).buttonUpdatePosition(), 4);
    EXPECT_EQ(at(*tills, 3).buttonUpdatePosition(), 4);
    EXPECT_EQ(at(*tills, 4).buttonUpdatePosition(), 4);
    // With nothing to drop the answer is false, and the positions must not move a second time.
    EXPECT_FALSE(RemoveButtonUpdates(7, 999, 0, *tills, nullptr, false));  // nothing left to drop
    EXPECT_EQ(at(*tills, 1).buttonUpdatePosition(), 7);
}

// If the new file cannot be written, the old file and the till's position must stay as they were,
// since one without the other would make the till skip or repeat records.
TEST(ButtonUpdates, FailedWriteLosesNothing) {
    testsupport::TempProgramFolder folder;
    SetBaseName(QStringLiteral("Corvix"));
    QByteArray file;
    for (int i = 0; i < 6; ++i) file += buttonRecord(i % 2 ? 7 : 3, 3, uint16_t(i), char('k' + i));
    file += QByteArray("tail");  // a record cut short stays as it is
    folder.write(QStringLiteral("Corvix.cnb"), file);
    auto tills = tillfakes::tillStore();
    tillfakes::addTill(*tills, 1).setButtonUpdatePosition(5);
    int handle = -1;
    {
        storefixtures::FailingWrites failing(100);
        // The failing layer is in place for this block only, so the checks after it read through
        // the normal one.
        platform::ScopedFileLayer layer(&failing);
        EXPECT_FALSE(RemoveButtonUpdates(7, 999, 0, *tills, &handle, false));
    }
    // A usable handle comes back even after the failure, though none was open before.
    EXPECT_GE(handle, 0);
    platform::files().close(handle);
    EXPECT_EQ(folder.read(QStringLiteral("Corvix.cnb")), file);
    EXPECT_EQ(at(*tills, 1).buttonUpdatePosition(), 5);
    // The half-written temporary file must not stay behind.
    EXPECT_FALSE(folder.exists(QStringLiteral("cnbrmv.tmp")));

    ASSERT_TRUE(RemoveButtonUpdates(7, 999, 0, *tills, nullptr, false));
    // Records 0, 2 and 4 stay, and so do the four loose bytes at the end.
    EXPECT_EQ(folder.read(QStringLiteral("Corvix.cnb")), file.left(44) + file.mid(88, 44) + file.mid(176, 44) + "tail");
    // Records 1 and 3 stood before position 5, so it becomes 3; record 5 was not in front of it.
    EXPECT_EQ(at(*tills, 1).buttonUpdatePosition(), 3);
}

// Four tills cover the cases: online with a running counter, offline, online with device type 11,
// and online with the counter at 0.
TEST(RemindDSaleExists, EverySecondMinuteWhileTheCounterRuns) {
    tillfakes::RecordingQueue q;
    auto tills = tillfakes::tillStore();
    const TillStruct online = tillfakes::addTill(*tills, 1);
    const TillStruct offline = tillfakes::addTill(*tills, 2);
    const TillStruct door = tillfakes::addTill(*tills, 3, 11);
    const TillStruct idle = tillfakes::addTill(*tills, 4);
    TActiveTills list(TActiveTills::OnlineList);
    SRMStruct e;
    list.SetTill(e, 1, 2, false, 0, QString());
    list.SetTill(e, 3, 2, false, 0, QString());
    list.SetTill(e, 4, 2, false, 0, QString());
    online.setUpdate(ukDelayedSaleReminder, 1);
    offline.setUpdate(ukDelayedSaleReminder, 2);
    door.setUpdate(ukDelayedSaleReminder, 5);
    std::vector<int32_t> sentAt;
    // Each call stands for one minute and raises the counter by one. It runs 1 to 6 before the
    // calls, and the notice goes out at 2, 4 and 6.
    for (int minute = 0; minute < 6; ++minute) {
        const int32_t before = online.update(ukDelayedSaleReminder);
        const size_t n = q.messages.size();
        RemindDSaleExists(*tills, &list);
        if (q.messages.size() > n) sentAt.push_back(before);
    }
    EXPECT_EQ(sentAt, (std::vector<int32_t>{2, 4, 6}));
    for (const auto& m : q.messages) {
        EXPECT_EQ(m.tillId, 1);
        EXPECT_EQ(m.payload, QByteArray("h"));
    }
    EXPECT_EQ(online.update(ukDelayedSaleReminder), 7);
    // An offline till's counter stands still, so its reminder waits until the till is back.
    EXPECT_EQ(offline.update(ukDelayedSaleReminder), 2);
    // Type 11 gets no notice; its counter is set to 0 instead.
    EXPECT_EQ(door.update(ukDelayedSaleReminder), 0);
    // A counter of 0 means that no reminder is running, and the call does not start one.
    EXPECT_EQ(idle.update(ukDelayedSaleReminder), 0);
}

// A member change saves the whole store at once. When that fails, the request stays open for a
// later SaveRequestedTillStore.
TEST(DeferredTillStoreSave, MemberChangeWritesTheStoreWholeAndAFailedWriteWaitsForTheTick) {
    testsupport::TempProgramFolder folder;
    auto store = fileTillStore();
    addThreeTills(*store);
    ASSERT_TRUE(SaveRequestedTillStore());  // nothing requested
    // Counts whole writes (a new file renamed over the store's file) and
    // undo journals; can refuse the whole writes.
    struct WholeWrites : platform::FileLayer {
        // The target's name tells what a rename is for. Other files pass through uncounted, and a
        // refused rename of the store file is not counted either.
        bool rename(const QString& from, const QString& to) override {
            if (to.endsWith(QStringLiteral(".undo"))) ++journals;
            if (!to.endsWith(QStringLiteral("test.trm"))) return FileLayer::rename(from, to);
            if (refuse) return false;
            ++renames;
            return FileLayer::rename(from, to);
        }
        int renames = 0, journals = 0;
        bool refuse = false;
    } counting;
    {
        platform::ScopedFileLayer layer(&counting);
        for (uint32_t m = 1; m <= 5; ++m) ASSERT_TRUE(SetTerminalsMemberFlag(*store, m));
    }
    // One whole write for each of the five member changes.
    EXPECT_EQ(counting.renames, 5);
    EXPECT_EQ(counting.journals, 0) << "the records written back go out with the whole write";
    EXPECT_FALSE(TillStoreSaveRequested());
    // Read through a newly opened store, so the list comes from the file.
    listIs(at(*fileTillStore(), 2), TillStruct::PendingMembers, {1, 2, 3, 4, 5});

    counting.refuse = true;
    {
        platform::ScopedFileLayer layer(&counting);
        EXPECT_FALSE(SetTerminalsMemberFlag(*store, 6)) << "the whole write's result";
    }
    EXPECT_TRUE(TillStoreSaveRequested());
    // Member 6 is in the file although the whole write failed, because the records had been
    // written back before it.
    listIs(at(*fileTillStore(), 2), TillStruct::PendingMembers, {1, 2, 3, 4, 5, 6});  // written back
    counting.refuse = false;
    {
        platform::ScopedFileLayer layer(&counting);
        EXPECT_TRUE(SaveRequestedTillStore());
        // The first call does the waiting write; this one finds nothing to do and still answers
        // true, so the count below is 6 and not 7.
        EXPECT_TRUE(SaveRequestedTillStore());
    }
    EXPECT_EQ(counting.renames, 6);
    EXPECT_FALSE(TillStoreSaveRequested());
}
