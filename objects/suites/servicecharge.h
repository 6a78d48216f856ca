#pragma once
// Service charges (tblServiceCharge): a named charge on a suite order, a
// percentage of its lines or a fixed amount, with the tax levels charged on
// it; and service descriptions (tblServiceDescription): named texts on
// order lines, at most one of them the default. Both are read through
// their global references (ServiceChargeRef, ServiceDescriptionRef). Values
// are stored with two decimals. Name checks ignore letter case.
//
// Threads: as bobject.h; the references are shared and locked.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "objects/suites/suitecommon.h"

namespace objects::suites {

inline const QString kServiceChargeTable = QStringLiteral("tblServiceCharge");
inline const QString kServiceDescriptionTable = QStringLiteral("tblServiceDescription");

enum TChargeType : uint8_t { ctPercent = 0, ctFixed = 1 };
// "F" (exactly) is fixed, anything else percent.
TChargeType ChargeTypeFromChar(const QString& text);
QString ChargeTypeAsChar(int type);   // "P", "F", else empty
QString ChargeTypeAsString(int type); // "Percent", "Fixed", else empty
// "12.50%" or "$5.00".
QString ChargeValueAsString(int type, double percent, double fixed);

class TServiceCharge : public TBASEObject {
public:
    TServiceCharge();
    QString Description;
    TChargeType ChargeType = ctPercent;
    double PercentValue = 0;
    double FixedValue = 0;
    bool ApplyTaxLevel1 = false, ApplyTaxLevel2 = false, ApplyTaxLevel3 = false, ApplyTaxLevel4 = false;

    int GetChargeTypeAsInteger() const { return ChargeType; }
    void SetChargeTypeAsInteger(int n) { ChargeType = TChargeType(n); }
    QString GetChargeTypeAsChar() const { return ChargeTypeAsChar(ChargeType); }
    void SetChargeTypeAsChar(const QString& text) { ChargeType = ChargeTypeFromChar(text); }
    QString GetChargeTypeAsString() const { return ChargeTypeAsString(ChargeType); }
    QString GetValueAsString() const { return ChargeValueAsString(ChargeType, PercentValue, FixedValue); }

    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
};

class TServiceChargeDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kServiceChargeTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override;
};

class TmgrServiceCharge : public TBASEObjectManagerOf<TServiceCharge> {
public:
    TmgrServiceCharge();
    void LoadFromReferenceObject(const TBASEObject* object) override;
    // Exact, case-sensitive description; loads the list.
    TServiceCharge* ObjectByDescription(const QString& text);
};

class TServiceDescription : public TBASEObject {
public:
    TServiceDescription();
    QString Description;
    bool IsDefault = false;
    // A new or changed default clears the flag of every other description first.
    void Save() override;
    void SetAsDefault();
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
};

class TServiceDescriptionDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kServiceDescriptionTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override;
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TfltServiceDescription : public TObjectFilter {
public:
    // 0 any, 1 default only, 2 non-default only.
    int IsDefault = 0;
    void Clear() { IsDefault = 0; }
    bool MatchIsDefault(const TServiceDescription& d) const;
};

class TmgrServiceDescription : public TBASEObjectManagerOf<TServiceDescription> {
public:
    TmgrServiceDescription();
    TfltServiceDescription Filter;
    void LoadFromReferenceObject(const TBASEObject* object) override;
    TServiceDescription* ObjectByDescription(const QString& text);
};

extern TmgrServiceCharge* ServiceChargeRef;
extern TmgrServiceDescription* ServiceDescriptionRef;

bool ServiceChargeNameExists(qint32 id, const QString& name);
bool ServiceDescriptionNameExists(qint32 id, const QString& name);
// Belongs to the reference list; null when none has the description.
TServiceDescription* ServiceDescriptionByDescription(const QString& name);
// A new object (the caller's): a copy of the given description when it is
// loaded, else the first default one, else an empty object.
std::unique_ptr<TServiceDescription> DefaultServiceDescription(const TServiceDescription* customers = nullptr);

void InstallServiceKinds();
void RemoveServiceKinds();

} // namespace objects::suites
