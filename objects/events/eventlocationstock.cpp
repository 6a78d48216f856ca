/*
 * Maps the lines of a stand sheet and their adjustments to their tables, builds the filtered list
 * statement, and computes what each line should have left and has sold. The column declaration of
 * a line drives both the mapping and the hand-built list select, so the two stay in step. Saving a
 * line recomputes its end quantity first and then looks for a row that already holds the same
 * stock. The manager gives new lines the stand of its filter and adds up line values under its
 * list lock, passing over removed lines. The opening count depends on the attached stand's
 * calculation type, so a line without a stand calculates from StartQty.
 */
#include "objects/events/eventlocationstock.h"
#include "objects/events/eventvalues.h"

#include "framework/db/schema.h"
#include "objects/events/event.h"
#include "objects/events/eventlocation.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/venuequery.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

namespace {
using L = TEventLocationStock;
// The event and location of a line of a stand are the stand's: a row read
// leaves them, an assigned line takes them only when it has none.
template <auto M>
TKindColumn<L> standColumn(const char* name) {
    // Starts from the ordinary column and replaces only how it is read and copied. The member
    // pointer is a template argument, so the lambdas need no capture.
    auto c = Column<M>(name);
    c.read = [](L& l, const TFieldValue& f) {
        if (!l.EventLocation)
            l.*M = f.AsInteger();
    };
    // Zero means not set: a line of event 7 assigned from one of event 9 stays with 7, while a
    // line with 0 becomes 9.
    c.copy = [](L& to, const L& from) {
        if (to.*M == 0)
            to.*M = from.*M;
    };
    return c;
}
} // namespace

// The figures in base units; DiscountValue is written by the insert and
// left to the procedures that keep it by the update. The stock item's code,
// description and PLU come with a list's select, which joins them.
const TKindDecl<TEventLocationStock>& TEventLocationStock::Kind() {
    // Built once, on the first call, and shared by all lines. The order here is also the column
    // order of the list select. The last group names the three columns that identify a line, the
    // same three that GetValidateSQL searches by.
    static const TKindDecl<L> k{
        kEventLocationStockTable,
        {standColumn<&L::EventID>("EventID"),
         standColumn<&L::LocationID>("LocationID"),
         Column<&L::StockID>("StockID"),
         Column<&L::StartQty>("StartQty"),
         Column<&L::PhysicalStartQty>("PhysicalStartQty"),
         Column<&L::PhysicalStartQtyPosted>("PhysicalStartQtyPosted"),
         Column<&L::PreTransferInQty>("PreTransferInQty"),
         Column<&L::PreTransferOutQty>("PreTransferOutQty"),
         Column<&L::EventTransferInQty>("EventTransferInQty"),
         Column<&L::EventTransferOutQty>("EventTransferOutQty"),
         Column<&L::AdjustMealsQty>("AdjustMealsQty"),
         Column<&L::AdjustSpoilageQty>("AdjustSpoilageQty"),
         Column<&L::AdjustInvInQty>("AdjustInvInQty"),
         Column<&L::AdjustInvOutQty>("AdjustInvOutQty"),
         Column<&L::EndQty>("EndQty"),
         Column<&L::PhysicalEndQty>("PhysicalEndQty"),
         Column<&L::PhysicalEndQtyPosted>("PhysicalEndQtyPosted"),
         Column<&L::DiscountValue>("DiscountValue", 0, crInsertedOnly),
         Column<&L::UnitPrice>("UnitPrice"),
         Column<&L::RecipeUnitQty>("RecipeUnitQty"),
         Column<&L::TillSoldQty>("TillSoldQty"),
         Column<&L::TillSoldValue>("TillSoldValue"),
         Column<&L::TillSoldValueTaxExc>("TillSoldValueTaxExc"),
         Column<&L::CloseOutQty>("CloseOutQty"),
         Computed<&L::StockCode>("StockCode", "S.Code as StockCode"),
         Computed<&L::StockDescription>("StockDescription", "S.Description as StockDescription"),
         Computed<&L::StockPLU>("StockPLU", "S.PLU as StockPLU")},
        {{}, {}, {}, {}, {{QStringLiteral("EventID"), QStringLiteral("LocationID"), QStringLiteral("StockID")}}}};
    return k;
}

// Every line reads the stock item's columns when its result has them.
TEventLocationStock::TEventLocationStock() : TKindObject(nullptr) {
    GUI->ShowRemovedAsInactive = true;
    KindDB().WithComputed = true;
}

// Defaulted here because the unique_ptr needs the complete adjustment manager to delete it, and
// where the class is declared that type is only forward-declared.
TEventLocationStock::~TEventLocationStock() = default;

// The stand is borrowed, not owned. Once it is set, reading a row no longer changes EventID and
// LocationID.
void TEventLocationStock::AssignRest(const TEventLocationStock& s) {
    if (!EventLocation)
        EventLocation = s.EventLocation;
}

// Without a stand the line takes its event and location from the next row read again.
void TEventLocationStock::ClearRest() {
    EventLocation = nullptr;
    InsertExists = ieIgnore;
}

// Can be called repeatedly: an existing manager is kept, while the director code is passed on each
// time so that the adjustments use the line's own database. The state drops back to created, and
// LoadSubjects raises it again.
void TEventLocationStock::CreateSubjects() {
    if (!Adjustments)
        Adjustments = std::make_unique<TmgrEventLocationStockAdjustment>(this);
    Adjustments->DB->DirectorCode = DB->DirectorCode;
    SubjectState = sbCreated;
}

void TEventLocationStock::LoadSubjects() {
    // The manager must exist before it is read. The activated state is set last, so a read that
    // throws leaves the state at created.
    CreateSubjects();
    ReloadFromDB(*Adjustments);
    SubjectState = sbActivated;
}

void TEventLocationStock::DestroySubjects() {
    // Pointer and state go back together; a later CreateSubjects starts with a new manager.
    Adjustments.reset();
    SubjectState = sbUncreated;
}

void TEventLocationStock::SaveSubjects() {
    // Adjustments that were never created are left alone rather than loaded just to be saved.
    if (!Adjustments)
        return;
    // EventLocationStockID is mapped to this pointer, so it is set on every item before the
    // manager saves.
    for (int i = 0; i < Adjustments->GetCount(); ++i)
        Adjustments->GetItem(i)->EventLocationStock = this;
    Adjustments->Save();
}

void TEventLocationStock::Save() {
    // Comes before anything is written, so the stored quantity follows the current figures and not
    // an earlier result.
    EndQty = GetEndQtyDynamicAdjusted();
    // A new line of a stock the sheet already holds takes that row.
    if (ID == 0 && !IsRemoved()) {
        // Only a line without an ID that is not removed is looked up. When a row is found, the
        // line takes its ID, is read from it and returns without writing, so the stored figures
        // win over those entered here.
        TSQLStrings probe;
        DB->GetValidateSQL(probe);
        const QVariant existing = venue::QueryScalar(*DB, probe.Lines.join(QLatin1Char(' ')), probe.Values);
        if (existing.isValid() && existing.toInt() != 0) {
            ID = existing.toInt();
            ReloadFromDB(*this);
            return;
        }
    }
    TBASEObject::Save();
}

// The physical count opens the sheet only when it is posted and the stand's type is not elcNormal.
// With StartQty 100 and a posted count of 96 the opening is 96, but 100 for a normal stand, an
// unposted count or no stand.
double TEventLocationStock::OpeningCount() const {
    if (EventLocation && EventLocation->CalculationType.Value != elcNormal && PhysicalStartQtyPosted)
        return PhysicalStartQty;
    return StartQty;
}

// Whenever this is true, OpeningCount gives the physical count, which already reflects these
// transfers. A count of 96 with 10 in and 4 out then stays 96 instead of becoming 102. While the
// count is not posted, the transfers are added as usual.
bool TEventLocationStock::PreEventTransfersLeftOut() const {
    return EventLocation && EventLocation->CalculationType.Value == elcManagerExt && PhysicalStartQtyPosted;
}

// Adds the pre-event transfers in every case, also where the end figures leave them out, so the
// two can differ for the same line.
double TEventLocationStock::GetTotalAvailable() const { return OpeningCount() + PreTransferInQty - PreTransferOutQty; }

namespace {
// Net change during the event without sales. 20 transferred in, 5 out, 2 meals, 1 spoiled, 3
// invoiced in and 4 out give 11.
double movements(const TEventLocationStock& l) {
    return l.EventTransferInQty - l.EventTransferOutQty - l.AdjustMealsQty - l.AdjustSpoilageQty + l.AdjustInvInQty -
           l.AdjustInvOutQty;
}
// Opening plus pre-event transfers, or the opening alone when the count
// was taken after them.
double openingWithTransfers(const TEventLocationStock& l) {
    if (l.PreEventTransfersLeftOut())
        return l.OpeningCount();
    return l.OpeningCount() + l.PreTransferInQty - l.PreTransferOutQty;
}
} // namespace

// What should be left by the tills' sales: 102 to begin with, plus 11 of movements, less 60 sold
// gives 53.
double TEventLocationStock::GetEndQtyDynamicAdjusted() const { return openingWithTransfers(*this) + movements(*this) - TillSoldQty; }

// The same sum with the counted end in place of the till sales. 102 plus 11 less 50 counted means
// 63 sold, 3 more than the 60 of the tills.
double TEventLocationStock::GetPhysicalSoldQty() const { return openingWithTransfers(*this) + movements(*this) - PhysicalEndQty; }

// DiscountValue is added with its stored sign: 63 sold at 2.50 with a discount of -1.50 gives 156.
// A line without a price takes the till value, so its value difference to the tills is 0.
double TEventLocationStock::GetPhysicalSoldValue() const {
    if (UnitPrice != 0)
        return UnitPrice * GetPhysicalSoldQty() + DiscountValue;
    return GetTillSoldValueTotal();
}

// ---- TEventLocationStockDB -------------------------------------------------------

void TEventLocationStockDB::SetObjectStrings(TSQLStrings& lines) {
    // The base fills in the column values first, because the check goes over what has been
    // collected.
    TKindDB::SetObjectStrings(lines);
    RefuseImpossibleValues(lines, TableName());
}

void TEventLocationStockDB::GetSelectSQL(TSQLStrings& lines) {
    // The computed columns are expressions on S, which the list select below joins. They are
    // switched off while the base builds the select outside a manager, then set back to what they
    // were.
    if (!IsManagerObject()) {
        const bool computed = std::exchange(WithComputed, false);
        TKindDB::GetSelectSQL(lines);
        WithComputed = computed;
        return;
    }
    Places().NewStatement();
    // The ID leads and the declared columns follow, so a column added to the declaration appears
    // here by itself. The outer join keeps a line whose stock item is not found.
    QStringList cols{QStringLiteral("ELS.ID")};
    for (const auto& c : TEventLocationStock::Kind().ColumnList())
        cols << (c.Stored() ? QStringLiteral("ELS.") + QLatin1String(c.name) : QLatin1String(c.expression));
    lines.Add(QStringLiteral("select ") + cols.join(QStringLiteral(", ")));
    lines.Add(QStringLiteral("from tblEventLocationStock ELS left outer join tblStock S on S.ID = ELS.StockID"));
}

void TEventLocationStockDB::GetValidateSQL(TSQLStrings& lines) {
    // Save runs this as its probe for an existing row. The cast is unchecked, so the owner has to
    // be a stand sheet line.
    auto* l = static_cast<TEventLocationStock*>(OwnerObject());
    lines.Add(QStringLiteral("select ID from tblEventLocationStock where StockID = ? and EventID = ? and LocationID = ?"),
              {SqlInt(l->StockID), SqlInt(l->EventID), SqlInt(l->LocationID)});
}

void TEventLocationStockDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrEventLocationStock*>(OwnerManager());
    if (!m)
        return;
    // An ID of 0 in the filter means no restriction. The conditions use the alias ELS and
    // therefore belong to the list select above.
    const TfltEventLocationStock& f = m->Filter;
    if (f.EventID)
        lines.Add(QStringLiteral("  ELS.EventID = ?"), {SqlInt(f.EventID)});
    if (f.LocationID)
        lines.Add(QStringLiteral("  ELS.LocationID = ?"), {SqlInt(f.LocationID)});
    if (f.StockID)
        lines.Add(QStringLiteral("  ELS.StockID = ?"), {SqlInt(f.StockID)});
    // Family and activity are built as text first, since they may have to be joined by OR.
    // FamilyID is an integer written in as digits, so neither text carries a value to bind.
    QString family, activity;
    if (f.FamilyID)
        family = QStringLiteral("( ELS.StockID in ( select StockID from tblStockFamilyItem where FamilyID = %1 ) )").arg(f.FamilyID);
    // One posted count, movement, discount or till sale is enough. StartQty and EndQty are not
    // looked at, so a line that merely carries stock through counts as inactive.
    if (f.HasActivity != bfUnfiltered) {
        activity = QStringLiteral(
            "( ( ELS.PhysicalStartQtyPosted = 'Y' ) or ( ELS.PreTransferInQty <> 0 ) or ( ELS.PreTransferOutQty <> 0 ) or "
            "( ELS.EventTransferInQty <> 0 ) or ( ELS.EventTransferOutQty <> 0 ) or ( ELS.AdjustMealsQty <> 0 ) or "
            "( ELS.AdjustSpoilageQty <> 0 ) or ( ELS.AdjustInvInQty <> 0 ) or ( ELS.AdjustInvOutQty <> 0 ) or "
            "( ELS.PhysicalEndQtyPosted = 'Y' ) or ( ELS.DiscountValue <> 0 ) or ( ELS.TillSoldQty <> 0 ) or "
            "( ELS.TillSoldValue <> 0 ) ) ");
        if (f.HasActivity == bfFilterNo)
            activity = QStringLiteral("( not ") + activity + QStringLiteral(" )");
    }
    // The OR applies only when both parts are set: family 12 with activity wanted then lists that
    // family plus every active line. With one part missing, the other simply stands as its own
    // condition.
    if (f.ActivityOrFamily && !family.isEmpty() && !activity.isEmpty()) {
        lines.Add(QStringLiteral("  ( ") + family + QStringLiteral(" OR ") + activity + QStringLiteral(" )"));
    } else {
        if (!family.isEmpty())
            lines.Add(family);
        if (!activity.isEmpty())
            lines.Add(activity);
    }
    // Works on the stored StartQty and includes event transfers, so it follows neither the
    // calculation type nor GetTotalAvailable. A start of 10 with 10 transferred out is 0 and
    // matches bfFilterNo.
    if (f.AvailableQty != bfUnfiltered)
        lines.Add(QStringLiteral(" ( ( COALESCE( ELS.StartQty, 0 ) + COALESCE( ELS.PreTransferInQty, 0 ) - "
                                 "COALESCE( ELS.PreTransferOutQty, 0 ) + COALESCE( ELS.EventTransferInQty, 0 ) - "
                                 "COALESCE( ELS.EventTransferOutQty, 0 ) ) ") +
                  (f.AvailableQty == bfFilterYes ? QStringLiteral("<> 0 ) ") : QStringLiteral("= 0 ) ")));
}

// ---- TmgrEventLocationStock -----------------------------------------------------

TmgrEventLocationStock::TmgrEventLocationStock() : TKindManager(nullptr) {}

// All three are needed: the IDs are what is stored, the pointer is what the calculation asks for
// its type. With the pointer set, a row read no longer fills in the IDs.
void TmgrEventLocationStock::Added(TEventLocationStock& l) {
    l.EventLocation = Filter.EventLocation;
    l.EventID = Filter.EventID;
    l.LocationID = Filter.LocationID;
}

// Gives the first match in list order. Removed lines are found too, unlike in the sums below.
TEventLocationStock* TmgrEventLocationStock::ObjectByStockID(qint32 stockID) const {
    auto lock = LockList();
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->StockID == stockID)
            return GetItem(i);
    return nullptr;
}

namespace {
// The lock is held over the whole loop so that count and items belong together. An empty sheet
// gives 0.
template <class F>
double sumOf(const TmgrEventLocationStock& m, F f) {
    double total = 0;
    auto lock = m.LockList();
    for (int i = 0; i < m.GetCount(); ++i)
        if (!m.GetItem(i)->IsRemoved())
            total += f(*m.GetItem(i));
    return total;
}
} // namespace

// Lines without a unit price enter with their till value.
double TmgrEventLocationStock::CalculatedPhysicalSalesValue() const {
    return sumOf(*this, [](const TEventLocationStock& l) { return l.GetPhysicalSoldValue(); });
}

double TmgrEventLocationStock::CalculatedTillSalesValue() const {
    return sumOf(*this, [](const TEventLocationStock& l) { return l.GetTillSoldValueTotal(); });
}

// Tips are recognised by the PLU joined from the stock item; a line read without it has 0 and is
// not taken for a tip. The same lines are also part of the two sums above.
double TmgrEventLocationStock::CalculatedTipSalesValue() const {
    return sumOf(*this, [](const TEventLocationStock& l) { return l.StockPLU == kTipPLU ? l.GetTillSoldValueTotal() : 0.0; });
}

// Stops at the first negative physical end quantity. Zero passes, and so does an empty sheet.
bool TmgrEventLocationStock::ValidateAllEndQuantity() const {
    auto lock = LockList();
    for (int i = 0; i < GetCount(); ++i)
        if (!GetItem(i)->IsRemoved() && !GetItem(i)->ValidateEndQuantity())
            return false;
    return true;
}

// Zero needs the explicit acceptance, while a negative count such as the -1 that marks nothing
// entered always fails.
bool TmgrEventLocationStock::ValidateCashCount() const {
    const TEventLocation* stand = Filter.EventLocation;
    if (!stand)
        return false;
    return stand->CashCount > 0 || (stand->CashCount == 0 && stand->ZeroCashCountAccepted);
}

// ---- adjustments ---------------------------------------------------------------

const TKindDecl<TEventLocationStockAdjustment>& TEventLocationStockAdjustment::Kind() {
    using A = TEventLocationStockAdjustment;
    // The adjustment has no ID field for its line; the column is served by the owner pointer.
    static const TKindDecl<A> k{kEventLocationStockAdjustmentTable,
                                {Owner<&A::EventLocationStock>("EventLocationStockID", ocKeepOwn),
                                 Column<&A::AdjustmentTypeID>("AdjustmentTypeID"), Column<&A::Quantity>("Quantity")},
                                {{}, {}, {}, {{QStringLiteral("EventLocationStockID")}}}};
    return k;
}

TEventLocationStockAdjustment::TEventLocationStockAdjustment() : TKindObject(nullptr) {}

void TEventLocationStockAdjustmentDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    RefuseImpossibleValues(lines, TableName());
}

void TEventLocationStockAdjustmentDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    // A manager without a line adds no condition, so its list is not limited to one line.
    if (auto* m = dynamic_cast<TmgrEventLocationStockAdjustment*>(OwnerManager()); m && m->Line)
        lines.Add(QStringLiteral("  EventLocationStockID = ?"), {SqlInt(m->Line->ID)});
}

TmgrEventLocationStockAdjustment::TmgrEventLocationStockAdjustment(TEventLocationStock* line)
    : TKindManager(nullptr), Line(line) {}

// Type 0 means no type and is never searched for. Otherwise the first adjustment of that type is
// returned, or null.
TEventLocationStockAdjustment* TmgrEventLocationStockAdjustment::ObjectByAdjustmentType(qint32 typeID) {
    if (typeID == 0)
        return nullptr;
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->AdjustmentTypeID == typeID)
            return GetItem(i);
    return nullptr;
}

void InstallEventLocationStockKinds() {
    // Takes the tables from the same declarations that map the objects, so a column is described
    // in one place only.
    DeclareTable(TEventLocationStock::Kind().Table());
    DeclareTable(TEventLocationStockAdjustment::Kind().Table());
}

} // namespace objects
