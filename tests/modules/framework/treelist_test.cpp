/*
 * Tests the director that turns a tree list into a table of named, typed columns with rows, child
 * rows, sorting and colours. Cell texts live in a standard item model, and a proxy on top of it
 * gives the display order, so tests walk nodes for order and ask the model for cells. Adding a row
 * makes it current, and later AddRowValue calls write into it. The last test builds the same tree
 * in two lists, one from sparse ready-made rows and one cell by cell, and requires them to behave
 * alike.
 */
#include "modules/framework/treelist.h"

#include <QSignalSpy>

#include "framework/common/exceptions.h"
#include "modules/framework/duallist.h"
#include "tests/modules/framework/fwfixture.h"

using namespace modules::framework;

namespace {

class TreeList : public fwtest::FrameworkTest {
protected:
    TreeList() : dir(&list) {}
    ~TreeList() override { DualListShowHook() = nullptr; }
    // Reads one field from top to bottom in display order, so the result shows the sort and not
    // the order in which rows were added.
    QStringList column(const QString& field) {
        QStringList out;
        for (QStandardItem* n = list.TopNode(); n; n = dir.GetNextRow(n)) out << dir.GetRowValue(n, field);
        return out;
    }
    TdxTreeList list;
    TDevExTreeListDirector dir;
};

TEST_F(TreeList, NumberDateAndTextColumnsSortUpAndDown) {
    // One sort scenario: add defines the column F, values are entered in that order, and up is the
    // expected ascending order. Descending must be its exact reverse, which holds because no case
    // has ties.
    struct Case {
        const char* name;
        std::function<void()> add;
        QStringList values, up;
    };
    const std::vector<Case> cases = {
        {"float", [&] { dir.AddFieldFloat("F", "F", 60, 2); }, {"12.25", "-12.5", "3.75"}, {"-12.5", "3.75", "12.25"}},
        {"date", [&] { dir.AddFieldDateTime("F", "F", 60, "", false); },
         {"02/01/2024", "", "31/12/2023"}, {"", "31/12/2023", "02/01/2024"}},
        {"text", [&] { dir.AddField("F", "F", 60, false); }, {"beta", "Alpha", "gamma"}, {"Alpha", "beta", "gamma"}},
        {"not a number counts 0", [&] { dir.AddFieldInteger("F", "F", 60, false); }, {"5", "x", "-1"}, {"-1", "x", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the field name F, so the column must go first. The rows go with it, or
        // column() would return leftovers.
        dir.ClearFields();
        c.add();
        for (const QString& v : c.values) {
            dir.AddRow();
            dir.AddRowValue("F", v);
        }
        dir.SortField("F", false);
        EXPECT_EQ(column("F"), c.up);
        dir.SortField("F", true);
        QStringList down = c.up;
        std::reverse(down.begin(), down.end());
        EXPECT_EQ(column("F"), down);
    }
}

TEST_F(TreeList, NumberFormatsAndTheDrawnText) {
    ASSERT_TRUE(dir.AddFieldFloat("Amount", "Amount", 80, 2));
    EXPECT_EQ(dir.FieldByName("Amount")->DisplayFormat, ",0.00;-,0.00");
    EXPECT_EQ(dir.FieldByName("Amount")->DecimalPlaces, 2);
    // The drawn text follows the decimal places only; the thousands separator and currency sign of
    // DisplayFormat do not appear. With 0 places, 12.6 is rounded to 13.
    EXPECT_EQ(dir.FieldByName("Amount")->DrawText("1234.5"), "1234.50");
    EXPECT_EQ(dir.FieldByName("Amount")->Width(), 80);
    ASSERT_TRUE(dir.AddFieldCurrency("Price", "Price", 80, 0));
    EXPECT_EQ(dir.FieldByName("Price")->DisplayFormat, "$,0.;-$,0.");
    EXPECT_EQ(dir.FieldByName("Price")->DrawText("12.6"), "13");
    ASSERT_TRUE(dir.AddFieldInteger("N", "N", 40, true));
    EXPECT_EQ(dir.FieldByName("N")->DisplayFormat, ",0;-,0");
    EXPECT_FALSE(dir.AddField("Start Qty", "Start Qty", 40, false));
    EXPECT_EQ(dir.FieldByName("Start Qty"), nullptr);
}

TEST_F(TreeList, RowColourShowsInReadOnlyColumnsOnly) {
    dir.AddField("Name", "Name", 80, false);
    dir.AddField("Qty", "Qty", 80, false);
    dir.SetFieldEditable("Qty", true);
    EXPECT_EQ(dir.FieldByName("Qty")->Colour, clInfoBk);
    EXPECT_EQ(dir.FieldByName("Name")->Colour, clWindow);
    int object = 0;
    dir.AddRow();
    // The colour needs a holder to live in. Without one the call answers false and changes
    // nothing; SetRowDataStorage makes the holder.
    EXPECT_FALSE(dir.SetRowBackgroundColour(Qt::green)); // no holder yet
    dir.SetRowDataStorage(&object);
    EXPECT_TRUE(dir.SetRowBackgroundColour(Qt::green));
    QStandardItem* node = dir.CurrentRow;
    // Column 0 is read-only and takes the row colour. The editable column 1 does not, and a
    // selected cell does not either.
    EXPECT_EQ(dir.CellBackground(node, 0, false), QColor(Qt::green));
    EXPECT_FALSE(dir.CellBackground(node, 1, false).has_value());
    EXPECT_FALSE(dir.CellBackground(node, 0, true).has_value());
    EXPECT_EQ(dir.NodeObject(node), &object);
}

TEST_F(TreeList, EndUpdateWithoutTheFlagStillResortsAndFocusesTheFirstNode) {
    dir.AddFieldFloat("F", "F", 60, 1);
    dir.SortField("F", false);
    dir.BeginUpdate();
    for (double v : {3.0, 1.0, 2.0}) {
        dir.AddRow();
        dir.AddRowValueAsFloat("F", v);
    }
    dir.EndUpdate(false);
    // Added as 3, 1, 2 while updates were held back; the sort set beforehand is applied when the
    // update ends. The stored text is the shortest form, 1 and not 1.0.
    EXPECT_EQ(column("F"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(list.FocusedNode(), list.TopNode());
    EXPECT_EQ(dir.GetNextRow(list.LastNode()), nullptr);
    EXPECT_EQ(dir.GetPreviousRow(list.TopNode()), nullptr);
}

TEST_F(TreeList, SelectNextOnTheLastWrapsToTheTopAndAnswersFalse) {
    dir.AddField("F", "F", 60, false);
    for (const char* v : {"a", "b"}) {
        dir.AddRow();
        dir.AddRowValue("F", v);
    }
    EXPECT_FALSE(dir.SelectNextItem(false)); // no selection
    dir.SelectFirstItem();
    EXPECT_TRUE(dir.SelectNextItem(false));
    EXPECT_TRUE(dir.IsCurrentItemLast());
    // Passing true moves from the last row to the top but still answers false. The report view
    // answers true for the same step, so a loop on this result behaves differently there.
    EXPECT_FALSE(dir.SelectNextItem(true));
    EXPECT_TRUE(dir.IsCurrentItemFirst());
}

TEST_F(TreeList, BookmarkAndValuesOfBadRows) {
    dir.AddField("F", "F", 60, false);
    dir.AddFieldFloat("G", "G", 60, 2);
    dir.AddRow();
    dir.AddRowValue("F", "keep");
    // NaN is refused with an exception, while a date out of range is quietly stored as 0.
    EXPECT_THROW(dir.AddRowValueAsFloat("G", std::nan("")), framework::Exception);
    dir.AddRowValueAsDateTime("F", 3000000.0); // past year 9999
    EXPECT_EQ(dir.GetRowValue(dir.CurrentRow, "F"), "0");
    dir.AddRowValue("F", "keep");
    dir.SetRowValueAsFloat(dir.CurrentRow, "G", 2.5, false);
    // The last argument chooses between replacing and adding: 2.5 is written first, then 1.25 is
    // added, giving 3.75.
    dir.SetRowValueAsFloat(dir.CurrentRow, "G", 1.25, true);
    EXPECT_DOUBLE_EQ(dir.GetRowValueAsFloat(dir.CurrentRow, "G"), 3.75);
    dir.SelectFirstItem();
    dir.StoreSelectedBookmark("F");
    // Removes the column that the bookmark refers to, so the restore has nothing to search in. It
    // answers false and leaves the selected row selected.
    dir.ClearFields();
    dir.AddField("H", "H", 60, false);
    dir.AddRow();
    dir.SelectFirstItem();
    EXPECT_FALSE(dir.RestoreSelectedBookmark());
    EXPECT_EQ(list.SelectedNodes().size(), 1);
}

TEST_F(TreeList, ColumnChoiceLeavesExcludedColumnsAloneAndKeepsPlaces) {
    dir.AddField("A", "Alpha", 60, false);
    dir.AddField("B", "Beta", 60, false);
    dir.AddField("C", "Gamma", 60, false);
    dir.SetFieldVisible("C", false);
    DualListShowHook() = [](TDualListDialog& d) {
        // The excluded A appears in neither list, so the user cannot move it, and it stays visible
        // after the dialog is confirmed. Hidden columns are offered on the left.
        EXPECT_EQ(DualTexts(d.GetList1()), QStringList({"Gamma"}));
        EXPECT_EQ(DualTexts(d.GetList2()), QStringList({"Beta"}));
        d.IncAllBtn->click();
        return int(QDialog::Accepted);
    };
    dir.ModifyViewFieldsUsingDualList("Default", {"A"});
    EXPECT_TRUE(dir.IsFieldVisible("A"));
    EXPECT_TRUE(dir.IsFieldVisible("C"));
    // A column shown again keeps its place: C was field 2 before and still is.
    EXPECT_EQ(dir.FieldIndexByName("C"), 2);
    EXPECT_EQ(dir.GetVisibleColumns(), 3);
}

TEST_F(TreeList, PickColumnVetoPerRow) {
    const QStringList items{"One", "Two"};
    dir.AddFieldComboExt("P", "Pick", &items, false, 60);
    dir.AddRow();
    QStandardItem* first = dir.CurrentRow;
    dir.AddRow();
    // The callback decides per row by writing to show. It compares node pointers, so only the
    // first row loses its button.
    dir.SetFieldComboExtOnDrawButton("P", [first](QStandardItem* n, bool& show) { show = n != first; });
    EXPECT_FALSE(dir.FieldByName("P")->IsShowButton(first));
    EXPECT_TRUE(dir.FieldByName("P")->IsShowButton(dir.CurrentRow));
    // The column is made editable first, so the false below can come only from the callback.
    dir.SetFieldEditable("P", true);
    dir.SetFieldComboExtOnDrawEditor("P", [](bool& enable) { enable = false; });
    EXPECT_FALSE(dir.FieldByName("P")->GetEnableEditor());
    EXPECT_FALSE(dir.SetFieldComboExtOnDrawEditor("missing", [](bool&) {}));
}

// Rows made whole leave their empty cells without items; they must show,
// sort and read exactly as rows filled cell by cell, and no compare may
// make the missing cells.
TEST_F(TreeList, MadeRowsWithoutEmptyCellsShowAndSortAsFullRows) {
    using Row = std::vector<std::pair<int, QString>>;
    // A row is a set of column and text pairs, the column counting into fields. Columns left out
    // of cells are the ones that must stay without items.
    struct Spec {
        Row cells;
        std::vector<Row> children;
    };
    const QStringList fields = {"Name", "N", "When"};
    // Gaps are spread over parents and children, and the second row even lacks its Name. One child
    // gives an empty Name on purpose, to set a present empty cell beside absent ones.
    const std::vector<Spec> specs = {
        {{{0, "b"}, {1, "2"}}, {{{1, "7"}}, {{0, "z"}, {2, "31/12/2023"}}}},
        {{{1, "1"}, {2, "02/01/2024"}}, {{{2, "01/01/2020"}, {0, ""}}}},
        {{{0, "a"}}, {}},
    };
    auto columns = [](TDevExTreeListDirector& d) {
        d.AddField("Name", "Name", 60, false);
        d.AddFieldInteger("N", "N", 60, false);
        d.AddFieldDateTime("When", "When", 60, "", false);
    };
    TdxTreeList fullList;
    TDevExTreeListDirector full(&fullList);
    columns(full);
    columns(dir);
    int objects[3] = {};
    std::vector<QStandardItem*> made;
    dir.BeginUpdate();
    for (size_t i = 0; i < specs.size(); ++i) {
        QList<QStandardItem*> row = dir.MakeRow(specs[i].cells, &objects[i]);
        // Children are hung under the first item of the row before the row enters the list. That
        // item must exist even when the row has no Name text.
        for (const Row& child : specs[i].children) row.front()->appendRow(dir.MakeRow(child, nullptr));
        dir.AddMadeRow(row);
        made.push_back(row.front());
        QStandardItem* node = full.AddRowGet();
        for (const auto& [column, text] : specs[i].cells) full.AddRowValue(fields[column], text);
        for (const Row& child : specs[i].children) {
            // The child becomes the current row, so the AddRowValue calls after it fill the child
            // and not its parent.
            full.AddRowChild(node);
            for (const auto& [column, text] : child) full.AddRowValue(fields[column], text);
        }
    }
    dir.EndUpdate(true);
    QStandardItemModel* m = list.Model();
    // Positions are those of the source model, where rows keep their insertion order while the
    // proxy sorts. item() and child() answer null for an absent cell and do not make one, so
    // looking does not disturb the result.
    auto missing = [&] {
        return std::vector<bool>{!m->item(0, 2), !m->item(2, 1), !m->item(2, 2), !made[0]->child(0, 2),
                                 !made[0]->child(1, 1), !made[1]->child(0, 1)};
    };
    // Six times true means that all six cells are absent.
    const std::vector<bool> none(6, true);
    ASSERT_EQ(missing(), none);
    EXPECT_EQ(dir.NodeObject(made[2]), &objects[2]);
    // What the view shows: every row's texts in display order, children
    // after their parent.
    auto shown = [](TdxTreeList& l) {
        QStringList out;
        QSortFilterProxyModel* p = l.Proxy();
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int r = 0; r < p->rowCount(parent); ++r) {
                QStringList cells;
                for (int c = 0; c < 3; ++c) {
                    // The delegate reads its roles at once, a sort or a
                    // reader one by one: both must see the same text.
                    const QModelIndex i = p->index(r, c, parent);
                    QModelRoleData roles[] = {QModelRoleData(Qt::DisplayRole), QModelRoleData(Qt::EditRole)};
                    i.multiData(roles);
                    cells << i.data().toString() + '/' + roles[0].data().toString() + '/' + roles[1].data().toString();
                }
                out << cells.join('|');
                // Children belong to the index in column 0, so only that one is followed down.
                walk(p->index(r, 0, parent));
            }
        };
        walk({});
        return out;
    };
    EXPECT_EQ(shown(list), shown(fullList));
    for (const QString& field : fields)
        for (bool down : {false, true}) {
            SCOPED_TRACE((field + (down ? " down" : " up")).toStdString());
            dir.SortField(field, down);
            full.SortField(field, down);
            EXPECT_EQ(shown(list), shown(fullList));
            QStringList read, fullRead;
            for (QStandardItem* n = list.TopNode(); n; n = dir.GetNextRow(n)) read << dir.GetRowValue(n, field);
            for (QStandardItem* n = fullList.TopNode(); n; n = full.GetNextRow(n)) fullRead << full.GetRowValue(n, field);
            EXPECT_EQ(read, fullRead);
            // Checked after each sort and read, since either could make the missing items
            // unnoticed.
            EXPECT_EQ(missing(), none);
        }
    // Writing a value makes the cell: on the row added last, and on a
    // child row through its node.
    dir.AddRowValue("N", "9");
    ASSERT_NE(m->item(2, 1), nullptr);
    EXPECT_EQ(dir.GetRowValue(made[2], "N"), "9");
    // Adding to an absent cell starts from 0, so 4 is stored as 4.
    dir.SetRowValueAsFloat(made[0]->child(1), "N", 4, true);
    ASSERT_NE(made[0]->child(1, 1), nullptr);
    EXPECT_EQ(dir.GetRowValue(made[0]->child(1), "N"), "4");
    // A made cell takes any value a plain item takes, and tells the view
    // of each change.
    QStandardItem* name = made[0];
    QSignalSpy changed(m, &QStandardItemModel::dataChanged);
    name->setData(5, Qt::EditRole);
    EXPECT_EQ(name->data(Qt::DisplayRole), QVariant(5));
    name->setText("x");
    EXPECT_EQ(name->data(Qt::EditRole), QVariant(QString("x")));
    name->setText("x");
    name->setData(QVariant(), Qt::DisplayRole);
    EXPECT_FALSE(name->data(Qt::DisplayRole).isValid());
    // Counted are the 5, the first x and the cleared value. Setting the same x again sends no
    // signal.
    EXPECT_EQ(changed.count(), 3);
    // Written after the count is checked, as this change could send a signal of its own.
    name->setData("kept", Qt::UserRole + 5);
    EXPECT_EQ(name->clone()->data(Qt::UserRole + 5), QVariant(QString("kept")));
    EXPECT_EQ(dir.NodeObject(name), &objects[0]);
    // Detaches the objects from the rows but keeps the rows, so the node can still be asked and
    // answers null.
    dir.ClearRowsData();
    EXPECT_EQ(dir.NodeObject(name), nullptr);
}

} // namespace
