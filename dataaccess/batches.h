#pragma once
// Batch requests: a caller asks for a numbered batch of one kind (all, a
// list of logical IDs or row keys), takes its objects one record at a time
// and closes it. Each kind has one store (framework/bo/stakkum.h) whose
// batches hold the kind's rows as one load made them, in row order; a
// batch number is the lowest free one of its store.
//
// An identifier list must be digits and commas: any other list fails the
// request with "Error occurred in <request>" (shown, logged and set as the
// result, 1010) before any statement runs. An empty list places no
// restriction.
//
// Threads: any thread (the flat functions serialise the calls).

#include <cstdint>
#include <map>
#include <memory>
#include <QString>

namespace dataaccess {

class TBatchKind {
public:
    virtual ~TBatchKind() = default;
    // The batch number; 0 when the list is refused.
    virtual int32_t Request(const QString& requestName, const QString* list, bool byDatabaseID) = 0;
    // True when an object was moved into the record; the record receives
    // the conversion of a blank object otherwise.
    virtual bool Get(int32_t batch, void* record) = 0;
    virtual bool Close(int32_t batch) = 0;
    virtual void Reload() = 0;
    virtual void ClearAll() = 0;
};

// The kinds of this file: "Clerk", "CashMedia", "Suite" (by logical ID),
// "SuitePantry" (by row key); the suite kinds are the suite folder's own
// stores. The others are below.
TBatchKind& BatchKind(const char* kind);
// Closes every open batch of every kind and forgets the objects folders'
// stores' reload requests (the module's finalisation).
void CloseAllBatches();
// True for "" and lists of digits and commas.
bool IdentifierListValid(const QString& list);
// A list that is not: "Error occurred in <request>" shown, logged and set
// as the result (1010); true. False for no list or a valid one.
bool ListRefused(const QString& requestName, const QString* list);
// A request that failed: "Error occurred in <request>" shown, logged (with
// the reason) and set as the result (1010).
void RequestFailed(const QString& requestName, const QString& reason);
std::unique_ptr<TBatchKind> MakeSuiteBatchKind();
std::unique_ptr<TBatchKind> MakeSuitePantryBatchKind();

// The kinds on the objects folders' stores (storebatches.cpp): ClerkType,
// Till, TillOnline (the till's logical ID into an int32, only tills with a
// tblTillOnline row), Location (by logical ID), Media (by row key), Keypad,
// Member, Tag, TagType, TagStatus, TaxLevel, TaxStyle, TillPrompt,
// SeatAssignment, ReportListReport, Event, Stocktake, Customer, Supplier,
// EventType, VolunteerGroup, Department, GLCode, LocationType,
// DiscountType, PriceLevel, ReportList, Stock (its lists: PLUs, or row
// keys by database ID), Category, Group, StockFamily.
void AddStoreBatchKinds(std::map<QString, std::unique_ptr<TBatchKind>>& kinds);
// Stock batches of the saleable items with a PLU and of the supplied items.
// A failure shows "Error occurred in <request>" and answers 0; every stock
// request clears the stock store's reload mark.
int32_t StockBatchRequestBySaleable();
int32_t StockBatchRequestBySupplied();
// Report-list edits (records TIOReportList and TIOReportListReport). An
// add stores the record's values over the row of the same list number
// (of the same row key for an entry), or a new row; it answers the row
// key. A delete removes the list with its entries (the entry), found by
// list number (row key), and answers the row key it removed, 0 when there
// was none. Failures raise.
int32_t AddReportList(const void* record);
int32_t DeleteReportList(const void* record);
int32_t AddReportListReport(const void* record);
int32_t DeleteReportListReport(int32_t id);
// A location batch of the event's stands (by the event's logical ID); an
// event without stands gives an empty batch.
int32_t LocationBatchRequestByEvent(int32_t eventLogicalID);
// A report-list-report batch of one list's entries (the list's logical ID).
int32_t ReportListReportBatchRequestByReportList(int32_t reportListLogicalID);
// The seat-assignment range pops (level 0 seat, 1 row, 2 section) of the
// assignment the batch's last get handed out. Each text goes into a caller
// buffer of kSeatRangeText bytes, cut and zero-ended; false (outputs left)
// when there is no range or no current assignment.
inline constexpr int kSeatRangeText = 256;
bool SeatAssignmentRange(int level, int32_t batch, char* start, char* end, char* description, int32_t* length);
// The row key of the location's seat assignment (0 for none).
int32_t SeatAssignmentIDByLocationID(int32_t locationLogicalID);
// Keypad keys of one keypad (its logical ID), all or the listed key logical
// IDs ("Error occurred in KeypadKeyBatchRequestIDs" for a refused list).
int32_t KeypadKeyBatchRequest(int32_t keypadLogicalID, const QString* list);
// Menu nodes of one keypad (0: every keypad's), all or those under a node.
int32_t KeypadMenuBatchRequest(int32_t keypadLogicalID, const int32_t* rootNode);
// Till ports: one till's (its logical ID), the printer ports, or those whose
// primary (or secondary) port type has the row key.
int32_t TillPortBatchRequestAll(int32_t tillLogicalID);
int32_t TillPortBatchRequestPrinters();
int32_t TillPortBatchRequestPrimarySecondary(int32_t portTypeID, bool primary);
// The next port as its stub record.
bool TillPortBatchGetStub(int32_t batch, void* record);

} // namespace dataaccess
