/*
 * Keeps one stock transfer with a source and several destinations in memory, and converts it to
 * and from the stored transfers, which have one destination apiece. Both sides are lists of
 * location entries, and an entry owns its stock items. Edits mark entries and items as removed
 * instead of deleting them, so lookups by ID may return removed ones, and adding the same ID again
 * revives them. The source must be known before a destination is added, because a destination
 * takes its set of stock items from the source entry. Amounts written at a destination reach the
 * source when ReconcileSourceTotals runs. Import sums the lines of all transfers into the source,
 * while export writes one transfer per destination that is not removed.
 */
#include "objects/suites/multitransfer.h"

#include <cmath>
#include <set>
#include <stdexcept>

#include "framework/common/common.h"
#include "framework/common/commonconvert.h"
#include "framework/db/director.h"
#include "objects/events/event.h"
#include "objects/events/eventlocation.h"
#include "objects/stock/stockfamily.h"
#include "objects/stock/stockfamilyitem.h"
#include "objects/suites/eventforecast.h"
#include "objects/suites/eventtype.h"
#include "objects/venue/location.h"
#include "objects/venue/venuequery.h"

using namespace framework::db;

namespace objects::suites {

namespace {

// Questions to other tables go through a throw-away transfer's companion
// (the thread's "GLOBAL" connection).
TBASEObjectDB& probeDB() {
    // Built on the first call in a thread and kept until that thread ends, so the returned
    // reference must not be passed to another thread.
    thread_local TStockTransfer probe;
    return *probe.DB;
}

// The defaults stand for a location without an answer; found tells such a case from a stored row
// whose columns are zero.
struct TLocationFacts {
    bool found = false;
    qint32 logicalID = 0;
    bool warehouse = false;
    qint32 transferFromID = 0;
    QString description;
};

// Runs a query at every call and keeps nothing, so callers that need several facts should hold on
// to the result. An ID of zero or below, no director, a failed query and a missing row all give
// the defaults with found false.
TLocationFacts locationFacts(qint32 id) {
    TLocationFacts f;
    if (id <= 0)
        return f;
    TQtDatabaseDirector* d = venue::QtDirectorOf(probeDB());
    if (!d)
        return f;
    auto q = d->Run(QStringLiteral("select LogicalID, Warehouse, TransferFromLocationID, Description from tblLocation where ID = ?"),
                    {SqlInt(id)});
    if (!q || !q->IsSuccessful())
        return f;
    q->First();
    if (q->GetEOF())
        return f;
    f.found = true;
    f.logicalID = q->FieldByName(QStringLiteral("LogicalID")).AsInteger();
    f.warehouse = q->FieldByName(QStringLiteral("Warehouse")).AsBoolean();
    f.transferFromID = q->FieldByName(QStringLiteral("TransferFromLocationID")).AsInteger();
    f.description = q->FieldByName(QStringLiteral("Description")).AsString();
    return f;
}

// A value that does not convert to a number becomes 0, as QVariant::toInt does, and stays in the
// list.
QList<qint32> ids(const QList<QVariant>& column) {
    QList<qint32> out;
    for (const QVariant& v : column)
        out << v.toInt();
    return out;
}

// The member locations of a location type, not deleted.
QList<qint32> locationTypeLocations(qint32 typeID) {
    return ids(venue::QueryColumn(probeDB(),
                                  QStringLiteral("select LTL.LocationID from tblLocationLocationType LTL join tblLocation L on "
                                                 "L.ID = LTL.LocationID where LTL.LocationTypeID = ? and "
                                                 "COALESCE(L.IsDeleted, 'N') <> 'Y' order by LTL.ID"),
                                  {SqlInt(typeID)}));
}

QList<qint32> eventLocations(qint32 eventID) {
    return ids(venue::QueryColumn(probeDB(), QStringLiteral("select LocationID from tblEventLocation where EventID = ? order by ID"),
                                  {SqlInt(eventID)}));
}

// Gives "3,7" for the IDs 3 and 7, and an empty string for an empty list.
QString joinIDs(const QList<qint32>& list) {
    QStringList parts;
    for (qint32 id : list)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

// The stock ID alone decides; the removed flag and the unit play no part, so a removed item still
// matches.
bool sameStub(const TStockMultiTransferItem& i, qint32 stockID) { return i.StockID() == stockID; }

// The stock ids of a stored family's members, in member order; none for a
// family that is not stored (stored tells which).
QList<qint32> familyMemberStockIDs(qint32 familyID, bool* stored = nullptr) {
    QList<qint32> out;
    // Reset before the first early return, so that the caller reads false for an ID of zero or
    // below as well.
    if (stored)
        *stored = false;
    if (familyID <= 0)
        return out;
    TStockFamily family;
    family.ID = familyID;
    family.Load();
    if (!family.DB->IsLoaded())
        return out;
    if (stored)
        *stored = true;
    // The members belong to the local family and go with it on return, which is why their IDs are
    // copied out and no pointers are.
    TmgrStockFamilyItem& members = family.GetItems();
    for (int i = 0; i < members.GetCount(); ++i)
        out << members.GetItem(i)->Stub.ID;
    return out;
}

} // namespace

// ---- items -----------------------------------------------------------------------------

TStockMultiTransferItem::TStockMultiTransferItem() {
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    Clear();
}

// Also detaches the item from its entry; until Entry is set again, StockMultiTransferBP gives null
// and the on-hand queries give 0.
void TStockMultiTransferItem::Clear() {
    TBASEObject::Clear();
    Entry = nullptr;
    Quantity.Amount = 0;
    UnitType.DefaultValue = suTransfer;
    UnitType.Clear();
    PostedAmount = 0;
    Event1Qty = Event2Qty = Event3Qty = 0;
}

// A source of another type, or the item itself, gets no further than the base class part.
void TStockMultiTransferItem::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TStockMultiTransferItem*>(source);
    if (!s || s == this)
        return;
    Quantity.Assign(s->Quantity);
    UnitType.Assign(&s->UnitType);
    PostedAmount = s->PostedAmount;
    Event1Qty = s->Event1Qty;
    Event2Qty = s->Event2Qty;
    Event3Qty = s->Event3Qty;
    // An item that already sits in an entry keeps it, so copying from another transfer does not
    // pull it out of its own list.
    if (!Entry)
        Entry = s->Entry;
}

// Asks the database at each call, unlike DestQuantity, which QueryQuantityOnHand fills for a whole
// list in one query.
double TStockMultiTransferItem::CalculatedDestLocationQuantityOnHand() const {
    if (!Entry)
        return 0;
    return venue::QueryScalar(probeDB(), QStringLiteral("select Quantity from tblLocationStock where LocationID = ? and StockID = ?"),
                              {SqlInt(Entry->LocationID), SqlInt(StockID())})
        .toDouble();
}

// Although const, this can add the source entry to the transfer, since GetSourceTransferLocation
// creates it on demand.
double TStockMultiTransferItem::CalculatedSourceLocationQuantityOnHand() const {
    TStockMultiTransfer* t = StockMultiTransferBP();
    if (!t)
        return 0;
    // GetSourceTransferLocation throws when the transfer has neither a source entry nor a source
    // location. For a quantity on display that simply counts as nothing on hand.
    try {
        const qint32 source = t->GetSourceTransferLocation()->LocationID;
        return venue::QueryScalar(probeDB(), QStringLiteral("select Quantity from tblLocationStock where LocationID = ? and StockID = ?"),
                                  {SqlInt(source), SqlInt(StockID())})
            .toDouble();
    } catch (const std::exception&) {
        return 0;
    }
}

// When the stock row cannot be found the stub carries just the ID, so the line and its amount
// still survive the import.
void TStockMultiTransferItem::ImportItem(const TStockTransferItem& item) {
    if (TStock* s = StockByID(item.StockID))
        Quantity.Stub->AssignFromStock(*s);
    else
        Quantity.Stub->ID = item.StockID;
    Quantity.Amount = item.Amount;
    UnitType.SetAsChar(item.VirtualUnitType);
}

// The amount goes over unconverted; the unit travels beside it as its character code. SetChanged
// marks the line as altered for its own list.
void TStockMultiTransferItem::ExportItem(TStockTransferItem& item) {
    item.StockID = StockID();
    item.Amount = Quantity.Amount;
    item.VirtualUnitType = UnitType.GetAsChar();
    item.SetChanged();
}

TStockMultiTransfer* TStockMultiTransferItem::StockMultiTransferBP() const { return Entry ? Entry->Transfer : nullptr; }

QString TStockMultiTransferItem::DebugString() const {
    return QStringLiteral(" ( ") + (IsRemoved() ? QStringLiteral(" <REMOVED> ") : QString()) + Quantity.Stub->Description +
           QStringLiteral(" ; ") + UnitType.GetAsString() + QStringLiteral(" ; ") + QStringLiteral(" ) ");
}

// The list owns the item through a unique_ptr, so the returned pointer stays good while the list
// grows and dies when Items is cleared. Entry is passed on here because it is the item's way to
// its transfer.
TStockMultiTransferItem* TmgrStockMultiTransferItem::Add() {
    Items.push_back(std::make_unique<TStockMultiTransferItem>());
    Items.back()->Entry = Entry;
    return Items.back().get();
}

// Returns the first match, removed or not; callers that care have to test IsRemoved themselves.
TStockMultiTransferItem* TmgrStockMultiTransferItem::ObjectByStockID(qint32 stockID) const {
    for (const auto& i : Items)
        if (sameStub(*i, stockID))
            return i.get();
    return nullptr;
}

void TmgrStockMultiTransferItem::SetAllEmptyRemoved() {
    // Written as not greater than zero, so negative amounts count as empty too, which a test for
    // equality with zero would miss.
    for (auto& i : Items)
        if (!(i->BaseAmount() > 0))
            i->SetRemoved();
}

void TmgrStockMultiTransferItem::SetAllAmountsZero() {
    for (auto& i : Items) {
        i->Quantity.Amount = 0;
        i->SetChanged();
    }
    Changed = true;
}

// Makes the list follow a family without losing entered amounts. With A at 0, B at 5 and C at 0
// and a family of A and D, A is removed and then revived, B stays because it has an amount, C
// stays removed and D is added at 0.
void TmgrStockMultiTransferItem::ResetByFamily(qint32 familyID) {
    // Has to come before the loop: run afterwards, it would remove the members that were just
    // revived or added at zero.
    SetAllEmptyRemoved();
    for (const qint32 id : familyMemberStockIDs(familyID)) {
        if (TStockMultiTransferItem* i = ObjectByStockID(id)) {
            i->SetUnRemoved();
        } else if (TStock* s = StockByID(id)) {
            // A member whose stock row cannot be found is left out, as there is nothing to fill
            // its stub from.
            TStockMultiTransferItem* n = Add();
            n->Quantity.Stub->AssignFromStock(*s);
            n->Quantity.Amount = 0;
        }
    }
    Changed = true;
}

// Takes in removed items as well, unlike GetStockIDList of the transfer, which leaves them out.
QString TmgrStockMultiTransferItem::StockIDList() const {
    QList<qint32> list;
    for (const auto& i : Items)
        list << i->StockID();
    return joinIDs(list);
}

// Fills the on-hand figures of all items with a single query. When the source, the destination,
// the items or the database is missing, the figures and QuantitiesKnown stay as they were.
void TmgrStockMultiTransferItem::QueryQuantityOnHand() {
    const qint32 dest = Entry ? Entry->LocationID : 0;
    qint32 source = 0;
    if (Entry && Entry->Transfer) {
        // Looks for the source entry directly, because GetSourceTransferLocation could add one or
        // throw, which a mere lookup of quantities should not cause.
        for (const auto& e : Entry->Transfer->Sources.Entries)
            if (!e->IsRemoved()) {
                source = e->LocationID;
                break;
            }
    }
    if (source == 0 || dest == 0 || Items.empty())
        return;
    TQtDatabaseDirector* d = venue::QtDirectorOf(probeDB());
    if (!d)
        return;
    // The stock IDs are our own integers, bound one by one.
    QStringList marks;
    // The order must follow the question marks in the statement: source, destination, then the
    // stock IDs. Two items give four values, for example source 3, destination 8, and stock 21 and
    // 22.
    TSqlValues values{SqlInt(source), SqlInt(dest)};
    for (const auto& i : Items) {
        marks << QStringLiteral("?");
        values.push_back(SqlInt(i->StockID()));
    }
    auto q = d->Run(QStringLiteral("select S.ID as StockID, "
                                   "COALESCE( ( select Quantity from tblLocationStock LS where LS.StockID = S.ID and LS.LocationID = ? ) , 0 ) as SourceQuantity, "
                                   "COALESCE( ( select Quantity from tblLocationStock LS where LS.StockID = S.ID and LS.LocationID = ? ) , 0 ) as DestQuantity "
                                   "from tblStock S where S.ID in ( %1 ) ")
                        .arg(marks.join(QLatin1Char(','))),
                    values);
    if (!q || !q->IsSuccessful())
        return;
    // Rows are matched back by stock ID, since the statement has no ordering that would tie them
    // to the positions in Items.
    for (q->First(); !q->GetEOF(); q->Next())
        if (TStockMultiTransferItem* i = ObjectByStockID(q->FieldByName(QStringLiteral("StockID")).AsInteger())) {
            i->SourceQuantity = q->FieldByName(QStringLiteral("SourceQuantity")).AsFloat();
            i->DestQuantity = q->FieldByName(QStringLiteral("DestQuantity")).AsFloat();
            i->QuantitiesKnown = true;
        }
}

QString TmgrStockMultiTransferItem::DebugString() const {
    QString s = QStringLiteral(" [ ");
    for (const auto& i : Items)
        s += i->DebugString();
    return s + QStringLiteral(" ] ");
}

// ---- entries ---------------------------------------------------------------------------

TStockMultiTransferLocation::TStockMultiTransferLocation(TStockMultiTransfer* transfer) : Transfer(transfer) {
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

// Detaches the entry from its transfer as well, so Transfer has to be set again before its items
// can reach the transfer.
void TStockMultiTransferLocation::Clear() {
    TBASEObject::Clear();
    Transfer = nullptr;
    LocationID = 0;
    LocationDescription.clear();
}

// Copies the location and replaces the items with deep copies. An entry that already belongs to a
// transfer stays with it.
void TStockMultiTransferLocation::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TStockMultiTransferLocation*>(source);
    if (!s || s == this)
        return;
    LocationID = s->LocationID;
    LocationDescription = s->LocationDescription;
    if (!Transfer)
        Transfer = s->Transfer;
    // Pointers to the former items are dead from here on. The check for self-assignment above
    // matters here, since otherwise the list about to be copied would be emptied first.
    Items.Items.clear();
    for (const auto& i : s->Items.Items)
        Items.Add()->Assign(i.get());
}

void TStockMultiTransferLocation::SetSubjectsRemoved() {
    for (auto& i : Items.Items)
        i->SetRemoved();
}

// The ID is kept even when no such location is found; the description is then empty. Items stay
// untouched, so an entry can move to another location with its stock.
void TStockMultiTransferLocation::SetLocation(qint32 locationID) {
    LocationID = locationID;
    LocationDescription = locationFacts(locationID).description;
}

// Finds or creates the item of a stock ID and so does not return null. A new item starts at amount
// 0 and a removed one is revived with the amount it had. A given unit also replaces the unit of an
// existing item; null leaves it alone.
TStockMultiTransferItem* TStockMultiTransferLocation::StockAdd(const TStockStub& stub, const TStockUnitType* unitType) {
    TStockMultiTransferItem* i = Items.ObjectByStockID(stub.ID);
    if (!i) {
        i = Items.Add();
        i->Quantity.Stub->Assign(&stub);
        i->Quantity.Amount = 0;
    } else if (i->IsRemoved()) {
        i->SetUnRemoved();
    }
    if (unitType)
        i->UnitType.Assign(unitType);
    return i;
}

// Keeps the amount, so a later StockAdd brings the item back with it. The result is false whether
// or not the item was found and tells nothing.
bool TStockMultiTransferLocation::StockRemove(qint32 stockID) {
    if (TStockMultiTransferItem* i = Items.ObjectByStockID(stockID))
        i->SetRemoved();
    return false;
}

// Reading goes through StockAdd as well: asking for a stock item that is not in the entry adds it
// at 0, and asking for a removed one revives it.
double TStockMultiTransferLocation::GetStockVirtualQuantity(const TStockStub& stub) { return StockAdd(stub)->GetVirtualUnitAmount(); }

bool TStockMultiTransferLocation::SetStockVirtualQuantity(const TStockStub& stub, double value) {
    TStockMultiTransferItem* i = StockAdd(stub);
    i->SetVirtualUnitAmount(value);
    i->SetChanged();
    return true;
}

// The unit asked for becomes the unit of the item, so this read changes how the item is expressed
// later; the stored amount does not change.
double TStockMultiTransferLocation::GetStockQuantity(const TStockStub& stub, const TStockUnitType& unitType) {
    return StockAdd(stub, &unitType)->Quantity.AmountFromDisplay(unitType);
}

bool TStockMultiTransferLocation::SetStockQuantity(const TStockStub& stub, const TStockUnitType& unitType, double value) {
    TStockMultiTransferItem* i = StockAdd(stub, &unitType);
    i->Quantity.AmountSetFromDisplay(unitType, value);
    i->SetChanged();
    return true;
}

// Adds a missing item and switches the item to the stub's selling unit. As Items may grow, do not
// call this from a range loop over the same entry's items. The stub may not come from an item
// being destroyed meanwhile.
double TStockMultiTransferLocation::GetStockBaseQuantity(const TStockStub& stub) {
    return StockAdd(stub, &stub.SellingUnitType)->BaseAmount();
}

// The value is taken as a base amount and stored without conversion, unlike SetStockQuantity,
// which converts from the given unit.
bool TStockMultiTransferLocation::SetStockBaseQuantity(const TStockStub& stub, double value) {
    TStockMultiTransferItem* i = StockAdd(stub, &stub.SellingUnitType);
    i->Quantity.Amount = value;
    i->SetChanged();
    return true;
}

bool TStockMultiTransferLocation::SetAllAmountsZero() {
    Items.SetAllAmountsZero();
    SetChanged();
    return false;
}

// Brings the set of stock items in line with a reference list while keeping amounts. With a
// reference of 1 and 2, and own items 2 at 5 and 3 at 4, item 1 is added at 0, item 2 keeps its 5
// and item 3 is marked removed. Reference items count by stock ID, whatever their removed flag.
bool TStockMultiTransferLocation::ReconcileStockItems(const TmgrStockMultiTransferItem& reference) {
    for (auto& i : Items.Items)
        if (!reference.ObjectByStockID(i->StockID()))
            i->SetRemoved();
    for (const auto& r : reference.Items) {
        if (TStockMultiTransferItem* i = Items.ObjectByStockID(r->StockID())) {
            if (i->IsRemoved())
                i->SetUnRemoved();
        } else {
            // Takes the stub and the unit from the reference but not its amount, since the
            // quantity at this location has yet to be entered.
            TStockMultiTransferItem* n = Items.Add();
            n->Quantity.Stub->Assign(r->Quantity.Stub.get());
            n->UnitType.Assign(&r->UnitType);
            n->Quantity.Amount = 0;
        }
    }
    return false;
}

namespace {

// The stub of a transfer item's stock item (the row read once through the
// stock reference; only the ID when the row is gone).
std::unique_ptr<TStockStub> stubOf(qint32 stockID) {
    // The result is not null, even for an unknown stock ID, so callers may dereference it
    // directly.
    auto stub = std::make_unique<TStockStub>();
    if (TStock* s = StockByID(stockID))
        stub->AssignFromStock(*s);
    else
        stub->ID = stockID;
    return stub;
}

// Each line of the transfer that is not removed, with a stub of its item
// (its lines read first when asked).
template <class F>
void eachTransferLine(TStockTransfer& transfer, bool loadItems, F f) {
    // Without loadItems the lines are taken as they are in memory, so unsaved lines are used and
    // nothing is read again.
    TmgrStockTransferItem& items = loadItems ? transfer.GetItems() : *transfer.Items;
    // Held until the last line is done, so f runs under the lock of the transfer's lines.
    auto g = items.LockList();
    for (const auto& o : items.GetList()) {
        auto* ti = static_cast<TStockTransferItem*>(o.get());
        // The stub is a temporary that lives just for this call; f must copy it if it needs the
        // data later.
        if (!ti->IsRemoved())
            f(*ti, *stubOf(ti->StockID));
    }
}

} // namespace

// Sets amounts where ImportTransferTotals adds them. Two lines of 3 and 4 for one stock item leave
// 4 here, and 7 there when starting from zero.
bool TStockMultiTransferLocation::ImportTransfer(TStockTransfer& transfer, bool loadItems) {
    eachTransferLine(transfer, loadItems, [&](const TStockTransferItem& ti, TStockStub& stub) {
        TStockUnitType unit;
        unit.SetAsChar(ti.VirtualUnitType);
        TStockMultiTransferItem* i = StockAdd(stub, &unit);
        i->Quantity.Amount = ti.Amount;
        i->SetChanged();
    });
    return false;
}

bool TStockMultiTransferLocation::ImportTransferTotals(TStockTransfer& transfer, bool loadItems) {
    eachTransferLine(transfer, loadItems, [&](const TStockTransferItem& ti, TStockStub& stub) {
        // Adds to what the entry already has, so calling this once per transfer builds the source
        // total: 4 to one destination and 6 to another give 10. Importing the same transfer twice
        // counts it twice.
        SetStockBaseQuantity(stub, GetStockBaseQuantity(stub) + ti.Amount);
    });
    return false;
}

// Writes this entry into a stored transfer in three steps: drop lines that have no amount here,
// break recipes into ingredients, then write the items. The second step changes the entry itself,
// because the recipe items are removed and their ingredients stay in Items.
void TStockMultiTransferLocation::ExportTransfer(TStockTransfer& transfer) {
    transfer.DestLocationID = LocationID;
    TmgrStockTransferItem& titems = transfer.GetItems();
    {
        auto g = titems.LockList();
        for (const auto& o : titems.GetList()) {
            auto* ti = static_cast<TStockTransferItem*>(o.get());
            TStockMultiTransferItem* mine = Items.ObjectByStockID(ti->StockID);
            // A line for an ingredient that has no item yet is removed here too; the last loop
            // revives it once the recipe has been broken down.
            if (!mine || mine->BaseAmount() == 0)
                ti->SetRemoved();
        }
    }
    // Recipes become their ingredients (the list as it stood before this step).
    const size_t before = Items.Items.size();
    // Loops by index up to the former size, because adding ingredients can reallocate the vector
    // and would invalidate iterators. It also means that an ingredient which is itself a recipe is
    // exported as it is and not broken down again.
    for (size_t n = 0; n < before; ++n) {
        // Stays valid while ingredients are added, since the vector moves the unique_ptr and not
        // the item it owns.
        TStockMultiTransferItem* i = Items.Items[n].get();
        if (i->IsRemoved() || i->BaseAmount() == 0 || i->Quantity.Stub->StockType != stRecipe)
            continue;
        // Leaves a note of the recipe on the transfer, as its own item is removed below and just
        // the ingredients are written.
        transfer.SourceComments << QStringLiteral("RECIPE ADDED: ") + i->Quantity.Stub->Description;
        TQtDatabaseDirector* d = venue::QtDirectorOf(probeDB());
        auto q = d ? d->Run(QStringLiteral("select StockID, Amount from tblStockRecipe where ParentStockID = ? order by ID"),
                            {SqlInt(i->StockID())})
                   : nullptr;
        // The rows are gathered first, so the items are added after the reading has ended.
        std::vector<std::pair<qint32, double>> ingredients;
        if (q && q->IsSuccessful())
            for (q->First(); !q->GetEOF(); q->Next())
                ingredients.emplace_back(q->FieldByName(QStringLiteral("StockID")).AsInteger(),
                                         q->FieldByName(QStringLiteral("Amount")).AsFloat());
        const double recipeAmount = i->BaseAmount();
        const TStockUnitType unit = i->UnitType;
        for (const auto& [stockID, amount] : ingredients) {
            TStockMultiTransferItem* n2 = Items.Add();
            n2->Quantity.Stub->Assign(stubOf(stockID).get());
            // The ingredient amount is per unit of the recipe's base amount: 5 of a recipe with
            // 0.2 of an ingredient gives 1.0.
            n2->Quantity.Amount = amount * recipeAmount;
            n2->UnitType.Assign(&unit);
        }
        // Keeps the last loop from exporting the recipe beside its ingredients, which would move
        // the same stock twice. A second export then skips this recipe as well.
        Items.Items[n]->SetRemoved();
    }
    for (const auto& i : Items.Items) {
        if (i->IsRemoved() || i->BaseAmount() == 0)
            continue;
        // An existing line of the same stock item is used again, also one removed in the first
        // step, so that a repeated export updates lines instead of adding new ones.
        TStockTransferItem* ti = titems.ObjectByStock(i->StockID());
        if (!ti)
            ti = titems.Add();
        else if (ti->IsRemoved())
            ti->SetUnRemoved();
        i->ExportItem(*ti);
    }
    titems.SetChanged();
}

// The event IDs are accepted but not stored. Kind 0 writes all three quantities, and 1 to 3 write
// the one of that number; another kind changes nothing yet still returns true. False means that
// the stock item is not in this entry.
bool TStockMultiTransferLocation::HistoryEventAdd(qint32 stockID, qint32, double qty1, qint32, double qty2, qint32, double qty3,
                                                  int kind) {
    TStockMultiTransferItem* i = Items.ObjectByStockID(stockID);
    if (!i)
        return false;
    switch (kind) {
    case 0:
        i->Event1Qty = qty1;
        i->Event2Qty = qty2;
        i->Event3Qty = qty3;
        break;
    case 1: i->Event1Qty = qty1; break;
    case 2: i->Event2Qty = qty2; break;
    case 3: i->Event3Qty = qty3; break;
    default: break;
    }
    return true;
}

bool TStockMultiTransferLocation::HistoryEventRemoveAll() {
    for (auto& i : Items.Items)
        i->Event1Qty = i->Event2Qty = i->Event3Qty = 0;
    return false;
}

QString TStockMultiTransferLocation::DebugString() const {
    return QStringLiteral(" ( ") + (IsRemoved() ? QStringLiteral(" <REMOVED> ") : QString()) + QStringLiteral("Loc:") +
           LocationDescription + QStringLiteral(" ; ") + QStringLiteral("Items:") + Items.DebugString() + QStringLiteral(" ) ");
}

// The new entry has no location until SetLocation is called; its LocationID is what the lookups
// search by.
TStockMultiTransferLocation* TmgrStockMultiTransferLocation::Add() {
    Entries.push_back(std::make_unique<TStockMultiTransferLocation>(Transfer));
    return Entries.back().get();
}

// Finds removed entries too, which is what lets a destination be revived with its amounts instead
// of being added twice.
TStockMultiTransferLocation* TmgrStockMultiTransferLocation::ObjectByLocationID(qint32 locationID) const {
    for (const auto& e : Entries)
        if (e->LocationID == locationID)
            return e.get();
    return nullptr;
}

TStockMultiTransferLocation* TmgrStockMultiTransferLocation::ObjectByLocationUnremoved(qint32 locationID) const {
    for (const auto& e : Entries)
        if (e->LocationID == locationID && !e->IsRemoved())
            return e.get();
    return nullptr;
}

bool TmgrStockMultiTransferLocation::SetAllAmountsZero() {
    for (auto& e : Entries)
        e->SetAllAmountsZero();
    Changed = true;
    return false;
}

// Sums over the entries that are not removed. The read goes through GetStockBaseQuantity, so those
// entries gain the stock item at 0 when they lack it, and their item changes to the selling unit.
double TmgrStockMultiTransferLocation::GetTotalStockBaseQuantity(const TStockStub& stub) {
    double total = 0;
    for (auto& e : Entries)
        if (!e->IsRemoved())
            total += e->GetStockBaseQuantity(stub);
    return total;
}

// Reaches removed entries as well, so an entry revived later already has the item.
void TmgrStockMultiTransferLocation::TransferItemAdd(const TStockStub& stub, const TStockUnitType* unitType) {
    for (auto& e : Entries)
        e->StockAdd(stub, unitType);
}

QString TmgrStockMultiTransferLocation::DebugString() const {
    QString s = QStringLiteral(" [ ");
    for (const auto& e : Entries)
        s += e->DebugString();
    return s + QStringLiteral(" ] ");
}

// ---- the transfer ----------------------------------------------------------------------

TStockMultiTransfer::TStockMultiTransfer() {
    GUI = std::make_unique<TBASEObjectGUI>(this);
    Clear();
}

// Resets the header and destroys both lists; pointers to entries or items obtained before are no
// longer valid afterwards.
void TStockMultiTransfer::Clear() {
    TBASEObject::Clear();
    Ref.clear();
    SourceLocationID = SourceTillID = SourceClerkID = SourceEventID = 0;
    SourceDate = 0;
    SourceEventPrecede = false;
    SourceComments.clear();
    DestLocationID = DestLocationTypeID = DestTillID = DestClerkID = DestEventID = 0;
    DestDate = 0;
    DestEventPrecede = DestEventPrecedeRetro = DestEventExternal = DestEventInternal = false;
    DestComments.clear();
    TransferState = PostedTransferState = tsNew;
    ActualDate = 0;
    PostedSourceLocationID = PostedDestLocationID = PostedSourceEventID = PostedDestEventID = 0;
    PostedSourceEventPrecede = PostedDestEventPrecede = false;
    Sources.Entries.clear();
    Destinations.Entries.clear();
}

void TStockMultiTransfer::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TStockMultiTransfer*>(source);
    if (!s || s == this)
        return;
    Ref = s->Ref;
    SourceLocationID = s->SourceLocationID; SourceTillID = s->SourceTillID; SourceClerkID = s->SourceClerkID;
    SourceEventID = s->SourceEventID; SourceDate = s->SourceDate; SourceEventPrecede = s->SourceEventPrecede;
    SourceComments = s->SourceComments;
    DestLocationID = s->DestLocationID; DestLocationTypeID = s->DestLocationTypeID; DestTillID = s->DestTillID;
    DestClerkID = s->DestClerkID; DestEventID = s->DestEventID; DestDate = s->DestDate;
    DestEventPrecede = s->DestEventPrecede; DestEventPrecedeRetro = s->DestEventPrecedeRetro;
    DestEventExternal = s->DestEventExternal; DestEventInternal = s->DestEventInternal;
    DestComments = s->DestComments; TransferState = s->TransferState; ActualDate = s->ActualDate;
    PostedSourceLocationID = s->PostedSourceLocationID; PostedDestLocationID = s->PostedDestLocationID;
    PostedSourceEventID = s->PostedSourceEventID; PostedDestEventID = s->PostedDestEventID;
    PostedSourceEventPrecede = s->PostedSourceEventPrecede; PostedDestEventPrecede = s->PostedDestEventPrecede;
    PostedTransferState = s->PostedTransferState;
    // Runs the same deep copy for both sides; existing entries are dropped first, so nothing of
    // the former content is merged in.
    for (auto [mine, theirs] : {std::pair{&Sources, &s->Sources}, std::pair{&Destinations, &s->Destinations}}) {
        mine->Entries.clear();
        for (const auto& e : theirs->Entries) {
            TStockMultiTransferLocation* n = mine->Add();
            n->Assign(e.get());
            n->Transfer = this;
            // An item without an entry takes over the source item's entry when assigned, which
            // would lead back into the other transfer. Pointing each item at its new entry cuts
            // that tie.
            for (auto& i : n->Items.Items)
                i->Entry = n;
        }
    }
}

// Goes through the entries of both sides and sets their way back to this transfer before saving,
// since Clear on an entry drops it. The header fields are not written here.
void TStockMultiTransfer::Save() {
    for (auto* list : {&Sources, &Destinations})
        for (auto& e : list->Entries) {
            e->Transfer = this;
            e->Save();
        }
}

void TStockMultiTransfer::SetSubjectsRemoved() {
    for (auto* list : {&Sources, &Destinations})
        for (auto& e : list->Entries)
            e->SetRemoved();
}

// Visits removed entries and items as well. The function passed in must not add entries or items,
// because that could invalidate the loops that are running.
template <typename F> void TStockMultiTransfer::eachItem(F f) {
    for (auto* list : {&Sources, &Destinations})
        for (auto& e : list->Entries)
            for (auto& i : e->Items.Items)
                f(*e, *i);
}

// Starts after the last number in use and goes on until one is free, with "0" as the start when
// there is none yet. It just sets Ref; nothing is stored.
void TStockMultiTransfer::GenerateUniqueTransferNumber() {
    QString last = StockTransferLastTransferNumber();
    if (last.isEmpty())
        last = QStringLiteral("0");
    const auto& convert = framework::Common().Convert;
    Ref = convert.AlphaNumericIncrement(last);
    while (StockTransferRefExists(Ref))
        Ref = convert.AlphaNumericIncrement(Ref);
}

// Looks at destinations and not at stock items: a single destination that is not removed is
// enough, even without stock.
bool TStockMultiTransfer::HasItems() const {
    for (const auto& e : Destinations.Entries)
        if (!e->IsRemoved())
            return true;
    return false;
}

// With several destinations, or without a destination event, the question does not arise and the
// answer is false.
bool TStockMultiTransfer::IsDestLocationOutsideDestEvent() const {
    if (IsMultiLocation() || DestEventID <= 0)
        return false;
    return !eventLocations(DestEventID).contains(DestLocationID);
}

// Keeps a single source active: the others are marked removed first, then the wanted one is
// revived with its items or added. SourceLocationID is not changed here.
bool TStockMultiTransfer::SourceTransferLocationSet(qint32 locationID) {
    for (auto& e : Sources.Entries)
        e->SetRemoved();
    if (TStockMultiTransferLocation* e = Sources.ObjectByLocationID(locationID)) {
        e->SetUnRemoved();
    } else {
        TStockMultiTransferLocation* n = Sources.Add();
        n->SetLocation(locationID);
    }
    return true;
}

// An active source entry wins over SourceLocationID, so changing that field alone does not move
// the source; UpdateSourceTransferLocationFromSourceLocation does. Without an entry one is made
// from the field, and with the field at 0 too the call throws.
TStockMultiTransferLocation* TStockMultiTransfer::GetSourceTransferLocation() {
    for (auto& e : Sources.Entries)
        if (!e->IsRemoved())
            return e.get();
    // A transfer without a source location has no source entry to make.
    if (SourceLocationID != 0)
        SourceTransferLocationSet(SourceLocationID);
    for (auto& e : Sources.Entries)
        if (!e->IsRemoved())
            return e.get();
    throw std::runtime_error("Program Error : could not establish Source Location information");
}

// Finds, revives or adds a destination and returns it. The amounts of a revived destination are
// still there.
TStockMultiTransferLocation* TStockMultiTransfer::DestTransferLocationAdd(qint32 locationID) {
    TStockMultiTransferLocation* e = Destinations.ObjectByLocationID(locationID);
    if (!e) {
        e = Destinations.Add();
        e->SetLocation(locationID);
    } else if (e->IsRemoved()) {
        e->SetUnRemoved();
    }
    // Done at each call, also for an existing destination, so its stock items follow the source.
    // It needs a source and throws without one.
    e->ReconcileStockItems(GetSourceTransferLocation()->Items);
    return e;
}

bool TStockMultiTransfer::DestTransferLocationRemove(qint32 locationID) {
    if (TStockMultiTransferLocation* e = Destinations.ObjectByLocationID(locationID))
        e->SetRemoved();
    return true;
}

// Adds to both sides, because the source totals are summed by the stock items that the source
// holds.
bool TStockMultiTransfer::TransferItemAdd(const TStockStub& stub, const TStockUnitType* unitType) {
    Sources.TransferItemAdd(stub, unitType);
    Destinations.TransferItemAdd(stub, unitType);
    return true;
}

bool TStockMultiTransfer::TransferItemRemove(qint32 stockID) {
    eachItem([&](TStockMultiTransferLocation&, TStockMultiTransferItem& i) {
        if (i.StockID() == stockID) {
            i.SetRemoved();
            // Zeroed because StockAdd revives a removed item with its old amount, which would
            // otherwise come back when the stock item is added again.
            i.Quantity.Amount = 0;
        }
    });
    return true;
}

// Swaps the stock item in place on both sides; amounts, units and removed flags stay as they are.
bool TStockMultiTransfer::TransferItemUpdate(qint32 oldStockID, const TStockStub& stub) {
    eachItem([&](TStockMultiTransferLocation&, TStockMultiTransferItem& i) {
        if (i.StockID() == oldStockID)
            i.Quantity.Stub->Assign(&stub);
    });
    return true;
}

bool TStockMultiTransfer::TransferItemRemoveAll() {
    eachItem([](TStockMultiTransferLocation&, TStockMultiTransferItem& i) { i.SetRemoved(); });
    return true;
}

bool TStockMultiTransfer::TransferItemUnremoveAll() {
    eachItem([](TStockMultiTransferLocation&, TStockMultiTransferItem& i) { i.SetUnRemoved(); });
    return true;
}

// Judges each item by its own amount, so a stock item can go at one destination and stay at
// another. Negative amounts stay, in contrast to RemoveEmptyItems.
bool TStockMultiTransfer::TransferItemRemoveZeros() {
    eachItem([](TStockMultiTransferLocation&, TStockMultiTransferItem& i) {
        if (i.BaseAmount() == 0)
            i.SetRemoved();
    });
    return true;
}

// Judges by the source amount and then removes the stock item on both sides. After edits at
// destinations ReconcileSourceTotals has to run first, or a stock item still at 0 in the source
// would go although a destination has an amount.
bool TStockMultiTransfer::RemoveEmptyItems() {
    std::vector<qint32> empty;
    for (auto& i : GetSourceTransferLocation()->Items.Items)
        if (!(i->BaseAmount() > 0))
            empty.push_back(i->StockID());
    for (qint32 id : empty)
        TransferItemRemove(id);
    return false;
}

double TStockMultiTransfer::GetSourceStockVirtualQuantity(const TStockStub& stub) {
    return GetSourceTransferLocation()->GetStockVirtualQuantity(stub);
}
void TStockMultiTransfer::SetSourceStockVirtualQuantity(const TStockStub& stub, double value) {
    GetSourceTransferLocation()->SetStockVirtualQuantity(stub, value);
}
// Going through DestTransferLocationAdd means that even this read adds or revives the destination
// and brings its items in line with the source.
double TStockMultiTransfer::GetDestStockVirtualQuantity(qint32 locationID, const TStockStub& stub) {
    return DestTransferLocationAdd(locationID)->GetStockVirtualQuantity(stub);
}
void TStockMultiTransfer::SetDestStockVirtualQuantity(qint32 locationID, const TStockStub& stub, double value) {
    DestTransferLocationAdd(locationID)->SetStockVirtualQuantity(stub, value);
}
double TStockMultiTransfer::GetSourceStockQuantity(const TStockStub& stub, const TStockUnitType& unitType) {
    return GetSourceTransferLocation()->GetStockQuantity(stub, unitType);
}
void TStockMultiTransfer::SetSourceStockQuantity(const TStockStub& stub, const TStockUnitType& unitType, double value) {
    GetSourceTransferLocation()->SetStockQuantity(stub, unitType, value);
}
double TStockMultiTransfer::GetDestStockQuantity(qint32 locationID, const TStockStub& stub, const TStockUnitType& unitType) {
    return DestTransferLocationAdd(locationID)->GetStockQuantity(stub, unitType);
}
void TStockMultiTransfer::SetDestStockQuantity(qint32 locationID, const TStockStub& stub, const TStockUnitType& unitType,
                                               double value) {
    DestTransferLocationAdd(locationID)->SetStockQuantity(stub, unitType, value);
}

// Sets each source item to the sum over the active destinations; with 4 and 6 entered the source
// gets 10. What stood in the source before is overwritten, and stock items missing from the source
// are not added.
bool TStockMultiTransfer::ReconcileSourceTotals() {
    TStockMultiTransferLocation* source = GetSourceTransferLocation();
    std::vector<std::unique_ptr<TStockStub>> stubs;
    for (auto& i : source->Items.Items) {
        stubs.push_back(std::make_unique<TStockStub>());
        stubs.back()->Assign(i->Quantity.Stub.get());
    }
    // Position n means the same item in both lists, because the summing can add items to
    // destinations but not to the source.
    for (size_t n = 0; n < stubs.size(); ++n)
        source->Items.Items[n]->Quantity.Amount = Destinations.GetTotalStockBaseQuantity(*stubs[n]);
    return false;
}

// Copies the amounts of destination A to B for the stock items they share. Items found in just one
// of them are left alone, and the units are not copied. Nothing happens when either is missing or
// both are the same.
bool TStockMultiTransfer::ReconcileDestTransferLocationQuantities(qint32 locationA, qint32 locationB) {
    TStockMultiTransferLocation* a = Destinations.ObjectByLocationID(locationA);
    TStockMultiTransferLocation* b = Destinations.ObjectByLocationID(locationB);
    if (!a || !b || a == b)
        return false;
    for (auto& i : b->Items.Items)
        if (TStockMultiTransferItem* ai = a->Items.ObjectByStockID(i->StockID())) {
            i->Quantity.Amount = ai->BaseAmount();
            i->SetChanged();
        }
    return false;
}

// Meant for a source that was just chosen: when the destination has the same logical ID, the
// destination is cleared and true is returned. A logical ID of 0 counts as none and does not match
// another 0.
bool TStockMultiTransfer::ReconcileSourceLocation() {
    if (DestLocationID == 0)
        return false;
    const TLocationFacts src = locationFacts(SourceLocationID);
    if (!src.found || src.logicalID == 0 || src.logicalID != locationFacts(DestLocationID).logicalID)
        return false;
    DestLocationTypeID = 0;
    DestLocationID = 0;
    return true;
}

// The counterpart for a newly chosen destination, which clears the source instead. The result is
// false even when the source was cleared, so compare SourceLocationID to see a change.
bool TStockMultiTransfer::ReconcileDestLocation() {
    if (SourceLocationID == 0)
        return false;
    const TLocationFacts dest = locationFacts(DestLocationID);
    if (dest.found && dest.logicalID != 0) {
        // The members of the location type are examined just when the single destination is not
        // found or has no logical ID.
        if (locationFacts(SourceLocationID).logicalID == dest.logicalID)
            SourceLocationID = 0;
    } else if (DestLocationTypeID > 0 && locationTypeLocations(DestLocationTypeID).contains(SourceLocationID)) {
        SourceLocationID = 0;
    }
    return false;
}

// Takes the source from the transfer-from setting of the destination, or of its location type when
// there are several. A single destination without that setting leaves the source as it is.
bool TStockMultiTransfer::ReconcileSourceLocationFromDestLocation() {
    if (IsMultiLocation()) {
        SourceLocationID = venue::QueryScalar(probeDB(), QStringLiteral("select TransferFromLocationID from tblLocationType where ID = ?"),
                                              {SqlInt(DestLocationTypeID)})
                               .toInt();
    } else {
        const qint32 from = locationFacts(DestLocationID).transferFromID;
        if (from == 0)
            return false;
        SourceLocationID = from;
    }
    UpdateSourceTransferLocationFromSourceLocation();
    return false;
}

// Moves the active source entry to the new location and keeps its stock items, where
// SourceTransferLocationSet would switch to another entry. SourceLocationID must be set before;
// the source event is then chosen anew.
void TStockMultiTransfer::UpdateSourceTransferLocationFromSourceLocation() {
    GetSourceTransferLocation()->SetLocation(SourceLocationID);
    if (IsDestLocationOutsideDestEvent())
        UpdateSourceEventFromDestEvent();
    else
        UpdateSourceEventFromSourceLocation();
}

void TStockMultiTransfer::UpdateSourceEventFromDestEvent() {
    SourceEventID = DestEventID;
    SourceEventPrecede = DestEventPrecede;
}

// An unknown source location leaves the event unchanged, whereas a known one without a matching
// event sets it to 0.
void TStockMultiTransfer::UpdateSourceEventFromSourceLocation() {
    if (!locationFacts(SourceLocationID).found)
        return;
    TEvent e;
    // The order is the preference: an event by the destination date, then by the source date, then
    // the first active one. Evaluation stops at the first success, so e still holds that event
    // when its ID is read.
    if (e.LoadFirstDatedEventAtLocation(SourceLocationID, DestDate) || e.LoadFirstDatedEventAtLocation(SourceLocationID, SourceDate) ||
        e.LoadFirstActiveEventAtLocation(SourceLocationID))
        SourceEventID = e.ID;
    else
        SourceEventID = 0;
}

// Works out which destinations the header asks for and makes the entries match. For members 3, 5
// and 8 of a location type with source 3, 5 a stand of the event and 8 neither stand nor
// warehouse, just 5 remains.
bool TStockMultiTransfer::ReconcileDestTransferLocations() {
    QList<qint32> wanted;
    if (DestEventExternal) {
        if (const qint32 ext = venue::ExternalLocationID())
            wanted << ext;
    } else {
        // A location type takes precedence over a single destination location when both are set.
        if (DestLocationTypeID > 0)
            wanted = locationTypeLocations(DestLocationTypeID);
        else if (DestLocationID > 0)
            wanted << DestLocationID;
        const QList<qint32> stands = DestEventInternal ? QList<qint32>() : eventLocations(DestEventID);
        QList<qint32> kept;
        for (qint32 id : wanted) {
            // A location in the source list cannot be its own destination; removed source entries
            // count here as well.
            if (Sources.ObjectByLocationID(id))
                continue;
            // Unless the transfer stays internal to the event, a destination must be a warehouse
            // or one of the event's locations.
            if (!DestEventInternal && !locationFacts(id).warehouse && !stands.contains(id))
                continue;
            kept << id;
        }
        wanted = kept;
    }
    // Removing just sets a flag, so the list may be looped over meanwhile, and a destination that
    // is wanted again later still has its amounts.
    for (auto& e : Destinations.Entries)
        if (!wanted.contains(e->LocationID))
            DestTransferLocationRemove(e->LocationID);
    for (qint32 id : wanted)
        DestTransferLocationAdd(id);
    return false;
}

// Adds the members to both sides and leaves other stock items in place. A family that is not
// stored, such as ID 0, removes the empty items instead; a stored family without members changes
// nothing.
bool TStockMultiTransfer::ReconcileFamilyItems(qint32 familyID) {
    bool stored = false;
    const QList<qint32> members = familyMemberStockIDs(familyID, &stored);
    if (!stored) {
        RemoveEmptyItems();
        return false;
    }
    for (const qint32 id : members)
        TransferItemAdd(*stubOf(id));
    return false;
}

// Takes over the header alone; the entries and items come from ImportTransfer.
void TStockMultiTransfer::ImportTransferDetail(const TStockTransfer& t) {
    Ref = t.Ref;
    SourceLocationID = t.SourceLocationID; SourceTillID = t.SourceTillID; SourceClerkID = t.SourceClerkID;
    SourceEventID = t.SourceEventID; SourceDate = t.SourceDate; SourceEventPrecede = t.SourceEventPrecede;
    SourceComments = t.SourceComments;
    DestLocationID = t.DestLocationID; DestLocationTypeID = t.DestLocationTypeID; DestTillID = t.DestTillID;
    DestClerkID = t.DestClerkID; DestEventID = t.DestEventID; DestDate = t.DestDate;
    DestEventPrecede = t.DestEventPrecede; DestEventPrecedeRetro = t.DestEventPrecedeRetro;
    DestEventExternal = t.DestEventExternal; DestEventInternal = t.DestEventInternal;
    DestComments = t.DestComments; TransferState = t.TransferState; ActualDate = t.ActualDate;
    PostedSourceLocationID = t.PostedSourceLocationID; PostedDestLocationID = t.PostedDestLocationID;
    PostedSourceEventID = t.PostedSourceEventID; PostedDestEventID = t.PostedDestEventID;
    PostedSourceEventPrecede = t.PostedSourceEventPrecede; PostedDestEventPrecede = t.PostedDestEventPrecede;
    PostedTransferState = t.PostedTransferState;
}

// Merges one stored transfer: its lines set the amounts at its destination and are added to the
// source. Calling it for transfers to different destinations builds up one transfer with several.
void TStockMultiTransfer::ImportTransfer(TStockTransfer& transfer, bool takeHeader, bool loadItems) {
    // Comes first because adding the destination needs a source, which is made from the
    // SourceLocationID of the header.
    if (takeHeader)
        ImportTransferDetail(transfer);
    DestTransferLocationAdd(transfer.DestLocationID)->ImportTransfer(transfer, loadItems);
    TStockMultiTransferLocation* source = GetSourceTransferLocation();
    source->SetLocation(transfer.SourceLocationID);
    // Passes false because the call for the destination above has already read the lines when that
    // was asked for.
    source->ImportTransferTotals(transfer, false);
}

void TStockMultiTransfer::ImportTransfers(TmgrStockTransfer& transfers) {
    // Needed because the source amounts are added up; importing into existing content would count
    // them on top.
    Clear();
    auto g = transfers.LockList();
    bool first = true;
    for (const auto& o : transfers.GetList()) {
        auto* t = static_cast<TStockTransfer*>(o.get());
        const bool take = first;
        first = false;
        if (t->IsRemoved())
            continue;
        ImportTransfer(*t, take, true);
    }
}

// Leaves out DestLocationID, which ExportTransfer sets per destination, and the posted fields,
// which stay as they are in the stored transfer.
bool TStockMultiTransfer::ExportTransferDetail(TStockTransfer& t) const {
    t.Ref = Ref;
    t.SourceLocationID = SourceLocationID; t.SourceTillID = SourceTillID; t.SourceDate = SourceDate;
    t.SourceClerkID = SourceClerkID; t.SourceEventID = SourceEventID; t.SourceEventPrecede = SourceEventPrecede;
    t.SourceComments = SourceComments;
    t.DestLocationTypeID = DestLocationTypeID; t.DestTillID = DestTillID; t.DestDate = DestDate;
    t.DestClerkID = DestClerkID; t.DestEventID = DestEventID; t.DestEventPrecede = DestEventPrecede;
    t.DestEventPrecedeRetro = DestEventPrecedeRetro; t.DestEventExternal = DestEventExternal;
    t.DestEventInternal = DestEventInternal; t.DestComments = DestComments;
    t.TransferState = TransferState; t.ActualDate = ActualDate;
    t.SetChanged();
    return true;
}

// Each active destination goes into the transfer that has its location as destination; a removed
// one is revived, and without a match a new one is added. Exporting again therefore updates the
// same transfers.
void TStockMultiTransfer::ExportTransfers(TmgrStockTransfer& transfers) {
    for (auto& e : Destinations.Entries) {
        if (e->IsRemoved())
            continue;
        TStockTransfer* t = nullptr;
        {
            auto g = transfers.LockList();
            for (const auto& o : transfers.GetList())
                if (static_cast<TStockTransfer*>(o.get())->DestLocationID == e->LocationID) {
                    t = static_cast<TStockTransfer*>(o.get());
                    break;
                }
        }
        if (t && t->IsRemoved())
            t->SetUnRemoved();
        if (!t)
            t = transfers.Add();
        // Must come before the entry's export: it overwrites SourceComments, to which the entry
        // then appends its recipe notes. The other way round those notes would be lost.
        ExportTransferDetail(*t);
        e->ExportTransfer(*t);
    }
    transfers.SetChanged();
}

namespace {

void loadLocation(venue::TLocation& l, qint32 id) {
    l.Clear();
    l.ID = id;
    if (id != 0)
        l.Load();
    // Set once more after the load, so the location carries the requested ID whatever the load did
    // to it.
    l.ID = id;
}

} // namespace

// Fills the working list for editing: one item per active source item, and in it one line per
// active destination that has the stock item. ImportTempTransferItems takes the edited amounts
// back.
void TStockMultiTransfer::ExportTempTransferItems(TmgrTempTransferItem* list) {
    if (!list)
        return;
    list->Clear();
    list->Locations.Clear();
    venue::TLocation source;
    loadLocation(source, SourceLocationID);
    for (const auto& i : GetSourceTransferLocation()->Items.Items) {
        if (i->IsRemoved())
            continue;
        TTempTransferItem* w = list->Add();
        if (TStock* s = StockByID(i->StockID()))
            w->Stock().Assign(s);
        else
            w->Stock().ID = i->StockID();
        // The unit and the history quantities shown for a stock item come from the source item,
        // and the amounts from the destinations.
        w->UnitType.Assign(&i->UnitType);
        w->Source.Location.Assign(&source);
        w->Event1Qty = i->Event1Qty;
        w->Event2Qty = i->Event2Qty;
        w->Event3Qty = i->Event3Qty;
        for (const auto& e : Destinations.Entries) {
            if (e->IsRemoved())
                continue;
            TStockMultiTransferItem* mine = e->Items.ObjectByStockID(i->StockID());
            if (!mine)
                continue;
            TTempTransferItemLocation* line = w->GetLines().Add();
            loadLocation(line->Location, e->LocationID);
            // The line gets its own copy of the stock data before the amount, which is the base
            // amount without conversion.
            line->Quantity.Stock->Assign(&w->Stock());
            line->Quantity.Amount = mine->BaseAmount();
        }
    }
    // Collects the destinations by logical ID, so locations that share one appear once. If
    // locations 12 and 15 both have logical ID 4, the list gets just 12, the first met.
    for (const auto& e : Destinations.Entries) {
        if (e->IsRemoved())
            continue;
        venue::TLocation l;
        loadLocation(l, e->LocationID);
        // Searched as it stands: the list is not loaded in between.
        venue::TLocation* there = nullptr;
        {
            auto g = list->Locations.LockList();
            for (const auto& o : list->Locations.GetList())
                if (static_cast<venue::TLocation*>(o.get())->LogicalID == l.LogicalID) {
                    there = static_cast<venue::TLocation*>(o.get());
                    break;
                }
        }
        if (there) {
            if (there->IsRemoved())
                there->SetUnRemoved();
        } else {
            list->Locations.Add()->Assign(&l);
        }
    }
}

// Takes amounts and history quantities back into the destinations. A null list gives false, yet
// the totals are still renewed; a line that finds no item even after adding also makes the result
// false.
bool TStockMultiTransfer::ImportTempTransferItems(TmgrTempTransferItem* list) {
    bool ok = list != nullptr;
    if (list) {
        auto g = list->LockList();
        for (const auto& o : list->GetList()) {
            auto* w = static_cast<TTempTransferItem*>(o.get());
            const qint32 stockID = w->Stock().ID;
            auto lg = w->GetLines().LockList();
            for (const auto& lo : w->GetLines().GetList()) {
                auto* line = static_cast<TTempTransferItemLocation*>(lo.get());
                // Lines for a destination that is unknown or removed are skipped and do not count
                // as a failure.
                TStockMultiTransferLocation* entry = Destinations.ObjectByLocationUnremoved(line->Location.ID);
                if (!entry)
                    continue;
                if (!entry->Items.ObjectByStockID(stockID)) {
                    TStockStub stub;
                    stub.AssignFromStock(w->Stock());
                    // Adds the stock item to both sides and not just to this destination, because
                    // ReconcileSourceTotals sums for stock items that the source holds.
                    TransferItemAdd(stub, &w->UnitType);
                }
                TStockMultiTransferItem* item = entry->Items.ObjectByStockID(stockID);
                if (!item) {
                    entry->SetChanged();
                    ok = false;
                    continue;
                }
                if (item->IsRemoved())
                    continue;
                // An active destination item needs an active source item, otherwise the stock item
                // would be missing from GetStockIDList and from the next working list.
                if (TStockMultiTransferItem* s = GetSourceTransferLocation()->Items.ObjectByStockID(stockID); s && s->IsRemoved())
                    s->SetUnRemoved();
                item->Quantity.Amount = line->Quantity.Amount;
                item->Event1Qty = w->Event1Qty;
                item->Event2Qty = w->Event2Qty;
                item->Event3Qty = w->Event3Qty;
                item->SetChanged();
                entry->Items.Changed = true;
                entry->SetChanged();
            }
        }
    }
    // Runs after the loops because these wrote destination amounts alone; the source totals follow
    // from them here.
    ReconcileSourceTotals();
    return ok;
}

// The source side is searched first, so a location present on both sides gets the quantities at
// the source alone. The result is true even when no entry was found.
bool TStockMultiTransfer::HistoryEventAdd(qint32 locationID, qint32 stockID, qint32 event1, double qty1, qint32 event2, double qty2,
                                          qint32 event3, double qty3, int kind) {
    TStockMultiTransferLocation* e = Sources.ObjectByLocationID(locationID);
    if (!e)
        e = Destinations.ObjectByLocationID(locationID);
    if (e)
        e->HistoryEventAdd(stockID, event1, qty1, event2, qty2, event3, qty3, kind);
    return true;
}

bool TStockMultiTransfer::HistoryEventRemoveAll() {
    for (auto* list : {&Sources, &Destinations})
        for (auto& e : list->Entries)
            e->HistoryEventRemoveAll();
    return true;
}

// Fills up to three history quantities per location and stock item with what was sold at the given
// events; further IDs are ignored. Items for which an event has no row are not touched, so
// HistoryEventRemoveAll is the way to start from zero.
bool TStockMultiTransfer::ReconcileHistoryEvents(const std::vector<qint32>& eventIDs) {
    if (eventIDs.empty())
        return true;
    QList<qint32> stock, locations;
    for (const auto& i : GetSourceTransferLocation()->Items.Items)
        if (!i->IsRemoved())
            stock << i->StockID();
    for (const auto* l : {&Sources, &Destinations})
        for (const auto& e : l->Entries)
            if (!e->IsRemoved())
                locations << e->LocationID;
    if (stock.isEmpty() || locations.isEmpty())
        return true;
    TQtDatabaseDirector* d = venue::QtDirectorOf(probeDB());
    if (!d)
        return true;
    // Builds the question marks and appends the values in one go, so both have the same number and
    // order.
    auto marks = [](const QList<qint32>& ids, TSqlValues& values) {
        QStringList m;
        for (qint32 id : ids) {
            m << QStringLiteral("?");
            values.push_back(SqlInt(id));
        }
        return m.join(QLatin1Char(','));
    };
    // For the IDs 40 and 41 the first pass uses kind 0 and writes the sold quantity, 0 and 0,
    // which also wipes older second and third values. The next pass uses kind 2 and writes the
    // second quantity alone.
    const int kinds[] = {0, 2, 3};
    for (size_t n = 0; n < eventIDs.size() && n < 3; ++n) {
        TSqlValues values;
        // The calls follow the order in the statement: stock IDs, location IDs, then the event.
        // Swapping them would bind the values to the wrong columns.
        const QString stockMarks = marks(stock, values);
        const QString locationMarks = marks(locations, values);
        values.push_back(SqlInt(eventIDs[n]));
        auto q = d->Run(QStringLiteral("select distinct LocationID, StockID, "
                                       "func_EventLocationStock_PhysicalSoldQty( EventID, LocationID, StockID ) as Event1Qty "
                                       "from tblEventLocationStock where StockID in ( %1 ) and LocationID in ( %2 ) and EventID = ?")
                            .arg(stockMarks, locationMarks),
                        values);
        struct Sold {
            qint32 location, stock;
            double quantity;
        };
        std::vector<Sold> rows;
        if (q && q->IsSuccessful())
            for (q->First(); !q->GetEOF(); q->Next())
                rows.push_back({q->FieldByName(QStringLiteral("LocationID")).AsInteger(),
                                q->FieldByName(QStringLiteral("StockID")).AsInteger(),
                                q->FieldByName(QStringLiteral("Event1Qty")).AsFloat()});
        // The rows are already copied, so the query is released before the quantities are handed
        // out.
        q.reset();
        for (const Sold& r : rows)
            HistoryEventAdd(r.location, r.stock, eventIDs[n], r.quantity, eventIDs[n], n == 0 ? 0 : r.quantity, eventIDs[n],
                            n == 0 ? 0 : r.quantity, kinds[n]);
    }
    return true;
}

// Replaces the amounts at the active destinations with a proposal from the par levels. The source
// is not summed here, so ReconcileSourceTotals has to follow. Without a destination event, or
// without a destination location or type, nothing changes.
void TStockMultiTransfer::GenerateDefaultHistoricalEventValues() {
    if (DestEventID <= 0 || (DestLocationID <= 0 && DestLocationTypeID <= 0))
        return;
    TEvent event;
    event.ID = DestEventID;
    event.LoadFromReferenceFlag = false;
    event.SkipReconcile = true;
    event.Load();
    if (!event.DB->IsLoaded())
        return;
    TEventType type;
    type.LoadFromReferenceFlag = false;
    type.ID = event.EventTypeID;
    // An event without a type goes on with an empty type object instead of giving up.
    if (type.ID > 0)
        type.Load();
    for (auto& e : Destinations.Entries) {
        if (e->IsRemoved())
            continue;
        for (auto& i : e->Items.Items) {
            const double par = CalculatedLocationStockParLevelTransferQuantity(event, type, e->LocationID, i->StockID());
            const double unit = i->Quantity.Stub->TransferUnitBaseQty;
            // Rounds up to whole transfer units: a par of 25 with 12 per unit gives 3 units, so
            // 36. The small subtraction keeps a quotient a hair above 2 from becoming 3 through
            // floating-point error. A unit size of 0 gives 0 and avoids the division.
            const double units = unit == 0 ? 0 : std::ceil(par / unit - 1e-9);
            i->Quantity.Amount = units * unit; // whole transfer units
        }
    }
}

QString TStockMultiTransfer::GetStockIDList() {
    QList<qint32> list;
    for (const auto& i : GetSourceTransferLocation()->Items.Items)
        if (!i->IsRemoved())
            list << i->StockID();
    return joinIDs(list);
}

// Lists the active locations of both sides, the sources first.
QString TStockMultiTransfer::GetLocationIDList() const {
    QList<qint32> list;
    for (const auto* l : {&Sources, &Destinations})
        for (const auto& e : l->Entries)
            if (!e->IsRemoved())
                list << e->LocationID;
    return joinIDs(list);
}

// Prints the header fields followed by both sides in full, removed entries and items included and
// marked as such.
QString TStockMultiTransfer::DebugString() const {
    auto n = [](qint32 v) { return QString::number(v); };
    return QStringLiteral(" ( Ref:") + Ref + QStringLiteral(" ; ") + QStringLiteral("SrcLoc:") + n(SourceLocationID) +
           QStringLiteral("SrcTil:") + n(SourceTillID) + QStringLiteral("SrcClk:") + n(SourceClerkID) + QStringLiteral("SrcEvt:") +
           n(SourceEventID) + QStringLiteral("DstLoc:") + n(DestLocationID) + QStringLiteral("DstLcT:") + n(DestLocationTypeID) +
           QStringLiteral("DstTil:") + n(DestTillID) + QStringLiteral("DstClk:") + n(DestClerkID) + QStringLiteral("DstEvt:") +
           n(DestEventID) + QStringLiteral("State:") + StockTransferStateText(TransferState) + QStringLiteral(" ; ") +
           QStringLiteral(" SRC =") + Sources.DebugString() + QStringLiteral(" DST =") + Destinations.DebugString() +
           QStringLiteral(" ) ");
}

// ---- the list ------------------------------------------------------------------------

TmgrStockMultiTransfer* StockMultiTransferRef = nullptr;

// While the shared reference list itself is being built, StockMultiTransferRef is still null, so
// that list does not load from itself. A list built later takes it as its reference.
TmgrStockMultiTransfer::TmgrStockMultiTransfer() {
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = StockMultiTransferRef;
    LoadFromReferenceFlag = StockMultiTransferRef != nullptr;
}

// Adds a copy, so changes made through this list do not touch the object in the reference list.
void TmgrStockMultiTransfer::LoadFromReferenceObject(const TBASEObject* object) {
    TStockMultiTransfer* t = Add();
    t->Assign(object);
}

// Compares exactly, including case. The returned transfer belongs to the list and is used after
// the lock is released, so it must not outlive the list.
TStockMultiTransfer* TmgrStockMultiTransfer::ObjectByTransferNumber(const QString& ref) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TStockMultiTransfer*>(o.get())->Ref == ref)
            return static_cast<TStockMultiTransfer*>(o.get());
    return nullptr;
}

// Searches the list as it stands without loading it. A null pointer throws, which sets it apart
// from a location that is simply not found and gives null.
TStockMultiTransfer* TmgrStockMultiTransfer::ObjectByDestLocation(const qint32* locationID) const {
    if (!locationID)
        throw std::runtime_error("Unexpected error : nil parameter ");
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TStockMultiTransfer*>(o.get())->DestLocationID == *locationID)
            return static_cast<TStockMultiTransfer*>(o.get());
    return nullptr;
}

// Loads the list like the other lookup but finds nothing, whatever the code.
TStockMultiTransfer* TmgrStockMultiTransfer::ObjectByCode(const QString&) {
    Load();
    return nullptr;
}

void TmgrStockMultiTransfer::SetItem(int index, const TStockMultiTransfer& transfer) {
    if (TStockMultiTransfer* t = GetItem(index)) {
        t->Assign(&transfer);
    }
}

// A second call has no effect. Lists pick up the reference in their constructor, so one built
// before this call keeps working without it.
void InstallStockMultiTransferReference() {
    if (StockMultiTransferRef)
        return;
    StockMultiTransferRef = new TmgrStockMultiTransfer();
    StockMultiTransferRef->SetAsReference();
    // Nothing to read: loaded as it stands, so a load keeps what was added.
    StockMultiTransferRef->SetLoaded();
}

// Lists built in the meantime still hold the pointer as ReferenceManager, so they should be gone
// before this runs. Setting it to null lets the reference be installed again.
void RemoveStockMultiTransferReference() {
    delete StockMultiTransferRef;
    StockMultiTransferRef = nullptr;
}

// Counts the stored transfers with this number in state C; a single one is enough, even if others
// with the same number are in another state.
bool IsTransferAlreadyClosed(const QString& ref) {
    TStockTransfer probe;
    TSQLStrings where;
    where.Add(QStringLiteral("(TransferState = 'C')"));
    where.Add(QStringLiteral("and (Ref = ?)"), {SqlText(ref)});
    return probe.DB->DataInstancesWhereSQL(where) > 0;
}

// Loads the transfers that share one number, which ImportTransfers can then merge into a single
// transfer with several destinations.
void LoadMultiTransfers(TmgrStockTransfer& transfers, const QString& ref) {
    transfers.Clear();
    transfers.Filter.Clear();
    transfers.Filter.TransferNumber = ref;
    transfers.Load();
    // A list served from memory matches part of a number: keep the exact ones.
    std::vector<TBASEObject*> other;
    {
        auto g = transfers.LockList();
        for (const auto& o : transfers.GetList())
            if (static_cast<TStockTransfer*>(o.get())->Ref != ref)
                other.push_back(o.get());
    }
    // Deleted in a second pass, after the lock is released, because deleting changes the list that
    // the first loop runs over.
    for (TBASEObject* o : other)
        transfers.DeleteObject(o);
}

} // namespace objects::suites
