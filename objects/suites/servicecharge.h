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
#include "framework/bo/kind.h"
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

// The columns a service charge and a suite discount share: the description,
// the type stored as "P" or "F", and the values with two decimals.
template <class C>
std::vector<framework::bo::TKindColumn<C>> ChargeColumns() {
    auto type = framework::bo::Column<&C::ChargeType, C>("ChargeType", 1, framework::bo::crPlain, framework::bo::TColumnKind::Text);
    type.value = [](const C& c) { return framework::db::SqlText(c.GetChargeTypeAsChar()); };
    type.read = [](C& c, const framework::bo::TFieldValue& f) { c.SetChargeTypeAsChar(f.AsString()); };
    return {framework::bo::Column<&C::Description, C>("Description"), type,
            framework::bo::Column<&C::PercentValue, C>("PercentValue", 0, framework::bo::crHundredths),
            framework::bo::Column<&C::FixedValue, C>("FixedValue", 0, framework::bo::crHundredths)};
}

class TServiceCharge;
class TServiceChargeDB : public framework::bo::TKindDB<TServiceCharge> {
public:
    using TKindDB::TKindDB;
    // An amount that is no number refuses the statement.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
};

class TServiceCharge : public framework::bo::TKindObject<TServiceCharge, TServiceChargeDB> {
public:
    static const framework::bo::TKindDecl<TServiceCharge>& Kind();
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

    QString DisplayString() const override { return Description; }
};

class TmgrServiceCharge : public framework::bo::TKindManager<TServiceCharge, TServiceChargeDB> {
public:
    TmgrServiceCharge();
    // Exact, case-sensitive description; loads the list.
    TServiceCharge* ObjectByDescription(const QString& text);
};

class TServiceDescription;
class TServiceDescriptionDB : public framework::bo::TKindDB<TServiceDescription> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TServiceDescription : public framework::bo::TKindObject<TServiceDescription, TServiceDescriptionDB> {
public:
    static const framework::bo::TKindDecl<TServiceDescription>& Kind();
    TServiceDescription();
    QString Description;
    bool IsDefault = false;
    // A new or changed default clears the flag of every other description first.
    void Save() override;
    void SetAsDefault();
    QString DisplayString() const override { return Description; }
};

class TfltServiceDescription : public framework::bo::TObjectFilter {
public:
    // 0 any, 1 default only, 2 non-default only.
    int IsDefault = 0;
    void Clear() { IsDefault = 0; }
    bool MatchIsDefault(const TServiceDescription& d) const;
};

class TmgrServiceDescription : public framework::bo::TKindManager<TServiceDescription, TServiceDescriptionDB> {
public:
    TmgrServiceDescription();
    TfltServiceDescription Filter;
    TServiceDescription* ObjectByDescription(const QString& text);

protected:
    bool Matches(const TServiceDescription& d) const override { return Filter.MatchIsDefault(d); }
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
