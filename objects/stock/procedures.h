#pragma once
// The back office's stock procedures as bodies of the procedure host
// (framework/db/procedures.h): the same code on both engines, each in one
// transaction on the caller's connection.
//
//   sp_tblStockRecipe_Delete (stock)        the item's recipe rows go.
//   sp_tblStock_ClearLinkChargeable (stock) the item links to no chargeable
//                                           item, and no item keeps it as
//                                           its chargeable parent or recipe.
//   sp_tblStock_LinkChargeable (recipe, chargeable)
//                                           the recipe's chargeable item
//                                           becomes the given one (0: none);
//                                           that item names the recipe as
//                                           its parent and recipe; the item
//                                           linked before is let go.
//   sp_tblStock_RecipeCostReset (stock)     every recipe that holds the item
//                                           as an ingredient takes as its
//                                           current base-unit cost the sum
//                                           of its ingredients' quantity
//                                           times their current cost.
//   sp_tblStock_AvgAdj (stock, quantity, unit cost, 1)
//                                           the average base-unit cost takes
//                                           in the quantity at that cost,
//                                           weighted by the quantity on hand
//                                           (the unit cost alone when the
//                                           sum of quantities is not above 0).
// The sold-quantity functions and the event-ordering procedures:
// forecastprocedures.h. Registration at start-up, from InstallStockObjects.

namespace objects {

void RegisterStockProcedures();

} // namespace objects
