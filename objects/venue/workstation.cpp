/*
 * Looks up workstations by name in the list that WorkstationRef manages, and inserts a row for a
 * computer that has none. InstallWorkstationKind has to run first: until then, and after
 * RemoveWorkstationKind, the lookups that go through the list answer id 0. A new row is saved
 * through a separate object, after which the list is marked for reload.
 */
#include "objects/venue/workstation.h"

#include "framework/db/schema.h"
#include "objects/venue/venuekind.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

TmgrWorkstation* WorkstationRef = nullptr;

namespace {
// Both sides of a comparison go through this, so "  Till   1 " and "till 1" compare equal.
QString simplifiedLower(const QString& s) { return s.simplified().toLower(); }
} // namespace

const TKindDecl<TWorkstation>& TWorkstation::Kind() {
    using W = TWorkstation;
    static const TKindDecl<W> k{kWorkstationTable,
                                {Column<&W::ComputerName>("ComputerName"), Column<&W::LanguageID>("LanguageID")},
                                {},
                                {.deletedByCode = true}};
    return k;
}

TWorkstation::TWorkstation() : TKindObject(WorkstationRef) {}

bool TWorkstation::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* w = dynamic_cast<const TWorkstation*>(other);
    // The cast yields null for a null pointer or an object of another type, and both count as no
    // match.
    return w && w->ComputerName == ComputerName;
}

TmgrWorkstation::TmgrWorkstation() : TKindManager(WorkstationRef) { ReferenceName = QStringLiteral("WORKSTATION"); }

TWorkstation* TmgrWorkstation::ObjectByCode(const QString& name) {
    Load();
    const QString wanted = simplifiedLower(name);
    auto g = LockList();
    // The first match in list order wins. The pointer still belongs to the list.
    for (const auto& o : GetList()) {
        auto* w = static_cast<TWorkstation*>(o.get());
        if (simplifiedLower(w->ComputerName) == wanted)
            return w;
    }
    return nullptr;
}

bool WorkstationNameExists(qint32 id, const QString& computerName) {
    TWorkstation probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("ComputerName"), SqlText(computerName), id);
}

qint32 WorkstationIDByName(const QString& name) {
    if (!WorkstationRef)
        return 0;
    // ObjectByCode drops its own lock on return, so this one covers the read of w->ID.
    auto g = WorkstationRef->LockList();
    TWorkstation* w = WorkstationRef->ObjectByCode(name);
    return w ? w->ID : 0;
}

TWorkstationIdentity FindOrAddWorkstation(const QString& computerName) {
    TWorkstationIdentity result;
    if (!WorkstationRef)
        return result;
    try {
        {
            auto g = WorkstationRef->LockList();
            if (TWorkstation* w = WorkstationRef->ObjectByCode(computerName)) {
                result.id = w->ID;
                result.languageID = w->LanguageID;
                return result;
            }
        }
        TWorkstation w;
        w.ComputerName = computerName;
        w.Save();
        // A save that leaves no positive ID counts as failed, since callers read id 0 as "no row".
        if (w.DB->IsSaveErr() || w.ID <= 0)
            return {};
        WorkstationRef->MarkForReload();
        result.id = w.ID;
        result.languageID = w.LanguageID;
    } catch (const std::exception&) {
        return {};
    }
    return result;
}

void InstallWorkstationKind() {
    // tblWorkstation is declared with the connection's own tables.
    MakeReference<TmgrWorkstation>(WorkstationRef);
}

void RemoveWorkstationKind() {
    delete WorkstationRef;
    WorkstationRef = nullptr;
}

} // namespace objects
