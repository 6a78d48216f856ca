#pragma once
// The per-till update dispatcher: one step moves one till's pending updates
// forward. The file-mode update pass of the main timer calls it once per
// visited till with a working copy of the till record; the pass writes the
// engine's fields back when the step reports a change.
//
// A step only queues messages: it never waits. Kinds are sent in a fixed
// order, each only while its counter is exactly 1, so a kind waiting for the
// send result of its closing 'J' is never sent twice. A failed sender drops
// its kind (counter 0), stops later kinds for this step and posts one line.
//
// Main thread only; the pacing ticks of the warning lines are process-wide
// and only the dispatcher touches them.

#include <cstdint>

#include "tillstore/tillcommit.h"
#include "tillstore/tillrecords.h"

namespace updates {

bool TillHasUpdatesToSend(const tillstore::TillStruct& till);
bool TillHasPendingUpdates(const tillstore::TillStruct& till);
// The till's name followed by "(#", its ID and ")".
QString FormatTillName(const tillstore::TillStruct& till);

class TillUpdateDispatcher final : public tillstore::TillUpdateEngine {
public:
    bool ProcessTillUpdates(const tillstore::SRMStruct& endpoint, uint16_t cursor, const tillstore::TillStruct& till,
                            bool& changed, bool& proceed) override;
    // Tests: the pacing starts again.
    void ResetPacing() { started_ = false; }

private:
    bool started_ = false;
    uint32_t nextLine_ = 0, nextBox_ = 0, nextRound_ = 0;
    int32_t rememberedCursor_ = -1;
};

} // namespace updates
