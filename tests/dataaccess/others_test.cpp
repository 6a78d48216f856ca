// The clerk-media till report, period dates, the value look-up and the
// statement runner, record deletes, clear-downs and the binder's calls.
#include <cmath>
#include <vector>

#include "platform/settings.h"
#include "tests/dataaccess/hostfixture.h"

namespace hosttest {
namespace {

class Others : public HostTest {
protected:
    QString Report() {
        return Text(QStringLiteral("select Data from tblTillUpdate where UpdateTypeID = 26 order by ID desc"));
    }
    void Figures(const char* values) {
        Exec(QStringLiteral("insert into tblEventTillClerkMedia (EventID, TillID, ClerkID, MediaID, Qty, Amount) values ") +
             QLatin1String(values));
    }
};

TEST_P(Others, ClerkMediaReportOnlyForKindOne) {
    EXPECT_EQ(q().ConsolidatedTillReport(5, Day(0.5), 5, 1, 2), 0);
    EXPECT_EQ(q().ConsolidatedTillReport(5, Day(0.5), 5, 99, 1), 0) << "unknown till";
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillUpdate")), 0);
}

TEST_P(Others, ClerkMediaReportNamesUnknownClerksAndLeavesOutAnEmptyCashLine) {
    Figures("(701, 201, 301, 3, 2, 30), (701, 201, 301, 65503, 1, 4)");
    ASSERT_EQ(q().ConsolidatedTillReport(12, Day(0.5), 5, 1, 1), 1);
    const QStringList lines = Report().split(QLatin1Char('\n'));
    ASSERT_GT(lines.size(), 12);
    EXPECT_EQ(lines[0], QStringLiteral("************* Clerk Media *************"));
    EXPECT_EQ(lines[3], QStringLiteral("Requested from till: Till One(1)"));
    EXPECT_EQ(lines[4], QStringLiteral("INVALID CLERK ID 12"));
    EXPECT_EQ(lines[5], QStringLiteral("Event: Match Day"));
    EXPECT_EQ(lines[6], QStringLiteral("Clerk: Ann Lee(5)"));
    EXPECT_EQ(lines[8], QStringLiteral("Sales:"));
    EXPECT_TRUE(lines[9].startsWith(QStringLiteral("    2x Card")));
    EXPECT_TRUE(lines[10].startsWith(QStringLiteral("Total                  ")));
    EXPECT_TRUE(lines[11].startsWith(QStringLiteral("    1x Redeemed")));
    EXPECT_TRUE(lines[12].startsWith(QStringLiteral("Redeemed               ")));
    EXPECT_FALSE(Report().contains(QStringLiteral("Cash")));

    Figures("(701, 201, 301, 1, 3, 20), (701, 201, 301, 9996, 0, 5)");
    ASSERT_EQ(q().ConsolidatedTillReport(5, Day(0.5), 77, 1, 1), 1);
    const QString second = Report();
    EXPECT_TRUE(second.contains(QStringLiteral("Requested by: Ann Lee(5)")));
    EXPECT_TRUE(second.contains(QStringLiteral("\nINVALID CLERK ID 77\n")));
    ASSERT_EQ(q().ConsolidatedTillReport(5, Day(0.5), 5, 1, 1), 1);
    EXPECT_TRUE(Report().contains(QStringLiteral("    3x Cash            ")));
}

TEST_P(Others, YearToDateRoundTripsToTheSecond) {
    const double when = Day(10) + (13 * 3600 + 14 * 60 + 15) / 86400.0;
    q().SetYearToDateStart(when);
    EXPECT_NEAR(q().GetYearToDateStart(), when, 0.5 / 86400);
    q().SetYearToDateStart(std::nan(""));
    EXPECT_EQ(Id(), 1010);
    EXPECT_NEAR(q().GetYearToDateStart(), when, 0.5 / 86400) << "a refused date changes nothing";
}

TEST_P(Others, TableGetValueTakesPlainNamesOnly) {
    EXPECT_STREQ(q().TableGetValue("tblTill", "Description", "LogicalID = 2"), "Till Two");
    EXPECT_STREQ(q().TableGetValue("tblTill", "Description", ""), "Till One");
    EXPECT_STREQ(q().TableGetValue("tbl Till", "Description", ""), "");
    EXPECT_STREQ(q().TableGetValue("tblTill", "Description;", nullptr), "");
    EXPECT_STREQ(q().TableGetValue("tblTill", "Description", "LogicalID = 9"), "");
}

TEST_P(Others, OutsideStatementsRunUnlessTheMachineSwitchesThemOff) {
    EXPECT_EQ(q().ExternalExecSQL("update tblTill set Description = 'Renamed' where LogicalID = 3"), 1);
    EXPECT_EQ(Text(QStringLiteral("select Description from tblTill where LogicalID = 3")), QStringLiteral("Renamed"));
    EXPECT_EQ(q().ExternalExecSQL("this is not sql"), 0);
    platform::SettingsStore::machine().writeInteger(QStringLiteral("Software\\Kelvo POS\\Corvix\\DataAccess"),
                                                    QStringLiteral("AllowExternalSQL"), 0);
    EXPECT_EQ(q().ExternalExecSQL("update tblTill set Description = 'Again' where LogicalID = 3"), 0);
    EXPECT_EQ(Text(QStringLiteral("select Description from tblTill where LogicalID = 3")), QStringLiteral("Renamed"));
    EXPECT_STREQ(q().TableGetValue("tblTill", "Description", "LogicalID = 2"), "");
}

// A deleted item keeps its row, marked deleted, so its sales and movements
// still name it; its family links go, and no stock batch hands it out.
TEST_P(Others, StockDeleteMarksTheItemDeletedAndDropsItsFamilyLinks) {
    Exec(QStringLiteral("insert into tblStockFamilyStock (ID, StockFamilyID, StockID) values (1, 31, 402), (2, 31, 401)"));
    EXPECT_EQ(q().StockDelete(9999), 0);
    EXPECT_EQ(q().StockDelete(402), 1);
    EXPECT_EQ(Text(QStringLiteral("select IsDeleted from tblStock where ID = 402")), QStringLiteral("Y"));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockFamilyStock where StockID = 402")), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockFamilyStock")), 1);
    auto request = q().fn<int32_t (*)(const char*)>("StockBatchRequestDatabaseIDs");
    auto get = q().fn<int32_t (*)(int32_t, void*)>("StockBatchGet");
    std::vector<uint8_t> record(2576, 0);
    EXPECT_EQ(get(request("402"), record.data()), 0) << "a deleted item is not handed out";
}

TEST_P(Others, ClearDownRemovesTransfers) {
    q().MovementOpen(1, 9, Day(0.5));
    q().MovementAddStock(200, 4);
    ASSERT_EQ(q().MovementClose(), 0);
    ASSERT_EQ(Number(QStringLiteral("select count(*) from tblStockTransfer")), 1);
    EXPECT_EQ(q().DestroyAllSalesOrdersDeliveriesTransfers(), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockTransfer")), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockTransferItem")), 0);
}

TEST_P(Others, TheBindersCallsQueueUpdatesAndFindCapturedSales) {
    q().AddTillUpdate(2, 36, 100, "2,1", 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillUpdate where TillID = 202 and UpdateTypeID = 36 and "
                                    "Priority = 100 and Data = '2,1'")),
              1);
    EXPECT_EQ(q().RequestSaleReceipt(1, 0, 44), 0) << "no such sale";
    Exec(QStringLiteral("insert into tblCapturedSaleNew (ID, TillID, SaleNumber, SaleDate, ConvertState) values "
                        "(1, 201, 44, '2026-03-01 10:00:00', 'N'), (2, 201, 44, '2026-03-02 10:00:00', 'N')"));
    EXPECT_EQ(q().RequestSaleReceipt(1, 0, 44), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Others, DB_ENGINES);

} // namespace
} // namespace hosttest
