/*
 * Maps countries to their table and answers which currency the system country uses. Loading
 * countries first loads the currency reference, from which each row copies its currency.
 * InstallCountryKind also registers CurrencyOfSystemCountry as a hook of the database layer, which
 * can thereby get the currency's name and formatting functions without knowing these classes.
 */
#include "objects/venue/country.h"

#include "objects/venue/systemoption.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrCountry* CountryRef = nullptr;

const TKindDecl<TCountry>& TCountry::Kind() {
    using C = TCountry;
    static const TKindDecl<C> k{kCountryTable,
                                {Column<&C::LogicalID>("LogicalID"), Column<&C::Name>("Name"),
                                 CopiedReference<&C::Currency, &CurrencyRef>("CurrencyID", crClearOnRead | crOwnersDirector),
                                 Column<&C::EUCode>("EUCode", 10), Column<&C::MainTimeZone>("MainTimeZone")}};
    return k;
}

TCountry::TCountry() : TKindObject(CountryRef) {}

// Code is not read from the table, so two countries whose Code was never set match each other.
bool TCountry::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* c = dynamic_cast<const TCountry*>(other);
    return c && c->Code == Code;
}

// The currencies must be in memory before the select runs. Without a currency reference this step
// is skipped.
void TCountryDB::GetSelectSQL(TSQLStrings& lines) {
    if (CurrencyRef)
        CurrencyRef->Load();
    TKindDB::GetSelectSQL(lines);
}

TmgrCountry::TmgrCountry() : TKindManager(CountryRef) { ReferenceName = QStringLiteral("COUNTRY"); }

// An object that is not a country is ignored and adds nothing to the list.
void TmgrCountry::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* c = dynamic_cast<const TCountry*>(object)) {
        TCountry* added = Add();
        added->DB->DirectorCode = DB->DirectorCode;
        added->Assign(c);
    }
}

TCountry* TmgrCountry::ObjectByCode(const QString& text) {
    return LoadedFirstWhere([&](const TCountry& x) { return x.Code == text; });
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

std::optional<framework::db::TSystemCurrency> CurrencyOfSystemCountry() {
    // Option 1 names the country by ID; a text that is no number names 0.
    const qint32 id = SystemOptionValueByID(1).trimmed().toInt();
    if (!CountryRef)
        return std::nullopt;
    CountryRef->Load();
    // The reference's entry lasts only until its next reload: the currency
    // goes with the answer as a copy of its own.
    auto currency = std::make_shared<TCurrency>();
    {
        // The lock covers both the lookup and the copy, as the entry may not be used once the list
        // can change.
        auto g = CountryRef->LockList();
        const auto* country = static_cast<const TCountry*>(CountryRef->ObjectByID(id));
        if (!country)
            return std::nullopt;
        currency->Assign(&country->Currency);
    }
    framework::db::TSystemCurrency answer;
    answer.name = currency->Name;
    // Both functions share ownership of the copy, so it lives as long as either of them. They take
    // the amount first, while TCurrency takes the places first.
    answer.formatAmount = [currency](double amount, int places) { return currency->FormatAmount(places, amount); };
    answer.displayAmount = [currency](double amount, int places) { return currency->DisplayAmount(places, amount); };
    return answer;
}

void InstallCountryKind() {
    DeclareKindTable<TCountry>();
    MakeReference<TmgrCountry>(CountryRef);
    framework::db::SystemCountryCurrency() = CurrencyOfSystemCountry;
}

void RemoveCountryKind() {
    // The hook goes first, so that it is no longer registered while the reference it reads is
    // deleted.
    framework::db::SystemCountryCurrency() = nullptr;
    delete CountryRef;
    CountryRef = nullptr;
}

} // namespace objects::venue
