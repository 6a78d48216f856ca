// The category update byte for byte: PLU lists, the rule table and the rule
// ruleSlots, the links and flag sets, the group names and the group map.
#include <gtest/gtest.h>

#include "tests/updates/senderfixture.h"
#include "tillstore/prodrecords.h"
#include "tillstore/tenderrecords.h"
#include "updates/plusources.h"

using namespace updates;
using senderfixture::hex;
using senderfixture::word;
using senderfixture::SenderTest;
using tillstore::Record;

namespace {

QByteArray ff(int n) { return QByteArray(n, char(0xFF)); }
QByteArray zeros(int n) { return QByteArray(n, '\0'); }

class CategoryUpdateTest : public SenderTest {
protected:
    CategoryUpdateTest() {
        area.SetDefaults();
        area.setNumber(1);
        levels.count = 2;
        levels.levels = {1, 3, 0, 0};
        tillstore::SystemSettings().setDrinkingAgeLimit(0);  // option 192 off
        DropAllPLUList();
    }
    ~CategoryUpdateTest() override { DropAllPLUList(); }
    Record<tillstore::CategoryStruct> category(uint16_t n, bool inSet = true) {
        Record<tillstore::CategoryStruct> c;
        c.Construct();
        c.setNumber(n);
        c.setName(QStringLiteral("Cat %1").arg(n));
        if (inSet) area.bytes().setSetBit(tillstore::AreaStruct::CategorySet, n, true);
        return c;
    }
    void group(uint16_t n, const char* name) {
        Record<tillstore::GroupStruct> g;
        g.setNumber(n);
        g.setName(QString::fromLatin1(name));
        put(tillstore::StoreKind::Group, g);
    }
    void rule(uint16_t n, int32_t type, std::initializer_list<int> table) {
        Record<tillstore::RuleStruct> r;
        r.setNumber(n);
        r.setRuleType(type);
        int i = 0;
        for (int v : table) r.bytes().setI16(40 + 2 * size_t(i++), int16_t(v));
        put(tillstore::StoreKind::Rule, r);
    }
    bool send(uint16_t version, int deviceType = 1) {
        return SendCategoryUpdate(nullptr, 0, 7, deviceType, version, area, &endpoint, levels);
    }
    QList<char> types() const {
        QList<char> out;
        for (const QByteArray& p : payloads()) out << p[0];
        return out;
    }
    QByteArray first(char type, int sub = -1) const {
        for (const QByteArray& p : payloads())
            if (p[0] == type && (sub < 0 || uint8_t(p[1]) == sub)) return p;
        return {};
    }
    Record<tillstore::AreaStruct> area;
    PriceLevelSet levels;
};

} // namespace

// One whole series: two groups, a category of the second group linked to
// categories 5 and 12 with a per-PLU table rule, and a plain category.
TEST_F(CategoryUpdateTest, WholeSeriesByteForByte) {
    group(1, "Food");
    group(2, "Drink");
    auto c3 = category(3);
    c3.setGroupNumber(2);
    c3.setFirstLink(20005);
    c3.setSecondLink(20012);
    c3.setRuleNumber(2);
    c3.setFractional(1);
    put(tillstore::StoreKind::Category, c3);
    put(tillstore::StoreKind::Category, category(5));
    plu(101, "Alpha", 3);
    plu(102, "Beta", 3);
    plu(103, "Gamma", 5);
    rule(2, 2, {10, 20, 0, 0, 102});
    ASSERT_TRUE(send(600));

    const QByteArray bit3 = QByteArray(1, '\x10') + zeros(31);
    QByteArray rules = QByteArray("8") + ff(4) + word(102) + ff(2) + zeros(4);  // the per-PLU entry first
    rules += word(10) + word(20) + zeros(8) + ff(12 * 18);
    QByteArray ruleSlots = QByteArray("7") + zeros(255);
    ruleSlots[1 + 3] = 21;  // category 3: the table rule in slot 1
    QByteArray links1 = QByteArray("u\x01") + zeros(249);
    links1[6] = 0x05;
    links1[7] = 0x0C;
    QByteArray groupMap = QByteArray("|") + zeros(254);
    groupMap[1 + 3] = 2;
    const QList<QByteArray> expected = {
        QByteArray("{") + QByteArray("Food").leftJustified(16, ' ') + QByteArray("Drink").leftJustified(16, ' ') + ff(16),
        hex("64 00"),
        hex("64 03 65 00 66 00"),
        hex("64 05 67 00"),
        rules,
        ruleSlots,
        QByteArray("k") + bit3,
        links1,
        QByteArray("u~") + zeros(249),
        QByteArray("u\xFB") + zeros(9),
        QByteArray("k") + bit3 + '\x01',
        QByteArray("k") + zeros(32) + '\x02',
        groupMap,
        "J",
    };
    ASSERT_EQ(payloads().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(payloads()[i].toHex(0x20), expected[i].toHex(0x20)) << i;
    EXPECT_EQ(tag1s().last(), 0);
    EXPECT_EQ(tag1s()[tag1s().size() - 2], expected.size() - 1);
    for (const auto& m : queue.messages) EXPECT_EQ(m.kind, 10);
}

TEST_F(CategoryUpdateTest, CodeVersionsGateTheRuleTableAndTheLinks) {
    put(tillstore::StoreKind::Category, category(3));
    send(580);
    EXPECT_FALSE(types().contains('8'));
    EXPECT_FALSE(types().contains('7'));
    EXPECT_TRUE(types().contains('u'));
    queue.messages.clear();
    send(499);
    EXPECT_EQ(types(), (QList<char>{'d', 'd', 'k', 'J'}));
    EXPECT_EQ(first('k').size(), 33);
    queue.messages.clear();
    send(529);  // no group names below 530 but on device types 4 and 6 from 518
    EXPECT_FALSE(types().contains('{'));
    EXPECT_FALSE(types().contains('|'));
    queue.messages.clear();
    send(518, 4);
    EXPECT_TRUE(types().contains('{'));
}

TEST_F(CategoryUpdateTest, GroupNamesEndWithTheMarkUnlessFull) {
    for (int g = 1; g <= 10; ++g) group(uint16_t(g), "G");
    send(600);
    const QByteArray names = first('{');
    ASSERT_EQ(names.size(), 1 + 16 * 11);
    EXPECT_EQ(names.right(16), ff(16));
    queue.messages.clear();
    for (int g = 11; g <= 16; ++g) group(uint16_t(g), "G");
    send(600);
    EXPECT_EQ(first('{').size(), 1 + 16 * 15);
    EXPECT_NE(first('{').right(16), ff(16));
}

TEST_F(CategoryUpdateTest, AnRFLineCutsTheRuleSlotsGroupMapAndGroupNames) {
    serialLine(5, 256);
    for (int g = 1; g <= 20; ++g) group(uint16_t(g), "G");
    send(600);
    EXPECT_EQ(first('7').size(), 252);
    EXPECT_EQ(first('|').size(), 252);
    EXPECT_EQ(first('{').size(), 1 + 16 * 14);
}

TEST_F(CategoryUpdateTest, AFamilyAreaSendsEveryStoredCategory) {
    put(tillstore::StoreKind::Category, category(3));
    put(tillstore::StoreKind::Category, category(4, false));
    send(600);
    EXPECT_TRUE(first('d', 3).size() == 2);
    EXPECT_TRUE(first('d', 4).isEmpty());
    queue.messages.clear();
    area.setFamilyNumber(300);  // no family list: every PLU
    send(600);
    EXPECT_EQ(first('d', 4), hex("64 04"));
}

TEST_F(CategoryUpdateTest, FullPLUListsGoOutAsTheyFill) {
    serialLine(1, 100);  // 49 PLUs a message
    put(tillstore::StoreKind::Category, category(3));
    for (int n = 1; n <= 60; ++n) plu(uint16_t(n), qPrintable(QStringLiteral("P%1").arg(n, 3, 10, QLatin1Char('0'))), 3);
    send(600);
    QList<int> sizes;
    for (const QByteArray& p : payloads())
        if (p[0] == 'd' && p[1] == 3) sizes << p.size();
    EXPECT_EQ(sizes, (QList<int>{100, 2 + 2 * 11}));
}

TEST_F(CategoryUpdateTest, RuleEntriesByType) {
    auto c9 = category(9);
    put(tillstore::StoreKind::Category, c9);
    Record<tillstore::RuleStruct> r1;  // pairs: category 9 gets rule 1
    r1.setNumber(1);
    r1.setRuleType(1);
    r1.bytes().setI32(40, 9);
    r1.bytes().setI32(44, 300);
    put(tillstore::StoreKind::Rule, r1);
    Record<tillstore::RuleStruct> r4;  // price levels
    r4.setNumber(4);
    r4.setRuleType(0);
    r4.bytes().setI32(44, 3);
    r4.bytes().setI32(48, 77);
    r4.bytes().setI32(52, 1);
    put(tillstore::StoreKind::Rule, r4);
    rule(5, 3, {1, 2, 3, 4});
    rule(6, 51, {});  // above 50: not sent
    tillstore::SystemSettings().setDrinkingAgeLimit(1);  // option 192
    send(600);
    const QByteArray table = first('8');
    ASSERT_EQ(table.size(), 241);
    EXPECT_EQ(table.mid(1, 12), word(0xFFFF) + zeros(10));  // option 192: rule 20, a table rule
    EXPECT_EQ(table.mid(13, 12), hex("FF 09 2C FF 00 00 FF 00 00 FF 00 00"));
    EXPECT_EQ(table.mid(25, 12), hex("02 FF FE 01 4D 00 01 FF FE 01 FF FE"));
    EXPECT_EQ(table.mid(37, 12), word(1) + word(2) + word(3) + zeros(6));
    EXPECT_EQ(table.mid(49), ff(12 * 16));
    // Category 9 names rule 1, the second entry: slot 2.
    EXPECT_EQ(uint8_t(first('7')[1 + 9]), 2);
}
