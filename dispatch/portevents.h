#pragma once
// Hands a serial or modem port slot's events to the dispatch: each till
// frame to TillMessageReceived, each confirmation to TillMessageSent, each
// failure to TillSendFailed, with the slot's number as the port slot.
// Main thread (the slot raises its events there).

namespace links {
class TBKelvoNet2;
}

namespace dispatch {

void AttachPortEvents(links::TBKelvoNet2& slot);

} // namespace dispatch
