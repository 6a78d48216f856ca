// The list-view director over a tree view: fields, views, typed rows with
// their data, sorting and moving through the rows.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTreeView>

#include "framework/bo/listviewdirector.h"

using namespace framework::bo;

// Takes one director over a QTreeView from its first field to its last cleared row, then checks in
// a second case that marked rows are selected. The calls that add a value, attach data or set a
// colour name no row: they act on the row AddRow made last. Fields must exist before AddRow, which
// otherwise returns false. Results are read back through the director, its item model and the
// view's header, so the three must agree.
TEST(ListViewDirector, FieldsViewsAndTypedRows) {
    QTreeView view;
    TTreeListViewDirector d(&view);
    ASSERT_TRUE(d.AddField(QStringLiteral("Name"), QStringLiteral("Name"), 120, false));
    ASSERT_TRUE(d.AddFieldInteger(QStringLiteral("Qty"), QStringLiteral("Quantity"), 60, true));
    ASSERT_TRUE(d.AddFieldFloat(QStringLiteral("Price"), QStringLiteral("Price"), 60, 2));
    ASSERT_TRUE(d.AddFieldDateTime(QStringLiteral("When"), QStringLiteral("When"), 90, QStringLiteral("dd/MM/yyyy"), false));
    // A field name is a key, so the second "Name" is refused and the columns stay Name 0, Qty 1,
    // Price 2 and When 3, the numbers used below.
    EXPECT_FALSE(d.AddField(QStringLiteral("Name"), QStringLiteral("again"), 10, false));
    EXPECT_EQ(d.Model()->headerData(1, Qt::Horizontal).toString(), "Quantity");

    int objects[3] = {};
    d.BeginUpdate();
    const char* names[] = {"Lager", "Cider", "Stout"};
    const int qty[] = {12, 3, 40};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(d.AddRow());
        d.AddRowValue(QStringLiteral("Name"), QString::fromLatin1(names[i]));
        d.AddRowValueAsInteger(QStringLiteral("Qty"), qty[i]);
        d.AddRowValueAsFloat(QStringLiteral("Price"), 2.5 * (i + 1));
        // 45000 is 15 March 2023, so Cider, with i = 1, shows 16/03/2023.
        d.AddRowValueAsDateTime(QStringLiteral("When"), 45000.0 + i);
        d.SetRowData(&objects[i]);
        EXPECT_FALSE(d.AddRowValue(QStringLiteral("Nope"), QStringLiteral("x")));
    }
    d.SetRowBackgroundColour(Qt::yellow);
    // With false the order rises: 3, 12, 40. As text, "12" would come before "3" and put Lager
    // first. Stout, added last and so the coloured row, ends at row 2.
    d.SortField(QStringLiteral("Qty"), false);
    d.EndUpdate(true);
    ASSERT_EQ(d.RowCount(), 3);
    // Sorted by number, not by text; the data stays with its row.
    EXPECT_EQ(d.RowValue(0, QStringLiteral("Name")), "Cider");
    EXPECT_EQ(d.RowValue(2, QStringLiteral("Name")), "Stout");
    EXPECT_EQ(d.RowValue(2, QStringLiteral("Price")), "7.50");
    EXPECT_EQ(d.RowValue(0, QStringLiteral("When")), "16/03/2023");
    EXPECT_EQ(d.RowData(0)->Object, &objects[1]);
    EXPECT_TRUE(d.RowData(2)->DisplayInformation.UseBackgroundColour);
    EXPECT_FALSE(d.RowData(0)->DisplayInformation.UseBackgroundColour);
    EXPECT_EQ(d.Model()->item(2, 1)->background().color(), QColor(Qt::yellow));

    // A view shows its fields only, in its order.
    ASSERT_TRUE(d.AddView(QStringLiteral("Short"), QStringLiteral("Short")));
    d.AddViewField(QStringLiteral("Short"), QStringLiteral("Price"));
    d.AddViewField(QStringLiteral("Short"), QStringLiteral("Name"));
    ASSERT_TRUE(d.SetView(QStringLiteral("Short")));
    EXPECT_FALSE(view.isColumnHidden(0));
    EXPECT_TRUE(view.isColumnHidden(1));
    // The header is reordered, not the model: the first visible place holds logical column 2,
    // Price, while isColumnHidden goes on taking logical numbers.
    EXPECT_EQ(view.header()->logicalIndex(0), 2);
    // This replaces the view's fields, and the shown view follows without another SetView.
    d.ModifyViewFieldsUsingDualList(QStringLiteral("Short"), {QStringLiteral("Qty")});
    EXPECT_TRUE(view.isColumnHidden(0));
    EXPECT_FALSE(view.isColumnHidden(1));
    d.AddViewAllFields(QStringLiteral("Short"));
    EXPECT_FALSE(view.isColumnHidden(3));
    EXPECT_FALSE(d.SetView(QStringLiteral("Missing")));

    // Moving through the rows.
    ASSERT_TRUE(d.SelectFirstItem());
    EXPECT_TRUE(d.IsCurrentItemFirst());
    EXPECT_TRUE(d.SelectNextItem(false));
    EXPECT_TRUE(d.SelectNextItem(false));
    EXPECT_TRUE(d.IsCurrentItemLast());
    // At the last row, false refuses to move on and true wraps round to row 0.
    EXPECT_FALSE(d.SelectNextItem(false));
    EXPECT_TRUE(d.SelectNextItem(true));
    EXPECT_EQ(d.CurrentRow(), 0);
    d.SelectLastItem();
    EXPECT_EQ(d.CurrentRow(), 2);

    d.ClearRowsData();
    EXPECT_EQ(d.RowData(0), nullptr);
    EXPECT_EQ(d.RowCount(), 3);
    d.ClearRows();
    EXPECT_EQ(d.RowCount(), 0);
    EXPECT_FALSE(d.IsCurrentItemFirst());
    d.ClearFields();
    EXPECT_FALSE(d.AddRow());
}

TEST(ListViewDirector, ARowMarkedSelectedIsSelected) {
    QTreeView view;
    view.setSelectionMode(QAbstractItemView::MultiSelection);
    TTreeListViewDirector d(&view);
    d.AddField(QStringLiteral("Name"), QStringLiteral("Name"), 0, false);
    for (int i = 0; i < 3; ++i) {
        d.AddRow();
        d.AddRowValue(QStringLiteral("Name"), QString::number(i));
        d.SetRowSelected(i != 1);
    }
    d.EndUpdate(false);
    EXPECT_EQ(view.selectionModel()->selectedRows().size(), 2);
    // The count of 2 would also fit a wrong pair, so the unmarked middle row is checked by itself.
    EXPECT_FALSE(view.selectionModel()->isRowSelected(1, {}));
}
