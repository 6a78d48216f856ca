/*
 * Keeps the report form's combos and lists in case-insensitive order, hangs an ID on each item it
 * adds, and builds the selector frame and its dialog. A pick list runs through
 * FillListBoxFromList, which drops the entries that are not on offer, and then through FillSorted
 * into the dialog's list; the dialog leaves its outcome in Accepted. The frame only borrows its
 * pick list and count through pointers. IDs travel in the items' user role and come back through
 * AttachedData.
 */
#include "libs/reportmodule/fselector.h"

#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace reportmodule {

namespace {

bool lessText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }

QVariant attached(int32_t id, int32_t mlu, int32_t plv) {
    return QVariant::fromValue(TAttachedData{id, mlu, plv, QString()});
}

// Binary search for the place behind the last entry that does not sort after text, so equal texts
// stay in order of arrival. The entries must already be in lessText order. With Bar and Cafe
// present, "bar" gives place 1; an empty control gives 0.
template <class TextAt>
int sortedPosition(int count, const QString& text, TextAt textAt) {
    int lo = 0, hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (lessText(text, textAt(mid))) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

void sortEntries(std::vector<std::pair<QString, int32_t>>& entries) {
    // The sort is stable, so names that differ only in case, or not at all, keep the order of the
    // source list.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return lessText(a.first, b.first); });
}

} // namespace

TAttachedData AttachedData(const QVariant& itemData) {
    return itemData.canConvert<TAttachedData>() ? itemData.value<TAttachedData>() : TAttachedData();
}

void AddComboItem(QComboBox* combo, const QString& text, int32_t id, int32_t mlu, int32_t plv) {
    const int at = sortedPosition(combo->count(), text, [combo](int i) { return combo->itemText(i); });
    combo->insertItem(at, text, attached(id, mlu, plv));
}

void AddListItem(QListWidget* list, const QString& text, int32_t id, int32_t mlu, int32_t plv) {
    const int at = sortedPosition(list->count(), text, [list](int i) { return list->item(i)->text(); });
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, attached(id, mlu, plv));
    list->insertItem(at, item);
}

int ComboIndexOfID(QComboBox* combo, int32_t id) {
    int zero = -1;
    for (int i = 0; i < combo->count(); ++i) {
        // An item without attached data reads as ID 0 and so can become the fallback. With the IDs
        // 5, 0, 7 a search for 9 gives index 1.
        const int32_t itemId = AttachedData(combo->itemData(i)).ID;
        if (itemId == id) return i;
        if (itemId == 0) zero = i;
    }
    return zero >= 0 ? zero : 0;
}

void FillSorted(QComboBox* combo, std::vector<std::pair<QString, int32_t>> entries) {
    // The entries are appended to what the combo already holds, so it must be empty for the whole
    // to end up sorted.
    sortEntries(entries);
    combo->setUpdatesEnabled(false);
    for (const auto& [text, id] : entries) combo->addItem(text, attached(id, 0, 0));
    combo->setUpdatesEnabled(true);
}

void FillSorted(QListWidget* list, std::vector<std::pair<QString, int32_t>> entries) {
    sortEntries(entries);
    list->setUpdatesEnabled(false);
    for (const auto& [text, id] : entries) {
        auto* item = new QListWidgetItem(text);
        item->setData(Qt::UserRole, attached(id, 0, 0));
        list->addItem(item);
    }
    list->setUpdatesEnabled(true);
}

// ------------------------------------------------------------------ frame

TTfmeListSelector::TTfmeListSelector(QWidget* parent) : QFrame(parent) {
    // The selectors' hints: light blue, shown for 5 seconds.
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, QColor(164, 200, 240));
    // The tooltip palette belongs to the whole application, so the colour reaches other widgets'
    // hints too; the duration below is this frame's own.
    QToolTip::setPalette(tips);
    setToolTipDuration(5000);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(Panel1);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 2, 4, 2);
    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(Label1, 1);
    chbAll = new QCheckBox(QStringLiteral("All"), Panel1);
    chbAll->setObjectName(QStringLiteral("chbAll"));
    chbAll->setChecked(true);
    row->addWidget(chbAll, 0, Qt::AlignRight | Qt::AlignBottom);
    ltbSelected = new QListWidget(this);
    ltbSelected->setObjectName(QStringLiteral("ltbSelected"));
    ltbSelected->hide();
}

QString TTfmeListSelector::caption() const { return Label1->text(); }

void SetupListSelector(TTfmeListSelector* frame, std::vector<ReportListItem>* list, const QString& caption,
                       int* countField) {
    frame->Label1->setText(caption);
    frame->setToolTip(caption + QStringLiteral(" Selected: All"));
    frame->chbAll->setChecked(true);
    // Only the pointers are kept, so list and count must outlive the frame's use of them.
    // ltbSelected is not emptied here; readers therefore test chbAll before they take its entries.
    frame->sourceList = list;
    frame->countField = countField;
    frame->spare1 = frame->spare2 = 0;
    frame->setBackgroundRole(QPalette::Button);
    frame->setVisible(true);
}

// ------------------------------------------------------------------ dialog

TfrmSelector::TfrmSelector(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("frmSelector"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    ltbAvailable = new QListWidget(this);
    ltbAvailable->setObjectName(QStringLiteral("ltbAvailable"));
    ltbAvailable->setSelectionMode(QAbstractItemView::MultiSelection);
    ltbAvailable->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(ltbAvailable, 1);
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* buttons = new QHBoxLayout(Panel2);
    buttons->setContentsMargins(0, 0, 0, 0);
    btnOK = new QPushButton(QStringLiteral("OK"), Panel2);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), Panel2);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addWidget(Panel2);
    resize(169 + 8, 255 + 8);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSelector::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSelector::btnCancelClick);
    connect(ltbAvailable, &QListWidget::itemClicked, this, [this] { ltbAvailableClick(); });
}

void TfrmSelector::btnOKClick() {
    const int marked = int(ltbAvailable->selectedItems().size());
    // Marking nothing and marking everything both count as no selection. With 5 entries, 1 to 4
    // marks are accepted, 0 or 5 are not, so an accepted selection holds at least one entry.
    Accepted = marked != 0 && marked != ltbAvailable->count();
    close();
}

void TfrmSelector::btnCancelClick() {
    Accepted = false;
    close();
}

void TfrmSelector::ltbAvailableClick() {
    // The limit travels as the list's dynamic property "Tag"; when it was not set it reads as 0,
    // which means no limit. With a limit of 4 the fifth mark is taken back at once, because the
    // clicked item is the current one.
    const int limit = ltbAvailable->property("Tag").toInt();
    if (limit <= 0 || int(ltbAvailable->selectedItems().size()) <= limit) return;
    if (QListWidgetItem* item = ltbAvailable->currentItem()) item->setSelected(false);
}

void FillListBoxFromList(QListWidget* list, const std::vector<ReportListItem>& items, int count,
                         bool priceLevelsOfReport21) {
    list->clear();
    std::vector<std::pair<QString, int32_t>> entries;
    // A negative count is raised to 0 first, as it would turn into a huge size in the conversion.
    entries.reserve(size_t(std::max(0, count)));
    const int n = std::min(count, int(items.size()));
    for (int i = 0; i < n; ++i) {
        const ReportListItem& item = items[size_t(i)];
        // The rule for report 21 lets negative IDs through, the general one does not.
        const bool offered = priceLevelsOfReport21 ? (item.ID != 0 && item.ID != 11) : item.ID > 0;
        if (offered) entries.emplace_back(item.Name, item.ID);
    }
    FillSorted(list, std::move(entries));
}

} // namespace reportmodule
