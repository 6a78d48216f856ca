// The table manager over a real local database: the tables grid, the items
// of the current table on click and key release, and the tables missing.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include "components/fTableManager.h"
#include "platform/localtables.h"
#include "tests/support/tempfolder.h"

using components::TfrmTableManager;

namespace {

// A cell that holds no item makes item() return null. Such a cell becomes an empty string here, so
// the list keeps one entry per column and a gap shows up in the comparison.
QStringList row(const QTableWidget* g, int r) {
    QStringList s;
    for (int c = 0; c < g->columnCount(); ++c) s << (g->item(r, c) ? g->item(r, c)->text() : QString());
    return s;
}
QList<QStringList> rows(const QTableWidget* g) {
    QList<QStringList> out;
    for (int r = 0; r < g->rowCount(); ++r) out << row(g, r);
    return out;
}

// Each test gets a new folder, database and unlocked list. addTable and addItem need makeTables to
// have run first, since they insert into the tables it creates.
class TableManager : public ::testing::Test {
protected:
    void makeTables() {
        db.exec(QStringLiteral("create table Tables (TableID integer primary key, Locked integer, TillID integer)"));
        db.exec(QStringLiteral("create table TableItems (TableID integer, PLU integer, Quantity integer, Price integer)"));
    }
    void addTable(int id, int locked, int till) {
        db.exec(QStringLiteral("insert into Tables values (?, ?, ?)"), {id, locked, till});
    }
    // The schema has no foreign key, so items can be stored for a table number that has no row in
    // Tables, and the tests use that.
    void addItem(int table, int plu, int quantity, int price) {
        db.exec(QStringLiteral("insert into TableItems values (?, ?, ?, ?)"), {table, plu, quantity, price});
    }
    std::unique_ptr<TfrmTableManager> open() {
        // The callback holds a pointer to the fixture, so the window must not outlive it. The
        // unique_ptr in the test body sees to that.
        auto w = std::make_unique<TfrmTableManager>(db, [this](uint16_t t) { unlocked << t; });
        // The unique_ptr owns the window. If closing also deleted it, reading result() after OK
        // would touch a dead object and reset() would delete it twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return w;
    }

    // Members are built in this order and destroyed in reverse, so the folder exists before the
    // database opens in it and is removed after it.
    testsupport::TempProgramFolder folder;
    platform::LocalDatabase db{QStringLiteral("CorvixDB"), folder.path()};
    QList<uint16_t> unlocked;
};

} // namespace

TEST_F(TableManager, ListsTheTablesAndFollowsTheCurrentRowWithItsItems) {
    makeTables();
    addTable(4, 1, 7);
    addTable(9, 0, 2);
    addItem(4, 101, 2, 350);
    // 65520 is above 32767 and would turn negative in a signed 16-bit number; the grid has to show
    // it as stored.
    addItem(4, 65520, 1, 700);
    addItem(9, 55, 3, 120);
    // No row in Tables has the number 12, so this item belongs in none of the views checked below.
    addItem(12, 1, 1, 1);
    auto w = open();
    EXPECT_EQ(w->objectName(), QStringLiteral("TfrmTableManager"));
    EXPECT_EQ(TfrmTableManager::instance(), w.get());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Table Manager"));
    auto* tables = w->findChild<QTableWidget*>(QStringLiteral("DBGrid1"));
    auto* items = w->findChild<QTableWidget*>(QStringLiteral("DBGrid2"));
    ASSERT_TRUE(tables && items && w->findChild<QSplitter*>(QStringLiteral("Splitter1")));
    EXPECT_EQ(tables->horizontalHeaderItem(0)->text(), QStringLiteral("TableID"));
    EXPECT_EQ(tables->columnWidth(0), 74);
    EXPECT_EQ(tables->columnWidth(1), 70);
    EXPECT_EQ(tables->columnWidth(2), 75);
    EXPECT_EQ(rows(tables), (QList<QStringList>{{"4", "1", "7"}, {"9", "0", "2"}}));
    EXPECT_EQ(rows(items), (QList<QStringList>{{"101", "2", "350"}, {"65520", "1", "700"}}))
        << "the first table's items at opening";

    // The arrow key moves the row; its release shows that table's items.
    tables->setFocus();
    QTest::keyClick(tables, Qt::Key_Down);
    EXPECT_EQ(tables->currentRow(), 1);
    EXPECT_EQ(rows(items), (QList<QStringList>{{"55", "3", "120"}}));

    // A click on a cell of the first row goes back to its items.
    const QRect cell = tables->visualItemRect(tables->item(0, 1));
    // visualItemRect answers in viewport coordinates, so the click is sent to the viewport and not
    // to the table widget around it.
    QTest::mouseClick(tables->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(tables->currentRow(), 0);
    EXPECT_EQ(rows(items).size(), 2);

    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("cmbCancel"))->isEnabled());
    // The click above left row 0 current. The callback must receive 4, the TableID in that row,
    // and not the row index.
    w->findChild<QPushButton*>(QStringLiteral("cmbApply"))->click();
    EXPECT_EQ(unlocked, (QList<uint16_t>{4})) << "Unlock Table hands on the current table number";
    w->findChild<QPushButton*>(QStringLiteral("cmbOK"))->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    w.reset();
    EXPECT_EQ(TfrmTableManager::instance(), nullptr);
}

// With no table rows the items of table 0 are shown; with no tables at all
// the window opens empty and says nothing.
TEST_F(TableManager, EmptyOrMissingTablesOpenQuietly) {
    makeTables();
    addItem(0, 77, 1, 500);
    // The item of table 3 shows that the fallback still filters by number: a grid listing the
    // whole of TableItems would show two rows.
    addItem(3, 78, 1, 600);
    {
        // This window ends with its block, so the one opened after the drops starts afresh.
        auto w = open();
        EXPECT_EQ(w->findChild<QTableWidget*>(QStringLiteral("DBGrid1"))->rowCount(), 0);
        EXPECT_EQ(rows(w->findChild<QTableWidget*>(QStringLiteral("DBGrid2"))), (QList<QStringList>{{"77", "1", "500"}}));
    }
    db.exec(QStringLiteral("drop table Tables"));
    db.exec(QStringLiteral("drop table TableItems"));
    auto w = open();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->findChild<QTableWidget*>(QStringLiteral("DBGrid1"))->rowCount(), 0);
    EXPECT_EQ(w->findChild<QTableWidget*>(QStringLiteral("DBGrid2"))->rowCount(), 0);
    EXPECT_TRUE(w->findChildren<QDialog*>().isEmpty()) << "no message box";
}
