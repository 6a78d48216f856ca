#pragma once
// The SQL-mode start's steps that need the back office, off the main thread.
//
// The back office may be a network hop away, slow to log in to, or not
// there at all when the program starts: the till servers open at once and
// never wait for it. Each folder whose start logs in (the location module,
// the data-access module, the program's own connection) adds its step
// during the SQL-mode start-up step, on the main thread; the shell then
// starts them (StartBackOfficeSteps). One registered worker, "Back-office
// start", runs the steps one after another until one has succeeded (the
// first to reach the back office writes what the others then find, such
// as this computer's workstation row), and the rest side by side, each on
// a thread of its own that it joins (the steps must not share state that
// is not safe across threads).
// The steps that fail are tried again after a pause that doubles from 2 s
// to a minute, until every step has succeeded; the first failure is named in the
// activity journal once (NameBackOfficeOutage) and the success after it
// once (NameBackOfficeRecovery). A step answers with the back office's own
// reason when it fails; it must not ask the operator anything.
//
// Once every step has succeeded the callables given to
// WhenBackOfficeStarted run side by side, on threads the worker joins,
// and then the start is done (BackOfficeStarted). Work that needs the started back office (the sale postings)
// waits for this instead of failing meanwhile: a sale is held, never
// refused, while the start is under way. Told to stop at shutdown, the
// worker ends after the step under way (a login waits at most the
// connection's ConnectTimeout); steps not done stay for the next start.
// A step's thread is not a registered worker of its own: the start's
// worker waits for it.
//
// Threads: Add and Start on the main thread; BackOfficeStarted and
// WhenBackOfficeStarted from any thread. A callable given to
// WhenBackOfficeStarted after the start was done runs at once, on the
// caller's thread; it must not wait on the main thread.

#include <functional>
#include <QString>

namespace services {

struct BackOfficeStartStep {
    QString name;  // what the step starts, in the journal's lines
    // True when the step is done; false with `why` (the back office's own
    // text) to be tried again after the pause.
    std::function<bool(QString& why)> run;
};

void AddBackOfficeStartStep(BackOfficeStartStep step);
// Starts the worker for the steps added since the last start (none: the
// start is done at once). Once per program start.
void StartBackOfficeSteps();
bool BackOfficeStarted();
void WhenBackOfficeStarted(std::function<void()> fn);
// Forgets the steps, the callables and the start (a program start in the
// same process: the program tests). Only with no start worker running.
void ResetBackOfficeStart();
// The pause before the first try again, in milliseconds (2000); tests
// shorten it. It doubles after each failed try, up to 30 times it.
void SetBackOfficeStartPauseMs(int ms);

// The activity journal's lines for a back office that cannot be reached
// and for its return, each named once per outage: the first failure of an
// outage is named with what failed and the back office's reason; further
// failures are not named again until the back office has answered again,
// which is named once. Any thread.
void NameBackOfficeOutage(const QString& what, const QString& why);
void NameBackOfficeRecovery(const QString& what);

} // namespace services
