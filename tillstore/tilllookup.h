#pragma once
// Look-ups of till records by till ID in the till store, and the switch
// between file mode and SQL mode that the till side reads everywhere.

#include <cstdint>

namespace tillstore {

class ListStruct;
class TillStruct;

// The settings block's SQL-mode byte: non-zero = SQL mode.
bool SqlModeActive();
// The settings block's update options word; 0 = no updates.
uint16_t UpdateOptionsWord();

// The process-wide till store; null before start-up made the stores.
ListStruct* ProcessTillStore();

// Copies the stored record whose till ID equals the record's till ID into
// the record; sets the record's till ID to 0 when there is no such till.
void GetTillRecord(const TillStruct& record, const ListStruct& store);
void GetTillRecord(const TillStruct& record);

// Points `out` at the stored record of that till. In SQL mode a missing till
// first gets a default record with that ID (the back office knows it even
// when the store does not); otherwise `out` is null.
void FindTillRecord(uint8_t*& out, uint16_t tillId, ListStruct& store);
void FindTillRecord(uint8_t*& out, uint16_t tillId);

} // namespace tillstore
