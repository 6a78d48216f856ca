/*
 * Shows a laid-out report on screen one page at a time. The four buttons all go through showPage,
 * which settles the page index, hands it to the page widget and requests a repaint. That widget
 * then draws the page with paintPage, in points scaled to pixels. The window shares ownership of
 * the pages, and the widget only refers to them.
 */
#include "libs/reportmodule/engine/preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "libs/reportmodule/engine/layout.h"

namespace reportmodule::engine {

namespace {
constexpr double kZoom = 1.25;  // screen pixels per point
}

class PreviewWindow::PageView : public QWidget {
public:
    PageView(const Pages& pages, QWidget* parent) : QWidget(parent), pages_(pages) {
        setObjectName(QStringLiteral("pgvPage"));
        // The extra 2 pixels leave room for a one-pixel border on each side: a page 400 points
        // wide gives 400 * 1.25 + 2 = 502.
        setFixedSize(int(pages.page.width * kZoom) + 2, int(pages.page.height * kZoom) + 2);
    }
    int index = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::gray);
        // An outline is drawn one pixel beyond its rectangle's width and height, so without the -1
        // the right and bottom edges would be cut off.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        // Shifting before scaling keeps the offset at one pixel, just inside the border.
        p.translate(1, 1);
        p.scale(kZoom, kZoom);
        paintPage(p, pages_, index);
    }

private:
    const Pages& pages_;
};

PreviewWindow::PreviewWindow(std::shared_ptr<const Pages> pages, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window), pages_(std::move(pages)) {
    setObjectName(QStringLiteral("frmReportPreview"));
    // Closing deletes the window, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        bar->addWidget(b);
        return b;
    };
    first_ = button("btnFirstPage", QStringLiteral("|<"));
    previous_ = button("btnPreviousPage", QStringLiteral("<"));
    next_ = button("btnNextPage", QStringLiteral(">"));
    last_ = button("btnLastPage", QStringLiteral(">|"));
    lblPage_ = new QLabel(this);
    lblPage_->setObjectName(QStringLiteral("lblPage"));
    bar->addWidget(lblPage_);
    bar->addStretch();
    layout->addLayout(bar);
    auto* scroll = new QScrollArea(this);
    scroll->setAlignment(Qt::AlignHCenter);
    scroll->setBackgroundRole(QPalette::Dark);
    view_ = new PageView(*pages_, scroll);
    scroll->setWidget(view_);
    layout->addWidget(scroll, 1);
    connect(first_, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(previous_, &QPushButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(last_, &QPushButton::clicked, this, [this] { showPage(pageCount() - 1); });
    // Needs the label, buttons and view created above.
    showPage(0);
}

int PreviewWindow::pageCount() const { return pages_->count(); }

void PreviewWindow::showPage(int index) {
    // With 3 pages, index 3 becomes 2 and -1 becomes 0. The inner max keeps the upper bound from
    // dropping below 0 when there are no pages, as std::clamp requires.
    page_ = std::clamp(index, 0, std::max(0, pageCount() - 1));
    view_->index = page_;
    lblPage_->setText(QStringLiteral("Page %1 of %2").arg(page_ + 1).arg(pageCount()));
    first_->setEnabled(page_ > 0);
    previous_->setEnabled(page_ > 0);
    next_->setEnabled(page_ + 1 < pageCount());
    last_->setEnabled(page_ + 1 < pageCount());
    view_->update();
}

} // namespace reportmodule::engine
