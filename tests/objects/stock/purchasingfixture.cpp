/*
 * Prepares the purchasing tests and gives them short ways to store suppliers, items, terms,
 * locations and events and to read stock back. Objects with a class of their own are saved through
 * it, while locations and events are inserted with plain SQL. Two event adjustment procedures are
 * replaced by recorders that note each call in a shared list, which SetUp empties for each test.
 */
#include "tests/objects/stock/purchasingfixture.h"

#include "framework/db/procedures.h"
#include "objects/stock/stockkinds.h"

using namespace objects;
using namespace framework::db;

namespace stocktest {

QStringList& EventAdjustments() {
    // Created on first use and kept for the whole run; tests and recorders share this one list.
    static QStringList calls;
    return calls;
}

namespace {
void recorder(const char* name) {
    const QString n = QLatin1String(name);
    // The lambda outlives this call, so it holds its own copy of the name. A call with the
    // arguments 3 and 7 is noted as the name followed by ":3,7", and the caller gets no rows back.
    RegisterProcedure(n, [n](TProcContext&, const TSqlValues& a) {
        QStringList args;
        for (const auto& v : a)
            args << v.value.toString();
        EventAdjustments() << n + QLatin1Char(':') + args.join(QLatin1Char(','));
        return TRows{};
    });
}
} // namespace

void PurchasingTest::SetUp() {
    rows::InstallStockKinds();
    EventAdjustments().clear();
    // Registrations outlast a single test. Both recorders are registered together, so looking for
    // the first name is enough to avoid doing it twice.
    if (!ProcedureProvided(QStringLiteral("sp_tblEventLocationStock_PreTransferAdj"))) {
        recorder("sp_tblEventLocationStock_PreTransferAdj");
        recorder("sp_tblEventLocationStock_EventTransferAdj");
    }
    StockTest::SetUp();
}

std::unique_ptr<TSupplier> PurchasingTest::storeSupplier(const QString& code, qint32 logicalID) {
    auto s = std::make_unique<TSupplier>();
    s->Code = code;
    s->Description = QStringLiteral("Supplier ") + code;
    s->LogicalID = logicalID;
    s->Save();
    // A failed save is reported but does not stop the test; the caller still gets the object and
    // owns it.
    EXPECT_TRUE(s->DB->IsLoaded()) << code.toStdString();
    return s;
}

std::unique_ptr<TStock> PurchasingTest::storeUnitItem(const QString& code, qint32 plu) {
    auto s = std::make_unique<TStock>();
    s->Code = code;
    s->Description = QStringLiteral("Item ") + code;
    s->PLU = plu;
    // One supply unit equals one base unit, so quantities need no conversion unless a test stores
    // other terms.
    s->DS_SupplyUnitBaseQty = 1;
    s->Save();
    EXPECT_TRUE(s->DB->IsLoaded()) << code.toStdString();
    return s;
}

std::unique_ptr<TStockSupplier> PurchasingTest::storeTerms(TStock& stock, const TSupplier& supplier, double supplyCost,
                                                            double supplyBase, TSupplierTaxType tax) {
    auto t = std::make_unique<TStockSupplier>();
    // Clear comes first, since it would wipe fields set before it.
    t->Clear();
    // The terms keep a pointer to the caller's item, so the item must outlive them.
    t->Stock = &stock;
    t->SetSupplier(supplier);
    t->SupplyUnitType = sfBaseMultiple;
    t->SupplyUnitCost = supplyCost;
    t->SupplyUnitBaseQty = supplyBase;
    t->TaxType = tax;
    t->Save();
    EXPECT_TRUE(t->DB->IsLoaded());
    return t;
}

qint32 PurchasingTest::storeLocation(qint32 logicalID, const QString& name, bool warehouse) {
    Exec(QStringLiteral("insert into tblLocation (LogicalID, Description, Warehouse, IsDeleted) values (%1, '%2', '%3', 'N')")
             .arg(logicalID).arg(name).arg(warehouse ? QStringLiteral("Y") : QStringLiteral("N")));
    // The new row is found again by its logical ID, so each location in a test needs a different
    // one.
    return qint32(Number(QStringLiteral("select ID from tblLocation where LogicalID = %1").arg(logicalID)));
}

qint32 PurchasingTest::storeEvent(qint32 progressState) {
    Exec(QStringLiteral("insert into tblEvent (ProgressStateID) values (%1)").arg(progressState));
    // The highest ID is the new event's as long as nothing else inserts events in between.
    return qint32(Number(QStringLiteral("select max(ID) from tblEvent")));
}

double PurchasingTest::onHand(qint32 locationID, qint32 stockID) {
    // SUM over no rows is NULL; COALESCE turns that into 0 for an item never stocked at the
    // location.
    return Raw(QStringLiteral("select COALESCE(SUM(Quantity), 0) from tblLocationStock where LocationID = %1 and StockID = %2")
                   .arg(locationID).arg(stockID))
        .toDouble();
}

qint64 PurchasingTest::movements(const QString& condition) {
    // The condition is appended right after where, so it must be a complete SQL condition and not
    // empty.
    return Number(QStringLiteral("select count(*) from tblLocationStockMovement where ") + condition);
}

} // namespace stocktest
