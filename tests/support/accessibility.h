#pragma once
// Changes a control as an assistive tool (a screen reader, a switch device)
// does: through its accessibility interface, with no click and no focus.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>

namespace testsupport {

// Toggles the button by its interface's toggle action; false when it has none.
inline bool toggleByAccessibility(QAbstractButton* button) {
    QAccessibleInterface* ai = button ? QAccessible::queryAccessibleInterface(button) : nullptr;
    if (!ai || !ai->actionInterface()) return false;
    ai->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    return true;
}

} // namespace testsupport
