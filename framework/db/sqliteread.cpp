#include "framework/db/sqliteread.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <sqlite3.h>

#include "framework/db/dbtypes.h"
#include "framework/db/dialect.h"
#include "framework/db/procedures.h"

namespace framework::db {

namespace {
QString engineText(const void* text, int bytes) {
    return QString(static_cast<const QChar*>(text), bytes / qsizetype(sizeof(QChar)));
}

// The texts of one ASCII character, made once and shared: flags and type
// codes ('Y', 'N', 'S', 'B' ...) are most of the texts a row reads.
const QString& asciiCharacter(unsigned char c) {
    static const std::array<QString, 128> texts = [] {
        std::array<QString, 128> t;
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = QString(QChar(char16_t(i)));
        return t;
    }();
    return texts[c];
}

// A text column of the current row, as the driver reads it.
QString columnText(sqlite3_stmt* s, int i) {
    // A text of ASCII alone, as most stored texts are, is taken from the
    // engine's own bytes: the UTF-16 copy the engine would make for it is
    // the same characters. Any other text, and an empty one (whose emptiness
    // the UTF-16 read gives), is read as UTF-16.
    const auto* bytes = sqlite3_column_text(s, i);
    const int n = sqlite3_column_bytes(s, i);
    if (bytes && n == 1 && bytes[0] < 0x80)
        return asciiCharacter(bytes[0]);
    if (bytes && n > 0 && std::all_of(bytes, bytes + n, [](unsigned char c) { return c < 0x80; }))
        return QString::fromLatin1(reinterpret_cast<const char*>(bytes), n);
    const void* text = sqlite3_column_text16(s, i);
    return engineText(text, sqlite3_column_bytes16(s, i));
}

// The value of a column of the current row, as the driver reads it.
QVariant columnValue(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_BLOB: {
        const void* blob = sqlite3_column_blob(s, i);
        return QByteArray(static_cast<const char*>(blob), sqlite3_column_bytes(s, i));
    }
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT: return sqlite3_column_double(s, i);
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    default: return columnText(s, i);
    }
}

// The statements of this thread whose results ran past a read's limit: the
// driver runs them from the start.
constexpr qsizetype kLongReadsKept = 256;
QSet<QString>& longReads() {
    thread_local QSet<QString> texts;
    return texts;
}
} // namespace

sqlite3_stmt* SqliteStatement(const QSqlQuery& q) {
    if (!q.result())
        return nullptr;
    const QVariant h = q.result()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt* const*>(h.constData());
}

namespace {
// Forms bound straight from the value, as BindValue would make them: whole
// numbers, numbers, flags, 'Y'/'N' and NULL need no converted copy to point
// into.
bool bindsInPlace(TArgForm form) {
    switch (form) {
    case TArgForm::Integer:
    case TArgForm::GeneralFloat:
    case TArgForm::TwoPlaceFloat:
    case TArgForm::Flag:
    case TArgForm::Boolean:
    case TArgForm::Null: return true;
    default: return false;
    }
}

int bindInPlace(sqlite3_stmt* s, int at, const TSqlValue& v) {
    switch (v.form) {
    case TArgForm::Integer:
        return sqlite3_bind_int64(s, at, v.value.typeId() == QMetaType::LongLong ? *static_cast<const qint64*>(v.value.constData())
                                                                                  : v.value.toLongLong());
    case TArgForm::GeneralFloat:
    case TArgForm::TwoPlaceFloat:
        return sqlite3_bind_double(s, at, v.value.typeId() == QMetaType::Double ? *static_cast<const double*>(v.value.constData())
                                                                                 : v.value.toDouble());
    case TArgForm::Flag: return sqlite3_bind_int64(s, at, v.value.toBool() ? 1 : 0);
    case TArgForm::Boolean:
        return sqlite3_bind_text16(s, at, v.value.toBool() ? static_cast<const void*>(u"Y") : static_cast<const void*>(u"N"),
                                   int(sizeof(char16_t)), SQLITE_STATIC);
    default: return sqlite3_bind_null(s, at);
    }
}

int bindConverted(sqlite3_stmt* s, int at, const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString& t = *static_cast<const QString*>(v.constData());
        return t.isNull() ? sqlite3_bind_null(s, at)
                          : sqlite3_bind_text16(s, at, t.isEmpty() ? static_cast<const void*>(u"") : t.constData(),
                                                int(t.size() * sizeof(QChar)), SQLITE_STATIC);
    }
    case QMetaType::QByteArray: {
        const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
        return b.isNull() ? sqlite3_bind_null(s, at) : sqlite3_bind_blob(s, at, b.constData(), int(b.size()), SQLITE_STATIC);
    }
    case QMetaType::Int:
    case QMetaType::Bool: return sqlite3_bind_int(s, at, v.toInt());
    case QMetaType::UInt:
    case QMetaType::LongLong: return sqlite3_bind_int64(s, at, v.toLongLong());
    case QMetaType::Double: return sqlite3_bind_double(s, at, v.toDouble());
    default: return sqlite3_bind_null(s, at);
    }
}
} // namespace

bool BindSqliteValues(sqlite3_stmt* s, const TSqlDialect& dialect, const TSqlValues& values,
                      QVarLengthArray<QVariant, 16>& bound) {
    // The other forms are converted first, in order, and all of them checked
    // before anything is bound.
    bound.clear();
    for (const TSqlValue& v : values) {
        if (bindsInPlace(v.form))
            continue;
        bound.push_back(BindValue(dialect, v));
        switch (bound.back().typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::Int:
        case QMetaType::Bool:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Double: break;
        default: return false;
        }
    }
    sqlite3_reset(s);
    qsizetype converted = 0;
    for (int i = 0; i < int(values.size()); ++i) {
        const TSqlValue& v = values[size_t(i)];
        const int rc = bindsInPlace(v.form) ? bindInPlace(s, i + 1, v) : bindConverted(s, i + 1, bound[converted++]);
        if (rc != SQLITE_OK) {
            sqlite3_clear_bindings(s);
            throw TDbException(dialect.Classify(QSqlError(QStringLiteral("Unable to bind parameters"),
                                                          QString(reinterpret_cast<const QChar*>(
                                                              sqlite3_errmsg16(sqlite3_db_handle(s)))),
                                                          QSqlError::StatementError, QString::number(rc))));
        }
    }
    return true;
}

namespace {
// What a read does after a row: read on, end the read there (the run
// answers true), or give up (the run answers false).
enum class TAfterRow { More, Enough, GiveUp };

// The run both reads share: the statement from the cache (prepared when it
// is not there), its values bound and its columns indexed, then begin with
// the index and row for each row (its answer says whether to read on),
// fail before a failed step throws. The statement goes back to the cache
// however this ends, reset and with no values bound: the texts bound in
// place are this run's.
template <class Begin, class Row, class Fail>
bool runRead(QSqlDatabase& db, const TSqlDialect& dialect, const QString& sql, const TSqlValues& values,
             TStatementCache& cache, Begin&& begin, Row&& row, Fail&& fail) {
    TColumnIndex kept;
    std::unique_ptr<QSqlQuery> q = cache.Take(sql, &kept);
    if (!q) {
        q = std::make_unique<QSqlQuery>(db);
        q->setForwardOnly(true);
        q->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!q->prepare(sql))
            throw TDbException(dialect.Classify(q->lastError()));
    }
    struct TGiveBack {
        TStatementCache& cache;
        const QString& sql;
        std::unique_ptr<QSqlQuery>& q;
        TColumnIndex& kept;
        sqlite3_stmt* s = nullptr;
        ~TGiveBack() {
            if (s) {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
            cache.Return(sql, std::move(q), std::move(kept));
        }
    } giveBack{cache, sql, q, kept};
    sqlite3_stmt* s = SqliteStatement(*q);
    const int count = s ? sqlite3_column_count(s) : 0;
    if (count == 0 || sqlite3_bind_parameter_count(s) != int(values.size()))
        return false;
    QVarLengthArray<QVariant, 16> bound;
    if (!BindSqliteValues(s, dialect, values, bound))
        return false;
    giveBack.s = s;
    if (!kept.valid || kept.names.size() != count) {
        QStringList names;
        names.reserve(count);
        for (int i = 0; i < count; ++i)
            names << QString(reinterpret_cast<const QChar*>(sqlite3_column_name16(s, i))).remove(QLatin1Char('"'));
        kept = IndexColumnNames(names);
    }
    begin(kept);
    int stepped;
    while ((stepped = sqlite3_step(s)) == SQLITE_ROW)
        switch (row(s, count)) {
        case TAfterRow::More: continue;
        case TAfterRow::Enough: return true;
        case TAfterRow::GiveUp: return false;
        }
    if (stepped != SQLITE_DONE) {
        // As the driver reports a failed step: the reset's code, the engine's message.
        const int code = sqlite3_reset(s);
        const QString message = QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(sqlite3_db_handle(s))));
        fail();
        throw TDbException(dialect.Classify(
            QSqlError(QStringLiteral("Unable to fetch row"), message, QSqlError::ConnectionError, QString::number(code))));
    }
    return true;
}

// The cells of the engine's current row, as the rows read whole hold them.
struct TEngineCells final : TRowCells {
    sqlite3_stmt* s;
    int count;
    const TSqlDialect* dialect;
    TEngineCells(sqlite3_stmt* st, int n, const TSqlDialect* d) : s(st), count(n), dialect(d) {}
    TFieldValue Field(int i) const override {
        check(i);
        return TFieldValue(columnValue(s, i), dialect);
    }
    // The engine's whole numbers, numbers and NULLs, and its texts, read
    // without the value: columnValue gives them as a whole number, a double,
    // a null text and a text, which the field reads as these do (the SQLite
    // dialect reads a text as it stands). Any other kind is the field's.
    qint64 Int64(int i) const override {
        check(i);
        switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER: return sqlite3_column_int64(s, i);
        case SQLITE_NULL: return 0;
        default: return Field(i).AsInt64();
        }
    }
    double Float(int i) const override {
        check(i);
        switch (sqlite3_column_type(s, i)) {
        case SQLITE_FLOAT: return sqlite3_column_double(s, i);
        case SQLITE_INTEGER: return double(sqlite3_column_int64(s, i));
        case SQLITE_NULL: return 0.0;
        default: return Field(i).AsFloat();
        }
    }
    QString Text(int i) const override {
        check(i);
        switch (sqlite3_column_type(s, i)) {
        case SQLITE_TEXT: return columnText(s, i);
        case SQLITE_NULL: return QString();
        default: return Field(i).AsString();
        }
    }
    std::optional<double> Real(int i) const override {
        check(i);
        if (sqlite3_column_type(s, i) == SQLITE_FLOAT)
            return sqlite3_column_double(s, i);
        return std::nullopt;
    }

private:
    void check(int i) const {
        if (i < 0 || i >= count)
            throw std::runtime_error("Field index out of range");
    }
};
} // namespace

bool RunSqliteRead(QSqlDatabase& db, const TSqlDialect& dialect, const QString& sql, const TSqlValues& values,
                   TStatementCache& cache, TRows& rows, TColumnIndex* columns, int limit) {
    if (dialect.Backend() != TBackend::SQLite)
        return false;
    if (limit > 0 && !longReads().isEmpty() && longReads().contains(sql))
        return false;
    return runRead(
        db, dialect, sql, values, cache,
        [&](const TColumnIndex& kept) {
            rows.rows.clear();
            if (columns) {
                rows.columns.clear();
                *columns = kept;
            } else {
                rows.columns = kept.names;
            }
        },
        [&](sqlite3_stmt* s, int count) {
            if (limit > 0 && rows.rows.size() == limit) {
                QSet<QString>& long_ = longReads();
                if (long_.size() >= kLongReadsKept)
                    long_.clear();
                long_.insert(sql);
                rows = TRows();
                return TAfterRow::GiveUp;
            }
            QVector<QVariant> row(count);
            for (int i = 0; i < count; ++i)
                row[i] = columnValue(s, i);
            rows.rows.push_back(std::move(row));
            return TAfterRow::More;
        },
        [&] { rows = TRows(); });
}

bool RunSqliteRead(QSqlDatabase& db, const TSqlDialect& dialect, const QString& sql, const TSqlValues& values,
                   TStatementCache& cache, const TRowSink& sink, TColumnIndex& columns) {
    if (dialect.Backend() != TBackend::SQLite)
        return false;
    return runRead(
        db, dialect, sql, values, cache,
        [&](const TColumnIndex& kept) {
            columns = kept;
            if (sink.start)
                sink.start();
        },
        [&](sqlite3_stmt* s, int count) {
            sink.row(TEngineCells(s, count, &dialect));
            return sink.firstRowOnly ? TAfterRow::Enough : TAfterRow::More;
        },
        [] {});
}

} // namespace framework::db
