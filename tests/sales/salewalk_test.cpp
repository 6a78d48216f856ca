/*
 * Runs whole sales through ScanSaleInfo and checks what comes out: the insert statements, stock
 * updates, journal lines and the walked copy of the blocks. Walked does the setup: a test fills
 * its blocks, walk() writes them to a buffer file and scans that file, and the results stay in r.
 * Work that reaches beyond the sale, such as replies to the till, exceptions and reports, is
 * collected in afterCommit and happens when run() is called, so the tests look both before and
 * after it. Services and till lists are installed globally and are taken out again at the end of
 * the tests that install them.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include "localdb/localtablemaint.h"
#include "platform/datetime.h"
#include "platform/localtables.h"
#include "sales/saledates.h"
#include "sales/salewalk.h"
#include "tillstore/saleamounts.h"
#include "tests/localdb/fixture.h"
#include "tests/sales/salefixture.h"
#include "tillstore/activetills.h"
#include "tillstore/clerkclock.h"
#include "tillstore/datedfiles.h"
#include "tillstore/tillrecords.h"

using namespace salestest;
using sales::SaleStatement;

namespace {

// An item record has no separate kind code: its code field is the PLU itself, so it must stay at
// 65518 or below to be read as an item.
constexpr uint16_t Item(uint16_t plu) { return plu; }

QByteArray event(uint16_t code, int32_t amount) { return rec(sales::salerecord::Event, code, amount); }

// Walks a sale given as blocks through a real buffer file of till 7.
struct Walked : Intake {
    std::vector<QByteArray> blocks;
    // Room for the records of four full blocks, 31 records of 8 bytes in each. It is a member
    // because the scan gets a view of these bytes, not an array of its own.
    QByteArray entries = QByteArray(8 * 31 * 4, '\0');
    sales::ScanResult r;
    bool showLines = true;
    bool walk() {
        // The buffer file starts with a 5-byte head whose first four bytes are the block count.
        // The slots follow, each with the till number before its block.
        QByteArray file(5, '\0');
        platform::ByteView(file).setU32(0, uint32_t(blocks.size()));
        for (const QByteArray& b : blocks) file += sales::MakeBufferedSaleBlock(7, b);
        folder.write("7.sls", file);
        platform::FileHandle fd(platform::files().open(folder.file("7.sls"), O_RDONLY, platform::ShareMode::DenyNone));
        // The scan is handed a file positioned at the first slot, so the head has to be skipped
        // here.
        platform::files().seek(fd.get(), 5);
        sales::ScanInput in;
        in.tillRecord = tills().FindRecord(7);
        in.bufferHandle = fd.get();
        in.blockCount = uint32_t(blocks.size());
        in.tillName = QStringLiteral("Bar 1");
        in.showSaleLines = showLines;
        in.areaNumber = &area;
        in.loyaltyEntries = platform::ByteView(entries);
        return sales::ScanSaleInfo(in, r);
    }
    // Values follow the column order of the insert: SaleID, PLU, Quantity, LinePrice, ClerkID,
    // PriceLevel, LoyaltyMultiplier, StringPLU.
    QVariantList item(size_t i) const { return r.itemStatements.at(i).values; }
    // Keeps the order of the statements, as pairs of media number and amount in cents.
    std::vector<std::pair<int, qlonglong>> mediaRows() const {
        std::vector<std::pair<int, qlonglong>> out;
        for (const SaleStatement& s : r.mediaStatements) out.push_back({s.values[1].toInt(), s.values[2].toLongLong()});
        return out;
    }
    // Reads the copy that the walk may have changed, not the buffer file. The copy still has its
    // till number in front.
    sales::SaleRecord walkedRecord(size_t b, int i) {
        return sales::BufferedSaleBlock(platform::ByteView(r.blocks[b])).block().record(i);
    }
};

using Rows = std::vector<std::pair<int, qlonglong>>;

TEST(SaleWalk, ItemRowsCarryQuantityLineTotalClerkLevelAndMultiplier) {
    Walked w;
    // Value 20150 means a quantity of 1.50, so 1.5 * 200 gives a line of 300 cents. A plain value
    // of 1 is a whole quantity, and a negative amount turns it into -1 for the row and the stock
    // update alike.
    w.blocks = {block(1, 0,
                      {rec(sales::salerecord::ClerkMember, 4, 0), rec(Item(12), 20150, 200), rec(Item(13), 1, -250),
                       rec(sales::salerecord::PriceLevel, 203, 0), rec(Item(14), 1, 100), rec(Item(15), 1, 100)})};
    ASSERT_TRUE(w.walk());
    ASSERT_EQ(w.r.itemStatements.size(), 4u);
    EXPECT_TRUE(w.r.itemStatements[0].sql.startsWith(
        "insert into tblsaleitems(SaleID, PLU, Quantity, LinePrice, ClerkID, PriceLevel, LoyaltyMultiplier, "
        "StringPLU)\r\nvalues("));
    // The walk leaves the SaleID value null and sets this flag to mark that it is still to be
    // filled in.
    EXPECT_TRUE(w.r.itemStatements[0].needsSaleId);
    const uint8_t set[5] = {4, 1, 2, 3, 4};
    const int level0 = tillstore::MapPriceLevel(0, set);
    EXPECT_EQ(w.item(0), (QVariantList{QVariant(), 12, 1.5, 300, 4, level0, 100, QString()}));
    EXPECT_EQ(w.item(1), (QVariantList{QVariant(), 13, -1.0, -250, 4, level0, 100, QString()}));
    EXPECT_EQ(w.item(2)[5], 3) << "level 203 is for the next item only";
    EXPECT_EQ(w.item(3)[5], level0);
    ASSERT_EQ(w.r.stockUpdates.size(), 4u);
    EXPECT_FLOAT_EQ(w.r.stockUpdates[0].Quantity, 1.5f);
    EXPECT_FLOAT_EQ(w.r.stockUpdates[1].Quantity, -1.0f);
    EXPECT_EQ(w.r.stockUpdates[0].LocationID, 1);
    // With no payment the total is the negated sum of the lines: -(300 - 250 + 200) = -250.
    EXPECT_EQ(w.r.saleTotal, platform::Money::fromCents(-(300 - 250 + 200)));
}

TEST(SaleWalk, EndRowsFollowChangeAndAccountCharges) {
    // Row 9996 closes each list with the change: 1000 due and 1500 paid give -500. Media 0 is
    // written as 9995 and lowers what is due, so 900 then pays the sale. An account charge takes
    // the whole 1000 due, not the 55 in its record. Media 100 gets its row but pays nothing off,
    // so media 1 still has to cover the full 1000.
    struct Case {
        const char* name;
        std::vector<QByteArray> records;
        Rows rows;
    } cases[] = {
        {"cash with change", {rec(1, 1, 1000), salestest::media(1, 1500)}, {{1, 1500}, {9996, -500}}},
        {"discount", {rec(1, 1, 1000), salestest::media(0, 100), salestest::media(1, 900)}, {{9995, 100}, {1, 900}, {9996, 0}}},
        {"account charge", {rec(1, 1, 1000), salestest::media(65535, 55)}, {{65535, 1000}, {9996, 0}}},
        {"not counted tender", {rec(1, 1, 1000), salestest::media(100, 400), salestest::media(1, 1000)}, {{100, 400}, {1, 1000}, {9996, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walked w;
        w.blocks = {block(1, 0, c.records)};
        ASSERT_TRUE(w.walk());
        EXPECT_EQ(w.mediaRows(), c.rows);
    }
}

TEST(SaleWalk, ReceiptLinesShowTheChangeAndTheAccountPayment) {
    Walked w;
    w.blocks = {block(1, 0, {rec(1, 1, 1000), salestest::media(65535, 55), salestest::media(1, 1500)})};
    // The result is dropped on purpose: reading the journal here keeps earlier lines out of the
    // list checked after the walk.
    w.journal();
    ASSERT_TRUE(w.walk());
    const QStringList lines = w.journal();
    EXPECT_TRUE(lines.contains("    Account Payment:"));
    EXPECT_FALSE(lines.filter("Sub-Total").size() > 0);

    Walked cash;
    cash.blocks = {block(1, 0, {rec(1, 1, 1000), salestest::media(1, 1500)})};
    cash.journal();
    ASSERT_TRUE(cash.walk());
    EXPECT_EQ(cash.journal().filter("    Change:").value(0).right(4), "5.00");
}

TEST(SaleWalk, TheTimeStampMovesToTheFrontOfTheWalkedCopyOnly) {
    Walked w;
    w.blocks = {block(2, 0, {rec(1, 1, 100), stamp(14, 5, 9, 1, 3, 2024)})};
    ASSERT_TRUE(w.walk());
    EXPECT_EQ(w.walkedRecord(0, 0).code(), sales::salerecord::TimeStamp);
    EXPECT_EQ(w.walkedRecord(0, 1).code(), 1);
    EXPECT_EQ(w.r.time.hour, 14);
    EXPECT_EQ(w.r.date.day, 1);
    EXPECT_EQ(w.r.date.year, 2024);
    // The offset skips the file head, the till number and the block head, 5 + 2 + 5, and lands on
    // the code of the first record, which is still item 1.
    EXPECT_EQ(w.buffer().mid(5 + 2 + 5, 2), QByteArray("\x01\x00", 2)) << "the buffer keeps the till's bytes";
    EXPECT_EQ(w.r.header.values[0], platform::timestampText(QDateTime(QDate(2024, 3, 1), QTime(14, 5, 9))));
}

TEST(SaleWalk, FirstClerkTableAndMemberMakeTheHeaderRow) {
    Walked w;
    // The second clerk record must not replace the first in the header row. The table record is
    // rewritten to StoredTable in the walked copy.
    w.blocks = {block(9, 0,
                      {rec(sales::salerecord::ClerkMember, 5, 0), rec(sales::salerecord::ClerkMember, 7, 0),
                       rec(sales::salerecord::Table, 12, 0), rec(1, 1, 100), salestest::media(1, 100)})};
    ASSERT_TRUE(w.walk());
    EXPECT_EQ(w.r.clerk, 5);
    EXPECT_TRUE(w.r.tableSeen);
    EXPECT_EQ(w.walkedRecord(0, 2).code(), sales::salerecord::StoredTable);
    const QVariantList h = w.r.header.values;
    ASSERT_EQ(h.size(), 11);
    EXPECT_EQ(h[1], 9);      // SaleID
    EXPECT_EQ(h[2], 7);      // TillID
    EXPECT_EQ(h[3], 1);      // LocationID
    EXPECT_EQ(h[5], 5);      // ClerkID
    EXPECT_EQ(h[6], 0);      // MemberID
    EXPECT_EQ(h[8], 0.0);    // AwardedPoints
    EXPECT_EQ(h[9], 12.0);   // TableID

    // A sale walked again after a failed store reads its stored table record.
    Walked again;
    // walk() puts a till number before each block, so the one already in the copy is cut off
    // first.
    again.blocks = {w.r.blocks[0].mid(2)};
    ASSERT_TRUE(again.walk());
    EXPECT_TRUE(again.r.tableSeen);
    EXPECT_EQ(again.r.header.values[9], 12.0);
}

TEST(SaleWalk, ALevyRecordPairsAcrossBlocksAndTooManyItemsIsReported) {
    Walked w;
    std::vector<QByteArray> first(30, rec(1, 1, 10));
    first.push_back(rec(sales::salerecord::ButtonLevy, 3, 500));
    // The levy is the last of 31 records, so its second half opens the next block and supplies
    // button number 42. Count byte 40 is reported as too many, yet its low five bits make the walk
    // read 8 records: one is the levy's second half, leaving 7 items.
    w.blocks = {block(5, 1, first), block(5, 0, {rec(0, 65504, 42), rec(1, 1, 10)}, 40)};
    w.journal();
    ASSERT_TRUE(w.walk());
    const QStringList lines = w.journal();
    EXPECT_TRUE(lines.contains("To many items 40"));
    EXPECT_TRUE(lines.contains("    Button Number: 42"));
    EXPECT_EQ(w.r.itemStatements.size(), 30u + 7u) << "the pair is no item; 40 walks 8 records";
    EXPECT_EQ(w.r.afterCommit.size(), 1u) << "the button-update removal waits for the commit";
}

TEST(SaleWalk, ATextItemTakesTheNextSixteenBytesAcrossBlocks) {
    Walked w;
    std::vector<QByteArray> first(30, rec(1, 1, 10));
    first.push_back(rec(sales::salerecord::TextItem, 77, 16));
    // Amount 16 is the text length, which fills two record slots. Read as records they would pass
    // for items, since two spaces make code 0x2020, or 8224. The text keeps its spaces at both
    // ends.
    w.blocks = {block(6, 1, first), block(6, 0, {QByteArray("  12 bot"), QByteArray("tles    "), rec(1, 1, 5)})};
    ASSERT_TRUE(w.walk());
    ASSERT_EQ(w.r.itemStatements.size(), 32u);
    const QVariantList t = w.r.itemStatements[30].values;
    // The price level is compared with itself, which leaves it out of this check.
    EXPECT_EQ(t, (QVariantList{QVariant(), 77, 1, 0, 0, t[5], 100, QString("  12 bottles    ")}));
    EXPECT_EQ(w.r.stockUpdates[30].StringPLU, t[7].toString());
    EXPECT_EQ(w.r.itemStatements[31].values[1], 1);
}

TEST(SaleWalk, DrinkLogStatementOnlyForDrinks) {
    Walked w;
    w.blocks = {block(1, 0, {rec(1, 1, 100)})};
    ASSERT_TRUE(w.walk());
    // The statement is optional, so code that uses it has to test for it first.
    EXPECT_FALSE(w.r.drinkLog.has_value());
}

// Clock events against a real Clerks table.
struct Clocks : localdbtest::Db {
    localdbtest::FakeSources src;
    Clocks() {
        EXPECT_TRUE(localdb::UpgradeLocalTables(*data, src));
        data->InstallTillStoreLinks([] { return 3; });
        // The last clock-off is later than the last clock-on, which makes clerk 12 not clocked in.
        const double on = platform::toDateTimeValue(QDateTime(QDate(2026, 3, 9), QTime(8, 0)));
        const double off = platform::toDateTimeValue(QDateTime(QDate(2026, 3, 9), QTime(17, 0)));
        db().exec("insert into Clerks (ID, Name, TALastClockOn, TALastClockOff, DefaultJobType) values (?, ?, ?, ?, ?)",
                  {12, "Sam", on, off, 0});
    }
};

TEST(SaleWalk, AClockOutOfAClerkNotClockedInIsAnsweredAfterTheCommit) {
    Clocks clocks;
    Walked w;
    tillstore::TActiveTills online(tillstore::TActiveTills::OnlineList,
                                   tillstore::TActiveTills::Setup{&Intake::tills(), nullptr, nullptr, "host"});
    // The global list points at the local object, so it has to be cleared while that object still
    // exists.
    tillstore::InstallActiveTills(&online, nullptr);
    tillstore::SRMStruct ep;
    online.TillOnline(ep, 7, 1, false, 0, QString());
    w.blocks = {block(3, 0, {stamp(10, 0, 0, 10, 3, 2026), event(sales::event::ClockOut, 12)})};
    ASSERT_TRUE(w.walk());
    EXPECT_TRUE(w.r.clockOutSeen);
    EXPECT_EQ(w.walkedRecord(0, 1).amount(), 0) << "the stored sale no longer carries the clerk";
    EXPECT_TRUE(w.queue.messages.empty()) << "nothing reaches the till before the sale is committed";
    w.journal();
    w.r.afterCommit.run();
    ASSERT_EQ(w.queue.messages.size(), 1u);
    // The reply is two lead bytes and the text padded with spaces to 32 characters, 34 bytes in
    // all.
    EXPECT_EQ(w.queue.messages[0].payload, QByteArray("D\x01", 2) + QByteArray("Not currently clocked in!").leftJustified(32, ' '));
    EXPECT_TRUE(w.journal().contains("No Clock Out: Not currently clocked in, clerk 12"));
    tillstore::InstallActiveTills(nullptr, nullptr);
}

TEST(SaleWalk, EventsReachTheirServicesOnlyAfterTheCommit) {
    Walked w;
    std::vector<QString> exceptions;
    sales::InstallSaleWalkServices({[&](int32_t n, uint16_t till, auto&, auto&, uint16_t, uint16_t clerk, const QString&) {
                                        exceptions.push_back(QString("%1 %2 %3").arg(n).arg(till).arg(clerk));
                                    },
                                    {}});
    std::vector<sales::ReportRequest> reports;
    // Both launchers write to one list, so the checks below also fix the order in which the
    // reports start.
    sales::InstallReportLaunchers({[&](const sales::ReportRequest& q) { reports.push_back(q); },
                                   [&](const sales::ReportRequest& q) { reports.push_back(q); }});
    // Event 1 becomes an exception carrying till 7 and the current clerk 4. Event 64800 leads to
    // neither an exception nor a report. Events 65489 and 65500 start reports of kind 3 and 5, and
    // the first takes its number from the record's amount.
    w.blocks = {block(3, 0,
                      {rec(sales::salerecord::ClerkMember, 4, 0), event(1, 0), event(64800, 0), event(65489, 9),
                       event(65500, 9)})};
    ASSERT_TRUE(w.walk());
    EXPECT_TRUE(exceptions.empty());
    EXPECT_TRUE(reports.empty());
    w.r.afterCommit.run();
    EXPECT_EQ(exceptions, std::vector<QString>{"1 7 4"});
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].kind, 3);
    EXPECT_EQ(reports[0].number, 9);
    EXPECT_EQ(reports[1].kind, 5);
    EXPECT_EQ(reports[1].optionA, 0);
    EXPECT_EQ(reports[1].optionB, 1);
    sales::InstallSaleWalkServices({});
    sales::InstallReportLaunchers({});
}

TEST(SaleWalk, PriceLevelRecordsSetTillCurrentAndNextItemLevels) {
    // Value 5 sets the till's own level and applies to both items. 150 means level 50 for the
    // items that follow, and 250 means level 50 for the next item alone, after which level 0
    // returns. Neither of these may touch the till's level.
    struct Case {
        uint16_t value;
        int32_t till;
        int first, second;
    } cases[] = {{5, 5, 5, 5}, {150, -7, 50, 50}, {250, -7, 50, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Walked w;
        // -7 is set as a marker: finding it afterwards proves that the walk did not write the
        // till's level.
        Intake::tillRecord(7).setScheduledPriceLevel(-7);
        w.blocks = {block(1, 0, {rec(sales::salerecord::PriceLevel, c.value, 0), rec(1, 1, 1), rec(1, 1, 1)})};
        ASSERT_TRUE(w.walk());
        EXPECT_EQ(Intake::tillRecord(7).scheduledPriceLevel(), c.till);
        const uint8_t set[5] = {4, 1, 2, 3, 4};
        EXPECT_EQ(w.item(0)[5], tillstore::MapPriceLevel(c.first, set));
        EXPECT_EQ(w.item(1)[5], tillstore::MapPriceLevel(c.second, set));
    }
}

} // namespace
