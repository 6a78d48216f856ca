#include "components/keycaptionfont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>
#include <QFontMetrics>
#include <QImage>
#include <QStringList>

namespace components {

namespace {

const QString MsSansSerif = QStringLiteral("MS Sans Serif");
const QString SmallFonts = QStringLiteral("Small Fonts");
const QString Alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz");

// The advance of the lower-case alphabet in thousandths of an em: Arial's
// (and so Liberation Sans's and Nimbus Sans's), and Arial Narrow's.
constexpr int AlphabetEmArial = 12726;
constexpr int AlphabetEmArialNarrow = 10436;

// The till font first, then its stand-ins. A list on the font rather than
// a program-wide substitution: other widgets that ask for "MS Sans Serif"
// keep the font they had.
const QStringList& familiesOf(bool smallFonts) {
    static const QStringList standard{MsSansSerif, QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")};
    static const QStringList small{SmallFonts, QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Nimbus Sans Narrow"),
                                   QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")};
    return smallFonts ? small : standard;
}

// Widths in pixels at 96 dots per inch, whatever the screen.
int alphabetWidth(const QFont& f) {
    static QImage probe = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(3780);
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return QFontMetrics(f, &probe).horizontalAdvance(Alphabet);
}

// The stretch that gives the font the stand-in's widths at its size: the
// ratio of the widths, then the nearest of its neighbours once the glyphs'
// advances are rounded to whole pixels.
int standInStretch(const QFont& font, int alphabetEm) {
    const double target = alphabetEm / 1000.0 * font.pointSizeF() * 96.0 / 72.0;
    QFont f = font;
    f.setStretch(QFont::Unstretched);
    const int plain = alphabetWidth(f);
    if (plain <= 0) return QFont::Unstretched;
    const int first = std::clamp(int(std::lround(100.0 * target / plain)), 25, 400);
    int best = first;
    double bestMiss = -1;
    for (int s = std::max(25, first - 3); s <= std::min(400, first + 3); ++s) {
        f.setStretch(s);
        const double miss = std::abs(alphabetWidth(f) - target);
        if (bestMiss < 0 || miss < bestMiss) {
            best = s;
            bestMiss = miss;
        }
    }
    return best;
}

} // namespace

QFont KeyCaptionFont(bool smallFonts, int points, QFont::StyleStrategy strategy) {
    QFont font;
    font.setFamilies(familiesOf(smallFonts));
    font.setPointSize(std::max(1, points));
    font.setStyleStrategy(strategy);
    static std::map<std::tuple<bool, int, int>, int> stretches;
    const auto key = std::make_tuple(smallFonts, font.pointSize(), int(strategy));
    auto it = stretches.find(key);
    if (it == stretches.end())
        it = stretches.emplace(key, standInStretch(font, smallFonts ? AlphabetEmArialNarrow : AlphabetEmArial)).first;
    font.setStretch(it->second);
    return font;
}

} // namespace components
