#include <algorithm>
#include <memory>
#include <tuple>
#include <gtest/gtest.h>
#include <QTcpServer>
#include <QTemporaryDir>

#include "platform/settings.h"
#include "tests/program/programrun.h"
#include "tests/support/interfacesim.h"
#include "tests/support/loopback.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tests/tillstore/tillfakes.h"
#include "tillstore/devicerecords.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/programvalues.h"
#include "tillstore/staffrecords.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"

using namespace programtest;
using testsupport::InterfaceSimulator;
using testsupport::waitFor;

namespace {

constexpr uint16_t TillId = 7;
const QString Key = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");

// A program folder made by a first run of the real program, then given an
// Ethernet till interface server on its own loopback address and one till
// with a pending till update.
class ProgramTillUpdates : public ::testing::Test {
protected:
    void SetUp() override {
        exe = programPath();
        ASSERT_TRUE(programFound(exe));
        ASSERT_TRUE(runtime.isValid());
        {
            ProgramRun first(exe, home.path(), runtime.path());
            ASSERT_TRUE(first.started());
            ASSERT_TRUE(journalHas(home.path(), "Corvix Startup"));
            ASSERT_EQ(first.terminate(), 0);
        }
        tillstore::SetBaseName(QStringLiteral("Corvix"));
        platform::SettingsStore::reset();
        tillstore::LoadSystemSettings(tillstore::SystemSettings());
        tillstore::SystemSettings().setEthernetTills(1);
        ASSERT_TRUE(tillstore::SaveSystemSettings(tillstore::SystemSettings()));
        // A port that was free a moment ago, on an address no other test uses.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(server, 0));
        port = probe.serverPort();
        probe.close();
        auto& m = platform::SettingsStore::machine();
        m.writeString(Key, "EthernetInterfaceAddress", server.toString());
        m.writeInteger(Key, "EthernetInterfacePort", port);

        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        tillstore::Record<tillstore::TillStruct> till;
        till.setTillId(TillId);
        till.SetDefaults();
        till.setName(QStringLiteral("Front Bar"));
        till.setAreaNumber(1);
        till.setUpdate(tillstore::ukTill, 1);
        tillstore::ProcessTillStore()->AddRecord(till.data(), till.data(), true);
        tillstore::RecordStores::install(nullptr);
    }
    void TearDown() override { tillstore::SystemSettings().SetDefaults(); }

    // The till's update counter as the program left it on disk.
    int32_t storedTillCounter(int kind = tillstore::ukTill) {
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        tillstore::Record<tillstore::TillStruct> till;
        till.setTillId(TillId);
        tillstore::GetTillRecord(till);
        const int32_t counter = till.tillId() == TillId ? till.update(kind) : -1;
        tillstore::RecordStores::install(nullptr);
        return counter;
    }
    // Changes to the stored records made while the program is not running.
    template <class F>
    static void editStores(F&& edit) {
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        edit(*tillstore::RecordStores::instance());
        tillstore::RecordStores::install(nullptr);
    }
    // The till's stored record, as the program left it on disk.
    template <class F>
    static void readTill(F&& read, uint16_t id = TillId) {
        editStores([&](tillstore::RecordStores&) {
            tillstore::Record<tillstore::TillStruct> till;
            till.setTillId(id);
            tillstore::GetTillRecord(till);
            ASSERT_EQ(till.tillId(), id);
            read(till);
        });
    }
    template <class F>
    static void editTill(F&& edit, uint16_t id = TillId) {
        readTill(
            [&](const tillstore::TillStruct& till) {
                edit(till);
                tillstore::ProcessTillStore()->AddRecord(till.data(), till.data(), true);
            },
            id);
    }
    // A new till record counts its clock as set on the day it was made; this
    // one was last set yesterday, so the day's time message goes out.
    static void clockSetYesterday() {
        editTill([](const tillstore::TillStruct& till) { till.setDate(QDate::currentDate().addDays(-1)); });
    }
    // Every update group on at any minute, and the till's counters of those
    // kinds at 1.
    void flagTill(std::initializer_list<int> kinds) {
        tillstore::LoadSystemSettings(tillstore::SystemSettings());
        tillstore::SystemSettings().setUpdateOptions(0x1E);
        for (int g = 1; g <= 4; ++g) tillstore::SystemSettings().setUpdateTime(g, -1);
        ASSERT_TRUE(tillstore::SaveSystemSettings(tillstore::SystemSettings()));
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        tillstore::Record<tillstore::TillStruct> till;
        till.setTillId(TillId);
        tillstore::GetTillRecord(till);
        ASSERT_EQ(till.tillId(), TillId);
        for (int k = 0; k < tillstore::UpdateKindCount; ++k) till.setUpdate(k, 0);
        for (int k : kinds) till.setUpdate(k, 1);
        till.setCodeVersion(600);
        tillstore::ProcessTillStore()->AddRecord(till.data(), till.data(), true);
        tillstore::RecordStores::install(nullptr);
        home.write("Corvix.int", QByteArray(16 * 5, 'p'));  // five till prompts
    }
    // The records the till got, but for the information request.
    static QList<InterfaceSimulator::Record> toTill(const InterfaceSimulator& sim) {
        QList<InterfaceSimulator::Record> out;
        for (const auto& r : sim.records())
            if (r.kind == 9 && r.tillId == TillId && r.message != QByteArray("R")) out << r;
        return out;
    }
    // The series of that kind closed by its 'J'.
    static bool closed(const InterfaceSimulator& sim, uint32_t kind) {
        for (const auto& r : toTill(sim))
            if (r.type == kind && r.count == 0 && r.message == QByteArray("J")) return true;
        return false;
    }

    // Connects an interface to the running program and brings the till up.
    std::unique_ptr<InterfaceSimulator> bringTillUp() {
        auto sim = std::make_unique<InterfaceSimulator>(testsupport::nextLoopbackAddress());
        // The server listens once the main window has started communications.
        EXPECT_TRUE(programtest::connectWhileStarting(*sim, server, port));
        sim->deviceUp(TillId, 1);
        return sim;
    }
    // The till says it holds no delayed sale: its keypad may change.
    static void noSaleHeld(InterfaceSimulator& sim) { sim.message(TillId, 1, QByteArray("h\x00", 2)); }
    // The till comes up holding no sale; its keypad series, once closed.
    QList<QByteArray> keypadSeriesOnComingUp(ProgramRun& run, std::unique_ptr<InterfaceSimulator>& sim) {
        sim = bringTillUp();
        noSaleHeld(*sim);
        EXPECT_TRUE(waitFor([&] { return closed(*sim, tillstore::ukKeypad); }))
            << run.process().readAllStandardError().toStdString();
        return seriesOf(*sim, tillstore::ukKeypad);
    }
    // The messages of one kind's series, in order.
    static QList<QByteArray> seriesOf(const InterfaceSimulator& sim, uint32_t kind) {
        QList<QByteArray> out;
        for (const auto& r : toTill(sim))
            if (r.type == kind) out << r.message;
        return out;
    }

    // The till update's messages, ending with its closing 'J' (tag1 0).
    static QList<InterfaceSimulator::Record> tillSeries(const InterfaceSimulator& sim) {
        QList<InterfaceSimulator::Record> out;
        for (const auto& r : sim.records())
            if (r.kind == 9 && r.type == uint32_t(tillstore::ukTill) && r.tillId == TillId) out << r;
        return out;
    }
    static bool seriesClosed(const InterfaceSimulator& sim) {
        const auto series = tillSeries(sim);
        return !series.isEmpty() && series.last().count == 0 && series.last().message == QByteArray("J");
    }

    QString exe;
    QTemporaryDir runtime;
    testsupport::TempProgramFolder home;
    QHostAddress server = testsupport::nextLoopbackAddress();
    quint16 port = 0;
};

} // namespace

// The flagged till update goes out unasked once the till is up, and its
// counter waits at 2 until the till confirms the closing message: a run
// that ends unconfirmed leaves it pending, the next start sends it again,
// and the confirmation clears it.
TEST_F(ProgramTillUpdates, FlaggedTillUpdateIsSentAndClearedOnlyByTheTillsConfirmation) {
    clockSetYesterday();
    {
        ProgramRun run(exe, home.path(), runtime.path());
        ASSERT_TRUE(run.started());
        auto sim = bringTillUp();
        ASSERT_TRUE(waitFor([&] { return seriesClosed(*sim); }))
            << run.process().readAllStandardError().toStdString();
        const auto series = tillSeries(*sim);
        EXPECT_GT(series.size(), 1);
        for (int i = 0; i + 1 < series.size(); ++i) EXPECT_EQ(series[i].count, uint32_t(i + 1));
        EXPECT_FALSE(sim->protocolError());
        // The day's time synchronisation comes first, 'p' 06.
        ASSERT_FALSE(sim->records().isEmpty());
        EXPECT_EQ(sim->records().first().message.left(2), QByteArray("p\x06", 2));
        EXPECT_TRUE(journalHas(home.path(), "Time synchronisation, Front Bar(#7)"));
        ASSERT_EQ(run.terminate(), 0);
    }
    EXPECT_EQ(storedTillCounter(), 2) << "sent, waiting for the till's confirmation";
    readTill([](const tillstore::TillStruct& till) { EXPECT_EQ(till.date(), QDate::currentDate()); });

    {
        ProgramRun run(exe, home.path(), runtime.path());
        ASSERT_TRUE(run.started());
        auto sim = bringTillUp();
        ASSERT_TRUE(waitFor([&] { return seriesClosed(*sim); }))
            << run.process().readAllStandardError().toStdString();
        for (const auto& r : tillSeries(*sim)) sim->sent(r.count, r.dbTag, r.type, TillId, 1, 5, 5);
        ASSERT_TRUE(journalHas(home.path(), "Till update to Front Bar(#7)")) << journalOf(home.path()).toStdString();
        ASSERT_EQ(run.terminate(), 0);
    }
    EXPECT_EQ(storedTillCounter(), 0);
}

// The till comes up with its till, location, prompt and system updates
// pending: unasked it gets the day's time, then each series in the
// dispatcher's order, each closed by 'J'. Unconfirmed they wait at 2; the
// next start sends them again and the till's confirmations clear them.
TEST_F(ProgramTillUpdates, PendingSeriesGoOutInOrderAndTheConfirmationsClearThem) {
    const std::initializer_list<int> kinds = {tillstore::ukTill, tillstore::ukArea, tillstore::ukTillPrompts,
                                              tillstore::ukSystem};
    flagTill(kinds);
    clockSetYesterday();
    auto allClosed = [&](const InterfaceSimulator& sim) {
        for (int k : kinds)
            if (!closed(sim, uint32_t(k))) return false;
        return true;
    };
    {
        ProgramRun run(exe, home.path(), runtime.path());
        ASSERT_TRUE(run.started());
        auto sim = bringTillUp();
        ASSERT_TRUE(waitFor([&] { return allClosed(*sim); }))
            << run.process().readAllStandardError().toStdString();
        const auto got = toTill(*sim);
        ASSERT_FALSE(got.isEmpty());
        EXPECT_EQ(got.first().message.left(2), QByteArray("p\x06", 2));
        // Kinds in the order they came, runs of one kind taken together.
        QList<uint32_t> order;
        QMap<uint32_t, QList<QByteArray>> series;
        for (const auto& r : got) {
            if (order.isEmpty() || order.last() != r.type) order << r.type;
            series[r.type] << r.message;
            if (r.type != 18 && r.count != 0) { EXPECT_EQ(r.count, uint32_t(series[r.type].size())) << r.type; }
        }
        // The system series carries the system header and 112/25 as
        // one-off messages (kind 18) inside it.
        EXPECT_EQ(order, (QList<uint32_t>{18, 8, 5, 0, 18, 7, 18, 7}));
        EXPECT_EQ(series[8].value(0).left(2), QByteArray("p\x0D", 2));
        EXPECT_EQ(series[8].value(1).left(2), QByteArray("p\x2C", 2));
        EXPECT_EQ(series[5].value(0).left(2), QByteArray("p\x13", 2));
        EXPECT_EQ(series[0].value(0).left(1), QByteArray("w"));
        // The day's time, then the system header's own time message: queued
        // at normal priority, it overtakes the low-priority series before it.
        ASSERT_GE(series[18].size(), 3);
        EXPECT_EQ(series[18][0].left(2), QByteArray("p\x06", 2));
        EXPECT_EQ(series[18][1].left(2), QByteArray("p\x06", 2));
        EXPECT_EQ(series[18][2], QByteArray("I\0\0\0", 4)) << "the system header";
        for (int k : kinds) EXPECT_EQ(series[uint32_t(k)].last(), QByteArray("J")) << k;
        EXPECT_FALSE(sim->protocolError());
        ASSERT_EQ(run.terminate(), 0);
    }
    for (int k : kinds) EXPECT_EQ(storedTillCounter(k), 2) << k;

    {
        ProgramRun run(exe, home.path(), runtime.path());
        ASSERT_TRUE(run.started());
        auto sim = bringTillUp();
        ASSERT_TRUE(waitFor([&] { return allClosed(*sim); }))
            << run.process().readAllStandardError().toStdString();
        for (const auto& r : toTill(*sim)) sim->sent(r.count, r.dbTag, r.type, TillId, 1, 5, 5);
        ASSERT_TRUE(journalHas(home.path(), "System update to Front Bar(#7)")) << journalOf(home.path()).toStdString();
        ASSERT_EQ(run.terminate(), 0);
    }
    for (int k : kinds) EXPECT_EQ(storedTillCounter(k), 0) << k;
}

// A full update request: the PLU reset first, then every series the
// dispatcher sends in its order, the keypad last once the till says it
// holds no delayed sale; the confirmations clear them all.
TEST_F(ProgramTillUpdates, AFullUpdateSendsTheWholeProgrammingInOrder) {
    flagTill({tillstore::ukForceUpdate});
    const QList<uint32_t> expected = {8, 5, 0, 7, 9, 10, 2, 12, 6};
    ProgramRun run(exe, home.path(), runtime.path());
    ASSERT_TRUE(run.started());
    auto sim = bringTillUp();
    noSaleHeld(*sim);
    ASSERT_TRUE(waitFor(
        [&] {
            for (uint32_t k : expected)
                if (!closed(*sim, k)) return false;
            return true;
        },
        30000))
        << run.process().readAllStandardError().toStdString();
    QList<uint32_t> order;  // the kinds in the order their 'J' came
    for (const auto& r : toTill(*sim))
        if (r.count == 0 && r.message == QByteArray("J")) order << r.type;
    EXPECT_EQ(order, expected);
    // The keypad series: the options first, the key entries, 'J' last.
    const QList<QByteArray> keypad = seriesOf(*sim, tillstore::ukKeypad);
    ASSERT_GE(keypad.size(), 5);
    EXPECT_EQ(keypad[0].left(2), QByteArray("p\x10", 2));
    EXPECT_TRUE(std::any_of(keypad.begin(), keypad.end(), [](const QByteArray& m) { return m.startsWith('K'); }));
    for (const auto& r : toTill(*sim)) sim->sent(r.count, r.dbTag, r.type, TillId, 1, 5, 5);
    ASSERT_TRUE(journalHas(home.path(), "Category update to Front Bar(#7)")) << journalOf(home.path()).toStdString();
    ASSERT_TRUE(waitFor([&] { return journalHas(home.path(), "Keypad update to Front Bar(#7)"); }))
        << journalOf(home.path()).toStdString();
    ASSERT_EQ(run.terminate(), 0);
    for (uint32_t k : expected) EXPECT_EQ(storedTillCounter(int(k)), 0) << k;
    EXPECT_EQ(storedTillCounter(tillstore::ukMembers), 0) << "no members: nothing to send";
}

// A graphic touch till (device type 12) whose keypad shows one stored
// picture of 251 bytes on key 10: the picture goes in one 256-byte chunk
// and its end message, then both picture maps, then 'J'; the till record
// lists the picture, and the next keypad update does not send it again.
TEST_F(ProgramTillUpdates, GraphicTouchTillGetsItsKeyPictureOnce) {
    flagTill({tillstore::ukKeypad});
    const QByteArray picture(251, 'g');
    home.write("beer.gif", picture);
    editStores([&](tillstore::RecordStores& stores) {
        tillstore::Record<tillstore::GraphicStruct> g;
        g.setNumber(5);
        g.setText(home.file("beer.gif"));
        stores.store(tillstore::StoreKind::Graphic).AddRecord(g.data(), g.data(), true);
        const auto k = tillfakes::keypadRecord(3, QStringLiteral("Touch"), 7);
        k.key(10).setKeyType(3);
        k.key(10).setGraphic(5);
        stores.store(tillstore::StoreKind::Keypad).AddRecord(k.data(), k.data(), true);
    });
    editTill([](const tillstore::TillStruct& till) {
        till.setDeviceTypeByte(12);
        till.setKeypadNumber(3);
    });
    const QByteArray map1 = QByteArray::fromHex("0106fc00") + QByteArray(10, '\0');
    {
        ProgramRun run(exe, home.path(), runtime.path());
        ASSERT_TRUE(run.started());
        std::unique_ptr<InterfaceSimulator> sim;
        const QList<QByteArray> keypad = keypadSeriesOnComingUp(run, sim);
        const QByteArray chunk = QByteArray::fromHex("0104010000") + picture;
        ASSERT_EQ(chunk.size(), 256);
        const qsizetype at = keypad.indexOf(chunk);
        ASSERT_GT(at, 0) << "one chunk of the picture";
        EXPECT_EQ(keypad.count(chunk), 1);
        EXPECT_EQ(keypad[at - 1], QByteArray::fromHex("01050400")) << "the blank-locked-keys option";
        ASSERT_EQ(keypad.size(), at + 5);
        EXPECT_EQ(keypad[at + 1], QByteArray::fromHex("010401")) << "the picture's end message";
        const QByteArray map0 = keypad[at + 2];
        ASSERT_EQ(map0.size(), 256);
        EXPECT_EQ(map0.left(4), QByteArray::fromHex("01060000"));
        for (int key = 0; key < 252; ++key) EXPECT_EQ(uint8_t(map0[4 + key]), key == 10 ? 1 : 0) << key;
        EXPECT_EQ(keypad[at + 3], map1);
        EXPECT_EQ(keypad[at + 4], QByteArray("J"));
        EXPECT_FALSE(sim->protocolError());
        for (const auto& r : toTill(*sim)) sim->sent(r.count, r.dbTag, r.type, TillId, 1, 5, 5);
        ASSERT_TRUE(waitFor([&] { return journalHas(home.path(), "Keypad update to Front Bar(#7)"); }))
            << journalOf(home.path()).toStdString();
        ASSERT_EQ(run.terminate(), 0);
    }
    EXPECT_EQ(storedTillCounter(tillstore::ukKeypad), 0);
    readTill([](const tillstore::TillStruct& till) {
        EXPECT_EQ(till.graphicNumber(0), 5);
        EXPECT_EQ(till.graphicByte(0), 1) << "its slot";
        EXPECT_EQ(till.graphicChanged(0), 0);
        EXPECT_EQ(till.graphicNumber(1), 0);
        EXPECT_EQ(till.graphicListState(), 2) << "the next free slot";
        till.setUpdate(tillstore::ukKeypad, 1);
        tillstore::ProcessTillStore()->AddRecord(till.data(), till.data(), true);
    });

    ProgramRun run(exe, home.path(), runtime.path());
    ASSERT_TRUE(run.started());
    std::unique_ptr<InterfaceSimulator> sim;
    const QList<QByteArray> keypad = keypadSeriesOnComingUp(run, sim);
    ASSERT_GE(keypad.size(), 4);
    for (const QByteArray& m : keypad) EXPECT_FALSE(m.startsWith(QByteArray::fromHex("0104"))) << "held already";
    EXPECT_EQ(keypad[keypad.size() - 4], QByteArray::fromHex("01050400"));
    EXPECT_EQ(uint8_t(keypad[keypad.size() - 3].at(4 + 10)), 1) << "the same image number";
    EXPECT_EQ(keypad[keypad.size() - 2], map1);
    ASSERT_EQ(run.terminate(), 0);
}

// A till asking for keypad 4 (function 0xFD04) gets it at once as a keypad
// change, announced on its printer; its record keeps its own keypad.
TEST_F(ProgramTillUpdates, KeypadRequestOfATillSendsTheKeypadItNames) {
    flagTill({});
    editStores([](tillstore::RecordStores& stores) {
        const auto k = tillfakes::keypadRecord(4, QStringLiteral("Terrace"), 1);
        k.key(5).setKeyType(6);
        stores.store(tillstore::StoreKind::Keypad).AddRecord(k.data(), k.data(), true);
    });
    editTill([](const tillstore::TillStruct& till) { till.setKeypadNumber(2); });
    ProgramRun run(exe, home.path(), runtime.path());
    ASSERT_TRUE(run.started());
    auto sim = bringTillUp();
    sim->message(TillId, 1, QByteArray::fromHex("4604fd"));
    // The printer line goes at the priority of a notice, ahead of the series.
    const QByteArray announce = QByteArray("D\x01", 2) + QByteArray("Keypad change: Terrace").leftJustified(32, ' ');
    ASSERT_TRUE(waitFor([&] { return closed(*sim, tillstore::ukKeypadChange); }))
        << run.process().readAllStandardError().toStdString();
    const QList<InterfaceSimulator::Record> got = toTill(*sim);
    ASSERT_GE(got.size(), 2);
    EXPECT_EQ(got[0].message, QByteArray("Q"));
    EXPECT_EQ(got[1].message, announce);
    const QList<QByteArray> change = seriesOf(*sim, tillstore::ukKeypadChange);
    ASSERT_GE(change.size(), 5);
    EXPECT_EQ(change[0].left(2), QByteArray("p\x10", 2));
    bool drawerKey = false;
    for (const QByteArray& m : change)
        if (m.startsWith('K'))
            for (qsizetype i = 1; i + 4 <= m.size(); i += 4) drawerKey |= m[i] == 5 && m[i + 1] == 6;
    EXPECT_TRUE(drawerKey) << "keypad 4's key 5";
    EXPECT_EQ(change.last(), QByteArray("J"));
    EXPECT_TRUE(seriesOf(*sim, tillstore::ukKeypad).isEmpty());
    ASSERT_EQ(run.terminate(), 0);
    readTill([](const tillstore::TillStruct& till) {
        EXPECT_EQ(till.keypadNumber(), 2);
        EXPECT_EQ(till.update(tillstore::ukKeypadChange), 0);
    });
}

// Twenty pending members on the 256-byte Ethernet link: 'a' 02 messages of
// 254, 254 and 58 bytes, then 'J'; a till whose pending member is not stored
// gets nothing and its counter goes to 0. Tax 1 plain at 10 % and tax 2 on
// top at 5 %: the 'j' message is 111 bytes and carries E8 03 and 26 02.
TEST_F(ProgramTillUpdates, PendingMembersAndTaxesGoOutInTheirMessages) {
    constexpr uint16_t OtherTill = 8;
    flagTill({tillstore::ukMembers, tillstore::ukTax});
    editStores([](tillstore::RecordStores& stores) {
        tillstore::Record<tillstore::AreaStruct> area;
        area.SetDefaults();
        area.setNumber(1);
        for (unsigned t = 0; t < 256; ++t) area.setInSet(tillstore::AreaStruct::MemberTypeSet, t, true);
        area.setUseGlobalMemberSettings(0);
        area.setMemberData(0);
        stores.store(tillstore::StoreKind::Area).AddRecord(area.data(), area.data(), true);
        for (uint16_t n = 1; n <= 21; ++n) {
            tillstore::Record<tillstore::CustomerStruct> c;
            c.setNumber(n);
            c.setName(QStringLiteral("Member %1").arg(n));
            c.setLoyaltyMember(1);
            c.setMemberID(n <= 20 ? 1000u + n : 5000u);  // the last is not pending
            stores.customers().AddRecord(c.data(), c.data(), true);
        }
        for (auto [n, style, rate] : {std::tuple{1, 1, 1000}, std::tuple{2, 0, 500}}) {
            const auto t = tillfakes::taxRecord(n, style, rate);
            stores.store(tillstore::StoreKind::Tax).AddRecord(t.data(), t.data(), true);
        }
        tillstore::Record<tillstore::TillStruct> other;
        other.setTillId(OtherTill);
        other.SetDefaults();
        other.setName(QStringLiteral("Back Bar"));
        other.setAreaNumber(1);
        other.setCodeVersion(600);
        for (int k = 0; k < tillstore::UpdateKindCount; ++k) other.setUpdate(k, 0);  // no full reload
        other.setUpdate(tillstore::ukMembers, 1);
        other.setPending(tillstore::TillStruct::PendingMembers, 0, 999);
        stores.tills().AddRecord(other.data(), other.data(), true);
    });
    editTill([](const tillstore::TillStruct& till) {
        for (int i = 0; i < 20; ++i) till.setPending(tillstore::TillStruct::PendingMembers, i, 1001 + i);
    });
    {
        ProgramRun run(exe, home.path(), runtime.path());
        ASSERT_TRUE(run.started());
        auto sim = bringTillUp();
        sim->deviceUp(OtherTill, 2);
        ASSERT_TRUE(waitFor([&] { return closed(*sim, tillstore::ukMembers) && closed(*sim, tillstore::ukTax); }))
            << run.process().readAllStandardError().toStdString();
        const QList<QByteArray> members = seriesOf(*sim, tillstore::ukMembers);
        ASSERT_EQ(members.size(), 4);
        EXPECT_EQ(members[0].size(), 254);
        EXPECT_EQ(members[1].size(), 254);
        EXPECT_EQ(members[2].size(), 58);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(members[i].left(2), QByteArray("a\x02", 2)) << i;
        EXPECT_EQ(members[0].mid(2, 4), QByteArray::fromHex("e9030000")) << "member 1001 first";
        EXPECT_EQ(members[3], QByteArray("J"));
        const QList<QByteArray> taxes = seriesOf(*sim, tillstore::ukTax);
        ASSERT_FALSE(taxes.isEmpty());
        ASSERT_EQ(taxes[0].size(), 111);
        EXPECT_EQ(taxes[0].mid(2, 2), QByteArray::fromHex("e803"));
        EXPECT_EQ(taxes[0].mid(57, 2), QByteArray::fromHex("2602"));
        EXPECT_EQ(taxes.last(), QByteArray("J"));
        // The other till comes after this one in the same pass: once its
        // member counter is down on disk, the pass has been by it.
        EXPECT_TRUE(testsupport::waitFor([&] {
            int32_t counter = -1;
            readTill([&](const tillstore::TillStruct& till) { counter = till.update(tillstore::ukMembers); }, OtherTill);
            return counter == 0;
        })) << "the pass did not reach the other till";
        for (const auto& r : sim->records())
            EXPECT_FALSE(r.kind == 9 && r.tillId == OtherTill && r.type == uint32_t(tillstore::ukMembers))
                << r.message.toHex().toStdString();
        EXPECT_FALSE(sim->protocolError());
        ASSERT_EQ(run.terminate(), 0);
    }
    EXPECT_EQ(storedTillCounter(tillstore::ukMembers), 2);
    EXPECT_EQ(storedTillCounter(tillstore::ukTax), 2);
    readTill([](const tillstore::TillStruct& till) { EXPECT_EQ(till.update(tillstore::ukMembers), 0); }, OtherTill);
}
