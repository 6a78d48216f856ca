#include "platform/painting.h"

#include <QApplication>
#include <QPainter>
#include <QPaintEngine>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QThreadPool>

namespace platform {

namespace {

// Rows a band: the painter fills on the calling thread what makes fewer
// than 96 spans, and a band of a pane makes up to three a row (its two
// edges, and a clip that leaves out the children painted over it).
constexpr int BandRows = 12;

// The style paints what covers many rows band by band. Each band is
// clipped across the whole width and the first and last reach a little
// beyond the control, so every pixel the control paints falls in exactly
// one band.
class BandedFillsStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override {
        if ((pe == PE_FrameTabWidget || pe == PE_FrameGroupBox) && opt)
            banded(p, opt->rect, [&] { QProxyStyle::drawPrimitive(pe, opt, p, w); });
        else
            QProxyStyle::drawPrimitive(pe, opt, p, w);
    }
    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                            const QWidget* w) const override {
        if (cc == CC_ScrollBar && opt)
            banded(p, opt->rect, [&] { QProxyStyle::drawComplexControl(cc, opt, p, w); });
        else
            QProxyStyle::drawComplexControl(cc, opt, p, w);
    }

private:
    template <typename Draw>
    static void banded(QPainter* p, const QRect& r, Draw draw) {
        constexpr int Margin = 8, Wide = 1 << 20;
        const bool raster = p && p->paintEngine() && p->paintEngine()->type() == QPaintEngine::Raster;
        if (!raster || !p->transform().isIdentity() || r.height() + 2 * Margin <= BandRows) {
            draw();
            return;
        }
        for (int y = r.top() - Margin; y <= r.bottom() + Margin; y += BandRows) {
            p->save();
            p->setClipRect(QRect(-Wide, y, 2 * Wide, BandRows), Qt::IntersectClip);
            draw();
            p->restore();
        }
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
