#include "objects/venue/country.h"

#include "objects/venue/fieldname.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrCountry* CountryRef = nullptr;

TCountry::TCountry() {
    DB = std::make_unique<TCountryDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = CountryRef;
    LoadFromReferenceFlag = CountryRef != nullptr;
}

void TCountry::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TCountry*>(source)) {
        LogicalID = s->LogicalID;
        Code = s->Code;
        Name = s->Name;
        Currency.Assign(&s->Currency);
        EUCode = s->EUCode;
        MainTimeZone = s->MainTimeZone;
    }
}

void TCountry::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Code.clear();
    Name.clear();
    Currency.Clear();
    EUCode.clear();
    MainTimeZone.clear();
}

bool TCountry::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* c = dynamic_cast<const TCountry*>(other);
    return c && c->Code == Code;
}

void TCountryDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LogicalID", "Name", "CurrencyID", "EUCode", "MainTimeZone"})
        lines.Add(QLatin1String(c));
}

void TCountryDB::SetObjectStrings(TSQLStrings& lines) {
    auto* c = static_cast<TCountry*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(c->LogicalID));
    lines.AddValue(SqlText(c->Name));
    lines.AddValue(SqlInt(c->Currency.ID));
    lines.AddValue(SqlText(c->EUCode));
    lines.AddValue(SqlText(c->MainTimeZone));
}

void TCountryDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* c = static_cast<TCountry*>(OwnerObject());
    auto f = [&](const char* n) { return FieldByLatin1Name(query, n); };
    c->LogicalID = f("LogicalID").AsInteger();
    c->Name = f("Name").AsString();
    c->Currency.Clear();
    c->Currency.DB->DirectorCode = DirectorCode;
    c->Currency.ID = f("CurrencyID").AsInteger();
    if (c->Currency.ID != 0 && CurrencyRef) {
        auto g = CurrencyRef->LockList();
        if (TBASEObject* found = CurrencyRef->ObjectByID(c->Currency.ID))
            c->Currency.Assign(found);
    }
    c->EUCode = f("EUCode").AsString();
    c->MainTimeZone = f("MainTimeZone").AsString();
}

void TCountryDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrCountry*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TCountryDB::GetSelectSQL(TSQLStrings& lines) {
    // The currencies are copied while the rows are read: no second query then.
    if (CurrencyRef)
        CurrencyRef->Load();
    GetSelectSQLFromFields(lines);
}

TmgrCountry::TmgrCountry() {
    DB = std::make_unique<TCountryDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = CountryRef;
    LoadFromReferenceFlag = CountryRef != nullptr;
    ReferenceName = QStringLiteral("COUNTRY");
}

void TmgrCountry::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* c = dynamic_cast<const TCountry*>(object)) {
        TCountry* added = Add();
        added->DB->DirectorCode = DB->DirectorCode;
        added->Assign(c);
    }
}

TCountry* TmgrCountry::ObjectByCode(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TCountry*>(o.get())->Code == text)
            return static_cast<TCountry*>(o.get());
    return nullptr;
}

bool CountryNameExists(qint32 id, const QString& name) {
    TCountry probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Name"), SqlText(name), id);
}

bool CountryLogicalIDExists(qint32 id, qint32 logicalID) {
    TCountry probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

TCountry* CountryByID(qint32 id) {
    if (!CountryRef)
        return nullptr;
    CountryRef->Load();
    auto g = CountryRef->LockList();
    return static_cast<TCountry*>(CountryRef->ObjectByID(id));
}

void InstallCountryKind() {
    using K = TColumnKind;
    DeclareMergedTable({kCountryTable,
                        {{QStringLiteral("LogicalID"), K::Integer},
                         {QStringLiteral("Name"), K::Text, 50},
                         {QStringLiteral("CurrencyID"), K::Integer},
                         {QStringLiteral("EUCode"), K::Text, 10},
                         {QStringLiteral("MainTimeZone"), K::Text, 50}},
                        {}});
    if (!CountryRef) {
        CountryRef = new TmgrCountry();
        CountryRef->SetAsReference();
    }
}

void RemoveCountryKind() {
    delete CountryRef;
    CountryRef = nullptr;
}

} // namespace objects::venue
