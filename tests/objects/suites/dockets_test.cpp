/*
 * Checks what suite orders print: which lines go to which pantry, how changes show up as voids,
 * and which lines count as printed afterwards. Output for a till is read back from the database
 * with receiptRows, while a named printer is either replaced through SetDocketPrinter or really
 * looked for. PreviousOrder holds a copy of the order as it was, and the docket shows the
 * difference between the two. That copy must therefore be taken before the order is changed.
 */
#include <atomic>
#include <thread>

#include "objects/suites/suiteorder.h"
#include "platform/mainthread.h"
#include "tests/support/waitfor.h"
#include "tests/objects/suites/orderfixture.h"

using namespace objects::suites;

namespace suitetest {
namespace {

// Adds three stock categories and helpers that set up pantries and the order lines printing at
// them.
class DocketTest : public OrderTest {
protected:
    // The base set-up comes first, as the insert needs its database. The IDs 31 to 33 are the
    // categories the tests pass to priced().
    void SetUp() override {
        OrderTest::SetUp();
        Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (31, 31, 'Drinks'), (32, 32, 'Food'), "
                            "(33, 33, 'Sweets')"));
    }
    // A pantry of the fixture's suite family: printing through till 30, or on a named printer.
    void pantry(int id, bool till, const QString& printer = QString()) {
        // Each arg() call fills the lowest markers left, so the calls must keep this order.
        // Printer and type go in together, so a marker inside a printer name would not be
        // replaced. A pantry on a named printer gets type W and till 0.
        Exec(QStringLiteral("insert into tblSuitePantry (ID, Description, PrinterPath, ReceiptPrinter, StockFamilyID, PrinterType, TillID, "
                            "PrinterTrailer) values (%1, 'Pantry %1', '%2', 'Y', 0, '%3', %4, '')")
                 .arg(id)
                 .arg(printer, till ? QStringLiteral("T") : QStringLiteral("W"))
                 .arg(till ? kTill : 0));
        // Links the pantry to the fixture's suite family. The link row reuses the pantry's ID, so
        // each ID can be used once per test.
        Exec(QStringLiteral("insert into tblSuiteFamilyPantry (ID, SuiteFamilyID, SuitePantryID) values (%1, %2, %1)").arg(id).arg(kFamily));
    }
    // A line that prints at the pantry (its generic pantry).
    TSuiteOrderItem* pantryLine(TSuiteOrder& o, const objects::TStock& s, double amount, int pantryID) {
        TSuiteOrderItem* i = line(o, s, amount, 1);
        i->GenericPantryID = pantryID;
        return i;
    }
};

TEST_P(DocketTest, CategoriesAreWalkedByCursorAndChangesPrintAsVoids) {
    auto a = priced(QStringLiteral("A"), 101, 1, 31), b = priced(QStringLiteral("B"), 102, 1, 32), c = priced(QStringLiteral("C"), 103, 1, 33);
    auto o = order();
    // Added as C, A, B, so that the sorting has something to do before the walk by category.
    line(*o, *c, 1, 1);
    line(*o, *a, 5, 1);
    line(*o, *b, 2, 1);
    o->Items->SortByCategory();
    QStringList lines;
    // Passed by reference and moved on by each call, until -1 says that the walk is over.
    qint32 cursor = 0;
    QStringList categories;
    int calls = 0;
    // The limit of 10 keeps a cursor that never reaches -1 from hanging the test.
    while (cursor != -1 && calls < 10) {
        ++calls;
        const QString category = o->GetPrinterItems(lines, nullptr, cursor, false, false, false);
        if (!lines.isEmpty())
            categories << category;
    }
    // Three calls bring one category each and one more brings no lines.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(categories, (QStringList{QStringLiteral("Drinks"), QStringLiteral("Food"), QStringLiteral("Sweets")}));

    // 5 becomes 3: a void of 2; 2 becomes 4: a line of 2; 1 stays: nothing.
    o->PreviousOrder = std::make_unique<TSuiteOrder>();
    // Assign and AssignSubjects together copy the order with its lines, while the quantities are
    // still 5, 2 and 1.
    o->PreviousOrder->Assign(o.get());
    o->PreviousOrder->AssignSubjects(o.get());
    o->Items->ObjectByStock(a.get())->Quantity.Amount = 3;
    o->Items->ObjectByStock(b.get())->Quantity.Amount = 4;
    // The walk above left the cursor at -1, so it has to start over.
    cursor = 0;
    o->GetPrinterItems(lines, nullptr, cursor, false, false, false);
    // Only the difference is printed, 5 - 3 = 2, under a heading that marks it as a void.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("  VOID "), QStringLiteral("    2 A                A")}));
    o->GetPrinterItems(lines, nullptr, cursor, false, false, false);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("    2 B                B")}));
    o->GetPrinterItems(lines, nullptr, cursor, false, false, false);
    // C still has quantity 1, so its category yields no lines.
    EXPECT_TRUE(lines.isEmpty());
}

TEST_P(DocketTest, MovingAnOrderToAnotherSuiteVoidsTheOldDocketFirst) {
    pantry(61, true);
    addPort(900, kTill, 0, 2, 1);
    // The second suite belongs to the same family, so pantry 61 serves it too.
    Exec(QStringLiteral("insert into tblSuite (ID, LogicalID, Code, Description, SuiteFamilyID, TransferFromLocationID, StockFamilyID, "
                        "CaptainClerkID, CustomerOwnedStock) values (2, 2, 'S2', 'Suite Two', %1, 0, 0, 0, 'N')")
             .arg(kFamily));
    auto a = priced(QStringLiteral("A"), 101, 1, 31);
    auto o = order();
    pantryLine(*o, *a, 2, 61);
    o->Save();
    // Keeps the order as it stood in suite S1; the void docket is made from this copy.
    o->PreviousOrder = std::make_unique<TSuiteOrder>();
    o->PreviousOrder->Assign(o.get());
    o->PreviousOrder->AssignSubjects(o.get());
    // Emptied before the new ID is set, so that the load starts without the old suite's data.
    o->Suite.Clear();
    o->Suite.ID = 2;
    o->Suite.Load();
    // Set just before the second Save, which has to print both dockets.
    o->PrintOnSave = true;
    o->Save();
    // Joined into one text, so that positions in it show which docket was sent first.
    const QString sent = receiptRows(kTill).join(QString());
    const int voidAt = sent.indexOf(QStringLiteral("SUITE      : S1"));
    const int newAt = sent.indexOf(QStringLiteral("SUITE      : S2"));
    // These two checks stop the test on failure, because the slices below would mean nothing with
    // a position of -1.
    ASSERT_GE(voidAt, 0) << sent.toStdString();
    ASSERT_GT(newAt, voidAt) << "the old suite's voids come first";
    // Between the two headings lies the old suite's docket, which must hold the void; after the
    // second one A is printed as a new line.
    EXPECT_TRUE(sent.mid(voidAt, newAt - voidAt).contains(QStringLiteral("  VOID ")));
    EXPECT_TRUE(sent.mid(newAt).contains(QStringLiteral("    2 A                A")));
}

TEST_P(DocketTest, UnprintedLinesOfAMissingPrinterStayUnprinted) {
    pantry(61, true);
    pantry(62, false, QStringLiteral("Kitchen 2"));
    addPort(900, kTill, 0, 2, 1);
    auto a = priced(QStringLiteral("A"), 101, 1, 31), b = priced(QStringLiteral("B"), 102, 1, 32);
    auto o = order();
    TSuiteOrderItem* atTill = pantryLine(*o, *a, 1, 61);
    TSuiteOrderItem* atPrinter = pantryLine(*o, *b, 1, 62);
    std::vector<QString> printedOn;
    // Stands in for the named printers. Returning false reports that the docket could not be
    // printed.
    SetDocketPrinter([&](const QString& name, const std::vector<TDocketRow>&) {
        printedOn.push_back(name);
        return false; // not installed
    });
    // One pantry that fails makes the whole result false, yet the line at the till is printed and
    // marked.
    EXPECT_FALSE(o->PrintUnPrintedItems());
    EXPECT_TRUE(atTill->Printed);
    EXPECT_FALSE(atPrinter->Printed) << "its pantry was never reached";
    EXPECT_EQ(printedOn.size(), 1u);
    EXPECT_FALSE(receiptRows(kTill).isEmpty());
    // Once the printer is back the line prints and the docket's rows are the printer's.
    std::vector<TDocketRow> rows;
    SetDocketPrinter([&](const QString&, const std::vector<TDocketRow>& r) {
        rows = r;
        return true;
    });
    // The line at the till is already marked, so this second run only has B left to print.
    EXPECT_TRUE(o->PrintUnPrintedItems());
    EXPECT_TRUE(atPrinter->Printed);
    // Stops here if there are no rows, since front() of an empty vector is undefined.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().text, QString(40, QLatin1Char('-')));
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const TDocketRow& r) { return r.bold && r.text.startsWith(QLatin1String("SERVER")); }));
    // The test itself never saves the order, so printing must have written the flag to the table.
    EXPECT_EQ(Text(QStringLiteral("select Printed from tblSuiteOrderItem where GenericPantryID = 62")), QStringLiteral("Y"));
}

// A named printer this computer does not have, with no stand-in for the
// printers: the installed printers are asked on the main thread while a
// worker prints, its pantry's lines stay unprinted, and the receipt
// printing's "not available" box is shown on the main thread, never the
// worker's.
TEST_P(DocketTest, AMissingNamedPrinterIsFoundOnTheMainThreadAndItsLinesStayUnprinted) {
    // Records the boxes like its base and also remembers whether one was ever shown off the main
    // thread.
    struct ThreadNotingHandler : botest::RecordingHandler {
        void Show(const QString& text, int seconds) override {
            // Once true it stays true, so a later box on the main thread cannot hide an earlier
            // one.
            offMain = offMain || !platform::isMainThread();
            RecordingHandler::Show(text, seconds);
        }
        // Atomic, because Show may run on the worker while the test runs on the main thread.
        std::atomic<bool> offMain{false};
    };
    auto* handler = new ThreadNotingHandler;
    // The application takes ownership here; the plain pointer is kept only to read the results and
    // is valid as long as this handler stays installed.
    framework::AppMgr->ErrorHandler.reset(handler);
    pantry(61, true);
    pantry(62, false, QStringLiteral("Kitchen 2"));
    addPort(900, kTill, 0, 2, 1);
    auto a = priced(QStringLiteral("A"), 101, 1, 31), b = priced(QStringLiteral("B"), 102, 1, 32);
    auto o = order();
    TSuiteOrderItem* atTill = pantryLine(*o, *a, 1, 61);
    TSuiteOrderItem* atPrinter = pantryLine(*o, *b, 1, 62);
    o->Save();
    ASSERT_TRUE(o->DB->IsLoaded());

    std::atomic<bool> done{false};
    // Starts as true, so the false expected below can only come from the worker. It is written
    // before done is set and read after the join, so it needs no lock.
    bool printed = true;
    std::thread worker([&] {
        printed = o->PrintUnPrintedItems();
        o->PerformReceiptPrinting(false, true);
        done = true;
    });
    // The worker needs answers from the main thread. Going straight to join would block this
    // thread while the worker waits for it.
    const bool ended = testsupport::waitFor([&] { return done.load(); });
    // Joined before the assertion, because leaving the test with a thread still joinable would end
    // the program.
    worker.join();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(printed);
    EXPECT_TRUE(atTill->Printed);
    EXPECT_FALSE(atPrinter->Printed);
    EXPECT_EQ(Text(QStringLiteral("select Printed from tblSuiteOrderItem where GenericPantryID = 62")), QStringLiteral("N"));
    const QString missing = QStringLiteral("Printer 'Kitchen 2' not available on this computer");
    // The box may appear after the worker has ended, so it is waited for. The list is read under
    // the handler's lock, as it is shared between threads.
    EXPECT_TRUE(testsupport::waitFor([&] {
        std::lock_guard lk(handler->mu);
        return handler->boxes.contains(missing);
    })) << handler->boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(handler->offMain.load());
}

// The docket trailer is an option text of "\xx" printer codes: a till
// pantry's docket carries it decoded, every byte as it stands, NUL included.
TEST_P(DocketTest, TheDocketTrailerReachesTheTillAsItsBytesNulIncluded) {
    pantry(61, true);
    addPort(900, kTill, 0, 2, 1);
    // \00, \1B and \FF each become one byte. The final \0 has a single digit, is no complete code
    // and stays as the two characters it is.
    textOption(QStringLiteral("SUITEReceiptTrailerText"), QStringLiteral("\\00A\\1Bz\\FF\\0"));
    auto a = priced(QStringLiteral("A"), 101, 1, 31), b = priced(QStringLiteral("B"), 102, 1, 32);
    auto o = order();
    pantryLine(*o, *a, 2, 61);
    o->Save();
    // The length is given because the first byte is NUL and would otherwise end the text at once.
    // "\x00" stands apart from "A" because A is a hex digit and would be read as part of the code.
    // The nine bytes include the line end.
    const QByteArray trailer("\x00" "A\x1B" "z\xFF\\0\r\n", 9);
    const auto lastRow = [&] {
        const QStringList rows = receiptRows(kTill);
        // Latin-1 turns each character into one byte, so NUL and FF come through unchanged. last()
        // may not be called on an empty list.
        return rows.isEmpty() ? QByteArray() : rows.last().toLatin1();
    };

    o->PerformReceiptPrinting(false, false);
    QByteArray sent = lastRow();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(sent.contains("    2 A                A")) << sent.toStdString();
    // Compared as hex, so that a failure shows the unprintable bytes.
    EXPECT_EQ(sent.right(trailer.size()).toHex(' '), trailer.toHex(' '));

    // Lines added later print with the same trailer, then the literal code
    // that puts the printer back.
    Exec(QStringLiteral("delete from tblTillUpdate"));
    pantryLine(*o, *b, 1, 61);
    ASSERT_TRUE(o->PrintUnPrintedItems());
    sent = lastRow();
    EXPECT_TRUE(sent.contains("    1 B                B")) << sent.toStdString();
    // The closing code is sent as text, not decoded: three codes of three characters each make the
    // extra 9.
    EXPECT_EQ(sent.right(trailer.size() + 9).toHex(' '), (trailer + "\\1B\\21\\00").toHex(' '));
}

TEST_P(DocketTest, TillReceiptsOfSummariesAndExceptions) {
    // The exception report is of the event under way at the till's location.
    Exec(QStringLiteral("update tblEvent set ProgressStateID = 1 where ID = %1").arg(kEvent));
    addPort(900, kTill, 0, 2, 1);
    auto a = priced(QStringLiteral("A"), 101, 1, 31);
    EXPECT_FALSE(PrintCustomerSummaryReceipt(0, 0, 3, 0, 1, 4242)) << "no order has that table";
    EXPECT_TRUE(receiptRows(kTill).isEmpty());

    auto o = order();
    line(*o, *a, 2, 10);
    // The last argument of the summary calls below is this table number.
    o->TableNumber = 5;
    o->Save();
    EXPECT_TRUE(PrintCustomerSummaryReceipt(0, 0, 3, 0, 1, 5));
    const QString withTip = receiptRows(kTill).join(QString());
    EXPECT_TRUE(withTip.contains(QStringLiteral("CUSTOMER SUITE SUMMARY"))) << withTip.toStdString();
    EXPECT_TRUE(withTip.contains(QStringLiteral(" TIP : ")));
    // Empties the sent rows, since a tip line left from the first receipt would spoil the check
    // that the second has none.
    Exec(QStringLiteral("delete from tblTillUpdate"));
    Exec(QStringLiteral("update tblCustomer set ReportOmitTip = 'Y'"));
    // The update above went past the shared customers, which have to be read again before the
    // receipt can see the new setting.
    objects::suites::CustomerRef->MarkForReload();
    EXPECT_TRUE(PrintCustomerSummaryReceipt(0, 0, 3, 0, 1, 5));
    EXPECT_FALSE(receiptRows(kTill).join(QString()).contains(QStringLiteral(" TIP : ")));

    // Every customer suite has a pending order at the event.
    Exec(QStringLiteral("delete from tblTillUpdate"));
    // Ties the customer to the suite, so that there is a combination to report on.
    Exec(QStringLiteral("insert into tblCustomerSuite (ID, CustomerID, SuiteID) values (1, %1, %2)").arg(customer_->ID).arg(kSuite));
    option(169, QStringLiteral("Y"));
    EXPECT_TRUE(PrintSuiteCustomerWithoutEDOReceipt(3));
    EXPECT_TRUE(receiptRows(kTill).join(QString()).contains(QStringLiteral("All customer/suite combos with EDO's")));
    Exec(QStringLiteral("delete from tblTillUpdate"));
    // With its state changed to C the order no longer counts as pending, so the same suite and
    // customer are now listed as having none.
    Exec(QStringLiteral("update tblSuiteOrder set OrderState = 'C'"));
    EXPECT_TRUE(PrintSuiteCustomerWithoutEDOReceipt(3));
    EXPECT_TRUE(receiptRows(kTill).join(QString()).contains(QStringLiteral("S1                  ACM")));
}

INSTANTIATE_TEST_SUITE_P(Engines, DocketTest, DB_ENGINES);

} // namespace
} // namespace suitetest
