#include <gtest/gtest.h>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QListWidget>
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

} // namespace

TEST(RasterFills, SettledFillsPaintTheSamePixelsAsQtsOwn) {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int before = pool->maxThreadCount();
    const QString style = QApplication::style()->name();
    pool->setMaxThreadCount(QThread::idealThreadCount());
    const QImage own = paintedForm();
    platform::settleRasterFills();
    EXPECT_EQ(pool->maxThreadCount(), 1);
    const QImage settled = paintedForm();
    pool->setMaxThreadCount(before);
    QApplication::setStyle(QStyleFactory::create(style));
    ASSERT_FALSE(own.isNull());
    EXPECT_EQ(settled.size(), own.size());
    EXPECT_TRUE(settled == own);
}
