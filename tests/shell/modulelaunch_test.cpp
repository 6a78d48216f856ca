#include <gtest/gtest.h>

#include "shell/modulelaunch.h"
#include "tests/shell/standinfolder.h"

using shell::ModuleLauncher;

namespace {

// The launcher is built once per test, yet it must read these answers at each launch:
// EachEntryGetsItsArguments changes clerk and corporate between calls and expects the next call to
// show it. The fixed 77 makes the window argument easy to spot in the log.
struct LaunchHost : shell::ModuleLaunchHost {
    uintptr_t mainWindowHandle() const override { return 77; }
    int32_t logonClerkId() const override { return clerk; }
    bool corporateLink() const override { return corporate; }
    QString pluFileName() const override { return QStringLiteral("Corvix.prd"); }
    QString suiteModuleName() const override { return suiteName; }
    QString suiteModuleFile() const override { return suiteFile; }
    shell::SuiteRestoreCallbackFn suiteRestoreCallback() const override { return &restore; }
    static void restore(const char* text, int32_t) { restored << QString::fromLatin1(text); }

    int32_t clerk = 0;
    bool corporate = false;
    QString suiteName, suiteFile;
    // Static because the restore callback is a plain function pointer with no object to write to.
    // The list therefore outlives a test, and whoever checks it must clear it first.
    static inline QStringList restored;
};

// The miss line of a library there without the export, or of no library.
QString missing(const char* fn, const QString& lib, bool found = true) {
    // Chopping four characters drops the extension, so ModInvoke.dll becomes ModInvoke and the
    // line names libModInvoke.so. Callers must pass a name ending in a dot and three letters.
    QString file = lib;
    file.chop(4);
    return found ? QStringLiteral("Unable to load function %1: lib%2.so does not have it").arg(QLatin1String(fn), file)
                 : QStringLiteral("Unable to load function %1: no library lib%2.so is installed").arg(QLatin1String(fn), file);
}

// Member order matters: the folder resets the library binder and sets the log path before the
// launcher exists, and it is destroyed last. The host must precede the launcher that is built on
// it.
class ModuleLaunch : public ::testing::Test {
protected:
    shelltest::StandInFolder folder;
    LaunchHost host;
    ModuleLauncher launcher{host};
};

} // namespace

// The launcher steps down from the clerk entry to the handle entry to the plain one. Each failed
// step leaves one line in that order, and the step that succeeds leaves none.
TEST_F(ModuleLaunch, OnlyThePlainEntryOpensAfterTwoLines) {
    folder.install("ModInvoke");
    launcher.InvokeModuleDialog("DialogInvokeHandleClerk", "ModInvoke.dll");
    EXPECT_EQ(folder.activity(), (QStringList{missing("DialogInvokeHandleClerk", "ModInvoke.dll"),
                                              missing("DialogInvokeHandle", "ModInvoke.dll")}));
    EXPECT_EQ(folder.calls(), QStringList{"ModInvoke:DialogInvoke"});
}

// The corporate link swaps the requested clerk entry for the OVCorporate one before the search
// starts. Both lists are compared whole, so a try at the plain clerk entry would show as a further
// miss line or as a different call.
TEST_F(ModuleLaunch, CorporateLinkTriesItsOwnEntryAndNeverThePlainClerkEntry) {
    folder.install("ModClerk");
    host.corporate = true;
    launcher.InvokeModuleDialog("DialogInvokeHandleClerk", "ModClerk.dll");
    EXPECT_EQ(folder.activity(), (QStringList{missing("DialogInvokeHandleClerkOVCorporate", "ModClerk.dll"),
                                              missing("DialogInvokeHandle", "ModClerk.dll")}));
    EXPECT_EQ(folder.calls(), QStringList{"ModClerk:DialogInvoke"});
}

// The requested name exists in this library, so no step down happens and the arguments can be read
// from the log. A clerk of 0 is passed on like any other, and in the third row the corporate link
// alone changes which entry is called.
TEST_F(ModuleLaunch, EachEntryGetsItsArguments) {
    folder.install("ModFull");
    struct Case {
        const char* name;
        bool corporate;
        int32_t clerk;
        const char* call;
    } cases[] = {
        {"DialogInvokeHandleClerk", false, 0, "ModFull:DialogInvokeHandleClerk 77 0"},
        {"DialogInvokeHandleClerk", false, 17, "ModFull:DialogInvokeHandleClerk 77 17"},
        {"DialogInvokeHandleClerk", true, 17, "ModFull:DialogInvokeHandleClerkOVCorporate 77 17"},
        {"DialogInvokeHandlePath", false, 0, "ModFull:DialogInvokeHandlePath 77 Corvix.prd"},
        {"DialogInvokeHandle", false, 0, "ModFull:DialogInvokeHandle 77"},
        {"DialogInvoke", false, 0, "ModFull:DialogInvoke"},
    };
    QStringList expected;
    for (const Case& c : cases) {
        host.corporate = c.corporate;
        host.clerk = c.clerk;
        launcher.InvokeModuleDialog(c.name, "ModFull.dll");
        expected << c.call;
    }
    // The log is compared after the loop because it accumulates: an extra call in any round would
    // shift the lines.
    EXPECT_EQ(folder.calls(), expected);
    EXPECT_TRUE(folder.activity().isEmpty());
}

// A name outside the DialogInvoke family gets neither arguments nor a step down to another entry.
TEST_F(ModuleLaunch, AnyOtherNameIsCalledOnceWithoutArguments) {
    folder.install("ModOther");
    launcher.InvokeModuleDialog("OpenOwnDialog", "ModOther.dll");
    EXPECT_EQ(folder.calls(), QStringList{"ModOther:OpenOwnDialog"});
    EXPECT_TRUE(folder.activity().isEmpty());
}

// The clerk and path entries each step down through DialogInvokeHandle to DialogInvoke, so a
// missing library costs three lines. The second launch reports the shared steps again, so these
// misses are not remembered between launches.
TEST_F(ModuleLaunch, MissingLibraryGivesUpToThreeLinesAndOpensNothing) {
    launcher.InvokeModuleDialog("DialogInvokeHandleClerk", "Absent.dll");
    EXPECT_EQ(folder.activity(), (QStringList{missing("DialogInvokeHandleClerk", "Absent.dll", false),
                                              missing("DialogInvokeHandle", "Absent.dll", false),
                                              missing("DialogInvoke", "Absent.dll", false)}));
    launcher.InvokeModuleDialog("DialogInvokeHandlePath", "Absent.dll");
    EXPECT_EQ(folder.activity(), (QStringList{missing("DialogInvokeHandlePath", "Absent.dll", false),
                                              missing("DialogInvokeHandle", "Absent.dll", false),
                                              missing("DialogInvoke", "Absent.dll", false)}));
}

// The hook goes out just for the library whose file matches the host's suite file: ModInvoke is
// opened first and gets none. The suite library calls the hook at once, which puts "restore" in
// the host's list.
TEST_F(ModuleLaunch, SuiteModuleGetsTheRestoreHookAfterItsDialog) {
    folder.install("ModSuite");
    folder.install("ModInvoke");
    host.suiteName = "Suite";
    host.suiteFile = "ModSuite.dll";
    LaunchHost::restored.clear();
    launcher.InvokeModuleDialog("DialogInvoke", "ModInvoke.dll");
    launcher.InvokeModuleDialog("DialogInvoke", "ModSuite.dll");
    EXPECT_EQ(folder.calls(), (QStringList{"ModInvoke:DialogInvoke", "ModSuite:DialogInvoke",
                                           "ModSuite:InitializeSuiteRestoreFunction callback"}));
    EXPECT_EQ(LaunchHost::restored, QStringList{"restore"});
}

TEST(ModuleUnload, EmptyLoadedListAnswersTrue) {
    shelltest::StandInFolder folder;
    EXPECT_TRUE(ModuleLauncher::CloseModuleDialogs());
}

TEST(ModuleUnload, ReadyModulesCloseOneWithoutTheExportIsSkippedABusyOneStops) {
    shelltest::StandInFolder folder;
    for (const char* m : {"ModReady", "ModNoUnload", "ModBusy"}) folder.install(m);
    // The loading order fixes the order in which CloseModuleDialogs walks the libraries, hence the
    // assertion on the list before anything is closed.
    for (const char* m : {"ModReady", "ModNoUnload", "ModBusy"})
        services::LoadModuleFunction("DialogInvoke", QString("%1.dll").arg(m), true);
    ASSERT_EQ(services::LoadedModuleLibraries(), (QStringList{"ModReady.dll", "ModNoUnload.dll", "ModBusy.dll"}));
    // An answer of 2 means the library lacks the export, which differs from a refusal. Looking for
    // it leaves no activity line, as the last check of this test shows.
    EXPECT_EQ(ModuleLauncher::ModuleDialogUnloadReady("ModNoUnload.dll"), 2);
    EXPECT_EQ(ModuleLauncher::ModuleDialogClose("ModNoUnload.dll"), 2);
    // ModReady agrees and is closed, ModNoUnload is passed over, and ModBusy refuses, which ends
    // the walk with false. ModReady stays closed although the whole run failed.
    EXPECT_FALSE(ModuleLauncher::CloseModuleDialogs());
    EXPECT_EQ(folder.calls(),
              (QStringList{"ModReady:DialogUnloadReady", "ModReady:DialogClose", "ModBusy:DialogUnloadReady"}));
    EXPECT_TRUE(folder.activity().isEmpty());
}

// The exception must be caught at the library call. The module that raised it gets no DialogClose,
// the walk goes on to ModReady, and the result is still true.
TEST(ModuleUnload, ModuleRaisingAnErrorIsPassedOver) {
    shelltest::StandInFolder folder;
    for (const char* m : {"ModThrows", "ModReady"}) {
        folder.install(m);
        services::LoadModuleFunction("DialogInvoke", QString("%1.dll").arg(m), true);
    }
    EXPECT_TRUE(ModuleLauncher::CloseModuleDialogs());
    EXPECT_EQ(folder.calls(), (QStringList{"ModThrows:DialogUnloadReady throws", "ModReady:DialogUnloadReady",
                                           "ModReady:DialogClose"}));
}

// The failed lookup is remembered: installing the library afterwards changes nothing, and the
// second call is silent. Dialog launches differ, since they look again each time.
TEST_F(ModuleLaunch, ReportLibraryMissingLogsOnceAndIsNotTriedAgain) {
    launcher.CallLaunchReportModule(1, 45000.25, QString());
    EXPECT_EQ(folder.activity(), QStringList{missing("LaunchReportModule", "Brekkon.dll", false)});
    folder.install("Brekkon");
    launcher.CallLaunchReportModule(1, 45000.25, QString());
    EXPECT_TRUE(folder.activity().isEmpty());
    EXPECT_TRUE(folder.calls().isEmpty());
}

// The window handle goes ahead of the three values given, and a null QString reaches the library
// as empty text, shown by the empty brackets.
TEST_F(ModuleLaunch, ReportLibraryGetsModeStartAndText) {
    folder.install("Brekkon");
    launcher.CallLaunchReportModule(2, 45000.25, "x");
    launcher.CallLaunchReportModule(0, 1.5, QString());
    EXPECT_EQ(folder.calls(), (QStringList{"Brekkon:LaunchReportModule 77 2 45000.250000 [x]",
                                           "Brekkon:LaunchReportModule 77 0 1.500000 []"}));
}
