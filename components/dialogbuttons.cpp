/*
 * Makes a named, translated push button that belongs to the given owner widget, and appends it to
 * the given layout row.
 */
#include "components/dialogbuttons.h"

#include <QBoxLayout>
#include "platform/translate.h"

namespace components {

QPushButton* AddDialogButton(QBoxLayout* row, QWidget* owner, const char* name, const char* text) {
    auto* b = new QPushButton(platform::TranslateText(QLatin1String(text)), owner);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

} // namespace components
