#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <QStringList>

#include "platform/activity.h"
#include "services/backofficestart.h"
#include "services/workers.h"
#include "tests/support/waitfor.h"

using namespace std::chrono_literals;

namespace {

// The activity lines posted while it lives.
class Journal {
public:
    Journal() {
        platform::setActivitySink([this](const QString& text, const platform::ActivityFlags&) {
            std::lock_guard lk(mu_);
            lines_ << text;
        });
    }
    ~Journal() { platform::setActivitySink(nullptr); }
    QStringList lines() {
        std::lock_guard lk(mu_);
        return lines_;
    }
    int count(const QString& part) {
        int n = 0;
        for (const QString& l : lines())
            if (l.contains(part)) ++n;
        return n;
    }

private:
    std::mutex mu_;
    QStringList lines_;
};

class BackOfficeStart : public ::testing::Test {
protected:
    void SetUp() override {
        services::ResetBackOfficeStart();
        services::SetBackOfficeStartPauseMs(1);
    }
    void TearDown() override {
        EXPECT_TRUE(services::StopAllWorkers(5000ms).isEmpty());
        services::SetBackOfficeStartPauseMs(2000);
        services::ResetBackOfficeStart();
    }
    Journal journal;
};

} // namespace

// Steps that fail are tried again by themselves until each has succeeded;
// the outage is named once, with the step and the back office's reason,
// and its end once; what waits for the start runs after the last step, and
// only then does the start read as done.
TEST_F(BackOfficeStart, FailingStepsAreTriedAgainAndTheOutageIsNamedOnceEachWay) {
    std::atomic<int> modules{0}, program{0};
    services::AddBackOfficeStartStep({"the module", [&](QString& why) {
                                          why = "connection refused";
                                          return ++modules >= 3;
                                      }});
    services::AddBackOfficeStartStep({"the program's connection", [&](QString&) {
                                          ++program;
                                          return true;
                                      }});
    std::atomic<bool> startedBefore{true};
    services::WhenBackOfficeStarted([&] { startedBefore = services::BackOfficeStarted(); });
    services::StartBackOfficeSteps();
    ASSERT_TRUE(testsupport::waitFor([] { return services::BackOfficeStarted(); })) << journal.lines().join("\n").toStdString();
    EXPECT_FALSE(startedBefore);
    EXPECT_EQ(modules.load(), 3);
    EXPECT_EQ(program.load(), 1) << "a step done is not run again";
    EXPECT_EQ(journal.count("the back office could not be reached"), 1) << journal.lines().join("\n").toStdString();
    EXPECT_EQ(journal.count("Error: the back office could not be reached (start of the module): connection refused - "
                            "tried again until it answers"),
              1)
        << journal.lines().join("\n").toStdString();
    EXPECT_EQ(journal.count("The back office answers again (the start is done)"), 1);
    // Given after the start, a callable runs at once.
    bool now = false;
    services::WhenBackOfficeStarted([&] { now = true; });
    EXPECT_TRUE(now);
}

// A start whose steps all succeed at once names nothing; one with no steps
// is done at once.
TEST_F(BackOfficeStart, AStartThatSucceedsNamesNothing) {
    services::AddBackOfficeStartStep({"the module", [](QString&) { return true; }});
    services::StartBackOfficeSteps();
    ASSERT_TRUE(testsupport::waitFor([] { return services::BackOfficeStarted(); }));
    EXPECT_TRUE(journal.lines().isEmpty()) << journal.lines().join("\n").toStdString();
    services::ResetBackOfficeStart();
    services::StartBackOfficeSteps();
    EXPECT_TRUE(services::BackOfficeStarted());
}

// Told to stop, a start that keeps failing ends at its pause, and what
// waits for it never runs.
TEST_F(BackOfficeStart, AStopEndsAFailingStartAndLeavesItNotDone) {
    services::SetBackOfficeStartPauseMs(60000);
    std::atomic<int> tries{0};
    services::AddBackOfficeStartStep({"the module", [&](QString&) {
                                          ++tries;
                                          return false;
                                      }});
    bool ran = false;
    services::WhenBackOfficeStarted([&] { ran = true; });
    services::StartBackOfficeSteps();
    ASSERT_TRUE(testsupport::waitFor([&] { return journal.count("could not be reached") == 1; }));
    EXPECT_TRUE(services::StopAllWorkers(5000ms).isEmpty());
    EXPECT_EQ(tries.load(), 1);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(services::BackOfficeStarted());
}

// The outage and its end are named once however many parts of the program
// meet it.
TEST_F(BackOfficeStart, AnOutageIsNamedOnceUntilItsEndIsNamed) {
    services::NameBackOfficeOutage("posting", "timeout");
    services::NameBackOfficeOutage("look-up", "refused");
    services::NameBackOfficeRecovery("posting");
    services::NameBackOfficeRecovery("look-up");
    EXPECT_EQ(journal.lines(), QStringList({"Error: the back office could not be reached (posting): timeout - tried again "
                                            "until it answers",
                                            "The back office answers again (posting)"}));
}
