#include "shell/fMinorAlert.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/translate.h"

namespace shell {

namespace {
QPointer<TfrmMinorError>& instance() {
    static QPointer<TfrmMinorError> w;
    return w;
}
} // namespace

TfrmMinorError::TfrmMinorError(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMinorError"));
    setWindowTitle(platform::TranslateText(QStringLiteral("Minor Alert")));
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    Memo1 = new QPlainTextEdit(panel);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    auto* pl = new QVBoxLayout(panel);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(Memo1);
    cmbOK = new QPushButton(platform::TranslateText(QStringLiteral("OK")), this);
    cmbOK->setObjectName(QStringLiteral("cmbOK"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmbOK);
    auto* all = new QVBoxLayout(this);
    all->addWidget(panel, 1);
    all->addLayout(bottom);
    resize(400, 250);
    connect(cmbOK, &QPushButton::clicked, this, &TfrmMinorError::cmbOKClick);
}

void TfrmMinorError::cmbOKClick() { close(); }

void TfrmMinorError::closeEvent(QCloseEvent* event) {
    Memo1->setPlainText(QString());
    hide();
    event->accept();
}

void ShowMinorError(const QString& text, int) {
    try {
        if (!instance()) instance() = new TfrmMinorError(nullptr);
        TfrmMinorError* w = instance();
        w->show();
        w->repaint();
        QPlainTextEdit* memo = w->Memo1;
        memo->setPlainText(memo->toPlainText() + text);
        w->raise();
    } catch (...) {
        // The alert never stops its caller; the text is lost.
    }
}

TfrmMinorError* MinorErrorWindow() { return instance(); }

void FreeMinorErrorWindow() { delete instance().data(); }

} // namespace shell
