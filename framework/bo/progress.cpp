/*
 * Drives one progress window from a few shared fields. The start, step and stop calls change the
 * fields and the bar, then call Refresh, which shows or hides the window and sets its text.
 * SetMessage changes just the fields, so its text appears at the next Refresh. Post brings calls
 * from worker threads to the window's thread.
 */
#include "framework/bo/progress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include "framework/bo/boservices.h"

namespace framework::bo {

TddProgress::TddProgress() : Form(std::make_unique<framework::TfrmProgress>()) {
    // The base class has a Form of its own, hidden by the owning pointer here; both must name the
    // same window.
    TDialogDirector::Form = Form.get();
    QObject::connect(Form->btnCancel, &QPushButton::clicked, Form.get(), [this] { cancelClicked(); });
}

// alive_ turns false before the window goes, so a step still queued by Post does nothing.
TddProgress::~TddProgress() {
    *alive_ = false;
    if (!Form) {
        ShowError(QStringLiteral("Error closing Progress form : form already nil"));
        return;
    }
    try {
        Form->close();
        Form.reset();
    } catch (...) {
        ShowError(QStringLiteral("Error closing Progress form"));
    }
}

void TddProgress::cancelClicked() {
    if (Cancellable) Cancelled = true;
}

void TddProgress::Deactivate() {
    --ActiveCount;
    Refresh();
}

void TddProgress::Start(int maximum, bool cancellable, const QString& message) {
    ShowCounter = false;
    Counter = 1;
    Form->setCursor(Qt::WaitCursor);
    Form->btnCancel->setCursor(Qt::ArrowCursor);
    Form->btnCancel->setVisible(cancellable);
    Form->pgbProgress->setFixedWidth(cancellable ? 265 : 325);
    Form->pgbProgress->setRange(0, maximum);
    // The bar starts at 1 like Counter, but at 0 for a maximum of 0, where Qt shows a busy bar.
    Form->pgbProgress->setValue(std::min(1, maximum));
    Cancellable = cancellable;
    Cancelled = false;
    Showing = true;
    if (!message.isEmpty()) MessageText = message;
    Refresh();
}

void TddProgress::StartComplex(int minimum, int maximum, bool cancellable, int step) {
    Counter = 1;
    Form->setCursor(Qt::WaitCursor);
    Form->btnCancel->setCursor(Qt::ArrowCursor);
    Form->btnCancel->setVisible(cancellable);
    Form->pgbProgress->setRange(minimum, maximum);
    Form->pgbProgress->setValue(minimum);
    Form->setProperty("Step", step);
    Cancellable = cancellable;
    Cancelled = false;
    Showing = true;
    Refresh();
}

void TddProgress::SetMessage(const QString& text, bool showCounter, const QString& suffix) {
    MessageText = text;
    ShowCounter = showCounter;
    MessageSuffix = suffix;
}

void TddProgress::Increment() {
    ++Counter;
    const int step = Form->property("Step").isValid() ? Form->property("Step").toInt() : 1;
    // QProgressBar ignores values beyond its range, so the sum is capped: at 8 of 10 a step of 5
    // gives 10, not 13.
    Form->pgbProgress->setValue(std::min(Form->pgbProgress->maximum(), Form->pgbProgress->value() + step));
    Showing = true;
    Refresh();
}

void TddProgress::Stop() {
    Showing = false;
    Refresh();
}

void TddProgress::Refresh() {
    if (ActiveCount <= 0 || !Showing) {
        Form->hide();
        return;
    }
    Form->lblMessage->setText(ShowCounter ? MessageText + QString::number(Counter) + MessageSuffix : MessageText);
    // Centred just when it appears, so a window the user has moved stays where it is.
    if (!Form->isVisible()) {
        Form->CentreOnMainForm();
        Form->show();
    }
}

void TddProgress::Post(std::function<void(TddProgress&)> step) {
    if (QThread::currentThread() == Form->thread()) {
        step(*this);
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    // The form is the context object, so Qt runs the step on the form's thread and drops it once
    // the form is destroyed.
    QMetaObject::invokeMethod(
        Form.get(),
        [this, alive, step = std::move(step)] {
            if (auto a = alive.lock(); a && *a) step(*this);
        },
        Qt::QueuedConnection);
}

} // namespace framework::bo
