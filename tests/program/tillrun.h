#pragma once
// The real program serving one simulated till interface on its 8885 server:
// the settings block's Ethernet-till switch on, the server on a loopback
// address of its own and an ephemeral port, the interface connected from
// another address. The records the program sends back, its journals and its
// stored files are what the tests look at.
//
// Main thread of the test; the simulator runs on the test's event loop.

#include <gtest/gtest.h>
#include <memory>
#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>

#include "platform/settings.h"
#include "tests/program/programrun.h"
#include "tests/program/projectversion.h"
#include "tests/support/interfacesim.h"
#include "tests/support/loopback.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/systemsettings.h"

namespace programtest {

class TillInterfaceRun : public ::testing::Test {
protected:
    void SetUp() override {
        exe = programPath();
        ASSERT_TRUE(programFound(exe));
        ASSERT_TRUE(runtime.isValid());
        home = std::make_unique<testsupport::TempProgramFolder>();
        platform::SettingsStore::reset();
        tillstore::SystemSettingsStruct block;
        block.SetDefaults();
        block.setEthernetTills(1);
        block.setSalesIntake(1);
        configure(block);
        ASSERT_TRUE(tillstore::SaveSystemSettings(block));
        server = testsupport::nextLoopbackAddress();
        {
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(server, 0));
            port = probe.serverPort();
        }
        const QString key = "Software\\Kelvo POS\\Corvix\\System Settings";
        platform::SettingsStore::machine().writeString(key, "EthernetInterfaceAddress", server.toString());
        platform::SettingsStore::machine().writeInteger(key, "EthernetInterfacePort", port);
        configureMachine();
        platform::SettingsStore::reset();
    }
    void TearDown() override {
        sim.reset();
        run.reset();
        platform::SettingsStore::reset();
        home.reset();
    }

    // What a test adds to the settings block or the machine settings before
    // the program starts.
    virtual void configure(tillstore::SystemSettingsStruct&) {}
    virtual void configureMachine() {}

    // Starts the program and connects the interface.
    void start(const QStringList& environment = {}) {
        run = std::make_unique<ProgramRun>(exe, home->path(), runtime.path(), QStringList(), environment);
        ASSERT_TRUE(run->started());
        ASSERT_TRUE(journalHas(home->path(), "Corvix Startup, version " + projectVersion())) << stderrText();
        sim = std::make_unique<testsupport::InterfaceSimulator>(testsupport::nextLoopbackAddress());
        ASSERT_TRUE(connectWhileStarting(*sim, server, port)) << stderrText();
        ASSERT_TRUE(journalHas(home->path(), "Ethernet Up" + sim->localAddress().toString())) << stderrText();
    }

    // Ends the program in order; its files are then complete.
    void stop() {
        ASSERT_EQ(run->terminate(), 0) << stderrText();
    }

    std::string stderrText() { return run ? run->process().readAllStandardError().toStdString() : std::string(); }

    // Messages the program sent to the till, but for the information
    // request ('R') a till it has no record of is asked when it comes up.
    QList<QByteArray> messagesTo(uint16_t tillId) const {
        QList<QByteArray> out;
        for (const auto& r : sim->records())
            if (r.kind == 9 && r.tillId == tillId && r.message != QByteArray("R")) out.append(r.message);
        return out;
    }
    bool waitForMessages(uint16_t tillId, int n, int ms = testsupport::WaitLimitMs) const {
        return testsupport::waitFor([&] { return messagesTo(tillId).size() >= n; }, ms);
    }

    // Today's main audit journal.
    QByteArray auditJournal() const {
        const QStringList files = QDir(home->path()).entryList({"*.ajl"}, QDir::Files);
        return files.isEmpty() ? QByteArray() : fileOf(home->path() + files.first());
    }
    QString activityJournal() const { return journalOf(home->path()); }

    QString exe;
    QTemporaryDir runtime;
    std::unique_ptr<testsupport::TempProgramFolder> home;
    QHostAddress server;
    quint16 port = 0;
    std::unique_ptr<ProgramRun> run;
    std::unique_ptr<testsupport::InterfaceSimulator> sim;
};

} // namespace programtest
