/*
 * Hangs a TAttachedData object on each item it adds to a combo box, list, item model or tree, and
 * finds items again by that object's ID or STR. The adding functions allocate the object and keep
 * its pointer in the item's Qt::UserRole; the AttachedDataOf overloads read it back, giving null
 * for a bad index or an item without one. Two shared searches run over those overloads: indexOfID
 * falls back to another row on a miss, while findID reports -1.
 */
#include "tillstore/attacheddata.h"

#include <functional>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QListWidget>
#include <QTreeWidget>

namespace tillstore {

namespace {
// The variant carries the bare pointer, so copying or destroying it neither copies nor frees the
// object.
QVariant wrap(TAttachedData* d) { return QVariant::fromValue(d); }
TAttachedData* unwrap(const QVariant& v) { return v.canConvert<TAttachedData*>() ? v.value<TAttachedData*>() : nullptr; }

// The match is tested before a zero is noted, so a search for 0 stops at the first such item while
// the fallback takes the last. With IDs 5, 0, 7, 0, asking for 7 gives 2, for 0 gives 1 and for 9
// gives 3. An empty control also gives 0, which is no valid row there.
int indexOfID(int count, const std::function<TAttachedData*(int)>& at, int32_t id) {
    int none = -1;
    for (int i = 0; i < count; ++i) {
        const TAttachedData* d = at(i);
        const int32_t itemId = d ? d->ID : 0;
        if (itemId == id) return i;
        if (itemId == 0) none = i;
    }
    return none < 0 ? 0 : none;
}

int findID(int count, const std::function<TAttachedData*(int)>& at, int32_t id) {
    for (int i = 0; i < count; ++i) {
        const TAttachedData* d = at(i);
        if ((d ? d->ID : 0) == id) return i;
    }
    return -1;
}
} // namespace

TAttachedData* AttachedDataOf(const QComboBox* box, int index) {
    return index >= 0 && index < box->count() ? unwrap(box->itemData(index, Qt::UserRole)) : nullptr;
}

TAttachedData* AttachedDataOf(const QAbstractItemModel* strings, int index) {
    if (index < 0 || index >= strings->rowCount()) return nullptr;
    return unwrap(strings->data(strings->index(index, 0), Qt::UserRole));
}

TAttachedData* AttachedDataOf(const QListWidget* list, int index) {
    const QListWidgetItem* item = list->item(index);
    return item ? unwrap(item->data(Qt::UserRole)) : nullptr;
}

TAttachedData* AttachedDataOf(const QTreeWidgetItem* node) { return node ? unwrap(node->data(0, Qt::UserRole)) : nullptr; }

void AddComboBoxItem(QComboBox* box, const QString& text, int32_t id, int32_t mlu, int32_t plv) {
    box->addItem(text, wrap(new TAttachedData(id, mlu, plv)));
}

void AddOvcComboBoxItem(QComboBox* box, const QString& text, int32_t id, int32_t mlu, int32_t plv) {
    AddComboBoxItem(box, text, id, mlu, plv);
}

void AddStringsItem(QAbstractItemModel* strings, const QString& text, int32_t id, int32_t mlu, int32_t plv) {
    // A model without columns has no cell to hold the text, so one is inserted first. The data
    // object is allocated after both inserts have succeeded, so a refused insert leaves nothing to
    // free.
    if (strings->columnCount() == 0 && !strings->insertColumn(0)) return;
    const int row = strings->rowCount();
    if (!strings->insertRow(row)) return;
    const QModelIndex at = strings->index(row, 0);
    strings->setData(at, text, Qt::DisplayRole);
    strings->setData(at, wrap(new TAttachedData(id, mlu, plv)), Qt::UserRole);
}

void AddListBoxItem(QListWidget* list, const QString& text, int32_t id, int32_t mlu, int32_t plv, int32_t extra) {
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, wrap(new TAttachedData(id, mlu, plv, text, extra)));
    list->addItem(item);
}

void InsertCheckListBoxItem(QListWidget* list, const QString& text, int32_t id, int32_t mlu, int32_t plv,
                            int32_t extra) {
    auto* item = new QListWidgetItem(text);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Qt draws the check box once the item has a check state; the flag alone shows none.
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, wrap(new TAttachedData(id, mlu, plv, text, extra)));
    list->insertItem(0, item);
}

QTreeWidgetItem* AddTreeListNode(QTreeWidget* tree, const QString& text, int32_t id, int32_t mlu, int32_t plv) {
    auto* node = new QTreeWidgetItem(tree);
    node->setText(0, text);
    node->setData(0, Qt::UserRole, wrap(new TAttachedData(id, mlu, plv)));
    return node;
}

void DeleteListBoxItem(QListWidget* list, int index) {
    QListWidgetItem* item = list->item(index);
    if (!item) return;
    // The object has to be freed while the item still holds its pointer. takeItem then passes
    // ownership of the item to this function, and later rows move up by one.
    delete unwrap(item->data(Qt::UserRole));
    delete list->takeItem(index);
}

int ComboBoxIndexOfID(const QComboBox* box, int32_t id) {
    return indexOfID(box->count(), [&](int i) { return AttachedDataOf(box, i); }, id);
}

int OvcComboBoxIndexOfID(const QComboBox* box, int32_t id) { return ComboBoxIndexOfID(box, id); }

int StringsIndexOfID(const QAbstractItemModel* strings, int32_t id) {
    return indexOfID(strings->rowCount(), [&](int i) { return AttachedDataOf(strings, i); }, id);
}

int ListBoxIndexOfID(const QListWidget* list, int32_t id) {
    return indexOfID(list->count(), [&](int i) { return AttachedDataOf(list, i); }, id);
}

// Compares STR, not the text shown. AddComboBoxItem leaves STR empty, so its items match an empty
// text until STR is set.
int ComboBoxIndexOfText(const QComboBox* box, const QString& text) {
    int none = -1;
    for (int i = 0; i < box->count(); ++i) {
        const TAttachedData* d = AttachedDataOf(box, i);
        if ((d ? d->STR : QString()) == text) return i;
        if ((d ? d->ID : 0) == 0) none = i;
    }
    return none < 0 ? 0 : none;
}

int ComboBoxFindID(const QComboBox* box, int32_t id) {
    return findID(box->count(), [&](int i) { return AttachedDataOf(box, i); }, id);
}

int CheckListBoxFindID(const QListWidget* list, int32_t id) {
    return findID(list->count(), [&](int i) { return AttachedDataOf(list, i); }, id);
}

} // namespace tillstore
