/*
 * Checks the table of tool buttons, the look of the buttons and the commands behind them. Default
 * sets for file mode, SQL mode and the corporate link are seeded into a temporary SQLite table,
 * and the writers' effects are read back with separate queries. The size tests then compare
 * caption fonts and button measures, and the command tests record what a button's tag sets off
 * through a host object. The writers share one LocalQuery and must leave it closed, even after a
 * database error.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetrics>
#include <QSqlQuery>
#include <QToolButton>

#include "components/toolbuttons.h"
#include "platform/datetime.h"
#include "platform/localtables.h"
#include "platform/translate.h"
#include "shell/toolbuttontable.h"
#include "tillstore/systemsettings.h"
#include <QWidget>
#include <QFileInfo>
#include "tests/support/keptdump.h"
#include "tests/support/tempfolder.h"

using namespace shell;

namespace {

// The members depend on each other in order: the database file lies in home, and the query runs on
// db. Each test therefore starts with its own empty table.
class ToolTable : public ::testing::Test {
protected:
    void SetUp() override {
        db.exec(QStringLiteral(
            "create table tblToolButtons (ID integer primary key, Name char(50), Path char(255), Displayed integer, "
            "CXDefault integer, Posi integer, IconPath char(255), Type integer, FunctionName char(255), "
            "SQLDefault integer)"));
    }
    // Sorting by ID after Posi gives rows with equal positions a fixed order. The condition is
    // pasted into the statement as it stands.
    QList<int> ids(const QString& where) {
        QList<int> out;
        QSqlQuery q(db.connection());
        q.exec(QStringLiteral("select ID from tblToolButtons where %1 order by Posi, ID").arg(where));
        while (q.next()) out << q.value(0).toInt();
        return out;
    }
    // A row that does not exist gives an invalid QVariant, which lets a test ask whether a button
    // was stored at all. Through toInt it would read as 0.
    QVariant value(int id, const char* column) {
        QSqlQuery q(db.connection());
        q.exec(QStringLiteral("select %1 from tblToolButtons where ID = %2").arg(QLatin1String(column)).arg(id));
        return q.next() ? q.value(0) : QVariant();
    }
    // The condition holds for each row, so hidden buttons are counted too.
    int rowCount() { return ids(QStringLiteral("1 = 1")).size(); }

    testsupport::TempProgramFolder home;
    platform::LocalDatabase db{QStringLiteral("CorvixDB"), home.file("CXDB")};
    platform::LocalQuery q{db};
};

QList<int> idsOf(const std::vector<DefaultToolButton>& rows) {
    QList<int> out;
    for (const auto& r : rows) out << r.id;
    return out;
}

// The lists are in display order, not sorted by ID: in the SQL set 1 stands between 13 and 14, and
// 17 comes last. Other tests use the index in a list as the expected position.
const QList<int> kFileSet = {101, 102, 103, 104, 105, 106, 107, 108, 109};
const QList<int> kSqlSet = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 14, 15, 19, 16, 22, 18, 17};
const QList<int> kCorporateSet = {40, 42, 43, 44, 45, 46, 47, 48};

} // namespace

TEST(ToolSets, IdsKindsAndOrder) {
    EXPECT_EQ(idsOf(FileModeToolButtons()), kFileSet);
    EXPECT_EQ(idsOf(SqlModeToolButtons()), kSqlSet);
    EXPECT_EQ(idsOf(CorporateToolButtons()), kCorporateSet);
    for (const auto& b : SqlModeToolButtons()) {
        EXPECT_EQ(b.sqlDefault, 1);
        // Rows of type 1 carry a function name and the others leave it empty, so type and name
        // must be changed together. The corporate set follows the same rule with its own entry
        // name.
        const int expectedType = b.id == 17 ? 0 : (QList<int>{13, 1, 15, 19, 22}.contains(b.id) ? 2 : 1);
        EXPECT_EQ(b.type, expectedType) << b.id;
        EXPECT_EQ(QString(b.functionName), expectedType == 1 ? "DialogInvokeHandleClerk" : "") << b.id;
    }
    for (const auto& b : CorporateToolButtons()) {
        EXPECT_EQ(b.sqlDefault, 2);
        const int expectedType = b.id == 48 ? 0 : (b.id == 45 || b.id == 46 ? 2 : 1);
        EXPECT_EQ(b.type, expectedType) << b.id;
        EXPECT_EQ(QString(b.functionName), expectedType == 1 ? "DialogInvokeHandleClerkOVCorporate" : "") << b.id;
    }
    // The kitchen monitor's row is in none of the three sets; seeding adds it separately.
    const DefaultToolButton& km = KitchenMonitorToolButton();
    EXPECT_EQ(km.id, 23);
    EXPECT_EQ(QString(km.path), "Fenlow");
    EXPECT_EQ(QString(km.iconPath), "\\Bitmaps\\KMSetup.bmp");
    EXPECT_EQ(km.type, 1);
}

// Button 23 is placed just before 109, so the last button stays last. All 36 rows are written
// whatever the mode; the mode decides which are displayed.
TEST_F(ToolTable, FileModeSeedingWithTheKitchenMonitorShowsItsButton) {
    ASSERT_TRUE(AddDefaultToolButtons(q, true, 0));
    EXPECT_EQ(ids("Displayed = 1"), (QList<int>{101, 102, 103, 104, 105, 106, 107, 108, 23, 109}));
    EXPECT_EQ(rowCount(), 9 + 1 + 18 + 8);
    EXPECT_FALSE(q.isOpen());
}

// The kitchen monitor's row is written all the same, but hidden and outside the file mode
// defaults. This keeps it out of the shown set.
TEST_F(ToolTable, FileModeSeedingWithoutTheKitchenMonitor) {
    ASSERT_TRUE(AddDefaultToolButtons(q, false, 0));
    EXPECT_EQ(ids("Displayed = 1"), kFileSet);
    EXPECT_EQ(value(23, "CXDefault").toInt(), 0);
    EXPECT_EQ(value(23, "Displayed").toInt(), 0);
}

// Here mode 1 selects the SQL set and mode 2 the corporate one. Seeding for mode 1 still stores
// the corporate rows, so the later sync can switch to them by changing what is displayed.
TEST_F(ToolTable, SqlModeSeedingShowsTheSqlSetAndKeepsTheCorporateSetHidden) {
    ASSERT_TRUE(AddDefaultToolButtons(q, true, 1));
    EXPECT_EQ(ids("Displayed = 1"), kSqlSet);
    EXPECT_EQ(ids("SQLDefault = 2"), kCorporateSet);
    EXPECT_EQ(ids("SQLDefault = 2 and Displayed = 0"), kCorporateSet);

    ASSERT_TRUE(SyncDefaultToolButtons(q, 2));
    EXPECT_EQ(ids("Displayed = 1"), kCorporateSet);
}

// With the kitchen monitor the file set takes positions 0 to 9, and the SQL set goes on from
// there: button 4 gets 10 and button 17 gets 27. The corporate set starts again at 0, so a
// position is not unique across the table.
TEST_F(ToolTable, PositionsRunOverTheWholeSeedingAndWithinASeededGroup) {
    ASSERT_TRUE(AddDefaultToolButtons(q, true, 0));
    const QList<int> seeded = {101, 102, 103, 104, 105, 106, 107, 108, 23, 109};
    for (int i = 0; i < seeded.size(); ++i) EXPECT_EQ(value(seeded[i], "Posi").toInt(), i) << seeded[i];
    for (int i = 0; i < kSqlSet.size(); ++i) EXPECT_EQ(value(kSqlSet[i], "Posi").toInt(), 10 + i) << kSqlSet[i];
    for (int i = 0; i < kCorporateSet.size(); ++i) EXPECT_EQ(value(kCorporateSet[i], "Posi").toInt(), i);
    EXPECT_EQ(value(104, "Name").toString(), "Products");
    EXPECT_EQ(value(104, "IconPath").toString(), "\\Bitmaps\\Products.bmp");
    EXPECT_EQ(value(104, "CXDefault").toInt(), 1);
    EXPECT_EQ(value(104, "SQLDefault").toInt(), 0);
    EXPECT_EQ(value(104, "Type").toInt(), 0);
    EXPECT_EQ(value(23, "FunctionName").toString(), "DialogInvokeHandleClerk");
}

// The translator is removed before the rows are read, which proves the stored text itself is
// translated. A later change of language therefore does not reach rows already written. Resetting
// it also matters because the translator is global.
TEST_F(ToolTable, NamesAreTranslatedWhenWritten) {
    platform::setTranslator([](const QString& t) { return t == "Exit" ? QStringLiteral("Beenden") : t; });
    AddDefaultToolButtons(q, false, 0);
    platform::setTranslator(nullptr);
    EXPECT_EQ(value(109, "Name").toString(), "Beenden");
    EXPECT_EQ(value(17, "Name").toString(), "Beenden");
}

// Sync must notice that the file set has no rows left and write it anew, with positions from 0.
// Button 23 was seeded with CXDefault 0, so it escapes the delete, and the total comes back to 36.
TEST_F(ToolTable, SyncWritesAMissingGroupAgain) {
    ASSERT_TRUE(AddDefaultToolButtons(q, false, 1));
    db.exec(QStringLiteral("delete from tblToolButtons where CXDefault = 1"));
    ASSERT_TRUE(SyncDefaultToolButtons(q, 0));
    EXPECT_EQ(ids("Displayed = 1"), kFileSet);
    for (int i = 0; i < kFileSet.size(); ++i) EXPECT_EQ(value(kFileSet[i], "Posi").toInt(), i);
    EXPECT_EQ(rowCount(), 9 + 1 + 18 + 8);
}

// The last two arguments are SQLDefault and type. The second call passes 0 for both defaults, but
// the existing row keeps 1 and 2, while name, position and type are replaced. Defaults thus take
// effect when the row is first inserted. The quotes in the first name must not break the
// statement.
TEST_F(ToolTable, UpdateKeepsTheDefaultsOfAnExistingRow) {
    ASSERT_TRUE(UpdateToolButtonInDB(q, 5, "A \"quoted\" name", 1, 1, 3, "\\Bitmaps\\a.bmp", "x.dll", "F", 2, 1));
    EXPECT_EQ(value(5, "SQLDefault").toInt(), 2);
    ASSERT_TRUE(UpdateToolButtonInDB(q, 5, "B", 0, 0, 4, "i", "p", "G", 0, 2));
    EXPECT_EQ(value(5, "Name").toString(), "B");
    EXPECT_EQ(value(5, "Posi").toInt(), 4);
    EXPECT_EQ(value(5, "Type").toInt(), 2);
    EXPECT_EQ(value(5, "CXDefault").toInt(), 1);
    EXPECT_EQ(value(5, "SQLDefault").toInt(), 2);
}

// An ID of 0 asks for a new row. The seeded IDs end at 109, so the first one becomes 200; once 230
// exists, the next is 231.
TEST_F(ToolTable, SaveGivesANewButtonTheNextIdFrom200) {
    ASSERT_TRUE(AddDefaultToolButtons(q, false, 0));
    components::BTS b;
    b.ID = 0;
    b.Name = "Say \"cheese\"";
    ASSERT_TRUE(SaveToolButtonToDB(q, b));
    // The new ID is not written back to the caller's record. Saving the same record again
    // therefore adds another button.
    EXPECT_EQ(b.ID, 0);
    EXPECT_EQ(value(200, "Name").toString(), "Say \"cheese\"");

    UpdateToolButtonInDB(q, 230, "High", 1, 0, 0, "", "", "", 0, 2);
    ASSERT_TRUE(SaveToolButtonToDB(q, b));
    EXPECT_TRUE(value(231, "Name").isValid());

    components::BTS read;
    ASSERT_TRUE(SelectToolButtonFromDB(q, 200, read));
    EXPECT_EQ(read.Name, "Say \"cheese\"");
    components::BTS untouched;
    untouched.Name = "kept";
    // True means that the query ran, not that a row was found. For an unknown ID the record is
    // left as it was, so a caller must prepare it beforehand.
    EXPECT_TRUE(SelectToolButtonFromDB(q, 999, untouched));
    EXPECT_EQ(untouched.Name, "kept");
}

// The way an edited button is stored: read the row, change the record, save it under its own ID.
// The save must not disturb the default marks, since sync uses them to recognise a group.
TEST_F(ToolTable, SaveOfAnExistingButtonKeepsItsDefaults) {
    ASSERT_TRUE(AddDefaultToolButtons(q, false, 0));
    components::BTS b;
    ASSERT_TRUE(SelectToolButtonFromDB(q, 11, b));
    b.Name = "Renamed";
    ASSERT_TRUE(SaveToolButtonToDB(q, b));
    EXPECT_EQ(value(11, "Name").toString(), "Renamed");
    EXPECT_EQ(value(11, "SQLDefault").toInt(), 1);
    EXPECT_EQ(value(11, "CXDefault").toInt(), 0);
}

// Button 108 is already hidden by the SQL mode seeding. Clearing its default must leave it hidden
// and return true, and clearing the table removes the defaults along with everything else.
TEST_F(ToolTable, DefaultWriterAndClear) {
    ASSERT_TRUE(AddDefaultToolButtons(q, false, 1));
    ASSERT_TRUE(SetToolButtonDefaultInDB(q, 108, 0));
    EXPECT_EQ(value(108, "CXDefault").toInt(), 0);
    EXPECT_EQ(value(108, "Displayed").toInt(), 0);
    ASSERT_TRUE(ClearToolButtonsInDB(q));
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(ToolTable, DatabaseErrorEndsAWriterWithFalseAndTheQueryClosed) {
    // The tenth insert is the one of 109 (after 101 to 108 and 23).
    int inserts = 0;
    // The hook sees each statement, and a non-empty answer makes it fail. The counter moves for
    // inserts alone, because && skips the rest for other statements.
    db.setFaultHook([&inserts](const QString& sql) {
        return sql.contains("insert") && ++inserts == 10 ? QStringLiteral("disk full") : QString();
    });
    EXPECT_FALSE(AddDefaultToolButtons(q, true, 0));
    db.setFaultHook(nullptr);
    // The error path must close the query and drop its prepared statement, or the next writer
    // would inherit them.
    EXPECT_FALSE(q.isOpen());
    EXPECT_FALSE(q.prepared());
    // The nine rows written before the failure stay: seeding is not undone as a whole.
    EXPECT_EQ(ids("1 = 1"), (QList<int>{101, 102, 103, 104, 105, 106, 107, 108, 23}));

    // With the table gone, every one of these functions meets an error of its own and must answer
    // false.
    db.exec(QStringLiteral("drop table tblToolButtons"));
    components::BTS b;
    EXPECT_FALSE(SelectToolButtonFromDB(q, 1, b));
    EXPECT_FALSE(SaveToolButtonToDB(q, b));
    EXPECT_FALSE(ClearToolButtonsInDB(q));
    EXPECT_FALSE(SyncDefaultToolButtons(q, 0));
}

// The flags are SQL mode and caption below. The height depends on the caption's place alone, 50
// below and 36 beside, while the width depends on both: 50 or 81 below, 90 or 110 beside.
TEST(ToolButtonSize, WidthsHeightsAndLayout) {
    struct Case {
        bool sql, below;
        int width, height;
    } cases[] = {{false, true, 50, 50}, {false, false, 90, 36}, {true, true, 81, 50}, {true, false, 110, 36}};
    for (const Case& c : cases) {
        EXPECT_EQ(ToolButtonWidth(c.sql, c.below), c.width);
        EXPECT_EQ(ToolButtonHeight(c.sql, c.below), c.height);
        QToolButton b;
        ApplyToolButtonStyle(&b, c.sql, c.below);
        EXPECT_EQ(b.size(), QSize(c.width, c.height));
        EXPECT_EQ(b.toolButtonStyle(), c.below ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    }
}

TEST(ToolButtonSize, ACaptionTakesTheLargestHalfPointStepThatFits) {
    // The size found is the one walking down in half points finds; the walk
    // stops at the first step at or below 6 points, fitting or not.
    const auto walked = [](QFont font, const QString& caption, int room) {
        // From 8.3 the steps run 7.8, 7.3, 6.8, 6.3 and 5.8, so the result can end slightly under
        // 6. A font that starts at 5 is not reduced at all, even when the caption is too wide.
        while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(caption) > room)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        return font.pointSizeF();
    };
    const QString longCaption = QStringLiteral("Stock Transfers And Adjustments");
    struct Case {
        qreal base;
        QString caption;
        int room;  // as a share of the caption's width at the base size, in percent; -1: 0 pixels
    } cases[] = {
        {9, QStringLiteral("Tills"), 100},   {9, QStringLiteral("Tills"), 300},  {9, QString(), 50},
        {9, QStringLiteral("Products"), 99}, {9, QStringLiteral("Products"), 90}, {9, QStringLiteral("Products"), 75},
        {9, longCaption, 80},                {9, longCaption, 70},                {12, longCaption, 55},
        {12, QStringLiteral("Reports"), 51}, {9, longCaption, 20},                {9, longCaption, -1},
        {8.3, longCaption, 20},              {6, longCaption, 20},                {5, longCaption, 50},
    };
    for (const Case& c : cases) {
        QFont font = QApplication::font();
        font.setPointSizeF(c.base);
        const int width = QFontMetrics(font).horizontalAdvance(c.caption);
        // Room is a share of the measured width, so the cases don't depend on the fonts installed.
        // The empty caption measures 0 and gets 0 pixels, which still fits at the base size.
        const int room = c.room < 0 ? 0 : width * c.room / 100;
        SCOPED_TRACE(QStringLiteral("%1 pt, \"%2\" in %3 of %4").arg(c.base).arg(c.caption).arg(room).arg(width).toStdString());
        const qreal size = FittedCaptionPointSize(font, c.caption, room);
        // The comparison is exact, so a faster search must arrive at the same floating-point value
        // as the repeated subtraction, including from 8.3.
        EXPECT_EQ(size, walked(font, c.caption, room));
        // Asked again, the same answer.
        EXPECT_EQ(FittedCaptionPointSize(font, c.caption, room), size);
    }
}

TEST(ToolButtonSize, AButtonsCaptionIsWrittenAtItsFittedSize) {
    QWidget bar;
    QFont font = bar.font();
    // A fixed base size keeps the test independent of the platform's default font.
    font.setPointSizeF(9);
    bar.setFont(font);
    for (const QString& caption : {QStringLiteral("Tills"), QStringLiteral("Stock Transfers And Adjustments")}) {
        QToolButton b(&bar);
        b.setText(caption);
        ApplyToolButtonStyle(&b, false, true);
        // The caption gets the button's width less its frame. Fitting starts from the bar's font
        // and changes just the size, so the family must stay.
        const int room = ToolButtonWidth(false, true) - kToolButtonFrame;
        EXPECT_EQ(b.font().pointSizeF(), FittedCaptionPointSize(font, caption, room));
        EXPECT_EQ(b.font().family(), font.family());
    }
}

// The bar's buttons write their captions in one size, the largest at which
// every caption fits its button, however long each is.
TEST(ToolButtonSize, TheBarsButtonsShareOneCaptionSize) {
    // Buttons are styled one after another: Tills before Locations exists, Exit after it. Styling
    // a button must therefore adjust the ones already on the bar and also take over their size.
    QWidget bar;
    QFont font = bar.font();
    font.setPointSizeF(9);
    bar.setFont(font);
    const QStringList captions = {QStringLiteral("Tills"), QStringLiteral("Locations"), QStringLiteral("Exit")};
    std::vector<components::TToolbarButton97*> buttons;
    for (const QString& caption : captions) {
        auto* b = new components::TToolbarButton97(&bar);
        b->setText(caption);
        ApplyToolButtonStyle(b, false, true);
        buttons.push_back(b);
    }
    const int room = ToolButtonWidth(false, true) - kToolButtonFrame;
    qreal least = font.pointSizeF();
    for (const QString& caption : captions) least = std::min(least, FittedCaptionPointSize(font, caption, room));
    // Without a caption that shrinks, the equality below would hold even if the buttons ignored
    // each other.
    ASSERT_LT(least, font.pointSizeF()) << "a caption that must shrink";
    for (components::TToolbarButton97* b : buttons) EXPECT_EQ(b->font().pointSizeF(), least) << b->text().toStdString();
}

namespace {

// Stands in for the main window and turns each request into one line, so a test can compare both
// the order and the arguments. Edition and trading date can be set per test, while the day is
// fixed so the computed week start does not move with the calendar.
struct CommandHost : ToolCommandHost {
    void openDialog(int32_t command, int32_t data) override { calls << QStringLiteral("open %1 %2").arg(command).arg(data); }
    void toolButtonClick(int32_t tag) override { calls << QStringLiteral("button %1").arg(tag); }
    int editionLevel() const override { return edition; }
    tillstore::TradingDateStruct tradingDate() const override { return trading; }
    QDate today() const override { return day; }
    int32_t stockFeatures() const override { return 4; }
    void launchReportModule(int32_t mode, double start, const QString& text) override {
        calls << QStringLiteral("report %1 %2 [%3]").arg(mode).arg(start, 0, 'f', 6).arg(text);
    }
    void exportRPLFile(const QString& file, const std::array<bool, 14>& sections) override {
        QString flags;
        // One character per section, in array order, makes the 14 switches readable as a single
        // string.
        for (bool s : sections) flags += s ? '1' : '0';
        calls << QStringLiteral("export %1 %2").arg(file, flags);
    }
    void openFerrow() override { calls << "ferrow"; }

    int edition = 0;
    tillstore::Record<tillstore::TradingDateStruct> trading;
    QDate day{2024, 3, 3};  // a Sunday
    QStringList calls;
};

} // namespace

// Tags 101 to 107 and 109 open the dialog numbered tag minus 100, with data 0. Other tags, listed
// in a default set or not, go unchanged to the configured button. 108 is left out because it leads
// to the reports.
TEST(ToolCommands, TagsRouteToTheMainWindowsCommandsOrTheConfiguredButton) {
    CommandHost host;
    for (int32_t tag : {101, 102, 103, 104, 105, 106, 107, 109, 1, 23, 99, 200, 231}) RunToolCommand(host, tag);
    EXPECT_EQ(host.calls, (QStringList{"open 1 0", "open 2 0", "open 3 0", "open 4 0", "open 5 0", "open 6 0",
                                       "open 7 0", "open 9 0", "button 1", "button 23", "button 99", "button 200",
                                       "button 231"}));
}

// The export must come before the program is opened, which the order of the lines checks. The
// flags switch on sections 2 to 9, 12 and 13, counted from 0.
TEST(ToolCommands, ReportsExportsTheRplFileOutsideTheAnalysisEdition) {
    CommandHost host;
    RunToolCommand(host, 108);
    EXPECT_EQ(host.calls, (QStringList{"export FERROW.rpl 00111111110011", "ferrow"}));
}

// Edition 3 goes to the report library instead, with mode 4 and empty text. The start is a day
// number plus a day fraction: 6:30 is 6.5 / 24, about 0.270833. Both sides are formatted with six
// decimals, so they can be compared as text.
TEST(ToolCommands, ReportsOpensTheReportLibraryInTheAnalysisEdition) {
    CommandHost host;
    host.edition = 3;
    host.trading.setFirstWeekDay(0);
    host.trading.setStartHour(6);
    host.trading.setStartMinute(30);
    RunToolCommand(host, 108);
    double expected = platform::toDateValue(QDate(2024, 3, 3)) + 6.5 / 24.0;
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("report 4 %1 []").arg(expected, 0, 'f', 6)});
}

// Weekday 0 is Sunday, and the search goes back to the latest such day, the day itself included.
// Sunday 3 March stays, Saturday 9 March goes back six days to it. With Monday as first day,
// Wednesday 6 March gives 4 March. The tolerance of 1e-9 days is under a tenth of a millisecond.
TEST(ToolCommands, TradeDayStartIsTheFirstWeekdayOfThisWeek) {
    tillstore::Record<tillstore::TradingDateStruct> t;
    t.setFirstWeekDay(0);
    t.setStartHour(6);
    t.setStartMinute(30);
    const double sundayStart = platform::toDateValue(QDate(2024, 3, 3)) + 6.5 / 24.0;
    EXPECT_NEAR(TradeDayStart(QDate(2024, 3, 3), t), sundayStart, 1e-9);
    EXPECT_NEAR(TradeDayStart(QDate(2024, 3, 9), t), sundayStart, 1e-9);  // Saturday
    t.setFirstWeekDay(1);
    t.setStartHour(0);
    t.setStartMinute(0);
    EXPECT_NEAR(TradeDayStart(QDate(2024, 3, 6), t), platform::toDateValue(QDate(2024, 3, 4)), 1e-9);  // Wednesday
}

TEST(ToolButtonSize, DisplayTextBelowRestylesEveryButtonAndStoresTheSettings) {
    testsupport::TempProgramFolder home;
    tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    // The settings are shared by the whole program, so the copy is put back at the end for the
    // tests that follow.
    const tillstore::SystemSettingsStruct saved = settings;
    QWidget window;
    auto* a = new components::TToolbarButton97(&window);
    // This button sits one widget deeper than the first, so restyling has to search below the
    // window's direct children.
    auto* b = new components::TToolbarButton97(new QWidget(&window));
    ASSERT_TRUE(ApplyDisplayTextBelow(&window, true, true));
    EXPECT_EQ(a->size(), QSize(81, 50));
    EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(settings.toolbarCaptionsBelow(), 1);
    const QByteArray file = home.read(QFileInfo(tillstore::SystemSettingsPath()).fileName());
    ASSERT_EQ(file.size(), int(tillstore::SystemSettingsStruct::Size));
    // The caption flag has to land at byte 4128 of the stored record. The size check before it
    // guards this read against a short file.
    EXPECT_EQ(uint8_t(file[4128]), 1);
    ASSERT_TRUE(ApplyDisplayTextBelow(&window, false, false));
    EXPECT_EQ(a->size(), QSize(90, 36));
    EXPECT_EQ(settings.toolbarCaptionsBelow(), 0);
    settings = saved;
}

// The seeded table and the writers' changes, row for row with the stored
// type of every value, against the dump kept beside the tests: how the rows
// are written may change, what the table holds may not.
TEST_F(ToolTable, SeedingAndTheWritersStoreWhatTheyAlwaysStored) {
    ASSERT_TRUE(AddDefaultToolButtons(q, true, 1));
    ASSERT_TRUE(UpdateToolButtonInDB(q, 5, "A \"quoted\" name", 1, 1, 3, "\\Bitmaps\\a.bmp", "x.dll", "F", 2, 1));
    // Adds a row of its own with a null name and function next to an empty icon path, so the dump
    // also pins down how null and empty texts are stored.
    ASSERT_TRUE(UpdateToolButtonInDB(q, 230, QString(), 0, 1, 7, "", "p.exe", QString(), 2, 2));
    ASSERT_TRUE(SetToolButtonDefaultInDB(q, 102, 0));
    ASSERT_TRUE(SyncDefaultToolButtons(q, 2));

    QStringList now;
    QSqlQuery rows(db.connection());
    QStringList cells;
    // The type is put before each value because SQLite may store a number as integer or as text,
    // which would look alike when read. Quoting turns null into visible text.
    for (const char* c : {"ID", "Name", "Path", "Displayed", "CXDefault", "Posi", "IconPath", "Type", "FunctionName",
                          "SQLDefault"})
        cells << QStringLiteral("typeof(%1) || ':' || coalesce(quote(%1), '')").arg(QLatin1String(c));
    // ID is the integer primary key and so an alias of rowid. The rows come in ID order, however
    // they were inserted.
    ASSERT_TRUE(rows.exec(QStringLiteral("select %1 from tblToolButtons order by rowid")
                              .arg(cells.join(QStringLiteral(" || '|' || ")))));
    while (rows.next()) now << rows.value(0).toString();
    // The 36 seeded rows plus button 230; the call for button 5 changes a row that already exists.
    ASSERT_EQ(now.size(), 9 + 1 + 18 + 8 + 1);

    testsupport::ExpectKeptDump(QStringLiteral(SHELL_FIXTURES "seeded-tool-buttons.dump"), now);
}
