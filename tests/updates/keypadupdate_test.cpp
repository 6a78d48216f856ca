#include <gtest/gtest.h>
#include <QFile>

#include "dispatch/families.h"
#include "dispatch/functions.h"
#include "dispatch/processstruct.h"
#include "dispatch/schedules.h"
#include "platform/programfolder.h"
#include "tests/updates/keypadfixture.h"
#include "tillstore/devicerecords.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "updates/keypadupdate.h"
#include "updates/updateengine.h"

using namespace keypadfixture;
using tillstore::KeypadStruct;
using tillstore::StoreKind;
using tillstore::TillStruct;

namespace {

class KeypadUpdate : public KeypadTest {
protected:
    KeypadUpdate() { keypad.setNumber(3), keypad.setName(QStringLiteral("Main")); }
    void storeKeypad() {
        till.setKeypadNumber(keypad.number());
        put(StoreKind::Keypad, keypad);
    }
    bool update(int kind = tillstore::ukKeypad, bool announce = false) {
        return updates::SendKeypadUpdate(nullptr, 0, till, endpoint, levels, area, kind, announce);
    }
    std::optional<KeyEntry> entryOf(int key) const {
        std::optional<KeyEntry> last;
        for (const KeyEntry& e : keyEntries())
            if (e.key == key) last = e;
        return last;
    }
    std::optional<QByteArray> textOf(int key) const {
        std::optional<QByteArray> last;
        for (const auto& [k, t] : textEntries())
            if (k == key) last = t;
        return last;
    }
    updates::PriceLevelSet levels{2, {1, 3, 0, 0}};
};

TEST_F(KeypadUpdate, KeypadOfAnotherLayoutSendsNothing) {
    keypad.setLayoutType(7);
    storeKeypad();
    till.setUpdate(tillstore::ukKeypad, 1);
    EXPECT_FALSE(update());
    EXPECT_TRUE(queue.messages.empty());
    EXPECT_EQ(till.update(tillstore::ukKeypad), 0);
    EXPECT_TRUE(platform::takeUnsunkActivity().contains(QStringLiteral("No keypad update. Invalid keypad type - Till#7")));
    till.setUpdate(tillstore::ukKeypadChange, 1);
    EXPECT_FALSE(update(tillstore::ukKeypadChange, true));
    EXPECT_EQ(till.update(tillstore::ukKeypadChange), 0);
    EXPECT_TRUE(platform::takeUnsunkActivity().contains(QStringLiteral("No keypad change. Invalid keypad type - Till#7")));
}

// No keypad: the options, 240 empty keys, the virtual keys, the security
// map and 'J'.
TEST_F(KeypadUpdate, TillWithoutAKeypadGetsAnEmptyOne) {
    ASSERT_TRUE(update());
    const auto p = payloads();
    ASSERT_GE(p.size(), 6);
    EXPECT_EQ(p[0], QByteArray::fromHex("7010ff"));
    EXPECT_EQ(p[1], QByteArray::fromHex("704500"));
    EXPECT_EQ(p[2], QByteArray::fromHex("704c00"));
    EXPECT_EQ(p[3], QByteArray::fromHex("702501")) << "no 'P' from code version 580";
    EXPECT_EQ(p.last(), QByteArray("J"));
    EXPECT_EQ(queue.messages.back().tag1, 0);
    const auto keys = keyEntries();
    ASSERT_EQ(keys.size(), 243u);
    for (int k = 0; k < 240; ++k) EXPECT_EQ(keys[size_t(k)], (KeyEntry{k, 0, 0}));
    EXPECT_EQ(keys[240], (KeyEntry{240, 18, 101}));
    EXPECT_EQ(keys[241], (KeyEntry{241, 51, 0}));
    EXPECT_EQ(keys[242], (KeyEntry{242, 6, 99}));
    EXPECT_EQ(textEntries(), (std::vector<std::pair<int, QByteArray>>{
                                 {240, text16("Members Price")}, {241, text16("Credit item")}, {242, text16("No sale")}}));
    EXPECT_TRUE(p.contains(QByteArray::fromHex("701eff")));
    const QByteArray security = messagesOf('v').value(0);
    EXPECT_EQ(security, QByteArray("v") + QByteArray(255, '\0'));
    QList<int> tags = tag1s();
    tags.removeLast();
    for (int i = 0; i < tags.size(); ++i) EXPECT_EQ(tags[i], i + 1);
}

TEST_F(KeypadUpdate, MemberLookupAddsAMembersPriceAndTheMemberLevelKey) {
    till.setCodeVersion(586);
    area.setMemberLookupMode(2);
    area.setMemberTypePriceLevel(0, 3);
    storeKeypad();
    ASSERT_TRUE(update());
    const auto keys = keyEntries();
    std::vector<KeyEntry> virtuals(keys.end() - 5, keys.end());
    EXPECT_EQ(virtuals, (std::vector<KeyEntry>{{240, 18, 101}, {241, 18, 102}, {241, 18, 102}, {242, 51, 0}, {243, 6, 99}}))
        << "level 3 is the second active level";
    EXPECT_EQ(textOf(241), text16(tillstore::SystemSettings().priceLevelName(2).toLatin1().constData()));
    EXPECT_TRUE(payloads().contains(QByteArray::fromHex("701ef1")));
}

TEST_F(KeypadUpdate, FourPriceKeysAreNamedAfterTheActiveLevels) {
    till.setCodeVersion(585);
    storeKeypad();
    ASSERT_TRUE(update());
    EXPECT_EQ(entryOf(240), (KeyEntry{240, 18, 101}));
    EXPECT_EQ(entryOf(242), (KeyEntry{242, 18, 101})) << "level 3 is not among the two active levels";
    EXPECT_EQ(entryOf(243), (KeyEntry{243, 18, 101}));
    EXPECT_EQ(entryOf(244), (KeyEntry{244, 51, 0}));
    EXPECT_EQ(entryOf(245), (KeyEntry{245, 6, 99}));
    EXPECT_EQ(textOf(240), text16(tillstore::SystemSettings().priceLevelName(1).toLatin1().constData()));
    EXPECT_EQ(textOf(241), text16(tillstore::SystemSettings().priceLevelName(3).toLatin1().constData()));
    EXPECT_EQ(textOf(242), text16("Members Price3"));
    EXPECT_FALSE(payloads().contains(QByteArray::fromHex("705001")));
}

TEST_F(KeypadUpdate, LoyaltyNodeKeypadHasNoVirtualKeysNorSecurityMap) {
    till.setDeviceTypeByte(10);
    keypad.setLayoutType(10);
    storeKeypad();
    ASSERT_TRUE(update());
    EXPECT_EQ(keyEntries().size(), 11u);
    EXPECT_FALSE(payloads().contains(QByteArray::fromHex("701eff")));
    EXPECT_TRUE(messagesOf('v').isEmpty());
}

// The master till's media keys, highest first, at most ten.
TEST_F(KeypadUpdate, KeysOfTheMasterTillAreLent) {
    area.setMasterTill(2);
    put(StoreKind::Area, area);
    till.setAreaNumber(1);
    Record<KeypadStruct> lender;
    lender.InitNew(nullptr);
    lender.setNumber(9);
    for (int k = 100; k < 112; ++k) lender.key(k).setKeyType(4), lender.key(k).setKeyData(uint16_t(k));
    lender.key(241).setKeyType(4);
    put(StoreKind::Keypad, lender);
    Record<TillStruct> master;
    master.setTillId(2);
    master.setDeviceTypeByte(3);
    master.setAreaNumber(1);
    master.setKeypadNumber(9);
    put(StoreKind::Till, master);
    till.setDeviceTypeByte(3);
    keypad.setLayoutType(uint8_t(dispatch::KeypadFamilyOfTerminal(3)));
    storeKeypad();
    ASSERT_TRUE(update());
    const QByteArray pairs = messagesOf('$').value(0);
    ASSERT_EQ(pairs.size(), 21);
    const updates::KeypadLayoutKeys keys = updates::KeypadLayoutKeysOf(keypad.layoutType());
    EXPECT_EQ(uint8_t(pairs[1]), 111);
    EXPECT_EQ(uint8_t(pairs[2]), keys.virtualCodes[3]);
    EXPECT_EQ(uint8_t(pairs[19]), 102);
    EXPECT_EQ(entryOf(keys.virtualCodes[3]), (KeyEntry{keys.virtualCodes[3], 4, 111}));
}

// Device type 12: captions, the blank-locked message, the picture of a key
// and the two maps, then 'J'; the till record lists the picture.
TEST_F(KeypadUpdate, GraphicTouchTillGetsItsKeyPictures) {
    till.setDeviceTypeByte(12);
    keypad.setLayoutType(7);
    keypad.ClearKeys();
    keypad.setBlankLockedKeys(1);
    QFile f(platform::programPath(QStringLiteral("beer.gif")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(251, 'b'));
    f.close();
    Record<tillstore::GraphicStruct> g;
    g.setNumber(5);
    g.setText(f.fileName());
    put(StoreKind::Graphic, g);
    keypad.key(10).setKeyType(3), keypad.key(10).setGraphic(5);
    keypad.key(258).setGraphic(5);
    keypad.key(258).setPrintLabel(QStringLiteral("Top"));
    storeKeypad();
    ASSERT_TRUE(update());
    const auto p = payloads();
    const int chunk = int(p.indexOf(QByteArray::fromHex("0104010000") + QByteArray(251, 'b')));
    ASSERT_GT(chunk, 0);
    EXPECT_EQ(p[chunk - 1], QByteArray::fromHex("01050401"));
    EXPECT_EQ(p[chunk + 1], QByteArray::fromHex("010401"));
    ASSERT_EQ(p[chunk + 2].size(), 256);
    EXPECT_EQ(uint8_t(p[chunk + 2][4 + 10]), 1);
    EXPECT_EQ(p[chunk + 3], QByteArray::fromHex("0106fc00" "00000000000001000000"));
    EXPECT_EQ(p[chunk + 4], QByteArray("J"));
    EXPECT_EQ(till.graphicNumber(0), 5);
    EXPECT_EQ(till.graphicByte(0), 1);
    bool top = false;
    for (const QByteArray& c : captionEntries())
        if (c.left(2) == QByteArray::fromHex("0201")) top = c.mid(2, 16) == text16("Top");
    EXPECT_TRUE(top) << "key 258's caption";
}

TEST_F(KeypadUpdate, KeypadChangeIsAnnouncedOnThePrinter) {
    storeKeypad();
    ASSERT_TRUE(update(tillstore::ukKeypadChange, true));
    ASSERT_EQ(queue.localTexts.size(), 1u);
    EXPECT_EQ(queue.localTexts[0].text, QStringLiteral("Keypad change: Main").leftJustified(32));
    for (const auto& m : queue.messages) EXPECT_TRUE(m.kind == tillstore::ukKeypadChange || m.kind == tillstore::ukKeypad);
}

TEST_F(KeypadUpdate, RefusedMessageEndsTheUpdateWithoutJ) {
    senderfixture::RefuseFrom refuse(3);
    EXPECT_FALSE(update());
    EXPECT_EQ(refuse.payloads.size(), 2);
}

// The gateway gets only its menu series.
TEST_F(KeypadUpdate, GatewayGetsItsMenusOnly) {
    till.setDeviceTypeByte(9);
    keypad.setLayoutType(9);
    keypad.ClearKeys();
    keypad.menu(0).setMenuId(1), keypad.menu(0).setLabel(QStringLiteral("Drinks"));
    keypad.menu(1).setMenuId(5), keypad.menu(1).setLabel(QStringLiteral("Food"));
    storeKeypad();
    ASSERT_TRUE(update());
    EXPECT_EQ(payloads(), (QList<QByteArray>{QByteArray::fromHex("7e00214e254e"), QByteArray("J")}));
}

// The handheld: the menu series, then the converted keypad of layout 1 and
// after its 'J' the end of the menus.
TEST_F(KeypadUpdate, HandheldGetsItsMenusAndThePlainKeypad) {
    till.setDeviceTypeByte(15);
    keypad.setLayoutType(9);
    keypad.ClearKeys();
    keypad.setSticky(1);
    keypad.menu(0).setMenuId(1);
    const tillstore::KeypadMenuItem item = keypad.menuItem(0);
    item.setMenuId(1);
    item.setItemId(50007);
    item.key().setKeyType(6);
    item.key().setPrintLabel(QStringLiteral("Drawer"));
    storeKeypad();
    ASSERT_TRUE(update());
    const auto p = payloads();
    EXPECT_EQ(p[0], QByteArray::fromHex("067f0001"));
    EXPECT_EQ(p[1], QByteArray::fromHex("063f"));
    EXPECT_EQ(p[2], QByteArray::fromHex("063f6b") + text16("Drawer"));
    EXPECT_EQ(p[3], QByteArray::fromHex("067e7e00" "214e" "57c3"));
    EXPECT_EQ(entryOf(7), (KeyEntry{7, 6, 99}));
    EXPECT_EQ(p[p.size() - 2], QByteArray("J"));
    EXPECT_EQ(p.last(), QByteArray::fromHex("067e7e00"));
    EXPECT_EQ(queue.messages.back().kind, 18);
}

// A till asking for keypad 4 (function 0xFD04) gets keypad 4 as a keypad
// change, announced on its printer, even while a keypad schedule gives it
// keypad 9; its stored record keeps its own keypad and counters.
TEST_F(KeypadUpdate, KeypadRequestOfATillSendsTheKeypadItNames) {
    for (auto [number, name] : {std::pair{4, "Terrace"}, std::pair{9, "Happy hour"}}) {
        Record<KeypadStruct> k;
        k.InitNew(nullptr);
        k.setNumber(uint16_t(number));
        k.setName(QString::fromLatin1(name));
        k.setLayoutType(1);
        if (number == 4) k.key(5).setKeyType(6);
        put(StoreKind::Keypad, k);
    }
    till.setKeypadNumber(2);
    till.setScheduledKeypad(9);
    till.setAreaNumber(1);
    put(StoreKind::Till, till);
    put(StoreKind::Area, area);
    updates::RegisterUpdateEngine();
    const QByteArray request = QByteArray::fromHex("46" "04fd");
    const dispatch::Process_Struct msg(7, reinterpret_cast<const uint8_t*>(request.constData()), int(request.size()), 0,
                                       0, QString());
    EXPECT_TRUE(dispatch::ProcessFunctionRequest(msg, endpoint, 1));
    dispatch::RegisterUpdateEngine(nullptr);

    const auto p = payloads();
    ASSERT_GE(p.size(), 3);
    EXPECT_EQ(p[0], QByteArray("Q"));
    EXPECT_EQ(p.last(), QByteArray("J"));
    for (size_t i = 1; i < queue.messages.size(); ++i)
        EXPECT_EQ(queue.messages[i].kind, tillstore::ukKeypadChange) << i;
    ASSERT_TRUE(entryOf(5));
    EXPECT_EQ(entryOf(5)->type, 6) << "keypad 4's key";
    ASSERT_EQ(queue.localTexts.size(), 1u);
    EXPECT_EQ(queue.localTexts[0].text, QStringLiteral("Keypad change: Terrace").leftJustified(32));

    Record<TillStruct> stored;
    stored.setTillId(7);
    tillstore::GetTillRecord(stored);
    EXPECT_EQ(stored.keypadNumber(), 2);
    EXPECT_EQ(stored.scheduledKeypad(), 9);
    EXPECT_EQ(stored.update(tillstore::ukKeypadChange), 0);
}

} // namespace
