#pragma once
// The tree list and its director.
//
// TdxTreeList is a QTreeView over a QStandardItemModel (one item per cell,
// the cell's value kept as text, child rows under column 0) behind a
// QSortFilterProxyModel whose order is the director's compare: numbers for
// integer, float and currency columns, dates for date columns (an empty
// cell first), locale text otherwise, reversed for a column sorting down.
// Each column is a TdxTreeListColumn (a QObject named as the field, with the
// Width, ColIndex and Visible properties the component state stores). The
// delegate opens the column's editor: masked text, number, date, pick list
// (with a per-row veto on TdxTreeListPickColumnExt), check, button.
// Bands are kept as names only: a column carries its band's caption and
// the first band "Band1" always exists; nothing is drawn for them.
//
// TDevExTreeListDirector implements TBASEListViewDirector over it. A node
// is the model item of a row's first cell. Holders made by
// SetRowDataStorage are owned by the director and released with their rows.
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <QObject>
#include <QHash>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>

#include "framework/bo/listviewdirector.h"

namespace modules::framework {

using ::framework::bo::TDataStorage;

enum TdxColumnKind { ckMask, ckInteger, ckFloat, ckCurrency, ckDate, ckPick, ckPickExt, ckCheck, ckButton };
enum TdxSort { csNone, csDown, csUp };
inline const QColor clInfoBk{0xFF, 0xFF, 0xE1};
inline const QColor clWindow{Qt::white};

class TdxTreeList;

class TdxTreeListColumn : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int ColIndex READ ColIndex WRITE SetColIndex)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
public:
    TdxTreeListColumn(TdxTreeList* list, TdxColumnKind kind);
    TdxColumnKind Kind;
    QString Caption;
    QString DisplayFormat;
    int DecimalPlaces = 0;
    Qt::Alignment Alignment = Qt::AlignLeft;
    bool Editable = false;
    QColor Colour = clWindow;
    TdxSort Sorted = csNone;
    QStringList Items;
    bool DropDownListStyle = true;
    QString EditMask;
    QString ValueChecked, ValueUnchecked;
    bool ShowButton = true;
    QString Band = QStringLiteral("Band1");
    // Per-row vetoes of a TdxTreeListPickColumnExt.
    std::function<void(QStandardItem* node, bool& show)> OnDrawButton;
    std::function<void(bool& enable)> OnDrawEditor;
    std::function<void(QString& value, bool& accept)> OnCloseUp;
    std::function<void(const QString& text, bool checked)> OnToggleClick;
    std::function<void(int button)> OnButtonClick;

    bool GetEnableEditor() const;
    bool IsShowButton(QStandardItem* node) const;
    int Width() const;
    void SetWidth(int w);
    int ColIndex() const;
    void SetColIndex(int i);
    bool Visible() const;
    void SetVisible(bool v);
    // The text a cell of this column shows for a stored value.
    QString DrawText(const QString& value) const;

private:
    TdxTreeList* list_;
};

class TdxTreeList : public QTreeView {
    Q_OBJECT
public:
    explicit TdxTreeList(QWidget* owner = nullptr);
    QStandardItemModel* Model() const { return model_; }
    QSortFilterProxyModel* Proxy() const { return proxy_; }
    std::vector<QPointer<TdxTreeListColumn>> Columns; // in column order
    QStringList Bands{QStringLiteral("Band1")};
    QString FixedLeftBand;
    std::function<int(const QModelIndex& a, const QModelIndex& b)> OnCompare;
    // Called around a sort (true before, false after): the compare may keep keys meanwhile.
    std::function<void(bool)> OnSortBracket;
    int SortedColumn() const;
    void Resort();
    int IndexOf(const TdxTreeListColumn* c) const;
    QStandardItem* TopNode() const;
    QStandardItem* LastNode() const;
    QStandardItem* FocusedNode() const;
    void FocusNode(QStandardItem* node);
    void SelectNode(QStandardItem* node, bool on);
    QList<QStandardItem*> SelectedNodes() const; // in display order
    QModelIndex ViewIndex(QStandardItem* node, int column = 0) const;
    int VisualRow(QStandardItem* node) const;    // top-level display position
    QStandardItem* NodeAtVisualRow(int row) const;
    QColor HeaderColour;
    // The director's per-cell colours (background, font) for the delegate.
    std::function<std::pair<std::optional<QColor>, std::optional<QColor>>(QStandardItem*, int, bool)> CellColours;

private:
    QStandardItemModel* model_;
    QSortFilterProxyModel* proxy_;
};

class TDevExTreeListDirector : public ::framework::bo::TBASEListViewDirector {
public:
    explicit TDevExTreeListDirector(TdxTreeList* list);
    ~TDevExTreeListDirector() override;

    TdxTreeList* TreeList;
    QStandardItem* CurrentRow = nullptr;
    QString BookmarkField;
    QString BookmarkValue;

    bool AddField(const QString& field, const QString& caption, int width, bool rightAligned) override;
    bool AddFieldInteger(const QString& field, const QString& caption, int width, bool grouped) override;
    bool AddFieldFloat(const QString& field, const QString& caption, int width, int decimals) override;
    bool AddFieldDateTime(const QString& field, const QString& caption, int width, const QString& format,
                          bool showButton) override;
    bool SortField(const QString& field, bool descending) override;
    bool ClearFields() override;
    bool AddView(const QString&, const QString&) override { return true; }
    bool ClearViews() override { return true; }
    bool AddViewField(const QString&, const QString&) override { return true; }
    bool AddViewAllFields(const QString&) override { return true; }
    bool ModifyViewFieldsUsingDualList(const QString& view, const QStringList& exclusions) override;
    bool ClearViewFields(const QString&) override { return true; }
    bool SetView(const QString&) override { return true; }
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
    bool SelectLastItem() override;
    bool SelectNextItem(bool wrap) override;
    bool IsCurrentItemFirst() override;
    bool IsCurrentItemLast() override;

    static bool ValidateFieldName(const QString& name) { return !name.contains(QLatin1Char(' ')); }
    TdxTreeListColumn* FieldByName(const QString& name) const;
    int FieldIndexByName(const QString& name) const;
    bool AddFieldCurrency(const QString& field, const QString& caption, int width, int decimals);
    bool AddFieldCombo(const QString& field, const QString& caption, const QStringList* items, bool freeText, int width);
    bool AddFieldComboExt(const QString& field, const QString& caption, const QStringList* items, bool freeText,
                          int width);
    bool AddFieldCheck(const QString& field, const QString& caption, const QString& checked, const QString& unchecked,
                       int width);
    bool AddFieldButton(const QString& field, const QString& caption, int width);
    bool SetFieldEditable(const QString& field, bool editable);
    bool SetFieldVisible(const QString& field, bool visible);
    bool SetFieldWidth(const QString& field, int width);
    bool SetFieldCaption(const QString& field, const QString& caption);
    bool IsFieldVisible(const QString& field) const;
    bool SetAllFieldsVisible(bool visible);
    int GetVisibleColumns() const;
    bool SetFieldEditMask(const QString& field, const QString& mask);
    bool SetFieldComboItems(const QString& field, const QStringList& items);
    bool ClearFieldComboItems(const QString& field);
    bool SetFieldComboExtOnDrawButton(const QString& field, std::function<void(QStandardItem*, bool&)> handler);
    bool SetFieldComboExtOnDrawEditor(const QString& field, std::function<void(bool&)> handler);
    bool SetFieldComboOnCloseUp(const QString& field, std::function<void(QString&, bool&)> handler);
    bool SetFieldCheckOnClick(const QString& field, std::function<void(const QString&, bool)> handler);
    bool SetFieldButtonOnClick(const QString& field, std::function<void(int)> handler);
    bool SortFieldAdd(const QString& field, bool descending);
    void SetFieldSortOff(const QString& field);
    void UnSortAllFields();
    void AddMultiSelect();
    void AddMultiSort() { multiSort_ = true; }
    void SetAsGroupGrid() { TreeList->setRootIsDecorated(true); }
    void SetAsNormalGrid() { TreeList->setRootIsDecorated(false); }
    void SetGridFiltered(bool filtered);
    void DestroyColumns();
    QStandardItem* AddRowGet();
    QStandardItem* AddRowChild(QStandardItem* parent);
    // A row made whole before it joins the tree, so that filling it signals
    // nothing: each text at its column's place (FieldIndexByName), the row's
    // object on the first cell. Only the first cell and the cells with a
    // text get an item (the others are null in the list): the director reads
    // a missing cell as empty and makes it when a value is written to it.
    // Child rows may be appended to the first cell before the row is added.
    QList<QStandardItem*> MakeRow(const std::vector<std::pair<int, QString>>& texts, void* object) const;
    // Adds a made row at the top level; it becomes the current row.
    void AddMadeRow(const QList<QStandardItem*>& cells);
    void SetCurectRowAsSelectedRow() { CurrentRow = TreeList->FocusedNode(); }
    QStandardItem* GetSelectedRow() const { return TreeList->FocusedNode(); }
    QStandardItem* GetNextRow(QStandardItem* node) const;
    QStandardItem* GetPreviousRow(QStandardItem* node) const;
    QString GetRowValue(QStandardItem* node, const QString& field) const;
    double GetRowValueAsFloat(QStandardItem* node, const QString& field) const;
    void SetRowValueAsFloat(QStandardItem* node, const QString& field, double value, bool accumulate);
    bool SetRowDataStorage(void* object);
    bool SetRowBackgroundEditableColour(const QColor& c);
    bool SetRowBackgroundSelectedColour(const QColor& c);
    bool SetRowFontColour(const QColor& c);
    bool SetRowFontEditableColour(const QColor& c);
    bool SetRowFontSelectedColour(const QColor& c);
    bool SetRowFontStyle(bool bold, bool italic, bool underline, bool strikeOut);
    bool SetRowTagString(const QString& text);
    void StoreSelectedBookmark(const QString& field);
    bool RestoreSelectedBookmark();
    void AddVerticalBand(const QString& caption) { TreeList->Bands << caption; }
    void SetVerticalBandFixedLeft(const QString& caption) { TreeList->FixedLeftBand = caption; }
    void SetFieldVerticalBand(const QString& field, const QString& band);
    QString VerticalBandByName(const QString& caption) const {
        return TreeList->Bands.contains(caption) ? caption : QString();
    }
    QString GetViewFieldsAsString(const QString&) const { return {}; }
    void SetViewFieldsAsString(const QString&, const QString&) {}
    void SetViewFieldsOwnerDraw(const QString&) {}
    bool SetViewFieldsVisible(const QString&) { return true; }

    // The compare hook: negative, zero or positive for two rows of the view.
    int Compare(QStandardItem* a, QStandardItem* b) const;
    // The colour a cell is painted with (null: the column's own).
    std::optional<QColor> CellBackground(QStandardItem* node, int column, bool selected) const;
    std::optional<QColor> CellFont(QStandardItem* node, bool selected) const;
    TDataStorage* NodeHolder(QStandardItem* node) const;
    void* NodeObject(QStandardItem* node) const;

private:
    TdxTreeListColumn* initField(TdxColumnKind kind, const QString& name, const QString& caption, int width);
    // A row's cell, made when missing (the write paths).
    QStandardItem* cell(QStandardItem* node, int column);
    // The cell if it has an item, and its text (empty when it has none):
    // the read paths, which make no cell.
    QStandardItem* cellIfAny(QStandardItem* node, int column) const;
    QString cellText(QStandardItem* node, int column) const;
    TDataStorage* currentHolder() const { return NodeHolder(CurrentRow); }
    void appendRow(QStandardItem* parent);
    std::map<const QStandardItem*, std::unique_ptr<TDataStorage>> holders_;
    // While a sort runs: the sorted column, and the numbers of its top-level
    // cells when it holds numbers, their lowered texts when it holds texts.
    std::vector<double> numberKeys_;
    std::vector<QString> textKeys_;
    bool keysValid_ = false;
    int sortingColumn_ = -1;
    // The cells of the row appendRow made last: a row is filled cell by cell.
    std::vector<QStandardItem*> appendedCells_;
    // Field names to where their column stood, believed while that column
    // still stands there.
    mutable QHash<QString, std::pair<int, const TdxTreeListColumn*>> fieldIndex_;
    bool multiSort_ = false;
    int updates_ = 0;
};

} // namespace modules::framework
