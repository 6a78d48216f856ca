#pragma once
// Suite discounts (tblSuiteDiscount): a named percentage or fixed reduction
// a customer may be granted, with the stock categories it excludes (its
// subject list, categorylinks.h). Read through SuiteDiscountRef; values are
// stored with two decimals; names compare ignoring case.
//
// Threads: as bobject.h.

#include "objects/suites/categorylinks.h"
#include "objects/suites/servicecharge.h"

namespace objects::suites {

inline const QString kSuiteDiscountTable = QStringLiteral("tblSuiteDiscount");

class TSuiteDiscount;
class TSuiteDiscountDB : public framework::bo::TKindDB<TSuiteDiscount> {
public:
    using TKindDB::TKindDB;
    // An amount that is no number refuses the statement.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
};

class TSuiteDiscount : public framework::bo::TKindObject<TSuiteDiscount, TSuiteDiscountDB> {
public:
    static const framework::bo::TKindDecl<TSuiteDiscount>& Kind();
    TSuiteDiscount();
    ~TSuiteDiscount() override;
    QString Description;
    TChargeType ChargeType = ctPercent;
    double PercentValue = 0;
    double FixedValue = 0;
    std::unique_ptr<TmgrSuiteDiscountCategoryEx> ExcludedCategories;

    int GetChargeTypeAsInteger() const { return ChargeType; }
    void SetChargeTypeAsInteger(int n) { ChargeType = TChargeType(n); }
    QString GetChargeTypeAsChar() const { return ChargeTypeAsChar(ChargeType); }
    // "F" is fixed; "P" and any other text percent.
    void SetChargeTypeAsChar(const QString& text) { ChargeType = ChargeTypeFromChar(text); }
    QString GetChargeTypeAsString() const { return ChargeTypeAsString(ChargeType); }
    QString GetValueAsString() const { return ChargeValueAsString(ChargeType, PercentValue, FixedValue); }

    QString DisplayString() const override { return Description; }
    void CreateSubjects() override;
    void DestroySubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void LoadSubjects() override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;

protected:
    void ClearRest() override;
};

class TmgrSuiteDiscount : public framework::bo::TKindManager<TSuiteDiscount, TSuiteDiscountDB> {
public:
    TmgrSuiteDiscount();
    TSuiteDiscount* ObjectByDescription(const QString& text);
};

extern TmgrSuiteDiscount* SuiteDiscountRef;

bool SuiteDiscountNameExists(qint32 id, const QString& name);

void InstallSuiteDiscountKind();
void RemoveSuiteDiscountKind();

} // namespace objects::suites
