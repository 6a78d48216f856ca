#pragma once
// TGenericGrid: a string grid (3 columns, 2 rows, the first a fixed title
// row, no grid lines) with an owned popup menu (Add, Del, Sort Ascending,
// Sort Descending: items without actions of their own, for the user of the
// grid to connect) and the row-change event: a cell can be chosen only in
// column 2 and only on a row whose column 0 carries an attached record
// (tillstore::TAttachedData); choosing one on another row raises
// OnRowChange with both rows and the IDs of their records (0 for none).
// TDragDrop: a speed button with nothing added. Main thread.

#include <functional>
#include <QTableWidget>
#include <QToolButton>

class QMenu;

namespace framework {

class TGenericGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TGenericGrid(QWidget* owner = nullptr);
    QMenu* PopupMenu = nullptr;
    std::function<void(TGenericGrid*, int exitRow, int32_t exitData, int enterRow, int32_t enterData)> OnRowChange;
    // The row the grid stands on (-1 for none).
    int Row() const { return row_; }
    // The attached record's ID on column 0 of a row; 0 without one.
    int32_t RowData(int row) const;
    // Whether a cell can be chosen (the rule above).
    bool CanSelectCell(int row, int column) const;
    // Chooses a cell when the rule lets it; raises the row change.
    bool SelectCell(int row, int column);

protected:
    virtual void DoChange(int newRow);
    void mousePressEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    int row_ = -1;
};

class TDragDrop : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;
};

} // namespace framework
