/*
 * Pins the exact text of audit journal lines, first from the builders alone and then as entries
 * written to today's journal. The builders end a line with a bare LF, while the second test reads
 * the file back and splits it at CR LF, so the line end on disk is covered too.
 */
#include <gtest/gtest.h>

#include "dispatch/auditjournal.h"
#include "tests/dispatch/fixture.h"

using namespace dispatch;

TEST(AuditJournalLines, FormatsByteForByte) {
    // Both records start with their smallest unit: {30, 5, 9} prints as 9, 5, and its 30 appears
    // nowhere in the line.
    const tillstore::TimeRecord t{30, 5, 9};
    const tillstore::DateRecord d{7, 3, 2024};
    struct Case {
        QByteArray line, expected;
    } cases[] = {
        {AJLHeaderLine(5, t, d), "H, 5, -1,  9,  5, 07, 03, 2024\n"},
        {AJLHeaderLine(5, t, d, 12), "H, 5, -1,  9,  5, 07, 03, 2024, 12\n"},
        {AJLHeaderLine(65535, {0, 59, 23}, {31, 12, 999}), "H, 65535, -1, 23, 59, 31, 12,  999\n"},
        {AJLMoneyLine(4000000000u, -250), "M, 4000000000, -250\n"},
        {AJLPortTextLine(5, 3, "AB\\01"), "V, 5, 3, \"AB\\01\"\n"},
        {AJLPortTextMissingLine(5, 3), "W, String not written to 5, port 3\n"},
        {AJLKeypadLine(5, 12), "KP, 5, 12\n"},
        {AJLFunctionLine(0xFC99, "ABC"), "K, 64665, \"ABC\"\n"},
        // A quote, a line break or a comma of the till's text stays inside its field.
        {AJLFunctionLine(7, "a\"b\nc,d"), "K, 7, \"a\\22b\\0Ac\\2Cd\"\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.line, c.expected);
    EXPECT_EQ(AbsValue(-5), 5);
    EXPECT_EQ(AbsValue(5), 5);
    // 2147483648 does not fit in 32 signed bits, so the smallest value comes back unchanged.
    EXPECT_EQ(AbsValue(INT32_MIN), INT32_MIN);
    // A port text keeps to one line of its fields as the function text does.
    EXPECT_EQ(AJLPortTextLine(5, 2, EscapeAJLText("a\"b\nc", 255)), "V, 5, 2, \"a\\22b\\0Ac\"\n");
}

class AuditJournalWrites : public dispatchtest::DispatchTest {};

TEST_F(AuditJournalWrites, EntriesAppendToTodaysJournal) {
    ASSERT_TRUE(TryWriteAJLFunctionText(5, 0xFC99, "ABC"));
    WriteAJLPortText(5, 3, nullptr);
    ASSERT_TRUE(TryWriteAJLKeypadLine(5, 2));
    const QStringList got = QString::fromLatin1(journal()).split("\r\n");  // a text file
    // Two entries bring a header each, the keypad line has none, and the closing CR LF leaves an
    // empty sixth part.
    ASSERT_EQ(got.size(), 6);
    EXPECT_TRUE(got[0].startsWith("H, 5, -1, "));
    EXPECT_EQ(got[1], "K, 64665, \"ABC\"");
    EXPECT_TRUE(got[2].startsWith("H, 5, -1, "));
    EXPECT_EQ(got[3], "W, String not written to 5, port 3");
    EXPECT_EQ(got[4], "KP, 5, 2");
    EXPECT_TRUE(got[5].isEmpty());
}
