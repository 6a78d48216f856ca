#pragma once
// Stock unit types and quantities. A stock item counts in base units and
// knows a transfer unit, a stock (receiving) unit and, through its default
// supplier terms, a supply unit; every quantity is held in base units and
// converted at the edge. A division by 0 gives 0.
//
// TStockUnitType names one of those units; the one-character code is what
// the stock tables store. TStockQuantity pairs an amount with a full
// TStock (its getters read a stored unit quantity of 0 as 1);
// TStockStubQuantity with a TStockStub (stored quantities as they are).
//
// suDefault and suSelling resolve through the item's data-input and
// selling unit types; when those two name each other the second step is
// taken as base units, so the resolution always ends.
//
// Plain values, the caller's thread.

#include <memory>
#include <QString>
#include <QStringList>

class QComboBox;

namespace objects {

enum TEnumStockUnitType : quint8 {
    suUnknown = 0, suBase = 1, suTransfer = 2, suStock = 3, suPurchase = 4, suDefault = 5, suSelling = 6
};

QString ReturnStockUnitTypeAsChar(TEnumStockUnitType value);
TEnumStockUnitType ReturnCharAsStockUnitType(const QString& text);
QString ReturnStockUnitTypeAsString(TEnumStockUnitType value);

double Divide(double a, double b);

// The unit quantities of one item, as a conversion needs them.
struct TUnitQuantities {
    double transferBaseQty = 1;
    double stockBaseQty = 1;
    double supplyBaseQty = 0;
    bool hasSupplyTerms = false;
    TEnumStockUnitType dataInput = suBase;
    TEnumStockUnitType selling = suBase;
    // Base units in one selling unit.
    double SellingBaseQty() const;
    // Base units in one unit of that type (suUnknown, suBase and a supply
    // unit without terms: 1).
    double BaseQtyOf(TEnumStockUnitType type) const;
};

class TStockUnitType {
public:
    TStockUnitType() { Clear(); }
    TEnumStockUnitType Value = suBase;
    TEnumStockUnitType DefaultValue = suBase;
    void Clear() { Value = DefaultValue; }
    void Assign(const TStockUnitType* source) { if (source) Value = source->Value; }
    QString GetAsChar() const { return ReturnStockUnitTypeAsChar(Value); }
    void SetAsChar(const QString& text) { Value = ReturnCharAsStockUnitType(text); }
    QString GetAsString() const { return ReturnStockUnitTypeAsString(Value); }
    // The amount in this unit, and back to base units.
    double AsStockAmount(const TUnitQuantities& q, double baseAmount) const;
    double ValueAsBaseUnits(const TUnitQuantities& q, double value) const;

    static QStringList AsStrings();
    static void PopulateComboBox(QComboBox* combo);
    static TEnumStockUnitType GetComboBoxSelection(const QComboBox* combo);
    void SetComboBoxSelection(QComboBox* combo) const;
};

// The amount and the alternative price (per base unit) of one item.
class TQuantityCore {
public:
    double Amount = 1;
    double AltPrice = 0;
    double GetAmountAsBaseUnit() const { return Amount; }
    double GetAmountAsTransferUnit() const { return Divide(Amount, q().transferBaseQty); }
    double GetAmountAsStockUnit() const { return Divide(Amount, q().stockBaseQty); }
    double GetAmountAsSellingUnit() const { return Divide(Amount, q().SellingBaseQty()); }
    double GetAmountAsDefSupplyUnit() const { return Divide(Amount, q().supplyBaseQty); }
    void SetAmountAsBaseUnit(double x) { Amount = x; }
    void SetAmountAsTransferUnit(double x) { Amount = q().transferBaseQty * x; }
    void SetAmountAsStockUnit(double x) { Amount = q().stockBaseQty * x; }
    void SetAmountAsSellingUnit(double x) { Amount = q().SellingBaseQty() * x; }
    void SetAmountAsDefSupplyUnit(double x) { Amount = x * q().supplyBaseQty; }
    double GetAltPriceAsTransferUnit() const { return q().transferBaseQty * AltPrice; }
    double GetAltPriceAsStockUnit() const { return q().stockBaseQty * AltPrice; }
    double GetAltPriceAsSellingUnit() const { return q().SellingBaseQty() * AltPrice; }
    double GetAltPriceAsDefSupplyUnit() const { return AltPrice * q().supplyBaseQty; }
    void SetAltPriceAsTransferUnit(double x) { AltPrice = Divide(x, q().transferBaseQty); }
    void SetAltPriceAsStockUnit(double x) { AltPrice = Divide(x, q().stockBaseQty); }
    void SetAltPriceAsSellingUnit(double x) { AltPrice = Divide(x, q().SellingBaseQty()); }
    void SetAltPriceAsDefSupplyUnit(double x) { AltPrice = Divide(x, q().supplyBaseQty); }
    double AmountFromDisplay(const TStockUnitType& t) const { return Divide(Amount, q().BaseQtyOf(t.Value)); }
    void AmountSetFromDisplay(const TStockUnitType& t, double x) { Amount = x * q().BaseQtyOf(t.Value); }
    double AltPriceFromDisplay(const TStockUnitType& t) const { return AltPrice * q().BaseQtyOf(t.Value); }
    void AltPriceSetFromDisplay(const TStockUnitType& t, double x) { AltPrice = Divide(x, q().BaseQtyOf(t.Value)); }
    virtual ~TQuantityCore() = default;

protected:
    virtual TUnitQuantities q() const = 0;
};

class TStock;
class TStockStub;

// The cost lines of TStockQuantity are held in memory and handed to the
// program's log director in batches, so a list that costs thousands of
// quantities does not append to the log file once a line: a batch goes when
// it is full, or from the application's event loop after the first line of
// a batch was queued (at once when there is no application). Nothing is
// held while the log director is inactive. Any thread.
constexpr int kStockQuantityLogBatch = 500;
void FlushStockQuantityLog();

class TStockQuantity : public TQuantityCore {
public:
    TStockQuantity();
    ~TStockQuantity() override;
    std::unique_ptr<TStock> Stock;
    void Clear() { Amount = 1; }
    void Assign(const TStockQuantity& source);
    // The amount with two decimals and a blank.
    QString AmountAsString() const;
    // The price at that level (0: AltPrice) times the amount.
    double CalculatedPrice(int priceLevel) const;
    // The item's base-unit cost (selling-unit cost) times the amount. Each
    // call logs a line of category "TStockQuantity" (see StockQuantityLog).
    double CalculatedBaseUnitCost() const;
    double CalculatedSellingUnitCost() const;
    QString CalculatedBaseUnitCostAsString() const;
    QString CalculatedSellingUnitCostAsString() const;

protected:
    TUnitQuantities q() const override;
};

class TStockStubQuantity : public TQuantityCore {
public:
    TStockStubQuantity();
    ~TStockStubQuantity() override;
    std::unique_ptr<TStockStub> Stub;
    void Clear() { Amount = 1; }
    void Assign(const TStockStubQuantity& source);

protected:
    TUnitQuantities q() const override;
};

} // namespace objects
