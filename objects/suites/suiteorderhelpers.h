#pragma once
// What the suite-order units share inside this folder: the roundings of
// suite catering, the kinds' column lists made once, system options read as
// numbers, one bound write that raises when it fails, and reading a held
// record by its ID.

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"
#include "framework/common/commonmath.h"
#include "framework/common/exceptions.h"
#include "framework/db/director.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/venuequery.h"
#include "platform/clock.h"
#include "platform/datetime.h"

namespace objects::suites::detail {

// A kind's column list, made once: every row's statement shares it, so the
// kept statement shapes know it by its storage instead of comparing each
// name, and no row makes its names again.
inline QStringList columnList(std::initializer_list<const char*> names) {
    QStringList out;
    out.reserve(qsizetype(names.size()));
    for (const char* c : names)
        out << QString::fromLatin1(c);
    return out;
}
inline void setColumns(framework::bo::TSQLStrings& lines, const QStringList& columns) {
    // A list still shared with the last row's columns is let go, not
    // cleared into a fresh buffer of its own.
    lines.Lines = QStringList();
    lines.Clear();
    lines.Lines = columns;
}

// A line's stock (T::Quantity's) kept as its ID: read without a clear,
// assigned and cleared with the quantity as a whole.
template <class T>
framework::bo::TKindColumn<T> lineStockColumn() {
    return framework::bo::Custom<T>(
        "StockID", framework::db::TColumnKind::Integer, 0, [](const T& i) { return framework::db::SqlInt(i.Quantity.Stock->ID); },
        [](T& i, const framework::db::TFieldValue& f) { i.Quantity.Stock->ID = f.AsInteger(); }, [](T&, const T&) {}, [](T&) {});
}

// A column written as `value` gives it and never read back (a number or
// figure worked out as the row is written); Assign and Clear leave it to
// what it is worked out from.
template <class T>
framework::bo::TKindColumn<T> writtenOnly(const char* name, framework::db::TColumnKind kind,
                                          framework::db::TSqlValue (*value)(const T&)) {
    return framework::bo::Custom<T>(name, kind, 0, value, nullptr, [](T&, const T&) {}, [](T&) {});
}

inline double nowValue() { return platform::toDateTimeValue(platform::clock().now()); }
// Totals: halves away from zero to cents.
inline double round2(double v) { return framework::TCommonMath().RoundDecimal(v, 2); }
// Service charges and taxes: cut towards zero to whole cents.
inline double downCents(double v) { return framework::TCommonMath().RoundDownCurrency(v); }
inline qint64 optionInt(int id) {
    bool ok = false;
    const qint64 v = SystemOptionValueByID(id).trimmed().toLongLong(&ok);
    return ok ? v : 0;
}
inline bool optionTrue(int id) {
    const QString v = SystemOptionValueByID(id).trimmed();
    return v.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0 || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           v == QLatin1String("1");
}

// Runs one bound statement on the companion's connection; raises when it fails.
inline std::unique_ptr<framework::db::TBASEQuery> run(framework::bo::TBASEObjectDB& db, const QString& sql, const framework::db::TSqlValues& values = {}) {
    framework::db::TQtDatabaseDirector* d = venue::QtDirectorOf(db);
    if (!d)
        throw framework::Exception(QStringLiteral("No database for ") + db.TableName());
    auto q = d->Run(sql, values);
    if (!q || !q->IsSuccessful())
        throw framework::Exception(QStringLiteral("Could not write ") + sql.section(QLatin1Char(' '), 0, 2));
    return q;
}

// Runs the body in one write transaction on the companion's connection, or
// inside the caller's transaction when one is open. A transaction that finds
// the database held by another writer at its start waits and begins again;
// `restore` puts the object back as it was before each new attempt. False
// when the body failed or the database refused; the database's text, when
// it gave one, in `error`.
bool InWriteTransaction(framework::bo::TBASEObjectDB& db, const std::function<bool()>& body, const std::function<void()>& restore,
                        QString& error);

// Loads a held record by its ID, keeping the ID when the row is gone.
inline void loadHeld(framework::bo::TBASEObject& o, const QString& directorCode) {
    const qint32 id = o.ID;
    if (id == 0)
        return;
    o.DB->DirectorCode = directorCode;
    o.Load();
    if (o.ID == 0)
        o.ID = id;
}

inline bool failedRows(framework::bo::TBASEObjectManager* m) {
    if (!m)
        return false;
    auto g = m->LockList();
    for (const auto& o : m->GetList())
        if (o->DB && (o->DB->IsSaveErr() || o->DB->IsLoadErr()))
            return true;
    return false;
}

template <class T>
std::vector<T*> rowsOf(const framework::bo::TBASEObjectManager* m) {
    std::vector<T*> out;
    if (!m)
        return out;
    auto g = m->LockList();
    for (const auto& o : m->GetList())
        out.push_back(static_cast<T*>(o.get()));
    return out;
}

} // namespace objects::suites::detail
