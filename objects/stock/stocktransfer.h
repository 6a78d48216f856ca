#pragma once
// Stock transfers (tblStockTransfer) and their items (tblStockTransferItem).
//
// A transfer moves stock items from a source location to a destination,
// optionally tied to an event at either end. Saving an item posts the
// transfer into the stock figures by the rules of transferposting.h: the
// location stock movements (tblLocationStockMovement, with tblLocationStock
// and the item's TotalQuantityOnHand following them) and the stand-sheet
// adjustments of the source and destination events. Every save takes back
// what the last save posted (the transfer's posted snapshot and the item's
// PostedBaseUnitQty) and posts the current values; the snapshot moves only
// after a save that left the row stored.
//
// Numbers: Ref is unique per destination (a unique index on Ref and
// DestLocationID): the transfers of one multi-location transfer share it. A new transfer's
// save takes the numbering row's lock (tblStockTransferNumbering) in its
// transaction, so two savers, also two processes, never store one number;
// a number found taken under that lock is stepped past there.
//
// Linked rows (locations, tills, clerks, events) are held by ID; the
// receipt and the posting read what they need of them when asked.
//
// Threads: an object belongs to the thread that uses it and saves on that
// thread's "GLOBAL" connection.

#include <memory>
#include <optional>
#include <QStringList>

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"
#include "framework/bo/filters.h"
#include "objects/stock/transferposting.h"

namespace objects {

inline const QString kStockTransferTable = QStringLiteral("tblStockTransfer");
inline const QString kStockTransferItemTable = QStringLiteral("tblStockTransferItem");

// "New" … "Cancelled"; empty for a value outside the states.
QString StockTransferStateText(TStockTransferState state);

// A set of states.
class TStockTransferStates {
public:
    void Clear() { bits_ = 0; }
    bool IsEmpty() const { return bits_ == 0; }
    void Add(TStockTransferState s);
    void AddNew() { Add(tsNew); }
    void AddRequested() { Add(tsRequested); }
    void AddPending() { Add(tsPending); }
    void AddTransit() { Add(tsTransit); }
    void AddComplete() { Add(tsComplete); }
    void AddCancelled() { Add(tsCancelled); }
    bool Contains(TStockTransferState s) const;
    // The members' codes quoted, "," between, in the order N R P T C A.
    QString GetAsString() const;
    QStringList Chars() const;

private:
    unsigned bits_ = 0;
};

class TStockTransfer;
class TStockTransferItem;

class TStockTransferItemDB : public framework::bo::TKindDB<TStockTransferItem> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("  order by ID ")); }
};

class TStockTransferItem : public framework::bo::TKindObject<TStockTransferItem, TStockTransferItemDB> {
public:
    static const framework::bo::TKindDecl<TStockTransferItem>& Kind();
    TStockTransferItem();
    // Not owned.
    TStockTransfer* Transfer = nullptr;
    qint32 StockID = 0;
    // Base units.
    double Amount = 0;
    // Unit of display and entry (B, T, S, P, L or D).
    QString VirtualUnitType = QStringLiteral("T");
    // The amount as stored: what the last save posted.
    double PostedBaseUnitQty = 0;

    // The row, then its location movements and stand-sheet adjustments,
    // then PostedBaseUnitQty := Amount. A removed item takes back what it
    // posted before its row goes.
    void Save() override;
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

    // The posting of this item as it stands against what was posted.
    TTransferPosting Posting() const;
    void WriteLocationStockMovements();
    void WriteEventLocationStocks();

protected:
    void AssignRest(const TStockTransferItem& s) override { PostedBaseUnitQty = s.PostedBaseUnitQty; }
    void ClearRest() override;
};

class TmgrStockTransferItem : public framework::bo::TKindManager<TStockTransferItem, TStockTransferItemDB> {
public:
    TmgrStockTransferItem();
    // The transfer whose items the list holds (new items link to it).
    TStockTransfer* Transfer = nullptr;
    qint32 StockID = 0;
    TStockTransferItem* ObjectByStock(qint32 stockID) const;
    void SetAllAmountsZero();

protected:
    void Added(TStockTransferItem& i) override { i.Transfer = Transfer; }
};

class TStockTransferDB : public framework::bo::TKindDB<TStockTransfer> {
public:
    explicit TStockTransferDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { AuditDelete = true; }
    // The row, then the posted snapshot from it (the stored flags stay).
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override;
    // Marks every item removed and saves them, so each takes back what it
    // posted.
    void BeforeDelete() override;
};

class TStockTransfer : public framework::bo::TKindObject<TStockTransfer, TStockTransferDB> {
public:
    static const framework::bo::TKindDecl<TStockTransfer>& Kind();
    TStockTransfer();
    ~TStockTransfer() override;

    QString Ref;
    qint32 SourceLocationID = 0, SourceTillID = 0, SourceClerkID = 0, SourceEventID = 0;
    double SourceDate = 0;
    bool SourceEventPrecede = false;
    QStringList SourceComments;
    qint32 DestLocationID = 0, DestLocationTypeID = 0, DestTillID = 0, DestClerkID = 0, DestEventID = 0;
    double DestDate = 0;
    bool DestEventPrecede = false, DestEventPrecedeRetro = false, DestEventExternal = false, DestEventInternal = false;
    QStringList DestComments;
    TStockTransferState TransferState = tsNew;
    bool Printed = false;
    double ActualDate = 0;
    bool IsDeleted = false;
    // Not stored: a save that changed something adds the transferred
    // items to the destination's stock family.
    bool SaveStockInFamily = true;

    // What the stored row says (the take-back basis of the items' posting).
    qint32 PostedSourceLocationID = 0, PostedDestLocationID = 0, PostedSourceEventID = 0, PostedDestEventID = 0;
    bool PostedSourceEventPrecede = false, PostedDestEventPrecede = false;
    TStockTransferState PostedTransferState = tsNew;
    // The Warehouse flags of the two ends as the last save posted under them
    // (stored beside the row as PostedSourceWarehouse and
    // PostedDestWarehouse); none for a row stored before they were kept,
    // whose take-back then reads the ends' flags as they are now.
    std::optional<bool> PostedSourceWarehouse, PostedDestWarehouse;
    // The transit and external locations (the back office's settings) the
    // last save posted under (stored as PostedTransitLocationID and
    // PostedExternalLocationID); none for a row stored before they were
    // kept, whose take-back then reads the settings as they are now.
    std::optional<qint32> PostedTransitLocationID, PostedExternalLocationID;
    // The destination event's external flag the last save posted under:
    // the stored row's own.
    bool PostedDestEventExternal = false;

    std::unique_ptr<TmgrStockTransferItem> Items;

    QString DisplayString() const override { return Ref; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    // Retro pre-event rule, the row and its items in one transaction (a new
    // transfer numbered under the numbering lock), then the snapshot and
    // the family step.
    void Save() override;
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    TmgrStockTransferItem& GetItems();

    // The posted snapshot := the current values (with the flags: the ends'
    // Warehouse flags and the transit and external settings as they are
    // now; without: those left as they are).
    void SetPostedFromCurrent(bool withFlags = true);
    void ClearPosted();

    void GenerateUniqueTransferNumber();
    bool ForceCompletionOfTransfer();
    // False without an event (ID 0).
    bool ForceCompletionOfTransferPrecedingEvent(qint32 eventID);
    void DoNotSaveTransferStockInFamily() { SaveStockInFamily = false; }
    bool HasItems();
    bool IsMultiLocation() const { return DestLocationTypeID != 0; }
    void ClearQuantities();
    void ReverseItemQty();

    QString TransferStateAsString() const;
    // Three heading lines, then one line per item (removed ones too).
    void WriteReceipt(QStringList& lines);
    void WriteReceiptSummary(QStringList&) {}
    void WriteTransferPrinted();
    QString ObjectXML() const;

    // Event start: the location stock of the non-warehouse ends, and the
    // transit location for a transfer that went through it; the stand
    // sheets of the two events.
    bool WriteLocationStockPreTransferQuantities(bool passedTransit);
    bool WriteEventLocationStockPreTransferQuantities();

protected:
    // The posted snapshot is assigned; a clear also clears it and the items.
    void AssignRest(const TStockTransfer& s) override;
    void ClearRest() override;

private:
    void Save_FamilyStockItems();
};

class TfltStockTransfer {
public:
    void Clear() { *this = TfltStockTransfer(); }
    qint32 DestEventID = 0, DestOrSourceEventID = 0, DestLocationID = 0, SourceLocationID = 0, DestOrSourceLocationID = 0;
    framework::bo::TBooleanFilter DestLocationWarehouse = framework::bo::bfUnfiltered;
    qint32 DestClerkID = 0, SourceClerkID = 0;
    double DateCreatedFrom = 0, DateCreatedTo = 0;
    TStockTransferStates TransferStates;
    QString TransferNumber;
    int DBQueryLimit = 0;
    bool OrderBySourceDate = false;
};

class TmgrStockTransfer : public framework::bo::TKindManager<TStockTransfer, TStockTransferDB> {
public:
    TmgrStockTransfer();
    TfltStockTransfer Filter;
    // The rows; then each transfer's items.
    void Load();
    TStockTransfer* ObjectByTransferNumber(const QString& number);

protected:
    // A new transfer reads through the list's director.
    void Added(TStockTransfer& t) override { t.DB->DirectorCode = DB->DirectorCode; }
    bool Matches(const TStockTransfer& t) const override;
};

// The in-memory filter test of one transfer (the number as a
// case-insensitive part of Ref).
bool StockTransferMatches(const TfltStockTransfer& filter, const TStockTransfer& transfer);

bool StockTransferRefExists(const QString& ref);
// The number is taken for a new transfer from that source to that
// destination: a row holds it from another source, or to that destination.
// The destinations of one multi-location transfer share their number.
bool StockTransferRefTakenFor(const QString& ref, qint32 sourceLocationID, qint32 destLocationID);
// Ref of the highest ID among the rows of the latest DestDate; empty when
// there is none.
QString StockTransferLastTransferNumber();

void InstallStockTransferKinds();

} // namespace objects
