/*
 * Connects the till dispatch to the back office by registering one office object that passes till
 * requests on to workers. Information, updates and look-ups are queued to the data-access worker,
 * and look-up results are posted back to the main thread. Sale receipts go to a thread of their
 * own, which starts with the SQL edition set-up and is registered for an orderly stop.
 * InstallTillRequestsIntoProgram has to run before that set-up hook is called, or the receipt
 * thread is not started.
 */
#include "backoffice/tillrequests.h"

#include <functional>
#include <iterator>
#include <memory>
#include <optional>

#include "backoffice/memberrequest.h"
#include "backoffice/salereceipt.h"
#include "backoffice/stockhandheld.h"
#include "backoffice/tillrecords.h"
#include "dispatch/families.h"
#include "objects/venue/tip.h"
#include "platform/mainthread.h"
#include "services/modulebinder.h"
#include "services/programhooks.h"
#include "services/workers.h"
#include "tillstore/sharedhelpers.h"
#include "updates/sqldataaccesscore.h"

namespace backoffice {

namespace {

namespace SQL = updates::SQLDataAccessCore;

// The venue objects' tip calls, the receipts on request, and the till
// information and update requests the dispatch hands the data-access
// module. Those go to the data-access worker in the order they were made
// (a queued update before the request that serves it): the dispatch runs on
// the main thread and never waits on the back office.
class RequestOffice final : public objects::venue::VenueTipOffice {
public:
    void TillInformationSet(uint16_t tillId, const QStringList& fields) override {
        SQL::TillInformation info;
        // The fields are matched by position, so this order is part of the contract with the
        // caller. An empty text leaves its part unset: "5", "", "64" sets version and totalMemory
        // but not terminalTypeId. Fields past the seventh are ignored, and a shorter list leaves
        // the remaining parts unset.
        std::optional<QString>* parts[] = {&info.version,     &info.terminalTypeId, &info.totalMemory, &info.availableMemory,
                                           &info.screenSnoop, &info.ramFile,        &info.ramVersion};
        for (qsizetype i = 0; i < fields.size() && i < qsizetype(std::size(parts)); ++i)
            if (!fields[i].isEmpty()) *parts[i] = fields[i];
        services::CallDataAccess([tillId, info] { SQL::TillInformationSet(tillId, info); });
    }
    void SetTillUpdate2(uint16_t tillId, int updateType, const QString& text, bool priority) override {
        // The capture is by value, so the text is copied and may go away at the caller before the
        // worker gets to the request.
        services::CallDataAccess([=] { SQL::SetTillUpdate2(tillId, updateType, text, priority); });
    }
    void AddTillUpdate(uint16_t tillId, int updateType, bool priority, const QString& text, int value) override {
        // The value is cut to one byte on the way, so 300 would arrive as 44; callers have to stay
        // within 0 to 255.
        services::CallDataAccess([=] { SQL::AddTillUpdate(tillId, updateType, priority, text, uint8_t(value)); });
    }
    void RequestTillUpdatesNow() override { services::RequestTillUpdatesNow(); }
    // The look-ups are read on the data-access worker, in turn with the
    // requests above, and answered on the main thread.
    void LoadTillRecordFromSQL(uint16_t tillId, const QByteArray& record,
                               std::function<void(std::optional<QByteArray>)> done) override {
        services::CallDataAccess([tillId, record, done = std::move(done)] {
            std::optional<QByteArray> reloaded;
            readAside(QStringLiteral("Till %1 not reloaded from the back office").arg(tillId), [&] {
                // The worker fills a copy, brought to the full record size because the loader
                // writes at fixed offsets up to the end. The copy becomes the answer only after
                // the load has returned true, so a read that throws halfway never hands over a
                // partly filled record.
                QByteArray copy = record;
                copy.resize(qsizetype(tillstore::TillStruct::Size), '\0');
                if (backoffice::LoadTillRecordFromSQL(DataAccessDirector, tillId,
                                                      tillstore::TillStruct(platform::ByteView(copy)), false))
                    reloaded = copy;
            });
            // Posted in every case, with no value when the till is unknown or the read failed, so
            // the caller can count on one answer.
            platform::postToMain([done, reloaded] { done(reloaded); });
        });
    }
    void LoadAreaRecordByLocationID(uint16_t number, std::function<void(const QByteArray&)> found) override {
        services::CallDataAccess([number, found = std::move(found)] {
            QByteArray record(qsizetype(tillstore::AreaStruct::Size), '\0');
            bool loaded = false;
            readAside(QStringLiteral("Location %1 not read from the back office").arg(number), [&] {
                loaded = backoffice::LoadAreaRecordByLocationID(DataAccessDirector, number,
                                                                tillstore::AreaStruct(platform::ByteView(record)));
            });
            // Unlike the till look-up, this one stays silent when nothing was loaded: found is not
            // called for an unknown location or a failed read, so a caller must not wait for it.
            if (loaded) platform::postToMain([found, record] { found(record); });
        });
    }

private:
    // The worker's own connection of the back office.
    static inline const QString DataAccessDirector = QStringLiteral("GLOBAL");
    // A read that fails journals why and answers as not found.
    static void readAside(const QString& what, const std::function<void()>& read) {
        // Nothing may escape from here, as the caller still has to post its answer after the read.
        // The catch-all covers exceptions that carry no text.
        try {
            read();
        } catch (const std::exception& e) {
            tillstore::PostActivityLine(what + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()), platform::JournalOnly);
        } catch (...) {
            tillstore::PostActivityLine(what, platform::JournalOnly);
        }
    }
    int32_t RequestSaleReceipt(uint16_t tillId, int32_t receipt) override {
        return RequestSaleReceiptOnWorker(tillId, receipt);
    }
};

// Owns the receipt thread. The pointer given to SetProgramSaleReceiptThread is a plain one to the
// same object and must be withdrawn before this is reset.
std::unique_ptr<TSaleReceiptThread> receipts;

void startReceiptWorker() {
    if (receipts) return;
    receipts = std::make_unique<TSaleReceiptThread>();
    if (!receipts->Run()) {
        // Dropping the thread that did not start lets a later call try again, since the check at
        // the top looks at this pointer. It has not been published yet, so no request can reach
        // it.
        receipts.reset();
        tillstore::PostActivityLine(QStringLiteral("Error: the sale receipt worker could not be started"),
                                    platform::Ordinary);
        return;
    }
    SetProgramSaleReceiptThread(receipts.get());
    // Stopping takes two steps: the first call asks the thread to end, the second waits up to the
    // limit. If it has not ended in time, the object is kept and false is returned, because the
    // thread is still using it.
    services::RegisterWorker({SaleReceiptContext, [] { if (receipts) receipts->SetTerminating(); },
                              [](std::chrono::milliseconds limit) {
                                  if (!receipts) return true;
                                  const bool ended = receipts->Wait(int(limit.count()));
                                  if (ended) {
                                      // Withdrawn before the object is destroyed, so later
                                      // requests find no worker and are refused.
                                      SetProgramSaleReceiptThread(nullptr);
                                      receipts.reset();
                                  }
                                  return ended;
                              }});
}

} // namespace

// Returns 1 when the request was handed to the receipt thread and 0 when it was refused. A 1 does
// not mean that the sale exists or that a receipt was sent, since the look-up comes later on that
// thread.
int32_t RequestSaleReceiptOnWorker(uint16_t tillId, int32_t saleNumber) {
    // The till's text was not a sale number ("abc" reads as 0): no sale
    // can have it, so nothing is looked for.
    if (saleNumber <= 0) {
        tillstore::PostActivityLine(
            QStringLiteral("Sale receipt of till %1 not sent: %2 is not a sale number").arg(tillId).arg(saleNumber),
            platform::JournalOnly);
        return 0;
    }
    // Null until the set-up has started the thread, and again once it has been stopped.
    TSaleReceiptThread* t = ProgramSaleReceiptThread();
    if (!t) {
        tillstore::PostActivityLine(
            QStringLiteral("Sale receipt %1 of till %2 not sent: no receipt worker").arg(saleNumber).arg(tillId),
            platform::JournalOnly);
        return 0;
    }
    t->AddReceiptRequest(tillId, saleNumber);
    return 1;
}

void InstallTillRequestsIntoProgram() {
    InstallMemberRequests();
    InstallStockHandheld();
    // Static because the dispatch is given its address and goes on using it after this function
    // returns.
    static RequestOffice office;
    dispatch::RegisterBackOffice(&office);
    services::ProgramHooks& h = services::Hooks();
    // The hook already in place is copied before it is replaced, so the new one can run it first
    // and then start the receipt worker. Calling through h.sqlEditionSetup inside the new hook
    // would make it call itself.
    auto before = std::make_shared<platform::Hook<void()>>(h.sqlEditionSetup);
    h.sqlEditionSetup = [before] {
        if (*before) (*before)();
        startReceiptWorker();
    };
}

} // namespace backoffice
