#include "services/locallogmoves.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>
#include <QCoreApplication>
#include <QTimer>

#include "platform/locallog.h"
#include "platform/localtables.h"
#include "platform/mainthread.h"
#include "services/workers.h"

namespace services {

namespace {

std::atomic<int> moves{0};
std::atomic<long long> frames{0};

} // namespace

struct LocalLogMoves::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    bool due = false, moving = false, last = false;
    // Run on the main thread once nothing is due.
    std::vector<std::function<void()>> settled;
};

namespace {

// Moves until the whole log is in the database or a round moves nothing
// more (a reader still needs the rest, or another move is under way).
void moveAll(platform::LocalLogMover& mover, int& movedBefore) {
    int lastMoved = -1;
    for (;;) {
        const platform::LocalLogMover::Moved m = mover.move();
        if (!m.done) return;
        ++moves;
        // The log begun afresh counts from nothing again.
        frames += m.movedFrames >= movedBefore ? m.movedFrames - movedBefore : m.movedFrames;
        movedBefore = m.movedFrames;
        if (m.movedFrames >= m.logFrames || m.movedFrames == lastMoved) return;
        lastMoved = m.movedFrames;
    }
}

void postSettled(std::vector<std::function<void()>> calls) {
    for (auto& c : calls) platform::postToMain(std::move(c));
}

} // namespace

LocalLogMoves::LocalLogMoves(platform::LocalDatabase& db) : shared_(std::make_shared<Shared>()) {
    const std::shared_ptr<Shared> s = shared_;
    auto body = [s, file = db.filePath()] {
        platform::LocalLogMover mover(file);
        int movedBefore = 0;
        std::unique_lock lock(s->mutex);
        for (;;) {
            s->wake.wait(lock, [&] { return s->due || s->last; });
            const bool last = s->last;
            s->due = false;
            s->moving = true;
            lock.unlock();
            moveAll(mover, movedBefore);
            lock.lock();
            s->moving = false;
            if (!s->due) {
                std::vector<std::function<void()>> calls;
                calls.swap(s->settled);
                postSettled(std::move(calls));
            }
            if (last) break;
        }
    };
    auto stop = [s] {
        std::lock_guard lock(s->mutex);
        s->last = true;
        s->wake.notify_all();
    };
    if (!StartRegisteredWorker(QStringLiteral("Local log moves"), std::move(body), std::move(stop))) return;
    handOff_ = std::make_unique<platform::LocalLogHandOff>(db, [s](int) {
        std::lock_guard lock(s->mutex);
        s->due = true;
        s->wake.notify_all();
    });
}

LocalLogMoves::~LocalLogMoves() {
    // The connection moves its own log again before the last move is asked
    // for, so no commit after this one goes unmoved.
    handOff_.reset();
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->last = true;
        shared_->wake.notify_all();
        calls.swap(shared_->settled);
    }
    postSettled(std::move(calls));
}

bool LocalLogMoves::handing() const { return handOff_ && handOff_->handing(); }

void LocalLogMoves::whenSettled(std::function<void()> then) {
    {
        std::lock_guard lock(shared_->mutex);
        if (handing() && (shared_->due || shared_->moving)) {
            shared_->settled.push_back(std::move(then));
            return;
        }
    }
    QTimer::singleShot(0, qApp, [then = std::move(then)] { then(); });
}

int LocalLogMoves::movesMade() { return moves.load(); }
long long LocalLogMoves::framesMoved() { return frames.load(); }

} // namespace services
