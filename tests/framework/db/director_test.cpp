// The director's run of a statement on both engines: error classes from the
// engine's codes, retries of locked statements, the messages and files.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <vector>
#include <QDate>
#include <QTcpServer>
#include <QTcpSocket>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>

#include "framework/db/dbservices.h"
#include "framework/db/procedures.h"
#include "framework/db/statementguard.h"
#include "tests/framework/db/dbfixture.h"

using namespace framework::db;

namespace {

class DirectorTest : public dbtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(db_->Run(QStringLiteral("create table tblSample ( ID integer primary key, Name varchar(40) )"))
                        ->IsSuccessful());
        rec_.logs.clear();
    }
    QString queryErrorFile() const {
        return folder_->file(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_QueryError.txt"));
    }
    std::unique_ptr<TBASEQuery> insert(int id, const QString& name) {
        auto q = db_->CreateQuery();
        q->SetText(QStringLiteral("insert into tblSample ( ID, Name ) values ( ?, ? )"));
        q->Bind(SqlInt(id));
        q->Bind(SqlText(name));
        result_ = db_->ExecuteQuery(q.get());
        return q;
    }
    bool result_ = false;
};

// A connection's transactions one after another, nested, committed and
// dropped, with a table made among them and a begin that waits for another
// connection's lock or is refused by it: each commits or takes back its own work alone, as
// another connection reads it.
TEST_P(DirectorTest, TransactionsAgainAndAgainOnOneConnectionEachKeepOrDropTheirOwnWork) {
    auto stored = [&](int id) { return Raw(QStringLiteral("select count(*) from tblSample where ID = %1").arg(id)).toInt() == 1; };
    for (int round = 0; round < 3; ++round) {
        const int base = 10 * round;
        {
            TDbTransaction tx(*db_);
            insert(base + 1, QStringLiteral("kept"));
            {
                TDbTransaction inner(*db_);
                insert(base + 2, QStringLiteral("inner"));
                inner.Commit();
            }
            {
                TDbTransaction dropped(*db_);
                insert(base + 3, QStringLiteral("dropped"));
            }
            if (round == 1) {
                ASSERT_TRUE(db_->Run(QStringLiteral("create table tblMadeBetween ( ID integer primary key )"))->IsSuccessful());
            }
            EXPECT_FALSE(stored(base + 1)) << round; // not yet committed
            tx.Commit();
        }
        {
            TDbTransaction lost(*db_);
            insert(base + 4, QStringLiteral("lost"));
        }
        EXPECT_TRUE(stored(base + 1) && stored(base + 2)) << round;
        EXPECT_FALSE(stored(base + 3) || stored(base + 4)) << round;
        EXPECT_FALSE(InTransaction(*db_)) << round;
    }
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblMadeBetween")).toInt(), 0);
    if (backend() == TBackend::SQLite) {
        // A begin that meets another writer waits for it as a statement does;
        // a writer that never lets go refuses it after the eleventh wait.
        dbtest::LockHolder other(backend(), sqliteFile(), QStringLiteral("tblSample"));
        other.Hold();
        int waits = 0;
        db_->RetryWait = [&](int ms) {
            EXPECT_EQ(ms, 500);
            ++waits;
        };
        EXPECT_THROW(TDbTransaction refused(*db_), TDbException);
        EXPECT_EQ(waits, 11);
        EXPECT_FALSE(InTransaction(*db_));
        waits = 0;
        db_->RetryWait = [&](int) {
            if (++waits == 2)
                other.Release();
        };
        {
            TDbTransaction waited(*db_);
            EXPECT_TRUE(InTransaction(*db_));
            insert(98, QStringLiteral("waited"));
            waited.Commit();
        }
        EXPECT_EQ(waits, 2);
        EXPECT_TRUE(stored(98));
        db_->NoLockWaitOnMainThread = true;
        other.Hold();
        waits = 0;
        EXPECT_THROW(TDbTransaction bounded(*db_), TDbException);
        EXPECT_EQ(waits, 0) << "a main thread that may not wait is refused at once";
        db_->NoLockWaitOnMainThread = false;
        other.Release();
    }
    {
        TDbTransaction after(*db_);
        insert(99, QStringLiteral("after"));
        after.Commit();
    }
    EXPECT_TRUE(stored(99));
}

TEST_P(DirectorTest, LockedTwiceThenRunsAfterTwoWaits) {
    dbtest::LockHolder other(backend(), sqliteFile(), QStringLiteral("tblSample"));
    other.Hold();
    std::vector<int> waits;
    db_->RetryWait = [&](int ms) {
        waits.push_back(ms);
        if (waits.size() == 2)
            other.Release();
    };
    auto q = insert(1, QStringLiteral("one"));
    EXPECT_TRUE(result_);
    EXPECT_EQ(q->Status, TQueryState::qsSuccessExecute);
    EXPECT_EQ(waits, (std::vector<int>{500, 500}));
    EXPECT_TRUE(rec_.boxes.isEmpty());
    EXPECT_TRUE(rec_.memos.isEmpty());
    EXPECT_FALSE(QFile::exists(queryErrorFile()));
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblSample")).toInt(), 1);
}

TEST_P(DirectorTest, LockedTwelveTimesEndsLockedWithTheMemo) {
    dbtest::LockHolder other(backend(), sqliteFile(), QStringLiteral("tblSample"));
    other.Hold();
    int waits = 0;
    db_->RetryWait = [&](int) { ++waits; };
    auto q = insert(1, QStringLiteral("one"));
    other.Release();
    EXPECT_FALSE(result_);
    EXPECT_EQ(q->Status, TQueryState::qsErrorLocked);
    EXPECT_EQ(waits, 11);
    ASSERT_EQ(rec_.memos.size(), 1);
    EXPECT_TRUE(rec_.memos[0].endsWith(QStringLiteral("\rPlease close all other connections.  Try ODBCQuery again?")));
    EXPECT_TRUE(rec_.boxes.isEmpty());
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblSample")).toInt(), 0);
}

// A write inside a transaction that met a duplicate key, or (on the server,
// where another connection can hold a table the transaction has not touched)
// waited too long for a lock, leaves the transaction usable: what came before
// and after it is committed together.
TEST_P(DirectorTest, AFailedWriteInsideATransactionLeavesItUsable) {
    const bool server = backend() == TBackend::PostgreSQL;
    ASSERT_TRUE(db_->Run(QStringLiteral("create table tblOther ( ID integer primary key )"))->IsSuccessful());
    insert(1, QStringLiteral("before"));
    dbtest::LockHolder other(backend(), sqliteFile(), QStringLiteral("tblSample"));
    {
        TDbTransaction tx(*db_);
        ASSERT_TRUE(db_->Run(QStringLiteral("insert into tblOther ( ID ) values ( 1 )"))->IsSuccessful());
        auto dup = db_->Run(QStringLiteral("insert into tblOther ( ID ) values ( 1 )"));
        EXPECT_EQ(dup->Status, TQueryState::qsErrorUniqueID);
        int waits = 0;
        if (server) {
            other.Hold();
            db_->RetryWait = [&](int) {
                if (++waits == 2)
                    other.Release();
            };
        }
        EXPECT_TRUE(db_->Run(QStringLiteral("update tblSample set Name = 'one' where ID = 1"))->IsSuccessful());
        EXPECT_EQ(waits, server ? 2 : 0);
        ASSERT_TRUE(db_->Run(QStringLiteral("insert into tblOther ( ID ) values ( 2 )"))->IsSuccessful());
        // Every row a write returns is still there after its savepoint is let go.
        if (server) {
            auto back = db_->Run(QStringLiteral("update tblOther set ID = ID where ID > ? returning ID"), {SqlInt(0)});
            ASSERT_TRUE(back->IsSuccessful());
            int returned = 0;
            for (back->First(); !back->GetEOF(); back->Next())
                returned += back->FieldByName(QStringLiteral("ID")).AsInteger();
            EXPECT_EQ(returned, 1 + 2);
        }
        tx.Commit();
    }
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblOther")).toInt(), 2);
    EXPECT_EQ(Raw(QStringLiteral("select Name from tblSample where ID = 1")).toString(), QStringLiteral("one"));
}

// Writes run together answer the rows each wrote. One refused stops them
// there: the writes before it stand, those after it are not run, the
// refusal is classified as the write's own (a duplicate key is no outage),
// and the transaction goes on; committed, it keeps what was taken.
TEST_P(DirectorTest, WritesRunTogetherAnswerEachCountAndStopAtTheOneRefused) {
    insert(1, QStringLiteral("one"));
    const QString add = QStringLiteral("insert into tblSample ( ID, Name ) values ( ?, ? )");
    const QString rename = QStringLiteral("update tblSample set Name = ? where ID > ?");
    {
        TDbTransaction tx(*db_);
        int refused = 0;
        EXPECT_EQ(db_->RunWrites({{add, {SqlInt(2), SqlText(QStringLiteral("two"))}},
                                  {rename, {SqlText(QStringLiteral("many")), SqlInt(0)}},
                                  {rename, {SqlText(QStringLiteral("none")), SqlInt(9)}}},
                                 refused),
                  (std::vector<int>{1, 2, 0}));
        EXPECT_EQ(refused, -1);
        ClearThreadOutage();
        EXPECT_EQ(db_->RunWrites({{add, {SqlInt(3), SqlText(QStringLiteral("three"))}},
                                  {add, {SqlInt(1), SqlText(QStringLiteral("again"))}},
                                  {add, {SqlInt(4), SqlText(QStringLiteral("four"))}}},
                                 refused),
                  (std::vector<int>{1}));
        EXPECT_EQ(refused, 1);
        EXPECT_FALSE(ThreadMetOutage());
        ASSERT_TRUE(db_->Run(add, {SqlInt(5), SqlText(QStringLiteral("five"))})->IsSuccessful());
        tx.Commit();
    }
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblSample")).toInt(), 4);
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblSample where Name = 'many'")).toInt(), 2);
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblSample where ID = 4")).toInt(), 0);
}

// A transaction's last writes with its commit: taken, they are committed;
// one refused leaves the transaction open with the writes before it, to be
// committed or dropped. On the server a commit refused at its end (a check
// put off until then) ends the transaction with nothing kept.
TEST_P(DirectorTest, CommitAfterWritesCommitsThemOrLeavesTheTransactionOpen) {
    const QString add = QStringLiteral("insert into tblSample ( ID, Name ) values ( ?, ? )");
    const auto row = [](int id) { return TSqlValues{SqlInt(id), SqlText(QStringLiteral("r%1").arg(id))}; };
    insert(1, QStringLiteral("one"));
    int refused = 0;
    {
        TDbTransaction tx(*db_);
        EXPECT_EQ(tx.CommitAfter({{add, row(2)}, {add, row(3)}}, refused), (std::vector<int>{1, 1}));
        EXPECT_EQ(refused, -1);
    }
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblSample")).toInt(), 3);
    {
        TDbTransaction tx(*db_);
        EXPECT_EQ(tx.CommitAfter({{add, row(4)}, {add, row(1)}}, refused), (std::vector<int>{1}));
        EXPECT_EQ(refused, 1);
        EXPECT_TRUE(db_->Run(add, row(5))->IsSuccessful()) << "the transaction goes on";
    }
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblSample")).toInt(), 3) << "dropped, not committed";
    if (backend() != TBackend::PostgreSQL)
        return;
    ASSERT_TRUE(db_->Run(QStringLiteral("create table tblLater ( ID integer primary key, Code integer, "
                                        "constraint later_code unique (Code) deferrable initially deferred )"))
                    ->IsSuccessful());
    const QString later = QStringLiteral("insert into tblLater ( ID, Code ) values ( ?, ? )");
    {
        TDbTransaction tx(*db_);
        EXPECT_THROW(tx.CommitAfter({{later, {SqlInt(1), SqlInt(7)}}, {later, {SqlInt(2), SqlInt(7)}}}, refused),
                     TDbException);
    }
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblLater")).toInt(), 0);
    EXPECT_TRUE(db_->Run(later, {SqlInt(3), SqlInt(8)})->IsSuccessful()) << "the connection is usable";
}

// A savepoint a caller sends as a statement inside a transaction is its
// own: a write after it does not end it, and rolling back to it undoes
// only what came after it.
TEST_P(DirectorTest, ASavepointSentInsideATransactionOutlivesTheWritesAfterIt) {
    insert(1, QStringLiteral("before"));
    {
        TDbTransaction tx(*db_);
        ASSERT_TRUE(db_->Run(QStringLiteral("update tblSample set Name = 'kept' where ID = 1"))->IsSuccessful());
        ASSERT_TRUE(db_->Run(QStringLiteral("SAVEPOINT caller_1"))->IsSuccessful());
        ASSERT_TRUE(db_->Run(QStringLiteral("update tblSample set Name = 'undone' where ID = 1"))->IsSuccessful());
        EXPECT_TRUE(db_->Run(QStringLiteral("ROLLBACK TO SAVEPOINT caller_1"))->IsSuccessful());
        EXPECT_TRUE(db_->Run(QStringLiteral("RELEASE SAVEPOINT caller_1"))->IsSuccessful());
        tx.Commit();
    }
    EXPECT_EQ(Raw(QStringLiteral("select Name from tblSample where ID = 1")).toString(), QStringLiteral("kept"));
}

// Failed writes take back only themselves wherever they come in a
// transaction: after other writes, inside transactions nested in it, after
// a nested one ended either way, and after a procedure's work.
TEST_P(DirectorTest, EachFailedWriteInATransactionTakesBackOnlyItself) {
    const auto put = [&](int id) {
        return db_->Run(QStringLiteral("insert into tblSample ( ID, Name ) values ( ?, 'x' )"), {SqlInt(id)})->Status;
    };
    RegisterProcedure(QStringLiteral("spDirectorTestPut"), [](TProcContext& c, const TSqlValues& args) {
        c.Exec(QStringLiteral("insert into tblSample ( ID, Name ) values ( ?, 'p' )"), args);
        return TRows{};
    });
    const auto call = [&](int id) {
        auto q = db_->CreateQuery();
        q->SetProcedure(TProcedureCall{QStringLiteral("spDirectorTestPut"), {SqlInt(id)}, QStringLiteral("exec spDirectorTestPut")});
        return db_->ExecuteQuery(q.get());
    };
    {
        TDbTransaction tx(*db_);
        EXPECT_EQ(put(1), TQueryState::qsSuccessExecute);
        EXPECT_EQ(put(2), TQueryState::qsSuccessExecute);
        EXPECT_EQ(put(1), TQueryState::qsErrorUniqueID);
        EXPECT_EQ(put(1), TQueryState::qsErrorUniqueID);
        {
            TDbTransaction inner(*db_);
            EXPECT_EQ(put(3), TQueryState::qsSuccessExecute);
            EXPECT_EQ(put(3), TQueryState::qsErrorUniqueID);
            EXPECT_EQ(put(4), TQueryState::qsSuccessExecute);
            inner.Commit();
        }
        EXPECT_EQ(put(4), TQueryState::qsErrorUniqueID);
        {
            TDbTransaction dropped(*db_);
            EXPECT_EQ(put(5), TQueryState::qsSuccessExecute);
        }
        EXPECT_TRUE(call(6));
        EXPECT_EQ(put(6), TQueryState::qsErrorUniqueID);
        EXPECT_FALSE(call(2));
        EXPECT_EQ(put(7), TQueryState::qsSuccessExecute);
        ASSERT_TRUE(db_->Run(QStringLiteral("SAVEPOINT caller_2"))->IsSuccessful());
        EXPECT_EQ(put(8), TQueryState::qsSuccessExecute);
        EXPECT_EQ(put(8), TQueryState::qsErrorUniqueID);
        EXPECT_TRUE(db_->Run(QStringLiteral("RELEASE SAVEPOINT caller_2"))->IsSuccessful());
        EXPECT_EQ(put(7), TQueryState::qsErrorUniqueID);
        EXPECT_EQ(put(9), TQueryState::qsSuccessExecute);
        // A statement without values, a comment at its end.
        EXPECT_TRUE(db_->Run(QStringLiteral("insert into tblSample ( ID, Name ) values ( 10, 'x' ) -- no values"))
                        ->IsSuccessful());
        EXPECT_EQ(db_->Run(QStringLiteral("insert into tblSample ( ID, Name ) values ( 10, 'y' ) -- again"))->Status,
                  TQueryState::qsErrorUniqueID);
        tx.Commit();
    }
    QStringList ids;
    for (int id = 1; id <= 10; ++id)
        if (Raw(QStringLiteral("select count(*) from tblSample where ID = %1").arg(id)).toInt() == 1)
            ids << QString::number(id);
    EXPECT_EQ(ids.join(QLatin1Char(',')), QStringLiteral("1,2,3,4,6,7,8,9,10"));
}

// Whether the calling connection is inside a transaction as a body runs:
// SQLite's own flag; on the server a statement that is not the first of its
// transaction (a BEGIN came before it) starts later than the transaction.
bool insideTransaction(TProcContext& c) {
    if (c.Dialect().Backend() == TBackend::SQLite) {
        const QVariant handle = c.Db().driver()->handle();
        return sqlite3_get_autocommit(*static_cast<sqlite3* const*>(handle.constData())) == 0;
    }
    return !c.Scalar(QStringLiteral("select transaction_timestamp() = statement_timestamp()")).toBool();
}

// A read procedure runs its select without a transaction of its own, where
// a procedure that may write gets one; inside a caller's transaction a read
// sees what the transaction wrote, a failed read leaves the transaction
// usable, and the writes before and after it commit (or roll back) together.
TEST_P(DirectorTest, ReadProceduresRunWithoutATransactionOfTheirOwn) {
    const auto probe = [](TProcContext& c, const TSqlValues& args) {
        TRows rows = c.Select(QStringLiteral("select count(*) as N from tblSample where Name = ?"), args);
        rows.columns << QStringLiteral("Inside");
        rows.rows[0].push_back(insideTransaction(c));
        return rows;
    };
    RegisterReadProcedure(QStringLiteral("Query_DirectorTest_Read"), probe);
    RegisterProcedure(QStringLiteral("sp_DirectorTest_Written"), probe);
    RegisterReadProcedure(QStringLiteral("Query_DirectorTest_Broken"), [](TProcContext& c, const TSqlValues&) {
        return c.Select(QStringLiteral("select Nothing from tblNoSuchTable"));
    });
    struct Answer {
        bool ran = false;
        int count = -1;
        bool inside = false;
    };
    const auto call = [&](const char* name) {
        auto q = db_->CreateQuery();
        q->SetProcedure(TProcedureCall{QString::fromLatin1(name), {SqlText(QStringLiteral("x"))}, QStringLiteral("exec probe")});
        Answer a;
        a.ran = db_->ExecuteQuery(q.get());
        if (a.ran && q->HasField(QStringLiteral("N"))) {
            a.count = q->FieldByName(QStringLiteral("N")).AsInteger();
            a.inside = q->FieldByName(QStringLiteral("Inside")).AsBoolean();
        }
        return a;
    };
    const auto put = [&](int id) {
        return db_->Run(QStringLiteral("insert into tblSample ( ID, Name ) values ( ?, 'x' )"), {SqlInt(id)})->IsSuccessful();
    };

    Answer read = call("Query_DirectorTest_Read"), written = call("sp_DirectorTest_Written");
    EXPECT_TRUE(read.ran && written.ran);
    EXPECT_FALSE(read.inside);
    EXPECT_TRUE(written.inside);

    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        ASSERT_TRUE(db_->Run(QStringLiteral("delete from tblSample"))->IsSuccessful());
        {
            TDbTransaction tx(*db_);
            ASSERT_TRUE(put(1));
            read = call("Query_DirectorTest_Read");
            EXPECT_TRUE(read.ran);
            EXPECT_EQ(read.count, 1);
            EXPECT_TRUE(read.inside);
            rec_.boxes.clear();
            EXPECT_FALSE(call("Query_DirectorTest_Broken").ran);
            EXPECT_FALSE(rec_.boxes.isEmpty());
            ASSERT_TRUE(put(2));
            read = call("Query_DirectorTest_Read");
            EXPECT_EQ(read.count, 2);
            if (commit)
                tx.Commit();
        }
        EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblSample")).toInt(), commit ? 2 : 0);
        read = call("Query_DirectorTest_Read");
        EXPECT_EQ(read.count, commit ? 2 : 0);
        EXPECT_FALSE(read.inside);
    }
}

// A write procedure runs its one statement without a transaction of its
// own. Inside a caller's transaction a failed one takes back only itself,
// as does a failed write right after a procedure of several statements, and
// everything else commits (or rolls back) together.
TEST_P(DirectorTest, WriteProceduresAndTheWritesAfterAProcedureTakeBackOnlyThemselves) {
    bool inside = true;
    RegisterWriteProcedure(QStringLiteral("sp_DirectorTest_WriteOne"), [&](TProcContext& c, const TSqlValues& args) {
        inside = insideTransaction(c);
        c.Exec(QStringLiteral("insert into tblSample ( ID, Name ) values ( ?, 'w' )"), args);
        return TRows{};
    });
    RegisterProcedure(QStringLiteral("sp_DirectorTest_WriteTwo"), [](TProcContext& c, const TSqlValues& args) {
        c.Exec(QStringLiteral("insert into tblSample ( ID, Name ) values ( ?, 'p' )"), args);
        c.Exec(QStringLiteral("insert into tblSample ( ID, Name ) values ( ?, 'p' )"), {SqlInt(args[0].value.toInt() + 1)});
        return TRows{};
    });
    const auto call = [&](const char* name, int id) {
        auto q = db_->CreateQuery();
        q->SetProcedure(TProcedureCall{QString::fromLatin1(name), {SqlInt(id)}, QStringLiteral("exec write")});
        return db_->ExecuteQuery(q.get());
    };
    const auto put = [&](int id) {
        return db_->Run(QStringLiteral("insert into tblSample ( ID, Name ) values ( ?, 'x' )"), {SqlInt(id)})->Status;
    };
    const auto stored = [&] {
        QStringList ids;
        for (int id = 1; id <= 12; ++id)
            if (Raw(QStringLiteral("select count(*) from tblSample where ID = %1").arg(id)).toInt() == 1)
                ids << QString::number(id);
        return ids.join(QLatin1Char(','));
    };

    EXPECT_TRUE(call("sp_DirectorTest_WriteOne", 12));
    EXPECT_FALSE(inside);
    EXPECT_FALSE(call("sp_DirectorTest_WriteOne", 12));
    EXPECT_EQ(stored(), QStringLiteral("12"));

    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        ASSERT_TRUE(db_->Run(QStringLiteral("delete from tblSample"))->IsSuccessful());
        {
            TDbTransaction tx(*db_);
            EXPECT_EQ(put(1), TQueryState::qsSuccessExecute);
            EXPECT_TRUE(call("sp_DirectorTest_WriteOne", 2));
            EXPECT_TRUE(inside);
            EXPECT_FALSE(call("sp_DirectorTest_WriteOne", 1));
            EXPECT_FALSE(call("sp_DirectorTest_WriteOne", 2));
            EXPECT_TRUE(call("sp_DirectorTest_WriteOne", 3));
            EXPECT_TRUE(call("sp_DirectorTest_WriteTwo", 4));
            EXPECT_EQ(put(5), TQueryState::qsErrorUniqueID);
            EXPECT_FALSE(call("sp_DirectorTest_WriteOne", 4));
            EXPECT_TRUE(call("sp_DirectorTest_WriteTwo", 6));
            EXPECT_FALSE(call("sp_DirectorTest_WriteTwo", 7));
            EXPECT_TRUE(call("sp_DirectorTest_WriteOne", 8));
            EXPECT_TRUE(call("sp_DirectorTest_WriteTwo", 9));
            EXPECT_EQ(put(10), TQueryState::qsErrorUniqueID);
            EXPECT_EQ(put(11), TQueryState::qsSuccessExecute);
            if (commit)
                tx.Commit();
        }
        EXPECT_EQ(stored(), commit ? QStringLiteral("1,2,3,4,5,6,7,8,9,10,11") : QString());
    }
}

// One transaction with more shapes of write than a connection keeps
// prepared: every write runs once, a failed one (each shape's first run, the
// one that finds the kept statements full among them) takes back only
// itself, and the server never holds more than the limit of the
// connection's own statements (its writes', its reads' and the statement
// savepoint's).
TEST_P(DirectorTest, MoreShapesOfWriteThanAreKeptEachRunOnceInOneTransaction) {
    const bool server = backend() == TBackend::PostgreSQL;
    constexpr int kShapes = 300, kKept = 256;
    // The statement's text differs by its literal: a shape of its own each.
    const auto put = [&](int id, int shape) {
        return db_->Run(QStringLiteral("insert into tblSample ( ID, Name ) values ( ?, 'shape %1' )").arg(shape), {SqlInt(id)})
            ->Status;
    };
    const auto kept = [&] {
        auto q = db_->Run(QStringLiteral("select count(*) as n from pg_prepared_statements where name like 'corvix%'"));
        return q && q->IsSuccessful() ? q->FieldByName(QStringLiteral("n")).AsInteger() : -1;
    };
    int most = 0, afterMost = 0;
    {
        TDbTransaction tx(*db_);
        for (int shape = 0; shape < kShapes; ++shape) {
            SCOPED_TRACE(shape);
            EXPECT_EQ(put(1, shape), shape == 0 ? TQueryState::qsSuccessExecute : TQueryState::qsErrorUniqueID);
            if (shape != 0) {
                ASSERT_EQ(put(shape + 1, shape), TQueryState::qsSuccessExecute);
            }
            if (server) {
                const int n = kept();
                ASSERT_LE(n, kKept);
                if (n >= most)
                    most = n;
                else
                    afterMost = n;
            }
        }
        tx.Commit();
    }
    if (server) {
        EXPECT_EQ(most, kKept);
        EXPECT_GT(afterMost, 0) << "past the limit the connection starts afresh";
        EXPECT_LT(afterMost, kKept);
    }
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblSample")).toInt(), kShapes);
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblSample where Name = 'shape ' || cast(ID - 1 as varchar(8))")).toInt(),
              kShapes);
}

// A table made or changed inside a transaction is written to at once, also
// by a statement run before the change that answers the changed rows.
TEST_P(DirectorTest, TablesChangedInsideATransactionTakeWritesAtOnce) {
    const bool server = backend() == TBackend::PostgreSQL;
    const QString back = server ? QStringLiteral(" returning *") : QString();
    {
        TDbTransaction tx(*db_);
        ASSERT_TRUE(db_->Run(QStringLiteral("insert into tblSample ( ID, Name ) values ( 1, 'x' )"))->IsSuccessful());
        ASSERT_TRUE(db_->Run(QStringLiteral("create table tblMore ( ID integer primary key )"))->IsSuccessful());
        auto first = db_->Run(QStringLiteral("insert into tblMore ( ID ) values ( ? )") + back, {SqlInt(1)});
        ASSERT_TRUE(first->IsSuccessful());
        first.reset();
        ASSERT_TRUE(db_->Run(QStringLiteral("alter table tblMore add column Name varchar(10)"))->IsSuccessful());
        auto second = db_->Run(QStringLiteral("insert into tblMore ( ID ) values ( ? )") + back, {SqlInt(2)});
        ASSERT_TRUE(second->IsSuccessful());
        if (server) {
            EXPECT_EQ(second->FieldCount(), 2);
        }
        second.reset();
        EXPECT_EQ(db_->Run(QStringLiteral("insert into tblMore ( ID ) values ( ? )") + back, {SqlInt(2)})->Status,
                  TQueryState::qsErrorUniqueID);
        ASSERT_TRUE(db_->Run(QStringLiteral("insert into tblMore ( ID ) values ( ? )") + back, {SqlInt(3)})->IsSuccessful());
        tx.Commit();
    }
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblMore")).toInt(), 3);
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblSample")).toInt(), 1);
}

TEST_P(DirectorTest, DuplicateKeyIsSilent) {
    insert(7, QStringLiteral("first"));
    ASSERT_TRUE(result_);
    auto q = insert(7, QStringLiteral("second"));
    EXPECT_FALSE(result_);
    EXPECT_EQ(q->Status, TQueryState::qsErrorUniqueID);
    EXPECT_TRUE(rec_.boxes.isEmpty());
    EXPECT_FALSE(QFile::exists(queryErrorFile()));
}

TEST_P(DirectorTest, RefusalsBeforeAnyStatement) {
    struct Case {
        const char* what;
        QString location;
        bool query;
        QString sql;
        QString box;
    } cases[] = {
        {"no location", QString(), true, QStringLiteral("select 1"),
         QStringLiteral("Error executing adoQuery : Access Database Path not specified.")},
        {"no query", QStringLiteral("x;y"), false, {}, QStringLiteral("Error executing adoQuery : adoQuery object does not exist.")},
        {"no statement", QStringLiteral("x;y"), true, QString(),
         QStringLiteral("Error executing adoQuery : No SQL Statement available.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec_.boxes.clear();
        rec_.logs.clear();
        const QString kept = db_->Location;
        db_->Location = c.location;
        auto q = db_->CreateQuery();
        if (!c.sql.isEmpty())
            q->SetText(c.sql);
        EXPECT_FALSE(db_->ExecuteQuery(c.query ? q.get() : nullptr));
        db_->Location = kept;
        EXPECT_EQ(rec_.boxes, QStringList{c.box});
        EXPECT_TRUE(rec_.logs.filter(QStringLiteral("SQL")).isEmpty());
    }
}

TEST_P(DirectorTest, SyntaxErrorWritesOneEntryAndShowsTheStatement) {
    auto q = db_->CreateQuery();
    q->SetText(QStringLiteral("selec Name fro tblSample"));
    EXPECT_FALSE(db_->ExecuteQuery(q.get()));
    EXPECT_EQ(q->Status, TQueryState::qsExecuting);
    ASSERT_EQ(rec_.boxes.size(), 1);
    EXPECT_TRUE(rec_.boxes[0].startsWith(QStringLiteral("Error in SQL.  Please see details in application log.\r'")));
    EXPECT_TRUE(rec_.boxes[0].endsWith(QStringLiteral("'\rselec Name fro tblSample")));
    const QByteArray file = folder_->read(QFileInfo(queryErrorFile()).fileName());
    const QList<QByteArray> entries = file.split('\n');
    EXPECT_EQ(file.count("------------------"), 1);
    EXPECT_TRUE(file.contains("\r\nCOUNT:0\r\n\r\n"));
    EXPECT_TRUE(file.contains("selec Name fro tblSample\r\n\r\n\r\n"));
    EXPECT_EQ(rec_.logs.filter(QStringLiteral("DB|")).size(), 1);
}

TEST_P(DirectorTest, SeveralStatementsInOneTextAreRefused) {
    auto q = db_->CreateQuery();
    q->SetText(QStringLiteral("insert into tblSample ( ID, Name ) values ( 1, 'a;b' );\ninsert into tblSample ( ID, Name ) values ( 2, 'c' )"));
    EXPECT_FALSE(db_->ExecuteQuery(q.get()));
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblSample")).toInt(), 0);
    // One statement with a ";" inside a text and a trailing ";" runs.
    q->SetText(QStringLiteral("insert into tblSample ( ID, Name ) values ( 1, 'a;b' );"));
    EXPECT_TRUE(db_->ExecuteQuery(q.get()));
}

TEST_P(DirectorTest, ValuesKeepQuotesZeroCharactersAndCodePageText) {
    QString odd = QStringLiteral("O'Neil \"x\" ");
    odd += QChar(0);
    odd += QString::fromUtf8("\u20ac\u0160\u00ff end");
    QString big(10 * 1024 * 1024, QLatin1Char('x'));
    db_->Run(QStringLiteral("create table tblText ( ID integer primary key, Body text )"));
    const std::pair<int, QString> rows[] = {{1, odd}, {2, big}, {3, QString()}};
    for (const auto& [id, text] : rows)
        EXPECT_TRUE(db_->Run(QStringLiteral("insert into tblText ( ID, Body ) values ( ?, ? )"), {SqlInt(id), SqlText(text)})
                        ->IsSuccessful());
    for (const auto& [id, text] : rows) {
        auto q = db_->Run(QStringLiteral("select Body from tblText where ID = ?"), {SqlInt(id)});
        ASSERT_TRUE(q->IsSuccessful());
        EXPECT_TRUE(q->FieldByName(QStringLiteral("body")).AsString() == text) << id;
    }
}

// A write with values answers the rows it changed and the connection's new
// row ID, on its first run and on the runs from the connection's kept
// statement; a write that changes nothing succeeds with none.
TEST_P(DirectorTest, WritesAnswerTheirRowsChangedAndTheNewRowID) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto q = db_->Run(QStringLiteral("insert into tblSample ( ID, Name ) values ( ?, ? )"),
                          {SqlInt(round + 1), SqlText(QStringLiteral("n"))});
        ASSERT_TRUE(q->IsSuccessful());
        EXPECT_EQ(q->GetRowsAffected(), 1);
        if (backend() == TBackend::SQLite) {
            EXPECT_EQ(q->GetLastInsertID().toLongLong(), round + 1);
        }
    }
    const struct {
        const char* what;
        qint64 above;
        int rows;
    } cases[] = {{"every row", 0, 3}, {"one row", 2, 1}, {"no row", 99, 0}, {"every row again", 0, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto q = db_->Run(QStringLiteral("update tblSample set Name = ? where ID > ?"), {SqlText(QStringLiteral("u")), SqlInt(c.above)});
        ASSERT_TRUE(q->IsSuccessful());
        EXPECT_EQ(q->GetRowsAffected(), c.rows);
    }
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblSample where Name = 'u'")).toInt(), 3);
}

// Inside a transaction, after a caller's savepoint, its release, a rollback
// to one and a table's lock, a write that fails is undone alone: the writes
// before and after it commit, and a rollback to a savepoint undoes what
// came after it.
TEST_P(DirectorTest, AFailedWriteAfterSavepointsAndLocksLeavesTheTransactionUsable) {
    db_->RetryWait = [](int) {};
    const QString lock = db_->Dialect().LockTable(QStringLiteral("tblSample"));
    int next = 0;
    {
        TDbTransaction tx(*db_);
        insert(++next, QStringLiteral("first"));
        ASSERT_TRUE(result_);
        for (const QString& step : {QStringLiteral("savepoint sa"), QStringLiteral("release savepoint sa"),
                                    QStringLiteral("savepoint sb"), QStringLiteral("rollback to savepoint sb"),
                                    QStringLiteral("release savepoint sb"), lock}) {
            SCOPED_TRACE(step.toStdString());
            if (!step.isEmpty()) {
                ASSERT_TRUE(db_->Run(step)->IsSuccessful());
            }
            insert(1, QStringLiteral("again"));
            EXPECT_FALSE(result_) << "a duplicate key";
            insert(++next, step.left(20));
            EXPECT_TRUE(result_) << rec_.boxes.join(QLatin1Char('\n')).toStdString();
        }
        tx.Commit();
    }
    QStringList ids;
    for (int id = 1; id <= next; ++id)
        if (Raw(QStringLiteral("select count(*) from tblSample where ID = %1").arg(id)).toInt() == 1)
            ids << QString::number(id);
    EXPECT_EQ(ids, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5"),
                                QStringLiteral("6"), QStringLiteral("7")}))
        << "the write after the savepoint sb was rolled back";
}

// SQLite writes with values bind them on the engine's statement: every kind
// of value is stored as the driver's own binding stores it (storage class
// and value, NULLs and empty texts apart), run after run.
// Only SQLite's writes bind on the engine's own statement, so this runs on
// SQLite alone.
class SqliteDirectorTest : public DirectorTest {};

TEST_P(SqliteDirectorTest, WritesStoreEachValueKindAsTheDriverBindsIt) {
    const QByteArray bytes("\0\1x\xff", 4);
    const TSqlValue values[] = {
        SqlInt(-5), SqlInt(qint64(1) << 40), SqlFloat(2.5), SqlFloat2(3.25), SqlDate(45000.5), SqlDate(0),
        SqlText(QStringLiteral("O'Neil \u20ac")), SqlText(QStringLiteral("")), SqlText(QString()), SqlFlag(true),
        SqlBool(false), SqlConst(QStringLiteral("abc")), SqlIntText(42), SqlBlob(bytes), SqlBlob(QByteArray()), SqlNull(),
    };
    for (const char* table : {"tblOurs", "tblDriver"})
        ASSERT_TRUE(db_->Run(QStringLiteral("create table %1 ( ID integer primary key, Seq integer, V )").arg(QLatin1String(table)))
                        ->IsSuccessful());
    QSqlDatabase driver = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbtest.driver"));
    driver.setDatabaseName(sqliteFile());
    ASSERT_TRUE(driver.open());
    {
        QSqlQuery plain(driver);
        ASSERT_TRUE(plain.prepare(QStringLiteral("insert into tblDriver ( Seq, V ) values ( ?, ? )")));
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < int(std::size(values)); ++i) {
                SCOPED_TRACE(i);
                const TSqlValue& v = values[i];
                ASSERT_TRUE(db_->Run(QStringLiteral("insert into tblOurs ( Seq, V ) values ( ?, ? )"), {SqlInt(i), v})
                                ->IsSuccessful());
                plain.addBindValue(i);
                plain.addBindValue(v.form == TArgForm::Null ? QVariant(QMetaType::fromType<QString>())
                                                            : BindValue(db_->Dialect(), v));
                ASSERT_TRUE(plain.exec());
            }
    }
    const auto stored = [&](const char* table) {
        QSqlQuery q(driver);
        EXPECT_TRUE(q.exec(QStringLiteral("select Seq, typeof(V), quote(V) from %1 order by ID").arg(QLatin1String(table))));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString();
        return rows;
    };
    const QStringList ours = stored("tblOurs");
    EXPECT_EQ(ours.size(), 2 * int(std::size(values)));
    EXPECT_EQ(ours, stored("tblDriver"));
    EXPECT_TRUE(ours.contains(QStringLiteral("7 text ''"))) << "an empty text stays a text";
    EXPECT_TRUE(ours.contains(QStringLiteral("8 null NULL"))) << "a null text is NULL";

    // One statement holding every kind at once, forwards and backwards:
    // each value lands in its own column, whichever kinds stand before it.
    QStringList columns, marks;
    for (int i = 0; i < int(std::size(values)); ++i) {
        columns << QStringLiteral("V%1").arg(i);
        marks << QStringLiteral("?");
    }
    for (const char* table : {"tblOursWide", "tblDriverWide"})
        ASSERT_TRUE(db_->Run(QStringLiteral("create table %1 ( ID integer primary key, %2 )")
                                 .arg(QLatin1String(table), columns.join(QStringLiteral(", "))))
                        ->IsSuccessful());
    {
        const QString insert = QStringLiteral("insert into %1 ( %2 ) values ( %3 )")
                                   .arg(QStringLiteral("%1"), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        QSqlQuery plain(driver);
        ASSERT_TRUE(plain.prepare(insert.arg(QStringLiteral("tblDriverWide"))));
        for (bool backwards : {false, true}) {
            TSqlValues row(std::begin(values), std::end(values));
            if (backwards)
                std::reverse(row.begin(), row.end());
            for (int round = 0; round < 2; ++round) {
                ASSERT_TRUE(db_->Run(insert.arg(QStringLiteral("tblOursWide")), row)->IsSuccessful());
                for (const TSqlValue& v : row)
                    plain.addBindValue(v.form == TArgForm::Null ? QVariant(QMetaType::fromType<QString>())
                                                                : BindValue(db_->Dialect(), v));
                ASSERT_TRUE(plain.exec());
            }
        }
    }
    const auto wide = [&](const char* table) {
        QStringList parts;
        for (const QString& c : columns)
            parts << QStringLiteral("typeof(%1) || ' ' || quote(%1)").arg(c);
        QSqlQuery q(driver);
        EXPECT_TRUE(q.exec(QStringLiteral("select %1 from %2 order by ID").arg(parts.join(QStringLiteral(", ")), QLatin1String(table))));
        QStringList rows;
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < int(columns.size()); ++i)
                row << q.value(i).toString();
            rows << row.join(QStringLiteral(" | "));
        }
        return rows;
    };
    const QStringList oursWide = wide("tblOursWide");
    EXPECT_EQ(oursWide.size(), 4);
    EXPECT_EQ(oursWide, wide("tblDriverWide"));
    driver.close();
    driver = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("dbtest.driver"));
}

// PostgreSQL writes inside a transaction go with their values bound at the
// protocol level, or, for a value the server would take otherwise than from
// the driver's literal (a fraction for a whole-number column, a text with a
// NUL), as the text of an EXECUTE, each value written exactly as the driver
// writes it (the text the driver's own statements send). Either way each
// is stored as the driver's prepared insert stores it.
class PostgresDirectorTest : public DirectorTest {};

TEST_P(PostgresDirectorTest, WritesInATransactionWriteEachValueAsTheDriverDoes) {
    QString zero = QStringLiteral("a");
    zero += QChar(0);
    zero += QStringLiteral("b");
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* column;
        TSqlValue value;
    } cases[] = {
        {"I", SqlInt(-5)}, {"I", SqlInt(qint64(1) << 40)}, {"I", SqlInt(0)}, {"I", SqlInt(9)}, {"I", SqlInt(-10)},
        {"I", SqlInt(std::numeric_limits<qint64>::max())}, {"I", SqlInt(std::numeric_limits<qint64>::min())},
        {"I", SqlFlag(true)}, {"I", SqlFlag(false)}, {"I", SqlFloat(2.5)}, {"I", SqlFloat2(-7.75)},
        {"I", SqlText(QStringLiteral("12"))}, {"F", SqlInt(7)}, {"F", SqlText(QStringLiteral("1.5"))},
        {"T", SqlInt(-3)}, {"T", SqlFloat(0.5)}, {"T", SqlDate(45000.5)},
        {"F", SqlFloat(2.5)}, {"F", SqlFloat(0.1)}, {"F", SqlFloat(1.0 / 3)}, {"F", SqlFloat(1e20)}, {"F", SqlFloat(1e-7)},
        {"F", SqlFloat(-0.0)}, {"F", SqlFloat(123456789.125)}, {"F", SqlFloat2(3.25)}, {"F", SqlFloat(inf)},
        {"F", SqlFloat(-inf)}, {"F", SqlFloat(std::numeric_limits<double>::quiet_NaN())},
        {"D", SqlDate(45000.5)}, {"D", SqlDate(45000.123456)}, {"D", SqlDate(46023.999999)}, {"D", SqlDate(0)},
        {"D", SqlDate(2958465.5)}, {"D", SqlDate(-650000)}, {"D", SqlDate(46108.0625)}, {"D", SqlDate(46325.0625)},
        {"T", SqlText(QStringLiteral("O'Neil \u20ac ''x'"))}, {"T", SqlText(QStringLiteral("'"))}, {"T", SqlText(QString())},
        {"T", SqlText(QStringLiteral(""))}, {"T", SqlText(zero)}, {"T", SqlText(QStringLiteral("a\\b'c"))},
        {"T", SqlBool(true)}, {"T", SqlConst(QStringLiteral("abc"))}, {"T", SqlIntText(42)}, {"T", SqlNull()},
        {"B", SqlBlob(QByteArray("\0\1x\xff'\\", 6))},
    };
    QSqlDatabase conn = db_->ThreadConnection();
    ASSERT_TRUE(conn.isOpen());
    const QSqlDriver& driver = *conn.driver();
    const auto driverText = [&](const TSqlValue& v) {
        const QVariant value = v.form == TArgForm::Null ? QVariant(QMetaType::fromType<QString>()) : BindValue(db_->Dialect(), v);
        QSqlField field;
        field.setMetaType(value.metaType());
        if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull()) ||
            (value.typeId() == QMetaType::QDateTime && value.toDateTime().isNull()))
            field.clear();
        else
            field.setValue(value);
        return driver.formatValue(field);
    };
    TSqlValues all;
    QStringList expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(RenderValue(c.value).toStdString());
        EXPECT_EQ(WrittenValues(driver, db_->Dialect(), {c.value}), driverText(c.value));
        all.push_back(c.value);
        expected << driverText(c.value);
    }
    EXPECT_EQ(WrittenValues(driver, db_->Dialect(), all), expected.join(QStringLiteral(", ")));
    EXPECT_TRUE(WrittenValues(driver, db_->Dialect(), {}).isNull());

    // Stored through a write in a transaction and by the driver's own
    // prepared insert, each value reads back the same.
    for (const char* table : {"tblOurs", "tblDriver"})
        ASSERT_TRUE(db_->Run(QStringLiteral("create table %1 ( ID integer primary key, I bigint, F double precision, "
                                            "D timestamp, T text, B bytea )")
                                 .arg(QLatin1String(table)))
                        ->IsSuccessful());
    {
        TDbTransaction tx(*db_);
        QSqlQuery plain(conn);
        int id = 0;
        for (const auto& c : cases) {
            ++id;
            SCOPED_TRACE(RenderValue(c.value).toStdString());
            const QString insert = QStringLiteral("insert into %1 ( ID, %2 ) values ( ?, ? )").arg(QStringLiteral("%1"), QLatin1String(c.column));
            ASSERT_TRUE(db_->Run(insert.arg(QStringLiteral("tblOurs")), {SqlInt(id), c.value})->IsSuccessful());
            ASSERT_TRUE(plain.prepare(insert.arg(QStringLiteral("tblDriver"))));
            plain.addBindValue(id);
            plain.addBindValue(c.value.form == TArgForm::Null ? QVariant(QMetaType::fromType<QString>())
                                                              : BindValue(db_->Dialect(), c.value));
            ASSERT_TRUE(plain.exec()) << plain.lastError().text().toStdString();
        }
        tx.Commit();
    }
    const auto stored = [&](const char* table) {
        QSqlQuery q(conn);
        EXPECT_TRUE(q.exec(QStringLiteral("select ID, quote_nullable(I), quote_nullable(F), quote_nullable(D), "
                                          "quote_nullable(T), quote_nullable(B) from %1 order by ID")
                               .arg(QLatin1String(table))));
        QStringList rows;
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                q.value(4).toString(), q.value(5).toString()}
                        .join(QLatin1Char(' '));
        return rows;
    };
    const QStringList ours = stored("tblOurs");
    EXPECT_EQ(ours.size(), int(std::size(cases)));
    EXPECT_EQ(ours, stored("tblDriver"));
}

// A kept write that answers rows gives its columns by name on every run, and
// each kept statement its own columns, also right after a select read row
// by row.
TEST_P(PostgresDirectorTest, KeptWritesAnswerTheirOwnReturnedColumnsRunAfterRun) {
    TDbTransaction tx(*db_);
    for (int id = 1; id <= 6; ++id) {
        SCOPED_TRACE(id);
        if (id > 3) {
            auto before = db_->Run(QStringLiteral("select ID from tblSample where ID < ? order by ID"), {SqlInt(id)});
            ASSERT_TRUE(before->IsSuccessful());
            int rows = 0;
            for (; !before->GetEOF(); before->Next())
                ++rows;
            EXPECT_EQ(rows, id - 1);
        }
        const bool both = id % 2 == 1;
        auto q = db_->Run(QStringLiteral("insert into tblSample ( ID, Name ) values ( ?, ? ) returning ") +
                              (both ? QStringLiteral("Name, ID") : QStringLiteral("ID")),
                          {SqlInt(id), SqlText(QStringLiteral("n%1").arg(id))});
        ASSERT_TRUE(q->IsSuccessful());
        ASSERT_EQ(q->FieldCount(), both ? 2 : 1);
        EXPECT_EQ(q->FieldByName(QStringLiteral("ID")).AsInteger(), id);
        if (both) {
            EXPECT_EQ(q->FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("n%1").arg(id));
        }
    }
    // Going back over the keys a write returned reads them again without
    // writing again.
    auto keys = db_->Run(QStringLiteral("insert into tblSample ( ID, Name ) values ( ?, 'a' ), ( ?, 'b' ) returning ID"),
                         {SqlInt(7), SqlInt(8)});
    ASSERT_TRUE(keys->IsSuccessful());
    QStringList read;
    for (int pass = 0; pass < 2; ++pass, keys->First())
        for (; !keys->GetEOF(); keys->Next())
            read << keys->Field(0).AsString();
    EXPECT_EQ(read, (QStringList{QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("7"), QStringLiteral("8")}));
    keys->Last();
    EXPECT_EQ(keys->Field(0).AsInteger(), 8);
    tx.Commit();
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblSample")).toInt(), 8);
}

TEST_P(DirectorTest, ProcedureWithoutBodyFailsAsAnApplicationError) {
    auto q = db_->CreateQuery();
    q->SetProcedure(PlainCall(QStringLiteral("sp_tblNothing_Here"), QStringLiteral("execute sp_tblNothing_Here "), {SqlInt(1)}));
    EXPECT_FALSE(db_->ExecuteQuery(q.get()));
    EXPECT_EQ(q->Status, TQueryState::qsErrorSQL);
    EXPECT_EQ(rec_.boxes, QStringList{QStringLiteral("procedure sp_tblNothing_Here is not provided")});
    EXPECT_EQ(rec_.logs.filter(QStringLiteral("is not provided| [GLOBAL] SQL : execute sp_tblNothing_Here 1 ;")).size(), 1);
}

TEST_P(DirectorTest, SelectsAndExecutesAreLoggedUnderDB) {
    insert(1, QStringLiteral("one"));
    auto q = db_->Run(QStringLiteral("select Name from tblSample where ID = ?"), {SqlInt(1)});
    EXPECT_EQ(q->Status, TQueryState::qsSuccessSelect);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("one"));
    EXPECT_EQ(rec_.logs, (QStringList{QStringLiteral("DB|[GLOBAL] SQL : insert into tblSample ( ID, Name ) values ( 1, 'one' ) "),
                                      QStringLiteral("DB|[GLOBAL] SQL:select Name from tblSample where ID = 1 ")}));
}

// A column is found by its name in any letter case, row after row and run
// after run of a kept statement; an unknown name fails each time it is asked.
TEST_P(DirectorTest, FieldsAreFoundByNameInAnyCaseOnEveryRow) {
    insert(1, QStringLiteral("one"));
    insert(2, QStringLiteral("two"));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto q = db_->Run(QStringLiteral("select Name, ID from tblSample where ID > ? order by ID"), {SqlInt(0)});
        ASSERT_TRUE(q->IsSuccessful());
        for (const auto& [id, name] : {std::pair{1, "one"}, std::pair{2, "two"}}) {
            ASSERT_FALSE(q->GetEOF());
            for (const char* spelled : {"Name", "NAME", "name"})
                EXPECT_EQ(q->FieldByName(QLatin1String(spelled)).AsString(), QLatin1String(name)) << spelled;
            for (const char* spelled : {"ID", "Id", "id"})
                EXPECT_EQ(q->FieldByName(QLatin1String(spelled)).AsInteger(), id) << spelled;
            EXPECT_THROW(q->FieldByName(QStringLiteral("Nam")), std::runtime_error);
            EXPECT_THROW(q->FieldByName(QStringLiteral("Nam")), std::runtime_error);
            q->Next();
        }
        EXPECT_TRUE(q->GetEOF());
    }
}

// A result is what its run answered: going back to its first row runs the
// statement again only when there are rows to go back over, so a loop over
// a result that came back empty does not run it twice.
TEST_P(DirectorTest, FirstRunsAgainOnlyToGoBackOverRows) {
    auto none = db_->Run(QStringLiteral("select Name from tblSample where ID > ?"), {SqlInt(0)});
    ASSERT_TRUE(none->IsSuccessful());
    ASSERT_TRUE(none->IsEmpty());
    insert(1, QStringLiteral("one"));
    none->First();
    EXPECT_TRUE(none->GetEOF()) << "the empty result was not run again";

    auto rows = db_->Run(QStringLiteral("select Name from tblSample where ID > ? order by ID"), {SqlInt(0)});
    ASSERT_FALSE(rows->GetEOF());
    rows->Next();
    EXPECT_TRUE(rows->GetEOF());
    insert(2, QStringLiteral("two"));
    rows->First();
    QStringList names;
    for (; !rows->GetEOF(); rows->Next())
        names << rows->Field(0).AsString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("one"), QStringLiteral("two")})) << "going back ran it again";
}

TEST_P(DirectorTest, EachDirectorKeepsItsOwnSettings) {
    auto other = MakeDirector(QStringLiteral("OTHER"));
    other->Location = QStringLiteral("127.0.0.1:1;nowhere");
    other->File = folder_->file(QStringLiteral("missing/none.sqlite"));
    EXPECT_FALSE(other->Connect());
    EXPECT_FALSE(other->LastError.isEmpty());
    insert(1, QStringLiteral("still here"));
    EXPECT_TRUE(result_);
}

// A table the director found is kept as found; a statement of this process
// that may change the tables (a definition, a rollback) makes it look again.
// A table not found is asked for every time, so one made later by any road
// is found at once. Making a table asks the catalogue itself.
TEST_P(DirectorTest, FoundTablesStayFoundUntilAStatementChangesTheTables) {
    const QString later = QStringLiteral("tblLater");
    EXPECT_TRUE(db_->TableExists(QStringLiteral("tblSample")));
    EXPECT_FALSE(db_->TableExists(later));
    Raw(QStringLiteral("create table tblLater ( ID integer primary key )"));
    EXPECT_TRUE(db_->TableExists(later)) << "made on another connection";
    EXPECT_TRUE(db_->TablesExist({QStringLiteral("tblSample"), later}));
    EXPECT_FALSE(db_->TablesExist({QStringLiteral("tblSample"), QStringLiteral("tblNever")}));

    ASSERT_TRUE(db_->Run(QStringLiteral("drop table tblLater"))->IsSuccessful());
    EXPECT_FALSE(db_->TableExists(later)) << "dropped through the director";
    EXPECT_TRUE(db_->TableExists(QStringLiteral("tblSample")));

    {
        TDbTransaction tx(*db_);
        ASSERT_TRUE(db_->Run(QStringLiteral("create table tblTakenBack ( ID integer primary key )"))->IsSuccessful());
        EXPECT_TRUE(db_->TableExists(QStringLiteral("tblTakenBack")));
    }
    EXPECT_FALSE(db_->TableExists(QStringLiteral("tblTakenBack"))) << "its transaction rolled back";

    // Dropped past the director, which still holds it as found: made again.
    Raw(QStringLiteral("drop table tblSample"));
    EXPECT_TRUE(db_->TableCreate(QStringLiteral("tblSample")));
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblSample")).toInt(), 0);
}

// SQLite look-ups with values read their rows on the engine's own statement:
// every kind of stored value, and every column name, comes back as the
// driver reads it, through a select the director runs and through a
// procedure's select, run after run of the kept statements.
TEST_P(SqliteDirectorTest, ReadsGiveEachValueAndNameAsTheDriverReadsThem) {
    ASSERT_TRUE(db_->Run(QStringLiteral("create table tblValues ( Seq integer primary key, V, N numeric, D datetime, B blob )"))
                    ->IsSuccessful());
    const char* stored[] = {
        "null", "0", "-7", "9223372036854775807", "2.5", "-0.125", "1e300", "'text'", "''", "'O''Neil \u00e9\u20ac\U0001F600'",
        "'12'", "' 3 '", "x'00017aff'", "x''", "'line\nbreak'",
    };
    for (int i = 0; i < int(std::size(stored)); ++i)
        ASSERT_TRUE(db_->Run(QStringLiteral("insert into tblValues ( Seq, V, N, D, B ) values ( %1, %2, %2, %2, %2 )")
                                 .arg(i)
                                 .arg(QString::fromUtf8(stored[i])))
                        ->IsSuccessful())
            << stored[i];
    const QString select = QStringLiteral(
        "select Seq, V, N, D, B, V as \"Quoted Name\", Seq * 0.5 as Half, typeof(V) as Kind, V is null as Missing "
        "from tblValues where Seq >= ? order by Seq");
    QSqlDatabase driver = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbtest.driver"));
    driver.setDatabaseName(sqliteFile());
    ASSERT_TRUE(driver.open());
    const auto shown = [](const QVariant& v) {
        return QStringLiteral("%1:%2:%3").arg(QLatin1String(v.metaType().name())).arg(v.isNull() ? QStringLiteral("null") : QString())
            .arg(v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex()) : v.toString());
    };
    QStringList theirs;
    {
        QSqlQuery plain(driver);
        plain.setForwardOnly(true);
        plain.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        ASSERT_TRUE(plain.prepare(select)) << plain.lastError().text().toStdString();
        plain.addBindValue(0);
        ASSERT_TRUE(plain.exec());
        const QSqlRecord rec = plain.record();
        QStringList names;
        for (int i = 0; i < rec.count(); ++i)
            names << rec.fieldName(i);
        theirs << names.join(QLatin1Char('|'));
        while (plain.next()) {
            QStringList row;
            for (int i = 0; i < rec.count(); ++i)
                row << shown(plain.value(i));
            theirs << row.join(QLatin1Char('|'));
        }
    }
    ASSERT_EQ(theirs.size(), int(std::size(stored)) + 1);
    RegisterReadProcedure(QStringLiteral("Query_DirectorTest_Values"),
                          [&](TProcContext& c, const TSqlValues& args) { return c.Select(select, args); });
    for (int run = 0; run < 3; ++run) {
        for (const bool procedure : {false, true}) {
            SCOPED_TRACE(testing::Message() << "run " << run << (procedure ? " through a procedure" : " through a select"));
            auto q = db_->CreateQuery();
            if (procedure)
                q->SetProcedure(TProcedureCall{QStringLiteral("Query_DirectorTest_Values"), {SqlInt(0)}, QStringLiteral("exec values")});
            else
                q->SetText(select), q->Bind(SqlInt(0));
            ASSERT_TRUE(db_->ExecuteQuery(q.get()));
            QStringList ours;
            QStringList names;
            for (int i = 0; i < q->FieldCount(); ++i)
                names << q->FieldName(i);
            ours << names.join(QLatin1Char('|'));
            EXPECT_NO_THROW(q->FieldByName(QStringLiteral("quoted name"))) << "found by its name without quotes";
            for (; !q->GetEOF(); q->Next()) {
                QStringList row;
                for (int i = 0; i < q->FieldCount(); ++i)
                    row << shown(q->Field(i).Value());
                ours << row.join(QLatin1Char('|'));
            }
            EXPECT_EQ(ours, theirs);
        }
    }
    EXPECT_TRUE(theirs.contains(QStringLiteral("qlonglong::14|QString::line\nbreak|QString::line\nbreak|QString::line\nbreak|"
                                                "QString::line\nbreak|QString::line\nbreak|double::7|QString::text|"
                                                "qlonglong::0")))
        << theirs.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(theirs.contains(QStringLiteral("qlonglong::12|QByteArray::00017aff|QByteArray::00017aff|QByteArray::00017aff|"
                                                "QByteArray::00017aff|QByteArray::00017aff|double::6|QString::blob|qlonglong::0")));
    driver.close();
    driver = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("dbtest.driver"));
}

// A look-up read whole is read again when the caller goes back over its
// rows, short or long (a long one is the driver's), and a look-up held open
// holds no read of the table: the same connection can change it.
TEST_P(SqliteDirectorTest, LookUpsReadAgainWhenGoneBackOverAndHoldNoRead) {
    for (const int count : {2, 300}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(db_->Run(QStringLiteral("delete from tblSample"))->IsSuccessful());
        {
            TDbTransaction tx(*db_);
            for (int i = 1; i <= count; ++i)
                insert(i, QStringLiteral("n%1").arg(i));
            tx.Commit();
        }
        for (int run = 0; run < 2; ++run) {
            auto q = db_->Run(QStringLiteral("select ID, Name from tblSample where ID > ? order by ID"), {SqlInt(0)});
            ASSERT_TRUE(q->IsSuccessful());
            EXPECT_EQ(q->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("n1"));
            q->Next();
            ASSERT_FALSE(q->GetEOF());
            EXPECT_EQ(q->FieldByName(QStringLiteral("id")).AsInteger(), 2);
            if (count == 2) {
                // Held at its second row, it is not being read: a table can
                // be dropped, which SQLite refuses while a read is under way.
                db_->RetryWait = [](int) {};
                ASSERT_TRUE(db_->Run(QStringLiteral("create table tblSpare ( ID integer )"))->IsSuccessful());
                EXPECT_TRUE(db_->Run(QStringLiteral("drop table tblSpare"))->IsSuccessful());
                EXPECT_EQ(q->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("n2"));
            }
            ASSERT_TRUE(db_->Run(QStringLiteral("insert into tblSample ( ID, Name ) values ( ?, 'late' )"), {SqlInt(1000 + run)})
                            ->IsSuccessful());
            q->First();
            int rows = 0;
            QString first, last;
            for (; !q->GetEOF(); q->Next(), ++rows) {
                if (rows == 0)
                    first = q->Field(1).AsString();
                last = q->Field(1).AsString();
            }
            EXPECT_EQ(rows, count + run + 1) << "the rows inserted since are read";
            EXPECT_EQ(first, QStringLiteral("n1"));
            EXPECT_EQ(last, QStringLiteral("late"));
            q->Last();
            EXPECT_FALSE(q->GetEOF());
            EXPECT_EQ(q->Field(0).AsInteger(), 1000 + run);
        }
    }
}

// A look-up that fails at the engine's step fails as the driver's run does,
// and its kept statement runs right after with other values.
TEST_P(SqliteDirectorTest, AFailedLookUpFailsAndItsStatementRunsAgain) {
    const QString sql = QStringLiteral("select abs(?) as A");
    for (const auto& [value, ok] : {std::pair{qint64(5), true}, std::pair{std::numeric_limits<qint64>::min(), false},
                                    std::pair{qint64(-6), true}}) {
        SCOPED_TRACE(value);
        rec_.boxes.clear();
        auto q = db_->Run(sql, {SqlInt(value)});
        EXPECT_EQ(q->IsSuccessful(), ok);
        if (ok) {
            EXPECT_EQ(q->FieldByName(QStringLiteral("A")).AsInt64(), value < 0 ? -value : value);
        } else {
            ASSERT_EQ(rec_.boxes.size(), 1);
            EXPECT_TRUE(rec_.boxes[0].contains(QStringLiteral("integer overflow"))) << rec_.boxes[0].toStdString();
        }
    }
}

// A look-up without values is kept prepared from its second run on (a text
// run once is not kept), and every run reads the table as it is then: rows
// written since, a column added since, and a result too long to read whole,
// which is the driver's, gone back over.
TEST_P(SqliteDirectorTest, ALookUpWithoutValuesIsKeptFromItsSecondRunAndReadsTheTableAsItIsNow) {
    const std::shared_ptr<TStatementCache> cache = db_->ThreadStatements();
    ASSERT_TRUE(cache);
    const QString highest = QStringLiteral("select COALESCE(max(ID), 0) + 1 as NextID, count(*) as Rows from tblSample");
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        const size_t before = cache->IdleCount();
        auto q = db_->Run(highest);
        ASSERT_TRUE(q->IsSuccessful());
        ASSERT_FALSE(q->GetEOF());
        EXPECT_EQ(q->FieldByName(QStringLiteral("NextID")).AsInteger(), run == 0 ? 1 : 10 * run + 1);
        EXPECT_EQ(q->FieldByName(QStringLiteral("rows")).AsInteger(), run);
        q.reset();
        EXPECT_EQ(cache->IdleCount(), before + (run == 1 ? 1 : 0)) << "kept from its second run, once";
        insert(10 * (run + 1), QStringLiteral("n%1").arg(run));
        ASSERT_TRUE(result_);
    }
    const size_t kept = cache->IdleCount();
    ASSERT_TRUE(db_->Run(QStringLiteral("select Name from tblSample where ID = 10"))->IsSuccessful());
    EXPECT_EQ(cache->IdleCount(), kept) << "a text run once is not kept";

    const QString all = QStringLiteral("select * from tblSample order by ID");
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        if (run == 2) {
            ASSERT_TRUE(db_->Run(QStringLiteral("alter table tblSample add column Extra integer default 7"))->IsSuccessful());
        }
        auto q = db_->Run(all);
        ASSERT_TRUE(q->IsSuccessful());
        int rows = 0;
        for (; !q->GetEOF(); q->Next(), ++rows)
            EXPECT_EQ(q->Field(0).AsInteger(), 10 * (rows + 1));
        EXPECT_EQ(rows, 4);
        EXPECT_EQ(q->FieldCount(), run == 2 ? 3 : 2);
    }
    {
        auto q = db_->Run(all);
        ASSERT_TRUE(q->IsSuccessful());
        EXPECT_EQ(q->FieldByName(QStringLiteral("Extra")).AsInteger(), 7);
    }

    {
        TDbTransaction tx(*db_);
        for (int i = 100; i < 400; ++i)
            insert(i, QStringLiteral("m%1").arg(i));
        tx.Commit();
    }
    const QString longRead = QStringLiteral("select ID, Name from tblSample where ID >= 100 order by ID");
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        auto q = db_->Run(longRead);
        ASSERT_TRUE(q->IsSuccessful());
        int rows = 0;
        for (; !q->GetEOF(); q->Next(), ++rows)
            EXPECT_EQ(q->Field(0).AsInteger(), 100 + rows);
        EXPECT_EQ(rows, 300);
        q->First();
        ASSERT_FALSE(q->GetEOF());
        EXPECT_EQ(q->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("m100"));
    }
}

// A null text is stored as NULL and an empty one as an empty text, on
// every engine and by every road a write takes there (alone, or guarded
// inside a transaction).
TEST_P(DirectorTest, ANullTextIsNullAndAnEmptyTextEmptyOnEveryRoad) {
    int id = 0;
    const auto write = [&] {
        insert(++id, QString());
        ASSERT_TRUE(result_);
        insert(++id, QStringLiteral(""));
        ASSERT_TRUE(result_);
        ASSERT_TRUE(db_->Run(QStringLiteral("insert into tblSample ( ID, Name ) values ( ?, ? )"), {SqlInt(++id), SqlText(QString())})
                        ->IsSuccessful());
    };
    write();
    {
        TDbTransaction tx(*db_);
        write();
        tx.Commit();
    }
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblSample where Name = ''")).toInt(), 2);
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from tblSample where Name is null")).toInt(), 4);
}

INSTANTIATE_TEST_SUITE_P(Engines, DirectorTest, DB_ENGINES);
INSTANTIATE_TEST_SUITE_P(Engine, SqliteDirectorTest, ::testing::Values(TBackend::SQLite), dbtest::ParamName);
INSTANTIATE_TEST_SUITE_P(Server, PostgresDirectorTest, ::testing::Values(TBackend::PostgreSQL), dbtest::ParamName);

TEST(DatasourceDirector, LookUpIsExactAndFirstWins) {
    TDatasourceDirector ds;
    auto* first = ds.AddDatabaseDirector(new TADODatabaseDirector(QStringLiteral("GLOBAL")));
    ds.AddDatabaseDirector(new TADODatabaseDirector(QStringLiteral("GLOBAL")));
    EXPECT_EQ(ds.DatabaseDirector(QStringLiteral("GLOBAL")), first);
    EXPECT_EQ(ds.DatabaseDirector(QStringLiteral("global")), nullptr);
    EXPECT_FALSE(ds.DeleteDatabaseDirector(QStringLiteral("LOADER")));
    EXPECT_TRUE(ds.DeleteDatabaseDirector(QStringLiteral("GLOBAL")));
    EXPECT_NE(ds.DatabaseDirector(QStringLiteral("GLOBAL")), first);
    delete first;
}

// Repeat look-ups on one thread are served from what it found last: every
// change to the list in between, made on this thread or another, must be
// seen by the next look-up, and each list answers for itself.
TEST(DatasourceDirector, RepeatLookUpsSeeEveryChangeToTheList) {
    TDatasourceDirector ds, other;
    auto* a = ds.AddDatabaseDirector(new TADODatabaseDirector(QStringLiteral("GLOBAL")));
    auto* b = other.AddDatabaseDirector(new TADODatabaseDirector(QStringLiteral("GLOBAL")));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ds.DatabaseDirector(QStringLiteral("GLOBAL")), a);
        EXPECT_EQ(other.DatabaseDirector(QStringLiteral("GLOBAL")), b);
    }
    EXPECT_EQ(ds.DatabaseDirector(QStringLiteral("LOADER")), nullptr);

    // Replaced in place.
    auto* replacement = new TADODatabaseDirector(QStringLiteral("GLOBAL"));
    ds.Directors.SetItem(0, replacement);
    EXPECT_EQ(ds.DatabaseDirector(QStringLiteral("GLOBAL")), replacement);
    delete a;

    // Taken out on another thread after this one found it.
    EXPECT_EQ(ds.DatabaseDirector(QStringLiteral("GLOBAL")), replacement);
    std::thread([&] { EXPECT_TRUE(ds.DeleteDatabaseDirector(QStringLiteral("GLOBAL"))); }).join();
    EXPECT_EQ(ds.DatabaseDirector(QStringLiteral("GLOBAL")), nullptr);
    delete replacement;

    // Added after a look-up that found none; a later one of the same name
    // leaves the first in place.
    auto* added = ds.AddDatabaseDirector(new TADODatabaseDirector(QStringLiteral("GLOBAL")));
    EXPECT_EQ(ds.DatabaseDirector(QStringLiteral("GLOBAL")), added);
    ds.AddDatabaseDirector(new TADODatabaseDirector(QStringLiteral("GLOBAL")));
    EXPECT_EQ(ds.DatabaseDirector(QStringLiteral("GLOBAL")), added);

    // Renamed while listed.
    added->Name = QStringLiteral("LOADER");
    EXPECT_NE(ds.DatabaseDirector(QStringLiteral("GLOBAL")), added);
    EXPECT_EQ(ds.DatabaseDirector(QStringLiteral("LOADER")), added);
    EXPECT_EQ(other.DatabaseDirector(QStringLiteral("GLOBAL")), b);

    // Another thread finds its own answer from the list as it stands.
    TDatabaseDirector* seen = nullptr;
    std::thread([&] { seen = ds.DatabaseDirector(QStringLiteral("LOADER")); }).join();
    EXPECT_EQ(seen, added);
}

TEST(Query, SelectRule) {
    struct Case {
        QStringList lines;
        bool force;
        bool select;
    } cases[] = {
        {{QStringLiteral("   select 1")}, false, true},
        {{QStringLiteral("execute sp_x 1")}, false, false},
        {{QStringLiteral("execute sp_x 1")}, true, true},
        {{}, false, false},
        {{QStringLiteral("insert into t values (1)"), QStringLiteral("\tSELECT 2")}, false, true},
        {{QStringLiteral("selection_update")}, false, true},
    };
    for (const Case& c : cases) {
        TBASEQuery q;
        q.SetSQL(c.lines);
        q.ForceSelect = c.force;
        EXPECT_EQ(q.IsSelectQuery(), c.select) << c.lines.join(QLatin1Char('|')).toStdString();
    }
    // Lines changed in place after a check are checked again, and sent as changed.
    TBASEQuery q;
    q.SetText(QStringLiteral("select 1\nfrom t"));
    EXPECT_TRUE(q.IsSelectQuery());
    q.GetSQL()[0] = QStringLiteral("delete");
    EXPECT_FALSE(q.IsSelectQuery());
    EXPECT_EQ(q.Text(), QStringLiteral("delete\nfrom t"));
    q.GetSQL() << QStringLiteral("  select 2");
    EXPECT_TRUE(q.IsSelectQuery());
    EXPECT_EQ(q.Text(), QStringLiteral("delete\nfrom t\n  select 2"));
    q.GetSQL().clear();
    EXPECT_FALSE(q.IsSelectQuery());
    EXPECT_EQ(q.Text(), QString());
    for (int s = 0; s <= 6; ++s) {
        TBASEQuery q;
        q.Status = TQueryState(s);
        EXPECT_EQ(q.IsSuccessful(), s == 2 || s == 3);
    }
}

} // namespace

namespace {

class ThreadConnectionTest : public dbtest::EngineTest {};

// Twelve threads asking for their connections at once each end with one of
// their own, kept for their next statements and gone when they end; new
// settings reach a thread's next statement through a new connection.
TEST_P(ThreadConnectionTest, EveryThreadKeepsOneConnectionOfItsOwn) {
    ASSERT_TRUE(db_->Run(QStringLiteral("select 1"))->IsSuccessful());
    const qsizetype before = QSqlDatabase::connectionNames().size();
    constexpr int kThreads = 12;
    std::vector<QString> first(kThreads), second(kThreads);
    std::vector<bool> ran(kThreads, false);
    std::atomic<int> ready{0}, done{0};
    std::atomic<bool> go{false}, leave{false};
    qsizetype during = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ++ready;
            while (!go.load())
                std::this_thread::yield();
            try {
                first[size_t(t)] = db_->ThreadConnection().connectionName();
                ran[size_t(t)] = db_->Run(QStringLiteral("select 2"))->IsSuccessful();
                second[size_t(t)] = db_->ThreadConnection().connectionName();
            } catch (...) {
            }
            ++done;
            while (!leave.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    while (ready.load() < kThreads)
        std::this_thread::yield();
    go = true;
    while (done.load() < kThreads)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    during = QSqlDatabase::connectionNames().size();
    leave = true;
    for (auto& t : threads)
        t.join();
    std::set<QString> names;
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_TRUE(ran[size_t(t)]) << t;
        EXPECT_FALSE(first[size_t(t)].isEmpty()) << t;
        EXPECT_EQ(first[size_t(t)], second[size_t(t)]) << t;
        names.insert(first[size_t(t)]);
    }
    EXPECT_EQ(names.size(), size_t(kThreads));
    EXPECT_EQ(during, before + kThreads);
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), before);

    const QString mine = db_->ThreadConnection().connectionName();
    ASSERT_TRUE(db_->Connect());
    EXPECT_NE(db_->ThreadConnection().connectionName(), mine);
    EXPECT_TRUE(db_->Run(QStringLiteral("select 3"))->IsSuccessful());
}

// A director that goes while other threads hold connections of it leaves
// each to its own thread: none is closed or removed under a thread still
// reading on it, and each goes when its thread ends, or at once when its
// thread next opens a connection of any director.
TEST_P(ThreadConnectionTest, ADirectorGoneLeavesEachThreadToRemoveItsOwnConnection) {
    static std::mutex warningsLock;
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        if (type != QtDebugMsg) {
            std::lock_guard<std::mutex> g(warningsLock);
            warnings << m;
        }
    });
    struct Restore {
        QtMessageHandler h;
        ~Restore() { qInstallMessageHandler(h); }
    } restore{before};

    std::unique_ptr<TADODatabaseDirector> gone = MakeDirector(QStringLiteral("GONE"));
    ASSERT_TRUE(gone->Connect());
    ASSERT_TRUE(gone->Run(QStringLiteral("select 1"))->IsSuccessful());
    const QString mainName = gone->ThreadConnection().connectionName();

    // Each worker reads on its connection of "GONE" and holds the read open
    // across the director's end; then one ends, the other opens a connection
    // of the fixture's director.
    enum class Step { Open, Drop, Leave };
    struct Worker {
        std::mutex m;
        std::condition_variable cv;
        Step step = Step::Open;
        QString name;
        bool opened = false, read = false, stillOpen = false, swept = false;
        std::thread t;
    };
    Worker ending, sweeping;
    auto run = [&](Worker& w, bool sweep) {
        QString name;
        bool read = false;
        try {
            QSqlDatabase db = gone->ThreadConnection();
            name = db.connectionName();
            QSqlQuery q(db);
            read = q.exec(QStringLiteral("select 1 union all select 2")) && q.next();
            {
                std::unique_lock<std::mutex> g(w.m);
                w.name = name;
                w.read = read;
                w.opened = true;
                w.cv.notify_all();
                w.cv.wait(g, [&] { return w.step != Step::Open; });
            }
            const bool open = db.isOpen() && q.next() && q.value(0).toInt() == 2;
            q = QSqlQuery();
            db = QSqlDatabase();
            std::unique_lock<std::mutex> g(w.m);
            w.stillOpen = open;
            if (sweep) {
                g.unlock();
                const bool ran = db_->Run(QStringLiteral("select 4"))->IsSuccessful();
                g.lock();
                w.swept = ran && !QSqlDatabase::contains(name);
            }
            w.cv.notify_all();
            w.cv.wait(g, [&] { return w.step == Step::Leave; });
        } catch (...) {
            std::lock_guard<std::mutex> g(w.m);
            w.opened = true;
            w.cv.notify_all();
        }
    };
    ending.t = std::thread(run, std::ref(ending), false);
    sweeping.t = std::thread(run, std::ref(sweeping), true);
    for (Worker* w : {&ending, &sweeping}) {
        std::unique_lock<std::mutex> g(w->m);
        w->cv.wait(g, [&] { return w->opened; });
        EXPECT_TRUE(w->read);
        ASSERT_FALSE(w->name.isEmpty());
    }

    gone.reset();
    EXPECT_FALSE(QSqlDatabase::contains(mainName)) << "this thread's own connection goes with the director";
    for (Worker* w : {&ending, &sweeping})
        EXPECT_TRUE(QSqlDatabase::contains(w->name)) << "another thread's connection is its own to remove";
    for (Worker* w : {&ending, &sweeping}) {
        std::unique_lock<std::mutex> g(w->m);
        w->step = Step::Drop;
        w->cv.notify_all();
    }
    for (Worker* w : {&ending, &sweeping}) {
        {
            std::unique_lock<std::mutex> g(w->m);
            w->step = Step::Leave;
            w->cv.notify_all();
        }
        w->t.join();
        EXPECT_TRUE(w->stillOpen) << "its read went on after the director went";
    }
    EXPECT_TRUE(sweeping.swept) << "a thread's next connection removes its connection of a director gone";
    EXPECT_FALSE(QSqlDatabase::contains(ending.name)) << "a thread that ends removes its connections";
    std::lock_guard<std::mutex> g(warningsLock);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ThreadConnectionTest, DB_ENGINES);

} // namespace

namespace {


// A server that drops the connection between statements: the next one
// either finds it lost and opens a new one first (once the server's close
// has come in), or fails once, clearly; the one after runs on a new
// connection either way. Which of the two depends on whether the close has
// arrived before the statement is sent.
class ReconnectTest : public dbtest::EngineTest {};

TEST_P(ReconnectTest, DroppedConnectionFailsOnceThenReconnects) {
    ASSERT_TRUE(db_->Run(QStringLiteral("select 1"))->IsSuccessful());
    Raw(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                       "where datname = current_database() and pid <> pg_backend_pid() "
                       "and backend_type = 'client backend' and usename = current_user"));
    rec_.boxes.clear();
    auto next = db_->Run(QStringLiteral("select 2 as Two"));
    if (next->IsSuccessful()) {
        EXPECT_EQ(next->FieldByName(QStringLiteral("Two")).AsInteger(), 2);
        EXPECT_TRUE(rec_.boxes.empty());
    } else {
        EXPECT_EQ(rec_.boxes.size(), 1);
    }
    auto again = db_->Run(QStringLiteral("select 3 as Three"));
    ASSERT_TRUE(again->IsSuccessful());
    EXPECT_EQ(again->FieldByName(QStringLiteral("Three")).AsInteger(), 3);
}

INSTANTIATE_TEST_SUITE_P(Server, ReconnectTest, ::testing::Values(framework::db::TBackend::PostgreSQL), dbtest::ParamName);

// The login parameters carry any login and password whole, and a string in
// the plain form ("UID=x;PWD=y;", as hosts and older builds write it) reads
// as it always did.
TEST(LoginParameters, EveryValueReadsBackWhole) {
    const QString values[] = {QStringLiteral("secret"), QString(), QStringLiteral("a;b"), QStringLiteral(";PWD=x;"),
                              QStringLiteral("{a;b}"), QStringLiteral("}"), QStringLiteral("{"),
                              QStringLiteral(" blank "), QStringLiteral("a=b"), QStringLiteral("it's \\ \"q\""),
                              QStringLiteral("caf\u00e9")};
    for (const QString& login : values)
        for (const QString& password : values) {
            const QString p = LoginParameters(login, password);
            EXPECT_EQ(ParameterValue(p, QStringLiteral("UID")), login) << p.toStdString();
            EXPECT_EQ(ParameterValue(p, QStringLiteral("pwd")), password) << p.toStdString();
        }
    struct Plain {
        const char* text;
        const char* key;
        const char* value;
    };
    for (const Plain& c : {Plain{"UID=corvix;PWD=secret;", "PWD", "secret"}, Plain{"UID=corvix;PWD=secret", "PWD", "secret"},
                           Plain{"Backend=PostgreSQL;Server=h:5;Database=d;UID=u;PWD=p;File=", "Server", "h:5"},
                           Plain{" uid = u ;PWD=p;", "UID", " u "}, Plain{"junk;PWD=a=b;", "PWD", "a=b"},
                           Plain{"UID=u;", "PWD", ""}})
        EXPECT_EQ(ParameterValue(QLatin1String(c.text), QLatin1String(c.key)), QLatin1String(c.value)) << c.text;
}

} // namespace
