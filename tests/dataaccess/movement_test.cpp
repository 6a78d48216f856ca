// Movements as a till posts them: open, lines, close by movement type.
#include <limits>

#include "dataaccess/logtext.h"
#include "tests/dataaccess/hostfixture.h"

namespace hosttest {
namespace {

class Movements : public HostTest {
protected:
    qint64 Rows() { return Number(QStringLiteral("select count(*) from tblLocationStockMovement")); }
};

TEST_P(Movements, UnknownPluIsRefusedWithItsReceiptAndAnEmptyCloseAnswers1011) {
    q().MovementOpen(1, 1, Day(0.5));
    q().MovementAddStock(999, 1);
    EXPECT_EQ(Id(), 1007);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : MovementAddStock Failed - Invalid Stock ID (999)"));
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_TRUE(Received()[0].join(QString()).contains(QStringLiteral("** INVALID PLU 999 **")));
    EXPECT_EQ(q().MovementClose(), 1011);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : MovementClose Failed - no movement added."));
    EXPECT_EQ(Rows(), 0);
}

TEST_P(Movements, CloseRightAfterOpenKeepsItOpenForTheLineThatFollows) {
    q().MovementOpen(1, 1, Day(0.5));
    EXPECT_EQ(q().MovementClose(), 1011);
    q().MovementAddStock(200, 3);
    EXPECT_EQ(Id(), 0);
    EXPECT_EQ(q().MovementClose(), 0) << Message().toStdString();
    EXPECT_EQ(Rows(), 1);
    // Closed now: a further close has nothing open.
    EXPECT_EQ(q().MovementClose(), 1008);
}

TEST_P(Movements, SellingUnitsBecomeBaseUnitsInOneRowWithTheHeader) {
    q().MovementOpen(1, 1, Day(0.5));
    q().MovementAddClerk(5);
    q().MovementAddStock(100, 2);
    ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
    ASSERT_EQ(Rows(), 1);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Quantity from tblLocationStockMovement")), 12.0);
    EXPECT_EQ(Number(QStringLiteral("select StockID from tblLocationStockMovement")), 401);
    EXPECT_EQ(Number(QStringLiteral("select TillID from tblLocationStockMovement")), 201);
    EXPECT_EQ(Number(QStringLiteral("select LocationID from tblLocationStockMovement")), 101);
    EXPECT_EQ(Number(QStringLiteral("select ClerkID from tblLocationStockMovement")), 301);
    EXPECT_EQ(Number(QStringLiteral("select MoveTypeID from tblLocationStockMovement")), 1);
    // The receipts of the close: the line's receipt (after its header) and an empty line.
    ASSERT_FALSE(Received().empty());
    EXPECT_EQ(Received().back().value(2), QStringLiteral("    Lager                        12"));
}

// What a close prints is the movement's receipt of each line: the type and
// time, the location and till, the short description in 20 characters and
// the quantity right-aligned in ten, an empty line; the normal close adds
// one more after each line. A payment names its media and its amount.
TEST_P(Movements, EachLinePrintsTheMovementsReceipt) {
    Exec(QStringLiteral("insert into tblMovementType (ID, Description) values (3, 'Return')"));
    const QString sale = QStringLiteral("Stock Movement of type : Sale  12:00, 01-03-2026");
    const QString bar = QStringLiteral("(Location: Bar   Till: Till One)  ");
    q().MovementOpen(1, 1, Day(0.5));
    q().MovementAddStock(100, 2); // two six-packs
    q().MovementAddStock(200, 1.5);
    q().MovementAddTransaction(1, 12.5);
    ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
    ASSERT_FALSE(Received().empty());
    const auto receipt = [&](const QString& header, const char* item) {
        return QStringList{header, bar, QLatin1String(item), QString()};
    };
    EXPECT_EQ(Received().back(), receipt(sale, "    Lager                        12") + QStringList{QString()} +
                                     receipt(sale, "    Cola                        1.5") + QStringList{QString()} +
                                     receipt(sale, "    Cash                       12.5") + QStringList{QString()});
    // A return prints its quantity negated; the row keeps it as posted.
    q().MovementOpen(1, 3, Day(0.25));
    q().MovementAddStock(200, 2);
    ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
    EXPECT_EQ(Received().back(), receipt(QStringLiteral("Stock Movement of type : Return  06:00, 01-03-2026"),
                                         "    Cola                         -2") +
                                     QStringList{QString()});
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Quantity from tblLocationStockMovement where MoveTypeID = 3")), 2.0);
}

// The closes that post to the stand sheet print each line's receipt on its
// own, with the quantity the line posted; a refused line and an unknown
// clerk print the movement's header and their notice whole.
TEST_P(Movements, ClosesAndNoticesPrintTheMovementsHeader) {
    const QString bar = QStringLiteral("(Location: Bar   Till: Till One)  ");
    q().MovementOpen(1, 12, Day(0.5));
    q().MovementAddClerk(99);
    ASSERT_FALSE(Received().empty());
    const QString spoilage = QStringLiteral("Stock Movement of type : Spoilage  12:00, 01-03-2026");
    EXPECT_EQ(Received().back(), (QStringList{spoilage, bar, QStringLiteral("** INVALID CLERK LOGICAL ID : 99 **")}));
    q().MovementAddStock(123456, 1);
    EXPECT_EQ(Received().back(), (QStringList{spoilage, bar, QStringLiteral("** INVALID PLU 123456 **"), QString()}));
    q().MovementAddStock(200, 10);
    ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
    // Inventory in, replacing: the line posts the negated difference.
    EXPECT_EQ(Received().back(),
              (QStringList{spoilage, bar, QStringLiteral("    Cola                        -10"), QString()}));
}

TEST_P(Movements, OpenChecksTillLocationAndTypeInOrder) {
    q().MovementOpen(1, 77, Day(0.5));
    EXPECT_EQ(Id(), 1006);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : MovementOpen Failed - Invalid Movement Type ID  (77)"));
    q().MovementOpen3(1, 1, 9, 0, 0, 12, Day(0.5), 1);
    EXPECT_EQ(Id(), 1018);
    q().MovementOpen3(9, 1, 9, 0, 0, 12, Day(0.5), 1);
    EXPECT_EQ(Id(), 1005);
    q().MovementAddStock(100, 1);
    EXPECT_EQ(Id(), 1008) << "a failed open leaves nothing open";
}

TEST_P(Movements, EmployeeSaleOfARecipeTakesItsChargeableItem) {
    q().MovementOpen(1, 18, Day(0.5));
    q().MovementAddStock(300, 1);
    ASSERT_EQ(Id(), 0);
    // Type 18 without an adjustment group posts nothing: the close says so.
    EXPECT_EQ(q().MovementClose(), 1006);
    EXPECT_EQ(Rows(), 0);
    Exec(QStringLiteral("insert into tblAdjustmentGroup (ID, Description, MovementTypeID, AdjustmentTypeID, GroupTypeID) "
                        "values (812, 'Staff', 18, 801, 5)"));
    q().MovementOpen(1, 18, Day(0.5));
    q().MovementAddStock(300, 1);
    ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
    EXPECT_EQ(Text(QStringLiteral("select StockID from tblLocationStockMovement")), QStringLiteral("404"));
}

TEST_P(Movements, PricedRecipeLinesFollowTheMovementType) {
    // Any other type: every leaf, each with the whole price.
    q().MovementOpen(1, 1, Day(0.5));
    q().MovementAddStock2(300, 2, 9.5, 1);
    ASSERT_EQ(Id(), 0);
    ASSERT_EQ(q().MovementClose(), 0);
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocationStockMovement where TotalPrice = 9.5 and PriceLevelID = 2")), 2);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Quantity from tblLocationStockMovement where StockID = 405")), 2.0);
    // Employee sale: only what the chargeable links reach.
    Exec(QStringLiteral("delete from tblLocationStockMovement"));
    Exec(QStringLiteral("insert into tblAdjustmentGroup (ID, Description, MovementTypeID, AdjustmentTypeID, GroupTypeID) "
                        "values (812, 'Staff', 18, 801, 5)"));
    q().MovementOpen(1, 18, Day(0.5));
    q().MovementAddStock2(300, 2, 9.5, 1);
    ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(Number(QStringLiteral("select StockID from tblLocationStockMovement")), 404);
}

// A priced line's log line: written whole while the log is on (as the
// library starts it), none while the host has switched it off; the line is
// posted either way.
TEST_P(Movements, PricedLineLogsItsCallOnlyWhileTheLogIsOn) {
    const auto setLog = q().fn<void (*)(int32_t)>("SetLog");
    ASSERT_TRUE(setLog);
    TraceViewer trace;
    trace.Until(QStringLiteral("m0"));
    q().MovementOpen(1, 1, Day(0.5));
    q().MovementAddStock2(200, 2, 2.5, 3);
    EXPECT_EQ(Id(), 0);
    EXPECT_TRUE(trace.Until(QStringLiteral("m1"))
                    .contains(QStringLiteral("TDataAccessModuleInterface|MovementAddStock2( StockID:200 PriceLevelID:2 "
                                             "TotalPrice:2.500000 Quantity:3.000000 )")));
    setLog(0);
    q().MovementAddStock2(200, 2, -1.25, 4);
    EXPECT_EQ(Id(), 0);
    setLog(1);
    const QStringList off = trace.Until(QStringLiteral("m2"));
    EXPECT_FALSE(off.join(QLatin1Char('\n')).contains(QStringLiteral("MovementAddStock2"))) << off.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocationStockMovement where TotalPrice = -1.25 and PriceLevelID = 2")), 1);
}

// The calls' log lines write their whole numbers and their quantities,
// amounts and times as printf's "%d" and "%f" write them, whatever the
// value: fractions past the sixth decimal, negative zero and tiny negative
// numbers, large and negative ones.
TEST_P(Movements, CallLogLinesWriteTheirNumbersAsPrintfDoes) {
    const double values[] = {0.5, 2.0000004, 2.0000005, -0.0, -1e-9, 123456789.125, -42.75, 1e300, Day(0.5) + 1.0 / 3};
    for (double v : values) {
        SCOPED_TRACE(v);
        EXPECT_EQ(dataaccess::LogFixed(v), QString::asprintf("%f", v));
    }
    for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(dataaccess::LogFixed(v), QString::asprintf("%f", v));
    TraceViewer trace;
    trace.Until(QStringLiteral("m0"));
    int marker = 0;
    for (double v : values) {
        SCOPED_TRACE(v);
        const int id = 10 * marker - 20;
        q().MovementOpen(id, 1, v);
        q().MovementAddStock(id + 1, v);
        q().MovementAddTransaction(id + 2, v);
        q().MovementAddClerk(id + 3);
        q().CashCountOpen(id + 4, v);
        q().CashCountAddMedia(id + 5, v);
        q().MovementOpen3(id + 6, -7, id + 8, -9, id + 10, -11, v, 1);
        q().MovementAddStock2(id + 12, -13, v, -v);
        const QString f = QString::asprintf("%f", v);
        const QStringList expected = {
            QString::asprintf("MovementOpen( TillID:%d MovementTypeID:1 Time:", id) + f + QStringLiteral(" )"),
            QString::asprintf("MovementAddStock( StockID:%d Quantity:", id + 1) + f + QStringLiteral(" )"),
            QString::asprintf("MovementAddTransaction( MediaID:%d Amount:", id + 2) + f + QStringLiteral(" )"),
            QString::asprintf("MovementAddClerk( ClerkID:%d )", id + 3),
            QString::asprintf("CashCountOpen( TillID:%d Time:", id + 4) + f + QStringLiteral(" )"),
            QString::asprintf("CashCountAddMedia( MediaID:%d Quantity:", id + 5) + f + QStringLiteral(" )"),
            QString::asprintf("MovementOpen3( TillID:%d MovementTypeID:-7 LocationID:%d AccountID:-9 MemberID:%d SaleNumber:-11 Time:%f )",
                              id + 6, id + 8, id + 10, v),
            QString::asprintf("MovementAddStock2( StockID:%d PriceLevelID:-13 TotalPrice:%f Quantity:%f )", id + 12, v, -v),
        };
        const QStringList logged = trace.Until(QStringLiteral("m%1").arg(++marker));
        for (const QString& line : expected)
            EXPECT_TRUE(logged.contains(QStringLiteral("TDataAccessModuleInterface|") + line))
                << line.toStdString() << "\n" << logged.join(QLatin1Char('\n')).toStdString();
    }
}

// A log line built in place reads as its pieces joined with the numbers'
// own texts: six-decimal values of at most six binary places (written in
// place) beside ones that round, ties of the seventh decimal, the edges of
// the values written in place, negative zero, and the whole numbers' edges.
TEST(LogLine, ReadsAsItsPiecesJoinedWithTheNumbersTexts) {
    const double fixed[] = {0, -0.0, 1, -1, 0.5, 1.0 / 64, -1.0 / 64, 63.0 / 64, 1.0 / 128, 0.0078125, 0.0234375, 2.0000005,
                            0x1p46 - 1.0 / 64, -(0x1p46 - 1.0 / 64), 0x1p46, 0x1p46 + 0.5, 0x1p53, 1e300, 5e-324, -1e-9,
                            123456789.015625, 1e15 + 0.25, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (double v : fixed) {
        SCOPED_TRACE(v);
        dataaccess::TLogLine line;
        line << QLatin1StringView("Q:");
        line.Fixed(v) << QLatin1StringView(" )");
        EXPECT_EQ(line.Take(), QStringLiteral("Q:") + dataaccess::LogFixed(v) + QStringLiteral(" )"));
    }
    const qint64 whole[] = {0, 7, -7, 10, -10, 999, std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::min(),
                            std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
    for (qint64 v : whole) {
        dataaccess::TLogLine line;
        line.Int(v);
        EXPECT_EQ(line.Take(), QString::number(v));
    }
    // Many sixty-fourths and other values, either way of writing them.
    uint64_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const double v = i % 2 ? double(qint64(seed >> 20) - (qint64(1) << 43)) / 64 : double(qint64(seed >> 11)) * 0x1p-30 - 4096;
        dataaccess::TLogLine line;
        line.Fixed(v);
        ASSERT_EQ(line.Take(), dataaccess::LogFixed(v)) << v;
    }
}

TEST_P(Movements, TransferOfOnlyNonSuppliedStockAnswersTheFailedTransferText) {
    q().MovementOpen(1, 9, Day(0.5));
    q().MovementAddStock(500, 2);
    ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
    ASSERT_FALSE(Received().empty());
    const QStringList text = Received().back();
    ASSERT_EQ(text.size(), 4) << text.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(text[0].startsWith(QStringLiteral("Stock Transfer #1  ")));
    EXPECT_EQ(text[1], QStringLiteral("  From:2          Till:0          Clerk:0"));
    EXPECT_EQ(text[2], QStringLiteral("  To  :1          Till:1          Clerk:0"));
    EXPECT_EQ(text[3], QStringLiteral("  INVALID TRANSFER."));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockTransfer")), 0);
    // A supplied stock is requested from the source location.
    q().MovementOpen(1, 9, Day(0.5));
    q().MovementAddStock(200, 4);
    ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockTransfer where TransferState = 'R' and DestLocationID = 101 and Ref = '1'")), 1);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select BaseUnitQty from tblStockTransferItem")), 4.0);
}

TEST_P(Movements, MediaLinesAndUnknownMedia) {
    q().MovementOpen(1, 1, Day(0.5));
    q().MovementAddTransaction(77, 5);
    EXPECT_EQ(Id(), 1007);
    EXPECT_TRUE(AllOutput().join(QString()).contains(QStringLiteral("** INVALID MEDIAQ 77 **")));
    q().MovementAddTransaction(1, 12.5);
    EXPECT_EQ(Id(), 0);
    ASSERT_EQ(q().MovementClose(), 0);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select TotalPrice from tblLocationStockMovement where MediaID = 501")), 12.5);
}

// Only a MOVEMENT document is posted; anything else is refused with where it went wrong.
TEST_P(Movements, ADocumentThatIsNoMovementIsRefusedWithItsReason) {
    EXPECT_EQ(q().MovementXMLAdd("<DATAPACKET/>"), 1010);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : MovementXMLAdd Failed - expected <MOVEMENT> at character 0"));
    EXPECT_EQ(q().MovementXMLAdd(nullptr), 1010);
}

// A close is one transaction: a line that cannot be stored takes the others
// with it.
TEST_P(Movements, CloseStoresEveryLineOrNone) {
    q().MovementOpen(1, 1, Day(0.5));
    q().MovementAddStock(100, 1);
    q().MovementAddStock(200, 1);
    Exec(QStringLiteral("drop table tblLocationStockMovement"));
    Exec(QStringLiteral("create table tblLocationStockMovement (ID integer primary key, LocationID integer, "
                        "StockID integer check (StockID <> 402), ClerkID integer, TillID integer, MoveDate %1, "
                        "MoveTypeID integer, Quantity float, MediaID integer, PriceLevelID integer, TotalPrice float, "
                        "MemberID integer, AccountID integer, SaleNumber integer, EventID integer)")
             .arg(backend() == framework::db::TBackend::PostgreSQL ? QStringLiteral("timestamp") : QStringLiteral("text")));
    EXPECT_EQ(q().MovementClose(), 1010);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : MovementClose Failed - stock movements save operation failed."));
    EXPECT_EQ(Rows(), 0);
}

// A sale's lines are booked to the event of the till's location: the open
// event with a stand there (the lowest ID of several), else the event whose
// run there covers the movement's time, else none. Each case changes the
// back office the case before left.
TEST_P(Movements, LinesAreBookedToTheLocationsEvent) {
    const struct {
        const char* name;
        QStringList changes;
        qint64 event;
    } cases[] = {
        {"the open event at the location", {}, 701},
        {"the lowest of two open events",
         {QStringLiteral("insert into tblEvent (ID, LogicalID, Description, ProgressStateID) values (702, 2, 'Second', 1)"),
          QStringLiteral("insert into tblEventLocation (ID, EventID, LocationID, Status) values (712, 702, 101, 'O')")},
         701},
        {"the event whose run covers the time once none is open", {QStringLiteral("update tblEvent set ProgressStateID = 2")}, 701},
        {"none once no run covers it", {QStringLiteral("update tblEventHistory set StartTime = '2026-03-02 00:00:00'")}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& sql : c.changes)
            Exec(sql);
        Exec(QStringLiteral("delete from tblLocationStockMovement"));
        q().MovementOpen(1, 1, Day(0.5));
        q().MovementAddStock(200, 1);
        ASSERT_EQ(q().MovementClose(), 0) << Message().toStdString();
        EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocationStockMovement where EventID = %1").arg(c.event)), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Movements, DB_ENGINES);

} // namespace
} // namespace hosttest
