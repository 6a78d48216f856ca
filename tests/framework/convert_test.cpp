// Conversions and SQL literals, the maths helpers, the facade's own helpers.
#include <gtest/gtest.h>

#include <cfenv>
#include <QLocale>
#include <QProcess>

#include "framework/common/common.h"
#include "platform/datetime.h"

using namespace framework;

namespace {
// Shared by the tests below. Both objects are const, so a call cannot change their own members and
// the order of tests does not matter to them.
const TCommonConvert convert;
const TCommonMath maths;

// Adds a whole day count and a fraction of a day, which is why the two encoders fill separate
// variables that start at 0. Their results are not checked here, so pass only real dates and
// times.
TDateTime dateOf(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    TDateTime date = 0, time = 0;
    platform::encodeDate(y, m, d, date);
    platform::encodeTime(h, mi, s, 0, time);
    return date + time;
}

// DelimStringToStrings both fills the list it is given and returns the lines; the tests compare
// what it returns.
QStringList split(const QString& text, const QString& delimiter) {
    QStringList out;
    return convert.DelimStringToStrings(text, delimiter, out);
}

// A locale for the length of a test.
class ScopedLocale {
public:
    // A default-constructed QLocale is the current default, and the member initialiser runs before
    // the body, so the old locale is saved before it is replaced.
    explicit ScopedLocale(const QLocale& l) : previous_(QLocale()) { QLocale::setDefault(l); }
    // Runs on every way out of the scope, a failed ASSERT included, so the German default cannot
    // leak into later tests.
    ~ScopedLocale() { QLocale::setDefault(previous_); }
private:
    QLocale previous_;
};
} // namespace

TEST(Conversions, TableOfCases) {
    // The got column is filled while the table is built, so every conversion has already run
    // before the first comparison. An exception from any row would end the test with no row
    // compared.
    struct Case { const char* name; QString got; QString want; };
    // The increment works from the right and carries: in A9 the 9 wraps to 0 and A becomes B. In
    // a-z the carry skips the hyphen, giving b-a. A carry out of the front adds a character, so
    // ZZ9 becomes AAA0. In SQL strings each line is followed by its own mark, which keeps one
    // empty line apart from an empty list. Reading -101 back gives 5, so the sign is lost, and
    // only 0 is padded to 32 binary digits.
    const Case cases[] = {
        {"A9", convert.AlphaNumericIncrement("A9"), "B0"},
        {"Zz", convert.AlphaNumericIncrement("Zz"), "AAa"},
        {"99", convert.AlphaNumericIncrement("99"), "100"},
        {"--", convert.AlphaNumericIncrement("--"), "1--"},
        {"a-z", convert.AlphaNumericIncrement("a-z"), "b-a"},
        {"ZZ9", convert.AlphaNumericIncrement("ZZ9"), "AAA0"},
        {"empty increments to 1", convert.AlphaNumericIncrement(""), "1"},
        {"Soundex of nothing", convert.StringToSoundexString(""), "0000"},
        {"Soundex Jackson", convert.StringToSoundexString("Jackson"), "J222"},
        {"Soundex LLOYD", convert.StringToSoundexString("LLOYD"), "L430"},
        {"Soundex Tymczak", convert.StringToSoundexString(" Tymczak "), "T522"},
        {"Soundex A", convert.StringToSoundexString("A"), "A000"},
        {"empty list", convert.StringsToSQLString({}), "''"},
        {"one empty line", convert.StringsToSQLString({""}), "'<C!R>'"},
        {"quotes doubled", convert.StringsToSQLString({"a", "it's"}), "'a<C!R>it''s<C!R>'"},
        {"delimited", convert.StringsToDelimString({"a", "b"}, ",", false), "a,b"},
        {"delimited after last", convert.StringsToDelimString({"a", "b"}, ",", true), "a,b,"},
        {"joined with blanks", convert.StringsToString({"a", "b", "c"}), "a b c "},
        {"Roman 1994", convert.IntegerToRomanString(1994), "MCMXCIV"},
        {"Roman 0", convert.IntegerToRomanString(0), ""},
        {"binary -5", convert.IntegerToBinary(-5), "-101"},
        {"binary 5", convert.IntegerToBinary(5), "101"},
        {"binary 0", convert.IntegerToBinary(0), QString(32, '0')},
        {"binary back", QString::number(convert.BinaryToInteger("-101")), "5"},
        {"boolean literal", convert.BooleanToSQLString(true), "'Y'"},
        {"minutes 75", convert.MinutesToDisplayString(75), "1:15"},
        {"minutes 0", convert.MinutesToDisplayString(0), "0:00"},
        {"minutes 600", convert.MinutesToDisplayString(600), "10:00"},
        {"SQL date", convert.DateToSQLString(dateOf(2024, 3, 5, 14, 7, 9)), "'05 Mar 2024 14:07:09'"},
        {"SQL whole date", convert.DateToSQLString(dateOf(2024, 3, 5)), "'05 Mar 2024 00:00:00'"},
        {"time display", convert.TimeToDisplayString(dateOf(2024, 3, 5, 9, 4)), "09:04"},
        {"no places", convert.FloatToNPlaceStoredString(2.5, 0), "3"},
        {"currency", convert.FloatToCurrencyString(-12.5), "$-12.50"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;

    // The text need not be a known word: Tuesday counts as true, while N, 0 and the empty text
    // count as false.
    EXPECT_TRUE(convert.StringToBoolean("yes"));
    EXPECT_TRUE(convert.StringToBoolean("Tuesday"));
    EXPECT_FALSE(convert.StringToBoolean("N"));
    EXPECT_FALSE(convert.StringToBoolean("0"));
    EXPECT_FALSE(convert.StringToBoolean(""));
    // Not the C rule that anything but zero is true: -1 is false.
    EXPECT_FALSE(convert.IntegerToBoolean(-1));
    // A date that does not exist gives 0 instead of an exception. 2024 is a leap year, so 29
    // February passes and 30 February does not; a text that is too short gives 0 as well.
    EXPECT_EQ(convert.StringYYYYMMDDToDateTime("20240230"), 0);
    EXPECT_EQ(convert.StringYYYYMMDDToDateTime("20240229"), dateOf(2024, 2, 29));
    EXPECT_EQ(convert.StringYYYYMMDDToDateTime("2024"), 0);
    EXPECT_EQ(convert.StringHHNNToDateTime("2460"), 0);
    // The part after the colon counts as sixtieths: 2 + 30/60 = 2.5. An unreadable left part
    // counts as 0, leaving 0.5, but a text with no colon that is no number throws.
    EXPECT_DOUBLE_EQ(convert.StringToMinutes("2:30"), 2.5);
    EXPECT_DOUBLE_EQ(convert.StringToMinutes("x:30"), 0.5);
    EXPECT_THROW(convert.StringToMinutes("abc"), EConvertError);
    // Unlike StringToMinutes, unreadable text gives 0 here and no exception.
    EXPECT_DOUBLE_EQ(convert.StringToFloat("nonsense"), 0);
}

TEST(Conversions, SplitsKeepEveryLine) {
    // A delimiter ends a line and does not merely separate two. The leading comma therefore yields
    // an empty first line, but the trailing one yields no extra line after b.
    EXPECT_EQ(split(",a,,b,", ","), (QStringList{"", "a", "", "b"}));
    EXPECT_EQ(split("", ","), QStringList());
    // With an empty delimiter there is nothing to split at, and the whole text comes back as one
    // line.
    EXPECT_EQ(split("abc", ""), QStringList{"abc"});
    QStringList lines;
    EXPECT_EQ(convert.SQLStringToStrings("a<C!R><C!R>b<C!R>", lines), (QStringList{"a", "", "b"}));
    // Join and split again: every line comes back, empty ones and quotes too.
    const QStringList original{"", "x'y", "", QString(QChar(0)) + QChar(0xe9), ""};
    // The next line undoes the literal as a database would, dropping the outer quotes and halving
    // the doubled ones. The splitter expects the plain text, not the quoted form.
    QString literal = convert.StringsToSQLString(original);
    literal = literal.mid(1, literal.size() - 2).replace("''", "'");
    QStringList back;
    convert.SQLStringToStrings(literal, back);
    EXPECT_EQ(back, original);
    QStringList bracketed;
    // A delimiter between two bracket characters does not split, and the brackets stay in the
    // result.
    EXPECT_EQ(convert.DelimBracketStringToStrings("a,'b,c',d", ",", "'", bracketed),
              (QStringList{"a", "'b,c'", "d"}));
}

TEST(Conversions, DisplayFollowsTheLocaleAndStoredFormsDoNot) {
    ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    // The display form takes its decimal mark from the default locale, while the stored form keeps
    // the dot, so stored text does not depend on who wrote it.
    EXPECT_EQ(convert.FloatToNPlaceString(1, 3), "1,000");
    EXPECT_EQ(convert.FloatToNPlaceStoredString(1, 3), "1.000");
    // The month stays English in SQL text under a German default; only the display date on the
    // next line says März.
    EXPECT_EQ(convert.DateToSQLString(dateOf(2024, 3, 5, 14, 7, 9)), "'05 Mar 2024 14:07:09'");
    EXPECT_EQ(convert.DateToDisplayString(dateOf(2024, 3, 5)), QString::fromUtf8("05 März 2024"));
    // A number stored with "." reads back under the German locale too.
    EXPECT_DOUBLE_EQ(convert.StringToFloat("2.50"), 2.5);
    // The decimal comma of the locale is read too, so both the display form and the stored form
    // convert back.
    EXPECT_DOUBLE_EQ(convert.StringToFloat("2,50"), 2.5);
}

// Run by DisplayUnderTheEnvironmentLocale in a child with LC_ALL set.
TEST(Conversions, DISABLED_ChildUnderGermanEnvironment) {
    // No locale is set in this test: the German forms must come from the environment the process
    // was started with. Run by hand under another locale, the display line would not hold.
    EXPECT_EQ(convert.FloatToNPlaceString(1, 3), "1,000");
    EXPECT_EQ(convert.FloatToNPlaceStoredString(1, 3), "1.000");
    EXPECT_EQ(convert.DateToSQLString(dateOf(2024, 3, 5)), "'05 Mar 2024 00:00:00'");
}

// The locale of the environment is picked up as a process starts, so changing LC_ALL inside this
// one would not exercise it. The test binary is run again as a child instead.
TEST(Conversions, DisplayUnderTheEnvironmentLocale) {
    QProcess child;
    // Copies the whole environment and changes one variable, so the child still has the paths and
    // settings this process runs with.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "de_DE.UTF-8");
    child.setProcessEnvironment(env);
    // Without the first flag GoogleTest skips a test whose name begins with DISABLED_; the filter
    // keeps the child from running this test again and starting children of its own.
    child.start(FRAMEWORK_TEST_BINARY, {"--gtest_also_run_disabled_tests",
                                        "--gtest_filter=Conversions.DISABLED_ChildUnderGermanEnvironment"});
    // Waits up to 30 seconds. A child that never started also gives false here, and without a
    // finished run there is no output to judge.
    ASSERT_TRUE(child.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // Exit code 0 alone is not enough, because a filter that matches no test also ends with 0. The
    // count in the output fails this test if the child test is renamed.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

TEST(Maths, TableOfCases) {
    struct Case { const char* name; double got; double want; };
    // Halves go to the even neighbour in RoundDecimal, so 2.5 gives 2 and 3.5 gives 4.
    // RoundDownCurrency cuts towards zero, yet 0.29 must stay: times 100 it is 28.999999999999996
    // in binary, and a plain cut would give 0.28. The last argument of RoundFrac picks the
    // direction: 0 nearest, 1 down, 2 up, 3 towards zero. With step 0.05, 1.26 is 25.2 steps, so
    // nearest gives 25 steps, 1.25, and up gives 26, 1.30.
    const Case cases[] = {
        {"Divide by zero", maths.Divide(5, 0), 0},
        {"Divide zero", maths.Divide(0, 5), 0},
        {"RoundDecimal 2.5", maths.RoundDecimal(2.5, 0), 2},
        {"RoundDecimal 3.5", maths.RoundDecimal(3.5, 0), 4},
        {"RoundDecimal 1.2345", maths.RoundDecimal(1.2345, 2), 1.23},
        {"RoundDownCurrency -0.019", maths.RoundDownCurrency(-0.019), -0.01},
        {"RoundDownCurrency 1.239", maths.RoundDownCurrency(1.239), 1.23},
        {"RoundDownCurrency 10", maths.RoundDownCurrency(10), 10},
        {"RoundDownCurrency of a binary near-miss", maths.RoundDownCurrency(0.29), 0.29},
        {"margin", maths.GrossMarginPercentFromSellPriceAndCostPrice(10, 6), 40},
        {"markup", maths.MarkupPercentFromSellPriceAndCostPrice(10, 8), 25},
        {"sell from margin", maths.SellPriceFromCostPriceAndGrossMarginPercent(6, 40), 10},
        {"sell at 100 % margin", maths.SellPriceFromCostPriceAndGrossMarginPercent(6, 100), 0},
        {"tax from gross", maths.TaxAmountFromGrossAmountAndTaxPercent(110, 10), 10},
        {"tax from net", maths.TaxAmountFromNetAmountAndTaxPercent(100, 10), 10},
        {"RoundFrac towards zero", maths.RoundFrac(-1.5, 1, 3), -1},
        {"RoundFrac down", maths.RoundFrac(-1.5, 1, 1), -2},
        {"RoundFrac nearest step", maths.RoundFrac(1.26, 0.05, 0), 1.25},
        {"RoundFrac up step", maths.RoundFrac(1.26, 0.05, 2), 1.30},
        {"ModReal", maths.ModReal(7.5, 2), 1.5},
        {"InverseSum", maths.InverseSum({2, 2}), 1},
    };
    // Results such as 26 steps of 0.05 carry a binary error, so they are compared within 1e-9.
    // That is far below a cent, and a wrong rounding still fails.
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-9) << c.name;

    // The sign tells which range the result speaks for: 1 when the first holds the second, -1 when
    // the second holds the first, 3 when the first ends before the second begins, -3 when it lies
    // after.
    EXPECT_EQ(maths.RangeCompare(1, 10, 3, 4, true), 1);
    EXPECT_EQ(maths.RangeCompare(3, 4, 1, 10, false), -1);
    EXPECT_EQ(maths.RangeCompare(1, 5, 7, 9, true), 3);
    EXPECT_EQ(maths.RangeCompare(7, 9, 1, 5, true), -3);
    // The last argument decides whether ranges that only touch, here at 5, overlap. The two cases
    // with swapped ends show that 5 to 1 is taken as 1 to 5.
    EXPECT_TRUE(maths.RangeOverlap(1, 5, 5, 9, true));
    EXPECT_FALSE(maths.RangeOverlap(1, 5, 5, 9, false));
    EXPECT_TRUE(maths.RangeOverlap(5, 1, 9, 5, true));
    EXPECT_FALSE(maths.RangeOverlap(5, 1, 9, 5, false));
    // The year end is the last millisecond of 31 December, 86399.999 of 86400 seconds into the
    // day; the noon in the argument is dropped.
    EXPECT_DOUBLE_EQ(maths.YearEnd(dateOf(2024, 6, 1, 12)), dateOf(2024, 12, 31) + (86399.999 / 86400.0));
    int32_t v = 1;
    // Bits are counted from 0, so setting bit 3 adds 8 and 1 becomes 9. Clearing bit 0 then leaves
    // 8.
    maths.IntegerSetBit(v, 3, true);
    EXPECT_EQ(v, 9);
    maths.IntegerSetBit(v, 0, false);
    EXPECT_EQ(v, 8);
    EXPECT_TRUE(maths.IntegerGetBit(8, 3));
    EXPECT_FALSE(maths.IntegerGetBit(8, 4));
    // Easter 2024 fell on 31 March.
    EXPECT_EQ(maths.GoodThursday(2024), dateOf(2024, 3, 28));
}

TEST(Maths, RoundFracRestoresTheRoundingModeOnEveryPath) {
    // The rounding mode outlives a call. FE_UPWARD is neither the default nor the downward
    // direction asked for on the next line, so a mode left behind or reset to the default would
    // show.
    std::fesetround(FE_UPWARD);
    maths.RoundFrac(-1.5, 1, 1);
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    // 1e300 is too large to round and throws; the mode must be put back on that way out as well.
    EXPECT_THROW(maths.RoundFrac(1e300, 1, 3), EMathError);
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    // Set back by hand, since nothing else in this test restores it and later arithmetic would
    // round upwards.
    std::fesetround(FE_TONEAREST);
    EXPECT_THROW(maths.RoundDecimal(1e300, 2), EMathError);
    EXPECT_THROW(maths.ModReal(5, 0.5), EMathError);
    EXPECT_THROW(maths.InverseSum({}), EMathError);
    EXPECT_THROW(maths.InverseSum({1, 0}), EMathError);
}

TEST(Facade, RaiseExceptionKeepsTheContextOfTheHandledOne) {
    // Turns the outcome into text, so a call that throws nothing fails as a mismatch with the
    // words no exception. An exception of a type outside Exception is not caught here and fails
    // the test.
    auto messageOf = [](auto&& fn) {
        try {
            fn();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString("no exception");
    };
    EXPECT_EQ(messageOf([] { RaiseException("m", ""); }), "m\r\n");
    // RaiseException is called inside a catch block, because it builds on the exception being
    // handled at that moment. The new message goes first, the old text follows, SaveAll is
    // appended to the existing Func list, and the class comes last.
    EXPECT_EQ(messageOf([] {
                  try {
                      throw Exception("Disk full\r\nFunc: WriteFile");
                  } catch (...) {
                      RaiseException("Save failed", "SaveAll", "TStock");
                  }
              }),
              "Save failed\r\nDisk full\r\nFunc: WriteFile,SaveAll\r\nClass: TStock");
    // The name a is already in the list as A. The comparison ignores case, so it is not added
    // twice.
    EXPECT_EQ(messageOf([] {
                  try {
                      throw Exception("x\r\nFunc: A");
                  } catch (...) {
                      RaiseException("y", "a");
                  }
              }),
              "y\r\nx\r\nFunc: A\r\n");
    // With no function and no class of its own, the new exception keeps the Class line of the
    // handled one.
    EXPECT_EQ(messageOf([] {
                  try {
                      throw Exception("x\r\nClass: TFoo");
                  } catch (...) {
                      RaiseException("y", "");
                  }
              }),
              "y\r\nx\r\nClass: TFoo");
}

TEST(Facade, TokensHexAndSpecialTimes) {
    TCommon& c = Common();
    QString text = "a,bcd,e";
    // GetToken takes the text by reference and eats it up to and including the token it returns,
    // so bcd is returned and e is left.
    EXPECT_EQ(c.Str.GetToken(text, ",", 2), "bcd");
    EXPECT_EQ(text, "e");
    text = "a,bcd,e";
    // A number beyond the last token gives the last token, not an empty text.
    EXPECT_EQ(c.Str.GetToken(text, ",", 5), "e");
    EXPECT_EQ(text, "e");
    text = "x;y,z";
    // Each character of the second argument is a delimiter by itself, so the semicolon ends the
    // token here.
    EXPECT_EQ(c.Str.GetToken(text, ",;", 1), "x");
    text = "keep";
    EXPECT_EQ(c.Str.GetToken(text, ",", 0), "");
    EXPECT_EQ(text, "keep");
    // Positions count from 1 and matches may overlap: aa starts at 1, 2 and 3 in aaaa.
    EXPECT_EQ(c.Str.PosNth("aa", "aaaa", 3), 3);
    // Outer blanks are ignored and no dot is needed, but something must stand on both sides of the
    // at sign.
    EXPECT_TRUE(c.Str.ValidateEmail(" a@b "));
    EXPECT_FALSE(c.Str.ValidateEmail("@b"));
    EXPECT_FALSE(c.Str.ValidateEmail("a@"));
    // An odd number of digits is read as if a zero stood in front: 1A2 becomes the bytes 01 and
    // A2. One bad digit makes the whole result empty.
    EXPECT_EQ(c.Str.StrToHex("1A2"), QString(QChar(0x01)) + QChar(0xA2));
    EXPECT_EQ(c.Str.StrToHex("1G"), "");
    // An empty text gives -1, which keeps it apart from a real 0.
    EXPECT_EQ(c.Str.HexToInt(""), -1);
    EXPECT_EQ(c.Str.HexToInt("1B"), 27);
    EXPECT_EQ(c.Str.HexToInt("FF"), 255);
    TDateTime t = 0;
    platform::encodeTime(13, 30, 0, 0, t);
    // Six digits and a or p are needed: 01:30:00 with p is 13:30. Four digits, or hour 25 with
    // minute 60, give 0.
    EXPECT_DOUBLE_EQ(c.TimeFromStringSpecial("013000p"), t);
    EXPECT_EQ(c.TimeFromStringSpecial("0130p"), 0);
    EXPECT_EQ(c.TimeFromStringSpecial("256000a"), 0);
    EXPECT_EQ(c.Str.RandomString(40).size(), 40);
    EXPECT_FALSE(c.ExecuteAndWait("/nonexistent/program", " x", false));
    EXPECT_TRUE(c.ExecuteAndWait("/bin/true", " connection", false));
}

TEST(Facade, SystemAndColourHelpers) {
    TCommon& c = Common();
    // Each colour byte goes to the far end by itself, so 0x0000FF becomes 0xFFFF00. ColourInvert
    // subtracts instead: FF - 12 = ED, FF - 34 = CB, FF - 56 = A9.
    EXPECT_EQ(c.GUI.ColourContrast(0), 0xFFFFFFu);
    EXPECT_EQ(c.GUI.ColourContrast(0xFFFFFF), 0u);
    EXPECT_EQ(c.GUI.ColourContrast(0x0000FF), 0xFFFF00u);
    EXPECT_EQ(c.GUI.ColourInvert(0x123456), 0xEDCBA9u);
    // A missing file answers with a value later than any real date, so a caller comparing dates
    // must allow for it.
    EXPECT_EQ(c.Sys.FileDate("/nonexistent/file"), 2147483647.0);
    const QString name = c.Sys.RandomFileName();
    // The name is random, so only its shape is checked: eight characters, a dot and three more.
    EXPECT_EQ(name.size(), 12);
    EXPECT_EQ(name[8], '.');
    EXPECT_FALSE(c.Sys.DiskInDrive('1'));
    EXPECT_EQ(c.Sys.PathAbsolute("b/f.txt", "/a"), "/a/b/f.txt");
}
