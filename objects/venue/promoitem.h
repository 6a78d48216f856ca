#pragma once
// Promotion items (tblPromoItem): a stock item and an amount, with the
// stock categories the promotion applies to (tblPromoItemCategory). A
// location owns one. The categories read and take a comma-separated list
// of category logical numbers; a number no category has adds no entry, so
// no row ever links a promotion to category 0. Removing a promotion item
// deletes its rows and, once its categories are loaded, theirs.
//
// Threads: an object belongs to the thread that uses it.

#include <memory>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/stockcategory.h"
#include "objects/venue/venuedoubles.h"

namespace objects::venue {

inline const QString kPromoItemTable = QStringLiteral("tblPromoItem");
inline const QString kPromoItemCategoryTable = QStringLiteral("tblPromoItemCategory");

class TmgrPromoItemCategory;

class TPromoItem;

class TPromoItemDB : public framework::bo::TKindDB<TPromoItem> {
public:
    using TKindDB::TKindDB;
    // A NaN or infinite amount refuses the statement.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void ObjectsLoaded() override;
};

class TPromoItem : public framework::bo::TKindObject<TPromoItem, TPromoItemDB> {
public:
    static const framework::bo::TKindDecl<TPromoItem>& Kind();
    TPromoItem();
    ~TPromoItem() override;
    qint32 LogicalID = 0;
    QString Description;
    TStockMiniDouble Stock; // read from its row, not a reference
    double Amount = 0;      // stored with two decimals
    std::unique_ptr<TmgrPromoItemCategory> Categories;

    void Load() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    // Every entry takes this item, then the list is saved.
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
    QString LogicalIDAsString() const { return QString::number(LogicalID); }
    bool LogicalIDExistsInIDList(const QString& list) const;
    // The stock item read from its row when only its ID is known.
    void ResolveOwned();

protected:
    void ClearRest() override;
};

class TfltPromoItem : public framework::bo::TObjectFilter {
public:
    void Clear() {}
};

class TmgrPromoItem : public framework::bo::TKindManager<TPromoItem, TPromoItemDB> {
public:
    TmgrPromoItem();
    TfltPromoItem Filter;
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    // Both load, then the first item of exactly that description.
    TPromoItem* ObjectByCode(const QString& text) { return ObjectByDescription(text); }
    TPromoItem* ObjectByDescription(const QString& text);
    TPromoItem* ObjectByLogicalID(qint32 logicalID);
    // Ascending, letter case ignored.
    void SortByDescription();
};

class TPromoItemCategory;

class TPromoItemCategoryDB : public TNamesStockCategoriesDB<TPromoItemCategory> {
public:
    using TNamesStockCategoriesDB::TNamesStockCategoriesDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override;
};

class TPromoItemCategory : public framework::bo::TKindObject<TPromoItemCategory, TPromoItemCategoryDB> {
public:
    static const framework::bo::TKindDecl<TPromoItemCategory>& Kind();
    TPromoItemCategory() : TKindObject(nullptr) {}
    // The owning item, not owned; PromoItemID is not read: the owning item
    // sets it on save. An assigned entry keeps its own item when it has one.
    const TPromoItem* PromoItem = nullptr;
    TStockCategory Category;
    QString DisplayString() const override { return Category.DisplayString(); }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrPromoItemCategory : public framework::bo::TKindManager<TPromoItemCategory, TPromoItemCategoryDB> {
public:
    TmgrPromoItemCategory() : TKindManager(nullptr) {}
    const TPromoItem* PromoItem = nullptr; // not owned; none loads every row
    // Without loading; null when none.
    TPromoItemCategory* ObjectByCategory(const TStockCategory& category) const;
    // The entries' category numbers in list order, removed ones too.
    QString GetLogicalIDList() const;
    // Entries whose number is not in the list are marked removed; each
    // listed number above 0 gets an entry; the list is marked changed.
    void SetLogicalIDList(const QString& list);
    // Nothing when an entry (removed or not) has the number or no category
    // has it.
    void AddCategoryStubByID(qint32 logicalID);
};

extern TmgrPromoItem* PromoItemRef;

bool PromoItemNameExists(qint32 id, const QString& name);
bool PromoItemLogicalIDExists(qint32 id, qint32 logicalID);

void InstallPromoItemKinds();
void RemovePromoItemKinds();

} // namespace objects::venue
