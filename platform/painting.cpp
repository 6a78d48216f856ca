#include "platform/painting.h"

#include <algorithm>
#include <QApplication>
#include <QPainter>
#include <QPaintEngine>
#include <QRegion>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QThreadPool>

namespace platform {

namespace {

// Rows a band of a group box frame. Drawn through a clip of one rectangle,
// a band hands the painter's span code one span a row of the frame's
// stretched picture: fewer than the 96 spans it hands to the pool.
constexpr int BandRows = 64;

// What the painter may touch of a control's rows (and a little above and
// below), in the painter's coordinates, as rectangles that do not overlap:
// the part of the widget the paint covers (which leaves out the opaque
// children painted over it) within the bounds of the painter's own clip.
// Empty when that part is not known in the painter's coordinates (a scaled
// screen).
QRegion roomOf(QPainter* p, const QRect& r) {
    constexpr int Margin = 8, Wide = 1 << 20;
    QRegion room(QRect(-Wide, r.top() - Margin, 2 * Wide, r.height() + 2 * Margin));
    const QRegion system = p->paintEngine()->systemClip();
    if (!system.isEmpty()) {
        if (p->deviceTransform().type() > QTransform::TxTranslate) return {};
        const QPointF at = p->deviceTransform().map(QPointF(0, 0));
        room &= system.translated(-qRound(at.x()), -qRound(at.y()));
    }
    // The painter's own clip by its bounds: a clip path made a region would
    // lose the pixels it covers in part. The band's clip is taken with it.
    if (p->hasClipping()) room &= p->clipBoundingRect().toAlignedRect();
    return room;
}

bool rasterUntransformed(QPainter* p) {
    return p && p->paintEngine() && p->paintEngine()->type() == QPaintEngine::Raster && p->transform().isIdentity();
}

// Draws through a clip of one rectangle.
template <typename Draw>
void clippedTo(QPainter* p, const QRect& clip, Draw draw) {
    p->save();
    p->setClipRect(clip, Qt::IntersectClip);
    draw();
    p->restore();
}

// The style draws tab panes and group box frames through a clip of one
// rectangle of the room at a time, so that each pixel is painted once, as
// without the clip. Through a clip of several rectangles (the room of a
// pane whose opaque children are left out) the painter would trace every
// line in full and hand each row's pieces to its span code; through one
// rectangle it stops at the edges. A tab pane, an opaque fill and lines,
// goes straight to the pixels through a rectangle of any height, so it is
// drawn once a rectangle: each band more draws the whole pane again, lines
// and all. A group box frame is drawn in bands of its rectangles.
//
// A scroll bar is drawn once, through a clip of its one rectangle: the
// painter then writes its lines straight to the pixels, where without a
// clip of its own it hands a line of more than 95 pixels (a horizontal
// bar's edge, a vertical one's side) to the pool a pixel a span. It is not
// cut in bands: the style clips the groove's inner edge to the groove
// itself, replacing the band's clip, so each band would draw that
// translucent edge again.
class BandedFillsStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override {
        const auto draw = [&] { QProxyStyle::drawPrimitive(pe, opt, p, w); };
        if ((pe != PE_FrameTabWidget && pe != PE_FrameGroupBox) || !opt || !rasterUntransformed(p)) return draw();
        const QRegion room = roomOf(p, opt->rect);
        if (room.isEmpty()) return draw();
        for (const QRect& part : room) {
            if (pe == PE_FrameTabWidget) {
                clippedTo(p, part, draw);
                continue;
            }
            for (int y = part.top(); y <= part.bottom(); y += BandRows)
                clippedTo(p, QRect(part.left(), y, part.width(), std::min(BandRows, part.bottom() + 1 - y)), draw);
        }
    }
    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                            const QWidget* w) const override {
        const auto draw = [&] { QProxyStyle::drawComplexControl(cc, opt, p, w); };
        if (cc != CC_ScrollBar || !opt || !rasterUntransformed(p)) return draw();
        const QRegion room = roomOf(p, opt->rect);
        if (room.rectCount() != 1) return draw();
        clippedTo(p, room.boundingRect(), draw);
    }
};

} // namespace

void settleRasterFills() {
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        if (QStyle* own = QStyleFactory::create(app->style()->name())) {
            auto* banded = new BandedFillsStyle(own);
            banded->setObjectName(own->objectName());
            app->setStyle(banded);
        }
}

} // namespace platform
