/*
 * Maps units of measure to their table and fills in names that were left blank. The column
 * declarations send both names through the getters, so a save or a copy writes the fallback out as
 * real text, while the fields of the source object stay as they are. Lookups go through the shared
 * UniitRef, which InstallUniitKind sets up and RemoveUniitKind resets to null.
 */
#include "objects/venue/uniit.h"

#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrUniit* UniitRef = nullptr;

const TKindDecl<TUniit>& TUniit::Kind() {
    static const TKindDecl<TUniit> k = [] {
        using U = TUniit;
        auto description = Column<&U::Description>("Description");
        description.value = [](const U& u) { return SqlText(u.GetDescription()); };
        description.copy = [](U& to, const U& from) { to.Description = from.GetDescription(); };
        auto plural = Column<&U::PluralDescription>("PluralDescription");
        plural.value = [](const U& u) { return SqlText(u.GetPluralDescription()); };
        plural.copy = [](U& to, const U& from) { to.PluralDescription = from.GetPluralDescription(); };
        return TKindDecl<U>{kUniitTable,
                            {description, plural, Column<&U::Symbol>("Symbol", 10), Column<&U::IsLocked>("IsLocked"),
                             Column<&U::LogicalID>("LogicalID")}};
    }();
    return k;
}

TUniit::TUniit() : TKindObject(UniitRef) {}

QString TUniit::GetDescription() const { return Description.isEmpty() ? QStringLiteral("unit") : Description; }

// Builds on GetDescription: "Box" without a plural gives "Box(s)", and a unit with neither name
// gives "unit(s)".
QString TUniit::GetPluralDescription() const {
    return PluralDescription.isEmpty() ? GetDescription() + QStringLiteral("(s)") : PluralDescription;
}

// Compares the stored names, not the getters' results, so a blank unit does not match one actually
// named "unit". Null or another kind gives false.
bool TUniit::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* u = dynamic_cast<const TUniit*>(other);
    return u && u->Description == Description;
}

// The row stays in the table and only its description is overwritten.
void TUniitDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("update ") + TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" Description = 'DELETED' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject() ? OwnerObject()->ID : 0)});
}

TmgrUniit::TmgrUniit() : TKindManager(UniitRef) {}

// Searches by the getter, so the text "unit" also finds a unit without a name.
TUniit* TmgrUniit::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const TUniit& u) { return u.GetDescription() == text; });
}

void TUniitQuantity::Assign(const TUniitQuantity& other) {
    Unit.Assign(&other.Unit);
    Quantity = other.Quantity;
    Cost = other.Cost;
}

TUniit* UniitItem() { return UniitRef ? UniitRef->ObjectByDescription(QStringLiteral("Each")) : nullptr; }

bool UniitNameExists(qint32 id, const QString& description) {
    // The probe is never filled; it only lends its DB to the query.
    TUniit probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

void InstallUniitKind() {
    DeclareKindTable<TUniit>();
    MakeReference<TmgrUniit>(UniitRef);
}

void RemoveUniitKind() {
    delete UniitRef;
    // Without the reset UniitItem would follow a deleted manager instead of returning null.
    UniitRef = nullptr;
}

} // namespace objects::venue
