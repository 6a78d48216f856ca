/*
 * Collects the text of print jobs in a window, one row per job, so that the operator can send it
 * to another printer, save it, print it or delete it. The three Add methods take apart differently
 * laid out messages and pass them to addChunk, which joins consecutive chunks for the same source,
 * destination and port until a short one ends the job. The bytes of a job are kept under the user
 * role of its data column; the memo on top just shows them, and saving, printing and sending read
 * the bytes through RowData. A single pointer tracks the one open window.
 */
#include "updates/fPrinterError.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "components/treelistwrapper.h"
#include "platform/cp1252.h"
#include "platform/printing.h"
#include "platform/programfolder.h"
#include "services/registry.h"
#include "tillstore/activetills.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"
#include "tillstore/receipttext.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"
#include "tillstore/tilltexts.h"

namespace updates {

namespace {

// Set by the constructor and cleared when the window is closed or destroyed. It is null while no
// window is open, so callers of Instance must test for that.
TfrmPrinterError* current = nullptr;

constexpr int ChunkFull = 250;       // a chunk this long is followed by more
constexpr int DataLimit = 800;       // characters kept of one chunk's escaped text
constexpr int PrinterKind = 9;       // bits 16-23 of a printer item ID
const QString OtherPrinter = QStringLiteral("OtherPrinter");
const QString Rule = QString(41, QLatin1Char('='));

// Till 12 with port 2 gives 0x0209000C. SendSelected takes the till from the low 16 bits and the
// port from the top 8, and the same number is stored as the remembered printer.
int32_t printerId(uint16_t till, int port) { return int32_t(uint32_t(till) | uint32_t(PrinterKind) << 16 | uint32_t(port) << 24); }

bool askDelete(QWidget* parent, const QString& text) {
    return QMessageBox::question(parent, QStringLiteral("Warning"), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

} // namespace

TfrmPrinterError* TfrmPrinterError::Instance() { return current; }

TfrmPrinterError* TfrmPrinterError::Open() {
    // An open window is returned as it is, without being raised. A new one deletes itself on
    // closing, so the pointer must not be kept beyond that.
    if (current) return current;
    auto* w = new TfrmPrinterError(nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

namespace {
// Every job's row is the same height, tall enough for two lines of its text.
constexpr int kJobRowHeight = 34;

class JobRowHeight : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The width is left to the base class. The fixed height fits the uniform row heights set on
    // the list, where one row's height stands for the others.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kJobRowHeight};
    }
};

// A job's text so far, in a fixed-pitch memo that scrolls on its own and
// keeps to its row.
class JobMemo : public QPlainTextEdit {
public:
    JobMemo() {
        setObjectName(QStringLiteral("ggPrintErrors_Data"));
        setReadOnly(true);
        setFont(QFont(QStringLiteral("Courier New")));
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setFrameShape(QFrame::NoFrame);
    }
    // Qt counts an item widget's size hint in the row height, and a text edit asks for far more
    // than two lines by default.
    QSize sizeHint() const override { return {QPlainTextEdit::sizeHint().width(), kJobRowHeight}; }
};
} // namespace

TfrmPrinterError::TfrmPrinterError(QWidget* owner) : components::TfrmDialog(owner) {
    setObjectName(QStringLiteral("frmPrinterError"));
    setWindowTitle(QStringLiteral("Printer error"));
    current = this;
    auto* layout = new QVBoxLayout(body());
    ggPrintErrors = new components::TdxTreeList;
    ggPrintErrors->setObjectName(QStringLiteral("ggPrintErrors"));
    using Cls = components::TreeColumnClass;
    ggPrintErrors->setColumns({{QStringLiteral("ggPrintErrors_TillID"), Cls::Text, QStringLiteral("till id (Source)"), 100},
                               {QStringLiteral("ggPrintErrors_DestTillID"), Cls::Text, QStringLiteral("till id (Destination)"), 120},
                               {QStringLiteral("ggPrintErrors_PortNum"), Cls::Text, QStringLiteral("printer port"), 80},
                               {QStringLiteral("ggPrintErrors_Data"), Cls::Text, QStringLiteral("data"), 300},
                               {QStringLiteral("ggPrintErrors_LastMsg"), Cls::Text, QString(), 20}});
    // The column is hidden from the operator, but addChunk reads its value to see whether a job is
    // still open.
    ggPrintErrors->setColumnHidden(LastMsg, true);
    // Widths, order and sort are the operator's, kept for the next window.
    ggPrintErrors->KeepLayout(QStringLiteral("ggPrintError"));
    ggPrintErrors->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ggPrintErrors->setRootIsDecorated(false);
    ggPrintErrors->setItemDelegate(new JobRowHeight(ggPrintErrors));
    ggPrintErrors->setUniformRowHeights(true);
    ggPrintErrors->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(ggPrintErrors, 1);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Other printers")));
    cbxOther = new QComboBox;
    cbxOther->setObjectName(QStringLiteral("cbxOther"));
    cbxOther->setContextMenuPolicy(Qt::CustomContextMenu);
    bar->addWidget(cbxOther, 1);
    btnUpgrade = new QPushButton(QStringLiteral("Send print job"));
    btnUpgrade->setObjectName(QStringLiteral("btnUpgrade"));
    bar->addWidget(btnUpgrade);
    layout->addLayout(bar);
    // The dialog has nothing to confirm, so the inherited OK and Apply buttons are hidden and
    // Cancel serves as Close.
    cmbOK->hide();
    cmbApply->hide();
    cmbCancel->setText(QStringLiteral("Close"));

    connect(btnUpgrade, &QPushButton::clicked, this, [this] { SendSelected(); });
    connect(ggPrintErrors, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        menu.addAction(QStringLiteral("Select all"), ggPrintErrors, &QTreeWidget::selectAll);
        menu.addAction(QStringLiteral("Unselect all"), ggPrintErrors, &QTreeWidget::clearSelection);
        menu.addAction(QStringLiteral("Delete selected"), this, [this] { DeleteRows(false); });
        menu.addAction(QStringLiteral("Delete all"), this, [this] { DeleteRows(true); });
        menu.addSeparator();
        menu.addAction(QStringLiteral("Save as..."), this, [this] {
            // The default name is used until a file has been chosen. Cancelling the dialog keeps
            // the earlier name.
            if (saveName_.isEmpty()) saveName_ = platform::programFolder() + QStringLiteral("PrinterError.txt");
            const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Select"), saveName_,
                                                              QStringLiteral("All Files (*.*)"));
            if (path.isEmpty()) return;
            saveName_ = path;
            SaveSelected(path);
        });
        menu.addAction(QStringLiteral("Print"), this, [this] { PrintSelected(); });
        menu.exec(ggPrintErrors->viewport()->mapToGlobal(at));
    });
    connect(cbxOther, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        menu.addAction(QStringLiteral("Refresh printers"), this, [this] { RefreshPrinters(); });
        menu.exec(cbxOther->mapToGlobal(at));
    });
    // The box is still empty here, so the printer to select comes from the registry.
    RefreshPrinters();
    Loaded();
}

TfrmPrinterError::~TfrmPrinterError() {
    // By now a newer window may have been opened, since done() already cleared the pointer. The
    // test keeps that window's entry intact.
    if (current == this) current = nullptr;
}

void TfrmPrinterError::done(int result) {
    // Without a selected printer the value in the registry stays as it was.
    if (cbxOther->currentIndex() >= 0)
        if (tillstore::TAttachedData* d = tillstore::AttachedDataOf(cbxOther, cbxOther->currentIndex()))
            services::WriteRegInteger(OtherPrinter, d->ID, services::regsection::PrinterError,
                                      services::HKEY_LOCAL_MACHINE);
    // Deletion on close happens later, from the event loop. Clearing the pointer now keeps Open
    // and Instance from handing out a window that is about to go.
    if (current == this) current = nullptr;
    components::TfrmDialog::done(result);
}

void TfrmPrinterError::addChunk(uint16_t source, uint16_t destination, uint8_t port, const uint8_t* text, int count) {
    count = std::max(count, 0);
    QTreeWidgetItem* row = nullptr;
    // Just the bottom row is tried. Chunks for two printers that arrive in turns therefore start a
    // new row at each change.
    if (const int n = ggPrintErrors->topLevelItemCount(); n > 0) {
        QTreeWidgetItem* last = ggPrintErrors->topLevelItem(n - 1);
        if (last->data(DestTillID, Qt::UserRole).toUInt() == destination &&
            last->data(TillID, Qt::UserRole).toUInt() == source && last->data(PortNum, Qt::UserRole).toUInt() == port &&
            last->data(LastMsg, Qt::UserRole).toInt() == 0)
            row = last;
    }
    if (!row) {
        row = new QTreeWidgetItem(ggPrintErrors);
        // The numbers are kept under the user role for the comparison above; the texts are for
        // display.
        row->setData(TillID, Qt::UserRole, uint(source));
        row->setData(DestTillID, Qt::UserRole, uint(destination));
        row->setData(PortNum, Qt::UserRole, uint(port));
        row->setText(TillID, QString::number(source));
        row->setText(DestTillID, QString::number(destination));
        row->setText(PortNum, QString::number(port));
        row->setData(Data, Qt::UserRole, QByteArray());
        // The tree takes ownership of the memo, so it goes away together with its row.
        ggPrintErrors->setItemWidget(row, Data, new JobMemo);
    }
    QByteArray chunk(reinterpret_cast<const char*>(text), count);
    chunk.append('\0');
    // The limit applies to this chunk, so a job of several chunks can grow beyond 800 characters.
    tillstore::EscapeNulBytes(chunk, DataLimit, count);
    const QByteArray data = row->data(Data, Qt::UserRole).toByteArray() + chunk;
    row->setData(Data, Qt::UserRole, data);
    row->setText(Data, platform::fromCp1252(data));
    if (auto* memo = qobject_cast<QPlainTextEdit*>(ggPrintErrors->itemWidget(row, Data)))
        memo->setPlainText(row->text(Data));
    // The count is that of the text before escaping. A job of 600 characters comes as 250, 250 and
    // 100, and the third chunk closes the row. A text of exactly 250 leaves the row open for the
    // next chunk to the same printer.
    const int last = count < ChunkFull ? 1 : 0;
    row->setData(LastMsg, Qt::UserRole, last);
    row->setText(LastMsg, QString::number(last));
}

// A payload shorter than its header is an empty chunk.
void TfrmPrinterError::AddPrintMessage(uint16_t sourceTill, const uint8_t* payload, uint16_t length) {
    // The destination is in bytes 1 and 2, low byte first, so 0x0C 0x01 is till 268. With three or
    // four bytes the destination is still used and the port becomes 0. The empty chunk closes an
    // open row or adds an empty one.
    if (!payload || length < 5) return addChunk(sourceTill, payload && length >= 3 ? uint16_t(payload[1] | payload[2] << 8) : 0,
                                                payload && length >= 5 ? payload[4] : 0, nullptr, 0);
    addChunk(sourceTill, uint16_t(payload[1] | payload[2] << 8), payload[4], payload + 5, length - 5);
}

void TfrmPrinterError::AddResentPrintMessage(uint16_t sourceTill, const uint8_t* stored, const uint8_t* current,
                                             int length) {
    // The addresses come from the current message and the text from the stored one, whose length
    // includes its five header bytes. The parameter hides the window pointer of the same name. It
    // must point to at least five bytes, as nothing here checks that.
    addChunk(sourceTill, uint16_t(current[1] | current[2] << 8), current[4], length > 5 ? stored + 5 : nullptr,
             length - 5);
}

void TfrmPrinterError::AddPrintData(uint16_t sourceTill, const uint8_t* text, int length) {
    // This form carries no addresses, so the destination and port are 0. The length counts two
    // bytes more than the text, and up to 2 it gives an empty chunk.
    addChunk(sourceTill, 0, 0, length > 2 ? text : nullptr, length - 2);
}

QByteArray TfrmPrinterError::RowData(int row) const {
    QTreeWidgetItem* item = ggPrintErrors->topLevelItem(row);
    // These are code page 1252 bytes with NULs escaped, not a Unicode text. A row that does not
    // exist gives an empty array.
    return item ? item->data(Data, Qt::UserRole).toByteArray() : QByteArray();
}

void TfrmPrinterError::RefreshPrinters() {
    int32_t remembered = 0;
    // Read before the box is emptied. A printer selected now takes precedence over the one in the
    // registry, so a refresh keeps the operator's choice.
    if (tillstore::TAttachedData* d = cbxOther->currentIndex() >= 0 ? tillstore::AttachedDataOf(cbxOther, cbxOther->currentIndex()) : nullptr)
        remembered = d->ID;
    else
        remembered = services::ReadRegInteger(OtherPrinter, services::regsection::PrinterError,
                                              services::HKEY_LOCAL_MACHINE, 0);
    // The attached objects are reached through the items, so they must be freed before clear()
    // removes those.
    components::FreeListItemObjects(cbxOther);
    cbxOther->clear();
    // The back office's printer list comes with the SQL-mode till ports.
    if (tillstore::ListStruct* store = tillstore::ProcessTillStore()) {
        int32_t cursor = 0;
        store->First(cursor);
        while (uint8_t* record = store->Next(cursor)) {
            const tillstore::TillStruct till(platform::ByteView(record, tillstore::TillStruct::Size));
            if (till.tillId() == 0) continue;
            for (int k = 0; k < tillstore::TillStruct::PortCount; ++k) {
                const tillstore::TillPortStruct p = till.port(k);
                if (p.port() < 0 || p.port() > 3) continue;
                // Just ports of kind 9 and kind 1 are offered. A receipt printer on port 2 of a
                // till named Bar is listed as Bar(2, Receipt).
                const char* kind = p.deviceKind() == 9 ? "Journal" : p.deviceKind() == 1 ? "Receipt" : nullptr;
                if (!kind) continue;
                tillstore::AddComboBoxItem(cbxOther,
                                           QStringLiteral("%1(%2, %3)").arg(till.name()).arg(p.port()).arg(QLatin1String(kind)),
                                           printerId(till.tillId(), p.port()));
            }
        }
    }
    // An empty box is set to -1, which SendSelected takes as no printer.
    cbxOther->setCurrentIndex(cbxOther->count() ? tillstore::ComboBoxIndexOfID(cbxOther, remembered) : -1);
}

void TfrmPrinterError::SendSelected() {
    if (cbxOther->currentIndex() < 0) return;
    tillstore::TAttachedData* d = tillstore::AttachedDataOf(cbxOther, cbxOther->currentIndex());
    if (!d) return;
    const uint16_t till = uint16_t(uint32_t(d->ID) & 0xFFFF);
    // The shift is done unsigned, so the port comes out right even when the ID is negative as a
    // signed number.
    const int port = int(uint32_t(d->ID) >> 24);
    for (int i = 0; i < ggPrintErrors->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ggPrintErrors->topLevelItem(i);
        if (!row->isSelected()) continue;
        tillstore::SRMStruct ep;
        tillstore::TActiveTills* online = tillstore::OnlineTills();
        // The till is looked up again for each row, so a row is skipped when the till is not
        // online at that moment.
        if (!online || !online->FindTill(till, ep)) continue;
        tillstore::SendLongTextToTill(nullptr, ep, port, platform::fromCp1252(RowData(i)));
    }
    // Asked after the loop, whatever became of the sends; answering No keeps the rows for another
    // try. Deleting an item takes it out of the tree, and selectedItems returns a separate list,
    // so the loop over it stays valid.
    if (askDelete(this, QStringLiteral("Do you wish to delete the selected items"))) qDeleteAll(ggPrintErrors->selectedItems());
}

void TfrmPrinterError::DeleteRows(bool all) {
    if (!askDelete(this, all ? QStringLiteral("Do you wish to delete the all items")
                             : QStringLiteral("Do you wish to delete the selected items")))
        return;
    if (all) ggPrintErrors->clear();
    else qDeleteAll(ggPrintErrors->selectedItems());
}

bool TfrmPrinterError::SaveSelected(const QString& path) const {
    QFile file(path);
    // An existing file is emptied at once, even when no row is selected.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    for (int i = 0; i < ggPrintErrors->topLevelItemCount(); ++i)
        if (ggPrintErrors->topLevelItem(i)->isSelected() && file.write(RowData(i)) < 0) return false;
    return file.flush();
}

QStringList TfrmPrinterError::PrintLines() const {
    QStringList lines{Rule};
    for (int i = 0; i < ggPrintErrors->topLevelItemCount(); ++i) {
        if (!ggPrintErrors->topLevelItem(i)->isSelected()) continue;
        QString line;
        for (char c : RowData(i)) {
            // A carriage return ends the line. Other characters outside 0x20 to 0x7E are dropped,
            // line feeds included, so AB, CR, LF, CD gives the two lines AB and CD.
            if (c == '\r') {
                lines << line;
                line.clear();
            } else if (c >= 0x20 && c <= 0x7E) {
                line += QLatin1Char(c);
            }
        }
        // What follows the last carriage return is added even when it is empty, and a rule closes
        // each job.
        lines << line << Rule;
    }
    return lines;
}

void TfrmPrinterError::PrintSelected(const QString& printerName) const {
    const QStringList lines = PrintLines();
    // A print that fails is dropped.
    platform::ServerPrinter printer(printerName);
    QPainter painter;
    if (!painter.begin(&printer.printer())) return;
    painter.setFont(QFont(QStringLiteral("Courier New")));
    const int step = painter.fontMetrics().height() + 10;
    // drawText takes the baseline as its position, so the ascent is added to keep the first line
    // within the page.
    for (int i = 0; i < lines.size(); ++i) painter.drawText(0, i * step + painter.fontMetrics().ascent(), lines[i]);
    // The painter must be ended before the printer is finished, as Qt completes the output when
    // painting ends.
    painter.end();
    QString error;
    printer.finish(true, &error);
}

} // namespace updates
