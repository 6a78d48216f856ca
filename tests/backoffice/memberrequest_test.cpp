/*
 * Drives backoffice::RunMemberRequest on the calling thread and checks the messages it leaves in
 * the fixture's queue, the journal lines and the audited door pairs. A test inserts its rows,
 * calls request(), then compares shapes(), which reduces a payload to its reply kind and entry
 * count; entryId() and raw offsets look inside an entry. Entries is registered as the member entry
 * builder during set-up, so replies carry entries made by the updates code. Messages pile up
 * across requests, so a test that sends several clears the queue in between. The order of the
 * replies is part of what is checked, because it shows which path answered.
 */
#include <QDate>

#include "backoffice/memberrequest.h"
#include "dispatch/families.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "tests/backoffice/fixture.h"
#include "tillstore/tillrecords.h"
#include "updates/senders.h"
#include "updates/updateframe.h"
#include "updates/tillarea.h"

using namespace backoffice;

namespace backofficetest {
namespace {

// The update engine's member entries, as the program entry registers them.
class Entries final : public dispatch::MemberEntryBuilder {
public:
    int MaxRecordsPerMessage(int header, int size, const tillstore::SRMStruct& ep) override {
        return updates::MaxRecordsPerMessage(uint16_t(header), uint16_t(size), &ep);
    }
    // The updates function writes into a scratch buffer and counts in n; add() decides from n
    // whether anything reaches out.
    void AddMemberEntry(QByteArray& out, const uint8_t* c, const tillstore::TillStruct& till) override {
        add(out, [&](uint8_t* b, int& n) { updates::AddMemberEntry(b, member(c), n, till); });
    }
    // Price levels and area depend on the till alone, so they are looked up before the entry is
    // built and handed over together with the till.
    void AddMemberEntryWithPriceLevel(QByteArray& out, const uint8_t* c, const tillstore::TillStruct& till) override {
        tillstore::Record<tillstore::AreaStruct> area;
        updates::PriceLevelSet levels;
        updates::GetTillAreaAndPriceLevels(till, area, levels);
        add(out, [&](uint8_t* b, int& n) {
            updates::AddMemberEntryWithPriceLevel(b, member(c), false, n, till, levels, area, true);
        });
    }

private:
    // The record is laid directly over the caller's bytes, so c must point at no fewer than
    // CustomerStruct::Size of them. The const_cast is there because ByteView takes a non-const
    // pointer.
    static tillstore::CustomerStruct member(const uint8_t* c) {
        return tillstore::CustomerStruct(platform::ByteView(const_cast<uint8_t*>(c), tillstore::CustomerStruct::Size));
    }
    // Calls f with a zeroed buffer and a count starting at 0. The entry proper begins at b + 2, so
    // the first two bytes are left out of the append. When f leaves n at 0, out stays as it was,
    // which is how a member yields no entry.
    template <class F>
    static void add(QByteArray& out, F f) {
        uint8_t b[2 + updates::MemberEntrySize] = {};
        int n = 0;
        f(b, n);
        if (n > 0) out.append(reinterpret_cast<const char*>(b + 2), updates::MemberEntrySize);
    }
};

// Common ground for the request tests: location 1, till 7 standing there, and three tag statuses,
// of which 3 is inactive.
class MemberRequests : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        // A fatal assertion in the base set-up ends just that function, so without this check the
        // inserts below would run on a fixture that is not ready.
        if (HasFatalFailure()) return;
        // The registry receives a pointer to this fixture's own member, so TearDown has to take it
        // back before the fixture is destroyed.
        dispatch::RegisterMemberEntryBuilder(&entries);
        addLocation(1);
        addTill(7, 1);
        Exec(QStringLiteral("insert into tblTagStatus (ID, Description, IsActive) values (1, 'Open', 'Y'), "
                            "(8, 'Dated', 'Y'), (3, 'Stopped', 'N')"));
    }
    void TearDown() override {
        dispatch::RegisterMemberEntryBuilder(nullptr);
        JobTest::TearDown();
    }
    // Inserts one tag with number as both row ID and logical ID. The name is placed between SQL
    // quotes and must hold no apostrophe; start and end are spliced in bare, so they must be
    // complete SQL expressions such as null or a quoted date. The last two go through a single arg
    // call and are replaced together.
    void tag(int number, const QString& name, int status = 1, double balance = 12.5, double credit = 100,
             const QString& start = QStringLiteral("null"), const QString& end = QStringLiteral("null")) {
        Exec(QStringLiteral("insert into tblTag (ID, LogicalID, Name, TagTypeID, TagStatusID, EventID, MemberID, Balance, "
                            "CreditLimit, StartDate, EndDate) values (%1, %1, '%2', 1, %3, 0, 0, %4, %5, %6, %7)")
                 .arg(number).arg(name).arg(status).arg(balance).arg(credit).arg(start, end));
    }
    // Runs one request of till 7 on this thread.
    void request(int kind, uint32_t number, char selector = 0, int mode = 0, uint16_t version = 600) {
        tillstore::Record<tillstore::TillStruct> till;
        till.SetDefaults();
        till.setTillId(7);
        till.setName(QStringLiteral("Front Bar"));
        till.setCodeVersion(version);
        MemberRequest r;
        r.Kind = kind;
        r.Number = number;
        r.Selector = selector;
        r.Mode = mode;
        // This QByteArray constructor copies the bytes, so the request does not depend on the
        // local till record.
        r.Till = QByteArray(reinterpret_cast<const char*>(till.data()), int(tillstore::TillStruct::Size));
        r.Endpoint.TillID = 7;
        r.Endpoint.Online = 1;
        RunMemberRequest(r);
    }
    // "a1:n" / "a2:n" (reply kind, entries), "pO", "O", other bytes in hex.
    QStringList shapes() const {
        QStringList out;
        for (const auto& m : queue.messages) {
            const QByteArray& p = m.payload;
            // The literal is split before "a" because a hex escape would swallow that letter as a
            // further digit, and the length 4 is given because the text begins with a zero byte.
            // After these four bytes comes the reply kind, then entries of 28 bytes: a payload of
            // 229 bytes is (229 - 5) / 28 = 8 entries.
            if (p.size() >= 5 && p.startsWith(QByteArray("\x00\x55\x55" "a", 4)))
                out << QStringLiteral("a%1:%2").arg(int(p[4])).arg((p.size() - 5) / 28);
            else if (p.startsWith("pO"))
                out << QStringLiteral("pO");
            else
                out << QString::fromLatin1(p.toHex());
        }
        return out;
    }
    // Reads the number at the start of an entry: entry 0 lies at byte 5, entry 1 at 5 + 28 = 33.
    // Both indexes must exist in the queue and the payload.
    uint32_t entryId(int message, int entry) const {
        const QByteArray& p = queue.messages[size_t(message)].payload;
        return platform::ByteView(reinterpret_cast<uint8_t*>(const_cast<char*>(p.constData())), size_t(p.size()))
            .u32(size_t(5 + 28 * entry));
    }
    // Lives as long as the fixture, which the pointer registered in SetUp relies on.
    Entries entries;
};

TEST(MemberAmounts, CentsRoundHalfAwayFromZero) {
    struct Case {
        double amount;
        int32_t cents;
    };
    // 1.255 and 0.285 are stored in binary slightly below the half cent, yet must give 126 and 29,
    // so rounding has to follow the decimal value. Amounts beyond the 32-bit range stop at its
    // ends instead of wrapping.
    for (const Case& c : {Case{-12.35, -1235}, {2.125, 213}, {-2.125, -213}, {-12.341, -1234}, {-0.004, 0},
                          {12.35, 1235}, {0.005, 1}, {-0.005, -1}, {1.255, 126}, {-1.255, -126}, {0.285, 29},
                          {1e12, INT32_MAX}, {-1e12, INT32_MIN}})
        EXPECT_EQ(AmountToCents(c.amount), c.cents) << c.amount;
}

// The limit is 60000. Tag 59999 exists beside clerk 59999, so the order of the replies tells which
// path was taken. With "*" the number stands for a group: 6000 finds card 60000, while 5999 stays
// on the clerk side and finds nothing, although both a clerk and a tag numbered 59999 exist.
TEST_P(MemberRequests, NumbersBelowTheClerkLimitTakeTheClerkPath) {
    tag(60000, QStringLiteral("Card Sixty"));
    tag(59999, QStringLiteral("Tag Clerk"));
    Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FullName) values (40, 59999, 'Ann Lee')"));
    struct Case {
        uint32_t number;
        char selector;
        QStringList replies;
    };
    // The clerk path answers list first, the card path (kind 0) detail first.
    for (const Case& c : {Case{59999, 0, {"a1:1", "a2:1", "pO"}}, Case{60000, 0, {"a2:1", "pO", "a1:1"}},
                          Case{5999, '*', {"a1:0", "a2:0", "pO"}}, Case{6000, '*', {"a2:1", "pO", "a1:1"}}}) {
        queue.messages.clear();
        request(0, c.number, c.selector);
        EXPECT_EQ(shapes(), c.replies) << c.number << c.selector;
    }
}

// Eight entries fill a message, so nine cards need two per reply kind. In the first answer,
// messages 0 and 1 hold the details, 2 is "pO", and 3 and 4 hold the list; the ninth card, 60008,
// must therefore open messages 1 and 4.
TEST_P(MemberRequests, AGroupOfNineCardsIsSentEightAndOneInOrder) {
    for (int i = 0; i < 9; ++i) tag(60000 + i, QStringLiteral("Card %1").arg(i));
    request(0, 6000, '*');
    EXPECT_EQ(shapes(), (QStringList{"a2:8", "a2:1", "pO", "a1:8", "a1:1"}));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(entryId(0, i), uint32_t(60000 + i));
    EXPECT_EQ(entryId(1, 0), 60008u);
    EXPECT_EQ(entryId(4, 0), 60008u);
    queue.messages.clear();
    // Kind 1 sends the list ahead of the details, the reverse of kind 0 for the same cards.
    request(1, 6000, '*');
    EXPECT_EQ(shapes(), (QStringList{"a1:8", "a1:1", "a2:8", "a2:1", "pO"}));
}

TEST_P(MemberRequests, DatedTagsAreValidThroughTheirDaysAndInvalidOnesAreNotSentToOldTills) {
    const QDate today = platform::clock().now().date();
    // SQLite gets the date as plain quoted text, the other engine a typed timestamp literal.
    auto literal = [this](const QDate& d) {
        return backend() == framework::db::TBackend::SQLite ? QStringLiteral("'%1'").arg(d.toString(Qt::ISODate))
                                                             : QStringLiteral("timestamp '%1'").arg(d.toString(Qt::ISODate));
    };
    // The end value is a bare date, which as a timestamp means midnight at the start of today. The
    // tag must still count as valid, so the end day is included in full.
    tag(70001, QStringLiteral("Ends Today"), 8, 1, 1, literal(today.addDays(-3)), literal(today));
    tag(70002, QStringLiteral("Starts Tomorrow"), 8, 1, 1, literal(today.addDays(1)), literal(today.addDays(9)));
    tag(70003, QStringLiteral("No Dates"), 8);
    tag(70004, QStringLiteral("Stopped"), 3);
    struct Case {
        uint32_t number;
        bool valid;
    };
    // An invalid tag is still answered with the same three replies; they just hold no entry.
    // request() defaults to version 600, the last one treated this way.
    for (const Case& c : {Case{70001, true}, {70002, false}, {70003, true}, {70004, false}}) {
        queue.messages.clear();
        request(0, c.number);
        EXPECT_EQ(shapes(), (QStringList{QStringLiteral("a2:%1").arg(c.valid ? 1 : 0), "pO",
                                         QStringLiteral("a1:%1").arg(c.valid ? 1 : 0)}))
            << c.number;
    }
    // A till from version 601 on is told of the invalid tag too.
    queue.messages.clear();
    request(0, 70002, 0, 0, 601);
    EXPECT_EQ(shapes(), (QStringList{"a2:1", "pO", "a1:1"}));
}

TEST_P(MemberRequests, AnEventTagIsValidOnlyAtATillWhoseActiveEventIsItsEvent) {
    Exec(QStringLiteral("insert into tblTagStatus (ID, Description, IsActive) values (7, 'Event', 'Y')"));
    // Event 90 is in progress at the till's location (row 301), event 91 is not.
    Exec(QStringLiteral("insert into tblEvent (ID, LogicalID, Description, ProgressStateID) values (90, 1, 'Gala', 1), "
                        "(91, 2, 'Later', 0)"));
    Exec(QStringLiteral("insert into tblEventLocation (ID, EventID, LocationID) values (1, 90, 301), (2, 91, 301)"));
    // Event 90 gets tag 70000 and event 91 gets tag 70001 (event + 70000 - 90). The rows are
    // inserted directly because tag() fixes EventID at 0.
    for (int event : {90, 91})
        Exec(QStringLiteral("insert into tblTag (ID, LogicalID, Name, TagTypeID, TagStatusID, EventID, MemberID, Balance, "
                            "CreditLimit) values (%1, %1, 'Guest', 1, 7, %2, 0, 0, 0)")
                 .arg(event + 70000 - 90).arg(event));
    struct Case {
        uint32_t number;
        bool valid;
    };
    // Both events are tied to location 301, so a link to the location is not enough: the event in
    // progress makes 70000 valid, and 70001 is answered without entries.
    for (const Case& c : {Case{70000, true}, {70001, false}}) {
        queue.messages.clear();
        request(0, c.number);
        EXPECT_EQ(shapes(), (QStringList{QStringLiteral("a2:%1").arg(c.valid ? 1 : 0), "pO",
                                         QStringLiteral("a1:%1").arg(c.valid ? 1 : 0)}))
            << c.number;
    }
}

TEST_P(MemberRequests, TheDoorReaderOpensForAFoundClerkAndSaysNothingForACardWithoutDoorAccess) {
    Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FullName) values (40, 123, 'Ann Lee')"));
    tag(60010, QStringLiteral("Card"));
    std::vector<std::pair<uint16_t, uint32_t>> pairs;
    // Starting from the program's replies keeps their other functions; just auditPair is replaced.
    // The lambda writes to pairs by reference, and pairs is declared before scoped and so outlives
    // it.
    MemberReplies recording = ProgramMemberReplies();
    recording.auditPair = [&](uint16_t, uint16_t area, uint32_t member) { pairs.emplace_back(area, member); };
    ScopedMemberReplies scoped(recording);
    request(2, 60010);
    EXPECT_TRUE(queue.messages.empty());
    // Throws away the journal lines so far, so the check below sees those of the next request.
    takeLines();
    request(2, 123);
    // 4f is the single byte "O", the door command, which shapes() prints in hex. A clerk at the
    // door gets the list reply and no detail reply.
    EXPECT_EQ(shapes(), (QStringList{"a1:1", "4f"}));
    EXPECT_EQ(pairs, (std::vector<std::pair<uint16_t, uint32_t>>{{1, 123}})) << "the till's area, the clerk's number";
    EXPECT_TRUE(takeLines().join('\n').contains(QStringLiteral("Sent door command to Front Bar, Loyalty# 123")));
    queue.messages.clear();
    request(2, 124);  // no such clerk: the list only
    EXPECT_EQ(shapes(), (QStringList{"a1:0"}));
}

TEST_P(MemberRequests, TheLoyaltyLibrarysRefusalGoesToTheDisplayLineWithoutAnEntry) {
    // Mode 3 draws on these hooks: no tag row is inserted here, so the entry for 61000 can come
    // from nowhere but the returned card. The control character inside the name has to be gone by
    // the time it reaches the reply.
    LoyaltyLibrary().requestLoyaltyRecord = [](uint32_t card) -> std::optional<LoyaltyCard> {
        if (card != 61000) return std::nullopt;
        return LoyaltyCard{61000, QStringLiteral("Lo\x01yal"), 12.35, 50, 4, 77};
    };
    LoyaltyLibrary().errorMessage = [] { return QStringLiteral("Card not on file"); };
    request(1, 61001, 0, 3);
    // The replies without an entry, then the text on the display line.
    ASSERT_EQ(queue.messages.size(), 4u);
    EXPECT_EQ(shapes().mid(0, 3), (QStringList{"a1:0", "a2:0", "pO"}));
    EXPECT_TRUE(queue.messages[3].payload.startsWith('D'));
    EXPECT_TRUE(queue.messages[3].payload.contains("Card not on file"));
    queue.messages.clear();
    request(1, 61000, 0, 3);
    EXPECT_EQ(shapes(), (QStringList{"a1:1", "a2:1", "pO"}));
    // The last message is "pO", whose bytes 2 and 3 hold a low-byte-first number: 0xFA and 0x00
    // make 250.
    const QByteArray& rate = queue.messages.back().payload;
    EXPECT_EQ(uint8_t(rate[2]) | (uint8_t(rate[3]) << 8), 250);  // 1000 / 4
    // The name follows the 5-byte header and the 4-byte number, hence offset 9, and takes 16
    // bytes.
    EXPECT_TRUE(queue.messages[0].payload.mid(9, 16).startsWith("Loyal"));
    EXPECT_EQ(queue.messages.size(), 3u);
    // The hooks are set on an object that outlasts this test, so they are cleared for the tests
    // after it.
    LoyaltyLibrary().requestLoyaltyRecord = nullptr;
    LoyaltyLibrary().errorMessage = nullptr;
}

TEST_P(MemberRequests, ALookUpThatFailsLeavesAJournalLineAndNoReply) {
    // Without this table the look-up itself fails. That differs from finding nothing, which would
    // be answered with empty replies.
    Exec(QStringLiteral("drop table tblTagStatus"));
    takeLines();
    request(0, 60000);
    EXPECT_TRUE(queue.messages.empty());
    EXPECT_TRUE(takeLines().join('\n').contains(QStringLiteral("Member request of till 7 not answered: kind 0, number 60000")));
}

TEST_P(MemberRequests, TheDoorOpensForAMemberTypeWithDoorAccessAtTheTillsLocationOnly) {
    // Member type 21 (number 3) has the open-drawer level at the till's
    // location (row 301); type 22 has an ordinary level there.
    Exec(QStringLiteral("insert into tblMemberType (ID, LogicalID, Description) values (21, 3, 'Door'), (22, 4, 'Bar')"));
    Exec(QStringLiteral("insert into tblMember (ID, LogicalID, MemberTypeID, PointsObtained) values (51, 1, 21, 40), "
                        "(52, 2, 22, 0), (53, 3, 0, 0)"));
    // Type 22 does hold a "D" level, but at location 302. Member 52 must be refused at row 301,
    // which shows that the location is part of the match.
    Exec(QStringLiteral("insert into tblLocationMemberTypePriceLevel (ID, LocationID, MemberTypeID, PriceLevelType, "
                        "PriceLevelID) values (1, 301, 21, 'D', 0), (2, 301, 22, 'P', 1), (3, 302, 22, 'D', 0)"));
    int number = 60020;
    // Members 51, 52 and 53 receive tags 60020, 60021 and 60022 in that order.
    for (int member : {51, 52, 53}) {
        Exec(QStringLiteral("insert into tblTag (ID, LogicalID, Name, TagTypeID, TagStatusID, EventID, MemberID, Balance, "
                            "CreditLimit) values (%1, %1, 'Member', 5, 1, 0, %2, 0, 0)")
                 .arg(number++).arg(member));
    }
    std::vector<std::pair<uint16_t, uint32_t>> pairs;
    MemberReplies recording = ProgramMemberReplies();
    recording.auditPair = [&](uint16_t, uint16_t area, uint32_t member) { pairs.emplace_back(area, member); };
    ScopedMemberReplies scoped(recording);
    takeLines();
    request(2, 60020);
    // The door command alone: no member reply for the door reader.
    EXPECT_EQ(shapes(), (QStringList{"4f"}));
    EXPECT_EQ(pairs, (std::vector<std::pair<uint16_t, uint32_t>>{{1, 60020}})) << "area 1, the request's number";
    EXPECT_TRUE(takeLines().join('\n').contains(QStringLiteral("Sent door command to Front Bar, Loyalty# 60020")));
    for (uint32_t other : {60021u, 60022u}) {  // an ordinary level here, no member type
        queue.messages.clear();
        request(2, other);
        EXPECT_TRUE(queue.messages.empty()) << other;
    }
    // A tag that is not valid opens nothing either.
    Exec(QStringLiteral("update tblTag set TagStatusID = 3 where LogicalID = 60020"));
    queue.messages.clear();
    request(2, 60020);
    EXPECT_TRUE(queue.messages.empty());
    // Still the one pair from the first request: refused requests audit nothing.
    EXPECT_EQ(pairs.size(), 1u);
}

TEST_P(MemberRequests, AClerkWithTheClerkPriceOptionGetsTheOneClerkAnswer) {
    Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FullName) values (40, 123, 'Annabel Leigh-Smithers')"));
    // Option 173 set to "Y" switches a found clerk to the single answer checked below, in place of
    // the list, detail and "pO" replies.
    Exec(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (173, 'Y', 'Clerk prices')"));
    request(0, 123);
    ASSERT_EQ(queue.messages.size(), 1u);
    // Header, logical ID, the name cut to 16, the price-level code of the
    // till's device kind (240 for kind 0), 174, 150 and -1.
    const QByteArray expected = QByteArray("\x00\x55\x55" "a\x02", 5) + QByteArray("\x7b\x00\x00\x00", 4) +
                                QByteArray("Annabel Leigh-Sm") + QByteArray("\xf0\xae\x96\x00\xff\xff\xff\xff", 8);
    // The expected bytes come to 5 + 4 + 16 + 8 = 33, a header and one 28-byte entry. Comparing
    // hex text keeps a mismatch readable despite the zero bytes.
    EXPECT_EQ(queue.messages[0].payload.toHex(), expected.toHex());
    // A clerk number with no clerk takes the ordinary answer.
    queue.messages.clear();
    request(0, 124);
    EXPECT_EQ(shapes(), (QStringList{"a1:0", "a2:0", "pO"}));
}

TEST_P(MemberRequests, OutOfRangeNumbersAndLongNamesAreAnsweredWithinTheirFields) {
    // A name as long as the column holds (300 characters do not fit it).
    tag(999999999, QString(50, QLatin1Char('N')));
    struct Case {
        uint32_t number;
        char selector;
        QStringList replies;
    };
    // 0 is a clerk number no clerk has; 999,999,999 with "*" is beyond every
    // card number, so the group finds nothing.
    for (const Case& c : {Case{0, 0, {"a1:0", "a2:0", "pO"}}, Case{999999999, '*', {"a2:0", "pO", "a1:0"}},
                          Case{999999999, 0, {"a2:1", "pO", "a1:1"}}}) {
        queue.messages.clear();
        request(0, c.number, c.selector);
        EXPECT_EQ(shapes(), c.replies) << c.number << c.selector;
    }
    // The queue still holds the answer to the last case, the one that found the card, so message 0
    // is its detail reply.
    EXPECT_EQ(entryId(0, 0), 999999999u);
    // The 50-letter name fills its 16 bytes to the end, with no terminating zero.
    EXPECT_EQ(queue.messages[0].payload.mid(9, 16), QByteArray(16, 'N'));
}

// Runs the TEST_P cases above once per engine in DB_ENGINES; the plain cents test needs no
// database and stays outside.
INSTANTIATE_TEST_SUITE_P(Engines, MemberRequests, DB_ENGINES);

} // namespace
} // namespace backofficetest
