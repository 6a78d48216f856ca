#pragma once
// What the Ethernet server tests share: a temporary program folder, a
// recording till event sink, the links installed as at start-up, a loopback
// address of the test's own, the servers once started and the simulators the
// test connects. Each test class writes its own settings after SetUp.

#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>
#include <QHostAddress>

#include "links/ethernetservers.h"
#include "links/mainlinks.h"
#include "links/tillevents.h"
#include "platform/activity.h"
#include "platform/settings.h"
#include "services/programhooks.h"
#include "tillstore/activetills.h"
#include "tillstore/systemsettings.h"
#include "tests/support/loopback.h"
#include "tests/support/tempfolder.h"
#include "tests/support/tillsink.h"

namespace linkstest {

inline const QString SystemKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");

template <class Simulator>
class EthernetServersTest : public ::testing::Test {
protected:
    testsupport::TempProgramFolder home;
    testsupport::RecordingSink sink;
    QHostAddress address = testsupport::nextLoopbackAddress();
    std::unique_ptr<links::EthernetServers> servers;
    std::vector<std::unique_ptr<Simulator>> sims;

    void SetUp() override {
        platform::SettingsStore::reset();
        platform::setActivitySink(nullptr);
        platform::takeUnsunkActivity();
        links::InstallEthernetLinks();
        links::InstallTillEventSink(&sink);
    }
    void TearDown() override {
        sims.clear();
        servers.reset();
        links::InstallTillEventSink(nullptr);
        tillstore::SystemSettings().setEthernetTills(0);
        platform::takeUnsunkActivity();
    }
    // The link settings are read first, as the start of communications does.
    void startServers() {
        links::ReadLinkSettings();
        servers = std::make_unique<links::EthernetServers>();
        servers->Start();
    }
    // A new simulator, made of args, connecting to port on the test's address.
    template <class... Args>
    Simulator& addSim(quint16 port, Args&&... args) {
        sims.push_back(std::make_unique<Simulator>(std::forward<Args>(args)...));
        sims.back()->connectTo(address, port);
        return *sims.back();
    }
    static bool online(uint16_t till) {
        tillstore::SRMStruct e;
        return tillstore::OnlineTills()->FindTill(till, e);
    }
    // Queues a message for an online till as the dispatch does.
    static bool queueFor(uint16_t till, const QByteArray& message, int type, int count, int dbTag) {
        tillstore::SRMStruct e;
        if (!tillstore::OnlineTills()->FindTill(till, e)) return false;
        return tillstore::QueueTillMessage(type, count, dbTag, till, int(message.size()),
                                           reinterpret_cast<const uint8_t*>(message.constData()), &e, 1, 1);
    }
};

} // namespace linkstest
