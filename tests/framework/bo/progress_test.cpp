// The shared progress window: nesting, the counter line, Cancel, and a
// worker reporting while the main loop paints.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "framework/app/appmgr.h"
#include "framework/bo/programinstall.h"
#include "framework/bo/progress.h"
#include "tests/support/waitfor.h"

using namespace framework::bo;
using testsupport::waitFor;

// The window's layout depends on the second argument of Start: without Cancel the bar is 325 wide,
// with it 265, which leaves room for the button.
TEST(Progress, StartWithoutCancelHidesTheButtonAndWidensTheBar) {
    TddProgress p;
    EXPECT_EQ(p.Form->size(), QSize(342, 50));
    EXPECT_EQ(p.Form->windowTitle(), "Progress");
    EXPECT_EQ(p.Form->lblDescription->text(), "Please wait...");
    p.Activate();
    p.Start(10, false, QStringLiteral("Generating Items ..."));
    EXPECT_TRUE(p.Form->isVisible());
    EXPECT_FALSE(p.Form->btnCancel->isVisible());
    EXPECT_EQ(p.Form->pgbProgress->width(), 325);
    // In Qt, click() also fires on a hidden button, so hiding it is not enough: a run started
    // without Cancel must stay uncancelled.
    p.Form->btnCancel->click();
    EXPECT_FALSE(p.Cancelled);
    // An empty text keeps the message of the Start before it.
    p.Start(10, true, QString());
    EXPECT_TRUE(p.Form->btnCancel->isVisible());
    EXPECT_EQ(p.Form->pgbProgress->width(), 265);
    EXPECT_EQ(p.Form->lblMessage->text(), "Generating Items ...");
    p.Form->btnCancel->click();
    EXPECT_TRUE(p.Cancelled);
    // Each new Start clears a Cancel left from the last run, or the next job would end at once.
    p.Start(10, true, QString());
    EXPECT_FALSE(p.Cancelled);
}

// Activations are counted: after two, the first Deactivate leaves the window up and the second
// hides it. After a single Activate, Stop hides it too.
TEST(Progress, NestedUsersKeepItUpUntilTheLastDeactivates) {
    TddProgress p;
    p.Activate();
    p.Activate();
    p.Start(5, true, QStringLiteral("Loading"));
    p.Deactivate();
    EXPECT_TRUE(p.Form->isVisible());
    p.Deactivate();
    EXPECT_FALSE(p.Form->isVisible());
    EXPECT_FALSE(p.GetIsActive());
    p.Activate();
    p.Start(5, true, QStringLiteral("Loading"));
    p.Stop();
    EXPECT_FALSE(p.Form->isVisible());
}

// The count stands at 1 before the first Increment, so two steps show 3 in both the label and the
// bar. SetMessage replaces the text given to Start.
TEST(Progress, TheCounterLineJoinsTextNumberAndSuffix) {
    TddProgress p;
    p.Activate();
    p.Start(10, false, QStringLiteral("ignored"));
    p.SetMessage(QStringLiteral("Item "), true, QStringLiteral(" of 10"));
    p.Increment();
    p.Increment();
    EXPECT_EQ(p.Form->lblMessage->text(), "Item 3 of 10");
    EXPECT_EQ(p.Form->pgbProgress->value(), 3);
}

// The work runs on a worker: the window steps and takes Cancel from the
// main loop while the work goes on.
TEST(Progress, AWorkerReportsAndSeesCancel) {
    TddProgress p;
    p.Activate();
    p.Start(1000, true, QStringLiteral("Work "));
    p.SetMessage(QStringLiteral("Work "), true, QString());
    std::atomic<int> done{0};
    std::atomic<bool> sawCancel{false};
    std::thread worker([&] {
        // Paced, so the window's steps keep up with it.
        for (int i = 0; i < 1000 && !p.Cancelled; ++i) {
            // Widgets belong to the main thread, so the worker only asks for a step here; the main
            // loop carries it out later.
            p.IncrementLater();
            done = i + 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A worker through its steps before the click stays for it.
        const QDeadlineTimer limit(testsupport::WaitLimitMs);
        while (!p.Cancelled && !limit.hasExpired()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawCancel = p.Cancelled.load();
    });
    ASSERT_TRUE(waitFor([&] { return p.Counter >= 5; }));
    p.Form->btnCancel->click();
    // After the join done no longer changes, but steps asked for may still be waiting, so the next
    // wait runs the loop until they are in. With 7 steps asked for, Counter ends at 8.
    worker.join();
    EXPECT_TRUE(sawCancel) << "the worker did not see Cancel";
    ASSERT_TRUE(waitFor([&] { return p.Counter == done + 1; }));
    EXPECT_EQ(p.Form->lblMessage->text(), QStringLiteral("Work %1").arg(p.Counter));
}

TEST(Progress, EveryManagerOfTheProgramHoldsOne) {
    framework::bo::InstallIntoProgram();
    {
        framework::TApplicationManager manager;
        EXPECT_NE(dynamic_cast<TddProgress*>(manager.ProgressDirector.get()), nullptr);
    }
    // The factory is shared by the whole program; clearing it means managers made from here on
    // hold no progress window.
    framework::SetProgressDirectorFactory(nullptr);
    framework::TApplicationManager plain;
    EXPECT_EQ(plain.ProgressDirector, nullptr);
}
