/*
 * Merges the family table's columns into its shared declaration, so set-up can run it whether or
 * not another kind declared columns first.
 */
#include "framework/db/schema.h"
#include "objects/stock/stockfamily.h"
#include "objects/venue/venuetables.h"

using namespace framework::bo;

namespace objects {

void DeclareStockFamilyTable() {
    using K = framework::db::TColumnKind;
    // ItemDescriptions has no field of its own in TStockFamily; the column is declared here.
    venue::DeclareMergedTable({kStockFamilyTable,
                               {{QStringLiteral("Description"), K::Text, 100},
                                {QStringLiteral("Comments"), K::Text, 2000},
                                {QStringLiteral("DepartmentID"), K::Integer, 0},
                                {QStringLiteral("ItemDescriptions"), K::Text, 2000}},
                               {}});
}

} // namespace objects
