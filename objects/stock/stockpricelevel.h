#pragma once
// Two small record kinds over stock data.
//
// Stock price levels (tblStockPriceLevel): the selling price of one stock
// item at one till price level. On corporate sites a stock item's prices
// are these rows (TStock::PriceLevels); elsewhere the item keeps them in
// its own ten price columns. A price level whose price is exactly 0 is not
// kept: saving it deletes its row (a new one writes nothing).
//
// Quantity on hand (TStockQOH): a light three-column view of tblStock (PLU
// and the two totals the database keeps), for reading every item's figures
// at once. Only the PLU is ever written through it.
//
// Neither kind has a reference manager: lists load from the table.
// Threads: as bobject.h; the lists lock themselves.

#include <QString>

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"
#include "objects/venue/pricelevel.h"

namespace objects {

inline const QString kStockPriceLevelTable = QStringLiteral("tblStockPriceLevel");
// The price CompletePriceLevelSet gives a level the item had no price for.
constexpr double kPriceLevelUnsetPrice = 1000000.0;

class TStockPriceLevel;

class TStockPriceLevelDB : public framework::bo::TKindDB<TStockPriceLevel> {
public:
    using TKindDB::TKindDB;
    void GetSelectSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override;
};

class TStockPriceLevel : public framework::bo::TKindObject<TStockPriceLevel, TStockPriceLevelDB> {
public:
    static const framework::bo::TKindDecl<TStockPriceLevel>& Kind();
    TStockPriceLevel();
    // The owning stock record, a TStock or a TStockMini (not owned).
    framework::bo::TBASEObject* Stock = nullptr;
    TPriceLevel PriceLevel;
    double Price = 0;
    // Not stored: the tax adjustment of CalculateTaxPrice (0 or negative).
    double TaxPrice = 0;
    // A price of exactly 0 removes the record first.
    void Save() override;
    QString DisplayString() const override { return QString::number(Price, 'f', 2); }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

protected:
    void AssignRest(const TStockPriceLevel& source) override { TaxPrice = source.TaxPrice; }
    void ClearRest() override { TaxPrice = 0; }
};

class TmgrStockPriceLevel : public framework::bo::TKindManager<TStockPriceLevel, TStockPriceLevelDB> {
public:
    TmgrStockPriceLevel();
    // The owning stock record (not owned); a load reads its rows, and every
    // record added is given it.
    framework::bo::TBASEObject* Stock = nullptr;
    // No load.
    TStockPriceLevel* ObjectByPriceLevel(const TPriceLevel& level) const { return ObjectByPriceLevelID(level.ID); }
    TStockPriceLevel* ObjectByPriceLevelID(qint32 id) const;
    // Every record un-removed; then one record at kPriceLevelUnsetPrice for
    // each price level of the site the list lacks, in the levels' order.
    void CompletePriceLevelSet();
    // TaxPrice of every record := minus the tax each included-in-price tax
    // level holds in its price, leaving out the levels whose exclusions list
    // the item's category or the record's price level. Stock must be a
    // TStock; tax levels are read whatever their active, gross and
    // threshold settings.
    void CalculateTaxPrice();

protected:
    void Added(TStockPriceLevel& level) override { level.Stock = Stock; }
};

// ---- quantity on hand ----------------------------------------------------

class TStockQOH;

class TStockQOHDB : public framework::bo::TKindDB<TStockQOH> {
public:
    using TKindDB::TKindDB;
    // By PLU when the record matches by key and has one.
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
};

class TStockQOH : public framework::bo::TKindObject<TStockQOH, TStockQOHDB> {
public:
    static const framework::bo::TKindDecl<TStockQOH>& Kind();
    TStockQOH();
    qint32 PLU = 0;
    double TotalQuantityOnHand = 0, TotalQuantityOnOrder = 0;
    // The same PLU, whatever the key.
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
};

class TmgrStockQOH : public framework::bo::TKindManager<TStockQOH, TStockQOHDB> {
public:
    TmgrStockQOH();
    // Loads the list first.
    TStockQOH* ObjectByPLU(qint32 plu);
};

void InstallStockPriceLevelKinds();

} // namespace objects
