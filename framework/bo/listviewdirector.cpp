/*
 * Fills a QTreeView one row at a time through named fields, and lets named views choose which
 * columns show and in what order. A new row collects in pending_ and joins the model when flushRow
 * runs: on the next row, a column change, most selection calls or EndUpdate. Cell values and row
 * data can be written only while a row is pending, so the order is fields, row, values, then
 * colour or selection. A field's index in fields_ is also its model column and its slot in
 * pending_; views only move header sections, so that index never shifts.
 */
#include "framework/bo/listviewdirector.h"

#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTreeView>

namespace framework::bo {

namespace {
// Set on the column 0 item only: the address of the row's entry in rowData_.
constexpr int kStorageRole = Qt::UserRole + 1;
// Raw value of a float or date cell, kept apart from its formatted text.
constexpr int kSortRole = Qt::UserRole + 2;
} // namespace

// A column's alignment comes from its field rather than from every cell.
class TTreeListViewDirector::ItemModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    // One flag per column, refilled by rebuildColumns.
    std::vector<bool> right;
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::TextAlignmentRole) {
            const size_t c = size_t(index.column());
            // The size check covers a column that exists before its flag does, since
            // rebuildColumns sets the column count first, and an invalid index, whose -1 turns
            // into a huge size_t. Both fall back to left.
            return c < right.size() && right[c] ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                : int(Qt::AlignLeft | Qt::AlignVCenter);
        }
        return QStandardItemModel::data(index, role);
    }
};

// The view must not be null. As the model's parent it also owns the model, which is why the
// destructor leaves model_ alone.
TTreeListViewDirector::TTreeListViewDirector(QTreeView* view) : view_(view), model_(new ItemModel(view)) {
    model_->setSortRole(kSortRole);
    view_->setModel(model_);
    view_->setRootIsDecorated(false);
    view_->setUniformRowHeights(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QStandardItemModel* TTreeListViewDirector::Model() const { return model_; }

// Returns the field's column, or -1 if it is unknown.
int TTreeListViewDirector::fieldAt(const QString& field) const {
    // A handful of fields: a scan beats hashing the name.
    if (fields_.size() <= 8) {
        for (size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i].name == field) return int(i);
        return -1;
    }
    return fieldIndex_.value(field, -1);
}

// Items of an unflushed row have no other owner yet; flushed ones belong to the model.
TTreeListViewDirector::~TTreeListViewDirector() { qDeleteAll(pending_); }

// Closes the pending row. Skipped fields get blank items so that every cell exists for later
// colouring. appendRow takes ownership, so the pointers must be dropped at once or they would be
// deleted twice.
void TTreeListViewDirector::flushRow() {
    if (pending_.isEmpty()) return;
    for (auto& item : pending_)
        if (!item) item = new QStandardItem;
    model_->appendRow(pending_);
    pending_.clear();  // keeps its room for the next row
}

// Gives the pending row's item for a field, creating it on first use. Null means an unknown field
// or no open row, and the AddRowValue methods then return false. The index fits because pending_
// is either empty or has one slot per field.
QStandardItem* TTreeListViewDirector::cell(const QString& field) {
    const int at = fieldAt(field);
    if (at < 0 || pending_.isEmpty()) return nullptr;
    QStandardItem*& item = pending_[at];
    if (!item) item = new QStandardItem;
    return item;
}

// The pending row counts as the last one: with 3 rows in the model and one pending this gives 4,
// and row 3 is read from pending_.
int TTreeListViewDirector::RowCount() const { return model_->rowCount() + (pending_.isEmpty() ? 0 : 1); }

// Null when the row doesn't exist or SetRowData was never called for it.
TDataStorage* TTreeListViewDirector::RowData(int row) const {
    const QStandardItem* item = row == model_->rowCount() && !pending_.isEmpty() ? pending_[0] : model_->item(row, 0);
    return item ? reinterpret_cast<TDataStorage*>(item->data(kStorageRole).value<quintptr>()) : nullptr;
}

// Gives the displayed text; an unknown field, a missing row or a cell not yet written yields an
// empty string.
QString TTreeListViewDirector::RowValue(int row, const QString& field) const {
    const int at = fieldAt(field);
    if (at < 0) return {};
    const QStandardItem* item =
        row == model_->rowCount() && !pending_.isEmpty() ? pending_[at] : model_->item(row, at);
    return item ? item->text() : QString();
}

// The pending row is closed first because its slots match the old field count. The column count
// must grow before the header calls, which have no effect on a column that doesn't exist.
void TTreeListViewDirector::rebuildColumns() {
    flushRow();
    model_->setColumnCount(int(fields_.size()));
    model_->right.clear();
    for (const Field& f : fields_) model_->right.push_back(f.right);
    for (size_t c = 0; c < fields_.size(); ++c) {
        model_->setHeaderData(int(c), Qt::Horizontal, fields_[c].caption);
        model_->setHeaderData(int(c), Qt::Horizontal,
                              fields_[c].right ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter),
                              Qt::TextAlignmentRole);
        // A width of 0 or less keeps the header's own size.
        if (fields_[c].width > 0) view_->header()->resizeSection(int(c), fields_[c].width);
    }
    applyView();
}

bool TTreeListViewDirector::AddField(const QString& field, const QString& caption, int width, bool rightAligned) {
    if (field.isEmpty() || fieldIndex_.contains(field)) return false;
    fieldIndex_.insert(field, int(fields_.size()));
    // Starts as text; the typed variants adjust fields_.back() afterwards, and only on success, or
    // they would change the previous field.
    fields_.push_back(Field{field, caption, width, rightAligned, Kind::Text, 0, {}});
    rebuildColumns();
    return true;
}

bool TTreeListViewDirector::AddFieldInteger(const QString& field, const QString& caption, int width, bool right) {
    if (!AddField(field, caption, width, right)) return false;
    fields_.back().kind = Kind::Integer;
    return true;
}

bool TTreeListViewDirector::AddFieldFloat(const QString& field, const QString& caption, int width, int decimals) {
    if (!AddField(field, caption, width, true)) return false;
    fields_.back().kind = Kind::Float;
    fields_.back().decimals = std::max(0, decimals);
    return true;
}

bool TTreeListViewDirector::AddFieldDateTime(const QString& field, const QString& caption, int width,
                                             const QString& format, bool right) {
    if (!AddField(field, caption, width, right)) return false;
    fields_.back().kind = Kind::DateTime;
    fields_.back().format = format.isEmpty() ? QStringLiteral("dd/MM/yyyy hh:mm") : format;
    return true;
}

// Only remembers the choice; rows are reordered by EndUpdate(true).
bool TTreeListViewDirector::SortField(const QString& field, bool descending) {
    if (!fieldIndex_.contains(field)) return false;
    sortField_ = field;
    sortDescending_ = descending;
    return true;
}

bool TTreeListViewDirector::ClearFields() {
    ClearRows();
    fields_.clear();
    fieldIndex_.clear();
    sortField_.clear();
    model_->setColumnCount(0);
    return true;
}

// An empty name is refused because an empty currentView_ stands for no view, with all columns
// shown.
bool TTreeListViewDirector::AddView(const QString& view, const QString& caption) {
    if (view.isEmpty() || views_.contains(view)) return false;
    views_.insert(view, ViewDef{caption, {}});
    return true;
}

bool TTreeListViewDirector::ClearViews() {
    views_.clear();
    currentView_.clear();
    applyView();
    return true;
}

bool TTreeListViewDirector::AddViewField(const QString& view, const QString& field) {
    auto it = views_.find(view);
    if (it == views_.end() || !fieldIndex_.contains(field)) return false;
    if (!it->fields.contains(field)) it->fields << field;
    if (view == currentView_) applyView();
    return true;
}

// Takes the fields known now. One added later stays hidden in this view until it is added too.
bool TTreeListViewDirector::AddViewAllFields(const QString& view) {
    if (!views_.contains(view)) return false;
    for (const Field& f : fields_) AddViewField(view, f.name);
    return true;
}

bool TTreeListViewDirector::ModifyViewFieldsUsingDualList(const QString& view, const QStringList& fields) {
    auto it = views_.find(view);
    if (it == views_.end()) return false;
    it->fields.clear();
    // Unknown names and repeats are dropped. A repeat would upset applyView: for A, B, A the
    // second A would move from position 0 to 2, behind B.
    for (const QString& f : fields)
        if (fieldIndex_.contains(f) && !it->fields.contains(f)) it->fields << f;
    if (view == currentView_) applyView();
    return true;
}

bool TTreeListViewDirector::ClearViewFields(const QString& view) {
    auto it = views_.find(view);
    if (it == views_.end()) return false;
    it->fields.clear();
    if (view == currentView_) applyView();
    return true;
}

// Hides what the current view doesn't list; with no current view every column shows and the order
// stays as it is.
void TTreeListViewDirector::applyView() {
    const auto it = views_.constFind(currentView_);
    QHeaderView* header = view_->header();
    for (size_t c = 0; c < fields_.size(); ++c) {
        const bool shown = it == views_.constEnd() || it->fields.contains(fields_[c].name);
        view_->setColumnHidden(int(c), !shown);
    }
    // The view's fields in the view's order.
    if (it != views_.constEnd()) {
        int visual = 0;
        for (const QString& f : it->fields) {
            const int logical = fieldIndex_.value(f);
            // Positions fill from the left. With columns A, B, C and a view of C, A, moving C to 0
            // gives C, A, B; A is already at 1 and B is hidden. The visual index is looked up each
            // time because earlier moves shift it.
            header->moveSection(header->visualIndex(logical), visual++);
        }
    }
}

bool TTreeListViewDirector::SetView(const QString& view) {
    if (!views_.contains(view)) return false;
    currentView_ = view;
    applyView();
    return true;
}

// The previous row must be flushed before fill overwrites its pointers. Column 0 gets its item at
// once because SetRowData stores into it.
bool TTreeListViewDirector::AddRow() {
    if (fields_.empty()) return false;
    flushRow();
    pending_.fill(nullptr, qsizetype(fields_.size()));
    pending_[0] = new QStandardItem;
    return true;
}

bool TTreeListViewDirector::AddRowValue(const QString& field, const QString& text) {
    QStandardItem* item = cell(field);
    if (!item) return false;
    item->setText(text);
    return true;
}

bool TTreeListViewDirector::AddRowValueAsInteger(const QString& field, qint64 value) {
    QStandardItem* item = cell(field);
    if (!item) return false;
    // The number itself is shown and sorted by.
    item->setData(value, Qt::DisplayRole);
    return true;
}

bool TTreeListViewDirector::AddRowValueAsFloat(const QString& field, double value) {
    QStandardItem* item = cell(field);
    if (!item) return false;
    // With 2 decimals, 3.14159 shows as 3.14 but still sorts as 3.14159. cell succeeded, so
    // fieldAt can't give -1 here.
    item->setText(QString::number(value, 'f', fields_[size_t(fieldAt(field))].decimals));
    item->setData(value, kSortRole);
    return true;
}

bool TTreeListViewDirector::AddRowValueAsDateTime(const QString& field, platform::TDateTime value) {
    QStandardItem* item = cell(field);
    if (!item) return false;
    const Field& f = fields_[size_t(fieldAt(field))];
    // A field not declared as a date has no format of its own and uses the default.
    item->setText(platform::fromDateTimeValue(value).toString(f.format.isEmpty() ? QStringLiteral("dd/MM/yyyy hh:mm") : f.format));
    item->setData(value, kSortRole);
    return true;
}

// A second call on the same row updates its entry instead of adding one.
bool TTreeListViewDirector::SetRowData(void* object) {
    if (pending_.isEmpty()) return false;
    QStandardItem* first = pending_[0];
    auto* existing = reinterpret_cast<TDataStorage*>(first->data(kStorageRole).value<quintptr>());
    if (existing) {
        existing->Object = object;
        return true;
    }
    rowData_.emplace_back(object);
    // The item keeps a raw address, so rowData_ must be a container whose elements stay put as it
    // grows.
    first->setData(QVariant::fromValue(reinterpret_cast<quintptr>(&rowData_.back())), kStorageRole);
    return true;
}

// Acts on the last model row after the flush, which is the newest only until a sort. Rows selected
// earlier stay selected, since NoUpdate moves the current index without touching the selection.
bool TTreeListViewDirector::SetRowSelected(bool selected) {
    flushRow();
    const int row = model_->rowCount() - 1;
    if (row < 0 || !view_->selectionModel()) return false;
    view_->selectionModel()->select(model_->index(row, 0), (selected ? QItemSelectionModel::Select
                                                                      : QItemSelectionModel::Deselect) |
                                                               QItemSelectionModel::Rows);
    if (selected) view_->selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
    return true;
}

bool TTreeListViewDirector::SetRowBackgroundColour(const QColor& colour) {
    if (pending_.isEmpty() && model_->rowCount() == 0) return false;
    // The entry must be attached before the flush, because SetRowData works only on a pending row.
    // A row already flushed without one makes this method return false.
    if (!pending_.isEmpty() && !RowData(model_->rowCount())) SetRowData(nullptr);
    flushRow();
    const int row = model_->rowCount() - 1;
    TDataStorage* data = RowData(row);
    if (!data) return false;
    data->DisplayInformation.BackgroundColour = colour;
    data->DisplayInformation.UseBackgroundColour = true;
    for (int c = 0; c < model_->columnCount(); ++c)
        if (QStandardItem* item = model_->item(row, c)) item->setBackground(colour);
    return true;
}

bool TTreeListViewDirector::ClearRows() {
    qDeleteAll(pending_);
    pending_.clear();
    model_->removeRows(0, model_->rowCount());
    // Entries go after the items that hold their addresses.
    rowData_.clear();
    return true;
}

bool TTreeListViewDirector::ClearRowsData() {
    flushRow();
    for (int r = 0; r < model_->rowCount(); ++r)
        if (QStandardItem* item = model_->item(r, 0)) item->setData(QVariant(), kStorageRole);
    rowData_.clear();
    return true;
}

bool TTreeListViewDirector::BeginUpdate() {
    // Calls nest: after two BeginUpdate calls, only the second EndUpdate turns painting back on.
    if (updates_++ == 0) view_->setUpdatesEnabled(false);
    return true;
}

bool TTreeListViewDirector::EndUpdate(bool sort) {
    // Without this the last row would miss the sort.
    flushRow();
    if (sort && !sortField_.isEmpty()) {
        // Texts and integers sort by what they show (integers are held as
        // numbers); floats and dates by the value kept beside their text.
        const Kind kind = fields_[size_t(fieldAt(sortField_))].kind;
        // As numbers 9 comes before 10; as text it would come after.
        model_->setSortRole(kind == Kind::Text || kind == Kind::Integer ? int(Qt::DisplayRole) : kSortRole);
        // Row numbers held by callers may now mean other rows, but row data travels with its
        // column 0 item.
        model_->sort(fieldIndex_.value(sortField_), sortDescending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    if (updates_ > 0 && --updates_ == 0) view_->setUpdatesEnabled(true);
    return true;
}

int TTreeListViewDirector::CurrentRow() const {
    const QModelIndex i = view_->selectionModel() ? view_->selectionModel()->currentIndex() : QModelIndex();
    return i.isValid() ? i.row() : -1;
}

// Replaces the whole selection, unlike SetRowSelected.
bool TTreeListViewDirector::selectRow(int row) {
    flushRow();
    if (row < 0 || row >= model_->rowCount() || !view_->selectionModel()) return false;
    view_->selectionModel()->setCurrentIndex(model_->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

bool TTreeListViewDirector::SelectFirstItem() { return selectRow(0); }
bool TTreeListViewDirector::SelectLastItem() {
    flushRow();
    return selectRow(model_->rowCount() - 1);
}

bool TTreeListViewDirector::SelectNextItem(bool wrapAround) {
    flushRow();
    const int row = CurrentRow();
    // With no current row, CurrentRow gives -1 and row 0 is picked. From row 2 of 3 the test 3 < 3
    // fails, so only wrapAround leads on, back to row 0.
    if (row + 1 < model_->rowCount()) return selectRow(row + 1);
    return wrapAround && selectRow(0);
}

bool TTreeListViewDirector::IsCurrentItemFirst() {
    flushRow();
    return model_->rowCount() > 0 && CurrentRow() == 0;
}

bool TTreeListViewDirector::IsCurrentItemLast() {
    flushRow();
    // The row count test matters: in an empty list CurrentRow is -1 and so is rowCount() - 1.
    return model_->rowCount() > 0 && CurrentRow() == model_->rowCount() - 1;
}

} // namespace framework::bo
