// The record caches of the SQL update job: what each keeps of its table,
// byte for byte, when it reloads (only after its table's stamp moves) and
// what a failed reload leaves (the records and the stamp it had).

#include <gtest/gtest.h>

#include "tests/backoffice/fixture.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/tenderrecords.h"

namespace backofficetest {
namespace {

using tillstore::StoreKind;

// Each test writes table rows, lets the job run, then reads the resulting records straight out of
// the shared stores. The suite is parameterised, so every test here runs once for each database
// engine in the list at the end.
class Caches : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the inserts below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        addLocation(1);
        // A touch screen: its keypad update refreshes every cache the
        // keypad builder names, the graphic cache too.
        addTill(7, 7, 1);
        storeTill(7);
    }
    // Returns the one process-wide store by reference, so what a test reads here is what the last
    // run left in it, not a copy.
    tillstore::ListStruct& store(StoreKind kind) { return tillstore::RecordStores::instance()->store(kind); }
    // The table's change stamp, as a save elsewhere would move it.
    void stamp(const char* table, const char* when) {
        // Deleting first leaves a single row per table however often a test moves the stamp, and
        // works when there was no row yet.
        Exec(QStringLiteral("delete from tblTABLESTATES where TableName = '%1'").arg(QLatin1String(table)));
        Exec(QStringLiteral("insert into tblTABLESTATES (TableName, KeyValue, LastUpdate) values ('%1', 1, '%2')")
                 .arg(QLatin1String(table), QLatin1String(when)));
    }
    // Gives a copy of the record's bytes, which stays usable after a later reload. A number the
    // store does not hold gives an empty array, and tests use that to assert absence.
    QByteArray stored(StoreKind kind, uint32_t number) {
        tillstore::ListStruct& s = store(kind);
        uint8_t* p = s.FindRecord(number);
        return p ? QByteArray(reinterpret_cast<const char*>(p), qsizetype(s.RecordSize(number))) : QByteArray();
    }
    // The numbers of a sequential store, slot by slot.
    std::vector<uint16_t> numbersOf(StoreKind kind) {
        std::vector<uint16_t> out;
        int32_t cursor = 0;
        store(kind).First(cursor);
        // Next returns null past the last record, which ends the loop. The number is the first two
        // bytes of a record, low byte first: 0x0F 0x00 gives 15.
        for (uint8_t* p = store(kind).Next(cursor); p; p = store(kind).Next(cursor)) out.push_back(uint16_t(p[0] | (p[1] << 8)));
        return out;
    }
};

// Builds a fixed-width text field: short text is padded with zero bytes, and text longer than the
// width is cut.
QByteArray text(const char* s, int width) {
    QByteArray b(s);
    b.resize(width, '\0');
    return b;
}

TEST_P(Caches, ACategoryRecordCarriesItsGroupRuleLinksFlagsAndModifiers) {
    Exec(QStringLiteral("insert into tblGroup (ID, LogicalID, Description) values (81, 3, 'Drinks')"));
    Exec(QStringLiteral("insert into tblRule (ID, LogicalID, Description, RuleTypeID) values (91, 4, 'Two for one', 0)"));
    Exec(QStringLiteral("insert into tblStock (ID, Code, Description, ShortDescription, PLU, CategoryID) "
                        "values (401, 'L1', 'Lager', 'Lager', 123, 0)"));
    // The description is 19 characters, longer than its field, so this row also shows the cut.
    // Links and foreign keys use table IDs (81, 401, 72, 91), while the record must carry the
    // numbers those rows hold.
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description, GroupID, AutoAdd, Fractional, NonSale, "
                        "Instruction, Link1Type, Link1ID, Link2Type, Link2ID, RuleID) values (71, 5, 'Beer on tap all day', "
                        "81, 'N', 'Y', 'Y', 'N', 'S', 401, 'C', 72, 91)"));
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description, AutoAdd) values (72, 9, 'Wine', 'Y')"));
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (73, 256, 'Beyond')"));
    // The modifiers are inserted as positions 3, 1, 2, so a record built in insertion or ID order
    // would not match.
    Exec(QStringLiteral("insert into tblCategoryModifier (ID, CategoryID, Description, Position, DefaultMod) "
                        "values (1, 71, 'Jug', 3, 'N')"));
    Exec(QStringLiteral("insert into tblCategoryModifier (ID, CategoryID, Description, Position, DefaultMod) "
                        "values (2, 71, 'Small', 1, 'N')"));
    Exec(QStringLiteral("insert into tblCategoryModifier (ID, CategoryID, Description, Position, DefaultMod) "
                        "values (3, 71, 'Large', 2, 'Y')"));
    run(10);

    // A fixed part of 44 bytes is followed by 17 bytes per modifier. The view writes into this
    // array's own buffer, so the array must not be resized while the view is in use.
    QByteArray want(44 + 3 * 17, '\0');
    platform::ByteView v(want);
    v.setU16(0, 5);
    // Sixteen characters from offset 3 end at 18; byte 19 stays zero as the terminator before the
    // flags at 20.
    v.copyIn(3, "Beer on tap all ", 16);
    v.setU8(20, 1);   // fractional
    v.setU8(21, 0);   // instruction
    v.setU8(22, 0);   // auto add
    v.setU16(24, 3);  // modifiers
    v.setU8(26, 1);   // non-sale
    v.setU16(28, 123);          // a product link: its PLU
    v.setU16(30, 20000 + 9);    // a category link: its number + 20000
    v.setU16(32, 3);  // the group's number
    // The index counts from zero in position order: Small is 0, Large 1, Jug 2.
    v.setI32(36, 1);  // "Large" is the default
    v.setU16(40, 4);  // the rule's number
    v.copyIn(44, "Small", 5);
    v.copyIn(61, "Large", 5);
    v.copyIn(78, "Jug", 3);
    // Comparing hex text rather than raw bytes makes a mismatch readable in the failure message.
    EXPECT_EQ(stored(StoreKind::Category, 5).toHex(' ').toStdString(), want.toHex(' ').toStdString());
    const QByteArray wine = stored(StoreKind::Category, 9);
    // With no modifiers the record is the fixed part alone. The assertion is fatal because the
    // checks below index into the array.
    ASSERT_EQ(wine.size(), 44);
    EXPECT_EQ(wine[22], 1);
    EXPECT_EQ(wine.mid(28, 4), QByteArray(4, '\0')) << "no links";
    EXPECT_TRUE(stored(StoreKind::Category, 256).isEmpty());
}

TEST_P(Caches, GroupsOneToFifteenInNumberOrderAndNoOthers) {
    int id = 80;
    // IDs rise from 81 in this shuffled order, so the expected 1, 2, 15 can come only from sorting
    // by number. 0 and 16 sit just outside either end of the range.
    for (int n : {16, 2, 15, 1, 0}) {
        Exec(QStringLiteral("insert into tblGroup (ID, LogicalID, Description) values (%1, %2, 'Group %2 with a long name')")
                 .arg(++id).arg(n));
    }
    run(10);
    EXPECT_EQ(numbersOf(StoreKind::Group), (std::vector<uint16_t>{1, 2, 15}));
    uint8_t first[tillstore::GroupStruct::Size];
    // Slot 0 is the first record in store order, which is group 1 although its row was inserted
    // fourth.
    ASSERT_TRUE(store(StoreKind::Group).GetRecord(0, first));
    // The literal contains zero bytes, so its length of 3 is given explicitly; otherwise it would
    // end after the first byte. The name is cut to 16 characters plus a terminator.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(first), 24).toHex(' ').toStdString(),
              (QByteArray("\x01\x00\x00", 3) + text("Group 1 with a l", 17) + QByteArray(4, '\0')).toHex(' ').toStdString());
}

TEST_P(Caches, TheKeypadsCachesUpsizesRulesExchangeRatesAndPictures) {
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (71, 5, 'Beer')"));
    // OFFSET is an SQL keyword, so the column name is quoted.
    Exec(QStringLiteral("insert into tblUpsize (ID, LogicalID, Description, CategoryID, \"offset\") values (1, 2, 'Pint', 71, 7)"));
    Exec(QStringLiteral("insert into tblUpsize (ID, LogicalID, Description, CategoryID, \"offset\") values (2, 16, 'Jug', 71, 1)"));
    Exec(QStringLiteral("insert into tblExchangeRate (ID, LogicalID, Description, Rate) values (1, 3, 'US dollars', 1.5)"));
    // The back office numbers its rates from 50000, shown as 1: the till's
    // store holds them under the shown number.
    Exec(QStringLiteral("insert into tblExchangeRate (ID, LogicalID, Description, Rate) values (2, 50000, 'Euro', 0.625), "
                        "(3, 50014, 'Pound', 0.5), (4, 50016, 'Yen', 110)"));
    Exec(QStringLiteral("insert into tblKeypadGraphic (ID, LogicalID, Description, GraphicPath, KeypadGraphicSizeID) "
                        "values (4, 1, 'Beer', '/pictures/beer.gif', 2)"));
    Exec(QStringLiteral("insert into tblKeypadGraphic (ID, LogicalID, Description, GraphicPath, KeypadGraphicSizeID) "
                        "values (16, 2, 'Wine', '/pictures/wine.gif', 1)"));
    run(6, QString(), 7, 7);

    QByteArray upsize(42, '\0');
    platform::ByteView u(upsize);
    u.setU16(0, 2);
    u.copyIn(4, "Pint", 4);
    // The category's number, 5, not the ID 71 that the row holds.
    u.setU16(36, 5);
    u.setI32(38, 7);
    EXPECT_EQ(stored(StoreKind::Upsize, 2).toHex(' ').toStdString(), upsize.toHex(' ').toStdString());
    EXPECT_TRUE(stored(StoreKind::Upsize, 16).isEmpty());

    const QByteArray rate = stored(StoreKind::ExchangeRate, 3);
    ASSERT_EQ(rate.size(), 32);
    tillstore::ExchangeRateStruct r(platform::ByteView(const_cast<QByteArray&>(rate)));
    EXPECT_EQ(r.number(), 3);
    EXPECT_EQ(rate.mid(4, 17), text("US dollars", 17));
    EXPECT_EQ(r.rate(), 1.5);
    const QByteArray euro = stored(StoreKind::ExchangeRate, 1);
    ASSERT_EQ(euro.size(), 32);
    QByteArray want(32, '\0');
    platform::ByteView w(want);
    w.setU16(0, 1);
    w.copyIn(4, "Euro", 4);
    // 0.625, like 1.5 above, is exact in binary, so the stored double can be compared byte for
    // byte.
    const double euroRate = 0.625;
    w.copyIn(24, &euroRate, 8);
    EXPECT_EQ(euro.toHex(' ').toStdString(), want.toHex(' ').toStdString());
    // 50014 is shown as 15, because 50000 is shown as 1.
    EXPECT_EQ(stored(StoreKind::ExchangeRate, 15).mid(4, 5), QByteArray("Pound"));
    // 50016 would be shown as 17, which is not kept. The raw numbers must not appear as keys
    // either.
    for (uint32_t n : {17u, 50000u, 50016u}) EXPECT_TRUE(stored(StoreKind::ExchangeRate, n).isEmpty()) << n;

    QByteArray picture(282, '\0');
    platform::ByteView g(picture);
    // Pictures are keyed by ID, not LogicalID: this row has LogicalID 1 and is found under 4. Its
    // description is not carried, so the bytes before the path stay zero.
    g.setU16(0, 4);
    g.copyIn(21, "/pictures/beer.gif", 18);
    g.setU8(281, 1);
    EXPECT_EQ(stored(StoreKind::Graphic, 4).toHex(' ').toStdString(), picture.toHex(' ').toStdString());
    // Its LogicalID of 2 would be in range; it is the ID, 16, that leaves it out.
    EXPECT_TRUE(stored(StoreKind::Graphic, 16).isEmpty()) << "pictures 1 to 15 only";
}

TEST_P(Caches, RulesCarryTheirFirstFourItemsByKind) {
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (71, 5, 'Beer')"));
    Exec(QStringLiteral("insert into tblRule (ID, LogicalID, Description, RuleTypeID) values (91, 4, 'Mix and match', 1)"));
    Exec(QStringLiteral("insert into tblRule (ID, LogicalID, Description, RuleTypeID) values (92, 6, 'Happy hour', 0)"));
    Exec(QStringLiteral("insert into tblRule (ID, LogicalID, Description, RuleTypeID) values (93, 21, 'Too far', 0)"));
    Exec(QStringLiteral("insert into tblRuleItem (ID, RuleID, Quantity, CategoryID, PriceLevelID) values (1, 91, 2.6, 71, 0)"));
    Exec(QStringLiteral("insert into tblRuleItem (ID, RuleID, Quantity, CategoryID, PriceLevelID) values (2, 92, 3, 0, 2)"));
    run(10);
    tillstore::ListStruct& rules = store(StoreKind::Rule);
    ASSERT_NE(rules.FindRecord(4), nullptr);
    // The view reads the store's own memory rather than a copy, so it is only good until the store
    // next reloads.
    const tillstore::RuleStruct mix(platform::ByteView(rules.FindRecord(4), tillstore::RuleStruct::Size));
    EXPECT_EQ(mix.ruleType(), 1);
    EXPECT_EQ(mix.pairValue(0, 0), 5) << "the item's category number";
    EXPECT_EQ(mix.pairValue(0, 1), 3) << "its quantity rounded";
    EXPECT_EQ(mix.pairValue(1, 0), 0);
    const tillstore::RuleStruct hour(platform::ByteView(rules.FindRecord(6), tillstore::RuleStruct::Size));
    EXPECT_EQ(hour.ruleType(), 0);
    // For this kind of rule the pair holds the quantity and then the price level, where the kind
    // above holds the category number and then the quantity.
    EXPECT_EQ(hour.pairValue(0, 0), 3);
    EXPECT_EQ(hour.pairValue(0, 1), 2);
    EXPECT_EQ(rules.FindRecord(21), nullptr);
}

TEST_P(Caches, ACacheReloadsOnlyWhenItsStampMovesAndAFailedReloadKeepsRecordsAndStamp) {
    stamp("tblGroup", "2026-01-02 10:00:00");
    Exec(QStringLiteral("insert into tblGroup (ID, LogicalID, Description) values (81, 1, 'Food')"));
    run(10);
    ASSERT_EQ(numbersOf(StoreKind::Group), (std::vector<uint16_t>{1}));
    const double first = store(StoreKind::Group).CacheStamp;
    EXPECT_GT(first, 0);

    // A row added without the stamp moving is not seen: the cache read
    // only the stamp.
    Exec(QStringLiteral("insert into tblGroup (ID, LogicalID, Description) values (82, 2, 'Drink')"));
    run(10);
    EXPECT_EQ(numbersOf(StoreKind::Group), (std::vector<uint16_t>{1}));

    stamp("tblGroup", "2026-01-02 11:00:00");
    run(10);
    EXPECT_EQ(numbersOf(StoreKind::Group), (std::vector<uint16_t>{1, 2}));
    const double second = store(StoreKind::Group).CacheStamp;
    EXPECT_GT(second, first);

    // The table gone: the stamp moved, the list cannot load.
    Exec(QStringLiteral("alter table tblGroup rename to tblGroupAway"));
    stamp("tblGroup", "2026-01-02 12:00:00");
    // Discards the lines gathered so far, so that the search below sees only what the failing run
    // wrote.
    takeLines();
    run(10);
    EXPECT_EQ(numbersOf(StoreKind::Group), (std::vector<uint16_t>{1, 2})) << "the records stay";
    EXPECT_EQ(store(StoreKind::Group).CacheStamp, second) << "and the stamp, so the next use tries again";
    bool journalled = false;
    for (const QString& l : takeLines()) journalled = journalled || l.startsWith(QStringLiteral("Group cache: "));
    EXPECT_TRUE(journalled);
    Exec(QStringLiteral("alter table tblGroupAway rename to tblGroup"));
    // The stamp is not moved this time. The cache still holds the 11:00 stamp while the table's
    // says 12:00, and that difference alone must trigger the reload that picks up group 3.
    Exec(QStringLiteral("insert into tblGroup (ID, LogicalID, Description) values (83, 3, 'Other')"));
    run(10);
    EXPECT_EQ(numbersOf(StoreKind::Group), (std::vector<uint16_t>{1, 2, 3}));
}

// A full PLU reload builds the stock and then the cash media aside: a
// medium that is no denomination is left out, and the records around it
// reach the store whole, each of the product record's size.
TEST_P(Caches, AFullPLUReloadStoresEachItemAndEachDenominationWholeAndLeavesOtherMediaOut) {
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (71, 5, 'Food')"));
    // 0.285 has no exact binary form: as a double, times 100, it falls just under 28.5 and would
    // round to 28. The 29 expected below pins the rounding to the decimal value.
    Exec(QStringLiteral("insert into tblStock (ID, Code, Description, ShortDescription, PLU, CategoryID, Saleable, Base, "
                        "PriceLevel01) values (1001, 'S1', 'Pie', 'Pie', 1, 71, 'Y', 'Y', 4.5), "
                        "(1002, 'S2', 'Chips', 'Chips', 2, 71, 'Y', 'N', 0.285)"));
    // The medium to be skipped stands between two denominations, so a slip in placing records
    // after the gap would show up in Ten.
    Exec(QStringLiteral("insert into tblCashMedia (ID, LogicalID, Description, Denomination) values "
                        "(51, 30, 'Five', 'Y'), (52, 31, 'Card', 'N'), (53, 32, 'Ten', 'Y')"));
    run(24);
    const size_t size = tillstore::ProdStruct::Size;
    struct Expected {
        uint32_t number;
        const char* description;
        // The first price level as a whole number of hundredths for stock items: 4.5 becomes 450.
        int32_t firstPrice;
    } expected[] = {{1, "Pie", 450}, {2, "Chips", 29}, {30, "Five", 100000100}, {32, "Ten", 100000100}};
    for (const Expected& e : expected) {
        QByteArray r = stored(StoreKind::PLU, e.number);
        // A missing record comes back empty and fails here, before the view below would read past
        // its end.
        ASSERT_EQ(size_t(r.size()), size) << e.number;
        // The braces matter: with parentheses this line would declare a function taking a
        // parameter named r. The view points into r, which must outlive it.
        const tillstore::ProdStruct plu{platform::ByteView(r)};
        EXPECT_EQ(plu.number(), e.number);
        EXPECT_EQ(plu.description(), QString::fromLatin1(e.description)) << e.number;
        EXPECT_EQ(plu.PLV(1), e.firstPrice) << e.number;
    }
    EXPECT_TRUE(stored(StoreKind::PLU, 31).isEmpty()) << "a medium that is no denomination";
}

INSTANTIATE_TEST_SUITE_P(Engines, Caches, DB_ENGINES);

} // namespace
} // namespace backofficetest
