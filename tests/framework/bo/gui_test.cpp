// The GUI companion over real widgets: combo boxes, list boxes and list
// views filled from a manager, selections remembered across reloads.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTreeView>

#include "framework/bo/sharedtexts.h"
#include "tests/framework/bo/samplekind.h"

using namespace framework::bo;
using botest::TmgrSample;
using botest::TSample;

namespace {

// Shows each sample's name as the row's caption.
class TSampleGUI : public TBASEObjectGUI {
public:
    using TBASEObjectGUI::TBASEObjectGUI;
    // The cast holds because fill gives this companion to TSample objects only. Item 0 is the
    // row's first column, the one rowTexts reads.
    void CopyToListItem(QList<QStandardItem*>& row) override {
        row[0]->setText(static_cast<TSample*>(Owner)->Name);
    }
};

// The object at position i gets ID i + 1, so Bar is 1, Cellar 2 and Deck 3; the tests below count
// on that. Each object's companion is replaced before any widget is loaded, and the setting for
// removed objects goes to the new companion.
void fill(TmgrSample& m, bool showRemovedAsInactive = false) {
    const char* names[] = {"Bar", "Cellar", "Deck"};
    for (int i = 0; i < 3; ++i) {
        TSample* s = m.Add();
        s->ID = i + 1;
        s->Name = QString::fromLatin1(names[i]);
        s->GUI = std::make_unique<TSampleGUI>(s);
        s->GUI->ShowRemovedAsInactive = showRemovedAsInactive;
    }
}

QStringList comboTexts(const QComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i) out << box.itemText(i);
    return out;
}

QStringList rowTexts(QTreeView& view) {
    QStringList out;
    for (int r = 0; r < view.model()->rowCount(); ++r) out << view.model()->index(r, 0).data().toString();
    return out;
}

// Qt gives no useful order for the selected rows, so they are sorted and the IDs come back in the
// order of the list. The cast relies on LoadListview having given the view a QStandardItemModel.
QList<qint32> selectedIDs(QTreeView& view) {
    QList<int> rows;
    for (const QModelIndex& i : view.selectionModel()->selectedRows(0)) rows << i.row();
    std::sort(rows.begin(), rows.end());
    QList<qint32> ids;
    auto* model = static_cast<QStandardItemModel*>(view.model());
    for (int r : rows) ids << ObjectOfItem(model->item(r, 0))->ID;
    return ids;
}

// Clears first, so exactly the given rows end up selected. The Rows flag matters because
// selectedRows reports a row only when all of its columns are selected.
void select(QTreeView& view, std::initializer_list<int> rows) {
    view.selectionModel()->clearSelection();
    for (int r : rows)
        view.selectionModel()->select(view.model()->index(r, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

// Cellar, at position 1, is removed. It stays listed in all three widgets when its companion shows
// removed objects as inactive, and is left out of all three otherwise.
TEST(GUICompanion, ARemovedObjectShownAsInactiveStaysListed) {
    for (bool inactive : {true, false}) {
        TmgrSample m;
        fill(m, inactive);
        m.GetItem(1)->SetRemoved();
        EXPECT_EQ(m.GetItem(1)->GUI->IsInactive(), inactive);
        QComboBox box;
        m.GUI->LoadComboBox(&box);
        QListWidget list;
        m.GUI->LoadListBox(&list);
        QTreeView view;
        m.GUI->LoadListview(&view);
        const QStringList expected = inactive ? QStringList{"Bar", "Cellar", "Deck"} : QStringList{"Bar", "Deck"};
        EXPECT_EQ(comboTexts(box), expected) << inactive;
        EXPECT_EQ(list.count(), expected.size());
        EXPECT_EQ(rowTexts(view), expected);
        // Every entry carries its object.
        EXPECT_EQ(ObjectOfEntry(&box, box.count() - 1)->ID, 3);
        EXPECT_EQ(ObjectOfEntry(&list, 0)->ID, 1);
    }
}

TEST(GUICompanion, WildcardRememberSelectsTheRememberedObjectOrNothing) {
    TmgrSample m;
    fill(m);
    QComboBox box;
    m.GUI->LoadComboBoxWildcard(&box, WILDCARDSTRINGALL());
    ASSERT_EQ(box.count(), 4);
    EXPECT_EQ(box.itemText(0), " <All>");
    EXPECT_EQ(box.currentIndex(), 0);
    // The wildcard entry gives 0, which is no object's ID in this list.
    EXPECT_EQ(m.GUI->GetIDFromComboBox(&box), 0);

    // Remembered and still there.
    box.setCurrentIndex(2);
    m.GUI->LoadComboBoxWildcardRemember(&box, WILDCARDSTRINGALL());
    // The wildcard takes index 0, so index 2 was Cellar with ID 2; the reload finds it again by
    // that ID.
    EXPECT_EQ(m.GUI->GetIDFromComboBox(&box), 2);
    // Remembered and gone: nothing, not the wildcard.
    m.RemoveObject(m.ByID(2));
    m.GUI->LoadComboBoxWildcardRemember(&box, WILDCARDSTRINGALL());
    EXPECT_EQ(box.currentIndex(), -1);
    // The wildcard and the two objects that are left.
    EXPECT_EQ(box.count(), 3);
    // Nothing remembered: the wildcard.
    m.GUI->LoadComboBoxWildcardRemember(&box, WILDCARDSTRINGALL());
    // The index was -1 before this load, so there was no object to look for and the first entry is
    // chosen.
    EXPECT_EQ(box.currentIndex(), 0);

    box.setCurrentIndex(2);
    m.GUI->LoadComboBoxRemember(&box);
    // The entries were the wildcard, Bar and Deck, so index 2 held ID 3. Reloaded without a
    // wildcard, Deck stands at index 1 and is still found, as the match goes by ID and not by
    // position.
    EXPECT_EQ(m.GUI->GetIDFromComboBox(&box), 3);
    m.GUI->SetComboBoxLastItem(&box);
    m.GUI->ComboBoxSelectedStore(&box);
    box.setCurrentIndex(0);
    m.GUI->ComboBoxSelectedRecall(&box);
    EXPECT_EQ(box.currentIndex(), box.count() - 1);
}

TEST(GUICompanion, AnObjectFindsAndReadsItsComboEntry) {
    TmgrSample m;
    fill(m);
    QComboBox box;
    m.GUI->LoadComboBox(&box);
    TSample probe;
    // The probe is not in the manager's list; sharing an ID with an entry is enough to find it.
    probe.ID = 3;
    probe.GUI->SetComboBoxByID(&box, 0);  // 0: the object's own ID
    EXPECT_EQ(box.currentText(), "Deck");
    probe.GUI->SetComboBoxByID(&box, 99);  // none has it: stays
    EXPECT_EQ(box.currentText(), "Deck");
    probe.GUI->SetComboBoxByIDStrict(&box, 1);
    EXPECT_EQ(box.currentText(), "Bar");
    EXPECT_TRUE(probe.GUI->IsDataTypeFromComboBox(&box));
    // Copies the chosen entry's object into the probe, the ID included: 3 becomes 1.
    probe.GUI->AssignFromComboBox(&box);
    EXPECT_EQ(probe.ID, 1);
    EXPECT_EQ(probe.Name, "Bar");
    box.addItem(QStringLiteral("no object"));
    box.setCurrentIndex(box.count() - 1);
    probe.GUI->SetIDByComboBox(&box);
    // An entry without an object counts as ID 0, so the probe loses the ID it had instead of
    // keeping an old one.
    EXPECT_EQ(probe.ID, 0);
    EXPECT_FALSE(probe.GUI->IsDataTypeFromComboBox(&box));
}

TEST(GUICompanion, ReloadReselectsWhatTheLastStoreRemembered) {
    TmgrSample m;
    fill(m);
    QTreeView view;
    view.setSelectionMode(QAbstractItemView::MultiSelection);
    m.GUI->LoadListview(&view);
    select(view, {0, 2});
    m.GUI->ListviewSelectedStore(&view);
    EXPECT_EQ(m.GUI->RememberedSelection, QStringList({"1", "3"}));
    select(view, {1});  // chosen since, never stored
    m.GUI->ReloadListview(&view);
    // Rows 0 and 2 were stored as IDs 1 and 3. The later choice of row 1 was not stored, so the
    // reload drops it.
    EXPECT_EQ(selectedIDs(view), QList<qint32>({1, 3}));

    // What is gone is not reselected, and the reload remembers what it selected.
    m.RemoveObject(m.ByID(3));
    m.GUI->ReloadListview(&view);
    EXPECT_EQ(selectedIDs(view), QList<qint32>({1}));
    EXPECT_EQ(m.GUI->RememberedSelection, QStringList({"1"}));

    TSample probe;
    probe.ID = 2;
    probe.GUI->SetListviewSelectedByID(&view);
    // Selecting by ID replaces the selection, even in a view that allows several rows.
    EXPECT_EQ(selectedIDs(view), QList<qint32>({2}));
    probe.ID = 0;
    probe.GUI->AssignFromListviewSelected(&view);
    EXPECT_EQ(probe.Name, "Cellar");
    view.selectionModel()->clearSelection();
    probe.GUI->SetIDByListviewSelected(&view);
    // With no row selected the ID is set to 0; the 2 read just before does not stay.
    EXPECT_EQ(probe.ID, 0);
}
