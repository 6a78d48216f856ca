#pragma once
// PaneSize: one pane of a splitter whose size along the splitter (its
// height in a vertical splitter, its width in a horizontal one) a form
// keeps between openings. The kept size is given to the pane when the
// splitter is first shown with the pane in it, within what the splitter's
// other panes leave; size() is what the form keeps at the end: the pane's
// size once it was shown, else the size it was given.
//
// Main thread only.

#include <optional>
#include <QObject>
#include <QPointer>

class QSplitter;
class QWidget;

namespace components {

class PaneSize : public QObject {
    Q_OBJECT
public:
    PaneSize(QSplitter* splitter, QWidget* pane, std::optional<int> kept);

    std::optional<int> size() const;
    bool shown() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();
    QPointer<QSplitter> splitter_;
    QPointer<QWidget> pane_;
    std::optional<int> kept_;
    bool shown_ = false;
};

} // namespace components
