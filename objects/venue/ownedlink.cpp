/*
 * Turns link rows into objects and back for every link kind, with the table's columns and the
 * meaning of the flag taken from a TLinkSpec. Reading has two stages: NextObject and LoadObject
 * set IDs and the flag while rows come in, then ObjectsLoaded has the links load the objects they
 * name.
 */
#include "objects/venue/ownedlink.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TLinkBase::TLinkBase(const TLinkSpec& spec) : spec_(&spec) {}

void TLinkBase::Save() {
    // Marked before the base Save, so that this same save treats the link as removed.
    if (spec_->flagInMemory && !Flag)
        SetRemoved();
    TBASEObject::Save();
}

void TLinkBase::Load() {
    TBASEObject::Load();
    ResolveOwned();
}

void TLinkBase::ResolveOwned() {
    TBASEObject& linked = LinkedObject();
    // ID 0 names no row, and an object already loaded is not read again, so repeated calls are
    // harmless.
    if (linked.ID != 0 && linked.DB && !linked.DB->IsLoaded())
        linked.Load();
}

void TLinkDB::ObjectsLoaded() {
    TBASEObjectManager* m = OwnerManager();
    if (!m)
        return;
    auto g = m->LockList();
    for (const auto& o : m->GetList())
        if (auto* l = dynamic_cast<TLinkBase*>(o.get()))
            l->ResolveOwned();
}

QString TLinkBase::DisplayString() const {
    if (spec_->flagInMemory)
        return Flag ? QStringLiteral("Y") : QStringLiteral("N");
    return LinkedObject().DisplayString();
}

void TLinkDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(spec_->ownerColumn);
    lines.Add(spec_->linkedColumn);
    if (!spec_->flagColumn.isEmpty())
        lines.Add(spec_->flagColumn);
}

void TLinkDB::SetObjectStrings(TSQLStrings& lines) {
    auto* l = static_cast<TLinkBase*>(OwnerObject());
    lines.Clear();
    // Values pair with the columns of SetFieldStrings by position: owner, linked, then the flag if
    // stored.
    lines.AddValue(SqlInt(l->OwnerID()));
    lines.AddValue(SqlInt(l->LinkedObject().ID));
    if (!spec_->flagColumn.isEmpty())
        lines.AddValue(SqlBool(l->Flag));
}

void TLinkDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* l = static_cast<TLinkBase*>(OwnerObject());
    TBASEObject& linked = l->LinkedObject();
    linked.Clear();
    if (linked.DB)
        linked.DB->DirectorCode = DirectorCode;
    // Set after Clear, which would wipe it.
    linked.ID = query.FieldByName(spec_->linkedColumn).AsInteger();
    if (spec_->flagInMemory)
        l->Flag = true;
    else if (!spec_->flagColumn.isEmpty())
        l->Flag = query.FieldByName(spec_->flagColumn).AsBoolean();
}

void TLinkDB::NextObject(TBASEQuery& query) {
    // The row goes to the new link's own companion, since LoadObject casts its owner to a link and
    // here the owner is the manager.
    if (TBASEObject* o = OwnerManager()->AddObject())
        o->DB->LoadObject(query);
}

void TLinkDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (FilterOwner)
        if (auto owner = FilterOwner())
            lines.Add(QStringLiteral("  ( ") + spec_->ownerColumn + QStringLiteral(" = ?)"), {SqlInt(*owner)});
}

void TLinkDB::GetOrderSQL(TSQLStrings& lines) {
    if (spec_->orderColumn.isEmpty())
        return;
    lines.Add(QStringLiteral("ORDER BY"));
    lines.Add(QStringLiteral("  ") + spec_->orderColumn);
}

} // namespace objects::venue
