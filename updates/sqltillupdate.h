#pragma once
// SQL mode: the back office keeps the pending till updates in its till
// update queue, and the data-access module offers them to the program one at
// a time through the update procedure registered at start-up
// (SQLDataAccessCore::SetUpdateProcedure3). The procedure takes an update for
// a till this server can reach and starts the one SQL update thread for it,
// or turns it down.
//
// Results: 1 turned down (the module offers the next queued update); 0 taken,
// or the thread slot busy, or the program closing (the module offers nothing
// more this round). A turned-down, busy-slot or closing update is closed in
// the back office as failed; the module's queue decides when it comes again.
//
// The thread is started through the back office's update source
// (updates/backoffice.h); it clears the slot when it ends. Without a source
// that can start it, the update is closed as failed and the slot stays free.
//
// The procedure is called inside the module's passes, on the thread that
// runs the pass: the data-access worker (services::CallDataAccess) for the
// passes the program asks for, the module's own timer thread for its timed
// pass. It holds the module's lock meanwhile, so it never waits for the main
// thread: the online-till list is read under its own lock, the main
// window's sales check is handed to the main thread, and its closes are
// made at once on the calling thread. The texts are valid only during the
// call and are copied. The slot may be released from the update thread.

#include <atomic>
#include <cstdint>
#include <QString>

#include "tillstore/srmstruct.h"

namespace updates {

// The one-entry table of SQL update threads.
class TillUpdateThreadSlot {
public:
    bool TryTake() {
        bool expected = false;
        return busy_.compare_exchange_strong(expected, true);
    }
    // The ending thread's call.
    void Release() { busy_ = false; }
    bool busy() const { return busy_; }

private:
    std::atomic<bool> busy_{false};
};
TillUpdateThreadSlot& SQLUpdateThreadSlot();

// One back-office update as the thread gets it.
struct SQLTillUpdateRequest {
    int32_t updateId = 0;
    uint16_t tillId = 0;
    int32_t tillVersion = 0;
    uint16_t terminalType = 0;
    int32_t updateType = 0;
    uint8_t priority = 0;  // 0 or 1
    QString idList, priceLevelList, extraText;
    tillstore::SRMStruct endpoint;
};

extern "C" uint8_t SQLTillUpdateProcedure(int32_t updateId, int32_t tillId, int32_t tillVersion, int32_t terminalType,
                                          int32_t updateType, int32_t priority, const char* idList,
                                          const char* priceLevelList, const char* extraText);

// Closes the back-office record of an update: passed when success, else
// failed. UpdateClose's result (0 when the module cannot be reached).
int32_t CloseTillUpdateRecord(int32_t updateId, bool success);

} // namespace updates
