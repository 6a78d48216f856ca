#pragma once
// TBASEListViewDirector: the interface through which the module dialogs
// drive their grids. A field is a column (name, caption, width, kind); a
// view is a named set of fields, and SetView shows only its fields. Rows
// are added one at a time (AddRow, then values of the current row by field
// name); each row may carry a TDataStorage holding its object and its
// display information (colours and font styles the grid paints with).
//
// TTreeListViewDirector implements it over a QTreeView and a
// QStandardItemModel of its own. The director owns the rows' TDataStorage
// objects (freed by ClearRows, ClearRowsData and the destructor), never
// the objects they hold. Main thread.

#include <deque>
#include <memory>
#include <vector>
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

#include "platform/datetime.h"

class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace framework::bo {

// Per-row display information: every colour applies only once its flag is set.
class TDisplayInformation {
public:
    QColor BackgroundColour{Qt::white};
    bool UseBackgroundColour = false;
    QColor EditBackgroundColour{Qt::white};
    bool UseEditBackgroundColour = false;
    QColor SelectedBackgroundColour{0x00, 0x54, 0xE3};
    bool UseSelectedBackgroundColour = false;
    QColor FontColour{Qt::black};
    bool UseFontColour = false;
    QColor EditFontColour{Qt::black};
    bool UseEditFontColour = false;
    QColor SelectedFontColour{Qt::black};
    bool UseSelectedFontColour = false;
    bool FontBold = false, FontItalic = false, FontUnderline = false, FontStrikeOut = false;
};

class TDataStorage {
public:
    explicit TDataStorage(void* object = nullptr) : Object(object) {}
    virtual ~TDataStorage() = default;
    void* Object;
    QString Tag;
    TDisplayInformation DisplayInformation;
    virtual void SetColors(void* canvas, int, int) {}
};

class TBASEListViewDirector {
public:
    virtual ~TBASEListViewDirector() = default;
    virtual bool AddField(const QString& field, const QString& caption, int width, bool rightAligned) = 0;
    virtual bool AddFieldInteger(const QString& field, const QString& caption, int width, bool rightAligned) = 0;
    virtual bool AddFieldFloat(const QString& field, const QString& caption, int width, int decimals) = 0;
    virtual bool AddFieldDateTime(const QString& field, const QString& caption, int width, const QString& format,
                                  bool rightAligned) = 0;
    virtual bool SortField(const QString& field, bool descending) = 0;
    virtual bool ClearFields() = 0;
    virtual bool AddView(const QString& view, const QString& caption) = 0;
    virtual bool ClearViews() = 0;
    virtual bool AddViewField(const QString& view, const QString& field) = 0;
    virtual bool AddViewAllFields(const QString& view) = 0;
    virtual bool ModifyViewFieldsUsingDualList(const QString& view, const QStringList& fields) = 0;
    virtual bool ClearViewFields(const QString& view) = 0;
    virtual bool SetView(const QString& view) = 0;
    virtual bool AddRow() = 0;
    virtual bool AddRowValue(const QString& field, const QString& text) = 0;
    virtual bool AddRowValueAsInteger(const QString& field, qint64 value) = 0;
    virtual bool AddRowValueAsFloat(const QString& field, double value) = 0;
    virtual bool AddRowValueAsDateTime(const QString& field, platform::TDateTime value) = 0;
    virtual bool SetRowData(void* object) = 0;
    virtual bool SetRowSelected(bool selected) = 0;
    virtual bool SetRowBackgroundColour(const QColor& colour) = 0;
    virtual bool ClearRows() = 0;
    virtual bool ClearRowsData() = 0;
    virtual bool BeginUpdate() = 0;
    // With `sort`, the rows are sorted by the sort field now.
    virtual bool EndUpdate(bool sort) = 0;
    virtual bool SelectFirstItem() = 0;
    virtual bool SelectLastItem() = 0;
    virtual bool SelectNextItem(bool wrapAround) = 0;
    virtual bool IsCurrentItemFirst() = 0;
    virtual bool IsCurrentItemLast() = 0;
};

class TTreeListViewDirector : public TBASEListViewDirector {
public:
    explicit TTreeListViewDirector(QTreeView* view);
    ~TTreeListViewDirector() override;

    QTreeView* View() const { return view_; }
    QStandardItemModel* Model() const;
    // The storage of a row (null without one) and the row's text of a field.
    TDataStorage* RowData(int row) const;
    QString RowValue(int row, const QString& field) const;
    int RowCount() const;
    int CurrentRow() const;
    QString CurrentView() const { return currentView_; }

    bool AddField(const QString& field, const QString& caption, int width, bool rightAligned) override;
    bool AddFieldInteger(const QString& field, const QString& caption, int width, bool rightAligned) override;
    bool AddFieldFloat(const QString& field, const QString& caption, int width, int decimals) override;
    bool AddFieldDateTime(const QString& field, const QString& caption, int width, const QString& format,
                          bool rightAligned) override;
    bool SortField(const QString& field, bool descending) override;
    bool ClearFields() override;
    bool AddView(const QString& view, const QString& caption) override;
    bool ClearViews() override;
    bool AddViewField(const QString& view, const QString& field) override;
    bool AddViewAllFields(const QString& view) override;
    bool ModifyViewFieldsUsingDualList(const QString& view, const QStringList& fields) override;
    bool ClearViewFields(const QString& view) override;
    bool SetView(const QString& view) override;
    bool AddRow() override;
    bool AddRowValue(const QString& field, const QString& text) override;
    bool AddRowValueAsInteger(const QString& field, qint64 value) override;
    bool AddRowValueAsFloat(const QString& field, double value) override;
    bool AddRowValueAsDateTime(const QString& field, platform::TDateTime value) override;
    bool SetRowData(void* object) override;
    bool SetRowSelected(bool selected) override;
    bool SetRowBackgroundColour(const QColor& colour) override;
    bool ClearRows() override;
    bool ClearRowsData() override;
    bool BeginUpdate() override;
    bool EndUpdate(bool sort) override;
    bool SelectFirstItem() override;
    bool SelectLastItem() override;
    bool SelectNextItem(bool wrapAround) override;
    bool IsCurrentItemFirst() override;
    bool IsCurrentItemLast() override;

private:
    enum class Kind { Text, Integer, Float, DateTime };
    struct Field {
        QString name, caption;
        int width = 0;
        bool right = false;
        Kind kind = Kind::Text;
        int decimals = 0;
        QString format;
    };
    struct ViewDef {
        QString caption;
        QStringList fields;
    };
    int fieldAt(const QString& field) const;
    QStandardItem* cell(const QString& field);
    void flushRow();
    void rebuildColumns();
    void applyView();
    bool selectRow(int row);

    class ItemModel;
    QTreeView* view_;
    ItemModel* model_;
    std::vector<Field> fields_;
    QHash<QString, int> fieldIndex_;
    QHash<QString, ViewDef> views_;
    QString currentView_;
    QString sortField_;
    bool sortDescending_ = false;
    std::deque<TDataStorage> rowData_;                   // the rows' storages, any order
    QList<QStandardItem*> pending_;                      // the row being filled
    int updates_ = 0;
};

} // namespace framework::bo
