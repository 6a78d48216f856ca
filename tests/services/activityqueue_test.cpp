/*
 * Posts lines to the activity queue, drains it, and checks what reached the journal file and the
 * two on-screen lists. The fixture sets up a temporary folder, a clock that stands still and the
 * lists. Posting only queues a line; FlushActivityWindowQueue does the writing, and its argument
 * says whether lines may also go to the lists. WriteActivityLine does both without a drain. File
 * layers that refuse writes and a capture of the error output cover a journal that cannot be
 * written.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cstdio>
#include <unistd.h>
#include <thread>
#include <QTreeWidget>
#include <QWidget>

#include "platform/activity.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "services/activityqueue.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/systemsettings.h"

using namespace services;

namespace {

// Time moves only when a test changes `t`, so stamps and names can be spelled out: the start value
// gives [07:08:09] and 05032024.atw.
class FixedClock : public platform::Clock {
public:
    QDateTime now() const override { return t; }
    QDateTime t{QDate(2024, 3, 5), QTime(7, 8, 9)};
};

// The two lists as the main window holds them.
struct Lists {
    QWidget panel;
    // The panel owns this list and deletes it, hence a reference and not a member object; hiding
    // the panel hides the list too.
    QTreeWidget& update = *new QTreeWidget(&panel);
    QTreeWidget main;
    services::ActivityWindowLists lists{&main, &update, &panel};
    QStringList texts(QTreeWidget& l) const {
        QStringList out;
        for (int i = 0; i < l.topLevelItemCount(); ++i) out << l.topLevelItem(i)->text(0);
        return out;
    }
};

class ActivityQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedYearFirst_ = tillstore::SystemSettings().view().u8(500);
        // Byte 500 picks the date order in the journal's name; 0 puts the day first, as journal()
        // expects. The old value goes back in TearDown because the settings are not part of the
        // fixture.
        tillstore::SystemSettings().view().setU8(500, 0);
        services::CreateActivityQueue();
        services::setActivityWindowLists(&w.lists);
    }
    void TearDown() override {
        // The queue must let go of the lists while they still exist: `w` is destroyed only after
        // TearDown returns.
        services::setActivityWindowLists(nullptr);
        services::DestroyActivityQueue();
        platform::setActivitySink(nullptr);
        tillstore::SystemSettings().view().setU8(500, savedYearFirst_);
    }
    uint8_t savedYearFirst_ = 0;
    QByteArray journal() const { return folder.read("05032024.atw"); }
    testsupport::TempProgramFolder folder;
    FixedClock clock;
    // Holds the address of `clock`, so it has to be declared after it and is destroyed before it.
    platform::ScopedClock scoped{&clock};
    Lists w;
};

class FailingWrites : public platform::FileLayer {
public:
    qint64 write(int, const void*, qint64) override { return -1; }
};

} // namespace

TEST_F(ActivityQueueTest, LineFromAWorkerReachesTheJournalAfterTheDrain) {
    std::thread worker([] { platform::postActivity("Till 3 online", platform::Ordinary); });
    worker.join();
    EXPECT_TRUE(journal().isEmpty());
    services::FlushActivityWindowQueue(true);
    EXPECT_EQ(journal(), QByteArray("[07:08:09] Till 3 online\r\n"));
    EXPECT_EQ(w.texts(w.main), QStringList{"Till 3 online"});
    // 07:08:09 plus five hours and one second is 12:08:10, still the same day and so the same
    // file.
    clock.t = clock.t.addSecs(3600 * 5 + 1);
    platform::postActivity("Caf\u00e9", {});
    services::FlushActivityWindowQueue(false);
    EXPECT_EQ(journal(), QByteArray("[07:08:09] Till 3 online\r\n[12:08:10] Caf\xe9\r\n"));
    EXPECT_EQ(w.main.topLevelItemCount(), 1);  // show false: journal only
    // Every line feed of a line is CR LF on disk, one already CR LF too.
    clock.t = clock.t.addSecs(-3600 * 12 + 50);
    // Twelve hours back and 50 seconds on, the clock reads 00:09:00 on the same date. A text with
    // several line feeds gets one stamp, at its start.
    platform::postActivity("two\nlines\r\nend", {});
    services::FlushActivityWindowQueue(false);
    EXPECT_TRUE(journal().endsWith(QByteArray("\r\n[00:09:00] two\r\nlines\r\nend\r\n")));
}

TEST_F(ActivityQueueTest, YearFirstJournalName) {
    tillstore::SystemSettings().view().setU8(500, 1);
    platform::postActivity("x", {});
    services::FlushActivityWindowQueue(true);
    EXPECT_TRUE(folder.exists("20240305.atw"));
}

TEST_F(ActivityQueueTest, TransientLineReplacedInTheQueueNeverShownOrJournalled) {
    services::ActivityQueue()->Post("Polling...", true, true, true, false);
    // Asks to replace, and the line waiting before it is transient, so it takes that line's place
    // and the count stays 1.
    services::ActivityQueue()->Post("Sale stored", false, true, true, false);
    EXPECT_EQ(services::ActivityQueue()->Count(), 1u);
    services::FlushActivityWindowQueue(true);
    EXPECT_EQ(w.texts(w.main), QStringList{"Sale stored"});
    EXPECT_EQ(journal(), QByteArray("[07:08:09] Sale stored\r\n"));
}

TEST_F(ActivityQueueTest, ReplaceRulesAcrossDrains) {
    // Draining after each post leaves the queue empty, so a replacement has to find its target in
    // the list and not in the queue.
    auto drainOne = [&](const QString& t, bool transient, bool replace) {
        services::ActivityQueue()->Post(t, transient, replace, true, false);
        services::FlushActivityWindowQueue(true);
    };
    drainOne("status 1", true, true);
    drainOne("status 2", true, true);  // overwrites the transient node
    EXPECT_EQ(w.texts(w.main), QStringList{"status 2"});
    drainOne("ordinary", false, true);  // overwrites it in place, stops being transient
    EXPECT_EQ(w.texts(w.main), QStringList{"ordinary"});
    // The item's user role data carries the transient mark; 0 is what makes the next replacing
    // line append.
    EXPECT_EQ(w.main.topLevelItem(0)->data(0, Qt::UserRole).toInt(), 0);
    drainOne("next", false, true);  // previous node not transient: appended
    EXPECT_EQ(w.texts(w.main), (QStringList{"ordinary", "next"}));
    EXPECT_EQ(journal(), QByteArray("[07:08:09] ordinary\r\n[07:08:09] next\r\n"));
}

TEST_F(ActivityQueueTest, ShowAndTransientFlagsDecideWhereALineGoes) {
    services::ActivityQueue()->Post("journal only", false, false, false, false);
    services::ActivityQueue()->Post("shown only", true, false, true, false);
    services::ActivityQueue()->Post("nowhere", true, false, false, false);
    services::FlushActivityWindowQueue(true);
    EXPECT_EQ(w.texts(w.main), QStringList{"shown only"});
    EXPECT_EQ(journal(), QByteArray("[07:08:09] journal only\r\n"));
}

TEST_F(ActivityQueueTest, UpdateListTakesLinesUnlessMainListIsSet) {
    // The update list is used only while its panel is showing; without this the first line would
    // land in the main list.
    w.panel.show();
    services::ActivityQueue()->Post("to update", false, false, true, false);
    services::ActivityQueue()->Post("to main", false, false, true, true);
    services::FlushActivityWindowQueue(true);
    EXPECT_EQ(w.texts(w.update), QStringList{"to update"});
    EXPECT_EQ(w.texts(w.main), QStringList{"to main"});
    w.panel.hide();
    services::ActivityQueue()->Post("hidden update list", false, false, true, false);
    services::FlushActivityWindowQueue(true);
    EXPECT_EQ(w.texts(w.main), (QStringList{"to main", "hidden update list"}));
}

TEST_F(ActivityQueueTest, ListsAreCutBackTo900OnTheDrainAfterPassing1000) {
    for (int i = 0; i < 1001; ++i) services::ActivityQueue()->Post(QString::number(i), false, false, true, false);
    services::FlushActivityWindowQueue(true);
    // One over 1000, yet not cut: cutting comes before a drain adds its lines. The next drain
    // drops 0 to 100 to leave 900, then adds one, giving 901 with 101 on top.
    EXPECT_EQ(w.main.topLevelItemCount(), 1001);
    services::ActivityQueue()->Post("last", false, false, true, false);
    services::FlushActivityWindowQueue(true);
    EXPECT_EQ(w.main.topLevelItemCount(), 901);
    EXPECT_EQ(w.main.topLevelItem(0)->text(0), QString("101"));
}

TEST_F(ActivityQueueTest, FailedJournalWriteKeepsNoHalfLineAndTheLinesAreStillShown) {
    {
        FailingWrites failing;
        platform::ScopedFileLayer scoped(&failing);
        services::ActivityQueue()->Post("a", false, false, true, false);
        services::ActivityQueue()->Post("b", false, false, true, false);
        services::FlushActivityWindowQueue(true);
    }
    EXPECT_EQ(w.texts(w.main), (QStringList{"a", "b"}));
    EXPECT_EQ(services::ActivityQueue()->Count(), 0u);
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(ActivityQueueTest, SynchronousLineAndItsJournalFailure) {
    services::WriteActivityLine("Importing", false, false, true);
    EXPECT_EQ(w.texts(w.main), QStringList{"Importing"});
    EXPECT_EQ(journal(), QByteArray("[07:08:09] Importing\r\n"));
    // The journal held by someone else: the line stays shown, a notice is queued.
    platform::FileHandle held(platform::files().open(folder.file("05032024.atw"), O_RDWR, platform::ShareMode::Exclusive));
    // An exclusive hold on the file makes the next open of the journal fail.
    ASSERT_TRUE(held.valid());
    services::WriteActivityLine("Step 2", false, false, true);
    EXPECT_EQ(w.main.topLevelItemCount(), 2);
    auto lines = services::ActivityQueue()->TakeAll();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Text, QString("Unable to open Activity Window Journal!"));
    EXPECT_FALSE(lines[0].Show);
}

TEST_F(ActivityQueueTest, PostingAfterTheQueueIsGoneIsHarmless) {
    platform::takeUnsunkActivity();  // lines kept before this test
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        while (!stop) platform::postActivity("busy", {});
    });
    // Waiting for more than 10 lines proves the producer is busy posting, so the queue is
    // destroyed in the middle of its work.
    ASSERT_TRUE(testsupport::waitFor([] { return services::ActivityQueue()->Count() > 10; }));
    services::FlushActivityWindowQueue(true);
    services::DestroyActivityQueue();
    platform::postActivity("after", {});
    stop = true;
    producer.join();
    EXPECT_EQ(services::ActivityQueue(), nullptr);
    services::FlushActivityWindowQueue(true);  // nothing to drain, no crash
    // Lines posted once the queue is gone are dropped, not kept for a later sink.
    EXPECT_TRUE(platform::takeUnsunkActivity().isEmpty());
}

namespace {
// The error output of the process, caught in a file for one scope.
class CaughtStderr {
public:
    CaughtStderr() {
        // Text buffered before the capture must go to the real error output. Swapping descriptor 2
        // itself also catches output that bypasses stdio.
        std::fflush(stderr);
        saved_ = ::dup(2);
        file_ = std::tmpfile();
        ::dup2(::fileno(file_), 2);
    }
    ~CaughtStderr() { restore(); }
    QByteArray text() {
        // Flushes and ends the capture first, so that the file holds all of the text; what is
        // printed afterwards is not caught.
        restore();
        // Descriptor 2 shared its position with this file, so it stands at the end of what was
        // written.
        std::rewind(file_);
        QByteArray out;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) out.append(buf, qsizetype(n));
        return out;
    }
private:
    void restore() {
        // -1 means already put back, so the destructor does nothing after text().
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    int saved_ = -1;
    FILE* file_ = nullptr;
};
} // namespace

TEST_F(ActivityQueueTest, AJournalThatCannotBeWrittenSaysSoOnStderrAndIsNotedOnceItCanBe) {
    CaughtStderr caught;
    {
        FailingWrites failing;
        platform::ScopedFileLayer scoped(&failing);
        services::ActivityQueue()->Post("Till 3 online", false, false, true, false);
        services::ActivityQueue()->Post("Till 4 online", false, false, true, false);
        services::FlushActivityWindowQueue(true);
    }
    const QByteArray err = caught.text();
    EXPECT_TRUE(err.contains("05032024.atw cannot be written")) << err.toStdString();
    EXPECT_TRUE(err.contains("Till 3 online\n")) << err.toStdString();
    EXPECT_TRUE(err.contains("Till 4 online\n")) << err.toStdString();

    services::ActivityQueue()->Post("Till 5 online", false, false, true, false);
    services::FlushActivityWindowQueue(true);
    // The first drain that can write puts the note ahead of its own line. Both times are equal
    // because the clock stood still.
    EXPECT_EQ(journal(), QByteArray("[07:08:09] 2 activity lines could not be written to this journal from 05/03/2024 "
                                    "07:08:09 to 05/03/2024 07:08:09\r\n[07:08:09] Till 5 online\r\n"));
}

TEST_F(ActivityQueueTest, ALongBatchShowsItsNewestLinesAndJournalsEveryOneInOrder) {
    for (int i = 0; i < 2500; ++i) services::ActivityQueue()->Post(QString::number(i), false, false, true, false);
    services::FlushActivityWindowQueue(true);
    ASSERT_EQ(w.main.topLevelItemCount(), 1001) << "older lines would go at the next cut back";
    // 2500 less the newest 1001 leaves 1499 lines out, 0 to 1498.
    EXPECT_EQ(w.main.topLevelItem(0)->text(0), QString("1499"));
    EXPECT_EQ(w.main.topLevelItem(1000)->text(0), QString("2499"));
    QByteArray want;
    for (int i = 0; i < 2500; ++i) want += "[07:08:09] " + QByteArray::number(i) + "\r\n";
    EXPECT_EQ(journal(), want);
    services::ActivityQueue()->Post("last", false, false, true, false);
    services::FlushActivityWindowQueue(true);
    EXPECT_EQ(w.main.topLevelItemCount(), 901);
}

namespace {
// Takes writes until `room` bytes have gone, then refuses them.
class FillingDisk : public platform::FileLayer {
public:
    qint64 room = 0;
    qint64 write(int fd, const void* buf, qint64 len) override {
        // A write is taken whole or refused whole, and a refusal leaves `room` as it was.
        if (len > room) return -1;
        room -= len;
        return platform::FileLayer::write(fd, buf, len);
    }
};
} // namespace

TEST_F(ActivityQueueTest, ABatchTheJournalCannotTakeWholeKeepsTheLinesBeforeTheOneThatFails) {
    FillingDisk disk;
    // All four lines need 56 bytes, so one write of the batch would be refused; written singly, a
    // and b use up the 28 and c is refused.
    disk.room = 2 * 14;  // "[07:08:09] a\r\n" is 14 bytes
    {
        platform::ScopedFileLayer scoped(&disk);
        for (const char* t : {"a", "b", "c", "d"}) services::ActivityQueue()->Post(t, false, false, true, false);
        services::FlushActivityWindowQueue(true);
    }
    EXPECT_EQ(journal(), "[07:08:09] a\r\n[07:08:09] b\r\n");
    EXPECT_EQ(w.texts(w.main), (QStringList{"a", "b", "c", "d"}));
}
