#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "services/onlyonerunning.h"

namespace {
// Sets one environment variable for one test (unset when the value is
// empty) and puts the previous value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QString& value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
        previous_ = qgetenv(name);
        if (value.isEmpty()) qunsetenv(name);
        else qputenv(name, QFile::encodeName(value));
    }
    ~ScopedVariable() {
        if (had_) qputenv(name_, previous_);
        else qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray previous_;
};

// The system's temporary folder of one test.
struct TempRoot {
    QTemporaryDir dir;
    ScopedVariable tmp{"TMPDIR", dir.path()};
    QString lockFolder() const { return dir.path() + QStringLiteral("/corvix-%1").arg(::geteuid()); }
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

mode_t modeOf(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}
} // namespace

// The lock lives in the user's own folder under the temporary folder, named
// after the program; a holder of another open of it (another process, as far
// as flock is concerned) keeps this one out until it lets go.
TEST(OnlyOneRunning, RefusedWhileAnotherHolderOwnsTheName) {
    TempRoot root;
    EXPECT_EQ(services::InstanceLockFolder(), root.lockFolder());
    EXPECT_EQ(services::InstanceLockPath("T&W"), root.lockFolder() + "/T&W.lock");
    ASSERT_EQ(services::OnlyOneRunning("first-test").result, services::InstanceCheck::Only);
    EXPECT_EQ(modeOf(root.lockFolder()), mode_t(0700));

    const int other = holdLock(services::InstanceLockPath("holder-test"));
    ASSERT_GE(other, 0);
    EXPECT_EQ(services::OnlyOneRunning("holder-test").result, services::InstanceCheck::AlreadyRunning);
    EXPECT_EQ(services::OnlyOneRunning("another-name").result, services::InstanceCheck::Only);
    ::close(other);  // the other copy ended
    EXPECT_EQ(services::OnlyOneRunning("holder-test").result, services::InstanceCheck::Only);
    // Asking again in the same process.
    EXPECT_EQ(services::OnlyOneRunning("holder-test").result, services::InstanceCheck::Only);
}

// The place depends neither on the program folder nor on the session's
// runtime folder: a copy started with a runtime folder is kept out by one
// started without.
TEST(OnlyOneRunning, OnePlaceWithOrWithoutARuntimeFolder) {
    TempRoot root;
    QTemporaryDir runtime;
    QString withoutRuntime, withRuntime;
    {
        ScopedVariable none("XDG_RUNTIME_DIR", QString());
        withoutRuntime = services::InstanceLockPath("place-test");
    }
    {
        ScopedVariable some("XDG_RUNTIME_DIR", runtime.path());
        withRuntime = services::InstanceLockPath("place-test");
    }
    EXPECT_EQ(withoutRuntime, withRuntime);
    EXPECT_TRUE(withRuntime.startsWith(root.lockFolder() + "/")) << withRuntime.toStdString();

    ASSERT_EQ(services::OnlyOneRunning("unrelated-test").result, services::InstanceCheck::Only);
    const int holder = holdLock(withoutRuntime);
    ASSERT_GE(holder, 0);
    ScopedVariable some("XDG_RUNTIME_DIR", runtime.path());
    EXPECT_EQ(services::OnlyOneRunning("place-test").result, services::InstanceCheck::AlreadyRunning);
    ::close(holder);
}

// A lock that cannot be made, or a folder that cannot be trusted with it,
// is told apart from a running copy, with the reason.
TEST(OnlyOneRunning, ALockThatCannotBeMadeIsNamedWithTheReason) {
    struct Case {
        const char* what;
        std::function<void(const QString& folder, const QString& root)> prepare;
        const char* reason;  // part of the failure text; empty: any
    };
    const Case cases[] = {
        {"a folder in the lock's place",
         [](const QString& folder, const QString&) {
             QDir().mkpath(folder + "/blocked.lock");
             ::chmod(QFile::encodeName(folder).constData(), 0700);
         },
         ""},
        {"a lock folder others may write to",
         [](const QString& folder, const QString&) {
             QDir().mkpath(folder);
             ::chmod(QFile::encodeName(folder).constData(), 0777);
         },
         "may be written by other users"},
        {"a link in the lock folder's place",
         [](const QString& folder, const QString& root) {
             QDir().mkpath(root + "/elsewhere");
             ::chmod(QFile::encodeName(root + "/elsewhere").constData(), 0700);
             QFile::link(root + "/elsewhere", folder);
         },
         "is not a folder"},
        {"a file in the lock folder's place",
         [](const QString& folder, const QString&) {
             QFile f(folder);
             f.open(QIODevice::WriteOnly);
         },
         "is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempRoot root;
        c.prepare(root.lockFolder(), root.dir.path());
        const services::InstanceCheck check = services::OnlyOneRunning("blocked");
        EXPECT_EQ(check.result, services::InstanceCheck::NoLock);
        EXPECT_EQ(check.lockPath, root.lockFolder() + "/blocked.lock");
        EXPECT_FALSE(check.failure.isEmpty());
        EXPECT_TRUE(check.failure.contains(QLatin1String(c.reason))) << check.failure.toStdString();
    }
}
