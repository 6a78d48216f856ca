/*
 * Builds an in-memory list of stock items to be sent from one source location to several
 * destinations, and fetches what is on hand there. Each item owns its destination lines as a
 * subject list that GetLines creates on first use, and the lines point back to their item through
 * WorkItem. Copying takes two steps: Assign copies an item's own values, AssignSubjects its lines.
 * On-hand figures come either fresh per location from QuantityOnHandAtLocation or in bulk from
 * QueryQuantityOnHand, which stores them in the items. The bulk query needs the first item's
 * source and destination lines to be set beforehand.
 */
#include "objects/stock/transferworklist.h"

#include "objects/stock/purchasingsql.h"
#include "objects/stock/stock.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

// Several stock rows of the item at the location are added up. A failed query is caught here and
// answers 0, so a caller cannot tell it from an empty location.
double QuantityOnHandAtLocation(TBASEObjectDB& db, qint32 stockID, qint32 locationID) {
    try {
        auto q = purchasing::RunBound(db, QStringLiteral("select SUM(Quantity) as Q from tblLocationStock where StockID = ? and LocationID = ?"),
                                      {SqlInt(stockID), SqlInt(locationID)});
        return q->GetEOF() ? 0 : q->FieldByName(QStringLiteral("Q")).AsFloat();
    } catch (const std::exception&) {
        return 0;
    }
}

TTempTransferItemLocation::TTempTransferItemLocation() {
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    Clear();
}

// Also drops the link to the work item, so a cleared line has to be linked again before code
// relies on WorkItem. The stock and the amount are reset by name, whatever Quantity.Clear covers.
void TTempTransferItemLocation::Clear() {
    TBASEObject::Clear();
    WorkItem = nullptr;
    Location.Clear();
    Quantity.Clear();
    Quantity.Stock->Clear();
    Quantity.Amount = 0;
}

void TTempTransferItemLocation::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TTempTransferItemLocation*>(source);
    if (!s || s == this)
        return;
    Location.Assign(&s->Location);
    Quantity.Assign(s->Quantity);
    // A line that already belongs to an item keeps that link. Lines made by the list's Add have it
    // before they are filled, so copying from another item's line does not tie them to that other
    // item.
    if (!WorkItem)
        WorkItem = s->WorkItem;
}

// Asks the database at each call, for this line's own stock and location; the item's stored
// DestQuantity is not used.
double TTempTransferItemLocation::CalculatedDestLocationQuantityOnHand() {
    return QuantityOnHandAtLocation(*Location.DB, Quantity.Stock->ID, Location.ID);
}

QString TTempTransferItemLocation::DebugString() const {
    return QStringLiteral(" ( ") + (IsRemoved() ? QStringLiteral(" <REMOVED> ") : QString()) + Location.Description +
           QStringLiteral(" ; ") + Quantity.AmountAsString() + QStringLiteral(" ) ");
}

TmgrTempTransferItemLocation::TmgrTempTransferItemLocation() { GUI = std::make_unique<TBASEObjectGUI>(this); }

TTempTransferItemLocation* TmgrTempTransferItemLocation::Add() {
    TTempTransferItemLocation* l = TBASEObjectManagerOf<TTempTransferItemLocation>::Add();
    // Set before the line is handed out, because the line's Assign only takes over a link when
    // there is none yet.
    l->WorkItem = WorkItem;
    return l;
}

// Removed lines are found too, which lets DestLocationAdd bring one back instead of adding a
// second line for the same location. The list keeps ownership of the line returned.
TTempTransferItemLocation* TmgrTempTransferItemLocation::ObjectByLocation(qint32 locationID) const {
    auto g = LockList();
    for (const auto& o : GetList())
        if (auto* l = static_cast<TTempTransferItemLocation*>(o.get()); l->Location.ID == locationID)
            return l;
    return nullptr;
}

QString TmgrTempTransferItemLocation::DebugString() const {
    QString out = QStringLiteral(" [ ");
    auto g = LockList();
    for (const auto& o : GetList())
        out += static_cast<TTempTransferItemLocation*>(o.get())->DebugString();
    return out + QStringLiteral(" ] ");
}

TTempTransferItem::TTempTransferItem() {
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    UnitType.DefaultValue = suBase;
    Clear();
}

TTempTransferItem::~TTempTransferItem() = default;

TStock& TTempTransferItem::Stock() { return *stock_.Stock; }
const TStock& TTempTransferItem::Stock() const { return *stock_.Stock; }

// The line list is emptied but not destroyed, so a reference from GetLines stays valid.
// QuantitiesKnown goes back to false because the zeros set here are not quantities that were read.
void TTempTransferItem::Clear() {
    TBASEObject::Clear();
    stock_.Stock->Clear();
    Source.Clear();
    UnitType.Clear();
    if (Lines)
        Lines->Clear();
    SourceQuantity = DestQuantity = 0;
    QuantitiesKnown = false;
    Event1Qty = Event2Qty = Event3Qty = 0;
}

// Zeroes what was entered and the event figures, but keeps the stock, the locations, the lines and
// the quantities on hand. The list is locked while its lines are changed.
void TTempTransferItem::ClearData() {
    Source.Quantity.Amount = 0;
    if (Lines) {
        auto g = Lines->LockList();
        for (const auto& o : Lines->GetList())
            static_cast<TTempTransferItemLocation*>(o.get())->Quantity.Amount = 0;
    }
    Event1Qty = Event2Qty = Event3Qty = 0;
}

// Copies neither the lines nor SourceQuantity, DestQuantity and QuantitiesKnown. The lines follow
// through AssignSubjects, the quantities through a new QueryQuantityOnHand.
void TTempTransferItem::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TTempTransferItem*>(source);
    if (!s || s == this)
        return;
    stock_.Stock->Assign(s->stock_.Stock.get());
    Source.Assign(&s->Source);
    UnitType.Assign(&s->UnitType);
    Event1Qty = s->Event1Qty; Event2Qty = s->Event2Qty; Event3Qty = s->Event3Qty;
}

void TTempTransferItem::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TTempTransferItem*>(source);
    if (s && s->Lines) {
        GetLines().Assign(s->Lines.get());
        // The copied lines must point to this item, not to the one they came from, which may be
        // destroyed earlier.
        auto g = Lines->LockList();
        for (const auto& o : Lines->GetList())
            static_cast<TTempTransferItemLocation*>(o.get())->WorkItem = this;
    }
    SubjectState = sbActivated;
}

// A list that is already there is replaced together with its lines; GetLines therefore calls this
// only when there is none.
void TTempTransferItem::CreateSubjects() {
    Lines = std::make_unique<TmgrTempTransferItemLocation>();
    Lines->WorkItem = this;
    SubjectState = sbCreated;
}

void TTempTransferItem::DestroySubjects() {
    Lines.reset();
    SubjectState = sbUncreated;
}

void TTempTransferItem::SetSubjectsNew() {
    if (Lines)
        Lines->SetAllNew();
    SubjectState = sbCreated;
}

void TTempTransferItem::SetSubjectsRemoved() {
    if (Lines)
        Lines->SetAllRemoved();
}

TmgrTempTransferItemLocation& TTempTransferItem::GetLines() {
    if (!Lines) {
        CreateSubjects();
        // Lines live in memory only, so there is nothing to load and the new empty list counts as
        // activated at once.
        SubjectState = sbActivated;
    }
    return *Lines;
}

QString TTempTransferItem::DisplayString() const { return stock_.Stock->Description; }

// Adding the same location twice leaves one line. If the line for location 7 holds 12 and was
// removed, adding 7 again revives it with the 12 untouched and gives it the item's current stock;
// a location without a line gets a new one with amount 0.
void TTempTransferItem::DestLocationAdd(const venue::TLocation& location) {
    TmgrTempTransferItemLocation& lines = GetLines();
    if (TTempTransferItemLocation* l = lines.ObjectByLocation(location.ID)) {
        if (l->IsRemoved())
            l->SetUnRemoved();
        l->Quantity.Stock->Assign(stock_.Stock.get());
        return;
    }
    TTempTransferItemLocation* l = lines.Add();
    l->Location.Assign(&location);
    l->Quantity.Stock->Assign(stock_.Stock.get());
    l->Quantity.Amount = 0;
}

double TTempTransferItem::CalculatedSourceLocationQuantityOnHand() {
    return QuantityOnHandAtLocation(*Source.Location.DB, stock_.Stock->ID, Source.Location.ID);
}

// Runs one query per destination line, removed lines included. For a whole list
// QueryQuantityOnHand gets the same kind of figures in a single query.
double TTempTransferItem::CalculatedDestLocationsQuantityOnHand() {
    double t = 0;
    auto g = GetLines().LockList();
    for (const auto& o : Lines->GetList()) {
        auto* l = static_cast<TTempTransferItemLocation*>(o.get());
        t += QuantityOnHandAtLocation(*l->Location.DB, stock_.Stock->ID, l->Location.ID);
    }
    return t;
}

// What the source has to give up is the sum of the lines' amounts: lines of 5 and 3 make 8. A
// removed line still counts with its amount.
double TTempTransferItem::CalculatedSourceLocationTransferQuantity() {
    double t = 0;
    auto g = GetLines().LockList();
    for (const auto& o : Lines->GetList())
        t += static_cast<TTempTransferItemLocation*>(o.get())->Quantity.Amount;
    return t;
}

QString TTempTransferItem::DebugString() {
    return QStringLiteral(" ( ") + (IsRemoved() ? QStringLiteral(" <REMOVED> ") : QString()) + QStringLiteral("Loc:") +
           DisplayString() + QStringLiteral(" ; ") + QStringLiteral("Items:") +
           (Lines ? Lines->DebugString() : QStringLiteral("undefined.")) + QStringLiteral(" ) ");
}

TmgrTempTransferItem::TmgrTempTransferItem() {
    GUI = std::make_unique<TBASEObjectGUI>(this);
    // Without a reference manager and with the flag off, the location list does not fill itself
    // from a reference list; it holds what the caller puts in.
    Locations.ReferenceManager = nullptr;
    Locations.LoadFromReferenceFlag = false;
    UnitType.DefaultValue = suBase;
    UnitType.Clear();
}

TTempTransferItem* TmgrTempTransferItem::Add() {
    TTempTransferItem* i = TBASEObjectManagerOf<TTempTransferItem>::Add();
    // A new item starts in the list's unit type, so that has to be chosen before the items are
    // added.
    i->UnitType.Assign(&UnitType);
    return i;
}

void TmgrTempTransferItem::Assign(const TBASEObjectManager* source) {
    TBASEObjectManager::Assign(source);
    if (auto* s = dynamic_cast<const TmgrTempTransferItem*>(source)) {
        Locations.Assign(&s->Locations);
        UnitType.Assign(&s->UnitType);
    }
}

TTempTransferItem* TmgrTempTransferItem::ObjectByStockID(qint32 stockID) const {
    auto g = LockList();
    for (const auto& o : GetList())
        if (auto* i = static_cast<TTempTransferItem*>(o.get()); i->Stock().ID == stockID)
            return i;
    return nullptr;
}

QString TmgrTempTransferItem::StockIDList() const {
    QStringList ids;
    auto g = LockList();
    for (const auto& o : GetList())
        ids << QString::number(static_cast<TTempTransferItem*>(o.get())->Stock().ID);
    return ids.join(QLatin1Char(','));
}

// Fills SourceQuantity and DestQuantity of the items found and marks them known. The locations are
// read from the first item alone, so the items must share them for the figures to be right.
void TmgrTempTransferItem::QueryQuantityOnHand() {
    TTempTransferItem* first = GetCount() > 0 ? GetItem(0) : nullptr;
    const qint32 source = first ? first->Source.Location.ID : 0;
    QList<qint64> destinations;
    if (first && first->Lines) {
        auto g = first->Lines->LockList();
        for (const auto& o : first->Lines->GetList())
            destinations << static_cast<TTempTransferItemLocation*>(o.get())->Location.ID;
    }
    const QList<qint64> stocks = framework::bo::IDListNumbers(StockIDList());
    // With no source, no destination or no stock there is nothing to ask; the items then keep
    // their figures and their QuantitiesKnown flag as they were.
    if (destinations.isEmpty() || source == 0 || stocks.isEmpty())
        return;
    QStringList destMarks, stockMarks;
    // The values must follow the order of the question marks in the text: source, destinations,
    // stocks. Source 4, destinations 7 and 9 and stocks 11 and 12 give 4, 7, 9, 11, 12.
    TSqlValues values{SqlInt(source)};
    for (qint64 d : destinations) {
        destMarks << QStringLiteral("?");
        values.push_back(SqlInt(d));
    }
    for (qint64 s : stocks) {
        stockMarks << QStringLiteral("?");
        values.push_back(SqlInt(s));
    }
    // A blank work item that serves only to lend its location's database companion to the query.
    TTempTransferItem probe;
    venue::TLocation& l = probe.Source.Location;
    auto q = purchasing::RunBound(
        *l.DB,
        QStringLiteral("select S.ID as StockID, "
                       "COALESCE( ( select Quantity from tblLocationStock LS where LS.StockID = S.ID and LS.LocationID = ? ) , 0 ) as SourceQuantity, "
                       "COALESCE( ( select SUM( COALESCE( Quantity, 0 ) ) from tblLocationStock LS where LS.StockID = S.ID "
                       "and LS.LocationID in ( ") +
            destMarks.join(QLatin1Char(',')) + QStringLiteral(" ) ) , 0 ) as DestQuantity from tblStock S where S.ID in ( ") +
            stockMarks.join(QLatin1Char(',')) + QStringLiteral(" ) "),
        values);
    // Counted after RunBound has returned, so a query that throws is not included.
    ++QueriesRun;
    for (; !q->GetEOF(); q->Next()) {
        TTempTransferItem* item = ObjectByStockID(q->FieldByName(QStringLiteral("StockID")).AsInteger());
        if (!item)
            continue;
        item->SourceQuantity = q->FieldByName(QStringLiteral("SourceQuantity")).AsFloat();
        item->DestQuantity = q->FieldByName(QStringLiteral("DestQuantity")).AsFloat();
        item->QuantitiesKnown = true;
        // A filled item changes to the suTransfer unit type; an item the query did not answer for
        // keeps the one it had.
        item->UnitType.Value = suTransfer;
    }
}

QString TmgrTempTransferItem::DebugString() {
    QString out = QStringLiteral(" [ ");
    auto g = LockList();
    for (const auto& o : GetList())
        out += static_cast<TTempTransferItem*>(o.get())->DebugString();
    return out + QStringLiteral(" ] ");
}

} // namespace objects
