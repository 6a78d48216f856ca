/*
 * Keeps one warning window for the whole program, made by instance() when none exists. AddTill
 * fills the list before the window is shown. Accepting and rejecting both pass through done(),
 * which empties the list and hides the window without destroying it.
 */
#include "components/fFirmwareMismatch.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include "platform/translate.h"
#include "tillstore/attacheddata.h"
#include "tillstore/tillrecords.h"

namespace components {

using platform::TranslateText;

namespace {
// A QPointer turns null when the owner deletes the window, so instance() then makes a new one and
// does not return a dangling pointer.
QPointer<TfrmFirmwareMismatch> g_instance;
}

TfrmFirmwareMismatch* TfrmFirmwareMismatch::instance(QWidget* owner) {
    if (!g_instance) g_instance = new TfrmFirmwareMismatch(owner);
    return g_instance;
}

TfrmFirmwareMismatch::TfrmFirmwareMismatch(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TfrmFirmwareMismatch"));
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(TranslateText(QStringLiteral("Warning")));
    auto* lay = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    QPalette p = Memo1->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    Memo1->setPalette(p);
    Memo1->setPlainText(
        TranslateText(QStringLiteral("Warning: using different versions of firmware on tills that share table and ")) +
        QLatin1Char('\n') +
        TranslateText(QStringLiteral("other data, may result in operational errors. Unless you have a specific ")) +
        QLatin1Char('\n') +
        TranslateText(QStringLiteral("reason, please ensure that the same firmware is downloaded to each till.")));
    lay->addWidget(Memo1);
    lbTills = new QListWidget(this);
    lbTills->setObjectName(QStringLiteral("lbTills"));
    // Three columns: the items flow down and wrap into the next column.
    lbTills->setFlow(QListView::TopToBottom);
    lbTills->setWrapping(true);
    lbTills->setResizeMode(QListView::Adjust);
    lay->addWidget(lbTills, 1);
    cmbOK = new QPushButton(TranslateText(QStringLiteral("OK")), this);
    cmbOK->setObjectName(QStringLiteral("cmbOK"));
    cmbOK->setDefault(true);
    lay->addWidget(cmbOK, 0, Qt::AlignRight);
    connect(cmbOK, &QPushButton::clicked, this, &QDialog::accept);
}

// The list widget is still alive here, because Qt deletes the children in a base destructor that
// runs afterwards.
TfrmFirmwareMismatch::~TfrmFirmwareMismatch() { FormClose(); }

void TfrmFirmwareMismatch::AddTill(const tillstore::TillStruct& till) {
    // A till named Bar with ID 4 is listed as "Bar (4)", and the ID also goes with the item as a
    // number.
    tillstore::AddListBoxItem(lbTills, till.name() + QStringLiteral(" (") + QString::number(till.tillId()) +
                                           QLatin1Char(')'),
                              till.tillId());
}

void TfrmFirmwareMismatch::done(int result) {
    FormClose();
    QDialog::done(result);   // hidden, kept for the next warning
}

void TfrmFirmwareMismatch::FormClose() {
    // Goes from the last item to the first, so a removal does not shift the indexes still to come.
    for (int i = lbTills->count() - 1; i >= 0; --i) tillstore::DeleteListBoxItem(lbTills, i);
    lbTills->clear();
}

} // namespace components
