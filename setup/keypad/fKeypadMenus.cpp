// TfrmKeypad: the menu design page of menu keypads. The design tree shows
// the editor's TMenuDesign node for node and is rebuilt after each change;
// the source tree lists the categories and their PLUs to drag in.

#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QActionGroup>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/translate.h"
#include "setup/keypad/fKeypad.h"
#include "tillstore/keypadrecord.h"

using platform::TranslateText;

namespace setup::keypad {

namespace {

constexpr int NumberRole = Qt::UserRole + 7;   // the source tree's PLU or category number
constexpr int ImageRole = Qt::UserRole + 8;    // the node's icon in the builder's image list

// The trees hand their drops to the form.
class DropTree : public QTreeWidget {
public:
    // Called once for each drop on this tree; while it is unset, a drop changes nothing.
    std::function<void(QDropEvent*, DropTree*)> dropped;
    using QTreeWidget::QTreeWidget;

protected:
    // Each drag is accepted on entering and on moving, whatever it carries, so the choice of what
    // a drop may do rests with the dropped handler alone.
    void dragEnterEvent(QDragEnterEvent* e) override { e->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* e) override { e->acceptProposedAction(); }
    void dropEvent(QDropEvent* e) override {
        if (dropped) dropped(e, this);
        // The handler has already changed the design and rebuilt the tree. Reporting a move here
        // would make Qt's drag code remove the selected rows of the source tree as well, so the
        // drop ends as ignored yet accepted.
        e->setDropAction(Qt::IgnoreAction);
        e->accept();
    }
};

} // namespace

MenuNode* TfrmKeypad::nodeOf(QTreeWidgetItem* item) const {
    // The map is keyed by node, so this direction is a linear search. A null item matches no entry
    // and gives null, which lets callers pass currentItem() or itemAt() unchecked.
    for (const auto& [node, it] : treeItems_)
        if (it == item) return node;
    return nullptr;
}

QTreeWidgetItem* TfrmKeypad::itemOf(MenuNode* node) const {
    // Null when the node has no item, as for a null node. RefreshMenuTree relies on this when it
    // is called with nothing to select.
    auto it = treeItems_.find(node);
    return it == treeItems_.end() ? nullptr : it->second;
}

// Builds the page's widgets, the two popups and all their connections. The objects hang on Qt
// parents that delete them. The popup handlers look the node up when they run, because a rebuild
// of the tree replaces the items.
void TfrmKeypad::buildMenuDesign() {
    auto* outer = new QVBoxLayout(pnlMenuDesign);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(pnlMenuDesign);
    outer->addWidget(split, 1);
    auto* main = new QWidget(split);
    main->setObjectName(QStringLiteral("pnlMainMenu"));
    auto* ml = new QVBoxLayout(main);
    auto* menus = new DropTree(main);
    trvMenus = menus;
    trvMenus->setObjectName(QStringLiteral("trvMenus"));
    trvMenus->setHeaderHidden(true);
    trvMenus->setDragEnabled(true);
    trvMenus->setAcceptDrops(true);
    trvMenus->setDragDropMode(QAbstractItemView::DragDrop);
    // Without this policy customContextMenuRequested is not emitted and the options popup would
    // not open.
    trvMenus->setContextMenuPolicy(Qt::CustomContextMenu);
    // Only sub menus are editable in place.
    trvMenus->setEditTriggers(QAbstractItemView::EditKeyPressed);
    ml->addWidget(trvMenus);
    auto* cat = new QWidget(split);
    cat->setObjectName(QStringLiteral("pnlCategoryPLU"));
    auto* cl = new QVBoxLayout(cat);
    auto* catLabel = new QLabel(QStringLiteral("Categories && PLUs"), cat);
    cl->addWidget(catLabel);
    auto* source = new DropTree(cat);
    trvCategoryStock = source;
    trvCategoryStock->setObjectName(QStringLiteral("trvCategoryStock"));
    trvCategoryStock->setHeaderHidden(true);
    trvCategoryStock->setDragEnabled(true);
    trvCategoryStock->setAcceptDrops(true);
    trvCategoryStock->setContextMenuPolicy(Qt::CustomContextMenu);
    cl->addWidget(trvCategoryStock);
    auto* treeOptions = new QMenu(this);
    treeOptions->setObjectName(QStringLiteral("ppmCatPLUTreeOptions"));
    QAction* sort2 = treeOptions->addAction(TranslateText("Sort Alphabetical"));
    sort2->setObjectName(QStringLiteral("Sort2"));
    sort2->setCheckable(true);
    connect(sort2, &QAction::toggled, this, [this](bool on) {
        // The flag is set before the tree is touched, because FillCategoryTree reads it: with the
        // flag still on, the refill below would switch sorting on again.
        editor_->setCategorySortFlag(on);
        if (on) {
            trvCategoryStock->setSortingEnabled(true);
            trvCategoryStock->sortItems(0, Qt::AscendingOrder);
        } else {
            // Store order again: the tree is filled anew.
            trvCategoryStock->setSortingEnabled(false);
            // The clear is needed for more than the order: FillCategoryTree creates entries only
            // in an empty tree and otherwise just updates the icons.
            trvCategoryStock->clear();
            FillCategoryTree();
        }
    });
    connect(trvCategoryStock, &QTreeWidget::customContextMenuRequested, this,
            [this, treeOptions](const QPoint& at) { treeOptions->popup(trvCategoryStock->viewport()->mapToGlobal(at)); });

    auto* row = new QWidget(pnlMenuDesign);
    row->setObjectName(QStringLiteral("Panel4"));
    // Two rows, the buttons above the finaliser and the count, so that the
    // design fits beside the key property panel at the dialog's default size.
    auto* rl = new QGridLayout(row);
    rl->setContentsMargins(0, 4, 0, 0);
    btnAdd = new QPushButton(QStringLiteral("&Add menu"), row);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAddKey = new QPushButton(QStringLiteral("Add Key"), row);
    btnAddKey->setObjectName(QStringLiteral("btnAddKey"));
    btnMenuClear = new QPushButton(QStringLiteral("Clear menu"), row);
    btnMenuClear->setObjectName(QStringLiteral("btnMenuClear"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnAddKey);
    buttons->addWidget(btnMenuClear);
    buttons->addStretch();
    rl->addLayout(buttons, 0, 0, 1, 4);
    rl->addWidget(new QLabel(QStringLiteral("Default \r\nFinaliser:"), row), 1, 0);
    cbxMenuDefaultFinaliser = new QComboBox(row);
    cbxMenuDefaultFinaliser->setObjectName(QStringLiteral("cbxMenuDefaultFinaliser"));
    // The combo's width follows the 12 characters set next, not its longest entry, so a long
    // finaliser name can't widen the row.
    cbxMenuDefaultFinaliser->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbxMenuDefaultFinaliser->setMinimumContentsLength(12);
    rl->addWidget(cbxMenuDefaultFinaliser, 1, 1);
    rl->addWidget(new QLabel(QStringLiteral("Sub menu \r\nitem count:"), row), 1, 2);
    lblMenuItemCountValue = new QLabel(QStringLiteral("0"), row);
    lblMenuItemCountValue->setObjectName(QStringLiteral("lblMenuItemCountValue"));
    rl->addWidget(lblMenuItemCountValue, 1, 3);
    rl->setColumnStretch(3, 1);
    outer->addWidget(row);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmKeypad::btnAddClick);
    connect(btnAddKey, &QPushButton::clicked, this, &TfrmKeypad::btnAddKeyClick);
    // "Clear menu" and the default finaliser combo do nothing.
    connect(trvMenus, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it) { trvMenusMouseUp(it); });
    // Moving through the tree by keyboard updates the count only; the key shown changes on a
    // click, through trvMenusMouseUp.
    connect(trvMenus, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it) {
        if (!syncing_) ShowMenuCount(nodeOf(it));
    });
    // Ends an edit in place. itemChanged also comes from changes made by code, so syncing_ filters
    // out those of a rebuild.
    connect(trvMenus, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* it) {
        if (syncing_) return;
        MenuNode* n = nodeOf(it);
        if (n && editor_->menuDesign().Rename(n, it->text(0))) {
            editor_->MarkChanged();
            // The item takes the name as the design now holds it. setText emits itemChanged again,
            // and without the blocker this handler would run a second time for its own change.
            const QSignalBlocker b(trvMenus);
            it->setText(0, editor_->menuDesign().item(n).name);
        }
    });
    menus->dropped = [this](QDropEvent* e, DropTree* tree) {
        QTreeWidgetItem* target = tree->itemAt(e->position().toPoint());
        const bool fromSource = e->source() == trvCategoryStock;
        // A move inside the design drags the current item. For a drop from the source tree this
        // stays null, and DropOnMenus reads that tree's current item itself.
        QTreeWidgetItem* dragged = fromSource ? nullptr : trvMenus->currentItem();
        // On the expand button (left of the label): into the node.
        bool asChild = false;
        if (target) {
            const QRect r = tree->visualItemRect(target);
            asChild = e->position().toPoint().x() < r.left() + tree->indentation() * 0 + 2 && target->childCount() > 0;
        }
        // A drop on the empty area below the nodes has no target and is ignored.
        if (target) DropOnMenus(target, dragged, fromSource, asChild);
    };
    // Dragging a node out of the design onto the source tree removes it from the design; other
    // drops here do nothing.
    source->dropped = [this](QDropEvent* e, DropTree*) {
        if (e->source() == trvMenus) DropOnSource(trvMenus->currentItem());
    };

    // ---- the menu options popup
    ppmMenuOptions = new QMenu(this);
    ppmMenuOptions->setObjectName(QStringLiteral("ppmMenuOptions"));
    QMenu* sort = ppmMenuOptions->addMenu(TranslateText("Sort"));
    sort->menuAction()->setObjectName(QStringLiteral("Sort1"));
    auto* sortModes = new QActionGroup(sort);
    std::vector<std::pair<QAction*, int>> sortEntries;
    // Two entries carry mode 0, so choosing "Best Sellers" stores the same value as "None", and
    // the next popup ticks "None".
    for (auto [name, text, mode] : {std::tuple{"None1", "None", 0}, std::tuple{"BestSellers1", "Best Sellers", 0},
                                    std::tuple{"Alphabetical1", "Alphabetical", 1}, std::tuple{"PLU1", "PLU", 2}}) {
        QAction* a = sort->addAction(TranslateText(text));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        sortModes->addAction(a);
        sortEntries.push_back({a, mode});
        // A plain copy, since a structured binding can't be captured by a lambda before C++20.
        const int m = mode;
        connect(a, &QAction::triggered, this, [this, m] {
            MenuNode* n = nodeOf(trvMenus->currentItem());
            if (!editor_->menuDesign().isMenuNode(n)) return;
            editor_->menuDesign().SetSortMode(n, m);
            editor_->MarkChanged();
        });
    }
    QAction* sticky = ppmMenuOptions->addAction(TranslateText("Sticky"));
    sticky->setObjectName(QStringLiteral("Sticky1"));
    sticky->setCheckable(true);
    // triggered comes only from the operator's choice, not from setChecked. The popup can
    // therefore load the tick in aboutToShow without writing to the design; toggled would write it
    // back.
    connect(sticky, &QAction::triggered, this, [this](bool on) {
        MenuNode* n = nodeOf(trvMenus->currentItem());
        if (!editor_->menuDesign().isMenuNode(n)) return;
        editor_->menuDesign().SetSticky(n, on);
        editor_->MarkChanged();
    });
    QAction* rename = ppmMenuOptions->addAction(TranslateText("Rename"));
    rename->setObjectName(QStringLiteral("Rename1"));
    connect(rename, &QAction::triggered, this, [this] {
        QTreeWidgetItem* it = trvMenus->currentItem();
        MenuNode* n = nodeOf(it);
        if (n && !n->placeholder() && editor_->menuDesign().item(n).kind == SubMenu) {
            // editItem opens an editor only on an item with the editable flag. The typed name
            // arrives later, in the itemChanged handler above.
            it->setFlags(it->flags() | Qt::ItemIsEditable);
            trvMenus->editItem(it);
        }
    });
    ppmMenuOptions->addSeparator();
    QMenu* link = ppmMenuOptions->addMenu(TranslateText("Link"));
    link->menuAction()->setObjectName(QStringLiteral("Link1"));
    QMenu* categories = link->addMenu(TranslateText("Category"));
    categories->menuAction()->setObjectName(QStringLiteral("Category1"));
    QMenu* menuLinks = link->addMenu(TranslateText("Menu"));
    menuLinks->menuAction()->setObjectName(QStringLiteral("Menu1"));
    QAction* none = link->addAction(TranslateText("None"));
    none->setObjectName(QStringLiteral("None2"));
    none->setCheckable(true);
    // Links share one number: 0 is no link, 1000 + n is category n, and a menu is linked by its
    // own id. Category 12 is thus stored as 1012.
    connect(none, &QAction::triggered, this, [this] { SetMenuLink(0); });
    QAction* del = ppmMenuOptions->addAction(TranslateText("Delete"));
    del->setObjectName(QStringLiteral("Delete1"));
    connect(del, &QAction::triggered, this, &TfrmKeypad::Delete1Click);
    connect(ppmMenuOptions, &QMenu::aboutToShow, this,
            [this, sort, sortEntries, sticky, rename, link, categories, menuLinks, none, del] {
        MenuNode* n = nodeOf(trvMenus->currentItem());
        TMenuDesign& d = editor_->menuDesign();
        const bool item = n && !n->placeholder();
        // The radio entries show the node's own sort mode and link.
        const int32_t current = item ? d.item(n).link : -1;
        // Both link lists are made anew at each opening, so they follow the present categories and
        // menu names. clear() deletes the old actions, which the menu owns, and their connections
        // with them.
        categories->clear();
        for (const MenuSources::Category& c : d.sources().categories) {
            QAction* a = categories->addAction(c.name + QStringLiteral(" {") + QString::number(c.number) + QLatin1Char('}'));
            // The handler runs after the loop has ended, so it captures this copy and not the
            // loop's reference; the menu ids below are copied for the same reason.
            const int32_t number = c.number;
            a->setCheckable(true);
            a->setChecked(current == 1000 + number);
            connect(a, &QAction::triggered, this, [this, number] { SetMenuLink(1000 + number); });
        }
        menuLinks->clear();
        for (MenuNode* m : d.Nodes())
            if (d.isMenuNode(m)) {
                const int32_t id = d.item(m).id;
                QAction* a = menuLinks->addAction(d.item(m).name + QStringLiteral(" {") + QString::number(id) + QLatin1Char('}'));
                a->setCheckable(true);
                a->setChecked(current == id);
                connect(a, &QAction::triggered, this, [this, id] { SetMenuLink(id); });
            }
        none->setChecked(current == 0);
        const bool menu = d.isMenuNode(n);
        for (const auto& [a, mode] : sortEntries) {
            // Mode 0 is shown as "None", the first entry of that mode.
            const bool first = std::find_if(sortEntries.begin(), sortEntries.end(),
                                            [m = mode](const auto& e) { return e.second == m; })->first == a;
            a->setChecked(menu && first && d.item(n).sortMode == mode);
        }
        sort->setEnabled(menu);
        sticky->setEnabled(menu);
        rename->setEnabled(menu);
        sticky->setChecked(menu && d.item(n).sticky);
        link->setTitle(menu ? TranslateText("Assign links to items") : TranslateText("Link"));
        // Among the menu nodes only sub menus can be deleted; a menu node of another kind keeps
        // the entry greyed. Nodes that are not menus can be deleted.
        del->setEnabled(!menu || d.item(n).kind == SubMenu);
    });
    connect(trvMenus, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QTreeWidgetItem* it = trvMenus->itemAt(at);
        MenuNode* n = nodeOf(it);
        // A click beside the nodes or on a placeholder opens no popup.
        if (!n || n->placeholder()) return;
        // Must come before the popup: its entries and aboutToShow work on the current item, and a
        // right click need not have made this one current.
        trvMenus->setCurrentItem(it);
        ppmMenuOptions->popup(trvMenus->viewport()->mapToGlobal(at));
    });
}

// Works in two steps: an empty tree is filled from the design's sources, then the icon of each
// entry is set anew. RefreshMenuTree calls it after each change, so a filled tree keeps its items
// and open branches and only its icons follow the design.
void TfrmKeypad::FillCategoryTree() {
    TMenuDesign& d = editor_->menuDesign();
    if (trvCategoryStock->topLevelItemCount() == 0) {
        if (editor_->categorySortFlag()) trvCategoryStock->setSortingEnabled(true);
        const QSignalBlocker b(trvCategoryStock);
        std::map<int, QTreeWidgetItem*> byCategory;
        for (const MenuSources::Category& c : d.sources().categories) {
            auto* it = new QTreeWidgetItem(trvCategoryStock, QStringList{c.name});
            it->setData(0, NumberRole, int(c.number));
            byCategory[c.number] = it;
        }
        // Collects the PLUs whose category is not in the list. Its number 0 is what DropOnMenus
        // checks to refuse dragging the node itself.
        auto* none = new QTreeWidgetItem(trvCategoryStock, QStringList{TranslateText(" <None>")});
        none->setData(0, NumberRole, 0);
        for (const MenuSources::Plu& p : d.sources().plus) {
            // find and not the index operator, which would add a null parent for an unknown
            // category.
            auto found = byCategory.find(p.category);
            QTreeWidgetItem* parent = found == byCategory.end() ? none : found->second;
            auto* it = new QTreeWidgetItem(parent, QStringList{p.description + QStringLiteral(" {") +
                                                               QString::number(p.number) + QLatin1Char('}')});
            it->setData(0, NumberRole, int(p.number));
        }
    }
    for (int i = 0; i < trvCategoryStock->topLevelItemCount(); ++i) {
        QTreeWidgetItem* c = trvCategoryStock->topLevelItem(i);
        // Image 0 goes to entries that placed() reports as present in the design, image 1 to the
        // others. The first argument tells the two number ranges apart: false asks for a category,
        // true for a PLU.
        c->setData(0, ImageRole, d.placed(false, c->data(0, NumberRole).toInt()) ? 0 : 1);
        for (int j = 0; j < c->childCount(); ++j)
            c->child(j)->setData(0, ImageRole, d.placed(true, c->child(j)->data(0, NumberRole).toInt()) ? 0 : 1);
    }
}

// Deletes and recreates each item of the design tree, so a QTreeWidgetItem pointer taken before
// the call is dead after it. Callers hold on to the MenuNode and pass it as the node to select;
// null selects nothing.
void TfrmKeypad::RefreshMenuTree(MenuNode* select) {
    // The former value is put back at the end, not false, so a call made while syncing_ is already
    // set does not end that state early.
    const bool was = syncing_;
    syncing_ = true;
    TMenuDesign& d = editor_->menuDesign();
    {
        // Filling emits itemChanged and currentItemChanged; handled now, they would look up nodes
        // in a half-filled map.
        const QSignalBlocker b(trvMenus);
        trvMenus->clear();
        // Goes with the tree's clear(): entries left here would point to deleted items.
        treeItems_.clear();
        // A std::function, because the lambda calls itself by name. The parent's item is made
        // before those of its children, which need it as their parent.
        std::function<void(MenuNode*, QTreeWidgetItem*)> add = [&](MenuNode* n, QTreeWidgetItem* parent) {
            auto* it = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(trvMenus);
            it->setText(0, d.caption(n));
            it->setData(0, ImageRole, d.image(n));
            // placeholder() is tested first here and in the other handlers, so that item(n) is
            // asked only for nodes that stand for a real entry.
            if (!n->placeholder() && d.item(n).kind == SubMenu) it->setFlags(it->flags() | Qt::ItemIsEditable);
            treeItems_[n] = it;
            for (auto& c : n->children) add(c.get(), it);
        };
        if (d.root()) add(d.root(), nullptr);
        trvMenus->expandAll();
        if (QTreeWidgetItem* it = itemOf(select)) trvMenus->setCurrentItem(it);
    }
    FillCategoryTree();
    // Called directly, since the blocked signals did not report the new current item.
    ShowMenuCount(select);
    syncing_ = was;
}

// A menu shows its own count, and a node directly inside a menu shows the count of that menu. For
// anything else, null included, the label keeps its last text.
void TfrmKeypad::ShowMenuCount(MenuNode* n) {
    TMenuDesign& d = editor_->menuDesign();
    if (d.isMenuNode(n)) lblMenuItemCountValue->setText(QString::number(d.item(n).count));
    else if (n && n->parent && d.isMenuNode(n->parent)) lblMenuItemCountValue->setText(QString::number(d.item(n->parent).count));
}

void TfrmKeypad::btnAddClick() {
    MenuNode* n = editor_->menuDesign().AddSubMenu(nodeOf(trvMenus->currentItem()));
    if (!n) return;
    editor_->MarkChanged();
    // A new menu that already has a child gets the selection on that child, otherwise on itself.
    RefreshMenuTree(n->children.empty() ? n : n->children.front().get());
    trvMenus->setFocus();
}

// Adds a key beside or in the current node's menu as AddKey decides, then opens it as an empty key
// without a type. When AddKey returns null, nothing is marked or redrawn.
void TfrmKeypad::btnAddKeyClick() {
    TMenuDesign& d = editor_->menuDesign();
    MenuNode* n = d.AddKey(nodeOf(trvMenus->currentItem()));
    if (!n) return;
    editor_->MarkChanged();
    RefreshMenuTree(n);
    // The rebuild selects the item in the tree with signals blocked, so the editor must be told
    // separately. This comes before currentKey(), so that the key cleared is the new one and not
    // the one selected before.
    editor_->SelectMenuNode(n);
    if (auto key = editor_->currentKey()) tillstore::ClearKeypadKey(*key);
    editor_->ChooseKeyType(0, false);
    ShowKey(true);
    pgcKeyType->setCurrentIndex(tbsNone);
    showKeyItemBoxes(true);
}

// A key item of the design shows "Sticky Q" in place of "Large Menus"; any
// other node shows "Large Menus". Both are byte 24 of the keypad, so the
// box shown shows that byte as it is now.
void TfrmKeypad::showKeyItemBoxes(bool keyItem) {
    QCheckBox* shown = keyItem ? chbSticky : chbLargeMenus;
    {
        // setChecked emits toggled when the tick changes. syncing_ marks this as loading, not as
        // an edit, and is then restored to what it was.
        const bool was = syncing_;
        syncing_ = true;
        shown->setChecked(editor_->Option(KeypadOption::Sticky));
        syncing_ = was;
    }
    chbSticky->setVisible(keyItem);
    chbLargeMenus->setVisible(!keyItem);
}

// A click either feeds a running recording or selects the node. During a recording, only key items
// and default finalisers are recorded; a click on another node takes the ordinary path below.
void TfrmKeypad::trvMenusMouseUp(QTreeWidgetItem* item) {
    MenuNode* n = nodeOf(item);
    TMenuDesign& d = editor_->menuDesign();
    ShowMenuCount(n);
    const bool keyNode = n && !n->placeholder() && (d.item(n).kind == KeyItem || d.item(n).kind == DefaultFinaliser);
    if (keyNode && editor_->recording() != TKeypadEditor::Recording::None) {
        editor_->SelectMenuNode(n);
        editor_->RecordMenuKey(d.item(n).number);
        // The recording was running before this click, so None here means that this key ended it.
        // The tree then returns to the node the editor has selected, and the key page is loaded
        // again.
        if (editor_->recording() == TKeypadEditor::Recording::None) {
            if (QTreeWidgetItem* back = itemOf(editor_->selectedMenuNode())) {
                const QSignalBlocker b(trvMenus);
                trvMenus->setCurrentItem(back);
            }
            ShowKey(editor_->currentKey().has_value());
        }
        return;
    }
    // Menus, placeholders and null are passed on as well, so the editor does not stay on the key
    // that was selected before.
    editor_->SelectMenuNode(n);
    if (keyNode) {
        ShowKey(true);
        // The default finaliser leaves the keypad's boxes as they are.
        if (d.item(n).kind == KeyItem) showKeyItemBoxes(true);
        return;
    }
    ShowKey(false);
    showKeyItemBoxes(false);
}

void TfrmKeypad::Delete1Click() {
    MenuNode* n = nodeOf(trvMenus->currentItem());
    // Read before Delete, after which n must not be used. The parent menu becomes the node
    // selected after the rebuild.
    MenuNode* menu = n ? n->parent : nullptr;
    if (!editor_->menuDesign().Delete(n)) return;
    // The editor lets go of its node before the tree is redrawn, so that it holds no reference to
    // the deleted one.
    editor_->SelectMenuNode(nullptr);
    editor_->MarkChanged();
    RefreshMenuTree(menu);
}

// Handles both kinds of drop on the design: a new entry from the source tree, or a move of an
// existing node. asLastChild counts only for the move.
void TfrmKeypad::DropOnMenus(QTreeWidgetItem* target, QTreeWidgetItem* dragged, bool fromSource, bool asLastChild) {
    TMenuDesign& d = editor_->menuDesign();
    MenuNode* t = nodeOf(target);
    if (!t) return;
    if (fromSource) {
        QTreeWidgetItem* s = trvCategoryStock->currentItem();
        if (!s) return;
        // Depth tells the two apart: PLUs lie under a category, categories at the top. A PLU under
        // " <None>" has a parent and can be dragged like any other.
        const bool plu = s->parent() != nullptr;
        const int number = s->data(0, NumberRole).toInt();
        if (!plu && number == 0) return;   // the " <None>" node names no category
        MenuNode* n = d.DropSource(t, plu, uint16_t(number));
        if (!n) return;
        editor_->MarkChanged();
        RefreshMenuTree(n);
        trvMenus->setFocus();
        return;
    }
    MenuNode* m = nodeOf(dragged);
    if (!d.Move(m, t, asLastChild)) return;
    editor_->MarkChanged();
    // Both item pointers passed in are gone after this call; the moved node is selected again
    // through m.
    RefreshMenuTree(m);
}

void TfrmKeypad::DropOnSource(QTreeWidgetItem* dragged) {
    MenuNode* n = nodeOf(dragged);
    MenuNode* menu = n ? n->parent : nullptr;
    if (!editor_->menuDesign().Delete(n, false)) return;
    editor_->SelectMenuNode(nullptr);
    editor_->MarkChanged();
    // The rebuild also refreshes the source tree, so the icon of the removed category or PLU
    // follows at once.
    RefreshMenuTree(menu);
}

// Sets the link of the current node, coded as the popup's entries pass it: 0, 1000 + category
// number, or a menu id. A refused link leaves the tree and the changed mark alone.
void TfrmKeypad::SetMenuLink(int32_t link) {
    MenuNode* n = nodeOf(trvMenus->currentItem());
    if (!editor_->menuDesign().SetLink(n, link)) return;
    editor_->MarkChanged();
    RefreshMenuTree(n);
}

} // namespace setup::keypad
