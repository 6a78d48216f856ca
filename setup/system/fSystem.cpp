/*
 * Runs the modal System Setup dialog: a tree of settings on the left and the page of the chosen
 * node on the right. The pages work on copies held in SystemSetupState, and RPL imports are held
 * from the constructor until finish() so that they do not run against those copies. Selecting a
 * node goes through activate() to the pages that handle its kind, and a changed tick goes through
 * nodeChanged() to the pages. OK collects the pages' changes step by step into one commit and
 * closes the dialog only if that succeeds. The flag filling_ keeps changes made by code from being
 * taken for clicks.
 */
#include "setup/system/fSystem.h"

#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "components/workingstores.h"
#include "localdb/localdata.h"
#include "platform/settings.h"
#include "platform/translate.h"
#include "platform/activity.h"
#include "setup/rpl/rplimport.h"
#include "tillstore/filehelpers.h"
#include "tillstore/liststruct.h"

using platform::TranslateText;

namespace setup::system {

namespace {

// The QPointer turns null by itself when the dialog is destroyed; finish() clears it earlier, so a
// dialog that is closing no longer counts as open.
QPointer<TfrmSystem>& instance() {
    static QPointer<TfrmSystem> p;
    return p;
}

constexpr int ItemRole = Qt::UserRole + 1;
constexpr int StyleRole = Qt::UserRole + 2;

QString splitterKey() { return QString::fromLatin1(components::FormsKey) + QStringLiteral("\\TfrmSystem"); }

// The width the tree takes to show every node whole, expanded or not, beside
// a vertical scroll bar.
int wholeTreeWidth(const QTreeWidget* tree) {
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.font = tree->font();
    int widest = 0;
    // The iterator visits collapsed nodes too. It takes a non-const tree, hence the cast; nothing
    // is changed through it.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) {
        int depth = 1;   // the root's own branch
        for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent()) ++depth;
        const QModelIndex index = tree->indexFromItem(*it);
        // A node two levels below a root has depth 3, so with an indentation of 20 its text starts
        // 60 pixels in.
        widest = std::max(widest, tree->itemDelegate()->sizeHint(option, index).width() + tree->indentation() * depth);
    }
    return widest + 2 * tree->frameWidth() + tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree) + 4;
}

} // namespace

// Opens the dialog unless a modal window is up or the dialog already exists; either of those is
// brought to the front instead. exec() returns when the dialog has closed, and WA_DeleteOnClose
// has deleted it by then, so the pointer must not be used after that call.
void OpenSystemDialog(QWidget* owner) {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
        return;
    }
    if (TfrmSystem* open = TfrmSystem::Instance()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* dialog = new TfrmSystem(owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->raise();
    dialog->exec();
}

TfrmSystem* TfrmSystem::Instance() { return instance().data(); }

TfrmSystem::TfrmSystem(QWidget* owner, tillstore::RecordStores* stores, localdb::LocalData* data)
    : components::TfrmDialog(owner) {
    setObjectName(QStringLiteral("frmSystem"));
    setWindowTitle(QStringLiteral("System Setup"));
    Tag = 140;
    instance() = this;
    // A working file an earlier dialog left behind goes first.
    tillstore::DeleteProgramFile(QStringLiteral("inter.tmp"));
    LoadLanguageToPageControl = true;
    // Imports wait while the dialog's copies are out.
    rpl::SetRPLImportsHeld(true);

    // The copies are taken after imports have been held, so an import cannot change the stores
    // between the copying and the save.
    state_ = std::make_unique<SystemSetupState>(stores, data);
    // The tab widget must exist before the pages are built, since page() hands out its tabs as
    // their parents.
    buildForm();
    translated_.assign(SystemPageCount, false);
    for (const SystemPageEntry& entry : SystemPages()) {
        std::unique_ptr<SystemPage> p = entry.make(*this);
        // An entry may yield no page, and one with a negative tab is built without a tab of its
        // own. The order of pages_ is the order in which pages are filled, saved and closed.
        if (!p) continue;
        p->Build(entry.tab >= 0 ? page(entry.tab) : nullptr);
        pages_.push_back(std::move(p));
    }
    // Ticks set while the pages fill the tree must not reach NodeClicked.
    filling_ = true;
    for (auto& p : pages_) p->FillAtCreation();
    filling_ = false;

    // Takes off the connections from this button to the dialog made earlier, so that a click
    // cannot close the dialog without going through Save(). When Save() returns false the dialog
    // stays open with its entries.
    disconnect(cmbOK, &QPushButton::clicked, this, nullptr);
    connect(cmbOK, &QPushButton::clicked, this, [this] {
        if (Save()) accept();
    });
    disconnect(cmbCancel, &QPushButton::clicked, this, nullptr);
    connect(cmbCancel, &QPushButton::clicked, this, [this] { reject(); });
    // Wide enough that every node of the tree reads whole beside the pages
    // (within the screen).
    auto* split = findChild<QSplitter*>(QStringLiteral("splSystem"));
    const int treeWide = std::max(260, wholeTreeWidth(otlSystem));
    // The design width of 860 counts 260 for the tree. A tree that needs 340 gives 940, cut to the
    // screen's width but not below 860.
    int wide = 860 - 260 + treeWide;
    if (const QScreen* s = screen()) wide = std::min(wide, s->availableGeometry().width());
    resize(std::max(860, wide), 600);
    split->setSizes({treeWide, 600});
    // The splitter's sizes are kept with the dialog's other form state.
    if (auto sizes = platform::SettingsStore::user().readString(splitterKey(), QStringLiteral("Splitter"))) {
        // Parts that are not positive numbers are dropped, and the sizes are used only if exactly
        // two remain: "300,600" is applied, "0,600" leaves the computed sizes.
        QList<int> list;
        for (const QString& part : sizes->split(QLatin1Char(',')))
            if (bool ok = false; part.toInt(&ok) > 0 && ok) list << part.toInt();
        if (list.size() == 2) split->setSizes(list);
    }
    Loaded();
    // Selecting the first root shows its page at once; the pages have filled the tree by now.
    if (QTreeWidgetItem* root = otlSystem->topLevelItemCount() ? otlSystem->topLevelItem(0) : nullptr)
        SelectNode(root);
}

TfrmSystem::~TfrmSystem() {
    // Covers a dialog destroyed without being closed, which would otherwise leave imports held.
    // After a normal close this call does nothing.
    finish();
    // The base dialog frees the items' objects after the pages have gone:
    // their controls must not call back into them.
    for (QObject* o : findChildren<QObject*>()) o->blockSignals(true);
    if (instance() == this) instance() = nullptr;
}

void TfrmSystem::buildForm() {
    auto* lay = new QVBoxLayout(body());
    lay->setContentsMargins(6, 6, 6, 0);
    auto* split = new QSplitter(Qt::Horizontal, body());
    split->setObjectName(QStringLiteral("splSystem"));
    lay->addWidget(split);

    Panel6 = new QWidget(split);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    auto* treeLay = new QVBoxLayout(Panel6);
    treeLay->setContentsMargins(0, 0, 0, 0);
    otlSystem = new QTreeWidget(Panel6);
    otlSystem->setObjectName(QStringLiteral("otlSystem"));
    otlSystem->setHeaderHidden(true);
    otlSystem->setColumnCount(1);
    treeLay->addWidget(otlSystem);

    Panel5 = new QWidget(split);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto* pageLay = new QVBoxLayout(Panel5);
    pageLay->setContentsMargins(0, 0, 0, 0);
    lblHeading = new QLabel(QStringLiteral("System Settings"), Panel5);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    QFont f = lblHeading->font();
    f.setBold(true);
    lblHeading->setFont(f);
    pageLay->addWidget(lblHeading);
    // A page control with its tabs hidden: the caption walk of the base
    // dialog leaves its pages to their first showing.
    auto* tabs = new QTabWidget(Panel5);
    tabs->setObjectName(QStringLiteral("pgeSystem"));
    tabs->tabBar()->hide();
    // Tabs are added in page number order, so a ListItem's Page serves directly as the tab index.
    // Pages designed as disabled stay so until activate() first shows them.
    for (int i = 0; i < SystemPageCount; ++i) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(SystemPageName(i)));
        w->setEnabled(!SystemPageDesignedDisabled(i));
        tabs->addTab(w, QString::fromLatin1(SystemPageName(i)));
    }
    pgeSystem = tabs;
    pageLay->addWidget(tabs);
    split->setStretchFactor(1, 3);

    connect(otlSystem, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* now, QTreeWidgetItem*) { activate(now); });
    // itemChanged reports any change of a node's data, its text included, not just ticks. AddNode
    // and SetChecked therefore raise filling_ around their changes.
    connect(otlSystem, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int) { nodeChanged(node); });
    connect(otlSystem, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem*) { otlSystem->viewport()->update(); });
}

QWidget* TfrmSystem::page(int index) const {
    return pgeSystem ? pgeSystem->widget(index) : nullptr;
}

ListItem TfrmSystem::ItemOf(const QTreeWidgetItem* node) {
    return node ? node->data(0, ItemRole).value<ListItem>() : ListItem{};
}

NodeStyle TfrmSystem::StyleOf(const QTreeWidgetItem* node) {
    return node ? NodeStyle(node->data(0, StyleRole).toInt()) : NodeStyle::Plain;
}

bool TfrmSystem::IsChecked(const QTreeWidgetItem* node) {
    return node && StyleOf(node) != NodeStyle::Plain && node->checkState(0) == Qt::Checked;
}

// Changes a tick without telling the pages. The old value of filling_ is put back rather than
// false, so a call made during a fill does not end the protection early.
void TfrmSystem::SetChecked(QTreeWidgetItem* node, bool on) {
    if (!node || StyleOf(node) == NodeStyle::Plain) return;
    const bool was = filling_;
    filling_ = true;
    node->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    filling_ = was;
}

// Without a parent the node becomes a top-level one. A plain node gets no box, and checked is
// ignored for it.
QTreeWidgetItem* TfrmSystem::AddNode(QTreeWidgetItem* parent, const QString& text, ListItem item, NodeStyle style,
                                     bool checked) {
    const bool was = filling_;
    filling_ = true;
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(otlSystem);
    node->setText(0, text);
    node->setData(0, ItemRole, QVariant::fromValue(item));
    node->setData(0, StyleRole, int(style));
    if (style != NodeStyle::Plain) {
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = was;
    return node;
}

// Searches in tree order and returns the first match, or null when no node has the kind.
QTreeWidgetItem* TfrmSystem::FindNode(uint16_t kind) const {
    for (QTreeWidgetItemIterator it(otlSystem); *it; ++it)
        if (ItemOf(*it).Kind == kind) return *it;
    return nullptr;
}

void TfrmSystem::SelectNode(QTreeWidgetItem* node) {
    if (!node) return;
    // Making the current node current again sends no signal, so the page is shown by a direct
    // call.
    if (otlSystem->currentItem() == node) activate(node);
    else otlSystem->setCurrentItem(node);
}

// Acts like a user's click: filling_ is left alone, so a changed tick passes through nodeChanged()
// to the pages.
void TfrmSystem::ClickNode(QTreeWidgetItem* node) {
    if (!node || StyleOf(node) == NodeStyle::Plain) return;
    // A radio node's box only ever ticks; a check box toggles.
    const bool on = StyleOf(node) == NodeStyle::Radio ? true : !IsChecked(node);
    node->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

ListItem TfrmSystem::ActiveItem() const { return ItemOf(otlSystem->currentItem()); }

void TfrmSystem::activate(QTreeWidgetItem* node) {
    if (!node) return;
    const ListItem item = ItemOf(node);
    QTabWidget* tabs = pgeSystem;
    // An item whose Page is not a tab leaves the visible page as it is; the pages for its kind are
    // still told below.
    if (item.Page < SystemPageCount) {
        tabs->setCurrentIndex(item.Page);
        QWidget* w = tabs->widget(item.Page);
        // A page that starts disabled is enabled and translated at its first showing. translated_
        // keeps that from happening twice, even if the page is disabled again later.
        if (!w->isEnabled() && !translated_[item.Page]) {
            w->setEnabled(true);
            components::TranslateControlCaptions(w, true);
            translated_[item.Page] = true;
        }
    }
    // More than one page may list the same kind, and each that does is shown the item, after the
    // tab has been switched.
    for (auto& p : pages_) {
        const std::vector<uint16_t> kinds = p->Kinds();
        if (std::find(kinds.begin(), kinds.end(), item.Kind) != kinds.end()) p->Show(item);
    }
}

void TfrmSystem::nodeChanged(QTreeWidgetItem* node) {
    if (filling_ || !node) return;
    // A radio node that was ticked unticks its radio siblings; one cannot
    // be unticked by a click of its own.
    if (StyleOf(node) == NodeStyle::Radio) {
        // The box is already unticked when the signal arrives. It is ticked again silently and the
        // pages are not told, as the choice has not changed.
        if (!IsChecked(node)) {
            SetChecked(node, true);
            return;
        }
        QTreeWidgetItem* parent = node->parent();
        const int count = parent ? parent->childCount() : otlSystem->topLevelItemCount();
        for (int i = 0; i < count; ++i) {
            QTreeWidgetItem* sibling = parent ? parent->child(i) : otlSystem->topLevelItem(i);
            // The siblings are unticked silently, so the pages get one call, for the newly ticked
            // node, and find the group already settled.
            if (sibling != node && StyleOf(sibling) == NodeStyle::Radio) SetChecked(sibling, false);
        }
    }
    for (auto& p : pages_) p->NodeClicked(node);
}

void TfrmSystem::Warn(const QString& text, const QString& title) {
    if (ShowWarning) ShowWarning(text, title);
    else QMessageBox::warning(this, title, text);
}

bool TfrmSystem::Save() {
    // A disabled OK button blocks saving for callers that do not come through the button too.
    if (!cmbOK->isEnabled()) return false;
    components::DialogCommit commit(state_->data() ? &state_->data()->Database1 : nullptr);
    SystemSave save{*state_, commit, {}};
    // The steps form the outer loop: with pages A and B the order is A step 0, B step 0, A step 1,
    // B step 1. A step can thus rely on the earlier steps of all pages, whatever their order.
    for (int s = 0; s < int(SaveStep::Count); ++s)
        for (auto& p : pages_) p->Save(SaveStep(s), save);
    if (!commit.Run()) {
        platform::postActivity(QStringLiteral("System Setup not saved: ") + commit.failure());
        Warn(TranslateText(components::SaveFailedText), TranslateText("Error"));
        return false;
    }
    // Work queued here runs only after a successful commit; a failed one returns above and leaves
    // it undone.
    for (const auto& step : save.afterCommit) step();
    return true;
}

// The state is renewed first, because the pages refresh themselves from it.
void TfrmSystem::RefreshAfterImport() {
    state_->RenewSettings();
    state_->RenewTillCopy();
    for (auto& p : pages_) p->AfterImport();
}

void TfrmSystem::done(int r) {
    finish();
    components::TfrmDialog::done(r);
}

// The base's close handling may come to done() as well; finish() does its work on the first call
// only.
void TfrmSystem::closeEvent(QCloseEvent* e) {
    finish();
    components::TfrmDialog::closeEvent(e);
}

void TfrmSystem::finish() {
    if (finished_) return;
    finished_ = true;
    if (auto* split = findChild<QSplitter*>(QStringLiteral("splSystem"))) {
        const QList<int> sizes = split->sizes();
        const QString value = QStringLiteral("%1,%2").arg(sizes.value(0)).arg(sizes.value(1));
        platform::SettingsStore& user = platform::SettingsStore::user();
        // Sizes are kept only when both panes are visible, and written only when they differ from
        // the stored text, such as "260,600".
        if (sizes.size() == 2 && sizes[0] > 0 && sizes[1] > 0 &&
            user.readString(splitterKey(), QStringLiteral("Splitter")) != value)
            user.writeString(splitterKey(), QStringLiteral("Splitter"), value);
    }
    // The pages close while imports are still held, so no held import is let in before they have
    // finished.
    for (auto& p : pages_) p->Close();
    rpl::SetRPLImportsHeld(false);
    if (instance() == this) instance() = nullptr;
}

} // namespace setup::system
