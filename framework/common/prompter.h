#pragma once
// The one way the back-office side puts a message box in front of the
// operator. The error handler, the confirmation helpers and the memo and
// information boxes all go through prompter(); a test puts its own in place
// with ScopedPrompter and reads what was asked.
//
// The program's own prompter (the default):
//   - show: on the main thread a box that never blocks: it is put up and
//     the call returns at once; the box closes itself after `seconds`
//     (0: when the operator closes it). From a worker the box is handed to
//     the main thread and the worker goes on.
//   - confirm: on the main thread a modal OK/Cancel box (the operator's
//     answer is the result: dialog validation and start-up ask this way,
//     never a socket or timer handler). From a worker the question goes to
//     the main thread and the worker waits for the answer; when the program
//     is closing it answers false.
//   - Headless (no QApplication, or the offscreen or minimal platform) every
//     text also goes to stderr as one line; with no QApplication at all no
//     box is shown, show returns and confirm answers false.
// Any thread may call prompter(); ScopedPrompter belongs to tests and is
// set up and torn down on the main thread.

#include <QString>
#include <QStringList>

#include "platform/hooks.h"

namespace framework {

enum class BoxKind { Error, Information, Warning, Plain };
enum class ConfirmButtons { OkCancel, YesNo };

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void show(BoxKind kind, const QString& text, int seconds) = 0;
    // True for OK (or Yes).
    virtual bool confirm(const QString& text, ConfirmButtons buttons) = 0;
    // An OK/Cancel question with message lines above a list of items (the
    // locations an event close would leave without sales). Unless a
    // prompter shows such a list itself, it is asked as confirm with the
    // lines, a blank line and the items, one to a line.
    virtual bool confirmList(const QStringList& lines, const QStringList& items);
};

Prompter& prompter();

// The list dialog the program's prompter shows for confirmList on the main
// thread (the module framework's error list box, installed by the program
// entry); true for OK. Filled and called on the main thread only.
platform::Hook<bool(const QStringList& lines, const QStringList& items)>& ErrorListBox();

class ScopedPrompter {
public:
    explicit ScopedPrompter(Prompter* p);
    ~ScopedPrompter();
    ScopedPrompter(const ScopedPrompter&) = delete;
    ScopedPrompter& operator=(const ScopedPrompter&) = delete;
private:
    Prompter* previous_;
};

// True when there is no screen an operator could see (see above).
bool Headless();

} // namespace framework
