#include <gtest/gtest.h>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QSemaphore>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QThreadPool>
#include <QVBoxLayout>

#include "platform/painting.h"

namespace {

// A form of the fills Qt hands to its thread pool: tall translucent lines
// (a list's vertical scroll bar), a group box's frame and a tab pane.
QImage paintedForm() {
    QWidget form;
    form.resize(420, 520);
    auto* outer = new QVBoxLayout(&form);
    auto* tabs = new QTabWidget;
    auto* page = new QWidget;
    auto* inPage = new QVBoxLayout(page);
    auto* box = new QGroupBox(QStringLiteral("Settings"));
    auto* inBox = new QVBoxLayout(box);
    auto* list = new QListWidget;
    for (int i = 0; i < 200; ++i) list->addItem(QStringLiteral("Row %1").arg(i));
    inBox->addWidget(list);
    inPage->addWidget(box);
    tabs->addTab(page, QStringLiteral("General"));
    outer->addWidget(tabs);
    return form.grab().toImage();
}

// A window as the setup dialogs are built, painted on screen (the
// offscreen screen's own surface, not a grab): tab panes and a group box
// whose opaque children (the tables' and the list's viewports) the window
// leaves out of their paint, so each pane is painted through a clip of many
// rectangles; a nested pane; tables with both scroll bars. The window sits
// at an odd place and every pane away from its window's corner, so a band
// put in the wrong place would show.
QImage paintedWindow() {
    QWidget window;
    window.setGeometry(37, 23, 760, 540);
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(7, 5, 9, 11);
    auto* tabs = new QTabWidget;
    auto* page = new QWidget;
    auto* inPage = new QHBoxLayout(page);
    auto* split = new QSplitter;
    auto* inner = new QTabWidget;
    auto* prices = new QTableWidget(40, 3);
    inner->addTab(prices, QStringLiteral("Prices"));
    inner->addTab(new QWidget, QStringLiteral("Stock"));
    split->addWidget(inner);
    auto* list = new QTableWidget(3000, 9);
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 9; ++c) list->setItem(r, c, new QTableWidgetItem(QStringLiteral("Item %1.%2").arg(r).arg(c)));
    split->addWidget(list);
    inPage->addWidget(split);
    auto* box = new QGroupBox(QStringLiteral("Groups"));
    auto* inBox = new QVBoxLayout(box);
    auto* groups = new QListWidget;
    for (int i = 0; i < 300; ++i) groups->addItem(QStringLiteral("Group %1").arg(i));
    inBox->addWidget(groups);
    inPage->addWidget(box);
    tabs->addTab(page, QStringLiteral("Products"));
    tabs->addTab(new QWidget, QStringLiteral("Categories"));
    outer->addWidget(tabs);
    window.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
}

// A tab pane and a group box frame drawn by the application's style into an
// image, through a clip path of the caller's own (an ellipse, whose edge
// cuts the frames' lines and fills at odd places).
QImage framesThroughAClipPath() {
    QImage img(420, 520, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    QPainterPath oval;
    oval.addEllipse(QRectF(13.3, 7.7, 391.4, 497.1));
    p.setClipPath(oval);
    QStyleOptionTabWidgetFrame pane;
    pane.rect = QRect(4, 6, 400, 480);
    pane.palette = QApplication::palette();
    QApplication::style()->drawPrimitive(QStyle::PE_FrameTabWidget, &pane, &p, nullptr);
    QStyleOptionFrame box;
    box.rect = QRect(30, 40, 300, 420);
    box.palette = QApplication::palette();
    box.fontMetrics = QFontMetrics(QApplication::font());
    QApplication::style()->drawPrimitive(QStyle::PE_FrameGroupBox, &box, &p, nullptr);
    p.end();
    return img;
}

// A window of tall frames alone, on screen: a tab pane with an opaque
// child (so the pane is painted through a clip of several rectangles) and a titled group box, each far taller than the 96 rows
// the painter hands to the pool, and no scroll bar.
void paintTallFrames() {
    QWidget window;
    window.setGeometry(41, 29, 520, 600);
    auto* outer = new QHBoxLayout(&window);
    auto* tabs = new QTabWidget;
    auto* page = new QWidget;
    auto* inPage = new QVBoxLayout(page);
    auto* opaque = new QWidget;
    opaque->setAutoFillBackground(true);
    opaque->setMinimumHeight(120);
    inPage->addWidget(opaque);
    inPage->addStretch(1);
    tabs->addTab(page, QStringLiteral("Products"));
    outer->addWidget(tabs);
    auto* box = new QGroupBox(QStringLiteral("Details"));
    auto* inBox = new QVBoxLayout(box);
    inBox->addWidget(new QLabel(QStringLiteral("Type")));
    inBox->addStretch(1);
    outer->addWidget(box);
    window.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    window.repaint();
}

// Paints `paint` through Qt's own style and through the settled one.
template <typename Paint>
std::pair<QImage, QImage> ownAndSettled(Paint paint) {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int before = pool->maxThreadCount();
    const QString style = QApplication::style()->name();
    pool->setMaxThreadCount(QThread::idealThreadCount());
    const QImage own = paint();
    platform::settleRasterFills();
    EXPECT_EQ(pool->maxThreadCount(), 1);
    const QImage settled = paint();
    pool->setMaxThreadCount(before);
    QApplication::setStyle(QStyleFactory::create(style));
    return {own, settled};
}

} // namespace

TEST(RasterFills, SettledFillsPaintTheSamePixelsAsQtsOwn) {
    const auto [own, settled] = ownAndSettled(paintedForm);
    ASSERT_FALSE(own.isNull());
    EXPECT_EQ(settled.size(), own.size());
    EXPECT_TRUE(settled == own);
}

TEST(RasterFills, FramesThroughACallersClipPathPaintTheSamePixelsAsQtsOwn) {
    const auto [own, settled] = ownAndSettled(framesThroughAClipPath);
    EXPECT_TRUE(settled == own);
}

TEST(RasterFills, AWindowOnScreenPaintsTheSamePixelsAsThroughQtsOwn) {
    const auto [own, settled] = ownAndSettled(paintedWindow);
    ASSERT_FALSE(own.isNull());
    ASSERT_EQ(settled.size(), own.size());
    int differ = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) differ += own.pixel(x, y) != settled.pixel(x, y);
    EXPECT_EQ(differ, 0);
}

TEST(RasterFills, TallFramesArePaintedWithoutThePool) {
    // The pool's one worker is kept busy until the paint ends: a paint that
    // handed a fill to the pool would wait for it, and the worker would end
    // on its own timeout first.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int before = pool->maxThreadCount();
    const QString style = QApplication::style()->name();
    platform::settleRasterFills();
    QSemaphore started, release, ended;
    pool->start([&] {
        started.release();
        release.tryAcquire(1, 3000);
        ended.release();
    });
    started.acquire();
    paintTallFrames();
    const bool waitedForThePool = ended.available() > 0;
    release.release();
    pool->waitForDone();
    pool->setMaxThreadCount(before);
    QApplication::setStyle(QStyleFactory::create(style));
    EXPECT_FALSE(waitedForThePool);
}
