/*
 * Moves a panel between the main window and a floating tool window that holds it. FormDockDrop
 * takes a panel into the site; closing the site runs FormCloseQuery, which has the host save the
 * place and dock the panel back. FloatingHostOf yields the site whenever the panel sits in one, so
 * the host's methods move site and panel as one widget. The site finds its host through the
 * pointer set by setFrmMain.
 */
#include "components/fFloatSite.h"

#include <QCloseEvent>
#include <QLayout>
#include <QVBoxLayout>

#include "platform/settings.h"

namespace components {

namespace {
// Not owned: setFrmMain(nullptr) has to be called before the host is destroyed.
FloatSiteHost* g_frmMain = nullptr;

QLayout* layoutOf(QWidget* w) {
    // A widget can have only one layout, so an existing one is used as it is.
    if (!w->layout()) {
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
    }
    return w->layout();
}
} // namespace

FloatSiteHost* frmMain() { return g_frmMain; }
void setFrmMain(FloatSiteHost* host) { g_frmMain = host; }

PanelAlign PanelAlignment(const QWidget* widget) {
    const QVariant v = widget->property("PanelAlign");
    return v.isValid() ? PanelAlign(v.toInt()) : PanelAlign::None;
}

void SetPanelAlignment(QWidget* widget, PanelAlign align) { widget->setProperty("PanelAlign", int(align)); }

QWidget* FloatingHostOf(QWidget* panel) {
    if (auto* site = qobject_cast<TfrmFloatSite*>(panel->parentWidget())) return site;
    return panel;
}

bool FloatSiteHost::SaveControlPosition(platform::SettingsStore& store, const QString& key, QWidget* control,
                                        const QString& name) {
    QWidget* host = FloatingHostOf(control);
    // Left and top as move() takes them, width and height as resize() does,
    // so the place is restored exactly.
    const QRect r(host->pos(), host->size());
    bool ok = store.writeInteger(key, name + QStringLiteral("_Floating"), host->isWindow() ? 1 : 0);
    // The write stands before "&& ok", so one failure does not stop the later writes, yet the
    // result is true only if all five succeed.
    ok = store.writeInteger(key, name + QStringLiteral("_Left"), r.left()) && ok;
    ok = store.writeInteger(key, name + QStringLiteral("_Top"), r.top()) && ok;
    ok = store.writeInteger(key, name + QStringLiteral("_Width"), r.width()) && ok;
    ok = store.writeInteger(key, name + QStringLiteral("_Height"), r.height()) && ok;
    return ok;
}

void FloatSiteHost::SetPanelAlign(QWidget* panel, PanelAlign align) {
    QWidget* host = FloatingHostOf(panel);
    SetPanelAlignment(host, align);
    // The site takes the alignment asked for, while the panel inside stays Client and goes on
    // filling it.
    if (host != panel) SetPanelAlignment(panel, PanelAlign::Client);
}

bool FloatSiteHost::DockPanel(QWidget* panel, QWidget* target, PanelAlign align) {
    if (!panel || !target) return false;
    QWidget* host = FloatingHostOf(panel);
    // Read before setParent(), which hides the widget. isHidden() is false for a shown widget even
    // if its parent is not visible.
    const bool wasShown = !host->isHidden();
    if (QWidget* old = host->parentWidget(); old && old->layout()) old->layout()->removeWidget(host);
    // Qt::Widget drops the tool window flags, which makes a floating site an ordinary child of the
    // target.
    host->setParent(target, Qt::Widget);
    layoutOf(target)->addWidget(host);
    SetPanelAlignment(host, align);
    host->setVisible(wasShown);
    return true;
}

TfrmFloatSite::TfrmFloatSite(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("frmFloatSite"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    layoutOf(this);
    resize(247, 200);
}

QWidget* TfrmFloatSite::dockedControl() const {
    for (QObject* o : children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) return w;
    return nullptr;
}

void TfrmFloatSite::FormDockDrop(QWidget* control) {
    if (!control) return;
    // Taken before the move, because the site's layout may then resize the panel.
    const QSize size = control->size();
    if (control->parentWidget() != this) {
        if (QWidget* old = control->parentWidget(); old && old->layout()) old->layout()->removeWidget(control);
        control->setParent(this, Qt::Widget);
        layout()->addWidget(control);
    }
    if (PanelAlignment(control) != PanelAlign::Client) SetPanelAlignment(control, PanelAlign::Client);
    resize(size);
    control->show();
    show();
}

void TfrmFloatSite::FormDeactivate() {
    if (!dockedControl()) close();
}

bool TfrmFloatSite::FormCloseQuery() {
    if (!dockedControl()) return true;
    FloatSiteHost* host = frmMain();
    if (!host) return true;
    // Saved before docking: once docked, the site is no longer a window, and _Floating would be
    // stored as 0 instead of 1.
    QWidget* panel = host->activityPanel();
    // A failed write leaves the place unsaved; the panel still goes back.
    host->SaveControlPosition(platform::SettingsStore::user(), QLatin1String(kMainPropertiesKey), panel,
                              QStringLiteral("Activity"));
    host->SetPanelAlign(panel, PanelAlign::None);
    host->DockPanel(panel, host->activitySite(), PanelAlign::None);
    return true;
}

void TfrmFloatSite::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // Docked back into the main window, the site is a child widget now and
    // must stay shown with the panel in it.
    if (!isWindow()) {
        event->ignore();
        return;
    }
    event->accept();
}

void TfrmFloatSite::changeEvent(QEvent* event) {
    // Activation changes come on gaining and on losing focus; only the loss counts, and only while
    // the site is a window.
    if (event->type() == QEvent::ActivationChange && isWindow() && !isActiveWindow()) FormDeactivate();
    QWidget::changeEvent(event);
}

} // namespace components
