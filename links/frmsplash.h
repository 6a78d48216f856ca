#pragma once
// The driver's splash window: shown by the first link object of the process
// at the top right of the desktop, it fills its progress bar in ten steps of
// 300 ms and then frees itself.

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

namespace links {

class TFSplash : public QWidget {
    Q_OBJECT
public:
    explicit TFSplash(QWidget* parent = nullptr);
    // True for the host program that shows the alternative picture.
    static bool UsesAlternativePicture(const QString& programFileName);
    bool ShowsAlternativePicture() const { return alternative_; }
    void myTimerTimer();

    QLabel* Image1 = nullptr;
    QProgressBar* myProgressBar = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCreated = nullptr;
    QTimer* myTimer = nullptr;

private:
    void FormCreate(const QString& programFileName);
    bool alternative_ = false;
};

// The splash while it is up (null once it has freed itself).
extern QPointer<TFSplash> FSplash;

} // namespace links
