#include "modules/framework/treelist.h"

#include "framework/common/exceptions.h"
#include "modules/framework/duallist.h"
#include "tests/modules/framework/fwfixture.h"

using namespace modules::framework;

namespace {

class TreeList : public fwtest::FrameworkTest {
protected:
    TreeList() : dir(&list) {}
    ~TreeList() override { DualListShowHook() = nullptr; }
    QStringList column(const QString& field) {
        QStringList out;
        for (QStandardItem* n = list.TopNode(); n; n = dir.GetNextRow(n)) out << dir.GetRowValue(n, field);
        return out;
    }
    TdxTreeList list;
    TDevExTreeListDirector dir;
};

TEST_F(TreeList, NumberDateAndTextColumnsSortUpAndDown) {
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
    EXPECT_FALSE(dir.SetRowBackgroundColour(Qt::green)); // no holder yet
    dir.SetRowDataStorage(&object);
    EXPECT_TRUE(dir.SetRowBackgroundColour(Qt::green));
    QStandardItem* node = dir.CurrentRow;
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
    EXPECT_FALSE(dir.SelectNextItem(true));
    EXPECT_TRUE(dir.IsCurrentItemFirst());
}

TEST_F(TreeList, BookmarkAndValuesOfBadRows) {
    dir.AddField("F", "F", 60, false);
    dir.AddFieldFloat("G", "G", 60, 2);
    dir.AddRow();
    dir.AddRowValue("F", "keep");
    EXPECT_THROW(dir.AddRowValueAsFloat("G", std::nan("")), framework::Exception);
    dir.AddRowValueAsDateTime("F", 3000000.0); // past year 9999
    EXPECT_EQ(dir.GetRowValue(dir.CurrentRow, "F"), "0");
    dir.AddRowValue("F", "keep");
    dir.SetRowValueAsFloat(dir.CurrentRow, "G", 2.5, false);
    dir.SetRowValueAsFloat(dir.CurrentRow, "G", 1.25, true);
    EXPECT_DOUBLE_EQ(dir.GetRowValueAsFloat(dir.CurrentRow, "G"), 3.75);
    dir.SelectFirstItem();
    dir.StoreSelectedBookmark("F");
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
        EXPECT_EQ(DualTexts(d.GetList1()), QStringList({"Gamma"}));
        EXPECT_EQ(DualTexts(d.GetList2()), QStringList({"Beta"}));
        d.IncAllBtn->click();
        return int(QDialog::Accepted);
    };
    dir.ModifyViewFieldsUsingDualList("Default", {"A"});
    EXPECT_TRUE(dir.IsFieldVisible("A"));
    EXPECT_TRUE(dir.IsFieldVisible("C"));
    EXPECT_EQ(dir.FieldIndexByName("C"), 2);
    EXPECT_EQ(dir.GetVisibleColumns(), 3);
}

TEST_F(TreeList, PickColumnVetoPerRow) {
    const QStringList items{"One", "Two"};
    dir.AddFieldComboExt("P", "Pick", &items, false, 60);
    dir.AddRow();
    QStandardItem* first = dir.CurrentRow;
    dir.AddRow();
    dir.SetFieldComboExtOnDrawButton("P", [first](QStandardItem* n, bool& show) { show = n != first; });
    EXPECT_FALSE(dir.FieldByName("P")->IsShowButton(first));
    EXPECT_TRUE(dir.FieldByName("P")->IsShowButton(dir.CurrentRow));
    dir.SetFieldEditable("P", true);
    dir.SetFieldComboExtOnDrawEditor("P", [](bool& enable) { enable = false; });
    EXPECT_FALSE(dir.FieldByName("P")->GetEnableEditor());
    EXPECT_FALSE(dir.SetFieldComboExtOnDrawEditor("missing", [](bool&) {}));
}

} // namespace
