#pragma once
// A pseudo-terminal pair standing in for a serial cable: the program opens
// the slave device by name as its port, the test reads and writes the master.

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

} // namespace testsupport
