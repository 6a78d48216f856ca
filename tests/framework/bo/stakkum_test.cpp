// Batch stores of the three lock variants and the manager loader thread,
// on SQLite and PostgreSQL.
#include <atomic>
#include <climits>
#include <functional>
#include <iterator>
#include <vector>
#include <thread>
#include <gtest/gtest.h>
#include <QCursor>
#include <QGuiApplication>

#include "framework/app/appmgr.h"
#include "framework/bo/managerthread.h"
#include "framework/db/director.h"
#include "framework/db/procedures.h"
#include "framework/db/tablestate.h"
#include "tests/framework/bo/bofixture.h"
#include "platform/mainthread.h"
#include "tests/support/waitfor.h"

using namespace framework::bo;
using namespace framework::db;
using botest::TSample;
using botest::TSampleStakkum;

namespace {

// The tests count on exactly these three objects, s1 to s3, for their sizes and their pop order.
class StakkumTest : public botest::BoTest {
protected:
    void SetUp() override {
        BoTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // rows would be stored in a database that may not have been opened.
        if (HasFatalFailure())
            return;
        for (int i = 1; i <= 3; ++i)
            store(i, QStringLiteral("s%1").arg(i));
    }
};

TEST_P(StakkumTest, NumbersAreTheLowestFreeAndPopsComeInOrder) {
    TSampleStakkum store(QStringLiteral("TSampleStakkum"), TStakLock::List);
    EXPECT_EQ(store.CreateStak(), 1);
    EXPECT_EQ(store.CreateStak(), 2);
    EXPECT_EQ(store.CreateStak(), 3);
    // Closing 2 leaves a gap between 1 and 3, which the next request has to fill instead of
    // returning 4.
    ASSERT_TRUE(store.CloseStack(2));
    EXPECT_EQ(store.CreateStak(), 2); // staks 1 and 3 open
    ASSERT_TRUE(store.CloseStack(1));
    EXPECT_EQ(store.CreateStak(), 1);
    EXPECT_FALSE(store.CloseStack(9));

    TSample target;
    QStringList names;
    while (store.PopStak(1, &target))
        names << target.Name;
    EXPECT_EQ(names, (QStringList{"s1", "s2", "s3"}));
    // The loop above has drained the batch. The marker name shows that a failed pop leaves the
    // target as it was.
    target.Name = QStringLiteral("unchanged");
    EXPECT_FALSE(store.PopStak(1, &target));
    EXPECT_EQ(target.Name, QStringLiteral("unchanged"));
    // Numbers that can never belong to a batch have to fail as plain lookups, INT_MAX included,
    // where adding one would overflow.
    for (int bad : {0, -1, INT_MAX}) {
        EXPECT_FALSE(store.PopStak(bad, &target)) << bad;
        EXPECT_FALSE(store.CloseStack(bad)) << bad;
        EXPECT_EQ(store.StakByID(bad), nullptr) << bad;
    }
    // Stak 3 is open and still full, so the null target alone makes this pop fail.
    EXPECT_FALSE(store.PopStak(3, nullptr));

    const int setID = store.CreateStakSet(QStringLiteral("2,3"), false);
    ASSERT_NE(store.StakByID(setID), nullptr);
    EXPECT_EQ(store.StakByID(setID)->Manager.GetCount(), 2);
    // A list with the wrong separator still gets a numbered batch, but one that holds nothing.
    const int refused = store.CreateStakSet(QStringLiteral("2;3"), false);
    EXPECT_EQ(store.StakByID(refused)->Manager.GetCount(), 0);
}

TEST_P(StakkumTest, OnlyTheListVariantHonoursTheReloadMark) {
    struct Case {
        TStakLock lock;
        int expected;
    } cases[] = {{TStakLock::List, 4}, {TStakLock::Store, 3}, {TStakLock::Numbering, 3}};
    // The reference is loaded and clean; another process then adds a row
    // and stamps the table, within this process's dirty-check interval.
    Raw(QStringLiteral("update tblTABLESTATES set LastUpdate = '2000-01-01 00:00:00' where TableName = 'tblSample'"));
    // Loading this manager fills the shared reference with the three rows before the fourth is
    // added behind its back.
    botest::TmgrSample warm;
    warm.Load();
    EXPECT_FALSE(botest::SampleRef->DB->IsDirty()); // checked just now
    Raw(QStringLiteral("insert into tblSample ( ID, LogicalID, Name ) values ( 900, 4, 'new' )"));
    Raw(QStringLiteral("update tblTABLESTATES set LastUpdate = '2999-01-01 00:00:00' where TableName = 'tblSample'"));
    // The List store runs last because its reload refreshes the shared reference. Run first, it
    // would leave four rows there and the other two stores would count 4 as well.
    for (const Case& c : {cases[1], cases[2], cases[0]}) {
        TSampleStakkum store(QStringLiteral("TSampleStakkum"), c.lock);
        // All three stores carry the mark, so a difference in the counts can come only from the
        // lock variant.
        store.ReloadMark = true;
        const int id = store.CreateStak();
        EXPECT_EQ(store.StakByID(id)->Manager.GetCount(), c.expected) << int(c.lock);
    }
}

TEST_P(StakkumTest, SixFailedLoadsAreEachReportedAndTheBatchIsOpenAndEmpty) {
    // Without its table no load can succeed, while handing out a batch number still does.
    Raw(QStringLiteral("drop table tblSample"));
    TSampleStakkum clerks(QStringLiteral("TClerkStakkum"), TStakLock::List);
    handler().boxes.clear();
    const int id = clerks.CreateStak();
    EXPECT_EQ(id, 1);
    QStringList expected;
    for (int a = 1; a <= 6; ++a)
        expected << QStringLiteral("TClerkStakkum.CreateStak ; Error occurred while loading for ID:1  attempt:%1").arg(a);
    // The filter sets aside boxes that do not name the store. What remains must be the six
    // attempts, numbered 1 to 6 and in order.
    EXPECT_EQ(handler().boxes.filter(QStringLiteral("TClerkStakkum")), expected);
    EXPECT_EQ(clerks.CountStak(), 1);
    TSample t;
    EXPECT_FALSE(clerks.PopStak(id, &t));

    // The Store variant tries once: a single message without an attempt number, and the batch
    // number is still returned. No filter is used here, so any further box would fail the
    // comparison.
    TSampleStakkum cash(QStringLiteral("TCashMediaStakkum"), TStakLock::Store);
    handler().boxes.clear();
    EXPECT_EQ(cash.CreateStak(), 1);
    EXPECT_EQ(handler().boxes, QStringList{"TCashMediaStakkum.CreateStak ; Error occurred while loading for ID:1"});
}

// A kind whose set list cannot be applied: in a retrying store that fails
// the numbering step of a set request.
class TmgrRefusedListSample : public botest::TmgrSample {
public:
    void SetStakList(const QString&, bool) { throw framework::Exception(QStringLiteral("list refused")); }
};
class TRefusedListStakkum : public TStakkum<TmgrRefusedListSample> {
public:
    // The keying is settled while the store is built, before any request. Both forms are otherwise
    // the same List store, so the wording of the message is all that should differ between the
    // cases.
    TRefusedListStakkum(const QString& kind, bool logicalIDs) : TStakkum(kind, TStakLock::List) {
        if (logicalIDs)
            GeneratingForLogicalIDs();
    }
};

TEST_P(StakkumTest, ASetBatchThatCannotBeNumberedNamesItsListAsItsStoreKeysIt) {
    const struct {
        const char* kind;
        bool logicalIDs;
        const char* text;
    } cases[] = {
        {"TLocationStakkum", false, "TLocationStakkum.CreateStakSet ; Error occurred while generating stak for ids:4,x"},
        {"TMediaStakkum", true, "TMediaStakkum.CreateStakSet ; Error occurred while generating stak for logical ids:4,x"},
    };
    for (const auto& c : cases) {
        TRefusedListStakkum store(QLatin1String(c.kind), c.logicalIDs);
        EXPECT_EQ(store.GeneratingNamesLogicalIDs(), c.logicalIDs) << c.kind;
        handler().boxes.clear();
        store.CreateStakSet(QStringLiteral("4,x"));
        // One message: the request goes on and loads once, without a retry.
        EXPECT_EQ(handler().boxes, QStringList{QLatin1String(c.text)}) << c.kind;
        // The failed request leaves no batch behind, so number 1 is still free for the whole batch
        // requested next.
        EXPECT_EQ(store.CountStak(), 0) << c.kind;
        // A whole batch never applies a list and is unaffected.
        handler().boxes.clear();
        EXPECT_EQ(store.CreateStak(), 1) << c.kind;
        EXPECT_TRUE(handler().boxes.isEmpty()) << c.kind;
        EXPECT_EQ(store.StakByID(1)->Manager.GetCount(), 3) << c.kind;
    }
}

TEST_P(StakkumTest, TheWholeOperationVariantWritesItsLogLines) {
    TSampleStakkum cash(QStringLiteral("TCashMediaStakkum"), TStakLock::Store);
    const int id = cash.CreateStak();
    TSample t;
    ASSERT_TRUE(cash.PopStak(id, &t));
    cash.CloseStack(id);
    // The log may hold lines from elsewhere, so they are picked by the store's name together with
    // the bar after it.
    const QStringList lines = logLines().filter(QStringLiteral("TCashMediaStakkum|"));
    // The lines are compared to the letter, uneven spacing included: three for the request, two
    // for the pop and two for the close. The ID in the pop's line is taken from the popped object,
    // as the test does not fix it.
    const QStringList expected = {
        "TCashMediaStakkum|CreateStak ; started",
        "TCashMediaStakkum|CreateStak; entered",
        "TCashMediaStakkum|CreateStak ended for stak :1 size: 3",
        "TCashMediaStakkum|Pop Stak stack:1",
        QStringLiteral("TCashMediaStakkum|PopStak stak:1 id:%1 success:Y").arg(t.ID),
        "TCashMediaStakkum|CloseStack ; closing stak:1",
        "TCashMediaStakkum|CloseStack stak:1 success:Y",
    };
    EXPECT_EQ(lines, expected);
}

TEST_P(StakkumTest, DestroyingAStoreFreesItsStaksAndClosingDuringPopsIsSafe) {
    botest::TmgrSample warm; // the reference holds its copies from now on
    warm.Load();
    // The count is taken after the warm load, or the reference's own copies would look like
    // objects the store had failed to free.
    const int before = ObjectCount_TABSTRACTObject();
    {
        TSampleStakkum store(QStringLiteral("TSampleStakkum"), TStakLock::Numbering);
        store.CreateStak();
        store.CreateStak();
        // The count has to rise while the store lives, otherwise the equality after the block
        // would prove nothing.
        EXPECT_GT(ObjectCount_TABSTRACTObject(), before);
    }
    // Neither stak was closed, so it is the store's destructor that has to free both with their
    // objects.
    EXPECT_EQ(ObjectCount_TABSTRACTObject(), before);

    TSampleStakkum store(QStringLiteral("TSampleStakkum"), TStakLock::List);
    const int id = store.CreateStak();
    std::atomic<bool> stop{false};
    // The results are ignored on purpose: depending on timing a pop finds an object, an empty
    // batch or a closed one, and each is acceptable. The thread uses a target of its own, so the
    // store is all that the two threads contend for.
    std::thread popper([&] {
        TSample t;
        while (!stop.load())
            store.PopStak(id, &t);
    });
    store.CloseStack(id);
    stop = true;
    // Joining first leaves the store to this thread for the final pop, and ends the use of the
    // captured locals before they go out of scope.
    popper.join();
    TSample t;
    EXPECT_FALSE(store.PopStak(id, &t));
}

// A retrying store that fills its batches from a copy of the reference.
class TCopyingSampleStakkum : public TSampleStakkum {
public:
    TCopyingSampleStakkum() : TSampleStakkum(QStringLiteral("TSampleStakkum"), TStakLock::List) { FillFromReferenceCopy(); }
};

// Empties a batch without closing it, so its number stays taken until CloseStack is called.
QStringList popAll(TSampleStakkum& store, int id) {
    QStringList names;
    TSample t;
    while (store.PopStak(id, &t))
        names << t.Name;
    return names;
}

TEST_P(StakkumTest, ABatchFilledFromAReferenceCopyHoldsTheReferenceAsItStoodWhenAskedFor) {
    TCopyingSampleStakkum copying;
    TSampleStakkum direct(QStringLiteral("TSampleStakkum"), TStakLock::List);
    // Whole and set batches: the same objects, in the same order, as a load
    // from the reference itself gives.
    const std::function<int(TSampleStakkum&)> requests[] = {
        [](TSampleStakkum& s) { return s.CreateStak(); },
        [](TSampleStakkum& s) { return s.CreateStakSet(QStringLiteral("3,1"), false); },
        [](TSampleStakkum& s) { return s.CreateStakSet(QStringLiteral("2"), false); },
        [](TSampleStakkum& s) { return s.CreateStakSet(QStringLiteral("7"), false); },
    };
    // The direct store answers each request first and its names become the expectation for the
    // copying one. Comparing lists checks the order as well as the contents.
    for (size_t i = 0; i < std::size(requests); ++i) {
        const QStringList expected = popAll(direct, requests[i](direct));
        EXPECT_EQ(popAll(copying, requests[i](copying)), expected) << i;
    }
    // The loop above would also pass if both stores returned nothing, so the names are spelled out
    // once.
    EXPECT_EQ(popAll(copying, copying.CreateStak()), (QStringList{"s1", "s2", "s3"}));

    // A save elsewhere marks the reference: a batch asked for before keeps
    // what it held, one asked for after holds the new row (in the
    // reference's order, as a load from the reference itself gives it).
    const int before = copying.CreateStak();
    Raw(QStringLiteral("insert into tblSample ( ID, LogicalID, Name ) values ( 900, 4, 'new' )"));
    // The raw insert goes round the object layer, so the reference has to be told explicitly that
    // its rows are out of date.
    botest::SampleRef->MarkForReload();
    const int after = copying.CreateStak();
    // The older batch is popped only after the newer one has been requested. Three names here show
    // that it does not follow the reference as that changes.
    EXPECT_EQ(popAll(copying, before), (QStringList{"s1", "s2", "s3"}));
    const QStringList withNew = popAll(copying, after);
    EXPECT_EQ(withNew, popAll(direct, direct.CreateStak()));
    EXPECT_TRUE(withNew.contains(QStringLiteral("new")) && withNew.size() == 4) << withNew.join(QLatin1Char(',')).toStdString();

    // The reference made anew (the kind installed again) is read afresh.
    botest::RemoveSampleKind();
    // The store outlives the old reference. If it went on filling batches from the copy taken of
    // that one, the row would still appear as new.
    Raw(QStringLiteral("update tblSample set Name = 'renamed' where ID = 900"));
    botest::InstallSampleKind();
    // The row is expected to keep its place, so only its name is swapped in the earlier list.
    QStringList renamed = withNew;
    renamed.replace(renamed.indexOf(QStringLiteral("new")), QStringLiteral("renamed"));
    EXPECT_EQ(popAll(copying, copying.CreateStak()), renamed);

    // Eight threads at once each get every object of every batch, in order.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // Each round closes its batch, so numbers are passed among the threads while others
            // pop: 8 times 20 gives 160 batches, with at most eight of them open at once as long
            // as all goes well.
            for (int n = 0; n < 20; ++n) {
                const int id = copying.CreateStak();
                // The names are compared before the batch is closed, since the right side runs
                // only if the left is false. Threads just raise a counter and leave the assertion
                // to the main thread.
                if (popAll(copying, id) != renamed || !copying.CloseStack(id))
                    ++wrong;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_P(StakkumTest, APopFindsTheBatchThatNowHoldsAClosedBatchsNumber) {
    TCopyingSampleStakkum copying;
    TSampleStakkum direct(QStringLiteral("TSampleStakkum"), TStakLock::List);
    for (TSampleStakkum* store : {static_cast<TSampleStakkum*>(&copying), &direct}) {
        const int id = store->CreateStak();
        TSample t;
        // One pop moves this batch past s1. Seeing s1 again on this thread later therefore means
        // that the pop reached the new batch and not the old position.
        ASSERT_TRUE(store->PopStak(id, &t));
        EXPECT_EQ(t.Name, QStringLiteral("s1"));
        // Another thread closes the batch and gets its number for a new one.
        int again = 0;
        // With the number changing hands on another thread, this one can learn of it only through
        // the store. The join makes it proper to read the plain int afterwards.
        std::thread other([&] {
            store->CloseStack(id);
            again = store->CreateStak();
        });
        other.join();
        // If the number were not reused, the checks below would no longer test what they are meant
        // to, so the test stops here.
        ASSERT_EQ(again, id);
        EXPECT_EQ(popAll(*store, id), (QStringList{"s1", "s2", "s3"}));
        ASSERT_TRUE(store->CloseStack(id));
        EXPECT_FALSE(store->PopStak(id, &t));
        // Two batches popped in turn on one thread.
        const int a = store->CreateStak(), b = store->CreateStak();
        QStringList fromA, fromB;
        // Every round goes from one batch to the other and back, so a store that stuck to the
        // batch of its last pop would mix the names or run dry early. With three objects in each,
        // both are used up after the third round.
        while (store->PopStak(a, &t)) {
            fromA << t.Name;
            if (store->PopStak(b, &t))
                fromB << t.Name;
        }
        EXPECT_EQ(fromA, (QStringList{"s1", "s2", "s3"}));
        EXPECT_EQ(fromB, (QStringList{"s1", "s2", "s3"}));
        store->ClearList();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, StakkumTest, DB_ENGINES);

class LoaderThreadTest : public botest::BoTest {};

TEST_P(LoaderThreadTest, InitializeNewDBReturnsAKnownDirectorOrMakesOne) {
    EXPECT_EQ(InitializeNewDB(QStringLiteral("GLOBAL")), global());
    TDatabaseDirector* d = InitializeNewDB(QStringLiteral("LOADER"));
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d, global());
    // Asking twice with one code has to give the same director, not a second one.
    EXPECT_EQ(InitializeNewDB(QStringLiteral("LOADER")), d);
    // No caller sets these values, so a director made on demand has to arrive with its ID
    // generation, table tracking and key length already in place.
    EXPECT_EQ(d->IDGenerationKind, TIDGenerationType::itTwoPartKey);
    EXPECT_EQ(d->TableTracking, TServerSyncType::syTableState);
    EXPECT_EQ(d->TableStateManager().AppKeyLength, 3);
}

TEST_P(LoaderThreadTest, ABackgroundLoadFillsOnTheMainThreadAndEnds) {
    for (int i = 1; i <= 5; ++i)
        store(i, QStringLiteral("r%1").arg(i));
    ASSERT_NE(InitializeNewDB(QStringLiteral("LOADER")), nullptr);
    struct Case {
        // With 2 the callback stops the thread at the second of five rows: two updates are counted
        // and the end procedure is not run.
        int terminateAfter; // 0: let it run
        int updates;
        bool ends;
    } cases[] = {{0, 5, true}, {2, 2, false}};
    for (const Case& c : cases) {
        botest::TmgrSample m;
        // Both settings are cleared so that the rows come from the database through the LOADER
        // director and not from SampleRef.
        m.ReferenceManager = nullptr;
        m.LoadFromReferenceFlag = false;
        // This pointer is the test's sign that the thread has ended: ReLoad gets its address, and
        // the test waits for it to become null. After ReLoad the test looks only at this variable
        // and no longer at t.
        std::atomic<TManagerThread*> var{nullptr};
        auto* t = new TManagerThread(&m);
        var = t;
        int updates = 0;
        bool ended = false, onMain = true;
        QStringList status;
        t->Initialize(nullptr,
                      [&](void*, TBASEObject*, TManagerThread* self) {
                          // One update on another thread is enough to turn this false for good.
                          // The plain counters used here rely on the callbacks running on the
                          // thread that also checks them.
                          onMain = onMain && platform::isMainThread();
                          if (++updates == c.terminateAfter)
                              self->Terminate();
                      },
                      QStringLiteral("LOADER"));
        t->InitializeStatusBar([&](const QString& text, bool) { status << text; });
        // The first status procedure has to stay in force, so the text of this second one must
        // never show up.
        t->InitializeStatusBar([&](const QString&, bool) { status << QStringLiteral("second"); });
        t->InitializeEndProc([&] { ended = true; });
        EXPECT_EQ(m.GetDirectorCode(), QStringLiteral("LOADER"));
        t->ReLoad(&var);
        ASSERT_TRUE(testsupport::waitFor([&] { return var.load() == nullptr; }));
        EXPECT_EQ(updates, c.updates);
        EXPECT_EQ(ended, c.ends);
        EXPECT_TRUE(onMain);
        // LoadFromReferenceObject reports to whatever thread the manager names, so an ended one
        // must not remain there.
        EXPECT_EQ(m.LoaderThread(), nullptr);
        EXPECT_FALSE(status.contains(QStringLiteral("second")));
        // Status texts are compared only for the full run; for the stopped one the test leaves
        // them open.
        if (c.ends) {
            EXPECT_EQ(status, (QStringList{" Loading ...", " Rows : 5"}));
        }
    }
}

TEST_P(LoaderThreadTest, LoadOnItsOwnDirectorWhileTheMainThreadInserts) {
    // The IDs run from 100001 to 100200, and the single arg call fills both places marked %1.
    for (int i = 1; i <= 200; ++i)
        Raw(QStringLiteral("insert into tblSample ( ID, LogicalID, Name ) values ( %1, %1, 'bulk' )").arg(100000 + i));
    ASSERT_NE(InitializeNewDB(QStringLiteral("LOADER")), nullptr);
    botest::TmgrSample m;
    m.ReferenceManager = nullptr;
    m.LoadFromReferenceFlag = false;
    std::atomic<TManagerThread*> var{nullptr};
    auto* t = new TManagerThread(&m);
    var = t;
    // With no update procedure given, the thread just fills the manager.
    t->Initialize(nullptr, nullptr, QStringLiteral("LOADER"));
    // The main thread's inserts stay uncommitted until the load has ended:
    // a load on the main thread's connection would see them, one on a
    // connection of its own sees only the 200 committed rows.
    auto txn = std::make_unique<TDbTransaction>(*global());
    // The load starts after the transaction is opened and before the inserts, so that the two can
    // overlap.
    t->ReLoad(&var);
    for (int i = 1; i <= 20; ++i)
        store(i, QStringLiteral("main%1").arg(i));
    ASSERT_TRUE(testsupport::waitFor([&] { return var.load() == nullptr; }));
    EXPECT_EQ(m.GetCount(), 200);
    // The count does not tell which director loaded the objects, but the code each one carries
    // does.
    for (int i = 0; i < m.GetCount(); ++i)
        ASSERT_EQ(m.GetItem(i)->DB->GetDirectorCode(), QStringLiteral("LOADER")) << i;
    // The commit waits until the load has ended. The 20 rows then join the 200, which gives the
    // 220 checked below.
    txn->Commit();
    txn.reset();
    EXPECT_EQ(rowCount(), 220);
    EXPECT_TRUE(handler().boxes.isEmpty()) << handler().boxes.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, LoaderThreadTest, DB_ENGINES);

// A loader thread's statements run beside the main thread's: only the main
// thread's show or take back the wait cursor.
TEST(SqlCursorTest, OnlyTheMainThreadsStatementsTouchTheWaitCursor) {
    framework::FreeAppMgr();
    framework::AppMgr = new framework::TApplicationManager();
    // Qt keeps override cursors on a stack, so one restore might merely uncover another left by an
    // earlier test.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    // The immediate join makes sure the call has finished before the cursor is looked at.
    std::thread([] { framework::AppMgr->SetSQLCursor(); }).join();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    framework::AppMgr->SetSQLCursor();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // The main thread's cursor must survive this, or a loader finishing its statement would take
    // the busy sign away while the main thread's own statement still runs.
    std::thread([] { framework::AppMgr->ResetCursor(); }).join();
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    framework::AppMgr->ResetCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    framework::FreeAppMgr();
}

} // namespace
