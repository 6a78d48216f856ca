// Suite-order datapackets through XMLSuiteOrderAdd: an order whose tag,
// till, clerk and PLUs are all known becomes a suite order; any other is
// kept as a captured-sale row with every reason, its items packed.
#include "framework/app/appmgr.h"
#include "framework/db/appservices.h"
#include "framework/db/procedures.h"
#include "framework/db/zavaruviager.h"
#include "objects/suites/suiteorder.h"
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
    // The customer's suite, the media of the posting, a 10% tax inside the
    // price, and event-day orders priced at level 2 (4.40 and 2.20).
    void PricedAtLevelTwo() {
        Exec(QStringLiteral("insert into tblSuiteFamily (ID, Description, ClerkID, LocationID) values (1, 'Level 2', 0, 101)"));
        Exec(QStringLiteral("insert into tblSuite (ID, LogicalID, Code, Description, SuiteFamilyID, TransferFromLocationID, StockFamilyID, "
                            "CaptainClerkID, CustomerOwnedStock) values (1, 1, 'S1', 'Suite One', 1, 0, 0, 0, 'N')"));
        Exec(QStringLiteral("insert into tblCustomerSuite (ID, CustomerID, SuiteID) values (1, 801, 1)"));
        Exec(QStringLiteral("insert into tblMedia (ID, LogicalID, Description) values (511, 9997, 'Account'), (512, 65496, 'Tax Inc'), "
                            "(513, 65488, 'Tax Exc')"));
        Exec(QStringLiteral("insert into tblTaxStyle (ID, Description, IncludedInItemPrice) values (2, 'Included', 'Y')"));
        Exec(QStringLiteral("insert into tblTaxLevel (ID, LogicalID, Description, TaxStyleID, Rate, MinThreshold, DisplayTax, Active, IsGross) "
                            "values (1, 1, 'Tax 1', 2, 10, 0, 'Y', 'Y', 'N')"));
        Exec(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (78, '2', 'EDO price level')"));
        Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (31, 31, 'Drinks')"));
        for (auto [id, price] : {std::pair{405, 4.40}, std::pair{402, 2.20}}) {
            objects::TStock s;
            s.LoadFromReferenceFlag = s.NamedReferenceFlag = false;
            s.ID = id;
            s.Load();
            ASSERT_TRUE(s.DB->IsLoaded());
            s.SetPriceByPriceLevelID(2, price);
            s.CategoryID = 31;
            s.SetChanged();
            s.Save();
        }
    }
    // A till's event-day order of two fries and a cola, stored by the
    // library.
    int32_t AddOrder() {
        return Add(Packet(QStringLiteral("TillID=\"1\" ClerkID=\"5\" TagID=\"77\" SuiteOrderType=\"e\""),
                          Item(302, "2", 350) + Item(200, "1", 150)));
    }
    // The stored order, as the program reads it.
    bool LoadOrder(objects::suites::TSuiteOrder& o) {
        o.LoadFromReferenceFlag = false;
        o.ID = qint32(Number(QStringLiteral("select ID from tblSuiteOrder")));
        o.Load();
        return o.DB->IsLoaded();
    }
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

// The order as the program takes it on from the library's save: read back,
// priced at the event-day level with its tax, completed and posted into
// one sale charged to the tag's customer, and its docket text built.
// The program's own object layer in this process, on the test's database,
// beside the library's (which keeps its own).
class ProgramObjects {
public:
    ProgramObjects() {
        objects::RemoveStockObjects();
        objects::InstallStockObjects();
        framework::FreeAppMgr();
        framework::AppMgr = new framework::TApplicationManager();
        framework::AppMgr->DatasourceDirector = std::make_unique<framework::db::TZavarUviagerConnection>();
        framework::db::RegisterFrameworkProcedures();
        framework::db::RegisterFrameworkQueries();
        connected = framework::db::ApplicationDatasource()->Global()->Connect();
    }
    ~ProgramObjects() {
        framework::FreeAppMgr();
        objects::RemoveStockObjects();
    }
    bool connected = false;
};

TEST_P(SuiteOrders, AnOrderFromItsPacketIsPricedCompletedPostedAndItsDocketBuilt) {
    ProgramObjects program;
    ASSERT_TRUE(program.connected);
    PricedAtLevelTwo();
    ASSERT_EQ(AddOrder(), 0) << Message().toStdString();
    // The event not started yet: the order takes the tax levels' rules.
    Exec(QStringLiteral("update tblEvent set ProgressStateID = 0 where ID = 701"));
    using namespace objects::suites;
    TSuiteOrder o;
    ASSERT_TRUE(LoadOrder(o));
    o.ActivateSubjects(true, false);
    ASSERT_EQ(o.Items->GetCount(), 2);
    EXPECT_EQ(o.Suite.ID, 1) << "the suite is the customer's";
    EXPECT_EQ(o.OrderType, soEventDayOrder);

    // Priced as the program prices a till's order.
    o.ReconcileActiveTaxLevelsFromConfig();
    objects::TPriceLevel level;
    o.DeterminePriceLevelByCustomerAndOrderType(level);
    EXPECT_EQ(level.ID, 2);
    o.GeneratePriceLevelPrices(level);
    o.ReconcileTax(false);
    // 2 x 4.40 + 2.20 = 11.00, holding 1.00 of tax.
    EXPECT_DOUBLE_EQ(o.CalculatedTotalPrice(false), 11.00);
    EXPECT_DOUBLE_EQ(o.CalculatedTaxInclusive(false), 1.00);

    o.OrderState = ssComplete;
    o.AdjustOnComplete = true;
    o.PrintOnSave = false;
    o.SetChanged();
    o.Save();
    EXPECT_TRUE(o.Adjusted);
    EXPECT_EQ(Text(QStringLiteral("select Adjusted from tblSuiteOrder")), QStringLiteral("Y"));
    ASSERT_EQ(Number(QStringLiteral("select count(*) from tblSale")), 1);
    EXPECT_EQ(Number(QStringLiteral("select SaleID from tblSuiteOrder")), Number(QStringLiteral("select ID from tblSale")));
    EXPECT_EQ(Text(QStringLiteral("select SaleNumber from tblSale")), QString::number(o.ID));
    EXPECT_EQ(Number(QStringLiteral("select TillID from tblSale")), 203) << "the posting till, logical 3";
    EXPECT_EQ(Number(QStringLiteral("select LocationID from tblSale")), 101) << "the suite family's location";
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleItem")), 2);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleItem where PriceLevelID = 2")), 2);
    auto media = [&](int logical) {
        return Real(QStringLiteral("select sum(t.Amount) from tblSaleTransaction t join tblMedia m on m.ID = t.MediaID "
                                   "where m.LogicalID = %1")
                        .arg(logical));
    };
    EXPECT_DOUBLE_EQ(media(9997), 11.00);
    EXPECT_DOUBLE_EQ(media(65496), -1.00);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleTransaction t join tblMedia m on m.ID = t.MediaID "
                                    "where m.LogicalID = 65488")),
              0)
        << "no exclusive tax";
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Balance from tblCustomer where ID = 801")), 11.00);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale where AccountID = 41")), 0) << "no payment was made on the tag";

    // The docket: every line with its quantity, in the order's line order.
    QStringList lines, docket;
    qint32 cursor = 0;
    for (int calls = 0; cursor != -1 && calls < 10; ++calls) {
        o.GetPrinterItems(lines, nullptr, cursor, false, false, false);
        docket += lines;
    }
    EXPECT_EQ(cursor, -1);
    EXPECT_EQ(docket, (QStringList{QStringLiteral("    2 Fries            "), QStringLiteral("    1 Cola             ")}));
}

// At a started event an order's tax follows the event's own tax rules for
// its tax level, price level and category, not the tax levels: 20% inside
// the price here where the tax level says 10%; a row switched off, or none
// for the category, gives no tax.
TEST_P(SuiteOrders, AnOrderAtAStartedEventTakesTheEventsOwnTaxRules) {
    ProgramObjects program;
    ASSERT_TRUE(program.connected);
    PricedAtLevelTwo();
    ASSERT_EQ(AddOrder(), 0) << Message().toStdString();
    Exec(QStringLiteral("update tblEvent set ProgressStateID = 1 where ID = 701"));
    Exec(QStringLiteral("insert into tblEventTaxPriceLevel (EventID, TaxLevelID, PriceLevelID, CategoryID, DiscountTypeID, "
                        "Percentage, IsIncluded, IsAlternative, IsGross, IsTaxActive, IsPriceLevelActive, IsCategoryActive) values "
                        "(701, 1, 2, 31, 0, 20, 1, 0, 0, 1, 1, 1), (701, 1, 1, 31, 0, 50, 1, 0, 0, 1, 1, 1)"));
    using namespace objects::suites;
    const auto priced = [&](double& inclusive, double& exclusive) {
        TSuiteOrder o;
        ASSERT_TRUE(LoadOrder(o));
        o.ActivateSubjects(true, false);
        ASSERT_EQ(o.Items->GetCount(), 2);
        o.ReconcileActiveTaxLevelsFromConfig();
        objects::TPriceLevel level;
        o.DeterminePriceLevelByCustomerAndOrderType(level);
        ASSERT_EQ(level.ID, 2);
        o.GeneratePriceLevelPrices(level);
        o.ReconcileTax(false);
        EXPECT_DOUBLE_EQ(o.CalculatedTotalPrice(false), 11.00);
        inclusive = o.CalculatedTaxInclusive(false);
        exclusive = o.CalculatedTaxExclusive(false);
    };
    double inclusive = -1, exclusive = -1;
    priced(inclusive, exclusive);
    // Each line rounded down to the cent: 2 x 4.40 x 20/120 = 1.46, 2.20 x 20/120 = 0.36.
    EXPECT_DOUBLE_EQ(inclusive, 1.82);
    EXPECT_DOUBLE_EQ(exclusive, 0);
    Exec(QStringLiteral("update tblEventTaxPriceLevel set IsCategoryActive = 0 where PriceLevelID = 2"));
    priced(inclusive, exclusive);
    EXPECT_DOUBLE_EQ(inclusive, 0) << "the event's rule is off";
    Exec(QStringLiteral("delete from tblEventTaxPriceLevel"));
    priced(inclusive, exclusive);
    EXPECT_DOUBLE_EQ(inclusive, 0) << "the event has no rule for the category";
    EXPECT_TRUE(rec_.boxes.isEmpty()) << rec_.boxes.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, SuiteOrders, DB_ENGINES);

} // namespace
} // namespace hosttest
