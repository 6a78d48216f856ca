// TBASEObjectGUI's widget operations (bobject.h).

#include <QComboBox>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTreeView>

#include "framework/bo/bmanager.h"
#include "framework/bo/bobject.h"

// Qt needs this at global scope and ahead of carry and carried, which use the pointer as a
// QVariant type.
Q_DECLARE_METATYPE(framework::bo::TBASEObject*)

namespace framework::bo {

namespace {

QVariant carry(TBASEObject* o) { return QVariant::fromValue(o); }
// The type must be exactly TBASEObject*, which carry ensures by its parameter type. An entry
// without data, such as a wildcard, gives null. The pointer is borrowed: a row or entry does not
// keep its object alive.
TBASEObject* carried(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<TBASEObject*>() ? v.value<TBASEObject*>() : nullptr;
}

// A view without a QStandardItemModel gets a new one, with the view as its parent, so callers may
// append at once; only a null view gives null.
QStandardItemModel* modelOf(QTreeView* view) {
    if (!view) return nullptr;
    if (auto* m = qobject_cast<QStandardItemModel*>(view->model())) return m;
    auto* m = new QStandardItemModel(view);
    view->setModel(m);
    return m;
}

// The visible rows of the owner, manager or single object, under the lock.
template <class F>
void eachObject(TABSTRACTObject* owner, F f) {
    // For a manager the list stays locked while f runs on each object, so f should be short. An
    // owner that is neither manager nor object, or is null, results in no call.
    if (auto* manager = dynamic_cast<TBASEObjectManager*>(owner)) {
        auto lock = manager->LockList();
        for (const auto& o : manager->GetList()) f(o.get());
    } else if (auto* object = dynamic_cast<TBASEObject*>(owner)) {
        f(object);
    }
}

// The first selected row in row order; -1 for none.
int selectedRow(QTreeView* view) {
    // Qt promises no order for selectedRows, so the lowest row is searched for: rows 5, 2 and 9
    // give 2.
    if (!view || !view->selectionModel()) return -1;
    int best = -1;
    for (const QModelIndex& i : view->selectionModel()->selectedRows(0))
        if (best < 0 || i.row() < best) best = i.row();
    return best;
}

TBASEObject* rowObject(QTreeView* view, int row) {
    QStandardItemModel* m = view ? qobject_cast<QStandardItemModel*>(view->model()) : nullptr;
    return m && row >= 0 && row < m->rowCount() ? ObjectOfItem(m->item(row, 0)) : nullptr;
}

// Adds to the selection without clearing it, so a caller that wants a single row clears first. The
// view must already have a model and a selection model.
void selectRow(QTreeView* view, int row) {
    const QModelIndex i = view->model()->index(row, 0);
    view->selectionModel()->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

TBASEObject* ownerObject(TABSTRACTObject* owner) { return dynamic_cast<TBASEObject*>(owner); }

} // namespace

TBASEObject* ObjectOfItem(const QStandardItem* item) { return item ? carried(item->data(Qt::UserRole)) : nullptr; }
TBASEObject* ObjectOfEntry(const QComboBox* box, int index) {
    return box && index >= 0 && index < box->count() ? carried(box->itemData(index, Qt::UserRole)) : nullptr;
}
TBASEObject* ObjectOfEntry(const QListWidget* box, int index) {
    return box && index >= 0 && index < box->count() ? carried(box->item(index)->data(Qt::UserRole)) : nullptr;
}

// ---- list views ------------------------------------------------------------------

void TBASEObjectGUI::CopyToListview(QTreeView* view) {
    // Only a manager empties the view. A single object just adds its row, which AppendToListview
    // depends on when it calls this for each object of a manager; clearing here too would leave
    // only the last row.
    if (auto* manager = dynamic_cast<TBASEObjectManager*>(Owner)) {
        if (QStandardItemModel* m = modelOf(view)) m->removeRows(0, m->rowCount());
        (void)manager;
    }
    AppendToListview(view);
}

void TBASEObjectGUI::AppendToListview(QTreeView* view) {
    if (!modelOf(view)) return;
    // The earlier state is restored instead of simply switching updates on. The calls nest, from
    // manager to object, and the inner call must leave painting off until the outermost one has
    // finished.
    const bool updates = view->updatesEnabled();
    view->setUpdatesEnabled(false);
    if (auto* manager = dynamic_cast<TBASEObjectManager*>(Owner)) {
        UpdateListviewColumns(view);
        auto lock = manager->LockList();
        for (const auto& o : manager->GetList()) {
            if (!o->GUI) continue;
            // The modes are handed down before the object's row is made, so all rows follow the
            // companion that fills the view.
            o->GUI->ListViewMode = ListViewMode;
            o->GUI->DisplayMode = DisplayMode;
            o->GUI->CopyToListview(view);
        }
    } else {
        CopySingleToListview(view);
    }
    view->setUpdatesEnabled(updates);
}

void TBASEObjectGUI::CopySingleToListview(QTreeView* view) {
    TBASEObject* object = ownerObject(Owner);
    QStandardItemModel* m = modelOf(view);
    if (!object || !m || !IsVisible()) return;
    try {
        QList<QStandardItem*> row;
        row << new QStandardItem;
        // The object travels in column 0 under Qt::UserRole, the place where rowObject looks for
        // it.
        row[0]->setData(carry(object), Qt::UserRole);
        row[0]->setEditable(false);
        CopyToListItem(row);
        // The row joins the model only once CopyToListItem has filled it, so an exception there
        // leaves no partial row in the view.
        m->appendRow(row);
    } catch (...) {
        // A row that cannot be filled is left out.
    }
}

void TBASEObjectGUI::LoadListview(QTreeView* view) {
    // Clears for a single object as well, which CopyToListview does not do.
    if (QStandardItemModel* m = modelOf(view)) m->removeRows(0, m->rowCount());
    CopyToListview(view);
}

// Removing the rows loses the view's selection, so it is rebuilt from RememberedSelection. That
// list dates from the last store, so a selection made since then survives only if
// ListviewSelectedStore ran before this call. The store at the end drops the IDs whose rows are
// gone.
void TBASEObjectGUI::ReloadListview(QTreeView* view) {
    LoadListview(view);
    ListviewSelectedRecall(view);
    const int row = selectedRow(view);
    if (row >= 0) view->scrollTo(view->model()->index(row, 0));
    ListviewSelectedStore(view);
}

void TBASEObjectGUI::ListviewSelectedStore(QTreeView* view) {
    RememberedSelection.clear();
    if (!view || !view->selectionModel()) return;
    QList<int> rows;
    for (const QModelIndex& i : view->selectionModel()->selectedRows(0)) rows << i.row();
    // Sorting puts the topmost row's ID first, whatever order the rows were selected in.
    std::sort(rows.begin(), rows.end());
    for (int r : rows)
        if (TBASEObject* o = rowObject(view, r)) RememberedSelection << QString::number(o->ID);
}

void TBASEObjectGUI::ListviewSelectedRecall(QTreeView* view) {
    if (!modelOf(view) || !view->selectionModel()) return;
    view->selectionModel()->clearSelection();
    const int rows = view->model()->rowCount();
    // Each ID selects the first row that carries it and an ID without a row is passed over: with 7
    // and 12 remembered and 12 gone, only 7 is selected.
    for (const QString& id : RememberedSelection) {
        for (int r = 0; r < rows; ++r) {
            TBASEObject* o = rowObject(view, r);
            if (o && QString::number(o->ID) == id) {
                selectRow(view, r);
                break;
            }
        }
    }
}

void TBASEObjectGUI::SetListviewSelectedByID(QTreeView* view) {
    TBASEObject* owner = ownerObject(Owner);
    if (!owner || !modelOf(view) || !view->selectionModel()) return;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        TBASEObject* o = rowObject(view, r);
        if (o && o->ID == owner->ID) {
            view->selectionModel()->clearSelection();
            selectRow(view, r);
            // NoUpdate moves the current index, and with it the keyboard position, without
            // touching the selection just made. When no row has the owner's ID, neither changes.
            view->selectionModel()->setCurrentIndex(view->model()->index(r, 0), QItemSelectionModel::NoUpdate);
            return;
        }
    }
}

void TBASEObjectGUI::SetIDByListviewSelected(QTreeView* view) {
    TBASEObject* owner = ownerObject(Owner);
    if (!owner) return;
    TBASEObject* o = rowObject(view, selectedRow(view));
    // With nothing selected the ID becomes 0 and the owner's other fields stay as they were.
    owner->ID = o ? o->ID : 0;
}

void TBASEObjectGUI::LoadFromListviewSelected(QTreeView* view) {
    SetIDByListviewSelected(view);
    if (TBASEObject* owner = ownerObject(Owner)) owner->Reload();
}

void TBASEObjectGUI::AssignFromListviewSelected(QTreeView* view) {
    TBASEObject* owner = ownerObject(Owner);
    if (!owner) return;
    TBASEObject* o = rowObject(view, selectedRow(view));
    // Copies from the object in the row, where LoadFromListviewSelected reloads by ID. The owner
    // may itself be that row's object, and is then left alone.
    if (o && o != owner)
        owner->Assign(o);
    else if (!o)
        owner->ID = 0;
}

// ---- combo boxes and list boxes --------------------------------------------------

void TBASEObjectGUI::AddToComboBox(QComboBox* box) {
    if (!box) return;
    // Adding to an empty box makes an entry current, which would otherwise signal a choice nobody
    // made. The caller's own blocking state is put back afterwards.
    const bool blocked = box->blockSignals(true);
    eachObject(Owner, [&](TBASEObject* o) {
        if (!o->GUI) return;
        if (o != Owner) o->GUI->DisplayMode = DisplayMode;
        if (o->GUI->IsVisible()) box->addItem(o->DisplayString(), carry(o));
    });
    box->blockSignals(blocked);
}

void TBASEObjectGUI::AddToListBox(QListWidget* box) {
    if (!box) return;
    eachObject(Owner, [&](TBASEObject* o) {
        if (!o->GUI) return;
        if (o != Owner) o->GUI->DisplayMode = DisplayMode;
        if (!o->GUI->IsVisible()) return;
        auto* item = new QListWidgetItem(o->DisplayString(), box);
        item->setData(Qt::UserRole, carry(o));
    });
}

void TBASEObjectGUI::LoadComboBox(QComboBox* box) {
    if (!box) return;
    box->clear();
    AddToComboBox(box);
}

void TBASEObjectGUI::LoadListBox(QListWidget* box) {
    if (!box) return;
    box->clear();
    AddToListBox(box);
}

void TBASEObjectGUI::LoadComboBoxRemember(QComboBox* box) {
    // Read before the box is emptied. A result of 0 makes SetComboBoxByID fall back to the owner's
    // ID.
    const qint32 remembered = GetIDFromComboBox(box);
    LoadComboBox(box);
    SetComboBoxByID(box, remembered);
}

void TBASEObjectGUI::LoadComboBoxWildcard(QComboBox* box, const QString& text) {
    if (!box) return;
    box->clear();
    // The wildcard entry carries no object, so GetIDFromComboBox answers 0 for it.
    box->addItem(text);
    AddToComboBox(box);
    box->setCurrentIndex(0);
}

void TBASEObjectGUI::LoadComboBoxWildcardRemember(QComboBox* box, const QString& text) {
    const qint32 remembered = GetIDFromComboBox(box);
    LoadComboBoxWildcard(box, text);
    // Either the wildcard or nothing was chosen before, so the wildcard selected by the load
    // stands.
    if (remembered == 0) return;
    // The remembered object or nothing: never the wildcard in its place.
    box->setCurrentIndex(-1);
    // If ID 9 was remembered and its object is no longer listed, no entry matches and the box
    // stays at -1.
    SetComboBoxByID(box, remembered);
}

void TBASEObjectGUI::SetComboBoxByID(QComboBox* box, qint32 id) {
    if (!box) return;
    // An ID of 0 stands for the owner's own ID; a manager has none to offer, so 0 is then searched
    // for as it is. Without a match the current entry is kept.
    if (id == 0)
        if (TBASEObject* owner = ownerObject(Owner)) id = owner->ID;
    for (int i = 0; i < box->count(); ++i) {
        TBASEObject* o = ObjectOfEntry(box, i);
        if (o && o->ID == id) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

void TBASEObjectGUI::SetComboBoxByIDStrict(QComboBox* box, qint32 id) {
    TBASEObject* owner = ownerObject(Owner);
    if (!box || !owner) return;
    if (id == 0) id = owner->ID;
    for (int i = 0; i < box->count(); ++i) {
        TBASEObject* o = ObjectOfEntry(box, i);
        // The entry must be of exactly the owner's class, so in a box of mixed classes an object
        // of another class with the same ID is not chosen.
        if (o && o->ID == id && typeid(*o) == typeid(*owner)) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

void TBASEObjectGUI::SetComboBoxLastItem(QComboBox* box) {
    // An empty box gives -1, which is Qt's value for no current entry.
    if (box) box->setCurrentIndex(box->count() - 1);
}

qint32 TBASEObjectGUI::GetIDFromComboBox(QComboBox* box) const {
    TBASEObject* o = box ? ObjectOfEntry(box, box->currentIndex()) : nullptr;
    return o ? o->ID : 0;
}

void TBASEObjectGUI::SetIDByComboBox(QComboBox* box) {
    if (TBASEObject* owner = ownerObject(Owner)) owner->ID = GetIDFromComboBox(box);
}

void TBASEObjectGUI::LoadFromComboBox(QComboBox* box) {
    TBASEObject* owner = ownerObject(Owner);
    if (!owner) return;
    // Clear runs before the ID is set, so that Reload works with the chosen ID.
    owner->Clear();
    SetIDByComboBox(box);
    owner->Reload();
}

void TBASEObjectGUI::AssignFromComboBox(QComboBox* box) {
    TBASEObject* owner = ownerObject(Owner);
    if (!owner) return;
    TBASEObject* o = box ? ObjectOfEntry(box, box->currentIndex()) : nullptr;
    if (o && o != owner)
        owner->Assign(o);
    else if (!o)
        owner->ID = 0;
}

bool TBASEObjectGUI::IsDataTypeFromComboBox(QComboBox* box) const {
    TBASEObject* owner = dynamic_cast<TBASEObject*>(Owner);
    TBASEObject* o = box ? ObjectOfEntry(box, box->currentIndex()) : nullptr;
    return owner && o && typeid(*o) == typeid(*owner);
}

void TBASEObjectGUI::ComboBoxSelectedStore(QComboBox* box) {
    // This replaces the same list that ListviewSelectedStore fills, so one companion remembers
    // either a list view or a combo box, not both. No choice is stored as "0".
    RememberedSelection = QStringList{QString::number(GetIDFromComboBox(box))};
}

void TBASEObjectGUI::ComboBoxSelectedRecall(QComboBox* box) {
    // An empty memory or a stored "0" leads SetComboBoxByID to the owner's ID.
    SetComboBoxByID(box, RememberedSelection.isEmpty() ? 0 : RememberedSelection.first().toInt());
}

} // namespace framework::bo
