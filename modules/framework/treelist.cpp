/*
 * Shows rows of text cells in a sortable, editable tree view, with a director that addresses the
 * columns by field name. The cells live in a QStandardItemModel and a proxy orders them. The view
 * and its delegate see only proxy indexes, so an index is mapped to the source before it leads to
 * an item. A row is known by its first cell, which carries the row's object and is the key to its
 * colour holder. Sorting runs from Resort through a bracket hook, which prepares keys, to the
 * director's Compare. BeginUpdate and EndUpdate enclose bulk filling and put off both sorting and
 * painting.
 */
#include "modules/framework/treelist.h"

#include <cmath>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "framework/common/exceptions.h"
#include "modules/framework/duallist.h"
#include "platform/datetime.h"

namespace modules::framework {

namespace {

constexpr int kObjectRole = Qt::UserRole + 1;
// NodeObject tests for this type before it casts an item to MadeCell, so no other item class put
// into the model may answer the same number.
constexpr int kMadeCellType = QStandardItem::UserType + 0x7D1;

// A cell of a row made whole (MakeRow): its text, and on a row's first cell
// the row's object, kept in plain members instead of the item's list of
// role values, where every value set costs a role list and a variant or
// two. Every read of the display, edit and object roles (data, multiData,
// text) answers as the item's own data would; any other value, or a value
// of those roles that is not a text or a pointer, goes to the item's list
// as before.
class MadeCell final : public QStandardItem {
public:
    MadeCell() = default;
    explicit MadeCell(const QString& text) : text_(text), hasText_(true) {}
    int type() const override { return kMadeCellType; }
    // The copy carries the same object pointer; the object itself is neither copied nor owned by a
    // cell.
    QStandardItem* clone() const override { return new MadeCell(*this); }
    void* object() const { return object_; }
    void setObject(void* object) { object_ = object; }

    QVariant data(int role = Qt::UserRole + 1) const override {
        if (hasText_ && (role == Qt::DisplayRole || role == Qt::EditRole)) return text_;
        if (object_ && role == kObjectRole) return QVariant::fromValue(reinterpret_cast<quintptr>(object_));
        return QStandardItem::data(role);
    }
    // The item's own list fills the span first, then the text and object held in members are
    // written over it. In the other order an empty list value would wipe them out.
    void multiData(QModelRoleDataSpan span) const override {
        QStandardItem::multiData(span);
        for (QModelRoleData& d : span) {
            if (hasText_ && (d.role() == Qt::DisplayRole || d.role() == Qt::EditRole)) d.setData(text_);
            else if (object_ && d.role() == kObjectRole) d.setData(QVariant::fromValue(reinterpret_cast<quintptr>(object_)));
        }
    }
    // Edit and display are one value here, as in QStandardItem. A text goes into the member and
    // signals a change only when it differs. Any other value drops the member and is left to the
    // item's list, so the two stores never answer for the same role with a stale member.
    void setData(const QVariant& value, int role = Qt::UserRole + 1) override {
        if (role == Qt::EditRole) role = Qt::DisplayRole;
        if (role == Qt::DisplayRole) {
            if (value.metaType() == QMetaType::fromType<QString>()) {
                const QString text = value.toString();
                if (hasText_ && text == text_) return;
                text_ = text;
                hasText_ = true;
                emitDataChanged();
                return;
            }
            const bool had = hasText_;
            hasText_ = false;
            text_.clear();
            // Clearing a text the list does not hold: the list signals nothing.
            if (had && !value.isValid() && !QStandardItem::data(Qt::DisplayRole).isValid()) {
                emitDataChanged();
                return;
            }
        } else if (role == kObjectRole) {
            // The pointer is stored without a change signal, since no drawn text depends on it. An
            // invalid value, as ClearRowsData sends, falls through, nulls the member and clears
            // the list's entry too.
            if (value.metaType() == QMetaType::fromType<quintptr>()) {
                object_ = reinterpret_cast<void*>(value.value<quintptr>());
                return;
            }
            object_ = nullptr;
        }
        QStandardItem::setData(value, role);
    }

private:
    MadeCell(const MadeCell&) = default;
    QString text_;
    bool hasText_ = false;
    void* object_ = nullptr;
};

// Reads the plain C form first and the user's locale second, so text written by QString::number
// comes back the same everywhere. "1.234" is therefore 1.234 even where the point groups
// thousands, while "1,234.5" fails the first reading and is 1234.5 in an English locale. Blank
// text, other words, infinity and NaN give no value.
std::optional<double> readNumber(const QString& text) {
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(d)) return d;
    const double l = QLocale().toDouble(text.trimmed(), &ok);
    if (ok && std::isfinite(l)) return l;
    return std::nullopt;
}

// Day comes before month in the slashed forms, so "03/04/2024" is 3 April. The whole text must fit
// a format, hence a list with and without times; a date alone means midnight. The text is not
// trimmed here, so a caller with stray blanks must do that.
std::optional<QDateTime> readDate(const QString& text) {
    for (const QString& f : {QStringLiteral("dd/MM/yyyy hh:mm:ss"), QStringLiteral("dd/MM/yyyy hh:mm"),
                             QStringLiteral("dd/MM/yyyy"), QStringLiteral("yyyy-MM-dd hh:mm:ss"),
                             QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime d = QDateTime::fromString(text, f);
        if (d.isValid()) return d;
    }
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
    if (iso.isValid()) return iso;
    return std::nullopt;
}

// Lowers both texts before comparing. The prepared text keys are lowered the same way, so keyed
// and unkeyed comparisons agree.
int localeCompare(const QString& a, const QString& b) {
    return QString::localeAwareCompare(a.toLower(), b.toLower());
}

class TreeProxy : public QSortFilterProxyModel {
public:
    explicit TreeProxy(TdxTreeList* l) : list_(l) {}
    // Answers strictly less, so two equal rows give false both ways, as a sort requires. Direction
    // is not known here: Compare has already turned the sign for a descending column. Without a
    // hook the rows go by their source order.
    bool lessThan(const QModelIndex& a, const QModelIndex& b) const override {
        return list_->OnCompare ? list_->OnCompare(a, b) < 0 : a.row() < b.row();
    }

private:
    TdxTreeList* list_;
};

class TreeDelegate : public QStyledItemDelegate {
public:
    TreeDelegate(TdxTreeList* l) : QStyledItemDelegate(l), list_(l) {}
    // Returning null keeps the cell from being edited. That happens for a cell beyond the known
    // columns, a column that is gone or not editable, and a column whose handler refuses at this
    // moment.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
        if (size_t(index.column()) >= list_->Columns.size()) return nullptr;
        TdxTreeListColumn* c = list_->Columns[size_t(index.column())];
        if (!c || !c->Editable || !c->GetEnableEditor()) return nullptr;
        switch (c->Kind) {
        case ckMask: {
            auto* e = new QLineEdit(parent);
            if (!c->EditMask.isEmpty()) e->setInputMask(c->EditMask);
            return e;
        }
        case ckInteger:
        case ckFloat:
        case ckCurrency: {
            auto* e = new QDoubleSpinBox(parent);
            e->setDecimals(c->DecimalPlaces);
            // A spin box stops at 99.99 unless told otherwise, which would cut larger cell values
            // as soon as the editor opened.
            e->setRange(-1e12, 1e12);
            return e;
        }
        case ckDate: {
            auto* e = new QDateEdit(parent);
            e->setCalendarPopup(c->ShowButton);
            return e;
        }
        case ckPick:
        case ckPickExt: {
            auto* e = new QComboBox(parent);
            e->addItems(c->Items);
            // Only a free-text combo lets the user type; with DropDownListStyle the choice is
            // limited to Items.
            e->setEditable(!c->DropDownListStyle);
            return e;
        }
        case ckCheck:
            return new QCheckBox(parent);
        case ckButton: {
            auto* b = new QPushButton(QStringLiteral("..."), parent);
            // A click handler may rebuild the columns, so the guarded pointer is tested at each
            // click. The handler always gets 0.
            QPointer<TdxTreeListColumn> col = c;
            QObject::connect(b, &QPushButton::clicked, b, [col] {
                if (col && col->OnButtonClick) col->OnButtonClick(0);
            });
            return b;
        }
        }
        return QStyledItemDelegate::createEditor(parent, o, index);
    }
    // Turns the cell's text into the editor's value. A number that cannot be read opens as 0, a
    // date that cannot be read opens as now, and a check box is ticked only when the text equals
    // ValueChecked exactly. The button editor has no value and is passed over.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString text = index.data(Qt::EditRole).toString();
        TdxTreeListColumn* c = list_->Columns[size_t(index.column())];
        if (auto* e = qobject_cast<QLineEdit*>(editor)) e->setText(text);
        else if (auto* e = qobject_cast<QDoubleSpinBox*>(editor)) e->setValue(readNumber(text).value_or(0));
        else if (auto* e = qobject_cast<QDateEdit*>(editor)) e->setDateTime(readDate(text).value_or(QDateTime::currentDateTime()));
        else if (auto* e = qobject_cast<QComboBox*>(editor)) e->setCurrentText(text);
        else if (auto* e = qobject_cast<QCheckBox*>(editor)) e->setChecked(c && text == c->ValueChecked);
    }
    // Writes the editor's value back as text, in forms that readNumber and readDate understand:
    // 12.5 with two decimals becomes "12.50", a date goes day first. Writing goes through the
    // proxy index, as the view hands it over. An editor of another type, such as the button,
    // writes nothing.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        TdxTreeListColumn* c = list_->Columns[size_t(index.column())];
        QString value;
        if (auto* e = qobject_cast<QLineEdit*>(editor)) value = e->text();
        else if (auto* e = qobject_cast<QDoubleSpinBox*>(editor)) value = QString::number(e->value(), 'f', c->DecimalPlaces);
        else if (auto* e = qobject_cast<QDateEdit*>(editor)) value = e->date().toString(QStringLiteral("dd/MM/yyyy"));
        else if (auto* e = qobject_cast<QComboBox*>(editor)) {
            value = e->currentText();
            bool accept = true;
            // The handler may change the text or refuse it. A refusal leaves the cell as it was.
            if (c->OnCloseUp) c->OnCloseUp(value, accept);
            if (!accept) return;
        } else if (auto* e = qobject_cast<QCheckBox*>(editor)) {
            value = e->isChecked() ? c->ValueChecked : c->ValueUnchecked;
            // Runs before the model is written, so a handler that reads the cell still finds the
            // old value and should use the text it is given.
            if (c->OnToggleClick) c->OnToggleClick(value, e->isChecked());
        } else
            return;
        model->setData(index, value, Qt::EditRole);
    }
    // Colours are laid in order: the column's colour first, then the row's, which wins where the
    // row has one. The text is formatted for drawing only; the model keeps the value as entered.
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(o, index);
        if (size_t(index.column()) < list_->Columns.size())
            if (TdxTreeListColumn* c = list_->Columns[size_t(index.column())]) {
                o->text = c->DrawText(o->text);
                o->backgroundBrush = QBrush(c->Colour);
            }
        if (list_->CellColours) {
            const QModelIndex s = list_->Proxy()->mapToSource(index);
            // Colours belong to the whole row and are looked up by its first cell, so any column's
            // index is moved to column 0.
            QStandardItem* node = list_->Model()->itemFromIndex(s.sibling(s.row(), 0));
            const bool selected = o->state & QStyle::State_Selected;
            const auto [bg, fg] = list_->CellColours(node, index.column(), selected);
            if (bg) {
                o->backgroundBrush = QBrush(*bg);
                // A selected cell is painted from the palette's highlight rather than from the
                // background brush, so the colour must go into both.
                if (selected) o->palette.setColor(QPalette::Highlight, *bg);
            }
            if (fg) {
                o->palette.setColor(QPalette::Text, *fg);
                o->palette.setColor(QPalette::HighlightedText, *fg);
            }
        }
    }

private:
    TdxTreeList* list_;
};

} // namespace

// ---- columns ------------------------------------------------------------------

TdxTreeListColumn::TdxTreeListColumn(TdxTreeList* list, TdxColumnKind kind) : QObject(list), Kind(kind), list_(list) {}

// The handler can only take editing away: it is asked for a ckPickExt column alone, starts from
// true, and cannot open a column whose Editable is off.
bool TdxTreeListColumn::GetEnableEditor() const {
    bool enable = Editable;
    if (Kind == ckPickExt && OnDrawEditor) {
        bool answer = true;
        OnDrawEditor(answer);
        if (!answer) enable = false;
    }
    return enable;
}

// Works as GetEnableEditor does, but per row, since the handler also receives the node.
bool TdxTreeListColumn::IsShowButton(QStandardItem* node) const {
    bool show = ShowButton;
    if (Kind == ckPickExt && OnDrawButton) {
        bool answer = true;
        OnDrawButton(node, answer);
        if (!answer) show = false;
    }
    return show;
}

int TdxTreeListColumn::Width() const { return list_->columnWidth(list_->IndexOf(this)); }
// A width outside 0 to 10000 is dropped and the old one stays.
void TdxTreeListColumn::SetWidth(int w) {
    if (w >= 0 && w <= 10000) list_->setColumnWidth(list_->IndexOf(this), w);
}
// This is the position on screen after the user has dragged columns about, not the index in
// Columns, which is what IndexOf returns.
int TdxTreeListColumn::ColIndex() const { return list_->header()->visualIndex(list_->IndexOf(this)); }
// Moves only the header section. The place in Columns and in the model stays, so after column 3 is
// moved to position 0 its cells are still read as column 3. A position outside the header is
// ignored.
void TdxTreeListColumn::SetColIndex(int i) {
    const int count = list_->header()->count();
    if (i < 0 || i >= count) return;
    list_->header()->moveSection(ColIndex(), i);
}
bool TdxTreeListColumn::Visible() const { return !list_->isColumnHidden(list_->IndexOf(this)); }
void TdxTreeListColumn::SetVisible(bool v) { list_->setColumnHidden(list_->IndexOf(this), !v); }

// Only ckFloat and ckCurrency values are rounded for display: "1234.5" with two decimals shows as
// "1234.50". Blank or unreadable text is shown as it stands, so a wrong entry remains visible to
// the user.
QString TdxTreeListColumn::DrawText(const QString& value) const {
    if (Kind != ckFloat && Kind != ckCurrency) return value;
    if (value.trimmed().isEmpty()) return value;
    const auto d = readNumber(value);
    return d ? QString::number(*d, 'f', DecimalPlaces) : value;
}

// ---- the list -----------------------------------------------------------------

TdxTreeList::TdxTreeList(QWidget* owner) : QTreeView(owner) {
    setObjectName(QStringLiteral("dxReview"));
    model_ = new QStandardItemModel(this);
    proxy_ = new TreeProxy(this);
    // With dynamic sorting off, editing a cell does not make its row jump away; rows move only
    // when Resort or EndUpdate sorts them.
    proxy_->setDynamicSortFilter(false);
    proxy_->setSourceModel(model_);
    setModel(proxy_);
    setItemDelegate(new TreeDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    header()->setStretchLastSection(false);
}

// Gives -1 for a column that is not in the list. A new column must therefore be in Columns before
// its width or visibility is set.
int TdxTreeList::IndexOf(const TdxTreeListColumn* c) const {
    for (size_t i = 0; i < Columns.size(); ++i)
        if (Columns[i] == c) return int(i);
    return -1;
}

// Gives the first marked column in the order of Columns, or -1 when none is marked. Positions on
// screen play no part.
int TdxTreeList::SortedColumn() const {
    for (size_t i = 0; i < Columns.size(); ++i)
        if (Columns[i] && Columns[i]->Sorted != csNone) return int(i);
    return -1;
}

// Keeps the focused row in focus while the order changes. It is remembered as a source index,
// which sorting leaves valid, whereas its proxy index would point to another row afterwards.
void TdxTreeList::Resort() {
    const QModelIndex focused = proxy_->mapToSource(currentIndex());
    // Column -1 takes the proxy back to the source order, the order in which rows were added.
    if (SortedColumn() < 0) proxy_->sort(-1);
    else {
        // Without dynamic sorting the proxy sorts again on every call, so
        // no invalidate (itself a second sort) goes before it.
        if (OnSortBracket) OnSortBracket(true);
        // Column 0 and ascending are fixed on purpose: the real column and direction come from
        // Compare through the hook. Passing descending here would turn the result a second time.
        proxy_->sort(0, Qt::AscendingOrder);
        if (OnSortBracket) OnSortBracket(false);
    }
    // Setting the current index through the view also selects the row, unlike FocusNode, which
    // leaves the selection alone.
    if (focused.isValid()) setCurrentIndex(proxy_->mapFromSource(focused));
}

// Works from any cell of the row, since only its row number is taken. A null node gives an invalid
// index.
QModelIndex TdxTreeList::ViewIndex(QStandardItem* node, int column) const {
    if (!node) return {};
    const QModelIndex s = node->index();
    return proxy_->mapFromSource(s.sibling(s.row(), column));
}

// Counts top-level rows in the order shown. A row out of range gives null, which is why LastNode
// can ask for row -1 of an empty list.
QStandardItem* TdxTreeList::NodeAtVisualRow(int row) const {
    const QModelIndex p = proxy_->index(row, 0);
    return p.isValid() ? model_->itemFromIndex(proxy_->mapToSource(p)) : nullptr;
}

// Child rows have no place in the top-level count and answer -1, the same as null.
int TdxTreeList::VisualRow(QStandardItem* node) const {
    if (!node || node->parent()) return -1;
    return ViewIndex(node).row();
}

QStandardItem* TdxTreeList::TopNode() const { return NodeAtVisualRow(0); }
QStandardItem* TdxTreeList::LastNode() const { return NodeAtVisualRow(proxy_->rowCount() - 1); }

// Answers the row's first cell whichever column has the focus, because objects and holders are
// looked up by that cell.
QStandardItem* TdxTreeList::FocusedNode() const {
    const QModelIndex c = currentIndex();
    if (!c.isValid()) return nullptr;
    const QModelIndex s = proxy_->mapToSource(c);
    return model_->itemFromIndex(s.sibling(s.row(), 0));
}

// Moves the focus without touching the selection.
void TdxTreeList::FocusNode(QStandardItem* node) {
    selectionModel()->setCurrentIndex(ViewIndex(node), QItemSelectionModel::NoUpdate);
}

// Selecting adds to what is already selected when the mode allows it, so callers that want one row
// clear the selection first. Deselecting leaves the focus where it is.
void TdxTreeList::SelectNode(QStandardItem* node, bool on) {
    selectionModel()->select(ViewIndex(node), (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                 QItemSelectionModel::Rows);
    if (on) FocusNode(node);
}

QList<QStandardItem*> TdxTreeList::SelectedNodes() const {
    QList<QStandardItem*> out;
    auto rows = selectionModel()->selectedRows();
    // The selection model gives rows in no useful order; sorting makes the front the topmost one,
    // on which SelectNextItem and the bookmark depend.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& p : rows) {
        const QModelIndex s = proxy_->mapToSource(p);
        out << model_->itemFromIndex(s.sibling(s.row(), 0));
    }
    return out;
}

// ---- the director -------------------------------------------------------------

TDevExTreeListDirector::TDevExTreeListDirector(TdxTreeList* list) : TreeList(list) {
    // The tree is used as a flat list: no branch marks and no expanding by the user. One row can
    // be selected at a time until AddMultiSelect is called.
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Both indexes are moved to column 0, whose item appendRow and MakeRow always make. Asking the
    // model for the item of a missing cell would create one in the middle of the sort.
    list->OnCompare = [this](const QModelIndex& a, const QModelIndex& b) {
        auto* m = TreeList->Model();
        return Compare(m->itemFromIndex(a.sibling(a.row(), 0)), m->itemFromIndex(b.sibling(b.row(), 0)));
    };
    list->Bands = {QStringLiteral("Band1")};
    // Called with true just before the proxy sorts and with false just after. It reads the sorted
    // column once into keys, so that the many comparisons need not parse or lower the same text
    // again. Keys are placed by source row, so no row may be added or removed between the two
    // calls. In a number column "3", an empty cell and "12" become 3, 0 and 12.
    list->OnSortBracket = [this](bool begin) {
        keysValid_ = false;
        numberKeys_.clear();
        textKeys_.clear();
        const int column = TreeList->SortedColumn();
        sortingColumn_ = begin ? column : -1;
        if (!begin || column < 0) return;
        const TdxColumnKind kind = TreeList->Columns[size_t(column)]->Kind;
        // Dates get no keys and are read at each comparison, because an unreadable one must fall
        // back to its text.
        if (kind == ckDate) return;
        const bool number = kind == ckInteger || kind == ckFloat || kind == ckCurrency;
        auto* m = TreeList->Model();
        const size_t rows = size_t(m->rowCount());
        if (number) numberKeys_.resize(rows);
        else textKeys_.resize(rows);
        for (int r = 0; r < m->rowCount(); ++r) {
            QStandardItem* c = m->item(r, column);
            if (number) numberKeys_[size_t(r)] = c ? readNumber(c->text()).value_or(0) : 0;
            else if (c) textKeys_[size_t(r)] = c->text().toLower();
        }
        keysValid_ = true;
    };
    list->CellColours = [this](QStandardItem* node, int column, bool selected) {
        return std::make_pair(CellBackground(node, column, selected), CellFont(node, selected));
    };
}

// The hooks capture this director, so they are taken off the list if it still exists. Otherwise
// its next sort or paint would call into a destroyed object.
TDevExTreeListDirector::~TDevExTreeListDirector() {
    if (TreeList) {
        TreeList->OnCompare = nullptr;
        TreeList->OnSortBracket = nullptr;
        TreeList->CellColours = nullptr;
    }
}

// The order matters. The column enters Columns first so that IndexOf finds it, then the model gets
// the section that the header text and width apply to. A width of -1 keeps the header's own
// default. The list owns the column object, and every column starts read-only.
TdxTreeListColumn* TDevExTreeListDirector::initField(TdxColumnKind kind, const QString& name, const QString& caption,
                                                      int width) {
    auto* c = new TdxTreeListColumn(TreeList, kind);
    c->setObjectName(name);
    c->Caption = caption;
    TreeList->Columns.push_back(c);
    fieldIndex_.clear();
    const int i = int(TreeList->Columns.size()) - 1;
    TreeList->Model()->setColumnCount(i + 1);
    TreeList->Model()->setHorizontalHeaderItem(i, new QStandardItem(caption));
    if (width != -1) c->SetWidth(width);
    SetFieldEditable(name, false);
    return c;
}

// Plain text columns are ckMask, which edits in a line edit with or without a mask. Like the other
// Add methods, it adds nothing and answers false when the field name is refused.
bool TDevExTreeListDirector::AddField(const QString& field, const QString& caption, int width, bool right) {
    if (!ValidateFieldName(field)) return false;
    initField(ckMask, field, caption, width)->Alignment = right ? Qt::AlignRight : Qt::AlignLeft;
    return true;
}

bool TDevExTreeListDirector::AddFieldInteger(const QString& field, const QString& caption, int width, bool grouped) {
    if (!ValidateFieldName(field)) return false;
    auto* c = initField(ckInteger, field, caption, width);
    c->DisplayFormat = grouped ? QStringLiteral(",0;-,0") : QStringLiteral("0;-0");
    c->Alignment = Qt::AlignRight;
    return true;
}

// Negative decimals count as none. With two decimals the format is ",0.00;-,0.00", positive part
// first, and DecimalPlaces rules both the drawing and the editor.
bool TDevExTreeListDirector::AddFieldFloat(const QString& field, const QString& caption, int width, int decimals) {
    if (!ValidateFieldName(field)) return false;
    auto* c = initField(ckFloat, field, caption, width);
    const int n = std::max(0, decimals);
    const QString zeros(n, QLatin1Char('0'));
    c->DisplayFormat = QStringLiteral(",0.") + zeros + QStringLiteral(";-,0.") + zeros;
    c->DecimalPlaces = n;
    c->Alignment = Qt::AlignRight;
    return true;
}

// Built as AddFieldFloat does, with the sign in front: two decimals give "$,0.00;-$,0.00".
bool TDevExTreeListDirector::AddFieldCurrency(const QString& field, const QString& caption, int width, int decimals) {
    if (!ValidateFieldName(field)) return false;
    auto* c = initField(ckCurrency, field, caption, width);
    const int n = std::max(0, decimals);
    const QString zeros(n, QLatin1Char('0'));
    c->DisplayFormat = QStringLiteral("$,0.") + zeros + QStringLiteral(";-$,0.") + zeros;
    c->DecimalPlaces = n;
    c->Alignment = Qt::AlignRight;
    return true;
}

// The button flag decides whether the date editor opens with a calendar popup.
bool TDevExTreeListDirector::AddFieldDateTime(const QString& field, const QString& caption, int width, const QString&,
                                              bool showButton) {
    if (!ValidateFieldName(field)) return false;
    initField(ckDate, field, caption, width)->ShowButton = showButton;
    return true;
}

// A null items pointer gives an empty list, to be filled later by SetFieldComboItems. Note the
// turned meaning: free text switches DropDownListStyle off.
bool TDevExTreeListDirector::AddFieldCombo(const QString& field, const QString& caption, const QStringList* items,
                                           bool freeText, int width) {
    if (!ValidateFieldName(field)) return false;
    auto* c = initField(ckPick, field, caption, width);
    if (items) c->Items = *items;
    c->DropDownListStyle = !freeText;
    return true;
}

// Made as an ordinary combo and then changed in kind, which is what lets its button and editor
// handlers be set and asked.
bool TDevExTreeListDirector::AddFieldComboExt(const QString& field, const QString& caption, const QStringList* items,
                                              bool freeText, int width) {
    if (!AddFieldCombo(field, caption, items, freeText, width)) return false;
    FieldByName(field)->Kind = ckPickExt;
    return true;
}

// The cell holds one of the two texts, not a boolean, and both the editor and its write-back
// compare or store these exact texts.
bool TDevExTreeListDirector::AddFieldCheck(const QString& field, const QString& caption, const QString& checked,
                                           const QString& unchecked, int width) {
    if (!ValidateFieldName(field)) return false;
    auto* c = initField(ckCheck, field, caption, width);
    c->ValueChecked = checked;
    c->ValueUnchecked = unchecked;
    return true;
}

bool TDevExTreeListDirector::AddFieldButton(const QString& field, const QString& caption, int width) {
    if (!ValidateFieldName(field)) return false;
    initField(ckButton, field, caption, width)->ShowButton = true;
    return true;
}

TdxTreeListColumn* TDevExTreeListDirector::FieldByName(const QString& name) const {
    const int i = FieldIndexByName(name);
    return i < 0 ? nullptr : TreeList->Columns[size_t(i)].data();
}

// Answers -1 for an unknown name, which cell and cellIfAny accept as no cell. With two columns of
// the same name the first wins. The remembered entry is checked by column address and not by name,
// so a column's object name must not change after it has been looked up.
int TDevExTreeListDirector::FieldIndexByName(const QString& name) const {
    // Rows are filled field by field by name: the index remembers where a
    // name's column stood and is believed while that column stands there.
    const auto& columns = TreeList->Columns;
    if (auto it = fieldIndex_.constFind(name); it != fieldIndex_.cend()) {
        const auto [i, column] = it.value();
        if (size_t(i) < columns.size() && columns[size_t(i)].data() == column) return i;
    }
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i] && columns[i]->objectName() == name) {
            fieldIndex_.insert(name, {int(i), columns[i].data()});
            return int(i);
        }
    // A failed search is not remembered, so a column added later under this name is found.
    fieldIndex_.remove(name);
    return -1;
}

// Clears the other marks first, so a list allowed several sorted columns is still sorted by this
// one alone.
bool TDevExTreeListDirector::SortField(const QString& field, bool descending) {
    UnSortAllFields();
    return SortFieldAdd(field, descending);
}

// An unknown field is ignored and still answers true. During an update only the mark is set, and
// EndUpdate does the sorting once all rows are in.
bool TDevExTreeListDirector::SortFieldAdd(const QString& field, bool descending) {
    if (TdxTreeListColumn* c = FieldByName(field)) {
        if (!multiSort_)
            for (auto& o : TreeList->Columns)
                if (o && o != c) o->Sorted = csNone;
        c->Sorted = descending ? csDown : csUp;
        if (updates_ == 0) TreeList->Resort();
    }
    return true;
}

// Takes off the mark only; the rows keep their present order until the next Resort.
void TDevExTreeListDirector::SetFieldSortOff(const QString& field) {
    if (TdxTreeListColumn* c = FieldByName(field)) c->Sorted = csNone;
}

void TDevExTreeListDirector::UnSortAllFields() {
    for (auto& c : TreeList->Columns)
        if (c) c->Sorted = csNone;
}

// Rows go before columns: dropping the columns deletes the cells, and CurrentRow and the holders
// would still point to them. The first band stays, because SetFieldVerticalBand falls back to it.
bool TDevExTreeListDirector::ClearFields() {
    UnSortAllFields();
    ClearRows();
    DestroyColumns();
    while (TreeList->Bands.size() > 1) TreeList->Bands.removeLast();
    return true;
}

void TDevExTreeListDirector::DestroyColumns() {
    // A new column may be made at a freed one's address.
    fieldIndex_.clear();
    // Setting the column count to zero below deletes these cells, so the remembered pointers have
    // to go too.
    appendedCells_.clear();
    while (!TreeList->Columns.empty()) {
        delete TreeList->Columns.back().data();
        TreeList->Columns.pop_back();
    }
    TreeList->Model()->setColumnCount(0);
}

// Offers the columns by caption and changes only their visibility, not their order. Columns are
// found again by caption and the first match is taken, so captions need to be distinct. Excluded
// columns are not offered. When Manage answers false nothing changes, and the result is true all
// the same.
bool TDevExTreeListDirector::ModifyViewFieldsUsingDualList(const QString&, const QStringList& exclusions) {
    QStringList selected, available;
    for (const auto& c : TreeList->Columns) {
        if (!c || exclusions.contains(c->objectName())) continue;
        (c->Visible() ? selected : available) << c->Caption;
    }
    TDualListDialogMgr mgr;
    mgr.SetAvailableList(DualItems(available));
    mgr.SetSelectedList(DualItems(selected));
    if (!mgr.Manage()) return true;
    auto apply = [this](const QStringList& captions, bool visible) {
        for (const QString& caption : captions)
            for (const auto& c : TreeList->Columns)
                if (c && c->Caption == caption) {
                    c->SetVisible(visible);
                    break;
                }
    };
    apply(DualTexts(mgr.GetSelectedList()), true);
    apply(DualTexts(mgr.GetAvailableList()), false);
    return true;
}

// Fills every column with an item, which the model then owns, and makes the row current for the
// AddRowValue and SetRowData calls that follow. A null parent means a top-level row.
void TDevExTreeListDirector::appendRow(QStandardItem* parent) {
    QList<QStandardItem*> cells;
    // Even a list without columns gets one cell, since the row is known by its first cell.
    const int n = std::max<int>(1, int(TreeList->Columns.size()));
    for (int i = 0; i < n; ++i) cells << new QStandardItem();
    if (parent) parent->appendRow(cells);
    else TreeList->Model()->appendRow(cells);
    CurrentRow = cells.front();
    // Remembers the newest row's cells so that filling it field by field need not search the model
    // for the row each time.
    appendedCells_.assign(cells.begin(), cells.end());
}

bool TDevExTreeListDirector::AddRow() {
    appendRow(nullptr);
    return true;
}

QStandardItem* TDevExTreeListDirector::AddRowGet() {
    AddRow();
    return CurrentRow;
}

QStandardItem* TDevExTreeListDirector::AddRowChild(QStandardItem* parent) {
    appendRow(parent);
    return CurrentRow;
}

// Builds a row without touching the model; the cells belong to the caller until AddMadeRow hands
// them over. With four columns, the texts (0, "A"), (2, "B"), (2, "C") and (7, "D") give "A",
// nothing, "C" and nothing: a later text for the same column wins, and a column out of range is
// skipped.
QList<QStandardItem*> TDevExTreeListDirector::MakeRow(const std::vector<std::pair<int, QString>>& texts,
                                                     void* object) const {
    const int n = std::max<int>(1, int(TreeList->Columns.size()));
    // An empty cell stays without an item: the model shows, sorts and
    // selects a missing cell as an empty one, and cell() makes it when a
    // value is written to it.
    QList<QStandardItem*> cells(n, nullptr);
    // The first cell is made even without a text, because it holds the object and stands for the
    // row.
    auto* node = new MadeCell();
    node->setObject(object);
    cells[0] = node;
    for (const auto& [column, text] : texts) {
        if (column < 0 || column >= n || text.isEmpty()) continue;
        if (!cells[column]) cells[column] = new MadeCell(text);
        else cells[column]->setText(text);
    }
    return cells;
}

// Puts a row from MakeRow at the end and makes it current, so that values and a holder can still
// be added as after AddRow. The model takes ownership of the cells; an empty list does nothing.
void TDevExTreeListDirector::AddMadeRow(const QList<QStandardItem*>& cells) {
    if (cells.isEmpty()) return;
    TreeList->Model()->appendRow(cells);
    CurrentRow = cells.front();
    appendedCells_.assign(cells.begin(), cells.end());
}

// Looks up a cell without ever making one, so reading and comparing leave the model unchanged. The
// node must be a row's first cell.
QStandardItem* TDevExTreeListDirector::cellIfAny(QStandardItem* node, int column) const {
    if (!node || column < 0) return nullptr;
    // Only the newest row is answered from the remembered cells. A gap there falls through to the
    // model.
    if (!appendedCells_.empty() && appendedCells_.front() == node && size_t(column) < appendedCells_.size())
        if (QStandardItem* c = appendedCells_[size_t(column)]) return c;
    QStandardItem* parent = node->parent();
    const int row = node->row();
    return parent ? parent->child(row, column) : TreeList->Model()->item(row, column);
}

QString TDevExTreeListDirector::cellText(QStandardItem* node, int column) const {
    const QStandardItem* c = cellIfAny(node, column);
    return c ? c->text() : QString();
}

// Use this only to write: it puts an item into the model where there was none. A null node or a
// negative column gives null, which the writing methods take as nothing to do.
QStandardItem* TDevExTreeListDirector::cell(QStandardItem* node, int column) {
    if (!node || column < 0) return nullptr;
    if (QStandardItem* c = cellIfAny(node, column)) return c;
    auto* c = new QStandardItem();
    QStandardItem* parent = node->parent();
    const int row = node->row();
    if (parent) parent->setChild(row, column, c);
    else TreeList->Model()->setItem(row, column, c);
    // Keeps the remembered cells in step, so the next value for this column finds the new item.
    if (!appendedCells_.empty() && appendedCells_.front() == node && size_t(column) < appendedCells_.size())
        appendedCells_[size_t(column)] = c;
    return c;
}

// An unknown field or no current row is passed over and still answers true, so callers may fill
// fields that a list does not show.
bool TDevExTreeListDirector::AddRowValue(const QString& field, const QString& text) {
    if (QStandardItem* c = cell(CurrentRow, FieldIndexByName(field))) c->setText(text);
    return true;
}

bool TDevExTreeListDirector::AddRowValueAsInteger(const QString& field, qint64 value) {
    if (QStandardItem* c = cell(CurrentRow, FieldIndexByName(field))) c->setText(QString::number(value));
    return true;
}

// Infinity and NaN are refused with an exception, but only when the column exists. Fifteen digits
// hide binary noise: 0.1 + 0.2 is written as "0.3".
bool TDevExTreeListDirector::AddRowValueAsFloat(const QString& field, double value) {
    const int i = FieldIndexByName(field);
    QStandardItem* c = cell(CurrentRow, i);
    if (!c) return true;
    if (!std::isfinite(value))
        throw ::framework::Exception(QStringLiteral("Cannot assign Float value to listview column #") + QString::number(i));
    c->setText(QString::number(value, 'g', 15));
    return true;
}

// Zero, negative values, NaN and anything from 2958466 up are written as "0", which Compare treats
// as no date. The test is phrased as not greater than zero because NaN fails every comparison.
bool TDevExTreeListDirector::AddRowValueAsDateTime(const QString& field, platform::TDateTime value) {
    QStandardItem* c = cell(CurrentRow, FieldIndexByName(field));
    if (!c) return true;
    if (!(value > 0) || value >= 2958466.0) c->setText(QStringLiteral("0"));
    else c->setText(platform::fromDateTimeValue(value).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    return true;
}

// Ties a plain object to the row and drops any holder, so the row's colours and tag go with it.
bool TDevExTreeListDirector::SetRowData(void* object) {
    if (!CurrentRow) return true;
    holders_.erase(CurrentRow);
    CurrentRow->setData(QVariant::fromValue(reinterpret_cast<quintptr>(object)), kObjectRole);
    return true;
}

// Gives the row a fresh holder for colours and tag, replacing an old one with its settings. The
// object also goes under the role, so NodeObject works the same for both kinds of row.
bool TDevExTreeListDirector::SetRowDataStorage(void* object) {
    if (!CurrentRow) return true;
    holders_[CurrentRow] = std::make_unique<TDataStorage>(object);
    CurrentRow->setData(QVariant::fromValue(reinterpret_cast<quintptr>(object)), kObjectRole);
    return true;
}

TDataStorage* TDevExTreeListDirector::NodeHolder(QStandardItem* node) const {
    if (!node) return nullptr;
    auto it = holders_.find(node);
    return it == holders_.end() ? nullptr : it->second.get();
}

// A made cell is asked directly, which avoids a variant for each row. If it holds no object, the
// item's role value is read, and a missing value gives null.
void* TDevExTreeListDirector::NodeObject(QStandardItem* node) const {
    if (!node) return nullptr;
    if (node->type() == kMadeCellType) {
        if (void* o = static_cast<MadeCell*>(node)->object()) return o;
    }
    return reinterpret_cast<void*>(node->data(kObjectRole).value<quintptr>());
}

// Shared body of the colour setters. Without a holder they answer false, so SetRowDataStorage has
// to come before them. Colours are not model data and signal no change, hence the explicit
// repaint. It ends in a return and must be the last thing in its method.
#define HOLDER_SET(expr)                                                                                               \
    TDataStorage* h = currentHolder();                                                                                 \
    if (!h) return false;                                                                                              \
    auto& d = h->DisplayInformation;                                                                                   \
    expr;                                                                                                              \
    TreeList->viewport()->update();                                                                                    \
    return true

bool TDevExTreeListDirector::SetRowBackgroundColour(const QColor& c) { HOLDER_SET(d.BackgroundColour = c; d.UseBackgroundColour = true); }
bool TDevExTreeListDirector::SetRowBackgroundEditableColour(const QColor& c) { HOLDER_SET(d.EditBackgroundColour = c; d.UseEditBackgroundColour = true); }
bool TDevExTreeListDirector::SetRowBackgroundSelectedColour(const QColor& c) { HOLDER_SET(d.SelectedBackgroundColour = c; d.UseSelectedBackgroundColour = true); }
bool TDevExTreeListDirector::SetRowFontColour(const QColor& c) { HOLDER_SET(d.FontColour = c; d.UseFontColour = true); }
bool TDevExTreeListDirector::SetRowFontEditableColour(const QColor& c) { HOLDER_SET(d.EditFontColour = c; d.UseEditFontColour = true); }
bool TDevExTreeListDirector::SetRowFontSelectedColour(const QColor& c) { HOLDER_SET(d.SelectedFontColour = c; d.UseSelectedFontColour = true); }
bool TDevExTreeListDirector::SetRowFontStyle(bool b, bool i, bool u, bool s) {
    HOLDER_SET(d.FontBold = b; d.FontItalic = i; d.FontUnderline = u; d.FontStrikeOut = s);
}
// Needs a holder as the colour setters do, but repaints nothing because the tag is not drawn.
bool TDevExTreeListDirector::SetRowTagString(const QString& text) {
    TDataStorage* h = currentHolder();
    if (!h) return false;
    h->Tag = text;
    return true;
}
#undef HOLDER_SET

// No value means that the delegate keeps the column's colour. Editable columns always keep theirs,
// so the user can see where typing is possible. The selected colour counts only when the row has a
// background colour as well.
std::optional<QColor> TDevExTreeListDirector::CellBackground(QStandardItem* node, int column, bool selected) const {
    TDataStorage* h = NodeHolder(node);
    if (!h || column < 0 || size_t(column) >= TreeList->Columns.size()) return std::nullopt;
    TdxTreeListColumn* c = TreeList->Columns[size_t(column)];
    const auto& d = h->DisplayInformation;
    if (!d.UseBackgroundColour || !c || c->Editable) return std::nullopt;
    if (!selected) return d.BackgroundColour;
    if (d.UseSelectedBackgroundColour) return d.SelectedBackgroundColour;
    return std::nullopt;
}

// The font colour must be in use for the selected one to count. With no selected colour set, a
// contrasting one is worked out from the normal colour.
std::optional<QColor> TDevExTreeListDirector::CellFont(QStandardItem* node, bool selected) const {
    TDataStorage* h = NodeHolder(node);
    if (!h || !h->DisplayInformation.UseFontColour) return std::nullopt;
    const auto& d = h->DisplayInformation;
    if (!selected) return d.FontColour;
    if (d.UseSelectedFontColour) return d.SelectedFontColour;
    const QColor f = d.FontColour;
    // Each channel is pushed to the opposite end: red (200, 0, 0) gives (0, 255, 255), black gives
    // white and white gives black. Green switches at 192, the other two at 160.
    return QColor(f.red() < 160 ? 255 : 0, f.green() < 192 ? 255 : 0, f.blue() < 160 ? 255 : 0);
}

// Removing the rows deletes their cells, so everything that points to them is reset here: the
// holders, the current row and the remembered cells. Code that removes rows in another way has to
// do the same.
bool TDevExTreeListDirector::ClearRows() {
    ClearRowsData();
    TreeList->Model()->removeRows(0, TreeList->Model()->rowCount());
    holders_.clear();
    CurrentRow = nullptr;
    appendedCells_.clear();
    return true;
}

// Unties the objects but keeps the rows and their texts. Dropping the holders also takes away the
// row colours and tags.
bool TDevExTreeListDirector::ClearRowsData() {
    auto* m = TreeList->Model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (QStandardItem* n = m->item(r, 0)) n->setData(QVariant(), kObjectRole);
    holders_.clear();
    return true;
}

// Calls may be nested and are counted. Detaching the model empties the view, which loses selection
// and focus, so a bookmark has to be stored before this call. Until EndUpdate, methods that go by
// visual row find nothing.
bool TDevExTreeListDirector::BeginUpdate() {
    // While rows pour in the proxy maps nothing; it takes the model back at the end.
    ++updates_;
    if (TreeList->Proxy()->sourceModel()) TreeList->Proxy()->setSourceModel(nullptr);
    TreeList->setUpdatesEnabled(false);
    return true;
}

// Takes the model back, sorts once and puts the focus on the top row without selecting it. With
// flag false the count stays, so rows can be sorted and focused while painting remains off. Only
// the last closing call turns painting on again.
bool TDevExTreeListDirector::EndUpdate(bool flag) {
    if (flag && updates_ > 0) --updates_;
    if (updates_ == 0) TreeList->setUpdatesEnabled(true);
    // The rows are sorted and focused now, so the proxy takes the model back;
    // unsorted, or mapping the rows would sort them once more before the
    // sort below.
    if (TreeList->Proxy()->sourceModel() != TreeList->Model()) {
        TreeList->Proxy()->sort(-1);
        TreeList->Proxy()->setSourceModel(TreeList->Model());
    }
    const int sorted = TreeList->SortedColumn();
    if (sorted >= 0) {
        const TdxSort direction = TreeList->Columns[size_t(sorted)]->Sorted;
        TreeList->Columns[size_t(sorted)]->Sorted = csNone;
        TreeList->Columns[size_t(sorted)]->Sorted = direction;
        TreeList->Resort();
    }
    if (QStandardItem* top = TreeList->TopNode()) TreeList->FocusNode(top);
    return true;
}

// Clears the selection first so that exactly one row is selected, also in multi-selection mode. An
// empty list is left as it is and still answers true.
bool TDevExTreeListDirector::SelectFirstItem() {
    if (QStandardItem* n = TreeList->TopNode()) {
        TreeList->selectionModel()->clearSelection();
        TreeList->SelectNode(n, true);
    }
    return true;
}

bool TDevExTreeListDirector::SelectLastItem() {
    if (QStandardItem* n = TreeList->LastNode()) {
        TreeList->selectionModel()->clearSelection();
        TreeList->SelectNode(n, true);
    }
    return true;
}

// Moves from the topmost selected row to the next one in the order shown. From A in a list A, B, C
// the calls answer true for B, true for C, then false; with wrap that last call also goes back to
// A. A loop can thus stop on false either way. No selection answers false.
bool TDevExTreeListDirector::SelectNextItem(bool wrap) {
    if (IsCurrentItemLast()) {
        if (wrap) SelectFirstItem();
        return false;
    }
    const auto selected = TreeList->SelectedNodes();
    if (selected.isEmpty()) return false;
    const int row = TreeList->VisualRow(selected.front());
    QStandardItem* next = TreeList->NodeAtVisualRow(row + 1);
    TreeList->SelectNode(selected.front(), false);
    if (next) TreeList->SelectNode(next, true);
    return true;
}

// Goes by the topmost selected row, not by the focused one, and is false when nothing is selected.
bool TDevExTreeListDirector::IsCurrentItemFirst() {
    const auto s = TreeList->SelectedNodes();
    return !s.isEmpty() && s.front() == TreeList->TopNode();
}

bool TDevExTreeListDirector::IsCurrentItemLast() {
    const auto s = TreeList->SelectedNodes();
    return !s.isEmpty() && s.front() == TreeList->LastNode();
}

// The colour shows the user which columns can be typed in. The delegate reads both values at use,
// so the change needs no rebuilding.
bool TDevExTreeListDirector::SetFieldEditable(const QString& field, bool editable) {
    TdxTreeListColumn* c = FieldByName(field);
    if (!c) return false;
    c->Editable = editable;
    c->Colour = editable ? clInfoBk : clWindow;
    return true;
}

bool TDevExTreeListDirector::SetFieldVisible(const QString& field, bool visible) {
    TdxTreeListColumn* c = FieldByName(field);
    if (!c) return false;
    c->SetVisible(visible);
    return true;
}

// True means that the field exists; a width that SetWidth refuses still answers true.
bool TDevExTreeListDirector::SetFieldWidth(const QString& field, int width) {
    TdxTreeListColumn* c = FieldByName(field);
    if (!c) return false;
    c->SetWidth(width);
    return true;
}

// The caption lives in two places, the column for the choice dialog and the model for the header,
// so both are set together.
bool TDevExTreeListDirector::SetFieldCaption(const QString& field, const QString& caption) {
    TdxTreeListColumn* c = FieldByName(field);
    if (!c) return false;
    c->Caption = caption;
    TreeList->Model()->setHorizontalHeaderItem(TreeList->IndexOf(c), new QStandardItem(caption));
    return true;
}

bool TDevExTreeListDirector::IsFieldVisible(const QString& field) const {
    TdxTreeListColumn* c = FieldByName(field);
    return c && c->Visible();
}

// The answer tells whether there are any columns at all, not whether something changed.
bool TDevExTreeListDirector::SetAllFieldsVisible(bool visible) {
    for (auto& c : TreeList->Columns)
        if (c) c->SetVisible(visible);
    return !TreeList->Columns.empty();
}

int TDevExTreeListDirector::GetVisibleColumns() const {
    int n = 0;
    for (const auto& c : TreeList->Columns)
        if (c && c->Visible()) ++n;
    return n;
}

// Refused for other kinds of column, since only the ckMask editor uses a mask. It takes effect
// when the next editor opens.
bool TDevExTreeListDirector::SetFieldEditMask(const QString& field, const QString& mask) {
    TdxTreeListColumn* c = FieldByName(field);
    if (!c || c->Kind != ckMask) return false;
    c->EditMask = mask;
    return true;
}

// Replaces the whole list. An editor that is already open keeps the items it was filled with.
bool TDevExTreeListDirector::SetFieldComboItems(const QString& field, const QStringList& items) {
    TdxTreeListColumn* c = FieldByName(field);
    if (!c || (c->Kind != ckPick && c->Kind != ckPickExt)) return false;
    c->Items = items;
    return true;
}

bool TDevExTreeListDirector::ClearFieldComboItems(const QString& field) { return SetFieldComboItems(field, {}); }

bool TDevExTreeListDirector::SetFieldComboExtOnDrawButton(const QString& field,
                                                          std::function<void(QStandardItem*, bool&)> handler) {
    TdxTreeListColumn* c = FieldByName(field);
    if (!c || c->Kind != ckPickExt) return false;
    c->OnDrawButton = std::move(handler);
    return true;
}

// The handler is asked each time an editor is about to open and can only refuse it.
bool TDevExTreeListDirector::SetFieldComboExtOnDrawEditor(const QString& field, std::function<void(bool&)> handler) {
    TdxTreeListColumn* c = FieldByName(field);
    if (!c || c->Kind != ckPickExt) return false;
    c->OnDrawEditor = std::move(handler);
    return true;
}

// Runs when the delegate commits the combo's value. The handler may rewrite the text or set the
// flag to false to leave the cell unchanged.
bool TDevExTreeListDirector::SetFieldComboOnCloseUp(const QString& field, std::function<void(QString&, bool&)> handler) {
    TdxTreeListColumn* c = FieldByName(field);
    if (!c || (c->Kind != ckPick && c->Kind != ckPickExt)) return false;
    c->OnCloseUp = std::move(handler);
    return true;
}

// Receives the new text and the ticked state before the cell itself is changed.
bool TDevExTreeListDirector::SetFieldCheckOnClick(const QString& field, std::function<void(const QString&, bool)> handler) {
    TdxTreeListColumn* c = FieldByName(field);
    if (!c || c->Kind != ckCheck) return false;
    c->OnToggleClick = std::move(handler);
    return true;
}

bool TDevExTreeListDirector::SetFieldButtonOnClick(const QString& field, std::function<void(int)> handler) {
    TdxTreeListColumn* c = FieldByName(field);
    if (!c || c->Kind != ckButton) return false;
    c->OnButtonClick = std::move(handler);
    return true;
}

void TDevExTreeListDirector::AddMultiSelect() { TreeList->setSelectionMode(QAbstractItemView::ExtendedSelection); }

void TDevExTreeListDirector::SetGridFiltered(bool filtered) {
    TreeList->HeaderColour = filtered ? QColor(155, 184, 232) : QColor(0xF0, 0xF0, 0xF0);
}

// An unknown band becomes the first one. There is always a first, since the constructor adds it
// and ClearFields leaves it.
void TDevExTreeListDirector::SetFieldVerticalBand(const QString& field, const QString& band) {
    if (TdxTreeListColumn* c = FieldByName(field)) c->Band = TreeList->Bands.contains(band) ? band : TreeList->Bands.front();
}

// Follows the order shown, not the order of adding. Null comes back after the last row, for a null
// node and for a child row.
QStandardItem* TDevExTreeListDirector::GetNextRow(QStandardItem* node) const {
    const int r = TreeList->VisualRow(node);
    return r < 0 ? nullptr : TreeList->NodeAtVisualRow(r + 1);
}

QStandardItem* TDevExTreeListDirector::GetPreviousRow(QStandardItem* node) const {
    const int r = TreeList->VisualRow(node);
    return r <= 0 ? nullptr : TreeList->NodeAtVisualRow(r - 1);
}

// Reads the stored text, not the rounded form that is drawn. An unknown field or null node gives
// an empty text.
QString TDevExTreeListDirector::GetRowValue(QStandardItem* node, const QString& field) const {
    const int i = FieldIndexByName(field);
    if (!node || i < 0) return {};
    return cellText(node, i);
}

// Blank counts as 0, but text that is no number throws, unlike in sorting, where it counts as 0.
// An unknown field or null node gives 0.
double TDevExTreeListDirector::GetRowValueAsFloat(QStandardItem* node, const QString& field) const {
    const int i = FieldIndexByName(field);
    if (!node || i < 0) return 0;
    QString text = GetRowValue(node, field);
    if (text.trimmed().isEmpty()) text = QStringLiteral("0");
    const auto d = readNumber(text);
    if (!d)
        throw ::framework::Exception(QStringLiteral("Cannot retrieve Float value from listview column #") + QString::number(i));
    return *d;
}

// With accumulate the value is added to what the cell holds: 2 onto "1.5" gives "3.5", and blank
// or unreadable text counts as 0. The finite test comes after the addition, so a sum that
// overflows throws and leaves the text as it was.
void TDevExTreeListDirector::SetRowValueAsFloat(QStandardItem* node, const QString& field, double value, bool accumulate) {
    const int i = FieldIndexByName(field);
    QStandardItem* c = cell(node, i);
    if (!c) return;
    if (accumulate) value += readNumber(c->text()).value_or(0);
    if (!std::isfinite(value))
        throw ::framework::Exception(QStringLiteral("Cannot retrieve Float value from listview column #") + QString::number(i));
    c->setText(QString::number(value, 'g', 15));
}

// Remembers a field's text rather than the node, because the node does not survive a reload. With
// no selection or an unknown field the earlier bookmark stays.
void TDevExTreeListDirector::StoreSelectedBookmark(const QString& field) {
    const auto s = TreeList->SelectedNodes();
    if (!FieldByName(field) || s.isEmpty()) return;
    BookmarkField = field;
    BookmarkValue = GetRowValue(s.front(), field);
}

// Selects the first row in the order shown that has the remembered text, so the field should be
// one that identifies a row. The old selection is cleared even when no row matches and the answer
// is false.
bool TDevExTreeListDirector::RestoreSelectedBookmark() {
    if (!FieldByName(BookmarkField)) return false;
    TreeList->selectionModel()->clearSelection();
    for (int r = 0; r < TreeList->Proxy()->rowCount(); ++r) {
        QStandardItem* n = TreeList->NodeAtVisualRow(r);
        if (GetRowValue(n, BookmarkField) == BookmarkValue) {
            TreeList->SelectNode(n, true);
            return true;
        }
    }
    return false;
}

// Negative puts a before b. A missing node or no sorted column makes the rows equal. Outside a
// sort bracket it reads the cells itself and comes to the same order, only slower.
int TDevExTreeListDirector::Compare(QStandardItem* a, QStandardItem* b) const {
    const int column = sortingColumn_ >= 0 ? sortingColumn_ : TreeList->SortedColumn();
    if (column < 0 || !a || !b) return 0;
    TdxTreeListColumn* c = TreeList->Columns[size_t(column)];
    // Keys exist for top-level rows only and are found by source row number. A child's row number
    // counts within its parent and would pick another row's key.
    const bool keyed = c->Kind != ckDate && keysValid_ && !a->parent() && !b->parent();
    // A compare only reads: a missing cell is an empty one, and no cell is
    // made while the proxy sorts.
    const QString ta = keyed ? QString() : cellText(a, column);
    const QString tb = keyed ? QString() : cellText(b, column);
    int result = 0;
    switch (c->Kind) {
    case ckInteger:
    case ckFloat:
    case ckCurrency: {
        const double x = keyed ? numberKeys_[size_t(a->row())] : readNumber(ta).value_or(0);
        const double y = keyed ? numberKeys_[size_t(b->row())] : readNumber(tb).value_or(0);
        result = x < y ? -1 : x > y ? 1 : 0;
        break;
    }
    case ckDate: {
        const QString xa = ta.trimmed(), xb = tb.trimmed();
        // Blank and "0" are a known absence of a date and give an empty QDateTime; text that
        // cannot be read gives no value at all. The two cases part below.
        const auto da = xa.isEmpty() || xa == QLatin1String("0") ? std::optional<QDateTime>(QDateTime()) : readDate(xa);
        const auto db = xb.isEmpty() || xb == QLatin1String("0") ? std::optional<QDateTime>(QDateTime()) : readDate(xb);
        // If either side is unreadable, both are compared as text, since one side has no time to
        // compare.
        if (!da || !db) {
            result = localeCompare(ta, tb);
        } else {
            // A row without a date gets the lowest value and so comes before every dated row when
            // ascending, after them when descending.
            const qint64 x = da->isValid() ? da->toMSecsSinceEpoch() : LLONG_MIN;
            const qint64 y = db->isValid() ? db->toMSecsSinceEpoch() : LLONG_MIN;
            result = x < y ? -1 : x > y ? 1 : 0;
        }
        break;
    }
    default:
        // Top-level rows compare their texts lowered once for the sort.
        result = keyed ? QString::localeAwareCompare(textKeys_[size_t(a->row())], textKeys_[size_t(b->row())])
                       : localeCompare(ta, tb);
    }
    // The only place where direction counts: 3 against 12 is -1, and a column marked csDown turns
    // it into 1.
    return c->Sorted == csDown ? -result : result;
}

} // namespace modules::framework
