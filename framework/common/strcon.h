#pragma once
// TStringCollection: the general string library of the back-office side.
//
// Contract:
//   - Texts are QStrings holding Windows-1252 characters; every operation
//     keeps characters it does not act on, zero characters and the upper
//     half of the code page included, and works on texts of any length.
//   - Positions count from 1; a search answers 0 for "not found". A start
//     of 0 or 1 searches from the first character.
//   - Names ending in IC compare without case through the code page's own
//     case mapping (accented letters of Windows-1252 included, nothing that
//     would leave the code page or change a text's length).
//   - A CharSet is a set over the 256 codes of Windows-1252; a character
//     outside the code page is in no set.
//   - No state: any thread may call any operation. Only the base
//     conversions and ToI64 raise (framework::Exception /
//     framework::EConvertError, messages built with TCommon's context
//     lines); every other operation answers its stated default.
//   - Number texts of Str, StrCur and StrFloat use "." whatever the locale:
//     they are written into files and statements. FormatSize groups with
//     the user's locale, it is for display.

#include <bitset>
#include <cstdint>
#include <functional>
#include <QChar>
#include <QString>

namespace framework {

class CharSet {
public:
    CharSet() = default;
    explicit CharSet(const char* chars);            // each byte is one Windows-1252 code
    explicit CharSet(const QString& chars);
    CharSet(std::initializer_list<QChar> chars);
    static CharSet Range(unsigned char from, unsigned char to);

    bool has(QChar c) const;
    bool hasCode(unsigned char code) const { return bits_.test(code); }
    void add(QChar c);
    void addCode(unsigned char code) { bits_.set(code); }
    bool empty() const { return bits_.none(); }
    CharSet operator|(const CharSet& o) const { CharSet r; r.bits_ = bits_ | o.bits_; return r; }
    bool operator==(const CharSet& o) const { return bits_ == o.bits_; }
private:
    std::bitset<256> bits_;
};

// A currency amount in ten-thousandths (1.5 is held as 15000).
struct TCurrency {
    int64_t value = 0;
    static TCurrency FromUnits(double units);
    double ToDouble() const { return double(value) / 10000.0; }
    bool operator==(const TCurrency&) const = default;
};

class TStringCollection {
public:
    virtual ~TStringCollection() = default;

    // Case
    QString UpCase(const QString& s) const;
    QString LoCase(const QString& s) const;
    QChar UpCase(QChar c) const;
    QChar LoCase(QChar c) const;
    QString AZUpCase(const QString& s) const;
    QString AZLoCase(const QString& s) const;
    QChar AZUpCase(QChar c) const;
    QChar AZLoCase(QChar c) const;
    bool HasLoCase(const QString& s) const;
    bool HasUpCase(const QString& s) const;

    // Searching
    int Pos(const QString& part, const QString& text, int start = 1, bool ignoreCase = false) const;
    int PosIC(const QString& part, const QString& text, int start = 1) const;
    int PosRev(const QString& part, const QString& text, bool ignoreCase = false) const;
    int WordPos(const QString& word, const QString& text, const CharSet& delimiters) const;
    bool HasWord(const QString& word, const QString& text) const;
    bool HasWordIC(const QString& word, const QString& text) const;
    bool HasChar(QChar c, const QString& text) const;
    bool HasCharIC(QChar c, const QString& text) const;
    bool IsSame(const QString& a, const QString& b, QChar strip = QChar(0)) const;
    bool IsSameIC(const QString& a, const QString& b, QChar strip = QChar(0)) const;
    bool IsSameFirst(const QString& prefix, const QString& text, QChar strip = QChar(0)) const;
    bool IsSameFirstIC(const QString& prefix, const QString& text, QChar strip = QChar(0)) const;
    bool IsLast(const QString& suffix, const QString& text) const;

    // Cutting around markers
    QString Before(const QString& marker, const QString& text, int start = 1) const;
    QString BeforeIC(const QString& marker, const QString& text, int start = 1) const;
    QString After(const QString& marker, const QString& text, int start = 1) const;
    QString AfterIC(const QString& marker, const QString& text, int start = 1) const;
    QString BeforeRev(const QString& marker, const QString& text) const;
    QString AfterRev(const QString& marker, const QString& text) const;
    QString Between(const QString& opening, const QString& closing, const QString& text) const;
    QString BetweenIC(const QString& opening, const QString& closing, const QString& text) const;
    QString AfterNth(const QString& marker, const QString& text, int n) const;
    QString BeforeNth(const QString& marker, const QString& text, int n) const;
    QString Before(const CharSet& set, const QString& text) const;
    QString BeforeRev(const CharSet& set, const QString& text) const;
    QString After(const CharSet& set, const QString& text) const;
    QString AfterRev(const CharSet& set, const QString& text) const;
    QString FirstWord(const QString& text, const CharSet& set) const;
    QString LastWord(const QString& text, const CharSet& set) const;

    // Pieces and positions
    QString First(const QString& text, int n) const;
    QString LeftAt(const QString& text, int n) const { return First(text, n); }
    QString Last(const QString& text, int n) const;
    QString RightAt(const QString& text, int p) const;
    QString Copy(const QString& text, int p, int n) const;
    QString Cut(QString& text, int p, int n) const;
    QString CutSpecial(const QString& text, int n) const;
    QString Ins(const QString& part, const QString& text, int p) const;
    QChar At(const QString& text, int p) const;
    QString SetAt(const QString& text, QChar c, int p) const;
    QChar FirstChar(const QString& text) const;
    QChar LastChar(const QString& text) const;
    QString Rev(const QString& text) const;
    QString Sort(const QString& text) const;

    // Removing
    QString Strip(const QString& text, QChar c = QChar(' ')) const;
    QString Trim(const QString& text, QChar c = QChar(' ')) const;
    QString Del(const QString& part, const QString& text) const;
    QString DelOnce(const QString& part, const QString& text) const;
    QString DelIfFirst(const QString& prefix, const QString& text) const;
    QString DelIfLast(const QString& suffix, const QString& text) const;
    QString DelIfFirst(const CharSet& set, const QString& text) const;
    QString DelIfLast(const CharSet& set, const QString& text) const;
    QString Purge(const QString& text, const CharSet& set) const;
    QString Purge(const QString& text, QChar c) const;
    QString PurgeWhile(const QString& text, const CharSet& set) const;
    QString PurgeWhileRev(const QString& text, const CharSet& set) const;
    QString PurgeWhileOuter(const QString& text, const CharSet& set) const;
    QString SlashAdd(const QString& text) const;
    QString SlashDel(const QString& text) const;
    QString Extract(const QString& opening, const QString& closing, QString& text) const;

    // Padding and building
    QString Pad(const QString& text, int16_t length, QChar c = QChar(' ')) const;
    QString PadCut(const QString& text, int16_t length, QChar c = QChar(' ')) const;
    QString PadLeft(const QString& text, uint16_t length, QChar c = QChar(' ')) const;
    QString Center(const QString& text, int width, QChar c = QChar(' ')) const;
    QString RepeatChar(QChar c, int n) const;
    QString RepeatStr(const QString& text, int n) const;

    // Character sets
    QString GetChars(const QString& text, const CharSet& set) const;
    int CountChars(const QString& text, const CharSet& set) const;
    QString GetSingle(const QString& a, const QString& b) const;
    QString ReplaceChars(const QString& text, const CharSet& set, QChar c) const;
    CharSet ToSet(const QString& text) const;
    QString Str(const CharSet& set) const;

    // Numbers and values to text: left-padded with c to width (never cut).
    QString Str(bool value) const;
    QString Str(uint8_t v, int width = 0, QChar c = QChar(' ')) const { return Str(int64_t(v), width, c); }
    QString Str(int16_t v, int width = 0, QChar c = QChar(' ')) const { return Str(int64_t(v), width, c); }
    QString Str(uint16_t v, int width = 0, QChar c = QChar(' ')) const { return Str(int64_t(v), width, c); }
    QString Str(int32_t v, int width = 0, QChar c = QChar(' ')) const { return Str(int64_t(v), width, c); }
    QString Str(uint32_t v, int width = 0, QChar c = QChar(' ')) const { return Str(int64_t(v), width, c); }
    QString Str(int64_t v, int width = 0, QChar c = QChar(' ')) const;
    QString Str(double v, int width = 0, QChar c = QChar(' ')) const;      // "0.00###"
    QString Str(long double v, int width = 0, QChar c = QChar(' ')) const { return Str(double(v), width, c); }
    QString Str(TCurrency v, int width = 0, QChar c = QChar(' ')) const;   // "0.00"
    QString StrCur(TCurrency v, int width = 0, QChar c = QChar(' ')) const { return Str(v, width, c); }
    QString StrFloat(double v, const QString& pattern, int width = 0, QChar c = QChar(' ')) const;
    QString FormatSize(uint32_t v) const { return FormatSize(int64_t(v)); }
    QString FormatSize(uint16_t v) const { return FormatSize(int64_t(v)); }
    QString FormatSize(int32_t v) const;  // the magnitude
    QString FormatSize(int64_t v) const;

    // Text to values
    int32_t ToI(const QString& text) const;
    int32_t ToL(const QString& text) const { return ToI(text); }
    int64_t ToI64(const QString& text) const;  // raises EConvertError
    TCurrency ToC(const QString& text) const;
    double ToF(const QString& text) const;
    bool ToBool(const QString& text) const;
    void Val(const QString& text, int32_t& v) const { v = ToI(text); }
    void Val(const QString& text, uint32_t& v) const { v = uint32_t(ToI(text)); }
    void Val(const QString& text, int16_t& v) const { v = int16_t(ToI(text)); }
    void Val(const QString& text, uint16_t& v) const { v = uint16_t(ToI(text)); }
    void Val(const QString& text, uint8_t& v) const { v = uint8_t(ToI(text)); }
    void Val(const QString& text, int64_t& v) const { v = ToI64(text); }
    void Val(const QString& text, double& v) const { v = ToF(text); }
    void Val(const QString& text, long double& v) const { v = ToF(text); }
    void Val(const QString& text, TCurrency& v) const { v = ToC(text); }
    void Val(const QString& text, CharSet& v) const { v = ToSet(text); }
    void Val(const QString& text, bool& v) const { v = ToBool(text); }

    // Replacing and parsing
    QString ReplaceFirst(const QString& find, const QString& replacement, const QString& text,
                         bool wholeWord, bool caseSensitive, const CharSet& delimiters, int& start) const;
    QString Replace(const QString& find, const QString& replacement, const QString& text,
                    bool wholeWord, bool caseSensitive, const CharSet& delimiters) const;
    QString Replace(const QString& find, const QString& replacement, const QString& text) const;
    QString Parse(const QString& delimiter, QString& text, int start = 1) const;
    QString Parse(const CharSet& delimiters, QString& text) const;

    // Number bases: a key is the alphabet of the base, digits from zero up.
    QString BaseToStr(uint32_t value, const QString& key, uint8_t minLength) const;
    uint32_t BaseVal(const QString& text, const QString& key) const;
    QString BaseStr(int8_t v, const QString& key) const { return BaseToStr(uint32_t(int32_t(v)), key, uint8_t(BaseStrLen(key, 1))); }
    QString BaseStr(uint8_t v, const QString& key) const { return BaseToStr(v, key, uint8_t(BaseStrLen(key, 1))); }
    QString BaseStr(int16_t v, const QString& key) const { return BaseToStr(uint32_t(int32_t(v)), key, uint8_t(BaseStrLen(key, 2))); }
    QString BaseStr(uint16_t v, const QString& key) const { return BaseToStr(v, key, uint8_t(BaseStrLen(key, 2))); }
    QString BaseStr(int32_t v, const QString& key) const { return BaseToStr(uint32_t(v), key, uint8_t(BaseStrLen(key, 4))); }
    QString BaseStr(uint32_t v, const QString& key) const { return BaseToStr(v, key, uint8_t(BaseStrLen(key, 4))); }
    int BaseStrLen(const QString& key, int size) const;
    uint32_t BaseRange(const QString& key, int digits) const;
    QString BaseStrR(uint32_t value, const QString& key, int digits) const;

    // Word case
    using WordTest = std::function<bool(const QString& word)>;
    QString WordCase(const QString& text, const CharSet& sentenceDelimiters, const CharSet& wordDelimiters,
                     const WordTest& test) const;
    QString ProperCase(const QString& text, const WordTest& test, bool useBasicWords) const;
};

bool BasicUpcaseWords(const QString& word);

// Formats a value with a number pattern of '0' and '#' digit places, one
// optional '.' and ',' for digit grouping (the patterns the framework uses:
// "0", "0.00", "0.00###", "#,##0.00"). Halves round away from zero on the
// value's 15 significant digits. The separators are the caller's.
QString FormatFloatPattern(double value, const QString& pattern, QChar decimalSeparator = QChar('.'),
                           QChar groupSeparator = QChar(','));

} // namespace framework
