#pragma once
// Exchange rates (tblExchangeRate), numbered in the foreign-currency media
// range from 50000 (shown as 1). Saving a rate that asks for it queues a
// keypad update (kind 6) for every till.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"

namespace objects::venue {

inline const QString kExchangeRateTable = QStringLiteral("tblExchangeRate");
inline constexpr qint32 kFirstExchangeRate = 50000;

class TExchangeRate;

class TExchangeRateDB : public framework::bo::TKindDB<TExchangeRate> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TExchangeRate : public framework::bo::TKindObject<TExchangeRate, TExchangeRateDB> {
public:
    static const framework::bo::TKindDecl<TExchangeRate>& Kind();
    TExchangeRate();
    qint32 LogicalID = 0;
    QString Description;
    double Rate = 0;
    bool SendExchangeRateUpdate = false; // in memory, for the next Save
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    void Save() override;
    // The lowest free number 50000-50257; false, unchanged, when none or on an error.
    bool GenerateLogicalID();
    QString GetLogicalIDAsString() const { return QString::number(LogicalID - (kFirstExchangeRate - 1)); }
    void SetLogicalIDAsString(const QString& text);
    bool LogicalIDExistsInIDList(const QString& list) const;

protected:
    void AssignRest(const TExchangeRate& source) override { SendExchangeRateUpdate = source.SendExchangeRateUpdate; }
    void ClearRest() override { SendExchangeRateUpdate = false; }
};

class TfltExchangeRate : public framework::bo::TObjectFilter {
public:
    QString LogicalIDList;
    void Clear() { LogicalIDList.clear(); }
};

class TmgrExchangeRate : public framework::bo::TKindManager<TExchangeRate, TExchangeRateDB> {
public:
    TmgrExchangeRate();
    TfltExchangeRate Filter;
    TExchangeRate* ObjectByLogicalID(qint32 logicalID);

protected:
    bool Matches(const TExchangeRate& r) const override;
};

extern TmgrExchangeRate* ExchangeRateRef;

bool ExchangeRateNameExists(qint32 id, const QString& description);
bool ExchangeRateLogicalIDExists(qint32 id, qint32 logicalID);

void InstallExchangeRateKind();
void RemoveExchangeRateKind();

} // namespace objects::venue
