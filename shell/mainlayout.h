#pragma once
// Side-docked layout of the main window's panels: every child carries an
// alignment code (components::PanelAlign) and keeps its own height (top,
// bottom) or width (left, right); the host lays them out the way the form
// designer did: top strips first, then bottom, left, right, and the client
// child fills what is left. Children of one side go outward first by their
// current place. A child without alignment keeps its geometry.
// A host too small for a child's height or width (as it is before the
// window is first shown) gives it less for the time being; the child keeps
// the size it had as the one it wants, and gets it back once the host has
// room, until something else sizes it again.
//
// Main thread only.

#include <QFrame>
#include <QPointer>

namespace shell {

class AlignHost : public QFrame {
    Q_OBJECT
public:
    explicit AlignHost(QWidget* parent = nullptr);
    // Lays the children out now (the host also does it when resized).
    void Realign();
    // A child's size with what the host had to take from it given back.
    static QSize WantedSize(const QWidget* child);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
};

// The 3-pixel splitter between two aligned panels: dragging it changes the
// size of the panel it was placed next to.
class AlignSplitter : public QFrame {
    Q_OBJECT
public:
    explicit AlignSplitter(QWidget* parent = nullptr);
    void setControl(QWidget* panel) { control_ = panel; }
    QWidget* control() const { return control_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> control_;
    QPoint pressed_;
    int startSize_ = 0;
    bool dragging_ = false;
};

} // namespace shell
