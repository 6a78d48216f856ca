#include "objects/stock/stockfamilyitem.h"

#include "objects/stock/stockfamily.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

TStockFamilyItem::TStockFamilyItem() {
    DB = std::make_unique<TStockFamilyItemDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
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

void TStockFamilyItem::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TStockFamilyItem*>(source)) {
        if (!Family)
            Family = s->Family;
        Stub.Assign(&s->Stub);
        stubRead_ = s->stubRead_;
    }
}

void TStockFamilyItem::Clear() {
    TBASEObject::Clear();
    Stub.Clear();
    stubRead_ = 0;
}

void TStockFamilyItemDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("FamilyID"));
    lines.Add(QStringLiteral("StockID"));
}

void TStockFamilyItemDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    auto* i = static_cast<TStockFamilyItem*>(OwnerObject());
    lines.AddValue(SqlInt(i->Family ? i->Family->ID : 0));
    lines.AddValue(SqlInt(i->Stub.ID));
}

void TStockFamilyItemDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* i = static_cast<TStockFamilyItem*>(OwnerObject());
    i->Stub.Clear();
    // The stub is read once the rows are (no second statement meanwhile).
    i->Stub.ID = query.FieldByName(QStringLiteral("StockID")).AsInteger();
}

void TStockFamilyItemDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrStockFamilyItem*>(OwnerManager())->Add()->DB->LoadObject(query);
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

void TStockFamilyItemDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Add(QStringLiteral("update ") + kStockFamilyItemTable + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" Code = 'DELETED' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject()->ID)});
}

TmgrStockFamilyItem::TmgrStockFamilyItem() {
    DB = std::make_unique<TStockFamilyItemDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

TStockFamilyItem* TmgrStockFamilyItem::Add() {
    TStockFamilyItem* i = TBASEObjectManagerOf<TStockFamilyItem>::Add();
    i->Family = Filter.Family;
    return i;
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
