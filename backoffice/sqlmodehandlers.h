#pragma once
// The SQL-mode handlers the dispatch calls: restaurant table messages
// (tablemessages.h), message profiles stored in the till message queue, and
// the event-day order requests, each started on a worker (edothread.h).
// Registered by the back office's install step; the dispatch calls them
// only in SQL mode, on the main thread.

#include "dispatch/families.h"

namespace backoffice {

// Stores one message-profile part ('3'): a part numbered 1 starts the
// till's next profile (1 to 100, the oldest of that number deleted first),
// and each part becomes a queue row holding the message a till can be sent
// back: 'n', 'Q', 0xFF, 0, 0 and the part's 8-byte entries.
void StoreMessageProfile(const dispatch::Process_Struct& msg, const tillstore::TillStruct& till);

// The handlers' one instance; registered by InstallSqlModeHandlers.
dispatch::SqlModeHandlers& ProgramSqlModeHandlers();
void InstallSqlModeHandlers();

} // namespace backoffice
