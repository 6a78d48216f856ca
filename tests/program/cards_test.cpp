// Card requests in the running program: a till on the interface sends its
// card message, the program's card worker answers it through the stand-in
// approval program or by itself.
#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "cards/ftransthread.h"
#include "platform/settings.h"
#include "tests/cards/cardfixture.h"
#include "tests/program/tillrun.h"
#include "tests/support/hex.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/tillrecords.h"

using namespace programtest;

namespace {

constexpr uint16_t Till = 3;
// The approval programs' times run at a twentieth in the tests that wait
// them out.
constexpr double TimeScale = 0.05;

class ProgramCards : public TillInterfaceRun {
protected:
    void configure(tillstore::SystemSettingsStruct& block) override {
        QDir().mkpath(home->file("pb"));
        const QString program = home->file("pb/approval");
        ASSERT_TRUE(QFile::copy(QStringLiteral(CARDS_STANDIN_DIR "/approval"), program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        block.setCardSoftwareChoice(0);
        block.setCardRequestFile(program);
        block.setCardNumberMask("____****____****");
        block.setCardItemText("Bar");
    }
    void startWithAnswer(const QByteArray& answer) {
        home->write("answer.txt", answer);
        start({"STANDIN_ANSWER=" + home->file("answer.txt"), "STANDIN_CAPTURE=" + home->file("captured.in")});
        sim->deviceUp(Till, 1);
    }
    void send(const cards::RequestBlock& block, int length) {
        sim->message(Till, 1, QByteArray("F") + block.bytes().left(length));
    }
    void scaleApprovalTimes() {
        platform::SettingsStore::machine().writeDouble("Software\\Kelvo POS\\Corvix\\System Settings",
                                                       QLatin1String(cards::ApprovalTimeScaleName), TimeScale);
        platform::SettingsStore::reset();
    }
    // The lines of the journal from the request's first to its last.
    QStringList batch() const {
        QStringList lines;
        bool in = false;
        for (QString line : activityJournal().split(QRegularExpression("\r?\n"))) {
            line = line.mid(line.indexOf("] ") + 2);
            if (line == "In execute of thread") in = true;
            if (in) lines << line;
            if (line == "End of CC thread") break;
        }
        return lines;
    }
};

} // namespace

// Till 3 pays a table's 50.00 by card number: the approval program gets the
// tagged request and its approval goes back as the 69-byte reply.
TEST_F(ProgramCards, ApprovalOfACardNumberReachesTheTill) {
    startWithAnswer("1003,0\r\n3,4111111111111111\r\n4,1226\r\n6,123456\r\n7,17\r\n109,3\r\n");
    send(cardtest::tableBlock({}), 52);
    ASSERT_TRUE(waitForMessages(Till, 1)) << stderrText();
    // The card mask of the settings stars its positions of the number.
    const QByteArray expected = testsupport::hex("00 11 00 46 FF") + "4111****1111****" + "1226" +
                                QByteArray(12, ' ') + "1234560000300017" + "Signature Req'd ";
    EXPECT_EQ(messagesTo(Till), QList<QByteArray>{expected});
    const QByteArray folder = home->file("pb/").toLocal8Bit();
    EXPECT_EQ(cardtest::crlfLines(home->read("captured.in")),
              (QList<QByteArray>{"1,02",        "2,50.00",    "4,1226",   "3,4111111111111111", "7,17",
                                 "70,17",       "71,1",       "72,5.00",  "105," + folder,      "106,",
                                 "109,3",       "110,5",      "115,010",  "200,01",             "201,0.00",
                                 "202,0.00",    "203,5",      "204,0",    "205,17",             "207,45.00",
                                 "208,0.00",    "209,12",     "210,TIP",  "213,FOOD",           "214,BEVERAGE",
                                 "215,TIP",     "216,1",      "401,17",   "406,BAR",            "412,17"}));
    ASSERT_TRUE(journalHas(home->path(), "End of CC thread"));
    const QStringList lines = batch();
    EXPECT_TRUE(lines.contains("Card Data: ************1111"));
    EXPECT_TRUE(lines.contains("Processing Out File - Line:3,************1111"));
    EXPECT_FALSE(activityJournal().contains("4111111111111111")) << "the journal shows no card number";
    stop();
}

// A refusal of the approval program and an unknown card message.
TEST_F(ProgramCards, RefusalsReachTheTill) {
    startWithAnswer("1003,5\r\n1010,DECLINED\r\n");
    send(cardtest::tableBlock({}), 52);
    ASSERT_TRUE(waitForMessages(Till, 1)) << stderrText();
    EXPECT_EQ(messagesTo(Till).at(0),
              testsupport::hex("00 11 00 46 00 00") + "Err 5 DECLINED" + QByteArray(19, ' '));
    cardtest::TableFields unknown;
    unknown.id = 0xF00B;
    send(cardtest::tableBlock(unknown), 52);
    ASSERT_TRUE(waitForMessages(Till, 2)) << stderrText();
    EXPECT_EQ(messagesTo(Till).at(1),
              testsupport::hex("00 00 00 46 00 00") + "Invalid MsgType61451" + QByteArray(12, ' ') + '\0');
    ASSERT_TRUE(testsupport::waitFor([&] { return activityJournal().count("End of CC thread") == 2; }));
    stop();
}

// At the approval program's own times (here at a twentieth): a program
// that is still running after 60 seconds gets the till a "Timeout" refusal;
// with the input-folder software an answer that has not come within 20
// seconds gives "No Approval S/W". Each waits for the till's reply.
TEST_F(ProgramCards, ApprovalProgramThatNeverEndsTimesOutAfterSixtySeconds) {
    scaleApprovalTimes();
    home->write("answer.txt", "1003,0\r\n");
    start({"STANDIN_ANSWER=" + home->file("answer.txt"), "STANDIN_SLEEP_MS=150000"});
    sim->deviceUp(Till, 1);
    QElapsedTimer waited;
    waited.start();
    send(cardtest::tableBlock({}), 52);
    ASSERT_TRUE(waitForMessages(Till, 1, testsupport::WaitLimitAfter(int(60000 * TimeScale)))) << stderrText();
    EXPECT_GE(waited.elapsed(), qint64(60000 * TimeScale));
    EXPECT_EQ(messagesTo(Till).at(0),
              testsupport::hex("00 11 00 46 00 00") + "Timeout" + QByteArray(25, ' ') + '\0');
    ASSERT_TRUE(journalHas(home->path(), "End of CC thread"));
    EXPECT_TRUE(batch().contains("Timed-out while hanging for Protobase"));
    stop();
}

class ProgramCardsInputFolder : public ProgramCards {
protected:
    void configure(tillstore::SystemSettingsStruct& block) override {
        ProgramCards::configure(block);
        QDir().mkpath(home->file("input"));
        block.setCardSoftwareChoice(1);
        block.setCardPaymentFile(home->file("input/"));
    }
};

TEST_F(ProgramCardsInputFolder, AnswerThatNeverComesIsGivenUpAfterTwentySeconds) {
    scaleApprovalTimes();
    start();
    sim->deviceUp(Till, 1);
    QElapsedTimer waited;
    waited.start();
    send(cardtest::tableBlock({}), 52);
    ASSERT_TRUE(waitForMessages(Till, 1, testsupport::WaitLimitAfter(int(20000 * TimeScale)))) << stderrText();
    EXPECT_GE(waited.elapsed(), qint64(20000 * TimeScale));
    EXPECT_EQ(messagesTo(Till).at(0), testsupport::hex("00 11 00 46 00 00") + "No Approval S/W" + QByteArray(18, ' '));
    stop();
}

// The stored-value system through its library in the program folder: a
// purchase whose tender leaves the alcohol unpaid is refused without a
// call; one that pays only the rest is debited and approved without a
// signature.
TEST_F(ProgramCards, StoredValuePurchaseGoesThroughTheStoredValueLibrary) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(CARDS_STANDIN_DIR "/libstiapi32.so"), home->file("libstiapi32.so")));
    start({"STANDIN_LOG=" + home->file("calls.txt")});
    sim->deviceUp(Till, 1);
    cardtest::TableFields f;
    f.id = cards::msg::StoredValuePurchase;
    f.total = 1000;
    f.tax = 400;
    f.tendered = 700;
    f.card = ";12345678901234=99";
    send(cardtest::tableBlock(f), 52);
    ASSERT_TRUE(waitForMessages(Till, 1)) << stderrText();
    EXPECT_EQ(messagesTo(Till).at(0).mid(6, 26), QByteArray("Unable to Purchase Alcohol"));
    EXPECT_FALSE(home->exists("calls.txt"));
    f.tendered = 600;
    send(cardtest::tableBlock(f), 52);
    ASSERT_TRUE(waitForMessages(Till, 2)) << stderrText();
    EXPECT_EQ(messagesTo(Till).at(1).left(5), testsupport::hex("00 11 00 46 F3"));
    EXPECT_EQ(messagesTo(Till).at(1).mid(5, 16), QByteArray(";12345678901234="));
    EXPECT_TRUE(home->read("calls.txt").contains("stiapi32:DebitAccount(1234567890,600,0,0,0)"))
        << home->read("calls.txt").constData();
    stop();
}

// A card message longer than the request block is refused, not cut.
TEST_F(ProgramCards, OversizedCardMessageIsRefused) {
    startWithAnswer("1003,0\r\n");
    sim->message(Till, 1, QByteArray("F") + cardtest::tableBlock({}).bytes() + QByteArray(40, 'z'));
    ASSERT_TRUE(waitForMessages(Till, 1)) << stderrText();
    EXPECT_EQ(messagesTo(Till).at(0),
              testsupport::hex("00 11 00 46 00 00") + "Error:Request too long" + QByteArray(10, ' ') + '\0');
    EXPECT_FALSE(home->exists("captured.in")) << "the approval program never saw it";
    stop();
    // The journal says what happened: the refusal, and no thread begun.
    const QString journal = activityJournal();
    EXPECT_TRUE(journal.contains(QStringLiteral("Card request of till %1 refused: longer than its").arg(Till)))
        << journal.toStdString();
    EXPECT_FALSE(journal.contains("About to run CC thread")) << journal.toStdString();
}

// A swiped licence in an area with drink limits: the till is told how many
// drinks it may sell and the swipe is logged in the local tables.
TEST_F(ProgramCards, DrinkLimitOfASwipedLicence) {
    {
        auto stores = tillstore::RecordStores::Create();
        std::vector<uint8_t> t(tillstore::TillStruct::Size, 0);
        tillstore::TillStruct till(platform::ByteView(t.data(), t.size()));
        till.setTillId(Till);
        till.SetDefaults();
        till.setAreaNumber(8);
        ASSERT_TRUE(stores->tills().AddRecord(t.data(), t.data(), true));
        ASSERT_TRUE(stores->tills().SaveFile());
        tillstore::ListStruct& areas = stores->store(tillstore::StoreKind::Area);
        tillstore::Record<tillstore::AreaStruct> area;
        area.SetDefaults();
        area.setNumber(8);
        area.setAgeHourlyLimit(4);
        area.setAgeDefaultLimit(3);
        ASSERT_TRUE(areas.AddRecord(area.data(), area.data(), true));
        ASSERT_TRUE(areas.SaveFile());
    }
    startWithAnswer("");
    cardtest::TableFields f;
    f.id = 0xF100;
    f.card = ";600123123456789=251219800315?";
    f.table = 21;
    send(cardtest::tableBlock(f), 52);
    ASSERT_TRUE(waitForMessages(Till, 1)) << stderrText();
    EXPECT_EQ(messagesTo(Till).at(0), QByteArray("pj\x03", 3));
    ASSERT_TRUE(journalHas(home->path(), "End of CC thread"));
    stop();
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "cards-drinklog");
    db.setDatabaseName(home->file("Corvix32DB/CorvixDB.db"));
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("select License, Issuer, DOB, RefID, TillID, LocationID from tblDrinkLog"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), "123456789");
        EXPECT_EQ(q.value(1).toString(), "600123");
        EXPECT_EQ(q.value(2).toString().left(10), "1980-03-15");
        EXPECT_EQ(q.value(3).toInt(), 21);
        EXPECT_EQ(q.value(4).toInt(), Till);
        EXPECT_EQ(q.value(5).toInt(), 8);
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("cards-drinklog");
}
