// Till records and record images from the back office, and the reading of
// the ID lists the update rows carry.

#include <iomanip>
#include <random>
#include <gtest/gtest.h>

#include "backoffice/recordimages.h"
#include "backoffice/sqlupdatethread.h"
#include "backoffice/tillrecords.h"
#include "objects/venue/rule.h"
#include "objects/venue/till.h"
#include "objects/venue/tillkinds.h"
#include "tests/backoffice/fixture.h"
#include "tillstore/prodrecords.h"
#include "tillstore/tenderrecords.h"

namespace backofficetest {
namespace {

using backoffice::ReadIDList;

TEST(RecordImages, RoundToHundredthsRoundsHalfAwayFromZeroOnTheDecimalValue) {
    // 1.005 is stored slightly below its decimal value, so multiplying by 100 and rounding the
    // result plainly would give 100, not 101.
    const std::pair<double, int32_t> cases[] = {{2.125, 213}, {0.285, 29}, {-2.125, -213}, {1.005, 101},
                                                 {0.004, 0},   {-0.005, -1}, {19.99, 1999}, {0, 0}};
    for (auto [value, hundredths] : cases) EXPECT_EQ(backoffice::RoundToHundredths(value), hundredths) << value;
    EXPECT_EQ(backoffice::RoundToHundredths(1e300), INT32_MAX);
}

// Every price rounds as its fifteen-digit decimal text does, near a half or
// not, small or large.
TEST(RecordImages, RoundToHundredthsAgreesWithTheDecimalTextEverywhere) {
    // Serves as the reference result. Fifteen significant digits drop the binary noise: 1.005 *
    // 100 prints as 100.5, which std::round takes to 101. The clamp comes before the cast because
    // converting a double outside the int32_t range is undefined.
    auto byText = [](double v) {
        const double r = std::round(QString::number(v * 100.0, 'g', 15).toDouble());
        return r >= 2147483647.0 ? INT32_MAX : r <= -2147483648.0 ? INT32_MIN : int32_t(r);
    };
    std::vector<double> values;
    // Covers -200 to 200 in steps of a thousandth, so each half cent in that span is hit.
    for (int k = -200000; k <= 200000; ++k) values.push_back(k / 1000.0);
    // Places values just below, on and just above a half cent at growing magnitudes, where a
    // double has fewer digits left for the fraction. The largest base lies close to INT32_MAX /
    // 100, about 21474836.47.
    for (double base : {0.0, 7.0, 999.0, 123456.0, 9999999.0, 21474836.0})
        for (double near : {0.004999999, 0.005, 0.0050000001, 0.00499999999999, 0.00500000000001, 0.0049999949,
                            0.0049999951, 0.00499999})
            for (double sign : {1.0, -1.0}) values.push_back(sign * (base + near));
    // A fixed seed repeats the same sequence on each run. The span of 3e7 either way goes past
    // what fits in 32 bits, so the clamped ends are met as well.
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> any(-3e7, 3e7);
    for (int i = 0; i < 200000; ++i) values.push_back(any(random));
    // ASSERT stops at the first mismatch rather than printing thousands, and 17 digits identify
    // the failing double exactly.
    for (double v : values) ASSERT_EQ(backoffice::RoundToHundredths(v), byText(v)) << std::setprecision(17) << v;
}

TEST(RecordImages, CashMediaReachThePLUStoreOnlyAsDenominationsNumbered1To20000) {
    // Both bounds are inclusive, and number 5 is refused for its "N" alone.
    struct Case {
        int number;
        const char* denomination;
        bool stored;
    } cases[] = {{1, "Y", true}, {20000, "Y", true}, {20001, "Y", false}, {0, "Y", false}, {5, "N", false}};
    for (const Case& c : cases) {
        objects::rows::TCashMedia media;
        media.Set(QStringLiteral("LogicalID"), c.number);
        media.Set(QStringLiteral("Description"), QStringLiteral("Five dollar note long"));
        media.Set(QStringLiteral("Denomination"), QString::fromLatin1(c.denomination));
        tillstore::Record<tillstore::ProdStruct> plu;
        EXPECT_EQ(backoffice::CopyCashMediaToProduct(media, plu), c.stored) << c.number;
        // A refused medium is judged by the return value; its record is not examined.
        if (!c.stored) continue;
        EXPECT_EQ(plu.number(), c.number);
        EXPECT_EQ(plu.PLV(1), 100000100);
        EXPECT_EQ(plu.PLV(10), 100000100);
        // The 21 characters of the description are cut to 19.
        EXPECT_EQ(plu.description(), QStringLiteral("Five dollar note lo"));
        EXPECT_EQ(plu.bytes().u8(25), 0);
    }
}

TEST(RecordImages, RulesFrom21OnGiveNumberZeroOnly) {
    objects::venue::TRule rule;
    rule.LogicalID = 21;
    rule.Description = QStringLiteral("Happy hour");
    tillstore::Record<tillstore::RuleStruct> r;
    backoffice::CopyRuleToRecord(rule, r);
    EXPECT_EQ(r.number(), 0);
    EXPECT_EQ(r.bytes().u8(4), 0);
    // The same record is used again, so this also shows that a valid number replaces the zero left
    // by rule 21.
    rule.LogicalID = 20;
    rule.RuleTypeID = 50;
    backoffice::CopyRuleToRecord(rule, r);
    EXPECT_EQ(r.number(), 20);
    EXPECT_EQ(r.ruleType(), 2);
}

TEST(RecordImages, KeyIndexAndTheValueListsOfFourKeyTypes) {
    EXPECT_EQ(backoffice::KeyRecordIndex(305), 5);
    EXPECT_EQ(backoffice::KeyRecordIndex(300), 0);
    // The result has eight slots, and those without a usable number take the key type's filler:
    // 255, 60000, 300 or 65535. For type 60, 270 is accepted and 271 is not. Reading ends at the
    // first bad field, so in "65535,9,x,4" the 4 is lost along with the x.
    struct Case {
        int type;
        const char* text;
        std::array<uint16_t, 8> values;
    } cases[] = {
        {60, "1,270,3", {1, 270, 3, 255, 255, 255, 255, 255}},
        {60, "271", {255, 255, 255, 255, 255, 255, 255, 255}},
        {82, "", {60000, 60000, 60000, 60000, 60000, 60000, 60000, 60000}},
        {84, "300,1", {300, 1, 300, 300, 300, 300, 300, 300}},
        {264, "65535,9,x,4", {65535, 9, 65535, 65535, 65535, 65535, 65535, 65535}},
    };
    for (const Case& c : cases) {
        auto v = backoffice::KeyValueList(c.type, QString::fromLatin1(c.text));
        // Asserted because the value is dereferenced on the next line.
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(*v, c.values) << c.type << " " << c.text;
    }
    // A key type without a value list yields an empty optional, not a list of fillers.
    EXPECT_FALSE(backoffice::KeyValueList(61, QStringLiteral("1")).has_value());
}

// The second argument is the highest number allowed, here 10: "11,2" gives nothing, because 11
// ends the reading before 2 is reached. Blanks around a number are accepted, an empty field is
// not, and 0 counts as a number.
TEST(IDLists, NumbersStopAtTheFirstFieldThatIsNotOne) {
    struct Case {
        const char* text;
        std::vector<uint32_t> numbers;
    } cases[] = {{"5,7", {5, 7}},         {"5,x,7", {5}},        {"", {}},          {" 3 , 4", {3, 4}},
                 {"3,,4", {3}},            {"99999999999", {}},   {"11,2", {}},      {"-1", {}},
                 {"0,4", {0, 4}}};
    for (const Case& c : cases) EXPECT_EQ(ReadIDList(QString::fromLatin1(c.text), 10), c.numbers) << c.text;
    QStringList many;
    // i % 10 + 1 runs through 1 to 10, so no field exceeds the limit and the length is what is
    // tested: 10000 numbers come back in full unless the third argument caps the count.
    for (int i = 0; i < 10000; ++i) many << QString::number(i % 10 + 1);
    EXPECT_EQ(ReadIDList(many.join(QLatin1Char(',')), 10).size(), 10000u);
    EXPECT_EQ(ReadIDList(many.join(QLatin1Char(',')), 10, 4).size(), 4u);
}

class Records : public JobTest {};

TEST_P(Records, TillRecordFromTheBackOffice) {
    addLocation(4);
    addTill(9, 7, 4, 512, 300, QStringLiteral("A twenty char name!!"));
    // A version packs two numbers: 1310781 = 20 * 65536 + 61, so the code version is 61 and the
    // build 20. RAMVersion is one higher, giving a required code version of 62 and showing that
    // the two columns are not mixed up.
    Exec(QStringLiteral("update tblTill set Version = '1310781', RAMVersion = 1310782, DoorDelay = 250 where LogicalID = 9"));
    // Eleven ports: the eleventh lands in entry 0.
    for (int k = 1; k <= 11; ++k)
        Exec(QStringLiteral("insert into tblTillPort (ID, TillID, ListPosition, PortNumber, PortTypeID, BaudRate) "
                            "values (%1, 109, %2, %3, %4, 9600)").arg(500 + k).arg(k).arg(k).arg(k == 11 ? 30 : 1));
    tillstore::Record<tillstore::TillStruct> till;
    till.SetDefaults();
    ASSERT_TRUE(backoffice::LoadTillRecordFromSQL(QStringLiteral("GLOBAL"), 9, till, true));
    EXPECT_EQ(till.tillId(), 9);
    // The name field starts at byte 2 and keeps 16 characters, here "A twenty char na", followed
    // by a zero at byte 18. The length argument 16 cuts the literal to match.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(till.data()) + 2, 17), QByteArray("A twenty char nam", 16) + QByteArray(1, '\0'));
    EXPECT_EQ(till.bytes().u8(18), 0);
    EXPECT_EQ(till.areaNumber(), 4);
    EXPECT_EQ(till.deviceType(), 7);
    EXPECT_EQ(till.deviceOption(), 250);
    EXPECT_EQ(till.totalMemory(), 512);
    EXPECT_EQ(till.availableMemory(), 300);
    EXPECT_EQ(till.codeVersion(), 1310781 & 0xFFFF);
    EXPECT_EQ(till.build(), 1310781 >> 16);
    EXPECT_EQ(till.requiredCodeVersion(), 1310782 & 0xFFFF);
    // Ten entries exist, and list position k goes to entry (k - 1) % 10. Position 10 lands in
    // entry 9, and position 11 wraps round to entry 0 and replaces position 1.
    EXPECT_EQ(till.port(0).port(), 11);
    EXPECT_EQ(till.port(0).deviceKind(), 30);
    EXPECT_EQ(till.port(9).port(), 10);
    EXPECT_TRUE(backoffice::TillHasPortType30(QStringLiteral("GLOBAL"), 9));

    addTill(3, 1, 0);
    EXPECT_FALSE(backoffice::TillHasPortType30(QStringLiteral("GLOBAL"), 3)) << "no ports";
    EXPECT_FALSE(backoffice::TillHasPortType30(QStringLiteral("GLOBAL"), 44)) << "unknown till";
    // A marker value: if the failed load below wrote a till number, 1234 would be gone.
    till.setTillId(1234);
    EXPECT_FALSE(backoffice::LoadTillRecordFromSQL(QStringLiteral("GLOBAL"), 44, till, true));
    EXPECT_EQ(till.tillId(), 1234) << "the record keeps what it had";
}

TEST_P(Records, ALongRAMFileNameIsCutTo254CharactersAndLeavesTheRequiredVersion) {
    addLocation(4);
    addTill(9, 7, 4);
    // PostgreSQL's column holds 255 characters; SQLite keeps all 300.
    const QString name = (QStringLiteral("C:\\Code\\") + QString(292, QLatin1Char('r')))
                             .left(backend() == framework::db::TBackend::PostgreSQL ? 255 : 300);
    Exec(QStringLiteral("update tblTill set RAMFile = '%1', RAMVersion = 77 where LogicalID = 9").arg(name));
    tillstore::Record<tillstore::TillStruct> till;
    till.SetDefaults();
    ASSERT_TRUE(backoffice::LoadTillRecordFromSQL(QStringLiteral("GLOBAL"), 9, till, true));
    // The file name field begins at byte 262 and takes 255 bytes, 254 characters and the closing
    // zero. Both engines store more than 254, so the cut is made on either of them.
    const QByteArray ram(reinterpret_cast<const char*>(till.data()) + 262, 255);
    EXPECT_EQ(ram, name.left(254).toLatin1() + QByteArray(1, '\0'));
    // The long name must not spill over the version, which still reads 77.
    EXPECT_EQ(till.requiredCodeVersion(), 77);
}

INSTANTIATE_TEST_SUITE_P(Engines, Records, DB_ENGINES);

// Tills kept by the till kind itself (every column of its table).
class TillKindRecords : public JobTest {
protected:
    void SetUp() override {
        // The kinds have to be in place by the time the base set-up runs.
        objects::venue::InstallTillKinds();
        JobTest::SetUp();
    }
};

// The modes, version and card reader a till is saved with reach the till
// record built from its row.
TEST_P(TillKindRecords, ModesSavedThroughTheKindReachTheTillRecord) {
    // The rows cover mode values 0 to 2 and versions with both halves set, with a zero build (600)
    // and with all 32 bits set, which as int32_t is -1.
    struct Case {
        int till, kitchen, receipt, journal, drawer;
        int32_t version;
        bool magStripe;
    } cases[] = {{21, 0, 0, 0, 0, 0, false},
                 {22, 1, 2, 0, 1, 1310781, true},
                 {23, 2, 1, 2, 0, int32_t(0xFFFFFFFFu), false},
                 {24, 2, 2, 2, 2, 600, true}};
    for (const Case& c : cases) {
        objects::venue::TTill t;
        t.LogicalID = c.till;
        t.Description = QStringLiteral("Till %1").arg(c.till);
        t.SetKitchenModeAsInteger(c.kitchen);
        t.SetReceiptModeAsInteger(c.receipt);
        t.SetJournalModeAsInteger(c.journal);
        t.SetDrawerModeAsInteger(c.drawer);
        t.Version = c.version;
        t.MagStripe = c.magStripe;
        t.Save();
        // Save has to have given the till a row ID; without a stored row the load below would have
        // nothing to read.
        ASSERT_GT(t.ID, 0) << c.till;
    }
    // Loading starts after the last till is saved, so picking the wrong row among the four would
    // show up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.till);
        tillstore::Record<tillstore::TillStruct> till;
        till.SetDefaults();
        ASSERT_TRUE(backoffice::LoadTillRecordFromSQL(QStringLiteral("GLOBAL"), uint16_t(c.till), till, false));
        EXPECT_EQ(till.tillId(), c.till);
        EXPECT_EQ(till.kitchenMode(), c.kitchen);
        EXPECT_EQ(till.receiptMode(), c.receipt);
        EXPECT_EQ(till.journalMode(), c.journal);
        // The drawer mode is read as a 32-bit number straight from byte 5601 of the record.
        EXPECT_EQ(till.bytes().i32(5601), c.drawer) << "drawer mode";
        // The cast to unsigned matters for version -1: both halves must read 65535, whereas
        // shifting the signed value would give -1.
        EXPECT_EQ(till.codeVersion(), uint32_t(c.version) & 0xFFFF);
        EXPECT_EQ(till.build(), uint32_t(c.version) >> 16);
        EXPECT_EQ(till.magStripe(), c.magStripe ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, TillKindRecords, DB_ENGINES);

} // namespace
} // namespace backofficetest
