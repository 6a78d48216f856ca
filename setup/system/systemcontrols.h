#pragma once
// Small control helpers the pages of "System Setup" share: check lists
// whose items carry a number, and reading a list's or a combo box's numbers.
// Main thread only.

#include <functional>
#include <QComboBox>
#include <QListWidget>
#include <QString>

#include "platform/bytes.h"
#include "platform/translate.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"

namespace setup::system {

inline QString Tr(const char* text) { return platform::TranslateText(QString::fromLatin1(text)); }

// Appends a checkable item carrying the number.
inline void AddCheckItem(QListWidget* list, const QString& text, int32_t number) {
    tillstore::AddListBoxItem(list, text, number);
    QListWidgetItem* item = list->item(list->count() - 1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}

inline int32_t ItemNumber(const QListWidget* list, int row) {
    const tillstore::TAttachedData* a = tillstore::AttachedDataOf(list, row);
    return a ? a->ID : 0;
}

inline int32_t SelectedNumber(const QComboBox* box, int32_t none = 0) {
    const tillstore::TAttachedData* a = tillstore::AttachedDataOf(box, box->currentIndex());
    return a ? a->ID : none;
}

// Every item checked as the test answers for its number.
inline void SetChecks(QListWidget* list, const std::function<bool(int32_t)>& on) {
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(on(ItemNumber(list, i)) ? Qt::Checked : Qt::Unchecked);
}

// Frees the items' data objects, then empties the list.
inline void ClearNumberedList(QListWidget* list) {
    for (int i = list->count() - 1; i >= 0; --i) tillstore::DeleteListBoxItem(list, i);
}
inline void ClearNumberedCombo(QComboBox* box) {
    for (int i = 0; i < box->count(); ++i) {
        delete tillstore::AttachedDataOf(box, i);
        box->setItemData(i, QVariant(), Qt::UserRole);
    }
    box->clear();
}

// The key change of a keyed list page (number at 0, changed word at 2):
// refused when a record carries the new number or the slots cannot be
// exchanged; the old slot then holds a blank record marked changed, so the
// save deletes what stood under the old number. 1 accepts, 0 refuses.
inline int MoveKeyedRecord(tillstore::ListStruct& store, uint32_t oldId, uint32_t newId) {
    if (newId == 0 || newId >= store.Capacity() || store.FindRecord(newId)) return 0;
    if (uint8_t* p = store.FindRecord(oldId)) platform::ByteView(p, 4).setU16(2, 1);
    if (!store.SwapRecords(oldId, newId)) return 0;
    QByteArray blank(store.BaseSize(), '\0');
    platform::ByteView(blank).setU16(2, 1);
    store.PutRecord(oldId, blank.constData(), 0, store.BaseSize());
    return 1;
}

// The grid row carrying the key (null when none).
template <class Grid>
auto* RowOfKey(Grid* grid, uint32_t key) {
    for (auto* row : grid->RowList)
        if (row->Key == key) return row;
    return typename decltype(grid->RowList)::value_type(nullptr);
}

} // namespace setup::system
