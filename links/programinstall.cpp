#include "links/programinstall.h"

#include "components/fTillTest.h"
#include "links/dialup.h"
#include "links/ethernetservers.h"
#include "links/fcom.h"
#include "links/ftraffic.h"
#include "links/mainlinks.h"
#include "links/portslots.h"
#include "services/programhooks.h"
#include "tillstore/activetills.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"

namespace links {

void InstallMainLinks() {
    services::ProgramHooks& hooks = services::Hooks();
    hooks.clearPortSlots = [] {
        for (int i = 0; i < PortSlotTable::Count; ++i) PortSlots().set(i, nullptr);
        PortSlots().SetEthernetPortNumber(0);
    };
    hooks.startCommunications = [](int) { return StartCommunications() ? 1 : 0; };
    hooks.closeServers = [] { CloseServers(); };
    hooks.closePorts = [] { ClosePorts(); };
    RegisterTrafficDialog();
    services::MainServices().modemReset = [](int32_t slot) { ResetAutoAnswer(slot); };

    PortServices& services = portServices();
    services.showPortStatus = [](int slot) { ShowPortStatus(slot); };
    services.salesIntakeOn = [] { return tillstore::SystemSettings().salesIntake() != 0; };
    services.forEachOnlineTill = [](const std::function<void(int, uint16_t, const TTapiDevice*)>& visit) {
        const tillstore::TActiveTills* online = tillstore::OnlineTills();
        if (!online) return;
        int index = 0;
        tillstore::SRMStruct entry;
        while (online->GetNext(index, entry)) {
            const TBKelvoNet2* port = PortSlots().at(entry.Port);
            visit(entry.Port, entry.TillID, port ? port->TapiDevice : nullptr);
        }
    };
    services.tillHasUnsentSales = [](uint16_t tillId) {
        uint8_t* record = nullptr;
        tillstore::FindTillRecord(record, tillId);
        return record &&
               tillstore::TillStruct(platform::ByteView(record, tillstore::TillStruct::Size)).dSaleCounter() != 0;
    };
}

void InstallIntoProgram() {
    InstallEthernetLinks();
    InstallMainLinks();
    // A full reset of an online till drops what is queued for it on its port
    // first (the port's status panel follows), in either mode.
    tillstore::setTillResetHook([](uint16_t tillId) {
        tillstore::SRMStruct endpoint;
        tillstore::TActiveTills* online = tillstore::OnlineTills();
        if (!online || !online->FindTill(tillId, endpoint)) return;
        if (TBKelvoNet2* port = PortSlots().at(endpoint.Port)) port->DeviceDeQueue(tillId, &endpoint);
    });
    // The till test window reaches the port objects of the slots.
    components::TillTestLinkServices& t = components::TillTestLinks();
    t.portOfSlot = [](int slot) -> std::optional<components::TillTestPort> {
        const TBKelvoNet2* port = PortSlots().at(slot);
        if (!port) return std::nullopt;
        const bool ethernet = port->PortKind == TBKelvoNet2::EthernetKind;
        return components::TillTestPort{ethernet, ethernet ? 0 : int(port->GetComPort())};
    };
    t.dropQueued = [](int, uint16_t tillId, uint8_t kind, const tillstore::SRMStruct& endpoint) {
        if (TBKelvoNet2* port = PortSlots().at(endpoint.Port)) port->DeviceTagDeQueue(tillId, kind, &endpoint);
    };
}

} // namespace links
