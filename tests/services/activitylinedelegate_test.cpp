#include <gtest/gtest.h>

#include <memory>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTreeWidget>

#include "services/activitylinedelegate.h"

namespace {

// Lines of every kind an activity list meets: plain, padded, with tabs,
// letters of other scripts, right-to-left text, combining marks, a line
// break, empty, and one far wider than the column.
const QString& lineTexts(int i) {
    static const QStringList texts = {
        QStringLiteral("Sale# 123 (Till 7), 18:04, 28-12-2026"),
        QStringLiteral("    Beer             $    4.50"),
        QStringLiteral("    2.015 @4.50      $    9.07"),
        QStringLiteral("\tTabbed\tline\t"),
        QString::fromUtf8("Caf\xc3\xa9 cr\xc3\xa8me \xe2\x82\xac 5 \xe6\x97\xa5\xe6\x9c\xac"),
        QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 12 \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85"),
        QString::fromUtf8("e\xcc\x81 a\xcc\x8a n\xcc\x83 combining"),
        QStringLiteral("two\nlines"),
        QString(),
        QStringLiteral("W").repeated(400),
        QStringLiteral("Till 12 online"),
    };
    return texts[i % texts.size()];
}

// A list as the main window makes it, 260 lines, the last current.
std::unique_ptr<QTreeWidget> makeList(QStyle* style, bool ours) {
    auto l = std::make_unique<QTreeWidget>();
    if (style) l->setStyle(style);
    l->setColumnCount(1);
    l->setHeaderHidden(true);
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->header()->setStretchLastSection(true);
    l->header()->setResizeContentsPrecision(0);
    if (ours) l->setItemDelegate(new services::ActivityLineDelegate(l.get()));
    l->resize(420, 330);
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < 260; ++i) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, lineTexts(i));
        item->setData(0, Qt::UserRole, i % 3 == 0 ? 1 : 0);
        items.push_back(item);
    }
    l->addTopLevelItems(items);
    l->show();
    l->setCurrentItem(l->topLevelItem(l->topLevelItemCount() - 1));
    l->scrollToItem(l->currentItem());
    return l;
}

// Each list is a window of its own, so only the one shot last has the
// focus: a list that should have it takes it first.
QImage shot(QTreeWidget& l, bool fit, bool focus) {
    if (focus) {
        l.activateWindow();
        l.setFocus();
    }
    QCoreApplication::processEvents();
    if (fit) l.resizeColumnToContents(0);
    QCoreApplication::processEvents();
    return l.grab().toImage();
}

} // namespace

// The same lists painted by the style's own cell painter and by the
// activity lines' painter, which keeps their measures: the same pixels, and
// the same column width, for every kind of line, scrolled, shown again,
// selected elsewhere, cut to a narrow column, in another font, disabled,
// and in other styles.
TEST(ActivityLineDelegate, PaintsAndMeasuresEveryLineAsTheStyleDoes) {
    std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    for (QStyle* style : {static_cast<QStyle*>(nullptr), fusion.get(), windows.get()}) {
        SCOPED_TRACE(style ? style->name().toStdString() : std::string("application style"));
        auto theirs = makeList(style, false);
        auto ours = makeList(style, true);
        bool focus = true;
        const auto same = [&](const char* what, bool fit = true) {
            const QImage a = shot(*theirs, fit, focus), b = shot(*ours, fit, focus);
            ASSERT_FALSE(a.isNull());
            EXPECT_EQ(theirs->header()->sectionSize(0), ours->header()->sectionSize(0)) << what;
            EXPECT_TRUE(a == b) << what;
        };
        same("at the end");
        same("shown again");
        for (QTreeWidget* l : {theirs.get(), ours.get()}) l->verticalScrollBar()->setValue(37);
        same("scrolled");
        for (QTreeWidget* l : {theirs.get(), ours.get()}) l->setCurrentItem(l->topLevelItem(40));
        same("another line current");
        focus = false;
        for (QTreeWidget* l : {theirs.get(), ours.get()}) l->clearFocus();
        same("without focus");
        for (QTreeWidget* l : {theirs.get(), ours.get()}) {
            l->header()->setStretchLastSection(false);
            l->header()->resizeSection(0, 150);
        }
        same("lines cut to a narrow column", false);
        for (QTreeWidget* l : {theirs.get(), ours.get()}) l->header()->setStretchLastSection(true);
        QFont larger = theirs->font();
        larger.setPointSizeF(larger.pointSizeF() * 1.5);
        for (QTreeWidget* l : {theirs.get(), ours.get()}) l->setFont(larger);
        same("larger font");
        for (QTreeWidget* l : {theirs.get(), ours.get()}) l->setFont(QFont());
        same("first font again");
        for (QTreeWidget* l : {theirs.get(), ours.get()}) l->setEnabled(false);
        same("disabled");
    }
}
