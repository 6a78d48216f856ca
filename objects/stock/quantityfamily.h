#pragma once
// Quantity families (tblStockQuantityFamily): a named list of stock items
// with an amount each (tblStockQuantityFamilyItem), such as the stock a
// suite is filled with for an event. A family stores its own member rows
// and queues no till update.
//
// ItemDescriptions sums up the first five members; a save rewrites it only
// when the members were loaded (activated), so a family saved without them
// keeps what it had. Amounts are stored with two decimals.
//
// Threads: as bobject.h.

#include <memory>
#include <QStringList>

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"

namespace objects {

inline const QString kQuantityFamilyTable = QStringLiteral("tblStockQuantityFamily");
inline const QString kQuantityFamilyItemTable = QStringLiteral("tblStockQuantityFamilyItem");

class TStockQuantityFamily;
class TStockQuantityFamilyItem;
class TStockTransfer;

class TStockQuantityFamilyItemDB : public framework::bo::TKindDB<TStockQuantityFamilyItem> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("  order by ID ")); }
};

class TStockQuantityFamilyItem : public framework::bo::TKindObject<TStockQuantityFamilyItem, TStockQuantityFamilyItemDB> {
public:
    static const framework::bo::TKindDecl<TStockQuantityFamilyItem>& Kind();
    TStockQuantityFamilyItem();
    // Not owned; kept by a clear.
    TStockQuantityFamily* Family = nullptr;
    qint32 StockID = 0;
    // Base units.
    double Amount = 0;
    // Of the stock item, read with the list.
    QString StockDescription, StockType;
    QString DisplayString() const override { return StockDescription; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

protected:
    void AssignRest(const TStockQuantityFamilyItem& s) override;
    void ClearRest() override;
};

class TmgrStockQuantityFamilyItem : public framework::bo::TKindManager<TStockQuantityFamilyItem, TStockQuantityFamilyItemDB> {
public:
    explicit TmgrStockQuantityFamilyItem(TStockQuantityFamily* family = nullptr);
    TStockQuantityFamily* Family;
    // The rows, then their stock items' descriptions and types in one read.
    void Load();
    TStockQuantityFamilyItem* ObjectByStock(qint32 stockID);
    // The other list's amounts into this list's items of the same stock
    // (not removed); nothing is added.
    void ImportStockQuantityFamilyItemAmounts(const TmgrStockQuantityFamilyItem& other);

protected:
    void Added(TStockQuantityFamilyItem& item) override { item.Family = Family; }
};

class TStockQuantityFamilyDB : public framework::bo::TKindDB<TStockQuantityFamily> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TStockQuantityFamily : public framework::bo::TKindObject<TStockQuantityFamily, TStockQuantityFamilyDB> {
public:
    static const framework::bo::TKindDecl<TStockQuantityFamily>& Kind();
    TStockQuantityFamily();
    ~TStockQuantityFamily() override;
    QString Description;
    QStringList Comments;
    qint32 DepartmentID = 0;
    QString ItemDescriptions;
    double TipAmount = 0;
    std::unique_ptr<TmgrStockQuantityFamilyItem> Items;

    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void Save() override;
    void CreateSubjects() override;
    void LoadSubjects() override;
    void DestroySubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
    TmgrStockQuantityFamilyItem& GetItems();

    QString GetCommentsAsString() const { return Comments.join(QStringLiteral("  ")); }
    // 1-based; null out of range.
    TStockQuantityFamilyItem* StockItem(int n);
    QString StockName(int n);
    // Up to count members (not removed) joined by " , ", then " ..." when
    // a further member follows.
    QString StockNames(int count);
    bool HasStock(qint32 stockID);
    void StripNonSuppliedItems();
    void ImportFamily(TStockQuantityFamily& other);
    void ImportInclusiveFamily(TStockQuantityFamily& other);
    void ImportInclusiveFamilies(std::vector<TStockQuantityFamily*>& families);
    void ImportStockTransferItems(TStockTransfer& transfer);

protected:
    // A clear empties the members held.
    void ClearRest() override;
};

class TmgrStockQuantityFamily : public framework::bo::TKindManager<TStockQuantityFamily, TStockQuantityFamilyDB> {
public:
    TmgrStockQuantityFamily();
    QString IDList;
    qint32 DepartmentID = 0;

protected:
    bool Matches(const TStockQuantityFamily& family) const override;
};

extern TmgrStockQuantityFamily* StockQuantityFamilyRef;

bool StockQuantityFamilyNameExists(qint32 id, const QString& name);

void InstallQuantityFamilyKinds();
void RemoveQuantityFamilyKinds();

} // namespace objects
