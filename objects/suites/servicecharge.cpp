/*
 * Maps service charges and service descriptions to their tables and keeps one shared reference
 * list for each. InstallServiceKinds declares the tables and creates the lists; the lookup by
 * description goes through them until RemoveServiceKinds deletes them. Name checks and the search
 * for the default description query the database through temporary objects instead. Saving a
 * description marked as default first takes the mark from the stored others.
 */
#include "objects/suites/servicecharge.h"

#include "objects/venue/fieldname.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::suites {

TmgrServiceCharge* ServiceChargeRef = nullptr;
TmgrServiceDescription* ServiceDescriptionRef = nullptr;

TChargeType ChargeTypeFromChar(const QString& text) { return text == QLatin1String("F") ? ctFixed : ctPercent; }
// The type is a plain integer because SetChargeTypeAsInteger accepts any number; a value that is
// neither type gives an empty text here and in the two functions below.
QString ChargeTypeAsChar(int type) {
    return type == ctPercent ? QStringLiteral("P") : type == ctFixed ? QStringLiteral("F") : QString();
}
QString ChargeTypeAsString(int type) {
    return type == ctPercent ? QStringLiteral("Percent") : type == ctFixed ? QStringLiteral("Fixed") : QString();
}
QString ChargeValueAsString(int type, double percent, double fixed) {
    if (type == ctPercent)
        return FloatToNPlaceString(percent, 2) + QLatin1Char('%');
    if (type == ctFixed)
        return FloatToCurrencyString(fixed);
    return {};
}

// ---- service charges ------------------------------------------------------------

// The tax flags are 'Y'/'N' texts, set only by "Y".
const TKindDecl<TServiceCharge>& TServiceCharge::Kind() {
    using C = TServiceCharge;
    // Built once, on the first call, and shared afterwards. The first four columns come from
    // ChargeColumns, so a change there also reaches the other users of that template.
    static const TKindDecl<C> k{kServiceChargeTable,
                                Joined<C>({ChargeColumns<C>(),
                                           {Column<&C::ApplyTaxLevel1>("ApplyTaxLevel1", 1, crExactlyY, TColumnKind::Text),
                                            Column<&C::ApplyTaxLevel2>("ApplyTaxLevel2", 1, crExactlyY, TColumnKind::Text),
                                            Column<&C::ApplyTaxLevel3>("ApplyTaxLevel3", 1, crExactlyY, TColumnKind::Text),
                                            Column<&C::ApplyTaxLevel4>("ApplyTaxLevel4", 1, crExactlyY, TColumnKind::Text)}}),
                                {},
                                {.deletedByCode = true}};
    return k;
}

TServiceCharge::TServiceCharge() : TKindObject(ServiceChargeRef) { GUI->SetDisplayStringShort(); }

// The base class writes its statement lines first, then both values are checked whatever the
// charge type, because both columns are stored. An infinite or NaN percentage therefore refuses
// even a fixed charge.
void TServiceChargeDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    auto* c = static_cast<TServiceCharge*>(OwnerObject());
    CheckAmount(lines, c->PercentValue, QStringLiteral("A service charge's percentage"));
    CheckAmount(lines, c->FixedValue, QStringLiteral("A service charge's amount"));
}

TmgrServiceCharge::TmgrServiceCharge() : TKindManager(ServiceChargeRef) {}

TServiceCharge* TmgrServiceCharge::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const TServiceCharge& c) { return c.Description == text; });
}

// ---- service descriptions ------------------------------------------------------------

// The default mark is a 'Y'/'N' text, set only by "Y".
const TKindDecl<TServiceDescription>& TServiceDescription::Kind() {
    using D = TServiceDescription;
    static const TKindDecl<D> k{kServiceDescriptionTable,
                                {Column<&D::Description>("Description"),
                                 Column<&D::IsDefault>("IsDefault", 1, crExactlyY, TColumnKind::Text)},
                                {},
                                {.deletedByCode = true}};
    return k;
}

TServiceDescription::TServiceDescription() : TKindObject(ServiceDescriptionRef) { GUI->SetDisplayStringShort(); }

void TServiceDescription::Save() {
    // An unchanged default that already has an ID skips this step, so saving it again does not
    // rewrite the other descriptions.
    if (IsDefault && (DB->IsNew() || DB->IsChanged() || ID == 0))
        SetAsDefault();
    TBASEObject::Save();
}

// Clears the mark on the others only; this object's own flag is left to the caller. The local list
// has an unset filter, so it loads default and non-default descriptions alike.
void TServiceDescription::SetAsDefault() {
    TmgrServiceDescription all;
    all.Load();
    auto g = all.LockList();
    for (const auto& o : all.GetList()) {
        auto* d = static_cast<TServiceDescription*>(o.get());
        // A new description still has ID 0 and so matches no stored row; every stored one is then
        // cleared.
        if (d->ID == ID)
            continue;
        d->IsDefault = false;
        d->SetChanged();
        d->DB->SetChanged();
        // Calls the base Save directly, so the override above is not entered again for each row.
        d->TBASEObject::Save();
    }
}

// Filter value 1 binds true and 2 binds false; with 0 or another kind of manager no condition is
// added. MatchIsDefault applies the same rule in memory, so the two must be changed together.
void TServiceDescriptionDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrServiceDescription*>(OwnerManager()); m && (m->Filter.IsDefault == 1 || m->Filter.IsDefault == 2))
        lines.Add(QStringLiteral("  IsDefault = ?"), {SqlBool(m->Filter.IsDefault == 1)});
}

bool TfltServiceDescription::MatchIsDefault(const TServiceDescription& d) const {
    return IsDefault == 0 || (IsDefault == 1 && d.IsDefault) || (IsDefault == 2 && !d.IsDefault);
}

TmgrServiceDescription::TmgrServiceDescription() : TKindManager(ServiceDescriptionRef) {}

TServiceDescription* TmgrServiceDescription::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const TServiceDescription& d) { return d.Description == text; });
}

// The probe only lends its database object for the query. The given ID is left out of the search,
// so a charge can keep its own name when it is edited.
bool ServiceChargeNameExists(qint32 id, const QString& name) {
    TServiceCharge probe;
    return NameExistsElsewhere(*probe.DB, QStringLiteral("Description"), name, id);
}

bool ServiceDescriptionNameExists(qint32 id, const QString& name) {
    TServiceDescription probe;
    return NameExistsElsewhere(*probe.DB, QStringLiteral("Description"), name, id);
}

// Also null while the reference list does not exist, before installation or after removal.
TServiceDescription* ServiceDescriptionByDescription(const QString& name) {
    return ServiceDescriptionRef ? ServiceDescriptionRef->ObjectByDescription(name) : nullptr;
}

std::unique_ptr<TServiceDescription> DefaultServiceDescription(const TServiceDescription* customers) {
    auto out = std::make_unique<TServiceDescription>();
    // A description that has an ID but is not loaded is not copied; the search for the default
    // runs instead.
    if (customers && customers->ID != 0 && customers->DB->IsLoaded()) {
        out->Assign(customers);
        return out;
    }
    TmgrServiceDescription defaults;
    defaults.Filter.IsDefault = 1;
    defaults.Load();
    if (TServiceDescription* first = defaults.GetItem(0)) {
        // The list and its items end with this function, so the result is loaded as an object of
        // its own by ID.
        out->ID = first->ID;
        out->Load();
    }
    return out;
}

void InstallServiceKinds() {
    DeclareOwnTable(TServiceCharge::Kind().Table());
    DeclareOwnTable(TServiceDescription::Kind().Table());
    MakeReference<TmgrServiceCharge>(ServiceChargeRef);
    MakeReference<TmgrServiceDescription>(ServiceDescriptionRef);
}

// Pointers obtained earlier from these lists are invalid after this. The globals are set to null
// so that later lookups can test for it.
void RemoveServiceKinds() {
    delete ServiceChargeRef;
    ServiceChargeRef = nullptr;
    delete ServiceDescriptionRef;
    ServiceDescriptionRef = nullptr;
}

} // namespace objects::suites
