/*
 * Takes in messages from the tills and either deals with them at once or puts them in the process
 * queue. TillMessageReceived moves to the main thread, wraps the bytes in a Process_Struct, counts
 * the traffic and sets a priority before it chooses by type. The handheld and snapshot helpers
 * answer false to leave a message to the queue, while presence, cold-boot, peripheral and most
 * card messages end here. Card requests also advance the reference counter in the till's stored
 * record.
 */
#include "dispatch/incoming.h"

#include <memory>

#include "dispatch/families.h"
#include "dispatch/messagetypes.h"
#include "dispatch/peripheral.h"
#include "dispatch/processqueue.h"
#include "dispatch/processstruct.h"
#include "dispatch/replies.h"
#include "links/fsalestats.h"
#include "platform/clock.h"
#include "platform/mainthread.h"
#include "tillstore/activetills.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"

namespace dispatch {

using tillstore::SRMStruct;
using tillstore::TillStruct;

namespace {
constexpr uint16_t CardRangeFirst = 0xF000, CardRangeLast = 0xF100, CardTextRequest = 0xF00D;
constexpr int CardAttempts = 5;

QString ticks() { return QString::number(platform::tickCount()); }

bool knownTill(uint16_t tillId, SRMStruct& ep) {
    tillstore::TActiveTills* online = tillstore::OnlineTills();
    return online && online->FindTill(tillId, ep);
}

// Both ends belong to the range: 0xF100 is a card code, 0xF101 is not.
bool cardCode(uint16_t code) { return code >= CardRangeFirst && code <= CardRangeLast; }

void startCardRequest(const Process_Struct& msg) {
    const uint16_t tillId = uint16_t(msg.TillID);
    CardRequest req;
    if (tillstore::TActiveTills* online = tillstore::OnlineTills())
        online->TillOnline(req.Endpoint, tillId, int16_t(msg.Port), true, msg.Slot, msg.Address);
    req.TillID = tillId;
    uint8_t* p = nullptr;
    if (tillstore::ProcessTillStore()) tillstore::FindTillRecord(p, tillId);
    // The request takes the stored reference and the record moves on by one: with 41 stored, the
    // request gets 41 and the record 42. This happens once, before the attempts below, so a retry
    // keeps its number. A till without a record uses 0.
    if (p) {
        const TillStruct till(platform::ByteView(p, TillStruct::Size));
        req.Reference = till.cardReference();
        till.setCardReference(req.Reference + 1);
    }
    // The type byte is not part of the payload. A message of 120 bytes just fits with 119; one of
    // 150 keeps its first 119 bytes and is marked oversized.
    const int payload = msg.Length > 1 ? msg.Length - 1 : 0;
    req.Payload = QByteArray(reinterpret_cast<const char*>(msg.Data + 1), std::min(payload, CardRequest::PayloadLimit));
    req.Oversized = payload > CardRequest::PayloadLimit;
    CardApproval* cards = Cards();
    if (!cards) {
        PostUnhandled(msg, QStringLiteral("card approval"));
        return;
    }
    // The attempts follow each other without a pause, and the first that does not throw ends the
    // function. The Ref# in the journal line is the word at d[3] of the message, not the counter
    // in req.Reference.
    for (int attempt = 0; attempt < CardAttempts; ++attempt) {
        // An oversized request runs no thread: the card family refuses it
        // and journals the refusal itself.
        if (!req.Oversized)
            platform::postJournalOnly(
                ticks() + QStringLiteral(", Till#%1, Ref#%2 About to run CC thread").arg(tillId).arg(msg.u16(3)));
        try {
            cards->StartCardRequest(req);
            return;
        } catch (...) {
            platform::postJournalOnly(QStringLiteral("CC thread raised an exception"));
        }
    }
    platform::postJournalOnly(QStringLiteral("CC thread raised to many exceptions"));
}

// Answers true when the message was dealt with here (and is not queued).
bool stockHandheld(const Process_Struct& msg) {
    const uint16_t tillId = uint16_t(msg.TillID);
    const uint8_t kind = msg.Data[1];
    SRMStruct ep;
    switch (kind) {
    case 5:
    case 6:
    case 7:
    case 8: {
        // A request from a till that is not online is dropped: true keeps it out of the queue.
        if (!knownTill(tillId, ep)) return true;
        UpdateEngine* u = Updates();
        bool served = false;
        if (u && kind == 5) {
            Process_Struct copy = msg;
            // A kind 5 message shorter than 8 bytes counts as having 0 for its second value. The
            // change is made in a copy because the message is const.
            if (copy.Length < 8) copy.setU16(4, 0);
            served = u->StockHandheldRequest(kind, copy.u16(2), copy, copy.u16(4), ep);
        } else if (u) {
            served = u->StockHandheldRequest(kind, 0, msg, 0, ep);
        }
        if (!served) PostUnhandled(msg, QStringLiteral("update engine"));
        return true;
    }
    case 10:
        // The update is added before the engine is asked to look for updates. This kind needs no
        // endpoint, so the till is not looked up.
        Office().AddTillUpdate(tillId, 12, true, QString(), 0);
        if (UpdateEngine* u = Updates(); !u || !u->RequestUpdates()) PostUnhandled(msg, QStringLiteral("update engine"));
        return true;
    default:
        return false;
    }
}

bool snapshot(const Process_Struct& msg) {
    const uint16_t tillId = uint16_t(msg.TillID);
    SRMStruct ep;
    // Other messages of this type, and snapshots from a till that is not online, go on to the
    // queue.
    if (msg.Data[1] != 0x08 || msg.Data[2] != 0xFF || !knownTill(tillId, ep)) return false;
    UpdateEngine* u = Updates();
    const uint16_t chunk = msg.u16(3);
    // Chunk 0 is the header with the picture's size and format; later chunks carry data from d[5],
    // so a message of 205 bytes holds 200. A chunk the engine declines gets neither an
    // acknowledgement nor a journal line.
    if (chunk == 0) {
        if (!u || !u->ShowSnapshot(tillId, msg.u16(7), msg.u16(9), msg.Data[11], msg.u16(5))) {
            PostUnhandled(msg, QStringLiteral("update engine"));
            return true;
        }
        SendReply(tillId, ep, {0x81, 0x08}, 2);
    } else if (!u) {
        PostUnhandled(msg, QStringLiteral("update engine"));
    } else if (u->AddSnapshotChunk(tillId, chunk, msg.Data + 5, msg.Length > 5 ? msg.Length - 5 : 0)) {
        SendReply(tillId, ep, {0x81, 0x08}, 2);
    }
    return true;
}
} // namespace

void ColdBootNotice(Process_Struct& msg) {
    // The build is the word at d[9], so a message shorter than 11 bytes is given build 0.
    if (msg.Length < 11) msg.setU16(9, 0);
    const uint16_t tillId = uint16_t(msg.TillID);
    uint8_t* p = nullptr;
    if (tillstore::ProcessTillStore()) tillstore::FindTillRecord(p, tillId);
    // Stands in for the record of an unknown till, so that its version can still be formatted for
    // the activity line; it is discarded afterwards.
    std::vector<uint8_t> scratch(TillStruct::Size, 0);
    const TillStruct till(p ? platform::ByteView(p, TillStruct::Size) : platform::ByteView(scratch.data(), scratch.size()));
    if (p) {
        till.setUpdate(tillstore::ukCodeReset, 0);
        till.setLastSaleNumber(0);
    }
    till.setCodeVersion(msg.u16(1));
    till.setBuild(msg.u16(9));
    const QString line =
        QStringLiteral("%1 %2 (v%3)").arg(QStringLiteral("cold boot")).arg(tillId).arg(tillstore::FormatTillCodeVersion(till));
    // Version and build go as one number with the build in the high word: version 601 and build 2
    // give 601 + 131072 = 131673.
    if (tillstore::SqlModeActive())
        Office().TillInformationSet(tillId, {QString::number(uint32_t(msg.u16(1)) + 65536u * msg.u16(9)), QString(),
                                             QString(), QString(), QString(), QString(), QString()});
    tillstore::PostActivityLine(line, platform::Ordinary);
}

void TillMessageReceived(int portSlot, uint32_t tillId, const uint8_t* data, int length, uint8_t slot,
                         const QString& address) {
    if (!platform::isMainThread()) {
        const QByteArray copy(reinterpret_cast<const char*>(data), std::max(length, 0));
        // The lambda captures by reference, the local copy included, so it has to finish before
        // runOnMain returns.
        platform::runOnMain([&] {
            TillMessageReceived(portSlot, tillId, reinterpret_cast<const uint8_t*>(copy.constData()), int(copy.size()),
                                slot, address);
        });
        return;
    }
    auto msg = std::make_unique<Process_Struct>(tillId, data, length, portSlot, slot, address);
    const uint8_t type = msg->type();
    const uint16_t till = uint16_t(tillId);

    bool countsAsSale = false;
    if (type == tmSaleRecord) {
        countsAsSale = msg->Data[5] == 0;
        platform::postJournalOnly(ticks() + QStringLiteral("Push Sale %1 Sale ID %2, RawItems %3, RawItems %4")
                                                .arg(tillId)
                                                .arg(msg->u16(1))
                                                .arg(msg->u16(3))
                                                .arg(msg->Data[3]));
    }
    // Counted before any return below, so a sale dropped while intake is off and messages answered
    // here are in the figures too.
    if (links::TTraffic* traffic = links::Traffic()) traffic->Count(till, countsAsSale);

    int priority = 0;
    if (type == tmFunctionRequest) {
        // Card codes get priority 2, but of these only 0xF00D reaches the queue; the others are
        // started directly in the switch.
        if (cardCode(msg->u16(1))) {
            priority = 2;
            platform::postJournalOnly(ticks() + QStringLiteral(" Push CC Msg"));
        } else {
            priority = 1;
        }
    } else if (type == tmSaleRecord && tillstore::SystemSettings().salesIntake() == 0) {
        platform::postJournalOnly(
            QStringLiteral("Sale dropped while sales intake is off, Till %1 Sale ID %2").arg(tillId).arg(msg->u16(1)));
        return;
    }

    SRMStruct ep;
    switch (type) {
    case tmPresence:
        if (knownTill(till, ep)) SendReply(till, ep, {0x8A}, 2);
        return;
    case tmStockHandheld:
        if (stockHandheld(*msg)) return;
        break;
    case tmSnapshot:
        if (snapshot(*msg)) return;
        break;
    case tmFunctionRequest:
        if (cardCode(msg->u16(1)) && msg->u16(1) != CardTextRequest) {
            startCardRequest(*msg);
            return;
        }
        break;
    case tmColdBoot:
        ColdBootNotice(*msg);
        return;
    case tmPeripheral:
        HandlePeripheralMessage(*msg);
        return;
    default:
        break;
    }
    // The message has been moved from by now, so the journal line uses the type read earlier and
    // the till ID parameter.
    if (!PushToProcessQueue(std::move(msg), priority))
        platform::postJournalOnly(
            QStringLiteral("No message processing, message type %1 of till %2 dropped").arg(type).arg(tillId));
}

} // namespace dispatch
