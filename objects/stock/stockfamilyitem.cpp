#include "objects/stock/stockfamilyitem.h"

#include "objects/stock/stockfamily.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

// The family is written, never read back: the list that reads the rows
// gives each its family (and a result may lack the column). The stub is
// cleared and given its ID as a row is read; it is read once the rows are
// (no second statement meanwhile).
const TKindDecl<TStockFamilyItem>& TStockFamilyItem::Kind() {
    using I = TStockFamilyItem;
    static const TKindDecl<I> k = [] {
        auto family = Owner<&I::Family>("FamilyID", ocKeepOwn);
        family.rule = crOptional;
        return TKindDecl<I>{kStockFamilyItemTable, {family, Reference<&I::Stub>("StockID")}, {}, {.deletedByCode = true}};
    }();
    return k;
}

TStockFamilyItem::TStockFamilyItem() : TKindObject(nullptr) {
    GUI->ShowRemovedAsInactive = true;
    Stub.NamedReferenceFlag = true;
    Stub.ReferenceName = kStockStubReferenceName;
}

TStock& TStockFamilyItem::GetStub() {
    if (Stub.ID != 0 && Stub.ID != stubRead_) {
        const qint32 id = Stub.ID;
        Stub.Load();
        if (Stub.ID == 0)
            Stub.ID = id;
        stubRead_ = id;
    }
    return Stub;
}

void TStockFamilyItemDB::ObjectsLoaded() {
    auto* m = dynamic_cast<TmgrStockFamilyItem*>(OwnerManager());
    if (!m)
        return;
    std::vector<TStockFamilyItem*> items;
    {
        auto g = m->LockList();
        for (const auto& o : m->GetList())
            items.push_back(static_cast<TStockFamilyItem*>(o.get()));
    }
    for (TStockFamilyItem* i : items)
        i->GetStub();
}

void TStockFamilyItemDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrStockFamilyItem*>(OwnerManager()); m && m->Filter.Family)
        lines.Add(QStringLiteral("  FamilyID = ?"), {SqlInt(m->Filter.Family->ID)});
}

TStockFamilyItem* TmgrStockFamilyItem::ObjectByStock(const TBASEObject* stock) {
    Load();
    return ObjectByStockStub(stock);
}

TStockFamilyItem* TmgrStockFamilyItem::ObjectByStockStub(const TBASEObject* stub) const {
    if (!stub)
        return nullptr;
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TStockFamilyItem*>(o.get())->Stub.ID == stub->ID)
            return static_cast<TStockFamilyItem*>(o.get());
    return nullptr;
}

TStockFamilyItem* TmgrStockFamilyItem::ObjectByCode(const QString&) {
    Load();
    return nullptr;
}

} // namespace objects
