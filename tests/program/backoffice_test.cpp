// Program test: "corvix --setup-back-office" writes the connection settings,
// builds GLOBAL from them and sets up the schema, on SQLite and on the
// PostgreSQL server that scripts/services starts; the version row reads back.
#include <functional>
#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <unistd.h>

#include "tests/program/programrun.h"
#include "tests/support/tempfolder.h"

namespace {

QString corvixPath() { return programtest::programPath(); }

// The code stays -1 when the program did not finish, so a check for 0 fails on it.
struct SetupRun {
    int code = -1;
    QString out, err;
};

// Runs the program as a separate process in the given home. The password goes through the
// environment, not the arguments, so it does not show in the process list.
SetupRun setup(const QString& home, const QStringList& args, const QString& password) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVIX_HOME"), home);
    // Lets Qt start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Null and empty differ here: a null password leaves the variable as the test's own
    // environment has it, an empty one sets it to nothing.
    if (!password.isNull())
        env.insert(QStringLiteral("CORVIX_BACKOFFICE_PASSWORD"), password);
    p.setProcessEnvironment(env);
    p.start(corvixPath(), QStringList{QStringLiteral("--setup-back-office")} + args);
    SetupRun r;
    // False if the program could not be started or ran longer than 60 seconds. The result then
    // keeps -1 and empty texts, and a program still running is killed when p is destroyed.
    if (!p.waitForFinished(60000))
        return r;
    r.code = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// On failure it gives a text that no version equals, with the SQL error inside, so a failed
// comparison shows the reason.
QString version(QSqlDatabase db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select Value from tblPROPERTIES where Description = 'Version'")) || !q.next())
        return QStringLiteral("<none: %1>").arg(q.lastError().text());
    return q.value(0).toString();
}

TEST(BackOfficeSetup, SQLiteFileInTheProgramFolder) {
    ASSERT_TRUE(programtest::programFound(corvixPath()));
    testsupport::TempProgramFolder home;
    // No options choose the SQLite file. The password has no use there and is passed to show below
    // that it does not reach the settings.
    const SetupRun r = setup(home.path(), {}, QStringLiteral("unused"));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("version 2.4.0"))) << r.out.toStdString();
    const QString machine = QString::fromUtf8(home.read(QStringLiteral("settings/machine.ini")));
    EXPECT_TRUE(machine.contains(QStringLiteral("Backend=string:SQLite")));
    EXPECT_FALSE(machine.contains(QStringLiteral("unused")));
    {
        // The connection lives in a block of its own, because removeDatabase needs every
        // QSqlDatabase and query on it to be gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup.sqlite"));
        db.setDatabaseName(home.file(QStringLiteral("backoffice.sqlite")));
        ASSERT_TRUE(db.open());
        EXPECT_EQ(version(db), QStringLiteral("2.4.0"));
        // Engines differ in the case they give table names back in, so the case is ignored.
        EXPECT_TRUE(db.tables().contains(QStringLiteral("tblTABLESTATES"), Qt::CaseInsensitive));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup.sqlite"));
    // Run again: nothing to create, the same version.
    const SetupRun again = setup(home.path(), {}, QString());
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains(QStringLiteral("0 tables created"))) << again.out.toStdString();
}

// The PostgreSQL server scripts/services runs, and a database of the test's
// own made on it afresh (connections named after `name`); dropped again when
// the test ends.
struct ScratchPostgres {
    // Read when the object is made. Unset variables give empty strings, which known() reports
    // before a connection is tried.
    QString host = qEnvironmentVariable("CORVIX_PG_HOST");
    QString port = qEnvironmentVariable("CORVIX_PG_PORT");
    QString user = qEnvironmentVariable("CORVIX_PG_USER");
    QString password = qEnvironmentVariable("CORVIX_PG_PASSWORD");
    QString name;
    QString database;

    // The process id keeps two test runs on one server apart: name "setup" in process 4711 gives
    // corvix_setup_4711.
    explicit ScratchPostgres(const QString& name)
        : name(name), database(QStringLiteral("corvix_%1_%2").arg(name).arg(::getpid())) {}
    // Uses the admin connection that create() opened. PostgreSQL does not drop a database while
    // sessions are connected to it, so a test must remove its own connections before this runs.
    ~ScratchPostgres() {
        {
            // The query is in an inner block so that it is gone before the admin connection is
            // removed.
            QSqlQuery q(QSqlDatabase::database(name + QStringLiteral(".admin")));
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
        }
        QSqlDatabase::removeDatabase(name + QStringLiteral(".admin"));
    }
    bool known() const { return !host.isEmpty() && !port.isEmpty(); }
    // The connection stays registered under its name until the caller removes it. A failed open is
    // recorded as a test failure, but the closed connection is still returned.
    QSqlDatabase connect(const QString& connection, const QString& dbname) const {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(host);
        db.setPort(port.toInt());
        db.setUserName(user);
        db.setPassword(password);
        db.setDatabaseName(dbname);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        return db;
    }
    // Makes the database afresh: empty, or the server's error.
    QString create() const {
        // Connects to another database, since PostgreSQL cannot drop the one a session is using.
        // The connection is left open for the destructor and for tests that need administrator
        // statements.
        QSqlDatabase admin = connect(name + QStringLiteral(".admin"), qEnvironmentVariable("CORVIX_PG_DATABASE"));
        QSqlQuery q(admin);
        // Clears what an earlier process with the same id may have left; otherwise the create
        // would fail on the name.
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
        return q.exec(QStringLiteral("CREATE DATABASE %1").arg(database)) ? QString() : q.lastError().text();
    }
    // The set-up step's options for this database.
    QStringList setupArgs() const {
        // The password is not among the options: the caller hands it to setup() separately.
        return {QStringLiteral("--backend=PostgreSQL"), QStringLiteral("--server=%1:%2").arg(host, port),
                QStringLiteral("--database=") + database, QStringLiteral("--login=") + user};
    }
};

TEST(BackOfficeSetup, PostgreSQLServer) {
    ASSERT_TRUE(programtest::programFound(corvixPath()));
    ScratchPostgres pg(QStringLiteral("setup"));
    // Without a server the test fails instead of being skipped.
    ASSERT_TRUE(pg.known()) << "no PostgreSQL server: scripts/services start sets CORVIX_PG_*";
    const QString error = pg.create();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QString& database = pg.database;
    const QString& password = pg.password;
    testsupport::TempProgramFolder home;
    const SetupRun r = setup(home.path(), pg.setupArgs(), password);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("PostgreSQL"))) << r.out.toStdString();
    // The password was used to log in but must appear neither in the output nor, as checked next,
    // in the settings file.
    EXPECT_FALSE(r.out.contains(password));
    EXPECT_FALSE(QString::fromUtf8(home.read(QStringLiteral("settings/machine.ini"))).contains(password));
    {
        QSqlDatabase db = pg.connect(QStringLiteral("setup.pg"), database);
        EXPECT_EQ(version(db), QStringLiteral("2.4.0"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup.pg"));
    // A wrong password: one clear failure, the password in no output.
    const SetupRun bad = setup(home.path(), {}, QStringLiteral("not-the-password"));
    // This run got no options: backend, server and login come from the settings the first run
    // saved in the same home, so only the password differs.
    EXPECT_NE(bad.code, 0);
    EXPECT_FALSE(bad.err.contains(QStringLiteral("not-the-password")));
}

// A back office made before a trailer could hold 512 characters: its
// location table holds TrailerText 255 wide. The set-up step widens it where
// the engine holds texts to their widths, and a trailer of 512 characters is
// then stored and read back whole.
void makeOlderLocationTable(QSqlDatabase db, const QString& idColumn) {
    // The id column is passed in because SQLite and PostgreSQL declare an automatic key
    // differently. A failed assertion here leaves this helper only; the calling test goes on.
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("create table tblLocation ( %1, LogicalID integer, TrailerText varchar(255) )").arg(idColumn)))
        << q.lastError().text().toStdString();
}
void expectWholeTrailer(QSqlDatabase db) {
    // 511 letters and a final mark make 512 characters. A trailer cut by even one character would
    // lose the mark and compare unequal.
    const QString trailer = QString(511, QLatin1Char('t')) + QLatin1Char('!');
    QSqlQuery q(db);
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into tblLocation ( LogicalID, TrailerText ) values ( 7, ? )")));
    q.addBindValue(trailer);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    ASSERT_TRUE(q.exec(QStringLiteral("select TrailerText from tblLocation where LogicalID = 7")) && q.next());
    EXPECT_EQ(q.value(0).toString(), trailer);
}

TEST(BackOfficeSetup, AnOlderSQLiteBackOfficeHoldsAWholeTrailer) {
    ASSERT_TRUE(programtest::programFound(corvixPath()));
    testsupport::TempProgramFolder home;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older.sqlite"));
        db.setDatabaseName(home.file(QStringLiteral("backoffice.sqlite")));
        ASSERT_TRUE(db.open());
        // The table is made before the program has run, with just three columns, so the set-up
        // step meets a table it has to complete.
        makeOlderLocationTable(db, QStringLiteral("ID integer primary key"));
    }
    // Closes the file before the program opens it in its own process.
    QSqlDatabase::removeDatabase(QStringLiteral("older.sqlite"));
    // SQLite holds no text to its width: the columns are added, none widened.
    const SetupRun r = setup(home.path(), {}, QStringLiteral("unused"));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The leading blank keeps a count such as 10 from matching.
    EXPECT_TRUE(r.out.contains(QStringLiteral(" 0 text columns widened"))) << r.out.toStdString();
    // The old table lacks columns, so a count of 0 would mean that the step had left it as it was.
    EXPECT_FALSE(r.out.contains(QStringLiteral(" 0 columns added"))) << r.out.toStdString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older.sqlite"));
        db.setDatabaseName(home.file(QStringLiteral("backoffice.sqlite")));
        ASSERT_TRUE(db.open());
        expectWholeTrailer(db);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older.sqlite"));
}

TEST(BackOfficeSetup, AnOlderPostgreSQLBackOfficeGetsItsTrailerWidened) {
    ASSERT_TRUE(programtest::programFound(corvixPath()));
    ScratchPostgres pg(QStringLiteral("older"));
    ASSERT_TRUE(pg.known()) << "no PostgreSQL server: scripts/services start sets CORVIX_PG_*";
    const QString error = pg.create();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QString& database = pg.database;
    const QString& password = pg.password;
    // Uses the connection named older.pg, which must be open by then. PostgreSQL stores unquoted
    // names in lower case, so tblLocation is looked up as tbllocation; -1 means that no such
    // column was found.
    auto width = [&] {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("older.pg")));
        q.exec(QStringLiteral("select character_maximum_length from information_schema.columns "
                              "where table_name = 'tbllocation' and column_name = 'trailertext'"));
        return q.next() ? q.value(0).toInt() : -1;
    };
    {
        QSqlDatabase db = pg.connect(QStringLiteral("older.pg"), database);
        makeOlderLocationTable(db, QStringLiteral("ID bigint generated by default as identity primary key"));
        // As it stood, the longer trailer is refused.
        QSqlQuery q(db);
        // PostgreSQL refuses a text longer than its varchar width instead of cutting it, so 512
        // characters into 255 is an error and no row 6 is left behind.
        q.prepare(QStringLiteral("insert into tblLocation ( LogicalID, TrailerText ) values ( 6, ? )"));
        q.addBindValue(QString(512, QLatin1Char('t')));
        EXPECT_FALSE(q.exec());
        EXPECT_EQ(width(), 255);
    }
    testsupport::TempProgramFolder home;
    const SetupRun r = setup(home.path(), pg.setupArgs(), password);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral(" 1 text columns widened"))) << r.out.toStdString();
    // Asked over the connection opened before the set-up, which sees the program's change once it
    // is committed.
    EXPECT_EQ(width(), 512);
    expectWholeTrailer(QSqlDatabase::database(QStringLiteral("older.pg")));
    // Once widened, a second run finds nothing to widen.
    const SetupRun again = setup(home.path(), {}, password);
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains(QStringLiteral(" 0 text columns widened"))) << again.out.toStdString();
    EXPECT_EQ(width(), 512);
    // Must come before pg goes out of scope, as its destructor drops the database this connection
    // is using.
    QSqlDatabase::removeDatabase(QStringLiteral("older.pg"));
}

// A login whose password holds what connection strings and connection
// options give a meaning to (";", braces, quotes, a backslash, blanks) or
// letters beyond ASCII: the server takes it, so the set-up step logs in with
// it. The server asks every network login for its password.
TEST(BackOfficeSetup, AnyPasswordTheServerTakesLogsIn) {
    ASSERT_TRUE(programtest::programFound(corvixPath()));
    ScratchPostgres pg(QStringLiteral("pwd"));
    ASSERT_TRUE(pg.known()) << "no PostgreSQL server: scripts/services start sets CORVIX_PG_*";
    const QString error = pg.create();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // A role belongs to the whole server, not to one database, so it needs the process id in its
    // name too and a removal of its own.
    const QString role = QStringLiteral("corvix_pwd_%1").arg(::getpid());
    // The connection create() opened, fetched by name, so it can be used only after create() has
    // succeeded.
    QSqlDatabase admin = QSqlDatabase::database(pg.name + QStringLiteral(".admin"));
    auto sql = [&](const QString& text) {
        QSqlQuery q(admin);
        EXPECT_TRUE(q.exec(text)) << text.toStdString() << ": " << q.lastError().text().toStdString();
    };
    sql(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    // The role starts without a password; the loop below gives it a new one for each run.
    sql(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role));
    {
        // The login makes the tables, in the test's database.
        QSqlQuery grant(pg.connect(QStringLiteral("pwd.owner"), pg.database));
        EXPECT_TRUE(grant.exec(QStringLiteral("GRANT CREATE, USAGE ON SCHEMA public TO %1").arg(role)))
            << grant.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pwd.owner"));
    // Runs its function on every way out of the test, a failed assertion included.
    struct Dropped {
        std::function<void()> f;
        ~Dropped() { f(); }
    } dropped{[&] {
        // The database goes first: PostgreSQL does not drop a role that still owns tables or holds
        // rights. This object is made after pg and so destroyed before it, while the admin
        // connection still exists; the drop in pg's destructor then finds nothing.
        sql(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(pg.database));
        sql(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    }};
    // Written out here instead of taken from setupArgs(), because the login is the new role and
    // not the server's user.
    const QStringList args{QStringLiteral("--backend=PostgreSQL"), QStringLiteral("--server=%1:%2").arg(pg.host, pg.port),
                           QStringLiteral("--database=") + pg.database, QStringLiteral("--login=") + role};
    // Pasted unescaped into a connection string, ";PWD=other;" would end the password and start
    // another one. The braces, quotes and backslashes test the quoting itself, and the last entry
    // has letters that Windows-1252 can hold.
    const QString passwords[] = {
        QStringLiteral("a;b"),
        QStringLiteral(";PWD=other;"),
        QStringLiteral("{a;b}"),
        QStringLiteral("}}{"),
        QStringLiteral("it's \"quoted\""),
        QStringLiteral("back\\slash\\"),
        QStringLiteral("  blanks at both ends "),
        QStringLiteral("caf\u00e9 \u00fc\u00df \u00a3\u20ac"),
    };
    testsupport::TempProgramFolder home;
    for (const QString& password : passwords) {
        QString literal = password;
        // Inside an SQL literal a single quote is doubled, so it's becomes it''s.
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        sql(QStringLiteral("ALTER ROLE %1 PASSWORD '%2'").arg(role, literal));
        // All runs share one home and one database: the first password sets up the schema, and
        // later ones log in to a back office that already exists.
        const SetupRun r = setup(home.path(), args, password);
        EXPECT_EQ(r.code, 0) << password.toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("Back office set up on PostgreSQL"))) << password.toStdString();
    }
    // A password the settings cannot keep (they hold Windows-1252 text) is
    // refused before anything is written, with the reason.
    const QString before = QString::fromUtf8(home.read(QStringLiteral("settings/machine.ini")));
    // These two characters have no place in Windows-1252, unlike the accented letters and currency
    // signs above.
    const SetupRun beyond = setup(home.path(), args, QStringLiteral("\u65e5\u672c"));
    // The exact code sets this refusal apart from other failures.
    EXPECT_EQ(beyond.code, 2);
    EXPECT_TRUE(beyond.err.contains(QStringLiteral("password"))) << beyond.err.toStdString();
    // The settings file must have the same content as before the refused run.
    EXPECT_EQ(QString::fromUtf8(home.read(QStringLiteral("settings/machine.ini"))), before);
}

} // namespace
