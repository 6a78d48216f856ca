/*
 * Feeds function requests to ProcessFunctionRequest and checks the answers to the till, the
 * updates started and the lines logged. The code selects the work: 0xFE.. changes the area and
 * 0xFD.. the keypad, with the number in the low byte, while codes such as 0xFF00 are written to
 * the journal with their text. Answers collect in the fixture's recording queue and updates in the
 * fake engine, so a test reads both after the call returns.
 */
#include <gtest/gtest.h>

#include "dispatch/families.h"
#include "dispatch/functions.h"
#include "dispatch/processstruct.h"
#include "tests/dispatch/fixture.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"

using namespace dispatch;
using namespace tillstore;
using dispatchtest::bytes;

namespace {
// Lays out the message as 'F', the code with its low byte first, then the text: 0xFE07 becomes
// 'F', 07, FE.
Process_Struct request(uint16_t till, uint16_t code, const QByteArray& text) {
    QByteArray b = bytes({'F', code & 0xFF, code >> 8}) + text;
    return Process_Struct(till, reinterpret_cast<const uint8_t*>(b.constData()), int(b.size()), 0, 0, QString());
}

// Accepts every update and notes only the area or keypad number it was asked to send, in call
// order.
struct Engine : UpdateEngine {
    void CloseTillUpdateRecord(uint32_t, int) override {}
    bool StartRAMCodeDownload(uint32_t, const TillStruct&, const SRMStruct&) override { return true; }
    bool TillHasPendingUpdates(const TillStruct&) override { return false; }
    bool SendAreaUpdate(uint16_t, const AreaStruct& area, const SRMStruct&) override {
        areas.push_back(area.number());
        return true;
    }
    bool SendKeypadUpdate(const TillStruct& till, const SRMStruct&) override {
        keypads.push_back(till.keypadNumber());
        return true;
    }
    std::vector<int> areas, keypads;
};
} // namespace

class FunctionRequestTest : public dispatchtest::DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        RegisterUpdateEngine(&engine);
        std::vector<uint8_t> rec(AreaStruct::Size, 0);
        AreaStruct a(platform::ByteView(rec.data(), rec.size()));
        a.setNumber(7);
        a.setName(QStringLiteral("Garden Bar Lounge Room"));   // kept as its first 16 characters
        RecordStores::instance()->store(StoreKind::Area).AddRecord(rec.data(), rec.data(), true);
        ep = online(5);
        // The setter writes through a view into the store, so 2 becomes the stored keypad number
        // that the keypad test reads back.
        addTill(5).setKeypadNumber(2);
    }
    void TearDown() override {
        // Withdrawn while the engine member still exists, so no registered pointer outlives it.
        RegisterUpdateEngine(nullptr);
        DispatchTest::TearDown();
    }
    Engine engine;
    SRMStruct ep;
};

TEST_F(FunctionRequestTest, AreaChangeAnswersQThenTheAreaNameAndNumber) {
    // Both forms ask for area 7: 0xFE07 carries it in the low byte and its text 999 is ignored,
    // while 0xFE00 takes it from the text 007.
    for (const auto& [code, text] : {std::pair<uint16_t, QByteArray>{0xFE07, "999"}, {0xFE00, "007"}}) {
        queue.sent.clear();
        ASSERT_TRUE(ProcessFunctionRequest(request(5, code, text), ep, 0));
        ASSERT_EQ(queue.sent.size(), 5u) << std::hex << code;
        EXPECT_EQ(queue.sent[0].bytes, bytes({'Q'}));
        EXPECT_EQ(queue.sent[1].bytes, QByteArray("p\"Garden Bar Loung"));
        EXPECT_EQ(queue.sent[2].bytes, bytes({'p', '[', 7}));
        // The 16 characters of the name are filled up with 16 blanks to a display line of 32.
        EXPECT_EQ(queue.sent[3].bytes, QByteArray("D\x01" "Garden Bar Loung") + QByteArray(16, ' '));
        // The literal is split after \x07 because a hex escape would take in the digits that
        // follow.
        EXPECT_EQ(queue.sent[4].bytes, QByteArray("D\x07" "1234567890123456789012345678901234567890"));
        for (const auto& s : queue.sent) EXPECT_EQ(s.priority, 1);
    }
    // The engine's list is not cleared between the rounds, so it holds one 7 from each form.
    EXPECT_EQ(engine.areas, (std::vector<int>{7, 7}));
}

TEST_F(FunctionRequestTest, AnUnknownAreaEndsAfterTheQ) {
    ASSERT_TRUE(ProcessFunctionRequest(request(5, 0xFE09, ""), ep, 0));
    // The 'Q' goes out even though area 9 is not stored, and the call still reports success.
    EXPECT_EQ(queue.sent.size(), 1u);
    EXPECT_TRUE(engine.areas.empty());
}

TEST_F(FunctionRequestTest, KeypadChangeSendsTheRequestedKeypadAndKeepsTheRecordsOwn) {
    ASSERT_TRUE(ProcessFunctionRequest(request(5, 0xFD04, ""), ep, 0));
    EXPECT_EQ(queue.sent.at(0).bytes, bytes({'Q'}));
    EXPECT_EQ(engine.keypads, std::vector<int>{4});
    // The engine saw keypad 4 from 0xFD04, yet the store must keep 2, so the requested number may
    // not remain in the till's record.
    EXPECT_EQ(till(5).keypadNumber(), 2);
}

TEST_F(FunctionRequestTest, CodesOutsideTheRangesAreJournalled) {
    ASSERT_TRUE(ProcessFunctionRequest(request(5, 0xFF00, "hello"), ep, 0));
    EXPECT_EQ(queue.sent.at(0).bytes, bytes({'Q'}));
    EXPECT_EQ(queue.sent.at(0).priority, 0);
    EXPECT_TRUE(journal().contains("K, 65280, \"hello\"\r\n"));  // a text file: lines end CR LF
    queue.refuse = true;
    // With the queue refusing, the 'Q' cannot be queued and the request reports failure.
    EXPECT_FALSE(ProcessFunctionRequest(request(5, 0xFF01, "x"), ep, 0));
}

TEST(FunctionArguments, EndAtTheMessageEndOrAZeroByte) {
    // The length 7 is given because a plain C string would already end at the zero byte, and the
    // test would never see the junk behind it.
    EXPECT_EQ(FunctionArgumentText(request(5, 0xFF00, QByteArray("12\0junk", 7))), QByteArray("12"));
    EXPECT_EQ(FunctionArgumentText(request(5, 0xFF00, "")), QByteArray());
}

// The back-office requests a till can make in file mode are not carried
// out: each says so in the journal, and nothing is sent to the till.
TEST_F(FunctionRequestTest, BackOfficeRequestsInFileModeJournalWhatWasNotDone) {
    const struct {
        uint16_t code;
        QByteArray text;
        QString line;
    } cases[] = {
        {0xFC37, bytes({12, 0, 3, 0}), "Event-day order summary not printed in file mode, Till 5"},
        {0xFC38, "", "Suite exceptions not printed in file mode, Till 5"},
        {0x4D79, " 4711", "Sale receipt 4711 not requested in file mode, Till 5"},
    };
    for (const auto& c : cases) {
        queue.sent.clear();
        // Empties the activity log so that the comparison below sees exactly the lines of this
        // request.
        lines();
        ASSERT_TRUE(ProcessFunctionRequest(request(5, c.code, c.text), ep, 0)) << std::hex << c.code;
        EXPECT_EQ(lines(), QStringList{c.line}) << std::hex << c.code;
        EXPECT_TRUE(queue.sent.empty()) << std::hex << c.code;
    }
}
