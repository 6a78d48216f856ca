/*
 * Checks how till records changed in two places come back together. An edited copy of the store is
 * committed over the live one, which gained flags and versions meanwhile, and the update pass
 * writes an engine's changes back without losing other edits. The commit tests keep raw pointers
 * to both lists, because a commit exchanges the owners' contents. The pass tests drive rounds
 * against a recording engine and read back the calls, the records and the cursor. That cursor and
 * the installed stores are process-wide, so each test that changes them puts them back.
 */
#include <gtest/gtest.h>

#include "tests/support/tempfolder.h"
#include "tests/tillstore/tillfakes.h"
#include "tillstore/programvalues.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillcommit.h"
#include "tillstore/tilllookup.h"
#include "tillstore/updateflags.h"

using namespace tillstore;

namespace {

// Gives a view on the list's own record, so its setters change the store. The search result goes
// in unchecked: ask for ids that are in the list.
TillStruct at(ListStruct& s, uint16_t id) { return TillStruct(platform::ByteView(s.FindRecord(id), TillStruct::Size)); }

// Stands in for the till engine. Each step is logged before the record is touched, and the result
// tells the pass whether something was sent.
struct RecordingEngine : TillUpdateEngine {
    struct Call {
        SRMStruct endpoint;
        uint16_t cursor;
        uint16_t tillId;
    };
    std::vector<Call> calls;
    // Per till: how many more steps send something, and whether a step
    // changes the record.
    std::map<uint16_t, int> sends;
    // While set, each step clears the PLU word, raises the code version and reports the record as
    // changed, so the pass has something to store at each step.
    bool changes = false;
    bool ProcessTillUpdates(const SRMStruct& ep, uint16_t cursor, const TillStruct& rec, bool& changed,
                            bool&) override {
        calls.push_back({ep, cursor, rec.tillId()});
        if (changes) {
            rec.setUpdate(ukPLUs, 0);
            rec.setCodeVersion(rec.codeVersion() + 1);
            changed = true;
        }
        // A reference into the map, so the countdown lasts from step to step. A till without an
        // entry starts at 0 and sends nothing; one with 4 answers true four times, then false.
        int& left = sends[rec.tillId()];
        if (left > 0) {
            --left;
            return true;
        }
        return false;
    }
};

} // namespace

// Gives each field a different value on the two sides, so the merged record shows which side won
// or whether both count.
TEST(CommitTillStore, MergeRulesPerField) {
    auto live = tillfakes::tillStore();
    live->SetMemoryOnly(false);
    const TillStruct l = tillfakes::addTill(*live, 4);
    l.setUpdate(ukTax, 3);       // dialog leaves 0: live wins
    l.setUpdate(ukKeypad, 3);    // dialog set 1: edit wins
    l.setUpdate(ukForceUpdate, 2);
    l.setUpdate(ukDelayedSaleReminder, 1);
    l.setUpdate(23, 4);
    l.setUpdate(uk22, 9);        // not merged
    l.setSnoop(1);
    l.setCodeVersion(612);
    l.setBuild(1234);
    l.setDate(QDate(2026, 12, 1));
    l.setName(QStringLiteral("Old name"));

    // Copied after the live flags are set: the copy starts with the same values, and what differs
    // later comes from the clearing or the edits below.
    auto edited = std::make_unique<ListStruct>(*live);
    ClearTillStoreUpdateFlags(*edited);
    const TillStruct e = at(*edited, 4);
    EXPECT_EQ(e.update(ukTax), 0);
    EXPECT_EQ(e.update(23), 4);  // not cleared by the dialog copy
    e.setUpdate(ukKeypad, 1);
    e.setUpdate(ukForceUpdate, 1);
    e.setUpdate(23, 1);
    e.setName(QStringLiteral("New name"));
    e.setSnoop(0);
    e.setCodeVersion(1);
    tillfakes::addTill(*edited, 9).setUpdate(ukTax, 7);  // added in the dialog

    // Noted before the commit, which makes the two owners exchange lists. Neither list is freed,
    // so the addresses can still be compared afterwards.
    ListStruct* oldLive = live.get();
    ListStruct* copy = edited.get();
    ASSERT_TRUE(CommitTillStore(edited, live));
    EXPECT_EQ(live.get(), copy);
    EXPECT_EQ(edited.get(), oldLive);
    // The memory-only state belongs to the role and not to the list object: the copy that took
    // over can be saved, the replaced list no longer can.
    EXPECT_FALSE(live->IsMemoryOnly());
    EXPECT_TRUE(edited->IsMemoryOnly());

    // Looked up again, since the live pointer now owns the other list.
    const TillStruct m = at(*live, 4);
    EXPECT_EQ(m.name(), QStringLiteral("New name"));
    EXPECT_EQ(m.update(ukTax), 3);
    EXPECT_EQ(m.update(ukKeypad), 1);
    // Here both sides count: live 2 and edited 1 give 3. Kind 23 does the same below, with 4 and 1
    // giving 5.
    EXPECT_EQ(m.update(ukForceUpdate), 3);
    EXPECT_EQ(m.update(ukDelayedSaleReminder), 1);
    EXPECT_EQ(m.update(23), 5);
    EXPECT_EQ(m.update(uk22), 9);
    // For the snoop flag and the code version the live side wins, even against the values 0 and 1
    // set in the copy.
    EXPECT_EQ(m.snoop(), 1);
    EXPECT_EQ(m.codeVersion(), 612);
    EXPECT_EQ(m.build(), 1234);
    EXPECT_EQ(m.date(), QDate(2026, 12, 1));
    // Till 9 has no live record to merge with, so it keeps the flag it was added with.
    EXPECT_EQ(at(*live, 9).update(ukTax), 7);
}

// Without a target argument the commit goes to the installed stores. With none installed it
// answers false and the caller keeps its list.
TEST(CommitTillStore, MemoryOnlyCopyGoesIntoTheProcessWideTillStore) {
    testsupport::TempProgramFolder folder;
    SetBaseName(QStringLiteral("Corvix"));
    auto orphan = tillfakes::tillStore();
    ListStruct* orphanList = orphan.get();
    EXPECT_FALSE(CommitTillStore(orphan));  // no stores yet
    EXPECT_EQ(orphan.get(), orphanList);

    RecordStores::install(RecordStores::Create());
    // Takes the stores out again even when an ASSERT leaves the test early. Declared after the
    // folder, it runs before the folder goes away.
    struct Uninstall {
        ~Uninstall() { RecordStores::install(nullptr); }
    } uninstall;
    // Refers to the list object and not to its place in the stores. After the commit that object
    // belongs to the edited pointer and ends with its reset, so neither this reference nor the
    // view on till 4 may be used after that.
    ListStruct& live = RecordStores::instance()->tills();
    const TillStruct l = tillfakes::addTill(live, 4);
    l.setUpdate(ukTax, 3);
    l.setCodeVersion(612);
    // Requested on the old list before the commit, to show below that the request outlives that
    // list.
    RequestTillStoreSave(live);

    auto edited = std::make_unique<ListStruct>(live);
    ASSERT_TRUE(edited->IsMemoryOnly());
    ClearTillStoreUpdateFlags(*edited);
    at(*edited, 4).setName(QStringLiteral("New name"));
    at(*edited, 4).setCodeVersion(1);
    tillfakes::addTill(*edited, 9);

    ListStruct* copy = edited.get();
    ListStruct* oldLive = &live;
    ASSERT_TRUE(CommitTillStore(edited));
    // The stores, the process-wide access and the lookup by code must agree on the new list; one
    // that still gave the old list would point to freed memory after the reset.
    EXPECT_EQ(&RecordStores::instance()->tills(), copy);
    EXPECT_EQ(ProcessTillStore(), copy);
    EXPECT_EQ(RecordStores::instance()->byCode(SpecOf(StoreKind::Till).code), copy);
    EXPECT_EQ(edited.get(), oldLive);
    EXPECT_FALSE(copy->IsMemoryOnly());
    EXPECT_TRUE(edited->IsMemoryOnly());
    EXPECT_EQ(at(*copy, 4).update(ukTax), 3);
    EXPECT_EQ(at(*copy, 4).codeVersion(), 612);
    Record<TillStruct> added;
    added.setTillId(9);
    GetTillRecord(added);
    EXPECT_EQ(added.tillId(), 9);

    // The dialog frees the old list; the requested whole write is the merged list's.
    edited.reset();
    ASSERT_TRUE(SaveRequestedTillStore());
    // A second set of stores reads the files afresh, so the checks see what was written and not
    // what the installed list holds.
    auto reread = RecordStores::Create();
    EXPECT_EQ(at(reread->tills(), 4).name(), QStringLiteral("New name"));
    EXPECT_EQ(at(reread->tills(), 4).update(ukTax), 3);
    EXPECT_NE(reread->tills().FindRecord(9), nullptr);
}

// Fills both records with different values: the name and area stay the target's, while the
// engine's fields come from the processed record.
TEST(CommitTillStore, UpdateStateMergeTakesOnlyTheEngineFields) {
    Record<TillStruct> processed, target;
    target.setName(QStringLiteral("Renamed"));
    target.setAreaNumber(5);
    processed.setName(QStringLiteral("Stale"));
    // A processed 0 must replace the target's 1, otherwise a finished update would stay flagged.
    processed.setUpdate(ukPLUs, 0);
    target.setUpdate(ukPLUs, 1);
    processed.setUpdate(ukMembers, 2);
    processed.setUpdate(uk22, 3);
    processed.setUpdate(23, 6);
    processed.setUpdate(ukDelayedSaleReminder, 0);
    target.setUpdate(ukDelayedSaleReminder, 4);
    processed.setButtonUpdatePosition(17);
    processed.setCodeFile(QStringLiteral("ram.bin"));
    processed.setPending(TillStruct::PendingPLUs, 0, 42);
    processed.setGraphicNumber(0, 3);
    processed.setGraphicChanged(0, 1);
    processed.setCodeVersion(700);
    processed.setRequiredSubVersion(8);
    processed.data()[180] = 0x5A;
    MergeTillUpdateState(processed, target);
    EXPECT_EQ(target.name(), QStringLiteral("Renamed"));
    EXPECT_EQ(target.areaNumber(), 5);
    EXPECT_EQ(target.update(ukPLUs), 0);
    EXPECT_EQ(target.update(ukMembers), 2);
    EXPECT_EQ(target.update(uk22), 3);
    // Kind 23 is not taken over: the processed 6 is dropped and the target's 0 stays.
    EXPECT_EQ(target.update(23), 0);
    // Neither side's value: processed 0 against a target of 4 gives 1.
    EXPECT_EQ(target.update(ukDelayedSaleReminder), 1);
    EXPECT_EQ(target.buttonUpdatePosition(), 17);
    EXPECT_EQ(target.codeFile(), QStringLiteral("ram.bin"));
    EXPECT_EQ(target.pending(TillStruct::PendingPLUs, 0), 42);
    EXPECT_EQ(target.graphicNumber(0), 3);
    EXPECT_EQ(target.graphicChanged(0), 1);
    EXPECT_EQ(target.codeVersion(), 700);
    EXPECT_EQ(target.requiredSubVersion(), 8);
    EXPECT_EQ(target.data()[180], 0x5A);
}

// The pass's cursor is the settings block's word: each test starts it at 0.
class UpdatePass : public ::testing::Test {
protected:
    // Reset before and after each test, so that a position left behind cannot make another pass
    // start in the middle of its store.
    UpdatePass() { SystemSettings().setUpdatePassCursor(0); }
    ~UpdatePass() override { SystemSettings().setUpdatePassCursor(0); }
};

TEST_F(UpdatePass, EmptyStoreAndOptionsZero) {
    auto tills = tillfakes::tillStore();
    TActiveTills online(TActiveTills::OnlineList);
    RecordingEngine engine;
    TillUpdatePass pass(engine, tills.get(), &online);
    pass.setCursor(5);
    // Options 0 leave even the cursor alone; the next round, with options 1, finds no till at
    // position 5 and goes back to 0.
    pass.ProcessTillUpdateRound(0);
    EXPECT_EQ(pass.cursor(), 5);
    pass.ProcessTillUpdateRound(1);
    EXPECT_EQ(pass.cursor(), 0);
    EXPECT_TRUE(engine.calls.empty());
    pass.ProcessTillUpdateRound(1, 5);  // fewer than 10 ms: no steps
    EXPECT_TRUE(engine.calls.empty());
}

// Till 1 is served on its own slot, and till 3, though offline, through an endpoint made with its
// id and port 13. Till 2 is offline with another type and till 4 sits on slot 12, so both are
// passed over.
TEST_F(UpdatePass, ServesOnlineTillsAndOfflineType253Only) {
    auto tills = tillfakes::tillStore();
    tillfakes::addTill(*tills, 1);        // online on a serial slot
    tillfakes::addTill(*tills, 2);        // offline
    tillfakes::addTill(*tills, 3, 253);   // offline, served on slot 13
    tillfakes::addTill(*tills, 4);        // online on slot 12
    TActiveTills online(TActiveTills::OnlineList);
    SRMStruct ep;
    online.SetTill(ep, 1, 2, false, 0, QString());
    online.SetTill(ep, 4, 12, false, 0, QString());
    RecordingEngine engine;
    TillUpdatePass pass(engine, tills.get(), &online);
    pass.ProcessTillUpdateRound(1);
    ASSERT_EQ(engine.calls.size(), 2u);
    EXPECT_EQ(engine.calls[0].tillId, 1);
    EXPECT_EQ(engine.calls[0].endpoint.Port, 2);
    EXPECT_EQ(engine.calls[0].cursor, 0);
    EXPECT_EQ(engine.calls[1].tillId, 3);
    EXPECT_EQ(engine.calls[1].endpoint.TillID, 3);
    EXPECT_EQ(engine.calls[1].endpoint.Port, 13);
    // The cursor is the zero-based place in the store, not the till id: till 3 is the third
    // record.
    EXPECT_EQ(engine.calls[1].cursor, 2);
    EXPECT_EQ(pass.cursor(), 0);  // passed the last till
}

// Every step changes the record here, so each one costs a store. Till 1 takes five steps, four
// that send and one that does not; till 2 takes the sixth, which ends the round with the cursor at
// 2.
TEST_F(UpdatePass, StaysOnATillWhileItSendsAndStopsAfterSixStores) {
    auto tills = tillfakes::tillStore();
    for (uint16_t id = 1; id <= 3; ++id) tillfakes::addTill(*tills, id, 253).setUpdate(ukPLUs, 1);
    RecordingEngine engine;
    engine.sends[1] = 4;  // steps 1-4 send, the fifth does not
    engine.changes = true;
    TActiveTills online(TActiveTills::OnlineList);
    TillUpdatePass pass(engine, tills.get(), &online);
    // Changed between building the pass and running it: storing the engine's result must not bring
    // the old name back.
    at(*tills, 1).setName(QStringLiteral("Renamed"));
    pass.ProcessTillUpdateRound(1);
    ASSERT_EQ(engine.calls.size(), 6u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(engine.calls[size_t(i)].tillId, 1);
    EXPECT_EQ(engine.calls[5].tillId, 2);
    EXPECT_EQ(pass.cursor(), 2);
    EXPECT_EQ(at(*tills, 1).update(ukPLUs), 0);
    EXPECT_EQ(at(*tills, 1).name(), QStringLiteral("Renamed"));
    // The round ended before till 3, so its flag is still waiting for the next one.
    EXPECT_EQ(at(*tills, 3).update(ukPLUs), 1);
    pass.ProcessTillUpdateRound(1);
    EXPECT_EQ(engine.calls[6].tillId, 3);
    EXPECT_EQ(at(*tills, 3).update(ukPLUs), 0);
}

TEST_F(UpdatePass, CursorIsTheSettingsBlockWordAcrossPassObjects) {
    auto tills = tillfakes::tillStore();
    for (uint16_t id = 1; id <= 3; ++id) tillfakes::addTill(*tills, id, 253);
    TActiveTills online(TActiveTills::OnlineList);
    RecordingEngine engine;
    engine.sends[3] = 1;  // the third till keeps the pass on it once
    SystemSettings().setUpdatePassCursor(2);
    {
        TillUpdatePass pass(engine, tills.get(), &online);
        pass.ProcessTillUpdateRound(1, 10);  // one step
    }
    ASSERT_EQ(engine.calls.size(), 1u);
    EXPECT_EQ(engine.calls[0].tillId, 3) << "the pass starts at the block's word";
    EXPECT_EQ(SystemSettings().updatePassCursor(), 2) << "a till that was sent something keeps the cursor";
    TillUpdatePass next(engine, tills.get(), &online);
    next.ProcessTillUpdateRound(1, 10);
    EXPECT_EQ(engine.calls.back().tillId, 3);
    // One past the last of three tills. This one-step round ends there, while the longer rounds
    // above came back to 0.
    EXPECT_EQ(SystemSettings().updatePassCursor(), 3);
}
