// The docket manager against a stand-in of the outside docket launcher
// module: each Print... operation's docket type and parameter text, the
// export each output reaches, the e-mail report record byte for byte, and
// the missing module.

#include <gtest/gtest.h>
#include <functional>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "platform/libraries.h"
#include "reports/docketmanager.h"
#include "tests/support/tempfolder.h"

namespace {

using reports::TDocketManager;

class Docket : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, where a failed copy would
        // look like wrong answers from the manager.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TIRROW_STANDIN), home.file("libTirrow.so")));
        qputenv("STANDIN_LOG", QFile::encodeName(home.file("calls.log")));
    }
    // Undoes process-wide state: the variable would point into a deleted folder, and a module left
    // loaded could serve the next test in place of its own copy. The folder is a member, so it
    // still exists while the module is unloaded.
    void TearDown() override {
        qunsetenv("STANDIN_LOG");
        platform::unloadLibraries();
    }
    // Reads the log and then deletes it, so each call returns just what was logged since the one
    // before. With nothing logged the list is empty. The split drops the empty piece after the
    // last line end.
    QStringList calls() {
        const QString text = QString::fromLatin1(home.read("calls.log"));
        QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        QFile::remove(home.file("calls.log"));
        return lines;
    }
    testsupport::TempProgramFolder home;
};

TEST_F(Docket, EveryOperationSendsItsDocketTypeAndParameterText) {
    // The locale's comma as decimal separator must not reach the texts.
    const QLocale saved;
    // In German 4.5 is written 4,5, which would turn one parameter into two in a comma-separated
    // text.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TDocketManager m(77);
    struct Case {
        const char* name;
        std::function<int32_t()> call;
        // The expected log line without its module prefix: export, the manager's number, docket
        // type, parameter text.
        const char* line;
    };
    // Both values are exact in binary, so no rounding blurs the text, and they cover a fraction
    // and a minus sign.
    const double r4 = 4.5, r5 = -0.25;
    // The leading flag picks the export: false gives PrintObject, true PreviewObject. Numbers
    // within a row differ so that their order shows: PrintStandOpen takes 11, 22 but sends 22,11,
    // and its last argument, 99, moves ahead of the final two flags. The blanks after some commas
    // are part of the expected text and must not be tidied away.
    const Case cases[] = {
        {"PrintOrder", [&] { return m.PrintOrder(false, "T2"); }, "PrintObject:77:1:T2"},
        {"PrintDelivery", [&] { return m.PrintDelivery(true, "T2"); }, "PreviewObject:77:2:T2"},
        {"PrintTransfer", [&] { return m.PrintTransfer(false, "T2", 3, 4, 5); }, "PrintObject:77:3:T2,3,4,5"},
        {"PrintMultiTransfer", [&] { return m.PrintMultiTransfer(false, "T2", 3, 4, 5); }, "PrintObject:77:3:T2,3,4,5"},
        {"PrintStandOpen", [&] { return m.PrintStandOpen(false, 11, 22, 33, true, false, true, false, 99); },
         "PrintObject:77:4:22,11,33,1,0,99,1,0"},
        {"PrintStandClose", [&] { return m.PrintStandClose(false, 2, 3, 4, true, false, false, true, 9); },
         "PrintObject:77:5:3,2,4,1,0,9,0,1"},
        {"PrintStocktakeSheet", [&] { return m.PrintStocktakeSheet(false, 2, 3, 4, true); },
         "PrintObject:77:19:2,3,4,1"},
        {"PrintStocktakeVariance", [&] { return m.PrintStocktakeVariance(false, 2, 3, 4, 5, 6, false); },
         "PrintObject:77:20:2,3,4,5,6,0"},
        {"PrintStocktakeInventory", [&] { return m.PrintStocktakeInventory(false, 2, 3, 4, 5); },
         "PrintObject:77:25:2,3,4,5"},
        {"PrintSupplierStock", [&] { return m.PrintSupplierStock(false, 2); }, "PrintObject:77:33:2"},
        {"PrintKitchenProduction", [&] { return m.PrintKitchenProduction(false, 2, 3, r4, r5, 6, 7, 8, 9, 10); },
         "PrintObject:77:1000:2,3,4.5,-0.25,6,7,8,9,10"},
        {"PrintSuiteOrder", [&] { return m.PrintSuiteOrder(reports::otPrint, "a@b.c", "T3", 4); },
         "PrintObject:77:1001:T3,4"},
        {"PrintKitchenLabels", [&] { return m.PrintKitchenLabels(false, 2, 3, r4, r5, 6, 7, 8); },
         "PrintObject:77:1002:2,3,4.5,-0.25,6,7,8"},
        {"PrintCaptainAssignments", [&] { return m.PrintCaptainAssignments(false, 2); }, "PrintObject:77:1003:2"},
        {"PrintCustomerSummaryNew", [&] { return m.PrintCustomerSummaryNew(false, 2, 3, 4, 5, 6, 7); },
         "PrintObject:77:1004:2, 3, 4, 5, 6, 7"},
        {"PrintSuiteRestock", [&] { return m.PrintSuiteRestock(false); }, "PrintObject:77:1005:"},
        {"PrintSuitePayment", [&] { return m.PrintSuitePayment(false, 2, 3, r4, r5, 6); },
         "PrintObject:77:1006:2,3,4.5,-0.25,6"},
        {"PrintStatement", [&] { return m.PrintStatement(false, 2, 3, r4, r5, 6); },
         "PrintObject:77:1007:2,3,4.5,-0.25,6"},
        {"PrintStatementSummary", [&] { return m.PrintStatementSummary(true, 7, 12); }, "PreviewObject:77:1008:7, 12"},
        {"PrintServiceCharge", [&] { return m.PrintServiceCharge(false, 2, 3, r4, r5); },
         "PrintObject:77:1009:2,3,4.5,-0.25"},
        {"PrintProductSales", [&] { return m.PrintProductSales(false, 2, 3, r4, r5, 6, 7, 8, 9); },
         "PrintObject:77:1010:2,3,4.5,-0.25,6, 7, 8, 9"},
        {"PrintSuite", [&] { return m.PrintSuite(false, 2, 3); }, "PrintObject:77:1011:2, 3"},
        {"PrintSuiteEventDayOrder", [&] { return m.PrintSuiteEventDayOrder(false, "T2", 3, "T4"); },
         "PrintObject:77:1012:T2,3,T4"},
        {"PrintInvoice", [&] { return m.PrintInvoice(false, 2, true); }, "PrintObject:77:1014:2,1"},
        {"PrintCustomerSummaryByEvent", [&] { return m.PrintCustomerSummaryByEvent(false, 2, 3, 4); },
         "PrintObject:77:1015:2,3,4"},
        {"PrintSuiteOrderSummary", [&] { return m.PrintSuiteOrderSummary(false, 2, 3, r4, r5, 6); },
         "PrintObject:77:1016:2,3,4.5,-0.25,6"},
        {"PrintOrderItemsByGC", [&] { return m.PrintOrderItemsByGC(false, 2, 3, r4, r5, 6); },
         "PrintObject:77:1017:2,3,4.5,-0.25,6"},
        {"PrintTotalOrderSales", [&] { return m.PrintTotalOrderSales(false, 2, 3, r4, r5, 6, 7); },
         "PrintObject:77:1018:2,3,4.5,-0.25,6,7"},
        {"PrintSuiteEventDayOrderNEW", [&] { return m.PrintSuiteEventDayOrderNEW(false, "T2", false, "T4"); },
         "PrintObject:77:1019:T2,0,T4"},
        {"PrintSuiteItemCountSheet", [&] { return m.PrintSuiteItemCountSheet(false, 2); }, "PrintObject:77:1020:2"},
        {"PrintCommissionReport", [&] { return m.PrintCommissionReport(false, 2, 3, r4, r5, 6, 7); },
         "PrintObject:77:1021:2,3,4.5,-0.25, 6, 7"},
        {"PrintClerkTips", [&] { return m.PrintClerkTips(false, 2, 3, r4, r5); }, "PrintObject:77:1023:2,3,4.5,-0.25"},
        {"PrintProjectedCreditCardExpiry", [&] { return m.PrintProjectedCreditCardExpiry(false, 2); },
         "PrintObject:77:1024:2"},
        {"PrintCustomerList", [&] { return m.PrintCustomerList(false, 2); }, "PrintObject:77:1025:2"},
        {"PrintServiceChargeByClerk", [&] { return m.PrintServiceChargeByClerk(false, 2, 3, r4, r5, 6); },
         "PrintObject:77:1026:2,3,4.5,-0.25,6"},
        {"PrintInvoiceBatch", [&] { return m.PrintInvoiceBatch(false, 2, 3, r4, r5, 6, 7, 8, 9, 10); },
         "PrintObject:77:1027:2,3,4.5,-0.25,6,7,8,9,10"},
        {"PrintCustomerEscrow", [&] { return m.PrintCustomerEscrow(false, r4, r5, 4); },
         "PrintObject:77:1028:4.5,-0.25, 4"},
    };
    // Has to be raised with each row added; a row dropped by accident fails here.
    EXPECT_EQ(std::size(cases), 37u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One manager serves all rows, so text left over from one operation would show up in the
        // next.
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(calls(), QStringList({QString("Tirrow:") + c.line}));
        // A completed call leaves the parameters cleared.
        EXPECT_EQ(m.parameters().bytes[0], 0);
    }
    // The default locale belongs to the whole process. The loop uses EXPECT because a failing
    // ASSERT would return early and leave German in force for later tests.
    QLocale::setDefault(saved);
}

TEST_F(Docket, SuiteOrderByEmailReachesTheEmailExportWithItsText) {
    TDocketManager m;
    EXPECT_EQ(m.PrintSuiteOrder(reports::otEmail, "orders@venue.example", "T3", 4), 0);
    // A manager made without a number sends 0. The address is a field of its own ahead of the
    // docket type, and the parameter text is the same as for printing.
    EXPECT_EQ(calls(), QStringList({"Tirrow:EmailObject:0:orders@venue.example:1001:T3,4"}));
    // Outside the three outputs no export is reached.
    EXPECT_EQ(m.PrintSuiteOrder(reports::TOutputType(7), "x", "T3", 4), 0);
    EXPECT_TRUE(calls().isEmpty());
    // The empty operation sends nothing.
    m.PrintCustomerSummary(false, 1, 2);
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(Docket, AnEmailReportReachesTheAutomaticExportWholeAndByValue) {
    TDocketManager m;
    reports::TIOEmailReport r;
    // The view writes straight into r.bytes, at the offsets named by the record type.
    platform::ByteView v(r.bytes, reports::TIOEmailReport::Size);
    v.setI32(reports::TIOEmailReport::ID, 41);
    reports::SetFixedText(r.bytes + reports::TIOEmailReport::ReportName, reports::TIOEmailReport::ReportNameWidth,
                          "Daily takings");
    r.bytes[reports::TIOEmailReport::EmailTrigger] = 'D';
    r.bytes[reports::TIOEmailReport::ScheduleType] = 'D';
    v.setI32(reports::TIOEmailReport::ScheduleMonthDay, -1);
    EXPECT_EQ(m.EmailReport(5, r), 0);
    EXPECT_EQ(calls(), QStringList({"Tirrow:AutoEmailObject:0:5"}));
    const QByteArray sent = home.read("calls.log.rec");
    ASSERT_EQ(sent.size(), 3872);
    // Covers the full 3872 bytes, including those the test never set.
    EXPECT_EQ(sent, QByteArray(reinterpret_cast<const char*>(r.bytes), 3872));
}

// Small values stay plain at 0.000015 and turn scientific at 0.000001; large ones stay plain with
// 15 digits. 1234567890123456 has 16, so it is rounded to 15 and becomes 1.23456789012346E15. The
// exponent has no plus sign or leading zero, unlike printf's 1e+20 and 1e-06.
TEST(DocketRealText, ShortestFormWithAPointAndTheScientificEdges) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0, "0"}, {4.5, "4.5"}, {-0.25, "-0.25"}, {0.000015, "0.000015"}, {0.000001, "1E-6"},
                 {1e20, "1E20"}, {123456789012345.0, "123456789012345"}, {1234567890123456.0, "1.23456789012346E15"}};
    for (const auto& c : cases) EXPECT_EQ(reports::DocketReal(c.value), QString(c.text)) << c.value;
}

// Does without the fixture, whose SetUp would place a module in the folder before the first call.
TEST(DocketWithoutModule, EveryCallAnswersOneAndTheModuleIsLookedForOnce) {
    testsupport::TempProgramFolder empty;
    TDocketManager m;
    EXPECT_EQ(m.PrintOrder(false, "x"), 1);
    reports::TIOEmailReport r;
    EXPECT_EQ(m.EmailReport(0, r), 1);
    // Installed afterwards, it is still not used by this manager.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TIRROW_STANDIN), empty.file("libTirrow.so")));
    // The copy is asserted because a second 1 proves something only when the module is really
    // there. The manager keeps the result of its first search.
    EXPECT_EQ(m.PrintOrder(false, "x"), 1);
    // With no fixture to do it, the library state is reset by hand for the tests that follow.
    platform::unloadLibraries();
}

} // namespace
