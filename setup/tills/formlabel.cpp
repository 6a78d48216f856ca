#include "setup/tills/formlabel.h"

#include <QEvent>
#include <QFormLayout>
#include <QMovie>
#include <QPicture>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

namespace setup::tills {

// (An empty text may not make a text label at all, and a label without a
// buddy may still hide its ampersands from one it had: QLabel measures both.)
bool FormLabel::oneLine() const {
    const QString t = text();
    if (t.isEmpty() || (!buddy() && t.contains(QLatin1Char('&')))) return false;
    const bool rich = textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(t));
    return !rich && !wordWrap() && margin() == 0 && indent() < 0 && frameWidth() == 0 && minimumWidth() == 0 &&
           minimumHeight() == 0 && !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) &&
           pixmap().isNull() && picture().isNull() && !movie();
}

// QLabel's box for the text, taken once: its flags (tabs expanded, the
// mnemonic shown when the label has a buddy and the text an ampersand,
// hidden where the style underlines none, the centring left out as QLabel
// leaves it out), the contents margins around it.
QSize FormLabel::measured() const {
    const QString t = text();
    const bool hasBuddy = buddy() != nullptr;
    const QMargins m = contentsMargins();
    if (valid_ && t == text_ && alignment() == align_ && hasBuddy == buddy_ && m == margins_) return size_;
    const Qt::LayoutDirection direction = t.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    // (QLabel keeps tabs expanded among its alignment flags.)
    int flags = (int(QStyle::visualAlignment(direction, alignment())) & ~int(Qt::AlignVCenter | Qt::AlignHCenter)) |
                Qt::TextExpandTabs;
    if (hasBuddy && t.contains(QLatin1Char('&'))) {
        flags |= Qt::TextShowMnemonic;
        QStyleOption opt;
        opt.initFrom(this);
        if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &opt, this)) flags |= Qt::TextHideMnemonic;
    }
    const QRect box = fontMetrics().boundingRect(0, 0, 2000 - (m.left() + m.right()), 2000, flags, t);
    size_ = QSize(box.width() + m.left() + m.right(), box.height() + m.top() + m.bottom()).expandedTo(minimumSize());
    text_ = t;
    align_ = alignment();
    buddy_ = hasBuddy;
    margins_ = m;
    valid_ = true;
    return size_;
}

QSize FormLabel::sizeHint() const {
    ensurePolished();
    return oneLine() ? measured() : QLabel::sizeHint();
}

QSize FormLabel::minimumSizeHint() const {
    ensurePolished();
    return oneLine() ? measured() : QLabel::minimumSizeHint();
}

void FormLabel::changeEvent(QEvent* e) {
    switch (e->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        valid_ = false;
        break;
    default: break;
    }
    QLabel::changeEvent(e);
}

FormLabel* AddFormRow(QFormLayout* form, const QString& caption, QWidget* field) {
    if (caption.isEmpty()) {
        form->addRow(static_cast<QWidget*>(nullptr), field);
        return nullptr;
    }
    auto* label = new FormLabel(caption);
    label->setBuddy(field);
    form->addRow(label, field);
    return label;
}

} // namespace setup::tills
