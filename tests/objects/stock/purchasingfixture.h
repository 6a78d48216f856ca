#pragma once
// The purchasing and stocktake objects on a fresh back office of either
// engine: the stock objects and the movement rows installed, stand-in
// bodies for the event-stock adjustments (their calls recorded), and small
// builders of suppliers, terms, locations and items.

#include <QStringList>

#include "objects/stock/purchasedelivery.h"
#include "objects/stock/stocksupplier.h"
#include "objects/stock/stocktake.h"
#include "tests/objects/stock/stockfixture.h"

namespace stocktest {

// "name:event,location,stock,quantity" of each event adjustment since SetUp.
QStringList& EventAdjustments();

class PurchasingTest : public StockTest {
protected:
    void SetUp() override;
    std::unique_ptr<objects::TSupplier> storeSupplier(const QString& code, qint32 logicalID = 0);
    // A supplied item counted in base units with default supply terms of one base unit.
    std::unique_ptr<objects::TStock> storeUnitItem(const QString& code, qint32 plu);
    std::unique_ptr<objects::TStockSupplier> storeTerms(objects::TStock& stock, const objects::TSupplier& supplier,
                                                        double supplyCost, double supplyBase,
                                                        objects::TSupplierTaxType tax = objects::ttExempt);
    qint32 storeLocation(qint32 logicalID, const QString& name, bool warehouse = false);
    qint32 storeEvent(qint32 progressState);
    double onHand(qint32 locationID, qint32 stockID);
    qint64 movements(const QString& condition = QStringLiteral("1 = 1"));
};

} // namespace stocktest
