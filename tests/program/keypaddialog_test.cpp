// The keypad editor in the real program: opened by launch command 1 over the
// main window's local endpoint and by the "Keypads" tool button, driven
// through its widgets; OK writes the keypad and till files, Cancel leaves
// them as they were.
#include <gtest/gtest.h>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "components/toolbuttons.h"
#include "platform/bytes.h"
#include "platform/settings.h"
#include "setup/keypad/fKeypad.h"
#include "shell/fMainUi.h"
#include "tests/program/dialoginprogram.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/tillrecords.h"

namespace {

using setup::keypad::TfrmKeypad;
using tillstore::KeypadStruct;

// Each test calls seed() itself, then hands whenOpen two steps: one that opens the dialog and one
// that drives its widgets and ends with OK or Cancel. The checks after that read the saved files
// or the settings, not the dialog. An ASSERT that fails inside a step leaves just that lambda.
class KeypadDialogInProgram : public programtest::DialogInProgram<TfrmKeypad> {
protected:
    // Keypads 1 "Bar" and 2 "Lounge" (Till layout); till 1 uses keypad 2,
    // till 2 keypad 1, till 3 keypad 0x10002 (keypad 2 in its low 16 bits).
    void seed() {
        // The records go into the stores the running program itself uses, so seed() has to run
        // before the dialog opens. The two SaveFile calls at the end also put them on disk, which
        // gives the Cancel test files to compare.
        tillstore::RecordStores& st = *tillstore::RecordStores::instance();
        for (auto [n, name] : {std::pair<uint16_t, const char*>{1, "Bar"}, {2, "Lounge"}}) {
            tillstore::Record<KeypadStruct> k;
            k.InitNew(nullptr);
            k.setNumber(n);
            k.setName(QString::fromLatin1(name));
            k.ClearKeys();
            st.store(tillstore::StoreKind::Keypad).PutRecord(n, k.data());
        }
        struct T { uint16_t id; int32_t keypad; };
        // Till 3 is the edge case: 0x10002 is 65538 as a whole number and equals no keypad, but
        // 0x10002 & 0xFFFF is 2, so it counts as a user of "Lounge" just as till 1 does.
        for (T t : {T{1, 2}, T{2, 1}, T{3, 0x10002}}) {
            tillstore::Record<tillstore::TillStruct> r;
            r.setTillId(t.id);
            r.setName(QStringLiteral("Till %1").arg(t.id));
            r.setDeviceTypeByte(1);
            r.setKeypadNumber(t.keypad);
            st.tills().AddRecord(r.data(), r.data(), false);
        }
        ASSERT_TRUE(st.store(tillstore::StoreKind::Keypad).SaveFile());
        ASSERT_TRUE(st.tills().SaveFile());
    }
    // A file that cannot be opened reads as empty instead of failing the test; seed() has asserted
    // both saves before the contents are compared.
    static QByteArray bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QString keypadFile() { return tillstore::RecordStores::instance()->store(tillstore::StoreKind::Keypad).FilePath(); }
    static QString tillFile() { return tillstore::RecordStores::instance()->tills().FilePath(); }
};

// The tab of a keypad by its name.
int tabOf(TfrmKeypad& d, const QString& name) {
    // The match is exact and the first tab with the name wins; -1 means no tab has it. Looking the
    // tab up by name keeps the tests independent of the order in which the dialog lists the
    // keypads.
    for (int i = 0; i < d.tbcKeypad->count(); ++i)
        if (d.tbcKeypad->tabText(i) == name) return i;
    return -1;
}

// Clicks the row as a user would, so the list's own mouse handling runs. The text must match
// exactly one row. The row is scrolled into view first, because visualItemRect answers viewport
// coordinates and a row out of sight would lie outside the area clicked.
void clickListItem(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    list->scrollToItem(found.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
}

} // namespace

TEST_F(KeypadDialogInProgram, LaunchCommandOneOpensItAndOKWritesTheRoundingKeyAndFlagsItsTills) {
    seed();
    ASSERT_TRUE(whenOpen([&] { sendLaunchCommand(1); },
                         [](TfrmKeypad& d) {
                             EXPECT_EQ(d.objectName(), QStringLiteral("frmKeypad"));
                             const int tab = tabOf(d, QStringLiteral("Lounge"));
                             ASSERT_GE(tab, 0);
                             d.tbcKeypad->setCurrentIndex(tab);
                             // Shows that the tab change really moved the editor to keypad 2;
                             // otherwise the clicks below would edit "Bar".
                             ASSERT_EQ(d.editor().keypad().number(), 2);
                             EXPECT_EQ(d.windowTitle(), QStringLiteral("Keypad setup - Level 1"));
                             // FindExact turns the key index into a place in the grid, and the
                             // cell there gives the drawn position. The 5 pixels added to left and
                             // top put the click inside the key and not on its border.
                             const setup::keypad::KeyCell& cell = d.editor().grid().at(d.editor().grid().FindExact(0));
                             QTest::mouseClick(d.imgKeypad, Qt::LeftButton, {}, QPoint(cell.left + 5, cell.top + 5));
                             ASSERT_EQ(d.editor().currentKeyIndex(), 0);
                             ASSERT_TRUE(d.ltbKeyType->isEnabled());
                             d.ltbKeyType->setFocus();
                             clickListItem(d.ltbKeyType, QStringLiteral("Rounding"));
                             // Choosing the type fills in the description by itself: the test
                             // types nothing into the field.
                             EXPECT_EQ(d.edtDescription->text(), QStringLiteral("Down"));
                             d.cmbOK->click();
                         }));
    // What the files now hold, as a fresh start reads them.
    auto fresh = tillstore::RecordStores::Create();
    tillstore::Record<KeypadStruct> k;
    // These stores are built anew beside the program's own, so a change that reached memory but
    // not the disk would fail here.
    ASSERT_TRUE(fresh->store(tillstore::StoreKind::Keypad).GetRecord(2, k.data()));
    // Both words are read at raw byte offsets of the record, 34 + 1 = 35 and 34 + 91 = 125, so the
    // test pins the stored layout and not just what the accessors answer.
    EXPECT_EQ(k.bytes().u16(34 + 1), 35);
    EXPECT_EQ(k.bytes().u16(34 + 91), 110);
    // A till that is not found answers -1, which differs from both expected values, so a lost
    // record cannot pass for an unflagged one.
    auto word44 = [&](uint16_t till) {
        uint8_t* p = fresh->tills().FindRecord(till);
        return p ? tillstore::TillStruct(platform::ByteView(p, tillstore::TillStruct::Size)).bytes().i32(44) : -1;
    };
    // Keypad 2 was edited: till 1 uses it and is flagged, till 2 uses keypad 1 and stays 0, and
    // till 3 is flagged through its low 16 bits.
    EXPECT_EQ(word44(1), 1);
    EXPECT_EQ(word44(2), 0);
    EXPECT_EQ(word44(3), 1);
    // The setting holds the number of the keypad last worked on. The read answers an optional, so
    // a value that was never written is unequal to 2.
    EXPECT_EQ(platform::SettingsStore::user().readInteger(QString::fromLatin1(setup::keypad::SettingsKey),
                                                          QStringLiteral("Keypad_ID")),
              std::optional<int32_t>(2));
}

TEST_F(KeypadDialogInProgram, TheKeypadsToolButtonOpensItAndCancelLeavesTheFilesAlone) {
    seed();
    // Taken after seed() and before the dialog opens, so any byte written in between shows up in
    // the comparison at the end.
    const QByteArray keypads = bytes(keypadFile()), tills = bytes(tillFile());
    components::TToolbarButton97* button = nullptr;
    // The button is recognised by its tag, not by its caption; without a match the pointer stays
    // null and the test stops.
    for (auto* b : window->findChildren<components::TToolbarButton97*>())
        if (b->Tag() == 101) button = b;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(whenOpen([&] { button->click(); },
                         [](TfrmKeypad& d) {
                             // A real edit is made on key 5 first, so that Cancel has something to
                             // discard.
                             const setup::keypad::KeyCell& cell = d.editor().grid().at(d.editor().grid().FindExact(5));
                             QTest::mouseClick(d.imgKeypad, Qt::LeftButton, {}, QPoint(cell.left + 5, cell.top + 5));
                             d.ltbKeyType->setFocus();
                             clickListItem(d.ltbKeyType, QStringLiteral("No sale"));
                             d.cmbCancel->click();
                         }));
    EXPECT_EQ(bytes(keypadFile()), keypads);
    EXPECT_EQ(bytes(tillFile()), tills);
}

TEST_F(KeypadDialogInProgram, AMultiPluKeyAndANewMenuKeypadReachTheKeypadFileAtOK) {
    seed();
    tillstore::RecordStores& st = *tillstore::RecordStores::instance();
    // The editor lists each PLU as its description with the number in braces, so number 10 is
    // looked for below as "Lager {10}".
    for (auto [n, name] : {std::pair<uint16_t, const char*>{10, "Lager"}, {20, "Ale"}, {30, "Stout"}}) {
        tillstore::Record<tillstore::ProdStruct> p;
        p.setNumber(n);
        p.setDescription(QString::fromLatin1(name));
        st.store(tillstore::StoreKind::PLU).PutRecord(n, p.data());
    }
    ASSERT_TRUE(st.store(tillstore::StoreKind::PLU).SaveFile());
    // Filled in while the dialog is open; 0 at the end means the step never got as far as making
    // the menu keypad.
    uint16_t menuKeypad = 0;
    ASSERT_TRUE(whenOpen([&] { sendLaunchCommand(1); },
                         [&](TfrmKeypad& d) {
                             d.tbcKeypad->setCurrentIndex(tabOf(d, QStringLiteral("Lounge")));
                             const setup::keypad::KeyCell& cell = d.editor().grid().at(d.editor().grid().FindExact(4));
                             QTest::mouseClick(d.imgKeypad, Qt::LeftButton, {}, QPoint(cell.left + 5, cell.top + 5));
                             d.ltbKeyType->setFocus();
                             clickListItem(d.ltbKeyType, QStringLiteral("Multi PLU"));
                             auto* available = d.findChild<QListWidget*>(QStringLiteral("ltbMPLUAvailable"));
                             auto* add = d.findChild<QPushButton*>(QStringLiteral("bbnMPLUAdd"));
                             ASSERT_TRUE(available && add);
                             for (const char* plu : {"Lager {10}", "Ale {20}", "Stout {30}"}) {
                                 // Looked up by text on each pass, so the loop does not depend on
                                 // what adding a PLU does to the list's rows.
                                 const auto found = available->findItems(QString::fromLatin1(plu), Qt::MatchExactly);
                                 ASSERT_EQ(found.size(), 1) << plu;
                                 available->setCurrentItem(found.front());
                                 add->setFocus();
                                 add->click();
                             }
                             // The editor moves on to the keypad this makes, so its number is read
                             // before OK closes the dialog. The one OK then has to save both this
                             // keypad and the earlier edit of "Lounge".
                             d.RovaneMenu1->trigger();
                             menuKeypad = d.editor().keypad().number();
                             d.cmbOK->click();
                         }));
    auto fresh = tillstore::RecordStores::Create();
    tillstore::Record<KeypadStruct> k;
    ASSERT_TRUE(fresh->store(tillstore::StoreKind::Keypad).GetRecord(2, k.data()));
    const tillstore::KeypadKey key = k.key(4);
    EXPECT_EQ(key.keyType(), 82);
    // The first PLU is the key's data and the others follow as 16-bit words from offset 48: 20 at
    // 48, 30 at 50. With three PLUs added, the words from 52 (s = 2) to 64 (s = 8) hold 60000.
    EXPECT_EQ(key.keyData(), 10);
    EXPECT_EQ(key.bytes().u16(48), 20);
    EXPECT_EQ(key.bytes().u16(50), 30);
    for (size_t s = 2; s < 9; ++s) EXPECT_EQ(key.bytes().u16(48 + 2 * s), 60000) << s;
    ASSERT_NE(menuKeypad, 0);
    tillstore::Record<KeypadStruct> m;
    ASSERT_TRUE(fresh->store(tillstore::StoreKind::Keypad).GetRecord(menuKeypad, m.data()));
    EXPECT_EQ(m.layoutType(), KeypadStruct::HandheldLayout);
    EXPECT_EQ(m.menu(0).menuId(), 1);
    EXPECT_EQ(m.menu(0).label(), QStringLiteral("Main menu"));
    // The first item names the menu it belongs to by id: both records carry 1.
    EXPECT_EQ(m.menuItem(0).menuId(), 1);
    EXPECT_EQ(m.menuItem(0).itemId(), 60000);
}
