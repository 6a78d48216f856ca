// The five reply records byte for byte, the refusal text padding and the
// card mask.
#include <gtest/gtest.h>

#include "cards/cardreplies.h"
#include "tests/support/hex.h"

using namespace cards;

namespace {
QByteArray blanks(int n) { return QByteArray(n, ' '); }
}

TEST(CardReplies, TableApprovalIs69BytesWithTheSignatureTextLast) {
    const QByteArray r = MakeApproved(17, ResultSignature, "4111111111111111", "1226", "1234560000300017");
    ASSERT_EQ(r.size(), 69);
    const QByteArray expected = QByteArray::fromHex("00" "1100" "46ff") + "4111111111111111" + "1226" + blanks(12) +
                                "1234560000300017" + "Signature Req'd ";
    EXPECT_EQ(r, expected);
    EXPECT_EQ(ReplyId(r), 17);
    EXPECT_EQ(ReplyResult(r), ResultSignature);
}

TEST(CardReplies, SaleApprovalPutsExpiryBeforeTheCard) {
    const QByteArray r = MakeSaleApproved(0x0102, "2512", "************1111", "123456 42");
    const QByteArray expected = QByteArray::fromHex("00" "0201" "46ff") + "2512" + blanks(12) + "************1111" +
                                "123456 42" + blanks(7);
    EXPECT_EQ(r, expected);
}

TEST(CardReplies, RefusalsDifferByTheZeroByteBeforeTheText) {
    struct Case {
        bool table;
        QByteArray text;
        int padTo;
        QByteArray wire;
    };
    const Case cases[] = {
        {true, "Err 5 DECLINED", 33, QByteArray::fromHex("00" "0700" "4600" "00") + "Err 5 DECLINED" + blanks(19)},
        {false, "Err 5 DECLINED", 33, QByteArray::fromHex("00" "0700" "4600") + "Err 5 DECLINED" + blanks(19)},
        // Filled to 32 the 33rd byte stays zero.
        {true, "Timeout", 32, QByteArray::fromHex("00" "0700" "4600" "00") + "Timeout" + blanks(25) + '\0'},
        // A text longer than the field keeps its first 33 characters.
        {true, "couldn't get IP DWord from structure", 32,
         QByteArray::fromHex("00" "0700" "4600" "00") + "couldn't get IP DWord from struct"},
    };
    for (const Case& c : cases) {
        const QByteArray r = MakeRefusal(c.table, 7, c.text, c.padTo);
        EXPECT_EQ(r.size(), c.table ? 39 : 38) << c.text.constData();
        EXPECT_EQ(r, c.wire) << c.text.constData();
    }
}

TEST(CardReplies, DrinkMaximumIsThreeBytes) { EXPECT_EQ(MakeDrinkMaximum(3), QByteArray("pj\x03", 3)); }

TEST(CardReplies, MaskStarsOnlyItsStarPositionsWithinSixteen) {
    EXPECT_EQ(ApplyCardMask("4111222233334444", "____****____****"), QByteArray("4111****3333****"));
    EXPECT_EQ(ApplyCardMask("4111222233334444", ""), QByteArray("4111222233334444"));
    EXPECT_EQ(ApplyCardMask("4111222233334444", "****************"
                                                "****"),
              QByteArray(16, '*'));
}
