/*
 * Reads comma-separated number lists leniently and builds the SQL conditions that venue kinds
 * filter and check duplicates with. The list functions all rest on ListNumber, so they agree on
 * what counts as a number. The two existence checks count matching rows through the companion they
 * are given.
 */
#include "objects/venue/venuekind.h"

#include <QStringList>

using namespace framework::bo;

namespace objects {

std::optional<qint32> ListNumber(const QString& entry) {
    const QString t = entry.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Checked by character because toLongLong would also take a sign: "-5" and "+5" are left out,
    // as are digits outside ASCII.
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok || v > 2147483647LL)
        return std::nullopt;
    return qint32(v);
}

QList<qint32> ListNumbers(const QString& list) {
    QList<qint32> out;
    for (const QString& part : list.split(QLatin1Char(',')))
        if (auto n = ListNumber(part))
            out << *n;
    return out;
}

bool NumberInList(qint64 value, const QString& list) { return ListNumbers(list).contains(value); }

qint32 LogicalIDFromText(const QString& text) { return ListNumber(text).value_or(0); }

void AddNumberListCondition(TBASEObjectDB& db, TSQLStrings& where, const QString& column, const QString& list) {
    if (list.isEmpty())
        return;
    const QList<qint32> numbers = ListNumbers(list);
    // A list such as "x," was meant to restrict, so it must not fall through to an unfiltered
    // select. With "007,x,12" the condition gets "7,12".
    if (numbers.isEmpty()) {
        where.Add(QStringLiteral("  1 = 0"));
        return;
    }
    QStringList parts;
    for (qint32 n : numbers)
        parts << QString::number(n);
    db.AddIDListCondition(where, column, parts.join(QLatin1Char(',')));
}

bool ValueExistsElsewhere(TBASEObjectDB& db, const QString& column, const TSqlValue& value, qint32 id) {
    TSQLStrings lines;
    // The column name becomes part of the SQL text, while the value is bound. A null value matches
    // no row.
    lines.Add(QStringLiteral("(") + column + QStringLiteral(" = ?)"), {value});
    lines.Add(QStringLiteral("and (ID <> ?)"), {framework::db::SqlInt(id)});
    return db.DataInstancesWhereSQL(lines) > 0;
}

bool ReferredValueExistsElsewhere(TBASEObjectDB& db, const QString& reference, const QString& table, const QString& column,
                                  const TSqlValue& value, qint32 id) {
    TSQLStrings lines;
    lines.Add(QStringLiteral("(") + reference + QStringLiteral(" in ( select ID from ") + table + QStringLiteral(" where ") + column +
                  QStringLiteral(" = ? ))"),
              {value});
    lines.Add(QStringLiteral("and (ID <> ?)"), {framework::db::SqlInt(id)});
    return db.DataInstancesWhereSQL(lines) > 0;
}

} // namespace objects
