/*
 * Maps general-ledger codes to their table and provides the shared list of them. Kind() ties the
 * fields to columns, TGLCodeDB narrows a list's query by the manager's filter, and Matches applies
 * the same filter to objects in memory. InstallGLCodeKind must run before GLCodeRef is used.
 */
#include "objects/venue/glcode.h"

#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

// Null until InstallGLCodeKind and again after RemoveGLCodeKind.
TmgrGLCode* GLCodeRef = nullptr;

const TKindDecl<TGLCode>& TGLCode::Kind() {
    using G = TGLCode;
    static const TKindDecl<G> k{kGLCodeTable,
                                {Column<&G::Code>("Code"), Column<&G::Description>("Description"),
                                 Column<&G::SubContractor>("SubContractor"), Column<&G::NoAdjustments>("NoAdjustments"),
                                 Column<&G::NoCoupons>("NoCoupons")}};
    return k;
}

TGLCode::TGLCode() : TKindObject(GLCodeRef) { GUI->ShowRemovedAsInactive = true; }

bool TGLCode::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* g = dynamic_cast<const TGLCode*>(other);
    return g && g->Code == Code;
}

void TGLCodeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    // Only a load through a TmgrGLCode has a filter; with another owner or none the lines stay
    // empty.
    if (auto* m = dynamic_cast<TmgrGLCode*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrGLCode::TmgrGLCode() : TKindManager(GLCodeRef) {
    GUI->ShowRemovedAsInactive = true;
    ReferenceName = QStringLiteral("GLCODE");
}

// The in-memory twin of GetWhereFilterSQL; change both together.
bool TmgrGLCode::Matches(const TGLCode& g) const { return Filter.IDList.isEmpty() || NumberInList(g.ID, Filter.IDList); }

TGLCode* TmgrGLCode::ObjectByCode(const QString& text) {
    return LoadedFirstWhere([&](const TGLCode& g) { return g.Code == text; });
}

bool GLCodeNameExists(qint32 id, const QString& code) {
    // The probe is never saved; it only lends its DB for the query.
    TGLCode probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Code"), SqlText(code), id);
}

void InstallGLCodeKind() {
    DeclareKindTable<TGLCode>();
    MakeReference<TmgrGLCode>(GLCodeRef);
}

void RemoveGLCodeKind() {
    delete GLCodeRef;
    // Nulled so that a second removal deletes nothing.
    GLCodeRef = nullptr;
}

} // namespace objects::venue
