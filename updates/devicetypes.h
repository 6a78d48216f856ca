#pragma once
// The device types a till's record names, as the updates tell them apart.
#include <cstdint>

namespace updates::devicetype {

constexpr uint8_t Controller = 2, TouchScreen = 7, KMC = 8, Vedevaz = 9, LoyaltyNode = 10, DoorOpener = 11,
                  Sorrel = 12, Brask = 13, Rovane = 15, Ferrul = 16, KitchenSystem = 253;

} // namespace updates::devicetype
