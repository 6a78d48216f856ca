/*
 * Checks the frames sent to pagers and text devices, the worker that writes them to a serial port,
 * and the bindings to the notes library. The port tests map COM4 to a pseudo-terminal and read its
 * other end, so a queued frame can be followed from the hand-over to its last character. A hold at
 * the port's open lets a test stop the worker there. The library tests begin with bindings and
 * library cleared, since both outlast a single test.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include "platform/activity.h"
#include "platform/libraries.h"
#include "platform/serialport.h"
#include "sales/pager.h"
#include "sales/plunotes.h"
#include "tests/support/pty.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

namespace {

// The pager and device-text frames, byte for byte.
TEST(PagerFrames, PagesAndDeviceTexts) {
    // Clerk names fill 16 places, set to the right: "Ann" gets 13 spaces in front and "Clerk 7"
    // gets 9. A longer name loses its end, so "Bartholomew Fitzgerald" stops after "Fitz".
    const QString ann = sales::PagerClerkText(QStringLiteral("Ann"));
    EXPECT_EQ(ann, QString(13, ' ') + "Ann");
    EXPECT_EQ(sales::PagerClerkText(QStringLiteral("Bartholomew Fitzgerald")), "Bartholomew Fitz");
    EXPECT_EQ(sales::PagerClerkText(QStringLiteral("Clerk 7")), QString(9, ' ') + "Clerk 7");
    // A carriage return stands before the number, after it and after the text. The clerk and the
    // place are each left out with their linking word when not given, and an empty text keeps its
    // closing return.
    struct Case {
        QByteArray frame, bytes;
    } cases[] = {
        {sales::PageFrame("1234", "M", ann, QStringLiteral("Bar")), "\r1234\rM from " + QByteArray(13, ' ') + "Ann in Bar\r"},
        {sales::PageFrame("1234", "M", std::nullopt, std::nullopt), "\r1234\rM\r"},
        {sales::PageFrame("1234", "M", std::nullopt, QStringLiteral("Bar")), "\r1234\rM in Bar\r"},
        {sales::SerialTextFrame("77", ""), "\r77\r\r"},
        {sales::SerialTextFrame("77", "Table 4 ready"), "\r77\rTable 4 ready\r"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.frame, c.bytes);
}

class PagerLine : public ::testing::Test {
protected:
    // The map is asked when a port is opened. COM4 leads to the pseudo-terminal, after waiting at
    // the hold if it is armed; other numbers lead to a path that cannot be opened.
    void SetUp() override {
        platform::SerialPort::setComDeviceMap([this](int com) {
            if (com != 4) return QStringLiteral("/nonexistent/tty%1").arg(com);
            hold.pass();
            return pty.slaveName();
        });
        // Lines can arrive from the worker while the test reads them, hence the mutex here and in
        // activity().
        platform::setActivitySink([this](const QString& text, const platform::ActivityFlags&) {
            std::lock_guard lk(mu);
            lines << text;
        });
    }
    void TearDown() override {
        // Both callbacks point into this fixture, so the worker must be finished before they are
        // removed and the fixture goes.
        sales::WaitForPagerIdle(10000);
        platform::SerialPort::setComDeviceMap(nullptr);
        platform::setActivitySink(nullptr);
    }
    QStringList activity() {
        std::lock_guard lk(mu);
        return lines;
    }
    testsupport::PtyPair pty;
    testsupport::OpenHold hold;
    std::mutex mu;
    QStringList lines;
};

// The frame leaves the worker one character at a time with 20 ms after
// each; the caller does not wait for it.
TEST_F(PagerLine, AFrameIsWrittenOnTheWorkerWithTwentyMillisecondsPerCharacter) {
    const QByteArray frame = sales::PageFrame("1234", "M", sales::PagerClerkText("Ann"), QStringLiteral("Bar"));
    QByteArray got;
    // When each character arrived, on a clock started before the hand-over.
    std::vector<qint64> at;
    QElapsedTimer handOver;
    handOver.start();
    // Collects what has arrived, noting a time for each character, and tells whether the frame is
    // complete. A late read can only make the times larger, so a slow machine does not make
    // characters look early.
    const auto take = [&] {
        const QByteArray chunk = pty.readAvailable();
        for (char c : chunk) {
            got += c;
            at.push_back(handOver.elapsed());
        }
        return got.size() >= frame.size();
    };
    // Armed before the frame is queued; otherwise the worker could pass the open first.
    hold.arm();
    ASSERT_TRUE(sales::QueuePagerFrame(4, frame));
    // Back while the worker is still held at the port's open.
    ASSERT_TRUE(testsupport::waitFor([&] { return hold.reached(); })) << "the worker never opened the port";
    // The hold is still waiting, so the hand-over returned without the port being open.
    EXPECT_FALSE(hold.gaveUp()) << "the caller waited for the output";
    EXPECT_TRUE(pty.readAvailable().isEmpty());
    hold.release();
    testsupport::waitFor(take);
    // An ASSERT, because the times below mean something only for a complete frame.
    ASSERT_EQ(got, frame);
    ASSERT_TRUE(sales::WaitForPagerIdle(5000));
    // The frame has 37 characters, so at least 740 ms must have passed, the pause after the last
    // one included.
    EXPECT_GE(handOver.elapsed(), qint64(20 * frame.size()));
    // Paced: the k-th character cannot be out before k pauses have passed.
    for (size_t k = 0; k < at.size(); ++k)
        EXPECT_GE(at[k], qint64(20 * k) - 1) << "character " << k << " came early: the characters were not paced";
}

// A port that cannot be opened sends nothing, says so in the journal and
// leaves the worker ready for the next frame.
TEST_F(PagerLine, APortThatCannotBeOpenedSendsNothingAndTheNextFrameGoesOut) {
    // COM5 has no device, and its frame is queued first so that the good one has to come after a
    // failure.
    ASSERT_TRUE(sales::QueuePagerFrame(5, "\r1\rX\r"));
    ASSERT_TRUE(sales::QueuePagerFrame(4, "\r2\rY\r"));
    EXPECT_EQ(pty.readExactly(5), QByteArray("\r2\rY\r"));
    ASSERT_TRUE(sales::WaitForPagerIdle(5000));
    EXPECT_TRUE(activity().join('\n').contains("Pager text not sent, COM5 cannot be opened"))
        << activity().join('\n').toStdString();
}

class PluNotesLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // The bindings are dropped before the library is unloaded, so that none is left pointing
        // into it.
        sales::ResetPluNotesBindings();
        platform::unloadLibrary(sales::PluNotesLibrary);
        platform::setActivitySink([this](const QString& text, const platform::ActivityFlags&) { lines << text; });
    }
    void TearDown() override {
        sales::ResetPluNotesBindings();
        platform::unloadLibrary(sales::PluNotesLibrary);
        platform::setActivitySink(nullptr);
    }
    // A fresh program folder, so no library is present unless a test copies one in.
    testsupport::TempProgramFolder home;
    QStringList lines;
};

// Without the library each binding says so once, on its first call, and
// every call answers 0.
TEST_F(PluNotesLibrary, AMissingLibraryIsReportedOncePerExportAndAnswersNothing) {
    char buffer[sales::PluNotesBufferSize];
    // The second round calls all four again, yet the list below holds four lines and not eight.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(sales::PennockRetrieveMethod(12), nullptr);
        EXPECT_EQ(sales::PennockSetMethod(12, "x"), 0);
        EXPECT_EQ(sales::PennockFindFirstMethod(buffer, sizeof buffer), 0);
        EXPECT_EQ(sales::PennockFindNextMethod(buffer, sizeof buffer), 0);
    }
    // Compared whole, so the lines must also come in the order of the first calls.
    EXPECT_EQ(lines, (QStringList{"Unable to load function RetrieveMethod: no library libPennock.so is installed",
                                  "Unable to load function SetMethod: no library libPennock.so is installed",
                                  "Unable to load function FindFirstMethod: no library libPennock.so is installed",
                                  "Unable to load function FindNextMethod: no library libPennock.so is installed"}));
    EXPECT_TRUE(sales::PluNotesText(12).isEmpty());
}

// The library in the program folder answers the notes and walks them.
TEST_F(PluNotesLibrary, TheLibraryInTheProgramFolderIsBound) {
    // Copied in before the first call, since a binding that failed is not reported again on later
    // calls. The name must be the one the loader looks for.
    ASSERT_TRUE(QFile::copy(QStringLiteral(PENNOCK_STANDIN), home.file("libPennock.so")));
    EXPECT_EQ(sales::PluNotesText(12), "Serve chilled");
    EXPECT_TRUE(sales::PluNotesText(13).isEmpty());
    // The new note joins the walk below, which gives 12, then 40, then 0 for the end.
    EXPECT_EQ(sales::PennockSetMethod(40, "No ice"), 40);
    char buffer[sales::PluNotesBufferSize];
    EXPECT_EQ(sales::PennockFindFirstMethod(buffer, sizeof buffer), 12);
    EXPECT_STREQ(buffer, "Serve chilled");
    EXPECT_EQ(sales::PennockFindNextMethod(buffer, sizeof buffer), 40);
    EXPECT_STREQ(buffer, "No ice");
    EXPECT_EQ(sales::PennockFindNextMethod(buffer, sizeof buffer), 0);
}

} // namespace
