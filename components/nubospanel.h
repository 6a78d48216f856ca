#pragma once
// Panel classes of the main window's own: the activity panels (pnlActivity,
// pnlUpdateATW, pnlATW) are TNubosPanel, the status bar pnlStatus is
// TNuboPanelStatus. Both are plain panels; their class lets the window tell
// them apart from other panels.

#include <QFrame>

namespace components {

class TNubosPanel : public QFrame {
    Q_OBJECT
public:
    explicit TNubosPanel(QWidget* parent = nullptr) : QFrame(parent) {}
};

class TNuboPanelStatus : public QFrame {
    Q_OBJECT
public:
    explicit TNuboPanelStatus(QWidget* parent = nullptr) : QFrame(parent) {}
};

} // namespace components
