/*
 * Holds the shared list of price levels and copies single levels out of it by number.
 * InstallPriceLevelKind makes the list, ReadPriceLevels fills it, and LoadPriceLevel copies from
 * whatever it holds at that moment. PriceLevelRef is null before installing and after removal,
 * which both readers test for.
 */
#include "objects/venue/pricelevel.h"

#include "framework/app/appmgr.h"
#include "framework/db/schema.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

TmgrPriceLevel* PriceLevelRef = nullptr;

bool CorporateApplication() {
    // False while there is no AppMgr, so the smaller range of 1 to 10 applies then.
    return framework::AppMgr && framework::AppMgr->GetApplicationType() == framework::atOrvaneCorporate;
}

const TKindDecl<TPriceLevel>& TPriceLevel::Kind() {
    static const TKindDecl<TPriceLevel> k{kPriceLevelTable, {Column<&TPriceLevel::Description>("Description")}};
    return k;
}

TPriceLevel::TPriceLevel() : TKindObject(PriceLevelRef) { GUI->ShowRemovedAsInactive = true; }

void TPriceLevelDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("  ID BETWEEN 1 and ?"), {SqlInt(CorporateApplication() ? 48 : 10)});
}

TmgrPriceLevel::TmgrPriceLevel() : TKindManager(PriceLevelRef) {
    GUI->ShowRemovedAsInactive = true;
    ReferenceName = QStringLiteral("PRICELEVEL");
}

bool TmgrPriceLevel::Matches(const TPriceLevel& level) const {
    // Level 0 never matches; 10 always does, 11 only on a corporate site.
    return level.ID >= 1 && level.ID <= (CorporateApplication() ? 50 : 10);
}

TPriceLevel* TmgrPriceLevel::ObjectByCode(const QString& text) {
    return LoadedFirstWhere([&](const TPriceLevel& p) { return p.Description == text; });
}

void LoadPriceLevel(TPriceLevel& level, qint32 id) {
    level.Clear();
    if (id == 0 || !PriceLevelRef)
        return;
    // Held until Assign is done, because found is the list's own object. If the list lacks number
    // 12, the level keeps ID 12 alone, so the owner's number is not lost.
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
    DeclareKindTable<TPriceLevel>();
    MakeReference<TmgrPriceLevel>(PriceLevelRef);
}

void RemovePriceLevelKind() {
    delete PriceLevelRef;
    // Nulled so that a later LoadPriceLevel just leaves a cleared level.
    PriceLevelRef = nullptr;
}

} // namespace objects
