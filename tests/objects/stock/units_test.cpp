/*
 * Checks how unit codes are read and written, how amounts convert between an item's units, and how
 * unit combo boxes and barcode texts behave. Conversions go through base quantities held by the
 * item, so the tests set those first and then compare small amounts worked out by hand.
 */
#include <QComboBox>
#include <gtest/gtest.h>

#include "objects/stock/stock.h"

using namespace objects;

namespace {

TEST(StockUnits, CodesReadWholeTextsInAnyLetterCase) {
    const struct { const char* text; TEnumStockUnitType value; const char* code; const char* name; } cases[] = {
        {"t", suTransfer, "T", "TRANSFER"}, {"S", suStock, "S", "RECEIVING"}, {"b", suBase, "B", "BASE"},
        {"P", suPurchase, "P", "PURCHASE"}, {"L", suSelling, "L", "SELLING"}, {"D", suDefault, "D", "DEFAULT"},
        {"TR", suUnknown, "D", "DEFAULT"}, {"", suUnknown, "D", "DEFAULT"},
    };
    // The trip is not symmetric: "TR" reads as suUnknown, which is written back as "D".
    for (const auto& c : cases) {
        const TEnumStockUnitType v = ReturnCharAsStockUnitType(QLatin1String(c.text));
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(ReturnStockUnitTypeAsChar(v), QLatin1String(c.code)) << c.text;
        EXPECT_EQ(ReturnStockUnitTypeAsString(v), QLatin1String(c.name)) << c.text;
    }
    EXPECT_EQ(ReturnCharAsStockType(QStringLiteral("r")), stRecipe);
    EXPECT_EQ(ReturnCharAsStockType(QString()), stOther);
}

TEST(StockUnits, QuantitiesOfAFullItemReadZeroAsOneAndOfAStubAsZero) {
    TStockQuantity q;
    EXPECT_EQ(q.Amount, 1);
    // A zero divisor counts as 1 on a full item, so 12 stays 12, but gives 0 on a stub.
    q.Stock->TransferUnitBaseQty = 0;
    q.Amount = 12;
    EXPECT_EQ(q.GetAmountAsTransferUnit(), 12);
    TStockStubQuantity sq;
    sq.Stub->TransferUnitBaseQty = 0;
    sq.Amount = 12;
    EXPECT_EQ(sq.GetAmountAsTransferUnit(), 0);

    q.Stock->StockUnitBaseQty = 24;
    // Amount is kept in base units: 2 * 24 = 48.
    q.SetAmountAsStockUnit(2);
    EXPECT_EQ(q.Amount, 48);
    q.Stock->DS_SupplierID = 3;
    q.Stock->DS_SupplyUnitBaseQty = 0;
    EXPECT_EQ(q.GetAmountAsDefSupplyUnit(), 0);
    q.SetAltPriceAsDefSupplyUnit(5);
    EXPECT_EQ(q.AltPrice, 0);

    // Without supply terms a purchase amount is the base amount.
    TStockUnitType purchase;
    purchase.Value = suPurchase;
    TStock plain;
    EXPECT_EQ(purchase.AsStockAmount(plain.UnitQuantities(), 7), 7);
}

TEST(StockUnits, DefaultAndSellingResolveThroughTheItemAndEndWhenTheyNameEachOther) {
    TStock s;
    s.StockUnitBaseQty = 24;
    s.DataInputUnitType.Value = suStock;
    s.SellingUnitType.Value = suBase;
    TStockUnitType def;
    def.Value = suDefault;
    // Default leads to the stock unit: 48 / 24 = 2.
    EXPECT_EQ(def.AsStockAmount(s.UnitQuantities(), 48), 2);
    // Default now leads to selling and selling back to default. The lookup must stop and return
    // the amount unconverted.
    s.DataInputUnitType.Value = suSelling;
    s.SellingUnitType.Value = suDefault;
    EXPECT_EQ(def.AsStockAmount(s.UnitQuantities(), 48), 48);
}

TEST(StockUnits, ComboPositions) {
    QComboBox combo;
    TStockUnitType::PopulateComboBox(&combo);
    // With nothing selected, the combo reads as suDefault.
    combo.setCurrentIndex(-1);
    EXPECT_EQ(TStockUnitType::GetComboBoxSelection(&combo), suDefault);
    TStockUnitType t;
    t.Value = suSelling;
    t.SetComboBoxSelection(&combo);
    EXPECT_EQ(combo.currentIndex(), 4);
    t.Value = suDefault;
    t.SetComboBoxSelection(&combo);
    EXPECT_EQ(combo.currentIndex(), 5);
    EXPECT_EQ(TStockUnitType::GetComboBoxSelection(&combo), suDefault);
}

TEST(StockUnits, BarcodeTextsKeepEveryBarcodeOnce) {
    // Empty pieces are dropped, and the written text ends each barcode with a semicolon.
    EXPECT_EQ(BarcodesFromText(QStringLiteral(";")), QStringList());
    EXPECT_EQ(BarcodesAsText(BarcodesFromText(QStringLiteral("A;B;"))), QStringLiteral("A;B;"));
    EXPECT_EQ(BarcodesAsText(BarcodesFromText(QStringLiteral("A;;C"))), QStringLiteral("A;C;"));
}

} // namespace
