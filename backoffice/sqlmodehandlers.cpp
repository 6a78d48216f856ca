/*
 * Connects the dispatch's SQL-mode calls to the back office. Table messages and order requests end
 * in worker requests, while profile parts are written to the queue directly. The parts of a
 * profile are tied together only by the counter in the till record: part 1 moves it and later
 * parts read it, so part 1 has to come first.
 */
#include "backoffice/sqlmodehandlers.h"

#include "backoffice/edothread.h"
#include "backoffice/tablemessages.h"
#include "dispatch/processstruct.h"
#include "objects/venue/tillmessages.h"
#include "objects/venue/tilltable.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "tillstore/liststruct.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"

namespace backoffice {

namespace {

objects::venue::TmgrTillMessageQueue& profileQueue() {
    // Created on first use and never deleted, so no destructor runs at exit. The same queue serves
    // every call, which is why its rows and filter are cleared before each load.
    static auto* queue = [] {
        auto* q = new objects::venue::TmgrTillMessageQueue();
        q->LoadFromReferenceFlag = false;
        return q;
    }();
    return *queue;
}

class Handlers final : public dispatch::SqlModeHandlers {
public:
    // The callback takes ownership of the table and moves it into the request. Orders arriving
    // through EventDayOrderRequest leave ItemCount and Table at their defaults.
    Handlers()
        : tables_([](const dispatch::EventDayOrderRequestData& r, int itemCount,
                     std::unique_ptr<objects::venue::TTillTable> table) {
              EDORequest request;
              request.Data = r;
              request.ItemCount = itemCount;
              request.Table = std::move(table);
              return TEDOADOThread::Start(std::move(request));
          }) {}

    void TableMessage(uint8_t code, const dispatch::Process_Struct& msg,
                      const tillstore::SRMStruct& endpoint) override {
        tables_.Handle(code, msg, endpoint);
    }
    void MessageProfile(const dispatch::Process_Struct& msg, const tillstore::TillStruct& till) override {
        StoreMessageProfile(msg, till);
    }
    bool EventDayOrderRequest(const dispatch::EventDayOrderRequestData& r) override {
        EDORequest request;
        request.Data = r;
        return TEDOADOThread::Start(std::move(request));
    }

private:
    TableMessages tables_;
};

} // namespace

void StoreMessageProfile(const dispatch::Process_Struct& msg, const tillstore::TillStruct& till) {
    if (!till.data()) return;
    const uint16_t tillId = uint16_t(msg.TillID);
    const uint16_t part = msg.u16(6);
    objects::venue::TmgrTillMessageQueue& queue = profileQueue();
    if (part == 1) {
        // The counter runs from 0 to 99 and the profile number is one higher: 98 becomes 99,
        // profile 100, and 99 wraps to 0, profile 1.
        till.setProfileCounter(uint8_t((till.profileCounter() + 1) % 100));
        if (tillstore::ListStruct* store = tillstore::ProcessTillStore())
            store->AddRecord(till.data(), till.data(), true);
        // Old rows must go before the new row is saved, or it would be removed with them. It also
        // keeps a shorter profile from inheriting later parts of the old one.
        queue.Clear();
        queue.Filter.Clear();
        queue.Filter.TillLogicalID = tillId;
        queue.Filter.ProfileID = till.profileCounter() + 1;
        queue.Load();
        queue.SetAllRemoved();
        queue.Save();
        queue.Clear();
    }
    // Entries start at byte 8 and a partial one is dropped: length 30 gives 22 / 8 = 2. A length
    // of 8 or less gives 0, and the row is still saved with just its prefix.
    const int entries = msg.Length > 8 ? (int(msg.Length) - 8) / 8 : 0;
    objects::venue::TTillMessageQueue row;
    row.TillLogicalID = tillId;
    row.OrderID = part;
    row.ProfileID = till.profileCounter() + 1;
    row.MessageDate = platform::toDateTimeValue(platform::clock().now());
    // The explicit 5 keeps the two zero bytes; without it the text would end after 0xFF.
    row.MessageString = QByteArray("nQ\xFF\0\0", 5) + QByteArray(reinterpret_cast<const char*>(msg.Data + 8), entries * 8);
    row.Save();
    // A failed save is only reported. For part 1 the counter has already moved by then.
    if (row.DB->IsSaveErr())
        tillstore::PostActivityLine(
            QStringLiteral("Error Storing Message Profile, Till %1, Part %2").arg(tillId).arg(part),
            platform::Ordinary);
}

dispatch::SqlModeHandlers& ProgramSqlModeHandlers() {
    static Handlers handlers;
    return handlers;
}

void InstallSqlModeHandlers() { dispatch::RegisterSqlModeHandlers(&ProgramSqlModeHandlers()); }

} // namespace backoffice
