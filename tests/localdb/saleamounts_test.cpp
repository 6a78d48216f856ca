/*
 * Checks the arithmetic and texts of sale lines, the points and account balances of members, and
 * the loyalty conditions that scale points. The Stores fixture installs the program-wide record
 * stores, hooks and settings that the functions work on, and its destructor takes the stores and
 * hooks away again. Balance tests follow one change through the customer record, the local table
 * and the hooks, which note their calls in the fixture's lists. Byte offsets are used directly
 * where a record has no accessor in the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include "localdb/localtablemaint.h"
#include "localdb/writers.h"
#include "tillstore/staffrecords.h"
#include "tests/localdb/fixture.h"
#include "tillstore/hashstruct.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/saleamounts.h"
#include "tillstore/systemsettings.h"

using namespace tillstore;
using localdbtest::record;

namespace {

// The program's record stores in a fresh program folder, with the local
// tables linked in at the analysis edition.
struct Stores : localdbtest::Db {
    localdbtest::FakeSources src;
    // Member IDs passed to the markTillsForMember hook, in call order.
    QList<uint32_t> marked;
    // Codes of the member requests started through the hook; nothing is sent, so a test reads here
    // whether a request would have gone out.
    QList<int> requests;
    bool online = true;
    Stores() {
        RecordStores::install(RecordStores::Create());
        EXPECT_TRUE(localdb::UpgradeLocalTables(*data, src));
        // The hooks capture this fixture by address, so they must not outlive it.
        SaleAmountHooks h;
        h.markTillsForMember = [this](uint32_t m) { marked << m; };
        h.tillOnline = [this](uint16_t) { return online; };
        h.startMemberRequest = [this](int code, uint32_t, const QString&, int64_t, platform::ByteView) { requests << code; };
        h.currencySymbol = [] { return QStringLiteral("$"); };
        SetSaleAmountHooks(h);
        data->InstallTillStoreLinks([] { return 3; });
        // The settings are program-wide too. Zeroing them keeps switches set by an earlier test
        // from changing the result of the next.
        SystemSettings().view().fill(0, SystemSettingsStruct::Size, 0);
    }
    // This body runs before the members and the Db base are destroyed, so hooks and stores are
    // gone before the lists, the database and the folder they refer to.
    ~Stores() {
        SetSaleAmountHooks({});
        RecordStores::install(nullptr);
    }
    // A member with its customer record and index entry.
    void addMember(uint16_t number, uint32_t memberId, double points, int32_t balance, bool member = true) {
        QByteArray c = record(int(CustomerStruct::Size), number);
        CustomerStruct v{platform::ByteView(c)};
        v.setName("Ann");
        v.setLoyaltyMember(member ? 1 : 0);
        v.setAccountHolder(1);
        v.setMemberID(memberId);
        v.setPointsBalance(points);
        v.setAccountBalance(balance);
        // The record, the index entry and the table row belong together: the index leads from
        // member ID to customer number, the number finds the record, and balance changes are
        // expected in the table as well.
        ASSERT_TRUE(RecordStores::instance()->customers().PutRecord(number, c.constData()));
        RecordStores::instance()->memberIndex().Insert(memberId, number);
        localdb::SaveCustomerToDB(data->qryGeneral, platform::ByteView(c), 0);
    }
    // Returns a view onto the stored bytes, not a copy, so a call after an update shows the new
    // values. The number must have been added before.
    CustomerStruct customer(uint16_t number) {
        uint8_t* p = nullptr;
        RecordStores::instance()->customers().GetRecordPointer(number, p);
        return CustomerStruct(platform::ByteView(p, CustomerStruct::Size));
    }
};

// Builds a loyalty condition. Days count from 0 for Sunday, and 7 for both days means every day.
// Bit 0 in the sets at 4 and 259 makes it apply to all the number pairs tested below. The two
// times take 6 bytes each, at 518 and 524, and the percentage follows at 530.
QByteArray condition(uint16_t number, uint16_t startDay, TimeRecord start, uint16_t endDay, TimeRecord end, uint16_t pct) {
    QByteArray c = record(555, number);
    platform::ByteView v(c);
    v.setSetBit(4, 0, true);
    v.setSetBit(259, 0, true);
    v.setU16(514, startDay);
    v.setU16(516, endDay);
    start.write(reinterpret_cast<uint8_t*>(c.data()) + 518);
    end.write(reinterpret_cast<uint8_t*>(c.data()) + 524);
    v.setU16(530, pct);
    return c;
}

} // namespace

TEST(SaleAmounts, RoundHalfUpRoundsHalvesAwayFromZero) {
    // Despite the name, a negative half goes down: -2.5 gives -3, so a refund rounds to the same
    // size as the sale it reverses.
    const std::pair<double, int64_t> cases[] = {{2.5, 3}, {2.4, 2}, {0, 0}, {-2.5, -3}, {-2.3, -2}, {-2.7, -3}, {-0.4, 0}};
    for (auto [v, want] : cases) EXPECT_EQ(RoundHalfUp(v), want) << v;
}

TEST(SaleAmounts, ScaledNumbers) {
    // The ten-thousands digit tells the number of decimals and the other four digits the value:
    // 20125 is 0125 with two decimals, 1.25. The sign travels separately because the encoded
    // number is unsigned.
    EXPECT_DOUBLE_EQ(DecodeScaledNumber(20125, 1), 1.25);
    EXPECT_DOUBLE_EQ(DecodeScaledNumber(12, -1), -12);
    // 10015 is 1.5, and 1.5 times 200 is 300. The product is then rounded to a whole number,
    // halves away from zero.
    EXPECT_DOUBLE_EQ(ScaleByEncodedQuantity(10015, 200), 300);
    EXPECT_DOUBLE_EQ(ScaleByEncodedQuantity(10011, -3), -3);  // -3.3, a refund line
    EXPECT_DOUBLE_EQ(ScaleByEncodedQuantity(10015, -5), -8);  // -7.5
    struct Case { double value; uint16_t scaled; int sign; };
    // Only four digits fit. 12.3456 with three decimals would need 12346, above 9999, so it is
    // kept as 1235 with two decimals: 21235.
    const Case cases[] = {{12, 12, 1}, {9999, 9999, 1}, {1.25, 20125, 1}, {-3.5, 10035, -1}, {0.001, 30001, 1}, {12.3456, 21235, 1}};
    for (const Case& c : cases) {
        int sign = 1;
        const uint16_t s = EncodeScaledNumber(c.value, sign);
        EXPECT_EQ(s, c.scaled) << c.value;
        EXPECT_EQ(sign, c.sign) << c.value;
        // This value lost digits when it was encoded, so it cannot come back the same and is left
        // out of the round trip.
        if (c.value != 12.3456) {
            EXPECT_NEAR(DecodeScaledNumber(s, sign), c.value, 1e-9);
        }
    }
    int sign = 1;
    // A number too large for four digits is held at 9999 and does not spill into the digit that
    // counts decimals.
    EXPECT_EQ(EncodeScaledNumber(123456, sign), 9999);
}

TEST(SaleAmounts, TextsAndLevels) {
    Stores s;
    // Whole numbers and the rest, negative zero (written unsigned), halves
    // (away from zero), wide numbers, no decimals and many.
    const struct { double value; int decimals; const char* text; } fixed[] = {
        {2.456, 2, "2.46"}, {-1, 0, "-1"}, {1, 2, "1.00"}, {0, 2, "0.00"}, {-0.0, 2, "0.00"}, {-0.0, 0, "0"},
        {-3, 3, "-3.000"}, {12345, 0, "12345"}, {999999999999999, 2, "999999999999999.00"},
        {-999999999999999, 1, "-999999999999999.0"}, {1e15, 2, "1000000000000000.00"}, {2.5, 1, "2.5"},
        {0.5, 0, "1"}, {2.5, 0, "3"}, {-2.5, 0, "-3"}, {1, -1, "1.000000"}, {7, 33, "7.000000000000000000000000000000000"},
        {7, 32, "7.00000000000000000000000000000000"}, {1e20, 0, "100000000000000000000"},
    };
    // A negative count of decimals gives six, as printf does when its precision is negative.
    for (const auto& f : fixed) EXPECT_EQ(FormatFixed(f.value, f.decimals), QString::fromLatin1(f.text)) << f.value << " " << f.decimals;
    QString amount = "   12.50";
    InsertCurrencySymbol(amount);
    // The symbol takes the place of padding just before the digits, so the text stays 8 characters
    // wide and columns keep their alignment. A text with no leading space has no room and is left
    // unchanged, as the last of these checks shows.
    EXPECT_EQ(amount, "  $12.50");
    // Starts from the hooks in force so that replacing one keeps the others.
    SaleAmountHooks h = SaleAmountHooksInForce();
    h.currencySymbol = [] { return QStringLiteral("kr"); };
    SetSaleAmountHooks(h);
    amount = "   12.50";
    InsertCurrencySymbol(amount);
    EXPECT_EQ(amount, " kr12.50");
    amount = "12.50";
    InsertCurrencySymbol(amount);
    EXPECT_EQ(amount, "12.50");
    // Levels from 100 up are looked up by their number less 100: 102 reads map[2], which is 9. For
    // 103 the entry is 0, meaning not mapped, so level 3 itself is used. Level 7 is returned as it
    // is.
    const uint8_t map[5] = {0, 0, 9, 0, 0};
    EXPECT_EQ(MapPriceLevel(102, map), 9);
    EXPECT_EQ(MapPriceLevel(103, map), 3);
    EXPECT_EQ(MapPriceLevel(7, map), 7);
}

TEST(SaleAmounts, ItemNames) {
    Stores s;
    QByteArray p = record(572, 5);
    platform::ByteView(p).setTextZ(6, 20, "Coke");
    platform::ByteView(p).setU16(26, 3);
    ASSERT_TRUE(RecordStores::instance()->store(StoreKind::PLU).PutRecord(5, p.constData()));
    QByteArray c = record(44, 3);
    platform::ByteView(c).setU8(21, 1);
    platform::ByteView(c).setU16(40, 20);
    ASSERT_TRUE(RecordStores::instance()->store(StoreKind::Category).PutRecord(3, c.constData()));
    QByteArray area(2776, '\0');
    area[2727] = 1;
    double total = 0;
    QString text;
    // Starts at a value no check expects, so the results below prove that the call wrote it.
    uint8_t instruction = 9;
    // 20005 is PLU 5 sold as a modifier: the name is found under 5 and put in braces. The same PLU
    // under its plain number adds its 150 to the total further down.
    EXPECT_TRUE(PLUItemName(reinterpret_cast<const uint8_t*>(area.constData()), total, 20005, 150, text, instruction));
    EXPECT_EQ(text, "{Coke}");
    EXPECT_EQ(instruction, 1);
    EXPECT_EQ(total, 0);  // modifiers are not summed
    PLUItemName(reinterpret_cast<const uint8_t*>(area.constData()), total, 5, 150, text, instruction);
    EXPECT_EQ(text, "Coke");
    EXPECT_EQ(total, 150);
    // The area may be null, and a PLU that is not in the store is named by its number.
    PLUItemName(nullptr, total, 77, 10, text, instruction);
    EXPECT_EQ(text, "PLU 77");
    EXPECT_EQ(instruction, 0);
    // Numbers the PLU list does not hold: a modifier's (20001 to 40000) in
    // braces, by its number less 20000.
    const struct { uint16_t plu; const char* text; } unknown[] = {
        {20077, "{PLU 77}"}, {0, "PLU 0"}, {20000, "PLU 20000"}, {20001, "{PLU 1}"}, {40000, "{PLU 0}"},
        {40001, "PLU 40001"}, {65535, "PLU 65535"},
    };
    // The number shown for a modifier is the remainder after dividing by 20000, so 40000, the last
    // of the range, gives 0.
    for (const auto& u : unknown) {
        PLUItemName(nullptr, total, u.plu, 10, text, instruction);
        EXPECT_EQ(text, QString::fromLatin1(u.text)) << u.plu;
    }
}

TEST(MemberBalances, LogLinesAndBalances) {
    Stores s;
    s.addMember(2, 5001, 1234.75, 800);
    platform::takeUnsunkActivity();
    double points = 0;
    EXPECT_EQ(LogMemberBalance(5001, points, true), 1);
    EXPECT_DOUBLE_EQ(points, 1234.75);
    int32_t balance = 0;
    // With false as the last argument the name line is left out; the expected log has the account
    // line alone.
    LogAccountBalance(5001, balance, false);
    EXPECT_EQ(balance, 800);
    LogMemberBalance(77, points, true);
    // The log cuts the points to 1234 while the caller receives 1234.75. For an unknown member the
    // balance is logged as 0, not as the value the variable still held.
    EXPECT_EQ(platform::takeUnsunkActivity(),
              (QStringList{"    Ann             ", "Mem #5001 balance 1234", "Acc #5001 balance 800",
                           "    Unknown         ", "Mem #77 balance 0"}));
}

TEST(MemberBalances, UpdateMemberBalanceChangesPointsEverywhere) {
    Stores s;
    s.addMember(2, 5001, 10, 0);
    s.addMember(3, 5002, 10, 0, false);
    QByteArray out;
    // The amount is in hundredths of a point and is taken off: 10 - 250 / 100 = 7.5. The new
    // balance must show in the stored record, the returned copy and the table, and the record is
    // marked as changed.
    EXPECT_EQ(UpdateMemberBalance(5001, 0, 250, &out), 1);
    EXPECT_DOUBLE_EQ(s.customer(2).pointsBalance(), 7.5);
    EXPECT_EQ(s.customer(2).changed(), 1);
    EXPECT_EQ(CustomerStruct(platform::ByteView(out)).pointsBalance(), 7.5);
    EXPECT_EQ(s.texts("select Points from tblCustomer where MemberID = 5001"), QStringList{"7.5"});
    EXPECT_EQ(s.marked, QList<uint32_t>{5001});  // member link off
    // With the last amount 0 the one before it is used, also taken off: -300 adds 3 points, and
    // 7.5 becomes 10.5.
    EXPECT_EQ(UpdateMemberBalance(5001, -300, 0, nullptr), 1);  // the fallback when the amount is 0
    EXPECT_DOUBLE_EQ(s.customer(2).pointsBalance(), 10.5);
    // Not a member, unknown, or no change: nothing happens.
    EXPECT_EQ(UpdateMemberBalance(5002, 0, 100, nullptr), 1);
    EXPECT_DOUBLE_EQ(s.customer(3).pointsBalance(), 10);
    EXPECT_EQ(UpdateMemberBalance(999, 0, 100, nullptr), 1);
    EXPECT_EQ(UpdateMemberBalance(5001, 0, 0, nullptr), 1);
    EXPECT_DOUBLE_EQ(s.customer(2).pointsBalance(), 10.5);
}

TEST(MemberBalances, AddMemberPointsAndTheMemberLinks) {
    Stores s;
    s.addMember(2, 5001, 0, 100);
    QByteArray till = record(5726, 4);
    // Kind 0 changes the account, which holds whole numbers: 100 + 50.9 is stored as 150. No
    // request starts because the link is off.
    EXPECT_EQ(AddMemberPoints(0, platform::ByteView(till), 5001, 50.9, 0), 1);
    EXPECT_EQ(s.customer(2).accountBalance(), 150);
    EXPECT_DOUBLE_EQ(s.values("select Balance from tblCustomer").value(0).toDouble(), 150);
    EXPECT_TRUE(s.requests.isEmpty());
    // Link 1 on with its second switch: a request with code kind + 4.
    platform::ByteView settings = SystemSettings().view();
    settings.setU8(2299, 1);
    settings.setU8(50, 1);
    AddMemberPoints(0, platform::ByteView(till), 5001, -20, 1);
    EXPECT_EQ(s.customer(2).accountBalance(), 130);
    EXPECT_EQ(s.requests, QList<int>{5});
    // The area's own settings replace the system ones when it says so.
    QByteArray area = record(2776, 6);
    // This area carries its own settings with the link off, so no second request goes out although
    // the system settings still have it on.
    area[2178] = 0;
    ASSERT_TRUE(RecordStores::instance()->store(StoreKind::Area).PutRecord(6, area.constData()));
    AddMemberPoints(6, platform::ByteView(till), 5001, 1, 1);
    EXPECT_EQ(s.requests.size(), 1);
    // Same call as the one that started a request, but with the till offline; the count stays at
    // 1.
    s.online = false;
    AddMemberPoints(0, platform::ByteView(till), 5001, 1, 1);
    EXPECT_EQ(s.requests.size(), 1);
}

TEST(MemberBalances, RedeemEntry) {
    Stores s;
    SystemSettings().view().setU16(2084, 250);
    // Room for three entries of 8 bytes. Entry 1 is therefore read back at offsets 8 to 15.
    QByteArray entries(24, '\0');
    double total = 0;
    AddMemberRedeemEntry(1, platform::ByteView(entries), 130, total);  // 130 / 25 = 5.2 -> 6
    platform::ByteView e(entries);
    EXPECT_EQ(e.i16(8), -6);
    EXPECT_EQ(e.u16(10), 100);
    EXPECT_EQ(e.i32(12), 250);
    EXPECT_DOUBLE_EQ(total, 600);
    // Both signs round away from zero, so a redemption and its reversal cancel: the total goes up
    // by 600 and back to 0.
    AddMemberRedeemEntry(2, platform::ByteView(entries), -130, total);  // -5.2 -> -6
    EXPECT_DOUBLE_EQ(total, 0);
}

TEST(Loyalty, ConditionsAcrossTheWeekAndEveryDay) {
    // Friday 17:00 to Monday 09:00.
    QByteArray c = condition(1, 5, {0, 0, 17}, 1, {0, 0, 9}, 150);
    platform::ByteView v(c);
    const DateRecord sunday{15, 3, 2026}, wednesday{18, 3, 2026}, friday{13, 3, 2026};
    // Confirms the weekday numbering on which the conditions below rely.
    ASSERT_EQ(DayOfWeek(sunday), 0);
    // The span starts on day 5 and ends on day 1, so it passes the end of the week. Sunday, day 0,
    // lies inside it at any hour, while the times matter on the first and last day.
    EXPECT_TRUE(LoyaltyConditionActive(v, {0, 0, 12}, sunday));
    EXPECT_FALSE(LoyaltyConditionActive(v, {0, 0, 12}, wednesday));
    EXPECT_TRUE(LoyaltyConditionActive(v, {0, 0, 17}, friday));
    EXPECT_FALSE(LoyaltyConditionActive(v, {59, 59, 16}, friday));
    QByteArray daily = condition(2, 7, {0, 0, 11}, 7, {0, 30, 14}, 150);
    EXPECT_TRUE(LoyaltyConditionActive(platform::ByteView(daily), {59, 30, 14}, wednesday));  // seconds ignored
    EXPECT_FALSE(LoyaltyConditionActive(platform::ByteView(daily), {0, 31, 14}, wednesday));
}

TEST(Loyalty, PercentFromApplyingConditions) {
    Stores s;
    QByteArray entries(16, '\0');
    double total = 1000;
    // With no condition stored the result is the plain 100 percent: 400 comes off the total and
    // the entry is not touched.
    EXPECT_EQ(LoyaltyConditionPercent({0, 0, 12}, {18, 3, 2026}, 1, 3, platform::ByteView(entries), 5, 400, total), 100);
    EXPECT_DOUBLE_EQ(total, 600);
    EXPECT_EQ(platform::ByteView(entries).i16(8), 0);
    ListStruct& conds = RecordStores::instance()->store(StoreKind::LoyaltyCondition);
    ASSERT_TRUE(conds.PutRecord(1, condition(1, 7, {0, 0, 0}, 7, {0, 59, 23}, 150).constData()));
    QByteArray otherTill = condition(2, 7, {0, 0, 0}, 7, {0, 59, 23}, 50);
    // Moves the second condition from bit 0 to bit 9, so it no longer applies to number 3 but does
    // to number 9.
    platform::ByteView(otherTill).setSetBit(259, 0, false);
    platform::ByteView(otherTill).setSetBit(259, 9, true);
    ASSERT_TRUE(conds.PutRecord(2, otherTill.constData()));
    total = 1000;
    // Only the first condition applies: 150 percent of 400 is 600, which leaves 400 of the 1000.
    // The entry records -6 with the percentage beside it.
    EXPECT_EQ(LoyaltyConditionPercent({0, 0, 12}, {18, 3, 2026}, 1, 3, platform::ByteView(entries), 5, 400, total), 150);
    EXPECT_DOUBLE_EQ(total, 400);
    EXPECT_EQ(platform::ByteView(entries).i16(8), -6);
    EXPECT_EQ(platform::ByteView(entries).u16(10), 150);
    total = 0;
    // With number 9 both conditions apply and their percentages add up: 150 + 50 = 200.
    EXPECT_EQ(LoyaltyConditionPercent({0, 0, 12}, {18, 3, 2026}, 0, 9, platform::ByteView(entries), 5, 100, total), 200);
}
