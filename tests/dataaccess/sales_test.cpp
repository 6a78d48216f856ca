// Sale datapackets through XMLSaleAdd: the holders the reader fills, the
// captured sale stored as one transaction (or not at all), the tag charge,
// loyalty points and clocking it carries, and the receipt text.
#include <utility>
#include <vector>
#include <QLocale>

#include "framework/db/schema.h"
#include "tests/dataaccess/hostfixture.h"
#include "tests/support/waitfor.h"

namespace hosttest {
namespace {

struct Receipt {
    QStringList lines;
    double total = 0;
};
// Shared by the tests because the receipt procedure has no context argument. It keeps the earlier
// receipt until receiptOut runs again, so a test checks the call's result before reading it.
Receipt lastReceipt;
void receiptOut(const char* const* lines, int32_t count, double total) {
    lastReceipt = {};
    for (int32_t i = 0; i < count; ++i)
        lastReceipt.lines << QString::fromLatin1(lines[i]);
    lastReceipt.total = total;
}

// Runs each test against every engine named in DB_ENGINES. Packets carry logical IDs while the
// tables are linked by row keys, and the tests count on both: till 1 is row 201, the bar is
// location row 101, the item with PLU 100 (Lager) is row 401, cash (media 1) is row 501 and clerk
// 5 is Ann Lee. The captured tables are expected to be empty when a test begins.
class Sales : public HostTest {
protected:
    // A packet of till 1 (at the bar) with the sale attributes given.
    static QString Packet(const QString& sale, const QString& items, const QString& payments,
                          const QString& parameters = QString()) {
        // The four texts go in with one arg call, so a % sign in one of them is not taken for a
        // place to fill with the next.
        return QStringLiteral("<DATAPACKET><PARAMETERS>%1</PARAMETERS><SALEDATA><SALE %2><SALEITEMDATA>%3</SALEITEMDATA>"
                              "<SALETRANSACTIONDATA>%4</SALETRANSACTIONDATA></SALE></SALEDATA></DATAPACKET>")
            .arg(parameters, sale, items, payments);
    }
    // The date is the same for all these sales: 46082 is 1 March 2026 and .5 is noon, printed as
    // 12:00. A sale is known by till, number and date, so with this till and date the number alone
    // makes a new sale.
    static QString SaleAttributes(int number, const QString& more = QString()) {
        return QStringLiteral("SaleID=\"%1\" TillID=\"1\" LocationID=\"1\" SaleDate=\"46082.5\" ClerkID=\"5\" %2")
            .arg(number)
            .arg(more);
    }
    // The Latin-1 copy lives until the end of the statement, which covers the whole call.
    int32_t Add(const QString& packet) { return q().XMLSaleAdd(packet.toLatin1().constData()); }
    qint64 Sales_() { return Number(QStringLiteral("select count(*) from tblCapturedSaleNew")); }
    // Options are read once per start of the library: a test that changes
    // one starts it again.
    void Option(int id, const char* value) {
        // Deleting first makes the insert replace a value the same test set earlier.
        Exec(QStringLiteral("delete from tblSystemOption where ID = %1").arg(id));
        Exec(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (%1, '%2', 'x')").arg(id).arg(QLatin1String(value)));
        q().Finalize();
        ASSERT_TRUE(q().Initialize()) << Message().toStdString();
    }
};

TEST_P(Sales, ASaleIsStoredWithItsItemsPaymentsAndTagCharge) {
    // The reader takes "." whatever the locale of the process.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Amounts are sent in hundredths and stored in units: Price 1250 becomes 12.5 and Amount 500
    // becomes 5.0, while Quantity 1.5 is taken as it is. The card text of 25 digits in the packet
    // is cut to its first 20.
    const QString item = QStringLiteral("<SALEITEM StockID=\"100\" PriceLevelID=\"25\" Price=\"1250\" Quantity=\"1.5\" StringData=\"\"/>");
    const QString packet = Packet(SaleAttributes(7, QStringLiteral("CreditCard=\"1234567890123456789012345\" TableNumber=\"4\"")),
                                  item + item,
                                  QStringLiteral("<SALETRANSACTION MediaID=\"65535\" Amount=\"500\" TagID=\"9\" MemberID=\"NA\"/>"
                                                 "<SALETRANSACTION MediaID=\"1\" Amount=\"300\" TagID=\"9\" MemberID=\"NA\"/>"));
    EXPECT_EQ(Add(packet), 0) << Message().toStdString();
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : XMLSaleAdd OK."));
    EXPECT_EQ(Sales_(), 1);
    EXPECT_EQ(Text(QStringLiteral("select CreditCard from tblCapturedSaleNew")), QStringLiteral("12345678901234567890"));
    EXPECT_EQ(Number(QStringLiteral("select TillID from tblCapturedSaleNew")), 201) << "the till's row key";
    EXPECT_EQ(Number(QStringLiteral("select TillLogicalID from tblCapturedSaleNew")), 1);
    // With both payments counted this would be 8.0: the second one names tag 9 too, but its media
    // is not 65535.
    EXPECT_EQ(Real(QStringLiteral("select TagCharge from tblCapturedSaleNew")), 5.0) << "media 65535 with a tag counts, 1 not";
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCapturedSaleNewItem where StockID = 100 and Quantity = 1.5 and "
                                    "Price = 12.5 and PriceLevelID = 25")),
              2)
        << "two identical items are two items";
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCapturedSaleNewTransaction")), 2);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTagHistory where TillLogicalID = 1")), 2)
        << "one row per payment that names the tag";
    EXPECT_EQ(Number(QStringLiteral("select Posted from tblCapturedSaleState")), 1);
}

// A till names an item's price level by its place among the location's
// price levels; 21 to 40 (discount levels) stay as they are.
TEST_P(Sales, ItemPriceLevelsAreTheLocationsLevelsByPlace) {
    // The location gets two levels: place 1 is level 3 and place 2 is level 7. So 1 is stored as 3
    // and 2 as 7; 25 is a discount level and stays; 3 has no place to point at and is stored as
    // level 1.
    Exec(QStringLiteral("insert into tblPriceLevel (ID, Description) values (3, 'Happy hour'), (7, 'Members')"));
    Exec(QStringLiteral("insert into tblLocationPriceLevel (ID, LocationID, PriceLevelID) values (1, 101, 3), (2, 101, 7)"));
    // StockID repeats the level sent, which lets the check find each stored row by the number that
    // went out.
    const auto item = [](int level) {
        return QStringLiteral("<SALEITEM StockID=\"%1\" PriceLevelID=\"%1\" Price=\"100\" Quantity=\"1\"/>").arg(level);
    };
    EXPECT_EQ(Add(Packet(SaleAttributes(41), item(2) + item(25) + item(3) + item(1), QString())), 0) << Message().toStdString();
    for (const auto& [sent, stored] : std::vector<std::pair<int, int>>{{2, 7}, {25, 25}, {3, 1}, {1, 3}})
        EXPECT_EQ(Number(QStringLiteral("select PriceLevelID from tblCapturedSaleNewItem where StockID = %1").arg(sent)), stored)
            << "sent " << sent;
}

TEST_P(Sales, TheSameSaleAgainIsAnsweredAsStoredAndStoredOnce) {
    const QString packet = Packet(SaleAttributes(8), QStringLiteral("<SALEITEM StockID=\"100\" Price=\"100\" Quantity=\"1\"/>"), {});
    EXPECT_EQ(Add(packet), 0);
    // The repeated sale is answered with 0 as well, so the result alone does not tell a new sale
    // from a repeated one; the row counts do.
    EXPECT_EQ(Add(packet), 0) << Message().toStdString();
    EXPECT_EQ(Sales_(), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCapturedSaleNewItem")), 1);
    EXPECT_EQ(Add(Packet(SaleAttributes(9), {}, {})), 0);
    EXPECT_EQ(Sales_(), 2) << "another sale number is another sale";
}

// The look-up of a sale stored before goes by an index of the till, the
// sale number and the date: made by the set-up, also on a back office set
// up before it was declared; and a sale sent again is still found by it.
TEST_P(Sales, TheSetUpIndexesCapturedSalesByTheirTillNumberAndDate) {
    const QString name = QStringLiteral("ix_tblCapturedSaleNew_TillLogicalID_SaleNumber_SaleDate");
    auto columns = [&] {
        if (backend() == framework::db::TBackend::SQLite)
            return Text(QStringLiteral("select group_concat(name, ',') from (select name from pragma_index_info('%1') order by seqno)")
                            .arg(name))
                .toLower();
        const QString def = Text(QStringLiteral("select indexdef from pg_indexes where indexname = '%1'").arg(name.toLower()));
        const qsizetype open = def.lastIndexOf(QLatin1Char('('));
        return open < 0 ? QString() : def.mid(open + 1).remove(QLatin1Char(')')).remove(QLatin1Char(' ')).remove(QLatin1Char('"')).toLower();
    };
    EXPECT_EQ(columns(), QStringLiteral("tilllogicalid,salenumber,saledate"));
    // Dropping the index stands for a database set up before the index was declared. The ASSERT
    // after it matters: if the drop had no effect, the last comparison would pass without the
    // set-up making anything.
    Exec(QStringLiteral("drop index ") + name);
    ASSERT_EQ(columns(), QString());
    const framework::db::TSetupResult r = framework::db::SetupBackOfficeSchema(*db_);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(columns(), QStringLiteral("tilllogicalid,salenumber,saledate"));
    const QString packet = Packet(SaleAttributes(8), QStringLiteral("<SALEITEM StockID=\"100\" Price=\"100\" Quantity=\"1\"/>"), {});
    EXPECT_EQ(Add(packet), 0);
    EXPECT_EQ(Add(packet), 0) << Message().toStdString();
    EXPECT_EQ(Sales_(), 1);
}

// Each captured table's rows take the IDs past that table's own highest,
// however far apart the tables' highest IDs lie.
TEST_P(Sales, EachCapturedTableTakesTheIDsPastItsOwnHighest) {
    // The three highest IDs are set far apart at 30, 500 and 900. The new sale must then be 31,
    // with items 501 and 502 and payment 901; one counter shared by the tables could not give
    // these numbers.
    Exec(QStringLiteral("insert into tblCapturedSaleNew (ID, SaleNumber, TillLogicalID) values (30, 1, 9)"));
    Exec(QStringLiteral("insert into tblCapturedSaleNewItem (ID, CapturedSaleID, StockID) values (500, 30, 100)"));
    Exec(QStringLiteral("insert into tblCapturedSaleNewTransaction (ID, CapturedSaleID, MediaID) values (900, 30, 1)"));
    const QString item = QStringLiteral("<SALEITEM StockID=\"100\" Price=\"100\" Quantity=\"1\"/>");
    EXPECT_EQ(Add(Packet(SaleAttributes(12), item + item, QStringLiteral("<SALETRANSACTION MediaID=\"1\" Amount=\"200\"/>"))), 0)
        << Message().toStdString();
    EXPECT_EQ(Number(QStringLiteral("select ID from tblCapturedSaleNew where SaleNumber = 12")), 31);
    EXPECT_EQ(Number(QStringLiteral("select min(ID) from tblCapturedSaleNewItem where CapturedSaleID = 31")), 501);
    EXPECT_EQ(Number(QStringLiteral("select max(ID) from tblCapturedSaleNewItem where CapturedSaleID = 31")), 502);
    EXPECT_EQ(Number(QStringLiteral("select ID from tblCapturedSaleNewTransaction where CapturedSaleID = 31")), 901);
    // A sale without payments takes no payment ID and its items go on.
    EXPECT_EQ(Add(Packet(SaleAttributes(13), item, QString())), 0) << Message().toStdString();
    EXPECT_EQ(Number(QStringLiteral("select ID from tblCapturedSaleNewItem where CapturedSaleID = 32")), 503);
}

// The items of a sale are written several rows to a statement: a sale of
// any size stores every item once, in the packet's order, with consecutive
// IDs; an item the back office refuses stores nothing of the sale.
TEST_P(Sales, EveryItemOfASaleOfAnySizeIsStoredInOrder) {
    // Item k costs 100 * k and is marked L and k, so its price after storing is k and its place
    // can be read from the row itself.
    const auto items = [](int count) {
        QString x;
        for (int k = 1; k <= count; ++k)
            x += QStringLiteral("<SALEITEM StockID=\"100\" Price=\"%1\" Quantity=\"1\" StringData=\"L%2\"/>").arg(100 * k).arg(k);
        return x;
    };
    int number = 20;
    // The counts split into statements in different ways, from a single row to 70. Each pass takes
    // a new sale number, 21 to 30, because a repeated number would be answered as already stored.
    for (int count : {1, 2, 3, 10, 31, 32, 33, 45, 64, 70}) {
        SCOPED_TRACE(count);
        ++number;
        ASSERT_EQ(Add(Packet(SaleAttributes(number), items(count), QStringLiteral("<SALETRANSACTION MediaID=\"1\" Amount=\"100\"/>"))),
                  0)
            << Message().toStdString();
        const qint64 sale = Number(QStringLiteral("select ID from tblCapturedSaleNew where SaleNumber = %1").arg(number));
        EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCapturedSaleNewItem where CapturedSaleID = %1").arg(sale)), count);
        const qint64 first = Number(QStringLiteral("select min(ID) from tblCapturedSaleNewItem where CapturedSaleID = %1").arg(sale));
        // The place in the packet is ID - first + 1. For the third item that is 3, so the row must
        // have price 3.0 and the text L3; a row out of order or a gap in the IDs makes the count
        // fall short.
        EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCapturedSaleNewItem where CapturedSaleID = %1 and "
                                        "Price = cast(ID - %2 + 1 as double precision) and StringData = 'L' || cast(ID - %2 + 1 as varchar(10))")
                             .arg(sale)
                             .arg(first)),
                  count)
            << "each item in the packet's place";
    }
    // Price 40 is item 40 of 45 (4000 sent), so the refused row comes late in the sale, behind
    // many good items.
    Refuse(QStringLiteral("tblCapturedSaleNewItem"), QStringLiteral("new.Price = 40"));
    EXPECT_EQ(Add(Packet(SaleAttributes(99), items(45), QStringLiteral("<SALETRANSACTION MediaID=\"1\" Amount=\"100\"/>"))), 1010);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : XMLSaleAdd Failed - Captured sale item could not be saved."));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 99")), 0);
    // Looks for items whose sale row is gone, which a search by sale number could not find.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCapturedSaleNewItem where CapturedSaleID not in "
                                    "(select ID from tblCapturedSaleNew)")),
              0);
}

TEST_P(Sales, AFailedPartStoresNothingOfTheSale) {
    // Without its table the payment cannot be saved, while the sale, its item and the clock-on are
    // good by themselves. They share one transaction with the payment, so the three counts are 0.
    Exec(QStringLiteral("drop table tblCapturedSaleNewTransaction"));
    const QString packet =
        Packet(SaleAttributes(10, QStringLiteral("ClerkClockOn=\"5\"")), QStringLiteral("<SALEITEM StockID=\"100\" Price=\"100\" Quantity=\"1\"/>"),
               QStringLiteral("<SALETRANSACTION MediaID=\"1\" Amount=\"100\"/>"));
    EXPECT_EQ(Add(packet), 1010);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : XMLSaleAdd Failed - Captured sale transaction could not be saved."));
    EXPECT_EQ(Sales_(), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCapturedSaleNewItem")), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblClerkClock")), 0) << "the clock-on rolls back with it";
    // The failure is counted although the sale's own rows were rolled back.
    EXPECT_EQ(Number(QStringLiteral("select Failed from tblCapturedSaleState")), 1);
}

// Two ways to the same answer, 1017: a number sent as 0, and a packet with no sale at all, whose
// number was not filled in and is still 0.
TEST_P(Sales, ASaleNumberBelowOneStoresNothing) {
    EXPECT_EQ(Add(Packet(SaleAttributes(0), QStringLiteral("<SALEITEM StockID=\"100\" Price=\"100\" Quantity=\"1\"/>"), {})), 1017);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : XMLSaleAdd Failed - Sale Number is zero."));
    EXPECT_EQ(Add(QStringLiteral("<DATAPACKET></DATAPACKET>")), 1017) << "no sale data leaves the holders empty";
    EXPECT_EQ(Sales_(), 0);
}

TEST_P(Sales, BadPacketsStoreNothing) {
    // The bad packets are all made from this good one, so each differs from it in a single way.
    // The search for "1"/> below hits the item alone, since the other attributes with value 1 are
    // followed by a blank.
    const QString good = Packet(SaleAttributes(11), QStringLiteral("<SALEITEM StockID=\"100\" Price=\"100\" Quantity=\"1\"/>"), {});
    struct Case {
        QString packet;
        int32_t result;
    } cases[] = {
        {good.left(good.indexOf(QStringLiteral("Quantity"))), 1010},                      // cut inside an element
        {QString(good).replace(QStringLiteral("\"1\"/>"), QStringLiteral("\"1\">")), 1010}, // an element without "/>"
        {good.left(good.indexOf(QStringLiteral("<SALEITEMDATA>"))), 1010},                 // cut inside the sale
        {QString(5 * 1024 * 1024, QLatin1Char(' ')) + good, 1010},                         // too long
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Add(c.packet), c.result) << c.packet.left(200).toStdString();
        EXPECT_EQ(Sales_(), 0);
    }
    // Numbers that are not numbers read as 0; a repeated attribute, the first.
    EXPECT_EQ(Add(Packet(SaleAttributes(12, QStringLiteral("TableNumber=\"x\" TableNumber=\"3\"")),
                         QStringLiteral("<SALEITEM StockID=\"100\" StockID=\"200\" Price=\"abc\" Quantity=\"1\"/>"), {})),
              0);
    // The first TableNumber is taken even though it is not a number: the answer is 0, not the 3
    // that follows.
    EXPECT_EQ(Number(QStringLiteral("select TableNumber from tblCapturedSaleNew")), 0);
    EXPECT_EQ(Number(QStringLiteral("select StockID from tblCapturedSaleNewItem")), 100);
    EXPECT_EQ(Real(QStringLiteral("select Price from tblCapturedSaleNewItem")), 0.0);
}

TEST_P(Sales, WithoutATillTheSaleKeepsItsAttributesAndNoItems) {
    // Till 77 is unknown. The call still answers 0 and the sale row is kept, so a 0 does not
    // promise that the items were stored.
    EXPECT_EQ(Add(Packet(QStringLiteral("SaleID=\"13\" TillID=\"77\" SaleDate=\"46082.5\""),
                         QStringLiteral("<SALEITEM StockID=\"100\" Price=\"100\" Quantity=\"1\"/>"), {})),
              0);
    EXPECT_EQ(Sales_(), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCapturedSaleNewItem")), 0);
}

TEST_P(Sales, TheTagChargeIsOnlyForAnAccountWithTheOptionOn) {
    // A row numbered 0 shows a charge statement run for account 0.
    Exec(QStringLiteral("insert into tblTag (ID, LogicalID, Name, Balance) values (1, 9, 'Nine', 20), (2, 0, 'Zero', 20)"));
    const QString pay = QStringLiteral("<SALETRANSACTION MediaID=\"65535\" Amount=\"500\" TagID=\"9\"/>");
    // The steps from here build on each other: tag 9 starts at 20, and the 500 sent is a charge of
    // 5. Option 184 turns the charge on with T and off with F.
    Option(184, "T");
    EXPECT_EQ(Add(Packet(SaleAttributes(20), {}, pay)), 0) << "no account";
    EXPECT_EQ(Add(Packet(SaleAttributes(19, QStringLiteral("AccountID=\"0\"")), {}, pay)), 0) << "account 0";
    EXPECT_EQ(Real(QStringLiteral("select Balance from tblTag where LogicalID = 9")), 20.0);
    EXPECT_EQ(Real(QStringLiteral("select Balance from tblTag where LogicalID = 0")), 20.0) << "no tag statement for account 0";
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTag")), 2) << "no tag made";
    EXPECT_EQ(Real(QStringLiteral("select TagBalance from tblCapturedSaleNew where SaleNumber = 19")), 0.0);

    // Counted here because the two sales above may have left history rows of their own; the check
    // needs the difference.
    const qint64 historyBefore = Number(QStringLiteral("select count(*) from tblTagHistory"));
    EXPECT_EQ(Add(Packet(SaleAttributes(21, QStringLiteral("AccountID=\"9\"")), {}, pay)), 0);
    EXPECT_EQ(Real(QStringLiteral("select Balance from tblTag where LogicalID = 9")), 15.0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTagHistory")), historyBefore + 1) << "one history row for the charge";
    EXPECT_EQ(Real(QStringLiteral("select Amount from tblTagHistory where ID = (select max(ID) from tblTagHistory)")), 5.0);
    EXPECT_EQ(Real(QStringLiteral("select TagBalance from tblCapturedSaleNew where SaleNumber = 21")), 20.0)
        << "the balance before the charge";

    EXPECT_EQ(Add(Packet(SaleAttributes(22, QStringLiteral("AccountID=\"60001\"")), {}, pay)), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTag where LogicalID = 60001")), 0) << "never made above 60000";

    // Account 5 has no tag yet, but clerk 5 exists. The tag is made with the clerk's name and the
    // allowance of 30, and the charge leaves 30 - 5 = 25. The payment names tag 9, yet the account
    // decides who pays: tag 9 is still at 15 in the last check.
    Exec(QStringLiteral("insert into tblClerkType (ID, LogicalID, Description, Allowance, CreditLimit) values (1, 1, 'Staff', 30, 10)"));
    Exec(QStringLiteral("update tblClerk set ClerkTypeID = 1 where LogicalID = 5"));
    EXPECT_EQ(Add(Packet(SaleAttributes(23, QStringLiteral("AccountID=\"5\"")), {}, pay)), 0);
    EXPECT_EQ(Text(QStringLiteral("select Name from tblTag where LogicalID = 5")), QStringLiteral("Ann Lee")) << "made from the clerk";
    EXPECT_EQ(Real(QStringLiteral("select Balance from tblTag where LogicalID = 5")), 25.0);

    Option(184, "F");
    EXPECT_EQ(Add(Packet(SaleAttributes(24, QStringLiteral("AccountID=\"9\"")), {}, pay)), 0);
    EXPECT_EQ(Real(QStringLiteral("select Balance from tblTag where LogicalID = 9")), 15.0) << "option 184 off";
}

// A charged tag with automatic top-up below its limit asks the card
// expense for the top-up; no card authoriser is part of the system, so
// nothing is approved: the balance stays as charged and the sale is stored.
TEST_P(Sales, AnAutomaticTopUpThatIsNotApprovedLeavesTheChargedBalance) {
    // Tag 9 has 5 and pays 8.50, which leaves -3.50, below its limit of 10. Tag 8 has no card
    // number and pays nothing, but its balance of 0 is below the limit as well, so a charge of 0
    // on a tag without a card is covered too.
    Exec(QStringLiteral("insert into tblTag (ID, LogicalID, Name, Balance, CC_EnableAuto, CC_Limit, CC_TopUp, CC_Number, "
                        "CC_Expiry) values (1, 9, 'Nine', 5, 'Y', 10, 0, '4111111111111111', '1229'), "
                        "(2, 8, 'Eight', 0, 'Y', 10, 0, '', '')"));
    Option(184, "T");
    const QString pay = QStringLiteral("<SALETRANSACTION MediaID=\"65535\" Amount=\"850\" TagID=\"9\"/>");
    EXPECT_EQ(Add(Packet(SaleAttributes(31, QStringLiteral("AccountID=\"9\"")), {}, pay)), 0) << Message().toStdString();
    EXPECT_EQ(Real(QStringLiteral("select Balance from tblTag where LogicalID = 9")), -3.5);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 31")), 1);
    const QString none = QStringLiteral("<SALETRANSACTION MediaID=\"65535\" Amount=\"0\" TagID=\"8\"/>");
    EXPECT_EQ(Add(Packet(SaleAttributes(32, QStringLiteral("AccountID=\"8\"")), {}, none)), 0);
    EXPECT_EQ(Real(QStringLiteral("select Balance from tblTag where LogicalID = 8")), 0.0);
}

TEST_P(Sales, LoyaltyPointsForARedemptionAndAMediaCondition) {
    Option(184, "T");
    // With this option at 2000 a redemption of 1200 takes 6 points, so the member goes from 100 to
    // 94.
    Option(176, "2000");
    Exec(QStringLiteral("insert into tblMemberType (ID, LogicalID, Description) values (3, 3, 'Gold')"));
    Exec(QStringLiteral("insert into tblTagType (ID, Description) values (5, 'Loyalty')"));
    Exec(QStringLiteral("insert into tblMember (ID, LogicalID, NameLast, MemberTypeID, PointsObtained) values (1, 1, 'Ray', 3, 100)"));
    // MemberID in the packet is the tag's number: 77 leads to this tag, and the tag's MemberID
    // column to the member in row 1, whose own logical ID is 1.
    Exec(QStringLiteral("insert into tblTag (ID, LogicalID, Name, TagTypeID, MemberID, Balance) values (1, 77, 'Ray', 5, 1, 0)"));
    EXPECT_EQ(Add(Packet(SaleAttributes(30, QStringLiteral("MemberID=\"77\" Redemption=\"1200\"")), {}, {})), 0);
    EXPECT_EQ(Real(QStringLiteral("select PointsEarned from tblCapturedSaleNew")), -6.0);
    EXPECT_EQ(Real(QStringLiteral("select PointsObtained from tblMember")), 94.0);

    // Gold members earn a point a unit on cash at the bar, all day: the
    // condition and its location and media links as the member objects keep
    // them.
    Exec(QStringLiteral("insert into tblLoyaltyCondition (ID, Description, Enabled, StartPeriod, StartTime, EndPeriod, EndTime, "
                        "PointsPerDollar, ConditionType) values "
                        "(1, 'Cash', 'Y', -1, '1899-12-30 00:00:00', -1, '1899-12-30 23:59:59', 1, 'M')"));
    // These links hold row keys, not the numbers a packet sends: location 1 is 101 and media 1 is
    // 501.
    Exec(QStringLiteral("insert into tblMemberTypeLoyaltyCondition (ID, MemberTypeID, LoyaltyConditionID) values (1, 3, 1)"));
    Exec(QStringLiteral("insert into tblLoyaltyConditionLocation (ID, LoyaltyConditionID, LocationID) values (1, 1, 101)"));
    Exec(QStringLiteral("insert into tblLoyaltyConditionMedia (ID, LoyaltyConditionID, MediaID) values (1, 1, 501)"));
    // 5000 is paid but the items come to 3000, so a point a unit gives 30. The balance kept with
    // the sale is the 94 from before these points.
    EXPECT_EQ(Add(Packet(SaleAttributes(31, QStringLiteral("MemberID=\"77\" ItemsTotal=\"3000\"")), {},
                         QStringLiteral("<SALETRANSACTION MediaID=\"1\" Amount=\"5000\"/>"))),
              0);
    EXPECT_EQ(Real(QStringLiteral("select PointsEarned from tblCapturedSaleNew where SaleNumber = 31")), 30.0) << "on 30, not 50";
    EXPECT_EQ(Real(QStringLiteral("select PointsBalance from tblCapturedSaleNew where SaleNumber = 31")), 94.0);
    EXPECT_EQ(Real(QStringLiteral("select Points from tblCapturedSaleNewTransaction")), 30.0);
    // An empty value is no rate, and the same redemption now takes no points. Sale 32 has no
    // payment, so points earned by the media condition cannot blur the result.
    Option(176, "");
    EXPECT_EQ(Add(Packet(SaleAttributes(32, QStringLiteral("MemberID=\"77\" Redemption=\"1200\"")), {}, {})), 0);
    EXPECT_EQ(Real(QStringLiteral("select PointsEarned from tblCapturedSaleNew where SaleNumber = 32")), 0.0) << "no rate";
}

TEST_P(Sales, TheDetailedReceiptLinesAndTheSummary) {
    Exec(QStringLiteral("insert into tblMedia (ID, LogicalID, Description) values (509, 39318, 'Hidden')"));
    // An item's price is for the whole line: 700 for 2 prints as 2 @ 3.50 and 7.00. Cash of 1000
    // leaves 10.00 - 7.00 = 3.00 change; the 100 paid by media 39318 is not counted, or the change
    // would be 4.00.
    const QString sale = Packet(SaleAttributes(40), QStringLiteral("<SALEITEM StockID=\"100\" Price=\"700\" Quantity=\"2\"/>"),
                                QStringLiteral("<SALETRANSACTION MediaID=\"39318\" Amount=\"100\"/>"
                                               "<SALETRANSACTION MediaID=\"1\" Amount=\"1000\"/>"),
                                QStringLiteral(" <DETAILED/> "));
    ASSERT_EQ(q().XMLSaleReceipt(sale.toLatin1().constData(), receiptOut), 1);
    const QStringList& l = lastReceipt.lines;
    ASSERT_GE(l.size(), 3);
    EXPECT_TRUE(l[0].startsWith(QStringLiteral("Sale# 40  (Till 1)  12:00, "))) << l[0].toStdString();
    EXPECT_EQ(l[1], QStringLiteral("      Lager"));
    EXPECT_EQ(l[2], QStringLiteral("         2 @ 3.50          7.00"));
    EXPECT_FALSE(l.join(QLatin1Char('|')).contains(QStringLiteral("Hidden"))) << "media 39318 prints nothing";
    EXPECT_TRUE(l.contains(QStringLiteral("      Cash                10.00"))) << l.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(l.contains(QStringLiteral("      Change               3.00"))) << "what is left to pay, negated";
    EXPECT_EQ(lastReceipt.total, 7.0);

    // Flags side by side count for neither: the one-line summary.
    const QString summary = Packet(SaleAttributes(41), QStringLiteral("<SALEITEM StockID=\"100\" Price=\"700\" Quantity=\"2\"/>"), {},
                                   QStringLiteral("<NORECEIPT/><DETAILED/>"));
    ASSERT_EQ(q().XMLSaleReceipt(summary.toLatin1().constData(), receiptOut), 1);
    ASSERT_EQ(lastReceipt.lines.size(), 1);
    EXPECT_TRUE(lastReceipt.lines[0].startsWith(QStringLiteral("Sale:41 Time:12:00, "))) << lastReceipt.lines[0].toStdString();
    EXPECT_TRUE(lastReceipt.lines[0].endsWith(QStringLiteral("Clerk:Ann Lee  (7.00)")));
    // With a blank between them both flags count. No item line appears then, although DETAILED is
    // set.
    const QString none = QString(summary).replace(QStringLiteral("<NORECEIPT/><DETAILED/>"), QStringLiteral("<NORECEIPT/> <DETAILED/>"));
    ASSERT_EQ(q().XMLSaleReceipt(none.toLatin1().constData(), receiptOut), 1);
    EXPECT_FALSE(lastReceipt.lines.join(QLatin1Char('|')).contains(QStringLiteral("Lager"))) << "no receipt lines";
}

// The receipt names each item as the dynamic stock reference holds it: the
// items as they were at its first use, read again when the back office's
// table state says another program saved one (checked at most every five
// seconds) or at once when the library itself saves one.
TEST_P(Sales, TheReceiptsItemNamesComeFromTheDynamicStockReference) {
    // The name line of a detailed receipt of two of the item of that PLU.
    auto name = [&](int plu) {
        const QString sale = Packet(SaleAttributes(60), QStringLiteral("<SALEITEM StockID=\"%1\" Price=\"800\" Quantity=\"2\"/>").arg(plu),
                                    QStringLiteral("<SALETRANSACTION MediaID=\"1\" Amount=\"800\"/>"), QStringLiteral("<DETAILED/>"));
        // Cleared first so that a call that prints nothing cannot pass off the name from the
        // receipt before.
        lastReceipt = {};
        EXPECT_EQ(q().XMLSaleReceipt(sale.toLatin1().constData(), receiptOut), 1) << Message().toStdString();
        return lastReceipt.lines.size() > 1 ? lastReceipt.lines[1].trimmed() : QStringLiteral("<no item line>");
    };
    EXPECT_EQ(name(100), QStringLiteral("Lager"));

    // A row changed behind the back office's table state is not read: the
    // look-up takes the item from the reference, not from the table.
    Exec(QStringLiteral("update tblStock set ShortDescription = 'Pils' where ID = 401"));
    EXPECT_EQ(name(100), QStringLiteral("Lager"));

    // Another program saves a new item and marks the table: the next check,
    // five seconds after the last, finds the mark newer than the load.
    Exec(QStringLiteral("insert into tblStock (ID, PLU, Description, ShortDescription, StockType, DataInputUnitType, "
                        "SellingUnitType, StockUnitBaseQty, TransferUnitBaseQty, TotalQuantityOnHand, TotalQuantityOnOrder) "
                        "values (408, 700, 'Stout', 'Stout', 'S', 'B', 'B', 1, 1, 0, 0)"));
    // The update below needs a row to mark, so one is made when the item table has no state yet.
    if (Number(QStringLiteral("select count(*) from tblTABLESTATES where TableName = 'tblStock'")) == 0)
        Exec(QStringLiteral("insert into tblTABLESTATES (TableName, KeyValue) values ('tblStock', 1)"));
    Exec(QStringLiteral("update tblTABLESTATES set LastUpdate = %1 where TableName = 'tblStock'").arg(db_->Dialect().ServerTime()));
    // The next check may be up to five seconds away, hence the wait with a limit of 15. Pils is
    // the change made earlier without a mark: once the table is marked, item 401 is read again
    // along with the new one.
    EXPECT_TRUE(testsupport::waitFor([&] { return name(100) == QLatin1String("Pils"); }, testsupport::WaitLimitAfter(15000))) << "never read again";
    EXPECT_EQ(name(700), QStringLiteral("Stout"));

    // The library's own save has the reference read again at once: the
    // changed item shows, and the deleted one is no longer held (a PLU
    // without a name prints as the number).
    Exec(QStringLiteral("update tblStock set ShortDescription = 'Bock' where ID = 401"));
    // No wait is needed here, unlike above. Item 401 is not touched by this call, so Bock shows
    // that the reference is read again beyond the deleted item.
    ASSERT_EQ(q().StockDelete(408), 1) << Message().toStdString();
    EXPECT_EQ(name(100), QStringLiteral("Bock"));
    EXPECT_EQ(name(700), QStringLiteral("PLU 700"));
}

// What the sale receipt thread reads of a packet, as its procedure copies it.
struct Parts {
    int calls = 0;
    bool printReceipt = false, detailed = false, noReceipt = false;
    // Starts at -1 so that the 0 reported for an unknown till can be told from a till that was not
    // reported.
    int32_t till = -1;
    QString header, trailer;
    QStringList lines, receipt;
    double total = 0;
};
// Copies the parts into the Parts object that the test passed as context, so no global is needed
// here. The lists are emptied first, so a second call would replace the lines and raise calls to
// 2.
void partsOut(const SaleReceiptParts* p, void* context) {
    auto& out = *static_cast<Parts*>(context);
    ++out.calls;
    // Compared before the other members are read: a different size would mean that the library and
    // the test do not agree on the layout of the struct. ASSERT returns from the procedure at that
    // point.
    ASSERT_EQ(p->Size, int32_t(sizeof(SaleReceiptParts)));
    out.printReceipt = p->PrintReceipt;
    out.detailed = p->Detailed;
    out.noReceipt = p->NoReceipt;
    out.till = p->TillID;
    out.header = QString::fromLatin1(p->HeaderText);
    out.trailer = QString::fromLatin1(p->TrailerText);
    out.lines.clear();
    out.receipt.clear();
    for (int32_t i = 0; i < p->LineCount; ++i) {
        out.lines << QString::fromLatin1(p->Lines[i]);
        if (i >= p->ReceiptFirst && i < p->ReceiptFirst + p->ReceiptCount) out.receipt << out.lines.back();
    }
    out.total = p->Total;
}

TEST_P(Sales, TheReceiptThreadGetsThePacketsFlagsItsTillAndItsLocationsTexts) {
    // The doubled backslash in the C++ literal is one backslash in the statement, so the trailer
    // ends in a backslash, a 0 and a D, not in a control character.
    Exec(QStringLiteral("update tblLocation set HeaderText = 'Welcome to the Bar', TrailerText = 'Thank you\\0D' where ID = 101"));
    const QString item = QStringLiteral("<SALEITEM StockID=\"100\" Price=\"700\" Quantity=\"2\"/>");
    const QString cash = QStringLiteral("<SALETRANSACTION MediaID=\"1\" Amount=\"1000\"/>");
    Parts p;
    const QByteArray printed = Packet(SaleAttributes(50), item, cash, QStringLiteral("<PRINTRECEIPT/>")).toLatin1();
    // The 1 asks for a detailed receipt, since the packet itself has no DETAILED flag.
    ASSERT_EQ(q().XMLSaleReceiptParts(printed.constData(), 1, partsOut, &p), 1);
    ASSERT_EQ(p.calls, 1);
    EXPECT_TRUE(p.printReceipt);
    EXPECT_TRUE(p.detailed) << "forced by the worker";
    EXPECT_EQ(p.till, 1);
    EXPECT_EQ(p.header, QStringLiteral("Welcome to the Bar"));
    EXPECT_EQ(p.trailer, QStringLiteral("Thank you\\0D")) << "escapes are the worker's to turn";
    ASSERT_GE(p.lines.size(), 4);
    EXPECT_TRUE(p.lines.front().startsWith(QStringLiteral("Sale# 50  (Till 1)"))) << "the header line";
    EXPECT_EQ(p.receipt.front(), QStringLiteral("      Lager"));
    EXPECT_EQ(p.lines.mid(1, p.receipt.size()), p.receipt) << "the receipt between header and trailer";
    EXPECT_TRUE(p.lines.contains(QStringLiteral("Clerk : 5  Ann Lee"))) << p.lines.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(p.receipt.join(QLatin1Char('|')).contains(QStringLiteral("Clerk :")));
    EXPECT_EQ(p.total, 7.0);
    EXPECT_EQ(Sales_(), 0) << "nothing stored";

    // No <PRINTRECEIPT/>, not detailed: one summary line, nothing to print.
    p = {};
    const QByteArray plain = Packet(SaleAttributes(51), item, cash).toLatin1();
    ASSERT_EQ(q().XMLSaleReceiptParts(plain.constData(), 0, partsOut, &p), 1);
    EXPECT_FALSE(p.printReceipt);
    EXPECT_FALSE(p.detailed);
    EXPECT_EQ(p.lines.size(), 1);
    // The single line is at once the whole text and the receipt part of it.
    EXPECT_EQ(p.receipt, p.lines);

    // A till the back office does not know: no till, no location texts.
    p = {};
    // Changes the till alone; LocationID stays 1. The empty header then shows that the texts are
    // found through the till and not through the packet's location.
    const QByteArray stranger =
        Packet(QString(SaleAttributes(52)).replace(QStringLiteral("TillID=\"1\""), QStringLiteral("TillID=\"99\"")), item, cash,
               QStringLiteral("<PRINTRECEIPT/>"))
            .toLatin1();
    ASSERT_EQ(q().XMLSaleReceiptParts(stranger.constData(), 1, partsOut, &p), 1);
    EXPECT_TRUE(p.printReceipt);
    EXPECT_EQ(p.till, 0);
    EXPECT_EQ(p.header, QString());

    // Without a procedure the packet is only read; a cut packet is not read.
    p = {};
    EXPECT_EQ(q().XMLSaleReceiptParts(printed.constData(), 1, nullptr, &p), 1);
    // The packet ends in 31 characters of closing tags, so cutting 30 leaves the sale without its
    // end. The count of calls is still 0 afterwards: the call before had no procedure, and this
    // one had nothing to report.
    EXPECT_EQ(q().XMLSaleReceiptParts(printed.left(printed.size() - 30).constData(), 1, partsOut, &p), 0);
    EXPECT_EQ(p.calls, 0);
    EXPECT_EQ(Sales_(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, Sales, DB_ENGINES);

} // namespace
} // namespace hosttest
