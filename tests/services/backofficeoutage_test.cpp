#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "platform/activity.h"
#include "services/backofficeoutage.h"
#include "tests/support/skippingclock.h"

namespace {

using services::BackOfficeCall;

class BackOfficeOutage : public ::testing::Test {
protected:
    void SetUp() override {
        services::ResetBackOfficeOutage();
        platform::takeUnsunkActivity();
    }
    void TearDown() override { services::ResetBackOfficeOutage(); }
    testsupport::SkippingClock clock;
    platform::ScopedClock inForce{&clock};
};

// Many failed calls on several roads name the outage once, with the first
// one's reason on one line; the first answer after it names its end once,
// with how long it lasted.
TEST_F(BackOfficeOutage, IsNamedOnceWhenItBeginsAndOnceWhenItEnds) {
    BackOfficeCall().Answered();
    BackOfficeCall().Failed(QStringLiteral("could not connect to server: Connection refused\n\tIs the server running?"));
    for (int i = 0; i < 5; ++i) BackOfficeCall().Failed(QStringLiteral("server closed the connection unexpectedly"));
    EXPECT_TRUE(services::BackOfficeOutageNamed());
    clock.skip(42000);
    BackOfficeCall().Answered();
    BackOfficeCall().Answered();
    EXPECT_FALSE(services::BackOfficeOutageNamed());
    EXPECT_EQ(platform::takeUnsunkActivity(),
              QStringList({"Back office outage: could not connect to server: Connection refused Is the server running?",
                           "Back office outage over after 42 s"}));
}

// A call made before the outage was named and answered after it (it was
// under way when the link stopped) does not end it; one made before its
// end that fails after it does not begin another. A call made after each
// change does.
TEST_F(BackOfficeOutage, ACallFromBeforeTheLastChangeDoesNotTurnItBack) {
    const BackOfficeCall early;
    BackOfficeCall().Failed(QStringLiteral("timeout expired"));
    early.Answered();
    EXPECT_TRUE(services::BackOfficeOutageNamed());
    const BackOfficeCall duringOutage;
    BackOfficeCall().Answered();
    duringOutage.Failed(QStringLiteral("connection timed out"));
    EXPECT_FALSE(services::BackOfficeOutageNamed());
    BackOfficeCall().Failed(QStringLiteral("connection refused"));
    EXPECT_EQ(platform::takeUnsunkActivity(),
              QStringList({"Back office outage: timeout expired", "Back office outage over after 0 s",
                           "Back office outage: connection refused"}));
}

// Roads on several threads failing at once name one outage.
TEST_F(BackOfficeOutage, CallsOnManyThreadsNameOneOutage) {
    std::vector<std::thread> roads;
    for (int i = 0; i < 8; ++i)
        roads.emplace_back([i] {
            const BackOfficeCall call;
            call.Failed(QStringLiteral("road %1").arg(i));
        });
    for (auto& t : roads) t.join();
    const QStringList lines = platform::takeUnsunkActivity();
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("Back office outage: road ")) << lines[0].toStdString();
}

} // namespace
