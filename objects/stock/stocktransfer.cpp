/*
 * Stores stock transfers with their items and turns each change of a transfer into location stock
 * movements and event stock adjustments. An item describes two situations, what was last posted
 * and what should hold now, and the posting rules called from here return the lines that lead from
 * one to the other. The posted situation lives in the transfer's Posted fields, which the items
 * read through their Transfer pointer, so that snapshot may move on only after the items have
 * posted. Saving a transfer puts numbering, row, items, snapshot and stock family under one
 * transaction. The rest builds SQL filters, matches transfers in memory, prints receipts and
 * declares the tables.
 */
#include "objects/stock/stocktransfer.h"

#include "objects/stock/stockfamily.h"
#include "objects/stock/stockfamilyitem.h"

#include <cmath>

#include "framework/app/appinterfaces.h"
#include "framework/bo/boservices.h"
#include "framework/bo/kind.h"
#include "framework/common/common.h"
#include "framework/common/commonconvert.h"
#include "framework/common/exceptions.h"
#include "framework/db/appservices.h"
#include "framework/db/schema.h"
#include "framework/db/zavaruviager.h"
#include "objects/stock/purchasingsql.h"
#include "objects/stock/stockkinds.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/location.h"
#include "objects/venue/venuequery.h"
#include "platform/datetime.h"

using namespace framework::bo;
using namespace framework::db;
using objects::purchasing::RunBound;

namespace objects {

namespace {
const QString kLog = QStringLiteral("TStockTransfer");
// Width of a name column on the printed receipt. The stored Ref has its own width of 30 in the
// column declaration.
constexpr int kRefWidth = 20;


// Turns a null datasource into an exception, so callers can use the reference without a test of
// their own.
TdsdZavarUviager& datasource() {
    TdsdZavarUviager* ds = ApplicationDatasource();
    if (!ds)
        throw framework::Exception(QStringLiteral("no back office"));
    return *ds;
}

QVariant scalar(TBASEObjectDB& db, const QString& sql, const TSqlValues& values) { return venue::QueryScalar(db, sql, values); }

// The statement must hold exactly one placeholder, which takes the id. An id of 0 means nothing is
// chosen and gives an empty string without a query.
QString text(TBASEObjectDB& db, const QString& sql, qint32 id) {
    if (id == 0)
        return {};
    return scalar(db, sql, {SqlInt(id)}).toString().trimmed();
}

// A location's posting flags, the external location being externalID.
TPostingLocation postingLocation(TBASEObjectDB& db, qint32 id, qint32 externalID) {
    // An id of 0 returns before the flags are looked up, so an end that is not set keeps the
    // defaults of TPostingLocation.
    TPostingLocation l;
    l.id = id;
    if (id == 0)
        return l;
    // A null flag reads as 'N', and only a value that begins with a capital Y makes the location a
    // warehouse.
    l.warehouse = scalar(db, QStringLiteral("select COALESCE(Warehouse, 'N') from tblLocation where ID = ?"), {SqlInt(id)})
                      .toString()
                      .startsWith(QLatin1Char('Y'));
    // An external id of 0 means that none is set, so no location is external then, whatever its
    // own id.
    l.external = externalID != 0 && externalID == id;
    return l;
}

// Reads the external location setting afresh. Code that needs several locations judged by the same
// setting passes the id itself, as Posting does.
TPostingLocation postingLocation(TBASEObjectDB& db, qint32 id) { return postingLocation(db, id, venue::ExternalLocationID()); }

// Judges only the external flag again and leaves the warehouse flag as it was read. This lets
// Posting test one location against both the present and the posted external setting.
void markExternal(TPostingLocation& l, qint32 externalID) { l.external = externalID != 0 && externalID == l.id; }

// One movement row (its quantity as the rule gives it) and the location's
// figure, in or out.
void writeMovement(TBASEObjectDB& db, const TMovementLine& m, qint32 stockID, qint32 clerkID) {
    // A quantity of zero, infinity or NaN leaves no trace: neither a movement row nor a change of
    // the location's figure.
    if (m.quantity == 0 || !std::isfinite(m.quantity))
        return;
    const qint32 type =
        purchasing::MovementTypeIDByDescription(db, m.in ? QStringLiteral("MOVEMENT IN") : QStringLiteral("MOVEMENT OUT"));
    // The row keeps the quantity unsigned by direction, since MoveTypeID already tells in from
    // out. Till, media, price, member, account, sale and event are written as 0.
    RunBound(db,
             QStringLiteral("insert into tblLocationStockMovement (LocationID, StockID, ClerkID, TillID, MoveDate, MoveTypeID, "
                            "Quantity, MediaID, PriceLevelID, TotalPrice, MemberID, AccountID, SaleNumber, EventID) "
                            "values (?, ?, ?, 0, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0)"),
             {SqlInt(m.locationID), SqlInt(stockID), SqlInt(clerkID), SqlDate(purchasing::NowValue()), SqlInt(type),
              SqlFloat(m.quantity)});
    // Only the running figure takes the sign. A line of 5 going out is stored as a movement of 5
    // with the type MOVEMENT OUT, while tblLocationStock changes by -5.
    const double signedQty = m.in ? m.quantity : -m.quantity;
    auto q = RunBound(db, QStringLiteral("update tblLocationStock set Quantity = COALESCE(Quantity, 0) + ? where LocationID = ? and StockID = ?"),
                      {SqlFloat(signedQty), SqlInt(m.locationID), SqlInt(stockID)});
    // No row updated means the location has no figure for this stock yet, so one is started with
    // the signed quantity. A first movement of 5 out therefore opens the figure at -5.
    if (q->GetRowsAffected() == 0)
        RunBound(db, QStringLiteral("insert into tblLocationStock (LocationID, StockID, Quantity, QuantityOnOrder) values (?, ?, ?, 0)"),
                 {SqlInt(m.locationID), SqlInt(stockID), SqlFloat(signedQty)});
}

// The preEvent flag picks the stored procedure; both take the same arguments. A false result
// becomes an exception, so a loop over several adjustments stops at the first one refused.
void adjust(const TAdjustmentCall& c) {
    TdsdZavarUviager& ds = datasource();
    const bool ok = c.preEvent
                        ? ds.StoredProc_sp_tblEventLocationStock_PreTransferAdj(c.eventID, c.locationID, c.stockID, c.quantityIn, c.quantityOut)
                        : ds.StoredProc_sp_tblEventLocationStock_EventTransferAdj(c.eventID, c.locationID, c.stockID, c.quantityIn, c.quantityOut);
    if (!ok)
        throw framework::Exception(QStringLiteral("adjustment refused"));
}

// An error shown through the handler, then raised again.
template <class F>
void reported(const QString& message, F&& body) {
    // The log line carries the exception's own text, while the user is shown only the message. The
    // bare throw passes on the same exception object, so a save around it is left before its
    // commit. Something thrown that is not a std::exception passes through without log or message.
    try {
        body();
    } catch (const std::exception& e) {
        LogLine(kLog, message + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
        ShowError(message);
        throw;
    }
}

double nowValue() { return purchasing::NowValue(); }

// The transfer whose save is saving its items on this thread; an item saved
// while it is not its transfer's is saved on its own.
thread_local const TStockTransfer* savingItemsOf = nullptr;
} // namespace

// A value outside the known states gives an empty string.
QString StockTransferStateText(TStockTransferState state) {
    switch (state) {
    case tsNew: return QStringLiteral("New");
    case tsRequested: return QStringLiteral("Requested");
    case tsPending: return QStringLiteral("Pending");
    case tsTransit: return QStringLiteral("Transit");
    case tsComplete: return QStringLiteral("Complete");
    case tsCancelled: return QStringLiteral("Cancelled");
    }
    return {};
}

namespace {
// The position in this array is the state's bit number in TStockTransferStates and also the order
// in which Chars lists the states. tsPending stands at index 2, so its bit has the value 4.
const TStockTransferState kStateOrder[] = {tsNew, tsRequested, tsPending, tsTransit, tsComplete, tsCancelled};
// The loop bound has to equal the length of kStateOrder, so a state added to the array needs the
// bound raised with it. A state not in the array gives -1.
int bitOf(TStockTransferState s) {
    for (int i = 0; i < 6; ++i)
        if (kStateOrder[i] == s)
            return i;
    return -1;
}
} // namespace

// An unknown state is ignored, since a shift by -1 would be undefined. Adding a state twice
// changes nothing, as its bit is already set.
void TStockTransferStates::Add(TStockTransferState s) {
    if (const int b = bitOf(s); b >= 0)
        bits_ |= 1u << b;
}
bool TStockTransferStates::Contains(TStockTransferState s) const {
    const int b = bitOf(s);
    return b >= 0 && (bits_ & (1u << b));
}
// Walks kStateOrder and not the order of the Add calls: after adding tsComplete and then tsNew,
// the letter for tsNew still comes first.
QStringList TStockTransferStates::Chars() const {
    QStringList out;
    for (TStockTransferState s : kStateOrder)
        if (Contains(s))
            out << ReturnStockTransferStateAsChar(s);
    return out;
}
// Gives the letters quoted and separated by commas, and an empty string for an empty set. The
// transfer filter does not use this text; it binds the letters from Chars as parameters.
QString TStockTransferStates::GetAsString() const {
    QStringList quoted;
    for (const QString& c : Chars())
        quoted << QLatin1Char('\'') + c + QLatin1Char('\'');
    return quoted.join(QLatin1Char(','));
}

// ---- items ---------------------------------------------------------------------

// The transfer is the list's, kept when the copy has one and dropped by a
// clear. The amount is stored as the posting stores it; a row read has
// posted what it holds. The unit is its one letter, "T" when none.
const TKindDecl<TStockTransferItem>& TStockTransferItem::Kind() {
    using I = TStockTransferItem;
    // Built once, on the first call, and shared by all items from then on.
    static const TKindDecl<I> k = [] {
        auto amount = Column<&I::Amount>("BaseUnitQty");
        amount.value = [](const I& i) { return SqlFloat2(StoredTransferQuantity(i.Amount)); };
        amount.read = [](I& i, const TFieldValue& f) { i.Amount = i.PostedBaseUnitQty = StoredTransferQuantity(f.AsFloat()); };
        auto unit = Column<&I::VirtualUnitType>("VirtualUnitType", 1);
        // Writing cuts to the first letter but neither changes its case nor fills in a default;
        // both happen when a row is read.
        unit.value = [](const I& i) { return SqlText(i.VirtualUnitType.left(1)); };
        unit.read = [](I& i, const TFieldValue& f) {
            // A stored " case " is trimmed and raised to "CASE" and then kept as "C".
            const QString u = f.AsString().trimmed().toUpper();
            i.VirtualUnitType = u.isEmpty() ? QStringLiteral("T") : u.left(1);
        };
        unit.clear = [](I& i) { i.VirtualUnitType = QStringLiteral("T"); };
        return TKindDecl<I>{kStockTransferItemTable,
                            {Owner<&I::Transfer>("StockTransferID"), Column<&I::StockID>("StockID"), amount, unit},
                            {{}, {}, {}, {{QStringLiteral("StockTransferID")}}}};
    }();
    return k;
}

TStockTransferItem::TStockTransferItem() : TKindObject(nullptr) {
    GUI->ShowRemovedAsInactive = true;
    Clear();
}

// PostedBaseUnitQty has no column of its own, so the column declarations do not reset it. A
// cleared item must count as having posted nothing, or its next save would take back stock it
// never moved.
void TStockTransferItem::ClearRest() { PostedBaseUnitQty = 0; }

// Looks the description up on every call; an item without stock gives an empty string and runs no
// query.
QString TStockTransferItem::DisplayString() const {
    return StockID ? text(*DB, QStringLiteral("select Description from tblStock where ID = ?"), StockID) : QString();
}

// Sets the item's present situation beside the one last posted, for the rules that work out
// movements and adjustments. Without a transfer only the stock ID is filled in. Nothing is written
// here, and the result depends on when it is called: once the snapshot or PostedBaseUnitQty has
// moved on, the difference is gone.
TTransferPosting TStockTransferItem::Posting() const {
    TTransferPosting p;
    p.stockID = StockID;
    if (!Transfer)
        return p;
    const TStockTransfer& t = *Transfer;
    TBASEObjectDB& db = *DB;
    // Both settings are read once, so that all the locations below are judged by the same values.
    const qint32 externalNow = venue::ExternalLocationID(), transitNow = venue::TransitLocationID();
    // The settings the last save posted under, when the snapshot knows them.
    const qint32 externalPosted = t.PostedExternalLocationID.value_or(externalNow);
    const qint32 transitPosted = t.PostedTransitLocationID.value_or(transitNow);
    const TPostingLocation transit = postingLocation(db, transitNow, externalNow);
    p.now.state = t.TransferState;
    p.now.source = postingLocation(db, t.SourceLocationID, externalNow);
    p.now.dest = postingLocation(db, t.DestLocationID, externalNow);
    p.now.transit = transit;
    p.now.sourceEvent = {t.SourceEventID, t.SourceEventPrecede, false};
    p.now.destEvent = {t.DestEventID, t.DestEventPrecede, t.DestEventExternal};
    p.now.quantity = Amount;
    // Removing the transfer counts as removing each of its items, so what they posted is taken
    // back even if an item is not itself marked.
    p.now.removed = IsRemoved() || t.IsRemoved();
    p.posted.state = t.PostedTransferState;
    // An end that did not move reuses the location already read, which spares a query. The copy
    // brings today's flags with it, and the lines below replace them with the posted ones.
    p.posted.source = t.PostedSourceLocationID == t.SourceLocationID ? p.now.source : postingLocation(db, t.PostedSourceLocationID);
    p.posted.dest = t.PostedDestLocationID == t.DestLocationID ? p.now.dest : postingLocation(db, t.PostedDestLocationID);
    p.posted.transit = transitPosted == transitNow ? transit : postingLocation(db, transitPosted);
    // Needed for both kinds of source above: the reused copies and the fresh lookups were all
    // judged by today's external location.
    markExternal(p.posted.source, externalPosted);
    markExternal(p.posted.dest, externalPosted);
    markExternal(p.posted.transit, externalPosted);
    // Taken back under the flags it was posted under, when the snapshot knows them.
    if (t.PostedSourceWarehouse)
        p.posted.source.warehouse = *t.PostedSourceWarehouse;
    if (t.PostedDestWarehouse)
        p.posted.dest.warehouse = *t.PostedDestWarehouse;
    // Saved on its own, an item posts under the flags its transfer was
    // posted under, as the transfer's other items stand: a flag changed
    // since reaches all of them together at the transfer's next save,
    // which takes each back under the snapshot.
    if (savingItemsOf != &t) {
        // The posted flag belongs to the location it was posted for. If the end has moved to
        // another location, the flag just read for the new one stays.
        if (t.PostedSourceWarehouse && t.PostedSourceLocationID == t.SourceLocationID)
            p.now.source.warehouse = *t.PostedSourceWarehouse;
        if (t.PostedDestWarehouse && t.PostedDestLocationID == t.DestLocationID)
            p.now.dest.warehouse = *t.PostedDestWarehouse;
        // p.posted.transit has already been given its external mark, so the copy is complete. If
        // the transit location changed from 5 to 6, an item saved on its own still posts through
        // 5.
        if (t.PostedTransitLocationID)
            p.now.transit = p.posted.transit;
        if (t.PostedExternalLocationID) {
            markExternal(p.now.source, externalPosted);
            markExternal(p.now.dest, externalPosted);
            markExternal(p.now.transit, externalPosted);
        }
    }
    // The third value is the external flag of the event. Only the destination has such a field, so
    // the source passes false.
    p.posted.sourceEvent = {t.PostedSourceEventID, t.PostedSourceEventPrecede, false};
    p.posted.destEvent = {t.PostedDestEventID, t.PostedDestEventPrecede, t.PostedDestEventExternal};
    p.posted.quantity = PostedBaseUnitQty;
    // A row never stored posted nothing.
    p.posted.removed = ID == 0 && PostedBaseUnitQty == 0;
    return p;
}

// All lines are worked out before the first one is written, so an error in the rules leaves the
// stock as it was. Only that working out runs inside the reporting wrapper. The movements are
// booked under the clerk of the source side.
void TStockTransferItem::WriteLocationStockMovements() {
    if (!Transfer || StockID == 0)
        return;
    const TTransferPosting posting = Posting();
    std::vector<TMovementLine> lines;
    reported(QStringLiteral("Error creating transfer movements"), [&] { lines = TransferLocationMovements(posting); });
    for (const TMovementLine& m : lines)
        writeMovement(*DB, m, StockID, Transfer->SourceClerkID);
}

void TStockTransferItem::WriteEventLocationStocks() {
    if (!Transfer || StockID == 0)
        return;
    // The test looks at the state held now. New, requested and pending transfers leave the event
    // figures alone; the posted state comes into play only within the rule called below.
    const TStockTransferState s = Transfer->TransferState;
    if (s != tsTransit && s != tsComplete && s != tsCancelled)
        return;
    const TTransferPosting posting = Posting();
    reported(QStringLiteral("Error posting event-location-stock adjustments"), [&] {
        for (const TAdjustmentCall& c : TransferStandSheetAdjustments(posting))
            adjust(c);
    });
    // Runs once after the adjustments, also when the rule returned none, and stands outside the
    // reporting wrapper.
    datasource().CallStoredProcedureObjectTableUpdate(QStringLiteral("tblEventLocationStock"));
}

void TStockTransferItem::Save() {
    // Brings the amount to its stored form first, so that the row, the movements and
    // PostedBaseUnitQty all hold the same number. Otherwise a rounding difference would look like
    // a change at the next save.
    Amount = StoredTransferQuantity(Amount);
    // Taken before the base save, which acts on the object's state.
    const bool removed = IsRemoved();
    if (removed) {
        // The take-back comes first: the row goes with the save.
        WriteLocationStockMovements();
        // Like the movements, this needs PostedBaseUnitQty still in place to know how much to take
        // back. It is set to 0 only at the end, so that another save finds nothing left to
        // reverse.
        WriteEventLocationStocks();
        TBASEObject::Save();
        PostedBaseUnitQty = 0;
        return;
    }
    // For an item that stays, the row goes first: if it cannot be stored, the exception comes
    // before any stock has moved.
    TBASEObject::Save();
    if (DB->IsSaveErr())
        framework::RaiseException(QStringLiteral("The transfer item could not be saved."), QStringLiteral("TStockTransferItem.Save"));
    WriteLocationStockMovements();
    WriteEventLocationStocks();
    // Must stay last, because both writers compare Amount with this field. With 5 posted and an
    // Amount of 8 they are given 5 and 8; set any earlier, they would see 8 twice and the change
    // would never be posted.
    PostedBaseUnitQty = Amount;
}

// Limits the load to the manager's transfer, its stock, or both. An owner of another type adds no
// condition, and neither does a StockID of 0.
void TStockTransferItemDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrStockTransferItem*>(OwnerManager());
    if (!m)
        return;
    if (m->Transfer)
        lines.Add(QStringLiteral("  ( StockTransferID = ?)"), {SqlInt(m->Transfer->ID)});
    if (m->StockID != 0)
        lines.Add(QStringLiteral("  ( StockID = ?)"), {SqlInt(m->StockID)});
}

TmgrStockTransferItem::TmgrStockTransferItem() : TKindManager(nullptr) {}

// Returns the first item with that stock, also when it is marked removed, or null when there is
// none.
TStockTransferItem* TmgrStockTransferItem::ObjectByStock(qint32 stockID) const {
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->StockID == stockID)
            return GetItem(i);
    return nullptr;
}

// Marks only the items whose amount really changes, but marks the list itself in any case.
// PostedBaseUnitQty stays as it was, so the next save sees the drop to 0 and can post it.
void TmgrStockTransferItem::SetAllAmountsZero() {
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->Amount != 0) {
            GetItem(i)->Amount = 0;
            GetItem(i)->SetChanged();
        }
    SetChanged();
}

// ---- transfers -----------------------------------------------------------------

TStockTransfer::TStockTransfer() : TKindObject(nullptr) {
    DB->AuditDelete = true;
    GUI->ShowRemovedAsInactive = true;
    Create(true);
    Clear();
}

TStockTransfer::~TStockTransfer() = default;

// Copies the posted fields that have no column. The posted warehouse flags and the transit and
// external locations are columns and bring their own copy functions, so a new posted field needs
// one of the two places.
void TStockTransfer::AssignRest(const TStockTransfer& s) {
    PostedSourceLocationID = s.PostedSourceLocationID;
    PostedDestLocationID = s.PostedDestLocationID;
    PostedSourceEventID = s.PostedSourceEventID;
    PostedDestEventID = s.PostedDestEventID;
    PostedSourceEventPrecede = s.PostedSourceEventPrecede;
    PostedDestEventPrecede = s.PostedDestEventPrecede;
    PostedTransferState = s.PostedTransferState;
    PostedDestEventExternal = s.PostedDestEventExternal;
}

// The item list is emptied but kept, so a reference to it stays good after a clear. Saving into
// the stock family is switched on again.
void TStockTransfer::ClearRest() {
    SaveStockInFamily = true;
    ClearPosted();
    if (Items)
        Items->Clear();
}

// The optional fields go back to none, which is different from false or 0: none means not known,
// and Posting then falls back to the present settings.
void TStockTransfer::ClearPosted() {
    PostedSourceLocationID = PostedDestLocationID = PostedSourceEventID = PostedDestEventID = 0;
    PostedSourceEventPrecede = PostedDestEventPrecede = false;
    PostedTransferState = tsNew;
    PostedSourceWarehouse.reset();
    PostedDestWarehouse.reset();
    PostedTransitLocationID.reset();
    PostedExternalLocationID.reset();
    PostedDestEventExternal = false;
}

// Makes the present values the posted ones. LoadObject passes false because the warehouse flags
// and the transit and external locations have just been read from the row. Replacing them with
// today's settings would hide from Save that a setting has changed since the posting.
void TStockTransfer::SetPostedFromCurrent(bool withFlags) {
    PostedSourceLocationID = SourceLocationID;
    PostedDestLocationID = DestLocationID;
    PostedSourceEventID = SourceEventID;
    PostedDestEventID = DestEventID;
    PostedSourceEventPrecede = SourceEventPrecede;
    PostedDestEventPrecede = DestEventPrecede;
    PostedTransferState = TransferState;
    PostedDestEventExternal = DestEventExternal;
    if (withFlags) {
        PostedSourceWarehouse = postingLocation(*DB, SourceLocationID).warehouse;
        PostedDestWarehouse = postingLocation(*DB, DestLocationID).warehouse;
        PostedTransitLocationID = venue::TransitLocationID();
        PostedExternalLocationID = venue::ExternalLocationID();
    }
}

// The list starts empty, points back to this transfer and takes over its director code, so items
// and transfer work on the same database. The state is only sbCreated, so the next GetItems still
// loads the stored rows.
void TStockTransfer::CreateSubjects() {
    Items = std::make_unique<TmgrStockTransferItem>();
    Items->Transfer = this;
    Items->DB->DirectorCode = DB->DirectorCode;
    SubjectState = sbCreated;
}

void TStockTransfer::DestroySubjects() {
    Items.reset();
    SubjectState = sbUncreated;
}

// The list is cleared before loading so that a second load does not double the items. A transfer
// with ID 0 has nothing stored, so the items already in memory stay. The director code is copied
// again in case it changed after the list was created.
void TStockTransfer::LoadSubjects() {
    if (!Items)
        CreateSubjects();
    if (ID != 0) {
        Items->Clear();
        Items->DB->DirectorCode = DB->DirectorCode;
        Items->Load();
    }
    SubjectState = sbActivated;
}

// Each copied item is pointed at this transfer; otherwise its posting would read the ends and the
// snapshot of the transfer it came from. The state becomes sbActivated, so GetItems will not load
// stored rows over the copy.
void TStockTransfer::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TStockTransfer*>(source);
    if (s && s->Items) {
        if (!Items)
            CreateSubjects();
        Items->Assign(s->Items.get());
        for (int i = 0; i < Items->GetCount(); ++i)
            Items->GetItem(i)->Transfer = this;
    }
    SubjectState = sbActivated;
}

// While the list is being saved, savingItemsOf names this transfer, which makes Posting use
// today's flags for the new situation. The earlier value is put back on both ways out, so a
// transfer saved inside another one's save does not disturb the outer one. A pointer left behind
// by an exception would give a later single-item save the wrong flags.
void TStockTransfer::SaveSubjects() {
    if (!Items)
        return;
    for (int i = 0; i < Items->GetCount(); ++i)
        Items->GetItem(i)->Transfer = this;
    const TStockTransfer* outer = savingItemsOf;
    savingItemsOf = this;
    try {
        Items->Save();
    } catch (...) {
        savingItemsOf = outer;
        throw;
    }
    savingItemsOf = outer;
}

// The items are about to become new rows that have moved no stock, so their posted quantity
// returns to 0. With the state at sbCreated the next GetItems calls LoadSubjects, which keeps
// these items as long as the transfer's ID is 0.
void TStockTransfer::SetSubjectsNew() {
    if (Items) {
        Items->SetAllNew();
        Items->SetNew();
        for (int i = 0; i < Items->GetCount(); ++i)
            Items->GetItem(i)->PostedBaseUnitQty = 0;
    }
    SubjectState = sbCreated;
}

// Creates and loads the items on first use, so calling it may query the database. Code that must
// not cause a load tests Items directly.
TmgrStockTransferItem& TStockTransfer::GetItems() {
    if (!Items)
        CreateSubjects();
    if (SubjectState != sbActivated)
        LoadSubjects();
    return *Items;
}

// Takes the Ref of the highest ID among the transfers with the latest DestDate, so it is the most
// recent number and not necessarily the largest. The probe object only supplies a database
// connection. An empty table gives an empty string.
QString StockTransferLastTransferNumber() {
    TStockTransfer probe;
    auto q = RunBound(*probe.DB, QStringLiteral("select Ref from tblStockTransfer where ID in ( select max(ID) from tblStockTransfer "
                                                "where DestDate in ( select max(DestDate) from tblStockTransfer ) )"));
    return q && !q->GetEOF() ? q->FieldByName(QStringLiteral("Ref")).AsString().trimmed() : QString();
}

// A number is taken if a row holding it has another source or the same destination. With a row
// from 3 to 7, a transfer from 3 to 8 may share its number, but one from 4 to 8 or a second from 3
// to 7 may not. Null locations compare as 0.
bool StockTransferRefTakenFor(const QString& ref, qint32 sourceLocationID, qint32 destLocationID) {
    TStockTransfer probe;
    TSQLStrings where;
    where.Add(QStringLiteral("(Ref = ?)"), {SqlText(ref)});
    where.Add(QStringLiteral("and ((COALESCE(SourceLocationID, 0) <> ?) or (COALESCE(DestLocationID, 0) = ?))"),
              {SqlInt(sourceLocationID), SqlInt(destLocationID)});
    return probe.DB->DataInstancesWhereSQL(where) > 0;
}

// Stricter than StockTransferRefTakenFor: one row with this number is enough, whatever its ends.
bool StockTransferRefExists(const QString& ref) {
    TStockTransfer probe;
    return probe.DB->DataInstances(QStringLiteral("Ref"), SqlText(ref)) > 0;
}

// Starts from the most recent number, or from "0" when there is none, and moves on until no row
// holds the candidate. Only Ref in memory is set; nothing is reserved in the database.
void TStockTransfer::GenerateUniqueTransferNumber() {
    QString candidate = StockTransferLastTransferNumber();
    if (candidate.isEmpty())
        candidate = QStringLiteral("0");
    const auto& convert = framework::Common().Convert;
    candidate = convert.AlphaNumericIncrement(candidate);
    // Every taken number is stepped past: a number is never handed out
    // without the check (the save checks again under the numbering lock).
    while (StockTransferRefExists(candidate))
        candidate = convert.AlphaNumericIncrement(candidate);
    Ref = candidate;
}

void TStockTransfer::Save() {
    // An end whose Warehouse flag changed since the last post: every item is
    // taken back under the old flag and posted again under the new one.
    if (DB->IsLoaded() && ObjectState != osChanged && ObjectState != osRemoved) {
        // Compares only when the posted flag is known and the end still is the same location. An
        // end that has moved has no old flag to compare with.
        const auto changed = [&](const std::optional<bool>& posted, qint32 postedID, qint32 id) {
            return posted && postedID == id && id != 0 && *posted != postingLocation(*DB, id).warehouse;
        };
        // Likewise a transit location changed since a Transit post, and an
        // external location changed so that an end's or the transit
        // location's external flag is not the one posted under.
        const qint32 transitNow = venue::TransitLocationID(), externalNow = venue::ExternalLocationID();
        // The transit location matters only if goods were posted into it or are to be posted into
        // it now.
        const bool transitMoved = PostedTransitLocationID && *PostedTransitLocationID != transitNow &&
                                  (PostedTransferState == tsTransit || TransferState == tsTransit);
        // True when the location was external at the posting and is not now, or the other way
        // round. If the external location went from 4 to 9, this holds for 4 and for 9, but not
        // for 6.
        const auto externalFlips = [&](qint32 id) {
            return id != 0 && PostedExternalLocationID && (id == *PostedExternalLocationID) != (id == externalNow);
        };
        if (changed(PostedSourceWarehouse, PostedSourceLocationID, SourceLocationID) ||
            changed(PostedDestWarehouse, PostedDestLocationID, DestLocationID) || transitMoved ||
            externalFlips(SourceLocationID) || externalFlips(DestLocationID) ||
            externalFlips(PostedTransitLocationID.value_or(transitNow)) || externalFlips(transitNow))
            SetChanged();
    }
    // Worked out after the block above, so a transfer it has just marked as changed no longer
    // counts as untouched. An object that was never loaded is not untouched either. The result
    // decides below whether the items and the stock family are dealt with.
    const bool untouched = DB->IsLoaded() && ObjectState != osChanged && ObjectState != osRemoved;
    // With both flags set, a pending or transit transfer goes straight to complete. This comes
    // before the save so that the items post under the final state.
    if ((TransferState == tsPending || TransferState == tsTransit) && DestEventPrecede && DestEventPrecedeRetro)
        TransferState = tsComplete;
    // Opened before the numbering so that the number, the row and the postings share one
    // transaction. An exception further down skips the Commit at the end.
    purchasing::TJoinedTransaction tx;
    // Only a transfer that is not stored yet is given a number here; a stored one keeps its Ref.
    if (ID == 0 && !IsRemoved()) {
        // The numbering row's lock holds other savers until this
        // transaction ends; Ref's unique index is the last word.
        TDatabaseDirector* d = DB->DatabaseDirector();
        // Without a director the SQLite dialect supplies the clause that ignores an existing row.
        const TSqlDialect& dialect = d ? d->Dialect() : DialectOf(TBackend::SQLite);
        // Makes sure the row with ID 1 exists, since the update below can only lock a row that is
        // there. If it is, the insert does nothing.
        RunBound(*DB, QStringLiteral("insert into tblStockTransferNumbering (ID, LastRef) values (1, '')") +
                          dialect.InsertIgnore(QStringLiteral("ID")));
        // Sets the column to its own value: the purpose is the lock taken by the write. It has to
        // come before the check of Ref, or two savers could both find the same number free.
        RunBound(*DB, QStringLiteral("update tblStockTransferNumbering set LastRef = LastRef where ID = 1"));
        // A given number stays when the rows holding it are the other
        // destinations of one multi-location transfer (same source).
        if (Ref.trimmed().isEmpty() || StockTransferRefTakenFor(Ref, SourceLocationID, DestLocationID))
            GenerateUniqueTransferNumber();
    }
    // A change of the transfer's own state or ends reaches every item.
    if (!untouched && Items && subjectsExist())
        Items->SetChanged();
    TBASEObject::Save();
    if (DB->IsSaveErr())
        framework::RaiseException(QStringLiteral("The stock transfer ") + Ref + QStringLiteral(" could not be saved."),
                                  QStringLiteral("TStockTransfer.Save"));
    // Comes after the base save because the items compare against the old snapshot while they
    // post. Moved ahead of it, the posted and the present situation would be equal and no movement
    // would result.
    if (DB->IsLoaded())
        SetPostedFromCurrent();
    // An untouched transfer brings no new stock to the family. SaveStockInFamily lets a caller
    // leave this step out.
    if (!untouched && SaveStockInFamily)
        Save_FamilyStockItems();
    tx.Commit();
}

// A multi-location transfer takes its stock family from the destination's location type, any other
// from the destination location. Without a family, or if it cannot be loaded, nothing happens and
// the transfer's save goes on.
void TStockTransfer::Save_FamilyStockItems() {
    const qint32 familyID =
        IsMultiLocation()
            ? scalar(*DB, QStringLiteral("select COALESCE(StockFamilyID, 0) from tblLocationType where ID = ?"), {SqlInt(DestLocationTypeID)}).toInt()
            : scalar(*DB, QStringLiteral("select COALESCE(StockFamilyID, 0) from tblLocation where ID = ?"), {SqlInt(DestLocationID)}).toInt();
    if (familyID == 0)
        return;
    TStockFamily family;
    family.ID = familyID;
    family.Load();
    if (!family.DB->IsLoaded())
        return;
    family.ImportStockTransferItems(this);
    // The members the family lacked join it as single-item links, so the
    // back office resolves them into its members too.
    TmgrStockFamilyItem& members = family.GetItems();
    for (int i = 0; i < members.GetCount(); ++i) {
        // Members with an ID were in the family before; those with ID 0 have just been added by
        // the import. The loop therefore has to run before family.Save, while the new ones can
        // still be told apart.
        const TStockFamilyItem* m = members.GetItem(i);
        if (m->ID != 0 || m->IsRemoved())
            continue;
        // Counts first so that a stock already linked to the family does not get a second link.
        const QVariant has = scalar(*DB, QStringLiteral("select count(*) from tblStockFamilyStock where StockFamilyID = ? and StockID = ?"),
                                    {SqlInt(familyID), SqlInt(m->Stub.ID)});
        if (has.toInt() == 0)
            RunBound(*DB, QStringLiteral("insert into tblStockFamilyStock (StockFamilyID, StockID) values (?, ?)"),
                     {SqlInt(familyID), SqlInt(m->Stub.ID)});
    }
    family.Save();
}

// Changes the object in memory only; the caller still has to save it for anything to be posted. It
// returns false, with nothing changed, when either end is not set.
bool TStockTransfer::ForceCompletionOfTransfer() {
    if (SourceLocationID == 0 || DestLocationID == 0)
        return false;
    TransferState = tsComplete;
    SourceDate = nowValue();
    SetChanged();
    return true;
}

// The event ID is only tested for 0 and not stored; what is recorded is that the transfer precedes
// the event.
bool TStockTransfer::ForceCompletionOfTransferPrecedingEvent(qint32 eventID) {
    if (eventID == 0)
        return false;
    DestEventPrecede = true;
    return ForceCompletionOfTransfer();
}

// Items marked removed do not count, so a list holding nothing else gives false. The items are
// loaded if they were not yet.
bool TStockTransfer::HasItems() {
    TmgrStockTransferItem& items = GetItems();
    for (int i = 0; i < items.GetCount(); ++i)
        if (!items.GetItem(i)->IsRemoved())
            return true;
    return false;
}

// Works on the items already in memory and does not load them.
void TStockTransfer::ClearQuantities() {
    if (Items)
        Items->SetAllAmountsZero();
}

// Turns 5 into -5, and a second call turns it back. The posted quantity stays, so the next save
// hands the rules 5 as posted and -5 as wanted.
void TStockTransfer::ReverseItemQty() {
    TmgrStockTransferItem& items = GetItems();
    for (int i = 0; i < items.GetCount(); ++i) {
        items.GetItem(i)->Amount *= -1;
        items.GetItem(i)->SetChanged();
    }
    items.SetChanged();
}

// DestEventPrecede shows only for transit and complete transfers; the other states give their
// plain name.
QString TStockTransfer::TransferStateAsString() const {
    if (TransferState == tsTransit && DestEventPrecede)
        return QStringLiteral("Pre-Event Transfer");
    if (TransferState == tsComplete)
        return StockTransferStateText(tsComplete) + (DestEventPrecede ? QStringLiteral(" (Pre-Event)") : QStringLiteral(" (Mid-Event)"));
    return StockTransferStateText(TransferState);
}

void TStockTransfer::WriteReceipt(QStringList& lines) {
    lines.clear();
    // Pads or cuts to exactly 20 characters, so the Till and Clerk labels line up in both lines. A
    // name of 23 characters loses its last three.
    auto cut = [](const QString& s) { return s.leftJustified(kRefWidth, QLatin1Char(' '), true); };
    auto side = [&](qint32 location, qint32 till, qint32 clerk) {
        const QString l = text(*DB, QStringLiteral("select Description from tblLocation where ID = ?"), location);
        const QString t = text(*DB, QStringLiteral("select Description from tblTill where ID = ?"), till);
        QString c;
        if (clerk != 0) {
            // The outer trim removes the joining space when the clerk has only a first or only a
            // last name. A clerk that is not found leaves the name empty.
            auto q = RunBound(*DB, QStringLiteral("select FirstName, LastName from tblClerk where ID = ?"), {SqlInt(clerk)});
            if (q && !q->GetEOF())
                c = (q->FieldByName(QStringLiteral("FirstName")).AsString().trimmed() + QLatin1Char(' ') +
                     q->FieldByName(QStringLiteral("LastName")).AsString().trimmed())
                        .trimmed();
        }
        return cut(l) + QStringLiteral(" Till: ") + cut(t) + QStringLiteral(" Clerk: ") + c;
    };
    // The C locale keeps the date's form independent of the user's regional settings.
    const QString date =
        QLocale::c().toString(platform::fromDateTimeValue(DestDate), QStringLiteral("hh:mm, dd-MM-yyyy"));
    lines << QStringLiteral("Stock Transfer #") + Ref + QStringLiteral("  ") + date;
    lines << QStringLiteral("  From: ") + side(SourceLocationID, SourceTillID, SourceClerkID);
    lines << QStringLiteral("  To  : ") + side(DestLocationID, DestTillID, DestClerkID);
    TmgrStockTransferItem& items = GetItems();
    for (int i = 0; i < items.GetCount(); ++i) {
        const TStockTransferItem* item = items.GetItem(i);
        QString stock, unit;
        if (item->StockID != 0) {
            // The left join keeps a stock that has no base unit: its description is printed and
            // the unit stays blank.
            auto q = RunBound(*DB, QStringLiteral("select S.Description as D, U.Description as U from tblStock S "
                                                  "left join tblUnit U on U.ID = S.BaseUnitID where S.ID = ?"),
                              {SqlInt(item->StockID)});
            if (q && !q->GetEOF()) {
                stock = q->FieldByName(QStringLiteral("D")).AsString().trimmed();
                unit = q->FieldByName(QStringLiteral("U")).AsString().trimmed();
            }
        }
        const QString quantity = QString::number(item->Amount, 'f', 2) + QLatin1Char(' ') + unit;
        // Here names are padded but not cut, so one longer than 20 characters pushes the quantity
        // to the right. An amount of 2.5 with the unit "Btl" becomes "2.50 Btl" and gets two
        // spaces in front to fill ten places.
        lines << QStringLiteral("  ") + stock.leftJustified(20) + QStringLiteral("  ") + quantity.rightJustified(10);
    }
}

// Updates the one column directly and does not go through Save, so marking a transfer as printed
// posts no stock and touches no items. Without an ID there is no row to mark.
void TStockTransfer::WriteTransferPrinted() {
    if (ID == 0)
        return;
    RunBound(*DB, QStringLiteral("update tblStockTransfer set Printed = 'Y' where ID = ?"), {SqlInt(ID)});
    Printed = true;
}

// Holds numbers only, so no XML escaping is needed.
QString TStockTransfer::ObjectXML() const {
    return QStringLiteral("<STOCKTRANSFER><ID>%1</ID><SOURCELOCID>%2</SOURCELOCID><DESTLOCID>%3</DESTLOCID></STOCKTRANSFER>")
        .arg(ID)
        .arg(SourceLocationID)
        .arg(DestLocationID);
}

// Applies the rule's location adjustments for each item through a stored procedure, without
// writing movement rows or changing the posted snapshot. A refused adjustment leaves as an
// exception, after being logged and shown; a normal return gives false.
bool TStockTransfer::WriteLocationStockPreTransferQuantities(bool passedTransit) {
    LogLine(kLog, QStringLiteral("WriteLocationStockPreTransferQuantities BEGIN "));
    LogLine(kLog, QStringLiteral("Source Location = ") + text(*DB, QStringLiteral("select Description from tblLocation where ID = ?"), SourceLocationID));
    LogLine(kLog, QStringLiteral("Dest Location = ") + text(*DB, QStringLiteral("select Description from tblLocation where ID = ?"), DestLocationID));
    TmgrStockTransferItem& items = GetItems();
    reported(QStringLiteral("Error posting location-stock adjustment for pre-transfer."), [&] {
        for (int i = 0; i < items.GetCount(); ++i) {
            const TStockTransferItem* item = items.GetItem(i);
            if (item->StockID == 0)
                continue;
            TPostingSide side;
            side.source = postingLocation(*DB, SourceLocationID);
            side.dest = postingLocation(*DB, DestLocationID);
            side.transit = postingLocation(*DB, venue::TransitLocationID());
            side.quantity = item->Amount;
            for (const TLocationAdjustment& a : PreTransferLocationAdjustments(side, passedTransit))
                if (!datasource().StoredProc_sp_tblLocationStock_QtyAdj(a.locationID, item->StockID, a.quantity))
                    throw framework::Exception(QStringLiteral("adjustment refused"));
        }
    });
    LogLine(kLog, QStringLiteral("WriteLocationStockPreTransferQuantities END "));
    return false;
}

// Each item is booked out of the source event and into the destination event. An item of 12 gives
// the source 0 in and 12 out, and the destination 12 in and 0 out. A side without an event or a
// location is passed over. As above, failure is an exception and a normal return gives false.
bool TStockTransfer::WriteEventLocationStockPreTransferQuantities() {
    LogLine(kLog, QStringLiteral("WriteEventLocationStockPreTransferQuantities BEGIN "));
    TmgrStockTransferItem& items = GetItems();
    reported(QStringLiteral("Error posting event-location-stock adjustments for pre-transfer."), [&] {
        for (int i = 0; i < items.GetCount(); ++i) {
            const TStockTransferItem* item = items.GetItem(i);
            // Brought to the stored form before the test for 0, so an amount that is stored as 0
            // causes no call.
            const double q = StoredTransferQuantity(item->Amount);
            if (item->StockID == 0 || q == 0)
                continue;
            if (SourceEventID != 0 && SourceLocationID != 0)
                adjust({true, SourceEventID, SourceLocationID, item->StockID, 0, q});
            if (DestEventID != 0 && DestLocationID != 0)
                adjust({true, DestEventID, DestLocationID, item->StockID, q, 0});
        }
    });
    LogLine(kLog, QStringLiteral("WriteEventLocationStockPreTransferQuantities END "));
    return false;
}

// ---- the row -----------------------------------------------------------------

namespace {
// A posted flag or location stored beside the row; none for a row stored
// before they were kept (a null).
template <class V, std::optional<V> TStockTransfer::*M>
TKindColumn<TStockTransfer> postedColumn(const char* name, framework::db::TSqlValue (*value)(const TStockTransfer&)) {
    using T = TStockTransfer;
    // The value written comes from the callback and not from the member, which during the save
    // still holds the previous posting. Reading, copying and clearing do work on the member.
    // Because the member is a template argument, the lambdas need no capture.
    return Custom<T>(
        name, std::is_same_v<V, bool> ? TColumnKind::Flag : TColumnKind::Integer, 0, value,
        [](T& t, const TFieldValue& f) {
            // A null stays none and does not become false or 0. Save then sees no changed flag,
            // and Posting uses the present settings.
            if (f.IsNull())
                (t.*M).reset();
            else if constexpr (std::is_same_v<V, bool>)
                t.*M = f.AsBoolean();
            else
                t.*M = f.AsInteger();
        },
        [](T& to, const T& from) { to.*M = from.*M; }, [](T& t) { (t.*M).reset(); });
}
} // namespace

// The number is read without surrounding white space and the state is
// stored as its letter. The posted flags written are those this save posts
// under: the ends' flags and the transit and external settings as they are
// now, in the save's transaction.
const TKindDecl<TStockTransfer>& TStockTransfer::Kind() {
    using T = TStockTransfer;
    static const TKindDecl<T> k = [] {
        auto ref = Column<&T::Ref>("Ref", 30);
        ref.read = [](T& t, const TFieldValue& f) { t.Ref = f.AsString().trimmed(); };
        // The letter conversion works both ways, and a cleared transfer starts as tsNew.
        auto state = Custom<T>(
            "TransferState", TColumnKind::Text, 1,
            [](const T& t) { return SqlText(ReturnStockTransferStateAsChar(t.TransferState)); },
            [](T& t, const TFieldValue& f) { t.TransferState = ReturnCharAsStockTransferState(f.AsString()); },
            [](T& to, const T& from) { to.TransferState = from.TransferState; }, [](T& t) { t.TransferState = tsNew; });
        // The last index pairs Ref with DestLocationID, so one number can stand on several rows
        // with different destinations, as StockTransferRefTakenFor allows. The posted columns use
        // postingLocation and the venue settings at the moment the row is written.
        return TKindDecl<T>{
            kStockTransferTable,
            {ref, Column<&T::SourceLocationID>("SourceLocationID"), Column<&T::SourceTillID>("SourceTillID"),
             Column<&T::SourceDate>("SourceDate", 0, crPlain, TColumnKind::DateTime),
             Column<&T::SourceClerkID>("SourceClerkID"), Column<&T::SourceEventID>("SourceEventID"),
             Column<&T::SourceEventPrecede>("SourceEventPrecede"), Lines<&T::SourceComments>("SourceComments", 2000),
             Column<&T::DestLocationID>("DestLocationID"), Column<&T::DestLocationTypeID>("DestLocationTypeID"),
             Column<&T::DestTillID>("DestTillID"), Column<&T::DestDate>("DestDate", 0, crPlain, TColumnKind::DateTime),
             Column<&T::DestClerkID>("DestClerkID"), Column<&T::DestEventID>("DestEventID"),
             Column<&T::DestEventPrecede>("DestEventPrecede"), Column<&T::DestEventPrecedeRetro>("DestEventPrecedeRetro"),
             Column<&T::DestEventExternal>("DestEventExternal"), Lines<&T::DestComments>("DestComments", 2000), state,
             Column<&T::Printed>("Printed"), Column<&T::DestEventInternal>("DestEventInternal"),
             Column<&T::ActualDate>("ActualDate", 0, crPlain, TColumnKind::DateTime), Column<&T::IsDeleted>("IsDeleted"),
             postedColumn<bool, &T::PostedSourceWarehouse>(
                 "PostedSourceWarehouse",
                 [](const T& t) { return SqlBool(postingLocation(*t.DB, t.SourceLocationID).warehouse); }),
             postedColumn<bool, &T::PostedDestWarehouse>(
                 "PostedDestWarehouse", [](const T& t) { return SqlBool(postingLocation(*t.DB, t.DestLocationID).warehouse); }),
             postedColumn<qint32, &T::PostedTransitLocationID>(
                 "PostedTransitLocationID", [](const T&) { return SqlInt(venue::TransitLocationID()); }),
             postedColumn<qint32, &T::PostedExternalLocationID>(
                 "PostedExternalLocationID", [](const T&) { return SqlInt(venue::ExternalLocationID()); })},
            {{},
             {},
             {},
             {{QStringLiteral("DestEventID"), QStringLiteral("TransferState")}, {QStringLiteral("DestDate")}},
             {{QStringLiteral("Ref"), QStringLiteral("DestLocationID")}}},
            {.deletedFlag = "IsDeleted"}};
    }();
    return k;
}

// The snapshot is taken after the base class has filled the columns. A transfer just loaded is
// thus its own last posting, and its items have nothing to post until something changes.
void TStockTransferDB::LoadObject(TBASEQuery& query) {
    TKindDB::LoadObject(query);
    if (auto* t = static_cast<TStockTransfer*>(OwnerObject()))
        t->SetPostedFromCurrent(false);
}

// Builds the load condition from the manager's filter; rows flagged as deleted are left out in
// every case. A filter field left at 0, empty or unset adds no condition. Values are bound as
// parameters and not written into the text.
void TStockTransferDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrStockTransfer*>(OwnerManager());
    if (!m)
        return;
    const TfltStockTransfer& f = m->Filter;
    lines.Add(QStringLiteral("  ( COALESCE( IsDeleted , 'N') = 'N') "));
    AddIntegerCondition(lines, QStringLiteral("DestEventID"), f.DestEventID);
    if (f.DestOrSourceEventID != 0)
        lines.Add(QStringLiteral("  ( ( DestEventID = ? ) OR ( SourceEventID = ? ) )"), {SqlInt(f.DestOrSourceEventID), SqlInt(f.DestOrSourceEventID)});
    AddIntegerCondition(lines, QStringLiteral("DestLocationID"), f.DestLocationID);
    AddIntegerCondition(lines, QStringLiteral("SourceLocationID"), f.SourceLocationID);
    if (f.DestOrSourceLocationID != 0)
        lines.Add(QStringLiteral("  ( ( DestLocationID = ? ) OR ( SourceLocationID = ? ) )"),
                  {SqlInt(f.DestOrSourceLocationID), SqlInt(f.DestOrSourceLocationID)});
    if (f.DestLocationWarehouse == bfFilterYes)
        lines.Add(QStringLiteral("  ( DestLocationID in ( select ID from tblLocation where Warehouse = 'Y' ) )"));
    else if (f.DestLocationWarehouse == bfFilterNo)
        lines.Add(QStringLiteral("  ( DestLocationID not in ( select ID from tblLocation where Warehouse = 'Y' ) )"));
    AddIntegerCondition(lines, QStringLiteral("DestClerkID"), f.DestClerkID);
    AddIntegerCondition(lines, QStringLiteral("SourceClerkID"), f.SourceClerkID);
    // A date of 1 or less counts as not set. The lower limit is included and the upper one is not,
    // so a whole day runs from its own start to the start of the next.
    if (f.DateCreatedFrom > 1)
        lines.Add(QStringLiteral("  ( DestDate >= ? ) "), {SqlDate(f.DateCreatedFrom)});
    if (f.DateCreatedTo > 1)
        lines.Add(QStringLiteral("  ( DestDate < ? ) "), {SqlDate(f.DateCreatedTo)});
    // One placeholder is added for each state, with its value in the same order: two states give
    // "in (?,?)" and two values.
    if (!f.TransferStates.IsEmpty()) {
        QStringList marks;
        TSqlValues values;
        for (const QString& c : f.TransferStates.Chars()) {
            marks << QStringLiteral("?");
            values.push_back(SqlText(c));
        }
        lines.Add(QStringLiteral("  ( TransferState in (") + marks.join(QLatin1Char(',')) + QStringLiteral(") ) "), values);
    }
    if (!f.TransferNumber.isEmpty())
        lines.Add(QStringLiteral("  ( Ref = ? ) "), {SqlText(f.TransferNumber)});
}

// Sorts by source date, newest first, when the filter asks for it. Otherwise, or without a
// transfer manager as owner, the order is by ID.
void TStockTransferDB::GetOrderSQL(TSQLStrings& lines) {
    auto* m = dynamic_cast<TmgrStockTransfer*>(OwnerManager());
    lines.Add(m && m->Filter.OrderBySourceDate ? QStringLiteral("  order by SourceDate desc ") : QStringLiteral("  order by ID "));
}

// Marks the items removed and saves them while the transfer is still there, because each item's
// save needs its ends and snapshot to take the stock back. A transfer with ID 0 has no stored
// items to deal with.
void TStockTransferDB::BeforeDelete() {
    auto* t = static_cast<TStockTransfer*>(OwnerObject());
    if (t->ID == 0)
        return;
    TmgrStockTransferItem& items = t->GetItems();
    for (int i = 0; i < items.GetCount(); ++i)
        items.GetItem(i)->SetRemoved();
    items.SetChanged();
    items.Save();
}

// Tests a transfer in memory against a filter. A field at 0 or empty accepts anything, and the
// fields that are set must all agree. For the two "DestOrSource" fields it is enough that one side
// matches.
bool StockTransferMatches(const TfltStockTransfer& f, const TStockTransfer& t) {
    if (f.DestEventID && t.DestEventID != f.DestEventID)
        return false;
    if (f.DestOrSourceEventID && t.DestEventID != f.DestOrSourceEventID && t.SourceEventID != f.DestOrSourceEventID)
        return false;
    if (f.DestLocationID && t.DestLocationID != f.DestLocationID)
        return false;
    if (f.SourceLocationID && t.SourceLocationID != f.SourceLocationID)
        return false;
    if (f.DestOrSourceLocationID && t.DestLocationID != f.DestOrSourceLocationID && t.SourceLocationID != f.DestOrSourceLocationID)
        return false;
    if (f.DestClerkID && t.DestClerkID != f.DestClerkID)
        return false;
    if (f.SourceClerkID && t.SourceClerkID != f.SourceClerkID)
        return false;
    if (f.DateCreatedFrom > 1 && t.DestDate < f.DateCreatedFrom)
        return false;
    // A DestDate equal to the upper limit is refused, while one equal to the lower limit passes,
    // the same half-open range as in the SQL.
    if (f.DateCreatedTo > 1 && !(t.DestDate < f.DateCreatedTo))
        return false;
    if (!f.TransferStates.IsEmpty() && !f.TransferStates.Contains(t.TransferState))
        return false;
    // Part of the number is enough here and case does not matter: "a1" finds "TA12". The SQL
    // condition compares the whole Ref.
    if (!f.TransferNumber.isEmpty() && !t.Ref.contains(f.TransferNumber, Qt::CaseInsensitive))
        return false;
    return true;
}

TmgrStockTransfer::TmgrStockTransfer() : TKindManager(nullptr) {}

void TmgrStockTransfer::Load() { TBASEObjectManager::Load(); }

bool TmgrStockTransfer::Matches(const TStockTransfer& t) const { return StockTransferMatches(Filter, t); }

// Loads the list first, so the filter in force decides which transfers can be found. The number
// must match exactly, including case; null means no match.
TStockTransfer* TmgrStockTransfer::ObjectByTransferNumber(const QString& number) {
    Load();
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->Ref == number)
            return GetItem(i);
    return nullptr;
}

// Declares the tables this code reads and writes: the movement rows, the transfers, their items
// and the numbering row. The transfer and item tables come from their Kind declarations, so a
// column added there needs no second entry here.
void InstallStockTransferKinds() {
    using K = TColumnKind;
    // The movement rows a transfer posts.
    rows::DeclareRowTable(rows::MovementTypeSpec());
    rows::DeclareRowTable(rows::LocationStockMovementSpec());
    auto col = [](const char* n, K k, int w = 0) { return TColumnDecl{QLatin1String(n), k, w}; };
    DeclareTable(TStockTransfer::Kind().Table());
    DeclareTable(TStockTransferItem::Kind().Table());
    // LastRef has the same width as the transfer's Ref column, 30.
    DeclareTable({QStringLiteral("tblStockTransferNumbering"), {col("LastRef", K::Text, 30)}, {}});
}

} // namespace objects
