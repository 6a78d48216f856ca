#pragma once
// The message families whose handlers live in folders above the dispatch:
// sales intake, the till update engine, card approval and the SQL-mode
// handlers (restaurant tables, event-day orders, message profiles). Each
// family is one small interface; the folder that owns it registers its
// implementation from its install step, which the program entry calls in one
// place before communications start. The dispatch never names those folders.
//
// A family left unregistered is not a silent drop: a message that needs it is
// answered as an unexpected message (the shown "Unexpected Msg ..." line,
// no reply, so a till resends a sale it sees unacknowledged) and a
// journal-only line names the missing family (PostUnhandled).
//
// Threads: register before communications start and unregister (nullptr)
// only after they have stopped; the dispatch reads the pointers on the main
// thread and, for card requests of threaded-server tills, on its reader thread.
// Every call below is made on the main thread unless its comment says so.
// The registered objects outlive the communications.

#include <cstdint>
#include <functional>
#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/hooks.h"
#include "tillstore/daterecords.h"
#include "tillstore/srmstruct.h"

namespace tillstore {
class AreaStruct;
class TillStruct;
}

namespace dispatch {

struct Process_Struct;

// What the central processor knows of the sending till when it hands a
// message on.
struct TillContext {
    QString Name;
    uint16_t AreaNumber = 0;
    QString AreaName;
    tillstore::SRMStruct Endpoint;
};

// ---- sales intake ('S' sale records, priority function requests, notes)
class SaleIntake {
public:
    virtual ~SaleIntake() = default;
    // A sale record ('S'). Answers false when the sale was not taken; the
    // intake acknowledges the till itself once the sale is stored.
    virtual bool HandleTillSaleMessage(const Process_Struct& msg, const TillContext& till, int flag) = 0;
    // Every function request ends here; a code that is no configured
    // priority message does nothing.
    virtual void ProcessPriorityMessage(uint16_t code, uint16_t tillId, uint16_t areaNumber, const QByteArray& text) {
    }
    // The notes text of a PLU, empty when there are none.
    virtual QString PluNotes(uint32_t plu) { return {}; }
    // The till has no sale in progress ('h' 0): its temporary sale buffer
    // is emptied. A complete buffered sale is posted first; an incomplete
    // one is dropped with its journal line. True when the buffer is empty
    // afterwards or there was none; false leaves the buffer as it was (the
    // till's next 'h' tries again). An intake that does not override this
    // keeps no buffers: the dispatch says so and reports the failure.
    virtual std::optional<bool> ClearTillSaleBuffer(uint16_t tillId, const TillContext& till) { return std::nullopt; }
    // The clerk's consolidated report after the till entered its takings,
    // started on the report worker (the values are the report's own). False
    // when the intake cannot start one.
    virtual bool StartConsolidatedReport(uint16_t clerk, const tillstore::TimeRecord& time,
                                         const tillstore::DateRecord& date, uint16_t tillId, uint8_t optionA,
                                         uint8_t optionB, int kind) {
        return false;
    }
};

// ---- till update engine (send results, update requests, till screens)
class UpdateEngine {
public:
    virtual ~UpdateEngine() = default;
    // SQL mode: closes the back-office till-update record of a send result
    // (flag 1 done or refused, 0 not sent).
    virtual void CloseTillUpdateRecord(uint32_t dbTag, int flag) = 0;
    // The till confirmed the start of a code upgrade: download the RAM code
    // on a worker of its own. False when it could not be started.
    virtual bool StartRAMCodeDownload(uint32_t dbTag, const tillstore::TillStruct& till,
                                      const tillstore::SRMStruct& endpoint) = 0;
    // Whether the till still has updates that the update options allow.
    virtual bool TillHasPendingUpdates(const tillstore::TillStruct& till) = 0;
    // The tills dialog's update column, when the dialog is open.
    virtual void RefreshUpdateColumn() {}
    // The members below answer whether this program serves them; one that
    // does not answers false and the dispatch names what went unserved, as
    // for a missing family.
    // A stock-handheld request (0x07 kinds 5 to 8), run on a worker of its
    // own that copies what it needs.
    virtual bool StockHandheldRequest(uint8_t kind, uint16_t first, const Process_Struct& msg, uint16_t second,
                                      const tillstore::SRMStruct& endpoint) {
        return false;
    }
    // Screen snapshots (0x01 08 FF): the header opens the till's window;
    // AddSnapshotChunk answers whether the chunk is to be acknowledged.
    virtual bool ShowSnapshot(uint16_t tillId, uint16_t width, uint16_t height, uint8_t formatByte,
                              uint16_t formatValue) {
        return false;
    }
    virtual bool AddSnapshotChunk(uint16_t tillId, uint16_t chunk, const uint8_t* data, int length) { return false; }
    // The main window's update-request action.
    virtual bool RequestUpdates() { return false; }
    // The printer-error window: print data a till forwarded (its port 99),
    // shown in the window, which is opened and brought forward first.
    virtual bool ShowPrinterErrorData(uint16_t tillId, const uint8_t* data, int length) { return false; }
    // A printer error (0x7F) no backup printer took: the message as the till
    // sent it, from d[0]. Opens and brings forward the window the same way.
    virtual bool ShowPrinterErrorMessage(uint16_t tillId, const uint8_t* message, int length) { return false; }
    // One part of a print job nobody took, as it goes back to the till that
    // sent it: the stored part (its message from d[0], `length` bytes) gives
    // the text, the message that ended the job its destination and port.
    // The caller has opened the window (OpenPrinterErrorWindow) first.
    virtual bool OpenPrinterErrorWindow() { return false; }
    virtual bool AddResentPrintMessage(uint16_t tillId, const uint8_t* stored, const uint8_t* current, int length) {
        return false;
    }
    // Function requests of a till (file mode): a PLU enabled or disabled on
    // it, its area's data with the area's active price levels, and a keypad
    // (the till record given carries the keypad number to send). Sent
    // directly, without an update worker.
    virtual bool SendPLUEnable(bool enable, const tillstore::TillStruct& till, uint32_t plu) { return false; }
    virtual bool SendAreaUpdate(uint16_t tillId, const tillstore::AreaStruct& area,
                                const tillstore::SRMStruct& endpoint) {
        return false;
    }
    virtual bool SendKeypadUpdate(const tillstore::TillStruct& till, const tillstore::SRMStruct& endpoint) {
        return false;
    }
};

// ---- card approval (card requests 0xF000 to 0xF100, 0xF00D)
struct CardRequest {
    tillstore::SRMStruct Endpoint;
    uint16_t TillID = 0;
    uint32_t Reference = 0;
    // The request payload as the till sent it after the type byte: at most
    // PayloadLimit bytes (the record's field keeps a terminator after them).
    static constexpr int PayloadField = 120;
    static constexpr int PayloadLimit = PayloadField - 1;
    QByteArray Payload;
    // 0xF00D requests carry their text in a message buffer of their own
    // (code, three zero words, three zero double words, 100 text bytes).
    bool TextRequest = false;
    // The till's message did not fit the block: it is refused, not cut.
    bool Oversized = false;
    // A request the server makes itself (RunCardRequest): whether its
    // table-form approval goes to the tips table as a till's would.
    bool ApprovalToTips = false;
};
class CardApproval {
public:
    virtual ~CardApproval() = default;
    // Starts the card-request worker, which answers the till itself and
    // stores a tip through the tip callback of its own family. Throws when
    // the worker cannot be made or started (the caller retries). May be
    // called from the reader thread of the threaded till server.
    virtual void StartCardRequest(const CardRequest& request) = 0;
    // Runs the request step of one card request on the calling thread (a
    // worker of the server's own, never the main thread) and answers the
    // reply record it prepared, or nothing when it made none. No reply goes
    // to any till and, unless the request asks for it, no approval reaches
    // the tips table: the caller records the outcome itself.
    virtual std::optional<QByteArray> RunCardRequest(const CardRequest& request) = 0;
};

// ---- SQL-mode handlers (restaurant tables, event-day orders, profiles)

// One event-day-order request: its kind (0 open, 1 post a table, 2 close,
// 3 customer summary, 4 table summary, 5 suite exceptions, 6 recreate),
// values A to E as each kind reads them, the request's date-time (days),
// the requesting till's endpoint (till ID 0: no till), and for a posted
// table the table message's data (from d[0]) and the 8-byte acknowledgement
// the worker sends when it is done (empty: none).
struct EventDayOrderRequestData {
    int Kind = 0;
    int32_t A = 0, B = 0, C = 0, D = 0, E = 0;
    double DateTime = 0;
    tillstore::SRMStruct Endpoint;
    QByteArray TableMessage;
    QByteArray Acknowledgement;
    // A kept sale's key, stored with what the request posts (empty: none).
    QString KeptKey;
};

class SqlModeHandlers {
public:
    virtual ~SqlModeHandlers() = default;
    // A till-to-till message for a restaurant table: d[3] is 'n', '5', '=',
    // '>', 'o' or 'q'.
    virtual void TableMessage(uint8_t code, const Process_Struct& msg, const tillstore::SRMStruct& endpoint) = 0;
    // A message-profile part ('3') of a till with a record.
    virtual void MessageProfile(const Process_Struct& msg, const tillstore::TillStruct& till) = 0;
    // An event-day-order request, run on a worker of its own that copies
    // the request. False when no worker could take it.
    virtual bool EventDayOrderRequest(const EventDayOrderRequestData& request) = 0;
};

// ---- the update engine's member entry builders, for the member requests a
// till makes through its member ports (file mode). Filled by the program
// entry from the update engine.
class MemberEntryBuilder {
public:
    virtual ~MemberEntryBuilder() = default;
    // Entries of entrySize bytes that fit behind a header of headerLength
    // bytes in one message to that endpoint.
    virtual int MaxRecordsPerMessage(int headerLength, int entrySize, const tillstore::SRMStruct& endpoint) = 0;
    // Appends the member's 28-byte entry, or nothing for a member the till
    // is not sent (number 0; no name below code version 601). The price
    // level entry takes the till's area and its active price levels.
    virtual void AddMemberEntry(QByteArray& entries, const uint8_t* customer, const tillstore::TillStruct& till) = 0;
    virtual void AddMemberEntryWithPriceLevel(QByteArray& entries, const uint8_t* customer,
                                              const tillstore::TillStruct& till) = 0;
};

// ---- member requests answered elsewhere than the server's own member data:
// the member node (member-link mode 1), the room interface (mode 2) and, in
// SQL mode, the member worker of the back office. Each starts its own worker
// that copies what it needs and answers the till itself. False when the
// service could not take the request.
class MemberServices {
public:
    virtual ~MemberServices() = default;
    virtual bool StartMemberNodeRequest(int requestCode, uint32_t member, const QString& linkText, uint8_t linkByte,
                                        const tillstore::TillStruct& till, char selector,
                                        const tillstore::SRMStruct& endpoint) = 0;
    // The room interface answers the till whose record and endpoint it is
    // given, once the hotel system replies.
    virtual bool QueueRoomInterfaceMessage(int messageType, uint32_t account, const tillstore::TillStruct& till,
                                           const tillstore::SRMStruct& endpoint) = 0;
    virtual bool StartMemberRequest(int kind, uint32_t member, uint16_t extra, int mode,
                                    const tillstore::TillStruct& till, char selector,
                                    const tillstore::SRMStruct& endpoint) = 0;
};

// A tip of a card transaction as the tip business object takes it (SQL
// mode), with the card number its completion needs.
struct TipRow {
    int State = 0;
    uint32_t RefID = 0;
    uint16_t TillID = 0;
    uint32_t LocationID = 0;
    uint32_t ClerkID = 0;
    QString CardNumber, Expiry;
    int32_t Authorisation = 0;
    int32_t SaleTotal = 0, Tendered = 0, TaxTotal = 0, TipAmount = 0, PriorAuthAmount = 0;
    int TipType = 0;
    uint32_t TableID = 0;
};

// ---- the back-office data access the dispatch calls (SQL mode); filled by
// the program entry from the data-access layer. Every call is optional.
class BackOffice {
public:
    virtual ~BackOffice() = default;
    // Till information fields in order; an empty text is an absent field.
    virtual void TillInformationSet(uint16_t tillId, const QStringList& fields) {}
    virtual void SetTillUpdate2(uint16_t tillId, int updateType, const QString& text, bool priority) {}
    virtual void AddTillUpdate(uint16_t tillId, int updateType, bool priority, const QString& text, int value) {}
    virtual void RequestTillUpdatesNow() {}
    // The look-ups answer later, on the main thread: the dispatch never waits
    // on the back office.
    // The till's record reloaded from the back office over a copy of the
    // record given (its TillStruct::Size bytes): `done` gets the reloaded
    // bytes, or nothing when the back office has no such till or could not
    // be read. Without a back office `done` is called at once with nothing.
    virtual void LoadTillRecordFromSQL(uint16_t tillId, const QByteArray& record,
                                       std::function<void(std::optional<QByteArray>)> done) {
        done(std::nullopt);
    }
    virtual int32_t RequestSaleReceipt(uint16_t tillId, int32_t receipt) { return 0; }
    // The area record of that location number (its AreaStruct::Size bytes)
    // to `found`; nothing is called when there is none.
    virtual void LoadAreaRecordByLocationID(uint16_t area, std::function<void(const QByteArray&)> found) {}
    // The tip business objects: a new tip, and a tip made final.
    virtual void AddTipObject(const TipRow& tip) {}
    virtual void UpdateTipObject(uint16_t tillId, uint32_t reference, int state) {}
};

// ---- the screen library's mirror windows of the tills ('9' screen data),
// filled by the update engine's install. An empty member skips its step.
struct ScreenMirrorServices {
    // Hands the till's screen data to the library; true when the library
    // opened a new mirror window for the till.
    platform::Hook<bool(uint16_t tillId, const uint8_t* data, int length)> display{"dispatch.screenDisplay"};
    // Closes the till's mirror window.
    platform::Hook<void(uint16_t tillId)> remove{"dispatch.screenRemove"};
    // Gives a new mirror window the till's keypad panel: the window's caption
    // and the till record's device kind as the panel's first layout.
    platform::Hook<void(uint16_t tillId, const QString& caption, uint8_t deviceType)> openKeypadPanel{
        "dispatch.openKeypadPanel"};
};
ScreenMirrorServices& ScreenMirror();

void RegisterSaleIntake(SaleIntake* family);
void RegisterUpdateEngine(UpdateEngine* family);
void RegisterCardApproval(CardApproval* family);
void RegisterSqlModeHandlers(SqlModeHandlers* family);
void RegisterBackOffice(BackOffice* backOffice);
void RegisterMemberEntryBuilder(MemberEntryBuilder* builder);
void RegisterMemberServices(MemberServices* services);

// The registered families; null when none.
SaleIntake* Sales();
UpdateEngine* Updates();
CardApproval* Cards();
SqlModeHandlers* SqlMode();
MemberEntryBuilder* MemberEntries();
MemberServices* Members();
// Never null: without a registration a back office that does nothing.
BackOffice& Office();

// The answer to a message whose family is not registered: the shown
// "Unexpected Msg, Msg Type <t>, Length <n>, Till <id>" line and the
// journal-only line "No <family> handler for Msg Type <t>, Till <id>".
void PostUnhandled(const Process_Struct& msg, const QString& family);
// The "Unexpected Msg ..." line alone (a type no family owns).
void PostUnexpected(const Process_Struct& msg);

} // namespace dispatch
