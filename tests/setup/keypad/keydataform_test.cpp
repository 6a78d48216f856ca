// The key data pages, recording, menu keypads and the printed layout
// driven through the Keypad Setup window's widgets; what OK writes is read
// back from the keypad file as the next start reads it.
#include <gtest/gtest.h>
#include <functional>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

#include "setup/keypad/fKeypad.h"
#include "setup/keypad/keydata.h"
#include "tests/setup/keypad/keypadsite.h"
#include "tests/setup/keypad/xlsxread.h"
#include "tillstore/attacheddata.h"
#include "tillstore/prodrecords.h"

using namespace setup::keypad;
using keypadtest::KeypadSite;
using tillstore::KeypadStruct;

namespace {

// The site with PLUs 10 "Lager", 20 "Ale", 30 "Stout" (category 1 "Beer").
struct Site : KeypadSite {
    // The base KeypadSite is built before this body runs, so stores() can be used here. Number
    // order (10, 20, 30) differs on purpose-relevant ground from text order (Ale 20, Lager 10,
    // Stout 30), so a test can tell a list sorted by text from one in number order or in the order
    // chosen.
    Site() {
        tillstore::Record<tillstore::CategoryStruct> c;
        c.setNumber(1);
        c.setName(QStringLiteral("Beer"));
        stores().store(tillstore::StoreKind::Category).PutRecord(1, c.data());
        for (auto [n, name] : {std::pair<uint16_t, const char*>{10, "Lager"}, {20, "Ale"}, {30, "Stout"}}) {
            tillstore::Record<tillstore::ProdStruct> p;
            p.setNumber(n);
            p.setDescription(QString::fromLatin1(name));
            p.setCategoryID(1);
            stores().store(tillstore::StoreKind::PLU).PutRecord(n, p.data());
        }
    }
};

// Owns the dialog and drives it as a user would. Both hooks capture this, so a Form has to stay
// where it was built: moving it would leave them pointing at the old object. The dialog is given a
// pointer to the site's stores, so the site must be declared first and outlive the Form.
struct Form {
    std::unique_ptr<TfrmKeypad> form;
    std::vector<std::pair<QString, QString>> messages;
    // What the Confirm hook returns. The hook reads it at the time of the call, so a test can
    // change the answer after the dialog is open.
    bool answer = true;
    explicit Form(KeypadSite& s) : form(std::make_unique<TfrmKeypad>(nullptr, &s.stores())) {
        // The hooks stand in for message boxes: texts are collected as (text, caption) pairs and
        // questions get a ready answer.
        form->ShowMessage = [this](const QString& t, const QString& c) { messages.push_back({t, c}); };
        form->Confirm = [this](const QString&, const QString&) { return answer; };
        form->show();
        // A non-fatal check, because the ASSERT macros return from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    TfrmKeypad* operator->() { return form.get(); }
    TfrmKeypad& operator*() { return *form; }
    // Looks a widget up by object name and class; W may be a base class, as findChild accepts
    // derived types. The check is non-fatal and null is returned on a miss, so the failure naming
    // the widget is reported before a caller uses the pointer.
    template <class W> W* get(const char* name) {
        W* w = form->findChild<W*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    // Selects the tab by its caption. A caption that no tab carries leaves the current tab as it
    // is and reports no failure here.
    void choose(const QString& tab) {
        for (int i = 0; i < form->tbcKeypad->count(); ++i)
            if (form->tbcKeypad->tabText(i) == tab) form->tbcKeypad->setCurrentIndex(i);
    }
    // Finds the key's cell by key index and clicks the picture there. A failed ASSERT leaves this
    // helper but not the calling test, which carries on with the failure recorded.
    void press(int key) {
        const CellPos c = form->editor().grid().FindExact(key);
        ASSERT_TRUE(c.valid());
        const KeyCell& cell = form->editor().grid().at(c);
        // The position is local to imgKeypad; five pixels in from the cell's top left corner lands
        // inside the key rather than on its edge.
        QTest::mouseClick(form->imgKeypad, Qt::LeftButton, {}, QPoint(cell.left + 5, cell.top + 5));
    }
    void type(const QString& text) { clickItem(form->ltbKeyType, text); }
    // Clicks the one row with exactly this text; none or several count as a failure, so the
    // captions in a list must be unique for this to work.
    static void clickItem(QListWidget* list, const QString& text) {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->setFocus();
        // Scrolling comes before the rectangle is taken: visualItemRect is in viewport
        // coordinates, and a row scrolled out of sight would give a point outside the viewport,
        // which is where the view receives its mouse events.
        list->scrollToItem(found.front());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
    }
    // With the old text selected, the first accepted character replaces it. The characters arrive
    // one by one, so any check on the field sees each intermediate text: "400" is judged as "4",
    // then "40", then "400".
    void typeInto(QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    void ok() { form->cmbOK->click(); }
};

// The keypad as a fresh start reads it from its file.
tillstore::Record<KeypadStruct> fromFile(uint16_t number) {
    // A second set of stores, apart from the one the dialog works on, so a value that was changed
    // in memory but not written does not show up here.
    auto fresh = tillstore::RecordStores::Create();
    tillstore::Record<KeypadStruct> k;
    EXPECT_TRUE(fresh->store(tillstore::StoreKind::Keypad).GetRecord(number, k.data()));
    return k;
}

} // namespace

// Covers recording a single key as part of another key's data. 3075 is 12 * 256 + 3: the recorded
// key 12 sits in the high byte, and the low byte is 3 with the box ticked.
TEST(KeyDataForm, AClearKeyActiveForTablesWithNextKeyTwelveStores3075) {
    Site site;
    Form d(site);
    d.choose(QStringLiteral("Bar"));
    d.press(12);
    d.type(QStringLiteral("PLU"));
    d.press(30);
    d.type(QStringLiteral("Clear"));
    ASSERT_EQ(d->pgcKeyType->currentIndex(), tbsClear);
    auto* active = d.get<QCheckBox>("chbCActive");
    active->setFocus();
    // Clicks near the left edge at mid height, on the tick box itself. The centre of a check box
    // stretched wider than its caption can lie outside the area that reacts to the mouse.
    QTest::mouseClick(active, Qt::LeftButton, {}, QPoint(5, active->height() / 2));
    ASSERT_TRUE(active->isChecked());
    auto* record = d.get<QPushButton>("spbRecord4");
    record->click();
    EXPECT_EQ(record->text(), QStringLiteral("Stop recording"));
    // While recording, the press on the picture is taken as the next key and key 30 stays the one
    // being edited, which is why the code is read from key 30 below. One key ends the recording
    // and the button releases itself.
    d.press(12);
    EXPECT_FALSE(record->isChecked());
    EXPECT_EQ(record->text(), QStringLiteral("Record ne&xt key"));
    d.ok();
    EXPECT_EQ(fromFile(1).key(30).keyData(), 3075);
    EXPECT_EQ(fromFile(1).key(30).keyType(), 7);
}

TEST(KeyDataForm, AConsolidatedSystemMediaReportForYesterdaysPreviousShiftStores65499) {
    Site site;
    Form d(site);
    d.choose(QStringLiteral("Bar"));
    d.press(3);
    d.type(QStringLiteral("Report (Consolidated)"));
    ASSERT_EQ(d->pgcKeyType->currentIndex(), tbsStored);
    auto* reports = d.get<QComboBox>("cbxSKeyReports");
    ASSERT_EQ(reports->count(), 6);
    // This type picks its report from the combo box, so the plain number field is hidden.
    // isVisibleTo asks about the field relative to the dialog.
    EXPECT_FALSE(d.get<QLineEdit>("edtSKeyID")->isVisibleTo(d.form.get()));
    reports->setCurrentIndex(reports->findText(QStringLiteral("System media")));
    d.get<QRadioButton>("rdbSKeyToday")->click();
    // Cleared just before the click, so that the 1 read afterwards can come from the radio item
    // alone and not from the earlier choices.
    d->editor().keypad().setChanged(0);
    d.get<QRadioButton>("rdbSKeyYesterday")->click();
    EXPECT_EQ(d->editor().keypad().changed(), 1) << "a radio item alone recomputes the code";
    d.get<QRadioButton>("rdbSKeyPrevious")->click();
    EXPECT_EQ(d->editor().currentKey()->keyData(), 65499);
    EXPECT_EQ(d.get<QLineEdit>("edtStored")->text(), QStringLiteral("System media"));
    // Shown again, the key selects its entry and radio items.
    d.press(3);
    // Going to another key and back makes the page fill itself from the stored number, so 65499
    // must lead back to the report, the day and the shift.
    d.press(4);
    d.press(3);
    EXPECT_EQ(reports->currentText(), QStringLiteral("System media"));
    EXPECT_TRUE(d.get<QRadioButton>("rdbSKeyPrevious")->isChecked());
    EXPECT_TRUE(d.get<QRadioButton>("rdbSKeyYesterday")->isChecked());
    d.ok();
    EXPECT_EQ(fromFile(1).key(3).keyData(), 65499);
}

// A multi PLU key holds ten numbers: the first in keyData and the other nine as 16-bit values from
// byte 48 of the key. Three chosen PLUs therefore leave seven slots, each filled with 60000.
TEST(KeyDataForm, AMultiPluKeyWithTenTwentyAndThirtyStoresThemAndSevenEmptySlots) {
    Site site;
    Form d(site);
    d.choose(QStringLiteral("Bar"));
    d.press(6);
    d.type(QStringLiteral("Multi PLU"));
    ASSERT_EQ(d->pgcKeyType->currentIndex(), tbsMultiPLU);
    auto* available = d.get<QListWidget>("ltbMPLUAvailable");
    auto* selected = d.get<QListWidget>("ltbMPLUSelected");
    auto* add = d.get<QPushButton>("bbnMPLUAdd");
    ASSERT_EQ(available->count(), 3);
    EXPECT_EQ(available->item(0)->text(), QStringLiteral("Ale {20}")) << "sorted by text";
    // Stout comes twice to try the duplicate. The order differs from the list's own sorting, so
    // the order of choice can be told from the order of display.
    for (const char* plu : {"Lager {10}", "Ale {20}", "Stout {30}", "Stout {30}"}) {
        available->setCurrentItem(available->findItems(QString::fromLatin1(plu), Qt::MatchExactly).front());
        add->setFocus();
        add->click();
    }
    ASSERT_EQ(selected->count(), 3) << "a PLU already chosen is not added twice";
    EXPECT_EQ(selected->item(0)->text(), QStringLiteral("Lager {10}")) << "in the order chosen";
    d.ok();
    const auto k = fromFile(1).key(6);
    EXPECT_EQ(k.keyType(), 82);
    EXPECT_EQ(k.keyData(), 10);
    EXPECT_EQ(k.bytes().u16(48), 20);
    EXPECT_EQ(k.bytes().u16(50), 30);
    // Slot s lies at byte 48 + 2 * s, so slots 0 and 1 hold 20 and 30, and the empty ones run from
    // byte 52 (s = 2) to byte 64 (s = 8).
    for (size_t s = 2; s < 9; ++s) EXPECT_EQ(k.bytes().u16(48 + 2 * s), 60000) << s;
}

TEST(KeyDataForm, AMultiPluNumberWithoutAnEntryIsShownAsUnknownAndKeptOnRemove) {
    Site site;
    site.keypads().FindRecord(1);
    {
        auto k = KeypadSite::stored(site.keypads(), 1);
        k.key(6).setKeyType(82);
        // 77 has no PLU record at this site while 20 is Ale. The list is put in the store before
        // the dialog is built, so the dialog meets it as existing data.
        StoreMultiList(k.key(6), {77, 20}, 60000);
        site.keypads().PutRecord(1, k.data());
    }
    Form d(site);
    d.choose(QStringLiteral("Bar"));
    d.press(6);
    auto* selected = d.get<QListWidget>("ltbMPLUSelected");
    ASSERT_EQ(selected->count(), 2);
    EXPECT_EQ(selected->item(0)->text(), QStringLiteral("<Unknown 77>"));
    // Row 1 is the known PLU 20. Removing it rewrites the list from what is left: 77 stays in
    // keyData although it has no name, and the slot at byte 48 falls back to the filler 60000.
    selected->setCurrentRow(1);
    d.get<QPushButton>("bbnMPLURemove")->click();
    const auto key = *d->editor().currentKey();
    EXPECT_EQ(key.keyData(), 77);
    EXPECT_EQ(key.bytes().u16(48), 60000);
}

// The amount is kept in hundredths: "2.5" becomes 250 and "40" becomes 4000.
TEST(KeyDataForm, ADiscountAmountOutsideItsRangeIsRefusedInPlace) {
    Site site;
    Form d(site);
    d.choose(QStringLiteral("Bar"));
    d.press(7);
    d.type(QStringLiteral("Discount amount"));
    auto* amount = d.get<QLineEdit>("edtDAmount");
    d.typeInto(amount, QStringLiteral("2.5"));
    EXPECT_EQ(d->editor().currentKey()->conversionRate(), 250);
    // "4" and "40" are accepted as they are typed, then the last "0" is refused. The field keeps
    // "40" and the key keeps 4000, the value of the last accepted text.
    d.typeInto(amount, QStringLiteral("400"));
    EXPECT_EQ(amount->text(), QStringLiteral("40"));
    EXPECT_EQ(d->editor().currentKey()->conversionRate(), 4000);
}

// A new menu keypad starts out with a main menu that already holds the default finaliser. The test
// checks this in the tree first and then byte by byte in the stored record, which pins the layout
// of the file.
TEST(KeyDataForm, AddingAMenuKeypadAndOKStoresItsMainMenuAndFinaliser) {
    Site site;
    Form d(site);
    d->RovaneMenu1->trigger();
    ASSERT_TRUE(d->pnlMenuDesign->isVisible());
    ASSERT_EQ(d->trvMenus->topLevelItemCount(), 1);
    QTreeWidgetItem* main = d->trvMenus->topLevelItem(0);
    EXPECT_EQ(main->text(0), QStringLiteral("Main menu"));
    ASSERT_EQ(main->childCount(), 1);
    EXPECT_EQ(main->child(0)->text(0), QStringLiteral("<Default Finaliser>"));
    ASSERT_EQ(d->trvCategoryStock->topLevelItemCount(), 2);
    // The first branch holds the three PLUs of the Beer category.
    EXPECT_EQ(d->trvCategoryStock->topLevelItem(0)->childCount(), 3);
    // Taken before OK, since the new keypad's number is needed to find its record in the file
    // afterwards.
    const uint16_t number = d->editor().keypad().number();
    d.ok();
    const auto k = fromFile(number);
    EXPECT_EQ(k.layoutType(), 9);
    // The menu records begin at byte 34, and the first byte is the menu's own number. The main
    // menu is 1, the number its items name as their parent.
    EXPECT_EQ(k.bytes().u8(34), 1);
    EXPECT_EQ(k.menu(0).label(), QStringLiteral("Main menu"));
    EXPECT_EQ(k.bytes().u8(34 + 18), 1);
    EXPECT_EQ(k.bytes().u8(34 + 19), 0);
    EXPECT_EQ(k.bytes().i32(34 + 20), 1);
    // The item records begin at byte 6410 and are 147 bytes long. In the first, byte 6412 is the
    // parent menu 1 and the 16-bit value at 6413 is 60000, the code of the default finaliser.
    EXPECT_EQ(k.bytes().u16(6410), 0);
    EXPECT_EQ(k.bytes().u8(6412), 1);
    EXPECT_EQ(k.bytes().u16(6413), 60000);
    EXPECT_EQ(k.bytes().u16(6415), 0);
    // The parent byte of the second item record, 6410 + 147 + 2 = 6559. Zero there means no
    // further item, the same mark that ends the reading loop in the sub menu test.
    EXPECT_EQ(k.bytes().u8(6410 + 147 + 2), 0);
}

TEST(KeyDataForm, TheMenuOptionsPopupTicksTheNodesSortModeAndLink) {
    Site site;
    Form d(site);
    d->RovaneMenu1->trigger();
    ASSERT_EQ(d->trvMenus->topLevelItemCount(), 1);
    d->trvMenus->setCurrentItem(d->trvMenus->topLevelItem(0));
    QMenu* popup = d->findChild<QMenu*>(QStringLiteral("ppmMenuOptions"));
    ASSERT_NE(popup, nullptr);
    // Emitting the signal runs the handlers that set the ticks without opening the popup. It is
    // emitted again after the sort mode changes, so that the ticks are read fresh from the node.
    emit popup->aboutToShow();
    auto ticked = [&](const char* name) { return d->findChild<QAction*>(QString::fromLatin1(name))->isChecked(); };
    // The main menu sorts alphabetically and links nowhere.
    EXPECT_TRUE(ticked("Alphabetical1"));
    EXPECT_FALSE(ticked("None1"));
    EXPECT_FALSE(ticked("PLU1"));
    // None1 is the entry of the sort modes and None2 that of the links, so one can be ticked while
    // the other is not.
    EXPECT_TRUE(ticked("None2"));
    d->findChild<QAction*>(QStringLiteral("PLU1"))->trigger();
    emit popup->aboutToShow();
    EXPECT_TRUE(ticked("PLU1"));
    EXPECT_FALSE(ticked("Alphabetical1"));
}

TEST(KeyDataForm, TheMenuDesignTakesSubMenusKeysAndDroppedPlusAndKeepsThemThroughOK) {
    Site site;
    Form d(site);
    d->RovaneMenu1->trigger();
    QTreeWidgetItem* main = d->trvMenus->topLevelItem(0);
    d->trvMenus->setCurrentItem(main);
    // The new menu goes under the current node, so the main menu has to be selected first.
    d->btnAdd->click();
    EXPECT_EQ(d->trvMenus->currentItem()->text(0), QStringLiteral(" <None>")) << "the new menu's placeholder is selected";
    QTreeWidgetItem* placeholder = d->trvMenus->currentItem();
    d->trvCategoryStock->setCurrentItem(d->trvCategoryStock->topLevelItem(0)->child(0));
    // Calls the drop handler directly with the placeholder as its target, so the test needs no
    // simulated drag. The dropped PLU is the stock tree's current item, Lager (10).
    d->DropOnMenus(placeholder, nullptr, true, false);
    EXPECT_EQ(d->lblMenuItemCountValue->text(), QStringLiteral("1"));
    d->btnAddKey->click();
    ASSERT_TRUE(d->editor().currentKey());
    d.type(QStringLiteral("Clear"));
    EXPECT_EQ(d->editor().currentKey()->keyType(), 7);
    d->edtDescription->setFocus();
    d->edtDescription->setText(QStringLiteral("Void it"));
    EXPECT_EQ(d->trvMenus->currentItem()->text(0), QStringLiteral("Void it")) << "the key item is captioned with its key";
    const uint16_t number = d->editor().keypad().number();
    d.ok();
    const auto k = fromFile(number);
    // main 1, the sub menu 2 holding the key item and the PLU.
    EXPECT_EQ(k.menu(1).menuId(), 2);
    EXPECT_EQ(k.menu(1).label(), QStringLiteral("Sub menu"));
    std::vector<std::pair<int, int>> keys;   // (parent, code)
    // Reads the items in stored order up to the first one whose parent is 0, or to the end of the
    // 300 read here.
    for (int j = 0; j < 300 && k.menuItem(j).menuId() != 0; ++j) keys.push_back({k.menuItem(j).menuId(), k.menuItem(j).itemId()});
    // Items are stored depth first: sub menu 2 under the main menu as 30000 + 2, then its
    // contents, then the main menu's finaliser 60000. The key item 50001 comes before PLU 10
    // although the PLU was dropped first.
    const std::vector<std::pair<int, int>> want{{1, 30002}, {2, 50001}, {2, 10}, {1, 60000}};
    EXPECT_EQ(keys, want);
    // Index 1 is the {2, 50001} entry above; a key item carries a whole key of its own, with type
    // and label.
    EXPECT_EQ(k.menuItem(1).key().keyType(), 7);
    EXPECT_EQ(k.menuItem(1).key().printLabel(), QStringLiteral("Void it"));
}

// The path named in the message is the one that is reopened, so the test fails if the message and
// the written workbook do not agree. Key 0 is looked for in cell D1 and the keypad's name in A11.
TEST(KeyDataForm, PrintWritesTheWorkbookAndSaysWhereWithoutADisplay) {
    Site site;
    Form d(site);
    d.choose(QStringLiteral("Bar"));
    d.press(0);
    d.type(QStringLiteral("PLU"));
    d->edtDescription->setFocus();
    d->edtDescription->setText(QStringLiteral("OK"));
    ASSERT_TRUE(d->Print1->isEnabled());
    d->Print1->trigger();
    ASSERT_FALSE(d.messages.empty());
    EXPECT_TRUE(d.messages.back().first.contains(d->lastWorkbook())) << d.messages.back().first.toStdString();
    const keypadtest::XlsxBook book(d->lastWorkbook());
    ASSERT_TRUE(book.ok);
    const auto cell = book.sheets.at(QStringLiteral("Level 1")).cell(QStringLiteral("D1"));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text, QStringLiteral("OK"));
    EXPECT_EQ(cell->font.size, 22);
    EXPECT_EQ(book.sheets.at(QStringLiteral("Level 1")).text(QStringLiteral("A11")), QStringLiteral("Bar"));
}

TEST(KeyDataForm, TableIndexingTurnedOnButNotSavedIsSaidSo) {
    Site site;
    // The system settings are shared by the whole process, so a value left by an earlier test
    // would carry over; this test has to start with table indexing off.
    tillstore::SystemSettings().setTableIndexing(0);
    // A folder where the settings file should be: it cannot be replaced.
    QFile::remove(tillstore::SystemSettingsPath());
    // The folder inside keeps the blocking folder from being empty, so it cannot simply be removed
    // or renamed over.
    ASSERT_TRUE(QDir().mkpath(tillstore::SystemSettingsPath() + QStringLiteral("/held")));
    Form d(site);
    d.choose(QStringLiteral("Bar"));
    d.press(9);
    d.type(QStringLiteral("Table (Split)"));
    EXPECT_EQ(d->editor().currentKey()->keyType(), 248);
    EXPECT_EQ(tillstore::SystemSettings().tableIndexing(), 1) << "on in memory";
    ASSERT_FALSE(d.messages.empty());
    EXPECT_TRUE(d.messages.back().first.contains(QStringLiteral("could not be saved")));
    // Clears the path again, so that later saves of the settings are not blocked by the folder.
    QDir(tillstore::SystemSettingsPath()).removeRecursively();
    // Already on: nothing is asked.
    d.answer = false;
    d.press(9);
    d.press(10);
    d.type(QStringLiteral("Table (Split)"));
    EXPECT_EQ(d->editor().currentKey()->keyType(), 248);
}

TEST(KeyDataForm, RoundingPageKeysAndNumberEditsWriteTheirFields) {
    Site site;
    Form d(site);
    d.choose(QStringLiteral("Bar"));
    d.press(1);
    d.type(QStringLiteral("Rounding"));
    auto* modes = d.get<QListWidget>("ltbRMode");
    // For an amount of 5, mode Down gives 105 and Up/Down gives 5, so the mode adds its share in
    // hundreds on top of the amount.
    d.typeInto(d.get<QLineEdit>("edtRAmount"), QStringLiteral("5"));
    Form::clickItem(modes, QStringLiteral("Down"));
    EXPECT_EQ(d->editor().currentKey()->keyData(), 105);
    Form::clickItem(modes, QStringLiteral("Up/Down"));
    EXPECT_EQ(d->editor().currentKey()->keyData(), 5);
    EXPECT_EQ(d->editor().currentKey()->printLabel(), QStringLiteral("Up/Down"));
    d.press(2);
    d.type(QStringLiteral("Next item"));
    d.get<QRadioButton>("rdbPage")->click();
    // The button changes the type of the key itself: it becomes 251, its label follows, and the
    // type list moves to "Previous item" although "Next item" had been chosen there.
    d.get<QAbstractButton>("spbPrev")->click();
    EXPECT_EQ(d->editor().currentKey()->keyType(), 251);
    EXPECT_EQ(d->editor().currentKey()->printLabel(), QStringLiteral("Page up"));
    EXPECT_EQ(d->ltbKeyType->currentItem()->text(), QStringLiteral("Previous item"));
    d.press(4);
    d.type(QStringLiteral("Stored1"));
    auto* id = d.get<QLineEdit>("edtSKeyID");
    // 6553 is four digits short of nothing special by itself, but a further 9 would make 65539,
    // above the 65535 that 16 bits can hold. The keystroke is refused, so text and key stay at
    // 6553.
    d.typeInto(id, QStringLiteral("6553"));
    EXPECT_EQ(d->editor().currentKey()->keyData(), 6553);
    QTest::keyClicks(id, QStringLiteral("9"));
    EXPECT_EQ(id->text(), QStringLiteral("6553")) << "65539 is past the field: refused in place";
    EXPECT_EQ(d->editor().currentKey()->keyData(), 6553);
    d.typeInto(id, QStringLiteral("abc"));
    EXPECT_EQ(d->editor().currentKey()->keyData(), 6553);
}

// The type is written straight to the store, so the dialog meets a table split key while table
// indexing is off. Answering no must leave both the key's type and the setting as they were.
TEST(KeyDataForm, AStoredTableSplitKeyIsNotShownWhenTableIndexingStaysOff) {
    Site site;
    {
        auto k = KeypadSite::stored(site.keypads(), 1);
        k.key(9).setKeyType(248);
        site.keypads().PutRecord(1, k.data());
    }
    tillstore::SystemSettings().setTableIndexing(0);
    Form d(site);
    d.answer = false;
    d.choose(QStringLiteral("Bar"));
    d.press(9);
    EXPECT_FALSE(d->pgcKeyType->isEnabled());
    // Runs whatever the click left queued, so the selection is read in its settled state.
    QCoreApplication::processEvents();
    EXPECT_FALSE(d->editor().grid().at(d->editor().grid().FindExact(9)).selected) << "pressed again instead of shown";
    EXPECT_EQ(d->editor().keypad().key(9).keyType(), 248) << "the key keeps its type";
    EXPECT_EQ(tillstore::SystemSettings().tableIndexing(), 0);
}

// Filling a page sets its widgets from code, which can fire the same change signals as a user's
// edit. Thirteen types on keys 0 to 12 check that none of this is written back to the key.
TEST(KeyDataForm, ShowingKeysOfEveryPageNeverMarksTheKeypadChanged) {
    Site site;
    {
        auto k = KeypadSite::stored(site.keypads(), 1);
        const std::pair<int, uint16_t> keys[] = {{0, 82}, {1, 258}, {2, 20}, {3, 74}, {4, 35}, {5, 65}, {6, 264},
                                                 {7, 60}, {8, 1}, {9, 246}, {10, 7}, {11, 11}, {12, 252}};
        for (auto [index, type] : keys) k.key(index).setKeyType(type);
        // The leading asterisk belongs to the stored prompt and not to the text shown: the field
        // reads "Table number" and the combo box "Bistro table", while the key keeps the asterisk.
        k.key(2).setDisplayPrompt(QStringLiteral("*Table number"));
        k.key(5).setDisplayPrompt(QStringLiteral("12 points"));
        site.keypads().PutRecord(1, k.data());
    }
    Form d(site);
    d.choose(QStringLiteral("Bar"));
    // Reset after the tab is chosen, so the loop measures the effect of showing keys and nothing
    // before it.
    d->editor().keypad().setChanged(0);
    for (int key = 0; key <= 12; ++key) {
        d.press(key);
        EXPECT_EQ(d->editor().keypad().changed(), 0) << "key " << key;
    }
    d.press(2);
    EXPECT_EQ(d.get<QLineEdit>("edtTableDis")->text(), QStringLiteral("Table number"));
    EXPECT_EQ(d.get<QComboBox>("cbxTableOptions")->currentText(), QStringLiteral("Bistro table"));
    EXPECT_EQ(d->editor().currentKey()->displayPrompt(), QStringLiteral("*Table number"));
}

// The two category numbers share one 16-bit value, one byte each, which is why there is no room
// for a third.
TEST(KeyDataForm, ACategoryKeyTakesAtMostTwoTickedCategories) {
    Site site;
    for (auto [n, name] : {std::pair<uint16_t, const char*>{2, "Wine"}, {3, "Cider"}}) {
        tillstore::Record<tillstore::CategoryStruct> c;
        c.setNumber(n);
        c.setName(QString::fromLatin1(name));
        site.stores().store(tillstore::StoreKind::Category).PutRecord(n, c.data());
    }
    Form d(site);
    d.choose(QStringLiteral("Bar"));
    d.press(8);
    d.type(QStringLiteral("Category"));
    auto* cats = d.get<QListWidget>("clbCategory");
    ASSERT_EQ(cats->count(), 3);
    auto tick = [&](const char* name, bool on) {
        cats->setFocus();
        cats->findItems(QString::fromLatin1(name), Qt::MatchExactly).front()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    // Wine (2) is ticked before Beer (1), yet Beer stands higher in the list and takes the low
    // byte: 2 * 256 + 1 = 513. The order of ticking has no influence.
    tick("Wine", true);
    tick("Beer", true);
    EXPECT_EQ(d->editor().currentKey()->keyData(), 2 * 256 + 1) << "the first ticked in list order is the low byte";
    EXPECT_EQ(d->editor().currentKey()->printLabel(), QStringLiteral("Beer"));
    // The third tick is taken back at once and the value stays 513.
    tick("Cider", true);
    EXPECT_EQ(cats->findItems(QStringLiteral("Cider"), Qt::MatchExactly).front()->checkState(), Qt::Unchecked);
    EXPECT_EQ(d->editor().currentKey()->keyData(), 2 * 256 + 1);
    // With nothing ticked the value returns to 0, and label and prompt fall back to the name of
    // the type instead of keeping "Beer".
    tick("Wine", false);
    tick("Beer", false);
    EXPECT_EQ(d->editor().currentKey()->keyData(), 0);
    EXPECT_EQ(d->editor().currentKey()->printLabel(), QStringLiteral("Category"));
    EXPECT_EQ(d->editor().currentKey()->displayPrompt(), QStringLiteral("Category"));
}

TEST(KeyDataForm, AMultiKeyIsRecordedOnThePictureAndItsEntriesDeletedFromThePopup) {
    Site site;
    Form d(site);
    d.choose(QStringLiteral("Bar"));
    for (int key : {1, 2, 3}) {
        d.press(key);
        d.type(QStringLiteral("PLU"));
    }
    d.press(20);
    d.type(QStringLiteral("Multi key"));
    auto* list = d.get<QListWidget>("ltbMultiKeyKeys");
    EXPECT_EQ(list->count(), 0) << "a fresh multi key lists nothing";
    auto* record = d.get<QPushButton>("spbCreateMulti");
    record->click();
    EXPECT_EQ(record->text(), QStringLiteral("Stop recording"));
    // Each press adds a key to the list. Unlike the recording of a single next key, this one goes
    // on until the button is clicked again.
    for (int key : {1, 2, 3}) d.press(key);
    EXPECT_EQ(list->count(), 3);
    record->click();
    EXPECT_EQ(record->text(), QStringLiteral("Record &multi key"));
    d.press(20);
    ASSERT_EQ(list->count(), 3);
    auto* del = d.form->findChild<QAction*>(QStringLiteral("pmiDelete"));
    ASSERT_TRUE(del);
    // With no current row, delete has nothing to act on: it gives the warning and leaves the three
    // entries alone.
    list->setCurrentRow(-1);
    del->trigger();
    ASSERT_FALSE(d.messages.empty());
    EXPECT_EQ(d.messages.back(), (std::pair<QString, QString>{"Please ensure item is highlighted!", "Warning"}));
    EXPECT_EQ(list->count(), 3);
    list->setCurrentRow(0);
    del->trigger();
    EXPECT_EQ(list->count(), 2);
    d.ok();
    const auto k = fromFile(1).key(20);
    // Deleting the first entry closes the gap: keys 1, 2, 3 become 2, 3 in slots 0 and 1. Unused
    // slots hold 255.
    EXPECT_EQ(MultiKeySlot(k, 0), 2);
    EXPECT_EQ(MultiKeySlot(k, 1), 3);
    for (int s = 2; s < MultiKeySlots; ++s) EXPECT_EQ(MultiKeySlot(k, s), 255) << s;
}

// On a menu keypad byte 24 is "Large Menus": adding or selecting a key item
// keeps that box, never the sticky box of key-picture keypads.
// A key item of the menu design shows "Sticky Q" in place of "Large Menus"
// (one byte of the keypad); any other node shows "Large Menus" again.
TEST(KeyDataForm, AMenuKeypadsKeyItemsShowStickyInPlaceOfLargeMenus) {
    Site site;
    Form d(site);
    d->RovaneMenu1->trigger();
    EXPECT_TRUE(d->chbLargeMenus->isVisible());
    EXPECT_FALSE(d->chbSticky->isVisible());
    d->chbLargeMenus->setFocus();
    d->chbLargeMenus->setChecked(true);
    QTreeWidgetItem* main = d->trvMenus->topLevelItem(0);
    d->trvMenus->setCurrentItem(main);
    d->btnAddKey->click();
    ASSERT_TRUE(d->editor().currentKey());
    EXPECT_TRUE(d->chbSticky->isVisible());
    EXPECT_FALSE(d->chbLargeMenus->isVisible());
    // Large Menus was ticked before, and both boxes show the same byte, so Sticky comes up ticked
    // without having been touched.
    EXPECT_TRUE(d->chbSticky->isChecked()) << "the box shows the keypad's byte as it is";
    // Taken after the key was added, because adding rebuilds the tree and an item pointer from
    // before would no longer be valid.
    QTreeWidgetItem* key = d->trvMenus->currentItem();
    ASSERT_NE(key, nullptr);
    main = d->trvMenus->topLevelItem(0);   // the tree is built anew for the key
    d->trvMenus->setCurrentItem(main);
    QTest::mouseClick(d->trvMenus->viewport(), Qt::LeftButton, {}, d->trvMenus->visualItemRect(main).center());
    EXPECT_TRUE(d->chbLargeMenus->isVisible());
    EXPECT_FALSE(d->chbSticky->isVisible());
    QTest::mouseClick(d->trvMenus->viewport(), Qt::LeftButton, {}, d->trvMenus->visualItemRect(key).center());
    ASSERT_TRUE(d->editor().currentKey()) << "the key item is the current key";
    EXPECT_TRUE(d->chbSticky->isVisible());
    EXPECT_FALSE(d->chbLargeMenus->isVisible());
}

// The key-type list applies its current row however it was reached: by a
// click, the arrow keys or typing the type's name.
TEST(KeyDataForm, TheKeyTypeListAppliesTheRowReachedByKeysAsByAClick) {
    // One way of reaching a row. A null lands means the row directly below the starting one;
    // otherwise it is the caption expected there.
    struct Way {
        const char* name;
        std::function<void(QListWidget*)> go;
        const char* lands;
    };
    const std::vector<Way> ways = {
        {"Down", [](QListWidget* l) { QTest::keyClick(l, Qt::Key_Down); }, nullptr},
        {"typing", [](QListWidget* l) { QTest::keyClicks(l, QStringLiteral("Price l")); }, "Price level"},
        {"click", [](QListWidget* l) { Form::clickItem(l, QStringLiteral("Price level")); }, "Price level"},
    };
    for (const Way& w : ways) {
        // Each way gets its own site and dialog, so every pass starts from the same PLU row and an
        // unchanged key.
        Site site;
        Form d(site);
        d.choose(QStringLiteral("Bar"));
        d.press(12);
        d.type(QStringLiteral("PLU"));
        QListWidget* list = d->ltbKeyType;
        list->setFocus();
        const int from = list->currentRow();
        w.go(list);
        QListWidgetItem* now = list->currentItem();
        ASSERT_TRUE(now) << w.name;
        if (w.lands) EXPECT_EQ(now->text(), QString::fromLatin1(w.lands)) << w.name;
        else EXPECT_EQ(list->currentRow(), from + 1) << w.name;
        // The expected type and page come from the data attached to the row reached, so the test
        // does not need to know which type follows PLU in the list.
        const tillstore::TAttachedData* data = tillstore::AttachedDataOf(list, list->currentRow());
        ASSERT_TRUE(data);
        EXPECT_EQ(d->editor().currentKey()->keyType(), data->ID) << w.name;
        EXPECT_EQ(d->pgcKeyType->currentIndex(), FindKeyType(uint16_t(data->ID))->page) << w.name;
    }
}

// A Price level key shows its level and mode again as stored: 101 when the
// type is chosen, and 102 ("Full sale", level 2) when reopened.
TEST(KeyDataForm, APriceLevelKeyShowsItsLevelAndModeAgainAsStored) {
    Site site;
    // Gives the ID attached to the current row, not the row index, or -1 when no row has data to
    // offer.
    auto levelShown = [](Form& d) {
        auto* levels = d.get<QListWidget>("ltbNewLevel");
        const tillstore::TAttachedData* at = tillstore::AttachedDataOf(levels, levels->currentRow());
        return at ? at->ID : -1;
    };
    {
        // This dialog lives in its own block and is gone before the second one opens on the same
        // site, so the second has to read the level from the stored key.
        Form d(site);
        d.choose(QStringLiteral("Bar"));
        d.press(12);
        d.type(QStringLiteral("Price level"));
        ASSERT_EQ(d->pgcKeyType->currentIndex(), tbsPriceLevel);
        // In mode "Full sale" the code is 100 plus the level: level 1 gives 101 and level 2 gives
        // 102.
        EXPECT_EQ(d->editor().currentKey()->keyData(), 101);
        EXPECT_EQ(d.get<QComboBox>("cbxPLMode")->currentText(), QStringLiteral("Full sale"));
        EXPECT_EQ(levelShown(d), 1);
        auto* levels = d.get<QListWidget>("ltbNewLevel");
        // The row is found through the level's ID, and its text is then used for the click, so the
        // test depends on neither the order nor the captions of the levels.
        Form::clickItem(levels, levels->item(tillstore::ListBoxIndexOfID(levels, 2))->text());
        EXPECT_EQ(d->editor().currentKey()->keyData(), 102);
        d.ok();
    }
    ASSERT_EQ(fromFile(1).key(12).keyData(), 102);
    Form d(site);
    d.choose(QStringLiteral("Bar"));
    d.press(12);
    EXPECT_EQ(levelShown(d), 2);
    EXPECT_EQ(d.get<QComboBox>("cbxPLMode")->currentText(), QStringLiteral("Full sale"));
    EXPECT_EQ(d->editor().currentKey()->keyData(), 102) << "showing the key changes nothing";
}

// At the dialog's default size the menu design and the key property panel
// lie side by side, neither covering the other, and every button of the
// design's row shows whole.
TEST(KeyDataForm, AtItsDefaultSizeTheMenuDesignLeavesThePropertyPanelFree) {
    Site site;
    Form d(site);
    d->RovaneMenu1->trigger();
    d->resize(689, 666);
    // Lets the pending resize and layout events run; the geometry read below would otherwise still
    // be the old one.
    QApplication::processEvents();
    ASSERT_TRUE(d->pnlMenuDesign->isVisible());
    // Both rectangles are mapped to the dialog's coordinates, since positions relative to
    // different parents could not be compared.
    const QRect design(d->pnlMenuDesign->mapTo(d.form.get(), QPoint(0, 0)), d->pnlMenuDesign->size());
    const QRect panel(d->pnlKeyDetails->mapTo(d.form.get(), QPoint(0, 0)), d->pnlKeyDetails->size());
    EXPECT_FALSE(design.intersects(panel)) << "design " << design.right() << ", panel from " << panel.left();
    // QRect::right() is left + width - 1, so a panel flush with the dialog's edge gives one less
    // than the width.
    EXPECT_LE(panel.right(), d->width());
    for (QWidget* w : std::initializer_list<QWidget*>{d->btnAdd, d->btnAddKey, d->btnMenuClear, d->cbxMenuDefaultFinaliser,
                                                      d->trvMenus, d->trvCategoryStock}) {
        SCOPED_TRACE(w->objectName().toStdString());
        const QRect r(w->mapTo(d->pnlMenuDesign, QPoint(0, 0)), w->size());
        EXPECT_TRUE(QRect(QPoint(0, 0), d->pnlMenuDesign->size()).contains(r));
        // Lying inside the panel is not enough: a squeezed button would fit too but cut its
        // caption, so its width is also held against its minimum size hint.
        EXPECT_GE(w->width(), w->minimumSizeHint().width());
    }
}
