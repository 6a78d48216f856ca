#pragma once
// The report view and its director.
//
// TOvcDataReportView is the list control of the report-view tabs: a
// QTreeView over a model of its own (TReportViewModel: one value per field
// index, a data reference per row) behind a QSortFilterProxyModel that
// sorts by SortColumn, a field index, in SortDescending order. A field is a
// column definition; a view is an ordered list of view fields, each a
// QObject named uniquely ("VIEW<view>FIELD<field><n>") with a Width the
// component state stores. The active view decides which columns show.
// Colours and fonts of a row are model roles (background, foreground,
// font) from its TDataStorage holder; the selected colours the delegate
// paints come from CellColours.
//
// TOrpheusReportViewDirector implements TBASEListViewDirector over it.
// Holders made by SetRowDataStorage are owned by their rows and released
// with them (ClearRows, ClearRowsData, ClearFields, the view's end).
// Main thread only.

#include <memory>
#include <vector>
#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QTreeView>

#include "framework/bo/listviewdirector.h"

namespace modules::framework {

using ::framework::bo::TDataStorage;

enum TOvcDataType { dtString, dtFloat, dtInteger, dtDateTime };

struct TOvcField {
    QString Name, Caption, Hint;
    TOvcDataType DataType = dtString;
    int DefaultWidth = 0;
    Qt::Alignment Alignment = Qt::AlignLeft;
    QString Format;
    bool CanSort = true;
};

class TOvcViewField : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
public:
    using QObject::QObject;
    QString FieldName;
    bool ShowHint = true;
    bool OwnerDraw = false;
    int Width() const { return width_; }
    void SetWidth(int w);

private:
    int width_ = 0;
};

struct TOvcView {
    QString Name, Title;
    std::vector<QPointer<TOvcViewField>> Fields;
};

struct TReportRow {
    std::vector<QVariant> values; // by field index
    void* data = nullptr;         // the caller's object or holder->Object
    std::unique_ptr<TDataStorage> holder;
};

class TOvcDataReportView;

class TReportViewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TReportViewModel(TOvcDataReportView* view) : view_(view) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    void reset() {
        beginResetModel();
        endResetModel();
    }
    void rowsAppended(int first, int last) {
        beginInsertRows({}, first, last);
        endInsertRows();
    }

private:
    TOvcDataReportView* view_;
};

// What the delegate paints a cell with.
struct TCellColours {
    std::optional<QColor> background;
    std::optional<QColor> font;
    bool bold = false, italic = false, underline = false, strikeOut = false;
};

class TOvcDataReportView : public QTreeView {
    Q_OBJECT
public:
    explicit TOvcDataReportView(QWidget* owner = nullptr);
    ~TOvcDataReportView() override;

    std::vector<TOvcField> Fields;
    std::vector<std::unique_ptr<TOvcView>> Views;
    std::vector<TReportRow> Rows;

    TReportViewModel* Model() const { return model_; }
    QSortFilterProxyModel* Proxy() const { return proxy_; }

    QString ActiveView() const { return activeView_; }
    void SetActiveView(const QString& name);
    TOvcView* ViewByName(const QString& name) const;
    TOvcView* Active() const;
    // The field index shown in a column of the active view; -1 for none.
    int FieldOfColumn(int column) const;

    int SortColumn() const { return sortColumn_; }
    bool SortDescending() const { return sortDescending_; }
    void SetSortColumn(int field);
    void SetSortDescending(bool descending);
    void Resort();

    // Rows in display (sorted) order: display position <-> row index.
    int RowAt(int position) const;
    int PositionOf(int row) const;
    int CurrentRow() const;          // row index, -1 for none
    void SetCurrentRow(int row);     // -1 clears
    bool MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }
    void SetMultiSelect(bool on);
    int SelectedCount() const;

    void BeginUpdate() { ++updates_; }
    void EndUpdate();
    bool Updating() const { return updates_ > 0; }

    QString DisplayText(int row, int field) const;
    TCellColours CellColours(int row, bool selected) const;
    void RowsChanged() { model_->reset(); }
    void AppendRow();

private:
    TReportViewModel* model_;
    QSortFilterProxyModel* proxy_;
    QString activeView_;
    // The active view as found last; the model asks for it on every index.
    mutable TOvcView* active_ = nullptr;
    int sortColumn_ = -1;
    bool sortDescending_ = false;
    int updates_ = 0;
    bool dirty_ = false;
};

class TOrpheusReportViewDirector : public ::framework::bo::TBASEListViewDirector {
public:
    explicit TOrpheusReportViewDirector(TOvcDataReportView* view);
    ~TOrpheusReportViewDirector() override;

    TOvcDataReportView* ReportView;
    int CurrentRow = -1;   // row index made by the last AddRow
    QString BookmarkField;
    QString BookmarkValue;

    bool AddField(const QString& field, const QString& caption, int width, bool rightAligned) override;
    bool AddFieldInteger(const QString& field, const QString& caption, int width, bool flag) override;
    bool AddFieldFloat(const QString& field, const QString& caption, int width, int decimals) override;
    bool AddFieldDateTime(const QString& field, const QString& caption, int width, const QString& format,
                          bool flag) override;
    bool SortField(const QString& field, bool descending) override;
    bool ClearFields() override;
    bool AddView(const QString& view, const QString& title) override;
    bool ClearViews() override;
    bool AddViewField(const QString& view, const QString& field) override;
    bool AddViewAllFields(const QString& view) override;
    bool ModifyViewFieldsUsingDualList(const QString& view, const QStringList& list) override;
    bool ClearViewFields(const QString& view) override;
    bool SetView(const QString& view) override;
    bool AddRow() override;
    bool AddRowValue(const QString& field, const QString& text) override;
    bool AddRowValueAsInteger(const QString& field, qint64 value) override;
    bool AddRowValueAsFloat(const QString& field, double value) override;
    bool AddRowValueAsDateTime(const QString& field, platform::TDateTime value) override;
    bool SetRowData(void* object) override;
    bool SetRowSelected(bool) override { return false; }
    bool SetRowBackgroundColour(const QColor& colour) override;
    bool ClearRows() override;
    bool ClearRowsData() override;
    bool BeginUpdate() override;
    bool EndUpdate(bool flag) override;
    bool SelectFirstItem() override;
    // Not provided by this list: raises framework::Exception.
    bool SelectLastItem() override;
    bool SelectNextItem(bool wrap) override;
    bool IsCurrentItemFirst() override;
    bool IsCurrentItemLast() override;

    static bool ValidateFieldName(const QString& name) { return !name.contains(QLatin1Char(' ')); }
    TOvcField* FieldByName(const QString& name) const;
    int FieldIndex(const QString& name) const;
    TOvcView* ViewByName(const QString& name) const { return ReportView->ViewByName(name); }
    bool FieldInView(const QString& view, const QString& field) const;
    bool IsFieldVisible(const QString& view, const QString& field) const { return FieldInView(view, field); }
    bool SetViewFieldsOwnerDraw(const QString& view);
    QString GetViewFieldsAsString(const QString& view) const;
    void SetViewFieldsAsString(const QString& view, const QString& text);
    bool SetViewFieldsVisible(const QString& view);
    bool SetRowDataStorage(void* object);
    bool SetRowBackgroundSelectedColour(const QColor& colour);
    bool SetRowFontColour(const QColor& colour);
    bool SetRowFontSelectedColour(const QColor& colour);
    bool SetRowFontStyle(bool bold, bool italic, bool underline, bool strikeOut);
    bool SetRowTagString(const QString& text);
    void SetFieldSortOff(const QString& field);
    void StoreSelectedBookmark(const QString& field);
    bool RestoreSelectedBookmark();
    bool ChangeFieldCaption(const QString& field, const QString& caption);
    void SetMultiSelect(bool on) { ReportView->SetMultiSelect(on); }
    int SelectedCount() const { return ReportView->SelectedCount(); }
    // The row's object (holder's object for a holder), null for none.
    void* RowObject(int row) const;
    TDataStorage* RowHolder(int row) const;

private:
    bool addField(const QString& name, const QString& caption, int width, TOvcDataType type, Qt::Alignment a,
                  const QString& format);
    TDataStorage* currentHolder() const;
};

} // namespace modules::framework
