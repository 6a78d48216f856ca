#include <gtest/gtest.h>
#include <map>
#include <QDate>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "tests/program/tillrun.h"
#include "links/ethernetrecord.h"
#include "tests/support/hex.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/devicerecords.h"
#include "tillstore/tillrecords.h"

using namespace programtest;
using testsupport::hex;

namespace {

constexpr uint16_t Till = 5;

class ProgramDispatch : public TillInterfaceRun {};

// The stored till records as the program left them on disk.
struct StoredTills {
    StoredTills() : stores(tillstore::RecordStores::Create()) {}
    tillstore::TillStruct till(uint16_t id) const {
        uint8_t* p = stores->tills().FindRecord(id);
        return p ? tillstore::TillStruct(platform::ByteView(p, tillstore::TillStruct::Size)) : tillstore::TillStruct();
    }
    std::unique_ptr<tillstore::RecordStores> stores;
};

QByteArray functionRequest(uint16_t code, const QByteArray& text) {
    QByteArray m("F");
    m += char(code & 0xFF);
    m += char(code >> 8);
    return m + text;
}

} // namespace

// A journalled function request is answered 'Q' and written to the day's
// audit journal as a header line and a K line.
TEST_F(ProgramDispatch, FunctionRequestIsAnsweredQAndJournalled) {
    start();
    sim->deviceUp(Till, 1);
    sim->message(Till, 1, hex("46 99 FC") + "ABC");
    ASSERT_TRUE(waitForMessages(Till, 1)) << stderrText();
    EXPECT_EQ(messagesTo(Till), QList<QByteArray>{hex("51")});
    ASSERT_TRUE(testsupport::waitFor([&] { return auditJournal().contains("K, 64665"); }));
    const QByteArray ajl = auditJournal();
    static const QRegularExpression header(
        R"(^H, 5, -1, [ \d]\d, [ \d]\d, \d\d, \d\d, \d{4}\r?\nK, 64665, "ABC"\r?\n$)");
    EXPECT_TRUE(header.match(QString::fromLatin1(ajl)).hasMatch()) << ajl.toStdString();
    EXPECT_FALSE(sim->protocolError());
    stop();
}

// Each AJL record with a number gets its own journal beside the main one,
// named with the record's name as its whole extension; every journal is a
// text file whose lines end CR LF.
TEST_F(ProgramDispatch, AuditJournalRecordsGetTheirOwnTextJournals) {
    {
        auto stores = tillstore::RecordStores::Create();
        tillstore::ListStruct& ajl = stores->store(tillstore::StoreKind::AuditJournal);
        for (auto [number, name] : {std::pair<uint16_t, const char*>{2, "audit"}, {3, "aj3"}}) {
            tillstore::Record<tillstore::AJLStruct> r;
            r.setNumber(number);
            r.setName(QString::fromLatin1(name));
            ASSERT_TRUE(ajl.AddRecord(r.data(), r.data(), true));
        }
        ASSERT_TRUE(ajl.SaveFile());
    }
    start();
    sim->deviceUp(Till, 1);
    sim->message(Till, 1, hex("46 99 FC") + "ABC");
    ASSERT_TRUE(testsupport::waitFor([&] { return auditJournal().contains("K, 64665"); })) << stderrText();
    stop();

    const QString day = QDate::currentDate().toString("ddMMyyyy");
    static const QRegularExpression lines(
        R"(^H, 5, -1, [ \d]\d, [ \d]\d, \d\d, \d\d, \d{4}\r\nK, 64665, "ABC"\r\n$)");
    for (const QString& name : {day + ".ajl", day + ".audit", day + ".aj3"}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(home->exists(name));
        const QByteArray text = home->read(name);
        EXPECT_TRUE(lines.match(QString::fromLatin1(text)).hasMatch()) << text.toStdString();
    }
}

// A till-to-till message for a till that is not online comes back to its
// sender with the sender in bytes 1-2.
TEST_F(ProgramDispatch, MessageForAnOfflineTillBouncesToItsSender) {
    start();
    sim->deviceUp(Till, 1);
    sim->message(Till, 1, hex("00 2C 01 78 01 02 03"));
    ASSERT_TRUE(waitForMessages(Till, 1)) << stderrText();
    EXPECT_EQ(messagesTo(Till), QList<QByteArray>{hex("00 05 00 78 01 02 03")});
    EXPECT_TRUE(messagesTo(300).isEmpty());
    EXPECT_TRUE(journalHas(home->path(), "Bounce Msg, till not online # 300, Send back to 5"));
    stop();
}

// A power-up from a till the server has no record of adds its record (a
// default one, the moment its first message is taken) with the versions it
// reports; its cold boot then marks everything but the code upgrade and code
// reset for resending.
TEST_F(ProgramDispatch, StartOfAnUnknownTillAddsItsRecordAndAColdBootResetsItsFlags) {
    constexpr uint16_t NewTill = 42;
    start();
    sim->deviceUp(NewTill, 2);
    // 'T': version 0x0105, further versions 2 and 3, device type 1, build 7.
    sim->message(NewTill, 2, hex("54 05 01 02 00 03 00 00 01 07 00"));
    ASSERT_TRUE(journalHas(home->path(), "power up Till 42 ")) << activityJournal().toStdString();
    // 'U' cold boot, the same versions.
    sim->message(NewTill, 2, hex("55 05 01 02 00 03 00 00 01 07 00"));
    ASSERT_TRUE(journalHas(home->path(), "ResetTillFlags - all_f, Till 42"));
    ASSERT_TRUE(journalHas(home->path(), "cold boot Till 42 "));
    stop();

    StoredTills stored;
    const tillstore::TillStruct t = stored.till(NewTill);
    ASSERT_TRUE(t.data()) << "no record for the till";
    EXPECT_EQ(t.codeVersion(), 0x0105);
    EXPECT_EQ(t.build(), 7);
    for (int kind = 0; kind <= 15; ++kind) {
        if (kind == tillstore::ukCodeUpgrade || kind == tillstore::ukCodeReset) {
            EXPECT_EQ(t.update(kind), 0) << "kind " << kind;
        } else {
            EXPECT_EQ(t.update(kind), 1) << "kind " << kind;
        }
    }
    EXPECT_EQ(t.update(tillstore::ukPLUReset), 1);
}

// Both kinds of cold boot leave a row in the boot log of the program's own
// local database: a cold boot with reset (made at the till) as type 0, one
// with record reload (asked for by the back office) as type 1, each with the
// version the till reports.
TEST_F(ProgramDispatch, ColdBootsWriteTheirRowsToTheBootLog) {
    constexpr uint16_t Booting = 43;
    start();
    sim->deviceUp(Booting, 3);
    sim->message(Booting, 3, hex("55 05 01 02 00 03 00 00 01 07 00"));
    ASSERT_TRUE(journalHas(home->path(), "cold boot Till 43 ")) << activityJournal().toStdString();
    sim->message(Booting, 3, hex("C0 06 01 02 00 03 00 00 01 08 00"));
    ASSERT_TRUE(journalHas(home->path(), "cold boot 43 ")) << activityJournal().toStdString();
    stop();

    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bootlog-rows"));
        db.setDatabaseName(home->file("Corvix32DB/CorvixDB.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("select TillID || '|' || ResetType || '|' || Version from tblBootLog order by ID"));
        while (q.next()) rows << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bootlog-rows"));
    ASSERT_EQ(rows.size(), 2) << rows.join(", ").toStdString();
    EXPECT_TRUE(rows[0].startsWith("43|0|")) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith("43|1|")) << rows[1].toStdString();
    EXPECT_NE(rows[0].section('|', 2), rows[1].section('|', 2)) << "the reload row carries the newly reported version";
}

// A burst from 50 tills: every message is answered once, none is lost, and
// the function requests (priority list) are taken before the keypad changes
// (normal list) that arrived with them.
TEST_F(ProgramDispatch, BurstFromFiftyTillsIsAnsweredOnceEachInPriorityOrder) {
    constexpr int Tills = 50, PerTill = 20;
    start();
    for (int t = 1; t <= Tills; ++t) sim->deviceUp(uint16_t(100 + t), uint8_t(t % 9));
    ASSERT_TRUE(testsupport::waitFor([&] { return activityJournal().count(" Device Up, Port ") >= Tills; }))
        << activityJournal().toStdString();
    QByteArray burst;
    std::map<uint16_t, int> expected;
    for (int i = 0; i < PerTill; ++i)
        for (int t = 1; t <= Tills; ++t) {
            const uint16_t id = uint16_t(100 + t);
            // Keypad changes (normal list, a KP line each) and journalled
            // function requests (priority list, a K line each) alternate.
            const QByteArray m = (i % 2 == 0) ? hex("45") + char(i) : functionRequest(0xFC99, QByteArray::number(i));
            burst += links::MakeInMessage(links::Dialect::Current, id, uint8_t(t % 9), m);
            ++expected[id];
        }
    sim->send(burst);
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            int n = 0;
            for (const auto& r : sim->records()) n += r.kind == 9 && r.message != "R";
            return n >= Tills * PerTill;
        },
        60000))
        << stderrText();
    // A doubled answer would be sent before the answer to a message that
    // comes after the burst: one more keypad change from the first till,
    // and its answer, close the count.
    sim->send(links::MakeInMessage(links::Dialect::Current, 101, uint8_t(1), hex("45") + char(PerTill)));
    ++expected[101];
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            int n = 0;
            for (const auto& r : sim->records()) n += r.kind == 9 && r.message != "R";
            return n >= Tills * PerTill + 1;
        },
        60000))
        << stderrText();
    std::map<uint16_t, int> answered;
    for (const auto& r : sim->records()) {
        ASSERT_EQ(r.kind, 9);
        if (r.message == "R") continue;
        EXPECT_EQ(r.message, hex("51"));
        ++answered[uint16_t(r.tillId)];
    }
    EXPECT_EQ(answered, expected);
    EXPECT_FALSE(sim->protocolError());

    // The journal is written as the messages are handled: wait for every
    // line, the closing keypad change's too.
    QList<QByteArray> ajl;
    ASSERT_TRUE(testsupport::waitFor([&] {
        ajl = auditJournal().split('\n');
        int lines = 0;
        for (const QByteArray& l : ajl) lines += l.startsWith("K, ") || l.startsWith("KP, ");
        return lines >= Tills * PerTill + 1;
    })) << auditJournal().toStdString();
    int kLines = 0, kpLines = 0, keypadsBeforeLastFunction = 0, lastK = -1;
    for (int i = 0; i < ajl.size(); ++i)
        if (ajl[i].startsWith("K, ")) {
            ++kLines;
            lastK = i;
        }
    for (int i = 0; i < ajl.size(); ++i)
        if (ajl[i].startsWith("KP, ")) {
            ++kpLines;
            if (i < lastK) ++keypadsBeforeLastFunction;
        }
    EXPECT_EQ(kLines, Tills * PerTill / 2);
    EXPECT_EQ(kpLines, Tills * PerTill / 2 + 1);
    // The processing thread may take a message of the normal list while the
    // rest of the burst is still being read: a handful, never the half.
    EXPECT_LE(keypadsBeforeLastFunction, 5);
    stop();
}
