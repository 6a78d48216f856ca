#pragma once
// Till exceptions: a till reports an exception by number, as a priority
// message of its own or as an event record inside a sale. Each number has a
// definition (file mode: a row of the local ExceptionTypes table) naming one
// action: run a program, print a request or a PLU's notes at a till printer,
// page staff, show a message, open a drawer, send a text to a serial device,
// or answer the balance of the member signed on at the till.
//
// ProcessPriorityMessage carries one out: the definition's name on the
// requesting till's display, the action, and, with password protection on,
// a row of the Exceptions table marked not handled. A number without a
// definition does nothing at all. Nothing goes back to the till about the
// action's success.
//
// Main thread only: the definitions and the Exceptions table are read and
// written through the main window's local database. Pages and device texts
// are handed to the pager worker; a member-node balance to the member node's
// own worker.

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>

#include "tillstore/daterecords.h"

namespace sales {

enum PriorityActionKind : int {
    ActionNone = 0,
    ActionRunProgram = 1,
    ActionPrintRequest = 2,
    ActionPage = 3,
    ActionPrintPLUNotes = 4,
    ActionShowMessage = 5,
    ActionOpenDrawer = 6,
    ActionSerialText = 7,
    ActionMemberBalance = 8,
};

// One exception's definition.
struct TTillPriorityMessage {
    int32_t LogicalID = 0;
    QString Description;
    int ActionKind = ActionNone;
    uint16_t Till = 0;        // the till whose printer or drawer the action uses
    int32_t PortNumber = 0;   // serial port (page, device text) or the till's printer port
    QString StringData;       // pager address, program path or device address
    QString Message;
};

struct ExceptionRequest {
    uint16_t Number = 0;
    uint16_t Till = 0;
    std::optional<tillstore::TimeRecord> Time;
    std::optional<tillstore::DateRecord> Date;
    uint16_t Location = 0;
    uint16_t Clerk = 0;
    std::optional<QByteArray> Text;   // absent for callers that have none
};

// The definition of that number; false when there is none (or no table).
bool LoadPriorityMessage(int32_t number, TTillPriorityMessage& out);

void ProcessPriorityMessage(const ExceptionRequest& request);

} // namespace sales
