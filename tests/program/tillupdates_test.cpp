#include <gtest/gtest.h>
#include <QTcpServer>
#include <QTemporaryDir>

#include "platform/settings.h"
#include "tests/program/programrun.h"
#include "tests/support/interfacesim.h"
#include "tests/support/loopback.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/liststruct.h"
#include "tillstore/programvalues.h"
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
        if (exe.isEmpty()) GTEST_SKIP() << "CORVIX_TEST_BINARY_DIR is set by ctest";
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
    int32_t storedTillCounter() {
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        tillstore::Record<tillstore::TillStruct> till;
        till.setTillId(TillId);
        tillstore::GetTillRecord(till);
        const int32_t counter = till.tillId() == TillId ? till.update(tillstore::ukTill) : -1;
        tillstore::RecordStores::install(nullptr);
        return counter;
    }

    // Connects an interface to the running program and brings the till up.
    std::unique_ptr<InterfaceSimulator> bringTillUp() {
        auto sim = std::make_unique<InterfaceSimulator>(testsupport::nextLoopbackAddress());
        sim->connectTo(server, port);
        // The server listens once the main window has started communications.
        if (!waitFor([&] { return sim->connected(); }, 3000)) {
            sim = std::make_unique<InterfaceSimulator>(testsupport::nextLoopbackAddress());
            sim->connectTo(server, port);
            EXPECT_TRUE(waitFor([&] { return sim->connected(); }, 10000));
        }
        sim->deviceUp(TillId, 1);
        return sim;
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
    {
        ProgramRun run(exe, home.path(), runtime.path());
        ASSERT_TRUE(run.started());
        auto sim = bringTillUp();
        ASSERT_TRUE(waitFor([&] { return seriesClosed(*sim); }, 15000))
            << run.process().readAllStandardError().toStdString();
        const auto series = tillSeries(*sim);
        EXPECT_GT(series.size(), 1);
        for (int i = 0; i + 1 < series.size(); ++i) EXPECT_EQ(series[i].count, uint32_t(i + 1));
        EXPECT_FALSE(sim->protocolError());
        // The day's time synchronisation comes first, 'p' 06.
        ASSERT_FALSE(sim->records().isEmpty());
        EXPECT_EQ(sim->records().first().message.left(2), QByteArray("p\x06", 2));
        ASSERT_EQ(run.terminate(), 0);
    }
    EXPECT_EQ(storedTillCounter(), 2) << "sent, waiting for the till's confirmation";

    {
        ProgramRun run(exe, home.path(), runtime.path());
        ASSERT_TRUE(run.started());
        auto sim = bringTillUp();
        ASSERT_TRUE(waitFor([&] { return seriesClosed(*sim); }, 15000))
            << run.process().readAllStandardError().toStdString();
        for (const auto& r : tillSeries(*sim)) sim->sent(r.count, r.dbTag, r.type, TillId, 1, 5, 5);
        ASSERT_TRUE(journalHas(home.path(), "Till update to Front Bar(#7)")) << journalOf(home.path()).toStdString();
        ASSERT_EQ(run.terminate(), 0);
    }
    EXPECT_EQ(storedTillCounter(), 0);
}
