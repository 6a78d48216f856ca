#include "services/backofficestart.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <QStringList>

#include "platform/activity.h"
#include "services/workers.h"

namespace services {

namespace {

struct StartState {
    std::mutex mu;
    std::condition_variable wake;
    std::deque<BackOfficeStartStep> steps;  // added, not yet handed to a worker
    std::vector<std::function<void()>> whenStarted;
    bool started = false;
    bool stop = false;
    int pauseMs = 2000;
    // Set while an outage is named and its end is not.
    bool outageNamed = false;
};

StartState& state() {
    static StartState s;
    return s;
}

// The callables run side by side (one that waits on the back office holds
// no other back: the sale postings go on at once) and before the start
// reads as done, so that what they make (the settings they copy in) is
// there once it does.
void runStarted() {
    StartState& s = state();
    for (;;) {
        std::vector<std::function<void()>> todo;
        {
            std::lock_guard lk(s.mu);
            if (s.whenStarted.empty()) {
                s.started = true;
                return;
            }
            todo.swap(s.whenStarted);
        }
        const auto run = [](const std::function<void()>& fn) {
            try {
                fn();
            } catch (...) {
                // What follows the start is its callable's own: a failure
                // there leaves the start done.
            }
        };
        std::vector<std::thread> running;
        for (size_t i = 1; i < todo.size(); ++i) running.emplace_back(run, std::cref(todo[i]));
        run(todo[0]);
        for (std::thread& t : running) t.join();
    }
}

// One try of a step; false with the reason when it failed.
bool tryStep(const BackOfficeStartStep& step, QString& why) {
    try {
        return step.run(why);
    } catch (const std::exception& e) {
        why = QString::fromLocal8Bit(e.what());
    } catch (...) {
        why = QStringLiteral("unexpected error");
    }
    return false;
}

void runSteps(std::deque<BackOfficeStartStep> steps) {
    StartState& s = state();
    int pauseMs = 0;
    {
        std::lock_guard lk(s.mu);
        pauseMs = s.pauseMs;
    }
    const int longest = pauseMs * 30;
    bool failed = false;
    // Until one step has succeeded the steps run one after another: the
    // first to reach the back office writes this computer's workstation
    // row, which the others then find (side by side, each would add one).
    bool oneDone = false;
    for (;;) {
        // Each round tries every step not done yet; once one has succeeded
        // the rest run side by side, each waiting on the network (its own
        // logins and checks), none on another. One that fails holds none
        // of the others back.
        std::vector<QString> why(steps.size());
        std::vector<char> ok(steps.size(), 0);
        std::vector<std::thread> tries;
        for (size_t i = 0; i < steps.size(); ++i) {
            if (oneDone) {
                tries.emplace_back([&, i] { ok[i] = tryStep(steps[i], why[i]); });
                continue;
            }
            ok[i] = tryStep(steps[i], why[i]);
            oneDone = ok[i] != 0;
        }
        for (std::thread& t : tries) t.join();
        QStringList names;
        QString firstWhy;
        std::deque<BackOfficeStartStep> left;
        for (size_t i = 0; i < steps.size(); ++i) {
            if (ok[i]) continue;
            names << steps[i].name;
            if (firstWhy.isEmpty()) firstWhy = why[i].trimmed();
            left.push_back(std::move(steps[i]));
        }
        steps.swap(left);
        if (steps.empty()) break;
        if (!failed) NameBackOfficeOutage(QStringLiteral("start of ") + names.join(QStringLiteral(", ")), firstWhy);
        failed = true;
        std::unique_lock lk(s.mu);
        if (s.wake.wait_for(lk, std::chrono::milliseconds(pauseMs), [&] { return s.stop; })) return;
        pauseMs = std::min(pauseMs * 2, longest);
    }
    if (failed) NameBackOfficeRecovery(QStringLiteral("the start is done"));
    runStarted();
}

} // namespace

void AddBackOfficeStartStep(BackOfficeStartStep step) {
    StartState& s = state();
    std::lock_guard lk(s.mu);
    s.steps.push_back(std::move(step));
}

void StartBackOfficeSteps() {
    StartState& s = state();
    std::deque<BackOfficeStartStep> steps;
    {
        std::lock_guard lk(s.mu);
        steps.swap(s.steps);
        s.stop = false;
    }
    if (steps.empty()) {
        runStarted();
        return;
    }
    auto shared = std::make_shared<std::deque<BackOfficeStartStep>>(std::move(steps));
    const bool made = StartRegisteredWorker(
        QStringLiteral("Back-office start"), [shared] { runSteps(std::move(*shared)); },
        [] {
            StartState& st = state();
            {
                std::lock_guard lk(st.mu);
                st.stop = true;
            }
            st.wake.notify_all();
        });
    if (!made)
        platform::postActivity(QStringLiteral("Error: the back-office start could not be begun (no thread)"),
                               platform::Ordinary);
}

bool BackOfficeStarted() {
    StartState& s = state();
    std::lock_guard lk(s.mu);
    return s.started;
}

void WhenBackOfficeStarted(std::function<void()> fn) {
    StartState& s = state();
    {
        std::lock_guard lk(s.mu);
        if (!s.started) {
            s.whenStarted.push_back(std::move(fn));
            return;
        }
    }
    fn();
}

void ResetBackOfficeStart() {
    StartState& s = state();
    std::lock_guard lk(s.mu);
    s.steps.clear();
    s.whenStarted.clear();
    s.started = false;
    s.stop = false;
    s.outageNamed = false;
}

void SetBackOfficeStartPauseMs(int ms) {
    StartState& s = state();
    std::lock_guard lk(s.mu);
    s.pauseMs = std::max(1, ms);
}

void NameBackOfficeOutage(const QString& what, const QString& why) {
    StartState& s = state();
    {
        std::lock_guard lk(s.mu);
        if (s.outageNamed) return;
        s.outageNamed = true;
    }
    QString text = QStringLiteral("Error: the back office could not be reached (") + what + QLatin1Char(')');
    if (!why.isEmpty()) text += QStringLiteral(": ") + why;
    platform::postActivity(text + QStringLiteral(" - tried again until it answers"), platform::Ordinary);
}

void NameBackOfficeRecovery(const QString& what) {
    StartState& s = state();
    {
        std::lock_guard lk(s.mu);
        if (!s.outageNamed) return;
        s.outageNamed = false;
    }
    platform::postActivity(QStringLiteral("The back office answers again (") + what + QLatin1Char(')'),
                           platform::Ordinary);
}

} // namespace services
