#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "services/onlyonerunning.h"

namespace {
// Sets XDG_RUNTIME_DIR for one test and puts the previous value back.
class ScopedRuntimeFolder {
public:
    explicit ScopedRuntimeFolder(const QString& folder) : previous_(qgetenv("XDG_RUNTIME_DIR")) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }
    ~ScopedRuntimeFolder() { qputenv("XDG_RUNTIME_DIR", previous_); }

private:
    QByteArray previous_;
};

int holdLock(const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    const int fd = ::open(p.constData(), O_RDWR | O_CREAT, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

// The lock lives in the runtime folder under the name given; a holder of
// another open of it (another process, as far as flock is concerned) keeps
// this one out until it lets go.
TEST(OnlyOneRunning, RefusedWhileAnotherHolderOwnsTheName) {
    QTemporaryDir runtime, program;
    ScopedRuntimeFolder scoped(runtime.path());

    EXPECT_EQ(services::InstanceLockPath("T&W", program.path()), runtime.path() + "/T&W.lock");
    const int other = holdLock(services::InstanceLockPath("holder-test", program.path()));
    ASSERT_GE(other, 0);
    EXPECT_EQ(services::OnlyOneRunning("holder-test", program.path()).result, services::InstanceCheck::AlreadyRunning);
    EXPECT_EQ(services::OnlyOneRunning("another-name", program.path()).result, services::InstanceCheck::Only);
    ::close(other);  // the other copy ended
    EXPECT_EQ(services::OnlyOneRunning("holder-test", program.path()).result, services::InstanceCheck::Only);
    // Asking again in the same process.
    EXPECT_EQ(services::OnlyOneRunning("holder-test", program.path()).result, services::InstanceCheck::Only);
}

// Without a runtime folder the lock is in the program folder; a copy that
// took that lock keeps out one that finds the runtime folder later.
TEST(OnlyOneRunning, ProgramFolderHoldsTheLockWithoutARuntimeFolder) {
    QTemporaryDir runtime, program;
    const QString programFolder = program.path() + "/";
    {
        ScopedRuntimeFolder missing(runtime.path() + "/gone");
        EXPECT_EQ(services::InstanceLockPath("fallback-test", programFolder), programFolder + "fallback-test.lock");
    }
    const int other = holdLock(programFolder + "fallback-test.lock");
    ASSERT_GE(other, 0);
    ScopedRuntimeFolder present(runtime.path());
    EXPECT_EQ(services::OnlyOneRunning("fallback-test", programFolder).result, services::InstanceCheck::AlreadyRunning);
    ::close(other);
}

// A lock file that cannot be made is told apart from a running copy.
TEST(OnlyOneRunning, ALockThatCannotBeMadeIsNamedWithTheReason) {
    QTemporaryDir runtime, program;
    ScopedRuntimeFolder scoped(runtime.path());
    ASSERT_TRUE(QDir(runtime.path()).mkdir("blocked.lock"));
    const services::InstanceCheck check = services::OnlyOneRunning("blocked", program.path());
    EXPECT_EQ(check.result, services::InstanceCheck::NoLock);
    EXPECT_EQ(check.lockPath, runtime.path() + "/blocked.lock");
    EXPECT_FALSE(check.failure.isEmpty());
}
