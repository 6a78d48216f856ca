#pragma once
// The display companions of the stock and purchasing kinds: what a list row
// of each shows, what its combos match, and whether a removed one stays
// listed as inactive. InstallStockObjects registers them first.

namespace objects {

void InstallStockCompanions();

} // namespace objects
