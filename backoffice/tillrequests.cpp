#include "backoffice/tillrequests.h"

#include <memory>

#include "backoffice/memberrequest.h"
#include "backoffice/salereceipt.h"
#include "backoffice/stockhandheld.h"
#include "dispatch/families.h"
#include "objects/venue/tip.h"
#include "services/programhooks.h"
#include "services/workers.h"
#include "tillstore/sharedhelpers.h"

namespace backoffice {

namespace {

// The venue objects' tip calls, and the receipts on request.
class RequestOffice final : public objects::venue::VenueTipOffice {
public:
    int32_t RequestSaleReceipt(uint16_t tillId, int32_t receipt) override {
        return RequestSaleReceiptOnWorker(tillId, receipt);
    }
};

std::unique_ptr<TSaleReceiptThread> receipts;

void startReceiptWorker() {
    if (receipts) return;
    receipts = std::make_unique<TSaleReceiptThread>();
    if (!receipts->Run()) {
        receipts.reset();
        tillstore::PostActivityLine(QStringLiteral("Error: the sale receipt worker could not be started"),
                                    platform::Ordinary);
        return;
    }
    SetProgramSaleReceiptThread(receipts.get());
    services::RegisterWorker({SaleReceiptContext, [] { if (receipts) receipts->SetTerminating(); },
                              [](std::chrono::milliseconds limit) {
                                  if (!receipts) return true;
                                  const bool ended = receipts->Wait(int(limit.count()));
                                  if (ended) {
                                      SetProgramSaleReceiptThread(nullptr);
                                      receipts.reset();
                                  }
                                  return ended;
                              }});
}

} // namespace

int32_t RequestSaleReceiptOnWorker(uint16_t tillId, int32_t saleNumber) {
    // The till's text was not a sale number ("abc" reads as 0): no sale
    // can have it, so nothing is looked for.
    if (saleNumber <= 0) {
        tillstore::PostActivityLine(
            QStringLiteral("Sale receipt of till %1 not sent: %2 is not a sale number").arg(tillId).arg(saleNumber),
            platform::JournalOnly);
        return 0;
    }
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
    static RequestOffice office;
    dispatch::RegisterBackOffice(&office);
    services::ProgramHooks& h = services::Hooks();
    auto before = std::make_shared<platform::Hook<void()>>(h.sqlEditionSetup);
    h.sqlEditionSetup = [before] {
        if (*before) (*before)();
        startReceiptWorker();
    };
}

} // namespace backoffice
