// A full reload of one till over the till interface server (8885, loopback):
// the till holds a full PLU store (19,999 PLUs, the store's capacity), 5,000
// members, 200 clerks and a keypad whose 240 keys are all PLU keys. Each
// round asks for a full update, as the till manager does, runs the main
// timer's update pass once (the dispatcher's step queues every series) and
// waits for the closing 'J' of each series at the interface.
//
// Counters: pass_ms, the main thread's time inside the pass (building and
// queueing every message); reload_ms, from the pass to the last 'J' at the
// interface; raw_ms, the same records written straight to a loopback socket
// and read by the same simulator (the transport alone); messages;
// payload_bytes, what the messages carry; wire_bytes, what went over the
// socket; overhead, wire_bytes / payload_bytes.
#include <memory>
#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include "bench/fixtures.h"
#include "links/ethernetservers.h"
#include "links/wtcpipserver.h"
#include "platform/activity.h"
#include "platform/localtables.h"
#include "platform/settings.h"
#include "tests/support/interfacesim.h"
#include "tests/support/loopback.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/activetills.h"
#include "tillstore/clerkclock.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillcommit.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"
#include "updates/processtillupdates.h"

namespace {

constexpr uint16_t TillId = 1;
constexpr int Members = 5000, Clerks = 200, Prompts = 90;
// Till, location, prompts, system, PLUs, categories, tax, clerks, members,
// keypad: the series of a full update.
constexpr int Series[] = {8, 5, 0, 7, 9, 10, 2, 12, 11, 6};

using tillstore::Record;
using testsupport::InterfaceSimulator;

void fillStores(tillstore::RecordStores& stores, platform::LocalDatabase& clerks) {
    bench::FillPlus(stores.store(tillstore::StoreKind::PLU), bench::PluCount);

    Record<tillstore::AreaStruct> area;
    area.SetDefaults();
    area.setNumber(1);
    for (unsigned n = 0; n < 256; ++n) {
        area.setInSet(tillstore::AreaStruct::CategorySet, n, true);
        area.setInSet(tillstore::AreaStruct::MemberTypeSet, n, true);
        area.setInSet(tillstore::AreaStruct::ClerkTypeSet, n, true);
    }
    area.setUseGlobalMemberSettings(0);
    area.setMemberData(0);
    stores.store(tillstore::StoreKind::Area).AddRecord(area.data(), area.data(), true);

    for (uint16_t n = 1; n <= Members; ++n) {
        Record<tillstore::CustomerStruct> c;
        c.setNumber(n);
        c.setName(QStringLiteral("Member %1").arg(n));
        c.setLoyaltyMember(1);
        c.setMemberID(100000u + n);
        c.setPointsBalance(n % 500);
        stores.customers().AddRecord(c.data(), c.data(), true);
    }

    clerks.exec(QStringLiteral("create table Clerks (ID integer primary key, Name char(40), Type integer, "
                               "Password integer)"));
    clerks.exec(QStringLiteral("begin"));
    for (int n = 1; n <= Clerks; ++n)
        clerks.exec(QStringLiteral("insert into Clerks values (?, ?, ?, ?)"),
                    {n, QStringLiteral("Clerk %1").arg(n), n % 4, 1000 + n});
    clerks.exec(QStringLiteral("commit"));

    Record<tillstore::KeypadStruct> keypad;
    keypad.InitNew(nullptr);
    keypad.setNumber(1);
    keypad.setName(QStringLiteral("Full"));
    keypad.setLayoutType(1);
    for (int k = 0; k < 240; ++k) {
        const tillstore::KeypadKey key = keypad.key(k);
        key.setKeyType(3);
        key.setKeyData(uint16_t(k + 1));
        key.setDisplayPrompt(QStringLiteral("PLU %1").arg(k + 1));
    }
    stores.store(tillstore::StoreKind::Keypad).AddRecord(keypad.data(), keypad.data(), true);

    Record<tillstore::TillStruct> till;
    till.setTillId(TillId);
    till.SetDefaults();
    till.setName(QStringLiteral("Bench"));
    till.setDeviceTypeByte(1);
    till.setCodeVersion(600);
    till.setAreaNumber(1);
    till.setKeypadNumber(1);
    stores.tills().AddRecord(till.data(), till.data(), true);
}

// Asks the stored till for a full update; the till holds no delayed sale.
void requestFullUpdate() {
    uint8_t* p = nullptr;
    tillstore::FindTillRecord(p, TillId);
    const tillstore::TillStruct till(platform::ByteView(p, tillstore::TillStruct::Size));
    till.setUpdate(tillstore::ukForceUpdate, 1);
    till.setUpdate(tillstore::ukDelayedSaleReminder, 0);
}

bool allClosed(const InterfaceSimulator& sim) {
    for (int kind : Series) {
        bool closed = false;
        for (const auto& r : sim.records())
            closed |= r.kind == 9 && r.type == uint32_t(kind) && r.count == 0 && r.message == QByteArray("J");
        if (!closed) return false;
    }
    return true;
}

// The records written straight to a loopback socket and read by a fresh
// simulator; seconds until the last one arrived, or -1.
double rawTransport(const QList<QByteArray>& wire) {
    const QHostAddress address = testsupport::nextLoopbackAddress();
    QTcpServer listener;
    if (!listener.listen(address, 0)) return -1;
    InterfaceSimulator sim(testsupport::nextLoopbackAddress());
    sim.connectTo(address, listener.serverPort());
    if (!testsupport::waitFor([&] { return listener.hasPendingConnections() || sim.connected(); }, 5000) ||
        !testsupport::waitFor([&] { return listener.hasPendingConnections(); }, 5000))
        return -1;
    std::unique_ptr<QTcpSocket> out(listener.nextPendingConnection());
    QElapsedTimer wall;
    wall.start();
    for (const QByteArray& w : wire) out->write(w);
    if (!testsupport::waitFor([&] { return sim.records().size() >= wire.size(); }, 60000)) return -1;
    return double(wall.nsecsElapsed()) / 1e9;
}

void BM_FullReloadOfOneTill8885(benchmark::State& state) {
    testsupport::TempProgramFolder home;
    platform::SettingsStore::reset();
    platform::setActivitySink([](const QString&, const platform::ActivityFlags&) {});
    tillstore::SetBaseName(QStringLiteral("Corvix"));
    tillstore::SystemSettings().SetDefaults();
    tillstore::SystemSettings().setEthernetTills(1);
    tillstore::SystemSettings().setUpdateOptions(0x1E);
    for (int g = 1; g <= 4; ++g) tillstore::SystemSettings().setUpdateTime(g, -1);
    home.write("Corvix.int", QByteArray(16 * Prompts, 'p'));
    tillstore::RecordStores::install(tillstore::RecordStores::Create());
    platform::LocalDatabase clerks(QStringLiteral("clerks"), home.path());
    tillstore::SetClerkDatabase(&clerks);
    fillStores(*tillstore::RecordStores::instance(), clerks);

    links::InstallEthernetLinks();
    const QHostAddress server = testsupport::nextLoopbackAddress();
    const QString key = "Software\\Kelvo POS\\Corvix\\System Settings";
    platform::SettingsStore::machine().writeString(key, "EthernetInterfaceAddress", server.toString());
    platform::SettingsStore::machine().writeInteger(key, "EthernetInterfacePort", 0);
    links::EthernetServers servers;
    servers.Start();
    InterfaceSimulator sim(testsupport::nextLoopbackAddress());
    sim.connectTo(server, servers.InterfaceServer()->serverPort());
    tillstore::SRMStruct endpoint;
    const bool connected = testsupport::waitFor([&] { return sim.connected(); }, 5000);
    if (connected) sim.deviceUp(TillId, 0);
    if (!connected ||
        !testsupport::waitFor([&] { return tillstore::OnlineTills()->FindTill(TillId, endpoint); }, 10000)) {
        state.SkipWithError("the till did not come up");
    } else {
        updates::TillUpdateDispatcher dispatcher;
        tillstore::TillUpdatePass pass(dispatcher);
        for (auto _ : state) {
            // What the till is sent on coming up, and the rest of the last
            // round, go first.
            state.PauseTiming();
            testsupport::waitFor([] { return false; }, 1000);
            sim.clearRecords();
            state.ResumeTiming();
            requestFullUpdate();
            tillstore::SystemSettings().setUpdatePassCursor(0);
            QElapsedTimer wall;
            wall.start();
            pass.ProcessTillUpdateRound(tillstore::SystemSettings().updateOptions(), 1000);
            const double passSeconds = double(wall.nsecsElapsed()) / 1e9;
            if (!testsupport::waitFor([&] { return allClosed(sim); }, 600000)) {
                state.SkipWithError("a series was not closed");
                break;
            }
            const double reloadSeconds = double(wall.nsecsElapsed()) / 1e9;
            QList<QByteArray> wire;
            double payload = 0, wireBytes = 0;
            for (const auto& r : sim.records()) {
                if (r.kind != 9 || r.tillId != TillId) continue;
                wire << r.wire;
                payload += double(r.message.size());
                wireBytes += double(r.wire.size());
            }
            state.PauseTiming();
            const double raw = rawTransport(wire);
            state.ResumeTiming();
            state.counters["pass_ms"] = passSeconds * 1e3;
            state.counters["reload_ms"] = reloadSeconds * 1e3;
            state.counters["raw_ms"] = raw * 1e3;
            state.counters["messages"] = double(wire.size());
            state.counters["payload_bytes"] = payload;
            state.counters["wire_bytes"] = wireBytes;
            state.counters["overhead"] = payload > 0 ? wireBytes / payload : 0;
        }
    }
    servers.Stop();
    tillstore::SetClerkDatabase(nullptr);
    tillstore::RecordStores::install(nullptr);
    tillstore::SystemSettings().SetDefaults();
    platform::setActivitySink(nullptr);
}

} // namespace

BENCHMARK(BM_FullReloadOfOneTill8885)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
