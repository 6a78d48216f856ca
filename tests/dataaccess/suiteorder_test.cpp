// Suite-order datapackets through XMLSuiteOrderAdd: an order whose tag,
// till, clerk and PLUs are all known becomes a suite order; any other is
// kept as a captured-sale row with every reason, its items packed.
#include "tests/dataaccess/hostfixture.h"

namespace hosttest {
namespace {

class SuiteOrders : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // A suite customer's tag, for the venue's event.
        Exec(QStringLiteral("insert into tblCustomer (ID, LogicalID, Name) values (801, 1, 'Acme')"));
        Exec(QStringLiteral("insert into tblTag (ID, LogicalID, Name, CustomerID, EventID) values (41, 77, 'Acme box', 801, 701)"));
    }
    static QString Packet(const QString& attributes, const QString& items) {
        return QStringLiteral("<DATAPACKET><SALEDATA><SALE SaleID=\"12\" LocationID=\"1\" SaleDate=\"46082.5\" "
                              "TableNumber=\"4\" %1><SALEITEMDATA>%2</SALEITEMDATA>"
                              "<SALETRANSACTIONDATA><SALETRANSACTION MediaID=\"1\" Amount=\"700\"/></SALETRANSACTIONDATA>"
                              "</SALE></SALEDATA></DATAPACKET>")
            .arg(attributes, items);
    }
    static QString Item(int plu, const char* quantity, int price) {
        return QStringLiteral("<SALEITEM StockID=\"%1\" PriceLevelID=\"1\" Price=\"%2\" Quantity=\"%3\" TaxInclusive=\"0\" "
                              "TaxExclusive=\"0\" Discount=\"0\"/>")
            .arg(plu)
            .arg(price)
            .arg(QLatin1String(quantity));
    }
    int32_t Add(const QString& packet) {
        return q().fn<int32_t (*)(const char*)>("XMLSuiteOrderAdd")(packet.toLatin1().constData());
    }
    QString Kept(const char* column) { return Text(QStringLiteral("select %1 from tblCapturedSale").arg(QLatin1String(column))); }
};

TEST_P(SuiteOrders, WithoutATagTheOrderIsKeptWithNoItems) {
    EXPECT_EQ(Add(Packet(QStringLiteral("TillID=\"1\" ClerkID=\"5\" CreditCard=\"O'Neil\""), Item(100, "2", 350))), 1001);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : Suite Order : Invalid Tag"));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCapturedSale")), 1);
    EXPECT_EQ(Kept("ValidateReason"), QStringLiteral("Suite Order : Invalid Tag"));
    EXPECT_EQ(Kept("ItemData"), QString()) << "items are not read once a check failed";
    EXPECT_EQ(Kept("TransactionData"), QString());
    EXPECT_EQ(Number(QStringLiteral("select SaleNumber from tblCapturedSale")), 12);
    EXPECT_EQ(Number(QStringLiteral("select TillLogicalID from tblCapturedSale")), 1);
    EXPECT_EQ(Number(QStringLiteral("select TableNumber from tblCapturedSale")), 4);
    EXPECT_EQ(Kept("CreditCard"), QStringLiteral("O'Neil")) << "a quote is kept as it came";
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrder")), 0);
}

TEST_P(SuiteOrders, AnUnknownPLUKeepsTheOrderWithEveryItem) {
    EXPECT_EQ(Add(Packet(QStringLiteral("TillID=\"1\" ClerkID=\"5\" TagID=\"77\""), Item(100, "2", 350) + Item(999, "1.5", 200))),
              1001);
    EXPECT_EQ(Kept("ValidateReason"), QStringLiteral("Suite Order : Invalid Stock (PLU=999)"));
    EXPECT_EQ(Kept("ItemData"), QStringLiteral("5;100;1;2;3.5;0;0;0#5;999;1;1.5;2;0;0;0"));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrder")), 0);
}

TEST_P(SuiteOrders, AnUnknownTillAndClerkAreBothNamed) {
    EXPECT_EQ(Add(Packet(QStringLiteral("TillID=\"9\" ClerkID=\"88\" TagID=\"77\""), Item(100, "1", 350))), 1001);
    EXPECT_EQ(Kept("ValidateReason"), QStringLiteral("Suite Order : Invalid Till  Suite Order : Invalid Clerk (LogicalID=88)"));
}

TEST_P(SuiteOrders, AKnownOrderIsSavedAsASuiteOrderWithItsItems) {
    ASSERT_EQ(Add(Packet(QStringLiteral("TillID=\"1\" ClerkID=\"5\" TagID=\"77\" SuiteOrderType=\"e\""),
                         Item(100, "2", 350) + Item(200, "1", 150))),
              0)
        << Message().toStdString();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCapturedSale")), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrder")), 1);
    EXPECT_EQ(Number(QStringLiteral("select CustomerID from tblSuiteOrder")), 801);
    EXPECT_EQ(Number(QStringLiteral("select EventID from tblSuiteOrder")), 701);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrderItem")), 2);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrderTransaction")), 0) << "payments are not read";
}

TEST_P(SuiteOrders, APacketCutShortStoresNothing) {
    QString packet = Packet(QStringLiteral("TillID=\"1\" ClerkID=\"5\" TagID=\"77\""), Item(100, "2", 350));
    packet.truncate(packet.indexOf(QStringLiteral("Quantity")));
    EXPECT_EQ(Add(packet), 1010);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCapturedSale")), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrder")), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, SuiteOrders, DB_ENGINES);

} // namespace
} // namespace hosttest
