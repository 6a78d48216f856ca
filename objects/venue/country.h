#pragma once
// Countries (tblCountry) with their currency, EU code and main time zone.
// Code is held in memory only: empty unless a caller sets it.
//
// Threads: an object belongs to the thread that uses it.

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"
#include "framework/db/zavaruviager.h"
#include "objects/venue/currency.h"

namespace objects::venue {

inline const QString kCountryTable = QStringLiteral("tblCountry");

class TCountry;

class TCountryDB : public framework::bo::TKindDB<TCountry> {
public:
    using TKindDB::TKindDB;
    // The currencies are copied while the rows are read: no second query then.
    void GetSelectSQL(framework::bo::TSQLStrings& lines) override;
};

class TCountry : public framework::bo::TKindObject<TCountry, TCountryDB> {
public:
    static const framework::bo::TKindDecl<TCountry>& Kind();
    TCountry();
    qint32 LogicalID = 0;
    QString Code; // in memory only
    QString Name;
    TCurrency Currency; // copied out of CurrencyRef by CurrencyID
    QString EUCode;
    QString MainTimeZone;
    QString DisplayString() const override { return Name; }
    // Exact Code.
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;

protected:
    void AssignRest(const TCountry& source) override { Code = source.Code; }
    void ClearRest() override { Code.clear(); }
};

class TmgrCountry : public framework::bo::TKindManager<TCountry, TCountryDB> {
public:
    TmgrCountry();
    // A copy reads through this list's director.
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    // Loads, then the first country of exactly that Code; null when none.
    TCountry* ObjectByCode(const QString& text);
};

extern TmgrCountry* CountryRef;

bool CountryNameExists(qint32 id, const QString& name);
bool CountryLogicalIDExists(qint32 id, qint32 logicalID);
// The country of that ID in CountryRef (loaded first); null when none. The
// entry belongs to the reference and lasts until its next reload.
TCountry* CountryByID(qint32 id);
// The currency of the system country, the country system option 1 names;
// none without one.
std::optional<framework::db::TSystemCurrency> CurrencyOfSystemCountry();

void InstallCountryKind();
void RemoveCountryKind();

} // namespace objects::venue
