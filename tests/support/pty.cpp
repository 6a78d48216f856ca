#include "tests/support/pty.h"

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>
#include "tests/support/waitfor.h"

namespace testsupport {

PtyPair::PtyPair() {
    char name[256] = {};
    struct termios tio;
    ::cfmakeraw(&tio);
    if (::openpty(&master_, &slave_, name, &tio, nullptr) != 0) throw std::runtime_error("openpty failed");
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    slaveName_ = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
}

bool PtyPair::write(const QByteArray& bytes) const {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(master_, p, size_t(left));
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return false;
        p += n;
        left -= n;
    }
    return true;
}

QByteArray PtyPair::readAvailable() const {
    QByteArray out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    return out;
}

void PtyPair::suspendOutput(bool suspended) const { ::tcflow(slave_, suspended ? TCOOFF : TCOON); }

QByteArray PtyPair::readExactly(int count, int timeoutMs) const {
    QByteArray out;
    waitFor([&] { out += readAvailable(); return out.size() >= count; }, timeoutMs);
    return out;
}

} // namespace testsupport
