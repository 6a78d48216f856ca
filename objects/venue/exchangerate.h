#pragma once
// Exchange rates (tblExchangeRate), numbered in the foreign-currency media
// range from 50000 (shown as 1). Saving a rate that asks for it queues a
// keypad update (kind 6) for every till.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"

namespace objects::venue {

using namespace framework::bo;

inline const QString kExchangeRateTable = QStringLiteral("tblExchangeRate");
inline constexpr qint32 kFirstExchangeRate = 50000;

class TExchangeRate : public TBASEObject {
public:
    TExchangeRate();
    qint32 LogicalID = 0;
    QString Description;
    double Rate = 0;
    bool SendExchangeRateUpdate = false; // in memory, for the next Save
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const TBASEObject* other, const QString& key) const override;
    void Save() override;
    // The lowest free number 50000-50257; false, unchanged, when none or on an error.
    bool GenerateLogicalID();
    QString GetLogicalIDAsString() const { return QString::number(LogicalID - (kFirstExchangeRate - 1)); }
    void SetLogicalIDAsString(const QString& text);
    bool LogicalIDExistsInIDList(const QString& list) const;
};

class TExchangeRateDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kExchangeRateTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TfltExchangeRate : public TObjectFilter {
public:
    QString LogicalIDList;
    void Clear() { LogicalIDList.clear(); }
};

class TmgrExchangeRate : public TBASEObjectManagerOf<TExchangeRate> {
public:
    TmgrExchangeRate();
    TfltExchangeRate Filter;
    void LoadFromReferenceObject(const TBASEObject* object) override;
    TExchangeRate* ObjectByLogicalID(qint32 logicalID);
};

extern TmgrExchangeRate* ExchangeRateRef;

bool ExchangeRateNameExists(qint32 id, const QString& description);
bool ExchangeRateLogicalIDExists(qint32 id, qint32 logicalID);

void InstallExchangeRateKind();
void RemoveExchangeRateKind();

} // namespace objects::venue
