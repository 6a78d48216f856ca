#pragma once
// Stock minis: a light, read-only view of one stock row with its category's
// logical number and its ten prices, for bulk export (the data-access stock
// batches, the till updates). TStockMini with its companion TStockMiniDB,
// the manager TmgrStockMini with its filter TfltStockMini, and the batch
// store TStockMiniStakkum. There is no reference manager: every load reads
// the table.
//
// A cleared filter leaves out deleted items and Generic (open) items.
//
// The batch store is a retrying store (framework/bo/stakkum.h): a whole,
// saleable or supplied batch is tried up to six times, a set batch once;
// a batch whose loads all failed is answered open and empty. Its messages
// name "TStockMiniStak".
//
// Threads: a record belongs to its caller's thread; the store may be used
// from any thread.

#include <array>
#include <QString>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "framework/bo/stakkum.h"
#include "objects/stock/stock.h"

namespace objects {

class TStockMini;
class TStockMiniDB : public framework::bo::TKindDB<TStockMini> {
public:
    explicit TStockMiniDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) {
        AuditDelete = true;
        WithComputed = true;
    }
    // The select's columns, whatever the statement.
    void SetFieldStrings(framework::bo::TSQLStrings& lines) override;
    void GetSelectSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    // A failed read raises "Error loading stockmin ; " and the reason.
    void LoadObject(framework::bo::TBASEQuery& query) override;
};

// Every column is read from the select that joins the category to the
// stock row (TableName is the table whose state a forced dirty check reads).
class TStockMini : public framework::bo::TKindObject<TStockMini, TStockMiniDB> {
public:
    static const framework::bo::TKindDecl<TStockMini>& Kind();
    TStockMini();
    QString Code, ShortDescription, Description;
    qint32 PLU = 0;
    // The row's barcode text as stored ("A;B;").
    QString Barcode;
    // 0 when the item has no category.
    qint32 CategoryLogicalID = 0;
    bool Saleable = false, StringPLU = false, Base = false;
    std::array<double, kStockPriceLevels> Prices{};

    // Read-only: nothing is written.
    void Save() override {}
    QString DisplayString() const override { return Description; }
    // "1.50,2.00,0.00,…": the ten prices with two decimals.
    QString GetPriceListAsString() const { return PriceListText(Prices); }
    // Entry i (from 1) is the price of level i; levels past the last entry
    // become 0; an entry that is no number gives 0.
    void SetPriceListAsString(const QString& text);
    // 0 for a level outside 1 to 10.
    double PriceByPriceLevelID(qint32 id) const;
};

class TStockFamily;

class TfltStockMini : public framework::bo::TObjectFilter {
public:
    TfltStockMini() { Clear(); }
    void Clear();
    QString IDList;
    QString PLUList;
    // 1 only Supplied items, 2 none of them; the same for RecipeType and
    // GenericType.
    int SuppliedType = 0;
    bool Saleable = false;
    bool HasPLU = false;
    qint32 CategoryID = 0;
    qint32 FamilyID = 0, Family2ID = 0;
    QString NotInIDList;
    int RecipeType = 0;
    int GenericType = 2;
    qint32 MaxPLU = 0;
    bool IncludeDeleted = false;
    // The two family conditions joined by OR instead of AND.
    bool FamiliesOr = false;
};

class TmgrStockMini : public framework::bo::TKindManager<TStockMini, TStockMiniDB> {
public:
    TmgrStockMini();
    TfltStockMini Filter;
    TStockMini* AddToTop();
    // Ascending by description, ignoring letter case.
    void SortByDescription();
    // The first record with the PLU; no load.
    TStockMini* ObjectByPLU(qint32 plu);
    // The batch store's set: stock IDs (byID) or PLUs.
    void SetStakList(const QString& list, bool byID) {
        if (byID)
            Filter.IDList = list;
        else
            Filter.PLUList = list;
    }
};

class TStockMiniStakkum : public framework::bo::TStakkum<TmgrStockMini> {
public:
    TStockMiniStakkum() : framework::bo::TStakkum<TmgrStockMini>(QStringLiteral("TStockMiniStak"), framework::bo::TStakLock::List) {}
    // Saleable items with a PLU.
    int CreateStakBySaleable() {
        return CreateStakRetried([](TmgrStockMini& m) { m.Filter.Saleable = m.Filter.HasPLU = true; },
                                 QStringLiteral("CreateStakBySaleable"));
    }
    // Items of stock type "S".
    int CreateStakBySupplied() {
        return CreateStakRetried([](TmgrStockMini& m) { m.Filter.SuppliedType = 1; },
                                 QStringLiteral("CreateStakBySupplied"));
    }
};

// The full stock items' store (the data-access stock batches use the mini
// store; this one serves whole TStock records by ID or PLU the same way).
class TStockStakManager : public TmgrStock {
public:
    void SetStakList(const QString& list, bool byID) {
        if (byID)
            Filter.StockIDs = list;
        else
            Filter.PLUs = list;
    }
};

class TStockStakkum : public framework::bo::TStakkum<TStockStakManager> {
public:
    TStockStakkum() : framework::bo::TStakkum<TStockStakManager>(QStringLiteral("TStockStakkum"), framework::bo::TStakLock::List) {}
    int CreateStakBySaleable() {
        return CreateStakRetried(
            [](TStockStakManager& m) {
                m.Filter.SaleableFilter = framework::bo::bfFilterYes;
                m.Filter.HasPLU = true;
            },
            QStringLiteral("CreateStakBySaleable"));
    }
};


} // namespace objects
