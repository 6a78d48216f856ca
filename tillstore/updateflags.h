#pragma once
// Marking which tills still have to receive which changes of till data.
//
// Each till record holds one pending word per update kind (at 20 + 4 x
// kind; the setters store 1, the update engine keeps higher values as retry
// counters) and three 100-entry pending lists of record numbers (PLUs,
// members, clerks): entries fill from the front, 0 is free, a first entry of
// -1 means "all" (the other 99 are then 0), and a list that fills up
// becomes "all".
//
// Two ways of storing a change, each setter uses one:
//  - written back: each record is read into a buffer, changed and stored
//    with AddRecord (overwrite, write-through), so the file changes at once:
//    all the records of one walk as one change (GroupedWrites), whose
//    failure leaves the file as it was before the walk;
//    such setters answer the last read result (false when the walk reached
//    the end of the store, true when it stopped at a till ID of 0);
//  - in place: the stored records change in memory; whoever saves the store
//    later writes them.
// Walks stop at the first till ID 0.
//
// Main thread only; the till store must not change under a walk.

#include <cstdint>
#include <QString>

namespace tillstore {

class ListStruct;
class TActiveTills;
class TillStruct;

// SQL-mode requests of the data-access module (the sales-total reset goes
// to the back office instead of the till records). Installed at start-up in
// SQL mode; without one the requests are dropped.
class TillUpdateRequests {
public:
    virtual ~TillUpdateRequests() = default;
    // One till update of that type for every till.
    virtual void SetTillUpdateForAllTills(int updateType, const QString& objectText) = 0;
    virtual void RequestTillUpdatesNow() = 0;
};
void InstallTillUpdateRequests(TillUpdateRequests* requests);

// ---- pending lists (the caller stores the record)
void AddToPLUPendingList(const TillStruct& till, uint16_t plu);
void AddToMemberPendingList(const TillStruct& till, uint32_t member);
void AddToClerkPendingList(const TillStruct& till, uint16_t clerk);
void SetPendingListAll(const TillStruct& till, size_t list);
// Everything the till holds of the till data pending again (levy, buttons,
// keypads, PLUs, categories, members, clerks, the PLU reset), every pending
// list "all": the till reloads it all.
void SetFullReloadFlags(const TillStruct& till);

// ---- every till, written back
bool SetTerminals_SystemFlag(ListStruct& tills);
bool SetTerminals_SystemFlag2(ListStruct& tills);
bool SetTerminalsInterFlag(ListStruct& tills);
bool SetTerminalsTaxFlag(ListStruct& tills);
bool SetTerminalsButtonFlag(ListStruct& tills);
bool SetTerminalsLevyFlag(ListStruct& tills);
bool SetTerminalsCategoryFlag(ListStruct& tills);
// SQL mode: one back-office update of type 15 for all tills and an update
// request, the records untouched. File mode: kind 15 in every till.
void SetTerminalsResetSalesFlag(ListStruct& tills);
bool SetTerminalsClerkFlag(ListStruct& tills, uint16_t clerk);
bool SetTerminalsAreaFlag(int32_t area, ListStruct& tills);  // area 0: every till
bool SetTerminalsKeypadFlag(ListStruct& tills, int32_t keypad);
bool RemoveKeypadFromTerminals(ListStruct& tills, int32_t keypad);
bool ClearTerminalsKeypad(ListStruct& tills);
void ResetPLUFlags(ListStruct& tills);

// Written back, then the whole store is written: its result. The records
// written back go out with the whole write (one write for the pair); when
// the whole write fails the store stays requested for the next timer tick
// (SaveRequestedTillStore).
bool SetTerminalsMemberFlag(ListStruct& tills, uint32_t member);
bool SetTerminalsAllMembersFlag(ListStruct& tills);
bool SetTerminalsKind18Flag(ListStruct& tills, uint8_t deviceType);  // type 0: every till

// ---- in place
void SetTerminalsTillFlag(ListStruct& tills);
void SetTerminalsPLUFlag(uint16_t plu, ListStruct& tills);
void SetTerminalsAllClerksFlag(ListStruct& tills);
void SetTerminalsKeypadFlagForKind(ListStruct& tills, uint8_t deviceType);  // type 0: every till
// The area store defaults to the process-wide one.
void SetTerminalsAreaFlagByAreaKey(uint16_t key, ListStruct& tills, const ListStruct* areas = nullptr);
void SetTerminalsAreaFlagForMarkedAreas(ListStruct& tills, const ListStruct* areas = nullptr);
void SetTerminalsAreaPLUFlags(bool forceUpdateOnly, uint16_t family, uint16_t plu, ListStruct& tills,
                              const ListStruct* areas = nullptr);

// ---- graphic lists (in place)
// Removes every entry of the graphic from the till's list (till 0: every
// till), closing the gap; emptied places at the end become zero entries.
void ForgetTillGraphic(ListStruct& tills, uint8_t graphic, uint16_t tillId);
// Marks the first entry of the graphic changed in every till.
void FlagTillGraphicChanged(ListStruct& tills, uint8_t graphic);

// ---- clean-up that goes with removals
// PLUs whose category is in the 256-bit set lose their category.
void RemoveCatFromProducts(ListStruct& plus, const uint8_t* categorySet, uint8_t& changed);
// PLUs take the map's entry for their category (0 keeps it).
void RenameCatInProducts(ListStruct& plus, const uint8_t* map256);
// Keys of type 62 whose value has `value` as its high byte are cleared.
void ClearKeypadKeysOfType62(ListStruct& keypads, uint8_t value, uint8_t& changed);

// ---- the button update file
// Whether one record of the file is dropped by a removal.
bool ButtonUpdateMatches(const uint8_t* record, int32_t key, int kind, int limit, bool useLimit);
// Removes the matching records from the button update file and moves every
// till's position back by the records dropped before it. The caller's open
// handle of the file (or null) is closed first and reopened in every case.
// The file is replaced whole, so a failed write leaves it as it was (and
// the tills' positions unchanged). True when records were removed.
bool RemoveButtonUpdates(int32_t key, int kind, int limit, ListStruct& tills, int* handle, bool useLimit);

// ---- the delayed-sale reminder (once a minute; online list defaults to the
// process-wide one)
void RemindDSaleExists(ListStruct& tills, TActiveTills* online = nullptr);

// ---- the deferred whole write of the till store
void RequestTillStoreSave(ListStruct& tills);
bool TillStoreSaveRequested();
// Called once per timer tick: writes the requested store whole, once, and
// answers that write's result (true when nothing was requested). A failed
// write stays requested for the next tick.
bool SaveRequestedTillStore();
// The commit of a dialog's copy replaces the store object.
void RetargetTillStoreSave(const ListStruct* from, ListStruct* to);

} // namespace tillstore
