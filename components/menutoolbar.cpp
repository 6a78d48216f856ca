/*
 * Fills a tool bar from a main menu: SetMenu makes a button per top-level item and wraps it in a
 * QWidgetAction, and link copies the item's caption, state and drop-down onto the button. The
 * item's changed signal runs link again, so the button follows the item. buttons_ keeps the
 * wrapping actions in item order, which menuButtons and the last loop of SetMenu go by.
 */
#include "components/menutoolbar.h"

#include <cxxabi.h>
#include <exception>
#include <typeinfo>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolButton>
#include <QWidgetAction>

namespace components {

namespace {

QString className(const std::exception& e) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    // status is 0 when demangling worked; otherwise the raw type name is shown.
    QString out = QString::fromLatin1(status == 0 && name ? name : typeid(e).name());
    // The demangler allocates with malloc, so the name goes back through free, which also accepts
    // null.
    std::free(name);
    return out;
}

// The button takes the item's caption (its accelerator kept), state and
// drop-down menu; the item's visibility goes to the bar's holder of the button.
void link(QWidgetAction* holder, QToolButton* button, QAction* item) {
    button->setText(item->text());
    button->setToolTip(item->toolTip());
    button->setEnabled(item->isEnabled());
    QMenu* dropDown = item->menu();
    button->setMenu(dropDown);
    button->setPopupMode(dropDown ? QToolButton::InstantPopup : QToolButton::DelayedPopup);
    holder->setVisible(item->isVisible());
}

} // namespace

TMenuToolBar::TMenuToolBar(QWidget* parent) : QToolBar(parent) {}

void TMenuToolBar::freeButtons() {
    for (QAction* a : buttons_) {
        removeAction(a);
        // Deleting a QWidgetAction deletes its default widget, so the button goes with it.
        delete a;
    }
    buttons_.clear();
}

void TMenuToolBar::SetMenu(QMenuBar* menu) {
    if (menu == menu_) return;
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (menu_) freeButtons();
    menu_ = menu;
    if (!menu) return;

    const QList<QAction*> items = menu->actions();
    for (qsizetype i = buttons_.size(); i < items.size(); ++i) {
        QToolButton* button = nullptr;
        try {
            button = new QToolButton(this);
            button->setAutoRaise(true);
            button->setObjectName(items.at(i)->objectName());
            auto* holder = new QWidgetAction(this);
            holder->setDefaultWidget(button);
            addAction(holder);
            buttons_.push_back(holder);
            QAction* item = items.at(i);
            // holder is the context object: the connection ends when freeButtons deletes it, so
            // the captured button is not used after it is gone.
            connect(item, &QAction::changed, holder, [holder, button, item] { link(holder, button, item); });
            connect(button, &QToolButton::clicked, item, [item] {
                // An item with a menu drops it down through the button's popup mode, so a click
                // triggers just the items without one.
                if (!item->menu()) item->trigger();
            });
        } catch (const std::exception& e) {
            delete button;
            // One item without a button is reported; the others still get theirs.
            auto* box = new QMessageBox(QMessageBox::Critical, QCoreApplication::applicationName(),
                                        className(e) + QString::fromLocal8Bit(e.what()), QMessageBox::Ok, this);
            box->setAttribute(Qt::WA_DeleteOnClose);
            // open() does not wait for an answer, so the loop goes on to the next item.
            box->open();
        }
    }
    for (qsizetype i = 0; i < items.size() && i < buttons_.size(); ++i) {
        auto* holder = static_cast<QWidgetAction*>(buttons_.at(i));
        link(holder, static_cast<QToolButton*>(holder->defaultWidget()), items.at(i));
    }
}

QList<QToolButton*> TMenuToolBar::menuButtons() const {
    QList<QToolButton*> out;
    for (QAction* a : buttons_) out.push_back(static_cast<QToolButton*>(static_cast<QWidgetAction*>(a)->defaultWidget()));
    return out;
}

QWidgetList TMenuToolBar::GetChildren() const {
    if (menu_) return {};
    QWidgetList out;
    for (QAction* a : actions())
        if (QWidget* w = widgetForAction(a)) out.push_back(w);
    return out;
}

} // namespace components
