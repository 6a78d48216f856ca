/*
 * Gives the setup dialogs a shared life cycle: the constructor builds the frame, Loaded() restores
 * the window state, translates captions and applies the clerk's access, and the destructor saves
 * the state and frees list item data. Pages registered with AddDemandPage are built through
 * ensureCurrentPages, from showEvent or a tab change, and finishDemandPage catches them up once
 * loaded_ is set. A form whose Loaded() never ran leaves the stored state alone. Separately, an
 * event filter on the application checks text on its way to an entry and turns it down whole if a
 * character has no Windows-1252 code.
 */
#include "components/fDialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QToolTip>
#include <QTextEdit>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QInputMethodEvent>
#include <QClipboard>
#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextDocumentFragment>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "components/htmlhelp.h"
#include "components/ondemand.h"
#include "platform/cp1252.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "platform/settingsgroup.h"
#include "platform/translate.h"
#include "tillstore/attacheddata.h"

namespace components {

namespace {

// A function-local static exists from its first use, whatever order other static objects are
// constructed in. It starts empty, which FormTagIsReadOnly takes as no restriction.
LogonAccessLookup& accessLookup() {
    static LogonAccessLookup lookup;
    return lookup;
}

// The parent owns the button; the row only places it. The tag becomes a dynamic property, as
// QPushButton has no member for it.
QPushButton* barButton(QWidget* parent, QHBoxLayout* row, const char* name, const char* caption, int tag) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty("Tag", tag);
    b->setFixedWidth(80);
    row->addWidget(b);
    return b;
}

// Frees the data object of an item's user role and clears it.
template <class Get, class Set>
void freeItemData(Get get, Set set) {
    const QVariant v = get();
    // Items may hold other data in this role. Only a variant of exactly this pointer type is
    // touched.
    if (v.metaType() != QMetaType::fromType<tillstore::TAttachedData*>()) return;
    if (auto* d = v.value<tillstore::TAttachedData*>()) {
        // The role is set to null after the delete, so a second walk over the same item frees
        // nothing.
        delete d;
        set(QVariant::fromValue<tillstore::TAttachedData*>(nullptr));
    }
}

// Works depth first, children before the node, and looks at column 0 only. The nodes themselves
// stay in the tree.
void freeTreeNode(QTreeWidgetItem* node) {
    for (int i = node->childCount() - 1; i >= 0; --i) freeTreeNode(node->child(i));
    freeItemData([node] { return node->data(0, Qt::UserRole); },
                 [node](const QVariant& v) { node->setData(0, Qt::UserRole, v); });
}

} // namespace

TfrmDialog::TfrmDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmDialog"));
    GuardCodePageEntries();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("pnlBody"));
    outer->addWidget(body_, 1);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(39);
    auto* bottom = new QVBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    Panel3 = new QWidget(pnlBottom);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(9);
    auto* p3 = new QVBoxLayout(Panel3);
    p3->setContentsMargins(0, 0, 0, 0);
    bvlSeperator = new QFrame(Panel3);
    bvlSeperator->setObjectName(QStringLiteral("bvlSeperator"));
    bvlSeperator->setFrameShape(QFrame::HLine);
    bvlSeperator->setFrameShadow(QFrame::Sunken);
    p3->addWidget(bvlSeperator, 0, Qt::AlignBottom);
    bottom->addWidget(Panel3);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addStretch(1);
    Panel2 = new QWidget(pnlBottom);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // Three 80-pixel buttons plus side margins of 2 and 6 take 248 of the 262 pixels, leaving 14
    // for the gaps.
    Panel2->setFixedWidth(262);
    auto* buttons = new QHBoxLayout(Panel2);
    buttons->setContentsMargins(2, 2, 6, 2);
    cmbOK = barButton(Panel2, buttons, "cmbOK", "OK", 532);
    cmbCancel = barButton(Panel2, buttons, "cmbCancel", "Cancel", 533);
    cmbApply = barButton(Panel2, buttons, "cmbApply", "Apply", 534);
    cmbOK->setDefault(true);
    cmbOK->setAutoDefault(true);
    // Buttons in a QDialog are auto-default unless told otherwise. With this off, focus on Cancel
    // or Apply does not take the default role away from OK.
    cmbCancel->setAutoDefault(false);
    cmbApply->setAutoDefault(false);
    // A form that uses Apply must enable it itself: Loaded() can switch it off but does not switch
    // a disabled one on.
    cmbApply->setEnabled(false);
    bar->addWidget(Panel2);
    bottom->addLayout(bar, 1);
    outer->addWidget(pnlBottom);

    // The buttons' modal results; a dialog that checks before it closes
    // takes OK's click over (disconnect and connect its own).
    connect(cmbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmDialog::~TfrmDialog() {
    // The form's state and every state its controls keep as they go (each
    // grid's active row and column widths) reach the user settings in one
    // write of the file.
    platform::SettingsWriteGroup gathered(platform::SettingsRoot::User);
    if (loaded_) saveFormState();
    // The item data is reached through the list widgets, so it has to go before they are deleted
    // below.
    FreeListItemObjects(this);
    // Copied, because each delete takes the child out of children() and would upset a loop over
    // the live list. Deleting the widgets here, not in the base destructor, keeps whatever they
    // write within the life of the write group.
    const QObjectList kids = children();
    for (QObject* k : kids)
        if (k->isWidgetType()) delete k;
}

// A descendant that keeps the constructor's object name shares the key ending in frmDialog. The
// name must be the same in Loaded() and in the destructor, or the saved state is not found again.
QString TfrmDialog::FormStateKey() const { return QString::fromLatin1(FormsKey) + QLatin1Char('\\') + objectName(); }

// Tag, the object name, the window title and LoadLanguageToPageControl must be set before this
// call, because it reads them all.
void TfrmDialog::Loaded() {
    restoreFormState();
    if (Tag != 0) setWindowTitle(platform::TranslateText(windowTitle()));
    TranslateControlCaptions(this, !LoadLanguageToPageControl);
    const bool readOnly = FormTagIsReadOnly(Tag);
    cmbOK->setEnabled(!readOnly);
    if (cmbApply->isEnabled()) cmbApply->setEnabled(!readOnly);
    // Set last: until then finishDemandPage leaves a newly built page to the caption walk above.
    loaded_ = true;
}

void TfrmDialog::restoreFormState() {
    platform::SettingsReadGroup reads(platform::SettingsRoot::User);
    platform::SettingsStore& user = platform::SettingsStore::user();
    const QString key = FormStateKey();
    const auto left = user.readInteger(key, QStringLiteral("Left"));
    const auto top = user.readInteger(key, QStringLiteral("Top"));
    const auto width = user.readInteger(key, QStringLiteral("Width"));
    const auto height = user.readInteger(key, QStringLiteral("Height"));
    // A stored state that no screen could show (a hand-edited or damaged
    // entry) is ignored: the dialog opens where and as large as designed.
    const auto onSomeScreen = [](const QRect& r) {
        // Any overlap is enough, even one pixel. virtualGeometry spans the whole desktop a screen
        // belongs to, so a window lying across two sibling screens counts too.
        for (const QScreen* s : QGuiApplication::screens())
            if (s->virtualGeometry().intersects(r)) return true;
        return false;
    };
    // Width and height stand or fall together, each from 1 to 16384. A stored 800 by 0 is dropped
    // as a pair; the current size then stays and also serves in the position test below.
    const bool sized = width && height && *width > 0 && *height > 0 && *width <= 16384 && *height <= 16384;
    if (sized) resize(*width, *height);
    if (left && top && onSomeScreen(QRect(*left, *top, sized ? *width : this->width(), sized ? *height : this->height())))
        move(*left, *top);
    // 2 is what saveFormState writes for a maximized window. Applied after the size and place, so
    // those are what leaving the maximized state returns to.
    if (user.readInteger(key, QStringLiteral("State")).value_or(0) == 2) setWindowState(Qt::WindowMaximized);
}

void TfrmDialog::saveFormState() {
    // Failures to keep the state are of no consequence to the dialog.
    platform::SettingsStore& user = platform::SettingsStore::user();
    const QString key = FormStateKey();
    // A maximized window stores the size it would return to, not the one that fills the screen.
    const QRect g = (windowState() & Qt::WindowMaximized) ? normalGeometry() : geometry();
    user.writeInteger(key, QStringLiteral("Left"), g.x());
    user.writeInteger(key, QStringLiteral("Top"), g.y());
    user.writeInteger(key, QStringLiteral("Width"), g.width());
    user.writeInteger(key, QStringLiteral("Height"), g.height());
    user.writeInteger(key, QStringLiteral("State"), (windowState() & Qt::WindowMaximized) ? 2 : 0);
}

// Only the address of the page is kept, so the DemandPage must stay where it is for as long as the
// form can ask for it.
void TfrmDialog::AddDemandPage(DemandPage& page, QTabWidget* tabs, QWidget* tab, std::function<void()> build) {
    page.setBuild([this, tab, build = std::move(build)] {
        build();
        finishDemandPage(tab);
    });
    // A tab control is connected with its first page only. Ten pages on one control share one
    // handler, which finds them through demandPages_.
    bool watched = false;
    for (const DemandEntry& e : demandPages_) watched = watched || e.tabs == tabs;
    demandPages_.push_back({&page, tabs, tab});
    // One handler per tab control, connected before the form's own.
    if (!watched) connect(tabs, &QTabWidget::currentChanged, this, [this, tabs] { ensureCurrentPages(tabs); });
}

void TfrmDialog::BuildAllPages() {
    // A build may register pages of its own: walk by index.
    for (size_t i = 0; i < demandPages_.size(); ++i) demandPages_[i].page->ensure();
}

void TfrmDialog::ensureCurrentPages(QTabWidget* tabs) {
    QWidget* current = tabs->currentWidget();
    // Walked by index, because ensure() may run a build that calls AddDemandPage, and the
    // push_back there can move the entries.
    for (size_t i = 0; i < demandPages_.size(); ++i)
        if (demandPages_[i].tabs == tabs && demandPages_[i].tab == current) demandPages_[i].page->ensure();
}

void TfrmDialog::finishDemandPage(QWidget* tab) {
    // Before the form is loaded, Loaded()'s own walk translates the page.
    if (!loaded_) return;
    TranslateControlCaptions(tab, !LoadLanguageToPageControl);
    // Controls made in a page already on show appear as the page's own
    // would: all but those the page hid.
    if (!tab->isVisible()) return;
    // Qt leaves a child added to a visible parent hidden until it is shown. The two attributes
    // together mean that hide() was called on the control, so it stays hidden. Windows parented to
    // the page are passed over, or they would pop up. Direct children suffice, since showing a
    // widget also shows the children in it that were not explicitly hidden.
    for (QObject* o : tab->children())
        if (auto* w = qobject_cast<QWidget*>(o))
            if (!w->isWindow() &&
                !(w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden)))
                w->show();
}

void TfrmDialog::showEvent(QShowEvent* e) {
    // The page the form opens on (or any current page of a nested tab
    // control) is built before the form first paints.
    if (!e->spontaneous()) {
        // Spontaneous show events come from the window system, such as on restoring a minimized
        // window, and need no build. The list of controls seen makes several pages of one control
        // lead to a single check, and controls registered during the loop are still reached.
        std::vector<QTabWidget*> seen;
        for (size_t i = 0; i < demandPages_.size(); ++i) {
            QTabWidget* tabs = demandPages_[i].tabs;
            if (std::find(seen.begin(), seen.end(), tabs) != seen.end()) continue;
            seen.push_back(tabs);
            ensureCurrentPages(tabs);
        }
    }
    QDialog::showEvent(e);
}

void TfrmDialog::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1) {
        // F1 ends here and is not passed to QDialog. A focused child that accepts the key release
        // keeps it from arriving at all.
        CallHtmlHelp(this, platform::programFolder() + QStringLiteral("CorvixHelp.chm"), HH_DISPLAY_INDEX,
                     windowTitle());
        return;
    }
    QDialog::keyReleaseEvent(e);
}

void TranslateControlCaptions(QWidget* control, bool includePageControls) {
    if (!control) return;
    // Layouts and other children that are not widgets are skipped. No control is missed by that,
    // because a layout does not become the parent of the widgets it places.
    for (QObject* o : control->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) continue;
        if (qobject_cast<QLabel*>(w) || qobject_cast<QGroupBox*>(w) || qobject_cast<QCheckBox*>(w) ||
            qobject_cast<QRadioButton*>(w) || qobject_cast<QPushButton*>(w))
            TranslateCaptionOnce(w);
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            // Leaving out a tab control skips its whole subtree, so a label on one of its pages
            // keeps its text as well.
            if (!includePageControls) continue;
            for (int i = 0; i < tabs->count(); ++i) TranslateTabCaptionOnce(tabs, i);
        }
        if (!w->children().isEmpty()) TranslateControlCaptions(w, includePageControls);
    }
}

// Looks at what lies below the component, not at the component itself. The items stay in their
// lists with a null pointer, so code that runs later must not count on their data.
void FreeListItemObjects(QObject* component) {
    if (!component) return;
    for (QObject* o : component->children()) {
        FreeListItemObjects(o);
        if (auto* list = qobject_cast<QListWidget*>(o)) {
            for (int i = list->count() - 1; i >= 0; --i) {
                QListWidgetItem* item = list->item(i);
                freeItemData([item] { return item->data(Qt::UserRole); },
                             [item](const QVariant& v) { item->setData(Qt::UserRole, v); });
            }
        } else if (auto* box = qobject_cast<QComboBox*>(o)) {
            for (int i = box->count() - 1; i >= 0; --i)
                freeItemData([box, i] { return box->itemData(i, Qt::UserRole); },
                             [box, i](const QVariant& v) { box->setItemData(i, v, Qt::UserRole); });
        } else if (auto* tree = qobject_cast<QTreeWidget*>(o)) {
            for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) freeTreeNode(tree->topLevelItem(i));
        }
    }
}

// An unmapped tag gives none instead of some area number, which lets FormTagIsReadOnly answer
// without asking the lookup.
std::optional<int> AccessAreaOfFormTag(int tag) {
    switch (tag) {
    case 59: return 2;
    case 62: return 3;
    case 96: return 4;
    case 519: return 5;
    case 211: return 6;
    case 216: return 7;
    case 140: return 9;
    case 579: return 12;
    default: return std::nullopt;
    }
}

// Replaces any earlier lookup. Passing an empty one returns to the starting state, in which no
// form is read-only.
void SetLogonAccessLookup(LogonAccessLookup lookup) { accessLookup() = std::move(lookup); }

bool FormTagIsReadOnly(int tag) {
    // Tag 62 gives area 3; if the lookup answers 2 for area 3 the result is true. Level 0, level 1
    // and no level all give false, so hiding a form is not decided here.
    const std::optional<int> area = AccessAreaOfFormTag(tag);
    if (!area || !accessLookup()) return false;
    const std::optional<uint8_t> level = accessLookup()(*area);
    return level && *level == 2;
}

// ---- text the record files can store ------------------------------------------


QString UnstorableCharacters(const QString& text) {
    QString out;
    // Goes by code points, not by QChar units, so a character above U+FFFF is tested and reported
    // as one and not as two surrogates.
    for (const char32_t c : text.toUcs4()) {
        if (platform::unicodeToCp1252(c) >= 0) continue;
        const QString one = QString::fromUcs4(&c, 1);
        // Text with the same arrow typed twice reports that arrow once.
        if (!out.contains(one)) out += one;
    }
    return out;
}

QString UnstorableHint(const QString& characters) {
    QStringList each;
    for (const char32_t c : characters.toUcs4()) each << QString::fromUcs4(&c, 1);
    // The sentence is translated with its %1 still in it, so a translation must keep the %1 for
    // the list to appear.
    return platform::TranslateText(QStringLiteral("These characters cannot be stored and were not typed: %1"))
        .arg(each.join(QLatin1Char(' ')));
}

namespace {

// A text entry of a setup dialog: the widget the text goes into.
bool isGuardedEntry(QObject* o) {
    auto* w = qobject_cast<QWidget*>(o);
    // The test is on the top-level window, so an entry in a plain QDialog is left alone, however
    // deep it sits.
    if (!w || !qobject_cast<TfrmDialog*>(w->window())) return false;
    // A read-only entry takes no typed text, so it is not guarded and no hint appears over it.
    if (auto* e = qobject_cast<QLineEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<QTextEdit*>(w)) return !e->isReadOnly();
    return false;
}

// The entry an event is for: the entry itself, or the entry whose viewport
// it reaches (a multi-line entry takes its mouse and drops there).
QWidget* guardedEntryOf(QObject* o) {
    if (isGuardedEntry(o)) return static_cast<QWidget*>(o);
    auto* w = qobject_cast<QWidget*>(o);
    if (w && w->parentWidget() && isGuardedEntry(w->parentWidget())) {
        // Only the viewport stands for its entry. A child of a line edit drops out here, as a line
        // edit is no scroll area.
        auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
        if (area && area->viewport() == w) return area;
    }
    return nullptr;
}

QString clipboardText(QClipboard::Mode mode) {
    const QClipboard* c = QGuiApplication::clipboard();
    // Where the platform has no mouse selection the text is empty, and refuse() lets empty text
    // pass.
    if (!c || (mode == QClipboard::Selection && !c->supportsSelection())) return {};
    return c->text(mode);
}

// The text a drop would put into `entry`.
QString droppedText(QWidget* entry, const QMimeData* data) {
    if (!data) return {};
    QString text = data->text();
    // An entry that accepts rich text may insert the HTML form, whose characters can differ from
    // the plain text. Both are joined for the check; the result is never inserted.
    auto* rich = qobject_cast<QTextEdit*>(entry);
    if (rich && rich->acceptRichText() && data->hasHtml())
        text += QTextDocumentFragment::fromHtml(data->html()).toPlainText();
    return text;
}

// Names at the entry what it refused; false when all of `incoming` can be stored.
bool refuse(QWidget* entry, const QString& incoming) {
    const QString refused = UnstorableCharacters(incoming);
    if (refused.isEmpty()) return false;
    // QToolTip wants screen coordinates. The point is the entry's lower left corner, so the hint
    // does not cover the text.
    QToolTip::showText(entry->mapToGlobal(QPoint(0, entry->height())), UnstorableHint(refused), entry);
    return true;
}

// Returning true stops an event before the entry sees it, and false lets it through. The filter
// sees the events of every object in the main thread, so event types it has no use for leave at
// once.
class CodePageFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Text comes into an entry by typing, composing, the paste keys, the
    // context menu's Paste, a middle click (the selection) or a drop: each is
    // refused whole when it holds a character the record files cannot store.
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::InputMethod: {
            QString incoming;
            if (e->type() == QEvent::InputMethod) {
                // Only committed text counts. Text still being composed passes, as it can yet
                // change into something storable.
                incoming = static_cast<QInputMethodEvent*>(e)->commitString();
            } else {
                auto* k = static_cast<QKeyEvent*>(e);
                // The text of a paste key is not what it would insert, so the clipboard is checked
                // in its place.
                incoming = k->matches(QKeySequence::Paste) ? clipboardText(QClipboard::Clipboard) : k->text();
            }
            // isGuardedEntry must come before the cast, which relies on the object being a widget.
            return !incoming.isEmpty() && isGuardedEntry(o) && refuse(static_cast<QWidget*>(o), incoming);
        }
        case QEvent::MouseButtonRelease: {
            // Qt's entries insert the mouse selection when the middle button is released, so the
            // press may pass.
            if (static_cast<QMouseEvent*>(e)->button() != Qt::MiddleButton) return false;
            QWidget* entry = guardedEntryOf(o);
            return entry && refuse(entry, clipboardText(QClipboard::Selection));
        }
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            QWidget* entry = guardedEntryOf(o);
            // Drag enter and drag move events derive from QDropEvent, so one cast serves all
            // three.
            auto* drop = static_cast<QDropEvent*>(e);
            if (!entry) return false;
            const QString incoming = droppedText(entry, drop->mimeData());
            if (UnstorableCharacters(incoming).isEmpty()) return false;
            drop->ignore();
            // Moves arrive in a stream while the pointer is over the entry, so the hint appears on
            // entering and on dropping only.
            if (e->type() != QEvent::DragMove) refuse(entry, incoming);
            return true;
        }
        case QEvent::Show:
            // The menu's Paste calls the entry directly, with no key event to catch, so the action
            // is rewired as the menu shows.
            if (auto* menu = qobject_cast<QMenu*>(o)) guardPasteAction(menu);
            return false;
        default: return false;
        }
    }

private:
    // An entry's own context menu: its Paste pastes only what can be stored.
    static void guardPasteAction(QMenu* menu) {
        QWidget* entry = guardedEntryOf(menu->parentWidget());
        if (!entry || menu->property("codePageGuarded").toBool()) return;
        menu->setProperty("codePageGuarded", true);
        // Known by its shortcut, whatever the language of its caption.
        const QString keys = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction* a : menu->actions()) {
            // Menu texts carry the shortcut after a tab: "Paste\tCtrl+V" yields "Ctrl+V". An
            // action named edit-paste is taken without that comparison.
            if (a->objectName() != QLatin1String("edit-paste") && a->text().section(QLatin1Char('\t'), 1) != keys) continue;
            // (Both forms of the signal: an entry may take either.)
            QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
            QObject::disconnect(a, SIGNAL(triggered()), nullptr, nullptr);
            // With the entry as context, the connection ends when the entry is deleted. The slot
            // is called by name because the entry classes share no base class that declares
            // paste().
            QObject::connect(a, &QAction::triggered, entry, [entry] {
                if (!refuse(entry, clipboardText(QClipboard::Clipboard)))
                    QMetaObject::invokeMethod(entry, "paste");
            });
        }
    }
};

} // namespace

void GuardCodePageEntries() {
    static CodePageFilter* filter = nullptr;
    // Without an application object nothing is installed and the pointer stays null, so a later
    // call can still do it.
    if (filter || !qApp) return;
    filter = new CodePageFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace components
