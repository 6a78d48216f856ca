/*
 * Checks how the outcome of a message sent to a till is named, logged and written back to that
 * till's record. The tests set an update flag on a till, report a result through TillMessageSent
 * or TillSendFailed, then read the flag and the logged lines. The TillStruct returned by addTill
 * is a view of the stored record, so it shows what the handlers changed. Reading lines() also
 * empties the log, so a test calls it before the step it wants to observe.
 */
#include <gtest/gtest.h>

#include "dispatch/sendresults.h"
#include "links/fcom.h"
#include "links/jkelvonet2.h"
#include "links/portslots.h"
#include "tests/dispatch/fixture.h"
#include "tillstore/systemsettings.h"

using namespace dispatch;
using namespace tillstore;

// A number without a name still appears in the text, as in "#17-Unknown". Error code 7 is the one
// whose wording is shown to depend on the update kind: kind 1 gives active sales, 9 memory or
// price level, 11 memory alone, and 2 the general refusal.
TEST(SendResultTexts, KindAndErrorNames) {
    EXPECT_EQ(dispatch::UpdateKindName(0), QStringLiteral("#0-Till prompts"));
    EXPECT_EQ(dispatch::UpdateKindName(9), QStringLiteral("#9-Product"));
    EXPECT_EQ(dispatch::UpdateKindName(16), QStringLiteral("#16-Keypad change"));
    EXPECT_EQ(dispatch::UpdateKindName(17), QStringLiteral("#17-Unknown"));
    EXPECT_EQ(dispatch::UpdateKindName(-2), QStringLiteral("#-2-Unknown"));
    struct Case {
        int code, kind;
        const char* text;
    } cases[] = {
        {0, 0, "#0-ICM to Till communication fault"}, {1, 0, "#1-Till not online"},
        {6, 3, "#6-Till Timeout:Storing message"},    {7, 1, "#7-Sale(s) active in till"},
        {7, 9, "#7-Memory full/Invalid price level"}, {7, 11, "#7-Memory full"},
        {7, 2, "#7-Message not supported/Invalid data"}, {8, 0, "#8-Message stuck"},
        {9, 0, "#9-Unknown"},                         {-1, 0, "#-1-Unknown"},
    };
    for (const Case& c : cases) EXPECT_EQ(SendErrorName(c.code, c.kind), QString::fromLatin1(c.text));
}

class SendResultTest : public dispatchtest::DispatchTest {};

// The second argument decides here: 3 only logs "Count:3" and leaves the flag at 2, while 0
// completes the update. Completion also clears the reset flag and the pending entry, which goes
// from 55 to 0.
TEST_F(SendResultTest, OnlyTheCompletingConfirmationSettlesAPluUpdate) {
    const TillStruct t = addTill(4);
    t.setName(QStringLiteral("Bar"));
    t.setUpdate(ukPLUs, 2);
    t.setUpdate(ukPLUReset, 2);
    t.setPending(TillStruct::PendingPLUs, 0, 55);
    lines();
    TillMessageSent(0, 3, 0, ukPLUs, 4, 0, 0, 0, QString());
    EXPECT_EQ(lines(), QStringList{QStringLiteral("Sent.. Bar(#4), Type:#9-Product Count:3")});
    EXPECT_EQ(t.update(ukPLUs), 2);

    TillMessageSent(0, 0, 0, ukPLUs, 4, 0, 0, 0, QString());
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("PLU update to Bar(#4)"),
                                    QStringLiteral("Reset all_f flag in PLU, Till 4")}));
    EXPECT_EQ(t.update(ukPLUs), 0);
    EXPECT_EQ(t.update(ukPLUReset), 0);
    EXPECT_EQ(t.pending(TillStruct::PendingPLUs, 0), 0);
}

// A confirmation clears a flag standing at 2, but one at 1 has been requested again since the
// send, so clearing it would lose that newer update.
TEST_F(SendResultTest, AFlagThatWentBackToPendingStaysPending) {
    const TillStruct t = addTill(4);
    t.setUpdate(ukTax, 1);
    TillMessageSent(0, 0, 0, ukTax, 4, 0, 0, 0, QString());
    EXPECT_EQ(t.update(ukTax), 1);
}

// For this kind the second argument is the price level, not a count, so 5 is logged as "plv 5".
// The closing 0 clears the flag without a line.
TEST_F(SendResultTest, PriceLevelChangesReportTheirLevel) {
    const TillStruct t = addTill(4);
    t.setName(QStringLiteral("Bar"));
    t.setUpdate(ukPriceLevelChange, 2);
    lines();
    TillMessageSent(0, 5, 0, ukPriceLevelChange, 4, 0, 0, 0, QString());
    EXPECT_EQ(lines(), QStringList{QStringLiteral("PLC(plv 5) to Bar(#4)")});
    t.setUpdate(ukPriceLevelChange, 2);
    TillMessageSent(0, 0, 0, ukPriceLevelChange, 4, 0, 0, 0, QString());
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(t.update(ukPriceLevelChange), 0);
}

// The tax flag waits at 2 as a witness: a result of kinds 18 to 21 that touched it would show as 0
// or 1.
TEST_F(SendResultTest, RepliesAndTestTrafficLeaveNoTrace) {
    addTill(4).setUpdate(ukTax, 2);
    for (int kind : {18, 19, 20, 21}) {
        TillSendFailed(0, 0, 0, kind, 4, 4);
        TillMessageSent(0, 0, 0, kind, 4, 0, 0, 0, QString());
    }
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(till(4).update(ukTax), 2);
}

// Till 77 is never added, so the name falls back to "Unknown". The two 2s in the line differ in
// origin: one is the tax kind, the other the count argument.
TEST_F(SendResultTest, AFailureForAnUnknownTillIsLoggedAndChangesNothing) {
    TillSendFailed(0, 2, 0, ukTax, 77, 3);
    EXPECT_EQ(lines(), QStringList{QStringLiteral("Error #3-Corrupt Message received by till, Till:Unknown(#77) "
                                                  "Type:#2-Tax Count:2")});
}

// A timeout or lost message on a direct line puts the update back to
// pending and drops the rest of that kind; a refusal leaves the flag.
TEST_F(SendResultTest, TimeoutsPutTheUpdateBackRefusalsDoNot) {
    // A serial port in slot 0 holds one more tax message for the till
    // before each result.
    links::TBKelvoNet2 serial;
    serial.SetComPort(1);
    // Net is dereferenced in the loop below, so the test has to stop here if the port has none.
    ASSERT_TRUE(serial.Net);
    links::PortSlots().set(0, &serial);
    const TillStruct t = addTill(4);
    // Codes 4 and 6 take the flag from 3 to 1 and empty the port's queue; code 3 keeps both the
    // flag and the queued message.
    for (int code : {4, 6, 3}) {
        t.setUpdate(ukTax, 3);
        serial.Net->SendRx(1, 0, ukTax, 4, 0, QByteArray("T"));
        TillSendFailed(0, 0, 0, ukTax, 4, code);
        EXPECT_EQ(t.update(ukTax), code == 3 ? 3 : 1) << "code " << code;
        EXPECT_EQ(serial.GetMessageCount(), code == 3 ? 1 : 0) << "code " << code;
    }
    // The slot holds a pointer to a local object, so it must be emptied before that object is
    // destroyed.
    links::PortSlots().set(0, nullptr);
}

// Unlike a tax update, a failed code upgrade is not put back to 1: its flag drops to 0 for both
// codes. Only code 4 raises the reset flag; the refusal, code 7, leaves it at 0.
TEST_F(SendResultTest, AFailedCodeUpgradeFlagsACodeReset) {
    const TillStruct t = addTill(4);
    t.setName(QStringLiteral("Bar"));
    for (int code : {4, 7}) {
        t.setUpdate(ukCodeUpgrade, 2);
        t.setUpdate(ukCodeReset, 0);
        // Emptying the log each round keeps the first round's error line from satisfying the
        // second round's check.
        lines();
        TillSendFailed(0, 0, 0, ukCodeUpgrade, 4, code);
        EXPECT_EQ(t.update(ukCodeUpgrade), 0);
        EXPECT_EQ(t.update(ukCodeReset), code == 7 ? 0 : 1);
        EXPECT_TRUE(lines().contains(QStringLiteral("ERROR: No Code upgrade to Bar(#4)")));
    }
}

// A kind tag above 2^31 (negative as the dispatch reads it) is no update:
// the result is passed over without a line and without reading outside the
// till record.
TEST_F(SendResultTest, AKindTagAboveTwoToTheThirtyFirstIsNoUpdate) {
    const TillStruct t = addTill(65535);
    online(65535);
    // This constructor copies the bytes, so the later comparison is against a true snapshot and
    // catches a change anywhere in the record, not just in the flags.
    const QByteArray before(reinterpret_cast<const char*>(t.data()), int(TillStruct::Size));
    lines();
    for (int kind : {-5, int(0x80000000u)}) {
        for (int code : {1, 4, 6, 7}) EXPECT_NO_THROW(TillSendFailed(0, 1, 0, kind, 65535, code));
        EXPECT_NO_THROW(TillMessageSent(0, 0, 0, kind, 65535, 0, 0, 0, QString()));
    }
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(t.data()), int(TillStruct::Size)), before);
}
