/*
 * Runs one SQL statement through SQLite's C interface on a connection opened by Qt's SQL layer and
 * hands out its rows one at a time. The constructor prepares the statement, bind() fills its
 * parameters, next() steps it, and the column readers look at the row that next() stopped on.
 * Engine errors while preparing, binding or stepping are thrown as LocalTableError.
 */
#include "platform/localrows.h"

#include <sqlite3.h>
#include <QSqlDriver>

namespace platform {

// The caller owns the statement returned and must finalize it; a throw leaves none behind.
sqlite3_stmt* PrepareOneLocalStatement(sqlite3* handle, const QString& text, unsigned flags) {
    const QByteArray utf8 = text.toUtf8();
    const char* tail = nullptr;
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(handle, utf8.constData(), int(utf8.size()), flags, &stmt, &tail);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(stmt);
        throw LocalTableError(why);
    }
    // Blank text or a lone comment prepares without error but yields no statement.
    if (!stmt) throw LocalTableError(QStringLiteral("No statement in the text"));
    // The tail is what follows the first statement: "select 1; " leaves only blanks and passes,
    // "select 1; select 2" is refused.
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        sqlite3_finalize(stmt);
        throw LocalTableError(QStringLiteral("Unable to execute multiple statements at a time"));
    }
    return stmt;
}

LocalRows::LocalRows(LocalDatabase& db, const QString& text) : db_(db), text_(text) {
    const QVariant v = db.connection().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0 || !*static_cast<sqlite3* const*>(v.constData()))
        throw LocalTableError(QStringLiteral("The local database connection has no engine handle"));
    handle_ = *static_cast<sqlite3* const*>(v.constData());
    stmt_ = PrepareOneLocalStatement(handle_, text);
}

LocalRows::~LocalRows() { sqlite3_finalize(stmt_); }

void LocalRows::check(int rc) const {
    if (rc != SQLITE_OK) throw LocalTableError(QString::fromUtf8(sqlite3_errmsg(handle_)));
}

void LocalRows::bind(const QString& name, const QVariant& value) {
    const QByteArray n = (name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name).toUtf8();
    const int at = sqlite3_bind_parameter_index(stmt_, n.constData());
    // A name the statement does not use is passed over without an error.
    if (at <= 0) return;
    const auto bindText = [&](const QString& t) {
        const QByteArray b = t.toUtf8();
        // SQLITE_TRANSIENT makes the engine copy the bytes, which go when this lambda returns.
        check(sqlite3_bind_text(stmt_, at, b.constData(), int(b.size()), SQLITE_TRANSIENT));
    };
    if (!value.isValid() || value.isNull()) {
        // A null text is stored as an empty one, as every other path stores it.
        if (value.typeId() == QMetaType::QString) bindText(QString(QLatin1String("")));
        else check(sqlite3_bind_null(stmt_, at));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QDateTime: bindText(timestampText(value.toDateTime())); break;
    case QMetaType::QDate: bindText(value.toDate().toString(Qt::ISODate)); break;
    case QMetaType::QTime: bindText(value.toTime().toString(QStringLiteral("HH:mm:ss"))); break;
    case QMetaType::Bool: check(sqlite3_bind_int(stmt_, at, value.toBool() ? 1 : 0)); break;
    case QMetaType::Int: check(sqlite3_bind_int(stmt_, at, value.toInt())); break;
    // Bound as 64 bits, since an unsigned value above 2147483647 does not fit in sqlite3_bind_int.
    case QMetaType::UInt:
    case QMetaType::LongLong: check(sqlite3_bind_int64(stmt_, at, value.toLongLong())); break;
    case QMetaType::Double: check(sqlite3_bind_double(stmt_, at, value.toDouble())); break;
    default: bindText(value.toString()); break;
    }
}

bool LocalRows::next() {
    if (done_) return false;
    // The statement is not busy before its first step, so the check runs once per read, not once
    // per row.
    if (sqlite3_stmt_busy(stmt_) == 0) db_.checkFault(text_);
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // Stepping a reset statement would run it again from the start; the flag keeps later calls at
    // false.
    done_ = true;
    const QString why = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(handle_));
    // The read ends here: no lock and no snapshot are kept.
    sqlite3_reset(stmt_);
    if (rc == SQLITE_DONE) return false;
    throw LocalTableError(why);
}

bool LocalRows::isNull(int c) const { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }

int32_t LocalRows::integer(int c) const { return int32_t(sqlite3_column_int(stmt_, c)); }

double LocalRows::real(int c) const { return sqlite3_column_double(stmt_, c); }

// The view points into the engine's memory and holds only until the next step or the statement's
// end; a NULL column gives a null view.
QByteArrayView LocalRows::utf8(int c) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
    return p ? QByteArrayView(p, sqlite3_column_bytes(stmt_, c)) : QByteArrayView();
}

QString LocalRows::text(int c) const { return QString::fromUtf8(utf8(c)); }

} // namespace platform
