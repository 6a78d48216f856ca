#include "links/ethernetservers.h"

#include <QTimer>

#include "links/connectionlines.h"
#include "links/ecmserver.h"
#include "links/ethernetlinks.h"
#include "links/fcom.h"
#include "links/mainlinks.h"
#include "links/portslots.h"
#include "links/tcpipserver.h"
#include "links/wtcpipserver.h"
#include "platform/activity.h"
#include "platform/settings.h"
#include "services/programhooks.h"
#include "tillstore/activetills.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilltexts.h"

namespace links {

namespace {
EthernetRouter router;
} // namespace

EthernetServers::EthernetServers() : timer2_(new QTimer(this)) {
    timer2_->setTimerType(Qt::PreciseTimer);
    timer2_->setInterval(Timer2Interval);
    connect(timer2_, &QTimer::timeout, this, &EthernetServers::Timer2Timer);
}

EthernetServers::~EthernetServers() {
    Stop();
    if (ethernetSlot_ && PortSlots().at(ethernetSlot_->Tag) == ethernetSlot_.get()) {
        PortSlots().set(ethernetSlot_->Tag, nullptr);
        PortSlots().SetEthernetPortNumber(0);
    }
}

void EthernetServers::Start() {
    if (!tillstore::OnlineTills()) {
        // Until the start of communications makes them with their services,
        // the tills that come up are kept in lists made here. Once installed
        // they belong to the program, which frees them with the main window.
        auto* seen = new tillstore::TActiveTills(tillstore::TActiveTills::SeenList);
        tillstore::TActiveTills::Setup setup;
        setup.seenTills = seen;
        tillstore::InstallActiveTills(new tillstore::TActiveTills(tillstore::TActiveTills::OnlineList, setup), seen);
    }
    PortSlotTable& table = PortSlots();
    if (table.EthernetSlot() < 0) {
        int e = 0;
        while (e < PortSlotTable::Count && table.at(e)) ++e;
        if (e < PortSlotTable::Count) {
            ethernetSlot_ = std::make_unique<TBKelvoNet2>();
            ethernetSlot_->PortKind = TBKelvoNet2::EthernetKind;
            ethernetSlot_->Tag = e;
            table.set(e, ethernetSlot_.get());
            table.SetEthernetPortNumber(e + 1);
        }
    }
    Stop();
    const auto window = platform::SettingsStore::machine().readInteger(
        QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings"), QStringLiteral("ConnectionLinesWindow"));
    connectionLines().Reset(window && *window > 0 ? uint32_t(*window) : ConnectionLines::DefaultWindowMs);
    const auto failed = [](const char* server, const QString& error) {
        platform::postActivity(QStringLiteral("Exception opening %1: ").arg(QLatin1String(server)) + error,
                               platform::Listed);
    };
    QString error;
    if (tillstore::SystemSettings().ethernetTills() != 0) {
        if (!tcpip_) tcpip_ = std::make_unique<TTCPIPServer>();
        if (!tcpip_->Listen(TTCPIPServer::OptionsFromSettings(), error)) failed("TCPIPServer", error);
        if (!wtcpip_) wtcpip_ = std::make_unique<TWTCPIPServer>();
        if (!wtcpip_->Listen(TWTCPIPServer::OptionsFromSettings(), error)) failed("WTCPIPServer", error);
    }
    // The ECM switches as the start of communications read them.
    const LinkSettings& links = CommunicationSettings();
    if (links.supportEcms) {
        if (!ecm_) ecm_ = std::make_unique<TWEZUZuvuro>();
        TWEZUZuvuro::Options options = TWEZUZuvuro::OptionsFromSettings();
        options.ecmCount = links.ecmCount;
        options.allowNewEcms = links.allowNewEcms;
        if (!ecm_->Listen(options, error)) failed("WEZUZuvuro", error);
        if (!discovery_) discovery_ = std::make_unique<TEcmDiscovery>(*ecm_);
        if (!discovery_->Listen(TEcmDiscovery::OptionsFromSettings(), error)) failed("BroadcastSocketServer", error);
    }
    timer2_->start();
}

void EthernetServers::Stop() {
    timer2_->stop();
    if (tcpip_) tcpip_->Close();
    if (wtcpip_) wtcpip_->Close();
    if (discovery_) discovery_->Close();
    if (ecm_) ecm_->Close();
    // What was held back is journalled before the servers are gone.
    connectionLines().EndWindow();
}

void EthernetServers::Timer2Timer() {
    timer2_->stop();
    try {
        if (wtcpip_) wtcpip_->Pump();
        if (ecm_) ecm_->Watchdog();
        connectionLines().Flush();
    } catch (const std::exception& e) {
        platform::postActivity(QStringLiteral("Exception in Timer2: ") + QString::fromLocal8Bit(e.what()),
                               platform::Listed);
    }
    timer2_->start();
}

EthernetServers& Ethernet() {
    static EthernetServers* servers = new EthernetServers();
    return *servers;
}

void InstallEthernetLinks() {
    tillstore::InstallTillMessageQueue(&router);
    PortServices& services = portServices();
    services.ethernetSlot = [] { return PortSlots().EthernetSlot(); };
    services.dequeueEthernetTill = [](uint16_t tillId, const tillstore::SRMStruct* endpoint, int extra) {
        DequeueEthernetTill(tillId, endpoint, extra);
    };
    services.dequeueEthernetTillKind = [](uint16_t tillId, uint8_t kind, const tillstore::SRMStruct* endpoint,
                                          int extra) { DequeueEthernetTillKind(tillId, kind, endpoint, extra); };
    services.clearAllEthernetQueues = [] { ClearAllEthernetQueues(); };
}

} // namespace links
