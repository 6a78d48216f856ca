#include "comms/programinstall.h"

#include "comms/ftpexchange.h"
#include "comms/ftpexchange_p.h"
#include "comms/membernode.h"
#include "comms/roomcharge.h"
#include "dispatch/families.h"
#include "dispatch/maintimer.h"
#include "platform/activity.h"
#include "sales/filemodestore.h"
#include "services/programhooks.h"
#include "tillstore/saleamounts.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"

namespace comms {

namespace {

constexpr int RoomInterfaceMode = 2;

QByteArray tillBytes(const tillstore::TillStruct& till) {
    return till.data() ? QByteArray(reinterpret_cast<const char*>(till.data()), int(tillstore::TillStruct::Size))
                       : QByteArray(int(tillstore::TillStruct::Size), '\0');
}

MessageStateMachine* roomLink() {
    if (MessageStateMachine* link = ProgramRoomLink()) return link;
    return CreateProgramRoomLink();
}

class MemberLinks final : public dispatch::MemberServices {
public:
    bool StartMemberNodeRequest(int requestCode, uint32_t member, const QString& linkText, uint8_t linkByte,
                                const tillstore::TillStruct& till, char selector,
                                const tillstore::SRMStruct& endpoint) override {
        if (linkText.isEmpty()) return false;
        MemberNodeRequest r;
        r.code = requestCode;
        r.member = member;
        r.program = linkText;
        r.layoutOrAmount = linkByte;
        r.till = tillBytes(till);
        r.range = selector;
        r.endpoint = endpoint;
        return StartLoyaltyThread(r);
    }
    bool QueueRoomInterfaceMessage(int messageType, uint32_t account, const tillstore::TillStruct& till,
                                   const tillstore::SRMStruct& endpoint) override {
        roomLink()->QueueMessage(tillBytes(till), endpoint, uint8_t(messageType), account);
        return true;
    }
    // SQL mode's member worker is the back office's: the services it
    // registered before these took their place.
    bool StartMemberRequest(int kind, uint32_t member, uint16_t extra, int mode, const tillstore::TillStruct& till,
                            char selector, const tillstore::SRMStruct& endpoint) override {
        return sqlWorker && sqlWorker->StartMemberRequest(kind, member, extra, mode, till, selector, endpoint);
    }
    dispatch::MemberServices* sqlWorker = nullptr;
};

} // namespace

void InstallIntoProgram() {
    dispatch::MinuteJobs().runFtpSchedule = [] {
        if (FtpExchangeInEdition()) {
            RunFtpSchedule();
            return;
        }
        static bool said = false;
        if (!said)
            platform::postActivity(QStringLiteral("The FTP schedule does not run: this edition has no FTP exchange"),
                                   platform::JournalOnly);
        said = true;
    };
    static MemberLinks members;
    if (dispatch::Members() != &members) members.sqlWorker = dispatch::Members();
    dispatch::RegisterMemberServices(&members);

    tillstore::SaleAmountHooks h = tillstore::SaleAmountHooksInForce();
    h.startMemberRequest = [](int code, uint32_t member, const QString& path, int64_t amount, platform::ByteView till) {
        MemberNodeRequest r;
        r.code = code;
        r.member = member;
        r.program = path;
        r.layoutOrAmount = amount;
        r.till = till.size() ? QByteArray(reinterpret_cast<const char*>(till.data()), int(till.size())) : QByteArray();
        if (path.isEmpty() || !StartLoyaltyThread(r))
            platform::postActivity(QStringLiteral("No member node for the posting of member %1").arg(member),
                                   platform::JournalOnly);
    };
    tillstore::SetSaleAmountHooks(std::move(h));

    sales::SetRoomPostingQueue([](platform::ByteView till, const QString&, int64_t amount, int32_t member) {
        if (MessageStateMachine* link = ProgramRoomLink(); link && amount != 0) {
            const QByteArray t = till.size() ? QByteArray(reinterpret_cast<const char*>(till.data()), int(till.size()))
                                             : QByteArray(int(tillstore::TillStruct::Size), '\0');
            link->QueuePosting(t, tillstore::SRMStruct{}, int32_t(amount), uint32_t(member));
        }
    });

    services::ProgramHooks& hooks = services::Hooks();
    // The room link is up from the start when the room interface is the
    // member mode, so the first account sale is posted too.
    auto start = hooks.startCommunications;
    hooks.startCommunications = [start](int what) {
        const int r = start ? start(what) : 0;
        if (tillstore::SystemSettings().memberLink1On() == RoomInterfaceMode && !ProgramRoomLink())
            CreateProgramRoomLink();
        return r;
    };
    auto closeServers = hooks.closeServers;
    hooks.closeServers = [closeServers] {
        EndProgramFtpExchange();
        if (closeServers) closeServers();
    };
    auto closePorts = hooks.closePorts;
    hooks.closePorts = [closePorts] {
        DestroyProgramRoomLink();
        if (closePorts) closePorts();
    };
}

} // namespace comms
