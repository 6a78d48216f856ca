#pragma once
// The minor alert window: warnings that need no answer collect in one memo
// until the operator closes the window; closing drops them and keeps the
// window for the next one.
//
// Main thread only; a worker hands its text over through the main thread.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace shell {

class TfrmMinorError : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMinorError(QWidget* parent = nullptr);
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* cmbOK = nullptr;
    void cmbOKClick();

protected:
    void closeEvent(QCloseEvent* event) override;
};

// Appends the text exactly as given (callers end it with a line break when
// they want one) and brings the window to the front. Never throws; the
// second argument is not used.
void ShowMinorError(const QString& text, int value = 0);
// The window, null before the first ShowMinorError.
TfrmMinorError* MinorErrorWindow();
// Frees the window (application end, tests).
void FreeMinorErrorWindow();

} // namespace shell
