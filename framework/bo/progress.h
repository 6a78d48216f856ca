#pragma once
// TddProgress: the shared progress window's director. Nested users bracket
// their work with Activate ... Deactivate and Start ... Increment ... Stop;
// the window shows while the director is active and showing, and hides
// when the last user deactivates or Stop runs.
//
// Refresh never pumps the event loop: the caller's long work runs off the
// main thread and reports through Post (or the ...Later forms), which queue
// the call onto the main thread; the window paints and Cancel is seen by
// the main loop in between. Cancelled may be read from any thread. All
// other members: main thread.

#include <atomic>
#include <functional>
#include <memory>
#include <QString>

#include "framework/app/fProgress.h"
#include "framework/bo/directors.h"

namespace framework::bo {

class TddProgress : public TDialogDirector, public framework::TOwnedService {
public:
    TddProgress();
    ~TddProgress() override;

    std::unique_ptr<framework::TfrmProgress> Form;
    int32_t ActiveCount = 0;
    bool Showing = false;
    bool Cancellable = false;
    std::atomic<bool> Cancelled{false};
    int32_t Counter = 0;
    bool ShowCounter = false;
    QString MessageText;
    QString MessageSuffix;

    void Activate() { ++ActiveCount; }
    void Deactivate();
    bool GetIsActive() const { return ActiveCount > 0; }
    void Start(int maximum, bool cancellable, const QString& message);
    void StartComplex(int minimum, int maximum, bool cancellable, int step);
    void SetMessage(const QString& text, bool showCounter, const QString& suffix);
    void Increment();
    void Stop();
    void Refresh();

    // Runs `step` on the main thread: at once there, queued from a worker.
    void Post(std::function<void(TddProgress&)> step);
    void IncrementLater() {
        Post([](TddProgress& p) { p.Increment(); });
    }

private:
    void cancelClicked();
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace framework::bo
