// The count and adjustment closes: stand counts with their variance receipt,
// stocktake requests, adjustments.
#include <algorithm>
#include <vector>
#include <QDateTime>

#include "platform/datetime.h"

#include "tests/dataaccess/hostfixture.h"

namespace hosttest {
namespace {

class Closes : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // Till 1's receipt printer, on its port 2.
        Exec(QStringLiteral("insert into tblTillPort (ID, TillID, ListPosition, PortNumber, PortTypeID) values (1, 201, 1, 2, 1)"));
    }
    // Counts PLU 200 (Cola, stock 402) with movement type 10 or 11.
    void Count(int type, double quantity, bool replace) {
        q().MovementOpen3(1, type, 1, 0, 0, 0, Day(0.5), replace ? 1 : 0);
        ASSERT_EQ(Id(), 0) << Message().toStdString();
        q().MovementAddStock(200, quantity);
        ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
    }
    double Stand(const char* column) {
        return Real(QStringLiteral("select %1 from tblEventLocationStock where EventID = 701 and LocationID = 101 and StockID = 402")
                        .arg(QLatin1String(column)));
    }
    // A stocktake document of the kiosk's till: PLUs and their counts.
    void PostKioskCount(double time, const std::vector<std::pair<int, double>>& lines) {
        q().MovementOpen(3, 8, time);
        for (const auto& [plu, quantity] : lines)
            q().MovementAddStock(plu, quantity);
        ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
    }
    qint64 StandLines() { return Number(QStringLiteral("select count(*) from tblEventLocationStock")); }
    // Each row of the table that meets the condition: its first column,
    // then the others in their order, a missing one as "null"; on SQLite a
    // number not stored as a real says so. Sorted.
    QStringList RowTexts(const QString& table, const QString& condition, const char* first,
                         const std::vector<const char*>& columns) {
        const bool lite = backend() == framework::db::TBackend::SQLite;
        QStringList rows;
        const qint64 count = Number(QStringLiteral("select count(*) from %1 where %2").arg(table, condition));
        for (qint64 n = 0; n < count; ++n) {
            const QString row = QStringLiteral("from %1 where %2 order by ID limit 1 offset %3").arg(table, condition).arg(n);
            QStringList l{QString::number(Number(QStringLiteral("select %1 ").arg(QLatin1String(first)) + row))};
            for (const char* c : columns) {
                const QVariant v = Raw(QStringLiteral("select %1 ").arg(QLatin1String(c)) + row);
                const bool flag = QByteArray(c).endsWith("Posted");
                QString t = v.isNull() ? QStringLiteral("null") : flag ? v.toString() : QString::number(v.toDouble(), 'g', 17);
                if (lite && !flag && !v.isNull()) {
                    const QString kind = Text(QStringLiteral("select typeof(%1) ").arg(QLatin1String(c)) + row);
                    if (kind != QLatin1String("real"))
                        t += QLatin1Char('!') + kind;
                }
                l << t;
            }
            rows << l.join(QLatin1Char(' '));
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // The lines of a stocktake entry, each with its stock and every figure.
    QStringList EntryLines(qint64 entry) {
        return RowTexts(QStringLiteral("tblStockTakeLocationItem"), QStringLiteral("StockTakeLocationID = %1").arg(entry), "StockID",
                        {"BaseUnitQuantity", "BaseUnitAverageCost", "BaseUnitPurchaseCost", "CountBaseUnitQuantity",
                         "CountBaseUnitQuantityPosted", "CountTransferUnitQuantity", "CountTransferUnitQuantityPosted",
                         "CountStockUnitQuantity", "CountStockUnitQuantityPosted", "CountPurchaseUnitQuantity",
                         "CountPurchaseUnitQuantityPosted", "CountTotalBaseUnitQuantity"});
    }
    // The printed texts, each after its printer's digit.
    QStringList Printed(QStringList* printers = nullptr) {
        QStringList l;
        const QVariant v = Raw(QStringLiteral("select count(*) from tblTillUpdate where UpdateTypeID = 26"));
        for (qint64 i = 0, n = v.toLongLong(); i < n; ++i) {
            const QString payload = QString::fromLatin1(
                Raw(QStringLiteral("select IDList from tblTillUpdate where UpdateTypeID = 26 order by ID") +
                    QStringLiteral(" limit 1 offset %1").arg(i))
                    .toByteArray());
            l << payload.mid(1);
            if (printers)
                *printers << payload.left(1);
        }
        return l;
    }
};

TEST_P(Closes, StartCountReplacesOrAddsAndAMissingStandLineIsMade) {
    EXPECT_EQ(StandLines(), 0);
    Count(10, 5, true);
    EXPECT_EQ(StandLines(), 1) << "the stand line comes from the single-line procedure";
    Count(10, 7, true);
    EXPECT_DOUBLE_EQ(Stand("PhysicalStartQty"), 7.0);
    EXPECT_EQ(Text(QStringLiteral("select PhysicalStartQtyPosted from tblEventLocationStock")), QStringLiteral("Y"));
    Count(10, 4, false);
    EXPECT_DOUBLE_EQ(Stand("PhysicalStartQty"), 11.0);
    EXPECT_EQ(StandLines(), 1);
}

TEST_P(Closes, EndCountVarianceAgainstTheThresholdPrintsAtTheTill) {
    Exec(QStringLiteral("update tblSystemOption set Value = '10' where ID = 113"));
    Count(10, 50, true);
    Count(11, 46, true); // 92 %: inside the threshold
    EXPECT_DOUBLE_EQ(Stand("PhysicalEndQty"), 46.0);
    EXPECT_TRUE(Printed().isEmpty());
    Count(11, 50, true); // exactly as expected
    EXPECT_TRUE(Printed().isEmpty());
    Count(11, 44, true); // 88 %
    QStringList printers;
    const QStringList printed = Printed(&printers);
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[0].contains(QStringLiteral("Ending Count Variance Error (10%)")));
    EXPECT_TRUE(printed[0].contains(QStringLiteral("Cola                44.00       Bottle")));
    EXPECT_TRUE(printed[0].endsWith(QStringLiteral("Thank you")));
    EXPECT_EQ(printed[1], QStringLiteral("End Count error. Check receipt"));
    // The receipt goes to the till's printer port, the notice to printer 1;
    // both at the receipts' priority.
    EXPECT_EQ(printers, (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillUpdate where UpdateTypeID = 26 and Priority = 150")), 2);
    // Without replacing, the count adds and nothing is checked.
    Count(11, 100, false);
    EXPECT_DOUBLE_EQ(Stand("PhysicalEndQty"), 144.0);
    EXPECT_EQ(Printed().size(), 2);
}

TEST_P(Closes, AnExpectedZeroTakesOnlyAPositiveCountForAVariance) {
    Exec(QStringLiteral("update tblSystemOption set Value = '10' where ID = 113"));
    Count(11, 0, true);
    EXPECT_TRUE(Printed().isEmpty());
    Count(11, 3, true);
    EXPECT_EQ(Printed().size(), 2);
}

TEST_P(Closes, NoEventAtTheLocationAnswers1016) {
    q().MovementOpen(3, 10, Day(0.5));
    q().MovementAddStock(200, 1);
    EXPECT_EQ(q().MovementClose(), 1016);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : MovementCloseEventLocationStock Failed - Could not load Event"));
}

TEST_P(Closes, StocktakeInAnOpenEventWritesTheEndCount) {
    q().MovementOpen(1, 8, Day(0.5));
    q().MovementAddStock(200, 9);
    ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
    EXPECT_DOUBLE_EQ(Stand("PhysicalEndQty"), 9.0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockTake")), 0);
}

// A count is taken in the stock's data-input unit, not in the packs the
// till sells it in: Lager sells in six-packs and is counted in cans (then
// in six-packs); a sale of it still moves six cans a pack.
TEST_P(Closes, ACountOfAnItemSoldInPacksIsTakenInItsDataInputUnit) {
    // Ale too sells in six-packs; it is counted in cans.
    Exec(QStringLiteral("insert into tblStock (ID, PLU, Description, ShortDescription, StockType, DataInputUnitType, "
                        "SellingUnitType, StockUnitBaseQty, TransferUnitBaseQty) values (411, 900, 'Ale', 'Ale', 'S', 'B', 'S', 6, 24)"));
    Exec(QStringLiteral("update tblStock set DataInputUnitType = 'S' where ID = 401"));
    PostKioskCount(Day(0.5), {{100, 4}, {900, 4}});
    const QString item = QStringLiteral("select %1 from tblStockTakeLocationItem where StockID = %2");
    EXPECT_DOUBLE_EQ(Real(item.arg(QStringLiteral("CountStockUnitQuantity")).arg(401)), 4.0) << "four six-packs";
    EXPECT_DOUBLE_EQ(Real(item.arg(QStringLiteral("CountTotalBaseUnitQuantity")).arg(401)), 24.0);
    EXPECT_DOUBLE_EQ(Real(item.arg(QStringLiteral("CountBaseUnitQuantity")).arg(411)), 4.0) << "four cans, not four packs";
    EXPECT_DOUBLE_EQ(Real(item.arg(QStringLiteral("CountTotalBaseUnitQuantity")).arg(411)), 4.0);
    // The bar's stand: an end count keeps its count as entered too.
    q().MovementOpen3(1, 11, 1, 0, 0, 0, Day(0.5), 1);
    q().MovementAddStock(100, 2);
    ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select PhysicalEndQty from tblEventLocationStock where StockID = 401")), 12.0)
        << "two six-packs, turned into cans once, at the close";
    q().MovementOpen(1, 1, Day(0.5));
    q().MovementAddStock(100, 4);
    ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Quantity from tblLocationStockMovement where StockID = 401 and MoveTypeID = 1")),
                     24.0)
        << "a sale is in packs";
}

TEST_P(Closes, StocktakeCountGoesToTheCountOfTheDataInputUnit) {
    // The kiosk takes part in no event: its count goes to the stocktake.
    q().MovementOpen(3, 8, Day(0.5));
    q().MovementAddStock(600, 2); // Keg: counted in transfer units
    ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockTake where StockTakeState = 'N'")), 1);
    const QString item = QStringLiteral("select %1 from tblStockTakeLocationItem where StockID = 407");
    EXPECT_DOUBLE_EQ(Real(item.arg(QStringLiteral("CountTransferUnitQuantity"))), 2.0);
    EXPECT_EQ(Text(item.arg(QStringLiteral("CountTransferUnitQuantityPosted"))), QStringLiteral("Y"));
    // Two kegs of 50 base units each.
    EXPECT_DOUBLE_EQ(Real(item.arg(QStringLiteral("CountTotalBaseUnitQuantity"))), 100.0);
    for (const char* c : {"CountBaseUnitQuantity", "CountStockUnitQuantity", "CountPurchaseUnitQuantity"})
        EXPECT_DOUBLE_EQ(Real(item.arg(QLatin1String(c))), 0.0) << c;
    EXPECT_EQ(Text(item.arg(QStringLiteral("CountBaseUnitQuantityPosted"))), QStringLiteral("N"));
}

TEST_P(Closes, ALaterStocktakeDocumentRecountsItsLinesInTheirUnitsAndLeavesTheOthers) {
    // Lager is counted in six-packs, Cola in supply units of 24, the keg
    // in kegs of 50: each line's total takes its item's units.
    Exec(QStringLiteral("update tblStock set DataInputUnitType = 'S', SellingUnitType = 'B' where ID = 401"));
    Exec(QStringLiteral("update tblStock set DataInputUnitType = 'P', DS_SupplyUnitBaseQty = 24 where ID = 402"));
    // The day's stocktake is today's: both documents are of today noon.
    const double noon = platform::toDateTimeValue(QDateTime(QDate::currentDate(), QTime(12, 0)));
    auto post = [&](const std::vector<std::pair<int, double>>& lines) { PostKioskCount(noon, lines); };
    post({{600, 2}});
    const qint64 entries = Number(QStringLiteral("select count(*) from tblStockTakeLocation"));
    const qint64 lines = Number(QStringLiteral("select count(*) from tblStockTakeLocationItem"));
    ASSERT_GT(lines, 3);
    // The second document finds the day's stocktake and its entry.
    post({{600, 3}, {100, 4}, {200, 5}});
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockTake")), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockTakeLocation")), entries);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockTakeLocationItem")), lines);
    const QString item = QStringLiteral("select %1 from tblStockTakeLocationItem where StockID = %2");
    struct Counted {
        int stockID;
        const char* column;
        double entered, total;
    };
    for (const Counted& c : {Counted{407, "CountTransferUnitQuantity", 3, 150}, Counted{401, "CountStockUnitQuantity", 4, 24},
                             Counted{402, "CountPurchaseUnitQuantity", 5, 120}}) {
        EXPECT_DOUBLE_EQ(Real(item.arg(QLatin1String(c.column)).arg(c.stockID)), c.entered) << c.stockID;
        EXPECT_EQ(Text(item.arg(QLatin1String(c.column) + QStringLiteral("Posted")).arg(c.stockID)), QStringLiteral("Y"))
            << c.stockID;
        EXPECT_DOUBLE_EQ(Real(item.arg(QStringLiteral("CountTotalBaseUnitQuantity")).arg(c.stockID)), c.total) << c.stockID;
        EXPECT_EQ(Number(item.arg(QStringLiteral("count(*)")).arg(c.stockID) +
                         QStringLiteral(" and (CountBaseUnitQuantityPosted = 'Y' or CountBaseUnitQuantity <> 0)")),
                  0)
            << c.stockID;
    }
    // The lines no document counted are as the stocktake made them.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockTakeLocationItem where StockID not in (401, 402, 407) and "
                                    "(CountTotalBaseUnitQuantity <> 0 or CountBaseUnitQuantityPosted = 'Y' or "
                                    "CountTransferUnitQuantityPosted = 'Y' or CountStockUnitQuantityPosted = 'Y' or "
                                    "CountPurchaseUnitQuantityPosted = 'Y')")),
              0);
}

// Three documents of one day at the kiosk, against the whole lines they
// leave: recounts within a document and across documents, the four units,
// an item the entry lacks (a new line, counted again later), an item whose
// stock row is gone (its line refused, its entry line left as it was), a
// second line of an item (only the first is counted), and figures stored
// unrounded or missing (a counted line's save writes them rounded, 0 for
// missing; uncounted lines keep them).
TEST_P(Closes, StocktakeDocumentsOfADayLeaveEachLineWholeAsTheLinesSavesWould) {
    Exec(QStringLiteral("update tblStock set SellingUnitType = 'B'"));
    Exec(QStringLiteral("update tblStock set DataInputUnitType = 'S' where ID = 401"));
    Exec(QStringLiteral("update tblStock set DataInputUnitType = 'P', DS_SupplyUnitBaseQty = 24 where ID = 402"));
    const double noon = platform::toDateTimeValue(QDateTime(QDate::currentDate(), QTime(12, 0)));
    auto post = [&](const std::vector<std::pair<int, double>>& lines) { PostKioskCount(noon, lines); };
    post({{600, 2}});
    const qint64 entry = Number(QStringLiteral("select ID from tblStockTakeLocation where LocationID = 103"));
    const QString first = QStringLiteral("(select min(ID) from tblStockTakeLocationItem where StockTakeLocationID = %1 and StockID = %2)");
    Exec(QStringLiteral("update tblStockTakeLocationItem set BaseUnitQuantity = 1.00000000000004, BaseUnitAverageCost = null "
                        "where ID = %1").arg(first.arg(entry).arg(401)));
    Exec(QStringLiteral("update tblStockTakeLocationItem set BaseUnitPurchaseCost = 2.5 where ID = %1").arg(first.arg(entry).arg(402)));
    Exec(QStringLiteral("update tblStockTakeLocationItem set BaseUnitAverageCost = null, BaseUnitQuantity = 1.00000000000004 "
                        "where ID = %1").arg(first.arg(entry).arg(405)));
    Exec(QStringLiteral("insert into tblStockTakeLocationItem (StockTakeLocationID, StockID, BaseUnitQuantity, BaseUnitAverageCost, "
                        "BaseUnitPurchaseCost, CountBaseUnitQuantity, CountBaseUnitQuantityPosted, CountTransferUnitQuantity, "
                        "CountTransferUnitQuantityPosted, CountStockUnitQuantity, CountStockUnitQuantityPosted, "
                        "CountPurchaseUnitQuantity, CountPurchaseUnitQuantityPosted, CountTotalBaseUnitQuantity) "
                        "values (%1, 401, 8, 1.5, 1.25, 0, 'N', 0, 'N', 0, 'N', 0, 'N', 0)").arg(entry));
    Exec(QStringLiteral("delete from tblStock where ID = 405"));
    Exec(QStringLiteral("insert into tblStock (ID, PLU, Description, ShortDescription, StockType, DataInputUnitType, SellingUnitType, "
                        "StockUnitBaseQty, TransferUnitBaseQty, DS_SupplyUnitBaseQty) values (408, 700, 'Cider', 'Cider', 'S', 'T', 'B', 1, 12, 1)"));
    Received().clear();
    post({{100, 4}, {100, 5}, {200, 1.5}, {700, 3}, {700, 4}, {301, 7}, {302, 1}});
    post({{600, 3.25}, {700, 9}, {200, 0}});
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockTake")), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockTakeLocation where LocationID = 103")), 1);

    const QStringList lines = EntryLines(entry);
    const QStringList expected{
        // Lager in six-packs: the later count of the document stands.
        QStringLiteral("401 1 0 0 0 N 0 N 5 Y 0 N 30"),
        // Its second line is not counted.
        QStringLiteral("401 8 1.5 1.25 0 N 0 N 0 N 0 N 0"),
        // Cola in supply units of 24, counted 0 by the last document.
        QStringLiteral("402 0 0 2.5 0 N 0 N 0 N 0 Y 0"),
        QStringLiteral("404 0 0 0 7 Y 0 N 0 N 0 N 7"),
        // Fries' stock row is gone: its line is as it was.
        QStringLiteral("405 1.00000000000004 null 0 0 N 0 N 0 N 0 N 0"),
        // The keg in kegs of 50.
        QStringLiteral("407 0 0 0 0 N 3.25 Y 0 N 0 N 162.5"),
        // Cider had no line: the first count made one, the later ones recount it.
        QStringLiteral("408 0 0 0 0 N 9 Y 0 N 0 N 108"),
    };
    EXPECT_EQ(lines, expected);
    // The refused line says so; each counted line has its receipt.
    const QStringList out = AllOutput();
    EXPECT_TRUE(out.contains(QStringLiteral("** INVALID PLU 302 **"))) << out.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Received().size(), size_t(10)) << out.join(QLatin1Char('\n')).toStdString();
}

// A stocktake document as a till sends it: its lines by PLU (or, as a
// handheld sends them, by the stock's back-office ID) and its payments
// (media, cents).
struct CountLine {
    int plu;
    double quantity;
    bool byStockID = false;
    int stockID = 0; // the back-office ID of the PLU's stock, for byStockID
};
struct CountDocument {
    int till, location;
    bool overwrite;
    std::vector<CountLine> lines;
    std::vector<std::pair<int, int>> media;
};

QString MovementText(const CountDocument& d, const QString& time) {
    QString stock, media;
    for (const CountLine& l : d.lines)
        stock += (l.byStockID ? QStringLiteral("<STOCK><STOCKID>%1</STOCKID><QTY>%2</QTY><CLERKID>5</CLERKID></STOCK>")
                              : QStringLiteral("<STOCK><PLU>%1</PLU><PLID>1</PLID><TOTPRICE>150</TOTPRICE><QTY>%2</QTY>"
                                               "<CLERKID>5</CLERKID></STOCK>"))
                     .arg(l.byStockID ? l.stockID : l.plu)
                     .arg(l.quantity, 0, 'g', 17);
    for (const auto& [id, cents] : d.media)
        media += QStringLiteral("<MEDIA><LOGID>%1</LOGID><AMOUNT>%2</AMOUNT></MEDIA>").arg(id).arg(cents);
    return QStringLiteral("<MOVEMENT><HEADER><TYPE>8</TYPE><SALENUMBER>12</SALENUMBER><TILLID>%1</TILLID><LOCATIONID>%2"
                          "</LOCATIONID><DATETIME>%3</DATETIME><OVERWRITE>%4</OVERWRITE><CLERKID>5</CLERKID>"
                          "<MEMBERID>0</MEMBERID></HEADER><STOCKITEMS>%5</STOCKITEMS><MEDIAITEMS>%6</MEDIAITEMS></MOVEMENT>")
        .arg(d.till)
        .arg(d.location)
        .arg(time)
        .arg(d.overwrite ? 1 : 0)
        .arg(stock, media);
}

// The same stocktake documents posted whole by MovementXMLAdd and line by
// line through the movement calls (whose lines the test above holds to the
// lines' own saves) leave the same entry lines, stand counts and receipts:
// the four units and figures not stored, recounts within and across
// documents, an item the entry lacks, a second line of an item, a PLU of
// two stock rows, unrounded or missing figures, a recipe, a line by stock
// ID, payments, and counts at a location in an open event, replaced and
// added to.
TEST_P(Closes, AStocktakeDocumentLeavesWhatItsMovementCallsLeave) {
    Exec(QStringLiteral("update tblStock set SellingUnitType = 'B'"));
    Exec(QStringLiteral("update tblStock set DataInputUnitType = 'S' where ID = 401"));
    Exec(QStringLiteral("update tblStock set DataInputUnitType = 'P', DS_SupplyUnitBaseQty = 24 where ID = 402"));
    Exec(QStringLiteral("insert into tblStock (ID, PLU, Description, ShortDescription, StockType, DataInputUnitType, SellingUnitType) "
                        "values (409, 800, 'Water', null, 'S', 'T', 'B')"));
    // A second row of Cola's PLU, of a later ID: the first row stands.
    Exec(QStringLiteral("insert into tblStock (ID, PLU, Description, ShortDescription, StockType, DataInputUnitType, SellingUnitType, "
                        "TransferUnitBaseQty, IsDeleted) values (410, 200, 'Cola too', 'Cola too', 'S', 'T', 'B', 12, 'Y')"));
    const QString time =
        QString::number(platform::toDateTimeValue(QDateTime(QDate::currentDate(), QTime(12, 0))), 'f', 6);
    const CountDocument first{3, 3, true, {{600, 2}}, {}};
    const std::vector<CountDocument> later{
        {3, 3, true, {{100, 4}, {100, 5}, {200, 1.5}, {700, 3}, {700, 4}, {301, 7}, {800, 2}}, {{1, 250}}},
        {3, 3, true, {{300, 2}, {600, 3.25}}, {}},
        {3, 3, true, {{600, 1}, {700, 9}, {200, 0}, {100, 2, true, 401}}, {}},
        {3, 3, false, {{100, 6}, {302, 2.5}, {800, 1}}, {}},
        {1, 1, true, {{100, 3}, {200, 2}}, {{1, 500}}},
        {1, 1, false, {{100, 1.5}, {600, 2}}, {}},
        {1, 1, true, {{300, 1}}, {}},
    };
    struct Left {
        QStringList lines, stands;
        std::vector<QStringList> receipts;
    };
    auto post = [&](const CountDocument& d, bool whole) {
        if (whole) {
            ASSERT_EQ(q().MovementXMLAdd(MovementText(d, time).toLatin1().constData()), 0) << Message().toStdString();
            return;
        }
        q().MovementOpen3(d.till, 8, d.location, 0, 0, 12, time.toDouble(), d.overwrite ? 1 : 0);
        q().MovementAddClerk(5);
        for (const CountLine& l : d.lines)
            l.byStockID ? q().MovementAddStock(l.plu, l.quantity) : q().MovementAddStock2(l.plu, 1, 1.5, l.quantity);
        for (const auto& [id, cents] : d.media)
            q().MovementAddTransaction(id, cents / 100.0);
        ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
    };
    auto run = [&](bool whole) {
        for (const char* table : {"tblStockTakeLocationItem", "tblStockTakeLocation", "tblStockTake", "tblEventLocationStock"})
            Exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        Exec(QStringLiteral("delete from tblStock where ID = 408"));
        Received().clear();
        post(first, whole);
        const qint64 entry = Number(QStringLiteral("select ID from tblStockTakeLocation where LocationID = 103"));
        const QString line =
            QStringLiteral("(select min(ID) from tblStockTakeLocationItem where StockTakeLocationID = %1 and StockID = %2)").arg(entry);
        Exec(QStringLiteral("update tblStockTakeLocationItem set BaseUnitQuantity = 1.00000000000004, BaseUnitAverageCost = null "
                            "where ID = %1").arg(line.arg(401)));
        Exec(QStringLiteral("update tblStockTakeLocationItem set BaseUnitPurchaseCost = 2.5 where ID = %1").arg(line.arg(402)));
        Exec(QStringLiteral("insert into tblStockTakeLocationItem (StockTakeLocationID, StockID, BaseUnitQuantity, BaseUnitAverageCost, "
                            "BaseUnitPurchaseCost, CountBaseUnitQuantity, CountBaseUnitQuantityPosted, CountTransferUnitQuantity, "
                            "CountTransferUnitQuantityPosted, CountStockUnitQuantity, CountStockUnitQuantityPosted, "
                            "CountPurchaseUnitQuantity, CountPurchaseUnitQuantityPosted, CountTotalBaseUnitQuantity) "
                            "values (%1, 401, 8, 1.5, 1.25, 0, 'N', 0, 'N', 0, 'N', 0, 'N', 0)").arg(entry));
        // Cider comes after the entry was made: it has no line.
        Exec(QStringLiteral("insert into tblStock (ID, PLU, Description, ShortDescription, StockType, DataInputUnitType, "
                            "SellingUnitType, StockUnitBaseQty, TransferUnitBaseQty, DS_SupplyUnitBaseQty) "
                            "values (408, 700, 'Cider', 'Cider', 'S', 'T', 'B', 1, 12, 1)"));
        for (const CountDocument& d : later)
            post(d, whole);
        Left left{EntryLines(entry),
                  RowTexts(QStringLiteral("tblEventLocationStock"), QStringLiteral("EventID = 701 and LocationID = 101"), "StockID",
                           {"PhysicalStartQty", "PhysicalStartQtyPosted", "PhysicalEndQty", "PhysicalEndQtyPosted"}),
                  Received()};
        // A document with a PLU of no stock row is refused whole.
        CountDocument refused = later[0];
        refused.lines.push_back({999, 1});
        EXPECT_EQ(q().MovementXMLAdd(MovementText(refused, time).toLatin1().constData()), 1010);
        EXPECT_EQ(EntryLines(entry), left.lines);
        return left;
    };
    const Left calls = run(false);
    const Left documents = run(true);
    ASSERT_EQ(calls.lines.size(), 8) << calls.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(documents.lines, calls.lines);
    ASSERT_EQ(calls.stands.size(), 5) << calls.stands.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(documents.stands, calls.stands);
    ASSERT_EQ(calls.receipts.size(), size_t(24));
    EXPECT_EQ(documents.receipts, calls.receipts);
}

// A handheld's stock line names the stock by the back-office ID its stock
// list gave it; a till's PLU lines and MovementAddStock keep the PLU.
TEST_P(Closes, AHandheldsStockLineNamesTheStockByItsBackOfficeID) {
    CountDocument d{3, 3, true, {{100, 3, true, 401}}, {}};
    const QString time = QString::number(Day(0.5), 'f', 6);
    ASSERT_EQ(q().MovementXMLAdd(MovementText(d, time).toLatin1().constData()), 0) << Message().toStdString();
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select CountBaseUnitQuantity from tblStockTakeLocationItem where StockID = 401")), 3.0);
    d.lines = {{100, 3, true, 100}}; // a PLU in the ID's place names no stock
    EXPECT_EQ(q().MovementXMLAdd(MovementText(d, time).toLatin1().constData()), 1010);
}

// A document of more counted lines than one write takes, in all four
// units: every line holds its count, its flag and its total.
TEST_P(Closes, AStocktakeDocumentOfMoreLinesThanOneWriteTakesCountsEveryLine) {
    constexpr int kItems = 1203;
    Exec(QStringLiteral("with recursive n(k) as (select 1 union all select k + 1 from n where k < %1) "
                        "insert into tblStock (ID, PLU, Description, ShortDescription, StockType, DataInputUnitType, SellingUnitType, "
                        "TransferUnitBaseQty, StockUnitBaseQty, DS_SupplyUnitBaseQty) select 1000 + k, 1000 + k, 'Many', 'Many', 'S', "
                        "case k % 4 when 0 then 'B' when 1 then 'T' when 2 then 'S' else 'P' end, 'B', 2, 3, 4 from n").arg(kItems));
    const double noon = platform::toDateTimeValue(QDateTime(QDate::currentDate(), QTime(12, 0)));
    PostKioskCount(noon, {{600, 2}});
    std::vector<std::pair<int, double>> lines;
    for (int k = 1; k <= kItems; ++k)
        lines.emplace_back(1000 + k, (1000 + k) % 7 + 0.5);
    PostKioskCount(noon, lines);
    const QString counted = QStringLiteral("(S.PLU % 7 + 0.5)");
    const QString in = QStringLiteral("case S.DataInputUnitType when '%1' then %2 else 0 end");
    const QString posted = QStringLiteral("case S.DataInputUnitType when '%1' then 'Y' else 'N' end");
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockTakeLocationItem I join tblStock S on S.ID = I.StockID "
                                    "where S.Description = 'Many' and I.CountBaseUnitQuantity = %1 and I.CountBaseUnitQuantityPosted = %2 "
                                    "and I.CountTransferUnitQuantity = %3 and I.CountTransferUnitQuantityPosted = %4 "
                                    "and I.CountStockUnitQuantity = %5 and I.CountStockUnitQuantityPosted = %6 "
                                    "and I.CountPurchaseUnitQuantity = %7 and I.CountPurchaseUnitQuantityPosted = %8 "
                                    "and I.CountTotalBaseUnitQuantity = %9 * case S.DataInputUnitType when 'T' then 2 when 'S' then 3 "
                                    "when 'P' then 4 else 1 end")
                         .arg(in.arg(QLatin1String("B"), counted), posted.arg(QLatin1String("B")), in.arg(QLatin1String("T"), counted),
                              posted.arg(QLatin1String("T")), in.arg(QLatin1String("S"), counted), posted.arg(QLatin1String("S")),
                              in.arg(QLatin1String("P"), counted), posted.arg(QLatin1String("P")), counted)),
              kItems);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockTakeLocationItem I join tblStock S on S.ID = I.StockID "
                                    "where S.Description = 'Many'")),
              kItems);
}

TEST_P(Closes, StocktakeRequestsSwitchedOffPostNothingAndAreNoFailure) {
    Exec(QStringLiteral("update tblSystemOption set Value = 'Y' where ID = 94"));
    q().MovementOpen(3, 8, Day(0.5));
    q().MovementAddStock(600, 2);
    EXPECT_EQ(q().MovementClose(), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockTakeLocationItem")), 0);
}

TEST_P(Closes, InventoryInReplaceStoresTheNegatedDifference) {
    q().MovementOpen(1, 12, Day(0.5));
    q().MovementAddStock(200, 10);
    ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Quantity from tblLocationStockMovement")), -10.0);
    EXPECT_DOUBLE_EQ(Stand("AdjustInvInQty"), 10.0);
    q().MovementOpen(1, 12, Day(0.5));
    q().MovementAddStock(200, 14);
    ASSERT_EQ(q().MovementClose(), 0);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Quantity from tblLocationStockMovement order by ID desc limit 1")), -4.0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventLocationStockAdjustment where AdjustmentTypeID = 801")), 2);
}

TEST_P(Closes, AMissingAdjustmentGroupPostsNothingAndSaysSo) {
    q().MovementOpen(1, 13, Day(0.5));
    q().MovementAddStock(200, 10);
    EXPECT_EQ(q().MovementClose(), 1006);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocationStockMovement")), 0);
    EXPECT_EQ(StandLines(), 0);
}

// Groups as the adjustment objects store them, without the older rows' own
// type and figure columns: the default type is the type of the adjustments
// written, the fixed IDs 1 to 4 name the stand-sheet figure, and any other
// group counts in no figure.
TEST_P(Closes, AGroupStoredByTheAdjustmentObjectsPostsItsDefaultTypeToItsFixedFigure) {
    for (const char* sql : {
             "insert into tblMovementType (ID, Description) values (14, 'Found'), (15, 'Comp')",
             "insert into tblAdjustmentType (ID, Description, AdjustmentGroupID) values (802, 'Staff meal', 1), "
             "(803, 'Found', 3), (804, 'Comp', 9)",
             "insert into tblAdjustmentGroup (ID, Description, DefaultTypeID, MovementTypeID) values "
             "(1, 'Meals', 802, 13), (3, 'Inventory in', 803, 14), (9, 'Comp', 804, 15)",
         })
        Exec(QString::fromLatin1(sql));
    const char* figures[] = {"AdjustMealsQty", "AdjustSpoilageQty", "AdjustInvInQty", "AdjustInvOutQty"};
    const struct Case {
        const char* what;
        int type;
        bool replace;
        double first, second;  // the two counts posted, in base units
        qint32 adjustmentType; // of both adjustments written
        double adjusted;       // the second adjustment's quantity
        double moved[2];       // the movement rows' quantities
        double sheet[4];       // the four figures afterwards, in the order above
    } cases[] = {
        {"meals, added", 13, false, 3, 4, 802, 7, {3, 4}, {7, 0, 0, 0}},
        {"inventory in, replaced: the difference negated", 14, true, 10, 14, 803, 14, {-10, -4}, {7, 0, 14, 0}},
        {"a group of no figure", 15, false, 2, 5, 804, 5, {2, 5}, {7, 0, 14, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (double quantity : {c.first, c.second}) {
            q().MovementOpen3(1, c.type, 1, 0, 0, 0, Day(0.5), c.replace ? 1 : 0);
            ASSERT_EQ(Id(), 0) << Message().toStdString();
            q().MovementAddStock(200, quantity);
            ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
        }
        const QString adjustments =
            QStringLiteral("from tblEventLocationStockAdjustment where AdjustmentTypeID = %1").arg(c.adjustmentType);
        const QString last = QStringLiteral(" order by ID desc limit 1");
        EXPECT_EQ(Number(QStringLiteral("select count(*) ") + adjustments), 2);
        EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Quantity ") + adjustments + last), c.adjusted);
        const QString rows = QStringLiteral("from tblLocationStockMovement where MoveTypeID = %1").arg(c.type);
        EXPECT_EQ(Number(QStringLiteral("select count(*) ") + rows + QStringLiteral(" and EventID = 701")), 2);
        EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Quantity ") + rows + QStringLiteral(" order by ID limit 1")),
                         c.moved[0]);
        EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Quantity ") + rows + last), c.moved[1]);
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(Stand(figures[i]), c.sheet[i]) << figures[i];
    }
    EXPECT_EQ(StandLines(), 1);
}

// A count in an event that has ended, whose stand sheet at the location is
// still empty: the sheet is first made from what moved there during the
// event (each line starting from the location's previous end count, with
// what the tills sold), then the count is written to it.
TEST_P(Closes, ACountInAnEndedEventFirstMakesItsStandSheet) {
    for (const char* sql : {
             "insert into tblEvent (ID, LogicalID, Description, ProgressStateID, TimeStart, TimeEnd) values "
             "(702, 2, 'Cup Final', 2, '2026-03-01 00:00:00', '2026-03-02 00:00:00'), "
             "(703, 3, 'Last Season', 2, '2026-02-01 00:00:00', '2026-02-02 00:00:00')",
             "insert into tblEventHistory (ID, EventID, StartTime, EndTime) values "
             "(722, 702, '2026-03-01 00:00:00', '2026-03-02 00:00:00')",
             "insert into tblEventLocation (ID, EventID, LocationID, Status) values (712, 702, 103, 'C'), "
             "(713, 703, 103, 'C')",
             "insert into tblEventLocationStock (EventID, LocationID, StockID, PhysicalStartQty, PhysicalStartQtyPosted, "
             "AdjustMealsQty, AdjustSpoilageQty, AdjustInvInQty, AdjustInvOutQty, PhysicalEndQty, PhysicalEndQtyPosted, "
             "EventTransferInQty, EventTransferOutQty, TillSoldQty) values (703, 103, 402, 0, 'Y', 0, 0, 0, 0, 20, 'Y', 0, 0, 0)",
         })
        Exec(QString::fromLatin1(sql));
    q().MovementOpen(3, 1, Day(0.25)); // the kiosk sells three colas during the event
    q().MovementAddStock(200, 3);
    ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
    ASSERT_EQ(Number(QStringLiteral("select count(*) from tblLocationStockMovement where EventID = 702")), 1);
    q().MovementOpen3(3, 11, 3, 0, 0, 0, Day(0.5), 1);
    q().MovementAddStock(200, 15);
    ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
    const QString line = QStringLiteral("select %1 from tblEventLocationStock where EventID = 702 and LocationID = 103 and StockID = 402");
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventLocationStock where EventID = 702")), 1);
    EXPECT_DOUBLE_EQ(Real(line.arg(QStringLiteral("PhysicalStartQty"))), 20.0);
    EXPECT_EQ(Text(line.arg(QStringLiteral("PhysicalStartQtyPosted"))), QStringLiteral("Y"));
    EXPECT_DOUBLE_EQ(Real(line.arg(QStringLiteral("TillSoldQty"))), 3.0);
    EXPECT_DOUBLE_EQ(Real(line.arg(QStringLiteral("PhysicalEndQty"))), 15.0);
}

// Every close is one transaction: a row the engine refuses part-way takes
// back what the close had stored before it (stand lines made for it, the
// stocktake it started, headers before their items), and says so.
TEST_P(Closes, EachCloseThatFailsPartWayStoresNothingOfIt) {
    struct Case {
        const char* what;
        int till, type;
        bool replace;
        const char* table;
        const char* refused;
        const char* message;
        std::vector<const char*> empty; // tables the close must leave empty
    } cases[] = {
        {"start count", 1, 10, false, "tblEventLocationStock", "new.PhysicalStartQty = 7",
         "MovementCloseEventLocationStock Failed - adjustment save operation failed.", {"tblEventLocationStock"}},
        // Against an expected 0 both counts are variances: the receipt and
        // its notice come after every stand line.
        {"end count with its variance receipts", 1, 11, true, "tblTillUpdate", "new.UpdateTypeID = 26",
         "MovementCloseEventLocationStock Failed - adjustment save operation failed.",
         {"tblEventLocationStock", "tblTillUpdate"}},
        {"stocktake request", 3, 8, false, "tblStockTakeLocationItem", "new.CountBaseUnitQuantity = 7",
         "MovementCloseStockTakeRequest Failed - stock take save operation failed.",
         {"tblStockTake", "tblStockTakeLocation", "tblStockTakeLocationItem"}},
        {"adjustment", 1, 12, false, "tblLocationStockMovement", "new.StockID = 402",
         "MovementCloseAdjustment Failed - adjustment save operation failed.",
         {"tblLocationStockMovement", "tblEventLocationStockAdjustment", "tblEventLocationStock"}},
        {"transfer request", 1, 9, false, "tblStockTransferItem", "new.StockID = 402",
         "MovementCloseStockTransferRequest Failed - stock transfer save operation failed.",
         {"tblStockTransfer", "tblStockTransferItem"}},
    };
    const bool server = backend() == framework::db::TBackend::PostgreSQL;
    Exec(QStringLiteral("update tblSystemOption set Value = '10' where ID = 113"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = QLatin1String(c.table);
        Refuse(table, QLatin1String(c.refused));
        q().MovementOpen3(c.till, c.type, c.till, 0, 0, 0, Day(0.5), c.replace ? 1 : 0);
        ASSERT_EQ(Id(), 0) << Message().toStdString();
        q().MovementAddStock(100, 1); // stored first
        q().MovementAddStock(200, 7);
        EXPECT_EQ(q().MovementClose(), 1010);
        EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : ") + QLatin1String(c.message));
        for (const char* empty : c.empty)
            EXPECT_EQ(Number(QStringLiteral("select count(*) from ") + QLatin1String(empty)), 0) << empty;
        if (server) {
            Exec(QStringLiteral("drop trigger refuse_%1 on %1").arg(table));
        } else {
            Exec(QStringLiteral("drop trigger refuse_%1_insert").arg(table));
            Exec(QStringLiteral("drop trigger refuse_%1_update").arg(table));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Closes, DB_ENGINES);

} // namespace
} // namespace hosttest
