/*
 * Registers program bodies for the stock procedures, so that a call by name runs the SQL written
 * here. Each body takes its arguments by position, runs its statements through the context it is
 * given and returns an empty row set. RegisterStockProcedures does all the registering, the
 * forecast procedures first, and must run before a caller needs one of these names.
 */
#include "objects/stock/procedures.h"

#include "framework/db/procedures.h"
#include "objects/stock/forecastprocedures.h"
#include "platform/clock.h"
#include "platform/datetime.h"

using namespace framework::db;

namespace objects {

namespace {
// A missing argument, or one that is not a number, reads as 0, so a call with too few arguments
// works on ID 0 instead of failing.
qint64 intArg(const TSqlValues& a, size_t i) { return i < a.size() ? a[i].value.toLongLong() : 0; }
double floatArg(const TSqlValues& a, size_t i) { return i < a.size() ? a[i].value.toDouble() : 0; }
TRows none() { return {}; }

// The queue row of the data-access library's body, for a program copy of
// the procedure host that has none.
void queueForEveryTill(TProcContext& c, qint64 kind, const QString& data) {
    // One queue row is written per till: three tills give three rows, an empty till table gives
    // none.
    const TRows tills = c.Select(QStringLiteral("select ID from tblTill order by ID"));
    for (const auto& row : tills.rows)
        c.Exec(QStringLiteral("insert into tblTillUpdate (TillID, UpdateTypeID, Data, Priority, Updating, IDList, Created) "
                              "values (?, ?, ?, 0, 'N', ?, ?)"),
               {SqlInt(row.value(0).toLongLong()), SqlInt(kind), SqlText(data), SqlBlob(QByteArray()),
                SqlDate(platform::toDateTimeValue(platform::clock().now()))});
}
} // namespace

void RegisterStockProcedures() {
    RegisterForecastProcedures();
    // A body that is already provided under this name is kept; the others below are registered
    // without asking.
    if (!ProcedureProvided(QStringLiteral("sp_tblTillUpdate_Add")))
        RegisterProcedure(QStringLiteral("sp_tblTillUpdate_Add"), [](TProcContext& c, const TSqlValues& a) {
            queueForEveryTill(c, intArg(a, 0), a.size() > 1 ? a[1].value.toString() : QString());
            return none();
        });
    RegisterProcedure(QStringLiteral("sp_tblStockRecipe_Delete"), [](TProcContext& c, const TSqlValues& a) {
        c.Exec(QStringLiteral("delete from tblStockRecipe where ParentStockID = ?"), {SqlInt(intArg(a, 0))});
        return none();
    });
    RegisterProcedure(QStringLiteral("sp_tblStock_ClearLinkChargeable"), [](TProcContext& c, const TSqlValues& a) {
        const qint64 id = intArg(a, 0);
        // Clears the item's own link first, then the links of other rows that point back to it as
        // parent or as recipe.
        c.Exec(QStringLiteral("update tblStock set ChargeableItemID = 0 where ID = ?"), {SqlInt(id)});
        c.Exec(QStringLiteral("update tblStock set ChargeableParentID = 0 where ChargeableParentID = ?"), {SqlInt(id)});
        c.Exec(QStringLiteral("update tblStock set ChargeableRecipeID = 0 where ChargeableRecipeID = ?"), {SqlInt(id)});
        return none();
    });
    RegisterProcedure(QStringLiteral("sp_tblStock_LinkChargeable"), [](TProcContext& c, const TSqlValues& a) {
        const qint64 recipe = intArg(a, 0), chargeable = intArg(a, 1);
        // Must come before the new link is written, or it would wipe it. When recipe 10 moves from
        // item 20 to item 25, this frees row 20, then row 10 gets item 25, and row 25 gets 10 as
        // parent and recipe.
        c.Exec(QStringLiteral("update tblStock set ChargeableParentID = 0, ChargeableRecipeID = 0 "
                              "where ChargeableParentID = ? or ChargeableRecipeID = ?"),
               {SqlInt(recipe), SqlInt(recipe)});
        // A chargeable of zero or less is stored as 0, so the same call also removes a link.
        c.Exec(QStringLiteral("update tblStock set ChargeableItemID = ? where ID = ?"),
               {SqlInt(chargeable > 0 ? chargeable : 0), SqlInt(recipe)});
        // An item that is its own chargeable gets no parent or recipe link to itself.
        if (chargeable > 0 && chargeable != recipe)
            c.Exec(QStringLiteral("update tblStock set ChargeableParentID = ?, ChargeableRecipeID = ? where ID = ?"),
                   {SqlInt(recipe), SqlInt(recipe), SqlInt(chargeable)});
        return none();
    });
    RegisterProcedure(QStringLiteral("sp_tblStock_RecipeCostReset"), [](TProcContext& c, const TSqlValues& a) {
        // Distinct, so a recipe that uses the item on two lines is costed once. Only recipes that
        // hold the item directly are recosted.
        const TRows recipes = c.Select(QStringLiteral("select distinct ParentStockID from tblStockRecipe where StockID = ?"),
                                       {SqlInt(intArg(a, 0))});
        for (const auto& row : recipes.rows) {
            const qint64 recipe = row.value(0).toLongLong();
            // Amounts 2 and 3 at costs 1.50 and 0.40 give 4.20. An ingredient without a cost
            // counts as 0.
            const double cost = c.Scalar(QStringLiteral("select sum(r.Amount * COALESCE(s.BaseUnitCurrentCost, 0)) "
                                                        "from tblStockRecipe r join tblStock s on s.ID = r.StockID "
                                                        "where r.ParentStockID = ?"),
                                         {SqlInt(recipe)}).toDouble();
            c.Exec(QStringLiteral("update tblStock set BaseUnitCurrentCost = ? where ID = ?"), {SqlFloat(cost), SqlInt(recipe)});
        }
        return none();
    });
    // The average over what is on hand (none when below zero) and what comes
    // in, worked out by the engine in the row's one update: onHand * average
    // + quantity * unitCost over onHand + quantity, or the unit cost when
    // that total is not above zero. The product of the quantity and the unit
    // cost is bound as this side worked it out.
    RegisterWriteProcedure(QStringLiteral("sp_tblStock_AvgAdj"), [](TProcContext& c, const TSqlValues& a) {
        // With 10 on hand at 2.00 and 5 coming in at 3.50, the average becomes (20 + 17.50) / 15 =
        // 2.50. With -4 on hand the old stock counts as 0 and the result is 3.50. The on-hand
        // figure is read as it was before the goods came in and is not changed here.
        const qint64 id = intArg(a, 0);
        const double quantity = floatArg(a, 1), unitCost = floatArg(a, 2);
        static const QString update = QStringLiteral("update tblStock set BaseUnitAverageCost = CASE WHEN %1 + ? > 0 THEN "
                                                     "(%1 * COALESCE(BaseUnitAverageCost, 0) + ?) / (%1 + ?) ELSE ? END where ID = ?")
                                          .arg(QStringLiteral("(CASE WHEN COALESCE(TotalQuantityOnHand, 0) > 0 "
                                                              "THEN COALESCE(TotalQuantityOnHand, 0) ELSE 0 END)"));
        // The values follow the question marks in order, which is why the quantity is bound twice.
        c.Exec(update, {SqlFloat(quantity), SqlFloat(quantity * unitCost), SqlFloat(quantity), SqlFloat(unitCost), SqlInt(id)});
        return none();
    });
}

} // namespace objects
