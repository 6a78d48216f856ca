#include "components/recordgridview.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QLineEdit>
#include <QTimeEdit>
#include <unordered_map>
#include "components/recordgrid.h"
#include "platform/cp1252.h"
#include "platform/datetime.h"

namespace components {

// The texts of a view's plain cells, laid out as they are painted, for the
// view's life: a grid shows the same texts in many of its cells (a flag
// letter, " <None>", "Off", "0.00" in row after row), and shaping a text
// costs more than drawing its glyphs. An entry is the text's layout in the
// cell's font, room width, alignment, wrap and elision, so drawing it again
// draws the same glyphs at the same places. Only the view's last font is
// kept. Main thread only.
class GridTextLayouts {
public:
    struct Entry {
        std::unique_ptr<QTextLayout> shown;   // the text or its cut; none: the style paints it
        QSize box;                            // the whole text's size, which places it
    };
    template <typename Make>
    const Entry& find(const QString& text, const QFont& font, int width, int options, Make make) {
        if (!(font == font_)) {
            entries_.clear();
            font_ = font;
        }
        Key key{text, width, options};
        if (const auto it = entries_.find(key); it != entries_.end()) return it->second;
        if (entries_.size() >= Limit) entries_.clear();
        return entries_.emplace(std::move(key), make()).first->second;
    }

private:
    static constexpr size_t Limit = 512;
    struct Key {
        QString text;
        int width;
        int options;
        bool operator==(const Key& o) const { return width == o.width && options == o.options && text == o.text; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return qHashMulti(0, k.text, k.width, k.options); }
    };
    QFont font_;
    std::unordered_map<Key, Entry, KeyHash> entries_;
};

GridView::~GridView() = default;

int GridFontId(const QFont& font) {
    // Kept to the process's end, never freed: a font freed after the
    // application has gone would reach for its font cache.
    static QFont* lastFont = nullptr;
    static int lastId = -1;
    static auto* keys = new std::vector<QString>;
    if (!lastFont || !(font == *lastFont)) {
        delete lastFont;
        lastFont = new QFont(font);
        const QString key = font.key();
        auto it = std::find(keys->begin(), keys->end(), key);
        if (it == keys->end()) it = keys->insert(keys->end(), key);
        lastId = int(it - keys->begin());
    }
    return lastId;
}

namespace {

// A heading's measured size: its text, the header's font, orientation and
// sort arrow, and the style.
struct HeadingSizeKey {
    QString text;
    int font;
    int flags;
    quintptr style;
    bool operator==(const HeadingSizeKey& o) const {
        return font == o.font && flags == o.flags && style == o.style && text == o.text;
    }
};
size_t qHash(const HeadingSizeKey& k, size_t seed = 0) { return qHashMulti(seed, k.text, k.font, k.flags, k.style); }

} // namespace

QSize GridHeader::sectionSizeFromContents(int logicalIndex) const {
    ensurePolished();   // the font and style the size is for
    const QAbstractItemModel* m = model();
    // Only a heading of text alone in the header's font is kept; a size,
    // font or picture of the model's own is the model's to change (the
    // grid's own model gives none).
    if (!m || (!qobject_cast<const GridModel*>(m) &&
               (m->headerData(logicalIndex, orientation(), Qt::SizeHintRole).isValid() ||
                m->headerData(logicalIndex, orientation(), Qt::FontRole).isValid() ||
                m->headerData(logicalIndex, orientation(), Qt::DecorationRole).isValid())))
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    static QHash<HeadingSizeKey, QSize> sizes;   // main thread only
    HeadingSizeKey key{m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString(), GridFontId(font()),
                       int(orientation()) | (isSortIndicatorShown() ? 1 << 4 : 0), quintptr(style())};
    if (const auto it = sizes.constFind(key); it != sizes.cend()) return *it;
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (sizes.size() >= 4096) sizes.clear();
    sizes.insert(std::move(key), size);
    return size;
}

GridView::GridView(QWidget* parent) : QTableView(parent), textLayouts_(std::make_unique<GridTextLayouts>()) {
    // As the view's own header is made.
    auto* header = new GridHeader(Qt::Horizontal, this);
    header->setSectionsClickable(true);
    header->setHighlightSections(true);
    setHorizontalHeader(header);
}

void GridView::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QTableView::keyPressEvent(event);
        return;
    }
    // An editor's own Enter comes here too once the editor has read it.
    if (editor_) endEdit(true);
    else if (const QModelIndex at = currentIndex(); at.isValid() && (at.flags() & Qt::ItemIsEditable))
        QTableView::edit(at);
    event->accept();
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (event && event->type() == QEvent::MouseButtonRelease && !editor_ && index.isValid() &&
        (index.flags() & Qt::ItemIsEditable) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const auto* d = dynamic_cast<const GridDelegate*>(itemDelegateForIndex(index));
        if (d && d->takesActivatingClick(index)) {
            if (!QTableView::edit(index, AllEditTriggers, event)) return false;
            if (auto* box = qobject_cast<QComboBox*>(editor_.data())) box->showPopup();
            return true;
        }
    }
    return QTableView::edit(index, trigger, event);
}

// An ended editor is hidden until it is deleted.
void GridView::commitData(QWidget* editor) {
    if (editor && !editor->isHidden()) QTableView::commitData(editor);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (!editor || editor->isHidden()) return;
    if (editor == editor_) editor_ = nullptr;
    QTableView::closeEditor(editor, hint);
}

void GridView::endEdit(bool keep) {
    QWidget* ed = editor_;
    if (!ed) return;
    editor_ = nullptr;
    try {
        if (keep) commitData(ed);
        closeEditor(ed, QAbstractItemDelegate::NoHint);
    } catch (...) {
        // An editor that cannot give up its value (an invalid entry) must
        // not stop the row operation that ends it.
    }
}

TGridData& GridDelegate::column(const QModelIndex& index) const { return *grid_->ColumnList[size_t(index.column())]; }

QWidget* GridDelegate::opened(QWidget* editor) const {
    view_->editorOpened(editor);
    const GridColours& look = grid_->Colours();
    QPalette p = editor->palette();
    p.setColor(QPalette::Base, look.editing);
    p.setColor(QPalette::Text, look.editingText);
    editor->setPalette(p);
    return editor;
}

namespace {

GridTextPaint textPaint = GridTextPaint::Quick;

// How a plain text cell lays its text out, beyond the text, font and width.
int layoutOptions(const QStyleOptionViewItem& opt) {
    return int(opt.displayAlignment) | (opt.features & QStyleOptionViewItem::WrapText ? 1 << 16 : 0) |
           (int(opt.textElideMode) << 17);
}

// A cell's text laid out in `width` as the common style's item view lays it
// out: the text in the cell's font, aligned as the cell asks; a line wider
// than the room cut by the font's elision and laid out again. The style
// lays the text out three times (its size, its elision, the drawing); here
// it is laid out once, and a second time, cut, when it is wider than the
// room. Left to the style (no layout) when the text takes more than one
// line, which the style wraps and elides line by line, or holds several
// variants, which it elides whole.
GridTextLayouts::Entry layOut(const QStyleOptionViewItem& opt, int width) {
    GridTextLayouts::Entry none;
    if (opt.text.contains(QLatin1Char('\n')) || opt.text.contains(QChar::LineSeparator)) return none;
    QTextOption how;
    how.setWrapMode(opt.features & QStyleOptionViewItem::WrapText ? QTextOption::WordWrap : QTextOption::ManualWrap);
    how.setTextDirection(opt.direction);
    how.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    auto layout = std::make_unique<QTextLayout>(opt.text, opt.font);
    layout->setTextOption(how);
    // Without the cache the layout drops its glyphs at endLayout and shapes
    // the text again to draw it.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (!line.isValid()) {
        layout->endLayout();
        return none;
    }
    line.setLineWidth(width);
    line.setPosition(QPointF(0, 0));
    const bool moreLines = layout->createLine().isValid();
    layout->endLayout();
    if (moreLines) return none;
    const QSize box = layout->boundingRect().size().toSize();
    if (line.naturalTextWidth() <= width) return {std::move(layout), box};
    if (opt.text.contains(QChar(0x9C))) return none;
    const QString cut = QFontMetrics(opt.font).elidedText(opt.text, opt.textElideMode, width);
    auto elided = std::make_unique<QTextLayout>(cut, opt.font);
    elided->setTextOption(how);
    elided->setCacheEnabled(true);
    elided->beginLayout();
    qreal y = 0;
    for (QTextLine l = elided->createLine(); l.isValid(); l = elided->createLine()) {
        l.setLineWidth(width);
        l.setPosition(QPointF(0, y));
        y += l.height();
    }
    elided->endLayout();
    return {std::move(elided), box};
}

// A cell of text alone (no picture, check or open editor), left to right,
// on an opaque background already filled, painted as the common style's item
// view paints it: the text laid out in the cell less the focus frame's
// margin, aligned as the cell asks, in the text colour, clipped to the cell
// (the style fills the background once more, in the same colour). False
// when the cell is left to the style.
bool paintPlainText(QPainter* painter, const QStyleOptionViewItem& opt, const QColor& back, const QColor& text,
                    const QStyle* style, GridTextLayouts& layouts) {
    constexpr auto extras = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator;
    if ((opt.features & extras) || !opt.icon.isNull() || (opt.state & QStyle::State_Editing) ||
        opt.direction != Qt::LeftToRight || !opt.showDecorationSelected ||
        opt.decorationPosition != QStyleOptionViewItem::Left || back.alpha() != 255)
        return false;
    if (opt.text.isEmpty()) return true;   // the background is all the style draws
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    const QRect room = opt.rect.adjusted(margin, 0, -margin, 0);
    if (room.width() <= 0 || room.height() <= 0) return false;
    const GridTextLayouts::Entry& laid =
        layouts.find(opt.text, opt.font, room.width(), layoutOptions(opt), [&] { return layOut(opt, room.width()); });
    if (!laid.shown) return false;
    // The style's start: the room's left, and the top of the whole text's
    // box aligned in the room.
    const QRect box = QStyle::alignedRect(Qt::LeftToRight, opt.displayAlignment, laid.box, room);
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setPen(text);
    laid.shown->draw(painter, QPointF(room.x(), box.top()));
    painter->restore();
    return true;
}

} // namespace

void SetGridTextPaint(GridTextPaint how) { textPaint = how; }

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const GridColours& look = grid_->Colours();
    QColor back = look.background, text = look.backgroundText;
    const GridPen* pen = &look.normalPen;
    if (index.column() < grid_->LockedCols) {
        back = look.locked;
        text = look.lockedText;
        pen = &look.lockedPen;
    } else if (view_->currentIndex() == index) {
        const bool focused = view_->hasFocus();
        back = focused ? look.activeFocused : look.activeUnfocused;
        text = focused ? look.activeFocusedText : look.activeUnfocusedText;
        pen = focused ? &look.activeFocusedPen : &look.activeUnfocusedPen;
    } else if (opt.state & QStyle::State_Selected) {
        back = look.selected;
        text = look.selectedText;
    }
    painter->fillRect(opt.rect, back);
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    const bool check = opt.features & QStyleOptionViewItem::HasCheckIndicator;
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    if (textPaint != GridTextPaint::Quick || !paintPlainText(painter, opt, back, text, style, view_->textLayouts())) {
        opt.backgroundBrush = back;
        opt.palette.setColor(QPalette::Text, text);
        opt.palette.setColor(QPalette::HighlightedText, text);
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    }
    if (check) {
        const QRect glyph = NewCheckGlyphRect(opt.checkState == Qt::Checked ? 1 : 0);
        const QPoint at(opt.rect.left() + (opt.rect.width() - glyph.width()) / 2,
                        opt.rect.top() + (opt.rect.height() - glyph.height()) / 2);
        painter->drawImage(at, NewCheckGlyphs(), glyph);
    }
    const QRect r = opt.rect;
    switch (pen->effect) {
    case GridEffect::None: break;
    case GridEffect::Both:
        painter->setPen(QPen(pen->normal, 1, pen->style));
        painter->drawRect(r.adjusted(0, 0, -1, -1));   // an outline covers width + 1 pixels
        break;
    case GridEffect::ThreeD:
        painter->setPen(QPen(pen->secondary, 1, pen->style));
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.topLeft(), r.bottomLeft());
        painter->setPen(QPen(pen->normal, 1, pen->style));
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->drawLine(r.topRight(), r.bottomRight());
        break;
    }
}

bool CheckCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    if (!(index.flags() & Qt::ItemIsUserCheckable)) return false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || !option.rect.contains(me->position().toPoint())) return false;
        break;
    }
    case QEvent::MouseButtonDblClick: return true;   // the click before it toggled already
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
        break;
    }
    default: return false;
    }
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

NumericSettings NumericSettingsOf(const TGridData& col) {
    NumericSettings s;
    switch (col.DefinedType) {
    case wpDouble:
    case wpInvisible: s = {true, 2, false, 0, 1000000000}; break;
    case wpExDouble: s = {true, 4, false, 0, 1000000000}; break;
    case wpDoublePerc: s = {true, 2, false, -100, 100}; break;
    case wpDoubleCurrency: s = {true, 2, true, 0, 1000000000}; break;
    case wpDoubleExCurrency: s = {true, 6, true, 0, 1000000000}; break;
    case wpCurrency: s = {false, 0, true, 0, 65535}; break;
    case wpPrimary:
    case wpNumerical: s = {false, 0, false, 0, 65535}; break;
    case wpByte: s = {false, 0, false, 0, 255}; break;
    case wpLong: s = {false, 0, false, double(col.MinValue), double(col.MaxValue)}; break;
    case wpDWORD: s = {false, 0, false, 0, 4294967295.0}; break;
    default: break;
    }
    return s;
}

// ---- text ----------------------------------------------------------------------

QWidget* TextCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    const TGridData& col = column(index);
    auto* e = new QLineEdit(parent);
    int max = std::max(0, col.StringLength - 1);
    if (col.Type == wpPassword) {
        e->setEchoMode(QLineEdit::Password);
        max = std::min(max, PasswordBufferLength);
    }
    e->setMaxLength(max);
    return opened(e);
}

void TextCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
}

void TextCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}

// ---- numbers ---------------------------------------------------------------------

QWidget* NumericCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    const NumericSettings s = NumericSettingsOf(column(index));
    auto* e = new QLineEdit(parent);
    if (s.isDouble) {
        auto* v = new QDoubleValidator(s.min, s.max, s.decimals, e);
        v->setNotation(QDoubleValidator::StandardNotation);
        v->setLocale(QLocale::c());
        e->setValidator(v);
    } else if (s.max <= INT32_MAX) {
        e->setValidator(new QIntValidator(int(s.min), int(s.max), e));
    }
    return opened(e);
}

void NumericCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
}

void NumericCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}

// ---- drop-downs --------------------------------------------------------------------

bool ComboCellDelegate::takesActivatingClick(const QModelIndex&) const { return !grid_->OnDragDrop; }

QWidget* ComboCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    // Opening an editor asks for the cell's data for editing, so a column
    // that builds its list per row builds it for this row.
    grid_->CellData(index.row() + 1, index.column(), true);
    TGridData& col = column(index);
    auto* box = new QComboBox(parent);
    if (IsAmountCombo(col.Type)) {
        box->setEditable(true);
        // A typed amount stays a text: Enter never makes it a new choice.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->lineEdit()->setMaxLength(AmountTextLength - 1);
    }
    // A choice taken from the list, by mouse or key, is the cell's at once.
    connect(box, &QComboBox::activated, this, [this, box] { emit const_cast<ComboCellDelegate*>(this)->commitData(box); });
    for (const auto& it : col.Combo.items()) box->addItem(it.text, it.data.ID);
    const QFontMetrics fm(box->font());
    const int wide = col.Combo.droppedWidth([&](const QString& t) { return fm.horizontalAdvance(t); });
    if (wide > 0) box->view()->setMinimumWidth(wide);
    return opened(box);
}

void ComboCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* box = static_cast<QComboBox*>(editor);
    const GridCell* cell = grid_->CellData(index.row() + 1, index.column(), true);
    if (!cell) return;
    box->setCurrentIndex(cell->index);
    if (box->isEditable() && cell->index < 0) box->setEditText(platform::fromCp1252(cell->text));
}

void ComboCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    auto* box = static_cast<QComboBox*>(editor);
    int at = box->currentIndex();
    // A typed amount is a text, unless it is one of the choices' own text;
    // a chosen item is its position.
    if (box->isEditable() && (at < 0 || box->currentText() != box->itemText(at))) at = box->findText(box->currentText());
    if (box->isEditable() && at < 0)
        model->setData(index, box->currentText(), Qt::EditRole);
    else
        model->setData(index, at, Qt::EditRole);
}

// ---- dates and times -----------------------------------------------------------------

QWidget* DateTimeCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    if (column(index).Type == wpDate) return opened(new QDateEdit(parent));
    auto* t = new QTimeEdit(parent);
    t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return opened(t);
}

void DateTimeCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QVariant v = index.data(Qt::EditRole);
    if (auto* d = qobject_cast<QDateEdit*>(editor)) d->setDate(v.toDate());
    else if (auto* t = qobject_cast<QTimeEdit*>(editor)) t->setTime(v.toTime());
}

void DateTimeCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* d = qobject_cast<QDateEdit*>(editor)) model->setData(index, d->date(), Qt::EditRole);
    else if (auto* t = qobject_cast<QTimeEdit*>(editor)) model->setData(index, t->time(), Qt::EditRole);
}

} // namespace components
