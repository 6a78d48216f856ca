#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QFile>
#include <QTemporaryDir>

#include "shell/onlyonerunning.h"

// The lock lives in the runtime folder under the name given; a holder of
// another open of it (another process, as far as flock is concerned) keeps
// this one out until it lets go.
TEST(OnlyOneRunning, RefusedWhileAnotherHolderOwnsTheName) {
    QTemporaryDir runtime;
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    EXPECT_EQ(shell::InstanceLockPath("T&W"), runtime.path() + "/T&W.lock");
    const QByteArray path = QFile::encodeName(shell::InstanceLockPath("holder-test"));
    const int other = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(shell::OnlyOneRunning("holder-test"));
    EXPECT_TRUE(shell::OnlyOneRunning("another-name"));
    ::close(other);  // the other copy ended
    EXPECT_TRUE(shell::OnlyOneRunning("holder-test"));
    EXPECT_TRUE(shell::OnlyOneRunning("holder-test"));  // asking again in the same process

    qputenv("XDG_RUNTIME_DIR", previous);
}
