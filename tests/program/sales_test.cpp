// Sales from simulated tills through the real program: the replies, the
// temporary sales buffers, the incomplete-sale copies, the sale-number
// check and the till's answer to an event inside a sale.

#include <gtest/gtest.h>
#include <QDate>
#include <QDir>

#include "tests/program/salesite.h"
#include "tests/support/hex.h"
#include "tillstore/programvalues.h"

using namespace programtest;
using testsupport::hex;

namespace {

class ProgramSales : public SaleSite {};

} // namespace

TEST_F(ProgramSales, BlocksAreBufferedAndAnsweredPerTill) {
    start();
    // Till 7: one block of two records.
    const QByteArray s100 = itemSale(100, 0, 2);
    sendSale(7, s100);
    EXPECT_EQ(nextReply(7), hex("41 64 00 02 00"));
    EXPECT_EQ(file("7.sls").left(5), bufferHeader(1, 1));
    EXPECT_EQ(file("7.sls").mid(5, 255), hex("07 00") + s100);

    // Till 8: three blocks of 31, 31 and 5 records.
    sendSale(8, itemSale(200, 1, 31));
    EXPECT_EQ(nextReply(8), "Q");
    sendSale(8, itemSale(200, 2, 31));
    EXPECT_EQ(nextReply(8), "Q");
    sendSale(8, itemSale(200, 0, 5));
    EXPECT_EQ(nextReply(8), hex("41 C8 00 43 00"));
    EXPECT_EQ(file("8.sls").left(5), bufferHeader(3, 1));

    // Till 9: part 3 before part 2 is refused without a word. A till's
    // answers leave in the order of its messages: the parts that follow
    // are answered each once, the sale closes with its own answer, and the
    // buffer holds each part once.
    sendSale(9, itemSale(300, 1, 3));
    EXPECT_EQ(nextReply(9), "Q");
    const int refusedFrom = taken;
    sendSale(9, itemSale(300, 3, 3));
    sendSale(9, itemSale(300, 2, 3));
    EXPECT_EQ(nextReply(9), "Q");
    sendSale(9, itemSale(300, 3, 3));
    EXPECT_EQ(nextReply(9), "Q");
    EXPECT_EQ(file("9.sls").left(5), bufferHeader(3, 0));
    sendSale(9, itemSale(300, 0, 1));
    EXPECT_EQ(nextReply(9), hex("41 2C 01 0A 00"));
    EXPECT_EQ(answersFrom(9, refusedFrom), 3) << "the part out of order was answered";

    // Till 10: a new sale over one still collecting.
    const QByteArray s200 = itemSale(200, 1, 4);
    sendSale(10, s200);
    EXPECT_EQ(nextReply(10), "Q");
    sendSale(10, itemSale(300, 1, 2));
    EXPECT_EQ(nextReply(10), "Q");
    EXPECT_EQ(file("10_200.cps"), bufferHeader(1, 0) + hex("0A 00") + s200);
    EXPECT_TRUE(journalHas(home.path(), "Incomplete temp sales buffer, Till ID 10, Sale ID 200"));

    EXPECT_TRUE(dailyFiles().isEmpty()) << "no sale is posted before the till's next sale";
    EXPECT_FALSE(sim->protocolError());
}

TEST_F(ProgramSales, AGapInTheSaleNumbersIsJournalledAndRecordedForTheDay) {
    start();
    ASSERT_TRUE(QDir(home.path()).entryList({"*.ser"}, QDir::Files).isEmpty());
    // Each sale is posted when the next one arrives.
    for (uint16_t n : {17, 20, 21}) {
        sendSale(7, itemSale(n, 0, 1));
        ASSERT_EQ(nextReply(7).left(1), "A") << n;
    }
    ASSERT_TRUE(journalHas(home.path(), "Sale missing, Till 7, 17 - 20"));
    const QStringList sers = QDir(home.path()).entryList({"*.ser"}, QDir::Files);
    ASSERT_EQ(sers.size(), 1) << "one day file: " << sers.join(',').toStdString();
    EXPECT_EQ(file(sers[0]).size(), 36);

    // 65535 → 1 and 17 → 1 are a new start, not a gap.
    for (uint16_t n : {65535, 1, 17, 1, 2}) {
        sendSale(8, itemSale(n, 0, 1));
        ASSERT_EQ(nextReply(8).left(1), "A") << n;
    }
    ASSERT_TRUE(testsupport::waitFor([&] { return file(sers[0]).size() == 36 * 2; }))
        << "only 1 → 17 breaks the sequence of till 8";
    EXPECT_TRUE(journalHas(home.path(), "Sale missing, Till 8, 1 - 17"));
    EXPECT_FALSE(journal().contains("Sale missing, Till 8, 65535 - 1"));
    EXPECT_FALSE(journal().contains("Sale missing, Till 8, 17 - 1"));
    EXPECT_EQ(dailyFiles().size(), 1);
}

TEST_F(ProgramSales, AClockOutOfAClerkNotClockedOnIsAnsweredOnTheTill) {
    start();
    const QDateTime now = QDateTime::currentDateTime();
    QByteArray stamp(8, '\0');
    sales::SaleRecord::encodeTimeStamp(
        platform::ByteView(stamp),
        tillstore::TimeRecord{uint16_t(now.time().second()), uint16_t(now.time().minute()), uint16_t(now.time().hour())},
        tillstore::DateRecord{uint16_t(now.date().day()), uint16_t(now.date().month()), uint16_t(now.date().year())});
    sendSale(7, saleBlock(5, 0, {stamp, saleRecord(sales::salerecord::Event, sales::event::ClockOut, 12)}));
    EXPECT_EQ(nextReply(7).left(1), "A");
    // Posted when the next sale starts; the answer follows the commit.
    sendSale(7, itemSale(6, 0, 1));
    QByteArray answer;
    for (int i = 0; i < 2 && answer.left(1) != "D"; ++i) answer = nextReply(7);
    EXPECT_EQ(answer, QByteArray("D\x01", 2) + QByteArray("Not currently clocked in!").leftJustified(32, ' '));
    EXPECT_TRUE(journalHas(home.path(), "No Clock Out: Not currently clocked in, clerk 12"));
}

TEST_F(ProgramSales, ATillWithNoFurtherSaleHasItsBufferPostedOrDropped) {
    start();
    sendSale(11, itemSale(100, 0, 2));
    ASSERT_EQ(nextReply(11).left(1), "A");
    sim->message(11, 0, QByteArray("h\x01", 2));
    ASSERT_TRUE(journalHas(home.path(), "Still has sale, To 11"));
    EXPECT_TRUE(dailyFiles().isEmpty());
    sim->message(11, 0, QByteArray("h\x00", 2));
    ASSERT_TRUE(journalHas(home.path(), "Cleared sale buffer, Till 11"));
    ASSERT_EQ(dailyFiles().size(), 1);
    EXPECT_EQ(file(dailyFiles()[0]).mid(0, 4), hex("F3 FF 64 00")) << "sale 100 posted";
    EXPECT_EQ(file("11.sls").left(5), bufferHeader(0, 0));

    sendSale(12, itemSale(300, 1, 3));
    ASSERT_EQ(nextReply(12), "Q");
    sim->message(12, 0, QByteArray("h\x00", 2));
    ASSERT_TRUE(journalHas(home.path(), "FW_LostSale 12 300 1 0"));
    EXPECT_TRUE(journalHas(home.path(), "Cleared sale buffer, Till 12"));
    // The abandoned sale is kept in its dated copy.
    const QStringList lost = QDir(home.path()).entryList({"12_300_*.lost"}, QDir::Files);
    ASSERT_EQ(lost.size(), 1);
    EXPECT_TRUE(journalHas(home.path(), "Lost sale kept as " + lost[0]));
    EXPECT_EQ(file(lost[0]).left(5), bufferHeader(1, 0));
    EXPECT_EQ(file(lost[0]).size(), 5 + 255);
    EXPECT_EQ(file("12.sls").left(5), bufferHeader(0, 0));
}

// A kitchen-monitor till's journal-mode request inside a sale is answered
// once the sale is stored: the update engine sends the till its journal
// mode.
TEST_F(ProgramSales, AJournalModeRequestInASaleSendsTheTillItsJournalMode) {
    {
        const QString previous = platform::programFolder();
        platform::setProgramFolder(home.path());
        // The record files of the program this site was made for, whatever
        // an in-process run of another edition left in this process.
        tillstore::SetBaseName(QStringLiteral("Corvix"));
        auto stores = tillstore::RecordStores::Create();
        uint8_t* p = stores->tills().FindRecord(13);
        ASSERT_NE(p, nullptr);
        const tillstore::TillStruct t(platform::ByteView(p, tillstore::TillStruct::Size));
        t.setKitchenMode(1);
        t.setJournalMode(3);
        ASSERT_TRUE(stores->tills().SaveFile());
        platform::setProgramFolder(previous);
    }
    start();
    sendSale(13, saleBlock(40, 0, {saleRecord(sales::salerecord::Event, sales::event::JournalMode, 0)}));
    ASSERT_EQ(nextReply(13).left(1), "A");
    sendSale(13, itemSale(41, 0, 1));
    const auto journalModeSent = [&] {
        confirm();
        for (const auto& r : sim->records())
            if (r.kind == 9 && r.tillId == 13 && r.message == QByteArray("p\x18\x03", 3)) return true;
        return false;
    };
    EXPECT_TRUE(testsupport::waitFor(journalModeSent));
    EXPECT_FALSE(journal().contains("Journal mode not sent"));
}
