#pragma once
// The back office's answers to till requests in SQL mode, installed by the
// program entry after the back office's own install step: the member
// worker (member services), the stock handheld (the update engine's
// handheld requests and the update job's location lists), the receipts on request (the dispatch's
// back-office call, over the tip calls the venue objects answer) and the
// program's one receipt worker, started with SQL mode and stopped with the
// program's workers.

#include <cstdint>

namespace backoffice {

void InstallTillRequestsIntoProgram();

// The receipt of the till's sale of that number, queued on the program's
// receipt worker: 1 queued, 0 not (no worker; journalled).
int32_t RequestSaleReceiptOnWorker(uint16_t tillId, int32_t saleNumber);

} // namespace backoffice
