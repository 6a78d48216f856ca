/*
 * Checks how a port text becomes the bytes of a 'D' message, and how display lines and the drawer
 * command reach the till's queue.
 */
#include <gtest/gtest.h>

#include "dispatch/localport.h"
#include "tests/dispatch/fixture.h"

using namespace dispatch;
using dispatchtest::bytes;

TEST(LocalPortMessages, TextsAreDecodedAndConvertedForTheTillPrinter) {
    struct Case {
        QString text;
        QByteArray expected;
    } cases[] = {
        {QStringLiteral("AB"), "D\x03" "AB"},
        {QStringLiteral("a\\0Db"), QByteArray("D\x03" "a\r\nb")},
        {QStringLiteral("a\nb\rc"), QByteArray("D\x03" "ab\r\nc")},
        {QStringLiteral("x\\00y"), QByteArray("D\x03" "x\0y", 5)},
        {QString(300, 'z'), QByteArray("D\x03") + QByteArray(255, 'z')},
        // A CR at the limit keeps the message to the limit: its LF is cut.
        {QString(254, 'z') + "\rq", QByteArray("D\x03") + QByteArray(254, 'z') + "\r"},
    };
    // A CR, raw or written as \0D, becomes CR LF and a lone LF is dropped, so "a\nb\rc" gives
    // "ab\r\nc". The 255 limit applies after this conversion and leaves out the 'D' and the port
    // byte.
    for (const Case& c : cases) EXPECT_EQ(LocalPortMessage(3, c.text), c.expected) << c.text.toStdString();
}

class LocalPortSends : public dispatchtest::DispatchTest {};

TEST_F(LocalPortSends, DisplayLinesAreExactly32Characters) {
    const tillstore::SRMStruct ep = online(5);
    ASSERT_TRUE(SendLocalPortLineDirect(5, ep, QStringLiteral("abc"), 1, 1));
    ASSERT_TRUE(SendLocalPortLineDirect(5, ep, QString(40, 'x'), 1, 1));
    ASSERT_TRUE(SendOpenDrawer(5, 3, ep));
    ASSERT_EQ(queue.sent.size(), 3u);
    // Short text is padded, 3 + 29 characters, and long text is cut from 40 to 32.
    EXPECT_EQ(queue.sent[0].bytes, QByteArray("D\x01" "abc") + QByteArray(29, ' '));
    EXPECT_EQ(queue.sent[1].bytes, QByteArray("D\x01") + QByteArray(32, 'x'));
    EXPECT_EQ(queue.sent[2].bytes, bytes({'O'}));
    EXPECT_EQ(queue.sent[2].priority, 1);
    // The 3 passed to SendOpenDrawer travels as the device type, not in the message bytes.
    EXPECT_EQ(queue.sent[2].deviceType, 3);
    EXPECT_EQ(queue.sent[0].kind, 18);
}
