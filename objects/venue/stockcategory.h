#pragma once
// Stock (sales) categories as the venue kinds see them: a row of
// tblCategory with its logical number and description, copied out of
// StockCategoryRef. Links of tax levels and till ports own one.
//
// Load with a nonzero ID takes the category of that ID from the reference;
// with ID 0, LogicalID set and MatchByKey on, the category of that logical
// number. A category that is not found keeps ID 0.

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"

namespace objects::venue {

inline const QString kStockCategoryTable = QStringLiteral("tblCategory");

class TStockCategory;
using TStockCategoryDB = framework::bo::TKindDB<TStockCategory>;

class TStockCategory : public framework::bo::TKindObject<TStockCategory> {
public:
    static const framework::bo::TKindDecl<TStockCategory>& Kind();
    TStockCategory();
    qint32 LogicalID = 0;
    QString Description;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
};

class TmgrStockCategory : public framework::bo::TKindManager<TStockCategory> {
public:
    TmgrStockCategory();
};

extern TmgrStockCategory* StockCategoryRef;

// Copies the category out of StockCategoryRef as it stands (no query): by
// ID when it has one, else by logical number when MatchByKey is on. Call
// ReadStockCategories before a select whose rows name categories.
void LoadStockCategory(TStockCategory& category);
void ReadStockCategories();
// The category of that logical number into probe, the categories read
// first; probe keeps ID 0 when none has the number.
void FindStockCategoryByLogicalID(TStockCategory& probe, qint32 logicalID);

// A kind's category kept as its ID, copied out of StockCategoryRef by
// LoadStockCategory as the row is read.
template <auto M, class C = typename framework::bo::kinddetail::MemberOf<decltype(M)>::Class>
auto StockCategoryColumn(const char* name = "CategoryID") {
    auto c = framework::bo::Reference<M, C>(name);
    c.read = [](C& o, const framework::db::TFieldValue& f) {
        (o.*M).Clear();
        (o.*M).ID = f.AsInteger();
        LoadStockCategory(o.*M);
    };
    return c;
}

// The companion of a kind whose rows name categories: the categories are
// read before its select runs, so the rows are copied out of them.
template <class T>
class TNamesStockCategoriesDB : public framework::bo::TKindDB<T> {
public:
    using framework::bo::TKindDB<T>::TKindDB;
    void GetSelectSQL(framework::bo::TSQLStrings& lines) override {
        ReadStockCategories();
        framework::bo::TKindDB<T>::GetSelectSQL(lines);
    }
};

void InstallStockCategoryKind();
void RemoveStockCategoryKind();

} // namespace objects::venue
