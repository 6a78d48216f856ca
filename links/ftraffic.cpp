/*
 * Shows the till counters in a list that a timer rebuilds from TTraffic::Report. The dialog keeps
 * a reference to the counters, so they must outlive it. Clearing changes the counters themselves,
 * and the list follows at the next tick.
 */
#include "links/ftraffic.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "links/fsalestats.h"
#include "platform/translate.h"
#include "services/dialogregistry.h"

namespace links {

TfrmTraffic::TfrmTraffic(TTraffic& traffic, QWidget* owner) : QDialog(owner), traffic_(traffic) {
    setObjectName(QStringLiteral("frmTraffic"));
    setWindowTitle(QStringLiteral("frmTraffic"));
    // accept() honours this attribute as well, so the OK button also frees the dialog, and its
    // child timer with it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setTabKeyNavigation(false);
    layout->addWidget(ListBox1);
    auto* buttons = new QHBoxLayout();
    btnClear = new QPushButton(platform::TranslateText(QStringLiteral("&Clear")), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnOK = new QPushButton(platform::TranslateText(QStringLiteral("OK")), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    buttons->addStretch(1);
    buttons->addWidget(btnClear);
    buttons->addWidget(btnOK);
    layout->addLayout(buttons);
    connect(btnClear, &QPushButton::clicked, this, &TfrmTraffic::btnClearClick);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    Timer1 = new QTimer(this);
    Timer1->setInterval(RefreshMs);
    connect(Timer1, &QTimer::timeout, this, &TfrmTraffic::Report);
    Timer1->start();
    // Fills the list now; the timer's first tick comes 500 ms later.
    Report();
}

void TfrmTraffic::Report() {
    // The rows are made anew each time, so a selection does not survive a refresh.
    ListBox1->clear();
    ListBox1->addItems(traffic_.Report());
}

void TfrmTraffic::btnClearClick() { traffic_.Clear(); }

void RegisterTrafficDialog() {
    services::RegisterDialog(services::DialogId::TillTraffic, [](QWidget* owner) {
        // Looked up at each opening, so registration may come before the counters exist.
        TTraffic* traffic = Traffic();
        if (!traffic) return;
        // Modal to the main window without an event loop of its own.
        auto* window = new TfrmTraffic(*traffic, owner);
        window->setModal(true);
        window->show();
    });
}

} // namespace links
