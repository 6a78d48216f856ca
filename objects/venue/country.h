#pragma once
// Countries (tblCountry) with their currency, EU code and main time zone.
// Code is held in memory only: empty unless a caller sets it.
//
// Threads: an object belongs to the thread that uses it.

#include "framework/bo/bmanager.h"
#include "objects/venue/currency.h"

namespace objects::venue {

using namespace framework::bo;

inline const QString kCountryTable = QStringLiteral("tblCountry");

class TCountry : public TBASEObject {
public:
    TCountry();
    qint32 LogicalID = 0;
    QString Code; // in memory only
    QString Name;
    TCurrency Currency; // copied out of CurrencyRef by CurrencyID
    QString EUCode;
    QString MainTimeZone;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Name; }
    // Exact Code.
    bool ObjectMatch(const TBASEObject* other, const QString& key) const override;
};

class TCountryDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kCountryTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetSelectSQL(TSQLStrings& lines) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
};

class TmgrCountry : public TBASEObjectManagerOf<TCountry> {
public:
    TmgrCountry();
    void LoadFromReferenceObject(const TBASEObject* object) override;
    // Loads, then the first country of exactly that Code; null when none.
    TCountry* ObjectByCode(const QString& text);
};

extern TmgrCountry* CountryRef;

bool CountryNameExists(qint32 id, const QString& name);
bool CountryLogicalIDExists(qint32 id, qint32 logicalID);
// The country of that ID in CountryRef (loaded first); null when none. The
// entry belongs to the reference and lasts until its next reload.
TCountry* CountryByID(qint32 id);

void InstallCountryKind();
void RemoveCountryKind();

} // namespace objects::venue
