// Suite-order datapackets through XMLSuiteOrderAdd: an order whose tag,
// till, clerk and PLUs are all known becomes a suite order; any other is
// kept as a captured-sale row with every reason, its items packed.
#include <cstring>

#include "framework/app/appmgr.h"
#include "framework/db/appservices.h"
#include "framework/db/procedures.h"
#include "framework/db/zavaruviager.h"
#include "dataaccess/ioconverter.h"
#include "objects/suites/sale.h"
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
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCapturedSale where ItemData is null and TransactionData is null")), 1)
        << "no items and no payments: NULL, the same on every engine";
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
// Lager sells in six-packs: a till's line counts cans (the base unit), the
// level's price is a pack's, so each can costs a sixth of it; the tax is
// worked per can and cut to the cent once for the line, and the posted sale
// line carries the cans at the can's price.
TEST_P(SuiteOrders, StockSoldInPacksIsPricedTaxedAndPostedPerBaseUnit) {
    ProgramObjects program;
    ASSERT_TRUE(program.connected);
    PricedAtLevelTwo();
    {
        objects::TStock lager;
        lager.LoadFromReferenceFlag = lager.NamedReferenceFlag = false;
        lager.ID = 401;
        lager.Load();
        ASSERT_TRUE(lager.DB->IsLoaded());
        lager.SetPriceByPriceLevelID(2, 12.00);
        lager.CategoryID = 31;
        lager.SetChanged();
        lager.Save();
    }
    ASSERT_EQ(Add(Packet(QStringLiteral("TillID=\"1\" ClerkID=\"5\" TagID=\"77\" SuiteOrderType=\"e\""), Item(100, "9", 100))), 0)
        << Message().toStdString();
    Exec(QStringLiteral("update tblEvent set ProgressStateID = 0 where ID = 701"));
    using namespace objects::suites;
    TSuiteOrder o;
    ASSERT_TRUE(LoadOrder(o));
    o.ActivateSubjects(true, false);
    ASSERT_EQ(o.Items->GetCount(), 1);
    o.ReconcileActiveTaxLevelsFromConfig();
    objects::TPriceLevel level;
    o.DeterminePriceLevelByCustomerAndOrderType(level);
    ASSERT_EQ(level.ID, 2);
    o.GeneratePriceLevelPrices(level);
    o.ReconcileTax(false);
    TSuiteOrderItem* cans = o.Items->GetItem(0);
    EXPECT_DOUBLE_EQ(cans->Quantity.Amount, 9);
    EXPECT_DOUBLE_EQ(cans->GetVirtualUnitPrice(), 2.00);
    // Nine cans at 2.00 = 18.00; 10% inside: 9 x 2 x 10/110 = 1.636... → 1.63.
    EXPECT_DOUBLE_EQ(o.CalculatedTotalPrice(false), 18.00);
    EXPECT_DOUBLE_EQ(o.CalculatedTaxInclusive(false), 1.63);

    o.OrderState = ssComplete;
    o.AdjustOnComplete = true;
    o.PrintOnSave = false;
    o.SetChanged();
    o.Save();
    ASSERT_TRUE(o.Adjusted);
    ASSERT_EQ(Number(QStringLiteral("select count(*) from tblSaleItem")), 1);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select UnitQuantity from tblSaleItem")), 9);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select UnitPrice from tblSaleItem")), 2.00);
    EXPECT_EQ(Number(QStringLiteral("select StockID from tblSaleItem")), 401);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select sum(t.Amount) from tblSaleTransaction t join tblMedia m on m.ID = t.MediaID "
                                         "where m.LogicalID = 65496")),
                     -1.63);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Balance from tblCustomer where ID = 801")), 18.00);
}

// A till's order paid on the packet's tag: the completed order's posting
// charges the tag the payment and its tip, books the sale to the tag and
// adds the payment to the sale; the customer's balance drops by the payment.
TEST_P(SuiteOrders, AnOrderPaidOnItsTagChargesTheTagWhenItIsPosted) {
    ProgramObjects program;
    ASSERT_TRUE(program.connected);
    PricedAtLevelTwo();
    ASSERT_EQ(AddOrder(), 0) << Message().toStdString();
    Exec(QStringLiteral("update tblEvent set ProgressStateID = 0 where ID = 701"));
    Exec(QStringLiteral("update tblTag set Balance = 50 where ID = 41"));
    using namespace objects::suites;
    TSuiteOrder o;
    ASSERT_TRUE(LoadOrder(o));
    o.ActivateSubjects(true, false);
    o.ReconcileActiveTaxLevelsFromConfig();
    objects::TPriceLevel level;
    o.DeterminePriceLevelByCustomerAndOrderType(level);
    o.GeneratePriceLevelPrices(level);
    o.ReconcileTax(false);
    ASSERT_DOUBLE_EQ(o.CalculatedTotalPrice(false), 11.00);
    // Paid in full with a tip of 1.50, on the tag the packet named.
    EXPECT_DOUBLE_EQ(o.PostDynamicTransaction(true, ptCash, {}, {}, {}, 0, 11.00, true, false, 1.50), 0);
    o.UpdateDynamicTransactions(ptCash, {}, {}, {}, 0, {}, {}, {}, 41);
    o.OrderState = ssComplete;
    o.AdjustOnComplete = true;
    o.PrintOnSave = false;
    o.SetChanged();
    o.Save();
    ASSERT_TRUE(o.Adjusted);
    EXPECT_EQ(Text(QStringLiteral("select AddedToSale from tblSuiteOrderTransaction")), QStringLiteral("Y"));
    EXPECT_EQ(Number(QStringLiteral("select TagID from tblSuiteOrderTransaction")), 41);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Balance from tblTag where ID = 41")), 50 - 12.50);
    EXPECT_EQ(Number(QStringLiteral("select AccountID from tblSale")), 41) << "the sale is booked to the tag";
    auto media = [&](int logical) {
        return Real(QStringLiteral("select sum(t.Amount) from tblSaleTransaction t join tblMedia m on m.ID = t.MediaID "
                                   "where m.LogicalID = %1")
                        .arg(logical));
    };
    EXPECT_DOUBLE_EQ(media(1), 12.50) << "the payment and its tip in cash";
    EXPECT_DOUBLE_EQ(media(9997), 11.00 - 12.50) << "the order's account less what was paid";
    EXPECT_DOUBLE_EQ(media(65503), 1.50) << "the tip";
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Balance from tblCustomer where ID = 801")), 0);

    // Saved again, the tag is not charged twice.
    o.SetChanged();
    o.Save();
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Balance from tblTag where ID = 41")), 50 - 12.50);
}

// A back-office sale's receipt record: the sale's ID, its number read as a
// number (0 when it is none), whether it was read, and its receipt added
// to the caller's list; a record without a list gets the figures alone.
TEST_P(SuiteOrders, ASalesReceiptRecordCarriesItsIDNumberReadFlagAndReceipt) {
    ProgramObjects program;
    ASSERT_TRUE(program.connected);
    Exec(QStringLiteral("insert into tblSale (ID, SaleNumber, SaleDate, TableNumber) values (900, '4711', '2026-01-05 09:00:00', 3)"));
    using objects::suites::TSale;
    namespace io = dataaccess::io;
    struct Case {
        const char* name;
        qint32 id;
        const char* number; // null: the stored sale
        qint32 wantID, wantNumber;
        bool loaded;
    } cases[] = {
        {"stored", 900, nullptr, 900, 4711, true},
        {"not stored", 0, "88", 0, 88, false},
        {"blanks round the number", 4, " 12 ", 4, 12, false},
        {"a number that is none", 5, "A-7", 5, 0, false},
        {"an empty number", 6, "", 6, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSale sale;
        sale.LoadFromReferenceFlag = false;
        sale.ID = c.id;
        if (c.number)
            sale.SaleNumber = QLatin1String(c.number);
        else
            sale.Load();
        uint8_t record[io::TIOSaleReceipt::Size];
        std::memset(record, 0xA5, sizeof record);
        QStringList lines{QStringLiteral("kept")};
        io::TIOView view(record, int(sizeof record));
        view.SetHandle(io::TIOSaleReceipt::Lines, reinterpret_cast<uint64_t>(&lines));
        dataaccess::TIOConverter().IOSaleReceiptFromSale(view, sale);
        EXPECT_EQ(view.Int(io::TIOSaleReceipt::SaleID), c.wantID);
        EXPECT_EQ(view.Int(io::TIOSaleReceipt::SaleNumber), c.wantNumber);
        EXPECT_EQ(view.Byte(io::TIOSaleReceipt::Loaded), c.loaded ? 1 : 0);
        ASSERT_EQ(lines.size(), 2) << "the summary receipt follows what the list held";
        EXPECT_EQ(lines[0], QStringLiteral("kept"));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Sale:") + sale.SaleNumber + QStringLiteral(" Time:"))) << lines[1].toStdString();
        if (c.loaded) {
            EXPECT_TRUE(lines[1].contains(QStringLiteral(" Time:05/01/2026 Table:3 "))) << lines[1].toStdString();
        }

        view.SetHandle(io::TIOSaleReceipt::Lines, 0);
        view.SetInt(io::TIOSaleReceipt::SaleID, -1);
        dataaccess::TIOConverter().IOSaleReceiptFromSale(view, sale);
        EXPECT_EQ(view.Int(io::TIOSaleReceipt::SaleID), c.wantID);
    }
    // A detailed sale's receipt replaces what the list held.
    TSale detailed;
    detailed.LoadFromReferenceFlag = false;
    detailed.ID = 900;
    detailed.Load();
    detailed.DetailedReceipt = true;
    uint8_t record[io::TIOSaleReceipt::Size] = {};
    QStringList lines{QStringLiteral("old")};
    io::TIOView view(record, int(sizeof record));
    view.SetHandle(io::TIOSaleReceipt::Lines, reinterpret_cast<uint64_t>(&lines));
    dataaccess::TIOConverter().IOSaleReceiptFromSale(view, detailed);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Sale# 4711  (Till "))) << lines[0].toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("old")));
}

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
