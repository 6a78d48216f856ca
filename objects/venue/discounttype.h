#pragma once
// Discount types (tblDiscountType): the tills' numbered discounts with
// their percentage (stored at full precision) and price level.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "objects/venue/pricelevel.h"

namespace objects {

using namespace framework::bo;

inline const QString kDiscountTypeTable = QStringLiteral("tblDiscountType");

class TDiscountType : public TBASEObject {
public:
    TDiscountType();
    qint32 LogicalID = 0;
    QString Description;
    TPriceLevel PriceLevel;
    double Percentage = 0;

    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const TBASEObject* other, const QString& key) const override;

    QString GetLogicalIDAsString() const { return QString::number(LogicalID); }
    void SetLogicalIDAsString(const QString& text);
    bool LogicalIDExistsInIDList(const QString& list) const;
    // The lowest free number from 1 to 20 (0 when the server answers none);
    // false, the number unchanged, when the query fails.
    bool GenerateLogicalID();
};

class TDiscountTypeDB : public TBASEObjectDB {
public:
    using TBASEObjectDB::TBASEObjectDB;
    QString TableName() const override { return kDiscountTypeTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    // Reads the price levels first: the rows name them.
    void GetSelectSQL(TSQLStrings& lines) override;
    void GetCreateSQL(TSQLStrings& lines) override { GetCreateSQLFromFields(lines); }
    void GetUpdateSQL(TSQLStrings& lines) override { GetUpdateSQLFromFields(lines); }
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TfltDiscountType : public TObjectFilter {
public:
    QString LogicalIDList;
    void Clear() { LogicalIDList.clear(); }
};

class TmgrDiscountType : public TBASEObjectManagerOf<TDiscountType> {
public:
    TmgrDiscountType();
    TfltDiscountType Filter;
    void LoadFromReferenceObject(const TBASEObject* object) override;
    TDiscountType* ObjectByLogicalID(qint32 logicalID);
};

extern TmgrDiscountType* DiscountTypeRef;

bool DiscountTypeNameExists(qint32 id, const QString& description);
bool DiscountTypeLogicalIDExists(qint32 id, qint32 logicalID);

void InstallDiscountTypeKind();
void RemoveDiscountTypeKind();

} // namespace objects
