// The report engine driven as the report form drives it, over a real local
// database, into real PDF files read back with pdftotext.

#include <gtest/gtest.h>
#include <cmath>
#include <iostream>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QWidget>

#include "platform/printing.h"

#include "libs/reportmodule/engine/engine.h"
#include "libs/reportmodule/reportlanguage.h"
#include "tests/libs/reportmodule/reportfixture.h"
#include "tests/support/waitfor.h"

using namespace reportmodule::engine;

namespace {

// Two locations' sales: a group per location with its total, a report
// total, "Page N of M", a detail line suppressed for zero quantities and a
// subreport of the media with a selection of its own.
const char kSalesDefinition[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<report format="corvix-report" version="1">
  <page width="300" height="150" margin="10"/>
  <tables><table name="tblSaleItems"/><table name="tblLocation"/></tables>
  <query><![CDATA[SELECT i."ID" AS "tblSaleItems.ID", i."Quantity" AS "tblSaleItems.Quantity",
    i."LinePrice" AS "tblSaleItems.LinePrice", h."DateTime" AS "tblSaleHeader.DateTime",
    l."ID" AS "tblLocation.ID", l."Description" AS "tblLocation.Description"
    FROM "tblSaleItems" i JOIN "tblSaleHeader" h ON h."ID" = i."SaleID" JOIN "tblLocation" l ON l."ID" = h."LocationID"]]></query>
  <fields><field name="tblSaleHeader.DateTime" type="datetime"/></fields>
  <selection>{tblSaleItems.LinePrice} > 0</selection>
  <formula name="02StrReportHeader">ToNumber(864)</formula>
  <formula name="FilterString">''</formula>
  <formula name="Heading">'Sales by location'</formula>
  <group by="{tblLocation.ID}"/>
  <sort by="{tblSaleItems.ID}"/>
  <section kind="pageheader" height="16">
    <caption x="0" y="0" width="280" height="14">{@02StrReportHeader}</caption>
  </section>
  <section kind="reportheader" height="14"><field x="0" y="0" width="280" height="14">{@Heading}</field></section>
  <section kind="groupheader" group="1" height="14"><field x="0" y="0" width="200" height="14">'Location ' + {tblLocation.Description}</field></section>
  <section kind="detail" height="12" suppress="{tblSaleItems.Quantity} = 0">
    <field x="10" y="0" width="100" height="12">'Item ' + ToText({tblSaleItems.ID})</field>
    <field x="120" y="0" width="100" height="12" align="right" decimals="2" scale="0.01">{tblSaleItems.LinePrice}</field>
  </section>
  <section kind="groupfooter" group="1" height="12">
    <field x="0" y="0" width="220" height="12" align="right" decimals="2" scale="0.01">Sum({tblSaleItems.LinePrice}, {tblLocation.ID})</field>
  </section>
  <section kind="reportfooter" height="14">
    <field x="0" y="0" width="220" height="12">'Total ' + ToText(Sum({tblSaleItems.LinePrice}))</field>
  </section>
  <section kind="reportfooter" height="4"><subreport index="2" x="0" y="0"/></section>
  <section kind="pagefooter" height="12">
    <field x="0" y="0" width="280" height="12" align="right">'Page ' + ToText(PageNumber) + ' of ' + ToText(TotalPageCount)</field>
  </section>
  <subreport index="2">
    <query><![CDATA[SELECT m."MediaID" AS "tblSaleMedia.MediaID", m."Amount" AS "tblSaleMedia.Amount" FROM "tblSaleMedia" m]]></query>
    <selection>not ({tblSaleMedia.MediaID} in [99])</selection>
    <section kind="detail" height="12"><field x="0" y="0" width="200" height="12">'Media ' + ToText({tblSaleMedia.MediaID})</field></section>
  </subreport>
</report>
)";

// googletest builds a new fixture object for each TEST_F, so every test starts with its own folder
// and its own seeded rows, and nothing one test adds to the tables reaches the next.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.exec("INSERT INTO tblLocation VALUES (1, 'Bar'), (2, 'Bistro')");
        // Sale n is booked at location n: the same number serves as header ID, SaleID and
        // LocationID. The definition joins items to headers on the header's ID and headers to
        // locations, so sale 1's items land in group Bar and sale 2's in group Bistro.
        for (int sale = 1; sale <= 2; ++sale)
            folder.exec("INSERT INTO tblSaleHeader (ID, DateTime, SaleID, LocationID) VALUES (?, ?, ?, ?)",
                        {sale, "2004-03-05 07:05:09", sale, sale});
        // Sale 1 (Bar): items 1..3, item 2 has quantity 0; sale 2 (Bistro):
        // item 4, and item 5 with price 0, which the selection drops.
        const int items[][4] = {{1, 1, 2, 150}, {2, 1, 0, 50}, {3, 1, 1, 300}, {4, 2, 1, 1000}, {5, 2, 1, 0}};
        // Prices are whole hundredths, which the definition's scale="0.01" turns into units: Bar's
        // 150 + 50 + 300 = 500 prints as 5.00 and Bistro's 1000 as 10.00. Changing a row here
        // changes the totals the tests look for.
        for (const auto& i : items)
            folder.exec("INSERT INTO tblSaleItems (ID, SaleID, Quantity, LinePrice) VALUES (?, ?, ?, ?)",
                        {i[0], i[1], i[2], i[3]});
        // Media 99 is the row the subreport's selection must refuse; 1 and 3 are the ones it must
        // print.
        folder.exec("INSERT INTO tblSaleMedia (SaleID, MediaID, Amount) VALUES (1, 1, 500), (1, 99, 0), (2, 3, 1000)");
        // QFile makes no directories, so the folder must already hold _45BK. The file is flushed
        // and closed when f goes out of scope at the end of SetUp, before a test body reads it.
        QFile f(folder.file("_45BK/test.bkr"));
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
        // definition that was not written.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kSalesDefinition);
    }

    // With -layout pdftotext keeps text that stands side by side on one line, which the patterns
    // for neighbouring columns rely on; the last "-" sends the text to standard output instead of
    // a file. The checks are EXPECTs because googletest's ASSERTs cannot be used in a function
    // that returns a value.
    QString pdfText(const QString& pdf) {
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        // False on a time-out and also when pdftotext could not be started. The text is then empty
        // or cut short, so this failure is the one to read first.
        EXPECT_TRUE(p.waitForFinished(testsupport::WaitLimitMs));
        EXPECT_EQ(p.exitCode(), 0);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The caller must have set the report name, and any formulas, selection lines or lookups,
    // before this call, since it ends by running the report. An EngineError from the engine passes
    // through to the caller.
    void runToPdf(ReportEngine& e, const QString& pdf) {
        e.Tables().Items(0).setPath(":Corvix32DB:");
        e.Tables().setPropagate(true);
        e.setOutput(Output::toFile);
        e.setOutputFile(pdf);
        e.Execute();
    }

    reporttest::ReportFolder folder;
};

TEST_F(EngineTest, TheFileOpensOnFirstNeedAndItsStoredSelectionComesFirst) {
    ReportEngine e;
    e.Clear();
    e.setReportName(folder.file("_45BK/test.bkr"));
    // Setting the name only records it: the trace has no "Open" entry until something needs the
    // definition's contents.
    EXPECT_FALSE(e.trace().contains("Open " + folder.file("_45BK/test.bkr")));
    // Looking up a formula by name needs the definition, so this is the call that opens the file;
    // in the trace below "Open" stands just before this formula's entry.
    e.Formulas().ByName("Heading").setFormula({"'Chosen heading'"});
    // The line starts with " and " because it continues the stored condition: the two lines
    // together read as one expression, the price above 0 and the quantity above 0.
    e.Selection().Add(" and {tblSaleItems.Quantity} > 0");
    EXPECT_EQ(e.selectionOf(0), (QStringList{"{tblSaleItems.LinePrice} > 0", " and {tblSaleItems.Quantity} > 0"}));
    // The whole trace is compared, entry for entry, so an additional, missing or reordered entry
    // fails the test. Reading the selection through selectionOf leaves no entry.
    EXPECT_EQ(e.trace(), (QStringList{"Clear", "ReportName := " + folder.file("_45BK/test.bkr"),
                                      "Open " + folder.file("_45BK/test.bkr"),
                                      "Formulas.ByName(Heading).Formula := 'Chosen heading'",
                                      "Selection.Formula.Add( and {tblSaleItems.Quantity} > 0)"}));
    // The subreport's selection is its own.
    e.Subreports().Items(2);
    // Items(2) has switched the engine to the subreport with index 2, so the same Selection() call
    // now gives that subreport's lines, without the line added to the main report.
    EXPECT_EQ(e.Selection().lines(), QStringList{"not ({tblSaleMedia.MediaID} in [99])"});
    // Switches back to the main report, index 0, before the run is set up; the choice made by
    // Items(2) would otherwise still be in force.
    e.Subreports().Items(0);

    const QString pdf = folder.file("sales.pdf");
    runToPdf(e, pdf);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Chosen heading")) << text.toStdString();
    EXPECT_FALSE(text.contains("Item 2")) << "the zero quantity is dropped by the added line";
}

TEST_F(EngineTest, AnUnknownFormulaNameThrowsAndTheRunGoesOn) {
    ReportEngine e;
    e.setReportName(folder.file("_45BK/test.bkr"));
    // Only the exception's type is checked here; the lookup is repeated below to read its message,
    // this time without setFormula, which shows that ByName itself throws.
    EXPECT_THROW(e.Formulas().ByName("NoSuchFormula").setFormula({"1"}), EngineError);
    try {
        e.Formulas().ByName("NoSuchFormula");
    } catch (const EngineError& err) {
        EXPECT_EQ(err.message(), QString("Error finding formula name: NoSuchFormula"));
    }
    const QString pdf = folder.file("after.pdf");
    // The same engine is used again after two failed lookups, so a fault there must leave its open
    // report fit to run.
    runToPdf(e, pdf);
    EXPECT_TRUE(QFile::exists(pdf));
    // The mask keeps just the group's and others' read and write bits; the check holds when none
    // of them is set, so only the owner may read or write the finished PDF.
    EXPECT_FALSE(QFile::permissions(pdf) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                             QFileDevice::WriteOther));
}

TEST_F(EngineTest, GroupsTotalsSuppressionSubreportsAndPagesRender) {
    ReportEngine e;
    // The page header's caption takes its text by number: the formula 02StrReportHeader yields
    // 864, and this lookup turns 864 into the heading. For other numbers it returns a null string.
    e.setCaptionLookup([](int id) { return id == 864 ? QStringLiteral("Media, Clerk & Group Summary") : QString(); });
    e.setReportName(folder.file("_45BK/test.bkr"));
    e.Formulas().ByName("Heading").setFormula({"'Sales by location'"});
    const QString pdf = folder.file("groups.pdf");
    runToPdf(e, pdf);
    const QString text = pdfText(pdf);
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(text.contains("Media, Clerk & Group Summary"));
    EXPECT_TRUE(text.contains("Location Bar"));
    EXPECT_TRUE(text.contains("Location Bistro"));
    EXPECT_TRUE(text.contains("Item 1"));
    // The suppress formula hides the line but leaves its row in the data: item 2's 50 still counts
    // towards Bar's 500, so the total is 5.00 and not 4.50.
    EXPECT_FALSE(text.contains("Item 2")) << "suppressed detail";
    // Item 5 costs 0 and fails the selection {tblSaleItems.LinePrice} > 0, so unlike item 2 it
    // never becomes a row of the report.
    EXPECT_FALSE(text.contains("Item 5")) << "not selected";
    EXPECT_TRUE(text.contains("5.00")) << "Bar's total, its suppressed line counted";
    EXPECT_TRUE(text.contains("10.00")) << "Bistro's total";
    EXPECT_TRUE(text.contains("Media 1"));
    EXPECT_TRUE(text.contains("Media 3"));
    EXPECT_FALSE(text.contains("Media 99")) << "the subreport's own selection";
    const int pages = e.lastPageCount();
    // A page is 150 high; less two margins of 10, the page header's 16 and the footer's 12, that
    // leaves 102. The headings, three detail lines, totals and two media lines need 140, so one
    // page cannot hold them.
    EXPECT_GE(pages, 2) << "the small page breaks";
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of %1").arg(pages)));
    // QString::arg replaces both %1 with the page count, so for two pages this looks for "Page 2
    // of 2". The check on "Page 1" above shows that the total is known when the first page is
    // written.
    EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %1").arg(pages)));
}

// The audit and exception sales reports show each sale's total without its
// tax and with it, from the sale's tax lines: tax the prices include comes
// off (sale 1, 0.45 of its 5.00), tax added to them goes on (sale 2, 1.00
// on its 10.00); the audit reports total both.
TEST_F(EngineTest, SaleTotalsWithoutAndWithTaxComeFromTheSalesTaxLines) {
    // Amounts are in hundredths like the prices. Sale 1's 45 is taken off: 5.00 - 0.45 = 4.55
    // without tax and 5.00 with it. Sale 2's 100 goes on top: 10.00 without and 11.00 with.
    folder.exec("INSERT INTO tblSaleMedia (SaleID, MediaID, Amount) VALUES (1, 65496, 45), (2, 65488, 100)");
    const struct Case {
        const char* file;
        // Tells whether the report ends with a grand total over both sales; the check for that
        // line is skipped where it is false.
        bool totals;
    } cases[] = {{"_45BK_15a.bkr", true}, {"_45BK_15b.bkr", true}, {"_45BK_16.bkr", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ReportEngine e;
        // Captions come from the language seed by a linear search on the id; an id without an
        // entry gives a null string.
        e.setCaptionLookup([](int id) {
            for (const reportmodule::LanguageText& t : reportmodule::ReportLanguageSeed())
                if (t.id == id) return QString::fromUtf8(t.text);
            return QString();
        });
        e.setReportName(folder.file(QStringLiteral("_45BK/") + c.file));
        const QString pdf = folder.file(QStringLiteral("tax_%1.pdf").arg(c.file));
        runToPdf(e, pdf);
        // The trace is searched for "not found" entries because the run may complete even though
        // it noted one.
        EXPECT_TRUE(e.trace().filter("not found").isEmpty()) << e.trace().join('\n').toStdString();
        const QString text = pdfText(pdf);
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.contains("Total Sales (Tax Exc.)"));
        EXPECT_TRUE(text.contains("Total Sales (Tax Inc.)"));
        // The leading \s keeps 4.55 from matching inside the grand total's 14.55, and \s+ allows
        // for however many blanks -layout puts between the two columns.
        EXPECT_TRUE(text.contains(QRegularExpression("\\s4\\.55\\s+5\\.00")));
        EXPECT_TRUE(text.contains(QRegularExpression("\\s10\\.00\\s+11\\.00")));
        if (c.totals) {
            // Both columns are summed over the two sales: 4.55 + 10.00 = 14.55 and 5.00 + 11.00 =
            // 16.00.
            EXPECT_TRUE(text.contains(QRegularExpression("\\s14\\.55\\s+16\\.00")));
        }
    }
}

TEST_F(EngineTest, ExecuteFaultsAreTheEnginesErrors) {
    struct Fault {
        const char* name;
        // Called inside the try block, because a fault may show as soon as the engine is set up as
        // well as during the run.
        std::function<void(ReportEngine&)> setUp;
        const char* message;
    };
    const QString missing = folder.file("_45BK/_45BK_99.bkr");
    const Fault faults[] = {
        {"missing file", [&](ReportEngine& e) { e.setReportName(missing); }, "Report file not found"},
        {"bad formula", [&](ReportEngine& e) {
             e.setReportName(folder.file("_45BK/test.bkr"));
             e.Selection().Add(" and {tblNope.ID} = 1");
         }, "This field name is not known: {tblNope.ID}"},
        {"no alias", [&](ReportEngine& e) {
             e.setReportName(folder.file("_45BK/test.bkr"));
             // The resolver ignores the alias it is given and returns a path where no database
             // exists, so the ":Corvix32DB:" set by runToPdf leads nowhere.
             e.setAliasResolver([](const QString&) { return QString("/nonexistent/CorvixDB.db"); });
         }, "cannot be found"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        ReportEngine e;
        try {
            f.setUp(e);
            runToPdf(e, folder.file("fault.pdf"));
            // Reached only if neither the set-up nor the run threw, which is itself the failure.
            ADD_FAILURE() << "ran";
        } catch (const EngineError& err) {
            EXPECT_TRUE(err.message().contains(QString::fromUtf8(f.message))) << err.message().toStdString();
        }
        // A failed run must leave no output file behind. The three cases share the folder and the
        // name fault.pdf, so a file left by one would also show up in the next.
        EXPECT_FALSE(QFile::exists(folder.file("fault.pdf")));
    }
}

TEST_F(EngineTest, ThePreviewWindowIsMaximisedAndTitled) {
    ReportEngine e;
    e.setReportName(folder.file("_45BK/test.bkr"));
    e.WindowStyle().setTitle("Media, Clerk & Group Summary");
    e.Tables().Items(0).setPath(":Corvix32DB:");
    e.setOutput(Output::toWindow);
    e.setWindowState(WindowState::wsMaximized);
    e.Execute();
    QWidget* w = e.previewWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QString("Media, Clerk & Group Summary"));
    // windowState is a set of flags, so the maximised bit is tested by itself; others, such as the
    // active state, may be set beside it.
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
}

// How alike two pages' layouts are: the correlation of their ink per pixel
// row and per pixel column (1 for the same lines and columns of text), so
// the rasterisers' own anti-aliasing and hinting do not count.
double layoutLikeness(const QImage& a, const QImage& b) {
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    // The second image is stretched to the first one's size, ignoring its proportions, so that
    // both give profiles of equal length that can be compared element by element. A difference of
    // a pixel or two in page size then does no harm.
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8).scaled(ga.size(), Qt::IgnoreAspectRatio,
                                                                           Qt::SmoothTransformation);
    // Pearson's correlation of two equally long profiles. It ignores a constant offset and a
    // constant factor: {0, 2} and {1, 3} have the means 1 and 2, sums of 2, 2 and 2, and so 2 /
    // sqrt(2 * 2) = 1. Overall darker text therefore does not lower the result.
    auto correlation = [](const std::vector<double>& x, const std::vector<double>& y) {
        const double n = double(x.size());
        double mx = 0, my = 0;
        for (size_t i = 0; i < x.size(); ++i) mx += x[i] / n, my += y[i] / n;
        double sxy = 0, sxx = 0, syy = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            sxy += (x[i] - mx) * (y[i] - my);
            sxx += (x[i] - mx) * (x[i] - mx);
            syy += (y[i] - my) * (y[i] - my);
        }
        // A profile without variation, such as a blank page's, has a zero sum of squares and would
        // mean dividing by zero. It counts as no likeness, so two blank pages score 0 and not 1.
        return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0.0;
    };
    std::vector<double> rowsA(size_t(ga.height())), rowsB(rowsA.size()), colsA(size_t(ga.width())), colsB(colsA.size());
    for (int y = 0; y < ga.height(); ++y)
        for (int x = 0; x < ga.width(); ++x) {
            // Grey values are turned round so that white paper counts 0 and black ink 255.
            const double ia = 255 - qGray(ga.pixel(x, y)), ib = 255 - qGray(gb.pixel(x, y));
            rowsA[size_t(y)] += ia, rowsB[size_t(y)] += ib, colsA[size_t(x)] += ia, colsB[size_t(x)] += ib;
        }
    // A text's place, not its glyphs' hinting: each profile averaged over
    // seven pixels.
    auto smooth = [](const std::vector<double>& v) {
        std::vector<double> out(v.size());
        // The window runs from i - 3 to i + 3 and is cut off at the ends: in a profile of ten,
        // index 1 takes 0 to 4 and index 9 takes 6 to 9. The index is unsigned, so i - 3 would
        // wrap round for i below 3. The values are summed without dividing by seven, a factor the
        // correlation ignores.
        for (size_t i = 0; i < v.size(); ++i)
            for (size_t j = i >= 3 ? i - 3 : 0; j <= i + 3 && j < v.size(); ++j) out[i] += v[j];
        return out;
    };
    // The worse direction decides: rows at 0.98 with columns at 0.60 give 0.60, so text shifted
    // sideways is not hidden by lines at the right height.
    return std::min(correlation(smooth(rowsA), smooth(rowsB)), correlation(smooth(colsA), smooth(colsB)));
}

TEST_F(EngineTest, ThePrintedPageIsLaidOutAsThePreview) {
    ReportEngine e;
    e.setReportName(folder.file("_45BK/test.bkr"));
    e.Tables().Items(0).setPath(":Corvix32DB:");
    e.setOutput(Output::toWindow);
    e.Execute();
    ASSERT_NE(e.previewWindow(), nullptr);
    auto* view = e.previewWindow()->findChild<QWidget*>("pgvPage");
    ASSERT_NE(view, nullptr);
    // The view's page is drawn inside a one-pixel frame.
    const QImage shown = view->grab().toImage().copy(1, 1, view->width() - 2, view->height() - 2);

    // A second engine runs the same definition over the same rows, so the output target is what
    // differs between the two pages.
    ReportEngine printed;
    printed.setReportName(folder.file("_45BK/test.bkr"));
    printed.Tables().Items(0).setPath(":Corvix32DB:");
    printed.setOutput(Output::toPrinter);
    printed.setPrinterName(platform::PdfPrinterName);
    printed.Execute();
    const QStringList prints = QDir(platform::pdfPrintFolder()).entryList({"*.pdf"}, QDir::Files);
    // Exactly one PDF may be in the print folder, so it must hold none before this test prints;
    // first() below then names this test's own print.
    ASSERT_EQ(prints.size(), 1);
    const QString pdf = platform::pdfPrintFolder() + prints.first();
    // The preview shows 1.25 pixels a point: 90 dots an inch.
    QProcess raster;
    // Only page 1 is rasterised, as that is the page compared with the preview. With -singlefile
    // the name gets no page number, so the result is printed.png.
    raster.start("pdftoppm", {"-png", "-r", "90", "-f", "1", "-l", "1", "-singlefile", pdf, folder.file("printed")});
    ASSERT_TRUE(raster.waitForFinished(testsupport::WaitLimitMs));
    ASSERT_EQ(raster.exitCode(), 0);
    const QImage page(folder.file("printed.png"));
    ASSERT_FALSE(page.isNull());
    // Two pixels are allowed for rounding: the page's height of 150 points is 187.5 pixels at 90
    // dots an inch.
    EXPECT_LE(std::abs(page.width() - shown.width()), 2);
    EXPECT_LE(std::abs(page.height() - shown.height()), 2);
    // Both images are saved before the likeness is checked, so they are there to look at when it
    // fails. The file names are appended directly, so REPORT_ARTEFACTS must end with a slash.
    QDir().mkpath(QStringLiteral(REPORT_ARTEFACTS));
    shown.save(QStringLiteral(REPORT_ARTEFACTS) + "preview.png");
    page.save(QStringLiteral(REPORT_ARTEFACTS) + "printed.png");
    const double likeness = layoutLikeness(shown, page);
    std::cout << "layout likeness " << likeness << std::endl;
    EXPECT_GT(likeness, 0.85) << "printed and shown pages differ (see " REPORT_ARTEFACTS ")";
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Location Bar")) << text.toStdString();
    EXPECT_TRUE(text.contains("Item 1")) << text.toStdString();
}

// A plain TEST without the fixture: the definitions are parsed from memory and need neither folder
// nor database.
TEST(ReportDefinition, FaultsNameTheFileAndThePlace) {
    const std::pair<const char*, const char*> cases[] = {
        {"<report><section kind=\"detail\">", "line"},
        {"<reports/>", "the top element is not <report>"},
        {"<report><section kind=\"middle\"/></report>", "section kind \"middle\" is not known"},
        {"<report><section kind=\"groupfooter\" group=\"1\"/></report>", "group 1, which is not defined"},
        {"<report><fields><field name=\"a.b\" type=\"money\"/></fields></report>", "field type \"money\""},
        {"<report><section kind=\"detail\"><field x=\"ten\"/></section></report>", "x=\"ten\""},
        {"<report><subreport index=\"0\"/></report>", "needs an index of 1 or more"},
    };
    for (const auto& [xml, message] : cases) {
        SCOPED_TRACE(xml);
        try {
            // The contents are passed in as bytes; the path serves to name the report in the
            // message, which must start with it.
            parseDefinition(QByteArray(xml), QStringLiteral("/x/_45BK_1.bkr"));
            ADD_FAILURE() << "parsed";
        } catch (const DefinitionError& e) {
            EXPECT_TRUE(e.message().startsWith("Report file /x/_45BK_1.bkr: ")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(message))) << e.message().toStdString();
        }
    }
}

} // namespace

// The price lists' level headings ("Price Level 10" and the like) are wider
// than their columns: they wrap onto the lines their field holds, and no
// heading runs into the next.
TEST(ReportDefinition, ThePriceListsLevelHeadingsFitTheirColumns) {
    QImage points(1, 1, QImage::Format_RGB32);   // the page's unit: one point
    // 2835 dots a metre is 72 an inch (2835 * 0.0254 = 72.01), so the metrics below come out in
    // points, the unit of the field rectangles. Only the image's resolution matters, hence the
    // single pixel.
    points.setDotsPerMeterX(2835);
    points.setDotsPerMeterY(2835);
    for (const char* file : {"_45BK_9.bkr", "_45BK_10.bkr", "_45BK_11.bkr"}) {
        SCOPED_TRACE(file);
        const Definition d = loadDefinition(QStringLiteral(REPORT_DEFINITIONS) + QLatin1String(file));
        int headings = 0;
        for (const SectionDef& s : d.main.sections) {
            if (s.kind != SectionDef::Kind::PageHeader) continue;
            for (const ElementDef& e : s.elements) {
                if (!e.source.contains(QLatin1String("13StrPriceLevel"))) continue;
                // Counted so that the test cannot pass by finding nothing: if the formula were
                // renamed or a heading dropped, the checks in this loop would be skipped but the
                // count of 4 would fail.
                ++headings;
                QFont f(QStringLiteral("Liberation Sans"));
                f.setPointSizeF(e.fontSize);
                f.setBold(e.bold);
                // The image is passed as the paint device to measure at its 72 dots an inch;
                // without it the screen's resolution would apply, and at 96 the text would measure
                // a third larger.
                const QFontMetricsF fm(f, &points);
                // The field must have room for two lines: at a font size of 10 it has to be more
                // than 18 high.
                ASSERT_GT(e.rect.height(), e.fontSize * 1.8) << "a field that wraps";
                // The text is wrapped at the field's width and may grow downwards past its height.
                // A single word wider than the field cannot be wrapped and makes the rectangle
                // wider, so both width and height are checked.
                const QRectF needs = fm.boundingRect(QRectF(QPointF(), e.rect.size()),
                                                     Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap,
                                                     QStringLiteral("Price Level 10"));
                EXPECT_LE(needs.width(), e.rect.width());
                EXPECT_LE(needs.height(), e.rect.height());
                // The field must also end within its section, or a heading that fits its field
                // would still run into what is printed below.
                EXPECT_LE(e.rect.bottom(), s.height);
            }
        }
        EXPECT_EQ(headings, 4);
    }
}
