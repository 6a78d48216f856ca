#pragma once
// runOnMain stands in for Synchronize: a worker hands a callable to the main
// thread's event loop and waits until it has run.
//
//   - On the main thread the callable runs at once.
//   - From a worker it is queued to the main thread; the worker blocks until
//     it has run and answers true. An exception thrown by the callable is
//     caught on the main thread and rethrown in the worker.
//   - Once shutdown has begun a worker's call answers false without running,
//     and a worker already waiting is released with false (unless the main
//     thread has started its callable, which then finishes first), so the
//     main thread can join its workers without a deadlock. A callable whose
//     worker was released is never run afterwards.
//   - Without a QCoreApplication there is no main loop: answers false.

#include <functional>

namespace platform {

bool isMainThread();
// The thread a host's own calls come on, which must never wait long: the Qt
// application's thread, or, in a process with no Qt application (a host of
// the data-access library written in C), the process's first thread.
bool isHostMainThread();
// Marks the calling thread as one that does the host's main-thread work for
// it (a library's own timer in a host with no main loop to run one):
// isHostMainThread answers true there too, so its waits keep the same bound.
void markHostMainThread();
bool runOnMain(const std::function<void()>& fn);
// Workers waiting in runOnMain right now (diagnostics, tests).
int runOnMainWaiters();

// On the main thread: blocks until `done` answers true, running meanwhile
// the calls workers hand to runOnMain (those already queued included) and
// nothing else, no other event. A main thread that must wait for a worker
// waits here, so the worker's own main-thread calls never wait for it in
// turn. `done` is asked again whenever such a call has run, when
// wakeMainWaiter is called and at least every 50 ms. Elsewhere: a plain
// wait on `done`.
void waitServingMainCalls(const std::function<bool()>& done);
// Wakes waitServingMainCalls to ask its `done` again (any thread).
void wakeMainWaiter();

// Hands a callable to the main thread without waiting: on the main thread it
// runs at once, from a worker it is queued to the main loop. False when
// there is no main loop or shutdown has begun (the callable never runs).
// The callable owns copies of what it needs; nothing it captures may live on
// the caller's stack.
bool postToMain(std::function<void()> fn);

// Called by the main thread when the program starts to close; from then on
// workers must not wait for it. Safe from any thread; idempotent.
void beginShutdown();
bool shutdownBegun();
// Returns to the running state: called as a program starts, so that a start
// after an earlier program's shutdown in the same process (the program tests)
// has its workers' calls run again. Only with no worker of the earlier run
// left waiting.
void resumeRunning();

} // namespace platform
