// The till dialog's working set without its form: the update kinds each
// till edit sets in the till copy, swaps, deletes and tills added while the
// dialog is open, the Update column's letter, and OK's commit, on the real
// record stores and local tables of a temp program folder.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "components/workingstores.h"
#include "setup/tills/tillworkingset.h"
#include "tests/setup/tills/productsite.h"
#include "tillstore/tillcommit.h"
#include "tillstore/updateflags.h"

using namespace tillstest;
using setup::tills::TillWorkingSet;
using tillstore::TillStruct;

namespace {

// Tills 1 (kind 1) and 2 (kind 9) in location 1, 3 (kind 15) in location 2,
// and till 65535 last.
struct TillsSite : ProductSite {
    // The base class has built its stores before this body runs, so till 65535 is appended behind
    // tills 1 to 3. The tests that follow a mark or a delete through to it rely on that place at
    // the end.
    TillsSite() {
        tillstore::Record<TillStruct> r;
        r.setTillId(65535);
        r.setName(QStringLiteral("Every till"));
        r.setDeviceTypeByte(1);
        r.setAreaNumber(1);
        tills().AddRecord(r.data(), r.data(), false);
    }
};

// A working set whose till copy is taken, as the ports grid's load takes it.
struct TillWork {
    // The working set keeps using the site's stores, so the site must be declared first and
    // outlive it. Whatever a test wants in both the live record and the copy has to be written
    // before this constructor runs; a live change made afterwards stays out of the copy.
    explicit TillWork(ProductSite& site) : ws(&site.stores()) { ws.TakeTills(); }
    // Scans the copy from its first record and compares IDs, so the result points into the copy
    // itself and a write through it edits the working set. Returns null for a till that is not
    // there. Look a till up again after a delete instead of keeping the pointer, because records
    // change places.
    uint8_t* till(uint16_t id) const {
        int32_t cursor;
        ws.Tills()->First(cursor);
        while (uint8_t* p = ws.Tills()->Next(cursor))
            if (tillView(p).tillId() == id) return p;
        return nullptr;
    }
    // The kinds set (to any value but 0) on a till of the copy.
    std::set<int> kinds(uint16_t id) const {
        // The till must be in the copy, as the lookup result is viewed without a null test.
        // Returning the whole set lets a test notice an unexpected kind as well as a missing one.
        std::set<int> out;
        const TillStruct t = tillView(till(id));
        for (int k = 0; k < tillstore::UpdateKindCount; ++k)
            if (t.update(k) != 0) out.insert(k);
        return out;
    }
    TillWorkingSet ws;
};

// Wraps the record's bytes without copying them, so a setter called on the result writes straight
// into the store the pointer came from.
tillstore::AreaStruct locationView(uint8_t* p) {
    return tillstore::AreaStruct(platform::ByteView(p, tillstore::AreaStruct::Size));
}

// The kinds that a wider till edit and a change of location both set in addition to their own.
const std::set<int> kTillReload = {tillstore::ukLevy,  tillstore::ukButtons,    tillstore::ukKeypad,
                               tillstore::ukPLUs,  tillstore::ukCategories, tillstore::ukMembers,
                               tillstore::ukClerks, tillstore::ukPLUReset};

// The first set is taken by value, so the caller's set is left as it was and the union is built in
// the copy. A kind present in both appears once.
std::set<int> withKinds(std::set<int> a, const std::set<int>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

} // namespace

// Edits till 2 alone and then compares the full set of kinds on each of the tills. Tills 1 and 3
// must stay clear, and till 65535 may get ukTill but none of the wider kinds, even when till 2
// gets them.
TEST(TillWorkingSet, EachEditSetsItsKindsOnTheTillAndTheTillOnTill65535) {
    using namespace tillstore;
    struct Case {
        const char* name;
        std::function<void(TillWorkingSet&, uint8_t*)> edit;   // of till 2
        std::set<int> till2;
        bool all;   // till 65535 gets the till
    };
    const Case cases[] = {
        {"a plain edit", [](TillWorkingSet& ws, uint8_t* p) { ws.TillEdited(p, 0); }, {ukTill}, true},
        {"a wider edit", [](TillWorkingSet& ws, uint8_t* p) { ws.TillEdited(p, 1); }, withKinds({ukTill}, kTillReload), true},
        {"its location", [](TillWorkingSet& ws, uint8_t* p) { ws.LocationEdited(p); }, withKinds({ukTill, ukArea}, kTillReload),
         true},
        {"its keypad", [](TillWorkingSet& ws, uint8_t* p) { ws.KeypadEdited(p); }, {ukTill, ukKeypad}, true},
        {"its ports", [](TillWorkingSet& ws, uint8_t* p) { ws.PortsEdited(p); }, {ukTill, ukArea}, true},
        {"code upgrade on", [](TillWorkingSet& ws, uint8_t* p) { ws.SetUpgradeKind(p, ukCodeUpgrade, true); },
         {ukTill, ukCodeUpgrade}, true},
        {"force update on", [](TillWorkingSet& ws, uint8_t* p) { ws.SetUpgradeKind(p, ukForceUpdate, true); },
         {ukTill, ukForceUpdate}, true},
        {"reset on, then off",
         [](TillWorkingSet& ws, uint8_t* p) {
             // Switching the kind off again clears ukCodeReset, but ukTill stays, because the till
             // record still counts as edited.
             ws.SetUpgradeKind(p, ukCodeReset, true);
             ws.SetUpgradeKind(p, ukCodeReset, false);
         },
         {ukTill}, true},
        {"a new device option", [](TillWorkingSet&, uint8_t* p) { EXPECT_TRUE(TillWorkingSet::SetDeviceOption(p, 5)); },
         {ukArea}, false},
        {"the same device option",
         [](TillWorkingSet&, uint8_t* p) { EXPECT_FALSE(TillWorkingSet::SetDeviceOption(p, tillView(p).deviceOption())); },
         {}, false},
        {"a monitor port shown", [](TillWorkingSet& ws, uint8_t* p) { ws.MonitorPortShown(p); }, {ukArea}, false},
    };
    for (const Case& c : cases) {
        // Each case gets its own site and working set, so a mark left by one edit cannot satisfy
        // the next case.
        TillsSite site;
        TillWork w(site);
        c.edit(w.ws, w.till(2));
        EXPECT_EQ(w.kinds(2), c.till2) << c.name;
        EXPECT_EQ(w.kinds(65535), c.all ? std::set<int>{ukTill} : std::set<int>{}) << c.name;
        for (uint16_t other : {1, 3}) EXPECT_EQ(w.kinds(other), std::set<int>{}) << c.name << ", till " << other;
        // The edits went to the copy, so the live records must not show them before a commit.
        for (const TillStruct& t : site.tillRecords())
            EXPECT_EQ(t.update(ukTill), 0) << c.name << ": the live till " << t.tillId() << " waits for OK";
    }
}

// The store is sequential: a delete gives the records after it new places,
// till 65535 among them.
TEST(TillWorkingSet, AfterADeleteAnEditStillReachesTill65535) {
    // Edits till 1 before and after the delete. An implementation that remembered where till 65535
    // was from the first edit would mark the wrong record, or none, at the second.
    TillsSite site;
    TillWork w(site);
    w.ws.TillEdited(w.till(1), 0);
    ASSERT_EQ(w.kinds(65535), std::set<int>{tillstore::ukTill});
    w.ws.DeleteTill(w.till(2));
    ASSERT_EQ(w.till(2), nullptr);
    // Without this, the ukTill mark from the first edit would still be on till 65535 and the last
    // check would pass even if the second edit had missed it.
    tillstore::ClearTillStoreUpdateFlags(*w.ws.Tills());
    w.ws.TillEdited(w.till(1), 0);
    EXPECT_EQ(w.kinds(65535), std::set<int>{tillstore::ukTill});
    EXPECT_EQ(w.kinds(3), std::set<int>{}) << "the till now where 65535 was";
}

TEST(TillWorkingSet, ADeletedTillLeavesItsLocationsAsMasterTill) {
    TillsSite site;
    // Written to the live store before the working set exists, so the copy starts with till 2 as
    // master till and the delete has a reference to remove.
    locationView(site.stores().store(tillstore::StoreKind::Area).FindRecord(1)).setMasterTill(2);
    TillWork w(site);
    w.ws.DeleteTill(w.till(2));
    const tillstore::AreaStruct area = locationView(w.ws.Areas()->FindRecord(1));
    EXPECT_EQ(area.masterTill(), 0);
    EXPECT_EQ(area.changed(), 1);
    // Till 1 belongs to the changed location and therefore needs the new location data; till 3
    // belongs to location 2, which did not change.
    EXPECT_EQ(w.kinds(1), std::set<int>{tillstore::ukArea}) << "a till of location 1";
    EXPECT_EQ(w.kinds(3), std::set<int>{}) << "location 2's till";
    EXPECT_EQ(locationView(site.stores().store(tillstore::StoreKind::Area).FindRecord(1)).masterTill(), 2)
        << "the live location waits for OK";
}

// After the swap the record at a carries the ID and name that were at b, and the other way round.
// Device type and keypad number move along only when the kinds differ. With tills 1 and 3, record
// a ends with keypad number 103; with tills 1 and 65535, both of kind 1, it keeps 101.
TEST(TillWorkingSet, ASwapExchangesTheTillsAndEveryReferenceToThem) {
    struct Case {
        const char* name;
        uint16_t a, b;
        bool kindsSwap;
    };
    const Case cases[] = {{"tills of different kinds", 1, 3, true}, {"tills of the same kind", 1, 65535, false}};
    for (const Case& c : cases) {
        TillsSite site;
        ListStruct& liveAreas = site.stores().store(tillstore::StoreKind::Area);
        locationView(liveAreas.FindRecord(1)).setMasterTill(c.a);
        // Till 2's remote port prints on till a's port 1 as a receipt.
        {
            // The port is a view into the live till, so these setters change the record although
            // the view is const. They must run before the copy is taken, or the swap would find no
            // reference to rewrite.
            const tillstore::TillPortStruct port = tillView(site.tills().FindRecord(2)).port(0);
            port.setInUse(1);
            port.setPort(11);
            // The till's ID sits in the low 16 bits, with the other two values above it. For till
            // 1 the result is 0x01010001. The shifts are done unsigned and the sum is cast to the
            // signed field type at the end.
            port.setDeviceKind(int32_t(uint32_t(c.a) | (1u << 16) | (1u << 24)));
        }
        // Gives the two tills different keypad numbers. In the second case their device types are
        // equal, so the keypad number is what shows whether the hardware side was exchanged.
        for (uint16_t id : {c.a, c.b}) tillView(site.tills().FindRecord(id)).setKeypadNumber(100 + id);
        TillWork w(site);
        uint8_t* a = w.till(c.a);
        uint8_t* b = w.till(c.b);
        // Read before the swap and kept as values, because the same pointers show the exchanged
        // contents afterwards.
        const uint8_t kindA = tillView(a).deviceType(), kindB = tillView(b).deviceType();
        const QString nameA = tillView(a).name(), nameB = tillView(b).name();
        w.ws.SwapTills(a, b);
        EXPECT_EQ(tillView(a).tillId(), c.b) << c.name;
        EXPECT_EQ(tillView(b).tillId(), c.a) << c.name;
        EXPECT_EQ(tillView(a).name(), nameB) << c.name;
        EXPECT_EQ(tillView(b).name(), nameA) << c.name;
        EXPECT_EQ(tillView(a).deviceType(), c.kindsSwap ? kindB : kindA) << c.name;
        EXPECT_EQ(tillView(a).keypadNumber(), c.kindsSwap ? 100 + c.b : 100 + c.a) << c.name;
        for (uint8_t* p : {a, b}) EXPECT_EQ(tillView(p).update(tillstore::ukTill), 1) << c.name;
        const TillStruct two = tillView(w.till(2));
        // The mask drops the bits above the till's ID, so only the till that the port refers to is
        // compared.
        EXPECT_EQ(uint32_t(two.port(0).deviceKind()) & 0xFFFF, c.b) << c.name << ": the port follows the till";
        EXPECT_EQ(two.update(tillstore::ukTill), 1) << c.name;
        EXPECT_EQ(locationView(w.ws.Areas()->FindRecord(1)).masterTill(), c.b) << c.name << ": so does the master till";
        EXPECT_EQ(two.update(tillstore::ukArea), 1) << c.name << ": a till of that location";
    }
}

// Till 2 is told about till 1's categories only if its port is remote, names till 1 and prints
// with categories. Each of the last three cases breaks exactly one of these conditions.
TEST(TillWorkingSet, EditedPrintCategoriesReachTheTillsPrintingThroughThatPort) {
    struct Case {
        const char* name;
        int port;            // till 2's port naming till 1
        uint32_t refersTo;   // the till it names
        bool categories;     // with print categories
        bool told;
    };
    // With three local ports, port 2 in the table counts as local and port 11 as remote.
    const int localPorts = 3;
    const Case cases[] = {
        {"a remote port with categories", 11, 1, true, true},
        {"a remote port without categories", 11, 1, false, false},
        {"a local port with categories", 2, 1, true, false},
        {"a remote port of another till", 11, 3, true, false},
    };
    for (const Case& c : cases) {
        ProductSite site;
        {
            const tillstore::TillPortStruct port = tillView(site.tills().FindRecord(2)).port(0);
            port.setInUse(1);
            port.setPort(c.port);
            port.setDeviceKind(int32_t(c.refersTo | (1u << 16) | (1u << 24)));
            // Option 253 is the switch that makes this port print by categories, set or cleared as
            // the case asks.
            port.setOption(253, c.categories);
        }
        TillWork w(site);
        w.ws.PrintCategoriesEdited(w.till(1), localPorts);
        EXPECT_EQ(tillView(w.till(2)).update(tillstore::ukTill), c.told ? 1 : 0) << c.name;
        EXPECT_EQ(tillView(w.till(1)).update(tillstore::ukTill), 0) << c.name << ": the edited till itself is not";
    }
}

// The letter combines the till in the copy, its live record and the dialog-wide values. Which
// kinds count depends on the till's device type: kind 2 looks at ukTill but not at ukPLUs, kind
// 253 the reverse, and kind 255 shows nothing. The dialog-wide code upgrade counts only while it
// is shown.
TEST(TillWorkingSet, TheUpdateLetterReadsTheCopyTheLiveTillAndTheDialogWideValues) {
    using namespace tillstore;
    struct Case {
        const char* name;
        uint8_t kind;                  // of till 1, live
        std::map<int, int32_t> copy, live;
        bool wideCodeUpgrade, allShown;
        const char* letter;
    };
    // A pending value of 1 gives "u" and 2 gives "w" in most rows. The exception is a kind 2 till,
    // where a 2 in ukTill gives "w" from the copy but only "u" from the live record.
    const Case cases[] = {
        {"nothing pending", 1, {}, {}, false, false, ""},
        {"an update in the copy", 1, {{ukPLUs, 1}}, {}, false, false, "u"},
        {"a big update at the live till", 1, {}, {{ukMembers, 2}}, false, false, "w"},
        {"a force update", 1, {{ukForceUpdate, 1}}, {}, false, false, "u"},
        {"a price level change at the live till", 1, {}, {{uk22, 1}}, false, false, "p"},
        {"a dialog-wide upgrade shown", 1, {}, {}, true, true, "u"},
        {"a dialog-wide upgrade not shown", 1, {}, {}, true, false, ""},
        {"rule A: a big till update in the copy", 2, {{ukTill, 2}}, {}, false, false, "w"},
        {"rule A: a big till update at the live till", 2, {}, {{ukTill, 2}}, false, false, "u"},
        {"rule A: PLUs do not count", 2, {{ukPLUs, 1}}, {}, false, false, ""},
        {"rule A: a reset", 2, {}, {{ukCodeReset, 1}}, false, false, "u"},
        {"rule B: a big PLU update", 253, {}, {{ukPLUs, 2}}, false, false, "w"},
        {"rule B: a PLU update", 253, {{ukPLUs, 1}}, {}, false, false, "u"},
        {"rule B: the till does not count", 253, {{ukTill, 1}}, {}, false, false, ""},
        {"rule N: never a letter", 255, {{ukTill, 2}}, {}, false, false, ""},
    };
    for (const Case& c : cases) {
        ProductSite site;
        // The device type is set before the copy is taken, so the copy and the live record agree
        // on it.
        tillView(site.tills().FindRecord(1)).setDeviceTypeByte(c.kind);
        TillWork w(site);
        for (auto [k, v] : c.copy) tillView(w.till(1)).setUpdate(k, v);
        // Written after the copy was taken, so these values are seen only at the live record.
        // Moving this above the construction of the working set would put them in both and blur
        // the cases.
        for (auto [k, v] : c.live) tillView(site.tills().FindRecord(1)).setUpdate(k, v);
        w.ws.Wide().codeUpgrade = c.wideCodeUpgrade;
        EXPECT_EQ(w.ws.LegendLetter(w.till(1), c.allShown), QString::fromLatin1(c.letter)) << c.name;
    }
}

TEST(TillWorkingSet, ATillAddedLiveWhileOpenComesInWithNothingPending) {
    ProductSite site;
    TillWork w(site);
    tillstore::Record<TillStruct> r;
    r.setTillId(7);
    r.setName(QStringLiteral("Till 7"));
    r.setDeviceTypeByte(1);
    // Starts with every kind pending, so the zeros expected below can only come from AddFromLive
    // clearing them.
    for (int k = 0; k < tillstore::UpdateKindCount; ++k) r.setUpdate(k, 1);
    uint8_t* added = w.ws.AddFromLive(r.data());
    ASSERT_NE(added, nullptr);
    // The returned pointer is the new record inside the copy, not the buffer that was passed in,
    // so the dialog can go on editing through it.
    EXPECT_EQ(added, w.till(7));
    EXPECT_EQ(tillView(added).name(), QStringLiteral("Till 7"));
    for (int k = 0; k <= tillstore::ukKeypadChange; ++k) EXPECT_EQ(tillView(added).update(k), 0) << "kind " << k;
    EXPECT_EQ(w.ws.AddFromLive(nullptr), nullptr);
}

// Runs the same session twice: dialog-wide values set, till 2 renamed, till 3 deleted, then
// committed. The rename and the delete must reach the table both times, while the dialog-wide
// values reach the tills only in the second run.
TEST(TillWorkingSet, OKAppliesTheDialogWideValuesOnlyWhenAskedAndRewritesTheTillTable) {
    for (bool applyToAll : {false, true}) {
        const std::string label = applyToAll ? "applied to all" : "not applied";
        ProductSite site;
        {
            TillWork w(site);
            TillWorkingSet::AllTills& wide = w.ws.Wide();
            wide.codeUpgrade = true;
            wide.reset = true;
            wide.codeFile = QStringLiteral("code.bin");
            tillView(w.till(2)).setName(QStringLiteral("Bar"));
            w.ws.DeleteTill(w.till(3));
            components::DialogCommit commit(&site.data->Database1);
            // Both tills are looked up after the delete, so the pointers handed over are current.
            w.ws.Commit(commit, &site.data->qryGeneral, {w.till(1), w.till(2)}, applyToAll);
            ASSERT_TRUE(commit.Run()) << label << ": " << commit.failure().toStdString();
        }
        for (const TillStruct& t : site.tillRecords()) {
            EXPECT_EQ(t.update(tillstore::ukCodeUpgrade), applyToAll ? 1 : 0) << label << ", till " << t.tillId();
            EXPECT_EQ(t.update(tillstore::ukCodeReset), applyToAll ? 1 : 0) << label << ", till " << t.tillId();
            // The dialog-wide force update was left off, so applying the values to all tills must
            // not set it.
            EXPECT_EQ(t.update(tillstore::ukForceUpdate), 0) << label << ", till " << t.tillId();
            EXPECT_EQ(t.codeFile(), applyToAll ? QStringLiteral("code.bin") : QString()) << label;
        }
        // Till 3 has no row any more, which shows that the table follows the deletes as well as
        // the edits.
        EXPECT_EQ(site.rows("select ID, Description from tblTill order by ID", 2), (QStringList{"1|Till 1", "2|Bar"}))
            << label;
    }
}
