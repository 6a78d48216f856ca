// The tree-list wrapper over a real tree list, headless.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QAbstractItemDelegate>
#include <QFocusEvent>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include "components/treelistwrapper.h"
#include "platform/settings.h"
#include "tests/support/tempfolder.h"

using namespace components;

namespace {

struct Till {
    QString name;
    QString online;   // "1" or "0"
    QString takings;  // whole currency units
    QString seen;     // a date, or blank
};

struct TillWindow {
    testsupport::TempProgramFolder folder;
    QWidget form;
    TdxTreeList* tree = nullptr;
    QWidget* buttons = nullptr;
    QPushButton* modify = nullptr;
    std::unique_ptr<TreeListWrapper> wrapper;
    int formSelectionCalls = 0;

    TillWindow() {
        platform::SettingsStore::reset();
        auto* lay = new QVBoxLayout(&form);
        tree = new TdxTreeList(&form);
        tree->setObjectName(QStringLiteral("tlTills"));
        tree->setColumns({{QStringLiteral("ggTill_Name"), TreeColumnClass::Text, QStringLiteral("Name")},
                          {QStringLiteral("ggTill_Online"), TreeColumnClass::Image, QStringLiteral("Online")},
                          {QStringLiteral("ggTill_Takings"), TreeColumnClass::Currency, QStringLiteral("Takings")},
                          {QStringLiteral("ggTill_Seen"), TreeColumnClass::Date, QStringLiteral("Seen")}});
        tree->OnSelectedCountChange = [this](TdxTreeList*) { ++formSelectionCalls; };
        lay->addWidget(tree);
        buttons = new QWidget(&form);
        modify = new QPushButton(QStringLiteral("Modify"), buttons);
        lay->addWidget(buttons);
    }
    void setup(std::unique_ptr<QStringList> excluded = nullptr) {
        if (!wrapper) wrapper = std::make_unique<TreeListWrapper>();
        auto tills = std::make_unique<OwningObjectList<Till>>();
        for (const Till& t : {Till{"Bar One", "1", "10", "2026-12-01"}, Till{"xabcy", "0", "2", ""},
                              Till{"Kiosk", "1", "x", "2026-11-30"}, Till{"Lounge ABC", "0", "100", "2026-12-10"}})
            tills->objects.push_back(std::make_unique<Till>(t));
        wrapper->Setup(
            [](TdxTreeListNode* node, TdxTreeList*) {
                const auto* t = static_cast<const Till*>(node->Data);
                node->setText(0, t->name);
                node->setText(1, t->online);
                node->setText(2, t->takings);
                node->setText(3, t->seen);
            },
            std::move(tills), tree, std::move(excluded), buttons);
    }
    QStringList names() const {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) out << tree->topLevelItem(i)->text(0);
        return out;
    }
    template <typename T>
    T* editor(const char* column) const {
        return tree->parentWidget()->findChild<T*>(QStringLiteral("ggCol") + QString::fromLatin1(column));
    }
};

} // namespace

TEST(TreeListWrapper, FilterBarFiltersAsTheOperatorTypes) {
    TillWindow w;
    w.setup();
    EXPECT_EQ(w.names().size(), 4) << "a hidden bar filters nothing";
    EXPECT_EQ(w.wrapper->FilterLabel->text(), QStringLiteral("Filter"));
    w.wrapper->FilterMenuClick();
    auto* name = w.editor<QLineEdit>("ggTill_Name");
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("abc"));
    EXPECT_EQ(w.names(), (QStringList{"xabcy", "Lounge ABC"}));
    EXPECT_EQ(w.wrapper->FilterLabel->text(), QStringLiteral("Filter (Active)"));
    name->clear();
    auto* online = w.editor<QCheckBox>("ggTill_Online");
    ASSERT_TRUE(online);
    EXPECT_EQ(online->checkState(), Qt::PartiallyChecked);
    online->setCheckState(Qt::Checked);
    online->clicked();
    EXPECT_EQ(w.names(), (QStringList{"Bar One", "Kiosk"}));
    online->setCheckState(Qt::Unchecked);
    online->clicked();
    EXPECT_EQ(w.names(), (QStringList{"xabcy", "Lounge ABC"}));

    w.wrapper->FilterMenuClick();   // hidden: every row again, editors kept
    EXPECT_EQ(w.names().size(), 4);
    EXPECT_EQ(online->checkState(), Qt::Unchecked);
    EXPECT_EQ(platform::SettingsStore::user().readInteger(
                  QStringLiteral("Software\\Kelvo POS\\Corvix\\Grids\\tlTills"), QStringLiteral("Filters")),
              0);
}

TEST(TreeListWrapper, EditorValuesAndTheBarAreRememberedPerUser) {
    TillWindow w;
    w.setup();
    w.wrapper->FilterMenuClick();
    auto* name = w.editor<QLineEdit>("ggTill_Name");
    name->setText(QStringLiteral("o"));
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(name, &out);
    const QString key = QStringLiteral("Software\\Kelvo POS\\Corvix\\Grids\\tlTills");
    EXPECT_EQ(platform::SettingsStore::user().readString(key, QStringLiteral("ggColggTill_NameFilterText")),
              QStringLiteral("o"));

    // A second Setup rebuilds the bar from the saved values, with one menu
    // item and one host panel.
    w.setup();
    EXPECT_EQ(w.editor<QLineEdit>("ggTill_Name")->text(), QStringLiteral("o"));
    EXPECT_FALSE(w.wrapper->FilterPanel->isHidden());
    EXPECT_EQ(w.names(), (QStringList{"Bar One", "Kiosk", "Lounge ABC"}));
    EXPECT_EQ(w.tree->PopupMenu->actions().size(), 1);
    EXPECT_EQ(w.form.findChildren<QWidget*>(QStringLiteral("HostPanel")).size(), 1);
}

TEST(TreeListWrapper, ExcludedColumnKeepsAnEmptyCell) {
    TillWindow w;
    w.setup(std::make_unique<QStringList>(QStringList{"ggTill_Online"}));
    EXPECT_FALSE(w.editor<QCheckBox>("ggTill_Online"));
    EXPECT_TRUE(w.editor<QLineEdit>("ggTill_Takings"));
    EXPECT_EQ(w.wrapper->CellPanels.size(), 4);
}

TEST(TreeListWrapper, CurrencyAndDateColumnsSortAsNumbersAndDates) {
    TillWindow w;
    w.setup();
    w.tree->SortByColumn(2, csUp);
    EXPECT_EQ(w.names(), (QStringList{"Kiosk", "xabcy", "Bar One", "Lounge ABC"})) << "x counts as 0, 2 before 10";
    w.tree->SortByColumn(3, csUp);
    EXPECT_EQ(w.names(), (QStringList{"xabcy", "Kiosk", "Bar One", "Lounge ABC"})) << "blanks together, then time order";
    w.tree->SortByColumn(3, csDown);
    EXPECT_EQ(w.names(), (QStringList{"Lounge ABC", "Bar One", "Kiosk", "xabcy"}));
    w.tree->SortByColumn(0, csUp);
    EXPECT_EQ(w.names(), (QStringList{"Bar One", "Kiosk", "Lounge ABC", "xabcy"}));
}

TEST(TreeListWrapper, ButtonsFollowTheSelectionAndTheFormHandlerStillRuns) {
    TillWindow w;
    w.setup();
    EXPECT_FALSE(w.modify->isEnabled());
    w.tree->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(w.modify->isEnabled());
    EXPECT_GE(w.formSelectionCalls, 1);
    w.tree->clearSelection();
    EXPECT_FALSE(w.modify->isEnabled());
    w.wrapper.reset();   // detached: the list raises nothing into it
    w.tree->topLevelItem(0)->setSelected(true);
    EXPECT_FALSE(w.modify->isEnabled());
}

TEST(TreeListWrapper, NoCallbackShowsNoRowsAndAnActiveFilter) {
    TillWindow w;
    w.wrapper = std::make_unique<TreeListWrapper>();
    auto tills = std::make_unique<OwningObjectList<Till>>();
    tills->objects.push_back(std::make_unique<Till>());
    w.wrapper->Setup({}, std::move(tills), w.tree, nullptr, nullptr);
    EXPECT_EQ(w.tree->topLevelItemCount(), 0);
    EXPECT_EQ(w.wrapper->FilterLabel->text(), QStringLiteral("Filter (Active)"));
}

namespace {

const QString LayoutKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\Grids\\ggUM_Till");

std::unique_ptr<TdxTreeList> layoutList(bool withNewColumn = false) {
    auto tree = std::make_unique<TdxTreeList>();
    QList<TdxTreeList::Column> columns{{QStringLiteral("ggTill_Online"), TreeColumnClass::Image, QStringLiteral("Online"), 40},
                                       {QStringLiteral("ggTill_Name"), TreeColumnClass::Text, QStringLiteral("Name"), 100},
                                       {QStringLiteral("ggTill_Location"), TreeColumnClass::Text, QStringLiteral("Location"), 90}};
    if (withNewColumn) columns << TdxTreeList::Column{QStringLiteral("ggTill_New"), TreeColumnClass::Text, QStringLiteral("New"), 70};
    tree->setColumns(columns);
    return tree;
}

} // namespace

// Widths, places and the sort survive the list: a list made again under
// the same key opens as it was left. Lists sharing a key keep apart by
// their column names; a column added since and a damaged width keep the
// defined layout.
TEST(TdxTreeList, ColumnLayoutIsKeptForTheNextList) {
    testsupport::TempProgramFolder folder;
    platform::SettingsStore::reset();
    auto& user = platform::SettingsStore::user();
    {
        auto tree = layoutList();
        tree->KeepLayout(QStringLiteral("ggUM_Till"));
        tree->setColumnWidth(1, 177);
        tree->header()->moveSection(tree->header()->visualIndex(2), 0);   // Location first
        tree->SortByColumn(1, csDown);
        EXPECT_FALSE(user.keyExists(LayoutKey)) << "written when the list goes";
    }
    EXPECT_EQ(user.readInteger(LayoutKey, QStringLiteral("ggTill_NameWidth")), 177);
    EXPECT_EQ(user.readInteger(LayoutKey, QStringLiteral("ggTill_LocationPosition")), 0);
    EXPECT_EQ(user.readInteger(LayoutKey, QStringLiteral("ggTill_NameSort")), int(csDown));

    // A column added since, and a hand-damaged width.
    user.writeInteger(LayoutKey, QStringLiteral("ggTill_OnlineWidth"), 100000);
    auto again = layoutList(true);
    again->KeepLayout(QStringLiteral("ggUM_Till"));
    EXPECT_EQ(again->columnWidth(1), 177);
    EXPECT_EQ(again->columnWidth(0), 40) << "a width no screen shows is ignored";
    EXPECT_EQ(again->columnWidth(3), 70);
    EXPECT_EQ(again->header()->visualIndex(2), 0);
    EXPECT_EQ(again->header()->visualIndex(0), 1);
    EXPECT_EQ(again->header()->visualIndex(3), 3);
    EXPECT_EQ(again->sortedColumn(), 1);
    EXPECT_EQ(again->sortOrder(), csDown);

    // Another list under the same key with columns of its own.
    TdxTreeList other;
    other.setColumns({{QStringLiteral("ggCW_ID"), TreeColumnClass::Currency, QStringLiteral("PLU#"), 50},
                      {QStringLiteral("ggCW_PLUName"), TreeColumnClass::Text, QStringLiteral("PLU Name"), 140}});
    other.KeepLayout(QStringLiteral("ggUM_Till"));
    EXPECT_EQ(other.columnWidth(1), 140);
    EXPECT_EQ(other.header()->visualIndex(0), 0);
    EXPECT_EQ(other.sortedColumn(), -1);
}

// Image and check cells keep their value as text (for the sort and the
// filter) and show only a picture or a check box; neither opens a text
// editor. A check editor of the filter bar filters a check column.
TEST(TdxTreeList, ImageAndCheckCellsShowTheirValueAsAPictureOrABox) {
    testsupport::TempProgramFolder folder;
    platform::SettingsStore::reset();
    QWidget form;
    auto* lay = new QVBoxLayout(&form);
    auto* tree = new TdxTreeList(&form);
    tree->setObjectName(QStringLiteral("ggECM"));
    lay->addWidget(tree);
    tree->setColumns({{QStringLiteral("ggECM_Online"), TreeColumnClass::Image, QStringLiteral("On"), 30},
                      {QStringLiteral("ggECM_Allow"), TreeColumnClass::Check, QStringLiteral("Allow"), 45},
                      {QStringLiteral("ggECM_Name"), TreeColumnClass::Text, QStringLiteral("Name"), 100}});
    tree->Images = OnlineStatePictures();
    ASSERT_EQ(tree->Images.size(), 3);
    struct Ecm {
        int online, allow;
        QString name;
    };
    auto ecms = std::make_unique<OwningObjectList<Ecm>>();
    for (const Ecm& e : {Ecm{0, 1, "BAR"}, Ecm{1, 0, "DOOR"}, Ecm{2, 1, "GATE"}, Ecm{7, 0, "ODD"}})
        ecms->objects.push_back(std::make_unique<Ecm>(e));
    TreeListWrapper wrapper;
    wrapper.Setup(
        [](TdxTreeListNode* node, TdxTreeList* t) {
            const auto* e = static_cast<const Ecm*>(node->Data);
            t->SetValue(node, 0, e->online);
            t->SetValue(node, 1, e->allow);
            node->setText(2, e->name);
        },
        std::move(ecms), tree, nullptr, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    for (int i = 0; i < 3; ++i) {
        QTreeWidgetItem* row = tree->topLevelItem(i);
        EXPECT_EQ(row->text(0), QString::number(i));
        EXPECT_EQ(row->icon(0).cacheKey(), tree->Images[i].cacheKey()) << i;
    }
    EXPECT_TRUE(tree->topLevelItem(3)->icon(0).isNull()) << "a value with no picture shows none";
    EXPECT_NE(tree->Images[0].cacheKey(), tree->Images[1].cacheKey());
    EXPECT_EQ(tree->topLevelItem(0)->checkState(1), Qt::Checked);
    EXPECT_EQ(tree->topLevelItem(1)->checkState(1), Qt::Unchecked);
    EXPECT_EQ(tree->topLevelItem(1)->text(1), QStringLiteral("0"));
    EXPECT_TRUE(tree->topLevelItem(1)->flags() & Qt::ItemIsUserCheckable);
    for (int column : {0, 1}) {
        QAbstractItemDelegate* delegate = tree->itemDelegateForColumn(column);
        ASSERT_NE(delegate, nullptr) << column;
        EXPECT_EQ(delegate->createEditor(tree->viewport(), QStyleOptionViewItem(), tree->model()->index(0, column)), nullptr);
    }
    EXPECT_EQ(tree->itemDelegateForColumn(2), nullptr) << "a text column edits as text";

    wrapper.FilterMenuClick();
    auto* allow = form.findChild<QCheckBox*>(QStringLiteral("ggColggECM_Allow"));
    ASSERT_NE(allow, nullptr);
    allow->click();   // grayed -> checked
    ASSERT_EQ(allow->checkState(), Qt::Checked);
    QStringList shown;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) shown << tree->topLevelItem(i)->text(2);
    EXPECT_EQ(shown, (QStringList{"BAR", "GATE"}));
}
