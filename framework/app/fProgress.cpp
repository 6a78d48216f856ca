#include "framework/app/fProgress.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace framework {

TfrmProgress::TfrmProgress(QWidget* owner) : QDialog(owner, Qt::FramelessWindowHint | Qt::Tool) {
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Progress"));
    setFixedSize(342, 50);
    bvlBorder = new QFrame(this);
    bvlBorder->setObjectName(QStringLiteral("bvlBorder"));
    bvlBorder->setFrameShape(QFrame::Panel);
    bvlBorder->setFrameShadow(QFrame::Raised);
    bvlBorder->setGeometry(0, 0, 342, 50);
    lblDescription = new QLabel(QStringLiteral("Please wait..."), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setGeometry(8, 4, 80, 16);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setGeometry(90, 4, 244, 16);
    pgbProgress = new QProgressBar(this);
    pgbProgress->setObjectName(QStringLiteral("pgbProgress"));
    pgbProgress->setTextVisible(false);
    pgbProgress->setRange(0, 1);
    pgbProgress->setValue(1);
    pgbProgress->setGeometry(8, 24, 265, 18);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(279, 20, 57, 25);
    btnCancel->setCursor(Qt::ArrowCursor);
}

void TfrmProgress::CentreOnMainForm() {
    QWidget* main = QApplication::activeWindow();
    if (main == this) main = nullptr;
    QRect area = main ? main->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid()) move(area.center() - rect().center());
}

} // namespace framework
