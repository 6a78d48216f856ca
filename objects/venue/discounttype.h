#pragma once
// Discount types (tblDiscountType): the tills' numbered discounts with
// their percentage (stored at full precision) and price level.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "objects/venue/pricelevel.h"

namespace objects {

inline const QString kDiscountTypeTable = QStringLiteral("tblDiscountType");

class TDiscountType;

class TDiscountTypeDB : public TNamesPriceLevelsDB<TDiscountType> {
public:
    using TNamesPriceLevelsDB::TNamesPriceLevelsDB;
    // Refused when the percentage is not a number.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TDiscountType : public framework::bo::TKindObject<TDiscountType, TDiscountTypeDB> {
public:
    static const framework::bo::TKindDecl<TDiscountType>& Kind();
    TDiscountType();
    qint32 LogicalID = 0;
    QString Description;
    TPriceLevel PriceLevel;
    double Percentage = 0;

    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;

    QString GetLogicalIDAsString() const { return QString::number(LogicalID); }
    void SetLogicalIDAsString(const QString& text);
    bool LogicalIDExistsInIDList(const QString& list) const;
    // The lowest free number from 1 to 20 (0 when the server answers none);
    // false, the number unchanged, when the query fails.
    bool GenerateLogicalID();
};

class TfltDiscountType : public framework::bo::TObjectFilter {
public:
    QString LogicalIDList;
    void Clear() { LogicalIDList.clear(); }
};

class TmgrDiscountType : public framework::bo::TKindManager<TDiscountType, TDiscountTypeDB> {
public:
    TmgrDiscountType();
    TfltDiscountType Filter;
    TDiscountType* ObjectByLogicalID(qint32 logicalID);

protected:
    bool Matches(const TDiscountType& d) const override;
};

extern TmgrDiscountType* DiscountTypeRef;

bool DiscountTypeNameExists(qint32 id, const QString& description);
bool DiscountTypeLogicalIDExists(qint32 id, qint32 logicalID);

void InstallDiscountTypeKind();
void RemoveDiscountTypeKind();

} // namespace objects
