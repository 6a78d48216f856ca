/*
 * Turns a till's card message into a Thread_Struct and runs it as an fTrans_Thread_Call, on a
 * thread of its own or, in RunCardRequest, on the caller's. The worker threads and the object
 * share one State, whose mutex guards the entry list and whose condition variable wakes Join. An
 * entry is listed first, then given its thread, marked done by that thread, and joined and erased
 * by a later reapLocked. Refusals need no worker and are posted to the main thread.
 */
#include "cards/cardworkers.h"

#include "cards/cardreplies.h"
#include "cards/ftransthread.h"
#include "dispatch/tipstakings.h"
#include "platform/mainthread.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilltexts.h"

namespace cards {

const char BusyRefusal[] = "Card requests busy, try again";
const char TooLongRefusal[] = "Error:Request too long";

struct CardWorkers::Entry {
    std::unique_ptr<fTrans_Thread_Call> call;
    std::thread thread;
    std::atomic<bool> done{false};
};

CardWorkers::CardWorkers(int cap) : cap_(cap), s_(std::make_shared<State>()) {
    // RecordOf copies both callbacks into the record, so replacing one affects later requests, not
    // workers already started. The unnamed argument is the reply tag, which QueueTillMessage does
    // not take.
    Reply = [](int kind, int tag1, int tag2, uint16_t tillId, int length, const uint8_t* data,
               const tillstore::SRMStruct* endpoint, int priority, uint32_t, int deviceType) {
        return tillstore::QueueTillMessage(kind, tag1, tag2, tillId, length, data, endpoint, priority, deviceType);
    };
    ApprovalList = StoreApprovedCardTip;
}

CardWorkers::~CardWorkers() {
    Stop();
    Join(std::chrono::milliseconds(5000));
    // A worker still running keeps what it uses (its entry and the shared
    // state) and is never freed under its thread.
    std::lock_guard lk(s_->mu);
    // After a successful Join the list is empty, so this matters only past the limit. Destroying a
    // joinable std::thread would end the program, hence the detach.
    for (auto& e : s_->entries)
        if (e->thread.joinable()) e->thread.detach();
}

Thread_Struct CardWorkers::RecordOf(const dispatch::CardRequest& request) const {
    Thread_Struct r;
    r.ApprovalListCallback = ApprovalList;
    r.ReplyCallback = Reply;
    r.Endpoint = request.Endpoint;
    r.TillNumber = request.TillID;
    r.CardRefNumber = request.Reference;
    CopyCardSettings(tillstore::SystemSettings(), r);
    if (request.TextRequest) {
        r.Block.setU16(0, msg::StoredValueBalance);
        r.Block.setText(table::CardData, CardDataWidth, request.Payload.left(CardDataWidth));
    } else {
        r.Block = RequestBlock::fromPayload(request.Payload);
    }
    return r;
}

void CardWorkers::StartCardRequest(const dispatch::CardRequest& request) {
    // Built before the size check because the refusal takes its endpoint, till number and
    // reference from it.
    const Thread_Struct record = RecordOf(request);
    if (request.Oversized) {
        // A message that does not fit its block is never read cut short.
        tillstore::PostActivityLine(QStringLiteral("Card request of till %1 refused: longer than its %2-byte block")
                                        .arg(request.TillID)
                                        .arg(RequestBlock::Size),
                                    platform::JournalOnly);
        refuseBusy(record, TooLongRefusal);
        return;
    }
    Start(record);
}

std::optional<QByteArray> CardWorkers::RunCardRequest(const dispatch::CardRequest& request) {
    Thread_Struct record = RecordOf(request);
    // With no reply callback, fTrans_Thread_Call::send queues nothing, and the reply record is
    // handed back as the return value.
    record.ReplyCallback = {};
    if (!request.ApprovalToTips) record.ApprovalListCallback = {};
    record.Endpoint = tillstore::SRMStruct();
    fTrans_Thread_Call call(record);
    std::optional<QByteArray> reply;
    // The pointer leads into call, which dies on return, so the bytes are copied out. Null, when
    // no reply record was left, becomes nullopt.
    if (const QByteArray* r = call.ProcessRequest()) reply = *r;
    // Ran once: the worker is never run again.
    call.ClearRunFlag();
    return reply;
}

// Needs s_->mu held. Joining under the lock cannot deadlock, because a worker sets done while
// holding mu and afterwards only notifies.
void CardWorkers::reapLocked() {
    for (auto it = s_->entries.begin(); it != s_->entries.end();) {
        if ((*it)->done.load()) {
            if ((*it)->thread.joinable()) (*it)->thread.join();
            it = s_->entries.erase(it);
        } else {
            ++it;
        }
    }
}

int CardWorkers::Serving() const {
    std::lock_guard lk(s_->mu);
    int n = 0;
    for (const auto& e : s_->entries)
        if (!e->done.load() && !e->call->Lingering()) ++n;
    return n;
}

int CardWorkers::Running() const {
    std::lock_guard lk(s_->mu);
    int n = 0;
    for (const auto& e : s_->entries)
        if (!e->done.load()) ++n;
    return n;
}

bool CardWorkers::Start(const Thread_Struct& record) {
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lk(s_->mu);
        reapLocked();
        int serving = 0;
        // Counted in place because Serving() would lock the non-recursive mu again. With a cap of
        // 64, a request starts while 63 are serving and is refused at 64, whatever the number of
        // lingering workers.
        for (const auto& e : s_->entries)
            if (!e->done.load() && !e->call->Lingering()) ++serving;
        if (serving >= cap_) {
            entry.reset();
        } else {
            entry = std::make_shared<Entry>();
            entry->call = std::make_unique<fTrans_Thread_Call>(record);
            s_->entries.push_back(entry);
        }
    }
    if (!entry) {
        tillstore::PostActivityLine(QStringLiteral("Card request of till %1 refused: %2 card requests are running")
                                        .arg(record.TillNumber)
                                        .arg(cap_),
                                    platform::JournalOnly);
        refuseBusy(record, BusyRefusal);
        return false;
    }
    // Held until the thread object is stored: a worker that ends at once must wait for mu before
    // setting done, so reapLocked cannot meet a done entry whose thread is still unassigned.
    std::lock_guard lk(s_->mu);
    entry->thread = std::thread([state = s_, entry] {
        entry->call->Execute();
        {
            std::lock_guard lk(state->mu);
            entry->done.store(true);
        }
        state->ended.notify_all();
    });
    return true;
}

void CardWorkers::refuseBusy(const Thread_Struct& record, const QByteArray& text) {
    // The form decides both where the reference is read and which refusal record is built.
    const bool sale = IsSaleForm(record.Block.messageId());
    const uint16_t id = sale ? record.Block.u16(sale::SaleId) : record.Block.u16(table::CardRef);
    const QByteArray reply = MakeRefusal(!sale, id, text, 32);
    if (!record.ReplyCallback || record.Endpoint.Port >= tillstore::SRMStruct::PortSlotCount) return;
    const ReplyFn send = record.ReplyCallback;
    const tillstore::SRMStruct endpoint = record.Endpoint;
    const uint16_t till = record.TillNumber;
    const uint32_t tag = record.ReplyTag;
    // Runs later, when record may be gone, so the lambda holds copies and passes the address of
    // its own endpoint.
    platform::postToMain([send, endpoint, till, tag, reply] {
        send(18, 0, 0, till, int(reply.size()), reinterpret_cast<const uint8_t*>(reply.constData()), &endpoint, 2,
             tag, 0);
    });
}

void CardWorkers::Stop() {
    std::lock_guard lk(s_->mu);
    for (auto& e : s_->entries) e->call->Terminate();
}

bool CardWorkers::Join(std::chrono::milliseconds limit) {
    std::unique_lock lk(s_->mu);
    // The wait gives up mu, which lets workers set done. Lingering workers count as unfinished
    // here, and an empty list succeeds at once.
    const bool all = s_->ended.wait_for(lk, limit, [this] {
        for (const auto& e : s_->entries)
            if (!e->done.load()) return false;
        return true;
    });
    if (all) reapLocked();
    return all;
}

// Only the card number is trimmed; Expiry and Authorisation keep any blanks they hold in the
// approval record.
void StoreApprovedCardTip(const QByteArray& block, const QByteArray& approved, uint16_t tillNumber) {
    dispatch::CardApprovalRecord r;
    r.Reference = ReplyId(approved);
    r.CardNumber = approved.mid(approved::CardNumber, 16).trimmed();
    r.Expiry = approved.mid(approved::Expiry, 16);
    r.Authorisation = approved.mid(approved::Authorisation, 6);
    dispatch::StoreCardTip(block, r, tillNumber);
}

} // namespace cards
