// The bodies of the back-office procedures the data-access calls run (the
// till update queue's are the queue objects' own): the stand-sheet line and the stand-sheet preparation
// of a closed event, and the clear-downs. Each runs in one transaction of
// the procedure host, with its values bound.
#include "dataaccess/module.h"
#include "framework/db/director.h"
#include "framework/db/procedures.h"

using namespace framework::db;

namespace dataaccess {

namespace {
qint64 intArg(const TSqlValues& a, size_t i) { return i < a.size() ? a[i].value.toLongLong() : 0; }
TRows none() { return {}; }

// Clears a table the back office may not hold in this installation.
void clearIfPresent(TProcContext& c, const QString& table) {
    if (c.Director().TableExists(table))
        c.Exec(QStringLiteral("delete from ") + table);
}
} // namespace

void RegisterDataAccessProcedures() {
    // One stand-sheet line for a stock that has none, every count 0.
    RegisterProcedure(QStringLiteral("sp_tblEventLocationStock_Single"), [](TProcContext& c, const TSqlValues& a) {
        const TSqlValues key{SqlInt(intArg(a, 0)), SqlInt(intArg(a, 1)), SqlInt(intArg(a, 2))};
        if (c.Scalar(QStringLiteral("select count(ID) from tblEventLocationStock where EventID = ? and LocationID = ? "
                                    "and StockID = ?"),
                     key)
                .toLongLong() == 0) {
            TSqlValues v = key;
            c.Exec(QStringLiteral("insert into tblEventLocationStock (EventID, LocationID, StockID, PhysicalStartQty, "
                                  "PhysicalStartQtyPosted, AdjustMealsQty, AdjustSpoilageQty, AdjustInvInQty, "
                                  "AdjustInvOutQty, PhysicalEndQty, PhysicalEndQtyPosted, EventTransferInQty, "
                                  "EventTransferOutQty, TillSoldQty) values (?, ?, ?, 0, 'N', 0, 0, 0, 0, 0, 'N', 0, 0, 0)"),
                   v);
        }
        return none();
    });
    // A closed event's empty stand sheet: a line for every stock that moved
    // at the stand's location during the event, its start count the end
    // count of the location's previous stand sheet of that stock.
    RegisterProcedure(QStringLiteral("sp_tblEventLocationStock_StartQtyPostAutoAll"), [](TProcContext& c, const TSqlValues& a) {
        const qint64 event = intArg(a, 0);
        const TRows stands = c.Select(QStringLiteral("select LocationID from tblEventLocation where EventID = ?"), {SqlInt(event)});
        for (const auto& s : stands.rows) {
            const qint64 location = s.value(0).toLongLong();
            const TRows stocks = c.Select(QStringLiteral("select distinct StockID from tblLocationStockMovement "
                                                         "where LocationID = ? and EventID = ? and StockID <> 0"),
                                          {SqlInt(location), SqlInt(event)});
            for (const auto& st : stocks.rows) {
                const qint64 stock = st.value(0).toLongLong();
                if (c.Scalar(QStringLiteral("select count(ID) from tblEventLocationStock where EventID = ? and "
                                            "LocationID = ? and StockID = ?"),
                             {SqlInt(event), SqlInt(location), SqlInt(stock)})
                        .toLongLong() != 0)
                    continue;
                const QVariant before = c.Scalar(QStringLiteral("select PhysicalEndQty from tblEventLocationStock where "
                                                                "LocationID = ? and StockID = ? and EventID <> ? order by ID desc") +
                                                     c.Dialect().Limit(1),
                                                 {SqlInt(location), SqlInt(stock), SqlInt(event)});
                c.Exec(QStringLiteral("insert into tblEventLocationStock (EventID, LocationID, StockID, PhysicalStartQty, "
                                      "PhysicalStartQtyPosted, AdjustMealsQty, AdjustSpoilageQty, AdjustInvInQty, "
                                      "AdjustInvOutQty, PhysicalEndQty, PhysicalEndQtyPosted, EventTransferInQty, "
                                      "EventTransferOutQty, TillSoldQty) values (?, ?, ?, ?, 'Y', 0, 0, 0, 0, 0, 'N', 0, 0, 0)"),
                       {SqlInt(event), SqlInt(location), SqlInt(stock), SqlFloat(before.toDouble())});
            }
        }
        return none();
    });
    // What the tills sold at the stand during the event (sale movements,
    // type 1), the stand sheet's sold quantity.
    RegisterProcedure(QStringLiteral("sp_tblEventLocationStock_TillSoldValueTaxExc"), [](TProcContext& c, const TSqlValues& a) {
        const TSqlValues key{SqlInt(intArg(a, 0)), SqlInt(intArg(a, 1))};
        const TRows lines = c.Select(QStringLiteral("select ID, StockID from tblEventLocationStock where EventID = ? and LocationID = ?"), key);
        for (const auto& l : lines.rows) {
            const QVariant sold = c.Scalar(QStringLiteral("select sum(Quantity) from tblLocationStockMovement where EventID = ? "
                                                          "and LocationID = ? and StockID = ? and MoveTypeID = 1"),
                                           {key[0], key[1], SqlInt(l.value(1).toLongLong())});
            c.Exec(QStringLiteral("update tblEventLocationStock set TillSoldQty = ? where ID = ?"),
                   {SqlFloat(sold.toDouble()), SqlInt(l.value(0).toLongLong())});
        }
        return none();
    });
    // Prices, taxes and discounts of the stand sheet live in tables these
    // installations keep elsewhere: the three steps have nothing to set here.
    for (const char* name : {"sp_tblEventLocationStock_UnitPriceSet", "sp_tblEventLocationTillStock_CalcTax",
                             "sp_tblEventLocationStock_Discount"})
        RegisterProcedure(QLatin1String(name), [](TProcContext&, const TSqlValues&) { return none(); });

    // The clerks of a logical ID (any clerk for 0) whose clerk type has the
    // access area.
    RegisterReadProcedure(QStringLiteral("Query_tblClerkTypeAccessArea_Exists"), [](TProcContext& c, const TSqlValues& a) {
        return c.Select(QStringLiteral("select count(*) as AccessCount from tblClerkTypeAccessArea where AccessAreaID = ? and "
                                       "ClerkTypeID in (select ClerkTypeID from tblClerk where LogicalID = ?)"),
                        {SqlInt(intArg(a, 0)), SqlInt(intArg(a, 1))});
    });
    RegisterReadProcedure(QStringLiteral("Query_tblClerkTypeAccessArea_ExistsAny"), [](TProcContext& c, const TSqlValues& a) {
        return c.Select(QStringLiteral("select count(*) as AccessCount from tblClerkTypeAccessArea where AccessAreaID = ? and "
                                       "ClerkTypeID in (select ClerkTypeID from tblClerk)"),
                        {SqlInt(intArg(a, 0))});
    });
    // A customer's closed mark at an event: read, found, added, changed.
    RegisterReadProcedure(QStringLiteral("Query_tblEventCustomer_GetSuiteEDOClosed"), [](TProcContext& c, const TSqlValues& a) {
        return c.Select(QStringLiteral("select SuiteEDOClosed from tblEventCustomer where EventID = ? and CustomerID = ? order by ID"),
                        {SqlInt(intArg(a, 0)), SqlInt(intArg(a, 1))});
    });
    RegisterReadProcedure(QStringLiteral("Query_tblEventCustomer_Find"), [](TProcContext& c, const TSqlValues& a) {
        return c.Select(QStringLiteral("select ID, SuiteEDOClosed from tblEventCustomer where EventID = ? and CustomerID = ? order by ID"),
                        {SqlInt(intArg(a, 0)), SqlInt(intArg(a, 1))});
    });
    RegisterProcedure(QStringLiteral("Query_tblEventCustomer_Insert"), [](TProcContext& c, const TSqlValues& a) {
        c.Exec(QStringLiteral("insert into tblEventCustomer (EventID, CustomerID, SuiteEDOClosed) values (?, ?, ?)"),
               {SqlInt(intArg(a, 0)), SqlInt(intArg(a, 1)), a.size() > 2 ? a[2] : SqlBool(false)});
        return none();
    });
    RegisterProcedure(QStringLiteral("Query_tblEventCustomer_Update"), [](TProcContext& c, const TSqlValues& a) {
        c.Exec(QStringLiteral("update tblEventCustomer set SuiteEDOClosed = ? where ID = ?"),
               {a.size() > 1 ? a[1] : SqlBool(false), SqlInt(intArg(a, 0))});
        return none();
    });

    // Clear-downs.
    RegisterProcedure(QStringLiteral("sp_tblSale_Clear"), [](TProcContext& c, const TSqlValues&) {
        clearIfPresent(c, QStringLiteral("tblSaleItem"));
        clearIfPresent(c, QStringLiteral("tblSaleTransaction"));
        clearIfPresent(c, QStringLiteral("tblSale"));
        return none();
    });
    RegisterProcedure(QStringLiteral("sp_tblPurchaseOrder_Clear"), [](TProcContext& c, const TSqlValues&) {
        clearIfPresent(c, QStringLiteral("tblPurchaseOrderItem"));
        clearIfPresent(c, QStringLiteral("tblPurchaseOrder"));
        return none();
    });
    RegisterProcedure(QStringLiteral("sp_tblPurchaseDelivery_Clear"), [](TProcContext& c, const TSqlValues&) {
        clearIfPresent(c, QStringLiteral("tblPurchaseDeliveryItem"));
        clearIfPresent(c, QStringLiteral("tblPurchaseDelivery"));
        return none();
    });
    RegisterProcedure(QStringLiteral("sp_tblStockTransfer_Clear"), [](TProcContext& c, const TSqlValues&) {
        clearIfPresent(c, QStringLiteral("tblStockTransferItem"));
        clearIfPresent(c, QStringLiteral("tblStockTransfer"));
        return none();
    });
    RegisterProcedure(QStringLiteral("sp_tblStock_AllQtyClear"), [](TProcContext& c, const TSqlValues&) {
        c.Exec(QStringLiteral("update tblStock set TotalQuantityOnHand = 0, TotalQuantityOnOrder = 0"));
        return none();
    });
}

} // namespace dataaccess
