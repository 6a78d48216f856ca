// The "Category Linking" page of the product dialog: every category with
// its PLUs on the left, the categories that link somewhere on the right with
// their links expanded through the linked categories' own links; drag and
// drop adds, moves and removes links in the category copy.
//
// The product tree makes a category's PLU nodes when the category is first
// opened, so 20,000 PLUs cost nothing until they are looked at; the node
// pictures are kept per number and given to a node when it is made.
#include "setup/tills/fPLU.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTreeWidget>

#include "components/recordgrid.h"
#include "platform/translate.h"
#include "tillstore/liststruct.h"

using platform::TranslateText;

namespace setup::tills {

using tillstore::CategoryStruct;
using tillstore::ProdStruct;

namespace {

// Edits the two link fields of category records through two trees whose nodes point straight at
// records in the working stores. BuildLinkTrees has to run first: it makes the nodes with their
// CatLinkItems and sizes the lists kept per number. A drop or menu choice changes the records
// through addLink or deleteLinkNode, and then RefreshLinkTree resets the pictures and has
// expandLinkNode bring each link root in line with the records. The records are thus the truth and
// the trees only a picture of them.
CategoryStruct cat(uint8_t* p) { return CategoryStruct(platform::ByteView(p, CategoryStruct::Size)); }
ProdStruct prodPLULinks(uint8_t* p) { return ProdStruct(platform::ByteView(p, ProdStruct::Size)); }

constexpr int DataRole = Qt::UserRole + 1;
constexpr int PictureRole = Qt::UserRole + 2;
// Added to a category number to form a link: category 12 is stored as 20012, PLU 12 as plain 12.
// PLU numbers therefore have to stay below 20000.
constexpr int kLinkBase = 20000;
constexpr int kPLUNodes = 20000;

// A tree that takes drops from itself or the other tree and hands them on.
class LinkTreeView : public QTreeWidget {
public:
    using Drop = std::function<void(QTreeWidget* from, QTreeWidgetItem* target)>;
    using Accepts = std::function<bool(QObject* from)>;
    LinkTreeView(QWidget* parent, Accepts accepts, Drop drop)
        : QTreeWidget(parent), accepts_(std::move(accepts)), drop_(std::move(drop)) {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setHeaderHidden(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (accepts_(e->source())) e->acceptProposedAction();
        else e->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (accepts_(e->source())) e->acceptProposedAction();
        else e->ignore();
    }
    void dropEvent(QDropEvent* e) override {
        auto* from = qobject_cast<QTreeWidget*>(e->source());
        if (!from || !accepts_(from)) return e->ignore();
        drop_(from, itemAt(e->position().toPoint()));
        // Reporting IgnoreAction keeps Qt's item view from removing the dragged rows itself after
        // a move. The callback has already changed the trees by then.
        e->setDropAction(Qt::IgnoreAction);
        e->accept();
    }

private:
    Accepts accepts_;
    Drop drop_;
};

QIcon pictureIcon(int picture) {
    static const QColor colours[] = {Qt::darkGreen, Qt::gray, Qt::black, Qt::darkBlue, Qt::blue, Qt::black,
                                     Qt::darkCyan, Qt::red};
    if (picture < 0 || picture > 7) return {};
    QPixmap pm(12, 12);
    pm.fill(colours[picture]);
    return QIcon(pm);
}

} // namespace

int TfrmPLU::NodePicture(const QTreeWidgetItem* node) { return node ? node->data(0, PictureRole).toInt() : -1; }

// The node only borrows its CatLinkItems, which nodeData_ owns. A node that was never given one,
// such as the None node, holds an invalid value that converts to 0, hence null.
TfrmPLU::CatLinkItems* TfrmPLU::NodeData(const QTreeWidgetItem* node) {
    return node ? reinterpret_cast<CatLinkItems*>(node->data(0, DataRole).value<quintptr>()) : nullptr;
}

// The product tree takes drags from the link tree only, and a drop there means removal; the link
// tree takes drags from both. The dragged node is read as the source tree's current item, since
// pressing on a node to drag it makes it current.
void TfrmPLU::buildLinkingPage() {
    auto* lay = new QHBoxLayout(tabLinking);
    trvCatProd = new LinkTreeView(
        tabLinking, [this](QObject* from) { return from == trvCatLink.get(); },
        [this](QTreeWidget*, QTreeWidgetItem*) { DropOnProductTree(trvCatLink->currentItem()); });
    trvCatProd->setObjectName(QStringLiteral("trvCatProd"));
    trvCatLink = new LinkTreeView(
        tabLinking, [this](QObject* from) { return from == trvCatLink.get() || from == trvCatProd.get(); },
        [this](QTreeWidget* from, QTreeWidgetItem* target) {
            DropOnLinkTree(from->currentItem(), from == trvCatProd, target);
        });
    trvCatLink->setObjectName(QStringLiteral("trvCatLink"));
    lay->addWidget(trvCatProd);
    lay->addWidget(trvCatLink);
    pmuCatLink = new QMenu(this);
    pmuCatLink->setObjectName(QStringLiteral("pmuCatLink"));
    QAction* del = pmuCatLink->addAction(TranslateText("Delete"));
    del->setObjectName(QStringLiteral("Delete1"));
    connect(del, &QAction::triggered, this, [this] { DeleteSelectedLink(); });
    trvCatLink->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(trvCatLink, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { linkTreeMenu(at); });
    connect(trvCatProd, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        if (!node->parent()) fillProductCategoryNode(node);
    });
}

// Makes the node under the mouse current before the menu opens, because the Delete action works on
// the current item.
void TfrmPLU::linkTreeMenu(const QPoint& at) {
    QTreeWidgetItem* node = trvCatLink->itemAt(at);
    if (!node || !NodeData(node)) return;
    trvCatLink->setCurrentItem(node);
    pmuCatLink->popup(trvCatLink->viewport()->mapToGlobal(at));
}

void TfrmPLU::setProductPicture(QTreeWidgetItem* node, int picture) {
    if (!node) return;
    node->setData(0, PictureRole, picture);
    node->setIcon(0, pictureIcon(picture));
}

QTreeWidgetItem* TfrmPLU::newLinkNode(QTreeWidgetItem* parent, const QString& text, CatLinkItems* data, int picture) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(trvCatLink);
    node->setText(0, text);
    node->setData(0, DataRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(data)));
    setProductPicture(node, picture);
    return node;
}

void TfrmPLU::BuildLinkTrees() {
    trvCatProd->setUpdatesEnabled(false);
    // The nodes go before nodeData_, since they hold bare pointers into it. The lists per number
    // restart with them, so no entry keeps a deleted node.
    trvCatProd->clear();
    trvCatLink->clear();
    nodeData_.clear();
    catNodes_.fill(nullptr);
    linkRoots_.fill(nullptr);
    pluNodes_.assign(kPLUNodes, nullptr);
    pluPicture_.assign(kPLUNodes, 1);
    catPicture_.fill(1);
    if (!ws_.Categories() || !ws_.PLUs()) {
        trvCatProd->setUpdatesEnabled(true);
        return;
    }
    int32_t cursor;
    ws_.Categories()->First(cursor);
    while (uint8_t* p = ws_.Categories()->Next(cursor)) {
        const CategoryStruct c = cat(p);
        if (c.number() == 0 || c.number() >= catNodes_.size()) continue;
        // Each entry is its own heap object, so the address given to the node stays good while
        // nodeData_ grows. The record must also stay where it is for as long as the trees exist.
        nodeData_.push_back(std::make_unique<CatLinkItems>(CatLinkItems{1, p, nullptr}));
        auto* node = new QTreeWidgetItem(trvCatProd);
        node->setText(0, c.name());
        node->setData(0, DataRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(nodeData_.back().get())));
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        setProductPicture(node, 1);
        catNodes_[c.number()] = node;
        // The remainder is 0 for both 0 and 20000, so neither counts as a link, while 20005 gives
        // 5 and PLU 7 gives 7. One used link is enough for a root, which shares the product node's
        // CatLinkItems.
        if (c.firstLink() % kLinkBase != 0 || c.secondLink() % kLinkBase != 0)
            linkRoots_[c.number()] = newLinkNode(nullptr, c.name(), nodeData_.back().get(), 3);
    }
    auto* none = new QTreeWidgetItem(trvCatProd);
    none->setText(0, TranslateText(" <None>"));
    none->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    setProductPicture(none, -1);
    catNodes_[0] = none;
    productTreeBuilt_ = true;
    trvCatProd->setUpdatesEnabled(true);
    RefreshLinkTree();
}

// The category node a PLU hangs under: its category's, or " <None>".
static int bucketOf(const ProdStruct& r, const std::array<QTreeWidgetItem*, 255>& catNodes) {
    // Category 0, a number above 254 and a category without a node all give bucket 0, so such a
    // PLU still has a place.
    const int c = r.CategoryID();
    return c > 0 && c < 255 && catNodes[size_t(c)] ? c : 0;
}

// Existing children mean the node was filled before. Otherwise the whole PLU store is walked once
// for this category, and the PLUs of its bucket are added in store order.
void TfrmPLU::fillProductCategoryNode(QTreeWidgetItem* node) {
    if (node->childCount() > 0 || !ws_.PLUs()) return;
    int bucket = -1;
    for (size_t i = 0; i < catNodes_.size(); ++i)
        if (catNodes_[i] == node) bucket = int(i);
    if (bucket < 0) return;
    trvCatProd->setUpdatesEnabled(false);
    int32_t cursor;
    ws_.PLUs()->First(cursor);
    while (uint8_t* p = ws_.PLUs()->Next(cursor)) {
        const ProdStruct r = prodPLULinks(p);
        if (r.number() == 0 || r.number() >= kPLUNodes || bucketOf(r, catNodes_) != bucket) continue;
        nodeData_.push_back(std::make_unique<CatLinkItems>(CatLinkItems{0, nullptr, p}));
        auto* n = new QTreeWidgetItem(node);
        n->setText(0, r.description() + QStringLiteral(" {") + QString::number(r.number()) + QLatin1Char('}'));
        n->setData(0, DataRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(nodeData_.back().get())));
        // A link may have marked the PLU while it had no node, so the picture comes from the list.
        setProductPicture(n, pluPicture_[r.number()]);
        pluNodes_[r.number()] = n;
    }
    if (node->childCount() == 0) node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    trvCatProd->setUpdatesEnabled(true);
}

QTreeWidgetItem* TfrmPLU::productNodeOfCategory(int category) {
    return category >= 0 && category < int(catNodes_.size()) ? catNodes_[size_t(category)] : nullptr;
}

// Gives null for a number outside 1 to 19999, before the trees are built, and for a PLU without a
// record.
QTreeWidgetItem* TfrmPLU::productNodeOfPLU(int plu) {
    if (plu <= 0 || plu >= kPLUNodes || pluNodes_.empty()) return nullptr;
    if (!pluNodes_[size_t(plu)]) {
        // Made on demand: its category's PLUs are filled in.
        if (uint8_t* p = pluRecord(uint32_t(plu)))
            if (QTreeWidgetItem* parent = productNodeOfCategory(bucketOf(prodPLULinks(p), catNodes_)))
                fillProductCategoryNode(parent);
    }
    return pluNodes_[size_t(plu)];
}

// Picture 0 marks what a link uses. The number is noted in the list, but a PLU node is repainted
// only if it exists: calling productNodeOfPLU here would make a whole category's nodes just to
// colour one.
void TfrmPLU::markProductNode(bool category, int number) {
    if (category) {
        if (number > 0 && number < int(catPicture_.size())) catPicture_[size_t(number)] = 0;
        setProductPicture(productNodeOfCategory(number), 0);
    } else if (number > 0 && number < kPLUNodes && !pluPicture_.empty()) {
        pluPicture_[size_t(number)] = 0;
        setProductPicture(pluNodes_[size_t(number)], 0);
    }
}

// Pictures are reset first because expandLinkNode only marks product nodes and never unmarks them.
// Without the reset, a PLU whose link was removed since the last pass would stay marked.
void TfrmPLU::RefreshLinkTree() {
    trvCatProd->setUpdatesEnabled(false);
    trvCatLink->setUpdatesEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        TfrmPLU* self;
        ~Restore() {
            QApplication::restoreOverrideCursor();
            self->trvCatProd->setUpdatesEnabled(true);
            self->trvCatLink->setUpdatesEnabled(true);
        }
    } restore{this};
    // 1. every product node back to its plain picture
    catPicture_.fill(1);
    std::fill(pluPicture_.begin(), pluPicture_.end(), int8_t(1));
    for (int i = 0; i < trvCatProd->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = trvCatProd->topLevelItem(i);
        setProductPicture(top, 1);
        for (int k = 0; k < top->childCount(); ++k) setProductPicture(top->child(k), 1);
    }
    // 2. every link root expanded (the list may grow meanwhile)
    for (int i = 0; i < trvCatLink->topLevelItemCount(); ++i) expandLinkNode(trvCatLink->topLevelItem(i));
}

// Makes the children match the category's two links: nodes that still fit are kept, the rest
// deleted, what is lacking added, and then each child is treated the same way. Keeping nodes
// instead of rebuilding them preserves the branches the operator has opened.
void TfrmPLU::expandLinkNode(QTreeWidgetItem* node) {
    CatLinkItems* d = NodeData(node);
    if (!d) return;
    const bool wasExpanded = node->isExpanded();
    struct Keep {
        QTreeWidgetItem* n;
        bool e;
        ~Keep() { n->setExpanded(e); }
    } keep{node, wasExpanded};
    if (d->kind == 0) {
        if (d->plu) markProductNode(false, prodPLULinks(d->plu).number());
        return;
    }
    const CategoryStruct c = cat(d->category);
    markProductNode(true, c.number());
    // A category met again among its own ancestors ends the branch with picture 7. If 3 links to 4
    // and 4 to 3, root 3 gets a 4, which gets a 3, and that one stops; without this the recursion
    // would not end.
    for (QTreeWidgetItem* up = node->parent(); up; up = up->parent()) {
        CatLinkItems* ud = NodeData(up);
        if (ud && ud->kind == 1 && cat(ud->category).number() == c.number()) {
            setProductPicture(node, 7);
            return;
        }
    }
    const int first = c.firstLink(), second = c.secondLink();
    auto numberOf = [](const CatLinkItems* x) {
        return x->kind == 1 ? int(cat(x->category).number()) + kLinkBase : int(prodPLULinks(x->plu).number());
    };
    bool firstFound = false, secondFound = false;
    // The found flags let each link claim one child. With both links at 20005, the first such
    // child serves the first link, the next one the second, and a third is deleted. After a
    // deletion i stays, because the next child has moved into its place.
    for (int i = 0; i < node->childCount();) {
        QTreeWidgetItem* child = node->child(i);
        CatLinkItems* cd = NodeData(child);
        const int n = cd ? numberOf(cd) : -1;
        if (cd && first != 0 && n == first && !firstFound) {
            firstFound = true;
            if (i != 0) {
                // Moving the child to the front shifts only those already visited, so stepping i
                // on afterwards skips nothing.
                node->takeChild(i);
                node->insertChild(0, child);
            }
            ++i;
        } else if (cd && second != 0 && n == second && !secondFound) {
            secondFound = true;
            ++i;
        } else {
            // A child no link stands for any more: the tree only.
            delete node->takeChild(i);
        }
    }
    auto addFor = [&](int link, bool found) {
        if (link == 0 || found) return;
        if (link < kLinkBase) {
            uint8_t* p = pluRecord(uint32_t(link));
            if (!p) return;
            nodeData_.push_back(std::make_unique<CatLinkItems>(CatLinkItems{0, nullptr, p}));
            QTreeWidgetItem* n = newLinkNode(node, prodPLULinks(p).description(), nodeData_.back().get(), 6);
            n->setExpanded(false);
            markProductNode(false, link);
        } else {
            uint8_t* p = ws_.Categories()->FindRecord(uint32_t(link % kLinkBase));
            if (!p || cat(p).number() == 0) return;
            nodeData_.push_back(std::make_unique<CatLinkItems>(CatLinkItems{1, p, nullptr}));
            QTreeWidgetItem* n = newLinkNode(node, cat(p).name(), nodeData_.back().get(), 4);
            n->setExpanded(false);
        }
    };
    addFor(first, firstFound);
    addFor(second, secondFound);
    for (int i = 0; i < node->childCount(); ++i) expandLinkNode(node->child(i));
}

void TfrmPLU::refuse(const QString& text) {
    const QString title = TranslateText("Warning");
    const QString t = TranslateText(text);
    if (ShowWarning) ShowWarning(title, t);
    else QMessageBox::warning(this, title, t, QMessageBox::Ok);
}

// Takes categories only, so a PLU or the None node dropped on empty space does nothing. A category
// that has a root does not get another.
void TfrmPLU::addLinkRoot(QTreeWidgetItem* source) {
    CatLinkItems* d = NodeData(source);
    if (!d || d->kind != 1) return;
    const CategoryStruct c = cat(d->category);
    ws_.CategoryEdited(d->category, 0);
    if (c.number() < linkRoots_.size() && !linkRoots_[c.number()])
        linkRoots_[c.number()] = newLinkNode(nullptr, c.name(), d, 3);
}

// Writes the link into the target's record and redraws its branch. True means a link was stored,
// which moveLink needs to know before it removes the old one.
bool TfrmPLU::addLink(QTreeWidgetItem* source, QTreeWidgetItem* target) {
    CatLinkItems* t = NodeData(target);
    CatLinkItems* s = NodeData(source);
    if (!t || !s) return false;
    if (t->kind == 0) {
        refuse(QStringLiteral("Unable to add a link to a PLU item."));
        return false;
    }
    const QString maximum =
        QStringLiteral("Unable to add a link to the current category. (Maximum of 1 PLU link & 2 Category links).");
    const CategoryStruct c = cat(t->category);
    auto isPLU = [](int link) { return link >= 1 && link < kLinkBase; };
    if (s->kind == 1) {
        const int n = cat(s->category).number();
        // A PLU link excludes category links. Otherwise the first free slot takes the category:
        // with first at 20003 and second at 0, dropping category 7 stores 20007 in second, and a
        // further drop is refused.
        if (isPLU(c.firstLink()) || isPLU(c.secondLink())) {
            refuse(maximum);
            return false;
        }
        if (c.firstLink() % kLinkBase == 0) c.setFirstLink(uint16_t(n + kLinkBase));
        else if (c.secondLink() % kLinkBase == 0) c.setSecondLink(uint16_t(n + kLinkBase));
        else {
            refuse(maximum);
            return false;
        }
        // The category that now links further goes to the tills as well.
        ws_.CategoryEdited(t->category, 0);
        addLinkRoot(source);
        expandLinkNode(target);
        return true;
    }
    if (!s->plu) {
        refuse(QStringLiteral("Invalid source node data."));
        return false;
    }
    if (c.firstLink() % kLinkBase != 0 || c.secondLink() % kLinkBase != 0) {
        refuse(maximum);
        return false;
    }
    ws_.CategoryEdited(t->category, 0);
    c.setFirstLink(prodPLULinks(s->plu).number());
    expandLinkNode(target);
    return true;
}

// Clears the parent's link to this node and deletes the node. With subtree set, the links of the
// categories below are cleared first, in their own records, so they are gone for those categories
// everywhere and not just in this branch. A root has no parent link, so it stays and only what
// hangs below it goes.
void TfrmPLU::deleteLinkNode(QTreeWidgetItem* node, bool subtree) {
    if (!node) return;
    if (subtree)
        for (int i = node->childCount() - 1; i >= 0; --i) deleteLinkNode(node->child(i), true);
    QTreeWidgetItem* parent = node->parent();
    if (!parent) return;   // a root stays
    CatLinkItems* pd = NodeData(parent);
    CatLinkItems* d = NodeData(node);
    if (pd && pd->kind == 1 && d) {
        const CategoryStruct pc = cat(pd->category);
        const int n = d->kind == 1 ? int(cat(d->category).number()) + kLinkBase : int(prodPLULinks(d->plu).number());
        bool cleared = false;
        if (pc.firstLink() == n) {
            pc.setFirstLink(0);
            cleared = true;
        }
        if (pc.secondLink() == n) {
            pc.setSecondLink(0);
            cleared = true;
        }
        // A cleared link is a category change the tills must hear of.
        if (cleared) ws_.CategoryEdited(pd->category, 0);
    }
    // Deleting the item also takes it out of its parent and deletes any children left. Other
    // branches that show the same link are put right by RefreshLinkTree.
    delete node;
}

// Adds first, so a refused move leaves the old link in place. The links below are kept, as they
// belong to the moved category's record and show again under the new parent.
void TfrmPLU::moveLink(QTreeWidgetItem* source, QTreeWidgetItem* target) {
    if (addLink(source, target)) deleteLinkNode(source, false);
}

// From the product tree, a drop on a node links and a drop on empty space makes a root. From the
// link tree, only a different node counts as a target.
void TfrmPLU::DropOnLinkTree(QTreeWidgetItem* source, bool fromProductTree, QTreeWidgetItem* target) {
    if (!source) return;
    trvCatLink->setUpdatesEnabled(false);
    if (fromProductTree) {
        if (target) addLink(source, target);
        else addLinkRoot(source);
    } else if (target && target != source) {
        moveLink(source, target);
    }
    trvCatLink->setUpdatesEnabled(true);
    RefreshLinkTree();
}

void TfrmPLU::DropOnProductTree(QTreeWidgetItem* linkNode) {
    if (!linkNode) return;
    deleteLinkNode(linkNode, true);
    RefreshLinkTree();
}

void TfrmPLU::DeleteSelectedLink() {
    QTreeWidgetItem* node = trvCatLink->currentItem();
    if (!node || !NodeData(node)) return;
    deleteLinkNode(node, true);
    RefreshLinkTree();
}

} // namespace setup::tills
