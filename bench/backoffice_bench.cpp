// Back-office director against the raw anchors in the same run, on SQLite
// and on the PostgreSQL server of scripts/services (CORVIX_PG_* in the
// environment): a single-row insert and a 1,000-row select through the
// director (with and without "DB" logging to the log director and its
// trace), through a raw QSqlQuery, and through the engine's own C library;
// and tblTABLESTATES writes per second with four writers.
//   bin/corvix_bench --benchmark_filter=BackOffice
#include <atomic>
#include <memory>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <QSqlQuery>
#include <QThread>

#include "framework/app/logdirector.h"
#include "framework/db/dbservices.h"
#include "framework/db/director.h"
#include "framework/db/schema.h"
#include "framework/db/tablestate.h"
#include "tests/support/tempfolder.h"

using namespace framework::db;

namespace {

// Starts far above the seeded keys 1 to 1,000, so a timed insert never meets a primary key already
// in the table. The insert benches share the counter and it is never set back, so it also stays
// clear of rows written by an earlier round.
std::atomic<qint64> nextKey{1000000};

// Looks only at whether the host variable is set and not empty; it opens no connection.
bool pgAvailable() { return !qEnvironmentVariableIsEmpty("CORVIX_PG_HOST"); }

// One engine's database with the bench table and 1,000 rows.
struct Site {
    // The folder has to exist before make() is called, since the SQLite branch there asks it for
    // the file path. The director is connected before the first statement.
    explicit Site(TBackend b) : backend(b) {
        folder = std::make_unique<testsupport::TempProgramFolder>();
        director = make(QStringLiteral("GLOBAL"));
        director->Connect();
        // A PostgreSQL database outlives the run, so tables left from last time are dropped first;
        // otherwise the create below would fail and old rows would stay. For a new SQLite file the
        // drops do nothing.
        director->Run(QStringLiteral("drop table if exists tblBench"));
        director->Run(QStringLiteral("drop table if exists tblTABLESTATES"));
        director->Run(QStringLiteral("create table tblBench ( ID bigint primary key, Name varchar(40), Qty double precision )"));
        DeclareFrameworkTables();
        SetupBackOfficeSchema(*director);
        // Qty is a quarter of the key, so the quantities add up to 0.25 * 500,500 = 125,125. The
        // names "Item 1" to "Item 1000" hold 7,893 characters together. Every select bench should
        // therefore reach the sum 133,018.
        for (int i = 1; i <= 1000; ++i)
            director->Run(QStringLiteral("insert into tblBench ( ID, Name, Qty ) values ( ?, ?, ? )"),
                          {SqlInt(i), SqlText(QStringLiteral("Item %1").arg(i)), SqlFloat(i * 0.25)});
    }
    // Builds a director that is not yet connected and belongs to the caller. The table state
    // writers use it too, to get one director per thread on the same database.
    std::unique_ptr<TADODatabaseDirector> make(const QString& name) const {
        auto d = std::make_unique<TADODatabaseDirector>(name);
        d->Backend = backend;
        d->LockWaitMs = 5000;
        if (backend == TBackend::SQLite) {
            d->Location = QStringLiteral("localhost;bench");
            d->File = folder->file(QStringLiteral("bench.sqlite"));
        } else {
            // Server and database are joined by a semicolon, the port following the host after a
            // colon: host db1, port 5432 and database shop give "db1:5432;shop".
            d->Location = qEnvironmentVariable("CORVIX_PG_HOST") + QLatin1Char(':') + qEnvironmentVariable("CORVIX_PG_PORT") +
                          QLatin1Char(';') + qEnvironmentVariable("CORVIX_PG_DATABASE");
            d->Parameters = QStringLiteral("UID=%1;PWD=%2;").arg(qEnvironmentVariable("CORVIX_PG_USER"), qEnvironmentVariable("CORVIX_PG_PASSWORD"));
        }
        return d;
    }
    TBackend backend;
    std::unique_ptr<testsupport::TempProgramFolder> folder;
    std::unique_ptr<TADODatabaseDirector> director;
};

// The first benchmark argument picks the engine: 0 SQLite, 1 PostgreSQL. On false the site stays
// null and the run is already marked as skipped, so the caller must return at once.
bool prepare(benchmark::State& state, std::unique_ptr<Site>& site) {
    const TBackend b = state.range(0) ? TBackend::PostgreSQL : TBackend::SQLite;
    if (b == TBackend::PostgreSQL && !pgAvailable()) {
        state.SkipWithError("no PostgreSQL server (scripts/services start)");
        return false;
    }
    // Comes before the site is built and before withLogging, so neither the table declarations nor
    // the log hook are made on services about to be reset.
    ResetDbServices();
    site = std::make_unique<Site>(b);
    state.SetLabel(b == TBackend::PostgreSQL ? "PostgreSQL" : "SQLite");
    return true;
}

// A second argument of 0 leaves the run unlogged. Otherwise the hook keeps a reference to the
// caller's log, so the caller must reset the services before that log goes out of scope. The new
// label replaces the one prepare() set.
void withLogging(benchmark::State& state, framework::TLogDirector& log) {
    const char* engine = state.range(0) ? "PostgreSQL" : "SQLite";
    if (state.range(1) == 0)
        return;
    log.Active = true;
    log.SetInternal();
    log.SetTrace();
    DbServices().Log = [&log](const QString& c, const QString& t) { log.Write(c, t); };
    state.SetLabel(std::string(engine) + " +log+trace");
}

void BM_BackOffice_InsertDirector(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!prepare(state, site))
        return;
    framework::TLogDirector log;
    withLogging(state, log);
    for (auto _ : state) {
        auto q = site->director->Run(QStringLiteral("insert into tblBench ( ID, Name, Qty ) values ( ?, ?, ? )"),
                                     {SqlInt(nextKey++), SqlText(QStringLiteral("bench row")), SqlFloat(1.5)});
        benchmark::DoNotOptimize(q->Status);
    }
    // The log is destroyed before the site, being declared after it, so the hook has to go first.
    ResetDbServices();
}
// The product gives four runs: each engine without and with logging.
BENCHMARK(BM_BackOffice_InsertDirector)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_BackOffice_InsertRawQt(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!prepare(state, site))
        return;
    // Borrows the director's own connection, so both sides work with the same connection settings
    // and the difference is the director's layer.
    QSqlDatabase db = site->director->ThreadConnection();
    for (auto _ : state) {
        // Query and prepare are inside the loop, so each insert pays for its own preparation
        // instead of reusing one statement.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("insert into tblBench ( ID, Name, Qty ) values ( ?, ?, ? )"));
        q.addBindValue(nextKey++);
        q.addBindValue(QStringLiteral("bench row"));
        q.addBindValue(1.5);
        benchmark::DoNotOptimize(q.exec());
    }
}
BENCHMARK(BM_BackOffice_InsertRawQt)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The caller owns the connection and ends it with PQfinish. All five values go into one arg()
// call, which replaces them in a single pass, so a "%1" inside a password stays as it is.
PGconn* pgConnect() {
    const QByteArray info = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5")
                                .arg(qEnvironmentVariable("CORVIX_PG_HOST"), qEnvironmentVariable("CORVIX_PG_PORT"),
                                     qEnvironmentVariable("CORVIX_PG_DATABASE"), qEnvironmentVariable("CORVIX_PG_USER"),
                                     qEnvironmentVariable("CORVIX_PG_PASSWORD"))
                                .toUtf8();
    return PQconnectdb(info.constData());
}

void BM_BackOffice_InsertNative(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!prepare(state, site))
        return;
    if (site->backend == TBackend::SQLite) {
        sqlite3* db = nullptr;
        // A second connection to the file the director already has open.
        sqlite3_open_v2(site->director->Spec().database.toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "unix");
        // The synchronous setting belongs to a connection, not to the file, so this new one must
        // set it for itself.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        for (auto _ : state) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "insert into tblBench ( ID, Name, Qty ) values ( ?, ?, ? )", -1, &st, nullptr);
            sqlite3_bind_int64(st, 1, nextKey++);
            // SQLITE_STATIC lets SQLite use the literal without copying it, as it outlives the
            // statement.
            sqlite3_bind_text(st, 2, "bench row", -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 3, 1.5);
            benchmark::DoNotOptimize(sqlite3_step(st));
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
    } else {
        PGconn* c = pgConnect();
        for (auto _ : state) {
            // The key's text needs a named holder, because values keeps only a pointer into it
            // until the call returns.
            const QByteArray key = QByteArray::number(nextKey++);
            const char* values[] = {key.constData(), "bench row", "1.5"};
            PGresult* r = PQexecParams(c, "insert into tblBench ( ID, Name, Qty ) values ( $1, $2, $3 )", 3, nullptr, values,
                                       nullptr, nullptr, 0);
            PQclear(r);
        }
        PQfinish(c);
    }
}
BENCHMARK(BM_BackOffice_InsertNative)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BackOffice_Select1000Director(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!prepare(state, site))
        return;
    framework::TLogDirector log;
    withLogging(state, log);
    for (auto _ : state) {
        auto q = site->director->Run(QStringLiteral("select ID, Name, Qty from tblBench where ID <= ? order by ID"), {SqlInt(1000)});
        double sum = 0;
        // Reading both fields of every row makes the bench pay for value conversion as well as for
        // fetching.
        for (; !q->GetEOF(); q->Next())
            sum += q->FieldByName(QStringLiteral("Qty")).AsFloat() + q->FieldByName(QStringLiteral("Name")).AsString().size();
        benchmark::DoNotOptimize(sum);
    }
    ResetDbServices();
}
BENCHMARK(BM_BackOffice_Select1000Director)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_BackOffice_Select1000RawQt(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!prepare(state, site))
        return;
    QSqlDatabase db = site->director->ThreadConnection();
    for (auto _ : state) {
        QSqlQuery q(db);
        // Forward-only spares Qt from caching rows for backward moves.
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select ID, Name, Qty from tblBench where ID <= ? order by ID"));
        q.addBindValue(1000);
        q.exec();
        double sum = 0;
        while (q.next())
            sum += q.value(2).toDouble() + q.value(1).toString().size();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BackOffice_Select1000RawQt)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BackOffice_Select1000Native(benchmark::State& state) {
    std::unique_ptr<Site> site;
    if (!prepare(state, site))
        return;
    if (site->backend == TBackend::SQLite) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(site->director->Spec().database.toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "unix");
        for (auto _ : state) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "select ID, Name, Qty from tblBench where ID <= ? order by ID", -1, &st, nullptr);
            sqlite3_bind_int(st, 1, 1000);
            double sum = 0;
            while (sqlite3_step(st) == SQLITE_ROW)
                sum += sqlite3_column_double(st, 2) + sqlite3_column_bytes(st, 1);
            sqlite3_finalize(st);
            benchmark::DoNotOptimize(sum);
        }
        sqlite3_close(db);
    } else {
        PGconn* c = pgConnect();
        for (auto _ : state) {
            const char* values[] = {"1000"};
            // The whole result is in client memory when this returns, and its values arrive as
            // text, hence the atof below.
            PGresult* r = PQexecParams(c, "select ID, Name, Qty from tblBench where ID <= $1 order by ID", 1, nullptr, values,
                                       nullptr, nullptr, 0);
            double sum = 0;
            for (int i = 0; i < PQntuples(r); ++i)
                sum += atof(PQgetvalue(r, i, 2)) + PQgetlength(r, i, 1);
            PQclear(r);
            benchmark::DoNotOptimize(sum);
        }
        PQfinish(c);
    }
}
BENCHMARK(BM_BackOffice_Select1000Native)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Four processes' worth of writers marking tables changed, each on its own
// director and connection.
std::unique_ptr<Site> stateSite;
// Runs once in each of the four threads. Thread 0 builds the shared site and later frees it; the
// others only borrow it to make their directors.
void BM_BackOffice_TableStateWriters(benchmark::State& state) {
    if (state.thread_index() == 0) {
        if (!pgAvailable()) {
            state.SkipWithError("no PostgreSQL server (scripts/services start)");
            return;
        }
        ResetDbServices();
        stateSite = std::make_unique<Site>(TBackend::PostgreSQL);
    }
    // Wait for the site (threads start together; the first builds it).
    while (!stateSite)
        QThread::msleep(1);
    auto d = stateSite->make(QStringLiteral("WRITER%1").arg(state.thread_index()));
    // Threads 0 and 2 mark tblWriter0, threads 1 and 3 tblWriter1, so writers compete in pairs for
    // the same table's state.
    const QString table = QStringLiteral("tblWriter%1").arg(state.thread_index() % 2);
    for (auto _ : state)
        d->TableStateManager().SetDirtyForced(table);
    // The library adds up the counts of all threads, which makes the reported items per second the
    // total write rate.
    state.SetItemsProcessed(state.iterations());
    // The thread's own director goes before thread 0 takes the site down.
    d.reset();
    if (state.thread_index() == 0) {
        stateSite.reset();
    }
}
// Writers spend much of their time waiting for the server, which CPU time would not show, so the
// rate is taken from wall-clock time.
BENCHMARK(BM_BackOffice_TableStateWriters)->Threads(4)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
