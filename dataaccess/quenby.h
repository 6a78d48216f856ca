/* The data-access library libQuenby.so ("Quenby.dll"): the back office's
 * flat C interface for hosts in any language.
 *
 * Calling order: Initialize once (the program does it through LocalInit),
 * register the procedures wanted, then per operation: the call, then
 * ResultID and, when it is not 0, ResultMessage. Every call sets the result
 * afresh ("<call> OK." and 0 when it sets none of its own). Results belong
 * to the calling thread; calls from several threads are served one at a
 * time. On the host's main thread (the Qt application's thread, or the
 * process's first thread in a host without one) no call waits on a locked
 * or silent back office beyond a short bound: it fails as an outage.
 * Before Initialize (and after Finalize) every call that needs the back
 * office answers a failure (1001) and does nothing.
 *
 * A host may call Initialize on a worker thread (the program does: its
 * back office may be far away or not there yet), and again after one that
 * failed. While such a start runs, the host's main thread never waits for
 * it: a call there that needs the back office answers 1001 at once, a
 * setting that needs none (the procedures, the update information and
 * state, the timer, the log and mode switches) answers 0 and is made by
 * the start as it ends, in the order made; with the start done, the main
 * thread's own connection is ready.
 *
 * Types (the program's binder calls with exactly these): int32_t integers; doubles for amounts, quantities and date-times
 * (days since 30 December 1899, the time of day as the fraction); flags
 * are one byte (0 false); texts are zero-terminated Windows-1252, copied at
 * once (a null text reads as empty). A date or quantity that is not a
 * finite number answers 1010 and runs nothing. No C++ exception leaves the
 * library: any failure inside a call answers 1010 with its text.
 *
 * Results: 0 success; 1001 initialization failed or not initialized; 1002
 * already initialized; 1005 invalid till; 1006 invalid movement type or
 * adjustment group; 1007 invalid stock or media; 1008 nothing open; 1009
 * invalid clerk; 1010 a save or calculation failed; 1011 nothing added;
 * 1016 no event; 1017 sale number zero; 1018 invalid location; 1092 already
 * finalized.
 */
#ifndef QUENBY_H
#define QUENBY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Receives the lines of a receipt or report; the lines are the library's
 * and gone once the procedure returns. */
typedef void (*TOutputProcedure)(const char* const* lines, int32_t count);
typedef void (*TSaleOutputProcedure)(const char* const* lines, int32_t count, double amount);
/* Till update delivery; true when the till was given the update. */
typedef uint8_t (*TUpdateProcedure)(int32_t, int32_t, int32_t, int32_t, const char*, const char*, const char*);
typedef uint8_t (*TUpdateProcedure2)(int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, const char*);
typedef uint8_t (*TUpdateProcedure3)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                                     const char*);
typedef void (*TCompletionProcedure)(void);
/* The card expense check of a tag's automatic top-up: the top-up amount and
 * the tag's two card texts; answers 1 when the card may be charged. The
 * receipt text goes into message (256 bytes: a length byte, then at most
 * 255 characters). Called on the thread that posts the sale, while the
 * posting holds the library. */
typedef uint8_t (*TCreditCardExpenseProcedure)(double amount, const char* card, const char* card2, char* message);

/* Frame */
uint8_t Initialize(void);
void Finalize(void);
uint8_t LocalInit(void);
void LocalFinit(void);
int32_t ResultID(void);
/* 256 bytes: a length byte, then at most 255 characters. */
void ResultMessage(char* buffer);
/* Why the last Initialize failed, as the back office said it (a refused
 * connection, a login time-out ...), in the layout of ResultMessage; empty
 * after one that worked, and while a start runs on another thread. */
void InitializeFailure(char* buffer);
/* 1 when the back office answers a statement on the calling thread's
 * connection (opened when it is not open yet); 0 when it cannot be reached,
 * the library is not initialized, or the back office itself failed the
 * thread's last call (a lock of another connection, a session lost on the
 * way, a permission or a column missing: framework/db/director.h
 * ThreadMetOutage; told once, the next question is the server's). Leaves the
 * result as it was, so a host can ask after a failed call whether the
 * failure was the back office's refusal or its absence. A call on the
 * host's main thread never waits long for such a lock: it fails as an
 * outage. */
uint8_t BackOfficeConnected(void);
/* After BackOfficeConnected answered 0 on the calling thread: why, as the
 * server said it where it did (a connection refused, lost or unanswered, a
 * lock, a login refused), in a 256-byte buffer as ResultMessage fills it.
 * Empty after it answered 1. */
void BackOfficeOutage(char* buffer);
/* For a host thread whose work is tried again by its own caller (a till
 * that sends its sale again): with on non-zero, a call of the calling thread
 * that meets another connection's lock fails after the engine's own wait, as
 * on the host's main thread, instead of being tried again; BackOfficeConnected
 * then answers 0. Nor does a call of that thread wait on a PostgreSQL server
 * that stops answering longer than the connection's time-out
 * (ConnectTimeout): the connection is given up and the call fails as an
 * outage. */
void FailOnLock(uint8_t on);
void SetLog(int32_t on);
void DataAccessModuleMode(int32_t mode);
void SetOutputProcedure(TOutputProcedure procedure);
void SetSaleOutputProcedure(TSaleOutputProcedure procedure);
/* Without one (or after a null), no top-up is passed and its receipt text
 * is empty. */
void SetCreditCardExpenseProcedure(TCreditCardExpenseProcedure procedure);
void SetReceiptDetailed(uint8_t detailed);
void PerformBeforeDLLDestroy(void);
void InitializeKelvoSQLExchange(void);
void RequestKelvoSQLExchangeTillUpdate(int32_t a, int32_t b);
void RequestKelvoSQLExchangeSalesProcess(void);
int32_t RequestLoyaltyCentralServerTillUpdate(int32_t a, int32_t b, const char* text);

/* Movements */
void MovementOpen(int32_t tillID, int32_t movementTypeID, double time);
void MovementOpen2(int32_t tillID, int32_t movementTypeID, int32_t locationID, int32_t accountID, int32_t memberID,
                   int32_t saleNumber, double time);
void MovementOpen3(int32_t tillID, int32_t movementTypeID, int32_t locationID, int32_t accountID, int32_t memberID,
                   int32_t saleNumber, double time, uint8_t replaceQuantities);
void MovementAddStock(int32_t stockID, double quantity);
void MovementAddStock2(int32_t stockID, int32_t priceLevelID, double totalPrice, double quantity);
void MovementAddClerk(int32_t clerkID);
void MovementAddMember(int32_t memberID);
void MovementAddTransaction(int32_t mediaID, double amount);
int32_t MovementClose(void);
int32_t MovementXMLAdd(const char* datapacket);
/* The same for a kept sale: its key is stored with the movement, in its
   transaction, so a later start can tell the movement was posted. */
int32_t MovementXMLAddKept(const char* datapacket, const char* keptKey);

/* Cash counts and clerk events */
void CashCountOpen(int32_t tillID, double time);
void CashCountAddMedia(int32_t mediaID, double quantity);
void CashCountAddClerk(int32_t clerkID);
int32_t CashCountClose(void);
void ClerkLogon(void);
void ClerkLogoff(void);
void ClerkClockOn(void);
void ClerkClockOff(void);
uint8_t IsClerkAVendor(int32_t clerkID);

/* Till updates and till status */
void SetTillUpdate(int32_t tillID, int32_t updateTypeID, const char* data);
void SetTillUpdate2(int32_t tillID, int32_t updateTypeID, const char* data, int32_t priority);
/* The program's binder form: priority 100 or 0; the flag byte is kept for
 * the binder and has no effect here. */
void AddTillUpdate(int32_t tillID, int32_t updateTypeID, int32_t priority, const char* data, uint8_t flag);
void SetKeypadUpdate(int32_t keypadID);
void SetLocationUpdate(int32_t locationID, int32_t updateTypeID);
void RemoveTillUpdate(int32_t tillID, int32_t updateTypeID);
void TillUpdateFlagReset(int32_t tillID);
void SetUpdateProcedure(TUpdateProcedure procedure);
void SetUpdateProcedure2(TUpdateProcedure2 procedure);
void SetUpdateProcedure3(TUpdateProcedure3 procedure);
void SetUpdateInformation(int32_t value);
void SetUpdateInformation2(int32_t value);
void RequestTillUpdates(void);
void RequestTillUpdates2(void);
void ProcessPriorityUpdates(void);
void ProcessPriorityUpdates2(void);
int32_t UpdateClose(int32_t updateID, uint8_t success);
int32_t UpdateCloseTill(int32_t tillID, uint8_t success);
void UpdateState(uint8_t active, int32_t delay);
/* The update handler's timer (a timer of the host's main thread; posted
 * there when called from another): each tick runs the priority pass. The
 * program's SQL-mode start-up switches it on. A host with no Qt application
 * has no main loop for it: there the timer is a thread of the library's
 * own, and its ticks call the update procedure on that thread, under the
 * library's lock. */
void UpdateTimer(uint8_t on);
uint8_t UpdateTimerActive(void);
void TillInformationSet(int32_t tillID, const char* info);
int32_t XMLTillOnline(const char* datapacket);
int32_t GetTillsOnlinePrepare(void);
/* Copies at most the prepared length and a zero byte into *buffer. */
int32_t GetTillsOnline(char** buffer);
/* 1 when the till's latest captured sale of that number was queued for its
 * receipt, 0 when there is none. */
int32_t RequestSaleReceipt(int32_t tillID, int32_t unused, int32_t saleNumber);

/* Sale datapacket: 0 stored (or stored before); 1017 sale number below 1;
 * 1010 not stored (nothing of it is), or the packet is cut short or
 * longer than 4 MiB. */
int32_t XMLSaleAdd(const char* datapacket);
/* A catered suite's order packet: saved as a suite order when its tag (with
 * customer and event), till, clerk and every PLU are known; otherwise kept
 * as a tblCapturedSale row with the reasons, and answered 1001 with them
 * ("Suite Order : " + reason, joined by two spaces). A packet cut short
 * or too long answers 1010 and stores nothing. */
int32_t XMLSuiteOrderAdd(const char* datapacket);
/* The receipt of a sale datapacket (detailed as the packet or
 * SetReceiptDetailed says; nothing when it asks for none): its lines and
 * total go to the procedure. Nothing is stored. 1 when the packet was
 * read, 0 when it is cut short or too long. */
int32_t XMLSaleReceipt(const char* datapacket, TSaleOutputProcedure out);
/* Orvane sites: the sales import of a folder of sale folders, on a thread of
 * its own (always true); the number of imports not yet ended; the update
 * scripts of the queued till updates, written on a thread of their own, then
 * the completion procedure on that thread (also when the scripts failed). */
uint8_t ProcessOrvaneSales(const char* folder);
int32_t OrvaneSalesImportsRunning(void);
void ProcessOrvaneUpdates(const char* folder, TCompletionProcedure completion);

/* What a sale receipt worker needs of a sale datapacket, the library's
 * until the procedure returns: the packet's flags, the till found for the
 * sale (its logical ID, 0 for none) and its location's printer texts, the
 * receipt as handed to a sale procedure (header, receipt, trailer) with the
 * total the receipt counted, and the receipt's own lines within it (from
 * ReceiptFirst, ReceiptCount of them). Size holds sizeof(SaleReceiptParts). */
typedef struct SaleReceiptParts {
    int32_t Size;
    uint8_t NoReceipt;
    uint8_t Detailed;
    uint8_t PrintReceipt;
    int32_t TillID;
    const char* HeaderText;  /* "" without a location */
    const char* TrailerText; /* as stored: escapes not yet turned */
    const char* const* Lines;
    int32_t LineCount;
    int32_t ReceiptFirst;
    int32_t ReceiptCount;
    double Total;
} SaleReceiptParts;
typedef void (*TSaleReceiptPartsProcedure)(const SaleReceiptParts* parts, void* context);
/* Reads the packet (detailed as it asks or as forcedDetailed says); with a
 * procedure also writes its receipt and hands the parts to it, during the
 * call (the procedure must not call the library). Nothing is stored. 1 when
 * the packet was read, 0 when it is cut short or too long. */
int32_t XMLSaleReceiptParts(const char* datapacket, uint8_t forcedDetailed, TSaleReceiptPartsProcedure out,
                            void* context);

/* A till's ordinary sale as the site server hands it over: the sale in the
 * loyalty service's shape plus the back office's own fields. Money in whole
 * cents (64-bit, signed), quantities as sold (fractional), member and
 * loyalty numbers 32-bit, the card number already masked to its last four
 * digits. The library copies what it needs during the call: the caller
 * keeps and frees the record and its arrays. Size holds
 * sizeof(KelvoSaleRecord); another size is refused. */
typedef struct KLSSaleItemRecord {
    uint32_t ID;            /* PLU, or 19496 rounding / 19497 discount */
    double Qty;
    int64_t LineTotal;      /* cents */
    const char* StringData; /* may be null */
    uint32_t Misc1;
    uint32_t Misc2;         /* price level */
    double Misc3;
} KLSSaleItemRecord;
typedef struct KLSTaxLineRecord {
    uint32_t ID;            /* media 65488 .. 65503 */
    int64_t Amount;         /* cents */
} KLSTaxLineRecord;
typedef struct KLSTenderRecord {
    uint32_t ID;            /* media */
    int64_t Amount;         /* cents */
    const char* CardNumber; /* masked; may be null */
    uint32_t Misc1;
    double Misc2;
} KLSTenderRecord;
typedef struct KelvoSaleRecord {
    uint32_t Size;
    uint32_t ID;            /* sale number */
    uint32_t LoyaltyID;     /* account number, else member number */
    uint32_t TerminalID;    /* till (logical) */
    uint32_t RevenueCenterID; /* location (logical) */
    uint16_t Day, Month, Year, Hour, Minute, Second;
    uint32_t ClerkID;
    uint32_t TableNumber;
    uint32_t MemberID;
    uint32_t ClerkClockOnID;
    uint32_t ClerkClockOffID;
    const char* CreditCard; /* masked; may be null */
    int64_t Redemption;     /* cents, signed */
    uint8_t LCSSaleSent;    /* 1 once the sales-submission library was called */
    const KLSSaleItemRecord* SaleItems;
    int32_t SaleItemCount;
    const KLSTaxLineRecord* TaxItems;
    int32_t TaxItemCount;
    const KLSTenderRecord* Tenders;
    int32_t TenderCount;
} KelvoSaleRecord;
/* Posts the sale as a captured sale in one transaction: 0 stored (or the
 * same till, sale number and date stored before: nothing again); 1017 sale
 * number 0; 1010 refused (a bad record, the reason in ResultMessage) or
 * not stored, nothing of it kept. */
int32_t SubmitKLSSale(const KelvoSaleRecord* sale);

/* Reports and other calls */
void ReportEventLocationStockGenerate(const char* events, const char* locations);
uint8_t ReportEventLocationStockClear(void);
void ReportEventLocationTillStockTaxGenerate(const char* events, const char* locations);
void ReportCreditCardSaleGenerate(const char* events, const char* locations);
void ReportEventLocationTillGenerate(const char* events);
void ReportEventLocationSaleGenerate(int32_t eventID);
void ReportPeriodLocationSaleGenerate(int32_t dateRangeID);
uint8_t ReportPeriodLocationSaleClear(void);
void ReportLocationGLCodeGenerate(const char* eventID);
void ReportLocationStockDate(double date, const char* text, int32_t number);
uint8_t ReportCustomerPayment(int32_t customerID, double from, double to);
void ReportCustomerSummaryGetEDOClosed(int32_t eventID, int32_t customerID, uint8_t* closed);
void ReportCustomerSummarySetEDOClosed(int32_t eventID, int32_t customerID, uint8_t closed);
double CustomerEscrowBalanceByDate(double date, int32_t customerID);
void CalculateEventTaxes(int32_t eventID);
/* 1 when the report was queued for the till's printer. */
int32_t ConsolidatedTillReport(int32_t requestedByClerkID, double date, int32_t clerkID, int32_t tillID,
                               int32_t reportKind);
void PerformTagHistoryReceipt(int32_t tillID, int32_t tagID);
void SetYearToDateStart(double date);
void SetYearToDateEnd(double date);
void SetPeriodToDateStart(double date);
void SetPeriodToDateEnd(double date);
double GetYearToDateStart(void);
double GetYearToDateEnd(void);
double GetPeriodToDateStart(void);
double GetPeriodToDateEnd(void);
/* The text stays the library's until the next TableGetValue. */
const char* TableGetValue(const char* table, const char* field, const char* condition);
uint8_t ExternalExecSQL(const char* statement);
uint8_t StockDelete(int32_t stockID);
uint8_t DestroyAllSalesOrdersDeliveriesTransfers(void);
uint8_t DestroyAllStockOnHandOnOrder(void);


/* Batch requests. Request: the batch number (the lowest free one of the
 * kind), 0 when the identifier list is not digits and commas (result 1010
 * "Error occurred in <request>"; nothing runs). An empty list is every
 * object. Get: 1 when the next object was moved into the record, 0 (and a
 * blank object's record) when the batch is empty or unknown. Close: 1 when
 * the batch existed. Records: TIOClerk 1040 bytes, TIOClerkType 268,
 * TIOTill 600, TIOLocation 10104, TIOCashMedia and TIOMediaStub 260; the
 * till-online batch hands out the till's logical ID as an int32_t. */
#define QUENBY_BATCH_DECL(K)                               \
    int32_t K##BatchRequestAll(void);                      \
    int32_t K##BatchRequestIDs(const char* list);          \
    int32_t K##BatchGet(int32_t batch, void* record);      \
    uint8_t K##BatchClose(int32_t batch);                  \
    void K##BatchRequestReload(void);
QUENBY_BATCH_DECL(Clerk)
QUENBY_BATCH_DECL(ClerkType)
QUENBY_BATCH_DECL(Till)
QUENBY_BATCH_DECL(TillOnline)
QUENBY_BATCH_DECL(Location)
QUENBY_BATCH_DECL(CashMedia)
QUENBY_BATCH_DECL(Media)
QUENBY_BATCH_DECL(Suite)       /* TIOSuiteStub 260: logical ID, description */
QUENBY_BATCH_DECL(SuitePantry) /* TIOSuitePantryStub 260: row key, description; IDs are row keys */
/* Records: TIOKeypad 284, TIOSupplierStub and TIOVolunteerGroupStub 260,
 * TIOTaxLevel 2344, TIOStocktakeStub 16, TIOCustomerStub 260,
 * TIOReportListReport 276, TIOPriceLevelStub and TIOReportList 260,
 * TIOSeatAssignment 264. The volunteer-group, price-level, stocktake,
 * report-list-report and seat-assignment lists are row keys. */
QUENBY_BATCH_DECL(Keypad)
QUENBY_BATCH_DECL(Supplier)
QUENBY_BATCH_DECL(VolunteerGroup)
QUENBY_BATCH_DECL(TaxLevel)
QUENBY_BATCH_DECL(Stocktake)
QUENBY_BATCH_DECL(Customer)
QUENBY_BATCH_DECL(ReportListReport)
QUENBY_BATCH_DECL(PriceLevel)
QUENBY_BATCH_DECL(ReportList)
QUENBY_BATCH_DECL(SeatAssignment)
/* Stock categories (TIOCategoryExtStub 1312) and groups (TIOGroupStub 260)
 * by logical ID; a group batch comes in ascending logical ID. */
QUENBY_BATCH_DECL(Category)
QUENBY_BATCH_DECL(Group)
/* Stock items (TIOStockExtStub 2576): the IDs request lists PLUs, the
 * DatabaseIDs request row keys; the saleable items with a PLU; the items
 * of stock type "S". Deleted and open (Generic) items are never handed
 * out. A reload mark counts for the next stock request only. */
QUENBY_BATCH_DECL(Stock)
int32_t StockBatchRequestDatabaseIDs(const char* list);
int32_t StockBatchRequestBySaleable(void);
int32_t StockBatchRequestBySupplied(void);
#undef QUENBY_BATCH_DECL
/* Kinds without a reload call. Records: TIOMember 1296, TIOEventStub 288,
 * TIOTillPrompt 520, TIOTaxStyle 520, TIOTag 584, TIOTagType and
 * TIOTagStatus 264, TIODepartmentStub, TIOGLCodeStub, TIOEventTypeStub,
 * TIOLocationType and TIODiscountTypeStub 260. Tax-style, tag-type,
 * tag-status, department, GL-code and event-type lists are row keys. */
#define QUENBY_BATCH_DECL(K)                               \
    int32_t K##BatchRequestAll(void);                      \
    int32_t K##BatchRequestIDs(const char* list);          \
    int32_t K##BatchGet(int32_t batch, void* record);      \
    uint8_t K##BatchClose(int32_t batch);
QUENBY_BATCH_DECL(Member)
QUENBY_BATCH_DECL(Event)
QUENBY_BATCH_DECL(TillPrompt)
QUENBY_BATCH_DECL(TaxStyle)
QUENBY_BATCH_DECL(Tag)
QUENBY_BATCH_DECL(TagType)
QUENBY_BATCH_DECL(TagStatus)
QUENBY_BATCH_DECL(Department)
QUENBY_BATCH_DECL(GLCode)
QUENBY_BATCH_DECL(EventType)
QUENBY_BATCH_DECL(LocationType)
QUENBY_BATCH_DECL(DiscountType)
/* Stock families (TIOStockFamilyStub 260) by row key. */
QUENBY_BATCH_DECL(StockFamily)
#undef QUENBY_BATCH_DECL
/* Keypad keys (TIOKey 832) of the keypad with that logical ID, all or the
 * listed key logical IDs; keypad menus (TIOKeypadMenu 1112) of a keypad (0:
 * of every keypad), those under a root node, or the listed row keys; till
 * ports (TIOTillPort 1088, or TIOTillPortStub 272 through GetStub) of the
 * till with that logical ID, the printer ports (numbers 1 to 3 of port
 * types 1, 9, 30) or those whose primary (primary 1) or secondary port
 * type has the row key. */
int32_t KeypadKeyBatchRequestAll(int32_t keypadID);
int32_t KeypadKeyBatchRequestIDs(int32_t keypadID, const char* list);
int32_t KeypadMenuBatchRequestAll(int32_t keypadID);
int32_t KeypadMenuBatchRequestChildren(int32_t keypadID, int32_t rootNodeIndex);
int32_t KeypadMenuBatchRequestIDs(const char* list);
int32_t TillPortBatchRequestAll(int32_t tillID);
int32_t TillPortBatchRequestPrinters(void);
int32_t TillPortBatchRequestPrimarySecondary(int32_t portTypeID, uint8_t primary);
int32_t TillPortBatchGetStub(int32_t batch, void* record);
#define QUENBY_BATCH_DECL(K)                               \
    int32_t K##BatchGet(int32_t batch, void* record);      \
    uint8_t K##BatchClose(int32_t batch);                  \
    void K##BatchRequestReload(void);
QUENBY_BATCH_DECL(KeypadKey)
QUENBY_BATCH_DECL(KeypadMenu)
QUENBY_BATCH_DECL(TillPort)
#undef QUENBY_BATCH_DECL
/* A location batch of the event's stands (the event's logical ID); an
 * event without stands, or no such event, gives an empty batch. */
int32_t LocationBatchRequestByEvent(int32_t eventID);
/* A report-list-report batch of the entries of the list with that logical ID. */
int32_t ReportListReportBatchRequestByReportList(int32_t reportListID);
/* The next section, row or seat range of the assignment the batch's last
 * SeatAssignmentBatchGet handed out: start, end and description each into
 * a buffer of at least 256 bytes (cut to 255 and zero-ended), the length
 * into *length. 0, outputs untouched, when there is none. */
uint8_t SeatAssignmentBatchGetSection(int32_t batch, char* start, char* end, char* description, int32_t* length);
uint8_t SeatAssignmentBatchGetRow(int32_t batch, char* start, char* end, char* description, int32_t* length);
uint8_t SeatAssignmentBatchGetSeat(int32_t batch, char* start, char* end, char* description, int32_t* length);
/* Report-list edits. The records (TIOReportList 260 bytes, TIOReportListReport
 * 276) come by value. An add stores the record over the stored list of the
 * same logical ID (the entry of the same row key), or as a new row, and
 * answers the row key; a delete removes the list and its entries (the
 * entry) and answers the row key it removed, 0 when there was none. */
typedef struct TIOReportListRecord {
    uint8_t bytes[260];
} TIOReportListRecord;
typedef struct TIOReportListReportRecord {
    uint8_t bytes[276];
} TIOReportListReportRecord;
int32_t AddReportList(TIOReportListRecord record);
int32_t DeleteReportList(TIOReportListRecord record);
int32_t AddReportListReport(TIOReportListReportRecord record);
int32_t DeleteReportListReport(int32_t id);
/* The row key of the seat assignment of the location with that logical ID, 0 for none. */
int32_t SeatAssignmentIDByLocationID(int32_t locationID);
/* By row key. */
int32_t ClerkBatchRequestDatabaseIDs(const char* list);
int32_t CashMediaBatchRequestDatabaseIDs(const char* list);
/* Accounts: 0, and the record is not written. */
int32_t AccountBatchRequestAll(void);
int32_t AccountBatchRequestIDs(const char* list);
int32_t AccountBatchGet(int32_t batch, void* record);
uint8_t AccountBatchClose(int32_t batch);
/* The table's last-change stamp (0 for none) into *stamp; answers stamp. */
double* AccountLastChanged(double* stamp);
double* CashMediaLastChanged(double* stamp);
double* CategoryLastChanged(double* stamp);
double* ClerkLastChanged(double* stamp);
double* ClerkTypeLastChanged(double* stamp);
double* SupplierLastChanged(double* stamp);
double* VolunteerGroupLastChanged(double* stamp);
double* DepartmentLastChanged(double* stamp);
double* DiscountTypeLastChanged(double* stamp);
double* EventTypeLastChanged(double* stamp);
double* GLCodeLastChanged(double* stamp);
double* GroupLastChanged(double* stamp);
double* KeypadKeyLastChanged(double* stamp);
double* KeypadLastChanged(double* stamp);
double* KeypadMenuLastChanged(double* stamp);
double* LocationLastChanged(double* stamp);
double* LocationTypeLastChanged(double* stamp);
double* MemberLastChanged(double* stamp);
double* StockFamilyLastChanged(double* stamp);
double* StockLastChanged(double* stamp);
double* TagLastChanged(double* stamp);
double* TaxLevelLastChanged(double* stamp);
double* TaxStyleLastChanged(double* stamp);
double* TillLastChanged(double* stamp);

#ifdef __cplusplus
}
#endif

#endif
