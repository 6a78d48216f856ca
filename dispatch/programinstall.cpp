#include "dispatch/programinstall.h"

#include "dispatch/localport.h"
#include "dispatch/maintimer.h"
#include "dispatch/processqueue.h"
#include "dispatch/schedules.h"
#include "dispatch/incoming.h"
#include "dispatch/sendresults.h"
#include "dispatch/tillstart.h"
#include "links/mainlinks.h"
#include "links/tillevents.h"
#include "services/programhooks.h"
#include "tillstore/tilllookup.h"

namespace dispatch {

namespace {

// The links raise their till events into the dispatch.
class DispatchTillEvents final : public links::TillEventSink {
public:
    void TillMessageReceived(int port, uint16_t tillId, const tillstore::EthernetSocket& socket, int length,
                             const uint8_t* message) override {
        dispatch::TillMessageReceived(port, tillId, message, length, uint8_t(socket.Slot), socket.Address);
    }
    void TillSendFailed(int port, uint32_t count, uint32_t dbTag, uint32_t type, uint16_t tillId,
                        uint8_t failCode) override {
        dispatch::TillSendFailed(port, int(count), dbTag, int(type), tillId, failCode);
    }
    void TillMessageSent(int port, uint32_t count, uint32_t dbTag, uint32_t type, uint16_t tillId, uint32_t linkTime,
                         uint32_t replyTime, uint8_t slotByte, const QString& address) override {
        dispatch::TillMessageSent(port, int(count), dbTag, int(type), tillId, linkTime, replyTime, slotByte, address);
    }
    void SyncTillUpdateFlags(uint8_t* tillRecord) override {
        if (tillRecord)
            dispatch::SyncTillUpdateFlags(
                tillstore::TillStruct(platform::ByteView(tillRecord, tillstore::TillStruct::Size)));
    }
};

} // namespace

void InstallIntoProgram() {
    static DispatchTillEvents events;
    links::InstallTillEventSink(&events);
    // The start of communications starts the processing thread, after the
    // schedules in force are applied (in either mode).
    links::CommunicationStartSteps().startProcessingThread = [] {
        ApplyPriceLevelSchedules();
        ApplyKeypadSchedules();
        StartProcessingThread();
    };
    InstallLocalPortTextSender();
    services::ProgramHooks& hooks = services::Hooks();
    hooks.mainTimerTick = [] { ProgramMainTimer().Tick(); };
    auto terminate = hooks.terminateProcessingThread.function();
    hooks.terminateProcessingThread = [terminate] {
        if (terminate) terminate();
        TerminateProcessingThread();
    };
}

} // namespace dispatch
