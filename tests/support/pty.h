#pragma once
// A pseudo-terminal pair standing in for a serial cable: the program opens
// the slave device by name as its port, the test reads and writes the master.

#include <condition_variable>
#include <mutex>
#include <thread>

#include <QByteArray>
#include <QString>

#include "tests/support/waitfor.h"

namespace testsupport {

class PtyPair {
public:
    PtyPair();   // raw mode, non-blocking master
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int masterFd() const { return master_; }
    int slaveFd() const { return slave_; }
    QString slaveName() const { return slaveName_; }
    // Writes all bytes to the master side.
    bool write(const QByteArray& bytes) const;
    // Reads whatever the master side has now (non-blocking): the one reader
    // of the simulated peers on the master side.
    QByteArray readAvailable() const;
    // Reads until `count` bytes arrived or the time limit passed; events of
    // the calling thread's loop keep running while it waits.
    QByteArray readExactly(int count, int timeoutMs = WaitLimitMs) const;
    // Suspends or resumes the program's output on the line (as XOFF/XON
    // would): while suspended its writes are not taken.
    void suspendOutput(bool suspended) const;
private:
    int master_ = -1;
    int slave_ = -1;   // held open so the line never hangs up between opens
    QString slaveName_;
};

// Holds a port's open on any thread but the one that armed it, until the
// test lets it go: the port map (`SerialPort::setComDeviceMap`) is asked on
// the thread that opens the port, so a map that calls pass() stops a worker
// before its first byte. That the caller of a hand-over came back while its
// worker was held shows it did not wait for the output, whatever the load.
class OpenHold {
public:
    void arm() {
        std::lock_guard lk(mu_);
        armed_ = true;
        armer_ = std::this_thread::get_id();
    }
    void release() {
        {
            std::lock_guard lk(mu_);
            armed_ = false;
        }
        cv_.notify_all();
    }
    // From the port map. A hold not released within the shared limit ends,
    // and says so: the caller it held waited for its worker.
    void pass() {
        std::unique_lock lk(mu_);
        if (!armed_ || std::this_thread::get_id() == armer_) return;
        reached_ = true;
        if (!cv_.wait_for(lk, std::chrono::milliseconds(WaitLimitMs), [this] { return !armed_; })) gaveUp_ = true;
    }
    // A thread came to the held open (it may have given up since).
    bool reached() const {
        std::lock_guard lk(mu_);
        return reached_;
    }
    bool gaveUp() const {
        std::lock_guard lk(mu_);
        return gaveUp_;
    }

private:
    mutable std::mutex mu_;
    std::condition_variable cv_;
    bool armed_ = false;
    bool reached_ = false;
    bool gaveUp_ = false;
    std::thread::id armer_;
};

} // namespace testsupport
