/*
 * Multiplies the stored offset of a till's interface address by the number of its live connections
 * on the two till servers.
 */
#include "updates/lineoffsets.h"

#include "links/ethernetlinks.h"
#include "tillstore/devicerecords.h"
#include "updates/storewalk.h"

namespace updates {

int EcmTimeOffset(const QString& address) {
    int offset = 0;
    ForEachStored<tillstore::ECMStruct>(tillstore::StoreKind::ECM, [&](const tillstore::ECMStruct& ecm) {
        // Answering true moves on to the next record, so the first one with an id and this address
        // decides.
        if (ecm.ecmId() == 0 || tillstore::ipText(ecm.bytes(), tillstore::ECMStruct::StaticIP) != address) return true;
        offset = ecm.timeOffset();
        return false;
    });
    return offset;
}

int LinkLineTimeOffsets::OffsetMinutes(const SRMStruct& endpoint) const {
    const PortSlotLine line = PortSlotOf(&endpoint);
    if (!line.present || !line.ethernet || endpoint.Socket.Address.isEmpty()) return 0;
    int live = 0;
    for (tillstore::EthernetServerKind server : {tillstore::esInterface, tillstore::esThreaded})
        links::EthernetConnections().forEach(server, [&](links::EthernetConnection& c) {
            if (c.Tag == 0 && c.peerAddress() == endpoint.Socket.Address) ++live;
        });
    // All counted connections share one address, so the product equals their sum: two connections
    // at 60 give 120.
    return live == 0 ? 0 : live * EcmTimeOffset(endpoint.Socket.Address);
}

} // namespace updates
