// The sale datapacket's writer and reader agree: a sale written out and read
// back is the same sale, field for field, whatever its date and amounts.
#include <gtest/gtest.h>

#include "dataaccess/xmlsale.h"

namespace {

using namespace dataaccess;

TEST(SalePacket, WritingThenReadingGivesTheSameSale) {
    TCapturedSale sale;
    sale.Sale.SaleID = 4711;
    sale.Sale.TillID = 3; // the till's logical ID
    // 08:30:00 on 1 March 2026 and a time with a fraction no short text holds.
    for (double date : {46082.0 + 30600.0 / 86400.0, 46082.123456789012345}) {
        SCOPED_TRACE(date);
        sale.Sale.SaleDate = date;
        sale.Sale.ClerkID = 5;
        sale.Sale.MemberID = 12;
        sale.Sale.TableNumber = 9;
        sale.Items = {{100, 2, 7.0, 21}, {200, 1.5, 4.35, 22}, {300, -1, -0.1, 50}};
        sale.Transactions = {{1, 30.05}, {3, -19.1}};

        TXMLSale writer;
        ASSERT_EQ(writer.ImportXMLFromSale(sale), 0);
        const TSalePacket read = ReadSalePacket(writer.XML);
        ASSERT_EQ(read.read, TSalePacket::rdRead) << writer.XML.toStdString();
        ASSERT_TRUE(read.hasSale);
        EXPECT_EQ(read.sale.SaleID, 4711);
        EXPECT_EQ(read.sale.TillID, 3);
        EXPECT_EQ(read.sale.SaleDate, date) << "the date to the last bit";
        EXPECT_EQ(read.sale.ClerkID, 5);
        EXPECT_EQ(read.sale.MemberID, 12);
        EXPECT_EQ(read.sale.TableNumber, 9);
        ASSERT_EQ(read.items.size(), sale.Items.size());
        for (size_t i = 0; i < sale.Items.size(); ++i) {
            EXPECT_EQ(read.items[i].StockID, sale.Items[i].StockID);
            EXPECT_EQ(read.items[i].PriceLevelID, sale.Items[i].PriceLevelID);
            EXPECT_DOUBLE_EQ(read.items[i].Quantity, sale.Items[i].Quantity);
            EXPECT_DOUBLE_EQ(read.items[i].Price, sale.Items[i].Price);
        }
        ASSERT_EQ(read.transactions.size(), sale.Transactions.size());
        for (size_t i = 0; i < sale.Transactions.size(); ++i) {
            EXPECT_EQ(read.transactions[i].MediaID, sale.Transactions[i].MediaID);
            EXPECT_DOUBLE_EQ(read.transactions[i].Amount, sale.Transactions[i].Amount);
            EXPECT_EQ(read.transactions[i].TagID, 0);
        }
        EXPECT_EQ(read.tagCharge, 0);
    }
}

} // namespace
