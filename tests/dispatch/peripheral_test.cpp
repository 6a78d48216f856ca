#include <gtest/gtest.h>

#include <QDateTime>

#include "dispatch/families.h"
#include "dispatch/peripheral.h"
#include "dispatch/processstruct.h"
#include "platform/clock.h"
#include "services/programhooks.h"
#include "tests/dispatch/fixture.h"
#include "tillstore/liststruct.h"
#include "tillstore/hashstruct.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/storeiterators.h"
#include "tillstore/staffrecords.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"

using namespace dispatch;
using namespace tillstore;
using dispatchtest::bytes;

namespace {

struct TestClock : platform::Clock {
    QDateTime at = QDateTime(QDate(2024, 5, 6), QTime(12, 0, 0));
    QDateTime now() const override { return at; }
};

// 'D', the port, the text and the byte the till ends it with.
Process_Struct portMessage(uint16_t till, uint8_t port, const QByteArray& text) {
    const QByteArray b = bytes({'D', port}) + text + bytes({0});
    return Process_Struct(till, reinterpret_cast<const uint8_t*>(b.constData()), int(b.size()), 0, 0, QString());
}

class PeripheralTest : public dispatchtest::DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        ep = online(5);
        TillStruct t = addTill(5);
        t.setName(QStringLiteral("Pool"));
        t.setAreaNumber(4);
    }
    void TearDown() override {
        SystemSettings().setTimeChargeRate(1.0);
        DispatchTest::TearDown();
    }
    void addMember(uint16_t record, uint32_t memberId, double points, uint16_t type = 0) {
        std::vector<uint8_t> c(CustomerStruct::Size, 0);
        CustomerStruct v{platform::ByteView(c.data(), c.size())};
        v.setNumber(record);
        v.setName(QStringLiteral("Ann"));
        v.setLoyaltyMember(1);
        v.setMemberID(memberId);
        v.setPointsBalance(points);
        v.setMemberType(type);
        ASSERT_TRUE(RecordStores::instance()->customers().PutRecord(record, c.data()));
        RecordStores::instance()->memberIndex().Insert(memberId, record);
    }
    double points(uint32_t memberId) {
        const uint8_t* p = FindMemberByID(memberId);
        return p ? CustomerStruct(platform::ByteView(const_cast<uint8_t*>(p), CustomerStruct::Size)).pointsBalance()
                 : -1;
    }
    void send(uint8_t port, const QByteArray& text) {
        Process_Struct m = portMessage(5, port, text);
        HandlePeripheralMessage(m);
    }
    // The audit journal's lines written since `before`, without the H lines.
    QStringList entriesSince(const QByteArray& before) {
        QStringList out;
        for (const QString& l : QString::fromLatin1(journal().mid(before.size())).split("\r\n", Qt::SkipEmptyParts))
            if (!l.startsWith("H, ")) out << l;
        return out;
    }
    TestClock clock;
    platform::ScopedClock fixed{&clock};
    SRMStruct ep;
};

} // namespace

// A member's session: port 5 starts it, port 9 ends it and charges the
// whole minutes at the settings' rate per minute to the member's points;
// the M line carries minutes x rate with the fraction dropped.
TEST_F(PeripheralTest, SessionsOnPortsFiveAndNineChargeTheWholeMinutes) {
    const struct {
        const char* name;
        bool started;
        QByteArray endCard;
        int seconds;
        double rate;
        double charged;
        QString moneyLine;
    } cases[] = {
        {"125 s at 0.50", true, "12345678", 125, 0.50, 1.00, "M, 12345678, 1"},
        {"185 s at 1.25", true, "12345678", 185, 1.25, 3.75, "M, 12345678, 3"},
        {"under a minute", true, "12345678", 59, 0.50, 0, "M, 12345678, 0"},
        {"another card", true, "87654321", 600, 0.50, 0, "M, 0, 0"},
        {"no start swipe", false, "12345678", 600, 0.50, 0, "M, 0, 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        addMember(3, 12345678, 20.0);
        SystemSettings().setTimeChargeRate(c.rate);
        if (c.started) send(5, ";12345678?");
        EXPECT_EQ(till(5).memberSessionNumber(), c.started ? 12345678u : 0u);
        clock.at = clock.at.addSecs(c.seconds);
        const QByteArray before = journal();
        send(9, ";" + c.endCard + "?");
        EXPECT_DOUBLE_EQ(points(12345678), 20.0 - c.charged);
        const QStringList after = QString::fromLatin1(journal().mid(before.size())).split("\r\n", Qt::SkipEmptyParts);
        ASSERT_EQ(after.size(), 2);
        EXPECT_TRUE(after[0].startsWith("H, 5, -1, ")) << after[0].toStdString();
        EXPECT_EQ(after[1], c.moneyLine);
        EXPECT_EQ(till(5).memberSessionStart(), 0u);
        EXPECT_EQ(till(5).memberSessionNumber(), 0u);
        // Every swipe is answered 'Q', then with the member's line.
        ASSERT_GE(queue.sent.size(), 2u);
        EXPECT_EQ(queue.sent[queue.sent.size() - 2].bytes, bytes({'Q'}));
        queue.sent.clear();
    }
}

// The member number of a swiped text: its digits, or the digits a card mask
// takes ('X' a digit, '-' skips, any other character must match), read as
// a signed 32-bit number taken modulo 1 000 000 000.
TEST(PeripheralMemberNumbers, DigitsAndCardMasks) {
    const struct {
        QByteArray text, mask;  // no mask: the digits alone
        uint32_t member;
    } cases[] = {
        {";12345678?", "-XXXXXXXX", 12345678},
        {";1234=5678?", "-XXXX-XXXX", 12345678},
        {"A123", "AXXX", 123},
        {"B123", "AXXX", 0},
        {"12a4", "XXXX", 124},
        {"", "XXXX", 0},
        {"12a4", "", 124},
        {"abc", "", 0},
        {"2000000001", "", 1},
        {"12345678901", "", 0},
    };
    for (const auto& c : cases) {
        const uint32_t n = c.mask.isEmpty() ? MemberNumberFromDigits(c.text, int(c.text.size()))
                                            : MemberNumberThroughMask(c.text, int(c.text.size()), c.mask);
        EXPECT_EQ(n, c.member) << c.text.constData() << " through " << c.mask.constData();
    }
}

// A door node's swipe opens the door for a member whose type has entry 48
// in the till's area (the drawer command, H and M lines with amount 0);
// any other member only gets its "String % to #" line.
TEST_F(PeripheralTest, DoorNodeOpensOnlyForAMemberTypeWithEntryFortyEight) {
    till(5).SetDeviceType(11);
    std::vector<uint8_t> a(AreaStruct::Size, 0);
    AreaStruct area(platform::ByteView(a.data(), a.size()));
    area.setNumber(4);
    area.setName(QStringLiteral("Pool"));
    platform::ByteView(a.data(), a.size()).setI32(1060 + 4 * 2, 48);
    platform::ByteView(a.data(), a.size()).setI32(1060 + 4 * 3, 47);
    RecordStores::instance()->store(StoreKind::Area).AddRecord(a.data(), a.data(), true);
    addMember(3, 555, 0, 2);
    addMember(4, 666, 0, 3);
    const struct {
        QByteArray card;
        bool opens;
        QStringList journalLines;
    } cases[] = {
        {"555", true, {"M, 555, 0"}},
        {"666", false, {}},
        {"777", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card.constData());
        queue.sent.clear();
        const QByteArray before = journal();
        lines();
        send(2, c.card);
        const QStringList posted = lines();
        EXPECT_TRUE(posted.contains("String % to # " + QString::fromLatin1(c.card)));
        EXPECT_EQ(posted.contains("Sent door command to Pool, Loyalty# " + QString::fromLatin1(c.card)), c.opens);
        EXPECT_EQ(entriesSince(before), c.journalLines);
        ASSERT_EQ(queue.sent.size(), c.opens ? 2u : 1u);
        EXPECT_EQ(queue.sent[0].bytes, bytes({'Q'}));
        if (c.opens) {
            EXPECT_EQ(queue.sent[1].bytes, bytes({'O'}));
        }
    }
}

// What every port message leaves in the activity journal: the port and the
// till's text escaped as the journal's own lines are, so a CR or LF never
// breaks a line; an ordinary till's port text also goes to the audit
// journal; a port above 11 is only acknowledged and journalled.
TEST_F(PeripheralTest, PortTextsAreJournalledEscapedAndOnlyKnownPortsActOnThem) {
    const struct {
        uint8_t port;
        QByteArray text;
        QString line;
        QStringList audit;
    } cases[] = {
        {3, "AB\x01", "Port Msg In: Port# 3, String AB\\01", {"V, 5, 3, \"AB\\01\""}},
        {3, "a\r\nb,\"c", "Port Msg In: Port# 3, String a\\0D\\0Ab\\2C\\22c", {"V, 5, 3, \"a\\0D\\0Ab\\2C\\22c\""}},
        {12, "line\r\nbreak", "Port Msg In: Port# 12, String line\\0D\\0Abreak", {}},
        {5, "Card\r\n4111111111111234", "Port Msg In: Port# 5, String Card\\0D\\0A************1234", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        queue.sent.clear();
        const QByteArray before = journal();
        lines();
        send(c.port, c.text);
        const QStringList posted = lines();
        ASSERT_FALSE(posted.isEmpty());
        EXPECT_EQ(posted[0], c.line);
        for (const QString& l : posted) EXPECT_FALSE(l.contains('\r') || l.contains('\n')) << l.toStdString();
        if (c.port != 5) {
            EXPECT_EQ(entriesSince(before), c.audit);
            ASSERT_EQ(queue.sent.size(), 1u);
        }
        ASSERT_FALSE(queue.sent.empty());
        EXPECT_EQ(queue.sent[0].bytes, bytes({'Q'}));
    }
}

namespace {
// What the member services were asked for, one text per request.
class RecordingMembers final : public MemberServices {
public:
    bool StartMemberNodeRequest(int code, uint32_t, const QString& linkText, uint8_t, const TillStruct&, char,
                                const SRMStruct&) override {
        asked << QStringLiteral("node %1 %2").arg(code).arg(linkText);
        return true;
    }
    bool QueueRoomInterfaceMessage(int type, uint32_t, const TillStruct&, const SRMStruct&) override {
        asked << QStringLiteral("room %1").arg(type);
        return true;
    }
    bool StartMemberRequest(int kind, uint32_t, uint16_t, int mode, const TillStruct&, char, const SRMStruct&) override {
        asked << QStringLiteral("request %1 mode %2").arg(kind).arg(mode);
        return true;
    }
    QStringList asked;
};
} // namespace

// Which service answers a member port. The system's link 1 is the member
// node; the till's area has links of its own: link 1 off, link 0 the area's
// node. The area's link 1 holds in file mode only, its link 0 (port 11) in
// both modes; in SQL mode the back office's option 184 "L" makes every
// member port use the loyalty library (mode 3), which a session swipe
// answers with the server's own line and a look-up with the member worker.
TEST_F(PeripheralTest, TheMemberLinkOfAPortByModeAreaAndOption184) {
    std::vector<uint8_t> a(AreaStruct::Size, 0);
    AreaStruct area(platform::ByteView(a.data(), a.size()));
    area.setNumber(4);
    area.setUseGlobalMemberSettings(0);
    area.setMemberLink1On(0);
    area.setMemberLink0On(1);
    area.setMemberLink0Path(QStringLiteral("/area/node0"));
    RecordStores::instance()->store(StoreKind::Area).AddRecord(a.data(), a.data(), true);
    SystemSettingsStruct& s = SystemSettings();
    s.setMemberLink1On(1);
    s.setMemberLink1Path(QStringLiteral("/system/node"));
    s.setMemberLink0On(0);
    RecordingMembers members;
    MemberServices* before = Members();
    RegisterMemberServices(&members);
    QString option184;
    const auto optionBefore = services::Hooks().systemOption.function();
    services::Hooks().systemOption = [&](int id) -> std::optional<QString> {
        if (id == 184 && !option184.isEmpty()) return option184;
        return std::nullopt;
    };
    struct Restore {
        MemberServices* services;
        std::function<std::optional<QString>(int)> option;
        ~Restore() {
            RegisterMemberServices(services);
            services::Hooks().systemOption = option;
            SystemSettings().setSqlMode(0);
            SystemSettings().setMemberLink1On(0);
            SystemSettings().setMemberLink0On(0);
        }
    } restore{before, optionBefore};
    const struct {
        bool sql;
        const char* option;
        uint8_t port;
        QStringList asked;
    } cases[] = {
        {false, "", 5, {}},
        {false, "", 10, {}},
        {false, "", 11, {"node 1 /area/node0"}},
        {false, "L", 10, {}},
        {true, "", 5, {"node 2 /system/node"}},
        {true, "", 9, {"node 2 /system/node"}},
        {true, "", 10, {"node 0 /system/node"}},
        {true, "", 11, {"node 1 /area/node0"}},
        {true, "T", 10, {"node 0 /system/node"}},
        {true, "L", 5, {}},
        {true, "L", 9, {}},
        {true, "L", 10, {"request 0 mode 3"}},
        {true, "L", 11, {"request 1 mode 3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 mode, option %2, port %3").arg(c.sql ? "SQL" : "file", c.option).arg(c.port).toStdString());
        SystemSettings().setSqlMode(c.sql ? 1 : 0);
        option184 = QLatin1String(c.option);
        members.asked.clear();
        queue.sent.clear();
        send(c.port, c.port < 10 ? QByteArray("5") : QByteArray("12 "));
        EXPECT_EQ(members.asked, c.asked);
        // A session swipe no service takes is answered with the line.
        if (c.port < 10 && c.asked.isEmpty()) {
            EXPECT_EQ(queue.sent.size(), 2u);
        }
    }
}
