#include <gtest/gtest.h>
#include <csignal>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/support/tempfolder.h"

namespace {

QString programPath() {
    const QByteArray dir = qgetenv("CORVIX_TEST_BINARY_DIR");
    return dir.isEmpty() ? QString() : QString::fromLocal8Bit(dir) + "/bin/corvix";
}

} // namespace

// The program starts on the offscreen platform with its program folder where
// CORVIX_HOME says, and a close request ends it in order with exit code 0.
TEST(Program, StartsAndClosesOnSigterm) {
    const QString exe = programPath();
    if (exe.isEmpty()) GTEST_SKIP() << "CORVIX_TEST_BINARY_DIR is set by ctest";
    testsupport::TempProgramFolder home;

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CORVIX_HOME", home.path());
    // A runtime folder of its own: the single-instance lock lives there.
    QTemporaryDir runtime;
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    p.setProcessEnvironment(env);
    // The close request is held blocked until the program has its handlers in
    // place, so sending it right after the start is not a race.
    p.setChildProcessModifier([] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &set, nullptr);
    });
    p.start(exe, {});
    ASSERT_TRUE(p.waitForStarted(5000)) << p.errorString().toStdString();
    EXPECT_FALSE(p.waitForFinished(200)) << "the program ended on its own: "
                                         << p.readAllStandardError().toStdString();
    QElapsedTimer t;
    t.start();
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}
