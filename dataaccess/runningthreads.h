#pragma once
// How many of a kind of worker thread are running, for the library's end
// to wait on: a worker counts itself in before it starts and out as its
// last step.
//
// Threads: any thread.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace dataaccess {

class TRunningThreads {
public:
    void Started() {
        std::lock_guard<std::mutex> g(lock_);
        ++count_;
    }
    void Ended() {
        std::lock_guard<std::mutex> g(lock_);
        --count_;
        ended_.notify_all();
    }
    int32_t Count() {
        std::lock_guard<std::mutex> g(lock_);
        return count_;
    }
    void WaitUntilNone() {
        std::unique_lock<std::mutex> g(lock_);
        ended_.wait(g, [this] { return count_ == 0; });
    }

private:
    std::mutex lock_;
    std::condition_variable ended_;
    int32_t count_ = 0;
};

} // namespace dataaccess
