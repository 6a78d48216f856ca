/*
 * Keeps stocktakes as a tree of three levels: a stocktake holds location entries, and an entry
 * holds the counted item lines. Children are created and loaded on demand through the subject
 * methods, and they point back to their parent with raw pointers that are set again before a save.
 * The lists read their rows first and fetch the stock item or location afterwards, from an ID kept
 * pending. The usual path is to generate entries and lines, snapshot the expected quantities,
 * enter counts and then save the stocktake as committed, which triggers the stock adjustment in
 * the same transaction. The database side of these steps is registered here too, as procedures
 * that write the tables directly, so objects loaded earlier do not show their changes until they
 * are read again.
 */
#include "objects/stock/stocktake.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "framework/common/common.h"
#include "framework/db/insertrows.h"
#include "framework/db/schema.h"
#include "objects/stock/purchasinglines.h"
#include "objects/stock/purchasingsql.h"
#include "objects/stock/stock.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/systemoption.h"
#include "platform/datetime.h"

using namespace framework::bo;
using namespace framework::db;
using objects::purchasing::Finite;
using objects::purchasing::Round10;

namespace objects {

// The shared reference list, null until InstallStockTakeKinds has run and again after
// RemoveStockTakeKinds. The constructors of TStockTake and TmgrStockTake hand it to their base as
// it stands at that moment.
TmgrStockTake* StockTakeRef = nullptr;

namespace {

// Writes count rows a few hundred to a statement: the head, each row's
// markers (values adds that row's values) joined by commas, the tail; exec
// runs each statement with its values and the number of rows it holds.
template <class Values, class Exec>
void writeInRows(size_t count, const QString& head, const QString& rowMarks, const QString& tail, Values&& values, Exec&& exec) {
    // The longest row here binds four values, so a statement carries at most 2000. With 1200 rows
    // the loop runs statements of 500, 500 and 200; with none it runs no statement, so callers
    // need no test for an empty list.
    constexpr size_t kRows = 500;
    for (size_t from = 0; from < count; from += kRows) {
        const size_t n = std::min(kRows, count - from);
        // Values are bound by position: the callback has to push a row's values in the order of
        // its markers, and the list starts empty for each statement.
        TSqlValues args;
        for (size_t i = 0; i < n; ++i)
            values(from + i, args);
        // The row count goes along so that exec can compare it with the rows the statement
        // touched, as PostCounts does.
        exec(framework::db::RowsText(head, rowMarks, n) + tail, args, n);
    }
}

} // namespace

// These letters are what the table stores and what the filters compare with, such as
// StockTakeState = 'C'. A value outside the enum gives a null string.
QString TStockTakeState::GetAsChar() const {
    switch (Value) {
    case stNew: return QStringLiteral("N");
    case stPending: return QStringLiteral("P");
    case stCommitted: return QStringLiteral("C");
    case stReopened: return QStringLiteral("R");
    }
    return QString();
}

// Reads the letter regardless of case and surrounding blanks, so " c " is committed. Any other
// text, an empty one included, becomes stNew rather than an error.
void TStockTakeState::SetAsChar(const QString& text) {
    const QString t = text.trimmed().toUpper();
    Value = t == QLatin1String("P") ? stPending : t == QLatin1String("C") ? stCommitted : t == QLatin1String("R") ? stReopened : stNew;
}

// A new and a pending stocktake show the same text, so code that has to tell them apart must use
// Value or GetAsChar.
QString TStockTakeState::GetAsString() const {
    switch (Value) {
    case stNew:
    case stPending: return QStringLiteral("Pending");
    case stCommitted: return QStringLiteral("Committed");
    case stReopened: return QStringLiteral("Reopened");
    }
    return QString();
}

// Joins the whole day of today with the time of day in the option. With today 45000.7 and an
// option that reads as 0.25 the result is 45000.25. A date part in the parsed value is dropped
// (2.25 counts as 0.25), and a result that is not finite means midnight.
double StockTakeDayStart(const QString& optionText, double today) {
    const double t = framework::Common().TimeFromStringSpecial(optionText.trimmed());
    const double timeOfDay = std::isfinite(t) ? t - std::floor(t) : 0;
    return std::floor(today) + timeOfDay;
}

// ---- lines ----------------------------------------------------------------

// The entry is the list's (kept when the copy has one, dropped by a clear);
// the item is read as its ID and loaded once the rows are in (ResolveLoaded).
// Figures are stored with ten decimals, the total as worked out.
const TKindDecl<TStockTakeLocationItem>& TStockTakeLocationItem::Kind() {
    using I = TStockTakeLocationItem;
    using purchasing::RoundedColumn;
    // Reading StockID sets the stock's ID and PendingStockID together, which is what tells
    // ResolveLoaded that the item still has to be fetched. The column's own copy and clear do
    // nothing because AssignRest and ClearRest handle the stock inside Quantity. The total is a
    // plain column, as SetObjectStrings has already rounded it.
    static const TKindDecl<I> k{
        kStockTakeLocationItemTable,
        {Owner<&I::StockTakeLocation>("StockTakeLocationID"),
         Custom<I>(
             "StockID", TColumnKind::Integer, 0, [](const I& i) { return SqlInt(i.Quantity.Stock->ID); },
             [](I& i, const TFieldValue& f) { i.Quantity.Stock->ID = i.PendingStockID = f.AsInteger(); },
             [](I&, const I&) {}, [](I&) {}),
         purchasing::QuantityFigure<&I::Quantity, &TStockQuantity::Amount, 10>("BaseUnitQuantity"),
         RoundedColumn<&I::BaseUnitAverageCost, 10>("BaseUnitAverageCost"),
         RoundedColumn<&I::BaseUnitPurchaseCost, 10>("BaseUnitPurchaseCost"),
         RoundedColumn<&I::CountBaseUnitQuantity, 10>("CountBaseUnitQuantity"),
         Column<&I::CountBaseUnitQuantityPosted>("CountBaseUnitQuantityPosted"),
         RoundedColumn<&I::CountTransferUnitQuantity, 10>("CountTransferUnitQuantity"),
         Column<&I::CountTransferUnitQuantityPosted>("CountTransferUnitQuantityPosted"),
         RoundedColumn<&I::CountStockUnitQuantity, 10>("CountStockUnitQuantity"),
         Column<&I::CountStockUnitQuantityPosted>("CountStockUnitQuantityPosted"),
         RoundedColumn<&I::CountPurchaseUnitQuantity, 10>("CountPurchaseUnitQuantity"),
         Column<&I::CountPurchaseUnitQuantityPosted>("CountPurchaseUnitQuantityPosted"),
         Column<&I::CountTotalBaseUnitQuantity>("CountTotalBaseUnitQuantity")},
        {{}, {}, {}, {{QStringLiteral("StockTakeLocationID"), QStringLiteral("StockID")}}}};
    return k;
}

// Lines pass null for the reference list, where TStockTake passes StockTakeRef.
TStockTakeLocationItem::TStockTakeLocationItem() : TKindObject(nullptr) { Clear(); }

// Amount is set last so that it ends at 0 whatever the two clears before it leave there. The stock
// object itself is kept: the line's methods use Quantity.Stock without a null test, so a line must
// hold one at all times.
void TStockTakeLocationItem::ClearRest() {
    Quantity.Clear();
    Quantity.Stock->Clear();
    Quantity.Amount = 0;
}

// PendingStockID travels with the copy, so a line copied before its item was fetched can still
// fetch it with ResolveLoaded.
void TStockTakeLocationItem::AssignRest(const TStockTakeLocationItem& s) {
    if (&s == this)
        return;
    Quantity.Assign(s.Quantity);
    PendingStockID = s.PendingStockID;
}

// Adds the four counts in base units. With 2 transfer units of 6, 3 base units, 1 stock unit of 24
// and 1 purchase unit of 48 it gives 12 + 3 + 24 + 48 = 87. The unit sizes come from the stock, so
// that must be loaded or set with TakeStockUnits first. The posted flags are not consulted: a
// count left in a field adds to the total even when its flag is off.
double TStockTakeLocationItem::TotalCountAsBaseUnit() const {
    const TStock& s = *Quantity.Stock;
    return Finite(CountTransferUnitQuantity) * s.GetTransferUnitBaseQty() + Finite(CountBaseUnitQuantity) +
           Finite(CountStockUnitQuantity) * s.GetStockUnitBaseQty() + Finite(CountPurchaseUnitQuantity) * s.DS_SupplyUnitBaseQty;
}

// Clears counts and flags together, because TotalCountAsBaseUnit would still add a count whose
// flag alone was reset. The expected quantity and the costs stay.
void TStockTakeLocationItem::BlankEnteredValues() {
    CountStockUnitQuantity = CountTransferUnitQuantity = CountBaseUnitQuantity = CountPurchaseUnitQuantity = 0;
    CountStockUnitQuantityPosted = CountTransferUnitQuantityPosted = CountBaseUnitQuantityPosted =
        CountPurchaseUnitQuantityPosted = false;
}

// The total is worked out before the base builds the statement, since the base reads it from the
// field. Whatever a caller put into CountTotalBaseUnitQuantity is therefore replaced on save.
void TStockTakeLocationItemDB::SetObjectStrings(TSQLStrings& lines) {
    auto* i = static_cast<TStockTakeLocationItem*>(OwnerObject());
    i->CountTotalBaseUnitQuantity = Round10(i->TotalCountAsBaseUnit());
    TKindDB::SetObjectStrings(lines);
}

// A line that is not held by a list has no filter to read, so the conditions stay empty.
void TStockTakeLocationItemDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrStockTakeLocationItem*>(OwnerManager());
    if (!m)
        return;
    const TfltStockTakeLocationItem& f = m->Filter;
    if (f.StockTakeLocation)
        lines.Add(QStringLiteral("  ( StockTakeLocationID = ?)"), {SqlInt(f.StockTakeLocation->ID)});
    // Family ID 0 means no limit by family.
    if (f.StockFamilyID != 0)
        lines.Add(QStringLiteral("  ( StockID in ( select StockID from tblStockFamilyItem where FamilyID = ? ) ) "),
                  {SqlInt(f.StockFamilyID)});
    AddIntegerCondition(lines, QStringLiteral("StockID"), f.StockID);
    // The due date is the stocktake's: reached through the line's location entry.
    if (f.DateFrom > 0)
        lines.Add(QStringLiteral("  ( StockTakeLocationID in ( select STL.ID from tblStockTakeLocation STL join tblStockTake ST "
                                 "on ST.ID = STL.StockTakeID where ST.DateDue >= ? ) )"),
                  {SqlDate(f.DateFrom)});
    // Both date limits are inclusive, and a value of 0 or less leaves that end open.
    if (f.DateTo > 0)
        lines.Add(QStringLiteral("  ( StockTakeLocationID in ( select STL.ID from tblStockTakeLocation STL join tblStockTake ST "
                                 "on ST.ID = STL.StockTakeID where ST.DateDue <= ? ) )"),
                  {SqlDate(f.DateTo)});
}

// Gives the stock just what TotalCountAsBaseUnit needs, without a database read. Clearing
// PendingStockID stops ResolveLoaded from later loading the item over these sizes. The stock's
// other fields keep what they held, so they must not be relied on afterwards.
void TStockTakeLocationItem::TakeStockUnits(qint32 stockID, double transferUnitBaseQty, double stockUnitBaseQty,
                                            double supplyUnitBaseQty) {
    TStock& s = *Quantity.Stock;
    s.ID = stockID;
    s.TransferUnitBaseQty = transferUnitBaseQty;
    s.StockUnitBaseQty = stockUnitBaseQty;
    s.DS_SupplyUnitBaseQty = supplyUnitBaseQty;
    PendingStockID = 0;
}

// Does nothing for a line whose item is already there, so it can be called again without another
// read. The ID is reset after the load: if the load throws, the line stays pending.
void TStockTakeLocationItem::ResolveLoaded() {
    if (PendingStockID != 0)
        purchasing::LoadByID(*Quantity.Stock, PendingStockID, DB->DirectorCode);
    PendingStockID = 0;
}

namespace {
// The stock rows of a list's items, read a few hundred to a statement
// instead of one statement an item; each row is read into the item's stock
// as its own load reads it. An item whose row is not among them (gone, or a
// statement refused) keeps its pending ID and loads on its own as before.
void loadItemStock(const std::vector<TStockTakeLocationItem*>& items) {
    // Counts distinct items, not lines: 1200 different items take three statements, however many
    // lines share them.
    constexpr size_t kChunk = 500;
    // Groups the lines by item, so an item that occurs in several lines is asked for once and its
    // row is read into the stock of each of them.
    std::map<qint32, std::vector<TStockTakeLocationItem*>> pending;
    // A line with another director code is left out, because the one statement runs under the
    // first line's code. It keeps its pending ID and is fetched by ResolveLoaded.
    for (TStockTakeLocationItem* i : items)
        if (i->PendingStockID != 0 && i->DB->DirectorCode == items.front()->DB->DirectorCode)
            pending[i->PendingStockID].push_back(i);
    // With fewer than two items a joint statement would save nothing, so the single load does the
    // work.
    if (pending.size() < 2)
        return;
    const QString code = items.front()->DB->DirectorCode;
    // Brings a stock into the same starting state whether it is the probe, which only lends its
    // select text and connection, or a line's own stock about to receive a row.
    auto prepare = [&code](TStock& s, qint32 id) {
        s.ID = id;
        s.LoadFromReferenceFlag = false;
        s.DB->DirectorCode = code;
        s.DB->SetNew();
    };
    TStock probe;
    prepare(probe, pending.begin()->first);
    // Without a database director no statement can run here; the lines stay pending for the
    // caller's second pass.
    if (!probe.DB->DatabaseDirector())
        return;
    auto next = pending.begin();
    while (next != pending.end()) {
        TSQLStrings lines;
        // The select text comes from the stock's own DB object, so the columns are the ones its
        // LoadObject reads further down.
        probe.DB->GetSelectSQL(lines);
        QStringList marks;
        TSqlValues ids;
        // The iterator moves on while the IDs are gathered, before the statement runs. A statement
        // that is refused or throws is therefore not tried again, and the outer loop still reaches
        // its end.
        for (; next != pending.end() && size_t(ids.size()) < kChunk; ++next) {
            marks << QStringLiteral("?");
            ids.push_back(SqlInt(next->first));
        }
        lines.Add(QStringLiteral("WHERE "));
        lines.Add(QStringLiteral("  (ID in (%1))").arg(marks.join(QStringLiteral(", "))), ids);
        try {
            auto q = probe.DB->ExecuteSQL(lines);
            if (!q->IsSuccessful())
                continue;
            for (q->First(); !q->GetEOF(); q->Next()) {
                const auto found = pending.find(q->FieldByName(QStringLiteral("ID")).AsInteger());
                if (found == pending.end())
                    continue;
                for (TStockTakeLocationItem* i : found->second) {
                    // A line that already took its row is not read a second time should the same
                    // ID come again.
                    if (i->PendingStockID == 0)
                        continue;
                    TStock& s = *i->Quantity.Stock;
                    prepare(s, found->first);
                    // As the stock's own select leaves it.
                    if (auto* db = dynamic_cast<TStockDB*>(s.DB.get()))
                        db->WriteAverageCost = true;
                    s.DB->LoadObject(*q);
                    // The ID is set again after the read, so it holds the item's ID whatever
                    // LoadObject did to it.
                    s.ID = found->first;
                    // Reset only after the row was read in full; if LoadObject throws, the line
                    // stays pending and loads on its own.
                    i->PendingStockID = 0;
                }
            }
        } catch (...) {
            // The items of this statement load one at a time.
        }
    }
}
} // namespace

// The base load leaves the lines with item IDs only. With LoadsStock off it stops there, which
// spares the item reads but leaves the unit sizes unset that TotalCountAsBaseUnit multiplies by.
void TmgrStockTakeLocationItem::Load() {
    TBASEObjectManager::Load();
    if (!LoadsStock)
        return;
    // Holds plain pointers into the list, which is valid because the list is not changed between
    // the two passes.
    std::vector<TStockTakeLocationItem*> items;
    purchasing::EachLine<TStockTakeLocationItem>(*this, false, [&](TStockTakeLocationItem* i) { items.push_back(i); });
    if (!items.empty())
        loadItemStock(items);
    // Fetches the items the joint read did not deliver; for the others PendingStockID is 0 and the
    // call returns at once.
    purchasing::EachLine<TStockTakeLocationItem>(*this, false, [](TStockTakeLocationItem* i) { i->ResolveLoaded(); });
}

TmgrStockTakeLocationItem::TmgrStockTakeLocationItem() : TKindManager(nullptr) {}

// Tests the entry and the item only. The family and date limits of the filter are applied in
// GetWhereFilterSQL, not here. A filter without an entry accepts lines of any entry.
bool TmgrStockTakeLocationItem::Matches(const TStockTakeLocationItem& i) const {
    return (!Filter.StockTakeLocation || TObjectFilter::MatchBASE(Filter.StockTakeLocation, i.StockTakeLocation)) &&
           TObjectFilter::MatchInteger(Filter.StockID, i.Quantity.Stock->ID);
}

// Gives the first match in list order, removed lines included, or null. The line still belongs to
// the list, so the pointer ends with it.
TStockTakeLocationItem* TmgrStockTakeLocationItem::ObjectByStock(qint32 stockID) const {
    TStockTakeLocationItem* found = nullptr;
    purchasing::EachLine<TStockTakeLocationItem>(*this, false, [&](TStockTakeLocationItem* i) {
        if (!found && i->Quantity.Stock->ID == stockID) found = i;
    });
    return found;
}

// Needed where a line was removed and the same item added again: ObjectByStock would answer with
// the removed line if that stands first.
TStockTakeLocationItem* TmgrStockTakeLocationItem::ObjectByStockUnremoved(qint32 stockID) const {
    TStockTakeLocationItem* found = nullptr;
    purchasing::EachLine<TStockTakeLocationItem>(*this, false, [&](TStockTakeLocationItem* i) {
        if (!found && !i->IsRemoved() && i->Quantity.Stock->ID == stockID) found = i;
    });
    return found;
}

// Compares numbers, so " 0042 " finds PLU 42. Text that is not a number converts to 0 and thus
// looks for PLU 0. The items must be loaded, as the PLU is not part of the line's row.
TStockTakeLocationItem* TmgrStockTakeLocationItem::ObjectByPLU(const QString& plu) const {
    const qint32 n = plu.trimmed().toInt();
    TStockTakeLocationItem* found = nullptr;
    purchasing::EachLine<TStockTakeLocationItem>(*this, false, [&](TStockTakeLocationItem* i) {
        if (!found && i->Quantity.Stock->PLU == n) found = i;
    });
    return found;
}

// Removed lines do not count, so replacing a line by a new one for the same item is no duplicate.
// Items 5, 7, 5 give true. Two lines that have no item yet share ID 0 and count as duplicates as
// well.
bool TmgrStockTakeLocationItem::ContainsDuplicates() const {
    QList<qint32> seen;
    bool dup = false;
    purchasing::EachLine<TStockTakeLocationItem>(*this, false, [&](TStockTakeLocationItem* i) {
        if (i->IsRemoved())
            return;
        dup = dup || seen.contains(i->Quantity.Stock->ID);
        seen << i->Quantity.Stock->ID;
    });
    return dup;
}

// Orders by the category's ID, not its name, and inside a category by description without regard
// to case. The difference of the IDs serves as the result: 3 against 7 gives -4, which puts 3
// first. Needs the items loaded.
void TmgrStockTakeLocationItem::SortByCategoryAndStock() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        if (!a || !b)
            return 0;
        auto* x = static_cast<const TStockTakeLocationItem*>(a);
        auto* y = static_cast<const TStockTakeLocationItem*>(b);
        if (int c = x->Quantity.Stock->CategoryID - y->Quantity.Stock->CategoryID)
            return c;
        return x->Quantity.Stock->Description.compare(y->Quantity.Stock->Description, Qt::CaseInsensitive);
    });
}

// ---- locations ------------------------------------------------------------

// The stocktake is the list's (kept when the copy has one, dropped by a
// clear); the location is read as its ID and loaded once the rows are in
// (ResolveLoaded).
const TKindDecl<TStockTakeLocation>& TStockTakeLocation::Kind() {
    using L = TStockTakeLocation;
    static const TKindDecl<L> k = [] {
        // Takes the ordinary reference column and replaces its read step alone; writing, copying
        // and clearing stay as the framework has them.
        auto location = Reference<&L::Location>("LocationID");
        location.read = [](L& l, const TFieldValue& f) {
            // Cleared before the ID is set, so that no description or flag of a former location
            // stands beside the new ID until ResolveLoaded has run.
            l.Location.Clear();
            l.Location.ID = l.PendingLocationID = f.AsInteger();
        };
        return TKindDecl<L>{kStockTakeLocationTable,
                            {Owner<&L::Stocktake>("StockTakeID"), location, Column<&L::Available>("Available"),
                             Column<&L::SnapShotTaken>("SnapShotTaken"), Column<&L::ItemsCreated>("ItemsCreated"),
                             Column<&L::DataEntered>("DataEntered")},
                            {{}, {}, {}, {{QStringLiteral("StockTakeID")}}}};
    }();
    return k;
}

TStockTakeLocation::TStockTakeLocation() : TKindObject(nullptr) { Clear(); }

// Defined here, where the type of the lines list is complete, as deleting it through its
// unique_ptr requires.
TStockTakeLocation::~TStockTakeLocation() = default;

// Empties the lines but keeps the list object and its filter. An entry whose list was never
// created has nothing to empty.
void TStockTakeLocation::ClearRest() {
    if (Items)
        Items->Clear();
}

QString TStockTakeLocation::DisplayString() const {
    return Location.Description + (Available ? QString() : QStringLiteral(" (un-available)"));
}

// Replaces any former list, so pointers to its lines end here. The filter keeps the address of
// this entry, which is how the list's select finds the entry's ID; the list must not outlive the
// entry or be handed to another without setting the filter again.
void TStockTakeLocation::CreateSubjects() {
    Items = std::make_unique<TmgrStockTakeLocationItem>();
    Items->Filter.StockTakeLocation = this;
    SubjectState = sbCreated;
}

void TStockTakeLocation::DestroySubjects() {
    Items.reset();
    SubjectState = sbUncreated;
}

// An entry that was never stored has ID 0 and no rows, so nothing is read, yet it counts as
// activated. The director code is passed on first, so the lines come from the same database as the
// entry.
void TStockTakeLocation::LoadSubjects() {
    if (Items && ID != 0) {
        Items->DB->DirectorCode = DB->DirectorCode;
        Items->Load();
    }
    SubjectState = sbActivated;
}

// A source without a list leaves this entry's own lines as they are. The copied lines are pointed
// at this entry in SaveSubjects, before they are written.
void TStockTakeLocation::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TStockTakeLocation*>(source);
    if (s && s->Items) {
        if (!Items)
            CreateSubjects();
        Items->Assign(s->Items.get());
    }
    SubjectState = sbActivated;
}

// The StockTakeLocationID column is written from the line's pointer to its entry, so the pointer
// is set on all lines before the list is saved. Without it a copied line could be stored under the
// entry it came from.
void TStockTakeLocation::SaveSubjects() {
    if (!Items)
        return;
    purchasing::EachLine<TStockTakeLocationItem>(*Items, false, [&](TStockTakeLocationItem* i) { i->StockTakeLocation = this; });
    Items->Save();
}

// The state goes back to created, not activated, so StockIndex will read the lines anew rather
// than use these.
void TStockTakeLocation::SetSubjectsNew() {
    if (Items)
        Items->SetNew();
    SubjectState = sbCreated;
}

void TStockTakeLocation::SetSubjectsRemoved() {
    if (Items)
        Items->SetAllRemoved();
}

// Makes sure that a list exists even if activating did not produce one. The reference holds until
// DestroySubjects or CreateSubjects replaces the list.
TmgrStockTakeLocationItem& TStockTakeLocation::GetItems() {
    ActivateSubjects(true, false);
    if (!Items)
        CreateSubjects();
    return *Items;
}

// Asks the table, not the lines in memory, so counts that were entered but not yet saved are not
// seen. One posted flag is enough, and a posted count of 0 is data too.
bool TStockTakeLocation::HasDataEntered() {
    if (ID == 0)
        return false;
    auto q = purchasing::RunBound(*DB,
                                  QStringLiteral("select ID from tblStockTakeLocationItem where (CountStockUnitQuantityPosted = 'Y' "
                                                 "or CountTransferUnitQuantityPosted = 'Y' or CountBaseUnitQuantityPosted = 'Y' "
                                                 "or CountPurchaseUnitQuantityPosted = 'Y') and StockTakeLocationID = ?"),
                                  {SqlInt(ID)});
    return !q->GetEOF();
}

// Rebuilds the lines unless they are fully activated; a list that was merely created would answer
// -1 for everything. The position counts removed lines too and holds only until the list changes.
int TStockTakeLocation::StockIndex(qint32 stockID) {
    if (!Items || SubjectState != sbActivated) {
        DestroySubjects();
        ActivateSubjects(true, false);
    }
    auto g = Items->LockList();
    const auto& list = Items->GetList();
    for (size_t i = 0; i < list.size(); ++i)
        if (static_cast<TStockTakeLocationItem*>(list[i].get())->Quantity.Stock->ID == stockID)
            return int(i);
    return -1;
}

// Loads the location afresh instead of using the entry's copy, so the check works with the stock
// family stored now. False covers both no need to refresh and no way to do it. When lines were
// generated, the Items already in memory are not reloaded here.
bool TStockTakeLocation::PerformCheckRefresh() {
    TdsdZavarUviager* ds = ApplicationDatasource();
    if (!ds || !Stocktake)
        return false;
    venue::TLocation l;
    purchasing::LoadClearedByID(l, Location.ID, DB->DirectorCode);
    if (ds->Query_tblStockTakeLocation_RequiresRefresh(ID, l.StockFamily.ID))
        return Stocktake->GenerateLocationItems(*this);
    return false;
}

// Works in the database alone: the lines and the SnapShotTaken flag of this object keep their old
// values until they are loaded again.
void TStockTakeLocation::PerformSnapShot() {
    if (TdsdZavarUviager* ds = ApplicationDatasource())
        ds->StoredProc_sp_tblStockTakeLocation_TakeSnapshot(ID);
}

// Completes the lines nobody counted: with expected set they take the expected quantity as their
// count (12.5 expected becomes 12.5 counted), otherwise 0. Lines with a posted count in some unit
// are left alone. The commit is reached only after all lines have been through their save without
// an exception.
void TStockTakeLocation::writeUntouched(bool expected) {
    TmgrStockTakeLocationItem& items = GetItems();
    purchasing::TJoinedTransaction tx;
    purchasing::EachLine<TStockTakeLocationItem>(items, false, [&](TStockTakeLocationItem* i) {
        if (i->HasPostedCount())
            return;
        i->CountBaseUnitQuantity = expected ? i->Quantity.Amount : 0;
        i->CountBaseUnitQuantityPosted = true;
        i->SetChanged();
        i->Save();
    });
    tx.Commit();
}

namespace {
// Whether a line's save would store a figure it read otherwise than it is
// stored: the save writes each rounded, a missing or non-number one as 0.
// The figure is its cell's real, none when the cell holds anything else.
bool rewrittenBySave(const std::optional<double>& real) {
    if (!real)
        return true;
    // The bits are compared, not the values, because -0.0 and 0.0 are equal as numbers but stored
    // differently. So 2.5 needs no rewrite, while 1.23456789012 does, since it would be saved as
    // 1.2345678901.
    const double stored = *real, saved = Round10(Finite(stored));
    return std::memcmp(&stored, &saved, sizeof stored) != 0;
}

// A count replaces the line's earlier one and does not add to it. Blanking first leaves a single
// unit posted: 3 transfer units followed by 5 base units ends as 5 base units.
void setCount(TStockTakeLocationItem& i, const TStockTakeLocation::TCount& c) {
    i.BlankEnteredValues();
    switch (c.unit) {
    case TStockTakeLocation::TCount::Transfer:
        i.CountTransferUnitQuantity = c.counted;
        i.CountTransferUnitQuantityPosted = true;
        break;
    case TStockTakeLocation::TCount::Stock:
        i.CountStockUnitQuantity = c.counted;
        i.CountStockUnitQuantityPosted = true;
        break;
    case TStockTakeLocation::TCount::Purchase:
        i.CountPurchaseUnitQuantity = c.counted;
        i.CountPurchaseUnitQuantityPosted = true;
        break;
    case TStockTakeLocation::TCount::Base:
        i.CountBaseUnitQuantity = c.counted;
        i.CountBaseUnitQuantityPosted = true;
        break;
    }
}
} // namespace

// Stores many counts without loading the lines as objects. It reads the entry's lines in one
// query, saves a new line for an item that has none, and writes the remaining counts with a few
// joint updates that leave the rows as single saves would. Lines in Items are not updated by these
// statements. No transaction is opened here, so a caller that needs all or nothing has to hold
// one.
void TStockTakeLocation::PostCounts(const std::vector<TCount>& counts) {
    if (counts.empty())
        return;
    // Works each count's total out as a line's save does, and runs the
    // statements as the lines' own would.
    TStockTakeLocationItem scratch;
    // Needed for its connection and its arithmetic; the scratch line itself is never saved.
    scratch.StockTakeLocation = this;
    scratch.DB->DirectorCode = DB->DirectorCode;
    TBASEObjectDB& db = *scratch.DB;
    // One existing row that may be updated. A count of -1 means that nothing was counted for it,
    // and such a line takes part in no update.
    struct Line {
        qint32 id = 0;
        double figures[3] = {0, 0, 0}; // expected quantity and costs as a save writes them
        bool rewrite = false;          // stored otherwise
        int count = -1;                // the count that stands, in written
    };
    // A count ready to be stored, already rounded. Lines refer to it by position and not by
    // pointer, because the vector may move its contents as it grows.
    struct Written {
        TCount::TUnit unit;
        double count, total;
    };
    std::vector<Line> lines;
    std::vector<Written> written;
    // The first line of each item in ID order, the one the loaded list's
    // look-up by item answers. The lines are put in ID order here: the
    // engine would sort them in a table of its own.
    std::map<qint32, size_t> lineOf;
    {
        struct Read {
            qint64 key;
            qint32 stockID;
            Line line;
        };
        std::vector<Read> read;
        TRowSink sink;
        // Rows gathered so far are dropped at a start, so a read that begins again does not list
        // them twice.
        sink.start = [&read] { read.clear(); };
        sink.row = [&read](const TRowCells& c) {
            Read& r = read.emplace_back();
            r.key = c.Int64(0);
            r.line.id = qint32(r.key);
            r.stockID = c.Integer(1);
            for (int k = 0; k < 3; ++k) {
                const std::optional<double> real = c.Real(2 + k);
                // The figure is taken as a real where the cell holds one and converted otherwise.
                // One differing figure out of three marks the line, and then all three are written
                // again.
                r.line.figures[k] = Round10(Finite(real ? *real : c.Float(2 + k)));
                r.line.rewrite = r.line.rewrite || rewrittenBySave(real);
            }
        };
        purchasing::RunBound(db,
                             QStringLiteral("select ID, StockID, BaseUnitQuantity, BaseUnitAverageCost, BaseUnitPurchaseCost "
                                            "from tblStockTakeLocationItem where StockTakeLocationID = ?"),
                             {SqlInt(ID)}, sink);
        // The order matters for duplicates. With rows 11 (item 5), 12 (item 7) and 14 (item 5),
        // the lines become 11 and 12; row 14 is not touched by the counts, whichever order the
        // database returned.
        std::sort(read.begin(), read.end(), [](const Read& a, const Read& b) { return a.key < b.key; });
        lines.reserve(read.size());
        // The map receives the size of lines before the push, which is the position the new line
        // is about to take.
        for (const Read& r : read)
            if (lineOf.try_emplace(r.stockID, lines.size()).second)
                lines.push_back(r.line);
    }
    for (const TCount& c : counts) {
        const auto found = lineOf.find(c.stockID);
        if (found == lineOf.end()) {
            // A new line, stored at once with its stock item's units; a
            // later count of the item finds it.
            TStockTakeLocationItem item;
            item.StockTakeLocation = this;
            item.DB->DirectorCode = DB->DirectorCode;
            item.Quantity.Stock->ID = c.stockID;
            // Together with the explicit load this takes the item through its own DB object and
            // not from a reference list.
            item.Quantity.Stock->LoadFromReferenceFlag = false;
            item.Quantity.Stock->DB->Load();
            // Set again after the load, so the line is stored under the counted item whatever the
            // load left in the ID.
            item.Quantity.Stock->ID = c.stockID;
            // An item that had no line here was not expected at this location.
            item.Quantity.Amount = 0;
            setCount(item, c);
            item.SetChanged();
            item.Save();
            // A failed save or load may show only in these flags, and an ID of 0 means that no row
            // was created. Going on would put a line into the map that later updates cannot find.
            if (!item.DB || item.DB->IsSaveErr() || item.DB->IsLoadErr() || item.ID == 0)
                framework::RaiseException(QStringLiteral("stock take line not stored"), QStringLiteral("PostCounts"));
            lineOf.emplace(c.stockID, lines.size());
            // The row was just written with rounded figures, so it needs no rewrite. The count is
            // stored as well, hence -1; a later count of the same item changes that and goes
            // through the joint update.
            lines.push_back(Line{item.ID, {0, 0, 0}, false, -1});
            continue;
        }
        scratch.TakeStockUnits(c.stockID, c.transferUnitBaseQty, c.stockUnitBaseQty, c.supplyUnitBaseQty);
        setCount(scratch, c);
        // A later count of the same item simply takes over the reference. After 3 transfer units
        // and then 10 base units of one item the line points to the second count, and the first
        // stays in written unused.
        lines[found->second].count = int(written.size());
        // For 2 transfer units of 6 base units this stores count 2 and total 12. The sizes are
        // those passed with the count, whereas a new line takes them from its stock item.
        written.push_back({c.unit, Round10(Finite(c.counted)), Round10(scratch.TotalCountAsBaseUnit())});
    }
    // On PostgreSQL the listed values carry their types, which nothing else
    // in the statement gives them.
    TDatabaseDirector* director = db.DatabaseDirector();
    const bool typed = director && director->Dialect().Backend() == TBackend::PostgreSQL;
    const QString id = typed ? QStringLiteral("cast(? as bigint)") : QStringLiteral("?");
    const QString number = typed ? QStringLiteral("cast(? as double precision)") : QStringLiteral("?");
    // The lines listed in a statement are distinct, so each must be matched once. A smaller number
    // means that a row has gone since it was read, and the count would be lost without notice.
    const auto run = [&db](const QString& sql, const TSqlValues& args, size_t rows) {
        if (purchasing::RunBound(db, sql, args)->GetRowsAffected() != int(rows))
            framework::RaiseException(QStringLiteral("stock take line not stored"), QStringLiteral("PostCounts"));
    };
    // Rows whose expected figures already stand as a save would store them are spared; usual data
    // may need no statement here at all.
    std::vector<const Line*> rewrite;
    for (const Line& l : lines)
        if (l.count >= 0 && l.rewrite)
            rewrite.push_back(&l);
    // The names column1 to column4 are the ones the VALUES list gives its own columns; their order
    // is the order in which the callback pushes the ID and the three figures.
    writeInRows(rewrite.size(), QStringLiteral("update tblStockTakeLocationItem set BaseUnitQuantity = V.column2, "
                                               "BaseUnitAverageCost = V.column3, BaseUnitPurchaseCost = V.column4 from (values "),
                QStringLiteral("(%1, %2, %2, %2)").arg(id, number), QStringLiteral(") as V where tblStockTakeLocationItem.ID = V.column1"),
                [&](size_t i, TSqlValues& args) {
                    args.push_back(SqlInt(rewrite[i]->id));
                    for (double f : rewrite[i]->figures)
                        args.push_back(SqlFloat(f));
                },
                run);
    // One statement shape for each unit: its count and flag from the list,
    // the other counts 0 and not posted.
    static const char* const columns[] = {"CountBaseUnitQuantity", "CountTransferUnitQuantity", "CountStockUnitQuantity",
                                          "CountPurchaseUnitQuantity"};
    // Grouping by unit lets all rows of a statement share the same set list, with the unit's
    // column taken from the list and the rest fixed.
    for (const TCount::TUnit unit : {TCount::Base, TCount::Transfer, TCount::Stock, TCount::Purchase}) {
        std::vector<const Line*> counted;
        for (const Line& l : lines)
            if (l.count >= 0 && written[size_t(l.count)].unit == unit)
                counted.push_back(&l);
        if (counted.empty())
            continue;
        QString head = QStringLiteral("update tblStockTakeLocationItem set ");
        for (int k = 0; k < 4; ++k) {
            // The position in columns is compared with the number of the unit, so the array has to
            // follow the values of TUnit. For Transfer the head sets the base count to 0 and 'N',
            // the transfer count to V.column2 and 'Y', and the stock and purchase counts to 0 and
            // 'N'.
            const bool mine = k == int(unit);
            head += QLatin1String(columns[k]) + (mine ? QStringLiteral(" = V.column2, ") : QStringLiteral(" = 0, ")) +
                    QLatin1String(columns[k]) + (mine ? QStringLiteral("Posted = 'Y', ") : QStringLiteral("Posted = 'N', "));
        }
        head += QStringLiteral("CountTotalBaseUnitQuantity = V.column3 from (values ");
        writeInRows(counted.size(), head, QStringLiteral("(%1, %2, %2)").arg(id, number),
                    QStringLiteral(") as V where tblStockTakeLocationItem.ID = V.column1"),
                    [&](size_t i, TSqlValues& args) {
                        // The position in written is known to be valid because only lines with a
                        // count of 0 or more were gathered above.
                        const Written& w = written[size_t(counted[i]->count)];
                        args.push_back(SqlInt(counted[i]->id));
                        args.push_back(SqlFloat(w.count));
                        args.push_back(SqlFloat(w.total));
                    },
                    run);
    }
}

void TStockTakeLocationDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrStockTakeLocation*>(OwnerManager());
    if (!m)
        return;
    // An unsaved stocktake has ID 0, so the condition is still added and limits the list to
    // StockTakeID 0 instead of opening it to all stocktakes.
    if (m->Filter.Stocktake)
        lines.Add(QStringLiteral("  ( StockTakeID = ?)"), {SqlInt(m->Filter.Stocktake->ID)});
    AddIntegerCondition(lines, QStringLiteral("LocationID"), m->Filter.LocationID);
    // The second case asks for locations not among the warehouses, not for Warehouse = 'N', so a
    // location with an empty flag counts as no warehouse.
    if (m->Filter.WarehouseFilter == bfFilterYes)
        lines.Add(QStringLiteral("  ( LocationID in ( select ID from tblLocation where Warehouse = 'Y') )"));
    else if (m->Filter.WarehouseFilter == bfFilterNo)
        lines.Add(QStringLiteral("  ( LocationID not in ( select ID from tblLocation where Warehouse = 'Y') )"));
}

// The same scheme as for a line's stock: nothing to do without a pending ID, and the ID is reset
// only once the load has returned.
void TStockTakeLocation::ResolveLoaded() {
    if (PendingLocationID != 0)
        purchasing::LoadClearedByID(Location, PendingLocationID, DB->DirectorCode);
    PendingLocationID = 0;
}

void TmgrStockTakeLocation::Load() { purchasing::LoadResolved<TStockTakeLocation>(*this); }

TmgrStockTakeLocation::TmgrStockTakeLocation() : TKindManager(nullptr) {}

// The warehouse choice of the filter is not tested here; it is applied in the select alone.
bool TmgrStockTakeLocation::Matches(const TStockTakeLocation& l) const {
    return (!Filter.Stocktake || TObjectFilter::MatchBASE(Filter.Stocktake, l.Stocktake)) &&
           TObjectFilter::MatchInteger(Filter.LocationID, l.Location.ID);
}

// Finds the first entry of the location whether it is available or not, unlike
// TStockTake::LocationIndex, which passes over unavailable ones.
TStockTakeLocation* TmgrStockTakeLocation::ObjectByLocation(qint32 locationID) const {
    TStockTakeLocation* found = nullptr;
    purchasing::EachLine<TStockTakeLocation>(*this, false, [&](TStockTakeLocation* l) {
        if (!found && l->Location.ID == locationID) found = l;
    });
    return found;
}

// Each name is followed by a carriage return, the last one too, and the text is empty when no
// entry has data. It runs one query per entry through HasDataEntered.
QString TmgrStockTakeLocation::LocationNamesWithData() {
    QString out;
    purchasing::EachLine<TStockTakeLocation>(*this, false, [&](TStockTakeLocation* l) {
        if (l->HasDataEntered())
            out += l->Location.Description + QChar(13);
    });
    return out;
}

// The flag is set from the table in both directions, so it goes back to false when no posted count
// is left. All entries are marked changed and saved, also those whose flag stayed the same.
void TmgrStockTakeLocation::SetUpdateForLocationsWithData() {
    purchasing::EachLine<TStockTakeLocation>(*this, false, [&](TStockTakeLocation* l) {
        l->DataEntered = l->HasDataEntered();
        l->SetChanged();
    });
    SetChanged();
    Save();
}

// Joins the logical IDs, not the row IDs, as in "3,7,12": the procedure that fills
// tblLocationStockTemp looks its locations up by LogicalID.
QString TmgrStockTakeLocation::LocationLogicalIDList() const {
    QStringList ids;
    purchasing::EachLine<TStockTakeLocation>(*this, false, [&](TStockTakeLocation* l) { ids << QString::number(l->Location.LogicalID); });
    return ids.join(QLatin1Char(','));
}

// ---- stocktakes -----------------------------------------------------------

const TKindDecl<TStockTake>& TStockTake::Kind() {
    using T = TStockTake;
    // ExtraText, ExtraList and LoadedState have no column; ClearRest and AssignRest look after
    // them.
    static const TKindDecl<T> k{
        kStockTakeTable,
        {Column<&T::ClerkID>("ClerkID"), Column<&T::DateDue>("DateDue", 0, crPlain, TColumnKind::DateTime),
         Column<&T::DateStarted>("DateStarted", 0, crPlain, TColumnKind::DateTime),
         Column<&T::DateCommitted>("DateCommitted", 0, crPlain, TColumnKind::DateTime),
         purchasing::StateColumn<&T::State>("StockTakeState"), Column<&T::SnapShotTaken>("SnapShotTaken"),
         Column<&T::ActualDate>("ActualDate", 0, crPlain, TColumnKind::DateTime),
         Column<&T::Description>("Description", 100), Column<&T::Adjusted>("Adjusted"),
         Column<&T::SnapShotDate>("SnapShotDate", 0, crPlain, TColumnKind::DateTime), Column<&T::IsDeleted>("IsDeleted")},
        {{}, {}, {}, {{QStringLiteral("ActualDate")}}},
        {.deletedFlag = "IsDeleted"}};
    return k;
}

TStockTake::TStockTake() : TKindObject(StockTakeRef) { Clear(); }

TStockTake::~TStockTake() = default;

// With LoadedState back at new, an object that is cleared, filled and saved as committed will run
// the adjustment.
void TStockTake::ClearRest() {
    ExtraText.clear();
    ExtraList.clear();
    LoadedState.Value = stNew;
    if (Locations)
        Locations->Clear();
}

// LoadedState has to be copied with the rest: a copy of a committed stocktake that came with stNew
// would adjust the stock a second time on its next save.
void TStockTake::AssignRest(const TStockTake& s) {
    ExtraText = s.ExtraText;
    ExtraList = s.ExtraList;
    LoadedState.Assign(s.LoadedState);
}

QString TStockTake::DisplayString() const {
    return platform::fromDateTimeValue(DateDue).toString(QStringLiteral("dd MMM yyyy"));
}

// As with an entry's lines, the list's filter keeps the address of this stocktake. The list is
// created empty and unread.
void TStockTake::CreateSubjects() {
    Locations = std::make_unique<TmgrStockTakeLocation>();
    Locations->Filter.Stocktake = this;
    SubjectState = sbCreated;
}

void TStockTake::DestroySubjects() {
    Locations.reset();
    SubjectState = sbUncreated;
}

// WarehouseOnly is read at this moment. Changing it later has no effect on entries already in
// memory until GetLocations(true) reads them again.
void TStockTake::LoadSubjects() {
    if (Locations && ID != 0) {
        Locations->Filter.WarehouseFilter = WarehouseOnly ? bfFilterYes : bfUnfiltered;
        Locations->DB->DirectorCode = DB->DirectorCode;
        Locations->Load();
    }
    SubjectState = sbActivated;
}

// The copied entries are pointed at this stocktake right away, so that they do not refer to the
// source, which may be gone first.
void TStockTake::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TStockTake*>(source);
    if (s && s->Locations) {
        if (!Locations)
            CreateSubjects();
        Locations->Assign(s->Locations.get());
        purchasing::EachLine<TStockTakeLocation>(*Locations, false, [&](TStockTakeLocation* l) { l->Stocktake = this; });
    }
    SubjectState = sbActivated;
}

// StockTakeID is written from the entry's pointer, so entries added or copied since the load are
// pointed here before the list is saved.
void TStockTake::SaveSubjects() {
    if (!Locations)
        return;
    purchasing::EachLine<TStockTakeLocation>(*Locations, false, [&](TStockTakeLocation* l) { l->Stocktake = this; });
    Locations->Save();
}

void TStockTake::SetSubjectsNew() {
    if (Locations)
        Locations->SetNew();
    SubjectState = sbCreated;
}

// A reload throws the old list away together with unsaved changes, and pointers to its entries
// end. Without reload an existing list is returned as it is, even if it was created and never
// loaded.
TmgrStockTakeLocation& TStockTake::GetLocations(bool reload) {
    if (reload || !Locations) {
        DestroySubjects();
        CreateSubjects();
        LoadSubjects();
    }
    return *Locations;
}

// Stores the stocktake and, when it has just become committed, adjusts the stock in the same
// transaction, so neither is committed without the other if a step raises an exception.
void TStockTake::Save() {
    purchasing::TJoinedTransaction tx;
    TBASEObject::Save();
    // The base save reports failure through this flag, so it is turned into an exception before
    // the adjustment can run on a row that was not stored.
    if (DB->IsSaveErr())
        framework::RaiseException(QStringLiteral("The stocktake could not be saved."), QStringLiteral("TStockTake.Save"));
    // Runs on the change to committed, not on the state itself. Pending to committed adjusts;
    // saving a committed stocktake again does not. After a reopened one has been saved or loaded,
    // committing it adjusts again.
    if (State.Value == stCommitted && LoadedState.Value != stCommitted && ID != 0)
        if (TdsdZavarUviager* ds = ApplicationDatasource())
            if (!ds->StoredProc_sp_tblStockTake_Adjust(ID))
                framework::RaiseException(QStringLiteral("The stock adjustment of the stocktake failed."),
                                          QStringLiteral("TStockTake.Save"));
    tx.Commit();
    // Updated only after the commit. If something failed before, LoadedState still holds the old
    // state and the next Save tries the adjustment again.
    LoadedState.Assign(State);
}

// The procedure adds the missing entries, so the list must be read again afterwards to contain
// them; unsaved changes to the entries are lost by that. New entries arrive as available, and the
// loop then sets the flag from whether the location is in an open event.
void TStockTake::GenerateItems() {
    if (ID <= 0)
        return;
    TdsdZavarUviager* ds = ApplicationDatasource();
    if (!ds)
        return;
    purchasing::TJoinedTransaction tx;
    ds->StoredProc_sp_tblStockTake_Generate(ID);
    TmgrStockTakeLocation& locations = GetLocations(true);
    purchasing::EachLine<TStockTakeLocation>(locations, false, [&](TStockTakeLocation* l) {
        l->Available = !l->Location.IsInOpenEvent();
        l->SetChanged();
    });
    locations.SetChanged();
    locations.Save();
    tx.Commit();
}

// Takes the location's ID, not the entry's; the procedure finds the entry from the stocktake and
// the location. Lines already in memory are not refreshed.
bool TStockTake::GenerateLocationItems(TStockTakeLocation& location) {
    TdsdZavarUviager* ds = ApplicationDatasource();
    return ds && ds->StoredProc_sp_tblStockTake_Generate_LocationItems(ID, location.Location.ID);
}

// The date is set on the object only, so the stocktake has to be saved for it to last.
void TStockTake::GenerateLocationItemsSnapShot() {
    if (TdsdZavarUviager* ds = ApplicationDatasource())
        ds->StoredProc_sp_tblStockTake_Generate_LocationItems_SnapShot(ID);
    SnapShotDate = purchasing::NowValue();
}

// Sets the expected quantities as they stood at the given date, in three steps that depend on
// their order: create missing lines, prepare the source table for a past date, then take the
// snapshot.
void TStockTake::Generate_QOH(double date) {
    TdsdZavarUviager* ds = ApplicationDatasource();
    if (!ds)
        return;
    TmgrStockTakeLocation& locations = GetLocations(true);
    // The snapshot only updates lines that exist, so entries without lines must get them first.
    purchasing::EachLine<TStockTakeLocation>(locations, false, [&](TStockTakeLocation* l) {
        if (!l->ItemsCreated)
            GenerateLocationItems(*l);
    });
    QString source = QStringLiteral("tblLocationStock");
    // The time of day does not matter: with today 45000, a date of 45000.6 still uses the current
    // stock table. For another day the temporary table is filled first, under this stocktake's ID,
    // which the snapshot then uses to pick its rows.
    if (std::floor(date) != purchasing::TodayValue()) {
        source = QStringLiteral("tblLocationStockTemp");
        ds->StoredProc_sp_tblRepLocationStockDate(date, locations.LocationLogicalIDList(), 1, ID);
    }
    ds->StoredProc_sp_tblStockTake_TakeSnapshot(ID, source);
    SnapShotTaken = true;
    SetChanged();
    Save();
}

// Walks the open, undeleted stocktakes from the latest due date back and takes over the first that
// has an available entry for the location. A window end of 0 or less switches the test of
// ActualDate off; otherwise both ends belong to the window.
bool TStockTake::loadFirstWithLocation(qint32 locationID, double windowStart, double windowEnd) {
    TmgrStockTake takes;
    // Both settings keep the list from being filled from StockTakeRef, so the search sees what the
    // database holds now.
    takes.ReferenceManager = nullptr;
    takes.LoadFromReferenceFlag = false;
    takes.Filter.CommittedFilter = bfFilterNo;
    takes.Filter.DeletedFilter = bfFilterNo;
    takes.Filter.OrderByDateDue = true;
    takes.DB->DirectorCode = DB->DirectorCode;
    takes.Load();
    auto g = takes.LockList();
    for (const auto& o : takes.GetList()) {
        auto* t = static_cast<TStockTake*>(o.get());
        if (windowEnd > 0 && (t->ActualDate < windowStart || t->ActualDate > windowEnd))
            continue;
        // Loads the entries of this candidate, so the cost grows with the number of stocktakes
        // passed before the match. The date test stands first to spare those reads.
        if (t->LocationIndex(locationID) != -1) {
            // The location entries read to find the stocktake become its
            // own (read with the filter this stocktake's load would use),
            // instead of a copy of them dropped and read again.
            std::unique_ptr<TmgrStockTakeLocation> found;
            if (t->WarehouseOnly == WarehouseOnly && t->SubjectState == sbActivated) {
                found = std::move(t->Locations);
                // Marks the candidate as having no entries, now that the list was moved out of it,
                // so that the Assign below finds none to copy.
                t->SubjectState = sbUncreated;
            }
            Assign(t);
            // Comes after Assign and before the list is moved in: the other way round it would
            // destroy the entries just taken over.
            DestroySubjects();
            if (found) {
                Locations = std::move(found);
                // The filter and the entries still point at the candidate, which is deleted with
                // the local list at the end of this method, so both are turned to this stocktake.
                Locations->Filter.Stocktake = this;
                purchasing::EachLine<TStockTakeLocation>(*Locations, false, [&](TStockTakeLocation* l) { l->Stocktake = this; });
                SubjectState = sbActivated;
            }
            return true;
        }
    }
    return false;
}

// The object is cleared first, so after a false result it is empty and does not hold its earlier
// stocktake. No date window applies.
bool TStockTake::LoadLastPendingStockTakeWithLocation(qint32 locationID) {
    SetNew();
    Clear();
    return loadFirstWithLocation(locationID, 0, 0);
}

// The window is one day from the configured start: with a start of 45000.25 it accepts an
// ActualDate from 45000.25 to 45001.25.
bool TStockTake::LoadCurrentStockTakeWithLocation(qint32 locationID) {
    SetNew();
    Clear();
    const double start = StockTakeDayStart(SystemOptionValueByID(kStockTakeDayStartOption), purchasing::TodayValue());
    return loadFirstWithLocation(locationID, start, start + 1);
}

// Answers in one query what LoadCurrentStockTakeWithLocation and a look at the entry's
// ItemsCreated would tell: the ID of the location's entry, or 0 if there is no such stocktake or
// its lines were not created.
qint32 TStockTake::CurrentEntryWithItems(qint32 locationID) {
    const double start = StockTakeDayStart(SystemOptionValueByID(kStockTakeDayStartOption), purchasing::TodayValue());
    // The stocktakes in the order and under the filter of the load's
    // manager, each with its entries of the location in ID order (the
    // list's order); the window and the flags are read as the objects read
    // them.
    TStockTakeLocation probe;
    TSQLStrings lines;
    lines.Add(QStringLiteral("select T.ID, T.ActualDate, L.ID, L.Available, L.ItemsCreated from tblStockTake T "
                             "join tblStockTakeLocation L on L.StockTakeID = T.ID where L.LocationID = ? and "
                             "T.StockTakeState <> 'C' and COALESCE(T.IsDeleted, 'N') = 'N' "
                             "order by T.DateDue desc, T.ID desc, L.ID"),
              {SqlInt(locationID)});
    auto q = probe.DB->ExecuteSQL(lines);
    if (!q || !q->IsSuccessful())
        return 0;
    qint32 take = 0, entry = 0;
    bool inWindow = false, available = false, items = false;
    // The loop has no end condition because the end of the rows must still pass through the body:
    // a stocktake is judged when the next one begins or the rows run out.
    for (q->First();; q->Next()) {
        const bool end = q->GetEOF();
        // Further entries of the same stocktake can only add availability; the entry ID and its
        // items flag stay those of the first. If stocktake 9 has entry 21, unavailable with items,
        // and entry 22, available, the result is 21.
        if (!end && take != 0 && q->Field(0).AsInteger() == take) {
            available = available || q->Field(3).AsBoolean();
            continue;
        }
        // The first stocktake that fits decides. If its lines were not created the answer is 0,
        // and older stocktakes are not considered.
        if (take != 0 && inWindow && available)
            return items ? entry : 0;
        if (end)
            return 0;
        take = q->Field(0).AsInteger();
        const double actual = q->Field(1).AsDateTime();
        inWindow = actual >= start && actual <= start + 1;
        entry = q->Field(2).AsInteger();
        available = q->Field(3).AsBoolean();
        items = q->Field(4).AsBoolean();
    }
}

// Gives the position in the whole list: with an unavailable entry first and the wanted one second
// the result is 1. An unavailable entry of the location itself gives -1. Entries are read again
// unless they are activated.
int TStockTake::LocationIndex(qint32 locationID) {
    TmgrStockTakeLocation& locations = Locations && SubjectState == sbActivated ? *Locations : GetLocations(true);
    auto g = locations.LockList();
    const auto& list = locations.GetList();
    for (size_t i = 0; i < list.size(); ++i) {
        auto* l = static_cast<TStockTakeLocation*>(list[i].get());
        if (l->Location.ID == locationID && l->Available)
            return int(i);
    }
    return -1;
}

// True when the stocktake has a line for the item at the location of each movement, and also when
// there are no movements. Quantities and the availability of the entry are not looked at.
bool TStockTake::CanSatisfyMovements(const std::vector<TMovement>& movements) {
    TmgrStockTakeLocation& locations = GetLocations(true);
    bool all = true;
    for (const TMovement& m : movements) {
        try {
            TStockTakeLocation* l = locations.ObjectByLocation(m.locationID);
            if (!l) {
                all = false;
                continue;
            }
            // The lookup stands before "&& all" and so runs for every movement that has an entry,
            // even after an earlier one failed.
            all = l->GetItems().ObjectByStock(m.stockID) != nullptr && all;
        } catch (const std::exception&) {
            // A failure while loading lines counts as not satisfied, and the remaining movements
            // are still checked.
            all = false;
        }
    }
    return all;
}

// Reads the lines again for entries that have a list; the others will read theirs on the first
// GetItems. Unsaved counts are dropped, and pointers to the old lines end.
void TStockTake::ReloadItems() {
    if (Locations)
        purchasing::EachLine<TStockTakeLocation>(*Locations, false, [&](TStockTakeLocation* l) {
            if (l->Items) {
                l->Items->SetAllNew();
                l->DestroySubjects();
                l->ActivateSubjects(true, false);
            }
        });
    SetNew();
}

// A missing list is created but not read here, so the entries must have been loaded before for
// their names to appear.
QString TStockTake::LocationNamesWithData() {
    if (!Locations)
        CreateSubjects();
    return Locations->LocationNamesWithData();
}

void TStockTake::SetUpdateForLocationsWithData() {
    if (!Locations)
        CreateSubjects();
    Locations->SetUpdateForLocationsWithData();
}

// Remembers the state as stored. Without this a committed stocktake read from the table would have
// LoadedState new, and its next Save would adjust the stock again.
void TStockTakeDB::LoadObject(TBASEQuery& query) {
    TKindDB::LoadObject(query);
    if (auto* t = static_cast<TStockTake*>(OwnerObject()))
        t->LoadedState.Assign(t->State);
}

void TStockTakeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrStockTake*>(OwnerManager());
    if (!m)
        return;
    const TfltStockTake& f = m->Filter;
    AddIDListCondition(lines, QStringLiteral("ID"), f.IDs);
    // Reopened stocktakes count as not committed, like new and pending ones.
    if (f.CommittedFilter == bfFilterYes)
        lines.Add(QStringLiteral("  ( StockTakeState = 'C' ) "));
    else if (f.CommittedFilter == bfFilterNo)
        lines.Add(QStringLiteral("  ( StockTakeState <> 'C' ) "));
    // Limits of 1 or less count as not set. Both ends are inclusive and refer to ActualDate, while
    // the line filter goes by DateDue.
    if (f.DateFrom > 1)
        lines.Add(QStringLiteral("  ( ActualDate >= ? ) "), {SqlDate(f.DateFrom)});
    if (f.DateTo > 1)
        lines.Add(QStringLiteral("  ( ActualDate <= ? ) "), {SqlDate(f.DateTo)});
    // A row with no value in IsDeleted counts as not deleted, hence the COALESCE in the second
    // case.
    if (f.DeletedFilter == bfFilterYes)
        lines.Add(QStringLiteral("  ( IsDeleted = 'Y' ) "));
    else if (f.DeletedFilter == bfFilterNo)
        lines.Add(QStringLiteral("  ( COALESCE(IsDeleted, 'N') = 'N' ) "));
}

// The ID breaks ties between equal due dates, newest first. CurrentEntryWithItems has this order
// and the filter for open stocktakes written into its own query, so a change here has to be made
// there too.
void TStockTakeDB::GetOrderSQL(TSQLStrings& lines) {
    auto* m = dynamic_cast<TmgrStockTake*>(OwnerManager());
    lines.Add(m && m->Filter.OrderByDateDue ? QStringLiteral("  order by DateDue desc, ID desc ") : QStringLiteral("  order by ID "));
}

TmgrStockTake::TmgrStockTake() : TKindManager(StockTakeRef) {}

// Applies the ID, committed and deleted filters to an object of the reference list, as no select
// runs for it. What passes is copied into a new member of this list, so the reference object stays
// unchanged.
void TmgrStockTake::LoadFromReferenceObject(const TBASEObject* object) {
    auto* t = dynamic_cast<const TStockTake*>(object);
    if (!t)
        return;
    if (!Filter.IDs.isEmpty() && !purchasing::PieceListHolds(Filter.IDs, t->ID))
        return;
    if (!TObjectFilter::MatchBoolean(Filter.CommittedFilter, t->IsStockTakeCommitted()) ||
        !TObjectFilter::MatchBoolean(Filter.DeletedFilter, t->IsDeleted))
        return;
    Add()->Assign(t);
}

// Created on first use and kept until the program ends, which is why RemoveStockTakeKinds empties
// it instead of deleting it.
TStocktakeStakkum& StocktakeStakkum() {
    static TStocktakeStakkum store;
    return store;
}

// ---- procedure bodies ---------------------------------------------------------

namespace {
// A missing argument reads as 0, and so does a value that is not a number, so the procedures can
// run with a short argument list.
qint64 intArg(const TSqlValues& a, size_t i) { return i < a.size() ? a[i].value.toLongLong() : 0; }

// The source table and the condition go into the SQL as text, so callers pass fixed names or one
// they have compared with a fixed list. The condition must hold exactly one marker, which takes
// key. The last argument matters for tblLocationStockTemp alone, where rows of several stocktakes
// can stand side by side.
void snapshotFrom(TProcContext& c, const QString& sourceTable, const QString& itemCondition, qint64 key, qint64 stockTake) {
    // Expected quantities of the lines from the source's rows for the entry's location.
    const QString temp = sourceTable == QLatin1String("tblLocationStockTemp") ? QStringLiteral(" and LS.StockTakeID = ?") : QString();
    const TRows lines = c.Select(QStringLiteral("select I.ID, I.StockID, L.LocationID from tblStockTakeLocationItem I "
                                                "join tblStockTakeLocation L on L.ID = I.StockTakeLocationID where ") +
                                     itemCondition,
                                 {SqlInt(key)});
    for (const auto& row : lines.rows) {
        // The order follows the markers of the sum: item, location, then the stocktake if the
        // source asks for it.
        TSqlValues args{SqlInt(row.value(1).toLongLong()), SqlInt(row.value(2).toLongLong())};
        if (!temp.isEmpty())
            args.push_back(SqlInt(stockTake));
        const QVariant q = c.Scalar(QStringLiteral("select SUM(COALESCE(LS.Quantity, 0)) from ") + sourceTable +
                                        QStringLiteral(" LS where LS.StockID = ? and LS.LocationID = ?") + temp,
                                    args);
        // A sum over no rows is null, so an item without stock at the location gets an expected
        // quantity of 0 and not its earlier figure.
        c.Exec(QStringLiteral("update tblStockTakeLocationItem set BaseUnitQuantity = ? where ID = ?"),
               {SqlFloat(q.isNull() ? 0.0 : q.toDouble()), SqlInt(row.value(0).toLongLong())});
    }
}

void registerStockTakeProcedures() {
    RegisterProcedure(QStringLiteral("sp_tblStockTake_Generate"), [](TProcContext& c, const TSqlValues& a) {
        const qint64 take = intArg(a, 0);
        // Adds an entry for each undeleted location that has none in this stocktake. Running it
        // again leaves existing entries and their flags as they are and only picks up new
        // locations.
        c.Exec(QStringLiteral("insert into tblStockTakeLocation (StockTakeID, LocationID, Available, SnapShotTaken, ItemsCreated, DataEntered) "
                              "select ?, L.ID, 'Y', 'N', 'N', 'N' from tblLocation L where COALESCE(L.IsDeleted, 'N') <> 'Y' "
                              "and L.ID not in (select LocationID from tblStockTakeLocation where StockTakeID = ?)"),
               {SqlInt(take), SqlInt(take)});
        return TRows{};
    });
    RegisterProcedure(QStringLiteral("sp_tblStockTake_Generate_LocationItems"), [](TProcContext& c, const TSqlValues& a) {
        const qint64 take = intArg(a, 0), location = intArg(a, 1);
        const QVariant entry = c.Scalar(QStringLiteral("select ID from tblStockTakeLocation where StockTakeID = ? and LocationID = ?"),
                                        {SqlInt(take), SqlInt(location)});
        TRows out;
        // Without an entry for the location the result has no rows; with one it has a single row
        // holding the entry's ID, even if no line had to be added.
        if (entry.isNull())
            return out;
        const qint64 id = entry.toLongLong();
        // Adds lines for the undeleted items of StockType 'S' that the entry lacks, so counts
        // already entered survive a second run. The expected quantity and both costs are copied as
        // they are now, and all counts start at 0 and not posted.
        c.Exec(QStringLiteral("insert into tblStockTakeLocationItem (StockTakeLocationID, StockID, BaseUnitQuantity, BaseUnitAverageCost, "
                              "BaseUnitPurchaseCost, CountBaseUnitQuantity, CountBaseUnitQuantityPosted, CountTransferUnitQuantity, "
                              "CountTransferUnitQuantityPosted, CountStockUnitQuantity, CountStockUnitQuantityPosted, "
                              "CountPurchaseUnitQuantity, CountPurchaseUnitQuantityPosted, CountTotalBaseUnitQuantity) "
                              "select ?, S.ID, COALESCE((select SUM(Quantity) from tblLocationStock LS where LS.StockID = S.ID "
                              "and LS.LocationID = ?), 0), COALESCE(S.BaseUnitAverageCost, 0), COALESCE(S.BaseUnitCurrentCost, 0), "
                              "0, 'N', 0, 'N', 0, 'N', 0, 'N', 0 from tblStock S where S.StockType = 'S' "
                              "and COALESCE(S.IsDeleted, 'N') <> 'Y' and S.ID not in "
                              "(select StockID from tblStockTakeLocationItem where StockTakeLocationID = ?)"),
               {SqlInt(id), SqlInt(location), SqlInt(id)});
        c.Exec(QStringLiteral("update tblStockTakeLocation set ItemsCreated = 'Y' where ID = ?"), {SqlInt(id)});
        out.columns = {QStringLiteral("ID")};
        out.rows.push_back({QVariant(id)});
        return out;
    });
    RegisterProcedure(QStringLiteral("sp_tblStockTake_Generate_LocationItems_SnapShot"), [](TProcContext& c, const TSqlValues& a) {
        // Covers all entries of the stocktake from the current stock. The flag SnapShotTaken is
        // not set, unlike in the two procedures that follow.
        snapshotFrom(c, QStringLiteral("tblLocationStock"), QStringLiteral("L.StockTakeID = ?"), intArg(a, 0), 0);
        return TRows{};
    });
    RegisterProcedure(QStringLiteral("sp_tblStockTakeLocation_TakeSnapshot"), [](TProcContext& c, const TSqlValues& a) {
        // Here the key is the ID of one entry, so the other entries of the stocktake keep their
        // figures.
        snapshotFrom(c, QStringLiteral("tblLocationStock"), QStringLiteral("L.ID = ?"), intArg(a, 0), 0);
        c.Exec(QStringLiteral("update tblStockTakeLocation set SnapShotTaken = 'Y' where ID = ?"), {SqlInt(intArg(a, 0))});
        return TRows{};
    });
    RegisterProcedure(QStringLiteral("sp_tblStockTake_TakeSnapshot"), [](TProcContext& c, const TSqlValues& a) {
        const QString table = a.size() > 1 ? a[1].value.toString() : QString();
        // The table is named by the caller: only the two sources are read.
        if (table != QLatin1String("tblLocationStock") && table != QLatin1String("tblLocationStockTemp"))
            c.Fail(QStringLiteral("sp_tblStockTake_TakeSnapshot : unknown source table"));
        // The stocktake's ID is passed twice: once to choose the lines and once to choose its rows
        // in the temporary table.
        snapshotFrom(c, table, QStringLiteral("L.StockTakeID = ?"), intArg(a, 0), intArg(a, 0));
        c.Exec(QStringLiteral("update tblStockTakeLocation set SnapShotTaken = 'Y' where StockTakeID = ?"), {SqlInt(intArg(a, 0))});
        return TRows{};
    });
    RegisterProcedure(QStringLiteral("sp_tblRepLocationStockDate"), [](TProcContext& c, const TSqlValues& a) {
        const QVariant date = a.empty() ? QVariant() : a[0].value;
        const QString locations = a.size() > 1 ? a[1].value.toString() : QString();
        const qint64 take = intArg(a, 3);
        // Old rows of this stocktake go first, because the snapshot sums what it finds and a
        // second run would otherwise double the quantities.
        c.Exec(QStringLiteral("delete from tblLocationStockTemp where StockTakeID = ?"), {SqlInt(take)});
        // The list holds logical IDs, which are turned into row IDs one by one; a number without a
        // location is passed over.
        for (qint64 logical : framework::bo::IDListNumbers(locations)) {
            const QVariant location = c.Scalar(QStringLiteral("select ID from tblLocation where LogicalID = ?"), {SqlInt(logical)});
            if (location.isNull())
                continue;
            // Works back from the current stock by taking off what moved after the date: with 20
            // on hand and later movements of +5 and -2 it stores 20 - 3 = 17. An item that has no
            // stock row at the location gets no row here. The first argument exists whenever this
            // runs, since the locations come from the second.
            c.Exec(QStringLiteral("insert into tblLocationStockTemp (LocationID, StockID, Quantity, StockTakeID) "
                                  "select LS.LocationID, LS.StockID, COALESCE(LS.Quantity, 0) - COALESCE((select SUM(M.Quantity) "
                                  "from tblLocationStockMovement M where M.LocationID = LS.LocationID and M.StockID = LS.StockID "
                                  "and M.MoveDate > ?), 0), ? from tblLocationStock LS where LS.LocationID = ?"),
                   {a[0], SqlInt(take), SqlInt(location.toLongLong())});
        }
        (void)date;
        return TRows{};
    });
    RegisterProcedure(QStringLiteral("sp_tblStockTake_StockQtyAdj"), [](TProcContext& c, const TSqlValues& a) {
        // Sets the stock of each counted line to its count; lines without a posted count change
        // nothing. A second run with the same counts moves the totals by 0 overall, because the
        // locations then already hold the counted figures.
        const qint64 take = intArg(a, 0);
        // Each counted line with the quantity its location held (the first
        // row's, a null quantity read as 0; null when there is no row), read
        // in the same pass; the lines of one item at one location come in
        // the order of their entries and then their own (the order of the
        // line index, so the engine need not sort).
        const TRows lines = c.Select(QStringLiteral("select L.LocationID, I.StockID, I.CountTotalBaseUnitQuantity, "
                                                    "(select COALESCE(LS.Quantity, 0) from tblLocationStock LS where LS.LocationID = "
                                                    "L.LocationID and LS.StockID = I.StockID order by LS.ID limit 1) from "
                                                    "tblStockTakeLocationItem I join tblStockTakeLocation L on L.ID = I.StockTakeLocationID "
                                                    "where L.StockTakeID = ? and (I.CountBaseUnitQuantityPosted = 'Y' or "
                                                    "I.CountTransferUnitQuantityPosted = 'Y' or I.CountStockUnitQuantityPosted = 'Y' or "
                                                    "I.CountPurchaseUnitQuantityPosted = 'Y') order by L.ID, I.StockID, I.ID"),
                                     {SqlInt(take)});
        // The figures each location and item end with. An item counted twice
        // at one location finds what the earlier count left there, so the
        // later count stands and the item's total moves by the change from
        // what the location held first.
        struct Held {
            // One location and item with the figure it ends on; hadRow decides between updating
            // and inserting its stock row.
            qint64 location, stock;
            double counted;
            bool hadRow;
        };
        // The vectors keep the order in which things were met, and the maps give the position in
        // them.
        std::vector<Held> held;
        std::map<std::pair<qint64, qint64>, size_t> heldAt;
        std::vector<std::pair<qint64, double>> totals;
        std::map<qint64, size_t> totalAt;
        for (const auto& row : lines.rows) {
            const qint64 location = row.value(0).toLongLong(), stock = row.value(1).toLongLong();
            const double counted = row.value(2).toDouble();
            double had = row.value(3).toDouble();
            const auto [at, first] = heldAt.try_emplace({location, stock}, held.size());
            // A null in the last column means that there was no stock row, while a row with a null
            // quantity arrives as 0, so the test separates insert from update.
            if (first)
                held.push_back({location, stock, counted, !row.value(3).isNull()});
            else
                had = std::exchange(held[at->second].counted, counted);
            const auto [t, fresh] = totalAt.try_emplace(stock, totals.size());
            if (fresh)
                totals.push_back({stock, 0.0});
            // Adds up over all locations of an item. If one held 10 and was counted as 8 and then
            // as 7, the steps are -2 and -1, together 7 - 10 = -3. Another that held 0 and was
            // counted as 4 adds 4, so the item's total moves by +1.
            totals[t->second].second += counted - had;
        }
        // Written a few hundred rows to a statement. On PostgreSQL the listed
        // values carry their types, which nothing else in the statement gives them.
        const bool typed = c.Dialect().Backend() == TBackend::PostgreSQL;
        const QString id = typed ? QStringLiteral("cast(? as bigint)") : QStringLiteral("?");
        const QString number = typed ? QStringLiteral("cast(? as double precision)") : QStringLiteral("?");
        auto inRows = [&c](size_t count, const QString& head, const QString& rowMarks, const QString& tail, auto&& values) {
            writeInRows(count, head, rowMarks, tail, values, [&c](const QString& sql, const TSqlValues& args, size_t) { c.Exec(sql, args); });
        };
        std::vector<const Held*> update, insert;
        // Split into two lists because an update would silently miss a location and item that have
        // no row yet.
        for (const Held& h : held)
            (h.hadRow ? update : insert).push_back(&h);
        inRows(update.size(), QStringLiteral("update tblLocationStock set Quantity = V.column3 from (values "),
               QStringLiteral("(%1, %1, %2)").arg(id, number),
               QStringLiteral(") as V where tblLocationStock.LocationID = V.column1 and tblLocationStock.StockID = V.column2"),
               [&](size_t i, TSqlValues& args) {
                   args.push_back(SqlInt(update[i]->location));
                   args.push_back(SqlInt(update[i]->stock));
                   args.push_back(SqlFloat(update[i]->counted));
               });
        // The columns named in the insert give the values their types, so plain markers do here.
        // Nothing is on order for a row created by a count.
        inRows(insert.size(), QStringLiteral("insert into tblLocationStock (LocationID, StockID, Quantity, QuantityOnOrder) values "),
               QStringLiteral("(?, ?, ?, 0)"), QString(), [&](size_t i, TSqlValues& args) {
                   args.push_back(SqlInt(insert[i]->location));
                   args.push_back(SqlInt(insert[i]->stock));
                   args.push_back(SqlFloat(insert[i]->counted));
               });
        // The total is moved by the change and not set to a sum, so stock at locations that were
        // not counted stays in it.
        inRows(totals.size(), QStringLiteral("update tblStock set TotalQuantityOnHand = COALESCE(TotalQuantityOnHand, 0) + V.column2 from (values "),
               QStringLiteral("(%1, %2)").arg(id, number), QStringLiteral(") as V where tblStock.ID = V.column1"),
               [&](size_t i, TSqlValues& args) {
                   args.push_back(SqlInt(totals[i].first));
                   args.push_back(SqlFloat(totals[i].second));
               });
        c.Exec(QStringLiteral("update tblStockTake set Adjusted = 'Y' where ID = ?"), {SqlInt(take)});
        return TRows{};
    });
}

} // namespace

// Declares the tables, registers the procedures and sets up the reference list, which needs the
// table of its kind declared first.
void InstallStockTakeKinds() {
    using K = TColumnKind;
    DeclareTableMerged(TStockTake::Kind().Table());
    DeclareTableMerged(TStockTakeLocation::Kind().Table());
    DeclareTableMerged(TStockTakeLocationItem::Kind().Table());
    // Declared by hand because no object kind here describes this table; it is filled and read by
    // the procedures alone.
    DeclareTable({QStringLiteral("tblLocationStockTemp"),
                  {{QStringLiteral("LocationID"), K::Integer, 0}, {QStringLiteral("StockID"), K::Integer, 0},
                   {QStringLiteral("Quantity"), K::Float, 0}, {QStringLiteral("StockTakeID"), K::Integer, 0}},
                  {}});
    registerStockTakeProcedures();
    // A second call keeps the existing list. The new list gets no reference manager and does not
    // load from one, since it is itself what the others refer to.
    if (!StockTakeRef) {
        StockTakeRef = new TmgrStockTake();
        StockTakeRef->ReferenceManager = nullptr;
        StockTakeRef->LoadFromReferenceFlag = false;
        StockTakeRef->SetAsReference();
    }
}

// The pointer is set to null after the delete, so that objects constructed later are not handed a
// deleted list and a new InstallStockTakeKinds builds a fresh one. The table declarations and the
// registered procedures stay.
void RemoveStockTakeKinds() {
    StocktakeStakkum().ClearList();
    delete StockTakeRef;
    StockTakeRef = nullptr;
}

} // namespace objects
