#pragma once
// Rules (tblRule) with their items (tblRuleItem: a quantity of a stock
// category at a price level), upsizes (tblUpsize: a numbered upsize of a
// stock category with an offset) and extra-data definitions (tblExtraData).
// The tills take rules 1 to 50 and upsizes 1 to 15. A single extra-data definition is found only while it is not marked
// deleted; a manager lists deleted ones too.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/pricelevel.h"
#include "objects/venue/stockcategory.h"

namespace objects::venue {

inline const QString kRuleTable = QStringLiteral("tblRule");
inline const QString kRuleItemTable = QStringLiteral("tblRuleItem");
inline const QString kExtraDataTable = QStringLiteral("tblExtraData");
inline const QString kUpsizeTable = QStringLiteral("tblUpsize");

class TmgrRuleItem;
class TRule;
class TRuleItem;
class TExtraData;
class TUpsize;

using TRuleDB = framework::bo::TKindDB<TRule>;

class TRule : public framework::bo::TKindObject<TRule> {
public:
    static const framework::bo::TKindDecl<TRule>& Kind();
    TRule();
    ~TRule() override;
    QString Description;
    qint32 LogicalID = 0;
    qint32 RuleTypeID = 0;
    std::unique_ptr<TmgrRuleItem> Items;

    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    // Every item takes this rule (its ID as RuleID) and is saved.
    void SaveSubjects() override;
    // The lowest number from 1 to 50 no rule uses; an error leaves it.
    void GenerateLogicalID();

protected:
    void ClearRest() override;
};

class TmgrRule : public framework::bo::TKindManager<TRule> {
public:
    TmgrRule();
};

class TRuleItemDB : public framework::bo::TKindDB<TRuleItem> {
public:
    using TKindDB::TKindDB;
    framework::db::TIDGenerationType DBDIDGenType() override { return framework::db::TIDGenerationType::itIncrementMax; }
    // Refused when the quantity is not a number.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    // The rules, categories and price levels are read first: the rows are
    // copied out of them.
    void GetSelectSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TRuleItem : public framework::bo::TKindObject<TRuleItem, TRuleItemDB> {
public:
    static const framework::bo::TKindDecl<TRuleItem>& Kind();
    TRuleItem();
    TRule Rule; // a copy of the owning rule
    double Quantity = 0; // kept by Clear
    TStockCategory Category;
    TPriceLevel PriceLevel;
    QString DisplayString() const override { return {}; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TfltRuleItem : public framework::bo::TObjectFilter {
public:
    TRule* Rule = nullptr; // not owned
    void Clear() { Rule = nullptr; }
};

class TmgrRuleItem : public framework::bo::TKindManager<TRuleItem, TRuleItemDB> {
public:
    TmgrRuleItem();
    TfltRuleItem Filter;

protected:
    bool Matches(const TRuleItem& item) const override;
};

class TExtraDataDB : public framework::bo::TKindDB<TExtraData> {
public:
    using TKindDB::TKindDB;
    // By number with MatchByKey, else by ID; never a row marked deleted.
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TExtraData : public framework::bo::TKindObject<TExtraData, TExtraDataDB> {
public:
    static const framework::bo::TKindDecl<TExtraData>& Kind();
    TExtraData();
    qint32 LogicalID = 0;
    QString Description;
    qint32 ExtraDataTypeID = 0;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
};

class TfltExtraData : public framework::bo::TObjectFilter {
public:
    qint32 ExtraDataTypeID = 0;
    void Clear() { ExtraDataTypeID = 0; }
};

class TmgrExtraData : public framework::bo::TKindManager<TExtraData, TExtraDataDB> {
public:
    TmgrExtraData();
    TfltExtraData Filter;
    TExtraData* ObjectByLogicalID(qint32 logicalID);
    TExtraData* ObjectByDescription(const QString& text);

protected:
    bool Matches(const TExtraData& e) const override;
};

class TUpsizeDB : public TNamesStockCategoriesDB<TUpsize> {
public:
    using TNamesStockCategoriesDB::TNamesStockCategoriesDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TUpsize : public framework::bo::TKindObject<TUpsize, TUpsizeDB> {
public:
    static const framework::bo::TKindDecl<TUpsize>& Kind();
    TUpsize();
    qint32 LogicalID = 0;
    QString Description;
    TStockCategory Category;
    qint32 Offset = 0;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    // The lowest number from 1 to 20000 no upsize uses; false (the number
    // unchanged) on an error.
    bool GenerateLogicalID();
    QString GetLogicalIDAsString() const { return QString::number(LogicalID); }
    // Anything but a non-negative number gives 0.
    void SetLogicalIDAsString(const QString& text);
    bool LogicalIDExistsInIDList(const QString& list) const;
};

class TfltUpsize : public framework::bo::TObjectFilter {
public:
    // Logical numbers; entries that are no number are left out, and a list
    // of none at all matches nothing.
    QString LogicalIDList;
    void Clear() { LogicalIDList.clear(); }
};

class TmgrUpsize : public framework::bo::TKindManager<TUpsize, TUpsizeDB> {
public:
    TmgrUpsize();
    TfltUpsize Filter;
    TUpsize* ObjectByLogicalID(qint32 logicalID);

protected:
    bool Matches(const TUpsize& u) const override;
};

extern TmgrRule* RuleRef;
extern TmgrRuleItem* RuleItemRef;
extern TmgrExtraData* ExtraDataRef;
extern TmgrUpsize* UpsizeRef;

bool RuleDescriptionExists(qint32 id, const QString& description);
bool RuleLogicalIDExists(qint32 id, qint32 logicalID);
bool UpsizeNameExists(qint32 id, const QString& name);
bool UpsizeLogicalIDExists(qint32 id, qint32 logicalID);

void InstallRuleKinds();
void RemoveRuleKinds();

} // namespace objects::venue
