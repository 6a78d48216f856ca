// The SQL-mode builders' bytes: clerks, tax, PLUs from the stock cache.

#include <gtest/gtest.h>

#include "tests/backoffice/fixture.h"
#include "tests/support/hex.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"

// The bytes as the protocol tables print them.
static std::string hx(const QByteArray& b) { return b.toHex(' ').toUpper().toStdString(); }

namespace backofficetest {
namespace {

class Builders : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        if (HasFatalFailure()) return;
        addLocation(1);
        addTill(7, 1, 1);
    }
    // Clerk types 1 (levels 1 and 3) and 2 (linked to the location), and
    // three clerks: one of each type and one without.
    void clerks() {
        Exec(QStringLiteral("insert into tblClerkType (ID, LogicalID) values (41, 1)"));
        Exec(QStringLiteral("insert into tblClerkType (ID, LogicalID) values (42, 2)"));
        Exec(QStringLiteral("insert into tblClerkTypeAccessLevel (ID, ClerkTypeID, AccessLevelID) values (1, 41, 1)"));
        Exec(QStringLiteral("insert into tblClerkTypeAccessLevel (ID, ClerkTypeID, AccessLevelID) values (2, 41, 3)"));
        Exec(QStringLiteral("insert into tblLocationClerkType (ID, LocationID, ClerkTypeID) values (1, 301, 42)"));
        // Ann as the clerk objects write her (FullName), the others as
        // rows written before it.
        Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FullName, ClerkTypeID, Password) "
                            "values (61, 1, 'Ann Lee', 41, '1234')"));
        Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FirstName, LastName, ClerkTypeID, Password) "
                            "values (62, 2, 'Bob', 'Ray', 42, '77')"));
        Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FirstName, LastName, ClerkTypeID, Password) "
                            "values (63, 3, 'Cid', '', 0, 'ab')"));
    }
};

QByteArray entry(uint32_t number, const char* name, int32_t mask, uint32_t password) {
    QByteArray e(28, '\0');
    platform::ByteView v(e);
    v.setU32(0, number);
    v.copyIn(4, QByteArray(name).leftJustified(16, ' ').constData(), 16);
    v.setI32(20, mask);
    v.setU32(24, password);
    return e;
}

TEST_P(Builders, ClerksAllowedAtTheLocationWithTheirAccessMask) {
    clerks();
    run(12, QStringLiteral("0"));
    ASSERT_EQ(queue.messages.size(), 2u) << takeLines().join(QLatin1Char('|')).toStdString() << takeCalls().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(queue.messages[0].payload,
              QByteArray("a\x03", 2) + entry(1, "Ann Lee", 5, 1234) + entry(3, "Cid", 0, 0));
    EXPECT_EQ(queue.messages[0].kind, 12);
    EXPECT_EQ(queue.messages[0].tag1, 1);
    EXPECT_EQ(queue.messages[0].tag2, 55);
    EXPECT_EQ(hx(queue.messages[1].payload), "4A");
    EXPECT_EQ(queue.messages[1].tag1, 0);
    EXPECT_TRUE(takeCalls().isEmpty());
    queue.messages.clear();

    run(12, QStringLiteral("3,x,1"));
    ASSERT_EQ(queue.messages.size(), 2u);
    EXPECT_EQ(queue.messages[0].payload, QByteArray("a\x03", 2) + entry(3, "Cid", 0, 0));
    queue.messages.clear();

    // Nothing to send: closed at once, no 'J'.
    run(12, QStringLiteral("2"));
    EXPECT_TRUE(queue.messages.empty());
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("UpdateClose(55,1)")});
}

TEST_P(Builders, FullClerkListMarksTheResetUnlessNoTillResetsAndRovaneGetsItsEnd) {
    clerks();
    run(25);
    ASSERT_EQ(queue.messages.size(), 2u);
    EXPECT_EQ(uint8_t(queue.messages[0].payload[1]), 103);
    queue.messages.clear();
    noTillResets = true;
    run(25, QString(), 7, 15);
    ASSERT_EQ(queue.messages.size(), 3u);
    EXPECT_EQ(uint8_t(queue.messages[0].payload[1]), 3);
    EXPECT_EQ(hx(queue.messages[1].payload), "06 7F 01");
    EXPECT_EQ(queue.messages[1].tag1, 2);
    EXPECT_EQ(hx(queue.messages[2].payload), "4A");
}

TEST_P(Builders, TaxEntriesAndThePriceLevelTableFromVersion581) {
    Exec(QStringLiteral("insert into tblTaxStyle (ID, Description, IncludedInItemPrice) values (1, 'Inclusive', 'Y')"));
    Exec(QStringLiteral("insert into tblTaxStyle (ID, Description, IncludedInItemPrice) values (2, 'Added', 'N')"));
    Exec(QStringLiteral("insert into tblTaxLevel (ID, LogicalID, Description, TaxStyleID, Rate, MinThreshold, DisplayTax, "
                        "Active, IsGross) values (1, 1, 'GST', 1, 10, 2.5, 'N', 'Y', 'N')"));
    Exec(QStringLiteral("insert into tblTaxLevel (ID, LogicalID, Description, TaxStyleID, Rate, MinThreshold, DisplayTax, "
                        "Active, IsGross) values (2, 2, 'Off', 2, 5, 0, 'Y', 'N', 'N')"));
    Exec(QStringLiteral("insert into tblTaxLevel (ID, LogicalID, Description, TaxStyleID, Rate, MinThreshold, DisplayTax, "
                        "Active, IsGross) values (3, 3, 'Levy', 2, 2, 0, 'Y', 'Y', 'Y')"));
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (71, 5, 'Food')"));
    Exec(QStringLiteral("insert into tblTaxLevelCategoryEx (ID, TaxLevelID, CategoryID) values (1, 1, 71)"));
    Exec(QStringLiteral("insert into tblTaxLevelPriceLevelEx (ID, TaxLevelID, PriceLevelID) values (1, 1, 2)"));

    run(2, QString(), 7, 1, 580, 0, 55, QStringLiteral("1,2"));
    ASSERT_EQ(queue.messages.size(), 2u) << "version 580: the tax message and its 'J'";
    const QByteArray tax = queue.messages[0].payload;
    ASSERT_EQ(tax.size(), 1 + 55 * 3);
    EXPECT_EQ(tax[0], 'j');
    const platform::ByteView v(const_cast<QByteArray&>(tax));
    EXPECT_EQ(v.u8(1), 0);             // style 1 - 1
    EXPECT_EQ(v.u16(2), 1000);         // 10 %
    EXPECT_EQ(v.u32(4), 250u);         // threshold
    EXPECT_EQ(tax.mid(8, 16), QByteArray(" GST").leftJustified(16, ' '));
    // Bit 0 clear, 1 to 7 set but category 5, which the level excludes.
    EXPECT_EQ(hx(tax.mid(24, 2)), "7B FF");
    // The inactive level: a blank entry that keeps its name.
    EXPECT_EQ(v.u8(56), 0);
    EXPECT_EQ(v.u16(57), 0);
    EXPECT_EQ(tax.mid(63, 16), QByteArray("Off").leftJustified(16, ' '));
    // The gross level: 2 % scaled by the sum of the earlier whole rates.
    EXPECT_EQ(v.u16(112), uint16_t(200 * (10 + 10000) / 10000));
    queue.messages.clear();

    run(2, QString(), 7, 1, 581, 0, 55, QStringLiteral("1,2"));
    ASSERT_EQ(queue.messages.size(), 3u);
    const QByteArray table = queue.messages[1].payload;
    ASSERT_EQ(table.size(), 17);
    EXPECT_EQ(table[0], ':');
    // Level 1 of the till applies to tax 1, level 2 is excluded from it;
    // the blank tax 2 and the missing places are 0.
    EXPECT_EQ(hx(table.mid(1)), "01 00 01 00 00 00 01 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(queue.messages[1].tag1, 2);
}

TEST_P(Builders, PLUUpdateWithTheListZeroSendsEveryPLUWithoutTheResetFlag) {
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (71, 5, 'Food')"));
    for (int plu : {10, 20})
        storeItem(QStringLiteral("S%1").arg(plu), plu, 71);
    storeTill(7);
    run(9, QStringLiteral("0"));
    int names = 0;
    for (const auto& m : queue.messages)
        if (m.payload.startsWith('N')) ++names;
    EXPECT_GE(names, 1) << takeLines().join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(queue.messages.empty());
    EXPECT_EQ(hx(queue.messages.back().payload), "4A");
    auto& plus = tillstore::RecordStores::instance()->store(tillstore::StoreKind::PLU);
    EXPECT_NE(plus.FindRecord(10), nullptr);
    EXPECT_NE(plus.FindRecord(20), nullptr);
    uint8_t* rec = nullptr;
    rec = tillstore::RecordStores::instance()->tills().FindRecord(7);
    ASSERT_NE(rec, nullptr);
    tillstore::TillStruct till(platform::ByteView(rec, tillstore::TillStruct::Size));
    EXPECT_EQ(till.update(tillstore::ukPLUReset), 0);
    EXPECT_EQ(till.pending(tillstore::TillStruct::PendingPLUs, 0), -1);
}

TEST_P(Builders, AFailedStockReloadKeepsTheStoreAndItsStampAndTriesAgain) {
    for (int plu : {10, 20})
        storeItem(QStringLiteral("S%1").arg(plu), plu, 0);
    storeTill(7);
    run(9, QStringLiteral("10"));
    auto& plus = tillstore::RecordStores::instance()->store(tillstore::StoreKind::PLU);
    ASSERT_NE(plus.FindRecord(10), nullptr);
    // As after a start: the store asks for a reload.
    plus.CacheStamp = -1;
    const double stamp = plus.CacheStamp;
    Exec(QStringLiteral("alter table tblStock rename to tblStockAway"));
    queue.messages.clear();
    run(9, QStringLiteral("10"));
    EXPECT_NE(plus.FindRecord(10), nullptr) << "the records stay";
    EXPECT_EQ(plus.CacheStamp, stamp) << "and the stamp, so the next use retries";
    Exec(QStringLiteral("alter table tblStockAway rename to tblStock"));
}

INSTANTIATE_TEST_SUITE_P(Engines, Builders, DB_ENGINES);

} // namespace
} // namespace backofficetest
