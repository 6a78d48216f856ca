// The exchange files with the outside approval program: request lines in
// both formats, the values they are derived from, names, and answers.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "cards/approvalfiles.h"
#include "tests/cards/cardfixture.h"

using namespace cards;
using cardtest::crlfLines;

namespace {
// Builds the expected lists. Each entry comes from a C string, so it would end at a zero byte
// inside the literal.
QList<QByteArray> lines(std::initializer_list<const char*> l) {
    QList<QByteArray> out;
    for (const char* s : l) out.append(s);
    return out;
}
} // namespace

// The whole list is compared, so an added, missing or reordered line fails. Several values derive
// from others: 207 is the amount in 2 less the tax in 72 (50.00 - 5.00 = 45.00), 406 is ItemText
// in capitals, 105 and 106 are the two folders passed in, and the reference 17 returns in 7, 70,
// 205, 401 and 412.
TEST(ApprovalRequest, TaggedCardNumberRequestHasEveryLineInOrder) {
    Thread_Struct r;
    r.TillNumber = 3;
    r.ItemText = "Bar sales";
    const RequestBlock b = cardtest::tableBlock({});
    const auto text = TaggedRequest(r, b, "/opt/pb/", "/opt/pb/batch/", QString());
    ASSERT_TRUE(text);
    EXPECT_EQ(crlfLines(*text),
              lines({"1,02",     "2,50.00",       "4,1226",     "3,4111111111111111", "7,17",       "70,17",
                     "71,1",     "72,5.00",       "105,/opt/pb/", "106,/opt/pb/batch/", "109,3",    "110,5",
                     "115,010",  "200,01",        "201,0.00",   "202,0.00",           "203,5",      "204,0",
                     "205,17",   "207,45.00",     "208,0.00",   "209,12",             "210,TIP",    "213,FOOD",
                     "214,BEVERAGE", "215,TIP",   "216,1",      "401,17",             "406,BAR SALES", "412,17"}));
}

TEST(ApprovalRequest, TaggedLinesFollowTheKindAndItsValues) {
    Thread_Struct r;
    r.TillNumber = 9;
    r.CardRefNumber = 1234567;
    struct Case {
        const char* what;
        RequestBlock block;
        QList<QByteArray> expected;  // lines that must be there, in this order
        QList<QByteArray> absent;
    };
    // Refund and sale carry the same total of -1234, so the message id alone decides between
    // transaction 01 and 09. In both the amount is written without its sign, as 12.34.
    cardtest::SaleFields refund;
    refund.id = msg::SaleRefundNumber;
    refund.total = -1234;
    cardtest::SaleFields sale;
    sale.id = msg::SaleNumber;
    sale.total = -1234;
    cardtest::SaleFields noTax;
    noTax.tax = 0;
    cardtest::TableFields wholeTax;
    wholeTax.total = 0;
    wholeTax.tax = 10000;
    wholeTax.tendered = 500000;
    cardtest::TableFields tip;
    tip.id = msg::TipCompletion;
    tip.card = "41111111";
    tip.authorisation = "654321000420099x";
    tip.tendered = 300;
    tip.prior = 5000;
    tip.total = 5000;
    tip.tax = 500;
    const Case cases[] = {
        {"refunds of 0xF003 stay transaction 01", saleBlock(refund), lines({"1,01", "2,12.34"}), {}},
        {"a negative sale is a refund 09", saleBlock(sale), lines({"1,09", "2,12.34", "3,4111111111111111", "4,1226"}),
         {}},
        {"the reference is cut for 401 and 412", saleBlock(sale), lines({"7,1234567", "401,123456", "412,4567"}), {}},
        {"no tax: 71 and 72 empty, no 70", saleBlock(noTax), lines({"71,", "72,"}), lines({"70,1234567"})},
        {"sale total 0 takes the whole tax", tableBlock(wholeTax), lines({"2,5000.00", "72,100.00"}), {}},
        {"tip completion", tableBlock(tip),
         lines({"1,07", "2,53.00", "4,1226", "3,        41111111", "6,654321", "7,99", "109,42", "201,3.00",
                "205,99", "207,45.00"}),
         {}},
    };
    for (const Case& c : cases) {
        const auto text = TaggedRequest(r, c.block, QString(), QString(), QString());
        ASSERT_TRUE(text) << c.what;
        const QList<QByteArray> got = crlfLines(*text);
        // The search resumes after the last hit, so expected lines must keep their order but may
        // have others between them. A missing line leaves the position alone, and the lines after
        // it are still checked.
        int at = 0;
        for (const QByteArray& want : c.expected) {
            const int found = int(got.indexOf(want, at));
            EXPECT_GE(found, 0) << c.what << ": " << want.constData();
            if (found >= 0) at = found + 1;
        }
        for (const QByteArray& no : c.absent) EXPECT_FALSE(got.contains(no)) << c.what << ": " << no.constData();
    }
}

// The hyphen, space and tab are dropped from the postcode. Its line comes last in the request,
// which is why looking at the last line is enough to show that an empty postcode adds none.
TEST(ApprovalRequest, PostcodeLineKeepsLettersAndDigits) {
    Thread_Struct r;
    const auto text = TaggedRequest(r, cardtest::tableBlock({}), QString(), QString(), QStringLiteral("AB-12 3\t"));
    ASSERT_TRUE(text);
    EXPECT_EQ(crlfLines(*text).last(), QByteArray("700,AB123"));
    const auto none = TaggedRequest(r, cardtest::tableBlock({}), QString(), QString(), QString());
    EXPECT_FALSE(crlfLines(*none).last().startsWith("700,"));
}

// A kind without a format gives an empty result, not an empty text, so callers must test it before
// reading the lines. Tip completion has a tagged form but no V10 one, and UsesV10 needs both a
// non-zero first argument and a suitable kind.
TEST(ApprovalRequest, KindsWithoutLinesWriteNothing) {
    Thread_Struct r;
    cardtest::TableFields f;
    f.id = msg::StoredValueBalance;
    EXPECT_FALSE(TaggedRequest(r, cardtest::tableBlock(f), {}, {}, {}));
    EXPECT_FALSE(V10Request(r, cardtest::tableBlock(f)));
    f.id = msg::TipCompletion;
    EXPECT_FALSE(V10Request(r, cardtest::tableBlock(f)));
    EXPECT_FALSE(UsesV10(1, msg::SaleCompletion));
    EXPECT_TRUE(UsesV10(1, msg::TableNumber));
    EXPECT_FALSE(UsesV10(0, msg::TableNumber));
}

// Unlike the tagged format, V10 writes the amount in hundredths without a point (1234, not 12.34)
// and puts a slash in the expiry. The merchant index closes the block.
TEST(ApprovalRequest, V10LinesOfANumberAndOfTrackData) {
    Thread_Struct r;
    r.MerchantIndex = 42;
    cardtest::TableFields number;
    number.tendered = -1234;
    EXPECT_EQ(crlfLines(*V10Request(r, cardtest::tableBlock(number))),
              lines({"V1.0", "17", "5", "0", "1", "1234", "0", "4111111111111111", "12/26", "42"}));
    // From track data the card number is what lies between ';' and '=', and the expiry is the next
    // four digits in the order they stand: 2512 becomes 25/12, with no swap of the halves.
    cardtest::SaleFields track;
    track.id = msg::SaleData;
    track.card = ";4111111111111111=2512101000?";
    const QList<QByteArray> t = crlfLines(*V10Request(r, cardtest::saleBlock(track)));
    EXPECT_EQ(t[1], QByteArray("77"));
    EXPECT_EQ(t[7], QByteArray("4111111111111111"));
    EXPECT_EQ(t[8], QByteArray("25/12"));
    // With no '=' to split at, the same text fills both the card and the expiry line.
    track.card = "4111111111111111";
    const QList<QByteArray> plain = crlfLines(*V10Request(r, cardtest::saleBlock(track)));
    EXPECT_EQ(plain[7], QByteArray("4111111111111111"));
    EXPECT_EQ(plain[8], QByteArray("4111111111111111"));
}

// German writes a decimal comma, which in this format would also look like the separator between
// tag and value.
TEST(ApprovalRequest, MoneyTextsUseAPointWhateverTheLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German));
    Thread_Struct r;
    const auto text = TaggedRequest(r, cardtest::tableBlock({}), {}, {}, {});
    // The default locale belongs to the whole process, so it is put back before the check and
    // later tests do not inherit German.
    QLocale::setDefault(before);
    EXPECT_TRUE(crlfLines(*text).contains("2,50.00"));
}

// Names take three digits from each number, cut from the left or padded with zeros: 1234 and 56789
// give 234 and 789, 7 and 5 give 007 and 005.
TEST(ApprovalNames, InputFolderNamesAndStaleAnswers) {
    EXPECT_EQ(InputFolderName(1234, 56789, ".inp"), QStringLiteral("Q234789.inp"));
    EXPECT_EQ(InputFolderName(7, 5, ".out"), QStringLiteral("Q007005.out"));
    QTemporaryDir dir;
    const QString folder = dir.path() + '/';
    for (const char* name : {"Q007001.out", "Q007002.out", "Q007002.pld", "Q008001.out"}) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each file holds its own name, so its content still tells where it came from after a
        // rename.
        f.write(name);
    }
    // Both .out files of till 7 are renamed to .pld and counted, including the one whose target
    // name is already taken. Till 8's answer must stay where it is.
    EXPECT_EQ(KeepStaleAnswers(folder, 7), 2);
    const QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, QStringList({"Q007001.pld", "Q007002.pld", "Q008001.out"}));
    QFile kept(folder + "Q007002.pld");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("Q007002.out")) << "the older .pld gives way";
    // The folder keeps its closing slash, because file names are appended to it directly. A folder
    // that does not exist gives an empty string.
    EXPECT_EQ(ExchangeFolder(folder + "program"), folder);
    EXPECT_EQ(ExchangeFolder(folder + "gone/program"), QString());
}

// Lines may come in any order, and those with an unknown tag or no comma are skipped. Card number
// and card type end at the first space, and the error text is cut to 31 characters. The result
// code comes from 1003 alone: DECLINED in 1010 leaves it at 0.
TEST(ApprovalAnswer, TaggedAnswerFields) {
    const ApprovalAnswer a = ParseTaggedAnswer(AnswerLines(
        "1003,0\r\n3,4111111111111111 extra\r\n4,1226\r\n6,123456\r\n7,17\r\n109,3\r\n1,1\r\n1001,VISA CARD\r\n"
        "noise line\r\n999,ignored\r\n1004,an error text that is longer than thirty-one\r\n1010,DECLINED\r\n"));
    EXPECT_TRUE(a.Known);
    EXPECT_EQ(a.ResultCode, 0);
    EXPECT_EQ(a.CardNumber, QByteArray("4111111111111111"));
    EXPECT_EQ(a.Expiry, QByteArray("1226"));
    EXPECT_EQ(a.ApprovalNumber, 123456u);
    EXPECT_EQ(a.ReturnedReference, 17u);
    EXPECT_EQ(a.ReturnedTill, 3u);
    EXPECT_EQ(a.PrintFlag, 1);
    EXPECT_EQ(a.CardType, QByteArray("VISA"));
    EXPECT_EQ(a.ErrorText, QByteArray("an error text that is longer th"));
    EXPECT_EQ(a.ResponseText, QByteArray("DECLINED"));
}

TEST(ApprovalAnswer, WhatCountsAsNoAnswer) {
    struct Case {
        const char* what;
        QByteArray content;
        int32_t result;
    };
    const Case cases[] = {
        {"a later line overwrites", "1003,5\n1003,-5\n", -5},
        {"no result line is an approval", "3,4111111111111111\n6,1\n", 0},
        {"empty", "", -1},
        {"garbage only", "\x01\x02zz\nnot,a line\n,5\n", -1},
        {"a result that is no number", "1003,abc\n6,1\n", -1},
        {"a truncated first line", "10", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseTaggedAnswer(AnswerLines(c.content)).ResultCode, c.result) << c.what;
}

// Each piece becomes an entry of its own, so 150 characters give 99 and 51, and the tail of an
// overlong line is parsed like a new line. The result after it is still found.
TEST(ApprovalAnswer, LongLinesAreReadInPiecesOf99) {
    const QByteArray content = QByteArray(150, 'x') + "\n1003,7\n";
    const QList<QByteArray> l = AnswerLines(content);
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0].size(), 99);
    EXPECT_EQ(l[1].size(), 51);
    EXPECT_EQ(ParseTaggedAnswer(l).ResultCode, 7);
}

// Fields are found by index, counted from 0: result 2, card 10, expiry 11 (cut at the space),
// approval number 15. Blank entries between them do no harm.
TEST(ApprovalAnswer, PositionalAnswer) {
    QList<QByteArray> l(16);
    l[2] = "8";
    l[10] = "4111111111111111";
    l[11] = "1226 x";
    l[15] = "777";
    const ApprovalAnswer a = ParsePositionalAnswer(l);
    EXPECT_EQ(a.ResultCode, 8);
    EXPECT_EQ(a.CardNumber, QByteArray("4111111111111111"));
    EXPECT_EQ(a.Expiry, QByteArray("1226"));
    EXPECT_EQ(a.ApprovalNumber, 777u);
    // Words where the result number belongs give -3, and the error text joins entries 2 and 3 as
    // they are, so the space before "by" comes from the answer itself.
    const ApprovalAnswer word = ParsePositionalAnswer(lines({"", "", "DECLINED", " by bank"}));
    EXPECT_EQ(word.ResultCode, -3);
    EXPECT_EQ(word.ErrorText, QByteArray("DECLINED by bank"));
    EXPECT_EQ(ParsePositionalAnswer(lines({"V1.0", "17"})).ResultCode, -1) << "cut off before its result";
}
