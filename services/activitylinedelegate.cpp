#include "services/activitylinedelegate.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace services {

namespace {

QStyle* styleOf(const QStyleOptionViewItem& opt) { return opt.widget ? opt.widget->style() : QApplication::style(); }

// A line the style shows as text alone, laid out in the whole cell: no
// picture or check box beside it, left to right, not wrapped, the cell shown
// selected across its width, under the style itself (a style sheet draws
// cells its own way).
bool textAlone(const QStyleOptionViewItem& opt, const QStyle* style) {
    constexpr auto extras = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator |
                            QStyleOptionViewItem::WrapText;
    return !(opt.features & extras) && opt.icon.isNull() && opt.direction == Qt::LeftToRight &&
           opt.decorationPosition == QStyleOptionViewItem::Left && opt.showDecorationSelected &&
           !(opt.state & QStyle::State_Editing) && !style->inherits("QStyleSheetStyle");
}

bool oneLine(const QString& text) {
    return !text.contains(QLatin1Char('\n')) && !text.contains(QChar::LineSeparator) && !text.contains(QChar(0x9C));
}

} // namespace

// The style's measures by text, in the font, style and cell form they were
// taken in; a change of any of these drops them. The newest are kept in two
// generations: a text met again is found in either, and a full generation
// makes way for a new one.
struct ActivityLineDelegate::Measures {
    struct Form {
        QFont font;
        const QStyle* style = nullptr;
        const QWidget* widget = nullptr;
        int features = 0;
        int alignment = 0;
        QSize decorationSize;
        bool operator==(const Form& o) const {
            return style == o.style && widget == o.widget && features == o.features && alignment == o.alignment &&
                   decorationSize == o.decorationSize && font == o.font;
        }
    };
    static constexpr qsizetype Generation = 64;
    Form form;
    QHash<QString, QSize> current, previous;

    void takeForm(const QStyleOptionViewItem& opt, const QStyle* style) {
        Form f{opt.font, style, opt.widget, int(opt.features), int(opt.displayAlignment), opt.decorationSize};
        if (f == form) return;
        form = std::move(f);
        current.clear();
        previous.clear();
    }
    const QSize* find(const QString& text) {
        if (const auto it = current.constFind(text); it != current.constEnd()) return &*it;
        if (const auto it = previous.constFind(text); it != previous.constEnd()) return &*keep(text, *it);
        return nullptr;
    }
    QHash<QString, QSize>::iterator keep(const QString& text, QSize size) {
        if (current.size() >= Generation) {
            previous = std::move(current);
            current = {};
        }
        return current.insert(text, size);
    }
};

ActivityLineDelegate::ActivityLineDelegate(QObject* parent)
    : QStyledItemDelegate(parent), measures_(std::make_unique<Measures>()) {}

ActivityLineDelegate::~ActivityLineDelegate() = default;

QSize ActivityLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStyle* style = styleOf(opt);
    // Unwrapped text alone measures the same whatever the cell's place.
    if (!textAlone(opt, style) || index.data(Qt::SizeHintRole).isValid())
        return QStyledItemDelegate::sizeHint(option, index);
    measures_->takeForm(opt, style);
    if (const QSize* kept = measures_->find(opt.text)) return *kept;
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    measures_->keep(opt.text, size);
    return size;
}

void ActivityLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle* style = styleOf(opt);
    if (!textAlone(opt, style) || (opt.state & (QStyle::State_Selected | QStyle::State_HasFocus)) ||
        !oneLine(opt.text)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The style lays the text out in the cell less the focus frame's margin,
    // aligned as the cell asks, and draws it in the text colour, clipped to
    // the cell, over the cell's panel. A line wider than its room, which the
    // style elides, is left to it.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    const QRect room = opt.rect.adjusted(margin, 0, -margin, 0);
    std::unique_ptr<QTextLayout> layout;
    QPointF at;
    if (!opt.text.isEmpty()) {
        if (room.width() <= 0 || room.height() <= 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QTextOption how;
        how.setWrapMode(QTextOption::ManualWrap);
        how.setTextDirection(opt.direction);
        how.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
        layout = std::make_unique<QTextLayout>(opt.text, opt.font);
        layout->setTextOption(how);
        // Without the cache the layout drops its glyphs at endLayout and
        // shapes the text again to draw it.
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        bool plain = line.isValid();
        if (plain) {
            line.setLineWidth(room.width());
            line.setPosition(QPointF(0, 0));
            plain = !layout->createLine().isValid();
        }
        layout->endLayout();
        if (!plain || line.naturalTextWidth() > room.width()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect box =
            QStyle::alignedRect(Qt::LeftToRight, opt.displayAlignment, layout->boundingRect().size().toSize(), room);
        at = QPointF(room.x(), box.top());
    }
    painter->save();
    painter->setClipRegion(painter->hasClipping() ? painter->clipRegion() & opt.rect : QRegion(opt.rect));
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
    if (layout) {
        QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active)) group = QPalette::Inactive;
        painter->setPen(opt.palette.color(group, QPalette::Text));
        layout->draw(painter, at);
    }
    painter->restore();
}

} // namespace services
