#pragma once
// Site settings the till, system and location updates send. File mode reads
// the settings block; SQL mode the back-office system option of the same
// meaning (through ServingBackOffice(), with the update thread's context when
// one is given) and converts its text. A missing or non-numeric option gives
// the reader's default; a "Y" option is true only for exactly "Y".

#include <cstdint>

namespace updates {

class UpdateThread;

uint16_t GetSystemRoundingAmount(UpdateThread* thread);
uint8_t GetSystemRoundingMode(UpdateThread* thread);
uint8_t GetSystemOption133(UpdateThread* thread);
uint16_t GetSystemOption134(UpdateThread* thread);
uint16_t GetCoversPLU();
uint16_t GetSeatCoversPLU(UpdateThread* thread);
uint16_t GetSystemOption176(UpdateThread* thread);
uint16_t GetSystemOption141(UpdateThread* thread);
bool GetSystemOption136(UpdateThread* thread);
bool GetSystemOption161(UpdateThread* thread);
uint8_t GetSystemOption160(UpdateThread* thread);
int32_t GetSystemOption192(UpdateThread* thread);
bool GetSystemOption137(UpdateThread* thread);
bool GetSystemOption138(UpdateThread* thread);
bool GetSystemOption139(UpdateThread* thread);
bool GetSystemOption140(UpdateThread* thread);
bool GetSystemOption143(UpdateThread* thread);

} // namespace updates
