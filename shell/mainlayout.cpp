/*
 * Docks child widgets to the host's sides by cutting strips off a shrinking rectangle, and lets a
 * splitter resize one panel by mouse. Host resizes, child changes and splitter drags all end in
 * Realign, which works from the children's current geometry. Two dynamic properties per direction
 * remember the size of a child that had to be cut, so they must be read before new geometry is
 * set.
 */
#include "shell/mainlayout.h"

#include <algorithm>
#include <QChildEvent>
#include <QMouseEvent>

#include "components/fFloatSite.h"

namespace shell {

using components::PanelAlign;
using components::PanelAlignment;

namespace {
// The extent (width or height) a child had before the host cut it, and the
// extent the host gave it; the first holds while the child still has the second.
constexpr const char* WantedWidth = "alignWantedWidth";
constexpr const char* PlacedWidth = "alignPlacedWidth";
constexpr const char* WantedHeight = "alignWantedHeight";
constexpr const char* PlacedHeight = "alignPlacedHeight";

// The remembered size counts only while the child still has the cut size. A child wanting 200 but
// cut to 120 reports 200; once other code makes it 150, it reports 150.
int wantedExtent(const QWidget* w, const char* wanted, const char* placed, int now) {
    const QVariant given = w->property(placed);
    return given.isValid() && given.toInt() == now ? w->property(wanted).toInt() : now;
}

void noteExtent(QWidget* w, const char* wanted, const char* placed, int want, int given) {
    // An invalid QVariant removes the property, so a child given its full size keeps no stale
    // note.
    w->setProperty(wanted, given < want ? QVariant(want) : QVariant());
    w->setProperty(placed, given < want ? QVariant(given) : QVariant());
}

int wantedWidth(const QWidget* w) { return wantedExtent(w, WantedWidth, PlacedWidth, w->width()); }
int wantedHeight(const QWidget* w) { return wantedExtent(w, WantedHeight, PlacedHeight, w->height()); }
} // namespace

AlignHost::AlignHost(QWidget* parent) : QFrame(parent) {}

QSize AlignHost::WantedSize(const QWidget* child) { return QSize(wantedWidth(child), wantedHeight(child)); }

void AlignHost::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    Realign();
}

bool AlignHost::event(QEvent* event) {
    const bool r = QFrame::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ChildAdded ||
        event->type() == QEvent::ChildRemoved)
        Realign();
    return r;
}

void AlignHost::Realign() {
    QRect free = contentsRect();
    // Indexed by alignment code, which must stay within 0 to 5.
    std::vector<QWidget*> of[6];
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Unlike !isVisible(), isHidden() keeps children of a host not yet on screen in the
        // layout.
        if (!w || w->isWindow() || w->isHidden()) continue;
        of[int(PanelAlignment(w))].push_back(w);
    }
    auto byTop = [](QWidget* a, QWidget* b) { return a->y() < b->y(); };
    auto byLeft = [](QWidget* a, QWidget* b) { return a->x() < b->x(); };
    // Children at equal positions keep their child-list order.
    std::stable_sort(of[int(PanelAlign::Top)].begin(), of[int(PanelAlign::Top)].end(), byTop);
    std::stable_sort(of[int(PanelAlign::Bottom)].begin(), of[int(PanelAlign::Bottom)].end(),
                     [](QWidget* a, QWidget* b) { return a->y() > b->y(); });
    std::stable_sort(of[int(PanelAlign::Left)].begin(), of[int(PanelAlign::Left)].end(), byLeft);
    std::stable_sort(of[int(PanelAlign::Right)].begin(), of[int(PanelAlign::Right)].end(),
                     [](QWidget* a, QWidget* b) { return a->x() > b->x(); });
    for (QWidget* w : of[int(PanelAlign::Top)]) {
        // With 100 pixels free, two strips wanting 60 get 60 and 40; the second is noted as 60
        // wanted, 40 placed, and a third would get 0.
        const int want = wantedHeight(w), h = std::max(0, std::min(want, free.height()));
        w->setGeometry(free.left(), free.top(), free.width(), h);
        noteExtent(w, WantedHeight, PlacedHeight, want, h);
        free.setTop(free.top() + h);
    }
    for (QWidget* w : of[int(PanelAlign::Bottom)]) {
        const int want = wantedHeight(w), h = std::max(0, std::min(want, free.height()));
        // QRect::bottom() is the last row inside, hence the + 1: with rows 0 to 99 free, a strip
        // of 30 starts at 70 and leaves 0 to 69.
        w->setGeometry(free.left(), free.bottom() + 1 - h, free.width(), h);
        noteExtent(w, WantedHeight, PlacedHeight, want, h);
        free.setBottom(free.bottom() - h);
    }
    for (QWidget* w : of[int(PanelAlign::Left)]) {
        const int want = wantedWidth(w), wd = std::max(0, std::min(want, free.width()));
        w->setGeometry(free.left(), free.top(), wd, free.height());
        noteExtent(w, WantedWidth, PlacedWidth, want, wd);
        free.setLeft(free.left() + wd);
    }
    for (QWidget* w : of[int(PanelAlign::Right)]) {
        const int want = wantedWidth(w), wd = std::max(0, std::min(want, free.width()));
        w->setGeometry(free.right() + 1 - wd, free.top(), wd, free.height());
        noteExtent(w, WantedWidth, PlacedWidth, want, wd);
        free.setRight(free.right() - wd);
    }
    // Several client children share this one rectangle and overlap.
    for (QWidget* w : of[int(PanelAlign::Client)]) w->setGeometry(free);
}

AlignSplitter::AlignSplitter(QWidget* parent) : QFrame(parent) {}

void AlignSplitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !control_) return;
    // Global coordinates, because the splitter itself moves during the drag and local ones would
    // shift with it.
    pressed_ = event->globalPosition().toPoint();
    const PanelAlign a = PanelAlignment(control_);
    startSize_ = (a == PanelAlign::Left || a == PanelAlign::Right) ? control_->width() : control_->height();
    dragging_ = true;
}

void AlignSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !control_) return;
    const QPoint d = event->globalPosition().toPoint() - pressed_;
    QWidget* host = parentWidget();
    const PanelAlign a = PanelAlignment(control_);
    switch (a) {
    // Right and Bottom panels grow against the axis, so their sign is reversed: in a host 600
    // wide, 50 pixels to the right turn 200 into 250 for Left and 150 for Right.
    case PanelAlign::Left: control_->resize(std::clamp(startSize_ + d.x(), 10, host->width() - 10), control_->height()); break;
    case PanelAlign::Right: control_->resize(std::clamp(startSize_ - d.x(), 10, host->width() - 10), control_->height()); break;
    case PanelAlign::Top: control_->resize(control_->width(), std::clamp(startSize_ + d.y(), 10, host->height() - 10)); break;
    case PanelAlign::Bottom: control_->resize(control_->width(), std::clamp(startSize_ - d.y(), 10, host->height() - 10)); break;
    default: return;
    }
    // Moves the neighbours and the splitter to fit the panel's new size.
    if (auto* h = qobject_cast<AlignHost*>(host)) h->Realign();
}

void AlignSplitter::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

} // namespace shell
