/*
 * Shows a list of objects as a tree widget whose columns can be sorted, moved and resized, with a
 * row of filter editors above it. The tree list keeps the columns, the sort and the stored layout,
 * and reports events through callbacks. The wrapper hooks into those callbacks in Setup; its
 * Populate then rebuilds the rows from the objects, drops those the filter turns down and has the
 * list sort the rest, which calls back into CompareNodes. Editors are paired with columns by
 * position among the visible columns, so column moves must reach both. Layout and filters are kept
 * in the user's settings.
 */
#include "components/treelistwrapper.h"

#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include "components/captions.h"
#include "components/filterbar.h"
#include "platform/settings.h"
#include "platform/translate.h"

namespace components {

namespace {

constexpr const char* GridsKey = "Software\\Kelvo POS\\Corvix\\Grids";

// Calls back when a watched filter editor loses the focus.
class EditorWatcher : public QObject {
public:
    std::function<void(QWidget*)> focusLost;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::FocusOut && focusLost) focusLost(static_cast<QWidget*>(o));
        return false;
    }
};

// The boolean reading of a cell value: a number (true when not 0) or the
// texts True and False; anything else has none.
std::optional<bool> boolOf(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    // "0" and "0.0" read as false and "-1" as true; an empty text or "Yes" does not convert and
    // has no reading.
    const double v = t.toDouble(&ok);
    if (ok) return v != 0;
    return std::nullopt;
}

// Tries the system's short forms, then its long forms, then ISO text. A date without a time counts
// as the start of its day, so it sorts before later times on that day.
std::optional<QDateTime> dateOf(const QString& text) {
    const QLocale l = QLocale::system();
    for (auto f : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QDateTime dt = l.toDateTime(text, f);
        if (dt.isValid()) return dt;
        const QDate d = l.toDate(text, f);
        if (d.isValid()) return d.startOfDay();
    }
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
    if (iso.isValid()) return iso;
    return std::nullopt;
}

int textCompare(const QString& a, const QString& b) { return QString::localeAwareCompare(a.toLower(), b.toLower()); }

// An image or check column: the cell keeps its value as text (for sorting
// and the filter) but shows only its picture or check box, centred, and
// opens no text editor.
class ValueCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base class fills in the text from the model, so it has to run before the text is
        // taken out again.
        QStyledItemDelegate::initStyleOption(option, index);
        option->text.clear();
        option->features &= ~QStyleOptionViewItem::HasDisplay;
        option->decorationPosition = QStyleOptionViewItem::Top;
        option->decorationAlignment = Qt::AlignCenter;
        option->displayAlignment = Qt::AlignCenter;
    }
};

} // namespace

// ---- the tree list -----------------------------------------------------------------

TdxTreeList::TdxTreeList(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    header()->setSectionsMovable(true);
    header()->setSectionsClickable(true);
    // A first click on a column sorts it upwards; a click on a column already sorted up turns it
    // down, and the next one turns it up again.
    connect(header(), &QHeaderView::sectionClicked, this, [this](int c) {
        if (!autoSort) return;
        SortByColumn(c, c == sortedColumn_ && sortOrder_ == csUp ? csDown : csUp);
    });
    connect(header(), &QHeaderView::sectionResized, this, [this] {
        if (OnChangedColumnsWidth) OnChangedColumnsWidth(this);
    });
    connect(header(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        if (OnColumnMoved) OnColumnMoved(this, from, to);
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (OnChangeLeftCoord) OnChangeLeftCoord(this);
    });
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (OnSelectedCountChange) OnSelectedCountChange(this);
    });
}

TdxTreeList::~TdxTreeList() {
    // The header still exists here, because the base class is destroyed after this body, so widths
    // and places can still be read.
    if (!layoutKey_.isEmpty()) SaveLayout();
}

void TdxTreeList::setColumns(const QList<Column>& columns) {
    columns_ = columns;
    setColumnCount(int(columns.size()));
    QStringList captions;
    for (const Column& c : columns) captions << c.caption;
    setHeaderLabels(captions);
    for (int i = 0; i < columns.size(); ++i) {
        setColumnWidth(i, columns[i].width);
        const bool valueOnly = columns[i].cls == TreeColumnClass::Image || columns[i].cls == TreeColumnClass::Check;
        // A delegate set earlier for the column is kept. The view does not own its delegates, so
        // the tree is made their parent and deletes them.
        if (valueOnly && !itemDelegateForColumn(i)) setItemDelegateForColumn(i, new ValueCellDelegate(this));
    }
}

int TdxTreeList::columnNamed(const QString& name) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].name == name) return i;
    return -1;
}

// The text is written for every column class, and the picture or check mark is added to it. With
// three Images, a value of 3 or -1 leaves the cell without a picture; in a check column any value
// but 0 is ticked.
void TdxTreeList::SetValue(QTreeWidgetItem* node, int column, int value) {
    if (!node || column < 0 || column >= columns_.size()) return;
    node->setText(column, QString::number(value));
    switch (columns_[column].cls) {
    case TreeColumnClass::Image:
        node->setIcon(column, value >= 0 && value < Images.size() ? Images[value] : QIcon());
        break;
    case TreeColumnClass::Check:
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(column, value != 0 ? Qt::Checked : Qt::Unchecked);
        break;
    default: break;
    }
}

// Call this after setColumns: the restore walks the known columns and has nothing to do without
// them. A key that is not empty also makes the destructor save the layout.
void TdxTreeList::KeepLayout(const QString& key) {
    layoutKey_ = key;
    restoreLayout();
}

void TdxTreeList::SaveLayout() const {
    if (layoutKey_.isEmpty()) return;
    // A layout that cannot be kept costs the list nothing.
    auto& store = platform::SettingsStore::user();
    const QString key = QString::fromLatin1(GridsKey) + QLatin1Char('\\') + layoutKey_;
    // Each column stores three values under its own name, for example PriceWidth, PricePosition
    // and PriceSort, so names must be unique and a renamed column loses its kept layout. A failed
    // width write ends the loop.
    for (int i = 0; i < columns_.size(); ++i) {
        const QString& name = columns_[i].name;
        if (!store.writeInteger(key, name + QStringLiteral("Width"), columnWidth(i))) return;
        store.writeInteger(key, name + QStringLiteral("Position"), header()->visualIndex(i));
        // Unsorted columns are written as csNone, which clears the mark of an earlier sort.
        store.writeInteger(key, name + QStringLiteral("Sort"), i == sortedColumn_ ? int(sortOrder_) : int(csNone));
    }
}

void TdxTreeList::restoreLayout() {
    auto& store = platform::SettingsStore::user();
    const QString key = QString::fromLatin1(GridsKey) + QLatin1Char('\\') + layoutKey_;
    if (!store.keyExists(key)) return;
    // Columns with no kept values (added since) keep their defined layout;
    // places are taken lowest first so each lands where it was.
    QList<std::pair<int, int>> places;
    int sorted = -1;
    TreeSortOrder order = csNone;
    for (int i = 0; i < columns_.size(); ++i) {
        const QString& name = columns_[i].name;
        if (auto w = store.readInteger(key, name + QStringLiteral("Width")); w && *w > 0 && *w <= 4096) setColumnWidth(i, *w);
        if (auto p = store.readInteger(key, name + QStringLiteral("Position")); p && *p >= 0 && *p < columns_.size())
            places << std::pair<int, int>(*p, i);
        if (auto s = store.readInteger(key, name + QStringLiteral("Sort")); s && (*s == csUp || *s == csDown)) {
            sorted = i;
            order = TreeSortOrder(*s);
        }
    }
    std::sort(places.begin(), places.end());
    // Filling from the left leaves the places already set alone. With columns A, B, C kept at 2,
    // 0, 1, B goes to 0 (B A C), C goes to 1 (B C A), and A is then already at 2.
    for (const auto& [place, column] : places) header()->moveSection(header()->visualIndex(column), place);
    // Even on an empty list this records column and direction, which Populate reads when it sorts
    // its new rows.
    if (sorted >= 0) SortByColumn(sorted, order);
}

// Gives column numbers in their order on screen. With C dragged to the front of A, B, C and B
// hidden, the result is 2, 0.
QList<int> TdxTreeList::visibleColumns() const {
    QList<int> out;
    for (int v = 0; v < header()->count(); ++v) {
        const int logical = header()->logicalIndex(v);
        if (!header()->isSectionHidden(logical)) out << logical;
    }
    return out;
}

int TdxTreeList::leftCoord() const { return horizontalScrollBar()->value(); }

// The tree owns the new node, so the pointer holds only until the row is deleted or the list is
// cleared.
TdxTreeListNode* TdxTreeList::AddNode() {
    auto* n = new TdxTreeListNode;
    addTopLevelItem(n);
    return n;
}

void TdxTreeList::SortByColumn(int column, TreeSortOrder order) {
    // Both fields are set before the sort because the comparison reads them, here and in
    // CompareNodes.
    sortedColumn_ = column;
    sortOrder_ = order;
    // The rows are taken out, sorted and put back, so the selection is lost. The cast is
    // unchecked, so top-level rows have to be TdxTreeListNode objects, as AddNode makes them.
    QList<TdxTreeListNode*> rows;
    while (topLevelItemCount() > 0) rows << static_cast<TdxTreeListNode*>(takeTopLevelItem(0));
    // The sort is stable: rows that compare equal keep their former order. OnCompare has to apply
    // the direction itself, while the plain text comparison applies it here.
    std::stable_sort(rows.begin(), rows.end(), [this](TdxTreeListNode* a, TdxTreeListNode* b) {
        if (OnCompare) return OnCompare(this, a, b) < 0;
        const int c = QString::localeAwareCompare(a->text(sortedColumn_), b->text(sortedColumn_));
        return sortOrder_ == csDown ? c > 0 : c < 0;
    });
    for (TdxTreeListNode* n : rows) addTopLevelItem(n);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, order == csDown ? Qt::DescendingOrder : Qt::AscendingOrder);
    if (OnColumnSorted) OnColumnSorted(this);
}

void TdxTreeList::contextMenuEvent(QContextMenuEvent* e) {
    if (PopupMenu) PopupMenu->popup(e->globalPos());
}

QList<QIcon> OnlineStatePictures() {
    const auto dot = [](QColor pen, QColor brush) {
        QPixmap p(12, 12);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(pen);
        g.setBrush(brush);
        g.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        return QIcon(p);
    };
    // Built on the first call and shared after that. A pixmap needs the running application
    // object, so this cannot become a constant set up before main.
    static const QList<QIcon> pictures{dot(QColor(110, 110, 110), QColor(200, 200, 200)),
                                       dot(QColor(20, 110, 30), QColor(60, 190, 70)),
                                       dot(QColor(150, 100, 10), QColor(240, 180, 40))};
    return pictures;
}

// ---- the wrapper ---------------------------------------------------------------------

TreeListWrapper::TreeListWrapper() = default;

TreeListWrapper::~TreeListWrapper() {
    // The list outlives the wrapper on a closing window: it must raise
    // nothing into a deleted wrapper.
    if (TreeList) {
        TreeList->OnColumnSorted = nullptr;
        TreeList->OnChangeLeftCoord = nullptr;
        TreeList->OnChangedColumnsWidth = nullptr;
        TreeList->OnColumnMoved = nullptr;
        TreeList->OnCompare = nullptr;
        // This callback was chained, not replaced, so the earlier one is put back instead of
        // cleared.
        TreeList->OnSelectedCountChange = PrevSelectedCountChange;
    }
}

// Saved filters are told apart by the list's object name, so lists with the same name share them.
// TreeList must be set before this is called.
QString TreeListWrapper::key() const { return QString::fromLatin1(GridsKey) + QLatin1Char('\\') + TreeList->objectName(); }

bool TreeListWrapper::IsColumnFilterable(const QString& columnName) const {
    return !excluded_ || !excluded_->contains(columnName, Qt::CaseSensitive);
}

// Can run again with other rows or columns. The host panel, the guard, the menu item and the
// callbacks set in the first block are made on the first call only, while the filter bar and its
// editors are rebuilt each time.
void TreeListWrapper::Setup(PopulateRowEvent populate, std::unique_ptr<TreeObjectList> objects, TdxTreeList* tree,
                            std::unique_ptr<QStringList> excluded, QWidget* buttonPanel) {
    ButtonPanel = buttonPanel;
    if (objects.get() != objects_.get()) objects_ = std::move(objects);
    TreeList = tree;
    TreeList->OnColumnSorted = [](TdxTreeList*) {};
    if (excluded.get() != excluded_.get()) excluded_ = std::move(excluded);

    if (!HostPanel) {
        QWidget* parent = tree->parentWidget();
        HostPanel = new QWidget(parent);
        HostPanel->setObjectName(QStringLiteral("HostPanel"));
        auto* hl = new QVBoxLayout(HostPanel);
        hl->setContentsMargins(0, 0, 0, 0);
        hl->setSpacing(0);
        // The host panel has to take the list's place before the list is moved into it, because a
        // list already gone from the parent's layout could not be found there.
        if (parent && parent->layout()) parent->layout()->replaceWidget(tree, HostPanel);
        hl->addWidget(tree);
        tree->show();
        tree->OnChangeLeftCoord = [this](TdxTreeList* t) {
            if (EditorStrip) EditorStrip->move(-t->leftCoord(), EditorStrip->y());
        };
        tree->OnChangedColumnsWidth = [this](TdxTreeList*) { layoutStrip(); };
        tree->OnColumnMoved = [this](TdxTreeList*, int from, int to) { ColumnMoved(from, to); };
        tree->OnCompare = [this](TdxTreeList*, TdxTreeListNode* a, TdxTreeListNode* b) { return CompareNodes(a, b); };
        // This must run only once: a second pass would store the wrapper's own callback as the
        // previous one, which would then call itself without end.
        PrevSelectedCountChange = tree->OnSelectedCountChange;
        tree->OnSelectedCountChange = [this](TdxTreeList* t) {
            UpdateButtons();
            if (PrevSelectedCountChange) PrevSelectedCountChange(t);
        };
        // The guard is also the context object of the connections below, so they end when it is
        // destroyed with the wrapper.
        guard_ = std::make_unique<EditorWatcher>();
        static_cast<EditorWatcher*>(guard_.get())->focusLost = [this](QWidget* ed) { saveFilterEditor(ed); };
    }

    if (FilterPanel) {
        CellPanels.clear();
        delete FilterPanel;
        FilterPanel = nullptr;
    }
    const FilterBar bar = MakeFilterBar(HostPanel, QStringLiteral("Filter"));
    FilterPanel = bar.panel;
    FilterLabel = bar.caption;
    EditorArea = bar.area;
    EditorStrip = bar.strip;
    static_cast<QVBoxLayout*>(HostPanel->layout())->insertWidget(0, FilterPanel);

    const QList<int> visible = tree->visibleColumns();
    for (int i = 0; i < visible.size(); ++i) {
        auto* cell = new QWidget(EditorStrip);
        cell->setObjectName(QStringLiteral("Col%1").arg(i));
        cell->hide();
        CellPanels << cell;
    }
    auto* watcher = static_cast<EditorWatcher*>(guard_.get());
    for (int i = 0; i < visible.size(); ++i) {
        const TdxTreeList::Column& col = tree->columns()[visible[i]];
        QWidget* cell = CellPanels[i];
        cell->show();
        // A column without a filter keeps its empty cell, so later cells stay above their own
        // columns and the positions still match.
        if (!IsColumnFilterable(col.name)) continue;
        auto* lay = new QVBoxLayout(cell);
        lay->setContentsMargins(0, 0, 0, 0);
        QWidget* editor = nullptr;
        if (col.cls == TreeColumnClass::Image || col.cls == TreeColumnClass::Check) {
            auto* box = new QCheckBox(cell);
            box->setTristate(true);
            box->setCheckState(Qt::PartiallyChecked);
            // clicked is raised by the user's click and not by setCheckState, while textChanged
            // below is also raised when code sets the text.
            QObject::connect(box, &QCheckBox::clicked, guard_.get(), [this] { Populate(); });
            editor = box;
        } else {
            auto* edit = new QLineEdit(cell);
            QObject::connect(edit, &QLineEdit::textChanged, guard_.get(), [this] { Populate(); });
            editor = edit;
        }
        // editorOf finds the editor by this prefix, and the saved filter values are named after
        // the whole object name.
        editor->setObjectName(QStringLiteral("ggCol") + col.name);
        lay->addWidget(editor);
        lay->addStretch(1);
        editor->installEventFilter(watcher);
        // Without this, a restored text would run Populate while later editors are still missing.
        const QSignalBlocker quiet(editor);
        loadFilterEditor(editor);
    }
    layoutStrip();
    PopulateRow = std::move(populate);

    if (!FilterMenuItem) {
        FilterMenuItem = new QAction(platform::TranslateText(QStringLiteral("Filter")), tree);
        FilterMenuItem->setObjectName(QStringLiteral("FilterMenuItem"));
        FilterMenuItem->setCheckable(true);
        QObject::connect(FilterMenuItem, &QAction::triggered, guard_.get(), [this] { FilterMenuClick(); });
        if (!tree->PopupMenu) tree->PopupMenu = new QMenu(tree);
        tree->PopupMenu->addAction(FilterMenuItem);
    }
    loadFilterVisible();
    // This comes before Populate because a hidden panel turns filtering off.
    if (FilterMenuItem->isChecked()) FilterPanel->show();
    Populate();
    UpdateButtons();
}

void TreeListWrapper::layoutStrip() {
    if (!EditorStrip || !TreeList) return;
    const QList<int> visible = TreeList->visibleColumns();
    // With widths 100 and 60 the cells sit at x 3 and 103 and the strip becomes 162 wide. The
    // smaller of the two counts ends the loop, as columns can be shown or hidden after the cells
    // were made.
    int x = 2;
    for (int i = 0; i < visible.size() && i < CellPanels.size(); ++i) {
        const int w = TreeList->columnWidth(visible[i]);
        CellPanels[i]->setGeometry(x + 1, 0, w, 22);
        x += w;
    }
    EditorStrip->setGeometry(-TreeList->leftCoord(), EditorStrip->y(), x, 22);
}

QWidget* TreeListWrapper::editorOf(int cell) const {
    if (cell < 0 || cell >= CellPanels.size()) return nullptr;
    for (QObject* o : CellPanels[cell]->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->objectName().startsWith(QStringLiteral("ggCol"))) return w;
    return nullptr;
}

void TreeListWrapper::Populate() {
    if (!TreeList) return;
    TreeList->setUpdatesEnabled(false);
    // This deletes all nodes, so pointers kept from earlier are dead and the selection is gone.
    TreeList->clear();
    const int count = objects_ ? objects_->count() : 0;
    for (int i = 0; objects_ && i < objects_->count(); ++i) {
        if (!PopulateRow) continue;
        TdxTreeListNode* node = TreeList->AddNode();
        // Data is set first so that the callback can reach its object from the node; the filter
        // runs last because it tests the filled cells.
        node->Data = objects_->at(i);
        PopulateRow(node, TreeList);
        if (!NodePassesFilter(node)) delete node;
    }
    // Rebuilt rows keep the list's sort.
    if (TreeList->sortedColumn() >= 0) TreeList->SortByColumn(TreeList->sortedColumn(), TreeList->sortOrder());
    // With 50 objects and 12 rows left the filter shows as active. A filter that every row meets,
    // or an empty object list, counts as inactive.
    const bool all = TreeList->topLevelItemCount() == count;
    if (FilterLabel) {
        SetCaption(FilterLabel, all ? QStringLiteral("Filter") : QStringLiteral("Filter (Active)"));
        ShowFilterActive(FilterPanel, !all);
    }
    TreeList->setUpdatesEnabled(true);
    UpdateButtons();
}

// Rewrites the rows in place, which keeps the nodes. Neither filter nor sort is applied again, so
// a changed row keeps its place for now.
void TreeListWrapper::RefreshAll() {
    if (!TreeList || !PopulateRow) return;
    TreeList->setUpdatesEnabled(false);
    for (int i = 0; i < TreeList->topLevelItemCount(); ++i) PopulateRow(TreeList->node(i), TreeList);
    TreeList->setUpdatesEnabled(true);
}

void TreeListWrapper::RefreshSelected() {
    if (!TreeList || !PopulateRow) return;
    TreeList->setUpdatesEnabled(false);
    for (QTreeWidgetItem* it : TreeList->selectedItems())
        if (!it->parent()) PopulateRow(static_cast<TdxTreeListNode*>(it), TreeList);
    TreeList->setUpdatesEnabled(true);
}

void TreeListWrapper::UpdateButtons() {
    if (!ButtonPanel || !TreeList) return;
    const bool any = TreeList->selectedCount() != 0;
    for (QObject* o : ButtonPanel->children())
        if (auto* w = qobject_cast<QWidget*>(o)) w->setEnabled(any);
}

bool TreeListWrapper::NodePassesFilter(TdxTreeListNode* node) const {
    // isHidden tells the panel's own state. isVisible would also be false while the window is not
    // shown yet, and Setup would then fill the list unfiltered.
    if (!FilterPanel || FilterPanel->isHidden()) return true;
    const QList<int> visible = TreeList->visibleColumns();
    for (int i = 0; i < visible.size(); ++i) {
        QWidget* editor = editorOf(i);
        if (!editor) continue;
        const int column = visible[i];
        if (auto* box = qobject_cast<QCheckBox*>(editor)) {
            if (box->checkState() == Qt::PartiallyChecked) continue;
            // The cell's check state is used when it has one; otherwise its text is read, so "5"
            // counts as true.
            const QVariant check = node->data(column, Qt::CheckStateRole);
            const std::optional<bool> value =
                check.isValid() ? std::optional<bool>(check.toInt() == Qt::Checked) : boolOf(node->text(column));
            // A value with no true or false reading meets no condition.
            if (!value || *value != (box->checkState() == Qt::Checked)) return false;
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            const QString f = edit->text();
            if (f.isEmpty()) continue;
            if (!node->text(column).toUpper().contains(f.toUpper())) return false;
        }
    }
    return true;
}

int TreeListWrapper::CompareNodes(TdxTreeListNode* a, TdxTreeListNode* b) const {
    const int column = TreeList->sortedColumn();
    if (column < 0 || column >= TreeList->columns().size()) return 0;
    const QString x = a->text(column), y = b->text(column);
    int result = 0;
    switch (TreeList->columns()[column].cls) {
    case TreeColumnClass::Currency: {
        bool okx = false, oky = false;
        // Amounts compare as whole numbers, so 9 comes before 10, which text order would turn
        // round. A text that is no whole number counts as 0.
        qlonglong vx = x.trimmed().toLongLong(&okx), vy = y.trimmed().toLongLong(&oky);
        if (!okx) vx = 0;
        if (!oky) vy = 0;
        result = vx < vy ? -1 : vx > vy ? 1 : 0;
        break;
    }
    case TreeColumnClass::Date: {
        const bool bx = x.trimmed().isEmpty(), by = y.trimmed().isEmpty();
        const auto dx = bx ? std::nullopt : dateOf(x);
        const auto dy = by ? std::nullopt : dateOf(y);
        // If either text is filled but reads as no date, this pair is compared as text.
        if ((!bx && !dx) || (!by && !dy)) {
            result = textCompare(x, y);
        } else if (bx || by) {
            result = bx && by ? 0 : bx ? -1 : 1;   // blanks gather before the dates
        } else {
            result = *dx < *dy ? -1 : *dx > *dy ? 1 : 0;
        }
        break;
    }
    default: result = textCompare(x, y); break;
    }
    // Turning the sign covers all column classes and leaves equal rows equal. It also puts blank
    // dates after the others when sorting down.
    return TreeList->sortOrder() == csDown ? -result : result;
}

void TreeListWrapper::ColumnMoved(int from, int to) {
    EditorStrip->hide();
    // Cells move the way the columns did: dragging the first of A, B, C to the end gives B, C, A
    // in both. Otherwise an editor would filter whatever column now stands at its position.
    if (from >= 0 && to >= 0 && from < CellPanels.size() && to < CellPanels.size()) CellPanels.move(from, to);
    layoutStrip();
    EditorStrip->show();
}

void TreeListWrapper::FilterMenuClick() {
    FilterPanel->setVisible(FilterPanel->isHidden());
    // The tick is set from the panel, whatever the click did to it. The rows are rebuilt
    // afterwards, since showing or hiding the panel switches the filter on or off.
    FilterMenuItem->setChecked(!FilterPanel->isHidden());
    saveFilterVisible();
    Populate();
}

// ---- saved filters -----------------------------------------------------------------------

void TreeListWrapper::saveFilterEditor(QWidget* editor) {
    auto& store = platform::SettingsStore::user();
    if (FilterMenuItem) store.writeInteger(key(), QStringLiteral("Filters"), FilterMenuItem->isChecked() ? 1 : 0);
    if (auto* e = qobject_cast<QLineEdit*>(editor)) {
        // This runs when an editor loses the focus, so a text is stored once typing is done and
        // not at each key, for example as ggColPriceFilterText.
        store.writeString(key(), e->objectName() + QStringLiteral("FilterText"), e->text());
    } else if (auto* b = qobject_cast<QCheckBox*>(editor)) {
        // The stored codes are 0 for unticked, 1 for ticked and 2 for grayed. Qt's own numbers
        // differ, with 1 for partly checked and 2 for checked, so a plain cast would mix them up.
        const int state = b->checkState() == Qt::Unchecked ? 0 : b->checkState() == Qt::Checked ? 1 : 2;
        store.writeInteger(key(), b->objectName() + QStringLiteral("FilterCheck"), state);
    }
}

void TreeListWrapper::loadFilterEditor(QWidget* editor) {
    auto& store = platform::SettingsStore::user();
    if (!store.keyExists(key())) return;
    if (auto* e = qobject_cast<QLineEdit*>(editor)) {
        e->setText(store.readString(key(), e->objectName() + QStringLiteral("FilterText")).value_or(QString()));
    } else if (auto* b = qobject_cast<QCheckBox*>(editor)) {
        // A state never saved leaves the editor grayed.
        if (auto v = store.readInteger(key(), b->objectName() + QStringLiteral("FilterCheck")))
            b->setCheckState(*v == 0 ? Qt::Unchecked : *v == 1 ? Qt::Checked : Qt::PartiallyChecked);
    }
}

void TreeListWrapper::saveFilterVisible() {
    if (FilterMenuItem)
        platform::SettingsStore::user().writeInteger(key(), QStringLiteral("Filters"), FilterMenuItem->isChecked() ? 1 : 0);
}

void TreeListWrapper::loadFilterVisible() {
    auto& store = platform::SettingsStore::user();
    if (!store.keyExists(key())) return;
    // setChecked does not raise triggered, so FilterMenuClick does not run; Setup shows the panel
    // afterwards.
    if (auto v = store.readInteger(key(), QStringLiteral("Filters")); v && FilterMenuItem) FilterMenuItem->setChecked(*v != 0);
}

} // namespace components
