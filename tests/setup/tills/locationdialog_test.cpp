// The location dialog in this process, driven through its grid, lists,
// memos and buttons, saved by its OK button into real record files and
// real local tables; its stock pages write the tables at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <QTabBar>
#include <QToolButton>
#include <QComboBox>
#include <QListWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QCheckBox>
#include <QAction>
#include <QTabWidget>
#include <QTest>

#include "tests/support/accessibility.h"
#include "components/gridcells.h"
#include "setup/tills/fArea.h"
#include "tests/setup/tills/productsite.h"
#include "tillstore/attacheddata.h"
#include "tillstore/updateflags.h"

using namespace tillstest;
using setup::tills::TfrmArea;
using tillstore::AreaStruct;

namespace {

// The product site plus location 3 (no family) with till 4 in it.
struct LocationSite : ProductSite {
    // Adds the records to the live stores and saves them, so files and memory agree before a
    // dialog opens. The location table is replaced by rows 1 to 3, described L1 to L3, which the
    // tests then look for by number.
    LocationSite() {
        tillstore::Record<AreaStruct> a;
        a.Clear();
        a.setNumber(3);
        a.FormatName();
        stores().store(tillstore::StoreKind::Area).PutRecord(3, a.data(), 0, AreaStruct::Size);
        tillstore::Record<tillstore::TillStruct> t;
        t.setTillId(4);
        t.setName(QStringLiteral("Till 4"));
        t.setDeviceTypeByte(1);
        t.setAreaNumber(3);
        stores().tills().AddRecord(t.data(), t.data(), false);
        EXPECT_TRUE(stores().store(tillstore::StoreKind::Area).SaveFile());
        EXPECT_TRUE(tills().SaveFile());
        exec("delete from tblLocation");
        for (int n : {1, 2, 3}) exec(QStringLiteral("insert into tblLocation (ID, Description) values (%1, 'L%1')").arg(n));
    }
    // Returns a copy of the till with this number. A missing till is recorded as a failure, and
    // the first till is returned so that the test can run on; the list must therefore hold at
    // least one.
    tillstore::TillStruct tillRecord(uint16_t id) const {
        for (const tillstore::TillStruct& t : tillRecords())
            if (t.tillId() == id) return t;
        ADD_FAILURE() << "no till " << id;
        return tillRecords().front();
    }
};

// Opens the dialog on a site with its questions answered in code, so no message box can stop a
// test. Messages are collected as "title: text", and deletions in the location list are agreed to.
// The callback captures this, so a Dialog has to stay where it was made.
struct Dialog {
    explicit Dialog(LocationSite& site) : dlg(nullptr, site.data.get()) {
        dlg.ShowMessage = [this](const QString& title, const QString& text) { messages << title + ": " + text; };
        dlg.ggAreaList->ConfirmDelete = [](const QString&) { return true; };
        // (The pages built on demand are left unbuilt until a test shows them.)
        dlg.show();
    }
    void ok() { QTest::mouseClick(dlg.cmbOK, Qt::LeftButton); }
    // Finds an item by the number kept in its data role, not by its position, so the tests don't
    // depend on the order of a list. An unknown number fails the test and gives the first item.
    QListWidgetItem* item(QListWidget* list, int id) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole + 1).toInt() == id) return list->item(i);
        ADD_FAILURE() << "no item " << id;
        return list->item(0);
    }
    TfrmArea dlg;
    QStringList messages;
};

// Reads a signed 32-bit value at a byte offset of the till record. The tests use it for the update
// flags; the price level test reckons such an offset as 20 + 4 * flag number, by which 40 is flag
// 5 and 104 is flag 21.
int word(const tillstore::TillStruct& t, int offset) { return t.bytes().i32(size_t(offset)); }

// A pending list that stands for everything holds -1 in its first entry and 0 in all the others,
// so a list of single numbers, or one with anything after the -1, does not pass.
bool listIsAll(const tillstore::TillStruct& t, size_t list) {
    if (t.pending(list, 0) != -1) return false;
    for (int i = 1; i < tillstore::TillStruct::PendingListLength; ++i)
        if (t.pending(list, i) != 0) return false;
    return true;
}

} // namespace

TEST(LocationDialog, RenumberingThreeToSevenMovesItsTillsAndItsRow) {
    LocationSite site;
    {
        // The dialog lives in its own block, so it is closed and destroyed before the stores,
        // files and tables are examined.
        Dialog d(site);
        selectRow(d.dlg.ggAreaList, 3);
        ASSERT_TRUE(editCell(d.dlg.ggAreaList, rowOfKey(d.dlg.ggAreaList, 3), 0, 7));
        d.ok();
        EXPECT_FALSE(d.dlg.isVisible());
        EXPECT_TRUE(d.messages.isEmpty()) << d.messages.join(';').toStdString();
        for (const components::DemandPage* page :
             {&d.dlg.displayPage, &d.dlg.pricesPage, &d.dlg.printerPage, &d.dlg.memberPage, &d.dlg.dataPage,
              &d.dlg.keypadPage, &d.dlg.qohPage, &d.dlg.transfersPage})
            EXPECT_FALSE(page->built()) << "OK builds no page";
    }
    // Asks for the old and the new number together: one row, 7, shows that the row was renumbered
    // and no second one was left under 3.
    EXPECT_EQ(site.rows("select ID from tblLocation where ID in (3, 7)"), QStringList{"7"});
    const tillstore::TillStruct t = site.tillRecord(4);
    EXPECT_EQ(t.areaNumber(), 7);
    // The till now names location 7 and carries a raised flag, so the change is marked on the till
    // as well as in its location number.
    EXPECT_EQ(word(t, 40), 1);
    EXPECT_EQ(word(site.tillRecord(1), 40), 0) << "a till of another location";
    ListStruct& areas = site.stores().store(tillstore::StoreKind::Area);
    ASSERT_NE(areas.FindRecord(7), nullptr);
    // The record must be found under key 7 and also hold 7 in its own number field, as the key and
    // the field are separate values.
    EXPECT_EQ(AreaStruct(platform::ByteView(areas.FindRecord(7), AreaStruct::Size)).number(), 7);
}

TEST(LocationDialog, RenumberingToNoneOrAUsedNumberIsRefused) {
    LocationSite site;
    Dialog d(site);
    selectRow(d.dlg.ggAreaList, 3);
    // 0 means no location and 1 is already taken. Both attempts start from the same row, since a
    // refusal leaves its key at 3.
    for (int to : {0, 1}) {
        SCOPED_TRACE(to);
        // The result of the edit is not asserted, because what counts is that the row still has
        // key 3 and that till 4 is unflagged.
        editCell(d.dlg.ggAreaList, rowOfKey(d.dlg.ggAreaList, 3), 0, to);
        EXPECT_GT(rowOfKey(d.dlg.ggAreaList, 3), 0);
        // Looks at the dialog's working copy of the tills, where a renumbering would raise the
        // flag before OK is pressed.
        EXPECT_EQ(word(tillView(d.dlg.TillCopy()->FindRecord(4)), 40), 0);
    }
}

TEST(LocationDialog, MasterTillListHoldsTheTillsThatCanBeOneWithTheirIdsAndTakesAChoice) {
    LocationSite site;
    // Till 5 is of a kind that is never a master till; location 3's is till 4.
    tillstore::Record<tillstore::TillStruct> t;
    // This one record is filled again for tills 6 and 7 below, so they keep location number 3;
    // only number, name and device type are set anew.
    t.setTillId(5);
    t.setName(QStringLiteral("Till 5"));
    t.setDeviceTypeByte(2);
    t.setAreaNumber(3);
    site.stores().tills().AddRecord(t.data(), t.data(), false);
    ASSERT_TRUE(site.tills().SaveFile());
    ListStruct& areas = site.stores().store(tillstore::StoreKind::Area);
    AreaStruct(platform::ByteView(areas.FindRecord(3), AreaStruct::Size)).setMasterTill(4);
    ASSERT_TRUE(areas.SaveFile());

    // Names in the code page's own letters, as long as the field holds, and
    // none at all read as the till records read them.
    const QString longest = QString::fromUtf8("Cr\u00e8me br\u00fbl\u00e9e \u20ac16");
    // Till 6 has a name that fills the field and till 7 has an empty one. Both have device type 1,
    // so they belong in the list, unlike till 5 with type 2.
    for (auto [id, name] : {std::pair<uint16_t, QString>{6, longest}, {7, QString()}}) {
        t.setTillId(id);
        t.setName(name);
        t.setDeviceTypeByte(1);
        site.stores().tills().AddRecord(t.data(), t.data(), false);
    }
    ASSERT_EQ(longest.size(), 16);
    ASSERT_TRUE(site.tills().SaveFile());

    Dialog d(site);
    QComboBox* box = d.dlg.cbxMasterTill;
    // Going from 3 to 1 and back shows that the list is the same for both locations, while the
    // choice follows the location: till 4 for location 3, none for location 1.
    for (uint32_t location : {3u, 1u, 3u}) {
        SCOPED_TRACE(location);
        selectRow(d.dlg.ggAreaList, location);
        QStringList texts;
        QList<int32_t> ids;
        for (int i = 0; i < box->count(); ++i) {
            texts << box->itemText(i);
            const tillstore::TAttachedData* a = tillstore::AttachedDataOf(box, i);
            // An item without attached data gives -1, which is no expected number, so it fails the
            // comparison below instead of being followed as a null pointer.
            ids << (a ? a->ID : -1);
        }
        // Till 5 is missing between tills 4 and 6, and the nameless till 7 still has its own empty
        // line. The entry for none comes first and has number 0.
        EXPECT_EQ(texts, (QStringList{" <None>", "Till 1", "Till 2", "Till 3", "Till 4", longest, ""}));
        EXPECT_EQ(ids, (QList<int32_t>{0, 1, 2, 3, 4, 6, 7}));
        EXPECT_EQ(box->currentText(), location == 3 ? "Till 4" : " <None>");
    }
    EXPECT_EQ(site.tillRecord(6).name(), longest);
    box->setCurrentIndex(box->findText(QStringLiteral("Till 2")));
    // The choice is in the dialog's copy of the location at once, without OK.
    EXPECT_EQ(AreaStruct(platform::ByteView(d.dlg.AreaCopy()->FindRecord(3), AreaStruct::Size)).masterTill(), 2);
}

TEST(LocationDialog, CheckListsFlagAResetWhenClearedAndTheirListWhenSet) {
    struct Case {
        const char* list;
        size_t set;
        int offset;   // the word a set item raises
        size_t pending;
    };
    // Each list is run twice, once setting and once clearing the item, with a new site each time
    // so that flags raised by one run can't satisfy the next.
    for (Case c : {Case{"clbCategories", AreaStruct::CategorySet, 56, tillstore::TillStruct::PendingPLUs},
                   Case{"clbMT", AreaStruct::MemberTypeSet, 64, tillstore::TillStruct::PendingMembers},
                   Case{"clbCT", AreaStruct::ClerkTypeSet, 68, tillstore::TillStruct::PendingClerks}}) {
        SCOPED_TRACE(c.list);
        for (bool tick : {false, true}) {
            LocationSite site;
            // The " <None>" item (0): held when it is to be cleared.
            uint8_t* a = site.stores().store(tillstore::StoreKind::Area).FindRecord(3);
            // The item starts in the opposite state, because a check state set to what it already
            // is would be no change and would raise no flag. This is done before the dialog is
            // made, so that its copy of the locations has it.
            AreaStruct(platform::ByteView(a, AreaStruct::Size)).setInSet(c.set, 0, !tick);
            {
                Dialog d(site);
                selectRow(d.dlg.ggAreaList, 3);
                // The page is built when it is first shown, so it is brought up before the list is
                // looked for and its item changed.
                d.dlg.pgeAreas->setCurrentWidget(d.dlg.tabData);
                auto* list = d.dlg.findChild<QListWidget*>(QString::fromLatin1(c.list));
                ASSERT_NE(list, nullptr);
                QListWidgetItem* item = d.item(list, 0);
                item->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
                d.ok();
            }
            const tillstore::TillStruct t = site.tillRecord(4);
            EXPECT_EQ(word(t, 40), 0);
            // Setting an item raises the flag of its own list and marks that list as everything,
            // with no reset. Clearing one raises the reset flag at 104 and leaves the list's flag
            // down.
            if (tick) {
                EXPECT_EQ(word(t, c.offset), 1);
                EXPECT_TRUE(listIsAll(t, c.pending));
                EXPECT_EQ(word(t, 104), 0);
            } else {
                EXPECT_EQ(word(t, 104), 1);
                EXPECT_EQ(word(t, c.offset), 0);
            }
            // Till 1 belongs to another location, so neither its reset flag nor its list flag may
            // be raised.
            EXPECT_EQ(word(site.tillRecord(1), 104) + word(site.tillRecord(1), c.offset), 0);
        }
    }
}

TEST(LocationDialog, AFifthActiveLevelIsTakenBackWithTheWarning) {
    LocationSite site;
    Dialog d(site);
    selectRow(d.dlg.ggAreaList, 3);
    // New locations sell at levels 1 to 4.
    QListWidget* levels = d.dlg.clbActivePL;
    EXPECT_EQ(d.item(levels, 4)->checkState(), Qt::Checked);
    // With levels 1 to 4 active, this would be the fifth. It is unticked again before the call
    // returns, with one error message.
    d.item(levels, 7)->setCheckState(Qt::Checked);
    EXPECT_EQ(d.item(levels, 7)->checkState(), Qt::Unchecked);
    ASSERT_EQ(d.messages.size(), 1);
    EXPECT_EQ(d.messages[0], QStringLiteral("Error: A maximum of 4 active price levels can only be selected"));
    EXPECT_EQ(word(tillView(d.dlg.TillCopy()->FindRecord(4)), 108), 0) << "nothing changed";
    // Swapping a level flags the active levels once, with the warning once.
    d.item(levels, 2)->setCheckState(Qt::Unchecked);
    d.item(levels, 7)->setCheckState(Qt::Checked);
    EXPECT_EQ(word(tillView(d.dlg.TillCopy()->FindRecord(4)), 108), 1);
    EXPECT_EQ(d.messages.size(), 2);
    EXPECT_TRUE(d.messages.last().startsWith(QStringLiteral("Warning: Changing the number of active price levels")));
    // Reads the record of the location on show through a view of the dialog's own bytes, so no OK
    // is needed to see the result.
    const AreaStruct a(platform::ByteView(static_cast<uint8_t*>(d.dlg.CurrentArea()), AreaStruct::Size));
    // Bit n stands for level n: levels 1, 3, 4 and 7 give 2 + 8 + 16 + 128 = 154.
    EXPECT_EQ(a.activePriceLevels(), (1 << 1) | (1 << 3) | (1 << 4) | (1 << 7));
}

TEST(LocationDialog, TextsWrapAndTakeTokensAtTheCaret) {
    LocationSite site;
    {
        Dialog d(site);
        selectRow(d.dlg.ggAreaList, 3);
        QPlainTextEdit* trailer = d.dlg.memRJTrailer;
        trailer->setFocus();
        // 45 characters are more than one line of 40 holds, so the text already needs a break
        // before the token goes in.
        trailer->setPlainText(QString(45, QLatin1Char('x')));
        QTextCursor c = trailer->textCursor();
        c.setPosition(3);
        trailer->setTextCursor(c);
        QAction* token = nullptr;
        // The token is found by its menu text, which is written differently from what it inserts:
        // the menu says CLERK NAME, the text receives Clerk_Name.
        for (QAction* a : d.dlg.pmuJournal->actions())
            if (a->text() == QStringLiteral("Insert <CLERK NAME>")) token = a;
        ASSERT_NE(token, nullptr);
        token->trigger();
        // Inserted at the caret, then broken after 40 characters.
        const QString expected = QStringLiteral("xxx<Clerk_Name>") + QString(25, QLatin1Char('x')) + QLatin1Char('\n') +
                                 QString(17, QLatin1Char('x'));
        EXPECT_EQ(trailer->toPlainText(), expected);
        // The idle message breaks after 16.
        d.dlg.memIdleString->setFocus();
        d.dlg.memIdleString->setPlainText(QString(20, QLatin1Char('y')));
        // The 20 characters are split into 16 and 4. The limit belongs to the memo, as the trailer
        // above takes 40.
        EXPECT_EQ(d.dlg.memIdleString->toPlainText(), QString(16, QLatin1Char('y')) + QLatin1Char('\n') + QStringLiteral("yyyy"));
        d.ok();
    }
    const AreaStruct a(platform::ByteView(site.stores().store(tillstore::StoreKind::Area).FindRecord(3), AreaStruct::Size));
    EXPECT_TRUE(a.bytes().text(401, 513).startsWith(QStringLiteral("xxx<Clerk_Name>")));
    // The editor separates lines with a bare line feed, while the record holds a carriage return
    // and a line feed.
    EXPECT_EQ(a.idleText(), QString(16, QLatin1Char('y')) + QStringLiteral("\r\nyyyy"));
    // Changed texts raise the same flag on the location's till as a renumbering does.
    EXPECT_EQ(word(site.tillRecord(4), 40), 1);
}

TEST(LocationDialog, HighlightCodesOutsideThePrinterSetAreNotStored) {
    struct Case {
        const char* text;
        bool stored;
    };
    // A code is a backslash and two hex digits; the doubled backslashes are C++ escapes. Complete
    // known sequences pass, also in the middle of text, and so does text without codes. A sequence
    // cut short, one with lower case digits and one outside the set are refused.
    for (Case c : {Case{"\\1B\\21\\10", true}, Case{"ab\\1D\\56\\00cd", true}, Case{"\\1B\\21", false},
                   Case{"\\1b\\21\\10", false}, Case{"\\FF\\FF\\FF", false}, Case{"plain", true}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(setup::tills::IsValidEscapeText(QString::fromLatin1(c.text)), c.stored);
    }
    LocationSite site;
    Dialog d(site);
    selectRow(d.dlg.ggAreaList, 3);
    d.dlg.txtHiInstruc->setFocus();
    // Typed key by key, so the box is checked in each half-finished state. It ends in a code with
    // one digit, and the stored text must still be empty.
    QTest::keyClicks(d.dlg.txtHiInstruc, QStringLiteral("\\1B\\21\\1"));
    // This is a view of the location's bytes, not a copy, so the same object shows the new text
    // after the last key below.
    const AreaStruct a(platform::ByteView(static_cast<uint8_t*>(d.dlg.CurrentArea()), AreaStruct::Size));
    EXPECT_EQ(a.instructionEscape(), QString()) << "an unfinished code is not stored";
    // The missing digit completes the sequence, and the whole text is stored at that key.
    QTest::keyClicks(d.dlg.txtHiInstruc, QStringLiteral("0"));
    EXPECT_EQ(a.instructionEscape(), QStringLiteral("\\1B\\21\\10"));
}

TEST(LocationDialog, DeletingALocationResetsItsTillsAndRemovesItsRow) {
    LocationSite site;
    {
        Dialog d(site);
        selectRow(d.dlg.ggAreaList, 3);
        // The question before a deletion is answered by the callback that the helper set, so the
        // click deletes the row without a dialog.
        QTest::mouseClick(d.dlg.ggAreaList->btnDelete, Qt::LeftButton);
        d.ok();
    }
    EXPECT_EQ(site.rows("select ID from tblLocation order by ID"), (QStringList{"1", "2"}));
    const tillstore::TillStruct t = site.tillRecord(4);
    // The flag at 104 is the one a cleared check list item raises too: the till is marked for a
    // reset, not just for new location data.
    EXPECT_EQ(word(t, 104), 1);
    EXPECT_EQ(t.areaNumber(), 3) << "the till keeps its number";
}

TEST(LocationDialog, ThePagesAreOnWhileTheListHasRowsAndOffWithout) {
    for (bool rows : {true, false}) {
        SCOPED_TRACE(rows);
        LocationSite site;
        ListStruct& areas = site.stores().store(tillstore::StoreKind::Area);
        if (!rows) {
            // A location numbered 0 makes no row, so setting all numbers to 0 empties the list
            // while the records stay in their slots and the walk can go on undisturbed.
            int32_t cursor;
            areas.First(cursor);
            while (uint8_t* p = areas.Next(cursor)) AreaStruct(platform::ByteView(p, AreaStruct::Size)).setNumber(0);
        }
        Dialog d(site);
        EXPECT_EQ(d.dlg.pgeAreas->isEnabled(), rows) << "as the open leaves them";
        if (rows) {
            // Every row deleted turns them off, a row added on again.
            while (!d.dlg.ggAreaList->RowList.empty()) {
                // Takes the first row afresh each time, because the deletion before it has changed
                // the row list.
                selectRow(d.dlg.ggAreaList, d.dlg.ggAreaList->RowList.front()->Key);
                QTest::mouseClick(d.dlg.ggAreaList->btnDelete, Qt::LeftButton);
            }
            EXPECT_FALSE(d.dlg.pgeAreas->isEnabled());
        }
        // Both runs arrive here with an empty list, one emptied by deleting and one empty from the
        // start, and a single added row has to turn the pages on in either case.
        QTest::mouseClick(d.dlg.ggAreaList->btnAdd, Qt::LeftButton);
        EXPECT_EQ(d.dlg.ggAreaList->RowList.size(), 1u);
        EXPECT_TRUE(d.dlg.pgeAreas->isEnabled());
    }
}

TEST(LocationDialog, CopyingALocationGivesTheNextNumberAndInsertsItsRow) {
    LocationSite site;
    {
        Dialog d(site);
        // Locations 1 to 3 exist, so the copy of location 2 is expected under 4.
        selectRow(d.dlg.ggAreaList, 2);
        // In this grid the default button makes the copy.
        QTest::mouseClick(d.dlg.ggAreaList->btnDefault, Qt::LeftButton);
        EXPECT_GT(rowOfKey(d.dlg.ggAreaList, 4), 0);
        d.ok();
    }
    // The name is made from the new number, not taken from the source row, which is described L2.
    EXPECT_EQ(site.rows("select Description from tblLocation where ID = 4"), QStringList{"Location 4"});
    const AreaStruct copy(platform::ByteView(site.stores().store(tillstore::StoreKind::Area).FindRecord(4), AreaStruct::Size));
    EXPECT_EQ(copy.familyNumber(), 4) << "the source's settings";
}

TEST(LocationDialog, CancelLeavesEveryFileAndTableAsItWas) {
    LocationSite site;
    // Both snapshots are taken before the dialog opens, so anything written by the open itself
    // would be noticed as well as what the edits write.
    const auto files = site.files();
    const QStringList table = site.rows("select ID, Description from tblLocation order by ID", 2);
    {
        Dialog d(site);
        // One edit of each kind goes before the Cancel: a renumbering, a deletion, a ticked item
        // and an added row. Each would leave its mark in a file, the table or a till's flags if it
        // reached the stores.
        selectRow(d.dlg.ggAreaList, 3);
        editCell(d.dlg.ggAreaList, rowOfKey(d.dlg.ggAreaList, 3), 0, 9);
        selectRow(d.dlg.ggAreaList, 1);
        QTest::mouseClick(d.dlg.ggAreaList->btnDelete, Qt::LeftButton);
        d.item(d.dlg.clbCategories, 0)->setCheckState(Qt::Checked);
        QTest::mouseClick(d.dlg.ggAreaList->btnAdd, Qt::LeftButton);
        QTest::mouseClick(d.dlg.cmbCancel, Qt::LeftButton);
        EXPECT_FALSE(d.dlg.isVisible());
    }
    EXPECT_EQ(site.files(), files);
    EXPECT_EQ(site.rows("select ID, Description from tblLocation order by ID", 2), table);
    // Looks at every till, not just till 4, for the flags of a location change, a category list
    // and a reset, which the edits above would raise.
    for (const tillstore::TillStruct& t : site.tillRecords())
        for (int w : {40, 56, 104}) EXPECT_EQ(word(t, w), 0);
}

TEST(LocationDialog, DeletedPriceLevelEntryInEffectGivesItsTillsTheDefaultLevel) {
    LocationSite site;
    ListStruct& plcs = site.stores().store(tillstore::StoreKind::PriceLevelChange);
    tillstore::Record<tillstore::PriceLevelChangeStruct> e;
    // Entry 1 sets level 2 for location 3 and is in force. The location's default is 3 and its
    // till stands at level 2, so after the deletion the till's level tells the default (3) from
    // the entry's level (2) and from none (0).
    e.setNumber(1);
    e.setAreaNumber(3);
    e.setPriceLevel(2);
    e.setInForce(1);
    plcs.PutRecord(1, e.data(), 0, tillstore::PriceLevelChangeStruct::Size);
    uint8_t* a = site.stores().store(tillstore::StoreKind::Area).FindRecord(3);
    AreaStruct(platform::ByteView(a, AreaStruct::Size)).setDefaultPriceLevel(3);
    tillView(site.tills().FindRecord(4)).setScheduledPriceLevel(2);
    {
        Dialog d(site);
        selectRow(d.dlg.ggAreaList, 3);
        d.dlg.pgeAreas->setCurrentWidget(d.dlg.tabPrices);
        ASSERT_EQ(d.dlg.ggPLC->RowList.size(), 1u);
        // This grid has its own question before a deletion; the helper answers only the one of the
        // location list.
        d.dlg.ggPLC->ConfirmDelete = [](const QString&) { return true; };
        // The button deletes the active entry, so the entry's row is made active first. Row 0 is
        // the heading.
        d.dlg.ggPLC->MoveActiveCell(1, 0);
        QTest::mouseClick(d.dlg.ggPLC->btnDelete, Qt::LeftButton);
        d.ok();
    }
    const tillstore::TillStruct t = site.tillRecord(4);
    EXPECT_EQ(t.scheduledPriceLevel(), 3) << "the location's default, not none";
    // Flag words start at byte 20 and take 4 bytes each, so this is the word of the price level
    // change flag.
    EXPECT_EQ(word(t, 20 + 4 * tillstore::ukPriceLevelChange), 1);
    // The live store is the dialog's copy now, without the entry.
    ListStruct& live = site.stores().store(tillstore::StoreKind::PriceLevelChange);
    uint8_t* left = live.FindRecord(1);
    // A deleted entry may be absent or may remain as a record with number 0. Both give 0 here.
    EXPECT_EQ(left ? tillstore::PriceLevelChangeStruct(platform::ByteView(left, 33)).number() : 0, 0);
}

// Every page but Setup is built when first shown; until then moving between
// locations and OK touch nothing of it.
TEST(LocationDialog, ThePagesTabsAreLaidOutAsAPlainTabControlLaysThemOut) {
    LocationSite site;
    Dialog d(site);
    QApplication::processEvents();
    const QTabBar* bar = d.dlg.pgeAreas->tabBar();
    // QTabWidget gives the bar it makes for itself this name and turns off its base line. A bar
    // put in its place has to match both, or style rules and painting that depend on them would
    // differ.
    EXPECT_EQ(bar->objectName(), QStringLiteral("qt_tabwidget_tabbar"));
    EXPECT_FALSE(bar->drawBase());
    // The same tabs in a tab control of Qt's own, as wide as the pages.
    QWidget holder;
    auto* plain = new QTabWidget(&holder);
    // Only the captions matter for the layout of the tabs, so the pages are empty widgets, which
    // the tab control owns.
    for (int i = 0; i < d.dlg.pgeAreas->count(); ++i) plain->addTab(new QWidget, d.dlg.pgeAreas->tabText(i));
    plain->setGeometry(d.dlg.pgeAreas->geometry());
    holder.resize(d.dlg.pgeAreas->parentWidget()->size());
    // Geometry is settled only once the widget is shown and its events are handled, so both come
    // before any measuring.
    holder.show();
    QApplication::processEvents();
    const QTabBar* own = plain->tabBar();
    // Setup and the eight pages built on demand make nine. The count is asserted because the loop
    // below uses the same index in both bars.
    ASSERT_EQ(bar->count(), 9);
    EXPECT_EQ(bar->sizeHint(), own->sizeHint());
    EXPECT_EQ(bar->minimumSizeHint(), own->minimumSizeHint());
    EXPECT_EQ(bar->geometry(), own->geometry());
    for (int i = 0; i < bar->count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bar->tabRect(i), own->tabRect(i));
    }
    // The scroll buttons the tabs need, as Qt's own bar shows them.
    QList<bool> shown, ownShown;
    // A bar too narrow for its tabs shows scroll buttons. Comparing their visibility catches a bar
    // that scrolls where Qt's would not, even if the tabs have equal places.
    for (const QToolButton* b : bar->findChildren<QToolButton*>()) shown << b->isVisible();
    for (const QToolButton* b : own->findChildren<QToolButton*>()) ownShown << b->isVisible();
    EXPECT_EQ(shown, ownShown);
    // A tab's mnemonic shows its page.
    d.dlg.activateWindow();
    // A shortcut reaches only the active window, so the key is sent after the window system has
    // made the dialog active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dlg));
    QTest::keyClick(&d.dlg, Qt::Key_Y, Qt::AltModifier);
    EXPECT_EQ(d.dlg.pgeAreas->currentWidget(), d.dlg.tabKeypad);
}

TEST(LocationDialog, PagesBuiltOnFirstShowTakeTheLocationThenShown) {
    LocationSite site;
    ListStruct& kpcs = site.stores().store(tillstore::StoreKind::KeypadChange);
    tillstore::Record<tillstore::KeypadChangeStruct> e;
    // A single entry, belonging to location 3, so the keypad grid has one row there and none for
    // location 1.
    e.setNumber(1);
    e.setAreaNumber(3);
    kpcs.PutRecord(1, e.data(), 0, tillstore::KeypadChangeStruct::Size);
    ASSERT_TRUE(kpcs.SaveFile());
    ListStruct& areas = site.stores().store(tillstore::StoreKind::Area);
    // Location 3 gets a receipt header, an idle text and category 1, which location 1 lacks. A
    // page showing the wrong location is therefore recognised by its contents.
    platform::ByteView(areas.FindRecord(3), AreaStruct::Size).setTextZ(144, 257, QStringLiteral("Header of 3"));
    platform::ByteView(areas.FindRecord(3), AreaStruct::Size).setTextZ(22, 109, QStringLiteral("Idle of 3"));
    AreaStruct(platform::ByteView(areas.FindRecord(3), AreaStruct::Size)).setInSet(AreaStruct::CategorySet, 1, true);
    ASSERT_TRUE(areas.SaveFile());
    // Taken after the saves above, so the comparison at the end covers just what the dialog does.
    const auto files = site.files();
    {
        Dialog d(site);
        selectRow(d.dlg.ggAreaList, 1);
        // The location changes twice before any page is shown, so the pages must fill themselves
        // from the location on show when they are built, not from the one at the open.
        selectRow(d.dlg.ggAreaList, 3);
        for (const components::DemandPage* page :
             {&d.dlg.displayPage, &d.dlg.pricesPage, &d.dlg.printerPage, &d.dlg.memberPage, &d.dlg.dataPage,
              &d.dlg.keypadPage, &d.dlg.qohPage, &d.dlg.transfersPage})
            EXPECT_FALSE(page->built());
        // The member page's level choices are the prices page's ticked levels.
        d.dlg.pgeAreas->setCurrentWidget(d.dlg.tabMember);
        // Showing the member page has to build the prices page too, although that page itself has
        // not been shown.
        ASSERT_TRUE(d.dlg.pricesPage.built());
        EXPECT_TRUE(d.dlg.ggMTList->isVisible());
        QStringList levels;
        for (int i = 0; i < d.dlg.cbxMemPlvDefault->count(); ++i) levels << d.dlg.cbxMemPlvDefault->itemText(i);
        // The entry for none and the four levels active in a new location, 1 to 4.
        EXPECT_EQ(levels.size(), 5) << levels.join(';').toStdString();
        EXPECT_TRUE(levels.contains(QStringLiteral(" <None>")));
        d.dlg.pgeAreas->setCurrentWidget(d.dlg.tabDisplay);
        EXPECT_EQ(d.dlg.memIdleString->toPlainText(), QStringLiteral("Idle of 3"));
        EXPECT_TRUE(d.dlg.memIdleString->isVisible());
        // Building one page leaves the others alone, apart from the member page's need of the
        // prices page.
        EXPECT_FALSE(d.dlg.dataPage.built());
        d.dlg.pgeAreas->setCurrentWidget(d.dlg.tabData);
        EXPECT_EQ(d.item(d.dlg.clbCategories, 1)->checkState(), Qt::Checked);
        EXPECT_TRUE(d.dlg.clbCategories->isVisible());
        selectRow(d.dlg.ggAreaList, 1);
        EXPECT_EQ(d.item(d.dlg.clbCategories, 1)->checkState(), Qt::Unchecked) << "a built page follows the location";
        // The display page is hidden behind the data page by now, and still it takes on the new
        // location.
        EXPECT_EQ(d.dlg.memIdleString->toPlainText(), QString());
        selectRow(d.dlg.ggAreaList, 3);
        d.dlg.pgeAreas->setCurrentWidget(d.dlg.tabPrinter);
        EXPECT_EQ(d.dlg.memRHeader->toPlainText(), QStringLiteral("Header of 3"));
        EXPECT_TRUE(d.dlg.memRHeader->isVisible());
        selectRow(d.dlg.ggAreaList, 1);
        EXPECT_EQ(d.dlg.memRHeader->toPlainText(), QString()) << "a built page follows the location";
        selectRow(d.dlg.ggAreaList, 3);
        d.dlg.pgeAreas->setCurrentWidget(d.dlg.tabKeypad);
        ASSERT_TRUE(d.dlg.keypadPage.built());
        EXPECT_TRUE(d.dlg.ggKPC->isVisible());
        ASSERT_EQ(d.dlg.ggKPC->RowList.size(), 1u) << "the entry of the location on show";
        // The key is the entry's own number, 1, not that of its location, 3.
        EXPECT_EQ(d.dlg.ggKPC->RowList[0]->Key, 1u);
        selectRow(d.dlg.ggAreaList, 1);
        EXPECT_TRUE(d.dlg.ggKPC->RowList.empty());
        // The QOH page adds rows to its table when first shown, so it must not be built by visits
        // to other pages.
        EXPECT_FALSE(d.dlg.qohPage.built());
        // OK after showing pages and changing locations, but without an edit, must leave the files
        // byte for byte as they were.
        d.ok();
        EXPECT_FALSE(d.dlg.isVisible());
    }
    EXPECT_EQ(site.files(), files) << "nothing edited, nothing written";
}

TEST(LocationDialog, FirstShowOfTheQOHPageCompletesTheLocationsRowsOnce) {
    LocationSite site;
    // Location 2 starts with a quantity for ingredient 1 only, so the first show has one row to
    // keep and one to add.
    site.exec("insert into tblQOH (LocationID, IngredientID, QOH) values (2, 1, 25)");
    Dialog d(site);
    selectRow(d.dlg.ggAreaList, 2);
    d.dlg.pgeAreas->setCurrentWidget(d.dlg.tabQOH);
    // Ingredient 1 keeps its 25 and the missing ingredient 2 comes in with 0. The rows are in the
    // table as soon as the page is shown, without OK.
    EXPECT_EQ(site.rows("select IngredientID || ':' || QOH from tblQOH where LocationID = 2 order by IngredientID"),
              (QStringList{"1:25", "2:0"}));
    EXPECT_EQ(d.dlg.QOHRows().size(), 2u);
    // A third ingredient appears after the rows were completed. Leaving the page and coming back
    // must not add a row for it, so the count stays at 2.
    site.exec("insert into tblIngredients (ID, Name, UnitLabel, Cost, TransferLabel, TransferUnits) "
              "values (3, 'C', 'each', 1.0, 'box', 10)");
    d.dlg.pgeAreas->setCurrentWidget(d.dlg.tabSetup);
    d.dlg.pgeAreas->setCurrentWidget(d.dlg.tabQOH);
    EXPECT_EQ(site.rows("select count(*) from tblQOH where LocationID = 2"), QStringList{"2"});
    // Rows are added for the location on show, and no other location gets one.
    EXPECT_EQ(site.rows("select count(*) from tblQOH where LocationID <> 2"), QStringList{"0"});
}

TEST(LocationDialog, ANewMovementTakesTheNextCodeAndIsStoredAtOnce) {
    struct Case {
        const char* last;   // nullptr: no transfer yet
        const char* next;
    };
    // The code counts up from its last character, each kind within itself: A9 turns 9 to 0 and
    // carries into B. When nothing is left to carry into, it grows, as zz to aaa and 99 to 100. A
    // dash is stepped over, so T-99 gives U-00, and a code of nothing but a dash gets a 1 in
    // front. Without any transfer the first code is 1.
    for (Case c : {Case{"A9", "B0"}, Case{"zz", "aaa"}, Case{"99", "100"}, Case{"T-99", "U-00"}, Case{"-", "1-"},
                   Case{nullptr, "1"}}) {
        SCOPED_TRACE(c.next);
        LocationSite site;
        // The earlier transfer is between locations numbered 9, yet its code is the one counted on
        // from. Codes run on across locations rather than within the one shown.
        if (c.last)
            site.exec(QStringLiteral("insert into tblTransfer (DateTime, ToLocationID, FromLocationID, ClerkID, State, "
                                     "Code, Notes, Stocktake) values ('2001-01-01T00:00:00', 9, 9, 0, 0, '%1', '', 0)")
                          .arg(QString::fromLatin1(c.last)));
        {
            Dialog d(site);
            QString shown;
            // Stands in for running the transfer form: it notes the code offered, stores the
            // movement and returns 1 when that worked, as if the form had been accepted.
            d.dlg.RunTransfer = [&](setup::tills::TfrmTransfer& t) {
                shown = t.edtTransCode->text();
                return t.Store() ? 1 : 0;
            };
            selectRow(d.dlg.ggAreaList, 2);
            d.dlg.pgeAreas->setCurrentWidget(d.dlg.tabTransfers);
            QTest::mouseClick(d.dlg.ggTransfers->btnAdd, Qt::LeftButton);
            EXPECT_EQ(shown, QString::fromLatin1(c.next));
            // Just the new movement is listed, since the earlier one does not touch location 2.
            EXPECT_EQ(d.dlg.ggTransfers->RowList.size(), 1u);
            // The movement is already in the table when the dialog is cancelled, so Cancel must
            // not take it back.
            QTest::mouseClick(d.dlg.cmbCancel, Qt::LeftButton);
        }
        // A new movement is a transfer from the shown location.
        EXPECT_EQ(site.rows("select Code || ':' || FromLocationID from tblTransfer where Code = '" + QString::fromLatin1(c.next) + "'"),
                  QStringList{QString::fromLatin1(c.next) + ":2"})
            << "Cancel keeps a stored movement";
    }
}

// The stock pages' filters, the movements' default state and the width of
// the page control are kept from one opening of the dialog to the next.
TEST(LocationDialog, TheStockPagesChoicesAreKeptBetweenOpenings) {
    LocationSite site;
    int pageWidth = 0;
    {
        Dialog d(site);
        // A set size gives the splitter enough room for the 300 pixels asked for below.
        d.dlg.resize(1000, 600);
        QApplication::processEvents();
        selectRow(d.dlg.ggAreaList, 2);
        d.dlg.pgeAreas->setCurrentWidget(d.dlg.tabQOH);
        // Choices are set by their attached number and read back the same way in the second
        // dialog, so the test does not rely on the order of the items.
        d.dlg.cbxCategory->setCurrentIndex(tillstore::ComboBoxIndexOfID(d.dlg.cbxCategory, 2));
        d.dlg.cbxUnits->setCurrentIndex(tillstore::ComboBoxIndexOfID(d.dlg.cbxUnits, 1));
        d.dlg.chkFamilyOnly->setChecked(true);
        d.dlg.pgeAreas->setCurrentWidget(d.dlg.tabTransfers);
        d.dlg.cbxTransferClerk->setCurrentIndex(tillstore::ComboBoxIndexOfID(d.dlg.cbxTransferClerk, 0));
        d.dlg.cbxTransferLocation->setCurrentIndex(tillstore::ComboBoxIndexOfID(d.dlg.cbxTransferLocation, 3));
        // Choosing completed movements also unticks pending ones, so both menu items are checked
        // again after reopening.
        d.dlg.mniTransComplete->trigger();
        ASSERT_FALSE(d.dlg.mniTransPending->isChecked());
        auto* split = d.dlg.findChild<QSplitter*>();
        ASSERT_NE(split, nullptr);
        split->setSizes({300, split->width() - 300});
        // The splitter may adjust the sizes it is given, so the width is read after the layout has
        // settled and that real width is the one expected later.
        QApplication::processEvents();
        pageWidth = d.dlg.pgeAreas->width();
        // Closed by Cancel on purpose: these choices belong to the view, not to the edited data,
        // and are kept without OK.
        QTest::mouseClick(d.dlg.cmbCancel, Qt::LeftButton);
    }
    Dialog d(site);
    QApplication::processEvents();
    EXPECT_EQ(d.dlg.pgeAreas->width(), pageWidth);
    selectRow(d.dlg.ggAreaList, 2);
    d.dlg.pgeAreas->setCurrentWidget(d.dlg.tabQOH);
    // Gives the number attached to the current item. The item must have attached data, as the
    // result is used without a check.
    auto id = [](QComboBox* box) { return tillstore::AttachedDataOf(box, box->currentIndex())->ID; };
    EXPECT_EQ(id(d.dlg.cbxCategory), 2);
    EXPECT_EQ(id(d.dlg.cbxUnits), 1);
    EXPECT_TRUE(d.dlg.chkFamilyOnly->isChecked());
    d.dlg.pgeAreas->setCurrentWidget(d.dlg.tabTransfers);
    EXPECT_EQ(id(d.dlg.cbxTransferClerk), 0);
    EXPECT_EQ(id(d.dlg.cbxTransferLocation), 3);
    EXPECT_FALSE(d.dlg.mniTransPending->isChecked());
    EXPECT_TRUE(d.dlg.mniTransComplete->isChecked());
}

// A cash warning typed into its box shows in the money format once the box
// is left, and is stored in hundredths.
TEST(LocationDialog, ATypedCashWarningIsShownAsMoneyWhenTheBoxIsLeft) {
    LocationSite site;
    Dialog d(site);
    d.dlg.activateWindow();
    // Leaving the box is a focus change, and focus moves between controls only in an active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dlg));
    selectRow(d.dlg.ggAreaList, 2);
    d.dlg.pgeAreas->setCurrentWidget(d.dlg.tabDisplay);
    QComboBox* cash = d.dlg.cbxCashWarn;
    cash->setFocus();
    // Selects the old amount so that the typed digits replace it instead of being added to it.
    cash->lineEdit()->selectAll();
    QTest::keyClicks(cash->lineEdit(), QStringLiteral("15"));
    // Giving focus to another control is what leaves the box. The typed 15 then becomes 1500
    // hundredths and is shown as money.
    d.dlg.chkItemOverride->setFocus();
    EXPECT_EQ(cash->currentText(), components::FormatHundredthsCurrency(1500));
    // Moving to another location and back fills the box again from the record, so the second check
    // sees the stored amount and not the text left in the box.
    selectRow(d.dlg.ggAreaList, 3);
    selectRow(d.dlg.ggAreaList, 2);
    EXPECT_EQ(cash->currentText(), components::FormatHundredthsCurrency(1500)) << "as stored";
    const auto a = tillstore::AreaStruct(platform::ByteView(d.dlg.CurrentArea(), AreaStruct::Size));
    EXPECT_EQ(a.cashWarning(), 1500);
}

// The dialog keeps its width whatever page is shown.
// One size through every page, every page's tab shown whole.
TEST(LocationDialog, TheDialogKeepsItsSizeOnEveryPageAndShowsEveryTabWhole) {
    LocationSite site;
    Dialog d(site);
    QApplication::processEvents();
    // The size with just the Setup page built. Going through the pages below builds the others one
    // by one, and none of them may make the dialog grow.
    const QSize size = d.dlg.size();
    for (int i = 0; i < d.dlg.pgeAreas->count(); ++i) {
        SCOPED_TRACE(d.dlg.pgeAreas->tabText(i).toStdString());
        d.dlg.pgeAreas->setCurrentIndex(i);
        QApplication::processEvents();
        EXPECT_EQ(d.dlg.size(), size);
    }
    QTabBar* bar = d.dlg.pgeAreas->tabBar();
    // The hint is the width all tabs need side by side. If the bar is at least that wide, no tab
    // is shortened or scrolled away.
    EXPECT_LE(bar->sizeHint().width(), bar->width()) << "tabs cut or scrolled";
}

// The member pricing grid keeps its own layout apart from System Setup's
// member type grid of the same name ("mem..." in a column of 50 after System
// Setup had closed).
TEST(LocationDialog, ThePricingGridKeepsItsOwnLayoutApartFromSystemSetups) {
    LocationSite site;
    auto& user = platform::SettingsStore::user();
    const QString key = QStringLiteral("Software\\Kelvo POS\\Corvix\\Grids\\ggMTListColumnWidth");
    // Writes the widths as System Setup would leave them, one value per column under the column's
    // number. 9 is narrow enough to be told from the grid's own widths.
    for (int c = 0; c < 3; ++c) user.writeInteger(key, QString::number(c), 9);
    int defined = 0;
    {
        Dialog d(site);
        selectRow(d.dlg.ggAreaList, 1);
        d.dlg.pgeAreas->setCurrentWidget(d.dlg.tabMember);
        // The width the grid has by itself, noted while nothing of its own has been changed; the
        // test expects later widths relative to it.
        defined = d.dlg.ggMTList->ColWidth(0);
        EXPECT_NE(defined, 9) << "System Setup's widths were taken";
        // The extra 17 makes a width that is neither the grid's own nor System Setup's, so the
        // second dialog can only have it from what this one kept.
        d.dlg.ggMTList->SetColWidth(0, defined + 17);
        d.ok();
    }
    // Saving this grid's layout must also leave the other grid's entry as it was, not just avoid
    // reading it.
    EXPECT_EQ(user.readInteger(key, QStringLiteral("0")), 9);
    Dialog again(site);
    selectRow(again.dlg.ggAreaList, 1);
    again.dlg.pgeAreas->setCurrentWidget(again.dlg.tabMember);
    EXPECT_EQ(again.dlg.ggMTList->ColWidth(0), defined + 17);
}

// A choice made through the accessibility interface (as a screen reader or
// another assistive tool makes it, with no click) is stored as a click's is.
TEST(LocationDialog, AChoiceMadeThroughAccessibilityIsStored) {
    struct Case {
        const char* name;
        // The control is fetched by a function, because one on a page built on demand exists only
        // after that page has been shown in the dialog under test.
        std::function<QAbstractButton*(TfrmArea&)> control;
        size_t offset;
        uint8_t stored;
    };
    const std::vector<Case> cases = {
        {"Single", [](TfrmArea& a) { return a.clerkModes[1]; }, 21, 1},
        {"Scrollable", [](TfrmArea& a) {
             // Brings up the display page first, so that the check box is built by the time it is
             // returned.
             a.pgeAreas->setCurrentWidget(a.tabDisplay);
             return static_cast<QAbstractButton*>(a.chkScrollable);
         }, 137, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocationSite site;
        {
            Dialog d(site);
            selectRow(d.dlg.ggAreaList, 3);
            QAbstractButton* b = c.control(d.dlg);
            ASSERT_TRUE(b);
            // Goes through the accessibility interface, so a dialog that stored the choice only on
            // a mouse click would show the control checked and leave the record unchanged.
            ASSERT_TRUE(testsupport::toggleByAccessibility(b));
            ASSERT_TRUE(b->isChecked());
            d.ok();
        }
        const uint8_t* a = site.stores().store(tillstore::StoreKind::Area).FindRecord(3);
        ASSERT_TRUE(a);
        // Checks the single byte of the location record that holds this choice, after OK and with
        // the dialog gone. The const_cast is there because the view takes a writable pointer; the
        // byte is only read.
        EXPECT_EQ(platform::ByteView(const_cast<uint8_t*>(a), AreaStruct::Size).u8(c.offset), c.stored);
    }
}
