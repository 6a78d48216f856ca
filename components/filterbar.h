#pragma once
// The filter bar the record grid and the tree-list wrapper show above their
// headings: a hidden, sunken panel 43 pixels high holding a caption line
// and, below it, the strip that carries one filter control per column and
// moves with the list's horizontal scrolling. Main thread only; the widgets
// belong to the parent given.

#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace components {

struct FilterBar {
    QFrame* panel = nullptr;
    QLabel* caption = nullptr;
    QFrame* area = nullptr;
    QWidget* strip = nullptr;
};

// The caption is English; the bar shows it translated (SetCaption).
FilterBar MakeFilterBar(QWidget* parent, const QString& caption);
// Colours the bar as filtering (rows hidden: the inactive-caption colour)
// or not (the button-face colour).
void ShowFilterActive(QFrame* panel, bool active);

} // namespace components
