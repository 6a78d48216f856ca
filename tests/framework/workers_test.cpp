// The queue worker, drop files, the message-keeping wait, batch calculators,
// module results and the application manager.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <mutex>
#include <thread>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include "framework/app/appmgr.h"
#include "framework/app/basebatchcalc.h"
#include "framework/app/twait.h"
#include "framework/common/brontelsupport.h"
#include "framework/common/thdstringlist.h"
#include "framework/common/worklog.h"
#include "platform/activity.h"
#include "platform/clock.h"
#include "tests/support/refusedopen.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

using namespace framework;
using testsupport::waitFor;

namespace {

// Time stands still until advance is called, so a test can step over a period without waiting for
// it.
class SteppingClock : public platform::Clock {
public:
    explicit SteppingClock(QDateTime at) : at_(std::move(at)) {}
    QDateTime now() const override { return at_; }
    void advance(int ms) { at_ = at_.addMSecs(ms); }
private:
    QDateTime at_;
};

// ProcessXML runs on the worker's thread while the test reads seen from its own, hence the mutex.
class Collector : public TBASEStringListThread {
public:
    std::mutex mu;
    QStringList seen;
    // Set by the destructor, so a test can tell that the worker really was destroyed. The flag
    // lives outside the object because it is read after the object is gone; null means nobody
    // asks.
    std::atomic<bool>* gone = nullptr;
    ~Collector() override {
        if (gone) *gone = true;
    }
protected:
    void ProcessXML(const QString& text) override {
        // Thrown before the text is recorded, so a failing text leaves no entry in seen.
        if (text == "raise") throw Exception("bad packet");
        std::lock_guard lk(mu);
        seen.append(text);
    }
};

} // namespace

TEST(QueueWorker, TextsFromManyThreadsArriveOnceInLockOrder) {
    // Created with new and not deleted by the test: after SetTerminating the worker destroys
    // itself and clears owner. Once owner reads null the pointer must not be used.
    auto* worker = new Collector;
    std::atomic<TBASEStringListThread*> owner{worker};
    std::atomic<bool> gone{false};
    worker->gone = &gone;
    // The order in which the adders took the lock, recorded under it.
    std::mutex orderMu;
    QStringList order;
    worker->Run(&owner);
    std::vector<std::thread> adders;
    for (int t = 0; t < 8; ++t)
        adders.emplace_back([&, t] {
            for (int i = 0; i < 10000; ++i) {
                const QString text = QStringLiteral("%1:%2").arg(t).arg(i);
                // The lock is held over both the note and AddXML. Without that, two threads could
                // note their texts in one order and queue them in the other, and the comparison
                // would fail for no reason.
                std::lock_guard lk(orderMu);
                order.append(text);
                worker->AddXML(text);
            }
        });
    // After the joins nobody writes to order any more, so it can be compared below without its
    // mutex.
    for (auto& a : adders) a.join();
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lk(worker->mu);
        return worker->seen.size() == 80000;
    }));
    {
        // The block releases the lock before the worker is told to stop, since the mutex is a
        // member of the object that is about to be destroyed.
        std::lock_guard lk(worker->mu);
        EXPECT_EQ(worker->seen, order);
    }
    worker->SetTerminating();
    EXPECT_TRUE(waitFor([&] { return owner.load() == nullptr; }));
    // Checked at once, without waiting: the destructor of Collector has to have run by the time
    // owner reads null.
    EXPECT_TRUE(gone.load());
}

TEST(QueueWorker, AFailingTextIsLoggedAndTheNextIsProcessed) {
    QStringList logged;
    std::mutex mu;
    // The sink is called from the worker's thread and needs the lock. It refers to local
    // variables, so it is taken out again before the test ends.
    SetWorkLogSink([&](const QString& c, const QString& t) {
        std::lock_guard lk(mu);
        logged << c + "|" + t;
    });
    auto* worker = new Collector;
    std::atomic<TBASEStringListThread*> owner{worker};
    // Texts may be queued before Run; they wait and are processed in order once the thread starts.
    worker->AddXML("raise");
    // An empty text is dropped. Were it passed on, it would stand in seen before "next".
    worker->AddXML("");
    worker->AddXML("next");
    worker->Run(&owner);
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lk(worker->mu);
        return worker->seen.size() == 1;
    }));
    EXPECT_EQ(worker->seen, QStringList{"next"});
    EXPECT_EQ(worker->Count(), 0);
    // With nothing queued, Next answers with an empty text instead of waiting for one.
    EXPECT_TRUE(worker->Next().isEmpty());
    worker->SetTerminating();
    ASSERT_TRUE(waitFor([&] { return owner.load() == nullptr; }));
    SetWorkLogSink(nullptr);
    EXPECT_EQ(logged, QStringList{"TBASEStringListThread|ProcessXML failed: bad packet"});
}

TEST(QueueWorker, TextsLeftAtTheStopAreCountedInOneLine) {
    QStringList logged;
    std::mutex mu;
    SetWorkLogSink([&](const QString&, const QString& t) {
        std::lock_guard lk(mu);
        logged << t;
    });
    // Stays inside its first text until released, which keeps the later ones in the queue for as
    // long as the test needs.
    class Slow : public TBASEStringListThread {
    public:
        std::atomic<bool> started{false}, release{false};
    protected:
        void ProcessXML(const QString&) override {
            started = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    auto* worker = new Slow;
    std::atomic<TBASEStringListThread*> owner{worker};
    worker->Run(&owner);
    worker->AddXML("first");
    // The first text must be off the queue and in work before the others are added, or the number
    // left over could vary.
    ASSERT_TRUE(waitFor([&] { return worker->started.load(); }));
    EXPECT_TRUE(worker->Busy());
    for (int i = 0; i < 3; ++i) worker->AddXML("later");
    // The stop is asked for before the release. The other way round the worker could go on to a
    // "later" text before it learns that it should end.
    worker->SetTerminating();
    worker->release = true;
    ASSERT_TRUE(waitFor([&] { return owner.load() == nullptr; }));
    SetWorkLogSink(nullptr);
    // The text in work is finished and does not count, so the line says 3 of the 4 added.
    EXPECT_EQ(logged, QStringList{"Stopped with 3 texts not processed"});
}

TEST(DropFiles, NamesDeviceNumbersAndOddFolders) {
    testsupport::TempProgramFolder folder;
    const QString drop = folder.path();
    // No matching name gives no value at all, not an empty list.
    EXPECT_FALSE(brontelGetFileNames(drop, "xml").has_value());
    folder.write("17.xml", "<a/>");
    folder.write("~~x.xml", "odd");
    QDir(drop).mkdir("sub.xml");
    QDir(drop).mkdir("plain");
    const auto names = brontelGetFileNames(drop, "xml");
    ASSERT_TRUE(names.has_value());
    // The names are 17.xml, ~~x.xml and the folder sub.xml: the listing goes by the ending alone,
    // so a caller has to expect folders. The folder "plain" has no such ending.
    EXPECT_EQ(names->size(), 3);
    for (const QString& n : *names) {
        QByteArray data;
        // A copy, because grabbing changes the name it is given.
        QString name = n;
        brontelGrabFileMemMap(data, name);  // none of them may crash
    }
    EXPECT_FALSE(folder.exists("17.xml"));
    EXPECT_FALSE(folder.exists("~17.xml"));
    EXPECT_TRUE(QDir(drop + "sub.xml").exists());  // a folder is never claimed

    struct Case { const char* name; int16_t id; };
    // The number is the whole name without its path, its ending and one leading "~". With anything
    // else in it, as in "12a" or "~~x", the answer is 0.
    const Case cases[] = {{"~17.xml", 17}, {"/d/17.xml", 17}, {"12a.xml", 0}, {"abc", 0}, {"~~x.xml", 0}};
    for (const Case& c : cases) EXPECT_EQ(brontelDeviceIDFromFilename(c.name), c.id) << c.name;
}

TEST(DropFiles, GrabClaimsReadsAndDeletes) {
    testsupport::TempProgramFolder folder;
    folder.write("5.xml", "payload");
    QString name = folder.file("5.xml");
    QByteArray data;
    // The claim is a rename from 5.xml to ~5.xml, and name follows it. The content is then read
    // and the claimed file deleted, so the name returned is that of a file no longer there.
    ASSERT_TRUE(brontelGrabFileMemMap(data, name));
    EXPECT_EQ(data, "payload");
    EXPECT_EQ(name, folder.file("~5.xml"));
    EXPECT_FALSE(folder.exists("~5.xml"));
    // A claimed file still waiting is never overwritten by the next claim.
    folder.write("6.xml", "first");
    name = folder.file("6.xml");
    platform::FileHandle held;
    // This call claims and opens without deleting, so ~6.xml is still there when a second 6.xml
    // arrives and its rename would need the same name.
    ASSERT_TRUE(brontelGrabFile(held, name));
    folder.write("6.xml", "second");
    QString again = folder.file("6.xml");
    platform::FileHandle other;
    EXPECT_FALSE(brontelGrabFile(other, again));
    EXPECT_EQ(folder.read("~6.xml"), "first");
}

TEST(DropFiles, WriterGivesUpWhileAnotherHoldsTheFile) {
    testsupport::TempProgramFolder folder;
    platform::FileHandle first;
    ASSERT_TRUE(brontelWriteFile(first, folder.file("out.txt")));
    platform::FileHandle second;
    EXPECT_FALSE(brontelWriteFile(second, folder.file("out.txt")));
    // Resetting the handle closes the file, which is what lets the second writer in.
    first.reset();
    EXPECT_TRUE(brontelWriteFile(second, folder.file("out.txt")));
}

// Run by TwoProcessesClaimOneFile: claims the file DROP_FILE names; the exit
// code says whether this process won.
TEST(DropFiles, DISABLED_ChildClaims) {
    QString name = qEnvironmentVariable("DROP_FILE");
    QByteArray data;
    const bool won = brontelGrabFileMemMap(data, name);
    // Leaves at once with a code of its own. 10 and 11 cannot be confused with the 0 or 1 a normal
    // end of the test program gives.
    std::exit(won ? 10 : 11);
}

TEST(DropFiles, TwoProcessesClaimOneFileAndOneWins) {
    // Which process comes first is a matter of timing, so the race is run five times, each in a
    // new folder.
    for (int round = 0; round < 5; ++round) {
        testsupport::TempProgramFolder folder;
        folder.write("9.xml", "x");
        QProcess a, b;
        for (QProcess* p : {&a, &b}) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("DROP_FILE", folder.file("9.xml"));
            p->setProcessEnvironment(env);
            // The test binary starts itself. The claiming test is disabled so that a normal run
            // skips it; the first argument lifts that and the filter leaves just this one.
            p->start(FRAMEWORK_TEST_BINARY, {"--gtest_also_run_disabled_tests", "--gtest_filter=DropFiles.DISABLED_ChildClaims"});
        }
        ASSERT_TRUE(a.waitForFinished(30000));
        ASSERT_TRUE(b.waitForFinished(30000));
        EXPECT_EQ((a.exitCode() == 10) + (b.exitCode() == 10), 1);
        // The loser must end with the orderly answer "not won"; a crash would give neither code.
        EXPECT_EQ((a.exitCode() == 11) + (b.exitCode() == 11), 1);
    }
}

TEST(Wait, ReturnsAfterItsTimeWithEventsDelivered) {
    bool fired = false;
    // The timer belongs to this thread and fires just when its event loop runs, so it shows that
    // Wait keeps handling events.
    QTimer::singleShot(200, [&] { fired = true; });
    QElapsedTimer t;
    t.start();
    Wait(1500);
    // 50 ms are allowed for a timer that ends a little early.
    EXPECT_GE(t.elapsed(), 1450);
    EXPECT_TRUE(fired);
    // No time at all returns without turning the event loop once.
    bool delivered = false;
    // A queued call is delivered by the event loop and not before, so it shows whether the loop
    // was turned.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { delivered = true; }, Qt::QueuedConnection);
    Wait(0);
    Wait(-5);
    EXPECT_FALSE(delivered);
    // Turning the loop by hand proves that the call was waiting and had not been lost.
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered);
}

TEST(BatchCalc, CachedRecalculatesOncePerPeriod) {
    SteppingClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    platform::ScopedClock scope(&clock);
    struct Counting : TBaseBatchCalc {
        int runs = 0;
        void Recalculations() override { ++runs; }
    } calc;
    calc.RecalculateIfRequired();
    EXPECT_EQ(calc.runs, 0);  // manual never recalculates by itself
    calc.SetCached(1000);
    // The first request in cached mode calculates, as there is no earlier result. The next comes
    // 200 ms later, inside the 1000 ms, and does nothing.
    calc.RecalculateIfRequired();
    clock.advance(200);
    calc.RecalculateIfRequired();
    EXPECT_EQ(calc.runs, 1);
    // 200 + 900 = 1100 ms since the last run, so the period is over.
    clock.advance(900);
    calc.RecalculateIfRequired();
    EXPECT_EQ(calc.runs, 2);
    // The clock is not moved here: in this mode a request recalculates even with no time gone by.
    calc.SetAlways();
    calc.RecalculateIfRequired();
    EXPECT_EQ(calc.runs, 3);
}

TEST(ModuleResults, PrefixMessageAndNumbers) {
    TBASEModuleInterface m;
    // 10 + 300 = 310 characters are cut to 255. The prefix comes first, so the cut takes the end
    // of the message.
    m.MessagePrefix = QString(10, 'p');
    m.SetResult(QString(300, 'm'), 1001);
    EXPECT_EQ(m.ResultMessage().size(), 255);
    EXPECT_TRUE(m.ResultMessage().startsWith("pppppppppp"));
    EXPECT_EQ(m.ResultID(), 1001);
    // The text starts with a blank, ready to be put behind a message.
    EXPECT_EQ(TBASEModuleInterface::RepInt(-5), " (-5)");
}

TEST(ApplicationManager, RunWithoutDirectorsAndWithAFailingDatasource) {
    TApplicationManager mgr;
    EXPECT_TRUE(mgr.Run());
    EXPECT_EQ(mgr.GetApplicationType(), atNone);
    struct Failing : TDatasourceConnection {
        bool InitialiseConnection() override { return false; }
    };
    // The steps go to a list outside the object, because the manager takes ownership of it.
    struct Splash : TSplashSteps {
        QStringList* steps;
        explicit Splash(QStringList* s) : steps(s) {}
        void Display() override { *steps << "Display"; }
        void UpdateDatabasePass() override { *steps << "Db"; }
        void UpdateLoginPass() override { *steps << "Login"; }
        void Remove() override { *steps << "Remove"; }
    };
    QStringList steps;
    mgr.DatasourceDirector = std::make_unique<Failing>();
    mgr.SplashDirector = std::make_unique<Splash>(&steps);
    // A refused connection makes Run answer false without ending the process. The splash is still
    // removed, and neither pass after "Display" is reported.
    EXPECT_FALSE(mgr.Run());  // and the test process is still here
    EXPECT_EQ(steps, (QStringList{"Display", "Remove"}));
}

TEST(ApplicationManager, LogStringKeepsAFilePerNameInTheProgramFolder) {
    testsupport::TempProgramFolder folder;
    folder.write("old.txt", "abc");
    {
        // LogString keeps its files open. The block destroys the manager, which closes them before
        // their contents are read below.
        TApplicationManager mgr;
        mgr.LogString("new.txt", "one");
        mgr.LogString("old.txt", "two");
        mgr.LogString("new.txt", QString::fromUtf8("thrée"));
        mgr.LogStringAndClose("closed.txt", "x");
        // A file that cannot be opened for writing (read-only, held).
        folder.write("ro.txt", "keep");
        testsupport::RefusedOpen refused(folder.file("ro.txt"));
        platform::ScopedFileLayer layer(&refused);
        // The same refusal is treated in two ways: LogStringAndClose passes over it in silence,
        // LogString raises.
        mgr.LogStringAndClose("ro.txt", "never");
        EXPECT_THROW(mgr.LogString("ro.txt", "never"), Exception);
    }
    // The é is written as the one byte E9. The literal is split because the "e" after it would
    // otherwise be read as a further hex digit.
    EXPECT_EQ(folder.read("new.txt"), "one\r\nthr\xe9" "e\r\n");
    // An existing file is continued exactly where it ends; as "abc" had no line break, the new
    // text joins its line.
    EXPECT_EQ(folder.read("old.txt"), "abctwo\r\n");
    EXPECT_EQ(folder.read("closed.txt"), "x\r\n");
    EXPECT_EQ(folder.read("ro.txt"), "keep");
}

TEST(ApplicationManager, VersionTexts) {
    TVersion v;
    EXPECT_FALSE(v.VersionAsString().isEmpty());
    v.SetFromText("2.4.17.311");
    // The fourth number is left out of the version text and is read on its own as the build.
    EXPECT_EQ(v.VersionAsString(), "2.4.17");
    EXPECT_EQ(v.BuildAsString(), "311");
    v.SetFileName("/nonexistent/module.so");  // no version information: kept
    EXPECT_EQ(v.VersionAsString(), "2.4.17");
    // Its fields are emptied by hand first, so the zeros below show that a file without version
    // information adds nothing of its own.
    TVersion fresh;
    fresh.FileName.clear();
    fresh.Major = fresh.Minor = fresh.Release = fresh.Build = 0;
    fresh.SetFileName("/nonexistent/module.so");
    EXPECT_EQ(fresh.VersionAsString(), "0.0.0");
    EXPECT_EQ(fresh.BuildAsString(), "0");
}

TEST(ApplicationManager, OnlyOneRunningTwiceInOneProcessIsTrueBothTimes) {
    testsupport::TempProgramFolder folder;
    // The process id keeps test runs at the same time from taking each other for the running
    // program.
    const QString name = QStringLiteral("framework_test_%1").arg(QCoreApplication::applicationPid());
    EXPECT_TRUE(OnlyOneRunning(name));
    // The second call meets the hold this process already has, which must not count as another
    // running copy.
    EXPECT_TRUE(OnlyOneRunning(name));
}
