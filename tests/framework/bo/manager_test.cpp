// Managers: the owned list and its look-ups, reference caches that reread
// only a dirty table, named references, filters turned into bound
// conditions, on SQLite and PostgreSQL.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>
#include <QRegularExpression>

#include "framework/db/director.h"
#include "framework/db/tablestate.h"
#include "tests/framework/bo/bofixture.h"
#include "tests/support/threadstate.h"
#include "tests/support/waitfor.h"

using namespace framework::bo;
using namespace framework::db;
using botest::TmgrSample;
using botest::TSample;

namespace {

// Checks a manager first as a list in memory, then as a loader and saver of table rows. fill adds
// one object for each ID in the order given, and the plain tests read counts, ID lists, states and
// pointers from the result. The ManagerDBTest cases store rows and load managers through the
// shared reference, through a named one or straight from the table; for the last they clear both
// ReferenceManager and LoadFromReferenceFlag before Load. Logged selects are counted before and
// after a step to tell a cached load from one that read the table.
void fill(TmgrSample& m, std::initializer_list<qint32> ids) {
    for (qint32 id : ids)
        m.Add()->ID = id;
}

TEST(ManagerListTest, DuplicatesIDListsAndSortedLookups) {
    TmgrSample m;
    fill(m, {5, 7, 5, 0, 0});
    m.RemoveDuplicates();
    // Of the two 5s the earlier is marked and the later kept. The two zeros are objects without an
    // ID and do not count as duplicates. A marked object stays in the list, so GetItem still
    // reaches all five while CountActual gives 4.
    const bool removed[] = {true, false, false, false, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m.GetItem(i)->IsRemoved(), removed[i]) << i;
    EXPECT_EQ(m.CountActual(), 4);
    EXPECT_EQ(m.State(), msChanged);

    TmgrSample ids;
    fill(ids, {3, 1, 2});
    EXPECT_EQ(ids.GetIDList(), QStringLiteral("3,1,2"));
    EXPECT_EQ(TmgrSample().GetIDList(), QString());

    TmgrSample sorted;
    fill(sorted, {40, 10, 30, 20});
    sorted.SortByID();
    // The flag is set by hand, and only after the sort has put the list in ID order. The look-ups
    // then try both ends, 10 and 40, an inner ID, 20, and the gap at 25, which gives null.
    sorted.SortedByID = true;
    EXPECT_EQ(sorted.ByID(10)->ID, 10);
    EXPECT_EQ(sorted.ByID(40)->ID, 40);
    EXPECT_EQ(sorted.ByID(20)->ID, 20);
    EXPECT_EQ(sorted.ByID(25), nullptr);
    EXPECT_EQ(TmgrSample().ObjectByRandom(), nullptr);
}

TEST(ManagerListTest, TerseCopiesStripsAndUnchangedSaves) {
    TmgrSample m;
    fill(m, {1, 2, 3, 4, 0});
    m.GetItem(1)->SetRemoved();
    m.GetItem(4)->SetRemoved();
    TmgrSample terse;
    terse.AssignTerse(&m);
    // Items 1 and 4 are the objects with IDs 2 and 0, and the terse copy leaves both out.
    // StripRemovedWithNoID then drops only the one with ID 0: ID 2 stays, and GetIDList still
    // names it although it is marked removed, until StripRemoved takes it out.
    EXPECT_EQ(terse.GetIDList(), QStringLiteral("1,3,4"));
    m.StripRemovedWithNoID();
    EXPECT_EQ(m.GetIDList(), QStringLiteral("1,2,3,4"));
    m.StripRemoved();
    EXPECT_EQ(m.GetIDList(), QStringLiteral("1,3,4"));

    // msLoaded: Save writes nothing even with objects changed behind its back.
    TmgrSample loaded;
    fill(loaded, {8});
    loaded.SetLoaded();
    // The fields are written directly, because SetChanged is the call that would announce the
    // change.
    loaded.GetItem(0)->ObjectState = osChanged;
    loaded.GetItem(0)->DB->State = psChanged;
    loaded.Save(); // no director: any write attempt would fail the state
    EXPECT_EQ(loaded.GetItem(0)->DB->State, psChanged);

    // ClearItems leaves the list free for another thread.
    loaded.ClearItems();
    // The count is still 1, so ClearItems keeps the objects. If it kept the list locked, this
    // thread would wait for ever and the join would not return.
    std::thread other([&] { EXPECT_EQ(loaded.GetCount(), 1); });
    other.join();
}

TEST(ManagerListTest, TheListLockNestsOnItsThreadAndHoldsOtherThreadsOff) {
    TmgrSample m;
    fill(m, {1, 2});
    // -1 can't be a count, so it means that the other thread has not read the list yet.
    std::atomic<int> seen{-1};
    std::atomic<pid_t> otherId{0};
    // Declared outside the block so that it can be joined after the lock is released. A join
    // inside would deadlock, since the thread waits for the lock that the joining thread holds.
    std::thread other;
    {
        auto held = m.LockList();
        // The holder's own calls take the lock again.
        m.Add()->ID = 3;
        EXPECT_EQ(m.GetCount(), 3);
        other = std::thread([&] {
            // Stored before the read, so that the holder can look up the thread's sleep state
            // while it is stuck in GetCount.
            otherId = testsupport::currentThreadId();
            seen = m.GetCount();
        });
        // The other thread is held asleep at the lock, or (were the lock not
        // held against it) has read the list.
        EXPECT_TRUE(testsupport::waitFor(
            [&] { return seen.load() != -1 || (otherId.load() != 0 && testsupport::threadSleeping(otherId.load())); }));
        EXPECT_EQ(seen.load(), -1) << "another thread read the list while it was held";
    }
    other.join();
    // 3 and not 2: the read came after the release and includes the object added under the lock.
    EXPECT_EQ(seen.load(), 3);
}

TEST(ManagerListTest, TheChangeCountMovesWithEveryListChangeAndNoRead) {
    TmgrSample m;
    fill(m, {3, 1, 2});
    using TStep = std::function<void(TmgrSample&)>;
    // The steps run in this order on one list, so that each finds something to work on: 3,1,2,4
    // after the add, 1,2,3,4 sorted, 4,3,2,1 reversed, 4,3,2 after the take, 3,2 after the remove.
    // Stripping then empties it, and Clear must move the count even on an empty list.
    const std::vector<std::pair<const char*, TStep>> changes = {
        {"add", [](TmgrSample& x) { x.Add()->ID = 4; }},
        {"sort", [](TmgrSample& x) { x.SortByID(); }},
        {"reverse", [](TmgrSample& x) { x.Reverse(); }},
        {"take last", [](TmgrSample& x) { x.TakeLast(); }},
        {"remove", [](TmgrSample& x) { x.RemoveObject(x.GetItem(0)); }},
        {"mark all removed", [](TmgrSample& x) { x.SetAllRemoved(); }},
        {"strip removed", [](TmgrSample& x) { x.StripRemoved(); }},
        {"clear", [](TmgrSample& x) { x.Clear(); }},
    };
    for (const auto& [name, step] : changes) {
        const quint64 before = m.Changes();
        step(m);
        EXPECT_NE(m.Changes(), before) << name;
    }
    fill(m, {5, 6});
    const quint64 still = m.Changes();
    m.GetCount();
    m.GetIDList();
    m.ByID(5);
    m.TakeLast();
    m.TakeLast();
    const quint64 empty = m.Changes();
    EXPECT_NE(empty, still);
    m.TakeLast(); // nothing left to take
    m.RemoveObject(nullptr);
    // Taking from an empty list and removing null change nothing, so the count stays where it was.
    EXPECT_EQ(m.Changes(), empty);

    // A manager made later, even in the same place, counts apart.
    std::optional<TmgrSample> first(std::in_place);
    fill(*first, {1});
    const quint64 seen = first->Changes();
    // reset and emplace build the second manager in the storage of the first, and both get the
    // same single fill. Address and history are therefore equal, and a count that began at a fixed
    // number for each manager would match here.
    first.reset();
    first.emplace();
    fill(*first, {1});
    EXPECT_NE(first->Changes(), seen);
}

// A reference with no table behind it holds what was put in it. A list that
// has copied it is loaded, with or without a table of its own: a later load
// keeps the list's copies, their edits and the objects handed out, and only
// a reload copies the reference again.
TEST(ManagerListTest, AListThatCopiedATablelessReferenceIsLoaded) {
    for (bool listHasTable : {false, true}) {
        SCOPED_TRACE(listHasTable ? "list with a table" : "table-less list");
        TmgrSample ref;
        ref.DB.reset();
        ref.SetAsReference();
        ref.SetLoaded();
        fill(ref, {4, 9});
        TmgrSample list;
        if (!listHasTable)
            list.DB.reset();
        list.ReferenceManager = &ref;
        list.LoadFromReferenceFlag = true;
        list.Load();
        ASSERT_EQ(list.GetCount(), 2);
        EXPECT_EQ(list.State(), msLoaded);
        TSample* handed = list.ByID(9);
        ASSERT_NE(handed, nullptr);
        // The list holds copies of its own, which is why the edit below does not reach the
        // reference.
        EXPECT_NE(handed, ref.ByID(9));
        handed->Name = QStringLiteral("edited");
        list.Load();
        EXPECT_EQ(list.GetCount(), 2);
        // The same pointer comes back: the second Load did not rebuild the list.
        EXPECT_EQ(list.ByID(9), handed);
        EXPECT_EQ(handed->Name, QStringLiteral("edited"));
        EXPECT_TRUE(ref.ByID(9)->Name.isEmpty());
        list.Reload();
        ASSERT_EQ(list.GetCount(), 2);
        // The edit is gone because Reload copied the reference again. ID 9 is looked up afresh
        // here instead of through handed.
        EXPECT_TRUE(list.ByID(9)->Name.isEmpty());
    }
}

TEST(FilterTest, MatchHelpers) {
    EXPECT_TRUE(TObjectFilter::MatchString(QStringLiteral("abc"), QStringLiteral("ABC")));
    EXPECT_TRUE(TObjectFilter::MatchSubstring(QStringLiteral("Bc"), QStringLiteral("abcd")));
    EXPECT_FALSE(TObjectFilter::MatchSubstring(QStringLiteral("x"), QString()));
    EXPECT_TRUE(TObjectFilter::MatchDateAfter(0.5, 12345.0));
    // Before leaves the limit out and After takes it in, so with 45000 on both sides only After
    // holds.
    EXPECT_FALSE(TObjectFilter::MatchDateBefore(45000.0, 45000.0));
    EXPECT_TRUE(TObjectFilter::MatchDateAfter(45000.0, 45000.0));
    EXPECT_TRUE(TObjectFilter::MatchBoolean(bfFilterNo, false));
    EXPECT_FALSE(TObjectFilter::MatchBoolean(bfFilterYes, false));
    TSample seven;
    seven.ID = 7;
    EXPECT_TRUE(TObjectFilter::MatchBASE(nullptr, nullptr));
    EXPECT_FALSE(TObjectFilter::MatchBASE(&seven, nullptr));
    // A zero as the first argument matches 5, so it places no restriction.
    EXPECT_TRUE(TObjectFilter::MatchInteger(0, 5));
}

TEST(FilterTest, ReferencesAreFoundByNameAndType) {
    TmgrReference refs;
    TmgrSample stock;
    stock.ReferenceName = QStringLiteral("STOCK");
    refs.AddReference(&stock);
    // Registering marks the reference as still to be loaded. The look-ups after it need the exact
    // name, case included, and the right type: asked for as rtSubset, the same name gives null.
    EXPECT_EQ(stock.State(), msRefMarked);
    EXPECT_EQ(refs.FullReference(QStringLiteral("STOCK")), &stock);
    EXPECT_EQ(refs.Reference(QStringLiteral("STOCK"), rtSubset), nullptr);
    EXPECT_EQ(refs.FullReference(QStringLiteral("stock")), nullptr);
}

class ManagerDBTest : public botest::BoTest {
protected:
    // Counts the logged statements that read sample rows. The builder puts "from" and the table on
    // separate lines, hence the \s+. Asking for LogicalID keeps out a delete by ID, and the count(
    // test keeps out a row count whose filter names LogicalID.
    int sampleSelects() const {
        int n = 0;
        for (const QString& l : rec_.logs)
            n += l.startsWith(QLatin1String("DB|")) && l.contains(QRegularExpression(QStringLiteral("from\\s+tblSample"))) &&
                 l.contains(QLatin1String("LogicalID")) && !l.contains(QLatin1String("count("));
        return n;
    }
    // Moves the table-state clock on, past the dirty-check interval.
    void later(double days) {
        // base is read once and captured by value, so the clock stands still until the next call.
        // Each call starts from the real time and does not add to the one before: 1.0 / 24 and
        // then 3.0 / 24 ends three hours ahead, not four.
        const double base = framework::NowValue();
        global()->TableStateManager().Now = [base, days] { return base + days; };
    }
};

TEST_P(ManagerDBTest, ReferenceRereadsItsTableOnlyWhenAnotherWriterDirtiedIt) {
    store(1, QStringLiteral("a"));
    store(2, QStringLiteral("b"));
    // The table's last change lies well before this process reads it.
    Raw(QStringLiteral("update tblTABLESTATES set LastUpdate = '2000-01-01 00:00:00' where TableName = 'tblSample'"));
    TmgrSample first;
    first.Load();
    EXPECT_EQ(first.GetCount(), 2);
    EXPECT_EQ(first.State(), msLoaded);
    const int selects = sampleSelects();
    later(1.0 / 24);
    TmgrSample second;
    second.Load();
    EXPECT_EQ(second.GetCount(), 2);
    EXPECT_EQ(sampleSelects(), selects); // clean: the cache stands

    // Another process writes the table and marks it.
    Raw(QStringLiteral("insert into tblSample ( ID, LogicalID, Name ) values ( 900, 3, 'c' )"));
    TSample marker; // a writer of its own stamps the table state
    std::unique_ptr<TADODatabaseDirector> other = MakeDirector(QStringLiteral("OTHER"));
    other->TableTracking = TServerSyncType::syTableState;
    other->TableStateManager().Now = global()->TableStateManager().Now;
    const double stamp = framework::NowValue() + 2.0 / 24;
    // The stamp, two hours ahead, lies after the cached read and before the clock set next, three
    // hours ahead. The reference therefore finds its table changed since it was read and selects
    // once more.
    other->TableStateManager().QuerySetLastServerUpdate(botest::kSampleTable, stamp);
    later(3.0 / 24);
    TmgrSample third;
    third.Load();
    EXPECT_EQ(third.GetCount(), 3);
    EXPECT_EQ(sampleSelects(), selects + 1);
}

TEST_P(ManagerDBTest, AFailedReferenceLeavesTheManagerEmptyAndNew) {
    Raw(QStringLiteral("drop table tblSample"));
    TmgrSample m;
    m.Load();
    EXPECT_EQ(m.GetCount(), 0);
    EXPECT_EQ(m.State(), msNew);
    // The failed load leaves the shared reference marked, not loaded, so an empty list does not
    // pass for the table's content.
    EXPECT_EQ(botest::SampleRef->State(), msRefMarked);
}

TEST_P(ManagerDBTest, FiltersBecomeBoundConditionsAndMatchInMemory) {
    store(1, QStringLiteral("O'Brien -- bar"), 45000, true);
    store(2, QStringLiteral("Kiosk"), 45100, false);
    store(3, QStringLiteral("Lounge; drop table tblSample"), 45200, true);
    struct Case {
        const char* namePart;
        const char* logicalIDs;
        TBooleanFilter active;
        const char* expect; // logical IDs found
    } cases[] = {{"o'brien --", "", bfUnfiltered, "1"},
                 {"; drop table", "", bfUnfiltered, "3"},
                 {"", "2,3", bfUnfiltered, "2,3"},
                 {"", "", bfFilterYes, "1,3"},
                 {"o", "", bfFilterNo, "2"}};
    for (const Case& c : cases) {
        // Each case runs once as SQL conditions and once matched in memory against the reference,
        // and both must find the same rows. In the last case all three names contain an "o" in
        // some case, so Active alone narrows the result to row 2.
        for (bool fromDB : {true, false}) {
            TmgrSample m;
            if (fromDB) {
                m.ReferenceManager = nullptr;
                m.LoadFromReferenceFlag = false;
            }
            m.Filter.NamePart = QString::fromLatin1(c.namePart);
            m.Filter.LogicalIDList = QString::fromLatin1(c.logicalIDs);
            m.Filter.Active = c.active;
            m.Load();
            QStringList got;
            for (int i = 0; i < m.GetCount(); ++i)
                got << QString::number(m.GetItem(i)->LogicalID);
            got.sort();
            EXPECT_EQ(got.join(QLatin1Char(',')), QString::fromLatin1(c.expect)) << c.namePart << " db=" << fromDB;
        }
    }
    // The text with "drop table" was only compared as a value, so the table and its three rows are
    // still there.
    EXPECT_EQ(rowCount(), 3);
}

TEST_P(ManagerDBTest, AnIDListWithOtherCharactersRunsNothing) {
    store(1, QStringLiteral("a"));
    TmgrSample m;
    m.ReferenceManager = nullptr;
    m.LoadFromReferenceFlag = false;
    m.Filter.IDList = QStringLiteral("1) or (1=1");
    // Taken after store, so that only statements run by the Load below can raise it.
    const int selects = sampleSelects();
    m.Load();
    EXPECT_EQ(m.GetCount(), 0);
    EXPECT_EQ(sampleSelects(), selects);
    ASSERT_FALSE(handler().boxes.isEmpty());
    EXPECT_EQ(handler().boxes.last(), QStringLiteral("Invalid identifier list : 1) or (1=1"));
    EXPECT_EQ(m.LoadCount(), 0);
}

TEST_P(ManagerDBTest, NamedReferenceCopiesAndIsMarkedBySaves) {
    store(5, QStringLiteral("named"));
    TmgrSample named;
    named.ReferenceManager = nullptr;
    named.LoadFromReferenceFlag = false;
    References(QStringLiteral("GLOBAL")).AddReference(&named);
    TmgrSample m;
    m.NamedReferenceFlag = true;
    m.Load();
    ASSERT_EQ(m.GetCount(), 1);
    // Loading m made the named manager read its own table first, which moved it from marked to
    // loaded.
    EXPECT_EQ(named.State(), msRefLoaded);

    TSample s;
    s.LoadFromReferenceFlag = false;
    s.NamedReferenceFlag = true;
    s.ReferenceName = QStringLiteral("SAMPLE");
    s.ID = m.GetItem(0)->ID;
    s.Load();
    EXPECT_EQ(s.Name, QStringLiteral("named"));
    EXPECT_EQ(int(named.State()), int(msRefLoaded));
    s.NamedReferenceFlag = true; // the copy took the cached object's flags
    s.SetChanged();
    s.Save();
    // Saving a changed object marks the named reference again, so its cached copy no longer counts
    // as current.
    EXPECT_EQ(int(named.State()), int(msRefMarked)) << int(s.DB->State);

    TmgrSample missing;
    missing.NamedReferenceFlag = true;
    missing.ReferenceName = QStringLiteral("NOSUCH");
    EXPECT_THROW(missing.LoadFromRuvodReference(), framework::Exception);
    // The reference list keeps pointers, and named is a local of this test. It has to leave the
    // list before it is destroyed.
    References(QStringLiteral("GLOBAL")).ClearList();
}

TEST_P(ManagerDBTest, ChangedManagerSavesItsObjects) {
    auto a = store(1, QStringLiteral("a"));
    TmgrSample m;
    m.ReferenceManager = nullptr;
    m.LoadFromReferenceFlag = false;
    m.Load();
    ASSERT_EQ(m.GetCount(), 1);
    // In msLoaded its Save writes nothing, even an object changed behind its back.
    ASSERT_EQ(m.State(), msLoaded);
    m.GetItem(0)->Name = QStringLiteral("changed");
    m.GetItem(0)->DB->State = psChanged;
    m.Save();
    EXPECT_EQ(Raw(QStringLiteral("select Name from tblSample where ID = %1").arg(a->ID)).toString(), QStringLiteral("a"));
    m.GetItem(0)->SetChanged();
    TSample* added = m.Add();
    added->Name = QStringLiteral("added");
    // The manager's own state decides whether Save looks at its objects at all, so it is marked as
    // well as the object. The save then makes one update and one insert, which gives two rows.
    m.SetChanged();
    m.Save();
    EXPECT_EQ(m.State(), msLoaded);
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(Raw(QStringLiteral("select Name from tblSample where ID = %1").arg(a->ID)).toString(), QStringLiteral("changed"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ManagerDBTest, DB_ENGINES);

} // namespace
