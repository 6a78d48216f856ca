// The tree-list wrapper over a real tree list, headless.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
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
