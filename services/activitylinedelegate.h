#pragma once
// The cell painter of the activity lists. A list shows each of its lines as
// the common style's item view shows a plain text cell; the drain fits the
// column to the lines in view, and the list then paints them, often twice
// (once for the new lines, once more for the column's new width). The style
// lays a line's text out at every measure and three times at every paint.
// This painter keeps the style's measure of the lines it has measured, and
// paints a plain line from one layout of its text, drawn where the style
// draws it: the same glyphs at the same places. A line of more than plain
// text (a picture, a check box, a line break, one wider than its room), the
// selected and the focused line, and a list under a style sheet are left to
// the style as before.
//
// The kept measures are those of the newest lines measured (at most 128),
// dropped at a change of font or style. Main thread only.

#include <memory>
#include <QStyledItemDelegate>

namespace services {

class ActivityLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ActivityLineDelegate(QObject* parent = nullptr);
    ~ActivityLineDelegate() override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Measures;
    std::unique_ptr<Measures> measures_;
};

} // namespace services
