#include "objects/venue/pricelevel.h"

#include "framework/app/appmgr.h"
#include "framework/db/schema.h"

using namespace framework::db;

namespace objects {

TmgrPriceLevel* PriceLevelRef = nullptr;

bool CorporateApplication() {
    return framework::AppMgr && framework::AppMgr->GetApplicationType() == framework::atOrvaneCorporate;
}

TPriceLevel::TPriceLevel() {
    DB = std::make_unique<TPriceLevelDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = PriceLevelRef;
    LoadFromReferenceFlag = PriceLevelRef != nullptr;
}

void TPriceLevel::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TPriceLevel*>(source))
        Description = s->Description;
}

void TPriceLevel::Clear() {
    TBASEObject::Clear();
    Description.clear();
}

void TPriceLevelDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("Description"));
}

void TPriceLevelDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.AddValue(SqlText(static_cast<TPriceLevel*>(OwnerObject())->Description));
}

void TPriceLevelDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    static_cast<TPriceLevel*>(OwnerObject())->Description = query.FieldByName(QStringLiteral("Description")).AsString();
}

void TPriceLevelDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrPriceLevel*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TPriceLevelDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("  ID BETWEEN 1 and ?"), {SqlInt(CorporateApplication() ? 48 : 10)});
}

TmgrPriceLevel::TmgrPriceLevel() {
    DB = std::make_unique<TPriceLevelDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = PriceLevelRef;
    LoadFromReferenceFlag = PriceLevelRef != nullptr;
    ReferenceName = QStringLiteral("PRICELEVEL");
}

void TmgrPriceLevel::LoadFromReferenceObject(const TBASEObject* object) {
    auto* p = dynamic_cast<const TPriceLevel*>(object);
    if (!p || p->ID < 1 || p->ID > (CorporateApplication() ? 50 : 10))
        return;
    Add()->Assign(p);
}

TPriceLevel* TmgrPriceLevel::ObjectByCode(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TPriceLevel*>(o.get())->Description == text)
            return static_cast<TPriceLevel*>(o.get());
    return nullptr;
}

void LoadPriceLevel(TPriceLevel& level, qint32 id) {
    level.Clear();
    if (id == 0 || !PriceLevelRef)
        return;
    auto g = PriceLevelRef->LockList();
    if (TBASEObject* found = PriceLevelRef->ObjectByID(id))
        level.Assign(found);
    else
        level.ID = id;
}

void ReadPriceLevels() {
    if (PriceLevelRef)
        PriceLevelRef->Load();
}

void InstallPriceLevelKind() {
    DeclareTable({kPriceLevelTable, {{QStringLiteral("Description"), TColumnKind::Text, 50}}, {}});
    if (!PriceLevelRef) {
        PriceLevelRef = new TmgrPriceLevel();
        PriceLevelRef->SetAsReference();
    }
}

void RemovePriceLevelKind() {
    delete PriceLevelRef;
    PriceLevelRef = nullptr;
}

} // namespace objects
