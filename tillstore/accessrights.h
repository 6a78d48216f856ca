#pragma once
// Access-right arrays of clerk types: 50 bytes, one per right, 0 = allowed,
// 1 = denied.

#include <cstdint>
#include <cstddef>

namespace tillstore {

constexpr size_t AccessRightCount = 50;
constexpr uint8_t RightAllowed = 0;
constexpr uint8_t RightDenied = 1;

// Every right allowed; answers the same array.
uint8_t* InitAccessRights(uint8_t* rights);
void ClearAccessRights(uint8_t* rights);
// Right 0 allowed, rights 1 to 49 denied: where the SQL-mode logon starts.
void DenyAllAccessRights(uint8_t* rights);

} // namespace tillstore
