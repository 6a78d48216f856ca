#pragma once
// The stock look-ups the SQL-mode till updates ask of the back office
// (objects/venue/backofficesource.h), answered from tblStock,
// tblStockFamilyCategory and tblCategory on the caller's own connection.

#include <cstdint>
#include <optional>
#include <vector>

namespace objects {

// The PLU of the item with that ID; none when no row has that ID or its
// PLU is no till number (1 to 65535).
std::optional<uint16_t> StockNumberOfItem(int stockId);
// The PLUs of the default items of the family's categories, in the order
// the family lists its categories; a category without a default item, an
// item that is gone or one without a PLU is left out.
std::vector<uint16_t> FamilyDefaultPLUsOf(int32_t familyId);

// Fills and clears the back-office source's stock answers.
void InstallStockSource();
void RemoveStockSource();

} // namespace objects
