#pragma once
// A till's program version as the till reports it in one 32-bit value, the
// one place that packs and shows it:
//   bits  0-15  the version times 100 (1234 is 12.34)
//   bits 16-31  a suffix letter's code (1 to 9999), or a long build number
//               (10000 and above: 20305 is 2.03.05)
// Shown as "12.34", "12.34a" or "2.03.05(12.34)"; the version part has no
// leading zero (low 5 shows ".05").

#include <cstdint>
#include <QString>

namespace objects::venue {

struct TTillVersion {
    uint16_t low = 0;
    uint16_t high = 0;
};

inline TTillVersion DecodeTillVersion(int32_t version) {
    const uint32_t v = uint32_t(version);
    return {uint16_t(v & 0xFFFFu), uint16_t(v >> 16)};
}

inline int32_t EncodeTillVersion(const TTillVersion& v) { return int32_t(uint32_t(v.low) | (uint32_t(v.high) << 16)); }

inline QString TillVersionDisplayString(int32_t version) {
    const TTillVersion v = DecodeTillVersion(version);
    QString out;
    const auto two = [](int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
    if (v.high >= 10000)
        out += QString::number(v.high / 10000) + QLatin1Char('.') + two((v.high % 10000) / 100) + QLatin1Char('.') +
               two(v.high % 100) + QLatin1Char('(');
    // "####.00": no digit before the point when the whole part is 0.
    const int whole = v.low / 100;
    out += (whole ? QString::number(whole) : QString()) + QLatin1Char('.') + two(v.low % 100);
    if (v.high >= 10000)
        out += QLatin1Char(')');
    else if (v.high != 0)
        out += QChar(ushort(v.high & 0xFFu));
    return out;
}

} // namespace objects::venue
