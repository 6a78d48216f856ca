#include "updates/textconvert.h"

#include <algorithm>

namespace updates {

namespace {
bool nulEscapeAt(const QByteArray& s, qsizetype i) {
    return i + 2 < s.size() && s[i] == '\\' && s[i + 1] == '0' && s[i + 2] == '0';
}
} // namespace

QByteArray ConvertEscapedNuls(const QByteArray& source) {
    QByteArray out;
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (nulEscapeAt(source, i)) {
            out.append('\0');
            i += 2;
        } else {
            out.append(source[i]);
        }
    }
    return out;
}

QByteArray FormatIdleText(const QByteArray& idleText) {
    // Padding never passes position 96, so every copied character, the
    // padding and the closing blank fit.
    QByteArray d(IdleDisplayWidth + idleText.size() + 1, ' ');
    int p = 0, allowance = 0;
    bool tilde = false;
    auto padTo = [&](int end) {
        while (p < end) d[p++] = ' ';
    };
    // One step of the line-end ladder: pad to the first end still ahead.
    // Answers whether anything was padded.
    auto lineEnd = [&](bool atTextEnd) {
        struct Stop { int end; bool usesAllowance; };
        const Stop crStops[] = {{16, true}, {32, false}, {48, true}, {64, false}, {80, true}};
        const Stop endStops[] = {{32, false}, {64, false}};
        const Stop* stops = atTextEnd ? endStops : crStops;
        const int n = atTextEnd ? 2 : 5;
        for (int i = 0; i < n; ++i) {
            const int end = stops[i].usesAllowance ? stops[i].end - allowance : stops[i].end;
            if (p < end) {
                padTo(end);
                if (!stops[i].usesAllowance) allowance = 0;
                return true;
            }
            if (p == end) return false;
        }
        if (p < IdleDisplayWidth) {
            padTo(IdleDisplayWidth);
            return true;
        }
        return false;
    };

    for (qsizetype i = 0; i <= idleText.size(); ++i) {
        if (i == idleText.size()) {
            lineEnd(true);
            break;
        }
        const char c = idleText[i];
        if (c == '\n') continue;
        if (c == '\r') {
            if (lineEnd(false)) tilde = false;
            continue;
        }
        if (tilde && c == '4') allowance += 7;
        if (tilde && c == '5') allowance += 5;
        d[p++] = c;
        tilde = c == '~';
    }
    d[p] = ' ';
    return d.left(std::min(p, IdleDisplayWidth));
}

} // namespace updates
