#pragma once
// The sales-submission library's calls, off the main thread. The export
// hands an ordinary sale over (a copy of its record, texts and arrays
// included) and goes on at once to the back office and the till's answer;
// one worker ("Sale submission") sends the sales one at a time, in the
// order handed over, each bounded by the loyalty service's time-out.
//
// Once per sale: a sale (till, sale number, date) is handed over only when
// it was neither accepted before nor is still waiting or being sent. An
// accepted sale is kept in the program folder ("SubmittedSales.txt") so a
// retry of the sale, also after a restart, does not send it again; a refused
// one is posted "WebServiceDll SubmitSQLSaleError: Sale failed, Till T,
// Sale S, Code C" and may be sent again by a retry of the sale.
//
// A sale still waiting when the program closes is not sent: its till and
// sale number go to the journal.
//
// Hand over from the main thread (the library is bound there); the rest
// from any thread.

#include <cstdint>

#include "dataaccess/quenby.h"
#include "tillstore/daterecords.h"

namespace backoffice {

class SaleLibraries;

// Accepted before, or handed over and not yet answered.
bool SqlSaleSubmittedOrUnderway(uint16_t tillId, uint16_t saleNumber, const tillstore::DateRecord& date);
// Hands the sale to the worker; the library's export missing is the
// refusal line (code 1) at once. `libraries` outlives the worker's use.
void QueueSqlSaleSubmission(SaleLibraries& libraries, const KelvoSaleRecord& sale, int32_t value, uint16_t tillId,
                            uint16_t saleNumber, const tillstore::DateRecord& date);
// True once nothing waits or is being sent (tests, the bench).
bool WaitForSaleSubmissions(int timeoutMs);
// What the program's close does through the workers' registry: the worker
// told to stop, then waited for; true when it ended in time (tests).
bool StopSaleSubmissions(int timeoutMs);
bool SaleSubmissionsStopping();

} // namespace backoffice
