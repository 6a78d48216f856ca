// The string library: searching, cutting, padding, replacing, bases.
#include <gtest/gtest.h>

#include "framework/common/common.h"
#include "platform/cp1252.h"

using namespace framework;

namespace {
// One const object serves all tests, so a result has to come from the arguments of the call alone.
const TStringCollection str;
// The order of the characters gives each digit its value and the length gives the base: 16 here,
// while a key of "01" makes it 2.
const QString hexKey = QStringLiteral("0123456789ABCDEF");
}

TEST(StringLibrary, SearchingAndCuttingCases) {
    // Numbers are turned into text so that one table holds every case. All calls run while the
    // table is built, so an exception in one ends the test before any comparison.
    struct Case { const char* name; QString got; QString want; };
    // Positions count from 1. In "concat cat" the "cat" at 4 follows a letter, so WordPos goes on
    // to 8. A missing marker gives Before the whole text and After an empty one. Without a closing
    // marker Between returns the rest, but BetweenIC returns nothing.
    const Case cases[] = {
        {"Pos from 3", QString::number(str.Pos("b", "abcb", 3)), "4"},
        {"PosRev", QString::number(str.PosRev("b", "abcb")), "4"},
        {"WordPos skips the word inside another", QString::number(str.WordPos("cat", "concat cat", CharSet(" "))), "8"},
        {"Before of a missing marker", str.Before("x", "abc"), "abc"},
        {"BeforeRev of a missing marker", str.BeforeRev("x", "abc"), "abc"},
        {"After of a missing marker", str.After("x", "abc"), ""},
        {"AfterRev of a missing marker", str.AfterRev("x", "abc"), ""},
        {"Between without a closing", str.Between("(", ")", "a(b"), "b"},
        {"BetweenIC without a closing", str.BetweenIC("(", ")", "a(b"), ""},
        {"BetweenIC ignores case", str.BetweenIC("<A>", "</a>", "x<a>in</A>y"), "in"},
        {"BeforeNth field 2", str.BeforeNth(",", "a,b,c", 2), "b"},
        {"AfterNth 2", str.AfterNth(",", "a,b,c", 2), "c"},
        {"LastWord", str.LastWord("one two three", CharSet(" ")), "three"},
        {"Pad right", str.Pad("ab", 4, '-'), "ab--"},
        {"Pad left", str.Pad("ab", -4, '-'), "--ab"},
        {"Pad keeps a longer text", str.Pad("abcdef", 4, '-'), "abcdef"},
        {"PadCut", str.PadCut("abcdef", 4, '-'), "abcd"},
        {"Center", str.Center("ab", 7, '-'), "--ab---"},
        {"Strip", str.Strip("  a   b ", ' '), "a b"},
        {"Trim control characters", str.Trim(QString("\t a\x01 "), ' '), "a"},
        {"Del repeats over joins", str.Del("ab", "aabb"), ""},
        {"DelOnce without the part", str.DelOnce("x", "abc"), "abc"},
        {"SlashAdd of an empty text", str.SlashAdd(""), ""},
        {"SlashAdd", str.SlashAdd("/data"), "/data/"},
        {"GetSingle in code order", str.GetSingle("cab", "bd"), "abcd"},
        {"ToI keeps signs and digits", QString::number(str.ToI("a1b2")), "12"},
        {"ToI of two signs", QString::number(str.ToI("+-1")), "0"},
        {"ToBool Ja", str.Str(str.ToBool("Ja")), "True"},
        {"Str width", str.Str(int32_t(42), 5, '0'), "00042"},
        {"Str float", str.Str(1.5), "1.50"},
        {"Str float five places", str.Str(1.123456), "1.12346"},
        {"Str currency", str.Str(TCurrency{-125000}), "-12.50"},
        {"FormatSize 999", str.FormatSize(int64_t(999)), "999"},
        {"BaseToStr FF", str.BaseToStr(255, hexKey, 0), "FF"},
        {"BaseToStr minimum 4", str.BaseToStr(255, hexKey, 4), "00FF"},
        {"BaseToStr of 0", str.BaseToStr(0, hexKey, 0), "0"},
        {"BaseVal FF", QString::number(str.BaseVal("FF", hexKey)), "255"},
        {"BaseStr byte in hex", str.BaseStr(uint8_t(7), hexKey), "07"},
        {"BaseStr byte in binary", str.BaseStr(uint8_t(5), QStringLiteral("01")), "00000101"},
        {"ProperCase", str.ProperCase("HELLO WORLD. see you on monday, i hope", {}, true),
         "Hello world. See you on Monday, I hope"},
    };
    // Center spreads 7 - 2 = 5 fillers and puts the odd one on the right. Del works until nothing
    // is found: "aabb" becomes "ab", then empty. Currency counts ten-thousandths, so -125000 is
    // -12.50. BaseStr takes its width from the type: a byte needs two hex digits or eight binary
    // ones.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(StringLibrary, ParseTakesTokensOffTheFront) {
    QString text = "a;b;;c";
    QStringList tokens;
    // Each call cuts one token and its marker off the text. Two markers in a row give an empty
    // token, and so does a used-up text, so an empty answer does not mean the end; a caller has to
    // look at what is left.
    for (int i = 0; i < 6; ++i) tokens << str.Parse(";", text);
    EXPECT_EQ(tokens, (QStringList{"a", "b", "", "c", "", ""}));
}

TEST(StringLibrary, ReplaceDoesNotSearchTheInsertedText) {
    EXPECT_EQ(str.Replace("a", "aa", "aba"), "aabaa");
    // The "cat" inside "concat" stays, because a match must be bounded by the given separators or
    // by an end of the text.
    EXPECT_EQ(str.Replace("cat", "dog", "cat concat cat", true, true, CharSet(" ")), "dog concat dog");
    EXPECT_EQ(str.Replace("CAT", "dog", "Cat cat", false, false, CharSet()), "dog dog");
    // An empty search text matches nothing and the text comes back unchanged, instead of matching
    // at every place.
    EXPECT_EQ(str.Replace("", "x", "abc"), "abc");
    // The one-pass form agrees with ReplaceFirst repeated from each start.
    const QString text = "a.b a.b.a ab.a";
    QString stepwise = text;
    // ReplaceFirst takes start by reference: it moves it past each replacement and sets it to 0
    // when none is left, which ends the loop. The inserted "a." itself ends in a separator, so a
    // difference in how the two forms judge word edges would show here.
    int start = 1;
    do stepwise = str.ReplaceFirst("a", "a.", stepwise, true, true, CharSet(". "), start);
    while (start != 0);
    EXPECT_EQ(str.Replace("a", "a.", text, true, true, CharSet(". ")), stepwise);
}

TEST(StringLibrary, LongTextKeepsItsTailAfterAReplacement) {
    QString text = QString(70000, 'x');
    text[10] = 'a';
    text += "TAIL";
    // One hit near the front adds one character: 70000 + 4 + 1 = 70005. The long rest behind the
    // last hit has to be copied in full, also past 65535 characters.
    const QString out = str.Replace("a", "aa", text);
    EXPECT_EQ(out.size(), 70005);
    EXPECT_TRUE(out.endsWith("xTAIL"));
}

TEST(StringLibrary, BaseConversionsRaiseWithTheirContext) {
    try {
        // Two hex digits reach 255, so 256 is the first value that does not fit; 255 itself must
        // still pass.
        str.BaseStrR(256, hexKey, 2);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        const QStringList lines = e.Message().split("\r\n");
        // Asserted, not just expected, because the lines are read by index below.
        ASSERT_GE(lines.size(), 4);
        EXPECT_EQ(lines[0], "Key: " + hexKey);
        EXPECT_TRUE(lines[1].startsWith("Value too big for Key/Digits"));
        EXPECT_EQ(lines[2], "Value: 256");
        EXPECT_EQ(lines[3], "Func: BaseStrR");
    }
    EXPECT_EQ(str.BaseStrR(255, hexKey, 2), "FF");
    try {
        str.BaseVal("1G", hexKey);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // The message names the character that is missing from the key as well as the whole text
        // it came from.
        EXPECT_TRUE(e.Message().contains("G in \"1G\" not found in Key")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("Func: BaseVal"));
    }
    EXPECT_THROW(str.BaseToStr(1, QString(), 0), Exception);
    EXPECT_THROW(str.BaseToStr(5, QStringLiteral("0"), 0), Exception);  // one digit never ends
    // A text without a digit raises here, while ToI answers 0 for signs it cannot use. Other
    // characters around a number are skipped and its sign is kept.
    EXPECT_THROW(str.ToI64("abc"), EConvertError);
    EXPECT_EQ(str.ToI64("x-12y"), -12);
    // A range past 32 bits is held at the ceiling, not wrapped.
    EXPECT_EQ(str.BaseRange(hexKey, 9), 0xFFFFFFFFu);
}

TEST(StringLibrary, CodePageTextPassesUnchanged) {
    // Every byte of the code page, zero included, through the operations
    // that keep what they do not act on.
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    const QString text = platform::fromCp1252(all);
    EXPECT_EQ(platform::toCp1252(str.Replace("\x7f", "\x7f", text)), all);
    // Padding to 300 adds 44 blanks on the right, so the first 256 bytes must be the original
    // ones.
    EXPECT_EQ(platform::toCp1252(str.Pad(text, 300, ' ')).left(256), all);
    // The length must hold: upper case may not turn one character into two, as ß into SS would.
    EXPECT_EQ(str.UpCase(text).size(), 256);
    EXPECT_EQ(str.LoCase(str.UpCase(QString::fromUtf8("éàüÿšœ"))), QString::fromUtf8("éàüÿšœ"));
    EXPECT_EQ(str.UpCase(QString::fromUtf8("ßµ")), QString::fromUtf8("ßµ"));  // no upper form in the code page
    // The opening marker is the zero character, so a search that took zero for the end of a text
    // would fail here.
    EXPECT_EQ(str.Between(QString(QChar(0)), QString(QChar(0xff)), "a" + QString(QChar(0)) + "mid" + QString(QChar(0xff))), "mid");
}
