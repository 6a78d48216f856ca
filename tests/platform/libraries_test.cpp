#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include "platform/libraries.h"
#include "tests/support/tempfolder.h"

using namespace platform;

namespace {

// Global because the hook is a plain function pointer and can carry no object; a test clears it
// just before the unloading it wants to observe.
std::vector<std::string> unloaded;
void onUnload(const char* name) { unloaded.emplace_back(name); }

using NameFn = const char* (*)();
using HookFn = void (*)(void (*)(const char*));

// Copies a stand-in into the program folder under the name the loader looks for.
void install(const testsupport::TempProgramFolder& folder, const char* builtAs, const QString& dllName) {
    // STANDIN_DIR is a string macro joined to the literal when compiling. A failed ASSERT in this
    // helper leaves only the helper, and the calling test runs on.
    const QString from = QStringLiteral(STANDIN_DIR "/lib%1.so").arg(builtAs);
    ASSERT_TRUE(QFile::copy(from, folder.file(libraryFileName(dllName)))) << from.toStdString();
}

class LibrariesTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the libraries are released while their
    // folder still exists.
    void TearDown() override { unloadLibraries(); }
    testsupport::TempProgramFolder folder;
};

} // namespace

TEST(LibraryFileName, MapsDllNamesToSharedObjects) {
    EXPECT_EQ(libraryFileName("Lexwyn.dll"), QString("libLexwyn.so"));
    // The extension is recognised in either case, while the base name keeps its own, which matters
    // for file names on Linux.
    EXPECT_EQ(libraryFileName("Brekkon.DLL"), QString("libBrekkon.so"));
    EXPECT_EQ(libraryFileName("Pembry"), QString("libPembry.so"));
}

TEST_F(LibrariesTest, LoadsFromTheProgramFolderOnceAndResolvesByName) {
    install(folder, "StandInA", "Approval.dll");
    auto name = resolveFunction<NameFn>("Approval.dll", "StandInName");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name(), "StandInA");
    // Resolving has loaded the library already; repeated loads give the same handle, and the list
    // below still has one entry.
    EXPECT_EQ(loadLibrary("Approval.dll"), loadLibrary("Approval.dll"));
    EXPECT_EQ(loadedLibraryPaths(), QStringList{folder.file("libApproval.so")});
}

TEST_F(LibrariesTest, MissingLibraryAndMissingExportAnswerNull) {
    EXPECT_EQ(loadLibrary("NoSuchLibrary.dll"), nullptr);
    EXPECT_FALSE(libraryAvailable("NoSuchLibrary.dll"));
    EXPECT_EQ(resolveExport("NoSuchLibrary.dll", "StandInName"), nullptr);
    install(folder, "StandInA", "Loyalty.dll");
    EXPECT_TRUE(libraryAvailable("Loyalty.dll"));
    EXPECT_EQ(resolveExport("Loyalty.dll", "NoSuchExport"), nullptr);
    EXPECT_EQ(resolveExport("Loyalty.dll", nullptr), nullptr);
    // A file that is not a library is a missing library, not a crash.
    folder.write("libBroken.so", "not an ELF file");
    EXPECT_EQ(loadLibrary("Broken.dll"), nullptr);
}

TEST_F(LibrariesTest, FallsBackToTheLibraryPath) {
    // The system loader reads the library path when the process starts: a run
    // without the stand-ins on it runs this test again in a child that has them.
    if (!qgetenv("LD_LIBRARY_PATH").contains(STANDIN_DIR)) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child finds STANDIN_DIR in its path and skips this branch, so it starts no further
        // child.
        env.insert("LD_LIBRARY_PATH", QStringLiteral(STANDIN_DIR ":") + env.value("LD_LIBRARY_PATH"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=LibrariesTest.FallsBackToTheLibraryPath")});
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        return;
    }
    // Nothing was installed in the program folder here, so the library can only come from the
    // library path.
    auto name = resolveFunction<NameFn>("StandInPath.dll", "StandInName");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name(), "StandInPath");
}

TEST_F(LibrariesTest, UnloadsInLoadOrder) {
    install(folder, "StandInB", "First.dll");
    install(folder, "StandInA", "Second.dll");
    for (const char* dll : {"First.dll", "Second.dll"}) {
        // Resolving a function loads its library, so the order of this loop is the load order:
        // StandInB, then StandInA.
        auto setHook = resolveFunction<HookFn>(dll, "SetUnloadHook");
        ASSERT_NE(setHook, nullptr);
        setHook(&onUnload);
    }
    unloaded.clear();
    unloadLibraries();
    EXPECT_EQ(unloaded, (std::vector<std::string>{"StandInB", "StandInA"}));
    EXPECT_TRUE(loadedLibraryPaths().isEmpty());
}

TEST_F(LibrariesTest, ReleasesOneLibraryAndLeavesTheRestInLoadOrder) {
    install(folder, "StandInB", "First.dll");
    install(folder, "StandInA", "Second.dll");
    install(folder, "StandInPath", "Third.dll");
    auto hookUp = [](const char* dll) {
        auto setHook = resolveFunction<HookFn>(dll, "SetUnloadHook");
        ASSERT_NE(setHook, nullptr);
        setHook(&onUnload);
    };
    for (const char* dll : {"First.dll", "Second.dll", "Third.dll"}) hookUp(dll);
    unloaded.clear();

    // Callers name a library by its full path as often as by its bare name.
    EXPECT_TRUE(unloadLibrary(folder.file("Second.dll")));
    EXPECT_EQ(unloaded, (std::vector<std::string>{"StandInA"}));
    EXPECT_EQ(loadedLibraryPaths(), (QStringList{folder.file("libFirst.so"), folder.file("libThird.so")}));
    EXPECT_TRUE(unloadLibrary("Second.dll"));
    // Releasing a library that is already gone, or was never loaded, still answers true and runs
    // no hook, so the count below stays at one.
    EXPECT_TRUE(unloadLibrary("NeverLoaded.dll"));
    EXPECT_EQ(unloaded.size(), 1u);

    // A released library is mapped afresh on its next use, after the others.
    auto name = resolveFunction<NameFn>("Second.dll", "StandInName");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name(), "StandInA");
    // The hook set earlier went with the old mapping, so the fresh one needs it again to report
    // its unloading.
    hookUp("Second.dll");
    unloaded.clear();
    unloadLibraries();
    // Second.dll, which is StandInA, was loaded again after Third.dll and so moves from the middle
    // to the end.
    EXPECT_EQ(unloaded, (std::vector<std::string>{"StandInB", "StandInPath", "StandInA"}));
}
