#pragma once
// TErrorHandler: the boxes of the back-office side. Every text it handles
// is kept in Errors and sent to the trace viewer as an error record (the
// text alone), then shown through prompter() (framework/common/prompter.h):
//   Show, ShowInformation  a box that closes itself after `seconds` (0
//       takes DefaultDelay; 0 there too means until the operator closes
//       it); a timed box ends with an empty line and "This message will
//       disappear in N seconds.". The call never waits for the box: on the
//       main thread it is put up and the call returns at once.
//   ShowAndConfirm  an OK/Cancel question; true for OK. Main thread: a modal
//       box; a worker waits for the operator's answer on the main thread;
//       headless: false.
// Any thread may call it; Errors is guarded.

#include <atomic>
#include <mutex>
#include <QString>
#include <QStringList>

#include "framework/app/logdirector.h"

namespace framework {

class TErrorHandler {
public:
    virtual ~TErrorHandler() = default;
    TDWTraceDirector Trace;
    std::atomic<int32_t> DefaultDelay{0};

    virtual void Show(const QString& text, int seconds = 0);
    virtual void ShowInformation(const QString& text, int seconds = 0);
    bool ShowAndConfirm(const QString& text);
    QStringList Errors() const;

    // The text a box shows for a text and a delay.
    static QString ShownText(const QString& text, int seconds);

private:
    void record(const QString& text);
    void showBox(bool information, const QString& text, int seconds);
    mutable std::mutex mu_;
    QStringList errors_;
};

} // namespace framework
