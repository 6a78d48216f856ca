#pragma once
// The table view of the record grid and its cell delegates, one delegate
// class per family of cell kinds (text, number, drop-down, date and time);
// check boxes are the model's checkable cells and need no editor. Internal
// to the grid (recordgrid.cpp); main thread only.

#include <memory>
#include <QFont>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include "components/gridcells.h"

namespace components {

class TOvcCustomTable1;

// A number for the font, for the grid's caches of measured headings: fonts
// of one key have one number, for the process's life. QFont spells its key
// out afresh at each call, and a process draws its headings in one or two
// fonts: the last font's number is kept, and a key is spelled only when the
// font differs from the last one. Main thread only.
int GridFontId(const QFont& font);

// The column headings. A heading's size is the style's size for its text
// in the header's bold font; the header asks for it for every heading each
// time its own size is asked and every dialog shows the same headings, so
// each size is measured once per text, font, sort arrow and style.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    GridHeader(Qt::Orientation o, QWidget* parent) : QHeaderView(o, parent) {}

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

class GridTextLayouts;

class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent);
    ~GridView() override;
    // Ends the open cell editor, keeping (true) or dropping its value.
    void endEdit(bool keep);
    void editorOpened(QWidget* editor) { editor_ = editor; }
    QWidget* openEditor() const { return editor_; }
    // The cell texts this view has laid out to paint (recordgridview.cpp).
    GridTextLayouts& textLayouts() const { return *textLayouts_; }

protected:
    // Enter and Return stay in the grid: they commit the open editor, or
    // open the current cell's editor, and never reach a dialog's default
    // button.
    void keyPressEvent(QKeyEvent* event) override;
    // A cell whose delegate takes the activating click opens on it.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // An editor already ended (by the grid, or by a key the delegate saw
    // as well) is neither committed nor closed a second time.
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    QPointer<QWidget> editor_;
    std::unique_ptr<GridTextLayouts> textLayouts_;
};

// How a cell of one line of plain text that fits its width is painted:
// laid out once and drawn as the style draws it (Quick), or through the
// style like every other cell (Style). Both paint the same pixels; the
// switch is for tests.
enum class GridTextPaint { Quick, Style };
void SetGridTextPaint(GridTextPaint how);

// The delegates share the grid: it knows each column's kind and settings.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridDelegate(TOvcCustomTable1* grid, GridView* view) : QStyledItemDelegate(view), grid_(grid), view_(view) {}
    // Every cell is painted in the grid's colours for its state.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // True when a click on the cell opens its editor at once.
    virtual bool takesActivatingClick(const QModelIndex&) const { return false; }

protected:
    TGridData& column(const QModelIndex& index) const;
    QWidget* opened(QWidget* editor) const;
    TOvcCustomTable1* grid_;
    GridView* view_;
};

// Check cells draw the grid's own glyphs and take the activating click: a
// click anywhere in an editable cell, or the space bar, toggles it.
class CheckCellDelegate : public GridDelegate {
public:
    using GridDelegate::GridDelegate;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

class TextCellDelegate : public GridDelegate {
public:
    using GridDelegate::GridDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

class NumericCellDelegate : public GridDelegate {
public:
    using GridDelegate::GridDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

// A drop-down takes the activating click (its list opens) unless the grid
// drags rows; a choice made in its list reaches the cell at once.
class ComboCellDelegate : public GridDelegate {
public:
    using GridDelegate::GridDelegate;
    bool takesActivatingClick(const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

class DateTimeCellDelegate : public GridDelegate {
public:
    using GridDelegate::GridDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

// Picture masks and ranges of the number kinds (by the kind as defined).
struct NumericSettings {
    bool isDouble = false;
    int decimals = 0;
    bool currency = false;
    double min = 0;
    double max = 0;
};
NumericSettings NumericSettingsOf(const TGridData& col);

} // namespace components
