#include "objects/stock/stockstockfamily.h"

#include "framework/db/director.h"
#include "objects/venue/fieldname.h"

using namespace framework::db;

namespace objects {

namespace {
// A copy of the family out of the reference as it stands: no statement
// runs, so rows being read are not cut short.
void familyFromReference(TStockFamily& family, qint32 id) {
    family.Clear();
    family.ID = id;
    if (id == 0 || !StockFamilyRef)
        return;
    auto g = StockFamilyRef->LockList();
    if (TBASEObject* found = StockFamilyRef->ObjectByID(id)) {
        family.Assign(found);
        family.DB->SetLoaded();
    }
}
} // namespace

TStockStockFamily::TStockStockFamily() {
    DB = std::make_unique<TStockStockFamilyDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

void TStockStockFamily::Clear() {
    TBASEObject::Clear();
    Stock = nullptr;
    Family.Clear();
}

void TStockStockFamily::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TStockStockFamily*>(source)) {
        Stock = s->Stock;
        Family.Assign(&s->Family);
    }
}

void TStockStockFamily::Save() {
    const qint32 stockID = Stock ? Stock->ID : 0;
    const qint32 familyID = Family.ID;
    if (stockID == 0 || familyID == 0 || Family.StockAssignedByInheritance(stockID))
        return;
    auto* d = dynamic_cast<TQtDatabaseDirector*>(DB->DatabaseDirector());
    if (!d)
        return;
    const TSqlValues pair{SqlInt(stockID), SqlInt(familyID)};
    auto look = d->Run(QStringLiteral("select * from tblStockFamilyStock where StockID = ? and StockFamilyID = ?"), pair);
    if (!look || !look->IsSuccessful())
        return;
    const bool linked = !look->GetEOF();
    look.reset();
    if (IsRemoved() && linked)
        d->Run(QStringLiteral("delete from tblStockFamilyStock where StockID = ? and StockFamilyID = ?"), pair);
    else if (!IsRemoved() && !linked)
        d->Run(QStringLiteral("insert into tblStockFamilyStock(StockID, StockFamilyID) VALUES(?, ?)"), pair);
}

void TStockStockFamilyDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("FamilyID"));
    lines.Add(QStringLiteral("StockID"));
}

void TStockStockFamilyDB::SetObjectStrings(TSQLStrings& lines) {
    auto* m = static_cast<TStockStockFamily*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(m->Family.ID));
    lines.AddValue(SqlInt(m->Stock ? m->Stock->ID : 0));
}

void TStockStockFamilyDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* m = static_cast<TStockStockFamily*>(OwnerObject());
    familyFromReference(m->Family, FieldByLatin1Name(query, "FamilyID").AsInteger());
}

void TStockStockFamilyDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrStockStockFamily*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TStockStockFamilyDB::GetSelectSQL(TSQLStrings& lines) {
    // The rows take their families out of the reference, read before the select runs.
    if (StockFamilyRef)
        StockFamilyRef->Load();
    GetSelectSQLFromFields(lines);
}

void TStockStockFamilyDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrStockStockFamily*>(OwnerManager());
    if (!m)
        return;
    if (m->Filter.Family)
        lines.Add(QStringLiteral("  FamilyID = ?"), {SqlInt(m->Filter.Family->ID)});
    if (m->Filter.Stock)
        lines.Add(QStringLiteral("  StockID = ?"), {SqlInt(m->Filter.Stock->ID)});
}

void TStockStockFamilyDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("update ") + kStockFamilyItemTable + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" Code = 'DELETED' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject()->ID)});
}

TmgrStockStockFamily::TmgrStockStockFamily() {
    DB = std::make_unique<TStockStockFamilyDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

TStockStockFamily* TmgrStockStockFamily::Add() {
    TStockStockFamily* m = TBASEObjectManagerOf<TStockStockFamily>::Add();
    m->Stock = Filter.Stock;
    return m;
}

void TmgrStockStockFamily::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* m = dynamic_cast<const TStockStockFamily*>(object))
        Add()->Assign(m);
}

TStockStockFamily* TmgrStockStockFamily::ObjectByFamilyID(qint32 familyID) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TStockStockFamily*>(o.get())->Family.ID == familyID)
            return static_cast<TStockStockFamily*>(o.get());
    return nullptr;
}

TStockStockFamily* TmgrStockStockFamily::ObjectByFamily(const TBASEObject* family) {
    return family ? ObjectByFamilyID(family->ID) : nullptr;
}

TStockStockFamily* TmgrStockStockFamily::ObjectByDepartment(const TBASEObject* department) {
    if (!department)
        return nullptr;
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TStockStockFamily*>(o.get())->Family.DepartmentID == department->ID)
            return static_cast<TStockStockFamily*>(o.get());
    return nullptr;
}

} // namespace objects
