#include <gtest/gtest.h>
#include <csignal>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/program/programrun.h"
#include "tests/support/tempfolder.h"

using namespace programtest;

// The program starts on the offscreen platform with its program folder where
// CORVIX_HOME says, and a close request ends it in order with exit code 0.
TEST(Program, StartsAndClosesOnSigterm) {
    const QString exe = programPath();
    if (exe.isEmpty()) GTEST_SKIP() << "CORVIX_TEST_BINARY_DIR is set by ctest";
    testsupport::TempProgramFolder home;
    // A runtime folder of its own: the single-instance lock lives there.
    QTemporaryDir runtime;
    // The close request is held blocked until the program has its handlers in
    // place, so sending it right after the start is not a race.
    ProgramRun run(exe, home.path(), runtime.path());
    ASSERT_TRUE(run.started()) << run.process().errorString().toStdString();
    EXPECT_FALSE(run.process().waitForFinished(200)) << "the program ended on its own: "
                                                     << run.process().readAllStandardError().toStdString();
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(run.terminate(), 0) << run.process().readAllStandardError().toStdString();
    EXPECT_LT(t.elapsed(), 5000);
}
