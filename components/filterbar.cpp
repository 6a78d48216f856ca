#include "components/filterbar.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "components/captions.h"

namespace components {

FilterBar MakeFilterBar(QWidget* parent, const QString& caption) {
    FilterBar bar;
    bar.panel = new QFrame(parent);
    bar.panel->setObjectName(QStringLiteral("FilterPanel"));
    bar.panel->setFrameShape(QFrame::Panel);
    bar.panel->setFrameShadow(QFrame::Sunken);
    bar.panel->setLineWidth(1);
    bar.panel->setFixedHeight(43);
    bar.panel->setAutoFillBackground(true);
    bar.panel->hide();
    auto* lay = new QVBoxLayout(bar.panel);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(1);
    bar.caption = new QLabel(bar.panel);
    SetCaption(bar.caption, caption);
    bar.caption->setObjectName(QStringLiteral("FilterCaption"));
    lay->addWidget(bar.caption);
    bar.area = new QFrame(bar.panel);
    bar.area->setObjectName(QStringLiteral("EditorArea"));
    lay->addWidget(bar.area, 1);
    bar.strip = new QWidget(bar.area);
    bar.strip->setObjectName(QStringLiteral("FilterStrip"));
    bar.strip->resize(2, 22);
    return bar;
}

void ShowFilterActive(QFrame* panel, bool active) {
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, QApplication::palette().color(active ? QPalette::Inactive : QPalette::Active,
                                                               active ? QPalette::Highlight : QPalette::Button));
    panel->setPalette(p);
    panel->setProperty("filterActive", active);
}

} // namespace components
