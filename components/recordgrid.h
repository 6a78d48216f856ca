#pragma once
// TOvcCustomTable1, the editable record grid of the setup dialogs. Each row
// binds one record of the caller (a key and the record's address), each
// column one field of that record (a byte offset and a cell kind, see
// gridcells.h). A row's fields are copied into cells the grid owns when
// they are first needed (painted, edited, filtered or committed; sorting
// reads the sort field aside), so opening a grid of many rows reads only
// what it shows; the user edits the cells; CommitChanges copies the cells
// of the changed rows back into the records, and the dialog saves its
// records wherever they belong. The grid also sorts by a heading click, hides rows through a
// filter panel, and keeps per user (settings store, user root) the active
// row, the column widths and the filters under its object name.
//
// Qt model/view: the table is a QTableView over a model of the shown rows
// (RowList), with a delegate per cell kind. Row numbers in this interface
// are the table's, 1-based (row 0 is the heading row), positions are
// 0-based entries of RowList.
//
// Use: set the object name (ggXxx), the captions and settings, assign the
// events, then call Loaded() once, as a form does when it is loaded: it
// defines the columns, creates the cells, loads the rows and shows them.
// Main thread only. The grid never owns or frees the records.

#include <array>
#include <functional>
#include <memory>
#include <vector>
#include <QAbstractTableModel>
#include <QEvent>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include "components/gridcells.h"

class QAbstractItemDelegate;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QFontMetrics;
class QMouseEvent;

namespace components {

class GridModel;

// How a grid paints its cells: a colour and a text colour per cell state,
// and the frame (pen) drawn round the active cell and between cells.
enum class GridEffect { None, Both, ThreeD };   // no lines, all four sides, raised 3-D
struct GridPen {
    GridEffect effect = GridEffect::None;
    Qt::PenStyle style = Qt::NoPen;
    QColor normal;      // the line; bottom and right of a raised cell
    QColor secondary;   // top and left of a raised cell
};
struct GridColours {
    QColor activeUnfocused, activeUnfocusedText;
    QColor activeFocused, activeFocusedText;
    QColor editing, editingText;
    QColor locked, lockedText;
    QColor selected, selectedText;
    QColor background, backgroundText;
    GridPen activeFocusedPen, activeUnfocusedPen, lockedPen, normalPen;
};
// The look every grid takes when it is loaded, from the palette's roles.
GridColours DefaultGridColours(const QPalette& palette);

// The check box glyphs: one 41 x 13 picture of 16 colours holding three
// 13 x 13 glyphs side by side, a pixel apart (unchecked, checked, grayed).
// A check cell cycles through the first two only.
const QImage& NewCheckGlyphs();
QRect NewCheckGlyphRect(int glyph);

// A heading hint's text broken at word breaks into lines of at most the
// given width (a word wider than that keeps a line of its own).
QString WrapHintText(const QString& text, const QFontMetrics& metrics, int width);
constexpr int HeadHintWidth = 50;

// The one question before a row, a keypad or any other item is deleted:
// "Delete this item?", titled "Warning", Yes and No (No the default).
QString DeleteQuestion();
bool AskToDelete(QWidget* over);

class TOvcCustomTable1 : public QWidget {
    Q_OBJECT
public:
    explicit TOvcCustomTable1(QWidget* parent = nullptr);
    ~TOvcCustomTable1() override;

    // ---- events (Sender is the grid; ID a row's key; adata its record) ----
    std::function<void(TOvcCustomTable1*)> OnDefineColumns, OnInitData, OnLoadData, OnEnable, OnDisable, OnLoseFocus;
    std::function<bool(uint32_t id, void* adata, int reset)> OnFlagUpdate;
    std::function<void(TOvcCustomTable1*, uint32_t& id, void*& adata)> OnAdd;
    using RowEvent = std::function<void(TOvcCustomTable1*, uint32_t id, void* adata)>;
    RowEvent OnDelete, OnDefault, OnDefault2, OnActiveRowChange;
    std::function<void(TOvcCustomTable1*, uint32_t& id, void*& adata)> OnLeavingRowChange;
    std::function<void(TOvcCustomTable1*, int rowNum, int colNum)> OnMyActiveCellChanged;
    // A row dragged onto another: set, a left press on a data cell picks its
    // row up (it becomes the active row), a drag starts once the mouse has
    // moved DragThreshold pixels, and a release over a row other than the
    // active one is the drop, given the dragged and the target row numbers.
    // Only the grid's own rows are dragged and dropped.
    std::function<void(TOvcCustomTable1*, int fromRow, int toRow)> OnDragDrop;
    static constexpr int DragThreshold = 5;
    // Asks "Delete this item?"; unset, AskToDelete asks.
    std::function<bool(const QString& question)> ConfirmDelete;
    // Says why an edit was refused (a text longer than its field); unset, a
    // warning box over the grid says it, without waiting for an answer.
    std::function<void(const QString& text)> ShowRefusal;

    // ---- published settings ----
    // The name the grid's saved state (active row, filters, column widths)
    // is kept under; empty: the grid's object name. Two dialogs whose grids
    // share a name keep their layouts apart with it.
    QString StateName;
    bool LockedCol = false;
    bool SupressSort = false;
    bool Filters = false;
    bool ActiveDefault = false;
    bool ActiveDefault2 = false;
    bool ResetRow = false;
    bool ResetColWidth = false;
    QString DefaultLabel = QStringLiteral("Default");
    QString Default2Label = QStringLiteral("Other");
    QString FilterLabel = QStringLiteral("Filters");
    QString AddLabel = QStringLiteral("Add");
    QString DeleteLabel = QStringLiteral("Delete");

    // Set-up when the form is loaded (columns, cells, rows, SetRows).
    // Invokable, like CommitChanges, so that a program holding a grid of the
    // grid package reaches the package's own code by name.
    Q_INVOKABLE void Loaded();

    // ---- columns ----
    int AddCellComponent(const QString& heading, MyCell_Type type, uint32_t offset, int width = 0,
                         TGridData::UpdateCombo onUpdateCombo = {}, TGridData::UpdateString onUpdateString = {},
                         TGridData::SaveString onSaveString = {}, TGridData::ChangeCombo onChangeCombo = {},
                         TGridData::ChangePrimary onChangePrimary = {}, bool flagUpdate = true,
                         TGridData::SetRowAccess onSetRowAccess = {}, int stringLength = 17, bool sorting = false,
                         TGridData::ChangeEdit onChangeEdit = {}, TOvcTblAdjust justify = otaCenterLeft,
                         int minValue = INT32_MIN, int maxValue = INT32_MAX);
    // False (and nothing added) once the grid holds its 150 columns.
    bool ColumnRefused() const { return columnsRefused_; }
    void AddOnToCellComponent(int column, uint32_t value, const QString& text);

    // ---- rows ----
    int AddTList(uint32_t key, void* item);
    // Rows listed in one go, in their order, as AddTList lists them one by
    // one (a load of twenty thousand rows makes one block of rows and grows
    // each list once). `ascendingColumn`: a whole-number column whose values,
    // as the sort reads them from these rows' fields, rise strictly from each
    // row to the next, as the caller found while it gathered them (-1: none
    // known). Given on a grid with no rows listed yet, the sort the next
    // SetRows makes by that column keeps the rows as they stand without
    // reading them, as it would after reading them; any other change of the
    // rows before that SetRows forgets it.
    using RowEntry = GridRowEntry;
    void AddTLists(const RowEntry* rows, size_t count, int ascendingColumn = -1);
    void ClearList();
    void DeleteTList(int index);
    void* GetCurrentItem() const;
    void* GetItemAt(int row) const;
    void RefreshCell(uint32_t row, uint32_t column);
    void RefreshRow(uint32_t row);
    void RefreshCol(uint32_t column);
    void RefreshAll();
    void Refresh_Cell(uint32_t row, uint32_t column);
    void Refresh_Row(uint32_t row);
    void Refresh_Col(uint32_t column);
    void Refresh_All();
    bool FlagUpdate(bool& changed, uint32_t key, void* item, int value, bool force);
    bool FlagActiveUpdate(int value, bool force);
    void InternalCommit();
    Q_INVOKABLE void CommitChanges();

    // ---- row operations ----
    virtual void Add();
    virtual void ActiveRowChange(int row);
    virtual void LeavingRowChange(int row);
    virtual void DefineColumns();
    virtual void InitData();
    virtual void LoadData();
    virtual void Delete();
    virtual void Default();
    virtual void Default2();
    void AddToList(uint32_t key, void* item);
    void AddItem(uint32_t& key, void*& item);
    void DeleteIndexFromList(int position);
    void DeleteFromList(int position);
    void DeleteDataItem(void* item);
    void MyStopEditingState(bool keep);
    void SetRows();
    void SetActiveRowHighlight(bool on);

    // ---- sorting and filtering ----
    void HeadingClick(int column);
    void QSortData(int column);
    bool CompareGridItems(int column, const GridRow* a, const GridRow* b) const;
    void RemoveFilteredItems();
    void RefreshHidden();
    void ToggleFilters();

    // ---- saved state ----
    void SaveActiveRow();
    void ZeroActiveRow();
    void SetActiveRow();
    void SaveColumnWidths();
    void SetColumnWidths();
    void SetRegFilterSetting();
    void RegFilterSetting();
    void LoadFilterElementData(QWidget* control);
    void SaveFilterElementData(QWidget* control);
    void GenericResize(bool grow);

    // ---- table state ----
    int ActiveRow() const { return activeRow_; }
    int ActiveCol() const { return activeCol_; }
    // Moves the active cell as the user does (row events as for a move).
    void MoveActiveCell(int row, int col);
    int ColCount() const { return int(ColumnList.size()); }
    int ColWidth(int column) const;
    void SetColWidth(int column, int width);
    // The width the grid takes to show its columns whole beside a vertical
    // scroll bar, leaving out those in `without` (a column hidden keeps its
    // width, so its room is counted unless it is left out); the filler
    // column counts at the least a column can be.
    int WholeWidth(const std::vector<int>& without = {}) const;
    TOvcTblAccess Access = otxDefault;
    int RowLimit = 2;
    int LockedRows = 1;
    int LockedCols = 0;
    int TopRow = 1;
    bool RowHighlight() const { return highlight_; }

    std::vector<std::unique_ptr<TGridData>> ColumnList;
    std::vector<GridRow*> RowList;      // shown rows, display order
    std::vector<GridRow*> AllRowList;   // every row, load order
    int SortColumn = -1;
    bool RowMoving = false;
    bool SuppressRowEvents = true;
    int HintColumn = -1;

    QMenu* GridMenu = nullptr;
    QWidget* ButtonPanel = nullptr;
    QFrame* FilterPanel = nullptr;
    QLabel* FilterCaption = nullptr;
    QWidget* FilterStrip = nullptr;
    QAction* mnuAdd = nullptr;
    QAction* mnuDefault = nullptr;
    QAction* mnuDefault2 = nullptr;
    QAction* mnuDelete = nullptr;
    QAction* mnuFilters = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDefault = nullptr;
    QPushButton* btnDefault2 = nullptr;
    QPushButton* btnDelete = nullptr;

    // The look in force; the row highlight switch changes the active cell's.
    const GridColours& Colours() const { return colours_; }

    // The table, with the grid's model (given it now if the grid is not
    // loaded yet).
    QTableView* view() const {
        const_cast<TOvcCustomTable1*>(this)->attachModel();
        return view_;
    }
    GridModel* model() const { return model_; }

    // ---- what the model and the delegates call ----
    bool IsEditableDataCell(int row, int col) const;
    // The cell's data as the table asks for it (paint or edit).
    const GridCell* CellData(int row, int col, bool forEdit);
    // An edit of the cell at (row, col), 1-based row; false when refused.
    bool EditCell(int row, int col, const QVariant& value);
    void RebuildComboList(TGridData& col, GridRow& row, int loading);
    // Opens the context menu as a mouse release at (row, col) does.
    void MouseRelease(int row, int col, bool rightButton, bool belowRows, const QPoint& at);
    // The filter control of a column (null when it has none).
    QWidget* FilterControl(int column) const;
    // The table reports that rows r1 and r2 (1-based) changed places.
    void RowsExchanged(int r1, int r2);
    // A row's cell, read from its record when it has not been yet.
    const GridCell& Cell(GridRow& row, int column);
    // The position in RowList of a row (-1 when not shown).
    int row(const GridRow& r) const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Init();
    // Gives the view its model (at the load, or when the table or a row is
    // asked for before it) and follows the view's current cell.
    void attachModel();
    void createCellComponent(int index, TGridData& col);
    void createFilterControl(int index, TGridData& col);
    void makeFilterControls();
    void layoutFilterStrip();
    void filterChanged();
    uint8_t* fieldAddress(TGridData& col, GridRow& row);
    void readRowCell(GridRow& row, int c, bool create);
    // RefreshCell's work on a row's cell already read (none on one not).
    void refreshReadCell(GridRow& row, uint32_t column);
    // The row's cell of a column, read from its record the first time it is
    // asked for; `listReady` when the column's combo list is already the one
    // to read it against.
    GridCell& cellOf(GridRow& row, int c, bool listReady = false);
    void readFirstTime(GridRow& row, int c, GridCell& into, bool listReady);
    static bool listedColumn(const TGridData& col);
    static bool compareCells(const TGridData& col, const GridCell& a, const GridCell& b);
    // Rows are made in blocks (a grid may hold tens of thousands); a freed
    // row is kept for the next one, and ClearList frees them all.
    GridRow* newRow();
    void freeRow(GridRow* row);
    void afterRowCountChange(bool repaint);
    void setAccessFromRows();
    void repaint(int row = -1, int col = -1);
    void setActiveSilently(int row, int col);
    void afterMove(int row, int col);
    void cellChanged(GridRow& row, int c, const QVariant& value);
    bool primaryExit(GridRow& row, int c, uint32_t newKey);
    // A field text of at most `room` bytes; false (and the refusal said)
    // when the text needs more.
    bool fitText(const QString& text, int room, QByteArray& out);
    bool amountExit(GridRow& row, int c, const QString& typed);
    void updateButtons();
    void showHeadHint();
    // Rows dragged by their handle; true when the event was taken.
    bool dragRows(QMouseEvent* me, QEvent::Type type);
    // A row dragged onto another (OnDragDrop); true when the event was taken.
    bool dropOnRow(QMouseEvent* me, QEvent::Type type);
    void runDefault(bool wholeGrid, const RowEvent& handler);
    // HeadingClick's sort, without the row event after it; false when the
    // column does not sort (nothing done).
    bool sortBy(int column);
    QString gridsKey() const;
    QString stateName() const;
    QString filterKey() const;
    QString widthKey() const;

    QTableView* view_ = nullptr;
    GridModel* model_ = nullptr;
    // The cell delegates, one per family of kinds, made for the first column
    // of the family.
    std::array<QAbstractItemDelegate*, 5> kindDelegates_{};
    std::vector<std::unique_ptr<GridRow[]>> rowBlocks_;
    // The column AddTLists' caller found the rows ascending by, until the
    // next SetRows or change of the rows (-1: none).
    int loadAscending_ = -1;
    // False while no row listed since the last ClearList has any cell made.
    bool cellsMade_ = false;
    size_t lastBlockSize_ = 0, lastBlockUsed_ = 0;
    std::vector<GridRow*> spareRows_;
    int activeRow_ = 0;
    int activeCol_ = 0;
    bool highlight_ = false;
    bool loaded_ = false;
    bool columnsRefused_ = false;
    bool silentMove_ = false;
    bool closing_ = false;
    // Fills a filter drop-down whose choices were left for its first use.
    void fillFilterList(QWidget* control);
    std::vector<QWidget*> filterControls_;
    bool filtersMade_ = false;
    std::vector<QComboBox*> pendingFilterLists_;   // filter drop-downs not filled yet
    std::vector<QWidget*> filterPanels_;
    QTimer hintTimer_;
    QPoint hintPoint_;
    GridColours colours_;
    int dragRow_ = 0;   // the row whose handle the mouse went down on
    bool dragging_ = false;
    int dropFrom_ = 0;      // the row a left press picked up for OnDragDrop
    QPoint dropPress_;
    bool dropping_ = false;
};

// The table model of a grid's shown rows: one row per RowList entry, one
// column per column definition; headings lower-cased ("id" shows empty),
// the hint (tool tip) the heading as defined.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(TOvcCustomTable1* grid) : QAbstractTableModel(grid), grid_(grid) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void reset() { beginResetModel(); endResetModel(); }
    void changed(int row, int col);
    // The text a cell shows.
    QString displayText(int row, int col) const;

private:
    TOvcCustomTable1* grid_;
};

} // namespace components
