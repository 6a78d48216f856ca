/*
 * Feeds a flat tree view from a vector of opaque entry pointers, asking the caller's callbacks for
 * text and quantity whenever the view wants a cell. The model never dereferences or frees an
 * entry, so its owner must take it out of the list before destroying it. An edit runs from the
 * view's editor through setData to the quantity callback and comes back as a changed cell. The
 * view turns clicks and selection changes into signals that carry an entry or a count, not rows.
 */
#include "setup/tills/picklist.h"

#include <algorithm>
#include <unordered_set>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>

namespace setup::tills {

PickListModel::PickListModel(QObject* parent, Text text, Quantity quantity, SetQuantity setQuantity)
    : QAbstractTableModel(parent), text_(std::move(text)), quantity_(std::move(quantity)),
      setQuantity_(std::move(setQuantity)) {}

int PickListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(entries_.size()); }

// The quantity getter alone decides whether column 1 exists. A valid parent has neither rows nor
// columns, which keeps the tree flat.
int PickListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : (quantity_ ? 2 : 1); }

QVariant PickListModel::data(const QModelIndex& index, int role) const {
    void* e = entryAt(index.row());
    if (!e) return {};
    // The entry's address goes out as an integer, the same from either column.
    if (role == Qt::UserRole) return QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(e));
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    if (index.column() == 0) return text_ ? text_(e) : QString();
    if (index.column() == 1 && quantity_) {
        const double q = quantity_(e);
        // An editor gets the raw double; the screen gets at most six significant digits with a
        // point as decimal sign: 2.50 reads 2.5 and 1234567 reads 1.23457e+06.
        return role == Qt::EditRole ? QVariant(q) : QVariant(QLocale::c().toString(q, 'g', 6));
    }
    return {};
}

bool PickListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    void* e = entryAt(index.row());
    if (!e || role != Qt::EditRole || index.column() != 1 || !setQuantity_) return false;
    // A quantity that is not a number counts as 0.
    bool ok = false;
    // A double from an editor is taken as it is. Other values are read as text in the C locale, so
    // "1.5" with blanks around it gives 1.5 under any system locale.
    double q = value.typeId() == QMetaType::Double ? value.toDouble(&ok)
                                                   : QLocale::c().toDouble(value.toString().trimmed(), &ok);
    if (!ok) q = 0;
    setQuantity_(e, q);
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags PickListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == 1 && setQuantity_) f |= Qt::ItemIsEditable;
    return f;
}

QVariant PickListModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == 0 ? nameHeading_ : quantityHeading_;
}

void PickListModel::setEntries(std::vector<void*> entries) {
    // A reset drops the view's selection; PickList then reports the new count.
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

void PickListModel::append(void* entry) {
    const int at = int(entries_.size());
    // An insert, unlike a reset, keeps the selection. Qt wants the row announced before the vector
    // grows.
    beginInsertRows({}, at, at);
    entries_.push_back(entry);
    endInsertRows();
}

void PickListModel::removeEntries(const std::vector<void*>& gone) {
    // With nothing to remove there is no reset, so the selection stays.
    if (gone.empty()) return;
    const std::unordered_set<void*> set(gone.begin(), gone.end());
    beginResetModel();
    // One pass with a hash lookup per entry; an entry listed twice loses both rows.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](void* e) { return set.count(e) != 0; }),
                   entries_.end());
    endResetModel();
}

void* PickListModel::entryAt(int row) const {
    return row >= 0 && size_t(row) < entries_.size() ? entries_[size_t(row)] : nullptr;
}

void PickListModel::setHeadings(const QString& name, const QString& quantity) {
    nameHeading_ = name;
    quantityHeading_ = quantity;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void PickListModel::refresh() {
    // An empty list has no last row to name, hence the test. Selection and scroll position
    // survive, since only cell contents are announced.
    if (!entries_.empty()) emit dataChanged(index(0, 0), index(int(entries_.size()) - 1, columnCount() - 1));
}

PickList::PickList(QWidget* parent, const QString& name, PickListModel::Text text, PickListModel::Quantity quantity,
                   PickListModel::SetQuantity setQuantity)
    : QTreeView(parent), model_(new PickListModel(this, std::move(text), std::move(quantity), std::move(setQuantity))) {
    setObjectName(name);
    // Must precede the connections below: the selection model they use is made here.
    setModel(model_);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    header()->setStretchLastSection(true);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        // A double click on column 1 is left to the quantity editor.
        if (i.column() == 0)
            if (void* e = model_->entryAt(i.row())) emit entryDoubleClicked(e);
    });
    auto report = [this] { emit selectedCountChanged(selectedCount()); };
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, report);
    // A reset clears the selection without a selectionChanged signal, so the count is reported
    // from here too.
    connect(model_, &QAbstractItemModel::modelReset, this, report);
}

std::vector<void*> PickList::selectedEntries() const {
    std::vector<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(i.row());
    // Rows come in the order they were selected: row 5 clicked before row 2 still gives 2, 5.
    std::sort(rows.begin(), rows.end());
    std::vector<void*> out;
    for (int r : rows)
        if (void* e = model_->entryAt(r)) out.push_back(e);
    return out;
}

int PickList::selectedCount() const { return int(selectionModel()->selectedRows().size()); }

void PickList::selectEntries(const std::vector<void*>& entries) {
    const std::unordered_set<void*> want(entries.begin(), entries.end());
    QItemSelection sel;
    const auto& all = model_->entries();
    // The range spans every column because selectedRows counts only rows selected in full. Wanted
    // entries that are not in the list are passed over.
    for (size_t r = 0; r < all.size(); ++r)
        if (want.count(all[r])) sel.select(model_->index(int(r), 0), model_->index(int(r), model_->columnCount() - 1));
    // One call replaces the old selection, so listeners are not told row by row; an empty request
    // clears it.
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

void PickList::selectAllEntries() { selectAll(); }

} // namespace setup::tills
