#pragma once
// Small control helpers the pages of "System Setup" share: check lists
// whose items carry a number, and reading a list's or a combo box's numbers.
// Main thread only.

#include <functional>
#include <QComboBox>
#include <QListWidget>
#include <QString>

#include "platform/translate.h"
#include "tillstore/attacheddata.h"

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

} // namespace setup::system
