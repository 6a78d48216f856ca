#pragma once
// Shared syncs of the tills' sales buffers. A till's answer to a sale block
// ('Q' or 'A') may leave only once the block is on disk; a till's answer
// cannot leave before the link's next send anyway (the interface server's
// pump, the threaded server's next poll), so the blocks taken meanwhile
// share their syncs.
//
// While a SharedSaleSyncs is installed, a buffer write is not synced on the
// main thread: the buffer joins the open round (Written) and the block's
// answer is held in it. The round's sync worker takes the open round whole
// (Taken), syncs every buffer in it (Synced) and hands the held answers to
// the main thread, which queues them to their tills (Answered). The sales
// taken while a round is synced join the next one, so under load one sync
// of a buffer covers every block that buffer took meanwhile, and the main
// thread waits for none.
//
// An answer leaves only after a sync that began after its block's write had
// ended, so no till hears of a block that is not on disk. A round that
// fails to sync any of its buffers answers none of its blocks (with a journal
// line): their tills send them again, and the buffer takes each again as a
// block it holds already. A run that ends (or is killed) with rounds open
// leaves their blocks written but unanswered, which is how a till's unanswered
// block has always been left: sent again, it is taken once.
//
// Each buffer of a round is synced through a handle of its own, opened
// by name (without a lock) when it first joins, so the buffer's own handle
// may be closed or lent meanwhile. That handle is kept for the buffer's
// later rounds while it is open on the file the buffer's writer wrote (the
// same file, not only the same name); one of another file is closed once no
// round holds it, as are the oldest past a limit.
//
// A write alone does not start a round: the worker takes the open round once
// an answer is held in it, so a block and its answer are synced together. An
// answer whose buffer left in a round taken before the answer came (another
// till's answer woke the worker in between) brings its buffer into its own
// round again: an answer never leaves on the sync of other buffers only, so
// a failed sync of its buffer holds it back.
//
// Main thread: Join, Hold and Stop (the worker is stopped on the main thread,
// so a Join and the Hold after it in one call see the same state); the
// worker syncs. Without an installed object
// a buffer write is synced where it is made and its answer queued at once.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <QByteArray>
#include <QString>

#include "tillstore/srmstruct.h"

namespace platform {
class FileLayer;
}

namespace sales {

class SharedSaleSyncs {
public:
    // The points a block's answer passes, for tests that stop a run there.
    enum class Step { Written, Taken, Synced, Answered };
    // Answers false to stop the round at that point as a killed run would
    // (nothing after it is done); called on the thread that reached it.
    using StepProbe = std::function<bool(Step)>;
    // toMain runs a callable on the main thread (platform::postToMain
    // unless a test gives another); false when it cannot, and the answers are
    // then dropped as at the end of a run.
    explicit SharedSaleSyncs(std::function<bool(std::function<void()>)> toMain = {});
    // Stops and joins the worker; open rounds are left unanswered.
    ~SharedSaleSyncs();
    SharedSaleSyncs(const SharedSaleSyncs&) = delete;
    SharedSaleSyncs& operator=(const SharedSaleSyncs&) = delete;

    // The buffer at path was just written through `written` (the writer's
    // handle): it joins the open round. False when no handle for its sync
    // can be had; the caller syncs it itself.
    bool Join(const QString& path, int written);
    // The answer to a block written (and joined) before: queued to the till
    // once the round it joins is synced. False once the worker is stopped:
    // the caller's Join answered false in the same call, the caller synced
    // the buffer itself and queues the answer now.
    struct Answer {
        uint16_t tillId = 0;
        QByteArray bytes;
        tillstore::SRMStruct endpoint;
        int deviceType = 1;
    };
    bool Hold(Answer answer);
    // Stops the worker (the program's shutdown): until the program runs
    // again (platform::resumeRunning) Join answers false and Hold too. A Join
    // after that starts a new worker.
    void Stop();

    void SetStepProbe(StepProbe probe);
    // Rounds synced so far and buffer syncs made in them (tests, benches).
    uint64_t RoundsSynced() const;
    uint64_t BufferSyncs() const;

private:
    struct Round {
        std::map<QString, int> handles;  // buffer path -> its handle for the sync (one of kept_)
        std::vector<Answer> answers;
        bool empty() const { return handles.empty() && answers.empty(); }
    };
    // A handle for a buffer's syncs, kept from round to round.
    struct Kept {
        int fd = -1;
        uint64_t used = 0;
    };
    void Worker();
    bool Probe(Step step);
    // The kept handle of path when it is open on the file `written` is open
    // on; else one opened by name now (-1 when it cannot be). Under mu_,
    // which it lets go while it opens.
    int SyncHandle(std::unique_lock<std::mutex>& lock, const QString& path, int written);
    // Hands a kept handle over to be closed once no round holds it.
    void Retire(int fd);
    // Closes the retired handles that neither the open round nor the one
    // being synced holds (under mu_).
    void CloseRetired();
    void CloseAll();

    std::function<bool(std::function<void()>)> toMain_;
    mutable std::mutex mu_;
    std::condition_variable wake_;
    Round open_;
    std::map<QString, Kept> kept_;
    std::vector<std::pair<int, platform::FileLayer*>> retired_;
    platform::FileLayer* layer_ = nullptr;  // the file layer the kept handles were opened with
    uint64_t clock_ = 0;
    const Round* syncing_ = nullptr;  // the round the worker syncs now
    // The buffer of the last Join, until the Hold of its answer: that
    // answer leaves only on a sync of this buffer.
    QString joined_;
    bool stop_ = false;
    bool ended_ = false;  // the worker has left its loop
    // Set once a probe stopped the run; shared with answers on their way.
    std::shared_ptr<std::atomic<bool>> killed_ = std::make_shared<std::atomic<bool>>(false);
    StepProbe probe_;
    uint64_t rounds_ = 0, syncs_ = 0;
    int workerId_ = -1;
    std::thread worker_;
};

// The installed object outlives every call of the sale intake; null removes
// it (buffer writes are synced where they are made again).
void InstallSharedSaleSyncs(SharedSaleSyncs* syncs);
SharedSaleSyncs* InstalledSharedSaleSyncs();

} // namespace sales
