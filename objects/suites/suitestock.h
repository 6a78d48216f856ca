#pragma once
// Suite stock (tblSuiteStock): per suite and stock item the quantity held,
// its par level and whether the row is in use; suite stock links
// (tblSuiteStockLink): a stock item and the quantity family that comes with
// it; suite stock family items (tblSuiteStockFamilyItemEx); and suite types
// (tblSuiteType). Links and types are read through their references. The
// records a row names (suite, stock items, quantity family) are held by ID
// and load on first use. Name checks ignore letter case.
//
// Threads: as bobject.h.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockfamily.h"
#include "objects/suites/suitecommon.h"
#include "objects/venue/suite.h"

namespace objects::suites {

inline const QString kSuiteStockTable = QStringLiteral("tblSuiteStock");
inline const QString kSuiteStockLinkTable = QStringLiteral("tblSuiteStockLink");
inline const QString kSuiteStockFamilyItemExTable = QStringLiteral("tblSuiteStockFamilyItemEx");
inline const QString kSuiteTypeTable = QStringLiteral("tblSuiteType");

// A stock item held by ID, loaded on first use.
class TStockRef {
public:
    TStock Stock;
    TStock& Get();
    void Assign(const TStockRef& other);
    void Clear();

private:
    qint32 loaded_ = 0;
};

// A held stock item as its column: written and read as the item's ID,
// assigned and cleared whole; a row read clears it first unless told.
template <auto M, class C = typename framework::bo::MemberOf<decltype(M)>::Class>
framework::bo::TKindColumn<C> StockColumn(const char* name, bool clearOnRead = true) {
    auto c = framework::bo::Custom<C>(
        name, framework::db::TColumnKind::Integer, 0, [](const C& o) { return framework::db::SqlInt((o.*M).Stock.ID); },
        nullptr, [](C& to, const C& from) { (to.*M).Assign(from.*M); }, [](C& o) { (o.*M).Clear(); });
    if (clearOnRead)
        c.read = [](C& o, const framework::db::TFieldValue& f) {
            (o.*M).Clear();
            (o.*M).Stock.ID = f.AsInteger();
        };
    else
        c.read = [](C& o, const framework::db::TFieldValue& f) { (o.*M).Stock.ID = f.AsInteger(); };
    return c;
}

class TSuiteStock;
class TSuiteStockDB : public framework::bo::TKindDB<TSuiteStock> {
public:
    using TKindDB::TKindDB;
    // A quantity or level that is no number refuses the statement.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TSuiteStock : public framework::bo::TKindObject<TSuiteStock, TSuiteStockDB> {
public:
    static const framework::bo::TKindDecl<TSuiteStock>& Kind();
    TSuiteStock() : TKindObject(nullptr) {}
    venue::TSuite Suite;
    TStockRef Stock;
    double Quantity = 0;
    double MinimumLevel = 0;
    bool Active = false; // a row made by Add stays inactive until set
    venue::TSuite& GetSuite();
    double CalculatedRestockQuantity() const { return MinimumLevel - Quantity > 0 ? MinimumLevel - Quantity : 0; }
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

protected:
    void AssignRest(const TSuiteStock& s) override { suiteLoaded_ = s.suiteLoaded_; }
    // A cleared row is active.
    void ClearRest() override {
        Active = true;
        suiteLoaded_ = 0;
    }

private:
    qint32 suiteLoaded_ = 0;
};

class TfltSuiteStock : public framework::bo::TObjectFilter {
public:
    const venue::TSuite* Suite = nullptr;
    const framework::bo::TBASEObject* Stock = nullptr;
    const TStockFamily* Family = nullptr;
    void Clear() {
        Suite = nullptr;
        Stock = nullptr;
        Family = nullptr;
    }
};

class TmgrSuiteStock : public framework::bo::TKindManager<TSuiteStock, TSuiteStockDB> {
public:
    TmgrSuiteStock() : TKindManager(nullptr) {}
    TfltSuiteStock Filter;
    // Load the list, then the first row of the item.
    TSuiteStock* ObjectByStock(const framework::bo::TBASEObject* stock);
    TSuiteStock* ObjectByStockStub(const framework::bo::TBASEObject* stub) { return ObjectByStock(stub); }
    TSuiteStock* ObjectByCode(const QString&) {
        Load();
        return nullptr;
    }
    // Every row, removed ones included; no load.
    double CalculatedQuantityOnHand() const;
    // A row for every member of the family that has none (quantities 0);
    // nothing without a family or a filter suite; nothing is saved.
    void GenerateFamilyStock(TStockFamily* family);
    void ImportSuiteStocks(TmgrSuiteStock* other);
    void SetSuite(const venue::TSuite& suite);

protected:
    bool Matches(const TSuiteStock& s) const override;
};

class TSuiteStockLink;
class TSuiteStockLinkDB : public framework::bo::TKindDB<TSuiteStockLink> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TmgrSuiteStockLink;
extern TmgrSuiteStockLink* SuiteStockLinkRef;

class TSuiteStockLink : public framework::bo::TKindObject<TSuiteStockLink, TSuiteStockLinkDB> {
public:
    static const framework::bo::TKindDecl<TSuiteStockLink>& Kind();
    TSuiteStockLink();
    TStockRef Stock;
    TStockRef StockLink1; // stored and copied; only the ID is read
    TStockRef StockLink2;
    qint32 StockQuantityFamilyID = 0;
    bool IncludeItemPrices = false;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TfltSuiteStockLink : public framework::bo::TObjectFilter {
public:
    QString IDList;
    const framework::bo::TBASEObject* Stock = nullptr;
    const framework::bo::TBASEObject* Category = nullptr;
    // Part of the item's code or description, any letter case; "%" and "_" stand for themselves.
    QString CodeOrDesc;
    void Clear() {
        IDList.clear();
        Stock = Category = nullptr;
        CodeOrDesc.clear();
    }
    bool MatchCodeOrDesc(const TStock& stock) const;
};

class TmgrSuiteStockLink : public framework::bo::TKindManager<TSuiteStockLink, TSuiteStockLinkDB> {
public:
    TmgrSuiteStockLink();
    TfltSuiteStockLink Filter;
    // A copy whose item is of another category or matches no text is dropped.
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    TSuiteStockLink* ObjectByCode(const QString&) {
        Load();
        return nullptr;
    }
};

class TSuiteStockFamilyItemEx;
class TSuiteStockFamilyItemExDB : public framework::bo::TKindDB<TSuiteStockFamilyItemEx> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TSuiteStockFamilyItemEx : public framework::bo::TKindObject<TSuiteStockFamilyItemEx, TSuiteStockFamilyItemExDB> {
public:
    static const framework::bo::TKindDecl<TSuiteStockFamilyItemEx>& Kind();
    TSuiteStockFamilyItemEx() : TKindObject(nullptr) {}
    const TStockFamily* Family = nullptr; // the family of its list
    TStockRef Stock;
    QString DisplayString() const override { return Stock.Stock.Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrSuiteStockFamilyItemEx : public framework::bo::TKindManager<TSuiteStockFamilyItemEx, TSuiteStockFamilyItemExDB> {
public:
    TmgrSuiteStockFamilyItemEx() : TKindManager(nullptr) {}
    TStockFamily StockFamily; // its ID is set by the caller
    TSuiteStockFamilyItemEx* ObjectByStock(const framework::bo::TBASEObject* stock) const;
    TSuiteStockFamilyItemEx* ObjectByStockStub(const framework::bo::TBASEObject* stub) const { return ObjectByStock(stub); }
    void AddStockStubByID(qint32 id);

protected:
    // A new row is the list's family's.
    void Added(TSuiteStockFamilyItemEx& i) override { i.Family = &StockFamily; }
};

class TSuiteType;
using TSuiteTypeDB = framework::bo::TKindDB<TSuiteType>;

class TSuiteType : public framework::bo::TKindObject<TSuiteType> {
public:
    static const framework::bo::TKindDecl<TSuiteType>& Kind();
    TSuiteType();
    QString Description;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrSuiteType : public framework::bo::TKindManager<TSuiteType> {
public:
    TmgrSuiteType();
    TSuiteType* ObjectByDescription(const QString& text);
};

extern TmgrSuiteType* SuiteTypeRef;

bool SuiteTypeNameExists(qint32 id, const QString& name);

void InstallSuiteStockKinds();
void RemoveSuiteStockKinds();

} // namespace objects::suites
