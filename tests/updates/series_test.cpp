// The location, member, clerk, till, system and tax series byte for byte.
#include <gtest/gtest.h>
#include <map>

#include "platform/clock.h"
#include "platform/localtables.h"
#include "tests/support/fixedclock.h"
#include "tests/updates/senderfixture.h"
#include "tillstore/clerkclock.h"
#include "tillstore/devicerecords.h"
#include "tillstore/staffrecords.h"
#include "tillstore/tenderrecords.h"
#include "updates/backoffice.h"

using namespace updates;
using senderfixture::hex;
using senderfixture::SenderTest;
using tillstore::Record;

namespace {

// Puts the two header bytes, 112 and the sub-code, before the value, so settingByte(13, 0) is
// expected on the line as 70 0D 00.
QByteArray setting(int sub, const QByteArray& value) { return updates::MessageHeader(112, uint8_t(sub)) + value; }
QByteArray settingByte(int sub, int v) { return setting(sub, QByteArray(1, char(v))); }

class AreaTest : public SenderTest {
protected:
    AreaTest() {
        area.SetDefaults();
        area.setNumber(3);
    }
    // Returns everything queued since the queue was last emptied, not just this call's messages,
    // so a test that sends twice clears queue.messages in between. The changed flag is taken but
    // not checked.
    QList<QByteArray> send(int deviceType, uint16_t version) {
        bool changed = false;
        EXPECT_TRUE(SendAreaUpdate(nullptr, area, 0, 7, deviceType, version, PriceLevelSet{}, &endpoint, changed));
        return payloads();
    }
    // Boils a series down to one number per message, so that a whole order fits in one comparison.
    // A 112 message gives its sub-code; another message gives its first byte negated, so 'J' shows
    // as -74 and can't be mistaken for a sub-code. A one-byte message such as 'J' has no second
    // byte, which is why the first byte is tested before m[1] is read.
    static QList<int> subCodes(const QList<QByteArray>& p) {
        QList<int> out;
        for (const QByteArray& m : p) out << (uint8_t(m[0]) == 112 ? uint8_t(m[1]) : -uint8_t(m[0]));
        return out;
    }
    Record<tillstore::AreaStruct> area;
};

TEST_F(AreaTest, MaskFirstAndAFerrulGetsNothingElse) {
    area.setDataInputMask(QStringLiteral("-XXXXXXXX-------------------"));
    const QList<QByteArray> p = send(16, 600);
    // An ASSERT, because the lines below index the list and must not run when it is shorter.
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0], setting(19, QByteArray("-XXXXXXXX-------------------") + QByteArray(12, '-')));
    EXPECT_EQ(p[1], QByteArray("J"));
}

TEST_F(AreaTest, OldCodeVersionGetsTheCommonPartWithoutTheNewerSettings) {
    tillstore::SystemSettings().setCardTypeChoice(11);
    tillstore::SystemSettings().setCardAuthorisationChoice(12);
    tillstore::SystemSettings().setCardExpiryChoice(13);
    tillstore::SystemSettings().setCardTipsChoice(14);
    area.setTipMode(0);
    // 286 is 0x011E, and setting 3 has a single byte for the delay, so 1E (30) is what the test
    // expects as its first value byte.
    area.setIdleDelay(30 + 256);
    area.setScrollRate(5);
    area.setScrollMode(1);
    const QList<QByteArray> p = send(1, 450);
    // Without a till record there is no current price level: 'L' goes.
    EXPECT_EQ(subCodes(p), (QList<int>{19, 101, -'L', 91, 18, 28, 45, 18, 31, 15, 3, 5, 2, 12, 0, 1, 202, 26, 17, 97, 107,
                                       105, -'J'}));
    // The words go low byte first and in another order than they are set above: expiry 13, card
    // type 11, authorisation 12. The tips choice 14 does not appear while the area's tip mode is
    // 0; the fourth word is 0.
    EXPECT_EQ(p[1], setting(101, hex("0D 00 0B 00 0C 00 00 00")));
    // The sixth byte carries nothing and is sent as 0.
    EXPECT_EQ(p[10], setting(3, hex("1E 05 01 00")));
    // Of the 23 messages the closing 'J' has tag 0, while the one before it, at index 21, has tag
    // 22, its position counted from 1.
    EXPECT_EQ(tag1s().last(), 0);
    EXPECT_EQ(tag1s()[21], 22);
}

TEST_F(AreaTest, CurrentCodeVersionCarriesEveryRow) {
    area.setTipMode(1);
    area.setFamilyNumber(256);
    const QList<QByteArray> p = send(1, 600);
    // Against the list for version 450 there are nine more messages: 96 after 19, the run from 32
    // to 40 after 45, and 59 and 61 after 17. The tip mode and family number differ from that test
    // too. Sub-code 18 occurs twice in both lists, so looking it up by indexOf finds just the
    // first.
    EXPECT_EQ(subCodes(p), (QList<int>{19, 96, 101, -'L', 91, 18, 28, 45, 32, -'k', 70, 39, 64, 40, 18, 31, 15, 3, 5,
                                       2, 12, 0, 1, 202, 26, 17, 59, 61, 97, 107, 105, -'J'}));
    EXPECT_EQ(p[8], setting(32, hex("02 00")));  // suite catering
    EXPECT_EQ(p[9].size(), 38);
    EXPECT_EQ(uint8_t(p[9][33]), 5);
}

TEST_F(AreaTest, TrailerSplitsAfterTwoHundredAndFiftyFourBytes) {
    struct Case { int length; int first, second; };
    for (const Case& c : {Case{300, 254, 46}, Case{100, 100, 0}}) {
        queue.messages.clear();
        // The text is cut over settings 1 and 202, each with a two-byte header. 300 bytes give
        // messages of 254 + 2 and 46 + 2 bytes. With 100 bytes all of it fits in the first, yet
        // 202 is still sent, as a bare header of 2 bytes.
        area.bytes().setRawText(401, 513, QByteArray(c.length, 'T'));
        const QList<QByteArray> p = send(16 + 1, 600);  // device 17: plain common part
        const QList<int> subs = subCodes(p);
        const QByteArray first = p[subs.indexOf(1)], second = p[subs.indexOf(202)];
        EXPECT_EQ(first.size(), c.first + 2) << c.length;
        EXPECT_EQ(second.size(), c.second + 2) << c.length;
    }
}

TEST_F(AreaTest, NoDrinkingAgeCheckSendsItsNeutralValues) {
    // An age limit of 0 overrides what the area holds: mode 2 goes out as 0 and sale limit 4 as
    // 255. With the limit at 18 the area's own 2 and 4 are sent. The three settings are taken from
    // the end of the series, just before the closing 'J'.
    tillstore::SystemSettings().setDrinkingAgeLimit(0);
    area.setAgeVerificationMode(2);
    area.setAgeSaleLimit(4);
    const QList<QByteArray> p = send(1, 600);
    EXPECT_EQ(p.mid(p.size() - 4, 3), (QList<QByteArray>{settingByte(97, 0), settingByte(107, 255), settingByte(105, 0)}));
    queue.messages.clear();
    tillstore::SystemSettings().setDrinkingAgeLimit(18);
    const QList<QByteArray> q = send(1, 600);
    EXPECT_EQ(q.mid(q.size() - 4, 3), (QList<QByteArray>{settingByte(97, 2), settingByte(107, 4), settingByte(105, 18)}));
}

// Seat assignments come from the back office in SQL mode.
struct Seats : BackOfficeUpdateSource {
    bool LoadTillArea(UpdateThread*, uint16_t, const tillstore::AreaStruct&, const tillstore::TillStruct*) override {
        return false;
    }
    std::vector<std::pair<int, QByteArray>> TillPrompts(UpdateThread*) override { return {}; }
    std::optional<QString> SystemOption(UpdateThread*, int) override { return std::nullopt; }
    std::optional<uint16_t> StockNumber(UpdateThread*, int) override { return std::nullopt; }
    std::vector<BackOfficeDiscount> DiscountTypes(UpdateThread*) override { return {}; }
    // Ignores the number asked for and hands out one configuration, number 3, with 25 ranges from
    // "0" to "100" up to "24" to "124". The area asks for 5, so the 3 in the expected bytes shows
    // that the number comes from the answer.
    std::vector<SeatConfiguration> SeatAssignment(UpdateThread*, int32_t) override {
        SeatConfiguration c{3, "Seat", 10, {}};
        for (int i = 0; i < 25; ++i) c.ranges.emplace_back(QByteArray::number(i), QByteArray::number(i + 100));
        return {c};
    }
};

TEST_F(AreaTest, SeatRangesFillMessagesOfTenRecords) {
    Seats seats;
    InstallBackOfficeUpdateSource(&seats);
    tillfakes::ScopedSqlMode sql(true);
    area.setSeatConfiguration(5);
    send(15, 600);
    // The source is a local of this test and is installed by pointer, so it is taken out again
    // before it goes out of scope.
    InstallBackOfficeUpdateSource(nullptr);
    const QList<QByteArray> p = payloads();
    EXPECT_EQ(p[1], hex("06 0A 00"));
    // Each seat message has a 20-byte head (three bytes, a 16-byte name, one byte) and records of
    // 22 bytes, two texts of 11 each. The 25 ranges split into 10, 10 and 5: 20 + 10 * 22 = 240
    // twice, then 130.
    EXPECT_EQ(p[2].size(), 240);
    EXPECT_EQ(p[3].size(), 240);
    EXPECT_EQ(p[4].size(), 20 + 5 * 22);
    EXPECT_EQ(p[2].left(20), hex("06 0A 03") + QByteArray("Seat").leftJustified(16, '\0') + hex("0A"));
    EXPECT_EQ(p[2].mid(20, 22), QByteArray("0").leftJustified(11, '\0') + QByteArray("100").leftJustified(11, '\0'));
}

// Members against an area that admits all 256 member types, so what keeps a member out of a series
// here is not its type. Type 0 has price level -1, which gives the key 255 in the entries.
class MemberTest : public SenderTest {
protected:
    MemberTest() {
        area.SetDefaults();
        till.setTillId(7);
        till.setDeviceTypeByte(1);
        till.setCodeVersion(600);
        for (unsigned t = 0; t < 256; ++t) area.setInSet(tillstore::AreaStruct::MemberTypeSet, t, true);
        area.setMemberTypePriceLevel(0, -1);
        area.setUseGlobalMemberSettings(0);
        area.setMemberData(0);
    }
    // The points balance has a fraction on purpose: 12.9 is expected in the message as the whole
    // number 12, cut off and not rounded.
    void addMember(uint16_t number, uint32_t id) {
        Record<tillstore::CustomerStruct> c;
        c.setNumber(number);
        c.setName(QStringLiteral("Member %1").arg(number));
        c.setLoyaltyMember(1);
        c.setMemberID(id);
        c.setPointsBalance(12.9);
        put(tillstore::StoreKind::Customer, c);
    }
    Record<tillstore::AreaStruct> area;
    Record<tillstore::TillStruct> till;
};

TEST_F(MemberTest, TwentyPendingMembersOnAFullLink) {
    for (int i = 1; i <= 20; ++i) {
        addMember(uint16_t(i), uint32_t(1000 + i));
        // The pending places hold member IDs, not customer numbers, so customer 1 is asked for as
        // 1001.
        till.setPending(tillstore::TillStruct::PendingMembers, i - 1, 1000 + i);
    }
    addMember(30, 5000);  // not pending
    ASSERT_TRUE(SendMemberUpdate(till, &endpoint, area, PriceLevelSet{}));
    const QList<QByteArray> p = payloads();
    ASSERT_EQ(p.size(), 4);
    // An entry takes 28 bytes: ID 4, name 16, price level key 4, points 4. Nine of them and the
    // two-byte header make 254, so 20 members go as 9, 9 and 2, the last message being 2 + 2 * 28
    // = 58 bytes.
    EXPECT_EQ(p[0].size(), 254);
    EXPECT_EQ(p[1].size(), 254);
    EXPECT_EQ(p[2].size(), 58);
    EXPECT_EQ(p[3], QByteArray("J"));
    EXPECT_EQ(p[0].left(2), hex("61 02"));
    // member 1001, "Member 1", the standard key (no member-type level: none), 12 points
    EXPECT_EQ(p[0].mid(2, 28), hex("E9 03 00 00") + QByteArray("Member 1").leftJustified(16, ' ') +
                                   hex("FF 00 00 00 0C 00 00 00"));
    EXPECT_EQ(till.pending(tillstore::TillStruct::PendingMembers, 0), 1001);  // consumed in a copy only
}

TEST_F(MemberTest, NothingPendingSendsNothingAndClearsTheCounter) {
    addMember(1, 1001);
    till.setUpdate(tillstore::ukMembers, 1);
    // No stored member has ID 999. The call still succeeds but queues nothing, not even the
    // closing 'J', and here the caller's own till record is changed: both the counter and the
    // pending place go back to 0.
    till.setPending(tillstore::TillStruct::PendingMembers, 0, 999);
    ASSERT_TRUE(SendMemberUpdate(till, &endpoint, area, PriceLevelSet{}));
    EXPECT_TRUE(queue.messages.empty());
    EXPECT_EQ(till.update(tillstore::ukMembers), 0);
    EXPECT_EQ(till.pending(tillstore::TillStruct::PendingMembers, 0), 0);
}

TEST_F(MemberTest, PriceLevelKeys) {
    // The key depends on the device, the code version, the area's lookup mode and the level of the
    // member's type. Changing the lookup mode from 0 to 2 moves the key for level 48 from 242 to
    // 243, and level -1 gives 255.
    struct Case { uint8_t device; uint16_t version; uint8_t lookup; int32_t level; uint32_t key; };
    const Case cases[] = {
        {1, 600, 0, 48, 242},
        {1, 600, 2, 48, 243},
        {3, 580, 0, 3, 186},
        {7, 600, 0, 12, 215u | (174u << 8) | (101u << 16)},  // 12 not active: place 1
        {7, 600, 0, 2, 215u | (174u << 8) | (102u << 16)},
        {1, 600, 0, -1, 255},
    };
    Record<tillstore::CustomerStruct> c;
    c.setNumber(1);
    c.setMemberID(77);
    c.setMemberType(7);
    for (const Case& k : cases) {
        till.setDeviceTypeByte(k.device);
        till.setCodeVersion(k.version);
        area.setMemberLookupMode(k.lookup);
        area.setMemberTypePriceLevel(7, k.level);
        // Buffer and count start afresh for each case, so the entry lands in the first place,
        // right behind the two header bytes.
        uint8_t buffer[2 + 28] = {};
        int count = 0;
        AddMemberEntryWithPriceLevel(buffer, c, false, count, till, PriceLevelSet{}, area, true);
        EXPECT_EQ(count, 1);
        // The key lies at byte 22, after 2 header bytes, 4 of ID and 16 of name.
        EXPECT_EQ(platform::ByteView(buffer, sizeof buffer).u32(22), k.key) << int(k.device) << " " << k.level;
    }
    // Customer number 0 gets an entry only from code version 601 on.
    c.setNumber(0);
    int count = 0;
    uint8_t buffer[2 + 28] = {};
    till.setCodeVersion(600);
    // Count is both input and result: it stays 0 when the customer is passed over, and goes up by
    // one when an entry is written.
    AddMemberEntry(buffer, c, count, till);
    EXPECT_EQ(count, 0);
    till.setCodeVersion(601);
    AddMemberEntry(buffer, c, count, till);
    EXPECT_EQ(count, 1);
    // Byte 6 is the first of the name. This customer was given no name, and the entry has a zero
    // there.
    EXPECT_EQ(buffer[6], 0);
}

// Clerks from a database in the test's own folder. The area lets in types 0 and 4 alone. Type 4
// has a stored record with user groups 0x1234 and type 0 has none, so one test can show both a
// clerk with levels and one whose levels are 0.
class ClerkTest : public SenderTest {
protected:
    ClerkTest() : db(QStringLiteral("clerks"), home.path()) {
        db.exec(QStringLiteral("create table Clerks (ID integer primary key, Name char(40), Type integer, "
                               "Password integer)"));
        tillstore::SetClerkDatabase(&db);
        area.SetDefaults();
        for (unsigned t = 0; t < 256; ++t) area.setInSet(tillstore::AreaStruct::ClerkTypeSet, t, false);
        area.setInSet(tillstore::AreaStruct::ClerkTypeSet, 4, true);
        area.setInSet(tillstore::AreaStruct::ClerkTypeSet, 0, true);
        Record<tillstore::ClerkTypeStruct> type;
        type.setNumber(4);
        type.setUserGroups(0x1234);
        put(tillstore::StoreKind::ClerkType, type);
        till.setTillId(7);
        till.setDeviceTypeByte(1);
    }
    // The global pointer is cleared here because the body of a destructor runs before the members,
    // and so before db, are destroyed.
    ~ClerkTest() override { tillstore::SetClerkDatabase(nullptr); }
    void clerk(int id, const QString& name, int type, int password) {
        db.exec(QStringLiteral("insert into Clerks values (?, ?, ?, ?)"), {id, name, type, password});
    }
    platform::LocalDatabase db;
    Record<tillstore::AreaStruct> area;
    Record<tillstore::TillStruct> till;
};

TEST_F(ClerkTest, OnlyClerksOfAllowedTypesWithTheirTypesLevels) {
    clerk(1, QStringLiteral("Anne"), 4, 1111);
    clerk(2, QStringLiteral("A name of twenty-two c"), 0, 2222);
    clerk(3, QStringLiteral("Not here"), 5, 3333);
    // A -1 in the first pending place asks for all clerks instead of a single ID.
    till.setPending(tillstore::TillStruct::PendingClerks, 0, -1);
    ASSERT_TRUE(SendClerkUpdate(till, &endpoint, area));
    const QList<QByteArray> p = payloads();
    ASSERT_EQ(p.size(), 2);
    // Entries are 28 bytes as for members: ID, 16 bytes of name, type levels, password. 1111 is
    // 0x0457 and goes as 57 04; 2222 is 0x08AE. Anne is filled up with spaces, and the longer name
    // is cut after 16 characters. Clerk 3 is left out because type 5 is not in the area's set.
    EXPECT_EQ(p[0], hex("61 03") + hex("01 00 00 00") + QByteArray("Anne").leftJustified(16, ' ') +
                        hex("34 12 00 00 57 04 00 00") + hex("02 00 00 00") + QByteArray("A name of twenty") +
                        hex("00 00 00 00 AE 08 00 00"));
    EXPECT_EQ(p[1], QByteArray("J"));
}

TEST_F(ClerkTest, NoneToSendStillClosesTheSeries) {
    clerk(1, QStringLiteral("Anne"), 4, 1111);
    till.setDeviceTypeByte(15);
    ASSERT_TRUE(SendClerkUpdate(till, &endpoint, area));
    // Anne is stored but not pending. Unlike the member series, which then stays silent, this one
    // still sends its 'J', for device type 15 preceded by 06 7F 01.
    EXPECT_EQ(payloads(), (QList<QByteArray>{hex("06 7F 01"), "J"}));
}

TEST_F(ClerkTest, FullReloadSubCodeUnlessTillResetsAreOff) {
    for (int i = 1; i <= 10; ++i) clerk(i, QStringLiteral("C%1").arg(i), 4, i);
    till.setUpdate(tillstore::ukPLUReset, 1);
    ASSERT_TRUE(SendClerkUpdate(till, &endpoint, area));
    const QList<QByteArray> p = payloads();
    ASSERT_EQ(p.size(), 3);
    // Ten clerks go as nine and one. No clerk is marked pending: the PLU reset counter alone
    // brings them all in, and the sub-code is then 103 in place of 3.
    EXPECT_EQ(p[0].size(), 2 + 9 * 28);
    EXPECT_EQ(p[1].size(), 2 + 28);
    EXPECT_EQ(uint8_t(p[0][1]), 103);
    queue.messages.clear();
    // With the first switch answering true the same till gets sub-code 3 again. The switches are
    // emptied right after the call so that they don't reach the tests that follow.
    InstallEngineSwitches({[] { return true; }, {}, {}});
    ASSERT_TRUE(SendClerkUpdate(till, &endpoint, area));
    InstallEngineSwitches({});
    EXPECT_EQ(uint8_t(payloads()[0][1]), 3);
}

// The clerks and clerk types of the back office serving SQL mode, and the
// rows it is asked to queue.
struct ClerkOffice : Seats {
    std::vector<BackOfficeClerk> clerks;
    std::map<int32_t, int32_t> levels;
    QStringList queued;
    // Keeps the callback's contract: a row function that returns false ends the walk.
    void ForEachClerk(UpdateThread*, const std::function<bool(const BackOfficeClerk&)>& row) override {
        for (const BackOfficeClerk& c : clerks)
            if (!row(c)) break;
    }
    // The count is asked first because operator[] on the map would insert an entry for an unknown
    // type. Such a type has levels 0.
    int32_t ClerkTypeLevels(UpdateThread*, int32_t type) override { return levels.count(type) ? levels[type] : 0; }
    // Each row is kept as one text, for example 7, the kind and '' for an empty ID list, so a test
    // can compare the rows as a string list.
    void QueueTillUpdate(uint16_t tillId, int kind, const QString& idList) override {
        queued << QStringLiteral("%1 %2 '%3'").arg(tillId).arg(kind).arg(idList);
    }
};

TEST_F(ClerkTest, SqlModeTakesClerksAndTypeLevelsFromTheServingBackOfficeAndFileModeFromItsStores) {
    clerk(1, QStringLiteral("Anne"), 4, 1111);
    till.setPending(tillstore::TillStruct::PendingClerks, 0, -1);
    ClerkOffice office;
    // The office hands over all three, and the sender still applies the area's type set: Cy, type
    // 5, drops out. Di's type 0 has no entry in levels and goes with 0, while Bo's 0x0102 goes as
    // 02 01.
    office.clerks = {{9, "Bo", 4, 99}, {10, "Cy", 5, 100}, {11, "Di", 0, 101}};
    office.levels = {{4, 0x0102}};
    InstallBackOfficeUpdateSource(&office);
    {
        tillfakes::ScopedSqlMode sql(true);
        ASSERT_EQ(ServingBackOffice(), &office);
        ASSERT_TRUE(SendClerkUpdate(till, &endpoint, area));
    }
    QList<QByteArray> p = payloads();
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0], hex("61 03") + hex("09 00 00 00") + QByteArray("Bo").leftJustified(16, ' ') + hex("02 01 00 00 63 00 00 00") +
                        hex("0B 00 00 00") + QByteArray("Di").leftJustified(16, ' ') + hex("00 00 00 00 65 00 00 00"));
    queue.messages.clear();
    // File mode with the same source installed: the till's own clerks.
    EXPECT_EQ(ServingBackOffice(), nullptr);
    ASSERT_TRUE(SendClerkUpdate(till, &endpoint, area));
    InstallBackOfficeUpdateSource(nullptr);
    p = payloads();
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0].mid(2, 4), hex("01 00 00 00"));
    // Byte 22 starts the levels of the first entry. 0x1234 comes from the stored clerk type
    // record, not from the office's 0x0102.
    EXPECT_EQ(p[0].mid(22, 4), hex("34 12 00 00"));
}

class TillUpdateTest : public SenderTest {
protected:
    TillUpdateTest() {
        till.setTillId(7);
        till.setDeviceTypeByte(1);
        till.setCodeVersion(610);
        till.setName(QStringLiteral("Bar one"));
        for (int k = 0; k < tillstore::TillStruct::PortCount; ++k) till.port(k).Clear();
        tillstore::SystemSettings().setRoundingMode(0);
    }
    // k is the index of the port record from 0, position the port number stored in it, from 1 in
    // these tests. The type is stored as a full 32-bit value because it can also name a port on
    // another till.
    void port(int k, int position, int type) {
        auto p = till.port(k);
        p.setInUse(1);
        p.setPort(position);
        p.setDeviceKind(type);
    }
    Record<tillstore::TillStruct> till;
};

TEST_F(TillUpdateTest, PortsFreeSlotsAndTheTillsModes) {
    port(0, 1, 3);
    port(1, 2, 4);
    port(2, 3, 5);
    // The packed value has the till in the low 16 bits, 5 in the third byte and the port in the
    // top byte.
    port(3, 4, int32_t(9u | (5u << 16) | (2u << 24)));  // a device on till 9's port 2
    till.setForcedPLU(0, 19499);
    ASSERT_TRUE(SendTillUpdate(nullptr, till, &endpoint, 0, nullptr));
    const QList<QByteArray> p = payloads();
    EXPECT_EQ(p[0], settingByte(13, 0));
    EXPECT_EQ(p[1], setting(44, hex("00 00")));  // without an area only the covers PLU
    QList<int> slotsSent;
    for (const QByteArray& m : p)
        if (m[0] == 'Y') slotsSent << uint8_t(m[1]);
    // The linked device at position 4 is sent under slot 8. Slots 4 to 7, which no device of this
    // till takes, follow to be cleared.
    EXPECT_EQ(slotsSent, (QList<int>{1, 2, 3, 8, 4, 5, 6, 7}));
    // Two settings come first, then two messages for each slot: p[2] to p[7] belong to slots 1 to
    // 3, so p[8] is the 'Y' of slot 8 and the message after it carries the link, with till 9 as 09
    // 00.
    const int linked = int(p.indexOf(p[8]));
    EXPECT_EQ(p[linked + 1], hex("5D 08 00 09 00 03 00"));
    EXPECT_EQ(p[2].size(), 43);
    EXPECT_EQ(p[2].mid(0, 11), hex("59 01 00 80 25 03 00 00 00 03 00"));
    EXPECT_EQ(p.mid(p.size() - 7), (QList<QByteArray>{settingByte(85, 0), settingByte(99, 0), settingByte(24, 0),
                                                       settingByte(4, 0), settingByte(22, 0),
                                                       setting(34, QByteArray("Bar one").leftJustified(16, ' ')),
                                                       "J"}));
}

TEST_F(TillUpdateTest, DeviceFiltersAndKitchenMode) {
    Record<tillstore::AreaStruct> area;
    area.setForcedPLU(0, 19499);
    till.setForcedPLU(0, 19499);
    till.setForcedPLU(1, 55);
    till.setKitchenMode(1);
    till.setJournalMode(1);
    ASSERT_TRUE(SendTillUpdate(nullptr, till, &endpoint, 0, &area));
    QList<QByteArray> p = payloads();
    // Four words, low byte first. 19499 is 0x4C2B and goes with its top bit set, as 0xCC2B, so 2B
    // CC; 55 goes unchanged as 37 00.
    EXPECT_EQ(p[1], setting(44, hex("00 00 00 00 2B CC 37 00")));
    EXPECT_TRUE(p.contains(settingByte(99, 1)));
    // Journal mode is 1 in the record, yet setting 24 goes as 0 with kitchen mode on.
    EXPECT_TRUE(p.contains(settingByte(24, 0)));

    queue.messages.clear();
    till.setDeviceTypeByte(2);
    port(0, 1, 3);
    ASSERT_TRUE(SendTillUpdate(nullptr, till, &endpoint, 0, &area));
    p = payloads();
    // Device type 2 gets the two messages of its one used port and the closing 'J': no cleared
    // slots and no settings.
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p[0][0], 'Y');
    EXPECT_EQ(p[2], QByteArray("J"));

    queue.messages.clear();
    till.setDeviceTypeByte(13);
    ASSERT_TRUE(SendTillUpdate(nullptr, till, &endpoint, 0, &area));
    p = payloads();
    EXPECT_EQ(p.size(), 8 * 2 + 2);  // ports, cleared slots, 112/85, 'J'
    EXPECT_EQ(p[p.size() - 2], settingByte(85, 0));
}

class SystemTest : public SenderTest {};

TEST_F(SystemTest, TimeMessageCarriesOverTheYear) {
    // After the header come minute, hour, day, month, year less 1900 and second. 23:50:07 on 31
    // December 2023 plus 15 minutes is 00:05:07 on 1 January 2024, hence 05 00 01 01 7C 07. The
    // second case goes back over a month's end, to 23:50 on 28 February.
    EXPECT_EQ(TimeMessage(QDateTime(QDate(2023, 12, 31), QTime(23, 50, 7)).addSecs(15 * 60)),
              hex("70 06 05 00 01 01 7C 07"));
    EXPECT_EQ(TimeMessage(QDateTime(QDate(2023, 3, 1), QTime(0, 10, 0)).addSecs(-20 * 60)), hex("70 06 32 17 1C 02 7B 00"));
    struct Offset : LineTimeOffsets {
        int OffsetMinutes(const tillstore::SRMStruct&) const override { return 15; }
    } offset;
    InstallLineTimeOffsets(&offset);
    // The clock stands still at the moment used above and the line's offset is again 15 minutes,
    // so the queued payload must equal the first expected one. The clock is declared before the
    // scope that points to it and so outlives it.
    testsupport::FixedClock clock(QDateTime(QDate(2023, 12, 31), QTime(23, 50, 7)));
    platform::ScopedClock scoped(&clock);
    EXPECT_TRUE(SendTimeSync(nullptr, 7, &endpoint, 1));
    InstallLineTimeOffsets(nullptr);
    ASSERT_EQ(queue.messages.size(), 1u);
    EXPECT_EQ(queue.messages[0].payload, hex("70 06 05 00 01 01 7C 07"));
    EXPECT_EQ(queue.messages[0].kind, 18);
    EXPECT_EQ(queue.messages[0].priority, 1);
}

TEST_F(SystemTest, SeriesOrderDiscountsGlyphsAndDataNames) {
    Record<tillstore::DiscountTypeStruct> d;
    d.setNumber(3);
    d.setPercentage(15);
    d.setPriceLevel(2);
    put(tillstore::StoreKind::DiscountType, d);
    Record<tillstore::FontStruct> f;
    f.setNumber(1);
    f.setCharacterCode(65);
    put(tillstore::StoreKind::Font, f);
    Record<tillstore::DataNameStruct> n;
    n.setNumber(1);
    n.setSettingNumber(120);
    n.setValue(513);
    put(tillstore::StoreKind::DataName, n);
    tillstore::SystemSettings().setEuroFont(1);
    Record<tillstore::AreaStruct> area;
    ASSERT_TRUE(SendSystemUpdate(nullptr, area, 7, 590, 3, PriceLevelSet{}, &endpoint, 0));
    const QList<QByteArray> p = payloads();
    // p[4] is compared with itself because it carries the current time, which no fixed bytes can
    // match; its header is checked on its own below.
    EXPECT_EQ(p.mid(0, 5), (QList<QByteArray>{hex("49 00 00 00"), settingByte(8, 1), settingByte(9, 40),
                                              settingByte(7, 20), p[4]}));
    EXPECT_EQ(p[4].left(2), hex("70 06"));
    const QByteArray table = p[7];
    ASSERT_EQ(table.size(), 61);
    EXPECT_EQ(table.mid(1, 3), hex("01 00 00"));
    // Entries of three bytes start at byte 1, so discount 3 begins at 1 + 2 * 3 = 7. It holds
    // price level 2 and then 0x2134, which is 8500: the 85 percent left after a 15 percent
    // discount, in hundredths. The whole table is 1 + 20 * 3 = 61 bytes.
    EXPECT_EQ(table.mid(7, 3), hex("02 34 21"));
    EXPECT_EQ(p[8], hex("36 20 04 06 09 08 1E 08 1C 08 09 06 00 00"));
    EXPECT_EQ(p[9].left(3), hex("36 6B 01"));
    EXPECT_EQ(p[p.size() - 3], hex("70 19 01 00"));
    // A data name goes as a 112 message whose sub-code is its setting number: 120 is 0x78, and the
    // value 513 is 0x0201, sent low byte first.
    EXPECT_EQ(p[p.size() - 2], hex("70 78 01 02"));
    EXPECT_EQ(p.last(), QByteArray("J"));
    EXPECT_EQ(queue.messages[p.size() - 3].kind, 18);
}

TEST_F(SystemTest, OldTillGetsNoDiscountTable) {
    Record<tillstore::AreaStruct> area;
    ASSERT_TRUE(SendSystemUpdate(nullptr, area, 7, 570, 1, PriceLevelSet{}, &endpoint, 0));
    for (const QByteArray& m : payloads()) {
        EXPECT_NE(m[0], ';');
        // 3C and 3E are sub-codes 60 and 62, which a till at version 570 must not get, nor a
        // message starting with ';'.
        EXPECT_FALSE(m.startsWith(hex("70 3C")));
        EXPECT_FALSE(m.startsWith(hex("70 3E")));
    }
}

class TaxTest : public SenderTest {
protected:
    void tax(int n, int style, int rate) { put(tillstore::StoreKind::Tax, tillfakes::taxRecord(n, style, rate)); }
    Record<tillstore::TillStruct> till;
};

TEST_F(TaxTest, RatesOnTopOfThePlainOnes) {
    tax(1, 1, 1000);
    tax(2, 0, 500);
    till.setCodeVersion(600);
    ASSERT_TRUE(SendTaxUpdate(till, PriceLevelSet{}, &endpoint));
    const QList<QByteArray> p = payloads();
    ASSERT_EQ(p.size(), 3);
    ASSERT_EQ(p[0].size(), 111);
    EXPECT_EQ(p[0].mid(2, 2), hex("E8 03"));
    // Each tax entry is 55 bytes behind one leading byte, so the second rate is at 2 + 55 = 57.
    // Tax 2 is charged on the amount with tax 1 in it: 500 raised by 10 percent is 550, or 0x0226.
    // Rates are in hundredths of a percent.
    EXPECT_EQ(p[0].mid(57, 2), hex("26 02"));
    EXPECT_EQ(p[0].mid(8, 16), QByteArray("Tax 1").leftJustified(16, ' '));
    EXPECT_EQ(p[1].size(), 97);
    EXPECT_EQ(p[2], QByteArray("J"));
}

TEST_F(TaxTest, EntryCountAndLevelsOfATillWithTwoLevels) {
    till.setCodeVersion(500);
    ASSERT_TRUE(SendTaxUpdate(till, PriceLevelSet{}, &endpoint));
    // With no tax stored, the rate message is its bare letter without entries, and the series is
    // still closed.
    EXPECT_EQ(payloads(), (QList<QByteArray>{"j", "J"}));
    queue.messages.clear();
    tax(1, 1, 1000);
    till.setCodeVersion(600);
    // Bit n of the mask stands for level n, so 0x6 is levels 1 and 2.
    ASSERT_TRUE(SendTaxUpdate(till, GetActivePriceLevels(uint16_t(0x6)), &endpoint));
    const QList<QByteArray> p = payloads();
    EXPECT_EQ(p[0].size(), 56);
    // Tax 1 at levels 1 and 2 (set), 3 and 4 missing: 1; taxes 2 to 4 cleared records: all levels.
    EXPECT_EQ(p[1].mid(1, 16), QByteArray(16, '\1'));
    EXPECT_EQ(p[1].mid(17), QByteArray(80, '\0'));
}

TEST_F(TaxTest, PriceLevelChangeAndPLUReset) {
    till.setTillId(7);
    till.setScheduledPriceLevel(3);
    ASSERT_TRUE(SendPriceLevelChange(till, &endpoint, PriceLevelSet{}));
    EXPECT_EQ(payloads(), (QList<QByteArray>{hex("4C 03")}));
    EXPECT_EQ(tag1s(), (QList<int>{3}));
    // A sent change is also noted in the caller's till record, as the last price level.
    EXPECT_EQ(till.lastPriceLevel(), 3);

    queue.messages.clear();
    till.setDeviceTypeByte(12);
    till.setGraphicNumber(0, 9);
    ASSERT_TRUE(SendPLUReset(till, GetActivePriceLevels(uint16_t(0x6)), &endpoint, 12));
    EXPECT_EQ(payloads(), (QList<QByteArray>{hex("7A A5 A5 02")}));
    // The reset leaves work behind in the till record: the keypad is marked for an update, the
    // graphic number is wiped and the graphic list state becomes 1.
    EXPECT_EQ(till.update(tillstore::ukKeypad), 1);
    EXPECT_EQ(till.graphicNumber(0), 0);
    EXPECT_EQ(till.graphicListState(), 1);

    // In SQL mode the keypad row the reset asks for is queued through the
    // back office serving the updates.
    queue.messages.clear();
    ClerkOffice office;
    InstallBackOfficeUpdateSource(&office);
    {
        tillfakes::ScopedSqlMode sql(true);
        ASSERT_TRUE(SendPLUReset(till, GetActivePriceLevels(uint16_t(0x6)), &endpoint, 12));
    }
    // Outside SQL mode the same call with the office still installed must queue no row there, so
    // the list compared below holds just the one from the block above.
    ASSERT_TRUE(SendPLUReset(till, GetActivePriceLevels(uint16_t(0x6)), &endpoint, 12));
    InstallBackOfficeUpdateSource(nullptr);
    EXPECT_EQ(office.queued, QStringList{QStringLiteral("7 %1 ''").arg(int(tillstore::ukKeypad))});

    queue.messages.clear();
    InstallEngineSwitches({[] { return true; }, {}, {}});
    // With the first switch on, the reset is refused: the call returns false and nothing reaches
    // the queue.
    EXPECT_FALSE(SendPLUReset(till, PriceLevelSet{}, &endpoint, 12));
    InstallEngineSwitches({});
    EXPECT_TRUE(queue.messages.empty());
}

} // namespace
