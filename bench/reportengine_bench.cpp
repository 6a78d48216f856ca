// A report over 100,000 sale items rendered to PDF by the report engine
// (query, selection, a group per sale with its total, the detail lines, the
// pages), against the same SQL query run raw and QPainter drawing the same
// number of text lines into a PDF, in the same run.
// Goal: the report within three times the raw run.
#include <benchmark/benchmark.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "libs/reportmodule/engine/engine.h"
#include "tests/support/tempfolder.h"

// Its own namespace: the benches compile in batches.
namespace reportengine_bench {

namespace {

// Items must divide evenly by ItemsPerSale: 100,000 / 4 gives 25,000 sale headers. With a
// remainder the last items would have no header and the join would drop them.
constexpr int Items = 100000, ItemsPerSale = 4;

// The aliases are the names the definition uses in braces, so the two must agree. The raw run
// reads the same query by position: 2 is PLU, 3 Quantity, 4 LinePrice.
const char kQuery[] = R"(SELECT i."ID" AS "tblSaleItems.ID", i."SaleID" AS "tblSaleItems.SaleID",
  i."PLU" AS "tblSaleItems.PLU", i."Quantity" AS "tblSaleItems.Quantity", i."LinePrice" AS "tblSaleItems.LinePrice",
  h."DateTime" AS "tblSaleHeader.DateTime"
  FROM "tblSaleItems" i JOIN "tblSaleHeader" h ON h."ID" = i."SaleID")";

// The %1 is filled with the query, which sits in CDATA and so needs no escaping; outside it the
// text must be valid XML, hence the &lt;. The selection is evaluated for every row but drops none,
// as the dates all fall in March 2004 and the PLUs end at 500. Report and raw run therefore print
// the same 100,000 items. The scale of 0.01 turns a LinePrice of 550 into 5.50.
const char kDefinition[] = R"(<report>
  <query><![CDATA[%1]]></query>
  <fields><field name="tblSaleHeader.DateTime" type="datetime"/></fields>
  <selection>{tblSaleHeader.DateTime} in DateTime(2004,3,1,0,0,0) to DateTime(2004,4,1,0,0,0) and {tblSaleItems.PLU} &lt; 20001</selection>
  <group by="{tblSaleItems.SaleID}"/>
  <section kind="pageheader" height="16"><text x="0" y="0" width="300" height="14">Sale items</text></section>
  <section kind="detail" height="12">
    <field x="0" y="0" width="60" height="12">{tblSaleItems.PLU}</field>
    <field x="60" y="0" width="60" height="12" align="right">{tblSaleItems.Quantity}</field>
    <field x="120" y="0" width="80" height="12" align="right" decimals="2" scale="0.01">{tblSaleItems.LinePrice}</field>
  </section>
  <section kind="groupfooter" group="1" height="12">
    <field x="120" y="0" width="80" height="12" align="right" decimals="2" scale="0.01">Sum({tblSaleItems.LinePrice}, {tblSaleItems.SaleID})</field>
  </section>
  <section kind="pagefooter" height="12">
    <field x="0" y="0" width="500" height="12" align="right">'Page ' + ToText(PageNumber) + ' of ' + ToText(TotalPageCount)</field>
  </section>
</report>)";

// Writes the database and the report definition once, in a temporary folder; raw() and report()
// can then run repeatedly over the same files.
struct Site {
    testsupport::TempProgramFolder folder;
    QString db;
    Site() {
        // SQLite creates a missing database file but not a missing folder.
        QDir().mkpath(folder.file("Corvix32DB"));
        db = folder.file("Corvix32DB/CorvixDB.db");
        {
            // The connection and its query live in a block of their own: both must be gone before
            // removeDatabase(), or Qt warns that the connection is still in use.
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "bench-fill");
            c.setDatabaseName(db);
            c.open();
            QSqlQuery q(c);
            q.exec(R"(CREATE TABLE "tblSaleHeader" ("ID" INTEGER PRIMARY KEY, "DateTime" TIMESTAMP))");
            q.exec(R"(CREATE TABLE "tblSaleItems" ("ID" INTEGER PRIMARY KEY, "SaleID" INTEGER, "PLU" INTEGER, "Quantity" FLOAT, "LinePrice" INTEGER))");
            c.transaction();
            q.prepare(R"(INSERT INTO "tblSaleHeader" VALUES (?, ?))");
            for (int s = 1; s <= Items / ItemsPerSale; ++s) {
                q.addBindValue(s);
                q.addBindValue(QStringLiteral("2004-03-%1 12:00:00").arg(1 + s % 28, 2, 10, QChar('0')));
                q.exec();
            }
            q.prepare(R"(INSERT INTO "tblSaleItems" VALUES (?, ?, ?, ?, ?))");
            for (int i = 1; i <= Items; ++i) {
                q.addBindValue(i);
                // Four items in a row share a sale: items 1 to 4 go to sale 1, item 5 to sale 2,
                // item 100,000 to sale 25,000.
                q.addBindValue(1 + (i - 1) / ItemsPerSale);
                q.addBindValue(1 + i % 500);
                q.addBindValue(1 + i % 3);
                q.addBindValue(100 + i % 900);
                q.exec();
            }
            c.commit();
        }
        QSqlDatabase::removeDatabase("bench-fill");
        QDir().mkpath(folder.file("_45BK"));
        // The file is closed when the constructor ends, so the definition is fully written before
        // report() can open it.
        QFile f(folder.file("_45BK/bench.bkr"));
        f.open(QIODevice::WriteOnly);
        f.write(QString::fromLatin1(kDefinition).arg(QLatin1String(kQuery)).toUtf8());
    }

    // The raw anchor: the query read row by row and one text line drawn per
    // item, 60 lines to an A4 page.
    double raw() {
        // The time covers opening the database, the query, the drawing and the closing of the PDF,
        // since it is read only after the inner block has ended.
        QElapsedTimer t;
        t.start();
        {
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "bench-raw");
            c.setDatabaseName(db);
            c.open();
            QSqlQuery q(c);
            q.setForwardOnly(true);
            q.exec(kQuery);
            QPdfWriter w(folder.file("raw.pdf"));
            // At 72 dots per inch one unit is one point, so the coordinates below are points. It
            // must be set before the painter starts on the writer.
            w.setResolution(72);
            w.setPageSize(QPageSize(QPageSize::A4));
            // Declared after the writer and so destroyed before it, which finishes the PDF while
            // the writer still exists.
            QPainter p(&w);
            int line = 0;
            while (q.next()) {
                // The page is broken only when another row needs it, so no empty page follows the
                // last row. The 60th line ends at 36 + 59 * 12 + 12 = 756, within the 842 points
                // of an A4 page; 100,000 rows take 1,667 pages.
                if (line == 60) {
                    w.newPage();
                    line = 0;
                }
                const QString text = q.value(2).toString() + ' ' + q.value(3).toString() + ' ' + q.value(4).toString();
                p.drawText(QRectF(36, 36 + 12 * line, 400, 12), Qt::AlignLeft | Qt::AlignVCenter, text);
                ++line;
            }
        }
        QSqlDatabase::removeDatabase("bench-raw");
        return double(t.nsecsElapsed()) / 1e9;
    }

    // Starts with a new engine each time, so its setup counts too. Definition, database path and
    // output must all be set before Execute().
    double report() {
        QElapsedTimer t;
        t.start();
        reportmodule::engine::ReportEngine e;
        e.setReportName(folder.file("_45BK/bench.bkr"));
        e.Tables().Items(0).setPath(":Corvix32DB:");
        e.setOutput(reportmodule::engine::Output::toFile);
        e.setOutputFile(folder.file("report.pdf"));
        e.Execute();
        return double(t.nsecsElapsed()) / 1e9;
    }
};

void BM_ReportToPdfAgainstRawQueryAndDrawing(benchmark::State& state) {
    Site site;
    double raw = 0, report = 0;
    for (auto _ : state) {
        // Both runs happen in each iteration, so a slow spell of the machine is likelier to touch
        // both sides than to distort the ratio.
        raw += site.raw();
        report += site.report();
    }
    state.counters["raw_s"] = raw / double(state.iterations());
    state.counters["report_s"] = report / double(state.iterations());
    // Taken from the sums over all iterations: 2 s raw and 5 s for the report give 2.5, within the
    // goal of three.
    state.counters["ratio"] = raw > 0 ? report / raw : 0;
}
BENCHMARK(BM_ReportToPdfAgainstRawQueryAndDrawing)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

} // namespace reportengine_bench
