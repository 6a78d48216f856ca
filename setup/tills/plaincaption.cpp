#include "setup/tills/plaincaption.h"

#include <QFontMetrics>
#include <QStyle>
#include <QTextDocument>

namespace setup::tills {

QSize PlainCaption::measured() const {
    ensurePolished();
    const QString shown = text();
    const bool plain = textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(shown));
    constexpr auto selectable = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    // (An ampersand may be a mnemonic: QLabel keeps treating it as one for a
    // label that once had a buddy.)
    if (shown.isEmpty() || shown.contains(QLatin1Char('&')) || !plain || wordWrap() || buddy() || !pixmap().isNull() || movie() || indent() >= 0 || margin() != 0 ||
        frameWidth() != 0 || (textInteractionFlags() & selectable) || minimumWidth() > 0)
        return {};
    const int align = int(alignment());
    const QMargins margins = contentsMargins();
    if (size_.isValid() && shown == text_ && align == alignment_ && margins == margins_ &&
        minimumSize() == minimum_ && font() == font_)
        return size_;
    // As QLabel measures a text that does not wrap: its box in the visual
    // alignment less the centring (whose halving would round), at any width.
    const Qt::LayoutDirection direction = shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = (int(QStyle::visualAlignment(direction, alignment())) & ~int(Qt::AlignVCenter | Qt::AlignHCenter)) |
                      Qt::TextExpandTabs;
    const QRect box = fontMetrics().boundingRect(0, 0, 2000 - margins.left() - margins.right(), 2000, flags, shown);
    text_ = shown;
    font_ = font();
    alignment_ = align;
    margins_ = margins;
    minimum_ = minimumSize();
    size_ = (box.size() + QSize(margins.left() + margins.right(), margins.top() + margins.bottom()))
                .expandedTo(minimumSize());
    return size_;
}

QSize PlainCaption::sizeHint() const {
    const QSize size = measured();
    return size.isValid() ? size : QLabel::sizeHint();
}

QSize PlainCaption::minimumSizeHint() const {
    const QSize size = measured();
    return size.isValid() ? size : QLabel::minimumSizeHint();
}

} // namespace setup::tills
