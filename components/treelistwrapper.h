#pragma once
// TdxTreeList, the tree list of the till manager and the other list windows
// (a QTreeWidget whose columns carry a component name and a class), and
// TreeListWrapper, which turns one into a filterable view of an object
// list: one top-level row per object, rebuilt through the window's row
// callback; a filter bar with one editor per visible column above the
// headings, shown and hidden from a "Filter" item of the list's pop-up menu
// and remembered per user under "Software\Kelvo POS\Corvix\Grids\<list>";
// sorting that compares currency columns as whole numbers and date columns
// as dates; and a button panel whose buttons are enabled only while rows are
// selected.
//
// Main thread only. The wrapper owns the object list and the excluded-column
// list it is given; the controls belong to their parents, as a form's do.
// Deleting the wrapper detaches every handler it put on the tree list.

#include <functional>
#include <memory>
#include <vector>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QTreeWidget>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;

namespace components {

enum class TreeColumnClass { Text, Image, Check, Currency, Date };
enum TreeSortOrder { csNone, csUp, csDown };

class TdxTreeList;

// One row: Data holds the object shown in it.
class TdxTreeListNode : public QTreeWidgetItem {
public:
    void* Data = nullptr;
};

class TdxTreeList : public QTreeWidget {
    Q_OBJECT
public:
    struct Column {
        QString name;   // the column's component name (ggTill_Name)
        TreeColumnClass cls = TreeColumnClass::Text;
        QString caption;
        int width = 100;
    };
    explicit TdxTreeList(QWidget* parent = nullptr);
    // Writes the column layout when it is kept.
    ~TdxTreeList() override;
    // Image and check columns show their value only as a picture or a
    // check box, and open no text editor.
    void setColumns(const QList<Column>& columns);
    const QList<Column>& columns() const { return columns_; }
    // Visible columns in display order, as logical indexes.
    QList<int> visibleColumns() const;
    int leftCoord() const;

    TdxTreeListNode* AddNode();
    TdxTreeListNode* node(int i) const { return static_cast<TdxTreeListNode*>(topLevelItem(i)); }
    int selectedCount() const { return int(selectedItems().size()); }
    // Sorts the rows by a column; a header click does so when autoSort is on.
    void SortByColumn(int column, TreeSortOrder order);
    int sortedColumn() const { return sortedColumn_; }
    TreeSortOrder sortOrder() const { return sortOrder_; }
    bool autoSort = true;
    QMenu* PopupMenu = nullptr;

    // The pictures of the image columns: a cell's value (a whole number,
    // kept as its text for sorting and the filter) names one.
    QList<QIcon> Images;
    // A cell of an image column: the value and its picture; of a check
    // column: the value ("1" or "0") and the check box; of any other
    // column: the value as text.
    void SetValue(QTreeWidgetItem* node, int column, int value);
    int columnNamed(const QString& name) const;

    // The column layout (each column's width, place and sort) is kept per
    // user under "Software\Kelvo POS\Corvix\Grids\<key>", value names
    // led by the column's name (several lists may share one key): read at
    // once, written when the list is destroyed (or by SaveLayout).
    void KeepLayout(const QString& key);
    void SaveLayout() const;
    const QString& LayoutKey() const { return layoutKey_; }

    // The list's events (the wrapper takes them over).
    std::function<void(TdxTreeList*)> OnColumnSorted;
    std::function<void(TdxTreeList*)> OnChangeLeftCoord;
    std::function<void(TdxTreeList*)> OnChangedColumnsWidth;
    std::function<void(TdxTreeList*, int from, int to)> OnColumnMoved;
    std::function<int(TdxTreeList*, TdxTreeListNode* a, TdxTreeListNode* b)> OnCompare;
    std::function<void(TdxTreeList*)> OnSelectedCountChange;

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void restoreLayout();
    QList<Column> columns_;
    QString layoutKey_;
    int sortedColumn_ = -1;
    TreeSortOrder sortOrder_ = csNone;
};

// What the wrapper needs of an object list: its count and the object at an
// index. OwningObjectList keeps objects of one class and frees them.
class TreeObjectList {
public:
    virtual ~TreeObjectList() = default;
    virtual int count() const = 0;
    virtual void* at(int index) const = 0;
};

template <typename T>
class OwningObjectList : public TreeObjectList {
public:
    std::vector<std::unique_ptr<T>> objects;
    int count() const override { return int(objects.size()); }
    void* at(int index) const override { return objects[size_t(index)].get(); }
};

// The pictures of the online states of a till or an ECM: 0 offline, 1
// online at this server, 2 online at another workstation.
QList<QIcon> OnlineStatePictures();

class TreeListWrapper {
public:
    using PopulateRowEvent = std::function<void(TdxTreeListNode* node, TdxTreeList* tree)>;

    TreeListWrapper();
    ~TreeListWrapper();
    TreeListWrapper(const TreeListWrapper&) = delete;
    TreeListWrapper& operator=(const TreeListWrapper&) = delete;

    void Setup(PopulateRowEvent populate, std::unique_ptr<TreeObjectList> objects, TdxTreeList* tree,
               std::unique_ptr<QStringList> excluded, QWidget* buttonPanel);
    void Populate();
    void RefreshAll();
    void RefreshSelected();
    void UpdateButtons();
    bool IsColumnFilterable(const QString& columnName) const;
    bool NodePassesFilter(TdxTreeListNode* node) const;
    int CompareNodes(TdxTreeListNode* a, TdxTreeListNode* b) const;
    void ColumnMoved(int from, int to);
    void FilterMenuClick();

    TreeObjectList* ObjectList() const { return objects_.get(); }
    QLabel* FilterLabel = nullptr;
    QFrame* EditorArea = nullptr;
    QWidget* ButtonPanel = nullptr;
    QAction* FilterMenuItem = nullptr;
    QList<QWidget*> CellPanels;
    TdxTreeList* TreeList = nullptr;
    QWidget* HostPanel = nullptr;
    QFrame* FilterPanel = nullptr;
    QWidget* EditorStrip = nullptr;

private:
    QWidget* editorOf(int cell) const;
    void layoutStrip();
    void saveFilterEditor(QWidget* editor);
    void loadFilterEditor(QWidget* editor);
    void saveFilterVisible();
    void loadFilterVisible();
    QString key() const;

    std::unique_ptr<TreeObjectList> objects_;
    std::unique_ptr<QStringList> excluded_;
    PopulateRowEvent PopulateRow;
    std::function<void(TdxTreeList*)> PrevSelectedCountChange;
    // The editors' event filter and the receiver of their signals: with it
    // gone, nothing reaches a deleted wrapper.
    std::unique_ptr<QObject> guard_;
};

} // namespace components
