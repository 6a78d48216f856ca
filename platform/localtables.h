#pragma once
// Local tables: the small table layer the local database is reached through.
// One SQLite database file in the alias folder holds every local table; the
// layer gives what the local-table code needs of a desktop table engine:
// field and index definitions, create, batch copy, column add/drop, index
// create/drop, rebuilds where SQLite cannot alter in place, cursors with
// locate and filter, cached updates, and general queries.
//
// Threads: a LocalDatabase may be shared, but every connection belongs to one
// thread. connection() opens (once) the calling thread's own connection,
// named "<database name>@<thread>"; LocalTable and LocalQuery use the
// connection of the thread that calls them, so an object is used from one
// thread only.
//
// Errors: every failure of the engine throws LocalTableError with the engine's
// message; callers decide what to report.
//
// Storage conventions: Char(n) is CHAR(n) text (the layer cuts texts to n
// characters where it writes them), Integer INTEGER, Float FLOAT (real),
// TimeStamp TIMESTAMP holding ISO text "yyyy-MM-dd HH:mm:ss[.zzz]", AutoInc an
// INTEGER PRIMARY KEY AUTOINCREMENT column. A primary index is the table's
// PRIMARY KEY on its one field. Index names are global in SQLite, so a
// secondary index named N of table T is stored as "T_N"; the definitions give
// it back under N.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class LocalTableError : public std::runtime_error {
public:
    explicit LocalTableError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }
private:
    QString message_;
};

enum class FieldType { Char, Integer, Float, TimeStamp, AutoInc, Currency, Date, Time, Boolean, Unknown };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Integer;
    int size = 0;  // characters, Char only
};

enum IndexOption : int { ixPrimary = 1, ixUnique = 2, ixCaseInsensitive = 4 };

struct IndexDef {
    QString name;    // empty for the primary index
    QString fields;  // field names separated by ';'
    int options = 0;
};

// The declared SQL type of a field ("CHAR(40)", "INTEGER" ...).
QString sqlTypeOf(const FieldDef& f);
// A quoted identifier: "Limit" and every other name is safe to use.
QString quoteName(const QString& name);
// TimeStamp values as stored and read back (whole seconds unless the value
// has milliseconds).
QString timestampText(const QDateTime& dt);
QDateTime timestampFromText(const QString& text);

class LocalStatement;
class LocalRowFeed;

class LocalDatabase {
public:
    // databaseName names the connections; folder is the alias folder (created
    // when missing); the file is <folder>/<databaseName>.db.
    LocalDatabase(const QString& databaseName, const QString& folder);
    ~LocalDatabase();
    LocalDatabase(const LocalDatabase&) = delete;
    LocalDatabase& operator=(const LocalDatabase&) = delete;

    QString databaseName() const { return name_; }
    QString filePath() const { return path_; }

    // How long a statement waits for another connection's lock.
    static constexpr int BusyTimeoutMs = 5000;

    // The calling thread's connection, opened on first use (WAL journal,
    // busy timeout, deleted content overwritten; a new file is owner-only).
    // Throws when the file cannot be
    // opened or is not a database, with a text naming the file and that the
    // program goes on without its local tables. A file or folder that cannot
    // be written is reported once as an activity line.
    QSqlDatabase connection();
    // Closes the calling thread's connection (a worker before it ends).
    void closeThreadConnection();
    // Changes whenever any local-table connection is opened or closed:
    // statements compiled before then are not used again.
    static quint64 connectionGeneration();

    // Runs one statement with bound values; answers rows affected.
    int exec(const QString& sql, const QVariantList& binds = {});
    // The calling thread's compiled statement of `text`, compiled on its
    // connection at first use and kept with that connection (closing it
    // drops them all). The reference stays valid until the connection is
    // closed or a few hundred other texts have been asked for on the thread
    // since it was last asked for; it is used on the calling thread only.
    LocalStatement& statement(const QString& text);
    // Runs the calling thread's compiled statement of `sql`, in which the
    // table `row_feed` (columns c0 to c63) holds the rows `feed` gives, in
    // its order: a whole store goes into a table in one statement, with no
    // value bound and no run started per row. Answers the rows changed;
    // failures throw as for LocalStatement::run().
    int runFed(const QString& sql, LocalRowFeed& feed);
    bool tableExists(const QString& table);
    // Runs the statements in turn as one text on the calling thread's
    // connection, none of them kept (a table's schema statements, each run
    // once); stops at the first that fails and throws its error. The fault
    // hook sees each statement before any runs.
    void execAll(const QStringList& statements);

    // Tests: a hook that sees every statement before it runs; a non-empty
    // answer makes the statement fail with that message.
    using FaultHook = std::function<QString(const QString& sql)>;
    void setFaultHook(FaultHook hook);
    // Raises the hook's error for sql, if any (the layer calls it).
    void checkFault(const QString& sql) const;

private:
    struct ThreadStatements;
    // The calling thread's statements, made with its connection.
    ThreadStatements& threadStatements();
    QString unusable(const QString& why) const;
    void reportIfReadOnly();
    // Finalises the calling thread's compiled statements (before its
    // connection closes or is opened anew).
    void dropThreadStatements();

    QString name_;
    QString folder_;
    QString path_;
    FaultHook hook_;
    // Whether a hook is set: every run asks, and nearly always there is none.
    std::atomic<bool> hooked_{false};
    mutable std::mutex mutex_;
    QStringList connections_;
    std::vector<std::unique_ptr<ThreadStatements>> statements_;
    bool readOnlyReported_ = false;
};

// A statement compiled once on one thread's connection and run many times,
// its values bound by position ("?1", "?2" ... in the text, counted from 1)
// or by the names the text gives them (":id"), straight on the engine: no
// text is parsed and no name is looked up again per run. Values are stored
// as LocalQuery stores them (a date-time as its ISO text, a bool as 0 or 1,
// a null text as an empty one); a position left unbound since the last run
// runs as null. The database's fault hook sees the text before every run.
//
// Obtained from LocalDatabase::statement(), owned by the connection's
// cache; used on that connection's thread only. Between runs it is always
// reset, so it holds no lock and no read snapshot.
class LocalStatement {
public:
    ~LocalStatement();
    LocalStatement(const LocalStatement&) = delete;
    LocalStatement& operator=(const LocalStatement&) = delete;

    const QString& text() const { return text_; }
    int parameterCount() const { return int(held_.size()); }

    void bind(int position, const QVariant& value);
    void bind(int position, int value);
    void bind(int position, double value);
    void bind(int position, const QString& value);
    // A text already in the engine's encoding (UTF-8), stored as it is.
    void bindUtf8(int position, const QByteArray& utf8);
    // Every position unbound again (a row given up half bound).
    void clearBindings();
    // Nothing happens for a name the text does not give.
    void bind(const QString& name, const QVariant& value);

    // What a run that would store a second row under a unique key does.
    enum class KeyConflict { Fail, Answer };
    // Runs the statement to its end and answers the rows it changed; with
    // KeyConflict::Answer a row refused for its key answers -1 and changes
    // nothing. Any other failure throws LocalTableError with the engine's
    // message. The bindings are cleared afterwards either way.
    int run(KeyConflict onConflict = KeyConflict::Fail);
    // Runs a select and copies its first row into `row` (an integer column
    // as a 64-bit integer, a real as a double, a text as a text, a null as
    // a null value); false, `row` untouched, when it has none. Failures and
    // the bindings as for run().
    bool firstRow(QVariantList& row);
    // Runs a select and answers every row, each as firstRow gives it.
    QList<QVariantList> allRows();
    // The row number of the last row the connection inserted; null when none.
    QVariant lastInsertId() const;

private:
    friend class LocalDatabase;
    struct Reset;
    QVariantList currentRow() const;
    LocalStatement(LocalDatabase& db, sqlite3* handle, const QString& text);
    void check(int rc) const;
    LocalDatabase& db_;
    sqlite3* handle_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    QString text_;
    // Texts bound stay here until the run is over: the engine reads them
    // in place.
    std::vector<QString> held_;
    std::vector<QByteArray> heldUtf8_;
    uint64_t lastUse_ = 0;
};

// One value of a fed row, given to the engine as it stands: null, an
// integer, or a UTF-8 text that stays as it is until the run is over.
struct LocalFeedCell {
    enum Kind : uint8_t { Null, Integer, Text };
    Kind kind = Null;
    int textSize = 0;
    qint64 integer = 0;
    const char* text = nullptr;
    static LocalFeedCell number(qint64 v) { return {Integer, 0, v, nullptr}; }
    static LocalFeedCell utf8(const char* t, qsizetype size) { return {Text, int(size), 0, t}; }
};

// The rows of LocalDatabase::runFed(), read once, in order, on the calling
// thread: each row a run of cells, column c0 first; a column past the
// row's cells is null.
class LocalRowFeed {
public:
    virtual ~LocalRowFeed() = default;
    // Moves to the next row (the first at the first call) and answers its
    // cells, which stay as they are until the next call; null after the
    // last row.
    virtual const LocalFeedCell* next() = 0;
    // How many cells every row has.
    virtual int width() const = 0;
};

// A transaction on the calling thread's connection, as a scope: rolled back
// unless commit() ran. Nests (each level is a savepoint).
class LocalTransaction {
public:
    explicit LocalTransaction(LocalDatabase& db);
    ~LocalTransaction();
    void commit();
    LocalTransaction(const LocalTransaction&) = delete;
    LocalTransaction& operator=(const LocalTransaction&) = delete;
private:
    LocalDatabase& db_;
    QString name_;
    bool done_ = false;
};

// A general query: SQL text as lines, named parameters (":name"), prepare,
// open (rows) or exec (rows affected).
//
// Every run binds each parameter the statement names to the value bound
// under that name since the last clear(), or to null when there is none.
// UnPrepare() (and preparing another text) keeps the compiled statement
// aside, and preparing the same text again on the same connection takes it
// back instead of compiling anew: code that runs a few statements over and
// over (a writer called once per record) compiles each only once. Kept
// statements are always reset, so they hold no lock and no read snapshot;
// opening or closing any connection drops them.
class LocalQuery {
public:
    explicit LocalQuery(LocalDatabase& db);
    ~LocalQuery();

    LocalDatabase& database() const { return db_; }

    QStringList& SQL() { return sql_; }
    const QStringList& SQL() const { return sql_; }
    void clear();            // empties the SQL text and the bound values
    void add(const QString& line) { sql_ << line; }
    void bind(const QString& name, const QVariant& value);

    bool prepared() const { return prepared_; }
    void Prepare();
    void UnPrepare();
    void Close();
    void Open();     // runs a select and goes to its first row
    void ExecSQL();  // runs a statement that returns no rows
    // Runs a statement of the connection's own cache for this query: the
    // query's own statement is closed first, and RowsAffected and
    // lastInsertId then answer for `s`. Answers what s.run() answers.
    int ExecStatement(LocalStatement& s, LocalStatement::KeyConflict onConflict = LocalStatement::KeyConflict::Fail);
    // Runs the connection's cached statement of `text` (its lines shown as
    // this query's SQL) with the values `bind` sets on it by position. A bind
    // that throws leaves nothing bound and runs nothing.
    template <class Bind>
    int ExecCached(const QString& text, const QStringList& lines, Bind&& bind,
                   LocalStatement::KeyConflict onConflict = LocalStatement::KeyConflict::Fail) {
        LocalStatement& s = db_.statement(text);
        try {
            bind(s);
        } catch (...) {
            s.clearBindings();
            throw;
        }
        clear();
        sql_ = lines;
        return ExecStatement(s, onConflict);
    }
    int RowsAffected() const { return rowsAffected_; }
    QVariant lastInsertId() const { return lastId_; }

    bool eof() const { return eof_; }
    void Next();
    QVariant field(const QString& name) const;
    QVariant field(int index) const;
    bool isOpen() const { return open_; }

private:
    // A compiled statement and what it was compiled for.
    struct Statement {
        std::unique_ptr<QSqlQuery> query;
        QString text;
        // The names it binds, each once: as the driver knows them (":name")
        // and as bind() keeps them (without the colon).
        QStringList placeholders;
        QStringList keys;
        const void* thread = nullptr;
        quint64 generation = 0;
    };
    static constexpr size_t KeptStatements = 16;
    void ensurePrepared(const QString& text);
    void keep(Statement&& s);
    void bindAll();
    QSqlQuery& execute();
    LocalDatabase& db_;
    // The open result's column names, read once per Open.
    QSqlRecord columns_;
    QStringList sql_;
    // The bound values by name (without the colon). A small table of its
    // own: the values are cleared and bound again for every statement, and
    // the general string hash costs more than the statement itself here.
    class Binds {
    public:
        void clear();
        void set(const QString& name, QVariant value);
        const QVariant* find(const QString& name) const;
    private:
        static uint32_t hashOf(const QString& name);
        void reindex(size_t count);
        std::vector<std::pair<QString, QVariant>> values_;
        std::vector<int32_t> slots_;  // index into values_, -1 for none
    };
    Binds binds_;
    Statement current_;
    std::vector<Statement> kept_;  // least recently used first
    bool prepared_ = false;
    bool open_ = false;
    bool eof_ = true;
    int rowsAffected_ = 0;
    QVariant lastId_;
};

// A table object: definitions, schema changes and a cursor over its rows.
class LocalTable {
public:
    LocalTable(LocalDatabase& db, const QString& tableName);
    ~LocalTable();

    LocalDatabase& database() const { return db_; }
    QString tableName() const { return name_; }
    void setTableName(const QString& name) { name_ = name; }

    // Definitions held by the object (what a create uses).
    QList<FieldDef> fieldDefs;
    QList<IndexDef> indexDefs;

    bool exists() const;
    void loadFieldDefs();   // from the table on disk
    void loadIndexDefs();
    const FieldDef* findField(const QString& name) const;  // case-insensitive
    const IndexDef* findIndex(const QString& name) const;

    // Creates the table from the definitions; an existing table of this name
    // is replaced (the new one is empty).
    void createTable();
    void dropTable();
    // Adds the primary index on `field` to the table on disk (rebuilds it).
    void addPrimaryIndex(const QString& field);
    // Schema changes on the table on disk; the definitions are not refreshed.
    void addColumn(const FieldDef& f);
    void dropColumn(const QString& name);
    void createIndex(const QString& indexName, const QString& fields, int options = 0);
    void dropIndex(const QString& indexName);  // empty name: the primary index
    // Replaces `column` by an AutoInc key column of the same name, keeping the
    // rows (and their numbers when they are distinct whole numbers).
    void replaceKeyWithAutoInc(const QString& column);
    // Batch copy: this table is (re)created from `source`'s definitions and
    // receives every row of it.
    void batchCopyFrom(LocalTable& source);
    // Batch append: every row of `source` is added, by matching field names.
    void appendRowsFrom(LocalTable& source);
    void emptyTable();

    // Cursor. open() reads the rows in key order (filter applied).
    using RowFilter = std::function<bool(const LocalTable&)>;
    void setFilter(RowFilter f) { filter_ = std::move(f); }
    void open();
    void close();
    bool isOpen() const { return open_; }
    void first();
    void next();
    bool eof() const;
    int recordCount() const { return int(rows_.size()); }
    QVariant field(const QString& name) const;
    void edit();
    void append();
    void setField(const QString& name, const QVariant& value);
    void post();
    void cancel();
    void deleteRow();
    bool locate(const QStringList& fields, const QVariantList& values);

    // Cached updates: posts and deletes go to a change log that
    // applyUpdates() writes in one transaction.
    void setCachedUpdates(bool on) { cached_ = on; }
    bool cachedUpdates() const { return cached_; }
    void applyUpdates();
    void cancelUpdates();
    int pendingUpdates() const { return int(log_.size()); }

private:
    struct Row { qint64 rowid = 0; QVariantList values; };
    struct Change { enum Kind { Insert, Update, Delete } kind = Insert; qint64 rowid = 0; QStringList cols; QVariantList values; };
    enum class State { Browse, Edit, Insert };
    int columnIndex(const QString& name) const;
    qint64 writeChange(const Change& c, qint64 rowid);
    QVariant fitValue(int col, const QVariant& v) const;
    void rebuild(const QList<FieldDef>& fields, const QString& primaryField, const QStringList& copyColumns);
    QString createSql(const QString& name, const QList<FieldDef>& fields, const QString& primaryField) const;

    LocalDatabase& db_;
    QString name_;
    RowFilter filter_;
    bool open_ = false;
    QList<FieldDef> cols_;
    int pkCol_ = -1;  // integer key column (the rowid), -1 when none
    QList<Row> rows_;
    int pos_ = 0;
    State state_ = State::Browse;
    Row buffer_;
    QList<bool> touched_;
    bool cached_ = false;
    QList<Change> log_;
};

} // namespace platform
