#include <gtest/gtest.h>

#include "dispatch/families.h"
#include "dispatch/memberentries.h"
#include "tests/dispatch/fixture.h"
#include "tillstore/hashstruct.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/storeiterators.h"
#include "tillstore/staffrecords.h"
#include "tillstore/systemsettings.h"

using namespace dispatch;
using namespace tillstore;
using dispatchtest::bytes;

namespace {

// The update engine's builders stand in with entries that carry the member
// number (4 bytes) and the name (16 bytes), and a capacity the test sets.
// As the real builders do, member number 0 gets no entry.
struct Builder final : MemberEntryBuilder {
    int perMessage = 8;
    int MaxRecordsPerMessage(int headerLength, int entrySize, const SRMStruct&) override {
        EXPECT_EQ(headerLength, 5);
        EXPECT_EQ(entrySize, 28);
        return perMessage;
    }
    void AddMemberEntry(QByteArray& entries, const uint8_t* customer, const TillStruct&) override {
        add(entries, customer, 'e');
    }
    void AddMemberEntryWithPriceLevel(QByteArray& entries, const uint8_t* customer, const TillStruct&) override {
        add(entries, customer, 'p');
    }
    static void add(QByteArray& entries, const uint8_t* customer, char tag) {
        const CustomerStruct c(platform::ByteView(const_cast<uint8_t*>(customer), CustomerStruct::Size));
        if (c.MemberID() == 0) return;
        QByteArray e(28, '\0');
        platform::ByteView(e).setU32(0, c.MemberID());
        const QByteArray name = c.name().toLatin1().left(16);
        e.replace(4, name.size(), name);
        e[27] = tag;
        entries += e;
    }
};

// One member entry message as sent: kind, and the entries' numbers and names.
struct Sent {
    int kind = -1;   // -1: the 'p' 'O' notice
    QList<uint32_t> members;
    QStringList names;
    int priority = 0;
};

class MemberEntryTest : public dispatchtest::DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        RegisterMemberEntryBuilder(&builder);
        SystemSettings().setPointsRedemptionDivisor(0x1234);
        ep = online(5);
        addTill(5);
        for (uint32_t id : {121u, 125u}) addMember(uint16_t(id - 100), id);
    }
    void TearDown() override {
        RegisterMemberEntryBuilder(nullptr);
        DispatchTest::TearDown();
    }
    void addMember(uint16_t record, uint32_t memberId) {
        std::vector<uint8_t> c(CustomerStruct::Size, 0);
        CustomerStruct v{platform::ByteView(c.data(), c.size())};
        v.setNumber(record);
        v.setName(QStringLiteral("Ann"));
        v.setMemberID(memberId);
        ASSERT_TRUE(RecordStores::instance()->customers().PutRecord(record, c.data()));
        RecordStores::instance()->memberIndex().Insert(memberId, record);
    }
    // What was queued, decoded; every message checked for its frame.
    QList<Sent> sent() {
        QList<Sent> out;
        for (const auto& s : queue.sent) {
            EXPECT_EQ(s.kind, 18);
            EXPECT_EQ(s.tillId, 5);
            Sent d;
            d.priority = s.priority;
            if (s.bytes == QByteArray("pO\x34\x12", 4)) {
                out << d;
                continue;
            }
            EXPECT_EQ(s.bytes.left(4), bytes({0x00, 0x55, 0x55, 'a'}));
            EXPECT_EQ((s.bytes.size() - 5) % 28, 0);
            d.kind = uint8_t(s.bytes[4]);
            for (qsizetype at = 5; at + 28 <= s.bytes.size(); at += 28) {
                QByteArray e = s.bytes.mid(at, 28);
                d.members << platform::ByteView(e).u32(0);
                d.names << QString::fromLatin1(e.mid(4, 16).constData());
            }
            out << d;
        }
        queue.sent.clear();
        return out;
    }
    Builder builder;
    SRMStruct ep;
};

QList<uint32_t> range(uint32_t from, uint32_t to) {
    QList<uint32_t> r;
    for (uint32_t n = from; n <= to; ++n) r << n;
    return r;
}

} // namespace

// A request names one member or, with '*', a block of ten; each message
// takes as many entries as the link allows, and the last one goes out also
// when it holds none. Unknown members are answered by name "Unknown" and
// their number; member 0 gets no entry. The price-level form starts with
// the 'p' 'O' notice.
TEST_F(MemberEntryTest, RequestsAreAnsweredInMessagesTheLinkTakes) {
    const struct {
        const char* name;
        bool withPriceLevel;
        char selector;
        uint32_t member;
        int perMessage;
        QList<QList<uint32_t>> messages;
    } cases[] = {
        {"a block of ten, 8 a message", false, '*', 12, 8, {range(120, 127), range(128, 129)}},
        {"a block of ten, 10 a message", false, '*', 12, 10, {range(120, 129), {}}},
        {"a block of ten, 3 a message", false, '*', 12, 3, {range(120, 122), range(123, 125), range(126, 128), {129}}},
        {"one known member", false, ' ', 125, 8, {{125}}},
        {"one unknown member", false, ' ', 77, 8, {{77}}},
        {"member 0", false, ' ', 0, 8, {{}}},
        {"with price levels", true, '*', 12, 8, {range(120, 127), range(128, 129)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        builder.perMessage = c.perMessage;
        if (c.withPriceLevel)
            SendMemberEntriesWithPriceLevel(till(5), ep, c.selector, c.member);
        else
            SendMemberEntries(till(5), ep, c.selector, c.member);
        QList<Sent> got = sent();
        if (c.withPriceLevel) {
            ASSERT_FALSE(got.isEmpty());
            EXPECT_EQ(got.front().kind, -1) << "the notice first";
            EXPECT_EQ(got.front().priority, 1);
            got.removeFirst();
        }
        ASSERT_EQ(got.size(), c.messages.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.withPriceLevel ? 2 : 1) << i;
            EXPECT_EQ(got[i].priority, 1) << i;
            EXPECT_EQ(got[i].members, c.messages[i]) << i;
            for (qsizetype k = 0; k < got[i].members.size(); ++k) {
                const uint32_t m = got[i].members[k];
                EXPECT_EQ(got[i].names[k], m == 121 || m == 125 ? "Ann" : "Unknown") << m;
            }
        }
    }
}

// A prepared member-entry message (the room interface's) is split into
// messages of as many entries as the link takes, priority 2, order kept; one
// with price levels is followed by the 'p' 'O' notice.
TEST_F(MemberEntryTest, PreparedMessagesAreSplitToTheLink) {
    builder.perMessage = 4;
    const struct {
        uint8_t kind;
        int entries;
        QList<int> split;
        bool notice;
    } cases[] = {
        {1, 4, {4}, false},
        {1, 9, {4, 4, 1}, false},
        {1, 0, {0}, false},
        {2, 5, {4, 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        QByteArray message = memberentry::Header(c.kind);
        for (int i = 0; i < c.entries; ++i) {
            QByteArray e(28, '\0');
            platform::ByteView(e).setU32(0, uint32_t(1000 + i));
            message += e;
        }
        EXPECT_TRUE(SendMemberEntryMessages(till(5), ep, message, c.entries));
        QList<Sent> got = sent();
        ASSERT_EQ(got.size(), c.split.size() + (c.notice ? 1 : 0));
        uint32_t next = 1000;
        for (qsizetype i = 0; i < c.split.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.kind);
            EXPECT_EQ(got[i].priority, 2);
            EXPECT_EQ(got[i].members, range(next, next + uint32_t(c.split[i]) - 1)) << i;
            next += uint32_t(c.split[i]);
        }
        if (c.notice) {
            EXPECT_EQ(got.back().kind, -1);
            EXPECT_EQ(got.back().priority, 1);
        }
    }
}
