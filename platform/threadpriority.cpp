#include "platform/threadpriority.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int LowestNice = 19;

// On Linux a thread id given to the priority calls names that thread alone.
int niceOf(pid_t who) {
    errno = 0;
    const int n = ::getpriority(PRIO_PROCESS, id_t(who));
    return errno == 0 ? n : 0;
}

} // namespace

int ThreadNiceValue() { return niceOf(::gettid()); }

bool LowerThreadPriority() {
    const pid_t self = ::gettid();
    const int target = std::min(LowestNice, niceOf(::getpid()) + BackgroundNiceRaise);
    if (niceOf(self) >= target) return true;
    return ::setpriority(PRIO_PROCESS, id_t(self), target) == 0;
}

} // namespace platform
