#pragma once
// The data object hung on the items of combo boxes, list boxes, check-list
// boxes, item models (string lists) and tree lists: the item's key (`ID`, 0
// for the item that stands for "none"), two further numbers chosen by the
// caller, a text and one more number. It rides in the item's Qt::UserRole.
//
// The controls do not own these objects: whoever clears or deletes items
// frees them (DeleteListBoxItem does so for one item). Main thread only.

#include <cstdint>
#include <QMetaType>
#include <QString>

class QAbstractItemModel;
class QComboBox;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tillstore {

class TAttachedData {
public:
    TAttachedData(int32_t id = 0, int32_t mlu = 0, int32_t plv = 0, const QString& text = QString(), int32_t extra = 0)
        : ID(id), MLU(mlu), PLV(plv), STR(text), Extra(extra) {}

    void SetSTR(const QString& text) { STR = text; }

    int32_t ID;
    int32_t MLU;
    int32_t PLV;
    QString STR;
    int32_t Extra;
};

// Data object of an item or null.
TAttachedData* AttachedDataOf(const QComboBox* box, int index);
TAttachedData* AttachedDataOf(const QAbstractItemModel* strings, int index);
TAttachedData* AttachedDataOf(const QListWidget* list, int index);

// Appended items with ID = id, MLU = mlu, PLV = plv, an empty STR, extra 0.
void AddComboBoxItem(QComboBox* box, const QString& text, int32_t id, int32_t mlu = 0, int32_t plv = 0);
void AddOvcComboBoxItem(QComboBox* box, const QString& text, int32_t id, int32_t mlu = 0, int32_t plv = 0);
// Any item model that keeps Qt::UserRole (a QStandardItemModel, a combo
// box's or list widget's model).
void AddStringsItem(QAbstractItemModel* strings, const QString& text, int32_t id, int32_t mlu = 0, int32_t plv = 0);
// STR = the text; extra as given.
void AddListBoxItem(QListWidget* list, const QString& text, int32_t id, int32_t mlu = 0, int32_t plv = 0,
                    int32_t extra = 0);
// Check-list boxes are list widgets with checkable items; new ones go to
// the top.
void InsertCheckListBoxItem(QListWidget* list, const QString& text, int32_t id, int32_t mlu = 0, int32_t plv = 0,
                            int32_t extra = 0);
// New top-level node at the end; column 0 shows the text.
QTreeWidgetItem* AddTreeListNode(QTreeWidget* tree, const QString& text, int32_t id, int32_t mlu = 0,
                                 int32_t plv = 0);
TAttachedData* AttachedDataOf(const QTreeWidgetItem* node);

// Frees the item's data object, then deletes the item.
void DeleteListBoxItem(QListWidget* list, int index);

// Index of the first item with the ID; when none has it, the index of the
// last item whose ID is 0 (the "none" item), or 0 when there is no such
// item. An item without data counts as ID 0 and empty text.
int ComboBoxIndexOfID(const QComboBox* box, int32_t id);
int OvcComboBoxIndexOfID(const QComboBox* box, int32_t id);
int StringsIndexOfID(const QAbstractItemModel* strings, int32_t id);
int ListBoxIndexOfID(const QListWidget* list, int32_t id);
// The same, by STR (exact, case-sensitive).
int ComboBoxIndexOfText(const QComboBox* box, const QString& text);
// Index of the first item with the ID, -1 when none.
int ComboBoxFindID(const QComboBox* box, int32_t id);
int CheckListBoxFindID(const QListWidget* list, int32_t id);

} // namespace tillstore

Q_DECLARE_METATYPE(tillstore::TAttachedData*)
