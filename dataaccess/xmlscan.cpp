/*
 * Cuts datapackets apart by substring search and turns the pieces into text and numbers.
 * BetweenScan does the searching; FieldValue and the number readers build on it for attributes,
 * while extract also removes what it has read. No state is kept between calls, so a reader's
 * progress lives in the text it passes by reference.
 */
#include "dataaccess/xmlscan.h"

#include <cmath>
#include <limits>

namespace dataaccess {

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 comes out as "0.3".
QString GeneralFloat(double v) { return QString::number(v, 'g', 15); }

namespace xml {

TScan BetweenScan(const QString& start, const QString& end, const QString& text) {
    const qsizetype at = text.indexOf(start);
    if (at < 0)
        return {};
    const qsizetype from = at + start.size();
    // The search resumes past the start marker because markers may share characters: in TagID="7"
    // the start marker itself ends in a quote, which would otherwise be taken for the end.
    const qsizetype stop = text.indexOf(end, from);
    if (stop < 0)
        return {text.mid(from), true};
    return {text.mid(from, stop - from), false};
}

QString FieldValue(const QString& name, const QString& text) {
    return Between(name + QStringLiteral("=\""), QStringLiteral("\""), text);
}

int32_t TextAsInt(const QString& text) {
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    // Parsing in 64 bits lets 3000000000 be read whole and then refused as out of range, not
    // wrapped.
    if (!ok || v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
        return 0;
    return int32_t(v);
}

double TextAsFloat(const QString& text) {
    bool ok = false;
    // QString::toDouble reads the C locale's form ("."), never the user's.
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

int32_t FieldValueAsInt(const QString& name, const QString& text) { return TextAsInt(FieldValue(name, text)); }
double FieldValueAsFloat(const QString& name, const QString& text) { return TextAsFloat(FieldValue(name, text)); }

namespace {
QString extract(const QString& start, const QString& end, QString& text, bool& cut, bool all) {
    const TScan s = BetweenScan(start, end, text);
    if (s.value.isEmpty())
        return {};
    if (s.cut) {
        cut = true;
        return {};
    }
    const QString element = start + s.value + end;
    if (all)
        text.remove(element);
    else
        text.remove(text.indexOf(element), element.size());
    return s.value;
}
} // namespace

QString ExtractAll(const QString& start, const QString& end, QString& text, bool& cut) {
    return extract(start, end, text, cut, true);
}
QString ExtractFirst(const QString& start, const QString& end, QString& text, bool& cut) {
    return extract(start, end, text, cut, false);
}

bool HasFlag(const QString& flag, const QString& text) {
    // A hit glued to other text does not end the search: in "x<A/> <A/>" the first fails on the x,
    // the second counts.
    for (qsizetype at = text.indexOf(flag); at >= 0; at = text.indexOf(flag, at + 1)) {
        const qsizetype after = at + flag.size();
        const bool before = at == 0 || text.at(at - 1) == QLatin1Char(' ');
        const bool behind = after == text.size() || text.at(after) == QLatin1Char(' ');
        if (before && behind)
            return true;
    }
    return false;
}

} // namespace xml
} // namespace dataaccess
