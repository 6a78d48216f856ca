/*
 * Keeps the records behind vendor selling: the settings of each workstation, categories with a
 * minimum load, vendor types, vendor clerks, and event orders with their lines and payments. Each
 * kind declares its columns in Kind, and the functions reach stored rows through the shared
 * reference managers that InstallVendingKinds makes and RemoveVendingKinds deletes. An order loads
 * its lines and payments on demand, works out taxes and totals from them, and on saving a closed
 * order first posts it as a sale. Number, sale, order row, lines and payments go through one
 * transaction, and a failure puts the order's fields back as they were. Call
 * CalculateOriginalTotal before editing an order and AdjustClerkBalance afterwards, since the
 * second uses the figure the first leaves behind.
 */
#include "objects/suites/vending.h"
#include "objects/suites/vendortypecategory.h"

#include <cmath>

#include "framework/bo/boservices.h"
#include "framework/common/common.h"
#include "framework/db/appservices.h"
#include "framework/db/schema.h"
#include "framework/db/zavaruviager.h"
#include "objects/stock/stockfamily.h"
#include "objects/suites/sale.h"
#include "objects/suites/suitecommon.h"
#include "objects/venue/media.h"
#include "objects/venue/taxlevel.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "platform/clock.h"
#include "platform/datetime.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::suites {

// One reference manager for each kind, null until InstallVendingKinds runs and null again after
// RemoveVendingKinds. The workstation and category functions test them for null, so calling those
// outside that span gives default answers instead of a crash.
TmgrVendingWorkstation* VendingWorkstationRef = nullptr;
TmgrVendingCategory* VendingCategoryRef = nullptr;
TmgrVendorType* VendorTypeRef = nullptr;
TmgrVendorClerk* VendorClerkRef = nullptr;
TmgrVendorEventOrder* VendorEventOrderRef = nullptr;

namespace {

double nowValue() { return platform::toDateTimeValue(platform::clock().now()); }

// The cast is unchecked: T must be the class the DB object really belongs to. A null owner stays
// null, which the LoadObject methods test for.
template <class T> T* own(TBASEObjectDB* db) { return static_cast<T*>(db->OwnerObject()); }

// Calls f for the items not marked removed, with the list locked for the whole walk. T must be the
// manager's own item type, since the cast is unchecked.
template <class T> void eachLive(const TBASEObjectManager& m, const std::function<void(T*)>& f) {
    auto g = m.LockList();
    for (const auto& o : m.GetList())
        if (!o->IsRemoved())
            f(static_cast<T*>(o.get()));
}

} // namespace

// Reads a comma-separated list leniently: "3, x,,7" gives 3 and 7. Blanks around a number are
// trimmed, while empty parts, text and numbers too large for 32 bits are dropped. Order,
// duplicates, zeros and negative numbers are kept, so callers that mind those must test for them.
QList<qint32> ParseIDList(const QString& list) {
    QList<qint32> ids;
    for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint32 n = item.trimmed().toInt(&ok);
        if (ok)
            ids.append(n);
    }
    return ids;
}

// Compares whole numbers, not text, so 1 is not found in "12,21".
bool IDInList(qint32 id, const QString& list) { return ParseIDList(list).contains(id); }

// ---- vending workstations ---------------------------------------------------------

TVendorSortOrder ReturnCharAsVendorSortOrder(const QString& text) {
    // Everything but "N" or "n" reads as badge order, an empty column included.
    return text.compare(QStringLiteral("N"), Qt::CaseInsensitive) == 0 ? vsoName : vsoBadge;
}
QString ReturnVendorSortOrderAsChar(TVendorSortOrder order) { return order == vsoName ? QStringLiteral("N") : QStringLiteral("B"); }

// The sort order is stored as "B" or "N".
const TKindDecl<TVendingWorkstation>& TVendingWorkstation::Kind() {
    using W = TVendingWorkstation;
    // The row table k is built once, on the first call, from order as it stands at that point. The
    // value and read functions must therefore be replaced before k is declared.
    auto order = Column<&W::VendorSortOrder>("VendorSortOrder", 1, crPlain, TColumnKind::Text);
    order.value = [](const W& w) { return SqlText(w.GetVendorSortOrderAsChar()); };
    order.read = [](W& w, const TFieldValue& f) { w.SetVendorSortOrderAsChar(f.AsString()); };
    static const TKindDecl<W> k{kVendingWorkstationTable,
                                {Column<&W::WorkstationID>("WorkstationID"), Column<&W::LocationID>("LocationID"),
                                 Column<&W::VendingPrintComPort>("VendingPrintComPort"),
                                 Column<&W::TrailerText>("TrailerText", 255), order},
                                {{}, {}, {}, {{QStringLiteral("WorkstationID")}}}};
    return k;
}

TVendingWorkstation::TVendingWorkstation() : TKindObject(VendingWorkstationRef) {}

TmgrVendingWorkstation::TmgrVendingWorkstation() : TKindManager(VendingWorkstationRef) {}

TVendingWorkstation* TmgrVendingWorkstation::ObjectByWorkstation(qint32 workstationID) const {
    return FirstWhere([&](const TVendingWorkstation& w) { return w.WorkstationID == workstationID; });
}

namespace {

// Looks the row up without ever adding one; null means workstation 0, no reference manager, or no
// row yet. The getters below turn that null into their own defaults.
TVendingWorkstation* workstationRow(qint32 workstationID) {
    if (!VendingWorkstationRef || workstationID == 0)
        return nullptr;
    VendingWorkstationRef->Load();
    return VendingWorkstationRef->ObjectByWorkstation(workstationID);
}

// Shared body of the setters: finds the workstation's row or adds one, lets set change it, and
// saves at once. The result is false for workstation 0, before the kinds are installed, or when
// the save failed.
bool setWorkstation(qint32 workstationID, const std::function<void(TVendingWorkstation&)>& set) {
    if (workstationID == 0 || !VendingWorkstationRef)
        return false;
    TVendingWorkstation* w = workstationRow(workstationID);
    // A new row needs its WorkstationID before the save, because that is the value later lookups
    // find it by.
    if (!w) {
        w = VendingWorkstationRef->Add();
        w->WorkstationID = workstationID;
    }
    set(*w);
    w->SetChanged();
    w->Save();
    return !w->DB->IsSaveErr();
}

} // namespace

// Unlike the other getters this one writes: a workstation without a row gets one with default
// settings, saved straight away. Use workstationRow where a mere question must not create a
// record.
TVendingWorkstation* GetVendingWorkstation(qint32 workstationID) {
    if (workstationID == 0 || !VendingWorkstationRef)
        return nullptr;
    if (TVendingWorkstation* w = workstationRow(workstationID))
        return w;
    TVendingWorkstation* w = VendingWorkstationRef->Add();
    w->WorkstationID = workstationID;
    w->SetChanged();
    w->Save();
    return w;
}

qint32 GetVendingWorkstationComPort(qint32 workstationID) {
    TVendingWorkstation* w = workstationRow(workstationID);
    return w ? w->VendingPrintComPort : 0;
}

QString GetVendingWorkstationTrailer(qint32 workstationID) {
    TVendingWorkstation* w = workstationRow(workstationID);
    return w ? w->TrailerText : QString();
}

QString GetVendingWorkstationTrailerFormatted(qint32 workstationID) {
    return FormatTrailerEscapes(GetVendingWorkstationTrailer(workstationID));
}

// True means badge order. A workstation without a row counts as badge order, but workstation 0
// answers false, so callers that may hold 0 have to test for it first, as
// TVendorClerk::DisplayString does.
bool GetVendingWorkstationVendorSortOrder(qint32 workstationID) {
    if (workstationID == 0)
        return false;
    TVendingWorkstation* w = workstationRow(workstationID);
    return !w || w->VendorSortOrder == vsoBadge;
}

// False means there is no row, and location is then left untouched. With a row the result is true
// even if no location was chosen; location is then merely cleared, with ID 0, and nothing is
// loaded.
bool VendingWorkstationLocation(qint32 workstationID, venue::TLocation& location) {
    TVendingWorkstation* w = workstationRow(workstationID);
    if (!w)
        return false;
    location.Clear();
    location.ID = w->LocationID;
    if (location.ID != 0)
        location.Load();
    return true;
}

bool VendingLocationGlobal(venue::TLocation& location) { return VendingWorkstationLocation(ThisWorkstationID(), location); }

// Location 0 is refused here, so a location once set can be changed through this call but not
// taken away.
bool SetVendingWorkstationLocation(qint32 workstationID, qint32 locationID) {
    if (locationID == 0)
        return false;
    return setWorkstation(workstationID, [&](TVendingWorkstation& w) { w.LocationID = locationID; });
}
bool SetVendingWorkstationComPort(qint32 workstationID, qint32 port) {
    return setWorkstation(workstationID, [&](TVendingWorkstation& w) { w.VendingPrintComPort = port; });
}
bool SetVendingWorkstationTrailer(qint32 workstationID, const QString& text) {
    return setWorkstation(workstationID, [&](TVendingWorkstation& w) { w.TrailerText = text; });
}
bool SetVendingWorkstationVendorSortOrder(qint32 workstationID, bool byBadge) {
    return setWorkstation(workstationID, [&](TVendingWorkstation& w) { w.VendorSortOrder = byBadge ? vsoBadge : vsoName; });
}

// 0 stands for no data source, and the workstation functions above treat 0 as no workstation.
qint32 ThisWorkstationID() {
    TdsdZavarUviager* d = ApplicationDatasource();
    return d ? qint32(d->SystemWorkstationID()) : 0;
}

// Turns a backslash and two hex digits into the character with that code: "A\42C" becomes "ABC",
// since hex 42 is 66, the letter B. Sequences that are not hex, and "\00", stay as typed.
QString FormatTrailerEscapes(const QString& text) {
    QString s = text;
    // From the first character to the last but one; a backslash needs two
    // characters after it.
    for (int i = 0; i + 1 < s.size(); ++i) {
        if (s.at(i) != QLatin1Char('\\') || i + 2 >= s.size())
            continue;
        bool ok = false;
        const int code = s.mid(i + 1, 2).toInt(&ok, 16);
        // "$" and two characters: a sign or blank is no hex digit.
        const bool hex = ok && s.at(i + 1).isLetterOrNumber() && s.at(i + 2).isLetterOrNumber();
        if (hex && code != 0) {
            // Three characters shrink to one and the loop then steps past it, so a produced
            // character is never read as the start of another escape: "\5C41" ends as the text
            // "\41", not as "A".
            s.replace(i, 3, QChar(code));
        }
    }
    return s;
}

// ---- vending categories ---------------------------------------------------------

// The category's number and name are read with the row; the quantity keeps
// two decimals.
const TKindDecl<TVendingCategory>& TVendingCategory::Kind() {
    using C = TVendingCategory;
    static const TKindDecl<C> k{kVendingCategoryTable,
                                {Column<&C::CategoryID>("CategoryID"), Rounded<&C::MinimumLoadQty, 2>("MinimumLoadQty"),
                                 Computed<&C::CategoryLogicalID>("CategoryLogicalID", "C.LogicalID as CategoryLogicalID"),
                                 Computed<&C::CategoryDescription>("CategoryDescription", "C.Description as CategoryDescription")},
                                {{}, {}, {}, {{QStringLiteral("CategoryID")}}}};
    return k;
}

TVendingCategory::TVendingCategory() : TKindObject(VendingCategoryRef) {}

void TVendingCategoryDB::GetSelectSQL(TSQLStrings& lines) {
    // The left join keeps a vending row whose category no longer exists; its number and name then
    // come back as null instead of the row vanishing from the list.
    Places().NewStatement();
    // The category's number and name come with the row: one query per list.
    lines.Add(QStringLiteral("select VC.ID, VC.CategoryID, VC.MinimumLoadQty, C.LogicalID as CategoryLogicalID, "
                             "C.Description as CategoryDescription from tblVendingCategory VC "
                             "left join tblCategory C on C.ID = VC.CategoryID"));
}

// A stored minimum of 0 is presented as 1, and StoredZero remembers that the table still holds 0.
// Save uses that mark to write the 1 back.
void TVendingCategoryDB::LoadObject(TBASEQuery& query) {
    TKindDB::LoadObject(query);
    auto* c = own<TVendingCategory>(this);
    if (!c)
        return;
    c->StoredZero = c->MinimumLoadQty == 0;
    if (c->StoredZero)
        c->MinimumLoadQty = 1;
}

void TVendingCategory::Save() {
    // Replacing 0 by 1 on load does not mark the row as changed, so without this the correction
    // would not count as an edit. A row about to be removed needs no correction.
    if (StoredZero && !IsRemoved())
        DB->SetChanged();
    TBASEObject::Save();
    // The mark is dropped only after a successful save, so a failed one is tried again by the next
    // Save.
    if (!DB->IsSaveErr())
        StoredZero = false;
}

TmgrVendingCategory::TmgrVendingCategory() : TKindManager(VendingCategoryRef) {}

TVendingCategory* TmgrVendingCategory::ObjectByCategory(qint32 categoryID) const {
    return FirstWhere([&](const TVendingCategory& c) { return c.CategoryID == categoryID; });
}

QString TmgrVendingCategory::GetLogicalIDList() const {
    QStringList ids;
    auto g = LockList();
    for (const auto& o : GetList())
        ids.append(QString::number(static_cast<TVendingCategory*>(o.get())->CategoryLogicalID));
    return ids.join(QLatin1Char(','));
}

// Makes the list match the given logical IDs. With rows for 4 and 6, the text "4,9" marks 6
// removed, keeps 4 as it is and adds 9. This changes only the list; the table follows when the
// manager is saved.
void TmgrVendingCategory::SetLogicalIDList(const QString& text) {
    const QList<qint32> wanted = ParseIDList(text);
    {
        auto g = LockList();
        for (const auto& o : GetList())
            if (!wanted.contains(static_cast<TVendingCategory*>(o.get())->CategoryLogicalID))
                o->SetRemoved();
    }
    for (qint32 n : wanted)
        if (n != 0)
            AddCategoryByLogicalID(n);
    SetChanged();
}

// Does nothing if a row with this logical ID is already listed, so repeated numbers in the text of
// SetLogicalIDList add one row only.
void TmgrVendingCategory::AddCategoryByLogicalID(qint32 logicalID) {
    {
        auto g = LockList();
        for (const auto& o : GetList())
            if (static_cast<TVendingCategory*>(o.get())->CategoryLogicalID == logicalID)
                return;
    }
    // The row stores the category's ID, but callers know its logical ID, so the ID and name are
    // looked up here. The probe object serves only to give the queries a DB to run on.
    const auto row = [&]() -> std::pair<qint32, QString> {
        TVendingCategory probe;
        QVariant id = venue::QueryScalar(*probe.DB, QStringLiteral("select ID from tblCategory where LogicalID = ?"), {SqlInt(logicalID)});
        QVariant name = venue::QueryScalar(*probe.DB, QStringLiteral("select Description from tblCategory where LogicalID = ?"),
                                           {SqlInt(logicalID)});
        return {id.toInt(), name.toString()};
    }();
    TVendingCategory* c = Add();
    c->CategoryID = row.first;
    c->CategoryLogicalID = logicalID;
    c->CategoryDescription = row.second;
    c->SetChanged();
}

// Never answers 0: an unknown category, a quantity of 0 or a missing reference manager all give 1,
// so the result can be used as a step or divisor.
double VendingCategoryQuantity(qint32 categoryID) {
    if (!VendingCategoryRef)
        return 1;
    VendingCategoryRef->Load();
    TVendingCategory* c = VendingCategoryRef->ObjectByCategory(categoryID);
    return c && c->MinimumLoadQty != 0 ? c->MinimumLoadQty : 1;
}

// ---- vendor types ---------------------------------------------------------------

// The tabs a type shows are flags.
const TKindDecl<TVendorType>& TVendorType::Kind() {
    using T = TVendorType;
    static const TKindDecl<T> k{kVendorTypeTable,
                                {Column<&T::Description>("Description"), Column<&T::TabLoads>("TabLoads"),
                                 Column<&T::TabCommission>("TabCommission"), Column<&T::TabVendorTypes>("TabVendorTypes"),
                                 Column<&T::TabVendors>("TabVendors"), Column<&T::TabPreferences>("TabPreferences")}};
    return k;
}

TVendorType::TVendorType() : TKindObject(VendorTypeRef) {}

// A base destructor cannot reach this class's override of a virtual method, so the subjects are
// released here, while the type they point back to is still whole.
TVendorType::~TVendorType() { DestroySubjects(); }

// May be called again on a type that already has its categories: the list is kept, and only its
// back pointer and DirectorCode are set anew.
void TVendorType::CreateSubjects() {
    if (!Categories)
        Categories = std::make_unique<TmgrVendorTypeCategory>(this);
    Categories->VendorType = this;
    Categories->DB->DirectorCode = DB->DirectorCode;
    TBASEObject::CreateSubjects();
}

void TVendorType::DestroySubjects() {
    Categories.reset();
    TBASEObject::DestroySubjects();
}

void TVendorType::LoadSubjects() {
    if (!Categories)
        CreateSubjects();
    // A type with ID 0 has no stored rows to read, so its list is left as it is.
    if (ID != 0)
        Categories->Reload();
    TBASEObject::LoadSubjects();
}

void TVendorType::AssignSubjects(const TBASEObject* source) {
    CreateSubjects();
    if (auto* t = dynamic_cast<const TVendorType*>(source); t && t->Categories) {
        Categories->Assign(t->Categories.get());
        // The copied entries may still name the source type. Pointing them here ties them to this
        // type, whatever becomes of the source.
        eachLive<TVendorTypeCategory>(*Categories, [&](TVendorTypeCategory* c) { c->VendorType = this; });
    }
    TBASEObject::AssignSubjects(source);
}

// The entries are tied to this type again just before saving, because a new type receives its ID
// only when its own row is written. Without a created list there is nothing to save.
void TVendorType::SaveSubjects() {
    if (!Categories)
        return;
    auto g = Categories->LockList();
    for (const auto& o : Categories->GetList())
        static_cast<TVendorTypeCategory*>(o.get())->VendorType = this;
    Categories->SetChanged();
    Categories->Save();
}

void TVendorType::SetSubjectsNew() {
    if (Categories)
        Categories->SetAllNew();
    TBASEObject::SetSubjectsNew();
}

void TVendorType::SetSubjectsRemoved() {
    if (Categories)
        Categories->SetAllRemoved();
}

TmgrVendorTypeCategory& TVendorType::GetCategories() {
    ActivateSubjects(true, false);
    if (!Categories)
        CreateSubjects();
    return *Categories;
}

// Replaces the content of categories with copies of the active ones. A null target is ignored; any
// other is emptied first, so it ends up empty when no category is active.
void TVendorType::ExportCategories(objects::TmgrStockCategory* categories) {
    if (!categories)
        return;
    TmgrVendorTypeCategory& mine = GetCategories();
    categories->Clear();
    auto g = mine.LockList();
    for (const auto& o : mine.GetList()) {
        auto* c = static_cast<TVendorTypeCategory*>(o.get());
        if (c->CategoryActive)
            categories->Add()->Assign(&c->Category);
    }
}

TmgrVendorType::TmgrVendorType() : TKindManager(VendorTypeRef) {}

TVendorType* TmgrVendorType::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const TVendorType& t) { return t.Description == text; });
}

bool VendorTypeNameExists(qint32 id, const QString& description) {
    TVendorType probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

// ---- vendor clerks ----------------------------------------------------------------

// The balance keeps two decimals.
const TKindDecl<TVendorClerk>& TVendorClerk::Kind() {
    using C = TVendorClerk;
    static const TKindDecl<C> k{kVendorClerkTable,
                                {Column<&C::ClerkID>("ClerkID"), Column<&C::VendorTypeID>("VendorTypeID"),
                                 Column<&C::BadgeNumber>("BadgeNumber", 20), Rounded<&C::TotalBalance, 2>("TotalBalance")},
                                {{}, {}, {}, {{QStringLiteral("ClerkID")}}}};
    return k;
}

TVendorClerk::TVendorClerk() : TKindObject(VendorClerkRef) { GUI->SetDisplayStringShort(); }

// Reads the clerk only when ClerkID differs from the one last read, so changes to the clerk's
// stored row are not seen while the ID stays the same. ClerkID 0 gives a cleared clerk without a
// query.
venue::TClerk& TVendorClerk::GetClerk() {
    if (ClerkID != clerkLoaded_) {
        clerk_.Clear();
        clerk_.ID = ClerkID;
        if (ClerkID != 0)
            clerk_.Load();
        // Loading may leave another ID in the object when the row is not there, so the wanted ID
        // is put back.
        clerk_.ID = ClerkID;
        clerkLoaded_ = ClerkID;
    }
    return clerk_;
}

QString TVendorClerk::DisplayStringFor(TVendorSortOrder order) const {
    // GetClerk may load and cache the clerk, which a const method cannot do itself; hence the
    // cast.
    const QString name = const_cast<TVendorClerk*>(this)->GetClerk().FullName;
    if (BadgeNumber.isEmpty())
        return name;
    // With badge 105 and name "Clerk One", name order gives "Clerk One - 105" and badge order "105
    // - Clerk One". Without a badge the name stands alone, with no dash.
    return order == vsoName ? name + QStringLiteral(" - ") + BadgeNumber : BadgeNumber + QStringLiteral(" - ") + name;
}

QString TVendorClerk::DisplayString() const {
    const qint32 ws = ThisWorkstationID();
    // Workstation 0 is tested first because the sort-order getter answers false for it, which
    // would select name order. With no workstation known, the badge comes first.
    return DisplayStringFor(ws == 0 || GetVendingWorkstationVendorSortOrder(ws) ? vsoBadge : vsoName);
}

// The list holds logical IDs, not record IDs. Negative entries are passed over, so a clerk with a
// negative logical ID is never found.
bool TVendorClerk::ClerkLogicalIDExistsInIDList(const QString& list) {
    const qint32 logical = GetClerk().LogicalID;
    for (qint32 n : ParseIDList(list))
        if (n >= 0 && n == logical)
            return true;
    return false;
}

void TVendorClerkDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    CheckAmount(lines, own<TVendorClerk>(this)->TotalBalance, QStringLiteral("A vendor's balance"));
}

TmgrVendorClerk::TmgrVendorClerk() : TKindManager(VendorClerkRef) {}

TVendorClerk* TmgrVendorClerk::ObjectByClerk(qint32 clerkID) {
    return LoadedFirstWhere([&](const TVendorClerk& x) { return x.ClerkID == clerkID; });
}

// ---- order states -----------------------------------------------------------------

QString ReturnVendorEventOrderStateAsChar(int state) {
    // An unknown state gives an empty string, not a default letter.
    switch (state) {
    case ssPending: return QStringLiteral("P");
    case ssClosed: return QStringLiteral("C");
    default: return {};
    }
}

// Any text but "C" or "c" reads as pending, so an unreadable state leaves an order open rather
// than closed.
TEnumVendorEventOrderState ReturnCharAsVendorEventOrderState(const QString& text) {
    return text.compare(QStringLiteral("C"), Qt::CaseInsensitive) == 0 ? ssClosed : ssPending;
}

QString ReturnVendorEventOrderStateAsString(int state) {
    switch (state) {
    case ssPending: return QStringLiteral("Pending");
    case ssClosed: return QStringLiteral("Closed");
    default: return {};
    }
}

// Gives quoted codes ready for an SQL "in" list, such as 'P','C' when both are set. The text is
// put into the statement directly, which works because it is made of these two fixed codes only.
// With neither set it is empty, so the caller must leave the condition out.
QString TVendorEventOrderStates::GetAsString() const {
    QStringList codes;
    if (Pending)
        codes << QStringLiteral("'P'");
    if (Closed)
        codes << QStringLiteral("'C'");
    return codes.join(QLatin1Char(','));
}

// ---- order lines --------------------------------------------------------------------

// The line's order by its ID; the item's ID read into both quantities'
// stock; the base-unit figures of the order and the returned amount stored
// and read; the selling-unit figures, the return price and the total
// worked out and written only (a row read takes the return price from the
// order price); every figure to ten places.
const TKindDecl<TVendorEventOrderItem>& TVendorEventOrderItem::Kind() {
    using I = TVendorEventOrderItem;
    using Q = TStockQuantity;
    static const TKindDecl<I> k = [] {
        auto price = FieldFigure<&I::OrderQuantity, &Q::AltPrice, 10>("OrderBaseUnitPrice");
        // One stored price feeds both quantities, so after a row read a return is valued at the
        // price of the order, whatever ReturnBaseUnitPrice holds.
        price.read = [](I& i, const TFieldValue& f) { i.OrderQuantity.AltPrice = i.ReturnQuantity.AltPrice = f.AsFloat(); };
        auto returnPrice = FieldFigure<&I::ReturnQuantity, &Q::AltPrice, 10>("ReturnBaseUnitPrice");
        returnPrice.read = nullptr;
        return TKindDecl<I>{
            kVendorEventOrderItemTable,
            {Owner<&I::VendorEventOrder>("VendorEventOrderID"),
             Custom<I>(
                 "StockID", TColumnKind::Integer, 0, [](const I& i) { return SqlInt(i.OrderQuantity.Stock->ID); },
                 [](I& i, const TFieldValue& f) {
                     i.OrderQuantity.Stock->ID = i.ReturnQuantity.Stock->ID = f.AsInteger();
                     // The row gives only the stock's ID. Resetting the mark makes the next
                     // GetStock read the rest, even if the line held the same stock before.
                     i.stockLoaded_ = 0;
                 },
                 [](I&, const I&) {}, [](I&) {}),
             FieldFigure<&I::OrderQuantity, &Q::Amount, 10>("OrderBaseUnitQty"), price,
             Converted<&I::OrderQuantity, &Q::GetAmountAsSellingUnit, 10>("OrderSellUnitQty"),
             Converted<&I::OrderQuantity, &Q::GetAltPriceAsSellingUnit, 10>("OrderSellUnitPrice"),
             FieldFigure<&I::ReturnQuantity, &Q::Amount, 10>("ReturnBaseUnitQty"), returnPrice,
             Worked<&I::CalculatedTotalPrice, 10>("TotalPrice"), Rounded<&I::TaxInclusive, 10>("TaxInclusive"),
             Rounded<&I::TaxExclusive, 10>("TaxExclusive")},
            {{}, {}, {}, {{QStringLiteral("VendorEventOrderID")}}}};
    }();
    return k;
}

TVendorEventOrderItem::TVendorEventOrderItem() : TKindObject(nullptr) { Clear(); }

TVendorEventOrderItem::~TVendorEventOrderItem() = default;

// Fills in the stock the first time it is asked for and again after its ID changes, and copies it
// to the returned quantity so that both sides use the same prices and units. Code that needs more
// of the stock than its ID has to come through here. A line without a stock gets the empty one
// back, with no query.
TStock& TVendorEventOrderItem::GetStock() {
    TStock& s = *OrderQuantity.Stock;
    if (s.ID != 0 && s.ID != stockLoaded_) {
        const qint32 id = s.ID;
        s.Load();
        // The ID is kept even if the load changed it, so a missing stock stays named on the line
        // and is not queried on each call.
        s.ID = id;
        ReturnQuantity.Stock->Assign(&s);
        stockLoaded_ = id;
    }
    return s;
}

// Net of returns and without exclusive tax: 10 ordered and 3 returned at 2.50 give 25.00 - 7.50 =
// 17.50. More returned than ordered gives a negative total.
double TVendorEventOrderItem::CalculatedTotalPrice() const {
    return OrderQuantity.Amount * OrderQuantity.AltPrice - ReturnQuantity.Amount * ReturnQuantity.AltPrice;
}

void TVendorEventOrderItem::ReconcileUnitPriceByPriceLevel(qint32 priceLevelID) {
    // A price level of 0 or less falls back to level 1.
    const qint32 level = priceLevelID > 0 ? priceLevelID : 1;
    // This must come before the two prices are set: GetStock also fills the returned quantity's
    // stock, which the last line asks for its price.
    TStock& s = GetStock();
    OrderQuantity.SetAltPriceAsSellingUnit(s.PriceByPriceLevelID(level));
    ReturnQuantity.SetAltPriceAsSellingUnit(ReturnQuantity.Stock->PriceByPriceLevelID(level));
}

// Chooses where the tax rules come from. Once an order's event has left the pending state, the tax
// rows kept for that event apply; with no event or a pending one, the current tax levels do. A
// line without an order keeps the taxes it has.
void TVendorEventOrderItem::ReconcileTax() {
    if (!VendorEventOrder)
        return;
    if (VendorEventOrder->EventID != 0 && !VendorEventOrder->GetEvent().IsStatePending())
        ReconcileTaxByEventStock();
    else
        ReconcileTaxByStock();
}

namespace {
// How one tax level applies to a line: not at all, added to the price, or
// included in it (alternative: the rate taken on the price as it stands).
struct TLineTax {
    bool applies = false, included = false, alternative = false;
    double rate = 0;
};

// The line's taxes from its order's active levels 1 to 4, as levelOf(n,
// category, price level) says each applies to the line's item at the
// order's location.
template <class L>
void reconcileLineTax(TVendorEventOrderItem& line, L levelOf) {
    TVendorEventOrder* order = line.VendorEventOrder;
    if (!order)
        return;
    // Each level works on this same net price, so levels add up and do not compound. A net return
    // gives negative taxes.
    const double p = line.CalculatedTotalPrice();
    const qint32 category = line.GetStock().CategoryID;
    const qint32 priceLevel = order->GetLocation().GetDefaultPriceLevel().ID;
    double inclusive = 0, exclusive = 0;
    for (int n = 1; n <= 4; ++n) {
        // Levels count from 1, the array from 0. A level switched off on the order is not even
        // looked up.
        if (!order->ActiveTaxLevel[n - 1])
            continue;
        const TLineTax t = levelOf(n, category, priceLevel);
        if (!t.applies)
            continue;
        // At a rate of 10 and a price of 110, an added tax is 110 * 10 / 100 = 11. An included tax
        // is the part already inside the price, 110 * (1 - 100 / 110) = 10. The alternative kind
        // of included tax takes the rate on the full price and gives 11.
        if (!t.included)
            exclusive += p * t.rate / 100;
        else if (t.alternative)
            inclusive += p * t.rate / 100;
        else
            inclusive += p * (1 - 100 / (t.rate + 100));
    }
    // Both sums are replaced, not added to, so the calculation can be repeated. A line to which no
    // level applies ends with 0 for both.
    line.TaxInclusive = inclusive;
    line.TaxExclusive = exclusive;
    line.SetChanged();
}
} // namespace

void TVendorEventOrderItem::ReconcileTaxByStock() {
    reconcileLineTax(*this, [](int n, qint32 category, qint32 priceLevel) {
        venue::TTaxLevel level;
        level.ID = n;
        level.LoadFromDB();
        // A default TLineTax has applies false, so a level that is missing or not meant for this
        // category and price level adds nothing.
        if (!level.DB->IsLoaded() || !level.AppliesTo(category, priceLevel))
            return TLineTax{};
        // The style decides between added and included tax below, so it has to be loaded before it
        // is read.
        if (level.TaxStyle.ID != 0 && !level.TaxStyle.DB->IsLoaded())
            level.TaxStyle.LoadFromDB();
        return TLineTax{true, level.TaxStyle.IncludedInItemPrice, level.TaxStyle.ID == 3, level.Rate};
    });
}

void TVendorEventOrderItem::ReconcileTaxByEventStock() {
    TdsdZavarUviager* d = ApplicationDatasource();
    const qint32 eventID = VendorEventOrder ? VendorEventOrder->EventID : 0;
    reconcileLineTax(*this, [&](int n, qint32 category, qint32 priceLevel) {
        TLineTax t;
        bool gross = false, active = false;
        // Without a data source, or when the query finds nothing for this event, level, price
        // level and category, the level adds no tax. The query fills t directly, and its active
        // flag then decides whether the level applies.
        if (!d || !d->Query_tblEventTaxPriceLevel_EventTaxLevelPriceLevelCategory(eventID, n, priceLevel, category, t.included,
                                                                                  gross, active, t.rate, t.alternative))
            return TLineTax{};
        t.applies = active;
        return t;
    });
}

// The StockID entry in Kind leaves copying and clearing to AssignRest and ClearRest. The loaded
// mark has to travel with the stock: the copy then knows whether its stock was fully read or holds
// just an ID.
void TVendorEventOrderItem::AssignRest(const TVendorEventOrderItem& s) {
    OrderQuantity.Assign(s.OrderQuantity);
    ReturnQuantity.Assign(s.ReturnQuantity);
    stockLoaded_ = s.stockLoaded_;
}

void TVendorEventOrderItem::ClearRest() {
    OrderQuantity.Stock->Clear();
    ReturnQuantity.Stock->Clear();
    OrderQuantity.Amount = ReturnQuantity.Amount = 0;
    OrderQuantity.AltPrice = ReturnQuantity.AltPrice = 0;
    // With the mark at 0, a stock given to the line later is read even if it is the one held
    // before.
    stockLoaded_ = 0;
}

QString TVendorEventOrderItem::DisplayString() const { return OrderQuantity.Stock->Description; }

// A figure that is no number refuses the statement.
void TVendorEventOrderItemDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    auto* i = own<TVendorEventOrderItem>(this);
    const double values[] = {i->OrderQuantity.Amount,
                             i->OrderQuantity.AltPrice,
                             i->OrderQuantity.GetAmountAsSellingUnit(),
                             i->OrderQuantity.GetAltPriceAsSellingUnit(),
                             i->ReturnQuantity.Amount,
                             i->ReturnQuantity.AltPrice,
                             i->CalculatedTotalPrice(),
                             i->TaxInclusive,
                             i->TaxExclusive};
    for (double v : values)
        CheckAmount(lines, v, QStringLiteral("A vendor order line's amount"));
}

// Normally restricts the list to the lines of the manager's order. With AllVendorOrders set, it
// takes the lines of every order that has the same clerk, location and event. A StockID other than
// 0 narrows either list, and without an order it is the only condition.
void TVendorEventOrderItemDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrVendorEventOrderItem*>(OwnerManager());
    if (!m)
        return;
    TVendorEventOrder* o = m->VendorEventOrder;
    if (o && !m->AllVendorOrders)
        lines.Add(QStringLiteral("  ( VendorEventOrderID = ?)"), {SqlInt(o->ID)});
    if (m->StockID != 0)
        lines.Add(QStringLiteral("  ( StockID = ?)"), {SqlInt(m->StockID)});
    if (o && m->AllVendorOrders)
        lines.Add(QStringLiteral("  VendorEventOrderID IN ( select ID from tblVendorEventOrder where VendorClerkID = ? "
                                 "and LocationID = ? and EventID = ? )"),
                  {SqlInt(o->VendorClerkID), SqlInt(o->LocationID), SqlInt(o->EventID)});
}

TmgrVendorEventOrderItem::TmgrVendorEventOrderItem() : TKindManager(nullptr) {}

bool TmgrVendorEventOrderItem::Matches(const TVendorEventOrderItem& i) const {
    if (VendorEventOrder && (!i.VendorEventOrder || i.VendorEventOrder->ID != VendorEventOrder->ID))
        return false;
    return StockID == 0 || i.OrderQuantity.Stock->ID == StockID;
}

// Removed lines are left out, so the totals built on this change as soon as a line is marked
// removed, before anything is saved.
template <class F> double TmgrVendorEventOrderItem::sum(F f) const {
    double total = 0;
    eachLive<TVendorEventOrderItem>(*this, [&](TVendorEventOrderItem* i) { total += f(i); });
    return total;
}

double TmgrVendorEventOrderItem::CalculatedTotalPrice() const {
    // Only exclusive tax is added, because inclusive tax is already part of the line prices. Lines
    // of 17.50 with 1.75 exclusive tax give 19.25.
    return sum([](TVendorEventOrderItem* i) { return i->CalculatedTotalPrice(); }) + CalculatedTotalTaxExclusive();
}
double TmgrVendorEventOrderItem::CalculatedSubTotalPrice() const {
    return sum([](TVendorEventOrderItem* i) { return i->CalculatedSubTotalPrice(); });
}
double TmgrVendorEventOrderItem::CalculatedTotalReturnedPrice() const {
    return sum([](TVendorEventOrderItem* i) { return i->CalculatedTotalReturnedPrice(); });
}
double TmgrVendorEventOrderItem::CalculatedTotalTaxInclusive() const {
    return sum([](TVendorEventOrderItem* i) { return i->TaxInclusive; });
}
double TmgrVendorEventOrderItem::CalculatedTotalTaxExclusive() const {
    return sum([](TVendorEventOrderItem* i) { return i->TaxExclusive; });
}
double TmgrVendorEventOrderItem::CalculatedTotalQuantity() const {
    return sum([](TVendorEventOrderItem* i) { return i->CalculatedLineQuantity(); });
}

void TmgrVendorEventOrderItem::ReconcileTax() {
    eachLive<TVendorEventOrderItem>(*this, [](TVendorEventOrderItem* i) { i->ReconcileTax(); });
    SetChanged();
}

TVendorEventOrderItem* TmgrVendorEventOrderItem::ObjectByStockID(qint32 stockID) const {
    return FirstWhere([&](const TVendorEventOrderItem& x) { return x.OrderQuantity.Stock->ID == stockID; });
}

namespace {
// A line of the member for the manager's order, added when there is none,
// taken back when removed; nothing for a stock that is not there or, when
// asked, not saleable.
void familyMemberLine(TmgrVendorEventOrderItem& lines, qint32 stockID, bool saleableOnly) {
    // Only the ID is known, so the stock has to be read before its existence and its Saleable flag
    // can be tested.
    TStock stock;
    stock.ID = stockID;
    stock.Load();
    if (stock.ID == 0 || (saleableOnly && !stock.Saleable))
        return;
    // Keeps one line per stock. A line already present keeps its amounts, and a removed one is
    // revived instead of being added a second time.
    TVendorEventOrderItem* line = lines.ObjectByStockID(stockID);
    if (!line) {
        line = lines.Add();
        // Only the ordered side gets the stock here; the first GetStock on the line reads it and
        // passes it on to the returned side.
        line->OrderQuantity.Stock->Assign(&stock);
        line->SetChanged();
        lines.SetChanged();
    } else if (line->IsRemoved()) {
        line->SetUnRemoved();
        lines.SetChanged();
    }
}
} // namespace

// Adds to what is there: lines for stocks outside the family stay. False only says that no family
// was given.
bool TmgrVendorEventOrderItem::ImportStockFamilyItems(TStockFamily* family, bool saleableOnly) {
    if (!family)
        return false;
    for (qint32 id : family->MemberStockIDs())
        familyMemberLine(*this, id, saleableOnly);
    return true;
}

bool TmgrVendorEventOrderItem::ImportStockFamilyItemsInclusive(TStockFamily* family) {
    // The line pointers are gathered first so that the list lock is not held while the lines are
    // changed and the family's members are fetched.
    std::vector<TVendorEventOrderItem*> lines;
    {
        auto g = LockList();
        for (const auto& o : GetList())
            lines.push_back(static_cast<TVendorEventOrderItem*>(o.get()));
    }
    for (TVendorEventOrderItem* l : lines)
        if (!l->IsRemoved())
            l->SetRemoved();
    SetChanged();
    if (!family)
        return false;
    const QList<qint32> members = family->MemberStockIDs();
    for (TVendorEventOrderItem* l : lines)
        if (l->IsRemoved() && members.contains(l->OrderQuantity.Stock->ID))
            l->SetUnRemoved();
    return true;
}

bool TmgrVendorEventOrderItem::ImportTwoStockFamilyItems(TStockFamily* first, TStockFamily* second, bool saleableOnly) {
    if (!first || !second)
        return false;
    const QList<qint32> a = first->MemberStockIDs(), b = second->MemberStockIDs();
    const QList<qint32>& walk = a.size() <= b.size() ? a : b;
    const QList<qint32>& other = a.size() <= b.size() ? b : a;
    for (qint32 id : walk)
        if (other.contains(id))
            familyMemberLine(*this, id, saleableOnly);
    return false;
}

TVendorEventOrderItem* TmgrVendorEventOrderItem::ObjectByStockUnremoved(qint32 stockID) const {
    auto g = LockList();
    for (const auto& o : GetList())
        if (!o->IsRemoved() && static_cast<TVendorEventOrderItem*>(o.get())->OrderQuantity.Stock->ID == stockID)
            return static_cast<TVendorEventOrderItem*>(o.get());
    return nullptr;
}

TVendorEventOrderItem* TmgrVendorEventOrderItem::ObjectByPLU(const QString& text) {
    const qint32 plu = text.trimmed().toInt();
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* i = static_cast<TVendorEventOrderItem*>(o.get());
        // GetStock is needed here because a line read from the table knows only its stock's ID
        // until then. The first search may therefore read one stock for each line it passes.
        if (i->GetStock().PLU == plu)
            return i;
    }
    return nullptr;
}

// Removed lines do not count, so removing one of a pair settles the matter. Two live lines without
// a stock share ID 0 and count as duplicates.
bool TmgrVendorEventOrderItem::ContainsDuplicates() const {
    QList<qint32> seen;
    bool dup = false;
    eachLive<TVendorEventOrderItem>(*this, [&](TVendorEventOrderItem* i) {
        const qint32 id = i->OrderQuantity.Stock->ID;
        dup = dup || seen.contains(id);
        seen.append(id);
    });
    return dup;
}

// Looks at the ordered amount alone. True says that the list had lines, not that one of them was
// removed.
bool TmgrVendorEventOrderItem::RemoveEmptyItems() {
    if (GetCount() == 0)
        return false;
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TVendorEventOrderItem*>(o.get())->OrderQuantity.Amount == 0)
            o->SetRemoved();
    return true;
}

// ---- payments ------------------------------------------------------------------------

// The order is the owner: kept by Assign, dropped by Clear. The amount
// keeps ten decimals.
const TKindDecl<TVendorEventOrderTransaction>& TVendorEventOrderTransaction::Kind() {
    using T = TVendorEventOrderTransaction;
    static const TKindDecl<T> k{kVendorEventOrderTransactionTable,
                                {Owner<&T::VendorEventOrder>("VendorEventOrderID"), Rounded<&T::Amount, 10>("Amount"),
                                 Column<&T::DateCreated>("DateCreated", 0, crPlain, TColumnKind::DateTime)},
                                {{}, {}, {}, {{QStringLiteral("VendorEventOrderID")}}}};
    return k;
}

void TVendorEventOrderTransactionDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    CheckAmount(lines, own<TVendorEventOrderTransaction>(this)->Amount, QStringLiteral("A vendor payment's amount"));
}

// A manager without an order sets no condition here, and so is not restricted to the payments of
// one order.
void TVendorEventOrderTransactionDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrVendorEventOrderTransaction*>(OwnerManager()); m && m->VendorEventOrder)
        lines.Add(QStringLiteral("  ( VendorEventOrderID = ?)"), {SqlInt(m->VendorEventOrder->ID)});
}

bool TmgrVendorEventOrderTransaction::Matches(const TVendorEventOrderTransaction& t) const {
    // The same rule as the SQL condition above, applied to a payment in memory: without an order
    // every payment matches, otherwise the order IDs must be equal.
    return !VendorEventOrder || (t.VendorEventOrder && t.VendorEventOrder->ID == VendorEventOrder->ID);
}

double TmgrVendorEventOrderTransaction::CalculatedTotalAmount() const {
    double total = 0;
    eachLive<TVendorEventOrderTransaction>(*this, [&](TVendorEventOrderTransaction* t) { total += t->Amount; });
    return total;
}

// ---- orders ------------------------------------------------------------------------------

// The state is stored as "P" or "C"; the marks are flags.
const TKindDecl<TVendorEventOrder>& TVendorEventOrder::Kind() {
    using O = TVendorEventOrder;
    auto state = Column<&O::OrderState>("OrderState", 1, crPlain, TColumnKind::Text);
    state.value = [](const O& o) { return SqlText(ReturnVendorEventOrderStateAsChar(o.OrderState)); };
    state.read = [](O& o, const TFieldValue& f) { o.OrderState = ReturnCharAsVendorEventOrderState(f.AsString()); };
    static const TKindDecl<O> k{
        kVendorEventOrderTable,
        {Column<&O::OrderNumber>("OrderNumber", 20), Column<&O::VendorClerkID>("VendorClerkID"), Column<&O::EventID>("EventID"),
         Column<&O::LocationID>("LocationID"), Column<&O::DateCreated>("DateCreated", 0, crPlain, TColumnKind::DateTime), state,
         Column<&O::Adjusted>("Adjusted"), Column<&O::SaleID>("SaleID"), Element<&O::ActiveTaxLevel, 0>("ActiveTaxLevel1"),
         Element<&O::ActiveTaxLevel, 1>("ActiveTaxLevel2"), Element<&O::ActiveTaxLevel, 2>("ActiveTaxLevel3"),
         Element<&O::ActiveTaxLevel, 3>("ActiveTaxLevel4")},
        {{},
         {},
         {},
         {{QStringLiteral("EventID"), QStringLiteral("OrderState")}, {QStringLiteral("DateCreated")}},
         {{QStringLiteral("OrderNumber")}}}};
    return k;
}

TVendorEventOrder::TVendorEventOrder() : TKindObject(VendorEventOrderRef) {}

// The lines and payments point back to this order, so they are released before it goes.
TVendorEventOrder::~TVendorEventOrder() { DestroySubjects(); }

namespace {
// A record the order names by ID, made when first asked for and read again
// whenever the ID has moved on: cleared, then read by load unless the ID
// is 0; the ID stays when the row is gone.
template <class T, class L>
T& heldByID(std::unique_ptr<T>& held, qint32& loaded, qint32 id, L load) {
    if (!held)
        held = std::make_unique<T>();
    if (id != loaded) {
        held->Clear();
        held->ID = id;
        if (id != 0)
            load(*held);
        held->ID = id;
        // Noted even when no row was found, so a missing record costs one query and not one for
        // each call.
        loaded = id;
    }
    return *held;
}
} // namespace

TVendorClerk& TVendorEventOrder::GetVendorClerk() {
    return heldByID(clerk_, clerkLoaded_, VendorClerkID, [](TVendorClerk& c) { c.Load(); });
}

TEvent& TVendorEventOrder::GetEvent() {
    return heldByID(event_, eventLoaded_, EventID, [](TEvent& e) {
        // Set before the load, so that it is already in force while the event is read.
        e.SkipReconcile = true;
        e.Load();
    });
}

venue::TLocation& TVendorEventOrder::GetLocation() {
    return heldByID(location_, locationLoaded_, LocationID, [](venue::TLocation& l) { l.Load(); });
}

TSale& TVendorEventOrder::GetSale() {
    return heldByID(sale_, saleLoaded_, SaleID, [](TSale& s) { s.LoadFromDB(); });
}

// The gate before every use of Items and Transactions: afterwards both lists exist. The methods
// that reach into the lists call it first, because an order read as part of a list need not have
// them yet.
void TVendorEventOrder::ensureSubjects() {
    if (SubjectState == sbNone || SubjectState == sbUncreated)
        ActivateSubjects(true, false);
    else if (!Items || !Transactions)
        CreateSubjects();
}

void TVendorEventOrder::CreateSubjects() {
    if (!Items)
        Items = std::make_unique<TmgrVendorEventOrderItem>();
    if (!Transactions)
        Transactions = std::make_unique<TmgrVendorEventOrderTransaction>();
    // Set on each call, for lists that exist already too: their filters and Matches take the
    // order's ID from this pointer.
    Items->VendorEventOrder = this;
    Transactions->VendorEventOrder = this;
    Items->DB->DirectorCode = DB->DirectorCode;
    Transactions->DB->DirectorCode = DB->DirectorCode;
    TBASEObject::CreateSubjects();
}

void TVendorEventOrder::LoadSubjects() {
    if (!Items || !Transactions)
        CreateSubjects();
    // A new order has no rows under ID 0, so its lists stay as they are.
    if (ID != 0) {
        Items->LoadFromDB();
        Transactions->LoadFromDB();
    }
    TBASEObject::LoadSubjects();
}

void TVendorEventOrder::DestroySubjects() {
    Items.reset();
    Transactions.reset();
    TBASEObject::DestroySubjects();
}

void TVendorEventOrder::SaveSubjects() {
    if (!Items || !Transactions)
        return;
    {
        // A line's VendorEventOrderID is written from this pointer. It is set again here because a
        // copied line may name another order, and because a new order has its ID only now, after
        // its own row was saved.
        auto g = Items->LockList();
        for (const auto& o : Items->GetList())
            static_cast<TVendorEventOrderItem*>(o.get())->VendorEventOrder = this;
    }
    {
        auto g = Transactions->LockList();
        for (const auto& o : Transactions->GetList())
            static_cast<TVendorEventOrderTransaction*>(o.get())->VendorEventOrder = this;
    }
    Items->Save();
    Transactions->Save();
}

void TVendorEventOrder::AssignSubjects(const TBASEObject* source) {
    auto* o = dynamic_cast<const TVendorEventOrder*>(source);
    if (!o)
        return;
    if (!Items || !Transactions)
        CreateSubjects();
    if (o->Items)
        Items->Assign(o->Items.get());
    if (o->Transactions)
        Transactions->Assign(o->Transactions.get());
    TBASEObject::AssignSubjects(source);
}

void TVendorEventOrder::SetSubjectsNew() {
    if (Items)
        Items->SetAllNew();
    if (Transactions)
        Transactions->SetAllNew();
    TBASEObject::SetSubjectsNew();
}

void TVendorEventOrder::SetSubjectsRemoved() {
    if (Items)
        Items->SetAllRemoved();
    if (Transactions)
        Transactions->SetAllRemoved();
}

void TVendorEventOrder::ClearRest() {
    LoadedOrderState = ssPending;
    if (Items)
        Items->Clear();
    if (Transactions)
        Transactions->Clear();
}

QString TVendorEventOrder::DisplayString() const {
    auto* self = const_cast<TVendorEventOrder*>(this);
    QString text = OrderNumber.isEmpty() ? QString() : OrderNumber + QStringLiteral(" - ");
    return text + self->GetVendorClerk().GetClerk().FullName;
}

void TVendorEventOrder::ReconcileActiveTaxLevels() {
    for (int n = 1; n <= 4; ++n) {
        venue::TTaxLevel level;
        level.ID = n;
        level.LoadFromDB();
        // True only for a level that exists and is active. The ID is compared as well, so a load
        // that came back with another level or none does not count.
        ActiveTaxLevel[n - 1] = level.ID == n && level.DB->IsLoaded() && level.Active;
    }
}

void TVendorEventOrder::ReconcileTax() {
    // The lists must exist before Items is used below.
    ensureSubjects();
    Items->ReconcileTax();
    SetChanged();
}

TmgrVendorEventOrderItem& TVendorEventOrder::items() {
    ensureSubjects();
    return *Items;
}
double TVendorEventOrder::CalculatedItemsTotalPrice() { return items().CalculatedTotalPrice(); }
double TVendorEventOrder::CalculatedItemsSubTotalPrice() { return items().CalculatedSubTotalPrice(); }
double TVendorEventOrder::CalculatedItemsReturnedPrice() { return items().CalculatedTotalReturnedPrice(); }
double TVendorEventOrder::CalculatedTaxInclusive() { return items().CalculatedTotalTaxInclusive(); }
double TVendorEventOrder::CalculatedTaxExclusive() { return items().CalculatedTotalTaxExclusive(); }
double TVendorEventOrder::CalculatedTotalTransactions() {
    ensureSubjects();
    return Transactions->CalculatedTotalAmount();
}

// What is left to pay, rounded to cents so that summed fractions do not leave a false remainder: a
// total of 19.25 with 20.00 paid gives -0.75.
double TVendorEventOrder::CalculatedBalance() {
    return std::round((CalculatedItemsTotalPrice() - CalculatedTotalTransactions()) * 100) / 100;
}

// Call this before the order is edited. It brings the taxes up to date first, so that the later
// difference shows the edits and not outdated tax.
void TVendorEventOrder::CalculateOriginalTotal() {
    ReconcileTax();
    StartingBalance = CalculatedBalance();
}

// Moves the clerk's balance by the change since CalculateOriginalTotal and saves it. With a
// balance of 100, a starting figure of 50 and 30 now, it becomes 100 + 50 - 30 = 120.
// StartingBalance is not moved on, so a second call without a new starting figure would count the
// same change again.
void TVendorEventOrder::AdjustClerkBalance() {
    TVendorClerk& c = GetVendorClerk();
    c.TotalBalance = c.TotalBalance + StartingBalance - CalculatedBalance();
    c.SetChanged();
    c.Save();
}

double TVendorEventOrder::GetSingleTransactionAmount() {
    ensureSubjects();
    return Transactions->GetCount() > 0 ? Transactions->GetItem(0)->Amount : 0;
}

// Reduces the payments to one: the first takes the amount and any others are marked removed.
// Payments of 5, 7 and 8 set to 20 leave one of 20. The creation date is set only when a payment
// is added, so an existing one keeps its own.
void TVendorEventOrder::SetSingleTransactionAmount(double amount) {
    ensureSubjects();
    TVendorEventOrderTransaction* first = nullptr;
    if (Transactions->GetCount() > 0) {
        first = Transactions->GetItem(0);
        first->SetUnRemoved();
    } else {
        first = Transactions->Add();
        first->DateCreated = nowValue();
    }
    first->Amount = amount;
    first->SetChanged();
    for (int i = 1; i < Transactions->GetCount(); ++i)
        Transactions->GetItem(i)->SetRemoved();
    Transactions->SetChanged();
}

// Takes over the source's lines as a template, with stocks and prices but no amounts. An order
// that already has lines is left alone, so existing entries are not mixed with blank ones.
void TVendorEventOrder::AssignBlankOrderItems(TVendorEventOrder* source) {
    ensureSubjects();
    if (!source || Items->GetCount() > 0)
        return;
    source->ensureSubjects();
    for (int i = 0; i < source->Items->GetCount(); ++i) {
        TVendorEventOrderItem* line = Items->Add();
        line->AssignNew(source->Items->GetItem(i));
        // The line must name this order and not the source, since it is saved under whichever
        // order it points to.
        line->VendorEventOrder = this;
        line->OrderQuantity.Amount = 0;
        line->ReturnQuantity.Amount = 0;
    }
    Items->SetChanged();
}

// Counts on from the last order's number until one is free. The loop is needed because the newest
// order need not carry the highest number. The result is only sure to stay unique while the table
// is locked, as it is in saveBody where the database offers a lock.
void TVendorEventOrder::GenerateUniqueOrderNumber() {
    QString number = VendorEventOrderLastOrderNumber();
    if (number.isEmpty())
        number = QStringLiteral("0");
    const auto& convert = framework::Common().Convert;
    number = convert.AlphaNumericIncrement(number);
    while (VendorEventOrderNumberExists(0, number))
        number = convert.AlphaNumericIncrement(number);
    OrderNumber = number;
}

namespace {

// The table name is put into the text because a name cannot be bound as a value; callers pass
// fixed names. If no row is found, the conversion gives 0.
qint32 idByLogical(TBASEObjectDB& db, const QString& table, qint32 logicalID) {
    return venue::QueryScalar(db, QStringLiteral("select ID from %1 where LogicalID = ?").arg(table), {SqlInt(logicalID)}).toInt();
}

} // namespace

// Turns the order into a saved sale and notes its ID on the order. It does not write the order
// itself: saveBody does that next, in the same transaction. The taxes come first because the
// payments below are made from them.
bool TVendorEventOrder::PerformAdjustments() {
    ReconcileTax();
    // An order not yet posted has no sale of its own: a fresh one.
    sale_ = std::make_unique<TSale>();
    saleLoaded_ = 0;
    TSale& sale = *sale_;
    sale.CreateSubjects();
    sale.DB->DirectorCode = DB->DirectorCode;
    bool whole = false;
    // The sale number must be a whole number: "0042" gives 42, while "A17" does not convert and
    // gives 0.
    const qint64 number = OrderNumber.trimmed().toLongLong(&whole);
    sale.SaleNumber = QString::number(whole ? number : 0);
    sale.SaleDate = nowValue();
    sale.Event.ID = EventID;
    sale.Location.ID = LocationID;
    const qint32 clerk = GetVendorClerk().ClerkID;
    sale.Clerk.ID = clerk;
    sale.Till.ID = idByLogical(*DB, QStringLiteral("tblTill"), 0);
    const qint32 priceLevel = GetLocation().GetDefaultPriceLevel().ID;
    eachLive<TVendorEventOrderItem>(*Items, [&](TVendorEventOrderItem* line) {
        // A line with nothing left to sell does not appear in the sale.
        if (line->CalculatedLineQuantity() == 0)
            return;
        TSaleItem* s = sale.Items->Add();
        s->Quantity.Stock->Assign(&line->GetStock());
        s->Quantity.Amount = line->CalculatedLineQuantity();
        s->Clerk.ID = clerk;
        s->PriceLevelID = priceLevel;
        s->Quantity.AltPrice = line->OrderQuantity.AltPrice;
        s->SetChanged();
    });
    auto pay = [&](qint32 mediaLogicalID, double amount) {
        TSaleTransaction* t = sale.Transactions->Add();
        t->Media.ID = idByLogical(*DB, venue::kMediaTable, mediaLogicalID);
        t->Amount = amount;
        t->SetChanged();
    };
    // The first payment carries the whole total with exclusive tax. The tax sums follow as
    // separate entries, each only when it is not 0.
    pay(1, CalculatedItemsTotalPrice());
    if (CalculatedTaxInclusive() != 0)
        pay(65496, CalculatedTaxInclusive());
    if (CalculatedTaxExclusive() != 0)
        pay(65488, CalculatedTaxExclusive());
    sale.SetNew();
    sale.Items->SetChanged();
    sale.Transactions->SetChanged();
    sale.Save();
    // On failure the order keeps its SaleID and Adjusted flag, and the false result makes saveBody
    // give up.
    if (sale.ID == 0 || sale.DB->IsSaveErr())
        return false;
    SaleID = sale.ID;
    // Marks the object in hand as the loaded sale, so GetSale returns it without reading it again.
    saleLoaded_ = sale.ID;
    Adjusted = true;
    SetChanged();
    return true;
}

// The steps depend on their order: lock and number, then the sale, then the order row, then lines
// and payments. Any false result makes Save put the order's fields back. Call it only through
// Save, which supplies the transaction.
bool TVendorEventOrder::saveBody() {
    // Posting happens once: Adjusted is set when the sale is made, so saving a closed order again
    // makes no second sale.
    const bool posting = OrderState == ssClosed && !Adjusted && !IsRemoved();
    if (ID == 0 && !IsRemoved()) {
        // Numbered under the table's lock, inside the insert's transaction.
        if (auto* d = venue::QtDirectorOf(*DB)) {
            const QString lock = d->Dialect().LockTable(kVendorEventOrderTable);
            // An empty text means that this database has no such statement, and the save goes on
            // without a lock.
            if (!lock.isEmpty()) {
                auto q = d->Run(lock);
                if (!q || !q->IsSuccessful())
                    return false;
            }
        }
        // A number entered by hand is kept if no stored order has it, otherwise a new one replaces
        // it. The check belongs after the lock, so that no other save can take the number in
        // between.
        if (OrderNumber.trimmed().isEmpty() || VendorEventOrderNumberExists(0, OrderNumber))
            GenerateUniqueOrderNumber();
        if (DateCreated < 1)
            DateCreated = nowValue();
    }
    // The sale comes before the order row because it sets SaleID and Adjusted, which the one write
    // below then stores.
    if (posting && !PerformAdjustments()) {
        LastSaveError = QStringLiteral("The vendor order ") + OrderNumber + QStringLiteral(" could not be posted as a sale.");
        return false;
    }
    DB->Save();
    if (DB->IsSaveErr())
        return false;
    // Lines and payments come after the order row, since they need the ID that a new order gets
    // from it.
    if (subjectsExist() && !IsRemoved())
        SaveSubjects();
    // Each row keeps its own save state, so both lists are searched for a failed one. A single bad
    // line fails the whole order.
    auto failed = [](TBASEObjectManager* m) {
        if (!m)
            return false;
        auto g = m->LockList();
        for (const auto& o : m->GetList())
            if (o->DB && o->DB->IsSaveErr())
                return true;
        return false;
    };
    return !(failed(Items.get()) || failed(Transactions.get()));
}

void TVendorEventOrder::Save() {
    if (!DB)
        return;
    LastSaveError.clear();
    // Remembered because saveBody may change these fields before a later step fails.
    const bool wasNew = ID == 0;
    const QString number = OrderNumber;
    const double created = DateCreated;
    const bool adjusted = Adjusted;
    const qint32 sale = SaleID;
    const bool ok = venue::InOneTransaction(*DB, [&] { return saveBody(); });
    if (ok) {
        LoadedOrderState = OrderState;
        return;
    }
    // Nothing of it stayed: the order as it was, Closed and not posted.
    if (wasNew) {
        // ID 0 makes the next attempt insert the order again and choose a number afresh.
        ID = 0;
        OrderNumber = number;
        DateCreated = created;
    }
    Adjusted = adjusted;
    SaleID = sale;
    // No longer the ID of the discarded sale, so the next GetSale clears the held object and reads
    // by the restored SaleID.
    saleLoaded_ = -1;
    // The failure may have come from the sale or from a line, with the order's own write in order.
    // Setting the state here lets callers see it through IsSaveErr in every case.
    DB->State = psSaveErr;
    if (LastSaveError.isEmpty())
        LastSaveError = QStringLiteral("The vendor order ") + OrderNumber + QStringLiteral(" could not be saved.");
    ShowError(LastSaveError);
}

void TVendorEventOrderDB::LoadObject(TBASEQuery& query) {
    TKindDB::LoadObject(query);
    // Keeps the state as stored, so it can still be compared after OrderState has been edited.
    // Save brings it up to date when it succeeds.
    if (auto* o = own<TVendorEventOrder>(this))
        o->LoadedOrderState = o->OrderState;
}

void TVendorEventOrderDB::GetWhereSQL(TSQLStrings& lines) {
    auto* o = own<TVendorEventOrder>(this);
    // An order without an ID can be found by event and clerk instead, if MatchByKey asks for it
    // and both are set. In all other cases the usual condition applies.
    if (o->ID == 0 && o->MatchByKey && o->EventID != 0 && o->VendorClerkID != 0) {
        lines.Clear();
        lines.Add(QStringLiteral("  (EventID = ? and VendorClerkID = ?)"), {SqlInt(o->EventID), SqlInt(o->VendorClerkID)});
        return;
    }
    TFieldListObjectDB::GetWhereSQL(lines);
}

// Builds the list's conditions; a filter field at 0 or empty adds none. LoadFromReferenceObject
// applies the same filter in memory, so a change here has to be made there as well.
void TVendorEventOrderDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrVendorEventOrder*>(OwnerManager());
    if (!m)
        return;
    const TfltVendorEventOrder& f = m->Filter;
    // The list is read as numbers; nothing of its text reaches the statement.
    const QList<qint32> excluded = ParseIDList(f.ExcludedIDs);
    if (!excluded.isEmpty()) {
        QStringList marks;
        TSqlValues values;
        for (qint32 id : excluded) {
            marks << QStringLiteral("?");
            values.push_back(SqlInt(id));
        }
        lines.Add(QStringLiteral("  ID not in ( %1 ) ").arg(marks.join(QLatin1Char(','))), values);
    }
    if (f.VendorClerkID != 0)
        lines.Add(QStringLiteral("  ( VendorClerkID = ?)"), {SqlInt(f.VendorClerkID)});
    if (!f.BadgeNumber.isEmpty()) {
        QString like = f.BadgeNumber;
        // Makes the typed characters match literally: badge "5_1" is searched as "%5\_1%" and does
        // not find "5x1". The backslash must be replaced first, or those added for % and _ would
        // be doubled.
        like.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("\\%")).replace(QLatin1Char('_'), QStringLiteral("\\_"));
        lines.Add(QStringLiteral("  ( VendorClerkID in ( select ID from tblVendorClerk where UPPER(BadgeNumber) like UPPER(?) "
                                 "escape '\\' ) ) "),
                  {SqlText(QStringLiteral("%") + like + QStringLiteral("%"))});
    }
    if (f.EventID != 0)
        lines.Add(QStringLiteral("  ( EventID = ?)"), {SqlInt(f.EventID)});
    if (f.LocationID != 0)
        lines.Add(QStringLiteral("  ( LocationID = ?)"), {SqlInt(f.LocationID)});
    if (f.FamilyID != 0)
        lines.Add(QStringLiteral("  ( ID in ( select VendorEventOrderID from tblVendorEventOrderItem where StockID in ( "
                                 "select StockID from tblStockFamilyItem where FamilyID = ? ) ) ) "),
                  {SqlInt(f.FamilyID)});
    if (f.DateCreatedFrom > 1)
        lines.Add(QStringLiteral("  ( DateCreated >= ? ) "), {SqlDate(f.DateCreatedFrom)});
    // The upper bound is exclusive, the lower one inclusive, so adjoining periods do not share an
    // order. Values up to 1 count as not set.
    if (f.DateCreatedTo > 1)
        lines.Add(QStringLiteral("  ( DateCreated < ? ) "), {SqlDate(f.DateCreatedTo)});
    if (!f.OrderStates.IsEmpty())
        lines.Add(QStringLiteral("  ( OrderState in (") + f.OrderStates.GetAsString() + QStringLiteral(") ) "));
}

void TfltVendorEventOrder::Clear() {
    ExcludedIDs.clear();
    VendorClerkID = EventID = LocationID = FamilyID = 0;
    BadgeNumber.clear();
    DateCreatedFrom = DateCreatedTo = 0;
    OrderStates.Clear();
}

TmgrVendorEventOrder::TmgrVendorEventOrder() : TKindManager(VendorEventOrderRef) {}

// Decides in memory whether an order belongs in this list, by the rules of GetWhereFilterSQL, and
// adds a copy if it does. An object of another type is ignored.
void TmgrVendorEventOrder::LoadFromReferenceObject(const TBASEObject* object) {
    auto* src = dynamic_cast<const TVendorEventOrder*>(object);
    if (!src)
        return;
    auto* o = const_cast<TVendorEventOrder*>(src);
    const TfltVendorEventOrder& f = Filter;
    if (!f.ExcludedIDs.isEmpty() && IDInList(o->ID, f.ExcludedIDs))
        return;
    if (f.VendorClerkID != 0 && o->VendorClerkID != f.VendorClerkID)
        return;
    // Matches any part of the badge number regardless of case, as the SQL condition does with
    // UPPER and surrounding % signs.
    if (!f.BadgeNumber.isEmpty() && !o->GetVendorClerk().BadgeNumber.contains(f.BadgeNumber, Qt::CaseInsensitive))
        return;
    if (f.EventID != 0 && o->EventID != f.EventID)
        return;
    if (f.LocationID != 0 && o->LocationID != f.LocationID)
        return;
    if (f.FamilyID != 0) {
        o->ensureSubjects();
        bool member = false;
        // The family's stocks are fetched once per order, before the walk, and then compared with
        // each live line. One matching line is enough.
        const auto ids = venue::QueryColumn(*o->DB, QStringLiteral("select StockID from tblStockFamilyItem where FamilyID = ?"),
                                            {SqlInt(f.FamilyID)});
        eachLive<TVendorEventOrderItem>(*o->Items, [&](TVendorEventOrderItem* i) {
            for (const QVariant& v : ids)
                member = member || v.toInt() == i->OrderQuantity.Stock->ID;
        });
        if (!member)
            return;
    }
    if (f.DateCreatedFrom > 1 && f.DateCreatedFrom > o->DateCreated)
        return;
    // Written as a negated comparison to keep the bound exclusive: an order created exactly at
    // DateCreatedTo is left out.
    if (f.DateCreatedTo > 1 && !(f.DateCreatedTo > o->DateCreated))
        return;
    if (!f.OrderStates.IsEmpty() && !f.OrderStates.Has(o->OrderState))
        return;
    Add()->Assign(o);
}

TVendorEventOrder* TmgrVendorEventOrder::ObjectByOrderNumber(const QString& number) {
    return LoadedFirstWhere([&](const TVendorEventOrder& o) { return o.OrderNumber == number; });
}

void TmgrVendorEventOrder::AssignCompact(const TmgrVendorEventOrder& source) {
    Clear();
    // The orders are gathered under the source's lock and copied after it is released, because
    // ensureSubjects may have to load their lines.
    std::vector<TVendorEventOrder*> orders;
    {
        auto g = source.LockList();
        for (const auto& o : source.GetList())
            if (!o->IsRemoved())
                orders.push_back(static_cast<TVendorEventOrder*>(o.get()));
    }
    for (TVendorEventOrder* from : orders) {
        TVendorEventOrder* copy = Add();
        copy->Assign(from);
        from->ensureSubjects();
        copy->ensureSubjects();
        for (int i = 0; i < from->Items->GetCount(); ++i) {
            TVendorEventOrderItem* line = from->Items->GetItem(i);
            if (line->IsRemoved())
                continue;
            TVendorEventOrderItem* l = copy->Items->Add();
            l->Assign(line);
            // Ties the copied line to the copied order, so that its taxes and its saving follow
            // the copy.
            l->VendorEventOrder = copy;
        }
    }
}

bool VendorClerkNameExists(qint32 id, const QString& fullName) {
    TVendorClerk probe;
    return ReferredValueExistsElsewhere(*probe.DB, QStringLiteral("ClerkID"), QStringLiteral("tblClerk"), QStringLiteral("FullName"),
                                        SqlText(fullName), id);
}

bool VendorEventOrderNumberExists(qint32 id, const QString& number) {
    TVendorEventOrder probe;
    TSQLStrings where;
    where.Add(QStringLiteral("( OrderNumber = ?)"), {SqlText(number)});
    where.Add(QStringLiteral("and (ID <> ?)"), {SqlInt(id)});
    return probe.DB->DataInstancesWhereSQL(where) > 0;
}

// The number of the newest order by creation date and, among equal dates, of the one with the
// highest ID. This need not be the highest number in use. With no orders the result is empty, and
// GenerateUniqueOrderNumber then starts from "0".
QString VendorEventOrderLastOrderNumber() {
    TVendorEventOrder probe;
    return venue::QueryScalar(*probe.DB,
                              QStringLiteral("select OrderNumber from tblVendorEventOrder where ID in ( "
                                             "select max(ID) from tblVendorEventOrder where DateCreated in ( "
                                             "select max(DateCreated) from tblVendorEventOrder ) )"))
        .toString();
}

// Declares the tables before the reference managers are made. Calling it again keeps managers that
// already exist, so pointers to them stay valid.
void InstallVendingKinds() {
    DeclareOwnTable(TVendingWorkstation::Kind().Table());
    DeclareOwnTable(TVendingCategory::Kind().Table());
    DeclareOwnTable(TVendorType::Kind().Table());
    // The categories a vendor type carries and the commission group of each
    // (read by the commission procedure too).
    InstallVendorTypeCategoryKind();
    DeclareOwnTable(TVendorClerk::Kind().Table());
    DeclareOwnTable(TVendorEventOrder::Kind().Table());
    DeclareOwnTable(TVendorEventOrderItem::Kind().Table());
    DeclareOwnTable(TVendorEventOrderTransaction::Kind().Table());
    auto make = [](auto*& ref) {
        if (!ref) {
            ref = new std::remove_pointer_t<std::remove_reference_t<decltype(ref)>>();
            ref->SetAsReference();
        }
    };
    make(VendingWorkstationRef);
    make(VendingCategoryRef);
    make(VendorTypeRef);
    make(VendorClerkRef);
    make(VendorEventOrderRef);
}

// Deletes the managers in the reverse of the order in which they were made. Each pointer is set to
// null so that later calls see that the kind is gone and InstallVendingKinds can make a new
// manager. Rows handed out by these managers must not be used afterwards.
void RemoveVendingKinds() {
    delete VendorEventOrderRef;
    VendorEventOrderRef = nullptr;
    delete VendorClerkRef;
    VendorClerkRef = nullptr;
    delete VendorTypeRef;
    VendorTypeRef = nullptr;
    delete VendingCategoryRef;
    VendingCategoryRef = nullptr;
    delete VendingWorkstationRef;
    VendingWorkstationRef = nullptr;
}

} // namespace objects::suites
