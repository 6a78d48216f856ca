// The 8885 dispatch of the results the till interface sends back: the
// stream is framed as the interface server frames it, and every failure
// (kind 7) and confirmation (kind 8) record goes to the dispatch as the
// links hand it over, against a till store that holds tills 1, 2 and 65535
// (one online). Nothing the interface sends may take the dispatch outside a
// record: an exception that leaves it is a fault (the server would journal
// "Exception in ClientDataAvailable").
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>
#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>

#include "dispatch/sendresults.h"
#include "links/ethernetframe.h"
#include "platform/activity.h"
#include "platform/programfolder.h"
#include "links/ethernetrecord.h"
#include "tillstore/activetills.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tilltexts.h"
#include "tillstore/tillrecords.h"

namespace {

// Queued messages are dropped: the routing belongs to the links.
class NoQueue : public tillstore::TillMessageQueue {
public:
    bool QueueTillMessage(int, int, int, uint16_t, int, const uint8_t*, const tillstore::SRMStruct*, int,
                          int) override {
        return true;
    }
};

struct Site {
    Site() {
        if (!qApp) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            static int argc = 1;
            static char name[] = "dispatch_fuzz";
            static char* argv[] = {name, nullptr};
            app = std::make_unique<QApplication>(argc, argv);
        }
        platform::setProgramFolder(folder.path() + '/');
        tillstore::SystemSettings().SetDefaults();
        tillstore::SystemSettings().setSalesIntake(1);
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        seen = std::make_unique<tillstore::TActiveTills>(tillstore::TActiveTills::SeenList);
        online = std::make_unique<tillstore::TActiveTills>(tillstore::TActiveTills::OnlineList);
        online->setSeenTills(seen.get());
        tillstore::InstallActiveTills(online.get(), seen.get());
        tillstore::InstallTillMessageQueue(&queue);
        for (uint16_t id : {uint16_t(1), uint16_t(2), uint16_t(65535)}) {
            std::vector<uint8_t> rec(tillstore::TillStruct::Size, 0);
            tillstore::TillStruct t(platform::ByteView(rec.data(), rec.size()));
            t.setTillId(id);
            t.SetDefaults();
            t.SetDeviceType(id == 2 ? 12 : 1);
            tillstore::ProcessTillStore()->AddRecord(rec.data(), rec.data(), true);
        }
        tillstore::SRMStruct ep;
        online->TillOnline(ep, 65535, 0, false, 0, QString());
    }
    std::unique_ptr<QApplication> app;
    QTemporaryDir folder;
    NoQueue queue;
    std::unique_ptr<tillstore::TActiveTills> seen, online;
};

void deliver(const links::EthernetInRecord& r) {
    switch (r.kind) {
    case links::inrecord::SendFailed:
        dispatch::TillSendFailed(0, int(r.count), r.dbTag, int(r.type), r.tillId, r.failCode);
        break;
    case links::inrecord::Sent:
        dispatch::TillMessageSent(0, int(r.count), r.dbTag, int(r.type), r.tillId, r.linkTime, r.replyTime,
                                  r.slotByte, QString());
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Site site;
    links::EthernetFrameBuffer frame(links::Dialect::Current);
    size_t pos = 0;
    while (pos < size) {
        const auto step = frame.feed(data, size, pos);
        if (step == links::EthernetFrameBuffer::Step::FramingError) break;
        if (step != links::EthernetFrameBuffer::Step::Record) continue;
        try {
            deliver(links::DecodeInRecord(links::Dialect::Current, 0, frame.record()));
        } catch (const std::exception&) {
            __builtin_trap();
        }
    }
    // The lines the dispatch posted are not kept from input to input.
    platform::takeUnsunkActivity();
    return 0;
}
