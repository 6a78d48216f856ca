#pragma once
// The SQL-mode sale export: a complete till sale out of its temporary sales
// buffer to the back office. One look at the sale tells its kind (the last
// record's Value, a staff member below 60000, a stock handheld's header):
//   kind 0        an ordinary sale, submitted as a sale record (option 191
//                 "D": first handed to the sales-submission worker, once per
//                 sale, see backoffice/salesubmission.h), then copied to the
//                 day's daily sales file;
//   8-15, 18, 21  a stock movement, sent as one MOVEMENT document;
//   20, 22        an event-day order, handed to the event-day order service;
//   50            a cash count, through the cash-count calls, then copied to
//                 the daily sales file.
// Till events inside any sale are carried out as the walk meets them, once.
//
// The answer is the buffer's: true when the sale may leave it. A sale that is
// answered true without reaching the back office (a refused cash count, an
// event-day order that cannot be handed on) is first kept in the day's
// unposted-sale file ("Unposted<yyyymmdd>.sls", its buffer slots as they
// came) with a shown line; the first sale the back office takes in a start
// brings the kept ones after it (PostKeptSales). A back office that cannot
// be reached, or that another connection holds locked, is no refusal: the
// sale stays in the buffer and the till's next sale waits unanswered. A daily-file write that fails after the back
// office took the sale answers true too, with a shown line: the sale is
// stored and must not be sent twice.
//
// Card numbers reach the back office and every line only through the
// program's card-number mask (services/cardmask.h).
//
// Main thread, inside the sale lock, or a worker whose services' onMain
// runs the main thread's steps there (the program's export: the sale's
// slots given, see backoffice/salepostings.h). The buffer handle's position
// is kept.

#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QString>

#include "tillstore/daterecords.h"
#include "tillstore/srmstruct.h"

namespace sales { struct SaleToStore; }

namespace backoffice {

class SaleLibraries;

// An event-day order as the export hands it on.
struct EventDayOrderHandOver {
    int requestKind = 0;          // 0 for sale kind 20, 3 for kind 22
    int32_t valueA = 0, valueB = 0;
    tillstore::SRMStruct endpoint;
    uint16_t area = 0, clerk = 0;
    double dateTime = 0;
    QByteArray tableRecord;       // 264 bytes, 2 in the word at byte 8
    QString keptKey;              // a kept summary request's (keptposts.h)
};

// What the export reaches beyond the libraries; empty members take the
// program's own (online tills, sales' exceptions, the journal-mode sender,
// the event-day order service of the dispatch, the member-node request).
struct SqlSaleExportServices {
    std::function<bool(uint16_t tillId, tillstore::SRMStruct& endpoint)> findOnlineTill;
    std::function<void(uint16_t code, uint16_t tillId, const tillstore::TimeRecord&, const tillstore::DateRecord&)>
        priorityMessage;
    std::function<void(uint8_t* tillRecord, const tillstore::SRMStruct& endpoint)> sendJournalMode;
    // False when the order could not be handed on.
    std::function<bool(const EventDayOrderHandOver&)> eventDayOrder;
    // Kitchen and journal modes of the back office's till (none: both 0).
    std::function<bool(uint16_t tillId, int& kitchenMode, int& journalMode)> tillModes;
    // Read where the export runs (any thread).
    std::function<QString(int option)> systemOption;
    // The number of the back office's location of the till (0: none), for a
    // sale made in the till's own area.
    std::function<uint16_t(uint16_t tillId)> tillLocation;
    // Runs a step that reaches the main thread's state (the till records,
    // the online tills, the settings and the hooks, every member above but
    // systemOption) on the main thread and waits for it; false when it
    // could not run (the program is closing), and the sale is then not
    // posted. Empty: the export runs on the main thread and its steps run
    // where they are.
    std::function<bool(const std::function<void()>& step)> onMain;
};

class SqlSaleExport {
public:
    explicit SqlSaleExport(SaleLibraries& libraries, SqlSaleExportServices services = {});
    bool ExportSQLSale(const sales::SaleToStore& sale);
    // Whether the last ExportSQLSale kept its sale aside instead of posting it.
    bool LastSaleKept() const { return lastKept_; }
    // Posts the sales kept in the unposted-sale files of the program folder,
    // oldest file first: each the back office takes leaves its file (the
    // file rewritten whole, removed when empty) with a shown line; one it
    // refuses again stays, and the first one it does not reach stops the
    // run, the rest staying too. Before a sale is handed over, the date it
    // is posted with (its stamp's, else now) is noted beside the file
    // ("<file>.posting"), until the file is rewritten. An ordinary sale the
    // back office holds already at that date (an earlier start posted it
    // and stopped before the rewrite) leaves its file without being posted
    // again, with a journal line; so do a stock movement whose close
    // stores movement rows (kinds 12 to 15, 18 and 21) found by its till,
    // type, sale number and date, an event-day order (kind 20) whose order
    // is found by its suite and date, a noted cash count found among the
    // till's counts stored after its note and before this start with the
    // same media, and a noted transfer request (kind 9) found among the
    // transfers the till requested in that time. Stocktakes and stand
    // counts (kinds 8, 10, 11) and customer-summary requests (kind 22) leave
    // nothing to be found by: their post stores the try's key with them
    // (backoffice/keptposts.h), and a noted one whose key the back office
    // holds leaves the file unposted; a file's keys go once it is rewritten.
    // Answers how many were posted.
    int PostKeptSales();
    // The start this export serves began now: a cash count the back office
    // stored before it may be a kept one's.
    void Started();

private:
    SaleLibraries& libraries_;
    SqlSaleExportServices services_;
    bool lastKept_ = false;
    double startedAt_ = 0;
};

// Sales whose SubmitSQLSale was accepted, by (till, sale, date), kept in the
// program folder ("SubmittedSales.txt") so a sale retried after a refused
// back-office submission is not sent to the sales-submission library again.
// Any thread.
bool SqlSaleSubmitted(uint16_t tillId, uint16_t saleNumber, const tillstore::DateRecord& date);
void MarkSqlSaleSubmitted(uint16_t tillId, uint16_t saleNumber, const tillstore::DateRecord& date);
void ForgetSubmittedSales();  // tests: read the file again

// Tests: called after each kept sale PostKeptSales posted, before the next
// and before its file is rewritten; true ends the run there, as a stop of
// the program would. Empty: none.
void SetKeptSaleStopHook(std::function<bool()> hook);

// The program's export, installed in place of the file-mode store's refusal.
// A sale whose caller can take the outcome later is posted on the sale
// posting worker (backoffice/salepostings.h), the first that the back
// office takes in a start bringing the kept ones after it there too; one
// whose caller cannot wait is posted where it is; none while the program
// closes (it stays in its buffer).
void InstallSqlSaleExport();

} // namespace backoffice
