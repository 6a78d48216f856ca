/*
 * Keeps a shared list of stock categories and copies single ones out of it for the kinds that name
 * a category. ReadStockCategories fills the list and LoadStockCategory then searches it without a
 * query, so the list has to be read first.
 */
#include "objects/venue/stockcategory.h"

#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrStockCategory* StockCategoryRef = nullptr;

const TKindDecl<TStockCategory>& TStockCategory::Kind() {
    using C = TStockCategory;
    static const TKindDecl<C> k{kStockCategoryTable,
                                {Column<&C::LogicalID>("LogicalID"), Column<&C::Description>("Description")}};
    return k;
}

TStockCategory::TStockCategory() : TKindObject(StockCategoryRef) { GUI->ShowRemovedAsInactive = true; }

bool TStockCategory::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* c = dynamic_cast<const TStockCategory*>(other);
    // Only the logical number counts and the key is ignored; the lookup by "NONID" relies on this.
    return c && c->LogicalID == LogicalID;
}

TmgrStockCategory::TmgrStockCategory() : TKindManager(StockCategoryRef) { ReferenceName = QStringLiteral("CATEGORY"); }

void LoadStockCategory(TStockCategory& category) {
    if (!StockCategoryRef)
        return;
    // Held until the copy is done, as found points into the shared list.
    auto g = StockCategoryRef->LockList();
    TBASEObject* found = nullptr;
    // A nonzero ID decides alone: if it is unknown, the logical number is not tried.
    if (category.ID != 0)
        found = StockCategoryRef->ObjectByID(category.ID);
    else if (category.MatchByKey)
        found = StockCategoryRef->ObjectByObject(&category, QStringLiteral("NONID"));
    if (found) {
        // The caller's own setting is put back after Assign.
        const bool matchByKey = category.MatchByKey;
        category.Assign(found);
        category.MatchByKey = matchByKey;
    }
}

void ReadStockCategories() {
    if (StockCategoryRef)
        StockCategoryRef->Load();
}

// The probe must come with ID 0, or LoadStockCategory searches by that ID instead.
void FindStockCategoryByLogicalID(TStockCategory& probe, qint32 logicalID) {
    ReadStockCategories();
    probe.LogicalID = logicalID;
    probe.MatchByKey = true;
    LoadStockCategory(probe);
}

void InstallStockCategoryKind() {
    // The stock folder's category kind owns the table; this view reads two
    // of its columns.
    DeclareBorrowedColumns(TStockCategory::Kind().Table());
    MakeReference<TmgrStockCategory>(StockCategoryRef);
}

void RemoveStockCategoryKind() {
    delete StockCategoryRef;
    StockCategoryRef = nullptr;
}

} // namespace objects::venue
