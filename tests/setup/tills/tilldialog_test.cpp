// The till setup dialog and the till flags dialog in this process, driven
// through their grids and check boxes, saved by OK into real record files
// and the local till table.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <tuple>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "components/fFirmwareMismatch.h"
#include "platform/activity.h"
#include "platform/translate.h"
#include "setup/tills/fTillFlags.h"
#include "setup/tills/fTills.h"
#include "tests/support/accessibility.h"
#include "tests/setup/tills/productsite.h"
#include "tillstore/activetills.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/tilltexts.h"

using namespace tillstest;
using setup::tills::TfrmTills;

namespace {

// Takes the place of the real message queue: it keeps a copy of each request and answers with
// accept. A refused request is recorded as well, so the length of sent counts attempts and not
// deliveries.
struct RecordingQueue : tillstore::TillMessageQueue {
    bool QueueTillMessage(int kind, int, int, uint16_t tillId, int length, const uint8_t* data,
                          const tillstore::SRMStruct*, int priority, int) override {
        // The payload is copied by its length, so the caller's buffer may go and zero bytes inside
        // it are kept.
        sent.push_back({kind, tillId, priority, QByteArray(reinterpret_cast<const char*>(data), length)});
        return accept;
    }
    struct Sent {
        int kind;
        uint16_t till;
        int priority;
        QByteArray payload;
    };
    std::vector<Sent> sent;
    bool accept = true;
};

// The product site's stores and tables; tills 1 and 2 online on port slot 0.
struct TillSite : ProductSite {
    // The base constructor has already installed and filled the stores. The online list and the
    // queue are handed over as plain pointers, and this object keeps owning both.
    TillSite() {
        online = std::make_unique<tillstore::TActiveTills>(tillstore::TActiveTills::OnlineList);
        tillstore::InstallActiveTills(online.get(), nullptr);
        tillstore::InstallTillMessageQueue(&queue);
    }
    ~TillSite() {
        // Both are taken out of use here because the members they point to are destroyed right
        // after this body.
        tillstore::InstallTillMessageQueue(nullptr);
        tillstore::InstallActiveTills(nullptr, nullptr);
    }
    void putOnline(uint16_t id) {
        tillstore::SRMStruct e;
        online->TillOnline(e, id, 0, false, 0, QString());
    }
    // Returns a pointer into the live list, or null when no till has that ID. It belongs to the
    // list that was live at the call, so tests look the till up again after an OK.
    uint8_t* till(uint16_t id) const {
        for (const tillstore::TillStruct& t : tillRecords())
            if (t.tillId() == id) return t.bytes().data();
        return nullptr;
    }
    std::unique_ptr<tillstore::TActiveTills> online;
    RecordingQueue queue;
};

struct Dialog {
    // The site must outlive the dialog, which works on its database. The hooks answer in place of
    // prompts: a question is noted and gets the preset answer, a save error is noted, and a row
    // deletion is agreed to, so that no test waits for a person.
    explicit Dialog(TillSite& site) : dlg(nullptr, site.data.get()) {
        dlg.Confirm = [this](const QString&, const QString& text) {
            questions << text;
            return answer;
        };
        dlg.ShowSaveError = [this](const QString& text) { errors << text; };
        dlg.ggTillList->ConfirmDelete = [](const QString&) { return true; };
    }
    void ok() { QTest::mouseClick(dlg.cmbOK, Qt::LeftButton); }
    // Finds the record the dialog is editing, as opposed to TillSite::till(), which gives the live
    // one. It searches all rows and not just those shown, and gives null when there is none.
    uint8_t* copyOf(uint16_t id) {
        for (components::GridRow* r : dlg.ggTillList->AllRowList)
            if (r->Key == id) return r->Item;
        return nullptr;
    }
    TfrmTills dlg;
    QStringList questions, errors;
    bool answer = true;
};

// Offsets count bytes from the start of the record, and each word is a signed 32-bit value. The
// word at 52 is the one many tests below use to see whether a till has been marked as edited.
int32_t wordAt(const tillstore::TillStruct& t, int offset) { return t.bytes().i32(size_t(offset)); }

// The whole list is meant when slot 0 holds -1 and each later slot holds 0.
bool listIsAll(const tillstore::TillStruct& t, size_t list) {
    if (t.pending(list, 0) != -1) return false;
    for (int i = 1; i < tillstore::TillStruct::PendingListLength; ++i)
        if (t.pending(list, i) != 0) return false;
    return true;
}

// Index of the value in the row's offered list of a combo column.
int choiceIndex(const TfrmTills::Choices& choices, int32_t value) {
    // The position found is what editCell needs for a combo column; -1 means that the row does not
    // offer the value.
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].Value == value) return int(i);
    return -1;
}

} // namespace

TEST(TillDialog, LocationChangeOnOKSetsTheFullResetOfThatTillAndRewritesTheTillTable) {
    TillSite site;
    // A row of no till and a stale name: OK leaves the table as a rewrite
    // from the tills would.
    site.exec("insert into tblTill (ID, Description) values (9, 'Gone')");
    site.exec("update tblTill set Description = 'Old' where ID = 2");
    const ListStruct* areasBefore = &site.stores().store(tillstore::StoreKind::Area);
    const QString areaFile = areasBefore->FileName();
    const QByteArray areaBytes = site.files().value(areaFile);
    // QMap::value gives an empty array for an unknown name, so without this check the comparison
    // at the end could pass on two empty results.
    ASSERT_FALSE(areaBytes.isEmpty());
    {
        Dialog d(site);
        d.dlg.show();
        ASSERT_EQ(d.dlg.ggTillList->RowList.size(), 3u);
        // In this grid column 1 is the till ID, 2 the update mark, 3 the name and 4 the location.
        selectRow(d.dlg.ggTillList, 3);
        // Per-row list: area 1, area 2, " <None>"; area 1 is index 0.
        ASSERT_TRUE(editCell(d.dlg.ggTillList, rowOfKey(d.dlg.ggTillList, 3), 4, 0));
        // The mark shows as soon as the cell is edited, before anything is saved.
        EXPECT_EQ(d.dlg.ggTillList->model()->index(rowOfKey(d.dlg.ggTillList, 3) - 1, 2).data().toString(),
                  QStringLiteral("u"));
        d.ok();
        EXPECT_TRUE(d.errors.isEmpty()) << d.errors.join(';').toStdString();
        EXPECT_FALSE(d.dlg.isVisible());
    }
    // Looked up again in the live store, after OK and after the dialog has been destroyed.
    const tillstore::TillStruct t = tillView(site.till(3));
    EXPECT_EQ(t.areaNumber(), 1);
    // These ten words and the three lists below make up the full reset. The order of the offsets
    // here has no meaning.
    for (int offset : {40, 52, 32, 36, 44, 56, 60, 64, 68, 104}) EXPECT_EQ(wordAt(t, offset), 1) << "word " << offset;
    for (size_t list : {tillstore::TillStruct::PendingPLUs, tillstore::TillStruct::PendingMembers,
                        tillstore::TillStruct::PendingClerks})
        EXPECT_TRUE(listIsAll(t, list));
    EXPECT_EQ(wordAt(tillView(site.till(1)), 52), 0) << "other tills keep nothing pending";
    // The record file holds the change, and the till table every till.
    const tillstore::StoreSpec& s = tillstore::SpecOf(tillstore::StoreKind::Till);
    // Loads the saved file into a list of its own, so that the checks below cannot be met by the
    // live list in memory.
    ListStruct fresh(QStringLiteral("TP_check.tmp"), s.capacity, s.recordSize, s.code, site.tills().FileName(), s.keyed,
                     s.keyOffset, s.keyLength, nullptr, s.flagOffset, s.flagLength, s.countOffset, s.elementSize);
    // Points into fresh, so it can be used only while that list exists.
    uint8_t* stored = nullptr;
    int32_t cursor;
    fresh.First(cursor);
    while (uint8_t* p = fresh.Next(cursor))
        if (tillView(p).tillId() == 3) stored = p;
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(tillView(stored).areaNumber(), 1);
    for (int offset : {40, 52, 32, 36, 44, 56, 60, 64, 68, 104})
        EXPECT_EQ(wordAt(tillView(stored), offset), 1) << "the file's word " << offset;
    for (size_t list : {tillstore::TillStruct::PendingPLUs, tillstore::TillStruct::PendingMembers,
                        tillstore::TillStruct::PendingClerks})
        EXPECT_TRUE(listIsAll(tillView(stored), list)) << "the file's list " << list;
    // Row 9, which belongs to no till, must be gone. The next check sees the stale 'Old' replaced
    // by the name in the till's record.
    EXPECT_EQ(site.rows("select ID from tblTill order by ID"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(site.rows("select Description from tblTill where ID = 2"), QStringList{tillView(site.till(2)).name()});
    // No location changed: the location store and its file are as they were.
    EXPECT_EQ(&site.stores().store(tillstore::StoreKind::Area), areasBefore);
    EXPECT_EQ(site.files().value(areaFile), areaBytes);
}

TEST(TillDialog, LocationColumnOffersEveryLocationByNameAndNumber) {
    TillSite site;
    ListStruct& areas = site.stores().store(tillstore::StoreKind::Area);
    // Puts a whole new record in place, so the family numbers the site gave to areas 1 and 2 are
    // replaced too.
    const auto name = [&](uint16_t n, const QString& text) {
        tillstore::Record<tillstore::AreaStruct> a;
        a.setNumber(n);
        a.setName(text);
        areas.PutRecord(n, a.data(), 0, tillstore::AreaStruct::Size);
    };
    // A name in the code page's own letters, none, one as long as the
    // field holds, and numbers of one to three digits.
    name(1, QStringLiteral("Caf\u00e9 \u20acBar"));
    name(2, QString());
    name(999, QStringLiteral("ABCDEFGHIJKLMNOP"));
    name(50, QStringLiteral("Far"));
    // Set in the live record before the dialog opens, since the dialog works on copies from then
    // on.
    tillView(site.till(3)).setAreaNumber(999);
    Dialog d(site);
    d.dlg.show();
    QApplication::processEvents();
    components::TOvcCustomTable1* g = d.dlg.ggTillList;
    // Reads the text as the location column displays it, by till ID and not by row, so the grid's
    // order does not matter.
    const auto shown = [&](uint16_t till) { return g->model()->index(rowOfKey(g, till) - 1, 4).data().toString(); };
    EXPECT_EQ(shown(1), QStringLiteral("Caf\u00e9 \u20acBar {1}"));
    EXPECT_EQ(shown(3), QStringLiteral("ABCDEFGHIJKLMNOP {999}"));
    QStringList offered;
    for (const auto& item : g->ColumnList[4]->Combo.items()) offered << item.text;
    // The entries come in number order and not in the order they were stored: 50 was put in after
    // 999 but stands before it. An area without a name still gets its number, as " {2}", and "
    // <None>" closes the list.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Caf\u00e9 \u20acBar {1}"), QStringLiteral(" {2}"),
                                    QStringLiteral("Far {50}"), QStringLiteral("ABCDEFGHIJKLMNOP {999}"),
                                    QStringLiteral(" <None>")}));
}

TEST(TillDialog, CancelLeavesEveryFileAndTableAsItWas) {
    TillSite site;
    // Names and contents of the folder's files, so a file that appears or goes is noticed as well
    // as one that changes.
    const auto files = site.files();
    const QStringList table = site.rows("select * from tblTill order by ID", 3);
    ListStruct* liveBefore = &site.tills();
    {
        Dialog d(site);
        d.dlg.show();
        // The edits cover both grids, a renamed till and an added port, so that Cancel has
        // something of each to drop.
        selectRow(d.dlg.ggTillList, 1);
        ASSERT_TRUE(editCell(d.dlg.ggTillList, 1, 3, QStringLiteral("Renamed")));
        d.dlg.ggPorts->btnAdd->click();
        d.dlg.cmbCancel->click();
    }
    EXPECT_EQ(site.files(), files);
    EXPECT_EQ(site.rows("select * from tblTill order by ID", 3), table);
    // Compares addresses: after Cancel the live list must be the very same object, not another one
    // with equal contents.
    EXPECT_EQ(&site.tills(), liveBefore);
    EXPECT_EQ(tillView(site.till(1)).name(), QStringLiteral("Till 1"));
}

TEST(TillDialog, SwapExchangesIdNameAndOnlyDifferingKindsAndKeypads) {
    struct Case {
        uint8_t kindA, kindB;
        bool kindsMove;
    };
    // With kinds 12 and 3 the kind and the keypad change places; with 3 and 3 both stay where they
    // are, so till 1's record keeps keypad 5.
    for (Case c : {Case{12, 3, true}, Case{3, 3, false}}) {
        SCOPED_TRACE(int(c.kindA));
        TillSite site;
        tillView(site.till(1)).setDeviceTypeByte(c.kindA);
        tillView(site.till(1)).setKeypadNumber(5);
        // Set on one till only, to show below that the receipt mode does not travel with the ID.
        tillView(site.till(1)).setReceiptMode(1);
        tillView(site.till(2)).setDeviceTypeByte(c.kindB);
        tillView(site.till(2)).setKeypadNumber(6);
        // Till 3's remote port points at till 1's receipt printer; its local
        // port of type 1 is no reference.
        const tillstore::TillPortStruct remote = tillView(site.till(3)).port(0);
        // Till 3 is of kind 15, for which port ID 2 is the remote port. Its device kind therefore
        // holds a reference to another till's port, made of till ID, type and port ID, here till
        // 1, receipt, port 1.
        remote.Clear();
        remote.setInUse(1);
        remote.setPort(2);
        remote.setDeviceKind(int32_t(setup::tills::PortReference(1, 1, 1)));
        // The same number 1 on a local port is just a device type, so a swap that renumbered every
        // 1 it met would be caught here.
        const tillstore::TillPortStruct local = tillView(site.till(3)).port(1);
        local.Clear();
        local.setInUse(2);
        local.setPort(1);
        local.setDeviceKind(1);
        Dialog d(site);
        selectRow(d.dlg.ggTillList, 1);
        // The pointers are taken before the swap and stay with their records while the IDs inside
        // change: a holds till 1 now and till 2 afterwards.
        uint8_t* a = d.copyOf(1);
        uint8_t* b = d.copyOf(2);
        const auto bytes = [](uint8_t* p) { return QByteArray(reinterpret_cast<const char*>(p), tillstore::TillStruct::Size); };
        // These are deep copies; the swap writes into the records themselves.
        const QByteArray aBefore = bytes(a), bBefore = bytes(b);
        d.dlg.SwapWithActive(2);
        // Byte for byte: ID and name (0-18) change places, kind (2123) and
        // keypad (2128-2131) only when the kinds differ, and both get the
        // Till word; nothing else of either record moves.
        for (auto [now, mine, other] : {std::tuple{a, aBefore, bBefore}, std::tuple{b, bBefore, aBefore}}) {
            QByteArray expected = mine;
            // ID and name lie together in the first 19 bytes, so one replacement moves both.
            expected.replace(0, 19, other.mid(0, 19));
            if (c.kindsMove) {
                expected[2123] = other[2123];
                expected.replace(2128, 4, other.mid(2128, 4));
            }
            // Set on both records in either case, as each of them now answers to another ID.
            platform::ByteView(expected).setI32(52, 1);
            EXPECT_EQ(bytes(now), expected);
        }
        ASSERT_EQ(d.questions, QStringList{"Are you sure to swap these tills ?"});
        EXPECT_EQ(tillView(a).tillId(), 2);
        EXPECT_EQ(tillView(a).name(), QStringLiteral("Till 2"));
        EXPECT_EQ(tillView(b).tillId(), 1);
        EXPECT_EQ(tillView(a).deviceType(), c.kindsMove ? c.kindB : c.kindA);
        EXPECT_EQ(tillView(a).receiptMode(), 1) << "printing stays with the record";
        EXPECT_EQ(wordAt(tillView(a), 52), 1);
        EXPECT_EQ(wordAt(tillView(b), 52), 1);
        const tillstore::TillStruct three = tillView(d.copyOf(3));
        // The printer's record kept its ports but is now till 2, so the reference has to follow it
        // from 1 to 2 to go on naming the same printer.
        EXPECT_EQ(uint32_t(three.port(0).deviceKind()), setup::tills::PortReference(2, 1, 1));
        EXPECT_EQ(three.port(1).deviceKind(), 1);
        // Till 3 took no part in the swap, but its reference was rewritten, so it has to be
        // updated too.
        EXPECT_EQ(wordAt(three, 52), 1);
    }
}

TEST(TillDialog, DraggingATillOntoAnotherAsksAndSwapsThem) {
    // The mouse goes down on till 1's name cell, moves by `nudge` pixels and
    // is released over till 3's row (or, with `onItself`, where it went).
    struct Case {
        const char* name;
        int nudge;
        bool onItself;
        bool answer;
        bool asked, swapped;
    };
    // A drag counts once the mouse has moved far enough: 8 pixels do and 4 do not. The first two
    // cases nudge by only 2, so it is the later move onto till 3 that starts their drag.
    const std::vector<Case> cases = {
        {"dropped on another till and confirmed", 2, false, true, true, true},
        {"dropped on another till, answered No", 2, false, false, true, false},
        {"dragged but dropped back on its own row", 8, true, true, false, false},
        {"moved less than the drag threshold", 4, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TillSite site;
        Dialog d(site);
        d.answer = c.answer;
        d.dlg.show();
        QApplication::processEvents();
        components::TOvcCustomTable1* grid = d.dlg.ggTillList;
        QWidget* viewport = grid->view()->viewport();
        const int from = rowOfKey(grid, 1), to = rowOfKey(grid, 3);
        ASSERT_GT(from, 0);
        ASSERT_GT(to, 0);
        // Both points are the middle of a name cell, in viewport coordinates, which is what the
        // mouse events below expect.
        const QPoint start = grid->view()->visualRect(grid->model()->index(from - 1, 3)).center();
        const QPoint over = grid->view()->visualRect(grid->model()->index(to - 1, 3)).center();
        // Taken before the drag, so the IDs checked at the end are read from the records and do
        // not depend on which row shows them.
        uint8_t* one = d.copyOf(1);
        uint8_t* three = d.copyOf(3);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        EXPECT_EQ(grid->ActiveRow(), from) << "the pressed till is the dragged, active row";
        QTest::mouseMove(viewport, start + QPoint(c.nudge, 0));
        if (!c.onItself) QTest::mouseMove(viewport, over);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, c.onItself ? start + QPoint(c.nudge, 0) : over);
        // Separates the two ways nothing is swapped: after a "No" the question has been asked,
        // while a drop on the own row or too short a move must not ask at all.
        EXPECT_EQ(d.questions, c.asked ? QStringList{"Are you sure to swap these tills ?"} : QStringList{});
        EXPECT_EQ(tillView(one).tillId(), c.swapped ? 3 : 1);
        EXPECT_EQ(tillView(three).tillId(), c.swapped ? 1 : 3);
        EXPECT_EQ(grid->ActiveRow(), from) << "the drop does not move the active row";
    }
}

namespace {

// A per-row list as value and text.
using Offered = std::vector<std::pair<uint32_t, QString>>;

// Turns the values into unsigned numbers, as the expected codes and the port references are
// written, and keeps the order, which the comparisons check too.
Offered offered(const TfrmTills::Choices& choices) {
    Offered out;
    for (const auto& c : choices) out.emplace_back(uint32_t(c.Value), c.Text);
    return out;
}

// The port kinds by code, with the texts the till setup shows for them.
Offered kinds(std::initializer_list<std::vector<uint32_t>> groups) {
    static const std::map<uint32_t, QString> text = {
        {0x0, " <None>"}, {0x1, "Receipt(Printer)"}, {0x2, "Scanner"}, {0x3, "Display"}, {0x4, "Direct"},
        {0x5, "Scale (GEC Avery A702)"}, {0x6, "Data input device"}, {0x7, "Roziz(Printer)"},
        {0x9, "Journal(Printer)"}, {0xF, "RF clerk"}, {0x10, "EFTPOS - PT21"}, {0x11, "EFTPOS - Ostlake"},
        {0x12, "Smartcard reader"}, {0x13, "Unicard reader"}, {0x1E, "Monitor"}, {0x64, "EFTPOS - PT11"},
        {0x105, "Scale (Magellan 8-0028)"}, {0x505, "Scale (TEC 4700)"}, {0x4D01, "Portable citizen receipt"},
        {0x4D09, "Portable citizen journal"}, {0x4E01, "Portable zebra receipt"}, {0x4E09, "Portable zebra journal"},
        {0xCD01, "IR Citizen receipt"}, {0xCD09, "IR Citizen journal"}, {0xCE01, "IR Zebra receipt"},
        {0xCE09, "IR Zebra journal"},
    };
    // The lookup uses at(), which throws for a code without a text, so a mistyped code fails the
    // test and does not add an empty entry.
    Offered out;
    for (const auto& g : groups)
        for (uint32_t c : g) out.emplace_back(c, text.at(c));
    return out;
}

// The blocks from here to kJournal are the type list in pieces, named in the order a row offers
// them: portables, inputs, the port 2 kinds where they apply, the rest and the journal. So "
// <None>", the last of kRest, stands before the journal.
const std::vector<uint32_t> kPortables = {0x4D01, 0x4D09, 0x4E01, 0x4E09};
const std::vector<uint32_t> kInputs = {0x2, 0x5, 0x105, 0xF};
// Expected only on a row whose port ID is 2. The PT11 code, 0x64, is not among them, because it
// also needs a PT21 somewhere and is added in that one case.
const std::vector<uint32_t> kPortTwo = {0x12, 0x13, 0x11, 0x10};
const std::vector<uint32_t> kRest = {0x4, 0x6, 0x3, 0x1, 0x7, 0x1E, 0x0};
const std::vector<uint32_t> kJournal = {0x9};

// For example, ports(3, {{10, "Display"}}) gives "Port 1" to "Port 3" and then the display port.
Offered ports(int n, std::initializer_list<std::pair<uint32_t, QString>> extra = {}) {
    Offered out;
    for (int i = 1; i <= n; ++i) out.emplace_back(uint32_t(i), QStringLiteral("Port %1").arg(i));
    for (const auto& e : extra) out.push_back(e);
    return out;
}

// Writes into the record it is given, so calls on a live till must come before the dialog opens.
// The slot counts from 0, while the in-use number stored is slot + 1 and is the key of the port's
// row in the grid: slot 0 shows as key 1.
void usePort(uint8_t* till, int slot, int32_t portId, uint32_t type) {
    const tillstore::TillPortStruct p = tillView(till).port(slot);
    // Has to come first, as it would wipe the values set below. It also leaves the port printing
    // all categories.
    p.Clear();
    p.setInUse(uint16_t(slot + 1));
    p.setPort(portId);
    p.setDeviceKind(int32_t(type));
}

} // namespace

// The port and type lists each row offers, by the till's device kind, the
// port's ID and what other ports hold, and the value a choice stores; the
// category print list that then shows (none: hidden).
TEST(TillDialog, PortChoicesFollowTheRowsDeviceKindAndPort) {
    // others puts ports on this or other tills before the dialog opens. chosen is the type then
    // picked from the list, and categories the category IDs expected afterwards, with no value
    // meaning that the group stays hidden.
    struct Case {
        const char* name;
        uint8_t kind;
        int32_t portId;
        std::function<void(TillSite&)> others;
        Offered portChoices, typeChoices;
        uint32_t chosen;
        std::optional<std::vector<int>> categories;
    };
    // The list a local printer port shows: the entry for all categories, two further entries, then
    // the site's three categories. The display port shows the three alone, and a remote journal on
    // a display port puts 253 before them.
    const std::vector<int> local = {0, 255, 254, 1, 2, 3};
    const std::vector<Case> cases = {
        {"touch screen: four local ports, Remote 5, Windows printer 6", 7, 1, {},
         ports(4, {{5, "Remote"}, {6, "Windows printer"}}), kinds({kPortables, kInputs, kRest, kJournal}), 0x1, local},
        {"rovane: Local Port, Remote 2, Windows printer 3; IR and portable printers only", 15, 1, {},
         {{1, "Local Port"}, {2, "Remote"}, {3, "Windows printer"}},
         kinds({{0xCD01, 0xCD09, 0xCE01, 0xCE09}, kPortables}), 0xCE09, local},
        {"vedevaz: port 3 is the Rovane port", 9, 3, {},
         {{1, "Port 1"}, {2, "Port 2"}, {3, "Rovane"}, {4, "Remote"}, {5, "Windows printer"}},
         kinds({kPortables, kInputs, kRest, kJournal}), 0x4E01, local},
        {"brask display port: portable printers and the journal only", 13, 10, {},
         ports(3, {{10, "Display"}}), kinds({kPortables, kJournal}), 0x9, std::vector<int>{1, 2, 3}},
        {"port 2 with no PT21 anywhere: no PT11", 1, 2, {},
         ports(3, {{4, "Remote"}, {5, "Windows printer"}}), kinds({kPortables, kInputs, kPortTwo, kRest, kJournal}),
         0x10, std::nullopt},
        {"port 2 with a PT21 on another till's port 1: PT11 offered", 1, 2,
         [](TillSite& s) { usePort(s.till(2), 0, 1, 0x10); }, ports(3, {{4, "Remote"}, {5, "Windows printer"}}),
         kinds({kPortables, kInputs, kPortTwo, {0x64}, kRest, kJournal}), 0x64, std::nullopt},
        {"a port ID another port of the till holds is not offered", 1, 2,
         [](TillSite& s) { usePort(s.till(1), 1, 1, 0x1); },
         {{2, "Port 2"}, {3, "Port 3"}, {4, "Remote"}, {5, "Windows printer"}},
         kinds({kPortables, kInputs, kPortTwo, kRest, kJournal}), 0x1, local},
        {"windows printer: receipt and journal only", 1, 5, {},
         ports(3, {{4, "Remote"}, {5, "Windows printer"}}), kinds({{0x1, 0x9}}), 0x9, local},
        {"remote: every till's printer, monitor and display-port journal references", 1, 4,
         [](TillSite& s) {
             usePort(s.till(2), 0, 1, 0x1);
             usePort(s.till(3), 0, 2, 0x1E);
             usePort(s.till(3), 1, 5, 0x1);   // a port ID 4 to 9 is no printer another till can use
             usePort(s.till(3), 2, 10, 0x9);
         },
         ports(3, {{4, "Remote"}, {5, "Windows printer"}}),
         {{setup::tills::PortReference(2, 1, 1), "Till 2(1, Receipt)"},
          {setup::tills::PortReference(2, 9, 1), "Till 2(1, Journal)"},
          {setup::tills::PortReference(3, 30, 2), "Till 3(2, Monitor)"},
          {setup::tills::PortReference(3, 9, 10), "Till 3(Display, Journal)"}},
         setup::tills::PortReference(3, 9, 10), std::vector<int>{253, 1, 2, 3}},
        {"controller: port 1 only", 2, 1, {}, ports(1), kinds({kPortables, kInputs, kRest, kJournal}), 0x7,
         std::nullopt},
        {"sorrel: the TEC scale too", 12, 1, {}, ports(3, {{4, "Remote"}, {5, "Windows printer"}}),
         kinds({kPortables, kInputs, {0x505}, kRest, kJournal}), 0x505, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TillSite site;
        tillView(site.till(1)).setDeviceTypeByte(c.kind);
        // The port starts with type 0, so the chosen type found at the end must come from the
        // edit.
        usePort(site.till(1), 0, c.portId, 0);
        if (c.others) c.others(site);
        Dialog d(site);
        d.dlg.show();
        selectRow(d.dlg.ggTillList, 1);
        // Key 1 confirms that the first row is the port in slot 0, which the checks below read
        // from the till's copy.
        ASSERT_GE(d.dlg.ggPorts->RowList.size(), 1u);
        ASSERT_EQ(d.dlg.ggPorts->RowList[0]->Key, 1u);
        uint8_t* p = static_cast<uint8_t*>(d.dlg.ggPorts->RowList[0]->Item);
        EXPECT_EQ(offered(d.dlg.PortIDChoices(p)), c.portChoices);
        EXPECT_EQ(offered(d.dlg.PortTypeChoices(p)), c.typeChoices);
        // The list is searched by value because the cell takes a position: 0x9 on the Windows
        // printer is stored by passing index 1.
        const int index = choiceIndex(d.dlg.PortTypeChoices(p), int32_t(c.chosen));
        ASSERT_GE(index, 0);
        // Makes the type cell the active one before it is edited; the edit is then committed so
        // that the till's copy can be read.
        d.dlg.ggPorts->MoveActiveCell(1, 1);
        ASSERT_TRUE(editCell(d.dlg.ggPorts, 1, 1, index));
        d.dlg.ggPorts->CommitChanges();
        EXPECT_EQ(uint32_t(tillView(d.copyOf(1)).port(0).deviceKind()), c.chosen);
        // isHidden() tells whether the group itself was hidden, whatever the state of its parents.
        EXPECT_EQ(!d.dlg.grpCategory->isHidden(), c.categories.has_value());
        if (c.categories) {
            std::vector<int> shown;
            const QAbstractItemModel* list = d.dlg.clbCategory->model();
            // The user role holds the category ID, while the display text holds its name and
            // number.
            for (int i = 0; i < list->rowCount(); ++i) shown.push_back(list->index(i, 0).data(Qt::UserRole).toInt());
            EXPECT_EQ(shown, *c.categories);
        }
    }
}

// The category print list shows the active port's categories; a check
// box changed in the list (its key, a click) sets or clears that category
// of the port and flags the till; "Select All" sets every one, and again
// clears them. Another port shows its own.
TEST(TillDialog, CategoryPrintChecksShowAndSetTheActivePortsCategories) {
    TillSite site;
    usePort(site.till(1), 0, 1, 0x1);
    usePort(site.till(1), 1, 2, 0x1);
    // Both ports get different categories ahead of the dialog, so showing the wrong port's list
    // cannot pass unnoticed.
    tillView(site.till(1)).port(0).setOption(2, true);
    tillView(site.till(1)).port(1).setOption(3, true);
    tillView(site.till(1)).port(1).setOption(255, true);
    Dialog d(site);
    d.dlg.show();
    d.dlg.activateWindow();
    // The key press further down needs keyboard focus, which only an active window can give.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dlg));
    selectRow(d.dlg.ggTillList, 1);
    QListView* view = d.dlg.clbCategory;
    const QAbstractItemModel* list = view->model();
    const auto checked = [&] {
        std::vector<int> ids;
        for (int i = 0; i < list->rowCount(); ++i)
            if (list->index(i, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
                ids.push_back(list->index(i, 0).data(Qt::UserRole).toInt());
        return ids;
    };
    const auto rowOf = [&](int id) {
        for (int i = 0; i < list->rowCount(); ++i)
            if (list->index(i, 0).data(Qt::UserRole).toInt() == id) return i;
        return -1;
    };
    // Finds the port through its grid row, as the row's item is the record being edited. A slot
    // counts from 0 and its row key from 1.
    const auto port = [&](int slot) {
        uint8_t* p = nullptr;
        for (components::GridRow* r : d.dlg.ggPorts->AllRowList)
            if (r->Key == uint32_t(slot + 1)) p = static_cast<uint8_t*>(r->Item);
        return tillstore::TillPortStruct(platform::ByteView(p, tillstore::TillPortStruct::Size));
    };
    d.dlg.ggPorts->MoveActiveCell(rowOfKey(d.dlg.ggPorts, 1), 1);
    EXPECT_EQ(checked(), (std::vector<int>{0, 2}));   // a cleared port prints every category
    EXPECT_EQ(list->index(0, 0).data().toString(), QStringLiteral("  <All>"));
    EXPECT_TRUE(list->index(rowOf(3), 0).data().toString().endsWith(QStringLiteral(" {3}")));
    // Filling the check boxes from the port is no edit, so the till must still be unmarked here.
    EXPECT_EQ(wordAt(tillView(d.copyOf(1)), 52), 0);

    // The key on category 3, then a click on the check box of category 2.
    view->setFocus();
    view->setCurrentIndex(list->index(rowOf(3), 0));
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(port(0).option(3));
    EXPECT_EQ(wordAt(tillView(d.copyOf(1)), 52), 1);
    // The view toggles only on a click within the check box itself, not anywhere in the row. The
    // rectangle is therefore asked from the style, which needs the row's place and the check
    // indicator feature to work it out.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(list->index(rowOf(2), 0));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
    // Category 2 was ticked at the start, so the click clears it, while 3 was clear and has been
    // set by the key. Together with the entry for all, 0 and 3 remain.
    EXPECT_FALSE(port(0).option(2));
    EXPECT_EQ(checked(), (std::vector<int>{0, 3}));

    QTest::mouseClick(d.dlg.btnSelectAll, Qt::LeftButton);
    EXPECT_EQ(int(checked().size()), list->rowCount());
    // Looks at the port record as well as the boxes, so a list that only appears ticked would
    // fail.
    for (int id : {0, 1, 2, 254, 255}) EXPECT_TRUE(port(0).option(unsigned(id))) << id;
    QTest::mouseClick(d.dlg.btnSelectAll, Qt::LeftButton);
    EXPECT_TRUE(checked().empty());
    for (int id : {0, 3, 255}) EXPECT_FALSE(port(0).option(unsigned(id))) << id;

    d.dlg.ggPorts->MoveActiveCell(rowOfKey(d.dlg.ggPorts, 2), 1);
    // The second port kept what it was given, untouched by the edits and by both clicks on "Select
    // All". 255 precedes 3 because the IDs are gathered in list order.
    EXPECT_EQ(checked(), (std::vector<int>{0, 255, 3}));
}

// The category print group is made when a port first shows it (the open's
// till has no port that prints): it then stands where the form puts it, with
// its captions translated as the form's are, in the focus chain right after
// the ports grid and before the Flags button (its list taking focus as a
// list does), and hides again for a till without one.
TEST(TillDialog, CategoryPrintGroupMadeWhenFirstShownKeepsTheFormsPlace) {
    platform::setTranslator([](const QString& s) { return QStringLiteral("T:") + s; });
    // The translator is shared by the whole process. The destructor removes it on every way out,
    // also when an ASSERT returns early, so later tests see plain texts.
    struct Untranslate {
        ~Untranslate() { platform::setTranslator(nullptr); }
    } untranslate;
    TillSite site;
    // Till 1 has a scanner and till 2 a receipt printer, so only moving to till 2 calls for the
    // group.
    usePort(site.till(1), 0, 2, 0x2);
    usePort(site.till(2), 0, 1, 0x1);
    Dialog d(site);
    d.dlg.show();
    selectRow(d.dlg.ggTillList, 1);
    QApplication::processEvents();
    // Opening the dialog and showing a till without a printer must not have made the group yet.
    EXPECT_FALSE(d.dlg.grpCategory.built());

    selectRow(d.dlg.ggTillList, 2);
    QApplication::processEvents();
    ASSERT_TRUE(d.dlg.grpCategory.built());
    QGroupBox* group = d.dlg.grpCategory;
    EXPECT_TRUE(group->isVisible());
    EXPECT_EQ(group->title(), QStringLiteral("T: &Category Print"));
    EXPECT_EQ(d.dlg.btnSelectAll->text(), QStringLiteral("T:Select All"));
    EXPECT_EQ(group->parentWidget(), d.dlg.ggPorts->parentWidget());
    EXPECT_GT(group->geometry().left(), d.dlg.ggPorts->geometry().right());
    EXPECT_EQ(d.dlg.clbCategory->focusPolicy(), Qt::StrongFocus);

    // Qt's focus chain is a ring, so the walk starts behind the dialog and ends when it comes back
    // to it.
    std::vector<QWidget*> chain;
    for (QWidget* w = d.dlg.nextInFocusChain(); w && w != &d.dlg; w = w->nextInFocusChain()) chain.push_back(w);
    // Gives the position in the chain, or its size when the widget is not in it, which the ASSERT
    // below rules out for the group.
    const auto at = [&](QWidget* w) { return std::find(chain.begin(), chain.end(), w) - chain.begin(); };
    const auto groupAt = at(group);
    ASSERT_LT(size_t(groupAt), chain.size());
    EXPECT_TRUE(d.dlg.ggPorts->isAncestorOf(chain[size_t(groupAt - 1)]));
    for (auto i = groupAt + 1; i < at(d.dlg.Button1); ++i)
        EXPECT_TRUE(group->isAncestorOf(chain[size_t(i)])) << chain[size_t(i)]->metaObject()->className();
    // Together with the loop above this proves that the group's descendants, and nothing else,
    // stand between it and the button. With the group at 10 and four descendants, the button must
    // be at 15.
    EXPECT_EQ(at(d.dlg.Button1) - groupAt, ptrdiff_t(group->findChildren<QWidget*>().size()) + 1);

    selectRow(d.dlg.ggTillList, 1);
    EXPECT_TRUE(d.dlg.grpCategory->isHidden());
}

// The form opens at the one size it keeps for every till: a port that shows
// the category print list does not make it grow, a till without one does not
// make it shrink.
TEST(TillDialog, OneSizeWhetherTheCategoryPrintListShowsOrNot) {
    TillSite site;
    // Till 2 alone has a printer port; till 1 has no port and so never shows the list.
    usePort(site.till(2), 0, 1, 0x1);
    Dialog d(site);
    d.dlg.show();
    selectRow(d.dlg.ggTillList, 1);
    QApplication::processEvents();
    // Taken with till 1 active, before the group is made.
    const QSize opened = d.dlg.size();
    selectRow(d.dlg.ggTillList, 2);
    QApplication::processEvents();
    // Without a group that was really made and shown, the size comparison would prove nothing.
    ASSERT_TRUE(d.dlg.grpCategory.built());
    EXPECT_TRUE(d.dlg.grpCategory->isVisible());
    EXPECT_EQ(d.dlg.size(), opened);
    selectRow(d.dlg.ggTillList, 1);
    QApplication::processEvents();
    EXPECT_EQ(d.dlg.size(), opened);
}

// The update boxes store what they show however they were changed: toggled
// through the accessibility interface (no click, no focus) as by a click.
TEST(TillDialog, AnUpdateBoxToggledThroughAccessibilityIsStored) {
    // box points to a member of the dialog, so one body can run over both check boxes, each on a
    // new dialog.
    struct Case {
        const char* name;
        QCheckBox* setup::tills::TfrmTills::*box;
        int kind;
    } cases[] = {{"Force update", &setup::tills::TfrmTills::chkFUpdate, tillstore::ukForceUpdate},
                 {"Reset code", &setup::tills::TfrmTills::chkReset, tillstore::ukCodeReset}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TillSite site;
        Dialog d(site);
        d.dlg.show();
        selectRow(d.dlg.ggTillList, 1);
        QCheckBox* box = d.dlg.*c.box;
        ASSERT_TRUE(box->isEnabled());
        // The box has to start clear and enabled, or the toggle below would store 0 or do nothing.
        ASSERT_FALSE(box->isChecked());
        ASSERT_TRUE(testsupport::toggleByAccessibility(box));
        EXPECT_TRUE(box->isChecked());
        // Read from the copy right after the toggle, with no focus change in between that could
        // have stored the value.
        EXPECT_EQ(tillView(d.copyOf(1)).update(c.kind), 1);
        // Shown again for the till, the box stores nothing of its own.
        selectRow(d.dlg.ggTillList, 2);
        selectRow(d.dlg.ggTillList, 1);
        EXPECT_TRUE(box->isChecked());
        // Till 2 was shown in between, after till 1's box had been ticked; its record must not
        // have picked up that tick.
        EXPECT_EQ(tillView(d.copyOf(2)).update(c.kind), 0);
    }
}

// The till list's and the ports grid's context menus, made at their first
// use, pop up at the click with the form's actions in the form's order.
TEST(TillDialog, ContextMenusPopUpWithTheirActions) {
    TillSite site;
    Dialog d(site);
    d.dlg.show();
    // Neither showing the dialog nor filling the grids may make the menus.
    EXPECT_FALSE(d.dlg.PopupMenu1.built());
    EXPECT_FALSE(d.dlg.PopupMenu2.built());
    const struct {
        components::TOvcCustomTable1* grid;
        components::OnDemand<QMenu>& menu;
        const char* name;
        // The actions are read here, before either menu is made, so they have to exist apart from
        // their menus.
        std::vector<QAction*> actions;
    } cases[] = {{d.dlg.ggTillList, d.dlg.PopupMenu1, "PopupMenu1", {d.dlg.mitSnoop, d.dlg.Snapshot1}},
                 {d.dlg.ggPorts, d.dlg.PopupMenu2, "PopupMenu2", {d.dlg.mniLocalPrinters}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTableView* view = c.grid->view();
        // Sends the view's own signal in place of a right click. The point is in viewport
        // coordinates, which is why the menu's position is compared after mapping it to the
        // screen.
        emit view->customContextMenuRequested(QPoint(5, 5));
        ASSERT_TRUE(c.menu.built());
        QMenu* menu = c.menu;
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(menu->objectName(), QString::fromLatin1(c.name));
        EXPECT_EQ(menu->actions().toVector(), QList<QAction*>(c.actions.begin(), c.actions.end()).toVector());
        EXPECT_EQ(menu->pos(), view->viewport()->mapToGlobal(QPoint(5, 5)));
        // Closes this menu before the next case opens the other one.
        menu->hide();
    }
    EXPECT_TRUE(d.dlg.mitSnoop->isCheckable());
    EXPECT_TRUE(d.dlg.mniLocalPrinters->isCheckable());
    EXPECT_EQ(d.dlg.mitSnoop->text(), QStringLiteral("&Snoop"));
}

TEST(TillDialog, MovingOntoAMonitorPortRowSetsTheAreaWordWithoutAnEdit) {
    TillSite site;
    // Slot 0 is a receipt printer on port 2 and slot 1 a monitor on port 3, so the two rows differ
    // in the type that matters.
    usePort(site.till(1), 0, 2, 0x1);
    usePort(site.till(1), 1, 3, 0x1E);
    Dialog d(site);
    d.dlg.show();
    selectRow(d.dlg.ggTillList, 1);
    d.dlg.ggPorts->MoveActiveCell(rowOfKey(d.dlg.ggPorts, 1), 1);
    // Shows that the word is still 0 after a move onto an ordinary row, so the 1 below comes from
    // the monitor row.
    EXPECT_EQ(wordAt(tillView(d.copyOf(1)), 40), 0) << "a printer port row";
    d.dlg.ggPorts->MoveActiveCell(rowOfKey(d.dlg.ggPorts, 2), 1);
    EXPECT_EQ(wordAt(tillView(d.copyOf(1)), 40), 1);
    EXPECT_EQ(wordAt(tillView(d.copyOf(1)), 52), 0) << "no edit: no row update";
}

TEST(TillDialog, PortTypeEditsStoreTheirValueAndTheirSideEffects) {
    struct Case {
        const char* name;
        uint32_t portId, from, to;
        uint32_t stored;
        int32_t baud;
        int32_t receipt;
    };
    // Baud 9600 to start; IR Zebra receipt moves it to 19200, IR Citizen
    // receipt keeps it; a receipt printer sets the till's receipt to Auto.
    for (Case c : {Case{"ir zebra", 1, 0, 0xCE01, 0xCE01, 19200, 0}, Case{"ir citizen", 1, 0, 0xCD01, 0xCD01, 9600, 0},
                   Case{"receipt", 2, 0, 1, 1, 9600, 2}}) {
        SCOPED_TRACE(c.name);
        TillSite site;
        // A view of the live record, so all set-up below has to be finished before the dialog
        // opens.
        const tillstore::TillStruct t = tillView(site.till(3));   // kind 15
        // On kind 15 port 2 is the remote port, which takes references and not device types. Kind
        // 1 makes it a local port, where the receipt printer is offered.
        if (c.portId == 2) t.setDeviceTypeByte(1);
        const tillstore::TillPortStruct port = t.port(0);
        port.Clear();
        port.setInUse(1);
        port.setPort(int32_t(c.portId));
        port.setDeviceKind(int32_t(c.from));
        Dialog d(site);
        selectRow(d.dlg.ggTillList, 3);
        uint8_t* p = static_cast<uint8_t*>(d.dlg.ggPorts->RowList[0]->Item);
        const int index = choiceIndex(d.dlg.PortTypeChoices(p), int32_t(c.to));
        ASSERT_GE(index, 0);
        d.dlg.ggPorts->MoveActiveCell(1, 1);
        ASSERT_TRUE(editCell(d.dlg.ggPorts, 1, 1, index));
        d.dlg.ggPorts->CommitChanges();
        const tillstore::TillStruct copy = tillView(d.copyOf(3));
        EXPECT_EQ(uint32_t(copy.port(0).deviceKind()), c.stored);
        // Of the three types only the IR Zebra receipt changes the speed; the other two must leave
        // it at 9600.
        EXPECT_EQ(copy.port(0).baudRate(), c.baud);
        EXPECT_EQ(copy.receiptMode(), c.receipt);
        // All three edits mark the till and also set the word at 40, although none of them
        // involves a monitor.
        EXPECT_EQ(wordAt(copy, 52), 1);
        EXPECT_EQ(wordAt(copy, 40), 1);
    }
}

TEST(TillDialog, MovingALocalPortAboveTheLimitClearsItsTypeAndCategories) {
    TillSite site;
    const tillstore::TillPortStruct port = tillView(site.till(1)).port(0);
    port.Clear();
    port.setInUse(1);
    port.setPort(1);
    port.setDeviceKind(19721);   // "Portable citizen journal"
    Dialog d(site);
    selectRow(d.dlg.ggTillList, 1);
    uint8_t* p = static_cast<uint8_t*>(d.dlg.ggPorts->RowList[0]->Item);
    // Asks for the position of port ID 2 in the list this row offers; the port itself now has ID
    // 1.
    const int index = choiceIndex(d.dlg.PortIDChoices(p), 2);
    ASSERT_GE(index, 0);
    d.dlg.ggPorts->MoveActiveCell(1, 0);
    ASSERT_TRUE(editCell(d.dlg.ggPorts, 1, 0, index));
    // A view of the port's own record, which the edit has already changed, so no commit is needed
    // before reading.
    const tillstore::TillPortStruct edited{platform::ByteView(p, tillstore::TillPortStruct::Size)};
    EXPECT_EQ(edited.port(), 2);
    EXPECT_EQ(edited.deviceKind(), 0);
    // With its type gone the port goes back to the entry for all categories, and 253 is not set.
    EXPECT_TRUE(edited.option(0));
    EXPECT_FALSE(edited.option(253));
}

TEST(TillDialog, ApplyToAllTillsShowsUpdateEverywhereAndWritesTheWordsOnOK) {
    TillSite site;
    {
        Dialog d(site);
        d.dlg.show();
        d.dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dlg));
        selectRow(d.dlg.ggTillList, 1);
        d.dlg.chkAllTills->setFocus();
        // Must be ticked before the force update box, so that the tick below applies to all tills
        // and not just to till 1.
        QTest::mouseClick(d.dlg.chkAllTills, Qt::LeftButton);
        ASSERT_TRUE(d.dlg.chkAllTills->isChecked());
        d.dlg.chkFUpdate->setFocus();
        QTest::mouseClick(d.dlg.chkFUpdate, Qt::LeftButton);
        // All three rows show the mark, although only till 1 was ever the active one.
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(d.dlg.ggTillList->model()->index(r - 1, 2).data().toString(), QStringLiteral("u")) << r;
        d.ok();
    }
    // Read from the live store after OK. Every till has the word at 92 set, and the words at 24
    // and 76 stay 0.
    for (const tillstore::TillStruct& t : site.tillRecords()) {
        SCOPED_TRACE(t.tillId());
        EXPECT_EQ(wordAt(t, 92), 1);
        EXPECT_EQ(wordAt(t, 24), 0);
        EXPECT_EQ(wordAt(t, 76), 0);
    }
}

TEST(TillDialog, EachTillsLiveRecordIsItsOwn) {
    TillSite site;
    Dialog d(site);
    ASSERT_GE(site.tillRecords().size(), 3u);
    uint16_t highest = 0;
    for (const tillstore::TillStruct& t : site.tillRecords()) {
        SCOPED_TRACE(t.tillId());
        // Compares addresses, so an equal copy of the record, such as the dialog's own, would not
        // do.
        EXPECT_EQ(d.dlg.LiveTill(t.tillId()), site.till(t.tillId()));
        highest = std::max(highest, t.tillId());
    }
    // One past the highest ID is surely no till, and 0 marks a record without a till; both must
    // give null.
    EXPECT_EQ(d.dlg.LiveTill(uint16_t(highest + 1)), nullptr);
    EXPECT_EQ(d.dlg.LiveTill(0), nullptr);
}

TEST(TillDialog, SnoopGoesToTheOnlineTillOnlyWhenQueued) {
    TillSite site;
    // Till 1 is the only one put online, so till 2 serves further down as the offline one.
    site.putOnline(1);
    Dialog d(site);
    selectRow(d.dlg.ggTillList, 1);
    d.dlg.mitSnoop->trigger();
    d.dlg.mitSnoop->trigger();
    ASSERT_EQ(site.queue.sent.size(), 2u);
    // The action is checkable, so the first trigger switches on and the second off. Each sends its
    // own three bytes, and the live byte ends at 0 again.
    EXPECT_EQ(site.queue.sent[0].payload, QByteArray("pV\n", 3));
    EXPECT_EQ(site.queue.sent[1].payload, QByteArray("pVc", 3));
    EXPECT_EQ(site.queue.sent[0].kind, 18);
    EXPECT_EQ(site.queue.sent[0].priority, 1);
    EXPECT_EQ(tillView(site.till(1)).snoop(), 0);

    // A refused request changes neither the mark nor the live byte.
    site.queue.accept = false;
    // Empties the activity first, so that the text looked for below can come only from this
    // refusal.
    platform::takeUnsunkActivity();
    d.dlg.mitSnoop->trigger();
    // Triggering ticks the action by itself, so the dialog has to take the tick back when the
    // queue says no.
    EXPECT_FALSE(d.dlg.mitSnoop->isChecked());
    EXPECT_EQ(tillView(site.till(1)).snoop(), 0);
    EXPECT_TRUE(platform::takeUnsunkActivity().join('\n').contains("was not sent"));

    // An offline till gets nothing.
    selectRow(d.dlg.ggTillList, 2);
    site.queue.accept = true;
    d.dlg.mitSnoop->trigger();
    d.dlg.Snapshot1Click();
    // Two accepted requests and the refused one make three. The queue accepts again by now, so a
    // fourth entry would mean that the offline till had been sent a snoop or a snapshot request.
    EXPECT_EQ(site.queue.sent.size(), 3u);
}

TEST(TillDialog, FirmwareMismatchOfAnOnlineTillShowsTheWarning) {
    TillSite site;
    // Area 1: master till 1 at version 600; till 2 (kind 9) is never checked,
    // so a third till of kind 1 in area 1 at 601 is the one reported.
    tillstore::Record<tillstore::TillStruct> r;
    r.setTillId(4);
    r.setName(QStringLiteral("Till 4"));
    r.setDeviceTypeByte(1);
    r.setAreaNumber(1);
    r.setCodeVersion(601);
    site.tills().AddRecord(r.data(), r.data(), false);
    // Set on the live records and ahead of the dialog: the master at 600, against 601 for till 4.
    tillView(site.till(1)).setCodeVersion(600);
    uint8_t* area = site.stores().store(tillstore::StoreKind::Area).FindRecord(1);
    tillstore::AreaStruct(platform::ByteView(area, tillstore::AreaStruct::Size)).setMasterTill(1);
    // Only till 4 is online, the one expected in the warning.
    site.putOnline(4);
    Dialog d(site);
    QStringList listed;
    // FirmwareCheck does not return while the warning is open, so the timer fires inside its event
    // loop, reads the list and closes the window. Without that the test would hang.
    QTimer::singleShot(0, [&] {
        auto* w = components::TfrmFirmwareMismatch::instance();
        for (int i = 0; i < w->lbTills->count(); ++i) listed << w->lbTills->item(i)->text();
        w->close();
    });
    d.dlg.FirmwareCheck();
    EXPECT_EQ(listed, QStringList{"Till 4 (4)"});
}

TEST(TillFlagsDialog, OKWritesTheLowSixteenBitsOfTheLiveWordsOnly) {
    TillSite site;
    uint8_t* live = site.till(2);
    // Kind 8 is the word at byte 52. The upper half, 0x1234, is there to show whether an OK
    // touches more than the low 16 bits.
    tillstore::TillStruct(platform::ByteView(live, tillstore::TillStruct::Size)).setUpdate(8, 0x12340001);
    // Copies the record with that word in it, so every other byte is covered by the comparison
    // too.
    const QByteArray before(reinterpret_cast<const char*>(live), tillstore::TillStruct::Size);
    Dialog d(site);
    selectRow(d.dlg.ggTillList, 2);
    // Cancel goes first and must leave the record as it was, so before still holds as the starting
    // point for OK.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        setup::tills::TfrmTillFlags flags(&d.dlg);
        ASSERT_EQ(flags.ggFlagsList->RowList.size(), 17u);
        EXPECT_EQ(flags.windowTitle(), QStringLiteral("Till flags - Till 2"));
        // Row keys run one ahead of the update kinds: key 9 is kind 8, the word set above.
        const int tillRow = rowOfKey(flags.ggFlagsList, 9);
        EXPECT_EQ(flags.ggFlagsList->model()->index(tillRow - 1, 1).data().toString(), QStringLiteral("Till"));
        EXPECT_EQ(flags.ggFlagsList->model()->index(rowOfKey(flags.ggFlagsList, 24) - 1, 1).data().toString(),
                  QStringLiteral("Suspended Ram code"));
        // The cell shows the low half only: 0x12340001 reads as 1.
        EXPECT_EQ(flags.ggFlagsList->model()->index(tillRow - 1, 0).data().toString(), QStringLiteral("1"));
        flags.ggFlagsList->MoveActiveCell(tillRow, 0);
        ASSERT_TRUE(editCell(flags.ggFlagsList, tillRow, 0, QStringLiteral("7")));
        (ok ? flags.cmbOK : flags.cmbCancel)->click();
        QByteArray expected = before;
        // The low half is stored lowest byte first, so 7 becomes the bytes 7 and 0. Bytes 54 and
        // 55 keep 0x34 and 0x12, and the word ends as 0x12340007.
        if (ok) expected[52] = 7, expected[53] = 0;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(live), tillstore::TillStruct::Size), expected);
        // This reads 0 although the live word was set before the setup dialog opened, so the
        // pending live value is not shown in the copy either.
        EXPECT_EQ(tillView(d.copyOf(2)).update(8), 0) << "the setup dialog's copy is untouched";
    }
}

// A till number is never typed: the ID cell opens no editor. A port row
// takes only what its own lists offer: a choice past them changes nothing.
TEST(TillDialog, TillNumbersAndPortChoicesOutsideTheRowsListsAreRefusedInTheCell) {
    TillSite site;
    usePort(site.till(1), 0, 1, 0x1);
    // The second port has no type, so an edit wrongly let through would show as a type other than
    // 0.
    usePort(site.till(1), 1, 2, 0x0);
    Dialog d(site);
    d.dlg.show();
    selectRow(d.dlg.ggTillList, 1);
    const int row = rowOfKey(d.dlg.ggTillList, 1);
    const QModelIndex id = d.dlg.ggTillList->model()->index(row - 1, 1);
    EXPECT_FALSE(d.dlg.ggTillList->model()->flags(id) & Qt::ItemIsEditable);
    d.dlg.ggTillList->view()->setCurrentIndex(id);
    // Asks the view outright to open an editor, which Qt declines for a cell without the editable
    // flag.
    d.dlg.ggTillList->view()->edit(id);
    EXPECT_EQ(d.dlg.ggTillList->view()->indexWidget(id), nullptr) << "no editor opens on the till number";
    // Typing on it changes nothing either (Return would be the dialog's OK).
    QTest::keyClicks(d.dlg.ggTillList->view(), QStringLiteral("70000"));
    EXPECT_EQ(d.dlg.ggTillList->RowList[size_t(row - 1)]->Key, 1u);
    EXPECT_EQ(tillView(d.copyOf(1)).tillId(), 1);
    // The second port (port 2) may not take port 1, which the first holds,
    // nor a type its row does not offer.
    const int second = rowOfKey(d.dlg.ggPorts, 2);
    ASSERT_GT(second, 0);
    uint8_t* p = static_cast<uint8_t*>(d.dlg.ggPorts->RowList[size_t(second - 1)]->Item);
    d.dlg.ggPorts->MoveActiveCell(second, 0);
    // The size of the list is the first position past its end, so it is the nearest choice that
    // has to be refused.
    const int portChoices = int(d.dlg.PortIDChoices(p).size());
    EXPECT_EQ(choiceIndex(d.dlg.PortIDChoices(p), 1), -1);
    EXPECT_FALSE(editCell(d.dlg.ggPorts, second, 0, portChoices));
    d.dlg.ggPorts->MoveActiveCell(second, 1);
    const int typeChoices = int(d.dlg.PortTypeChoices(p).size());
    EXPECT_FALSE(editCell(d.dlg.ggPorts, second, 1, typeChoices));
    // Commits before the checks, so that a value the grid had held back in spite of the refusal
    // would come out here.
    d.dlg.ggPorts->CommitChanges();
    const tillstore::TillStruct t = tillView(d.copyOf(1));
    EXPECT_EQ(t.port(1).port(), 2);
    EXPECT_EQ(t.port(1).deviceKind(), 0);
    EXPECT_EQ(wordAt(t, 52), 0) << "nothing refused counts as an edit";
}

// "U&nsuspend" takes the dialog-wide value while "&Apply to all tills" is
// checked and writes nothing for a single till; it keeps its state from one
// till to the next.
TEST(TillDialog, UnsuspendSetsTheDialogWideValueOnlyAndKeepsItsState) {
    TillSite site;
    Dialog d(site);
    d.dlg.show();
    d.dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dlg));
    selectRow(d.dlg.ggTillList, 1);
    ASSERT_TRUE(d.dlg.chkUnsuspend->isEnabled());
    // Copies the whole record, so a change anywhere in it is noticed and not just one in a word
    // the test knows of.
    const auto bytes = [&](uint16_t id) {
        return QByteArray(reinterpret_cast<const char*>(d.copyOf(id)), tillstore::TillStruct::Size);
    };
    const QByteArray before = bytes(1);
    // Focus and a key press go the way a user without a mouse would, and need the active window
    // asserted above.
    d.dlg.chkUnsuspend->setFocus();
    QTest::keyClick(d.dlg.chkUnsuspend, Qt::Key_Space);
    ASSERT_TRUE(d.dlg.chkUnsuspend->isVisible());
    EXPECT_TRUE(d.dlg.chkUnsuspend->isChecked());
    EXPECT_EQ(bytes(1), before) << "a single till's unsuspend writes nothing";
    selectRow(d.dlg.ggTillList, 2);
    EXPECT_TRUE(d.dlg.chkUnsuspend->isChecked()) << "the box keeps its state";

    // Applied to all tills: the box's state becomes the dialog-wide value,
    // which each till then shows.
    d.dlg.chkAllTills->setFocus();
    QTest::mouseClick(d.dlg.chkAllTills, Qt::LeftButton);
    d.dlg.chkUnsuspend->setFocus();
    // The box was still ticked, so this press clears it and the next one ticks it again. Both come
    // after "all tills" was ticked, so they act on the dialog-wide value.
    QTest::keyClick(d.dlg.chkUnsuspend, Qt::Key_Space);
    EXPECT_FALSE(d.dlg.chkUnsuspend->isChecked());
    QTest::keyClick(d.dlg.chkUnsuspend, Qt::Key_Space);
    selectRow(d.dlg.ggTillList, 1);
    EXPECT_TRUE(d.dlg.chkUnsuspend->isChecked());
    // The value is kept apart from the records: even now not a byte of till 1's copy has changed.
    EXPECT_EQ(bytes(1), before);
}

// With no till the list moves to no row, so no till's details are shown:
// the upgrade boxes stay unticked as designed, and the empty till grid
// disables them; the unsuspend box, which acts on no till record, stays
// usable.
// With no till there is nothing to upgrade, unsuspend, delay, load
// barcodes into or give a port.
TEST(TillDialog, WithNoTillsTheUpgradeBoxesStayOffAndEveryTillControlIsDisabled) {
    TillSite site;
    for (const tillstore::TillStruct& t : site.tillRecords()) {
        // The key is the till ID in the record's first two bytes. It is copied out, so
        // DeleteRecord is not given a pointer into the very record it removes.
        const QByteArray key(reinterpret_cast<const char*>(t.bytes().data()), 2);
        site.tills().DeleteRecord(key.constData());
    }
    // Makes sure the deletions worked, since the dialog must open on an empty list for the rest to
    // mean anything.
    ASSERT_TRUE(site.tillRecords().empty());
    Dialog d(site);
    d.dlg.show();
    QApplication::processEvents();
    EXPECT_TRUE(d.dlg.ggTillList->RowList.empty());
    for (QCheckBox* box : {d.dlg.chkFUpdate, d.dlg.chkReset, d.dlg.chkCodeUp, d.dlg.chkAllTills})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    // All eight are expected to be disabled, the unsuspend box and the button that adds a port
    // among them.
    for (QWidget* w : std::initializer_list<QWidget*>{d.dlg.chkFUpdate, d.dlg.chkReset, d.dlg.chkCodeUp,
                                                      d.dlg.chkAllTills, d.dlg.chkUnsuspend, d.dlg.numOpenDelay,
                                                      d.dlg.chkLoadBarcodes, d.dlg.ggPorts->btnAdd}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_FALSE(w->isEnabled());
    }
}

// The ports grid has its thirteen columns; "Printers", "Secondary printer",
// "Error detection" and "EFTPOS - PT21" show for the ports that use them.
TEST(TillDialog, ThePortsGridShowsEachColumnForThePortsThatUseIt) {
    // version is the till's code version as a whole number, so 585 stands for 5.85. The last four
    // fields tell which of the optional columns must show.
    struct Case {
        const char* name;
        uint8_t kind;
        uint16_t version;
        int32_t portId;
        uint32_t type;
        bool printers, secondary, errorDetection, eftpos;
    };
    // The last two cases sit on either side of the version limit: on a controller with the same
    // printer, 585 brings up error detection and 584 does not. The Windows printer case uses port
    // ID 5, which is that port on a till of kind 1.
    const Case cases[] = {
        {"a scanner: none", 1, 0, 2, 0x2, false, false, false, false},
        {"a receipt printer: its secondary printer", 1, 0, 1, 0x1, false, true, false, false},
        {"a journal printer: its secondary printer", 1, 0, 1, 0x9, false, true, false, false},
        {"a windows printer: the printer's name", 1, 0, 5, 0x1, true, true, false, false},
        {"a PT11 terminal: its PT21 master", 1, 0, 2, 0x64, false, false, false, true},
        {"a controller of 5.85 with a printer: error detection", 2, 585, 1, 0x1, false, true, true, false},
        {"a controller before 5.85: no error detection", 2, 584, 1, 0x1, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TillSite site;
        tillView(site.till(1)).setDeviceTypeByte(c.kind);
        // The version goes into the live record before the dialog opens, as do the kind and the
        // port.
        tillView(site.till(1)).setCodeVersion(c.version);
        usePort(site.till(1), 0, c.portId, c.type);
        Dialog d(site);
        d.dlg.show();
        selectRow(d.dlg.ggTillList, 1);
        QApplication::processEvents();
        components::TOvcCustomTable1* g = d.dlg.ggPorts;
        QStringList headings;
        // Further columns may follow; the headings of the first thirteen are compared, and hidden
        // columns have theirs as well.
        ASSERT_GE(g->ColCount(), 13);
        for (int col = 0; col < 13; ++col) headings << g->ColumnList[size_t(col)]->Heading;
        EXPECT_EQ(headings, (QStringList{"Port", "Type", "Printers", "Description", "Baud", "P/D/S", "CTS", "RTS", "Delay",
                                         "Timeout", "Secondary printer", "Error detection", "EFTPOS - PT21"}));
        QTableView* v = g->view();
        EXPECT_EQ(!v->isColumnHidden(2), c.printers);
        EXPECT_EQ(!v->isColumnHidden(10), c.secondary);
        EXPECT_EQ(!v->isColumnHidden(11), c.errorDetection);
        EXPECT_EQ(!v->isColumnHidden(12), c.eftpos);
        // The other nine columns must show in every case, whatever the port is used for.
        for (int col : {0, 1, 3, 4, 5, 6, 7, 8, 9}) EXPECT_FALSE(v->isColumnHidden(col)) << col;
    }
}

// A port's number reads "Port " and the number, also when the language
// module hands back its texts without their trailing blanks.
TEST(TillDialog, APortReadsPortAndItsNumberThroughTheLanguageModule) {
    // Trimming turns "Port " into "Port", so the blank before the number has to be put there by
    // something other than the translated text.
    platform::setTranslator([](const QString& s) { return s.trimmed(); });
    // Puts the plain texts back however the test ends, an early return from an ASSERT included.
    struct Untranslate {
        ~Untranslate() { platform::setTranslator(nullptr); }
    } untranslate;
    TillSite site;
    usePort(site.till(1), 0, 2, 0x2);
    Dialog d(site);
    d.dlg.show();
    selectRow(d.dlg.ggTillList, 1);
    components::TOvcCustomTable1* g = d.dlg.ggPorts;
    ASSERT_EQ(g->RowList.size(), 1u);
    EXPECT_EQ(g->model()->index(0, 0).data().toString(), QStringLiteral("Port 2"));
    // The existing port holds ID 2, so 1 is still free, and the added row is expected to take it.
    g->Add();
    ASSERT_EQ(g->RowList.size(), 2u);
    EXPECT_EQ(g->model()->index(1, 0).data().toString(), QStringLiteral("Port 1")) << "a new port";
}
