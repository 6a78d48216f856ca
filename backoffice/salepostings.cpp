#include "backoffice/salepostings.h"

#include <fcntl.h>
#include <QString>

#include "framework/db/director.h"
#include "platform/files.h"
#include "platform/mainthread.h"
#include "sales/saleintake.h"
#include "sales/salerecords.h"
#include "updates/sqldataaccesscore.h"
#include "services/backofficestart.h"
#include "services/workers.h"

namespace backoffice {

// The hand-over between the main thread and one worker thread; the thread
// keeps it while it runs.
struct SalePostings::Worker {
    std::mutex mu;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stop = false, done = false;
    // Set once the back-office start is done: the sales handed over before
    // are held until then, never posted to a module that is not up.
    bool started = false;

    void run(const Post& post, const std::shared_ptr<SalePostings*>& alive) {
        // The till sends its sale again: that is the try again, not a wait
        // here, in the program's own statements and the library's alike.
        framework::db::SetThreadFailsOnLock(true);
        if (auto failOnLock =
                reinterpret_cast<void (*)(uint8_t)>(updates::SQLDataAccessCore::LoadDataAccessFunction("FailOnLock")))
            failOnLock(1);
        for (;;) {
            Job job;
            {
                std::unique_lock lk(mu);
                wake.wait(lk, [this] { return stop || (started && !jobs.empty()); });
                if (stop) break;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            bool answer = false;
            try {
                sales::SaleToStore sale;
                uint16_t clerk = 0;
                sale.clerk = &clerk;
                sale.sale.tillId = job.tillId;
                sale.sale.saleNumber = job.saleNumber;
                sale.sale.blockCount = job.blockCount;
                sale.sale.readSlots = &job.blocks;
                answer = post(sale);
            } catch (...) {
                // Not posted (the program closing under it among others): the
                // sale stays in its buffer.
                answer = false;
            }
            platform::postToMain([alive, id = job.id, answer] {
                if (SalePostings* p = *alive) p->Answer(id, answer);
            });
        }
        std::lock_guard lk(mu);
        done = true;
        platform::wakeMainWaiter();
    }
};

SalePostings::SalePostings(Post post) : post_(std::move(post)) {}

SalePostings::~SalePostings() {
    Stop(5000);
    *alive_ = nullptr;
}

bool SalePostings::Hand(const sales::SaleToPost& sale) {
    if (!sale.whenDone || sale.blockCount == 0) return false;
    Job job;
    const qsizetype slotSize = qsizetype(sales::bufferedblock::Size);
    const qsizetype size = qsizetype(sale.blockCount) * slotSize;
    if (sale.readSlots) {
        if (sale.readSlots->size() != size) return false;
        job.blocks = *sale.readSlots;
    } else {
        const qint64 start = platform::files().seek(sale.bufferHandle, 0, SEEK_CUR);
        job.blocks = QByteArray(size, '\0');
        if (start < 0 || !platform::readExactAt(sale.bufferHandle, job.blocks.data(), size, start)) return false;
    }
    job.id = next_++;
    job.tillId = sale.tillId;
    job.saleNumber = sale.saleNumber;
    job.blockCount = sale.blockCount;

    std::shared_ptr<Worker> w = worker_;
    bool stopped = !w;
    if (w) {
        std::lock_guard lk(w->mu);
        stopped = w->stop;
    }
    if (stopped) {
        w = std::make_shared<Worker>();
        auto alive = alive_;
        const Post post = post_;
        if (!services::StartRegisteredWorker(
                QStringLiteral("Sale posting"), [w, post, alive] { w->run(post, alive); },
                [w, alive] {
                    {
                        std::lock_guard lk(w->mu);
                        w->stop = true;
                    }
                    w->wake.notify_all();
                    // Told on the main thread: what is not answered now never
                    // will be in this run.
                    if (SalePostings* p = *alive) p->AnswerAllFalse();
                }))
            return false;
        worker_ = w;
        services::WhenBackOfficeStarted([weak = std::weak_ptr<Worker>(w)] {
            if (std::shared_ptr<Worker> started = weak.lock()) {
                {
                    std::lock_guard lk(started->mu);
                    started->started = true;
                }
                started->wake.notify_all();
            }
        });
    }
    answers_.emplace(job.id, sale.whenDone);
    {
        std::lock_guard lk(w->mu);
        w->jobs.push_back(std::move(job));
    }
    w->wake.notify_all();
    return true;
}

void SalePostings::Answer(uint64_t id, bool answer) {
    auto it = answers_.find(id);
    if (it == answers_.end()) return;
    std::function<void(bool)> done = std::move(it->second);
    answers_.erase(it);
    done(answer);
}

void SalePostings::AnswerAllFalse() {
    std::map<uint64_t, std::function<void(bool)>> left;
    left.swap(answers_);
    for (auto& [id, done] : left) done(false);
}

bool SalePostings::Stop(int timeoutMs) {
    std::shared_ptr<Worker> w = std::move(worker_);
    bool ended = true;
    if (w) {
        {
            std::lock_guard lk(w->mu);
            w->stop = true;
        }
        w->wake.notify_all();
        // The posting under way may be waiting for the main thread's state:
        // its calls are served meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        platform::waitServingMainCalls([&] {
            std::lock_guard lk(w->mu);
            return w->done || std::chrono::steady_clock::now() >= deadline;
        });
        std::lock_guard lk(w->mu);
        ended = w->done;
    }
    AnswerAllFalse();
    return ended;
}

} // namespace backoffice
