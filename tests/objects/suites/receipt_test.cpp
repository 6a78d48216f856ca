/*
 * Checks the text that sales produce as receipts and the rows queued for till printers, once for
 * each database engine. The fixture stores media, a till, a clerk and stock; each test then builds
 * sales and compares whole lines, so column widths and number formats are part of what is checked.
 * SendReceipt both fills the caller's list and queues rows, which receiptRows reads back per till
 * as port number, bar and text.
 */
#include "objects/suites/sale.h"
#include "objects/venue/porttypeid.h"
#include "platform/datetime.h"
#include "tests/objects/suites/suitefixture.h"

using namespace objects::suites;

namespace suitetest {
namespace {

class SaleReceiptTest : public SuiteTest {
protected:
    void SetUp() override {
        SuiteTest::SetUp();
        if (HasFatalFailure())
            return;
        addMedia(1, 1, QStringLiteral("Cash"), 1);
        addMedia(2, 65535, QStringLiteral("Account"), 0);
        addMedia(3, 65533, QStringLiteral("Change"), 4);
        addLocation(1, QStringLiteral("Stand One"));
        // Till 1 carries the number 11; receipts print that number, and remote port links refer to
        // it as well.
        addTill(1, 11, 1);
        addClerk(2, 5, QStringLiteral("Ann"), QStringLiteral("Lee"));
        pie_ = item(QStringLiteral("A"), 101, 2, QStringLiteral("Pie"));
        beer_ = item(QStringLiteral("B"), 102, 3, QStringLiteral("Beer"));
    }
    std::unique_ptr<objects::TStock> pie_, beer_;
};

TEST_P(SaleReceiptTest, DetailedReceiptLineByLine) {
    auto s = sale(QStringLiteral("77"), 1, 1);
    // A fixed time keeps the expected text exact.
    s->SaleDate = platform::toDateTimeValue(QDateTime(QDate(2025, 12, 9), QTime(14, 30)));
    // Only the ID is set, so the number 5 and the name Ann Lee on the receipt have to come from
    // the stored clerk.
    s->Clerk.ID = 2;
    line(*s, *pie_, 2, 3);
    pay(*s, 1, 10);
    // Two pies at 3 make 6; 10 in cash leaves 4, entered as a payment with the Change media.
    pay(*s, 3, 4);
    QStringList lines;
    // The result is false even though the lines are filled in, so it doesn't signal an empty
    // receipt.
    EXPECT_FALSE(s->WriteReceiptDetailed(lines));
    const QStringList want{
        QStringLiteral("Sale# 77  (Till 11)  14:30, 09-12-2025"),
        QStringLiteral("    Item A              "),
        QStringLiteral("        2 @ $3.00              6.00"),
        QStringLiteral("    -------------------------------"),
        QStringLiteral("    Sub-Total                     6"),
        QStringLiteral("    Cash                     $10.00"),
        QStringLiteral("    -------------------------------"),
        QStringLiteral("    Change                        4"),
        QString(),
        QStringLiteral("  Clerk : 5"),
        QStringLiteral("  Ann Lee"),
        QString(),
    };
    EXPECT_EQ(lines, want);
    // The summary form appends one line; the flag chooses the form.
    QStringList summary{QStringLiteral("before")};
    s->WriteReceipt(summary);
    ASSERT_EQ(summary.size(), 2);
    EXPECT_EQ(summary[1], QStringLiteral("Sale:77 Time:09/12/2025 Table:0 Till:Till 11 Locn:Stand One Event: Clerk:Ann Lee(6)"));
    auto head = s->GenerateReceipt();
    EXPECT_EQ(*head, (QStringList{QString(), QString(63, QLatin1Char('-')), QStringLiteral(" Sale #:   77"),
                                  QString(63, QLatin1Char('-'))}));
}

TEST_P(SaleReceiptTest, LineTextStandsAloneOrBesideItsTotal) {
    // The text is right-justified to ten characters: "note" gets six spaces in front, while "note
    // 12.50" fills the width exactly. A zero price leaves the amount out.
    const struct { double price; const char* shown; } cases[] = {{0, "note"}, {12.5, "note 12.50"}};
    for (const auto& c : cases) {
        auto s = sale(QStringLiteral("1"), 1, 1);
        TSaleItem* l = line(*s, *pie_, 1, c.price, QStringLiteral("  note  "));
        QStringList lines;
        s->WriteReceiptDetailed(lines);
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[1], QStringLiteral("    Item A               ") + QString::fromLatin1(c.shown).rightJustified(10));
        // The surrounding blanks of the text passed in are gone from the item itself, not just
        // from the printed line.
        EXPECT_EQ(l->StringData, QStringLiteral("note"));
    }
}

TEST_P(SaleReceiptTest, SummaryAddsUpByStockWithTheAccountMediaLast) {
    TmgrSale sales;
    TSale* a = sales.Add();
    a->CreateSubjects();
    line(*a, *pie_, 1, 1.5);
    // The account payment is entered first, yet must print after the cash one.
    pay(*a, 2, 1.5);
    TSale* b = sales.Add();
    b->CreateSubjects();
    line(*b, *pie_, 2, 1.5);
    pay(*b, 1, 3);
    QString text;
    sales.CreateSummaryReceipt(text);
    // The two sales merge into one stock line: 1 + 2 pies at 1.50 give 3 and 4.50. The payments
    // stay split by media, 3.00 and 1.50.
    EXPECT_EQ(text, QStringLiteral("    Pie             \r\n"
                                   "        3 @ $1.50              4.50\r\n"
                                   "    -------------------------------\r\n"
                                   "    Cash                      $3.00\r\n"
                                   "    Account                   $1.50\r\n"));
    TmgrSale none;
    // The string still holds the previous summary, so an empty result proves that the call
    // replaces its contents instead of appending.
    none.CreateSummaryReceipt(text);
    EXPECT_EQ(text, QString());
}

TEST_P(SaleReceiptTest, JournalPortOfPaymentCategoryPrintsItsLinesWithAllTotals) {
    // This port takes category 2, so the pie is printed and the beer isn't.
    addPort(1, 1, 0, 1, 9, {2});
    auto s = sale(QStringLiteral("5"), 1, 1);
    line(*s, *pie_, 1, 5);
    line(*s, *beer_, 1, 3);
    pay(*s, 1, 10);
    pay(*s, 3, 2);
    QStringList lines;
    EXPECT_TRUE(s->SendReceipt(lines));
    // The sub-total is still 5 + 3 = 8, because totals cover the whole sale and not just the lines
    // this port prints.
    const QString text = QStringLiteral("       Pie                   $5.00\r\n"
                                        "\r\n"
                                        "       Sub-Total                 8\r\n"
                                        "       Cash                     10\r\n"
                                        "\r\n"
                                        "       Change                    2\r\n"
                                        "\r\n"
                                        "TRAILER\r\n");
    EXPECT_EQ(receiptRows(1), QStringList{QStringLiteral("1|") + text});
    // The queued text is the returned lines joined by CR LF, with one more at the end.
    EXPECT_EQ(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), text);
}

TEST_P(SaleReceiptTest, PortFourIsLocalOnlyOnTheFivePortTerminal) {
    addPort(1, 1, 0, 2, 1, {4});
    // Till 2 has the five-port type, so its port 4 prints locally and the row stays under till 2.
    addTill(2, 12, 1, objects::venue::kFivePortTerminalType);
    addPort(2, 2, 0, 4, 1, {4});
    addTill(3, 13, 1, 1);
    // Till 3 is of another type, and its port 4 links to port 2 of the till numbered 11, which is
    // till 1. Its receipt is therefore queued under till 1 with the prefix "2|".
    addPort(3, 3, 0, 4, objects::venue::EncodeRemotePortType({11, 1, 2}));
    for (int till : {2, 3}) {
        auto s = sale(QStringLiteral("6"), till, 1);
        line(*s, *pie_, 1, 5);
        QStringList lines;
        EXPECT_TRUE(s->SendReceipt(lines)) << till;
    }
    const QStringList local = receiptRows(2), linked = receiptRows(1);
    ASSERT_EQ(local.size(), 1);
    EXPECT_TRUE(local[0].startsWith(QStringLiteral("4|HEADER\r\n       Pie"))) << local[0].toStdString();
    ASSERT_EQ(linked.size(), 1);
    EXPECT_TRUE(linked[0].startsWith(QStringLiteral("2|HEADER\r\n"))) << linked[0].toStdString();
    // A linked receipt must not also be queued under the till that made the sale.
    EXPECT_TRUE(receiptRows(3).isEmpty());
}

TEST_P(SaleReceiptTest, TillWithoutPrinterOrWithBrokenLinksQueuesNothing) {
    addPort(1, 1, 0, 1, 5, {4});
    // Links to a till 0 and to printer 255 of a till that has no such port.
    addPort(2, 1, 1, 5, objects::venue::EncodeRemotePortType({0, 1, 2}));
    addPort(3, 1, 2, 6, objects::venue::EncodeRemotePortType({11, 9, 255}));
    auto s = sale(QStringLiteral("7"), 1, 1);
    line(*s, *pie_, 1, 5);
    QStringList lines;
    EXPECT_FALSE(s->SendReceipt(lines));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillUpdate")), 0);
    // Each of the two broken links logs its own line, while the port of type 5 is passed over
    // without this message.
    EXPECT_EQ(logLines().filter(QStringLiteral("which is not there")).size(), 2) << logLines().join('\n').toStdString();
}

TEST_P(SaleReceiptTest, LongReceiptIsQueuedInOrderedPieces) {
    addPort(1, 1, 0, 3, 1, {4});
    auto s = sale(QStringLiteral("8"), 1, 1);
    // Prices run from 1 to 60, so every line differs and a lost or swapped piece would show in the
    // joined text.
    for (int n = 0; n < 60; ++n)
        line(*s, *pie_, 1, 1 + n);
    QStringList lines;
    EXPECT_TRUE(s->SendReceipt(lines));
    const QStringList rows = receiptRows(1);
    ASSERT_GE(rows.size(), 2);
    QString joined;
    for (const QString& r : rows) {
        EXPECT_TRUE(r.startsWith(QStringLiteral("3|")));
        // The limit of 1023 characters applies to the text alone, so the two characters of the
        // "3|" prefix are taken off first.
        EXPECT_LE(r.size() - 2, 1023);
        joined += r.mid(2);
    }
    // Pieces are joined with nothing between them, so splitting may neither drop nor add a
    // character, not even at a line break.
    EXPECT_EQ(joined, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Engines, SaleReceiptTest, DB_ENGINES);

} // namespace
} // namespace suitetest
