#pragma once
// Price levels (tblPriceLevel): the ID is the level's number. Every kind
// that names a price level holds a TPriceLevel copied from PriceLevelRef.
//
// Numbers in use by application type: corporate sites (type 2) select
// 1 to 48 from the table and copy 1 to 50 out of the reference; every
// other type selects and copies 1 to 10.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"

namespace objects {

inline const QString kPriceLevelTable = QStringLiteral("tblPriceLevel");

bool CorporateApplication();

class TPriceLevel;

class TPriceLevelDB : public framework::bo::TKindDB<TPriceLevel> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TPriceLevel : public framework::bo::TKindObject<TPriceLevel, TPriceLevelDB> {
public:
    static const framework::bo::TKindDecl<TPriceLevel>& Kind();
    TPriceLevel();
    QString Description;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrPriceLevel : public framework::bo::TKindManager<TPriceLevel, TPriceLevelDB> {
public:
    TmgrPriceLevel();
    // Exact, case-sensitive description.
    TPriceLevel* ObjectByCode(const QString& text);

protected:
    // The numbers in use by the application type.
    bool Matches(const TPriceLevel& level) const override;
};

extern TmgrPriceLevel* PriceLevelRef;

// The level of that number out of PriceLevelRef as it stands, copied into
// the object (only the number when the reference lacks it). It runs no
// query, so a kind calls it while its own rows are being read; such a kind
// calls ReadPriceLevels before its select runs.
void LoadPriceLevel(TPriceLevel& level, qint32 id);
void ReadPriceLevels();

// A kind's price level kept as its number (PriceLevelID), taken out of
// PriceLevelRef by LoadPriceLevel as the row is read.
template <auto M, class C = typename framework::bo::kinddetail::MemberOf<decltype(M)>::Class>
auto PriceLevelColumn(const char* name = "PriceLevelID") {
    auto c = framework::bo::Reference<M, C>(name);
    c.read = [](C& o, const framework::db::TFieldValue& f) { LoadPriceLevel(o.*M, f.AsInteger()); };
    return c;
}

// The companion of a kind whose rows name price levels: the levels are read
// before its select runs.
template <class T>
class TNamesPriceLevelsDB : public framework::bo::TKindDB<T> {
public:
    using framework::bo::TKindDB<T>::TKindDB;
    void GetSelectSQL(framework::bo::TSQLStrings& lines) override {
        ReadPriceLevels();
        framework::bo::TKindDB<T>::GetSelectSQL(lines);
    }
};

void InstallPriceLevelKind();
void RemovePriceLevelKind();

} // namespace objects
