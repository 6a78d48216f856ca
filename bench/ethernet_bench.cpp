// Messages through the till interface server: 200 interface connections on
// loopback, five tills each, every message queued through QueueTillMessage
// and sent by the 500 ms send timer. Beside it, in the same run, the same
// records written straight to the same kind of sockets (no queue, no
// timer): what the transport alone costs.
//
// Counters: msgs_per_s over the whole burst; p50_ms and p99_ms from the
// QueueTillMessage call (or the raw write) to the record's arrival at the
// interface.
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>
#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include "links/ethernetservers.h"
#include "links/wtcpipserver.h"
#include "platform/activity.h"
#include "platform/bytes.h"
#include "platform/settings.h"
#include "links/ethernetrecord.h"
#include "tests/support/interfacesim.h"
#include "tests/support/loopback.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/activetills.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilltexts.h"

namespace {

// Both benchmarks send the same burst and share stamped(), stampOf() and report(). Each opens its
// connections and waits for both ends before the timed loop, so connecting is not measured. A
// round clears the simulators' records, sends perTill messages to every till, waits until each
// simulator holds its full count, then subtracts the stamp carried in each record from its arrival
// time. Because the stamp travels inside the message, no table of send times is needed.
constexpr int Connections = 200, TillsEach = 5;

// The send time travels in the message: 8 bytes of the steady clock's
// nanoseconds after the type byte (the simulators stamp arrivals with it).
QByteArray stamped() {
    // Byte 0 stays 'S'; bytes 1 to 8 are overwritten by the time, which is why the array is 9
    // long.
    QByteArray m(9, 'S');
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    platform::ByteView(m).setU64(1, uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    return m;
}

// Reads from the same offset 1 that stamped() writes to. A double holds whole nanoseconds exactly
// up to 2^53, about 104 days of clock; beyond that the rounding is a few nanoseconds, which does
// not show in millisecond figures.
double stampOf(const QByteArray& message) {
    QByteArray c = message;
    return double(platform::ByteView(c).u64(1));
}

// Sorts the caller's vector in place, so the order of arrival is lost. The rate counts records
// that arrived, not messages sent. The counters are assigned, not added up, so the last round's
// figures are the ones that stay.
void report(benchmark::State& state, std::vector<double>& latencyNs, double seconds) {
    std::sort(latencyNs.begin(), latencyNs.end());
    // Takes the element at the rounded-down rank, without interpolation: of 20,000 latencies p50
    // is index 9999 (0.50 * 19999 = 9999.5) and p99 is index 19799. An empty vector gives 0, as
    // size() - 1 would wrap round.
    const auto at = [&](double q) { return latencyNs.empty() ? 0 : latencyNs[size_t(q * double(latencyNs.size() - 1))]; };
    state.counters["msgs_per_s"] = double(latencyNs.size()) / seconds;
    state.counters["p50_ms"] = at(0.50) / 1e6;
    state.counters["p99_ms"] = at(0.99) / 1e6;
}

void BM_Interface8885(benchmark::State& state) {
    const int perTill = int(state.range(0));
    testsupport::TempProgramFolder home;
    platform::SettingsStore::reset();
    platform::setActivitySink([](const QString&, const platform::ActivityFlags&) {});
    links::InstallEthernetLinks();
    const QHostAddress server = testsupport::nextLoopbackAddress();
    const QString key = "Software\\Kelvo POS\\Corvix\\System Settings";
    platform::SettingsStore::machine().writeString(key, "EthernetInterfaceAddress", server.toString());
    // Port 0 lets the system pick a free port; the real one is read from serverPort() after
    // Start().
    platform::SettingsStore::machine().writeInteger(key, "EthernetInterfacePort", 0);
    tillstore::SystemSettings().setEthernetTills(1);
    links::EthernetServers servers;
    servers.Start();
    const quint16 port = servers.InterfaceServer()->serverPort();

    std::vector<std::unique_ptr<testsupport::InterfaceSimulator>> sims;
    for (int c = 0; c < Connections; ++c) {
        sims.push_back(std::make_unique<testsupport::InterfaceSimulator>(testsupport::nextLoopbackAddress()));
        sims.back()->connectTo(server, port);
        testsupport::waitFor([&] { return sims.back()->connected(); }, 5000);
    }
    // connected() speaks for the client's end only, so the server's own list is waited for as
    // well.
    testsupport::waitFor([&] { return servers.InterfaceServer()->clients().size() == size_t(Connections); }, 30000);
    // Till numbers run on from 1 across the connections: connection 3, till 2 is 1 + 3 * 5 + 2 =
    // 18, and the last is 1000. The endpoint look-up below relies on this unbroken range.
    for (int c = 0; c < Connections; ++c)
        for (int t = 0; t < TillsEach; ++t) sims[size_t(c)]->deviceUp(uint16_t(1 + c * TillsEach + t), uint8_t(t));
    testsupport::waitFor([&] { return tillstore::OnlineTills()->Count() == Connections * TillsEach; }, 30000);
    // Each connection is expected to get at least one record per till that came up. They have to
    // be in before a round clears the records, or a late one would count towards the burst and its
    // bytes be read as a send time.
    testsupport::waitFor([&] {
        for (auto& s : sims)
            if (s->records().size() < TillsEach) return false;
        return true;
    }, 30000);
    std::vector<tillstore::SRMStruct> endpoints(Connections * TillsEach);
    for (int i = 0; i < Connections * TillsEach; ++i) tillstore::OnlineTills()->FindTill(uint16_t(i + 1), endpoints[size_t(i)]);

    for (auto _ : state) {
        for (auto& s : sims) s->clearRecords();
        QElapsedTimer wall;
        wall.start();
        for (int m = 0; m < perTill; ++m)
            for (const auto& e : endpoints) {
                // Stamped afresh just before each call, so the wait for the send timer is part of
                // the latency.
                const QByteArray msg = stamped();
                tillstore::QueueTillMessage(18, m, 0, e.TillID, int(msg.size()),
                                            reinterpret_cast<const uint8_t*>(msg.constData()), &e, 1, 1);
            }
        // At 20 messages per till each simulator must hold 20 * 5 = 100 records, at 200 it must
        // hold 1000.
        testsupport::waitFor([&] {
            for (auto& s : sims)
                if (size_t(s->records().size()) < size_t(perTill * TillsEach)) return false;
            return true;
        }, 120000);
        // Taken before the latencies are gathered and sorted, so that work does not lower the
        // rate.
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        std::vector<double> latency;
        for (auto& s : sims)
            for (const auto& r : s->records())
                latency.push_back(double(r.atNs) - stampOf(r.message));
        report(state, latency, seconds);
    }
    servers.Stop();
    // The till setting and the activity sink outlive this function, so both are put back for
    // whatever runs next.
    tillstore::SystemSettings().setEthernetTills(0);
    platform::setActivitySink(nullptr);
}

// The same records written straight to loopback sockets, read by the same
// simulators.
void BM_RawSocketSameBytes(benchmark::State& state) {
    const int perTill = int(state.range(0));
    const QHostAddress address = testsupport::nextLoopbackAddress();
    QTcpServer listener;
    listener.listen(address, 0);
    std::vector<std::unique_ptr<testsupport::InterfaceSimulator>> sims;
    std::vector<QTcpSocket*> serverSide;
    // One newConnection signal can stand for several waiting connections, so the loop takes them
    // until none is left.
    QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = listener.nextPendingConnection()) serverSide.push_back(s);
    });
    for (int c = 0; c < Connections; ++c) {
        sims.push_back(std::make_unique<testsupport::InterfaceSimulator>(testsupport::nextLoopbackAddress()));
        sims.back()->connectTo(address, listener.serverPort());
        testsupport::waitFor([&] { return sims.back()->connected(); }, 5000);
    }
    // The send loop indexes serverSide up to Connections - 1, so a shorter list must end the run
    // here.
    if (!testsupport::waitFor([&] { return serverSide.size() == size_t(Connections); }, 30000)) {
        state.SkipWithError(QStringLiteral("%1 of %2 connections accepted")
                                .arg(serverSide.size())
                                .arg(Connections)
                                .toStdString()
                                .c_str());
        return;
    }
    for (auto _ : state) {
        for (auto& s : sims) s->clearRecords();
        QElapsedTimer wall;
        wall.start();
        // The records carry the same message number, type 18 and till numbers as the queued ones.
        // QTcpSocket buffers a write and sends as events are handled, so a latency here includes
        // the time spent in that buffer.
        for (int m = 0; m < perTill; ++m)
            for (int c = 0; c < Connections; ++c)
                for (int t = 0; t < TillsEach; ++t)
                    serverSide[size_t(c)]->write(
                        links::MakeNewTillMessage(uint32_t(m), 0, 18, uint32_t(1 + c * TillsEach + t), true, stamped()));
        testsupport::waitFor([&] {
            for (auto& s : sims)
                if (size_t(s->records().size()) < size_t(perTill * TillsEach)) return false;
            return true;
        }, 120000);
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        std::vector<double> latency;
        for (auto& s : sims)
            for (const auto& r : s->records()) latency.push_back(double(r.atNs) - stampOf(r.message));
        report(state, latency, seconds);
    }
    for (QTcpSocket* s : serverSide) s->deleteLater();
}

} // namespace

// The argument is messages per till: 20 makes a burst of 20,000 and 200 one of 200,000. Real time
// is used because a round is largely waiting, which CPU time would leave out.
BENCHMARK(BM_Interface8885)->Arg(20)->Arg(200)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawSocketSameBytes)->Arg(20)->Arg(200)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
