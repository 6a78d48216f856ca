#pragma once
// A link's debug window: port, state and timers in the status bar and a
// trace buffer of at most about 5000 lines shown on demand. Nothing in the
// server opens it; it belongs to the driver for diagnosis.

#include <QStringList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

namespace links {

class TFDebug : public QWidget {
    Q_OBJECT
public:
    explicit TFDebug(QWidget* parent = nullptr);

    void AddDebugString(const QString& text);
    void DisplayDebug();
    void Port(int number);
    void State(const QString& text);
    void TimerStatus(int index, int interval, bool enabled);
    void myShow();
    const QStringList& TraceBuffer() const { return trace_; }
    QString PanelText(int index) const;
    // Debug windows shown in this process.
    static int ShownCount();

    QStatusBar* myStatusBar = nullptr;
    QWidget* pnlTop = nullptr;
    QPushButton* btnDisplayDebug = nullptr;
    QPlainTextEdit* myMemo = nullptr;

private:
    QLabel* panels_[4] = {};
    QStringList trace_;
};

} // namespace links
