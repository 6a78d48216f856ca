// The approval exchange end to end on the worker: the stand-in approval
// program (type 0) and a stand-in input-folder program (type 1).
#include <gtest/gtest.h>
#include <thread>
#include <QDir>
#include <QFile>

#include "cards/cardreplies.h"
#include "objects/venue/cardlog.h"
#include "tests/cards/cardfixture.h"
#include "tests/cards/workerfixture.h"
#include "tests/objects/venue/venuefixture.h"
#include "tests/support/waitfor.h"

using namespace cards;
using cardtest::CardWorkerTest;

namespace {
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
QByteArray text(const QByteArray& reply, int at, int width) { return reply.mid(at, width); }
QByteArray blanks(int n) { return QByteArray(n, ' '); }
} // namespace

TEST_F(CardWorkerTest, Type0ApprovalOfACardNumber) {
    answerWith("1003,0\r\n3,4111111111111111\r\n4,1226\r\n6,123456\r\n7,17\r\n109,3\r\n");
    const QByteArray* sent = run(record(cardtest::tableBlock({})));
    ASSERT_EQ(replies.size(), 1u);
    const cardtest::Reply& r = replies[0];
    const QByteArray expected = QByteArray::fromHex("00" "1100" "46ff") + "4111111111111111" + "1226" + blanks(12) +
                                "1234560000300017" + "Signature Req'd ";
    EXPECT_EQ(r.bytes, expected);
    EXPECT_EQ(r.kind, 18);
    EXPECT_EQ(r.priority, 2);
    EXPECT_EQ(r.deviceType, 0);
    EXPECT_EQ(r.tillId, 3);
    ASSERT_TRUE(sent);
    EXPECT_EQ(ReplyResult(*sent), ResultSignature);

    // The program got its request by the names on its command line; both
    // files are gone once the answer is read.
    const QList<QByteArray> request = cardtest::crlfLines(readAll(captured()));
    ASSERT_FALSE(request.isEmpty());
    EXPECT_EQ(request.first(), QByteArray("1,02"));
    EXPECT_TRUE(request.contains("105," + pbFolder().toLocal8Bit()));
    EXPECT_TRUE(request.contains("109,3"));
    EXPECT_EQ(QDir(pbFolder()).entryList({"*.in", "*.out"}, QDir::Files), QStringList());

    ASSERT_EQ(approvals.size(), 1u);
    EXPECT_EQ(text(approvals[0].approved, approved::CardNumber, 16), QByteArray("4111111111111111"));
    EXPECT_EQ(approvals[0].till, 3);

    const QStringList log = lines();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first(), QStringLiteral("In execute of thread"));
    EXPECT_EQ(log.last(), QStringLiteral("End of CC thread"));
    EXPECT_TRUE(log.contains(QStringLiteral("Card#: ************1111")));
    for (const QString& l : log) EXPECT_FALSE(l.contains("4111111111111111")) << qPrintable(l);
}

TEST_F(CardWorkerTest, Type0ApprovalIsMaskedUnlessThePrintFlagSaysSo) {
    answerWith("3,4111222233334444\n6,1\n");
    cards::Thread_Struct r = record(cardtest::tableBlock({}));
    r.CardMask = "____****____****";
    run(r);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(text(replies[0].bytes, approved::CardNumber, 16), QByteArray("4111****3333****"));
    EXPECT_EQ(text(approvals.at(0).approved, approved::CardNumber, 16), QByteArray("4111222233334444"));
    replies.clear();
    answerWith("1,1\n3,4111222233334444\n1001,VISA\n");
    run(r);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(text(replies[0].bytes, approved::CardNumber, 16), QByteArray("4111222233334444"));
    EXPECT_EQ(text(replies[0].bytes, approved::Expiry, 16), blanks(12) + "VISA");
}

namespace {
// The card worker on this thread in SQL mode, over a back office of either
// engine whose card type limits hold the answer's card type.
class SqlModeCardWorker : public venuetest::VenueTest {
protected:
    struct Worker : cardtest::CardWorkerTest {
        void TestBody() override {}
        using CardWorkerTest::answerWith;
        using CardWorkerTest::record;
        using CardWorkerTest::run;
        using CardWorkerTest::SetUp;
        using CardWorkerTest::TearDown;
    };
    void SetUp() override {
        VenueTest::SetUp();
        if (HasFatalFailure()) return;
        worker.SetUp();
    }
    void TearDown() override {
        worker.TearDown();
        VenueTest::TearDown();
    }
    Worker worker;
};
} // namespace

// SQL mode reads the back office's limit of the answer's card type (a type
// it has not met is added without a limit); an amount below the limit needs
// no signature.
TEST_P(SqlModeCardWorker, TakesTheSignatureLimitOfTheAnswersCardType) {
    objects::venue::TCreditcardTypeLimit* visa =
        objects::venue::ObjectByProtobaseDescription(QStringLiteral("VISA"));
    ASSERT_NE(visa, nullptr);
    visa->Limit = 60;  // the request's 50.00 is below it
    visa->SetChanged();
    visa->Save();
    struct Case {
        const char* what;
        bool sqlMode;
        const char* cardType;
        uint16_t result;
    };
    const Case cases[] = {
        {"below the type's limit", true, "VISA", ResultNoSignature},
        {"a type without a limit", true, "AMEX", ResultSignature},
        {"outside SQL mode the limit stays 0", false, "VISA", ResultSignature},
    };
    for (const Case& c : cases) {
        cards::Thread_Struct r = worker.record(cardtest::tableBlock({}));
        r.SqlMode = c.sqlMode;
        worker.answerWith(QByteArray("1003,0\n3,4111111111111111\n4,1226\n6,1\n1001,") + c.cardType + "\n");
        const QByteArray* sent = worker.run(r);
        ASSERT_TRUE(sent) << c.what;
        EXPECT_EQ(ReplyResult(*sent), c.result) << c.what;
    }
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCreditcardTypeLimit where ProtobaseDescription = 'AMEX'")),
              1)
        << "the type met for the first time is stored";
}

INSTANTIATE_TEST_SUITE_P(Engines, SqlModeCardWorker, DB_ENGINES);

TEST_F(CardWorkerTest, Type0SaleApprovalAndDuplicate) {
    answerWith("1003,-5\n3,41111111\n4,1226\n6,42\n7,9\n");
    cardtest::SaleFields f;
    run(record(cardtest::saleBlock(f)));
    ASSERT_EQ(replies.size(), 1u);
    const QByteArray expected = QByteArray::fromHex("00" "4d00" "46ff") + "1226" + blanks(12) + blanks(8) + "41111111" +
                                "000042 9" + blanks(8);
    EXPECT_EQ(replies[0].bytes, expected);
    EXPECT_TRUE(approvals.empty()) << "sale-ID approvals go to no list";
    EXPECT_TRUE(lines().contains(QStringLiteral("Creating approved structure - DUP Error")));
}

TEST_F(CardWorkerTest, Type0Refusals) {
    struct Case {
        const char* what;
        QByteArray answer;   // empty: the program writes none
        const char* mode;
        uint8_t softwareType;
        bool program;
        QByteArray text;     // the 33 bytes after the zero byte
    };
    auto padded = [](const char* t, int n) {
        QByteArray b(t);
        b += QByteArray(n - b.size(), ' ');
        if (b.size() < 33) b += '\0';
        return b;
    };
    const Case cases[] = {
        {"declined", "1003,5\r\n1010,DECLINED\r\n", nullptr, 0, true, padded("Err 5 DECLINED", 33)},
        {"code 60 gives the error text", "1003,60\n1004,CARD EXPIRED\n1010,other\n", nullptr, 0, true,
         padded("Err 60 CARD EXPIRED", 33)},
        {"program missing", "", nullptr, 0, false, padded("Couldn't spawn Protobase", 32)},
        {"program crashes", "", "crash", 0, true, padded("No Approval S/W", 33)},
        {"garbage answer", "\x01\x02\xff garbage\n,,,\n", nullptr, 0, true, padded("No Approval S/W", 33)},
        {"invalid software type", "", nullptr, 7, true, padded("Error:Invalid SW type", 32)},
    };
    for (const Case& c : cases) {
        replies.clear();
        approvals.clear();
        qunsetenv("STANDIN_ANSWER");
        qunsetenv("STANDIN_MODE");
        if (!c.answer.isEmpty()) answerWith(c.answer);
        if (c.mode) qputenv("STANDIN_MODE", c.mode);
        cards::Thread_Struct r = record(cardtest::tableBlock({}));
        r.ApprovalSoftwareType = c.softwareType;
        if (!c.program) r.ApprovalProgramFile = pbFolder() + "missing";
        run(r);
        ASSERT_EQ(replies.size(), 1u) << c.what;
        const QByteArray& b = replies[0].bytes;
        ASSERT_EQ(b.size(), 39) << c.what;
        EXPECT_EQ(ReplyId(b), 17) << c.what;
        EXPECT_EQ(ReplyResult(b), ResultRefused) << c.what;
        EXPECT_EQ(b[5], '\0') << c.what;
        EXPECT_EQ(b.mid(6), c.text) << c.what;
        EXPECT_TRUE(approvals.empty()) << c.what;
        EXPECT_EQ(QDir(pbFolder()).entryList({"*.in", "*.out"}, QDir::Files), QStringList()) << c.what;
    }
}

TEST_F(CardWorkerTest, Type0TimeOutLeavesTheProgramAndKeepsItsLateAnswer) {
    // The program answers only once the time-out's refusal is out, so the
    // short wait running out early or late cannot change the course.
    Waits().program = std::chrono::milliseconds(200);
    answerWith("1003,0\n3,4111111111111111\n6,99\n");
    const QString release = folder->file(QStringLiteral("release"));
    standIn("STANDIN_HOLD", release.toLocal8Bit());
    cards::Thread_Struct r = record(cardtest::tableBlock({}));
    r.ReplyCallback = [this, reply = r.ReplyCallback](auto&&... a) {
        const bool sent = reply(a...);
        folder->write(QStringLiteral("release"), {});
        return sent;
    };
    call = std::make_unique<fTrans_Thread_Call>(r);
    call->Execute();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes.mid(6, 7), QByteArray("Timeout"));
    const QStringList log = lines();
    EXPECT_TRUE(log.contains(QStringLiteral("Timed-out while hanging for Protobase")));
    auto has = [&](const QString& part) {
        for (const QString& l : log)
            if (l.contains(part)) return true;
        return false;
    };
    EXPECT_TRUE(has(QStringLiteral("till 3, reference 17, amount 50.00, card ************1111 is unresolved")));
    EXPECT_TRUE(has(QStringLiteral("Late answer of the approval program for till 3, reference 17 kept as")));
    // The request stays for the program; its answer is kept owner-only.
    EXPECT_EQ(QDir(pbFolder()).entryList({"3_17*"}, QDir::Files), QStringList({"3_17.in", "3_17.pld"}));
    EXPECT_EQ(QFile::permissions(pbFolder() + "3_17.pld") & 0x0077, 0) << "owner only";
    EXPECT_TRUE(approvals.empty()) << "a late answer approves nothing";
}

TEST_F(CardWorkerTest, Type0RequestNamesAreUniquePerTillAndRequest) {
    // A timed-out request of till 1, reference 23 still holds its file.
    QFile stale(pbFolder() + "1_23.in");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    answerWith("1003,0\n");
    cardtest::TableFields f;
    f.cardRef = 23;
    cards::Thread_Struct r = record(cardtest::tableBlock(f));
    r.TillNumber = 1;
    run(r);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(ReplyResult(replies[0].bytes), ResultSignature);
    f.cardRef = 3;
    r = record(cardtest::tableBlock(f));
    r.TillNumber = 12;
    run(r);
    EXPECT_TRUE(lines().filter(QStringLiteral("start pb EXE")).size() == 2);
    EXPECT_EQ(QDir(pbFolder()).entryList({"*.in", "*.out"}, QDir::Files), QStringList({"1_23.in"}));
}

TEST_F(CardWorkerTest, Type1ApprovalRenamesTheAnswer) {
    const QString input = folder->path() + "input/";
    QDir().mkpath(input);
    QFile stale(input + "Q234001.out");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    cardtest::SaleFields f;
    f.total = 2500;
    cards::Thread_Struct r = record(cardtest::saleBlock(f));
    r.ApprovalSoftwareType = 1;
    r.InputFolder = input + "requests";
    r.TillNumber = 1234;
    r.CardRefNumber = 56789;
    r.MerchantIndex = 8;
    r.CardMask = "************";
    QByteArray request;
    std::thread program([&] {
        testsupport::waitFor([&] { return QFile::exists(input + "Q234789.inp"); });
        request = readAll(input + "Q234789.inp");
        QList<QByteArray> l(16, QByteArray());
        l[0] = "V1.0";
        l[2] = "8";
        l[10] = "4111111111111111";
        l[11] = "1226";
        l[15] = "777";
        QFile out(input + "Q234789.out");
        if (out.open(QIODevice::WriteOnly)) out.write(l.join("\r\n") + "\r\n");
    });
    run(r);
    program.join();
    EXPECT_EQ(cardtest::crlfLines(request),
              QList<QByteArray>({"V1.0", "77", "2", "0", "0", "2500", "0", "4111111111111111", "12/26", "8"}));
    ASSERT_EQ(replies.size(), 1u);
    const QByteArray expected = QByteArray::fromHex("00" "4d00" "46ff") + "1226" + blanks(12) + "************1111" +
                                "777" + blanks(13);
    EXPECT_EQ(replies[0].bytes, expected);
    EXPECT_TRUE(QFile::exists(input + "Q234789.dun"));
    EXPECT_FALSE(QFile::exists(input + "Q234789.out"));
    EXPECT_TRUE(QFile::exists(input + "Q234001.pld")) << "a stale answer of the till is kept aside";
}

TEST_F(CardWorkerTest, Type1WithoutAnAnswerIsRefused) {
    const QString input = folder->path() + "input/";
    QDir().mkpath(input);
    cards::Thread_Struct r = record(cardtest::tableBlock({}));
    r.ApprovalSoftwareType = 1;
    r.InputFolder = input;
    // Nothing ever answers, so a short wait that runs out early cannot
    // change the outcome.
    Waits().answer = std::chrono::milliseconds(300);
    run(r);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes.mid(6), QByteArray("No Approval S/W") + blanks(18));
}
