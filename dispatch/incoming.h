#pragma once
// The one entry for every message a till sends, whatever link it came by:
// the message is copied, logged, counted, answered at once where its type
// asks for that (presence checks, screen snapshots, stock-handheld and card
// requests, cold boots) and otherwise queued by priority for the processing
// thread: 2 for the card request 0xF00D, 1 for other function requests, 0
// for the rest.
//
// Main thread. A call from another thread (the threaded till server's
// readers) is handed to the main thread whole and waits there, so the till
// records and windows it touches stay main-thread data.

#include <cstdint>
#include <QString>

namespace dispatch {

struct Process_Struct;

// The message is complete and at most 256 bytes (longer ones are cut);
// slot and address are those of an Ethernet connection, 0 and empty for a
// serial port.
void TillMessageReceived(int portSlot, uint32_t tillId, const uint8_t* data, int length, uint8_t slot,
                         const QString& address);

// The cold boot notice (0xA1): the record takes the reported versions,
// loses its code-reset flag and last sale number; the "cold boot" line.
void ColdBootNotice(Process_Struct& msg);

} // namespace dispatch
