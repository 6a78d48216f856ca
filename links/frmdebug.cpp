/*
 * Collects trace lines in memory and copies them into the text box when the button is pressed, so
 * adding a line costs no screen work. Port, state and timer changes skip that buffer and go
 * straight to the title and the status labels. The buffer and the widgets have no lock, so calls
 * belong on the GUI thread. The window count is atomic and shared by the whole process; it decides
 * where the next window is placed.
 */
#include "links/frmdebug.h"

#include <atomic>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace links {

namespace {
// Counts showings: a window hidden and shown again is counted again, and nothing here lowers it.
std::atomic<int> shownWindows{0};
constexpr int TraceLimit = 5000;
} // namespace

int TFDebug::ShownCount() { return shownWindows.load(); }

TFDebug::TFDebug(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("FDebug"));
    resize(483, 213);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto* top = new QHBoxLayout(pnlTop);
    btnDisplayDebug = new QPushButton(QStringLiteral("display debug"), pnlTop);
    btnDisplayDebug->setObjectName(QStringLiteral("btnDisplayDebug"));
    top->addWidget(btnDisplayDebug);
    top->addStretch();
    layout->addWidget(pnlTop);
    myMemo = new QPlainTextEdit(this);
    myMemo->setObjectName(QStringLiteral("myMemo"));
    myMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(myMemo, 1);
    myStatusBar = new QStatusBar(this);
    myStatusBar->setObjectName(QStringLiteral("myStatusBar"));
    const struct { const char* text; int width; } defs[] = {{"closed", 75}, {"heartbeat", 125}, {"timeout", 125}, {"", 50}};
    for (int i = 0; i < 4; ++i) {
        panels_[i] = new QLabel(QString::fromLatin1(defs[i].text), myStatusBar);
        panels_[i]->setMinimumWidth(defs[i].width);
        if (i == 0) panels_[i]->setAlignment(Qt::AlignCenter);
        myStatusBar->addWidget(panels_[i]);
    }
    layout->addWidget(myStatusBar);
    connect(btnDisplayDebug, &QPushButton::clicked, this, &TFDebug::DisplayDebug);
    setWindowTitle(QStringLiteral("KelvoNet debugger v2.00 April 20th, 2004"));
}

void TFDebug::AddDebugString(const QString& text) {
    // The test runs before the append, so the list settles at 5001 lines; from then on the oldest
    // line goes for each new one.
    if (trace_.size() > TraceLimit) trace_.removeFirst();
    trace_.append(text);
}

void TFDebug::DisplayDebug() {
    myMemo->setPlainText(trace_.join(QLatin1Char('\n')));
    myMemo->moveCursor(QTextCursor::End);
    myMemo->setFocus();
    // Emptying the buffer makes the next press show just what was added since; a press with
    // nothing new leaves the box empty.
    trace_.clear();
}

void TFDebug::Port(int number) { setWindowTitle(QStringLiteral("KelvoNet debugger comport=") + QString::number(number)); }

void TFDebug::State(const QString& text) { panels_[0]->setText(text); }

void TFDebug::TimerStatus(int index, int interval, bool enabled) {
    if (index < 0 || index > 3) return;
    // TimerStatus(1, 50, false) shows "50 heartbeat  OFF"; an index other than 1 gets the time-out
    // wording.
    panels_[index]->setText(QString::number(interval) +
                            (index == 1 ? QStringLiteral(" heartbeat ") : QStringLiteral(" timeout ")) +
                            (enabled ? QStringLiteral(" ON") : QStringLiteral(" OFF")));
}

QString TFDebug::PanelText(int index) const { return index >= 0 && index < 4 ? panels_[index]->text() : QString(); }

void TFDebug::myShow() {
    if (isVisible()) return;
    const int count = ++shownWindows;
    // These sizes stand in when there is no primary screen.
    QRect work(0, 0, 1024, 768);
    QRect screenRect = work;
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        work = s->availableGeometry();
        screenRect = s->geometry();
    }
    int top = work.top();
    int left = (count - 1) * width();
    // Windows stand side by side and wrap to a new row. At 483 wide on a 1920 screen the fifth
    // starts at 4 * 483 = 1932, which becomes 12, one window height lower.
    while (left > screenRect.width()) {
        top += height();
        left -= screenRect.width();
    }
    if (top > screenRect.height()) top = screenRect.height() - height();
    move(left, top);
    show();
}

} // namespace links
