#pragma once
// Rules (tblRule) with their items (tblRuleItem: a quantity of a stock
// category at a price level), upsizes (tblUpsize: a numbered upsize of a
// stock category with an offset) and extra-data definitions (tblExtraData).
// The tills take rules 1 to 50 and upsizes 1 to 15. A single extra-data definition is found only while it is not marked
// deleted; a manager lists deleted ones too.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "objects/venue/pricelevel.h"
#include "objects/venue/stockcategory.h"

namespace objects::venue {

using namespace framework::bo;

inline const QString kRuleTable = QStringLiteral("tblRule");
inline const QString kRuleItemTable = QStringLiteral("tblRuleItem");
inline const QString kExtraDataTable = QStringLiteral("tblExtraData");
inline const QString kUpsizeTable = QStringLiteral("tblUpsize");

class TmgrRuleItem;

class TRule : public TBASEObject {
public:
    TRule();
    ~TRule() override;
    QString Description;
    qint32 LogicalID = 0;
    qint32 RuleTypeID = 0;
    std::unique_ptr<TmgrRuleItem> Items;

    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return true; }
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const TBASEObject* source) override;
    // Every item takes this rule (its ID as RuleID) and is saved.
    void SaveSubjects() override;
    // The lowest number from 1 to 50 no rule uses; an error leaves it.
    void GenerateLogicalID();
};

class TRuleDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kRuleTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
};

class TmgrRule : public TBASEObjectManagerOf<TRule> {
public:
    TmgrRule();
    void LoadFromReferenceObject(const TBASEObject* object) override;
};

class TRuleItem : public TBASEObject {
public:
    TRuleItem();
    TRule Rule; // a copy of the owning rule
    double Quantity = 0;
    TStockCategory Category;
    TPriceLevel PriceLevel;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return {}; }
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return true; }
};

class TRuleItemDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kRuleItemTable; }
    TIDGenerationType DBDIDGenType() override { return TIDGenerationType::itIncrementMax; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetSelectSQL(TSQLStrings& lines) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TfltRuleItem : public TObjectFilter {
public:
    TRule* Rule = nullptr; // not owned
    void Clear() { Rule = nullptr; }
};

class TmgrRuleItem : public TBASEObjectManagerOf<TRuleItem> {
public:
    TmgrRuleItem();
    TfltRuleItem Filter;
    void LoadFromReferenceObject(const TBASEObject* object) override;
};

class TExtraData : public TBASEObject {
public:
    TExtraData();
    qint32 LogicalID = 0;
    QString Description;
    qint32 ExtraDataTypeID = 0;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const TBASEObject* other, const QString& key) const override;
};

class TExtraDataDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kExtraDataTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
    // By number with MatchByKey, else by ID; never a row marked deleted.
    void GetWhereSQL(TSQLStrings& lines) override;
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TfltExtraData : public TObjectFilter {
public:
    qint32 ExtraDataTypeID = 0;
    void Clear() { ExtraDataTypeID = 0; }
};

class TmgrExtraData : public TBASEObjectManagerOf<TExtraData> {
public:
    TmgrExtraData();
    TfltExtraData Filter;
    void LoadFromReferenceObject(const TBASEObject* object) override;
    TExtraData* ObjectByLogicalID(qint32 logicalID);
    TExtraData* ObjectByDescription(const QString& text);
};

class TUpsize : public TBASEObject {
public:
    TUpsize();
    qint32 LogicalID = 0;
    QString Description;
    TStockCategory Category;
    qint32 Offset = 0;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const TBASEObject* other, const QString& key) const override;
    // The lowest number from 1 to 20000 no upsize uses; false (the number
    // unchanged) on an error.
    bool GenerateLogicalID();
    QString GetLogicalIDAsString() const { return QString::number(LogicalID); }
    // Anything but a non-negative number gives 0.
    void SetLogicalIDAsString(const QString& text);
    bool LogicalIDExistsInIDList(const QString& list) const;
};

class TUpsizeDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kUpsizeTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetSelectSQL(TSQLStrings& lines) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TfltUpsize : public TObjectFilter {
public:
    // Logical numbers; entries that are no number are left out, and a list
    // of none at all matches nothing.
    QString LogicalIDList;
    void Clear() { LogicalIDList.clear(); }
};

class TmgrUpsize : public TBASEObjectManagerOf<TUpsize> {
public:
    TmgrUpsize();
    TfltUpsize Filter;
    void LoadFromReferenceObject(const TBASEObject* object) override;
    TUpsize* ObjectByLogicalID(qint32 logicalID);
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
