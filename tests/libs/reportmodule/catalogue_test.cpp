// Every report of the catalogue through the report form over a sales
// database of a few hundred sales: what each run asks of the engine (file,
// selection lines, formula fields, title), and each report rendered to PDF,
// its first page turned into PNG and read back. The PDFs and PNGs are kept
// in the build folder (rendered/) to look at.

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <iostream>

#include "libs/reportmodule/engine/engine.h"
#include "libs/reportmodule/freportmain.h"
#include "libs/reportmodule/fselector.h"
#include "libs/reportmodule/reportlists.h"
#include "tests/libs/reportmodule/reportfixture.h"
#include "tests/support/fixedclock.h"

using namespace reportmodule;

namespace {

// Builds the DateTime expression exactly as the form must write it, with numbers unpadded:
// dt(2004, 3, 1, 0, 0, 0) gives
// DateTime(ToNumber(2004),ToNumber(3),ToNumber(1),ToNumber(0),ToNumber(0),ToNumber(0)). The
// comparisons are textual, so spacing and order count.
QString dt(int y, int m, int d, int h, int mi, int s) {
    return QStringLiteral("DateTime(ToNumber(%1),ToNumber(%2),ToNumber(%3),ToNumber(%4),ToNumber(%5),ToNumber(%6))")
        .arg(y).arg(m).arg(d).arg(h).arg(mi).arg(s);
}

// Leaves out media 65000 to 65524 and the four listed numbers: 1 and 3 pass, 99 does not, 65530
// passes and 65529 does not. The text begins with "and" without a blank before it, because the
// selection lines are compared character by character.
const QString kMedia = "and (({tblSaleMedia.MediaID} < 65000 or {tblSaleMedia.MediaID} > 65524) and "
                       "Not({tblSaleMedia.MediaID} in [99,100,9995,65529]))";

// The period every case sets: Monday 1 March 2004 00:00 to Monday 8 March.
const QString kStart = dt(2004, 3, 1, 0, 0, 0);
// The sales lie on 1 to 5 March, so the whole set falls inside the period.
const QString kEnd = dt(2004, 3, 8, 0, 0, 0);
// Must stay below kStart and kEnd: constants of one file are initialised from top to bottom, and
// an earlier place would build it from empty strings.
const QString kPeriod = "{tblSaleHeader.DateTime} in " + kStart + " to " + kEnd;

// A sales database of the site: 3 locations with 2 tills each, 3 clerks,
// 20 PLUs in 4 categories (one an instruction category), 3 price levels,
// cash, card and an excluded media, 2 member types with 5 members, over
// 5 days of 60 sales each; clock data, takings, tips, families, recipes.
void fillSales(reporttest::ReportFolder& f) {
    // One transaction around all inserts; otherwise SQLite would commit each of the many
    // statements on its own, which is far slower.
    auto& db = f.db();
    db.transaction();
    f.exec("INSERT INTO tblLocation VALUES (1, 'Bar'), (2, 'Bistro'), (3, 'Deck')");
    f.exec("INSERT INTO tblTill VALUES (1, 'Bar Till'), (2, 'Bar Till 2'), (3, 'Bistro Till'), (4, 'Bistro Till 2'), "
           "(5, 'Deck Till'), (6, 'Deck Till 2')");
    f.exec("INSERT INTO Clerks (ID, Name) VALUES (1, 'Ann'), (2, 'Ben'), (3, 'Cy')");
    f.exec("INSERT INTO tblGroup VALUES (1, 'Drinks'), (2, 'Food')");
    // The last column marks instruction categories. Only "Notes" has it, so reports that ask for
    // Instruction = 0 must drop PLUs 19 and 20.
    f.exec("INSERT INTO tblCategory VALUES (1, 'Beer', 1, 0), (2, 'Wine', 1, 0), (3, 'Mains', 2, 0), (4, 'Notes', 2, 1)");
    f.exec("INSERT INTO tblPLV (ID, Description) VALUES (1, 'Normal'), (2, 'Happy Hour'), (3, 'Staff')");
    // Media 99 is one of the numbers that the media condition excludes.
    f.exec("INSERT INTO tblMedia VALUES (1, 'Cash'), (3, 'Card'), (99, 'Rounding')");
    f.exec("INSERT INTO tblStockFamily VALUES (1, 'Bar Stock'), (2, 'Kitchen Stock')");
    f.exec("INSERT INTO tblMemberType VALUES (1, 'Gold'), (2, 'Staff Club')");
    // Members 1 to 3 are Gold and 4 and 5 Staff Club. Member 5 alone has a zero balance, which
    // gives the balance report's "no zeros" choice something to leave out.
    for (int c = 1; c <= 5; ++c)
        f.exec("INSERT INTO tblCustomer (ID, Name, PhoneH, PhoneW, MemberID, MemberType, \"Limit\", Balance, Points) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {c, QStringLiteral("Member %1").arg(c), "555-010" + QString::number(c), "555-020" + QString::number(c), 100 + c,
                c <= 3 ? 1 : 2, 50000, c == 5 ? 0 : c * 1000, c * 10});
    // The position decides the PLU number and with it the category: Lager is 1, Merlot 6, Burger
    // 11, No Ice 19. The cases look for these names in the PDFs, so reordering them moves products
    // between reports.
    static const char* names[] = {"Lager", "Stout", "Cider", "IPA", "Pilsner", "Merlot", "Shiraz", "Rose",
                                  "Chardonnay", "Bubbly", "Burger", "Steak", "Pasta", "Salad", "Fish",
                                  "Curry", "Pie", "Soup", "No Ice", "Extra Hot"};
    for (int p = 1; p <= 20; ++p) {
        QString sql = "INSERT INTO tblPLU (ID, Description, CategoryID, Barcode, PLV1, PLV2, PLV3, Cost) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
        const int category = p <= 5 ? 1 : p <= 10 ? 2 : p <= 18 ? 3 : 4;
        // Prices are whole numbers rising by 50: Lager is 450, Burger 950, Soup 1300, and the two
        // instructions cost nothing.
        const int price = p <= 18 ? 400 + 50 * p : 0;
        f.exec(sql, {p, names[p - 1], category, QStringLiteral("9300%1").arg(p, 4, 10, QChar('0')), price, price - 100,
                     price / 2, p <= 18 ? price / 3 : 0});
        // Families follow the number too: 1 to 10 are Bar Stock, 11 to 20 Kitchen Stock.
        f.exec("INSERT INTO tblPLUFamily (FamilyID, PLUID) VALUES (?, ?)", {p <= 10 ? 1 : 2, p});
    }
    f.exec("INSERT INTO tblIngredients (ID, Name, UnitLabel, Cost) VALUES (1, 'Beef Patty', 'each', 150), "
           "(2, 'Bun', 'each', 30), (3, 'Beef Steak', 'kg', 2200), (4, 'Keg Lager', 'litre', 300)");
    // Ties recipes to PLU numbers: Burger (11) takes a patty and a bun, Steak (12) 0.3 kg and
    // Lager (1) 0.57 litre. Reports 20 and 23 look for the first two products' ingredients.
    f.exec("INSERT INTO tblRecipeItems (PLUID, IngredientID, Quantity) VALUES (11, 1, 1), (11, 2, 1), (12, 3, 0.3), (1, 4, 0.57)");
    // A fixed seed makes each run produce the same sales, so the expected texts stay true.
    unsigned seed = 12345;
    // Returns 0 to n - 1 from the upper bits of the state; the unsigned arithmetic may wrap
    // without harm. Each call advances the state, so adding, removing or moving one call changes
    // all values drawn after it.
    auto rnd = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(n));
    };
    int sale = 0;
    for (int day = 1; day <= 5; ++day) {
        for (int clerk = 1; clerk <= 3; ++clerk) {
            // Each clerk works 8 hours 30 minutes: Ann from 09:00 to 17:30, Ben from 10:00 to
            // 18:30. That is the 510 minutes the Clerk Clock On case looks for.
            const QString on = QStringLiteral("2004-03-%1 %2:00:00").arg(day, 2, 10, QChar('0')).arg(8 + clerk, 2, 10, QChar('0'));
            const QString off = QStringLiteral("2004-03-%1 %2:30:00").arg(day, 2, 10, QChar('0')).arg(16 + clerk);
            // Two rows per shift: type 0 clocks on and type 1 clocks off.
            f.exec("INSERT INTO tblClerkClockData (ClerkID, TillID, LocationID, Type, DateTime) VALUES (?, 1, 1, 0, ?), (?, 1, 1, 1, ?)",
                   {clerk, on, clerk, off});
            f.exec("INSERT INTO tblTakings (DateTime, TillID, LocationID, ClerkID, Takings) VALUES (?, 1, 1, ?, ?)",
                   {off, clerk, 20000 + 1000 * clerk});
            f.exec("INSERT INTO tblTips (DateTime, ClerkID, TipAmount, TipType) VALUES (?, ?, ?, ?)", {off, clerk, 250 * clerk, clerk % 2});
        }
        for (int n = 0; n < 60; ++n) {
            ++sale;
            const int till = 1 + rnd(6);
            // Integer division pairs the tills with their locations: 1 and 2 give 1, 3 and 4 give
            // 2, 5 and 6 give 3.
            const int location = (till + 1) / 2;
            const int clerk = 1 + rnd(3);
            // Roughly one sale in four has a member; 0 means none.
            const int member = rnd(4) == 0 ? 1 + rnd(5) : 0;
            // Drawn apart from the member, and only from 1 to 4, so Member 5 never has an account
            // sale.
            const int account = rnd(6) == 0 ? 1 + rnd(4) : 0;
            // Times run from 10:00:00 to 21:59:59, so no sale falls near midnight or the 06:00
            // trade day start.
            const QString when = QStringLiteral("2004-03-%1 %2:%3:%4")
                                     .arg(day, 2, 10, QChar('0'))
                                     .arg(10 + rnd(12), 2, 10, QChar('0'))
                                     .arg(rnd(60), 2, 10, QChar('0'))
                                     .arg(rnd(60), 2, 10, QChar('0'));
            // The visible sale number is 1000 plus the row number, so the first sale is 1001,
            // which the audit summary looks for. About a third of the account sales get a previous
            // balance of 0, as material for the "last zero balance" statement. The braced values
            // are evaluated from left to right, which keeps the random sequence fixed.
            f.exec("INSERT INTO tblSaleHeader (ID, DateTime, SaleID, TillID, LocationID, PLV, ClerkID, MemberID, AccountID, "
                   "AwardedPoints, PreviousBalance) VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?)",
                   {sale, when, 1000 + sale, till, location, clerk, member, account, member ? 5 : 0,
                    account ? (rnd(3) == 0 ? 0 : 1000 * account) : 0});
            int total = 0;
            const int items = 1 + rnd(4);
            for (int i = 0; i < items; ++i) {
                const int plu = 1 + rnd(20);
                const int qty = 1 + rnd(3);
                const int level = 1 + rnd(3);
                // Level 2 takes 100 off each unit, while level 3 is charged like level 1: two
                // Lagers at level 2 cost (450 - 100) * 2 = 700. Instructions add nothing to the
                // total.
                const int price = plu <= 18 ? (400 + 50 * plu - (level == 2 ? 100 : 0)) * qty : 0;
                total += price;
                f.exec("INSERT INTO tblSaleItems (SaleID, PLU, Quantity, LinePrice, ClerkID, PriceLevel) VALUES (?, ?, ?, ?, ?, ?)",
                       {sale, plu, qty, price, clerk, level});
            }
            if (rnd(2)) {
                f.exec("INSERT INTO tblSaleMedia (SaleID, MediaID, Amount) VALUES (?, 1, ?)", {sale, total});
            } else {
                // A card sale also gets a zero row of the excluded media 99. A report that forgot
                // the media condition would meet such a sale twice.
                f.exec("INSERT INTO tblSaleMedia (SaleID, MediaID, Amount) VALUES (?, 3, ?), (?, 99, 0)", {sale, total, sale});
            }
        }
    }
    // Other connections to the database see the rows only from here on.
    db.commit();
}

// One run of a report: how to fill in the form, then what the engine must have been told and what
// the first PDF page must show. A report has several cases where its choices lead to different
// report files or conditions.
struct Case {
    const char* name;
    int report;
    // Naming the fixture with "class" declares it here, since it is defined only further down.
    std::function<void(class CatalogueTest&, TfrmReportMain&)> setUp;
    const char* file;
    QStringList selection;                          // main report's lines after the run
    std::vector<std::pair<QString, QString>> formulas;  // name -> one line
    const char* title;
    const char* bodyText;                           // text the PDF's body shows
    // Defaults to no lines, so only a case that expects a group condition has to name it.
    QStringList groupSelection = {};
};

// Holds the steps the cases share for operating the form. The static helpers are public because
// the setup lambdas, which are not members, call them.
class CatalogueTest : public ::testing::Test {
public:
    // Chooses by the entry's ID and not by its position, so cases can name locations, categories
    // or special entries such as -999 directly.
    static void pick(QComboBox* combo, int id) {
        const int index = ComboIndexOfID(combo, id);
        ASSERT_GE(index, 0) << "no choice " << id;
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for the user's own choice, so it
        // is sent by hand for handlers that listen to it.
        emit combo->activated(index);
    }
    // Picks names in the n-th selector list, counted from 1. Unchecking "All" opens the selector,
    // and that call returns only when the dialog closes, so the work inside the dialog must be
    // queued beforehand.
    static void select(TfrmReportMain& form, int n, const QStringList& names) {
        // A zero timer fires in the dialog's own event loop, when frmSelector is already set.
        // Capturing by reference is fine because the lambda runs before select returns.
        QTimer::singleShot(0, [&] {
            TfrmSelector* d = frmSelector;
            ASSERT_NE(d, nullptr);
            // Names that are not in the list are passed over without a failure; the case then
            // shows it in its selection line.
            for (int i = 0; i < d->ltbAvailable->count(); ++i)
                if (names.contains(d->ltbAvailable->item(i)->text())) d->ltbAvailable->item(i)->setSelected(true);
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        });
        form.fmeListSelector[n - 1]->chbAll->setChecked(false);
    }
    // Date and time are separate fields, so both are set for each end and the clock part is
    // exactly midnight. Without arguments it is the period behind kPeriod.
    static void period(TfrmReportMain& form, QDate from = QDate(2004, 3, 1), QDate to = QDate(2004, 3, 8)) {
        form.dtpDTSDate[0]->setDateTime(QDateTime(from, QTime(0, 0)));
        form.dtpDTSTime[0]->setDateTime(QDateTime(from, QTime(0, 0)));
        form.dtpDTSDate[1]->setDateTime(QDateTime(to, QTime(0, 0)));
        form.dtpDTSTime[1]->setDateTime(QDateTime(to, QTime(0, 0)));
    }

protected:
    void SetUp() override { fillSales(folder); }

    std::unique_ptr<TfrmReportMain> prepared() {
        auto form = std::make_unique<TfrmReportMain>(nullptr);
        form->ReportListMode = 1;
        // Date values count days, so 0.25 is six hours. It is set before Prepare, and the weekly
        // reports show it in their end time of 06:00.
        form->TradeDayStart = platform::toDateValue(QDate(2004, 3, 1)) + 0.25;  // Monday 06:00
        form->Prepare();
        return form;
    }
    // Finds the report by the number kept in the tree item's data. Making the item current lets
    // the form set ReportNumber, and the check below catches both a missing entry and a form that
    // did not react.
    static void choose(TfrmReportMain& form, int report) {
        for (int i = 0; i < form.trvReports->topLevelItemCount(); ++i)
            if (form.trvReports->topLevelItem(i)->data(0, Qt::UserRole).toInt() == report)
                form.trvReports->setCurrentItem(form.trvReports->topLevelItem(i));
        ASSERT_EQ(form.ReportNumber, report);
    }
    // Runs a command line tool and returns its standard output. The tool must be on the search
    // path; one that cannot start, takes over 30 seconds or exits with an error fails the test.
    static QString run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << " " << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The same queries with their bound values, straight through Qt SQL on
    // the same database, every value of every row read once.
    double rawSeconds(const std::vector<engine::ReportEngine::RanQuery>& queries) {
        // The timing covers preparing, binding, running and reading, so it is a floor to hold the
        // engine's own time against.
        QElapsedTimer timer;
        timer.start();
        for (const auto& ran : queries) {
            QSqlQuery q(folder.db());
            // Forward only, so Qt need not keep the rows already passed and the figure is not
            // inflated by caching.
            q.setForwardOnly(true);
            EXPECT_TRUE(q.prepare(ran.sql)) << q.lastError().text().toStdString();
            for (auto it = ran.bound.begin(); it != ran.bound.end(); ++it) q.bindValue(it.key(), it.value());
            EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
            const int n = q.record().count();
            while (q.next())
                for (int i = 0; i < n; ++i) (void)q.value(i);
        }
        return double(timer.nsecsElapsed()) / 1e9;
    }

    // Stops the program's time at 9 March 2004, 14:30, the day after the period ends, so the
    // defaults and dates on the reports do not depend on the day of the run. It comes before the
    // member below, which takes its address.
    testsupport::FixedClock friday{QDateTime(QDate(2004, 3, 9), QTime(14, 30))};
    platform::ScopedClock clock{&friday};
    reporttest::ReportFolder folder;
};

using F = std::vector<std::pair<QString, QString>>;
// Setup for the cases that need only the period and leave each choice at its default.
auto all = [](CatalogueTest&, TfrmReportMain& f) { CatalogueTest::period(f); };

// Runs each case twice on the same engine: first through the form, to compare what it asked for,
// then into a PDF, to check what comes out. All cases share one filled database but get a form
// each.
TEST_F(CatalogueTest, EveryReportRunsItsBranchAndRendersToPdf) {
    // Bar and Deck are locations 1 and 3; the selector's names must arrive as these IDs.
    const QString loc13 = " and {tblLocation.ID} in [1,3]";
    const Case cases[] = {
        {"1 by PLU", 1, [](CatalogueTest&, TfrmReportMain& f) { pick(f.cbxComboSelection[0], 1); }, "_45BK_11.bkr", {},
         {{"PLNumber1", "ToNumber(1)"}, {"FilterString", "'Category - <ALL>'+ Chr(13)+'Price Level - 1,2,3,4'"}},
         "Price List", "Lager"},
        {"1 by category", 1, [](CatalogueTest&, TfrmReportMain& f) {
             // The "All" box of a combo has to be cleared before a single entry counts. Narrowing
             // to one category also switches from _45BK_11.bkr to _45BK_9.bkr.
             f.chbComboSelection[1]->setChecked(false);
             pick(f.cbxComboSelection[1], 3);
         }, "_45BK_9.bkr", {"{tblCategory.ID} = 3"}, {{"15StrCategory", "ToNumber(789)"}}, "Price List", "Burger"},
        {"2", 2, [](CatalogueTest& t, TfrmReportMain& f) { period(f); select(f, 1, {"Bar", "Deck"}); },
         "_45BK_8.bkr", {kPeriod + loc13}, {{"CostMode", "ToNumber(1)"}, {"FilterString", "'Location - Bar, Deck' + Chr(13) +'Price Level - <ALL>'"}},
         "PLU Sales by Price Level", "Happy Hour"},
        {"3 all", 3, all, "_45BK_2.bkr", {kPeriod + kMedia}, {{"FilterString", "'Locations - <ALL>'"}},
         "Average Hourly Sales", "Bistro"},
        {"3 consolidated", 3, [](CatalogueTest&, TfrmReportMain& f) {
             period(f);
             f.chbComboSelection[0]->setChecked(false);
             // -999 is the ID of the consolidated entry. It selects another report file but adds
             // no location condition, unlike a real location.
             pick(f.cbxComboSelection[0], -999);
         }, "_45BK_1.bkr", {kPeriod + kMedia}, {{"FilterString", "'Locations - <ALL Consolidated>'"}}, "Average Hourly Sales", "12:00 - 13:00"},
        {"3 one location", 3, [](CatalogueTest&, TfrmReportMain& f) {
             period(f);
             f.chbComboSelection[0]->setChecked(false);
             pick(f.cbxComboSelection[0], 2);
         }, "_45BK_2.bkr", {"{tblLocation.ID} = 2 and " + kPeriod + kMedia}, {{"FilterString", "'Locations - Bistro'"}},
         "Average Hourly Sales", "Bistro"},
        {"4", 4, [](CatalogueTest&, TfrmReportMain& f) { period(f); select(f, 1, {"Mains"}); }, "_45BK_7.bkr",
         {kPeriod + " and {tblCategory.ID} in [3]"}, {{"FilterString", "'Category - Mains'"}}, "PLU Hourly Sales", "Steak"},
        {"5", 5, all, "_45BK_3.bkr", {kPeriod + kMedia}, {{"FilterString", "''"}}, "Average Sales per Day", "2004-03-03"},
        {"6", 6, all, "_45BK_6.bkr", {kPeriod}, {{"18StrTransactions", "ToNumber(990)"}},
         "Media, Clerk & Group Summary", "Cash"},
        {"7", 7, [](CatalogueTest&, TfrmReportMain& f) { period(f); select(f, 1, {"Ben"}); }, "_45BK_4.bkr",
         {"{tblClerkClockData.DateTime} in " + kStart + " to " + kEnd + " and {Clerks.ID} in [2]"},
         {{"12StrMinutes", "ToNumber(868)"}}, "Clerk Clock On", "510"},
        {"9 summary", 9, [](CatalogueTest&, TfrmReportMain& f) { period(f); pick(f.cbxComboSelection[2], 2); },
         "_45BK_13.bkr", {kPeriod}, {{"DetailNumber", "ToNumber(2)"}}, "PLU Family Sales by Clerk", "Kitchen Stock"},
        {"10 data", 10, [](CatalogueTest&, TfrmReportMain& f) { period(f); pick(f.cbxComboSelection[1], 1); },
         "_45BK_14a.bkr", {kPeriod + kMedia}, {{"15StrPercentTotalSales", "ToNumber(826)"}}, "Location Sales Comparison", "Deck"},
        {"10 chart", 10, [](CatalogueTest&, TfrmReportMain& f) {
             period(f);
             pick(f.cbxComboSelection[1], 2);
             select(f, 1, {"Bar", "Deck"});
         }, "_45BK_14b.bkr", {kPeriod + loc13 + kMedia}, {{"11StrLocation", "ToNumber(846)"}}, "Location Sales Comparison", "Deck"},
        {"11 detailed", 11, [](CatalogueTest&, TfrmReportMain& f) { period(f); pick(f.cbxComboSelection[1], 1); },
         "_45BK_15b.bkr", {kPeriod}, {{"19StrTaxInc", "ToNumber(924)"}}, "Audit Summary/Detailed", "Burger"},
        {"11 summary", 11, [](CatalogueTest&, TfrmReportMain& f) { period(f); pick(f.cbxComboSelection[1], 2); },
         "_45BK_15a.bkr", {kPeriod}, {{"17StrLocation", "ToNumber(846)"}}, "Audit Summary/Detailed", "1001"},
        {"12 quantity over 8", 12, [](CatalogueTest&, TfrmReportMain& f) {
             period(f);
             pick(f.cbxComboSelection[1], 2);
             // The limit becomes a condition on groups and not on rows: it is the sum of
             // quantities that must exceed 8. This is the only case with a group selection.
             f.edtEditSelection[2]->setText("8");
         }, "_45BK_16.bkr", {kPeriod}, {{"FilterString", "'Location - <ALL>' + Chr(13) +'Item Quantity Greater than - 8'"}},
         "Exception Sales", "Bar", {"Sum ({tblSaleItems.Quantity}, {tblSaleItems.ID}) > ToNumber(8)"}},
        {"13 all clerks", 13, all, "_45BK_17.bkr", {""}, {{"06StartDate", kStart}, {"FilterString", "'Clerks - <ALL>'"}},
         "Cash Up", "Ann"},
        {"13 two clerks", 13, [](CatalogueTest&, TfrmReportMain& f) { period(f); select(f, 1, {"Ann", "Cy"}); },
         "_45BK_17.bkr", {"{Clerks.ID} in [1,3]"}, {{"FilterString", "'Clerks - Ann, Cy'"}}, "Cash Up", "Cy"},
        {"14 by quantity", 14, [](CatalogueTest&, TfrmReportMain& f) { period(f); pick(f.cbxComboSelection[1], 2); },
         "_45BK_18b.bkr", {kPeriod + " and {tblCategory.Instruction} = 0"},
         {{"FilterString", "'Location - <ALL>' + Chr(13) +'Sort By - Item Quantity'"}}, "Top Selling Products", "Steak"},
        {"14 by margin", 14, [](CatalogueTest&, TfrmReportMain& f) { period(f); pick(f.cbxComboSelection[1], 3); },
         "_45BK_18c.bkr", {kPeriod + " and {tblCategory.Instruction} = 0"}, {}, "Top Selling Products", "Fish"},
        {"15", 15, [](CatalogueTest&, TfrmReportMain& f) {
             // This report uses only the start: it selects all sales before 4 March and leaves the
             // end formula empty, so the latest date it can show is 3 March.
             f.dtpDTSDate[0]->setDateTime(QDateTime(QDate(2004, 3, 4), QTime(0, 0)));
             f.dtpDTSTime[0]->setDateTime(QDateTime(QDate(2004, 3, 4), QTime(0, 0)));
         }, "_45BK_19.bkr", {"{tblSaleHeader.DateTime} < " + dt(2004, 3, 4, 0, 0, 0) + " and {tblCategory.Instruction} = 0"},
         {{"06StartDate", dt(2004, 3, 4, 0, 0, 0)}, {"07EndDate", ""}}, "Slow Moving Products", "03/03/2004"},
        {"16 data, start a day after the week start", 16, [](CatalogueTest&, TfrmReportMain& f) {
             // Tuesday 2 to Saturday 6 March must be widened to whole weeks: the expected
             // selection and both date formulas run from Monday 1 to Monday 8 March.
             period(f, QDate(2004, 3, 2), QDate(2004, 3, 6));
             pick(f.cbxComboSelection[1], 1);
         }, "_45BK_20a.bkr", {kPeriod + kMedia}, {{"WeekStartNumber", "ToNumber(2)"}, {"06StartDate", kStart}, {"07EndDate", kEnd}},
         "Average Sales per Customer", "2004-03-01"},
        {"16 chart", 16, [](CatalogueTest&, TfrmReportMain& f) {
             // The same widening for the chart, whose file names its date formulas differently
             // (12StartDate and 13EndDate).
             period(f, QDate(2004, 3, 2), QDate(2004, 3, 6));
             pick(f.cbxComboSelection[1], 2);
         }, "_45BK_20b.bkr", {kPeriod + kMedia},
         {{"WeekStartNumber", "ToNumber(2)"}, {"12StartDate", kStart}, {"13EndDate", kEnd}, {"02StrReportHeader", "ToNumber(886)"},
          {"10StrFilters", "ToNumber(848)"}}, "Average Sales per Customer", "Mon"},
        {"17", 17, [](CatalogueTest&, TfrmReportMain& f) { period(f); select(f, 1, {"Bistro"}); }, "_45BK_21.bkr",
         {"(({tblSaleMedia.MediaID} < 65000 or {tblSaleMedia.MediaID} > 65524) and Not({tblSaleMedia.MediaID} in "
          "[99,100,9995,65529])) and ({tblSaleHeader.DateTime} in " + kStart + " to " + kEnd + ") and {tblLocation.ID} in [2]"},
         {{"12StrTill", "ToNumber(915)"}}, "Till Media", "Bistro Till"},
        {"18", 18, [](CatalogueTest&, TfrmReportMain& f) {
             // Both ends are replaced: the start goes back from Wednesday 3 to Monday 1 March, and
             // the end asked for, 20 April, gives way to 7 March 06:00.
             f.dtpDTSDate[0]->setDateTime(QDateTime(QDate(2004, 3, 3), QTime(0, 0)));
             f.dtpDTSTime[0]->setDateTime(QDateTime(QDate(2004, 3, 3), QTime(0, 0)));
             f.dtpDTSDate[1]->setDateTime(QDateTime(QDate(2004, 4, 20), QTime(0, 0)));
         }, "_45BK_22.bkr", {"{tblSaleHeader.DateTime} in " + kStart + " to " + dt(2004, 3, 7, 6, 0, 0)},
         {{"26StrFamilyTotal", "ToNumber(909)"}}, "Weekly Sales Quantity Summary", "Bar Stock"},
        {"20", 20, [](CatalogueTest&, TfrmReportMain& f) {
             // Only the start is set; the same one-week end at 7 March 06:00 must follow from it.
             f.dtpDTSDate[0]->setDateTime(QDateTime(QDate(2004, 3, 1), QTime(0, 0)));
             f.dtpDTSTime[0]->setDateTime(QDateTime(QDate(2004, 3, 1), QTime(0, 0)));
             select(f, 1, {"Kitchen Stock"});
         }, "_45BK_24.bkr", {"{tblSaleHeader.DateTime} in " + kStart + " to " + dt(2004, 3, 7, 6, 0, 0) + " and {tblStockFamily.ID} in [2]"},
         {{"FilterString", "'Family - Kitchen Stock'"}}, "Weekly Usage Quantity Summary", "Beef Patty"},
        {"21 levels 3 and 1 by description", 21, [](CatalogueTest&, TfrmReportMain& f) {
             // Asked for as Staff, then Normal, yet expected as 1,3: the order of the list counts
             // and not that of the choice. Price level places that stay unused are given -1.
             select(f, 2, {"Staff", "Normal"});
             pick(f.cbxComboSelection[2], 2);
         }, "_45BK_25.bkr", {""},
         {{"PLNumber1", "ToNumber(1)"}, {"PLNumber2", "ToNumber(3)"}, {"PLNumber3", "ToNumber(-1)"}, {"PLNumber5", "ToNumber(-1)"},
          {"SortBy", "{tblPLU.Description}"},
          {"FilterString", "'Category - <ALL>'+ Chr(13)+'Price Level - 1,3'+Chr (13)+'Sort By - Description'"}},
         "PLU List with GM", "Chardonnay"},
        {"22", 22, [](CatalogueTest&, TfrmReportMain& f) { period(f); select(f, 2, {"Beer", "Wine"}); }, "_45BK_26.bkr",
         {kPeriod + " and {tblCategory.ID} in [1,2]"}, {{"FilterString", "'Location - <ALL>' + Chr(13) +'Category - Beer, Wine'"}},
         "PLU Sales with Gross Margins", "Merlot"},
        {"23", 23, all, "_45BK_27.bkr", {""}, {{"11StrPLU", "ToNumber(866)"}}, "Recipe Listing", "Beef Steak"},
        {"24 members only", 24, [](CatalogueTest&, TfrmReportMain& f) { select(f, 2, {"Member 2", "Member 3"}); },
         "_45BK_28.bkr", {"True", " and {tblCustomer.ID} in [2,3]"},
         {{"FilterString", "'Member Type - <ALL>' + Chr(13) +'Member - Member 2, Member 3'"}}, "Account Audit", "Member 2"},
        {"25", 25, [](CatalogueTest&, TfrmReportMain& f) { select(f, 1, {"Gold"}); }, "_45BK_29.bkr",
         {"({tblSaleHeader.AccountID} > ToNumber(0)) and {tblMemberType.ID} in [1]"},
         {{"FilterString", "'Member Type - Gold' + Chr(13) +'Member - <ALL>'"}}, "Member Account Summary", "555-0101"},
        {"26", 26, all, "_45BK_30.bkr", {"({tblSaleHeader.MemberID} > ToNumber(0)) and " + kPeriod},
         {{"FilterString", "'Location - <ALL>' + Chr(13) +'Member Type - <ALL>' + Chr(13) +'Member - <ALL>'"}},
         "Member Points Detailed", "Member 1"},
        {"27 date range, some members", 27, [](CatalogueTest&, TfrmReportMain& f) {
             period(f);
             pick(f.cbxComboSelection[2], 1);
             // The members narrow the selection line, but the filter text names only the report
             // type.
             select(f, 2, {"Member 1", "Member 2"});
         }, "_45BK_31.bkr",
         {"({tblSaleHeader.AccountID} > ToNumber(0)) and {tblSaleHeader.DateTime} in " + kStart + " to " + kEnd +
          " and {tblCustomer.ID} in [1,2]"},
         {{"LastZeroFlag", "ToNumber(1)"}, {"FilterString", "'Report Type - Date Range'"}}, "Account Itemised Statement", "Member 1"},
        {"27 last zero balance", 27, [](CatalogueTest&, TfrmReportMain& f) { period(f); pick(f.cbxComboSelection[2], 2); },
         "_45BK_31.bkr", {"({tblSaleHeader.AccountID} > ToNumber(0))"},
         {{"LastZeroFlag", "ToNumber(2)"}, {"06StartDate", "Minimum ({tblSaleHeader.DateTime})"},
          {"07EndDate", "Maximum ({tblSaleHeader.DateTime})"}}, "Account Itemised Statement", "Member 3"},
        {"28", 28, all, "_45BK_32.bkr", {"({tblSaleHeader.DateTime} in " + kStart + " to " + kEnd + ")"},
         {{"11StrLocation", "ToNumber(836)"}}, "Media by Till", "Deck Till 2"},
        {"29 no zeros, some of both", 29, [](CatalogueTest&, TfrmReportMain& f) {
             select(f, 1, {"Gold"});
             // Member 5 is Staff Club with a zero balance, so it fits neither the chosen type nor
             // "no zeros". Both conditions must still be written, joined by "and", and Member 1 is
             // what remains to be seen.
             select(f, 2, {"Member 1", "Member 5"});
             pick(f.cbxComboSelection[2], 2);
         }, "_45BK_33.bkr", {"{tblMemberType.ID} in [1] and {tblCustomer.ID} in [1,5]"},
         {{"ShowZeros", "ToNumber(2)"}, {"FilterString", "'Member Type - Gold' + Chr(13) +'Member - Member 1, Member 5'"}},
         "Account Balance", "Member 1"},
    };
    // File names are appended directly, so the path given by the build has to end with a slash.
    const QString artefacts = QStringLiteral(REPORT_ARTEFACTS);
    QDir().mkpath(artefacts);
    QString slowest;
    double slowestSeconds = 0, slowestRawSeconds = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Message boxes of an earlier case must not count against this one.
        folder.boxes.clear();
        // A fresh form for each case, so no choice or period carries over from the one before.
        auto form = prepared();
        choose(*form, c.report);
        c.setUp(*this, *form);
        // Cleared after the form is filled in, so the trace checked below holds only what
        // generating the report produced.
        ReportEngine->clearTrace();
        try {
            form->GenerateReport(0);
        } catch (const std::exception& ex) {
            // A report that throws fails its own case and the loop goes on, so one broken report
            // does not hide the results of the others.
            ADD_FAILURE() << ex.what();
            continue;
        }
        EXPECT_TRUE(folder.boxes.isEmpty()) << folder.boxes.join('\n').toStdString();
        engine::ReportEngine& e = *ReportEngine;
        EXPECT_EQ(e.ReportName(), folder.path() + "_45BK/" + c.file);
        // The count is checked on its own because joining hides a difference: no lines at all and
        // one empty line both join to "". Report 1 expects the former, report 13 with all clerks
        // the latter.
        EXPECT_EQ(e.selectionOf(0).size(), c.selection.size());
        EXPECT_EQ(e.selectionOf(0).join("\n").toStdString(), c.selection.join("\n").toStdString());
        EXPECT_EQ(e.groupSelectionOf(0).join("\n").toStdString(), c.groupSelection.join("\n").toStdString());
        // Only the formulas a case names are compared. The lines are joined, so an unexpected
        // second line fails as well, and an empty expectation means no text.
        for (const auto& [name, value] : c.formulas)
            EXPECT_EQ(e.formulaOf(0, name).join('\n').toStdString(), value.toStdString()) << name.toStdString();
        EXPECT_EQ(e.WindowStyle().Title().toStdString(), c.title);
        EXPECT_TRUE(e.trace().contains("Execute: " + QString::number(e.lastPageCount()) + " page(s)"));
        // The engine notes names it could not find in its trace, so this catches a formula or
        // field that the report file does not have.
        EXPECT_TRUE(e.trace().filter("not found").isEmpty()) << e.trace().filter("not found").join('\n').toStdString();

        // The same run into a PDF, its first page into PNG.
        const QString stem = QStringLiteral("report%1_%2").arg(c.report, 2, 10, QChar('0'))
                                 .arg(QString::fromUtf8(c.name).replace(QRegularExpression("[^A-Za-z0-9]+"), "_"));
        // The stem joins the two-digit report number and the case name with other characters
        // turned into underscores: "3 all" becomes report03_3_all.pdf. Case names must stay
        // distinct after that, or one file would overwrite another.
        const QString pdf = artefacts + stem + ".pdf";
        // The folder is kept between runs, so an old PDF could otherwise satisfy the checks when
        // nothing new was written.
        QFile::remove(pdf);
        // Only the output changes: the engine still holds the selection and formulas from the
        // form's run, so the PDF shows exactly what was just checked.
        e.setOutput(engine::Output::toFile);
        e.setOutputFile(pdf);
        QElapsedTimer timer;
        timer.start();
        try {
            e.Execute();
        } catch (const std::exception& ex) {
            ADD_FAILURE() << ex.what();
            continue;
        }
        const double seconds = e.lastRunSeconds();
        // Ensures that the run really asked the database, and that there is something to time
        // below.
        EXPECT_FALSE(e.lastQueries().empty());
        if (seconds > slowestSeconds) {
            slowestSeconds = seconds;
            slowest = QString::fromUtf8(c.name);
            // Measured only when a case becomes the slowest so far, so the two figures printed at
            // the end belong to the same report.
            slowestRawSeconds = rawSeconds(e.lastQueries());
        }
        // The final "-" sends the text to standard output, and -layout keeps words of one row
        // together, so titles and names of several words can be found. Only the first page is
        // read, so each body text must appear there.
        const QString text = run("pdftotext", {"-layout", "-f", "1", "-l", "1", pdf, "-"});
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.title))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.bodyText))) << c.bodyText << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression("Page 1 of \\d+"))) << text.toStdString();
        // The sales columns of these reports are the tax-inclusive line prices, and say so.
        if (QStringList{"_45BK_8.bkr", "_45BK_15a.bkr", "_45BK_15b.bkr", "_45BK_16.bkr"}.contains(QLatin1String(c.file))) {
            EXPECT_TRUE(text.contains("(Tax Inc.)")) << c.file << "\n" << text.toStdString();
        }
        // With -singlefile the tool writes the stem plus .png without a page number, which is the
        // name the next check looks for.
        run("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf, artefacts + stem});
        // A missing file has size 0, so this covers both no image and one with next to nothing in
        // it.
        EXPECT_GT(QFileInfo(artefacts + stem + ".png").size(), 2000);
        form.reset();
    }
    // The times are printed and not checked, so a slow machine cannot fail the test.
    std::cout << "slowest report to PDF: " << slowest.toStdString() << ", " << slowestSeconds << " s; its queries run raw: "
              << slowestRawSeconds << " s" << std::endl;
}

}  // namespace
