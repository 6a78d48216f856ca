#pragma once
// What a till forwards from its own peripheral ports ('D', port number,
// text): member card swipes that start (port 5) and end (port 9) a timed
// session, print data (99), door-node swipes (0 to 8 of a door node),
// member requests (10 and 11) and texts that are only journalled. Handled at
// reception, never queued; every message is acknowledged 'Q' first.
//
// Main thread (the receiving handler hands other threads' messages over).
// Card numbers reach the journal by their last four digits only.

#include <cstdint>
#include <QByteArray>

namespace tillstore {
class AreaStruct;
}

namespace dispatch {

struct Process_Struct;

void HandlePeripheralMessage(Process_Struct& msg);

// The member number of a swiped text: its digits (through the area's card
// mask when there is one), as a signed 32-bit number (0 when empty or out of
// range), modulo 1 000 000 000 and made non-negative.
uint32_t MemberNumberFromDigits(const QByteArray& text, int count);
uint32_t MemberNumberThroughMask(const QByteArray& text, int count, const QByteArray& mask);

} // namespace dispatch
