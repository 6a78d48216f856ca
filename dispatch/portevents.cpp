/*
 * Binds a port slot's three callbacks to the dispatch functions, so that frames and send outcomes
 * arrive there with the slot's Tag. An incoming frame is checked against its own length byte
 * before its payload is passed on.
 */
#include "dispatch/portevents.h"

#include "dispatch/incoming.h"
#include "dispatch/sendresults.h"
#include "links/fcom.h"
#include "links/knframe.h"

namespace dispatch {

void AttachPortEvents(links::TBKelvoNet2& slot) {
    links::TBKelvoNet2* port = &slot;
    // The handlers keep a pointer to the slot and read its Tag when an event fires, so the slot
    // has to outlive them.
    slot.OnMessage = [port](links::TKelvoNet2*, const QByteArray& raw) {
        namespace kf = links::knframe;
        if (raw.size() < kf::TillOverhead) return;
        // A length byte of 0 stands for MaxPayload bytes; the next check drops a frame that holds
        // less than it states.
        const int length = uint8_t(raw[kf::TillLengthAt]) == 0 ? kf::MaxPayload : uint8_t(raw[kf::TillLengthAt]);
        if (raw.size() < kf::TillTypeAt + length) return;
        const uint16_t id = uint16_t(uint8_t(raw[kf::TillDeviceAt]) | (uint8_t(raw[kf::TillDeviceAt + 1]) << 8));
        TillMessageReceived(port->Tag, id, reinterpret_cast<const uint8_t*>(raw.constData()) + kf::TillTypeAt, length,
                            0, QString());
    };
    slot.OnSendOK = [port](links::TKelvoNet2*, uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceID,
                           uint32_t lowLag, uint32_t highLag) {
        TillMessageSent(port->Tag, int(tag), dbTag, int(typeTag), deviceID, lowLag, highLag, 0, QString());
    };
    slot.SetOnSendFail([port](links::TKelvoNet2*, uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceID,
                              int32_t reason) {
        TillSendFailed(port->Tag, int(tag), dbTag, int(typeTag), deviceID, reason);
    });
}

} // namespace dispatch
