/*
 * Updates a supplier's cost through its loaded terms, builds filter and order text for document
 * lists, and checks a stored state by counting rows. Column names are spliced into the SQL as they
 * stand, so callers must pass fixed names.
 */
#include "objects/stock/purchasinglines.h"

#include <QStringList>

#include "framework/db/schema.h"
#include "objects/stock/purchaseorder.h"

namespace objects::purchasing {

using namespace framework::bo;
using namespace framework::db;

bool WriteSupplierCost(qint32 stockID, qint32 supplierID, double baseUnitPrice) {
    std::unique_ptr<TStockSupplier> s = LoadStockSupplier(stockID, supplierID);
    if (!s)
        return false;
    s->SetBaseUnitCost(baseUnitPrice);
    s->SetChanged();
    s->Save();
    return true;
}

void AddStatesCondition(TSQLStrings& lines, const QString& column, const TPurchaseOrderStates& states) {
    // No states means no restriction; going on would produce "in ()", which is not valid standard
    // SQL.
    if (states.IsEmpty())
        return;
    QStringList marks;
    TSqlValues values;
    // One mark per bound value: two states give "in (?,?)" and two values.
    for (const QString& c : states.Chars()) {
        marks << QStringLiteral("?");
        values.push_back(SqlText(c));
    }
    lines.Add(QStringLiteral("  ( ") + column + QStringLiteral(" in (") + marks.join(QLatin1Char(',')) + QStringLiteral(") ) "),
              values);
}

void AddDocumentOrder(TBASEObjectDB& db, TSQLStrings& lines, const QString& dateColumn, bool byDateDesc, qint32 limit) {
    lines.Add(byDateDesc ? QStringLiteral("  order by ") + dateColumn + QStringLiteral(" desc ") : QStringLiteral("  order by ID "));
    // Without byDateDesc, a limit of 50 keeps the 50 lowest IDs.
    if (limit > 0)
        if (TDatabaseDirector* d = db.DatabaseDirector())
            lines.Add(d->Dialect().Limit(limit));
}

bool StoredCompleted(TBASEObject& probe, const QString& stateColumn, qint32 id) {
    TSQLStrings where;
    where.Add(QStringLiteral("(") + stateColumn + QStringLiteral(" = 'C')"));
    where.Add(QStringLiteral("and (ID = ?)"), {SqlInt(id)});
    // Counts stored rows, so unsaved changes in memory are not seen.
    return probe.DB->DataInstancesWhereSQL(where) > 0;
}

} // namespace objects::purchasing
