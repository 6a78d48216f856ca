// The venue, sale and suite objects behind the library's calls: a captured
// sale becomes the back office's sale with its lines and payments, its tag
// charge leaves one history row naming that sale, clocking through a sale
// or the clerk calls puts the clerk's tag on and off at the running event,
// and the suite and pantry batches hand out the suite folder's objects.
#include "dataaccess/iorecords.h"
#include "tests/dataaccess/hostfixture.h"

namespace hosttest {
namespace {

using namespace dataaccess::io;

class Wire : public HostTest {
protected:
    // A sale of till 1 at the bar, at noon of the first test day unless
    // the attributes give another SaleDate.
    static QString Packet(int number, const QString& more, const QString& items, const QString& payments) {
        const QString date = more.contains(QLatin1String("SaleDate")) ? QString() : QStringLiteral("SaleDate=\"46082.5\"");
        return QStringLiteral("<DATAPACKET><PARAMETERS></PARAMETERS><SALEDATA><SALE SaleID=\"%1\" TillID=\"1\" LocationID=\"1\" "
                              "%2 ClerkID=\"5\" %3><SALEITEMDATA>%4</SALEITEMDATA>"
                              "<SALETRANSACTIONDATA>%5</SALETRANSACTIONDATA></SALE></SALEDATA></DATAPACKET>")
            .arg(number)
            .arg(date, more, items, payments);
    }
    int32_t Add(const QString& packet) { return q().XMLSaleAdd(packet.toLatin1().constData()); }
    void TagOption() {
        Exec(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (184, 'T', 'Tags')"));
        q().Finalize();
        ASSERT_TRUE(q().Initialize()) << Message().toStdString();
    }
};

TEST_P(Wire, ACapturedSaleIsAlsoTheBackOfficesSaleWithItsLinesAndPayments) {
    // Two lagers (sold in six-packs) at 4.50 and a line of a PLU nobody
    // knows, paid 9.00 cash and 1.00 by card.
    ASSERT_EQ(Add(Packet(7, QStringLiteral("TableNumber=\"4\""),
                         QStringLiteral("<SALEITEM StockID=\"100\" Price=\"900\" Quantity=\"2\"/>"
                                        "<SALEITEM StockID=\"999\" Price=\"100\" Quantity=\"1\"/>"),
                         QStringLiteral("<SALETRANSACTION MediaID=\"1\" Amount=\"900\"/><SALETRANSACTION MediaID=\"3\" Amount=\"100\"/>"))),
              0)
        << Message().toStdString();
    ASSERT_EQ(Number(QStringLiteral("select count(*) from tblSale")), 1);
    const qint64 sale = Number(QStringLiteral("select ID from tblSale"));
    EXPECT_EQ(Text(QStringLiteral("select SaleNumber from tblSale")).trimmed(), QStringLiteral("7"));
    EXPECT_EQ(Number(QStringLiteral("select TillID from tblSale")), 201);
    EXPECT_EQ(Number(QStringLiteral("select ClerkID from tblSale")), 301);
    EXPECT_EQ(Number(QStringLiteral("select LocationID from tblSale")), 101);
    EXPECT_EQ(Number(QStringLiteral("select EventID from tblSale")), 701) << "the event running at the bar then";
    EXPECT_EQ(Number(QStringLiteral("select TableNumber from tblSale")), 4);

    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleItem where SaleID = %1").arg(sale)), 2);
    const QString lager = QStringLiteral(" from tblSaleItem where SaleID = %1 and StockID = 401").arg(sale);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select UnitQuantity") + lager), 12.0) << "two six-packs in base units";
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select TotalPrice") + lager), 9.0);
    EXPECT_EQ(Number(QStringLiteral("select StockPLU") + lager), 100);
    const QString unknown = QStringLiteral(" from tblSaleItem where SaleID = %1 and StockID = 0").arg(sale);
    EXPECT_EQ(Number(QStringLiteral("select StockPLU") + unknown), 999) << "the line keeps its PLU";
    EXPECT_EQ(Text(QStringLiteral("select Adjusted") + unknown), QStringLiteral("E"));
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select TotalPrice") + unknown), 1.0);

    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleTransaction where SaleID = %1").arg(sale)), 2);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Amount from tblSaleTransaction where SaleID = %1 and MediaID = 501").arg(sale)), 9.0);
    EXPECT_EQ(Number(QStringLiteral("select MediaLogicalID from tblSaleTransaction where MediaID = 502")), 3);

    // The same sale again is stored once, here too.
    ASSERT_EQ(Add(Packet(7, QStringLiteral("TableNumber=\"4\""), {}, {})), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale")), 1);
}

TEST_P(Wire, ATagChargeLeavesOneHistoryRowNamingTheSaleAndTheNewBalance) {
    ASSERT_NO_FATAL_FAILURE(TagOption());
    Exec(QStringLiteral("insert into tblTag (ID, LogicalID, Name, TagTypeID, TagStatusID, Balance) values (41, 9, 'Nine', 4, 1, 20)"));
    ASSERT_EQ(Add(Packet(21, QStringLiteral("AccountID=\"9\""), QStringLiteral("<SALEITEM StockID=\"200\" Price=\"500\" Quantity=\"1\"/>"),
                         QStringLiteral("<SALETRANSACTION MediaID=\"65535\" Amount=\"500\" TagID=\"9\"/>"))),
              0)
        << Message().toStdString();
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Balance from tblTag where ID = 41")), 15.0);
    ASSERT_EQ(Number(QStringLiteral("select count(*) from tblTagHistory")), 1);
    EXPECT_EQ(Number(QStringLiteral("select TagID from tblTagHistory")), 41) << "the tag's row";
    EXPECT_EQ(Number(QStringLiteral("select SaleID from tblTagHistory")), Number(QStringLiteral("select ID from tblSale")));
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select PointsBefore from tblTagHistory")), 20.0);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Amount from tblTagHistory")), 5.0) << "what the balance went down by";
    EXPECT_EQ(Number(QStringLiteral("select ClerkID from tblTagHistory")), 301);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTagHistory where SaleDate is not null")), 1);

    // A clerk's number with no tag yet makes one from the clerk: the name
    // the clerk objects keep, the clerk type's allowance and credit limit.
    Exec(QStringLiteral("insert into tblClerkType (ID, LogicalID, Description, Allowance, CreditLimit) values (1, 1, 'Staff', 30, 10)"));
    Exec(QStringLiteral("update tblClerk set ClerkTypeID = 1 where ID = 301"));
    ASSERT_EQ(Add(Packet(22, QStringLiteral("AccountID=\"5\""), {},
                         QStringLiteral("<SALETRANSACTION MediaID=\"65535\" Amount=\"500\" TagID=\"5\"/>"))),
              0)
        << Message().toStdString();
    EXPECT_EQ(Text(QStringLiteral("select Name from tblTag where LogicalID = 5")), QStringLiteral("Ann Lee"));
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Balance from tblTag where LogicalID = 5")), 25.0);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select CreditLimit from tblTag where LogicalID = 5")), 10.0);
    EXPECT_EQ(Number(QStringLiteral("select TagTypeID from tblTag where LogicalID = 5")), 4);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select PointsBefore from tblTagHistory where Amount = 5 and TagID = "
                                         "(select ID from tblTag where LogicalID = 5)")),
                     30.0);
}

// Each payment that charges the account's tag is a balance write of its own
// with its history row, from the balance before it; a payment naming the tag
// on another medium keeps the row it always had (no balance change, the
// balance after the charge plus its amount as the balance before).
TEST_P(Wire, EachChargedPaymentLeavesAHistoryRowFromTheBalanceBeforeIt) {
    ASSERT_NO_FATAL_FAILURE(TagOption());
    Exec(QStringLiteral("insert into tblTag (ID, LogicalID, Name, TagTypeID, TagStatusID, Balance) values (41, 9, 'Nine', 4, 1, 20), "
                        "(42, 7, 'Seven', 4, 1, 50)"));
    ASSERT_EQ(Add(Packet(21, QStringLiteral("AccountID=\"9\""), {},
                         QStringLiteral("<SALETRANSACTION MediaID=\"65535\" Amount=\"500\" TagID=\"9\"/>"
                                        "<SALETRANSACTION MediaID=\"1\" Amount=\"200\" TagID=\"9\"/>"
                                        "<SALETRANSACTION MediaID=\"65525\" Amount=\"300\" TagID=\"9\"/>"))),
              0)
        << Message().toStdString();
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Balance from tblTag where ID = 41")), 12.0);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select TagBalance from tblCapturedSaleNew where SaleNumber = 21")), 20.0);
    const qint64 sale = Number(QStringLiteral("select ID from tblSale"));
    struct Row {
        double before, amount;
        const char* adjusted;
    };
    const Row rows[] = {{20, 5, "N"}, {15, 3, "N"}, {14, 2, "N"}};
    ASSERT_EQ(Number(QStringLiteral("select count(*) from tblTagHistory where TagID = 41")), 3);
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(n);
        const QString row = QStringLiteral(" from tblTagHistory where TagID = 41 order by ID limit 1 offset %1").arg(n++);
        EXPECT_DOUBLE_EQ(Real(QStringLiteral("select PointsBefore") + row), r.before);
        EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Amount") + row), r.amount);
        EXPECT_EQ(Text(QStringLiteral("select Adjusted") + row), QLatin1String(r.adjusted));
        EXPECT_EQ(Number(QStringLiteral("select SaleID") + row), sale);
        EXPECT_EQ(Number(QStringLiteral("select ClerkID") + row), 301);
        EXPECT_EQ(Number(QStringLiteral("select TillLogicalID") + row), 1);
    }
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTagHistory where TagID = 41 and SaleDate is not null")), 3);

    // A charged payment naming another tag: the account's tag pays it with no
    // row of its own, the named tag keeps its balance and gets the row.
    ASSERT_EQ(Add(Packet(22, QStringLiteral("AccountID=\"9\""), {},
                         QStringLiteral("<SALETRANSACTION MediaID=\"65535\" Amount=\"400\" TagID=\"7\"/>"))),
              0)
        << Message().toStdString();
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Balance from tblTag where ID = 41")), 8.0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTagHistory where TagID = 41")), 3);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Balance from tblTag where ID = 42")), 50.0);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select PointsBefore from tblTagHistory where TagID = 42")), 54.0);
}

TEST_P(Wire, ClockingPutsTheClerksTagOnAndOffAtTheEventRunningThere) {
    const QString clerkTags = QStringLiteral("select count(*) from tblTag where ClerkID = 301 and EventID = 701");
    // Through a sale: clock on, then off.
    ASSERT_EQ(Add(Packet(30, QStringLiteral("ClerkClockOn=\"5\""), {}, {})), 0) << Message().toStdString();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblClerkClock where ClerkID = 301 and LocationID = 101 and ClockOff is null")), 1)
        << "an open clocking is stored with no end";
    EXPECT_EQ(Number(clerkTags), 1);
    ASSERT_EQ(Add(Packet(31, QStringLiteral("ClerkClockOn=\"5\""), {}, {})), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblClerkClock")), 1) << "already clocked on";
    ASSERT_EQ(Add(Packet(32, QStringLiteral("ClerkClockOff=\"5\" SaleDate=\"46082.75\""), {}, {})), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblClerkClock where ClockOff > ClockOn")), 1);
    EXPECT_EQ(Number(clerkTags), 0);

    // Through the clerk calls at till 1.
    q().MovementOpen(1, 1, Day(0.5));
    q().MovementAddClerk(5);
    q().ClerkLogon();
    q().ClerkClockOn();
    EXPECT_EQ(Id(), 0) << Message().toStdString();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblClerkMovement where ClerkID = 301 and MoveTypeID = 1")), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblClerkClock where LocationID = 101 and ClockOff is null")), 1)
        << "no pay location: where the clerk clocked on";
    EXPECT_EQ(Number(clerkTags), 1);
    q().MovementOpen(1, 1, Day(0.75));
    q().MovementAddClerk(5);
    q().ClerkClockOff();
    EXPECT_EQ(Id(), 0) << Message().toStdString();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblClerkClock where ClockOff is null")), 0);
    EXPECT_EQ(Number(clerkTags), 0);
}

TEST_P(Wire, ACategoryConditionEarnsOnTheLinesOfItsCategoriesOnItsDaysOnly) {
    ASSERT_NO_FATAL_FAILURE(TagOption());
    Exec(QStringLiteral("insert into tblMemberType (ID, LogicalID, Description) values (3, 3, 'Gold')"));
    Exec(QStringLiteral("insert into tblTagType (ID, Description) values (5, 'Loyalty')"));
    Exec(QStringLiteral("insert into tblMember (ID, LogicalID, NameLast, MemberTypeID, PointsObtained) values (1, 1, 'Ray', 3, 10)"));
    Exec(QStringLiteral("insert into tblTag (ID, LogicalID, Name, TagTypeID, MemberID, Balance) values (1, 77, 'Ray', 5, 1, 0)"));
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (61, 6, 'Soft drinks')"));
    Exec(QStringLiteral("update tblStock set CategoryID = 61 where PLU = 200"));
    // Two points a unit on soft drinks at the bar at weekends: Saturday (5)
    // and Sunday (6); the test days start on Sunday 1 March 2026.
    Exec(QStringLiteral("insert into tblLoyaltyCondition (ID, Description, Enabled, StartPeriod, StartTime, EndPeriod, EndTime, "
                        "PointsPerDollar, ConditionType) values "
                        "(1, 'Soft', 'Y', 5, '1899-12-30 00:00:00', 6, '1899-12-30 23:59:59', 2, 'C')"));
    Exec(QStringLiteral("insert into tblMemberTypeLoyaltyCondition (ID, MemberTypeID, LoyaltyConditionID) values (1, 3, 1)"));
    Exec(QStringLiteral("insert into tblLoyaltyConditionLocation (ID, LoyaltyConditionID, LocationID) values (1, 1, 101)"));
    Exec(QStringLiteral("insert into tblLoyaltyConditionCategory (ID, LoyaltyConditionID, CategoryID) values (1, 1, 61)"));
    const QString lines = QStringLiteral("<SALEITEM StockID=\"200\" Price=\"350\" Quantity=\"1\"/>"
                                         "<SALEITEM StockID=\"100\" Price=\"900\" Quantity=\"1\"/>");
    ASSERT_EQ(Add(Packet(50, QStringLiteral("MemberID=\"77\""), lines, {})), 0) << Message().toStdString();
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select PointsEarned from tblCapturedSaleNew where SaleNumber = 50")), 7.0)
        << "the cola only";
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Points from tblCapturedSaleNewItem where StockID = 200")), 7.0);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select PointsObtained from tblMember")), 17.0);
    // Monday: not one of its days.
    ASSERT_EQ(Add(Packet(51, QStringLiteral("MemberID=\"77\" SaleDate=\"46083.5\""), lines, {})), 0);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select PointsEarned from tblCapturedSaleNew where SaleNumber = 51")), 0.0);
}

TEST_P(Wire, SuiteAndPantryBatchesHandOutTheSuiteObjects) {
    using SuiteAll = int32_t (*)();
    using SuiteIDs = int32_t (*)(const char*);
    using SuiteGet = int32_t (*)(int32_t, void*);
    using SuiteClose = uint8_t (*)(int32_t);
    const auto all = q().fn<SuiteAll>("SuiteBatchRequestAll");
    const auto ids = q().fn<SuiteIDs>("SuiteBatchRequestIDs");
    const auto get = q().fn<SuiteGet>("SuiteBatchGet");
    const auto close = q().fn<SuiteClose>("SuiteBatchClose");
    const auto pantryAll = q().fn<SuiteAll>("SuitePantryBatchRequestAll");
    const auto pantryIDs = q().fn<SuiteIDs>("SuitePantryBatchRequestIDs");
    const auto pantryGet = q().fn<SuiteGet>("SuitePantryBatchGet");
    ASSERT_TRUE(all && ids && get && close && pantryAll && pantryIDs && pantryGet);
    Exec(QStringLiteral("insert into tblSuite (ID, LogicalID, Code, Description) values (11, 3, 'S3', 'Box Three'), "
                        "(12, 5, 'S5', 'Box Five')"));
    Exec(QStringLiteral("insert into tblSuitePantry (ID, Description) values (21, 'North'), (22, 'South')"));

    std::vector<uint8_t> record(TIOSuiteStub::Size, 0xAB);
    const int32_t first = all();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(all(), 2) << "the lowest free number";
    const int32_t five = ids("5");
    ASSERT_EQ(five, 3);
    ASSERT_EQ(get(five, record.data()), 1);
    EXPECT_EQ(TIOView(record.data(), TIOSuiteStub::Size).Int(TIOSuiteStub::ID), 5) << "suites by logical ID";
    EXPECT_EQ(TIOView(record.data(), TIOSuiteStub::Size).Text(TIOSuiteStub::Description), QStringLiteral("Box Five"));
    EXPECT_EQ(get(five, record.data()), 0);
    EXPECT_EQ(TIOView(record.data(), TIOSuiteStub::Size).Int(TIOSuiteStub::ID), 0) << "a blank suite";
    EXPECT_EQ(close(five), 1);
    EXPECT_EQ(close(five), 0);
    EXPECT_EQ(ids("5;drop"), 0);
    EXPECT_EQ(Id(), 1010);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : Error occurred in SuiteBatchRequestIDs"));

    EXPECT_EQ(pantryAll(), 1) << "its own numbers";
    const int32_t south = pantryIDs("22");
    ASSERT_GT(south, 0);
    ASSERT_EQ(pantryGet(south, record.data()), 1);
    EXPECT_EQ(TIOView(record.data(), TIOSuitePantryStub::Size).Int(TIOSuitePantryStub::ID), 22) << "pantries by row key";
    EXPECT_EQ(TIOView(record.data(), TIOSuitePantryStub::Size).Text(TIOSuitePantryStub::Description), QStringLiteral("South"));
    EXPECT_EQ(pantryGet(south, record.data()), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, Wire, DB_ENGINES);

} // namespace
} // namespace hosttest
