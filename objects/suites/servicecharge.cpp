#include "objects/suites/servicecharge.h"

#include "objects/venue/fieldname.h"

using namespace framework::db;

namespace objects::suites {

TmgrServiceCharge* ServiceChargeRef = nullptr;
TmgrServiceDescription* ServiceDescriptionRef = nullptr;

TChargeType ChargeTypeFromChar(const QString& text) { return text == QLatin1String("F") ? ctFixed : ctPercent; }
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

TServiceCharge::TServiceCharge() {
    DB = std::make_unique<TServiceChargeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->SetDisplayStringShort();
    ReferenceManager = ServiceChargeRef;
    LoadFromReferenceFlag = ServiceChargeRef != nullptr;
}

void TServiceCharge::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TServiceCharge*>(source)) {
        Description = s->Description;
        ChargeType = s->ChargeType;
        PercentValue = s->PercentValue;
        FixedValue = s->FixedValue;
        ApplyTaxLevel1 = s->ApplyTaxLevel1;
        ApplyTaxLevel2 = s->ApplyTaxLevel2;
        ApplyTaxLevel3 = s->ApplyTaxLevel3;
        ApplyTaxLevel4 = s->ApplyTaxLevel4;
    }
}

void TServiceCharge::Clear() {
    TBASEObject::Clear();
    Description.clear();
    ChargeType = ctPercent;
    PercentValue = FixedValue = 0;
    ApplyTaxLevel1 = ApplyTaxLevel2 = ApplyTaxLevel3 = ApplyTaxLevel4 = false;
}

void TServiceChargeDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"Description", "ChargeType", "PercentValue", "FixedValue", "ApplyTaxLevel1", "ApplyTaxLevel2",
                          "ApplyTaxLevel3", "ApplyTaxLevel4"})
        lines.Add(QString::fromLatin1(c));
}

void TServiceChargeDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    auto* c = static_cast<TServiceCharge*>(OwnerObject());
    CheckAmount(lines, c->PercentValue, QStringLiteral("A service charge's percentage"));
    CheckAmount(lines, c->FixedValue, QStringLiteral("A service charge's amount"));
    lines.AddValue(SqlText(c->Description));
    lines.AddValue(SqlText(c->GetChargeTypeAsChar()));
    lines.AddValue(SqlPlaces(c->PercentValue, 2));
    lines.AddValue(SqlPlaces(c->FixedValue, 2));
    for (bool b : {c->ApplyTaxLevel1, c->ApplyTaxLevel2, c->ApplyTaxLevel3, c->ApplyTaxLevel4})
        lines.AddValue(SqlBool(b));
}

void TServiceChargeDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* c = static_cast<TServiceCharge*>(OwnerObject());
    c->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    c->SetChargeTypeAsChar(query.FieldByName(QStringLiteral("ChargeType")).AsString());
    c->PercentValue = query.FieldByName(QStringLiteral("PercentValue")).AsFloat();
    c->FixedValue = query.FieldByName(QStringLiteral("FixedValue")).AsFloat();
    auto flag = [&](const char* column) { return FieldByLatin1Name(query, column).AsString() == QLatin1String("Y"); };
    c->ApplyTaxLevel1 = flag("ApplyTaxLevel1");
    c->ApplyTaxLevel2 = flag("ApplyTaxLevel2");
    c->ApplyTaxLevel3 = flag("ApplyTaxLevel3");
    c->ApplyTaxLevel4 = flag("ApplyTaxLevel4");
}

void TServiceChargeDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrServiceCharge*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TServiceChargeDB::GetAuditDeleteSQL(TSQLStrings& lines) { SoftDeleteLines(*this, lines); }

TmgrServiceCharge::TmgrServiceCharge() {
    DB = std::make_unique<TServiceChargeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = ServiceChargeRef;
    LoadFromReferenceFlag = ServiceChargeRef != nullptr;
}

void TmgrServiceCharge::LoadFromReferenceObject(const TBASEObject* object) {
    if (object)
        Add()->Assign(object);
}

TServiceCharge* TmgrServiceCharge::ObjectByDescription(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TServiceCharge*>(o.get())->Description == text)
            return static_cast<TServiceCharge*>(o.get());
    return nullptr;
}

// ---- service descriptions ------------------------------------------------------------

TServiceDescription::TServiceDescription() {
    DB = std::make_unique<TServiceDescriptionDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->SetDisplayStringShort();
    ReferenceManager = ServiceDescriptionRef;
    LoadFromReferenceFlag = ServiceDescriptionRef != nullptr;
}

void TServiceDescription::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TServiceDescription*>(source)) {
        Description = s->Description;
        IsDefault = s->IsDefault;
    }
}

void TServiceDescription::Clear() {
    TBASEObject::Clear();
    Description.clear();
    IsDefault = false;
}

void TServiceDescription::Save() {
    if (IsDefault && (DB->IsNew() || DB->IsChanged() || ID == 0))
        SetAsDefault();
    TBASEObject::Save();
}

void TServiceDescription::SetAsDefault() {
    TmgrServiceDescription all;
    all.Load();
    auto g = all.LockList();
    for (const auto& o : all.GetList()) {
        auto* d = static_cast<TServiceDescription*>(o.get());
        if (d->ID == ID)
            continue;
        d->IsDefault = false;
        d->SetChanged();
        d->DB->SetChanged();
        d->TBASEObject::Save();
    }
}

void TServiceDescriptionDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("Description"));
    lines.Add(QStringLiteral("IsDefault"));
}

void TServiceDescriptionDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    auto* d = static_cast<TServiceDescription*>(OwnerObject());
    lines.AddValue(SqlText(d->Description));
    lines.AddValue(SqlBool(d->IsDefault));
}

void TServiceDescriptionDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* d = static_cast<TServiceDescription*>(OwnerObject());
    d->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    d->IsDefault = query.FieldByName(QStringLiteral("IsDefault")).AsString() == QLatin1String("Y");
}

void TServiceDescriptionDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrServiceDescription*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TServiceDescriptionDB::GetAuditDeleteSQL(TSQLStrings& lines) { SoftDeleteLines(*this, lines); }

void TServiceDescriptionDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrServiceDescription*>(OwnerManager()); m && (m->Filter.IsDefault == 1 || m->Filter.IsDefault == 2))
        lines.Add(QStringLiteral("  IsDefault = ?"), {SqlBool(m->Filter.IsDefault == 1)});
}

bool TfltServiceDescription::MatchIsDefault(const TServiceDescription& d) const {
    return IsDefault == 0 || (IsDefault == 1 && d.IsDefault) || (IsDefault == 2 && !d.IsDefault);
}

TmgrServiceDescription::TmgrServiceDescription() {
    DB = std::make_unique<TServiceDescriptionDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = ServiceDescriptionRef;
    LoadFromReferenceFlag = ServiceDescriptionRef != nullptr;
}

void TmgrServiceDescription::LoadFromReferenceObject(const TBASEObject* object) {
    auto* d = dynamic_cast<const TServiceDescription*>(object);
    if (d && Filter.MatchIsDefault(*d))
        Add()->Assign(d);
}

TServiceDescription* TmgrServiceDescription::ObjectByDescription(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TServiceDescription*>(o.get())->Description == text)
            return static_cast<TServiceDescription*>(o.get());
    return nullptr;
}

bool ServiceChargeNameExists(qint32 id, const QString& name) {
    TServiceCharge probe;
    return NameExistsElsewhere(*probe.DB, QStringLiteral("Description"), name, id);
}

bool ServiceDescriptionNameExists(qint32 id, const QString& name) {
    TServiceDescription probe;
    return NameExistsElsewhere(*probe.DB, QStringLiteral("Description"), name, id);
}

TServiceDescription* ServiceDescriptionByDescription(const QString& name) {
    return ServiceDescriptionRef ? ServiceDescriptionRef->ObjectByDescription(name) : nullptr;
}

std::unique_ptr<TServiceDescription> DefaultServiceDescription(const TServiceDescription* customers) {
    auto out = std::make_unique<TServiceDescription>();
    if (customers && customers->ID != 0 && customers->DB->IsLoaded()) {
        out->Assign(customers);
        return out;
    }
    TmgrServiceDescription defaults;
    defaults.Filter.IsDefault = 1;
    defaults.Load();
    if (TServiceDescription* first = defaults.GetItem(0)) {
        out->ID = first->ID;
        out->Load();
    }
    return out;
}

void InstallServiceKinds() {
    using C = TColumnDecl;
    const TColumnKind F = TColumnKind::Float, T = TColumnKind::Text;
    DeclareOwnTable({kServiceChargeTable,
                     {C{QStringLiteral("Description"), T, 50}, C{QStringLiteral("ChargeType"), T, 1},
                      C{QStringLiteral("PercentValue"), F}, C{QStringLiteral("FixedValue"), F},
                      C{QStringLiteral("ApplyTaxLevel1"), T, 1}, C{QStringLiteral("ApplyTaxLevel2"), T, 1},
                      C{QStringLiteral("ApplyTaxLevel3"), T, 1}, C{QStringLiteral("ApplyTaxLevel4"), T, 1}},
                     {}, {}});
    DeclareOwnTable({kServiceDescriptionTable,
                     {C{QStringLiteral("Description"), T, 50}, C{QStringLiteral("IsDefault"), T, 1}}, {}, {}});
    if (!ServiceChargeRef) {
        ServiceChargeRef = new TmgrServiceCharge();
        ServiceChargeRef->SetAsReference();
    }
    if (!ServiceDescriptionRef) {
        ServiceDescriptionRef = new TmgrServiceDescription();
        ServiceDescriptionRef->SetAsReference();
    }
}

void RemoveServiceKinds() {
    delete ServiceChargeRef;
    ServiceChargeRef = nullptr;
    delete ServiceDescriptionRef;
    ServiceDescriptionRef = nullptr;
}

} // namespace objects::suites
