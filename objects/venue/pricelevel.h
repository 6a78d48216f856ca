#pragma once
// Price levels (tblPriceLevel): the ID is the level's number. Every kind
// that names a price level holds a TPriceLevel copied from PriceLevelRef.
//
// Numbers in use by application type: corporate sites (type 2) select
// 1 to 48 from the table and copy 1 to 50 out of the reference; every
// other type selects and copies 1 to 10.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"

namespace objects {

using namespace framework::bo;

inline const QString kPriceLevelTable = QStringLiteral("tblPriceLevel");

bool CorporateApplication();

class TPriceLevel : public TBASEObject {
public:
    TPriceLevel();
    QString Description;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return true; }
};

class TPriceLevelDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kPriceLevelTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TmgrPriceLevel : public TBASEObjectManagerOf<TPriceLevel> {
public:
    TmgrPriceLevel();
    void LoadFromReferenceObject(const TBASEObject* object) override;
    // Exact, case-sensitive description.
    TPriceLevel* ObjectByCode(const QString& text);
};

extern TmgrPriceLevel* PriceLevelRef;

// The level of that number out of PriceLevelRef as it stands, copied into
// the object (only the number when the reference lacks it). It runs no
// query, so a kind calls it while its own rows are being read; such a kind
// calls ReadPriceLevels before its select runs.
void LoadPriceLevel(TPriceLevel& level, qint32 id);
void ReadPriceLevels();

void InstallPriceLevelKind();
void RemovePriceLevelKind();

} // namespace objects
