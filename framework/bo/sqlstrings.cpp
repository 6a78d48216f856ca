/*
 * Text and values grow side by side, and a value belongs to its marker by position alone, so
 * pieces must be added in the order their markers stand in the finished text. Format changes only
 * the text, and a second call would add its prefixes or commas again. The ID functions accept a
 * list only when its numbers are sure to fit.
 */
#include "framework/bo/sqlstrings.h"

namespace framework::bo {

namespace {
// "?" markers of a line outside single-quoted literals.
int markers(const QString& line) {
    int n = 0;
    // A doubled quote flips this twice, so 'it''s ?' counts no marker. The state starts afresh for
    // each line.
    bool quoted = false;
    for (QChar c : line) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (c == QLatin1Char('?') && !quoted)
            ++n;
    }
    return n;
}
} // namespace

void TSQLStrings::Add(const QString& line, const TSqlValues& values) {
    Lines << line;
    Values.insert(Values.end(), values.begin(), values.end());
}

void TSQLStrings::Append(const TSQLStrings& other) {
    Lines << other.Lines;
    Values.insert(Values.end(), other.Values.begin(), other.Values.end());
    if (other.IsRefused() && !IsRefused())
        refusal_ = other.refusal_;
}

void TSQLStrings::Clear() {
    Lines.clear();
    Values.clear();
    refusal_.clear();
}

void TSQLStrings::Refuse(const QString& reason) {
    // The first reason stays. An empty one is replaced because IsRefused tests for non-empty text.
    if (refusal_.isEmpty())
        refusal_ = reason.isEmpty() ? QStringLiteral("refused") : reason;
}

QStringList TSQLStrings::Literal() const {
    QStringList out;
    size_t next = 0;
    for (const QString& line : Lines) {
        const int n = markers(line);
        TSqlValues slice;
        // With lines "a = ?" and "b IN (?, ?)" and values 1, 2, 3, the first line takes 1 and the
        // second takes 2 and 3.
        for (int i = 0; i < n && next < Values.size(); ++i)
            slice.push_back(Values[next++]);
        out << (n ? framework::db::RenderStatement(line, slice) : line);
    }
    return out;
}

void TWhereSQLStrings::Format() {
    if (Lines.isEmpty())
        return;
    for (qsizetype i = 1; i < Lines.size(); ++i)
        Lines[i] = QStringLiteral("AND ") + Lines[i];
    for (QString& l : Lines)
        l = QStringLiteral("  ") + l;
    Lines.insert(0, QStringLiteral("WHERE "));
}

void TSelectSQLStrings::Format() {
    if (Lines.size() < 2)
        return;
    for (qsizetype i = 0; i + 1 < Lines.size(); ++i)
        Lines[i] += QLatin1Char(',');
}

bool IsIDList(const QString& list) {
    bool digit = false;
    int run = 0;
    for (QChar c : list) {
        if (c == QLatin1Char(',')) {
            run = 0;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        digit = true;
        // Eighteen digits stay below the signed 64-bit limit of about 9.2e18, so toLongLong cannot
        // overflow; leading zeros count too.
        if (++run > 18)
            return false;
    }
    return digit;
}

QList<qint64> IDListNumbers(const QString& list) {
    QList<qint64> out;
    if (!IsIDList(list))
        return out;
    // An empty part would otherwise convert to 0.
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << part.toLongLong();
    return out;
}

} // namespace framework::bo
