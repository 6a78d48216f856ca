#include "framework/db/pgread.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QTime>
#include <QVarLengthArray>
#include <QtNumeric>
#include <libpq-fe.h>
#include <poll.h>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "framework/db/dialect.h"
#include "framework/db/statementguard.h"

namespace framework::db {

QString NumberedMarkers(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    QChar quote;
    for (QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out;
}

bool RepeatedPlainRead(const QString& sql) {
    constexpr qsizetype kSeenKept = 256;
    thread_local QSet<QString> seen;
    if (seen.contains(sql))
        return true;
    if (seen.size() >= kSeenKept)
        seen.clear();
    seen.insert(sql);
    return false;
}

namespace {

// Type numbers of the server's built-in types.
enum : Oid {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kRegproc = 24, kText = 25, kOid = 26, kXid = 28,
    kCid = 29, kFloat4 = 700, kFloat8 = 701, kAbstime = 702, kReltime = 703, kUnknown = 705, kBpchar = 1042,
    kVarchar = 1043, kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestamptz = 1184, kTimetz = 1266,
    kNumeric = 1700, kVoid = 2278
};

// The kind the driver gives a column of the type.
int valueKind(Oid type) {
    switch (type) {
    case kBool: return QMetaType::Bool;
    case kInt8: return QMetaType::LongLong;
    case kInt2:
    case kInt4:
    case kVoid:
    case kRegproc:
    case kXid:
    case kCid: return QMetaType::Int;
    case kNumeric:
    case kFloat4:
    case kFloat8: return QMetaType::Double;
    case kAbstime:
    case kReltime:
    case kDate: return QMetaType::QDate;
    case kTime:
    case kTimetz: return QMetaType::QTime;
    case kTimestamp:
    case kTimestamptz: return QMetaType::QDateTime;
    case kBytea: return QMetaType::QByteArray;
    default: return QMetaType::QString;
    }
}

// A value as the driver reads it from its text (numbers of any precision
// as doubles, as the director asks of the driver).
QVariant readValue(const PGresult* r, int row, int column, int kind) {
    if (PQgetisnull(r, row, column))
        return QVariant(QMetaType(kind), nullptr);
    const char* val = PQgetvalue(r, row, column);
    const int length = PQgetlength(r, row, column);
    switch (kind) {
    case QMetaType::Bool: return QVariant(bool(val[0] == 't'));
    case QMetaType::QString: return QString::fromUtf8(val, length);
    case QMetaType::LongLong:
        if (val[0] == '-')
            return QByteArray::fromRawData(val, length).toLongLong();
        return QByteArray::fromRawData(val, length).toULongLong();
    case QMetaType::Int: return std::atoi(val);
    case QMetaType::Double: {
        bool ok = false;
        double d = QByteArray::fromRawData(val, length).toDouble(&ok);
        if (!ok) {
            if (qstricmp(val, "NaN") == 0)
                d = qQNaN();
            else if (qstricmp(val, "Infinity") == 0)
                d = qInf();
            else if (qstricmp(val, "-Infinity") == 0)
                d = -qInf();
            else
                return QVariant();
        }
        return d;
    }
    case QMetaType::QDate: return QVariant(QDate::fromString(QString::fromLatin1(val, length), Qt::ISODate));
    case QMetaType::QTime: return QVariant(QTime::fromString(QString::fromLatin1(val, length), Qt::ISODate));
    case QMetaType::QDateTime: {
        QString text = QString::fromLatin1(val, length);
        if (text.size() < 10)
            return QVariant(QDateTime());
        const QChar sign = text[text.size() - 3];
        if (sign == QLatin1Char('-') || sign == QLatin1Char('+'))
            text += QLatin1String(":00");
        return QVariant(QDateTime::fromString(text, Qt::ISODate).toLocalTime());
    }
    case QMetaType::QByteArray: {
        size_t size = 0;
        unsigned char* data = PQunescapeBytea(reinterpret_cast<const unsigned char*>(val), &size);
        QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
        PQfreemem(data);
        return bytes;
    }
    default: return QVariant();
    }
}

// The error of a refused statement as the driver reports it.
QSqlError statementError(PGconn* conn, const PGresult* r, const char* what) {
    QString message = QString::fromUtf8(PQerrorMessage(conn));
    QString code;
    if (r) {
        if (const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE))
            code = QString::fromLatin1(state);
        message = QString::fromUtf8(PQresultErrorMessage(r));
        message += QStringLiteral("(%1)").arg(code);
    }
    return QSqlError(QStringLiteral("QPSQL: ") + QLatin1String(what), message, QSqlError::StatementError, code);
}

// A statement prepared at the protocol level: its name, the types the
// server gave its parameters and the columns of its rows (fixed while it is
// kept; a change of its tables makes the server refuse it, and it is made
// again).
struct TPrepared {
    QByteArray name;
    QVector<Oid> parameters;
    TColumnIndex columns;
};

// The statements prepared on one connection of this thread, by text.
struct TConnectionStatements {
    PGconn* conn = nullptr;
    int backend = 0;
    QHash<QString, std::shared_ptr<TPrepared>> byText;
};
constexpr qsizetype kPreparedLimit = 256;
// libpq takes the server's description of a statement's parameters as lost
// synchronisation beyond 30,000 bytes (four a parameter): a statement with
// more values than this is the driver's.
constexpr size_t kDescribedValues = 7000;

TConnectionStatements& statementsOf(const QString& connection, PGconn* conn) {
    thread_local QHash<QString, TConnectionStatements> all;
    // A thread's connections of closed directors and settings leave their
    // entries behind; past a few, the others are forgotten (a connection
    // still open among them prepares its statements again under new names).
    constexpr qsizetype kConnectionsKept = 8;
    if (all.size() >= kConnectionsKept && !all.contains(connection))
        all.clear();
    TConnectionStatements& s = all[connection];
    // A connection opened again under the same name knows none of them.
    if (s.conn != conn || s.backend != PQbackendPID(conn)) {
        s.byText.clear();
        s.conn = conn;
        s.backend = PQbackendPID(conn);
    }
    return s;
}

// Reads what an earlier statement left unread, as the driver does before
// it sends one.
void clearPending(PGconn* conn) {
    while (PGresult* r = PQgetResult(conn))
        PQclear(r);
}

PGconn* connectionOf(const QSqlDatabase& db) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // The driver names the handle by the structure's own name.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

// True when the session's time zone is UTC, so that a time written in UTC
// is the wall-clock time the server makes of the driver's value.
bool sessionInUtc(PGconn* conn) {
    const char* zone = PQparameterStatus(conn, "TimeZone");
    if (!zone)
        return false;
    for (const char* utc : {"UTC", "Etc/UTC", "GMT", "Etc/GMT", "UCT", "Etc/UCT", "Zulu", "Etc/Zulu", "Universal",
                            "Etc/Universal", "GMT0", "Etc/GMT0", "Etc/GMT+0", "Etc/GMT-0", "Greenwich", "Etc/Greenwich"})
        if (qstricmp(zone, utc) == 0)
            return true;
    return false;
}

void appendTwo(QByteArray& out, int v) {
    out += char('0' + v / 10);
    out += char('0' + v % 10);
}

// The values as the statement's parameters, in the text the server takes
// from the driver's literal alike (the driver writes a value into its
// EXECUTE, where the server turns it into the parameter's type): texts and
// NULL for any type, whole numbers for number and text parameters, other
// numbers for floating and exact-number parameters, date-times for a time
// stamp with zone (and without, when the session runs in UTC), bytes for a
// byte parameter. False for any other pair: the driver binds it then.
struct TBound {
    // Every value's text one after another, each ended by a NUL; values
    // point into it once all are in (a statement binds a dozen values, and a
    // store of its own for each cost more than the statement's other work).
    QByteArray texts;
    QVarLengthArray<qsizetype, 16> at; // where each begins in texts, -1 for NULL
    QVarLengthArray<const char*, 16> values;
    QVarLengthArray<int, 16> lengths;
    QVarLengthArray<int, 16> formats;
    // A text parameter ends at a NUL: one holding a NUL is the driver's.
    bool nulInText = false;
};

void appendNumber(QByteArray& out, qint64 v) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end - digits);
}

// The time in UTC with milliseconds, as the driver writes it (without the
// zone's "Z"); false, with nothing written, for a year not of four digits.
bool appendUtcText(QByteArray& out, const QDateTime& dt) {
    const QDateTime utc = dt.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    if (!date.isValid() || !time.isValid() || date.year() < 1000 || date.year() > 9999)
        return false;
    appendNumber(out, date.year());
    out += '-';
    appendTwo(out, date.month());
    out += '-';
    appendTwo(out, date.day());
    out += 'T';
    appendTwo(out, time.hour());
    out += ':';
    appendTwo(out, time.minute());
    out += ':';
    appendTwo(out, time.second());
    out += '.';
    out += char('0' + time.msec() / 100);
    appendTwo(out, time.msec() % 100);
    return true;
}

// A time of the dialect's as appendUtcText writes it (valid when it could),
// dateTime when the dialect binds the time as a date-time. The rows of one
// document share their time: the last one is kept per thread.
struct TUtcText {
    const TSqlDialect* dialect = nullptr;
    double value = 0;
    bool dateTime = false, null = true, valid = false;
    QByteArray text;
};

const TUtcText& utcText(const TSqlDialect& dialect, double value) {
    thread_local TUtcText last;
    if (last.dialect == &dialect && std::memcmp(&last.value, &value, sizeof value) == 0)
        return last;
    last = TUtcText{&dialect, value, false, true, false, {}};
    const QVariant bound = dialect.BindDateTime(value);
    if (bound.typeId() != QMetaType::QDateTime)
        return last;
    last.dateTime = true;
    const QDateTime dt = bound.toDateTime();
    last.null = bound.isNull() || dt.isNull();
    if (last.null)
        return last;
    last.valid = appendUtcText(last.text, dt);
    return last;
}

bool numberParameter(Oid type) {
    return type == kInt8 || type == kInt4 || type == kInt2 || type == kNumeric || type == kFloat8 || type == kFloat4 ||
           type == kText || type == kVarchar || type == kBpchar;
}

bool bindValues(PGconn* conn, const TSqlDialect& dialect, const TSqlValues& values, const QVector<Oid>& types,
                TBound& bound) {
    const qsizetype n = qsizetype(values.size());
    if (types.size() != n)
        return false;
    bound.texts.clear();
    bound.texts.reserve(16 * n);
    bound.at.resize(n);
    bound.values.resize(n);
    bound.lengths.resize(n);
    bound.formats.resize(n);
    bound.nulInText = false;
    for (qsizetype i = 0; i < n; ++i) {
        const TSqlValue& v = values[size_t(i)];
        const Oid type = types[i];
        bound.formats[i] = 0;
        bound.at[i] = -1;
        bound.lengths[i] = 0;
        if (v.form == TArgForm::Null)
            continue;
        QByteArray& text = bound.texts;
        const qsizetype from = text.size();
        // A whole number is bound as it stands (as BindValue would answer it).
        const TUtcText* utc = v.form == TArgForm::DateTime ? &utcText(dialect, v.value.toDouble()) : nullptr;
        if (v.form == TArgForm::Integer) {
            if (!numberParameter(type))
                return false;
            appendNumber(text, v.value.toLongLong());
        } else if (utc && utc->dateTime) {
            // A time as the date-time case below writes it.
            if (utc->null)
                continue;
            if (type != kTimestamptz && !(type == kTimestamp && sessionInUtc(conn)))
                return false;
            if (!utc->valid)
                return false;
            text += utc->text;
            if (type == kTimestamptz)
                text += 'Z';
        } else {
            const QVariant value = BindValue(dialect, v);
            if (value.isNull())
                continue;
            switch (value.typeId()) {
            case QMetaType::UnknownType:
                continue;
            case QMetaType::QString: {
                const QString s = value.toString();
                if (s.isNull())
                    continue;
                text += s.toUtf8();
                break;
            }
            case QMetaType::LongLong:
                if (!numberParameter(type))
                    return false;
                appendNumber(text, value.toLongLong());
                break;
            case QMetaType::Double: {
                if (type != kFloat8 && type != kFloat4 && type != kNumeric)
                    return false;
                const double d = value.toDouble();
                if (qIsNaN(d))
                    text += "NaN";
                else if (qIsInf(d))
                    text += d < 0 ? "-Infinity" : "Infinity";
                else
                    text += QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
                break;
            }
            case QMetaType::QDateTime: {
                const QDateTime dt = value.toDateTime();
                if (dt.isNull())
                    continue;
                if (type != kTimestamptz && !(type == kTimestamp && sessionInUtc(conn)))
                    return false;
                if (!appendUtcText(text, dt))
                    return false;
                if (type == kTimestamptz)
                    text += 'Z';
                break;
            }
            case QMetaType::QByteArray: {
                if (type != kBytea)
                    return false;
                const QByteArray bytes = value.toByteArray();
                if (bytes.isNull())
                    continue;
                text += bytes;
                bound.formats[i] = 1;
                break;
            }
            default:
                return false;
            }
        }
        bound.at[i] = from;
        bound.lengths[i] = int(text.size() - from);
        if (bound.formats[i] == 0 && std::memchr(text.constData() + from, '\0', size_t(text.size() - from)))
            bound.nulInText = true;
        text += '\0';
    }
    for (qsizetype i = 0; i < n; ++i)
        bound.values[i] = bound.at[i] < 0 ? nullptr : bound.texts.constData() + bound.at[i];
    return true;
}

// Lets the connection's statements go when fewer than room more would fit.
void makeRoom(PGconn* conn, TConnectionStatements& statements, qsizetype room) {
    if (statements.byText.size() + room <= kPreparedLimit)
        return;
    QByteArray drop;
    for (const auto& p : std::as_const(statements.byText))
        drop += "DEALLOCATE " + p->name + "; ";
    statements.byText.clear();
    PQclear(PQexec(conn, drop.constData()));
}

// Sends a pipeline's statements (send) and reads their results up to its
// end; each statement's results end with a null (two in a row: the
// connection is gone). Each result before any refusal goes to take, which
// keeps it by answering true. False, with the error, when a statement was
// refused, the statements could not be sent or the connection went.
template <typename Send, typename Take>
bool runPipeline(PGconn* conn, const char* what, QSqlError& error, Send send, Take take) {
    if (!PQenterPipelineMode(conn)) {
        error = statementError(conn, nullptr, what);
        return false;
    }
    const bool sent = send() && PQpipelineSync(conn);
    bool failed = !sent;
    if (!sent)
        error = statementError(conn, nullptr, what);
    int nulls = 0;
    for (;;) {
        PGresult* r = PQgetResult(conn);
        if (!r) {
            if (!sent || ++nulls > 1) {
                if (!failed)
                    error = statementError(conn, nullptr, what);
                failed = true;
                break;
            }
            continue;
        }
        nulls = 0;
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            break;
        }
        if (status == PGRES_FATAL_ERROR) {
            if (!failed)
                error = statementError(conn, r, what);
            failed = true;
        } else if (!failed && take(r)) {
            continue;
        }
        PQclear(r);
    }
    PQexitPipelineMode(conn);
    return !failed;
}

// Prepares the statement and learns its parameters' types in one round trip.
std::shared_ptr<TPrepared> prepare(PGconn* conn, const TSqlDialect& dialect, TConnectionStatements& statements,
                                   const QString& sql) {
    makeRoom(conn, statements, 1);
    auto p = std::make_shared<TPrepared>();
    // Numbered for the thread, whose connections are its own: a name is
    // never used twice on a connection, even when its entry was forgotten.
    thread_local quint64 next = 0;
    p->name = "corvix_r" + QByteArray::number(++next);
    const QByteArray text = NumberedMarkers(sql).toUtf8();
    QSqlError error;
    // The prepare's result, then the describe's with the parameters' types.
    const bool made = runPipeline(
        conn, "Unable to prepare statement", error,
        [&] {
            return PQsendPrepare(conn, p->name.constData(), text.constData(), 0, nullptr) &&
                   PQsendDescribePrepared(conn, p->name.constData());
        },
        [&](PGresult* r) {
            if (PQresultStatus(r) == PGRES_COMMAND_OK)
                for (int i = 0; i < PQnparams(r); ++i)
                    p->parameters.push_back(PQparamtype(r, i));
            return false;
        });
    if (!made)
        throw TDbException(dialect.Classify(error));
    statements.byText.insert(sql, p);
    return p;
}

// A kept statement the server no longer holds, or whose tables changed under it.
bool staleStatement(const QSqlError& error) {
    return error.nativeErrorCode() == QLatin1String("26000") ||
           error.databaseText().contains(QLatin1String("cached plan"), Qt::CaseInsensitive);
}

// Takes the caller's transaction back to the statement savepoint, which
// stays, fresh; false, with the savepoint gone, when the server refuses.
bool backToStatementGuard(PGconn* conn, const QString& connection) {
    PGresult* back = PQexec(conn, StatementGuardRollback(connection).toUtf8().constData());
    const bool taken = PQresultStatus(back) == PGRES_COMMAND_OK;
    PQclear(back);
    if (!taken)
        StatementGuardGone(connection);
    return taken;
}

TColumnIndex columnsOf(const PGresult* r) {
    QStringList names;
    for (int i = 0; i < PQnfields(r); ++i)
        names << QString::fromUtf8(PQfname(r, i));
    return IndexColumnNames(names);
}

class PostgresCursor final : public TRowCursor {
public:
    PostgresCursor(QSqlDatabase db, PGconn* conn, const TSqlDialect& dialect, QString sql, TSqlValues values)
        : db_(std::move(db)), driver_(db_.driver()), conn_(conn), dialect_(dialect), sql_(std::move(sql)),
          values_(std::move(values)) {}
    ~PostgresCursor() override { PQclear(row_); }

    // Runs the statement: false when its values are left to the driver.
    bool Open() {
        for (int attempt = 0;; ++attempt) {
            clearPending(conn_);
            PQclear(row_);
            row_ = nullptr;
            std::shared_ptr<TPrepared> prepared;
            int sent = 0;
            // Inside a transaction a select without values is kept prepared
            // from its second run on, so its plan is made once (a sale's
            // highest-ID reads). Outside one it goes as its text, as the
            // driver sent it, so that its statement time stays its implicit
            // transaction's; so does one holding a "?" or a ";", which a
            // prepared statement would read otherwise.
            if (values_.empty() && (PQtransactionStatus(conn_) != PQTRANS_INTRANS || sql_.contains(QLatin1Char('?')) ||
                                    sql_.contains(QLatin1Char(';')) || !RepeatedPlainRead(sql_))) {
                sent = PQsendQuery(conn_, sql_.toUtf8().constData());
            } else {
                TConnectionStatements& statements = statementsOf(db_.connectionName(), conn_);
                prepared = statements.byText.value(sql_);
                if (!prepared)
                    prepared = prepare(conn_, dialect_, statements, sql_);
                TBound bound;
                if (!bindValues(conn_, dialect_, values_, prepared->parameters, bound))
                    return false;
                sent = PQsendQueryPrepared(conn_, prepared->name.constData(), int(values_.size()),
                                           bound.values.constData(), bound.lengths.constData(),
                                           bound.formats.constData(), 0);
            }
            if (!sent)
                throw TDbException(dialect_.Classify(statementError(conn_, nullptr, "Unable to send query")));
            PQsetSingleRowMode(conn_);
            row_ = PQgetResult(conn_);
            const ExecStatusType status = row_ ? PQresultStatus(row_) : PGRES_FATAL_ERROR;
            if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
                hasRows_ = true;
                unread_ = status == PGRES_SINGLE_TUPLE;
                more_ = unread_;
                fields_ = PQnfields(row_);
                kinds_.resize(fields_);
                for (int i = 0; i < fields_; ++i)
                    kinds_[i] = valueKind(PQftype(row_, i));
                firstType_ = fields_ ? PQftype(row_, 0) : 0;
                lastType_ = fields_ ? PQftype(row_, fields_ - 1) : 0;
                if (prepared) {
                    if (!prepared->columns.valid)
                        prepared->columns = columnsOf(row_);
                    columns_ = prepared->columns;
                } else {
                    columns_ = columnsOf(row_);
                }
                return true;
            }
            if (status == PGRES_COMMAND_OK) {
                hasRows_ = false;
                const char* tuples = PQcmdTuples(row_);
                affected_ = QByteArray::fromRawData(tuples, qsizetype(std::strlen(tuples))).toInt();
                return true;
            }
            const QSqlError error = statementError(conn_, row_, "Unable to create query");
            PQclear(row_);
            row_ = nullptr;
            clearPending(conn_);
            // A statement the server no longer holds, or whose tables
            // changed under it, is prepared again once.
            const QString code = error.nativeErrorCode();
            const bool stale = prepared && staleStatement(error);
            if (!stale || attempt > 0)
                throw TDbException(dialect_.Classify(error));
            if (PQtransactionStatus(conn_) == PQTRANS_INERROR) {
                // The refusal ended the caller's transaction; the statement
                // savepoint, set since its last write, takes it back to just
                // before this select (which wrote nothing), so that the
                // select can run again in it.
                const QString connection = db_.connectionName();
                if (!InTransactionOn(connection) || !StatementGuardFresh(connection))
                    throw TDbException(dialect_.Classify(error));
                if (!backToStatementGuard(conn_, connection))
                    throw TDbException(dialect_.Classify(error));
            }
            TConnectionStatements& statements = statementsOf(db_.connectionName(), conn_);
            statements.byText.remove(sql_);
            if (code != QLatin1String("26000"))
                PQclear(PQexec(conn_, ("DEALLOCATE " + prepared->name).constData()));
        }
    }

    bool HasRows() const override { return hasRows_; }
    int RowsAffected() const override { return affected_; }
    const TColumnIndex& Columns() const override { return columns_; }

    bool Next() override {
        if (unread_) {
            unread_ = false;
            return true;
        }
        if (!more_)
            return false;
        if (!connected()) {
            more_ = false;
            return false;
        }
        PQclear(row_);
        row_ = PQgetResult(conn_);
        // A result of another shape, or none, is not this statement's: its
        // rows went to a statement run on the connection since.
        if (row_ && PQresultStatus(row_) == PGRES_SINGLE_TUPLE && PQnfields(row_) == fields_ &&
            (fields_ == 0 || (PQftype(row_, 0) == firstType_ && PQftype(row_, fields_ - 1) == lastType_)))
            return true;
        more_ = false;
        if (row_ && PQresultStatus(row_) != PGRES_TUPLES_OK) {
            PQclear(row_);
            row_ = nullptr;
        }
        return false;
    }

    QVariant Value(int column) const override {
        if (!row_ || column < 0 || column >= fields_ || PQntuples(row_) < 1)
            return QVariant();
        return readValue(row_, 0, column, kinds_[column]);
    }

    bool Rerun() override {
        if (!connected() || connectionOf(db_) != conn_)
            return false;
        try {
            return Open() && hasRows_;
        } catch (const TDbException&) {
            return false;
        }
    }

private:
    // The connection is still the one the statement ran on: a connection
    // closed under a live query takes its driver (and libpq's connection)
    // with it.
    bool connected() const { return db_.driver() == driver_ && driver_->isOpen(); }

    QSqlDatabase db_;
    const QSqlDriver* driver_;
    PGconn* conn_;
    const TSqlDialect& dialect_;
    QString sql_;
    TSqlValues values_;
    PGresult* row_ = nullptr;
    bool unread_ = false; // row_ holds a row Next has not moved to yet
    bool more_ = false;   // rows may follow row_
    bool hasRows_ = false;
    int affected_ = 0;
    int fields_ = 0;
    QVarLengthArray<int, 64> kinds_; // each column's kind, by the driver's reading of its type
    Oid firstType_ = 0, lastType_ = 0;
    TColumnIndex columns_;
};

// The whole result of a guarded write: the rows it returned (its keys),
// read as the driver reads a result it fetched whole, or its count. Its
// rows may come one result each (libpq keeps the last select's one-row
// reading for the first statement of a pipeline), the write's own result
// last. Going back to the first row reads the same rows again: the write
// never runs twice.
class PostgresWriteResult final : public TRowCursor {
public:
    PostgresWriteResult(std::vector<PGresult*> results, TColumnIndex columns)
        : results_(std::move(results)), columns_(std::move(columns)) {
        PGresult* last = results_.back();
        hasRows_ = PQresultStatus(last) == PGRES_TUPLES_OK;
        for (int i = 0; i < int(results_.size()); ++i)
            for (int row = 0; row < PQntuples(results_[size_t(i)]); ++row)
                rows_.push_back({i, row});
        if (hasRows_) {
            const PGresult* first = results_.front();
            kinds_.resize(PQnfields(first));
            for (int i = 0; i < kinds_.size(); ++i)
                kinds_[i] = valueKind(PQftype(first, i));
        }
        // The rows written, also beside the keys returned (as the driver counts them).
        const char* tuples = PQcmdTuples(last);
        affected_ = QByteArray::fromRawData(tuples, qsizetype(std::strlen(tuples))).toInt();
    }
    ~PostgresWriteResult() override {
        for (PGresult* r : results_)
            PQclear(r);
    }

    bool HasRows() const override { return hasRows_; }
    int RowsAffected() const override { return affected_; }
    const TColumnIndex& Columns() const override { return columns_; }
    bool Next() override {
        if (!hasRows_ || at_ >= qsizetype(rows_.size()))
            return false;
        return ++at_ < qsizetype(rows_.size());
    }
    QVariant Value(int column) const override {
        if (!hasRows_ || at_ < 0 || at_ >= qsizetype(rows_.size()) || column < 0 || column >= kinds_.size())
            return QVariant();
        const auto [result, row] = rows_[size_t(at_)];
        return readValue(results_[size_t(result)], row, column, kinds_[column]);
    }
    bool Rerun() override {
        at_ = -1;
        return hasRows_;
    }

private:
    std::vector<PGresult*> results_;
    std::vector<std::pair<int, int>> rows_; // each row's result and its place there
    TColumnIndex columns_;
    bool hasRows_ = false;
    int affected_ = 0;
    qsizetype at_ = -1;
    QVarLengthArray<int, 8> kinds_;
};

// The statement kept prepared on the connection, prepared first when it is not.
std::shared_ptr<TPrepared> keptStatement(PGconn* conn, const TSqlDialect& dialect, TConnectionStatements& statements,
                                         const QString& sql) {
    if (std::shared_ptr<TPrepared> p = statements.byText.value(sql))
        return p;
    return prepare(conn, dialect, statements, sql);
}

} // namespace

std::unique_ptr<TRowCursor> OpenPostgresRows(QSqlDatabase& db, const TSqlDialect& dialect, const QString& sql,
                                             const TSqlValues& values) {
    PGconn* conn = connectionOf(db);
    if (!conn)
        return nullptr;
    if (values.size() > kDescribedValues)
        return nullptr;
    auto cursor = std::make_unique<PostgresCursor>(db, conn, dialect, sql, values);
    if (!cursor->Open())
        return nullptr;
    return cursor;
}

} // namespace framework::db

namespace framework::db {

std::unique_ptr<TRowCursor> RunPostgresGuardedWrite(QSqlDatabase& db, const TSqlDialect& dialect, const QString& sql,
                                                    const TSqlValues& values) {
    PGconn* conn = connectionOf(db);
    if (!conn || values.size() > kDescribedValues)
        return nullptr;
    static const QString release = QStringLiteral("RELEASE SAVEPOINT ") + kStatementSavepoint;
    static const QString set = QStringLiteral("SAVEPOINT ") + kStatementSavepoint;
    const QString connection = db.connectionName();
    for (int attempt = 0;; ++attempt) {
        clearPending(conn);
        TConnectionStatements& statements = statementsOf(connection, conn);
        // Room for those of the three still to be prepared first, so that
        // preparing one never lets another of them go.
        makeRoom(conn, statements,
                 qsizetype(!statements.byText.contains(sql)) + qsizetype(!statements.byText.contains(release)) +
                     qsizetype(!statements.byText.contains(set)));
        const std::shared_ptr<TPrepared> write = keptStatement(conn, dialect, statements, sql);
        TBound bound;
        if (!bindValues(conn, dialect, values, write->parameters, bound))
            return nullptr;
        // A text parameter ends at a NUL: such a text is the driver's.
        if (bound.nulInText)
            return nullptr;
        const std::shared_ptr<TPrepared> letGo = keptStatement(conn, dialect, statements, release);
        const std::shared_ptr<TPrepared> setAgain = keptStatement(conn, dialect, statements, set);
        std::vector<PGresult*> answer;
        bool answered = false;
        QSqlError error;
        // One round trip: a refused write skips the two after it, and the
        // transaction waits for the caller's rollback to the savepoint.
        const bool ran = runPipeline(
            conn, "Unable to create query", error,
            [&] {
                return PQsendQueryPrepared(conn, write->name.constData(), int(values.size()), bound.values.constData(),
                                           bound.lengths.constData(), bound.formats.constData(), 0) &&
                       PQsendQueryPrepared(conn, letGo->name.constData(), 0, nullptr, nullptr, nullptr, 0) &&
                       PQsendQueryPrepared(conn, setAgain->name.constData(), 0, nullptr, nullptr, nullptr, 0);
            },
            [&](PGresult* r) {
                if (answered)
                    return false;
                answer.push_back(r);
                answered = PQresultStatus(r) != PGRES_SINGLE_TUPLE;
                return true;
            });
        if (ran && answered) {
            if (PQresultStatus(answer.back()) == PGRES_TUPLES_OK && !write->columns.valid)
                write->columns = columnsOf(answer.back());
            return std::make_unique<PostgresWriteResult>(std::move(answer), write->columns);
        }
        for (PGresult* r : answer)
            PQclear(r);
        // A statement the server no longer holds, or whose tables changed
        // under it, is prepared again once, from the savepoint.
        if (!staleStatement(error) || attempt > 0 || !backToStatementGuard(conn, connection))
            throw TDbException(dialect.Classify(error));
        // Which statement went is not told: all are prepared again.
        if (error.nativeErrorCode() == QLatin1String("26000")) {
            statements.byText.clear();
        } else {
            statements.byText.remove(sql);
            PQclear(PQexec(conn, ("DEALLOCATE " + write->name).constData()));
        }
    }
}

std::optional<std::vector<int>> RunPostgresGuardedWrites(QSqlDatabase& db, const TSqlDialect& dialect,
                                                         const std::vector<std::pair<QString, TSqlValues>>& writes,
                                                         bool commit, bool& ended) {
    ended = false;
    PGconn* conn = connectionOf(db);
    if (!conn)
        return std::nullopt;
    size_t valueCount = 0;
    for (const auto& w : writes)
        valueCount += w.second.size();
    if (valueCount > kDescribedValues)
        return std::nullopt;
    static const QString release = QStringLiteral("RELEASE SAVEPOINT ") + kStatementSavepoint;
    static const QString set = QStringLiteral("SAVEPOINT ") + kStatementSavepoint;
    static const QString commitText = QStringLiteral("COMMIT");
    const QString connection = db.connectionName();
    clearPending(conn);
    TConnectionStatements& statements = statementsOf(connection, conn);
    // Room for all still to be prepared first, so that preparing one never
    // lets another of them go.
    QSet<QString> texts = commit ? QSet<QString>{commitText} : QSet<QString>{release, set};
    for (const auto& w : writes)
        texts.insert(w.first);
    qsizetype missing = 0;
    for (const QString& t : std::as_const(texts))
        missing += qsizetype(!statements.byText.contains(t));
    makeRoom(conn, statements, missing);
    std::vector<std::shared_ptr<TPrepared>> prepared;
    std::vector<TBound> bound(writes.size());
    for (size_t i = 0; i < writes.size(); ++i) {
        prepared.push_back(keptStatement(conn, dialect, statements, writes[i].first));
        if (!bindValues(conn, dialect, writes[i].second, prepared.back()->parameters, bound[i]))
            return std::nullopt;
        // A text parameter ends at a NUL: such a text is the driver's.
        if (bound[i].nulInText)
            return std::nullopt;
    }
    // After the writes: the savepoint let go and set again, or the commit.
    std::vector<std::shared_ptr<TPrepared>> after;
    for (const QString& t : commit ? QStringList{commitText} : QStringList{release, set})
        after.push_back(keptStatement(conn, dialect, statements, t));
    std::vector<int> affected;
    QSqlError error;
    // One result a write, then those of the statements after them.
    const bool ran = runPipeline(
        conn, "Unable to create query", error,
        [&] {
            for (size_t i = 0; i < writes.size(); ++i)
                if (!PQsendQueryPrepared(conn, prepared[i]->name.constData(), int(writes[i].second.size()),
                                         bound[i].values.constData(), bound[i].lengths.constData(),
                                         bound[i].formats.constData(), 0))
                    return false;
            for (const std::shared_ptr<TPrepared>& p : after)
                if (!PQsendQueryPrepared(conn, p->name.constData(), 0, nullptr, nullptr, nullptr, 0))
                    return false;
            return true;
        },
        [&](PGresult* r) {
            if (affected.size() < writes.size()) {
                const char* tuples = PQcmdTuples(r);
                affected.push_back(QByteArray::fromRawData(tuples, qsizetype(std::strlen(tuples))).toInt());
            }
            return false;
        });
    if (!ran) {
        // Every write taken and the transaction gone: the commit was refused.
        ended = commit && affected.size() == writes.size() && PQtransactionStatus(conn) == PQTRANS_IDLE;
        throw TDbException(dialect.Classify(error));
    }
    if (affected.size() != writes.size())
        throw TDbException(dialect.Classify(statementError(conn, nullptr, "Unable to create query")));
    return affected;
}

bool PostgresConnectionLost(const QSqlDatabase& db) {
    PGconn* conn = connectionOf(db);
    if (!conn)
        return false;
    // Nothing is due on an idle connection: what has come is the server's
    // last word (its reason, then the close), taken in without waiting. A
    // close needs a read of its own after the text before it.
    for (int reads = 0; reads < 4 && PQstatus(conn) == CONNECTION_OK; ++reads) {
        pollfd p{PQsocket(conn), POLLIN, 0};
        if (p.fd < 0 || ::poll(&p, 1, 0) <= 0)
            break;
        if (!PQconsumeInput(conn))
            return true;
    }
    return PQstatus(conn) != CONNECTION_OK;
}

namespace {

// The connections watched, and the one thread that watches them. Made once
// and never freed: a watch may end while the process winds down.
struct TAnswerWatches {
    struct Entry {
        PGconn* conn = nullptr;
        int fd = -1;
        std::chrono::milliseconds limit{0};
        std::chrono::steady_clock::time_point from;
        bool fired = false;
    };
    std::mutex lock;
    std::condition_variable changed;
    std::map<quint64, Entry> entries;
    quint64 next = 1;
    bool running = false;
    // When the thread wakes next by itself. A watch that ends no sooner
    // (every statement after the first, which began earlier with the same
    // limit) needs no wake: waking the thread for each statement cost more
    // than the statement's own work.
    std::chrono::steady_clock::time_point wakes = std::chrono::steady_clock::time_point::max();

    void run() {
        std::unique_lock g(lock);
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            auto wake = now + std::chrono::hours(1);
            for (auto& [id, e] : entries) {
                // A connection the client library has dropped meanwhile has
                // let its socket go: its number may be another's now.
                if (e.fired || PQsocket(e.conn) != e.fd)
                    continue;
                if (now >= e.from + e.limit) {
                    // Anything the server sent since the time began starts it again.
                    tcp_info info{};
                    socklen_t size = sizeof info;
                    if (::getsockopt(e.fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0) {
                        const auto heard = now - std::chrono::milliseconds(info.tcpi_last_data_recv);
                        if (heard > e.from)
                            e.from = heard;
                    }
                    if (now >= e.from + e.limit) {
                        ::shutdown(e.fd, SHUT_RDWR);
                        e.fired = true;
                        continue;
                    }
                }
                wake = std::min(wake, e.from + e.limit);
            }
            wakes = wake;
            changed.wait_until(g, wake);
        }
    }
};

TAnswerWatches& answerWatches() {
    static TAnswerWatches* watches = new TAnswerWatches;
    return *watches;
}

bool overTcp(int fd) {
    int domain = 0;
    socklen_t size = sizeof domain;
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) == 0 &&
           (domain == AF_INET || domain == AF_INET6);
}

// Whether the connection's socket is TCP, asked of the system once per
// connection of this thread: a connection opened again has another server
// process.
bool connectionOverTcp(PGconn* conn, int fd) {
    struct TKnown {
        PGconn* conn = nullptr;
        int fd = -1;
        int backend = 0;
        bool tcp = false;
    };
    thread_local TKnown known;
    const int backend = PQbackendPID(conn);
    if (known.conn != conn || known.fd != fd || known.backend != backend)
        known = {conn, fd, backend, overTcp(fd)};
    return known.tcp;
}

} // namespace

TAnswerWatch::TAnswerWatch(const QSqlDatabase& db, int ms) {
    PGconn* conn = connectionOf(db);
    const int fd = conn ? PQsocket(conn) : -1;
    if (ms <= 0 || fd < 0 || !connectionOverTcp(conn, fd))
        return;
    TAnswerWatches& w = answerWatches();
    std::lock_guard g(w.lock);
    id_ = w.next++;
    const auto from = std::chrono::steady_clock::now();
    w.entries[id_] = {conn, fd, std::chrono::milliseconds(ms), from, false};
    if (!w.running) {
        w.running = true;
        std::thread([&w] { w.run(); }).detach();
    }
    if (from + std::chrono::milliseconds(ms) < w.wakes) {
        w.wakes = from + std::chrono::milliseconds(ms);
        w.changed.notify_all();
    }
}

TAnswerWatch::~TAnswerWatch() {
    if (id_ == 0)
        return;
    TAnswerWatches& w = answerWatches();
    std::lock_guard g(w.lock);
    w.entries.erase(id_);
}

bool TAnswerWatch::Fired() const {
    if (id_ == 0)
        return false;
    TAnswerWatches& w = answerWatches();
    std::lock_guard g(w.lock);
    auto it = w.entries.find(id_);
    return it != w.entries.end() && it->second.fired;
}

} // namespace framework::db
