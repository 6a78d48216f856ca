/*
 * Fills caller-owned arrays of 50 right bytes in place, so the pointer passed in must have room
 * for all of them.
 */
#include "tillstore/accessrights.h"

#include <cstring>

namespace tillstore {

uint8_t* InitAccessRights(uint8_t* rights) {
    std::memset(rights, RightAllowed, AccessRightCount);
    return rights;
}

void ClearAccessRights(uint8_t* rights) { InitAccessRights(rights); }

void DenyAllAccessRights(uint8_t* rights) {
    rights[0] = RightAllowed;
    std::memset(rights + 1, RightDenied, AccessRightCount - 1);
}

} // namespace tillstore
