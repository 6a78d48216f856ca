#pragma once
// Database directors: one named connection to one back-office database. A
// director hands out query objects, runs them (ExecuteQuery: the one place
// where database errors are classified, locked statements retried, the
// query-error files written and the user told), and answers the table and
// string-table operations. The datasource director keeps the directors by
// name.
//
// Threads: each thread that runs statements on a director gets a connection
// of its own, cloned from the director's settings; no connection crosses
// threads, and only its own thread closes and removes it: when the thread
// ends, when new settings make it stale, or, after the director went away,
// at the thread's next connection of any director. The director's own fields
// (Location, LastError, the table-state manager) belong to one thread at a
// time, as the queries do. Each director keeps its own connection settings:
// one Connect never changes another director's.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>
#include <QSqlDatabase>
#include <QStringList>

#include "framework/db/dbtypes.h"
#include "framework/db/dialect.h"
#include "framework/db/query.h"

namespace framework::db {

class TTableStateManager;
class TStatementCache;

class TDatabaseDirector {
public:
    explicit TDatabaseDirector(const QString& name);
    virtual ~TDatabaseDirector();
    TDatabaseDirector(const TDatabaseDirector&) = delete;
    TDatabaseDirector& operator=(const TDatabaseDirector&) = delete;

    QString Name;
    // Server ";" database. The server may carry a port ("host:port").
    QString Location;
    TIDGenerationType IDGenerationKind = TIDGenerationType::itAutoNumberLast;
    TServerSyncType TableTracking = TServerSyncType::syNone;
    TTableStateManager& TableStateManager() { return *tableStates_; }
    QString LastError;
    // "Backend=…;Server=…;Database=…;UID=…;PWD=…;File=…" used instead of the fields.
    QString ConnectionStringOverride;
    // Login parameters: "UID=" login ";PWD=" password ";" (LoginParameters).
    QString Parameters;
    // The engine, and for SQLite the database file (relative to the program
    // folder; empty: the database part of Location).
    TBackend Backend = TBackend::SQLite;
    QString File;
    // Set when the settings the director was given cannot be used; Connect
    // then fails with it (the settings themselves are never shown).
    QString SettingsError;
    // How long one attempt waits for another connection's lock.
    int LockWaitMs = 2000;
    // PostgreSQL: the seconds a login may take and an open connection may
    // go unanswered (the connection settings' ConnectTimeout).
    int ConnectTimeoutSeconds = kDefaultConnectTimeoutSeconds;
    // Set by a host whose calls come on its main thread (the data-access
    // module): a statement there waits at most MainThreadLockWaitMs for
    // another connection's lock and is not tried again, so a back office
    // locked by another program is an outage at once, not a frozen program.
    // Nor does the main thread log in to a PostgreSQL server: a worker
    // logs in for it, trying again by itself after a growing pause (1 s
    // doubling to 30 s), and hands the open connection over; until then,
    // and again after the connection is lost, a statement there fails at
    // once as a connection error (an outage) naming the last failure.
    // A statement there that gets no answer from a PostgreSQL server for
    // MainThreadAnswerMs gives its connection up and fails as a lost
    // connection (pgread.h TAnswerWatch): a link that stops answering holds
    // the main thread no longer than that, whatever the network does.
    bool NoLockWaitOnMainThread = false;
    int MainThreadLockWaitMs = 250;
    int MainThreadAnswerMs = 1000;
    // From a worker, with NoLockWaitOnMainThread set, in a Qt host: has the
    // worker log in for the main thread now (unless that login is under way
    // or made for the settings as they stand) and waits for it, at most the
    // connection's time-out; true when the main thread's connection is
    // ready. A host that starts its connection on a worker calls it, so
    // that the main thread's first statement finds its connection. False
    // at once elsewhere.
    bool PrepareMainThreadLogin();
    // The wait between two attempts of a locked statement (500 ms); a test
    // may count the waits instead.
    std::function<void(int ms)> RetryWait;

    virtual bool Connect() = 0;
    virtual void Disconnect() = 0;
    bool SetLocation(const QString& location);
    bool ChangeLocation(const QString& location);
    virtual bool ExportDatabase(TDatabaseDirector& destination) = 0;
    virtual bool DeleteDatabase() = 0;
    virtual std::unique_ptr<TBASEQuery> CreateQuery() = 0;
    virtual bool ConnectQuery(TBASEQuery& query) = 0;
    virtual bool ExecuteQuery(TBASEQuery* query) = 0;
    virtual bool TableCreate(const QString& table) = 0;
    virtual bool TableExport(const QString& table, TDatabaseDirector& destination) = 0;
    virtual bool TableExists(const QString& table) = 0;
    virtual bool TablesExist(const QStringList& tables) = 0;
    virtual bool TableAddBooleanField(const QString& table, const QString& field) = 0;
    virtual bool TableAddStringField(const QString& table, const QString& field, int width) = 0;
    virtual bool StringTableCreate(const QString& table, int width) = 0;
    virtual bool StringTableAppend(const QString& table, const QString& value) = 0;
    virtual QString StringTableLastRecord(const QString& table) = 0;
    virtual QStringList GetNamedFieldStrings(const QString& table, const QString& field) = 0;
    virtual QStringList GetNumberedFieldStrings(const QString& table, int fieldNumber) = 0;

    QStringList GetFirstFieldStrings(const QString& table) { return GetNumberedFieldStrings(table, 1); }
    QString GetFirstFieldFirstString(const QString& table);
    QString GetFirstFieldLastString(const QString& table);

    // The dialect of the director's engine (as its settings name it now).
    const TSqlDialect& Dialect() const;
    // This thread's connection, opened on first use; throws TDbException.
    QSqlDatabase ThreadConnection();
    // The prepared statements of this thread's connection (null before it opens).
    std::shared_ptr<TStatementCache> ThreadStatements();
    // Closes this thread's connection (the next statement opens it again).
    void DropThreadConnection();
    // The settings the director's connections use, from its fields.
    TConnectionSpec Spec() const;

    // The director's connections by thread (its own unit keeps the layout).
    struct Shared;

protected:
    std::shared_ptr<Shared> shared_;

private:
    std::unique_ptr<TTableStateManager> tableStates_;
};

using TPROJBASEDatabaseDirector = TDatabaseDirector;

// While one lives on the main thread, a login there waits for the server
// (up to the connection's time-out) as on any other thread: a host's own
// start call (the data-access module's Initialize) answers only once it has
// its connection.
class TMainThreadStart {
public:
    TMainThreadStart();
    ~TMainThreadStart();
    TMainThreadStart(const TMainThreadStart&) = delete;
    TMainThreadStart& operator=(const TMainThreadStart&) = delete;
};

// The director over Qt SQL. The two classes below differ only in their
// messages and in how Connect behaves, as the two kinds of connection the
// back office knew did.
class TQtDatabaseDirector : public TDatabaseDirector {
public:
    struct TFlavour {
        QString queryName;        // "adoQuery" / "ODBCQuery" in the messages
        bool reconnectAlways;     // Connect closes and reopens (else: true while connected)
        bool clearLastError;      // Connect starts with an empty LastError
        bool unknownIsSQLError;   // an error of no known kind ends as qsErrorSQL (else qsExecuting)
        bool writesErrorFiles;    // the dated query-error file and the busy-connection file
        bool sqlCursor;           // the SQL-wait cursor while a statement runs
        bool logsDisconnect;
    };

    TQtDatabaseDirector(const QString& name, TFlavour flavour);
    ~TQtDatabaseDirector() override;

    bool Connect() override;
    void Disconnect() override;
    bool ExportDatabase(TDatabaseDirector& destination) override;
    bool DeleteDatabase() override;
    std::unique_ptr<TBASEQuery> CreateQuery() override;
    bool ConnectQuery(TBASEQuery& query) override;
    bool ExecuteQuery(TBASEQuery* query) override;
    bool TableCreate(const QString& table) override;
    bool TableExport(const QString& table, TDatabaseDirector& destination) override;
    bool TableExists(const QString& table) override;
    bool TablesExist(const QStringList& tables) override;
    bool TableAddBooleanField(const QString& table, const QString& field) override;
    bool TableAddStringField(const QString& table, const QString& field, int width) override;
    bool StringTableCreate(const QString& table, int width) override;
    bool StringTableAppend(const QString& table, const QString& value) override;
    QString StringTableLastRecord(const QString& table) override;
    QStringList GetNamedFieldStrings(const QString& table, const QString& field) override;
    QStringList GetNumberedFieldStrings(const QString& table, int fieldNumber) override;

    // The user tables of the database (lower case).
    QStringList TableNames();
    // Runs one bound statement through ExecuteQuery; the query is answered
    // open after a select.
    std::unique_ptr<TBASEQuery> Run(const QString& sql, const TSqlValues& values = {}, bool forceSelect = false);
    // Runs writes of rows whose answer is only the rows each wrote (no rows
    // returned), in their order, and answers those counts; stops at the
    // first write refused, whose place goes to `refused` (-1 when none), the
    // writes after it not run. Inside a transaction on PostgreSQL they go
    // in one round trip, under the statement savepoint as one guarded write;
    // a refusal there takes them all back and runs them again one at a time
    // as Run does, so that the refused one is met, told and classified as
    // on its own. Elsewhere they run one at a time.
    std::vector<int> RunWrites(const std::vector<std::pair<QString, TSqlValues>>& writes, int& refused);
    // RunWrites' single round trip (TDbTransaction::CommitAfter's, with the
    // commit): the counts when the writes (and the commit) were taken in it;
    // none when they cannot go together or one was refused, the writes then
    // undone and the transaction open for them to run one at a time. A
    // refused commit throws TDbException with `ended` set.
    std::optional<std::vector<int>> RunWritesTogether(const std::vector<std::pair<QString, TSqlValues>>& writes, bool commit,
                                                      bool& ended);

    bool IsConnected() const { return connected_; }

private:
    void attempt(TBASEQuery& query);
    void attemptOn(TBASEQuery& query, QSqlDatabase& db);
    void writeQueryError(const TBASEQuery& query, int retries, const QString& message);
    void writeBusyEntry(const TBASEQuery& query, const QString& message);
    QString prefix() const { return QStringLiteral("Error executing %1 : ").arg(flavour_.queryName); }

    TFlavour flavour_;
    QString baseName_;
    bool connected_ = false;
};

class TADODatabaseDirector : public TQtDatabaseDirector {
public:
    explicit TADODatabaseDirector(const QString& name);
};

class TODBCDatabaseDirector : public TQtDatabaseDirector {
public:
    explicit TODBCDatabaseDirector(const QString& name);
};

// The two bulk kinds ran their queries on sessions of their own; here every
// thread has its own connection already, so they are the plain kind.
class TODBCBulkyDatabaseDirector : public TODBCDatabaseDirector {
public:
    using TODBCDatabaseDirector::TODBCDatabaseDirector;
};
class TODBCSemiBulkyDatabaseDirector : public TODBCDatabaseDirector {
public:
    using TODBCDatabaseDirector::TODBCDatabaseDirector;
};

// The list of directors. Each step takes the list's lock; a look-up is a
// sequence of steps.
class TmgrDatabaseDirector {
public:
    ~TmgrDatabaseDirector();
    int Count() const;
    TDatabaseDirector* GetItem(int index) const;
    void SetItem(int index, TDatabaseDirector* director);
    TDatabaseDirector* AddObject(TDatabaseDirector* director);
    bool DeleteObject(TDatabaseDirector* director);
    // First director of exactly that name (letter case counts), or null.
    TDatabaseDirector* DatabaseDirector(const QString& name) const;
    bool DisconnectAll();

private:
    mutable std::mutex lock_;
    std::vector<TDatabaseDirector*> items_;
};

class TDatasourceDirector {
public:
    TDatasourceDirector();
    virtual ~TDatasourceDirector();
    virtual bool InitialiseConnection() { return true; }
    TDatabaseDirector* DatabaseDirector(const QString& name) const { return Directors.DatabaseDirector(name); }
    // The datasource director owns it from now on.
    TDatabaseDirector* AddDatabaseDirector(TDatabaseDirector* director) { return Directors.AddObject(director); }
    // Removes it without disconnecting or freeing it; the caller takes it over.
    bool DeleteDatabaseDirector(const QString& name);

    TmgrDatabaseDirector Directors;
};

// Splits "a;b" at its first ";" (the whole text and empty when there is none).
void SplitLocation(const QString& location, QString& server, QString& database);

// The login parameters "UID=login;PWD=password;". A value that holds ";",
// "{" or "}", or blanks at either end, is written in braces with each "}"
// doubled ("PWD={a;b};"), as connection strings quote, so any password the
// server takes reaches it whole.
QString LoginParameters(const QString& login, const QString& password);
// The value of `key` (case-insensitive) in "key=value;key=value;": a value
// in braces as LoginParameters writes it, any other up to the next ";".
QString ParameterValue(const QString& parameters, const QString& key);

// Whether the back office itself failed on the calling thread since the
// thread last cleared it: a connection lost, refused or not answering,
// another connection's lock or a busy engine, a full log, a statement the
// server refused for anything but the values it was given (a permission
// the login lacks, a table or column missing). A failure of that kind is an
// outage, not a refusal of what was sent: tried again later it may be
// taken. A value the engine cannot hold (PostgreSQL's data exceptions), a
// duplicate key and a procedure's refusal of its arguments are the
// request's own and are not noted.
bool ThreadMetOutage();
// The server's text of the first such failure (empty when none was met).
QString ThreadOutageText();
// Whether that first failure was of the connection itself: lost, refused
// or not answering.
bool ThreadLostConnection();
void ClearThreadOutage();

// For a worker whose caller tries its work again by itself: a statement of
// the calling thread that meets another connection's lock fails after the
// engine's own wait, as on a main thread that may not wait, instead of
// being tried again (and asking the operator) here. Nor does it wait on a
// PostgreSQL server that stops answering longer than the connection's
// time-out (ConnectTimeoutSeconds, pgread.h TAnswerWatch): the connection is
// given up, and the statement fails as a lost connection ("The back office
// did not answer within n s.").
void SetThreadFailsOnLock(bool on);
bool ThreadFailsOnLock();

} // namespace framework::db
