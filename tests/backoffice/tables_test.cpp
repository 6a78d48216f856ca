// Restaurant tables of the tills in the back office: packets a till submits,
// recalls packet by packet with their acknowledgements and resends, the two
// table lists, covers, message profiles, the table restore work and the
// event-day order worker's own steps, on both engines.

#include <gtest/gtest.h>
#include <atomic>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>

#include "backoffice/edothread.h"
#include "backoffice/ftablerestore.h"
#include "backoffice/sqlmodehandlers.h"
#include "backoffice/tablemessages.h"
#include "components/treelistwrapper.h"
#include "dispatch/processor.h"
#include "dispatch/processstruct.h"
#include "framework/common/prompter.h"
#include "objects/venue/tilltable.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/settings.h"
#include "tests/backoffice/fixture.h"
#include "tests/backoffice/tablebytes.h"
#include "tests/support/waitfor.h"
#include "tillstore/activetills.h"
#include "tillstore/attacheddata.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"

namespace backofficetest {
namespace {

using backoffice::TableMessages;
using objects::venue::TTillTable;

QByteArray entries(int n, uint16_t firstPlu = 100) {
    QByteArray b;
    for (int i = 0; i < n; ++i) b += entry(uint16_t(firstPlu + i), 1, 100 + i);
    return b;
}
// A table message from `from`: 0, the till number, the sub-type, the rest.
dispatch::Process_Struct message(uint16_t from, uint16_t tillNumber, char sub, const QByteArray& rest) {
    const QByteArray d = QByteArray(1, '\0') + u16(tillNumber) + QByteArray(1, sub) + rest;
    return dispatch::Process_Struct(from, reinterpret_cast<const uint8_t*>(d.constData()), int(d.size()), 0, 0, QString());
}
dispatch::Process_Struct packet(uint16_t from, uint16_t table, uint8_t flags, uint8_t number, const QByteArray& items) {
    return message(from, from, 'n', u16(table) + QByteArray(1, char(flags)) + QByteArray(1, char(number)) + items);
}

struct FixedClock : platform::Clock {
    QDateTime at = QDateTime(QDate(2026, 5, 4), QTime(18, 0));
    QDateTime now() const override { return at; }
    uint32_t ticks() const override { return 1000; }
};

class Tables : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        if (HasFatalFailure()) return;
        ep.TillID = 5;
        ep.Online = 1;
    }
    void TearDown() override {
        backoffice::TEDOADOThread::SetTraceSink({});
        tillstore::InstallActiveTills(nullptr, nullptr);
        JobTest::TearDown();
    }
    void handle(const dispatch::Process_Struct& m) { tables.Handle(m.Data[3], m, ep); }
    // The bytes sent since the last take.
    QList<QByteArray> sent() {
        QList<QByteArray> out;
        for (size_t i = taken; i < queue.messages.size(); ++i) out << queue.messages[i].payload;
        taken = queue.messages.size();
        return out;
    }
    // Stored items of the table: PLU/Quantity/Price.
    QStringList rows(int table = 12) {
        QStringList out;
        auto q = global()->Run(QStringLiteral("select i.PLU, i.Quantity, i.Price from tblTableItem i, tblTable t where "
                                              "i.TableID = t.ID and t.LogicalID = %1 order by i.ID").arg(table));
        for (; q && !q->GetEOF(); q->Next())
            out << QStringLiteral("%1/%2/%3").arg(q->Field(0).AsInteger()).arg(q->Field(1).AsInteger()).arg(q->Field(2).AsInteger());
        return out;
    }
    static int entryCount(const QByteArray& p) { return (int(p.size()) - 8) / 8; }

    FixedClock clock;
    platform::ScopedClock scoped{&clock};
    TableMessages tables;
    tillstore::SRMStruct ep;
    size_t taken = 0;
};

TEST_P(Tables, RecallOfAMissingTableIsOneEmptyPacketAndLeavesNoRow) {
    handle(message(5, 5, 'o', u16(12)));
    const QList<QByteArray> out = sent();
    ASSERT_EQ(out.size(), 1);
    const QByteArray& p = out[0];
    ASSERT_EQ(p.size(), 8);
    EXPECT_EQ(p.left(7), QByteArray("\0\5\0n\x0c\0\0", 7));
    const int number = uint8_t(p[7]);
    EXPECT_TRUE(takeLines().contains(
        QStringLiteral("Sent Recall Table, Table 12, Items 0/0, Till 5, Packet# %1").arg(number)));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTable")), 0);
    // The next recall takes the next packet number.
    handle(message(5, 5, 'o', u16(12)));
    EXPECT_EQ(uint8_t(sent().value(0).at(7)), uint8_t(number + 1));
}

// A submitted packet: stored, acknowledged with its header; what it stores
// of each entry.
TEST_P(Tables, SubmittedEntriesAreStoredAsTheTillMeansThem) {
    const QByteArray items = entry(25000, 1, 300)            // modifier of PLU 5000
                             + entry(45000, 1, 200)          // stays as sent
                             + entry(100, 1, 500) + entry(100, 1, -500)  // a void pair
                             + entry(0xFFF0, 0x0101, 1000)   // cash, key 1 (low byte kept)
                             + entry(0xFFF0, 0x0001, 250)    // cash again: merged
                             + textGroup(200, "Well done please")
                             + entry(0xFFF6, 9, 0);          // clerk 9
    handle(packet(5, 12, 10, 3, items));
    const QList<QByteArray> out = sent();
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0], QByteArray("\0\5\0>\x0c\0\x0a\x03", 8));
    EXPECT_EQ(rows(), (QStringList{"5000/1/300", "45000/1/200", "65520/1/1250", "200/65524/16",
                                   QString::number(int(uint16_t('W' | ('e' << 8)))) + "/" +
                                       QString::number(int(uint16_t('l' | ('l' << 8)))) + "/" +
                                       QString::number(int32_t(uint32_t(' ' | ('d' << 8) | ('o' << 16) | ('n' << 24)))),
                                   QString::number(int(uint16_t('e' | (' ' << 8)))) + "/" +
                                       QString::number(int(uint16_t('p' | ('l' << 8)))) + "/" +
                                       QString::number(int32_t(uint32_t('e' | ('a' << 8) | ('s' << 16) | ('e' << 24)))),
                                   "65526/9/0"}));
    EXPECT_EQ(Number(QStringLiteral("select ClerkLogicalID from tblTable where LogicalID = 12")), 9);
    EXPECT_EQ(Number(QStringLiteral("select TillLogicalID from tblTable where LogicalID = 12")), 5);
    // 3.00 + 2.00 less the 12.50 paid.
    EXPECT_EQ(Number(QStringLiteral("select TotalValue from tblTable where LogicalID = 12")), 500 - 1250);
    const QStringList lines = takeLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("In Submit Table, Table# 12, Till 5, Packet 3")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Stored, Table  12, Till 5, Items 10/10, Packet# 3")));
}

TEST_P(Tables, ARepeatedPacketIsAcknowledgedAndNotStoredButPacketZeroNeverRepeats) {
    handle(packet(5, 12, 2, 7, entries(2)));
    handle(packet(5, 12, 2, 7, entries(2)));
    EXPECT_EQ(sent().size(), 2);
    EXPECT_EQ(rows().size(), 2);
    EXPECT_TRUE(takeLines().contains(QStringLiteral("Duplicate Table Msg From 5, 7")));
    handle(packet(5, 13, 1, 0, entries(1)));
    handle(packet(5, 13, 1, 0, entries(1)));
    EXPECT_EQ(rows(13).size(), 2);
}

// A packet whose items cannot be stored keeps nothing, not even its packet
// number, and is not acknowledged: the till's resend of it is stored, not
// taken for a duplicate.
TEST_P(Tables, APacketThatCannotBeStoredIsNotAcknowledgedAndItsResendIsStored) {
    Exec(QStringLiteral("alter table tblTableItem rename to tblTableItemAside"));
    takeLines();
    handle(packet(5, 12, 2, 4, entries(2)));
    Exec(QStringLiteral("alter table tblTableItemAside rename to tblTableItem"));
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTable")), 0);
    EXPECT_FALSE(takeLines().contains(QStringLiteral("Stored, Table  12, Till 5, Items 2/2, Packet# 4")));
    handle(packet(5, 12, 2, 4, entries(2)));
    EXPECT_EQ(sent(), QList<QByteArray>{QByteArray("\0\5\0>\x0c\0\x02\x04", 8)});
    EXPECT_EQ(rows(), (QStringList{"100/1/100", "101/1/101"}));
    EXPECT_EQ(Number(QStringLiteral("select LastPacket from tblTable where LogicalID = 12")), 4);
    EXPECT_FALSE(takeLines().contains(QStringLiteral("Duplicate Table Msg From 5, 4")));
}

// The table a till first submits is found again by its number: later
// packets add to it, a recall and the lists find it.
TEST_P(Tables, AFirstSubmittedTableIsFoundByItsNumber) {
    handle(packet(5, 12, 2, 1, entries(2)));
    handle(packet(5, 12, 1, 2, entries(1, 300)));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTable")), 1);
    EXPECT_EQ(Number(QStringLiteral("select LogicalID from tblTable")), 12);
    EXPECT_EQ(rows().size(), 3);
    sent();
    handle(message(5, 5, '=', u16(0) + u16(1)));
    EXPECT_EQ(sent().value(0).mid(4, 2), u16(12));
}

TEST_P(Tables, RecallSendsTwentyNineItemsThenAnEmptyPacketOnTheirAcknowledgement) {
    handle(packet(5, 12, 29, 1, entries(29)));
    sent();
    handle(message(5, 5, 'o', u16(12)));
    QList<QByteArray> out = sent();
    ASSERT_EQ(out.size(), 1);
    ASSERT_EQ(entryCount(out[0]), 29);
    EXPECT_EQ(uint8_t(out[0][6]), 29);
    EXPECT_EQ(out[0].mid(8, 8), entry(100, 1, 100));
    // The till echoes the header: the items go, an empty packet follows.
    handle(message(5, 5, '>', out[0].mid(4, 4)));
    out = sent();
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].size(), 8);
    EXPECT_EQ(rows().size(), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTable where LogicalID = 12")), 1);
    // Its acknowledgement ends the recall.
    handle(message(5, 5, '>', out[0].mid(4, 4)));
    EXPECT_TRUE(sent().isEmpty());
}

TEST_P(Tables, ATextGroupNeverGoesOverTwoPackets) {
    struct Case {
        int plainBefore;
        QList<int> packetEntries;
    };
    // Header as the 29th entry: it waits; as the 28th: the packet grows to 30.
    for (const Case& c : {Case{28, {28, 3}}, Case{27, {30}}}) {
        const int table = 20 + c.plainBefore;
        QByteArray items = entries(c.plainBefore) + textGroup(900, "Table by window");
        handle(packet(5, uint16_t(table), uint8_t(c.plainBefore + 1), 1, items));
        sent();
        handle(message(5, 5, 'o', u16(uint16_t(table))));
        QList<int> got;
        for (int guard = 0; guard < 4; ++guard) {
            const QList<QByteArray> out = sent();
            if (out.isEmpty() || out[0].size() == 8) break;
            got << entryCount(out[0]);
            handle(message(5, 5, '>', out[0].mid(4, 4)));
        }
        EXPECT_EQ(got, c.packetEntries) << c.plainBefore;
    }
}

TEST_P(Tables, AnUnacknowledgedItemIsSentAgainOnlyAfterAMinute) {
    handle(packet(5, 12, 2, 1, entries(2)));
    sent();
    handle(message(5, 5, 'o', u16(12)));
    EXPECT_EQ(entryCount(sent().value(0)), 2);
    clock.at = clock.at.addSecs(59);
    handle(message(5, 5, 'o', u16(12)));
    EXPECT_EQ(entryCount(sent().value(0)), 0);
    clock.at = clock.at.addSecs(2);
    handle(message(5, 5, 'o', u16(12)));
    EXPECT_EQ(entryCount(sent().value(0)), 2);
}

// A packet that adds to a stored table: its first entry voids or merges
// with the last stored item, a text group open at the end of the stored
// items goes on over the packet's first entries, and the table's total is
// the whole table's after each packet, as a whole load of it counts.
TEST_P(Tables, EachPacketKeepsTheWholeTablesTotalAndMeetsItsLastStoredItem) {
    struct Case {
        const char* name;
        QList<QByteArray> packets;
        QStringList rows;  // empty: not checked
        int32_t total;
    };
    const QByteArray cash = entry(0xFFF0, 1, 400);
    const QList<Case> cases = {
        // 2.50, 2 x 3.00, 1.5 x 3.33 (4.995 rounds up), less 4.00 cash;
        // inclusive tax is not paid.
        {"quantities and payments",
         {entry(100, 1, 250) + entry(101, 2, 300) + entry(102, 10015, 333) + cash,
          entry(103, 1, 250) + entry(0xFFF0, 0xFFD8, 70) + entry(104, 1, 100), entry(105, 2, 300)},
         {},
         250 + 600 + 500 - 400 + 250 + 100 + 600},
        {"a void and a merge of the last stored item",
         {entry(100, 1, 500), entry(100, 1, -500) + entry(0xFFF0, 1, 300), entry(0xFFF0, 1, 200)},
         {"65520/1/500"},
         -500},
        // Text entries whose bytes read as sale lines of 9.99 each.
        {"a text group among the stored items",
         {entry(100, 1, 200) + entry(900, 0xFFF4, 16) + entry(120, 1, 999) + entry(121, 1, 999), entry(101, 1, 300),
          entry(102, 1, 50)},
         {},
         550},
        {"a text header last in a packet",
         {entry(100, 1, 200) + entry(900, 0xFFF4, 16), QByteArray("Extra hot sauce!", 16) + entry(101, 1, 300)},
         {},
         500},
    };
    uint16_t table = 40;
    for (const Case& c : cases) {
        uint8_t number = 1;
        for (const QByteArray& items : c.packets) {
            handle(packet(5, table, uint8_t(items.size() / 8), number++, items));
            std::unique_ptr<TTillTable> whole = backoffice::LoadTillTable(table, 5);
            const int32_t stored = whole->TotalValue;
            backoffice::CalcTableTotalValue(*whole);
            EXPECT_EQ(stored, whole->TotalValue) << c.name << ", packet " << int(number - 1);
        }
        EXPECT_EQ(Number(QStringLiteral("select TotalValue from tblTable where LogicalID = %1").arg(table)), c.total)
            << c.name;
        if (!c.rows.isEmpty()) { EXPECT_EQ(rows(table), c.rows) << c.name; }
        ++table;
    }
    EXPECT_EQ(sent().size(), 11) << "every packet acknowledged";
}

// Items sent and not yet acknowledged are passed over until their minute is
// up, however many of them come first; the acknowledgement of a full packet
// brings the next even when none waits unsent.
TEST_P(Tables, ARecallPassesOverAwaitedItemsAndResendsThemAfterTheirMinute) {
    for (uint8_t p = 1; p <= 3; ++p) handle(packet(5, 12, p < 3 ? 28 : 14, p, entries(p < 3 ? 28 : 14, uint16_t(100 * p))));
    sent();
    // The stored items k..to-1 as a recall sends them.
    const auto stored = [](int from, int to) {
        QByteArray b;
        for (int k = from; k < to; ++k) b += entry(uint16_t(100 * (k / 28 + 1) + k % 28), 1, 100 + k % 28);
        return b;
    };
    const auto recall = [&] {
        handle(message(5, 5, 'o', u16(12)));
        return sent().value(0);
    };
    EXPECT_EQ(recall().mid(8), stored(0, 29));
    EXPECT_EQ(recall().mid(8), stored(29, 58));
    EXPECT_EQ(recall().mid(8), stored(58, 70));
    EXPECT_EQ(recall().size(), 8);
    clock.at = clock.at.addSecs(61);
    const QByteArray again = recall();
    EXPECT_EQ(again.mid(8), stored(0, 29));
    handle(message(5, 5, '>', again.mid(4, 4)));
    const QByteArray next = sent().value(0);
    EXPECT_EQ(next.mid(8), stored(29, 58));
    EXPECT_EQ(rows().size(), 41);
    handle(message(5, 5, '>', next.mid(4, 4)));
    const QByteArray last = sent().value(0);
    EXPECT_EQ(last.mid(8), stored(58, 70));
    handle(message(5, 5, '>', last.mid(4, 4)));
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(Number(QStringLiteral("select LastPacket from tblTable where LogicalID = 12")), 0);
}

TEST_P(Tables, AFinalisedTableIsDeletedByItsLastPacketOnly) {
    handle(packet(5, 12, 3, 1, entries(3)));
    handle(packet(5, 12, 0x80 | 28, 2, entries(28)));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTable where LogicalID = 12")), 1);
    EXPECT_EQ(rows().size(), 3) << "a finalised packet stores no entries";
    handle(packet(5, 12, 0x80 | 3, 3, entries(3)));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTable")), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTableItem")), 0);
    EXPECT_EQ(sent().size(), 3);
    // A longer table goes whole, its other tables' items staying.
    handle(packet(5, 40, 2, 1, entries(2)));
    for (uint8_t p = 1; p <= 3; ++p) handle(packet(5, 12, 28, p, entries(28, uint16_t(100 * p))));
    EXPECT_EQ(rows().size(), 84);
    handle(packet(5, 12, 0x80 | 1, 4, entries(1)));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTable where LogicalID = 12")), 0);
    EXPECT_EQ(rows(40), (QStringList{"100/1/100", "101/1/101"}));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTableItem")), 2);
}

TEST_P(Tables, TableListsAnswerInAscendingOrderWithinTheirLimits) {
    for (int t : {30, 10, 20}) handle(packet(5, uint16_t(t), 1, 1, entry(100, 1, 100 * t)));
    sent();
    // '=' with direction 0 and no bound: the three, ascending, then a zero entry.
    handle(message(5, 5, '=', u16(0) + u16(0)));
    QByteArray r = sent().value(0);
    EXPECT_EQ(r, QByteArray("\0\5\0=", 4) + u16(10) + i32(1000) + u16(20) + i32(2000) + u16(30) + i32(3000) +
                     QByteArray(6, '\0'));
    EXPECT_EQ(r.size(), 28);

    for (int t = 40; t < 80; ++t) handle(packet(5, uint16_t(t), 1, 1, entry(100, 1, 1)));
    sent();
    struct Case {
        uint16_t count;
        int listed;
    };
    // Count + 2 in 16 bits, at most what one reply holds.
    for (const Case& c : {Case{8, 10}, Case{65535, 1}, Case{100, 31}}) {
        handle(message(5, 5, '5', u16(0) + u16(1) + u16(0) + u16(c.count)));
        r = sent().value(0);
        EXPECT_EQ(uint16_t(uint8_t(r[4]) | (uint8_t(r[5]) << 8)), c.listed) << c.count;
        EXPECT_EQ(r.size(), 6 + 8 * c.listed) << c.count;
        EXPECT_LE(r.size(), 256);
        EXPECT_EQ(r.mid(6, 2), u16(10)) << "ascending from the first";
    }
    EXPECT_TRUE(takeLines().contains(QStringLiteral("Sent Table List 2, Till 5, Num of Tables 10")));
}

TEST_P(Tables, CoversAnswerOnlyTheirOwnRequest) {
    handle(message(5, 5, 'q', QByteArray(1, 2)));
    const QByteArray r = sent().value(0);
    ASSERT_EQ(r.size(), 7);
    EXPECT_EQ(r.left(5), QByteArray("\0\5\0q\2", 5));
    EXPECT_TRUE(takeLines().contains(QStringLiteral("Sent Table Covers, Till 5")));
    handle(message(5, 5, 'q', QByteArray(1, 1)));
    EXPECT_TRUE(sent().isEmpty());
}

// Through the central processor with the program's SQL-mode handlers: in
// file mode no table message is answered and nothing is stored, message
// profiles included; in SQL mode the same messages are.
TEST_P(Tables, FileModeAnswersNoTableMessageAndStoresNothing) {
    storeTill(5);
    backoffice::InstallSqlModeHandlers();
    struct Uninstall {
        ~Uninstall() { dispatch::RegisterSqlModeHandlers(nullptr); }
    } uninstall;
    const QByteArray profile = QByteArray("3\0\0\0\0\0", 6) + u16(1) + entries(2);
    const QList<dispatch::Process_Struct> messages{
        packet(5, 12, 2, 1, entries(2)),
        message(5, 5, 'o', u16(12)),
        message(5, 5, '=', u16(0) + u16(0)),
        message(5, 5, '5', u16(0) + u16(1) + u16(0) + u16(8)),
        message(5, 5, 'q', QByteArray(1, 2)),
        dispatch::Process_Struct(5, reinterpret_cast<const uint8_t*>(profile.constData()), int(profile.size()), 0, 0, QString())};
    const auto stored = [&] {
        return Number(QStringLiteral("select count(*) from tblTable")) + Number(QStringLiteral("select count(*) from tblTableItem")) +
               Number(QStringLiteral("select count(*) from tblTillMessageQueue"));
    };
    for (int sql : {0, 1}) {
        tillstore::SystemSettings().setSqlMode(uint8_t(sql));
        for (dispatch::Process_Struct m : messages) EXPECT_TRUE(dispatch::ProcessTillMessage(m));
        QList<char> answered;
        for (const QByteArray& p : sent()) answered << (p.size() > 3 ? p[3] : '?');
        if (sql) {
            EXPECT_EQ(answered, (QList<char>{'>', 'n', '=', '5', 'q'}));
            EXPECT_EQ(stored(), 1 + 2 + 1);
        } else {
            EXPECT_TRUE(answered.isEmpty());
            EXPECT_EQ(stored(), 0);
        }
    }
}

// What a till sends wrongly gets the Part's answer or none, and never half a table.
TEST_P(Tables, BadPacketsAreAnsweredWithoutHalfWrittenRows) {
    // Shorter than its header: refused, no answer, nothing stored.
    handle(message(5, 5, 'n', u16(12) + QByteArray(1, 1)));
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTable")), 0);
    // An odd length keeps only whole entries.
    handle(packet(5, 12, 2, 1, entries(2) + QByteArray("\1\2\3", 3)));
    EXPECT_EQ(rows().size(), 2);
    // A count above 28 is the till's: acknowledged as sent.
    handle(packet(5, 12, 100, 2, entries(1)));
    EXPECT_EQ(uint8_t(sent().value(1).at(6)), 100);
    // A text group cut by the packet end stores what came.
    handle(packet(5, 65535, 1, 1, entry(900, 0xFFF4, 16) + entries(1)));
    EXPECT_EQ(rows(65535), (QStringList{"900/65524/16", "100/1/100"}));
    // An acknowledgement of a packet never sent deletes nothing; for a
    // missing table nothing goes, for a table with waiting items they do.
    sent();
    handle(message(5, 5, '>', u16(99) + QByteArray("\0\x01", 2)));
    EXPECT_TRUE(sent().isEmpty());
    handle(message(5, 5, '>', u16(12) + QByteArray("\0\xEE", 2)));
    EXPECT_EQ(entryCount(sent().value(0)), 3);
    EXPECT_EQ(rows().size(), 3);
    // The queue refusing the answer is reported.
    queue.answer = false;
    takeLines();
    handle(packet(5, 12, 1, 9, entries(1)));
    EXPECT_TRUE(takeLines().contains(QStringLiteral("Error Sending Msg Ack, Packet 9")));
}

// Table 0 and the last table number are numbers like any other to the
// till's own tables; list 2 deletes a table 0 it meets, and only suite
// tables below 50000 go to the order worker.
TEST_P(Tables, TableZeroAndTheLastNumberGetTheirAnswersAndNoHalfRows) {
    for (uint16_t table : {uint16_t(65535), uint16_t(0)}) {
        handle(packet(5, table, 2, 1, entries(2)));
        EXPECT_EQ(sent().value(0), QByteArray("\0\5\0>", 4) + u16(table) + QByteArray("\2\1", 2)) << table;
        EXPECT_EQ(rows(table), (QStringList{"100/1/100", "101/1/101"})) << table;
    }
    // List 2 leaves table 0 out and deletes it with its items.
    handle(message(5, 5, '5', u16(0) + u16(1) + u16(0) + u16(8)));
    const QByteArray list = sent().value(0);
    ASSERT_EQ(list.size(), 6 + 8);
    EXPECT_EQ(list.mid(6, 2), u16(65535));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTable where LogicalID = 0")), 0);
    EXPECT_TRUE(rows(0).isEmpty());
    // A recall of the deleted table 0 is one empty packet and makes no row;
    // table 65535 comes back whole.
    handle(message(5, 5, 'o', u16(0)));
    const QByteArray none = sent().value(0);
    EXPECT_EQ(none.left(7), QByteArray("\0\5\0n\0\0\0", 7));
    EXPECT_EQ(none.size(), 8);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTable where LogicalID = 0")), 0);
    handle(message(5, 5, 'o', u16(65535)));
    const QByteArray back = sent().value(0);
    EXPECT_EQ(back.mid(4, 3), u16(65535) + QByteArray(1, 2));
    EXPECT_EQ(back.mid(8), entry(100, 1, 100) + entry(101, 1, 101));

    // The suites' till: table 0 goes to the worker, 65535 is answered here.
    std::vector<uint16_t> handed;
    TableMessages suites([&](const dispatch::EventDayOrderRequestData& r, int, std::unique_ptr<TTillTable>) {
        handed.push_back(uint16_t(uint8_t(r.TableMessage[1]) | (uint8_t(r.TableMessage[2]) << 8)));
        return true;
    });
    for (uint16_t table : {uint16_t(0), uint16_t(65535)})
        suites.Handle('n', message(5, 2, 'n', u16(table) + QByteArray("\1\3", 2) + entries(1)), ep);
    EXPECT_EQ(handed, std::vector<uint16_t>{0});
    const QList<QByteArray> acks = sent();
    ASSERT_EQ(acks.size(), 1) << "the worker acknowledges its own";
    EXPECT_EQ(acks[0], QByteArray("\0\2\0>", 4) + u16(65535) + QByteArray("\1\3", 2));
}

// The worker refuses a suite table 0 before it reads an order, and still
// acknowledges it.
TEST_P(Tables, TheOrderWorkerRefusesSuiteTableZeroAndAcknowledgesIt) {
    std::mutex m;
    std::vector<backoffice::TEDOADOThread::Trace> traces;
    backoffice::TEDOADOThread::SetTraceSink([&](const backoffice::TEDOADOThread::Trace& t) {
        std::lock_guard<std::mutex> g(m);
        traces.push_back(t);
    });
    TableMessages suites([](const dispatch::EventDayOrderRequestData& r, int n, std::unique_ptr<TTillTable> t) {
        backoffice::EDORequest request;
        request.Data = r;
        request.ItemCount = n;
        request.Table = std::move(t);
        return backoffice::TEDOADOThread::Start(std::move(request));
    });
    suites.Handle('n', message(5, 2, 'n', u16(0) + QByteArray("\1\4", 2) + entries(1)), ep);
    ASSERT_TRUE(testsupport::waitFor([&] {
        std::lock_guard<std::mutex> g(m);
        return !traces.empty();
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(traces[0].tillTexts, QStringList{"Invalid table number"});
    QList<QByteArray> out = sent();
    out.removeIf([](const QByteArray& p) { return p.startsWith('D'); });
    EXPECT_EQ(out, QList<QByteArray>{QByteArray("\0\2\0>\0\0\1\4", 8)});
}

TEST_P(Tables, TotalValueCountsSalesAndPaymentsButNotTextOrInclusiveTax) {
    TTillTable t;
    t.ActivateSubjects(true, false);
    struct Line {
        qint32 plu, quantity, price;
    };
    for (const Line& l : {Line{100, 2, 450}, Line{900, 0xFFF4, 16}, Line{0x4141, 0x4141, 0x41414141},
                          Line{0x4141, 0x4141, 0x41414141}, Line{0xFFF0, 0xFFD0, -120}, Line{0xFFF0, 0xFFD8, -50},
                          Line{0xFFF0, 1, 500}, Line{60001, 1, 999}}) {
        auto* i = t.Items->Add();
        i->PLU = l.plu;
        i->Quantity = l.quantity;
        i->Price = l.price;
    }
    backoffice::CalcTableTotalValue(t);
    EXPECT_EQ(t.TotalValue, 900 + 120 - 500);
}

// Message profiles: each part is a queue row ready to go back to a till,
// zeros kept; the restore work lists and sends them.
TEST_P(Tables, MessageProfilesAreStoredAndRestoredAsSent) {
    storeTill(5);
    uint8_t* record = nullptr;
    tillstore::FindTillRecord(record, 5);
    ASSERT_NE(record, nullptr);
    const tillstore::TillStruct till(platform::ByteView(record, tillstore::TillStruct::Size));
    const auto part = [&](uint16_t number, int n) {
        QByteArray items;
        for (int i = 0; i < n; ++i) items += entry(uint16_t(i), 0, 0);  // all zeros but the PLU
        const QByteArray d = QByteArray("3\0\0\0\0\0", 6) + u16(number) + items;
        backoffice::StoreMessageProfile(
            dispatch::Process_Struct(5, reinterpret_cast<const uint8_t*>(d.constData()), int(d.size()), 0, 0, QString()),
            till);
    };
    part(1, 9);
    part(2, 9);
    part(3, 4);
    part(1, 2); // the next profile
    // A profile whose first part never came.
    Exec(QStringLiteral("insert into tblTillMessageQueue (ID, TillLogicalID, OrderID, ProfileID) values (900, 5, 2, 50)"));
    // The till's counter starts at 0: its first profile is number 2.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillMessageQueue where ProfileID = 2")), 3);
    auto q = global()->Run(QStringLiteral("select MessageString from tblTillMessageQueue where ProfileID = 2 and OrderID = 3"));
    ASSERT_TRUE(q && !q->GetEOF());
    EXPECT_EQ(q->Field(0).AsBytes(), QByteArray("nQ\xFF\0\0", 5) + entry(0, 0, 0) + entry(1, 0, 0) + entry(2, 0, 0) +
                                         entry(3, 0, 0));

    std::vector<backoffice::RestoreData> profiles = backoffice::LoadRestoreProfiles(5, 0);
    ASSERT_EQ(profiles.size(), 2u);
    std::sort(profiles.begin(), profiles.end(), [](auto& a, auto& b) { return a.ProfileID < b.ProfileID; });
    EXPECT_EQ(profiles[0].ItemCount, 22);
    EXPECT_EQ(profiles[1].ProfileID, 3);
    EXPECT_EQ(profiles[1].ItemCount, 2);

    // Offline, then online: the profile's rows in order to its own till.
    EXPECT_EQ(backoffice::RestoreTableProfile(5, 2, 0), backoffice::RestoreResult::DestinationOffline);
    tillstore::TActiveTills online(tillstore::TActiveTills::SeenList);
    tillstore::SRMStruct route;
    online.SetTill(route, 5, 0, false, 0, QString());
    online.SetTill(route, 6, 0, false, 0, QString());
    tillstore::InstallActiveTills(&online, nullptr);
    sent();
    EXPECT_EQ(backoffice::RestoreTableProfile(5, 2, 0), backoffice::RestoreResult::Sent);
    QList<QByteArray> out = sent();
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0].size(), 5 + 9 * 8);
    EXPECT_EQ(out[2].size(), 5 + 4 * 8);
    EXPECT_EQ(queue.messages.back().tillId, 5);
    EXPECT_EQ(queue.messages.back().priority, 1);
    EXPECT_EQ(backoffice::RestoreTableProfile(5, 3, 6), backoffice::RestoreResult::Sent);
    EXPECT_EQ(queue.messages.back().tillId, 6);
    // A refused row ends its profile there.
    sent();
    queue.answer = false;
    EXPECT_EQ(backoffice::RestoreTableProfile(5, 2, 0), backoffice::RestoreResult::QueueRefused);
    EXPECT_EQ(sent().size(), 1);
}

// The worker's own steps: what it shows, sends and logs before it needs
// the suite orders.
TEST_P(Tables, EventDayOrderWorkerShowsItsTextsAndAcknowledgesOnce) {
    std::mutex m;
    std::vector<backoffice::TEDOADOThread::Trace> traces;
    backoffice::TEDOADOThread::SetTraceSink([&](const backoffice::TEDOADOThread::Trace& t) {
        std::lock_guard<std::mutex> g(m);
        traces.push_back(t);
    });
    const auto run = [&](backoffice::EDORequest r) {
        const size_t before = traces.size();
        ASSERT_TRUE(backoffice::TEDOADOThread::Start(std::move(r)));
        ASSERT_TRUE(testsupport::waitFor([&] {
            std::lock_guard<std::mutex> g(m);
            return traces.size() > before;
        }));
    };
    struct Case {
        int kind;
        int32_t a, b;
        uint16_t till;
        QString text;
    };
    for (const Case& c : {Case{4, 0, 0, 5, "EDO missing!"}, Case{0, 3, 0, 5, "No customer selected!"},
                          Case{5, 0, 0, 7, "No suite exceptions to print!"},
                          Case{3, 3, 500, 7, "No Customer Summary to print!"},
                          Case{0, 3, 2, 5, "Invalid suite, #3"}, Case{4, 12, 0, 5, "No Active Event!"},
                          Case{4, 0, 0, 0, "EDO missing!"}}) {
        backoffice::EDORequest r;
        r.Data.Kind = c.kind;
        r.Data.A = c.a;
        r.Data.B = c.b;
        r.Data.Endpoint.TillID = c.till;
        run(std::move(r));
        EXPECT_EQ(traces.back().tillTexts, QStringList{c.text}) << c.kind;
    }
    QCoreApplication::processEvents();
    // Till ID 0 saw nothing; the others their display line.
    EXPECT_EQ(queue.messages.size(), 6u);
    EXPECT_TRUE(queue.messages.back().payload.startsWith(QByteArray("D\1No Active Event!")));

    // A posted table: exactly one acknowledgement; in file mode only that.
    for (int sql : {1, 0}) {
        tillstore::SystemSettings().setSqlMode(uint8_t(sql));
        sent();
        backoffice::EDORequest r;
        r.Data.Kind = backoffice::PostEDOTable;
        r.Data.Endpoint.TillID = 5;
        r.Data.TableMessage = QByteArray("\0\x0c\0\0\2\0", 6);
        r.Data.Acknowledgement = QByteArray("\0\2\0>\x0c\0\1\x2a", 8);
        run(std::move(r));
        QCoreApplication::processEvents();
        QList<QByteArray> out = sent();
        // The display line goes as 'D' on its local port.
        out.removeIf([](const QByteArray& p) { return p.startsWith('D'); });
        ASSERT_EQ(out.size(), 1) << sql;
        EXPECT_EQ(out[0], QByteArray("\0\2\0>\x0c\0\1\x2a", 8));
        EXPECT_EQ(traces.back().tillTexts, sql ? QStringList{"No Active Event!"} : QStringList{}) << sql;
    }
    // A refused acknowledgement is logged.
    tillstore::SystemSettings().setSqlMode(1);
    queue.answer = false;
    backoffice::EDORequest r;
    r.Data.Kind = 99;
    r.Data.Endpoint.TillID = 5;
    r.Data.Acknowledgement = QByteArray("\0\2\0>\x0c\0\1\x2b", 8);
    run(std::move(r));
    EXPECT_EQ(traces.back().logLines, QStringList{"Error Sending Msg Ack, Packet 43"});
}

// A table of the suites' till goes to the worker, which acknowledges it.
TEST_P(Tables, ASuiteTableIsHandedToTheWorkerWhichAcknowledgesIt) {
    std::atomic<int> handed{0};
    TableMessages suites([&](const dispatch::EventDayOrderRequestData& r, int itemCount,
                             std::unique_ptr<TTillTable> table) {
        ++handed;
        EXPECT_EQ(r.Kind, backoffice::PostEDOTable);
        EXPECT_EQ(r.TableMessage.mid(1, 5), u16(12) + QByteArray(1, 0) + u16(2)) << "table first, till second";
        EXPECT_EQ(r.Acknowledgement, QByteArray("\0\2\0>\x0c\0\3\x05", 8));
        EXPECT_EQ(itemCount, 3);
        EXPECT_EQ(table->Items->GetCount(), 3);
        return true;
    });
    const dispatch::Process_Struct m = message(5, 2, 'n', u16(12) + QByteArray("\3\5", 2) + entries(3));
    suites.Handle('n', m, ep);
    EXPECT_EQ(handed.load(), 1);
    EXPECT_TRUE(sent().isEmpty()) << "the worker sends the acknowledgement";
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTableItem")), 3);
}

// The suite module calls the restore hook on the main thread and waits for
// it: the worker's log lines are handed over without a wait on the main
// thread, so the call returns.
TEST_P(Tables, TheSuiteRestoreCallReturnsWhenCalledOnTheMainThread) {
    std::vector<backoffice::TEDOADOThread::Trace> traces;
    backoffice::TEDOADOThread::SetTraceSink([&](const backoffice::TEDOADOThread::Trace& t) { traces.push_back(t); });
    takeLines();
    backoffice::SuiteRestoreCallback("12\r\n13\r\n", 0);
    // Neither order exists: nothing is recreated and nothing reaches a till.
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_TRUE(traces[0].logLines.isEmpty()) << traces[0].logLines.join('|').toStdString();
    EXPECT_TRUE(traces[0].tillTexts.isEmpty());
    EXPECT_TRUE(queue.messages.empty());
    QCoreApplication::processEvents();
}

struct Answers : framework::Prompter {
    void show(framework::BoxKind, const QString& text, int) override { shown << text; }
    bool confirm(const QString& text, framework::ConfirmButtons) override {
        asked << text;
        return yes;
    }
    bool yes = false;
    QStringList shown, asked;
};

// The dialog through its widgets: tills in both boxes, the profiles of the
// chosen till highest first, No sends nothing, an offline till is reported.
TEST_P(Tables, TableRestoreDialogListsProfilesAndAsksBeforeSending) {
    addLocation(1);
    addTill(5, 1, 1, 0, 0, QStringLiteral("Front Bar"));
    addTill(3, 1, 1, 0, 0, QStringLiteral("Office"));
    for (int profile : {4, 9, 7})
        for (int order = 1; order <= 2; ++order)
            Exec(QStringLiteral("insert into tblTillMessageQueue (ID, TillLogicalID, OrderID, ProfileID) values (%1, 5, %2, %3)")
                     .arg(profile * 10 + order).arg(order).arg(profile));
    Answers answers;
    framework::ScopedPrompter scoped(&answers);
    backoffice::TfrmTableRestore d;
    EXPECT_EQ(d.cbxSendToTill->itemText(0), QStringLiteral(" <Original Till>"));
    EXPECT_EQ(d.cbxSendToTill->currentIndex(), 0);
    ASSERT_EQ(d.cbxTill->count(), 1) << "till 3 is not listed";
    EXPECT_EQ(d.cbxTill->itemText(0), QStringLiteral("Front Bar (5)"));
    d.btnBootLoad->click();
    ASSERT_EQ(d.ggRestore->topLevelItemCount(), 3);
    EXPECT_EQ(d.rowAt(0)->ProfileID, 9);
    EXPECT_EQ(d.rowAt(1)->ProfileID, 7);
    EXPECT_EQ(d.rowAt(2)->ProfileID, 4);
    d.numProfile->setValue(7);
    d.btnBootLoad->click();
    ASSERT_EQ(d.ggRestore->topLevelItemCount(), 1);
    d.ggRestore->topLevelItem(0)->setSelected(true);
    d.btnRestore->click();
    EXPECT_EQ(answers.asked, QStringList{backoffice::RestoreWarning});
    EXPECT_TRUE(answers.shown.isEmpty());
    answers.yes = true;
    d.btnRestore->click();
    EXPECT_EQ(answers.shown, QStringList{"Error: Destination till is offline"});
    EXPECT_TRUE(queue.messages.empty());
}

// The list's widths and column order are the operator's, kept under its
// name for the next opening; each load sorts it by profile again.
TEST_P(Tables, TableRestoreListKeepsItsColumnLayoutForTheNextOpening) {
    platform::SettingsStore::reset();
    addLocation(1);
    addTill(5, 1, 1, 0, 0, QStringLiteral("Front Bar"));
    for (int profile : {4, 9})
        Exec(QStringLiteral("insert into tblTillMessageQueue (ID, TillLogicalID, OrderID, ProfileID) values (%1, 5, 1, %2)")
                 .arg(profile * 10).arg(profile));
    {
        backoffice::TfrmTableRestore d;
        d.ggRestore->setColumnWidth(0, 201);
        d.ggRestore->header()->moveSection(d.ggRestore->header()->visualIndex(2), 0);
        d.ggRestore->SortByColumn(2, components::csUp);
    }
    EXPECT_EQ(platform::SettingsStore::user().readInteger(QStringLiteral("Software\\Kelvo POS\\Corvix\\Grids\\ggRestore"),
                                                          QStringLiteral("ggRestore_TimeWidth")),
              201);
    backoffice::TfrmTableRestore d;
    EXPECT_EQ(d.ggRestore->columnWidth(0), 201);
    EXPECT_EQ(d.ggRestore->header()->visualIndex(2), 0);
    d.btnBootLoad->click();
    ASSERT_EQ(d.ggRestore->topLevelItemCount(), 2);
    EXPECT_EQ(d.ggRestore->sortedColumn(), 1);
    EXPECT_EQ(d.rowAt(0)->ProfileID, 9);
}

// A queue that refuses the message it is given as its n-th (1 the first).
struct RefusingQueue : tillfakes::RecordingQueue {
    bool QueueTillMessage(int kind, int tag1, int tag2, uint16_t tillId, int length, const uint8_t* data,
                          const tillstore::SRMStruct* ep, int priority, int deviceType) override {
        RecordingQueue::QueueTillMessage(kind, tag1, tag2, tillId, length, data, ep, priority, deviceType);
        return int(messages.size()) != refuse;
    }
    int refuse = 0;
};

// Restore of several selected profiles: each to its own till or all to the
// chosen one; a refused queueing is shown and ends that profile, the next
// is restored; an offline destination is shown for each profile.
TEST_P(Tables, TableRestoreDialogSendsEachSelectedProfileWhereChosen) {
    addLocation(1);
    addTill(5, 1, 1, 0, 0, QStringLiteral("Front Bar"));
    addTill(6, 1, 1, 0, 0, QStringLiteral("Back Bar"));
    addTill(7, 1, 1, 0, 0, QStringLiteral("Terrace"));
    // Till 5's profiles 4, 9 and 2; two rows each.
    const int till = 5;
    for (int profile : {4, 9, 2})
        for (int order = 1; order <= 2; ++order)
            Exec(QStringLiteral("insert into tblTillMessageQueue (ID, TillLogicalID, OrderID, ProfileID, MessageString) "
                                "values (%1, %2, %3, %4, '%5')")
                     .arg(till * 100 + profile * 10 + order).arg(till).arg(order).arg(profile)
                     .arg(QStringLiteral("p%1r%2").arg(profile).arg(order)));
    tillstore::TActiveTills online(tillstore::TActiveTills::SeenList);
    tillstore::SRMStruct route;
    for (uint16_t till : {5, 6}) online.SetTill(route, till, 0, false, 0, QString());
    tillstore::InstallActiveTills(&online, nullptr);
    RefusingQueue refusing;
    Answers answers;
    answers.yes = true;
    framework::ScopedPrompter scoped(&answers);
    backoffice::TfrmTableRestore d;
    d.cbxTill->setCurrentIndex(tillstore::ComboBoxIndexOfID(d.cbxTill, 5));
    d.btnBootLoad->click();
    ASSERT_EQ(d.ggRestore->topLevelItemCount(), 3);
    const auto selectAll = [&] {
        for (int i = 0; i < d.ggRestore->topLevelItemCount(); ++i) d.ggRestore->topLevelItem(i)->setSelected(true);
    };
    // What went where: "till:text" of each message queued since the last look.
    size_t seen = 0;
    const auto queued = [&] {
        QStringList out;
        for (; seen < refusing.messages.size(); ++seen)
            out << QStringLiteral("%1:%2").arg(refusing.messages[seen].tillId).arg(QString::fromLatin1(refusing.messages[seen].payload));
        return out;
    };
    selectAll();
    d.btnRestore->click();
    EXPECT_TRUE(answers.shown.isEmpty()) << answers.shown.join('|').toStdString();
    EXPECT_EQ(queued(), (QStringList{"5:p9r1", "5:p9r2", "5:p4r1", "5:p4r2", "5:p2r1", "5:p2r2"}));
    // All to till 6; the third message is refused: profile 4 ends there.
    d.cbxSendToTill->setCurrentIndex(tillstore::ComboBoxIndexOfID(d.cbxSendToTill, 6));
    refusing.refuse = 6 + 3;
    d.btnRestore->click();
    EXPECT_EQ(queued(), (QStringList{"6:p9r1", "6:p9r2", "6:p4r1", "6:p2r1", "6:p2r2"}));
    EXPECT_EQ(answers.shown, QStringList{"Error: Profile 4 of till 5 could not be queued"});
    // Till 7 is offline: said once for each selected profile, nothing sent.
    answers.shown.clear();
    d.cbxSendToTill->setCurrentIndex(tillstore::ComboBoxIndexOfID(d.cbxSendToTill, 7));
    d.btnRestore->click();
    EXPECT_EQ(answers.shown, QStringList(3, QStringLiteral("Error: Destination till is offline")));
    EXPECT_TRUE(queued().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, Tables, DB_ENGINES);

} // namespace
} // namespace backofficetest
