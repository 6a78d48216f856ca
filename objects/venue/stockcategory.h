#pragma once
// Stock (sales) categories as the venue kinds see them: a row of
// tblCategory with its logical number and description, copied out of
// StockCategoryRef. Links of tax levels and till ports own one.
//
// Load with a nonzero ID takes the category of that ID from the reference;
// with ID 0, LogicalID set and MatchByKey on, the category of that logical
// number. A category that is not found keeps ID 0.

#include "framework/bo/bmanager.h"

namespace objects::venue {

using namespace framework::bo;

inline const QString kStockCategoryTable = QStringLiteral("tblCategory");

class TStockCategory : public TBASEObject {
public:
    TStockCategory();
    qint32 LogicalID = 0;
    QString Description;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const TBASEObject* other, const QString& key) const override;
};

class TStockCategoryDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kStockCategoryTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
};

class TmgrStockCategory : public TBASEObjectManagerOf<TStockCategory> {
public:
    TmgrStockCategory();
    void LoadFromReferenceObject(const TBASEObject* object) override;
};

extern TmgrStockCategory* StockCategoryRef;

// Copies the category out of StockCategoryRef as it stands (no query): by
// ID when it has one, else by logical number when MatchByKey is on. Call
// ReadStockCategories before a select whose rows name categories.
void LoadStockCategory(TStockCategory& category);
void ReadStockCategories();

void InstallStockCategoryKind();
void RemoveStockCategoryKind();

} // namespace objects::venue
