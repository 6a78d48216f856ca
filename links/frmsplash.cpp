/*
 * Shows a small frameless window whose progress bar is moved by a repeating timer and measures no
 * real work. The constructor builds the widgets first, then calls FormCreate, which changes the
 * labels and so needs them to exist, and starts the timer last. The timer needs a running event
 * loop; without one the window stays up.
 */
#include "links/frmsplash.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace links {

// A QPointer turns null when its widget is destroyed, so code that tests it first does not reach a
// deleted window.
QPointer<TFSplash> FSplash;

namespace {

// Plain stand-ins for the driver's pictures.
QPixmap picture(int w, int h, const QString& text) {
    QPixmap p(w, h);
    p.fill(Qt::white);
    QPainter g(&p);
    g.setPen(QColor(0, 64, 128));
    // A one pixel pen paints one pixel beyond the given size, so a 150 by 100 picture needs 149 by
    // 99 to keep its right and bottom edges.
    g.drawRect(0, 0, w - 1, h - 1);
    g.drawText(p.rect(), Qt::AlignCenter, text);
    return p;
}

} // namespace

bool TFSplash::UsesAlternativePicture(const QString& programFileName) {
    // The folder is dropped and case is ignored, so "C:/till/torlin32.exe" matches.
    return QFileInfo(programFileName).fileName().compare(QStringLiteral("TORLIN32.EXE"), Qt::CaseInsensitive) == 0;
}

TFSplash::TFSplash(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool) {
    setObjectName(QStringLiteral("FSplash"));
    // close() then deletes the object, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFixedSize(154, 149);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(picture(150, 100, QStringLiteral("KelvoNet")));
    layout->addWidget(Image1, 1);
    myProgressBar = new QProgressBar(this);
    myProgressBar->setObjectName(QStringLiteral("myProgressBar"));
    myProgressBar->setRange(0, 100);
    myProgressBar->setValue(0);
    myProgressBar->setTextVisible(false);
    layout->addWidget(myProgressBar);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(30);
    auto* pl = new QVBoxLayout(panel);
    pl->setContentsMargins(2, 0, 2, 0);
    pl->setSpacing(0);
    lblVersion = new QLabel(QStringLiteral("KelvoNet Driver Version:"), panel);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    QFont bold = lblVersion->font();
    bold.setBold(true);
    lblVersion->setFont(bold);
    lblCreated = new QLabel(QStringLiteral("Created:"), panel);
    lblCreated->setObjectName(QStringLiteral("lblCreated"));
    pl->addWidget(lblVersion);
    pl->addWidget(lblCreated);
    layout->addWidget(panel);

    myTimer = new QTimer(this);
    myTimer->setObjectName(QStringLiteral("myTimer"));
    myTimer->setInterval(300);
    connect(myTimer, &QTimer::timeout, this, &TFSplash::myTimerTimer);

    FormCreate(QCoreApplication::applicationFilePath());
    myTimer->start();
}

void TFSplash::FormCreate(const QString& programFileName) {
    if (UsesAlternativePicture(programFileName)) {
        alternative_ = true;
        // This picture is 170 wide and the window 154, so it is scaled to the label instead of
        // being cut off.
        Image1->setScaledContents(true);
        Image1->setPixmap(picture(170, 57, QStringLiteral("KelvoNet")));
    }
    lblVersion->setText(QStringLiteral("KelvoNet Driver Version: 2.00"));
    lblCreated->setText(QStringLiteral("Created: April 20th, 2004"));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect work = screen->availableGeometry();
        // QRect::right() is the last column inside the area. For a width of 1920 starting at 0 it
        // is 1919, so the window goes to 1919 + 1 - 154 = 1766.
        move(work.right() + 1 - width(), work.top() + 1);
    }
}

void TFSplash::myTimerTimer() {
    // Ten ticks fill the bar and the eleventh closes the window, about 3.3 seconds after the
    // start, so the full bar can be seen for one interval.
    if (myProgressBar->value() < 100) {
        myProgressBar->setValue(qMin(100, myProgressBar->value() + 10));
        return;
    }
    // Deletion after close() waits for the event loop, so the timer is stopped first to keep
    // another tick out.
    myTimer->stop();
    close();   // frees the window
}

} // namespace links
