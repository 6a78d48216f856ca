// Another program asks the running server to open a dialog through the dialog
// launcher library, loaded by this test's process as that program would.

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QLibrary>
#include <QTemporaryDir>

#include "tests/program/programrun.h"
#include "tests/support/tempfolder.h"

using namespace programtest;

TEST(ProgramLauncher, ANumberTheWindowDoesNotKnowIsPostedAndJournalled) {
    const QString exe = programPath();
    ASSERT_TRUE(QFileInfo::exists(exe)) << "no program at " << exe.toStdString();
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // An unset variable reads as a null array, which the end of the test uses to choose between
    // removing it and putting it back. The library in this process and the program started below
    // must share one runtime folder to find each other.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    QLibrary pembry(QStringLiteral(PEMBRY_LIBRARY));
    ASSERT_TRUE(pembry.load()) << pembry.errorString().toStdString();
    auto launchPlus = reinterpret_cast<int32_t (*)(int32_t, int32_t)>(pembry.resolve("LaunchDialogPlus"));
    ASSERT_TRUE(launchPlus);
    EXPECT_EQ(launchPlus(11, 5), 0) << "nothing listens before the program runs";

    testsupport::TempProgramFolder home;
    ProgramRun run(exe, home.path(), runtime.path());
    ASSERT_TRUE(run.started());
    // A started process may not be listening yet, so the call is repeated until it answers
    // non-zero. That answer means the command was posted, not that a dialog opened: 11 is refused
    // only later, in the journal.
    ASSERT_TRUE(testsupport::waitFor([&] { return launchPlus(11, 5) != 0; }))
        << run.process().readAllStandardError().toStdString();
    EXPECT_TRUE(journalHas(home.path(), QStringLiteral("Invalid Launch Dialog Command, 11 ,5")));

    EXPECT_EQ(run.terminate(), 0);
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}
