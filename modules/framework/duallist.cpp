/*
 * Lets the user sort texts into two lists by moving items between two list widgets, which
 * themselves hold the data while the dialog lives. The fill and read helpers carry text and object
 * into and out of a widget. A click or double click moves items at once, then SetItem picks the
 * next row and SetButtons brings the buttons into line. Execute applies the captions, shows the
 * dialog and reports whether it was accepted. It does not undo moves after a cancel, so a caller
 * should use the lists only when it returns true.
 */
#include "modules/framework/duallist.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/common/prompter.h"

namespace modules::framework {

// Order and duplicates are kept. Each item gets an invalid QVariant, which stands for no object.
TDualItems DualItems(const QStringList& texts) {
    TDualItems out;
    for (const QString& t : texts) out.append({t, {}});
    return out;
}

QStringList DualTexts(const TDualItems& items) {
    QStringList out;
    for (const auto& i : items) out << i.text;
    return out;
}

// The static is built on first use, and the returned reference lets a caller assign to it. It
// starts empty, which Execute takes as no hook. It is shared by all dialogs in the process, so
// whoever sets it must empty it afterwards.
std::function<int(TDualListDialog&)>& DualListShowHook() {
    static std::function<int(TDualListDialog&)> hook;
    return hook;
}

namespace {

QToolButton* speed(QWidget* owner, const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(owner);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

void fill(QListWidget* list, const TDualItems& items) {
    // clear deletes the old items, so pointers to them must not be kept across a call. The new
    // rows stay in the given order in DstList, while SrcList places them by text.
    list->clear();
    for (const auto& i : items) {
        auto* it = new QListWidgetItem(i.text);
        it->setData(Qt::UserRole, i.object);
        list->addItem(it);
    }
}

TDualItems read(const QListWidget* list) {
    TDualItems out;
    // Rows are read from top to bottom, so the result for DstList has the order the user gave it
    // with the up and down buttons.
    for (int i = 0; i < list->count(); ++i) out.append({list->item(i)->text(), list->item(i)->data(Qt::UserRole)});
    return out;
}

} // namespace

TDualListDialog::TDualListDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("DualListDlg"));
    setWindowTitle(DialogCaption);
    SrcLabel = new QLabel(SourceCaption, this);
    SrcLabel->setObjectName(QStringLiteral("SrcLabel"));
    DstLabel = new QLabel(DestinationCaption, this);
    DstLabel->setObjectName(QStringLiteral("DstLabel"));
    SrcList = new QListWidget(this);
    SrcList->setObjectName(QStringLiteral("SrcList"));
    // With sorting on, addItem puts an item at its place by text, so items coming back from
    // DstList need no sorting step of their own.
    SrcList->setSortingEnabled(true);
    SrcList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SrcList->setToolTip(QStringLiteral("Items available for selection."));
    DstList = new QListWidget(this);
    DstList->setObjectName(QStringLiteral("DstList"));
    DstList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DstList->setToolTip(QStringLiteral("Items selected."));
    for (int i = 1; i <= 5; ++i) SrcList->addItem(QStringLiteral("Item%1").arg(i));
    IncludeBtn = speed(this, "IncludeBtn", QStringLiteral(">"), QStringLiteral("Move item to selected list."));
    IncAllBtn = speed(this, "IncAllBtn", QStringLiteral(">>"), QStringLiteral("Move all items to selected list."));
    ExcludeBtn = speed(this, "ExcludeBtn", QStringLiteral("<"), QStringLiteral("Return item to available list."));
    ExAllBtn = speed(this, "ExAllBtn", QStringLiteral("<<"), QStringLiteral("Return all items to available list."));
    btnMoveUp = speed(this, "btnMoveUp", QStringLiteral("/\\"), QStringLiteral("Move item upwards in the selected list."));
    btnMoveDown = speed(this, "btnMoveDown", QStringLiteral("\\/"), QStringLiteral("Move item downwards in the selected list."));
    // These four match an empty DstList. SetButtons works the states out afresh after each move
    // and at the start of Execute.
    ExcludeBtn->setEnabled(false);
    ExAllBtn->setEnabled(false);
    btnMoveUp->setEnabled(false);
    btnMoveDown->setEnabled(false);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setVisible(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(SrcLabel, 0, 0);
    grid->addWidget(DstLabel, 0, 2);
    grid->addWidget(SrcList, 1, 0);
    auto* mid = new QVBoxLayout;
    for (QToolButton* b : {IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn}) mid->addWidget(b);
    mid->addStretch();
    grid->addLayout(mid, 1, 1);
    grid->addWidget(DstList, 1, 2);
    auto* updown = new QVBoxLayout;
    updown->addWidget(btnMoveUp);
    updown->addWidget(btnMoveDown);
    updown->addStretch();
    grid->addLayout(updown, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    grid->addLayout(buttons, 2, 0, 1, 4);

    connect(IncludeBtn, &QToolButton::clicked, this, &TDualListDialog::IncludeBtnClick);
    connect(ExcludeBtn, &QToolButton::clicked, this, &TDualListDialog::ExcludeBtnClick);
    connect(IncAllBtn, &QToolButton::clicked, this, &TDualListDialog::IncAllBtnClick);
    connect(ExAllBtn, &QToolButton::clicked, this, &TDualListDialog::ExcAllBtnClick);
    connect(btnMoveUp, &QToolButton::clicked, this, &TDualListDialog::btnMoveUpClick);
    connect(btnMoveDown, &QToolButton::clicked, this, &TDualListDialog::btnMoveDownClick);
    // The signal's item is dropped: a double click moves whatever is selected, just as the button
    // does.
    connect(SrcList, &QListWidget::itemDoubleClicked, this, [this] { IncludeBtnClick(); });
    connect(DstList, &QListWidget::itemDoubleClicked, this, [this] { ExcludeBtnClick(); });
    // Up and down depend on the selection in DstList, so a plain click on a row there has to
    // refresh the buttons too.
    connect(DstList, &QListWidget::itemSelectionChanged, this, &TDualListDialog::SetButtons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TDualItems TDualListDialog::GetList1() const { return read(SrcList); }
void TDualListDialog::SetList1(const TDualItems& items) { fill(SrcList, items); }
TDualItems TDualListDialog::GetList2() const { return read(DstList); }
void TDualListDialog::SetList2(const TDualItems& items) { fill(DstList, items); }

// Gives the topmost selected row, or -1 when nothing is selected. SetItem accepts that -1.
int TDualListDialog::GetFirstSelection(QListWidget* list) const {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) return i;
    return -1;
}

void TDualListDialog::MoveSelected(QListWidget* from, QListWidget* to) {
    // Goes from the bottom up because takeItem shifts the later rows. With rows 1 and 2 selected,
    // taking 2 first leaves row 1 where it was; going upwards would skip a row.
    for (int i = from->count() - 1; i >= 0; --i) {
        if (!from->item(i)->isSelected()) continue;
        // takeItem hands over ownership, so the item must be added to the other list or it would
        // leak. Its object moves along with it.
        QListWidgetItem* it = from->takeItem(i);
        it->setSelected(false);
        to->addItem(it);
    }
}

void TDualListDialog::SetItem(QListWidget* list, int index) {
    list->setFocus();
    list->clearSelection();
    if (list->count() > 0) {
        // Brings the index into range. If row 4 of 5 was moved away, 4 rows are left and index 4
        // becomes 3. An index of -1 becomes 0, so the first row gets selected.
        if (index < 0) index = 0;
        if (index > list->count() - 1) index = list->count() - 1;
        list->item(index)->setSelected(true);
        // NoUpdate moves the current row without touching the selection made just above.
        list->setCurrentRow(index, QItemSelectionModel::NoUpdate);
    }
    // Called directly because a change in SrcList sends no signal to SetButtons, and an empty list
    // selects nothing.
    SetButtons();
}

void TDualListDialog::IncludeBtnClick() {
    // Must be read before the move, which takes the selected rows away. If rows 1 and 3 go, row 1
    // is selected next, which was row 2 before.
    const int index = GetFirstSelection(SrcList);
    MoveSelected(SrcList, DstList);
    SetItem(SrcList, index);
}

void TDualListDialog::ExcludeBtnClick() {
    const int index = GetFirstSelection(DstList);
    MoveSelected(DstList, SrcList);
    SetItem(DstList, index);
}

void TDualListDialog::IncAllBtnClick() {
    // Taking row 0 until the list is empty appends the items in the order they were shown.
    while (SrcList->count() > 0) {
        QListWidgetItem* it = SrcList->takeItem(0);
        it->setSelected(false);
        DstList->addItem(it);
    }
    SetItem(SrcList, 0);
}

void TDualListDialog::ExcAllBtnClick() {
    while (DstList->count() > 0) {
        QListWidgetItem* it = DstList->takeItem(0);
        it->setSelected(false);
        SrcList->addItem(it);
    }
    SetItem(DstList, 0);
}

void TDualListDialog::btnMoveUpClick() {
    const int i = GetFirstSelection(DstList);
    // Covers both no selection (-1) and the top row (0). With several rows selected, only the
    // topmost moves.
    if (i <= 0) return;
    QListWidgetItem* it = DstList->takeItem(i);
    DstList->insertItem(i - 1, it);
    SetItem(DstList, i - 1);
}

void TDualListDialog::btnMoveDownClick() {
    const int i = GetFirstSelection(DstList);
    if (i < 0 || i >= DstList->count() - 1) return;
    QListWidgetItem* it = DstList->takeItem(i);
    // The index counts rows after the removal. In A, B, C with A selected, taking A leaves B, C,
    // and inserting at 1 gives B, A, C.
    DstList->insertItem(i + 1, it);
    SetItem(DstList, i + 1);
}

void TDualListDialog::SetButtons() {
    const bool src = SrcList->count() > 0;
    const bool dst = DstList->count() > 0;
    IncludeBtn->setEnabled(src);
    IncAllBtn->setEnabled(src);
    ExcludeBtn->setEnabled(dst);
    ExAllBtn->setEnabled(dst);
    // Looks at the selection alone, not at its position. On the top or bottom row the click
    // handlers simply return.
    const bool sel = !DstList->selectedItems().isEmpty();
    btnMoveUp->setEnabled(sel);
    btnMoveDown->setEnabled(sel);
}

bool TDualListDialog::Execute() {
    try {
        // The captions and HelpVisible are plain fields that may be set after construction, so
        // they reach the widgets only here.
        setWindowTitle(DialogCaption);
        SrcLabel->setText(SourceCaption);
        DstLabel->setText(DestinationCaption);
        HelpBtn->setVisible(HelpVisible);
        SetButtons();
        const auto& hook = DualListShowHook();
        // A hook that is set takes precedence over ShowModal. Either one must return a QDialog
        // result code, as anything but Accepted counts as a cancel.
        const int result = hook ? hook(*this) : ShowModal(*this);
        return result == QDialog::Accepted;
    } catch (const std::exception&) {
        // Counted as cancelled: the caller keeps its columns as they were.
        ::framework::prompter().show(::framework::BoxKind::Error, QStringLiteral("Error occurred in dual list dialog."), 0);
        return false;
    }
}

// The dialog has no parent widget, so the manager owns it and deletes it in its destructor.
TDualListDialogMgr::TDualListDialogMgr() : Dialog(new TDualListDialog(nullptr)) {
    Dialog->DialogCaption = QStringLiteral("Select Items");
    Dialog->SourceCaption = QStringLiteral("Available");
    Dialog->DestinationCaption = QStringLiteral("Selected");
    Dialog->HelpVisible = false;
}

TDualListDialogMgr::~TDualListDialogMgr() { delete Dialog; }

} // namespace modules::framework
