/*
 * Maps promotion items and their category links to two tables, and carries the links along when an
 * item is created, loaded, copied, saved or removed. The stock item is resolved in a second step,
 * once the item's own row has given its ID. The category list and its entries point back to the
 * item through PromoItem, which supplies the ID for the row filter and the owner column; load and
 * save therefore set it afresh. The list of category numbers is turned into entries by looking up
 * each new number first.
 */
#include "objects/venue/promoitem.h"

#include "framework/bo/managerthread.h"

#include <cmath>

#include "objects/venue/numberlinks.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrPromoItem* PromoItemRef = nullptr;

// ---- promotion items ---------------------------------------------------------

const TKindDecl<TPromoItem>& TPromoItem::Kind() {
    using P = TPromoItem;
    // The stock item is read once the rows are all read (ObjectsLoaded, or
    // Load of a single item); a copy reads it through the item's director.
    auto stock = Reference<&P::Stock>("StockID");
    // The director code is taken from the target item, not from the source, and is set before
    // Assign so that a read during or after the copy already uses it.
    stock.copy = [](P& to, const P& from) {
        to.Stock.DB->DirectorCode = to.DB->DirectorCode;
        to.Stock.Assign(&from.Stock);
    };
    auto amount = Column<&P::Amount>("Amount");
    // A non-finite amount becomes 0 only so that a value can be built;
    // TPromoItemDB::SetObjectStrings then refuses the whole statement, so that 0 is not stored.
    amount.value = [](const P& p) { return SqlAmount(std::isfinite(p.Amount) ? p.Amount : 0); };
    static const TKindDecl<P> k{
        kPromoItemTable,
        {Column<&P::LogicalID>("LogicalID"), Column<&P::Description>("Description"), stock, amount}};
    return k;
}

TPromoItem::TPromoItem() : TKindObject(PromoItemRef) { Stock.LoadFromReferenceFlag = false; }

TPromoItem::~TPromoItem() = default;

// Empties the list but keeps the manager itself, so pointers to Categories stay valid after a
// clear.
void TPromoItem::ClearRest() {
    if (Categories)
        Categories->ClearItems();
}

// The stock ID is known only after the base load has read the row, so the order matters.
void TPromoItem::Load() {
    TBASEObject::Load();
    ResolveOwned();
}

void TPromoItem::ResolveOwned() {
    // ID 0 means no stock item and leads to no read. The IsLoaded test lets ObjectsLoaded and Load
    // both come through here without reading the same stock twice.
    if (Stock.ID != 0 && !Stock.IsLoaded()) {
        Stock.DB->DirectorCode = DB->DirectorCode;
        Stock.Load();
    }
}

// Items match by number, not by row ID, so two items still at number 0 match each other. A null or
// an object of another type gives a null cast and no match.
bool TPromoItem::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* p = dynamic_cast<const TPromoItem*>(other);
    return p && p->LogicalID == LogicalID;
}

bool TPromoItem::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

// Makes a fresh list; one that was there before is destroyed, and pointers into it end with it.
void TPromoItem::CreateSubjects() {
    TBASEObject::CreateSubjects();
    Categories = std::make_unique<TmgrPromoItemCategory>();
    Categories->PromoItem = this;
}

void TPromoItem::DestroySubjects() {
    Categories.reset();
    TBASEObject::DestroySubjects();
}

// The filter binds the item's ID when the query is built, so the item must have its ID before its
// categories load.
void TPromoItem::LoadSubjects() {
    TBASEObject::LoadSubjects();
    if (!Categories)
        return;
    Categories->PromoItem = this;
    Categories->Load();
}

void TPromoItem::AssignSubjects(const TBASEObject* source) {
    TBASEObject::AssignSubjects(source);
    auto* s = dynamic_cast<const TPromoItem*>(source);
    // A source whose categories were never created leaves this item's own list as it is.
    if (!s || !s->Categories)
        return;
    if (!Categories) {
        CreateSubjects();
        // CreateSubjects is called directly here, so the state is set by hand to show that the
        // subjects now exist.
        SubjectState = sbActivated;
    }
    Categories->Assign(s->Categories.get());
    // Set after the copy, so the list names this item whatever the copy did to it.
    Categories->PromoItem = this;
}

void TPromoItem::SaveSubjects() {
    TBASEObject::SaveSubjects();
    if (!Categories)
        return;
    Categories->PromoItem = this;
    {
        // The lock covers only the loop; the block ends it before Save starts.
        auto g = Categories->LockList();
        for (const auto& o : Categories->GetList())
            static_cast<TPromoItemCategory*>(o.get())->PromoItem = this;
    }
    Categories->Save();
}

void TPromoItem::SetSubjectsNew() {
    TBASEObject::SetSubjectsNew();
    if (Categories)
        Categories->SetAllNew();
}

void TPromoItem::SetSubjectsRemoved() {
    TBASEObject::SetSubjectsRemoved();
    if (Categories)
        Categories->SetAllRemoved();
}

void TPromoItemDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    // Tests the raw field, because the column value has already turned NaN or infinity into 0.
    if (!std::isfinite(static_cast<TPromoItem*>(OwnerObject())->Amount))
        lines.Refuse(QStringLiteral("The promotion item's amount is not a number."));
}

void TPromoItemDB::ObjectsLoaded() {
    // Without a manager a single item is being read, and TPromoItem::Load resolves its stock
    // itself. With one, every item resolves its own Stock: stock IDs 5, 0 and 5 lead to two loads,
    // since the items do not share a copy.
    if (auto* m = OwnerManager()) {
        auto g = m->LockList();
        for (const auto& o : m->GetList())
            static_cast<TPromoItem*>(o.get())->ResolveOwned();
    }
}

TmgrPromoItem::TmgrPromoItem() : TKindManager(PromoItemRef) { ReferenceName = QStringLiteral("PROMOITEM"); }

// Puts a copy of the reference item into this list, then hands the reference item itself, not the
// copy, to the loader thread's update procedure when there is such a thread.
void TmgrPromoItem::LoadFromReferenceObject(const TBASEObject* object) {
    auto* p = dynamic_cast<const TPromoItem*>(object);
    if (!p)
        return;
    Add()->Assign(p);
    if (TManagerThread* thread = LoaderThread())
        thread->PerformUpdateProcedure(const_cast<TPromoItem*>(p));
}

TPromoItem* TmgrPromoItem::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const TPromoItem& p) { return p.Description == text; });
}

TPromoItem* TmgrPromoItem::ObjectByLogicalID(qint32 logicalID) {
    return LoadedFirstWhere([&](const TPromoItem& p) { return p.LogicalID == logicalID; });
}

void TmgrPromoItem::SortByDescription() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        if (!a || !b)
            return 0;
        // Compares by character code with case folded, not by the user's locale: "apple" comes
        // before "Banana", while "Émile" comes after "Zoe".
        return QString::compare(static_cast<const TPromoItem*>(a)->Description,
                                static_cast<const TPromoItem*>(b)->Description, Qt::CaseInsensitive);
    });
}

// ---- the categories of a promotion item ----------------------------------------------

const TKindDecl<TPromoItemCategory>& TPromoItemCategory::Kind() {
    using E = TPromoItemCategory;
    // The categories are copied while the rows are read: no second query then.
    static const TKindDecl<E> k{kPromoItemCategoryTable,
                                {Owner<&E::PromoItem>("PromoItemID"), StockCategoryColumn<&E::Category>()},
                                {{}, {}, {}, {{QStringLiteral("PromoItemID")}}}};
    return k;
}

void TPromoItemCategoryDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrPromoItemCategory*>(OwnerManager()); m && m->PromoItem)
        lines.Add(QStringLiteral("  ( PromoItemID = ?)"), {SqlInt(m->PromoItem->ID)});
}

// The order is by row ID, not by number, and GetLogicalIDList follows it: loaded categories with
// IDs 3 and 8 and numbers 40 and 12 are listed as 40, then 12.
void TPromoItemCategoryDB::GetOrderSQL(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("ORDER BY"));
    lines.Add(QStringLiteral("  CategoryID"));
}

namespace {
qint32 promoCategoryNumberOf(const TPromoItemCategory& e) { return e.Category.LogicalID; }
} // namespace

TPromoItemCategory* TmgrPromoItemCategory::ObjectByCategory(const TStockCategory& category) const {
    return FirstWhere([&](const TPromoItemCategory& e) { return e.Category.ID == category.ID; });
}

QString TmgrPromoItemCategory::GetLogicalIDList() const { return LinkNumberList<TPromoItemCategory>(*this, promoCategoryNumberOf); }

void TmgrPromoItemCategory::SetLogicalIDList(const QString& list) {
    // With entries 3 and 5 and the text "0,5,7", entry 3 is marked removed, 5 stays, 0 is passed
    // over and 7 goes to AddCategoryStubByID.
    SetLinkNumbers<TPromoItemCategory>(*this, ListNumbers(list), promoCategoryNumberOf, [&](qint32 n) {
        if (n != 0)
            AddCategoryStubByID(n);
    });
}

void TmgrPromoItemCategory::AddCategoryStubByID(qint32 logicalID) {
    // Tested before the look-up, so a number that is already linked costs no category search and
    // gets no second entry.
    if (LinksNumber<TPromoItemCategory>(*this, logicalID, promoCategoryNumberOf))
        return;
    TStockCategory probe;
    FindStockCategoryByLogicalID(probe, logicalID);
    if (probe.ID == 0)
        return; // no category of that number: no row linking category 0
    TPromoItemCategory* entry = Add();
    entry->PromoItem = PromoItem;
    entry->Category.Assign(&probe);
    entry->Category.MatchByKey = true;
    SetChanged();
}

// The probe is not loaded; it only lends its DB object for the query. The id names the row being
// edited, whose own description does not count as taken.
bool PromoItemNameExists(qint32 id, const QString& name) {
    TPromoItem probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(name), id);
}

bool PromoItemLogicalIDExists(qint32 id, qint32 logicalID) {
    TPromoItem probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

void InstallPromoItemKinds() {
    DeclareKindTable<TPromoItem>();
    DeclareKindTable<TPromoItemCategory>();
    TStockMiniDouble().Declare();
    MakeReference<TmgrPromoItem>(PromoItemRef);
}

// Setting the pointer to null makes a second call harmless, since deleting null does nothing.
void RemovePromoItemKinds() {
    delete PromoItemRef;
    PromoItemRef = nullptr;
}

} // namespace objects::venue
