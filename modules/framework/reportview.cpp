/*
 * Shows rows of typed values in a sortable column view and lets a director fill it. Fields
 * describe the values, a named view picks fields as columns, and each row stores its values by
 * field index; the model turns a column into a field through the active view, and a proxy above it
 * sorts. Three numbers must be kept apart: a row's index in Rows, its position on screen, and the
 * director's CurrentRow, the row being written. Fields come before view columns and row values,
 * since unknown field names are ignored there. During an update, sorting waits for EndUpdate.
 */
#include "modules/framework/reportview.h"

#include <cmath>
#include <QHeaderView>
#include <QStyledItemDelegate>

#include "framework/common/common.h"
#include "framework/common/exceptions.h"
#include "modules/framework/duallist.h"
#include "platform/datetime.h"

namespace modules::framework {

namespace {

// Qt's date pattern for a date format text of the Windows-era kind
// ("dd/mm/yyyy hh:nn"): "m" is the month, "n" the minute.
QString qtDateFormat(const QString& f) {
    QString out;
    for (QChar c : f) {
        // One pass over the characters matters: replacing n by m and then m by M would turn
        // minutes into months.
        if (c == QLatin1Char('m')) out += QLatin1Char('M');
        else if (c == QLatin1Char('n')) out += QLatin1Char('m');
        else out += c;
    }
    return out.isEmpty() ? QStringLiteral("dd/MM/yyyy") : out;
}

// For 0.00 the dot is at 1 and the size is 4, so 4 - 1 - 1 gives 2 decimals; without a dot there
// are none.
int decimalsOf(const QString& format) {
    const int dot = int(format.indexOf(QLatin1Char('.')));
    return dot < 0 ? 0 : int(format.size()) - dot - 1;
}

// Sorts by the view's sort field and not by the column given to sort(), so rows can be ordered by
// a field that no column shows.
class ReportProxy : public QSortFilterProxyModel {
public:
    explicit ReportProxy(TOvcDataReportView* v) : view_(v) {}
    bool lessThan(const QModelIndex& l, const QModelIndex& r) const override {
        const int f = view_->SortColumn();
        if (f < 0 || f >= int(view_->Fields.size())) return l.row() < r.row();
        const auto& a = view_->Rows[size_t(l.row())].values;
        const auto& b = view_->Rows[size_t(r.row())].values;
        // A row may hold fewer values than there are fields. A missing value counts as 0 among
        // numbers and dates and as empty text elsewhere.
        const QVariant va = size_t(f) < a.size() ? a[size_t(f)] : QVariant();
        const QVariant vb = size_t(f) < b.size() ? b[size_t(f)] : QVariant();
        switch (view_->Fields[size_t(f)].DataType) {
        case dtInteger:
        case dtFloat:
        case dtDateTime:
            return va.toDouble() < vb.toDouble();
        default:
            return QString::localeAwareCompare(va.toString().toLower(), vb.toString().toLower()) < 0;
        }
    }

private:
    TOvcDataReportView* view_;
};

// A selected cell is painted with the palette's highlight colours and not with the model's
// background and foreground, so the row's own selected colours are put into the palette here.
// Where the row sets none, the usual highlight remains.
class ReportDelegate : public QStyledItemDelegate {
public:
    explicit ReportDelegate(TOvcDataReportView* v) : QStyledItemDelegate(v), view_(v) {}
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(o, index);
        const int row = view_->Proxy()->mapToSource(index).row();
        if (row < 0 || !(o->state & QStyle::State_Selected)) return;
        const TCellColours c = view_->CellColours(row, true);
        if (c.background) o->palette.setColor(QPalette::Highlight, *c.background);
        if (c.font) o->palette.setColor(QPalette::HighlightedText, *c.font);
    }

private:
    TOvcDataReportView* view_;
};

// Colours are packed with red in the lowest byte: 255, 128, 0 becomes 0x0080FF. The answer is
// unpacked in the same order.
QColor contrast(const QColor& c) {
    const auto t = ::framework::TCommonGUI().ColourContrast(uint32_t(c.red()) | uint32_t(c.green()) << 8 |
                                                            uint32_t(c.blue()) << 16);
    return QColor(int(t & 0xFF), int((t >> 8) & 0xFF), int((t >> 16) & 0xFF));
}

} // namespace

// Stores the width and also resizes the column if this field belongs to the active view. Otherwise
// the stored width is applied when SetActiveView turns to its view.
void TOvcViewField::SetWidth(int w) {
    width_ = w;
    if (auto* v = qobject_cast<TOvcDataReportView*>(parent())) {
        if (TOvcView* a = v->Active())
            for (size_t i = 0; i < a->Fields.size(); ++i)
                if (a->Fields[i] == this) v->setColumnWidth(int(i), w);
    }
}

// ---- the model ----------------------------------------------------------------

int TReportViewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(view_->Rows.size());
}

int TReportViewModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    TOvcView* v = view_->Active();
    // One column is reported even without a view, because RowAt, PositionOf and the sorting all
    // address rows through column 0.
    return v && !v->Fields.empty() ? int(v->Fields.size()) : 1;
}

QVariant TReportViewModel::data(const QModelIndex& index, int role) const {
    // Rows can change before the model is told, for instance within an update, so an index may
    // point past the end.
    if (!index.isValid() || size_t(index.row()) >= view_->Rows.size()) return {};
    const int field = view_->FieldOfColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return field < 0 ? QVariant() : QVariant(view_->DisplayText(index.row(), field));
    case Qt::EditRole: {
        const auto& values = view_->Rows[size_t(index.row())].values;
        return field < 0 || size_t(field) >= values.size() ? QVariant() : values[size_t(field)];
    }
    case Qt::TextAlignmentRole:
        return field < 0 ? QVariant() : QVariant(int(view_->Fields[size_t(field)].Alignment | Qt::AlignVCenter));
    case Qt::BackgroundRole: {
        const auto c = view_->CellColours(index.row(), false);
        return c.background ? QVariant(*c.background) : QVariant();
    }
    case Qt::ForegroundRole: {
        const auto c = view_->CellColours(index.row(), false);
        return c.font ? QVariant(*c.font) : QVariant();
    }
    case Qt::FontRole: {
        const auto c = view_->CellColours(index.row(), false);
        // A row without styles gets no font, and the view's default applies. Otherwise the view's
        // own font is the base, so family and size stay the same.
        if (!c.bold && !c.italic && !c.underline && !c.strikeOut) return {};
        QFont f = view_->font();
        f.setBold(c.bold);
        f.setItalic(c.italic);
        f.setUnderline(c.underline);
        f.setStrikeOut(c.strikeOut);
        return f;
    }
    default:
        return {};
    }
}

QVariant TReportViewModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    const int field = view_->FieldOfColumn(section);
    if (field < 0) return {};
    if (role == Qt::DisplayRole) return view_->Fields[size_t(field)].Caption;
    if (role == Qt::ToolTipRole) return view_->Fields[size_t(field)].Hint;
    return {};
}

// ---- the view -----------------------------------------------------------------

TOvcDataReportView::TOvcDataReportView(QWidget* owner) : QTreeView(owner) {
    setObjectName(QStringLiteral("odvReview"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    model_ = new TReportViewModel(this);
    proxy_ = new ReportProxy(this);
    proxy_->setDynamicSortFilter(false);
    proxy_->setSourceModel(model_);
    setModel(proxy_);
    setItemDelegate(new ReportDelegate(this));
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    // A click on the sorted column turns the direction round, a click on another keeps it: after
    // field 2 descending, clicking field 0 sorts that descending too. Sorting is by field index,
    // so the column is translated first.
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        const int f = FieldOfColumn(column);
        if (f < 0 || !Fields[size_t(f)].CanSort) return;
        if (f == sortColumn_) SetSortDescending(!sortDescending_);
        else SetSortColumn(f);
    });
}

TOvcDataReportView::~TOvcDataReportView() = default;

TOvcView* TOvcDataReportView::ViewByName(const QString& name) const {
    if (name.isEmpty()) return nullptr;
    for (const auto& v : Views)
        if (v->Name == name) return v.get();
    return nullptr;
}

TOvcView* TOvcDataReportView::Active() const {
    // A view keeps its name; the one found is believed while it is listed.
    if (active_)
        for (const auto& v : Views)
            if (v.get() == active_) return active_;
    return active_ = ViewByName(activeView_);
}

// Goes from column to view field to field name to index in Fields. With fields Code, Name, Price
// and a view showing Price and Code, column 0 gives 2 and column 1 gives 0. A deleted view field
// or an unknown name gives -1.
int TOvcDataReportView::FieldOfColumn(int column) const {
    TOvcView* v = Active();
    if (!v || column < 0 || size_t(column) >= v->Fields.size() || !v->Fields[size_t(column)]) return -1;
    const QString& name = v->Fields[size_t(column)]->FieldName;
    for (size_t i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name == name) return int(i);
    return -1;
}

// Also rebuilds the columns when the name is already active, which AddViewField and
// ClearViewFields rely on. The remembered view is dropped before the reset, so that the column
// count comes from the new one, and the widths follow the reset, because the columns must exist
// first.
void TOvcDataReportView::SetActiveView(const QString& name) {
    activeView_ = ViewByName(name) ? name : QString();
    active_ = nullptr;
    model_->reset();
    if (TOvcView* v = Active())
        for (size_t i = 0; i < v->Fields.size(); ++i)
            if (v->Fields[i]) setColumnWidth(int(i), v->Fields[i]->Width());
}

void TOvcDataReportView::SetSortColumn(int field) {
    sortColumn_ = field;
    Resort();
}

void TOvcDataReportView::SetSortDescending(bool descending) {
    sortDescending_ = descending;
    Resort();
}

void TOvcDataReportView::Resort() {
    if (updates_ > 0) {
        dirty_ = true;
        return;
    }
    // The current row is kept as an index in Rows, which sorting does not change, and is looked up
    // again at its new position afterwards.
    const int current = CurrentRow();
    // Column -1 returns the proxy to the order of Rows; 0 is just a fixed column, since
    // ReportProxy reads the sort field itself.
    if (sortColumn_ < 0) proxy_->sort(-1);
    else proxy_->sort(0, sortDescending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
    if (current >= 0) SetCurrentRow(current);
}

void TOvcDataReportView::EndUpdate() {
    // Updates nest, and only the call that brings the count to 0 does the work. A surplus call
    // leaves it at 0.
    if (updates_ > 0) --updates_;
    if (updates_ == 0 && dirty_) {
        dirty_ = false;
        // The proxy takes the new rows unsorted and sorts them once below:
        // left attached, the views' reset would have it sort them while
        // mapping them, and then again.
        proxy_->setSourceModel(nullptr);
        // The resets drop the current row; a caller who wants it back can bracket the update with
        // StoreSelectedBookmark and RestoreSelectedBookmark.
        model_->reset();
        proxy_->sort(-1);
        proxy_->setSourceModel(model_);
        Resort();
    }
}

void TOvcDataReportView::AppendRow() {
    Rows.emplace_back();
    Rows.back().values.resize(Fields.size());
    if (updates_ > 0) dirty_ = true;
    else model_->rowsAppended(int(Rows.size()) - 1, int(Rows.size()) - 1);
}

// Turns a position on screen into an index in Rows; PositionOf does the reverse. With values 10,
// 30, 20 sorted ascending, RowAt(1) is 2 and PositionOf(2) is 1.
int TOvcDataReportView::RowAt(int position) const {
    const QModelIndex p = proxy_->index(position, 0);
    return p.isValid() ? proxy_->mapToSource(p).row() : -1;
}

int TOvcDataReportView::PositionOf(int row) const {
    if (row < 0 || size_t(row) >= Rows.size()) return -1;
    return proxy_->mapFromSource(model_->index(row, 0)).row();
}

int TOvcDataReportView::CurrentRow() const {
    const QModelIndex c = currentIndex();
    return c.isValid() ? proxy_->mapToSource(c).row() : -1;
}

void TOvcDataReportView::SetCurrentRow(int row) {
    if (row < 0 || size_t(row) >= Rows.size()) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex p = proxy_->mapFromSource(model_->index(row, 0));
    selectionModel()->setCurrentIndex(p, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TOvcDataReportView::SetMultiSelect(bool on) {
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

int TOvcDataReportView::SelectedCount() const { return int(selectionModel()->selectedRows().size()); }

QString TOvcDataReportView::DisplayText(int row, int field) const {
    const auto& values = Rows[size_t(row)].values;
    if (size_t(field) >= values.size() || !values[size_t(field)].isValid()) return {};
    const QVariant& v = values[size_t(field)];
    const TOvcField& f = Fields[size_t(field)];
    switch (f.DataType) {
    case dtInteger:
        return QString::number(v.toLongLong());
    case dtFloat:
        return QString::number(v.toDouble(), 'f', decimalsOf(f.Format));
    case dtDateTime: {
        const double d = v.toDouble();
        if (d <= 0) return {};
        return platform::fromDateTimeValue(d).toString(qtDateFormat(f.Format));
    }
    default:
        return v.toString();
    }
}

TCellColours TOvcDataReportView::CellColours(int row, bool selected) const {
    TCellColours out;
    if (row < 0 || size_t(row) >= Rows.size()) return out;
    const TDataStorage* h = Rows[size_t(row)].holder.get();
    if (!h) return out;
    const auto& d = h->DisplayInformation;
    // The selected background counts only if a normal one is set as well; without it the usual
    // highlight stays. The font below goes further: with a normal colour but no selected one, a
    // selected row takes the contrast of the normal colour.
    if (d.UseBackgroundColour) {
        if (!selected) out.background = d.BackgroundColour;
        else if (d.UseSelectedBackgroundColour) out.background = d.SelectedBackgroundColour;
    }
    if (d.UseFontColour) {
        if (!selected) out.font = d.FontColour;
        else out.font = d.UseSelectedFontColour ? d.SelectedFontColour : contrast(d.FontColour);
    }
    out.bold = d.FontBold;
    out.italic = d.FontItalic;
    out.underline = d.FontUnderline;
    out.strikeOut = d.FontStrikeOut;
    return out;
}

// ---- the director -------------------------------------------------------------

TOrpheusReportViewDirector::TOrpheusReportViewDirector(TOvcDataReportView* view) : ReportView(view) {}
TOrpheusReportViewDirector::~TOrpheusReportViewDirector() = default;

bool TOrpheusReportViewDirector::addField(const QString& name, const QString& caption, int width, TOvcDataType type,
                                          Qt::Alignment a, const QString& format) {
    if (!ValidateFieldName(name)) return false;
    TOvcField f;
    f.Name = name;
    f.Caption = caption;
    f.Hint = caption;
    f.DefaultWidth = width;
    f.DataType = type;
    f.Alignment = a;
    f.Format = format;
    ReportView->Fields.push_back(f);
    // Rows that exist already get an empty value for the new field, so values and Fields keep
    // matching by index.
    for (auto& r : ReportView->Rows) r.values.resize(ReportView->Fields.size());
    return true;
}

bool TOrpheusReportViewDirector::AddField(const QString& field, const QString& caption, int width, bool right) {
    return addField(field, caption, width, dtString, right ? Qt::AlignRight : Qt::AlignLeft, {});
}

bool TOrpheusReportViewDirector::AddFieldInteger(const QString& field, const QString& caption, int width, bool) {
    return addField(field, caption, width, dtInteger, Qt::AlignRight, {});
}

bool TOrpheusReportViewDirector::AddFieldFloat(const QString& field, const QString& caption, int width, int decimals) {
    return addField(field, caption, width, dtFloat, Qt::AlignRight,
                    ::framework::Common().Convert.StringForFormatFloat(decimals));
}

bool TOrpheusReportViewDirector::AddFieldDateTime(const QString& field, const QString& caption, int width,
                                                  const QString& format, bool) {
    return addField(field, caption, width, dtDateTime, Qt::AlignLeft, format);
}

// CanSort limits header clicks only, so a field switched off there can still be sorted from code.
// The direction stays as it was, and an unknown field changes nothing.
bool TOrpheusReportViewDirector::SortField(const QString& field, bool) {
    TOvcField* f = FieldByName(field);
    if (!f) return true;
    const bool canSort = f->CanSort;
    f->CanSort = true;
    ReportView->SetSortColumn(FieldIndex(field));
    f->CanSort = canSort;
    return true;
}

bool TOrpheusReportViewDirector::ClearFields() {
    // Rows go first, because their values are stored by field index.
    ClearRows();
    ReportView->Fields.clear();
    ReportView->RowsChanged();
    return true;
}

bool TOrpheusReportViewDirector::AddView(const QString& view, const QString& title) {
    auto v = std::make_unique<TOvcView>();
    v->Name = view;
    v->Title = title;
    ReportView->Views.push_back(std::move(v));
    return true;
}

bool TOrpheusReportViewDirector::ClearViews() {
    // No view is active while the view fields are deleted. They are children of the report view,
    // so dropping the pointers to them alone would leave them alive.
    ReportView->SetActiveView({});
    for (auto& v : ReportView->Views)
        for (auto& f : v->Fields) delete f.data();
    ReportView->Views.clear();
    return true;
}

bool TOrpheusReportViewDirector::AddViewField(const QString& view, const QString& field) {
    TOvcView* v = ViewByName(view);
    TOvcField* f = FieldByName(field);
    if (!v || !f) return true;
    auto* vf = new TOvcViewField(ReportView);
    const QString stem = QStringLiteral("VIEW") + view + QStringLiteral("FIELD") + field;
    // Looks for the first free number: a field Code added twice to view Main becomes
    // VIEWMainFIELDCode1 and VIEWMainFIELDCode2.
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        if (!ReportView->findChild<TOvcViewField*>(name, Qt::FindDirectChildrenOnly)) {
            vf->setObjectName(name);
            break;
        }
    }
    vf->FieldName = f->Name;
    vf->ShowHint = true;
    vf->OwnerDraw = false;
    // The field is not in the view's list yet, so this only stores the width; the columns are
    // rebuilt below if the view is active.
    vf->SetWidth(f->DefaultWidth);
    v->Fields.push_back(vf);
    if (ReportView->ActiveView() == view) ReportView->SetActiveView(view);
    return true;
}

bool TOrpheusReportViewDirector::AddViewAllFields(const QString& view) {
    const auto fields = ReportView->Fields;
    for (const auto& f : fields) AddViewField(view, f.Name);
    return true;
}

bool TOrpheusReportViewDirector::ModifyViewFieldsUsingDualList(const QString& view, const QStringList&) {
    const QString active = ReportView->ActiveView();
    // With no view active, columns can be taken out and added without a rebuild at each step. The
    // old view returns at the end, also after a cancel.
    ReportView->SetActiveView({});
    if (TOvcView* v = ViewByName(view)) {
        QStringList selected, available;
        for (const auto& vf : v->Fields) {
            if (!vf) continue;
            if (TOvcField* f = FieldByName(vf->FieldName)) selected << f->Caption;
        }
        for (const auto& f : ReportView->Fields)
            if (!selected.contains(f.Caption)) available << f.Caption;
        TDualListDialogMgr mgr;
        mgr.SetAvailableList(DualItems(available));
        mgr.SetSelectedList(DualItems(selected));
        if (mgr.Manage()) {
            const QStringList chosen = DualTexts(mgr.GetSelectedList());
            ClearViewFields(view);
            // The dialog deals in captions, so fields need different ones: the first match is
            // taken. The order chosen becomes the column order, and widths start from the defaults
            // again.
            for (const QString& caption : chosen)
                for (const auto& f : ReportView->Fields)
                    if (f.Caption == caption) {
                        AddViewField(view, f.Name);
                        break;
                    }
        }
    }
    ReportView->SetActiveView(active);
    return true;
}

bool TOrpheusReportViewDirector::ClearViewFields(const QString& view) {
    TOvcView* v = ViewByName(view);
    if (!v) return true;
    try {
        while (!v->Fields.empty()) {
            delete v->Fields.back().data();
            v->Fields.pop_back();
        }
    } catch (...) {
        throw ::framework::Exception(QStringLiteral("Error deleting View Field."));
    }
    if (ReportView->ActiveView() == view) ReportView->SetActiveView(view);
    return true;
}

bool TOrpheusReportViewDirector::SetView(const QString& view) {
    ReportView->SetActiveView({});
    ReportView->SetActiveView(view);
    return true;
}

// CurrentRow is the row that the AddRowValue and SetRow methods write to. It is separate from the
// selected row, which the view's own CurrentRow() returns.
bool TOrpheusReportViewDirector::AddRow() {
    ReportView->AppendRow();
    CurrentRow = int(ReportView->Rows.size()) - 1;
    return true;
}

bool TOrpheusReportViewDirector::AddRowValue(const QString& field, const QString& text) {
    const int f = FieldIndex(field);
    // Without a row or for an unknown field the value is dropped, and the answer is still true;
    // the other AddRowValue methods do the same.
    if (CurrentRow < 0 || f < 0) return true;
    ReportView->Rows[size_t(CurrentRow)].values[size_t(f)] = text;
    return true;
}

bool TOrpheusReportViewDirector::AddRowValueAsInteger(const QString& field, qint64 value) {
    const int f = FieldIndex(field);
    if (CurrentRow < 0 || f < 0) return true;
    ReportView->Rows[size_t(CurrentRow)].values[size_t(f)] = value;
    return true;
}

bool TOrpheusReportViewDirector::AddRowValueAsFloat(const QString& field, double value) {
    const int f = FieldIndex(field);
    if (CurrentRow < 0 || f < 0) return true;
    // NaN and infinity are refused; NaN compares false with every number, so lessThan could give
    // no consistent order.
    if (!std::isfinite(value))
        throw ::framework::Exception(QStringLiteral("Cannot assign Float value to listview column #") + QString::number(f));
    ReportView->Rows[size_t(CurrentRow)].values[size_t(f)] = value;
    return true;
}

// Here unusable values become 0 instead of raising an exception. The test is written as not
// greater than 0 so that NaN is caught too.
bool TOrpheusReportViewDirector::AddRowValueAsDateTime(const QString& field, platform::TDateTime value) {
    const int f = FieldIndex(field);
    if (CurrentRow < 0 || f < 0) return true;
    // 0 stands for "no date": also for NaN and past 31 December 9999.
    if (!(value > 0) || value >= 2958466.0) value = 0;
    ReportView->Rows[size_t(CurrentRow)].values[size_t(f)] = value;
    return true;
}

// Removes the holder, and with it the row's colours, font style and tag; the setters for those
// then do nothing until SetRowDataStorage makes a new one.
bool TOrpheusReportViewDirector::SetRowData(void* object) {
    if (CurrentRow < 0) return true;
    auto& r = ReportView->Rows[size_t(CurrentRow)];
    r.holder.reset();
    r.data = object;
    return true;
}

TDataStorage* TOrpheusReportViewDirector::currentHolder() const {
    if (CurrentRow < 0 || size_t(CurrentRow) >= ReportView->Rows.size()) return nullptr;
    return ReportView->Rows[size_t(CurrentRow)].holder.get();
}

// Has to follow AddRow and come before the colour, font and tag setters, which write into the
// holder made here. A second call starts with a fresh holder.
bool TOrpheusReportViewDirector::SetRowDataStorage(void* object) {
    if (CurrentRow < 0) return true;
    auto& r = ReportView->Rows[size_t(CurrentRow)];
    r.holder = std::make_unique<TDataStorage>(object);
    r.data = object;
    return true;
}

bool TOrpheusReportViewDirector::SetRowBackgroundColour(const QColor& colour) {
    if (TDataStorage* h = currentHolder()) {
        // The colour counts only with its Use flag, which CellColours checks, so the colour
        // setters write the two together.
        h->DisplayInformation.BackgroundColour = colour;
        h->DisplayInformation.UseBackgroundColour = true;
    }
    return true;
}

bool TOrpheusReportViewDirector::SetRowBackgroundSelectedColour(const QColor& colour) {
    if (TDataStorage* h = currentHolder()) {
        h->DisplayInformation.SelectedBackgroundColour = colour;
        h->DisplayInformation.UseSelectedBackgroundColour = true;
    }
    return true;
}

bool TOrpheusReportViewDirector::SetRowFontColour(const QColor& colour) {
    if (TDataStorage* h = currentHolder()) {
        h->DisplayInformation.FontColour = colour;
        h->DisplayInformation.UseFontColour = true;
    }
    return true;
}

bool TOrpheusReportViewDirector::SetRowFontSelectedColour(const QColor& colour) {
    if (TDataStorage* h = currentHolder()) {
        h->DisplayInformation.SelectedFontColour = colour;
        h->DisplayInformation.UseSelectedFontColour = true;
    }
    return true;
}

bool TOrpheusReportViewDirector::SetRowFontStyle(bool bold, bool italic, bool underline, bool strikeOut) {
    if (TDataStorage* h = currentHolder()) {
        auto& d = h->DisplayInformation;
        d.FontBold = bold;
        d.FontItalic = italic;
        d.FontUnderline = underline;
        d.FontStrikeOut = strikeOut;
    }
    return true;
}

bool TOrpheusReportViewDirector::SetRowTagString(const QString& text) {
    if (TDataStorage* h = currentHolder()) h->Tag = text;
    return true;
}

bool TOrpheusReportViewDirector::ClearRows() {
    ClearRowsData();
    // Sort field and direction are read before the rows go and applied again afterwards, so
    // clearing does not lose the chosen order.
    const int column = ReportView->SortColumn();
    const bool descending = ReportView->SortDescending();
    ReportView->Rows.clear();
    CurrentRow = -1;
    ReportView->RowsChanged();
    ReportView->SetSortDescending(descending);
    ReportView->SetSortColumn(column);
    return true;
}

bool TOrpheusReportViewDirector::ClearRowsData() {
    for (auto& r : ReportView->Rows) {
        r.data = nullptr;
        r.holder.reset();
    }
    return true;
}

bool TOrpheusReportViewDirector::BeginUpdate() {
    ReportView->BeginUpdate();
    return true;
}

// With false the update stays open, so each BeginUpdate needs one call with true.
bool TOrpheusReportViewDirector::EndUpdate(bool flag) {
    if (flag) ReportView->EndUpdate();
    return true;
}

bool TOrpheusReportViewDirector::SelectFirstItem() {
    ReportView->SetCurrentRow(ReportView->RowAt(0));
    return true;
}

bool TOrpheusReportViewDirector::SelectLastItem() {
    throw ::framework::Exception(QStringLiteral("Abstract Error"));
}

bool TOrpheusReportViewDirector::SelectNextItem(bool wrap) {
    const int count = int(ReportView->Rows.size());
    const int pos = ReportView->PositionOf(ReportView->CurrentRow());
    // Must come before the next test: with no rows, pos and count - 1 are both -1 and would match.
    if (count == 0) return false;
    if (pos == count - 1) {
        if (!wrap) return false;
        ReportView->SetCurrentRow(ReportView->RowAt(0));
        return true;
    }
    // No current row, pos -1, leads to the first one. With 3 rows, position 0 leads to 1, while
    // position 2 was dealt with above and goes back to 0 only with wrap.
    ReportView->SetCurrentRow(ReportView->RowAt(pos < 0 ? 0 : pos + 1));
    return true;
}

// Goes by position on screen. Without rows both sides are -1, so this and IsCurrentItemLast answer
// true; with rows but none current they answer false.
bool TOrpheusReportViewDirector::IsCurrentItemFirst() {
    return ReportView->CurrentRow() == ReportView->RowAt(0);
}

bool TOrpheusReportViewDirector::IsCurrentItemLast() {
    return ReportView->CurrentRow() == ReportView->RowAt(int(ReportView->Rows.size()) - 1);
}

// The pointer goes into Fields and holds only until a field is added or the fields are cleared.
TOvcField* TOrpheusReportViewDirector::FieldByName(const QString& name) const {
    const int i = FieldIndex(name);
    return i < 0 ? nullptr : &ReportView->Fields[size_t(i)];
}

int TOrpheusReportViewDirector::FieldIndex(const QString& name) const {
    for (size_t i = 0; i < ReportView->Fields.size(); ++i)
        if (ReportView->Fields[i].Name == name) return int(i);
    return -1;
}

bool TOrpheusReportViewDirector::FieldInView(const QString& view, const QString& field) const {
    TOvcView* v = ViewByName(view);
    if (!v) return false;
    for (const auto& vf : v->Fields)
        if (vf && vf->FieldName == field) return true;
    return false;
}

bool TOrpheusReportViewDirector::SetViewFieldsOwnerDraw(const QString& view) {
    if (TOvcView* v = ViewByName(view))
        for (auto& vf : v->Fields)
            if (vf) vf->OwnerDraw = true;
    return true;
}

QString TOrpheusReportViewDirector::GetViewFieldsAsString(const QString& view) const {
    TOvcView* v = ViewByName(view);
    if (!v) return {};
    QStringList names;
    for (const auto& vf : v->Fields)
        if (vf) names << vf->FieldName;
    return names.join(QLatin1Char(';'));
}

void TOrpheusReportViewDirector::SetViewFieldsAsString(const QString& view, const QString& text) {
    const QString active = ReportView->ActiveView();
    ReportView->SetActiveView({});
    QStringList pieces = text.split(QLatin1Char(';'));
    // A closing semicolon gives one empty piece, which is dropped: Code;Price; names two fields.
    // Empty text names none, so the view ends up without columns.
    if (!pieces.isEmpty() && pieces.back().isEmpty()) pieces.removeLast();
    ClearViewFields(view);
    for (const QString& p : pieces) AddViewField(view, p);
    ReportView->SetActiveView(active);
}

bool TOrpheusReportViewDirector::SetViewFieldsVisible(const QString& view) {
    TOvcView* v = ViewByName(view);
    if (!v) return true;
    for (auto it = v->Fields.rbegin(); it != v->Fields.rend(); ++it) {
        // Only columns narrower than 10 are reset: 4 goes back to the field's default width, 10
        // stays.
        if (!*it || (*it)->Width() >= 10) continue;
        if (TOvcField* f = FieldByName((*it)->FieldName)) (*it)->SetWidth(f->DefaultWidth);
    }
    return true;
}

void TOrpheusReportViewDirector::SetFieldSortOff(const QString& field) {
    if (TOvcField* f = FieldByName(field)) f->CanSort = false;
}

// Remembers the row by its displayed text, not its index, so that it can be found after the rows
// are filled anew. With nothing selected, an earlier bookmark stays.
void TOrpheusReportViewDirector::StoreSelectedBookmark(const QString& field) {
    const int f = FieldIndex(field);
    const int row = ReportView->CurrentRow();
    if (f < 0 || row < 0) return;
    BookmarkField = field;
    BookmarkValue = ReportView->DisplayText(row, f);
}

bool TOrpheusReportViewDirector::RestoreSelectedBookmark() {
    const int f = FieldIndex(BookmarkField);
    if (f < 0) return false;
    ReportView->SetCurrentRow(-1);
    ReportView->setCurrentIndex({});
    // Goes through Rows in stored order, not screen order, and takes the first match, so the
    // bookmark field should tell rows apart. Without a match nothing is selected.
    for (size_t r = 0; r < ReportView->Rows.size(); ++r)
        if (ReportView->DisplayText(int(r), f) == BookmarkValue) {
            ReportView->SetCurrentRow(int(r));
            return true;
        }
    return false;
}

bool TOrpheusReportViewDirector::ChangeFieldCaption(const QString& field, const QString& caption) {
    if (!ValidateFieldName(field)) return false;
    TOvcField* f = FieldByName(field);
    if (!f) return false;
    f->Caption = caption;
    ReportView->RowsChanged();
    return true;
}

// Takes an index in Rows; a position on screen has to go through RowAt first. The type of the
// object is for the caller to know.
void* TOrpheusReportViewDirector::RowObject(int row) const {
    if (row < 0 || size_t(row) >= ReportView->Rows.size()) return nullptr;
    return ReportView->Rows[size_t(row)].data;
}

TDataStorage* TOrpheusReportViewDirector::RowHolder(int row) const {
    if (row < 0 || size_t(row) >= ReportView->Rows.size()) return nullptr;
    return ReportView->Rows[size_t(row)].holder.get();
}

} // namespace modules::framework
