/*
 * Checks how a sale becomes receipt text, first through BuildDetailedReceipt and then through
 * TSaleReceiptThread, which is called directly and also fed through its queue. The sale tests
 * start from one base sale, worth 8.80 with tax, and a set of name lookups, and alter a copy for
 * the odd cases. The builder reports the total as whole cents, the sale procedure receives it as a
 * double. The last test covers the queue of texts, which is separate from the queue of sale
 * objects.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "backoffice/salereceipt.h"
#include "tests/support/waitfor.h"

using namespace backoffice;
using sales::loyalty::KLSSale;

namespace backofficetest {
namespace {

// option184 decides whether the loyalty lines are printed: with "F" a sale that has a LoyaltyID
// shows no account number, with "T" it shows the tag holder and the number. Other option numbers
// give a null string.
ReceiptNames names(QString option184 = QStringLiteral("F")) {
    ReceiptNames n;
    n.stock = [](uint32_t plu) { return QStringLiteral("PLU%1").arg(plu); };
    n.media = [](uint32_t m) { return m == 1 ? QStringLiteral("Cash") : QStringLiteral("Media%1").arg(m); };
    n.clerk = [](uint32_t) { return QStringLiteral("Ann"); };
    n.till = [](uint32_t t) { return QStringLiteral("Till %1").arg(t); };
    n.tag = [](uint32_t) { return QStringLiteral("Tag Holder"); };
    n.option = [option184](int o) { return o == 184 ? option184 : QString(); };
    return n;
}

// The tax amount is stored negative yet adds to the total: 5.00 + 3.00 + 0.80 = 8.80. The tender
// of 10.00 then leaves 1.20 change.
KLSSale sale() {
    KLSSale s;
    s.ID = 12;
    s.TerminalID = 7;
    s.Year = 2026;
    s.Month = 1;
    s.Day = 5;
    s.Hour = 12;
    s.SaleItems = {{1, 1, 5.00, {}, 0, 0, 0}, {2, 1, 3.00, {}, 0, 0, 0}};
    s.TaxItems = {{65490, -0.80}};
    s.Tenders = {{1, 10.00, {}, 0, 0}};
    return s;
}

// Compares just the two ends of a line, so the padding between label and amount is not checked.
// Trailing spaces are ignored, but leading ones count against start.
bool hasLine(const QStringList& lines, const QString& start, const QString& end) {
    for (const QString& l : lines)
        if (l.startsWith(start) && l.trimmed().endsWith(end)) return true;
    return false;
}

TEST(SaleReceipts, DetailedReceiptCountsTaxAndTendersInCents) {
    int64_t total = 0;
    const QStringList lines = BuildDetailedReceipt(sale(), names(), total);
    EXPECT_EQ(total, 880);
    EXPECT_TRUE(hasLine(lines, QStringLiteral("Subtotal"), QStringLiteral("8.80"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(hasLine(lines, QStringLiteral("Cash"), QStringLiteral("10.00")));
    EXPECT_TRUE(hasLine(lines, QStringLiteral("Change"), QStringLiteral("1.20")));
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("Account number")));
}

TEST(SaleReceipts, ModifiersUnknownQuantitiesSkippedTendersAndTagLines) {
    KLSSale s = sale();
    // PLU 20015 is printed as PLU15, so 20000 comes off before the name lookup. A quantity of 0
    // still prints with its price, and the total rises from 8.80 to 9.30.
    s.SaleItems.push_back({20015, 0, 0.50, {}, 0, 0, 0});
    // This tender must be missing from the sums as well as from the lines: change is 10.00 - 9.30
    // = 0.70, while counting its 4.00 would give 4.70.
    s.Tenders.insert(s.Tenders.begin(), {39318, 4.00, {}, 0, 0});
    s.LoyaltyID = 4321;
    int64_t total = 0;
    QStringList lines = BuildDetailedReceipt(s, names(), total);
    EXPECT_EQ(total, 930);
    EXPECT_TRUE(hasLine(lines, QStringLiteral("0 * PLU15"), QStringLiteral("0.50")));
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("Media39318")));
    EXPECT_TRUE(hasLine(lines, QStringLiteral("Change"), QStringLiteral("0.70")));
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("Account number")));
    lines = BuildDetailedReceipt(s, names(QStringLiteral("T")), total);
    EXPECT_TRUE(lines.contains(QStringLiteral("      Tag Holder      ")));
    EXPECT_TRUE(lines.contains(QStringLiteral("      Account number 4321")));
}

TEST(SaleReceipts, TheWorkerHandsOneSummaryLineOrTheDetailedReceiptToTheSaleProcedure) {
    TSaleReceiptThread thread;
    QStringList got;
    double value = 0;
    int calls = 0;
    thread.ProcessObject(sale(), names());  // no procedure: nothing happens
    thread.InitializeSaleProc([&](const QStringList& lines, double v) {
        got = lines;
        value = v;
        ++calls;
    });
    thread.ProcessObject(sale(), names());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got.size(), 1);
    EXPECT_DOUBLE_EQ(value, 8.80);
    thread.Detailed = true;
    thread.ProcessObject(sale(), names());
    ASSERT_GT(got.size(), 3);
    EXPECT_EQ(got.front(), QStringLiteral("Sale# 12  (Till 7)  12:00, 05-01-2026"));
    EXPECT_DOUBLE_EQ(value, 8.80);

    // Queued objects go through the worker, the procedure on the main thread.
    calls = 0;
    ASSERT_TRUE(thread.Run());
    thread.AddKelvoSale(std::make_unique<KLSSale>(sale()));
    EXPECT_TRUE(testsupport::waitFor([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(thread.Wait(2000));
}

TEST(SaleReceipts, SaleDatapacketsQueueFirstInFirstOut) {
    TSaleReceiptThread thread;
    EXPECT_EQ(thread.NextXML(), QString()) << "an empty queue gives an empty text";
    thread.AddXML(QStringLiteral("<DATAPACKET>1</DATAPACKET>"));
    // An empty text is a real entry that counts in StringCount, so the result of NextXML alone
    // does not tell it from an empty queue.
    thread.AddXML(QString());
    thread.AddXML(QStringLiteral("<DATAPACKET>2</DATAPACKET>"));
    EXPECT_EQ(thread.StringCount(), 3);
    EXPECT_EQ(thread.ObjectCount(), 0) << "each shape has its own queue";
    EXPECT_EQ(thread.NextXML(), QStringLiteral("<DATAPACKET>1</DATAPACKET>"));
    EXPECT_EQ(thread.NextXML(), QString());
    EXPECT_EQ(thread.NextXML(), QStringLiteral("<DATAPACKET>2</DATAPACKET>"));
    EXPECT_EQ(thread.StringCount(), 0);
    EXPECT_EQ(thread.NextXML(), QString());
}

} // namespace
} // namespace backofficetest
