/*
 * Exercises a report view through the director that fills and steers it: fields are defined first,
 * a named view then picks some of them as columns, and rows are added last, value by value into
 * the newest row. Checks read back through three routes, the director, the view's own state and
 * its item model, so a change must keep all of them in step. The column choice runs the dual-list
 * dialog through a global hook, which lets a test play the user without a modal window.
 */
#include "modules/framework/reportview.h"

#include <cmath>
#include <limits>

#include "framework/common/exceptions.h"
#include "modules/framework/duallist.h"
#include "tests/modules/framework/fwfixture.h"

using namespace modules::framework;

namespace {

class ReportView : public fwtest::FrameworkTest {
protected:
    // Fields are numbered in the order they are added, A 0, B 1, C 2, and the tests use those
    // numbers directly. A field added later, such as D, becomes 3. The view is declared before the
    // director, so it exists when its address is passed on.
    ReportView() : dir(&view) {
        dir.AddField("A", "Alpha", 60, false);
        dir.AddField("B", "Beta", 60, false);
        dir.AddFieldFloat("C", "Gamma", 60, 2);
        dir.AddView("Default", "Default");
        dir.SetView("Default");
    }
    // The hook outlives the fixture, so it is emptied here; otherwise a later test would run the
    // lambda of this one.
    ~ReportView() override { DualListShowHook() = nullptr; }
    // Fills A and C and leaves B without a value; each call appends to the rows already there.
    void rows(std::initializer_list<std::pair<const char*, double>> values) {
        for (auto [a, c] : values) {
            dir.AddRow();
            dir.AddRowValue("A", a);
            dir.AddRowValueAsFloat("C", c);
        }
    }
    TOvcDataReportView view;
    TOrpheusReportViewDirector dir;
};

TEST_F(ReportView, ViewFieldsAsTextRoundTripSkippingEmptyAndUnknownNames) {
    dir.AddViewAllFields("Default");
    EXPECT_EQ(dir.GetViewFieldsAsString("Default"), "A;B;C");
    dir.SetViewFieldsAsString("Default", "A;;X;B;");
    EXPECT_EQ(dir.GetViewFieldsAsString("Default"), "A;B");
    EXPECT_EQ(view.ActiveView(), "Default");
    EXPECT_EQ(view.Model()->columnCount(), 2);
    EXPECT_EQ(view.Model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Beta");
    EXPECT_EQ(dir.GetViewFieldsAsString("Missing"), "");
}

TEST_F(ReportView, BadSelectedFieldsTextsLeaveOnlyKnownFields) {
    QStringList many;
    for (int i = 0; i < 10000; ++i) many << QStringLiteral("F%1").arg(i);
    many << "C";
    dir.SetViewFieldsAsString("Default", many.join(';'));
    EXPECT_EQ(dir.GetViewFieldsAsString("Default"), "C");
    // Names must match exactly: control characters, tabs and line breaks are not trimmed off, so
    // only the last piece, a plain B, names a field.
    dir.SetViewFieldsAsString("Default", QStringLiteral("A\x01;\tB;\nC\x7f;B"));
    EXPECT_EQ(dir.GetViewFieldsAsString("Default"), "B");
}

TEST_F(ReportView, OneFieldTwiceGetsComponentNamesEndingOneAndTwo) {
    // The same field may stand in a view twice; the running number at the end keeps the two
    // component names apart.
    dir.AddViewField("Default", "A");
    dir.AddViewField("Default", "A");
    ASSERT_EQ(view.Active()->Fields.size(), 2u);
    EXPECT_EQ(view.Active()->Fields[0]->objectName(), "VIEWDefaultFIELDA1");
    EXPECT_EQ(view.Active()->Fields[1]->objectName(), "VIEWDefaultFIELDA2");
}

TEST_F(ReportView, FieldNamesWithABlankAreRefused) {
    EXPECT_FALSE(dir.AddField("Start Qty", "Start Qty", 40, false));
    EXPECT_FALSE(dir.ChangeFieldCaption("Start Qty", "x"));
    EXPECT_EQ(dir.FieldIndex("Start Qty"), -1);
    EXPECT_TRUE(dir.ChangeFieldCaption("A", "First"));
}

TEST_F(ReportView, ClearRowsKeepsTheSortAndSortFieldSortsAFieldSwitchedOff) {
    dir.AddViewAllFields("Default");
    rows({{"x", 1}, {"y", 3}, {"z", 2}});
    view.SetSortDescending(true);
    dir.SetFieldSortOff("C");
    // The false passed here does not turn the descending order off: row 1, with the largest C
    // value 3, comes first. The switched-off field is sorted all the same and stays switched off.
    dir.SortField("C", false);
    EXPECT_EQ(view.SortColumn(), 2);
    EXPECT_EQ(view.RowAt(0), 1);
    EXPECT_FALSE(dir.FieldByName("C")->CanSort);
    dir.ClearRows();
    EXPECT_EQ(view.SortColumn(), 2);
    EXPECT_TRUE(view.SortDescending());
    rows({{"p", 5}, {"q", 9}});
    // New rows are put in order by this call, using the column and direction that survived
    // ClearRows: 9 now comes before 5.
    view.Resort();
    EXPECT_EQ(view.DisplayText(view.RowAt(0), 0), "q");
    EXPECT_EQ(view.DisplayText(view.RowAt(0), 2), "9.00");
}

TEST_F(ReportView, WalkingTheRowsAndTheEmptyList) {
    EXPECT_TRUE(dir.IsCurrentItemFirst());
    EXPECT_TRUE(dir.IsCurrentItemLast());
    // An empty list counts as standing on both its first and its last row, yet selecting the last
    // row throws, so callers must check for rows first.
    EXPECT_THROW(dir.SelectLastItem(), framework::Exception);
    dir.AddViewAllFields("Default");
    rows({{"a", 1}, {"b", 2}, {"c", 3}});
    dir.SelectFirstItem();
    EXPECT_TRUE(dir.SelectNextItem(false));
    EXPECT_TRUE(dir.SelectNextItem(false));
    EXPECT_TRUE(dir.IsCurrentItemLast());
    // With false the walk stops at the last row and leaves it current; with true it goes round to
    // row 0 and still answers true.
    EXPECT_FALSE(dir.SelectNextItem(false));
    EXPECT_EQ(view.CurrentRow(), 2);
    EXPECT_TRUE(dir.SelectNextItem(true));
    EXPECT_EQ(view.CurrentRow(), 0);
    EXPECT_TRUE(dir.IsCurrentItemFirst());
}

TEST_F(ReportView, DatesBelowOneNaNOrPastYear9999StoreZeroAndNaNFloatsAreRefused) {
    dir.AddFieldDateTime("D", "Date", 80, "dd/mm/yyyy", false);
    dir.AddView("V", "V");
    dir.AddViewField("V", "D");
    dir.SetView("V");
    // The last value is a day count that lands beyond year 9999. Each of the four is stored as 0,
    // which shows as an empty cell, and nothing is thrown.
    for (double bad : {-5.0, 0.0, std::nan(""), 3000000.0}) {
        dir.AddRow();
        dir.AddRowValueAsDateTime("D", bad);
        EXPECT_EQ(view.Rows.back().values[3].toDouble(), 0.0);
        EXPECT_EQ(view.DisplayText(dir.CurrentRow, 3), "");
    }
    dir.AddRow();
    // Days are counted from 30/12/1899, so 45000 is 15 March 2023.
    dir.AddRowValueAsDateTime("D", 45000.0);
    EXPECT_EQ(view.DisplayText(dir.CurrentRow, 3), "15/03/2023");
    try {
        dir.AddRowValueAsFloat("C", std::numeric_limits<double>::quiet_NaN());
        FAIL() << "NaN accepted";
    } catch (const framework::Exception& e) {
        // The number in the message is the field index, counted from 0, so C is #2.
        EXPECT_EQ(e.Message(), "Cannot assign Float value to listview column #2");
    }
}

TEST_F(ReportView, ColoursComeOnlyFromHoldersAndSelectedRowsGetTheContrast) {
    dir.AddViewAllFields("Default");
    int plain = 0, held = 0;
    dir.AddRow();
    // SetRowData attaches only the object. Colours are kept in the holder that SetRowDataStorage
    // makes, so the two colour calls below leave row 0 unchanged.
    dir.SetRowData(&plain);
    dir.SetRowFontColour(Qt::red);
    dir.SetRowBackgroundColour(Qt::yellow);
    EXPECT_FALSE(view.Model()->data(view.Model()->index(0, 0), Qt::ForegroundRole).isValid());
    dir.AddRow();
    dir.SetRowDataStorage(&held);
    dir.SetRowFontColour(QColor(0, 0, 0));
    dir.SetRowBackgroundColour(Qt::yellow);
    dir.SetRowFontStyle(true, false, false, true);
    const QModelIndex cell = view.Model()->index(1, 0);
    EXPECT_EQ(view.Model()->data(cell, Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
    EXPECT_EQ(view.Model()->data(cell, Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_TRUE(view.Model()->data(cell, Qt::FontRole).value<QFont>().bold());
    const TCellColours selected = view.CellColours(1, true);
    EXPECT_EQ(*selected.font, QColor(255, 255, 255)); // the contrast of black
    EXPECT_FALSE(selected.background.has_value());   // no selected background set
    EXPECT_EQ(dir.RowObject(1), &held);
    dir.ClearRowsData();
    EXPECT_EQ(dir.RowHolder(1), nullptr);
    EXPECT_EQ(dir.RowObject(1), nullptr);
}

TEST_F(ReportView, ColumnChoiceByDualListCancelledChangesNothingConfirmedApplies) {
    dir.AddViewField("Default", "A");
    dir.AddViewField("Default", "B");
    // The hook takes the place of showing the dialog, and its result is the user's answer. The
    // lists carry captions, not field names, and hold the hidden fields on one side and the shown
    // ones on the other.
    DualListShowHook() = [](TDualListDialog& d) {
        EXPECT_EQ(DualTexts(d.GetList1()), QStringList({"Gamma"}));
        EXPECT_EQ(DualTexts(d.GetList2()), QStringList({"Alpha", "Beta"}));
        d.IncAllBtn->click();
        return int(QDialog::Rejected);
    };
    dir.ModifyViewFieldsUsingDualList("Default", {});
    EXPECT_EQ(dir.GetViewFieldsAsString("Default"), "A;B");
    EXPECT_EQ(view.ActiveView(), "Default");
    DualListShowHook() = [](TDualListDialog& d) {
        // Index 1 is Beta; moved up it stands before Alpha, and Gamma is then added at the end,
        // which gives B;A;C.
        d.SetItem(d.DstList, 1);
        d.btnMoveUp->click();
        d.IncAllBtn->click();
        return int(QDialog::Accepted);
    };
    dir.ModifyViewFieldsUsingDualList("Default", {});
    EXPECT_EQ(dir.GetViewFieldsAsString("Default"), "B;A;C");
}

TEST_F(ReportView, BookmarkOfARemovedRowRestoresNothing) {
    dir.AddViewAllFields("Default");
    rows({{"a", 1}, {"b", 2}});
    view.SetCurrentRow(1);
    // The bookmark is the text of field A in the current row, not a row number, so it can find the
    // row again after a refill.
    dir.StoreSelectedBookmark("A");
    EXPECT_EQ(dir.BookmarkValue, "b");
    view.SetCurrentRow(0);
    EXPECT_TRUE(dir.RestoreSelectedBookmark());
    EXPECT_EQ(view.CurrentRow(), 1);
    dir.ClearRows();
    rows({{"a", 1}, {"c", 3}});
    view.SetCurrentRow(0);
    EXPECT_FALSE(dir.RestoreSelectedBookmark());
    // A failed restore also drops the current row: it was 0 before the call and is -1 after it.
    EXPECT_EQ(view.CurrentRow(), -1);
}

} // namespace
