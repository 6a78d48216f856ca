#include <gtest/gtest.h>

#include "tests/updates/senderfixture.h"
#include "updates/keypadrecord.h"

using namespace updates;
using tillstore::KeypadStruct;
using tillstore::Record;
using tillstore::StoreKind;
using tillstore::TillStruct;

namespace {

class TillKeypadRecord : public senderfixture::SenderTest {
protected:
    void keypad(uint16_t number, const char* name) {
        Record<KeypadStruct> k;
        k.InitNew(nullptr);
        k.setNumber(number);
        k.setName(QString::fromLatin1(name));
        put(StoreKind::Keypad, k);
    }
    Record<TillStruct> till;
    Record<KeypadStruct> image;
};

TEST_F(TillKeypadRecord, PendingKeypadChangeComesFirst) {
    keypad(3, "Day");
    keypad(7, "Night");
    till.setKeypadNumber(3);
    till.setScheduledKeypad(7);
    ASSERT_TRUE(GetTillKeypadRecord(nullptr, till, image));
    EXPECT_EQ(image.number(), 7);
    EXPECT_EQ(image.name(), QStringLiteral("Night"));
    till.setScheduledKeypad(0);
    ASSERT_TRUE(GetTillKeypadRecord(nullptr, till, image));
    EXPECT_EQ(image.name(), QStringLiteral("Day"));
}

TEST_F(TillKeypadRecord, EmptyStoreSlotIsNoKeypad) {
    keypad(3, "Day");
    till.setKeypadNumber(4);
    EXPECT_FALSE(GetTillKeypadRecord(nullptr, till, image));
    till.setKeypadNumber(0);
    EXPECT_FALSE(GetTillKeypadRecord(nullptr, till, image));
}

// A back office with one keypad of the given terminal type; menus load
// only when told to.
struct BackOffice : BackOfficeUpdateSource {
    bool LoadTillArea(UpdateThread*, uint16_t, const tillstore::AreaStruct&, const TillStruct*) override { return false; }
    std::vector<std::pair<int, QByteArray>> TillPrompts(UpdateThread*) override { return {}; }
    std::optional<QString> SystemOption(UpdateThread*, int) override { return std::nullopt; }
    std::optional<uint16_t> StockNumber(UpdateThread*, int) override { return std::nullopt; }
    std::vector<BackOfficeDiscount> DiscountTypes(UpdateThread*) override { return {}; }
    std::vector<SeatConfiguration> SeatAssignment(UpdateThread*, int32_t) override { return {}; }

    bool LoadTillRecord(UpdateThread*, uint16_t tillId, const TillStruct& out) override {
        out.setTillId(tillId);
        out.setKeypadNumber(12);
        return true;
    }
    std::optional<BackOfficeKeypad> KeypadByLogicalID(UpdateThread*, int32_t logicalId) override {
        if (logicalId != 12) return std::nullopt;
        return BackOfficeKeypad{900, 12, terminalType};
    }
    void CopyKeypadFields(UpdateThread*, const BackOfficeKeypad& k, const KeypadStruct& image) override {
        image.setNumber(uint16_t(k.logicalId));
        image.setName(QStringLiteral("Office"));
    }
    void CopyKeypadKeys(UpdateThread*, const BackOfficeKeypad&, const KeypadStruct& image) override {
        image.key(5).setKeyType(3);
        keysCopied = true;
    }
    bool CopyKeypadMenus(UpdateThread*, const BackOfficeKeypad&, const KeypadStruct& image) override {
        if (menusLoad) image.menu(0).setMenuId(1);
        return menusLoad;
    }
    int terminalType = 0x0107;
    bool menusLoad = false;
    bool keysCopied = false;
};

class BackOfficeKeypadRecord : public TillKeypadRecord {
protected:
    BackOfficeKeypadRecord() { InstallBackOfficeUpdateSource(&office); }
    ~BackOfficeKeypadRecord() override { InstallBackOfficeUpdateSource(nullptr); }
    tillfakes::ScopedSqlMode sql{true};
    BackOffice office;
};

TEST_F(BackOfficeKeypadRecord, KeypadOfTheBackOfficeTillRecord) {
    std::optional<BackOfficeKeypad> handed;
    ASSERT_TRUE(GetTillKeypadRecord(nullptr, till, image, &handed));
    EXPECT_EQ(image.layoutType(), 7) << "the terminal type's low byte";
    EXPECT_EQ(image.name(), QStringLiteral("Office"));
    EXPECT_EQ(image.key(5).keyType(), 3);
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->id, 900);
}

TEST_F(BackOfficeKeypadRecord, MenuKeypadWhoseMenusFailIsNoKeypadButIsHandedOut) {
    office.terminalType = 9;
    std::optional<BackOfficeKeypad> handed;
    EXPECT_FALSE(LoadKeypadFromBackOffice(nullptr, 12, image, &handed));
    EXPECT_TRUE(handed);
    EXPECT_FALSE(office.keysCopied);
    office.menusLoad = true;
    EXPECT_TRUE(LoadKeypadFromBackOffice(nullptr, 12, image, &handed));
    EXPECT_EQ(image.menu(0).menuId(), 1);
}

TEST_F(BackOfficeKeypadRecord, UnknownKeypadNumber) {
    std::optional<BackOfficeKeypad> handed;
    EXPECT_FALSE(LoadKeypadFromBackOffice(nullptr, 13, image, &handed));
    EXPECT_FALSE(handed);
}

} // namespace
