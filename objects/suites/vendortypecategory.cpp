/*
 * Keeps the list of stock categories that belongs to one vendor type: it reads the rows, answers
 * which categories are listed or active, and adds, restores or removes entries by comparing them
 * with stock categories. A load is limited to the owner by GetWhereFilterSQL and completed by
 * ObjectsLoaded. The methods that change the list only mark the entries and the list; writing them
 * to the table is left to a later save.
 */
#include "objects/suites/vendortypecategory.h"

#include <functional>
#include <set>

#include "framework/db/schema.h"
#include "objects/suites/suitecommon.h"
#include "objects/suites/suiteorderhelpers.h"
#include "objects/suites/vending.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::suites {

using detail::loadHeld;

// The category and the commission group are read as their IDs; the rest
// loads once the rows are read.
const TKindDecl<TVendorTypeCategory>& TVendorTypeCategory::Kind() {
    using C = TVendorTypeCategory;
    static const TKindDecl<C> k{kVendorTypeCategoryTable,
                                {Owner<&C::VendorType>("VendorTypeID"), Reference<&C::Category>("CategoryID", crPlain),
                                 Column<&C::CategoryActive>("CategoryActive"),
                                 Reference<&C::CommissionGroup>("CommissionGroupID", crPlain)},
                                {{}, {}, {}, {{QStringLiteral("VendorTypeID")}}}};
    return k;
}

TVendorTypeCategory::TVendorTypeCategory() : TKindObject(nullptr) {}

// A row brings only the IDs of its category and group. The test by logical number, the sort and
// DisplayString use the category's other fields, so loaded entries are ready for them only after
// this step.
void TVendorTypeCategoryDB::ObjectsLoaded() {
    EachRow<TVendorTypeCategory>(OwnerManager(), [&](TVendorTypeCategory* c) {
        loadHeld(c->Category, GetDirectorCode());
        loadHeld(c->CommissionGroup, GetDirectorCode());
    });
}

// With no list, or a list without a vendor type, no condition is added and the rows are not
// limited to one type.
void TVendorTypeCategoryDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrVendorTypeCategory*>(OwnerManager()); m && m->VendorType)
        lines.Add(QStringLiteral("  ( VendorTypeID = ?)"), {SqlInt(m->VendorType->ID)});
}

TmgrVendorTypeCategory::TmgrVendorTypeCategory(TVendorType* owner) : TKindManager(nullptr), VendorType(owner) {}

// Compares IDs, not pointers, so any object carrying the category's ID will do. Removed entries
// are found too; ImportCategories relies on that to bring them back.
TVendorTypeCategory* TmgrVendorTypeCategory::ObjectByCategory(const TBASEObject* category) const {
    if (!category)
        return nullptr;
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TVendorTypeCategory*>(o.get())->Category.ID == category->ID)
            return static_cast<TVendorTypeCategory*>(o.get());
    return nullptr;
}

QString TmgrVendorTypeCategory::GetCategoryIDList() const {
    QStringList ids;
    EachRow<TVendorTypeCategory>(this, [&](TVendorTypeCategory* c) { ids << QString::number(c->Category.ID); });
    return ids.join(QLatin1Char(','));
}

// Entries 4 (active) and 9 (inactive) give "4" here and "4,9" from GetCategoryIDList.
QString TmgrVendorTypeCategory::GetCategoryActiveIDList() const {
    QStringList ids;
    EachRow<TVendorTypeCategory>(this, [&](TVendorTypeCategory* c) {
        if (c->CategoryActive)
            ids << QString::number(c->Category.ID);
    });
    return ids.join(QLatin1Char(','));
}

void TmgrVendorTypeCategory::AddCategoryByLogicalID(qint32 logicalID) {
    bool present = false;
    EachRow<TVendorTypeCategory>(this, [&](TVendorTypeCategory* c) { present = present || c->Category.LogicalID == logicalID; });
    if (present)
        return;
    objects::TmgrStockCategory all;
    all.Filter.Clear();
    objects::TStockCategory* found = all.ObjectByLogicalID(logicalID);
    if (!found)
        return;
    TVendorTypeCategory* c = Add();
    c->VendorType = VendorType;
    c->Category.Assign(found);
    SetChanged();
}

void TmgrVendorTypeCategory::ImportCategories(const objects::TmgrStockCategory* categories) {
    if (!categories)
        return;
    // The pointers are gathered first, so that entries are added outside the walk over categories.
    std::vector<const objects::TStockCategory*> list;
    EachRow<objects::TStockCategory>(categories, [&](objects::TStockCategory* c) { list.push_back(c); });
    for (const objects::TStockCategory* cat : list) {
        if (TVendorTypeCategory* c = ObjectByCategory(cat)) {
            // A returning entry keeps its active mark and its commission group.
            if (c->IsRemoved())
                c->SetUnRemoved();
        } else {
            TVendorTypeCategory* n = Add();
            n->VendorType = VendorType;
            n->Category.Assign(cat);
            n->CategoryActive = false;
        }
    }
    SetChanged();
}

void TmgrVendorTypeCategory::ImportCategoriesExclusive(const objects::TmgrStockCategory* categories) {
    if (!categories)
        return;
    // Entries 5, 7 and 9 with a list of 7 and 8 first become 5, 7, 9 and 8; then 5 and 9 are
    // marked removed. An empty list removes every entry, while a null one changes nothing.
    ImportCategories(categories);
    std::set<qint32> ids;
    EachRow<objects::TStockCategory>(categories, [&](objects::TStockCategory* c) { ids.insert(c->ID); });
    EachRow<TVendorTypeCategory>(this, [&](TVendorTypeCategory* c) {
        if (!ids.count(c->Category.ID))
            c->SetRemoved();
    });
}

void TmgrVendorTypeCategory::SortByCategoryActiveAndDescription() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        auto* x = static_cast<const TVendorTypeCategory*>(a);
        auto* y = static_cast<const TVendorTypeCategory*>(b);
        // The active mark decides before the text: an active "Wine" comes before an inactive
        // "Beer".
        if (x->CategoryActive != y->CategoryActive)
            return x->CategoryActive ? -1 : 1;
        return x->Category.Description.compare(y->Category.Description, Qt::CaseInsensitive);
    });
}

void InstallVendorTypeCategoryKind() { DeclareOwnTable(TVendorTypeCategory::Kind().Table()); }

} // namespace objects::suites
