#pragma once
// PlainCaption: a QLabel whose size hints are measured with one layout of
// its text instead of three. A label of one plain text that neither wraps
// nor has a buddy is as wide and as high at every width it is measured at,
// but QLabel lays its text out for each of them (the size hint, the height
// of one line and the narrowest width) each time its hints are asked for
// afresh. Any other label (empty, rich text, word wrap, an ampersand or a
// buddy, a picture, an indent, a margin, a frame, selectable text, a minimum
// width) is measured by QLabel itself. The hints and the painting are
// QLabel's. Main thread.

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QSize>
#include <QString>

namespace setup::tills {

class PlainCaption : public QLabel {
public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // The hints when one layout gives them (else an invalid size).
    QSize measured() const;

    // What the kept size was measured for.
    mutable QString text_;
    mutable QFont font_;
    mutable int alignment_ = 0;
    mutable QMargins margins_;
    mutable QSize minimum_;
    mutable QSize size_;
};

} // namespace setup::tills
