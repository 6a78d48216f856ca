/*
 * Turns a till's coming up or going down into a journal line and a change to the online-till list.
 * Coming up registers the till's endpoint, then looks up its record and queues an information
 * request to a till that has none. Going down reads the endpoint back from the list to find the
 * port that must dequeue the till. The list and the sink may both be absent, and their steps are
 * then skipped.
 */
#include "links/tillevents.h"

#include "platform/hooks.h"

#include "links/fcom.h"
#include "links/portslots.h"
#include "platform/activity.h"
#include "platform/clock.h"
#include "tillstore/activetills.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"
#include "tillstore/tilltexts.h"

namespace links {

namespace {
platform::ObjectHook<TillEventSink> installedSink{"links.tillEventSink"};

} // namespace

void InstallTillEventSink(TillEventSink* sink) { installedSink.install(sink); }
TillEventSink* tillEventSink() { return installedSink.get(); }

void TillDeviceUp(int port, uint16_t tillId, const QString& address, uint8_t slot,
                  const tillstore::EthernetSocket& route) {
    if (tillId == 0) return;
    platform::postJournalOnly(QStringLiteral("%1 Device Up, Port %2, %3, Device %4")
                                  .arg(platform::tickCount())
                                  .arg(address)
                                  .arg(slot)
                                  .arg(tillId));
    // Only Server and Connection come from route; address and slot come from the arguments, so a
    // default route still leaves both filled in.
    tillstore::SRMStruct endpoint;
    endpoint.TillID = tillId;
    endpoint.Port = int16_t(port);
    endpoint.Socket.Address = address;
    endpoint.Socket.Slot = slot;
    endpoint.Socket.Server = route.Server;
    endpoint.Socket.Connection = route.Connection;
    if (tillstore::TActiveTills* online = tillstore::OnlineTills())
        online->TillOnline(endpoint, tillId, int16_t(port), false, slot, address, route);
    uint8_t* record = nullptr;
    tillstore::FindTillRecord(record, tillId);
    // A record whose till ID is 0 counts as unknown too; the null test must come first, as the
    // view reads through the pointer.
    const bool known = record && tillstore::TillStruct(platform::ByteView(record, tillstore::TillStruct::Size)).tillId() != 0;
    if (!known) {
        const uint8_t getInformation = 'R';
        tillstore::QueueTillMessage(0, 0, 0, tillId, 1, &getInformation, &endpoint, 0, 1);
    }
    if (!tillstore::SqlModeActive())
        if (TillEventSink* sink = tillEventSink()) sink->SyncTillUpdateFlags(record);
}

void TillDeviceDown(uint16_t tillId) {
    platform::postJournalOnly(QStringLiteral("Device Down %1").arg(tillId));
    tillstore::TActiveTills* online = tillstore::OnlineTills();
    tillstore::SRMStruct endpoint;
    // The lookup must precede TillOffline: for a till listed on port 3, endpoint.Port becomes 3
    // and selects the object that dequeues it.
    if (online && online->FindTill(tillId, endpoint)) {
        if (TBKelvoNet2* port = PortSlots().at(endpoint.Port)) {
            port->DeviceDeQueue(tillId, &endpoint);
            RefreshPortStatus(port->Tag);
        }
    }
    if (online) online->TillOffline(tillId);
}

void RefreshPortStatus(int slot) {
    if (!PortSlots().at(slot)) return;
    // The callback is optional; while none is set, the panel is left as it is.
    if (const auto& show = portServices().showPortStatus) show(slot);
}

} // namespace links
