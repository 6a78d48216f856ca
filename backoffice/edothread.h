#pragma once
// The event-day order request worker of SQL mode: one short-lived thread per
// request (a till's table post, summary and exception prints, an order
// opened by a sale, a close, a recreation asked for by the suite module).
//
// Threads: the worker makes and uses its business objects on its own thread
// (the "GLOBAL" director gives it a connection of its own). Everything that
// reaches a till or the activity window (the queued reply, the display line,
// the log lines) is a call onto the main thread that the worker waits for;
// once shutdown has begun those calls answer false and the worker ends. A
// worker is registered with the program's workers while it runs and frees
// itself at the end, unless its starter waits for it (the suite module's
// restore call).
//
// The closing steps always run: the acknowledgement of a posted table is sent
// once per request (or its failure logged), then the log lines are posted.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <QStringList>
#include <QThread>

#include "dispatch/families.h"

namespace objects::venue {
class TTillTable;
class TClerk;
}
namespace objects {
class TEvent;
}
namespace objects::suites {
class TCustomer;
class TSuiteOrder;
class TSuiteOrderItem;
class TSuiteOrderTransaction;
class TmgrSuiteOrder;
class TmgrSuiteOrderItem;
}
namespace objects::venue {
class TSuite;
}

namespace backoffice {

// The process-wide packet counter of table recalls and card requests: one
// atomic step answers its value and advances it (wrapping at 65536). It
// starts at the low 16 bits of the millisecond tick count.
uint16_t TakeTillPacketSequence();
// Serialises the customer-summary prints of every request.
std::mutex& SuitePrintLock();

enum EDORequestKind : int {
    OpenEDO = 0,
    PostEDOTable = 1,
    CloseEDO = 2,
    PrintCustomerSummary = 3,
    PrintTableSummary = 4,
    PrintSuiteExceptions = 5,
    RecreateEDOs = 6,
};

struct EDORequest {
    dispatch::EventDayOrderRequestData Data;
    // Entries in the posted packet (kind 1).
    int ItemCount = 0;
    // The posted table, owned by the request from here (kind 1).
    std::unique_ptr<objects::venue::TTillTable> Table;
    // One order ID per line (kind 6); none counts as empty.
    std::optional<QStringList> OrderIDs;
};

// Moves an order's credit (a negative balance) onto the orders of the list,
// in list order, as adjusted payments of that type; each one's pre-authorised
// card payments that are not yet settled go down by what it received. Saves
// the list when anything moved. Answers minus the amount moved (0 when the
// balance is not negative or nothing could move).
double TransferCreditToADOs(double balance, objects::suites::TmgrSuiteOrder& ados, int paymentType);

// How long a close waits, each of its five times, for its order to be
// completed elsewhere (one second unless a test says otherwise).
void SetCloseEDOWaitStep(int milliseconds);

class TEDOADOThread {
public:
    // Starts the request on a thread of its own that frees itself at the
    // end. False (nothing started) once shutdown has begun.
    static bool Start(EDORequest request);
    // Runs the request on a thread and waits for it to end. A caller on the
    // main thread runs the calls the worker hands to the main thread (its
    // log lines, a card request's steps) while it waits, and nothing else,
    // so the wait never holds up a call the worker needs.
    static void RunAndWait(EDORequest request);

    // The texts of one finished request, for tests: the till texts shown
    // and the log lines, in order.
    struct Trace {
        QStringList tillTexts, logLines;
    };
    static void SetTraceSink(std::function<void(const Trace&)> sink);

    // The order's tip lines merged into its first (the others priced 0 and
    // removed); null when it has none.
    static objects::suites::TSuiteOrderItem* MergeTipItems(objects::suites::TmgrSuiteOrderItem& items);

    ~TEDOADOThread();

private:
    explicit TEDOADOThread(EDORequest request);
    void Run();
    void Execute();
    void closingSteps();
    bool SendToTill(int kindTag, int tag1, int tag2, uint16_t tillId, const QByteArray& data, int priority);
    void ShowTillText(const QString& text);
    void log(const QString& line);
    void sendAcknowledgement();

    void printTableSummary();
    // Posting of a submitted table (edopost.cpp) and its card steps
    // (edocards.cpp).
    void postTable();
    void SendReceipt();
    bool preAuthorise(objects::suites::TSuiteOrder& order, objects::venue::TTillTable& table, bool finalising);
    void regroupCardDetails(objects::venue::TTillTable& table);
    // One pre-authorisation through the card approval worker's request
    // step, run on this thread: its reply record, or nothing.
    std::optional<QByteArray> cardRequest(uint16_t tillNumber, uint16_t transaction, qint32 clerk, int32_t amountCents,
                                          int32_t taxCents, const QByteArray& card, const QByteArray& expiry,
                                          bool approvalToTips);
    // An approving reply into the payment (a pre-authorised card of that
    // amount); false when the reply does not approve.
    static bool approvedInto(objects::suites::TSuiteOrderTransaction& t, const QByteArray& reply, double amount);
    void preAuthoriseCard(objects::suites::TSuiteOrder& order, objects::suites::TSuiteOrderTransaction& t,
                          double outstanding, int32_t taxCents);

    // Opening, recreation, creation of orders and their till tables
    // (edoorders.cpp).
    void openEDO();
    bool checkExistingOrder(objects::suites::TSuiteOrder& order, const objects::venue::TClerk& clerk);
    void loadRecreatedOrders(objects::suites::TmgrSuiteOrder& orders);
    objects::suites::TSuiteOrder* createEventDayOrder(objects::suites::TmgrSuiteOrder& orders, const objects::TEvent& event,
                                                      const objects::suites::TCustomer& customer,
                                                      const objects::venue::TSuite& suite,
                                                      const objects::venue::TClerk& clerk);
    void addOrderToTable(objects::venue::TTillTable& table, objects::suites::TSuiteOrder& order, uint8_t& cardFlag,
                         const objects::venue::TClerk* clerk);
    void createOrdersAndTables(objects::suites::TmgrSuiteOrder& orders, objects::suites::TmgrSuiteOrder& lookup);
    int32_t requestTillNumber() const;
    // Closing (edoorders.cpp).
    void closeEDO();
    void finaliseEDO(objects::suites::TSuiteOrder& order, objects::suites::TmgrSuiteOrder& manager);
    void printSummaryOfTable(int32_t tableNumber);

    EDORequest request_;
    bool hasAcknowledgement_ = false;
    QString tillText_;
    // Printed on the till after a post (a failed pre-authorisation).
    QString receiptText_;
    // The order's exclusive and inclusive tax of a post's last packet, in
    // cents.
    int32_t taxExclusiveCents_ = 0, taxInclusiveCents_ = 0;
    Trace trace_;
};

// The suite module's restore hook (handed to its
// InitializeSuiteRestoreFunction): recreates the orders whose IDs the text
// holds, one per line, and returns when that has ended.
extern "C" void SuiteRestoreCallback(const char* orderIds, int32_t ignored);

} // namespace backoffice
