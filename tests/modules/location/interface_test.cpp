// The module interface base: result IDs and messages, the one dialog, the
// close timer, the owner handle, and framework start-up failures.

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "framework/app/appmgr.h"
#include "framework/common/prompter.h"
#include "modules/location/moduleinterface.h"
#include "tests/modules/location/locfixture.h"
#include "tests/support/waitfor.h"

using namespace modules::location;

namespace {

// A module whose dialog is a counter and a flag the test sets.
class CountingModule : public TBaseVeyraModuleInterface {
public:
    // The close timer frees the dialog once this answers true; a test sets closed where a user
    // would close the form.
    bool DialogReadyToClose() override { return closed; }
    void DialogCreate() override {
        TBaseVeyraModuleInterface::DialogCreate();
        ++created;
        // Read here because a modal call clears the handle before it returns, so the caller could
        // not see it afterwards.
        ownerWhileOpen = OwnerHandle();
    }
    void DialogFree() override {
        TBaseVeyraModuleInterface::DialogFree();
        // Resets the flag so that a dialog opened later does not count as closed from its start.
        closed = false;
        ++freed;
    }
    void DialogToFront() override { ++fronted; }
    bool closed = false;
    int created = 0, freed = 0, fronted = 0;
    uintptr_t ownerWhileOpen = 0;
};

class ModuleInterface : public ::testing::Test {
protected:
    // Frees a manager left over from an earlier test, then swaps the start hook. StartFramework
    // hands out a reference, so assigning to it replaces the hook for the whole process.
    ModuleInterface() : scoped(&prompter) {
        framework::FreeAppMgr();
        saved = TBaseVeyraModuleInterface::StartFramework();
        TBaseVeyraModuleInterface::StartFramework() = [this](TBaseVeyraModuleInterface&) {
            // Checked before the manager is made, so a throwing start leaves AppMgr null.
            if (startThrows)
                throw std::runtime_error("no back office");
            framework::AppMgr = new framework::TApplicationManager();
            return startResult;
        };
    }
    // The hook captures this fixture and must be put back before the fixture dies, or a later
    // Initialize would call into a destroyed object.
    ~ModuleInterface() override {
        TBaseVeyraModuleInterface::StartFramework() = saved;
        framework::FreeAppMgr();
    }
    loctest::RecordingPrompter prompter;
    // Declared after prompter, so it is destroyed first and the recording prompter outlives its
    // installation.
    framework::ScopedPrompter scoped;
    std::function<bool(TBaseVeyraModuleInterface&)> saved;
    bool startThrows = false, startResult = true;
    CountingModule m;
};

TEST_F(ModuleInterface, InvokingBeforeInitializeDoesNothingAndLeavesTheResult) {
    // Seeds a result that the invocations do not produce, so a write by one of the four calls
    // would show.
    m.SetResult("earlier", 77);
    m.InvokeDialog();
    m.InvokeDialogModeless();
    m.InvokeDialogHandle(0);
    m.InvokeDialogModelessHandle(0);
    EXPECT_EQ(m.created, 0);
    EXPECT_EQ(m.ResultID(), 77);
    EXPECT_EQ(m.ResultMessage(), "earlier");
}

TEST_F(ModuleInterface, InitializeTwiceIsRefusedAndTheFirstFrameworkStays) {
    ASSERT_TRUE(m.Initialize());
    EXPECT_EQ(m.ResultID(), 0);
    EXPECT_EQ(m.ResultMessage(), ""); // a successful start sets no result
    framework::TApplicationManager* first = framework::AppMgr;
    EXPECT_FALSE(m.Initialize());
    EXPECT_EQ(m.ResultID(), 1002);
    EXPECT_EQ(m.ResultMessage(), "Already Initialized.");
    // The same pointer shows that the refused second call did not run the hook again, which would
    // have put a new manager in AppMgr.
    EXPECT_EQ(framework::AppMgr, first);
    ASSERT_NE(m.CloseTimer(), nullptr);
    EXPECT_EQ(m.CloseTimer()->interval(), 1000);
}

// Initialize turns the exception from the hook into a false answer and result 1001. The invocation
// after it leaves that 1001 in place instead of reporting an error of its own.
TEST_F(ModuleInterface, AFailingStartReports1001AndInvocationsStayInert) {
    startThrows = true;
    EXPECT_FALSE(m.Initialize());
    EXPECT_EQ(m.ResultID(), 1001);
    EXPECT_EQ(m.ResultMessage(), "Initialization Failed.");
    m.InvokeDialog();
    EXPECT_EQ(m.created, 0);
    EXPECT_EQ(m.ResultID(), 1001);
}

TEST_F(ModuleInterface, FinalizeWaitsForTheDialogThenFinalizesOnce) {
    ASSERT_TRUE(m.Initialize());
    m.InvokeDialogModeless();
    EXPECT_EQ(m.ResultMessage(), "Dialog Invoked.");
    EXPECT_EQ(m.DialogCount, 1);
    // A second invocation brings the open dialog forward.
    m.InvokeDialogModeless();
    EXPECT_EQ(m.fronted, 1);
    EXPECT_EQ(m.DialogCount, 1);
    m.Finalize();
    // With DialogCount at 1 Finalize refuses and keeps the framework, since the open dialog still
    // needs it.
    EXPECT_EQ(m.ResultID(), 1011);
    EXPECT_EQ(m.ResultMessage(), "No Dialog Instances to Finalize.");
    EXPECT_NE(framework::AppMgr, nullptr);
    // The user closes it; the next tick frees it.
    m.closed = true;
    // The timer ticks every 1000 ms, so freeing can lag the flag by about a second. The macro runs
    // the event loop while it waits; without that the timer could not fire.
    QTRY_COMPARE_WITH_TIMEOUT(m.freed, 1, testsupport::WaitLimitAfter(2500));
    EXPECT_EQ(m.DialogCount, 0);
    m.Finalize();
    EXPECT_EQ(m.ResultID(), 0);
    EXPECT_EQ(m.ResultMessage(), "Finalized");
    EXPECT_EQ(framework::AppMgr, nullptr);
    m.Finalize();
    EXPECT_EQ(m.ResultID(), 1012);
    EXPECT_EQ(m.ResultMessage(), "Already Finalized.");
    // Still initialised, no framework: the invocation fails with a box.
    m.InvokeDialog();
    // Unlike after a failed start, the invocation is not ignored here: the module passes its
    // initialised check, finds no AppMgr and replaces 1012 with 1004.
    EXPECT_EQ(m.ResultID(), 1004);
    EXPECT_EQ(m.ResultMessage(), "Error invoking Dialog.");
    EXPECT_TRUE(prompter.shown.contains("Error : AppMgr was not initialised.")) << prompter.shown.join("|").toStdString();
}

TEST_F(ModuleInterface, TheOwnerHandleIsClearedAfterAModalCallAndKeptWhileModeless) {
    ASSERT_TRUE(m.Initialize());
    QWidget owner;
    owner.show();
    // winId makes Qt create the native window, so there is a real handle to pass.
    const uintptr_t handle = uintptr_t(owner.winId());
    m.InvokeDialogHandle(handle);
    EXPECT_EQ(m.ownerWhileOpen, handle);
    // The modal call creates and frees the dialog before it returns, without closed being set or
    // the timer being waited for.
    EXPECT_EQ(m.freed, 1);
    EXPECT_EQ(OwnerHandle(), 0u);
    EXPECT_EQ(OwnerWindow(), nullptr);
    m.InvokeDialogModelessHandle(handle);
    EXPECT_EQ(OwnerHandle(), handle);
    EXPECT_EQ(OwnerWindow(), &owner);
    m.CloseDialogModeless();
    EXPECT_EQ(OwnerHandle(), 0u);
}

// An unmatched handle must give a null owner window, not a pointer made from the number.
TEST_F(ModuleInterface, AnOwnerHandleOfNoWindowOfThisProcessOwnsNothing) {
    ASSERT_TRUE(m.Initialize());
    m.InvokeDialogModelessHandle(0x7fff1234);
    EXPECT_EQ(OwnerWindow(), nullptr);
    m.CloseDialogModeless();
}

} // namespace
