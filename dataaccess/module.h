#pragma once
// The data-access module: the one operation object of the process
// (globalinterface) behind the flat C functions of quenby.h. It holds the
// open movement, the open cash count, the current clerk, till, location and
// time, and the host's procedures. Each operation first sets its success
// result ("<Name> OK." 0) and overwrites it with the first failure
// ("<Name> Failed - <cause>", with the failure's ID).
//
// Threads: the flat functions take the module's lock around every call, so
// one call runs at a time; the result (ID and message) is kept per calling
// thread. The back-office connection of each thread is its own (director.h).
// Exceptions leave the methods; the flat functions turn them into 1010.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <QString>
#include <QStringList>

#include "dataaccess/quenby.h"
#include "dataaccess/tillupdatehandler.h"
#include "objects/events/eventkinds.h"

namespace framework::db {
class TdsdZavarUviager;
}
namespace objects::venue {
class TClerkMovement;
class TClerkClock;
} // namespace objects::venue

namespace dataaccess {

inline const QString kDataAccessKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\DataAccess");

enum : int32_t {
    rSuccess = 0, rInitFailed = 1001, rAlreadyInitialized = 1002, rInvalidTill = 1005, rInvalidMovementType = 1006,
    rInvalidStock = 1007, rNothingOpen = 1008, rInvalidClerk = 1009, rSaveFailed = 1010, rNothingAdded = 1011,
    rNoEvent = 1016, rSaleNumberZero = 1017, rInvalidLocation = 1018, rAlreadyFinalized = 1092
};

// Result, message prefix and the base's RepInt.
class TBASEModuleInterface {
public:
    virtual ~TBASEModuleInterface() = default;
    void SetResult(const QString& message, int32_t id);
    int32_t ResultID() const;
    QString ResultMessage() const; // prefix + message
    QString LastResultText() const; // the message without the prefix
    QString MessagePrefix;
    // " (" + n + ")"
    static QString RepInt(qint64 n) { return QStringLiteral(" (%1)").arg(n); }
};

// One line of the open movement.
struct TMovementLine {
    objects::rows::TLocationStockMovement row;
    objects::rows::TStock stock;
    // A payment line's media; a stock line has none.
    std::unique_ptr<objects::rows::TMedia> media;
    bool stockLine = true;
    QString description; // set for a rejected line's receipt
};

struct TMovementHeader {
    objects::rows::TTill till;
    objects::rows::TLocation location;
    objects::rows::TMovementType type;
    objects::rows::TClerk clerk, member;
    objects::rows::TEvent event;
    double moveDate = 0;
    qint32 accountID = 0, saleNumber = 0, employeeSaleID = 0;
    bool replaceQuantities = true;
    void Clear();
};

class TDataAccessModuleInterface : public TBASEModuleInterface {
public:
    TDataAccessModuleInterface();
    ~TDataAccessModuleInterface() override;

    bool Initialize();
    void Finalize();
    bool Initialized() const;
    // Why the last Initialize failed (the back office's own text); empty
    // after one that worked.
    QString StartFailure;
    void DataAccessModuleMode(int32_t mode);
    void SetLog(int32_t on);

    // Movements.
    void MovementOpen(int32_t tillID, int32_t movementTypeID, double time);
    void MovementOpen3(int32_t tillID, int32_t movementTypeID, int32_t locationID, int32_t accountID, int32_t memberID,
                       int32_t saleNumber, double time, bool replaceQuantities);
    // The stock by its PLU. Counts and adjustments (types 8, 10 to 15) keep
    // the quantity as entered, in the data-input unit their close converts
    // from; every other type takes it in selling units (times the stock's
    // selling-unit base quantity).
    void MovementAddStock(int32_t stockID, double quantity);
    // The same line by the stock's back-office ID: a handheld's stock line
    // in a movement document (its stock list hands out those IDs).
    void MovementAddStockByID(int32_t stockID, double quantity);
    void MovementAddStock2(int32_t stockID, int32_t priceLevelID, double totalPrice, double quantity);
    void MovementAddClerk(int32_t clerkID);
    void MovementAddMember(int32_t memberID);
    void MovementAddTransaction(int32_t mediaID, double amount);
    int32_t MovementClose();
    int32_t MovementXMLAdd(const QString& datapacket);
    // The same, storing a kept sale's key (tblKeptSalePost) in the
    // movement's transaction: the key is stored exactly when the movement is.
    int32_t MovementXMLAdd(const QString& datapacket, const QString& keptKey);

    // Cash counts and clerk events.
    void CashCountOpen(int32_t tillID, double time);
    void CashCountAddMedia(int32_t mediaID, double quantity);
    void CashCountAddClerk(int32_t clerkID);
    int32_t CashCountClose();
    void ClerkLogon() { clerkMove(1, QStringLiteral("ClerkLogon")); }
    void ClerkLogoff() { clerkMove(2, QStringLiteral("ClerkLogoff")); }
    void ClerkClockOn() { clerkClock(true, QStringLiteral("ClerkClockOn")); }
    void ClerkClockOff() { clerkClock(false, QStringLiteral("ClerkClockOff")); }
    objects::rows::TClerk& ValidatedCurrentClerk();
    int32_t ClerkHistory_Save();

    // Till updates and status. The queueing calls answer "<call> OK." 0, or
    // "<call> Failed - the till update was not stored (<type>)" 1010 when
    // the back office stored nothing; an unknown till queues nothing.
    void SetTillUpdate(int32_t tillID, int32_t updateTypeID, const QString& data);
    void SetTillUpdate2(int32_t tillID, int32_t updateTypeID, const QString& data, int32_t priority);
    // SetTillUpdate2 under its own name (the binder's "AddTillUpdate").
    void AddTillUpdate(int32_t tillID, int32_t updateTypeID, int32_t priority, const QString& data);
    void SetKeypadUpdate(int32_t keypadID);
    void SetLocationUpdate(int32_t locationID, int32_t updateTypeID);
    void RemoveTillUpdate(int32_t tillID, int32_t updateTypeID);
    void TillUpdateFlagReset(int32_t tillID);
    void TillInformationSet(int32_t tillID, const QString& info);
    int32_t GetTillsOnlinePrepare();
    int32_t GetTillsOnline(char** buffer);
    int32_t RequestSaleReceipt(int32_t tillID, int32_t saleNumber);
    int32_t XMLTillOnline(const QString& datapacket);

    // Sale and suite-order datapackets.
    int32_t XMLSaleAdd(const QString& datapacket);
    int32_t XMLSuiteOrderAdd(const QString& datapacket);
    // A till's sale record (quenby.h), copied and posted as a captured sale.
    int32_t SubmitKLSSale(const KelvoSaleRecord* sale);
    // The receipt worker's road to the sale reader: the packet's receipt
    // (header, lines, trailer) and total to the procedure; nothing stored.
    int32_t XMLSaleReceipt(const QString& datapacket, TSaleOutputProcedure out);
    // The same for the sale receipt thread: the packet's flags, its till and
    // location texts beside the receipt; without a procedure only read.
    int32_t XMLSaleReceiptParts(const QString& datapacket, bool forcedDetailed, TSaleReceiptPartsProcedure out,
                                void* context);
    // The zero-balance receipt of a tag (the host's, when it registered one).
    void PerformTagHistoryReceipt(int32_t tillID, int32_t tagID);

    // Reports and other calls.
    // False, with a log line, for a report generator without a body.
    bool ReportProvided(const QString& procedure);
    void ReportEventListCall(const QString& procedure, const QString& events, const QString& locations, bool withLocations);
    void ReportEventLocationSaleGenerate(int32_t eventID);
    void ReportPeriodLocationSaleGenerate(int32_t dateRangeID);
    void ReportLocationGLCodeGenerate(const QString& eventID);
    void CalculateEventTaxes(int32_t eventID);
    bool ConsolidatedTillReport(int32_t requestedByClerkID, double date, int32_t clerkID, int32_t tillID,
                                int32_t reportKind);
    void SetDateOption(int32_t option, double date);
    double GetDateOption(int32_t option);
    QString TableGetValue(const QString& table, const QString& field, const QString& condition);
    bool ExternalExecSQL(const QString& statement);
    bool StockDelete(int32_t stockID);
    bool DestroyAllSalesOrdersDeliveriesTransfers();
    bool DestroyAllStockOnHandOnOrder();
    // Whether the outside statement calls run (machine setting
    // AllowExternalSQL under kDataAccessKey; on unless set to 0).
    static bool ExternalSQLAllowed();

    // The till update handler: its procedures, limit and mode are set
    // through the module's calls.
    TTillUpdateHandler Handler;
    TOutputProcedure OutputProcedure = nullptr;
    TSaleOutputProcedure SaleOutputProcedure = nullptr;
    TUpdateProcedure UpdateProcedure = nullptr;
    TUpdateProcedure2 UpdateProcedure2 = nullptr;
    TUpdateProcedure3 UpdateProcedure3 = nullptr;
    int32_t UpdateLimit = 0;
    int32_t UpdateMode = 0;
    bool UpdateActive = false;
    int32_t UpdateDelay = 0;
    bool ReceiptDetailed = false;
    QByteArray TableValue; // the text TableGetValue handed out last

    // The back office's connection; throws when the module is not initialised.
    framework::db::TdsdZavarUviager& Datasource();
    // Queues a text for printing at the till: the queue objects' receipt
    // (kind-26 rows of printer 1, cut into chunks of 1023 characters),
    // through the till's printer ports when asked.
    void SendTillReceipt(const objects::rows::TTill& till, const QString& text, bool portSearch);
    // Hands the lines to the output procedure, when one is registered.
    void Output(const QStringList& lines);
    // One "TDataAccessModuleInterface" line of the log.
    void Log(const QString& text);

private:
    void queueTillUpdate(const QString& name, int32_t tillID, int32_t updateTypeID, const QString& data,
                         std::optional<int32_t> priority);
    void clerkMove(int32_t moveType, const QString& name);
    void clerkClock(bool on, const QString& name);
    TMovementLine& appendLine();
    // MovementAddStock's line: the stock by PLU, or by its back-office ID
    // (a handheld's stock line names the ID its stock list gave it).
    void addStockLine(int32_t stockID, double quantity, bool byDatabaseID);
    void addStockLineCall(int32_t stockID, double quantity, bool byDatabaseID);
    void copyHeaderInto(TMovementLine& line);
    void rejectLine(const QString& name, int32_t stockID);
    // The stock rows of the document being posted, by PLU (the lowest ID of
    // a PLU), read in one go; empty outside MovementXMLAdd.
    std::map<qint32, std::unique_ptr<objects::rows::TStock>> documentStock_;
    // A stocktake document's counted lines, in its order, when its stock
    // rows were read lean (no recipe, every PLU found): the close reads no
    // more of them. Empty outside MovementXMLAdd.
    struct TCountedLine {
        objects::rows::TStockCountRow stock;
        int32_t priceLevelID = 0;
        double totalPrice = 0, quantity = 0;
    };
    std::vector<TCountedLine> documentCounts_;
    // MovementAddStock2's log, result and open check; false when nothing is open.
    bool beginAddStock2(int32_t stockID, int32_t priceLevelID, double totalPrice, double quantity);
    void addCountedLine(const objects::rows::TStockCountRow& stock, int32_t priceLevelID, double totalPrice, double quantity);
    // The counted lines as whole movement lines, ahead of the others, for
    // a close that reads whole stock rows.
    void wholeCountedLines();
    void fillStockLine(TMovementLine& line, const objects::rows::TStock& stock, int32_t priceLevelID, double totalPrice, double quantity);
    void expandRecipe(const objects::rows::TStock& stock, double amount, bool chargeable, bool employeeFilter, int32_t priceLevelID,
                      double totalPrice, int depth);
    // A line's receipt and the movement's header, as the movement object
    // writes them (locationstockmovement.h).
    QStringList lineReceipt(const TMovementLine& line) const;
    QStringList stockLineReceipt(const QString& shortDescription, double quantity) const;
    QStringList receiptHeader() const;

    void closeNormal();
    void closeStockTransferRequest();
    void closeEventLocationStock(bool isStart);
    void closeStockTakeRequest();
    void closeAdjustment();
    bool findStandLine(std::vector<std::unique_ptr<objects::rows::TEventLocationStock>>& sheet, qint32 stockID, objects::rows::TEventLocationStock*& line);
    void prepareClosedEventSheet(std::vector<std::unique_ptr<objects::rows::TEventLocationStock>>& sheet);

public:
    // The open movement.
    TMovementHeader Movement;
    std::vector<std::unique_ptr<TMovementLine>> MovementItems;
    bool MovementOpened = false;
    bool MovementAdded = false;
    // The open cash count.
    objects::rows::TCashroom CashCount;
    std::vector<std::unique_ptr<objects::rows::TCashroomMedia>> CashCountMedia;
    std::vector<std::unique_ptr<objects::rows::TCashroomTillMedia>> CashCountTillMedia;
    bool CashCountOpened = false;
    bool CashCountAdded = false;
    // Clerk records waiting for the clerk-history save.
    std::vector<std::unique_ptr<objects::venue::TClerkMovement>> ClerkMovements;
    std::vector<std::unique_ptr<objects::venue::TClerkClock>> ClerkClocks;
    objects::rows::TClerk CurrentClerk;
    objects::rows::TTill CurrentTill;
    objects::rows::TLocation CurrentLocation;
    double CurrentTime = 0;
    QStringList OutputLines;
    QByteArray TillsOnlineText;
};

// The one module of the process.
TDataAccessModuleInterface& globalinterface();

// Lines in the till code page (Windows-1252), as a host's output procedure
// takes them: an array of zero-ended texts, valid while this lives.
class TCp1252LineArray {
public:
    explicit TCp1252LineArray(const QStringList& lines);
    const char* const* Lines() const { return pointers_.data(); }
    int32_t Count() const { return int32_t(pointers_.size()); }

private:
    std::vector<QByteArray> bytes_;
    std::vector<const char*> pointers_;
};

// The captured sales asked for by RequestSaleReceipt, oldest first; the
// sale receipt worker takes them (any thread).
std::deque<qint32> TakeSaleReceiptRequests();

// The bodies of the back-office procedures these calls run.
void RegisterDataAccessProcedures();
void RegisterSaleProcedures();

// "hh:nn, dd-mm-yyyy" and the other texts the receipts use.
QString PadRight(const QString& s, int width);
QString PadLeft(const QString& s, int width);

} // namespace dataaccess
