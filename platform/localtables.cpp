/*
 * Holds the program's local tables in one SQLite file and gives three ways to them: statements run
 * straight on the engine, queries through Qt's driver, and tables read whole into memory, edited
 * there and written back. A thread works on its own connection, found by a name made from the
 * thread, and its compiled statements sit in an entry tied to that connection. The entry must be
 * dropped before the connection closes. A process-wide count of opens and closes tells a query
 * when its prepared statements are stale. Table changes SQLite cannot make in place go through a
 * rebuild under savepoints, and failures surface as LocalTableError.
 */
#include "platform/localtables.h"

#include <array>
#include <atomic>
#include <cstring>
#include <unordered_map>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>

#include "platform/activity.h"
#include "platform/decimaltext.h"
#include "platform/files.h"
#include "platform/locallog.h"
#include "platform/localrows.h"

namespace platform {

namespace {

// The engine keeps no count of the memory it takes: nothing reads one, and
// the count costs a process-wide lock at every allocation. Set as the
// program loads, before anything has started the engine.
[[maybe_unused]] const bool engineSetUp = [] { return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK; }();

// Shared by all threads and databases, so two savepoints alive at once cannot have the same name
// and a nested one cannot release its outer one by mistake.
std::atomic<int> savepointCounter{0};
// Goes up at each open and each close on whichever thread. LocalQuery notes the value with a
// prepared statement and discards the statement once the two differ.
std::atomic<quint64> connectionChanges{1};

// The engine's own words come first; the driver's text serves only when the engine gave none.
QString engineError(const QSqlError& e) {
    QString t = e.databaseText();
    if (t.isEmpty()) t = e.text();
    return t;
}

// Brings a value to the form in which the tables hold it, so that values bound, posted and
// searched for are spelt alike. An invalid variant passes through unchanged and is later bound as
// null.
QVariant storable(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDateTime: return timestampText(v.toDateTime());
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QString:
        // The null test is made on the text itself, because the variant holding it counts as
        // filled. Without this a null text would reach the engine as NULL and no longer equal an
        // empty one.
        if (static_cast<const QString*>(v.constData())->isNull()) return QString(QLatin1String(""));
        return v;
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    default: return v;
    }
}

// One statement on the calling thread's connection.
int run(LocalDatabase& db, const QString& sql, const QVariantList& binds, QVariant* lastId = nullptr) {
    // The hook may throw here, while nothing is prepared or changed yet.
    db.checkFault(sql);
    QSqlQuery q(db.connection());
    if (!q.prepare(sql)) throw LocalTableError(engineError(q.lastError()));
    for (const QVariant& v : binds) q.addBindValue(storable(v));
    if (!q.exec()) throw LocalTableError(engineError(q.lastError()));
    // The id and the row count belong to the run just made, so both are taken before finish() ends
    // it.
    if (lastId) *lastId = q.lastInsertId();
    int n = q.numRowsAffected();
    q.finish();
    return n;
}

// Through the thread's kept statements, straight on the engine: the table
// checks of every start read the catalogue some hundreds of times.
QList<QList<QVariant>> select(LocalDatabase& db, const QString& sql, const QVariantList& binds = {}) {
    LocalStatement& s = db.statement(sql);
    try {
        for (int i = 0; i < int(binds.size()); ++i) s.bind(i + 1, binds[i]);
    } catch (...) {
        // Values bound before the failing one would stay in the kept statement. A run clears them
        // when it ends, but here no run follows.
        s.clearBindings();
        throw;
    }
    return s.allRows();
}

// Field names separated by ';' or ',', empty parts left out, each trimmed.
QStringList splitFields(const QString& fields) {
    QStringList out;
    qsizetype from = 0;
    // Goes one step past the last character, so the end of the text closes a part as a separator
    // does: "A; B,,C" gives "A", "B" and "C", the nothing between the two commas being skipped.
    for (qsizetype i = 0; i <= fields.size(); ++i) {
        if (i < fields.size() && fields[i] != QLatin1Char(';') && fields[i] != QLatin1Char(',')) continue;
        if (i > from) out << fields.mid(from, i - from).trimmed();
        from = i + 1;
    }
    return out;
}

// Index names are shared by the whole database in SQLite, so the table's name goes in front: index
// ByName of table T is stored as T_ByName. diskSecondaryIndexes takes the prefix off again.
QString storedIndexName(const QString& table, const QString& index) { return table + QLatin1Char('_') + index; }

// For table T, index ByName, fields "Name;ID" and ixUnique this gives CREATE UNIQUE INDEX
// "T_ByName" ON "T" ("Name", "ID").
QString indexSql(const QString& table, const IndexDef& ix) {
    QStringList cols;
    for (const QString& f : splitFields(ix.fields)) {
        QString c = quoteName(f);
        // The option belongs to the index as a whole, so every column gets the collation.
        if (ix.options & ixCaseInsensitive) c += QLatin1String(" COLLATE NOCASE");
        cols << c;
    }
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg((ix.options & ixUnique) ? QStringLiteral("UNIQUE ") : QString(),
             quoteName(storedIndexName(table, ix.name)), quoteName(table), cols.join(QLatin1String(", ")));
}

// Reads back what sqlTypeOf wrote: CHAR(30) gives Char with size 30, while types without a length
// leave the size 0. A type not listed gives Unknown, for which sqlTypeOf throws, so a table with
// such a column can be read but not rebuilt.
FieldType typeFromSql(const QString& declared, bool autoinc, int* size) {
    const QString t = declared.trimmed().toUpper();
    *size = 0;
    static const QRegularExpression charRe(QStringLiteral("^(?:CHAR|VARCHAR|TEXT)\\s*\\(\\s*(\\d+)\\s*\\)$"));
    auto m = charRe.match(t);
    if (m.hasMatch()) { *size = m.captured(1).toInt(); return FieldType::Char; }
    // AutoInc columns are declared INTEGER as well, so the text alone cannot tell the two apart
    // and the caller has to say which it is.
    if (t == QLatin1String("INTEGER") || t == QLatin1String("INT")) return autoinc ? FieldType::AutoInc : FieldType::Integer;
    if (t == QLatin1String("FLOAT") || t == QLatin1String("REAL") || t == QLatin1String("DOUBLE")) return FieldType::Float;
    if (t == QLatin1String("TIMESTAMP")) return FieldType::TimeStamp;
    if (t == QLatin1String("CURRENCY")) return FieldType::Currency;
    if (t == QLatin1String("DATE")) return FieldType::Date;
    if (t == QLatin1String("TIME")) return FieldType::Time;
    if (t == QLatin1String("BOOLEAN")) return FieldType::Boolean;
    // A bare TEXT has no length of its own; it gets 255, which is where fitValue then cuts the
    // values.
    if (t == QLatin1String("TEXT")) { *size = 255; return FieldType::Char; }
    return FieldType::Unknown;
}

// A column as the database file declares it, with its part in the primary key, which FieldDef does
// not carry here.
struct DiskColumn { FieldDef def; bool pk = false; };

// An unknown table gives an empty list, not an error; LocalTable::open relies on that to report a
// missing table.
QList<DiskColumn> diskColumns(LocalDatabase& db, const QString& table) {
    auto master = select(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                         {table});
    const bool autoinc = !master.isEmpty() && master[0][0].toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    QList<DiskColumn> out;
    for (const auto& r : select(db, QStringLiteral("PRAGMA table_info(%1)").arg(quoteName(table)))) {
        DiskColumn c;
        c.def.name = r[1].toString();
        // The engine gives the column's place in the key counted from 1, and 0 for a column
        // outside it.
        c.pk = r[5].toInt() > 0;
        c.def.type = typeFromSql(r[2].toString(), autoinc && c.pk, &c.def.size);
        out << c;
    }
    return out;
}

// Gives the indexes back in the form indexSql takes, which lets rebuild make them again after the
// old table is gone.
QList<IndexDef> diskSecondaryIndexes(LocalDatabase& db, const QString& table) {
    QList<IndexDef> out;
    const QString prefix = table + QLatin1Char('_');
    for (const auto& r : select(db, QStringLiteral("PRAGMA index_list(%1)").arg(quoteName(table)))) {
        // "c" marks indexes made by CREATE INDEX. Those the engine makes itself for a key or a
        // unique constraint come back with the table and must not be created a second time.
        if (r[3].toString() != QLatin1String("c")) continue;
        IndexDef ix;
        const QString stored = r[1].toString();
        ix.name = stored.startsWith(prefix, Qt::CaseInsensitive) ? stored.mid(prefix.size()) : stored;
        if (r[2].toInt()) ix.options |= ixUnique;
        QStringList fields;
        for (const auto& c : select(db, QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoteName(stored)))) {
            // index_xinfo also lists the rowid the engine appends to each entry; only the rows
            // marked as key columns were named in the index.
            if (c[5].toInt() != 1) continue;
            fields << c[2].toString();
            // One column with NOCASE marks the whole index, since the option is held per index and
            // not per column.
            if (c[4].toString().compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0) ix.options |= ixCaseInsensitive;
        }
        ix.fields = fields.join(QLatin1Char(';'));
        out << ix;
    }
    return out;
}

} // namespace

// AutoInc and Integer are spelt alike here; createSql adds the key words that make a column number
// itself. typeFromSql has to know each spelling used here, or a table would come back with Unknown
// fields.
QString sqlTypeOf(const FieldDef& f) {
    switch (f.type) {
    case FieldType::Char: return QStringLiteral("CHAR(%1)").arg(f.size);
    case FieldType::Integer: return QStringLiteral("INTEGER");
    case FieldType::Float: return QStringLiteral("FLOAT");
    case FieldType::TimeStamp: return QStringLiteral("TIMESTAMP");
    case FieldType::AutoInc: return QStringLiteral("INTEGER");
    case FieldType::Currency: return QStringLiteral("CURRENCY");
    case FieldType::Date: return QStringLiteral("DATE");
    case FieldType::Time: return QStringLiteral("TIME");
    case FieldType::Boolean: return QStringLiteral("BOOLEAN");
    case FieldType::Unknown: break;
    }
    throw LocalTableError(QStringLiteral("Unknown field type for %1").arg(f.name));
}

// A quote inside the name is doubled, so a"b becomes "a""b" and stays one identifier. Names cannot
// be bound as values, so the statements built here pass them through this.
QString quoteName(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString timestampText(const QDateTime& dt) {
    // Years of four digits are written digit by digit (a sale stores one per
    // row); other years, and an invalid time, as the date's text writes them.
    const QDate d = dt.date();
    const QTime t = dt.time();
    if (dt.isValid() && d.year() >= 0 && d.year() <= 9999) {
        // Room for the longest form, 19 characters up to the seconds and 4 for the point and
        // milliseconds. There is no closing zero; the text is made from the length n.
        char text[23];
        int n = 0;
        // The helper's result is taken as the place after the last character written, which moves
        // n on for the next part.
        const auto put = [&](int v, int width) { n = int(SpellPadded(uint64_t(v), width, '0', text + n) - text); };
        const auto sep = [&](char c) { text[n++] = c; };
        put(d.year(), 4);
        sep('-');
        put(d.month(), 2);
        sep('-');
        put(d.day(), 2);
        sep(' ');
        put(t.hour(), 2);
        sep(':');
        put(t.minute(), 2);
        sep(':');
        put(t.second(), 2);
        // Whole seconds are stored without a fraction: 07:08:09 stays so, and with 40 ms it
        // becomes 07:08:09.040. Fixed widths make the texts sort in time order, the shorter form
        // before the same second with a fraction.
        if (t.msec() != 0) {
            sep('.');
            put(t.msec(), 3);
        }
        return QString::fromLatin1(text, n);
    }
    if (t.msec() != 0) return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {
// "yyyy-MM-dd HH:mm:ss" with an optional ".zzz", read digit by digit: the
// stored form, read for every row of a day's records, without the general
// parser's cost.
bool digits(const QString& t, int at, int n, int& out) {
    // The caller has checked that the text is long enough. "045" builds up 0, 4, 45; on false, out
    // may hold the digits read so far.
    out = 0;
    for (int i = at; i < at + n; ++i) {
        const QChar c = t.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        out = out * 10 + (c.unicode() - '0');
    }
    return true;
}
QDateTime storedTimestamp(const QString& t) {
    // Only the two stored lengths go on, so the fixed positions read below lie within the text.
    if (t.size() != 19 && t.size() != 23) return {};
    if (t.at(4) != QLatin1Char('-') || t.at(7) != QLatin1Char('-') || t.at(10) != QLatin1Char(' ') ||
        t.at(13) != QLatin1Char(':') || t.at(16) != QLatin1Char(':') || (t.size() == 23 && t.at(19) != QLatin1Char('.')))
        return {};
    int y, mo, d, h, mi, s, ms = 0;
    if (!digits(t, 0, 4, y) || !digits(t, 5, 2, mo) || !digits(t, 8, 2, d) || !digits(t, 11, 2, h) ||
        !digits(t, 14, 2, mi) || !digits(t, 17, 2, s) || (t.size() == 23 && !digits(t, 20, 3, ms)))
        return {};
    const QDate date(y, mo, d);
    const QTime time(h, mi, s, ms);
    // Digits in the right places can still be no date or time, such as month 13; the general
    // parsers then get their turn.
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time);
}
} // namespace

QDateTime timestampFromText(const QString& text) {
    // An invalid result here means "not the stored form", not "no date": the slower parsers are
    // tried in turn, and the result is invalid only when none of them can read the text. An empty
    // text ends that way.
    if (QDateTime fast = storedTimestamp(text); fast.isValid()) return fast;
    QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!dt.isValid()) dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    return dt;
}

// ---------------------------------------------------------------- database

LocalDatabase::LocalDatabase(const QString& databaseName, const QString& folder)
    : name_(databaseName), folder_(folder) {
    // folder_ stays as given; the slash is added to the copy only when it is missing, so "data"
    // and "data/" lead to the same file.
    QString f = folder_;
    if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    path_ = f + databaseName + QStringLiteral(".db");
}

struct FeedSlot;

// The compiled statements of one thread's connection.
struct LocalDatabase::ThreadStatements {
    // The number of statements kept per thread; LocalDatabase::statement removes one before it
    // adds another beyond this.
    static constexpr size_t Kept = 256;
    struct TextHash {
        size_t operator()(const QString& s) const { return qHash(s); }
    };
    // Both the thread object and the system's thread id have to match, since either one alone may
    // be used again after a thread has ended.
    const QThread* thread = nullptr;
    Qt::HANDLE threadId = nullptr;
    // Borrowed from Qt's connection and valid only while that is open, which is why the whole
    // entry is dropped before a close.
    sqlite3* handle = nullptr;
    // A clock for the order of use: each request for a statement raises it and stamps the
    // statement, and the lowest stamp marks the longest unused.
    uint64_t uses = 0;
    // Owns the statements. They sit behind pointers, so references handed out stay good when the
    // map grows.
    std::unordered_map<QString, std::unique_ptr<LocalStatement>, TextHash> byText;
    // The feed of the run under way on this connection; the engine owns the
    // slot (it goes with the connection), made when a feed first runs.
    FeedSlot* feed = nullptr;
    // The statements used last, found by the text's own storage: a caller
    // that runs one kept text row after row (a store copied into its table)
    // does not hash its long text again at every row. A text that shares a
    // statement's storage is that statement's text: the statement holds a
    // reference to it, so the storage can neither change nor be reused.
    static constexpr size_t Recent = 4;
    // Pointers into byText without ownership; a statement taken out of the map has to go through
    // forget() first.
    std::array<LocalStatement*, Recent> recent{};
    size_t nextRecent = 0;
    LocalStatement* recentFor(const QString& text) const {
        for (LocalStatement* s : recent)
            if (s && s->text_.constData() == text.constData() && s->text_.size() == text.size()) return s;
        return nullptr;
    }
    // Goes through all the places, because one statement can fill several: an equal text in other
    // storage misses recentFor, is found by its hash and is remembered again.
    void forget(const LocalStatement* s) {
        for (LocalStatement*& r : recent)
            if (r == s) r = nullptr;
    }
    // Fills the places in turn, so the pointer written longest ago is replaced, whether or not it
    // was used since.
    void remember(LocalStatement* s) {
        recent[nextRecent] = s;
        nextRecent = (nextRecent + 1) % Recent;
    }
};

LocalDatabase::~LocalDatabase() {
    closeThreadConnection();
    // Other threads' connections outlive the object (as before); their
    // statements go with it. Nothing may use the database any more.
    std::vector<std::unique_ptr<ThreadStatements>> left;
    {
        // The lock covers only the swap; the statements are finalized when the local list goes,
        // after the lock is released.
        std::lock_guard<std::mutex> lock(mutex_);
        left.swap(statements_);
    }
}

// Qt lets a connection be used only on the thread that made it, so the thread's id and object are
// part of the name.
static QString threadConnectionName(const QString& base) {
    return base + QLatin1Char('@') + QString::number(quintptr(QThread::currentThreadId()), 16) + QLatin1Char('@') +
           QString::number(quintptr(QThread::currentThread()), 16);
}

QSqlDatabase LocalDatabase::connection() {
    const QString cname = threadConnectionName(name_ + QLatin1Char(':') + path_);
    if (QSqlDatabase::contains(cname)) {
        // The false keeps Qt from opening the connection by itself, which would pass by the
        // settings and checks below.
        QSqlDatabase db = QSqlDatabase::database(cname, false);
        if (db.isOpen()) return db;
    }
    // Statements compiled on a connection that closed are of no use to the
    // one about to open.
    dropThreadStatements();
    makeOwnerFolder(QFileInfo(path_).absolutePath());
    // Asked before the open, because opening creates the file.
    const bool existed = QFileInfo::exists(path_);
    QSqlDatabase db = QSqlDatabase::contains(cname) ? QSqlDatabase::database(cname, false)
                                                    : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), cname);
    db.setDatabaseName(path_);
    // A statement that finds the file locked by another connection waits up to this long before it
    // fails as busy.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open()) throw LocalTableError(unusable(engineError(db.lastError())));
    {
        // The engine opens lazily: read the file's header now, so a damaged
        // file is named here and not by whichever statement comes first.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA schema_version"))) {
            const QString why = engineError(q.lastError());
            // The query has to let go of its statement before the connection can be closed.
            q.finish();
            db.close();
            throw LocalTableError(unusable(why));
        }
    }
    // Counted after the header has been read, so a failed open does not make other queries prepare
    // again.
    ++connectionChanges;
    {
        QSqlQuery q(db);
        // With a write-ahead log, readers on other threads go on while one connection writes.
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // In WAL mode this syncs less often: a power cut can lose the latest commits but does not
        // damage the file.
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // What a deleted row held is overwritten, not left readable in the
        // file's free space: the sales' work rows carry card numbers.
        q.exec(QStringLiteral("PRAGMA secure_delete=ON"));
    }
    // Only a file made just now is narrowed to its owner; the rights of one that was there already
    // are left alone.
    if (!existed) ::chmod(QFile::encodeName(path_).constData(), 0600);
    reportIfReadOnly();
    std::lock_guard<std::mutex> lock(mutex_);
    // A connection that was closed and opened again keeps its name, which must not be listed
    // twice.
    if (!connections_.contains(cname)) connections_ << cname;
    return db;
}

QString LocalDatabase::unusable(const QString& why) const {
    return QStringLiteral("Local database %1 cannot be used (%2); the program runs without local tables")
        .arg(QDir::toNativeSeparators(path_), why);
}

void LocalDatabase::reportIfReadOnly() {
    const QByteArray file = QFile::encodeName(path_);
    const QByteArray folder = QFile::encodeName(QFileInfo(path_).absolutePath());
    // The folder counts as well as the file, since the engine puts its log and shared-memory files
    // beside the database.
    if (::access(file.constData(), W_OK) == 0 && ::access(folder.constData(), W_OK) == 0) return;
    {
        // The flag lets one thread report and the others return, once in the life of this object.
        // The message is posted after the lock is released.
        std::lock_guard<std::mutex> lock(mutex_);
        if (readOnlyReported_) return;
        readOnlyReported_ = true;
    }
    postActivity(QStringLiteral("Local database %1 is read-only; changes to the local tables cannot be saved")
                     .arg(QDir::toNativeSeparators(path_)));
}

// The order matters: compiled statements first, then the notice to LocalConnectionClosing while
// the connection is still open, then the close, and last the removal of its name.
void LocalDatabase::closeThreadConnection() {
    const QString cname = threadConnectionName(name_ + QLatin1Char(':') + path_);
    // The engine refuses to close a connection with statements still
    // compiled on it.
    dropThreadStatements();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        connections_.removeAll(cname);
    }
    if (!QSqlDatabase::contains(cname)) return;
    {
        // Lives in its own block because Qt wants no QSqlDatabase copy left when removeDatabase is
        // called.
        QSqlDatabase db = QSqlDatabase::database(cname, false);
        LocalConnectionClosing(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(cname);
    // Makes every LocalQuery let go of statements prepared on the connection that is now gone.
    ++connectionChanges;
}

// One count serves all threads and databases, so an open or close anywhere makes each LocalQuery
// prepare its text again. That costs time and changes no result.
quint64 LocalDatabase::connectionGeneration() { return connectionChanges.load(); }

void LocalDatabase::dropThreadStatements() {
    const QThread* thread = QThread::currentThread();
    const Qt::HANDLE id = QThread::currentThreadId();
    // Declared outside the lock's block, so the statements are finalized after the lock has been
    // released.
    std::unique_ptr<ThreadStatements> mine;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = statements_.begin(); it != statements_.end(); ++it) {
            if ((*it)->thread != thread || (*it)->threadId != id) continue;
            mine = std::move(*it);
            statements_.erase(it);
            // The erase has made the iterator unusable, and a thread has one entry at most.
            break;
        }
    }
}

// The entry is made at a thread's first use. The reference stays good while other threads add
// theirs, because the list holds pointers and growing moves only those.
LocalDatabase::ThreadStatements& LocalDatabase::threadStatements() {
    const QThread* thread = QThread::currentThread();
    const Qt::HANDLE id = QThread::currentThreadId();
    ThreadStatements* mine = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& t : statements_)
            if (t->thread == thread && t->threadId == id) {
                mine = t.get();
                break;
            }
    }
    if (!mine) {
        // Called without the lock, since connection() takes the same mutex several times and the
        // mutex is not recursive.
        QSqlDatabase db = connection();
        // Qt hands the engine's handle out inside a variant. The type name is compared before the
        // cast, as another driver would hold something else there.
        const QVariant v = db.driver()->handle();
        if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0 || !*static_cast<sqlite3* const*>(v.constData()))
            throw LocalTableError(QStringLiteral("The local database connection has no engine handle"));
        auto made = std::make_unique<ThreadStatements>();
        made->thread = thread;
        made->threadId = id;
        made->handle = *static_cast<sqlite3* const*>(v.constData());
        mine = made.get();
        std::lock_guard<std::mutex> lock(mutex_);
        statements_.push_back(std::move(made));
    }
    return *mine;
}

// The reference lasts until the thread's connection closes or the statement is pushed out as the
// longest unused. Code that keeps one without asking for it again does not count as using it, so
// ask anew after running many other texts.
LocalStatement& LocalDatabase::statement(const QString& text) {
    ThreadStatements* mine = &threadStatements();
    if (LocalStatement* s = mine->recentFor(text)) {
        s->lastUse_ = ++mine->uses;
        return *s;
    }
    auto it = mine->byText.find(text);
    if (it == mine->byText.end()) {
        // Compiled before anything is removed: a text the engine rejects throws here and leaves
        // the kept statements as they were.
        std::unique_ptr<LocalStatement> s(new LocalStatement(*this, mine->handle, text));
        if (mine->byText.size() >= ThreadStatements::Kept) {
            // A caller that makes texts without end: the longest unused goes.
            auto oldest = mine->byText.begin();
            // Looks at all the kept statements, but only when a new text meets a full map. With
            // stamps 5, 9 and 12 the one stamped 5 goes.
            for (auto i = mine->byText.begin(); i != mine->byText.end(); ++i)
                if (i->second->lastUse_ < oldest->second->lastUse_) oldest = i;
            // Has to come before the erase, or a later recentFor would read through a pointer to a
            // destroyed statement.
            mine->forget(oldest->second.get());
            mine->byText.erase(oldest);
        }
        it = mine->byText.emplace(text, std::move(s)).first;
    }
    it->second->lastUse_ = ++mine->uses;
    mine->remember(it->second.get());
    return *it->second;
}

// ------------------------------------------------------------------ feeds

// The table `row_feed` reads the rows of the feed its connection runs; with
// no run under way it is empty. The engine calls these on the running
// thread; nothing thrown crosses back into it.
struct FeedSlot {
    // Set by runFed for the length of one run and null otherwise. The slot itself lives as long as
    // the module on the connection.
    LocalRowFeed* feed = nullptr;
};

namespace {

// The table's width is fixed when it is declared, whatever the feed gives; a statement names the
// columns c0 to c63.
constexpr int FeedColumns = 64;

struct FeedTable {
    // Has to stay the first member: the engine hands back a pointer to it, and the callbacks cast
    // that to the whole struct.
    sqlite3_vtab base;
    FeedSlot* slot;
};

struct FeedCursor {
    // First for the same reason as in FeedTable.
    sqlite3_vtab_cursor base;
    LocalRowFeed* feed;
    // The current row as the feed gave it; null means the rows are at an end, and that is what
    // feedEof tests.
    const LocalFeedCell* cells;
    int width;
    sqlite3_int64 row;
};

// Called by the engine when a connection first names row_feed. The columns are declared without
// types, so values arrive as the feed gives them.
int feedConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**) {
    QByteArray declared = "CREATE TABLE x(c0";
    for (int c = 1; c < FeedColumns; ++c) declared += ", c" + QByteArray::number(c);
    declared += ')';
    if (const int rc = sqlite3_declare_vtab(db, declared.constData()); rc != SQLITE_OK) return rc;
    auto* t = static_cast<FeedTable*>(sqlite3_malloc(int(sizeof(FeedTable))));
    if (!t) return SQLITE_NOMEM;
    std::memset(t, 0, sizeof *t);
    // The slot runFed registered with the module; the table only points to it.
    t->slot = static_cast<FeedSlot*>(aux);
    *out = &t->base;
    return SQLITE_OK;
}

// Serves both for disconnecting and for destroying. It frees the table alone, because the slot
// goes with the module.
int feedDisconnect(sqlite3_vtab* t) {
    sqlite3_free(t);
    return SQLITE_OK;
}

// Takes over no condition, so the engine tests the WHERE clause itself on each row. The cost is a
// fixed high figure, as the number of rows is not known beforehand.
int feedBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    info->estimatedCost = 1e6;
    return SQLITE_OK;
}

int feedOpen(sqlite3_vtab* t, sqlite3_vtab_cursor** out) {
    auto* c = static_cast<FeedCursor*>(sqlite3_malloc(int(sizeof(FeedCursor))));
    if (!c) return SQLITE_NOMEM;
    std::memset(c, 0, sizeof *c);
    // The feed is fixed when the cursor opens. Without a run under way it is null and the cursor
    // gives no rows.
    c->feed = reinterpret_cast<FeedTable*>(t)->slot->feed;
    // A feed wider than the declared columns is cut to them: of 70 cells, the last six cannot be
    // reached.
    c->width = c->feed ? std::min(c->feed->width(), FeedColumns) : 0;
    *out = &c->base;
    return SQLITE_OK;
}

int feedClose(sqlite3_vtab_cursor* c) {
    sqlite3_free(c);
    return SQLITE_OK;
}

// The one place where the feed is called. An exception must not pass through the engine's C code,
// so it becomes an error code; the run then fails with the engine's message, and the exception's
// own text is lost.
int feedStep(FeedCursor* c) {
    try {
        c->cells = c->feed ? c->feed->next() : nullptr;
    } catch (...) {
        c->cells = nullptr;
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

// Begins a scan at the feed's next row, not at its first: the feed cannot be rewound. A statement
// given to runFed should therefore read row_feed through once.
int feedFilter(sqlite3_vtab_cursor* cur, int, const char*, int, sqlite3_value**) {
    auto* c = reinterpret_cast<FeedCursor*>(cur);
    // Only the cursor's own count starts again; it serves as the rowid.
    c->row = 1;
    return feedStep(c);
}

int feedNext(sqlite3_vtab_cursor* cur) {
    auto* c = reinterpret_cast<FeedCursor*>(cur);
    ++c->row;
    return feedStep(c);
}

int feedEof(sqlite3_vtab_cursor* cur) { return reinterpret_cast<FeedCursor*>(cur)->cells ? 0 : 1; }

int feedColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int column) {
    // Asked for only while on a row (the cells are there). A column past
    // the row's cells is null, as one given none.
    const auto* c = reinterpret_cast<const FeedCursor*>(cur);
    if (column < c->width) {
        // The engine is given the text without a copy, so a feed has to keep a cell's bytes in
        // place at least while its row is the current one.
        const LocalFeedCell& cell = c->cells[column];
        if (cell.kind == LocalFeedCell::Integer)
            sqlite3_result_int64(ctx, cell.integer);
        else if (cell.kind == LocalFeedCell::Text)
            sqlite3_result_text(ctx, cell.text, cell.textSize, SQLITE_STATIC);
    }
    return SQLITE_OK;
}

int feedRowid(sqlite3_vtab_cursor* cur, sqlite3_int64* row) {
    *row = reinterpret_cast<FeedCursor*>(cur)->row;
    return SQLITE_OK;
}

// Eponymous only: the table exists on every connection the module is on,
// without a statement creating it.
const sqlite3_module feedModule = {
    0,         nullptr,   feedConnect, feedBestIndex, feedDisconnect, feedDisconnect, feedOpen, feedClose,
    feedFilter, feedNext, feedEof,     feedColumn,    feedRowid,      nullptr,        nullptr,  nullptr,
    nullptr,   nullptr,   nullptr,     nullptr,       nullptr,        nullptr,        nullptr,  nullptr,
};

} // namespace

int LocalDatabase::runFed(const QString& sql, LocalRowFeed& feed) {
    // Opens the connection if this thread has none yet; the module below has to be registered on
    // that very handle.
    ThreadStatements& mine = threadStatements();
    if (!mine.feed) {
        // The engine takes the slot over with the call below and frees it through the lambda, also
        // when the registration fails, so the error path must not delete it.
        auto* slot = new FeedSlot;
        const int rc = sqlite3_create_module_v2(mine.handle, "row_feed", &feedModule, slot,
                                                [](void* p) { delete static_cast<FeedSlot*>(p); });
        if (rc != SQLITE_OK) throw LocalTableError(QString::fromUtf8(sqlite3_errmsg(mine.handle)));
        mine.feed = slot;
    }
    // Compiled after the module is registered, because the text names row_feed and would not
    // compile without it.
    LocalStatement& s = statement(sql);
    struct Fed {
        FeedSlot* slot;
        // Runs after an exception too. A pointer left behind would let a later statement on
        // row_feed read a feed that no longer exists.
        ~Fed() { slot->feed = nullptr; }
    } fed{mine.feed};
    fed.slot->feed = &feed;
    return s.run();
}

// Through the thread's compiled statements: a text run again (a sale's rows,
// a maintenance step) is not compiled again.
int LocalDatabase::exec(const QString& sql, const QVariantList& binds) {
    LocalStatement& s = statement(sql);
    // Checked before binding, since a place without a value would run as null without a word.
    if (binds.size() != s.parameterCount()) throw LocalTableError(QStringLiteral("Parameter count mismatch"));
    for (int i = 0; i < int(binds.size()); ++i) s.bind(i + 1, binds[i]);
    return s.run();
}

// Each text is shown to the hook before the first one runs, so a fault named for the last
// statement stops them all.
void LocalDatabase::execAll(const QStringList& statements) {
    for (const QString& sql : statements) checkFault(sql);
    const QByteArray text = statements.join(QLatin1String(";\n")).toUtf8();
    sqlite3* handle = threadStatements().handle;
    // Stops at the first statement that fails, and those before it stay done. A caller that wants
    // all or nothing holds a LocalTransaction around the call, as createTable does.
    if (sqlite3_exec(handle, text.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw LocalTableError(QString::fromUtf8(sqlite3_errmsg(handle)));
}

bool LocalDatabase::tableExists(const QString& table) {
    auto r = select(*this, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                    {table});
    return !r.isEmpty() && r[0][0].toInt() > 0;
}

void LocalDatabase::setFaultHook(FaultHook hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = std::move(hook);
    // Set after the hook is stored, so a thread that sees the flag also finds the hook.
    hooked_.store(bool(hook_), std::memory_order_release);
}

void LocalDatabase::checkFault(const QString& sql) const {
    // With no hook set, a statement costs one atomic read here and no lock.
    if (!hooked_.load(std::memory_order_acquire)) return;
    // The hook is copied out and called without the lock, so it may use the database itself.
    FaultHook h;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        h = hook_;
    }
    if (!h) return;
    const QString e = h(sql);
    // An empty answer lets the statement run; other text becomes the error's message.
    if (!e.isEmpty()) throw LocalTableError(e);
}

// -------------------------------------------------------------- statement

LocalStatement::LocalStatement(LocalDatabase& db, sqlite3* handle, const QString& text)
    : db_(db), handle_(handle), text_(text) {
    // The flag tells the engine that the statement will be kept for long, so it takes its memory
    // accordingly.
    stmt_ = PrepareOneLocalStatement(handle_, text, SQLITE_PREPARE_PERSISTENT);
    // One text for each parameter, position 1 at index 0. The size also serves as the range for
    // the text binds.
    held_.resize(size_t(sqlite3_bind_parameter_count(stmt_)));
}

LocalStatement::~LocalStatement() { sqlite3_finalize(stmt_); }

void LocalStatement::check(int rc) const {
    if (rc == SQLITE_OK) return;
    // Has its own message because the text binds report this code without having asked the engine,
    // whose last message would then speak of something else.
    if (rc == SQLITE_RANGE) throw LocalTableError(QStringLiteral("No parameter at that position"));
    throw LocalTableError(QString::fromUtf8(sqlite3_errmsg(handle_)));
}

void LocalStatement::bind(int position, int value) { check(sqlite3_bind_int(stmt_, position, value)); }

void LocalStatement::bind(int position, double value) { check(sqlite3_bind_double(stmt_, position, value)); }

// The engine lets go of its values first: bound texts are not copied, and it would otherwise point
// into memory freed by the next two lines.
void LocalStatement::clearBindings() {
    sqlite3_clear_bindings(stmt_);
    for (QString& t : held_) t = QString();
    for (QByteArray& t : heldUtf8_) t = QByteArray();
}

void LocalStatement::bindUtf8(int position, const QByteArray& utf8) {
    if (position < 1 || size_t(position) > held_.size()) check(SQLITE_RANGE);
    // Made at the first UTF-8 bind, so statements that never use one carry no second list.
    if (heldUtf8_.empty()) heldUtf8_.resize(held_.size());
    QByteArray& held = heldUtf8_[size_t(position - 1)];
    // The shared copy keeps the bytes alive until the place is bound again or cleared, which is
    // what allows SQLITE_STATIC below.
    held = utf8;
    check(sqlite3_bind_text(stmt_, position, held.constData(), int(held.size()), SQLITE_STATIC));
}

void LocalStatement::bind(int position, const QString& value) {
    if (position < 1 || size_t(position) > held_.size()) check(SQLITE_RANGE);
    // A null text is stored as an empty one, as every other path stores it.
    QString& held = held_[size_t(position - 1)];
    held = value.isNull() ? QString(QLatin1String("")) : value;
    // The engine wants the length in bytes, two for each UTF-16 unit: a text of 5 units is passed
    // as 10. The pointer leads into held, which outlives the run.
    check(sqlite3_bind_text16(stmt_, position, held.utf16(), int(held.size() * qsizetype(sizeof(QChar))),
                              SQLITE_STATIC));
}

void LocalStatement::bind(int position, const QVariant& value) {
    // The kinds a row's values nearly always are go to the engine as below,
    // read in place: no copy of the value and no conversion of it.
    const void* held = value.constData();
    switch (value.typeId()) {
    case QMetaType::Int: check(sqlite3_bind_int(stmt_, position, *static_cast<const int*>(held))); return;
    case QMetaType::Double: check(sqlite3_bind_double(stmt_, position, *static_cast<const double*>(held))); return;
    case QMetaType::LongLong:
        check(sqlite3_bind_int64(stmt_, position, *static_cast<const qlonglong*>(held)));
        return;
    case QMetaType::QString: bind(position, *static_cast<const QString*>(held)); return;
    case QMetaType::QByteArray: {
        const QByteArray& b = *static_cast<const QByteArray*>(held);
        // The engine copies the bytes here, since no member keeps a blob alive for the run.
        check(sqlite3_bind_blob(stmt_, position, b.constData(), int(b.size()), SQLITE_TRANSIENT));
        return;
    }
    default: break;
    }
    // Dates, times and booleans arrive here and leave as text or as 0 and 1.
    const QVariant v = storable(value);
    if (!v.isValid() || v.isNull()) {
        check(sqlite3_bind_null(stmt_, position));
        return;
    }
    // The engine types the driver gives each kind of value.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Bool: check(sqlite3_bind_int(stmt_, position, v.toInt())); break;
    case QMetaType::Double: check(sqlite3_bind_double(stmt_, position, v.toDouble())); break;
    // An unsigned value goes through 64 bits, so 4294967295 is stored as itself and not as -1.
    case QMetaType::UInt:
    case QMetaType::LongLong: check(sqlite3_bind_int64(stmt_, position, v.toLongLong())); break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        check(sqlite3_bind_blob(stmt_, position, b.constData(), int(b.size()), SQLITE_TRANSIENT));
        break;
    }
    case QMetaType::QString: bind(position, *static_cast<const QString*>(v.constData())); break;
    // Kinds without a case of their own are stored as their text, an unsigned 64-bit number as its
    // decimal digits.
    default: bind(position, v.toString()); break;
    }
}

void LocalStatement::bind(const QString& name, const QVariant& value) {
    // A short name of plain letters is spelt in place, ':' first: the same
    // bytes its UTF-8 gives, without a text made for the colon and another
    // for the bytes at every bind.
    char spelt[64];
    // The place where the name's first character goes: 0 when it brings its own ':', otherwise 1,
    // which leaves room for one.
    const qsizetype colon = name.startsWith(QLatin1Char(':')) ? 0 : 1;
    // Leaves a byte for the closing zero: 62 letters without a colon take 63 bytes and the zero
    // fills the 64th. Longer names take the slower way below.
    bool plain = name.size() + colon < qsizetype(sizeof spelt);
    for (qsizetype i = 0; plain && i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // A zero would end the name early in the engine's eyes, and from 0x80 on the UTF-8 form is
        // more than one byte.
        plain = c != 0 && c < 0x80;
        spelt[colon + i] = char(c);
    }
    if (plain) {
        spelt[0] = ':';
        spelt[colon + name.size()] = '\0';
        // The engine answers 0 for a name the statement does not have, and the value is then
        // ignored.
        const int at = sqlite3_bind_parameter_index(stmt_, spelt);
        if (at > 0) bind(at, value);
        return;
    }
    const QByteArray n = (colon ? QLatin1Char(':') + name : name).toUtf8();
    const int at = sqlite3_bind_parameter_index(stmt_, n.constData());
    if (at > 0) bind(at, value);
}

// Every run ends reset and unbound, whatever it ends with.
struct LocalStatement::Reset {
    LocalStatement& s;
    ~Reset() {
        // The reset comes first: it ends the run and the read it holds, after which the bound
        // values can be let go.
        sqlite3_reset(s.stmt_);
        s.clearBindings();
    }
};

int LocalStatement::run(KeyConflict onConflict) {
    // Made before the hook is asked, so a fault thrown there also leaves the statement unbound for
    // its next user.
    Reset reset{*this};
    db_.checkFault(text_);
    int rc = sqlite3_step(stmt_);
    while (rc == SQLITE_ROW) rc = sqlite3_step(stmt_);
    // The count is taken before Reset acts. It means something only after an INSERT, UPDATE or
    // DELETE; other statements leave the engine's earlier number standing.
    if (rc == SQLITE_DONE) return sqlite3_changes(handle_);
    // The plain code says only that some constraint failed. The extended one tells a key or unique
    // clash, which the caller may have answered with -1, from others such as NOT NULL, which
    // throw.
    const int extended = sqlite3_extended_errcode(handle_);
    if (onConflict == KeyConflict::Answer &&
        (extended == SQLITE_CONSTRAINT_PRIMARYKEY || extended == SQLITE_CONSTRAINT_UNIQUE))
        return -1;
    // The message is made before Reset runs as the exception leaves, so it still speaks of this
    // failure.
    throw LocalTableError(QString::fromUtf8(sqlite3_errmsg(handle_)));
}

QVariantList LocalStatement::currentRow() const {
    const int columns = sqlite3_column_count(stmt_);
    QVariantList row;
    row.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        // Goes by the kind of the value stored in this row, not by the column's declared type; two
        // rows can give different kinds for one column.
        switch (sqlite3_column_type(stmt_, c)) {
        case SQLITE_INTEGER: row << QVariant(qint64(sqlite3_column_int64(stmt_, c))); break;
        case SQLITE_FLOAT: row << QVariant(sqlite3_column_double(stmt_, c)); break;
        case SQLITE_TEXT:
            row << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c)),
                                              sqlite3_column_bytes(stmt_, c)));
            break;
        case SQLITE_BLOB: {
            const char* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, c));
            row << QVariant(QByteArray(bytes, sqlite3_column_bytes(stmt_, c)));
            break;
        }
        // NULL becomes an invalid variant, which storable and bind turn into NULL again.
        default: row << QVariant(); break;
        }
    }
    return row;
}

bool LocalStatement::firstRow(QVariantList& row) {
    Reset reset{*this};
    db_.checkFault(text_);
    const int rc = sqlite3_step(stmt_);
    // No row is not an error; the caller's list keeps what it held.
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) throw LocalTableError(QString::fromUtf8(sqlite3_errmsg(handle_)));
    // Copied out before Reset ends the run, after which the engine's pointers to the row are no
    // longer good.
    row = currentRow();
    return true;
}

QList<QVariantList> LocalStatement::allRows() {
    Reset reset{*this};
    db_.checkFault(text_);
    QList<QVariantList> rows;
    int rc = sqlite3_step(stmt_);
    // Ends on any code but a row; the line below tells the proper end from a failure, so a partly
    // read list is not returned.
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt_)) rows << currentRow();
    if (rc != SQLITE_DONE) throw LocalTableError(QString::fromUtf8(sqlite3_errmsg(handle_)));
    return rows;
}

QVariant LocalStatement::lastInsertId() const {
    // The engine keeps this per connection, so another insert on this thread replaces it; read it
    // straight after the run. 0 means that nothing was inserted yet.
    const sqlite3_int64 id = sqlite3_last_insert_rowid(handle_);
    return id ? QVariant(qint64(id)) : QVariant();
}

// ------------------------------------------------------------- transaction

LocalTransaction::LocalTransaction(LocalDatabase& db) : db_(db) {
    name_ = QStringLiteral("sp%1").arg(++savepointCounter);
    QSqlQuery q(db_.connection());
    // A savepoint opened outside a transaction starts one, and one opened inside it nests. That is
    // why createTable and rebuild can hold their own while a caller holds another.
    if (!q.exec(QStringLiteral("SAVEPOINT ") + name_)) throw LocalTableError(engineError(q.lastError()));
}

LocalTransaction::~LocalTransaction() {
    if (done_) return;
    // Asks for the calling thread's connection, so a transaction has to end on the thread that
    // began it.
    QSqlQuery q(db_.connection());
    // Rolling back undoes the work but leaves the savepoint open; the RELEASE after it takes it
    // away. Failures are not reported, since a destructor must not throw.
    q.exec(QStringLiteral("ROLLBACK TO ") + name_);
    q.exec(QStringLiteral("RELEASE ") + name_);
}

void LocalTransaction::commit() {
    QSqlQuery q(db_.connection());
    // Only the outermost release writes to the file; an inner one hands its work to the savepoint
    // around it. If it throws, done_ stays false and the destructor rolls back.
    if (!q.exec(QStringLiteral("RELEASE ") + name_)) throw LocalTableError(engineError(q.lastError()));
    done_ = true;
}

// ------------------------------------------------------------------- query

LocalQuery::LocalQuery(LocalDatabase& db) : db_(db) {}
LocalQuery::~LocalQuery() = default;

// Mixes in each 16-bit unit and lets the product wrap at 32 bits. Case counts, as it does in the
// comparison of names.
uint32_t LocalQuery::Binds::hashOf(const QString& name) {
    uint32_t h = 2166136261u;
    for (QChar c : name) h = (h ^ c.unicode()) * 16777619u;
    return h;
}

void LocalQuery::Binds::clear() {
    values_.clear();
    // The slots are emptied but keep their number, so filling the binds again with as many names
    // needs no rebuild.
    std::fill(slots_.begin(), slots_.end(), -1);
}

// The count has to be a power of two, or the mask would not reach all slots. It starts at 128 and
// only doubles.
void LocalQuery::Binds::reindex(size_t count) {
    slots_.assign(count, -1);
    const size_t mask = count - 1;
    for (size_t i = 0; i < values_.size(); ++i) {
        size_t at = hashOf(values_[i].first) & mask;
        while (slots_[at] >= 0) at = (at + 1) & mask;
        slots_[at] = int32_t(i);
    }
}

void LocalQuery::Binds::set(const QString& name, QVariant value) {
    if (slots_.empty()) slots_.assign(128, -1);
    const size_t mask = slots_.size() - 1;
    size_t at = hashOf(name) & mask;
    // Steps to the next slot while another name sits there: a hash of 130 with mask 127 starts at
    // slot 2, then tries 3. Names are never removed singly, so the first empty slot proves that
    // the name is absent.
    for (; slots_[at] >= 0; at = (at + 1) & mask) {
        auto& entry = values_[size_t(slots_[at])];
        if (entry.first == name) {
            entry.second = std::move(value);
            return;
        }
    }
    slots_[at] = int32_t(values_.size());
    // The 65th name in 128 slots goes over the half (130 > 128), and the slots are laid out again
    // over 256.
    values_.emplace_back(name, std::move(value));
    // Kept at most half full, so every probe ends soon.
    if (values_.size() * 2 > slots_.size()) reindex(slots_.size() * 2);
}

// The pointer leads into the list of values, so it is good only until the next set() or clear().
const QVariant* LocalQuery::Binds::find(const QString& name) const {
    if (slots_.empty()) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t at = hashOf(name) & mask; slots_[at] >= 0; at = (at + 1) & mask) {
        const auto& entry = values_[size_t(slots_[at])];
        if (entry.first == name) return &entry.second;
    }
    return nullptr;
}

void LocalQuery::clear() {
    sql_.clear();
    binds_.clear();
}

void LocalQuery::bind(const QString& name, const QVariant& value) {
    // Names are kept without their colon, the form bindAll looks them up in, so "x" and ":x" are
    // one value.
    binds_.set(name.startsWith(QLatin1Char(':')) ? name.mid(1) : name, storable(value));
}

namespace {

bool isPlaceholderChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// The parameter names of a statement as the driver reads them (":name", not
// after another ':'), each once. Names inside quotes come along too; binding
// a name the driver does not know does nothing.
QStringList placeholdersOf(const QString& text) {
    QStringList out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        // In "A = :id OR B = ::id2" only ":id" is taken: the first of the two colons is followed
        // by no name character, and the second stands after a colon.
        if (text[i] != QLatin1Char(':') || (i > 0 && text[i - 1] == QLatin1Char(':')) || !isPlaceholderChar(text[i + 1]))
            continue;
        qsizetype end = i + 2;
        while (end < n && isPlaceholderChar(text[end])) ++end;
        const QString name = text.mid(i, end - i);
        if (!out.contains(name)) out << name;
        // The loop's own step then lands on the character after the name.
        i = end - 1;
    }
    return out;
}

} // namespace

void LocalQuery::keep(Statement&& s) {
    if (!s.query) return;
    // Ends the read and gives the rows back, but keeps the compiled text for the next use.
    s.query->finish();
    kept_.push_back(std::move(s));
    // The list is in order of keeping, so the front is the one put aside longest ago.
    if (kept_.size() > KeptStatements) kept_.erase(kept_.begin());
}

void LocalQuery::ensurePrepared(const QString& text) {
    const quint64 generation = LocalDatabase::connectionGeneration();
    const void* thread = QThread::currentThread();
    // A statement belongs to one connection, and a connection to one thread, so a change in either
    // makes it useless.
    auto usable = [&](const Statement& s) { return s.query && s.generation == generation && s.thread == thread; };
    if (prepared_ && current_.text == text && usable(current_)) return;
    prepared_ = false;
    // The statement in use is put aside and not thrown away, so a query that alternates between a
    // few texts compiles each of them once.
    keep(std::move(current_));
    current_ = Statement{};
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
        if (it->text != text) continue;
        Statement s = std::move(*it);
        // Turns the reverse iterator into the forward one for the same element, which is what
        // erase takes.
        kept_.erase(std::next(it).base());
        if (usable(s)) {
            current_ = std::move(s);
            prepared_ = true;
            return;
        }
        // The stale statement is already out of the list and goes here; the erase has also made
        // the iterators unusable, so the search cannot go on.
        break;
    }
    Statement s;
    s.query = std::make_unique<QSqlQuery>(db_.connection());
    // The query only ever steps forward: the driver keeps no copy of the
    // rows already read.
    s.query->setForwardOnly(true);
    // On a throw the query is left with no current statement and prepared_ false, ready for
    // another text.
    if (!s.query->prepare(text)) throw LocalTableError(engineError(s.query->lastError()));
    s.text = text;
    s.placeholders = placeholdersOf(text);
    // The names without their colon are cut once here and not at every run.
    for (const QString& p : s.placeholders) s.keys << p.mid(1);
    s.thread = thread;
    // Opening the connection just now counts as a change.
    s.generation = LocalDatabase::connectionGeneration();
    current_ = std::move(s);
    prepared_ = true;
}

// Joins the lines just as execute() does, so the run that follows finds the same text and does not
// compile again.
void LocalQuery::Prepare() { ensurePrepared(sql_.join(QLatin1Char('\n'))); }

void LocalQuery::UnPrepare() {
    // The statement goes to the kept ones, so the same text can be taken back later without
    // compiling.
    keep(std::move(current_));
    current_ = Statement{};
    prepared_ = false;
    open_ = false;
    eof_ = true;
}

void LocalQuery::Close() {
    if (current_.query) current_.query->finish();
    open_ = false;
    eof_ = true;
}

// A value left from an earlier statement of the same query and not named by
// this one is not an error; a name with no value runs as null.
void LocalQuery::bindAll() {
    QSqlQuery& q = *current_.query;
    for (qsizetype i = 0; i < current_.placeholders.size(); ++i) {
        const QVariant* v = binds_.find(current_.keys[i]);
        // Each name is bound at every run, or the value of the run before would remain in a place
        // that has none now.
        q.bindValue(current_.placeholders[i], v ? *v : QVariant());
    }
}

// Prepares the SQL text (or takes its kept statement back), binds the values
// and executes it.
QSqlQuery& LocalQuery::execute() {
    const QString text = sql_.join(QLatin1Char('\n'));
    db_.checkFault(text);
    ensurePrepared(text);
    bindAll();
    QSqlQuery& q = *current_.query;
    if (!q.exec()) throw LocalTableError(engineError(q.lastError()));
    return q;
}

int LocalQuery::ExecStatement(LocalStatement& s, LocalStatement::KeyConflict onConflict) {
    Close();
    rowsAffected_ = 0;
    // Cleared before the run, so a throw leaves no count or id from an earlier statement.
    lastId_ = QVariant();
    const int n = s.run(onConflict);
    // A key clash that was answered with -1 counts as no rows here, while the caller still gets
    // the -1.
    rowsAffected_ = std::max(n, 0);
    lastId_ = s.lastInsertId();
    return n;
}

void LocalQuery::ExecSQL() {
    QSqlQuery& q = execute();
    // Both are read before finish() ends the statement.
    rowsAffected_ = q.numRowsAffected();
    lastId_ = q.lastInsertId();
    q.finish();
}

void LocalQuery::Open() {
    QSqlQuery& q = execute();
    columns_ = q.record();
    open_ = true;
    // Stands on the first row at once, so callers loop on the end flag and then Next(). A result
    // without rows is open and at its end from the start.
    eof_ = !q.next();
}

void LocalQuery::Next() {
    if (!open_ || eof_) return;
    eof_ = !current_.query->next();
}

QVariant LocalQuery::field(const QString& name) const {
    if (!open_ || eof_) throw LocalTableError(QStringLiteral("No current row"));
    // Looks the name up at each call; in a long loop the overload with an index saves that.
    const int i = columns_.indexOf(name);
    if (i < 0) throw LocalTableError(QStringLiteral("Field '%1' not found").arg(name));
    return current_.query->value(i);
}

QVariant LocalQuery::field(int index) const {
    if (!open_ || eof_) throw LocalTableError(QStringLiteral("No current row"));
    return current_.query->value(index);
}

// ------------------------------------------------------------------- table

LocalTable::LocalTable(LocalDatabase& db, const QString& tableName) : db_(db), name_(tableName) {}
LocalTable::~LocalTable() = default;

bool LocalTable::exists() const { return db_.tableExists(name_); }

void LocalTable::loadFieldDefs() {
    fieldDefs.clear();
    for (const DiskColumn& c : diskColumns(db_, name_)) fieldDefs << c.def;
}

void LocalTable::loadIndexDefs() {
    indexDefs.clear();
    const auto cols = diskColumns(db_, name_);
    QStringList pk;
    for (const DiskColumn& c : cols)
        if (c.pk) pk << c.def.name;
    // The primary index is listed first and has an empty name, which is how findIndex and
    // dropIndex are asked for it.
    if (!pk.isEmpty()) indexDefs << IndexDef{QString(), pk.join(QLatin1Char(';')), ixPrimary | ixUnique};
    indexDefs << diskSecondaryIndexes(db_, name_);
}

// The pointer leads into the list and is good only until fieldDefs changes.
const FieldDef* LocalTable::findField(const QString& name) const {
    for (const FieldDef& f : fieldDefs)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

const IndexDef* LocalTable::findIndex(const QString& name) const {
    for (const IndexDef& ix : indexDefs)
        if (ix.name.compare(name, Qt::CaseInsensitive) == 0) return &ix;
    return nullptr;
}

QString LocalTable::createSql(const QString& name, const QList<FieldDef>& fields, const QString& primaryField) const {
    // A numbered column has to be the key, so when there is one anywhere in the list, primaryField
    // is not used.
    const bool anyAutoInc =
        std::any_of(fields.begin(), fields.end(), [](const FieldDef& x) { return x.type == FieldType::AutoInc; });
    bool keyGiven = false;
    QStringList cols;
    for (const FieldDef& f : fields) {
        QString c = quoteName(f.name) + QLatin1Char(' ') + sqlTypeOf(f);
        // ID as AutoInc and Name as Char of 30 give "ID" INTEGER PRIMARY KEY AUTOINCREMENT, "Name"
        // CHAR(30). A second AutoInc field becomes a plain INTEGER.
        if (f.type == FieldType::AutoInc && !keyGiven) {
            // SQLite numbers only its one INTEGER PRIMARY KEY column.
            c += QLatin1String(" PRIMARY KEY AUTOINCREMENT");
            keyGiven = true;
        } else if (!anyAutoInc && !keyGiven && !primaryField.isEmpty() &&
                   f.name.compare(primaryField, Qt::CaseInsensitive) == 0) {
            c += QLatin1String(" PRIMARY KEY");
            keyGiven = true;
        }
        cols << c;
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(name), cols.join(QLatin1String(", ")));
}

void LocalTable::createTable() {
    if (fieldDefs.isEmpty()) throw LocalTableError(QStringLiteral("Table %1 has no field definitions").arg(name_));
    QString primary;
    for (const IndexDef& ix : indexDefs)
        if (ix.options & ixPrimary) primary = splitFields(ix.fields).value(0);
    // An existing table of this name goes with its rows and indexes; this makes the table anew and
    // does not alter it.
    QStringList statements{QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteName(name_)),
                           createSql(name_, fieldDefs, primary)};
    for (const IndexDef& ix : indexDefs)
        if (!(ix.options & ixPrimary)) statements << indexSql(name_, ix);
    // Without it, a failing CREATE would leave the old table already dropped.
    LocalTransaction t(db_);
    db_.execAll(statements);
    t.commit();
}

void LocalTable::dropTable() { run(db_, QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteName(name_)), {}); }

void LocalTable::rebuild(const QList<FieldDef>& fields, const QString& primaryField, const QStringList& copyColumns) {
    // Read before the old table is dropped, because its indexes go with it.
    const QList<IndexDef> secondary = diskSecondaryIndexes(db_, name_);
    const QString temp = name_ + QStringLiteral("__rebuild");
    LocalTransaction t(db_);
    run(db_, QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteName(temp)), {});
    run(db_, createSql(temp, fields, primaryField), {});
    QStringList q;
    for (const QString& c : copyColumns) q << quoteName(c);
    // With nothing to copy, the new table starts empty.
    if (!q.isEmpty()) {
        const QString cols = q.join(QLatin1String(", "));
        // A key column left out of the copy is numbered by the engine as rows arrive, so the rowid
        // order gives the new numbers in the old order of the rows.
        run(db_, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid").arg(quoteName(temp), cols, quoteName(name_)), {});
    }
    run(db_, QStringLiteral("DROP TABLE %1").arg(quoteName(name_)), {});
    // Possible only now that the old table has given its name up. The indexes follow after it,
    // since their stored names and the table they name use the final one.
    run(db_, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteName(temp), quoteName(name_)), {});
    for (const IndexDef& ix : secondary) {
        // An index on a column that the new table lacks is left out, since creating it would fail
        // and undo the whole rebuild.
        bool ok = true;
        for (const QString& f : splitFields(ix.fields))
            ok = ok && std::any_of(fields.begin(), fields.end(), [&](const FieldDef& d) { return d.name.compare(f, Qt::CaseInsensitive) == 0; });
        if (ok) run(db_, indexSql(name_, ix), {});
    }
    t.commit();
}

void LocalTable::addPrimaryIndex(const QString& field) {
    const auto cols = diskColumns(db_, name_);
    QList<FieldDef> fields;
    QStringList names;
    for (const DiskColumn& c : cols) { fields << c.def; names << c.def.name; }
    // SQLite cannot add a primary key to an existing table. Rows with duplicate values in the
    // field make the copy fail, and the old table then stays as it was.
    rebuild(fields, field, names);
}

void LocalTable::addColumn(const FieldDef& f) {
    // ALTER TABLE cannot add a key column, so the table is built anew. The new field is not among
    // the copied names, which leaves the engine to number the rows.
    if (f.type == FieldType::AutoInc) {
        const auto cols = diskColumns(db_, name_);
        QList<FieldDef> fields;
        QStringList names;
        for (const DiskColumn& c : cols) {
            FieldDef d = c.def;
            // Two numbered columns cannot be; the old one keeps its values as plain integers.
            if (d.type == FieldType::AutoInc) d.type = FieldType::Integer;
            fields << d;
            names << d.name;
        }
        fields << f;
        rebuild(fields, f.name, names);
        return;
    }
    run(db_, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(quoteName(name_), quoteName(f.name), sqlTypeOf(f)), {});
}

void LocalTable::dropColumn(const QString& name) {
    // The engine refuses a column that is the key or part of an index, and the call then throws.
    run(db_, QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(quoteName(name_), quoteName(name)), {});
}

void LocalTable::createIndex(const QString& indexName, const QString& fields, int options) {
    run(db_, indexSql(name_, IndexDef{indexName, fields, options}), {});
}

void LocalTable::dropIndex(const QString& indexName) {
    // An empty name stands for the primary index, as loadIndexDefs lists it.
    if (!indexName.isEmpty()) {
        run(db_, QStringLiteral("DROP INDEX %1").arg(quoteName(storedIndexName(name_, indexName))), {});
        return;
    }
    const auto cols = diskColumns(db_, name_);
    if (std::none_of(cols.begin(), cols.end(), [](const DiskColumn& c) { return c.pk; }))
        throw LocalTableError(QStringLiteral("Table %1 has no primary index").arg(name_));
    QList<FieldDef> fields;
    QStringList names;
    for (const DiskColumn& c : cols) {
        FieldDef d = c.def;
        // Left as AutoInc, the field would be made the key again by createSql, although no key is
        // asked for.
        if (d.type == FieldType::AutoInc) d.type = FieldType::Integer;
        fields << d;
        names << d.name;
    }
    rebuild(fields, QString(), names);
}

void LocalTable::replaceKeyWithAutoInc(const QString& column) {
    const auto cols = diskColumns(db_, name_);
    QList<FieldDef> fields;
    QStringList all, others;
    bool found = false;
    for (const DiskColumn& c : cols) {
        FieldDef d = c.def;
        if (d.name.compare(column, Qt::CaseInsensitive) == 0) {
            d.type = FieldType::AutoInc;
            found = true;
        } else {
            if (d.type == FieldType::AutoInc) d.type = FieldType::Integer;
            others << d.name;
        }
        fields << d;
        all << d.name;
    }
    // Thrown before a transaction is begun or anything is changed.
    if (!found) throw LocalTableError(QStringLiteral("Field '%1' not found in %2").arg(column, name_));
    // Keeps both attempts together: a failed rebuild rolls back its own savepoint only, and the
    // second then starts from the old table.
    LocalTransaction outer(db_);
    try {
        // Numbers kept when they can be keys; duplicates or odd values mean
        // the rows are numbered afresh.
        rebuild(fields, column, all);
    } catch (const LocalTableError&) {
        // The column is left out of the copy, so keys 4, 4 and 9, which fail above, become 1, 2
        // and 3.
        rebuild(fields, column, others);
    }
    outer.commit();
}

void LocalTable::batchCopyFrom(LocalTable& source) {
    // Fields set beforehand are kept and decide the new table's shape; otherwise the source's
    // fields and indexes are taken over.
    if (fieldDefs.isEmpty()) {
        source.loadFieldDefs();
        source.loadIndexDefs();
        fieldDefs = source.fieldDefs;
        indexDefs = source.indexDefs;
    }
    LocalTransaction t(db_);
    // Replaces a table of this name that is already there; if the copy after it fails, the
    // transaction brings the old one back.
    createTable();
    appendRowsFrom(source);
    t.commit();
}

// Both tables are read through this table's database, so the source has to lie in the same one.
void LocalTable::appendRowsFrom(LocalTable& source) {
    const auto mine = diskColumns(db_, name_);
    const auto theirs = diskColumns(db_, source.tableName());
    QStringList common;
    for (const DiskColumn& m : mine)
        for (const DiskColumn& s : theirs)
            if (m.def.name.compare(s.def.name, Qt::CaseInsensitive) == 0) common << quoteName(m.def.name);
    // No column in common means nothing to copy, which is not an error.
    if (common.isEmpty()) return;
    const QString cols = common.join(QLatin1String(", "));
    run(db_, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid").arg(quoteName(name_), cols, quoteName(source.tableName())), {});
}

void LocalTable::emptyTable() { run(db_, QStringLiteral("DELETE FROM %1").arg(quoteName(name_)), {}); }

// ------------------------------------------------------------------ cursor

int LocalTable::columnIndex(const QString& name) const {
    for (int i = 0; i < cols_.size(); ++i)
        if (cols_[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    throw LocalTableError(QStringLiteral("Field '%1' not found in %2").arg(name, name_));
}

void LocalTable::open() {
    const auto cols = diskColumns(db_, name_);
    if (cols.isEmpty()) throw LocalTableError(QStringLiteral("Table does not exist: %1").arg(name_));
    cols_.clear();
    QStringList names;
    QString order = QStringLiteral("rowid");
    pkCol_ = -1;
    for (const DiskColumn& c : cols) {
        if (c.pk) {
            order = quoteName(c.def.name);
            // A whole-number key is the rowid under another name; post() needs its place to find a
            // row whose key was changed. The size is read before the append, so it is this
            // column's index.
            if (c.def.type == FieldType::Integer || c.def.type == FieldType::AutoInc) pkCol_ = int(cols_.size());
        }
        cols_ << c.def;
        names << quoteName(c.def.name);
    }
    rows_.clear();
    // All rows are read into memory at once; changes made elsewhere are not seen until the next
    // open(). The rowid comes first and names the row in later writes.
    for (const auto& r : select(db_, QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY %3").arg(names.join(QLatin1String(", ")), quoteName(name_), order))) {
        Row row;
        row.rowid = r[0].toLongLong();
        row.values = r.mid(1);
        rows_ << row;
    }
    // Set before the filter runs, because the filter reads the row through field(), which needs an
    // open table in Browse.
    open_ = true;
    state_ = State::Browse;
    // Changes logged and not yet applied are dropped by opening again.
    log_.clear();
    if (filter_) {
        QList<Row> kept;
        // The cursor itself is the loop's counter, since the filter sees the current row only.
        for (pos_ = 0; pos_ < rows_.size(); ++pos_)
            if (filter_(*this)) kept << rows_[pos_];
        rows_ = kept;
    }
    pos_ = 0;
}

// The log of cached changes is left alone: applyUpdates can still write it after a close.
void LocalTable::close() {
    open_ = false;
    rows_.clear();
    state_ = State::Browse;
    pos_ = 0;
}

void LocalTable::first() { pos_ = 0; state_ = State::Browse; }
// Moving drops an edit that was not posted. The position stops one past the last row, which is
// what eof() tests.
void LocalTable::next() { if (pos_ < rows_.size()) ++pos_; state_ = State::Browse; }
bool LocalTable::eof() const { return pos_ >= rows_.size(); }

QVariant LocalTable::field(const QString& name) const {
    if (!open_) throw LocalTableError(QStringLiteral("Table %1 is not open").arg(name_));
    const int i = columnIndex(name);
    // While a row is edited or added, reads give the values set so far and not those of the stored
    // row.
    if (state_ != State::Browse) return buffer_.values.value(i);
    if (eof()) throw LocalTableError(QStringLiteral("No current row in %1").arg(name_));
    return rows_[pos_].values.value(i);
}

void LocalTable::edit() {
    if (!open_ || eof()) throw LocalTableError(QStringLiteral("No current row in %1").arg(name_));
    // A copy, so cancel() needs only to change the state and the row in memory is untouched until
    // post().
    buffer_ = rows_[pos_];
    // Marks the columns set since the edit began; post() writes those and no others.
    touched_ = QList<bool>(cols_.size(), false);
    state_ = State::Edit;
}

void LocalTable::append() {
    if (!open_) throw LocalTableError(QStringLiteral("Table %1 is not open").arg(name_));
    buffer_ = Row{};
    buffer_.values = QVariantList(cols_.size());
    touched_ = QList<bool>(cols_.size(), false);
    state_ = State::Insert;
}

QVariant LocalTable::fitValue(int col, const QVariant& v) const {
    const FieldDef& f = cols_[col];
    if (v.isNull()) return v;
    switch (f.type) {
    // Cut here because the engine does not hold a text to its declared length: "Smithson" in a
    // Char of 5 becomes "Smith".
    case FieldType::Char: return v.toString().left(f.size);
    case FieldType::TimeStamp: return storable(v);
    default: return storable(v);
    }
}

void LocalTable::setField(const QString& name, const QVariant& value) {
    if (state_ == State::Browse) throw LocalTableError(QStringLiteral("Table %1 is not in edit or insert mode").arg(name_));
    const int i = columnIndex(name);
    buffer_.values[i] = fitValue(i, value);
    touched_[i] = true;
}

namespace {
// Counts down from 0, so rows added in cached mode get -1, -2 and so on. A negative rowid marks a
// row not yet in the table.
thread_local qint64 tempRowids = 0;
}

// Writes one change to the table: an insert answers its new row, an update
// or delete the row it was given.
qint64 LocalTable::writeChange(const Change& c, qint64 rowid) {
    QStringList q;
    for (const QString& n : c.cols) q << quoteName(n);
    switch (c.kind) {
    case Change::Insert: {
        QVariant id;
        // An empty list of columns is not valid SQL, so a row with nothing set has its own form.
        if (q.isEmpty())
            run(db_, QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(name_)), {}, &id);
        else
            run(db_, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteName(name_), q.join(QLatin1String(", ")),
                QStringList(q.size(), QStringLiteral("?")).join(QLatin1String(", "))), c.values, &id);
        return id.toLongLong();
    }
    case Change::Update: {
        // An edit in which nothing was set writes nothing.
        if (q.isEmpty()) return rowid;
        QStringList sets;
        for (const QString& n : q) sets << n + QLatin1String(" = ?");
        QVariantList b = c.values;
        // The last question mark is the one in the WHERE clause, so the rowid goes after the
        // column values.
        b << rowid;
        run(db_, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoteName(name_), sets.join(QLatin1String(", "))), b);
        return rowid;
    }
    case Change::Delete:
        run(db_, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteName(name_)), {rowid});
        return rowid;
    }
    return rowid;
}

void LocalTable::post() {
    if (state_ == State::Browse) return;
    Change c;
    c.kind = state_ == State::Insert ? Change::Insert : Change::Update;
    c.rowid = buffer_.rowid;
    for (int i = 0; i < cols_.size(); ++i)
        if (touched_[i]) { c.cols << cols_[i].name; c.values << buffer_.values[i]; }
    if (cached_) {
        // The number goes into the logged change and the row in memory alike, so a later edit or
        // delete of this row names the same number.
        if (c.kind == Change::Insert) c.rowid = buffer_.rowid = --tempRowids;
        log_ << c;
    } else {
        const qint64 rid = writeChange(c, c.rowid);
        // An integer key is the rowid itself: a changed key moves the row.
        qint64 rowid = rid;
        if (c.kind == Change::Update && pkCol_ >= 0 && touched_[pkCol_]) rowid = buffer_.values[pkCol_].toLongLong();
        QStringList names;
        for (const FieldDef& f : cols_) names << quoteName(f.name);
        // Reads the row back to show what the table holds now: the number given to a key,
        // defaults, and values the engine converted.
        auto back = select(db_, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid = ?").arg(names.join(QLatin1String(", ")), quoteName(name_)), {rowid});
        // If the row cannot be found again, the values as typed stay in memory.
        if (!back.isEmpty()) {
            buffer_.rowid = back[0][0].toLongLong();
            buffer_.values = back[0].mid(1);
        }
    }
    if (c.kind == Change::Insert) {
        // A new row goes to the end in memory whatever its key, and without asking the filter; the
        // next open() puts it in order.
        rows_ << buffer_;
        pos_ = int(rows_.size()) - 1;
    } else {
        rows_[pos_] = buffer_;
    }
    state_ = State::Browse;
}

void LocalTable::cancel() { state_ = State::Browse; }

void LocalTable::deleteRow() {
    if (!open_ || eof()) throw LocalTableError(QStringLiteral("No current row in %1").arg(name_));
    const qint64 rowid = rows_[pos_].rowid;
    if (cached_) {
        log_ << Change{Change::Delete, rowid, {}, {}};
    } else {
        run(db_, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteName(name_)), {rowid});
    }
    // The row after it moves up into this position, so a loop that deletes must not call next() as
    // well. After the last row the cursor is at the end.
    rows_.removeAt(pos_);
    state_ = State::Browse;
}

bool LocalTable::locate(const QStringList& fields, const QVariantList& values) {
    if (!open_) throw LocalTableError(QStringLiteral("Table %1 is not open").arg(name_));
    QList<int> idx;
    // An unknown field throws here, before a row is looked at.
    for (const QString& f : fields) idx << columnIndex(f);
    for (int r = 0; r < rows_.size(); ++r) {
        bool match = true;
        for (int k = 0; k < idx.size() && match; ++k) {
            const QVariant& have = rows_[r].values[idx[k]];
            const QVariant& want = values.value(k);
            const FieldType t = cols_[idx[k]].type;
            if (t == FieldType::Char || t == FieldType::TimeStamp || t == FieldType::Unknown)
                match = have.toString() == storable(want).toString();
            else
                match = !have.isNull() && have.toDouble() == want.toDouble();
        }
        if (match) {
            pos_ = r;
            state_ = State::Browse;
            return true;
        }
    }
    // Without a match the cursor and an edit under way stay as they were.
    return false;
}

void LocalTable::applyUpdates() {
    if (log_.isEmpty()) return;
    // All the logged changes go in or none do. The log is cleared only after the commit, so after
    // a failure it is still whole.
    LocalTransaction t(db_);
    QHash<qint64, qint64> real;  // temporary rowid of a cached insert -> its row
    for (const Change& c : log_) {
        // A row added as -1 and written as row 57 has its later changes, also logged under -1,
        // sent to 57. This needs the log to be run in its order.
        const qint64 target = c.rowid < 0 ? real.value(c.rowid, 0) : c.rowid;
        const qint64 written = writeChange(c, target);
        if (c.kind == Change::Insert) real[c.rowid] = written;
    }
    t.commit();
    log_.clear();
    if (open_) {
        const int keep = pos_;
        open();
        // The rows were read anew and may be fewer, so the old position is held to the end of the
        // list at most.
        pos_ = std::min(keep, int(rows_.size()));
    }
}

void LocalTable::cancelUpdates() {
    log_.clear();
    // The rows in memory already show the dropped changes, so they are read again from the table.
    if (open_) open();
}

} // namespace platform
