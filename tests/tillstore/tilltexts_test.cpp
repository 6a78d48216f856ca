/*
 * Checks the bytes and settings that the till text and data senders hand over. Each test puts a
 * recording queue in place, calls a sender and compares what arrived: how long input is padded,
 * cut or split, which header bytes go in front, and how the queue's answer comes back. The prompt
 * test also installs a list of online tills, because that sender looks up the endpoint itself.
 */
#include <gtest/gtest.h>

#include "platform/activity.h"
#include "tests/tillstore/tillfakes.h"
#include "tillstore/tilltexts.h"

using namespace tillstore;
using tillfakes::RecordingQueue;

namespace {
// Payloads hold zero bytes, at which a plain string literal would end, so they are built from
// numbers.
QByteArray bytes(std::initializer_list<int> b) {
    QByteArray out;
    for (int x : b) out.append(char(x));
    return out;
}
// An endpoint already marked as online, with port 3 unless a test asks for another.
SRMStruct endpoint(uint16_t id, int16_t port = 3) {
    SRMStruct e;
    e.TillID = id;
    e.Port = port;
    e.Online = 1;
    return e;
}
} // namespace

// Type 0 is a display line of exactly 32 characters: 5 letters get 27 blanks, and 40 are cut to
// 32.
TEST(SendLongTextToTill, DisplayLineIsPaddedToThirtyTwo) {
    RecordingQueue q;
    SendLongTextToTill(nullptr, endpoint(6), 0, QStringLiteral("Hello"));
    ASSERT_EQ(q.localTexts.size(), 1u);
    EXPECT_EQ(q.localTexts[0].text, QStringLiteral("Hello") + QString(27, QLatin1Char(' ')));
    // The sub-code is one above the type passed in; type 3 arrives as 4 in the next test.
    EXPECT_EQ(q.localTexts[0].subCode, 1);
    EXPECT_EQ(q.localTexts[0].priority, 1);
    EXPECT_EQ(q.localTexts[0].deviceType, 1);
    EXPECT_EQ(q.localTexts[0].tillId, 6);
    SendLongTextToTill(nullptr, endpoint(6), 0, QString(40, QLatin1Char('x')));
    EXPECT_EQ(q.localTexts[1].text, QString(32, QLatin1Char('x')));
}

// A piece holds up to 250 characters, and an escape is a backslash with the two characters after
// it. A cut that would fall inside one moves back to before the backslash.
TEST(SendLongTextToTill, PiecesNeverSplitAnEscape) {
    struct Case {
        int backslashAt;  // 0-based index of a backslash, -1 none
        std::vector<int> sizes;
    };
    // With the backslash at 248 the escape would need 248 to 250, so the first piece ends at 248
    // characters and the last grows to 102. At 247 it ends on 249 and just fits. At 499 the second
    // piece is the one cut short.
    const Case cases[] = {
        {-1, {250, 250, 100}},
        {249, {249, 250, 101}},   // the piece's last character
        {248, {248, 250, 102}},   // its second-to-last character
        {247, {250, 250, 100}},   // a whole escape fits
        {499, {250, 249, 101}},
    };
    for (const Case& c : cases) {
        QString text;
        // Running letters make a lost, doubled or swapped piece show up in the joined text.
        for (int i = 0; i < 600; ++i) text += QChar(u'a' + i % 26);
        if (c.backslashAt >= 0) text[c.backslashAt] = QLatin1Char('\\');
        RecordingQueue q;
        // Only its address is used, to see that the updater pointer is passed through.
        int dummy;
        SendLongTextToTill(&dummy, endpoint(2), 3, text);
        ASSERT_EQ(q.localTexts.size(), c.sizes.size()) << c.backslashAt;
        QString joined;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            EXPECT_EQ(q.localTexts[i].text.size(), c.sizes[i]) << c.backslashAt << " piece " << i;
            EXPECT_EQ(q.localTexts[i].subCode, 4);
            EXPECT_EQ(q.localTexts[i].updater, &dummy);
            joined += q.localTexts[i].text;
        }
        EXPECT_EQ(joined, text);
    }
}

// Each block goes out behind two header bytes, the letter D and the data type, so the largest
// message is 256 bytes.
TEST(SendDataToTill, BlocksOfAtMost254Bytes) {
    QByteArray data(600, '\0');
    // The values repeat after 256 bytes but blocks start 254 apart, so a block sent from the wrong
    // offset does not match.
    for (int i = 0; i < data.size(); ++i) data[i] = char(i);
    const auto* d = reinterpret_cast<const uint8_t*>(data.constData());
    for (auto [length, blocks] : std::vector<std::pair<int, std::vector<int>>>{
             {254, {254}}, {255, {254, 1}}, {508, {254, 254}}, {600, {254, 254, 92}}}) {
        RecordingQueue q;
        SendDataToTill(endpoint(9), 2, d, length);
        ASSERT_EQ(q.messages.size(), blocks.size()) << length;
        int at = 0;
        for (size_t i = 0; i < blocks.size(); ++i) {
            const auto& m = q.messages[i];
            EXPECT_EQ(m.payload, QByteArray("D\x02", 2) + data.mid(at, blocks[i]));
            EXPECT_EQ(m.kind, 18);
            EXPECT_EQ(m.tag1, 0);
            EXPECT_EQ(m.tillId, 9);
            EXPECT_EQ(m.priority, 1);
            EXPECT_EQ(m.deviceType, 1);
            at += blocks[i];
        }
    }
    RecordingQueue q;
    // Data type 0 sends nothing, whatever the length.
    SendDataToTill(endpoint(9), 0, d, 100);
    EXPECT_TRUE(q.messages.empty());
}

TEST(SendDataBlockToTill, PayloadAndResult) {
    RecordingQueue q;
    const uint8_t data[] = {0x00, 0xFF, 0x41};
    // The till id and the endpoint's id differ on purpose: the message must carry the first and
    // leave the endpoint as it is.
    EXPECT_TRUE(SendDataBlockToTill(7, endpoint(5), data, 3, 4, 12));
    ASSERT_EQ(q.messages.size(), 1u);
    EXPECT_EQ(q.messages[0].payload, bytes({'D', 4, 0x00, 0xFF, 0x41}));
    EXPECT_EQ(q.messages[0].tillId, 7);
    EXPECT_EQ(q.messages[0].endpoint.TillID, 5);
    EXPECT_EQ(q.messages[0].deviceType, 12);
    // The sender's result is the queue's answer, so a refusal reaches the caller.
    q.answer = false;
    EXPECT_FALSE(SendDataBlockToTill(7, endpoint(5), data, 3, 4, 12));
}

// The counter is raised before it is used: 7 becomes 8 and the message carries 8. Without a
// counter the tag is 0.
TEST(QueueCountedTillMessage, CounterBecomesTagOne) {
    RecordingQueue q;
    int counter = 7;
    const uint8_t data[] = {'J'};
    SRMStruct e = endpoint(3);
    EXPECT_TRUE(QueueCountedTillMessage(9, &counter, 55, 3, &e, 1, data, 1, 2));
    EXPECT_EQ(counter, 8);
    EXPECT_TRUE(QueueCountedTillMessage(9, nullptr, 55, 3, &e, 1, data, 1, 2));
    ASSERT_EQ(q.messages.size(), 2u);
    EXPECT_EQ(q.messages[0].tag1, 8);
    EXPECT_EQ(q.messages[0].tag2, 55);
    EXPECT_EQ(q.messages[0].kind, 9);
    EXPECT_EQ(q.messages[0].priority, 2);
    EXPECT_EQ(q.messages[1].tag1, 0);
}

TEST(SendDSaleExists, OneByteNoticeAndJournalLine) {
    RecordingQueue q;
    // Empties what earlier tests left, so the single line counted below comes from this call.
    platform::takeUnsunkActivity();
    EXPECT_TRUE(SendDSaleExists(14, endpoint(14), 3));
    ASSERT_EQ(q.messages.size(), 1u);
    EXPECT_EQ(q.messages[0].payload, QByteArray("h"));
    EXPECT_EQ(q.messages[0].kind, 20);
    EXPECT_EQ(q.messages[0].priority, 1);
    EXPECT_EQ(q.messages[0].deviceType, 3);
    const QStringList lines = platform::takeUnsunkActivity();
    ASSERT_EQ(lines.size(), 1);
    // Compares just the end of the line and leaves open what stands before it.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" Sending DSale Exists, To 14")));
}

// The sender looks the till up in the installed list, so before till 5 is online the call fails
// and queues nothing.
TEST(SendTillInputPrompt, FortyOneBytesToOnlineTillsOnly) {
    RecordingQueue q;
    TActiveTills online(TActiveTills::OnlineList);
    InstallActiveTills(&online, nullptr);
    EXPECT_FALSE(SendTillInputPrompt(5, 1, 2, QStringLiteral("Tips?"), 1));
    EXPECT_TRUE(q.messages.empty());
    SRMStruct e;
    online.SetTill(e, 5, 4, false, 0, QString());
    ASSERT_TRUE(SendTillInputPrompt(5, 0x1234, 0x01020304, QStringLiteral("Tips?"), 6));
    ASSERT_TRUE(SendTillInputPrompt(5, 1, 2, QString(40, QLatin1Char('q')), 6));
    InstallActiveTills(nullptr, nullptr);
    ASSERT_EQ(q.messages.size(), 2u);
    // Numbers go low byte first, so 0x1234 becomes 34 12. Nine header bytes and 32 of text make
    // 41; "Tips?" is filled up with 27 blanks.
    EXPECT_EQ(q.messages[0].payload,
              bytes({'I', 2, 0x34, 0x12, 0x04, 0x03, 0x02, 0x01, 0}) + QByteArray("Tips?") + QByteArray(27, ' '));
    EXPECT_EQ(q.messages[0].payload.size(), 41);
    EXPECT_EQ(q.messages[0].kind, 18);
    // The port comes from the online list, as the caller passes just the till id.
    EXPECT_EQ(q.messages[0].endpoint.Port, 4);
    EXPECT_EQ(q.messages[0].deviceType, 6);
    EXPECT_EQ(q.messages[1].payload.mid(9), QByteArray(32, 'q'));
}
