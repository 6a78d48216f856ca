/*
 * Converts, searches, cuts and pads text, and turns numbers into text and back, counting
 * characters from 1 and giving position 0 for "not found". Sets and sort order rest on the
 * Windows-1252 code page: codeOf gives a character its code, and a CharSet keeps one bit per code.
 * Case-blind methods upper-case both sides through a shared table that keeps the length, so a
 * position found there also fits the original text. Real numbers are formatted by
 * FormatFloatPattern on digits from roundedFixed. Cut, Extract, Parse and ReplaceFirst also change
 * an argument; the only data kept between calls is constant tables.
 */
#include "framework/common/strcon.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include <QLocale>

#include "framework/common/raise.h"
#include "platform/cp1252.h"

namespace framework {

namespace {

// Case tables over the whole BMP: a character maps only onto a character the
// code page also holds, one for one, so a text keeps its length.
struct CaseTables {
    // Indexed by the UTF-16 unit itself: every char16_t value has a slot, so a lookup needs no
    // range check.
    std::array<char16_t, 0x10000> up{};
    std::array<char16_t, 0x10000> lo{};
    CaseTables() {
        for (int c = 0; c < 0x10000; ++c) {
            // Each character starts out mapping to itself; the steps below replace that only where
            // a usable partner exists.
            up[c] = lo[c] = char16_t(c);
            if (c < 128) {
                if (c >= 'a' && c <= 'z') up[c] = char16_t(c - 32);
                if (c >= 'A' && c <= 'Z') lo[c] = char16_t(c + 32);
                continue;
            }
            // Characters outside the code page keep their identity mapping, so changing case
            // leaves them as they are.
            if (platform::unicodeToCp1252(char32_t(c)) < 0) continue;
            const QChar q{char16_t(c)};
            const QChar u = q.toUpper();
            const QChar l = q.toLower();
            // The partner must be in the code page too: ÿ becomes Ÿ, which has a code there, while
            // the capital of µ is a Greek letter without one, so µ stays µ.
            if (platform::unicodeToCp1252(u.unicode()) >= 0) up[c] = u.unicode();
            if (platform::unicodeToCp1252(l.unicode()) >= 0) lo[c] = l.unicode();
        }
    }
};

// Builds the tables on first use and shares them from then on. C++ guarantees that the
// initialisation of a local static runs once even when several threads arrive together, and the
// tables are constant afterwards.
const CaseTables& cases() {
    // The two tables take 256 KB together (65536 entries of 2 bytes, twice), so they belong in
    // static storage rather than on the stack.
    static const CaseTables t;
    return t;
}

// The code page position of a character, negative when it has none; callers must test for that
// before using it as an index.
int codeOf(QChar c) {
    const char16_t u = c.unicode();
    // In these two ranges the code page and Unicode agree, so the lookup is needed only for the
    // rest, such as € (U+20AC), whose code is 0x80.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    return platform::unicodeToCp1252(u);
}

// The sign of length picks the side: 5 turns "ab" into "ab" plus three fill characters, -5 puts
// the three in front. Text that is already long enough comes back uncut, and 0 adds nothing.
QString padTo(const QString& text, int length, QChar c) {
    if (length > 0) {
        if (text.size() >= length) return text;
        return text + QString(length - text.size(), c);
    }
    const int want = -length;
    if (text.size() >= want) return text;
    return QString(want - text.size(), c) + text;
}

// Right-aligns in a column for the number formatters. A width of zero or less means no padding,
// and a longer text is not cut.
QString padLeftWidth(const QString& s, int width, QChar c) {
    return width > 0 ? padTo(s, -width, c) : s;
}

// |value| as fixed decimals, halves away from zero on 15 significant digits.
std::string roundedFixed(double absval, int decimals) {
    // Rounding works on decimal digits, not on the binary value: 1.005 is stored slightly below
    // 1.005, but 15 significant digits print it as 1.00500000000000, so two decimals give 1.01.
    // The sign is the caller's business; FormatFloatPattern passes the absolute value.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", absval);
    std::string digits;
    // Collecting only digits also skips the decimal separator, whichever character the C locale
    // prints there.
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    const int exp = (*p == 'e') ? std::atoi(p + 1) : 0;
    int intDigits = exp + 1;  // digits before the point in `digits`
    // How many of the collected digits survive: 1.005 has one digit before the point, so two
    // decimals keep three. It can be zero or negative for small values.
    const int keep = intDigits + decimals;
    // The first significant digit lies beyond the rounding place, so the result is zero: 0.0004
    // with two decimals gives keep = -1.
    if (keep < 0) return decimals > 0 ? "0." + std::string(size_t(decimals), '0') : "0";
    if (keep < int(digits.size())) {
        // The first dropped digit decides alone. With keep = 0 this is the leading digit: 0.006 at
        // two decimals rounds up from nothing to 0.01.
        const bool up = digits[size_t(keep)] >= '5';
        digits.resize(size_t(keep));
        if (up) {
            // Carries leftwards: a 9 becomes 0 and passes the carry on, any other digit takes it
            // and ends the loop.
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits[size_t(i)] == '9') digits[size_t(i)] = '0';
                else { ++digits[size_t(i)]; break; }
            }
            // The carry ran off the front, so the number gains a digit: 9.995 at two decimals goes
            // from "999" to "000" to "1000", and the point moves to give 10.00.
            if (i < 0) { digits.insert(digits.begin(), '1'); ++intDigits; }
        }
    } else {
        // More places are asked for than the 15 digits hold; the rest is filled with zeros rather
        // than with binary noise.
        digits.append(size_t(keep) - digits.size(), '0');
    }
    std::string intPart, fracPart;
    if (intDigits > 0) {
        intPart = digits.substr(0, size_t(intDigits));
        fracPart = digits.substr(size_t(intDigits));
    } else {
        intPart = "0";
        // For values below 1 the exponent's zeros go back in front: 0.01 has digits "1" and
        // intDigits -1, which gives "01".
        fracPart = std::string(size_t(-intDigits), '0') + digits;
        fracPart.resize(size_t(decimals), '0');
    }
    const size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
    return decimals > 0 ? intPart + "." + fracPart : intPart;
}

// The characters of a text that pass a filter.
template <typename Keep>
QString filtered(const QString& text, Keep keep) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (keep(c)) out += c;
    return out;
}

// A filtered number text with the locale's separators made plain.
QString plainNumber(const QString& text, bool exponent) {
    // Currency signs, blanks and other text drop out here, so "EUR 12,50" read without exponent
    // leaves "12,50".
    QString f = filtered(text, [exponent](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.' || u == ',' ||
               (exponent && (u == 'e' || u == 'E'));
    });
    // The default locale decides which of the two marks is the decimal one; the other is taken as
    // grouping and removed. With a decimal comma "1.234,50" becomes "1234.50"; otherwise
    // "1,234.50" does.
    const QString dec = QLocale().decimalPoint();
    if (dec == QLatin1String(",")) {
        // The dots must go before the comma turns into a dot, or the decimal point would be
        // removed with them.
        f.remove(QLatin1Char('.'));
        f.replace(QLatin1Char(','), QLatin1Char('.'));
    } else {
        f.remove(QLatin1Char(','));
    }
    return f;
}

} // namespace

// ---- CharSet ---------------------------------------------------------------

CharSet::CharSet(const char* chars) {
    // Bytes are taken directly as code page positions. The cast keeps bytes above 127 from
    // becoming negative indexes, and a null pointer gives an empty set.
    for (const char* p = chars; p && *p; ++p) bits_.set(static_cast<unsigned char>(*p));
}
CharSet::CharSet(const QString& chars) {
    for (QChar c : chars) add(c);
}
CharSet::CharSet(std::initializer_list<QChar> chars) {
    for (QChar c : chars) add(c);
}
CharSet CharSet::Range(unsigned char from, unsigned char to) {
    CharSet s;
    // An int counter lets the loop end when to is 255; an unsigned char would wrap to 0 and go on
    // forever. A from above to gives an empty set.
    for (int c = from; c <= to; ++c) s.bits_.set(size_t(c));
    return s;
}
// A character without a code page position is in no set, and add passes over it silently.
bool CharSet::has(QChar c) const {
    const int code = codeOf(c);
    return code >= 0 && bits_.test(size_t(code));
}
void CharSet::add(QChar c) {
    const int code = codeOf(c);
    if (code >= 0) bits_.set(size_t(code));
}

TCurrency TCurrency::FromUnits(double units) {
    // A currency value counts ten-thousandths, so 1.5 is held as 15000, and halves round away from
    // zero. The argument must be finite and the scaled value must fit 64 bits, since llround has
    // no defined result otherwise.
    return TCurrency{int64_t(std::llround(units * 10000.0))};
}

// ---- Case ------------------------------------------------------------------

QChar TStringCollection::UpCase(QChar c) const { return QChar(cases().up[c.unicode()]); }
QChar TStringCollection::LoCase(QChar c) const { return QChar(cases().lo[c.unicode()]); }
QString TStringCollection::UpCase(const QString& s) const {
    QString r(s);
    const auto& t = cases().up;
    for (QChar& c : r) c = QChar(t[c.unicode()]);
    return r;
}
QString TStringCollection::LoCase(const QString& s) const {
    QString r(s);
    const auto& t = cases().lo;
    for (QChar& c : r) c = QChar(t[c.unicode()]);
    return r;
}
// The AZ variants touch plain A to Z only; accented letters pass unchanged, unlike with UpCase and
// LoCase.
QChar TStringCollection::AZUpCase(QChar c) const {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c;
}
QChar TStringCollection::AZLoCase(QChar c) const {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c;
}
QString TStringCollection::AZUpCase(const QString& s) const {
    QString r(s);
    for (QChar& c : r) c = AZUpCase(c);
    return r;
}
QString TStringCollection::AZLoCase(const QString& s) const {
    QString r(s);
    for (QChar& c : r) c = AZLoCase(c);
    return r;
}
bool TStringCollection::HasLoCase(const QString& s) const {
    for (QChar c : s)
        if (LoCase(c) == c) return true;
    return false;
}
bool TStringCollection::HasUpCase(const QString& s) const {
    for (QChar c : s)
        if (UpCase(c) == c) return true;
    return false;
}

// ---- Searching -------------------------------------------------------------

int TStringCollection::Pos(const QString& part, const QString& text, int start, bool ignoreCase) const {
    // An empty part counts as not found, so callers such as Before and After treat an empty marker
    // like a missing one.
    if (part.isEmpty()) return 0;
    // Turns the position into a zero-based index; a start below 1 counts as 1. The result is a
    // position in the whole text, not one relative to start: Pos("b", "abcb", 3) is 4.
    const qsizetype from = std::max(start, 1) - 1;
    if (from >= text.size()) return 0;
    const qsizetype p = ignoreCase ? UpCase(text).indexOf(UpCase(part), from) : text.indexOf(part, from);
    // indexOf gives -1 for no match, so adding 1 yields both the one-based position and the 0 for
    // "not found".
    return int(p + 1);
}
int TStringCollection::PosIC(const QString& part, const QString& text, int start) const {
    return Pos(part, text, start, true);
}
int TStringCollection::PosRev(const QString& part, const QString& text, bool ignoreCase) const {
    if (part.isEmpty() || part.size() > text.size()) return 0;
    const qsizetype p = ignoreCase ? UpCase(text).lastIndexOf(UpCase(part)) : text.lastIndexOf(part);
    return int(p + 1);
}
// The word must have a delimiter or an end of the text on both sides. In "concat cat" with a blank
// as delimiter, "cat" at index 3 fails because of the "n" before it, and the one at index 7 gives
// 8.
int TStringCollection::WordPos(const QString& word, const QString& text, const CharSet& delimiters) const {
    if (word.isEmpty()) return 0;
    qsizetype p = text.indexOf(word);
    while (p >= 0) {
        const qsizetype after = p + word.size();
        const bool beforeOk = p == 0 || delimiters.has(text[p - 1]);
        const bool afterOk = after >= text.size() || delimiters.has(text[after]);
        if (beforeOk && afterOk) return int(p + 1);
        // Moves on by one character, not by the word's length, so a match overlapping a rejected
        // one is still tried.
        p = text.indexOf(word, p + 1);
    }
    return 0;
}
bool TStringCollection::HasWord(const QString& word, const QString& text) const {
    return WordPos(word, text, CharSet(" ")) > 0;
}
bool TStringCollection::HasWordIC(const QString& word, const QString& text) const {
    return WordPos(UpCase(word), UpCase(text), CharSet(" ")) > 0;
}
bool TStringCollection::HasChar(QChar c, const QString& text) const { return text.contains(c); }
bool TStringCollection::HasCharIC(QChar c, const QString& text) const {
    return UpCase(text).contains(UpCase(c));
}
bool TStringCollection::IsSame(const QString& a, const QString& b, QChar strip) const {
    // Character 0 means compare as is. Any other strip character is first removed from the ends
    // and reduced to single ones inside, so " a  b" equals "a b" when blanks are stripped.
    if (strip.unicode() != 0) return Strip(a, strip) == Strip(b, strip);
    return a == b;
}
bool TStringCollection::IsSameIC(const QString& a, const QString& b, QChar strip) const {
    // The strip character is raised along with the texts; a lower-case one would no longer occur
    // in them.
    return IsSame(UpCase(a), UpCase(b), UpCase(strip));
}
bool TStringCollection::IsSameFirst(const QString& prefix, const QString& text, QChar strip) const {
    if (strip.unicode() != 0) return Strip(text, strip).startsWith(Strip(prefix, strip));
    return text.startsWith(prefix);
}
bool TStringCollection::IsSameFirstIC(const QString& prefix, const QString& text, QChar strip) const {
    return IsSameFirst(UpCase(prefix), UpCase(text), UpCase(strip));
}
bool TStringCollection::IsLast(const QString& suffix, const QString& text) const {
    return text.endsWith(suffix);
}

// ---- Cutting around markers ------------------------------------------------

QString TStringCollection::Before(const QString& marker, const QString& text, int start) const {
    const int p = Pos(marker, text, start);
    return p == 0 ? text : text.left(p - 1);
}
QString TStringCollection::BeforeIC(const QString& marker, const QString& text, int start) const {
    const int p = PosIC(marker, text, start);
    return p == 0 ? text : text.left(p - 1);
}
QString TStringCollection::After(const QString& marker, const QString& text, int start) const {
    const int p = Pos(marker, text, start);
    // An empty result means either no marker or a marker at the very end; a caller that must tell
    // them apart needs Pos.
    return p == 0 ? QString() : text.mid(p - 1 + marker.size());
}
QString TStringCollection::AfterIC(const QString& marker, const QString& text, int start) const {
    const int p = PosIC(marker, text, start);
    return p == 0 ? QString() : text.mid(p - 1 + marker.size());
}
QString TStringCollection::BeforeRev(const QString& marker, const QString& text) const {
    const int p = PosRev(marker, text);
    return p == 0 ? text : text.left(p - 1);
}
QString TStringCollection::AfterRev(const QString& marker, const QString& text) const {
    const int p = PosRev(marker, text);
    return p == 0 ? QString() : text.mid(p - 1 + marker.size());
}
QString TStringCollection::Between(const QString& opening, const QString& closing, const QString& text) const {
    const int p = Pos(opening, text);
    if (p == 0) return QString();
    // A missing closing marker gives everything after the opening one, because Before returns the
    // whole text then. BetweenIC gives an empty text in that case.
    return Before(closing, text.mid(p - 1 + opening.size()));
}
QString TStringCollection::BetweenIC(const QString& opening, const QString& closing, const QString& text) const {
    const int p = PosIC(opening, text);
    if (p == 0) return QString();
    // The closing marker is searched only behind the opening one, so the two may be the same, as
    // with quotes.
    const QString rest = text.mid(p - 1 + opening.size());
    const int q = PosIC(closing, rest);
    return q == 0 ? QString() : rest.left(q - 1);
}
QString TStringCollection::AfterNth(const QString& marker, const QString& text, int n) const {
    QString r = After(marker, text);
    // Each round cuts behind the next marker: for n = 2, "a,b,c" goes to "b,c" and then to "c". An
    // n below 2 acts like 1, and too few markers end in an empty text.
    for (int i = 1; i < n && !r.isEmpty(); ++i) r = After(marker, r);
    return r;
}
// Gives the one piece that ends at the nth marker, not all the text before it: with n = 2, "a,b,c"
// is cut to "a,b", and what follows its last comma is "b".
QString TStringCollection::BeforeNth(const QString& marker, const QString& text, int n) const {
    if (n <= 1) return Before(marker, text);
    // The search begins at the second character, so for n above 1 a marker that opens the text is
    // not counted.
    int start = 2;
    int p = 0;
    for (int i = 0; i < n; ++i) {
        p = Pos(marker, text, start);
        // Fewer than n markers: the whole text is used below and its last piece is returned.
        if (p == 0) break;
        start = p + 1;
    }
    const QString upTo = p == 0 ? text : text.left(p - 1);
    const int q = PosRev(marker, upTo);
    return q == 0 ? upTo : upTo.mid(q - 1 + marker.size());
}
// The CharSet overloads keep the marker versions' rule: nothing found gives the whole text for
// Before and BeforeRev, an empty one for After and AfterRev.
QString TStringCollection::Before(const CharSet& set, const QString& text) const {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (set.has(text[i])) return text.left(i);
    return text;
}
QString TStringCollection::BeforeRev(const CharSet& set, const QString& text) const {
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (set.has(text[i])) return text.left(i);
    return text;
}
QString TStringCollection::After(const CharSet& set, const QString& text) const {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (set.has(text[i])) return text.mid(i + 1);
    return QString();
}
QString TStringCollection::AfterRev(const CharSet& set, const QString& text) const {
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (set.has(text[i])) return text.mid(i + 1);
    return QString();
}
QString TStringCollection::FirstWord(const QString& text, const CharSet& set) const { return Before(set, text); }
// A text of one word, without a delimiter, gives an empty result here, while FirstWord returns
// that word.
QString TStringCollection::LastWord(const QString& text, const CharSet& set) const { return AfterRev(set, text); }

// ---- Pieces and positions --------------------------------------------------

QString TStringCollection::First(const QString& text, int n) const { return n <= 0 ? QString() : text.left(n); }
QString TStringCollection::Last(const QString& text, int n) const { return n <= 0 ? QString() : text.right(n); }
QString TStringCollection::RightAt(const QString& text, int p) const { return text.mid(std::max(p, 1) - 1); }
QString TStringCollection::Copy(const QString& text, int p, int n) const {
    if (n <= 0) return QString();
    // A position below 1 is raised to 1 without shortening n, so Copy("abc", 0, 2) is "ab".
    const qsizetype from = std::max(p, 1) - 1;
    if (from >= text.size()) return QString();
    return text.mid(from, n);
}
QString TStringCollection::Cut(QString& text, int p, int n) const {
    const QString piece = Copy(text, p, n);
    // Removes as many characters as Copy really returned, from the same corrected position, so the
    // piece and the remaining text together make up the original.
    if (!piece.isEmpty()) text.remove(std::max(p, 1) - 1, piece.size());
    return piece;
}
// The text is not shortened, unlike with Cut.
QString TStringCollection::CutSpecial(const QString& text, int n) const { return First(text, n); }
QString TStringCollection::Ins(const QString& part, const QString& text, int p) const {
    // A position outside the text is pulled to the nearest end: 0 inserts in front, one far past
    // the end appends.
    const qsizetype at = std::clamp<qsizetype>(qsizetype(p) - 1, 0, text.size());
    QString r(text);
    r.insert(at, part);
    return r;
}
QChar TStringCollection::At(const QString& text, int p) const {
    // Character 0 stands for "no such position"; FirstChar and LastChar answer an empty text the
    // same way.
    return (p >= 1 && p <= text.size()) ? text[p - 1] : QChar(0);
}
QString TStringCollection::SetAt(const QString& text, QChar c, int p) const {
    // A position outside the text changes nothing; the text does not grow.
    if (p < 1 || p > text.size()) return text;
    QString r(text);
    r[p - 1] = c;
    return r;
}
QChar TStringCollection::FirstChar(const QString& text) const { return text.isEmpty() ? QChar(0) : text.front(); }
QChar TStringCollection::LastChar(const QString& text) const { return text.isEmpty() ? QChar(0) : text.back(); }
QString TStringCollection::Rev(const QString& text) const {
    QString r(text);
    std::reverse(r.begin(), r.end());
    return r;
}
QString TStringCollection::Sort(const QString& text) const {
    QString r(text);
    // Sorts by code page position, so € (0x80) comes right after the ASCII characters despite its
    // high Unicode value.
    std::stable_sort(r.begin(), r.end(), [](QChar a, QChar b) {
        const int ca = codeOf(a), cb = codeOf(b);
        // Characters without a code are moved above 0xFF and thus follow all that have one, in
        // Unicode order among themselves.
        const int ka = ca >= 0 ? ca : 0x100 + a.unicode();
        const int kb = cb >= 0 ? cb : 0x100 + b.unicode();
        return ka < kb;
    });
    return r;
}

// ---- Removing --------------------------------------------------------------

QString TStringCollection::Strip(const QString& text, QChar c) const {
    QString out;
    out.reserve(text.size());
    bool pending = false;
    for (QChar ch : text) {
        if (ch == c) {
            // A run is only noted here and written when another character follows. That is what
            // drops trailing ones, and the test for an empty result drops leading ones.
            pending = !out.isEmpty();
            continue;
        }
        if (pending) out += c;
        pending = false;
        out += ch;
    }
    return out;
}
QString TStringCollection::Trim(const QString& text, QChar c) const {
    // Everything up to the code of c is trimmed, not c alone: a blank (32) also takes off tabs (9)
    // and line ends (10, 13). A c without a code leaves only character 0 to trim.
    const int limit = std::max(codeOf(c), 0);
    auto trimmed = [limit](QChar ch) {
        const int code = codeOf(ch);
        return code >= 0 && code <= limit;
    };
    qsizetype b = 0, e = text.size();
    while (b < e && trimmed(text[b])) ++b;
    while (e > b && trimmed(text[e - 1])) --e;
    return text.mid(b, e - b);
}
// Repeats until no match is left, so matches formed by a removal go too: Del("ab", "aabb") leaves
// "ab" after one pass and nothing after the next, where DelOnce stops at "ab".
QString TStringCollection::Del(const QString& part, const QString& text) const {
    // An empty part is contained in every text, and the loop below would not end.
    if (part.isEmpty()) return text;
    QString r(text);
    while (r.contains(part)) r.remove(part);
    return r;
}
QString TStringCollection::DelOnce(const QString& part, const QString& text) const {
    if (part.isEmpty()) return text;
    const qsizetype p = text.indexOf(part);
    if (p < 0) return text;
    QString r(text);
    r.remove(p, part.size());
    return r;
}
QString TStringCollection::DelIfFirst(const QString& prefix, const QString& text) const {
    return (!prefix.isEmpty() && text.startsWith(prefix)) ? text.mid(prefix.size()) : text;
}
QString TStringCollection::DelIfLast(const QString& suffix, const QString& text) const {
    return (!suffix.isEmpty() && text.endsWith(suffix)) ? text.left(text.size() - suffix.size()) : text;
}
// Takes off one character at most; PurgeWhile removes the whole leading run.
QString TStringCollection::DelIfFirst(const CharSet& set, const QString& text) const {
    return (!text.isEmpty() && set.has(text.front())) ? text.mid(1) : text;
}
QString TStringCollection::DelIfLast(const CharSet& set, const QString& text) const {
    return (!text.isEmpty() && set.has(text.back())) ? text.left(text.size() - 1) : text;
}
QString TStringCollection::Purge(const QString& text, const CharSet& set) const {
    return filtered(text, [&set](QChar c) { return !set.has(c); });
}
QString TStringCollection::Purge(const QString& text, QChar c) const {
    QString r(text);
    r.remove(c);
    return r;
}
QString TStringCollection::PurgeWhile(const QString& text, const CharSet& set) const {
    qsizetype b = 0;
    while (b < text.size() && set.has(text[b])) ++b;
    return text.mid(b);
}
QString TStringCollection::PurgeWhileRev(const QString& text, const CharSet& set) const {
    qsizetype e = text.size();
    while (e > 0 && set.has(text[e - 1])) --e;
    return text.left(e);
}
QString TStringCollection::PurgeWhileOuter(const QString& text, const CharSet& set) const {
    // The front goes first and the back is cut from what is left, so a text made up only of set
    // characters ends empty.
    return PurgeWhileRev(PurgeWhile(text, set), set);
}
// Paths here use '/'.
QString TStringCollection::SlashAdd(const QString& text) const {
    // An empty path stays empty; adding the slash would turn it into the root directory.
    if (text.isEmpty() || text.endsWith(QLatin1Char('/'))) return text;
    return text + QLatin1Char('/');
}
QString TStringCollection::SlashDel(const QString& text) const {
    return text.endsWith(QLatin1Char('/')) ? text.left(text.size() - 1) : text;
}
// Returns the piece between the markers and removes it from text together with both: "a[b]c" gives
// "b" and leaves "ac".
QString TStringCollection::Extract(const QString& opening, const QString& closing, QString& text) const {
    const QString r = Between(opening, closing, text);
    // An empty piece, whether from adjacent markers or a missing opening one, leaves text
    // untouched.
    if (!r.isEmpty()) {
        const QString whole = opening + r + closing;
        const qsizetype p = text.indexOf(whole);
        // Without a closing marker Between returns the whole rest, but the rebuilt string is then
        // not in text, so nothing is removed.
        if (p >= 0) text.remove(p, whole.size());
    }
    return r;
}

// ---- Padding and building --------------------------------------------------

QString TStringCollection::Pad(const QString& text, int16_t length, QChar c) const {
    return padTo(text, length, c);
}
QString TStringCollection::PadCut(const QString& text, int16_t length, QChar c) const {
    // Cutting keeps the leading characters on either side of padding: both 3 and -3 turn "12345"
    // into "123".
    return padTo(text, length, c).left(std::abs(int(length)));
}
QString TStringCollection::PadLeft(const QString& text, uint16_t length, QChar c) const {
    // The unsigned length is widened before its sign changes, so lengths above 32767 do not wrap.
    return padTo(text, -int(length), c);
}
QString TStringCollection::Center(const QString& text, int width, QChar c) const {
    if (text.size() >= width) return text;
    // Width and text are halved separately, each rounded down, so the odd cell can fall on either
    // side: "abc" in 10 gets 4 in front and 3 behind, "ab" in 5 gets 1 and 2.
    const int lead = std::max(0, width / 2 - int(text.size()) / 2);
    QString r = QString(lead, c) + text;
    if (r.size() < width) r += QString(width - r.size(), c);
    return r;
}
QString TStringCollection::RepeatChar(QChar c, int n) const { return n <= 0 ? QString() : QString(n, c); }
QString TStringCollection::RepeatStr(const QString& text, int n) const { return n <= 0 ? QString() : text.repeated(n); }

// ---- Character sets --------------------------------------------------------

QString TStringCollection::GetChars(const QString& text, const CharSet& set) const {
    return filtered(text, [&set](QChar c) { return set.has(c); });
}
int TStringCollection::CountChars(const QString& text, const CharSet& set) const {
    int n = 0;
    for (QChar c : text)
        if (set.has(c)) ++n;
    return n;
}
// Going through a set removes duplicates and puts the characters in code page order: "ba" and "ca"
// give "abc". Characters without a code are lost.
QString TStringCollection::GetSingle(const QString& a, const QString& b) const { return Str(ToSet(a + b)); }
QString TStringCollection::ReplaceChars(const QString& text, const CharSet& set, QChar c) const {
    QString r(text);
    for (QChar& ch : r)
        if (set.has(ch)) ch = c;
    return r;
}
CharSet TStringCollection::ToSet(const QString& text) const { return CharSet(text); }
QString TStringCollection::Str(const CharSet& set) const {
    QString r;
    for (int code = 0; code < 256; ++code)
        if (set.hasCode(static_cast<unsigned char>(code))) r += QChar(char16_t(platform::cp1252ToUnicode(static_cast<unsigned char>(code))));
    return r;
}

// ---- Numbers and values to text --------------------------------------------

QString TStringCollection::Str(bool value) const { return value ? QStringLiteral("True") : QStringLiteral("False"); }
QString TStringCollection::Str(int64_t v, int width, QChar c) const {
    return padLeftWidth(QString::number(v), width, c);
}
QString TStringCollection::Str(double v, int width, QChar c) const {
    // Infinity and NaN give an empty text, which is not padded even when a width is given.
    if (!std::isfinite(v)) return QString();
    // Two decimals at least and five at most: 1.5 gives "1.50", 1.23456 stays as it is.
    return padLeftWidth(FormatFloatPattern(v, QStringLiteral("0.00###")), width, c);
}
QString TStringCollection::Str(TCurrency v, int width, QChar c) const {
    // Exact: ten-thousandths to hundredths, halves away from zero.
    const bool neg = v.value < 0;
    // Negating as unsigned is defined for the smallest 64-bit value too, which has no positive
    // counterpart as int64_t.
    const uint64_t mag = neg ? uint64_t(0) - uint64_t(v.value) : uint64_t(v.value);
    // Adding 50 before dividing by 100 rounds the size: 12350 (1.2350) becomes 124 and prints as
    // 1.24, while 12349 becomes 123.
    const uint64_t hundredths = (mag + 50) / 100;
    QString s = QString::number(hundredths / 100) + QLatin1Char('.') +
                QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    // The sign is decided after rounding, so -0.0049 prints as "0.00" and not "-0.00".
    if (neg && hundredths != 0) s.prepend(QLatin1Char('-'));
    return padLeftWidth(s, width, c);
}
QString TStringCollection::StrFloat(double v, const QString& pattern, int width, QChar c) const {
    if (!std::isfinite(v)) return QString();
    return padLeftWidth(FormatFloatPattern(v, pattern), width, c);
}
QString TStringCollection::FormatSize(int32_t v) const {
    // Shows the size without its sign, while the 64-bit overload keeps it. Widening comes before
    // the negation because the smallest 32-bit value cannot be negated in 32 bits.
    return FormatSize(int64_t(v < 0 ? -int64_t(v) : int64_t(v)));
}
QString TStringCollection::FormatSize(int64_t v) const {
    const QString group = QLocale().groupSeparator();
    // Takes the digits from the printed text instead of negating the value, which would overflow
    // for the smallest 64-bit number.
    QString digits = v < 0 ? QString::number(v).mid(1) : QString::number(v);
    // Inserts from the right, so the places still to come do not shift: "1234567" becomes
    // "1234,567" and then "1,234,567".
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, group);
    return v < 0 ? QLatin1Char('-') + digits : digits;
}

// ---- Text to values --------------------------------------------------------

int32_t TStringCollection::ToI(const QString& text) const {
    // Everything but digits and signs is dropped, decimal marks included, so "1.234" reads as 1234
    // and "3.50" as 350.
    const QString f = filtered(text, [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || u == '+' || u == '-';
    });
    bool ok = false;
    const int32_t v = f.toInt(&ok);
    // Nothing left to read, a sign in the wrong place or a value beyond 32 bits gives 0, which
    // callers cannot tell from a real 0; ToI64 throws for such input.
    return ok ? v : 0;
}
int64_t TStringCollection::ToI64(const QString& text) const {
    const QString f = filtered(text, [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || u == '+' || u == '-';
    });
    bool ok = false;
    const int64_t v = f.toLongLong(&ok);
    // An empty text ends here as well. The message quotes the filtered text, not the one passed
    // in.
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(f));
    return v;
}
// Reads without going through double, so no binary rounding enters: "12.34567" gives whole 12,
// frac 3456 and a round-up from the 7, together 123457 ten-thousandths. Unreadable or too large
// input gives zero.
TCurrency TStringCollection::ToC(const QString& text) const {
    const QString f = plainNumber(text, false);
    // Exact decimal reading into ten-thousandths.
    qsizetype i = 0;
    bool neg = false;
    if (i < f.size() && (f[i] == QLatin1Char('+') || f[i] == QLatin1Char('-'))) neg = f[i++] == QLatin1Char('-');
    __int128 whole = 0;
    int fracDigits = 0;
    int64_t frac = 0;
    bool any = false, point = false, roundUp = false;
    for (; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == QLatin1Char('.') && !point) { point = true; continue; }
        // A second point, or a sign after the start, makes the whole text unreadable.
        if (!c.isDigit()) return TCurrency{};
        any = true;
        const int d = c.unicode() - '0';
        if (!point) {
            whole = whole * 10 + d;
            // Checked after each digit, so a very long number stops here long before the 128-bit
            // value could overflow.
            if (whole > __int128(INT64_MAX) / 10000) return TCurrency{};
        } else if (fracDigits < 4) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (fracDigits == 4) {
            // The fifth decimal alone settles the rounding to four places; later ones are passed
            // over.
            roundUp = d >= 5;
            ++fracDigits;
        }
    }
    if (!any) return TCurrency{};
    // Scales short fractions to four places: in "1.5" the 5 becomes 5000. fracDigits can be 5 when
    // a rounding digit was seen, hence the min.
    for (int k = std::min(fracDigits, 4); k < 4; ++k) frac *= 10;
    __int128 v = whole * 10000 + frac + (roundUp ? 1 : 0);
    // The fraction can still push a value past the limit that the check on whole let through.
    // Staying within INT64_MAX also makes the negation below valid.
    if (v > __int128(INT64_MAX)) return TCurrency{};
    return TCurrency{neg ? -int64_t(v) : int64_t(v)};
}
double TStringCollection::ToF(const QString& text) const {
    bool ok = false;
    // plainNumber has already turned the separators into plain form, so the C locale must read the
    // result; the user's locale could take the point for grouping.
    const double v = QLocale::c().toDouble(plainNumber(text, true), &ok);
    return ok ? v : 0.0;
}
bool TStringCollection::ToBool(const QString& text) const {
    if (text.isEmpty()) return false;
    // Only the first character counts: 1, J, T or Y in either case. A leading blank therefore
    // gives false.
    return QStringLiteral("1JTYjty").contains(text.front());
}

// ---- Replacing and parsing -------------------------------------------------

QString TStringCollection::ReplaceFirst(const QString& find, const QString& replacement, const QString& text,
                                        bool wholeWord, bool caseSensitive, const CharSet& delimiters,
                                        int& start) const {
    // start is both input and result: 0 or 1 searches from the beginning, and on return it stands
    // behind the inserted text, or is 0 when nothing was replaced. A loop must stop at that 0,
    // since passing it in again starts over.
    if (start == 0) start = 1;
    if (find.isEmpty()) { start = 0; return text; }
    // Matches are found in the raised copy but cut from the original, which works because UpCase
    // keeps every position.
    const QString hay = caseSensitive ? text : UpCase(text);
    const QString needle = caseSensitive ? find : UpCase(find);
    qsizetype p = start - 1 < text.size() ? hay.indexOf(needle, start - 1) : -1;
    // An empty delimiter set switches the whole-word test off.
    while (p >= 0 && wholeWord && !delimiters.empty()) {
        const qsizetype after = p + needle.size();
        const bool ok = (p == 0 || delimiters.has(text[p - 1])) && (after >= text.size() || delimiters.has(text[after]));
        if (ok) break;
        p = hay.indexOf(needle, p + 1);
    }
    if (p < 0) { start = 0; return text; }
    // Continuing behind the replacement keeps it from being searched again: "a" to "bb" in "xax"
    // gives "xbbx" and start 4, the last x.
    start = int(p + 1 + replacement.size());
    return text.left(p) + replacement + text.mid(p + find.size());
}

QString TStringCollection::Replace(const QString& find, const QString& replacement, const QString& text,
                                   bool wholeWord, bool caseSensitive, const CharSet& delimiters) const {
    // One pass with the same result as ReplaceFirst repeated from each new
    // start: the text after a replacement is the original's tail, and only
    // the character before a match may be the replacement's last one.
    if (find.isEmpty()) return text;
    // All matches are found in one raised copy, where repeated ReplaceFirst calls would raise the
    // whole text each time.
    const QString hay = caseSensitive ? text : UpCase(text);
    const QString needle = caseSensitive ? find : UpCase(find);
    const bool checkWords = wholeWord && !delimiters.empty();
    // First the matches, then one allocation of the exact result.
    std::vector<qsizetype> matches;
    qsizetype pos = 0;
    bool haveLast = false;  // the result's last character so far, when any
    QChar last;
    while (pos < text.size()) {
        qsizetype p = hay.indexOf(needle, pos);
        while (p >= 0 && checkWords) {
            bool beforeOk;
            // With untouched text between the last match and this one, the character before it is
            // the original's. Directly behind a match it is the end of the result so far.
            if (p > pos) beforeOk = delimiters.has(text[p - 1]);
            else beforeOk = !haveLast || delimiters.has(last);
            const qsizetype after = p + needle.size();
            if (beforeOk && (after >= text.size() || delimiters.has(text[after]))) break;
            p = hay.indexOf(needle, p + 1);
        }
        if (p < 0) break;
        matches.push_back(p);
        // The order matters: the copied stretch comes first in the result, then the replacement.
        // If both are empty, the earlier last character still holds.
        if (p > pos) { last = text[p - 1]; haveLast = true; }
        if (!replacement.isEmpty()) { last = replacement.back(); haveLast = true; }
        pos = p + find.size();
    }
    if (matches.empty()) return text;
    QString out;
    out.reserve(text.size() + qsizetype(matches.size()) * (replacement.size() - find.size()));
    pos = 0;
    for (qsizetype p : matches) {
        out.append(QStringView(text).mid(pos, p - pos));
        out.append(replacement);
        pos = p + find.size();
    }
    out.append(QStringView(text).mid(pos));
    return out;
}

QString TStringCollection::Replace(const QString& find, const QString& replacement, const QString& text) const {
    return Replace(find, replacement, text, false, true, CharSet());
}

// Takes the next token off text and leaves the delimiter in front of the rest; the following call
// skips it. "a,b" gives "a" and leaves ",b", then gives "b" and leaves nothing. "a,,b" gives an
// empty token in between.
QString TStringCollection::Parse(const QString& delimiter, QString& text, int start) const {
    // Blanks are stripped for this test only, so a delimiter behind leading blanks is recognised
    // too. A delimiter that opens the text on the first call is skipped as well, without an empty
    // token.
    const QString rest = IsSameFirst(delimiter, Strip(text, QChar(' '))) && !delimiter.isEmpty()
                             ? After(delimiter, text, start)
                             : text;
    const QString token = Before(delimiter, rest, start);
    // Measured on rest, not on the old text, so the skipped delimiter is gone and the new one
    // stays.
    text = rest.mid(token.size());
    return token;
}

QString TStringCollection::Parse(const CharSet& delimiters, QString& text) const {
    const QString stripped = Strip(text, QChar(' '));
    const QString rest = (!stripped.isEmpty() && delimiters.has(stripped.front())) ? After(delimiters, text) : text;
    const QString token = Before(delimiters, rest);
    text = rest.mid(token.size());
    return token;
}

// ---- Number bases ----------------------------------------------------------

QString TStringCollection::BaseToStr(uint32_t value, const QString& key, uint8_t minLength) const {
    try {
        // A one-character key has no second digit: every value above zero
        // would never finish.
        if (key.isEmpty() || (key.size() == 1 && value > 0)) throw Exception(QStringLiteral("Invalid Key"));
        const uint32_t base = uint32_t(key.size());
        QString digits;
        // The test stands at the end so that 0 still produces one digit.
        do {
            digits.prepend(key[qsizetype(value % base)]);
            value /= base;
        } while (value != 0);
        // Fills with the key's zero digit on the left: 5 in key "01" with length 8 is "00000101".
        if (minLength != 0) digits = PadCut(digits, int16_t(-int(minLength)), key.front());
        return digits;
    } catch (...) {
        RaiseException(QStringLiteral("Key: ") + key, QStringLiteral("BaseToStr"));
    }
}

// The reverse of BaseToStr: "101" in key "01" runs through 1, 2 and 5. An empty text gives 0. The
// value must fit 32 bits, as the sum is plain unsigned arithmetic.
uint32_t TStringCollection::BaseVal(const QString& text, const QString& key) const {
    try {
        if (key.isEmpty()) throw Exception(QStringLiteral("Invalid Key"));
        const uint32_t base = uint32_t(key.size());
        uint32_t value = 0;
        for (QChar c : text) {
            // The lookup is case-sensitive, and a character that occurs twice in the key counts
            // with its first place, so the key should hold distinct characters.
            const qsizetype d = key.indexOf(c);
            if (d < 0)
                throw Exception(QString(c) + QStringLiteral(" in \"") + text + QStringLiteral("\" not found in Key"));
            value = value * base + uint32_t(d);
        }
        return value;
    } catch (...) {
        RaiseException(QStringLiteral("Key: ") + key, QStringLiteral("BaseVal"));
    }
}

// Digits needed for the largest unsigned number of size bytes: one byte (255) takes 3 digits in a
// ten-character key and 2 in a sixteen-character one. Sizes other than 1 to 4 give 0.
int TStringCollection::BaseStrLen(const QString& key, int size) const {
    static const uint32_t largest[] = {0xFFu, 0xFFFFu, 0xFFFFFFu, 0xFFFFFFFFu};
    if (size < 1 || size > 4) return 0;
    return int(BaseToStr(largest[size - 1], key, 0).size());
}

uint32_t TStringCollection::BaseRange(const QString& key, int digits) const {
    if (key.isEmpty()) BaseVal(QString(), key);  // raises "Invalid Key"
    // The largest value of that many digits, held at the 32-bit ceiling
    // rather than wrapping past it.
    const uint64_t base = uint64_t(key.size());
    uint64_t v = 0;
    for (int i = 0; i < digits; ++i) {
        // Appends the highest digit each round: base 10 gives 9, 99, 999. A one-character key
        // stays at 0.
        v = v * base + (base - 1);
        // Leaving here keeps v below 2 to the 32nd before the next multiplication, so many digits
        // cannot overflow the 64-bit value.
        if (v >= 0xFFFFFFFFull) return 0xFFFFFFFFu;
    }
    return uint32_t(v);
}

QString TStringCollection::BaseStrR(uint32_t value, const QString& key, int digits) const {
    try {
        // The range must be checked first, because BaseToStr cuts a longer number to the requested
        // length. An empty key already fails inside BaseRange.
        if (value > BaseRange(key, digits))
            throw Exception(QStringLiteral("Value too big for Key/Digits \r\nValue: ") + QString::number(value));
        return BaseToStr(value, key, uint8_t(std::clamp(digits, 0, 255)));
    } catch (...) {
        RaiseException(QStringLiteral("Key: ") + key, QStringLiteral("BaseStrR"));
    }
}

// ---- Word case -------------------------------------------------------------

QString TStringCollection::WordCase(const QString& text, const CharSet& sentenceDelimiters,
                                    const CharSet& wordDelimiters, const WordTest& test) const {
    // Lowering first means that capitals in the input do not survive by themselves, and that the
    // test sees each word in lower case.
    QString r = LoCase(text);
    const qsizetype n = r.size();
    auto isSentence = [&](qsizetype i) { return sentenceDelimiters.has(r[i]); };
    auto isWord = [&](qsizetype i) { return wordDelimiters.has(r[i]); };
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (isSentence(i) || isWord(i))) ++i;
        if (i >= n) break;
        // The first word of a sentence gets its capital without asking the test.
        r[i] = UpCase(r[i]);
        while (i < n && !isSentence(i) && !isWord(i)) ++i;  // the first word
        while (i < n && !isSentence(i)) {
            if (isWord(i)) { ++i; continue; }
            qsizetype k = i;
            while (k < n && !isSentence(k) && !isWord(k)) ++k;
            // Later words get one only if the test accepts them; without a test they stay lower
            // case.
            if (test && test(r.mid(i, k - i))) r[i] = UpCase(r[i]);
            i = k;
        }
    }
    return r;
}

QString TStringCollection::ProperCase(const QString& text, const WordTest& test, bool useBasicWords) const {
    WordTest t = test;
    // The caller's own test replaces the built-in list, the two are not combined. With the list,
    // "HELLO world. on MONDAY" becomes "Hello world. On Monday".
    if (!t && useBasicWords) t = BasicUpcaseWords;
    return WordCase(text, CharSet("."), CharSet(" ,;"), t);
}

bool BasicUpcaseWords(const QString& word) {
    static const char* const words[] = {"i", "c", "pascal", "delphi", "monday", "tuesday",
                                        "wednesday", "thursday", "friday", "saturday", "sunday"};
    for (const char* w : words)
        if (word == QLatin1String(w)) return true;
    return false;
}

// ---- Number patterns -------------------------------------------------------

QString FormatFloatPattern(double value, const QString& pattern, QChar decimalSeparator, QChar groupSeparator) {
    if (!std::isfinite(value)) return QString();
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    const QString intPat = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPat = dot < 0 ? QString() : pattern.mid(dot + 1);
    auto isPlace = [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); };
    // Literal text before the first digit place and after the last one.
    QString prefix, suffix;
    qsizetype firstPlace = 0;
    while (firstPlace < intPat.size() && !isPlace(intPat[firstPlace]) && intPat[firstPlace] != QLatin1Char(','))
        prefix += intPat[firstPlace++];
    int minInt = 0;
    bool group = false;
    for (qsizetype i = firstPlace; i < intPat.size(); ++i) {
        if (intPat[i] == QLatin1Char('0')) ++minInt;
        else if (intPat[i] == QLatin1Char(',')) group = true;
    }
    int minFrac = 0, maxFrac = 0;
    qsizetype i = 0;
    for (; i < fracPat.size() && isPlace(fracPat[i]); ++i) {
        ++maxFrac;
        // The last 0 sets the minimum, so a # before it counts as required too: "0.#0" shows two
        // decimals at least.
        if (fracPat[i] == QLatin1Char('0')) minFrac = maxFrac;
    }
    suffix = fracPat.mid(i);

    const std::string fixed = roundedFixed(std::fabs(value), maxFrac);
    const size_t p = fixed.find('.');
    std::string ip = p == std::string::npos ? fixed : fixed.substr(0, p);
    std::string fp = p == std::string::npos ? std::string() : fixed.substr(p + 1);
    // Judged on the rounded digits, so that -0.001 with "0.00" shows no minus sign.
    const bool zero = ip.find_first_not_of('0') == std::string::npos && fp.find_first_not_of('0') == std::string::npos;
    while (int(fp.size()) > minFrac && !fp.empty() && fp.back() == '0') fp.pop_back();
    // Without a 0 before the point the lone zero disappears: 0.5 with "#.00" gives ".50".
    if (ip == "0" && minInt == 0) ip.clear();
    while (int(ip.size()) < minInt) ip.insert(ip.begin(), '0');
    QString intText = QString::fromLatin1(ip.c_str());
    if (group)
        for (qsizetype k = intText.size() - 3; k > 0; k -= 3) intText.insert(k, groupSeparator);
    QString out = prefix;
    // The sign stands between the literal prefix and the digits: -1.5 with "$0.00" gives "$-1.50".
    if (value < 0 && !zero) out += QLatin1Char('-');
    out += intText;
    // The separator appears only when decimals remain, so 2 with "0.##" is "2" and not "2.".
    if (!fp.empty()) out += decimalSeparator + QString::fromLatin1(fp.c_str());
    return out + suffix;
}

} // namespace framework
