// The bound on the lines about connections: the first few of each source in
// a window, at most Total of all, the rest counted and journalled when the
// window is over, busiest sources first.
#include <gtest/gtest.h>
#include <atomic>

#include "links/connectionlines.h"
#include "platform/activity.h"
#include "platform/clock.h"

using links::ConnectionLines;

namespace {

struct SteppedClock : platform::Clock {
    std::atomic<uint32_t> at{1000};
    uint32_t ticks() const override { return at.load(); }
};

class ConnectionLinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setActivitySink(nullptr);
        platform::takeUnsunkActivity();
        lines.Reset(60000);
    }
    void post(const QString& source, int n) {
        for (int i = 0; i < n; ++i) lines.Post(source, QStringLiteral("Ethernet Up%1 #%2").arg(source).arg(i), platform::Listed);
    }
    SteppedClock clock;
    platform::ScopedClock scoped{&clock};
    ConnectionLines lines;
};

} // namespace

TEST_F(ConnectionLinesTest, EachSourceHasItsFirstFewLinesAndTheRestAreCountedAtTheWindowsEnd) {
    post("10.0.0.1", 8);
    post("10.0.0.2", 2);
    QStringList got = platform::takeUnsunkActivity();
    ASSERT_EQ(got.size(), ConnectionLines::PerSource + 2);
    EXPECT_EQ(got.first(), "Ethernet Up10.0.0.1 #0");
    EXPECT_EQ(got[ConnectionLines::PerSource - 1], QStringLiteral("Ethernet Up10.0.0.1 #%1").arg(ConnectionLines::PerSource - 1));
    EXPECT_EQ(got.last(), "Ethernet Up10.0.0.2 #1");

    clock.at += 59999;
    lines.Flush();
    EXPECT_TRUE(platform::takeUnsunkActivity().isEmpty()) << "the window is not over yet";
    clock.at += 1;
    lines.Flush();
    EXPECT_EQ(platform::takeUnsunkActivity(),
              QStringList{QStringLiteral("Connections from 10.0.0.1: 3 more lines were not journalled")});
    lines.Flush();
    EXPECT_TRUE(platform::takeUnsunkActivity().isEmpty()) << "counted once";

    // The next window gives the source its first few lines again.
    post("10.0.0.1", 1);
    EXPECT_EQ(platform::takeUnsunkActivity(), QStringList{"Ethernet Up10.0.0.1 #0"});
}

// However many sources flood, a window holds at most Total lines, then one
// count line for each of the busiest sources and one for all the others.
TEST_F(ConnectionLinesTest, AFloodFromManySourcesAddsABoundedNumberOfLinesAWindow) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (int s = 0; s < 400; ++s) post(QStringLiteral("10.0.%1.%2").arg(s / 250).arg(s % 250 + 1), 1 + s % 7);
        EXPECT_EQ(platform::takeUnsunkActivity().size(), ConnectionLines::Total);
        clock.at += 60000;
        // The window ends with the first line of the next one.
        lines.Post(QStringLiteral("10.9.9.9"), QStringLiteral("Device Down 7 ignored"), platform::JournalOnly);
        const QStringList got = platform::takeUnsunkActivity();
        ASSERT_EQ(got.size(), ConnectionLines::TopSources + 2);
        // 400 sources post 1,597 lines in all; the first 100 went out.
        qint64 counted = 0;
        for (int i = 0; i <= ConnectionLines::TopSources; ++i) {
            const QString& line = got[i];
            EXPECT_TRUE(line.startsWith("Connections from ")) << line.toStdString();
            counted += line.section(": ", 1).section(' ', 0, 0).toLongLong();
        }
        EXPECT_EQ(counted, 1597 - ConnectionLines::Total);
        // Busiest first, the same count by address: 10.0.0.105 posted 7
        // lines, all after the first 100; 380 sources had lines counted.
        EXPECT_EQ(got[0], "Connections from 10.0.0.105: 7 more lines were not journalled");
        EXPECT_TRUE(got[ConnectionLines::TopSources].startsWith("Connections from 370 other addresses: "))
            << got[ConnectionLines::TopSources].toStdString();
        EXPECT_EQ(got.last(), "Device Down 7 ignored");
        lines.EndWindow();
        platform::takeUnsunkActivity();
    }
}

// The stop of the servers ends the window: what was held back is counted in
// the journal before the program goes, and a stop with nothing held says nothing.
TEST_F(ConnectionLinesTest, EndingTheWindowJournalsItsCountsAtOnce) {
    post("10.0.0.3", ConnectionLines::PerSource + 4);
    platform::takeUnsunkActivity();
    lines.EndWindow();
    EXPECT_EQ(platform::takeUnsunkActivity(),
              QStringList{"Connections from 10.0.0.3: 4 more lines were not journalled"});
    post("10.0.0.3", 1);
    lines.EndWindow();
    EXPECT_EQ(platform::takeUnsunkActivity(), QStringList{"Ethernet Up10.0.0.3 #0"});
}
