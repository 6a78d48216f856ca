// The clerk-media till report, period dates, the value look-up and the
// statement runner, record deletes, clear-downs and the binder's calls.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "dataaccess/iokinds.h"
#include "dataaccess/module.h"
#include "framework/db/schema.h"
#include "framework/db/zavaruviager.h"
#include "platform/settings.h"
#include "tests/dataaccess/hostfixture.h"

namespace hosttest {
namespace {

// Every test here runs once per engine in DB_ENGINES, on the base fixture's rows. Mind two kinds
// of number: most library calls take the short number (till 1, clerk 5, event 1), while the SQL in
// the tests names row keys (till 201, clerk 301, event 701).
class Others : public HostTest {
protected:
    // The base set-up must run first: this insert needs the database it opens. The port row gives
    // till 201 a printer on port 1, and Report() expects that 1 at the head of each receipt.
    void SetUp() override {
        HostTest::SetUp();
        // Till 1's receipt printer, on its port 1.
        Exec(QStringLiteral("insert into tblTillPort (ID, TillID, ListPosition, PortNumber, PortTypeID) values (1, 201, 1, 1, 1)"));
    }
    // The last receipt's text, after its printer's digit.
    QString Report() {
        // Newest first, so a test that asks for several reports reads the one it asked for last.
        // The filter on type 26 keeps other queued updates out.
        const QByteArray payload =
            Raw(QStringLiteral("select IDList from tblTillUpdate where UpdateTypeID = 26 order by ID desc")).toByteArray();
        // EXPECT and not ASSERT, because gtest's fatal checks only compile in functions that
        // return void. On failure the first 20 bytes are shown, enough to see which digit came
        // instead.
        EXPECT_TRUE(payload.startsWith('1')) << payload.left(20).toStdString();
        return QString::fromLatin1(payload.mid(1));
    }
    // Takes SQL value rows in the column order of the insert, so "(701, 201, 301, 3, 2, 30)" is
    // event 701, till 201, clerk 301, media 3, quantity 2 and amount 30. Rows add to those of
    // earlier calls in the same test.
    void Figures(const char* values) {
        Exec(QStringLiteral("insert into tblEventTillClerkMedia (EventID, TillID, ClerkID, MediaID, Qty, Amount) values ") +
             QLatin1String(values));
    }
};

// The arguments are the asking clerk, the date, the clerk reported on, the till and the kind. Kind
// 2 and till 99 are each refused with 0, and the one count at the end shows that neither call
// queued a receipt.
TEST_P(Others, ClerkMediaReportOnlyForKindOne) {
    EXPECT_EQ(q().ConsolidatedTillReport(5, Day(0.5), 5, 1, 2), 0);
    EXPECT_EQ(q().ConsolidatedTillReport(5, Day(0.5), 5, 99, 1), 0) << "unknown till";
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillUpdate")), 0);
}

TEST_P(Others, ClerkMediaReportNamesUnknownClerksAndLeavesOutAnEmptyCashLine) {
    // Media 3 prints as "2x Card" and media 65503 as "1x Redeemed". Media 1, which is cash, gets
    // no row yet, so its line must be missing.
    Figures("(701, 201, 301, 3, 2, 30), (701, 201, 301, 65503, 1, 4)");
    // Clerk 12 does not exist, but an unknown asking clerk does not stop the report: it still
    // answers 1 and prints an INVALID line where the name would stand.
    ASSERT_EQ(q().ConsolidatedTillReport(12, Day(0.5), 5, 1, 1), 1);
    const QStringList lines = Report().split(QLatin1Char('\n'));
    // Fatal, because the checks below index up to lines[12] and would read past the end of a
    // shorter report.
    ASSERT_GT(lines.size(), 12);
    EXPECT_EQ(lines[0], QStringLiteral("************* Clerk Media *************"));
    EXPECT_EQ(lines[3], QStringLiteral("Requested from till: Till One(1)"));
    EXPECT_EQ(lines[4], QStringLiteral("INVALID CLERK ID 12"));
    EXPECT_EQ(lines[5], QStringLiteral("Event: Match Day"));
    EXPECT_EQ(lines[6], QStringLiteral("Clerk: Ann Lee(5)"));
    EXPECT_EQ(lines[8], QStringLiteral("Sales:"));
    // Only the start of these lines is compared, since the amounts follow. The order matters too:
    // the sales and their total come first, then the redeemed line and its own sum, so redeemed
    // media stays out of the sales block.
    EXPECT_TRUE(lines[9].startsWith(QStringLiteral("    2x Card")));
    EXPECT_TRUE(lines[10].startsWith(QStringLiteral("Total                  ")));
    EXPECT_TRUE(lines[11].startsWith(QStringLiteral("    1x Redeemed")));
    EXPECT_TRUE(lines[12].startsWith(QStringLiteral("Redeemed               ")));
    EXPECT_FALSE(Report().contains(QStringLiteral("Cash")));

    // These rows join the two above. Media 1 now has a quantity of 3, which the last report of
    // this test must show as "3x Cash".
    Figures("(701, 201, 301, 1, 3, 20), (701, 201, 301, 9996, 0, 5)");
    // Now the asking clerk is known and the clerk reported on is not. The report is still made,
    // with the INVALID line in place of that clerk's name.
    ASSERT_EQ(q().ConsolidatedTillReport(5, Day(0.5), 77, 1, 1), 1);
    const QString second = Report();
    EXPECT_TRUE(second.contains(QStringLiteral("Requested by: Ann Lee(5)")));
    // The line breaks on both sides prove that the text is a whole line of its own.
    EXPECT_TRUE(second.contains(QStringLiteral("\nINVALID CLERK ID 77\n")));
    ASSERT_EQ(q().ConsolidatedTillReport(5, Day(0.5), 5, 1, 1), 1);
    EXPECT_TRUE(Report().contains(QStringLiteral("    3x Cash            ")));
}

// A vendor is a clerk whose clerk type has access area 18.
TEST_P(Others, AClerkIsAVendorWhenItsClerkTypeHasTheVendorArea) {
    // 0 is an answer and not a failure, which is why the result Id is checked as well: it stays 0
    // when the clerk is simply no vendor.
    EXPECT_EQ(q().IsClerkAVendor(5), 0);
    EXPECT_EQ(Id(), 0) << Message().toStdString();
    // Row 301 is the clerk the calls know as 5. The type is set before it has any areas, so each
    // insert below changes one thing at a time.
    Exec(QStringLiteral("update tblClerk set ClerkTypeID = 42 where ID = 301"));
    Exec(QStringLiteral("insert into tblClerkTypeAccessArea (ID, ClerkTypeID, AccessAreaID) values (1, 42, 17)"));
    // Type 42 now has an area, but 17 and not 18: having some access area is not enough.
    EXPECT_EQ(q().IsClerkAVendor(5), 0) << "another area";
    Exec(QStringLiteral("insert into tblClerkTypeAccessArea (ID, ClerkTypeID, AccessAreaID) values (2, 42, 18)"));
    EXPECT_EQ(q().IsClerkAVendor(5), 1);
    EXPECT_EQ(Id(), 0) << Message().toStdString();
    EXPECT_EQ(q().IsClerkAVendor(6), 0) << "no such clerk";
    EXPECT_EQ(q().IsClerkAVendor(0), 0) << "no clerk is numbered 0";
}

// A customer's closed mark at an event: added when first set, changed
// when set otherwise, read back; an unknown event reads false.
TEST_P(Others, ACustomersClosedMarkAtAnEventIsSetAndReadBack) {
    // 9 is neither of the two answers, so a 0 afterwards proves that the call wrote it. The same
    // is done again before the unknown event at the end.
    uint8_t closed = 9;
    q().ReportCustomerSummaryGetEDOClosed(1, 31, &closed);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(Id(), 0) << Message().toStdString();
    q().ReportCustomerSummarySetEDOClosed(1, 31, 1);
    EXPECT_EQ(Id(), 0) << Message().toStdString();
    q().ReportCustomerSummaryGetEDOClosed(1, 31, &closed);
    EXPECT_EQ(closed, 1);
    // Setting the same mark again must find the row of the first call: the count stays 1 and no
    // second row is added for this event and customer.
    q().ReportCustomerSummarySetEDOClosed(1, 31, 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventCustomer")), 1);
    q().ReportCustomerSummarySetEDOClosed(1, 31, 0);
    q().ReportCustomerSummaryGetEDOClosed(1, 31, &closed);
    EXPECT_EQ(closed, 0);
    // Clearing the mark keeps its row and changes it to 0. The condition also shows that event 1
    // and customer 31 were stored as keys 701 and 31.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventCustomer where EventID = 701 and CustomerID = 31")), 1);
    closed = 9;
    q().ReportCustomerSummaryGetEDOClosed(99, 31, &closed);
    EXPECT_EQ(closed, 0);
}

// The record rows of tables a business kind declares read that declaration:
// each column has the kind and width the table is declared with (the clerk
// record's password 50 wide and its address of any length, as the clerk's).
TEST_P(Others, RecordRowsReadTheirTablesDeclarations) {
    using dataaccess::ClerkRecordSpec;
    // The check goes one way, from the row's columns to the table's. A declared column that a row
    // leaves out is not reported, but a row column the table lacks, or has with another kind or
    // width, is.
    for (const objects::rows::TRowSpec* spec :
         {&ClerkRecordSpec(), &dataaccess::ClerkTypeSpec(), &dataaccess::TagSpec(), &dataaccess::TagHistorySpec(),
          &dataaccess::MemberSpec(), &dataaccess::CapturedSaleNewSpec(),
          &dataaccess::TillOnlineListSpec(), &dataaccess::LocationPriceLevelPeriodSpec(),
          &dataaccess::ClerkTypeAccessSpec(), &dataaccess::LocationRecordSpec()}) {
        SCOPED_TRACE(spec->table.toStdString());
        const std::optional<framework::db::TTableDecl> table = framework::db::DeclaredTable(spec->table);
        // The look-up gives an empty optional for a table that is not declared. Stopping here
        // keeps the lines below from reading through it.
        ASSERT_TRUE(table);
        for (const auto& c : spec->columns) {
            SCOPED_TRACE(c.name.toStdString());
            // Names are matched without regard to case, so a difference in spelling only by case
            // is accepted.
            const auto in = std::find_if(table->columns.begin(), table->columns.end(),
                                         [&](const auto& t) { return t.name.compare(c.name, Qt::CaseInsensitive) == 0; });
            // Fatal, since the next two lines read through the iterator and the end of the list
            // has nothing to read.
            ASSERT_NE(in, table->columns.end());
            EXPECT_EQ(in->kind, c.kind);
            EXPECT_EQ(in->width, c.width);
        }
    }
}

// The report tables whose layout the back office does not give: each
// generator says so in the log, by its procedure, and runs nothing; a list
// of events that is not digits and commas does not even get that far.
TEST_P(Others, GeneratorsWithoutTheirReportTableSayNotProvidedAndRunNothing) {
    // Period 1 must exist, or the period generator would stop at the unknown date range and never
    // reach its "not provided" line.
    Exec(QStringLiteral("insert into tblDateRange (ID, LogicalID, Description, StartDate, EndDate) values "
                        "(731, 1, 'March', '2026-03-01 00:00:00', '2026-03-31 00:00:00')"));
    const auto& l = q();
    // The procedure is named apart from the call because the two differ:
    // ReportLocationGLCodeGenerate, for one, logs as sp_tblRepLocationGLCodePhysicalSales.
    struct Case {
        const char* procedure;
        std::function<void()> call;
    } cases[] = {
        {"sp_tblRepEventLocationStock_Generate", [&] { l.ReportEventLocationStockGenerate("1", "0"); }},
        {"sp_tblRepEventLocationTillStockTax_Generate", [&] { l.ReportEventLocationTillStockTaxGenerate("1", "1,3"); }},
        {"sp_tblRepCreditCardSale_Generate", [&] { l.ReportCreditCardSaleGenerate("1", nullptr); }},
        {"sp_tblRepEventLocationTill_Generate", [&] { l.ReportEventLocationTillGenerate("1"); }},
        {"sp_tblRepEventLocationSale_Generate", [&] { l.ReportEventLocationSaleGenerate(1); }},
        {"sp_tblRepPeriodLocationSale_Generate", [&] { l.ReportPeriodLocationSaleGenerate(1); }},
        {"sp_tblRepLocationGLCodePhysicalSales", [&] { l.ReportLocationGLCodeGenerate("1"); }},
        {"sp_tblRepEventLocationStock_Clear", [&] { EXPECT_EQ(l.ReportEventLocationStockClear(), 0); }},
        {"sp_tblRepPeriodLocationSale_Clear", [&] { EXPECT_EQ(l.ReportPeriodLocationSaleClear(), 0); }},
        {"sp_tblReportCustomerPayment_Generate", [&] { EXPECT_EQ(l.ReportCustomerPayment(1, Day(0), Day(1)), 0); }},
    };
    TraceViewer trace;
    // Takes what was logged up to this first marker, so that lines from the set-up are not counted
    // for the first case.
    trace.Until(QStringLiteral("m0"));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        c.call();
        // A generator without its table is not an error to the caller: the result Id stays 0 and
        // only the log tells.
        EXPECT_EQ(Id(), 0) << Message().toStdString();
        // The counter goes up with every read, through the loops and the last check, so each
        // marker text is used once and each case sees only its own lines.
        const QStringList lines = trace.Until(QStringLiteral("m%1").arg(++n));
        EXPECT_TRUE(lines.contains(QStringLiteral("TDataAccessModuleInterface|") + QLatin1String(c.procedure) +
                                   QStringLiteral(" not provided: its report table has no layout in this back office")))
            << lines.join(QLatin1Char('\n')).toStdString();
        // Joined into one text because this looks for part of a line, where contains on the list
        // above asks for a whole line.
        EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("exec ") + QLatin1String(c.procedure)))
            << "the procedure is not run";
    }
    // Unknown events, dates and lists that are not digits and commas stop first.
    for (const char* events : {"1,a", "a", "1;2", " 1", "", "2"}) {
        SCOPED_TRACE(events);
        l.ReportEventLocationStockGenerate(events, "0");
        l.ReportEventLocationTillGenerate(events);
        const QString lines = trace.Until(QStringLiteral("m%1").arg(++n)).join(QLatin1Char('\n'));
        EXPECT_FALSE(lines.contains(QStringLiteral("not provided"))) << lines.toStdString();
    }
    // Only event 1 and period 1 exist, so number 2 is unknown to both calls, and "1x" fails on its
    // shape.
    l.ReportEventLocationSaleGenerate(2);
    l.ReportPeriodLocationSaleGenerate(2);
    l.ReportLocationGLCodeGenerate("1x");
    EXPECT_FALSE(trace.Until(QStringLiteral("m%1").arg(++n)).join(QLatin1Char('\n')).contains(QStringLiteral("not provided")));
}

TEST_P(Others, YearToDateRoundTripsToTheSecond) {
    // Day 10 at 13:14:15, which is 47655 seconds, or about 0.5516 of a day. A time with odd
    // seconds shows up any rounding to the minute or the day.
    const double when = Day(10) + (13 * 3600 + 14 * 60 + 15) / 86400.0;
    q().SetYearToDateStart(when);
    // Half a second, in days. A time kept to whole seconds need not give back the very same
    // double.
    EXPECT_NEAR(q().GetYearToDateStart(), when, 0.5 / 86400);
    // Not a number is no date: it is refused with 1010 before anything is stored, so the date set
    // above still reads back.
    q().SetYearToDateStart(std::nan(""));
    EXPECT_EQ(Id(), 1010);
    EXPECT_NEAR(q().GetYearToDateStart(), when, 0.5 / 86400) << "a refused date changes nothing";
}

TEST_P(Others, TableGetValueTakesPlainNamesOnly) {
    EXPECT_STREQ(q().TableGetValue("tblTill", "Description", "LogicalID = 2"), "Till Two");
    // An empty condition means none: the look-up reads the table without one and gives the first
    // till.
    EXPECT_STREQ(q().TableGetValue("tblTill", "Description", ""), "Till One");
    // A refused name and a row not found both give an empty text here. They differ in the result
    // Id, 1010 against 0, as EachCallSetsItsOwnResult shows.
    EXPECT_STREQ(q().TableGetValue("tbl Till", "Description", ""), "");
    EXPECT_STREQ(q().TableGetValue("tblTill", "Description;", nullptr), "");
    EXPECT_STREQ(q().TableGetValue("tblTill", "Description", "LogicalID = 9"), "");
}

TEST_P(Others, OutsideStatementsRunUnlessTheMachineSwitchesThemOff) {
    EXPECT_EQ(q().ExternalExecSQL("update tblTill set Description = 'Renamed' where LogicalID = 3"), 1);
    EXPECT_EQ(Text(QStringLiteral("select Description from tblTill where LogicalID = 3")), QStringLiteral("Renamed"));
    EXPECT_EQ(q().ExternalExecSQL("this is not sql"), 0);
    // The switch is read at each call and not once at loading: the statements above ran in this
    // same test, and the next one is refused.
    platform::SettingsStore::machine().writeInteger(QStringLiteral("Software\\Kelvo POS\\Corvix\\DataAccess"),
                                                    QStringLiteral("AllowExternalSQL"), 0);
    EXPECT_EQ(q().ExternalExecSQL("update tblTill set Description = 'Again' where LogicalID = 3"), 0);
    EXPECT_EQ(Text(QStringLiteral("select Description from tblTill where LogicalID = 3")), QStringLiteral("Renamed"));
    // The one switch covers the look-up too, although it only reads.
    EXPECT_STREQ(q().TableGetValue("tblTill", "Description", "LogicalID = 2"), "");
}

// Every call answers for itself: after a call that failed, the next call's
// result is its own, whether it succeeds, finds nothing or fails.
TEST_P(Others, EachCallSetsItsOwnResult) {
    // One call with the Id and the message it must leave behind, whatever ran before it.
    struct Case {
        const char* what;
        std::function<void()> call;
        int32_t id;
        const char* message;
    };
    const Case cases[] = {
        {"a statement that runs", [&] { q().ExternalExecSQL("update tblTill set Description = 'A' where LogicalID = 3"); }, 0,
         "DataAccessModule : ExternalExecSQL OK."},
        {"no statement", [&] { q().ExternalExecSQL(nullptr); }, 1010,
         "DataAccessModule : ExternalExecSQL Failed - no statement was given."},
        {"a statement refused", [&] { q().ExternalExecSQL("this is not sql"); }, 1010,
         "DataAccessModule : ExternalExecSQL Failed - the statement was not run."},
        {"a value found", [&] { q().TableGetValue("tblTill", "Description", "LogicalID = 2"); }, 0,
         "DataAccessModule : TableGetValue OK."},
        {"no row", [&] { q().TableGetValue("tblTill", "Description", "LogicalID = 9"); }, 0,
         "DataAccessModule : TableGetValue OK."},
        {"a name that is not plain", [&] { q().TableGetValue("tbl Till", "Description", ""); }, 1010,
         "DataAccessModule : TableGetValue Failed - the table and field must be plain names."},
        {"a look-up refused", [&] { q().TableGetValue("tblNoSuchTable", "Description", ""); }, 1010,
         "DataAccessModule : TableGetValue Failed - the look-up was not answered."},
        {"a call with no result of its own", [&] { q().UpdateState(0, 60); }, 0, "DataAccessModule : UpdateState OK."},
    };
    // Every case runs after every case, itself included: 8 by 8, so 64 pairs. A call that forgot
    // to set its result would show the one left by the call before it.
    for (const Case& before : cases)
        for (const Case& c : cases) {
            before.call();
            c.call();
            EXPECT_EQ(Id(), c.id) << c.what << " after " << before.what;
            EXPECT_EQ(Message(), QLatin1String(c.message)) << c.what << " after " << before.what;
        }
}

// Each outside statement is logged with its text, never with the values in
// it: quoted texts and long digit runs (passwords, card numbers) are left
// out of every line the library logs.
TEST_P(Others, OutsideStatementsAreLoggedWithoutTheirValues) {
    TraceViewer trace;
    trace.Until(QStringLiteral("m0"));
    // The doubled quote in O''Lee is part of the text and does not end it. If the masking stopped
    // there, Lee would be left in the log. The 5 is too short a digit run to be hidden and stays.
    ASSERT_EQ(q().ExternalExecSQL("update tblClerk set Password = 'hunter2', FullName = 'Ann O''Lee' where LogicalID = 5"), 1);
    ASSERT_EQ(q().ExternalExecSQL("update tblTill set Description = 'Card 4111111111111111' where LogicalID = 3"), 1);
    // The long number is not in quotes here, so it is the digit rule that turns it into #. No till
    // has this key: 1 means that the statement ran, not that rows were deleted.
    ASSERT_EQ(q().ExternalExecSQL("delete from tblTillUpdate where TillID = 4111111111111111"), 1);
    // Depends on the first update of this test, which set both the password it searches by and the
    // name it reads. The name comes back with its single quote.
    EXPECT_STREQ(q().TableGetValue("tblClerk", "FullName", "Password = 'hunter2'"), "Ann O'Lee");
    const QStringList lines = trace.Until(QStringLiteral("m1"));
    const QString module = QStringLiteral("TDataAccessModuleInterface|");
    for (const QString& expected :
         {QStringLiteral("ExternalExecSQL: update tblClerk set Password = '…', FullName = '…' where LogicalID = 5"),
          QStringLiteral("ExternalExecSQL: update tblTill set Description = '…' where LogicalID = 3"),
          QStringLiteral("ExternalExecSQL: delete from tblTillUpdate where TillID = #"),
          QStringLiteral("TableGetValue: select FullName from tblClerk where Password = '…'")})
        EXPECT_TRUE(lines.contains(module + expected)) << expected.toStdString() << "\n" << lines.join(QLatin1Char('\n')).toStdString();
    // Goes over every line taken, not only the four expected ones, so a value written by another
    // part of the library would be found too.
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QStringLiteral("hunter2"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("4111111111111111"))) << line.toStdString();
    }
}

// A deleted item keeps its row, marked deleted, so its sales and movements
// still name it; its family links go, and no stock batch hands it out.
TEST_P(Others, StockDeleteMarksTheItemDeletedAndDropsItsFamilyLinks) {
    // Two items in one family: deleting 402 must take its own link and leave that of 401, which
    // the two counts below tell apart.
    Exec(QStringLiteral("insert into tblStockFamilyStock (ID, StockFamilyID, StockID) values (1, 31, 402), (2, 31, 401)"));
    EXPECT_EQ(q().StockDelete(9999), 0);
    EXPECT_EQ(q().StockDelete(402), 1);
    EXPECT_EQ(Text(QStringLiteral("select IsDeleted from tblStock where ID = 402")), QStringLiteral("Y"));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockFamilyStock where StockID = 402")), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockFamilyStock")), 1);
    // Both calls are fetched by their exported names and cast, so the signatures written here must
    // match the library's exactly. The handle from the request goes straight into the get.
    auto request = q().fn<int32_t (*)(const char*)>("StockBatchRequestDatabaseIDs");
    auto get = q().fn<int32_t (*)(int32_t, void*)>("StockBatchGet");
    std::vector<uint8_t> record(2576, 0);
    EXPECT_EQ(get(request("402"), record.data()), 0) << "a deleted item is not handed out";
}

TEST_P(Others, ClearDownRemovesTransfers) {
    // A movement is built up in order: open, add items, close. The check after the close makes
    // sure there is a transfer to remove, or the zero counts at the end would prove nothing.
    q().MovementOpen(1, 9, Day(0.5));
    q().MovementAddStock(200, 4);
    ASSERT_EQ(q().MovementClose(), 0);
    ASSERT_EQ(Number(QStringLiteral("select count(*) from tblStockTransfer")), 1);
    EXPECT_EQ(q().DestroyAllSalesOrdersDeliveriesTransfers(), 1);
    // Both tables are checked, so a clear-down that left items behind without their transfer would
    // fail.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockTransfer")), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockTransferItem")), 0);
}

TEST_P(Others, TheBindersCallsQueueUpdatesAndFindCapturedSales) {
    // Till 2 is stored by its row key, 202. The type, priority and data must arrive unchanged, so
    // all of them stand in the condition.
    q().AddTillUpdate(2, 36, 100, "2,1", 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillUpdate where TillID = 202 and UpdateTypeID = 36 and "
                                    "Priority = 100 and Data = '2,1'")),
              1);
    EXPECT_EQ(q().RequestSaleReceipt(1, 0, 44), 0) << "no such sale";
    // Both sales have number 44 at the same till, a day apart. A repeated number must not keep the
    // request from finding a sale.
    Exec(QStringLiteral("insert into tblCapturedSaleNew (ID, TillID, SaleNumber, SaleDate, ConvertState) values "
                        "(1, 201, 44, '2026-03-01 10:00:00', 'N'), (2, 201, 44, '2026-03-02 10:00:00', 'N')"));
    EXPECT_EQ(q().RequestSaleReceipt(1, 0, 44), 1);
}

// The event of a date through the back office's own look-up: a date inside
// an event is that event's; a date no event covers gets one open event from
// its midnight to the next, with the day's run, made once. The event made
// has no locations, so a look-up by location still finds none there.
TEST_P(Others, ADateNoEventCoversGetsOneEventForItsDay) {
    // Registered before the look-up is used. This test calls the data layer directly and not
    // through the library's exports.
    dataaccess::RegisterSaleProcedures();
    framework::db::TdsdZavarUviager ds;
    EXPECT_EQ(ds.Function_func_EventByDateLocation(Day(0.5), 101, true), 701) << "Match Day covers it";
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEvent")), 1);

    // Day 3 at 18:00, which Match Day does not cover. Without the create flag the look-up only
    // answers 0.
    EXPECT_EQ(ds.Function_func_EventByDateLocation(Day(3.75), 101, false), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEvent")), 1) << "no event without create";
    // Still 0, although an event is made now: it has no location 101 to match. So 0 from this call
    // does not mean that nothing was created.
    EXPECT_EQ(ds.Function_func_EventByDateLocation(Day(3.75), 101, true), 0);
    // Fatal, because the queries below take the one event other than 701 as the new one.
    ASSERT_EQ(Number(QStringLiteral("select count(*) from tblEvent")), 2);
    const QString made = QStringLiteral(" from tblEvent where ID <> 701");
    EXPECT_EQ(Number(QStringLiteral("select ProgressStateID") + made), 1);
    EXPECT_EQ(Number(QStringLiteral("select LogicalID") + made), 2);
    // The description is the date itself. Day 0 is 1 March 2026, so day 3 is the 4th.
    EXPECT_EQ(Text(QStringLiteral("select Description") + made), QStringLiteral("04 Mar 2026"));
    const qint64 id = Number(QStringLiteral("select ID") + made);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventHistory where EventID = %1").arg(id)), 1);
    auto start = ds.Global()->Run(QStringLiteral("select TimeStart, TimeEnd from tblEvent where ID = ?"), {framework::db::SqlInt(id)});
    ASSERT_TRUE(start->IsSuccessful() && !start->IsEmpty());
    // The event runs from midnight to midnight, not from the 18:00 that was asked for.
    EXPECT_DOUBLE_EQ(start->Field(0).AsDateTime(), Day(3));
    EXPECT_DOUBLE_EQ(start->Field(1).AsDateTime(), Day(4));

    // 06:00 lies before the 18:00 that made the event but on the same day, so this finds the event
    // only because it starts at midnight.
    EXPECT_EQ(ds.Function_func_EventByDateLocation(Day(3.25), 101, true), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEvent")), 2) << "the day's event covers it: none made";
    // Through the look-up's own connection, which may still hold its reads.
    ASSERT_TRUE(ds.ExecuteQuery(QStringLiteral("insert into tblEventLocation (ID, EventID, LocationID, Status) values (712, ?, 101, 'O')"),
                                {framework::db::SqlInt(id)}));
    // The same question as before now gives the event's key, since the location row was all that
    // was missing.
    EXPECT_EQ(ds.Function_func_EventByDateLocation(Day(3.25), 101, true), id);
}

// The captured-sale procedures as the back office's API offers them: each
// row takes the next ID, the sale row names its till's row, and the posting
// counts start at their first use.
TEST_P(Others, TheCapturedSaleProceduresStoreTheirRowsAndCounts) {
    dataaccess::RegisterSaleProcedures();
    framework::db::TdsdZavarUviager ds;
    // A row with ID 40 is there first, so that the next ID must be 41. In an empty table the
    // numbering would start at 1 and a fixed start would pass unseen.
    Exec(QStringLiteral("insert into tblCapturedSaleNew (ID, SaleNumber, TillLogicalID) values (40, 1, 1)"));
    const qint64 sale = ds.StoredProc_sp_tblCapturedSaleNew_Insert(77, 0, 1, 1, 5, 4, 9, 0, 2.5, Day(0.5), QStringLiteral("1234"),
                                                                   QStringLiteral("N"), 20, 3, 1, QStringLiteral("note"));
    EXPECT_EQ(sale, 41);
    const QString row = QStringLiteral(" from tblCapturedSaleNew where ID = 41");
    // The call was given till number 1 and the row holds key 201, so the procedure looks the till
    // up.
    EXPECT_EQ(Number(QStringLiteral("select TillID") + row), 201) << "the till's row key";
    EXPECT_EQ(Number(QStringLiteral("select SaleNumber") + row), 77);
    EXPECT_EQ(Number(QStringLiteral("select TableNumber") + row), 4);
    EXPECT_EQ(Number(QStringLiteral("select AccountID") + row), 9);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select TagCharge") + row), 2.5);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select TagBalance") + row), 20);
    EXPECT_EQ(Text(QStringLiteral("select CreditCard") + row), QStringLiteral("1234"));
    EXPECT_EQ(Text(QStringLiteral("select Notes") + row), QStringLiteral("note"));
    // Items count their IDs in their own table, which is empty: the first is 1 and the next 2,
    // whatever the sale's ID.
    EXPECT_EQ(ds.StoredProc_sp_tblCapturedSaleNewItem_Insert(41, 5, 100, 2, 1.5, 12.5, 0, 0, 0, QStringLiteral("x"), 0), 1);
    EXPECT_EQ(ds.StoredProc_sp_tblCapturedSaleNewItem_Insert(41, 5, 200, 2, 1, 3, 0, 0, 0, QString(), 0), 2);
    EXPECT_EQ(Number(QStringLiteral("select StockID from tblCapturedSaleNewItem where ID = 1 and CapturedSaleID = 41 and "
                                    "Quantity = 1.5 and Price = 12.5")),
              100);
    EXPECT_EQ(ds.StoredProc_sp_tblCapturedSaleNewTransaction_Insert(41, 3, 9, 0, 15.5, 0), 1);
    EXPECT_DOUBLE_EQ(Real(QStringLiteral("select Amount from tblCapturedSaleNewTransaction where MediaID = 3 and TagID = 9")), 15.5);
    // No state row is put in beforehand: the first call has to make it. Two posts and one failure
    // must give 2 and 1, so a failure leaves the posted count alone.
    EXPECT_TRUE(ds.StoredProc_sp_tblCapturedSale_Next());
    EXPECT_TRUE(ds.StoredProc_sp_tblCapturedSale_Next());
    EXPECT_TRUE(ds.StoredProc_sp_tblCapturedSale_Fail());
    EXPECT_EQ(Number(QStringLiteral("select Posted from tblCapturedSaleState")), 2);
    EXPECT_EQ(Number(QStringLiteral("select Failed from tblCapturedSaleState")), 1);
}

// Makes the tests above run, once for each engine. Without it gtest has no parameter to run them
// with.
INSTANTIATE_TEST_SUITE_P(Engines, Others, DB_ENGINES);

} // namespace
} // namespace hosttest
