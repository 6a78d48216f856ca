#include "components/panesize.h"

#include <algorithm>
#include <QEvent>
#include <QSplitter>
#include <QWidget>

namespace components {

namespace {

int along(const QSplitter* splitter, const QSize& size) {
    return splitter->orientation() == Qt::Vertical ? size.height() : size.width();
}

// The least a pane may be given, as the splitter itself reckons it.
int leastOf(const QSplitter* splitter, const QWidget* pane) {
    return std::max(along(splitter, pane->minimumSize()), along(splitter, pane->minimumSizeHint()));
}

} // namespace

PaneSize::PaneSize(QSplitter* splitter, QWidget* pane, std::optional<int> kept)
    : QObject(splitter), splitter_(splitter), pane_(pane) {
    if (kept && *kept > 0 && *kept <= 16384) kept_ = kept;
    splitter->installEventFilter(this);
}

std::optional<int> PaneSize::size() const {
    if (shown_ && splitter_ && pane_ && pane_->isVisibleTo(splitter_)) return along(splitter_, pane_->size());
    return kept_;
}

bool PaneSize::eventFilter(QObject* watched, QEvent* event) {
    // The splitter's geometry is final when it is shown; it lays its panes
    // out from the sizes given here once this returns.
    if (watched == splitter_ && event->type() == QEvent::Show && !shown_) apply();
    return QObject::eventFilter(watched, event);
}

void PaneSize::apply() {
    if (!splitter_ || !pane_) return;
    const int at = splitter_->indexOf(pane_);
    if (at < 0 || !pane_->isVisibleTo(splitter_)) return;
    shown_ = true;
    if (!kept_) return;
    int visible = 0, othersLeast = 0;
    QList<int> sizes = splitter_->sizes();
    for (int i = 0; i < splitter_->count(); ++i) {
        const QWidget* w = splitter_->widget(i);
        if (!w->isVisibleTo(splitter_)) continue;
        ++visible;
        if (i != at) othersLeast += leastOf(splitter_, w);
    }
    const int total = along(splitter_, splitter_->contentsRect().size()) - splitter_->handleWidth() * std::max(0, visible - 1);
    if (total <= 0 || visible < 2) return;
    const int want = std::max(leastOf(splitter_, pane_), std::min(*kept_, total - othersLeast));
    // The rest goes to the other panes in the shares they have now.
    const int rest = std::max(0, total - want);
    int othersNow = 0;
    for (int i = 0; i < sizes.size(); ++i)
        if (i != at && splitter_->widget(i)->isVisibleTo(splitter_)) othersNow += sizes[i];
    int given = 0, last = -1;
    for (int i = 0; i < sizes.size(); ++i) {
        if (i == at || !splitter_->widget(i)->isVisibleTo(splitter_)) continue;
        sizes[i] = othersNow > 0 ? int(qint64(sizes[i]) * rest / othersNow) : 0;
        given += sizes[i];
        last = i;
    }
    if (last >= 0) sizes[last] += rest - given;
    sizes[at] = want;
    splitter_->setSizes(sizes);
}

} // namespace components
