#include "shell/fStatusBarConfig.h"

#include <cmath>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>

#include "platform/translate.h"

namespace shell {

using platform::TranslateText;

int32_t EncodeStatusbarResetTime(const QTime& t) {
    const double day = t.msecsSinceStartOfDay() / 86400000.0;
    return int32_t(std::trunc(day * 3600.0 + 1.0));
}

QTime DecodeStatusbarResetTime(int32_t value) {
    if (value <= 0) return QTime();
    // (value - 1) / 3600 of a day, that is 24 seconds per unit.
    return QTime(0, 0).addSecs(int((value - 1) % 3600) * 24);
}

TfrmSBConfig::TfrmSBConfig(int32_t& resetTime, QWidget* parent) : QDialog(parent), resetTime_(resetTime) {
    setObjectName(QStringLiteral("frmSBConfig"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(TranslateText(QStringLiteral("Statusbar Configuration")));
    chkAutoReset = new QCheckBox(TranslateText(QStringLiteral("Auto sales totals reset")), this);
    chkAutoReset->setObjectName(QStringLiteral("chkAutoReset"));
    dteResetTime = new QTimeEdit(this);
    dteResetTime->setObjectName(QStringLiteral("dteResetTime"));
    dteResetTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    cmbOK = new QPushButton(TranslateText(QStringLiteral("OK")), this);
    cmbOK->setObjectName(QStringLiteral("cmbOK"));
    cmbOK->setDefault(true);
    auto* form = new QFormLayout;
    form->addRow(chkAutoReset);
    form->addRow(TranslateText(QStringLiteral("Reset time")), dteResetTime);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmbOK);
    auto* all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addLayout(bottom);
    connect(chkAutoReset, &QCheckBox::clicked, this, &TfrmSBConfig::chkAutoResetClick);
    connect(cmbOK, &QPushButton::clicked, this, &TfrmSBConfig::cmbOKClick);
    FormCreate();
}

void TfrmSBConfig::FormCreate() {
    chkAutoReset->setChecked(resetTime_ != 0);
    dteResetTime->setEnabled(chkAutoReset->isChecked());
    if (chkAutoReset->isChecked()) dteResetTime->setTime(DecodeStatusbarResetTime(resetTime_));
}

void TfrmSBConfig::chkAutoResetClick() { dteResetTime->setEnabled(chkAutoReset->isChecked()); }

void TfrmSBConfig::cmbOKClick() {
    resetTime_ = chkAutoReset->isChecked() ? EncodeStatusbarResetTime(dteResetTime->time()) : 0;
    accept();
}

void OpenStatusbarConfig(int32_t& resetTime, QWidget* owner) {
    static QPointer<TfrmSBConfig> open;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
        return;
    }
    if (open) {
        open->raise();
        open->activateWindow();
        return;
    }
    open = new TfrmSBConfig(resetTime, owner);
    open->raise();
    open->exec();
}

} // namespace shell
