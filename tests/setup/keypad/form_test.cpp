// The Keypad Setup window driven through its widgets: its lists, the key
// type list and pages, the keypad popup, the key group, the form's minimum
// size and the arrow keys.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

#include "setup/keypad/fKeypad.h"
#include "tests/setup/keypad/keypadsite.h"
#include "tillstore/attacheddata.h"

using namespace setup::keypad;
using keypadtest::KeypadSite;

namespace {

// Owns one form, opened on a site, for the length of a test. The form is built on the site's
// stores, so the site must be declared before the OpenForm and outlive it. In the tests *d hands
// the form to the helpers below, d-> reaches its widgets, and d.form.get() gives the plain
// pointer.
struct OpenForm {
    KeypadSite& site;
    std::unique_ptr<TfrmKeypad> form;
    explicit OpenForm(KeypadSite& s) : site(s), form(std::make_unique<TfrmKeypad>(nullptr, &s.stores())) {
        form->show();
        // EXPECT is needed here because the ASSERT macros return from the function, which a
        // constructor cannot do. A window that is not exposed in time fails the test, but the test
        // runs on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    TfrmKeypad& operator*() { return *form; }
    TfrmKeypad* operator->() { return form.get(); }
};

// Opens a keypad by the name on its tab; of two equal names the first tab wins. FAIL leaves only
// this helper, so after an unknown name the caller goes on with the tab that was open before.
void choose(TfrmKeypad& d, const QString& name) {
    for (int i = 0; i < d.tbcKeypad->count(); ++i)
        if (d.tbcKeypad->tabText(i) == name) {
            d.tbcKeypad->setCurrentIndex(i);
            return;
        }
    FAIL() << "no tab " << name.toStdString();
}

// Clicks the key with this number on the picture, 5 pixels in from the top left corner of its
// cell. The cell is looked up in the grid on every call, because another layout puts the key
// elsewhere. A left click on the selected key deselects it, so calling this twice on a selected
// key selects it anew.
void pressKey(TfrmKeypad& d, int key, Qt::MouseButton button = Qt::LeftButton) {
    const CellPos c = d.editor().grid().FindExact(key);
    ASSERT_TRUE(c.valid());
    const KeyCell& cell = d.editor().grid().at(c);
    QTest::mouseClick(d.imgKeypad, button, {}, QPoint(cell.left + 5, cell.top + 5));
}

// Picks a key type with the mouse. A key must be selected first, since the type list is disabled
// without one. The match is exact and must be single, so a longer name that starts the same way is
// not taken.
void chooseType(TfrmKeypad& d, const QString& text) {
    const QList<QListWidgetItem*> found = d.ltbKeyType->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    d.ltbKeyType->setFocus();
    // An item scrolled out of sight has its rectangle outside the visible area, and the click
    // below would miss it.
    d.ltbKeyType->scrollToItem(found.front());
    // visualItemRect is in viewport coordinates, and item views take their mouse events on the
    // viewport, so the click goes there and not to the list itself.
    QTest::mouseClick(d.ltbKeyType->viewport(), Qt::LeftButton, {}, d.ltbKeyType->visualItemRect(found.front()).center());
}

// Returns the entries in row order, so one comparison checks names, order and count together.
QStringList texts(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

} // namespace

TEST(KeypadForm, TheKeypadListsAndTheMediaAndLocationListsAreFilled) {
    KeypadSite site;
    OpenForm d(site);
    EXPECT_EQ(texts(d->cbxKeyPad), (QStringList{"Bar", "Lounge", "Touch"}));
    ASSERT_EQ(d->tbcKeypad->count(), 3);
    EXPECT_EQ(d->tbcKeypad->tabText(1), QStringLiteral("Lounge"));
    // The list of keypads to change to has an extra first row for none, so its rows are one off
    // from those of cbxKeyPad: Bar is row 1 here and row 0 there.
    EXPECT_EQ(texts(d->cbxKPChangeKeypad), (QStringList{" <None>", "Bar", "Lounge", "Touch"}));
    auto* normal = d->findChild<QListWidget*>(QStringLiteral("ltbMediaNumNormal"));
    auto* stock = d->findChild<QListWidget*>(QStringLiteral("ltbMediaNumStock"));
    ASSERT_TRUE(normal && stock);
    // Rows are found by the medium's ID, not by position; -1 means that the list has no such ID,
    // which is why the row is checked before item() is used.
    const int cash = tillstore::CheckListBoxFindID(normal, 1);
    ASSERT_GE(cash, 0);
    EXPECT_EQ(normal->item(cash)->text(), QStringLiteral("Cash"));
    EXPECT_EQ(tillstore::CheckListBoxFindID(normal, 65030), -1) << "a stock medium is no normal medium";
    EXPECT_GE(tillstore::CheckListBoxFindID(stock, 65030), 0);
    auto* areas = d->findChild<QComboBox*>(QStringLiteral("cbxAreaAssign"));
    ASSERT_NE(areas, nullptr);
    EXPECT_EQ(areas->itemText(0), QStringLiteral("Enter location #"));
    EXPECT_EQ(texts(d->cbxKeyGroup).size(), 8);
    EXPECT_EQ(d->cbxKeyGroup->itemText(0), QStringLiteral("No Group"));
}

TEST(KeypadForm, WithNoKeypadTheComboHoldsOnlyNoneAndIsDisabled) {
    // With false the site starts without keypads; by default it holds Bar, Lounge and Touch.
    KeypadSite site(false);
    OpenForm d(site);
    EXPECT_EQ(texts(d->cbxKeyPad), (QStringList{" <None>"}));
    EXPECT_FALSE(d->cbxKeyPad->isEnabled());
    EXPECT_FALSE(d->imgKeypad->isEnabled());
    EXPECT_TRUE(d->editor().noKeypads());
    // The editor still has a keypad object to read when none is stored, and its number is 0.
    EXPECT_EQ(d->editor().keypad().number(), 0);
}

TEST(KeypadForm, ChoosingTypesThroughTheListWritesTheKeyAndShowsItsPage) {
    KeypadSite site;
    OpenForm d(site);
    choose(*d, QStringLiteral("Bar"));
    pressKey(*d, 5);
    EXPECT_TRUE(d->ltbKeyType->isEnabled());
    EXPECT_FALSE(d->edtDescription->isVisible()) << "a key of type 0 has no description";
    chooseType(*d, QStringLiteral("PLU"));
    const auto key = d->editor().currentKey();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->keyType(), 3);
    // The page follows the type, and several types share one: PLU is edited on the same page as No
    // sale or Subtotal.
    EXPECT_EQ(d->pgcKeyType->currentWidget()->objectName(), QStringLiteral("tbsAccBCPBC"));
    EXPECT_TRUE(d->EntryBox("chbABCPDKeypadEntry")->isChecked());
    EXPECT_EQ(d->editor().keypad().changed(), 1);
    chooseType(*d, QStringLiteral("Quantity"));
    // The key fetched after the first type choice is read again here without a new fetch, and it
    // shows what later choices write. The display string from PLU stays, while the description
    // follows the new type.
    EXPECT_EQ(key->displayPrompt(), QStringLiteral("Enter PLU")) << "Quantity keeps the display string";
    EXPECT_EQ(d->edtDescription->text(), QStringLiteral("Quantity"));

    // Keypad entry off, group 3: a new type choice turns entry on again and
    // keeps the group.
    chooseType(*d, QStringLiteral("PLU"));
    d->EntryBox("chbABCPDKeypadEntry")->setFocus();
    d->EntryBox("chbABCPDKeypadEntry")->click();
    // Bit 0x80 is set when keypad entry is off, the reverse of the check box.
    EXPECT_EQ(key->security() & 0x80, 0x80);
    d->cbxKeyGroup->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it to run the form's handler.
    emit d->cbxKeyGroup->activated(3);
    // 0x84 is 0x80 for entry switched off plus 0x04 for the group at index 3. The new type below
    // clears the first bit and leaves 0x04.
    EXPECT_EQ(key->security(), 0x84);
    chooseType(*d, QStringLiteral("Account charge"));
    EXPECT_EQ(key->security(), 0x04);
    EXPECT_TRUE(d->EntryBox("chbABCPDKeypadEntry")->isChecked());
    EXPECT_EQ(d->cbxKeyGroup->currentIndex(), 3);

    // Deselecting empties the panel.
    pressKey(*d, 5);
    EXPECT_FALSE(d->ltbKeyType->isEnabled());
    EXPECT_EQ(d->pgcKeyType->currentWidget()->objectName(), QStringLiteral("tbsNone"));
}

TEST(KeypadForm, TheFormKeepsTheMinimumSizeOfItsLayout) {
    KeypadSite site;
    OpenForm d(site);
    choose(*d, QStringLiteral("Bar"));
    d->resize(700, 500);
    EXPECT_EQ(d->width(), 700);
    // QWidget::resize raises a size below the minimum to the minimum, so asking for 600 and
    // reading 689 gives the minimum width for Bar. The 700 above is wider and passes unchanged.
    d->resize(600, 500);
    EXPECT_EQ(d->width(), 689);
    // The minimum belongs to the open layout and must change with the tab: 689 for Bar, 656 for
    // Touch.
    choose(*d, QStringLiteral("Touch"));
    EXPECT_EQ(d->minimumWidth(), 656);
    EXPECT_GE(d->height(), 380);
}

TEST(KeypadForm, TheAddMenuOffersTheSiteModelsAndDeleteAsksFirst) {
    KeypadSite site;
    OpenForm d(site);
    EXPECT_TRUE(d->psmKPTill->isVisible());
    EXPECT_TRUE(d->psmKPTouch->isVisible());
    EXPECT_TRUE(d->RovaneMenu1->isVisible());
    EXPECT_FALSE(d->psmKPRoziz645->isVisible());
    EXPECT_FALSE(d->psmKPLoyalty->isVisible());
    d->psmKPTouch->trigger();
    EXPECT_EQ(d->editor().keypad().layoutType(), 7);
    // The new number does not come from the count: three keypads are stored already, yet the new
    // one gets 3 and not 4.
    EXPECT_EQ(d->editor().keypad().number(), 3);
    EXPECT_EQ(d->cbxKeyPad->count(), 4);
    EXPECT_TRUE(d->chbBlankLockedKeys->isVisible());
    EXPECT_FALSE(d->Print1->isEnabled()) << "touch layouts are not printed";

    QString asked;
    // The form asks through this replaceable callback, so no dialog opens and the test picks the
    // answer. The answer false must leave all four keypads in place.
    d->Confirm = [&](const QString& text, const QString&) {
        asked = text;
        return false;
    };
    d->pmiPKeyadDelete->trigger();
    EXPECT_EQ(asked, QStringLiteral("Delete this item?"));
    EXPECT_EQ(d->cbxKeyPad->count(), 4);
    // With the answer true the keypad goes from both the combo and the tab strip, which have to
    // stay in step.
    d->Confirm = [](const QString&, const QString&) { return true; };
    d->pmiPKeyadDelete->trigger();
    EXPECT_EQ(d->cbxKeyPad->count(), 3);
    EXPECT_EQ(d->tbcKeypad->count(), 3);
}

TEST(KeypadForm, AFullStoreShowsWhyAddIsRefused) {
    KeypadSite site(false);
    // The loop stops one short of Capacity(), so the store is full with numbers 1 to 99, the count
    // expected in the combo below.
    for (uint16_t n = 1; n < site.keypads().Capacity(); ++n) site.addKeypad(n, "K", 1);
    OpenForm d(site);
    QString shown;
    d->ShowMessage = [&](const QString& text, const QString&) { shown = text; };
    d->psmKPTill->trigger();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(d->cbxKeyPad->count(), 99);
    // Without the clear, the message from the refused add would satisfy the check on the refused
    // copy as well.
    shown.clear();
    d->pmiPKeypadCopy->trigger();
    EXPECT_FALSE(shown.isEmpty());
}

TEST(KeypadForm, ArrowKeysMoveTheSelectionOnlyWhileTheKeypadPanelHasTheFocus) {
    KeypadSite site;
    OpenForm d(site);
    choose(*d, QStringLiteral("Bar"));
    d->cbxKeyPad->setFocus();
    QTest::keyClick(d->cbxKeyPad, Qt::Key_Right);
    // Right pressed in the combo must not reach the grid, where no key is selected yet.
    EXPECT_FALSE(d->editor().grid().FirstSelected().valid());
    d->pnlKeypad->setFocus();
    QTest::keyClick(d->pnlKeypad, Qt::Key_Right);
    // With nothing selected the first arrow key does not move; it selects the first cell. The next
    // Right goes from {0, 0} to {0, 1}, so the second member of CellPos is the column.
    EXPECT_EQ(d->editor().grid().FirstSelected(), (CellPos{0, 0}));
    QTest::keyClick(d->pnlKeypad, Qt::Key_Right);
    EXPECT_EQ(d->editor().grid().FirstSelected(), (CellPos{0, 1}));
}

TEST(KeypadForm, ARightClickOnTheSelectedTouchKeyOpensTheKeyPopup) {
    KeypadSite site;
    OpenForm d(site);
    choose(*d, QStringLiteral("Touch"));
    pressKey(*d, 2);
    const KeyCell& cell = d->editor().grid().at(d->editor().grid().FindExact(2));
    bool popped = false;
    // The form's own handler is copied before it is replaced, so that the wrapper can note the
    // call and still open the menu. Copied afterwards, it would call itself.
    auto show = d->editor().notify.popupKeyMenu;
    d->editor().notify.popupKeyMenu = [&](int x, int y) { popped = true; show(x, y); };
    // Press and release are sent apart, so the open menu can be checked and hidden between them.
    QTest::mousePress(d->imgKeypad, Qt::RightButton, {}, QPoint(cell.left + 5, cell.top + 5));
    EXPECT_TRUE(popped);
    EXPECT_TRUE(d->N2xWidth1->isEnabled());
    d->ppmColor->hide();
    QTest::mouseRelease(d->imgKeypad, Qt::RightButton, {}, QPoint(cell.left + 5, cell.top + 5));
    EXPECT_TRUE(d->editor().grid().at(d->editor().grid().FindExact(2)).selected);

    choose(*d, QStringLiteral("Bar"));
    popped = false;
    pressKey(*d, 5);
    // The key was selected by the left click just before. On this layout the right button opens no
    // menu and takes the selection away, whereas the Touch key above stays selected.
    pressKey(*d, 5, Qt::RightButton);
    EXPECT_FALSE(popped);
    EXPECT_FALSE(d->editor().grid().at(d->editor().grid().FindExact(5)).selected) << "elsewhere it deselects";
}

TEST(KeypadForm, AMediaKeyOfAStockMediumShowsTheStockList) {
    KeypadSite site;
    // This is a view on the bytes of the stored record, so the setters below change the store
    // itself. They run before the form is opened, so it starts with the media key in place.
    const tillstore::KeypadStruct bar(platform::ByteView(site.keypads().FindRecord(1), tillstore::KeypadStruct::Size));
    bar.key(5).setKeyType(4);
    bar.key(5).setKeyData(65030);
    bar.key(5).setPrintLabel(QStringLiteral("Stock cash"));
    OpenForm d(site);
    choose(*d, QStringLiteral("Bar"));
    pressKey(*d, 5);
    EXPECT_EQ(d->pgcKeyType->currentWidget()->objectName(), QStringLiteral("tbsMedia"));
    auto* stock = d->findChild<QListWidget*>(QStringLiteral("ltbMediaNumStock"));
    auto* normal = d->findChild<QListWidget*>(QStringLiteral("ltbMediaNumNormal"));
    EXPECT_TRUE(d->findChild<QRadioButton*>(QStringLiteral("rdbMediaNumStock"))->isChecked());
    // isHidden reports the widget's own hidden state, while isVisible would also be false when
    // just a parent is hidden.
    EXPECT_FALSE(stock->isHidden());
    EXPECT_TRUE(normal->isHidden());
    // The row is used as an index on the next line, so a list without a current row has to end the
    // test here.
    ASSERT_GE(stock->currentRow(), 0);
    EXPECT_EQ(tillstore::AttachedDataOf(stock, stock->currentRow())->ID, 65030);
    EXPECT_EQ(d->edtDescription->text(), QStringLiteral("Stock cash"));
}

// A page's keypad-entry box shows only for the types whose catalogue row
// names it: the keys that share a page with a keypad-entry type but take
// no entry have the box hidden.
TEST(KeypadForm, TheKeypadEntryBoxShowsOnlyForTheTypesThatTakeAnEntry) {
    struct Case {
        const char* type;
        const char* box;
        bool shown;
    };
    // Types that share a box stand together with both outcomes. PLU and No sale use the same box,
    // for example, yet only PLU shows it, so the form must decide by type and not by page.
    const Case cases[] = {
        {"PLU", "chbABCPDKeypadEntry", true},          {"No sale", "chbABCPDKeypadEntry", false},
        {"Subtotal", "chbABCPDKeypadEntry", false},    {"Credit sale", "chbABCPDKeypadEntry", false},
        {"Log off(Clerk)", "chbABCPDKeypadEntry", false}, {"Stock entry", "chbABCPDKeypadEntry", false},
        {"Training mode", "chbABCPDKeypadEntry", false}, {"Account charge", "chbABCPDKeypadEntry", true},
        {"Stored1", "chbStoredKeypadEntry", true},     {"Report (Consolidated)", "chbStoredKeypadEntry", false},
        {"Report (Reset)", "chbStoredKeypadEntry", false}, {"Priority1", "chbPriorityKeypadEntry", false},
        {"Priority4", "chbPriorityKeypadEntry", true},
    };
    KeypadSite site;
    OpenForm d(site);
    choose(*d, QStringLiteral("Bar"));
    pressKey(*d, 5);
    // All types are set in turn on the same key, so each one also has to undo what the type before
    // it left on the page.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        chooseType(*d, QString::fromLatin1(c.type));
        QCheckBox* box = d->EntryBox(c.box);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isVisible(), c.shown);
        if (c.shown) {
            EXPECT_TRUE(box->isChecked()) << "a new type takes keypad entry";
        }
        // Shown again when the key is selected anew.
        pressKey(*d, 5);
        // The press above deselected the key; this one selects it again, and the page is filled
        // from the stored key instead of from a type choice.
        pressKey(*d, 5);
        EXPECT_EQ(box->isVisible(), c.shown);
    }
}

// A new character key shows "0" in its field and keeps data 0; a typed
// character is the key's data, and the key shows it when selected again.
TEST(KeypadForm, ACharKeyStartsAtZeroAndShowsItsCharacter) {
    KeypadSite site;
    OpenForm d(site);
    choose(*d, QStringLiteral("Bar"));
    pressKey(*d, 5);
    // PLU comes first to give the key a display string. Without it the check that Char keeps the
    // string would have nothing to find.
    chooseType(*d, QStringLiteral("PLU"));
    chooseType(*d, QStringLiteral("Char"));
    const auto key = d->editor().currentKey();
    ASSERT_TRUE(key);
    auto* field = d->findChild<QLineEdit*>(QStringLiteral("edtChar"));
    ASSERT_NE(field, nullptr);
    // The field shows the text 0, but the stored data is the number 0 and not 48, the code of that
    // character.
    EXPECT_EQ(field->text(), QStringLiteral("0"));
    EXPECT_EQ(key->keyType(), 2);
    EXPECT_EQ(key->keyData(), 0);
    EXPECT_EQ(key->displayPrompt(), QStringLiteral("Enter PLU")) << "the display string is kept";
    field->setFocus();
    // With the whole text selected, the typed A replaces the 0 instead of being added to it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("A"));
    EXPECT_EQ(key->keyData(), 'A');
    pressKey(*d, 5);
    pressKey(*d, 5);
    EXPECT_EQ(field->text(), QStringLiteral("A"));
}

// An added keypad is drawn at once at the size of its panel, whether its
// family takes a new picture or the panel only moves for the new tab, as a
// resize of the form draws it; the tabs show each name whole.
TEST(KeypadForm, AnAddedKeypadsPictureFitsItsPanelAtOnce) {
    for (bool seeded : {false, true}) {
        SCOPED_TRACE(seeded ? "keypads stored" : "no keypad yet");
        KeypadSite site(seeded);
        OpenForm d(site);
        // The order Till, Touch, Till changes the family on the second and third add, both from an
        // empty store and from a filled one.
        for (QAction* add : {d->psmKPTill, d->psmKPTouch, d->psmKPTill}) {
            SCOPED_TRACE(add->text().toStdString());
            add->trigger();
            // The wait runs the event loop until picture and panel agree or the time is up. The
            // test never resizes the form, so the form has to bring the two together by itself.
            EXPECT_TRUE(QTest::qWaitFor([&] { return d->editor().picture().size() == d->imgKeypad->size(); }))
                << d->editor().picture().width() << "x" << d->editor().picture().height() << " on a panel of "
                << d->imgKeypad->width() << "x" << d->imgKeypad->height();
        }
        const QFontMetrics fm(d->tbcKeypad->font());
        for (int i = 0; i < d->tbcKeypad->count(); ++i) {
            SCOPED_TRACE(d->tbcKeypad->tabText(i).toStdString());
            // The tab must hold the full text in the tab bar's own font plus 4 pixels, and even a
            // short name gets at least 75.
            EXPECT_GE(d->tbcKeypad->tabRect(i).width(), fm.horizontalAdvance(d->tbcKeypad->tabText(i)) + 4);
            EXPECT_GE(d->tbcKeypad->tabRect(i).width(), 75);
        }
    }
}

// Reopened with two keypads, the window shows its keypad tabs at once, on
// the keypad it opens with.
TEST(KeypadForm, ReopenedWithTwoKeypadsTheTabsShowAtOnce) {
    KeypadSite site(false);
    {
        // The block destroys the first form before the second one opens. Both work on the same
        // site, which is how the two added keypads reach the second form.
        OpenForm d(site);
        d->psmKPTill->trigger();
        d->psmKPTouch->trigger();
        ASSERT_EQ(d->tbcKeypad->count(), 2);
        d->cmbOK->click();
    }
    OpenForm d(site);
    ASSERT_EQ(d->tbcKeypad->count(), 2);
    EXPECT_TRUE(d->tbcKeypad->isVisible());
    // The strip may get its height only once events have run, so the test waits for it to reach
    // the height of a tab.
    EXPECT_TRUE(QTest::qWaitFor([&] { return d->tbcKeypad->height() >= d->tbcKeypad->tabRect(0).height(); }))
        << "tab strip " << d->tbcKeypad->height() << " high";
    // The comparison above would also hold with both heights at 0, so a real tab height is checked
    // separately.
    EXPECT_GT(d->tbcKeypad->tabRect(0).height(), 0);
    EXPECT_EQ(d->tbcKeypad->currentIndex(), d->cbxKeyPad->currentIndex());
}

// The keypad menu ("..."), worked by keys: it lists Add, Delete, Copy and
// Print in that order, each Down highlights the next, and Enter does what
// the highlighted entry says.
TEST(KeypadForm, TheKeypadMenuByKeysDoesWhatItsHighlightSays) {
    struct Case {
        int downs;
        // A pointer to member names the action before a form exists; each round applies it to its
        // own form. Two Downs reach Delete and three reach Copy, because the first one lands on
        // Add.
        QAction* TfrmKeypad::*expected;
    } cases[] = {{2, &TfrmKeypad::pmiPKeyadDelete}, {3, &TfrmKeypad::pmiPKeypadCopy}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.downs);
        KeypadSite site;
        OpenForm d(site);
        d->show();
        QList<QAction*> order;
        // Down does not stop on separators or hidden entries, so they are left out to make the
        // position in this list match the number of key presses.
        for (QAction* a : d->ppmKeypad->actions())
            if (a->isVisible() && !a->isSeparator()) order << a;
        ASSERT_EQ(order, (QList<QAction*>{d->pmiPKeypadAdd->menuAction(), d->pmiPKeyadDelete, d->pmiPKeypadCopy,
                                          d->Print1}));
        QString asked;
        d->Confirm = [&](const QString& text, const QString&) {
            asked = text;
            return false;
        };
        const int keypads = d->cbxKeyPad->count();
        QTest::mouseClick(d->btnKeypadOptions, Qt::LeftButton);
        // The test gets here with the menu still open only if the button shows it without
        // blocking; a blocking menu would hold up the click.
        ASSERT_EQ(QApplication::activePopupWidget(), d->ppmKeypad);
        for (int i = 0; i < c.downs; ++i) QTest::keyClick(d->ppmKeypad, Qt::Key_Down);
        // The highlight is checked before Enter, so a wrong count of steps is told apart from an
        // entry that does the wrong thing.
        EXPECT_EQ(d->ppmKeypad->activeAction(), d.form.get()->*c.expected);
        QTest::keyClick(d->ppmKeypad, Qt::Key_Return);
        if (c.expected == &TfrmKeypad::pmiPKeyadDelete) {
            EXPECT_EQ(asked, QStringLiteral("Delete this item?"));
            EXPECT_EQ(d->cbxKeyPad->count(), keypads);
        } else {
            // Copy must not ask anything. An answer to a question would come from the callback
            // above, which always refuses.
            EXPECT_TRUE(asked.isEmpty());
            EXPECT_EQ(d->cbxKeyPad->count(), keypads + 1) << "copied";
        }
    }
}
