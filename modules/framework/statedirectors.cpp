/*
 * Writes a form's placement and chosen component properties to the user settings store as text,
 * reads them back, and runs the context menu of a control. Both state directors need
 * InitializeRegistry before Save or Load, because with an empty key those calls leave the store
 * alone. Load checks text before applying it: a bad placement is dropped whole, while a bad
 * property value is skipped and the rest still load. The menu code stores nothing; its item
 * setters look an action up by name and do nothing when it is absent.
 */
#include "modules/framework/statedirectors.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSignalBlocker>
#include <QWidget>

#include "framework/common/exceptions.h"
#include "platform/settings.h"

namespace modules::framework {

QString PalomirUserKey(const QString& subKey) {
    return QStringLiteral("Software\\Kelvo POS\\Palomir\\") + subKey;
}

namespace {

QString trimmedKey(const QString& key) {
    QString k = key;
    while (k.endsWith(QLatin1Char('\\'))) k.chop(1);
    return k;
}

// Partly visible is enough, so a form hanging over a screen edge is still restored.
bool onSomeScreen(const QRect& r) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().intersects(r)) return true;
    return false;
}

} // namespace

void TOrpheusFormStateDirector::Save() {
    if (!form_ || key_.isEmpty()) return;
    // A minimized or maximized form stores the geometry it returns to, and the fifth number keeps
    // its state. A maximized form whose normal place is 640 by 480 at 100,50 gives
    // "100,50,640,480,2".
    const QRect g = form_->isMinimized() || form_->isMaximized() ? form_->normalGeometry() : form_->geometry();
    const int state = form_->isMinimized() ? 1 : form_->isMaximized() ? 2 : 0;
    const QString text = QStringLiteral("%1,%2,%3,%4,%5").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()).arg(state);
    platform::SettingsStore::user().writeString(trimmedKey(key_), QString::fromLatin1(FormPlacementValue), text);
}

void TOrpheusFormStateDirector::Load() {
    if (!form_ || key_.isEmpty()) return;
    const auto text = platform::SettingsStore::user().readString(trimmedKey(key_), QString::fromLatin1(FormPlacementValue));
    if (!text) return;
    const QStringList parts = text->split(QLatin1Char(','));
    if (parts.size() != 5) return;
    int v[5];
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return;
    }
    // Width and height must lie in 1 to 20000 and the state in 0 to 2. x and y may be negative, as
    // on a screen left of the primary one.
    if (v[2] <= 0 || v[3] <= 0 || v[2] > 20000 || v[3] > 20000 || v[4] < 0 || v[4] > 2) return;
    const QRect r(v[0], v[1], v[2], v[3]);
    if (!onSomeScreen(r)) return;
    // Geometry goes first, so that a maximized form has the stored rectangle to return to.
    form_->setGeometry(r);
    if (v[4] == 1) form_->setWindowState(Qt::WindowMinimized);
    else if (v[4] == 2) form_->setWindowState(Qt::WindowMaximized);
    else form_->setWindowState(Qt::WindowNoState);
}

// The object name is copied here and becomes part of the stored key, so a component needs its
// final name before it is registered. Entries with equal name and property share one stored value,
// and the last one saved wins.
void TOrpheusComponentStateDirector::AddComponent(QObject* component, const QString& property) {
    if (!component) return;
    entries_.push_back({component->objectName(), property, component});
}

// The first test keeps a null argument from matching an entry whose component was destroyed.
bool TOrpheusComponentStateDirector::ExistsComponent(QObject* component) const {
    for (const Entry& e : entries_)
        if (e.component && e.component == component) return true;
    return false;
}

void TOrpheusComponentStateDirector::StripInvalidComponents() {
    for (int i = int(entries_.size()) - 1; i >= 0; --i)
        if (!entries_[size_t(i)].component) entries_.erase(entries_.begin() + i);
}

QStringList TOrpheusComponentStateDirector::StoredProperties() const {
    QStringList out;
    for (const Entry& e : entries_) out << e.name + QLatin1Char('.') + e.property;
    return out;
}

void TOrpheusComponentStateDirector::Load() {
    if (key_.isEmpty()) return;
    auto& store = platform::SettingsStore::user();
    const QString key = trimmedKey(key_);
    for (const Entry& e : entries_) {
        if (!e.component) continue;
        const auto text = store.readString(key, e.name + QLatin1Char('.') + e.property);
        if (!text) continue;
        const QByteArray prop = e.property.toLatin1();
        const QVariant current = e.component->property(prop.constData());
        QVariant value(*text);
        // The type of the current value decides how the text is read. A property without a current
        // value gets the raw text.
        if (current.isValid()) {
            if (current.metaType().id() == QMetaType::Int) {
                bool ok = false;
                // Reading 64 bits lets the range test catch an overflow: "3000000000" parses but
                // is above INT_MAX and is skipped.
                const qlonglong n = text->trimmed().toLongLong(&ok);
                if (!ok || n < INT_MIN || n > INT_MAX) continue;
                value = int(n);
            } else if (current.metaType().id() == QMetaType::Bool) {
                // Only these two words count; QVariant's own conversion would turn nearly any
                // other text into true.
                const QString t = text->trimmed().toLower();
                if (t != QLatin1String("true") && t != QLatin1String("false")) continue;
                value = t == QLatin1String("true");
            } else if (!value.convert(current.metaType())) {
                continue;
            }
        }
        e.component->setProperty(prop.constData(), value);
    }
}

void TOrpheusComponentStateDirector::Save() {
    // Stripping comes first because the loop below uses each component without a null test.
    StripInvalidComponents();
    if (key_.isEmpty()) return;
    auto& store = platform::SettingsStore::user();
    const QString key = trimmedKey(key_);
    for (const Entry& e : entries_) {
        const QVariant v = e.component->property(e.property.toLatin1().constData());
        if (!v.isValid()) continue;
        const QString text = v.metaType().id() == QMetaType::Bool ? (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                                                  : v.toString();
        store.writeString(key, e.name + QLatin1Char('.') + e.property, text);
    }
}

// The menu is a child of the control. If the control goes first, popup_ turns null and the
// destructor has nothing left to delete.
TPopupMenuDirector::TPopupMenuDirector(QWidget* control) {
    popup_ = new QMenu(control);
    popup_->setObjectName(QStringLiteral("Popup"));
    AddComponentHook(control);
}

TPopupMenuDirector::~TPopupMenuDirector() { delete popup_.data(); }

void TPopupMenuDirector::AddComponentHook(QWidget* control) {
    if (!control || !popup_) return;
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    QPointer<QMenu> menu = popup_;
    QObject::connect(control, &QWidget::customContextMenuRequested, popup_, [menu, control](const QPoint& p) {
        if (menu) menu->popup(control->mapToGlobal(p));
    });
}

// The action is not put into the menu here; AddItem does that. The owner decides who deletes it,
// and Clear deletes only actions owned by the menu.
QAction* TPopupMenuDirector::CreateItem(const QString& name, const QString& caption, Handler onClick, QObject* owner) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(name);
    if (caption == QLatin1String("-")) a->setSeparator(true);
    // The check mark is the handler's to change, not the click's.
    QObject::connect(a, &QAction::triggered, a, [a, onClick] {
        // Qt has already flipped a checkable item when triggered arrives, so it is flipped back
        // without a toggled signal and the handler sees the old state. Items in a group keep the
        // mark the click gave them.
        if (a->isCheckable() && !a->actionGroup()) {
            const QSignalBlocker quiet(a);
            a->setChecked(!a->isChecked());
        }
        if (onClick) onClick(a);
    });
    return a;
}

void TPopupMenuDirector::AddItem(const QString& name, const QString& caption, Handler onClick, const QString& parent) {
    if (!parent.isEmpty() || !popup_) return;
    // The test runs before the action is created, so a refusal leaves the menu unchanged. Empty
    // names skip it and may repeat.
    if (!name.isEmpty() && GetMenuItem(name))
        throw ::framework::Exception(QStringLiteral("A component named %1 already exists.").arg(name));
    popup_->addAction(CreateItem(name, caption, std::move(onClick), popup_));
}

// Searches below the item but does not test the item itself, which the caller has done. One branch
// is finished before the next sibling is tried.
QAction* TPopupMenuDirector::FindSubItem(QAction* item, const QString& name) const {
    if (!item || !item->menu()) return nullptr;
    for (QAction* a : item->menu()->actions()) {
        if (a->objectName() == name) return a;
        if (QAction* f = FindSubItem(a, name)) return f;
    }
    return nullptr;
}

QAction* TPopupMenuDirector::GetMenuItem(const QString& name) const {
    if (!popup_) return nullptr;
    for (QAction* a : popup_->actions()) {
        if (a->objectName() == name) return a;
        if (QAction* f = FindSubItem(a, name)) return f;
    }
    return nullptr;
}

bool TPopupMenuDirector::GetItemCheck(const QString& name) const {
    QAction* a = GetMenuItem(name);
    return a && a->isChecked();
}

void TPopupMenuDirector::SetItemCheck(const QString& name, bool checked) {
    if (QAction* a = GetMenuItem(name)) {
        a->setCheckable(true);
        a->setChecked(checked);
    }
}

void TPopupMenuDirector::SetItemVisible(const QString& name, bool visible) {
    if (QAction* a = GetMenuItem(name)) a->setVisible(visible);
}

void TPopupMenuDirector::SetItemEnabled(const QString& name, bool enabled) {
    if (QAction* a = GetMenuItem(name)) a->setEnabled(enabled);
}

// Group 3 is a QActionGroup named "group3" under the menu, made on first use and then found by
// name. Such a group is exclusive by default, so checking one item clears the others.
void TPopupMenuDirector::SetItemGroup(const QString& name, int group) {
    QAction* a = GetMenuItem(name);
    if (!a || !popup_) return;
    const QString groupName = QStringLiteral("group%1").arg(group);
    auto* g = popup_->findChild<QActionGroup*>(groupName, Qt::FindDirectChildrenOnly);
    if (!g) {
        g = new QActionGroup(popup_);
        g->setObjectName(groupName);
    }
    a->setCheckable(true);
    g->addAction(a);
}

void TPopupMenuDirector::Show(int x, int y) {
    if (popup_) popup_->popup(QPoint(x, y));
}

void TPopupMenuDirector::Clear() {
    if (!popup_) return;
    const auto actions = popup_->actions();
    // The loop runs over a copy because removeAction changes the menu's own list. Groups made by
    // SetItemGroup stay.
    for (QAction* a : actions) {
        popup_->removeAction(a);
        if (a->parent() == popup_) delete a;
    }
}

} // namespace modules::framework
