/*
 * Shows messages and puts questions to the operator from whatever thread needs them. Callers reach
 * the active Prompter through prompter(), which is the built-in one unless a ScopedPrompter has
 * put another in place. The built-in one writes to stderr when headless, and builds boxes only if
 * a QApplication exists. Widgets belong to the main thread, so a worker posts the box there: a
 * message returns at once, while a question waits on a future. No widgets, a failed post or a
 * shutdown all count as the answer no.
 */
#include "framework/common/prompter.h"

#include <atomic>
#include <cstdio>
#include <future>
#include <memory>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "platform/cp1252.h"
#include "platform/mainthread.h"

namespace framework {

namespace {

// False as well when no application object exists yet or it is a plain QCoreApplication.
bool haveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

void toStderr(const char* label, const QString& text) {
    // Keeps each message on one line of output. CR LF goes first, so a pair gives one " / " rather
    // than two spaces.
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" / "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "%s: %s\n", label, line.toLocal8Bit().constData());
    std::fflush(stderr);
}

const char* labelOf(BoxKind kind) {
    switch (kind) {
    case BoxKind::Error: return "Error";
    case BoxKind::Information: return "Information";
    case BoxKind::Warning: return "Warning";
    case BoxKind::Plain: break;
    }
    return "Message";
}

QMessageBox::Icon iconOf(BoxKind kind) {
    switch (kind) {
    case BoxKind::Error: return QMessageBox::Critical;
    case BoxKind::Information: return QMessageBox::Information;
    case BoxKind::Warning: return QMessageBox::Warning;
    case BoxKind::Plain: break;
    }
    return QMessageBox::NoIcon;
}

// Main thread: the box, non-modal, freed when it closes.
QString forDisplay(QString text) {
    // Pairs are replaced first; otherwise the CR of each pair would become a second line break.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Returns as soon as the box is shown. With seconds of 0 or less it stays until the operator
// closes it.
void putUpBox(BoxKind kind, const QString& text, int seconds) {
    auto* box = new QMessageBox(iconOf(kind), QCoreApplication::applicationName(), forDisplay(text), QMessageBox::Ok);
    box->setObjectName(QStringLiteral("ErrorHandlerBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->setWindowModality(Qt::NonModal);
    if (seconds > 0) {
        // The timer is a child of the box, so closing the box early deletes it too and it cannot
        // fire on a freed box.
        auto* timer = new QTimer(box);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, box, [box] { box->close(); });
        timer->start(seconds * 1000);
    }
    box->show();
    box->raise();
    box->activateWindow();
}

// exec runs a nested event loop until the box closes, so other events are handled before this
// returns. Cancel, No and closing the window all give false.
bool askOnMain(const QString& text, ConfirmButtons buttons) {
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), text,
                    buttons == ConfirmButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No)
                                                     : (QMessageBox::Ok | QMessageBox::Cancel));
    box.setObjectName(QStringLiteral("ConfirmBox"));
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const int answer = box.exec();
    return answer == QMessageBox::Ok || answer == QMessageBox::Yes;
}

// A list question as one text: the lines, a blank line, the items.
QString joinedQuestion(const QStringList& lines, const QStringList& items) {
    QStringList all = lines;
    // The blank line goes in only between two non-empty parts: line A with items X and Y gives A,
    // a blank line, X, Y.
    if (!lines.isEmpty() && !items.isEmpty()) all << QString();
    return (all + items).join(QLatin1Char('\n'));
}

// Main thread: the installed list dialog, else the plain question.
bool askListOnMain(const QStringList& lines, const QStringList& items) {
    if (ErrorListBox()) return ErrorListBox()(lines, items);
    return askOnMain(joinedQuestion(lines, items), ConfirmButtons::OkCancel);
}

// Each method follows the same steps: print if headless, stop if there are no widgets, act
// directly on the main thread, otherwise post. The first two are separate because an offscreen
// QApplication both prints and builds boxes.
class ProgramPrompter : public Prompter {
public:
    void show(BoxKind kind, const QString& text, int seconds) override {
        if (Headless()) toStderr(labelOf(kind), text);
        if (!haveWidgets()) return;
        if (platform::isMainThread()) {
            putUpBox(kind, text, seconds);
            return;
        }
        // The text is captured by value, since the caller may have returned before the main thread
        // runs this.
        platform::postToMain([kind, text, seconds] { putUpBox(kind, text, seconds); });
    }

    bool confirm(const QString& text, ConfirmButtons buttons) override {
        if (Headless()) toStderr("Question", text);
        if (!haveWidgets()) return false;
        // The main thread must not take the waiting path below: it would block the very loop that
        // has to show the box.
        if (platform::isMainThread()) return askOnMain(text, buttons);
        // The worker waits for the operator; the main thread keeps its loop.
        auto answer = std::make_shared<std::promise<bool>>();
        // The promise is shared with the posted call, so it outlives a worker that stops waiting
        // and a late answer still has somewhere to go.
        std::future<bool> result = answer->get_future();
        // The box lives on the heap and is only shown, not executed, so the posted call ends at
        // once and the handlers below deliver the answer.
        const bool posted = platform::postToMain([answer, text, buttons] {
            auto* box = new QMessageBox(QMessageBox::Question, QCoreApplication::applicationName(), text,
                                        buttons == ConfirmButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No)
                                                                         : (QMessageBox::Ok | QMessageBox::Cancel));
            box->setObjectName(QStringLiteral("ConfirmBox"));
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setWindowFlag(Qt::WindowStaysOnTopHint);
            // Closing the box leads to both finished and destroyed, but a promise takes one value
            // and throws on a second. The first handler to flip this flag sets it.
            auto done = std::make_shared<std::atomic<bool>>(false);
            QObject::connect(box, &QMessageBox::finished, box, [answer, done, box](int) {
                const QAbstractButton* b = box->clickedButton();
                // No clicked button counts as a rejection. Roles are compared, so Ok and Yes are
                // both covered whichever pair of buttons was shown.
                const auto role = b ? box->buttonRole(const_cast<QAbstractButton*>(b)) : QMessageBox::RejectRole;
                if (!done->exchange(true)) answer->set_value(role == QMessageBox::AcceptRole || role == QMessageBox::YesRole);
            });
            // Covers a box destroyed without finishing, so that the worker still gets an answer.
            QObject::connect(box, &QObject::destroyed, [answer, done] {
                if (!done->exchange(true)) answer->set_value(false);
            });
            box->show();
            box->raise();
        });
        // When the post failed nobody will answer, so the wait is skipped.
        return posted && waitForAnswer(result);
    }

    bool confirmList(const QStringList& lines, const QStringList& items) override {
        if (Headless()) toStderr("Question", joinedQuestion(lines, items));
        if (!haveWidgets()) return false;
        if (platform::isMainThread()) return askListOnMain(lines, items);
        // The dialog runs modally inside the posted call; the worker waits.
        auto answer = std::make_shared<std::promise<bool>>();
        std::future<bool> result = answer->get_future();
        // Unlike confirm, this call lasts until the dialog closes, so the answer can be set at its
        // end.
        const bool posted = platform::postToMain([answer, lines, items] {
            bool ok = false;
            try {
                ok = askListOnMain(lines, items);
            } catch (...) {
                // A dialog that fails is a question not answered: the worker gets false.
            }
            // Reached after an exception too, with ok still false, so the worker is released on
            // either path.
            answer->set_value(ok);
        });
        return posted && waitForAnswer(result);
    }

private:
    // Waits in slices of 200 ms, so a worker notices a shutdown within about that time and gives
    // up with false.
    static bool waitForAnswer(std::future<bool>& result) {
        while (result.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready)
            if (platform::shutdownBegun()) return false;
        try {
            return result.get();
        } catch (const std::future_error&) {
            return false;  // the call was dropped unrun: the program is closing
        }
    }
};

// Built on first use, which C++ makes thread-safe for a local static.
ProgramPrompter& programPrompter() {
    static ProgramPrompter p;
    return p;
}

// Null means that no replacement is installed and the program's own prompter answers.
std::atomic<Prompter*> current{nullptr};

} // namespace

// A Prompter that overrides only confirm gets list questions as one joined text.
bool Prompter::confirmList(const QStringList& lines, const QStringList& items) {
    return confirm(joinedQuestion(lines, items), ConfirmButtons::OkCancel);
}

// Returns the one shared hook by reference, so what is installed here is what askListOnMain finds.
platform::Hook<bool(const QStringList& lines, const QStringList& items)>& ErrorListBox() {
    static platform::Hook<bool(const QStringList& lines, const QStringList& items)> hook("framework.errorListBox");
    return hook;
}

// Qt's offscreen and minimal platforms count as headless because nobody can see their windows.
bool Headless() {
    if (!haveWidgets()) return true;
    const QString platformName = QGuiApplication::platformName();
    return platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal");
}

Prompter& prompter() {
    Prompter* p = current.load();
    return p ? *p : programPrompter();
}

// Keeps the earlier pointer for the destructor, so nested scopes must end in reverse order. The
// prompter is not owned and must outlive the scope; null selects the built-in one meanwhile.
ScopedPrompter::ScopedPrompter(Prompter* p) : previous_(current.exchange(p)) {}
ScopedPrompter::~ScopedPrompter() { current.store(previous_); }

} // namespace framework
