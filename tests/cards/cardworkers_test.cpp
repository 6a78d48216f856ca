// The program's card workers: a thread per request, a cap on requests
// served at once, and shutdown.
#include <gtest/gtest.h>

#include "cards/cardreplies.h"
#include "cards/cardworkers.h"
#include "tests/cards/cardfixture.h"
#include "tests/cards/workerfixture.h"
#include "tests/support/waitfor.h"

using namespace cards;
using cardtest::CardWorkerTest;

TEST_F(CardWorkerTest, RequestsBeyondTheCapAreRefusedAtOnce) {
    answerWith("1003,0\n3,4111111111111111\n");
    // The two approval programs are held until the refusal is in.
    const QString release = folder->file(QStringLiteral("release"));
    standIn("STANDIN_HOLD", release.toLocal8Bit());
    CardWorkers workers(2);
    for (uint16_t ref : {1, 2, 3}) {
        cardtest::TableFields f;
        f.cardRef = ref;
        EXPECT_EQ(workers.Start(record(cardtest::tableBlock(f))), ref < 3) << ref;
    }
    ASSERT_TRUE(testsupport::waitFor([&] { return !replies.empty(); }));
    folder->write(QStringLiteral("release"), {});
    ASSERT_TRUE(testsupport::waitFor([&] { return replies.size() == 3; }));
    EXPECT_EQ(ReplyId(replies[0].bytes), 3);
    EXPECT_EQ(replies[0].bytes.mid(6, 29), QByteArray(BusyRefusal));
    for (int i : {1, 2}) EXPECT_EQ(ReplyResult(replies[size_t(i)].bytes), ResultSignature);
    // The workers post their logs through the main thread, which keeps
    // running here.
    EXPECT_TRUE(testsupport::waitFor([&] { return workers.Running() == 0; }));
    // Each request posted its own batch, each ending with the end line.
    const QStringList log = lines();
    EXPECT_EQ(log.filter(QStringLiteral("End of CC thread")).size(), 2);
}

TEST_F(CardWorkerTest, StopEndsWaitingWorkersWithinTheLimit) {
    standIn("STANDIN_SLEEP_MS", "20000");
    CardWorkers workers(4);
    ASSERT_TRUE(workers.Start(record(cardtest::tableBlock({}))));
    ASSERT_TRUE(testsupport::waitFor([&] { return workers.Serving() == 1; }));
    workers.Stop();
    EXPECT_TRUE(testsupport::waitFor([&] { return workers.Running() == 0; }));
}

TEST_F(CardWorkerTest, TillRequestsCarryTheSettingsOfTheMoment) {
    CardWorkers workers;
    dispatch::CardRequest text;
    text.TillID = 4;
    text.Reference = 9;
    text.TextRequest = true;
    text.Payload = "7123456789005";
    const Thread_Struct r = workers.RecordOf(text);
    EXPECT_EQ(r.Block.messageId(), msg::StoredValueBalance);
    EXPECT_EQ(r.Block.text(table::CardData, 100), QByteArray("7123456789005"));
    EXPECT_EQ(r.Block.u16(table::Tendered), 0);
    EXPECT_EQ(r.CardRefNumber, 9u);
    dispatch::CardRequest card;
    card.Payload = QByteArray(200, 'x');
    const Thread_Struct cut = workers.RecordOf(card);
    EXPECT_EQ(cut.Block.bytes().left(119), QByteArray(119, 'x'));
    EXPECT_EQ(cut.Block.bytes()[119], '\0') << "the block keeps its terminator";
}
