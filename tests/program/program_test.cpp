#include <gtest/gtest.h>
#include <csignal>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/program/programrun.h"
#include "tests/support/tempfolder.h"

using namespace programtest;

// The program starts on the offscreen platform with its program folder where
// CORVIX_HOME says, and a close request ends it in order with exit code 0.
TEST(Program, StartsAndClosesOnSigterm) {
    const QString exe = programPath();
    ASSERT_TRUE(programFound(exe));
    testsupport::TempProgramFolder home;
    // A runtime folder of its own: the single-instance lock lives there.
    QTemporaryDir runtime;
    // The close request is held blocked until the program has its handlers in
    // place, so sending it right after the start is not a race.
    ProgramRun run(exe, home.path(), runtime.path());
    ASSERT_TRUE(run.started()) << run.process().errorString().toStdString();
    // Through its start-up (the journal has its start line), and still
    // running: it did not end on its own.
    ASSERT_TRUE(journalHas(home.path(), QStringLiteral(" Startup, version ")));
    EXPECT_EQ(run.process().state(), QProcess::Running) << "the program ended on its own: "
                                                         << run.process().readAllStandardError().toStdString();
    EXPECT_EQ(run.terminate(), 0) << run.process().readAllStandardError().toStdString();
}

// Run by hand, with no build folder named in the environment, the tests
// still find the program this build made, and a program that is not there
// fails them instead of letting them pass unrun.
TEST(Program, FoundWithoutTheBuildFolderNamed) {
    const QByteArray named = qgetenv("CORVIX_TEST_BINARY_DIR");
    qunsetenv("CORVIX_TEST_BINARY_DIR");
    const QString exe = programPath();
    if (!named.isEmpty()) qputenv("CORVIX_TEST_BINARY_DIR", named);
    EXPECT_TRUE(programFound(exe)) << exe.toStdString();
    EXPECT_TRUE(exe.endsWith("/corvix")) << exe.toStdString();

    QTemporaryDir empty;
    const ::testing::AssertionResult missing = programFound(empty.path() + "/corvix");
    EXPECT_FALSE(missing);
    EXPECT_NE(std::string(missing.message()).find("is missing"), std::string::npos);
}
