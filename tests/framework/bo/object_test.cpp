// Business objects and their persistence companion: the statements they
// build, their states, the six ID methods, loads of bad rows, duplicate
// keys, failed saves and the table marks, on SQLite and PostgreSQL.
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "framework/bo/managerthread.h"
#include "framework/bo/sqlstrings.h"
#include "framework/bo/threaddirector.h"
#include "framework/common/exceptions.h"
#include "framework/db/director.h"
#include "framework/db/schema.h"
#include "framework/db/tablestate.h"
#include "tests/framework/bo/bofixture.h"

using namespace framework::bo;
using namespace framework::db;
using botest::TSample;
using botest::TSampleDB;

namespace {

// Checks a business object together with its DB companion, from the SQL text to the row that comes
// back. The statement tests run a builder through the helper lines and compare text without
// touching a table, and the state tests follow ObjectState, DB->State and GUI->Visibility through
// changes, removals and copies. The ObjectDBTest cases save and load real rows and judge them by
// Raw queries, by the logged statements and by the messages the handler collected. sdb casts
// without a check, so the object's DB must hold a TSampleDB when it is called.
TSampleDB& sdb(TSample& s) { return static_cast<TSampleDB&>(*s.DB); }

// Takes a pointer to a member function so that one helper serves every builder with this
// signature. It returns the Literal form, which writes the values into the text; Text leaves them
// out, as the end of the builder test shows.
QStringList lines(void (TBASEObjectDB::*build)(TSQLStrings&), TSample& s) {
    TSQLStrings l;
    (s.DB.get()->*build)(l);
    return l.Literal();
}

// The live-object count across threads: objects made on some threads and
// dropped on others, by threads that end before the count is read, and by
// threads that reuse the counting of ended ones.
TEST(ObjectCountTest, CountsObjectsMadeAndDroppedOnAnyThread) {
    class TPlain : public TBASEObject {};
    // Other objects may already be alive, so each expectation is relative to this number.
    const int before = ObjectCount_TABSTRACTObject();
    // Sized beforehand: each thread writes only its own block of 500 slots, and the vector never
    // grows, so the threads need no lock.
    std::vector<std::unique_ptr<TPlain>> made(8 * 500);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i)
                made[size_t(t * 500 + i)] = std::make_unique<TPlain>();
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(ObjectCount_TABSTRACTObject(), before + 4000);
    // Dropped by other threads than made them, the first half at once.
    threads.clear();
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Threads 0 to 3 empty blocks 7 to 4, which no other thread touches. Blocks 0 to 3
            // remain, and that is the 2000 checked below.
            for (int i = 0; i < 500; ++i)
                made[size_t((7 - t) * 500 + i)].reset();
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(ObjectCount_TABSTRACTObject(), before + 2000);
    // New threads count on the slots the ended ones left.
    threads.clear();
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // All eight threads make and drop one object of their own, and the first four also
            // empty the remaining blocks 0 to 3. Gains and losses on different threads must add up
            // to the starting number.
            TPlain local;
            if (t < 4)
                for (int i = 0; i < 500; ++i)
                    made[size_t(t * 500 + i)].reset();
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(ObjectCount_TABSTRACTObject(), before);
    {
        TPlain here;
        EXPECT_EQ(ObjectCount_TABSTRACTObject(), before + 1);
    }
    EXPECT_EQ(ObjectCount_TABSTRACTObject(), before);
}

TEST(StatementTest, BuildersWriteTheLinesOfEachStatement) {
    TSample s;
    s.ID = 42;
    s.LogicalID = 7;
    s.Name = QStringLiteral("O'Neil");
    s.StartDate = 2.5; // 1 Jan 1900 12:00
    s.Active = true;
    EXPECT_EQ(lines(&TBASEObjectDB::GetSelectSQLFromFields, s),
              (QStringList{"select", "ID,", "LogicalID,", "Name,", "StartDate,", "Active", "from ", "tblSample"}));
    EXPECT_EQ(lines(&TBASEObjectDB::GetCreateSQLFromFields, s),
              (QStringList{"insert into tblSample(", "LogicalID,", "Name,", "StartDate,", "Active", ") VALUES (", "7,",
                           "'O''Neil',", "'01 Jan 1900 12:00:00',", "'Y'", ") "}));
    s.DB->SetIncludeIDInCreateSQLExternal(true);
    EXPECT_EQ(lines(&TBASEObjectDB::GetCreateSQLFromFields, s).mid(0, 2), (QStringList{"insert into tblSample(", "ID,"}));
    // Entry 7 is the first value: the opening line, five columns and the VALUES line fill entries
    // 0 to 6. The ID thus leads both the columns and the values.
    EXPECT_EQ(lines(&TBASEObjectDB::GetCreateSQLFromFields, s).at(7), QStringLiteral("42,"));
    EXPECT_EQ(lines(&TBASEObjectDB::GetUpdateSQLFromFields, s),
              (QStringList{"update tblSample set ", "LogicalID = 7,", "Name = 'O''Neil',",
                           "StartDate = '01 Jan 1900 12:00:00',", "Active = 'Y'", "WHERE ", "  ID = 42"}));
    EXPECT_EQ(lines(&TBASEObjectDB::GetDeleteSQL, s), (QStringList{"delete from tblSample", "WHERE ", "  ID = 42"}));
    TSQLStrings single;
    ASSERT_TRUE(s.DB->GenerateSQL(single));
    // mid(8) skips the eight lines of the select part, which were compared above.
    EXPECT_EQ(single.Literal().mid(8), (QStringList{"WHERE ", "    (ID = 42)"}));

    botest::TmgrSample m;
    m.Filter.LogicalIDList = QStringLiteral("3,4");
    TSQLStrings count;
    m.DB->GenerateManagerCountSQL(count);
    EXPECT_EQ(count.Literal(), (QStringList{"select count(ID) as recordcount from tblSample", "WHERE ", "    LogicalID in ( 3,4 ) "}));
    // The values travel bound, never in the text.
    TSQLStrings update;
    s.DB->GetUpdateSQLFromFields(update);
    EXPECT_FALSE(update.Text().contains(QStringLiteral("Neil")));
    // Four columns are set, and the fifth value is the ID in the WHERE condition.
    EXPECT_EQ(update.Values.size(), 5u);
}

TEST(StatementTest, WhereAndSelectListsFormatThemselves) {
    TWhereSQLStrings none, one, two;
    // With no condition Format adds nothing, not even the word WHERE, so the statement stays valid
    // without a filter. From the second condition on, each line gets its AND.
    none.Format();
    EXPECT_TRUE(none.IsEmpty());
    one.Add(QStringLiteral("A = 1"));
    one.Format();
    EXPECT_EQ(one.Lines, (QStringList{"WHERE ", "  A = 1"}));
    two.Add(QStringLiteral("A"));
    two.Add(QStringLiteral("B"));
    two.Format();
    EXPECT_EQ(two.Lines, (QStringList{"WHERE ", "  A", "  AND B"}));
    TSelectSQLStrings sel;
    sel.Add(QStringLiteral("ID"));
    sel.Format();
    EXPECT_EQ(sel.Lines, QStringList{"ID"});
}

TEST(StatementTest, UpdateWithMoreColumnsThanValuesRaises) {
    TSample s;
    s.ID = 3;
    sdb(s).DropLastValue = true;
    // Filled beforehand to show that a failed build leaves the caller's lines as they were. The
    // exception is caught by hand because its message is checked too.
    TSQLStrings l;
    l.Add(QStringLiteral("untouched"));
    try {
        s.DB->GetUpdateSQLFromFields(l);
        FAIL() << "no exception";
    } catch (const framework::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Query Error : number of fields is not equal to number of values."));
    }
    EXPECT_EQ(l.Lines, QStringList{"untouched"});
}

// A list needs at least one digit and may hold nothing but digits and commas, so "1,,2" passes
// with its empty part while "," alone and "1, 2" with its space fail. Size counts as well:
// 2147483647, the largest 32-bit ID, passes and the long run of nines does not.
TEST(StatementTest, IdentifierListsHoldOnlyDigitsAndCommas) {
    struct Case {
        const char* list;
        bool valid;
    } cases[] = {{"1,2,3", true}, {"5", true}, {"1,,2", true}, {"", false}, {",", false}, {"1, 2", false},
                 {"1;drop table tblSample", false}, {"-1", false}, {"1--", false}, {"2147483647", true},
                 {"9999999999999999999", false}, {"1'", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsIDList(QString::fromLatin1(c.list)), c.valid) << c.list;
}

TEST(ObjectStateTest, ChangesRemovalsAndCopies) {
    TSample s;
    // Sets the companion's state only. ObjectState stays osNew, which is why the change below
    // shows in DB->State alone.
    s.DB->SetLoaded();
    s.SetChanged(); // a loaded object is still osNew
    EXPECT_EQ(s.ObjectState, osNew);
    EXPECT_EQ(s.DB->State, psChanged);

    TSample loaded;
    loaded.ID = 9;
    loaded.DB->SetLoaded();
    // Removing a loaded object leads to psDeleted. Taking the removal back gives psChanged and not
    // psLoaded, so the object counts as one to be saved.
    loaded.SetRemoved();
    EXPECT_EQ(loaded.DB->State, psDeleted);
    EXPECT_EQ(loaded.GUI->Visibility, gsHidden);
    loaded.SetUnRemoved();
    EXPECT_EQ(loaded.DB->State, psChanged);
    EXPECT_EQ(loaded.ObjectState, osChanged);

    TSample fresh;
    // An object that was never stored has no row to delete, so it gets a state of its own, and
    // undoing the removal returns it to psNew.
    fresh.SetRemoved();
    EXPECT_EQ(fresh.DB->State, psLogicallyDeleted);
    fresh.SetUnRemoved();
    EXPECT_EQ(fresh.DB->State, psNew);

    TSample copy;
    loaded.Name = QStringLiteral("kept");
    // Makes the source loaded again, so that psNew on the copy can only come from AssignNew and
    // not from the source.
    loaded.DB->SetLoaded();
    copy.AssignNew(&loaded);
    EXPECT_EQ(copy.ID, 0);
    EXPECT_EQ(copy.ObjectState, osNew);
    EXPECT_EQ(copy.DB->State, psNew);
    EXPECT_EQ(copy.GUI->Visibility, gsActive);
    EXPECT_EQ(copy.Name, QStringLiteral("kept"));
    // The copy's companion must point at the copy. If it took the source's owner, it would read
    // and write the wrong object.
    EXPECT_EQ(copy.DB->Owner, &copy);
    copy.Assign(nullptr);
    EXPECT_EQ(copy.Name, QStringLiteral("kept"));
}

TEST(ObjectStateTest, IDListMembership) {
    // The part "x" does not stop the search, and -1 is not found although the list holds it.
    struct Case {
        qint32 id;
        const char* list;
        bool in;
    } cases[] = {{5, "3,5,x,-1", true}, {4, "3,5,x,-1", false}, {0, "0", true}, {-1, "3,5,x,-1", false}, {0, "", false}};
    for (const Case& c : cases) {
        TBASEObject o;
        o.ID = c.id;
        EXPECT_EQ(o.IDExistsInIDList(QString::fromLatin1(c.list)), c.in) << c.id << " in " << c.list;
    }
}

TEST(ObjectStateTest, DirectorCodeFallsBackToGlobal) {
    TSample s;
    EXPECT_EQ(s.DB->GetDirectorCode(), QStringLiteral("GLOBAL"));
    s.DB->DirectorCode = QStringLiteral("LOADER");
    EXPECT_EQ(s.DB->GetDirectorCode(), QStringLiteral("LOADER"));
    // The fallback is worked out at each call and not stored, so clearing the code brings GLOBAL
    // back.
    s.DB->DirectorCode.clear();
    EXPECT_EQ(s.DB->GetDirectorCode(), QStringLiteral("GLOBAL"));
}

TEST(ObjectStateTest, LockedSubjectsAreLeftToTheKind) {
    // Counts calls to the five subject hooks. While the state is sbActivatedLock none of them may
    // run, whether the object is activated, assigned, made new or removed.
    struct Locked : TSample {
        int touched = 0;
        void CreateSubjects() override { ++touched; }
        void DestroySubjects() override { ++touched; }
        void LoadSubjects() override { ++touched; }
        void SetSubjectsNew() override { ++touched; }
        void SetSubjectsRemoved() override { ++touched; }
    } o;
    o.SubjectState = sbActivatedLock;
    TSample other;
    // The source has a different subject state, so the last check shows that Assign did not copy
    // it over the lock.
    other.SubjectState = sbActivated;
    o.ActivateSubjects(true, true);
    o.Assign(&other);
    o.SetNew();
    o.SetRemoved();
    EXPECT_EQ(o.touched, 0);
    EXPECT_EQ(o.SubjectState, sbActivatedLock);
}

class ObjectDBTest : public botest::BoTest {
protected:
    // Counts the logged database lines that contain the given text. Tests take the number before
    // and after a step to show that the step sent nothing.
    int statements(const QString& part) const {
        int n = 0;
        for (const QString& l : rec_.logs)
            n += l.startsWith(QLatin1String("DB|")) && l.contains(part);
        return n;
    }
};

// A worker that names its director has the objects that name none read
// through it, for as long as it names it; an object that names its own
// keeps it, and other threads read through GLOBAL meanwhile.
TEST_P(ObjectDBTest, AWorkerThatNamesItsDirectorHasTheObjectsThatNameNoneReadThroughIt) {
    auto stored = store(12, QStringLiteral("Kiosk"));
    TDatabaseDirector* worker = InitializeNewDB(QStringLiteral("WORKER"));
    ASSERT_NE(worker, nullptr);
    // The two flags hold the worker inside its scope while this thread checks its own director:
    // named says the scope is open, done lets the worker leave it.
    std::atomic<bool> named{false}, done{false};
    // Plain variables are enough here: the worker writes them, and this thread reads them only
    // after the join.
    TDatabaseDirector *used = nullptr, *own = nullptr, *after = nullptr;
    QString name;
    std::thread t([&] {
        {
            TThreadDirector scope(QStringLiteral("WORKER"));
            TSample s;
            used = s.DB->DatabaseDirector();
            s.ID = stored->ID;
            s.LoadFromDB();
            name = s.Name;
            TSample global;
            // Naming GLOBAL outright is not the same as naming nothing: it overrides the director
            // that the thread has named.
            global.DB->DirectorCode = kGlobalDirector;
            own = global.DB->DatabaseDirector();
            named = true;
            while (!done)
                std::this_thread::yield();
        }
        TSample s;
        after = s.DB->DatabaseDirector();
        // Runs on the worker itself, since the connection to drop belongs to the calling thread.
        worker->DropThreadConnection();
    });
    while (!named)
        std::this_thread::yield();
    TSample here;
    EXPECT_EQ(here.DB->DatabaseDirector(), global()) << "another thread keeps GLOBAL";
    done = true;
    t.join();
    EXPECT_EQ(used, worker);
    EXPECT_EQ(name, QStringLiteral("Kiosk")) << "read through the worker's director";
    EXPECT_EQ(own, global());
    EXPECT_EQ(after, global()) << "the scope ended";
}

TEST_P(ObjectDBTest, TwoPartKeyInsertCarriesTheIDFirstAndLoadsBack) {
    auto s = store(11, QStringLiteral("Main bar"), 45000.25, true);
    // The statement as sent: the ID is the first column and the first value.
    const QString insert = rec_.logs.filter(QStringLiteral("insert into tblSample")).value(0);
    EXPECT_TRUE(insert.contains(QStringLiteral("insert into tblSample( ID, LogicalID, Name,"))) << insert.toStdString();
    EXPECT_TRUE(insert.contains(QStringLiteral(") VALUES ( %1, 11, 'Main bar',").arg(s->ID))) << insert.toStdString();
    TSample back;
    back.ID = s->ID;
    back.LoadFromDB();
    EXPECT_EQ(back.DB->State, psLoaded);
    EXPECT_EQ(back.LogicalID, 11);
    EXPECT_EQ(back.Name, QStringLiteral("Main bar"));
    // The quarter day is 06:00, so the time of day has to come through the save and the load as
    // well as the date.
    EXPECT_DOUBLE_EQ(back.StartDate, 45000.25);
    EXPECT_TRUE(back.Active);
}

TEST_P(ObjectDBTest, EveryIDMethodStoresARowUnderTheIDItReports) {
    const TIDGenerationType methods[] = {TIDGenerationType::itAutoNumberLast, TIDGenerationType::itAutoNumberIdentity,
                                         TIDGenerationType::itIncrementMax, TIDGenerationType::itFirstUnused,
                                         TIDGenerationType::itTwoPartKey, TIDGenerationType::itStoredProc};
    QSet<qint32> ids;
    for (TIDGenerationType m : methods) {
        TSample s;
        sdb(s).Method = m;
        // Ties the row to the method that made it: the query below finds the row under the
        // reported ID and must read this same number back.
        s.LogicalID = 100 + int(m);
        s.Name = QStringLiteral("m%1").arg(int(m));
        s.Save();
        ASSERT_EQ(s.DB->State, psLoaded) << int(m);
        ASSERT_GT(s.ID, 0) << int(m);
        ids.insert(s.ID);
        EXPECT_EQ(Raw(QStringLiteral("select LogicalID from tblSample where ID = %1").arg(s.ID)).toInt(), 100 + int(m))
            << int(m);
    }
    // Six methods on one table must give six different IDs. A repeated one would shrink the set.
    EXPECT_EQ(ids.size(), 6);
    // The identity method sends no ID column; the key methods send it first.
    const QString identityInsert = rec_.logs.filter(QStringLiteral("'m1'")).filter(QStringLiteral("insert")).value(0);
    EXPECT_TRUE(identityInsert.contains(QStringLiteral("insert into tblSample( LogicalID, Name,"))) << identityInsert.toStdString();
    // Each name holds its method's number, so the log can be searched for the insert of one
    // method.
    for (const char* keyed : {"'m2'", "'m3'", "'m4'", "'m5'"}) {
        const QString insert = rec_.logs.filter(QLatin1String(keyed)).filter(QStringLiteral("insert")).value(0);
        EXPECT_TRUE(insert.contains(QStringLiteral("insert into tblSample( ID, LogicalID,"))) << insert.toStdString();
    }
}

TEST_P(ObjectDBTest, IdentityIsThisInsertsEvenWhenAnotherWriterInsertsAfterIt) {
    TSample a;
    sdb(a).Method = TIDGenerationType::itAutoNumberIdentity;
    a.Name = QStringLiteral("mine");
    a.Save();
    Raw(QStringLiteral("insert into tblSample ( Name ) values ( 'theirs' )"));
    EXPECT_EQ(Raw(QStringLiteral("select Name from tblSample where ID = %1").arg(a.ID)).toString(), QStringLiteral("mine"));
}

TEST_P(ObjectDBTest, ObjectWithoutKeyRunsNothingAndRecordsLoadError) {
    const int before = statements(QStringLiteral("tblSample"));
    TSample s;
    s.LoadFromDB();
    // Without an ID there is no row to ask for. The load ends in an error state instead of an
    // exception, and the count shows that no statement was sent.
    EXPECT_EQ(s.DB->State, psLoadErr);
    EXPECT_EQ(statements(QStringLiteral("tblSample")), before);
}

TEST_P(ObjectDBTest, BadRowsLoadAsDefaultsOrLoadError) {
    // Only the ID is given, so the other columns are null. They load as 0, an empty text and
    // false, and the load still succeeds.
    Raw(QStringLiteral("insert into tblSample ( ID ) values ( 500 )"));
    TSample nulls;
    nulls.ID = 500;
    nulls.LoadFromDB();
    EXPECT_EQ(nulls.DB->State, psLoaded);
    EXPECT_EQ(nulls.LogicalID, 0);
    EXPECT_TRUE(nulls.Name.isEmpty());
    EXPECT_FALSE(nulls.Active);

    // Selects LogicalID alone while the inherited LoadObject reads the full set of columns, so the
    // read meets a field that the result does not have.
    struct Short : TSampleDB {
        using TSampleDB::TSampleDB;
        void SetFieldStrings(TSQLStrings& l) override {
            l.Clear();
            l.Add(QStringLiteral("LogicalID"));
        }
    };
    TSample missing;
    missing.DB = std::make_unique<Short>(&missing);
    missing.ID = 500;
    missing.LoadFromDB(); // the companion reads a column the select lacks
    EXPECT_EQ(missing.DB->State, psLoadErr);

    // Only SQLite takes such a row: it stores text in a date column, where PostgreSQL would refuse
    // the insert. Either a load or a load error is accepted, but a loaded object must have the
    // whole 300-character name and no date.
    if (backend() == TBackend::SQLite) {
        Raw(QStringLiteral("insert into tblSample ( ID, StartDate, Name ) values ( 501, 'not a date', '%1' )")
                .arg(QString(300, QLatin1Char('x'))));
        TSample odd;
        odd.ID = 501;
        odd.LoadFromDB();
        EXPECT_TRUE(odd.DB->State == psLoaded || odd.DB->State == psLoadErr);
        if (odd.DB->State == psLoaded) {
            EXPECT_EQ(odd.Name.size(), 300);
            EXPECT_EQ(odd.StartDate, 0.0) << "an impossible date loads as no date";
        }
    }
}

TEST_P(ObjectDBTest, DuplicateKeysTakeNewKeysAndForceOneNewBlock) {
    auto taken = store(1, QStringLiteral("taken"));
    struct Colliding : TSampleDB {
        using TSampleDB::TSampleDB;
        qint32 existing = 0;
        int collisions = 0;
        // Hands out the key already taken for the first calls and then real ones. With 4
        // collisions, calls one to four return the taken key and the fifth a new one.
        qint32 GenerateNewIDFromStoredProcedure() override {
            return collisions-- > 0 ? existing : TSampleDB::GenerateNewIDFromStoredProcedure();
        }
    };
    // The rows mark the limits. Four collisions are simply retried, the fifth also forces a new
    // key block, and with twelve the save gives up after ten notices, with one box and psSaveErr.
    struct Case {
        int collisions;
        TPersistentState state;
        int shown;
        int boxes;
        bool newBlock; // a new table key forced
    } cases[] = {{4, psLoaded, 4, 0, false}, {5, psLoaded, 5, 0, true}, {12, psSaveErr, 10, 1, true}};
    for (const Case& c : cases) {
        // The handler's lists and the table state outlive a case, so they are reset here;
        // otherwise a case would count the messages and the flag of the one before.
        handler().information.clear();
        handler().boxes.clear();
        global()->TableStateManager().GetTableState(botest::kSampleTable, true)->Key.NewTblKeyRequired = false;
        TSample s;
        auto db = std::make_unique<Colliding>(&s);
        // The method has to be itStoredProc, because that is the only key source Colliding
        // overrides.
        db->Method = TIDGenerationType::itStoredProc;
        db->existing = taken->ID;
        db->collisions = c.collisions;
        s.DB = std::move(db);
        s.Name = QStringLiteral("second");
        s.Save();
        EXPECT_EQ(s.DB->State, c.state) << c.collisions;
        ASSERT_EQ(handler().information.size(), c.shown) << c.collisions;
        EXPECT_EQ(handler().information.first(), QStringLiteral("Attempting to generate new primary key ( tblSample ID:%1)").arg(taken->ID));
        for (const QString& shown : handler().information)
            EXPECT_EQ(shown, handler().information.first());
        EXPECT_EQ(global()->TableStateManager().GetTableState(botest::kSampleTable, true)->Key.NewTblKeyRequired, c.newBlock)
            << c.collisions;
        EXPECT_EQ(handler().boxes.size(), c.boxes) << handler().boxes.join(QLatin1Char('\n')).toStdString();
        if (c.state == psSaveErr) {
            // The last key tried belongs to another row, so the failed object must not keep it.
            EXPECT_EQ(s.ID, 0);
        }
    }
    // The taken row and the two saves that succeeded; the third case added nothing.
    EXPECT_EQ(rowCount(), 3);

    // Saved on a worker: the same new-key attempts, noted in the log and never a box.
    handler().information.clear();
    handler().boxes.clear();
    const QString attempting = QStringLiteral("Attempting to generate new primary key ( tblSample ID:%1)").arg(taken->ID);
    // The log already holds the same text from the cases above, so only the lines added after this
    // point are counted.
    const qsizetype noted = logLines().filter(attempting).size();
    TPersistentState state = psNew;
    std::thread worker([&] {
        TSample s;
        auto db = std::make_unique<Colliding>(&s);
        db->Method = TIDGenerationType::itStoredProc;
        db->existing = taken->ID;
        db->collisions = 3;
        s.DB = std::move(db);
        s.Name = QStringLiteral("worker's");
        s.Save();
        // Copied out because s ends with the thread. It is read after the join.
        state = s.DB->State;
    });
    worker.join();
    EXPECT_EQ(state, psLoaded);
    EXPECT_TRUE(handler().information.isEmpty()) << handler().information.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(handler().boxes.isEmpty());
    EXPECT_EQ(logLines().filter(attempting).size() - noted, 3);
    EXPECT_EQ(rowCount(), 4);
}

TEST_P(ObjectDBTest, FailedUpdateLeavesSaveErrorAndTheStatementInTheMessage) {
    auto s = store(2, QStringLiteral("gone"));
    // The row disappears without the object knowing. The update then runs without an SQL error but
    // changes no row, and that must count as a failed save.
    Raw(QStringLiteral("delete from tblSample"));
    s->Name = QStringLiteral("renamed");
    s->SetChanged();
    s->Save();
    EXPECT_EQ(s->DB->State, psSaveErr);
    ASSERT_EQ(handler().boxes.size(), 1);
    EXPECT_TRUE(handler().boxes[0].startsWith(QStringLiteral("Error : No rows were affected by updateupdate tblSample set ")))
        << handler().boxes[0].toStdString();
    // The box holds the statement down to its WHERE line, so the message tells which row was
    // meant.
    EXPECT_TRUE(handler().boxes[0].contains(QStringLiteral("  ID = ") + QString::number(s->ID)));

    // A failed insert: the table is gone.
    Raw(QStringLiteral("drop table tblSample"));
    TSample t;
    t.Name = QStringLiteral("nowhere");
    t.Save();
    EXPECT_EQ(t.DB->State, psSaveErr);
    // The insert failed, so the object goes back to having no ID and does not look stored.
    EXPECT_EQ(t.ID, 0);
}

TEST_P(ObjectDBTest, RemovedObjectsDeleteOrMarkTheirRows) {
    TSample never;
    never.SetRemoved();
    const int before = statements(QStringLiteral("tblSample"));
    // The object never had a row, so saving its removal sends no statement and leaves its state as
    // it was.
    never.Save();
    EXPECT_EQ(never.DB->State, psLogicallyDeleted);
    EXPECT_EQ(statements(QStringLiteral("tblSample")), before);

    auto gone = store(3, QStringLiteral("gone"));
    auto audited = store(4, QStringLiteral("audited"), 45000, true);
    gone->SetRemoved();
    gone->Save();
    EXPECT_EQ(gone->DB->State, psDeleted);
    // With this flag the save keeps the row and sets Active to 'N'. The row was stored as active,
    // so the 'N' read below comes from the removal, and the one row left is this one.
    audited->DB->AuditDelete = true;
    audited->SetRemoved();
    audited->Save();
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(Raw(QStringLiteral("select Active from tblSample")).toString(), QStringLiteral("N"));
}

TEST_P(ObjectDBTest, TableTrackingMarksTablesOnlyWhenOn) {
    global()->TableTracking = TServerSyncType::syNone;
    TSample s;
    sdb(s).Method = TIDGenerationType::itIncrementMax;
    s.Save();
    EXPECT_FALSE(s.DB->IsDirty());
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblTABLESTATES where TableName = 'tblSample'")).toInt(), 0);

    // Read when an object is saved: the save above under syNone left no row in tblTABLESTATES, and
    // the next one writes it with its time.
    global()->TableTracking = TServerSyncType::syTableState;
    TSample t;
    sdb(t).Method = TIDGenerationType::itIncrementMax;
    t.Save();
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblTABLESTATES where TableName = 'tblSample'")).toInt(), 1);
    EXPECT_FALSE(Raw(QStringLiteral("select LastUpdate from tblTABLESTATES where TableName = 'tblSample'")).isNull());
}

TEST_P(ObjectDBTest, ReferenceCopiesReloadMarksAndSavesThatMarkTheReference) {
    auto stored = store(21, QStringLiteral("cached"));
    TSample viaRef;
    viaRef.ID = stored->ID;
    viaRef.Load();
    EXPECT_EQ(viaRef.Name, QStringLiteral("cached"));
    EXPECT_EQ(botest::SampleRef->State(), msRefLoaded);

    // Written past the objects, so the reference still holds "cached". "fresh" can come only from
    // the table itself.
    Raw(QStringLiteral("update tblSample set Name = 'fresh' where ID = %1").arg(stored->ID));
    viaRef.MarkForReload();
    viaRef.Load(); // the mark wins over the reference
    EXPECT_EQ(viaRef.Name, QStringLiteral("fresh"));
    // The load uses the mark up, so later loads go through the reference again.
    EXPECT_FALSE(viaRef.ReloadMark);

    TSample unchanged;
    unchanged.ID = stored->ID;
    unchanged.Load();
    // Saving an object with no change leaves the reference loaded. Only the save after SetChanged
    // marks it.
    unchanged.Save();
    EXPECT_EQ(botest::SampleRef->State(), msRefLoaded);
    unchanged.SetChanged();
    unchanged.Save();
    EXPECT_EQ(botest::SampleRef->State(), msRefMarked);

    TSample unknown; // ID 0, no key: a reference leaves it as it is
    unknown.Name = QStringLiteral("mine");
    unknown.Load();
    EXPECT_EQ(unknown.Name, QStringLiteral("mine"));
}

// A kind whose columns are reserved words of the engines.
class TReservedRow : public TBASEObject {
public:
    // Defined after TReservedRowDB, because it creates one and needs the complete class.
    TReservedRow();
    qint32 Offset = 0;
    QString Order, User;
};

// The companion for the reserved names. SetFieldStrings and SetObjectStrings are matched by
// position, so both must list the columns in the same order, while LoadObject finds them by name.
// The names are given bare here; the delimiters are added when a statement is built.
class TReservedRowDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return QStringLiteral("tblReservedColumns"); }
    TIDGenerationType DBDIDGenType() override { return TIDGenerationType::itTwoPartKey; }
    // The cast is unchecked, so this companion may belong only to a TReservedRow.
    TReservedRow& row() const { return *static_cast<TReservedRow*>(OwnerObject()); }
    void SetFieldStrings(TSQLStrings& lines) override {
        lines.Clear();
        lines.Add(QStringLiteral("Offset"));
        lines.Add(QStringLiteral("Order"));
        lines.Add(QStringLiteral("User"));
    }
    void SetObjectStrings(TSQLStrings& lines) override {
        // Clearing first keeps a second call from listing the values twice, which would break the
        // match with the columns.
        lines.Clear();
        lines.AddValue(SqlInt(row().Offset));
        lines.AddValue(SqlText(row().Order));
        lines.AddValue(SqlText(row().User));
    }
    void LoadObject(TBASEQuery& query) override {
        TBASEObjectDB::LoadObject(query);
        row().Offset = query.FieldByName(QStringLiteral("Offset")).AsInteger();
        row().Order = query.FieldByName(QStringLiteral("Order")).AsString();
        row().User = query.FieldByName(QStringLiteral("User")).AsString();
    }
};

TReservedRow::TReservedRow() { DB = std::make_unique<TReservedRowDB>(this); }

TEST_P(ObjectDBTest, ReservedWordColumnsAreDelimitedInTheTableAndEveryStatement) {
    DeclareTable({QStringLiteral("tblReservedColumns"),
                  {{QStringLiteral("Offset"), TColumnKind::Integer},
                   {QStringLiteral("Order"), TColumnKind::Text, 20},
                   {QStringLiteral("User"), TColumnKind::Text, 20}},
                  QStringLiteral("User")});
    // A table left by an earlier run would hide a fault in how the schema setup writes these
    // names, so it is dropped and made anew.
    global()->Run(QStringLiteral("drop table if exists tblReservedColumns"));
    ASSERT_TRUE(SetupBackOfficeSchema(*global()).ok);

    TReservedRow r;
    r.Offset = 7;
    r.Order = QStringLiteral("first");
    r.User = QStringLiteral("anna");
    TSQLStrings insert;
    r.DB->GetCreateSQL(insert);
    // PostgreSQL folds undelimited names to lower case, and a delimited name must then match
    // exactly, so the delimited form is in lower case there. SQLite ignores case and keeps the
    // name as declared.
    const QString quoted = backend() == TBackend::PostgreSQL ? QStringLiteral("\"offset\"") : QStringLiteral("\"Offset\"");
    EXPECT_TRUE(insert.Text().contains(quoted)) << insert.Text().toStdString();
    r.Save();
    ASSERT_EQ(r.DB->State, psLoaded);

    TReservedRow back;
    back.ID = r.ID;
    back.LoadFromDB();
    ASSERT_EQ(back.DB->State, psLoaded);
    EXPECT_EQ(back.Offset, 7);
    EXPECT_EQ(back.Order, QStringLiteral("first"));
    EXPECT_EQ(back.User, QStringLiteral("anna"));

    back.Offset = 9;
    back.Order = QStringLiteral("second");
    back.DB->SetChanged();
    back.Save();
    EXPECT_EQ(back.DB->State, psLoaded);
    // Returns the number of rows changed, here one. The result is read through a fresh object,
    // which also shows that Offset, not named in the batch, kept its 9.
    EXPECT_EQ(back.DB->BatchUpdate({QStringLiteral("Order")}, {SqlText(QStringLiteral("third"))}), 1);
    TReservedRow again;
    again.ID = r.ID;
    again.LoadFromDB();
    EXPECT_EQ(again.Offset, 9);
    EXPECT_EQ(again.Order, QStringLiteral("third"));
    // The unique column holds with its delimited name.
    TReservedRow twin;
    // Only User repeats a stored value, and User was declared unique, so the engine refuses the
    // insert and the object ends in psSaveErr.
    twin.User = QStringLiteral("anna");
    twin.DB->MakePersistent();
    EXPECT_EQ(twin.DB->State, psSaveErr);
}

INSTANTIATE_TEST_SUITE_P(Engines, ObjectDBTest, DB_ENGINES);

} // namespace
