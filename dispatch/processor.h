#pragma once
// The central processor: the one place where a queued till message is
// understood. It runs on the main thread only (the processing thread hands
// each message over and waits), one message at a time, so it owns the till
// records and the windows without locks. The caller frees the message
// afterwards; the processor keeps nothing of it.

#include "dispatch/processstruct.h"

namespace dispatch {

// True when the message was dealt with; false when a reply to the till, or
// a hand-off that reports failure, failed.
bool ProcessTillMessage(Process_Struct& msg);

} // namespace dispatch
