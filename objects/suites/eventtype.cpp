/*
 * Keeps event types with their per-person stock amounts, default stands and par levels, and finds
 * the default type. An event type owns its stock and stand lists as subjects and makes its
 * historical event group on demand. Loading fills the stock list with a zero row for each supplied
 * item it lacks, and saving drops the zero rows again. Par levels live in lists of their own and
 * draw their sales history from the group of the event type they point to. Installing makes the
 * shared manager and hooks two functions into the venue code; removing undoes that.
 */
#include "objects/suites/eventtype.h"

#include <cmath>
#include <unordered_map>
#include <QHash>

#include "framework/db/director.h"
#include "framework/db/schema.h"
#include "objects/events/eventlocationstock.h"
#include "objects/stock/stockfamily.h"
#include "objects/suites/suitecommon.h"
#include "objects/suites/vending.h"
#include "objects/venue/cashroom.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/location.h"
#include "objects/venue/locationstock.h"
#include "objects/venue/venuequery.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::suites {

// Null until InstallEventTypeKinds and again after RemoveEventTypeKinds, so
// DefaultEventTypeParLevel tests it first.
TmgrEventType* EventTypeRef = nullptr;

namespace {

// The cast is unchecked: T must be the class the DB object really belongs to.
template <class T> T* own(TBASEObjectDB* db) { return static_cast<T*>(db->OwnerObject()); }

// Six decimals, as the amount columns keep them.
double sixPlaces(double v) { return std::round(v * 1e6) / 1e6; }

// Marks removed the live rows whose value stores as 0 at six decimals.
template <class Row, class Get> void dropZeros(TBASEObjectManager& m, Get value) {
    // Rows are only marked, so the list keeps its size during the walk. An amount of 0.0000004
    // becomes 0.4 when scaled, rounds to 0 and is dropped; 0.0000006 rounds up to 0.000001 and
    // stays.
    auto g = m.LockList();
    for (const auto& o : m.GetList()) {
        auto* r = static_cast<Row*>(o.get());
        // A row never stored is dropped without a statement.
        if (!r->IsRemoved() && sixPlaces(value(r)) == 0)
            r->SetRemoved();
    }
}

} // namespace

// ---- per-person amounts ---------------------------------------------------------------

// The owner stays through Assign and Clear; the amount keeps six decimals.
const TKindDecl<TEventTypeStock>& TEventTypeStock::Kind() {
    using S = TEventTypeStock;
    static const TKindDecl<S> k{kEventTypeStockTable,
                                {Owner<&S::EventType>("EventTypeID", ocKeepOwn), Column<&S::StockID>("StockID"),
                                 Rounded<&S::PerPersonAmount, 6>("PerPersonAmount"),
                                 Computed<&S::StockDescription>("StockDescription", "S.Description as StockDescription")},
                                {{}, {}, {}, {{QStringLiteral("EventTypeID")}}}};
    return k;
}

void TEventTypeStockDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    CheckAmount(lines, own<TEventTypeStock>(this)->PerPersonAmount, QStringLiteral("A per-person amount"));
}

// Written by hand because the description comes from tblStock. The column names and the alias must
// agree with those in Kind. The left join keeps an amount whose stock item has no row any more.
void TEventTypeStockDB::GetSelectSQL(TSQLStrings& lines) {
    Places().NewStatement();
    lines.Add(QStringLiteral("select ETS.ID, ETS.EventTypeID, ETS.StockID, ETS.PerPersonAmount, S.Description as StockDescription "
                             "from tblEventTypeStock ETS left join tblStock S on S.ID = ETS.StockID"));
}

void TEventTypeStockDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    // The column is qualified with the alias ETS, which GetSelectSQL defines; the two have to
    // change together.
    if (auto* m = dynamic_cast<TmgrEventTypeStock*>(OwnerManager()); m && m->EventType)
        lines.Add(QStringLiteral("  ( ETS.EventTypeID = ?)"), {SqlInt(m->EventType->ID)});
}

// Zero rows are marked before the base saves, so the rows that ReconcileStockRecords added only to
// be filled in never reach the table, and a stored amount set back to 0 is treated as a removal.
void TmgrEventTypeStock::Save() {
    dropZeros<TEventTypeStock>(*this, [](TEventTypeStock* s) { return s->PerPersonAmount; });
    TBASEObjectManager::Save();
}

TEventTypeStock* TmgrEventTypeStock::ObjectByStock(qint32 stockID) const {
    return FirstWhere([&](const TEventTypeStock& x) { return x.StockID == stockID; });
}

// ---- default stands ---------------------------------------------------------------------

// The owner stays through Assign and Clear.
const TKindDecl<TEventTypeLocation>& TEventTypeLocation::Kind() {
    using L = TEventTypeLocation;
    static const TKindDecl<L> k{kEventTypeLocationTable,
                                {Owner<&L::EventType>("EventTypeID", ocKeepOwn), Column<&L::LocationID>("LocationID"),
                                 Computed<&L::LocationDescription>("LocationDescription", "L.Description as LocationDescription")},
                                {{}, {}, {}, {{QStringLiteral("EventTypeID")}}}};
    return k;
}

// The left join keeps a default stand whose location row is gone; it then has no description.
void TEventTypeLocationDB::GetSelectSQL(TSQLStrings& lines) {
    Places().NewStatement();
    lines.Add(QStringLiteral("select ETL.ID, ETL.EventTypeID, ETL.LocationID, L.Description as LocationDescription "
                             "from tblEventTypeLocation ETL left join tblLocation L on L.ID = ETL.LocationID"));
}

void TEventTypeLocationDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrEventTypeLocation*>(OwnerManager()); m && m->EventType)
        lines.Add(QStringLiteral("  ( ETL.EventTypeID = ?)"), {SqlInt(m->EventType->ID)});
}

TEventTypeLocation* TmgrEventTypeLocation::ObjectByLocation(qint32 locationID) const {
    return FirstWhere([&](const TEventTypeLocation& x) { return x.LocationID == locationID; });
}

// Removed rows are left out, the rest keep the order of the list. ImportLocationIDs is the way
// back.
QList<qint32> TmgrEventTypeLocation::ExportLocationIDs() const {
    QList<qint32> ids;
    auto g = LockList();
    for (const auto& o : GetList())
        if (!o->IsRemoved())
            ids.append(static_cast<TEventTypeLocation*>(o.get())->LocationID);
    return ids;
}

// Makes the rows follow the given IDs. With stands 4 and 5 here and the IDs 5 and 9 given, 4 is
// marked removed, 5 is kept or revived and 9 is added. An empty list removes all rows. An ID given
// twice adds one row, since the second pass finds the first. Nothing is stored until Save.
void TmgrEventTypeLocation::ImportLocationIDs(const QList<qint32>& ids) {
    {
        auto g = LockList();
        for (const auto& o : GetList())
            if (!ids.contains(static_cast<TEventTypeLocation*>(o.get())->LocationID))
                o->SetRemoved();
    }
    for (qint32 id : ids) {
        if (TEventTypeLocation* l = ObjectByLocation(id)) {
            if (l->IsRemoved())
                l->SetUnRemoved();
        } else {
            Add()->LocationID = id;
        }
    }
    SetChanged();
}

bool TmgrEventTypeLocation::ExportLocations(venue::TmgrLocation* locations) const {
    if (!locations)
        return false;
    locations->Clear();
    for (qint32 id : ExportLocationIDs()) {
        venue::TLocation* l = locations->Add();
        l->LoadFromReferenceFlag = false;
        l->ID = id;
        // An ID of 0 names no stored stand, so there is nothing to load.
        if (id != 0)
            l->Load();
        // Set again after the load, so that the entry carries the row's ID whatever Load did to
        // it.
        l->ID = id;
    }
    return true;
}

bool TmgrEventTypeLocation::ImportLocations(const venue::TmgrLocation* locations) {
    if (!locations)
        return false;
    // IDs and descriptions are copied out under the other list's lock, which is released before
    // this list is locked; the two locks are not held together here.
    QList<qint32> ids;
    QHash<qint32, QString> descriptions;
    {
        auto g = locations->LockList();
        for (const auto& o : locations->GetList()) {
            ids.append(o->ID);
            descriptions.insert(o->ID, static_cast<const venue::TLocation*>(o.get())->Description);
        }
    }
    ImportLocationIDs(ids);
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* row = static_cast<TEventTypeLocation*>(o.get());
        // Rows read from the database have their description from the join. One just added by
        // ImportLocationIDs has only its ID, so the text is filled in for display without another
        // query.
        if (row->IsNew() && row->LocationDescription.isEmpty())
            row->LocationDescription = descriptions.value(row->LocationID);
    }
    return false;
}

// ---- par levels ---------------------------------------------------------------------------

// The owner stays through Assign and Clear; the par level keeps six
// decimals, the active mark is a flag. The stock's description, whether it
// is supplied (its type "S") and deleted are read with the row.
const TKindDecl<TEventTypeLocationStock>& TEventTypeLocationStock::Kind() {
    using S = TEventTypeLocationStock;
    auto supplied = Computed<&S::StockSupplied>("StockType", "S.StockType as StockType");
    // Replaces the plain read of the column: the text "S" becomes true and any other text false.
    // LoadObject then uses the flag to hide the row.
    supplied.read = [](S& s, const TFieldValue& f) { s.StockSupplied = f.AsString() == QStringLiteral("S"); };
    static const TKindDecl<S> k{
        kEventTypeLocationStockTable,
        {Owner<&S::EventType>("EventTypeID", ocKeepOwn), Column<&S::StockID>("StockID"), Column<&S::LocationID>("LocationID"),
         Rounded<&S::ParLevel, 6>("ParLevel"), Column<&S::Active>("Active"),
         Computed<&S::StockDescription>("StockDescription", "S.Description as StockDescription"), supplied,
         Computed<&S::StockDeleted>("StockDeleted", "S.IsDeleted as StockDeleted")},
        {{}, {}, {}, {{QStringLiteral("EventTypeID"), QStringLiteral("LocationID"), QStringLiteral("StockID")}}}};
    return k;
}

// The history figures are not declared in Kind, so they have to be copied by hand or a copy would
// lose them.
void TEventTypeLocationStock::AssignRest(const TEventTypeLocationStock& s) {
    HistoricalEventName = s.HistoricalEventName;
    HistoricalEventValid = s.HistoricalEventValid;
    HistoricalEventQuantity = s.HistoricalEventQuantity;
    AverageHistoricalEventQuantity = s.AverageHistoricalEventQuantity;
}

void TEventTypeLocationStock::ClearRest() {
    // A cleared row counts as supplied until a load says otherwise; false here would make a new
    // row look like one that LoadObject hides.
    StockSupplied = true;
    HistoricalEventName = {};
    HistoricalEventValid = {};
    HistoricalEventQuantity = {};
    AverageHistoricalEventQuantity = 0;
}

// Fills ten slots from the averaging events of the event type's group, then averages the sold
// quantities. With three events set that sold 10, 20 and nothing, the sum is 30, the count 3 and
// the average 10. Each set event costs one load, so a row can take up to ten.
void TEventTypeLocationStock::LoadHistoricalEventQuantities() {
    // Without an event type there is no group to ask; the figures already held stay as they are.
    if (!EventType)
        return;
    THistoricalEventGroup& group = EventType->CreateHistoricalEventGroup();
    double sum = 0;
    int count = 0;
    for (int n = 0; n < 10; ++n) {
        rows::TEvent& e = group.AvgEvents[size_t(n)];
        const bool loaded = group.IsEventSet(e);
        HistoricalEventValid[size_t(n)] = loaded;
        // Reset before the slot may be skipped, so that no quantity from an earlier run remains in
        // an unset slot.
        HistoricalEventQuantity[size_t(n)] = 0;
        // Only the first three slots have a name; the other seven keep just the mark and the
        // quantity.
        if (n < 3)
            HistoricalEventName[size_t(n)] = loaded ? e.DisplayString() : QString();
        if (!loaded)
            continue;
        TmgrEventLocationStock lines;
        lines.LoadFromReferenceFlag = false;
        lines.Filter.EventID = e.ID;
        lines.Filter.LocationID = LocationID;
        lines.Filter.StockID = StockID;
        lines.Load();
        // Event, stand and stock item are all in the filter, and only the first line is read. An
        // event without a line keeps 0 and still counts in the average.
        if (lines.GetCount() > 0)
            HistoricalEventQuantity[size_t(n)] = lines.GetItem(0)->GetPhysicalSoldQty();
        sum += HistoricalEventQuantity[size_t(n)];
        ++count;
    }
    // With no event set the average is 0, which also avoids dividing by zero.
    AverageHistoricalEventQuantity = count > 0 ? sum / count : 0;
}

void TEventTypeLocationStock::GenerateParLevelFromAverageHistoricalEventQuantity() {
    // A row already at the average is not marked changed. An average of 0 sets the par level to 0,
    // and the list's Save then drops the row.
    if (ParLevel != AverageHistoricalEventQuantity) {
        ParLevel = AverageHistoricalEventQuantity;
        SetChanged();
    }
}

void TEventTypeLocationStockDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    CheckAmount(lines, own<TEventTypeLocationStock>(this)->ParLevel, QStringLiteral("A par level"));
}

// The joined columns supply the description and the two marks that LoadObject tests, under the
// aliases Kind declares. With the left join a par level remains even when its stock item has no
// row.
void TEventTypeLocationStockDB::GetSelectSQL(TSQLStrings& lines) {
    Places().NewStatement();
    lines.Add(QStringLiteral("select ETLS.ID, ETLS.EventTypeID, ETLS.StockID, ETLS.LocationID, ETLS.ParLevel, ETLS.Active, "
                             "S.Description as StockDescription, S.StockType as StockType, S.IsDeleted as StockDeleted "
                             "from tblEventTypeLocationStock ETLS left join tblStock S on S.ID = ETLS.StockID"));
}

void TEventTypeLocationStockDB::LoadObject(TBASEQuery& query) {
    TKindDB::LoadObject(query);
    auto* s = own<TEventTypeLocationStock>(this);
    // The row is hidden, not left out, so the par level of an item that is deleted or no longer
    // supplied stays in the list. The test needs the joined fields, so it follows the base load.
    if (!s->StockSupplied || s->StockDeleted)
        s->GUI->SetHidden();
}

// Each of the three conditions is optional, with null or 0 meaning no restriction.
// DefaultEventTypeParLevel sets all three to reach the level of one item at one stand.
void TEventTypeLocationStockDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrEventTypeLocationStock*>(OwnerManager());
    if (!m)
        return;
    if (m->EventType)
        lines.Add(QStringLiteral("  ( ETLS.EventTypeID = ?)"), {SqlInt(m->EventType->ID)});
    if (m->LocationID != 0)
        lines.Add(QStringLiteral("  ( ETLS.LocationID = ?)"), {SqlInt(m->LocationID)});
    if (m->StockID != 0)
        lines.Add(QStringLiteral("  ( ETLS.StockID = ?)"), {SqlInt(m->StockID)});
}

void TmgrEventTypeLocationStock::Added(TEventTypeLocationStock& s) {
    s.EventType = EventType;
    // A row that already names a stand keeps it; only an empty one takes the list's stand, which
    // may itself be 0.
    if (s.LocationID == 0)
        s.LocationID = LocationID;
}

void TmgrEventTypeLocationStock::Save() {
    // Rows that ImportStockFamilyStock added at 0 are dropped here unless a par level was entered
    // in the meantime.
    dropZeros<TEventTypeLocationStock>(*this, [](TEventTypeLocationStock* s) { return s->ParLevel; });
    TBASEObjectManager::Save();
}

// Only the stock item is compared. In a list that covers several stands the first match is
// returned, whichever stand it belongs to; ObjectByLocation likewise ignores the item.
TEventTypeLocationStock* TmgrEventTypeLocationStock::ObjectByStock(qint32 stockID) const {
    return FirstWhere([&](const TEventTypeLocationStock& x) { return x.StockID == stockID; });
}

TEventTypeLocationStock* TmgrEventTypeLocationStock::ObjectByLocation(qint32 locationID) const {
    return FirstWhere([&](const TEventTypeLocationStock& x) { return x.LocationID == locationID; });
}

// Brings in the family's members one at a time, loading each to see its type. A supplied item gets
// a new row or has its removed one revived; the row of any other member is marked removed. Rows
// for items outside the family are not touched.
void TmgrEventTypeLocationStock::ImportStockFamilyStock(TStockFamily* family) {
    if (!family)
        return;
    for (qint32 id : family->MemberStockIDs()) {
        TStock stock;
        stock.ID = id;
        stock.Load();
        TEventTypeLocationStock* row = ObjectByStock(id);
        if (stock.ID != 0 && stock.StockType == stSupplied) {
            if (!row) {
                row = Add();
                row->StockID = id;
                row->StockDescription = stock.Description;
                // A new row starts inactive at 0, so it has to be given a level to outlast the
                // next Save.
                row->ParLevel = 0;
                row->Active = false;
                row->SetChanged();
            } else if (row->IsRemoved()) {
                row->SetUnRemoved();
            }
        } else if (row && !row->IsRemoved()) {
            row->SetRemoved();
        }
    }
    SetChanged();
}

void TmgrEventTypeLocationStock::LoadAllHistoricalEventQuantities() {
    // The lock is held through all the loads. With 200 rows and ten events set this means 2000
    // loads, so the call can be slow.
    auto g = LockList();
    for (const auto& o : GetList())
        static_cast<TEventTypeLocationStock*>(o.get())->LoadHistoricalEventQuantities();
}

// Added sets the event type only as a row enters the list. This brings the rows already there into
// line after the list's own pointer has changed.
void TmgrEventTypeLocationStock::ReconcileEventTypePointers() {
    auto g = LockList();
    for (const auto& o : GetList())
        static_cast<TEventTypeLocationStock*>(o.get())->EventType = EventType;
}

// Uses the averages already held in the rows, so LoadAllHistoricalEventQuantities has to run
// first. Rows whose history was not loaded still have an average of 0; their par levels would
// become 0 and be dropped by Save.
void TmgrEventTypeLocationStock::GenerateAllParLevelFromAverageHistoricalEventQuantity() {
    {
        auto g = LockList();
        for (const auto& o : GetList())
            static_cast<TEventTypeLocationStock*>(o.get())->GenerateParLevelFromAverageHistoricalEventQuantity();
    }
    SetChanged();
}

// ---- event types ---------------------------------------------------------------------------

TEventType::TEventType() : TKindObject(EventTypeRef) {}

TEventType::~TEventType() { DestroySubjects(); }

// Made on first use and kept, so later calls return the same object. The director code is set
// before Load so that the group is read through the event type's director. Without a group ID the
// result is an empty group, never null.
THistoricalEventGroup& TEventType::CreateHistoricalEventGroup() {
    if (!HistoricalEventGroup) {
        HistoricalEventGroup = std::make_unique<THistoricalEventGroup>();
        HistoricalEventGroup->DB->DirectorCode = DB->DirectorCode;
        if (HistoricalEventGroupID > 0) {
            HistoricalEventGroup->ID = HistoricalEventGroupID;
            HistoricalEventGroup->Load();
        }
    }
    return *HistoricalEventGroup;
}

// Loads the subjects with the stock part of LoadSubjects switched off, which spares the stock
// queries when only the stands are wanted.
void TEventType::ActivateSubjects_LocationsOnly() {
    const bool was = LocationsOnly;
    LocationsOnly = true;
    try {
        ActivateSubjects(true, false);
    } catch (...) {
        // The earlier value is put back on failure too; a flag left on would make later loads skip
        // the stock amounts.
        LocationsOnly = was;
        throw;
    }
    LocationsOnly = was;
}

// Managers already made are kept with their rows; only the director codes are refreshed, as they
// may have changed on the event type since.
void TEventType::CreateSubjects() {
    if (!Stocks)
        Stocks = std::make_unique<TmgrEventTypeStock>(this);
    if (!Locations)
        Locations = std::make_unique<TmgrEventTypeLocation>(this);
    Stocks->DB->DirectorCode = DB->DirectorCode;
    Locations->DB->DirectorCode = DB->DirectorCode;
    TBASEObject::CreateSubjects();
}

void TEventType::LoadSubjects() {
    if (!Stocks || !Locations)
        CreateSubjects();
    if (!LocationsOnly) {
        // The stored amounts must be in the list before the reconcile, which would otherwise find
        // every item missing and add a second row for it. A new event type has nothing stored but
        // still gets its zero rows.
        if (ID != 0)
            Stocks->LoadFromDB();
        ReconcileStockRecords();
    }
    if (ID != 0)
        Locations->LoadFromDB();
    TBASEObject::LoadSubjects();
}

void TEventType::DestroySubjects() {
    Stocks.reset();
    Locations.reset();
    TBASEObject::DestroySubjects();
}

// Rows are pointed at this event type before either list is saved, because their EventTypeID
// column is taken from that owner.
void TEventType::SaveSubjects() {
    if (Stocks) {
        auto g = Stocks->LockList();
        for (const auto& o : Stocks->GetList())
            static_cast<TEventTypeStock*>(o.get())->EventType = this;
    }
    if (Locations) {
        auto g = Locations->LockList();
        for (const auto& o : Locations->GetList())
            static_cast<TEventTypeLocation*>(o.get())->EventType = this;
    }
    if (Stocks)
        Stocks->Save();
    if (Locations)
        Locations->Save();
}

void TEventType::SetSubjectsNew() {
    if (Stocks)
        Stocks->SetAllNew();
    if (Locations)
        Locations->SetAllNew();
    TBASEObject::SetSubjectsNew();
}

void TEventType::SetSubjectsRemoved() {
    if (Stocks)
        Stocks->SetAllRemoved();
    if (Locations)
        Locations->SetAllRemoved();
}

namespace {

// The supplied stock items (ID and description), optionally of one department.
std::vector<std::pair<qint32, QString>> suppliedStock(TBASEObjectDB& db, qint32 departmentID) {
    std::vector<std::pair<qint32, QString>> items;
    // Without a director, or if the query fails, the result is empty and the reconcile simply adds
    // nothing.
    TQtDatabaseDirector* d = venue::QtDirectorOf(db);
    if (!d)
        return items;
    // COALESCE makes an item whose IsDeleted is null count as not deleted; a bare comparison with
    // null would leave it out.
    QString sql = QStringLiteral("select S.ID, S.Description from tblStock S where S.StockType = 'S' and COALESCE(S.IsDeleted, 'N') <> 'Y'");
    TSqlValues values;
    if (departmentID > 0) {
        // An item has no department of its own: it is reached from its category through the
        // category's group.
        sql += QStringLiteral(" and S.CategoryID in ( select C.ID from tblCategory C join tblGroup G on G.ID = C.GroupID "
                              "where G.DepartmentID = ? )");
        values.push_back(SqlInt(departmentID));
    }
    sql += QStringLiteral(" order by S.ID");
    auto q = d->Run(sql, values);
    if (!q || !q->IsSuccessful())
        return items;
    for (q->First(); !q->GetEOF(); q->Next())
        items.emplace_back(q->Field(0).AsInteger(), q->Field(1).AsString());
    return items;
}

// Makes sure each given item has a live row. With rows for items 1 and 2 and the items 2 and 3
// given, 3 is added at 0 and 1 stays. Nothing is removed, as the items may be those of a single
// department.
void reconcileWith(TEventType& type, const std::vector<std::pair<qint32, QString>>& items) {
    TmgrEventTypeStock& rows = *type.Stocks;
    // Indexed by stock ID so that each item is found directly; searching the list for each one
    // would grow with rows times items.
    std::unordered_map<qint32, TEventTypeStock*> byStock;
    byStock.reserve(size_t(rows.GetCount()) + items.size());
    {
        auto g = rows.LockList();
        for (const auto& o : rows.GetList()) {
            auto* r = static_cast<TEventTypeStock*>(o.get());
            // If two rows share a stock ID, emplace keeps the first and ignores the second.
            byStock.emplace(r->StockID, r);
        }
    }
    for (const auto& [id, name] : items) {
        auto it = byStock.find(id);
        if (it == byStock.end()) {
            TEventTypeStock* r = rows.Add();
            r->StockID = id;
            r->StockDescription = name;
            r->PerPersonAmount = 0;
            // Entered in the index as well, so an item given twice does not get two rows.
            byStock.emplace(id, r);
        } else if (it->second->IsRemoved()) {
            it->second->SetUnRemoved();
        }
    }
}

} // namespace

void TEventType::ReconcileStockRecords() { ReconcileStockRecordsByDepartment(0); }

void TEventType::ReconcileStockRecordsByDepartment(qint32 departmentID) {
    // reconcileWith uses Stocks without testing it, so the list must exist before going on.
    if (!Stocks || !Locations)
        CreateSubjects();
    // Reached from LoadSubjects too: activate without recursing into it.
    if (SubjectState != sbActivated && SubjectState != sbCreated)
        ActivateSubjects(true, false);
    // The ready-made list has only IDs and descriptions, no departments, so it can serve only a
    // call for all departments; a single department is always queried.
    if (departmentID <= 0 && KnownSuppliedStock)
        reconcileWith(*this, *KnownSuppliedStock);
    else
        reconcileWith(*this, suppliedStock(*DB, departmentID));
}

// Fills the list with up to three events of the group, making the group first if needed. What the
// list held before is lost.
bool TEventType::ExportHistoricalEvents(TmgrEvent* events) {
    if (!events)
        return false;
    events->Clear();
    THistoricalEventGroup& group = CreateHistoricalEventGroup();
    auto append = [&](rows::TEvent* e) {
        if (!e)
            return;
        // Only the ID, logical ID and description are filled in; the event itself is not loaded.
        TEvent* copy = events->Add();
        copy->ID = e->ID;
        copy->LogicalID = e->Int(QStringLiteral("LogicalID"));
        copy->Description = e->DisplayString();
        copy->SkipReconcile = true;
    };
    if (group.GroupType == gtAverage) {
        // AvgEventValid counts from 1, while AvgEvents is indexed from 0. A null result is skipped
        // by append.
        for (int n = 1; n <= 3; ++n)
            append(group.AvgEventValid(n));
    } else {
        for (rows::TEvent* e : {&group.PercEvent1, &group.PercEvent2, &group.PercEvent3})
            if (group.IsEventSet(*e))
                append(e);
    }
    return false;
}

void TEventType::AssignRest(const TEventType& t) {
    // Copied only when both sides have made their group. Otherwise the declared
    // HistoricalEventGroupID carries the link, and a group not made yet is loaded from it when
    // first asked for.
    if (HistoricalEventGroup && t.HistoricalEventGroup)
        HistoricalEventGroup->Assign(t.HistoricalEventGroup.get());
}

// The group and lists are emptied, not freed, so pointers to these objects stay good through a
// Clear.
void TEventType::ClearRest() {
    if (HistoricalEventGroup)
        HistoricalEventGroup->Clear();
    if (Stocks)
        Stocks->Clear();
    if (Locations)
        Locations->Clear();
}

bool TEventType::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* t = dynamic_cast<const TEventType*>(other);
    // Codes are compared exactly, case included; the key argument is not used.
    return t && t->Code == Code;
}

// The group's ID is written from the group when one is made; the staff rate
// keeps two decimals.
const TKindDecl<TEventType>& TEventType::Kind() {
    using T = TEventType;
    auto group = Column<&T::HistoricalEventGroupID>("HistoricalEventGroupID");
    // A group object with an ID goes before the field: with the field at 0 and a group saved as
    // 17, 17 is written. A group not stored yet has ID 0 and leaves the field's value in force.
    group.value = [](const T& t) {
        return SqlInt(t.HistoricalEventGroup && t.HistoricalEventGroup->ID != 0 ? t.HistoricalEventGroup->ID
                                                                               : t.HistoricalEventGroupID);
    };
    // The five price levels share one array, each slot tied to its column by index, so changing
    // the order of the slots would store levels under the wrong column.
    static const TKindDecl<T> k{kEventTypeTable,
                                {Column<&T::Code>("Code", 20), Column<&T::Description>("Description"), group,
                                 Element<&T::OrderPriceLevelID, 0>("AdvanceDayOrderPriceLevelID"),
                                 Element<&T::OrderPriceLevelID, 1>("EventDayOrderPriceLevelID"),
                                 Element<&T::OrderPriceLevelID, 2>("RestockOrderPriceLevelID"),
                                 Element<&T::OrderPriceLevelID, 3>("BanquetOrderPriceLevelID"),
                                 Element<&T::OrderPriceLevelID, 4>("OtherOrderPriceLevelID"),
                                 Rounded<&T::NonProfitStaffRate, 2>("NonProfitStaffRate"), Column<&T::IsDefault>("IsDefault"),
                                 Column<&T::PrintChargeableOnly>("PrintChargeableOnly"), Column<&T::Budget>("Budget")},
                                {},
                                {.deletedByCode = true}};
    return k;
}

void TEventTypeDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    auto* t = own<TEventType>(this);
    CheckAmount(lines, t->NonProfitStaffRate, QStringLiteral("The staff rate"));
    CheckAmount(lines, t->Budget, QStringLiteral("The budget"));
}

void TEventTypeDB::LoadObject(TBASEQuery& query) {
    TKindDB::LoadObject(query);
    auto* t = own<TEventType>(this);
    // A group made earlier belongs to the previous row, so it is emptied and read again for the
    // new ID. If none was made, nothing is loaded until CreateHistoricalEventGroup is called.
    if (t && t->HistoricalEventGroup) {
        t->HistoricalEventGroup->Clear();
        t->HistoricalEventGroup->ID = t->HistoricalEventGroupID;
        if (t->HistoricalEventGroupID > 0)
            t->HistoricalEventGroup->Load();
    }
}

void TEventTypeDB::GetWhereSQL(TSQLStrings& lines) {
    auto* t = own<TEventType>(this);
    // An event type without an ID that is matched by key loads the default type. A null IsDefault
    // counts as not default.
    if (t->ID == 0 && t->MatchByKey) {
        lines.Clear();
        lines.Add(QStringLiteral("  (COALESCE(IsDefault, 'N') = 'Y')"));
        return;
    }
    TFieldListObjectDB::GetWhereSQL(lines);
}

void TEventTypeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrEventType*>(OwnerManager());
    if (!m)
        return;
    // The list "3,8" gives ID in (?,?) with 3 and 8 bound in that order. The raw text is tested
    // separately below, so an empty filter can be told from one without any numbers.
    const QList<qint32> ids = ParseIDList(m->Filter.IDList);
    if (!m->Filter.IDList.trimmed().isEmpty()) {
        QStringList marks;
        TSqlValues values;
        for (qint32 id : ids) {
            marks << QStringLiteral("?");
            values.push_back(SqlInt(id));
        }
        // A list of nothing but non-numbers selects nothing.
        if (marks.isEmpty())
            lines.Add(QStringLiteral("  1 = 0"));
        else
            lines.Add(QStringLiteral("  ID in ( %1 ) ").arg(marks.join(QLatin1Char(','))), values);
    }
    if (m->Filter.HEGTypeAverage == bfFilterYes)
        lines.Add(QStringLiteral("  ( HistoricalEventGroupID in ( select ID from tblHistoricalEventGroup where GroupType = 'A' ) ) "));
    else if (m->Filter.HEGTypeAverage == bfFilterNo)
        lines.Add(QStringLiteral("  ( HistoricalEventGroupID in ( select ID from tblHistoricalEventGroup where GroupType <> 'A' ) ) "));
}

TmgrEventType::TmgrEventType() : TKindManager(EventTypeRef) {}

// Applies the filter to one object of the shared manager and adds a copy if it passes; the source
// is not changed.
void TmgrEventType::LoadFromReferenceObject(const TBASEObject* object) {
    auto* src = dynamic_cast<const TEventType*>(object);
    if (!src)
        return;
    if (!Filter.IDList.trimmed().isEmpty() && !IDInList(src->ID, Filter.IDList))
        return;
    if (Filter.HEGTypeAverage != bfUnfiltered) {
        // The group is made on a temporary event type because the source is const and must not
        // gain a group as a side effect. A group that did not load counts as not average.
        TEventType probe;
        probe.LoadFromReferenceFlag = false;
        probe.HistoricalEventGroupID = src->HistoricalEventGroupID;
        probe.DB->DirectorCode = src->DB->DirectorCode;
        THistoricalEventGroup& g = probe.CreateHistoricalEventGroup();
        const bool average = g.DB->IsLoaded() && g.GroupType == gtAverage;
        if (average != (Filter.HEGTypeAverage == bfFilterYes))
            return;
    }
    Add()->Assign(src);
}

TEventType* TmgrEventType::ObjectByCode(const QString& code) {
    return LoadedFirstWhere([&](const TEventType& x) { return x.Code == code; });
}

// Loads the list and returns the first type marked default, or null. The pointer belongs to the
// list and the lock is released on return, so a caller that needs it to stay must hold the lock
// itself.
TEventType* TmgrEventType::DefaultEventType() {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TEventType*>(o.get())->IsDefault)
            return static_cast<TEventType*>(o.get());
    return nullptr;
}

// Sets the mark on the given type and clears it on all others, then saves. With types 1, 2 and 3
// and the ID 2, only 2 remains default; an ID not in the list leaves no default at all.
void TmgrEventType::SetDefaultByID(qint32 id) {
    Load();
    {
        auto g = LockList();
        for (const auto& o : GetList()) {
            auto* t = static_cast<TEventType*>(o.get());
            t->IsDefault = t->ID == id;
            t->SetChanged();
            t->DB->SetChanged();
        }
    }
    SetChanged();
    Save();
}

// Clears the whole filter first, so a group type set earlier is dropped too. The second argument
// is ignored and nothing is loaded here.
void TmgrEventType::SetStakList(const QString& list, bool) {
    Filter.Clear();
    Filter.IDList = list;
}

bool EventTypeNameExists(qint32 id, const QString& name) {
    // Never loaded; it only lends its DB object to the query.
    TEventType probe;
    return NameExistsElsewhere(*probe.DB, QStringLiteral("Description"), name, id);
}

TEventTypeStakkum& EventTypeStore() {
    // Made on first use and kept until the program ends, which is why RemoveEventTypeKinds empties
    // it explicitly.
    static TEventTypeStakkum store;
    return store;
}

// Gives 0 when there is no shared manager, no stand or item, no default type, or no stored level.
// Whether the row is active is not considered.
double DefaultEventTypeParLevel(qint32 locationID, qint32 stockID) {
    if (!EventTypeRef || locationID == 0 || stockID == 0)
        return 0;
    // Only its ID is needed, since the where clause reads nothing else from the event type.
    TEventType type;
    {
        // Held while the found type is read, so that the pointer stays good. DefaultEventType
        // locks the same list again, so the lock has to allow nesting.
        auto g = EventTypeRef->LockList();
        const TEventType* found = EventTypeRef->DefaultEventType();
        if (!found)
            return 0;
        type.ID = found->ID;
    }
    TmgrEventTypeLocationStock levels;
    levels.LoadFromReferenceFlag = false;
    levels.EventType = &type;
    levels.LocationID = locationID;
    levels.StockID = stockID;
    levels.Load();
    auto g = levels.LockList();
    const auto& rows = levels.GetList();
    return rows.empty() ? 0 : static_cast<const TEventTypeLocationStock*>(rows.front().get())->ParLevel;
}

void InstallEventTypeKinds() {
    DeclareOwnTable(TEventType::Kind().Table());
    DeclareOwnTable(TEventTypeStock::Kind().Table());
    DeclareOwnTable(TEventTypeLocation::Kind().Table());
    DeclareOwnTable(TEventTypeLocationStock::Kind().Table());
    // Made before the hooks are set, as both use it: the factory through the event type's
    // constructor, the par level default by searching it.
    MakeReference<TmgrEventType>(EventTypeRef);
    // A bank template owns one of these event types, read through EventTypeRef.
    venue::BankTemplateEventTypeKind() = [] { return std::unique_ptr<TBASEObject>(std::make_unique<TEventType>()); };
    venue::LocationStockParLevelDefault() = DefaultEventTypeParLevel;
}

void RemoveEventTypeKinds() {
    // The hooks go first, so the venue code can no longer reach this one's functions when the
    // shared manager is deleted.
    venue::LocationStockParLevelDefault() = nullptr;
    venue::BankTemplateEventTypeKind() = nullptr;
    // Emptied while EventTypeRef still exists, as the event types it may hold were built with that
    // manager.
    EventTypeStore().ClearList();
    delete EventTypeRef;
    EventTypeRef = nullptr;
}

} // namespace objects::suites
