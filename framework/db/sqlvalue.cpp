/*
 * Turns typed values into the two forms a statement needs: SQL literals for text meant to be read,
 * and variants for binding to placeholders. RenderValue and BindValue switch over the same forms,
 * and RenderStatement puts the rendered literals where the placeholders stand. Rendering hides
 * nothing itself, so text holding card numbers or passwords has to go through MaskSecrets as a
 * separate step. Nothing is kept between calls except constants and compiled patterns.
 */
#include "framework/db/sqlvalue.h"

#include <cmath>
#include <QRegularExpression>

#include "framework/db/dialect.h"

namespace framework::db {

namespace {
// Fixed English names, so a date's text does not vary with the machine's locale.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// One length for every secret, so the mask does not tell how long the value was.
const QString kMask = QStringLiteral("********");

// Splits "a, 'b,c', d" at the commas outside quotes and brackets.
QStringList splitTopLevel(const QString& s) {
    // The parts keep their spaces and quotes, so joining them with commas gives the input back:
    // "7, 'b,c', f(2,3)" splits into "7", " 'b,c'" and " f(2,3)". A doubled quote flips the state
    // twice and so stays inside its text. Empty input gives one empty part.
    QStringList parts;
    QString cur;
    bool quoted = false;
    int depth = 0;
    for (QChar c : s) {
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('(')) ++depth;
        if (!quoted && c == QLatin1Char(')')) --depth;
        if (!quoted && depth == 0 && c == QLatin1Char(',')) {
            parts << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts << cur;
    return parts;
}

// Card numbers (a sale's CreditCard, a card log's CC_Number, the
// CardNumber of stored cards and the PaymentCCNumber of payments) and every
// password column (a till's DB_Password and FTP_Password among them, and
// the PasswordText of keypad keys and menu nodes).
bool isSecretColumn(const QString& name) {
    // Names cut from an insert's column list still carry the spaces after the commas.
    const QString n = name.trimmed();
    return n.compare(QLatin1String("CreditCard"), Qt::CaseInsensitive) == 0 ||
           n.compare(QLatin1String("CC_Number"), Qt::CaseInsensitive) == 0 ||
           n.endsWith(QLatin1String("CardNumber"), Qt::CaseInsensitive) ||
           n.endsWith(QLatin1String("CCNumber"), Qt::CaseInsensitive) ||
           n.endsWith(QLatin1String("Password"), Qt::CaseInsensitive) ||
           n.endsWith(QLatin1String("PasswordText"), Qt::CaseInsensitive);
}
} // namespace

// Doubling inner quotes keeps the literal from ending early: O'Brien becomes 'O''Brien'.
QString QuotedText(const QString& s) {
    QString inner = s;
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 reads 0.3. The test for zero
// also catches negative zero, which would otherwise show a sign.
QString GeneralFloatText(double v) {
    if (v == 0)
        return QStringLiteral("0");
    QString s = QString::number(v, 'g', 15);
    // The exponent form as the platform wrote it: 1E-5, not 1e-05.
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        const bool neg = exp.startsWith(QLatin1Char('-'));
        exp.remove(0, (exp.startsWith(QLatin1Char('-')) || exp.startsWith(QLatin1Char('+'))) ? 1 : 0);
        // Leaves at least one digit. For 1e-05 the sign is noted and removed, "05" shrinks to "5"
        // and the result is 1E-5; a plus sign is dropped, so 1e+20 becomes 1E20.
        while (exp.size() > 1 && exp.startsWith(QLatin1Char('0')))
            exp.remove(0, 1);
        s = mant + QLatin1Char('E') + (neg ? QStringLiteral("-") : QString()) + exp;
    }
    return s;
}

QString TwoPlaceFloatText(double v) {
    // Half away from zero, on the decimal value the text shows.
    const double r = std::round(v * 100.0) / 100.0;
    QString s = QString::number(r, 'f', 2);
    // A small negative such as -0.004 rounds to negative zero; its sign is dropped so that it
    // reads as plain zero.
    if (s == QLatin1String("-0.00"))
        s = QStringLiteral("0.00");
    return s;
}

// Gives text like 05 Mar 2024 14:07:09. Milliseconds are cut off, not rounded, and the month index
// is clamped so that it cannot leave the table of names.
QString SqlDateText(platform::TDateTime v) {
    int y, m, d, hh, nn, ss, ms;
    platform::decodeDate(v, y, m, d);
    platform::decodeTime(v, hh, nn, ss, ms);
    return QStringLiteral("%1 %2 %3 %4:%5:%6")
        .arg(d, 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(kMonths[qBound(1, m, 12) - 1]))
        .arg(y, 4, 10, QLatin1Char('0'))
        .arg(hh, 2, 10, QLatin1Char('0'))
        .arg(nn, 2, 10, QLatin1Char('0'))
        .arg(ss, 2, 10, QLatin1Char('0'));
}

// For reading rather than running: a blob shows only its size, which is not SQL. A Constant goes
// in exactly as it stands, with no quotes added or doubled.
QString RenderValue(const TSqlValue& v) {
    switch (v.form) {
    case TArgForm::Integer: return QString::number(v.value.toLongLong());
    case TArgForm::GeneralFloat: return GeneralFloatText(v.value.toDouble());
    case TArgForm::TwoPlaceFloat: return TwoPlaceFloatText(v.value.toDouble());
    case TArgForm::DateTime: return QLatin1Char('\'') + SqlDateText(v.value.toDouble()) + QLatin1Char('\'');
    case TArgForm::Text: return QuotedText(v.value.toString());
    case TArgForm::Flag: return v.value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case TArgForm::Boolean: return v.value.toBool() ? QStringLiteral("'Y'") : QStringLiteral("'N'");
    case TArgForm::Constant: return v.value.toString();
    case TArgForm::IntegerText: return QLatin1Char('\'') + QString::number(v.value.toLongLong()) + QLatin1Char('\'');
    case TArgForm::Blob: return QStringLiteral("<%1 bytes>").arg(v.value.toByteArray().size());
    case TArgForm::Null: return QStringLiteral("NULL");
    }
    return {};
}

// Dates and texts go through the dialect, since backends may store them differently. TwoPlaceFloat
// is bound unrounded; the two places exist only in the rendered text. The SQLite read path binds
// numbers, flags, booleans and nulls without calling this, so a change to one of those forms must
// be made in both places.
QVariant BindValue(const TSqlDialect& dialect, const TSqlValue& v) {
    switch (v.form) {
    case TArgForm::Integer:
        return v.value.typeId() == QMetaType::LongLong ? v.value : QVariant::fromValue(v.value.toLongLong());
    case TArgForm::GeneralFloat:
    case TArgForm::TwoPlaceFloat: return v.value.toDouble();
    case TArgForm::DateTime: return dialect.BindDateTime(v.value.toDouble());
    case TArgForm::Text: return dialect.BindText(v.value.toString());
    case TArgForm::Flag: return QVariant::fromValue(qint64(v.value.toBool() ? 1 : 0));
    case TArgForm::Boolean: return v.value.toBool() ? QStringLiteral("Y") : QStringLiteral("N");
    case TArgForm::Constant: return v.value.toString();
    case TArgForm::IntegerText: return QString::number(v.value.toLongLong());
    case TArgForm::Blob: return v.value.toByteArray();
    case TArgForm::Null: return QVariant();
    }
    return {};
}

// With the value 5, "a = ? and b = '?'" becomes "a = 5 and b = '?'". Placeholders beyond the last
// value stay as question marks, and surplus values are ignored.
QString RenderStatement(const QString& sql, const TSqlValues& values) {
    if (values.empty())
        return sql;
    QString out;
    out.reserve(sql.size() + 16 * qsizetype(values.size()));
    size_t next = 0;
    bool single = false, dbl = false;
    qsizetype from = 0; // start of the text not yet copied
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        // Each kind of quote is ignored inside the other, so an apostrophe in a quoted identifier
        // does not open a text.
        if (c == QLatin1Char('\'') && !dbl) single = !single;
        else if (c == QLatin1Char('"') && !single) dbl = !dbl;
        if (c == QLatin1Char('?') && !single && !dbl && next < values.size()) {
            out += QStringView(sql).mid(from, i - from);
            // The scan runs over sql and never over out, so a question mark inside a rendered
            // value is not taken for a placeholder.
            out += RenderValue(values[next++]);
            from = i + 1;
        }
    }
    out += QStringView(sql).mid(from);
    return out;
}

QString MaskSecrets(const QString& text) {
    // Captures the name and the equals sign, which are put back, and matches the quoted value past
    // doubled quotes: Password = 'a''b' becomes Password = ********.
    static const QRegularExpression assigned(
        QStringLiteral("(@password|\\b\\w*Password(?:Text)?|\\bCreditCard|\\bCC_Number|\\b\\w*CardNumber|\\b\\w*CCNumber)"
                       "(\\s*=\\s*)'(?:[^']|'')*'"),
        QRegularExpression::CaseInsensitiveOption);
    // The match ends just after the bracket that opens the values, so its end is where the first
    // value starts.
    static const QRegularExpression insert(
        QStringLiteral("insert\\s+into\\s+[A-Za-z0-9_.]+\\s*\\(([^)]*)\\)\\s*values\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    // One pass finds whether any of the names is in the text at all.
    bool any = false;
    const QStringView view(text);
    // Spares most statements the regular expressions. A secret name added to the patterns or to
    // isSecretColumn must also be found here, or text holding only that name returns unmasked.
    for (qsizetype i = 0; i < view.size() && !any; ++i) {
        const char16_t c = view[i].unicode();
        if (c == u'p' || c == u'P')
            any = view.mid(i).startsWith(QLatin1String("password"), Qt::CaseInsensitive);
        else if (c == u'c' || c == u'C')
            any = view.mid(i).startsWith(QLatin1String("CreditCard"), Qt::CaseInsensitive) ||
                  view.mid(i).startsWith(QLatin1String("CC_Number"), Qt::CaseInsensitive) ||
                  view.mid(i).startsWith(QLatin1String("CardNumber"), Qt::CaseInsensitive) ||
                  view.mid(i).startsWith(QLatin1String("CCNumber"), Qt::CaseInsensitive);
    }
    if (!any)
        return text;
    QString out = text;
    out.replace(assigned, QStringLiteral("\\1\\2") + kMask);
    if (!out.contains(QLatin1String("CreditCard"), Qt::CaseInsensitive) &&
        !out.contains(QLatin1String("CC_Number"), Qt::CaseInsensitive) &&
        !out.contains(QLatin1String("CardNumber"), Qt::CaseInsensitive) &&
        !out.contains(QLatin1String("CCNumber"), Qt::CaseInsensitive) &&
        !out.contains(QLatin1String("Password"), Qt::CaseInsensitive))
        return out;
    // Card numbers in an insert: the value at the column's position.
    qsizetype from = 0;
    // Goes round once for each insert, as one text may hold several.
    for (;;) {
        const QRegularExpressionMatch m = insert.match(out, from);
        if (!m.hasMatch())
            break;
        const QStringList cols = m.captured(1).split(QLatin1Char(','));
        const qsizetype start = m.capturedEnd();
        // The value list runs to the bracket that closes it.
        qsizetype end = start;
        // Starts at one because the match has already consumed the opening bracket.
        int depth = 1;
        bool quoted = false;
        for (; end < out.size(); ++end) {
            const QChar c = out[end];
            if (c == QLatin1Char('\'')) quoted = !quoted;
            else if (!quoted && c == QLatin1Char('(')) ++depth;
            else if (!quoted && c == QLatin1Char(')') && --depth == 0) break;
        }
        QStringList vals = splitTopLevel(out.mid(start, end - start));
        bool changed = false;
        for (qsizetype i = 0; i < cols.size() && i < vals.size(); ++i) {
            // Only quoted literals are masked, so NULL or a placeholder stays readable. With
            // columns (ID, CreditCard) and values (7, '4111'), the second name is secret and the
            // list becomes "7, ******** ".
            if (isSecretColumn(cols[i]) && vals[i].trimmed().startsWith(QLatin1Char('\''))) {
                vals[i] = QLatin1Char(' ') + kMask + QLatin1Char(' ');
                changed = true;
            }
        }
        if (changed) {
            const QString joined = vals.join(QLatin1Char(','));
            out.replace(start, end - start, joined);
            // The masked list may differ in length from the old one, so the end is worked out
            // again before the next search starts from it.
            end = start + joined.size();
        }
        from = end;
    }
    return out;
}

} // namespace framework::db
