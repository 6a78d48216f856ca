#pragma once
// Putting a dialog's working copy of the till store back without losing the
// run-time state that changed meanwhile, and the file-mode update pass that
// the one-second timer runs.
//
// A till record holds programming data that operators edit and run-time
// state that the communication side keeps current (pending-update words and
// lists, the snoop byte, versions, the last time synchronisation). A dialog
// edits a memory-only copy for minutes while tills keep talking; the merge
// rules say which side wins for each field.
//
// Main thread only: the timer event and the dialogs that commit.

#include <cstdint>
#include <memory>

#include "tillstore/srmstruct.h"

namespace tillstore {

class ListStruct;
class TActiveTills;
class TillStruct;

// Exchanges the two store pointers, then the lists' memory-only flags, so
// each variable keeps the memory-only flag it had.
void SwapRecordStores(std::unique_ptr<ListStruct>& a, std::unique_ptr<ListStruct>& b);

// Dialogs call this on the copy they have just made, so that the copy
// starts with nothing pending: kinds 0 to 16, 18 and 21 become 0, in place,
// up to the first till ID 0.
void ClearTillStoreUpdateFlags(ListStruct& tills);

// Carries the live record's run-time state into the edited record of the
// same till ID (nothing when the live store lacks the till): pending words
// of kinds 0 to 16 that the edit left at 0 take the live value, kinds 18, 19,
// 21 and 23 are ORed, the snoop byte and the reported run-time fields come
// from the live record.
void MergeTillRuntimeState(const TillStruct& edited, const ListStruct& live);
// Every record of the edited store (up to till ID 0) merged and put back.
bool MergeTillStoreState(ListStruct& edited, const ListStruct& live);
// Merge, then swap: afterwards `live` holds the merged copy (file-backed)
// and `edited` the old live list (memory-only), which the dialog frees. The
// caller then writes the whole live store.
// False, and nothing changed, when either list is missing.
bool CommitTillStore(std::unique_ptr<ListStruct>& edited, std::unique_ptr<ListStruct>& live);
// The same into the process-wide till store's slot; false when start-up has
// not made the stores. Whoever looks the till store up again (ProcessTillStore,
// RecordStores::tills) gets the merged list.
bool CommitTillStore(std::unique_ptr<ListStruct>& edited);

// Carries what one update step changed from the processed copy into the
// till's current record: the fields the update engine owns.
void MergeTillUpdateState(const TillStruct& processed, const TillStruct& target);

// One step of the update engine for one till (filled by the update engine;
// tests record the calls). Answers true when it sent something: the pass
// then stays on the till for its next step. Sets `changed` when it changed
// the record, which the pass then stores.
class TillUpdateEngine {
public:
    virtual ~TillUpdateEngine() = default;
    virtual bool ProcessTillUpdates(const SRMStruct& endpoint, uint16_t cursor, const TillStruct& record,
                                    bool& changed, bool& proceed) = 0;
};

// The file-mode update pass over the till store. Its cursor is the settings
// block's update-pass word, so it carries from one pass to the next (and
// from one pass object to another) for the whole run.
class TillUpdatePass {
public:
    static constexpr uint8_t OfflineServedDeviceType = 253;
    static constexpr int16_t OfflinePortSlot = 13;
    static constexpr int16_t FirstTcpPortSlot = 12;
    static constexpr int MaxStoredPerPass = 6;

    // Null store or list: the process-wide ones, looked up at every round so
    // that a commit's swap is followed. A store given here is not followed:
    // pass only lists no commit replaces.
    TillUpdatePass(TillUpdateEngine& engine, ListStruct* tills = nullptr, TActiveTills* online = nullptr);

    // One pass: nothing when the options word is 0; timerIntervalMs / 10
    // steps, ending early when the cursor passes the last till or after the
    // sixth record stored.
    void ProcessTillUpdateRound(uint16_t updateOptions, int timerIntervalMs = 1000);

    uint16_t cursor() const;
    void setCursor(uint16_t c);

private:
    TillUpdateEngine& engine_;
    ListStruct* tills_;
    TActiveTills* online_;
};

} // namespace tillstore
