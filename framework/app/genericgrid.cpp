#include "framework/app/genericgrid.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

#include "tillstore/attacheddata.h"

namespace framework {

TGenericGrid::TGenericGrid(QWidget* owner) : QTableWidget(2, 3, owner) {
    setObjectName(QStringLiteral("GenericGrid"));
    setShowGrid(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(18);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setGeometry(8, 8, 207, 300);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    PopupMenu->addAction(QStringLiteral("A&dd"))->setShortcut(QKeySequence(QStringLiteral("Shift+Ins")));
    PopupMenu->addAction(QStringLiteral("&Del"))->setShortcut(QKeySequence(QStringLiteral("Del")));
    PopupMenu->addSeparator();
    PopupMenu->addAction(QStringLiteral("Sort &Ascending"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    PopupMenu->addAction(QStringLiteral("Sort &Descending"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
}

int32_t TGenericGrid::RowData(int row) const {
    const QTableWidgetItem* it = row >= 0 ? item(row, 0) : nullptr;
    if (!it) return 0;
    const QVariant v = it->data(Qt::UserRole);
    if (v.metaType() != QMetaType::fromType<tillstore::TAttachedData*>()) return 0;
    const auto* d = v.value<tillstore::TAttachedData*>();
    return d ? d->ID : 0;
}

bool TGenericGrid::CanSelectCell(int row, int column) const {
    if (column != 2 || row < 1 || row >= rowCount()) return false;
    const QTableWidgetItem* it = item(row, 0);
    if (!it) return false;
    const QVariant v = it->data(Qt::UserRole);
    return v.metaType() == QMetaType::fromType<tillstore::TAttachedData*>() && v.value<tillstore::TAttachedData*>();
}

bool TGenericGrid::SelectCell(int row, int column) {
    if (!CanSelectCell(row, column)) return false;
    if (row != row_) DoChange(row);
    row_ = row;
    setCurrentCell(row, column);
    return true;
}

void TGenericGrid::DoChange(int newRow) {
    if (OnRowChange) OnRowChange(this, row_, RowData(row_), newRow, RowData(newRow));
}

void TGenericGrid::mousePressEvent(QMouseEvent* e) {
    const QModelIndex at = indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton) {
        // Only the cells the rule allows take the click.
        if (at.isValid()) SelectCell(at.row(), at.column());
        e->accept();
        return;
    }
    QTableWidget::mousePressEvent(e);
}

void TGenericGrid::contextMenuEvent(QContextMenuEvent* e) { PopupMenu->popup(e->globalPos()); }

} // namespace framework
