// The card worker's own kinds: unknown IDs, stored value, member cards, the
// drink limit, and what every request ends with.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include "cards/cardreplies.h"
#include "cards/drinklimit.h"
#include "localdb/tabledefs.h"
#include "platform/libraries.h"
#include "platform/localtables.h"
#include "tests/cards/cardfixture.h"
#include "tests/cards/workerfixture.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/saleamounts.h"
#include "tillstore/tillrecords.h"

using namespace cards;
using cardtest::CardWorkerTest;

namespace {
QByteArray blanks(int n) { return QByteArray(n, ' '); }

// A file that can't be opened gives an empty list, so a log that no call has written yet reads as
// no calls. Skipping empty parts drops the piece after the last line end.
QStringList readLog(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts);
}
} // namespace

TEST_F(CardWorkerTest, UnknownMessageIsRefusedWithItsNumber) {
    cardtest::TableFields f;
    f.id = 0xF00B;
    const QByteArray* sent = run(record(cardtest::tableBlock(f)));
    ASSERT_EQ(replies.size(), 1u);
    // Six header bytes, then the text filled up to 32 characters, then a zero byte. 0xF00B is
    // 61451 in decimal, so the 20 characters of the message leave 12 blanks.
    const QByteArray expected =
        QByteArray::fromHex("00" "0000" "4600" "00") + "Invalid MsgType61451" + blanks(12) + '\0';
    EXPECT_EQ(replies[0].bytes, expected);
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, expected);
    const QStringList log = lines();
    EXPECT_TRUE(log.contains(QStringLiteral("Data In: Unknown MessageID F00B")));
    EXPECT_TRUE(log.contains(QStringLiteral("Not Approved:")));
    EXPECT_TRUE(log.contains(QStringLiteral("Error Message: Invalid MsgType61451            ")));
    EXPECT_EQ(log.last(), QStringLiteral("End of CC thread"));
}

// Both records lead to a refusal that is prepared and journalled but not delivered: one has no
// callback to take it, the other names port 12.
TEST_F(CardWorkerTest, NothingIsSentWithoutACallbackOrBeyondThePortSlots) {
    cardtest::TableFields f;
    f.id = 0xF00B;
    cards::Thread_Struct none = record(cardtest::tableBlock(f));
    none.ReplyCallback = nullptr;
    cards::Thread_Struct far = record(cardtest::tableBlock(f));
    far.Endpoint.Port = 12;
    for (const cards::Thread_Struct& r : {none, far}) {
        EXPECT_TRUE(run(r)) << "the refusal is still prepared";
        EXPECT_TRUE(lines().contains(QStringLiteral("Not Approved:")));
    }
    EXPECT_TRUE(replies.empty());
}

// The slot goes from 1234 to 0 when a request ends normally. After Terminate the request still
// runs through ProcessRequest, but the slot keeps its value.
TEST_F(CardWorkerTest, BusySlotIsClearedUnlessTheWorkerWasTerminated) {
    cardtest::TableFields f;
    f.id = 0xF00B;
    std::atomic<int32_t> slot{1234};
    cards::Thread_Struct r = record(cardtest::tableBlock(f));
    r.BusySlot = &slot;
    run(r);
    EXPECT_EQ(slot.load(), 0);
    slot = 1234;
    call = std::make_unique<fTrans_Thread_Call>(r);
    call->Terminate();
    call->ProcessRequest();
    EXPECT_EQ(slot.load(), 1234);
    // A worker whose run flag was cleared touches nothing.
    call = std::make_unique<fTrans_Thread_Call>(r);
    call->ClearRunFlag();
    // Empties the journal, so that the check after Execute sees only what Execute itself posts.
    lines();
    call->Execute();
    EXPECT_EQ(slot.load(), 1234);
    EXPECT_TRUE(lines().isEmpty());
}

class StoredValueWorkerTest : public CardWorkerTest {
protected:
    void SetUp() override {
        CardWorkerTest::SetUp();
        for (const char* lib : {"libstiapi32.so", "libCressil.so"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(CARDS_STANDIN_DIR "/") + lib, folder->file(lib)));
        // Must come after the base SetUp, which unsets the STANDIN variables.
        qputenv("STANDIN_LOG", folder->file("calls.txt").toLocal8Bit());
    }
    void TearDown() override {
        // Unloaded while the program folder still exists, since the base TearDown removes the
        // folder the library files were copied into. The names are the Windows ones although the
        // files are shared objects.
        platform::unloadLibrary(QStringLiteral("stiapi32.dll"));
        platform::unloadLibrary(QStringLiteral("Cressil.dll"));
        CardWorkerTest::TearDown();
    }
    QStringList calls() const { return readLog(folder->file("calls.txt")); }
};

// The limit is the sale less its alcohol: 1000 - 400 = 600. Tendering 700 is refused before the
// library is called, and 600 goes through as a debit.
TEST_F(StoredValueWorkerTest, PurchasePaysOnlyTheNonAlcoholPart) {
    cardtest::TableFields f;
    f.id = msg::StoredValuePurchase;
    f.total = 1000;
    // For this kind of request the tax field carries the alcohol subtotal, as the journal line
    // checked below shows.
    f.tax = 400;
    f.tendered = 700;
    f.card = ";12345678901234=99";
    run(record(cardtest::tableBlock(f)));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes.mid(6, 26), QByteArray("Unable to Purchase Alcohol"));
    EXPECT_TRUE(calls().isEmpty());

    replies.clear();
    f.tendered = 600;
    run(record(cardtest::tableBlock(f)));
    // The account is the ten characters after the first one of the card text, here 1234567890. The
    // last 0 is the output value as it stood before the library changed it.
    EXPECT_EQ(calls(), QStringList({"stiapi32:DebitAccount(1234567890,600,0,0,0)"}));
    ASSERT_EQ(replies.size(), 1u);
    // An approval has a five byte header and three fields of 16: 5 + 48 = 53. The first field
    // takes the card text up to and including the "=", the other two stay blank. A refusal has six
    // bytes before its text, hence the mid(6) in the other checks.
    const QByteArray expected = QByteArray::fromHex("00" "1100" "46f3") + BlankPadded(f.card.left(16), 16) +
                                blanks(16) + blanks(16);
    EXPECT_EQ(replies[0].bytes, expected) << "53 bytes without the signature text";
    EXPECT_TRUE(approvals.empty());
    const QStringList log = lines();
    EXPECT_TRUE(log.contains(QStringLiteral("Sale SubTotal: 1000")));
    EXPECT_TRUE(log.contains(QStringLiteral("Alcohol Subtotal: 400")));

    replies.clear();
    // The library's result code now reports a failure, which turns the same purchase into a
    // refusal with a 32 character text. The variable stays set until TearDown.
    qputenv("STANDIN_RESULT", "30032");
    run(record(cardtest::tableBlock(f)));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes.mid(6), QByteArray("transaction was denied") + blanks(10) + '\0');
}

// The answer to a balance request is a display line in the till message queue; the reply callback
// gets nothing. The library's 1234 is shown as 12.34.
TEST_F(StoredValueWorkerTest, BalanceGoesToTheTillDisplay) {
    cardtest::TableFields f;
    f.id = msg::StoredValueBalance;
    f.card = "7123456789005";
    qputenv("STANDIN_BALANCE", "1234");
    run(record(cardtest::tableBlock(f)));
    EXPECT_TRUE(replies.empty());
    ASSERT_EQ(queue.sent.size(), 1);
    const QByteArray line = queue.sent[0];
    ASSERT_EQ(line.size(), 34);
    EXPECT_EQ(line.left(2), QByteArray("D\x01", 2));
    // "Balance" and the amount set right in nine places fill 16 characters. Comparing the trimmed
    // texts as well makes sure that only white space follows in the rest of the 32.
    const QByteArray expected =
        "Balance" + tillstore::FormatCurrency(12.34).rightJustified(9).toLatin1();
    EXPECT_EQ(line.mid(2).trimmed(), expected.trimmed());
    EXPECT_TRUE(line.mid(2).startsWith(expected));
    EXPECT_EQ(calls(), QStringList({"stiapi32:GetBalance(1234567890,0)"}));
}

// The worker gets the card number from the loyalty library by member number and then goes on as
// for a card typed in, so the approval program receives an ordinary request. A member without a
// card and a card number that is too short end in the same refusal.
TEST_F(StoredValueWorkerTest, MemberCardBecomesACardNumberRequest) {
    answerWith("1003,0\n3,4111111111111111\n4,1226\n6,5\n");
    cardtest::TableFields f;
    f.id = msg::MemberCard;
    f.member = 12345;
    run(record(cardtest::tableBlock(f)));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(ReplyResult(replies[0].bytes), ResultSignature);
    QFile request(captured());
    ASSERT_TRUE(request.open(QIODevice::ReadOnly));
    const QList<QByteArray> l = cardtest::crlfLines(request.readAll());
    EXPECT_EQ(l.at(2), QByteArray("4,1226"));
    EXPECT_EQ(l.at(3), QByteArray("3,4111111111111111"));
    // The stored postcode "AB-12 3" goes out with its hyphen and blank removed.
    EXPECT_EQ(l.last(), QByteArray("700,AB123"));
    // The message ID stands first in the block with its low byte first, so 0xF006 reads as 06 F0.
    EXPECT_EQ(approvals.at(0).block.left(2), QByteArray("\x06\xf0", 2)) << "0xF00A went on as 0xF006";

    replies.clear();
    f.member = 999;
    run(record(cardtest::tableBlock(f)));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes.mid(6, 13), QByteArray("No CC support"));
    replies.clear();
    f.member = 12345;
    qputenv("STANDIN_CARD", "41111");
    run(record(cardtest::tableBlock(f)));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes.mid(6, 13), QByteArray("No CC support")) << "five characters are no card";
}

// Each request tells the till that the library is missing, while the journal line is written only
// for the first. This counts on the library bindings having been reset in SetUp, or an earlier
// test could have used up that one line.
TEST_F(CardWorkerTest, MissingStoredValueLibraryIsNamedOnceAndAnswers65535) {
    cardtest::TableFields f;
    f.id = msg::StoredValueBalance;
    f.card = "7123456789005";
    run(record(cardtest::tableBlock(f)));
    run(record(cardtest::tableBlock(f)));
    EXPECT_EQ(queue.sent.size(), 2);
    for (const QByteArray& line : queue.sent)
        EXPECT_EQ(line.mid(2).trimmed(), QByteArray("Unable to load stiapi32.dll"));
    EXPECT_EQ(lines().filter(QStringLiteral("Unable to load function _STI_GetBalance: no library libstiapi32.so is installed")).size(), 1);
}

// Adds a local database with an empty drink log and puts till 3, the till of the fixture's
// requests, into area 8. The area's own record is left out, so each test adds it with the limits
// it needs.
class DrinkLimitTest : public CardWorkerTest {
protected:
    void SetUp() override {
        CardWorkerTest::SetUp();
        db = std::make_unique<platform::LocalDatabase>(QStringLiteral("CorvixDB"), folder->file("db"));
        platform::LocalTable t(*db, QStringLiteral("tblDrinkLog"));
        t.fieldDefs = localdb::NewTableFields(*localdb::FindTableDefinition(QStringLiteral("tblDrinkLog")));
        t.createTable();
        SetDrinkLogDatabase(db.get());
        addTill(3, 8);
    }
    void TearDown() override {
        // The drink log is withdrawn first because the worker code was given a bare pointer to the
        // database. Then this thread's connection is closed, the database destroyed, and last the
        // folder removed by the base.
        SetDrinkLogDatabase(nullptr);
        db->closeThreadConnection();
        db.reset();
        CardWorkerTest::TearDown();
    }
    void addTill(uint16_t till, uint16_t area) {
        tillstore::RecordStores* s = tillstore::RecordStores::instance();
        std::vector<uint8_t> t(tillstore::TillStruct::Size, 0);
        tillstore::TillStruct rec(platform::ByteView(t.data(), t.size()));
        rec.setTillId(till);
        rec.setAreaNumber(area);
        s->tills().AddRecord(t.data(), t.data(), true);
    }
    void addArea(uint16_t number, uint8_t hourly, uint8_t fallback) {
        tillstore::ListStruct& areas = tillstore::RecordStores::instance()->store(tillstore::StoreKind::Area);
        std::vector<uint8_t> a(tillstore::AreaStruct::Size, 0);
        tillstore::AreaStruct rec(platform::ByteView(a.data(), a.size()));
        rec.setNumber(number);
        rec.setAgeHourlyLimit(hourly);
        rec.setAgeDefaultLimit(fallback);
        // A second call for the same area overwrites the stored record in place, so a test can
        // change the limits without adding a duplicate.
        if (uint8_t* old = areas.FindRecord(number))
            std::copy(a.begin(), a.end(), old);
        else
            areas.AddRecord(a.data(), a.data(), true);
    }
    // The licence number is the one in the tests' tracks, so these rows count for the swiped
    // person. They have no issuer, which tells them apart from rows the worker writes.
    void logDrinks(double drinks, int minutesAgo) {
        db->exec(QStringLiteral("insert into tblDrinkLog(DateTime, License, Drinks) values (?, ?, ?)"),
                 {platform::timestampText(QDateTime::currentDateTime().addSecs(-60 * minutesAgo)),
                  QStringLiteral("123456789"), drinks});
    }
    // Table 21 and clerk 6 come back as RefID and ClerkID in the logged row.
    cards::RequestBlock drinkBlock(const QByteArray& track) {
        cardtest::TableFields f;
        f.id = msg::DrinkLimit;
        f.card = track;
        f.table = 21;
        f.clerk = 6;
        return cardtest::tableBlock(f);
    }
    std::unique_ptr<platform::LocalDatabase> db;
};

// The area allows 4 an hour and 3 at a time. One drink in the last hour leaves 4 - 1 = 3, so the
// reply's count byte is 3; had the 7 older drinks counted, it would be 0.
TEST_F(DrinkLimitTest, AllowedDrinksAndTheLoggedSwipe) {
    addArea(8, 4, 3);
    logDrinks(1, 10);
    logDrinks(7, 90);  // outside the hour
    run(record(drinkBlock(";600123123456789=251219800315?")));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes, QByteArray("pj\x03", 3));
    EXPECT_EQ(replies[0].replyTag, 0u);
    QSqlQuery q(db->connection());
    // Choosing by issuer picks the row of the swipe and leaves out those from logDrinks.
    ASSERT_TRUE(q.exec("select RefID, TillID, LocationID, ClerkID, License, Issuer, DOB, Expiry, Drinks, State "
                       "from tblDrinkLog where Issuer = '600123'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 21);
    EXPECT_EQ(q.value(1).toInt(), 3);
    EXPECT_EQ(q.value(2).toInt(), 8);
    EXPECT_EQ(q.value(3).toInt(), 6);
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("123456789"));
    EXPECT_EQ(q.value(6).toString().left(10), QStringLiteral("1980-03-15"));
    // The track gives the expiry as year and month only (2512), so the row holds the first of that
    // month.
    EXPECT_EQ(q.value(7).toString().left(10), QStringLiteral("2025-12-01"));
    EXPECT_EQ(q.value(8).toDouble(), 0.0);
    EXPECT_TRUE(lines().contains(QStringLiteral("MaxDrinks: 3")));

    replies.clear();
    // 1 + 4 makes five drinks in the hour. The row of the first swipe has 0 drinks and does not
    // add to the sum.
    logDrinks(4, 5);
    run(record(drinkBlock(";600123123456789=251219800315?")));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes, QByteArray("pj\x00", 3)) << "five in the hour against a limit of four";
}

// The two parts fail differently: without an area record the swipe is logged but not answered;
// with birth month 13 it is answered but not logged. That leaves one row after two requests.
TEST_F(DrinkLimitTest, NoAreaNoReplyAndABadDateNoRow) {
    run(record(drinkBlock(";600123123456789=251219800315?")));
    EXPECT_TRUE(replies.empty()) << "the till's area has no record";
    addArea(8, 4, 2);
    run(record(drinkBlock(";600123123456789=251219801315?")));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes, QByteArray("pj\x02", 3));
    QSqlQuery q(db->connection());
    ASSERT_TRUE(q.exec("select count(*) from tblDrinkLog"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1) << "only the first swipe formed its dates";
}

TEST(LicenceTrack, ValuesOfTheTrack) {
    // The expiry year keeps the two digits of the track, while the birth year has four.
    struct Case {
        QByteArray track, issuer, licence;
        int ey, em, by, bm, bd;
    };
    // In the second track "2512" and "19800315" use up the dates, and the "99" left over turns
    // 1234567 into 123456799. In the third the letters are dropped from the 14 characters. In the
    // last, unreadable dates become year 0 with month and day 1.
    const Case cases[] = {
        {";600123123456789=251219800315?", "600123", "123456789", 25, 12, 1980, 3, 15},
        // The overflow digits after the dates join the licence number.
        {";6001231234567=25121980031599?", "600123", "123456799", 25, 12, 1980, 3, 15},
        // No "=": 14 characters from 7, dates from 22 on.
        {";600123ABC12345678901X2512198003150", "600123", "12345678901", 25, 12, 1980, 3, 15},
        {";600123123=XXYY", "600123", "123", 0, 1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const LicenceTrack t = ParseLicenceTrack(c.track);
        EXPECT_EQ(t.Issuer, c.issuer) << c.track.constData();
        EXPECT_EQ(t.Licence, c.licence) << c.track.constData();
        EXPECT_EQ(t.ExpiryYear, c.ey) << c.track.constData();
        EXPECT_EQ(t.ExpiryMonth, c.em) << c.track.constData();
        EXPECT_EQ(t.BirthYear, c.by) << c.track.constData();
        EXPECT_EQ(t.BirthMonth, c.bm) << c.track.constData();
        EXPECT_EQ(t.BirthDay, c.bd) << c.track.constData();
    }
    // The result is the smaller of the default limit and what the hour has left: min(3, 4 - 1) =
    // 3, min(2, 3) = 2. With five drinks against four it stops at 0 and does not go negative.
    EXPECT_EQ(AllowedDrinks(4, 3, 1), 3);
    EXPECT_EQ(AllowedDrinks(4, 2, 1), 2);
    EXPECT_EQ(AllowedDrinks(4, 3, 5), 0);
}
