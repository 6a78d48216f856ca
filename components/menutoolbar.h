#pragma once
// A tool bar that mirrors a main menu: one button per top-level item, each
// showing the item's caption and dropping down the item's menu. The main
// window shows its menu this way inside the activity panel while that panel
// floats on its own.
//
// The bar does not own the menu; it owns the buttons it makes. Other widgets
// added to the bar stay when the menu changes.

#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QWidgetList>

class QToolButton;

namespace components {

class TMenuToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit TMenuToolBar(QWidget* parent = nullptr);

    QMenuBar* Menu() const { return menu_; }
    // Assigning the menu already assigned changes nothing; any other
    // assignment rebuilds the buttons from the menu's items as they are now,
    // and none leaves the bar without buttons.
    void SetMenu(QMenuBar* menu);
    // The buttons made for the menu's items, in item order.
    QList<QToolButton*> menuButtons() const;
    // The children that a saved layout of the form would store: none while a
    // menu is assigned (the buttons are made again from the menu), else the
    // bar's own widgets.
    QWidgetList GetChildren() const;

private:
    void freeButtons();
    QPointer<QMenuBar> menu_;
    QList<QAction*> buttons_;  // the bar's actions that carry the menu buttons
};

} // namespace components
