#pragma once
// Record look-ups by name for the RPL lines, which name categories,
// locations and keypads by their texts and create what is missing, and the
// till-flag helpers they share. Names match exactly, letter case included.
// Failed store writes are not reported. Main thread, like the stores.

#include <cstdint>

namespace tillstore {
class AreaStruct;
class CategoryStruct;
class KeypadStruct;
class ListStruct;
class TillStruct;
} // namespace tillstore

namespace platform {
class LocalQuery;
}

namespace setup::rpl {

// At the analysis edition the lines mirror their records into the local
// tables (tblCustomer, tblLocation, tblTill) through this query; null at the
// other editions or before the local data exists.
platform::LocalQuery* AnalysisEditionQuery();

// A stored category of the caller's description is copied whole (44 bytes)
// into the caller's record. Otherwise a record without a number gets the
// first free one (the first gap in the numbering, or one above the highest)
// and, below 253, is stored with the category defaults; 253 and above are
// not stored, the caller keeping the number.
void EnterCategoryList(const tillstore::CategoryStruct& category, tillstore::ListStruct& categories);
// The same for locations: the first empty slot, the location defaults; a
// full store leaves the number 0 and stores nothing.
void EnterAreaByName(const tillstore::AreaStruct& area, tillstore::ListStruct& areas);
// The header (34 bytes) carries the name. Found: its number goes into the
// header, true. Otherwise a header without a number gets the first empty
// slot's, and a new keypad of that header with cleared keys is stored;
// false.
bool EnterKeypadByName(const tillstore::KeypadStruct& header, tillstore::ListStruct& keypads);
// Copies the stored record of the record's till ID over it; false, and the
// record left, when there is none.
bool FindTillByID(const tillstore::TillStruct& till, const tillstore::ListStruct& tills);
// The tills of that device type (every till for 0), offline ones too, get
// the PLU update flag and the PLU in their pending list; each record is
// written back.
void SetTerminalsPLUFlagForKind(tillstore::ListStruct& tills, uint16_t plu, uint16_t deviceKind);

// The flags a line raises for every till (PLU flag and pending entry), for
// every till (category flag) or for the tills using a keypad (keypad flag):
// during a run kept in the run's deferred flags, without a run at once.
struct RplRunState;
void FlagTillsForPLU(RplRunState* run, uint16_t plu);
void FlagTillsForCategories(RplRunState* run);
void FlagTillsForKeypad(RplRunState* run, int32_t keypad);
// One pass over the tills with the run's deferred flags; they are then clear.
void RaiseDeferredTillFlags(RplRunState& run, tillstore::ListStruct& tills);

} // namespace setup::rpl
