#pragma once
// The SQL-mode sale postings, off the main thread. The back office may be a
// network hop away, stop answering or be restarted; the till's answer waits
// for its sale's posting, the server's main thread waits for none.
//
// The main thread hands over a complete buffered sale whose caller can take
// the outcome later (sales::SaleToPost::whenDone): its slots are copied and
// one worker ("Sale posting"), with its own back-office connection, posts
// the sales one at a time in the order handed over. The worker's answer
// goes back to the main thread, which calls the sale's whenDone with it;
// until then the till's buffer keeps the sale and takes nothing (the
// till's next block goes unanswered and is sent again), so the till's
// sales are posted in their order and its next sale is acknowledged only
// once the one before it is stored. Posting is the callable given: it runs
// on the worker, reaches the main thread's state only through
// platform::runOnMain, and answers as a sale store answers (true: the sale
// may leave its buffer).
//
// The worker posts nothing before the back-office start is done
// (services/backofficestart.h): the sales handed over meanwhile wait, in
// their order, unanswered, and are posted as soon as it is.
//
// A statement of the worker that meets another connection's lock fails
// after the engine's own wait (framework/db/director.h SetThreadFailsOnLock,
// the data-access library's FailOnLock): the till sends its sale again,
// which is the try again.
//
// The worker is registered with the program's workers. Told to stop, it
// finishes the posting under way; every sale handed over and not answered
// by then (under way, waiting, or answered while the main thread no
// longer took calls) is answered false on the main thread, so its buffer
// keeps it for the next start. A killed run leaves the sales in their
// buffers the same way; posted again, an ordinary sale the back office
// holds already is not stored twice (the data-access library answers it
// as stored).
//
// Main thread: Hand, Waiting, Stop. A new worker starts with the first
// sale handed over after a stop.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <QByteArray>

namespace sales {
struct SaleToPost;
struct SaleToStore;
} // namespace sales

namespace backoffice {

class SalePostings {
public:
    using Post = std::function<bool(const sales::SaleToStore& sale)>;
    explicit SalePostings(Post post);
    ~SalePostings();
    SalePostings(const SalePostings&) = delete;
    SalePostings& operator=(const SalePostings&) = delete;

    // Takes the sale (its whenDone set) for the worker; false when its slots
    // cannot be read from the buffer, or the worker cannot be started: the
    // caller posts it itself.
    bool Hand(const sales::SaleToPost& sale);
    // Sales handed over and not yet answered (tests).
    size_t Waiting() const { return answers_.size(); }
    // The worker told to stop and joined within the limit; the sales not
    // answered are answered false. True when the worker ended in time.
    bool Stop(int timeoutMs);

private:
    struct Job {
        uint64_t id = 0;
        uint16_t tillId = 0, saleNumber = 0;
        uint32_t blockCount = 0;
        QByteArray blocks;  // the buffer slots, end to end
    };
    struct Worker;
    void Answer(uint64_t id, bool answer);
    void AnswerAllFalse();

    Post post_;
    uint64_t next_ = 1;
    std::map<uint64_t, std::function<void(bool)>> answers_;  // main thread
    std::shared_ptr<Worker> worker_;
    // Cleared when this goes; shared with answers on their way.
    std::shared_ptr<SalePostings*> alive_ = std::make_shared<SalePostings*>(this);
};

} // namespace backoffice
