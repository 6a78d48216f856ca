#pragma once
// The preview window of a report run: one page at a time, with the page
// buttons and "Page N of M". It owns the laid-out pages it shows.

#include <memory>
#include <QWidget>

class QLabel;
class QPushButton;

namespace reportmodule::engine {

struct Pages;

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    PreviewWindow(std::shared_ptr<const Pages> pages, const QString& title, QWidget* parent);
    int page() const { return page_; }
    int pageCount() const;
    void showPage(int index);

private:
    class PageView;
    std::shared_ptr<const Pages> pages_;
    PageView* view_ = nullptr;
    QLabel* lblPage_ = nullptr;
    QPushButton *first_ = nullptr, *previous_ = nullptr, *next_ = nullptr, *last_ = nullptr;
    int page_ = 0;
};

} // namespace reportmodule::engine
